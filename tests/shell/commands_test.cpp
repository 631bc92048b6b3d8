/*
 * Exercises TCommands, which turns one program argument and the batch file it names into export
 * options. A TCommands is built from the argument, the whole command line and a starting
 * resolution. ClassifyParameter then tells what kind of argument it is, and ReadBatchFile goes
 * through the file line by line, filling option fields and collecting refused lines in Errors. The
 * fixture supplies the folder the batch file lives in and a responder that records the messages
 * shown, so tests can compare fields, Errors and messages. The last tests turn a read batch into
 * the debug report, and cover the free text functions.
 */
#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/RecordingResponder.h"

#include "foundation/Settings.h"
#include "platform/TextCodec.h"
#include "shell/Commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// A batch folder with a data file and a design in mixed case.
class CommandsTest : public ::testing::Test {
protected:
    // Relative names in a batch resolve against this folder because job.txt is written here.
    // QTemporaryDir removes it with the fixture, so nothing carries over between tests.
    QTemporaryDir dir;
    // Messages pile up over several read() calls in one test, so a test that counts them must
    // clear the list or count before the next read.
    test::ScopedRecordingResponder responder;

    void SetUp() override
    {
        // The capitals matter: a later test asks for WELL-A.DAT and expects this spelling back.
        WriteBytes(dir.filePath(QStringLiteral("Well-A.dat")), "SETUP: 0 100\r\n");
        WriteBytes(dir.filePath(QStringLiteral("Design.ldfx")), "<LDFX/>");
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Writes the batch file job.txt and reads it.
    TCommands read(const QByteArray& text, bool* ok = nullptr)
    {
        // Overwrites the job.txt of an earlier call. Together with the new TCommands below, this
        // lets one test read several batches without options leaking from one to the next.
        WriteBytes(path(QStringLiteral("job.txt")), text);
        // 96 is the starting Dpi, which stays in force when a DPI line is missing or refused. The
        // middle argument is plain text for the debug report; the path that is read comes from the
        // first.
        TCommands c(QStringLiteral("BATCH=") + path(QStringLiteral("job.txt")), QStringLiteral("Corvane7 BATCH=job.txt"),
                    96);
        // Has to come before ReadBatchFile, as it is the step that recognises the BATCH= argument.
        // EXPECT is used because the ASSERT macros return without a value and so don't compile in
        // a function that returns one.
        EXPECT_EQ(c.ClassifyParameter(), 0);
        const bool result = c.ReadBatchFile();
        if (ok)
            *ok = result;
        return c;
    }
    QStringList messageTexts() const { return responder.Texts(); }
};

} // namespace

TEST(CommandsClassify, ArgumentKinds)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("Log.qnt"));
    WriteBytes(existing, "x");
    struct Case { QString arg; int kind; QString rest; };
    // Kind 0 is a batch argument, 1 an existing file, 2 a Terravex= argument and -1 none of these.
    // The key matches in either case while the rest keeps its own, and the batch paths needn't
    // exist to be classified: "batch=/Jobs/A.txt" gives 0 and leaves "/Jobs/A.txt" in Parameter.
    const Case cases[] = {
        {QString(), -1, QString()},
        {QStringLiteral("batch=/Jobs/A.txt"), 0, QStringLiteral("/Jobs/A.txt")},
        {QStringLiteral("BATCH=c:\\jobs\\a.txt"), 0, QStringLiteral("c:\\jobs\\a.txt")},
        {QStringLiteral("Terravex=1"), 2, QStringLiteral("1")},
        {existing, 1, existing},
        {dir.filePath(QStringLiteral("missing.dat")), -1, dir.filePath(QStringLiteral("missing.dat"))},
    };
    for (const Case& c : cases) {
        TCommands cmd(c.arg, QString(), 96);
        EXPECT_EQ(cmd.ClassifyParameter(), c.kind) << c.arg.toStdString();
        EXPECT_EQ(cmd.Parameter, c.rest) << c.arg.toStdString();
    }
}

