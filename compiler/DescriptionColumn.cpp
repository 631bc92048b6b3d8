/*
 * Draws a column of text blocks beside the log, one for each lithology row kept. PlotDescription
 * runs the steps on one TLithDescList: Load reads, clips and sorts the rows, BuildDescriptionTexts
 * makes and measures the texts, Layout or AppendNoBase merges the rows without a base into Items,
 * MarkBaseLines picks the bottom leaders, and DrawDescriptions draws. The order matters, because
 * Layout needs the measured TextHeight and MarkBaseLines needs the final block edges. Depths are
 * signed and grow upwards, so a top is the larger number and moving down means subtracting. Top
 * and Base stay with the interval while LayoutTop and LayoutBase move with the text.
 */
#include "compiler/DescriptionColumn.h"

#include "compiler/BinaryData.h"
#include "compiler/ColumnFiles.h"
#include "compiler/CompLog.h"
#include "compiler/CompileSettings.h"
#include "compiler/TextColumnHandlers.h"
#include "design/DesignTypes.h"
#include "design/ItemDrawing.h"
#include "design/TldBase.h"
#include "foundation/DescriptionEdit.h"
#include "foundation/TextFormat.h"
#include "platform/Bytes.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"

#include <algorithm>
#include <cmath>

namespace {

TPenRecord defaultPen()
{
    TPenRecord p;
    InitPen(p);
    return p;
}

// The default stands in only for a field without a valid value; a field set to an empty string
// stays empty.
QString textField(const TldBase& e, const char16_t* key, const QString& def)
{
    const QVariant v = e.FieldValue(QStringView(key));
    return v.isValid() ? v.toString() : def;
}

// Leaders run this far into the column from each edge, in inches.
constexpr double kLeaderInset = 0.0625;

} // namespace

// ---------------------------------------------------------------------------
// TLith

TLith::TLith(const QString& keyword, double top, double base, const QString& description, std::int32_t lineColor,
             std::uint8_t lineStyle, std::int32_t lineWidth)
    : Top(top), Base(base), Keyword(keyword), Description(description), LineColor(lineColor), LineStyle(lineStyle),
      LineWidth(lineWidth)
{
    // A base above the limit is a marker, not a depth; Load replaces it with the row's top before
    // the row is stored.
    NoBase = base > colfile::kNoBaseLimit;
    ResetLayout();
}

// Puts the block back on its interval and clears TextHeight, so it has to run after Top or Base
// changes and before the text is measured.
void TLith::ResetLayout()
{
    LayoutTop = Top;
    LayoutBase = Base;
    TextHeight = 0;
    Height = Top - Base;
}

// ---------------------------------------------------------------------------
// TLithDescList

TLithDescList::TLithDescList(const TldBase& entity, TBinaryData* data) : m_entity(entity), m_data(data) {}

// Each row is a fixed-size record followed by one line of text. The lists are filled as the
// reading goes on, so they may hold rows even when the result is false.
bool TLithDescList::Load(double upper, double lower)
{
    const QString name = m_entity.entityName();
    auto reader = m_data ? m_data->OpenColumnData(name, etLithology) : nullptr;
    if (!reader)
        return false;
    QByteArray bytes;
    QString line;
    bool whole = true;
    while (true) {
        try {
            if (!reader->readRecord(colfile::LithRecord::kSize, bytes))
                break;
        } catch (const plat::FormatError&) {
            // A record cut short ends the reading.
            whole = false;
            break;
        }
        // A record without its text line ends the reading but keeps the rows read so far, unlike a
        // record that is cut short.
        if (!reader->readTextLine(line))
            break;
        try {
            plat::ByteReader r(bytes, name);
            const colfile::LithRecord rec = colfile::LithRecord::decode(r);
            TLith item(rec.keyword, rec.top, rec.base, line, rec.contactColor, rec.contactStyle, rec.contactWidth);
            if (item.NoBase) {
                // A row without a base is a single depth, so both ends of the log range count as
                // inside.
                if (lower <= item.Top && item.Top <= upper) {
                    item.Base = item.LayoutTop = item.LayoutBase = item.Top;
                    NoBaseList.push_back(std::move(item));
                }
            } else if ((item.Base < upper && item.Top > lower) ||
                       (item.Top == item.Base && lower <= item.Top && item.Top <= upper)) {
                // In a log from 0 to -1000, a row from 50 to -20 is cut to 0..-20 and gets a
                // Height of 20. Rows that merely touch the range were left out by the strict
                // comparison above, except those of no thickness.
                if (item.Top > upper)
                    item.Top = upper;
                if (item.Base < lower)
                    item.Base = lower;
                item.ResetLayout();
                Items.push_back(std::move(item));
            }
        } catch (const std::exception&) {
            // The row is dropped.
        }
    }
    if (!whole)
        return false;
    if (Items.empty() && NoBaseList.empty())
        return false;
    // Layout and MarkBaseLines walk the list from the top down and rely on this order. Of two
    // intervals with the same top, the thinner comes first.
    std::stable_sort(Items.begin(), Items.end(), [](const TLith& a, const TLith& b) {
        if (a.Top != b.Top)
            return a.Top > b.Top;
        return a.Base > b.Base;
    });
    // Deepest first, the reverse of Items: Layout inserts each row right behind its host, so a
    // shallower row taken later lands ahead of the deeper ones.
    std::stable_sort(NoBaseList.begin(), NoBaseList.end(), [](const TLith& a, const TLith& b) { return a.Top < b.Top; });
    return true;
}

