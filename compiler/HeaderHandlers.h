#pragma once
// The header, footer and report items of a log design (texts, lines,
// rectangles, pictures, symbols, patterns, notes and column legends) and the
// depth scale bar of the body, as the compiler's two passes draw them.

#include <QString>
#include <vector>

class TQNCompLog;
class TldBase;

// The text of a static text or static note with its macros replaced: "##"
// gives "#", "#D" today's date in the user's short date form, "#X", "#Y" and
// "#Z" the borehole's easting, northing and elevation ("%g"); "#" before any
// other character stays as it is, and a "#" at the very end is dropped.
QString ExpandTextMacros(const QString& text, double easting, double northing, double elevation);
void ExpandTextMacros(const TQNCompLog& log, const QString& text, QString& result);

// The label of one scale-bar tick: "%.*f" with the bar's DECIMALS, the sign
// turned for absolute depths (ABSOLUTE with the depth style, or the survey
// style showing absolute depth).
QString FormatScaleLabel(const TldBase& scaleBar, double value);

// Format pass: the scale bar (a depth or elevation axis with ticks and
// labels, optionally along a deviated hole) and a column's legend box.
void PlotScaleBar(TQNCompLog& log, TldBase& scaleBar);
void PlotLegend(TQNCompLog& log, TldBase& legend, const std::vector<TldBase*>& plotList);

// Registers PlotStaticText, PlotHeaderLine, PlotHeaderRectangle,
// PlotHeaderPicture, PlotHeaderSymbol, PlotHeaderPattern, PlotStaticNote,
// PlotScaleBar and PlotLegend (format pass) and PlotEditText and
// PlotEditNote (data pass).
void RegisterHeaderHandlers();