TEST_F(CommandsTest, DefaultsBeforeReading)
{
    // 150 differs from the 96 used elsewhere, so the Dpi check proves that the value comes from
    // the constructor and not from a fixed default.
    TCommands c(QString(), QString(), 150);
    EXPECT_EQ(c.Dpi, 150);
    // A value can be usable while valid is false: valid records whether the batch supplied the
    // option, and value already holds the default of 1.
    EXPECT_FLOAT_EQ(c.Pattern.value, 1.0f);
    EXPECT_FALSE(c.Pattern.valid);
    EXPECT_EQ(c.HtmlQuality, 80);
    EXPECT_EQ(c.BmpFormat, 6);
    EXPECT_EQ(c.JpegQuality, 80);
    EXPECT_EQ(c.PngCompression, 1);
    EXPECT_EQ(c.TiffCompression, 7);
    EXPECT_EQ(c.TiffFormat, 5);
    EXPECT_TRUE(c.MetafileHeader);
    EXPECT_TRUE(c.MetafileFooter);
}

TEST_F(CommandsTest, ValuesKeepTheirCaseAndResolveAgainstTheBatchFolder)
{
    // The folder has to exist before reading, since an output file whose folder is missing is
    // refused with an error.
    QDir(dir.path()).mkpath(QStringLiteral("Out Dir"));
    bool ok = false;
    // Covers keys in lower, mixed and upper case, values with and without quotes, both kinds of
    // slash, and relative as well as absolute paths.
    TCommands c = read("datafile=Well-A.dat\r\n"
                       "FormatFile=\"Design.ldfx\"\r\n"
                       "SAVEFILE=\"Out Dir\\Log\"\"1.qnt\"\r\n"
                       "png=Out Dir/Pic.PNG\r\n"
                       "TIFF=" + path(QStringLiteral("Abs.Tif")).toUtf8() + "\r\n",
                       &ok);
    EXPECT_TRUE(ok) << messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(c.DataFile.valid);
    EXPECT_EQ(QFileInfo(c.DataFile.path).fileName(), QStringLiteral("Well-A.dat"));
    EXPECT_TRUE(c.FormatFile.valid);
    // Quotes are dropped wherever they stand and the backslash becomes a slash: "Out
    // Dir\Log""1.qnt" turns into Out Dir/Log1.qnt, which is then placed under the batch folder.
    EXPECT_EQ(c.SaveFile.path, path(QStringLiteral("Out Dir/Log1.qnt")));
    EXPECT_EQ(c.PngFile.path, path(QStringLiteral("Out Dir/Pic.PNG")));
    // An absolute path is taken as it stands, without the batch folder in front.
    EXPECT_EQ(c.TiffFile.path, path(QStringLiteral("Abs.Tif")));
    // Writability is checked without leaving files behind.
    EXPECT_FALSE(QFileInfo::exists(c.SaveFile.path));
    EXPECT_FALSE(QFileInfo::exists(c.PngFile.path));
}

TEST_F(CommandsTest, ExistingOutputFilesAreNotTruncatedByReading)
{
    // Known content in the file shows up truncation as well as any bytes added by the check for
    // writability.
    WriteBytes(path(QStringLiteral("Keep.png")), "old picture");
    TCommands c = read("DATAFILE=Well-A.dat\nPNG=Keep.png\n");
    EXPECT_TRUE(c.PngFile.valid);
    EXPECT_EQ(ReadBytes(path(QStringLiteral("Keep.png"))), QByteArray("old picture"));
}

TEST_F(CommandsTest, InputFilesFoundWithoutRegardToCaseWhenNotAsWritten)
{
    TCommands c = read("DATAFILE=WELL-A.DAT\n");
    EXPECT_TRUE(c.DataFile.valid);
    // The stored path carries the spelling found on disk, not the one in the batch, so it can also
    // be opened where file names are case sensitive.
    EXPECT_EQ(c.DataFile.path, path(QStringLiteral("Well-A.dat")));
}

