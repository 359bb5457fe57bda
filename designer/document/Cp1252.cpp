/*
 * Converts between Windows-1252 bytes and QString; each call builds its own converter, so no state
 * carries over from one text to the next.
 */
#include "designer/document/Cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace designer {

QString fromFileText(const std::string& bytes) {
    QStringDecoder decoder("windows-1252");
    return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string toFileText(const QString& text) {
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Default);
    QByteArray bytes = encoder(text);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace designer
