/*
 * Runs small borehole data texts through the text-to-binary parser and checks the error code, its
 * position and the columns that end up in the store. Most cases hand a text to parse(), which
 * converts it under overridden compile settings and returns the store together with the parser's
 * error fields. lithRows() and curveRows() then decode the stored records back into values,
 * finding a column by its title and a numeric page kind. The settings override and the store's
 * memory bounds are set through calls that reach beyond one object, so a test that changes them
 * puts them back. Two tests build the parser on a real file instead of on lines in memory.
 */
#include <gtest/gtest.h>

#include "compiler/BinaryData.h"
#include "compiler/ColumnFiles.h"
#include "compiler/CompileErrors.h"
#include "compiler/CompileSettings.h"
#include "compiler/TextToBinary.h"
#include "platform/Bytes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// The outcome of one conversion. It owns the store, so the columns can be opened after the parser
// is gone, and the store goes when this object does. The error fields are copies taken from the
// parser.
struct Parsed {
    std::unique_ptr<TBinaryData> store;
    int error = 0, line = 0, column = 0;
    QString section;
};

// The text is split at LF into the lines the parser gets, so fileName need not exist on disk. It
// still matters, because relative picture names are resolved from its folder.
Parsed parse(const QString& text, TCompileSettings settings = {}, const QString& fileName = "well.dat")
{
    SetCompileSettingsOverride(settings);
    Parsed p;
    p.store = std::make_unique<TBinaryData>(true, 0, 0, 0, 0, 0);
    {
        // The parser writes through a bare pointer to the store. The inner block ends the parser's
        // life before the store is returned, and the error fields must be copied out inside it.
        TTextToBinary parser(text.split('\n'), fileName, p.store.get());
        parser.Convert();
        p.error = parser.ErrorCode;
        p.line = parser.ErrorLine;
        p.column = parser.ErrorColumn;
        p.section = parser.SectionText;
    }
    SetCompileSettingsOverride(std::nullopt);
    return p;
}

// Returns the decoded rows of a page, kind 5 for lithology or 27 for interbeds. A missing column
// gives an empty list, just as a column without rows does, so callers check the size. Records and
// texts are read by separate calls; when texts are wanted, one text line is taken after each
// record to keep texts[i] beside row i.
std::vector<colfile::LithRecord> lithRows(TBinaryData& s, const QString& title, QStringList* texts = nullptr, int kind = 5)
{
    std::vector<colfile::LithRecord> out;
    auto r = s.OpenColumnData(title, kind);
    if (!r)
        return out;
    QByteArray rec;
    while (r->readRecord(colfile::LithRecord::kSize, rec)) {
        plat::ByteReader br(rec);
        out.push_back(colfile::LithRecord::decode(br));
        QString t;
        if (texts && r->readTextLine(t))
            texts->append(t);
    }
    return out;
}

// Returns pairs of depth and value for one curve title. Several curves may share one table: a row
// is Width doubles of 8 bytes with the depth first, and Column tells which double belongs to this
// title.
std::vector<std::pair<double, double>> curveRows(TBinaryData& s, const QString& title)
{
    std::vector<std::pair<double, double>> out;
    auto r = s.OpenColumnData(title, 8);
    if (!r)
        return out;
    QByteArray rec;
    while (r->readRecord(8 * r->Width, rec)) {
        plat::ByteReader br(rec);
        double d = br.f64();
        // The seek counts from the start of the record. A negative Column means the value right
        // after the depth, at byte 8; for curve B of a multi-curve page, Column 2 leads to byte
        // 16.
        br.seek(std::size_t(8 * (r->Column < 0 ? 1 : r->Column)));
        out.emplace_back(d, br.f64());
    }
    return out;
}

} // namespace

// Depths are stored negative downwards. With positiveDepth set, a bottom written as 100 is
// therefore stored as -100, the same as -100 written without that setting. Position cells left off
// the SETUP line stay 0, and a top depth that is no number gives error 42.
TEST(DataFileParser, SetupValuesAndDepthSign)
{
    auto p = parse("SETUP:\t0\t-100\nEND-LOG:");
    EXPECT_EQ(p.error, 0);
    EXPECT_EQ(p.store->TopDepth, 0);
    EXPECT_EQ(p.store->BottomDepth, -100);
    EXPECT_EQ(p.store->Easting, 0);
    EXPECT_EQ(p.store->Elevation, 0);

    TCompileSettings positive;
    positive.positiveDepth = true;
    auto q = parse("SETUP:\t0\t100\t5\t6\t7\nEND-LOG:", positive);
    EXPECT_EQ(q.store->TopDepth, 0);
    EXPECT_EQ(q.store->BottomDepth, -100);
    EXPECT_EQ(q.store->Easting, 5);
    EXPECT_EQ(q.store->Northing, 6);
    EXPECT_EQ(q.store->Elevation, 7);

    auto bad = parse("SETUP:\tx\t100\nEND-LOG:");
    EXPECT_EQ(bad.error, 42);
}