TEST_F(CommandsTest, ErrorsAreReportedAndReadingGoesOn)
{
    bool ok = true;
    // Ten lines give seven messages: the comment line, the empty line and the closing SCALE=25 are
    // silent. One refused line makes the result false but doesn't stop the lines after it from
    // being read.
    TCommands c = read(" DATAFILE=Well-A.dat\n"
                       ": a comment\n"
                       "\n"
                       "DATAFILE=nothere.dat\n"
                       "FORMATFILE=\n"
                       "SAVEFILE=\n"
                       "SCALE=abc\n"
                       "INCHES= T\n"
                       "PNG=no/such/folder/a.png\n"
                       "SCALE=25\n",
                       &ok);
    EXPECT_FALSE(ok);
    const QStringList m = messageTexts();
    // Must be an ASSERT, because m[0] to m[6] are indexed below and a shorter list would be read
    // past its end.
    ASSERT_EQ(m.size(), 7) << m.join(QLatin1Char('\n')).toStdString();
    // The blank before the key isn't trimmed, so the key isn't recognised. It is echoed too, hence
    // the two spaces after the colon.
    EXPECT_EQ(m[0], QStringLiteral("Invalid command:  DATAFILE=Well-A.dat"));
    EXPECT_EQ(m[1], QStringLiteral("Data file doesn't exist: ") + path(QStringLiteral("nothere.dat")));
    EXPECT_EQ(m[2], QStringLiteral("Invalid command: FORMATFILE="));
    EXPECT_EQ(m[3], QStringLiteral("Invalid command: SAVEFILE="));
    EXPECT_EQ(m[4], QStringLiteral("Invalid floating point value: abc"));
    // A boolean keeps its leading blank, so " T" is refused although CONTINUOUS=T is accepted in
    // another test. Numbers differ: "DPI= 150 " is read as 150.
    EXPECT_EQ(m[5], QStringLiteral("Invalid boolean value:  T"));
    EXPECT_EQ(m[6], QStringLiteral("Can't create the output file: ") + path(QStringLiteral("no/such/folder/a.png")));
    // Errors holds the same texts in the same order as the messages shown, so either can be used
    // to list what went wrong.
    EXPECT_EQ(c.Errors, m);
    EXPECT_FALSE(c.DataFile.valid);
    EXPECT_FALSE(c.PngFile.valid);
    // The refused SCALE=abc leaves no mark that would block the valid line further down.
    EXPECT_TRUE(c.Scale.valid);
    EXPECT_FLOAT_EQ(c.Scale.value, 25.0f);
    for (const plat::Message& msg : responder.messages)
        EXPECT_EQ(msg.kind, plat::MessageKind::Warning);
}

TEST_F(CommandsTest, MissingBatchFileIsAnIoError)
{
    // Built by hand because read() would create the batch file first.
    TCommands c(QStringLiteral("BATCH=") + path(QStringLiteral("none.txt")), QString(), 96);
    EXPECT_EQ(c.ClassifyParameter(), 0);
    EXPECT_FALSE(c.ReadBatchFile());
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text,
              QStringLiteral("I/O Error 2: Unable to find or open [%1].").arg(path(QStringLiteral("none.txt"))));
}

