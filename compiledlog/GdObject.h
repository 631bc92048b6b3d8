#pragma once
// The drawing device of compiled logs: the header record, one writer per kind
// of drawing record, the drawing operations (one per record kind, drawn by
// the renderers that derive from this class) and the player that reads the
// records back and calls them.
//
// Coordinates: x in inches from the left page edge; body y in depth units
// (larger y higher on the page); section records carry their section code
// (1 Header 1, 2 Header 2, 3 Footer 1, 4 Footer 2, 5 Report) and y in inches
// down from the section's top. Colours are COLORREF values.

#include "compiledlog/DeviceServices.h"
#include "compiledlog/FileObject.h"
#include "compiledlog/QntHeader.h"
#include "platform/Gdi.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <functional>
#include <vector>

namespace plat {
class Canvas;
}

using TSymbolImage = std::array<std::uint8_t, 512>; // 64 x 64, one bit, 8 bytes a row

// The twelve fields of a fill between two curves, in record order.
struct TCurveFill {
    plat::COLORREF line1Color = 0;
    std::uint8_t line1Style = 0; // 5 = not drawn
    std::int32_t line1Width = 0;
    plat::COLORREF area1Color = 0;
    std::uint8_t area1Kind = 0; // 1 = not filled
    plat::COLORREF line2Color = 0;
    std::uint8_t line2Style = 0;
    std::int32_t line2Width = 0;
    plat::COLORREF area2Color = 0;
    std::uint8_t area2Kind = 0;
    plat::COLORREF overlapColor = 0;
    std::uint8_t overlapKind = 0;
};

struct TPointD {
    double x = 0;
    double y = 0;
};

// A Line record read inside a line run.
struct TLineD {
    double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
};

class gd_object : public file_object {
public:
    // Opens the pattern and symbol libraries named by the settings; a
    // missing library throws. `libraries` replaces them when given.
    explicit gd_object(std::unique_ptr<TDeviceLibraries> libraries = nullptr);
    ~gd_object() override;

    // ---- header and file ------------------------------------------------
    TQntHeader header;
    double legacySymbolScale = 0.01;
    double arcStep = 1.0;
    QString symbolFile;
    QString patternFile;
    // Box of the last DrawSymbolString or measuring DrawLabel call.
    double textMinX = 0, textMaxX = 0, textMinY = 0, textMaxY = 0;
    double legacyAxisScaleX = 0, legacyAxisScaleY = 0;
    std::int32_t ReportPlacement = 0; // 0 none, 1 own page before the log, 2 top of the first page
    std::int32_t ReportOffset = 0;    // pixels

    // Starts a new log in memory: resets the extents and page fields, writes
    // the header record.
    void NewFile() override;
    // Loads FileName and reads its header; false (after the message) for a
    // file of a refused version.
    bool loadFile() override;
    bool OpenCompiledLog() { return loadFile(); }
    // Writes the header at the start of the stream. A stream that starts
    // with an older, shorter header is rebuilt with a 397-byte header in
    // front of its drawing records.
    void RewriteHeader();
    // Width and height of a stroke text (DrawSymbolString measuring).
    void MeasureSymbolString(std::int32_t angle, const QString& text, double charWidth, double charHeight,
                             double& width, double& height);
    TDeviceLibraries& libraries() { return *m_libraries; }
    // Settings read at construction and again by NewFile: whether pictures,
    // patterns and symbols are embedded (raster pictures, library patterns
    // and vector symbols become part of the file).
    bool embedPictures() const { return m_settings.embedPictures; }
    const TDeviceSettings& settings() const { return m_settings; }
    void setSettings(const TDeviceSettings& s) { m_settings = s; }

