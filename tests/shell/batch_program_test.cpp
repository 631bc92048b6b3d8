// Runs the built Corvane7 with "BATCH=" command files as scripts do, and
// checks what it writes and how it ends.
#include <gtest/gtest.h>

#include "support/FullTmpfs.h"

#include "support/FileBytes.h"

#include "foundation/Settings.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/stat.h>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

const QString kProgram = QStringLiteral(CORVANE_BINARY_DIR "/bin/Corvane7");
const QString kSample = QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat");

struct BatchRun {
    int exitCode = -1;
    bool finished = false;
    QByteArray errors;
};

class BatchProgramTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString home;
    QString jobs;
    QString tempRoot; // the program's TMPDIR when set

    void SetUp() override
    {
        home = dir.filePath(QStringLiteral("home"));
        jobs = dir.filePath(QStringLiteral("Mixed Case/Jobs"));
        QDir().mkpath(home);
        QDir().mkpath(jobs + QStringLiteral("/Out Dir"));
        ASSERT_TRUE(QFile::copy(kSample, jobs + QStringLiteral("/Well-A.dat")));
    }
    QString job(const QString& name) const { return jobs + QLatin1Char('/') + name; }

    BatchRun run(const QByteArray& batchText, const QString& batchName = QStringLiteral("Job.txt"), bool printer = false,
                 int limitMs = 120000)
    {
        WriteBytes(job(batchName), batchText);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY", "CORVANE_UNATTENDED"})
            env.remove(QString::fromLatin1(v));
        env.insert("HOME", home);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("CORVANE_SCREEN", "1920x1080@96");
        if (!printer)
            env.insert("CORVANE_NO_PRINTER", "1");
        if (!tempRoot.isEmpty())
            env.insert("TMPDIR", tempRoot);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kProgram, {QStringLiteral("BATCH=") + job(batchName)});
        BatchRun r;
        r.finished = p.waitForFinished(limitMs);
        if (!r.finished) {
            p.kill();
            p.waitForFinished(10000);
        }
        r.exitCode = p.exitCode();
        r.errors = p.readAllStandardError();
        return r;
    }
    QStringList reportLines(const QString& name = QStringLiteral("Out Dir/Report.txt")) const
    {
        QStringList lines;
        plat::ReadTextLines(job(name), lines, plat::kTextRead);
        return lines;
    }
    QString settingsFile() const { return home + QStringLiteral("/Documents/Corvane 7/System/Corvane 7.ini"); }
    QString executionLog() const { return home + QStringLiteral("/Documents/Corvane 7/System/Corvane7.LOG"); }
};

QSize pictureSize(const QString& file)
{
    QImageReader r(file);
    return r.size();
}

} // namespace

