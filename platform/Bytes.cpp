/*
 * Reads and writes binary data in little-endian order, whatever the machine's own order, and
 * computes CRC-32 checksums. The reader is a cursor: each read asks require for its bytes before
 * it moves m_pos, so m_pos stays within the data and a failure throws FormatError with the offset
 * where the read began. The writer appends to a growing array and can overwrite numbers already in
 * it. Crc32 folds long data with processor instructions where it can and leaves the rest to zlib.
 */
#include "platform/Bytes.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CORVANE_CRC_FOLD 1
#endif

namespace plat {

ByteReader::ByteReader(const QByteArray& data, QString source)
    : m_data(nullptr), m_size(std::size_t(data.size())), m_keep(data), m_source(std::move(source))
{
    // Taken from the shared copy in m_keep, which keeps the bytes alive after the caller's array
    // is gone.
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
    // Compared with what is left, since m_pos + n could overflow for a huge n. With 10 bytes and
    // m_pos 8, n = 2 passes and n = 3 fails.
    if (n > m_size - m_pos)
        fail(what ? QStringLiteral("Unexpected end of file reading ") + QLatin1String(what)
                  : QStringLiteral("Unexpected end of file"));
}

void ByteReader::requireCount(std::int64_t count, std::size_t itemSize, const char* what) const
{
    if (count < 0)
        fail(what ? QStringLiteral("Negative count for ") + QLatin1String(what) : QStringLiteral("Negative count"));
    // Dividing avoids an overflow in count * itemSize: with 100 bytes left and items of 8 bytes, a
    // count of 12 passes and 13 fails. An item size of 0 skips the test.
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

// 2.5 is stored as the hex bytes 82 00 00 00 00 20: exponent 130 - 129 = 1, mantissa 32 / 128 =
// 0.25, so 1.25 * 2. With A0 as the last byte it is -2.5.
double ByteReader::real48()
{
    require(6);
    const auto* b = reinterpret_cast<const std::uint8_t*>(m_data + m_pos);
    // Moved before the test for zero, so that a zero takes up its six bytes too.
    m_pos += 6;
    // Byte 0: exponent biased by 129 (0 means zero); bytes 1..5: mantissa,
    // sign in the top bit of byte 5.
    if (b[0] == 0)
        return 0.0;
    // Starting at the lowest byte, each division shifts what is gathered so far below the next
    // byte. The last is by 128, as the top byte has only seven mantissa bits.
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
    // Moves past the whole field, however short its text, so the next field is read from its own
    // start.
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
        // Outside exponents 1 to 255 the six bytes stay zero, as they do for NaN and infinity. For
        // 2.5 frexp gives 0.625 and e = 2, so ex is 130 and f is 0.25.
        if (ex > 0 && ex < 256) {
            double f = m * 2.0 - 1.0; // fraction in [0,1)
            std::uint64_t bits = std::uint64_t(std::llround(std::ldexp(f, 39)));
            if (bits >> 39) { // rounding overflowed into the hidden bit
                bits = 0;
                ++ex;
            }
            // Tested again, as rounding up may have carried the exponent to 256, which a byte
            // can't hold.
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

// Fills exactly fieldSize bytes. With terminate the last one is kept for a zero: a field of 8
// takes at most 7 characters, and longer text is cut.
void ByteWriter::fixedText(const QString& s, std::size_t fieldSize, bool terminate)
{
    QByteArray b = ToWindows1252(s);
    std::size_t maxLen = terminate && fieldSize > 0 ? fieldSize - 1 : fieldSize;
    if (std::size_t(b.size()) > maxLen)
        b.truncate(qsizetype(maxLen));
    m_data.append(b);
    zeros(fieldSize - std::size_t(b.size()));
}

// Overwrites bytes appended earlier; at and at + 1 must already lie inside the array, which
// doesn't grow here.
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

namespace {

#ifdef CORVANE_CRC_FOLD
// Lets just the marked functions use these instructions without building the whole file for them;
// they may run only after canFold says yes.
#define CORVANE_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

CORVANE_FOLD_TARGET inline __m128i load16(const unsigned char* q)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// The block `x` carried over 128 bits by `k` and added to the next one.
CORVANE_FOLD_TARGET inline __m128i fold16(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), next);
}

// The bits of whole 16-byte blocks (at least 64 bytes, a multiple of 16)
// folded four blocks at a time, then one, by multiplication without carries
// by powers of x modulo the polynomial, and reduced to 32 bits (Barrett).
// `crc` is the register as it stands (inverted), and so is the result.
CORVANE_FOLD_TARGET std::uint32_t foldBlocks(const unsigned char* p, std::size_t n, std::uint32_t crc)
{
    // x^(4*128+32), x^(4*128-32); x^(128+32), x^(128-32); x^64; the
    // polynomial and its Barrett constant (bit-reflected).
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596ll, 0x0154442bd4ll);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009ell, 0x01751997d0ll);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124ll);
    const __m128i poly = _mm_set_epi64x(0x01f7011641ll, 0x01db710641ll);
    // The register is added to the first four bytes, which carries the checksum of earlier data
    // into this block.
    __m128i x1 = _mm_xor_si128(load16(p), _mm_cvtsi32_si128(int(crc)));
    __m128i x2 = load16(p + 16), x3 = load16(p + 32), x4 = load16(p + 48);
    p += 64;
    n -= 64;
    // The four lanes don't depend on one another within a round, so the processor can overlap
    // their multiplications.
    while (n >= 64) {
        const __m128i a = _mm_clmulepi64_si128(x1, k1k2, 0x00), b = _mm_clmulepi64_si128(x2, k1k2, 0x00),
                      c = _mm_clmulepi64_si128(x3, k1k2, 0x00), d = _mm_clmulepi64_si128(x4, k1k2, 0x00);
        x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, k1k2, 0x11), a), load16(p));
        x2 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x2, k1k2, 0x11), b), load16(p + 16));
        x3 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x3, k1k2, 0x11), c), load16(p + 32));
        x4 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x4, k1k2, 0x11), d), load16(p + 48));
        p += 64;
        n -= 64;
    }
    x1 = fold16(x1, k3k4, x2);
    x1 = fold16(x1, k3k4, x3);
    x1 = fold16(x1, k3k4, x4);
    while (n >= 16) {
        x1 = fold16(x1, k3k4, load16(p));
        p += 16;
        n -= 16;
    }
    // 128 bits to 64, then to 32.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x2 = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), x2);
    // Selector 0x10 takes the Barrett constant from the high half of poly, 0x00 on the next line
    // the polynomial from its low half. Adding the product leaves the remainder in the second
    // 32-bit lane.
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, low32), poly, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return std::uint32_t(_mm_extract_epi32(x1, 1));
}

bool canFold()
{
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}
#endif

} // namespace

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
#ifdef CORVANE_CRC_FOLD
    if (size >= 64 && canFold()) {
        const std::size_t whole = size & ~std::size_t(15);
        // Inverted going in and coming out, because foldBlocks works on the bare register while
        // zlib's crc32 inverts inside. Of 100 bytes, 96 are folded here and 4 go to zlib.
        crc = ~foldBlocks(p, whole, ~crc);
        p += whole;
        size -= whole;
    }
#endif
    // The rest (and everything where there is no folding) by zlib.
    while (size > 0) {
        // uInt can be narrower than size_t, so longer data goes to zlib in pieces of at most 1
        // GiB.
        const uInt n = uInt(std::min<std::size_t>(size, 1u << 30));
        crc = std::uint32_t(crc32(crc, p, n));
        p += n;
        size -= n;
    }
    return crc;
}

} // namespace plat
