#include <gtest/gtest.h>

#include "compiler/BinaryData.h"
#include "compiler/ColumnFiles.h"
#include "compiler/Worm.h"
#include "platform/Numeric.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

} // namespace

TEST(Worm, VerticalHoleHasVerticalPositionEqualToMeasuredDepth)
{
    TWorm w(101, 0.0, 100.0, 0.0, 0.0);
    w.AddStation(0, 0, -kPi / 2);
    w.AddStation(-100, 0, -kPi / 2);
    ASSERT_EQ(w.Finish(), 101);
    ASSERT_EQ(w.Points.size(), 101u);
    EXPECT_TRUE(w.Stations.empty());
    EXPECT_EQ(w.StationCount, 0);
    for (const TWormPoint& p : w.Points) {
        EXPECT_NEAR(p.Z, p.MD, 1e-9);
        EXPECT_NEAR(p.X, 0, 1e-9);
    }
    EXPECT_NEAR(w.Points.back().MD, -100, 1e-9);
    EXPECT_NEAR(w.ZMin, -100, 1e-9);
    EXPECT_EQ(w.ZMax, 0);
    for (double m : {0.0, -0.5, -37.25, -99.9, -100.0})
        EXPECT_NEAR(w.MeasuredToVertical(m), m, 1e-9) << m;
    for (double z : {0.0, -12.0, -12.3, -64.75, -100.0})
        EXPECT_NEAR(w.VerticalToMeasured(z), z, 1e-6) << z;
    // Beyond the last point the trajectory is carried on along its direction.
    EXPECT_NEAR(w.MeasuredToVertical(-120), -120, 1e-9);
    EXPECT_NEAR(w.MeasuredToVertical(15), 15, 1e-9);
}

TEST(Worm, InclinedHoleLowersByTheSineOfItsDip)
{
    // 60 degrees below the horizontal throughout, heading east (azimuth 0: +x).
    TWorm w(11, 0.0, 100.0, 0.0, 0.0);
    w.AddStation(0, 0, -kPi / 3);
    ASSERT_EQ(w.Finish(), 11);
    EXPECT_DOUBLE_EQ(w.Step, 10);
    EXPECT_NEAR(w.Points[1].Z, -8.660254037844386, 1e-12);
    EXPECT_NEAR(w.Points[1].X, 5.0, 1e-12);
    EXPECT_NEAR(w.MeasuredToVertical(-10), -8.660254037844386, 1e-9);
    EXPECT_NEAR(w.MeasuredToVertical(-15), -15 * std::sin(kPi / 3), 1e-9);
    // One station only: every point takes its direction.
    for (const TWormPoint& p : w.Points) {
        EXPECT_DOUBLE_EQ(p.Dip, -kPi / 3);
        EXPECT_DOUBLE_EQ(p.Azimuth, 0);
    }
    EXPECT_NEAR(w.VerticalToMeasured(-8.660254037844386 * 2), -20, 1e-6);
    // Below the deepest point the trajectory never reaches the position.
    EXPECT_EQ(w.VerticalToMeasured(w.ZMin - 1), 0);
}

TEST(Worm, WithoutStationsNothingIsBuiltAndQueriesPassThrough)
{
    TWorm w(100, 0.0, 50.0, 0.0, 0.0);
    EXPECT_EQ(w.Finish(), 0);
    EXPECT_TRUE(w.Points.empty());
    EXPECT_EQ(w.MeasuredToVertical(-12.5), -12.5);
    EXPECT_EQ(w.VerticalToMeasured(-12.5), 0);
}

TEST(Worm, TooFewPointsIsARangeError)
{
    EXPECT_THROW(TWorm(1, 0, 10, 0, 0), plat::RangeError);
    EXPECT_THROW(TWorm(0, 0, 10, 0, 0), plat::RangeError);
}

TEST(Worm, DirectionIsBlendedBetweenStationsByInverseSquareDistance)
{
    // Stations at 0 (straight down) and -100 (horizontal). At -25 the weights
    // are 1/25^2 and 1/75^2: dip = (-pi/2 * 9 + 0 * 1) / 10.
    TWorm w(5, 0.0, 100.0, 0.0, 0.0);
    w.AddStation(0, 0, -kPi / 2);
    w.AddStation(-100, 0, 0);
    w.Finish();
    EXPECT_NEAR(w.Points[1].Dip, -kPi / 2 * 0.9, 1e-12);
    EXPECT_NEAR(w.Points[2].Dip, -kPi / 4, 1e-12);
    EXPECT_DOUBLE_EQ(w.Points[4].Dip, 0);
}

