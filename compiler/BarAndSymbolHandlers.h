#pragma once
// Data-pass handlers of the bar-graph, bar-graph value, symbol, bitmap,
// tadpole, horizontal line and well construction columns, and the caption
// arrangement of the well column.

#include <QString>
#include <memory>
#include <vector>

class TQNCompLog;
class TldHistogram;
class TldHistText;
class TldSymbolColumn;
class TldRasterColumn;
class TldTadpole;
class TldHorzLine;
class TldWellColumn;

// Registers PlotHistogram, PlotHistogramValues, PlotSymbols,
// PlotRasterColumn, PlotTadpole, PlotHorzLine and PlotWellColumn.
void RegisterBarAndSymbolHandlers();

// The handlers. Each reads the data page titled by the column's name and
// draws nothing when there is none.
void PlotHistogram(TQNCompLog& c, const TldHistogram& e);
void PlotHistogramValues(TQNCompLog& c, const TldHistText& e);
void PlotSymbols(TQNCompLog& c, const TldSymbolColumn& e);
void PlotRasterColumn(TQNCompLog& c, const TldRasterColumn& e);
void PlotTadpole(TQNCompLog& c, const TldTadpole& e);
void PlotHorzLine(TQNCompLog& c, const TldHorzLine& e);
void PlotWellColumn(TQNCompLog& c, const TldWellColumn& e);

// One caption of the well column. Depths are signed (larger is higher);
// Bottom is always Top - Height.
class TWellText {
public:
    TWellText(const QString& text, double anchorTop, double height, double leaderX, double leaderDepth);
    QString Text;
    double AnchorTop;
    double Height;
    double Top;
    double Bottom;
    double LeaderX;
    double LeaderDepth;
};

// The captions of one well column; owns its items.
class TWellList {
public:
    int Count() const { return int(m_items.size()); }
    TWellText* GetItem(int index) const { return m_items.at(std::size_t(index)).get(); }
    void Add(std::unique_ptr<TWellText> item) { m_items.push_back(std::move(item)); }
    // Sorts the captions from the top of the log down by their anchors and
    // moves them down so that none starts above Limit and none overlaps the
    // one before it. Captions that merely touch stay where they are.
    void PushDown(double limit);

private:
    std::vector<std::unique_ptr<TWellText>> m_items;
};
