/*
 * Builds a binary stream of tagged records in memory for tests and can write it to disk. Typed
 * methods describe a payload in a lambda and pass it to rec, which checks its size and appends
 * tag, length and payload to m_out. The record-adding methods return the writer itself, so calls
 * chain, and the call order is the byte order of the stream. A few calls put more behind their
 * record: a second record holding text, or bytes with no tag or length of their own. The static
 * helpers hold field sequences that several records share.
 */
#include "support/QntFixtureWriter.h"

#include "platform/TextCodec.h"

#include <QFile>
#include <stdexcept>
#include <string>

namespace fixture {

using W = plat::ByteWriter;

// Takes the expected length from the caller instead of measuring it, so a field that is added,
// dropped or written at the wrong width in a lambda fails at once. Two swapped fields of equal
// width still pass, so field order needs checking by eye.
QntFixtureWriter& QntFixtureWriter::rec(std::uint16_t tag, int length, const std::function<void(W&)>& fill)
{
    // The payload goes into a scratch writer first. When the size check throws, nothing has
    // reached m_out and the stream still ends at the previous record.
    W w;
    // The lambda runs here, before rec returns, and is not stored. That is why callers can capture
    // their parameters by reference.
    fill(w);
    if (int(w.size()) != length)
        throw std::logic_error("fixture record " + std::to_string(tag) + " has " + std::to_string(w.size()) +
                               " bytes, not " + std::to_string(length));
    // Each record starts with four bytes, a 16-bit tag and a 16-bit length. The length counts the
    // payload only, so a point record adds 20 bytes to the stream but states 16.
    m_out.u16(tag);
    m_out.u16(std::uint16_t(length));
    m_out.bytes(w.data());
    return *this;
}

// Writes a fixed-size text field of room + 1 bytes: one count byte, the encoded text, then zero
// padding. With room 40, "ABC" becomes the count 3, three text bytes and 37 zeros, 41 bytes in
// all. The extra byte must be included in the record length given to rec.
void QntFixtureWriter::str(W& w, int room, const QString& text)
{
    // The cut comes after encoding, so room limits encoded bytes. Longer text is shortened
    // silently and the count states the shortened size. Room must not exceed 255, the largest
    // value the count byte can hold.
    QByteArray b = plat::ToWindows1252(text).left(room);
    w.u8(std::uint8_t(b.size()));
    w.bytes(b);
    w.zeros(std::size_t(room - b.size()));
}

// Appends a ready-made payload under a tag of the caller's choice. Unlike rec it has no expected
// length to compare with, so a test can write a record of unusual size or with an unlisted tag.
// The length field has 16 bits, which limits a correctly described payload to 65535 bytes.
QntFixtureWriter& QntFixtureWriter::record(std::uint16_t tag, const QByteArray& payload)
{
    m_out.u16(tag);
    m_out.u16(std::uint16_t(payload.size()));
    m_out.bytes(payload);
    return *this;
}

// Appends bytes with no tag or length in front. The caller decides what they mean at this point of
// the stream; rasterImageEmbedded uses this for the data behind its record.
QntFixtureWriter& QntFixtureWriter::rawBytes(const QByteArray& bytes)
{
    m_out.bytes(bytes);
    return *this;
}

// Writes the whole stream built so far and leaves the builder unchanged, so more records can be
// added and saved again. An existing file is replaced.
bool QntFixtureWriter::save(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write or an error return of -1 differs from the stream size, so both give false.
    return f.write(m_out.data()) == m_out.data().size();
}

// Returns a 206-byte block without adding it to the stream; its size is the one patternRecord
// demands. Three 16-bit values take 6 bytes and each segment takes 4, so 50 segments fill the
// block exactly: 6 + 50 * 4 = 206.
QByteArray QntFixtureWriter::patternBytes(int cw, int ch, const std::vector<std::array<int, 4>>& segs)
{
    W w;
    w.u16(std::uint16_t(segs.size()));
    w.u16(std::uint16_t(cw));
    w.u16(std::uint16_t(ch));
    // Each coordinate is stored as one signed byte, so values must lie between -128 and 127 to
    // survive the cast.
    for (const auto& s : segs)
        for (int v : s)
            w.i8(std::int8_t(v));
    // Pads the unused segment slots with zeros. Two segments occupy 6 + 8 = 14 bytes and leave 192
    // to fill. The subtraction relies on there being no more than 50 segments.
    w.zeros(206 - w.size());
    return w.take();
}

// Same segment layout as patternBytes, but only the segment count stands in front. The block is
// therefore 202 bytes, 2 + 50 * 4, and also holds at most 50 segments.
QByteArray QntFixtureWriter::symbolBytes(const std::vector<std::array<int, 4>>& segs)
{
    W w;
    w.u16(std::uint16_t(segs.size()));
    for (const auto& s : segs)
        for (int v : s)
            w.i8(std::int8_t(v));
    w.zeros(202 - w.size());
    return w.take();
}

// ---- headers ---------------------------------------------------------------

QntFixtureWriter& QntFixtureWriter::header(std::uint16_t tag, const QntHeaderFields& h)
{
    return rec(tag, 397, [&](W& w) {
        w.f64(h.minX);
        w.f64(h.maxX);
        w.f64(h.bottomY);
        w.f64(h.topY);
        w.u8(h.continuous);
        w.f64(h.header1);
        w.f64(h.header2);
        w.f64(h.report);
        w.f64(h.footer1);
        w.f64(h.footer2);
        w.f64(h.headerMargin);
        w.u8(h.reportFlag);
        w.u8(h.headerFirst);
        w.u8(h.headerMiddle);
        w.u8(h.headerLast);
        w.u8(h.footerFirst);
        w.u8(h.footerMiddle);
        w.u8(h.footerLast);
        w.f64(h.pageHeight);
        w.f64(h.pageWidth);
        w.f64(h.unitsPerInch);
        w.f64(h.verticalScale);
        w.f64(h.elevation);
        w.u8(h.customPage);
        w.f64(h.customUnits);
        w.i32(h.firstPage);
        // The fields above take 141 bytes and this block brings the total to 397. Its fill byte
        // comes from the caller, so the reserved area need not be zero.
        w.bytes(QByteArray(256, char(h.reservedFill)));
    });
}

// Writes the 105 bytes that both older headers begin with: thirteen doubles and one byte. A change
// here alters both records, and the lengths 114 and 105 in their rec calls must follow.
static void oldHeaderCommon(W& w, const QntOldHeaderFields& h)
{
    w.f64(h.minX);
    w.f64(h.maxX);
    w.f64(h.bottomY);
    w.f64(h.topY);
    w.f64(h.header1);
    w.f64(h.header2);
    w.f64(h.footer1);
    w.f64(h.headerMargin);
    w.u8(h.pageSections);
    w.f64(h.pageHeight);
    w.f64(h.pageWidth);
    w.f64(h.unitsPerInch);
    w.f64(h.verticalScale);
    w.f64(h.elevation);
}

// Extends the common 105 bytes by a flag byte and a double, which gives 114.
QntFixtureWriter& QntFixtureWriter::header301(const QntOldHeaderFields& h)
{
    return rec(301, 114, [&](W& w) {
        oldHeaderCommon(w, h);
        w.u8(h.customPage);
        w.f64(h.customUnits);
    });
}

// Consists of the common part alone, so customPage and customUnits are ignored even when the
// caller sets them.
QntFixtureWriter& QntFixtureWriter::header300(const QntOldHeaderFields& h)
{
    return rec(300, 105, [&](W& w) { oldHeaderCommon(w, h); });
}

// ---- state and runs ---------------------------------------------------------

QntFixtureWriter& QntFixtureWriter::color(std::uint32_t c) { return rec(4, 4, [&](W& w) { w.u32(c); }); }
QntFixtureWriter& QntFixtureWriter::legacySymbolScale(double s) { return rec(6, 8, [&](W& w) { w.f64(s); }); }
// The payload is a single zero byte, not an empty record.
QntFixtureWriter& QntFixtureWriter::endOfRun() { return rec(7, 1, [&](W& w) { w.u8(0); }); }
QntFixtureWriter& QntFixtureWriter::point(double x, double y)
{
    return rec(12, 16, [&](W& w) {
        w.f64(x);
        w.f64(y);
    });
}
// Carries no coordinates, only eight zero bytes. Vertices are written as separate point records.
QntFixtureWriter& QntFixtureWriter::polyline() { return rec(14, 8, [&](W& w) { w.zeros(8); }); }
QntFixtureWriter& QntFixtureWriter::penStyle(std::uint8_t s) { return rec(19, 1, [&](W& w) { w.u8(s); }); }
QntFixtureWriter& QntFixtureWriter::penWidth(std::int32_t v) { return rec(23, 4, [&](W& w) { w.i32(v); }); }
// The face name takes 41 bytes, 40 plus the count byte, and the size and style bring the record to
// 46.
QntFixtureWriter& QntFixtureWriter::legacyFont(const QString& face, std::int32_t size, std::uint8_t style)
{
    return rec(25, 46, [&](W& w) {
        str(w, 40, face);
        w.i32(size);
        w.u8(style);
    });
}
// Repeats the legacyFont layout and appends a four-byte colour, hence 50 bytes instead of 46.
QntFixtureWriter& QntFixtureWriter::font(const QString& face, std::int32_t size, std::uint8_t style,
                                         std::uint32_t colour)
{
    return rec(204, 50, [&](W& w) {
        str(w, 40, face);
        w.i32(size);
        w.u8(style);
        w.u32(colour);
    });
}
QntFixtureWriter& QntFixtureWriter::lineRun(std::int32_t width, std::uint32_t colour, std::uint8_t style)
{
    return rec(210, 9, [&](W& w) {
        w.i32(width);
        w.u32(colour);
        w.u8(style);
    });
}

// ---- lines and shapes --------------------------------------------------------

static void rect4(W& w, double x1, double y1, double x2, double y2)
{
    w.f64(x1);
    w.f64(y1);
    w.f64(x2);
    w.f64(y2);
}

// The z values come last in the parameter list but each is stored directly behind its own point:
// x1, y1, z1, x2, y2, z2.
QntFixtureWriter& QntFixtureWriter::line(double x1, double y1, double x2, double y2, double z1, double z2)
{
    return rec(10, 48, [&](W& w) {
        w.f64(x1);
        w.f64(y1);
        w.f64(z1);
        w.f64(x2);
        w.f64(y2);
        w.f64(z2);
    });
}
// Uses the six-double layout of line with both z positions set to zero, then adds the head value,
// so 48 + 8 = 56 bytes.
QntFixtureWriter& QntFixtureWriter::arrow(double x1, double y1, double x2, double y2, double head)
{
    return rec(252, 56, [&](W& w) {
        w.f64(x1);
        w.f64(y1);
        w.f64(0);
        w.f64(x2);
        w.f64(y2);
        w.f64(0);
        w.f64(head);
    });
}
QntFixtureWriter& QntFixtureWriter::rectLines(double x1, double y1, double x2, double y2)
{
    return rec(16, 32, [&](W& w) { rect4(w, x1, y1, x2, y2); });
}
// Has the same payload as rectLines; the tag, 17 instead of 16, is the only difference in the
// stream.
QntFixtureWriter& QntFixtureWriter::rectOutline(double x1, double y1, double x2, double y2)
{
    return rec(17, 32, [&](W& w) { rect4(w, x1, y1, x2, y2); });
}
QntFixtureWriter& QntFixtureWriter::columnLine(double x) { return rec(211, 8, [&](W& w) { w.f64(x); }); }
QntFixtureWriter& QntFixtureWriter::filledRect(double x1, double y1, double x2, double y2, std::uint32_t colour)
{
    return rec(250, 36, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        w.u32(colour);
    });
}
// The last byte is named as ignored but still has to be written, because it counts towards the 38
// bytes: 32 + 1 + 4 + 1.
QntFixtureWriter& QntFixtureWriter::hatch(double x1, double y1, double x2, double y2, std::uint8_t brush,
                                          std::uint32_t colour, std::uint8_t ignored)
{
    return rec(27, 38, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        w.u8(brush);
        w.u32(colour);
        w.u8(ignored);
    });
}
QntFixtureWriter& QntFixtureWriter::arc(double cx, double cy, double r, double a1, double a2)
{
    return rec(2, 40, [&](W& w) {
        w.f64(cx);
        w.f64(cy);
        w.f64(r);
        w.f64(a1);
        w.f64(a2);
    });
}
QntFixtureWriter& QntFixtureWriter::circle(double cx, double cy, double r)
{
    return rec(3, 24, [&](W& w) {
        w.f64(cx);
        w.f64(cy);
        w.f64(r);
    });
}
QntFixtureWriter& QntFixtureWriter::marker(std::uint8_t kind, double x, double y, double size, std::uint32_t colour)
{
    return rec(224, 29, [&](W& w) {
        w.u8(kind);
        w.f64(x);
        w.f64(y);
        w.f64(size);
        w.u32(colour);
    });
}
QntFixtureWriter& QntFixtureWriter::tadpole(double x, double y, double d, double az, std::uint32_t colour,
                                            std::uint8_t style)
{
    return rec(226, 37, [&](W& w) {
        w.f64(x);
        w.f64(y);
        w.f64(d);
        w.f64(az);
        w.u32(colour);
        w.u8(style);
    });
}

