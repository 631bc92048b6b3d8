/*
 * Converts record fields to and from packed little-endian bytes, and to text for listings.
 * ListPayload ties the steps together: the type code selects a record struct, a reader fills a
 * fresh record from the payload, and a lister then walks the same fields to print them. The
 * reader's position is the only link between its calls, so fields must be visited in layout order
 * with the skipped bytes counted too. The writer mirrors the reader by appending at the end of its
 * buffer.
 */
#include "plotfile/PlotRecords.h"

#include "plotfile/PlotStream.h"
#include "platform/Numeric.h"
#include "platform/TextCodec.h"

#include <cstring>

namespace pfw {

const unsigned char* TFieldReader::at(int n)
{
    // Layouts are fixed; a buffer shorter than its layout is a programming
    // error, guarded so that it reads zeros rather than past the buffer.
    static const unsigned char zeros[256] = {};
    // With 10 bytes and the position at 8, a 4-byte read needs 12 and gets zeros. The position
    // still moves to 12, so every later field reads zeros as well. The zero block limits n to 256,
    // the width of a short string.
    const unsigned char* p = (m_pos + n <= m_size) ? reinterpret_cast<const unsigned char*>(m_data) + m_pos : zeros;
    m_pos += n;
    return p;
}

void TFieldReader::u8(const char*, std::uint8_t& v) { v = *at(1); }

void TFieldReader::i16(const char*, std::int16_t& v)
{
    const unsigned char* p = at(2);
    // Built byte by byte, low byte first, so neither the host's byte order nor alignment matters:
    // 34 12 gives 0x1234, and FE FF gives -2.
    v = std::int16_t(std::uint16_t(p[0] | (p[1] << 8)));
}

void TFieldReader::i32(const char*, std::int32_t& v)
{
    const unsigned char* p = at(4);
    // Each byte is widened to unsigned before the shift; a top byte of 0x80 or more would
    // otherwise be shifted into the sign bit of an int.
    v = std::int32_t(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                     (std::uint32_t(p[3]) << 24));
}

void TFieldReader::i64(const char*, std::int64_t& v)
{
    const unsigned char* p = at(8);
    std::uint64_t u = 0;
    // Starts at the highest byte, so that p[0] ends up in the lowest eight bits.
    for (int i = 7; i >= 0; --i)
        u = (u << 8) | p[i];
    v = std::int64_t(u);
}

void TFieldReader::f64(const char* n, double& v)
{
    std::int64_t bits = 0;
    i64(n, bits);
    // Copies the bit pattern; an assignment would convert the integer's value instead. The bytes
    // 00 00 00 00 00 00 F0 3F become 1.0.
    std::memcpy(&v, &bits, 8);
}

void TFieldReader::pen(const char* n, TPlotPen& p)
{
    // Read one by one, 1 + 4 + 4 = 9 bytes, because the struct in memory may have padding after
    // Style that the file does not have.
    u8(n, p.Style);
    i32(n, p.Width);
    i32(n, p.Color);
}

void TFieldReader::str(const char*, QString& s)
{
    const unsigned char* p = at(256);
    // The first byte is the length, 0 to 255, and what follows the text is ignored: 03 41 42 43
    // gives "ABC". The position moves on by 256 whatever the length.
    s = plat::FromWindows1252(QByteArray(reinterpret_cast<const char*>(p) + 1, p[0]));
}

void TFieldReader::raw(const char*, QByteArray& b, int n)
{
    const unsigned char* p = at(n);
    // This constructor copies the bytes, so the result outlives the payload buffer.
    b = QByteArray(reinterpret_cast<const char*>(p), n);
}

void TFieldWriter::i16(const char*, std::int16_t v)
{
    // Unsigned, so that the shift brings in zeros rather than copies of the sign bit.
    const auto u = std::uint16_t(v);
    m_bytes.append(char(u & 0xFF));
    m_bytes.append(char(u >> 8));
}

void TFieldWriter::i32(const char*, std::int32_t v)
{
    const auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i)
        m_bytes.append(char((u >> (8 * i)) & 0xFF));
}

void TFieldWriter::i64(const char*, std::int64_t v)
{
    const auto u = std::uint64_t(v);
    for (int i = 0; i < 8; ++i)
        m_bytes.append(char((u >> (8 * i)) & 0xFF));
}

