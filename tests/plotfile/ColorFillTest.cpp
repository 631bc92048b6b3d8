// Colour-fill tables: the table file, the fixed two bands and the ramps.
#include <gtest/gtest.h>

#include "plotfile/PlotLists.h"
#include "plotfile/PlotStream.h"

#include <QTemporaryDir>

TEST(PlotColorFill, TableFileLines)
{
    struct Case {
        const char* name;
        QByteArray text;
        std::vector<pfw::TColorBand> bands;
    };
    const Case cases[] = {
        {"one band", "0\t10\t255\r\n", {{0, 10, 255}}},
        {"empty first field skipped", "\t5\t7\r\n1\t2\t3\r\n", {{1, 2, 3}}},
        {"bad numbers", "x\t2\ty\r\n", {{-1.7e308, 2, 0}}},
        {"fields after the third", "1\t2\t3\t4\t5\r\n6\t7\t8\r\n", {{1, 2, 3}, {6, 7, 8}}},
    };
    for (const Case& c : cases) {
        const auto bands = pfw::ParseColorFillTable(c.text);
        ASSERT_EQ(bands.size(), c.bands.size()) << c.name;
        for (std::size_t i = 0; i < bands.size(); ++i) {
            EXPECT_EQ(bands[i].From, c.bands[i].From) << c.name;
            EXPECT_EQ(bands[i].To, c.bands[i].To) << c.name;
            EXPECT_EQ(bands[i].Color, c.bands[i].Color) << c.name;
        }
    }
    pfw::colorfill_object t;
    QTemporaryDir dir;
    EXPECT_THROW(t.Build(0, false, dir.filePath("missing.cft"), 0, false, 0, 1, 1, 0), pfw::EPlotFileError);
}

TEST(PlotColorFill, RampBands)
{
    pfw::colorfill_object t;
    t.Build(2, false, {}, 0, false, 0, 10, 100, 0);
    ASSERT_EQ(t.Bands.size(), 10u);
    EXPECT_EQ(t.L, 2);
    EXPECT_EQ(t.R, 2);
    EXPECT_EQ(t.S, 127);
    EXPECT_EQ(t.Bands[0].Color, plat::RGB(128, 0, 255));
    EXPECT_EQ(t.Bands[0].From, 0);
    EXPECT_EQ(t.Bands[9].To, 100);

    // A range smaller than one band: snapped to 0..10, L would be 0, so the
    // interval becomes 1 and the bands are rebuilt.
    t.Build(2, false, {}, 0, false, 0, 10, 5, 0);
    EXPECT_EQ(t.Bands.size(), 10u);
    EXPECT_EQ(t.Interval, 1);

    // Grey ramps: mode 6 dark at low z, mode 7 the reverse.
    t.Build(6, false, {}, 0, false, 0, 10, 100, 0);
    const int low6 = plat::GetRValue(t.Bands.front().Color), high6 = plat::GetRValue(t.Bands.back().Color);
    EXPECT_LT(low6, high6);
    t.Build(7, false, {}, 0, false, 0, 10, 100, 0);
    EXPECT_GT(plat::GetRValue(t.Bands.front().Color), plat::GetRValue(t.Bands.back().Color));
    EXPECT_EQ(plat::GetRValue(t.Bands.front().Color), 255 - low6);

    // Limits: bands beyond them are white.
    t.Build(2, true, {}, 70, true, 20, 10, 100, 0);
    EXPECT_EQ(t.Bands[1].Color, plat::clWhite);   // 10..20 starts below 20
    EXPECT_NE(t.Bands[2].Color, plat::clWhite);   // 20..30
    EXPECT_NE(t.Bands[6].Color, plat::clWhite);   // 60..70
    EXPECT_EQ(t.Bands[7].Color, plat::clWhite);   // 70..80 ends above 70

    // Mode 8: two fixed bands.
    t.Build(8, false, {}, 0, false, 0, 1, 1.5, -0.5);
    ASSERT_EQ(t.Bands.size(), 2u);
    EXPECT_EQ(t.Bands[0].Color, plat::clWhite);
    EXPECT_EQ(t.Bands[1].Color, 255u);
}

TEST(PlotColorFill, IntervalsThatCannotBandMakeNoBands)
{
    pfw::colorfill_object t;
    for (double interval : {0.0, -5.0, 1e-300}) {
        t.Build(2, false, {}, 0, false, 0, interval, 100, 0);
        EXPECT_TRUE(t.Bands.empty()) << interval;
    }
    t.Build(2, false, {}, 0, false, 0, 1, 7, 7); // no range
    EXPECT_TRUE(t.Bands.empty());
}
