/*
 * Builds a binary log in memory and gives it out as bytes or as a saved file. Calls are chained on
 * one writer and their records collect in m_out, so the order of the calls is the order of the
 * file. A header has to come first. After it, a record that owns data needs that data directly
 * behind it, and an opened run needs its point or line records and then endOfRun(). record() and
 * rawBytes() take whatever the caller passes, which also allows odd or broken input. WalkQnt() can
 * read the bytes back and check these rules.
 */
#pragma once
// Writes compiled-log files for tests, field by field from the file format's
// tables, independently of the program's own device writers. Each record
// helper takes the record's fields in payload order and checks the payload
// length it produced against the format's length for that tag.
//
//   QntFixtureWriter w;
//   w.header303(h).color(0xFF).line(1, 2, 3, 4);
//   w.save(path);

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/Bytes.h"

namespace fixture {

// The fields of the 397-byte header, in payload order.
struct QntHeaderFields {
    // Y is the negated depth, so bottomY is the smaller number. The defaults cover depths 100 to
    // 1000, which is 900 units or 9 inches at 100 units per inch; with a 2 inch header and a 1.5
    // inch footer that is more than one 11 inch page.
    double minX = 0.5, maxX = 7.5, bottomY = -1000, topY = -100;
    std::uint8_t continuous = 0;
    double header1 = 2, header2 = 1, report = 0, footer1 = 1.5, footer2 = 0, headerMargin = 0.25;
    std::uint8_t reportFlag = 0;
    // Chosen per page position. 0 means none and 1 picks header1 or footer1, as OnePageHeader()
    // shows; the defaults put 2 on the middle and last headers, beside the second height header2.
    std::uint8_t headerFirst = 1, headerMiddle = 2, headerLast = 2, footerFirst = 0, footerMiddle = 0, footerLast = 1;
    double pageHeight = 11, pageWidth = 8.5, unitsPerInch = 1, verticalScale = 100, elevation = 12.5;
    std::uint8_t customPage = 0;
    double customUnits = 100;
    std::int32_t firstPage = 1;
    // The fields above take 141 bytes: 17 doubles (136), one int32 (4) and the rest as single
    // bytes, less what the sum below counts.
    std::uint8_t reservedFill = 0; // value of the 256 reserved bytes
};

// One page: a 1 inch header, no footer, the body from depth 0 to 800 at
// 100 units per inch.
inline QntHeaderFields OnePageHeader()
{
    QntHeaderFields h;
    h.header1 = 1;
    // A single page may count as the first, the middle or the last one, so all three positions get
    // the same header.
    h.headerFirst = h.headerMiddle = h.headerLast = 1;
    // footer1 keeps its default of 1.5; only these zeros take the footer away.
    h.footerFirst = h.footerMiddle = h.footerLast = 0;
    h.headerMargin = 0.25;
    h.topY = 0;
    // 800 units at 100 per inch make 8 inches, and with the 1 inch header 9 of the 11 inch page,
    // so the body stays on one page. A deeper bottomY has to keep within that.
    h.bottomY = -800;
    h.verticalScale = 100;
    return h;
}

// The fields of the 114-byte (301) and 105-byte (300) headers.
struct QntOldHeaderFields {
    // Four doubles here, four on the next line, one byte for the page sections and five doubles
    // for the page make 32 + 32 + 1 + 40 = 105 bytes, the whole of a 300 header.
    double minX = 0.5, maxX = 7.5, bottomY = -1000, topY = -100;
    double header1 = 2, header2 = 1, footer1 = 1.5, headerMargin = 0.25;
    std::uint8_t pageSections = 1;
    double pageHeight = 11, pageWidth = 8.5, unitsPerInch = 1, verticalScale = 100, elevation = 12.5;
    // These two fields add 1 + 8 bytes and bring the 105 bytes of a 300 header to the 114 of a
    // 301.
    std::uint8_t customPage = 1; // 301 only
    double customUnits = 250;    // 301 only
};

// Nothing here clears or rewinds m_out, so a second file needs a second writer. A chain may be
// split over several statements, since the state lives in the object.
class QntFixtureWriter {
public:
    using Image = std::array<std::uint8_t, 512>;

