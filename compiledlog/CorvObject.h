#pragma once
// The screen and printer renderer of compiled logs: draws one page of a
// compiled log per call of PlayCommands onto a canvas (the viewer's page
// bitmap, the printer, the bitmaps of picture exports).
//
// A compiled log is one long strip: an optional report section, a header, a
// body whose vertical axis is depth, and a footer. The record stream is not
// divided into pages: page n is drawn by playing the whole stream with the
// clip regions of page n, laid out from the header record. The one thing
// passed over is the part of a line run (a curve) that lies off the page:
// the first play of a log notes where stretches of each run lie in depth
// (the line index of gd_object), and later pages drawn by the same renderer
// skip the stretches wholly above or below their body. Keep the renderer
// between pages; UseLineIndex = false forces full plays.
//
// Using the renderer (the viewer, printing, exports and tests all do this):
//
//   corv_object r;                    // or corv_object r(libraries)
//   r.FileName = path;
//   r.OpenCompiledLog();              // loads the file, reads the header
//   r.SetResolution(96);              // pixels per inch (printer: vertical,
//                                     // horizontal); recomputes XScale,
//                                     // YScale, PageHeightPx, PageWidthPx
//   int pages = r.CountPages();       // LastPageIndex, LastBodyPage,
//                                     // ReportPlacement, ReportOffset
//   r.Canvas = &canvas;               // PageWidthPx x PageHeightPx
//   r.CurrentPage = 0;
//   r.PlayCommands();                 // draws page CurrentPage
//
// or in one call: QImage page = r.RenderPage(0, 300, false);
//
// SetResolution must be called again after the header's page size or scale
// changes (and CountPages after that). PlayCommands recomputes the per-page
// fields (the second block below) for every call; they are public so that the
// viewer can read BodyTop, FooterTop etc. of the page just drawn.
//
// Coordinates: x in inches from the left page edge (MapX); body y in depth
// units, larger y higher on the page (MapY); section records carry their
// section index and y in inches down from the section's top (MapSectionY).

#include "compiledlog/GdObject.h"
#include "platform/Gdi.h"
#include "platform/Region.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace plat {
class Canvas;
}

// The largest absolute device y handed to the canvas. It only grows: a page
// taller than it doubles it until it covers the page height.
extern std::int32_t gMaxGdiCoord;

// The brush of a stored brush style (0 solid, 1 clear, 2 to 7 hatches) in a
// colour.
plat::Brush BrushOfStyle(int style, plat::COLORREF colour);

// The page layout of one page kind, as GetPageLayout computes it.
struct TPageLayout {
    double headerHeight = 0;     // inches, of the current page's kind
    double footerHeight = 0;     // inches, of the current page's kind
    std::int32_t lastBody = 0;   // body height of the last page, pixels
    std::int32_t middleBody = 0; // body height of a middle page, pixels
    std::int32_t firstBody = 0;  // body height of the first page, pixels
    std::uint8_t footerSection = 0; // 3, 4 or 0 (none) for the current page
    std::uint8_t headerSection = 0; // 1, 2 or 0 (none) for the current page
};

// The section heights of a continuous log in pixels (GetContinuousHeights).
struct TContinuousHeights {
    double report = 0;
    double header = 0;
    double margin = 0;
    double footer = 0;
};

class corv_object : public gd_object {
public:
    // The header's horizontal units per inch become 1.0 and its vertical
    // scale the settings' COMPILE "Scale"; FileName is "TEMP.IN" until the
    // owner names the log.
    explicit corv_object(std::unique_ptr<TDeviceLibraries> libraries = nullptr);
    ~corv_object() override;

