#pragma once
// Integer HSV colours and the colour-ramp painter: one line per pixel column,
// hue, saturation and value interpolated numerically from the first colour to
// the second.

#include "platform/Canvas.h"

#include <cstdint>
#include <vector>

struct THSV {
    int hue = 0;        // degrees 0 to 359
    int saturation = 0; // 0 to 255
    int value = 0;      // 0 to 255
    friend bool operator==(const THSV&, const THSV&) = default;
};

THSV ColorToHSV(plat::COLORREF color);
plat::COLORREF HSVToColor(int hue, int saturation, int value);

class TDrawHSV {
public:
    // `steps` is the width of the rectangle the ramp fills (right - left);
    // `direction` set puts the first colour at the left edge.
    TDrawHSV(plat::Canvas& canvas, plat::COLORREF firstColor, plat::COLORREF secondColor, int steps,
             bool direction);
    // Columns left to right inclusive. Zero steps or an empty rectangle
    // draw nothing.
    void FillRect(const plat::Rect& rect);
    void FillRect(int left, int top, int right, int bottom) { FillRect(plat::Rect{left, top, right, bottom}); }
    // Clips to the polygon (points 0 to highIndex), paints the columns of the
    // bounding rectangle and puts the clip region back as it was.
    void FillPolygon(const std::vector<plat::Point>& points, int highIndex, const plat::Rect& bounds);

private:
    int m_startHue;
    int m_endHue;
    int m_hueRange;
    std::uint8_t m_startSat;
    std::uint8_t m_endSat;
    int m_satRange;
    std::uint8_t m_startVal;
    std::uint8_t m_endVal;
    int m_valRange;
    plat::Canvas& m_canvas;
    int m_steps;
    bool m_direction;
};
