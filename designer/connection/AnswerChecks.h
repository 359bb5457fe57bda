#pragma once

// How the device commands judge the controller's answers.

#include "designer/connection/TextDialogue.h"

#include <QByteArray>

#include <cstdint>

namespace answerchecks {

// No answer came, or the dialogue lost the connection.
inline bool Failed(const QByteArray& answer) {
    return answer.isEmpty() || TextDialogue::IsConnectionError(answer);
}

// A failure, or the controller's own refusal.
inline bool Refused(const QByteArray& answer) {
    return Failed(answer) || answer.contains("Virhe");
}

// Trims blanks and control characters, the answer's zero character among them.
inline QByteArray Trimmed(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && static_cast<uint8_t>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<uint8_t>(text[end - 1]) <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace answerchecks