TEST_F(CommandsTest, BooleansFlagsAndIntegerClamps)
{
    // Two messages are expected from these fifteen lines, for DPI and HTMLQUALITY. The compression
    // and format numbers outside their sets are corrected silently.
    TCommands c = read("INCHES=yes\n"
                       "CONTINUOUS=T\n"
                       "HEADER=n\n"
                       "DISPLAYX\n"
                       "PRINTER=1\n"
                       "HTMLDISPLAY\n"
                       "DEPTH=pos+\n"
                       "ONE_PAGE\n"
                       "NO_METAFILE_HDR\n"
                       "PNG_COMPRESSION=5\n"
                       "TIFF_COMPRESSION=3\n"
                       "TIFF_FORMAT=9\n"
                       "DPI=fast\n"
                       "HTMLQUALITY=xx\n"
                       "JPEGQUALITY=55\n");
    EXPECT_TRUE(c.Inches.valid && c.Inches.value);
    EXPECT_TRUE(c.Header.valid);
    // CONTINUOUS and HEADER write the same field: T sets it to true, then n sets it to false.
    EXPECT_FALSE(c.Header.value); // the later line wins
    EXPECT_TRUE(c.Display);
    EXPECT_TRUE(c.Print);
    EXPECT_FALSE(c.HtmlDisplay); // no valid HTMLFILE
    EXPECT_TRUE(c.DepthGiven);
    // The plus sign may stand among other text: "pos+" counts as positive here, as a bare "+" does
    // in the report test, while "-" gives false.
    EXPECT_TRUE(c.PositiveDepth);
    EXPECT_TRUE(c.OnePage);
    EXPECT_FALSE(c.MetafileHeader);
    EXPECT_TRUE(c.MetafileFooter);
    // PNG compression 5 is brought down to 2, whereas TIFF compression 3 and TIFF format 9 go back
    // to their defaults, 7 and 5. A negative PNG compression isn't clamped but refused, as the
    // range test shows.
    EXPECT_EQ(c.PngCompression, 2);
    EXPECT_EQ(c.TiffCompression, 7);
    EXPECT_EQ(c.TiffFormat, 5);
    EXPECT_EQ(c.Dpi, 96);
    EXPECT_EQ(c.HtmlQuality, 80);
    EXPECT_EQ(c.BmpFormat, 6);
    EXPECT_EQ(c.JpegQuality, 55);
    // A resolution or a quality that is no number is refused naming the
    // key; the run keeps its value.
    ASSERT_EQ(responder.messages.size(), 2u);
    EXPECT_TRUE(responder.messages.front().text.contains(QStringLiteral("DPI value")));
    EXPECT_TRUE(responder.messages.back().text.contains(QStringLiteral("HTMLQUALITY value")));

    TCommands d = read("TIFF_COMPRESSION=-2\nTIFF_FORMAT=0\nDEPTH=-\nDPI= 150 \n");
    // Back at the default of 1, not the 2 set by the first batch, because read() builds a new
    // object.
    EXPECT_EQ(d.PngCompression, 1);
    EXPECT_EQ(d.TiffCompression, 7);
    // Zero is a valid TIFF format and must not be mistaken for a missing value.
    EXPECT_EQ(d.TiffFormat, 0);
    EXPECT_FALSE(d.PositiveDepth);
    EXPECT_EQ(d.Dpi, 150);
    // The text functions also accept numbers outside the known set and put the number into the
    // text.
    EXPECT_EQ(PngCompressionText(-1), QStringLiteral("Unknown (-1)"));
}

