/*
 * Paints depth intervals of body columns with the patterns of the keyword table and makes each
 * such plot routine callable by name. A routine opens its column's data by the entity's name,
 * decodes record after record, clips the interval to the log and hands keyword patterns to
 * drawKeywordPattern. Depths fall going down, so an interval's top is the larger number, and
 * comparisons throughout rest on that. Lithology is first gathered into a sorted list, because
 * interbeds reshape their neighbours before anything is drawn; the percent and fill bar columns
 * draw straight from their records.
 */
#include "compiler/LithologyHandlers.h"

#include "compiler/CompLog.h"
#include "compiler/DescriptionColumn.h"
#include "compiler/TextColumnHandlers.h"
#include "design/CurveColumns.h"
#include "design/DesignTypes.h"
#include "design/ItemDrawing.h"
#include "design/TldBase.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "platform/Bytes.h"
#include "platform/Screen.h"

#include <algorithm>

using colfile::LithRecord;

namespace {

TPenRecord defaultPen()
{
    TPenRecord p;
    InitPen(p);
    return p;
}

const TKeyPattern* findKeyword(const TQNCompLog& c, const QString& keyword)
{
    return c.Keywords ? c.Keywords->Find(keyword) : nullptr;
}

// Every pattern of these columns: the keyword's density times the settings'
// pattern density, in single precision.
float patternDensity(const TKeyPattern& k)
{
    // A keyword density of 3.0 under a setting of 0.5 gives 1.5. TQNLogCompToQNT::DrawPattern does
    // not apply the setting again, so it has to be applied here.
    return float(k.Density * gLogSettings.CompilePatternDensity);
}

// Clips an interval to the log: false when it lies wholly above or below it
// (a missing base of 2e27 lies above every log).
bool clipInterval(const TQNCompLog& c, double& top, double& base)
{
    // The tests include equality, so an interval that only touches the log's edge is dropped
    // rather than drawn with no height. With a log from 0 down to -100, the interval 10 to -20
    // becomes 0 to -20, while 10 to 0 is refused. On refusal top and base stay as they were.
    if (base >= c.LogTop || top <= c.LogBottom)
        return false;
    if (top > c.LogTop)
        top = c.LogTop;
    if (base < c.LogBottom)
        base = c.LogBottom;
    return true;
}

void drawKeywordPattern(TQNCompLog& c, const TKeyPattern& k, double x1, double base, double x2, double top,
                        std::uint8_t frame)
{
    // The pen matters even though the pattern carries its own colours: a pattern with no width or
    // height is written by TQNLogCompToQNT::DrawPattern as a plain line, in whatever pen is
    // current.
    c.SetPen(MakePen(0, plat::COLORREF(k.Foreground), 0));
    c.DrawPattern(k.Pattern, k.LineWidth, float(x1), float(base), float(x2), float(top), patternDensity(k),
                  plat::COLORREF(k.Background), plat::COLORREF(k.Foreground), frame);
}

LithRecord decodeLith(const QByteArray& bytes, const QString& title, qint64 index)
{
    plat::ByteReader r(bytes, title);
    r.setRecord(QString::number(index));
    return LithRecord::decode(r);
}

// The profile: the column's edge on the fill side moves out by one screen
// pixel for the rest of the compile (so the frame drawn afterwards is wider),
// and a white-filled curve over the column cuts the patterns along it.
void plotProfile(TQNCompLog& c, TldBase& entity)
{
    TInchRect loc = entity.location();
    const double pixel = 1.0 / plat::Screen::pixelsPerInch();
    // Each call moves the edge again, so this belongs to one plot of the column only.
    if (compfield::Bool(entity, "PROFILELEFT2RIGHT", true))
        loc.left -= pixel;
    else
        loc.right += pixel;
    entity.setLocation(loc);

    // The curve copies the entity's location, so the widened location must be set before it is
    // made; otherwise the white fill would end one pixel short of the new edge.
    std::unique_ptr<TldCurve> curve = MakeProfileCurve(entity);
    if (!c.CallHandler(QStringLiteral("PlotCurve"), *curve))
        StatusMessage(QStringLiteral("    PlotCurve is not available yet: the profile of ") + entity.entityName() +
                      QStringLiteral(" is passed over."));
}

} // namespace

