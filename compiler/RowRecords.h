#pragma once
// What a row's cells become in the column records, said once for both
// compiles: the compile of a data file and the compile of the editor's pages
// read their cells each in their own order, and build these records here,
// so one borehole gives one log whichever way it is compiled.

#include "compiler/ColumnFiles.h"

#include <QString>

namespace rowrec {

// A lithology row's contact line from its "style/width/colour" text. A row
// without one, or with one that does not read, gets the default contact: a
// solid black line one unit wide.
void SetContact(colfile::LithRecord& rec, const QString& text);

// A tadpole's angles as drawn: the dip as its size (a dip leans toward the
// azimuth, never left of the column), the azimuth brought into 0 to 360.
void SettleTadpole(colfile::TadpoleRecord& rec);

// A tadpole's colour from its colour cell read as a number (read false: no
// number): the number rounded, -1 (the column's colour) when there is none.
std::int32_t TadpoleColour(bool read, double value);

// A symbol cell: a raster symbol of the program's raster-symbol library
// ("B..."), or a vector symbol "index\colour" whose index is above 0. False
// for an empty cell and for any other text.
bool ReadSymbolRef(const QString& text, colfile::SymbolRecord& rec);

// A picture's clip cell (header base, footer top): a whole number, -1 when
// the cell is empty. False, clip -1, for other text, which the compile names.
bool ReadClip(const QString& text, std::int32_t& clip);

} // namespace rowrec
