/*
 * Exercises the keyword table that maps a rock name to its fill pattern: parsing the
 * slash-separated pattern text, loading and saving the tab-separated file, and importing two older
 * layouts. The tests that read files write them into a temporary folder of their own, or copy the
 * shipped library there, and then look at the list that results. Two things are shared by the
 * whole process and are put back by the test that touches them: the user locale and the open
 * pattern libraries. The last test ties the shipped keyword file to the shipped patterns and to
 * the sample borehole.
 */
#include <gtest/gtest.h>

#include "compiler/KeyList.h"
#include "platform/Bytes.h"
#include "platform/UserLocale.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
// The file is closed and flushed when f goes out of scope at the return, so the caller can hand
// the path straight to a reader.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    QString p = dir.filePath(name);
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return p;
}
} // namespace

TEST(KeyList, Key99FieldsAndDefaults)
{
    TKeyPattern p;
    // The order is pattern, density, background, foreground, fill width, border, line width,
    // factor; 16777215 is 0xFFFFFF.
    p.ParseKey99("12/2.50/16777215/255/80/N/1/1.000000");
    EXPECT_EQ(p.Pattern, 12);
    EXPECT_DOUBLE_EQ(p.Density, 2.5);
    EXPECT_EQ(p.Background, 0xFFFFFF);
    EXPECT_EQ(p.Foreground, 255);
    EXPECT_EQ(p.FillWidth, 80);
    EXPECT_FALSE(p.Border);
    EXPECT_EQ(p.LineWidth, 1);
    EXPECT_DOUBLE_EQ(p.Factor, 1.0);

    TKeyPattern q;
    // Fields absent from the end of the text leave their defaults in place, so a bare pattern
    // number is a complete entry.
    q.ParseKey99("7");
    EXPECT_EQ(q.Pattern, 7);
    EXPECT_DOUBLE_EQ(q.Density, 3.0);
    EXPECT_EQ(q.Background, 0xFFFFFF);
    EXPECT_EQ(q.Foreground, 0);
    EXPECT_EQ(q.FillWidth, 100);
    EXPECT_TRUE(q.Border);
    EXPECT_EQ(q.LineWidth, 0);

    struct B { const char* field; bool border; };
    // An empty field counts as bordered. The spelled-out "no" turns the border off as "N" does
    // above.
    for (B b : {B{"", true}, B{"no", false}, B{"yes", true}, B{"True", true}}) {
        TKeyPattern r;
        r.ParseKey99(QString("1/3/0/0/100/%1/0/1").arg(b.field));
        EXPECT_EQ(r.Border, b.border) << b.field;
    }
    TKeyPattern d;
    // A density of 0.05 is raised to the lower bound of 0.1; the binary import below does the same
    // with 0.01.
    d.ParseKey99("1/0.05");
    EXPECT_DOUBLE_EQ(d.Density, 0.1);
}

