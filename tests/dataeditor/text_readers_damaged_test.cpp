// The delimited text import (its file read, its rows, its preview) reads a
// damaged file as the data editor's reader does: the
// same lines decoded from every coding, the same refusal of a NUL byte, an
// overlong line or broken UTF-16 (naming the file and the line), and a
// refusal of a file cut in a line. Generated: every damaged form in every
// coding, from one set of rows.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/TextImport.h"
#include "foundation/DataFileLines.h"
#include "platform/TextCodec.h"

#include <functional>
#include <stdexcept>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The rows every file is made of: five TAB-separated fields, letters of
// several bytes in UTF-8 that Windows-1252 has too.
QStringList baseRows()
{
    QStringList rows;
    for (int i = 0; i < 6; ++i)
        rows << QString::fromUtf8("%1\t%2\tGrès fin %3\tsharp\tnote € %3").arg(-5 * i).arg(-5 * i - 5).arg(i);
    return rows;
}

enum class Coding { Utf8, Windows1252, Utf16Le, Utf16Be };

QByteArray encode(const QString& text, Coding coding)
{
    switch (coding) {
    case Coding::Utf8:
        return text.toUtf8();
    case Coding::Windows1252:
        return plat::ToWindows1252(text);
    case Coding::Utf16Le:
    case Coding::Utf16Be: {
        const bool le = coding == Coding::Utf16Le;
        QByteArray b = le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar c : text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            b.append(le ? lo : hi);
            b.append(le ? hi : lo);
        }
        return b;
    }
    }
    return {};
}

struct Form {
    const char* what;
    // The text of the file (before its coding), and the line a refusal
    // names (0: the file reads).
    std::function<QString(const QStringList& rows)> text;
    int refusedLine;
    bool editorReads; // the data editor's reader gives lines (else it refuses)
    bool cutInLine;   // the last line has no line end
};

// What a reader made of a file: its lines (the text import: its rows'
// fields joined by TAB), or its refusal.
struct Outcome {
    bool ok = false;
    QStringList lines;
    QString refusal;
};

Outcome editorRead(const QString& path, bool& cut)
{
    Outcome o;
    o.ok = ReadDataFileLines(path, o.lines, cut, &o.refusal);
    return o;
}

Outcome importRead(const QString& path)
{
    Outcome o;
    TDataDocument doc;
    TDataPage* page = doc.CreateDataPage(5, "Lithology");
    page->SetCell(1, 2, QStringLiteral("kept"));
    int imported = 0;
    o.ok = ImportTextFile(*page, path, 0, TImportDelimiter::Tab, DefaultTextColumnMap(5), 1, imported, o.refusal,
                          [](double) { return true; });
    if (!o.ok) {
        // A refused file changes nothing.
        EXPECT_EQ(page->Cell(1, 2), QStringLiteral("kept"));
        return o;
    }
    for (int r = 1; r <= imported; ++r) {
        QStringList fields;
        for (int c = 0; c < 5; ++c)
            fields << page->Cell(r, c);
        o.lines << fields.join(QLatin1Char('\t'));
    }
    return o;
}

Outcome readAsImportText(const QString& path)
{
    Outcome o;
    QByteArray utf8;
    o.ok = ReadImportText(path, utf8, o.refusal);
    if (o.ok) {
        o.lines = QString::fromUtf8(utf8).split(QLatin1Char('\n'));
        if (!o.lines.isEmpty() && o.lines.back().isEmpty())
            o.lines.removeLast();
    }
    return o;
}

// A refusal of the data editor's reader as another reader words it: the
// same but for what it calls the file.
QString asKind(QString refusal, const QString& kind)
{
    return refusal.replace(TTextLineRules{}.fileKind, kind);
}

} // namespace