// Builds the curve from the entity's fields alone; nothing is plotted here. With the default
// values the scale runs linearly from 100 at the left edge to 0 at the right, so 25 lies three
// quarters of the way across. The location is a copy taken now, and later changes to the entity do
// not reach the curve.
std::unique_ptr<TldCurve> MakeProfileCurve(const TldBase& entity)
{
    auto curve = std::make_unique<TldCurve>(dsBody);
    curve->setEntityName(entity.FieldValue(u"PROFILENAME").toString());
    curve->leftValue = compfield::Float(entity, "PROFILERIGHTVAL", 100.0);
    curve->rightValue = compfield::Float(entity, "PROFILELEFTVAL", 0.0);
    curve->linear = true;
    curve->pen = defaultPen();
    curve->setBackground(plat::clWhite);
    curve->wrap = 0;
    curve->border = false;
    curve->legend.enabled = false;
    curve->style = 4;
    curve->setLocation(entity.location());
    curve->fillLeftToRight = compfield::Bool(entity, "PROFILELEFT2RIGHT", true);
    curve->scaleMode = 0;
    return curve;
}

int CompareLithTops(const LithRecord& a, const LithRecord& b)
{
    // The larger top is the higher one, so -10 against -20 gives -1 and sorts first.
    if (a.top > b.top)
        return -1;
    if (a.top < b.top)
        return 1;
    return 0;
}

// Expects the list sorted from the top down, and keeps neighbours touching by moving their bounds
// instead of overlapping them. The host is the first interval that holds the interbed's top,
// bounds included.
void InsertInterbed(TLithIntervalList& list, const LithRecord& r)
{
    const double t = r.top, b = r.base;
    // The interbed lies wholly above the first interval, so nothing has to be split.
    if (list.empty() || list.front().top <= b) {
        list.insert(list.begin(), r);
        return;
    }
    std::size_t h = 0;
    while (h < list.size() && !(list[h].top >= t && list[h].base <= t))
        ++h;
    if (h == list.size()) {
        list.push_back(r);
        return;
    }
    // Host -10 to -20 with interbed -12 to -15 becomes -10 to -12, the interbed, then -15 to -20.
    // Only the bounds and the keyword, cut to 60 characters, pass to the lower rest; the host's
    // contact pen does not.
    if (b > list[h].base) {
        // The interbed ends inside its host: host, interbed, rest of the host.
        LithRecord rest;
        rest.top = b;
        rest.base = list[h].base;
        rest.keyword = list[h].keyword.left(60);
        list[h].base = t;
        list.insert(list.begin() + std::ptrdiff_t(h) + 1, {r, rest});
        return;
    }
    // The interbed reaches the host's base or goes past it. Intervals -10 to -20 and -20 to -30
    // with interbed -18 to -24 become -10 to -18, -18 to -24 and -24 to -30.
    list[h].base = t;
    for (std::size_t i = h + 1; i < list.size(); ++i)
        if (list[i].top >= b) {
            list[i].top = b;
            list.insert(list.begin() + std::ptrdiff_t(i), r);
            return;
        }
    list.push_back(r);
}

