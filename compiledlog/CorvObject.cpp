// The renderer's frame: construction, resolution, page count and layout,
// clip regions, coordinate mapping, the state slots, the header patch and
// rendering a page into a bitmap.
#include "compiledlog/CorvObject.h"

#include "compiledlog/RecordCatalog.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "platform/Canvas.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/QPainterCanvas.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

std::int32_t gMaxGdiCoord = 0x3FFFFFFF - 1;

namespace {

// Pages a count may reach before the layout is taken as broken.
constexpr std::int32_t kMaxPages = 1000000;
// Largest page bitmap RenderPage makes (bytes): 512 MB, a sheet of about
// 60 by 230 inches at 96 pixels per inch, far beyond any printed page.
constexpr std::int64_t kMaxPageBytes = std::int64_t(1) << 29;

std::int32_t RoundPx(double v) { return plat::RoundHalfEven(v); }

double HeaderHeightOf(const TQntHeader& h, int kind)
{
    return kind == 1 ? h.Header1Height : kind == 2 ? h.Header2Height : 0.0;
}

double FooterHeightOf(const TQntHeader& h, int kind)
{
    return kind == 1 ? h.Footer1Height : kind == 2 ? h.Footer2Height : 0.0;
}

void PutF64(char* at, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        at[i] = char((bits >> (8 * i)) & 0xFF);
}

} // namespace

corv_object::corv_object(std::unique_ptr<TDeviceLibraries> libraries) : gd_object(std::move(libraries))
{
    FileName = QStringLiteral("TEMP.IN");
    header.UnitsPerInch = 1.0;
    header.VerticalScale = gLogSettings.CompileScale;
    LastPageIndex = -1;
}

corv_object::~corv_object() = default;

// ---- resolution and page count --------------------------------------------

std::int32_t corv_object::screenPpi() const
{
    return plat::Screen::pixelsPerInch();
}

void corv_object::SetResolution(std::int32_t pixelsPerInch, std::int32_t horizontalPixelsPerInch)
{
    PixelsPerInch = pixelsPerInch;
    m_horizontalPpi = horizontalPixelsPerInch > 0 ? horizontalPixelsPerInch : pixelsPerInch;
    // Every compiled log has 1.0 horizontal units per inch; a header without
    // the value is read as 1.0. A vertical scale of 0 or below cannot be
    // drawn and raises the range error, as does one beyond the scales the
    // program writes (the bounds of the scale fields and the settings).
    const double units = header.UnitsPerInch > 0 ? header.UnitsPerInch : 1.0;
    XScale = plat::CheckFinite(m_horizontalPpi / units);
    if (!(header.VerticalScale > 0))
        throw plat::RangeError("The vertical scale of the compiled log is not above 0");
    if (!ValueInBounds(header.VerticalScale, kMinScale, kMaxScale))
        throw plat::RangeError(QStringLiteral("The vertical scale of the compiled log (%1) is not %2")
                                   .arg(plat::FloatToText(header.VerticalScale), BoundsText(kMinScale, kMaxScale))
                                   .toStdString());
    YScale = plat::CheckFinite(PixelsPerInch / header.VerticalScale);
    PageHeightPx = RoundPx(header.PageHeight * PixelsPerInch);
    PageWidthPx = RoundPx(header.PageWidth * m_horizontalPpi);
}

