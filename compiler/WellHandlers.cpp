// The horizontal line column (lines across the column from a depth at the
// left edge to a depth at the right edge) and the well construction column
// (casing, screens and annulus fills between two diameters, with captions
// set down the right of the column and joined to their intervals by leader
// lines).

#include "compiler/BarAndSymbolHandlers.h"
#include "compiler/ColumnFiles.h"
#include "compiler/CompLog.h"
#include "compiler/CompileSettings.h"

#include "design/BodyLines.h"
#include "design/SymbolColumns.h"
#include "foundation/DrawRecords.h"
#include "foundation/Settings.h"
#include "foundation/TextFormat.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"

#include <algorithm>

// Top and Bottom start at the anchor and may be moved by PushDown, while AnchorTop and the
// leader's start keep the place the caption belongs to. Depths fall going down, so Bottom is the
// anchor less the height.
TWellText::TWellText(const QString& text, double anchorTop, double height, double leaderX, double leaderDepth)
    : Text(text), AnchorTop(anchorTop), Height(height), Top(anchorTop), Bottom(anchorTop - height),
      LeaderX(leaderX), LeaderDepth(leaderDepth)
{
}

// Settles the captions in one pass from the top down, moving a caption only downwards and by no
// more than it needs to clear the one above. With heights of 4, anchors at -10 and -12 give -10 to
// -14 and then -14 to -18.
void TWellList::PushDown(double limit)
{
    if (m_items.empty())
        return;
    // From the top of the log down; equal anchors keep their reading order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const std::unique_ptr<TWellText>& a, const std::unique_ptr<TWellText>& b) {
                         return a->AnchorTop > b->AnchorTop;
                     });
    // Holding the first caption under the limit is enough for the whole list, since the loop below
    // keeps the others under its bottom.
    TWellText& first = *m_items.front();
    if (first.Top > limit) {
        first.Top = limit;
        first.Bottom = limit - first.Height;
    }
    // Each caption is compared with a neighbour that has already been settled, so a push carries
    // on down through a crowded run and ends at the first gap wide enough.
    for (std::size_t i = 1; i < m_items.size(); ++i) {
        TWellText& above = *m_items[i - 1];
        TWellText& item = *m_items[i];
        if (item.Top > above.Bottom) {
            item.Top = above.Bottom;
            item.Bottom = item.Top - item.Height;
        }
    }
}

// Draws one line per record from the left edge at one depth to the right edge at the other. Class
// 4 rows are left out; the rest are drawn with both depths as recorded, not cut to the log here,
// which keeps the line's slope.
void PlotHorzLine(TQNCompLog& c, const TldHorzLine& e)
{
    std::unique_ptr<TColumnReader> reader = c.Data->OpenColumnData(e.entityName(), 26);
    if (!reader)
        return;
    c.SetPen(e.pen);
    QByteArray rec;
    while (reader->readRecord(colfile::HorzLineRecord::kSize, rec)) {
        plat::ByteReader r(rec);
        const colfile::HorzLineRecord h = colfile::HorzLineRecord::decode(r);
        if (c.ClassifyInterval(h.left, h.right) == 4)
            continue;
        c.DrawLine(false, e.location().left, h.left, e.location().right, h.right, 0.125);
    }
}

namespace {

// The measuring side of the captions: the font on the work canvas and the
// caption heights in depth units.
struct TCaptionMeasure {
    TCaptionMeasure(plat::Canvas& canvas, const TItemFont& itemFont, double labelWidth, double depthPerInch)
        : ppi(canvas.dpiY()), scale(depthPerInch)
    {
        plat::Font font = FontSpecToFont(itemFont, ppi);
        font.height = -FontHeightForDC(canvas, itemFont.size, ppi, 1);
        format = std::make_unique<TTextFormat>(canvas, font, itemFont.size, ppi);
        double w = 0, h = 0;
        // The height of one letter stands for a line of text. Half of it, turned from pixels into
        // depth units, is what the anchors and leader ends are shifted by.
        format->TextExtent(QStringLiteral("O"), w, h);
        halfLine = h * scale / ppi / 2;
        measureWidth = plat::RoundHalfEven(labelWidth * ppi);
    }
    // The caption's height in depth units, half a line added.
    double Height(const QString& caption)
    {
        plat::Rect r{0, 0, measureWidth, 0};
        format->DrawText(caption, r, tfMeasureOnly | tfNoBottom | tfWordBreak);
        // Pixels over ppi give inches, and the scale turns inches into depth: at 100 pixels per
        // inch and a scale of 20, a caption 50 pixels high takes 10 depth units, plus the half
        // line.
        return double(r.bottom - r.top) * scale / ppi + halfLine;
    }

