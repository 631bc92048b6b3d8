// Fuzz harness: a plot file of the page-layout program, listed record by
// record, played through the interpreter and rendered onto a small bitmap
// with the shipped pattern and symbol libraries; then rendered as the plot
// tool's picture (at a low resolution, so that the picture stays small),
// whose size comes from the dimensions record.
#include "FuzzSupport.h"

#include "foundation/Settings.h"
#include "plotfile/PlotCanvas.h"
#include "plotfile/PlotOps.h"
#include "plotfile/PlotTool.h"
#include "platform/QPainterCanvas.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.gm6", data, size);
    try {
        (void)pfw::PlotFileVersion(file);
        (void)pfw::ListPlotRecords(file);
        {
            pfw::TPlotOpRecorder ops{gLogSettings.FilesVectorPatterns, gLogSettings.FilesVectorSymbols};
            ops.FileName = file;
            ops.LayerFilter = true;
            ops.Play();
        }
        plat::BitmapCanvas canvas(160, 120, 24);
        pfw::pfw2can_object plot{gLogSettings.FilesVectorPatterns, gLogSettings.FilesVectorSymbols};
        if (plot.OpenPlotFile(file)) {
            plot.IsOpen = false;
            const auto& d = plot.PlotDimensions;
            const double span = std::max(d.XMax - d.XMin, d.YMax - d.YMin);
            const double scale = std::isfinite(span) && span > 0 ? span / 5 : 100;
            plot.Canvas = &canvas;
            plot.PlotFileName = file;
            plot.PixelsPerInchX = plot.PixelsPerInchY = 24;
            plot.ScaleX = plot.ScaleY = scale;
            plot.ClipRect = plat::Rect{0, 0, 160, 120};
            plot.Play();
        }
    }
    FUZZ_REFUSED
    try {
        (void)pfw::RenderPlotFile(file, 8, 100, gLogSettings.FilesVectorPatterns, gLogSettings.FilesVectorSymbols);
    }
    FUZZ_REFUSED
    return 0;
}