// ---- runs and fills ------------------------------------------------------------

QntFixtureWriter& QntFixtureWriter::patternFill(double x1, double y1, double x2, double y2, std::int32_t pattern,
                                                double ux, double uy, std::uint8_t outline)
{
    return rec(11, 53, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        w.i32(pattern);
        w.f64(ux);
        w.f64(uy);
        w.u8(outline);
    });
}
// Shared start of four coloured pattern records, 65 bytes long: 32 for the rectangle, 4 for the
// pattern, 16 for the two scales, 12 for pen width and colours, 1 for inset. Background is written
// before foreground. Any change in size affects the lengths 66, 65, 67 and 66 of its callers.
static void colored65(W& w, double x1, double y1, double x2, double y2, std::int32_t pattern, double sx, double sy,
                      std::int32_t penWidth, std::uint32_t bg, std::uint32_t fg, std::uint8_t inset)
{
    rect4(w, x1, y1, x2, y2);
    w.i32(pattern);
    w.f64(sx);
    w.f64(sy);
    w.i32(penWidth);
    w.u32(bg);
    w.u32(fg);
    w.u8(inset);
}
// Appends the embedded byte to the shared 65. This call writes only the flag; a pattern block for
// the stream is added separately with patternRecord.
QntFixtureWriter& QntFixtureWriter::patternColored(double x1, double y1, double x2, double y2, std::int32_t pattern,
                                                   double sx, double sy, std::int32_t penWidth, std::uint32_t bg,
                                                   std::uint32_t fg, std::uint8_t inset, std::uint8_t embedded)
{
    return rec(231, 66, [&](W& w) {
        colored65(w, x1, y1, x2, y2, pattern, sx, sy, penWidth, bg, fg, inset);
        w.u8(embedded);
    });
}
// The shared 65 bytes are the whole record here, so there is no embedded flag to set.
QntFixtureWriter& QntFixtureWriter::legacyPatternColored(double x1, double y1, double x2, double y2,
                                                         std::int32_t pattern, double sx, double sy,
                                                         std::int32_t penWidth, std::uint32_t bg, std::uint32_t fg,
                                                         std::uint8_t inset)
{
    return rec(203, 65, [&](W& w) { colored65(w, x1, y1, x2, y2, pattern, sx, sy, penWidth, bg, fg, inset); });
}
// Accepts exactly 206 bytes, the size patternBytes returns. A block of any other size makes rec
// throw.
QntFixtureWriter& QntFixtureWriter::patternRecord(const QByteArray& r)
{
    return rec(229, 206, [&](W& w) { w.bytes(r); });
}
// The edges go in the order top, left, bottom, right, unlike the x1, y1, x2, y2 order of rect4.
// All four are doubles, so a mix-up would not change the length and rec would not notice it.
QntFixtureWriter& QntFixtureWriter::colorRamp(std::int32_t v1, std::int32_t v2, double top, double left,
                                              double bottom, double right, double endX, std::uint8_t reversed)
{
    return rec(1025, 49, [&](W& w) {
        w.i32(v1);
        w.i32(v2);
        w.f64(top);
        w.f64(left);
        w.f64(bottom);
        w.f64(right);
        w.f64(endX);
        w.u8(reversed);
    });
}
QntFixtureWriter& QntFixtureWriter::polygonFill(std::int32_t pattern, double ux, double uy, std::uint8_t outline)
{
    return rec(13, 21, [&](W& w) {
        w.i32(pattern);
        w.f64(ux);
        w.f64(uy);
        w.u8(outline);
    });
}
// The parameter names give type and byte offset in the payload: colour fills bytes 0 to 3, d4
// starts at 4, d12 at 12, b20 at 20 and i21 at 21, which ends the record at 25.
QntFixtureWriter& QntFixtureWriter::polygonColor(std::uint32_t colour, double d4, double d12, std::uint8_t b20,
                                                 std::int32_t i21)
{
    return rec(209, 25, [&](W& w) {
        w.u32(colour);
        w.f64(d4);
        w.f64(d12);
        w.u8(b20);
        w.i32(i21);
    });
}
// Is 25 bytes long like polygonColor but laid out differently, so the two can be told apart by tag
// only.
QntFixtureWriter& QntFixtureWriter::polygonColorRamp(double left, double right, std::int32_t v1, std::int32_t v2,
                                                     std::uint8_t reversed)
{
    return rec(1026, 25, [&](W& w) {
        w.f64(left);
        w.f64(right);
        w.i32(v1);
        w.i32(v2);
        w.u8(reversed);
    });
}
// Two groups of 14 bytes, each a colour, a style byte, a width, a second colour and a further
// byte, are followed by a colour and a byte: 14 + 14 + 5 = 33.
QntFixtureWriter& QntFixtureWriter::curveFill(std::uint32_t l1c, std::uint8_t l1s, std::int32_t l1w,
                                              std::uint32_t a1c, std::uint8_t a1k, std::uint32_t l2c,
                                              std::uint8_t l2s, std::int32_t l2w, std::uint32_t a2c,
                                              std::uint8_t a2k, std::uint32_t oc, std::uint8_t ok)
{
    return rec(207, 33, [&](W& w) {
        w.u32(l1c);
        w.u8(l1s);
        w.i32(l1w);
        w.u32(a1c);
        w.u8(a1k);
        w.u32(l2c);
        w.u8(l2s);
        w.i32(l2w);
        w.u32(a2c);
        w.u8(a2k);
        w.u32(oc);
        w.u8(ok);
    });
}

