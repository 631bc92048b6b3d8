/*
 * Turns cell texts and numbers into record fields, ending in a fallback value or false when a cell
 * does not read. The functions share no state, and ReadSymbolRef touches the caller's record only
 * once its parse has succeeded.
 */
#include "compiler/RowRecords.h"

#include "foundation/RasterSymbols.h"
#include "foundation/StyledLines.h"
#include "foundation/Utils.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <cmath>

namespace rowrec {

void SetContact(colfile::LithRecord& rec, const QString& text)
{
    int style = 0, width = 1;
    plat::COLORREF colour = 0;
    if (!ParseLineSpec(text.trimmed(), style, width, colour)) {
        style = 0;
        width = 1;
        colour = 0;
    }
    rec.contactStyle = std::uint8_t(std::clamp(style, 0, 255));
    rec.contactWidth = width;
    rec.contactColor = std::int32_t(colour);
}

void SettleTadpole(colfile::TadpoleRecord& rec)
{
    rec.dip = std::fabs(rec.dip);
    // fmod keeps the sign of the angle: -30 stays -30 and becomes 330, while 725 becomes 5. A
    // value that is not a number fails the last comparison and ends as 0.
    double a = std::fmod(rec.azimuth, 360.0);
    if (a < 0)
        a += 360.0;
    // A small negative angle comes back as 360 itself.
    if (!(a < 360.0))
        a = 0;
    rec.azimuth = a;
}

std::int32_t TadpoleColour(bool read, double value)
{
    // The bound is tested before rounding so that the result fits 32 bits; not-a-number fails it
    // too and gives -1.
    return read && std::fabs(value) < 2147483647.0 ? plat::RoundHalfEven(value) : -1;
}

bool ReadSymbolRef(const QString& text, colfile::SymbolRecord& rec)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // A leading B settles the choice: without a loaded library the cell is refused, not tried as a
    // vector symbol.
    if (t[0] == QLatin1Char('B') || t[0] == QLatin1Char('b')) {
        RasterSymbolRef ref;
        const int index = gRasterSymbols ? gRasterSymbols->ParseSymbolRef(t, ref) : -1;
        if (index < 0)
            return false;
        rec.index = index;
        rec.rasterName = ref.name;
        rec.color = std::int32_t(ref.foreground);
        rec.background = std::int32_t(ref.background);
        rec.frame = ref.border ? 1 : 0;
        return true;
    }
    int index = 0;
    plat::COLORREF colour = 0;
    if (!ParseSymbolRef(t, index, colour) || index <= 0)
        return false;
    rec.index = index;
    rec.color = std::int32_t(colour);
    rec.rasterName.clear();
    return true;
}

bool ReadClip(const QString& text, std::int32_t& clip)
{
    clip = -1;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    int v = 0;
    if (!plat::TextToInt(t, v))
        return false;
    clip = v;
    return true;
}

} // namespace rowrec
