/*
 * Compiles a log design and its borehole data into drawing records in two passes over the same
 * list of design items. Compile loads the keywords, the design header and the design, then runs
 * PlotFormat for the fixed parts and the grids that lie under the data, and PlotData for the
 * columns themselves. Both passes switch on the item's type number and hand most work to handlers
 * looked up by name in a table shared by all compilers. LogTop and LogBottom, set in Compile
 * before either pass, bound what the grid, frame and line routines here draw; depths fall from
 * LogTop to LogBottom, so the larger number lies higher. A failure in a guarded column costs only
 * that column, while one outside the guard ends the pass with an error code.
 */
#include "compiler/CompLog.h"
#include "compiler/CompileSettings.h"

#include "compiledlog/GdObject.h"
#include "design/ColumnGrids.h"
#include "design/DesignTypes.h"
#include "design/HeaderItems.h"
#include "design/ItemDrawing.h"
#include "design/LdfFile.h"
#include "design/TldBase.h"
#include "foundation/Messages.h"
#include "foundation/Status.h"
#include "platform/Numeric.h"
#include "platform/TerminationSignals.h"

#include <QVariant>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Entry k - 1 holds log10(k) for k from 1 to 10, so log10(2) is at index 1. The table is built
// once, at the first call.
const std::array<double, 10>& log10Table()
{
    static const std::array<double, 10> t = [] {
        std::array<double, 10> a{};
        for (int i = 0; i < 10; ++i)
            a[std::size_t(i)] = std::log10(double(i + 1));
        return a;
    }();
    return t;
}

TPenRecord solidBlackPen()
{
    TPenRecord p;
    InitPen(p);
    return p;
}

} // namespace

namespace compfield {

// An absent field has to be told apart by isValid, because toBool on an invalid QVariant gives
// plain false and the default would be lost. The number readers below use the conversion's ok flag
// instead, so they also fall back to the default when a value is present but is not a number.
bool Bool(const TldBase& e, const char* key, bool def)
{
    QVariant v = e.FieldValue(QString::fromLatin1(key));
    return v.isValid() ? v.toBool() : def;
}

double Float(const TldBase& e, const char* key, double def)
{
    QVariant v = e.FieldValue(QString::fromLatin1(key));
    bool ok = false;
    double d = v.toDouble(&ok);
    return ok ? d : def;
}

int Int(const TldBase& e, const char* key, int def)
{
    QVariant v = e.FieldValue(QString::fromLatin1(key));
    bool ok = false;
    int i = v.toInt(&ok);
    return ok ? i : def;
}

plat::COLORREF Color(const TldBase& e, const char* key, plat::COLORREF def)
{
    QVariant v = e.FieldValue(QString::fromLatin1(key));
    bool ok = false;
    qulonglong c = v.toULongLong(&ok);
    return ok ? plat::COLORREF(c) : def;
}

// The solid black pen is passed along as the fallback for PenOfField.
TPenRecord Pen(const TldBase& e, const char* key)
{
    return PenOfField(e.FieldValue(QString::fromLatin1(key)), solidBlackPen());
}

} // namespace compfield

// The data, canvas and output are held as plain pointers that the destructor does not delete, so
// the caller must keep them alive as long as this object uses them. The file names are copied from
// the settings here, so a later change of the settings does not reach this compile.
TQNCompLog::TQNCompLog(TBinaryData* data, const QString& outputName, plat::Canvas* workCanvas, gd_object* output)
    : Data(data), Output(output), OutputName(outputName), WorkCanvas(workCanvas)
{
    StatusMessage(QStringLiteral("Initializing memory for compiling..."));
    Progress = 0;
    ShowProgress(Progress);
    const TCompileSettings s = CurrentCompileSettings();
    DesignFile = s.designFile;
    KeyFile = s.keyFile;
}

TQNCompLog::~TQNCompLog()
{
    StatusMessage(QStringLiteral("Done Compiling"));
    StatusMessage(QStringLiteral("Freeing keywords..."));
    // There is no keyword list if Compile was never called.
    if (Keywords)
        Keywords->FreePatterns();
    HideStatus();
}