    // ---- set by the user of the renderer before each PlayCommands ---------
    plat::Canvas* Canvas = nullptr;  // not owned
    std::int32_t PixelsPerInch = 0;  // vertical device resolution
    double XScale = 0;               // device pixels per record x unit
    double YScale = 0;               // device pixels per depth unit
    std::int32_t PageHeightPx = 0;
    std::int32_t PageWidthPx = 0;
    std::int32_t LastPageIndex = -1; // page count - 1
    std::int32_t CurrentPage = 0;    // page to draw, from 0
    std::int32_t LastBodyPage = 0;   // page from which the last-page header and footer apply
    // Canvas is the printer's canvas: pen widths two thirds of the
    // resolution instead of three quarters, black-and-white printing, the
    // printer-white guard and stretched interval texts.
    bool PrinterCanvas = false;
    // Black-and-white output whatever the canvas (exports and tests); the
    // viewer's CORSCOPE "Black and White" setting applies on the printer.
    bool ForceBlackAndWhite = false;
    // The printer's nearest colour to a colour (printer-white guard); the
    // colour itself when not set.
    std::function<plat::COLORREF(plat::COLORREF)> PrinterNearestColor;

    // ---- computed by PlayCommands for the page being drawn ----------------
    std::int32_t YOffset = 0;
    std::int32_t BodyTop = 0, BodyBottom = 0;
    std::int32_t FooterTop = 0;
    std::int32_t HeaderBottom = 0;
    std::int32_t MarginPx = 0;
    std::uint8_t HeaderSection = 0; // 1, 2 or 0
    std::uint8_t FooterSection = 0; // 3, 4 or 0
    std::uint8_t ReportSection = 0; // 5 or 0
    plat::Region BodyClip, BodyClipInclusive, PageClip, BandClip, ColumnClip;
    std::int32_t PenScale = 0;
    bool BlackAndWhite = false;
    bool PlatformNT = true;
    bool PlatformNTMinorZero = false;

    // ---- page set-up and layout ------------------------------------------
    // Sets the device resolution (horizontal resolution: the printer's, else
    // the same) and derives XScale = horizontal / header units per inch,
    // YScale = vertical / header vertical scale, and the page size in pixels.
    void SetResolution(std::int32_t pixelsPerInch, std::int32_t horizontalPixelsPerInch = 0);
    std::int32_t HorizontalPixelsPerInch() const { return m_horizontalPpi; }
    // Counts the pages of the open log at the current resolution and sets
    // LastPageIndex, LastBodyPage, ReportPlacement and ReportOffset (and
    // CurrentPage 0). Returns the page count (LastPageIndex + 1; 0 when the
    // log has no pages).
    std::int32_t CountPages();
    std::int32_t PageCount() const { return LastPageIndex + 1; }
    // Header and footer heights and the body heights of the page kinds for
    // CurrentPage (see TPageLayout).
    TPageLayout GetPageLayout() const;
    // Section heights of a continuous log in pixels at PixelsPerInch; sets
    // the header's middle and last header kinds and first and middle footer
    // kinds to none.
    TContinuousHeights GetContinuousHeights();
    // Height in inches of the whole log drawn as one strip with a header
    // and footer kind (0 none, 1, 2) at `scale` depth units per inch: the
    // report (when wanted and the log has one), the header and the footer
    // each with the margin, and the depth range.
    double WholeLogHeight(int headerKind, int footerKind, double scale, bool withReport) const;
    // Lays the whole log out as one continuous page of widthPx x heightPx at
    // the current resolution and `scale` depth units per inch: the header
    // becomes continuous with the given first-page header and last-page
    // footer kinds, the report (when wanted) at the top. PlayCommands then
    // draws the whole log. The caller restores the header afterwards.
    void LayOutWholeLog(int headerKind, int footerKind, double scale, bool withReport, std::int32_t widthPx,
                        std::int32_t heightPx);
    // Where the body starts on the first page when there is no header
    // (pixels; 0 on screen and paper).
    std::int32_t BodyTopWithoutHeader = 0;
    // Depth under a device row of the page drawn last; plus the elevation of
    // the depth reference when `elevation`.
    double DeviceToDepth(std::int32_t deviceY, bool elevation) const;