TPageLayout corv_object::GetPageLayout() const
{
    const TQntHeader& h = header;
    const bool continuous = h.Continuous != 0;
    enum { First, Middle, Last };
    auto kindsOf = [&](int page, int& hk, int& fk) {
        if (page == First) {
            hk = h.HeaderFirst;
            fk = continuous ? (LastPageIndex > 0 ? 0 : h.FooterLast) : h.FooterFirst;
        } else if (page == Middle) {
            hk = continuous ? 0 : h.HeaderMiddle;
            fk = continuous ? 0 : h.FooterMiddle;
        } else {
            hk = continuous ? 0 : h.HeaderLast;
            fk = h.FooterLast;
        }
    };
    const std::int32_t cap = !continuous && h.CustomPageLength
                                 ? RoundPx(PixelsPerInch * plat::CheckedDiv(h.CustomPageUnits, h.VerticalScale))
                                 : 999999999;
    auto bodyOf = [&](int page) {
        int hk = 0, fk = 0;
        kindsOf(page, hk, fk);
        if (page == Last && continuous && CurrentPage == LastBodyPage)
            return PageHeightPx;
        const double H = HeaderHeightOf(h, hk);
        const double F = FooterHeightOf(h, fk);
        const double M = h.HeaderMargin * ((hk == 1 || hk == 2 ? 1 : 0) + (fk == 1 || fk == 2 ? 1 : 0));
        const std::int32_t body = PageHeightPx - RoundPx((H + F + M) * PixelsPerInch);
        return std::min(body, cap);
    };

    const int current = CurrentPage == 0 ? First : CurrentPage < LastBodyPage ? Middle : Last;
    TPageLayout out;
    int hk = 0, fk = 0;
    kindsOf(current, hk, fk);
    out.headerHeight = HeaderHeightOf(h, hk);
    out.footerHeight = FooterHeightOf(h, fk);
    out.headerSection = std::uint8_t(hk == 1 || hk == 2 ? hk : 0);
    out.footerSection = std::uint8_t(fk == 1 || fk == 2 ? fk + 2 : 0);
    out.firstBody = bodyOf(First);
    out.middleBody = bodyOf(Middle);
    out.lastBody = bodyOf(Last);
    return out;
}

TContinuousHeights corv_object::GetContinuousHeights()
{
    // Pixels at the renderer's own resolution: the viewer's renderer has the
    // screen's, a printer or export renderer its device's, so the count
    // matches the pages it draws.
    const double ppi = PixelsPerInch;
    TContinuousHeights out;
    out.report = header.Report ? header.ReportHeight * ppi : 0.0;
    out.header = HeaderHeightOf(header, header.HeaderFirst) * ppi;
    out.margin = header.HeaderMargin * ppi;
    out.footer = FooterHeightOf(header, header.FooterLast) * ppi;
    header.HeaderMiddle = 0;
    header.HeaderLast = 0;
    header.FooterFirst = 0;
    header.FooterMiddle = 0;
    return out;
}

