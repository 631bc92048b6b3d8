#pragma once
// The screen and printer renderer of compiled logs: draws one page of a
// compiled log per call of PlayCommands onto a canvas (the viewer's page
// bitmap, the printer, the bitmaps of picture exports).
//
// A compiled log is one long strip: an optional report section, a header, a
// body whose vertical axis is depth, and a footer. The record stream is not
// divided into pages: page n is drawn by playing the whole stream with the
// clip regions of page n, laid out from the header record.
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
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace plat {
class Canvas;
}

// The largest absolute device y handed to the canvas. It only grows: a page
// taller than it doubles it until it covers the page height.
extern std::int32_t gMaxGdiCoord;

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
    // Depth under a device row of the page drawn last; plus the elevation of
    // the depth reference when `elevation`.
    double DeviceToDepth(std::int32_t deviceY, bool elevation) const;

    // Draws page CurrentPage onto Canvas. A coordinate that overflows while
    // mapping ends the page with a reported error (LastError holds it).
    void PlayCommands() override;
    // Renders page `pageIndex` (from 0) into a new 32-bit bitmap of the page
    // size at dpi pixels per inch, white where nothing is drawn. Opens the
    // log when it is not open yet and counts the pages at that resolution.
    // A page outside the log gives a white page.
    QImage RenderPage(std::int32_t pageIndex, std::int32_t dpi, bool blackAndWhite);
    // The error that ended the last page, or empty.
    const QString& LastError() const { return m_lastError; }

    // Writes the header's page height and width into the compiled-log file on
    // disk (after saving pending changes); nothing else of the file changes.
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

protected:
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

    // The canvas to measure on: Canvas, or a small bitmap of the renderer's
    // own while a log is compiled.
    plat::Canvas& measureCanvas();
    // The point size of the last font record.
    std::int32_t m_fontPointSize = 10;

private:
    void layOutPage();
    void buildRegions();

    std::int32_t m_horizontalPpi = 0;
    QString m_lastError;
    std::unique_ptr<plat::Canvas> m_measureCanvas;
};