    // headers
    QntFixtureWriter& header303(const QntHeaderFields& h = {}) { return header(303, h); }
    // Takes the same fields as header303(); the tag handed to header() is the one difference
    // between the two calls.
    QntFixtureWriter& header302(const QntHeaderFields& h = {}) { return header(302, h); }
    QntFixtureWriter& header301(const QntOldHeaderFields& h = {});
    QntFixtureWriter& header300(const QntOldHeaderFields& h = {});

    // any record, and raw bytes
    QntFixtureWriter& record(std::uint16_t tag, const QByteArray& payload);
    // These bytes get no tag or length of their own. A reader that expects a record takes the
    // first four as its head, so one to three stray bytes at the end of a file make the walker
    // report a cut-off head.
    QntFixtureWriter& rawBytes(const QByteArray& bytes);

    // state and runs
    QntFixtureWriter& color(std::uint32_t c);
    QntFixtureWriter& legacySymbolScale(double s);
    // Closes the run that is open. The walker accepts a run with no points in it, but not a file
    // that ends before this record. A curve fill needs it twice, once behind each of its two point
    // runs.
    QntFixtureWriter& endOfRun();
    QntFixtureWriter& point(double x, double y);
    // Opens a run, as in polyline().point(0, 0).point(1, 5).endOfRun(). Other records, even a
    // colour change, may not stand between the points.
    QntFixtureWriter& polyline();
    QntFixtureWriter& penStyle(std::uint8_t s);
    QntFixtureWriter& penWidth(std::int32_t w);
    QntFixtureWriter& legacyFont(const QString& face, std::int32_t size, std::uint8_t style);
    // Has the fields of legacyFont() and a colour behind them, four bytes more: 50 instead of 46.
    QntFixtureWriter& font(const QString& face, std::int32_t size, std::uint8_t style, std::uint32_t colour);
    // The run takes line() records, not point() records, until endOfRun(). Its own payload is 4 +
    // 4 + 1 = 9 bytes.
    QntFixtureWriter& lineRun(std::int32_t width, std::uint32_t colour, std::uint8_t style);

    // lines and shapes
    QntFixtureWriter& line(double x1, double y1, double x2, double y2, double z1 = 0, double z2 = 0);
    QntFixtureWriter& arrow(double x1, double y1, double x2, double y2, double head);
    QntFixtureWriter& rectLines(double x1, double y1, double x2, double y2);
    QntFixtureWriter& rectOutline(double x1, double y1, double x2, double y2);
    QntFixtureWriter& columnLine(double x);
    QntFixtureWriter& filledRect(double x1, double y1, double x2, double y2, std::uint32_t colour);
    // The ignored byte still takes its place in the payload: 32 + 1 + 4 + 1 = 38. A test can set
    // it to show that a reader pays no heed to it.
    QntFixtureWriter& hatch(double x1, double y1, double x2, double y2, std::uint8_t brush, std::uint32_t colour,
                            std::uint8_t ignored = 0);
    QntFixtureWriter& arc(double cx, double cy, double r, double a1, double a2);
    QntFixtureWriter& circle(double cx, double cy, double r);
    QntFixtureWriter& marker(std::uint8_t kind, double x, double y, double size, std::uint32_t colour);
    QntFixtureWriter& tadpole(double x, double y, double diameter, double azimuth, std::uint32_t colour,
                              std::uint8_t style);

