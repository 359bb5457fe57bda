#pragma once

// The progress lines of one device action, as the log window shows them. The dialogue adds lines
// and appends dots to the last one; the window listens through `changed`.

#include <QString>
#include <QStringList>

#include <functional>

namespace setpoints {

class LogLines {
public:
    void Add(const QString& line) {
        lines_.append(line);
        if (changed)
            changed();
    }
    void AppendToLast(const QString& text) {
        if (lines_.isEmpty())
            lines_.append(QString());
        lines_.last() += text;
        if (changed)
            changed();
    }
    const QStringList& lines() const { return lines_; }
    QString text() const { return lines_.join(u'\n'); }

    std::function<void()> changed;

private:
    QStringList lines_;
};

} // namespace setpoints