// The table is a static inside the function, so it exists by the first registration, even one made
// while other static objects are still being set up.
std::map<QString, TQNCompLog::THandler>& TQNCompLog::handlers()
{
    static std::map<QString, THandler> h;
    return h;
}

// Registering a name a second time replaces the earlier handler, for every compiler object.
void TQNCompLog::RegisterHandler(const QString& name, THandler handler) { handlers()[name] = std::move(handler); }
bool TQNCompLog::HasHandler(const QString& name) { return handlers().count(name) != 0; }

// Tells the caller by false that no handler was found, without a message; RunHandler reports it to
// the status display instead and carries on. Exceptions from the handler pass through both.
bool TQNCompLog::CallHandler(const QString& name, TldBase& entity)
{
    auto it = handlers().find(name);
    if (it == handlers().end())
        return false;
    it->second(*this, entity);
    return true;
}

void TQNCompLog::RunHandler(const QString& name, TldBase& entity)
{
    auto it = handlers().find(name);
    if (it == handlers().end()) {
        StatusMessage(QStringLiteral("    ") + name + QStringLiteral(" is not available yet: ") + entity.entityName() +
                      QStringLiteral(" is passed over."));
        return;
    }
    it->second(*this, entity);
}

// The guarded form of RunHandler: an exception in the handler becomes a warning, and the caller
// continues with whatever follows the call, such as the column's frame.
void TQNCompLog::RunColumnHandler(const QString& name, TldBase& entity)
{
    GuardColumn(entity, [&] { RunHandler(name, entity); });
}

void TQNCompLog::GuardColumn(const TldBase& entity, const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        // The column ends here; a run of points or lines it left open is
        // closed so the records after it stay whole, and the compile goes on.
        if (RunOpen)
            EndRun();
        ShowWarning(QString::fromStdString(e.what()) + QStringLiteral(" - processing ") + entity.entityName());
    }
}

void TQNCompLog::ShowCompileProgress(double fraction)
{
    Progress = fraction;
    ShowProgress(Progress);
}

// Any exception while reading counts as a failed load, and Compile turns that into error code 10.
// The list object is created before the file is read, so Keywords is not null even after a
// failure.
bool TQNCompLog::LoadKeywords()
{
    StatusMessage(QStringLiteral("Loading keyword file [") + KeyFile + QStringLiteral("]..."));
    ShowCompileProgress(0.01);
    Keywords = std::make_unique<TKeyList>();
    try {
        return Keywords->LoadKeyFile(KeyFile, true);
    } catch (...) {
        return false;
    }
}

// Returns null both when no list exists and when the keyword is unknown, so callers must test the
// result. Only the second case is noted with the page it came from.
const TKeyPattern* TQNCompLog::RowKeyword(const QString& page, const QString& keyword)
{
    if (!Keywords)
        return nullptr;
    const TKeyPattern* k = Keywords->Find(keyword);
    if (!k && Data)
        Data->NoteKeywordMissing(page, keyword);
    return k;
}