TEST_F(BatchProgramTest, EveryOutputIsWrittenAndTheProgramEndsWithStatusZero)
{
    const BatchRun r = run("DATAFILE=Well-A.dat\r\n"
                           "SAVEFILE=Out Dir/Well-A.qnt\r\n"
                           "PNG=Out Dir/Well-A.png\r\n"
                           "TIFF=Out Dir/Well-A.tif\r\n"
                           "JPEG=Out Dir/Well-A.jpg\r\n"
                           "BITMAP=Out Dir/Well-A.bmp\r\n"
                           "EMF=Out Dir/Well-A.emf\r\n"
                           "WMF=Out Dir/Well-A.wmf\r\n"
                           "HTMLFILE=Out Dir/Well-A.html\r\n"
                           "DPI=150\r\n"
                           "DEBUG=Out Dir/Report.txt\r\n");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QString out = job(QStringLiteral("Out Dir/"));
    EXPECT_TRUE(ReadBytes(out + "Well-A.png").startsWith("\x89PNG"));
    EXPECT_TRUE(ReadBytes(out + "Well-A.tif").startsWith("II*"));
    EXPECT_TRUE(ReadBytes(out + "Well-A.jpg").startsWith("\xFF\xD8"));
    EXPECT_TRUE(ReadBytes(out + "Well-A.bmp").startsWith("BM"));
    EXPECT_EQ(ReadBytes(out + "Well-A.emf").mid(40, 4), QByteArray(" EMF"));
    EXPECT_TRUE(ReadBytes(out + "Well-A.wmf").startsWith("\xD7\xCD\xC6\x9A"));
    EXPECT_TRUE(ReadBytes(out + "Well-A.html").startsWith("<TABLE"));
    EXPECT_TRUE(QFileInfo::exists(out + "Well-A_page_0001.jpg"));
    EXPECT_GT(QFileInfo(out + "Well-A.qnt").size(), 1000);
    // A page of 8.5 x 11 inches at 150 pixels per inch.
    EXPECT_EQ(pictureSize(out + "Well-A.png"), QSize(1275, 1650));
    EXPECT_EQ(pictureSize(out + "Well-A.jpg"), QSize(1275, 1650));
    // The HTML page's pictures keep the resolution of the settings.
    EXPECT_EQ(pictureSize(out + "Well-A_page_0001.jpg"), QSize(816, 1056));

    const QStringList report = reportLines();
    ASSERT_GE(report.size(), 4);
    EXPECT_EQ(report[0], QStringLiteral("Batch File = ") + kProgram + QStringLiteral(" \"BATCH=") + job("Job.txt")
                             + QStringLiteral("\""));
    EXPECT_EQ(report[1], QString(13 + report[0].size() - 13, QLatin1Char('-')));
    EXPECT_EQ(report[2], QStringLiteral("Data Filename   =  ") + job("Well-A.dat"));
    EXPECT_EQ(report[3], QStringLiteral("QNT Name        =  ") + out + "Well-A.qnt");
    EXPECT_TRUE(report.contains(QStringLiteral("Corvane Default Settings Used")));
}

// A SCALE that makes a log of thousands of pages: printing and the HTML
// page's pictures are refused above the bound, the single pictures and the
// SAVEFILE are still written, and the run ends with a failure.
TEST_F(BatchProgramTest, ALogOfMorePagesThanTheBoundIsNeitherPrintedNorWrittenAsPagePictures)
{
    const BatchRun r = run("DATAFILE=Well-A.dat\nTOP=0\nBOTTOM=-40000\nSCALE=1\n"
                           "SAVEFILE=Out Dir/Long.qnt\nHTMLFILE=Out Dir/Long.html\nPNG=Out Dir/Long.png\nPRINT\n",
                           QStringLiteral("Job.txt"), true);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains("page pictures for at most 1000 pages")) << r.errors.toStdString();
    const QString out = job(QStringLiteral("Out Dir/"));
    EXPECT_FALSE(QFileInfo::exists(out + "Long.html"));
    EXPECT_FALSE(QFileInfo::exists(out + "Long_page_0001.jpg"));
    EXPECT_FALSE(QFileInfo::exists(out + "Long.pdf"));
    EXPECT_TRUE(ReadBytes(out + "Long.png").startsWith("\x89PNG"));
    EXPECT_GT(QFileInfo(out + "Long.qnt").size(), 1000);
}

TEST_F(BatchProgramTest, TheDepthCheckEndsTheRunWithAFailure)
{
    WriteBytes(job("Out Dir/Keep.png"), "an older picture");
    const BatchRun r = run("DATAFILE=Well-A.dat\nTOP=10\nBOTTOM=20\nPNG=Out Dir/Keep.png\nDEBUG=Out Dir/Report.txt\n");
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.exitCode, 0);
    const QStringList report = reportLines();
    ASSERT_GE(report.size(), 3);
    EXPECT_EQ(report.last(), QStringLiteral("The Boring Top Depth [10.00] is lower than the Bottom Depth [20.00]."));
    EXPECT_EQ(report[report.size() - 2], QString(83, QLatin1Char('=')));
    EXPECT_TRUE(r.errors.contains("The Boring Top Depth [10.00]")) << r.errors.toStdString();
    // The run stopped before exporting: the older file is whole.
    EXPECT_EQ(ReadBytes(job("Out Dir/Keep.png")), QByteArray("an older picture"));
}

