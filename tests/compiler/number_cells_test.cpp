#include <gtest/gtest.h>

#include "compiler/GridPage.h"
#include "compiler/TextToBinary.h"
#include "foundation/NumberText.h"
#include "platform/PlainDecimal.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct CellCase {
    std::string bytes;              // the line as the file holds it, line end included
    std::vector<std::string> cells; // each cell's text, blanks around it left off
};

// The reader moves on to the next row of the page (the lines are read
// among a curve page's rows): false at the page's or the file's end.
bool NextRow(TTextReader& reader)
{
    for (;;) {
        const TDataWalkStep step = reader.Next();
        if (step == TDataWalkStep::Row)
            return true;
        if (step != TDataWalkStep::Section && step != TDataWalkStep::Passed)
            return false;
    }
}

} // namespace

// The compile reads each number cell of a row as the one rule of number
// cells reads the cell's text (the data editor's rule), whether the cell is
// the plain [-]digits[.digits] form taken straight from the file's bytes or
// any other; a cell that is no number comes back as its text.
TEST(NumberCells, EveryFormReadsByTheRuleOfNumberCells)
{
    const std::string longNumber(70, '7');
    const std::vector<CellCase> cases = {
        {"+1.5\t-2\r\n", {"+1.5", "-2"}},
        {"1e3\t-2.5E-2\t1E+2\t4e\n", {"1e3", "-2.5E-2", "1E+2", "4e"}},
        {".5\t5.\t-.25\t-0\t.\n", {".5", "5.", "-.25", "-0", "."}},
        {"1\t\t2\t\n", {"1", "", "2", ""}},
        {"1    2  3\r\n", {"1", "2", "3"}},
        {"  7.25\t8 \t 9\n", {"7.25", "8", "9"}},
        {"1,5\t2,25\t1,2,3\n", {"1,5", "2,25", "1,2,3"}},
        {"1234567890123456789\t12345678901234567890\t9007199254740993\t" + longNumber + "\n",
         {"1234567890123456789", "12345678901234567890", "9007199254740993", longNumber}},
        {"0.30000000000000004\t1.0000000000000000000000001\t3.14159265358979323846\n",
         {"0.30000000000000004", "1.0000000000000000000000001", "3.14159265358979323846"}},
        {"1.5x\t-\t--1\t1-\t12a\r\n", {"1.5x", "-", "--1", "1-", "12a"}},
        {"-12.5\t40.25", {"-12.5", "40.25"}}, // the file's last line, without a line end
        // 15, 16, 17, 19 and 20 digits, at the ends of what a word holds.
        {"123456789012345\t1234567890123456\t12345678901234567\t1234567890123456789\t12345678901234567890\n",
         {"123456789012345", "1234567890123456", "12345678901234567", "1234567890123456789",
          "12345678901234567890"}},
        {"1234567\t1234567.\t123456.7\t.1234567\t12345678\t-1234567.8\t7\t-7\t.7\n",
         {"1234567", "1234567.", "123456.7", ".1234567", "12345678", "-1234567.8", "7", "-7", ".7"}},
        // 22 and 23 digits after the point; the exponent's limits, a subnormal
        // and the halfway cases between two doubles.
        {"0.0000000000000000000001\t0.00000000000000000000001\t1e308\t1.8e308\t1e-400\n",
         {"0.0000000000000000000001", "0.00000000000000000000001", "1e308", "1.8e308", "1e-400"}},
        {"4.9e-324\t2.2250738585072009e-308\t9007199254740993\t9007199254740995\t4503599627370496.5\n",
         {"4.9e-324", "2.2250738585072009e-308", "9007199254740993", "9007199254740995", "4503599627370496.5"}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QString path = dir.filePath(QStringLiteral("cells%1.dat").arg(++n));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("CURVE:\tCELLS\n");
            f.write(c.bytes.data(), qint64(c.bytes.size()));
        }
        TTextReader reader(path);
        ASSERT_TRUE(NextRow(reader));
        for (const std::string& cell : c.cells) {
            SCOPED_TRACE(cell);
            double want = -7;
            const bool number = !cell.empty() && ReadNumberCell(QString::fromStdString(cell), want);
            double got = -7;
            QString unread;
            EXPECT_EQ(reader.ReadFloat(got, unread), number);
            if (number)
                EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " against " << want;
            else
                EXPECT_EQ(unread, QString::fromStdString(cell));
        }
        // Nothing is left of the row.
        double rest = 0;
        QString unread;
        EXPECT_FALSE(reader.ReadFloat(rest, unread));
        EXPECT_TRUE(unread.isEmpty());
    }
}

