#pragma once
// Fixed-layout payloads of compiled-log records: fields written and read at
// their byte offsets (little-endian). Offsets outside the payload are a
// programming error and throw std::logic_error; bytes not written are zero.
//
// string[n] is a length-prefixed Windows-1252 text: one length byte, then n
// bytes of room.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace qnt {

constexpr int kMaxFixedPayload = 600;

class PayloadOut {
public:
    explicit PayloadOut(int length) : m_len(length)
    {
        if (length < 0 || length > kMaxFixedPayload)
            throw std::logic_error("payload length out of range");
        std::memset(m_buf.data(), 0, std::size_t(length));
    }
    void u8(int off, std::uint8_t v) { put(off, &v, 1); }
    void u16(int off, std::uint16_t v) { putLE<2>(off, v); }
    void i32(int off, std::int32_t v) { putLE<4>(off, std::uint64_t(std::uint32_t(v))); }
    void u32(int off, std::uint32_t v) { putLE<4>(off, v); }
    void i64(int off, std::int64_t v) { putLE<8>(off, std::uint64_t(v)); }
    void f64(int off, double v)
    {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        putLE<8>(off, u);
    }
    void raw(int off, const void* data, int n) { put(off, data, n); }
    // string[room]: the text cut to `room` characters.
    void str(int off, int room, const QString& text);

    const char* data() const { return m_buf.data(); }
    int length() const { return m_len; }
    QByteArray bytes() const { return QByteArray(m_buf.data(), m_len); }

private:
    void check(int off, int n) const
    {
        if (off < 0 || n < 0 || off + n > m_len)
            throw std::logic_error("payload field outside the record");
    }
    void put(int off, const void* data, int n)
    {
        check(off, n);
        std::memcpy(m_buf.data() + off, data, std::size_t(n));
    }
    // A field of N bytes, stored as one store where the order allows.
    template <int N>
    void putLE(int off, std::uint64_t v)
    {
        check(off, N);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(m_buf.data() + off, &v, N);
            return;
        }
        for (int i = 0; i < N; ++i)
            m_buf[std::size_t(off + i)] = char((v >> (8 * i)) & 0xFF);
    }

    // Only the first m_len bytes are the payload (and are cleared): a record
    // of a few bytes does not clear the room of the largest.
    std::array<char, kMaxFixedPayload> m_buf;
    int m_len;
};

class PayloadIn {
public:
    PayloadIn(const char* data, int length) : m_data(data), m_len(length) {}
    std::uint8_t u8(int off) const { return std::uint8_t(getLE<1>(off)); }
    std::uint16_t u16(int off) const { return std::uint16_t(getLE<2>(off)); }
    std::int32_t i32(int off) const { return std::int32_t(std::uint32_t(getLE<4>(off))); }
    std::uint32_t u32(int off) const { return std::uint32_t(getLE<4>(off)); }
    std::int64_t i64(int off) const { return std::int64_t(getLE<8>(off)); }
    double f64(int off) const
    {
        std::uint64_t u = getLE<8>(off);
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    // string[room]; a length byte above the room is cut to the room.
    QString str(int off, int room) const;
    // The same into `out`, its room reused.
    void str(int off, int room, QString& out) const;
    const char* at(int off, int n) const
    {
        check(off, n);
        return m_data + off;
    }
    int length() const { return m_len; }

private:
    void check(int off, int n) const
    {
        if (off < 0 || n < 0 || off + n > m_len)
            throw std::logic_error("payload field outside the record");
    }
    // A field of N bytes: its size known where it is read, the read is a
    // load or two, not a call.
    template <int N>
    std::uint64_t getLE(int off) const
    {
        check(off, N);
        std::uint64_t v = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, m_data + off, N);
            return v;
        }
        for (int i = N - 1; i >= 0; --i)
            v = (v << 8) | std::uint8_t(m_data[off + i]);
        return v;
    }

    const char* m_data;
    int m_len;
};

// Zero-terminated Windows-1252 text of a text record (stops at the first zero
// or at the end of the bytes).
QString TextFromZeroTerminated(const char* data, int length);

} // namespace qnt
