/*
 * Draws, stores and describes the graphic items placed freely in a design. Each class keeps its
 * stored values in a static field table that serves saving, loading and lookup by key alike, and
 * adds by hand what a table cannot hold, such as a picture's bitmap. Drawing works on a pixel
 * rectangle passed in and on libraries named in the global settings, with a plain substitute where
 * a pattern library or a picture is not available. The legend owns no scale of its own: on every
 * draw it looks up a body column in the global design list and asks it for its fields by key.
 */
#include "design/HeaderItems.h"

#include "design/BodyFields.h"
#include "design/DesignGlobals.h"
#include "design/DesignList.h"
#include "design/ItemDrawing.h"
#include "design/Painters.h"
#include "foundation/ColorRamp.h"
#include "foundation/PatternLibrary.h"
#include "foundation/Pictures.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "foundation/SymbolLibrary.h"
#include "foundation/XmlNodes.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using K = TFieldKind;

// A directory at the path does not count as a library, nor does an empty setting.
bool LibraryExists(const QString& file)
{
    return !file.isEmpty() && QFileInfo(file).isFile();
}

} // namespace

// ---------------------------------------------------------------------------
// Rectangle

TldRectangle::TldRectangle(TDesignSection section)
    : TldBase(section)
{
    setType(etHeaderRectangle);
}

QString TldRectangle::Describe()
{
    return QStringLiteral("Rectangle ") + TldBase::Describe();
}

void TldRectangle::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    DrawItemRect(canvas, rect, pen, m_fillBackground, m_background);
}

// The table order is the order of the saved elements, and the keys are the stored names, so
// renaming a key cuts the item off from designs already saved. The static array is built on the
// first call and outlives every span returned.
std::span<const TFieldDef<TldRectangle>> TldRectangle::Fields()
{
    using T = TldRectangle;
    static const TFieldDef<T> table[] = {
        {u"BACKGROUND", K::Color, &T::m_background},
        {u"FILLBG", K::Bool, &T::m_fillBackground},
        {u"PEN", K::Pen, &T::pen},
    };
    return table;
}

void TldRectangle::SaveChildren(QDomElement& e) const
{
    SaveFieldTable<TldRectangle>(*this, Fields(), e);
}

void TldRectangle::LoadChild(const QDomElement& c)
{
    // Besides its fields a rectangle reads a LOCID child of its own.
    if (!LoadFieldTable<TldRectangle>(*this, Fields(), c) && XmlNameIs(c, u"LOCID"))
        setLocId(XmlTextToInt(c.text()));
}

// An invalid variant means the table has no such key, and only then is the base class asked. A
// field that holds false or 0 still gives a valid variant and is returned from here.
QVariant TldRectangle::FieldValue(QStringView key) const
{
    const QVariant v = FieldTableValue<TldRectangle>(*this, Fields(), key);
    return v.isValid() ? v : TldBase::FieldValue(key);
}

// ---------------------------------------------------------------------------
// Line

TldLine::TldLine(TDesignSection section)
    : TldBase(section)
{
    setType(etHeaderLine);
}

// Orders the ends by x and moves each y along with its x, so the line itself stays the same. The
// ends (5, 1) and (2, 3) become left 2, top 3, right 5, bottom 1, and since 3 > 1 the line is a
// rising one.
void TldLine::SetEndPoints(double x1, double y1, double x2, double y2)
{
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // The inches keep the true ends, with top greater than bottom for a rising line; only the
    // pixel box below is normalised. A horizontal line counts as descending.
    m_location = TInchRect{x1, y1, x2, y2};
    descending = y1 <= y2;
    plat::Rect r = InchesToPixels(m_location);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
    SetBoundsFromRect(r);
}

// The reverse of SetEndPoints: the pixel box has lost the direction, so a rising line gets top and
// bottom exchanged again. Loading the result gives the same diagonal back.
TInchRect TldLine::LocationToSave() const
{
    TInchRect r = PixelsToInches(GetContainerRect());
    if (!descending)
        std::swap(r.top, r.bottom);
    return r;
}

