// Marker shapes of Marker and SectionMarker records, in device pixels.
#include <gtest/gtest.h>

#include "compiledlog/GdObject.h"
#include "platform/RecordingCanvas.h"

using plat::RecordingCanvas;

namespace {

std::vector<QString> Drawn(int kind, int s, plat::COLORREF colour = 0x0000FF)
{
    RecordingCanvas canvas;
    canvas.setRecordState(false);
    gd_object::DrawMarkerShape(canvas, kind, 100, 50, s, colour);
    return canvas.lines();
}

int CornerCount(const QString& polygon)
{
    // "Polygon x,y x,y ... fill=..."
    int n = 0;
    for (const QString& part : polygon.split(' '))
        if (part.contains(',') && !part.contains('='))
            ++n;
    return n;
}

} // namespace

TEST(QntMarkers, ShapesFillsAndCrosses)
{
    struct Case {
        int kind;
        int corners;
        bool white;
        bool cross;
    };
    const Case cases[] = {
        {0, 4, false, false}, {1, 4, false, false}, {2, 12, false, false}, {3, 3, false, false},
        {4, 4, true, false},  {6, 12, true, false}, {7, 3, true, false},   {8, 4, true, true},
        {9, 4, true, true},   {11, 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto lines = Drawn(c.kind, 10);
        ASSERT_FALSE(lines.empty());
        ASSERT_TRUE(lines[0].startsWith("Polygon ")) << lines[0].toStdString();
        EXPECT_EQ(CornerCount(lines[0]), c.corners) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains("pen=0/0/" + RecordingCanvas::colorText(0x0000FF)));
        EXPECT_TRUE(lines[0].contains(c.white ? "brush=solid/FFFFFF" : "brush=solid/" + RecordingCanvas::colorText(0x0000FF)));
        EXPECT_EQ(lines.size(), c.cross ? 3u : 1u);
    }
    // kind 9 with s = 10: arms of 2 pixels
    const auto nine = Drawn(9, 10);
    EXPECT_TRUE(nine[1].startsWith("Line 98,50,103,50 "));
    EXPECT_TRUE(nine[2].startsWith("Line 100,52,100,47 "));
    // the diamond's corners
    EXPECT_TRUE(Drawn(1, 10)[0].startsWith("Polygon 100,60 90,50 100,40 110,50 "));
    // the bar, and kinds that give no points
    const auto bar = Drawn(12, 10);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_TRUE(bar[0].startsWith("Line 90,50,110,50 "));
    EXPECT_TRUE(Drawn(13, 10).empty());
    // a small marker still has a cross of one pixel
    EXPECT_TRUE(Drawn(8, 3)[1].startsWith("Line 99,50,102,50 "));
}
