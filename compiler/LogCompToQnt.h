/*
 * Receives the drawing calls of the column handlers, which hold it as a TQNCompLog and reach these
 * overrides by virtual dispatch. A handler sets pen and font in calls of their own and then draws,
 * so the order of calls is part of the result. Across the page the handlers pass inches, down the
 * page they pass signed depths. These depths fall toward the bottom of the log, so an interval's
 * top is the larger number.
 */
#pragma once
// The compiled-log writer: every output operation of the compiler becomes
// one or a few records of the compiled log, written through the drawing
// device; CompileLog runs the compile and fills the log's header.

#include "compiler/CompLog.h"

// A signature here has to change together with the one in TQNCompLog and the calls in the
// handlers; override turns a mismatch with the base into a compile error.
class TQNLogCompToQNT : public TQNCompLog {
public:
    TQNLogCompToQNT(TBinaryData* data, const QString& outputName, plat::Canvas* workCanvas, gd_object* output);

    // Runs Compile; on success fills the header from the settings and the
    // design header. A failed compile leaves the header untouched.
    virtual bool CompileLog();

    void DrawDepthText(std::int32_t rotated, std::uint8_t transparent, double x, double y, std::int32_t align,
                       std::uint8_t centre, const QString& text) override;
    void DrawClampedText(std::int32_t orientation, std::int32_t align, double x, double y, const QString& text,
                         std::uint8_t adjust) override;
    // PlotRasterColumn passes the interval's top and base as y1 and y2, the entity's imbed as
    // whole and its clip as keepWidth. firstRow and rowLimit are the row's two clip cells, -1
    // where a cell was empty or no whole number.
    void DrawRasterImage(const QString& fileName, std::uint8_t frame, float x1, float y1, float x2, float y2,
                         std::uint8_t stretch, bool whole, std::uint8_t keepWidth, std::int32_t firstRow,
                         std::int32_t rowLimit) override;
    void DrawColumnLine(double x, double top, double bottom) override;
    void SetColor(plat::COLORREF color) override;
    void EndRun() override;
    void SetFont(const TItemFont& font) override;
    void DrawLabel(std::int32_t pointSize, std::int32_t angle, float x, float y, std::uint8_t justification,
                   const QString& text) override;
    void DrawSectionLine(std::uint8_t section, double x1, double y1, double x2, double y2) override;
    void DrawSectionPattern(const TInchRect& rect, std::int32_t patternIndex, float density, std::int32_t lineWidth,
                            bool frame, plat::COLORREF background, plat::COLORREF foreground,
                            std::uint8_t section) override;
    void DrawSectionBitmap(const TInchRect& rect, const QImage& picture, std::uint8_t section) override;
    void DrawSectionColorRamp(std::uint8_t section, std::int32_t firstColor, std::int32_t lastColor,
                              const TInchRect& rect, std::uint8_t increasing) override;
    void DrawSectionHatch(std::uint8_t section, const TInchRect& rect, std::uint8_t brushStyle, plat::COLORREF color,
                          std::int32_t brushColor, std::uint8_t ignored) override;
    void AddPoint(float x, float y) override;
    void BeginPolygon(std::int32_t i21, std::uint8_t b20, float d4, float d12, plat::COLORREF color) override;
    void BeginRampPolygon(std::int32_t firstColor, std::int32_t lastColor, double leftX, double rightX,
                          std::uint8_t reversed) override;
    void BeginPolyline() override;
    void BeginLineRun(std::int32_t width, plat::COLORREF color, std::uint8_t style) override;
    void DrawSectionRectangle(const TInchRect& rect, std::uint8_t section, bool filled, plat::COLORREF color) override;
    void DrawSectionSymbol(const TldBase& entity) override;
    void DrawSectionText(const TldBase& entity, const QString& text) override;
    void DrawSectionTextBox(const TInchRect& rect, const QString& text, std::int32_t textAlign, bool outline,
                            plat::COLORREF outlineColor, bool fill, plat::COLORREF fillColor, std::uint8_t section,
                            std::int32_t fontSize, double leftMargin, double topMargin, double rightMargin,
                            double bottomMargin) override;
    void DrawColorRamp(std::int32_t firstColor, std::int32_t lastColor, float topY, float leftX, float bottomY,
                       float rightX, float endX, std::uint8_t reversed) override;
    void DrawLine(bool arrow, double x1, double y1, double x2, double y2, double arrowSize) override;
    void DrawPlainLine(float x1, float y1, float x2, float y2) override;
    void DrawPattern(std::int32_t patternIndex, std::int32_t lineWidth, float x1, float y1, float x2, float y2,
                     float density, plat::COLORREF background, plat::COLORREF foreground,
                     std::uint8_t frame) override;
    void SetPen(const TPenRecord& pen) override;
    // Depths arrive here narrowed from double. A float near 12345 steps by about 0.001, which is
    // the finest difference between two box edges at that depth.
    void DrawRectLines(float x1, float y1, float x2, float y2) override;
    void DrawFilledRect(plat::COLORREF color, double x1, double y1, double x2, double y2) override;
    // symbolIndex comes from ReadSymbolRef, which refuses 0 and below for vector symbols. y2
    // equals y1 when the data row gave no base, so equal depths mean a symbol at a depth, not an
    // empty interval.
    void DrawVectorSymbol(std::int32_t symbolIndex, plat::COLORREF color, double x, double y1, double y2,
                          float size) override;
    // Chosen by PlotSymbols when the record has a raster name. Unlike a vector symbol's, this
    // index may be 0.
    void DrawRasterSymbol(std::int32_t symbolIndex, const QString& name, double x, double topY, double bottomY,
                          plat::COLORREF color, plat::COLORREF background, std::uint8_t frame, float size) override;
    void DrawHatch(std::int32_t brushStyle, std::int32_t brushColor, float x1, float y1, float x2, float y2,
                   plat::COLORREF color, std::uint8_t ignored) override;
    // x already holds the dip, converted to a place in the column by PlotTadpole. The azimuth has
    // been brought to at least 0 and below 360 degrees by SettleTadpole.
    void DrawTadpole(plat::COLORREF color, std::uint8_t style, double x, double depth, double size,
                     double azimuth) override;
    void DrawWrappedText(std::int32_t insetA, std::uint8_t insetB, float x1, float y1, float x2, float y2,
                         const QString& text) override;
    // pointSize repeats the size of the font given to SetFont, so a caller takes both from one
    // TItemFont. A caller that has already drawn rect in by its margins, as PlotIntervalText does,
    // passes margin 0.
    void DrawTextBox(const TInchRect& rect, const QString& text, std::int32_t formatFlags, std::int32_t pointSize,
                     double margin, double verticalInset, bool keepBottom) override;
    // leaderFlags starts at 4 without a border and at 0 with one, then takes the bit of the arrow
    // style: style 0 without a border gives 5, style 1 with a border gives 2.
    void DrawIntervalText(const TInchRect& rect, std::int32_t leaderFlags, std::uint8_t direction,
                          std::uint8_t opaque, plat::COLORREF background, const QString& text) override;
    void BeginCurveFill(const TCurveFill& fill) override;
    void DrawMarker(std::uint8_t section, std::uint8_t style, double a, double b, double c,
                    std::int32_t colour) override;

    // No solid fills: the pattern's lines take the fill colour.
    static void AdjustPatternColors(plat::COLORREF& background, plat::COLORREF& foreground);
};
