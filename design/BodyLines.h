#pragma once
// The body entities that are lines rather than data columns: the vertical
// body line down the whole log, the depth scale bar with its ticks and
// labels, and the horizontal body line across a range of the log (at the
// depths of the data's "HORZ-LINE: " entry or at regular intervals).

#include "design/BodyColumn.h"
#include "design/BodyFields.h"
#include "foundation/DrawRecords.h"

// Movable but not resizable (the designer gives it no sizing handles).
class TldAbsBodyLine : public TldBody {
public:
    using TldBody::TldBody;
};

// A vertical line at the location's left (VERTLINE).
class TldVertLine : public TldAbsBodyLine {
public:
    explicit TldVertLine(TDesignSection section = dsBody);

    bool ignoreMargin = false; // MARGINS: ignore the header and footer margin
    TPenRecord pen;            // PEN

    QString Describe() override;
    void AddCoordinates(QStringList& list) override;
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    // The stored fields in write order.
    static std::span<const TFieldDef<TldVertLine>> Fields();

protected:
    bool WritesEntityName() const override { return false; }
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// The depth scale bar (SCALEBAR). Its position is the bar's x in body
// pixels; its box spans the ticks and the labels beside the bar.
class TldScalebar : public TldAbsBodyLine {
public:
    explicit TldScalebar(TDesignSection section = dsBody);

    std::uint8_t style = 0;      // STYLE: 0 depth, 1 elevation, 2-4 survey based
    double majLeft = 0.0;        // MAJLEFT, hundredths of an inch from the bar
    double majRight = 10.0;      // MAJRIGHT
    double minLeft = 0.0;        // MINLEFT
    double minRight = 5.0;       // MINRIGHT
    double majTick = 100.0;      // MAJTICK, depth units between major ticks
    double minTick = 20.0;       // MINTICK
    std::uint8_t labelLocation = 1; // LABEL_LOCATION: 0 left, 1 right, 2 both
    int angle = 0;               // ANGLE: 0, 90 or -90
    bool adjust = false;         // ADJUST
    bool vertDip = true;         // VERTDIP
    TItemFont font;              // FONT of the labels
    int decimals = 0;            // DECIMALS
    bool absolute = false;       // ABSOLUTE ("Positive Depth")
    bool convert = false;        // CONVERT
    int index = 1;               // INDEX: 1 feet to metres, 2 metres to feet, 3 custom
    double value = 2.54;         // VALUE: the custom factor

    int barX() const { return m_barX; }
    // Sets the bar's x (body pixels) and recomputes the box.
    void setBarX(int x);
    // The conversion factor of the labels: 1.0 unless CONVERT is set.
    double ConversionFactor() const;

    // Recomputes the box from the bar, the ticks and the label width.
    void EndResize();
    // A resize only recomputes the box.
    void EndResize(const plat::Rect&) override { EndResize(); }
    // The plain placement, keeping the rectangle's height.
    void SetBoundsFromRect(const plat::Rect& r) override;
    void MoveBy(int dx, int dy) override;
    // The rectangle's left becomes the bar's x; the box is not changed.
    void SetRect(const plat::Rect& r) override;
    QString Describe() override;
    void AddCoordinates(QStringList& list) override;
    // Reads the element, then computes the box from everything read.
    bool LoadFromXML(const QDomElement& element) override;
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    // The stored fields in write order.
    static std::span<const TFieldDef<TldScalebar>> Fields();

    // No placeholder draws more ticks than this in one loop.
    static constexpr int kMaxTicks = 10000;

protected:
    TInchRect LocationToSave() const override;
    // Placed by the bar (left and right) and the height of its box.
    bool PlacedAsRead(const TInchRect& now) const override;
    bool LoadLocation(const QDomElement& child) override;
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;

private:
    int m_barX = 0;
};

// A horizontal line (HORZLINE) from the location's left to its right, at
// the data's depths or every INTERVAL depth units.
class TldHorzLine : public TldBody {
public:
    explicit TldHorzLine(TDesignSection section = dsBody);

    TPenRecord pen;          // PEN
    bool autoIntervals = false; // AUTO
    double interval = 50.0;  // INTERVAL

    QString Describe() override;
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    // The stored fields in write order.
    static std::span<const TFieldDef<TldHorzLine>> Fields();

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};