// A cell's UTF-8 bytes read as its text reads: in a number column (a plain
// number without a text made of it, any other form by the rule of number
// cells), in a column of whole numbers and in a text column.
TEST(NumberCells, ACellsBytesReadAsItsTextReads)
{
    const char* const cells[] = {"12.5", "-3", "0", "-0.000", "1,5", " 7 ", "7 ", "abc", "1e3", ".5", "5.", "-",
                                 ".", "--1", "1.5x", "12345678901234567890", "9007199254740993",
                                 "0.30000000000000004", "1.0000000000000000000000001", "\xc3\x9c", "4\xc2\xa0"};
    // A picture page: depths, then whole-number clips, then its file name.
    constexpr int kPicture = 15;
    for (int col = 0; col < 5; ++col) {
        for (const char* cell : cells) {
            SCOPED_TRACE(std::to_string(col) + ": " + cell);
            const std::string_view bytes(cell);
            EXPECT_EQ(GridCellReads(kPicture, col, bytes), GridCellReads(kPicture, col, QString::fromUtf8(cell)));
        }
    }
    EXPECT_TRUE(GridCellReads(kPicture, 0, std::string_view("-12.25")));
    EXPECT_FALSE(GridCellReads(kPicture, 0, std::string_view("12.25m")));
    EXPECT_FALSE(GridCellReads(kPicture, 2, std::string_view("1.5")));
}

// A cell's bytes with blanks around them (a dBASE field keeps its padding)
// read as its text reads: every byte below '!' and DEL, the blanks of more
// than one byte, each before, after and on both sides of numbers and
// non-numbers, in every column of every page kind that reads numbers.
TEST(NumberCells, ACellsBytesWithBlanksAroundReadAsItsTextReads)
{
    std::vector<std::string> pads;
    for (int b = 1; b <= 0x20; ++b)
        pads.push_back(std::string(1, char(b)));
    pads.push_back("\x7f");
    pads.push_back("\xc2\x85");
    pads.push_back("\xc2\xa0");
    pads.push_back("\xe2\x80\x83");
    pads.push_back("\xe3\x80\x80");
    pads.push_back("   \t ");
    const char* const bodies[] = {"0.0000", "50.0400", "-12.25", "1234567.1234", "7", "-", ".", "1,5", "1e3", "12a",
                                  "12 5", ""};
    int kinds = 0, compared = 0;
    for (int kind = 0; kind < 40; ++kind) {
        for (int col = 0; col < 8; ++col) {
            if (!GridColumnReadsNumbers(kind, col))
                continue;
            ++kinds;
            for (const std::string& pad : pads) {
                for (const char* body : bodies) {
                    for (const std::string& cell :
                         {pad + body, std::string(body) + pad, pad + body + pad, pad + pad + body + pad}) {
                        SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(col) + ": [" + cell + "]");
                        EXPECT_EQ(GridCellReads(kind, col, std::string_view(cell)),
                                  GridCellReads(kind, col, QString::fromUtf8(cell.data(), qsizetype(cell.size()))));
                        ++compared;
                    }
                }
            }
        }
    }
    // What the table reached: columns of numbers and of whole numbers.
    EXPECT_GT(kinds, 20);
    EXPECT_GT(compared, 10000);
    EXPECT_TRUE(GridCellReads(17, 0, std::string_view("      0.0000")));
    EXPECT_TRUE(GridCellReads(17, 0, std::string_view(" \t ")));
    EXPECT_FALSE(GridCellReads(17, 0, std::string_view("   12.5m ")));
}