TEST_F(BatchProgramTest, FailuresOfTheBatchFileGiveANonZeroStatus)
{
    WriteBytes(job("Out Dir/Keep.qnt"), "an older log");
    BatchRun r = run("SAVEFILE=Out Dir/Keep.qnt\nDEBUG=Out Dir/Report.txt\n");
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.errors.contains("The command line parameters must include the Data file name."));
    EXPECT_TRUE(reportLines().contains(QStringLiteral("The command line parameters must include the Data file name.")));
    EXPECT_EQ(ReadBytes(job("Out Dir/Keep.qnt")), QByteArray("an older log"));

    // A misspelt keyword is reported; the outputs asked for are still made.
    r = run("DATAFILE=Well-A.dat\nPNGFILE=x.png\nSAVEFILE=Out Dir/Other.qnt\n", QStringLiteral("Second.TXT"));
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.errors.contains("Invalid command: PNGFILE=x.png"));
    EXPECT_GT(QFileInfo(job("Out Dir/Other.qnt")).size(), 1000);

    r = run("DATAFILE=Well-A.dat\nSAVEFILE=Out Dir/Third.qnt\n", QStringLiteral("Third.txt"));
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
}

TEST_F(BatchProgramTest, ARunKeepsItsSettingsToItself)
{
    BatchRun r = run("DATAFILE=Well-A.dat\nSAVEFILE=Out Dir/A.qnt\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QByteArray before = ReadBytes(settingsFile());
    ASSERT_FALSE(before.isEmpty());
    r = run("DATAFILE=Well-A.dat\nSAVEFILE=Out Dir/B.qnt\nSCALE=25\nINCHES=N\nCONTINUOUS=Y\nTOP=0\nBOTTOM=-50\nDPI=200\nPNG=Out Dir/B.png\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(ReadBytes(settingsFile()), before);
}

TEST_F(BatchProgramTest, PrintGoesToThePdfPrinterAndDisplayNeedsADisplay)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has print queues; the batch run would print on them";
    const BatchRun r = run("DATAFILE=Well-A.dat\nSAVEFILE=Out Dir/Printed.qnt\nPRINT\nDISPLAY\n", QStringLiteral("Job.txt"),
                           true);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(ReadBytes(job("Out Dir/Printed.pdf")).startsWith("%PDF"));
    EXPECT_TRUE(r.errors.contains("DISPLAY needs a display"));
    EXPECT_GT(QFileInfo(job("Out Dir/Printed.qnt")).size(), 1000);
}

// A data page that the store refuses is in the DEBUG report once, in the
// report's form, after one rule; the message box does not add it again.
TEST_F(BatchProgramTest, ADataPageErrorIsReportedOnce)
{
    WriteBytes(job("Bad.dat"), "SETUP:\t0\t-20\t0\t0\t0\r\n"
                               "LITH:\tLITHOLOGY\r\n"
                               "0\t-5\tsand\r\n"
                               "Sand.^0/1/0\r\n"
                               "-5x\t-10\tclay\r\n"
                               "Clay.^0/1/0\r\n"
                               "END-DATA:\r\n"
                               "END-LOG:\r\n");
    const BatchRun r = run("DATAFILE=Bad.dat\nPNG=Out Dir/Bad.png\nDEBUG=Out Dir/Report.txt\n");
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.exitCode, 0);
    const QString report = QString::fromLatin1(ReadBytes(job("Out Dir/Report.txt")));
    EXPECT_EQ(report.count(QString(83, QLatin1Char('='))), 1) << report.toStdString();
    EXPECT_EQ(report.count(QStringLiteral("Invalid number in the depth column.")), 1) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("ERROR: Invalid number in the depth column.\r\tFile: ") + job("Bad.dat") +
                                QStringLiteral("\r\tSection: LITHOLOGY\r\tLine number: 2 Column: 1")))
        << report.toStdString();
    EXPECT_FALSE(QFileInfo::exists(job("Out Dir/Bad.png")));
}

