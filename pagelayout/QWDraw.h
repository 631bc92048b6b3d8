#pragma once
// Drawing contexts: page objects draw, hit-test and give rubber feedback
// through a TDraw, which holds the target canvas, the zoom and the device
// resolution and maps page units (1/100 inch) to device pixels and back.
// TDraw stands for the screen, TPrinterDraw for printing (Zoom is the print
// percentage: 125 prints at 80 %), TExportDraw for picture export.

#include "pagelayout/QWGeometry.h"
#include "platform/Canvas.h"

#include <functional>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPrinter;

namespace qw {

// a*b/c in 64 bits rounded halves away from zero, held to the int32 range
// (and 0 for c = 0).
int MulDivClamped(long long a, long long b, long long c);

// Thrown from within an object's drawing when the output it is drawn for
// is to stop; the print that drew it catches it and writes nothing.
struct EDrawStopped {};

class TDraw {
public:
    explicit TDraw(plat::Canvas* canvas);
    virtual ~TDraw() = default;
    TDraw(const TDraw&) = delete;
    TDraw& operator=(const TDraw&) = delete;

    int Zoom = 100;
    int XResolution = 96;
    int YResolution = 96;
    bool DrawHandles = true;
    plat::Canvas* Canvas = nullptr; // not owned
    // Set on the page window's drawing only: an object that leaves costly
    // work for later (rendering its picture again at a new zoom) draws what
    // it has and calls this; the window then calls FinishDeferredDrawing on
    // the page's objects when it is idle and draws the page again. Printing
    // and exports leave it empty and get every object whole at once.
    std::function<void()> DeferWork;
    // The device pixels the page window shows (set on its drawing only): an
    // object too large to make whole at this zoom makes only what is shown.
    std::optional<TRect> ShownArea;
    // A device that takes a large picture a band of rows at a time, never
    // whole (a printer, which scales what it is given; an export, given
    // the part on it at the drawn size): the most pixels of a band; 0
    // hands each picture over whole.
    qint64 PictureBandPixels = 0;
    // Asked between the strips such a picture is handed over in (a few
    // rows of a band at a time): a print that is to stop (its Cancel
    // confirmed, or the program ending without its user, its display lost)
    // stops there, throwing EDrawStopped, rather than after the picture's
    // last band.
    void StopIfAsked() const;

    // Zoom and resolutions are held to 1..100000 so that no conversion
    // divides by zero.
    virtual void SetScale(int zoom, int xResolution, int yResolution);
    virtual int XToDevice(int v) const;
    virtual int YToDevice(int v) const;
    virtual int ScaleSize(int v) const;
    virtual int WidthToDevice(int v) const;
    virtual int HeightToDevice(int v) const;
    virtual double InchesX(int v) const;
    virtual double InchesY(int v) const;

    // Both use the horizontal resolution for either axis.
    int ToDevice(int v) const;
    int ToLogical(int p) const;
    TPoint PointToLogical(const TPoint& p) const;
    TRect RectToLogical(const TRect& r) const;
    TPoint PointToDevice(const TPoint& p) const;
    TRect RectToDevice(const TRect& r) const;

    // Feedback drawn in the not-XOR pen mode: drawing a shape twice leaves
    // the canvas as it was.
    void DrawXorMarker(const TPoint& p);
    void DrawXorRect(const TRect& r, plat::COLORREF color);
    void DrawXorLine(const TPoint& from, const TPoint& to);
    void DrawXorPolyline(const std::vector<TPoint>& points);
};

class TPrinterDraw : public TDraw {
public:
    // The printer gives the physical offsets (none for a null printer).
    TPrinterDraw(plat::Canvas* canvas, QPrinter* printer);
    // Any paged device: a printer or a PDF writer.
    TPrinterDraw(plat::Canvas* canvas, QPagedPaintDevice& device);

    int OffsetX = 0;
    int OffsetY = 0;

    void SetScale(int zoom, int xResolution, int yResolution) override;
    int XToDevice(int v) const override;
    int YToDevice(int v) const override;
    int ScaleSize(int v) const override;
    int WidthToDevice(int v) const override;
    int HeightToDevice(int v) const override;
    double InchesX(int v) const override;
    double InchesY(int v) const override;

private:
    QPagedPaintDevice* m_printer = nullptr;
};

class TExportDraw : public TDraw {
public:
    explicit TExportDraw(plat::Canvas* canvas);
};

} // namespace qw
