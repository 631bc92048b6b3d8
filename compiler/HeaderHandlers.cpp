/*
 * Draws header and section items, edit texts and notes, the scale bar and the legend into a
 * TQNCompLog. RegisterHeaderHandlers ties each drawing function to a name. A handler takes its
 * settings from the item's fields by key, sets the pen or font on the log, and then draws, so the
 * order of those calls matters. Edit texts, notes, surveys and automatic legend scales also read
 * column files through the log's Data, which may be null; drawing then goes on with less.
 * PlotLegend looks up the column it describes in the log's plot list.
 */
#include "compiler/HeaderHandlers.h"

#include "compiler/BinaryData.h"
#include "compiler/ColumnFiles.h"
#include "compiler/CompLog.h"
#include "compiler/Worm.h"
#include "design/BarGraphColumns.h"
#include "design/CurveColumns.h"
#include "design/TldBase.h"
#include "foundation/DescriptionEdit.h"
#include "foundation/DrawRecords.h"
#include "foundation/Status.h"
#include "foundation/Utils.h"
#include "platform/Bytes.h"
#include "platform/Numeric.h"

#include <QDate>
#include <QImage>
#include <QLocale>
#include <cmath>
#include <functional>

namespace {

// A tick kind whose interval fits more often than this into the log is not
// drawn: a tiny interval cannot run away.
constexpr double kMaxTicks = 1e6;

std::uint8_t sectionOf(const TldBase& e) { return std::uint8_t(e.section()); }

// A field that holds no font gives a default TItemFont, so callers need no check of their own.
TItemFont fontOf(const TldBase& e, const char* key)
{
    const QVariant v = e.FieldValue(QString::fromLatin1(key));
    return v.canConvert<TItemFont>() ? v.value<TItemFont>() : TItemFont{};
}

QString textOf(const TldBase& e, const char* key) { return e.FieldValue(QString::fromLatin1(key)).toString(); }

plat::COLORREF foregroundOf(const TldBase& e) { return compfield::Color(e, "FOREGROUND", e.foreground()); }
plat::COLORREF backgroundOf(const TldBase& e) { return compfield::Color(e, "BACKGROUND", e.background()); }

TPenRecord initPen()
{
    TPenRecord p;
    InitPen(p);
    return p;
}

// ---- notes -----------------------------------------------------------------

constexpr int kNoteOutline = 8;
// OPTIONS is a set of bits: 24 asks for both outline and fill.
constexpr int kNoteFill = 16;

// Passes on only the font's size, so a caller with text to draw must have called SetFont first.
// Calls with an empty text leave that out. Missing margins become a default TInchRect.
void drawNoteBox(TQNCompLog& c, const TldBase& e, const QString& text)
{
    const int options = compfield::Int(e, "OPTIONS");
    const QVariant m = e.FieldValue(u"MARGINS");
    const TInchRect margins = m.canConvert<TInchRect>() ? m.value<TInchRect>() : TInchRect{};
    c.DrawSectionTextBox(e.location(), text, compfield::Int(e, "TEXTALIGN"), (options & kNoteOutline) != 0,
                         foregroundOf(e), (options & kNoteFill) != 0, backgroundOf(e), sectionOf(e),
                         fontOf(e, "FONT").size, margins.left, margins.top, margins.right, margins.bottom);
}

// ---- format-pass items ------------------------------------------------------

void plotStaticText(TQNCompLog& c, TldBase& e)
{
    c.SetFont(fontOf(e, "FONT"));
    QString text;
    // Macros are expanded in static texts and notes only; edit texts and edit notes are drawn
    // without this step.
    ExpandTextMacros(c, textOf(e, "TEXT"), text);
    c.DrawSectionText(e, text);
}

void plotHeaderLine(TQNCompLog& c, TldBase& e)
{
    const TInchRect& r = e.location();
    c.SetPen(compfield::Pen(e, "PEN"));
    // The line runs between two opposite corners of the item's rectangle, so it slopes unless the
    // rectangle has no width or no height.
    c.DrawSectionLine(sectionOf(e), r.left, r.top, r.right, r.bottom);
}

void plotHeaderRectangle(TQNCompLog& c, TldBase& e)
{
    c.SetPen(compfield::Pen(e, "PEN"));
    c.DrawSectionRectangle(e.location(), sectionOf(e), compfield::Bool(e, "FILLBG"), backgroundOf(e));
}

void plotHeaderPicture(TQNCompLog& c, TldBase& e)
{
    const QVariant v = e.FieldValue(u"PICTURE");
    // A field without an image yields a null QImage, which is passed on as it is.
    c.DrawSectionBitmap(e.location(), v.value<QImage>(), sectionOf(e));
}

void plotHeaderSymbol(TQNCompLog& c, TldBase& e)
{
    const plat::COLORREF fg = foregroundOf(e);
    c.SetColor(fg);
    c.DrawSectionSymbol(e);
    // The symbol takes the colour from SetColor but the frame takes it from the pen, so both are
    // set to the foreground. The frame is drawn unfilled.
    c.SetPen(MakePen(0, fg, 0));
    if (compfield::Bool(e, "FRAME"))
        c.DrawSectionRectangle(e.location(), sectionOf(e), false, plat::clWhite);
}

void plotHeaderPattern(TQNCompLog& c, TldBase& e)
{
    c.DrawSectionPattern(e.location(), compfield::Int(e, "INDEX"), float(compfield::Float(e, "PATDENSITY")),
                         compfield::Int(e, "PATLINEWIDTH"), compfield::Bool(e, "FRAME"), backgroundOf(e),
                         foregroundOf(e), sectionOf(e));
}

void plotStaticNote(TQNCompLog& c, TldBase& e)
{
    c.SetFont(fontOf(e, "FONT"));
    QString text;
    ExpandTextMacros(c, textOf(e, "TEXT"), text);
    drawNoteBox(c, e, text);
}

// ---- data-pass items --------------------------------------------------------

void plotEditText(TQNCompLog& c, TldBase& e)
{
    // The edit texts share one column of kind 1 under an empty title. Each item opens it anew and
    // searches from the start.
    std::unique_ptr<TColumnReader> column = c.Data ? c.Data->OpenColumnData(QString(), 1) : nullptr;
    if (!column)
        return;
    const QString name = e.entityName();
    QByteArray rec;
    while (column->readRecord(colfile::EditTextRecord::kSize, rec)) {
        plat::ByteReader r(rec);
        const colfile::EditTextRecord item = colfile::EditTextRecord::decode(r);
        // Names match without regard to case and the first match wins, so later duplicates are
        // never drawn. Without a match the item stays empty.
        if (item.name.compare(name, Qt::CaseInsensitive) == 0) {
            c.SetFont(fontOf(e, "FONT"));
            c.DrawSectionText(e, item.text);
            return;
        }
    }
}

void plotEditNote(TQNCompLog& c, TldBase& e)
{
    std::unique_ptr<TColumnReader> column =
        c.Data ? c.Data->OpenColumnData(QStringLiteral("N-TEXT:"), 28) : nullptr;
    if (!column) {
        // No notes at all: the box alone, so its outline and fill still show.
        drawNoteBox(c, e, QString());
        return;
    }
    const QString name = e.entityName();
    QByteArray rec;
    QString line;
    // The text line must be read with each record, even when the name does not match; otherwise
    // later records would be paired with the wrong texts.
    while (column->readRecord(colfile::NoteRecord::kSize, rec) && column->readTextLine(line)) {
        plat::ByteReader r(rec);
        const colfile::NoteRecord note = colfile::NoteRecord::decode(r);
        if (note.name.compare(name, Qt::CaseInsensitive) == 0) {
            c.SetFont(fontOf(e, "FONT"));
            drawNoteBox(c, e, DecodeLineBreaks(line));
            return;
        }
    }
    // No note carries this name. An empty box is drawn only if its outline or fill would show.
    const int options = compfield::Int(e, "OPTIONS");
    if (options & (kNoteOutline | kNoteFill))
        drawNoteBox(c, e, QString());
}

// ---- scale bar -------------------------------------------------------------

// Walks the ticks of one interval along a deviated hole: from the tick at or
// below the top, down the trajectory in small steps until the label value has
// moved by a whole interval, then to the depth where the next round value
// lies, blended between the last two depths.
void walkDeviatedTicks(const TQNCompLog& c, const TWorm& worm, double interval, double step, double offset,
                       double factor, const std::function<bool(double)>& skip,
                       const std::function<void(double, double)>& draw)
{
    // Here v is the label value and y the depth measured along the hole; v - offset is the
    // vertical depth that the trajectory turns into y.
    double v = TQNCompLog::FloorOf(float(offset / interval)) * interval;
    double y = worm.VerticalToMeasured(v - offset);
    while (y >= c.LogBottom) {
        // Ticks above the log's top, and those the caller wants skipped, are not drawn, but the
        // walk still goes on from them.
        if (y <= c.LogTop && !skip(v))
            draw(y, v);
        double g = y, h = v;
        for (;;) {
            const double next = g - step;
            if (next == g) { // the step no longer moves at this depth
                // A depth below the log's bottom makes the check after the loop end the walk.
                g = c.LogBottom - 1;
                break;
            }
            g = next;
            h = worm.MeasuredToVertical(g) * factor + offset;
            // In a nearly level stretch the label hardly changes, so many steps may pass before it
            // has moved by an interval; reaching the bottom of the log ends the search as well.
            if (g < c.LogBottom || std::fabs(h - v) >= interval)
                break;
        }
        // Written as a negation so that a NaN depth also ends the walk.
        if (!(g >= c.LogBottom))
            break;
        // Rounds back towards the old label, whichever way the hole runs. With interval 10, v =
        // -100 and h = -110.3, the ceiling of -11.03 is -11, so the next label is -110. It lies
        // 0.3 from h and 10 from v, which puts the tick close to g.
        const double w = h > v ? std::floor(h / interval) : std::ceil(h / interval);
        const double v2 = w * interval;
        const double y2 = InverseDistanceBlend(g, y, std::fabs(h - v2), std::fabs(v - v2));
        // Each tick must lie strictly lower than the one before. Without this test a blend that
        // does not move would keep the loop running for ever.
        if (!(y2 < y))
            break;
        y = y2;
        v = v2;
    }
}

// Also true for an interval of 0 or less (a negative conversion factor),
// which would walk up the log for ever.
bool tooManyTicks(const TQNCompLog& c, double interval)
{
    // The first test also catches NaN. For a log 3000 long, an interval of 0.001 would mean
    // 3,000,000 ticks and is refused, while 0.01 means 300,000 and is allowed.
    return !(interval > 0) || !std::isfinite(interval) || (c.LogTop - c.LogBottom) / interval > kMaxTicks;
}

// ---- legend ----------------------------------------------------------------

struct TLegendMatch {
    // Null means that nothing was found. Otherwise it points to the same object as exactly one of
    // curve, bar and cross, and crossCurve is set together with cross. The objects belong to the
    // plot list.
    const TldBase* column = nullptr;
    const TldCurve* curve = nullptr;
    const TldHistogram* bar = nullptr;
    const TldCrossFill* cross = nullptr;
    const TCrossCurve* crossCurve = nullptr;
    double first = 0, second = 0;
    bool linear = true;
    bool decreasing = false;
    bool automatic = false;
};

// Returns the first column in plot-list order whose name matches without regard to case. A cross
// fill is matched by the names of its two curves, the first having precedence, and not by its own
// entity name.
TLegendMatch findLegendColumn(const QString& name, const std::vector<TldBase*>& plotList)
{
    TLegendMatch m;
    auto same = [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; };
    for (const TldBase* e : plotList) {
        if (const auto* curve = dynamic_cast<const TldCurve*>(e); curve && same(curve->entityName())) {
            m.column = m.curve = curve;
            m.first = curve->leftValue;
            m.second = curve->rightValue;
            m.linear = curve->linear;
            m.automatic = curve->scaleMode == 1;
        } else if (const auto* bar = dynamic_cast<const TldHistogram*>(e); bar && same(bar->entityName())) {
            m.column = m.bar = bar;
            m.first = bar->leftValue;
            m.second = bar->rightValue;
            m.linear = bar->linear;
            m.automatic = bar->scaleMode == 1;
        } else if (const auto* cross = dynamic_cast<const TldCrossFill*>(e)) {
            const TCrossCurve* cc = same(cross->curve1.name)   ? &cross->curve1
                                    : same(cross->curve2.name) ? &cross->curve2
                                                               : nullptr;
            if (!cc)
                continue;
            m.column = m.cross = cross;
            m.crossCurve = cc;
            m.first = cc->leftValue;
            m.second = cc->rightValue;
            m.linear = cc->linear;
            m.automatic = cc->scaleMode == 1;
        } else {
            continue;
        }
        // Reached only after a match. The direction comes from the ends set in the column, before
        // an automatic scale replaces them, so that automaticScale can pass it on.
        m.decreasing = m.second < m.first;
        return m;
    }
    return {};
}

// The scale values of an automatic scale from the data: the vertical range of
// a true-vertical-depth curve's trajectory, or the column's value range.
bool automaticScale(TQNCompLog& c, const TLegendMatch& m, double& first, double& second)
{
    if (!c.Data)
        return false;
    // A true-depth curve takes its range from the survey of kind 7 under its own name. If there is
    // none, the code goes on to the range of the column's values.
    if (m.curve && m.curve->trueDepth) {
        if (std::unique_ptr<TColumnReader> survey = c.Data->OpenColumnData(m.curve->entityName(), 7)) {
            TWorm worm(100, 0.0, -c.LogBottom, 0.0, 0.0);
            LoadTrajectory(worm, *survey, m.curve->dipFromVertical);
            double lo = worm.ZMin, hi = worm.ZMax;
            // Works on lo and hi in place. On failure first and second stay untouched, and
            // PlotLegend keeps the ends set in the column.
            if (!TBinaryData::NiceRange(lo, hi, m.decreasing, m.linear))
                return false;
            first = lo;
            second = hi;
            return true;
        }
    }
    const QString title = m.crossCurve ? m.crossCurve->name : m.column->entityName();
    // Curves and cross-fill curves are stored as kind 8 and histograms as kind 9. A cross-fill
    // curve is looked up by its own name.
    const int kind = m.bar ? 9 : 8;
    double hi = 0, lo = 0;
    // This call takes hi before lo, the reverse of NiceRange above.
    if (!c.Data->ColumnMinMax(title, kind, hi, lo, m.decreasing, m.linear))
        return false;
    first = lo;
    second = hi;
    return true;
}

void drawLegendSample(TQNCompLog& c, const TLegendMatch& m, const TInchRect& box, std::uint8_t section)
{
    if (m.curve) {
        const TldCurve& curve = *m.curve;
        const double y = box.top + 1.0 / 12;
        const int style = curve.style;
        // The two tests overlap: styles 1 and 5 get both line and markers, styles 0, 3 and 4 only
        // the line, and style 2 only markers.
        if (style == 0 || style == 1 || style == 3 || style == 4 || style == 5) {
            c.SetPen(curve.pen);
            c.DrawSectionLine(section, box.left, y, box.right, y);
        }
        if (style == 1 || style == 2 || style == 5) {
            const TInchRect& loc = curve.location();
            // Scales with the width of the curve's own column and not with the legend box: a
            // column 2 wide with a symbolSize of 5 gives 2 * 5 / 200 = 0.05.
            const double size = (loc.right - loc.left) * curve.symbolSize / 200.0;
            for (double x : {box.left, (box.left + box.right) / 2, box.right})
                c.DrawMarker(section, curve.symbolKind, x, y, size, std::int32_t(curve.symbolColor));
        }
    } else if (m.bar) {
        const TldHistogram& bar = *m.bar;
        if (bar.valueColor) {
            c.DrawSectionColorRamp(section, std::int32_t(bar.minColor), std::int32_t(bar.maxColor), box,
                                   m.decreasing ? 0 : 1);
            // The ramp's outline, with the section's own lines.
            c.SetPen(bar.barPen);
            c.DrawSectionRectangle(box, section, false, plat::clWhite);
        } else {
            c.DrawSectionHatch(section, box, bar.barBrush.style, bar.barPen.color, std::int32_t(bar.barBrush.color),
                               1);
        }
    } else if (m.crossCurve && m.crossCurve->line) {
        const double y = (box.top + box.bottom) / 2;
        c.SetPen(m.crossCurve->pen);
        c.DrawSectionLine(section, box.left, y, box.right, y);
    }
}

} // namespace