bool TldLine::LoadLocation(const QDomElement& child)
{
    TInchRect r;
    if (!ReadLocation(child, r))
        return false;
    // Goes through SetEndPoints so that the direction and the pixel box are derived together from
    // the stored ends.
    SetEndPoints(r.left, r.top, r.right, r.bottom);
    return true;
}

void TldLine::EndResize(const plat::Rect& rubber)
{
    plat::Rect r = rubber;
    // Both coordinates are exchanged, since swapping x alone would turn the line into the other
    // diagonal.
    if (r.right < r.left) {
        std::swap(r.left, r.right);
        std::swap(r.top, r.bottom);
    }
    if (r.top > r.bottom) {
        descending = !descending;
        std::swap(r.top, r.bottom);
    }
    SetBoundsFromRect(r);
}

void TldLine::SetRect(const plat::Rect& rect)
{
    plat::Rect r = rect;
    if (r.right < r.left) {
        std::swap(r.left, r.right);
        std::swap(r.top, r.bottom);
    }
    // Taken before the swap below, which would make every line look descending.
    descending = r.bottom >= r.top;
    if (!descending)
        std::swap(r.top, r.bottom);
    SetBoundsFromRect(r);
}

// Gives the ends divided by the unit factor with two decimals, while AddCoordinates lists them
// undivided with four. Both call UpdateInches before they read m_location.
QString TldLine::Describe()
{
    UpdateInches();
    const double f = UnitFactor();
    return QStringLiteral("Line :(%1, %2, %3, %4)")
        .arg(FixedText(m_location.left / f, 2), FixedText(m_location.top / f, 2), FixedText(m_location.right / f, 2),
             FixedText(m_location.bottom / f, 2));
}

void TldLine::AddCoordinates(QStringList& list)
{
    UpdateInches();
    list << FixedText(m_location.left, 4) << FixedText(m_location.top, 4) << FixedText(m_location.right, 4)
         << FixedText(m_location.bottom, 4);
}

// The rectangle is the normalised box, so the direction flag alone decides which two corners are
// joined: top left to bottom right, or bottom left to top right.
void TldLine::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    if (descending)
        DrawItemLine(canvas, pen, rect.left, rect.top, rect.right, rect.bottom, rect.bottom);
    else
        DrawItemLine(canvas, pen, rect.left, rect.bottom, rect.right, rect.top, rect.bottom);
}

std::span<const TFieldDef<TldLine>> TldLine::Fields()
{
    using T = TldLine;
    static const TFieldDef<T> table[] = {
        {u"PEN", K::Pen, &T::pen},
    };
    return table;
}

// Supplies the table-driven FieldValue, SaveChildren and LoadChild the class declares. A class
// with a child outside its table, like the rectangle with its LOCID, writes these out instead.
CORVANE_FIELD_TABLE_METHODS(TldLine, TldBase)

// ---------------------------------------------------------------------------
// Pattern box

TldPattern::TldPattern(TDesignSection section)
    : TldBase(section)
{
    setType(etHeaderPattern);
}

QString TldPattern::Describe()
{
    return QStringLiteral("Pattern ") + TldBase::Describe();
}

void TldPattern::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    // The pattern painter fills the box in the background colour first,
    // whatever fill background says.
    const QString file = gLogSettings.FilesVectorPatterns;
    bool drawn = false;
    if (LibraryExists(file)) {
        try {
            DrawPatternFileClipped(file, canvas, MakePatternFill(index, m_background, m_foreground, density, patternLineWidth),
                                   rect.left, rect.top, rect.right, rect.bottom, frame);
            // Reached only when the painter returned normally; a missing library and an exception
            // both leave the flag false.
            drawn = true;
        } catch (const std::exception&) {
            // A damaged library paints the plain box below.
        }
    }
    if (!drawn) {
        // Filling the whole box also covers whatever the painter had put there before it threw.
        canvas.fillRect(rect, plat::Brush::solid(m_background));
        if (frame)
            DrawItemRect(canvas, rect, MakePen(0, m_foreground, 0), false, 0);
    }
}

