// A run of styled lines drawn together gives the pixels, the position and the
// brush of the same lines drawn one by one, as a compiled log's line run drew
// them: over generated runs of every kind (dense curves that fall many to a
// pixel row, sparse lines far off the page, vertical lines cut to the page,
// points), every style and the widths the renderers use, on pictures with a
// hatched background, under no clip, a one-rectangle clip, a clip of several
// rectangles and a shifted world transform, in the picture formats a page is
// drawn in.
#include <gtest/gtest.h>

#include "foundation/StyledLines.h"
#include "platform/QPainterCanvas.h"
#include "platform/Region.h"

#include <QImage>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Segment {
    int x1, y1, x2, y2;
};

enum class RunKind { Dense, Sparse, Vertical, Points, Mixed };
enum class ClipKind { None, OneRect, SeveralRects, Shifted };

struct RunCase {
    RunKind kind;
    int style;
    int width;
    plat::COLORREF colour;
    ClipKind clip;
    QImage::Format format;
    std::vector<Segment> segments;
    int clipBottom;
};

constexpr int kWidth = 160, kHeight = 120;

std::vector<Segment> MakeSegments(RunKind kind, std::mt19937& rng)
{
    std::uniform_int_distribution<int> count(1, 400);
    const int n = count(rng);
    std::vector<Segment> s;
    s.reserve(std::size_t(n));
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    switch (kind) {
    case RunKind::Dense: {
        // A curve sampled far finer than the pixels: many lines to a row,
        // most of them one or two pixels long or none at all.
        int x = in(-10, kWidth + 10), y = in(-20, kHeight);
        for (int i = 0; i < n; ++i) {
            const int nx = std::clamp(x + in(-3, 3), -5, kWidth + 5);
            const int ny = y + (in(0, 7) == 0 ? 1 : 0);
            s.push_back({x, y, nx, ny});
            x = nx;
            y = ny;
        }
        break;
    }
    case RunKind::Sparse:
        for (int i = 0; i < n && i < 60; ++i)
            s.push_back({in(-3000, 3000), in(-3000, 3000), in(-3000, 3000), in(-3000, 3000)});
        break;
    case RunKind::Vertical:
        for (int i = 0; i < n && i < 80; ++i) {
            const int x = in(-2, kWidth + 2);
            s.push_back({x, in(-200, kHeight + 50), x, in(-50, kHeight + 200)});
        }
        break;
    case RunKind::Points:
        for (int i = 0; i < n; ++i) {
            const int x = in(-2, kWidth + 2), y = in(-2, kHeight + 2);
            s.push_back({x, y, x, y});
        }
        break;
    case RunKind::Mixed: {
        int x = in(0, kWidth), y = in(0, kHeight);
        for (int i = 0; i < n; ++i) {
            int nx = x, ny = y;
            switch (in(0, 3)) {
            case 0: nx = x + in(-40, 40), ny = y + in(-40, 40); break;
            case 1: ny = y + in(-30, 30); break;
            case 2: nx = x + in(-30, 30); break;
            default: break;
            }
            // Ends do not always meet: a run may jump.
            const int sx = in(0, 4) == 0 ? in(-20, kWidth + 20) : x;
            const int sy = in(0, 4) == 0 ? in(-20, kHeight + 20) : y;
            s.push_back({sx, sy, nx, ny});
            x = nx;
            y = ny;
        }
        break;
    }
    }
    return s;
}

std::vector<RunCase> GeneratedCases()
{
    std::mt19937 rng(0x5eed1u);
    const RunKind kinds[] = {RunKind::Dense, RunKind::Sparse, RunKind::Vertical, RunKind::Points, RunKind::Mixed};
    // Solid, dash, dot, dash-dot, dash-dot-dot, the clear pen and a code
    // that draws nothing.
    const int styles[] = {lsSolid, lsDash, lsDot, lsDashDot, lsDashDotDot, 5, 7};
    const int widths[] = {0, 1, 2, 3, 4, 5, 8};
    const ClipKind clips[] = {ClipKind::None, ClipKind::OneRect, ClipKind::SeveralRects, ClipKind::Shifted};
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_RGB888};
    std::vector<RunCase> cases;
    for (RunKind kind : kinds)
        for (int style : styles)
            for (int width : widths) {
                // Every clip and format with each pairing, the rest drawn.
                const ClipKind clip = clips[std::uniform_int_distribution<int>(0, 3)(rng)];
                const QImage::Format format = formats[std::uniform_int_distribution<int>(0, 2)(rng)];
                const plat::COLORREF colour = plat::COLORREF(rng() & 0xFFFFFF);
                const int clipBottom = std::uniform_int_distribution<int>(kHeight / 2, kHeight + 10)(rng);
                cases.push_back({kind, style, width, colour, clip, format, MakeSegments(kind, rng), clipBottom});
            }
    return cases;
}

void Prepare(plat::Canvas& c, const RunCase& rc)
{
    // A background the lines must overwrite exactly where they draw.
    c.fillRect(plat::Rect{0, 0, kWidth, kHeight}, plat::Brush::hatched(plat::hsFDiagonal, plat::RGB(20, 90, 160)));
    switch (rc.clip) {
    case ClipKind::None: break;
    case ClipKind::OneRect: c.intersectClipRect(plat::Rect{7, 5, kWidth - 11, kHeight - 9}); break;
    case ClipKind::SeveralRects: {
        plat::Region r = plat::Region::fromRect(plat::Rect{3, 4, kWidth / 2, kHeight / 2});
        r.combine(plat::Region::fromRect(plat::Rect{kWidth / 3, kHeight / 3, kWidth - 2, kHeight - 6}), plat::RegionOp::Or);
        c.selectClipRgn(&r);
        break;
    }
    case ClipKind::Shifted: {
        plat::XForm x;
        x.eDx = 13;
        x.eDy = -7;
        c.setWorldTransform(x);
        break;
    }
    }
    c.setPen(plat::Pen{plat::psDash, 2, plat::RGB(1, 2, 3)});
    c.setBrush(plat::Brush::solid(plat::RGB(4, 5, 6)));
    c.moveTo(-1, -1);
}