// ---- text --------------------------------------------------------------------------

QntFixtureWriter& QntFixtureWriter::depthText(double x, double y, std::uint8_t vertical, std::uint8_t transparent,
                                              std::int32_t align, std::uint8_t centre, const QString& text)
{
    return rec(208, 279, [&](W& w) {
        w.f64(x);
        w.f64(y);
        w.u8(vertical);
        w.u8(transparent);
        w.i32(align);
        w.u8(centre);
        str(w, 255, text);
    });
}
// The keepInside byte stands behind the padded text, at offset 277, not with the other flags in
// front.
QntFixtureWriter& QntFixtureWriter::clampedText(double x, double y, std::uint8_t direction, std::int32_t align,
                                                const QString& text, std::uint8_t keepInside)
{
    return rec(1024, 278, [&](W& w) {
        w.f64(x);
        w.f64(y);
        w.u8(direction);
        w.i32(align);
        str(w, 255, text);
        w.u8(keepInside);
    });
}
QntFixtureWriter& QntFixtureWriter::label(double x, double y, double ignored, double size, std::int32_t angle,
                                          std::uint8_t just, const QString& text)
{
    return rec(24, 98, [&](W& w) {
        w.f64(x);
        w.f64(y);
        w.f64(ignored);
        w.f64(size);
        w.i32(angle);
        w.u8(just);
        str(w, 60, text);
    });
}
// Adds a record with tag 0 that holds the encoded text and a closing zero byte. The length
// includes that zero, so "AB" gives 3 and empty text still gives a record of length 1. The text is
// not cut to a fixed room as in str.
QntFixtureWriter& QntFixtureWriter::textPayload(const QString& text)
{
    QByteArray b = plat::ToWindows1252(text);
    b.append('\0');
    return record(0, b);
}
// Adds two records, the 38-byte box and then the text. They are written in one call so that
// nothing can come between them.
QntFixtureWriter& QntFixtureWriter::wrappedText(double x1, double y1, double x2, double y2, std::uint8_t a,
                                                std::uint8_t b, const QString& text)
{
    rec(26, 38, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        w.zeros(4);
        w.u8(a);
        w.u8(b);
    });
    return textPayload(text);
}
// Works like wrappedText with a 60-byte box record. The text record follows even when the text is
// empty, which differs from sectionTextBox.
QntFixtureWriter& QntFixtureWriter::textBox(double x1, double y1, double x2, double y2, std::int32_t pointSize,
                                            std::int32_t flags, double margin, double inset, const QString& text)
{
    rec(1023, 60, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        w.zeros(4);
        w.i32(pointSize);
        w.i32(flags);
        w.f64(margin);
        w.f64(inset);
    });
    return textPayload(text);
}
QntFixtureWriter& QntFixtureWriter::intervalText(double x1, double y1, double x2, double y2, std::uint8_t leader,
                                                 std::uint8_t direction, std::uint8_t opaque, std::uint32_t bg,
                                                 const QString& text)
{
    return rec(253, 295, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        w.u8(leader);
        w.u8(direction);
        w.u8(opaque);
        w.u32(bg);
        str(w, 255, text);
    });
}
// Is five bytes shorter than intervalText because it lacks the opaque flag and the four-byte
// background: 295 - 5 = 290.
QntFixtureWriter& QntFixtureWriter::legacyIntervalText(double x1, double y1, double x2, double y2,
                                                       std::uint8_t leader, std::uint8_t direction,
                                                       const QString& text)
{
    return rec(201, 290, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        w.u8(leader);
        w.u8(direction);
        str(w, 255, text);
    });
}
QntFixtureWriter& QntFixtureWriter::symbolString(double x, double y, double ignored, double cw, double ch,
                                                 std::int32_t angle, const QString& text)
{
    return rec(21, 105, [&](W& w) {
        w.f64(x);
        w.f64(y);
        w.f64(ignored);
        w.f64(cw);
        w.f64(ch);
        w.i32(angle);
        str(w, 60, text);
    });
}
// Two doubles and a text field with room 60 make 16 + 61 = 77 bytes. The names d0 and d8 are the
// offsets of the doubles.
QntFixtureWriter& QntFixtureWriter::legacy22(double d0, double d8, const QString& text)
{
    return rec(22, 77, [&](W& w) {
        w.f64(d0);
        w.f64(d8);
        str(w, 60, text);
    });
}

