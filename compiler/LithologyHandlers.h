#pragma once
// Body columns that paint depth intervals with the patterns of the keyword
// table: the lithology column (with its interbeds, contact lines and an
// optional profile curve), the pattern percent column and the fill bar.
// RegisterLithologyHandlers also registers the description and text columns
// that read the same kinds of pages.

#include "compiler/ColumnFiles.h"

#include <memory>
#include <vector>

class TQNCompLog;
class TldBase;
class TldCurve;

// The lithology intervals of one column, in the order of their tops from the
// top of the log down, with the interbeds inserted.
using TLithIntervalList = std::vector<colfile::LithRecord>;

// Order of the interval list: -1 when a's top is higher, 1 when it is lower,
// 0 when both are equal.
int CompareLithTops(const colfile::LithRecord& a, const colfile::LithRecord& b);

// Places one interbed [top, base] into the interval list: it splits its host
// interval, or replaces the host's lower part and moves the next interval's
// top down to the interbed's base.
void InsertInterbed(TLithIntervalList& list, const colfile::LithRecord& interbed);

// The curve that shapes a lithology column into its profile: the data item
// PROFILENAME drawn filled in white over the column's location, the value
// PROFILERIGHTVAL at the left edge and PROFILELEFTVAL at the right edge.
std::unique_ptr<TldCurve> MakeProfileCurve(const TldBase& entity);

// The column handlers (entities: TldLithology, TldPatternPercent,
// TldFillColumn).
void PlotLithology(TQNCompLog& c, TldBase& entity);
void PlotPatternPercent(TQNCompLog& c, TldBase& entity);
void PlotFillBar(TQNCompLog& c, TldBase& entity);

// Registers PlotLithology, PlotPatternPercent, PlotFillBar, PlotDescription,
// PlotTextColumn, PlotVerticalText and PlotIntervalText.
void RegisterLithologyHandlers();