    // Draws page CurrentPage onto Canvas. A coordinate that overflows while
    // mapping, or a damaged record, ends the page with a reported error
    // (LastError holds it).
    void PlayCommands() override;
    // Renders page `pageIndex` (from 0) into a new 32-bit bitmap of the page
    // size at dpi pixels per inch, white where nothing is drawn. Opens the
    // log when it is not open yet and counts the pages at that resolution.
    // A page outside the log gives a white page.
    QImage RenderPage(std::int32_t pageIndex, std::int32_t dpi, bool blackAndWhite);
    // The error that ended the last page, or the pictures it could not draw
    // (each naming its file, or the log it is embedded in, and why), or empty.
    const QString& LastError() const { return m_lastError; }
    // The pictures the last page could not draw; the rest of it is drawn.
    const QStringList& PictureFailures() const { return m_pictureFailures; }

    // Writes the header's page height and width into the compiled-log file on
    // disk (after saving pending changes); nothing else of the file changes.
    // The patched file is then this renderer's own log, drawn at the new size.
    void PatchFileHeader();

    // ---- coordinate mapping ------------------------------------------------
    std::int32_t MapX(double x) const;
    std::int32_t MapY(double y) const;
    // Device y of a section item's y; false when the section is not on this
    // page.
    bool MapSectionY(std::uint8_t section, double y, std::int32_t& deviceY) const;

    // ---- state slots -------------------------------------------------------
    void SetDrawColor(plat::COLORREF colour) override;
    void SetPenStyle(std::uint8_t style) override;
    void SetPenWidth(std::int32_t width) override;

    // ---- text ----------------------------------------------------------------
    void SetTextFont(const QString& face, std::int32_t pointSize, std::uint8_t style, plat::COLORREF colour) override;
    void DrawDepthText(std::uint8_t vertical, std::uint8_t transparent, double x, double y, std::int32_t align,
                       std::uint8_t centre, const QString& text) override;
    void DrawClampedText(std::uint8_t direction, std::int32_t align, double x, double y, const QString& text,
                         std::uint8_t keepInside) override;
    // Lines ended by CR (the last line also without one), cut to the body.
    void DrawWrappedText(std::uint8_t insetA, std::uint8_t insetB, double x1, double y1, double x2, double y2,
                         const QString& text) override;
    void DrawTextBox(const QString& text, std::int32_t pointSize, double x1, double y1, double x2, double y2,
                     std::int32_t formatFlags, double margin, double verticalInset) override;
    // With draw false the label is only measured (textMinX ... textMaxY);
    // measuring works without a canvas.
    void DrawLabel(std::int32_t angle, std::uint8_t justification, double x, double y, double z, double size,
                   const QString& text, bool draw) override;
    void DrawSectionTextBox(std::uint8_t section, std::int32_t formatFlags, double x1, double y1, double x2,
                            double y2, std::uint8_t frame, std::uint8_t opaque, plat::COLORREF fillColour,
                            std::int32_t textLength, const QString& text, std::int32_t pointSize, double leftMargin,
                            double topMargin, double rightMargin, double bottomMargin) override;
    void DrawSectionText(std::int32_t ignored, std::int32_t angle, double x, double y, const QString& text,
                         std::uint8_t section) override;
    void DrawSectionStaticText(std::int32_t alignBits, std::int32_t ignored, double x, double y, std::int32_t angle,
                               std::uint8_t opaque, plat::COLORREF background, const QString& text,
                               std::uint8_t section) override;
    void DrawIntervalText(std::uint8_t leaderFlags, std::uint8_t direction, double x1, double y1, double x2,
                          double y2, std::uint8_t opaque, plat::COLORREF background, const QString& text) override;
    // A copy of a font turned by an angle in degrees.
    static plat::Font CreateRotatedFont(const plat::Font& font, double angle);

