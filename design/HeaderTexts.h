#pragma once
// The text items of the header, footer and report sections: notes (a text
// block laid out in a box) and texts (one line at an anchor point, possibly
// turned). The edit variants are filled from the data file: an edit note
// from "NOTE-TEXT: ", an edit text from "EDIT-TEXT: ".

#include "design/BodyFields.h"
#include "design/TldBase.h"
#include "foundation/DrawRecords.h"

#include <QString>

// A note (HEADER_STATIC_NOTE; the edit note HEADER_EDIT_NOTE).
class TldStaticNote : public TldBase {
public:
    explicit TldStaticNote(TDesignSection section = dsBody);

    std::int64_t textAlign = 0;         // TEXTALIGN: 0 left, 1 centre, 2 right (32 bits, kept as written)
    TItemFont font;                     // FONT
    std::uint8_t options = 14;          // OPTIONS: AutoSize 1, AutoWarp 2, CLIP 4, Border 8, Opaque 16
    QString text = QStringLiteral("Static Note"); // TEXT; line breaks are CR LF (also "/*")
    TInchRect margins{0.05, 0.02, 0.05, 0.02};    // MARGINS, inches
    QString group; // GROUP of an edit note ("Default"); a static note has none

    QString Describe() override;
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    // The stored fields in write order (after GROUP, before MARGINS).
    static std::span<const TFieldDef<TldStaticNote>> Fields();

protected:
    bool WritesEntityName() const override { return type() == etHeaderNote; }
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// An edit note: its text comes from the data file's "NOTE-TEXT: " entry of
// its entity name.
class TldEditNote : public TldStaticNote {
public:
    explicit TldEditNote(TDesignSection section = dsBody);
};

// A text (HEADER_STATIC_TEXT; the edit text HEADER_EDIT_TEXT): one line
// aligned to and turned about its anchor. The item's box is always computed
// from the anchor, the text, the font, the alignment and the angle.
class TldStaticText : public TldBase {
public:
    explicit TldStaticText(TDesignSection section = dsBody);

    // Text alignment flags: 1 centre on the anchor, 2 end at the anchor,
    // 8 bottom at the anchor (otherwise the anchor is the top).
    std::int64_t textAlign = 0;                   // TEXTALIGN (32 bits, kept as written)
    int angle = 0;                                // ANGLE, degrees counter-clockwise
    QString text = QStringLiteral("Static-Text"); // TEXT, one line (macros #p, #t, ... as typed)
    TItemFont font;                               // FONT
    QString group; // GROUP of an edit text ("Default"); a static text has none

    // The anchor in section pixels.
    plat::Point anchor() const { return m_anchor; }
    // Sets the anchor in section pixels and recomputes the box.
    void setAnchorPoint(plat::Point p);

    // The anchor in the item's client coordinates (the grab margin
    // included), and back.
    plat::Point GetAnchor() const override;
    void SetAnchor(const plat::Point& p) override;

    QString Describe() override;
    void AddCoordinates(QStringList& list) override;
    // Recomputes the box from the anchor.
    void EndResize();
    // A resize only recomputes the box.
    void EndResize(const plat::Rect&) override { EndResize(); }
    void MoveBy(int dx, int dy) override;
    // The rectangle's left-top corner becomes the anchor.
    void SetRect(const plat::Rect& r) override;
    // Reads the element, then computes the box from everything read.
    bool LoadFromXML(const QDomElement& element) override;
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    // The stored fields in write order (after GROUP and the leading colours).
    static std::span<const TFieldDef<TldStaticText>> Fields();

    // The box of a text at an anchor (section pixels) for an extent.
    static plat::Rect TextBox(plat::Point anchor, plat::Size extent, std::uint32_t textAlign, int angle);

protected:
    bool WritesEntityName() const override { return type() == etEditText; }
    TInchRect LocationToSave() const override;
    // Placed by the anchor only.
    bool PlacedAsRead(const TInchRect& now) const override;
    bool LoadLocation(const QDomElement& child) override;
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;

private:
    plat::Point m_anchor;
};

// An edit text: its text comes from the data file's "EDIT-TEXT: " entry of
// its group and entity name.
class TldEditText : public TldStaticText {
public:
    explicit TldEditText(TDesignSection section = dsBody);
};
