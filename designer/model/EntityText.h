#pragma once

// Text rules of entity lines: character positions, trims that drop every character up to and
// including the blank (the zero character of a device answer too) and ASCII-only upper-casing.

#include <QString>
#include <QStringView>

namespace entitytext {

inline bool isBlank(QChar c) {
    return c.unicode() <= 0x20;
}
inline bool isDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

inline QString trimLeft(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && isBlank(s[i])) {
        ++i;
    }
    return s.mid(i);
}

inline QString trimRight(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && isBlank(s[n - 1])) {
        --n;
    }
    return s.left(n);
}

inline QString trim(const QString& s) {
    return trimRight(trimLeft(s));
}

inline QStringView trim(QStringView s) {
    qsizetype first = 0;
    qsizetype end = s.size();
    while (first < end && isBlank(s[first])) {
        ++first;
    }
    while (end > first && isBlank(s[end - 1])) {
        --end;
    }
    return s.sliced(first, end - first);
}

// Letters a-z only; Ä, Ö and the rest keep their case and their length.
inline QString upperAscii(const QString& s) {
    QString out = s;
    for (QChar& c : out) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z') {
            c = QChar(c.unicode() - 'a' + 'A');
        }
    }
    return out;
}

} // namespace entitytext