    // ---- lines, polylines and polygon fills ---------------------------------
    void DrawArc(double cx, double cy, double radius, double firstAngle, double secondAngle) override;
    void DrawColumnLine(double x) override;
    void FillBetweenCurves(const TCurveFill& fill) override;
    void DrawSectionLine(std::uint8_t section, double x1, double y1, double x2, double y2) override;
    void DrawLine(double x1, double y1, double x2, double y2) override;
    void DrawArrow(double x1, double y1, double x2, double y2, double headSize) override;
    void FillPolygon(std::int32_t pattern, std::uint8_t outline, double unitX, double unitY) override;
    void FillPolygonColor(plat::COLORREF colour, std::uint8_t b20, double d4, double d12, std::int32_t i21) override;
    void FillPolygonColorRamp(std::int32_t firstValue, std::int32_t secondValue, double leftX, double rightX,
                              std::uint8_t reversed) override;
    void DrawPolyline() override;
    void DrawLineRun(std::int32_t penWidth, plat::COLORREF colour, std::uint8_t penStyle) override;
    void DrawRectOutline(double x1, double y1, double x2, double y2) override;
    // The device points of a cross-plot run cut to the page: the base-line
    // point of the first kept point, the kept points, the base-line point of
    // the last kept point and the run's first point again. Returns the new
    // count, the count itself for 2 points or fewer, -1 when nothing is on
    // the page.
    int ClipCurveToPage(std::vector<plat::Point>& points) const;

    // ---- pattern, ramp, hatch and rectangle fills ----------------------------
    void FillPattern(std::int32_t pattern, std::uint8_t outline, double x1, double y1, double x2, double y2,
                     double scaleX, double scaleY) override;
    void FillPatternColored(std::int32_t pattern, std::int32_t penWidth, double x1, double y1, double x2, double y2,
                            double scaleX, double scaleY, plat::COLORREF background, plat::COLORREF foreground,
                            std::uint8_t inset, std::uint8_t embedded) override;
    void FillColorRamp(std::int32_t firstValue, std::int32_t secondValue, double topY, double leftX, double bottomY,
                       double rightX, double endX, std::uint8_t reversed) override;
    void FillSectionPattern(std::int32_t pattern, std::uint8_t outline, double x1, double y1, double x2, double y2,
                            double scaleX, double scaleY, std::uint8_t section) override;
    void FillSectionColorRamp(std::uint8_t section, std::int32_t firstValue, std::int32_t secondValue,
                              std::uint8_t reversed, double leftX, double topY, double rightX,
                              double bottomY) override;
    void FillSectionHatch(std::uint8_t section, std::uint8_t brushStyle, plat::COLORREF colour, std::uint8_t ignored,
                          double x1, double y1, double x2, double y2) override;
    void FillSectionPatternColored(std::int32_t pattern, std::int32_t penWidth, double x1, double y1, double x2,
                                   double y2, double scaleX, double scaleY, plat::COLORREF background,
                                   plat::COLORREF foreground, std::uint8_t inset, std::uint8_t section,
                                   std::uint8_t embedded) override;
    void FillSectionRect(plat::COLORREF colour, std::uint8_t section, double x1, double y1, double x2,
                         double y2) override;
    void FillSolidRect(plat::COLORREF colour, double x1, double y1, double x2, double y2) override;
    void FillHatch(std::uint8_t brushStyle, plat::COLORREF colour, double x1, double y1, double x2, double y2,
                   std::uint8_t ignored) override;
    // Tiles a pattern record over a device rectangle, anchored at its
    // bottom-left corner, at the renderer's resolution (a pattern unit is
    // scale x 0.02 inch). With ownPens the strokes use a pen of the
    // foreground colour and the given width; otherwise the current pen, and
    // dots of dotRadius (a pixel when 0).
    void TilePattern(const TPatternCell& cell, int left, int top, int right, int bottom, double scaleX,
                     double scaleY, plat::COLORREF foreground, std::int32_t penWidth, bool ownPens, int dotRadius,
                     bool fillDots);