// A missing SETUP does not stop the conversion: the curve's two rows are still stored, and the
// error is reported with END-LOG: as its section.
TEST(DataFileParser, MissingSetupConvertsSectionsAndFails41)
{
    auto p = parse("CURVE:\tGR\n0\t1\n-1\t2\nEND-DATA:\nEND-LOG:");
    EXPECT_EQ(p.error, 41);
    EXPECT_EQ(curveRows(*p.store, "GR").size(), 2u);
    // The borehole name in the message is the file name without folder and extension. Line and
    // column are left out unless the caller asks for them, as the later tests do.
    EXPECT_EQ(FormatCompileError(41, "/data/well.dat", p.section),
              "Compile Error# 41:The SETUP command is missing. Borehole=well Section=END-LOG:");
}

TEST(DataFileParser, CurveRowsValuesAndOrder)
{
    auto p = parse("SETUP:\t0\t-100\nCURVE:\tGR\n-100\t5\n-50\tx\n0\t7\nEND-DATA:\nEND-LOG:");
    ASSERT_EQ(p.error, 0);
    // The title is asked for in lower case on purpose: the lookup ignores case.
    auto rows = curveRows(*p.store, "gr");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].first, 0); // given bottom-up, stored top-down
    EXPECT_EQ(rows[2].first, -100);
    // A curve value that is no number does not fail the compile. The row stays, with 1e308 marking
    // the missing value. An unreadable depth, in contrast, stops with error 32, as the next text
    // shows.
    EXPECT_EQ(rows[1].second, 1e308);

    auto bad = parse("SETUP:\t0\t-100\nCURVE:\tGR\n0\t1\nx\t2\nEND-DATA:\nEND-LOG:");
    EXPECT_EQ(bad.error, 32);
    EXPECT_EQ(bad.column, 0);
    // The bad row is the fourth line of the text, which is 3 counted from 0. Column 0 is its depth
    // cell.
    EXPECT_EQ(bad.line, 3);
}

TEST(DataFileParser, InvalidDepthReportsError32WithPosition)
{
    // An empty base means no base; a base that is not a number is an error
    // at its column (a mistyped base would otherwise reach the log's end).
    auto p = parse("SETUP:\t0\t-100\nLITH:\tLITHO\n0\t-10\tsand^\n-10\t\tclay^\nEND-DATA:\nEND-LOG:");
    EXPECT_EQ(p.error, 0);
    auto b = parse("SETUP:\t0\t-100\nLITH:\tLITHO\n0\t-10\tsand^\n-10\tabc\tclay^\nEND-DATA:\nEND-LOG:");
    EXPECT_EQ(b.error, 32);
    EXPECT_EQ(b.line, 3);
    EXPECT_EQ(b.column, 1);
    EXPECT_TRUE(FormatCompileError(b.error, "well.dat", b.section, true, b.line, b.column)
                    .endsWith("Section=LITH:\tLITHO Line #=3 Column=1"))
        << FormatCompileError(b.error, "well.dat", b.section, true, b.line, b.column).toStdString();
    auto q = parse("SETUP:\t0\t-100\nLITH:\tLITHO\n0\t-10\tsand^\nabc\t-20\tclay^\nEND-DATA:\nEND-LOG:");
    EXPECT_EQ(q.error, 32);
    EXPECT_EQ(q.line, 3);
    EXPECT_EQ(q.column, 0);
    EXPECT_TRUE(FormatCompileError(q.error, "well.dat", q.section, true, q.line, q.column)
                    .startsWith("Compile Error# 32:Invalid number in the depth column. Borehole=well Section=LITH:"));
}