// ---- text macros -------------------------------------------------------------

QString ExpandTextMacros(const QString& text, double easting, double northing, double elevation)
{
    // Copies the text and replaces "#" and the letter after it, in either case. "##" gives one
    // "#", so "##D" comes out as "#D" and not as a date.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != QLatin1Char('#')) {
            out += ch;
            continue;
        }
        // Steps onto the letter, which is thereby used up and not copied again by the loop.
        if (++i >= text.size())
            break; // a closing "#" is dropped
        const QChar m = text.at(i);
        switch (m.toUpper().unicode()) {
        case '#':
            out += QLatin1Char('#');
            break;
        case 'D':
            // The day of the drawing, in the short format of the system's locale, so the same log
            // may show another date when it is drawn again.
            out += QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
            break;
        case 'X':
            out += plat::FloatToG15(easting);
            break;
        case 'Y':
            out += plat::FloatToG15(northing);
            break;
        case 'Z':
            out += plat::FloatToG15(elevation);
            break;
        default:
            // An unknown letter is no macro, and both characters stay as typed: "#q" remains "#q".
            out += QLatin1Char('#');
            out += m;
            break;
        }
    }
    return out;
}

void ExpandTextMacros(const TQNCompLog& log, const QString& text, QString& result)
{
    result = ExpandTextMacros(text, log.Easting, log.Northing, log.Elevation);
}

