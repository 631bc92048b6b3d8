// Every writer of a data file against every reader of it: the data editor's
// writer and the project-database writer (TQnDatWriter), each read by the
// data editor's reader and by the compiler. What the editor holds after
// reading is what the rule of DataFileText keeps of what was written, and
// the compiler draws the same texts and numbers: the edit texts and notes
// with their names, every lithology row's depths, keyword and description,
// every text-column row's depth and text and every curve point. The texts
// are generated from every reader's tokens (keyword lines, end markers,
// terminators, byte-order marks, letters that full case mapping turns into
// a keyword, texts at each limit).
#include <gtest/gtest.h>

#include "ProjectDatabaseSupport.h"

#include "compiler/BinaryData.h"
#include "compiler/ColumnFiles.h"
#include "compiler/CompileDataFile.h"
#include "compiler/CompileSettings.h"
#include "compiler/TextToBinary.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataFileText.h"
#include "dataeditor/QnDatWriter.h"
#include "foundation/NumberText.h"
#include "foundation/Settings.h"
#include "platform/Bytes.h"
#include "platform/TextCodec.h"
#include "support/DataRoundTrip.h"
#include "support/RecordingResponder.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// What a compiled log draws of a text: its Windows-1252 form.
QString drawn(const QString& s) { return plat::FromWindows1252(plat::ToWindows1252(s)); }

double number(const QString& cell) { return LocaleToDotNumber(cell).trimmed().toDouble(); }

// The texts and numbers the editor holds, in the compiler's terms.
struct Held {
    QList<QPair<QString, QString>> editTexts, notes;
    struct Lith {
        double top, base;
        QString keyword, description;
    };
    struct Text {
        double depth;
        QString text;
    };
    QMap<QString, QList<Lith>> liths;
    QMap<QString, QList<Text>> texts;
    QMap<QString, QList<QPair<double, double>>> curves;
};

Held heldBy(const TDataDocument& doc)
{
    Held h;
    for (int i = 1; i < doc.PageCount(); ++i) {
        const TDataPage* p = doc.Page(i);
        const bool edit = p->Role == TPageRole::DefaultEditText || p->Role == TPageRole::EditTextGroup;
        if (edit || p->Role == TPageRole::Notes) {
            for (int r = 1; r < p->RowCount(); ++r)
                if (!p->Cell(r, 0).isEmpty() && !p->Cell(r, 1).isEmpty())
                    (edit ? h.editTexts : h.notes).append({p->Cell(r, 0), p->Cell(r, 1)});
            continue;
        }
        if (p->Role != TPageRole::Data)
            continue;
        const int type = GridNameToPageType(p->GridName);
        for (int r = 1; r <= p->LastUsedRow(); ++r) {
            if (type == 5)
                h.liths[p->Caption].append({number(p->Cell(r, 0)), number(p->Cell(r, 1)), p->Cell(r, 2), p->Cell(r, 4)});
            else if (type == 11)
                h.texts[p->Caption].append({number(p->Cell(r, 0)), p->Cell(r, 1)});
            else if (type == 8)
                h.curves[p->Caption].append({number(p->Cell(r, 0)), number(p->Cell(r, 1))});
        }
    }
    return h;
}

