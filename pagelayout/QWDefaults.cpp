/*
 * Keeps one program-wide set of drawing defaults and carries it to and from the current user's
 * registry key. VisitDefaults names the stored values and passes each with its field to a functor:
 * Loader reads it, Saver writes it, so both directions share the same names, order and scales.
 * LoadDrawDefaults first fills in the page from the printer and the library paths from disk, then
 * lets stored values replace them, and checks the resulting page last. Load before saving: a save
 * writes whatever the shared set holds at that moment over the stored values.
 */
#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWPage.h"

#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Numeric.h"
#include "platform/Printers.h"
#include "platform/Registry.h"

#include <QFileInfo>
#include <QPrinter>

#include <cmath>
#include <string>

namespace qw {

// Loading, saving and DrawDefaultsFile use this one key, so changing it moves all three together
// and leaves values stored under the former key unread.
const char* const kRegistryKey = "\\Software\\Kelvane\\Pagenfold14";

TDrawDefaults& DrawDefaults()
{
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation. Callers get a reference to the one set: a change made through it is seen
    // everywhere at once, but is stored only by SaveDrawDefaults.
    static TDrawDefaults d;
    return d;
}

namespace {

// A double held as value / scale and stored as a rounded integer.
struct Scaled {
    // A reference, so that Loader can take a Scaled by value and still write to the field in the
    // defaults.
    double& value;
    int scale;
};

// value * scale rounded halves to even; the product is first taken to six
// decimals so that a held 2.345 is the tie 234.5 it stands for. The stored
// integer has 64 bits, so that every value a dialog allows survives (a
// scale bar's scaler of 24000 is 24000000000 stored); 0 when even 64 bits
// cannot hold it.
std::int64_t StoredValue(double value, int scale)
{
    try {
        double x = value * scale;
        // Below 1e9 the product times 1e6 stays under 1e15, where a double still holds whole
        // numbers exactly; larger products skip this step. With the tie restored, 2.345 at scale
        // 100 becomes 234.5 and is stored as 234, while 2.355 becomes 235.5 and is stored as 236.
        if (std::fabs(x) < 1e9)
            x = std::nearbyint(x * 1e6) / 1e6;
        return plat::RoundHalfEven64(x);
    } catch (const plat::RangeError&) {
        return 0;
    }
}

// The five values of a pattern fill, keyed "<who> Pat Index" and so on.
template <class F>
void VisitPattern(const QString& section, const char* who, TQWPatternFields& p, F& f)
{
    const std::string w(who);
    // The joined name, such as "Rect Pat Index", is a temporary that lives only until this call of
    // f returns, so a functor must not keep the pointer.
    f(section, (w + " Pat Index").c_str(), p.Index);
    f(section, (w + " Pat Density").c_str(), Scaled{p.Density, 100});
    f(section, (w + " Pat Line Width").c_str(), p.LineWidth);
    f(section, (w + " Pat Fore Color").c_str(), p.ForeColor);
    f(section, (w + " Pat Back Color").c_str(), p.BackColor);
}

// Walks every value in the order of the sections: f(section, name, field).
template <class F>
void VisitDefaults(TDrawDefaults& d, F&& f)
{
    // A value added to this walk is both loaded and saved, with the type of its field choosing the
    // functor's overload. The section and name are the storage key: renaming one makes the next
    // load miss what was stored before.
    const QString mw = QStringLiteral("Main Window");
    f(mw, "Width", d.WindowWidth);
    f(mw, "Height", d.WindowHeight);
    f(mw, "Left", d.WindowLeft);
    f(mw, "Top", d.WindowTop);
    f(mw, "Full Screen", d.FullScreen);
    f(mw, "MetafileOption", d.MetafileOption);

    const QString pg = QStringLiteral("Page");
    f(pg, "X DPI", d.Page.XDpi);
    f(pg, "Y DPI", d.Page.YDpi);
    f(pg, "Page Width", d.Page.Width);
    f(pg, "Page Height", d.Page.Height);
    f(pg, "Page Left", d.Page.Left);
    f(pg, "Page Top", d.Page.Top);
    f(pg, "Page Right", d.Page.Right);
    f(pg, "Page Bottom", d.Page.Bottom);

    const QString dd = QStringLiteral("Default Draw");
    f(dd, "Font Name", d.FontName);
    f(dd, "Font Size", d.FontSize);
    f(dd, "Font Horz Align", d.FontHorzAlign);
    f(dd, "Font Vert Align", d.FontVertAlign);
    f(dd, "Font Style", d.FontStyle);
    f(dd, "Font Color", d.FontColor);
    f(dd, "Font Fill Type", d.FontFillType);
    VisitPattern(dd, "Font", d.FontPattern, f);
    f(dd, "Font Brush Style", d.FontBrushStyle);
    f(dd, "Font Brush Color", d.FontBrushColor);
    f(dd, "Font Pen Style", d.FontPenStyle);
    f(dd, "Font Pen Color", d.FontPenColor);
    f(dd, "Font Pen Width", d.FontPenWidth);

    f(dd, "Scalebar Style", d.ScalebarStyle);
    // Scale 1000000 keeps six decimals, so 0.5 is stored as 500000. Changing a scale changes the
    // meaning of integers already stored.
    f(dd, "Scalebar Scaler", Scaled{d.ScalebarScaler, 1000000});
    f(dd, "Scalebar Major Interval", Scaled{d.ScalebarMajorInterval, 1000000});
    f(dd, "Scalebar Minor Interval", Scaled{d.ScalebarMinorInterval, 1000000});
    f(dd, "Scalebar Thickness", d.ScalebarThickness);
    f(dd, "Scalebar Decimals", d.ScalebarDecimals);
    f(dd, "Scalebar Vert Mrgn", d.ScalebarVertMargin);
    f(dd, "Scalebar Horz Mrgn", d.ScalebarHorzMargin);
    f(dd, "Scalebar Labels", d.ScalebarLabels);
    f(dd, "Scalebar Start", Scaled{d.ScalebarStart, 1000000});
    f(dd, "Scalebar Color", d.ScalebarColor);

    f(dd, "Rect Fill Style", d.RectFillStyle);
    f(dd, "Rect Fill Color", d.RectFillColor);
    f(dd, "Rect Line Style", d.RectLineStyle);
    f(dd, "Rect Line Color", d.RectLineColor);
    f(dd, "Rect Line Width", d.RectLineWidth);
    f(dd, "Rect Fill Type", d.RectFillType);
    VisitPattern(dd, "Rect", d.RectPattern, f);

    f(dd, "Line Style", d.LineStyle);
    f(dd, "Line Color", d.LineColor);
    f(dd, "Line Width", d.LineWidth);

    f(dd, "Poly Fill Style", d.PolyFillStyle);
    f(dd, "Poly Fill Color", d.PolyFillColor);
    f(dd, "Poly Fill Type", d.PolyFillType);
    VisitPattern(dd, "Poly", d.PolyPattern, f);

    f(dd, "Legend Cols", d.LegendCols);
    f(dd, "Legend Width", d.LegendWidth);
    f(dd, "Legend Height", d.LegendHeight);
    f(dd, "Legend Vert Mrgn", d.LegendVertMargin);
    f(dd, "Legend Horz Mrgn", d.LegendHorzMargin);

    f(dd, "Raster Equal Scale", d.RasterEqualScale);
    f(dd, "Raster Horz Mrgn", Scaled{d.RasterHorzMargin, 100});
    f(dd, "Raster Vert Mrgn", Scaled{d.RasterVertMargin, 100});

    f(dd, "PFW Clip", d.PfwClip);
    f(dd, "PFW Mono", d.PfwMono);
    f(dd, "PFW Horz Mrgn", Scaled{d.PfwHorzMargin, 100});
    f(dd, "PFW Vert Mrgn", Scaled{d.PfwVertMargin, 100});
    f(dd, "PFW Pen Style", d.PfwPenStyle);
    f(dd, "PFW Pen Width", d.PfwPenWidth);
    f(dd, "PFW Pen Color", d.PfwPenColor);

    f(dd, "Symbol Brush Style", d.SymbolBrushStyle);
    f(dd, "Symbol Brush Color", d.SymbolBrushColor);
    f(dd, "Symbol Pen Style", d.SymbolPenStyle);
    f(dd, "Symbol Pen Color", d.SymbolPenColor);
    f(dd, "Symbol Type", d.SymbolType);
    f(dd, "Symbol Index", d.SymbolIndex);
    f(dd, "Symbol Color", d.SymbolColor);
    f(dd, "Symbol Fill Color", d.SymbolFillColor);
    f(dd, "Symbol Side Margin", d.SymbolSideMargin);
    f(dd, "Symbol Top Margin", d.SymbolTopMargin);
    f(dd, "Symbol Equal Scale", d.SymbolEqualScale);

    f(dd, "Fixed Pattern Scaling", d.FixedPatternScaling);
    f(dd, "Horizontal Pattern Factor", Scaled{d.HorizontalPatternFactor, 100});
    f(dd, "Vertical Pattern Factor", Scaled{d.VerticalPatternFactor, 100});

    f(dd, "Show Grid", d.ShowGrid);

    const QString hd = QStringLiteral("Handles");
    f(hd, "Handle Size", d.HandleSize);
    f(hd, "Handle Color", d.HandleColor);
    f(hd, "Text Origin", d.TextOrigin);
    f(hd, "Text Bounds", d.TextBounds);

    const QString sn = QStringLiteral("Snap");
    f(sn, "Snap Size", d.SnapSize);
    f(sn, "Snap Color", d.SnapColor);
    f(sn, "Snap Radius", d.SnapRadius);

    const QString fl = QStringLiteral("Files");
    // Loading fills both paths by lookup before the walk, and a stored path then replaces the one
    // found. Since a save writes the current paths, a looked-up path becomes a stored one after
    // the first save.
    f(fl, "Pattern File", d.PatternFile);
    f(fl, "Symbol File", d.SymbolFile);

    f(QStringLiteral("View"), "Units", d.Units);

    const QString ud = QStringLiteral("Undo");
    f(ud, "Enabled", d.UndoEnabled);
    f(ud, "Levels", d.UndoLevels);
}

struct Loader {
    const plat::RegistryIniFile& reg;
    // Integers are decimal text; any other text (hexadecimal "0x10" too)
    // keeps the default.
    int Integer(const QString& s, const char* n, int def) const
    {
        return plat::TextToIntOr(reg.ReadString(s, QLatin1String(n), QString()), def);
    }
    // The overloads bind to the field itself, so its type must match exactly; a field of a new
    // type does not compile until Loader has an overload for it. The field's present value serves
    // as the default.
    void operator()(const QString& s, const char* n, int& v) const { v = Integer(s, n, v); }
    void operator()(const QString& s, const char* n, std::uint8_t& v) const { v = std::uint8_t(Integer(s, n, v)); }
    void operator()(const QString& s, const char* n, bool& v) const { v = Integer(s, n, v ? 1 : 0) != 0; }
    void operator()(const QString& s, const char* n, plat::COLORREF& v) const
    {
        // Goes through a signed int to match Saver, which writes a colour with its top bit set as
        // a negative number: 0xFF000000 is stored as -16777216 and the cast back restores the same
        // bits.
        v = plat::COLORREF(Integer(s, n, int(v)));
    }
    void operator()(const QString& s, const char* n, QString& v) const { v = reg.ReadString(s, QLatin1String(n), v); }
    void operator()(const QString& s, const char* n, Scaled v) const
    {
        // Decimal text of up to 64 bits; anything else keeps the default.
        std::int64_t stored = 0;
        // The field is assigned only after the text has parsed; "234" at scale 100 then gives
        // 2.34.
        if (plat::TextToInt64(reg.ReadString(s, QLatin1String(n), QString()), stored))
            v.value = double(stored) / v.scale;
    }
};

struct Saver {
    plat::RegistryIniFile& reg;
    // Refers to the caller's flag, because the walk is given a temporary Saver whose own members
    // are gone when it ends.
    bool& ok;
    void put(const QString& s, const char* n, const QString& text) const
    {
        // The write stands before the && so that it still runs after an earlier failure: one value
        // that cannot be written does not stop the rest, and ok stays false from then on.
        ok = reg.WriteString(s, QLatin1String(n), text) && ok;
    }
    void operator()(const QString& s, const char* n, int v) const { put(s, n, QString::number(v)); }
    void operator()(const QString& s, const char* n, std::uint8_t v) const { put(s, n, QString::number(v)); }
    void operator()(const QString& s, const char* n, bool v) const { put(s, n, v ? QStringLiteral("1") : QStringLiteral("0")); }
    void operator()(const QString& s, const char* n, plat::COLORREF v) const { put(s, n, QString::number(std::int32_t(v))); }
    void operator()(const QString& s, const char* n, const QString& v) const { put(s, n, v); }
    void operator()(const QString& s, const char* n, Scaled v) const
    {
        put(s, n, QString::number(StoredValue(v.value, v.scale)));
    }
};

QString LookupLibrary(const QString& besideProgram, const QString& shipped, const char* tableKey)
{
    // Later finds win: the file named in the settings table, then the one beside the program, then
    // the shipped one. When none exists the path beside the program is returned all the same, so
    // the result may name a file that is not there.
    QString path = plat::ProgramFolder() + besideProgram;
    if (!QFileInfo::exists(path)) {
        const QString stand = plat::ShippedFolder(QStringLiteral("System")) + shipped;
        if (QFileInfo::exists(stand))
            path = stand;
    }
    const QString ini = plat::DocumentsFolder() + QStringLiteral("Terravex14/System/MenuSettings.ini");
    if (QFileInfo::exists(ini)) {
        plat::IniFile settings(ini);
        QString named = settings.ReadString(QStringLiteral("TABLES"), QLatin1String(tableKey), QString());
        // Turns a path written with backslashes into the form Qt uses on every platform, before it
        // is tested for existence.
        named.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!named.isEmpty() && QFileInfo::exists(named))
            path = named;
    }
    return path;
}

} // namespace

