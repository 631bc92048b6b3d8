#pragma once
// The log compiler: turns one borehole's column store and the current log
// design into device-independent drawing primitives. It draws the whole log
// in one coordinate space (x in inches from the page's left edge, y in
// signed depth units, larger y higher on the log; header, footer and report
// items in inches inside their band) and never paginates. Its 38 output
// operations are abstract; TQNLogCompToQNT writes them as compiled-log
// records.

#include "compiler/BinaryData.h"
#include "compiler/KeyList.h"
#include "design/DesignList.h"
#include "foundation/DrawRecords.h"
#include "foundation/Utils.h"
#include "platform/Gdi.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace plat {
class Canvas;
}
class gd_object;
class TldBase;
class THorzGrid;
class TVertGrid;
struct TCurveFill;

class TQNCompLog {
public:
    TQNCompLog(TBinaryData* data, const QString& outputName, plat::Canvas* workCanvas, gd_object* output);
    virtual ~TQNCompLog();
    TQNCompLog(const TQNCompLog&) = delete;
    TQNCompLog& operator=(const TQNCompLog&) = delete;

    TBinaryData* Data;
    std::unique_ptr<TBaseList> DesignList;
    double LogTop = 0;
    double LogBottom = 0;
    gd_object* Output;
    TXLDFHeader DesignHeader;
    QString OutputName;
    plat::Canvas* WorkCanvas;
    double Progress = 0;
    std::unique_ptr<TKeyList> Keywords;
    double Easting = 0;
    double Northing = 0;
    double Elevation = 0;
    int ErrorCode = 0;
    // The design file and keyword file of this compile (the settings'
    // FILES "Format" and "Key Words" unless set otherwise before Compile).
    QString DesignFile;
    QString KeyFile;

    // ---- output operations ------------------------------------------------
    virtual void DrawDepthText(std::int32_t rotated, std::uint8_t transparent, double x, double y,
                               std::int32_t align, std::uint8_t centre, const QString& text) = 0;
    virtual void DrawClampedText(std::int32_t orientation, std::int32_t align, double x, double y,
                                 const QString& text, std::uint8_t adjust) = 0;
    virtual void DrawRasterImage(const QString& fileName, std::uint8_t frame, float x1, float y1, float x2, float y2,
                                 std::uint8_t stretch, bool whole, std::uint8_t keepWidth, std::int32_t firstRow,
                                 std::int32_t rowLimit) = 0;
    virtual void DrawColumnLine(double x, double top, double bottom) = 0;
    virtual void SetColor(plat::COLORREF color) = 0;
    virtual void EndRun() = 0;
    virtual void SetFont(const TItemFont& font) = 0;
    virtual void DrawLabel(std::int32_t pointSize, std::int32_t angle, float x, float y, std::uint8_t justification,
                           const QString& text) = 0;
    virtual void DrawSectionLine(std::uint8_t section, double x1, double y1, double x2, double y2) = 0;
    virtual void DrawSectionPattern(const TInchRect& rect, std::int32_t patternIndex, float density,
                                    std::int32_t lineWidth, bool frame, plat::COLORREF background,
                                    plat::COLORREF foreground, std::uint8_t section) = 0;
    virtual void DrawSectionBitmap(const TInchRect& rect, const QImage& picture, std::uint8_t section) = 0;
    virtual void DrawSectionColorRamp(std::uint8_t section, std::int32_t firstColor, std::int32_t lastColor,
                                      const TInchRect& rect, std::uint8_t increasing) = 0;
    virtual void DrawSectionHatch(std::uint8_t section, const TInchRect& rect, std::uint8_t brushStyle,
                                  plat::COLORREF color, std::int32_t brushColor, std::uint8_t ignored) = 0;
    virtual void AddPoint(float x, float y) = 0;
    virtual void BeginPolygon(std::int32_t i21, std::uint8_t b20, float d4, float d12, plat::COLORREF color) = 0;
    virtual void BeginRampPolygon(std::int32_t firstColor, std::int32_t lastColor, double leftX, double rightX,
                                  std::uint8_t reversed) = 0;
    virtual void BeginPolyline() = 0;
    virtual void BeginLineRun(std::int32_t width, plat::COLORREF color, std::uint8_t style) = 0;
    virtual void DrawSectionRectangle(const TInchRect& rect, std::uint8_t section, bool filled,
                                      plat::COLORREF color) = 0;
    // Header symbol entity: SYMBITMAP, SYMNAME, INDEX, FOREGROUND, BACKGROUND, LOCATION.
    virtual void DrawSectionSymbol(const TldBase& entity) = 0;
    // Static or edit text entity: TEXTALIGN, FONT, LOCATION, ANGLE, FILLBG, BACKGROUND.
    virtual void DrawSectionText(const TldBase& entity, const QString& text) = 0;
    virtual void DrawSectionTextBox(const TInchRect& rect, const QString& text, std::int32_t textAlign, bool outline,
                                    plat::COLORREF outlineColor, bool fill, plat::COLORREF fillColor,
                                    std::uint8_t section, std::int32_t fontSize, double leftMargin, double topMargin,
                                    double rightMargin, double bottomMargin) = 0;
    virtual void DrawColorRamp(std::int32_t firstColor, std::int32_t lastColor, float topY, float leftX,
                               float bottomY, float rightX, float endX, std::uint8_t reversed) = 0;
    virtual void DrawLine(bool arrow, double x1, double y1, double x2, double y2, double arrowSize) = 0;
    virtual void DrawPlainLine(float x1, float y1, float x2, float y2) = 0;
    virtual void DrawPattern(std::int32_t patternIndex, std::int32_t lineWidth, float x1, float y1, float x2,
                             float y2, float density, plat::COLORREF background, plat::COLORREF foreground,
                             std::uint8_t frame) = 0;
    virtual void SetPen(const TPenRecord& pen) = 0;
    virtual void DrawRectLines(float x1, float y1, float x2, float y2) = 0;
    virtual void DrawFilledRect(plat::COLORREF color, double x1, double y1, double x2, double y2) = 0;
    virtual void DrawVectorSymbol(std::int32_t symbolIndex, plat::COLORREF color, double x, double y1, double y2,
                                  float size) = 0;
    virtual void DrawRasterSymbol(std::int32_t symbolIndex, const QString& name, double x, double topY,
                                  double bottomY, plat::COLORREF color, plat::COLORREF background,
                                  std::uint8_t frame, float size) = 0;
    virtual void DrawHatch(std::int32_t brushStyle, std::int32_t brushColor, float x1, float y1, float x2, float y2,
                           plat::COLORREF color, std::uint8_t ignored) = 0;
    virtual void DrawTadpole(plat::COLORREF color, std::uint8_t style, double x, double depth, double size,
                             double azimuth) = 0;
    virtual void DrawWrappedText(std::int32_t insetA, std::uint8_t insetB, float x1, float y1, float x2, float y2,
                                 const QString& text) = 0;
    virtual void DrawTextBox(const TInchRect& rect, const QString& text, std::int32_t formatFlags,
                             std::int32_t pointSize, double margin, double verticalInset, bool keepBottom) = 0;
    virtual void DrawIntervalText(const TInchRect& rect, std::int32_t leaderFlags, std::uint8_t direction,
                                  std::uint8_t opaque, plat::COLORREF background, const QString& text) = 0;
    virtual void BeginCurveFill(const TCurveFill& fill) = 0;
    virtual void DrawMarker(std::uint8_t section, std::uint8_t style, double a, double b, double c,
                            std::int32_t colour) = 0;