// ---- symbols and pictures ----------------------------------------------------------

QntFixtureWriter& QntFixtureWriter::vectorSymbol(double x, double y, double ig16, std::uint16_t symbol, double sw,
                                                 double sh, double ig42)
{
    return rec(20, 50, [&](W& w) {
        w.f64(x);
        w.f64(y);
        w.f64(ig16);
        w.u16(symbol);
        w.f64(sw);
        w.f64(sh);
        w.f64(ig42);
    });
}
// Has the same 50-byte shape as vectorSymbol, but the double at offset 34 is the bottom of the
// interval and the last eight bytes are always zero.
QntFixtureWriter& QntFixtureWriter::symbolInInterval(double x, double top, double ig16, std::uint16_t symbol,
                                                     double sw, double bottom)
{
    return rec(221, 50, [&](W& w) {
        w.f64(x);
        w.f64(top);
        w.f64(ig16);
        w.u16(symbol);
        w.f64(sw);
        w.f64(bottom);
        w.zeros(8);
    });
}
QntFixtureWriter& QntFixtureWriter::rasterSymbol(double x, double top, double bottom, double size,
                                                 std::uint32_t colour, std::uint32_t bg, std::uint8_t frame,
                                                 const Image& image)
{
    return rec(227, 553, [&](W& w) {
        w.f64(x);
        w.f64(top);
        w.f64(bottom);
        w.f64(size);
        w.u32(colour);
        w.u32(bg);
        w.u8(frame);
        // Copies 512 bytes from the start of the image, so Image must hold at least that many. The
        // explicit size matters because zero bytes in the bitmap would otherwise end the copy
        // early.
        w.bytes(QByteArray(reinterpret_cast<const char*>(image.data()), 512));
    });
}
QntFixtureWriter& QntFixtureWriter::pictureFile(double x1, double y1, double x2, double y2, const QString& file,
                                                std::uint8_t frame, std::uint8_t stretch)
{
    return rec(28, 290, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        str(w, 255, file);
        w.u8(frame);
        w.u8(stretch);
    });
}
// Writes the same 300-byte layout as rasterImageEmbedded, with -1 as the byte count and 0 in the
// flag byte where the embedded form has 1. No data follows the record.
QntFixtureWriter& QntFixtureWriter::rasterImageLinked(double x1, double y1, double x2, double y2, const QString& file,
                                                      std::uint8_t frame, std::uint8_t stretch,
                                                      std::uint8_t keepWidth)
{
    return rec(220, 300, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        str(w, 255, file);
        w.u32(0xFFFFFFFFu);
        w.u32(0xFFFFFFFFu); // int64 -1
        w.u8(frame);
        w.u8(stretch);
        w.u8(0);
        w.u8(keepWidth);
    });
}
// Writes the record and then the image bytes directly behind it. The bytes are outside the record,
// so the length field stays 300 for any image size and only the count field describes the data.
QntFixtureWriter& QntFixtureWriter::rasterImageEmbedded(double x1, double y1, double x2, double y2,
                                                        const QByteArray& bytes, std::uint8_t frame,
                                                        std::uint8_t stretch, std::uint8_t keepWidth,
                                                        std::int64_t countOverride)
{
    // The value -2 means "use the real size". Any other value is stored as given, so a test can
    // state a count that does not match the data; -1 and 0 are therefore real values here.
    const std::int64_t count = countOverride == -2 ? bytes.size() : countOverride;
    rec(220, 300, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        str(w, 255, QString());
        // The 64-bit count is split into two 32-bit writes, low half first. Three bytes give 3 and
        // 0; an override of -1 gives 0xFFFFFFFF twice, the same pattern the linked form writes.
        w.u32(std::uint32_t(std::uint64_t(count) & 0xFFFFFFFFu));
        w.u32(std::uint32_t(std::uint64_t(count) >> 32));
        w.u8(frame);
        w.u8(stretch);
        w.u8(1);
        w.u8(keepWidth);
    });
    return rawBytes(bytes);
}
// Has no byte count and no embedded flag, only the file name. The first row and row limit end the
// record, giving 32 + 256 + 3 + 8 = 299.
QntFixtureWriter& QntFixtureWriter::rasterStrip(double x1, double y1, double x2, double y2, const QString& file,
                                                std::uint8_t frame, std::uint8_t stretch, std::uint8_t keepWidth,
                                                std::int32_t firstRow, std::int32_t rowLimit)
{
    return rec(1027, 299, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        str(w, 255, file);
        w.u8(frame);
        w.u8(stretch);
        w.u8(keepWidth);
        w.i32(firstRow);
        w.i32(rowLimit);
    });
}