// Values beyond what the options dialogs take are refused naming the key;
// the run keeps the value it had. Values within the range are taken.
TEST_F(CommandsTest, ValuesBeyondTheirDialogsRangeAreRefusedNamingTheKey)
{
    const struct {
        const char* line;
        const char* key; // empty: taken
    } cases[] = {
        {"MARGIN=-5", "MARGIN"},          {"MARGIN=1e9", "MARGIN"},
        {"MARGIN=0", ""},                 {"MARGIN=0.5", ""},
        {"SCALE=0", "SCALE"},             {"SCALE=-100", "SCALE"},
        {"SCALE=250", ""},                {"PATTERN=0", "PATTERN"},
        {"PATTERN=2", ""},                {"JPEGQUALITY=-3", "JPEGQUALITY"},
        {"JPEGQUALITY=500", "JPEGQUALITY"}, {"JPEGQUALITY=0", "JPEGQUALITY"},
        {"JPEGQUALITY=100", ""},          {"HTMLQUALITY=101", "HTMLQUALITY"},
        {"HTMLQUALITY=1", ""},            {"BMPFORMAT=200", "BMPFORMAT"},
        {"BMPFORMAT=0", "BMPFORMAT"},     {"BMPFORMAT=7", ""},
        {"HTMLFORMAT=99", "HTMLFORMAT"},  {"HTMLFORMAT=1", ""},
        {"JPEGFORMAT=2", "JPEGFORMAT"},   {"JPEGFORMAT=0", ""},
        {"PNG_COMPRESSION=-1", "PNG_COMPRESSION"},
        // A text that is no whole number is refused as a number beyond the
        // range is: never taken as the default, never read in part.
        {"JPEGQUALITY=abc", "JPEGQUALITY"}, {"HTMLQUALITY=8x0", "HTMLQUALITY"},
        {"BMPFORMAT=", "BMPFORMAT"},        {"JPEGFORMAT=0,5", "JPEGFORMAT"},
        {"HTMLFORMAT=one", "HTMLFORMAT"},   {"JPEGQUALITY=1,000", "JPEGQUALITY"},
        {"PNG_COMPRESSION=z", "PNG_COMPRESSION"}, {"TIFF_COMPRESSION=abc", "TIFF_COMPRESSION"},
        {"TIFF_FORMAT=5.0", "TIFF_FORMAT"},
        {"DPI=abc", "DPI"},                 {"DPI=1,5", "DPI"},
        {"DPI=150 dpi", "DPI"},             {"DPI=", "DPI"},
        {"DPI=0", "DPI"},                   {"DPI=150", ""},
        // Numbers by the rule of the number fields: a lone ',' is the
        // decimal point, and nothing groups digits.
        {"SCALE=2,5", ""},                  {"SCALE=1,234.5", "floating point"},
        {"MARGIN=0,25", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Cleared so that the message check at the end of the pass can't be met by a message from
        // an earlier case.
        responder.messages.clear();
        bool ok = false;
        const TCommands t = read(QByteArray(c.line) + "\n", &ok);
        // An empty key marks a line that must be accepted; for it, the absence of errors is all
        // the loop checks.
        if (!*c.key) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(t.Errors.isEmpty()) << t.Errors.join("\n").toStdString();
            continue;
        }
        EXPECT_FALSE(ok);
        ASSERT_EQ(t.Errors.size(), 1);
        // Out-of-range messages read "<key> value", but a float that can't be parsed is reported
        // by type, as in "Invalid floating point value". The row for SCALE=1,234.5 therefore has
        // "floating point" in place of a key.
        EXPECT_TRUE(t.Errors[0].contains(QString::fromLatin1(c.key) + " value")) << t.Errors[0].toStdString();
        if (QByteArray(c.key) != "floating point") {
            // The message must quote the text after the first '=', such as "8x0". For "DPI=" that
            // text is empty, and every string contains the empty string, so this check then passes
            // by itself.
            EXPECT_TRUE(t.Errors[0].contains(QString::fromLatin1(c.line).section('=', 1))) << t.Errors[0].toStdString();
        }
        EXPECT_TRUE(messageTexts().contains(t.Errors[0]));
        // The run's value stays what it was.
        const TCommands fresh = read("\n");
        // For these two options a refusal shows in valid staying false; the ones below are
        // compared by value with the untouched defaults.
        EXPECT_EQ(t.Margin.valid, false);
        EXPECT_EQ(t.Scale.valid, false);
        EXPECT_EQ(t.Pattern.value, fresh.Pattern.value);
        EXPECT_EQ(t.JpegQuality, fresh.JpegQuality);
        EXPECT_EQ(t.Dpi, fresh.Dpi);
        EXPECT_EQ(t.HtmlQuality, fresh.HtmlQuality);
        EXPECT_EQ(t.BmpFormat, fresh.BmpFormat);
        EXPECT_EQ(t.HtmlFormat, fresh.HtmlFormat);
        EXPECT_EQ(t.JpegFormat, fresh.JpegFormat);
        EXPECT_EQ(t.PngCompression, fresh.PngCompression);
        EXPECT_EQ(t.TiffCompression, fresh.TiffCompression);
        EXPECT_EQ(t.TiffFormat, fresh.TiffFormat);
    }
    bool ok = false;
    // The loop shows merely that a comma is accepted; these two lines show that it is read as the
    // decimal point, 2,5 becoming 2.5 and not 25 or 2.
    EXPECT_FLOAT_EQ(read("SCALE=2,5\n", &ok).Scale.value, 2.5f);
    EXPECT_FLOAT_EQ(read("MARGIN=0,25\n", &ok).Margin.value, 0.25f);
}

