// The symbol column (a vector or raster symbol at a depth or fitted into an
// interval), the bitmap column (a picture file over an interval) and the
// tadpole column (one dip tadpole per measurement, placed by its dip).

#include "compiler/BarAndSymbolHandlers.h"
#include "compiler/ColumnFiles.h"
#include "compiler/CompLog.h"

#include "design/SymbolColumns.h"
#include "foundation/DrawRecords.h"
#include "foundation/Utils.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <cmath>

namespace {

// A tadpole value that is given (1e308 stands for none).
bool HasValue(double v) { return std::isfinite(v) && !IsMissingValue(v); }

} // namespace

// Draws the entity's symbol records at the middle of the column; an entity without column data
// draws nothing.
void PlotSymbols(TQNCompLog& c, const TldSymbolColumn& e)
{
    std::unique_ptr<TColumnReader> reader = c.Data->OpenColumnData(e.entityName(), 13);
    if (!reader)
        return;
    const double x = (e.location().left + e.location().right) / 2;
    QByteArray rec;
    while (reader->readRecord(colfile::SymbolRecord::kSize, rec)) {
        plat::ByteReader r(rec);
        const colfile::SymbolRecord s = colfile::SymbolRecord::decode(r);
        // Only class 4 is left out. A row crossing the log's edge keeps its full depths here,
        // whereas PlotVerticalText cuts it to the log.
        if (c.ClassifyInterval(s.depth, s.base) == 4)
            continue;
        // ReadSymbolRef clears the raster name for a vector symbol, so an empty name is what tells
        // the two apart.
        if (s.rasterName.isEmpty())
            c.DrawVectorSymbol(s.index, plat::COLORREF(s.color), x, s.depth, s.base, float(s.size));
        else
            c.DrawRasterSymbol(s.index, s.rasterName, x, s.depth, s.base, plat::COLORREF(s.color),
                               plat::COLORREF(s.background), s.frame, float(s.size));
    }
}

void PlotRasterColumn(TQNCompLog& c, const TldRasterColumn& e)
{
    std::unique_ptr<TColumnReader> reader = c.Data->OpenColumnData(e.entityName(), 15);
    if (!reader)
        return;
    const TInchRect& loc = e.location();
    QByteArray rec;
    while (reader->readRecord(colfile::BitmapRecord::kSize, rec)) {
        plat::ByteReader r(rec);
        const colfile::BitmapRecord b = colfile::BitmapRecord::decode(r);
        if (c.ClassifyInterval(b.top, b.base) == 4)
            continue;
        // The pen has to be set before the image call that asks for the frame; an unframed picture
        // leaves the current pen alone.
        if (e.frame)
            c.SetPen(MakePen(0, e.foreground(), 0));
        c.DrawRasterImage(b.fileName, e.frame ? 1 : 0, float(loc.left), float(b.top), float(loc.right),
                          float(b.base), e.stretch ? 1 : 0, e.imbed, e.clip ? 1 : 0, b.headerBase, b.footerTop);
    }
}

// All records are loaded before the first is drawn, because a size needs the range of all values.
// Rows outside the log count in that range too, so a tadpole keeps its size when only the log's
// interval changes.
void PlotTadpole(TQNCompLog& c, const TldTadpole& e)
{
    std::unique_ptr<TColumnReader> reader = c.Data->OpenColumnData(e.entityName(), 32);
    if (!reader)
        return;
    std::vector<colfile::TadpoleRecord> records;
    QByteArray rec;
    while (reader->readRecord(colfile::TadpoleRecord::kSize, rec)) {
        plat::ByteReader r(rec);
        records.push_back(colfile::TadpoleRecord::decode(r));
    }

    const double left = e.location().left;
    const double width = e.location().right - left;

    // Sizes by value: the range of the values given.
    double sizeRange = 0;
    // With no value given the range stays negative, and with equal values it is 0. Both make
    // bySize false, which avoids a division by zero and draws every tadpole at e.size.
    double smallest = 1e27;
    double greatest = -1e27;
    if (e.valueSize) {
        sizeRange = e.maxSize - e.minSize;
        for (const colfile::TadpoleRecord& t : records) {
            if (!HasValue(t.value))
                continue;
            smallest = std::min(smallest, t.value);
            greatest = std::max(greatest, t.value);
        }
    }
    const double valueRange = greatest - smallest;
    const bool bySize = e.valueSize && sizeRange > 0 && valueRange > 0;

    for (const colfile::TadpoleRecord& t : records) {
        if (c.ClassifyInterval(t.depth, t.depth) == 4)
            continue;
        // The column's width stands for 0 to 90 degrees: between 2 and 5 inches a dip of 30 lands
        // at 3. A larger dip is held at the right edge.
        const double dip = std::min(t.dip, 90.0);
        const double x = dip * width / 90 + left;
        const plat::COLORREF colour = e.dataColor && t.color >= 0 ? plat::COLORREF(t.color) : e.color;
        double size = e.size;
        if (bySize) {
            // A row without a value is dropped only while sizes follow the values; otherwise it is
            // drawn at the fixed size.
            if (!HasValue(t.value))
                continue;
            // With sizes 0.1 to 0.3 and values 10 to 50, a value of 20 gives 10 * 0.2 / 40 + 0.1 =
            // 0.15.
            size = (t.value - smallest) * sizeRange / valueRange + e.minSize;
        }
        c.DrawTadpole(colour, e.style, plat::CheckFinite(x), t.depth, plat::CheckFinite(size),
                      plat::CheckFinite(t.azimuth));
    }
}