// The differences between what the compiler read of the file and what the
// editor holds: empty when the compiled log draws what the editor shows.
QStringList compilerDifferences(const QString& file, const Held& held)
{
    QStringList diffs;
    TBinaryData store(true, 0, 0, 0, 0, 0);
    int sign = 1;
    try {
        TTextToBinary parser(file, &store);
        parser.Convert();
        sign = parser.DepthSign;
        if (parser.ErrorCode != 0)
            return {QStringLiteral("compile error %1 at line %2 (%3)")
                        .arg(parser.ErrorCode)
                        .arg(parser.ErrorLine)
                        .arg(parser.SectionText)};
    } catch (const std::exception& e) {
        return {QStringLiteral("refused: ") + QString::fromUtf8(e.what())};
    }
    const auto expect = [&](const QString& where, const QString& want, const QString& got) {
        if (drawn(want) != got)
            diffs << where + QStringLiteral(": the editor holds \"") + want + QStringLiteral("\", the log draws \"") +
                         got + QLatin1Char('"');
    };
    const auto expectNumber = [&](const QString& where, double want, double got) {
        if (want != got)
            diffs << where + QStringLiteral(": the editor holds %1, the log draws %2").arg(want).arg(got);
    };
    QByteArray rec;
    QString line;
    // Edit texts and notes, in the order written.
    {
        QList<QPair<QString, QString>> got;
        if (auto r = store.OpenColumnData(QString(), 1))
            while (r->readRecord(colfile::EditTextRecord::kSize, rec)) {
                plat::ByteReader br(rec);
                const auto e = colfile::EditTextRecord::decode(br);
                got.append({e.name, e.text});
            }
        if (got.size() != held.editTexts.size())
            diffs << QStringLiteral("%1 edit texts held, %2 compiled").arg(held.editTexts.size()).arg(got.size());
        for (int i = 0; i < std::min(got.size(), held.editTexts.size()); ++i) {
            expect(QStringLiteral("edit text %1 name").arg(i + 1), held.editTexts[i].first, got[i].first);
            expect(QStringLiteral("edit text %1").arg(i + 1), held.editTexts[i].second, got[i].second);
        }
    }
    {
        QList<QPair<QString, QString>> got;
        if (auto r = store.OpenColumnData(QStringLiteral("N-TEXT:"), 28))
            while (r->readRecord(colfile::NoteRecord::kSize, rec) && r->readTextLine(line)) {
                plat::ByteReader br(rec);
                got.append({colfile::NoteRecord::decode(br).name, line});
            }
        if (got.size() != held.notes.size())
            diffs << QStringLiteral("%1 notes held, %2 compiled").arg(held.notes.size()).arg(got.size());
        for (int i = 0; i < std::min(got.size(), held.notes.size()); ++i) {
            expect(QStringLiteral("note %1 name").arg(i + 1), held.notes[i].first, got[i].first);
            expect(QStringLiteral("note %1").arg(i + 1), held.notes[i].second, got[i].second);
        }
    }
    for (auto it = held.liths.begin(); it != held.liths.end(); ++it) {
        auto r = store.OpenColumnData(it.key(), 5);
        int n = 0;
        while (r && r->readRecord(colfile::LithRecord::kSize, rec) && r->readTextLine(line)) {
            plat::ByteReader br(rec);
            const auto l = colfile::LithRecord::decode(br);
            if (n < it->size()) {
                const Held::Lith& want = (*it)[n];
                const QString where = QStringLiteral("LITH: %1 row %2").arg(it.key()).arg(n + 1);
                expectNumber(where + QStringLiteral(" top"), want.top * sign, l.top);
                expectNumber(where + QStringLiteral(" base"), want.base * sign, l.base);
                // The keyword is looked up in the keyword library by its
                // first 60 characters, without the blanks at its ends.
                expect(where + QStringLiteral(" keyword"), want.keyword.trimmed().left(60), l.keyword);
                expect(where + QStringLiteral(" description"), want.description, line);
            }
            ++n;
        }
        if (n != it->size())
            diffs << QStringLiteral("LITH: %1: %2 rows held, %3 compiled").arg(it.key()).arg(it->size()).arg(n);
    }
    for (auto it = held.texts.begin(); it != held.texts.end(); ++it) {
        auto r = store.OpenColumnData(it.key(), 11);
        int n = 0;
        while (r && r->readRecord(8, rec) && r->readTextLine(line)) {
            plat::ByteReader br(rec);
            if (n < it->size()) {
                const QString where = QStringLiteral("TEXT-COLUMN: %1 row %2").arg(it.key()).arg(n + 1);
                expectNumber(where + QStringLiteral(" depth"), (*it)[n].depth * sign, br.f64());
                expect(where + QStringLiteral(" text"), (*it)[n].text, line);
            }
            ++n;
        }
        if (n != it->size())
            diffs << QStringLiteral("TEXT-COLUMN: %1: %2 rows held, %3 compiled").arg(it.key()).arg(it->size()).arg(n);
    }
    for (auto it = held.curves.begin(); it != held.curves.end(); ++it) {
        auto r = store.OpenColumnData(it.key(), 8);
        QList<QPair<double, double>> got;
        while (r && r->readRecord(16, rec)) {
            plat::ByteReader br(rec);
            const double d = br.f64();
            got.append({d, br.f64()});
        }
        // Stored from the top down.
        QList<QPair<double, double>> want;
        for (const auto& p : *it)
            want.append({p.first * sign, p.second});
        std::sort(want.begin(), want.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (want != got)
            diffs << QStringLiteral("CURVE: %1: the points differ").arg(it.key());
    }
    return diffs;
}

// The tokens the generated texts draw from: the readers' own, and a
// byte-order mark, letters that a full case mapping turns into a keyword.
QStringList tokens()
{
    QStringList t = roundtrip::ReaderTokens();
    t << QString(QChar(0xFEFF)) << QStringLiteral("L\u0131th:") << QStringLiteral("\uFB01llbar:")
      << QStringLiteral("\u017Fetup:") << QStringLiteral("end-d\u0430ta:");
    return t;
}

class TTexts {
public:
    explicit TTexts(unsigned seed) : m_random(seed), m_tokens(tokens()) {}
    QString operator()()
    {
        const int shape = pick(16);
        if (shape == 0) {
            // A text at a limit of a reader: a name, an edit text, a cell, a
            // description (the rule's blanks may push it over).
            static const int limits[] = {60, 64, 120, 121, 255, 2040, 2048};
            const int size = limits[pick(7)];
            QString s;
            while (s.size() < size)
                s += m_tokens[pick(int(m_tokens.size()))] + (pick(3) ? QStringLiteral("x") : QStringLiteral(" "));
            return s.left(size);
        }
        QString s;
        for (int i = 0, n = 1 + pick(3); i < n; ++i) {
            if (pick(2))
                s += QStringLiteral("w%1").arg(pick(50));
            if (pick(2))
                s += QLatin1Char(' ');
            s += m_tokens[pick(int(m_tokens.size()))];
        }
        return s;
    }
    double depth() { return -double(pick(100000)) / 100.0; }

private:
    std::mt19937 m_random;
    QStringList m_tokens;
    int pick(int n) { return int(m_random() % unsigned(n)); }
};

// A document the compiler compiles: numbers in its number cells, generated
// texts in every other.
void buildDocument(TDataDocument& doc, TTexts& next)
{
    doc.ClearPages();
    doc.Setup()->SetCell(1, 0, QStringLiteral("0"));
    doc.Setup()->SetCell(1, 1, QStringLiteral("-1000"));
    for (int i = 0; i < 3; ++i)
        doc.AddNote(QStringLiteral("N%1 ").arg(i) + next() + QLatin1Char('\n') + next() + QStringLiteral("/*") + next());
    for (int i = 0; i < 3; ++i)
        doc.AddEditText(QStringLiteral("E%1 ").arg(i) + next() + QLatin1Char('\n') + next(),
                        i == 2 ? QStringLiteral("Group") : QString());
    TDataPage* lith = doc.CreateDataPage(5, QStringLiteral("LITHO"));
    TDataPage* text = doc.CreateDataPage(11, QStringLiteral("REMARKS"));
    TDataPage* curve = doc.CreateDataPage(8, QStringLiteral("GAMMA"));
    for (int r = 1; r <= 6; ++r) {
        lith->SetCell(r, 0, QString::number(-10 * r));
        lith->SetCell(r, 1, QString::number(-10 * r - 5));
        lith->SetCell(r, 2, QStringLiteral("k") + next());
        lith->SetCell(r, 4, next());
        text->SetCell(r, 0, QString::number(-7 * r));
        text->SetCell(r, 1, QStringLiteral("t") + next());
        curve->SetCell(r, 0, QString::number(-3 * r));
        curve->SetCell(r, 1, QString::number(next.depth()));
    }
}

// A project database of one borehole whose texts are generated: location
// texts (edit texts), comments (a note), lithology rows whose type names
// are the keywords and whose comments the descriptions, remarks and
// gamma points.
std::shared_ptr<plat::JetDatabase> buildDatabase(const QString& name, TTexts& next)
{
    using namespace projectdb;
    auto db = plat::JetDatabase::Create(name);
    JetTable loc = Table("Location", {"BhId", "Name", "Easting", "Northing", "Elevation", "TotalDepth", "API",
                                      "Longitude", "Latitude", "Meridian", "Range", "Township", "Section", "Legal",
                                      "Comments", "Pad1", "Pad2", "Pad3", "Pad4", "Pad5", "Driller"});
    const auto t = [](const QString& s) { return JetValue::text(s); };
    loc.addRow({I(1), T("B-1"), F(1), F(2), F(3), F(100), t(next()), N(), t(next()), N(), N(), N(), N(), N(),
                t(next() + QStringLiteral("\r\n") + next() + QStringLiteral("\r\n") + next()), N(), N(), N(), N(),
                N(), t(next())});
    db->addTable(loc);
    JetTable lithType = Table("LithType", {"LithTypeId", "Name"});
    JetTable lithology = Table("Lithology", {"BhId", "LithTypeId", "Depth1", "Depth2", "Comment"});
    JetTable remarks = Table("PText", {"BhId", "PTextTypeId", "Depth", "Value"});
    JetTable points = Table("Point", {"BhId", "PointTypeId", "Depth", "Value"});
    for (int r = 1; r <= 6; ++r) {
        lithType.addRow({I(r), t(QStringLiteral("k") + next())});
        lithology.addRow({I(1), I(r), F(10 * r), F(10 * r + 5), t(next())});
        remarks.addRow({I(1), I(1), F(7 * r), t(QStringLiteral("t") + next())});
        points.addRow({I(1), I(1), F(3 * r), F(next.depth())});
    }
    db->addTable(lithType);
    db->addTable(lithology);
    db->addTable(TypeTable("PTextType", "PTextTypeId", {"REMARKS"}));
    db->addTable(remarks);
    db->addTable(TypeTable("PointType", "PointTypeId", {"GAMMA"}));
    db->addTable(points);
    return db;
}

struct WritersByReaders : ::testing::Test {
    void SetUp() override { gLogSettings.TextTerminator = QStringLiteral("^"); }
    void TearDown() override { gLogSettings.TextTerminator = QStringLiteral("^"); }
    QTemporaryDir dir;
};

} // namespace