// A compile that fails (a design that cannot be read, depths beyond the
// bound) leaves an existing SAVEFILE as it was; one that succeeds replaces
// it.
TEST_F(BatchProgramTest, AFailedCompileKeepsTheOldSaveFile)
{
    WriteBytes(job("Out Dir/Keep.qnt"), "an older log");
    WriteBytes(job("Broken.ldfx"), "<not a design");
    struct Case {
        const char* name;
        QByteArray lines;
        const char* message; // on standard error
    };
    const Case cases[] = {
        {"broken design", "FORMATFILE=Broken.ldfx\n", ""},
        {"depth beyond the bound", "TOP=0\nBOTTOM=-2000000\n", "lie beyond 1000000 depth units"},
        {"paper beyond the bound", "TOP=0\nBOTTOM=-900000\nSCALE=1\n",
         "the longest log that can be compiled is 100000 inches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchRun r = run("DATAFILE=Well-A.dat\nSAVEFILE=Out Dir/Keep.qnt\n" + c.lines);
        ASSERT_TRUE(r.finished);
        EXPECT_NE(r.exitCode, 0) << r.errors.toStdString();
        EXPECT_TRUE(r.errors.contains(c.message)) << r.errors.toStdString();
        EXPECT_EQ(ReadBytes(job("Out Dir/Keep.qnt")), QByteArray("an older log"));
        // Nothing of the failed compile is left beside it.
        EXPECT_EQ(QDir(job("Out Dir")).entryList(QDir::Files), QStringList{"Keep.qnt"});
    }

    BatchRun r = run("DATAFILE=Well-A.dat\nSAVEFILE=Out Dir/Keep.qnt\n");
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_GT(QFileInfo(job("Out Dir/Keep.qnt")).size(), 1000);
    EXPECT_EQ(QDir(job("Out Dir")).entryList(QDir::Files), QStringList{"Keep.qnt"});
}

// A compiled log and the pictures of a batch run get a document's
// permissions (read and write for the owner, read for the others, less the
// umask), not the private ones of the log's working file.
TEST_F(BatchProgramTest, TheCompiledLogGetsADocumentsPermissions)
{
    const BatchRun r = run("DATAFILE=Well-A.dat\nSAVEFILE=Out Dir/Well-A.qnt\nPNG=Out Dir/Well-A.png\n");
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const mode_t mask = ::umask(022);
    ::umask(mask);
    for (const char* name : {"Out Dir/Well-A.qnt", "Out Dir/Well-A.png"}) {
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(job(QString::fromLatin1(name))).constData(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, mode_t(0644) & ~mask) << name;
    }
}

// On a full disk (the output folder is a 1 MB tmpfs filled to the last
// byte) the SAVEFILE run fails with a message naming the log, and the older
// log stays whole. Skipped where no tmpfs can be mounted.
TEST_F(BatchProgramTest, AFullDiskKeepsTheOldSaveFile)
{
    const QString full = job(QStringLiteral("Full"));
    const test::FullTmpfs tmpfs(full);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QByteArray old(3000, 'o');
    WriteBytes(full + QStringLiteral("/Keep.qnt"), old);
    tmpfs.Fill();
    const BatchRun r = run("DATAFILE=Well-A.dat\nSAVEFILE=Full/Keep.qnt\n");
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains("Keep.qnt")) << r.errors.toStdString();
    EXPECT_EQ(ReadBytes(full + QStringLiteral("/Keep.qnt")), old);
    EXPECT_EQ(QDir(full).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"FILL", "Keep.qnt"}));
}

// PRINT without SAVEFILE: the PDF goes beside the data file under its name
// and the run names it on standard error and in the report.
TEST_F(BatchProgramTest, PrintWithoutASaveFileWritesThePdfBesideTheDataFile)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has print queues; the batch run would print on them";
    const BatchRun r = run("DATAFILE=Well-A.dat\nPRINT\nDEBUG=Out Dir/Report.txt\n", QStringLiteral("Job.txt"), true);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QString pdf = job("Well-A.pdf");
    EXPECT_TRUE(ReadBytes(pdf).startsWith("%PDF"));
    EXPECT_TRUE(QString::fromLocal8Bit(r.errors).contains(pdf)) << r.errors.toStdString();
    EXPECT_TRUE(QString::fromLatin1(ReadBytes(job("Out Dir/Report.txt"))).contains(pdf));
    // Nothing was printed into the System folder.
    const QDir system(home + QStringLiteral("/Documents/Corvane 7/System"));
    EXPECT_TRUE(system.entryList({"*.pdf", "*.PDF"}, QDir::Files).isEmpty());
}

