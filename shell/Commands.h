#pragma once
// The command line of Corvane7 and its batch command files.
//
// The program looks only at its first argument: "BATCH=" followed by the path
// of a batch command file, the path of a file to open, or the obsolete
// "TERRAVEX=" request, which is refused. A batch command file holds lines
// "KEYWORD=value" that name one data file, how to compile it and what to make
// of the compiled log. TCommands classifies the argument, reads the batch
// file and writes the DEBUG report of a batch run.
//
// Keywords and the letters of boolean values are compared without regard to
// case; every other value keeps the case it was written in, so paths work on
// a case-sensitive file system. A relative path resolves against the batch
// file's folder ('\' and '/' both separate folders), an absolute one is taken
// as it is. Output files are only checked for writability while the file is
// read: an existing file is never truncated before the run writes it.

#include <QString>
#include <QStringList>
#include <cstdint>

struct TLogEdRecord;

class TCommands {
public:
    // An input or output file value.
    struct FileValue {
        QString path;
        bool valid = false;
    };
    // A number held in single precision, as the report shows it.
    struct FloatValue {
        float value = 0;
        bool valid = false;
    };
    struct BoolValue {
        bool value = false;
        bool valid = false;
    };

    // `parameter`: the program's first argument (empty: none). `commandLine`:
    // the program's whole command line as the report's first line shows it.
    // `resolution`: the settings' EXPORT "Resolution", the DPI default.
    TCommands(const QString& parameter, const QString& commandLine, int resolution);

    // -1 no usable argument, 0 batch request, 1 an existing file, 2 refused.
    int ClassifyParameter();
    // Reads the batch command file named by Parameter. True when it was
    // opened and every line was valid; every problem has been shown through
    // the message routine and is kept in Errors.
    bool ReadBatchFile();

    // Path resolution against the batch folder.
    QString MakeAbsolute(const QString& value) const;
    // Blanks trimmed, then a double quote at the very start and one at the
    // very end removed.
    static QString StripQuotes(const QString& value);
    // True when the file can be written: an existing file passes the
    // writer's checks, a new one is created exclusively and removed again.
    // An existing target the writer refuses (read-only, not a regular file)
    // gives the writer's reason, naming it, in `refused`.
    static bool CanCreateFile(const QString& path, QString* refused = nullptr);

    // The DEBUG report's lines (the report as written right after reading).
    QStringList DebugReportLines(const TLogEdRecord& settings) const;
    // Creates the report file anew with those lines; false, with the
    // writer's reason naming the file in `why`, when it cannot.
    bool WriteDebugReport(const TLogEdRecord& settings, QString* why = nullptr);
    // Appends an entry to the report: an empty line, 83 '=' and the line.
    // Nothing happens without DEBUG.
    void AppendDebugEntry(const QString& line);

    // True when any output of the run (SAVEFILE, HTMLFILE, PRINT, DISPLAY,
    // BITMAP, JPEG, PNG, TIFF, WMF, EMF) is asked for.
    bool AnyOutput() const;
    // True when any output other than SAVEFILE is asked for.
    bool AnyViewerOutput() const;

    // The argument text: after classification without its "BATCH=" or
    // "TERRAVEX=" prefix.
    QString Parameter;
    QString CommandLine;
    // The batch file's folder, ending with '/'.
    QString BatchFolder;
    // Every message the reading produced, in order.
    QStringList Errors;

    FileValue DataFile, FormatFile, DebugFile;
    FileValue SaveFile, HtmlFile, WmfFile, EmfFile, BitmapFile, JpegFile, PngFile, TiffFile;
    FloatValue Scale, Margin, Top, Bottom;
    FloatValue Pattern{1.0f, false};
    BoolValue Inches, Header;
    bool DepthGiven = false;
    bool PositiveDepth = false;
    bool DebugGiven = false;
    bool Display = false;
    bool HtmlDisplay = false;
    bool Print = false;
    bool OnePage = false;
    bool MetafileHeader = true;
    bool MetafileFooter = true;
    std::uint8_t HtmlFormat = 0;
    std::uint8_t BmpFormat = 6;
    std::uint8_t JpegFormat = 0;
    std::int32_t HtmlQuality = 80;
    std::int32_t JpegQuality = 80;
    std::int32_t Dpi = 96;
    std::int32_t PngCompression = 1;
    std::int32_t TiffCompression = 7;
    std::int32_t TiffFormat = 5;

private:
    void error(const QString& text);
    bool readLine(const QString& line);
    // Resolves a file value's name; false (after the error) when it is empty.
    bool startFileValue(FileValue& v, const QString& keyword, const QString& value, const QString& name);
    void inputFile(FileValue& v, const QString& keyword, const QString& value, const QString& missingText,
                   bool mustExist);
    void outputFile(FileValue& v, const QString& keyword, const QString& value);
    void floatValue(FloatValue& v, const QString& value);
    void boolValue(BoolValue& v, const QString& value);
};

// The texts the report and the run use for the codes of the batch file.
QString BmpFormatText(int code);    // "1 bit (B/W)" .. "32 bit", "error"
QString PngCompressionText(int code); // "Low", "Medium", "High", "Unknown (n)"
QString TiffCompressionText(int code);
QString TiffFormatText(int code);

// The program's whole command line as one text: the program path and the
// arguments, each argument holding a blank enclosed in double quotes.
QString JoinCommandLine(const QStringList& arguments);