std::int32_t corv_object::CountPages()
{
    CurrentPage = 0;
    ReportOffset = 0;
    ReportPlacement = 0;
    LastBodyPage = 0;
    LastPageIndex = -1;
    if (PageHeightPx <= 0 || PixelsPerInch <= 0)
        return 0;
    double L = std::abs(header.TopY - header.BottomY) * YScale;
    if (!std::isfinite(L))
        throw plat::RangeError("The depth range of the compiled log cannot be laid out in pages");
    const bool report = header.Report != 0;

    if (header.Continuous) {
        const TContinuousHeights c = GetContinuousHeights();
        double R = c.report;
        const double H = c.header, M = c.margin, F = c.footer;
        if (PageHeightPx < R)
            R = PageHeightPx;
        else if (PageHeightPx < R + M + H)
            R = PageHeightPx - M;
        // A report at the top of the first page keeps a margin below it, as
        // the page layout gives it; counted here too, so the last footer is
        // not cut off at the bottom of the last page.
        const bool reportAtTop = report && PageHeightPx > R + M;
        const double total = L + R + M + H + M + F + (reportAtTop ? M : 0);
        // A total of exactly n page heights fills n pages: only more than
        // half a pixel beyond them starts another page (no blank last page).
        LastPageIndex = std::max(0, plat::Ceil((total - 0.5) / PageHeightPx) - 1);
        if (report) {
            LastBodyPage = LastPageIndex > 0 ? LastPageIndex - 1 : LastPageIndex;
            if (reportAtTop) {
                ReportPlacement = 2;
                ReportOffset = RoundPx(R + M);
            } else {
                ReportPlacement = 1;
                ReportOffset = 0;
            }
        } else {
            LastBodyPage = LastPageIndex;
        }
        return LastPageIndex + 1;
    }

    // A paged log: the body heights of the three page kinds.
    LastBodyPage = 2;
    LastPageIndex = 1;
    CurrentPage = 0;
    const TPageLayout layout = GetPageLayout();
    CurrentPage = 0;
    ReportPlacement = report ? 1 : 0;
    const std::int32_t first = report ? 1 : 0;
    std::int32_t n = first;
    L -= layout.firstBody;
    while (layout.lastBody < L) {
        if (layout.middleBody <= 0 || n - first >= kMaxPages) {
            LastPageIndex = -1;
            LastBodyPage = 0;
            ReportPlacement = 0;
            // The reason as the user can act on it: a custom length that
            // holds not a pixel of depth, a page that headers, footers and
            // margins fill, or a count beyond any printable log.
            if (layout.middleBody > 0)
                throw plat::RangeError(QStringLiteral("The log would need more than %1 pages")
                                           .arg(QLocale(QLocale::English).toString(kMaxPages))
                                           .toStdString());
            if (header.CustomPageLength && !header.Continuous &&
                RoundPx(PixelsPerInch * plat::CheckedDiv(header.CustomPageUnits, header.VerticalScale)) <= 0)
                throw plat::RangeError(QStringLiteral("A custom page length of %1 depth units holds no depth at "
                                                      "the log's scale of %2 depth units per inch")
                                           .arg(QString::number(header.CustomPageUnits, 'g', 15),
                                                QString::number(header.VerticalScale, 'g', 15))
                                           .toStdString());
            throw plat::RangeError("The header, footer and margins leave no room on the page for the log body");
        }
        ++n;
        L -= layout.middleBody;
    }
    // LastBodyPage counts the log's own pages (a report page of its own is
    // not one of them), as PlayCommands compares it with the log's page.
    LastBodyPage = n - first;
    if (L > 0.5) {
        ++n;
        LastBodyPage = n - first;
    }
    LastPageIndex = n;
    return LastPageIndex + 1;
}

double corv_object::WholeLogHeight(int headerKind, int footerKind, double scale, bool withReport) const
{
    const TQntHeader& h = header;
    const double report = withReport && h.Report ? h.ReportHeight + h.HeaderMargin : 0.0;
    const double head = headerKind == 1 || headerKind == 2 ? HeaderHeightOf(h, headerKind) + h.HeaderMargin : 0.0;
    const double foot = footerKind == 1 || footerKind == 2 ? FooterHeightOf(h, footerKind) + h.HeaderMargin : 0.0;
    return plat::CheckFinite(report + head + plat::CheckedDiv(std::abs(h.TopY - h.BottomY), scale) + foot);
}

void corv_object::LayOutWholeLog(int headerKind, int footerKind, double scale, bool withReport, std::int32_t widthPx,
                                 std::int32_t heightPx)
{
    if (!(scale > 0))
        throw plat::RangeError("The scale of a whole-log picture is not above 0");
    header.Continuous = 1;
    header.CustomPageLength = 0;
    header.HeaderFirst = std::uint8_t(headerKind == 1 || headerKind == 2 ? headerKind : 0);
    header.FooterLast = std::uint8_t(footerKind == 1 || footerKind == 2 ? footerKind : 0);
    header.HeaderMiddle = header.HeaderLast = header.FooterFirst = header.FooterMiddle = 0;
    header.VerticalScale = scale;
    YScale = plat::CheckFinite(PixelsPerInch / scale);
    PageWidthPx = widthPx;
    PageHeightPx = heightPx;
    CurrentPage = 0;
    LastPageIndex = 0;
    LastBodyPage = 0;
    ReportPlacement = withReport && header.Report ? 2 : 0;
    ReportOffset = 0;
    HeaderSection = header.HeaderFirst;
}

