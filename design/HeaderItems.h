#pragma once
// The freely placed graphic items of the header, footer and report
// sections: rectangle, line, pattern box, symbol, picture and the scale
// legend of a body column.

#include "design/BodyFields.h"
#include "design/TldBase.h"
#include "foundation/DrawRecords.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

// A rectangle (HEADER_RECTANGLE): outlined with its pen, filled in the
// background colour when fill background is set.
class TldRectangle : public TldBase {
public:
    explicit TldRectangle(TDesignSection section = dsBody);

    TPenRecord pen; // PEN

    QString Describe() override;
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    // The stored fields in write order.
    static std::span<const TFieldDef<TldRectangle>> Fields();

protected:
    bool WritesEntityName() const override { return false; }
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// A line (HEADER_LINE) between two end points. Its location holds the end
// points: left and top are the left end, right and bottom the right end, so
// top is below bottom for a rising line. The pixel rectangle is the
// normalised box of the two points; `descending` tells which diagonal.
class TldLine : public TldBase {
public:
    explicit TldLine(TDesignSection section = dsBody);

    bool descending = true; // top-left to bottom-right
    TPenRecord pen;         // PEN

    // Places the line between two points in inches.
    void SetEndPoints(double x1, double y1, double x2, double y2);

    QString Describe() override;
    void AddCoordinates(QStringList& list) override;
    // Applies the rubber rectangle of an end-point drag, which holds the two
    // end points as dragged.
    void EndResize(const plat::Rect& rubber) override;
    // The rectangle's (left, top) and (right, bottom) are the two ends.
    void SetRect(const plat::Rect& r) override;
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    // The stored fields in write order.
    static std::span<const TFieldDef<TldLine>> Fields();

protected:
    bool WritesEntityName() const override { return false; }
    TInchRect LocationToSave() const override;
    bool LoadLocation(const QDomElement& child) override;
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// A pattern box (HEADER_PATTERN): a pattern of the pattern library in the
// foreground colour on the background colour.
class TldPattern : public TldBase {
public:
    explicit TldPattern(TDesignSection section = dsBody);

    bool frame = true;        // FRAME
    int index = 1;            // INDEX
    double density = 3.0;     // PATDENSITY
    int patternLineWidth = 1; // PATLINEWIDTH

    QString Describe() override;
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    // The stored fields in write order.
    static std::span<const TFieldDef<TldPattern>> Fields();

protected:
    bool WritesEntityName() const override { return false; }
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// A symbol (HEADER_SYMBOL): a vector symbol by number or a raster symbol
// by name, in the foreground colour.
class TldSymbol : public TldBase {
public:
    explicit TldSymbol(TDesignSection section = dsBody);

    bool frame = true;  // FRAME: a frame round a vector symbol, a raster symbol's border
    int index = 1;      // INDEX
    bool raster = false; // SYMBITMAP
    QString rasterName;  // SYMNAME

    // The symbol reference the item draws: "B\name\fg\bg\B|N" or "index\colour".
    QString SymbolReference() const;

    QString Describe() override;
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    // The stored fields in write order.
    static std::span<const TFieldDef<TldSymbol>> Fields();

protected:
    bool WritesEntityName() const override { return false; }
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// A picture (HEADER_PICTURE): a 32-bit picture stored in the design.
// The picture a header picture item keeps, read from its file: at no more
// than kHeaderPictureSide pixels a side (its proportions kept; wider than
// any header is drawn at 300 dpi), a larger picture read straight into
// that size, never decoded whole. A null image, the reason in `why`, when
// it cannot be read.
constexpr int kHeaderPictureSide = 3000;
QImage LoadHeaderPicture(const QString& fileName, QString* why);

class TldPicture : public TldBase {
public:
    explicit TldPicture(TDesignSection section = dsBody);

    bool stretch = false; // STRETCH; false keeps the aspect while resizing

    const QImage& picture() const { return m_picture; }
    // Replaces the picture (a null image removes it) and sets the aspect
    // ratio from it.
    void SetPicture(const QImage& picture);
    // Width / height of the picture; 0 while there is none or a side is 0.
    double aspectRatio() const { return m_aspectRatio; }
    // Why the picture the design stores cannot be read (empty when it can,
    // or when there is none). Such a picture is kept as it is stored, and
    // written back so, until another replaces it.
    const QString& unreadablePicture() const { return m_unreadable; }

    // The aspect lock of a mouse resize: with stretch off, the rubber
    // rectangle's height follows its width. A picture without a usable
    // aspect ratio (none, or a side of 0) leaves the rectangle as it is.
    void ApplyAspectLock(plat::Rect& rubber) const;

    QString Describe() override;
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    // The stored fields in write order (the bitmap follows them).
    static std::span<const TFieldDef<TldPicture>> Fields();

protected:
    bool WritesEntityName() const override { return false; }
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;

private:
    QImage m_picture;
    double m_aspectRatio = 0;
    QString m_unreadable;
    QString m_storedText; // the unreadable picture's node text
};

// The header pictures among `entities` whose stored picture cannot be read,
// each as "<the picture's description>: <why>".
QStringList UnreadableHeaderPictures(const std::vector<TldBase*>& entities);

// The scale legend of a curve, bar-graph or cross-plot column
// (HEADER_LEGEND), found by its entity name among the body columns.
class TldLegend : public TldBase {
public:
    explicit TldLegend(TDesignSection section = dsBody);

    bool border = true;   // Border
    QString text1;        // TEXT_1, centred on the first row
    QString text2;        // TEXT_2, centred on the second row
    int decimals = 1;     // DECIMALS of the scale values
    TItemFont font1;      // FONT_1
    TItemFont font2;      // FONT_2
    TItemFont scaleFont;  // FONT_MM
    bool graphic = true;  // GRAPHIC: a third row with a sample

    // The body column the legend describes: the first curve, bar graph or
    // cross plot of the designer's body (or of the open design) named like
    // the legend; nullptr when none.
    const TldBase* FindColumn() const;

    QString Describe() override;
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    // The stored fields in write order.
    static std::span<const TFieldDef<TldLegend>> Fields();

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};
