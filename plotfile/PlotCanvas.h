#pragma once
// The canvas renderer: plays a plot file onto a platform canvas (a bitmap,
// a printer, a metafile) by overriding the interpreter's elementary
// operations. Plot x maps to device x as ((x - xmin) / ScaleX + OffsetX) *
// PixelsPerInchX; plot y grows upward from the bottom of ClipRect.
#include "plotfile/PlotInterpreter.h"

#include "platform/Canvas.h"

namespace pfw {

class pfw2can_object : public g_primal_object {
public:
    pfw2can_object(const QString& patternFile, const QString& symbolFile);

    QString PlotFileName = QStringLiteral("TEMP.IN");
    double ScaleX = 100;
    double ScaleY = 100;
    std::int32_t PixelsPerInchX = 76;
    std::int32_t PixelsPerInchY = 76;
    double OffsetX = 0;
    double OffsetY = 0;
    plat::Canvas* Canvas = nullptr;
    bool NoFill = false;
    plat::Rect ClipRect{0, -99, 0, 0};
    bool Landscape = false;
    bool FixedPatternScale = false;
    double PatternScaleX = 1.0;
    double PatternScaleY = 1.0;
    // The screen resolution pen widths of plot files are given in.
    int ScreenPixelsPerInch = 96;

    bool Play() override;
    // The raster records of the last Play whose pictures could not be drawn,
    // each naming the file, the record and why; the rest of the plot is
    // drawn. The caller reports them (never while painting).
    QStringList PictureFailures;
    virtual int WorldToDeviceX(double x) const;
    virtual int WorldToDeviceY(double y) const;
    int ScaleWidth(int width) const;

    void DrawCircle(const TCircleRecord& r) override;
    void DrawLine(std::int32_t layer, const TPlotPen& pen, double x1, double y1, double x2, double y2) override;
    void StrokePoints(const TPlotPen& pen, int first, int last) override;
    void DrawPolygon(const TPolygonRecord& r) override;
    void DrawQuad(const TQuadRecord& r) override;
    void DrawRaster(const TRasterRecord& r) override;
    void DrawRectangle(const TRectangleRecord& r) override;
    void DrawText(const TTextRecord& r) override;
    void DrawTriangle(std::int32_t color, std::int32_t layer, TPlotPoint a, TPlotPoint b, TPlotPoint c) override;

    // Selects the rotated Arial font for a text and moves its anchor (plot
    // units) for the vertical alignment.
    void PrepareTextFont(plat::Canvas& canvas, int angle, double& x, double& y, const QString& text, int vAlign,
                         double heightPixels, double pxPerUnitY, double pxPerUnitX);

    // Limits on what a file can ask of the canvas: pen widths and font
    // heights in device pixels, and the reach of circles and pictures.
    static constexpr int kMaxPenWidth = 32767;
    static constexpr int kMaxFontPixels = 16384;
    static constexpr int kMaxDeviceReach = 1 << 28;
    // The fixed-pitch face raised and lowered characters are lined up in
    // (an installed face, so the columns of the three lines match).
    static constexpr const char* kFixedPitchFace = "Liberation Mono";

private:
    // Thin solid lines in one colour are gathered and drawn in one call;
    // any other drawing, a pen colour change or the end of the play draws
    // them first, so the order of painting is that of the records.
    void Flush();
    std::vector<plat::Point> m_pending;
    plat::COLORREF m_pendingColor = 0;
    void ResetCanvas();
    void SelectPen(const TPlotPen& pen);
    void PatternFill(const TPolygonRecord& r, const std::vector<plat::Point>& device);
    void SmoothLine(const std::vector<plat::Point>& pts, const TPlotPen& pen);
    void WideDashedLine(const std::vector<plat::Point>& pts, int style, int width, plat::COLORREF color);
};

// Copies a picture into a device rectangle, stretched (the plot object's
// cache onto its output).
void DrawBitmapStretched(plat::Canvas& canvas, const QImage& bitmap, int x, int y, int width, int height);

} // namespace pfw