bool TQNCompLog::Compile()
{
    // The handlers must be in the table before the passes start, since an item whose handler is
    // not found is passed over with just a status message.
    RegisterBuiltInHandlers();
    if (!LoadKeywords()) {
        ErrorCode = 10;
        return false;
    }
    StatusMessage(QStringLiteral("Opening format file [") + DesignFile + QStringLiteral("]..."));
    ShowCompileProgress(0);
    // The local name is handed to ReadDesignHeader and used from then on, while DesignFile keeps
    // the name from the settings. RemoveConvertedDesign needs both to tell a converted copy from
    // the user's own design.
    QString designFile = DesignFile;
    if (!ReadDesignHeader(designFile, DesignHeader)) {
        ShowWarning(QStringLiteral("Error reading Log Design Header [") + DesignFile + QStringLiteral("]."));
        return false;
    }
    // The drawing routines count down from LogTop to LogBottom, so the range must be in place
    // before a pass begins.
    LogTop = Data->TopDepth;
    LogBottom = Data->BottomDepth;
    Output->header.BottomY = LogBottom;
    Output->header.TopY = LogTop;
    Easting = Data->Easting;
    Northing = Data->Northing;
    Elevation = Data->Elevation;

    QString loadError;
    DesignList = LoadDesignList(designFile, &loadError);
    // A converted older design has been read whole: its copy goes.
    RemoveConvertedDesign(DesignFile, designFile);
    if (!DesignList) {
        // A design that does not load fails the compile.
        ShowWarning(QStringLiteral("Unable to load the log design [") + designFile + QStringLiteral("]") +
                    (loadError.isEmpty() ? QString() : QStringLiteral(": ") + loadError));
        ErrorCode = 12;
        return false;
    }
    // A header picture the design holds but that cannot be read (named as
    // the design was read) fails the compile: the log never lacks it
    // without a word.
    if (const QStringList unreadable = UnreadableHeaderPictures(DesignList->items()); !unreadable.isEmpty()) {
        ShowWarning(QStringLiteral("Unable to compile with the log design [") + designFile +
                    QStringLiteral("]: its header picture ") + unreadable.first() + QStringLiteral("."));
        DesignList.reset();
        ErrorCode = 12;
        return false;
    }
    // Releases the lists on every way out of the passes, including an early return or an
    // exception. PlotList goes first because it holds bare pointers to items owned by DesignList.
    struct FreeList {
        TQNCompLog* self;
        ~FreeList()
        {
            self->PlotList.clear();
            self->DesignList.reset();
        }
    } guard{this};
    try {
        StatusMessage(QStringLiteral("Plotting format..."));
        if (!PlotFormat())
            return false;
        StatusMessage(QStringLiteral("Done plotting format."));
        StatusMessage(QStringLiteral("Plotting data..."));
        if (!PlotData())
            return false;
        StatusMessage(QStringLiteral("Done plotting data."));
        return true;
    } catch (const std::exception& e) {
        ShowWarning(QString::fromStdString(e.what()) + QStringLiteral(" - Unable to comile log."));
        return false;
    }
}

// Either grid may be absent or switched off by its plot flag. The left and right values matter
// only for a logarithmic division grid; a linear one divides the width by its counts.
void TQNCompLog::DrawColumnGrids(const TldBase& entity, double leftValue, double rightValue)
{
    // A grid that cannot be drawn (a logarithmic scale over values of 0 or
    // less) throws, and that ends the pass.
    const TInchRect& loc = entity.location();
    if (const TVertGrid* v = entity.VerticalGrid(); v && v->plot)
        DrawDepthGrid(*v, loc.left, loc.right);
    if (const THorzGrid* h = entity.HorizontalGrid(); h && h->plot)
        DrawDivisionGrid(*h, loc.left, loc.right, leftValue, rightValue);
}

void TQNCompLog::FrameIfBordered(const TldBase& entity)
{
    if (compfield::Bool(entity, "Border"))
        DrawColumnFrame(entity.location(), solidBlackPen());
}

