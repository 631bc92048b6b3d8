/*
 * Reads the stored rows of three kinds of text column and turns each into drawing calls on the
 * compile. Each handler opens its column data by the entity's name, takes its options from the
 * entity's fields with a default for most, and then goes through the records in file order. Text
 * is measured in pixels, and a height becomes a depth difference as pixels * scale / ppi. Since
 * depths fall down the page, adding such a height moves a text up.
 */
#include "compiler/TextColumnHandlers.h"

#include "compiler/BinaryData.h"
#include "compiler/ColumnFiles.h"
#include "compiler/CompLog.h"
#include "compiler/CompileSettings.h"
#include "design/DesignTypes.h"
#include "design/TldBase.h"
#include "foundation/DescriptionEdit.h"
#include "foundation/DrawRecords.h"
#include "foundation/TextFormat.h"
#include "platform/Bytes.h"
#include "platform/Numeric.h"
#include "platform/QPainterCanvas.h"
#include "platform/Screen.h"

#include <QVariant>

namespace {

TPenRecord defaultPen()
{
    TPenRecord p;
    InitPen(p);
    return p;
}

// A text from the data between double quotes loses them.
QString stripQuotes(const QString& text)
{
    if (text.size() >= 2 && text.front() == QLatin1Char('"') && text.back() == QLatin1Char('"'))
        return text.mid(1, text.size() - 2);
    return text;
}

// Cuts every trailing character up to code 32, so tabs and line ends go as well as blanks.
QString trimRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).unicode() <= 32)
        --n;
    return s.left(n);
}

} // namespace

TItemFont EntityFont(const TldBase& entity)
{
    const QVariant v = entity.FieldValue(u"FONT");
    if (v.canConvert<TItemFont>())
        return v.value<TItemFont>();
    TItemFont f;
    ApplyItemFont(f);
    return f;
}

// ---------------------------------------------------------------------------
// TColumnTextMeasure

TColumnTextMeasure::TColumnTextMeasure(TQNCompLog& c, const TItemFont& font, int resolution)
{
    // The format object works on this canvas in later calls. m_own is declared before m_format and
    // so is destroyed after it, an order to keep.
    plat::Canvas* canvas = c.WorkCanvas;
    if (!canvas) {
        m_own = std::make_unique<plat::BitmapCanvas>(50, 50, resolution);
        canvas = m_own.get();
    }
    plat::Font f = FontSpecToFont(font, resolution);
    f.height = -FontHeightForDC(*canvas, font.size, resolution, 1);
    m_format = std::make_unique<TTextFormat>(*canvas, f, font.size, resolution);
}

// Defined here because the header only forward-declares the canvas and format types, and
// unique_ptr needs them complete to delete them.
TColumnTextMeasure::~TColumnTextMeasure() = default;

double TColumnTextMeasure::LineHeight() const
{
    double w = 0, h = 0;
    m_format->TextExtent(QStringLiteral("O"), w, h);
    return h;
}

double TColumnTextMeasure::WrappedHeight(const QString& text, int width, int flags)
{
    // The rectangle starts with no height; the measuring call sets its bottom, from which the
    // result is read.
    plat::Rect r{0, 0, width, 0};
    m_format->DrawText(text, r, flags | tfMeasureOnly);
    return r.bottom - r.top;
}

// ---------------------------------------------------------------------------

QString TrimLineEnds(const QString& input)
{
    QString text = input;
    QString result;
    // The test p > 0 stops at a CR in first place as well as at none. The step of p + 2 relies on
    // an LF after each CR. "ab \r\ncd " becomes "ab\r\ncd ": what follows the last CR keeps its
    // trailing blanks.
    for (qsizetype p = text.indexOf(QLatin1Char('\r')); p > 0; p = text.indexOf(QLatin1Char('\r'))) {
        result += trimRight(text.left(p)) + QStringLiteral("\r\n");
        text.remove(0, p + 2);
    }
    return result + text;
}

// Each text gets a box from its depth down to the log's bottom. Rows above the log's top are still
// passed on, since their text may hang into it.
void PlotTextColumn(TQNCompLog& c, TldBase& entity)
{
    const QString name = entity.entityName();
    auto reader = c.Data->OpenColumnData(name, etTextColumn);
    if (!reader)
        return;
    const TItemFont font = EntityFont(entity);
    c.SetFont(font);
    double offset = 0;
    if (compfield::Bool(entity, "DEPTHALIGN")) {
        // Half a line up, so that the first line is centred on its depth.
        const int ppi = plat::Screen::pixelsPerInch();
        TColumnTextMeasure measure(c, font, ppi);
        offset = measure.LineHeight() / 2 * CurrentCompileSettings().scale / ppi;
    }
    const double left = entity.location().left, right = entity.location().right;
    // An or, not an addition: it leaves bit 256 as it is when ALIGN already has it.
    const std::int32_t align = std::int32_t(std::uint32_t(compfield::Int(entity, "ALIGN", 256)) | 256u);
    const double margin = compfield::Float(entity, "MARGINS", 0.05);
    QByteArray bytes;
    QString line;
    while (reader->readRecord(8, bytes)) {
        plat::ByteReader r(bytes, name);
        r.setRecord(QString::number(reader->recordIndex()));
        const double depth = r.f64() + offset;
        // The text line is read before the depth is tested. Skipping a row without reading its
        // line would pair the following depths with the wrong texts.
        if (!reader->readTextLine(line))
            line.clear();
        // A depth at the log's bottom is left out too, as its box would have no height.
        if (depth <= c.LogBottom)
            continue;
        const QString text = TrimLineEnds(DecodeLineBreaks(stripQuotes(line)));
        c.DrawTextBox(TInchRect{left, depth, right, c.LogBottom}, text, align, font.size, margin, 0.0, false);
    }
}

