// A text written over several lines of a data file (a TEXT-COLUMN's text, a
// lithology's description) is joined by one rule in the data editor's Open
// and in the compile: a line follows the one before after a blank, without
// one after a line the writer cut inside a word (120 UTF-16 units, or 121
// ending in a character of two), empty lines are passed over, a line that
// starts with ':' is the text's, END-DATA: ends a text that lacks its
// terminator, and a terminator is found wherever it stands, a terminator of
// two characters parted by a cut inside a word included. A note's lines
// are joined by "/*" alike, its terminator looked for in each line alone.
#include <gtest/gtest.h>

#include "compiler/BinaryData.h"
#include "compiler/TextToBinary.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataPage.h"
#include "foundation/Settings.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include "compiler/ColumnFiles.h"
#include "platform/Bytes.h"

#include <QTemporaryDir>

namespace {

QString byEditor(const QStringList& lines)
{
    TDataDocument doc;
    ReadDataLines(doc, lines);
    for (int i = 0; i < doc.PageCount(); ++i) {
        const TDataPage* p = doc.Page(i);
        if (p->Role == TPageRole::Data && p->Type == 11)
            return p->Cell(1, 1);
    }
    return QStringLiteral("(no page)");
}

QString byCompiler(const QStringList& lines)
{
    TBinaryData store(true, 0, 0, 0, 0, 0);
    TTextToBinary parser(lines, QStringLiteral("join.dat"), &store);
    parser.Convert();
    if (parser.ErrorCode != 0)
        return QStringLiteral("(error %1)").arg(parser.ErrorCode);
    auto c = store.OpenColumnData(QStringLiteral("T"), 11);
    QString text;
    if (!c || !c->readTextLine(text))
        return QStringLiteral("(no text)");
    return text;
}

QString noteByEditor(const QStringList& lines)
{
    TDataDocument doc;
    ReadDataLines(doc, lines);
    const TDataPage* notes = doc.NotesPage();
    return notes ? notes->Cell(1, 1) : QStringLiteral("(no note)");
}

QString noteByCompiler(const QStringList& lines)
{
    TBinaryData store(true, 0, 0, 0, 0, 0);
    TTextToBinary parser(lines, QStringLiteral("join.dat"), &store);
    parser.Convert();
    if (parser.ErrorCode != 0)
        return QStringLiteral("(error %1)").arg(parser.ErrorCode);
    QByteArray rec;
    QString text;
    auto r = store.OpenColumnData(QStringLiteral("N-TEXT:"), 28);
    if (!r || !r->readRecord(colfile::NoteRecord::kSize, rec) || !r->readTextLine(text))
        return QStringLiteral("(no note)");
    return text;
}

} // namespace

TEST(DataTextJoin, TheEditorAndTheCompileJoinANotesLinesAlike)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath(QStringLiteral("system"))));
    test::ScopedRecordingResponder responder;
    const struct {
        const char* what;
        const char* term;
        QStringList lines;
        QString text;
    } cases[] = {
        {"one line", "^", {"all on one^"}, "all on one"},
        {"three lines", "^", {"first ", " second", "third^"}, "first /* second/*third"},
        {"a terminator that is part of the join", "*", {"first", "second*"}, "first/*second"},
        {"a terminator that starts the join", "/", {"first", "second/"}, "first/*second"},
        {"a terminator the join would make", "s/", {"firs", "x"}, "firs/*x"},
        {"a terminator of two after the join", "t/", {"firs", "*t/second"}, "firs/**"},
        {"without a terminator", "^", {"first", "second"}, "first/*second"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gLogSettings.TextTerminator = QString::fromLatin1(c.term);
        QStringList lines{QStringLiteral("SETUP:\t0\t-100"), QStringLiteral("NOTE-TEXT:\tN1")};
        lines += c.lines;
        lines << QStringLiteral("END-LOG:");
        EXPECT_EQ(noteByEditor(lines).toStdString(), c.text.toStdString());
        EXPECT_EQ(noteByCompiler(lines).toStdString(), c.text.toStdString());
    }
}

TEST(DataTextJoin, TheEditorAndTheCompileJoinATextsLinesAlike)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath(QStringLiteral("system"))));
    gLogSettings.CompilePositiveDepth = false;
    test::ScopedRecordingResponder responder;
    const QString cut(120, QLatin1Char('a'));       // cut inside a word
    const QString whole(119, QLatin1Char('b'));     // cut at a blank
    const QString pair = QString(119, QLatin1Char('c')) + QString::fromUcs4(U"\U0001F600"); // 121 units
    const struct {
        const char* what;
        const char* term;
        QStringList lines; // the row's text: its first line follows the depth
        QString text;
    } cases[] = {
        {"on the row's line", "^", {"all on one^"}, "all on one"},
        {"two lines", "^", {"first", "second^"}, "first second"},
        {"a cut inside a word", "^", {"x", cut, "joined^"}, "x " + cut + "joined"},
        {"a cut at a blank", "^", {whole, "next^"}, whole + " next"},
        {"a character of two units at the cut", "^", {pair, "on^"}, pair + "on"},
        {"empty lines passed over", "^", {"one", "", "", "two^"}, "one two"},
        {"a line starting with ':'", "^", {"one", ":colon^"}, "one :colon"},
        {"END-DATA: ends it", "^", {"one", "two"}, "one two"},
        {"a terminator of two", "^^", {"one ^ two", "three^^"}, "one ^ two three"},
        {"a terminator parted by the cut", "^^", {QString(119, QLatin1Char('d')) + "^", "^"}, QString(119, QLatin1Char('d'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gLogSettings.TextTerminator = QString::fromLatin1(c.term);
        QStringList lines{QStringLiteral("SETUP:\t0\t-100"), QStringLiteral("TEXT-COLUMN:\tT"),
                          QStringLiteral("-10\t") + c.lines.first()};
        lines += c.lines.mid(1);
        lines << QStringLiteral("END-DATA:") << QStringLiteral("END-LOG:");
        EXPECT_EQ(byEditor(lines).toStdString(), c.text.toStdString());
        // A compiled log keeps Windows-1252 text: each unit of a character
        // of two is drawn as "?".
        QString compiled = c.text;
        for (QChar& ch : compiled)
            if (ch.isSurrogate())
                ch = QLatin1Char('?');
        EXPECT_EQ(byCompiler(lines).toStdString(), compiled.toStdString());
    }
}