double TLithDescList::TextLeft() const
{
    // With a left edge at 2 inches, no margin and AUTO on, the text starts at 2.0875, just inside
    // the horizontal part of the leader.
    double x = m_entity.location().left + kLeaderInset + compfield::Float(m_entity, "MARGINS");
    if (compfield::Bool(m_entity, "AUTO", true))
        x += 0.025;
    return x;
}

double TLithDescList::TextRight() const
{
    double x = m_entity.location().right - kLeaderInset - compfield::Float(m_entity, "MARGINS");
    if (compfield::Bool(m_entity, "AUTO", true))
        x -= 0.025;
    return x;
}

// Replaces Description with the finished text, so a second run would add the keyword and depths
// again. It works in pixels for the wrapping and converts to depth units at the end.
void TLithDescList::BuildDescriptionTexts(TQNCompLog& c, double scale)
{
    const TldBase& e = m_entity;
    const bool plotDescription = compfield::Bool(e, "PLOTDESCRIPTION", true);
    const bool plotKeyword = compfield::Bool(e, "PLOTKEYWORD", true);
    const bool colon = compfield::Bool(e, "PLOTKEYWORDCOLORN", true);
    const bool elevation = compfield::Bool(e, "ELEVATION");
    const double sign = compfield::Bool(e, "ABSOLUTE") ? -1.0 : 1.0;
    const bool top = compfield::Bool(e, "TOP"), base = compfield::Bool(e, "BASE");
    const bool parens = compfield::Bool(e, "PLOTPARENS");
    const bool newLine = compfield::Bool(e, "NEWLINE");
    const int decimals = compfield::Int(e, "DECIMALS");
    const QString prefix = textField(e, u"PREFIX", QStringLiteral("("));
    const QString separator = textField(e, u"SEPARATOR", QStringLiteral(","));
    const QString postfix = textField(e, u"POSTFIX", QStringLiteral(")"));
    const int align = compfield::Int(e, "ALIGN");

    const int ppi = plat::Screen::pixelsPerInch();
    TColumnTextMeasure measure(c, EntityFont(e), ppi);
    const int width = plat::RoundHalfEven((TextRight() - TextLeft()) * ppi);
    const double lineHeight = measure.LineHeight();

    auto build = [&](TLith& item) {
        if (!plotDescription)
            item.Description.clear();
        QString text = item.Description;
        // A keyword of "?" is treated like an empty one, which leaves the description alone.
        if (plotKeyword && !item.Keyword.isEmpty() && item.Keyword != QLatin1String("?")) {
            text = item.Keyword;
            if (!item.Description.isEmpty())
                text += (colon ? QStringLiteral(": ") : QStringLiteral(" ")) + item.Description;
        }
        if (!item.NoBase) {
            // ELEVATION wins over ABSOLUTE. A top of -250 prints as 250 with ABSOLUTE, but as -150
            // with ELEVATION when the elevation is 100.
            double t = item.Top * sign, b = item.Base * sign;
            if (elevation) {
                t = item.Top + c.Elevation;
                b = item.Base + c.Elevation;
            }
            QString depth;
            if (top && base)
                depth = FixedText(t, decimals) + separator + QLatin1Char(' ') + FixedText(b, decimals);
            else if (top)
                depth = FixedText(t, decimals);
            else if (base)
                depth = FixedText(b, decimals);
            if (parens)
                depth = prefix + depth + postfix;
            if (!depth.isEmpty())
                text = depth + (newLine ? QStringLiteral("/*") : QStringLiteral(" ")) + text;
        }
        item.Description = DecodeLineBreaks(text);
        const double needed = measure.WrappedHeight(item.Description, width, align | tfWordBreak);
        // One extra line is added as a gap below the text. Three lines of 16 pixels at 96 pixels
        // per inch and a scale of 50 need (48 + 16) * 50 / 96 = 33.3 depth units.
        item.TextHeight = (needed + lineHeight) * scale / ppi;
    };
    for (TLith& item : Items)
        build(item);
    for (TLith& item : NoBaseList)
        build(item);
}