// The first pass. Curve, histogram and cross plot grids are drawn here unless ONTOP is set, in
// which case PlotData draws them after the column's data. Exceptions are not passed on: they are
// written to the status display and become error code 47. Compile then returns without starting
// PlotData.
bool TQNCompLog::PlotFormat()
{
    try {
        StatusMessage(QStringLiteral("   Building list of curves, histograms and crossplots..."));
        // The list is filled before the main loop so that a handler finds all plotted columns,
        // including those that come later in the design. It is emptied again when the pass ends,
        // so PlotData runs without it.
        PlotList.clear();
        for (TldBase* e : DesignList->items()) {
            const int t = int(e->type());
            if (t == 8 || t == 9 || t == 24)
                PlotList.push_back(e);
        }
        const int count = DesignList->count();
        for (int i = 0; i < count; ++i) {
            TldBase& e = *DesignList->GetEntity(i);
            // The fraction starts again at 0 in each pass and stays below 1. An empty design never
            // enters the loop, so there is no division by zero.
            ShowCompileProgress(double(i) / count);
            // The program is ending: the compile stops here and its output,
            // unfinished, is dropped.
            if (plat::EndRequested())
                return false;
            const QString name = e.entityName();
            switch (int(e.type())) {
            case 0:
                StatusMessage(QStringLiteral("  Plotting Static Text..."));
                RunHandler(QStringLiteral("PlotStaticText"), e);
                break;
            case 2:
                StatusMessage(QStringLiteral("  Plotting Header Line..."));
                RunHandler(QStringLiteral("PlotHeaderLine"), e);
                break;
            case 3:
                StatusMessage(QStringLiteral("  Plotting Header Rectangle..."));
                RunHandler(QStringLiteral("PlotHeaderRectangle"), e);
                break;
            case 4:
                StatusMessage(QStringLiteral("   Plotting Header Picture..."));
                RunHandler(QStringLiteral("PlotHeaderPicture"), e);
                break;
            case 7:
                StatusMessage(QStringLiteral("Plotting scale bar..."));
                RunHandler(QStringLiteral("PlotScaleBar"), e);
                break;
            case 8:
                if (!compfield::Bool(e, "ONTOP")) {
                    StatusMessage(QStringLiteral("  Plotting Curve Column Grids... ") + name);
                    DrawColumnGrids(e, compfield::Float(e, "MIN"), compfield::Float(e, "MAX"));
                }
                break;
            case 9:
                // The background is filled before the grid is drawn, and the bars follow only in
                // PlotData; in another order the fill would cover them.
                if (compfield::Bool(e, "FILLBG"))
                    DrawFilledRect(compfield::Color(e, "BACKGROUND", e.background()), e.location().left, LogTop,
                                   e.location().right, LogBottom);
                if (!compfield::Bool(e, "ONTOP")) {
                    StatusMessage(QStringLiteral("  Plotting Histogram Column Grids... ") + name);
                    DrawColumnGrids(e, compfield::Float(e, "MIN"), compfield::Float(e, "MAX"));
                }
                break;
            case 19:
                StatusMessage(QStringLiteral("  Plotting Header Symbol..."));
                RunHandler(QStringLiteral("PlotHeaderSymbol"), e);
                break;
            case 20:
                StatusMessage(QStringLiteral("  Plotting Header Pattern..."));
                RunHandler(QStringLiteral("PlotHeaderPattern"), e);
                break;
            case 24:
                if (!compfield::Bool(e, "ONTOP")) {
                    StatusMessage(QStringLiteral("  Plotting Cross Plot Column Grids... ") + name);
                    DrawColumnGrids(e, compfield::Float(e, "LEFT"), compfield::Float(e, "RIGHT"));
                }
                break;
            case 26:
                StatusMessage(QStringLiteral("  Plotting Horizontal Line... ") + name);
                // Only the evenly repeated lines are drawn in this pass; PlotData runs
                // PlotHorzLine for the same item.
                if (compfield::Bool(e, "AUTO"))
                    PlotRepeatLines(e);
                break;
            case 29:
                StatusMessage(QStringLiteral("  Plotting Static Note... "));
                RunHandler(QStringLiteral("PlotStaticNote"), e);
                break;
            case 31:
                StatusMessage(QStringLiteral("  Plotting Legend... "));
                RunHandler(QStringLiteral("PlotLegend"), e);
                break;
            case 32:
                StatusMessage(QStringLiteral("  Plotting Tadpole Column Grids... ") + name);
                // The tadpole grid has a fixed scale of 0 to 90 and no ONTOP choice, so it is
                // drawn before the data. With a logarithmic grid the 0 on the left would raise an
                // exception and end the pass.
                DrawColumnGrids(e, 0, 90);
                break;
            default:
                break;
            }
        }
        PlotList.clear();
        return true;
    } catch (const std::exception& ex) {
        PlotList.clear();
        LogCompileException(ex);
        ErrorCode = 47;
        return false;
    }
}