    // runs and fills
    QntFixtureWriter& patternFill(double x1, double y1, double x2, double y2, std::int32_t pattern, double unitX,
                                  double unitY, std::uint8_t outline);
    // The fields come to 32 + 4 + 16 + 4 + 4 + 4 + 1 + 1 = 66 bytes, which puts embedded at offset
    // 65, where the walker looks for it. With the value 1 the next record must be patternRecord();
    // with 0 it must not be.
    QntFixtureWriter& patternColored(double x1, double y1, double x2, double y2, std::int32_t pattern, double sx,
                                     double sy, std::int32_t penWidth, std::uint32_t bg, std::uint32_t fg,
                                     std::uint8_t inset, std::uint8_t embedded);
    // Lacks the embedded flag, so it is one byte shorter, 65, and cannot own a pattern record.
    QntFixtureWriter& legacyPatternColored(double x1, double y1, double x2, double y2, std::int32_t pattern, double sx,
                                           double sy, std::int32_t penWidth, std::uint32_t bg, std::uint32_t fg,
                                           std::uint8_t inset);
    // The 206 in the parameter's name is a length, not a tag: the record has tag 229, while tag
    // 206 is a section picture. patternBytes() makes a payload of this size.
    QntFixtureWriter& patternRecord(const QByteArray& record206);
    // The edges go top, left, bottom, right here, not x1, y1, x2, y2 as in the fills above. All
    // are doubles, so a mix-up compiles and keeps the length.
    QntFixtureWriter& colorRamp(std::int32_t v1, std::int32_t v2, double top, double left, double bottom, double right,
                                double endX, std::uint8_t reversed);
    QntFixtureWriter& polygonFill(std::int32_t pattern, double unitX, double unitY, std::uint8_t outline);
    // Opens a point run. The numbers in the names are payload offsets: the colour fills bytes 0 to
    // 3, then come d4, d12, b20 and i21, which ends at 25.
    QntFixtureWriter& polygonColor(std::uint32_t colour, double d4, double d12, std::uint8_t b20, std::int32_t i21);
    QntFixtureWriter& polygonColorRamp(double left, double right, std::int32_t v1, std::int32_t v2,
                                       std::uint8_t reversed);
    // the twelve fields of a curve fill in record order
    QntFixtureWriter& curveFill(std::uint32_t l1c, std::uint8_t l1s, std::int32_t l1w, std::uint32_t a1c,
                                std::uint8_t a1k, std::uint32_t l2c, std::uint8_t l2s, std::int32_t l2w,
                                std::uint32_t a2c, std::uint8_t a2k, std::uint32_t oc, std::uint8_t ok);

    // text
    QntFixtureWriter& depthText(double x, double y, std::uint8_t vertical, std::uint8_t transparent,
                                std::int32_t align, std::uint8_t centre, const QString& text);
    QntFixtureWriter& clampedText(double x, double y, std::uint8_t direction, std::int32_t align, const QString& text,
                                  std::uint8_t keepInside);
    QntFixtureWriter& label(double x, double y, double ignored, double size, std::int32_t angle,
                            std::uint8_t justification, const QString& text);
    // the WrappedText record followed by its text record
    QntFixtureWriter& wrappedText(double x1, double y1, double x2, double y2, std::uint8_t insetA,
                                  std::uint8_t insetB, const QString& text);
    QntFixtureWriter& textBox(double x1, double y1, double x2, double y2, std::int32_t pointSize, std::int32_t flags,
                              double margin, double inset, const QString& text);
    // The walker accepts this record only directly behind a text owner, tag 26 or 1023, and wants
    // the last payload byte to be zero.
    QntFixtureWriter& textPayload(const QString& text); // tag 0, text and its zero
    QntFixtureWriter& intervalText(double x1, double y1, double x2, double y2, std::uint8_t leader,
                                   std::uint8_t direction, std::uint8_t opaque, std::uint32_t bg, const QString& text);
    // Has no opaque byte and no background colour, which makes it 1 + 4 bytes shorter than
    // intervalText(): 290 against 295.
    QntFixtureWriter& legacyIntervalText(double x1, double y1, double x2, double y2, std::uint8_t leader,
                                         std::uint8_t direction, const QString& text);
    QntFixtureWriter& symbolString(double x, double y, double ignored, double w, double h, std::int32_t angle,
                                   const QString& text);
    QntFixtureWriter& legacy22(double d0, double d8, const QString& text);