// ---- scale bar ---------------------------------------------------------------

QString FormatScaleLabel(const TldBase& bar, double value)
{
    const int style = compfield::Int(bar, "STYLE");
    // ABSOLUTE counts only for style 0, whereas style 4 always turns the sign: a value of -1200 is
    // then labelled 1200.
    if ((compfield::Bool(bar, "ABSOLUTE") && style == 0) || style == 4)
        value = -value;
    if (value == 0)
        value = 0; // no "-0"
    int decimals = compfield::Int(bar, "DECIMALS");
    // Keeps the number of decimals between 0 and 9, whatever the field holds.
    decimals = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
    return plat::FloatToFixed(value, decimals);
}

void PlotScaleBar(TQNCompLog& c, TldBase& e)
{
    const double x = e.location().left;
    c.SetPen(initPen());
    c.DrawLine(false, x, c.LogTop, x, c.LogBottom, 0.125);

    const int style = compfield::Int(e, "STYLE");
    const bool surveyStyle = style == 2 || style == 3 || style == 4;

    // Survey mode: a trajectory from the orientation column named by the bar.
    std::unique_ptr<TWorm> worm;
    if (surveyStyle && !e.entityName().isEmpty() && c.Data) {
        // If there is no such survey, worm stays null and a survey style is drawn with even ticks,
        // like the other styles.
        if (std::unique_ptr<TColumnReader> survey = c.Data->OpenColumnData(e.entityName(), 7)) {
            worm = std::make_unique<TWorm>(10000, 0.0, -c.LogBottom, 0.0, 0.0);
            LoadTrajectory(*worm, *survey, compfield::Bool(e, "VERTDIP"));
        }
    }

    // The length along the log of one label unit. With INDEX 1, a major interval of 10 covers
    // about 32.81 of log depth; with INDEX 3 and a VALUE of 2, k is 0.5. Survey styles are never
    // converted, so k is 1 whenever a trajectory is walked below.
    double k = 1.0;
    if (compfield::Bool(e, "CONVERT") && !surveyStyle) {
        switch (compfield::Int(e, "INDEX")) {
        case 1:
            k = 3.2808398950131235;
            break;
        case 2:
            k = 0.3048000000012192;
            break;
        case 3:
            k = plat::CheckedDiv(1.0, compfield::Float(e, "VALUE"));
            break;
        default:
            break;
        }
    }
    // In label units, hence the division. With an Elevation of 500 and k = 1, log depth -100 is
    // labelled 400, because y = (v - offset) * k.
    const double offset = (style == 1 || style == 2) ? plat::CheckedDiv(c.Elevation, k) : 0.0;

    const double majTick = compfield::Float(e, "MAJTICK");
    if (majTick > 0) {
        StatusMessage(QStringLiteral("   Major intervals..."));
        const int angle = compfield::Int(e, "ANGLE");
        int orientation = 0, leftAlign = 2, rightAlign = 0;
        // Only the sign of ANGLE matters, not its size. The two turned cases swap the left and
        // right alignment codes.
        if (angle > 0) {
            orientation = 2;
            leftAlign = 30;
            rightAlign = 6;
        } else if (angle < 0) {
            orientation = 1;
            leftAlign = 6;
            rightAlign = 30;
        }
        c.SetFont(fontOf(e, "FONT"));
        // The field is in hundredths of the unit of x: 25 moves the end of the tick by 0.25.
        const double xl = x + compfield::Float(e, "MAJLEFT") / 100;
        const double xr = x + compfield::Float(e, "MAJRIGHT") / 100;
        const int where = compfield::Int(e, "LABEL_LOCATION");
        const std::uint8_t adjust = compfield::Bool(e, "ADJUST") ? 1 : 0;
        auto tick = [&](double y, double v) {
            c.DrawLine(false, xl, y, xr, y, 0.125);
            const QString label = FormatScaleLabel(e, v);
            // LABEL_LOCATION 0 labels the left end, 1 the right end and 2 both.
            if (where == 0 || where == 2)
                c.DrawClampedText(orientation, leftAlign, xl, y, label, adjust);
            if (where == 1 || where == 2)
                c.DrawClampedText(orientation, rightAlign, xr, y, label, adjust);
        };
        if (tooManyTicks(c, majTick * k)) {
            // nothing: the interval is far too small for the log
        } else if (!worm) {
            StatusMessage(QStringLiteral("   Plotting Major Ticks and Labels..."));
            // The first round label at or below the top of the log. With LogTop -3, interval 10,
            // offset 0 and k = 1, -0.3 goes down to -1, so both v and y start at -10.
            double v = TQNCompLog::FloorOf(float((offset + c.LogTop / k) / majTick)) * majTick;
            double y = (v - offset) * k;
            while (y >= c.LogBottom) {
                tick(y, v);
                const double next = y - majTick * k;
                // At a large depth a tiny interval can vanish in rounding, and y would then never
                // reach the bottom.
                if (next == y)
                    break;
                y = next;
                // The label moves by the interval itself and the depth by the interval times k, so
                // the two stay in step.
                v -= majTick;
            }
        } else {
            StatusMessage(QStringLiteral("   Plotting Major Ticks and Labels - deviated..."));
            // Steps of a hundredth of the interval follow the bends of the hole; no major tick is
            // skipped.
            walkDeviatedTicks(
                c, *worm, majTick, majTick / 100, offset, k, [](double) { return false; }, tick);
        }
    }

    const double minTick = compfield::Float(e, "MINTICK");
    if (minTick > 0) {
        const double xl = x + compfield::Float(e, "MINLEFT") / 100;
        const double xr = x + compfield::Float(e, "MINRIGHT") / 100;
        auto tick = [&](double y, double) { c.DrawLine(false, xl, y, xr, y, 0.125); };
        if (!worm) {
            StatusMessage(QStringLiteral("   Minor intervals..."));
            if (!tooManyTicks(c, minTick * k)) {
                const double v = TQNCompLog::FloorOf(float((offset + c.LogTop / k) / minTick)) * minTick;
                double y = (v - offset) * k;
                while (y >= c.LogBottom) {
                    // FloorOf is given a float, and rounding can put the first tick slightly above
                    // the top of the log; such a tick is not drawn.
                    if (y <= c.LogTop)
                        tick(y, 0);
                    const double next = y - minTick * k;
                    if (next == y)
                        break;
                    y = next;
                }
            }
        } else {
            StatusMessage(QStringLiteral("   Minor intervals - deviated..."));
            if (!tooManyTicks(c, minTick)) {
                // A minor tick is left out where a major tick stands.
                auto onMajor = [&](double v) {
                    // Without major ticks there is nothing to avoid, and the division below would
                    // be by zero.
                    if (!(std::fabs(majTick) > 1e-7))
                        return false;
                    const double q = v / majTick;
                    // True for whole multiples of the major interval. With majTick 25, v = -50
                    // gives -2 and is skipped, while v = -45 gives -1.8 and is drawn.
                    return std::fabs(q - std::trunc(q)) <= 1e-7;
                };
                walkDeviatedTicks(c, *worm, minTick, minTick / 10, offset, k, onMajor, tick);
            }
        }
    }
}

