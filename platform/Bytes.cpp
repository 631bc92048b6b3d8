#include "platform/Bytes.h"
#include "platform/TextCodec.h"

#include <cmath>
#include <cstring>

namespace plat {

ByteReader::ByteReader(const QByteArray& data, QString source)
    : m_data(nullptr), m_size(std::size_t(data.size())), m_keep(data), m_source(std::move(source))
{
    m_data = m_keep.constData();
}

ByteReader::ByteReader(const char* data, std::size_t size, QString source)
    : m_data(data), m_size(size), m_source(std::move(source)) {}

void ByteReader::fail(const QString& why) const
{
    QString msg = why;
    if (!m_record.isEmpty())
        msg += QStringLiteral(" in record ") + m_record;
    msg += QStringLiteral(" at offset ") + QString::number(m_pos);
    if (!m_source.isEmpty())
        msg += QStringLiteral(" of file \"") + m_source + QLatin1Char('"');
    throw FormatError(msg);
}

void ByteReader::require(std::size_t n, const char* what) const
{
    if (n > m_size - m_pos)
        fail(what ? QStringLiteral("Unexpected end of file reading ") + QLatin1String(what)
                  : QStringLiteral("Unexpected end of file"));
}

void ByteReader::requireCount(std::int64_t count, std::size_t itemSize, const char* what) const
{
    if (count < 0)
        fail(what ? QStringLiteral("Negative count for ") + QLatin1String(what) : QStringLiteral("Negative count"));
    if (itemSize != 0 && std::uint64_t(count) > (m_size - m_pos) / itemSize)
        fail(what ? QStringLiteral("Count past the end of file for ") + QLatin1String(what)
                  : QStringLiteral("Count past the end of file"));
}

void ByteReader::seek(std::size_t pos)
{
    if (pos > m_size)
        fail(QStringLiteral("Seek past the end of file"));
    m_pos = pos;
}

void ByteReader::skip(std::size_t n)
{
    require(n);
    m_pos += n;
}

std::uint8_t ByteReader::u8()
{
    require(1);
    return std::uint8_t(m_data[m_pos++]);
}

std::uint16_t ByteReader::u16()
{
    require(2);
    std::uint16_t v = std::uint16_t(std::uint8_t(m_data[m_pos])) | std::uint16_t(std::uint8_t(m_data[m_pos + 1]) << 8);
    m_pos += 2;
    return v;
}

std::uint32_t ByteReader::u32()
{
    require(4);
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(m_data[m_pos + std::size_t(i)]);
    m_pos += 4;
    return v;
}

float ByteReader::f32()
{
    std::uint32_t u = u32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

double ByteReader::f64()
{
    require(8);
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | std::uint8_t(m_data[m_pos + std::size_t(i)]);
    m_pos += 8;
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

double ByteReader::real48()
{
    require(6);
    const auto* b = reinterpret_cast<const std::uint8_t*>(m_data + m_pos);
    m_pos += 6;
    // Byte 0: exponent biased by 129 (0 means zero); bytes 1..5: mantissa,
    // sign in the top bit of byte 5.
    if (b[0] == 0)
        return 0.0;
    double mant = 0.0;
    mant += b[1];
    mant = mant / 256.0;
    mant += b[2];
    mant = mant / 256.0;
    mant += b[3];
    mant = mant / 256.0;
    mant += b[4];
    mant = mant / 256.0;
    mant += (b[5] & 0x7F);
    mant = mant / 128.0;
    double v = std::ldexp(1.0 + mant, int(b[0]) - 129);
    return (b[5] & 0x80) ? -v : v;
}

QByteArray ByteReader::bytes(std::size_t n)
{
    require(n);
    QByteArray b(m_data + m_pos, qsizetype(n));
    m_pos += n;
    return b;
}

QString ByteReader::fixedText(std::size_t fieldSize)
{
    require(fieldSize);
    const char* p = m_data + m_pos;
    std::size_t len = 0;
    while (len < fieldSize && p[len] != 0)
        ++len;
    m_pos += fieldSize;
    return FromWindows1252(QByteArray(p, qsizetype(len)));
}

void ByteWriter::u16(std::uint16_t v)
{
    m_data.append(char(v & 0xFF));
    m_data.append(char(v >> 8));
}

void ByteWriter::u32(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_data.append(char((v >> (8 * i)) & 0xFF));
}

void ByteWriter::f32(float v)
{
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    u32(u);
}

void ByteWriter::f64(double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        m_data.append(char((u >> (8 * i)) & 0xFF));
}

void ByteWriter::real48(double v)
{
    std::uint8_t b[6] = {0, 0, 0, 0, 0, 0};
    if (v != 0.0 && std::isfinite(v)) {
        bool neg = v < 0;
        int e = 0;
        double m = std::frexp(std::fabs(v), &e); // m in [0.5, 1)
        // value = 1.f * 2^(e-1); stored exponent = e - 1 + 129
        int ex = e - 1 + 129;
        if (ex > 0 && ex < 256) {
            double f = m * 2.0 - 1.0; // fraction in [0,1)
            std::uint64_t bits = std::uint64_t(std::llround(std::ldexp(f, 39)));
            if (bits >> 39) { // rounding overflowed into the hidden bit
                bits = 0;
                ++ex;
            }
            if (ex < 256) {
                b[0] = std::uint8_t(ex);
                b[1] = std::uint8_t(bits & 0xFF);
                b[2] = std::uint8_t((bits >> 8) & 0xFF);
                b[3] = std::uint8_t((bits >> 16) & 0xFF);
                b[4] = std::uint8_t((bits >> 24) & 0xFF);
                b[5] = std::uint8_t(((bits >> 32) & 0x7F) | (neg ? 0x80 : 0));
            }
        }
    }
    for (auto c : b)
        m_data.append(char(c));
}

void ByteWriter::fixedText(const QString& s, std::size_t fieldSize, bool terminate)
{
    QByteArray b = ToWindows1252(s);
    std::size_t maxLen = terminate && fieldSize > 0 ? fieldSize - 1 : fieldSize;
    if (std::size_t(b.size()) > maxLen)
        b.truncate(qsizetype(maxLen));
    m_data.append(b);
    zeros(fieldSize - std::size_t(b.size()));
}

void ByteWriter::patchU16(std::size_t at, std::uint16_t v)
{
    m_data[qsizetype(at)] = char(v & 0xFF);
    m_data[qsizetype(at + 1)] = char(v >> 8);
}

void ByteWriter::patchU32(std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_data[qsizetype(at) + i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace plat