double corv_object::DeviceToDepth(std::int32_t deviceY, bool elevation) const
{
    double d = header.TopY - (double(deviceY) - YOffset) / YScale;
    if (elevation)
        d += header.Elevation;
    return d;
}

// ---- mapping -----------------------------------------------------------------

std::int32_t corv_object::MapX(double x) const
{
    return TruncateX ? plat::Trunc(x * XScale) : plat::Trunc(x * XScale + 0.5);
}

std::int32_t corv_object::MapY(double y) const
{
    double v = std::nearbyint((header.TopY - y) * YScale);
    if (std::isnan(v))
        throw plat::RangeError("A depth cannot be mapped to the page");
    v += YOffset;
    const double m = gMaxGdiCoord;
    v = std::clamp(v, -m, m);
    return std::int32_t(v);
}

bool corv_object::MapSectionY(std::uint8_t section, double y, std::int32_t& deviceY) const
{
    if (section == 0)
        return false;
    const double ppi = PixelsPerInch;
    if (section == HeaderSection) {
        deviceY = plat::RoundHalfEven(ReportOffset + std::nearbyint(y * ppi));
        return true;
    }
    if (section == ReportSection) {
        deviceY = RoundPx(y * ppi);
        return true;
    }
    if (section == FooterSection) {
        deviceY = plat::RoundHalfEven(double(FooterTop) + std::nearbyint(y * ppi) + FooterRowShift);
        return true;
    }
    return false;
}

bool corv_object::footerBelowPage(std::uint8_t section, std::int32_t y) const
{
    return section != 0 && section == FooterSection && section != HeaderSection && section != ReportSection &&
           y >= PageHeightPx;
}

bool corv_object::mapSectionSpan(std::uint8_t section, double y1, double y2, std::int32_t& deviceY1,
                                 std::int32_t& deviceY2) const
{
    if (!MapSectionY(section, y1, deviceY1) || !MapSectionY(section, y2, deviceY2))
        return false;
    return !(footerBelowPage(section, deviceY1) && footerBelowPage(section, deviceY2));
}

// ---- pen, brush and clip helpers ---------------------------------------------

std::int32_t corv_object::penPixels(std::int32_t units) const
{
    return plat::MulDiv(units, PenScale, screenPpi());
}

plat::COLORREF corv_object::printerSafeColor(plat::COLORREF c) const
{
    if (BlackAndWhite)
        return plat::clBlack;
    if (PrinterCanvas && c != plat::clWhite && PrinterNearestColor && PrinterNearestColor(c) == plat::clWhite)
        return plat::clBlack;
    return c;
}

void corv_object::setPenColor(plat::COLORREF c)
{
    plat::Pen p = Canvas->pen();
    p.color = c;
    Canvas->setPen(p);
}

void corv_object::setBrushColor(plat::COLORREF c)
{
    plat::Brush b = Canvas->brush();
    if (b.kind == plat::BrushKind::Clear)
        b = plat::Brush::solid(c);
    else
        b.color = c;
    Canvas->setBrush(b);
}

void corv_object::setBrushClear()
{
    Canvas->setBrush(plat::Brush::clear());
}

void corv_object::applyLineBrushRule()
{
    if (Canvas->pen().style != plat::psSolid)
        Canvas->setBrush(plat::Brush::clear());
    else
        setBrushColor(Canvas->pen().color);
}

void corv_object::clipTo(const plat::Region& r)
{
    Canvas->selectClipRgn(&r);
}

void corv_object::clipNone()
{
    Canvas->selectClipRgn(nullptr);
}

// ---- state slots --------------------------------------------------------------

void corv_object::SetDrawColor(plat::COLORREF colour)
{
    if (!Canvas)
        return;
    setPenColor(colour);
    setBrushColor(colour);
}

