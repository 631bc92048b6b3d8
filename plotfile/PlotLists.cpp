/*
 * Packs texts, triangles and points into memory streams and turns a z range into coloured bands.
 * The triangle and point lists widen their extents as items are added, so bytes that arrive by
 * another path leave the extents behind until they are recomputed. For colours, Build picks a
 * table file, two fixed bands or a ramp; the ramp first settles the interval and the band list,
 * then sets L, R and S, which ColorForBand reads, so those must be set before a band is coloured.
 */
#include "plotfile/PlotLists.h"

#include "pagelayout/QWTricks.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pfw {

void TTextList::Add(const QString& s)
{
    TFieldWriter w;
    w.str("", s);
    // Exactly 256 bytes go out whatever the text's length, so the encoded string has to fill them;
    // Get finds items by that fixed stride.
    Write(w.Bytes().constData(), 256);
}

QString TTextList::Get(int i) const
{
    QString s;
    TFieldReader r(Item(i), 256);
    r.str("", s);
    return s;
}

void TTriangleList::ResetExtents()
{
    // The extents start inverted so that the first vertex replaces both ends; an empty list is
    // recognisable by its minimum lying above its maximum.
    XMin = YMin = ZMin = 1e27;
    XMax = YMax = ZMax = -1e27;
}

void TTriangleList::Clear()
{
    TItemList::Clear();
    ResetExtents();
}

void TTriangleList::Add(TPlotVertex a, TPlotVertex b, TPlotVertex c)
{
    // One missing corner drops the whole triangle before the stream or the extents are touched.
    if (a.Z <= -9.99999e26 || b.Z <= -9.99999e26 || c.Z <= -9.99999e26)
        return;
    TPlotVertex v[3] = {a, b, c};
    std::sort(std::begin(v), std::end(v), [](const TPlotVertex& p, const TPlotVertex& q) { return p.Z < q.Z; });
    // Reading may have moved the stream position, so go to the end before appending.
    Seek(Size());
    for (const TPlotVertex& p : v) {
        Write(&p.X, 8);
        Write(&p.Y, 8);
        Write(&p.Z, 8);
        XMin = std::min(XMin, p.X);
        XMax = std::max(XMax, p.X);
        YMin = std::min(YMin, p.Y);
        YMax = std::max(YMax, p.Y);
        ZMin = std::min(ZMin, p.Z);
        ZMax = std::max(ZMax, p.Z);
    }
}

TTriangle TTriangleList::Get(int i) const
{
    TTriangle t;
    TFieldReader r(Item(i), 72);
    for (TPlotVertex& v : t.V) {
        r.f64("", v.X);
        r.f64("", v.Y);
        r.f64("", v.Z);
    }
    return t;
}

void TxyList::ResetExtents()
{
    XMin = YMin = 1e27;
    XMax = YMax = -1e27;
}

void TxyList::Clear()
{
    TQWMemoryStream::Clear();
    ResetExtents();
}

// Does not seek as TTriangleList::Add does, so the stream position must already be at the end.
void TxyList::Add(double x, double y)
{
    Write(&x, 8);
    Write(&y, 8);
    XMin = std::min(XMin, x);
    XMax = std::max(XMax, x);
    YMin = std::min(YMin, y);
    YMax = std::max(YMax, y);
}

// Does not check i, which must lie in 0..Count() - 1; point 3, for example, is read from bytes 48
// and 56.
TPlotPoint TxyList::Get(int i) const
{
    TPlotPoint p;
    std::memcpy(&p.X, Data() + std::int64_t(i) * 16, 8);
    std::memcpy(&p.Y, Data() + std::int64_t(i) * 16 + 8, 8);
    return p;
}

void TxyList::RecomputeExtents()
{
    ResetExtents();
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const TPlotPoint p = Get(i);
        XMin = std::min(XMin, p.X);
        XMax = std::max(XMax, p.X);
        YMin = std::min(YMin, p.Y);
        YMax = std::max(YMax, p.Y);
    }
}

// Takes upper before lower and zMax before zMin, the reverse of BuildBands, and the compiler
// cannot catch swapped doubles.
void colorfill_object::Build(int mode, bool lowerFlag, const QString& tableFile, double upper, bool upperFlag,
                             double lower, double interval, double zMax, double zMin)
{
    Bands.clear();
    if (mode == 0)
        LoadColorFillTable(tableFile);
    else if (mode == 8)
        BuildFixed();
    else
        BuildBands(mode, zMin, zMax, interval, lowerFlag, lower, upperFlag, upper);
}

std::vector<TColorBand> ParseColorFillTable(const QByteArray& text)
{
    std::vector<TColorBand> bands;
    qw::TTextFileCursor file(text);
    bool eol = false, eof = false;
    while (!file.AtEnd()) {
        QString f1, f2, f3;
        qw::ReadTabField(file, f1, eol, eof);
        if (!eol && !eof)
            qw::ReadTabField(file, f2, eol, eof);
        if (!eol && !eof)
            qw::ReadTabField(file, f3, eol, eof);
        // Skip only when the third field stopped short of the line end; after eol the cursor is
        // already on the next line, which would be lost.
        if (!eol && !eof)
            qw::SkipToNextLine(file, eof);
        if (!f1.isEmpty()) {
            TColorBand b;
            b.From = qw::TextToFloatDef(f1, -1.7e308);
            b.To = qw::TextToFloatDef(f2, -1.7e308);
            b.Color = plat::COLORREF(qw::TextToIntDef(f3, 0));
            bands.push_back(b);
        }
        if (eof)
            break;
    }
    return bands;
}

