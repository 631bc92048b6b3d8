/*
 * Checks how AddGridPage turns an editor page, a table of text cells with a heading row, into the
 * stored records of a column. A test fills a grid, adds it to a fresh TBinaryData under a title
 * and a kind number, then reads the raw records back and decodes them, or looks at the error code,
 * row and column left in the store. The compile settings and the question callbacks are global, so
 * each test holds a Settings object that puts them back at its end.
 */
#include <gtest/gtest.h>

#include "compiler/BinaryData.h"
#include "compiler/ColumnFiles.h"
#include "compiler/CompileSettings.h"
#include "compiler/GridPage.h"
#include "TextGridPage.h"
#include "platform/Bytes.h"

#include <QStringList>
#include <vector>

namespace {

using Grid = compilertest::TextGridPage;

// Installs the compile settings for one test and undoes them in the destructor. The questions are
// cleared there too, because the tests install functions that refer to their own local counters
// and must not outlive them.
struct Settings {
    explicit Settings(bool positive, bool ignoreSwapped = false)
    {
        TCompileSettings s;
        s.positiveDepth = positive;
        s.ignoreSwapped = ignoreSwapped;
        SetCompileSettingsOverride(s);
    }
    ~Settings()
    {
        SetCompileSettingsOverride(std::nullopt);
        GridPageQuestions() = {};
    }
};

// Reads records of a fixed byte size until the reader has no more. A column that cannot be opened
// records a failure but returns an empty list, so callers assert the count before they index.
std::vector<QByteArray> records(TBinaryData& store, const QString& title, int kind, int size, int* width = nullptr)
{
    auto r = store.OpenColumnData(title, kind);
    EXPECT_TRUE(r);
    std::vector<QByteArray> out;
    if (!r)
        return out;
    if (width)
        *width = r->Width;
    QByteArray rec;
    while (r->readRecord(size, rec))
        out.push_back(rec);
    return out;
}

} // namespace

TEST(GridPage, CurveDepthsAreSignedAndTurnedToRunDownwards)
{
    Settings s(true);
    TBinaryData store(true, 0, -100, 0, 0, 0);
    // With positive depths set, 100, 50 and 0 are stored as -100, -50 and 0 and then reversed to
    // run downwards. The blank row leaves no record, and the "x" becomes kNoValue, so its depth is
    // kept. The title is given in small letters and found in capitals.
    Grid g({{"Depth", "Value"}, {"100", "1"}, {"50", "x"}, {"", ""}, {"0", "3"}});
    ASSERT_TRUE(AddGridPage(store, "gamma", 8, g));
    int width = 0;
    const auto recs = records(store, "GAMMA", 8, 16, &width);
    EXPECT_EQ(width, 2);
    ASSERT_EQ(recs.size(), 3u);
    std::vector<double> depths, values;
    for (const QByteArray& r : recs) {
        plat::ByteReader br(r);
        depths.push_back(br.f64());
        values.push_back(br.f64());
    }
    EXPECT_EQ(depths, (std::vector<double>{0, -50, -100}));
    EXPECT_EQ(values[1], colfile::kNoValue);
}

TEST(GridPage, ValueWithoutDepthFailsAtItsCell)
{
    Settings s(false);
    TBinaryData store(true, 0, -100, 0, 0, 0);
    Grid g({{"Depth", "Value"}, {"0", "1"}, {"", "5"}});
    EXPECT_FALSE(AddGridPage(store, "GR", 8, g));
    EXPECT_EQ(store.ErrorCode, 32);
    // Error rows count the heading as row 0, so the second data row is 2; column 0 is the empty
    // depth cell, not the value beside it.
    EXPECT_EQ(store.ErrorRow, 2);
    EXPECT_EQ(store.ErrorCol, 0);
}

TEST(GridPage, LithologyWithoutBaseAsksNothing)
{
    Settings s(false);
    int asked = 0;
    // Counts the questions. An empty base must be stored as kNoBase without being compared to the
    // top as if it were a number, which could look like a swapped interval.
    GridPageQuestions().ignoreSwapped = [&](const QString&) {
        ++asked;
        return true;
    };
    TBinaryData store(true, 0, -100, 0, 0, 0);
    Grid g({{"Top", "Base", "Lithology", "Contact", "Description"}, {"-10", "", "sand", "", "loose"}});
    ASSERT_TRUE(AddGridPage(store, "LITH", 5, g));
    const auto recs = records(store, "LITH", 5, colfile::LithRecord::kSize);
    ASSERT_EQ(recs.size(), 1u);
    plat::ByteReader br(recs[0]);
    const auto rec = colfile::LithRecord::decode(br);
    EXPECT_EQ(rec.base, colfile::kNoBase);
    EXPECT_EQ(rec.keyword, QStringLiteral("sand"));
    EXPECT_EQ(asked, 0);
}

TEST(GridPage, IgnoreOnceSwapsTheRestOfThePageSilently)
{
    Settings s(false);
    int asked = 0;
    GridPageQuestions().ignoreSwapped = [&](const QString& text) {
        ++asked;
        EXPECT_TRUE(text.startsWith(QStringLiteral("FILLBAR: The Top of this interval")));
        return true;
    };
    TBinaryData store(true, 0, -100, 0, 0, 0);
    // Both rows have their top below their base. The answer true to the first question covers the
    // rest of the page, so the second row is turned from -40, -30 to -30, -40 without asking
    // again.
    Grid g({{"Top", "Base", "Fill"}, {"-20", "-10", "a"}, {"-40", "-30", "b"}});
    ASSERT_TRUE(AddGridPage(store, "FILL", 10, g));
    EXPECT_EQ(asked, 1);
    const auto recs = records(store, "FILL", 10, colfile::FillBarRecord::kSize);
    ASSERT_EQ(recs.size(), 2u);
    plat::ByteReader br(recs[1]);
    const auto rec = colfile::FillBarRecord::decode(br);
    EXPECT_EQ(rec.top, -30);
    EXPECT_EQ(rec.base, -40);

    // Abort (the unattended answer) refuses the page.
    GridPageQuestions() = {};
    TBinaryData other(true, 0, -100, 0, 0, 0);
    EXPECT_FALSE(AddGridPage(other, "FILL", 10, g));
    EXPECT_EQ(other.ErrorCode, 32);
}