// The second pass. Most columns run through RunColumnHandler, so a bad one gives a warning and its
// neighbours are still drawn. Lithology, description and bitmap columns use RunHandler directly,
// and an exception there, or in a grid or frame, ends the pass with error code 46. Where the frame
// stands before or after the handler decides which of the two is drawn over the other.
bool TQNCompLog::PlotData()
{
    try {
        const int count = DesignList->count();
        for (int i = 0; i < count; ++i) {
            TldBase& e = *DesignList->GetEntity(i);
            ShowCompileProgress(double(i) / count);
            // The program is ending: the compile stops here and its output,
            // unfinished, is dropped.
            if (plat::EndRequested())
                return false;
            const QString name = e.entityName();
            const TInchRect& loc = e.location();
            switch (int(e.type())) {
            case 1:
                StatusMessage(QStringLiteral("  Reading Edit Text... ") + name);
                RunColumnHandler(QStringLiteral("PlotEditText"), e);
                break;
            case 5: {
                StatusMessage(QStringLiteral("  Plotting Lithology Column... ") + name);
                // With PROFILE set the frame is drawn after the lithology, otherwise before it, so
                // that just one of the two calls runs.
                const bool profile = compfield::Bool(e, "PROFILE");
                if (!profile)
                    FrameIfBordered(e);
                RunHandler(QStringLiteral("PlotLithology"), e);
                if (profile)
                    FrameIfBordered(e);
                break;
            }
            case 6:
                StatusMessage(QStringLiteral("  Reading Lithology Description Column... ") + name);
                // This column gets only its left and right sides, not the closed rectangle that
                // FrameIfBordered draws.
                if (compfield::Bool(e, "Border")) {
                    SetPen(solidBlackPen());
                    DrawLine(false, loc.left, LogTop, loc.left, LogBottom, 0.125);
                    DrawLine(false, loc.right, LogTop, loc.right, LogBottom, 0.125);
                }
                RunHandler(QStringLiteral("PlotDescription"), e);
                break;
            case 8:
                StatusMessage(QStringLiteral("  Reading Curve Column... ") + name);
                RunColumnHandler(QStringLiteral("PlotCurve"), e);
                FrameIfBordered(e);
                // The grid comes after the handler so that it lies over the curve. PlotFormat
                // tests the same flag the other way round, so the grid is drawn in exactly one of
                // the passes.
                if (compfield::Bool(e, "ONTOP")) {
                    StatusMessage(QStringLiteral("     Plotting Curve Column Grids... "));
                    DrawColumnGrids(e, compfield::Float(e, "MIN"), compfield::Float(e, "MAX"));
                }
                break;
            case 9:
                StatusMessage(QStringLiteral("  Reading Histogram Column... ") + name);
                RunColumnHandler(QStringLiteral("PlotHistogram"), e);
                if (compfield::Bool(e, "ONTOP")) {
                    StatusMessage(QStringLiteral("     Plotting Histogarm Column Grids... "));
                    DrawColumnGrids(e, compfield::Float(e, "MIN"), compfield::Float(e, "MAX"));
                }
                FrameIfBordered(e);
                break;
            case 10:
                StatusMessage(QStringLiteral("  Reading Fill Bar Column... ") + name);
                RunColumnHandler(QStringLiteral("PlotFillBar"), e);
                FrameIfBordered(e);
                break;
            case 11:
                StatusMessage(QStringLiteral("  Reading Text Column... ") + name);
                RunColumnHandler(QStringLiteral("PlotTextColumn"), e);
                FrameIfBordered(e);
                break;
            case 12:
                StatusMessage(QStringLiteral("  Reading Percent Pattern Column... ") + name);
                RunColumnHandler(QStringLiteral("PlotPatternPercent"), e);
                FrameIfBordered(e);
                break;
            case 13:
                StatusMessage(QStringLiteral("  Reading Symbol Column... ") + name);
                RunColumnHandler(QStringLiteral("PlotSymbols"), e);
                FrameIfBordered(e);
                break;
            case 14:
                StatusMessage(QStringLiteral("  Plotting Body Line..."));
                // A body line uses only the left edge of its location; the right edge plays no
                // part. The pen must be set first, because both branches draw with the current
                // pen.
                SetPen(compfield::Pen(e, "PEN"));
                if (compfield::Bool(e, "MARGINS"))
                    DrawColumnLine(loc.left, LogTop, LogBottom);
                else
                    DrawLine(false, loc.left, LogTop, loc.left, LogBottom, 0.125);
                break;
            case 15:
                StatusMessage(QStringLiteral("  Reading Bitmap Column... ") + name);
                FrameIfBordered(e);
                RunHandler(QStringLiteral("PlotRasterColumn"), e);
                break;
            case 16:
                StatusMessage(QStringLiteral("  Reading Well Column... ") + name);
                RunColumnHandler(QStringLiteral("PlotWellColumn"), e);
                FrameIfBordered(e);
                break;
            case 22:
                StatusMessage(QStringLiteral("  Reading Histogram Values... ") + name);
                RunColumnHandler(QStringLiteral("PlotHistogramValues"), e);
                FrameIfBordered(e);
                break;
            case 23:
                StatusMessage(QStringLiteral("  Reading Vertical Text... ") + name);
                RunColumnHandler(QStringLiteral("PlotVerticalText"), e);
                FrameIfBordered(e);
                break;
            case 24:
                StatusMessage(QStringLiteral("  Reading Cross Plot Column... ") + name);
                RunColumnHandler(QStringLiteral("PlotCrossPlot"), e);
                if (compfield::Bool(e, "ONTOP")) {
                    StatusMessage(QStringLiteral("  Plotting Cross Plot Column Grids... "));
                    DrawColumnGrids(e, compfield::Float(e, "LEFT"), compfield::Float(e, "RIGHT"));
                }
                FrameIfBordered(e);
                break;
            case 26:
                StatusMessage(QStringLiteral("  Reading Horizontal Line Data... ") + name);
                RunColumnHandler(QStringLiteral("PlotHorzLine"), e);
                break;
            case 28:
                StatusMessage(QStringLiteral("  Reading Note... ") + name);
                RunColumnHandler(QStringLiteral("PlotEditNote"), e);
                break;
            case 32:
                StatusMessage(QStringLiteral("  Reading Tadpole Column... ") + name);
                FrameIfBordered(e);
                RunColumnHandler(QStringLiteral("PlotTadpole"), e);
                break;
            case 33:
                StatusMessage(QStringLiteral("  Reading Interval Text... ") + name);
                FrameIfBordered(e);
                RunColumnHandler(QStringLiteral("PlotIntervalText"), e);
                break;
            default:
                break;
            }
        }
        return true;
    } catch (const std::exception& ex) {
        LogCompileException(ex);
        ErrorCode = 46;
        return false;
    }
}