// A caret ends a row's text, and what may follow it is the contact as style/width/colour. The
// three rows cover a keyword with no description, a description over two lines with a contact, and
// a description with the contact left off, which gives the default 0/1/0.
TEST(DataFileParser, LithologyKeywordsDescriptionsAndContacts)
{
    auto p = parse("SETUP:\t0\t-100\n"
                   "LITH:\tLITHO\n"
                   "0\t-10\tsand^\n"
                   "-10\t-20\tshale\n"
                   "Grey shale, /*fissile\n"
                   "and hard.^0/2/255\n"
                   "-20\t-30\tclay\n"
                   "soft clay^\n"
                   "END-DATA:\nEND-LOG:");
    ASSERT_EQ(p.error, 0);
    QStringList texts;
    auto rows = lithRows(*p.store, "LITHO", &texts);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].keyword, "sand");
    EXPECT_EQ(texts[0], "");
    EXPECT_EQ(rows[0].contactWidth, 1);
    EXPECT_EQ(rows[1].keyword, "shale");
    EXPECT_EQ(texts[1], "Grey shale, /*fissile and hard.");
    EXPECT_EQ(rows[1].contactStyle, 0);
    EXPECT_EQ(rows[1].contactWidth, 2);
    EXPECT_EQ(rows[1].contactColor, 255);
    EXPECT_EQ(rows[2].contactWidth, 1);
    EXPECT_EQ(rows[2].contactColor, 0);
}

// The style's range is judged apart from the rest: 9/3/255 loses only the style and keeps width 3
// and colour 255. A part that is no number voids the whole contact, so 1/x/255 drops its readable
// 255 too.
TEST(DataFileParser, ContactWithAnUnknownStyleKeepsWidthAndColour)
{
    auto p = parse("SETUP:\t0\t-100\n"
                   "LITH:\tLITHO\n"
                   "0\t-10\tsand\n"
                   "loose^9/3/255\n"
                   "-10\t-20\tclay\n"
                   "soft^1/x/255\n"
                   "END-DATA:\nEND-LOG:");
    ASSERT_EQ(p.error, 0);
    auto rows = lithRows(*p.store, "LITHO");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].contactStyle, 0); // unknown style: solid stays
    EXPECT_EQ(rows[0].contactWidth, 3);
    EXPECT_EQ(rows[0].contactColor, 255);
    EXPECT_EQ(rows[1].contactStyle, 0); // unreadable: the default contact
    EXPECT_EQ(rows[1].contactWidth, 1);
    EXPECT_EQ(rows[1].contactColor, 0);
}

TEST(DataFileParser, BlankSeparatedRows)
{
    auto p = parse("SETUP: 0 -100\nLITH: LITHO\n0 -10 sand^\nEND-DATA:\nEND-LOG:");
    ASSERT_EQ(p.error, 0);
    auto rows = lithRows(*p.store, "LITHO");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].keyword, "sand");

    // The same row with a blank in front is refused as an invalid depth; in a lithology row the
    // leading blank is not skipped.
    auto indented = parse("SETUP: 0 -100\nLITH: LITHO\n 0 -10 sand^\nEND-DATA:\nEND-LOG:");
    EXPECT_EQ(indented.error, 32);
}

TEST(DataFileParser, TextsWithoutTerminatorKeepTheirLastCharacter)
{
    // A description that runs into END-DATA: without a terminator keeps all of
    // its text, and END-DATA: still ends the section.
    auto p = parse("SETUP:\t0\t-100\nLITH:\tLITHO\n0\t-10\tsand\nfine sand\nEND-DATA:\n"
                   "TEXT-COLUMN:\tNOTES\n-5\tno terminator here\nEND-DATA:\nEND-LOG:");
    ASSERT_EQ(p.error, 0);
    QStringList texts;
    lithRows(*p.store, "LITHO", &texts);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], "fine sand");
    auto r = p.store->OpenColumnData("NOTES", 11);
    ASSERT_TRUE(r);
    QString t;
    ASSERT_TRUE(r->readTextLine(t));
    EXPECT_EQ(t, "no terminator here");
}

// Thirty lines of 100 characters make 3000 characters of description before any joining blanks,
// which is over the limit. The error points at column 3, the cell after top, base and keyword.
TEST(DataFileParser, LongDescriptionFails21)
{
    QString lines;
    for (int i = 0; i < 30; ++i)
        lines += QString(100, 'a') + "\n";
    auto p = parse("SETUP:\t0\t-100\nLITH:\tLITHO\n0\t-10\tsand\n" + lines + "END-DATA:\nEND-LOG:");
    EXPECT_EQ(p.error, 21);
    EXPECT_EQ(p.column, 3);
}