// A row of a curve page is read in one pass when every cell is a plain
// number, one TAB between two and nothing after the last; the values are
// those the cell-by-cell reading gives, bit for bit. Any other row is left
// unread by the pass, and the cell-by-cell reading then reads it as before.
// The rows are the cells of the table above joined in pairs and threes, and
// the rows the curve files of the benchmarks write; each is read with
// every width from one to four cells.
TEST(NumberCells, ARowOfPlainCellsReadsInOnePassAsCellByCell)
{
    const std::vector<std::string> cells = {"0",      "-0",      "7",        "-7",      ".5",       "5.",   "-.25",
                                            "12.5",   "-1234.56", "50.123",   "1234567", "-1234567.8", "12345678",
                                            "1234567890123456789", "12345678901234567890", "0.30000000000000004",
                                            "1e3",    "1,5",     " 7",       "7 ",      "-",        ".",    "1.5x",
                                            "abc"};
    std::vector<std::string> lines;
    for (const std::string& a : cells)
        for (const std::string& b : cells) {
            lines.push_back(a + "\t" + b);
            lines.push_back(a + "\t" + b + "\t-2.5");
        }
    char buf[64];
    for (long i = 0; i < 2000; i += 37) {
        std::snprintf(buf, sizeof buf, "%.2f\t%.3f", -double(i) * 0.01, 50 + 40 * std::sin(double(i) * 0.001));
        lines.push_back(buf);
        std::snprintf(buf, sizeof buf, "%.2f\t%.3f\t%.4f\t%.3f", double(i) * 0.01, 50.0 + i, 2.2 + 0.3 * i, i * 0.125);
        lines.push_back(buf);
    }
    lines.push_back("1\t2\t");
    lines.push_back("1\t\t2");
    lines.push_back("\t5");
    QStringList text{QStringLiteral("CURVE:\tROWS")};
    for (const std::string& l : lines)
        text.append(QString::fromStdString(l));
    const auto plain = [](const std::string& cell) {
        const char* stop = nullptr;
        double v = 0;
        return !cell.empty() && plat::ScanPlainDecimal(cell.data(), cell.data() + cell.size(), stop, v) &&
               stop == cell.data() + cell.size();
    };
    int onePass = 0, cellByCell = 0;
    for (std::size_t width = 1; width <= 4; ++width) {
        TTextReader pass(text, QStringLiteral("rows.dat"));
        TTextReader byCell(text, QStringLiteral("rows.dat"));
        for (const std::string& line : lines) {
            SCOPED_TRACE(std::to_string(width) + ": " + line);
            ASSERT_TRUE(NextRow(pass));
            ASSERT_TRUE(NextRow(byCell));
            ASSERT_EQ(pass.RestOfLine(), QString::fromStdString(line));
            // Whether the row is one of plain cells, exactly `width` of them.
            std::vector<std::string> parts;
            for (std::size_t from = 0;;) {
                const std::size_t tab = line.find('\t', from);
                parts.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
                if (tab == std::string::npos)
                    break;
                from = tab + 1;
            }
            bool allPlain = parts.size() == width;
            for (const std::string& p : parts)
                allPlain = allPlain && plain(p);

            std::vector<double> row(width, -9.0);
            const bool read = pass.ReadPlainRow(row.data(), width);
            EXPECT_EQ(read, allPlain);
            (read ? onePass : cellByCell) += 1;
            for (std::size_t i = 0; i < width; ++i) {
                double want = -7, got = -7;
                QString unreadWant, unreadGot;
                const bool number = byCell.ReadFloat(want, unreadWant);
                if (read) {
                    EXPECT_TRUE(number);
                    EXPECT_EQ(std::memcmp(&row[i], &want, sizeof want), 0) << row[i] << " against " << want;
                } else {
                    // Left unread: the cells read as they read cell by cell.
                    EXPECT_EQ(pass.ReadFloat(got, unreadGot), number);
                    EXPECT_EQ(unreadGot, unreadWant);
                    if (number)
                        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " against " << want;
                }
            }
            // Both are at the same place: what is left of the line is the same.
            EXPECT_EQ(pass.RestOfLine(), byCell.RestOfLine());
        }
    }
    // Both ways were taken, many times each.
    EXPECT_GT(onePass, 100);
    EXPECT_GT(cellByCell, 100);
}