struct Drawn {
    QImage image;
    plat::Point position;
    plat::Brush brush;
    plat::Pen pen;
};

// Each line on its own, the pen put back after each (a line run's lines one
// by one).
Drawn OneByOne(const RunCase& rc)
{
    plat::BitmapCanvas c(kWidth, kHeight, 96, rc.format);
    Prepare(c, rc);
    int phase = 0;
    for (const Segment& s : rc.segments) {
        const plat::Pen keep = c.pen();
        DrawStyledLine(s.x1, s.y1, s.x2, s.y2, rc.clipBottom, phase, c, rc.style, rc.colour, rc.width);
        c.setPen(keep);
    }
    return {c.image(), c.currentPosition(), c.brush(), c.pen()};
}

Drawn AsOneRun(const RunCase& rc)
{
    plat::BitmapCanvas c(kWidth, kHeight, 96, rc.format);
    Prepare(c, rc);
    const plat::Pen keep = c.pen();
    {
        TStyledLineRun run(c, rc.style, rc.colour, rc.width, rc.clipBottom);
        for (const Segment& s : rc.segments)
            run.add(s.x1, s.y1, s.x2, s.y2);
    }
    c.setPen(keep);
    return {c.image(), c.currentPosition(), c.brush(), c.pen()};
}

std::string Describe(const RunCase& rc, std::size_t index)
{
    std::ostringstream o;
    o << "case " << index << ": kind " << int(rc.kind) << ", style " << rc.style << ", width " << rc.width
      << ", clip " << int(rc.clip) << ", format " << int(rc.format) << ", " << rc.segments.size() << " lines";
    return o.str();
}

} // namespace

TEST(StyledLineRun, DrawsThePixelsOfItsLinesOneByOne)
{
    const std::vector<RunCase> cases = GeneratedCases();
    int inked = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const RunCase& rc = cases[i];
        const Drawn single = OneByOne(rc);
        const Drawn run = AsOneRun(rc);
        ASSERT_EQ(single.image.size(), run.image.size());
        long differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                differing += single.image.pixel(x, y) != run.image.pixel(x, y);
        EXPECT_EQ(differing, 0) << Describe(rc, i);
        EXPECT_EQ(single.position, run.position) << Describe(rc, i);
        EXPECT_TRUE(single.brush.kind == run.brush.kind && single.brush.color == run.brush.color)
            << Describe(rc, i);
        EXPECT_EQ(single.pen, run.pen) << Describe(rc, i);
        // The case drew something over the background (else it proves little).
        plat::BitmapCanvas blank(kWidth, kHeight, 96, rc.format);
        Prepare(blank, rc);
        inked += blank.image() != single.image;
    }
    // Most cases draw: the clear pen, code 7 and lines wholly off the page
    // do not.
    EXPECT_GT(inked, int(cases.size()) / 2);
}

// A run long enough to be drawn in several blocks draws what one block would.
TEST(StyledLineRun, LongRunDrawsInBlocksAsOneByOne)
{
    std::mt19937 rng(77);
    for (int width : {0, 1, 3}) {
        RunCase rc{RunKind::Dense, lsSolid, width, plat::RGB(200, 30, 40), ClipKind::OneRect,
                   QImage::Format_RGB32, {}, kHeight};
        int x = 10, y = 0;
        for (int i = 0; i < 30000; ++i) {
            const int nx = std::clamp(x + std::uniform_int_distribution<int>(-2, 2)(rng), 0, kWidth);
            const int ny = (i * kHeight) / 30000;
            rc.segments.push_back({x, y, nx, ny});
            x = nx;
            y = ny;
        }
        const Drawn single = OneByOne(rc);
        const Drawn run = AsOneRun(rc);
        EXPECT_TRUE(single.image == run.image) << "width " << width;
        EXPECT_EQ(single.position, run.position) << "width " << width;
    }
}

// Pixels set together are those set one by one, under every clip, transform
// and picture format of the cases above, points off the picture included.
TEST(StyledLineRun, PixelsSetTogetherAreThoseSetOneByOne)
{
    std::mt19937 rng(4242);
    const ClipKind clips[] = {ClipKind::None, ClipKind::OneRect, ClipKind::SeveralRects, ClipKind::Shifted};
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_RGB888};
    for (ClipKind clip : clips)
        for (QImage::Format format : formats)
            for (int round = 0; round < 8; ++round) {
                RunCase rc{RunKind::Points, lsSolid, 0, plat::COLORREF(rng() & 0xFFFFFF), clip, format, {}, kHeight};
                std::vector<plat::Point> pts;
                const int n = std::uniform_int_distribution<int>(1, 600)(rng);
                for (int i = 0; i < n; ++i)
                    pts.push_back({std::uniform_int_distribution<int>(-30, kWidth + 30)(rng),
                                   std::uniform_int_distribution<int>(-30, kHeight + 30)(rng)});
                plat::BitmapCanvas one(kWidth, kHeight, 96, format), all(kWidth, kHeight, 96, format);
                Prepare(one, rc);
                Prepare(all, rc);
                for (const plat::Point& p : pts)
                    one.setPixel(p.x, p.y, rc.colour);
                all.setPixels(pts, rc.colour);
                EXPECT_TRUE(one.image() == all.image())
                    << "clip " << int(clip) << ", format " << int(format) << ", round " << round;
            }
}
