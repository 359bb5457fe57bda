#pragma once

// Little-endian packing of the wiring-diagram file's fields: signed integers and fixed-width
// Windows-1252 text fields (the text, one zero byte, zeros to the end of the field). The reader
// checks every read against the bytes left and remembers the first failure with the field it
// belonged to and its offset, so a record reads its fields without a check after each one.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace designer {

class DiagramWriter {
public:
    void i32(std::int32_t value);
    void i16(std::int16_t value);
    void u8(std::uint8_t value);
    // At most width - 1 characters are kept; a character outside Windows-1252 becomes '?'.
    void text(const QString& value, int width);

    const QByteArray& bytes() const { return bytes_; }
    // False once a text had to be cut or had a character written as '?'.
    bool lossless() const { return lossless_; }

private:
    QByteArray bytes_;
    bool lossless_ = true;
};

class DiagramReader {
public:
    explicit DiagramReader(QByteArrayView bytes) : bytes_(bytes) {}

    // What the next reads belong to, for the message of a failure.
    void setField(const QString& field) { field_ = field; }

    // Reads past the end fail (the first failure is kept) and give 0 or an empty text.
    std::int32_t i32();
    std::int16_t i16();
    std::uint8_t u8();
    // The bytes up to the first zero byte; the rest of the field is skipped.
    QString text(int width);
    // Whether the bytes at the current offset start with `prefix`; reads nothing.
    bool startsWith(QByteArrayView prefix) const;

    // Fails, naming the count read at `countOffset`, unless `count` records of `recordSize` bytes
    // fit in what is left. A count of zero or below needs no bytes.
    bool requireRecords(std::int64_t count, std::int64_t recordSize, std::int64_t countOffset);

    std::int64_t offset() const { return offset_; }
    std::int64_t left() const { return bytes_.size() - offset_; }
    bool failed() const { return !error_.isEmpty(); }
    // The first failure, without the file's name: the field, its offset and what was wrong.
    const QString& error() const { return error_; }

private:
    // Fails when fewer than `size` bytes are left; the offset stays at the field's start.
    bool take(std::int64_t size, const char** data);

    QByteArrayView bytes_;
    std::int64_t offset_ = 0;
    QString field_;
    QString error_;
};

} // namespace designer
