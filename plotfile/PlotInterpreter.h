#pragma once
// The plot-file interpreter: plays the records of a plot file one after
// another and calls one operation per record kind. The elementary operations
// (circle, line, points, polygon, quad, triangle, raster, rectangle, text)
// do nothing here; the composite ones (grid, polyline with smoothing, labels
// and decorations, symbol, coloured triangle meshes, legends, axis, text
// table) break their record down into elementary operations. A renderer
// derives from it and overrides the elementary operations.
#include "plotfile/PlotLists.h"
#include "plotfile/PlotRecords.h"
#include "plotfile/PlotStream.h"

#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class pattern_object;
class symbol_object;
namespace plat {
class BitmapCanvas;
}

namespace pfw {

// The status hooks of the plot-file code: the page-layout program shows
// none of these texts and never stops a play.
void ShowStatusText(const QString& text);
void ShowProgress(double fraction);
bool StopRequested();

// One record as the interpreter read it: where it lies, its framing, the
// payload as the play sees it (its layout size, with the fields a short
// payload leaves out kept from the last record of its type) and the bytes of
// its trailing items.
struct TRecordSeen {
    std::int64_t Index = 0;
    std::int64_t Offset = 0;
    std::uint16_t Type = 0;
    std::uint16_t Length = 0;
    const char* Payload = nullptr; // nullptr for a type this program steps over
    int PayloadSize = 0;
    const char* Trailing = nullptr;
    std::int64_t TrailingSize = 0;
};

class g_primal_object : public file_object {
public:
    // Opens the two libraries; an empty name leaves that library out
    // (patterns then draw nothing and symbols draw a dot).
    g_primal_object(const QString& patternFile, const QString& symbolFile);
    ~g_primal_object() override;

    // The last record read of each type (zero before the first).
    TDimensionsRecord PlotDimensions;
    TProjectDimensionsRecord ProjectDimensions;
    bool ProjectDimensionsPresent = false;

    TPatLegendList PatLegendList;
    TTextList TextList;
    TTextTableList TextTableList;
    TTriangleList TriangleList;
    TxyList Points;
    TQWMemoryStream RasterBuffer{QStringLiteral("VecProma"), QStringLiteral("Create")};

    double VerticalExaggeration = 1.0;
    bool LayerFilter = false;

    // Writing a plot file.
    virtual void NewPlotFile(const QString& fileName);
    void WriteLayerRecord(const QString& name, std::uint8_t visible, std::int32_t id, std::uint8_t extra);
    template <class R>
    void WritePlotRecord(std::uint16_t type, const R& r)
    {
        const QByteArray b = EncodeRecord(r);
        WriteRecord(std::int16_t(type), b.constData(), std::int32_t(b.size()));
    }
    // Writes trailing items after a record that carries them.
    void WriteTrailing(const QByteArray& bytes);
    virtual void FinishPlotFile();
    std::int32_t CurrentLayer = 0;

    // Loads the file, looks for project dimensions, and reads the version
    // and dimensions records. False when the second record is not the
    // dimensions record, with Refusal naming the file and the record (no
    // message is shown: the caller reports it once); throws EPlotFileError
    // when the file cannot be loaded or the dimensions record runs past the
    // end of the file.
    virtual bool OpenPlotFile(const QString& fileName);
    // Why the last OpenPlotFile refused the file (empty when it did not).
    QString Refusal;
    // Plays FileName. Throws EPlotFileError for a damaged record; what was
    // drawn before stays drawn. False when the file was refused at opening.
    virtual bool Play();

    bool IsLayerVisible(std::int32_t id) const;

    // Called for every record read, the version and dimensions records
    // included, after the record was played (the plot tool's listing).
    std::function<void(const TRecordSeen&)> OnRecord;
    // False: records are read, checked and reported to OnRecord but nothing
    // is drawn (no drawing operation is called).
    bool DrawRecords = true;