// Designs with values no page can hold, run as a user's batch file runs
// them: a note of font size -2e9 and margins of 1e300 leaves the body of the
// page drawn, a curve legend of 2,000,000 labels makes a log of ordinary
// size, and styles or an orientation outside their range refuse the design
// naming the file and the element.
TEST_F(BatchProgramTest, DesignValuesBeyondTheirRangeAreBoundedOrRefused)
{
    const QByteArray sample = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/lithology1.ldfx"));
    ASSERT_TRUE(sample.contains("<HEADER_1>"));
    ASSERT_TRUE(sample.contains("<LABELS>5</LABELS>"));
    ASSERT_TRUE(sample.contains("<ORIENTATION>0</ORIENTATION>"));
    const QByteArray note = "<HEADER_1>\r\n<HEADER_STATIC_NOTE><LOCATION LEFT=\"0.5\" TOP=\"0.1\" RIGHT=\"3\" "
                            "BOTTOM=\"0.5\" LOCID=\"1\"/><TEXT>Argile : grise</TEXT><FONT NAME=\"Arial\" "
                            "SIZE=\"-2000000000\"/><MARGINS LEFT=\"1e300\" TOP=\"0\" RIGHT=\"0\" BOTTOM=\"0\" "
                            "LOCID=\"1\"/></HEADER_STATIC_NOTE>";
    const struct {
        const char* name;
        QByteArray design;
        const char* refusal; // empty: the compile succeeds
    } cases[] = {
        {"plain", sample, ""},
        {"note", QByteArray(sample).replace("<HEADER_1>", note), ""},
        {"labels", QByteArray(sample)
                       .replace("<ENABLED>false</ENABLED>", "<ENABLED>true</ENABLED>")
                       .replace("<LABELS>5</LABELS>", "<LABELS>2000000</LABELS>"),
         ""},
        {"pen", QByteArray(sample).replace("<PEN Width=\"0\" STYLE=\"0\">", "<PEN Width=\"0\" STYLE=\"300\">"),
         "PEN STYLE value 300 is outside 0 to 6"},
        {"orientation", QByteArray(sample).replace("<ORIENTATION>0</ORIENTATION>", "<ORIENTATION>257</ORIENTATION>"),
         "ORIENTATION value 257 is outside 0 to 1"},
    };
    qint64 plainSize = 0;
    long plainInk = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString design = job(QStringLiteral("%1.ldfx").arg(QLatin1String(c.name)));
        WriteBytes(design, c.design);
        const QString base = QStringLiteral("Out Dir/%1").arg(QLatin1String(c.name));
        const BatchRun r = run("DATAFILE=Well-A.dat\r\nFORMATFILE=" + QFileInfo(design).fileName().toUtf8() +
                               "\r\nSAVEFILE=" + base.toUtf8() + ".qnt\r\nPNG=" + base.toUtf8() +
                               ".png\r\nDPI=50\r\n");
        ASSERT_TRUE(r.finished);
        if (*c.refusal) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.errors.contains(c.refusal)) << r.errors.toStdString();
            EXPECT_TRUE(r.errors.contains(QFileInfo(design).fileName().toUtf8())) << r.errors.toStdString();
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
        const qint64 size = QFileInfo(job(base + ".qnt")).size();
        const QImage page(job(base + ".png"));
        ASSERT_FALSE(page.isNull());
        // ink in the body of the first page (below the 2-inch header)
        long ink = 0;
        for (int y = 2 * 50; y < page.height() - 50; ++y)
            for (int x = 0; x < page.width(); ++x)
                ink += qGray(page.pixel(x, y)) < 128;
        if (QLatin1String(c.name) == QLatin1String("plain")) {
            plainSize = size;
            plainInk = ink;
            ASSERT_GT(plainInk, 1000);
            continue;
        }
        EXPECT_GT(ink, plainInk / 2) << "the body of the page is blank";
        EXPECT_LT(size, plainSize * 4) << "the log grew to " << size << " bytes";
    }
}