// The data editor's writer: what the editor reads back is what the rule
// keeps of what it held, and the compiler draws what the editor reads.
TEST_F(WritersByReaders, TheEditorsWriterReadByTheEditorAndByTheCompiler)
{
    for (const char* term : {"^", "^^"}) {
        gLogSettings.TextTerminator = QString::fromLatin1(term);
        for (unsigned seed = 1; seed <= 25; ++seed) {
            SCOPED_TRACE(std::string("terminator ") + term + " seed " + std::to_string(seed));
            TTexts texts(seed * 104729u + unsigned(qstrlen(term)));
            TDataDocument doc;
            buildDocument(doc, texts);
            const QString file = dir.filePath(QStringLiteral("editor%1.dat").arg(seed));
            {
                test::ScopedRecordingResponder quiet;
                ASSERT_TRUE(WriteDataFile(doc, file, false));
            }
            TDataDocument back;
            const TDataFileReadResult r = ReadDataFile(back, file);
            EXPECT_FALSE(r.informationLost) << r.errorLines.join('\n').toStdString();
            const QStringList editor = roundtrip::Differences(doc, back);
            EXPECT_TRUE(editor.isEmpty()) << editor.mid(0, 8).join('\n').toStdString();
            const QStringList compiled = compilerDifferences(file, heldBy(back));
            EXPECT_TRUE(compiled.isEmpty()) << compiled.mid(0, 8).join('\n').toStdString();
        }
    }
}

