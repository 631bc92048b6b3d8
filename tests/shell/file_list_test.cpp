// What the file tree lists, the status-bar texts, the help pages by context
// and the design preview's zoom.
#include <gtest/gtest.h>

#include "support/EndlessFiles.h"
#include "support/FileBytes.h"
#include "support/HangGuard.h"

#include "foundation/Settings.h"
#include "shell/FileList.h"
#include "foundation/HelpPages.h"
#include "shell/LDFPreviewFrm.h"
#include "shell/TreeCompile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

using testsupport::WriteBytes;

// The unit follows the byte count, not the rounded figure: 1048575 / 1024 is 1023.999, which
// prints as 1024.00 but still in kb. One byte more makes it 1.00 MB.
TEST(FileList, SizesInKilobytesUpToOneMegabyte)
{
    EXPECT_EQ(FileSizeText(0), "0.00 kb");
    EXPECT_EQ(FileSizeText(1536), "1.50 kb");
    EXPECT_EQ(FileSizeText(1048575), "1024.00 kb");
    EXPECT_EQ(FileSizeText(1048576), "1.00 MB");
    // The date in front changes with every run, so only the end of the text, the line break and
    // the size, is compared.
    EXPECT_TRUE(FileDetailsText(QDateTime::currentDateTime(), 2048).endsWith("\r\n2.00 kb"));
}

TEST(FileList, EachCategoryTakesOnlyItsOwnExtension)
{
    QTemporaryDir dir;
    // Near misses on purpose: b.ldfx begins like an .ldf, C.LDF differs in case, well.dat.bak
    // holds .dat in its middle, and log.~qn is close to log.qnt.
    for (const char* f : {"b.ldfx", "a.ldf", "C.LDF", "well.dat", "well.dat.bak", "log.qnt", "log.~qn"})
        WriteBytes(dir.filePath(f), "x");
    auto names = [](const QList<TFileEntry>& l) {
        QStringList out;
        for (const TFileEntry& e : l)
            out << e.text;
        return out;
    };
    EXPECT_EQ(names(ListFolderFiles(dir.path(), "*.ldfx", false)), QStringList({"b.ldfx"}));
    // Matching and order both ignore letter case. A plain byte order would put C.LDF before a.ldf.
    EXPECT_EQ(names(ListFolderFiles(dir.path(), "*.ldf", false)), QStringList({"a.ldf", "C.LDF"}));
    EXPECT_EQ(names(ListFolderFiles(dir.path(), "*.dat", true)), QStringList({"well.dat"}));
    EXPECT_EQ(names(ListFolderFiles(dir.path(), "*.qnt", true)), QStringList({"log.qnt"}));
    const QList<TFileEntry> data = ListFolderFiles(dir.path(), "*.dat", true);
    EXPECT_TRUE(data.front().checkable);
    EXPECT_EQ(data.front().data, -1);
    // The file holds one byte, and 1 / 1024 kb rounds to 0.00.
    EXPECT_TRUE(data.front().details.endsWith("0.00 kb"));
}

