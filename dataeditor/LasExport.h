#pragma once
// The LAS 2.0 writer of the data editor's LAS export.
//
// The exported curves are resampled onto one regular depth grid: column 0
// holds the depths from Start toward Stop in steps of |Step|, kept in a frame
// where they always decrease (negated when Stop > Start, as the data depths
// are); every further column is one exported curve, found for
// each grid depth by closest point or by linear weighting of its two
// neighbouring rows. The file is built in memory and written safely (to a
// temporary file renamed over the old one) by CloseFile, so an export that
// stops midway leaves an existing file whole.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// One exportable column of the editor's pages.
struct TDataRec {
    int PageIndex = -1;     // editor page (tab) index; -1 for the depth record
    int ColIndex = -1;      // grid column of the values; -1 for the depth record
    QString ColumnName;
    int EntityType = 21;    // entity type code of the page; 21 for the depth record
    bool Selected = true;
    QString CurveLine;      // the ~C line written for it
    QStringList CurveLineChanges; // what the ~C line could not hold as given
    int ColumnWidth = -1;   // output width in characters; -1 no fixed width
};

// One row of a page column as the export reads it: depth (or top), base
// (interval data only) and value; a depth or base that is not a number is
// NaN, a value that is not a number is gMissingValue.
struct TLasSourceRow {
    double depth = 0;
    double base = 0;
    double value = 0;
};

class TLASExport {
public:
    TLASExport(const QString& fileName, int valueDecimals, int depthDecimals);

    // Builds the depth grid. False (and no grid) when the step is not above
    // 1e-7 or the grid would hold more than kMaxRows rows or kMaxCells values.
    bool SetDepthGrid(const QString& nullText, bool positiveDepth, int columnCount, const QString& depthUnits,
                      double step, double stop, double start);
    static constexpr std::int64_t kMaxRows = 50'000'000;
    static constexpr std::int64_t kMaxCells = 100'000'000;

    // Resamples one column onto the next free grid column. interval is true
    // for rows of top, base and value; closest chooses closest point over
    // weighted average. Rows whose depth (or base) is NaN are skipped; the
    // rows are taken in depth order whatever their order in the page, and
    // grid depths outside the column's depth range get no value (NULL).
    void AddColumn(const std::vector<TLasSourceRow>& rows, bool interval, bool closest);
    // The same from the texts of a page's rows 1 and following, read by the
    // rule of number cells; baseTexts is null for point data. `unread`, when
    // given, gets each cell that is not empty and no number: "row <r> of
    // <column>: \"<text>\"" (its depth or base: the row is left out; its
    // value: the null value is written).
    void AddPageData(const QStringList& depthTexts, const QStringList* baseTexts, const QStringList& valueTexts,
                     bool closest, QStringList* unread = nullptr, const QString& column = QString());

    void WriteVersionSection(bool crlf);
    // Rows of (mnemonic, data, description); rows with an empty mnemonic are
    // left out.
    void WriteWellSection(const QList<QStringList>& wellRows);
    // Writes the ~C lines of the items (depth first) and the data. False when
    // a value does not fit its fixed column width (the message has been shown
    // and the file will not be written).
    bool WriteCurvesAndData(const std::vector<TDataRec>& items);
    // Writes the file. False with the message shown when it cannot be written
    // or the export was stopped.
    bool CloseFile();

    // mnemonic + "." + units padded to 12 (a blank after the units always),
    // the value ('.' decimals) with it padded to 41, then ":" and the
    // description.
    // A character that would move a field's end for a reader (a '.', ':' or
    // blank in the mnemonic, a ':' or blank in the units, a ':' in the
    // value, a control character anywhere) is written as '_'; `changes` gets
    // a line naming each field so changed.
    static QString FormatHeaderLine(const QString& mnemonic, const QString& units, const QString& value,
                                    const QString& description, QStringList* changes = nullptr);
    // Pads text on the left to width; a width of 0 or less puts one blank in
    // front. False when the text already has the width or more.
    static bool PadToWidth(QString& text, int width);

    // The depth written for a grid row.
    double OutputDepth(int row) const;
    int RowCount() const { return m_rows; }
    int ColumnCount() const { return m_columns; }
    double Cell(int column, int row) const { return m_grid[size_t(column)][size_t(row)]; }
    bool Increasing() const { return m_increasing; }
    const QString& Text() const { return m_text; }
    // The changes the well section's lines needed (see FormatHeaderLine).
    const QStringList& Changes() const { return m_changes; }

private:
    void writeLine(const QString& line);
    double lookupPoint(const std::vector<TLasSourceRow>& t, size_t& k, double x, bool closest) const;
    double lookupInterval(const std::vector<TLasSourceRow>& t, size_t& k, double x, bool closest) const;

    QString m_fileName;
    int m_valueDecimals = 2;
    int m_depthDecimals = 2;
    double m_start = 0;
    double m_stop = 0;
    double m_step = 0;
    bool m_increasing = false;
    bool m_positiveDepth = false;
    QString m_depthUnits;
    QString m_nullText;
    QString m_lineEnd = QStringLiteral("\r\n");
    int m_columns = 0;
    int m_rows = 0;
    int m_nextColumn = 1;
    std::vector<std::vector<double>> m_grid;
    QString m_text;
    QStringList m_changes;
    bool m_failed = false;
};

// The well-information rows of a mnemonic file (.csv): one line per row,
// fields mnemonic, data, description in comma-text form (a field holding a
// blank, a control character, a comma or a double quote is quoted, inner
// quotes doubled). Reading splits at commas and unquoted blanks and skips
// empty lines.
QString MnemonicLine(const QStringList& fields);
// The fields of a line of a well-information table; `wellFormed`, when
// given, says whether the line is one (no quotation mark inside a field it
// did not open, none left open).
QStringList SplitMnemonicLine(const QString& line, bool* wellFormed = nullptr);
bool SaveMnemonicFile(const QString& fileName, const QList<QStringList>& rows, QString* error = nullptr);
bool LoadMnemonicFile(const QString& fileName, QList<QStringList>& rows, QString* error = nullptr);

// What the editor's pages offer to the export: per page its index, entity
// type, entity names and column titles.
struct TLasPageInfo {
    int pageIndex = 0;
    int type = 0;
    QStringList entityNames;
    QStringList titles;
};
// The export list: curve, bar-graph, pattern-percent, multi-curve,
// interval-data, scale-bar and tadpole columns (types 7, 8, 9, 12, 17, 18,
// 32) of pages that carry entity names.
std::vector<TDataRec> BuildLasExportList(const QList<TLasPageInfo>& pages);

struct TLasExportOptions {
    QString fileName;
    QString depthUnits = QStringLiteral("FT");
    double start = 0;
    double stop = 0;
    double step = 1;
    QString nullText = QStringLiteral("-999.25");
    int depthDecimals = 2;
    int valueDecimals = 2;
    bool positiveDepth = false;
    bool crlf = true;
    bool closest = true;
    bool fixedWidths = false;
    int defaultWidth = 10;
    QList<QStringList> wellRows; // mnemonic, data, description
};
// Writes the selected items (their CurveLine and ColumnWidth set by the
// caller) as one LAS file: a depth item goes first, then every item's column
// resampled onto the grid. columnTexts(page, column) gives the texts of a
// page column from row 1 on. False with the message shown on failure.
bool ExportLas(const TLasExportOptions& options, std::vector<TDataRec> items,
               const std::function<QStringList(int page, int column)>& columnTexts);