void PlotLithology(TQNCompLog& c, TldBase& entity)
{
    const QString name = entity.entityName();
    const double left = entity.location().left, right = entity.location().right;
    const bool profile = compfield::Bool(entity, "PROFILE");
    const bool leftToRight = compfield::Bool(entity, "PROFILELEFT2RIGHT", true);

    TLithIntervalList list;
    QByteArray bytes;
    if (auto reader = c.Data->OpenColumnData(name, etLithology)) {
        while (reader->readRecord(LithRecord::kSize, bytes))
            list.push_back(decodeLith(bytes, name, reader->recordIndex()));
        // InsertInterbed relies on this order, so sorting comes before the interbeds are read.
        // Being stable, it leaves rows with equal tops in file order.
        std::stable_sort(list.begin(), list.end(),
                         [](const LithRecord& a, const LithRecord& b) { return CompareLithTops(a, b) < 0; });
    }
    if (auto reader = c.Data->OpenColumnData(name, etInterbed)) {
        while (reader->readRecord(LithRecord::kSize, bytes)) {
            const LithRecord r = decodeLith(bytes, name, reader->recordIndex());
            // Without a base there is no telling how much of the host to replace, so such an
            // interbed is left out.
            if (!colfile::IsNoBase(r.base))
                InsertInterbed(list, r);
        }
    }

    // Patterns.
    for (const LithRecord& rec : list) {
        double top = rec.top, base = rec.base;
        if (!clipInterval(c, top, base))
            continue;
        if (const TKeyPattern* k = c.RowKeyword(name, rec.keyword)) {
            // FillWidth is a percentage of the column: 50 in a column from 1 to 3 inches ends the
            // pattern at 2.
            const double x2 = left + (right - left) * k->FillWidth / 100.0;
            drawKeywordPattern(c, *k, left, base, x2, top, 0);
        }
    }

    // Contact lines: each interval's top in its own contact pen, its sides,
    // and its base where the next interval does not start at it.
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Lines get a second pass over the finished list, so that no neighbour's pattern is
        // painted over a line already drawn.
        const LithRecord& rec = list[i];
        double top = rec.top, base = rec.base;
        if (!clipInterval(c, top, base))
            continue;
        double w = 1.0;
        // A keyword without a pattern gets full-width lines, but only when the column has more
        // than one interval; a known keyword decides by its Border.
        bool draw = list.size() > 1;
        if (const TKeyPattern* k = findKeyword(c, rec.keyword)) {
            w = k->FillWidth / 100.0;
            draw = k->Border;
        }
        if (!draw)
            continue;
        const double x2 = left + (right - left) * w;
        // The contact pen serves the top line alone; the default pen is set again before the sides
        // and the base.
        c.SetPen(MakePen(rec.contactStyle, plat::COLORREF(rec.contactColor), rec.contactWidth));
        c.DrawLine(false, left, top, x2, top, 0.125);
        c.SetPen(defaultPen());
        // The side on which the profile curve cuts the patterns gets no straight edge.
        if (!(profile && leftToRight))
            c.DrawLine(false, left, top, left, base, 0.125);
        if (!(profile && !leftToRight))
            c.DrawLine(false, x2, top, x2, base, 0.125);
        // Where the next interval starts at this base, the line there is left to that interval's
        // contact pen. A base clipped to the log's bottom no longer equals a deeper next top, so
        // the column is closed there.
        if (i + 1 == list.size() || list[i + 1].top != base)
            c.DrawLine(false, left, base, x2, base, 0.125);
    }
    list.clear();

    // Comes last because the white fill has to cover the patterns already drawn.
    if (profile)
        plotProfile(c, entity);
}