    // ---- writers (slots 10 to 24 and the body writers) ------------------
    void WriteDepthText(std::uint8_t vertical, std::uint8_t transparent, double x, double y, std::int32_t align,
                        std::uint8_t centre, const QString& text);
    void WriteClampedText(std::uint8_t direction, std::int32_t align, double x, double y, const QString& text,
                          std::uint8_t keepInside);
    void WriteRasterImage(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2, double y2,
                          std::uint8_t stretch, std::int32_t firstRow, std::int32_t rowLimit,
                          std::uint8_t keepWidth);
    // A strip of a picture's rows, embedded where the log embeds pictures
    // and `embed` (the column's own choice) is on, else linked: the record
    // names the file and its rows, and the file must stay where it is.
    void WriteRasterStrip(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2, double y2,
                          std::uint8_t stretch, std::uint8_t keepWidth, std::int32_t firstRow,
                          std::int32_t rowLimit, bool embed = true);
    void WriteColumnLine(double x);
    void WriteColor(plat::COLORREF colour);
    void WriteEndOfRun();
    void WriteWrappedText(std::uint8_t insetA, std::uint8_t insetB, double x1, double y1, double x2, double y2,
                          const QString& text);
    void WriteTextBox(const QString& text, std::int32_t pointSize, double x1, double y1, double x2, double y2,
                      std::int32_t formatFlags, double margin, double verticalInset);
    void WriteCurveFill(const TCurveFill& fill);
    void WriteLabel(std::int32_t pointSize, std::int32_t angle, double x, double y, double z,
                    std::uint8_t justification, const QString& text);
    void WriteFont(const QString& face, std::int32_t pointSize, std::uint8_t style, plat::COLORREF colour);
    virtual void WriteSectionLine(std::uint8_t section, double x1, double y1, double x2, double y2);
    virtual void WriteSectionTextBox(std::uint8_t section, std::int32_t formatFlags, double x1, double y1, double x2,
                                     double y2, std::uint8_t frame, std::uint8_t opaque, plat::COLORREF fillColour,
                                     std::int32_t textLength, const QString& text, std::int32_t pointSize,
                                     double leftMargin, double topMargin, double rightMargin, double bottomMargin);
    virtual void WriteSectionText(std::int32_t ignored, std::int32_t angle, double x, double y, const QString& text,
                                  std::uint8_t section);
    virtual void WriteSectionLongText(std::int32_t ignored, std::int32_t angle, double x, double y,
                                      const QString& text, std::uint8_t section);
    virtual void WriteSectionStaticText(std::int32_t alignBits, std::int32_t ignored, double x, double y,
                                        std::int32_t angle, std::uint8_t opaque, plat::COLORREF background,
                                        const QString& text, std::uint8_t section);
    virtual void WriteSectionPicture(std::int32_t byteCount, const QByteArray& bytes, double x1, double y1, double x2,
                                     double y2, std::uint8_t kind, std::uint8_t section);
    virtual void WriteSectionBitmap(const QImage& picture, std::uint8_t section, double x1, double y1, double x2,
                                    double y2);
    virtual void WriteSectionColorRamp(std::uint8_t section, std::int32_t firstValue, std::int32_t secondValue,
                                       std::uint8_t reversed, double leftX, double topY, double rightX,
                                       double bottomY);
    virtual void WriteSectionHatch(std::uint8_t section, std::uint8_t brushStyle, plat::COLORREF colour,
                                   std::uint8_t ignored, double x1, double y1, double x2, double y2);
    virtual void WriteMarker(std::uint8_t kind, plat::COLORREF colour, double x, double y, double size);
    virtual void WriteSectionMarker(std::uint8_t section, std::uint8_t kind, double x, double y, double size,
                                    plat::COLORREF colour);
    virtual void WriteSectionPattern(std::int32_t pattern, std::uint8_t outline, double x1, double y1, double x2,
                                     double y2, double scaleX, double scaleY, std::uint8_t section);
    virtual void WriteSectionPatternColored(std::int32_t pattern, std::int32_t penWidth, double x1, double y1,
                                            double x2, double y2, double scaleX, double scaleY,
                                            plat::COLORREF background, plat::COLORREF foreground, std::uint8_t inset,
                                            std::uint8_t section);
    virtual void WriteSectionSymbol(std::uint16_t symbol, std::uint8_t section, double x, double y, double ignored16,
                                    double width, double height, double ignored42);
    virtual void WriteSectionRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x1, double y1,
                                          double x2, double y2, plat::COLORREF background, std::uint8_t section);
    void WriteLine(double x1, double y1, double z1, double x2, double y2, double z2);
    void WriteArrow(double x1, double y1, double z1, double x2, double y2, double z2, double headSize);
    void WritePatternColored(std::int32_t pattern, std::int32_t penWidth, double x1, double y1, double x2, double y2,
                             double scaleX, double scaleY, plat::COLORREF background, plat::COLORREF foreground,
                             std::uint8_t inset);
    void WriteColorRamp(std::int32_t firstValue, std::int32_t secondValue, double topY, double leftX, double bottomY,
                        double rightX, double endX, std::uint8_t reversed);
    void WritePolygonColor(plat::COLORREF colour, std::uint8_t b20, double d4, double d12, std::int32_t i21);
    void WritePolygonColorRamp(std::int32_t firstValue, std::int32_t secondValue, double leftX, double rightX,
                               std::uint8_t reversed);
    void WritePolyline(double value);
    void WriteLineRun(std::int32_t penWidth, plat::COLORREF colour, std::uint8_t penStyle);
    void WritePoint(double x, double y);
    void WriteRectLines(double x1, double y1, double x2, double y2);
    void WriteFilledRect(plat::COLORREF colour, double x1, double y1, double x2, double y2);
    void WriteSectionRect(plat::COLORREF colour, std::uint8_t section, double x1, double y1, double x2, double y2);
    void WriteTadpole(plat::COLORREF colour, std::uint8_t style, double x, double y, double diameter, double azimuth);
    void WritePenStyle(std::uint8_t style);
    void WriteVectorSymbol(std::uint16_t symbol, double x, double y, double ignored16, double width, double height,
                           double ignored42);
    void WriteSymbolInInterval(std::uint16_t symbol, double x, double topY, double ignored16, double bottomY,
                               double width);
    void WriteRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x, double topY, double bottomY,
                           double size, plat::COLORREF background, std::uint8_t frame);
    void WriteHatch(std::uint8_t brushStyle, plat::COLORREF colour, double x1, double y1, double x2, double y2,
                    std::uint8_t ignored);
    void WriteIntervalText(std::uint8_t leaderFlags, std::uint8_t direction, double x1, double y1, double x2,
                           double y2, std::uint8_t opaque, plat::COLORREF background, const QString& text);
    void WritePenWidth(std::int32_t width);

    // ---- drawing operations (slots 25 to 75) ----------------------------
    virtual void DrawDepthText(std::uint8_t vertical, std::uint8_t transparent, double x, double y,
                               std::int32_t align, std::uint8_t centre, const QString& text) = 0;
    virtual void DrawClampedText(std::uint8_t direction, std::int32_t align, double x, double y, const QString& text,
                                 std::uint8_t keepInside) = 0;
    virtual void DrawArc(double cx, double cy, double radius, double firstAngle, double secondAngle);
    virtual void DrawPictureFile(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2,
                                 double y2, std::uint8_t stretch);
    virtual void DrawRasterStrip(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2,
                                 double y2, std::uint8_t stretch, std::uint8_t keepWidth, std::int32_t firstRow,
                                 std::int32_t rowLimit);
    // When embedded, the picture's bytes follow; an override reads them with
    // ReadEmbeddedPicture (the base class reads and drops them).
    virtual void DrawRasterImage(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2,
                                 double y2, std::int64_t byteCount, std::uint8_t stretch, std::uint8_t embedded,
                                 std::uint8_t keepWidth);
    virtual void DrawColumnLine(double x);
    virtual void DrawCircle(double cx, double cy, double radius);
    virtual void SetDrawColor(plat::COLORREF colour);
    // Two point runs follow; an override reads them with ReadPointRun.
    virtual void FillBetweenCurves(const TCurveFill& fill);
    virtual void DrawWrappedText(std::uint8_t insetA, std::uint8_t insetB, double x1, double y1, double x2, double y2,
                                 const QString& text);
    virtual void DrawTextBox(const QString& text, std::int32_t pointSize, double x1, double y1, double x2, double y2,
                             std::int32_t formatFlags, double margin, double verticalInset);
    // With draw false, stores the label's box in textMinX ... textMaxY.
    virtual void DrawLabel(std::int32_t angle, std::uint8_t justification, double x, double y, double z, double size,
                           const QString& text, bool draw);
    virtual void SetTextFont(const QString& face, std::int32_t pointSize, std::uint8_t style, plat::COLORREF colour);
    virtual void DrawSectionLine(std::uint8_t section, double x1, double y1, double x2, double y2);
    virtual void DrawSectionTextBox(std::uint8_t section, std::int32_t formatFlags, double x1, double y1, double x2,
                                    double y2, std::uint8_t frame, std::uint8_t opaque, plat::COLORREF fillColour,
                                    std::int32_t textLength, const QString& text, std::int32_t pointSize,
                                    double leftMargin, double topMargin, double rightMargin, double bottomMargin);
    virtual void DrawSectionText(std::int32_t ignored, std::int32_t angle, double x, double y, const QString& text,
                                 std::uint8_t section);
    virtual void DrawSectionStaticText(std::int32_t alignBits, std::int32_t ignored, double x, double y,
                                       std::int32_t angle, std::uint8_t opaque, plat::COLORREF background,
                                       const QString& text, std::uint8_t section);
    // The bytes of a section picture or bitmap may be a view of the mapped
    // log (see ReadEmbeddedPicture): valid during the call, not to be kept.
    virtual void DrawSectionPicture(std::int32_t byteCount, const QByteArray& bytes, double x1, double y1, double x2,
                                    double y2, std::uint8_t kind, std::uint8_t section);
    virtual void DrawSectionBitmap(std::uint8_t section, const QByteArray& bmp, double x1, double y1, double x2,
                                   double y2);
    virtual void DrawSectionRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x1, double y1,
                                         double x2, double y2, plat::COLORREF background, std::uint8_t section);
    virtual void DrawMarker(std::uint8_t kind, plat::COLORREF colour, double x, double y, double size);
    virtual void DrawTadpole(plat::COLORREF colour, std::uint8_t style, double x, double y, double diameter,
                             double azimuth);
    virtual void DrawSectionMarker(std::uint8_t section, std::uint8_t kind, double x, double y, double size,
                                   plat::COLORREF colour);
    virtual void DrawLine(double x1, double y1, double x2, double y2);
    virtual void DrawArrow(double x1, double y1, double x2, double y2, double headSize);
    virtual void FillPattern(std::int32_t pattern, std::uint8_t outline, double x1, double y1, double x2, double y2,
                             double unitX, double unitY);
    // When embedded, a PatternRecord follows; an override reads it with
    // ReadEmbeddedPattern (the base class reads and drops it).
    virtual void FillPatternColored(std::int32_t pattern, std::int32_t penWidth, double x1, double y1, double x2,
                                    double y2, double scaleX, double scaleY, plat::COLORREF background,
                                    plat::COLORREF foreground, std::uint8_t inset, std::uint8_t embedded);
    virtual void FillColorRamp(std::int32_t firstValue, std::int32_t secondValue, double topY, double leftX,
                               double bottomY, double rightX, double endX, std::uint8_t reversed);
    virtual void FillSectionPattern(std::int32_t pattern, std::uint8_t outline, double x1, double y1, double x2,
                                    double y2, double scaleX, double scaleY, std::uint8_t section);
    virtual void FillSectionColorRamp(std::uint8_t section, std::int32_t firstValue, std::int32_t secondValue,
                                      std::uint8_t reversed, double leftX, double topY, double rightX, double bottomY);
    virtual void FillSectionHatch(std::uint8_t section, std::uint8_t brushStyle, plat::COLORREF colour,
                                  std::uint8_t ignored, double x1, double y1, double x2, double y2);
    virtual void FillSectionPatternColored(std::int32_t pattern, std::int32_t penWidth, double x1, double y1,
                                           double x2, double y2, double scaleX, double scaleY,
                                           plat::COLORREF background, plat::COLORREF foreground, std::uint8_t inset,
                                           std::uint8_t section, std::uint8_t embedded);
    virtual void FillSectionRect(plat::COLORREF colour, std::uint8_t section, double x1, double y1, double x2,
                                 double y2);
    // A point run follows: the base class reads it and tiles the pattern.
    virtual void FillPolygon(std::int32_t pattern, std::uint8_t outline, double unitX, double unitY);
    // A point run follows; an override reads it with ReadPointRun.
    virtual void FillPolygonColor(plat::COLORREF colour, std::uint8_t b20, double d4, double d12, std::int32_t i21);
    virtual void FillPolygonColorRamp(std::int32_t firstValue, std::int32_t secondValue, double leftX, double rightX,
                                      std::uint8_t reversed);
    // A point run follows: the base class reads it and draws its lines.
    virtual void DrawPolyline();
    // Line records follow up to EndOfRun; an override may read them with
    // ReadLineRun, else the player plays them one by one.
    virtual void DrawLineRun(std::int32_t penWidth, plat::COLORREF colour, std::uint8_t penStyle);
    virtual void FillSolidRect(plat::COLORREF colour, double x1, double y1, double x2, double y2);
    virtual void DrawRectOutline(double x1, double y1, double x2, double y2);
    virtual void SetPenStyle(std::uint8_t style);
    virtual void DrawVectorSymbol(std::uint16_t symbol, double x, double y, double ignored16, double width,
                                  double height, double ignored42);
    virtual void DrawRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x, double topY,
                                  double bottomY, double size, plat::COLORREF background, std::uint8_t frame);
    virtual void DrawSymbolInInterval(std::uint16_t symbol, double x, double topY, double ignored16, double bottomY,
                                      double width);
    virtual void DrawSectionSymbol(std::uint16_t symbol, std::uint8_t section, double x, double y, double ignored16,
                                   double width, double height, double ignored42);
    virtual void FillHatch(std::uint8_t brushStyle, plat::COLORREF colour, double x1, double y1, double x2, double y2,
                           std::uint8_t ignored);
    // Stroke text drawn with the symbol library; returns the last character.
    virtual QChar DrawSymbolString(std::int32_t angle, const QString& text, double x, double y, double ignored16,
                                   double charWidth, double charHeight, bool draw);
    virtual void LegacyNoOp(const QString& text, double d0, double d8);
    virtual void DrawIntervalText(std::uint8_t leaderFlags, std::uint8_t direction, double x1, double y1, double x2,
                                  double y2, std::uint8_t opaque, plat::COLORREF background, const QString& text);
    virtual void SetPenWidth(std::int32_t width);

    // ---- the player -----------------------------------------------------
    // Plays the file FileName through the drawing operations.
    virtual void PlayCommands();
    // True when the last play stopped before the file's end (the status
    // window's Cancel confirmed, or the program ending without its user):
    // what it drew is not the whole of what was asked, and an output that
    // drew it (a picture, a metafile, a printout) is not written.
    bool PlayStopped() const { return !m_playStopReason.isEmpty(); }
    // Why it stopped, for that output's message ("stopped, the program is
    // ending", or "stopped by its user"); empty after a whole play.
    const QString& PlayStopReason() const { return m_playStopReason; }

    // Page macros of section texts: "#p" the page number, "#t" the last
    // page's number, "##" a "#"; a trailing "#" is dropped.
    QString ExpandPageMacros(const QString& text, int pageIndex, int lastPageIndex) const;
    // Reads the PatternRecord behind a coloured pattern record: tag, length,
    // then exactly 206 bytes.
    void ReadEmbeddedPattern(TPatternBytes& record);
    // Reads the embedded picture bytes behind a RasterImage record. Where
    // the log is a mapped file they are a view of its mapping (never a copy
    // of a picture that may be as large as the log), valid while the log
    // stays loaded, and `mapped` is set.
    QByteArray ReadEmbeddedPicture(std::int64_t byteCount, bool* mapped = nullptr);
    // Reads Point records up to EndOfRun. A record of another kind ends the
    // run without being read (the stream stays at its tag).
    void ReadPointRun(std::vector<TPointD>& points);
    // Reads Line records up to EndOfRun, likewise.
    void ReadLineRun(std::vector<TLineD>& lines);
    // The same, handing each line over as it is read: a run as long as the
    // log is never held in memory.
    void ReadLineRun(const std::function<void(const TLineD&)>& each);
    // The same, passing over whole stretches of lines that `missesPage`
    // (given the lowest and highest y of a stretch's line ends) says lie off
    // the page; a stretch is passed over only once the line index is built.
    void ReadLineRun(const std::function<void(const TLineD&)>& each,
                     const std::function<bool(double lowY, double highY)>& missesPage);

    // ---- the line index ---------------------------------------------------
    // Line runs (curves) may run through the whole log. The first play of a
    // log that reaches its end notes, for each stretch of up to
    // kLineStretch consecutive Line records of a run, where it starts and
    // ends in the stream and the lowest and highest y of its line ends.
    // Later plays of the same content pass over the stretches that miss
    // their page, so a page costs its own lines, not the log's. Every other
    // record is still played on every page.
    static constexpr int kLineStretch = 1024;
    struct TLineStretch {
        std::int64_t start = 0, end = 0; // stream offsets
        double lowY = 0, highY = 0;      // NaN when a y is not finite
        int count = 0;
    };
    // False makes every play a full play (tests compare against it).
    bool UseLineIndex = true;
    bool LineIndexReady() const { return m_lineIndexReady && m_lineIndexGeneration == StreamGeneration(); }
    std::size_t LineStretchCount() const { return m_lineIndex.size(); }
    // Stretches the last play passed over.
    std::size_t LineStretchesPassedOver() const { return m_stretchesPassedOver; }
    // Marker shapes of Marker and SectionMarker records, in device pixels.
    static void DrawMarkerShape(plat::Canvas& canvas, int kind, int cx, int cy, int halfSize, plat::COLORREF colour);