TEST(DataFileParser, SectionBoundaries)
{
    // A section followed directly by another keyword line ends there.
    auto p = parse("SETUP:\t0\t-100\nHORZ-LINE:\tH\n-10\t-12\nCURVE:\tGR\n0\t1\nEND-DATA:\nEND-LOG:");
    ASSERT_EQ(p.error, 0);
    EXPECT_TRUE(p.store->OpenColumnData("H", 26));
    EXPECT_EQ(curveRows(*p.store, "GR").size(), 1u);

    // A keyword inside a row's text does not end the section.
    auto q = parse("SETUP:\t0\t-100\nFILLBAR:\tF\n0\t-10\tmarker CURVE: x\n-10\t-20\tsand\nEND-DATA:\nEND-LOG:");
    // The marker text contains CURVE: in the middle of a row. If that ended the section, the
    // second row would be lost and the count below would be 1 instead of 2.
    ASSERT_EQ(q.error, 0);
    auto r = q.store->OpenColumnData("F", 10);
    ASSERT_TRUE(r);
    int n = 0;
    QByteArray rec;
    while (r->readRecord(colfile::FillBarRecord::kSize, rec))
        ++n;
    EXPECT_EQ(n, 2);

    // A file whose rows end with it, without END-DATA: or END-LOG:, was cut
    // at a line end: refused, as the data editor refuses it.
    EXPECT_THROW(parse("SETUP:\t0\t-100\nCURVE:\tGR\n0\t1"), std::runtime_error);
    // Without END-LOG: after a closed page it is whole.
    auto e = parse("SETUP:\t0\t-100\nCURVE:\tGR\n0\t1\nEND-DATA:");
    EXPECT_EQ(e.error, 0);
    EXPECT_EQ(curveRows(*e.store, "GR").size(), 1u);
}

TEST(DataFileParser, MultiColumnSectionsAndScaleTable)
{
    auto p = parse("SETUP:\t0\t-100\nMULTICURVE:\n\"A\" \"B\" \n0\t1\t2\t3\nEND-DATA:\n"
                   "SCALE-TABLE\tS\n-10\t0\t1\t2\nEND-DATA:\nEND-LOG:");
    ASSERT_EQ(p.error, 0);
    auto a = p.store->OpenColumnData("A", 8);
    ASSERT_TRUE(a);
    // The width follows the row, not the titles: one depth and three values make 4, although only
    // two names are quoted.
    EXPECT_EQ(a->Width, 4);
    EXPECT_EQ(curveRows(*p.store, "B")[0].second, 2);
    EXPECT_TRUE(p.store->OpenColumnData("S", 34)); // swapped interval accepted

    // An empty titles line is a page written without data columns, as the
    // editor reads it: its rows are read for their depths; a titles line
    // that holds no quoted name is still error 31.
    auto none = parse("SETUP:\t0\t-100\nMULTICURVE:\n\n0\t1\nEND-DATA:\nEND-LOG:");
    EXPECT_EQ(none.error, 0);
    auto depths = none.store->OpenColumnData(QString(), 8);
    ASSERT_TRUE(depths);
    EXPECT_EQ(depths->Width, 1);
    auto unquoted = parse("SETUP:\t0\t-100\nMULTICURVE:\nGR RES\n0\t1\nEND-DATA:\nEND-LOG:");
    EXPECT_EQ(unquoted.error, 31);
}

// Interbeds are stored under the title of their lithology column but as kind 27, so the two do not
// mix. The trailing TAB does not become part of the keyword. Unlike a scale table, an interbed row
// with its interval swapped is refused.
TEST(DataFileParser, InterbedSectionsAreRead)
{
    auto p = parse("SETUP:\t0\t-100\nINTERBED:\tLITHO\n-12\t-14\tlimestone\t\nEND-DATA:\nEND-LOG:");
    ASSERT_EQ(p.error, 0);
    auto rows = lithRows(*p.store, "LITHO", nullptr, 27);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].keyword, "limestone");
    EXPECT_EQ(rows[0].base, -14);

    auto swapped = parse("SETUP:\t0\t-100\nINTERBED:\tLITHO\n-14\t-12\tlimestone\nEND-DATA:\nEND-LOG:");
    EXPECT_EQ(swapped.error, 32);

    // An empty base is missing; a base that is no number stops the compile
    // at its cell, as a lithology row's does.
    auto open = parse("SETUP:\t0\t-100\nINTERBED:\tLITHO\n-12\t\tlimestone\nEND-DATA:\nEND-LOG:");
    ASSERT_EQ(open.error, 0);
    rows = lithRows(*open.store, "LITHO", nullptr, 27);
    ASSERT_EQ(rows.size(), 1u);
    // A missing base is stored as a marker value, so it has to be tested with IsNoBase and not
    // compared with a depth.
    EXPECT_TRUE(colfile::IsNoBase(rows[0].base));
    auto text = parse("SETUP:\t0\t-100\nINTERBED:\tLITHO\n-12\tdeep\tlimestone\nEND-DATA:\nEND-LOG:");
    EXPECT_EQ(text.error, 32);
    EXPECT_EQ(text.column, 1);
}

