#include "plotfile/QWGeomira.h"

#include "pagelayout/QWRScripter.h"

#include "foundation/LibraryError.h"
#include "foundation/Messages.h"
#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWPageOutput.h"
#include "pagelayout/QWSetupDlg.h"
#include "platform/FileRead.h"
#include "plotfile/GeomiraFrm.h"
#include "pagelayout/QWRScripter.h"
#include "pagelayout/QWTempFiles.h"
#include "pagelayout/QWTricks.h"
#include "plotfile/PlotCanvas.h"
#include "platform/Numeric.h"
#include "platform/Responder.h"
#include "platform/QPainterCanvas.h"

#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace qw {

namespace {

TPlotFileSearch& Search()
{
    static TPlotFileSearch search;
    return search;
}

// A library name the renderer can open: the default, when its file exists.
QString Library(const QString& name) { return QFileInfo::exists(name) ? name : QString(); }

// What both renderings of a plot object tell the plot player: the file,
// the canvas, the device resolution, the pattern scaling and the fill.
void PreparePlayer(pfw::pfw2can_object& plot, const TQWGeomira& g, const TDraw& T, plat::Canvas& canvas)
{
    plot.LayerFilter = true;
    plot.Canvas = &canvas;
    plot.PlotFileName = g.WorkingFile;
    plot.PixelsPerInchX = T.XResolution;
    plot.PixelsPerInchY = T.YResolution;
    plot.FixedPatternScale = g.FixedPattern;
    plot.PatternScaleX = g.PatternFactorX;
    plot.PatternScaleY = g.PatternFactorY;
    plot.NoFill = g.Monochrome;
}

// Sets a field, marking the object changed only when the value differs.
template <class T>
void Update(T& field, T value, bool& changed)
{
    if (field != value) {
        field = value;
        changed = true;
    }
}

struct Hourglass {
    Hourglass()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::platformName() != "offscreen")
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            active = false;
    }
    ~Hourglass()
    {
        if (active)
            QGuiApplication::restoreOverrideCursor();
    }
    bool active = true;
};

// The cache with white made transparent, for drawing it 1:1.
QImage WhiteTransparent(const QImage& cache)
{
    QImage out = cache.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
    }
    return out;
}

// A value for the document: NaN and infinity never reach a file.
double Finite(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// A margin in inches as page units, held to a sane range (a document may
// hold any value).
int MarginUnits(double inches)
{
    const double v = inches * 100;
    return std::isfinite(v) ? plat::RoundHalfEven(std::clamp(v, -1e7, 1e7)) : 0;
}

} // namespace

void SetPlotFileSearch(TPlotFileSearch search) { Search() = std::move(search); }

TQWGeomira::TQWGeomira(int layerId, int typeId) : TQWRectangle(layerId, typeId)
{
    const TDrawDefaults& d = DrawDefaults();
    FillType = 0;
    BrushStyle = 1;
    BrushColor = plat::clWhite;
    Pen = TQWPen{d.PfwPenStyle, d.PfwPenWidth, d.PfwPenColor};
    Clip = d.PfwClip;
    Monochrome = d.PfwMono;
    FixedPattern = d.FixedPatternScaling;
    PatternFactorX = d.HorizontalPatternFactor;
    PatternFactorY = d.VerticalPatternFactor;
    // The dialog shows the scales in the page's units to begin with.
    if (OptionsHost().PageUnits)
        Units = std::uint8_t(OptionsHost().PageUnits() == 1 ? 1 : 0);
    Changed = true;
}

TQWGeomira::~TQWGeomira()
{
    if (Embedded && !WorkingFile.isEmpty())
        QFile::remove(WorkingFile);
}

bool TQWGeomira::HasFile() const { return Embedded || QFileInfo::exists(PlotName); }

