/*
 * Feeds the renderer in-memory pattern and symbol tables, renders a page of a fixture log to an
 * image, and probes that image's pixels. RenderFixture saves the log, hands a fresh
 * StandardLibraries set to a corv_object, renders, then reads the error text and page count from
 * that same object before Keep optionally stores the picture. Tests turn inches into pixels with
 * Px and PxX, build a rectangle, and ask DarkIn, AllWhite or CountIf about it; each probe first
 * clips the rectangle to the image.
 */
#pragma once
// Helpers of the renderer tests: small pattern and symbol libraries, pixel
// probes, and rendering a fixture log to a page picture. Set
// CORVANE_RENDER_OUT to a folder to keep the pages drawn as PNG files.

#include "compiledlog/CorvObject.h"
#include "platform/Numeric.h"
#include "support/QntFixtureWriter.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <cstring>
#include <map>

namespace corvtest {

class TestLibraries : public TDeviceLibraries {
public:
    std::map<int, TPatternBytes> patterns;
    std::map<int, std::vector<TLibrarySegment>> symbols;

    // A number below 0 or above 1000 is refused even if the map holds it; a number in range but
    // absent also gives nullopt.
    std::optional<TPatternBytes> readPattern(int index) override
    {
        auto it = patterns.find(index);
        if (index < 0 || index > 1000 || it == patterns.end())
            return std::nullopt;
        return it->second;
    }
    std::optional<std::vector<TLibrarySegment>> readSymbol(int index) override
    {
        auto it = symbols.find(index);
        if (index < 0 || index > 1000 || it == symbols.end())
            return std::nullopt;
        return it->second;
    }
};

inline TPatternBytes PatternOf(int cellWidth, int cellHeight, const std::vector<std::array<int, 4>>& segments)
{
    const QByteArray b = fixture::QntFixtureWriter::patternBytes(cellWidth, cellHeight, segments);
    TPatternBytes out{};
    // The copy takes the full array size, so patternBytes must deliver at least that many bytes.
    std::memcpy(out.data(), b.constData(), out.size());
    return out;
}

inline std::vector<TLibrarySegment> SymbolOf(const std::vector<std::array<int, 4>>& segments)
{
    std::vector<TLibrarySegment> out;
    // Coordinates are narrowed to signed bytes, so each must lie in -128 to 127.
    for (const auto& s : segments)
        out.push_back({std::int8_t(s[0]), std::int8_t(s[1]), std::int8_t(s[2]), std::int8_t(s[3])});
    return out;
}

// Pattern 1: horizontal lines (a shale-like pattern); 2: dots; symbol 1: a
// cross, 2: a square.
inline std::unique_ptr<TestLibraries> StandardLibraries()
{
    auto l = std::make_unique<TestLibraries>();
    l->patterns[1] = PatternOf(10, 5, {{0, 0, 10, 0}});
    l->patterns[2] = PatternOf(6, 6, {{3, 3, 3, 3}, {0, 0, 0, 0}});
    l->symbols[1] = SymbolOf({{-10, 0, 10, 0}, {0, -10, 0, 10}});
    l->symbols[2] = SymbolOf({{-10, -10, 10, -10}, {10, -10, 10, 10}, {10, 10, -10, 10}, {-10, 10, -10, -10}});
    return l;
}

inline int Px(double inches, int ppi) { return plat::RoundHalfEven(inches * ppi); }
// Half pixels go up here but to the even number in Px: 0.25 inch at 10 ppi is 2.5 pixels, giving 3
// from PxX and 2 from Px.
inline int PxX(double inches, int ppi) { return plat::Trunc(inches * ppi + 0.5); }

// The grey is weighted, so pure red (87) and pure blue (39) count as dark while pure green (127)
// does not.
inline bool IsDark(QRgb p) { return qGray(p) < 110; }

// Whether a pixel of the rectangle (clipped to the image) satisfies pred.
template <class Pred>
bool AnyIn(const QImage& img, QRect r, Pred pred)
{
    // A rectangle wholly outside the image becomes empty and the loops do not run, so AnyIn gives
    // false and AllWhite gives true.
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (pred(img.pixel(x, y)))
                return true;
    return false;
}
inline bool DarkIn(const QImage& img, const QRect& r) { return AnyIn(img, r, IsDark); }
inline bool AllWhite(const QImage& img, const QRect& r)
{
    return !AnyIn(img, r, [](QRgb p) { return (p & 0xFFFFFF) != 0xFFFFFF; });
}
inline int CountIf(const QImage& img, QRect r, bool (*pred)(QRgb))
{
    r = r.intersected(img.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += pred(img.pixel(x, y)) ? 1 : 0;
    return n;
}
// A square of half size h around a point.
inline QRect Around(int x, int y, int h) { return QRect(x - h, y - h, 2 * h + 1, 2 * h + 1); }

inline void Keep(const QImage& page, const QString& name)
{
    const QByteArray dir = qgetenv("CORVANE_RENDER_OUT");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        page.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

// Renders one page of a fixture log written to dir.
inline QImage RenderFixture(const QTemporaryDir& dir, const fixture::QntFixtureWriter& w, const QString& name,
                            int page, int ppi, QString* error = nullptr, int* pages = nullptr,
                            bool blackAndWhite = false)
{
    const QString path = dir.filePath(name + QStringLiteral(".qnt"));
    w.save(path);
    corv_object r(StandardLibraries());
    r.FileName = path;
    // LastError and PageCount describe this render, so they are read after it.
    const QImage img = r.RenderPage(page, ppi, blackAndWhite);
    if (error)
        *error = r.LastError();
    if (pages)
        *pages = r.PageCount();
    Keep(img, QStringLiteral("%1-p%2-%3dpi").arg(name).arg(page).arg(ppi));
    return img;
}

} // namespace corvtest
