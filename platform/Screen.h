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
    // The whole virtual desktop's size (all monitors).
    static Size desktopSize();
    static Rect desktopRect() { Size s = desktopSize(); return Rect{0, 0, s.cx, s.cy}; }
    // The primary monitor in desktop coordinates: "the screen" of window
    // defaults and placement. Pinned, it lies at (0, 0) with the pinned size.
    static Rect primaryRect();
    static Size monitorSize()
    {
        const Rect r = primaryRect();
        return Size{r.width(), r.height()};
    }
    static void pin(int ppi, int width, int height);
    // Pins a layout of several monitors: the primary one and the virtual
    // desktop around it (tests).
    static void pinMonitors(int ppi, const Rect& primary, const Rect& desktop);
    static void unpin();
    static bool pinned();
};

} // namespace plat