// The project-database writer: the editor reads every text as the rule
// keeps it (no row lost to an "END-DATA:" in a comment, no note ended by a
// comment line that reads as a keyword), and the compiler draws what the
// editor reads.
TEST_F(WritersByReaders, TheProjectDatabaseWriterReadByTheEditorAndByTheCompiler)
{
    for (unsigned seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TTexts texts(seed * 7907u);
        const QString dbFile = dir.filePath(QStringLiteral("site%1.mdb").arg(seed));
        {
            QFile f(dbFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        auto db = buildDatabase(dbFile, texts);
        plat::JetDatabase::Register(dbFile, db);
        const QString file = dir.filePath(QStringLiteral("db%1.dat").arg(seed));
        {
            test::ScopedRecordingResponder quiet;
            TQnDatWriter writer(dir.path(), dbFile);
            ASSERT_TRUE(writer.WriteBorehole(1, file));
        }
        TDataDocument back;
        const TDataFileReadResult r = ReadDataFile(back, file);
        EXPECT_FALSE(r.informationLost) << r.errorLines.join('\n').toStdString();
        // What the editor holds is the rule's text of each database text.
        const Held held = heldBy(back);
        const plat::JetTable& loc = db->table(QStringLiteral("Location"));
        QStringList want;
        for (int c : {6, 8, 20})
            want << DataFileText(TFileTextKind::EditText, loc.rows[0][size_t(c)].asText());
        QStringList got;
        for (const auto& e : held.editTexts)
            got << e.second;
        QStringList nonEmpty;
        for (const QString& w : want)
            if (!w.isEmpty())
                nonEmpty << w;
        EXPECT_EQ(got, nonEmpty);
        ASSERT_EQ(held.notes.size(), 1);
        EXPECT_EQ(held.notes[0].second,
                  DataFileText(TFileTextKind::Note,
                               plat::SplitLines(loc.rows[0][14].asText()).join(QStringLiteral("/*"))));
        const plat::JetTable& lith = db->table(QStringLiteral("Lithology"));
        const plat::JetTable& types = db->table(QStringLiteral("LithType"));
        const QList<Held::Lith> liths = held.liths.value(QStringLiteral("Lithology"));
        ASSERT_EQ(liths.size(), 6);
        for (int i = 0; i < 6; ++i) {
            const Held::Lith& l = liths[i];
            EXPECT_EQ(l.keyword, DataFileText(TFileTextKind::Keyword, types.rows[size_t(i)][1].asText().left(255)))
                << i;
            EXPECT_EQ(l.description, DataFileText(TFileTextKind::Text, lith.rows[size_t(i)][4].asText())) << i;
        }
        ASSERT_EQ(held.texts.value(QStringLiteral("REMARKS")).size(), 6);
        EXPECT_EQ(held.curves.value(QStringLiteral("GAMMA")).size(), 6);
        const QStringList compiled = compilerDifferences(file, held);
        EXPECT_TRUE(compiled.isEmpty()) << compiled.mid(0, 8).join('\n').toStdString();
        plat::JetDatabase::Register(dbFile, nullptr);
    }
}

// The texts the compiler once read otherwise than the editor: an edit text
// longer than a compiled log keeps (and a name), a description the rule's
// blanks push over 2,048 characters, note lines that a full case mapping
// takes for keywords, a text that begins with a byte-order mark. Each is
// saved, read back and compiled: the editor holds what the log draws, and a
// text the file cannot keep whole is named by the save.
TEST_F(WritersByReaders, KnownTextsReadAlikeByTheEditorAndTheCompiler)
{
    const QString longDescription = QString(2030, QLatin1Char('d')) + QStringLiteral(" END-DATA: and end-data: x");
    struct Case {
        const char* what;
        std::function<void(TDataDocument&)> fill;
        std::function<void(const TDataDocument&)> check; // on what the editor read back
        bool named;                                      // the save names a changed text
    };
    const std::vector<Case> cases = {
        {"an edit text of 157 characters and a name of 70",
         [](TDataDocument& d) { d.AddEditText(QString(70, QLatin1Char('n')) + "\n" + QString(157, QLatin1Char('e')), {}); },
         [](const TDataDocument& d) {
             const TDataPage* p = d.Page(d.PageCount() - 1);
             EXPECT_EQ(p->Cell(1, 0), QString(64, QLatin1Char('n')));
             EXPECT_EQ(p->Cell(1, 1), QString(120, QLatin1Char('e')));
         },
         true},
        {"a description the rule's blanks push over 2,048 characters",
         [&](TDataDocument& d) {
             TDataPage* p = d.CreateDataPage(5, "LITHO");
             p->SetCell(1, 0, "0");
             p->SetCell(1, 1, "-10");
             p->SetCell(1, 2, "sand");
             p->SetCell(1, 4, longDescription.left(2048));
         },
         [](const TDataDocument& d) {
             const TDataPage* p = d.FindDataPage(5, "LITHO");
             ASSERT_NE(p, nullptr);
             EXPECT_LE(p->Cell(1, 4).size(), 2048);
         },
         true},
        {"note lines that full case mapping makes keywords",
         [](TDataDocument& d) { d.AddNote(QStringLiteral("N\nfirst/*L\u0131th: sandstone/*\uFB01llbar: red/*last")); },
         [](const TDataDocument& d) {
             ASSERT_NE(d.NotesPage(), nullptr);
             EXPECT_EQ(d.NotesPage()->Cell(1, 1), QStringLiteral("first/*L\u0131th: sandstone/*\uFB01llbar: red/*last"));
         },
         false},
        {"texts that begin with a byte-order mark",
         [](TDataDocument& d) {
             d.Comments << QStringLiteral("\uFEFFcomment");
             d.AddEditText(QStringLiteral("\uFEFFname\n\uFEFFtext"), {});
             TDataPage* p = d.CreateDataPage(11, "REMARKS");
             p->SetCell(1, 0, "-5");
             p->SetCell(1, 1, QStringLiteral("\uFEFFwet"));
         },
         [](const TDataDocument& d) {
             EXPECT_EQ(d.Comments.value(0), QStringLiteral("\uFEFFcomment"));
             const TDataPage* p = d.FindDataPage(11, "REMARKS");
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->Cell(1, 1), QStringLiteral("\uFEFFwet"));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDataDocument doc;
        doc.Setup()->SetCell(1, 0, "0");
        doc.Setup()->SetCell(1, 1, "-100");
        c.fill(doc);
        const QString file = dir.filePath(QStringLiteral("known.dat"));
        QFile::remove(file);
        test::ScopedRecordingResponder messages;
        ASSERT_TRUE(WriteDataFile(doc, file, false));
        bool named = false;
        for (const plat::Message& m : messages.messages)
            named = named || m.text.contains(QStringLiteral("were saved with a blank")) ||
                    m.text.contains(QStringLiteral("with a blank in their place"));
        EXPECT_EQ(named, c.named);
        TDataDocument back;
        ReadDataFile(back, file);
        const QStringList editor = roundtrip::Differences(doc, back);
        EXPECT_TRUE(editor.isEmpty()) << editor.mid(0, 8).join('\n').toStdString();
        c.check(back);
        const QStringList compiled = compilerDifferences(file, heldBy(back));
        EXPECT_TRUE(compiled.isEmpty()) << compiled.mid(0, 8).join('\n').toStdString();
    }
    // The editor takes no longer edit text or name than a compiled log keeps.
    EXPECT_EQ(CellLengthLimit(1, 0), 64);
    EXPECT_EQ(CellLengthLimit(1, 1), 120);
    EXPECT_EQ(CellLengthLimit(28, 0), 64);
}

// A depth typed as "<5" (or ":5") is a row of the page: the editor reads it
// back in its row, and every compile of the file refuses it at that row, as
// the editor's own compile does, instead of passing over it.
TEST_F(WritersByReaders, ARowWhoseDepthStartsWithATagOrCommentSignIsRefusedAtItsRow)
{
    for (const char* depth : {"<5", ":5"}) {
        SCOPED_TRACE(depth);
        TDataDocument doc;
        doc.Setup()->SetCell(1, 0, "0");
        doc.Setup()->SetCell(1, 1, "-100");
        TDataPage* p = doc.CreateDataPage(8, "GAMMA");
        p->SetCell(1, 0, "0");
        p->SetCell(1, 1, "10");
        p->SetCell(3, 0, QString::fromLatin1(depth));
        p->SetCell(3, 1, "20");
        const QString file = dir.filePath(QStringLiteral("tag.dat"));
        QFile::remove(file);
        ASSERT_TRUE(WriteDataFile(doc, file, false));
        TDataDocument back;
        ReadDataFile(back, file);
        const TDataPage* q = back.FindDataPage(8, "GAMMA");
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->Cell(3, 0), QString::fromLatin1(depth));
        const TCompileOutcome r = CompileDataFile(file, dir.filePath(QStringLiteral("tag.qnt")));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorCode, 32);
        EXPECT_EQ(r.row, 3) << r.message.toStdString();
    }
}