    // symbols and pictures
    QntFixtureWriter& vectorSymbol(double x, double y, double ig16, std::uint16_t symbol, double w, double h,
                                   double ig42);
    QntFixtureWriter& symbolInInterval(double x, double top, double ig16, std::uint16_t symbol, double w,
                                       double bottom);
    // 32 bytes of doubles, two colours, the frame byte and the 512 image bytes make 553, so the
    // image travels inside the record.
    QntFixtureWriter& rasterSymbol(double x, double top, double bottom, double size, std::uint32_t colour,
                                   std::uint32_t bg, std::uint8_t frame, const Image& image);
    QntFixtureWriter& pictureFile(double x1, double y1, double x2, double y2, const QString& file,
                                  std::uint8_t frame, std::uint8_t stretch);
    QntFixtureWriter& rasterImageLinked(double x1, double y1, double x2, double y2, const QString& file,
                                        std::uint8_t frame, std::uint8_t stretch, std::uint8_t keepWidth);
    // the record with the bytes behind it; `countOverride` writes another count
    QntFixtureWriter& rasterImageEmbedded(double x1, double y1, double x2, double y2, const QByteArray& bytes,
                                          std::uint8_t frame, std::uint8_t stretch, std::uint8_t keepWidth,
                                          std::int64_t countOverride = -2);
    QntFixtureWriter& rasterStrip(double x1, double y1, double x2, double y2, const QString& file, std::uint8_t frame,
                                  std::uint8_t stretch, std::uint8_t keepWidth, std::int32_t firstRow,
                                  std::int32_t rowLimit);

    // sections
    QntFixtureWriter& sectionLine(double x1, double y1, double x2, double y2, std::uint8_t section);
    QntFixtureWriter& sectionRect(double x1, double y1, double x2, double y2, std::uint32_t colour,
                                  std::uint8_t section);
    QntFixtureWriter& sectionText(double x, double y, std::int32_t ignored, std::int32_t angle, const QString& text,
                                  std::uint8_t section);
    QntFixtureWriter& sectionLongText(double x, double y, std::int32_t ignored, std::int32_t angle,
                                      const QString& text, std::uint8_t section);
    QntFixtureWriter& sectionStaticText(double x, double y, std::int32_t align, std::int32_t ignored,
                                        std::int32_t angle, std::uint8_t opaque, std::uint32_t bg,
                                        const QString& text, std::uint8_t section);
    // the record and, when the text is not empty, its 1022 record
    QntFixtureWriter& sectionTextBox(double x1, double y1, double x2, double y2, std::uint8_t section,
                                     std::int32_t flags, std::uint8_t frame, std::uint8_t opaque, std::uint32_t fill,
                                     const QString& text, std::int32_t pointSize, double lm, double tm, double rm,
                                     double bm);
    // A count other than the real one gives a damaged file on purpose. The walker refuses a
    // negative count or one larger than the bytes left; a count that is too small makes it go on
    // reading records inside the picture.
    QntFixtureWriter& sectionPicture(double x1, double y1, double x2, double y2, std::uint8_t kind,
                                     std::uint8_t section, const QByteArray& bytes, std::int64_t countOverride = -2);
    QntFixtureWriter& sectionBitmap(double x1, double y1, double x2, double y2, std::uint8_t section,
                                    const QByteArray& bytes, std::int64_t countOverride = -2);
    // ig16 and ig42 are named for their offsets: x and y fill bytes 0 to 15, the symbol stands at
    // 24, w at 26 and h at 34. The section byte brings 50 to 51.
    QntFixtureWriter& sectionSymbol(double x, double y, double ig16, std::uint16_t symbol, double w, double h,
                                    double ig42, std::uint8_t section);
    QntFixtureWriter& sectionRasterSymbol(double x1, double y1, double x2, double y2, const Image& image,
                                          std::uint32_t colour, std::uint32_t bg, std::uint8_t section);
    QntFixtureWriter& sectionPattern(double x1, double y1, double x2, double y2, std::int32_t pattern, double sx,
                                     double sy, std::uint8_t outline, std::uint8_t section);
    // The section byte comes before embedded, so the flag lies at offset 66 here, one further than
    // in patternColored(). The same rule holds: 1 calls for patternRecord() next.
    QntFixtureWriter& sectionPatternColored(double x1, double y1, double x2, double y2, std::int32_t pattern,
                                            double sx, double sy, std::int32_t penWidth, std::uint32_t bg,
                                            std::uint32_t fg, std::uint8_t inset, std::uint8_t section,
                                            std::uint8_t embedded);
    QntFixtureWriter& legacySectionPatternColored(double x1, double y1, double x2, double y2, std::int32_t pattern,
                                                  double sx, double sy, std::int32_t penWidth, std::uint32_t bg,
                                                  std::uint32_t fg, std::uint8_t inset, std::uint8_t section);
    QntFixtureWriter& sectionColorRamp(std::uint8_t section, std::int32_t v1, std::int32_t v2, double top,
                                       double left, double bottom, double right, std::uint8_t reversed);
    QntFixtureWriter& sectionHatch(std::uint8_t section, double x1, double y1, double x2, double y2,
                                   std::uint8_t brush, std::uint32_t colour, std::uint8_t ignored = 0);
    QntFixtureWriter& sectionMarker(std::uint8_t section, std::uint8_t kind, double x, double y, double size,
                                    std::uint32_t colour);