// Batch values the options dialogs refuse end the run with status 1 and the
// key named; a top depth equal to the bottom depth is called equal.
TEST_F(BatchProgramTest, ValuesTheDialogsRefuseEndTheRunWithStatusOneNamingTheKey)
{
    const struct {
        const char* lines;
        const char* named;
    } cases[] = {
        {"MARGIN=-5\n", "MARGIN value"},
        {"MARGIN=1e9\n", "MARGIN value"},
        {"JPEG=Out Dir/a.jpg\nJPEGQUALITY=500\n", "JPEGQUALITY value"},
        {"BITMAP=Out Dir/a.bmp\nBMPFORMAT=200\n", "BMPFORMAT value"},
        {"HTMLFORMAT=99\n", "HTMLFORMAT value"},
        {"JPEG=Out Dir/a.jpg\nJPEGQUALITY=abc\n", "JPEGQUALITY value"},
        {"PNG=Out Dir/a.png\nDPI=abc\n", "DPI value"},
        {"PNG=Out Dir/a.png\nDPI=1,5\n", "DPI value"},
        {"PNG=Out Dir/a.png\nDPI=150 dpi\n", "DPI value"},
        {"TOP=0\nBOTTOM=0\n", "The Boring Top Depth [0.00] is equal to the Bottom Depth [0.00]."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const BatchRun r = run(QByteArray("DATAFILE=Well-A.dat\nSAVEFILE=Out Dir/Refused.qnt\n") + c.lines,
                               QStringLiteral("Refused%1.txt").arg(++n));
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
        EXPECT_TRUE(r.errors.contains(c.named)) << r.errors.toStdString();
        EXPECT_FALSE(r.errors.contains("Round: value out of range")) << r.errors.toStdString();
    }
}

// A picture named for another kind is written under the name with its own
// kind's extension added, by the batch run and by corvane_logrender, and the
// run ends with status 0.
TEST_F(BatchProgramTest, PicturesAreNamedByTheKindTheyHold)
{
    const BatchRun r = run("DATAFILE=Well-A.dat\r\n"
                           "SAVEFILE=Out Dir/Well-A.qnt\r\n"
                           "JPEG=Out Dir/j.bmp\r\n"
                           "PNG=Out Dir/p.jpg\r\n"
                           "BITMAP=Out Dir/b.png\r\n"
                           "TIFF=Out Dir/t.png\r\n"
                           "DPI=50\r\n");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QString out = job(QStringLiteral("Out Dir/"));
    EXPECT_TRUE(ReadBytes(out + "j.bmp.jpg").startsWith("\xFF\xD8"));
    EXPECT_TRUE(ReadBytes(out + "p.jpg.png").startsWith("\x89PNG"));
    EXPECT_TRUE(ReadBytes(out + "b.png.bmp").startsWith("BM"));
    EXPECT_TRUE(ReadBytes(out + "t.png.tif").startsWith("II*"));
    for (const char* typed : {"j.bmp", "p.jpg", "b.png", "t.png"})
        EXPECT_FALSE(QFileInfo::exists(out + typed)) << typed;

    // corvane_logrender on the compiled log: the same rule, and a picture too
    // large names the largest resolution that works.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("CORVANE_SCREEN", "1920x1080@96");
    QProcess p;
    p.setProcessEnvironment(env);
    const QString tool = QStringLiteral(CORVANE_BINARY_DIR "/bin/corvane_logrender");
    p.start(tool, {out + "Well-A.qnt", out + "render", QStringLiteral("--export=jpeg"),
                   QStringLiteral("--export-file=") + out + "r.bmp", QStringLiteral("--export-dpi=40")});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(ReadBytes(out + "r.bmp.jpg").startsWith("\xFF\xD8"));
    EXPECT_FALSE(QFileInfo::exists(out + "r.bmp"));

    p.start(tool, {out + "Well-A.qnt", out + "render", QStringLiteral("--export=bmp"),
                   QStringLiteral("--export-file=") + out + "big.bmp", QStringLiteral("--export-dpi=24000"),
                   QStringLiteral("--entire-log")});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_NE(p.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // A resolution beyond the export dialog's bound is refused as the
    // dialog refuses it, naming the option and the bound.
    EXPECT_TRUE(err.contains(QStringLiteral("--export-dpi cannot be \"24000\"")) &&
                err.contains(QString::number(kMaxExportDpi)))
        << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + "big.bmp"));
}