void PlotPatternPercent(TQNCompLog& c, TldBase& entity)
{
    const QString name = entity.entityName();
    auto reader = c.Data->OpenColumnData(name, etPatternPercent);
    if (!reader)
        return;
    // The keyword of each percentage column, with its pattern when the table
    // has it; a heading keyword the keyword file lacks is named, by the
    // heading, as a lithology row's keyword is.
    std::vector<const TKeyPattern*> columns;
    QString line;
    // A blank heading still takes a place, since headings and percentages are matched by position.
    while (reader->readTextLine(line))
        columns.push_back(line.trimmed().isEmpty() ? nullptr : c.RowKeyword(name, line.trimmed()));
    const int n = reader->Width;
    // A row is n doubles: top, base, then n - 2 percentages. Below 2 there is no interval, and n -
    // 2 would wrap to a huge count when made unsigned.
    if (n < 2)
        return;
    // A companion with more keywords than the rows hold values uses only the
    // columns the rows have.
    const std::size_t k = std::min(columns.size(), std::size_t(n - 2));
    const double left = entity.location().left, right = entity.location().right;
    const double unit = (right - left) / 100.0;
    QByteArray bytes;
    while (reader->readRecord(8 * n, bytes)) {
        plat::ByteReader r(bytes, name);
        r.setRecord(QString::number(reader->recordIndex()));
        double top = r.f64(), base = r.f64();
        if (!clipInterval(c, top, base))
            continue;
        double x = left;
        // Percentages are stacked from the left edge. In a column 2 inches wide, 50 and 30 fill 0
        // to 1.0 and 1.0 to 1.6 inches.
        for (std::size_t i = 0; i < k; ++i) {
            const double p = r.f64();
            // Shares of half a percent or less are neither drawn nor given room.
            if (p <= 0.5)
                continue;
            const double x2 = x + p * unit;
            // A share without a pattern stays blank but still moves x on, so the shares after it
            // keep their places.
            if (const TKeyPattern* kp = columns[i])
                drawKeywordPattern(c, *kp, x, base, x2, top, 0);
            x = x2;
        }
    }
}

void PlotFillBar(TQNCompLog& c, TldBase& entity)
{
    const QString name = entity.entityName();
    auto reader = c.Data->OpenColumnData(name, etFillBar);
    if (!reader)
        return;
    const double left = entity.location().left, right = entity.location().right;
    const TBrushSpec brush = BrushOfField(entity.FieldValue(u"BRUSH"), TBrushSpec{0, 0x000080});
    const plat::COLORREF outline = compfield::Color(entity, "FOREGROUND", 0);
    QByteArray bytes;
    while (reader->readRecord(colfile::FillBarRecord::kSize, bytes)) {
        plat::ByteReader r(bytes, name);
        r.setRecord(QString::number(reader->recordIndex()));
        const colfile::FillBarRecord rec = colfile::FillBarRecord::decode(r);
        double top = rec.top, base = rec.base;
        if (!clipInterval(c, top, base) || c.ClassifyInterval(top, base) == 4)
            continue;
        // A keyword missing from the table is not named here, as the row still gets a bar: the
        // entity's own brush over the full column width, whatever FillWidth would be.
        if (const TKeyPattern* k = findKeyword(c, rec.keyword)) {
            const double x2 = left + (right - left) * k->FillWidth / 100.0;
            drawKeywordPattern(c, *k, left, base, x2, top, k->Border ? 1 : 0);
        } else {
            c.DrawHatch(brush.style, std::int32_t(brush.color), float(left), float(base), float(right), float(top),
                        outline, 1);
        }
    }
}

// Handlers are found by these strings, so a name must match what CallHandler is given. PlotCurve,
// which the profile needs, is not among them, and plotProfile copes with its absence.
void RegisterLithologyHandlers()
{
    TQNCompLog::RegisterHandler(QStringLiteral("PlotLithology"), PlotLithology);
    TQNCompLog::RegisterHandler(QStringLiteral("PlotPatternPercent"), PlotPatternPercent);
    TQNCompLog::RegisterHandler(QStringLiteral("PlotFillBar"), PlotFillBar);
    TQNCompLog::RegisterHandler(QStringLiteral("PlotDescription"), PlotDescription);
    TQNCompLog::RegisterHandler(QStringLiteral("PlotTextColumn"), PlotTextColumn);
    TQNCompLog::RegisterHandler(QStringLiteral("PlotVerticalText"), PlotVerticalText);
    TQNCompLog::RegisterHandler(QStringLiteral("PlotIntervalText"), PlotIntervalText);
}