    // ---- symbols, markers, tadpoles and pictures -----------------------------
    void DrawPictureFile(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2, double y2,
                         std::uint8_t stretch) override;
    void DrawRasterStrip(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2, double y2,
                         std::uint8_t stretch, std::uint8_t keepWidth, std::int32_t firstRow,
                         std::int32_t rowLimit) override;
    void DrawRasterImage(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2, double y2,
                         std::int64_t byteCount, std::uint8_t stretch, std::uint8_t embedded,
                         std::uint8_t keepWidth) override;
    void DrawSectionPicture(std::int32_t byteCount, const QByteArray& bytes, double x1, double y1, double x2,
                            double y2, std::uint8_t kind, std::uint8_t section) override;
    void DrawSectionBitmap(std::uint8_t section, const QByteArray& bmp, double x1, double y1, double x2,
                           double y2) override;
    void DrawSectionRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x1, double y1, double x2,
                                 double y2, plat::COLORREF background, std::uint8_t section) override;
    void DrawMarker(std::uint8_t kind, plat::COLORREF colour, double x, double y, double size) override;
    void DrawTadpole(plat::COLORREF colour, std::uint8_t style, double x, double y, double diameter,
                     double azimuth) override;
    void DrawSectionMarker(std::uint8_t section, std::uint8_t kind, double x, double y, double size,
                           plat::COLORREF colour) override;
    void DrawVectorSymbol(std::uint16_t symbol, double x, double y, double ignored16, double width, double height,
                          double ignored42) override;
    void DrawRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x, double topY, double bottomY,
                          double size, plat::COLORREF background, std::uint8_t frame) override;
    void DrawSymbolInInterval(std::uint16_t symbol, double x, double topY, double ignored16, double bottomY,
                              double width) override;
    void DrawSectionSymbol(std::uint16_t symbol, std::uint8_t section, double x, double y, double ignored16,
                           double width, double height, double ignored42) override;
    // Pictures decoded so far (each decoded once for the life of the renderer).
    int CachedPictureCount() const { return int(m_pictures.size()); }
    // The pixels the pictures kept hold.
    qint64 CachedPicturePixels() const;