TEST(GridPage, MissingPictureInAQuietStoreStopsWith40)
{
    Settings s(false);
    TBinaryData store(true, 0, -100, 0, 0, 0);
    Grid g({{"Top", "Base", "H", "F", "Bitmap"}, {"0", "-10", "", "", "/no/such/picture.bmp"}});
    EXPECT_FALSE(AddGridPage(store, "CORE", 15, g));
    EXPECT_EQ(store.ErrorCode, 40);
}

TEST(GridPage, MultiIntervalWithOnlyTopAndBaseRegistersNothing)
{
    Settings s(false);
    TBinaryData store(true, 0, -100, 0, 0, 0);
    Grid g({{"Top", "Base"}, {"0", "-10"}});
    ASSERT_TRUE(AddGridPage(store, QString(), 18, g));
    // The page itself is accepted; it just has no column beyond the top and the base to register.
    for (const auto& e : store.Index())
        EXPECT_FALSE(e.index.Kind == 9 && e.index.Column >= 2);
}

TEST(GridPage, NotesAndSymbols)
{
    Settings s(false);
    TBinaryData store(true, 0, -100, 0, 0, 0);
    // A caret ends a note's text: "^hidden" gives a record with an empty line and "kept^cut" gives
    // "kept". The row with an empty text gives no record at all, hence two records for three rows.
    Grid notes({{"Entity Name", "Text"}, {"A", "^hidden"}, {"B", ""}, {"C", "kept^cut"}});
    ASSERT_TRUE(AddGridPage(store, "N-TEXT:", 28, notes));
    const auto recs = records(store, "N-TEXT:", 28, colfile::NoteRecord::kSize);
    ASSERT_EQ(recs.size(), 2u);
    // Opened a second time because the helper above used its own reader for the records; the texts
    // are read here in the order of the records.
    auto r = store.OpenColumnData("N-TEXT:", 28);
    QString line;
    ASSERT_TRUE(r->readTextLine(line));
    EXPECT_TRUE(line.isEmpty());
    ASSERT_TRUE(r->readTextLine(line));
    EXPECT_EQ(line, QStringLiteral("kept"));

    Grid symbols({{"Depth/Top", "Base", "Symbol", "Size"}, {"-5", "", "0\\255", "0.2"}});
    TBinaryData other(true, 0, -100, 0, 0, 0);
    EXPECT_FALSE(AddGridPage(other, "SYM", 13, symbols));
    EXPECT_EQ(other.ErrorCode, 25);
}

// Lithology rows from the editor's page: an empty base means no base, a base
// that is not a number stops the page at its cell; a contact that is empty
// or does not parse is the default contact, one unit wide, as the compile of
// the data file makes it.
TEST(GridPage, LithologyBaseAndContactCells)
{
    Settings s(false);
    struct Case {
        const char* base;
        const char* contact;
        bool ok;
        double expectedBase;
        int expectedWidth;
        std::uint8_t expectedStyle;
    };
    // A contact reads style/width/colour, so "2/3/0" is style 2, width 3. It is taken whole or not
    // at all: "1/x/255" falls back to style 0 and width 1 and doesn't keep its readable style 1.
    // The last base ends in the letter O, not a zero, and must be refused rather than read as -2.
    const Case cases[] = {
        {"-20", "0/2/255", true, -20, 2, 0},
        {"-20", "2/3/0", true, -20, 3, 2},
        {"", "", true, colfile::kNoBase, 1, 0},
        {"-20", "xyz", true, -20, 1, 0},
        {"-20", "1/x/255", true, -20, 1, 0},
        {"abc", "0/2/255", false, 0, 0, 0},
        {"-2O", "", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("base \"") + c.base + "\", contact \"" + c.contact + "\"");
        TBinaryData store(true, 0, -100, 0, 0, 0);
        // The sound first row shows that the error names the failing row, 2 counting the heading,
        // and not just the first one. It also makes the tested row the second record.
        Grid g({{"Top", "Base", "Lithology", "Contact", "Description"},
                {"0", "-10", "soil", "0/1/0", ""},
                {"-10", c.base, "sand", c.contact, "loose"}});
        const bool ok = AddGridPage(store, "LITH", 5, g);
        ASSERT_EQ(ok, c.ok);
        if (!ok) {
            EXPECT_EQ(store.ErrorCode, 32);
            EXPECT_EQ(store.ErrorRow, 2);
            EXPECT_EQ(store.ErrorCol, 1);
            continue;
        }
        const auto recs = records(store, "LITH", 5, colfile::LithRecord::kSize);
        ASSERT_EQ(recs.size(), 2u);
        plat::ByteReader br(recs[1]);
        const auto rec = colfile::LithRecord::decode(br);
        EXPECT_EQ(rec.base, c.expectedBase);
        EXPECT_EQ(rec.contactWidth, c.expectedWidth);
        EXPECT_EQ(rec.contactStyle, c.expectedStyle);
    }
}
