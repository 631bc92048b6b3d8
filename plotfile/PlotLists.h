#pragma once
// The variable-length parts of plot records held as fixed-size items back to
// back in memory streams (points, triangles, legend entries, table rows,
// legend lines), and the colour-fill table that turns a z range into
// coloured bands.
#include "plotfile/PlotRecords.h"
#include "plotfile/PlotStream.h"

#include <QString>
#include <vector>

namespace pfw {

class TItemList : public TQWMemoryStream {
public:
    TItemList(const QString& purpose, int itemSize)
        : TQWMemoryStream(QStringLiteral("VecPrima"), purpose), m_itemSize(itemSize) {}
    virtual void Clear() { TQWMemoryStream::Clear(); }
    int Count() const { return int(Size() / m_itemSize); }
    int ItemSize() const { return m_itemSize; }

protected:
    // The bytes of item i (i below Count()).
    const char* Item(int i) const { return Data() + std::int64_t(i) * m_itemSize; }

private:
    int m_itemSize;
};

class TPatLegendList : public TItemList {
public:
    TPatLegendList() : TItemList(QStringLiteral("Create.PatLegendList"), 296) {}
    TPatternLegendEntry Get(int i) const { return DecodeRecord<TPatternLegendEntry>(Item(i), 296); }
};

class TTextList : public TItemList {
public:
    TTextList() : TItemList(QStringLiteral("Create.TextList"), 256) {}
    void Add(const QString& s);
    QString Get(int i) const;
};

class TTextTableList : public TItemList {
public:
    TTextTableList() : TItemList(QStringLiteral("Create.TextTableList"), 512) {}
    TTextTableRow Get(int i) const { return DecodeRecord<TTextTableRow>(Item(i), 512); }
};

struct TTriangle {
    TPlotVertex V[3];
};

class TTriangleList : public TItemList {
public:
    TTriangleList() : TItemList(QStringLiteral("Create.TriangleList"), 72) { ResetExtents(); }
    double XMin, XMax, YMin, YMax, ZMin, ZMax;
    void Clear() override;
    // Ignored when a z is missing (-9.99999e26 or less); the vertices are
    // stored sorted by ascending z.
    void Add(TPlotVertex a, TPlotVertex b, TPlotVertex c);
    TTriangle Get(int i) const;

private:
    void ResetExtents();
};

class TxyList : public TQWMemoryStream {
public:
    TxyList() : TQWMemoryStream(QStringLiteral("MetaLst"), QStringLiteral("TxyList.Create")) { ResetExtents(); }
    std::int32_t ItemSize = 16;
    double XMin, XMax, YMin, YMax;
    void Clear();
    void Add(double x, double y);
    TPlotPoint Get(int i) const;
    int Count() const { return int(Size() / 16); }
    void RecomputeExtents();

private:
    void ResetExtents();
};

struct TColorBand {
    double From = 0;
    double To = 0;
    plat::COLORREF Color = 0;
};

// The hooks the colour-fill table warns through (the warnings of the
// interval adjustments).
class colorfill_object {
public:
    std::vector<TColorBand> Bands;
    // Fills the bands by mode: 0 the table file, 8 two fixed bands, any
    // other a ramp over z min..z max by the interval. Throws EPlotFileError
    // when the table file cannot be read.
    void Build(int mode, bool lowerFlag, const QString& tableFile, double upper, bool upperFlag, double lower,
               double interval, double zMax, double zMin);
    void LoadColorFillTable(const QString& fileName);
    void BuildFixed();
    // Ramps need a positive interval and at most kMaxBands bands; otherwise
    // no bands are made.
    void BuildBands(int mode, double zMin, double zMax, double interval, bool lowerFlag, double lower,
                    bool upperFlag, double upper);
    plat::COLORREF ColorForBand(int mode, int j) const;
    int L = 0; // levels per group
    int R = 0; // size of the last group
    int S = 0; // colour step
    double Interval = 0; // the interval the bands were built with
    static constexpr int kMaxBands = 10000;
};

// Parses the text of a colour-fill table.
std::vector<TColorBand> ParseColorFillTable(const QByteArray& text);

} // namespace pfw