void TQNCompLog::LogCompileException(const std::exception& ex)
{
    StatusMessage(QStringLiteral("  ") + QString::fromStdString(ex.what()));
}

// Sorts an interval by how it meets the log range; upper must be the higher number. With LogTop
// 100 and LogBottom 0, 80 to 20 gives 1 (inside), 120 to 80 gives 2 (crosses the top), 40 to -10
// gives 3 (crosses the bottom), 120 to -10 gives 5 (covers the range) and 150 to 120 gives 4
// (outside). The order of the tests matters at the limits: exactly 100 to 0 meets the conditions
// of both 1 and 5 and is returned as 1.
int TQNCompLog::ClassifyInterval(double upper, double lower) const
{
    if (upper <= LogTop && lower >= LogBottom)
        return 1;
    if (upper > LogTop && lower >= LogBottom && lower <= LogTop)
        return 2;
    if (upper >= LogBottom && upper <= LogTop && lower < LogBottom)
        return 3;
    if (upper >= LogTop && lower <= LogBottom)
        return 5;
    return 4;
}

// The bounds may come in either order, as they do for a scale that runs from high to low: 7 is
// brought to 5 by the bounds 5 and 0 as well as by 0 and 5.
void TQNCompLog::ClampToRange(double& value, double a, double b)
{
    if (a > b) {
        if (value < b)
            value = b;
        else if (value > a)
            value = a;
    } else {
        if (value < a)
            value = a;
        else if (value > b)
            value = b;
    }
}

