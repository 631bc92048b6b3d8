/*
 * Builds binary plot files in memory for the tests. Payload setters write fields at given offsets
 * into a zero-filled buffer, so a field left unset reads as zero. PlotFile puts a four-byte header
 * before each payload and appends records in call order, and save writes the result to disk.
 * Setters return the object itself, so calls can be chained.
 */
#include "PlotFixture.h"
// Each test of this binary starts without the drawing problems of the last.
#include "support/DrawProblems.h"

#include <QFile>
#include <cstring>

namespace plotfixture {

Payload& Payload::u8(int at, std::uint8_t v)
{
    m_bytes[at] = char(v);
    return *this;
}

Payload& Payload::i16(int at, std::int16_t v)
{
    // Going through unsigned keeps the bit pattern for negative values: -2 becomes 0xFFFE, stored
    // as FE FF.
    const auto u = std::uint16_t(v);
    m_bytes[at] = char(u & 0xFF);
    m_bytes[at + 1] = char(u >> 8);
    return *this;
}

Payload& Payload::i32(int at, std::int32_t v)
{
    const auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i)
        m_bytes[at + i] = char((u >> (8 * i)) & 0xFF);
    return *this;
}

Payload& Payload::i64(int at, std::int64_t v)
{
    const auto u = std::uint64_t(v);
    for (int i = 0; i < 8; ++i)
        m_bytes[at + i] = char((u >> (8 * i)) & 0xFF);
    return *this;
}

Payload& Payload::f64(int at, double v)
{
    // Unlike the integer setters, this copies the host's own byte order and does no bounds check,
    // so at + 8 must lie within the payload.
    std::memcpy(m_bytes.data() + at, &v, 8);
    return *this;
}

Payload& Payload::pen(int at, int style, int width, std::int32_t color)
{
    u8(at, std::uint8_t(style));
    i32(at + 1, width);
    // The pen takes nine bytes, so a pen at 4 ends at 12 and the next field can start at 13.
    return i32(at + 5, color);
}

Payload& Payload::str(int at, const QByteArray& text)
{
    // One length byte limits the text to 255 characters; no terminator is written.
    m_bytes[at] = char(text.size());
    std::memcpy(m_bytes.data() + at + 1, text.constData(), std::size_t(text.size()));
    return *this;
}

PlotFile::PlotFile(double xmin, double xmax, double ymin, double ymax, const QByteArray& version)
{
    record(0, version);
    Payload d(52);
    d.f64(0, xmin).f64(8, xmax).f64(16, ymin).f64(24, ymax).f64(32, 0).f64(40, 1);
    record(11, d);
}

PlotFile& PlotFile::record(std::uint16_t type, const QByteArray& payload, const QByteArray& trailing)
{
    // The length field counts the payload alone: a polyline with three points states 387, and its
    // 48 trailing bytes follow uncounted.
    return rawRecord(type, std::uint16_t(payload.size()), payload + trailing);
}

PlotFile& PlotFile::rawRecord(std::uint16_t type, std::uint16_t length, const QByteArray& bytes)
{
    m_bytes.append(char(type & 0xFF)).append(char(type >> 8));
    m_bytes.append(char(length & 0xFF)).append(char(length >> 8));
    m_bytes.append(bytes);
    return *this;
}

PlotFile& PlotFile::raw(const QByteArray& bytes)
{
    m_bytes.append(bytes);
    return *this;
}

PlotFile& PlotFile::layer(std::int32_t id, std::uint8_t visible)
{
    Payload l(262);
    l.i32(0, id).str(4, "Layer").u8(260, visible);
    return record(400, l);
}

bool PlotFile::save(const QString& path) const
{
    QFile f(path);
    // A short write counts as failure too.
    return f.open(QIODevice::WriteOnly) && f.write(m_bytes) == m_bytes.size();
}

QByteArray Doubles(std::initializer_list<double> values)
{
    QByteArray b;
    for (double v : values)
        b.append(reinterpret_cast<const char*>(&v), 8);
    return b;
}

QByteArray Points(std::initializer_list<std::pair<double, double>> pts)
{
    QByteArray b;
    for (const auto& [x, y] : pts)
        b += Doubles({x, y});
    return b;
}

Payload Line(std::int32_t layer, double x1, double y1, double x2, double y2, int penStyle, int penWidth,
             std::int32_t color, std::uint8_t visible)
{
    Payload p(94);
    p.i32(0, layer).pen(4, penStyle, penWidth, color).f64(13, x1).f64(21, y1).f64(29, x2).f64(37, y2).u8(45, visible);
    return p;
}

// pointBytes is a byte count, 16 per point, and must match the Points data passed separately as
// trailing bytes.
Payload Polyline(std::int32_t layer, std::int64_t pointBytes, int smoothing, std::uint8_t visible)
{
    Payload p(387);
    p.i32(0, layer).pen(4, 0, 1, 0).i32(302, smoothing).i64(330, pointBytes).u8(338, visible);
    return p;
}

} // namespace plotfixture