void TQWGeomira::LoadPlotFile(const QString& name)
{
    QString file = name;
    if (!Embedded && !QFileInfo::exists(file)) {
        const QString question =
            QStringLiteral("The file [") + name + QStringLiteral("] can't be found.\r\nDo you want to search?");
        if (ShowNotifier(nkConfirmation, question) && Search()) {
            const QString chosen = Search()(name);
            if (!chosen.isEmpty()) {
                LinkReplaced = LinkReplaced || chosen.compare(name, Qt::CaseInsensitive) != 0;
                file = chosen;
            }
        }
    }
    if (file.compare(PlotName, Qt::CaseInsensitive) != 0) {
        PlotName = file;
        if (!Embedded)
            WorkingFile = file;
    }
    Extent.XMin = 1e27;
    Extent.XMax = -1e27;
    pfw::g_primal_object reader{QString(), QString()};
    const bool ok = reader.OpenPlotFile(WorkingFile);
    reader.IsOpen = false;
    if (!ok)
        throw pfw::EPlotFileError(reader.Refusal);
    Extent = reader.PlotDimensions;
    Changed = true;
}

void TQWGeomira::SetEmbedded(bool on)
{
    if (WorkingFile.isEmpty())
        WorkingFile = PlotName;
    if (on == Embedded)
        return;
    if (on) {
        QString why;
        const QString copy = CopyToTempFile(PlotName, &why);
        if (copy.isEmpty())
            throw pfw::EPlotFileError(QStringLiteral("Cannot copy \"%1\" to a temporary file. %2").arg(PlotName, why));
        WorkingFile = copy;
    } else {
        if (!WorkingFile.isEmpty() && WorkingFile != PlotName)
            QFile::remove(WorkingFile);
        WorkingFile = PlotName;
    }
    Embedded = on;
    Changed = true;
}

void TQWGeomira::SetFixedPattern(bool on)
{
    Update(FixedPattern, on, Changed);
}

void TQWGeomira::SetPatternFactorX(double v)
{
    Update(PatternFactorX, v, Changed);
}

void TQWGeomira::SetPatternFactorY(double v)
{
    Update(PatternFactorY, v, Changed);
}