protected:
    // Extents of the header.
    void extendX(double x);
    void extendX(double x1, double x2);
    void lowerBottom(double y);
    // Base-class drawing of the legacy records.
    void PlayLegacyOrientation(double x, double y, double strike, double dip);
    void PlayLegacyGrid(double xs, double ys, double xe, double ye, double dx, double dy);
    void PlayLegacyRadialLine(double x, double y, double radius, double bearing);
    void PlayLegacySector(double x, double y, double radius, double a1, double a2);
    void PlayLegacyAxis(const char* payload);
    // Pattern tiling of FillPattern and FillPolygon through DrawLine; the
    // inside test decides which segment ends are drawn.
    template <class Inside>
    void tilePattern(const TPatternCell& cell, double x1, double y1, double x2, double y2, double unitX,
                     double unitY, Inside inside);
    // Lines of a polygon's point run (the base FillPolygon's work after
    // reading the run).
    void fillPolygonPoints(const std::vector<TPointD>& pts, std::int32_t pattern, std::uint8_t outline, double unitX,
                           double unitY);
    void drawPolylinePoints(const std::vector<TPointD>& pts);

    // Called by the player before each record; the progress and cancel test.
    bool m_playing = false;
    QString m_playStopReason;

    // The room of a point run, kept from record to record: a record that
    // reads a run takes it for its drawing and gives it back, so that runs
    // allocate only when one is longer than those before.
    class PointRoom {
    public:
        explicit PointRoom(gd_object& o) : m_owner(o), pts(std::move(o.m_pointRoom)) {}
        ~PointRoom() { m_owner.m_pointRoom = std::move(pts); }
        PointRoom(const PointRoom&) = delete;
        PointRoom& operator=(const PointRoom&) = delete;

    private:
        gd_object& m_owner;

    public:
        std::vector<TPointD> pts;
    };