void corv_object::SetPenStyle(std::uint8_t style)
{
    if (!Canvas)
        return;
    plat::Pen p = Canvas->pen();
    p.style = style;
    Canvas->setPen(p);
}

void corv_object::SetPenWidth(std::int32_t width)
{
    if (!Canvas)
        return;
    plat::Pen p = Canvas->pen();
    p.width = penPixels(std::max(width, 1));
    Canvas->setPen(p);
}

// ---- the page ------------------------------------------------------------------

void corv_object::layOutPage()
{
    const TQntHeader& h = header;
    const double ppi = PixelsPerInch;
    if (ReportPlacement == 1 && CurrentPage == 0) {
        // The report page: the body lies below the page.
        BodyTop = PageHeightPx + MarginPx;
        BodyBottom = FooterTop = BodyTop + 1;
        ReportSection = 5;
        HeaderSection = FooterSection = 0;
        ReportOffset = 0;
        HeaderBottom = 0;
        YOffset = 0;
        return;
    }

    ReportOffset = 0;
    const bool ownReportPage = ReportPlacement == 1;
    if (ownReportPage) {
        --CurrentPage;
        --LastPageIndex;
    }
    struct Restore {
        corv_object& o;
        bool on;
        ~Restore()
        {
            if (on) {
                ++o.CurrentPage;
                ++o.LastPageIndex;
            }
        }
    } restore{*this, ownReportPage};

    // The report at the top of the first page pushes that page's header
    // down; the first page's body is shorter by as much on every page's
    // layout, so the body continues on the next page where it stopped.
    std::int32_t firstPageReport = 0;
    if (ReportPlacement == 2)
        firstPageReport = RoundPx((h.ReportHeight + h.HeaderMargin) * ppi);
    if (ReportPlacement == 2 && CurrentPage == 0) {
        ReportOffset = firstPageReport;
        ReportSection = 5;
    } else {
        ReportSection = 0;
    }
    MarginPx = RoundPx(ppi * h.HeaderMargin);

    TPageLayout layout = GetPageLayout();
    FooterSection = layout.footerSection;
    HeaderSection = layout.headerSection;
    if (ReportPlacement == 2) {
        layout.firstBody -= firstPageReport;
        layout.headerHeight += ReportOffset / ppi;
    }

    const std::int32_t footer = RoundPx(ppi * layout.footerHeight);
    FooterTop = PageHeightPx - footer;
    if (footer <= 0)
        FooterSection = 0;

    const std::int32_t top = layout.headerHeight > 0 ? RoundPx((layout.headerHeight + h.HeaderMargin) * ppi)
                             : CurrentPage == 0 ? BodyTopWithoutHeader
                                                : 0;
    HeaderBottom = RoundPx(layout.headerHeight * ppi);
    BodyTop = top;

    std::int64_t yOffset = top;
    if (CurrentPage > 0)
        yOffset = std::int64_t(top) - layout.firstBody - std::int64_t(CurrentPage - 1) * layout.middleBody;
    if (yOffset < std::numeric_limits<std::int32_t>::min() || yOffset > std::numeric_limits<std::int32_t>::max())
        throw plat::RangeError("The page lies too far down the log");
    YOffset = std::int32_t(yOffset);

    if (CurrentPage < LastBodyPage) {
        const std::int32_t body = CurrentPage == 0 ? layout.firstBody : layout.middleBody;
        BodyBottom = std::min<std::int64_t>(FooterTop - (footer > 0 ? MarginPx : 0), std::int64_t(top) + body);
    } else {
        BodyBottom = MapY(h.BottomY);
        if (h.Continuous) {
            FooterTop = plat::RoundHalfEven(double(BodyBottom) + MarginPx);
            // A footer that would run past the bottom of a page before the
            // last goes whole onto the next page.
            if (CurrentPage < LastPageIndex && FooterTop + footer > PageHeightPx)
                FooterSection = 0;
        }
        if (FooterTop < 0)
            FooterTop = 0;
    }
}