TEST(KeyList, HeaderRequiredAndCommaLocaleStillWritesDots)
{
    QTemporaryDir dir;
    // The header is accepted in lower case and with blanks around it.
    QString good = writeFile(dir, "a.key", "  <key99>  \r\nsand\t12/2.50/16777215/255/80/N/1/1.00\r\nclay\t7\r\n");
    TKeyList list;
    ASSERT_TRUE(list.LoadKeyFile(good, true));
    EXPECT_EQ(list.Count(), 2);
    // Lookup ignores case: the file says "sand".
    EXPECT_EQ(list.Find("SAND")->Pattern, 12);

    QString bad = writeFile(dir, "b.key", "sand\t12\r\n");
    TKeyList list2;
    // A missing header is reported by the return value and leaves the list empty, while a missing
    // file throws.
    EXPECT_FALSE(list2.LoadKeyFile(bad, true));
    EXPECT_EQ(list2.Count(), 0);
    EXPECT_THROW(list2.LoadKeyFile(dir.filePath("missing.key"), true), std::runtime_error);

    plat::UserLocale comma;
    // With these separators a locale-aware number format would write 2.5 as 2,50.
    comma.decimalSeparator = ',';
    comma.thousandsSeparator = '.';
    plat::UserLocale::set(comma);
    auto p = std::make_unique<TKeyPattern>();
    p->Density = 2.5;
    p->Background = -5;
    // The list takes ownership in Add, so this pointer stays valid for as long as out lives.
    TKeyPattern* raw = p.get();
    TKeyList out;
    out.Add("silt", std::move(p));
    QString saved = dir.filePath("c.key");
    out.SaveKeyFile(saved, true);
    // Saving corrects the pattern held in the list, not just the text: the background of -5
    // becomes 0 in both.
    EXPECT_EQ(raw->Background, 0);
    QFile f(saved);
    f.open(QIODevice::ReadOnly);
    QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("<KEY99>\r\nsilt\t1/2.50/0/0/100/Y/0/1.00\r\n")) << text.constData();
    TKeyList back;
    ASSERT_TRUE(back.LoadKeyFile(saved, true));
    EXPECT_DOUBLE_EQ(back.Pattern(0)->Density, 2.5);
    // The locale is global, so leaving the comma in place would change how later tests read and
    // write numbers.
    plat::UserLocale::reset();
}

TEST(KeyList, OlderLayouts)
{
    QTemporaryDir dir;
    // The fill width is in a third tab column here, so 75 counts and not the 00 that ends the
    // slash fields. The colour carries thousands commas.
    QString old = writeFile(dir, "old.txt", "shale\t5/2.5/16,777,215/255/00\t75\r\n");
    TKeyList list;
    EXPECT_FALSE(list.ImportOldTextFile(old));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Keyword(0), "shale");
    EXPECT_EQ(list.Pattern(0)->Background, 16777215);
    EXPECT_EQ(list.Pattern(0)->Foreground, 255);
    EXPECT_EQ(list.Pattern(0)->FillWidth, 75);
    EXPECT_TRUE(list.Legacy);

    plat::ByteWriter w;
    // A record takes 76 bytes: 2 + 6 + 4 + 2 + 1 + 1 and a keyword area of 60. The keyword must
    // not exceed 60 bytes, or the padding count would wrap around.
    auto rec = [&](int pattern, double density, int colour, int width, bool border, const QByteArray& kw) {
        w.i16(std::int16_t(pattern));
        w.real48(density);
        w.i32(colour);
        w.i16(std::int16_t(width));
        w.u8(border ? 1 : 0);
        w.u8(std::uint8_t(kw.size()));
        w.bytes(kw);
        w.zeros(std::size_t(60 - kw.size()));
    };
    rec(4, 2.5, 255, 90, true, "limestone");
    rec(5, 1.0, 0, 100, false, "LIMESTONE"); // duplicate, skipped
    rec(6, 0.01, 0, 100, false, "coal");
    w.bytes("partial"); // a record that ends early ends the import
    QString bin = writeFile(dir, "old.bin", w.data());
    TKeyList blist;
    EXPECT_EQ(blist.ImportBinaryFile(bin), 0);
    ASSERT_EQ(blist.Count(), 2);
    EXPECT_EQ(blist.Pattern(0)->Pattern, 4);
    EXPECT_DOUBLE_EQ(blist.Pattern(0)->Density, 2.5);
    EXPECT_EQ(blist.Pattern(0)->Foreground, 255);
    // The record has no line width; the import sets 1, whereas a text entry without that field
    // gets 0.
    EXPECT_EQ(blist.Pattern(0)->LineWidth, 1);
    EXPECT_DOUBLE_EQ(blist.Pattern(1)->Density, 0.1);
    EXPECT_NE(blist.ImportBinaryFile(dir.filePath("none.bin")), 0);
}