private:
    std::vector<TPointD> m_pointRoom;
    // The text of the record being played, its room kept from record to
    // record.
    QString m_recordText;
    std::vector<TLineStretch> m_lineIndex;
    std::uint64_t m_lineIndexGeneration = 0;
    bool m_lineIndexReady = false;
    bool m_buildingLineIndex = false; // this play notes the stretches
    std::size_t m_lineCursor = 0;     // the next stretch that may start here
    std::size_t m_stretchesPassedOver = 0;
    void noteLine(std::int64_t at, const TLineD& l);

protected:

private:
    void writeFixed(std::uint16_t tag, const char* payload, int length);
    // A picture's bytes after its record, a block at a time.
    void AppendPicture(const QByteArray& bytes);
    // A TextPayload record: the text in Windows-1252 and its terminating zero.
    void writeTextPayload(const QString& text);
    // A zero word, the byte count (four bytes) and the bytes of an embedded
    // header picture.
    void appendCountedBytes(const QByteArray& bytes);
    void writeSectionTextRecord(std::uint16_t tag, int room, std::int32_t ignored, std::int32_t angle, double x,
                                double y, const QString& text, std::uint8_t section);
    void writeColoredPattern(std::uint16_t tag, std::optional<std::uint8_t> section, std::int32_t pattern,
                             std::int32_t penWidth, double x1, double y1, double x2, double y2, double scaleX,
                             double scaleY, plat::COLORREF background, plat::COLORREF foreground, std::uint8_t inset);
    void playRecord(std::uint16_t tag, std::uint16_t length, std::int64_t recordStart);

    std::unique_ptr<TDeviceLibraries> m_libraries;
    TDeviceSettings m_settings;
};
