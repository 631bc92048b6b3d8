#pragma once
// Value scales of the curve, cross-plot and bar-graph columns: a table of
// scales that may change with depth, the wrap-around of values that leave a
// scale, and the placing of a value between the column's edges.

#include <QString>
#include <cstdint>
#include <vector>

class TBinaryData;

// One scale: the value at the left edge (min) and at the right edge (max)
// while upper >= depth > lower (signed depths). Entry 0 of a table is the
// default scale; its depths are 0 and never compared.
struct TScaleEntry {
    double upper = 0;
    double lower = 0;
    double min = 0;
    double max = 0;
};
using TScaleTable = std::vector<TScaleEntry>;

// Wrap modes of a curve's WRAP setting.
enum : int { kWrapNone = 0, kWrapTruncate = 1, kWrapAround = 2, kWrapTenFold = 3 };

// Builds a table from the user scale-table page (kind 34) of the title.
// Entry 0 is (0, 0, min, max); every record takes the direction of min/max;
// on a logarithmic scale records with a value of 0 or less are dropped.
// Without such a page the table has the default entry alone.
TScaleTable LoadScaleTable(TBinaryData& data, const QString& title, bool logarithmic, double min, double max);

// Sets index to the first entry 1, 2, ... whose depth range holds depth, or
// to 0 when none does. True when the index changed.
bool SelectScaleEntry(const TScaleTable& table, int& index, double depth);

// The factor (inches per value unit, or per decade on a logarithmic scale)
// and the direction of a scale over a column of the given width. A scale
// without extent, or a logarithmic one over values of 0 or less, raises an
// error.
void ComputeScaleFactor(double min, double max, double width, bool linear, double& factor, bool& reversed);

// Brings a value into the scale a..b by the mode; returns the number of
// times it left the scale past its upper bound. Values below the scale are
// raised to it (every mode but none).
int WrapValue(double& value, int mode, double a, double b, bool linear);

// Replaces a value by its x position: a at leftX, b at rightX. No clipping.
void ScaleValue(bool linear, bool reversed, double factor, double a, double b, double leftX, double rightX,
                double& value);