TPageSettings PrinterPageDefaults()
{
    TPageSettings p;
    QPrinter* printer = plat::CurrentPrinter();
    // Without a print queue the PDF file printer is no guide: the page is
    // Letter at 300 dots per inch with quarter-inch margins.
    if (!printer || plat::CurrentPrinterIsPdfFile())
        return p;
    const int dpi = printer->resolution() > 0 ? printer->resolution() : 300;
    const QPageLayout layout = printer->pageLayout();
    const QRect full = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    // Tested before any field is set, so a printer that reports no sheet size yields the built-in
    // page whole, never a mixture of the two.
    if (full.width() <= 0 || full.height() <= 0)
        return p;
    p.XDpi = dpi;
    p.YDpi = dpi;
    p.Width = full.width();
    p.Height = full.height();
    p.Left = paint.left();
    p.Top = paint.top();
    // Right and Bottom are positions measured from the sheet's top-left corner, not margin widths.
    // Left plus width is used because QRect::right() is one less: Letter at 300 dpi with
    // quarter-inch margins has left 75 and width 2400, giving 2475 rather than 2474.
    p.Right = p.Left + paint.width();
    p.Bottom = p.Top + paint.height();
    return p;
}

void LoadDrawDefaults(QString* readError)
{
    TDrawDefaults& d = DrawDefaults();
    // These three must be set before the walk, since Loader leaves a field as it is when nothing
    // usable is stored. The other fields are not reset, so on a repeated load they fall back to
    // their current values.
    d.Page = PrinterPageDefaults();
    d.PatternFile = LoadDefaultPatternFile();
    d.SymbolFile = LoadDefaultSymbolFile();
    const plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(kRegistryKey));
    // Reported before the walk, which runs whether or not the store could be read.
    if (readError)
        *readError = reg.readError();
    VisitDefaults(d, Loader{reg});
    // A stored page no document could hold (a margin wider than half the
    // sheet, a sheet of miles) is not used: documents saved with it could
    // not be read again.
    if (!PageSizeProblem(d.Page).isEmpty())
        d.Page = PrinterPageDefaults();
}

QString DrawDefaultsFile() { return plat::RegistryFileName(QString::fromLatin1(kRegistryKey)); }

bool SaveDrawDefaults(QString* error)
{
    plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(kRegistryKey));
    bool ok = true;
    VisitDefaults(DrawDefaults(), Saver{reg, ok});
    // The caller's text is touched only on failure, and a problem reading the store is reported
    // ahead of the last write error.
    if (!ok && error)
        *error = reg.readError().isEmpty() ? reg.lastError() : reg.readError();
    return ok;
}

QString LoadDefaultPatternFile()
{
    // Only chooses a path; the library itself is not opened here.
    return LookupLibrary(QStringLiteral("QW_Pat.pat"), QStringLiteral("Tarnwick.Pat"), "PATTERN_TABLE");
}

QString LoadDefaultSymbolFile()
{
    return LookupLibrary(QStringLiteral("QW_Sym.sym"), QStringLiteral("Tarnwick.Sym"), "SYMBOL_TABLE");
}

} // namespace qw