std::span<const TFieldDef<TldPattern>> TldPattern::Fields()
{
    using T = TldPattern;
    static const TFieldDef<T> table[] = {
        {u"BACKGROUND", K::Color, &T::m_background},
        {u"FILLBG", K::Bool, &T::m_fillBackground},
        {u"FOREGROUND", K::Color, &T::m_foreground},
        {u"FRAME", K::Bool, &T::frame},
        {u"INDEX", K::Int, &T::index},
        {u"PATDENSITY", K::Float, &T::density},
        {u"PATLINEWIDTH", K::Int, &T::patternLineWidth},
    };
    return table;
}

CORVANE_FIELD_TABLE_METHODS(TldPattern, TldBase)

// ---------------------------------------------------------------------------
// Symbol

TldSymbol::TldSymbol(TDesignSection section)
    : TldBase(section)
{
    setType(etHeaderSymbol);
}

// Builds the text that DrawSymbolRef takes. Symbol 3 in colour 255 gives "3\255"; the cast writes
// the colour as a signed number. A raster reference carries both colours and the frame as well.
QString TldSymbol::SymbolReference() const
{
    if (raster)
        return TBMPList::MakeSymbolRef(RasterSymbolRef{rasterName, m_foreground, m_background, frame});
    return QStringLiteral("%1\\%2").arg(index).arg(qint32(m_foreground));
}

QString TldSymbol::Describe()
{
    return QStringLiteral("Symbol ") + TldBase::Describe();
}

void TldSymbol::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    const QString file = gLogSettings.FilesVectorSymbols;
    // The vector library is only required for a vector symbol; a raster symbol is tried without
    // it.
    if (raster || LibraryExists(file)) {
        try {
            DrawSymbolRef(file, canvas, rect, SymbolReference(), true);
        } catch (const std::exception&) {
            // A damaged library leaves the box empty.
        }
    }
    // A raster symbol has its frame in the reference already. For a vector symbol it is drawn
    // here, after the symbol and even when that could not be drawn.
    if (!raster && frame) {
        // Starts from the canvas's current pen, so only the colour changes and its width and style
        // carry over to the frame.
        plat::Pen p = canvas.pen();
        p.color = m_foreground;
        canvas.setPen(p);
        canvas.setBrush(plat::Brush::clear());
        canvas.rectangle(rect);
    }
}

std::span<const TFieldDef<TldSymbol>> TldSymbol::Fields()
{
    using T = TldSymbol;
    static const TFieldDef<T> table[] = {
        {u"BACKGROUND", K::Color, &T::m_background},
        {u"FOREGROUND", K::Color, &T::m_foreground},
        {u"FRAME", K::Bool, &T::frame},
        {u"INDEX", K::Int, &T::index},
        {u"SYMBITMAP", K::Bool, &T::raster},
        {u"SYMNAME", K::Text, &T::rasterName},
    };
    return table;
}

CORVANE_FIELD_TABLE_METHODS(TldSymbol, TldBase)

// ---------------------------------------------------------------------------
// Picture

TldPicture::TldPicture(TDesignSection section)
    : TldBase(section)
{
    setType(etHeaderPicture);
}

// The callback tells the reader what size to decode to, given the picture's own size. A 6000 by
// 4000 picture has the factor 0.5 and is read at 3000 by 2000. A null result stays null through
// the format conversion, so callers can test for it.
QImage LoadHeaderPicture(const QString& fileName, QString* why)
{
    return LoadPictureForSize(
        fileName,
        [](QSize own) {
            // The limit of 1.0 keeps small pictures from being enlarged. For very long ones the
            // shorter side is held to at least 1: 9000 by 1 would otherwise round to 3000 by 0.
            const double f = std::min(1.0, double(kHeaderPictureSide) / std::max(own.width(), own.height()));
            return f >= 1.0 ? own
                            : QSize(std::max(1, int(std::lround(own.width() * f))),
                                    std::max(1, int(std::lround(own.height() * f))));
        },
        nullptr, why)
        .convertToFormat(QImage::Format_ARGB32);
}