// ---- legend ------------------------------------------------------------------

void PlotLegend(TQNCompLog& c, TldBase& e, const std::vector<TldBase*>& plotList)
{
    const std::uint8_t section = sectionOf(e);
    const TInchRect& loc = e.location();
    const bool fill = compfield::Bool(e, "FILLBG");
    const plat::COLORREF background = backgroundOf(e);
    if (compfield::Bool(e, "Border")) {
        c.SetPen(initPen());
        c.DrawSectionRectangle(loc, section, fill, background);
    } else if (fill) {
        // The pen has the background colour, so a filled legend without border shows no edge.
        c.SetPen(MakePen(0, background, 0));
        c.DrawSectionRectangle(loc, section, true, background);
    }

    const TLegendMatch m = findLegendColumn(e.entityName(), plotList);
    // The ends set in the column remain in use if the automatic scale cannot be worked out.
    double first = m.first, second = m.second;
    if (m.column && m.automatic) {
        double a = 0, b = 0;
        if (automaticScale(c, m, a, b)) {
            first = a;
            second = b;
        }
    }

    const bool graphic = compfield::Bool(e, "GRAPHIC");
    constexpr double inset = 1.0 / 24;
    TInchRect box{loc.left, loc.top + inset, loc.right, loc.bottom - inset};
    // The sample needs a third row. A legend 1 high leaves 11/12 inside the insets: about 0.306
    // per row with the sample and 0.458 without.
    const double row = (box.bottom - box.top) / (graphic ? 3 : 2);

    const QString text1 = textOf(e, "TEXT_1");
    if (!text1.isEmpty()) {
        const TItemFont f = fontOf(e, "FONT_1");
        c.SetFont(f);
        c.DrawSectionTextBox(box, text1, 257, false, plat::clBlack, false, plat::clWhite, section, f.size, 0, 0, 0,
                             0);
    }
    // Only the top moves down. The second text and both scale values below are drawn in this same
    // box.
    box.top += row;
    const QString text2 = textOf(e, "TEXT_2");
    if (!text2.isEmpty()) {
        const TItemFont f = fontOf(e, "FONT_2");
        c.SetFont(f);
        c.DrawSectionTextBox(box, text2, 257, false, plat::clBlack, false, plat::clWhite, section, f.size, 0, 0, 0,
                             0);
    }
    // The frame and the two texts are already drawn, so a legend whose column is missing still
    // shows them, but no scale or sample.
    if (!m.column)
        return;
    const int decimals = compfield::Int(e, "DECIMALS");
    const TItemFont scaleFont = fontOf(e, "FONT_MM");
    c.SetFont(scaleFont);
    // Both ends of the scale share one box; the first is held off the left edge by the inset and
    // the second off the right.
    c.DrawSectionTextBox(box, plat::FloatToFixed(first, decimals), 256, false, plat::clBlack, false, plat::clWhite,
                         section, scaleFont.size, inset, 0, 0, 0);
    c.DrawSectionTextBox(box, plat::FloatToFixed(second, decimals), 258, false, plat::clBlack, false, plat::clWhite,
                         section, scaleFont.size, 0, 0, inset, 0);

    if (!graphic)
        return;
    box.left += inset;
    box.right -= inset;
    // Moves to the third row. The extra insets on all four sides keep the sample clear of the
    // frame and of the scale values.
    box.top += row + inset;
    box.bottom -= inset;
    drawLegendSample(c, m, box, section);
}

