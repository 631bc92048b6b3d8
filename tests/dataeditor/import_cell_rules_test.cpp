// The imports and the data-file writer put most cells through as their
// bytes, without the text rules, where no rule would change them: each such
// shortcut gives exactly what the rule gives, for the texts a rule does
// change (line breaks, the text terminator, cells over their limit, other
// code pages, the user's decimal comma, blanks around numbers) as for those
// it leaves alone.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "dataeditor/ColumnTools.h"
#include "dataeditor/DBFImport.h"
#include "dataeditor/DBFTable.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataFileText.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/LasImport.h"
#include "dataeditor/XLExport.h"
#include "dataeditor/TextImport.h"
#include "foundation/NumberText.h"
#include "foundation/Settings.h"
#include "platform/UserLocale.h"
#include "platform/Workbook.h"

namespace {

// The user's decimal separator for a case; '.' again afterwards.
struct Locale {
    explicit Locale(bool comma)
    {
        if (!comma)
            return;
        plat::UserLocale l;
        l.decimalSeparator = QLatin1Char(',');
        l.thousandsSeparator = QLatin1Char('.');
        plat::UserLocale::set(l);
    }
    ~Locale() { plat::UserLocale::reset(); }
};

// The text terminator for a case; the old one again afterwards.
struct Terminator {
    explicit Terminator(const char* term) : m_old(gLogSettings.TextTerminator)
    {
        gLogSettings.TextTerminator = QString::fromLatin1(term);
    }
    ~Terminator() { gLogSettings.TextTerminator = m_old; }
    QString m_old;
};

// A dBASE III table of a numeric field (N 10.4) and a character field
// (C 80), one record a row.
QByteArray makeTable(const std::vector<std::pair<QByteArray, QByteArray>>& rows)
{
    constexpr int kNum = 10, kChar = 80, kRecord = 1 + kNum + kChar;
    const int header = 32 + 2 * 32 + 1;
    QByteArray b(32, '\0');
    b[0] = 0x03;
    const quint32 n = quint32(rows.size());
    for (int i = 0; i < 4; ++i)
        b[4 + i] = char((n >> (8 * i)) & 0xFF);
    b[8] = char(header & 0xFF);
    b[9] = char(header >> 8);
    b[10] = char(kRecord);
    const struct {
        const char* name;
        char type;
        int length;
    } fields[] = {{"DEPTH", 'N', kNum}, {"KEYWORD", 'C', kChar}};
    for (const auto& f : fields) {
        QByteArray d(32, '\0');
        d.replace(0, int(qstrlen(f.name)), f.name);
        d[11] = f.type;
        d[16] = char(f.length);
        b += d;
    }
    b += '\r';
    for (const auto& [num, text] : rows)
        b += ' ' + num.rightJustified(kNum, ' ') + text.leftJustified(kChar, ' ');
    b += '\x1A';
    return b;
}

} // namespace

