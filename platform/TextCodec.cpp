/*
 * Converts text in two layers: Qt's converters turn QString into Windows-1252 bytes and back, and
 * 256-entry tables then swap single bytes for the controller's letters. File reading and writing
 * use the first layer only, while EncodeForDevice and DecodeFromDevice chain both, in opposite
 * order. Converters are made afresh for each use; the tables are built once and shared.
 */
#include "platform/TextCodec.h"

#include "platform/Profile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtGlobal>

namespace platform {

namespace {

constexpr const char* kCodec = "windows-1252";

// qFatal ends the program, so the two make functions return only valid converters.
[[noreturn]] void missingCodec() {
    qFatal("This Qt has no %s codec (Qt built without ICU): cannot read or write the suite's "
           "files",
           kCodec);
}

// A fresh converter per call: a converter keeps its error state, and is not to be shared
// between threads.
QStringDecoder makeDecoder() {
    QStringDecoder d(kCodec, QStringConverter::Flag::Stateless);
    if (!d.isValid()) {
        missingCodec();
    }
    return d;
}

QStringEncoder makeEncoder() {
    QStringEncoder e(kCodec, QStringConverter::Flag::Stateless);
    if (!e.isValid()) {
        missingCodec();
    }
    return e;
}

// A table from every byte to its replacement, built from the letter table.
struct LetterMap {
    std::array<char, 256> toDevice;
    std::array<char, 256> fromDevice;
    std::array<char, 256> fromDeviceAnswer;
    LetterMap() {
        for (int i = 0; i < 256; ++i) {
            // Every byte starts as itself, so those missing from the letter table pass unchanged.
            toDevice[i] = fromDevice[i] = static_cast<char>(i);
        }
        for (const DeviceLetter& l : kDeviceLetters) {
            // For Ä, toDevice[0xC4] becomes 0x5B and fromDevice[0x5B] becomes 0xC4.
            toDevice[l.windows1252] = static_cast<char>(l.device);
            fromDevice[l.device] = static_cast<char>(l.windows1252);
        }
        // Copied only after the letter table is in, so answers know both sets; the extra codes are
        // read but never sent.
        fromDeviceAnswer = fromDevice;
        for (const DeviceLetter& l : kExtraAnswerLetters) {
            fromDeviceAnswer[l.device] = static_cast<char>(l.windows1252);
        }
    }
};

// Built on the first call; C++ makes that initialization thread-safe, and the map is constant
// afterwards.
const LetterMap& letterMap() {
    static const LetterMap map;
    return map;
}

QByteArray mapBytes(QByteArrayView bytes, const std::array<char, 256>& table) {
    QByteArray out(bytes.size(), '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // char may be signed, and a byte such as 0xC4 would then be a negative index without the
        // cast.
        out[i] = table[static_cast<unsigned char>(bytes[i])];
    }
    return out;
}

} // namespace

// Tries the converters directly, since makeDecoder and makeEncoder would end the program where
// this has to return false.
bool HasWindows1252Codec() {
    return QStringDecoder(kCodec).isValid() && QStringEncoder(kCodec).isValid();
}

QString FromWindows1252(QByteArrayView bytes) {
    QStringDecoder d = makeDecoder();
    return d.decode(bytes);
}

QString FromWindows1252(const std::string& bytes) {
    return FromWindows1252(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QByteArray ToWindows1252(const QString& text, bool* lossless) {
    QByteArray bytes;
    QStringEncoder whole = makeEncoder();
    bytes = whole.encode(text);
    // The error flag tells only that something failed, not which character, hence the slower
    // second pass.
    const bool failed = whole.hasError();
    if (lossless) {
        *lossless = !failed;
    }
    if (!failed) {
        return bytes;
    }
    // Some character has no byte: convert one character (or surrogate pair) at a time and
    // write '?' for those, as Windows does.
    bytes.clear();
    // A surrogate pair is taken as one step, so an emoji becomes a single '?' and not two.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2
                                                                                               : 1;
        // A reused encoder would keep its error state and turn the characters after a failed one
        // into '?' too.
        QStringEncoder e = makeEncoder();
        const QByteArray one = e.encode(QStringView(text).mid(i, n));
        if (e.hasError() || one.size() != 1) {
            bytes.append('?');
        } else {
            bytes.append(one);
        }
        i += n;
    }
    return bytes;
}

std::string ToWindows1252String(const QString& text, bool* lossless) {
    return ToWindows1252(text, lossless).toStdString();
}

TextFile ReadWindows1252File(const QString& path) {
    TextFile result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    // readAll gives back whatever it got before an error, so without this check a partly read file
    // would pass as whole.
    if (file.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return result;
    }
    result.text = FromWindows1252(bytes);
    result.ok = true;
    return result;
}

bool WriteWindows1252File(const QString& path, const QString& text, QString* error,
                          bool* lossless) {
    // Not QSaveFile: Qt 6.4's buffered QSaveFile commits a file cut short by a failed write
    // (disk full, size limit) as if it were whole.
    std::string why;
    // The text is encoded before the write begins, so `lossless` is set even when saving fails.
    if (!ReplaceFileAtomically(QFile::encodeName(path).toStdString(),
                               ToWindows1252String(text, lossless), &why)) {
        if (error) {
            *error = QStringLiteral("Cannot write %1 (%2)").arg(path, QString::fromLocal8Bit(why));
        }
        return false;
    }
    return true;
}

QByteArray ToDeviceLetters(QByteArrayView windows1252) {
    return mapBytes(windows1252, letterMap().toDevice);
}

QByteArray FromDeviceLetters(QByteArrayView device) {
    return mapBytes(device, letterMap().fromDevice);
}

QByteArray FromDeviceAnswerLetters(QByteArrayView device) {
    return mapBytes(device, letterMap().fromDeviceAnswer);
}

// Å goes from U+00C5 to 0xC5 and then to 0x0E. `lossless` reports on the first step; the second
// swaps byte for byte and keeps the length.
QByteArray EncodeForDevice(const QString& text, bool* lossless) {
    return ToDeviceLetters(ToWindows1252(text, lossless));
}

// The letters must be undone first: 0x5B becomes 0xC4, which then decodes to Ä.
QString DecodeFromDevice(QByteArrayView device) {
    return FromWindows1252(FromDeviceLetters(device));
}

} // namespace platform
