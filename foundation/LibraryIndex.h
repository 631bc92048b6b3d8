#pragma once
// The printed index of a pattern or symbol library: a numbered table of the
// non-empty entries, drawn onto printer pages or onto one black-and-white
// bitmap. The index always reads the libraries named in the settings.

#include "platform/Canvas.h"

#include <QString>

class QPrinter;

struct TLibraryIndexLayout {
    bool symbols = false;
    int cellSize = 0;    // pixels, a cell's width
    int rowHeight = 0;   // pixels
    int margin = 1;      // inset of the picture in its cell
    int labelOffset = 0; // from a cell's top to its picture
    double density = 3.0;
};

// The cell size for a page `pageWidthPx` wide with `perRow` numbers per row.
int LibraryIndexCellSize(int pageWidthPx, int perRow);
// round(cell size * 0.05), at least 1.
int LibraryIndexMargin(int cellSize);

// Draws one page of the table from number `first` on, with the current font
// of the canvas, and returns the number to start the next page with (1001
// when every number has been placed). A page too small for one cell returns
// 1001 as well, so no caller loops.
int DrawLibraryIndexPage(plat::Canvas& canvas, const QString& library, const TLibraryIndexLayout& layout,
                         int first, int pageWidth, int pageHeight);

// The non-empty numbers 1 to 1000 of the library.
int CountLibraryEntries(const QString& library, bool symbols);

// Saves the index as a one-bit bitmap `pageWidthInches` wide at the screen's
// resolution (safely: the old file stays whole on failure). Throws
// ELibraryError when the file cannot be written.
void SaveLibraryIndexBitmap(const QString& outFile, const QString& library, bool symbols, int perRow,
                            double pageWidthInches);

// Prints the index on `printer` as a job titled "Corvane Pattern Index" or
// "Corvane Symbol Index". Throws ELibraryError when the printer could not
// start or finish, naming the printer or its output file and why.
bool PrintLibraryIndex(QPrinter& printer, const QString& library, bool symbols, int perRow);
