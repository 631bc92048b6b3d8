#pragma once
// Borehole files of the modelling product: tagged text blocks (<LITHOLOGY>
// ... </LITHOLOGY>) whose TAB-separated lines become the rows of the data
// pages of their tags; the location values go to SETUP and edit texts, the
// comments to the document's comments.

#include "foundation/DataFileLines.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

class TDataDocument;

// A borehole file that cannot be imported; what() names the file.
class EBoreholeFileError : public std::runtime_error {
public:
    explicit EBoreholeFileError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class TImportBHFile {
public:
    // Reads every line of the file by the data file's line rules (line ends,
    // UTF-16 with its byte-order mark, UTF-8, Windows-1252). Throws
    // EBoreholeFileError naming the file when it cannot be read, holds a NUL
    // byte or a line past the limit, ends in the middle of a line (the last
    // line has no line end and closes no block), or holds no lines ("<file>
    // \r\n\r\nEmpty file, nothing to import."). `unitInches` is the
    // settings' COMPILE "Unit Inchs".
    TImportBHFile(const QString& fileName, bool unitInches);

    QStringList Lines;
    int LineIndex = 0;
    // The lines NextBlock passed over: text outside the blocks, and the
    // lines of a block whose tag the import does not know.
    std::vector<TPassedLine> Passed;
    // The line number (from 1) of the first line of the block NextBlock
    // returned last.
    int BlockFirstLine = 0;
    // The block NextBlock read last ran to the end of the file without its
    // closing line: the file was cut short.
    bool LastBlockOpen = false;
    QString FileName;
    QString Folder; // with a trailing separator
    // 1.0 for inches, 2.54 for centimetres: scales the lengths the import
    // makes up (symbol sizes, pattern widths).
    double LengthUnitFactor = 1.0;

    // The next block from LineIndex: its tag name and lines when the tag is
    // known, nothing for an unknown tag or when no block is left; atEnd when
    // LineIndex has reached the end of the file.
    std::optional<QStringList> NextBlock(QString& tagName, bool& atEnd);

    static int TagPageType(const QString& tagName, int& index);
    static bool IsKnownTag(const QString& tagName);
    // The title row and column count of a Multi-Curve (17) or Multi-Interval
    // (18) page from the column-title file beside the borehole file; throws
    // EBoreholeFileError when that file cannot be read. Each title file is
    // read once an import, however many blocks it serves.
    int ColumnTitles(int pageType, QStringList& titles) const;

    static QStringList SplitAllFields(const QString& line);

private:
    // The lines of the title files read so far, by page type.
    mutable std::map<int, QStringList> m_titleLines;
    QStringList readColumnTitleLines(int pageType) const;

public:
    QStringList SplitSymbolRow(const QString& line) const;
    static QStringList SplitBitmapRow(const QString& line);
    QStringList SplitPatternWellRow(const QString& line) const;
    static QStringList SplitPatternBarRow(const QString& line);
    static QStringList SplitWaterRow(const QString& line);
    static QStringList SplitFirstFive(const QString& line);
};

// What one borehole-file import did.
struct TBoreholeImportResult {
    int blocks = 0;             // blocks placed
    QStringList skipped;        // tags of missing or empty blocks
    // The lines passed over: text outside the blocks, the lines of blocks
    // of unknown tags, the lines after the first of a one-value block, and a
    // location value that is not a number. They are named in one warning.
    std::vector<TPassedLine> passed;
};

// Imports the file into the document (normally a new, empty one): SETUP
// start depth 0, every block placed on its page, the file name added to the
// comments. Throws EBoreholeFileError with nothing changed when the file is
// refused (see TImportBHFile), was cut short inside a block (the last block
// has no closing line), holds no block the import knows, or a column-title
// file is missing.
TBoreholeImportResult ImportBoreholeIntoDocument(TDataDocument& doc, const QString& fileName, bool unitInches);
