/*
 * Turns column records into fixed-size byte blocks and back again. Each encode writes its fields
 * one after another into a fresh ByteWriter and hands back the bytes, and the matching decode
 * reads the same fields in the same order from a ByteReader that the caller has already placed at
 * the start of the record. No field carries a tag, so order, widths and padding are the whole
 * format: a change on one side must be made on the other and in the kSize constants. Strings go
 * through WriteShortText and ReadShortText, which keep every string field the same length whatever
 * it holds. RecordSize, HasWidthHeader and HasTextCompanion tell a caller how a kind's file is
 * laid out.
 */
#include "compiler/ColumnFiles.h"

#include "platform/TextCodec.h"

#include <QStringList>

namespace colfile {

// The field takes maxLen + 1 bytes whatever the text: "abc" with maxLen 64 gives the length byte
// 3, three characters and 61 zeros, 65 bytes in all. maxLen must not exceed 255, since the length
// has to fit one byte.
void WriteShortText(plat::ByteWriter& w, const QString& text, int maxLen)
{
    QByteArray b = plat::ToWindows1252(text);
    // The cut is made after conversion, so the limit counts encoded bytes and not QString
    // characters.
    if (b.size() > maxLen)
        b.truncate(maxLen);
    w.u8(std::uint8_t(b.size()));
    w.bytes(b);
    w.zeros(std::size_t(maxLen - b.size()));
}

// The length byte decides how much of the field is text, but the full maxLen bytes are consumed so
// that the reader stands on the next field.
QString ReadShortText(plat::ByteReader& r, int maxLen)
{
    r.require(std::size_t(maxLen) + 1, "short text");
    int len = r.u8();
    // A length byte can hold up to 255, more than a 60 or 64 byte field has, so it is limited to
    // the field.
    if (len > maxLen)
        len = maxLen;
    QByteArray b = r.bytes(std::size_t(maxLen));
    return plat::FromWindows1252(b.left(len));
}

QByteArray EditTextRecord::encode() const
{
    plat::ByteWriter w;
    WriteShortText(w, name, 64);
    WriteShortText(w, text, 120);
    return w.take();
}

EditTextRecord EditTextRecord::decode(plat::ByteReader& r)
{
    EditTextRecord e;
    e.name = ReadShortText(r, 64);
    e.text = ReadShortText(r, 120);
    return e;
}

// The parts add up to kSize: 16 for the depths, 61 for the keyword and 3 of padding make 80, then
// 4 + 4 + 1 + 7 make 96. The padding brings the colour to offset 80 and the whole record to a
// multiple of 8.
QByteArray LithRecord::encode() const
{
    plat::ByteWriter w;
    w.f64(top);
    w.f64(base);
    WriteShortText(w, keyword, 60);
    w.zeros(3);
    w.i32(contactColor);
    w.i32(contactWidth);
    w.u8(contactStyle);
    w.zeros(7);
    return w.take();
}

LithRecord LithRecord::decode(plat::ByteReader& r)
{
    LithRecord l;
    l.top = r.f64();
    l.base = r.f64();
    l.keyword = ReadShortText(r, 60);
    r.skip(3);
    l.contactColor = r.i32();
    l.contactWidth = r.i32();
    l.contactStyle = r.u8();
    r.skip(7);
    return l;
}

QByteArray OrientationRecord::encode() const
{
    plat::ByteWriter w;
    w.f64(depth);
    w.f64(bearing);
    w.f64(inclination);
    return w.take();
}

OrientationRecord OrientationRecord::decode(plat::ByteReader& r)
{
    OrientationRecord o;
    o.depth = r.f64();
    o.bearing = r.f64();
    o.inclination = r.f64();
    return o;
}

// The width counts the two depths as well, so width 5 writes three values. A row with fewer values
// is filled up with empty fields and surplus values are dropped, which keeps rows of one file
// equally long.
QByteArray IntervalRow::encode(int width) const
{
    plat::ByteWriter w;
    w.f64(top);
    w.f64(base);
    for (int k = 0; k < width - 2; ++k)
        WriteShortText(w, k < values.size() ? values[k] : QString(), 255);
    return w.take();
}

// The width must be the one used for encoding, because nothing in the row itself tells how many
// values follow.
IntervalRow IntervalRow::decode(plat::ByteReader& r, int width)
{
    IntervalRow row;
    row.top = r.f64();
    row.base = r.f64();
    for (int k = 0; k < width - 2; ++k)
        row.values.append(ReadShortText(r, 255));
    return row;
}

QByteArray FillBarRecord::encode() const
{
    plat::ByteWriter w;
    w.f64(top);
    w.f64(base);
    WriteShortText(w, keyword, 60);
    w.zeros(3);
    return w.take();
}

FillBarRecord FillBarRecord::decode(plat::ByteReader& r)
{
    FillBarRecord f;
    f.top = r.f64();
    f.base = r.f64();
    f.keyword = ReadShortText(r, 60);
    r.skip(3);
    return f;
}

// The 256-byte name ends at offset 276, the colours and the frame byte at 285, and three zeros
// bring the size field to offset 288.
QByteArray SymbolRecord::encode() const
{
    plat::ByteWriter w;
    w.f64(depth);
    w.f64(base);
    w.i32(index);
    WriteShortText(w, rasterName, 255);
    w.i32(color);
    w.i32(background);
    w.u8(frame);
    w.zeros(3);
    w.f64(size);
    return w.take();
}

SymbolRecord SymbolRecord::decode(plat::ByteReader& r)
{
    SymbolRecord s;
    s.depth = r.f64();
    s.base = r.f64();
    s.index = r.i32();
    s.rasterName = ReadShortText(r, 255);
    s.color = r.i32();
    s.background = r.i32();
    s.frame = r.u8();
    r.skip(3);
    s.size = r.f64();
    return s;
}

QByteArray BitmapRecord::encode() const
{
    plat::ByteWriter w;
    w.f64(top);
    w.f64(base);
    w.i32(headerBase);
    w.i32(footerTop);
    // The name is cut to 1024 characters first and then laid into a field of 1032 bytes, which
    // with the 24 bytes before it gives 1056.
    w.fixedText(fileName.left(kMaxName), 1032, true);
    return w.take();
}

BitmapRecord BitmapRecord::decode(plat::ByteReader& r)
{
    BitmapRecord b;
    b.top = r.f64();
    b.base = r.f64();
    b.headerBase = r.i32();
    b.footerTop = r.i32();
    b.fileName = r.fixedText(1032);
    return b;
}

QByteArray WellRecord::encode() const
{
    plat::ByteWriter w;
    w.f64(top);
    w.f64(base);
    w.f64(outer);
    w.f64(inner);
    w.f64(offset);
    WriteShortText(w, material, 60);
    WriteShortText(w, caption, 255);
    w.zeros(3);
    return w.take();
}

WellRecord WellRecord::decode(plat::ByteReader& r)
{
    WellRecord c;
    c.top = r.f64();
    c.base = r.f64();
    c.outer = r.f64();
    c.inner = r.f64();
    c.offset = r.f64();
    c.material = ReadShortText(r, 60);
    c.caption = ReadShortText(r, 255);
    r.skip(3);
    return c;
}

QByteArray VertTextRecord::encode() const
{
    plat::ByteWriter w;
    w.f64(top);
    w.f64(base);
    WriteShortText(w, text, 255);
    return w.take();
}

VertTextRecord VertTextRecord::decode(plat::ByteReader& r)
{
    VertTextRecord v;
    v.top = r.f64();
    v.base = r.f64();
    v.text = ReadShortText(r, 255);
    return v;
}

QByteArray HorzLineRecord::encode() const
{
    plat::ByteWriter w;
    w.f64(left);
    w.f64(right);
    return w.take();
}

HorzLineRecord HorzLineRecord::decode(plat::ByteReader& r)
{
    HorzLineRecord h;
    h.left = r.f64();
    h.right = r.f64();
    return h;
}

QByteArray NoteRecord::encode() const
{
    plat::ByteWriter w;
    WriteShortText(w, name, 64);
    return w.take();
}

NoteRecord NoteRecord::decode(plat::ByteReader& r)
{
    NoteRecord n;
    n.name = ReadShortText(r, 64);
    return n;
}

QByteArray TadpoleRecord::encode() const
{
    plat::ByteWriter w;
    w.f64(depth);
    w.f64(azimuth);
    w.f64(dip);
    w.i32(color);
    // Four zeros after the 4-byte colour put the value at offset 32; decode must skip the same
    // four.
    w.zeros(4);
    w.f64(value);
    return w.take();
}

TadpoleRecord TadpoleRecord::decode(plat::ByteReader& r)
{
    TadpoleRecord t;
    t.depth = r.f64();
    t.azimuth = r.f64();
    t.dip = r.f64();
    t.color = r.i32();
    r.skip(4);
    t.value = r.f64();
    return t;
}

QByteArray ScaleTableRecord::encode() const
{
    plat::ByteWriter w;
    w.f64(top);
    w.f64(base);
    w.f64(left);
    w.f64(right);
    return w.take();
}

ScaleTableRecord ScaleTableRecord::decode(plat::ByteReader& r)
{
    ScaleTableRecord s;
    s.top = r.f64();
    s.base = r.f64();
    s.left = r.f64();
    s.right = r.f64();
    return s;
}

// A result of 0 does not mean an empty file: kinds 8, 9 and 12 also give 0, so HasWidthHeader has
// to be asked before a kind is taken to have no records.
int RecordSize(int kind)
{
    switch (kind) {
    case 1: return EditTextRecord::kSize;
    case 5: case 27: return LithRecord::kSize;
    case 7: return OrientationRecord::kSize;
    case 10: return FillBarRecord::kSize;
    case 11: return 8;
    case 13: return SymbolRecord::kSize;
    case 15: return BitmapRecord::kSize;
    case 16: return WellRecord::kSize;
    case 23: return VertTextRecord::kSize;
    case 26: return HorzLineRecord::kSize;
    case 28: return NoteRecord::kSize;
    case 32: return TadpoleRecord::kSize;
    case 34: return ScaleTableRecord::kSize;
    default: return 0;
    }
}

bool HasWidthHeader(int kind) { return kind == 8 || kind == 9 || kind == 12; }
// Kind 12 answers true here and in HasWidthHeader, so the two properties are independent of each
// other.
bool HasTextCompanion(int kind) { return kind == 5 || kind == 11 || kind == 12 || kind == 28; }

} // namespace colfile
