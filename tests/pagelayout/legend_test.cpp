// Legends: the three table formats, the rows and columns of the drawing,
// linked and embedded tables, and tables that are missing or damaged.
#include "PageFixtures.h"
#include "pagelayout/QWDocTool.h"
#include "pagelayout/QWLegend.h"
#include "platform/RecordingCanvas.h"
#include "platform/UserLocale.h"
#include "support/FileBytes.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <map>
#include <sys/stat.h>

using namespace qw;

namespace {

struct LegendTest : ::testing::Test {
    void SetUp() override
    {
        pagetest::ResetDefaults();
        DrawDefaults().PatternFile = QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Pat");
        // The symbol library is grown on first use: tests use a copy.
        DrawDefaults().SymbolFile = path("lib.sym");
        QFile::copy(QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Sym"), DrawDefaults().SymbolFile);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString table(const char* name, const QByteArray& bytes) const
    {
        testsupport::WriteBytes(path(name), bytes);
        return path(name);
    }
    QTemporaryDir dir;
};

// The label texts drawn, grouped by their baseline y.
std::map<int, std::vector<QString>> LabelRows(const plat::RecordingCanvas& c)
{
    static const QRegularExpression re(QStringLiteral("^Text (-?\\d+),(-?\\d+) \"([^\"]*)\""));
    std::map<int, std::vector<QString>> rows;
    for (const QString& l : c.linesStartingWith(QStringLiteral("Text "))) {
        const auto m = re.match(l);
        rows[m.captured(2).toInt()].push_back(m.captured(3));
    }
    return rows;
}

const QByteArray kSevenPatterns = "Sandstone\t12/3.5/16777215/0/1\r\n"
                                  "Shale\t2/3/16777215/0/0\r\n"
                                  "Limestone\t3/3/16777215/0/0\r\n"
                                  "Dolomite\t4/3/16777215/0/0\r\n"
                                  "Coal\t5/3/16777215/0/0\r\n"
                                  "Clay\t6/3/16777215/0/0\r\n"
                                  "Granite\t7/3/16777215/0/0\r\n";

} // namespace

TEST_F(LegendTest, PatternTableLines)
{
    struct Case {
        const char* what;
        QByteArray table;
        std::vector<QString> labels;
        TPatEntry first;
    };
    const std::vector<Case> cases = {
        {"label then values", "Sandstone\t12/3.5/16777215/0/1\r\n", {"Sandstone"}, TPatEntry{12, 3.5, 0xFFFFFF, 0, 1}},
        {"fields swapped", "12/3.5/16777215/0/1\tSandstone\r\n", {"Sandstone"}, TPatEntry{12, 3.5, 0xFFFFFF, 0, 1}},
        {"keyword file reads no width", "<KEY99>\r\nSandstone\t12/3.5/16777215/0/1\r\n", {"Sandstone"},
         TPatEntry{12, 3.5, 0xFFFFFF, 0, 0}},
        {"line without a tab disappears", "no tab here 1/2/3/4\r\nShale\t2/1.5/255/65,280\r\n", {"Shale"},
         TPatEntry{2, 1.5, 255, 65280, 0}},
        {"parsing stops at the first bad field", "Coal\t5/x/1/2/3\r\n", {"Coal"}, TPatEntry{5, 3.0, 0xFFFFFF, 0, 0}},
        {"no values: the whole line is the label", "Clay\tred\r\n", {"Clay\tred"}, TPatEntry{1, 3.0, 0xFFFFFF, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TQWPatternLegend legend(1);
        EXPECT_TRUE(legend.LoadLegendTable(table("p.tab", k.table)));
        std::vector<QString> labels;
        for (const TLegendEntry& e : legend.Entries)
            labels.push_back(e.Label);
        EXPECT_EQ(labels, k.labels);
        ASSERT_FALSE(legend.Entries.empty());
        const TPatEntry& p = legend.Entries.front().Pattern;
        EXPECT_EQ(p.Index, k.first.Index);
        EXPECT_DOUBLE_EQ(p.Density, k.first.Density);
        EXPECT_EQ(p.BackColor, k.first.BackColor);
        EXPECT_EQ(p.ForeColor, k.first.ForeColor);
        EXPECT_EQ(p.LineWidth, k.first.LineWidth);
    }
}

TEST_F(LegendTest, DensityTakesTheUsersDecimalSeparator)
{
    plat::UserLocale::set(plat::UserLocale{QLatin1Char(','), QLatin1Char('.')});
    TQWPatternLegend legend(1);
    legend.LoadLegendTable(table("p.tab", "Sand\t3/2,5/0/0/0\r\n"));
    plat::UserLocale::reset();
    ASSERT_EQ(legend.Entries.size(), 1u);
    EXPECT_DOUBLE_EQ(legend.Entries[0].Pattern.Density, 2.5);
}

// The numbers of a table read the same on every machine, by the rule of
// typed numbers: a lone '.' or ',' is the decimal point, whole numbers take
// ',' only between groups of three digits. A line whose numbers cannot be
// read is named, with how many more there are.
TEST_F(LegendTest, TableNumbersReadOneWayOnEveryMachineAndUnreadableLinesAreNamed)
{
    for (const QChar decimal : {QLatin1Char('.'), QLatin1Char(',')}) {
        SCOPED_TRACE(std::string("decimal ") + char(decimal.unicode()));
        plat::UserLocale::set(plat::UserLocale{decimal, decimal == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.')});
        TQWPatternLegend pattern(1);
        EXPECT_TRUE(pattern.LoadLegendTable(table("p.tab", "Sand\t3/1,5/255/0/0\r\nSilt\t4/1.5/16,777,215/0/0\r\n")));
        ASSERT_EQ(pattern.Entries.size(), 2u);
        EXPECT_DOUBLE_EQ(pattern.Entries[0].Pattern.Density, 1.5);
        EXPECT_EQ(pattern.Entries[0].Pattern.BackColor, 255);
        EXPECT_DOUBLE_EQ(pattern.Entries[1].Pattern.Density, 1.5);
        EXPECT_EQ(pattern.Entries[1].Pattern.BackColor, 0xFFFFFF);
        TQWSymbolLegend sym(1);
        EXPECT_TRUE(sym.LoadLegendTable(table("s.tab", "0\t10\t5/255\t1,5\r\n10\t20\t6/255\t2.5\r\n")));
        ASSERT_EQ(sym.Entries.size(), 2u);
        EXPECT_DOUBLE_EQ(sym.Entries[0].Symbol.Value, 1.5);
        EXPECT_DOUBLE_EQ(sym.Entries[1].Symbol.Value, 2.5);
        plat::UserLocale::reset();
    }

    // Lines 2 and 3 of a symbol table, 2 of a pattern table and 1 of a
    // colour table hold numbers nobody can read.
    test::ScopedRecordingResponder said;
    TQWSymbolLegend sym(1);
    const QString symbols = table("named.tab", "0\t10\t5/255\t1\r\n10\t20\t1,5/255\t2\r\n20\t30\t6/255\tabc\r\n");
    EXPECT_TRUE(sym.LoadLegendTable(symbols));
    EXPECT_EQ(sym.Entries.size(), 1u);
    TQWPatternLegend pattern(1);
    const QString patterns = table("named.pat.tab", "Sand\t3/1.5/0/0/0\r\nCoal\t5/x/1/2/3\r\n");
    EXPECT_TRUE(pattern.LoadLegendTable(patterns));
    EXPECT_EQ(pattern.Entries.size(), 2u); // the entry stays, its fields not read keep their defaults
    TQWColorLegend colours(1);
    const QString colourTable = table("named.col.tab", "1,5\tOdd\r\n255\tRed\r\n");
    EXPECT_TRUE(colours.LoadLegendTable(colourTable));
    EXPECT_EQ(colours.Entries.size(), 1u);
    ReportDrawProblems();
    QStringList texts;
    for (const plat::Message& m : said.messages)
        texts << m.text;
    const QString all = texts.join(QLatin1Char('\n'));
    ASSERT_EQ(texts.size(), 3) << all.toStdString();
    EXPECT_TRUE(texts[0].contains(QDir::toNativeSeparators(symbols)) && texts[0].contains("line 2") &&
                texts[0].contains("1 more line"))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[1].contains("line 2") && texts[1].contains("5/x/1/2/3")) << texts[1].toStdString();
    EXPECT_TRUE(texts[2].contains("line 1") && texts[2].contains("1,5")) << texts[2].toStdString();
}

TEST_F(LegendTest, SymbolAndColourTableLines)
{
    TQWSymbolLegend sym(1);
    ASSERT_TRUE(sym.LoadLegendTable(table("s.tab", "10\t20\t5/255\t10\r\n20\t30\t6/65,280\t1000\r\nbad line\r\n")));
    ASSERT_EQ(sym.Entries.size(), 2u);
    EXPECT_EQ(sym.Entries[0].Label, QStringLiteral("10 to 20"));
    EXPECT_EQ(sym.Entries[0].Symbol.Index, 5);
    EXPECT_EQ(sym.Entries[0].Symbol.Color, 255);
    EXPECT_EQ(sym.Entries[1].Symbol.Color, 65280);
    EXPECT_DOUBLE_EQ(sym.Entries[1].Symbol.Value, 1000);
    EXPECT_DOUBLE_EQ(sym.MinValue, 10);
    EXPECT_DOUBLE_EQ(sym.ValueRange, 990);
    // Two fields: index/colour and the label, every value 1.
    ASSERT_TRUE(sym.LoadLegendTable(table("s2.tab", "3/255\tWell\r\n4/0\tDry hole\r\n")));
    ASSERT_EQ(sym.Entries.size(), 2u);
    EXPECT_EQ(sym.Entries[1].Label, QStringLiteral("Dry hole"));
    EXPECT_DOUBLE_EQ(sym.ValueRange, 0);

    TQWColorLegend col(1);
    ASSERT_TRUE(col.LoadLegendTable(table("c.tab", "16,777,215\tWhite\r\n255\tRed\r\nx\tDropped\r\nlonely\r\n1\t2\t65280\r\n")));
    ASSERT_EQ(col.Entries.size(), 3u);
    EXPECT_EQ(col.Entries[0].Colour.Color, 0xFFFFFF);
    EXPECT_EQ(col.Entries[1].Label, QStringLiteral("Red"));
    EXPECT_EQ(col.Entries[2].Label, QStringLiteral("1 to 2"));
    EXPECT_EQ(col.Entries[2].Colour.Color, 65280);
}

TEST_F(LegendTest, SevenEntriesInThreeColumnsMakeRowsOfThreeThreeAndOne)
{
    for (int kind : {int(qwPatternLegend), int(qwColorLegend)}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<TQWGObject> o = CreateObject(1, kind);
        auto* legend = dynamic_cast<TQWLegend*>(o.get());
        ASSERT_NE(legend, nullptr);
        legend->Columns = 3;
        legend->EntryWidth = 40;
        legend->EntryHeight = 30;
        legend->VMargin = 10;
        legend->HMargin = 10;
        legend->SetBounds(TRect{0, 0, 800, 300});
        const QByteArray colours = "1\tA\r\n2\tB\r\n3\tC\r\n4\tD\r\n5\tE\r\n6\tF\r\n7\tG\r\n";
        legend->SetFileName(table("seven.tab", kind == qwPatternLegend ? kSevenPatterns : colours));
        ASSERT_EQ(legend->Entries.size(), 7u);
        test::ScopedRecordingResponder rec;
        plat::RecordingCanvas c(100, plat::Size{2000, 2000});
        TExportDraw d(&c);
        d.SetScale(100, 100, 100);
        legend->Draw(d);
        EXPECT_TRUE(rec.messages.empty());
        const auto rows = LabelRows(c);
        ASSERT_EQ(rows.size(), 3u);
        std::vector<std::size_t> counts;
        std::vector<int> ys;
        for (const auto& [y, labels] : rows) {
            counts.push_back(labels.size());
            ys.push_back(y);
        }
        EXPECT_EQ(counts, (std::vector<std::size_t>{3, 3, 1}));
        // Rows start at the horizontal margin and step by height + gap; the
        // label sits at the middle of its swatch.
        EXPECT_EQ(ys, (std::vector<int>{10 + 15, 10 + 40 + 15, 10 + 80 + 15}));
        EXPECT_EQ(rows.begin()->second.front(), kind == qwPatternLegend ? QStringLiteral("Sandstone") : QStringLiteral("A"));
        EXPECT_EQ(rows.rbegin()->second.front(), kind == qwPatternLegend ? QStringLiteral("Granite") : QStringLiteral("G"));
        if (kind == qwColorLegend) {
            // One swatch a colour, in black outline.
            const auto swatches = c.linesStartingWith(QStringLiteral("Rectangle "));
            ASSERT_EQ(swatches.size(), 7u + 1u); // and the frame
            EXPECT_TRUE(swatches[0].startsWith(QStringLiteral("Rectangle 10,10,50,40 pen=0/0/000000 brush=solid/000001")));
        }
    }
}

TEST_F(LegendTest, SymbolSwatchesShrinkWithTheirValue)
{
    TQWSymbolLegend legend(1);
    legend.EntryWidth = 100;
    legend.EntryHeight = 100;
    legend.HMargin = 0;
    legend.VMargin = 0;
    legend.Columns = 1;
    legend.SetBounds(TRect{0, 0, 500, 500});
    legend.SetFileName(table("s.tab", "0\t10\t1/255\t10\r\n10\t20\t1/255\t20\r\n"));
    ASSERT_EQ(legend.Entries.size(), 2u);
    test::ScopedRecordingResponder rec;
    plat::RecordingCanvas c(100, plat::Size{2000, 2000});
    TExportDraw d(&c);
    d.SetScale(100, 100, 100);
    legend.Draw(d);
    // Each swatch is cleared in the window colour over the symbol's box:
    // the smallest value at half size, the largest at full size.
    const auto fills = c.linesStartingWith(QStringLiteral("FillRect "));
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_TRUE(fills[0].startsWith(QStringLiteral("FillRect 25,25,75,75 ")));
    EXPECT_TRUE(fills[1].startsWith(QStringLiteral("FillRect 0,100,100,200 ")));
}

TEST_F(LegendTest, AnEmbeddedTableTravelsInTheDocument)
{
    const QString linked = table("strata.tab", kSevenPatterns);
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    auto* legend = new TQWPatternLegend(1);
    legend->SetBounds(TRect{100, 100, 700, 400});
    legend->SetFileName(linked);
    legend->SetEmbedded(true);
    legend->Columns = 3;
    page.Objects.Add(legend);
    auto* linkedLegend = new TQWColorLegend(1);
    linkedLegend->SetBounds(TRect{100, 500, 700, 700});
    linkedLegend->SetFileName(table("colours.tab", "255\tRed\r\n"));
    page.Objects.Add(linkedLegend);
    ASSERT_TRUE(page.SaveToFile(path("legend.qw6")));
    const QByteArray doc = testsupport::ReadBytes(path("legend.qw6"));
    // NAME holds the file name only; the table's bytes follow EMBEDDED.
    EXPECT_TRUE(doc.contains(QByteArray("\x06\x04NAME\x06\x0Astrata.tab")));
    EXPECT_TRUE(doc.contains(kSevenPatterns));
    EXPECT_TRUE(doc.contains(path("colours.tab").toUtf8()));

    ASSERT_TRUE(QFile::rename(linked, path("moved.tab")));
    test::ScopedRecordingResponder rec;
    TQWPage back;
    ASSERT_TRUE(back.LoadFromFile(path("legend.qw6"), false));
    ASSERT_EQ(back.Objects.Count(), 2);
    auto* b = dynamic_cast<TQWPatternLegend*>(back.Objects.GetItem(0));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->Embedded);
    EXPECT_EQ(b->FileName, QStringLiteral("strata.tab"));
    ASSERT_EQ(b->Entries.size(), 7u);
    plat::RecordingCanvas c(100, plat::Size{2000, 2000});
    TExportDraw d(&c);
    d.SetScale(100, 100, 100);
    b->Draw(d);
    EXPECT_EQ(LabelRows(c).size(), 3u);
    EXPECT_TRUE(rec.messages.empty());
    // Saved again, the document is the same bytes.
    ASSERT_TRUE(back.SaveToFile(path("legend2.qw6")));
    EXPECT_EQ(testsupport::ReadBytes(path("legend2.qw6")), doc);

    // Linked again, the table is read from its file once more.
    b->SetEmbedded(false);
    EXPECT_FALSE(b->Embedded);
    EXPECT_EQ(b->WorkFile, b->FileName);
}

TEST_F(LegendTest, AMissingEmptyOrDamagedTableDrawsAnEmptyLegendWithItsFrame)
{
    struct Case {
        const char* what;
        std::function<void(const QString&)> spoil;
    };
    const std::vector<Case> cases = {
        {"missing", [](const QString& f) { QFile::remove(f); }},
        {"empty", [](const QString& f) { testsupport::WriteBytes(f, QByteArray()); }},
        {"damaged", [](const QString& f) { testsupport::WriteBytes(f, QByteArray("\x00\xFF\x13\x10garbage\x00\x01", 13)); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A table of its own per case: each is reported once.
        const QByteArray name = QByteArray(k.what) + ".tab";
        const QString file = table(name.constData(), kSevenPatterns);
        TQWPage page;
        page.Layers.Add(QStringLiteral("L"), 1, true);
        auto* legend = new TQWPatternLegend(1);
        legend->SetBounds(TRect{0, 0, 300, 200});
        legend->Pen = TQWPen{plat::psSolid, 0, 0};
        legend->SetFileName(file);
        page.Objects.Add(legend);
        ASSERT_TRUE(page.SaveToFile(path("m.qw6")));
        k.spoil(file);
        test::ScopedRecordingResponder rec;
        TQWPage back;
        ASSERT_TRUE(back.LoadFromFile(path("m.qw6"), false));
        ASSERT_EQ(back.Objects.Count(), 1); // kept, not dropped
        auto* b = dynamic_cast<TQWLegend*>(back.Objects.GetItem(0));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->Entries.empty());
        // Missing, empty and damaged tables alike are named in a message,
        // with the page's other drawing problems once the page is drawn, and
        // not again when it is drawn again.
        const QString why = QString(k.what) == QLatin1String("missing") ? QStringLiteral("cannot be read")
                                                                       : QStringLiteral("holds no entries");
        const auto named = [&] {
            int n = 0;
            for (const plat::Message& m : rec.messages)
                n += m.text.contains(QString::fromLatin1(name)) && m.text.contains(why);
            return n;
        };
        EXPECT_EQ(named(), 0);
        plat::RecordingCanvas c(100, plat::Size{2000, 2000});
        TExportDraw d(&c);
        d.SetScale(100, 100, 100);
        back.DrawObjects(d);
        EXPECT_EQ(named(), 1);
        EXPECT_EQ(c.linesStartingWith(QStringLiteral("Rectangle ")).size(), 1u);
        EXPECT_TRUE(c.linesStartingWith(QStringLiteral("Text ")).empty());
        back.DrawObjects(d);
        EXPECT_EQ(named(), 1);
        // And it is saved back as it was.
        ASSERT_TRUE(back.SaveToFile(path("m2.qw6")));
        EXPECT_EQ(testsupport::ReadBytes(path("m2.qw6")), testsupport::ReadBytes(path("m.qw6")));
    }
}

// The document tool dumps a page without drawing it: the table its legend
// could not read is still named, once, before the tool ends.
TEST_F(LegendTest, TheDocumentToolNamesATableItCouldNotReadWithoutDrawing)
{
    const QString file = table("gone.tab", kSevenPatterns);
    {
        TQWPage page;
        page.Layers.Add(QStringLiteral("L"), 1, true);
        auto* legend = new TQWPatternLegend(1);
        legend->SetBounds(TRect{0, 0, 300, 200});
        legend->SetFileName(file);
        page.Objects.Add(legend);
        ASSERT_TRUE(page.SaveToFile(path("dumped.qw6")));
    }
    ASSERT_TRUE(QFile::remove(file));
    test::ScopedRecordingResponder rec;
    rec.answer = plat::ansNo; // no search for the table
    QString dump, errors;
    QTextStream out(&dump), err(&errors);
    EXPECT_EQ(RunPageDocTool({path("dumped.qw6")}, out, err), 0);
    out.flush();
    EXPECT_TRUE(dump.contains(QStringLiteral("pattern legend"))) << dump.toStdString();
    int named = 0;
    for (const plat::Message& m : rec.messages)
        named += m.text.contains(QStringLiteral("gone.tab")) && m.text.contains(QStringLiteral("cannot be read"));
    EXPECT_EQ(named, 1);
}

// Each TAB field ends at its TAB; fields beyond those a table uses are
// ignored, not glued to the last one read.
TEST_F(LegendTest, FieldsEndAtTheirTabAndLaterFieldsAreIgnored)
{
    TQWSymbolLegend five(1);
    ASSERT_TRUE(five.LoadLegendTable(table("s5.tab", "0\t10\t38/255\t5\tnote\r\n10\t20\t39/0\t7\tmore\tand more\r\n")));
    ASSERT_EQ(five.Entries.size(), 2u);
    EXPECT_EQ(five.Entries[0].Label, QStringLiteral("0 to 10"));
    EXPECT_EQ(five.Entries[0].Symbol.Index, 38);
    EXPECT_DOUBLE_EQ(five.Entries[0].Symbol.Value, 5);
    EXPECT_DOUBLE_EQ(five.Entries[1].Symbol.Value, 7);

    TQWSymbolLegend three(1);
    ASSERT_TRUE(three.LoadLegendTable(table("s3.tab", "38/255\tStar\tthird\r\n")));
    ASSERT_EQ(three.Entries.size(), 1u);
    EXPECT_EQ(three.Entries[0].Label, QStringLiteral("Star"));

    TQWColorLegend colours(1);
    ASSERT_TRUE(colours.LoadLegendTable(table("c4.tab", "10\t20\t65535\tcomment\r\n255\tRed\t\r\n")));
    ASSERT_EQ(colours.Entries.size(), 2u);
    EXPECT_EQ(colours.Entries[0].Label, QStringLiteral("10 to 20"));
    EXPECT_EQ(colours.Entries[0].Colour.Color, 65535);
    EXPECT_EQ(colours.Entries[1].Label, QStringLiteral("Red"));
    EXPECT_EQ(colours.Entries[1].Colour.Color, 255);
}

TEST_F(LegendTest, TheSearchQuestionOffersAnotherFile)
{
    const QString found = table("found.tab", "255\tRed\r\n");
    SetLegendFileSearch([&](const QString& missing) {
        EXPECT_TRUE(missing.endsWith(QStringLiteral("gone.tab")));
        return found;
    });
    test::ScopedRecordingResponder rec;
    rec.answer = plat::ansYes;
    TQWColorLegend legend(1);
    legend.SetFileName(path("gone.tab"));
    SetLegendFileSearch(nullptr);
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("] can't be found.\r\nDo you want to search?")));
    EXPECT_EQ(legend.FileName, found);
    EXPECT_EQ(legend.Entries.size(), 1u);
    // No keeps the name.
    rec.answer = plat::ansNo;
    TQWColorLegend other(1);
    other.SetFileName(path("gone.tab"));
    EXPECT_EQ(other.FileName, path("gone.tab"));
    EXPECT_TRUE(other.Entries.empty());
}

// A linked table that is a device or a pipe is refused at once, naming it:
// the document opens with the legend empty and its frame drawn, and the
// document tool ends. Before, the reader took the size of a device (0) as
// its length and read on while memory grew.
TEST_F(LegendTest, ATableThatIsADeviceOrAPipeIsRefusedAtOnce)
{
    const QString fifo = path("pipe.tab");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    int n = 0;
    for (const QString& file : {QStringLiteral("/dev/zero"), fifo}) {
        SCOPED_TRACE(file.toStdString());
        const QString doc = path("linked.qw6").replace(QStringLiteral("linked"), QStringLiteral("linked%1").arg(n++));
        // The document names a real table, which is then swapped for the
        // device's name in the bytes (same length): a page cannot be made to
        // link a device through the dialog any more.
        const QString real = table("a-table-named-longer-than-the-pipe.tab", kSevenPatterns);
        {
            TQWPage page;
            page.Layers.Add(QStringLiteral("L"), 1, true);
            auto* legend = new TQWPatternLegend(1);
            legend->SetBounds(TRect{0, 0, 300, 200});
            legend->Pen = TQWPen{plat::psSolid, 0, 0};
            legend->SetFileName(QString(real.size(), QLatin1Char('x')));
            page.Objects.Add(legend);
            test::ScopedRecordingResponder quiet;
            quiet.answer = plat::ansNo;
            ASSERT_TRUE(page.SaveToFile(doc));
        }
        QByteArray bytes = testsupport::ReadBytes(doc);
        const QByteArray placeholder(real.size(), 'x');
        const qsizetype at = bytes.indexOf(placeholder);
        ASSERT_GE(at, 0);
        // The name field keeps its length: the device's name is padded with
        // slashes, which name the same file.
        QByteArray name = QFile::encodeName(file);
        name = QByteArray(placeholder.size() - name.size(), '/') + name;
        ASSERT_EQ(name.size(), placeholder.size());
        bytes.replace(at, placeholder.size(), name);
        testsupport::WriteBytes(doc, bytes);

        test::ScopedRecordingResponder rec;
        rec.answer = plat::ansNo;
        QElapsedTimer clock;
        clock.start();
        TQWPage back;
        ASSERT_TRUE(back.LoadFromFile(doc, false));
        ASSERT_EQ(back.Objects.Count(), 1);
        auto* b = dynamic_cast<TQWLegend*>(back.Objects.GetItem(0));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->Entries.empty());
        plat::RecordingCanvas c(100, plat::Size{2000, 2000});
        TExportDraw d(&c);
        d.SetScale(100, 100, 100);
        back.DrawObjects(d);
        EXPECT_EQ(c.linesStartingWith(QStringLiteral("Rectangle ")).size(), 1u);
        EXPECT_LT(clock.elapsed(), 30000) << "refused at once, not read";
        int named = 0;
        for (const plat::Message& m : rec.messages)
            named += m.text.contains(QStringLiteral("regular file"));
        EXPECT_EQ(named, 1) << (rec.messages.empty() ? std::string() : rec.messages[0].text.toStdString());
    }
}

// A table saved as UTF-16 with its byte-order mark (a "Unicode" save), in
// either byte order, reads as the same table saved as eight-bit text; one
// whose UTF-16 is broken is refused naming the file.
TEST_F(LegendTest, UnicodeTablesReadByTheirMark)
{
    const QString text = QString::fromLatin1(kSevenPatterns) + QStringLiteral("Gr\u00e8s \u03bc\t8/3/16777215/0/0\r\n");
    auto utf16 = [&](bool little) {
        QByteArray b = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar c : text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            b += little ? lo : hi;
            b += little ? hi : lo;
        }
        return b;
    };
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        TQWPatternLegend legend(1);
        ASSERT_TRUE(legend.LoadLegendTable(table("u.tab", utf16(little))));
        ASSERT_EQ(legend.Entries.size(), 8u);
        EXPECT_EQ(legend.Entries.front().Label, "Sandstone");
        EXPECT_EQ(legend.Entries.front().Pattern.Index, 12);
        EXPECT_DOUBLE_EQ(legend.Entries.front().Pattern.Density, 3.5);
        EXPECT_EQ(legend.Entries.back().Label, QStringLiteral("Gr\u00e8s \u03bc"));
        EXPECT_EQ(legend.Entries.back().Pattern.Index, 8);
    }
    struct Broken {
        const char* what;
        QByteArray bytes;
        const char* why;
    } broken[] = {
        {"half a character", utf16(true) + "S", "half a character"},
        {"a lone surrogate", utf16(true) + QByteArray("\x00\xD8\x41\x00", 4), "broken character"},
    };
    for (const Broken& k : broken) {
        SCOPED_TRACE(k.what);
        const QString file = table("b.tab", k.bytes);
        TQWPatternLegend legend(1);
        try {
            legend.LoadLegendTable(file);
            FAIL() << "read";
        } catch (const std::runtime_error& e) {
            const QString message = QString::fromStdString(e.what());
            EXPECT_TRUE(message.contains("b.tab")) << e.what();
            EXPECT_TRUE(message.contains("UTF-16")) << e.what();
            EXPECT_TRUE(message.contains(k.why)) << e.what();
        }
    }
}