// Also forgets the stored text and reason of an earlier unreadable picture, so a replaced picture
// is no longer reported or written back. LoadChild relies on this and sets those two only after
// calling here.
void TldPicture::SetPicture(const QImage& picture)
{
    m_picture = picture;
    m_unreadable.clear();
    m_storedText.clear();
    m_aspectRatio = 0;
    if (!m_picture.isNull() && m_picture.width() > 0 && m_picture.height() > 0)
        m_aspectRatio = double(m_picture.width()) / double(m_picture.height());
}

void TldPicture::ApplyAspectLock(plat::Rect& rubber) const
{
    // Written as a negated comparison so that a NaN ratio leaves too, along with 0.
    if (stretch || !(m_aspectRatio > 0) || !std::isfinite(m_aspectRatio))
        return;
    const double height = double(rubber.right - rubber.left) / m_aspectRatio;
    // Keeps the new bottom well inside the range of a 32-bit integer before it is rounded to one;
    // an extremely flat ratio could exceed it. For a width of 300 and a ratio of 1.5 the height is
    // 200, and bottom becomes top + 200.
    if (!std::isfinite(height) || std::fabs(double(rubber.top) + height) > 1e9)
        return;
    rubber.bottom = rubber.top + plat::RoundHalfEven(height);
}

QString TldPicture::Describe()
{
    return QStringLiteral("Picture ") + TldBase::Describe();
}

void TldPicture::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    if (!m_picture.isNull()) {
        canvas.stretchDraw(rect, m_picture);
        return;
    }
    // Without a picture the item shows an outlined box with a text in it, so that it can still be
    // found on the page.
    canvas.setBrush(plat::Brush::clear());
    plat::Pen p = canvas.pen();
    p.color = 0x0000FF;
    canvas.setPen(p);
    canvas.rectangle(rect);
    TItemFont f;
    f.name = QStringLiteral("Arial");
    f.size = 14;
    f.style = fsBold;
    f.color = 0x0000FF;
    canvas.setFont(ItemCanvasFont(f, canvas));
    canvas.setTextColor(0x0000FF);
    canvas.setTextAlign(plat::TA_CENTER | plat::TA_BASELINE);
    // The centre of the control, grab margin included.
    const int g = gGrabSize.size();
    // The margin is taken off the left edge and added to both sides of the width. With left 100,
    // width 50 and a margin of 3 this is 97 + 56 / 2 = 125, the middle of the rectangle.
    const int x = rect.left - g + (rect.width() + 2 * g) / 2;
    const int y = rect.top - g + (rect.height() + 2 * g) / 2;
    canvas.textOut(x, y, QStringLiteral("NO IMAGE"));
}

std::span<const TFieldDef<TldPicture>> TldPicture::Fields()
{
    using T = TldPicture;
    static const TFieldDef<T> table[] = {{u"STRETCH", K::Bool, &T::stretch}};
    return table;
}

QVariant TldPicture::FieldValue(QStringView key) const
{
    // The bitmap is no table field, as it is saved as an element of its own, so its key is
    // answered here. The variant holds a null image when there is no picture.
    if (KeyIs(key, u"PICTURE"))
        return m_picture;
    const QVariant v = FieldTableValue<TldPicture>(*this, Fields(), key);
    return v.isValid() ? v : TldBase::FieldValue(key);
}