// Places the intervals first, from the top down, each starting no higher than the bottom of the
// one before. The rows without a base are then fitted in one at a time until NoBaseList is empty.
void TLithDescList::Layout(bool move)
{
    // Larger than any depth, so the first block is not pushed down.
    double prevBottom = 1.7e308;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        TLith& it = Items[i];
        const double room = it.Height - it.TextHeight;
        if (move && room < 0 && i > 0 && Items[i - 1].Height > Items[i - 1].TextHeight) {
            // Make room by raising the bottom of the block above.
            TLith& prev = Items[i - 1];
            const double spare = prev.Height - prev.TextHeight;
            // With a spare of 10 and a room of -4, the block above gives up 4 and keeps 6. If the
            // shortage is larger than the spare, it shrinks to the height of its text.
            if (std::fabs(room) > spare)
                prev.LayoutBase = prev.LayoutTop - prev.TextHeight;
            else
                prev.LayoutBase = prev.LayoutBase - room;
            prevBottom = prev.LayoutBase;
            it.LayoutTop = prevBottom;
            it.LayoutBase = it.LayoutTop - it.TextHeight;
            prevBottom = it.LayoutBase;
            // Height keeps the interval's value here, which is less than TextHeight, so the next
            // block cannot take room from this one.
            continue;
        }
        // With a top at -100 and the block above ending at -105, this block is pushed down by 5.
        const double push = std::max(0.0, it.Top - prevBottom);
        it.LayoutTop = it.Top - push;
        // The block now starts below its own interval's base, so there is no interval left to fill
        // and it takes just the height of its text.
        if (push > it.Height) {
            it.LayoutBase = it.LayoutTop - it.TextHeight;
        } else if (room > 0) {
            it.LayoutBase = it.LayoutTop - it.TextHeight;
            // A block with room to spare reaches down to its interval's base, even if the text
            // ends sooner.
            if (it.LayoutBase > it.Base)
                it.LayoutBase = it.Base;
        } else {
            it.LayoutBase = it.LayoutTop - std::max(it.Height, it.TextHeight);
        }
        prevBottom = it.LayoutBase;
        // From here on Height is the extent of the block; the next round compares it with
        // TextHeight to see what this block can give up.
        it.Height = it.LayoutTop - it.LayoutBase;
    }

    // The rows without a base go below the text of the interval that holds
    // them, or between the blocks at their depth.
    while (!NoBaseList.empty()) {
        TLith s = std::move(NoBaseList.front());
        NoBaseList.erase(NoBaseList.begin());
        std::size_t ci = 0;
        // Both ends count as inside, so at a shared boundary the upper interval becomes the host.
        while (ci < Items.size() && !(Items[ci].Base <= s.Top && s.Top <= Items[ci].Top))
            ++ci;
        if (ci < Items.size()) {
            TLith& host = Items[ci];
            // The row starts below the host's text where the block is taller than the text,
            // otherwise at the block's bottom. A row already deeper than that limit stays at its
            // own depth.
            const double limit = host.Height > host.TextHeight ? host.LayoutTop - host.TextHeight : host.LayoutBase;
            if (s.Top > limit)
                s.LayoutTop = limit;
            s.LayoutBase = s.LayoutTop - s.TextHeight;
            if (s.LayoutBase < host.LayoutBase) {
                host.LayoutBase = s.LayoutBase;
                // Runs before the insertion, while the item after ci is still the one that has to
                // make way for the longer host block.
                ShiftFollowing(ci);
            }
            Items.insert(Items.begin() + std::ptrdiff_t(ci) + 1, std::move(s));
            continue;
        }
        // Shallower than the first block: the row goes in front at its own depth and the blocks
        // below make way.
        if (!Items.empty() && Items.front().Top < s.Top) {
            s.LayoutBase = s.LayoutTop - s.TextHeight;
            Items.insert(Items.begin(), std::move(s));
            ShiftFollowing(0);
            continue;
        }
        // Looks for the first block whose top is deeper than the row; the row goes between it and
        // the block before, starting no higher than that block's bottom.
        std::size_t ki = 1;
        while (ki < Items.size() && !(Items[ki].Top < s.Top))
            ++ki;
        if (ki < Items.size()) {
            s.LayoutBase = s.LayoutTop - s.TextHeight;
            if (Items[ki - 1].LayoutBase < s.LayoutTop)
                s.LayoutTop = Items[ki - 1].LayoutBase;
            s.LayoutBase = s.LayoutTop - s.TextHeight;
            Items.insert(Items.begin() + std::ptrdiff_t(ki), std::move(s));
            ShiftFollowing(ki);
            continue;
        }
        // No block lies deeper, so the row closes the list.
        if (!Items.empty() && s.LayoutTop > Items.back().LayoutBase)
            s.LayoutTop = Items.back().LayoutBase;
        s.LayoutBase = s.LayoutTop - s.TextHeight;
        Items.push_back(std::move(s));
    }
}