void PlotVerticalText(TQNCompLog& c, TldBase& entity)
{
    const QString name = entity.entityName();
    auto reader = c.Data->OpenColumnData(name, etVerticalText);
    if (!reader)
        return;
    const bool border = compfield::Bool(entity, "Border", true);
    const bool arrow = compfield::Bool(entity, "ARROW", true);
    const int arrowStyle = compfield::Int(entity, "ARROWSTYLE", 0);
    const bool down = compfield::Bool(entity, "DOWN", true);
    const bool fill = compfield::Bool(entity, "FILLBG");
    const plat::COLORREF background = compfield::Color(entity, "BACKGROUND", 0x00FFFF);
    const TItemFont font = EntityFont(entity);
    QByteArray bytes;
    while (reader->readRecord(colfile::VertTextRecord::kSize, bytes)) {
        plat::ByteReader r(bytes, name);
        r.setRecord(QString::number(reader->recordIndex()));
        const colfile::VertTextRecord rec = colfile::VertTextRecord::decode(r);
        double top = rec.top, base = rec.base;
        // The interval is cut to the log before anything is drawn, so the border lines and the
        // text's box share the same ends.
        switch (c.ClassifyInterval(top, base)) {
        case 4:
            continue;
        case 2:
            top = c.LogTop;
            break;
        case 3:
            base = c.LogBottom;
            break;
        case 5:
            top = c.LogTop;
            base = c.LogBottom;
            break;
        default:
            break;
        }
        c.SetPen(defaultPen());
        TInchRect loc = entity.location();
        int flags = 4;
        if (border) {
            c.DrawLine(false, loc.left, top, loc.right, top, 0.125);
            c.DrawLine(false, loc.left, base, loc.right, base, 0.125);
            flags = 0;
        }
        if (arrow) {
            // The check keeps the shift to the bits 1, 2 and 4. It runs only for a row inside the
            // log, so a bad style in a column without such rows raises nothing.
            if (arrowStyle < 0 || arrowStyle > 2)
                throw plat::RangeError("Range check error");
            flags |= 1 << arrowStyle;
        }
        c.SetFont(font);
        // The border lines above use the default pen; the entity's colour applies from here to the
        // text call. The next row sets the default pen again.
        c.SetPen(MakePen(0, entity.foreground(), 0));
        loc.top = top;
        loc.bottom = base;
        // This changes the entity itself: after the loop it keeps the top and base of the last row
        // drawn. Left and right stay as they were.
        entity.setLocation(loc);
        c.DrawIntervalText(loc, flags, down ? 1 : 0, fill ? 1 : 0, background, rec.text);
    }
}

void PlotIntervalText(TQNCompLog& c, TldBase& entity)
{
    const QString name = entity.entityName();
    auto reader = c.Data->OpenColumnData(name, etHistogram);
    if (!reader)
        return;
    // Width counts the top and base as well as the values, so at least 2 is needed to decode a
    // row.
    const int n = reader->Width;
    if (n < 2)
        return;
    // Column counts from the top as 0 and the base as 1, which makes 2 the first value; a negative
    // Column falls back to it.
    const int column = reader->Column < 0 ? 2 : reader->Column;
    const int ppi = plat::Screen::pixelsPerInch();
    const TItemFont font = EntityFont(entity);
    TColumnTextMeasure measure(c, font, ppi);
    // Alignment codes beyond right have no meaning: they align left.
    int h = compfield::Int(entity, "HALIGN", 1);
    if (h < 0 || h > 2)
        h = 0;
    const int valign = compfield::Int(entity, "VALIGN", 1);
    const bool box = compfield::Bool(entity, "BOX", true);
    const double margin = compfield::Float(entity, "MARGINS", 0.0625);
    const double left = entity.location().left, right = entity.location().right;
    const double textLeft = left + margin, textRight = right - margin;
    const int L = plat::RoundHalfEven(ppi * textLeft);
    // The right edge is built on the rounded left one, so the wrapping width does not vary by a
    // pixel with the column's place on the page.
    const int R = L + plat::RoundHalfEven((textRight - textLeft) * ppi);
    const double scale = CurrentCompileSettings().scale;
    c.SetPen(defaultPen());

    QString text;
    QByteArray bytes;
    while (reader->readRecord(colfile::IntervalRow::rowSize(n), bytes)) {
        plat::ByteReader r(bytes, name);
        r.setRecord(QString::number(reader->recordIndex()));
        const colfile::IntervalRow row = colfile::IntervalRow::decode(r, n);
        if (column - 2 >= 0 && column - 2 < row.values.size())
            text = row.values.at(column - 2).trimmed();
        if (c.ClassifyInterval(row.top, row.base) == 4)
            continue;
        if (!text.isEmpty()) {
            const double H = measure.WrappedHeight(text, R - L, tfWordBreak) * scale / ppi;
            TInchRect textBox{textLeft, row.top, textRight, row.base};
            // For a row from 100 to 90 and a text 4 high, the middle gives (190 + 4) / 2 = 97, so
            // the text runs from 97 to 93. At the base it starts at 94. A text taller than its
            // interval starts above the row's top.
            if (valign == 1)
                textBox.top = (row.top + row.base + H) / 2;
            else if (valign == 2)
                textBox.top = row.base + H;
            c.SetFont(font);
            // The margin is 0 because textLeft and textRight already leave it out.
            c.DrawTextBox(textBox, text, h + 272, font.size, 0.0, 0.0, false);
        }
        // The box does not depend on the text: a row with an empty value still gets one.
        if (box)
            c.DrawRectLines(float(left), float(row.top), float(right), float(row.base));
    }
}