TEST(DataFileParser, NoTemporaryFileOutlivesTheStore)
{
    // Every column in files.
    TBinaryData::SetMemoryBounds(0, 0);
    QStringList files;
    {
        auto p = parse("SETUP:\t0\t-100\nLITH:\tL\n0\t-10\tsand^\nEND-DATA:\nCURVE:\tGR\nx\t1\nEND-DATA:\n");
        EXPECT_EQ(p.error, 32);
        // The list has to be taken while the store is alive. The store goes at the end of this
        // block, and its files must go with it even though the compile failed halfway.
        files = p.store->Files();
        EXPECT_GE(files.size(), 3);
    }
    // The bounds are static, so without this reset later stores in the same run would also put
    // their columns in files.
    TBinaryData::ResetMemoryBounds();
    for (const QString& f : files)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
}

TEST(DataFileParser, ShippedSampleParses)
{
    SetCompileSettingsOverride(TCompileSettings{});
    TBinaryData store(true, 0, 0, 0, 0, 0);
    {
        TTextToBinary parser(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"), &store);
        parser.Convert();
        EXPECT_EQ(parser.ErrorCode, 0) << parser.SectionText.toStdString() << " line " << parser.ErrorLine;
    }
    SetCompileSettingsOverride(std::nullopt);
    EXPECT_EQ(store.BottomDepth, -100);
    EXPECT_DOUBLE_EQ(store.Elevation, 213.4);
    EXPECT_EQ(lithRows(store, "LITHOLOGY").size(), 12u);
    // The sample's interbeds share the LITHOLOGY title and differ only in kind, so they are
    // counted apart from the 12 lithology rows.
    EXPECT_EQ(lithRows(store, "LITHOLOGY", nullptr, 27).size(), 2u);
    EXPECT_GT(curveRows(store, "GAMMA").size(), 390u);
    EXPECT_TRUE(store.OpenColumnData("", 1));
    EXPECT_TRUE(store.OpenColumnData("N-TEXT:", 28));
    EXPECT_TRUE(store.OpenColumnData("SAMPLES", 13));
    EXPECT_TRUE(store.OpenColumnData("WELL", 16));
}

TEST(DataFileParser, LargeFilesAreReadBlockByBlockWithTheSameLines)
{
    // More than one read block, mixed line ends (a lone CR among them), a
    // curve given bottom up that is turned over, rows of every number form
    // checked against the general conversion, and a last line without an end.
    SetCompileSettingsOverride(TCompileSettings{});
    QTemporaryDir dir;
    const QString path = dir.filePath("big.dat");
    QByteArray text = "SETUP:\t0\t-1000\nCURVE:\tGAMMA\r\n";
    const char* ends[] = {"\r\n", "\n", "\r", "\r\n"};
    const int rows = 90000;
    std::vector<double> values;
    for (int i = 0; i < rows; ++i) {
        const double depth = -1000 + i * (1000.0 / rows);
        QByteArray v;
        // Number form and line end are both picked by i % 4, so each form comes with one fixed
        // line end. Row 2, for example, is written as +2e-2 and ends with a lone CR.
        switch (i % 4) {
        case 0: v = QByteArray::number(i * 0.001, 'f', 3); break;
        case 1: v = QByteArray::number(1.0 / (i + 3), 'g', 17); break;
        case 2: v = "+" + QByteArray::number(i) + "e-2"; break;
        default: v = "-." + QByteArray::number(i); break;
        }
        // The expected value is converted back from the written text, not taken from the formula,
        // since writing with three decimals has already rounded it.
        values.push_back(v.toDouble());
        text += QByteArray::number(depth, 'f', 6) + "\t" + v + ends[i % 4];
    }
    text += "END-DATA:\nEND-LOG:";
    // 2 << 20 is 2,097,152 bytes; the text must stay above this for the test to cross from one
    // read block to the next.
    ASSERT_GT(text.size(), 2 << 20);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    TBinaryData store(true, 0, 0, 0, 0, 0);
    {
        TTextToBinary parser(path, &store);
        parser.Convert();
        EXPECT_EQ(parser.ErrorCode, 0) << parser.ErrorLine;
    }
    SetCompileSettingsOverride(std::nullopt);
    const auto got = curveRows(store, "GAMMA");
    ASSERT_EQ(got.size(), std::size_t(rows));
    for (int i = 0; i < rows; ++i) {
        // The first row written, at -1000, ends up last at index 89999, and the last one written
        // ends up at 0. The expected depth goes through the same six-decimal text as the file, so
        // the comparison can be exact.
        const std::size_t k = std::size_t(rows - 1 - i); // turned over
        ASSERT_EQ(got[k].second, values[std::size_t(i)]) << i;
        ASSERT_EQ(got[k].first, QByteArray::number(-1000 + i * (1000.0 / rows), 'f', 6).toDouble()) << i;
    }
}

TEST(DataFileParser, BitmapNamesAreStoredResolvedFromTheDataFilesFolder)
{
    QTemporaryDir dataDir, elsewhere;
    QDir().mkpath(dataDir.filePath("Pics"));
    const QString picture = dataDir.filePath("Pics/Core.bmp");
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(picture, "BMP"));
    const QString dataFile = dataDir.filePath("well.dat");
    // Compiled from another working folder.
    const QString keep = QDir::currentPath();
    // With the working folder elsewhere, a relative name can be found only by way of the data
    // file's folder. That data file is not written; only its path is used.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    struct Case {
        QString token;
        int error;
    } cases[] = {
        {"Pics/Core.bmp", 0},
        {"Pics\\Core.bmp", 0},  // a Windows name
        {"PICS\\CORE.BMP", 0},  // and another case
        {picture, 0},            // already absolute
        {"Pics/none.bmp", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        auto p = parse("SETUP:\t0\t-100\nBITMAP:\tCORE\n0\t-10\t" + c.token + "\t5\nEND-DATA:\nEND-LOG:", {}, dataFile);
        EXPECT_EQ(p.error, c.error);
        if (c.error) {
            // Column 2 is the file name cell, after top and base.
            EXPECT_EQ(p.column, 2);
            continue;
        }
        auto r = p.store->OpenColumnData("CORE", 15);
        ASSERT_TRUE(r);
        QByteArray rec;
        ASSERT_TRUE(r->readRecord(colfile::BitmapRecord::kSize, rec));
        plat::ByteReader br(rec);
        const colfile::BitmapRecord b = colfile::BitmapRecord::decode(br);
        // The different spellings end as one absolute path, with the folder and file name in the
        // case they have on disk.
        EXPECT_EQ(b.fileName, QFileInfo(picture).absoluteFilePath());
        EXPECT_EQ(b.headerBase, 5);
    }
    // The working folder belongs to the whole process. It is put back before the temporary folders
    // are removed at the end of the test, so later tests do not run from a deleted one.
    QDir::setCurrent(keep);
}