    // Elementary operations (nothing here).
    virtual void SetLayerState(const QString& name, std::uint8_t visible, std::int32_t id, std::uint8_t extra);
    virtual void DrawCircle(const TCircleRecord& r) {}
    virtual void DrawLine(std::int32_t layer, const TPlotPen& pen, double x1, double y1, double x2, double y2) {}
    // A polyline through points first..last of Points.
    virtual void StrokePoints(const TPlotPen& pen, int first, int last) {}
    // Points holds the vertices; the record gives the fill and outline.
    virtual void DrawPolygon(const TPolygonRecord& r) {}
    virtual void SetProjectDimensions(const TProjectDimensionsRecord& r) {}
    virtual void DrawQuad(const TQuadRecord& r) {}
    // RasterBuffer holds the picture file's bytes.
    virtual void DrawRaster(const TRasterRecord& r) {}
    virtual void DrawRectangle(const TRectangleRecord& r) {}
    virtual void DrawText(const TTextRecord& r) {}
    virtual void DrawTriangle(std::int32_t color, std::int32_t layer, TPlotPoint a, TPlotPoint b, TPlotPoint c) {}

    // Composite operations.
    virtual void DrawColorLegend(const TColorLegendRecord& r);
    virtual void DrawColorTriangles(const TTriangleMeshRecord& r);
    virtual void DrawColorTrianglesDefault(const TTriangleMeshRecord& r);
    virtual void DrawGrid(const TGridRecord& r);
    virtual void DrawPatternLegend(const TPatternLegendRecord& r);
    virtual void DrawPolyline(const TPolylineRecord& r);
    virtual void DrawAnnotatedAxis(const TAxisRecord& r);
    virtual void DrawSymbol(const TSymbolRecord& r, bool draw);
    virtual void DrawTextTable(const TTextTableRecord& r);

    void ClipTriangleToBand(std::int32_t color, std::int32_t layer, double from, double to, const TTriangle& t);
    void AdjustSymbolSizeForExaggeration(double& width, double& height, int angle) const;
    // Width and cap height of a text in plot units at a height.
    void MeasureText(const QString& text, double height, double& width, double& capHeight);
    static double CompassToTextAngle(double bearing);

    // Bounds against files that would make a composite run for ever.
    static constexpr int kMaxGridLines = 100000;
    static constexpr int kMaxTicks = 100000;
    static constexpr int kMaxFitSteps = 1000;
    static constexpr double kMaxBandChecks = 2e8;
    static constexpr std::int64_t kMaxLabelSteps = 20'000'000;
    // Smoothing passes times points; a line has long settled by then.
    static constexpr std::int64_t kMaxSmoothingSteps = 5'000'000;

protected:
    pattern_object* Patterns() const { return m_patterns.get(); }
    // The record index and offset of the record being played (for errors).
    [[noreturn]] void Refuse(const QString& why) const;
    // The refusal text naming the file and the record being read.
    QString RefusalText(const QString& why) const;

private:
    void PlayRecord(std::uint16_t type, std::uint16_t length);
    char* Buffer(std::uint16_t type, int size);
    void ReadTrailing(TQWMemoryStream& into, std::int64_t count, int itemSize);
    // Refuses the file when count bytes of trailing data do not follow.
    void RequireTrailing(std::int64_t count);
    void DrawDecorations(const TPolylineRecord& r, int first, int last);
    double Fit(const QString& text, double height, double room, bool whileAbove0);

    std::unique_ptr<pattern_object> m_patterns;
    std::unique_ptr<symbol_object> m_symbols;
    std::unique_ptr<plat::BitmapCanvas> m_measure;
    QHash<QString, std::array<double, 2>> m_measured; // text -> width, cap height at 2048
    // The visible layers while a play runs with LayerFilter set; looked up
    // once for every drawing record, so a hash set.
    std::optional<std::unordered_set<std::int32_t>> m_visibleLayers;
    QHash<int, QByteArray> m_buffers;
    std::int64_t m_recordIndex = 0;
    std::int64_t m_recordOffset = 0;
    std::uint16_t m_recordType = 0;
};

} // namespace pfw