// A file that is not a legacy keyword file (a PDF, a record whose fields no
// keyword record holds, no record at all) is refused naming the file and
// the record, and the list stays as it was.
TEST(KeyList, TheLegacyBinaryImportRefusesOtherFiles)
{
    QTemporaryDir dir;
    // Border and length are passed apart from the keyword, so that a record can hold values that
    // contradict it. The keyword is padded or cut to exactly 60 bytes.
    const auto record = [](int pattern, int border, int length, const QByteArray& keyword) {
        plat::ByteWriter w;
        w.i16(std::int16_t(pattern));
        w.real48(2.0);
        w.i32(0);
        w.i16(100);
        w.u8(std::uint8_t(border));
        w.u8(std::uint8_t(length));
        w.bytes(keyword.leftJustified(60, '\0', true));
        return w.data();
    };
    const QByteArray good = record(4, 1, 4, "sand");
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* record;
    };
    // Most cases put a valid record in front of the bad one, so the import has already read an
    // entry when it fails and must not keep it.
    const Case cases[] = {
        {"a PDF", QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n") + QByteArray(200, '\x9c'), "record 1"},
        {"a pattern beyond the library", good + record(5000, 1, 4, "clay"), "record 2"},
        {"a border flag of 2", good + record(4, 2, 4, "clay"), "record 2"},
        {"a keyword longer than 60", good + record(4, 1, 61, "clay"), "record 2"},
        {"control characters", good + record(4, 1, 4, QByteArray("c\x01\x02y")), "record 2"},
        {"no record", QByteArray("short"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = writeFile(dir, QStringLiteral("other.key"), c.bytes);
        TKeyList list;
        ASSERT_EQ(list.ImportBinaryFile(writeFile(dir, QStringLiteral("good.key"), good)), 0);
        ASSERT_EQ(list.Count(), 1);
        try {
            list.ImportBinaryFile(file);
            ADD_FAILURE() << "imported " << c.what;
        } catch (const std::runtime_error& e) {
            const QString why = QString::fromStdString(e.what());
            EXPECT_TRUE(why.contains(file)) << e.what();
            EXPECT_TRUE(why.contains(QLatin1String(c.record))) << e.what();
        }
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Keyword(0), QStringLiteral("sand"));
    }
}

#include "foundation/PatternLibrary.h"
#include "platform/TextCodec.h"

TEST(KeyList, ShippedKeywordFileNamesShippedPatterns)
{
    const QString system = QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/");
    TKeyList keys;
    ASSERT_TRUE(keys.LoadKeyFile(system + "Corvane.Key", true));
    ASSERT_GE(keys.Count(), 40);
    // Work on a copy: opening a library may write to it.
    QTemporaryDir dir;
    const QString pat = dir.filePath("Tarnwick.Pat");
    ASSERT_TRUE(QFile::copy(system + "Tarnwick.Pat", pat));
    for (int i = 0; i < keys.Count(); ++i) {
        const TKeyPattern* p = keys.Pattern(i);
        EXPECT_GE(p->Pattern, 1) << keys.Keyword(i).toStdString();
        if (keys.Keyword(i) != "void")
            EXPECT_FALSE(PatternIsEmpty(pat, p->Pattern)) << keys.Keyword(i).toStdString();
    }
    // Closed before dir deletes the copy, since Windows cannot delete a file that is still open.
    ClosePatternLibraries();
    // Every lithology keyword of the sample borehole has an entry.
    QStringList lines;
    ASSERT_TRUE(plat::ReadTextLines(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"), lines, plat::kTextRead));
    bool inLith = false;
    int checked = 0;
    for (const QString& l : lines) {
        if (l.startsWith("LITH:") || l.startsWith("INTERBED:")) {
            inLith = true;
            continue;
        }
        if (l.startsWith("END-DATA:"))
            inLith = false;
        const QStringList f = l.split('\t');
        // Rows are top, base, keyword; shorter lines are passed over.
        if (inLith && f.size() >= 3) {
            EXPECT_TRUE(keys.Find(f[2].trimmed())) << f[2].toStdString();
            ++checked;
        }
    }
    // Without this bound the test would also pass if no row had been recognised.
    EXPECT_GE(checked, 12);
}
