#pragma once
// Bounded little-endian readers and writers for binary files. Every length and
// count read from a file is checked against what is left before it is used;
// a read past the end throws FormatError naming the file and the record.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace plat {

class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class ByteReader {
public:
    // `source` names the file (and `record` the record, when set) in errors.
    explicit ByteReader(const QByteArray& data, QString source = {});
    ByteReader(const char* data, std::size_t size, QString source = {});

    std::size_t pos() const { return m_pos; }
    std::size_t size() const { return m_size; }
    std::size_t remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos >= m_size; }
    void seek(std::size_t pos);
    void skip(std::size_t n);
    void setRecord(const QString& record) { m_record = record; }

    std::uint8_t u8();
    std::int8_t i8() { return std::int8_t(u8()); }
    std::uint16_t u16();
    std::int16_t i16() { return std::int16_t(u16()); }
    std::uint32_t u32();
    std::int32_t i32() { return std::int32_t(u32()); }
    float f32();
    double f64();
    // The 6-byte real of older files.
    double real48();
    QByteArray bytes(std::size_t n);
    // A fixed-size Windows-1252 text field; stops at the first zero byte.
    QString fixedText(std::size_t fieldSize);
    // Throws unless n bytes are left; `what` names the field for the error.
    void require(std::size_t n, const char* what = nullptr) const;
    // Checks a count read from the file: count * itemSize bytes must be left.
    void requireCount(std::int64_t count, std::size_t itemSize, const char* what = nullptr) const;

    [[noreturn]] void fail(const QString& why) const;

private:
    const char* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    QByteArray m_keep;
    QString m_source;
    QString m_record;
};

class ByteWriter {
public:
    void u8(std::uint8_t v) { m_data.append(char(v)); }
    void i8(std::int8_t v) { u8(std::uint8_t(v)); }
    void u16(std::uint16_t v);
    void i16(std::int16_t v) { u16(std::uint16_t(v)); }
    void u32(std::uint32_t v);
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void f32(float v);
    void f64(double v);
    void real48(double v);
    void bytes(const QByteArray& b) { m_data.append(b); }
    void zeros(std::size_t n) { m_data.append(QByteArray(qsizetype(n), '\0')); }
    // A fixed-size Windows-1252 field, zero padded (and zero terminated when
    // `terminate` is set, which shortens the text to fieldSize-1).
    void fixedText(const QString& s, std::size_t fieldSize, bool terminate = true);
    void patchU16(std::size_t at, std::uint16_t v);
    void patchU32(std::size_t at, std::uint32_t v);
    std::size_t size() const { return std::size_t(m_data.size()); }
    const QByteArray& data() const { return m_data; }
    QByteArray take() { return std::move(m_data); }

private:
    QByteArray m_data;
};

// The CRC-32 of zip parts and PNG chunks (the value zlib's crc32 gives):
// `crc` is the check sum of the bytes before (0 to begin). Long runs are
// folded sixteen bytes at a time by carry-less multiplication where the
// processor has it.
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size);

} // namespace plat