void TldPicture::SaveChildren(QDomElement& e) const
{
    // The fields, then the bitmap when there is one.
    SaveFieldTable<TldPicture>(*this, Fields(), e);
    if (!m_picture.isNull()) {
        QDomElement p = XmlAddChild(e, QStringLiteral("PICTURE"));
        WriteXmlBitmap(m_picture, p);
    } else if (!m_storedText.isEmpty()) {
        // A picture that could not be read goes back as it came.
        QDomElement p = XmlAddChild(e, QStringLiteral("PICTURE"));
        // Reached only with a null picture, so an element never gets two PICTURE children.
        p.appendChild(p.ownerDocument().createTextNode(m_storedText));
    }
}

void TldPicture::LoadChild(const QDomElement& c)
{
    if (XmlNameIs(c, u"PICTURE")) {
        QString why;
        SetPicture(ReadXmlBitmap(c, &why));
        // A null picture without a reason is simply an absent one and leaves nothing to keep. With
        // a reason, the raw text is kept for SaveChildren, so that loading and saving a design
        // does not lose it.
        if (m_picture.isNull() && !why.isEmpty()) {
            m_unreadable = why;
            m_storedText = c.text();
        }
    } else {
        LoadFieldTable<TldPicture>(*this, Fields(), c);
    }
}

// Entities of other types, and null pointers, fail the cast and are passed over. The result
// follows the order of the entities and is empty when each picture could be read.
QStringList UnreadableHeaderPictures(const std::vector<TldBase*>& entities)
{
    QStringList out;
    for (TldBase* e : entities)
        if (auto* p = dynamic_cast<TldPicture*>(e); p && !p->unreadablePicture().isEmpty())
            out << p->Describe() + QStringLiteral(": ") + p->unreadablePicture();
    return out;
}

// ---------------------------------------------------------------------------
// Legend

TldLegend::TldLegend(TDesignSection section)
    : TldBase(section)
{
    setType(etHeaderLegend);
    ApplyItemFont(font1);
    ApplyItemFont(font2);
    ApplyItemFont(scaleFont);
    m_background = 0x00FFFF;
}

QString TldLegend::Describe()
{
    // The entity name comes first because it is the legend's link to its column, and unlike the
    // other items here a legend does not switch off writing it.
    return m_entityName + QLatin1Char(' ') + TldBase::Describe();
}

// Searches the global design list afresh on each call, so the pointer is good only as long as that
// list keeps the item. The first match in list order wins, and upper and lower case are treated
// alike.
const TldBase* TldLegend::FindColumn() const
{
    const TEntityTypeSet columns{etCurve, etHistogram, etCrossPlot};
    if (!gDesignList)
        return nullptr;
    for (const TldBase* e : gDesignList->items()) {
        if (e == this || e->section() != dsBody || !columns.contains(e->type()))
            continue;
        // A cross plot is matched by the names of its curves, the other two kinds by their own
        // entity name.
        const QStringList names = e->type() == etCrossPlot ? e->CurveNames() : QStringList{e->entityName()};
        if (names.contains(m_entityName, Qt::CaseInsensitive))
            return e;
    }
    return nullptr;
}

