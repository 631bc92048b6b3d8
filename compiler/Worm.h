#pragma once
// Borehole trajectory: turns the orientation data of a borehole (measured
// depth, azimuth and dip stations, radians) into a fixed number of points
// evenly spaced in measured depth, each with its horizontal and vertical
// position. The compiler uses it to go from measured depth along a deviated
// hole to true vertical depth and back.
//
// Conventions: depths are signed (moving down the hole decreases both the
// measured depth and the vertical position); the dip is the angle below the
// horizontal, negative downwards, so -pi/2 is straight down. A step of length
// s moves Z by s*sin(dip) and the horizontal position by s*cos(dip) in the
// azimuth's direction (x by its cosine, y by its sine).

#include <cstdint>
#include <vector>

class TColumnReader;

struct TWormPoint {
    double X = 0;
    double Y = 0;
    double Z = 0;  // vertical position
    double MD = 0; // measured depth
    double Azimuth = 0;
    double Dip = 0;
};

class TWorm {
public:
    // pointCount points from startDepth; the step between points is
    // (endDepth - startDepth) / (pointCount - 1). A point count below 2 (no
    // step can be had) or above a million raises a range error.
    TWorm(std::int32_t pointCount, double startDepth, double endDepth, double startX, double startY);

    std::vector<TWormPoint> Points;   // PointCount entries after Finish
    std::vector<TWormPoint> Stations; // emptied by Finish
    double StartDepth = 0;
    double EndDepth = 0;
    double StartX = 0;
    double StartY = 0;
    std::int32_t StationCount = 0;
    std::int32_t PointCount = 0;
    double Step = 0;
    double ZMin = 0;
    double ZMax = 0;

    // Appends a station; returns the new station count.
    std::int32_t AddStation(double md, double azimuth, double dip);
    // The station at depth 0 put in front of a survey whose first record
    // lies below the surface: it points straight down.
    std::int32_t AddSurfaceStation();
    // Builds the points from the stations and returns PointCount; without
    // stations it builds nothing and returns 0. Empties the station list.
    std::int32_t Finish();

    // Vertical position at a measured depth (the argument itself when there
    // are no points).
    double MeasuredToVertical(double md) const;
    // Measured depth at which the trajectory reaches a vertical position; 0
    // when it never does.
    double VerticalToMeasured(double z) const;

    // Inverse-square-distance weighted mean of two values: v1 at distance 0
    // from the first, v2 at distance 0 from the second.
    static double InverseSquareBlend(double v1, double v2, double d1, double d2);
    // Linear weighting of two values by their distances.
    static double LinearBlend(double v1, double v2, double d1, double d2);

private:
    void Interpolate(TWormPoint& p) const;
    static TWormPoint StepPoint(const TWormPoint& from, double step);
    // The last index of the leading run of points with MD >= md - tol, and
    // the first index of the trailing run with MD <= md + tol (-1 for none).
    int leadingAtOrAbove(double md, double tol) const;
    int trailingAtOrBelow(double md, double tol) const;
    bool m_descending = false; // point MDs strictly decreasing: runs found by bisection
};

// Fills a trajectory from an orientation column (24-byte records: depth,
// azimuth, dip; radians) read to its end: a surface station first when the
// first record lies below depth 0, then every record with its dip lowered by
// pi/2 when the dips are measured from the vertical. Finishes the trajectory
// and returns its point count.
std::int32_t LoadTrajectory(TWorm& worm, TColumnReader& column, bool dipFromVertical);