protected:
    // MapX drops the fraction instead of rounding (the metafile renderer).
    bool TruncateX = false;
    // Device units per screen pixel of line width instead of the screen's and
    // printer's share of the resolution (0: those).
    std::int32_t FixedPenScale = 0;
    // Added to a footer item's device y (MapSectionY).
    std::int32_t FooterRowShift = -1;
    // The pen colour after the black-and-white rule (slots that honour it).
    plat::COLORREF bwColor(plat::COLORREF c) const { return BlackAndWhite ? plat::clBlack : c; }
    // The colour rule of column lines, lines, arrows and old pattern fills:
    // black under black-and-white printing, and black when the printer would
    // print the colour white.
    plat::COLORREF printerSafeColor(plat::COLORREF c) const;
    void setPenColor(plat::COLORREF c);
    // Brush colour: a clear brush becomes solid.
    void setBrushColor(plat::COLORREF c);
    void setBrushClear();
    // The line brush rule: non-solid pens leave the brush white and clear,
    // solid pens colour it in the pen colour.
    void applyLineBrushRule();
    void clipTo(const plat::Region& r);
    void clipNone();
    // Pixels for a width in line-width units.
    std::int32_t penPixels(std::int32_t units) const;
    std::int32_t screenPpi() const;
    // Whether a footer item starting at device y is skipped.
    bool footerBelowPage(std::uint8_t section, std::int32_t y) const;
    void useTextColours();
    // Both ends of a section span on the device; false when either cannot be
    // mapped or both lie in a footer below the page.
    bool mapSectionSpan(std::uint8_t section, double y1, double y2, std::int32_t& deviceY1,
                        std::int32_t& deviceY2) const;
    // A hatched box: white below, the hatch brush in `colour` over it, a thin
    // solid outline in the current pen colour.
    void drawHatchedBox(const plat::Rect& r, std::uint8_t brushStyle, plat::COLORREF colour);

    // The canvas to measure on: Canvas, or a small bitmap of the renderer's
    // own while a log is compiled.
    plat::Canvas& measureCanvas();
    // The point size of the last font record.
    std::int32_t m_fontPointSize = 10;
    // A styled line with the current pen, the phase carried in `phase`; the
    // pen is kept.
    void styledLine(int x1, int y1, int x2, int y2, int& phase, int clipBottom);
    void styledLine(int x1, int y1, int x2, int y2, int& phase, int clipBottom, int style, plat::COLORREF colour,
                    int width);
    // A polygon run read behind the record, mapped, in chunks of `limit`
    // points closed to the base line.
    void fillPolygonChunks(int limit, bool closeWithFirst, const std::function<void(const std::vector<plat::Point>&)>& fill);
    void fillRegionStyled(const plat::Region& region, int kind, plat::COLORREF colour);
    void drawCurveOutline(const std::vector<plat::Point>& points, int count, int style, plat::COLORREF colour,
                          int width);
    // Whether a device rectangle reaches the visible page (body pictures are
    // decoded only then).
    bool reachesPage(const plat::Rect& r, const plat::Region& clip) const;
    // A picture file, decoded once (a null image when it cannot be read).
    QImage cachedFile(const QString& fileName);
    // Picture bytes from the log, decoded once.
    QImage cachedBytes(const QByteArray& bytes, bool bitmap32);
    // A picture to draw: decoded whole, or (a large PNG, JPEG or TIFF) its
    // bytes, read a few rows at a time straight into the size it is drawn
    // at, so that a scanned log of a gigabyte of pixels is never held whole.
    struct TLogPicture {
        QImage image;
        QByteArray bytes;
        QString file;                // a picture read from its file at each drawing (not held)
        QString key;                 // the bytes' name in the caches
        QString name;                // the picture in a message: its file, or the log it is embedded in
        QSize full;                  // the picture's own size (bytes)
        int firstRow = 0, rows = 0;  // the rows drawn (bytes)
        bool mapped = false;         // the bytes are a view of the log's mapping
        bool isNull() const { return image.isNull() && bytes.isEmpty() && file.isEmpty(); }
        bool readByRows() const { return !bytes.isEmpty() || !file.isEmpty(); }
        int width() const { return image.isNull() ? full.width() : image.width(); }
        int height() const { return image.isNull() ? rows : image.height(); }
        // Only the rows from..to (from 0) are drawn; false when none are.
        bool cutRows(int from, int to);
    };
    TLogPicture pictureOfFile(const QString& fileName);
    // A picture embedded in the log at `at`: bytes in the log's mapping
    // when `mapped`.
    TLogPicture pictureOfBytes(const QByteArray& bytes, bool mapped, std::int64_t at);
    // The part of a device rectangle on the page and inside the clip.
    plat::Rect visibleOnPage(const plat::Rect& r) const;
    // Draws a picture resized (Mitchell) into dest, resampling only the
    // part that can be seen.
    void drawResized(const QImage& picture, const plat::Rect& dest);
    void drawResized(TLogPicture picture, const plat::Rect& dest);
    void drawPictureFrame(const plat::Rect& r);
    void drawBodyPicture(const TLogPicture& picture, plat::Rect rect, bool stretch, bool keepWidth, bool frame);
    QImage rasterSymbolImage(const TSymbolImage& image, plat::COLORREF colour, plat::COLORREF background) const;
    QHash<QString, QImage> m_pictures;
    // The bytes of large pictures with their size, and per picture the one
    // drawn size kept of it (its key in m_pictures).
    QHash<QString, std::pair<QByteArray, QSize>> m_pictureBytes;
    QHash<QString, QString> m_drawnSize;
    // A picture (by its key in m_pictures) that cannot be drawn: `text`
    // names it and why. It is noted for the page being drawn each time the
    // page reaches it, and said once after the drawing.
    void pictureFailed(const QString& key, const QString& text);
    // Notes again the failure of a picture met before, when there was one.
    void pictureFailedBefore(const QString& key);

private:
    void layOutPage();
    void buildRegions();

    std::int32_t m_horizontalPpi = 0;
    QString m_lastError;
    QStringList m_pictureFailures;
    QHash<QString, QString> m_failedPictures;
    QSet<QString> m_saidFailures;
    std::unique_ptr<plat::Canvas> m_measureCanvas;
};