TEST_F(CommandsTest, DebugReportFirstLinesAndDefaults)
{
    // These settings fill the second half of the report, which lists what the batch left open:
    // format file, header, units and pattern density. CompileScale and CompileHeaderMargin don't
    // appear there because the batch gives SCALE and MARGIN.
    TLogEdRecord s;
    s.FilesFormat = QStringLiteral("/sys/lithology1.ldfx");
    s.CompileScale = 50;
    s.Continuous = true;
    s.CompileHeaderMargin = 0.25;
    s.CompileUnitInchs = false;
    s.CompilePatternDensity = 1.5;
    TCommands c = read("DATAFILE=Well-A.dat\n"
                       "SCALE=0.1\n"
                       "MARGIN=0.5\n"
                       "TOP=10\n"
                       "HTMLFILE=page.html\n"
                       "HTMLFORMAT=1\n"
                       "DEPTH=+\n"
                       "PRINT\n"
                       "EMF=log.emf\n"
                       "NO_METAFILE_FTR\n"
                       "BITMAP=log.bmp\n"
                       "BMPFORMAT=4\n"
                       "JPEG=log.jpg\n"
                       "PNG=log.png\n"
                       "TIFF=log.tif\n"
                       "TIFF_COMPRESSION=5\n"
                       "TIFF_FORMAT=2\n");
    c.CommandLine = QStringLiteral("Corvane7 BATCH=job.txt");
    const QStringList lines = c.DebugReportLines(s);
    // Order is the report's own, not the batch's: TOP is read after MARGIN but printed before
    // SCALE. Each rule is as long as the line above it, 13 + 22 characters for the command line
    // and 29 for the heading. Scale is held as a float, so 0.1 prints with 15 digits as
    // 0.100000001490116. Defaults such as HTML quality 80 are listed along with their file.
    const QStringList expected = {
        QStringLiteral("Batch File = Corvane7 BATCH=job.txt"),
        QString(13 + 22, QLatin1Char('-')),
        QStringLiteral("Data Filename   =  ") + path(QStringLiteral("Well-A.dat")),
        QStringLiteral("Top Depth       =  10"),
        QStringLiteral("Scale           =  0.100000001490116"),
        QStringLiteral("Header Margin   =  0.50"),
        QStringLiteral("HTML Name       =  ") + path(QStringLiteral("page.html")),
        QStringLiteral("HTML Quality    =  80"),
        QStringLiteral("HTML Format     =  Gray Scale - 8 bit"),
        QStringLiteral("DEPTH           =  Y"),
        QStringLiteral("PRINT"),
        QStringLiteral("EMF Name        =  ") + path(QStringLiteral("log.emf")),
        QStringLiteral("  Metafile - Plot Header"),
        QStringLiteral("  Metafile - Don't Plot Footer"),
        QStringLiteral("BMP Name        =  ") + path(QStringLiteral("log.bmp")),
        QStringLiteral("  Format = 15 bit"),
        QStringLiteral("JPG Name        =  ") + path(QStringLiteral("log.jpg")),
        QStringLiteral("  Quality       =  80"),
        QStringLiteral("  Format        =  Color - 24 bit"),
        QStringLiteral("PNG Name        =  ") + path(QStringLiteral("log.png")),
        QStringLiteral("  Compression   =  Medium"),
        QStringLiteral("Tiff Name        =  ") + path(QStringLiteral("log.tif")),
        QStringLiteral("  Compression   =  ZLib"),
        QStringLiteral("  Pixel Format  =  Gray 236"),
        QString(),
        QStringLiteral("Corvane Default Settings Used"),
        QString(29, QLatin1Char('-')),
        QStringLiteral("Format File     - /sys/lithology1.ldfx"),
        QStringLiteral("Header          - Y"),
        QStringLiteral("Units           - Centimeters"),
        QStringLiteral("Pattern Density - 1.5"),
    };
    EXPECT_EQ(lines, expected);
}