TEST(TextReadersOfDamagedFiles, ReadAsTheDataEditorsReaderReads)
{
    QTemporaryDir dir;
    const QStringList rows = baseRows();
    const auto withEnds = [](const QStringList& lines) { return lines.join(QStringLiteral("\r\n")) + "\r\n"; };
    const std::vector<Form> forms = {
        {"whole", [&](const QStringList& r) { return withEnds(r); }, 0, true, false},
        {"cut at a line end", [&](const QStringList& r) { return withEnds(r.mid(0, 4)); }, 0, true, false},
        {"cut in a line",
         [&](const QStringList& r) { return withEnds(r.mid(0, 5)) + r[5].left(r[5].indexOf(QLatin1Char('\t')) + 3); },
         6, true, true},
        {"a NUL byte on line 4",
         [&](const QStringList& r) {
             QStringList l = r;
             l[3].insert(4, QChar(0));
             return withEnds(l);
         },
         4, false, false},
        {"a line past the bound on line 2", [&](const QStringList& r) { return withEnds(r.mid(0, 3)); }, 2, false,
         false},
    };
    const std::pair<Coding, const char*> codings[] = {{Coding::Utf8, "UTF-8"},
                                                      {Coding::Windows1252, "Windows-1252"},
                                                      {Coding::Utf16Le, "UTF-16 LE with its byte-order mark"},
                                                      {Coding::Utf16Be, "UTF-16 BE with its byte-order mark"}};
    const QString kind = QStringLiteral("a delimited text file");
    int reached = 0;
    for (const Form& form : forms) {
        for (const auto& [coding, codingName] : codings) {
            // The overlong line is the same in every coding: read once.
            if (form.refusedLine == 2 && coding != Coding::Utf8)
                continue;
            SCOPED_TRACE(std::string(form.what) + ", " + codingName);
            const QString path = dir.filePath(QStringLiteral("t.txt"));
            QByteArray bytes = encode(form.text(rows), coding);
            if (form.refusedLine == 2) // the line past the bound goes in as bytes
                bytes.insert(bytes.indexOf('\n') + 1, QByteArray(qsizetype(kMaxDataLineBytes) + 1, '7') + "\r\n");
            ASSERT_NO_FATAL_FAILURE(writeFile(path, bytes));
            bytes.clear();
            ++reached;

            bool cut = false;
            const Outcome editor = editorRead(path, cut);
            ASSERT_EQ(editor.ok, form.editorReads) << editor.refusal.toStdString();
            EXPECT_EQ(cut, form.cutInLine);
            const Outcome text = readAsImportText(path);
            const Outcome imported = importRead(path);
            const QStringList preview = PreviewTextLines(path, 0, 20);
            if (!form.editorReads) {
                // The same refusal, naming the file and the line, from every
                // reader.
                const QString line = QStringLiteral("line %1").arg(form.refusedLine);
                EXPECT_TRUE(editor.refusal.contains(path)) << editor.refusal.toStdString();
                EXPECT_TRUE(editor.refusal.contains(line, Qt::CaseInsensitive)) << editor.refusal.toStdString();
                EXPECT_FALSE(text.ok);
                EXPECT_EQ(text.refusal, asKind(editor.refusal, kind));
                EXPECT_FALSE(imported.ok);
                EXPECT_EQ(imported.refusal, asKind(editor.refusal, kind));
                EXPECT_EQ(preview, QStringList{asKind(editor.refusal, kind)});
                continue;
            }
            // The same lines, decoded alike.
            ASSERT_TRUE(text.ok) << text.refusal.toStdString();
            EXPECT_EQ(text.lines, editor.lines);
            EXPECT_EQ(preview, editor.lines);
            if (!form.cutInLine) {
                ASSERT_TRUE(imported.ok) << imported.refusal.toStdString();
                EXPECT_EQ(imported.lines, editor.lines);
                EXPECT_EQ(editor.lines, form.text(rows).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
            } else {
                // A last line without its line end that holds fewer fields
                // than the row before it: the import refuses the file by
                // name and line, as the editor's Open refuses a data file
                // cut in a line.
                EXPECT_FALSE(imported.ok);
                EXPECT_TRUE(imported.refusal.contains(path)) << imported.refusal.toStdString();
                EXPECT_TRUE(imported.refusal.contains(QStringLiteral("line %1").arg(form.refusedLine)))
                    << imported.refusal.toStdString();
                EXPECT_TRUE(imported.refusal.contains(QStringLiteral("cut short"))) << imported.refusal.toStdString();
            }
        }
    }
    // Every form in every coding (the overlong line once).
    EXPECT_EQ(reached, 4 * 4 + 1);
}

// A comma-separated file whose last record has every field but lacks its
// line end is whole (a writer may leave out the last line end); one whose
// last record lacks fields is refused; a last line of a space-delimited
// file is taken however many fields it holds (its rows vary).
TEST(TextReadersOfDamagedFiles, ALastLineWithoutItsEndIsCutOnlyWhenItLacksFields)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.csv"));
    struct Case {
        const char* what;
        QByteArray bytes;
        TImportDelimiter delimiter;
        bool refused;
        int rows;
    } cases[] = {
        {"comma, whole last record", "0,-5,Sand\r\n-5,-10,Clay", TImportDelimiter::Comma, false, 2},
        {"comma, a quoted line break in the last record", "0,-5,Sand\r\n-5,-10,\"Cl\r\nay\"", TImportDelimiter::Comma,
         false, 2},
        {"comma, last record cut", "0,-5,Sand\r\n-5,-1", TImportDelimiter::Comma, true, 0},
        {"comma, a blank line before the cut record", "0,-5,Sand\r\n\r\n-5", TImportDelimiter::Comma, true, 0},
        {"tab, last record cut", "0\t-5\tSand\r\n-5\t-1", TImportDelimiter::Tab, true, 0},
        {"space, last line shorter", "0 -5 Sand with clay\r\n-5 -10 Clay", TImportDelimiter::Space, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(writeFile(path, c.bytes));
        TDataDocument doc;
        TDataPage* page = doc.CreateDataPage(5, "Lithology");
        int imported = 0;
        QString error;
        const bool ok = ImportTextFile(*page, path, 0, c.delimiter, DefaultTextColumnMap(5), 1, imported, error);
        EXPECT_EQ(ok, !c.refused) << error.toStdString();
        EXPECT_EQ(imported, c.rows);
        if (c.refused) {
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("cut short"))) << error.toStdString();
            EXPECT_TRUE(page->Cell(1, 0).isEmpty());
        }
    }
}
