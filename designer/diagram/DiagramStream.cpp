/*
 * Turns integers and fixed-width texts into little-endian bytes and back. The writer appends to
 * one growing buffer and notes when a text could not be stored whole; the reader walks a view of
 * the bytes through take, which alone moves the offset. The bytes carry no tags, so fields must be
 * read in the order and widths in which they were written.
 */
#include "designer/diagram/DiagramStream.h"

#include "platform/TextCodec.h"

#include <cstring>

namespace designer {

void DiagramWriter::i32(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes_.append(static_cast<char>((v >> shift) & 0xFF));
}

void DiagramWriter::i16(std::int16_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    bytes_.append(static_cast<char>(v & 0xFF));
    bytes_.append(static_cast<char>(v >> 8));
}

void DiagramWriter::u8(std::uint8_t value) {
    bytes_.append(static_cast<char>(value));
}

void DiagramWriter::text(const QString& value, int width) {
    bool encodedWhole = true;
    QByteArray encoded = platform::ToWindows1252(value, &encodedWhole);
    if (!encodedWhole)
        lossless_ = false;
    // One byte of the width is kept for the ending zero: with width 5, "ABCDE" is stored as "ABCD"
    // and a zero, and lossless() turns false.
    if (encoded.size() > width - 1) {
        encoded.truncate(width - 1);
        lossless_ = false;
    }
    bytes_.append(encoded);
    bytes_.append(width - encoded.size(), '\0');
}

bool DiagramReader::take(std::int64_t size, const char** data) {
    // An earlier failure ends the read here, so its message stays and the offset no longer moves.
    if (failed())
        return false;
    if (left() < size) {
        error_ = QStringLiteral("%1 kohdassa %2: tiedosto loppuu kesken (tarvitaan %3 tavua, "
                                "jäljellä %4)")
                     .arg(field_)
                     .arg(offset_)
                     .arg(size)
                     .arg(left());
        return false;
    }
    *data = bytes_.data() + offset_;
    offset_ += size;
    return true;
}

std::int32_t DiagramReader::i32() {
    const char* p = nullptr;
    if (!take(4, &p))
        return 0;
    std::uint32_t v = 0;
    // p[3] is the highest byte, so 01 02 00 00 gives 513. The cast to std::uint8_t keeps bytes
    // from 80 hex up from being sign-extended over the bits above them.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    return static_cast<std::int32_t>(v);
}

std::int16_t DiagramReader::i16() {
    const char* p = nullptr;
    if (!take(2, &p))
        return 0;
    const auto v = static_cast<std::uint16_t>(static_cast<std::uint8_t>(p[0]) |
                                              (static_cast<std::uint8_t>(p[1]) << 8));
    return static_cast<std::int16_t>(v);
}

std::uint8_t DiagramReader::u8() {
    const char* p = nullptr;
    if (!take(1, &p))
        return 0;
    return static_cast<std::uint8_t>(p[0]);
}

QString DiagramReader::text(int width) {
    const char* p = nullptr;
    if (!take(width, &p))
        return {};
    // A field without a zero byte is taken at its full width.
    const void* zero = std::memchr(p, 0, static_cast<size_t>(width));
    const auto length = zero ? static_cast<const char*>(zero) - p : width;
    return platform::FromWindows1252(QByteArrayView(p, length));
}

bool DiagramReader::startsWith(QByteArrayView prefix) const {
    return bytes_.sliced(offset_).startsWith(prefix);
}

bool DiagramReader::requireRecords(std::int64_t count, std::int64_t recordSize,
                                   std::int64_t countOffset) {
    if (failed())
        return false;
    // Dividing instead of multiplying keeps a huge count from overflowing: with 10 bytes left and
    // records of 4, a count of 2 passes and 3 fails. recordSize must not be zero.
    if (count <= 0 || count <= left() / recordSize)
        return true;
    error_ = QStringLiteral("%1 kohdassa %2: lukumäärä %3 ei mahdu tiedostoon (%4 tavun "
                            "tietueita, jäljellä %5 tavua)")
                 .arg(field_)
                 .arg(countOffset)
                 .arg(count)
                 .arg(recordSize)
                 .arg(left());
    return false;
}

} // namespace designer