// Callers narrow the quotient to float on purpose or not, but it matters: 0.3 / 0.1 is slightly
// under 3 as a double and becomes 3 as a float, so the first line at 0.3 is not lost. Flooring
// also works below zero: a top of -2.5 with interval 1 starts at -3, where cutting off the
// fraction would start at -2, above the log.
int TQNCompLog::FloorOf(float x)
{
    const double f = std::floor(double(x));
    // Converting a NaN, an infinity or a value outside int to int is undefined in C++, so these
    // raise an exception before the cast.
    if (!std::isfinite(f) || f < double(std::numeric_limits<int>::min()) || f > double(std::numeric_limits<int>::max()))
        throw plat::RangeError("Range check error");
    return int(f);
}

// Scales a positive number by tens until it lies from 1 to 10: 250 gives 2.5 and 0.05 gives 5. The
// upper end is included, so 100 gives 10 and not 1. Zero and infinity are refused first because
// the loops would never end on them.
double TQNCompLog::DecimalMantissa(double x)
{
    if (!(x > 0) || !std::isfinite(x))
        throw plat::RangeError("Invalid floating point operation");
    while (x < 1)
        x *= 10;
    while (x > 10)
        x /= 10;
    return x;
}

void TQNCompLog::DrawColumnFrame(const TInchRect& rect, const TPenRecord& pen)
{
    SetPen(pen);
    DrawRectLines(float(rect.left), float(LogTop), float(rect.right), float(LogBottom));
}

namespace {
// A bound on the lines one grid may draw, so a tiny interval cannot run away.
constexpr double kMaxCompiledGridLines = 1e6;
} // namespace

// Draws the minor lines first and then the major ones, each from the first multiple of its
// interval at or just below LogTop. With a range of 12.4 to 0, minor 1 and major 5, the minor
// lines start at 12 and leave out 10, 5 and 0, which the second part draws with the major pen. An
// interval of 0 or less switches off its own set only.
void TQNCompLog::DrawDepthGrid(const TVertGrid& grid, double left, double right)
{
    const double minI = grid.minorInterval, majI = grid.majorInterval;
    if (minI > 0 && (LogTop - LogBottom) / minI < kMaxCompiledGridLines) {
        SetPen(grid.minorPen);
        double d = FloorOf(float(LogTop / minI)) * minI;
        while (d >= LogBottom) {
            bool onMajor = false;
            if (majI > 0) {
                const double q = d / majI;
                // The limit is so small that in practice the quotient has to be a whole number
                // exactly; otherwise the depth gets a minor line.
                onMajor = std::fabs(q - std::nearbyint(q)) < 1e-38;
            }
            if (!onMajor)
                DrawLine(false, left, d, right, d, 0.125);
            d -= minI;
        }
    }
    if (majI > 0 && (LogTop - LogBottom) / majI < kMaxCompiledGridLines) {
        double d = FloorOf(float(LogTop / majI)) * majI;
        SetPen(grid.majorPen);
        while (d >= LogBottom) {
            DrawLine(false, left, d, right, d, 0.125);
            d -= majI;
        }
    }
}