void corv_object::buildRegions()
{
    auto rect = [](std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
        auto c = [](std::int64_t v) {
            return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min() / 2,
                                                std::numeric_limits<int>::max() / 2));
        };
        return plat::Region::fromRect(plat::Rect{c(l), c(t), c(r), c(b)});
    };
    BodyClip = rect(0, BodyTop, PageWidthPx, BodyBottom);
    BodyClipInclusive = rect(0, BodyTop, PageWidthPx, std::int64_t(BodyBottom) + 1);
    PageClip = rect(0, 0, PageWidthPx, PageHeightPx);
    const std::int64_t bandTop = std::max<std::int64_t>(std::int64_t(BodyTop) - MarginPx, 0);
    const std::int64_t bandBottom =
        std::min<std::int64_t>(std::int64_t(BodyBottom) + MarginPx + 1, std::int64_t(PageHeightPx));
    BandClip = rect(0, bandTop, PageWidthPx, bandBottom);
    ColumnClip = rect(0, bandTop, PageWidthPx, std::int64_t(FooterTop) - 1);
}

void corv_object::PlayCommands()
{
    m_lastError.clear();
    m_pictureFailures.clear();
    m_playStopReason.clear();
    if (!Canvas)
        return;
    BlackAndWhite = ForceBlackAndWhite || (gLogSettings.CorscopeBlackAndWhite && PrinterCanvas);
    PenScale = FixedPenScale > 0           ? FixedPenScale
               : PrinterCanvas ? plat::MulDiv(PixelsPerInch, 2, 3)
                               : plat::MulDiv(PixelsPerInch, 3, 4);
    setBrushClear();
    PlatformNT = true;
    PlatformNTMinorZero = false;
    if (!(header.MaxX > 0))
        return; // an empty log draws nothing

    struct Cleanup {
        corv_object& o;
        ~Cleanup()
        {
            if (o.Canvas)
                o.Canvas->selectClipRgn(nullptr);
            o.BodyClip = o.BodyClipInclusive = o.PageClip = o.BandClip = o.ColumnClip = plat::Region();
        }
    } cleanup{*this};

    try {
        layOutPage();
        buildRegions();
        while (gMaxGdiCoord < PageHeightPx && gMaxGdiCoord < std::numeric_limits<std::int32_t>::max() / 2)
            gMaxGdiCoord *= 2;
        gd_object::PlayCommands();
    } catch (const plat::RangeError& e) {
        // A coordinate that does not fit the device ends the page; what was
        // drawn stays drawn.
        m_lastError = QStringLiteral("Page %1 of %2 could not be drawn completely: %3")
                          .arg(CurrentPage + 1)
                          .arg(FileName, QString::fromUtf8(e.what()));
        ShowWarning(m_lastError);
    } catch (const plat::FormatError& e) {
        // So does a damaged record; its message names the file and the record.
        m_lastError = QStringLiteral("Page %1 of %2 could not be drawn completely: %3")
                          .arg(CurrentPage + 1)
                          .arg(FileName, e.message());
        ShowWarning(m_lastError);
    }
    // The pictures the page could not draw: each said once while the log is
    // shown (a repaint does not repeat it), and the page's error for every
    // output that draws it.
    if (!m_pictureFailures.isEmpty()) {
        for (const QString& text : std::as_const(m_pictureFailures))
            if (!m_saidFailures.contains(text)) {
                m_saidFailures.insert(text);
                ShowWarning(text);
            }
        if (m_lastError.isEmpty())
            m_lastError = m_pictureFailures.join(QStringLiteral("\r\n"));
    }
}

