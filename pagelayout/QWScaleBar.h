#pragma once
// The scale bar (type id 9): a bar of major intervals, optionally divided
// into minor intervals, with labels at the major boundaries, for a map scale
// 1 : Scaler in inches or centimetres.

#include "pagelayout/QWBase.h"
#include "pagelayout/QWTextObjects.h"

namespace qw {

class TQWScaleBar : public TQWRectangle {
public:
    TQWScaleBar(int layerId, int typeId = qwScaleBar);

    std::uint8_t ScaleStyle = 0;    // 0 filled bars, 1 line and tick marks
    std::uint8_t ScalePosition = 0; // side of the labels: 0 left, 1 top, 2 right, 3 bottom
    plat::COLORREF Color = 0;
    double Scaler = 100;
    std::uint8_t Units = 0; // 0 inch, 1 centimetre
    double MajorInterval = 100;
    double MinorInterval = 0;
    int Thickness = 25; // page units
    int Decimals = 0;
    int VMargin = 12;
    int HMargin = 12;
    TQWFont Font;
    bool PlotLabels = true;
    double Start = 0;

    // The most cells a bar draws; a bar that would need more draws its frame
    // only.
    static constexpr int kMaxCells = 10000;

    bool Vertical() const { return ScalePosition == 0 || ScalePosition == 2; }
    void OrientFromShape();
    double UnitsToInches(double length) const { return Units == 1 ? length / 2.54 : length; }

    void Draw(TDraw& draw) override;
    void WriteData(TQWWriter& w) override;
    bool ReadData(TQWReader& r) override;
    bool EditOptions(const TPoint& screenPoint) override;

protected:
    bool ReadKey(TQWReader& r, const QString& key) override;

private:
    void writeFresh(TQWWriter& w);
    TKeptBytes m_kept;
    void drawFilledBars(TDraw& draw, const TRect& b, double major, double minor);
    void drawLineTicks(TDraw& draw, const TRect& b, double major, double minor);
    void drawLabel(TDraw& draw, int x, double value, int y);
    void drawCell(plat::Canvas& c, bool filled, double x1, double y1, double x2, double y2);
    void drawSegment(plat::Canvas& c, double x1, double y1, double x2, double y2);
    int labelX(const TRect& b) const;
    int labelY(const TRect& b) const;
};

} // namespace qw