// Draws vertical lines over the full height of the log. A linear grid splits the width evenly and
// leaves out both edges; a logarithmic one places lines by value and clips them to the column. A
// scale whose left value is the larger one is allowed and runs its decades from right to left.
void TQNCompLog::DrawDivisionGrid(const THorzGrid& grid, double left, double right, double leftValue,
                                  double rightValue)
{
    const float w = float(right - left);
    auto line = [&](float x) { DrawLine(false, x, LogTop, x, LogBottom, 0.125); };
    if (grid.linear) {
        const int minC = grid.minorCount, majC = grid.majorCount;
        if (minC > 0 && minC <= kMaxCompiledGridLines) {
            SetPen(grid.minorPen);
            const float step = w / float(minC);
            const int skip = (majC > 0 && minC % majC == 0) ? minC / majC : 0;
            for (int i = 1; i <= minC - 1; ++i)
                if (!(skip != 0 && i % skip == 0))
                    line(float(left) + float(i) * step);
        }
        if (majC > 0 && majC <= kMaxCompiledGridLines) {
            SetPen(grid.majorPen);
            const float step = w / float(majC);
            // A column without width has a step of 0, and the test avoids dividing by it.
            const int n = step != 0 ? plat::RoundHalfEven(double(w / step)) : 0;
            for (int i = 1; i <= n - 1; ++i)
                line(float(left) + float(i) * step);
        }
        return;
    }
    // Logarithmic: decades across the column. A value of 0 or less raises.
    const double lmin = plat::CheckedLog10(leftValue);
    const double lmax = plat::CheckedLog10(rightValue);
    // The number of decades is rounded to a whole number, and step is the width of one decade: 1
    // to 1000 gives n = 3 and a third of the column each. A range that rounds to 0 decades, such
    // as 1 to 3, draws nothing, which also keeps n from being a zero divisor below.
    int n = std::abs(plat::RoundHalfEven(lmin - lmax));
    if (n == 0)
        return;
    const float step = w / float(n);
    const double f = std::floor(lmin);
    float offset = 0;
    const bool increasing = rightValue > leftValue;
    // The left edge is not on a power of ten, so the walk has to begin at the power of ten just
    // outside the column. The offset is the part of a decade between the two, taken from the left
    // value's leading digit rounded to a whole number.
    if (std::fabs(lmin - f) > 1e-8) {
        const int k = plat::RoundHalfEven(DecimalMantissa(leftValue));
        if (k < 1 || k > 10)
            throw plat::RangeError("Range check error");
        const double lk = log10Table()[std::size_t(k - 1)];
        if (increasing) {
            // For 2 to 2000 the offset is log10(2), about 0.301 of a step, so the walk starts at
            // the place of 1. n becomes 4, which takes it through 10, 100 and 1000 to 10000,
            // beyond the right edge.
            offset = float(lk) * step;
            n = std::abs(plat::RoundHalfEven(f - (std::floor(lmax) + 1)));
        } else {
            // On a falling scale the power of ten to the left is the higher one. For 500 to 0.5
            // the offset is 1 - 0.699, about 0.301 of a step, which puts the start at 1000, and n
            // = 3 + 1 + 1 = 5.
            offset = float(1 - lk) * step;
            // Walk enough decades to reach the right edge.
            n = std::abs(plat::RoundHalfEven(std::ceil(lmin) - std::floor(lmax))) + 1;
        }
    }
    if (n > kMaxCompiledGridLines)
        return;
    float x = float(left) - offset;
    for (int i = 0; i <= n; ++i) {
        // The walk may start before the left edge and end after the right one, so major and minor
        // lines are each tested against the column.
        if (x >= float(left) && x <= float(right)) {
            SetPen(grid.majorPen);
            line(x);
        }
        // The last major line has no decade after it, so no minor lines follow.
        if (i < n) {
            SetPen(grid.minorPen);
            for (int k = 2; k <= 9; ++k) {
                const float lk = float(log10Table()[std::size_t(k - 1)]);
                // Minor lines crowd towards the higher power of ten, so a falling scale measures
                // them back from the decade's right end: between 1000 and 100, the line for 200
                // lies at 1 - 0.301, about 0.699 of a step.
                const float xm = increasing ? x + lk * step : x + step - lk * step;
                if (xm >= float(left) && xm <= float(right))
                    line(xm);
            }
        }
        x += step;
    }
}

// Draws a line at each multiple of INTERVAL within the log range: a range of 95 to 60 with
// interval 10 gives 90, 80, 70 and 60. The negated test also turns away NaN, and the line limit
// keeps a tiny interval from producing endless output.
void TQNCompLog::PlotRepeatLines(const TldBase& entity)
{
    const double interval = compfield::Float(entity, "INTERVAL");
    if (!(interval > 0) || (LogTop - LogBottom) / interval > kMaxCompiledGridLines)
        return;
    double d = FloorOf(float(LogTop / interval)) * interval;
    SetPen(compfield::Pen(entity, "PEN"));
    while (d >= LogBottom) {
        DrawLine(false, entity.location().left, d, entity.location().right, d, 0.125);
        d -= interval;
    }
}