QImage corv_object::RenderPage(std::int32_t pageIndex, std::int32_t dpi, bool blackAndWhite)
{
    m_lastError.clear();
    if (Size() == 0 && !OpenCompiledLog())
        return QImage();
    plat::Canvas* const keepCanvas = Canvas;
    const bool keepPrinter = PrinterCanvas;
    const bool keepBw = ForceBlackAndWhite;
    try {
        SetResolution(dpi);
        CountPages();
    } catch (const plat::RangeError& e) {
        m_lastError = QStringLiteral("The pages of %1 cannot be laid out: %2").arg(FileName, QString::fromUtf8(e.what()));
        ShowWarning(m_lastError);
        return QImage();
    }
    if (PageWidthPx <= 0 || PageHeightPx <= 0 ||
        std::int64_t(PageWidthPx) * PageHeightPx * 4 > kMaxPageBytes) {
        m_lastError = QStringLiteral("The page size of %1 cannot be drawn at %2 pixels per inch")
                          .arg(FileName)
                          .arg(dpi);
        ShowWarning(m_lastError);
        return QImage();
    }
    plat::BitmapCanvas bitmap(PageWidthPx, PageHeightPx, dpi);
    Canvas = &bitmap;
    PrinterCanvas = false;
    ForceBlackAndWhite = blackAndWhite;
    CurrentPage = pageIndex;
    bool changed = false;
    if (pageIndex >= 0 && pageIndex <= LastPageIndex) {
        try {
            PlayCommands();
        } catch (const FileAccessError& e) {
            // The log changed on disk while the page was drawn: no page is
            // better than one drawn from what was no longer there.
            m_lastError = e.message();
            ShowWarning(m_lastError);
            changed = true;
        }
    }
    Canvas = keepCanvas;
    PrinterCanvas = keepPrinter;
    ForceBlackAndWhite = keepBw;
    HideStatus();
    if (changed)
        return QImage();
    // The page shares the bitmap's pixels, which are its own once the
    // bitmap is gone: no copy of the whole page.
    return bitmap.image();
}

// ---- header patch ------------------------------------------------------------

void corv_object::PatchFileHeader()
{
    QString unsaved;
    if (!SaveIfChanged(&unsaved))
        throw FileAccessError(unsaved);
    // Only the header record is read, and only the page size in it is
    // changed: the log is copied in blocks through the safe writer with
    // those 16 bytes replaced, never held whole.
    constexpr int kHeadBytes = 4 + 96 + 8;
    QByteArray head;
    QString why;
    if (!plat::ReadRegularFileHead(FileName, head, kHeadBytes, &why))
        throw FileAccessError(QStringLiteral("Unable to open the compiled log %1: %2").arg(FileName, why));
    if (head.size() < 4)
        throw FileAccessError(QStringLiteral("The compiled log %1 has no header record").arg(FileName));
    const auto u16 = [&](int at) { return std::uint16_t(std::uint8_t(head[at]) | (std::uint8_t(head[at + 1]) << 8)); };
    const std::uint16_t tag = u16(0);
    const std::uint16_t length = u16(2);
    int heightAt = -1, widthAt = -1;
    if (tag == qnt::tagHeader302 || tag == qnt::tagHeader303) {
        heightAt = 88;
        widthAt = 96;
    } else if (tag == qnt::tagHeader301 || tag == qnt::tagHeader300) {
        heightAt = 65;
        widthAt = 73;
    } else {
        return; // not a header we know: nothing changes
    }
    if (length < widthAt + 8 || head.size() < 4 + widthAt + 8)
        throw FileAccessError(QStringLiteral("The header record of the compiled log %1 is too short").arg(FileName));
    QByteArray size(widthAt + 8 - heightAt, '\0');
    PutF64(size.data(), header.PageHeight);
    PutF64(size.data() + (widthAt - heightAt), header.PageWidth);
    QString error;
    if (!plat::PatchRegularFile(FileName, 4 + heightAt, size, plat::kCompiledLogRead, &error))
        throw FileAccessError(QStringLiteral("Unable to write the compiled log %1: %2").arg(FileName, error));
    // The patched file is the log this renderer shows from now on.
    AdoptRewrittenFile();
}