TEST(Worm, DistantStationsStillBlendTheirDirections)
{
    // Two straight-down stations 10000 units apart: the points between them
    // point straight down too, not horizontally.
    TWorm w(101, 0.0, 10000.0, 0.0, 0.0);
    w.AddStation(0, 0, -kPi / 2);
    w.AddStation(-10000, 0, -kPi / 2);
    w.Finish();
    for (const TWormPoint& p : w.Points)
        EXPECT_NEAR(p.Dip, -kPi / 2, 1e-12) << p.MD;
    EXPECT_NEAR(w.MeasuredToVertical(-5000), -5000, 1e-6);
}

TEST(Worm, AzimuthsAcrossNorthBlendTheShortWay)
{
    const double a350 = 350 * kPi / 180, a10 = 10 * kPi / 180;
    TWorm w(3, 0.0, 100.0, 0.0, 0.0);
    w.AddStation(0, a350, -kPi / 4);
    w.AddStation(-100, a10, -kPi / 4);
    w.Finish();
    // Half way: north (a full turn), not south.
    EXPECT_NEAR(std::remainder(w.Points[1].Azimuth, 2 * kPi), 0, 1e-12);
}

TEST(Worm, BlendsOfZeroDistanceTakeThatValue)
{
    EXPECT_EQ(TWorm::InverseSquareBlend(3, 7, 0, 5), 3);
    EXPECT_EQ(TWorm::InverseSquareBlend(3, 7, 5, 0), 7);
    EXPECT_EQ(TWorm::LinearBlend(3, 7, 0, 5), 3);
    EXPECT_EQ(TWorm::LinearBlend(3, 7, 5, 0), 7);
    EXPECT_DOUBLE_EQ(TWorm::LinearBlend(0, 10, 1, 3), 2.5);
}

TEST(Worm, OrientationColumnBelowTheSurfaceGetsAStraightDownSurfaceStation)
{
    // Both dip conventions: the survey starts at -50 with a vertical hole
    // (inclination 0 from the vertical, or -pi/2 from the horizontal); the
    // stretch from the surface to -50 is vertical in both.
    for (bool fromVertical : {true, false}) {
        TBinaryData store(true, 0, -100, 0, 0, 0);
        {
            auto wr = store.CreateColumnFiles(QStringLiteral("SURVEY"), 7);
            ASSERT_TRUE(wr);
            for (double d : {-50.0, -100.0}) {
                colfile::OrientationRecord o;
                o.depth = d;
                o.bearing = 0;
                o.inclination = fromVertical ? 0.0 : -kPi / 2;
                wr->writeRecord(o.encode());
            }
            wr->close();
        }
        auto col = store.OpenColumnData(QStringLiteral("SURVEY"), 7);
        ASSERT_TRUE(col);
        TWorm w(101, 0.0, 100.0, 0.0, 0.0);
        ASSERT_EQ(LoadTrajectory(w, *col, fromVertical), 101);
        EXPECT_NEAR(w.MeasuredToVertical(-25), -25, 1e-9) << fromVertical;
        EXPECT_NEAR(w.MeasuredToVertical(-100), -100, 1e-9) << fromVertical;
        EXPECT_NEAR(w.Points[30].Dip, -kPi / 2, 1e-12);
    }
}

TEST(Worm, BisectionAgreesWithAPointByPointWalk)
{
    // A curving hole: compare the fast lookup with a plain walk over the points.
    TWorm w(1000, 0.0, 500.0, 0.0, 0.0);
    w.AddStation(0, 0, -kPi / 2);
    w.AddStation(-200, 0.5, -1.0);
    w.AddStation(-500, 1.0, -0.3);
    w.Finish();
    for (double m = 3.0; m > -510; m -= 1.37) {
        int j = -1;
        while (j + 1 < int(w.Points.size()) && w.Points[std::size_t(j + 1)].MD >= m - 1e-7)
            ++j;
        int a = int(w.Points.size());
        while (a > 0 && w.Points[std::size_t(a - 1)].MD <= m + 1e-7)
            --a;
        if (j >= 0 && a < int(w.Points.size()) && j != a) {
            const TWormPoint& pj = w.Points[std::size_t(j)];
            const TWormPoint& pa = w.Points[std::size_t(a)];
            const double expected =
                TWorm::LinearBlend(pj.Z, pa.Z, std::fabs(m - pj.MD), std::fabs(m - pa.MD));
            EXPECT_DOUBLE_EQ(w.MeasuredToVertical(m), expected) << m;
        }
    }
}
