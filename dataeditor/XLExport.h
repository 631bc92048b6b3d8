#pragma once
// The spreadsheet export and import of data documents: every grid page a
// worksheet (the SETUP page "SETUPGRD", first), several documents in one
// workbook told apart by a first column "Bore"; and the workbook read back
// into one data document per borehole. Workbooks are .xlsx files
// (platform/Workbook).

#include "dataeditor/DataPage.h"
#include "platform/Workbook.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class TDataDocument;
class TDataPage;

// The borehole name of a document's file: without folder, cut before its
// first "." (empty for no file name).
QString BoreholeNameOfFile(const QString& fileName);

// Makes the borehole names of the documents unique: a name already in the
// list becomes name + 00, 01, ... 98. Throws std::runtime_error "Could not
// generate an unique name for borehole: " + name when all are taken.
QStringList UniqueBoreholeNames(const QStringList& names);

// Checks a sheet name: 32 characters or more, and each of * / : ? [ \ ],
// ask (confirmation) whether to trim; false when a question is answered No.
bool ValidateSheetName(QString& name);
// The name a sheet is given: every character a sheet name cannot hold
// (* / : ? [ \ ], control characters, an apostrophe at either end) becomes
// '_', and the name is cut to 31 characters.
QString FinalSheetName(const QString& name);

// The text columns (from 1, after the Bore column) of a sheet by its prefix:
// the columns its page's data file holds as texts.
std::vector<int> SheetTextColumns(const QString& sheetName, int lastColumn);

class TXLExport {
public:
    TXLExport(bool templateOnly, double elevation, bool positiveDepth, bool exportDepths, bool multipleLogs);

    bool TemplateOnly;
    bool MultipleLogs;
    bool ExportDepths;
    double DepthSign;
    double Elevation;
    int ColumnOffset;

    // Writes one page (nothing for an empty borehole name). Throws
    // EConvertError when a depth cell of an elevation export is no number,
    // and std::runtime_error naming the sheet when its rows would pass a
    // sheet's last row, or naming both pages when two pages' sheet names
    // cannot be told apart within a sheet name's 31 characters.
    // Returns the sheet's name (empty for no sheet).
    QString WriteGrid(const TDataPage& page, const QString& boreholeName);
    // The sheet name a page's grid gives, before the name checks.
    static QString SheetNameOfPage(const TDataPage& page);
    // The workbook so far, SETUPGRD moved first.
    plat::Workbook Book() const;
    // `changes` gets the numbers the workbook shows in another form.
    bool Save(const QString& fileName, QString* error, QStringList* changes = nullptr) const;
    // The rows WriteGrid left out although they hold something: a row
    // without a first cell (a depth or top) has no place in a sheet.
    QStringList RowsLeftOut;

private:
    std::vector<plat::WorkbookSheet> m_sheets;
    std::map<QString, int> m_sheetRows;     // a page's whole sheet name -> index in m_sheets
    std::vector<QString> m_sheetSources;    // the whole name each sheet was made for
    QSet<QString> m_sheetNames;             // the sheets' names, case-folded
    QHash<QString, int> m_nextSuffix;       // per taken name, the first number not yet tried
    std::map<QString, int> m_pageCounts;    // borehole + LF + whole name -> pages seen
    // The sheet of the page (made when new): its name and its place in m_sheets.
    bool prepareSheet(const TDataPage& page, const QString& boreholeName, QString& name, size_t& index);
};

// Exports the documents (borehole name and document, in order) with the
// options; false with `error` when the workbook cannot be written. The pages
// go to the sheets in their order. What a workbook cannot keep (a page or
// group name that a sheet name cannot hold, the comment lines, a number
// no number cell shows as typed, a row without its first cell) is named
// once, in one warning.
bool ExportDocumentsToWorkbook(const std::vector<std::pair<QString, const TDataDocument*>>& docs, bool templateOnly,
                               bool multipleLogs, bool exportDepths, bool positiveDepth, const QString& fileName,
                               QString& error);

// ------------------------------------------------------------ import

// 21 for names beginning "SET", 1 for "EDT" (ignoring case), else the page
// type of the grid name.
int PageTypeFromSheetName(const QString& name);
// The page name the import gives a page sheet, '_' read as a blank: "NOTE"
// for the notes, an edit-text sheet's group ("EDT_" group "_GRD"; empty for
// the default group), a data sheet's name after its prefix and "_GRID_".
QString PageNameOfSheet(const QString& sheetName);
// True for the setup sheet "SETUPGRD" (in any case).
bool IsSetupSheetName(const QString& name);
// True for the names the export gives: "SETUPGRD", a data page's prefix
// followed by "_GRID_", "EDTGRD", "EDT_" group "_GRD" and "NOTGRD" (in any
// case); other sheets are not imported.
bool IsPageSheetName(const QString& name);

// The most an import takes from one workbook: columns of a multi-column
// page (as a data file gives them), boreholes, and cells of the pages it
// makes (every borehole gets a page of every sheet, each of at least 100
// rows). A workbook beyond is refused before any document changes. The
// cells hold what the export writes of the largest page the editor makes
// (kMaxPageRows rows of a well column's seven columns) with room to spare.
constexpr int kMaxImportColumns = kMaxDataColumns;
constexpr int kMaxImportBoreholes = 1000;
constexpr std::int64_t kMaxImportCells = 10'000'000;

// The values of a sheet a page is filled from: rows from 0 (sparse), and
// the width of the range they were read from.
struct TSheetValues {
    std::vector<plat::WorkbookRow> rows;
    int columns = 0;
};

// Fills a page of the document from a sheet's title row and data rows
// (rows[r].value(c), both from 0).
void FillPageFromSheet(TDataDocument& doc, const QString& pageName, int pageType, const QStringList* titles,
                       const TSheetValues* data, const QString& groupName);

// The name a document takes from a borehole name: a file name, without
// folder parts and the characters a file name cannot hold ("Untitled" when
// nothing is left).
QString DocumentNameOfBorehole(const QString& bore);

struct TWsData {
    int SheetIndex = 0; // from 1
    int PageType = 0;
    QString GroupName;
};

class TXLImport {
public:
    // The workbook is read by ImportWorkbook.
    TXLImport(const QString& fileName, TDataDocument* firstTarget);
    // Makes the document of each further borehole (the editor opens a new
    // tab; the command-line tool makes a document of its own); it is given
    // the document's name.
    std::function<TDataDocument*(const QString& documentName)> NewDocument;
    // The name each document takes (the first target included): the
    // borehole's DocumentNameOfBorehole, made unique with 00, 01, ...
    std::function<void(TDataDocument*, const QString& documentName)> NameDocument;
    // Asked before a page gets more than kAskPageRows rows; false leaves
    // every document unchanged (ImportWorkbook then gives false with no
    // OpenError). Without it the import goes on.
    TRowCountQuestion ConfirmRows;

    // Reads the workbook and imports it. False with OpenError set ("Unable
    // to open [file] - why") when the workbook could not be read; throws
    // std::runtime_error for a workbook without a usable setup sheet (one
    // whose depths are texts among them) or beyond the import's bounds
    // (before any document changes). Sheets named neither SETUPGRD nor as
    // a page are skipped and named in a warning. A data page's sheet that
    // follows the setup sheet of a workbook of one borehole goes into a page
    // as it is read; the other sheets are held until the setup sheet is
    // known.
    bool ImportWorkbook();
    QString OpenError;
    QStringList Boreholes;     // as the workbook names them
    QStringList DocumentNames; // the documents' names, in the same order
    QStringList SkippedSheets;

private:
    QString m_fileName;
    TDataDocument* m_target;
};