// A data file of thousands of short named sections, as a script compiles it:
// the run ends with status 0 with the log written, and leaves nothing in the
// temporary folder.
TEST_F(BatchProgramTest, ADataFileOfThousandsOfNamedSectionsCompiles)
{
    tempRoot = dir.filePath(QStringLiteral("temp"));
    QDir().mkpath(tempRoot);
    QByteArray data = ReadBytes(job("Well-A.dat"));
    const qsizetype end = data.lastIndexOf("END-LOG:");
    if (end >= 0)
        data.truncate(end);
    for (int i = 0; i < 3000; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i % 2 == 0)
            data += "CURVE:\tC" + n + "\r\n0\t" + n + "\r\n-10\t12.5\r\nEND-DATA:\r\n";
        else
            data += "LITH:\tL" + n + "\r\n0\t-40\tsand\r\nSand " + n + ".^0/1/0\r\nEND-DATA:\r\n";
    }
    data += "END-LOG:\r\n";
    WriteBytes(job("Many.dat"), data);
    const BatchRun r = run("DATAFILE=Many.dat\r\nSAVEFILE=Out Dir/Many.qnt\r\n");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_GT(QFileInfo(job("Out Dir/Many.qnt")).size(), 1000);
    // The program's temporary folder and its column files are gone (Qt's
    // own runtime folder may stay).
    EXPECT_EQ(QDir(tempRoot)
                  .entryList({QStringLiteral("corvane-*"), QStringLiteral("QND*"), QStringLiteral("QNT*")},
                             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .join(' ')
                  .toStdString(),
              "");
}

namespace {

struct FileState {
    QByteArray bytes;
    ino_t inode = 0;
    mode_t mode = 0;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const QString& path)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {S_ISREG(st.st_mode) ? ReadBytes(path) : QByteArray(), st.st_ino, st.st_mode};
}

} // namespace

// The program's own execution log goes through the writer's checks too: a
// pipe in its place is refused by name, never waited on, and the program
// starts and runs without its log. Within a minute of its own: a start that
// blocks on the pipe is killed and reported.
TEST_F(BatchProgramTest, AnExecutionLogThatIsAPipeIsLeftAndTheProgramRunsWithoutIt)
{
    BatchRun r = run("DATAFILE=Well-A.dat\nSAVEFILE=Out Dir/First.qnt\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QByteArray log = QFile::encodeName(executionLog());
    ASSERT_EQ(::unlink(log.constData()), 0);
    ASSERT_EQ(::mkfifo(log.constData(), 0600), 0);
    r = run("DATAFILE=Well-A.dat\nSAVEFILE=Out Dir/Second.qnt\n", QStringLiteral("Job.txt"), false, 60000);
    ASSERT_TRUE(r.finished) << "Corvane7 was still starting after a minute: it waits on the pipe named as its log";
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.errors).contains(executionLog())) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains("not a regular file")) << r.errors.toStdString();
    EXPECT_GT(QFileInfo(job("Out Dir/Second.qnt")).size(), 1000);
    struct stat st{};
    ASSERT_EQ(::lstat(log.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
}

// A settings file the program may not read (mode 000, whoever runs it) is
// not taken for an empty one: the run says so, naming it, takes the
// defaults, and the file stays as it was. So for the program's settings and
// for the registry's file.
TEST_F(BatchProgramTest, ASettingsFileThatCannotBeReadIsLeftAndTheRunSaysSo)
{
    BatchRun r = run("DATAFILE=Well-A.dat\nSAVEFILE=Out Dir/First.qnt\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QString registry = home + QStringLiteral("/.config/Kelvane/Kelvane.ini");
    for (const QString& settings : {settingsFile(), registry}) {
        SCOPED_TRACE(settings.toStdString());
        ASSERT_TRUE(QFileInfo::exists(settings));
        ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), 0), 0);
        const FileState before = StateOf(settings);
        ASSERT_FALSE(before.bytes.isEmpty());
        r = run("DATAFILE=Well-A.dat\nSAVEFILE=Out Dir/Second.qnt\n", QStringLiteral("Second.txt"), false, 60000);
        ASSERT_TRUE(r.finished);
        EXPECT_TRUE(QString::fromUtf8(r.errors).contains(settings)) << r.errors.toStdString();
        EXPECT_TRUE(r.errors.contains("may not read")) << r.errors.toStdString();
        EXPECT_TRUE(StateOf(settings) == before) << "the settings file was written over";
        EXPECT_GT(QFileInfo(job("Out Dir/Second.qnt")).size(), 1000);
        ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), 0644), 0);
    }
}