    int ppi;
    double scale;
    std::unique_ptr<TTextFormat> format;
    double halfLine = 0;
    int measureWidth = 0;
};

} // namespace

// Draws the diagram while reading the records and gathers the captions on the way. These are
// placed and drawn after the last record, because PushDown needs all of them before any position
// is final.
void PlotWellColumn(TQNCompLog& c, const TldWellColumn& e)
{
    std::unique_ptr<TColumnReader> reader = c.Data->OpenColumnData(e.entityName(), 16);
    if (!reader)
        return;

    // The diagram on the left, the captions on the right.
    const double left = e.location().left;
    const double right = e.location().right;
    // A split of 100 or more leaves no width for captions, so the diagram then takes the whole
    // column. Without labels no measure is made and the list stays empty.
    const bool labels = e.captions && e.split < 100;
    double gl = left, gr = right, ll = right, lr = right;
    if (labels) {
        const double split = left + (right - left) * e.split / 100;
        gr = split;
        ll = split;
    }
    gl += e.margin;
    gr -= e.margin;
    ll += e.margin;
    lr -= e.margin;
    // Inches per diameter unit.
    const double g = plat::CheckedDiv(gr - gl, e.diameter);

    const TCompileSettings settings = CurrentCompileSettings();
    std::unique_ptr<TCaptionMeasure> measure;
    TWellList list;
    if (labels)
        measure = std::make_unique<TCaptionMeasure>(*c.WorkCanvas, e.font, lr - ll, settings.scale);

    QByteArray rec;
    while (reader->readRecord(colfile::WellRecord::kSize, rec)) {
        plat::ByteReader r(rec);
        const colfile::WellRecord w = colfile::WellRecord::decode(r);
        double top = w.top;
        double base = w.base;
        // Cuts the row to the log's depth range before anything is derived from it, so the
        // caption's middle depth is that of the visible part. The continue in case 4 goes on to
        // the next record.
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
        // A material without a key pattern drops the whole row, its caption included.
        const TKeyPattern* key = c.RowKeyword(e.entityName(), w.material);
        if (!key)
            continue;

        const double centre = (gl + gr) / 2 + w.offset * g;
        const double ol = centre - g * w.outer / 2;
        const double orr = centre + g * w.outer / 2;
        const double il = centre - g * w.inner / 2;
        const double ir = centre + g * w.inner / 2;
        const float density = float(key->Density * gLogSettings.CompilePatternDensity);
        c.SetPen(MakePen(0, plat::COLORREF(key->Foreground), 0));
        // Captures by reference, so it uses this row's cut depths, key and density; only the two
        // horizontal edges differ between calls.
        const auto wall = [&](double x1, double x2) {
            c.DrawPattern(key->Pattern, key->LineWidth, float(x1), float(base), float(x2), float(top), density,
                          plat::COLORREF(key->Background), plat::COLORREF(key->Foreground), key->Border ? 1 : 0);
        };
        double leaderX = 0;
        // An inner diameter of 0 makes both inner edges equal the centre, and one solid fill is
        // drawn. Otherwise there are two walls, and the leader starts in the middle of the right
        // one: outer 10 and inner 8 at 0.1 inch per unit around 1.0 give a right wall from 1.4 to
        // 1.5 and a leader start at 1.45.
        if (il != ir) {
            wall(ol, il);
            wall(ir, orr);
            leaderX = (ir + orr) / 2;
        } else {
            wall(ol, orr);
            leaderX = (ol + orr) / 2;
        }

        if (labels && !w.caption.isEmpty()) {
            const double m = (top + base) / 2;
            const double height = measure->Height(w.caption);
            // Anchoring half a line above the middle depth puts the middle of the caption's first
            // line level with the interval's middle.
            list.Add(std::make_unique<TWellText>(w.caption, m + measure->halfLine, height, leaderX, m));
        }
    }

    if (list.Count() == 0)
        return;
    list.PushDown(c.LogTop);
    c.SetFont(e.font);
    for (int i = 0; i < list.Count(); ++i) {
        const TWellText& t = *list.GetItem(i);
        c.DrawTextBox(TInchRect{ll, t.Top, lr, t.Bottom}, t.Text, tfWordBreak | tfNoBottom, e.font.size, 0.0, 0.0,
                      true);
        if (e.leaders) {
            c.SetPen(e.leaderPen);
            // The leader ends at the split, half a line below the caption's top. For a caption
            // that was not pushed this is the depth it starts from, so the line is level; a pushed
            // caption gets a slanting one.
            c.DrawLine(e.arrows, t.LeaderX, t.LeaderDepth, ll - e.margin, t.Top - measure->halfLine, 0.125);
        }
    }
}
