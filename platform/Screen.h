#pragma once
// The program-wide screen: pixels per inch and desktop size. Tests and batch
// runs pin it; CORVANE_SCREEN=WIDTHxHEIGHT@PPI (e.g. 1920x1080@96) pins it for
// a whole run. Otherwise it is read from the primary screen, or 96 ppi and
// 1920x1080 when there is none.

#include "platform/Gdi.h"

namespace plat {

class Screen {
public:
    static int pixelsPerInch();
    static Size desktopSize();
    static Rect desktopRect() { Size s = desktopSize(); return Rect{0, 0, s.cx, s.cy}; }
    static void pin(int ppi, int width, int height);
    static void unpin();
    static bool pinned();
};

} // namespace plat
