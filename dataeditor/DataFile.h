#pragma once
// The data file (.dat) of a data document: read into pages and written back.
// Numbers are stored with '.' decimals whatever the user's locale; texts are
// stored as typed. Reading replaces the document's pages.

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFileText.h"
#include "foundation/DataFileLines.h"

#include <QString>
#include <QStringList>

struct TDataFileReadResult {
    bool informationLost = false; // some lines were not understood
    QStringList errorLines;       // "ERROR: Line n - text" for each of them
    std::vector<TPassedLine> passedLines; // the lines passed over, by number and page
    // The page whose rows the end of the lines cut (no END-DATA:, END-LOG:
    // or keyword after them); null when none. ReadDataFile refuses such a file.
    QString cutInPage;
    // The refusal of the file cut short (in a line, or among a page's rows),
    // empty when it is whole.
    QString cutRefusal;
};

// Empty when the lines read from fileName may be a data file; else the
// refusal naming the file: it holds NUL bytes, it holds no lines or blank
// ones only (DataFileEmpty), or it holds lines but no data-file keyword.
QString DataFileKindProblem(const QString& fileName, const QStringList& lines);

// Reads the file into the document (its pages replaced). blankSeparated:
// fields are separated by blanks rather than TABs. Throws std::runtime_error
// with the system's text when the file cannot be read, with
// DataFileKindProblem's refusal for a file of another kind, and with the
// refusal of a file cut short; the document is then as it was.
TDataFileReadResult ReadDataFile(TDataDocument& doc, const QString& fileName, bool blankSeparated = false);
// The same from lines already in memory.
TDataFileReadResult ReadDataLines(TDataDocument& doc, const QStringList& lines, bool blankSeparated = false);

// The document as data-file lines (without line ends). dateStamp: the first
// line is ":Last Modified - " and today's date.
QStringList DataFileLines(const TDataDocument& doc, bool dateStamp);

// Writes the document to the file: a read-only file is refused (warning,
// false); an existing file is first copied to the ".~da" backup (a failed
// copy is reported and the save goes on); the file is written through a
// temporary file renamed over it. False when nothing was written. A
// document with characters a compiled log cannot keep is saved whole, with
// one warning naming the cells (CellsOutsideWindows1252).
bool WriteDataFile(const TDataDocument& doc, const QString& fileName, bool dateStamp);

// The places of the document whose texts hold characters without a
// Windows-1252 code (a compiled log draws them as "?"): "<page> row <r>
// <column title>", "comment line <n>", ... WriteDataFile names them once a
// save, in one warning.
QStringList CellsOutsideWindows1252(const TDataDocument& doc);
// The cells of columns that the compile reads as numbers (GridCellReads)
// holding text that is no number by the rule of their column: the compile
// leaves such a value out of the log, or stops at such a depth. "<page> row
// <r> <column title>"; WriteDataFile names them once a save, in one warning.
// The cells of a page in `written` are taken from it.
QStringList CellsTheCompileCannotRead(const TDataDocument& doc, const TWrittenCellChecks* written = nullptr);