// The report names each export by the file written: a name that does not
// tell the export's kind gets the kind's extension.
TEST_F(CommandsTest, DebugReportNamesTheFilesWritten)
{
    TLogEdRecord s;
    TCommands c = read("DATAFILE=Well-A.dat\n"
                       "HTMLFILE=page.jpg\n"
                       "WMF=log\n"
                       "EMF=log.wmf\n"
                       "BITMAP=log.png\n"
                       "JPEG=log.bmp\n"
                       "PNG=log.PNG\n"
                       "TIFF=log.tiff\n");
    const QStringList lines = c.DebugReportLines(s);
    // A missing or foreign extension is added to, not replaced: page.jpg becomes page.jpg.html.
    // That keeps EMF=log.wmf, written as log.wmf.emf, apart from WMF=log, written as log.wmf.
    // Extensions match in any case shown here, so log.PNG stays, and log.tiff is accepted as well.
    for (const auto& [line, file] : {std::pair{"HTML Name       =  ", "page.jpg.html"},
                                     std::pair{"WMF Name        =  ", "log.wmf"},
                                     std::pair{"EMF Name        =  ", "log.wmf.emf"},
                                     std::pair{"BMP Name        =  ", "log.png.bmp"},
                                     std::pair{"JPG Name        =  ", "log.bmp.jpg"},
                                     std::pair{"PNG Name        =  ", "log.PNG"},
                                     std::pair{"Tiff Name        =  ", "log.tiff"}})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line) + path(QString::fromLatin1(file)))) << line << file;
}

TEST_F(CommandsTest, DebugReportIsWrittenAnewAndTakesEntries)
{
    // Longer than the new report's opening on purpose: text left over from an overwrite without
    // truncation would be found below.
    WriteBytes(path(QStringLiteral("Report.txt")), "old report that is much longer than the new one ...\r\n");
    TCommands c = read("DATAFILE=Well-A.dat\nDEBUG=Report.txt\nBOGUS\n");
    EXPECT_TRUE(c.DebugGiven);
    TLogEdRecord s;
    ASSERT_TRUE(c.WriteDebugReport(s));
    // Comes after WriteDebugReport, which starts the file anew and would wipe out an entry added
    // earlier.
    c.AppendDebugEntry(QStringLiteral("The end."));
    QStringList lines;
    ASSERT_TRUE(plat::ReadTextLines(path(QStringLiteral("Report.txt")), lines, plat::kTextRead));
    // Guards the mid() below, whose start would be negative with fewer than six lines.
    ASSERT_GE(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Batch File = ")));
    EXPECT_FALSE(lines.join(QString()).contains(QStringLiteral("old report")));
    // An entry takes three lines: a blank, a rule of 83 '=' and the text. The error for BOGUS, met
    // while reading, gets its own entry ahead of the one appended afterwards.
    EXPECT_EQ(lines.mid(lines.size() - 6),
              (QStringList{QString(), QString(83, QLatin1Char('=')), QStringLiteral("Invalid command: BOGUS"), QString(),
                           QString(83, QLatin1Char('=')), QStringLiteral("The end.")}));
    // Checked on the raw bytes, since a list of lines can't show whether the last one ends in CR
    // LF.
    EXPECT_TRUE(ReadBytes(path(QStringLiteral("Report.txt"))).endsWith("The end.\r\n"));
}

TEST(CommandsText, JoinCommandLineQuotesBlanks)
{
    // An argument with a blank is quoted as a whole, key included, while one without a blank stays
    // bare.
    EXPECT_EQ(JoinCommandLine({QStringLiteral("/opt/Corvane7"), QStringLiteral("BATCH=my job.txt")}),
              QStringLiteral("/opt/Corvane7 \"BATCH=my job.txt\""));
    EXPECT_EQ(BmpFormatText(0), QStringLiteral("error"));
    EXPECT_EQ(TiffCompressionText(3), QStringLiteral("Unknown (3)"));
    EXPECT_EQ(TiffFormatText(5), QStringLiteral("True Color"));
}