int TQWGeomira::PrepareBitmap(QImage& bitmap, int width, int height)
{
    int factor = 1;
    Reduced = false;
    std::int64_t w = std::max(width, 1), h = std::max(height, 1);
    while (w * h > 8388608) {
        w /= 2;
        h /= 2;
        factor *= 2;
        Reduced = true;
    }
    bitmap = QImage(int(std::max<std::int64_t>(w, 1)), int(std::max<std::int64_t>(h, 1)), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    CacheFactor = factor;
    return factor;
}

namespace {

// Why the plot file `file` (shown as `name`, when it has one) cannot be
// drawn: gone, no regular file, or no plot file of the version read.
QString UnreadablePlotText(const QString& file, const QString& name)
{
    QString why;
    if (!QFileInfo::exists(file))
        why = QStringLiteral("The file does not exist.");
    else if (plat::IsRegularFile(file, &why) || why.isEmpty())
        why = QStringLiteral("It is not a plot file of the version read.");
    return QStringLiteral("The plot file \"%1\" cannot be drawn: %2").arg(name.isEmpty() ? file : name, why);
}

} // namespace

void TQWGeomira::DrawMissing(plat::Canvas& c, int width, int height) const
{
    plat::Font f;
    f.face = QStringLiteral("Arial");
    f.height = -plat::MulDiv(16, c.dpiY(), 72);
    c.setFont(f);
    c.setTextAlign(plat::TA_CENTER | plat::TA_BASELINE);
    c.setBkMode(plat::bkTransparent);
    c.setTextColor(plat::clBlack);
    c.textOut(width / 2, height / 2, QStringLiteral("Pfw Missing"));
    c.setPen(plat::Pen{plat::psSolid, 2, 0x0000FF});
    c.setBrush(plat::Brush::clear());
    c.rectangle(1, 1, width - 2, height - 2);
}

void TQWGeomira::RenderToBitmap(TDraw& T, QImage& bitmap)
{
    const bool exists = QFileInfo::exists(WorkingFile);
    // A missing file keeps the picture drawn before; with none, or when that
    // picture is itself the missing-file frame, the frame fills the box at
    // the present zoom.
    if (!exists && !bitmap.isNull() && !ShowsMissing)
        return;
    // A file whose dimensions could not be read when it was taken (a
    // document read while it was damaged or away): read them now, and give
    // the reason when they still cannot be.
    QString unreadable;
    if (exists && Extent.XMin == 1e27 && Extent.XMax == -1e27) {
        try {
            pfw::g_primal_object reader{QString(), QString()};
            const bool ok = reader.OpenPlotFile(WorkingFile);
            reader.IsOpen = false;
            if (ok)
                Extent = reader.PlotDimensions;
            else
                unreadable = reader.Refusal;
        } catch (const pfw::EPlotFileError& e) {
            unreadable = e.message();
        }
    }
    CacheZoom = T.Zoom;
    const double dx = Extent.XMax - Extent.XMin, dy = Extent.YMax - Extent.YMin;
    const int mx = T.WidthToDevice(MarginUnits(HMargin));
    const int my = T.HeightToDevice(MarginUnits(VMargin));
    int r = 1;
    if (AutoScale || !exists) {
        TRect dr;
        NormalizeRect(T.RectToDevice(Bounds), dr);
        const int W = std::max(1, dr.right - dr.left - 2 * mx), H = std::max(1, dr.bottom - dr.top - 2 * my);
        r = PrepareBitmap(bitmap, W + 1, H + 1);
        if (exists)
            FitScales(T, W, H);
    } else {
        const double w = dx / XScale * 100, h = dy / YScale * 100;
        const int pw = std::isfinite(w) ? plat::RoundHalfEven(std::clamp(w, 0.0, 1e8)) + 1 : 1;
        const int ph = std::isfinite(h) ? plat::RoundHalfEven(std::clamp(h, 0.0, 1e8)) + 1 : 1;
        TRect d;
        NormalizeRect(T.RectToDevice(TRect{0, 0, pw, ph}), d);
        r = PrepareBitmap(bitmap, d.right + 1, d.bottom + 1);
    }
    plat::BitmapCanvas canvas(bitmap.width(), bitmap.height(), T.XResolution);
    ShowsMissing = false;
    if (!unreadable.isEmpty()) {
        DrawMissing(canvas, bitmap.width(), bitmap.height());
        ShowsMissing = true;
        Changed = false;
        bitmap = canvas.image().convertToFormat(QImage::Format_RGB32);
        ReportDrawFailure(unreadable);
        return;
    }
    if (!exists || pfw::PlotFileVersion(WorkingFile) != pfw::CurrentVersion() || !(dx > 0 || dy > 0)) {
        DrawMissing(canvas, bitmap.width(), bitmap.height());
        ShowsMissing = true;
        bitmap = canvas.image().convertToFormat(QImage::Format_RGB32);
        if (pfw::PlotFileVersion(WorkingFile) != pfw::CurrentVersion())
            ReportDrawFailure(UnreadablePlotText(WorkingFile, PlotName));
        return; // the changed flag stays set
    }
    Hourglass busy;
    QString failure;
    try {
        const TDrawDefaults& d = DrawDefaults();
        pfw::pfw2can_object plot(Library(d.PatternFile), Library(d.SymbolFile));
        PreparePlayer(plot, *this, T, canvas);
        plot.ClipRect = plat::Rect{0, 0, bitmap.width(), bitmap.height()};
        VertExag = YScale != 0 ? XScale / YScale : 1;
        plot.VerticalExaggeration = VertExag;
        plot.Landscape = dx >= dy;
        const double zoom = std::max(1, T.Zoom);
        plot.ScaleX = XScale * 100 * r / zoom;
        plot.ScaleY = YScale * 100 * r / zoom;
        plot.OffsetX = plot.OffsetY = 0;
        if (plot.Play()) {
            Changed = false;
            for (const QString& f : plot.PictureFailures)
                ReportDrawFailure(f);
        } else {
            failure = plot.Refusal;
        }
    } catch (const pfw::EPlotFileError& e) {
        failure = e.message();
    } catch (const ELibraryError& e) {
        // The plot is drawn without the library; the reason is given once.
        Changed = false;
        ReportDrawFailure(e.message());
    }
    if (!failure.isEmpty()) {
        // A plot that cannot be read: the missing-file frame in place of what
        // was drawn before the damage, and the reason once. The frame stands
        // for this zoom and this state of the object, as a drawing would.
        plat::BitmapCanvas frame(bitmap.width(), bitmap.height(), T.XResolution);
        DrawMissing(frame, bitmap.width(), bitmap.height());
        ShowsMissing = true;
        Changed = false;
        bitmap = frame.image().convertToFormat(QImage::Format_RGB32);
        ReportDrawFailure(failure);
        return;
    }
    bitmap = canvas.image().convertToFormat(QImage::Format_RGB32);
}

void TQWGeomira::FitScales(TDraw& T, int width, int height)
{
    const double dx = Extent.XMax - Extent.XMin, dy = Extent.YMax - Extent.YMin;
    TRect back;
    NormalizeRect(T.RectToLogical(TRect{0, 0, width, height}), back);
    const double Wp = back.right - back.left - 1, Hp = back.bottom - back.top - 1;
    if (Wp > 0 && Hp > 0) {
        XScale = dx / (Wp / 100);
        YScale = dy / (Hp / 100);
        if (EqualScale)
            XScale = YScale = std::max(XScale, YScale);
    }
}

TRect TQWGeomira::MissingFrameRect(TDraw& T) const
{
    // Where the window shows the frame: its picture inside the margins,
    // from the bottom-left corner.
    TRect dr;
    NormalizeRect(T.RectToDevice(Bounds), dr);
    const int mx = T.WidthToDevice(MarginUnits(HMargin));
    const int my = T.HeightToDevice(MarginUnits(VMargin));
    const int W = std::max(1, dr.right - dr.left - 2 * mx), H = std::max(1, dr.bottom - dr.top - 2 * my);
    return TRect{dr.left + mx, dr.bottom - my - (H + 1), dr.left + mx + W + 1, dr.bottom - my};
}

void TQWGeomira::RenderVectors(TDraw& T)
{
    if (!T.Canvas)
        return;
    plat::Canvas& c = *T.Canvas;
    TRect D;
    NormalizeRect(T.RectToDevice(Bounds), D);
    c.saveDC();
    if (Clip)
        c.intersectClipRect(plat::Rect{D.left, D.top, D.right, D.bottom});
    const double dx = Extent.XMax - Extent.XMin, dy = Extent.YMax - Extent.YMin;
    // Missing, unreadable, of another version or damaged: the missing-file
    // frame where the window shows it, and nothing of the plot. The file is
    // read through once without drawing, so a damage found late does not
    // leave the part before it on the paper.
    const auto frame = [&](const QString& why) {
        const TRect f = MissingFrameRect(T);
        c.setWorldTransform(plat::XForm{1, 0, 0, 1, double(f.left), double(f.top)});
        DrawMissing(c, f.right - f.left, f.bottom - f.top);
        if (!why.isEmpty())
            ReportDrawFailure(why);
        c.restoreDC(-1);
    };
    // A printout never leaves the plot out without a word.
    if (pfw::PlotFileVersion(WorkingFile) != pfw::CurrentVersion())
        return frame(UnreadablePlotText(WorkingFile, PlotName));
    if (!(dx > 0 || dy > 0))
        return frame({});
    try {
        pfw::g_primal_object check{QString(), QString()};
        check.FileName = WorkingFile;
        check.DrawRecords = false;
        if (!check.Play())
            return frame(check.Refusal);
    } catch (const pfw::EPlotFileError& e) {
        return frame(e.message());
    }
    // Automatic scales fit the plot to the box as the printer draws it, also
    // for a plot never drawn on the screen.
    if (AutoScale)
        FitScales(T, std::max(1, D.right - D.left - 2 * T.WidthToDevice(MarginUnits(HMargin))),
                  std::max(1, D.bottom - D.top - 2 * T.HeightToDevice(MarginUnits(VMargin))));
    Hourglass busy;
    try {
        const TDrawDefaults& d = DrawDefaults();
        pfw::pfw2can_object plot(Library(d.PatternFile), Library(d.SymbolFile));
        PreparePlayer(plot, *this, T, c);
        plot.ScaleX = T.Zoom * XScale / 100;
        plot.ScaleY = T.Zoom * YScale / 100;
        plot.ClipRect = plat::Rect{D.left, std::max(0, D.top), D.right, D.bottom};
        plot.VerticalExaggeration = plot.ScaleY != 0 ? plot.ScaleX / plot.ScaleY : 1;
        plot.Landscape = dx >= dy;
        plot.OffsetX = double(D.left) / std::max(1, T.XResolution) + HMargin;
        plot.OffsetY = VMargin;
        if (!plot.Play())
            return frame(plot.Refusal);
        for (const QString& f : plot.PictureFailures)
            ReportDrawFailure(f);
    } catch (const pfw::EPlotFileError& e) {
        return frame(e.message());
    } catch (const ELibraryError& e) {
        ReportDrawFailure(e.message());
    }
    c.restoreDC(-1);
}

void TQWGeomira::Draw(TDraw& T)
{
    if (!T.Canvas)
        return;
    plat::Canvas& c = *T.Canvas;
    const bool selected = Selected;
    Selected = false;
    const TQWPen pen = Pen;
    Pen.style = plat::psClear;
    TQWRectangle::Draw(T);
    Pen = pen;
    TRect dr;
    NormalizeRect(T.RectToDevice(Bounds), dr);
    const bool printer = dynamic_cast<TPrinterDraw*>(&T) != nullptr;
    const bool exporting = dynamic_cast<TExportDraw*>(&T) != nullptr;
    if (printer) {
        RenderVectors(T);
    } else {
        // The cache drawn at another zoom than its own is stretched by this.
        double stretch = 1.0;
        // An export renders apart at its own size: the screen's cache, and
        // what tells how it is drawn, stay as they were for the screen.
        QImage exported;
        struct ScreenCache {
            TQWGeomira& o;
            bool keep;
            int zoom;
            int factor;
            bool reduced, missing, changed;
            ~ScreenCache()
            {
                if (!keep)
                    return;
                o.CacheZoom = zoom;
                o.CacheFactor = factor;
                o.Reduced = reduced;
                o.ShowsMissing = missing;
                o.Changed = changed;
            }
        } screenCache{*this, exporting, CacheZoom, CacheFactor, Reduced, ShowsMissing, Changed};
        if (exporting) {
            exported = Cache; // the picture drawn before, for a file gone missing
            RenderToBitmap(T, exported);
        } else if (CacheZoom != T.Zoom || Changed) {
            // A zoom change in the window shows the cache stretched at once
            // and renders it at the new zoom when the window is idle: a plot
            // of a million lines takes half a second to render.
            if (!Changed && T.DeferWork && !Cache.isNull() && !ShowsMissing && CacheZoom > 0) {
                stretch = double(T.Zoom) / CacheZoom;
                m_zoomPending = true;
                T.DeferWork();
            } else {
                RenderToBitmap(T, Cache);
            }
        }
        const QImage& shown = exporting ? exported : Cache;
        if (!shown.isNull()) {
            c.saveDC();
            if (Clip)
                c.intersectClipRect(plat::Rect{dr.left, dr.top, dr.right, dr.bottom});
            const int mx = T.WidthToDevice(MarginUnits(HMargin));
            const int my = T.HeightToDevice(MarginUnits(VMargin));
            if (Reduced) {
                if (AutoScale) {
                    TRect inner;
                    NormalizeRect(T.RectToDevice(TRect{Bounds.left + MarginUnits(HMargin),
                                                       Bounds.top + MarginUnits(VMargin),
                                                       Bounds.right - MarginUnits(HMargin),
                                                       Bounds.bottom - MarginUnits(VMargin)}),
                                  inner);
                    pfw::DrawBitmapStretched(c, shown, inner.left, inner.top, inner.right - inner.left,
                                             inner.bottom - inner.top);
                } else {
                    // Custom scales keep their size: the reduced picture is
                    // stretched back by its factor from the bottom-left corner.
                    const int w = int(std::lround(shown.width() * CacheFactor * stretch)),
                              h = int(std::lround(shown.height() * CacheFactor * stretch));
                    pfw::DrawBitmapStretched(c, WhiteTransparent(shown), dr.left + mx, dr.bottom - my - h, w, h);
                }
            } else {
                const QImage picture = WhiteTransparent(shown);
                const int w = int(std::lround(picture.width() * stretch)),
                          h = int(std::lround(picture.height() * stretch));
                c.stretchDraw(plat::Rect{dr.left + mx, dr.bottom - my - h, dr.left + mx + w, dr.bottom - my}, picture);
            }
            c.restoreDC(-1);
        }
    }
    Selected = selected;
    if (Pen.style != plat::psClear) {
        c.setPen(Pen);
        c.setBrush(plat::Brush::clear());
        c.rectangle(plat::Rect{dr.left, dr.top, dr.right, dr.bottom});
    }
    DrawHandlesIfSelected(T);
}

bool TQWGeomira::FinishDeferredDrawing()
{
    if (!m_zoomPending)
        return false;
    m_zoomPending = false;
    Changed = true;
    return true;
}

void TQWGeomira::EndHandleDrag(TDraw& draw)
{
    TQWRectangle::EndHandleDrag(draw);
    Changed = true;
}

void TQWGeomira::WriteData(TQWWriter& w)
{
    TQWRectangle::WriteData(w);
    w.WriteString(QStringLiteral("AUTOSCALE"));
    w.WriteBoolean(AutoScale);
    w.WriteString(QStringLiteral("XSCALE"));
    w.WriteFloat(Finite(XScale, 100));
    w.WriteString(QStringLiteral("YSCALE"));
    w.WriteFloat(Finite(YScale, 100));
    w.WriteString(QStringLiteral("UNITS"));
    w.WriteInteger(Units);
    w.WriteString(QStringLiteral("CLIP"));
    w.WriteBoolean(Clip);
    w.WriteString(QStringLiteral("MONOCHROME"));
    w.WriteBoolean(Monochrome);
    w.WriteString(QStringLiteral("EQUALSCALE"));
    w.WriteBoolean(EqualScale);
    w.WriteString(QStringLiteral("VERTEXAG"));
    w.WriteFloat(Finite(VertExag, 1));
    w.WriteString(QStringLiteral("NAME"));
    w.WriteString(Embedded ? QFileInfo(PlotName).fileName() : PlotName);
    w.WriteString(QStringLiteral("HMARGIN"));
    w.WriteFloat(Finite(HMargin, 0));
    w.WriteString(QStringLiteral("VMARGIN"));
    w.WriteFloat(Finite(VMargin, 0));
    w.WriteString(QStringLiteral("FIXEDPAT"));
    w.WriteBoolean(FixedPattern);
    w.WriteString(QStringLiteral("FIXEDPAT_HORZ"));
    w.WriteFloat(Finite(PatternFactorX, 1));
    w.WriteString(QStringLiteral("FIXEDPAT_VERT"));
    w.WriteFloat(Finite(PatternFactorY, 1));
    if (Embedded) {
        // The embedded bytes as they were read or copied, byte for byte.
        // The copy in the temporary folder was bounded when it was made; it
        // is read under the same limit.
        QByteArray bytes;
        const bool copied = plat::ReadRegularFile(WorkingFile, bytes, plat::kTempCopyRead);
        if (!copied && m_embeddedRead)
            bytes = m_embeddedBytes;
        if (copied || m_embeddedRead) {
            w.WriteString(QStringLiteral("EMBEDDED"));
            w.WriteInteger(std::int32_t(bytes.size()));
            w.WriteRaw(bytes);
        }
    }
}

bool TQWGeomira::ReadKey(TQWReader& r, const QString& key)
{
    if (key == QLatin1String("AUTOSCALE"))
        AutoScale = r.ReadBoolean();
    else if (key == QLatin1String("XSCALE"))
        XScale = r.ReadFloat();
    else if (key == QLatin1String("YSCALE"))
        YScale = r.ReadFloat();
    else if (key == QLatin1String("UNITS"))
        Units = std::uint8_t(r.ReadInteger());
    else if (key == QLatin1String("CLIP"))
        Clip = r.ReadBoolean();
    else if (key == QLatin1String("MONOCHROME"))
        Monochrome = r.ReadBoolean();
    else if (key == QLatin1String("EQUALSCALE"))
        EqualScale = r.ReadBoolean();
    else if (key == QLatin1String("VERTEXAG"))
        VertExag = r.ReadFloat();
    else if (key == QLatin1String("NAME")) {
        PlotName = r.ReadString();
        m_readFolder = r.Folder;
    }
    else if (key == QLatin1String("HMARGIN"))
        HMargin = r.ReadFloat();
    else if (key == QLatin1String("VMARGIN"))
        VMargin = r.ReadFloat();
    else if (key == QLatin1String("FIXEDPAT"))
        FixedPattern = r.ReadBoolean();
    else if (key == QLatin1String("FIXEDPAT_HORZ"))
        PatternFactorX = r.ReadFloat();
    else if (key == QLatin1String("FIXEDPAT_VERT"))
        PatternFactorY = r.ReadFloat();
    else if (key == QLatin1String("EMBEDDED")) {
        const std::int32_t count = r.ReadInteger();
        if (count < 0 || count > r.Remaining())
            throw EFilerError(QString::fromLatin1(kStreamReadError));
        m_embeddedBytes = r.ReadRaw(count);
        m_embeddedRead = true;
    } else
        return TQWRectangle::ReadKey(r, key);
    return true;
}

bool TQWGeomira::ReadData(TQWReader& r)
{
    if (!TQWGObject::ReadData(r))
        return false;
    // The working copy of an embedded plot; a linked plot is played where it
    // is. A plot that cannot be found or read keeps its object (and every
    // value it was stored with) and draws the missing-file frame.
    Embedded = m_embeddedRead;
    if (Embedded) {
        WorkingFile = SaveStreamToTempFile(m_embeddedBytes, QStringLiteral(".pfw"));
    }
    // An embedded plot's name only names its bytes; a linked one is taken
    // from the document's folder.
    const QString stored = Embedded ? PlotName : LinkedFileName(PlotName, m_readFolder);
    PlotName.clear();
    try {
        // A linked file that cannot be found is asked for (LoadPlotFile
        // offers the search); without one chosen the object keeps its name
        // and draws the missing-file frame.
        LoadPlotFile(stored);
    } catch (const pfw::EPlotFileError&) {
        if (PlotName.isEmpty())
            PlotName = stored;
    }
    if (!Embedded)
        WorkingFile = PlotName;
    UpdateGeometry();
    Changed = true;
    return true;
}

bool TQWGeomira::EditOptions(const TPoint& screenPoint)
{
    if (!TQWGObject::EditOptions(screenPoint))
        return false;
    TDrawDefaults& d = DrawDefaults();
    d.PfwClip = Clip;
    d.PfwMono = Monochrome;
    d.PfwHorzMargin = HMargin;
    d.PfwVertMargin = VMargin;
    d.PfwPenStyle = std::uint8_t(Pen.style);
    d.PfwPenWidth = Pen.width;
    d.PfwPenColor = Pen.color;
    d.FixedPatternScaling = FixedPattern;
    d.HorizontalPatternFactor = PatternFactorX;
    d.VerticalPatternFactor = PatternFactorY;
    return true;
}

std::unique_ptr<TQWGeomira> CreateGeomiraObject(const QString& plotFile, int layerId, int left, int top, int right,
                                                int bottom)
{
    auto o = std::make_unique<TQWGeomira>(layerId);
    o->SetBounds(TRect{left, top, right, bottom});
    try {
        o->LoadPlotFile(plotFile);
    } catch (const pfw::EPlotFileError& e) {
        qw::ShowWarning(e.message());
        return nullptr;
    }
    return o;
}

TQWGeomira* PlacePlotFile(TQWPage& page, const QString& plotFile)
{
    const int layer = page.Layers.ActiveId();
    if (layer < 0)
        return nullptr;
    auto o = CreateGeomiraObject(plotFile, layer, 100, 100, 700, 700);
    if (!o)
        return nullptr;
    TQWGeomira* placed = o.release();
    page.Objects.Add(placed);
    page.Selection.UnselectAll();
    page.Selection.Add(placed);
    placed->SetSelected(true);
    return placed;
}

void RegisterGeomiraKind()
{
    RegisterObjectKind(qwGeomira, [](int layerId, int typeId) -> std::unique_ptr<TQWGObject> {
        return std::make_unique<TQWGeomira>(layerId, typeId);
    });
    RegisterOptionsDialog(qwGeomira, [](TQWGObject& o, const QPoint& at) {
        auto* plot = dynamic_cast<TQWGeomira*>(&o);
        if (!plot || !plat::CurrentResponder().interactive())
            return false;
        TQWPage* page = OptionsHostPage();
        return EditGeomiraOptions(QStringLiteral("Geomira Options"), TPoint{at.x(), at.y()}, *plot,
                                  page ? &page->Layers : nullptr, page ? page->Units : 0);
    });
    RegisterStartFileKind(sfPlotFile, [](const QString& path, int layerId) -> std::unique_ptr<TQWGObject> {
        return CreateGeomiraObject(path, layerId, 100, 100, 700, 700);
    });
    SetScriptPlotMaker([](const QString& plotFile, int layerId, const TRect& b,
                          bool equalScale) -> std::unique_ptr<TQWGObject> {
        std::unique_ptr<TQWGeomira> o = CreateGeomiraObject(plotFile, layerId, b.left, b.top, b.right, b.bottom);
        if (o)
            o->EqualScale = equalScale;
        return o;
    });
}

} // namespace qw