// The batch run's outputs, its DEBUG report included, are refused when they
// are read-only: each is named and left as it was.
TEST_F(BatchProgramTest, ReadOnlyOutputsAreRefusedByNameAndLeftAsTheyWere)
{
    for (const char* name : {"Out Dir/Report.txt", "Out Dir/Well-A.qnt", "Out Dir/Well-A.png"}) {
        SCOPED_TRACE(name);
        const QString path = job(QString::fromLatin1(name));
        for (const char* other : {"Out Dir/Report.txt", "Out Dir/Well-A.qnt", "Out Dir/Well-A.png"})
            QFile::remove(job(QString::fromLatin1(other)));
        WriteBytes(path, "an older file");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        const FileState before = StateOf(path);
        const BatchRun r = run("DATAFILE=Well-A.dat\nSAVEFILE=Out Dir/Well-A.qnt\nPNG=Out Dir/Well-A.png\n"
                               "DEBUG=Out Dir/Report.txt\n",
                               QStringLiteral("Job.txt"), false, 60000);
        ASSERT_TRUE(r.finished);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(QString::fromUtf8(r.errors).contains(path)) << r.errors.toStdString();
        EXPECT_TRUE(StateOf(path) == before) << "the read-only file was replaced";
    }
}

// The data file as the data editor of the started program reads it: lines
// it passed over end the run with a failure and are named; an empty data
// file is refused by name before anything is written; a cell the compile
// leaves out ends the run with a failure and is named; letters a compiled
// log cannot keep are named by their page, row and column, the log is
// written and the run ends with a failure, as the compile tool's does.
TEST_F(BatchProgramTest, TheDataFileTheEditorReadsIsNamedWhereTheLogLosesAnything)
{
    const QByteArray sample = ReadBytes(kSample);
    QByteArray typo = sample;
    typo.replace("CURVE:\tRESISTIVITY", "CURVES:\tRESISTIVITY");
    ASSERT_NE(typo, sample);
    const int typoLine = int(typo.left(typo.indexOf("CURVES:")).count('\n')) + 1;
    QByteArray letters = sample;
    letters.replace("Water strike", QStringLiteral("Water str\u0131ke").toUtf8());
    ASSERT_NE(letters, sample);
    // A symbol's base that is no number: the symbol is drawn at its depth.
    QByteArray base = sample;
    base.replace("-36\t1\t0.15\r\n", "-36\t1\t0.15\tdeep\r\n");
    ASSERT_NE(base, sample);
    struct Case {
        const char* what;
        QByteArray data;
        int exitCode;
        bool logWritten;
        QStringList named; // on standard error
    };
    const std::vector<Case> cases = {
        {"a mistyped page keyword", typo, 1, true, {QStringLiteral("Line %1").arg(typoLine), "CURVES:"}},
        {"an empty file", QByteArray(), 1, false, {QStringLiteral("\"%1\" is empty").arg(job("Case.dat"))}},
        {"blank lines only", QByteArray("\r\n\t\r\n  \r\n"), 1, false,
         {QStringLiteral("\"%1\" is empty").arg(job("Case.dat"))}},
        {"a symbol's base that is no number", base, 1, true, {QStringLiteral("Page [SAMPLES], row 2, column 2: \"deep\"")}},
        {"a letter a log cannot keep", letters, 1, true,
         {QStringLiteral("Page [COMMENTS], row 1, column 2: \"\u0131\"")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(job("Case.dat"), c.data);
        QFile::remove(job("Out Dir/Case.qnt"));
        const BatchRun r = run("DATAFILE=Case.dat\r\nSAVEFILE=Out Dir/Case.qnt\r\nDEBUG=Out Dir/Report.txt\r\n");
        ASSERT_TRUE(r.finished);
        const QString errors = QString::fromUtf8(r.errors);
        EXPECT_EQ(r.exitCode, c.exitCode) << errors.toStdString();
        EXPECT_EQ(QFileInfo::exists(job("Out Dir/Case.qnt")), c.logWritten);
        for (const QString& n : c.named)
            EXPECT_TRUE(errors.contains(n)) << n.toStdString() << "\n" << errors.toStdString();
    }
}
