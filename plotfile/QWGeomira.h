#pragma once
// The plot page object (type 7): a plot file placed in a rectangle of the
// page, linked by name or embedded in the document, scaled to the rectangle
// (best fit or stretched) or drawn at given scales. Screen and picture
// exports copy a cached rendering; printing plays the vectors. A plot that
// is not of the current version, or cannot be read, draws the missing-file
// frame: a red frame with the words "Pfw Missing".
#include "pagelayout/QWBase.h"
#include "plotfile/PlotRecords.h"

#include <QImage>
#include <QString>
#include <functional>

namespace qw {

class TQWGeomira : public TQWRectangle {
public:
    explicit TQWGeomira(int layerId, int typeId = qwGeomira);
    ~TQWGeomira() override;

    bool AutoScale = true;
    double XScale = 100;
    double YScale = 100;
    std::uint8_t Units = 0;
    bool Clip = false;
    bool Monochrome = false;
    bool EqualScale = true;
    double VertExag = 1.0;
    double HMargin = 0;
    double VMargin = 0;
    QString PlotName;
    int CacheZoom = -999;
    pfw::TDimensionsRecord Extent;
    QImage Cache;
    QString WorkingFile;
    bool Reduced = false;
    bool Embedded = false;
    bool FixedPattern = false;
    double PatternFactorX = 1.0;
    double PatternFactorY = 1.0;
    // The factor the cache was reduced by (1 at full size).
    int CacheFactor = 1;
    // The last rendering drew the missing-file frame.
    bool ShowsMissing = false;

    void Draw(TDraw& draw) override;
    bool FinishDeferredDrawing() override;
    void EndHandleDrag(TDraw& draw) override;
    void WriteData(TQWWriter& w) override;
    bool ReadData(TQWReader& r) override;
    bool EditOptions(const TPoint& screenPoint) override;

    // Takes a plot file and reads its dimensions. Throws EPlotFileError
    // when the file cannot be opened or read.
    void LoadPlotFile(const QString& name);
    void SetEmbedded(bool on);
    void SetFixedPattern(bool on);
    void SetPatternFactorX(double v);
    void SetPatternFactorY(double v);
    bool HasFile() const;

    // Sizes the picture, halving while above 8388608 pixels; the reduction
    // factor.
    int PrepareBitmap(QImage& bitmap, int width, int height);
    void RenderToBitmap(TDraw& draw, QImage& bitmap);
    void RenderVectors(TDraw& draw);
    // The automatic scales: the plot's extent fills width x height device
    // pixels of the drawing (the box inside the margins).
    void FitScales(TDraw& draw, int width, int height);
    // Where the missing-file frame stands on the drawing's device.
    TRect MissingFrameRect(TDraw& draw) const;

protected:
    bool ReadKey(TQWReader& r, const QString& key) override;

private:
    void DrawMissing(plat::Canvas& canvas, int width, int height) const;
    QByteArray m_embeddedBytes;
    // The window's zoom changed and the cache was shown stretched; it is
    // rendered at the new zoom when the window is idle.
    bool m_zoomPending = false;
    bool m_embeddedRead = false;
    QString m_readFolder; // the folder of the document the plot was read from
};

// A new plot object of type 7 with those bounds (page units) and its file
// loaded; nullptr when anything fails (the reason goes through the message
// routine).
std::unique_ptr<TQWGeomira> CreateGeomiraObject(const QString& plotFile, int layerId, int left, int top, int right,
                                                int bottom);

class TQWPage;
// A plot file named on the command line: a plot object on the page's
// active layer in the rectangle (100, 100, 700, 700), selected; nullptr
// without an active layer or when the file cannot be placed.
TQWGeomira* PlacePlotFile(TQWPage& page, const QString& plotFile);

// Asked when a linked plot file is missing and the user wants to search:
// gives the file chosen, or an empty text. The window installs the file
// dialog; without one the name is kept.
using TPlotFileSearch = std::function<QString(const QString& missing)>;
void SetPlotFileSearch(TPlotFileSearch search);

// Registers type 7 with the page object factory, its options dialog (with
// the window's layers and units), plot files named on the command line and
// the maker of page scripts' GEOMIRA objects.
void RegisterGeomiraKind();

} // namespace qw