// A text line of 120 characters was cut inside a word by the data-file
// writer: it joins the next line without a blank, as the editor reads it;
// shorter lines join with one blank. Lines starting with ':' are text.
TEST(DataFileParser, HardCutTextLinesJoinWithoutABlank)
{
    const QString a120(120, 'a');
    const QString b119(119, 'b');
    // The first NOTES line is 123 characters long with its depth and TAB, yet its text of 120
    // still joins without a blank. The 119-character line is one short of the cut length and gets
    // a blank before the line that starts with a colon.
    auto p = parse("SETUP:\t0\t-100\nLITH:\tLITHO\n0\t-10\tclay\n" + a120 + "\nwxyz^0/2/255\n" + "-10\t-20\tsilt\n" +
                   b119 + "\n: grise^\nEND-DATA:\n" + "TEXT-COLUMN:\tNOTES\n-5\t" + a120 + "\n" + a120 +
                   "\nend^\nEND-DATA:\nEND-LOG:");
    ASSERT_EQ(p.error, 0);
    QStringList texts;
    auto rows = lithRows(*p.store, "LITHO", &texts);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(texts[0], a120 + "wxyz");
    EXPECT_EQ(rows[0].contactWidth, 2);
    EXPECT_EQ(texts[1], b119 + " : grise");
    auto r = p.store->OpenColumnData("NOTES", 11);
    ASSERT_TRUE(r);
    QString t;
    ASSERT_TRUE(r->readTextLine(t));
    EXPECT_EQ(t, a120 + a120 + "end");
}