TEST(FileList, TheProjectDatabaseIsNamedAfterTheFolderAndMayBeMissingOrDamaged)
{
    QTemporaryDir dir;
    // The folder's own name, Site, is what the database name expected below is built from.
    const QString site = dir.filePath("Site");
    QDir().mkpath(site);
    QString error;
    // No database: the category is empty, nothing to report.
    EXPECT_TRUE(ListDatabaseBoreholes(site + "/", &error).isEmpty());
    EXPECT_TRUE(error.isEmpty());
    // The listing sets this global even though the file does not exist. The slash at the end of
    // the folder neither doubles in the path nor empties the name.
    EXPECT_EQ(gProjectDatabase, site + "/Site.mdb");
    EXPECT_EQ(FolderLastComponent(site + "/"), "Site");

    // Not a database at all, and a Jet signature over a truncated file: empty,
    // with the reason for the execution log.
    const QByteArray jet = QByteArray(4, '\0') + QByteArray("Standard Jet DB") + QByteArray(1, '\0');
    // The signature takes 4 + 15 + 1 = 20 bytes, so the samples that carry it differ from offset
    // 20 on. They are 120, 121 and 5021 bytes long, and each must end in an error text rather than
    // in boreholes.
    for (const QByteArray& bytes : {QByteArray("this is no database"), jet + QByteArray(100, '\x7f'),
                                    jet + QByteArray(1, '\0') + QByteArray(100, '\0'),
                                    jet + QByteArray(1, '\1') + QByteArray(5000, '\xff')}) {
        WriteBytes(site + "/Site.mdb", bytes);
        // Cleared in each round, or the text left by the previous sample would satisfy the check
        // below.
        error.clear();
        EXPECT_TRUE(ListDatabaseBoreholes(site, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(StatusBar, PanelsInInchesOrCentimetres)
{
    TLogEdRecord s;
    s.CompileScale = 50;
    s.CompileUnitInchs = true;
    s.Continuous = false;
    s.PageWidth = 8.5;
    s.PageHeight = 11;
    s.FilesFormat = "/data/lithology1.ldfx";
    EXPECT_EQ(StatusBarTexts(s), QStringList({"50.00 per in. ", "SINGLE", "8.50 x 11.00 in. ", "/data/lithology1.ldfx"}));
    // The settings stay in inches and only the texts convert: 50 / 2.54 = 19.69 per cm, 8.5 x 2.54
    // = 21.59 and 11 x 2.54 = 27.94.
    s.CompileUnitInchs = false;
    s.Continuous = true;
    s.FilesFormatReadOnly = true;
    EXPECT_EQ(StatusBarTexts(s),
              QStringList({"19.69 per cm. ", "MULTI", "21.59 x 27.94 cm. ", "/data/lithology1.ldfx (Read Only)"}));
}

TEST(Help, ContextsOpenTheirPagesAndAnythingElseTheContents)
{
    QTemporaryDir dir;
    // Three entries for three outcomes: 278 has its page, 47 names a page that is not written
    // here, and 48 climbs out of the help folder.
    WriteBytes(dir.filePath("Contexts.txt"), "# pages\n278=main.html\n47=gone.html\n48=../outside.html\n");
    WriteBytes(dir.filePath("main.html"), "<html></html>");
    WriteBytes(dir.filePath("index.html"), "<html></html>");
    const QString folder = dir.path() + "/";
    EXPECT_EQ(HelpPageUrl(278, folder).toLocalFile(), dir.filePath("main.html"));
    EXPECT_EQ(HelpPageUrl(47, folder).toLocalFile(), dir.filePath("index.html"));   // page missing
    EXPECT_EQ(HelpPageUrl(48, folder).toLocalFile(), dir.filePath("index.html"));   // leaves the folder
    EXPECT_EQ(HelpPageUrl(9999, folder).toLocalFile(), dir.filePath("index.html")); // no such context

    // The shipped pages cover the main window, the compile and the viewer.
    const QString shipped = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Help/");
    // A context without a usable entry falls back to index.html, so ending up there is the sign
    // that the shipped list lacks it.
    for (int context : {278, 47, 49, 174, 261})
        EXPECT_FALSE(HelpPageUrl(context, shipped).toLocalFile().endsWith("/index.html")) << context;
}

TEST(TreeCompile, TheCompiledLogLiesBesideTheDataFile)
{
    EXPECT_EQ(TreeCompileOutputName("/data/Borehole 1.dat"), "/data/Borehole 1.~qn");
    // The dot in the folder v1.2 is no extension. The file has none, so .~qn is added to the whole
    // name.
    EXPECT_EQ(TreeCompileOutputName("/data/v1.2/well"), "/data/v1.2/well.~qn");
    // A name an open viewer shows is passed over, in any letter case.
    EXPECT_EQ(TreeCompileOutputName("/data/Borehole 1.dat", {"/data/BOREHOLE 1.~QN"}), "/data/Borehole 1 (2).~qn");
    // Numbering starts at 2 and goes up until a name is free.
    EXPECT_EQ(TreeCompileOutputName("/data/w.dat", {"/data/w.~qn", "/data/w (2).~qn"}), "/data/w (3).~qn");
    // The plain name is tried first, so a viewer holding only the (2) name does not push the
    // output on to a number.
    EXPECT_EQ(TreeCompileOutputName("/data/w.dat", {"/data/w (2).~qn"}), "/data/w.~qn");
    QTemporaryDir dir;
    // The two files differ in the sign of the second value after SETUP:, -100 against 100. The
    // second file also puts a comment line first, which has to be passed over.
    WriteBytes(dir.filePath("up.dat"), "SETUP:\t0\t-100\t0\t0\t0\r\n");
    WriteBytes(dir.filePath("down.dat"), ":comment\r\nSETUP:\t0\t100\t0\t0\t0\r\n");
    EXPECT_FALSE(DataFileHasPositiveDepths(dir.filePath("up.dat")));
    EXPECT_TRUE(DataFileHasPositiveDepths(dir.filePath("down.dat")));
    EXPECT_FALSE(DataFileHasPositiveDepths(dir.filePath("missing.dat")));
}

// A data file that reads on without end (a link to a file of the system
// that states no size) or that states 10 GB is listed by the file tree from
// its name alone, and the tree's compile of it is refused by name, leaving
// no compiled log beside it.
TEST(TreeCompile, AnEndlessOrHugeDataFileIsListedUnreadAndItsCompileIsRefusedByName)
{
    if (!testsupport::HasEndlessFile())
        GTEST_SKIP() << "this system has no /proc/self/pagemap";
    QTemporaryDir dir;
    const QString endless = dir.filePath(QStringLiteral("endless.dat"));
    const QString huge = dir.filePath(QStringLiteral("huge.dat"));
    ASSERT_TRUE(testsupport::MakeEndlessLink(endless));
    ASSERT_TRUE(testsupport::MakeHugeFile(huge));
    QStringList listed;
    {
        // The guard lives only in this block, so it covers the listing alone. The list is declared
        // outside because it is checked afterwards.
        const test::HangGuard guard(20, "listing a folder that holds an endless and a huge data file");
        for (const TFileEntry& e : ListFolderFiles(dir.path(), QStringLiteral("*.dat"), true))
            listed << e.text;
    }
    EXPECT_EQ(listed, QStringList({QStringLiteral("endless.dat"), QStringLiteral("huge.dat")}));
    for (const QString& file : {endless, huge}) {
        SCOPED_TRACE(file.toStdString());
        QStringList errors;
        QString output;
        bool compiled = true;
        {
            // The guard is given a bare pointer into this string. Declared before the guard, the
            // string is destroyed after it.
            const std::string step = "compiling " + file.toStdString() + " from the file tree";
            const test::HangGuard guard(20, step.c_str());
            compiled = CompileTreeDataFile(file, errors, true, output);
            // Asked inside the guard as well, since this question also concerns the file's
            // content. For a file of this kind the answer is false.
            EXPECT_FALSE(DataFileHasPositiveDepths(file));
        }
        EXPECT_FALSE(compiled);
        EXPECT_TRUE(errors.join('\n').contains(file)) << errors.join('\n').toStdString();
        // Only the two inputs may remain, so a partly written log would show up here too.
        EXPECT_EQ(testsupport::FilesUnder(dir.path()), QStringList({QStringLiteral("endless.dat"), QStringLiteral("huge.dat")}));
    }
}

TEST(DesignPreview, ZoomStepsAndThePlaceholder)
{
    struct Step { int from; bool in; int to; };
    // Steps double or halve within 25 to 800. Halving is in whole numbers, so 75 gives 37, and 37
    // would give 18 but stops at 25.
    for (const Step& s : {Step{100, true, 200}, Step{400, true, 800}, Step{800, true, 800}, Step{100, false, 50},
                          Step{50, false, 25}, Step{25, false, 25}, Step{75, false, 37}, Step{37, false, 25}})
        EXPECT_EQ(s.in ? TLDFPreviewFrm::ZoomedIn(s.from) : TLDFPreviewFrm::ZoomedOut(s.from), s.to) << s.from;
    EXPECT_EQ(TLDFPreviewFrm::PreviewFileOf("/d/lithology1.ldfx"), "/d/lithology1.preview.jpg");

    // The setting is global and outlives a test, so it is given a known value before the form
    // exists. The 100 % checks below count on it.
    gLogSettings.CordraftPreviewZoom = 100;
    TLDFPreviewFrm preview;
    preview.resize(300, 200);
    preview.ShowPreview("/no/such/picture.jpg");
    EXPECT_TRUE(preview.ShowsPlaceholder());
    EXPECT_EQ(preview.ZoomPanelText(), "");
    EXPECT_FALSE(preview.ZoomButtonsEnabled());
    // With no picture on show the click must change nothing, even when it arrives although the
    // buttons are disabled.
    preview.ZoomBtnClick(true);
    EXPECT_EQ(preview.Zoom(), 100);

    // A small picture at 100 %: top left, white around it.
    QTemporaryDir dir;
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    // PNG keeps the colour exact, which the pixel comparisons below need; JPEG could shift it.
    const QString file = dir.filePath("d.preview.png");
    ASSERT_TRUE(red.save(file));
    preview.ShowPreview(file);
    EXPECT_FALSE(preview.ShowsPlaceholder());
    EXPECT_EQ(preview.ZoomPanelText(), "100%");
    const QImage drawn = preview.DrawnImage();
    // Stops the test before pixels are read from an image that is too narrow.
    ASSERT_GE(drawn.width(), 20);
    // The mask drops the alpha byte. x = 5 lies inside the 20 pixel wide picture, x = 25 to the
    // right of it.
    EXPECT_EQ(drawn.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(drawn.pixel(25, 5) & 0xFFFFFF, 0xFFFFFFu);
    preview.ZoomBtnClick(true);
    EXPECT_EQ(preview.ZoomPanelText(), "200%");
    // At 200 % the picture covers 40 x 20, so (35, 15) is red now, while at 100 % it lay outside
    // the 20 x 10.
    EXPECT_EQ(preview.DrawnImage().pixel(35, 15) & 0xFFFFFF, 0xFF0000u);
}

// A design's preview picture that is there but not shown (too large, here a
// sparse file of 300 MB) says why, naming the file, under the placeholder
// and as the picture's tip; a design without a preview shows the plain
// placeholder.
TEST(DesignPreview, APictureThatIsNotShownSaysWhy)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.preview.jpg"));
    {
        // The block closes the file before the preview opens it.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(300) << 20));
    }
    // Looks through all labels of the form for a tip holding the file's path, so the test does not
    // depend on which label carries it. An empty string means none does.
    const auto tipNaming = [](const TLDFPreviewFrm& preview, const QString& file) {
        for (const QLabel* l : preview.findChildren<QLabel*>())
            if (l->toolTip().contains(file))
                return l->toolTip();
        return QString();
    };
    TLDFPreviewFrm preview;
    preview.resize(300, 200);
    preview.ShowPreview(big);
    EXPECT_TRUE(preview.ShowsPlaceholder());
    const QString tip = tipNaming(preview, big);
    EXPECT_TRUE(tip.contains(QLatin1String("too large"))) << tip.toStdString();
    const QString none = dir.filePath(QStringLiteral("none.preview.jpg"));
    preview.ShowPreview(none);
    EXPECT_TRUE(preview.ShowsPlaceholder());
    EXPECT_EQ(tipNaming(preview, none), QString());
    // The same form showed the large file before, so its tip has to be gone once another design is
    // chosen.
    EXPECT_EQ(tipNaming(preview, big), QString());
}
