#pragma once
// The pattern-percent, symbol, fill, raster, well construction and tadpole
// columns.

#include "design/BodyColumn.h"
#include "design/BodyFields.h"

// Lithology patterns by their percentages per interval (PATTERN).
class TldPatternPercent : public TldBody {
public:
    explicit TldPatternPercent(TDesignSection section = dsBody);
    bool border = true; // Border

    QString ElementName() const override { return QStringLiteral("PATTERN"); }
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    static std::span<const TFieldDef<TldPatternPercent>> Fields();

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// Symbols of a symbol data item (SYMBOL).
class TldSymbolColumn : public TldBody {
public:
    explicit TldSymbolColumn(TDesignSection section = dsBody);
    bool border = true; // Border

    QString ElementName() const override { return QStringLiteral("SYMBOL"); }
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    static std::span<const TFieldDef<TldSymbolColumn>> Fields();

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// Intervals filled as bars with one brush (FILL). The base's foreground
// colour outlines the bars; it is stored as a decimal integer.
class TldFillColumn : public TldBody {
public:
    explicit TldFillColumn(TDesignSection section = dsBody);
    bool border = true;                  // Border
    TBrushSpec brush{0, 0x000080};       // BRUSH

    QString ElementName() const override { return QStringLiteral("FILL"); }
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    static std::span<const TFieldDef<TldFillColumn>> Fields();

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// Pictures of a bitmap data item (RASTER). The base's foreground colour
// frames each picture.
class TldRasterColumn : public TldBody {
public:
    explicit TldRasterColumn(TDesignSection section = dsBody);
    bool border = true;   // Border
    bool stretch = false; // STRETCH
    bool frame = true;    // FRAME
    bool imbed = true;    // IMBED
    bool clip = true;     // CLIP

    QString ElementName() const override { return QStringLiteral("RASTER"); }
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    static std::span<const TFieldDef<TldRasterColumn>> Fields();

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// A well construction diagram with captions (WELL).
class TldWellColumn : public TldBody {
public:
    explicit TldWellColumn(TDesignSection section = dsBody);
    bool border = true;         // Border
    double diameter = 12.0;     // DIAMETER, data units across the diagram
    double margin = 0.0625;     // MARGINS, inches
    bool captions = false;      // TEXT
    int split = 60;             // SPLIT, percent of the width for the diagram
    bool leaders = true;        // LEADERS
    TPenRecord leaderPen;       // PEN
    TFontSpec font;             // FONT, from the item font
    bool arrows = true;         // ARROW

    QString ElementName() const override { return QStringLiteral("WELL"); }
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    static std::span<const TFieldDef<TldWellColumn>> Fields();
    // The right edge of the diagram area in a rectangle.
    int DiagramRight(const plat::Rect& rect) const;

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// Tadpole symbols: dip on a 0 to 90 degree scale, azimuth as the tail
// direction (TADPOLE). Its colour is its own field, not the base's.
class TldTadpole : public TldBody {
public:
    explicit TldTadpole(TDesignSection section = dsBody);
    bool border = true;               // Border
    double size = 0.2;                // SIZE, inches
    THorzGrid valueGrid;              // HORZGRID
    TVertGrid depthGrid;              // VERTGRID
    const TVertGrid* VerticalGrid() const override { return &depthGrid; }
    const THorzGrid* HorizontalGrid() const override { return &valueGrid; }
    std::uint8_t style = 0;           // STYLE: 0 solid, 1 circle, 2 crossed circle
    bool valueSize = false;           // SCALE
    double minSize = 0.1;             // MIN, inches
    double maxSize = 0.25;            // MAX, inches
    bool dataColor = false;           // VALUE ("Column Based")
    plat::COLORREF color = 0x800000;  // FOREGROUND

    QString ElementName() const override { return QStringLiteral("TADPOLE"); }
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    static std::span<const TFieldDef<TldTadpole>> Fields();
    // The placeholder size in pixels of the tadpole at x.
    int SampleSize(const plat::Rect& rect, int x) const;

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};