    // ---- the compile -----------------------------------------------------
    virtual bool Compile();

    // ---- support for the handlers ------------------------------------------
    // 1 inside, 2 crosses the top, 3 crosses the bottom, 5 covers the whole
    // range, 4 entirely above or below.
    int ClassifyInterval(double upper, double lower) const;
    static void ClampToRange(double& value, double a, double b);
    void DrawColumnFrame(const TInchRect& rect, const TPenRecord& pen);
    void DrawDepthGrid(const TVertGrid& grid, double left, double right);
    void DrawDivisionGrid(const THorzGrid& grid, double left, double right, double leftValue, double rightValue);
    void PlotRepeatLines(const TldBase& entity);
    // The largest integer not above x; a range error when it does not fit.
    static int FloorOf(float x);
    static double DecimalMantissa(double x);
    bool LoadKeywords();
    // The pattern of a row's keyword (a lithology's, a well's material) on
    // the data page `page`; null when the keyword file lacks it, and then
    // the page's rows holding it are named as left out (TBinaryData::
    // NoteKeywordMissing).
    const TKeyPattern* RowKeyword(const QString& page, const QString& keyword);
    void ShowCompileProgress(double fraction);

    // Column and item handlers of the two passes, by name ("PlotCurve",
    // "PlotLithology", "PlotStaticNote", ...). A handler that is not
    // registered is passed over with a status line.
    using THandler = std::function<void(TQNCompLog&, TldBase&)>;
    static void RegisterHandler(const QString& name, THandler handler);
    static bool HasHandler(const QString& name);
    // Runs a registered handler on an entity of the handler's own making
    // (the lithology column's profile curve). Exceptions pass to the caller;
    // false when no handler of that name is registered.
    bool CallHandler(const QString& name, TldBase& entity);
    // Runs one column's work; an exception shows its text followed by
    // " - processing " and the entity name and ends only that column.
    void GuardColumn(const TldBase& entity, const std::function<void()>& work);
    // Set while a run of points or lines is open (between a Begin... and EndRun).
    bool RunOpen = false;
    // The curves, bar graphs and cross plots of the design in design order,
    // during the format pass (the legends look their columns up in it).
    const std::vector<TldBase*>& plotList() const { return PlotList; }

protected:
    bool PlotFormat();
    bool PlotData();
    // Runs a registered handler; its exceptions end the pass (error 47 in
    // the format pass, 46 in the data pass).
    void RunHandler(const QString& name, TldBase& entity);
    // Runs the handler of a column that reports its own failures: an
    // exception is shown and ends only that column (GuardColumn).
    void RunColumnHandler(const QString& name, TldBase& entity);
    // The grids of a column: depth grid when VERTGRID has PLOT on, then the
    // division grid when HORZGRID has PLOT on.
    void DrawColumnGrids(const TldBase& entity, double leftValue, double rightValue);
    // The column frame with a solid black pen of width 0, when BORDER is on.
    void FrameIfBordered(const TldBase& entity);
    // An exception that ends a pass is kept in the status lines.
    void LogCompileException(const std::exception& ex);

    std::vector<TldBase*> PlotList; // curves, bar graphs and cross plots

private:
    static std::map<QString, THandler>& handlers();
};

// Registers every built-in handler (once); Compile calls it.
void RegisterBuiltInHandlers();

// Entity fields the compiler reads, by their stored keys.
namespace compfield {
bool Bool(const TldBase& e, const char* key, bool def = false);
double Float(const TldBase& e, const char* key, double def = 0);
int Int(const TldBase& e, const char* key, int def = 0);
plat::COLORREF Color(const TldBase& e, const char* key, plat::COLORREF def = 0);
TPenRecord Pen(const TldBase& e, const char* key);
} // namespace compfield
