#pragma once
// Borehole files of the modelling product: tagged text blocks (<LITHOLOGY>
// ... </LITHOLOGY>) whose TAB-separated lines become the rows of the data
// pages of their tags; the location values go to SETUP and edit texts, the
// comments to the document's comments.

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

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
    // Reads every line of the file; a file without lines (or one that cannot
    // be read) throws EBoreholeFileError ("<file>\r\n\r\nEmpty file, nothing
    // to import."). `unitInches` is the settings' COMPILE "Unit Inchs".
    TImportBHFile(const QString& fileName, bool unitInches);

    QStringList Lines;
    int LineIndex = 0;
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
    // EBoreholeFileError when that file cannot be read.
    int ColumnTitles(int pageType, QStringList& titles) const;

    static QStringList SplitAllFields(const QString& line);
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
};

// Imports the file into the document (normally a new, empty one): SETUP
// start depth 0, every block placed on its page, the file name added to the
// comments. Throws EBoreholeFileError with nothing changed when the file is
// empty or a column-title file is missing.
TBoreholeImportResult ImportBoreholeIntoDocument(TDataDocument& doc, const QString& fileName, bool unitInches);