// ---- sections ----------------------------------------------------------------------------

QntFixtureWriter& QntFixtureWriter::sectionLine(double x1, double y1, double x2, double y2, std::uint8_t section)
{
    return rec(101, 33, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        w.u8(section);
    });
}
QntFixtureWriter& QntFixtureWriter::sectionRect(double x1, double y1, double x2, double y2, std::uint32_t colour,
                                                std::uint8_t section)
{
    return rec(205, 37, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        w.u32(colour);
        w.u8(section);
    });
}
// Differs from sectionLongText only in tag and text room, 60 against 120 bytes. Longer text is cut
// by str.
QntFixtureWriter& QntFixtureWriter::sectionText(double x, double y, std::int32_t ignored, std::int32_t angle,
                                                const QString& text, std::uint8_t section)
{
    return sectionTextRecord(102, 60, x, y, ignored, angle, text, section);
}
QntFixtureWriter& QntFixtureWriter::sectionLongText(double x, double y, std::int32_t ignored, std::int32_t angle,
                                                    const QString& text, std::uint8_t section)
{
    return sectionTextRecord(1020, 120, x, y, ignored, angle, text, section);
}
// The length follows from the room: 24 bytes of numbers, room + 1 for the text field and 1 for the
// section make 26 + room. That is 86 bytes for room 60 and 146 for room 120.
QntFixtureWriter& QntFixtureWriter::sectionTextRecord(std::uint16_t tag, int room, double x, double y,
                                                      std::int32_t ignored, std::int32_t angle, const QString& text,
                                                      std::uint8_t section)
{
    return rec(tag, 26 + room, [&](W& w) {
        w.f64(x);
        w.f64(y);
        w.i32(ignored);
        w.i32(angle);
        str(w, room, text);
        w.u8(section);
    });
}
QntFixtureWriter& QntFixtureWriter::sectionStaticText(double x, double y, std::int32_t align, std::int32_t ignored,
                                                      std::int32_t angle, std::uint8_t opaque, std::uint32_t bg,
                                                      const QString& text, std::uint8_t section)
{
    return rec(251, 290, [&](W& w) {
        w.f64(x);
        w.f64(y);
        w.i32(align);
        w.i32(ignored);
        w.i32(angle);
        w.u8(opaque);
        w.u32(bg);
        str(w, 255, text);
        w.u8(section);
    });
}
// Writes an 87-byte box record and, for non-empty text, a second record with tag 1022 that holds
// the text. Encoding is done once up front because the box states the encoded size before the text
// itself appears.
QntFixtureWriter& QntFixtureWriter::sectionTextBox(double x1, double y1, double x2, double y2, std::uint8_t section,
                                                   std::int32_t flags, std::uint8_t frame, std::uint8_t opaque,
                                                   std::uint32_t fill, const QString& text, std::int32_t pointSize,
                                                   double lm, double tm, double rm, double bm)
{
    const QByteArray t = plat::ToWindows1252(text);
    rec(1021, 87, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        w.u8(section);
        w.i32(flags);
        w.u8(frame);
        w.u8(opaque);
        w.u32(fill);
        // This size leaves out the closing zero byte, while the length of the text record includes
        // it. For "AB" the box says 2 and the following record has length 3.
        w.i32(std::int32_t(t.size()));
        w.zeros(4);
        w.i32(pointSize);
        w.f64(lm);
        w.f64(tm);
        w.f64(rm);
        w.f64(bm);
    });
    // Empty text produces the box record alone, with a stated size of 0.
    if (!t.isEmpty())
        record(1022, t + QByteArray(1, '\0'));
    return *this;
}
// Puts a blob behind a record: two zero bytes, a 32-bit count, then the data. It writes straight
// to the stream, so rec does not check these bytes and the record length in front does not include
// them. As in rasterImageEmbedded, -2 selects the real size and other values are stored as the
// count, here reduced to 32 bits.
static void blobBehind(W& out, const QByteArray& bytes, std::int64_t countOverride)
{
    out.u16(0);
    out.i32(std::int32_t(countOverride == -2 ? bytes.size() : countOverride));
    out.bytes(bytes);
}
// The blob has to come right after the 38-byte record, so both are written in one call. Empty data
// still adds the six bytes in front of the blob.
QntFixtureWriter& QntFixtureWriter::sectionPicture(double x1, double y1, double x2, double y2, std::uint8_t kind,
                                                   std::uint8_t section, const QByteArray& bytes,
                                                   std::int64_t countOverride)
{
    rec(103, 38, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        w.zeros(4);
        w.u8(kind);
        w.u8(section);
    });
    blobBehind(m_out, bytes, countOverride);
    return *this;
}
// Uses the same blob layout as sectionPicture behind a shorter record, which has neither the four
// zero bytes nor the kind byte: 32 + 1 = 33.
QntFixtureWriter& QntFixtureWriter::sectionBitmap(double x1, double y1, double x2, double y2, std::uint8_t section,
                                                  const QByteArray& bytes, std::int64_t countOverride)
{
    rec(206, 33, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        w.u8(section);
    });
    blobBehind(m_out, bytes, countOverride);
    return *this;
}
// Is the vectorSymbol payload of 50 bytes with the section byte added at the end, so ig16 and ig42
// still match their offsets.
QntFixtureWriter& QntFixtureWriter::sectionSymbol(double x, double y, double ig16, std::uint16_t symbol, double sw,
                                                  double sh, double ig42, std::uint8_t section)
{
    return rec(104, 51, [&](W& w) {
        w.f64(x);
        w.f64(y);
        w.f64(ig16);
        w.u16(symbol);
        w.f64(sw);
        w.f64(sh);
        w.f64(ig42);
        w.u8(section);
    });
}
// The bitmap comes before the two colours, whereas rasterSymbol writes it last. A zero byte stands
// between the background and the section.
QntFixtureWriter& QntFixtureWriter::sectionRasterSymbol(double x1, double y1, double x2, double y2,
                                                        const Image& image, std::uint32_t colour, std::uint32_t bg,
                                                        std::uint8_t section)
{
    return rec(228, 554, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        w.bytes(QByteArray(reinterpret_cast<const char*>(image.data()), 512));
        w.u32(colour);
        w.u32(bg);
        w.u8(0);
        w.u8(section);
    });
}
QntFixtureWriter& QntFixtureWriter::sectionPattern(double x1, double y1, double x2, double y2, std::int32_t pattern,
                                                   double sx, double sy, std::uint8_t outline, std::uint8_t section)
{
    return rec(105, 54, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        w.i32(pattern);
        w.f64(sx);
        w.f64(sy);
        w.u8(outline);
        w.u8(section);
    });
}
// After the shared 65 bytes the section comes first and the embedded flag last. Both are single
// bytes, so swapping them would pass the length check unnoticed.
QntFixtureWriter& QntFixtureWriter::sectionPatternColored(double x1, double y1, double x2, double y2,
                                                          std::int32_t pattern, double sx, double sy,
                                                          std::int32_t penWidth, std::uint32_t bg, std::uint32_t fg,
                                                          std::uint8_t inset, std::uint8_t section,
                                                          std::uint8_t embedded)
{
    return rec(230, 67, [&](W& w) {
        colored65(w, x1, y1, x2, y2, pattern, sx, sy, penWidth, bg, fg, inset);
        w.u8(section);
        w.u8(embedded);
    });
}
QntFixtureWriter& QntFixtureWriter::legacySectionPatternColored(double x1, double y1, double x2, double y2,
                                                                std::int32_t pattern, double sx, double sy,
                                                                std::int32_t penWidth, std::uint32_t bg,
                                                                std::uint32_t fg, std::uint8_t inset,
                                                                std::uint8_t section)
{
    return rec(202, 66, [&](W& w) {
        colored65(w, x1, y1, x2, y2, pattern, sx, sy, penWidth, bg, fg, inset);
        w.u8(section);
    });
}
// The section byte leads the record here instead of closing it. Unlike colorRamp there is no endX,
// so the length is 1 + 8 + 32 + 1 = 42.
QntFixtureWriter& QntFixtureWriter::sectionColorRamp(std::uint8_t section, std::int32_t v1, std::int32_t v2,
                                                     double top, double left, double bottom, double right,
                                                     std::uint8_t reversed)
{
    return rec(222, 42, [&](W& w) {
        w.u8(section);
        w.i32(v1);
        w.i32(v2);
        w.f64(top);
        w.f64(left);
        w.f64(bottom);
        w.f64(right);
        w.u8(reversed);
    });
}
// Is the 38-byte hatch payload with the section byte in front, which moves every later field up by
// one byte.
QntFixtureWriter& QntFixtureWriter::sectionHatch(std::uint8_t section, double x1, double y1, double x2, double y2,
                                                 std::uint8_t brush, std::uint32_t colour, std::uint8_t ignored)
{
    return rec(223, 39, [&](W& w) {
        w.u8(section);
        rect4(w, x1, y1, x2, y2);
        w.u8(brush);
        w.u32(colour);
        w.u8(ignored);
    });
}
// Section and kind are neighbouring single bytes, in that order, followed by the rest of the
// marker layout: 1 + 29 = 30.
QntFixtureWriter& QntFixtureWriter::sectionMarker(std::uint8_t section, std::uint8_t kind, double x, double y,
                                                  double size, std::uint32_t colour)
{
    return rec(225, 30, [&](W& w) {
        w.u8(section);
        w.u8(kind);
        w.f64(x);
        w.f64(y);
        w.f64(size);
        w.u32(colour);
    });
}

