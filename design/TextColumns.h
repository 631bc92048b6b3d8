#pragma once
// The body columns that show text from the data file along the depth axis:
// the text column ("TEXT-COLUMN: "), the vertical text column
// ("VERT-TEXT: ") and the interval text column (the interval data of
// "HISTOGRAM: ").

#include "design/BodyColumn.h"
#include "design/BodyFields.h"
#include "foundation/DrawRecords.h"

// Text placed at depths (TEXT).
class TldTextColumn : public TldBody {
public:
    explicit TldTextColumn(TDesignSection section = dsBody);

    bool border = true;            // Border
    TItemFont font;                // FONT
    // Text drawing flags: 256 left (no clipping), 257 centre, 258 right.
    std::int64_t alignment = 256; // ALIGN: 32 flag bits, kept as written
    bool depthCentre = false;      // DEPTHALIGN: centre the first line at its depth
    double margin = 0.05;          // MARGINS, inches

    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    // The stored fields in write order.
    static std::span<const TFieldDef<TldTextColumn>> Fields();

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// Text turned by 90 degrees along an interval (VERTTEXT).
class TldVerticalText : public TldBody {
public:
    explicit TldVerticalText(TDesignSection section = dsBody);

    bool border = true;           // Border
    TItemFont font;               // FONT
    bool down = true;             // DOWN: reads top to bottom
    bool arrows = true;           // ARROW
    std::uint8_t arrowStyle = 0;  // ARROWSTYLE: 0 arrow heads, other flat bars

    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    // The stored fields in write order.
    static std::span<const TFieldDef<TldVerticalText>> Fields();

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// Text written inside depth intervals (INTERVALTEXT).
class TldIntervalText : public TldBody {
public:
    explicit TldIntervalText(TDesignSection section = dsBody);

    bool border = true;             // Border
    TItemFont font;                 // FONT
    std::uint8_t verticalAlign = 1; // VALIGN: 0 top, 1 centre, 2 bottom
    std::uint8_t horizontalAlign = 1; // HALIGN: 0 left, 1 centre, 2 right
    bool frameSample = true;        // BOX
    double margin = 0.0625;         // MARGINS, inches

    // The text drawing flags of the placeholder's sample; alignment values
    // other than 0, 1 and 2 add nothing.
    unsigned SampleFlags() const;

    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    // The stored fields in write order.
    static std::span<const TFieldDef<TldIntervalText>> Fields();

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};