// Each field as the rules make it: the single-line rule, the code page of
// the table, the user's decimal separator in a numeric field (its leading
// blanks kept), the cell's limit (a lithology keyword 60 characters).
TEST(ImportCellRules, DBaseFieldsTakeTheRulesOfTheirCells)
{
    const QByteArray longWord(75, 'k');
    const std::vector<std::pair<QByteArray, QByteArray>> rows = {
        {"12.5000", "sandstone"},  {"-3", "shale\tgrey"},    {"0.25", "clay^silt"},
        {"7", "caf\xE9"},          {"1.5", longWord},        {"", "  lead blanks"},
    };
    struct Case {
        const char* what;
        bool comma;
        const char* terminator;
        QStringList depths, keywords;
    } cases[] = {
        {"'.' locale, '^' terminator",
         false,
         "^",
         {"   12.5000", "        -3", "      0.25", "         7", "       1.5", ""},
         {"sandstone", "shale grey", "clay silt", QString::fromUtf8("caf\u00E9"), QString(60, u'k'), "  lead blanks"}},
        {"',' locale, '^' terminator",
         true,
         "^",
         {"   12,5000", "        -3", "      0,25", "         7", "       1,5", ""},
         {"sandstone", "shale grey", "clay silt", QString::fromUtf8("caf\u00E9"), QString(60, u'k'), "  lead blanks"}},
        {"',' locale, '.' terminator",
         true,
         ".",
         {"   12 5000", "        -3", "      0 25", "         7", "       1 5", ""},
         {"sandstone", "shale grey", "clay^silt", QString::fromUtf8("caf\u00E9"), QString(60, u'k'), "  lead blanks"}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("fields.dbf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(makeTable(rows));
    f.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Locale locale(c.comma);
        const Terminator term(c.terminator);
        TDataDocument doc;
        TDataPage* page = doc.CreateDataPage(5, "Lithology");
        int imported = 0;
        QString error;
        const std::vector<int> map{0, 2};
        ASSERT_TRUE(ImportDBFFile(path, *page, &map, 1, imported, error)) << qPrintable(error);
        EXPECT_EQ(imported, int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            EXPECT_EQ(page->Cell(r + 1, 0), c.depths[r]) << "row " << r + 1;
            EXPECT_EQ(page->Cell(r + 1, 2), c.keywords[r]) << "row " << r + 1;
        }
    }
}

// A row of a number page is written as the rule writes each of its cells
// (DataFileText of a field), and the cells the rule changes are named after
// the save, whichever terminator the user set.
TEST(ImportCellRules, RowsOfNumbersAreWrittenAsTheRuleWritesTheirCells)
{
    const QStringList cells = {" 12.5 ", "1e5", "-0.25", "", "   ", "3.5^", "1,5", "+7E-3", "2-3", "1.5.5"};
    for (const char* t : {"^", ".", "-", " ", "e", "^^"}) {
        SCOPED_TRACE(t);
        const Terminator term(t);
        TDataDocument doc;
        TDataPage* page = doc.CreateDataPage(17, "Curves");
        page->SetTitles({"Depth", "A"});
        page->SetRowCount(int(cells.size()) + 1);
        for (int r = 0; r < cells.size(); ++r) {
            page->SetCell(r + 1, 0, QString::number(r + 1));
            page->SetCell(r + 1, 1, cells[r]);
        }
        const QStringList lines = DataFileLines(doc, false);
        const qsizetype first = lines.indexOf(QStringLiteral("\"A\"")) + 1;
        ASSERT_GT(first, 0);
        QStringList named;
        for (int r = 0; r < cells.size(); ++r) {
            const QString written =
                DataFileText(TFileTextKind::Field, LocaleToDotNumber(cells[r]), QString::fromLatin1(t));
            bool changed = false;
            DataFileText(TFileTextKind::Field, cells[r], QString::fromLatin1(t), &changed);
            EXPECT_EQ(lines.value(first + r), QString::number(r + 1) + QLatin1Char('\t') + written) << "row " << r + 1;
            if (changed)
                named << CellPlace(*page, r + 1, 1);
        }
        EXPECT_EQ(DataFileChangedTexts(doc), named);
    }
}

// A field is known to need the single-line rule where a byte of it is TAB,
// CR, LF or the terminator's first byte: every length to 20 bytes, every
// such byte and other bytes at every place, under terminators of one and
// more bytes and of one blank, each field in a block of its own size (a
// byte read outside it is a fault under the address checks). A field not
// needing the rule is one the rule leaves as it is.
TEST(ImportCellRules, AFieldNeedsTheSingleLineRuleWhereAByteOfItIsAStop)
{
    int needing = 0, cases = 0;
    for (const char* t : {"^", "^^", "e", " ", "|x", "\xE9"}) { // the last one "é", two bytes in UTF-8
        SCOPED_TRACE(t);
        const Terminator term(t);
        TDataPage page(TPageRole::Data, 17, {QStringLiteral("Depth"), QStringLiteral("A")}, 1);
        const TImportedCellRules rules(page);
        const std::string terminator = std::string(t) == " " ? std::string() : QString::fromLatin1(t).toStdString();
        const char first = terminator.empty() ? '\t' : terminator[0];
        for (const char b : {'\t', '\r', '\n', '^', 'e', '|', 'x', '\xC3', '\xA9', '\0', ' ', '7'})
            for (std::size_t n = 0; n <= 20; ++n)
                for (std::size_t at = 0; at <= n; ++at) {
                    // `at` == n: a field of digits only.
                    std::vector<char> bytes(n, '5');
                    if (at < n)
                        bytes[at] = b;
                    if (at + 1 < n && b == terminator[0] && terminator.size() > 1)
                        bytes[at + 1] = terminator[1];
                    const std::string_view field(bytes.data(), n);
                    const bool stop = std::any_of(field.begin(), field.end(), [&](char c) {
                        return c == '\t' || c == '\r' || c == '\n' || c == first;
                    });
                    const bool expected = stop && (terminator.size() <= 1 ||
                                                   field.find_first_of("\t\r\n") != std::string_view::npos ||
                                                   field.find(terminator) != std::string_view::npos);
                    const bool needs = rules.NeedsSingleLine(field);
                    EXPECT_EQ(needs, expected) << "byte " << int(b) << " at " << at << " of " << n;
                    if (!needs) {
                        const QString text = QString::fromUtf8(field.data(), qsizetype(n));
                        EXPECT_EQ(SingleLineCellText(text), text) << "byte " << int(b) << " at " << at << " of " << n;
                    }
                    ++cases;
                    needing += needs;
                }
    }
    EXPECT_GT(needing, cases / 10);
}

// The LAS import's value texts are FormatUserFixed's, in either locale, with
// the null replacement for nulls and no "-0".
TEST(ImportCellRules, LasValuesAreWrittenAsFormatUserFixedWritesThem)
{
    const double values[] = {0.0,   -0.0,  1.5,     -2.25,   1e300,  -1e-12, 123456789.123456789,
                             -999.25, 0.005, 2.675, std::numeric_limits<double>::infinity()};
    for (const bool comma : {false, true})
        for (const int decimals : {0, 2, 4, 9}) {
            SCOPED_TRACE(std::to_string(decimals) + (comma ? " ','" : " '.'"));
            const Locale locale(comma);
            TLasValueText text(decimals, true, -999.25, QStringLiteral("NULL"));
            for (const double v : values) {
                const std::string_view t = text(v);
                const QString got = QString::fromUtf8(t.data(), qsizetype(t.size()));
                EXPECT_EQ(got, v == -999.25 ? QStringLiteral("NULL") : FormatUserFixed(v, decimals)) << v;
            }
        }
}

// Workbook cells are ImportedCellText of their texts.
TEST(ImportCellRules, WorkbookCellsAreTheImportedTextsOfTheirCells)
{
    const std::vector<std::pair<const char*, const char*>> texts = {
        {"1.5", "sandstone"}, {"2", "a\tb"}, {"2.5", "c^d"}, {"3,25", "e\r\nf"}, {" 4.0", "caf\xC3\xA9"}};
    for (const bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "','" : "'.'");
        const Locale locale(comma);
        const Terminator term("^");
        TSheetValues sheet;
        sheet.columns = 3;
        for (const auto& [depth, word] : texts) {
            plat::WorkbookRow row;
            row.setUtf8(0, depth);
            row.setUtf8(1, depth);
            row.setUtf8(2, word);
            sheet.rows.push_back(row);
        }
        TDataDocument doc;
        FillPageFromSheet(doc, QStringLiteral("Fill"), 10, nullptr, &sheet, QString());
        const TDataPage* page = doc.Page(doc.PageCount() - 1);
        ASSERT_EQ(page->Type, 10);
        for (int r = 0; r < int(texts.size()); ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(page->Cell(r + 1, c), ImportedCellText(10, c, sheet.rows[size_t(r)].value(c)))
                    << "row " << r + 1 << " column " << c;
    }
}