void colorfill_object::LoadColorFillTable(const QString& fileName)
{
    // A colour-fill table is a short text file; a device or a pipe is refused.
    QByteArray bytes;
    QString why;
    // The file is read before Bands is assigned, so a direct call that throws leaves the earlier
    // bands in place.
    if (!plat::ReadRegularFile(fileName, bytes, plat::kTableRead, &why))
        throw EPlotFileError(QStringLiteral("Cannot open colour-fill table \"%1\". %2").arg(fileName, why));
    Bands = ParseColorFillTable(bytes);
}

void colorfill_object::BuildFixed()
{
    Bands = {{-1.5, 0.5, plat::clWhite}, {0.5, 1.5, 255}};
}

void colorfill_object::BuildBands(int mode, double zMin, double zMax, double interval, bool lowerFlag,
                                  double lower, bool upperFlag, double upper)
{
    Bands.clear();
    if (!(interval > 0) || !std::isfinite(interval) || !std::isfinite(zMin) || !std::isfinite(zMax))
        return;
    double lo = std::min(zMin, zMax), hi = std::max(zMin, zMax);
    for (int attempt = 0; attempt < 40; ++attempt) {
        // A retry snaps the already widened range again, now to the smaller interval.
        qw::SnapRangeToInterval(lo, hi, interval);
        if (!(hi > lo))
            return; // nothing to band
        int guard = 0;
        while (std::fabs(hi - lo) < interval && guard++ < 40) {
            interval /= 10;
        }
        if (guard > 0) {
            QString t;
            qw::FormatNumber(6, t, interval);
            qw::ShowWarning(QStringLiteral("Contour interval has been adjusted to ") + t);
        }
        if ((hi - lo) / interval > kMaxBands)
            return;
        Bands.clear();
        double v = lo;
        do {
            Bands.push_back({v, v + interval, 0});
            // Without this stop v would never advance and the loop would fill up with empty bands.
            if (v + interval == v)
                break; // an interval below the values' precision
            v += interval;
        } while (v < hi && int(Bands.size()) <= kMaxBands);
        const int n = int(Bands.size());
        const double k = n / 5.0;
        const int rk = plat::RoundHalfEven(k);
        // L is n / 5 rounded to a whole number, and R takes up the difference. 12 bands give k =
        // 2.4, L = 2, R = 4 and S = 127; 13 bands give L = 3, R = 1 and S = 85.
        L = (rk - k < 0.001) ? rk : plat::Trunc(k) + 1;
        // One or two bands round to L = 0, which would divide by zero below. A range of 0 to 10 by
        // 5 retries at 0.5 and gets 20 bands, L = 4.
        if (L == 0) {
            interval /= 10;
            QString t;
            qw::FormatNumber(6, t, interval);
            qw::ShowWarning(QStringLiteral("Levels-per-band = 0.  Contour interval has been adjusted to ") + t);
            Bands.clear();
            continue;
        }
        Interval = interval;
        R = n - 4 * L;
        S = plat::Trunc(255.0 / L);
        const double lowLimit = lowerFlag ? lower : -1e27;
        const double highLimit = upperFlag ? upper : 1e27;
        for (int j = 1; j <= n; ++j) {
            TColorBand& b = Bands[std::size_t(j - 1)];
            // A band that only partly crosses a limit turns white as a whole.
            b.Color = (b.From < lowLimit || b.To > highLimit) ? plat::clWhite : ColorForBand(mode, j);
        }
        return;
    }
    Bands.clear();
}

plat::COLORREF colorfill_object::ColorForBand(int mode, int j) const
{
    if (j < 1)
        j = 1;
    if (L <= 0)
        return 0;
    // Band L already opens group 2 with p = 0, and the clamp keeps the surplus in group 5. With 12
    // bands, band 12 has g = 5, p = 4, step 63 and d = 252, so mode 2 gives RGB(255, 3, 0).
    const int g = std::clamp(j / L + 1, 1, 5);
    const int p = j - (g - 1) * L;
    const int step = g == 5 ? (R == 0 ? 255 : plat::Trunc(255.0 / R)) : S;
    const int d = step * p;
    // Reached only for j beyond the band count; modes 2 and 3 then hold the end colour of their
    // ramp.
    if (d > 255) {
        if (mode == 2)
            return 255;
        if (mode == 3)
            return 16711935;
        return 0;
    }
    const int f = std::clamp(d, 0, 255);
    switch (mode) {
    case 2:
        switch (g) {
        case 1: return plat::RGB(255 - f, 0, 255);
        case 2: return plat::RGB(0, f, 255);
        case 3: return plat::RGB(0, 255, 255 - f);
        case 4: return plat::RGB(f, 255, 0);
        default: return plat::RGB(255, 255 - f, 0);
        }
    case 3:
        switch (g) {
        case 1: return plat::RGB(255, f, 0);
        case 2: return plat::RGB(255 - f, 255, 0);
        case 3: return plat::RGB(0, 255, f);
        case 4: return plat::RGB(0, 255 - f, 255);
        default: return plat::RGB(f, 0, 255);
        }
    case 6:
    case 7: {
        // Each group spans 50 grey levels, so g = 3 with d = 127 gives 25 + 100 = 125, or 130 in
        // mode 7.
        int q = plat::RoundHalfEven(d / 255.0 * 50) + 50 * (g - 1);
        if (mode == 7)
            q = 255 - q;
        q = std::clamp(q, 0, 255);
        return plat::RGB(q, q, q);
    }
    default: return 0;
    }
}

} // namespace pfw
