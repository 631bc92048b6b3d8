#pragma once
// The curve column and the cross-plot column.

#include "design/BodyColumn.h"
#include "design/BodyFields.h"

// One curve in a column (CURVE).
class TldCurve : public TldBody {
public:
    explicit TldCurve(TDesignSection section = dsBody);

    bool border = true;                        // Border
    double leftValue = 0.0;                    // MIN
    double rightValue = 100.0;                 // MAX
    bool linear = true;                        // LINEAR
    TPenRecord pen = MakePen(0, 0xFF0000, 0);  // PEN
    bool gridsOnTop = false;                   // ONTOP
    THorzGrid valueGrid;                       // HORZGRID
    TVertGrid depthGrid;                       // VERTGRID
    const TVertGrid* VerticalGrid() const override { return &depthGrid; }
    const THorzGrid* HorizontalGrid() const override { return &valueGrid; }
    std::uint8_t wrap = 0;                     // WRAP: 0 none, 1 truncate, 2 wrap, 3 wrap by 10
    std::uint8_t style = 0;                    // STYLE: 0 line, 1 line+symbol, 2 symbol, 3 block, 4 filled, 5 filled+symbol
    std::uint8_t symbolSize = 2;               // SIZE
    std::uint8_t symbolKind = 0;               // INDEX
    plat::COLORREF symbolColor = 0xFF0000;     // COLOR
    TCurveLegend legend;                       // LEGEND
    bool valueColor = false;                   // VALUECOLOR
    plat::COLORREF minColor = 0x800000;        // MINCOLOR
    plat::COLORREF maxColor = 0x0000FF;        // MAXCOLOR
    bool fillLeftToRight = true;               // L2R
    bool trueDepth = false;                    // TRUEDEPTH
    bool dipFromVertical = false;              // VERTDIP
    std::uint8_t scaleMode = 0;                // SCALE: 0 manual, 1 automatic, 2 scale table
    // The base's background colour is the single fill colour (red).

    QString ElementName() const override { return QStringLiteral("CURVE"); }
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    static std::span<const TFieldDef<TldCurve>> Fields();
    // The symbol half size of the placeholder: control width x symbol size /
    // control height, made even.
    int SymbolHalfSize() const;

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;

private:
    void DrawGrids(plat::Canvas& canvas, const plat::Rect& rect) const;
};

// One curve of a cross plot.
struct TCrossCurve {
    QString name;              // ENTNAME_n
    double leftValue = 0;      // LEFT_n
    double rightValue = 100;   // RIGHT_n
    bool linear = true;        // LINEAR_n
    bool line = true;          // LINE_n
    TPenRecord pen;            // PEN_n
    TBrushSpec brush;          // BRUSH_n
    bool fillLeftToRight = true; // L2R_n
    std::uint8_t scaleMode = 0;  // SCALE_n: 0 manual, 1 automatic

    // The nine children of a curve, without their suffix.
    static std::span<const TFieldDef<TCrossCurve>> Fields();
};

// Two curves in one column with an overplot fill (CROSSPLOT). It has no
// entity name of its own: its data items are its two curve names.
class TldCrossFill : public TldBody {
public:
    explicit TldCrossFill(TDesignSection section = dsBody);

    bool border = true;                                // Border
    bool gridsOnTop = false;                           // ONTOP
    THorzGrid valueGrid;                               // HORZGRID
    TVertGrid depthGrid;                               // VERTGRID
    const TVertGrid* VerticalGrid() const override { return &depthGrid; }
    const THorzGrid* HorizontalGrid() const override { return &valueGrid; }
    TBrushSpec overplotBrush{0, 0x0000FF};             // BRUSH
    TCrossCurve curve1;                                // _1
    TCrossCurve curve2;                                // _2

    QString ElementName() const override { return QStringLiteral("CROSSPLOT"); }
    bool LoadFromXML(const QDomElement& element) override;
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    QStringList CurveNames() const override { return {curve1.name, curve2.name}; }
    static std::span<const TFieldDef<TldCrossFill>> Fields();

    // The 13 points of the sample polygon of curve 1 or 2.
    static std::vector<plat::Point> SamplePolygon(const plat::Rect& rect, int curve, bool leftToRight);

protected:
    bool WritesEntityName() const override { return false; }
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;

private:
    void DrawGrids(plat::Canvas& canvas, const plat::Rect& rect) const;
};