    // legacy geometry
    QntFixtureWriter& legacyAxis(double x1, double y1, double x2, double y2, double vx0, double vy0, double vx1,
                                 double vy1, std::uint8_t labelMode, std::uint8_t automatic, double majorX,
                                 double majorY);
    QntFixtureWriter& legacyOrientation(double x, double y, double strike, double dip);
    // Six doubles, 48 bytes, as many as line() has. A length check finds a lost or extra field but
    // not two fields that were swapped.
    QntFixtureWriter& legacyGrid(double xs, double ys, double xe, double ye, double dx, double dy);
    QntFixtureWriter& legacyRadialLine(double x, double y, double r, double bearing);
    QntFixtureWriter& legacySector(double x, double y, double r, double a1, double a2);

    // Gives out a reference, so copy the array to keep a state of the file before more records are
    // added or the writer goes.
    const QByteArray& bytes() const { return m_out.data(); }
    std::size_t size() const { return m_out.size(); }
    bool save(const QString& path) const;

    // A 206-byte pattern record: cell size and segments (x1 y1 x2 y2 each).
    static QByteArray patternBytes(int cellWidth, int cellHeight, const std::vector<std::array<int, 4>>& segments);
    // A 202-byte symbol record.
    static QByteArray symbolBytes(const std::vector<std::array<int, 4>>& segments);

private:
    QntFixtureWriter& header(std::uint16_t tag, const QntHeaderFields& h);
    // Writes one record whose payload `fill` writes; the payload must come to
    // exactly `length` bytes.
    QntFixtureWriter& rec(std::uint16_t tag, int length, const std::function<void(plat::ByteWriter&)>& fill);
    // The fields besides the text take 16 + 4 + 4 + 1 = 25 bytes. A payload of 86 bytes therefore
    // leaves a room of 61, and one of 146 a room of 121.
    QntFixtureWriter& sectionTextRecord(std::uint16_t tag, int room, double x, double y, std::int32_t ignored,
                                        std::int32_t angle, const QString& text, std::uint8_t section);
    // The length of a record with inline text is fixed by its tag, so the field has to take up the
    // whole room however short the text is.
    static void str(plat::ByteWriter& w, int room, const QString& text);

    plat::ByteWriter m_out;
};

} // namespace fixture
