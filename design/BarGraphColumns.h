#pragma once
// The bar-graph column and the bar-graph value column.

#include "design/BodyColumn.h"
#include "design/BodyFields.h"

// Bars of interval data (HISTOGRAM, shown as "Bar Graph"). The base's
// foreground colour frames the column; its background colour (yellow) fills
// it when fill background is set.
class TldHistogram : public TldBody {
public:
    explicit TldHistogram(TDesignSection section = dsBody);

    double leftValue = 0.0;                     // MIN
    double rightValue = 100.0;                  // MAX
    bool linear = true;                         // LINEAR
    TBrushSpec barBrush{0, 0x800000};           // BRUSH
    TPenRecord barPen = MakePen(0, 0x800000, 0); // PEN
    THorzGrid valueGrid;                        // HORZGRID
    TVertGrid depthGrid;                        // VERTGRID
    const TVertGrid* VerticalGrid() const override { return &depthGrid; }
    const THorzGrid* HorizontalGrid() const override { return &valueGrid; }
    bool border = true;                         // Border
    bool gridsOnTop = false;                    // ONTOP
    bool valueColor = false;                    // VALUECOLOR
    plat::COLORREF minColor = 0x800000;         // MINCOLOR
    plat::COLORREF maxColor = 0x0000FF;         // MAXCOLOR
    std::uint8_t scaleMode = 0;                 // SCALE: 0 manual, 1 automatic

    QString ElementName() const override { return QStringLiteral("HISTOGRAM"); }
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    static std::span<const TFieldDef<TldHistogram>> Fields();

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// The values of the same interval data printed as numbers
// (HISTOGRAMVALUE, "Bar Graph Values").
class TldHistText : public TldBody {
public:
    explicit TldHistText(TDesignSection section = dsBody);

    bool border = true;   // Border
    TFontSpec font;       // FONT, from the item font
    int decimals = 1;     // DECIMALS
    bool opaque = true;   // Opaque
    int alignment = 0;    // ALIGN: 0 left, 2 right

    QString ElementName() const override { return QStringLiteral("HISTOGRAMVALUE"); }
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    static std::span<const TFieldDef<TldHistText>> Fields();

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// The eight sample rows both placeholders share: row i runs from
// RowTop(i) to RowTop(i + 1); BarLength(i) is the sample bar of row i.
struct TBarSampleRows {
    explicit TBarSampleRows(const plat::Rect& rect) : r(rect) {}
    plat::Rect r;
    int RowTop(int i) const;
    int BarLength(int i) const;          // whole pixels, integer unit W / 6
    double SampleValue(int i) const;     // the same in doubles
};