void TFieldWriter::f64(const char* n, double v)
{
    std::int64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    i64(n, bits);
}

void TFieldWriter::pen(const char* n, const TPlotPen& p)
{
    u8(n, p.Style);
    i32(n, p.Width);
    i32(n, p.Color);
}

void TFieldWriter::str(const char*, const QString& s)
{
    // Cut after encoding, since the limit is in bytes: one of the 256 holds the length, and 255 is
    // the most it can count.
    QByteArray b = plat::ToWindows1252(s).left(255);
    QByteArray field(256, '\0');
    field[0] = char(b.size());
    std::memcpy(field.data() + 1, b.constData(), std::size_t(b.size()));
    m_bytes.append(field);
}

void TFieldWriter::raw(const char*, const QByteArray& b, int n)
{
    // Longer input is cut and shorter input padded with NULs, so exactly n bytes are written and
    // the next field keeps its offset.
    QByteArray field = b.left(n);
    field.append(QByteArray(n - field.size(), '\0'));
    m_bytes.append(field);
}

void TFieldLister::f64(const char* n, double v) { add(n, plat::FloatToText(v)); }

void TFieldLister::pen(const char* n, const TPlotPen& p)
{
    // Slashes rather than spaces keep the pen a single value among the space-separated pairs, as
    // in pen=0/1/255.
    add(n, QStringLiteral("%1/%2/%3").arg(p.Style).arg(p.Width).arg(p.Color));
}

void TFieldLister::str(const char* n, const QString& s) { add(n, QLatin1Char('"') + s + QLatin1Char('"')); }

void TFieldLister::raw(const char* n, const QByteArray& b, int) { add(n, QLatin1Char('"') + VersionText(b) + QLatin1Char('"')); }

QString ListPayload(std::uint16_t type, const char* data, int size)
{
    // A new record type needs a case here besides its struct, or its listing stays empty.
    switch (type) {
    case prVersion: return ListRecord(DecodeRecord<TVersionRecord>(data, size));
    case prDimensions: return ListRecord(DecodeRecord<TDimensionsRecord>(data, size));
    case prTriangle: return ListRecord(DecodeRecord<TTriangleRecord>(data, size));
    case prQuad: return ListRecord(DecodeRecord<TQuadRecord>(data, size));
    case prPolygon: return ListRecord(DecodeRecord<TPolygonRecord>(data, size));
    case prText: return ListRecord(DecodeRecord<TTextRecord>(data, size));
    case prCircle: return ListRecord(DecodeRecord<TCircleRecord>(data, size));
    case prPatternLegend: return ListRecord(DecodeRecord<TPatternLegendRecord>(data, size));
    case prAxis: return ListRecord(DecodeRecord<TAxisRecord>(data, size));
    case prSymbol: return ListRecord(DecodeRecord<TSymbolRecord>(data, size));
    case prRaster: return ListRecord(DecodeRecord<TRasterRecord>(data, size));
    case prLine: return ListRecord(DecodeRecord<TLineRecord>(data, size));
    case prPolyline: return ListRecord(DecodeRecord<TPolylineRecord>(data, size));
    case prTextTable: return ListRecord(DecodeRecord<TTextTableRecord>(data, size));
    case prGrid: return ListRecord(DecodeRecord<TGridRecord>(data, size));
    case prTriangleMesh: return ListRecord(DecodeRecord<TTriangleMeshRecord>(data, size));
    // DecodeRecord would start with Limited false and stop after 353 bytes, so the flag is set by
    // hand before the fields are read. ListRecord copies it with the record, and the limits are
    // listed too.
    case prLimitedTriangleMesh: {
        TTriangleMeshRecord r;
        r.Limited = true;
        TFieldReader fr(data, size);
        r.Fields(fr);
        return ListRecord(r);
    }
    case prColorLegend: return ListRecord(DecodeRecord<TColorLegendRecord>(data, size));
    case prRectangle: return ListRecord(DecodeRecord<TRectangleRecord>(data, size));
    case prProjectDimensions: return ListRecord(DecodeRecord<TProjectDimensionsRecord>(data, size));
    case prLayer: return ListRecord(DecodeRecord<TLayerRecord>(data, size));
    default: return {};
    }
}

} // namespace pfw
