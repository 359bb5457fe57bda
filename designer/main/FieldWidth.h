#pragma once

// Widths of short fixed-length fields from the font in use, so that a four-character code reads
// whole in any font and keeps its width when the window grows.

#include <QFontMetrics>
#include <QLineEdit>
#include <QString>

namespace designer {

// Fixes the edit's width to what `characters` wide letters need inside its frame.
inline void FitToCharacters(QLineEdit* edit, int characters) {
    const QFontMetrics metrics(edit->font());
    // The edit's own hint is 17 'x' wide plus its frame and margins; keep those, change the text.
    const int frame = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    edit->setFixedWidth(frame + metrics.horizontalAdvance(QString(characters, QLatin1Char('W'))));
}

// Lets the edit grow with the window only up to what `characters` average letters need, so that
// a maximised window does not stretch a short text across the screen.
inline void LimitToCharacters(QLineEdit* edit, int characters) {
    const QFontMetrics metrics(edit->font());
    const int frame = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    edit->setMaximumWidth(frame + metrics.averageCharWidth() * (characters + 2));
}

} // namespace designer