// ---- registration --------------------------------------------------------------

void RegisterHeaderHandlers()
{
    // Plain function pointers suffice, because the handlers in the table share one signature and
    // keep no state.
    struct Entry {
        const char* name;
        void (*fn)(TQNCompLog&, TldBase&);
    };
    static const Entry entries[] = {
        {"PlotStaticText", plotStaticText},
        {"PlotHeaderLine", plotHeaderLine},
        {"PlotHeaderRectangle", plotHeaderRectangle},
        {"PlotHeaderPicture", plotHeaderPicture},
        {"PlotHeaderSymbol", plotHeaderSymbol},
        {"PlotHeaderPattern", plotHeaderPattern},
        {"PlotStaticNote", plotStaticNote},
        {"PlotScaleBar", PlotScaleBar},
        {"PlotEditText", plotEditText},
        {"PlotEditNote", plotEditNote},
    };
    for (const Entry& en : entries)
        TQNCompLog::RegisterHandler(QString::fromLatin1(en.name), en.fn);
    // PlotLegend needs the plot list as a third argument, so a lambda adapts it. The list is
    // fetched when the legend is drawn, not at registration.
    TQNCompLog::RegisterHandler(QStringLiteral("PlotLegend"),
                                [](TQNCompLog& c, TldBase& e) { PlotLegend(c, e, c.plotList()); });
}