// Sets each top to the bottom of the item before and stops once the text fits above the old
// bottom. If the item before ends at -130, a block at -120..-150 with a text of 15 needs only -145
// and ends the walk; a text of 25 moves its bottom to -155 and the next item is looked at.
void TLithDescList::ShiftFollowing(std::size_t n)
{
    for (std::size_t j = n + 1; j < Items.size(); ++j) {
        TLith& it = Items[j];
        it.LayoutTop = Items[j - 1].LayoutBase;
        if (it.LayoutTop - it.TextHeight >= it.LayoutBase)
            return;
        it.LayoutBase = it.LayoutTop - it.TextHeight;
    }
}

void TLithDescList::AppendNoBase()
{
    for (TLith& s : NoBaseList)
        Items.push_back(std::move(s));
    NoBaseList.clear();
}

// An interval gets a bottom leader where a gap separates it from the next interval; without a gap,
// the top leader of the next one marks the boundary. Rows without a base are passed over on both
// sides of the comparison.
void TLithDescList::MarkBaseLines()
{
    // The list size stands for "no interval found", so a list of rows without a base marks
    // nothing.
    std::size_t last = Items.size();
    for (std::size_t i = 0; i < Items.size(); ++i) {
        TLith& it = Items[i];
        if (it.NoBase) {
            it.BaseLine = false;
            continue;
        }
        last = i;
        for (std::size_t j = i + 1; j < Items.size(); ++j)
            if (!Items[j].NoBase) {
                it.BaseLine = Items[j].LayoutTop < it.LayoutBase;
                break;
            }
    }
    // The deepest interval has no successor whose top leader could close it.
    if (last < Items.size())
        Items[last].BaseLine = true;
}

// ---------------------------------------------------------------------------
// The handler

namespace {
// The border lines, the text blocks and their leaders of a laid-out list.
void DrawDescriptions(TQNCompLog& c, const TldBase& entity, const TLithDescList& list, const TItemFont& font,
                      bool autoLayout, bool plotLine);
} // namespace

