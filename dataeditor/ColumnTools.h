#pragma once
// The data editor's column tools as headless operations on the text columns
// of a page grid: column arithmetic, clipping of values to limits, moving-
// average smoothing and resampling onto a regular depth grid. A column is the
// list of its cells from row 0 (the title) down; a cell counts as a number
// by the rule of number cells (ReadNumberCell, as the compile reads it), and
// results are written as "%.*f" with the user's decimal separator. Cells past
// a short column's end read as empty.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// "%.*f" with the user's decimal separator.
QString FormatUserFixed(double v, int decimals);
// The cell as a number by the rule of number cells; false for text and empty
// cells.
bool CellNumber(const QStringList& column, qsizetype row, double& value);

enum TColumnOperator : int { coAdd = 0, coSubtract = 1, coMultiply = 2, coDivide = 3 };

// Rows 1 to rows-1: out = a op b (b is the second column, or the constant when
// second is null). A row whose operand is not a number gets an empty output
// cell. The output column may be the first or second column. True once a row
// was computed.
// A row whose operands are numbers but whose result is none (a division by
// zero, a result beyond the range of numbers) refuses the whole operation:
// false, the output column left as it was, and the rows (from 1) in
// *uncomputable when given.
bool ColumnMath(const QStringList& first, const QStringList* second, double constant, int op, int decimals,
                QStringList& output, qsizetype rows, QList<qsizetype>* uncomputable = nullptr);
// The message naming the rows ColumnMath could not compute; empty for none.
QString ColumnMathRefusal(const QList<qsizetype>& rows, int op);

// Clips the numbers of the column: below the minimum (when useMin) the cell
// gets minText; else above the maximum (when useMax) maxText. Returns the
// number of cells changed.
int FilterColumn(QStringList& column, bool useMin, double minimum, const QString& minText, bool useMax,
                 double maximum, const QString& maxText);

// Centred moving average of window 3, 5, 7 or 9 over rows 1 to rows-1; a
// neighbour that is not a number (title row, outside the grid, empty or text)
// counts as the centre's value, a centre that is not a number gives an empty
// cell. result gets outputTitle and one text per row. False when no row was
// computed.
bool SmoothColumn(const QStringList& column, qsizetype rows, int window, int decimals, const QString& outputTitle,
                  QStringList& result);

// Resamples a depth page (depth in column 0, data from column 1) or an
// interval page (top, base, data from column 2) onto depths start, start ± i,
// ... by interpolation (weighted by distance) or by closest point. The
// columns are replaced; each gets the title, one cell per new depth and one
// empty row. False, with nothing changed, when the interval is not above 0 or
// the walk would make more than maxRows rows.
// confirmRows, when set, is asked with the row count the columns would get
// before any is made; false leaves everything unchanged.
bool ResampleColumns(QList<QStringList>& columns, bool intervalPage, double start, double interval, int decimals,
                     bool closest, qsizetype maxRows = 10'000'000,
                     const std::function<bool(double rows)>& confirmRows = {});

// The checks of the fill dialog: the message that refuses the values, or an
// empty text.
QString CheckFillValues(double start, double end, double interval);
// The checks of the filter dialog.
QString CheckFilterValues(bool useMin, double minimum, bool useMax, double maximum);