// Lays the box out in equal rows from the top: first text, second text with the scale values at
// its two ends, and optionally a sample of the column's pen, brush or symbols. Each row starts at
// y, which moves down by h. Without a matching column only the background, border and texts
// appear.
void TldLegend::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    // The inner margin is a 24th of an inch: 4 pixels at 96 pixels per inch.
    const int M = plat::MulDiv(plat::Screen::pixelsPerInch(), 1, 24);
    const int x0 = (L + R) / 2;

    if (m_fillBackground)
        canvas.fillRect(rect, plat::Brush::solid(m_background));
    canvas.setBrush(plat::Brush::clear());
    if (border) {
        canvas.setPen(plat::Pen{plat::psSolid, 0, plat::clBlack});
        canvas.rectangle(rect);
    }
    canvas.setBkMode(plat::bkTransparent);
    canvas.setTextAlign(plat::TA_CENTER | plat::TA_TOP);

    int y = T + M;
    // A box 128 pixels high with a margin of 4 has rows of 40 pixels with the sample row, and of
    // 60 without it.
    const int h = (B - T - 2 * M) / (graphic ? 3 : 2);
    auto useFont = [&](const TItemFont& f) {
        canvas.setFont(ItemCanvasFont(f, canvas));
        canvas.setTextColor(f.color);
    };
    if (!text1.isEmpty()) {
        useFont(font1);
        canvas.textOut(x0, y, text1);
    }
    // Advances even when the first text is empty, so the second text and the scale values keep
    // their row.
    y += h;
    if (!text2.isEmpty()) {
        useFont(font2);
        canvas.textOut(x0, y, text2);
    }

    const TldBase* column = FindColumn();
    if (!column)
        return;

    // The scale values and, for a cross plot, which of its curves is meant.
    QString suffix;
    if (column->type() == etCrossPlot) {
        // A cross plot stores its settings per curve under numbered keys. A legend named like the
        // first curve reads the "_1" keys; any other match reads "_2".
        const QStringList names = column->CurveNames();
        suffix = !names.isEmpty() && names.first().compare(m_entityName, Qt::CaseInsensitive) == 0
                     ? QStringLiteral("_1")
                     : QStringLiteral("_2");
    }
    // Adds the suffix to the key, so "PEN" is asked for as "PEN_2" for a second curve and stays
    // "PEN" for a curve or histogram.
    auto field = [&](const QString& key) { return column->FieldValue(QString(key + suffix)); };
    double leftValue = 0, rightValue = 0;
    // The ends of the scale also go by other names in a cross plot: LEFT and RIGHT in place of MIN
    // and MAX.
    if (column->type() == etCrossPlot) {
        leftValue = field(QStringLiteral("LEFT")).toDouble();
        rightValue = field(QStringLiteral("RIGHT")).toDouble();
    } else {
        leftValue = field(QStringLiteral("MIN")).toDouble();
        rightValue = field(QStringLiteral("MAX")).toDouble();
    }
    useFont(scaleFont);
    canvas.setTextAlign(plat::TA_RIGHT | plat::TA_TOP);
    canvas.textOut(R - M, y, FixedText(rightValue, decimals));
    canvas.setTextAlign(plat::TA_LEFT | plat::TA_TOP);
    canvas.textOut(L + M, y, FixedText(leftValue, decimals));

    if (!graphic)
        return;
    y += h;
    int xL = L + M, xR = R - M;
    // In a box narrower than two margins the ends cross over: with a width of 6 and a margin of 4
    // the left end would lie 2 pixels right of the right one. The drawing below counts on xL <=
    // xR.
    if (xL > xR)
        std::swap(xL, xR);
    const TPenRecord columnPen = PenOfField(field(QStringLiteral("PEN")));

    if (column->type() == etHistogram) {
        int y1 = y + M, y2 = y + h - M;
        if (y1 > y2)
            std::swap(y1, y2);
        canvas.setPen(plat::Pen{plat::psSolid, 0, columnPen.color});
        canvas.setBrush(plat::Brush::clear());
        if (column->FieldValue(u"VALUECOLOR").toBool()) {
            TDrawHSV ramp(canvas, ColorOfField(column->FieldValue(u"MINCOLOR"), 0x800000),
                          ColorOfField(column->FieldValue(u"MAXCOLOR"), 0x0000FF), xR - xL, true);
            ramp.FillRect(xL, y1, xR, y2);
            // Pen and brush are selected again so that the outline does not depend on what the
            // ramp left on the canvas, and the clear brush keeps the ramp visible.
            canvas.setPen(plat::Pen{plat::psSolid, columnPen.width, columnPen.color});
            canvas.setBrush(plat::Brush::clear());
            canvas.rectangle(xL, y1, xR, y2);
        } else {
            const TBrushSpec brush = BrushOfField(column->FieldValue(u"BRUSH"), TBrushSpec{0, 0x800000});
            if (brush.style == 1) {
                canvas.setBrush(plat::Brush::solid(plat::clWhite));
            } else {
                canvas.setBrush(ItemBrush(brush));
                // In opaque mode the gaps of a hatched brush are painted in the background colour,
                // so the sample shows its hatching on white rather than on the legend's own
                // background.
                canvas.setBkMode(plat::bkOpaque);
                canvas.setBkColor(plat::clWhite);
            }
            canvas.setPen(plat::Pen{plat::psSolid, 0, columnPen.color});
            canvas.rectangle(xL, y1, xR, y2);
        }
        return;
    }

    // Curve or cross plot.
    y += 2 * M;
    // These defaults stand for a cross plot, whose sample is a line only. A curve decides by its
    // style: 0, 3 and 4 draw the line, 2 the symbols, 1 and 5 both.
    bool line = true, symbols = false;
    if (column->type() == etCurve) {
        const int style = column->FieldValue(u"STYLE").toInt();
        line = style == 0 || style == 1 || style == 3 || style == 4 || style == 5;
        symbols = style == 1 || style == 2 || style == 5;
    }
    if (line)
        DrawItemLine(canvas, columnPen, xL, y, xR, y, rect.height() + 2 * gGrabSize.size());
    if (!symbols)
        return;
    // A pen style beyond the standard ones falls back to 0 for the symbols' outline, and the width
    // is 0 whatever the column's pen has.
    canvas.setPen(plat::Pen{columnPen.style <= plat::psInsideFrame ? int(columnPen.style) : 0, 0, columnPen.color});
    const plat::Rect columnRect = column->GetContainerRect();
    const int columnWidth = columnRect.width() + 2 * gGrabSize.size();
    const int columnHeight = columnRect.height() + 2 * gGrabSize.size();
    const int size = column->FieldValue(u"SIZE").toInt();
    // Half the side of a symbol's box, scaled by the column's width to height. A column 200 wide
    // and 1000 high with size 15 gives 3, which the next step makes an even 4. A height of 0 would
    // have no ratio, so it gives 0.
    int s = columnHeight > 0 ? plat::MulDiv(columnWidth, size, columnHeight) : 0;
    if (s % 2 != 0)
        s += 1;
    const int kind = column->FieldValue(u"INDEX").toInt();
    const plat::COLORREF colour = ColorOfField(column->FieldValue(u"COLOR"), 0xFF0000);
    // Half the row, which puts symbols at the left end, the middle and the right end: from 10 to
    // 110 the step is 50 and x takes 10, 60 and 110. A step of 0 would keep the loop below from
    // ending, hence the separate case.
    const int step = (xR - xL) / 2;
    // A row narrower than two pixels has no step: one symbol at its left end.
    if (step <= 0) {
        DrawCurveSymbol(canvas, colour, plat::Rect{xL - s, y - s, xL + s, y + s}, kind);
        return;
    }
    for (int x = xL; x <= xR; x += step)
        DrawCurveSymbol(canvas, colour, plat::Rect{x - s, y - s, x + s, y + s}, kind);
}

std::span<const TFieldDef<TldLegend>> TldLegend::Fields()
{
    using T = TldLegend;
    static const TFieldDef<T> table[] = {
        {u"FONT_1", K::Font, &T::font1},
        {u"FONT_2", K::Font, &T::font2},
        {u"FONT_MM", K::Font, &T::scaleFont},
        {u"Border", K::Bool, &T::border},
        {u"TEXT_1", K::Text, &T::text1},
        {u"TEXT_2", K::Text, &T::text2},
        {u"DECIMALS", K::Int, &T::decimals},
        {u"GRAPHIC", K::Bool, &T::graphic},
        {u"FILLBG", K::Bool, &T::m_fillBackground},
        {u"BACKGROUND", K::Color, &T::m_background},
    };
    return table;
}

CORVANE_FIELD_TABLE_METHODS(TldLegend, TldBase)