// ---- legacy geometry -----------------------------------------------------------------------

QntFixtureWriter& QntFixtureWriter::legacyAxis(double x1, double y1, double x2, double y2, double vx0, double vy0,
                                               double vx1, double vy1, std::uint8_t labelMode, std::uint8_t automatic,
                                               double majorX, double majorY)
{
    return rec(1, 82, [&](W& w) {
        rect4(w, x1, y1, x2, y2);
        w.f64(vx0);
        w.f64(vy0);
        w.f64(vx1);
        w.f64(vy1);
        w.u8(labelMode);
        w.u8(automatic);
        w.f64(majorX);
        w.f64(majorY);
    });
}
QntFixtureWriter& QntFixtureWriter::legacyOrientation(double x, double y, double strike, double dip)
{
    return rec(5, 32, [&](W& w) {
        w.f64(x);
        w.f64(y);
        w.f64(strike);
        w.f64(dip);
    });
}
// Stores six doubles, 48 bytes, just like line. The tag alone tells a reader that these are start,
// end and step values.
QntFixtureWriter& QntFixtureWriter::legacyGrid(double xs, double ys, double xe, double ye, double dx, double dy)
{
    return rec(8, 48, [&](W& w) {
        w.f64(xs);
        w.f64(ys);
        w.f64(xe);
        w.f64(ye);
        w.f64(dx);
        w.f64(dy);
    });
}
QntFixtureWriter& QntFixtureWriter::legacyRadialLine(double x, double y, double r, double bearing)
{
    return rec(15, 32, [&](W& w) {
        w.f64(x);
        w.f64(y);
        w.f64(r);
        w.f64(bearing);
    });
}
// Has the same five-double payload as arc and differs from it in the tag only, 18 instead of 2.
// The angles are stored as given, without conversion or sorting.
QntFixtureWriter& QntFixtureWriter::legacySector(double x, double y, double r, double a1, double a2)
{
    return rec(18, 40, [&](W& w) {
        w.f64(x);
        w.f64(y);
        w.f64(r);
        w.f64(a1);
        w.f64(a2);
    });
}

} // namespace fixture