// Failures in loading, measuring or layout leave this function, while those in drawing are handled
// by GuardColumn. A failed Load draws nothing, not even the border.
void PlotDescription(TQNCompLog& c, TldBase& entity)
{
    TLithDescList list(entity, c.Data);
    if (!list.Load(c.LogTop, c.LogBottom))
        return;
    const TItemFont font = EntityFont(entity);
    c.SetFont(font);
    list.BuildDescriptionTexts(c, CurrentCompileSettings().scale);
    const bool autoLayout = compfield::Bool(entity, "AUTO", true);
    const bool plotLine = compfield::Bool(entity, "PLOTLINE", true);
    if (autoLayout)
        list.Layout(compfield::Bool(entity, "MOVE"));
    else
        list.AppendNoBase();
    // Has to follow the layout, because it compares the blocks' final edges.
    if (plotLine)
        list.MarkBaseLines();

    // From here on a failure is shown and ends only this column; one before
    // ends the data pass.
    c.GuardColumn(entity, [&] { DrawDescriptions(c, entity, list, font, autoLayout, plotLine); });
}

namespace {

void DrawDescriptions(TQNCompLog& c, const TldBase& entity, const TLithDescList& list, const TItemFont& font,
                      bool autoLayout, bool plotLine)
{
    const double L = entity.location().left, R = entity.location().right;
    const std::vector<TLith>& items = list.Items;
    if (compfield::Bool(entity, "Border", true)) {
        c.SetPen(defaultPen());
        // The border line at the log's top or bottom is drawn where the first or last block stops
        // short of it, or where there are no blocks.
        if (items.empty() || items.front().LayoutTop < c.LogTop)
            c.DrawLine(false, L, c.LogTop, R, c.LogTop, 0.125);
        if (items.empty() || items.back().LayoutBase > c.LogBottom)
            c.DrawLine(false, L, c.LogBottom, R, c.LogBottom, 0.125);
    }

    const double textLeft = list.TextLeft(), textRight = list.TextRight();
    const int align = compfield::Int(entity, "ALIGN");
    const float l = float(L), r = float(R), li = float(L + kLeaderInset), ri = float(R - kLeaderInset);
    for (const TLith& it : items) {
        TInchRect box{textLeft, it.LayoutTop, textRight, it.LayoutBase};
        const TPenRecord linePen = MakePen(it.LineStyle, plat::COLORREF(it.LineColor), 0);
        if (autoLayout) {
            if (!it.Description.isEmpty()) {
                c.SetPen(defaultPen());
                c.DrawTextBox(box, it.Description, align + 0x10, font.size, 0.0, 0.5, true);
            }
            if (plotLine && !it.NoBase) {
                // The leader starts at the interval's true depth on the column edge and slants to
                // the block's edge within the inset. With a top at -100 and a block at -105 it
                // drops 5, runs level and climbs back to -100.
                const float top = float(it.Top), lt = float(it.LayoutTop);
                c.SetPen(linePen);
                c.DrawPlainLine(l, top, li, lt);
                c.DrawPlainLine(li, lt, ri, lt);
                c.DrawPlainLine(ri, lt, r, top);
                if (it.BaseLine) {
                    const float base = float(it.Base), lb = float(it.LayoutBase);
                    c.SetPen(defaultPen());
                    c.DrawPlainLine(r, base, ri, lb);
                    c.DrawPlainLine(ri, lb, li, lb);
                    c.DrawPlainLine(li, lb, l, base);
                }
            }
        } else {
            if (!it.Description.isEmpty()) {
                c.SetPen(linePen);
                // Rows without a base and intervals of no thickness have no height of their own
                // here, so the box is extended down by the measured text height.
                if (std::fabs(it.LayoutTop - it.LayoutBase) <= 1e-7)
                    box.bottom = it.LayoutBase - it.TextHeight;
                c.DrawTextBox(box, it.Description, align + 0x10 + 0x100, font.size, 0.0, 0.5, true);
            }
            if (plotLine && !it.NoBase) {
                // Without AUTO the blocks stay on their intervals, so straight lines at the true
                // depths take the place of the slanted leaders.
                c.DrawPlainLine(l, float(it.Top), r, float(it.Top));
                if (it.BaseLine)
                    c.DrawPlainLine(r, float(it.Base), l, float(it.Base));
            }
        }
    }
}

} // namespace
