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
#include "compiler/KeyList.h"
#include "compiler/ColumnFiles.h"
#include "compiler/CompileDataFile.h"
#include "compiler/CompileSettings.h"
#include "compiler/TextToBinary.h"
#include "dataeditor/DataCompile.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataFileText.h"
#include "dataeditor/KeywordTables.h"
#include "dataeditor/MDBKeyWordReader.h"
#include "dataeditor/QnDatWriter.h"
#include "dataeditor/TextImport.h"
#include "foundation/DataKeywords.h"
#include "foundation/DescriptionEdit.h"
#include "foundation/NumberText.h"
#include "foundation/Settings.h"
#include "platform/Bytes.h"
#include "platform/TextCodec.h"
#include "platform/Workbook.h"
#include "support/DataRoundTrip.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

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
QStringList storeDifferences(TBinaryData& store, int sign, const QString& file, const Held& held)
{
    QStringList diffs;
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
                // The keyword is looked up in the keyword file without the
                // blanks at its ends; the rule holds it to what the log keeps.
                expect(where + QStringLiteral(" keyword"), want.keyword.trimmed(), l.keyword);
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
    // The compiler cuts nothing of what a writer wrote by the rule.
    if (!store.CutTexts.empty())
        diffs << store.UnreadValuesMessage(file);
    return diffs;
}

QStringList compilerDifferences(const QString& file, const Held& held)
{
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
    return storeDifferences(store, sign, file, held);
}

// The same for the data editor's own compile of the document's pages.
QStringList editorCompileDifferences(const TDataDocument& doc, const QString& folder, const Held& held)
{
    TBinaryData store(true, 0, 0, 0, 0, 0);
    const TStoreFillResult r = FillStoreFromDocument(store, doc, folder);
    if (!r.ok)
        return {QStringLiteral("compile error %1 on page %2 row %3").arg(r.errorCode).arg(r.pageIndex).arg(r.row)};
    return storeDifferences(store, store.DepthSign, QString(), held);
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
            static const int limits[] = {59, 60, 61, 63, 64, 65, 119, 120, 121, 254, 255, 256, 2040, 2047, 2048, 2049};
            const int size = limits[pick(int(std::size(limits)))];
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
            EXPECT_EQ(l.keyword, DataFileText(TFileTextKind::Keyword, types.rows[size_t(i)][1].asText().left(60)))
                << i;
            // The writer holds a longer database text to the limit, named.
            EXPECT_EQ(l.description,
                      DataFileText(TFileTextKind::Text, lith.rows[size_t(i)][4].asText().left(kMaxDescriptionLength)))
                << i;
        }
        ASSERT_EQ(held.texts.value(QStringLiteral("REMARKS")).size(), 6);
        EXPECT_EQ(held.curves.value(QStringLiteral("GAMMA")).size(), 6);
        const QStringList compiled = compilerDifferences(file, held);
        EXPECT_TRUE(compiled.isEmpty()) << compiled.mid(0, 8).join('\n').toStdString();
        plat::JetDatabase::Register(dbFile, nullptr);
    }
}

// ------------------------------------------------------------ keyword tables

namespace {

// Keywords drawn from the tokens of every keyword-file and keyword-table
// reader (TAB, '/', ',', '.', the header, line breaks, blanks at the ends, a
// byte-order mark), letters whose case a full mapping changes, and texts
// at the keyword limit and one past it.
class TKeywords {
public:
    explicit TKeywords(unsigned seed) : m_random(seed) {}
    QString operator()()
    {
        static const QStringList tokens = {
            QStringLiteral("\t"), QStringLiteral("/"), QStringLiteral(","), QStringLiteral("."),
            QStringLiteral("<KEY99>"), QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral(" "),
            QString(QChar(0xFEFF)), QStringLiteral("L\u0131th"), QStringLiteral("\uFB01ll"),
            QStringLiteral("\u017Fand"), QStringLiteral("stra\u00DFe"), QStringLiteral("\u00e9paisse"),
            QStringLiteral("#"), QStringLiteral(";"), QStringLiteral("\""), QStringLiteral("^"),
            QStringLiteral("END-DATA:"), QStringLiteral("1/2.5/3"), QStringLiteral("_x0041_"), QStringLiteral("Y")};
        QString s;
        if (pick(6) == 0) {
            const int size = (pick(2) ? 59 : 60) + pick(3);
            while (s.size() < size)
                s += QStringLiteral("w%1").arg(pick(10)) + tokens[pick(int(tokens.size()))];
            return s.left(size);
        }
        for (int i = 0, n = 1 + pick(3); i < n; ++i) {
            if (pick(2))
                s += QStringLiteral("k%1").arg(pick(1000));
            s += tokens[pick(int(tokens.size()))];
        }
        return s;
    }
    std::unique_ptr<TKeyPattern> pattern()
    {
        auto p = std::make_unique<TKeyPattern>();
        p->Pattern = pick(1001);
        p->Density = double(10 + pick(9990)) / 100.0;
        p->Background = int(m_random() % 16777216u);
        p->Foreground = int(m_random() % 16777216u);
        p->FillWidth = 1 + pick(100);
        p->Border = pick(2) == 0;
        p->LineWidth = pick(10);
        p->Factor = double(pick(1000)) / 100.0;
        return p;
    }
    int pick(int n) { return int(m_random() % unsigned(n)); }

private:
    std::mt19937 m_random;
};

// The differences between two keyword lists in the fields a format keeps.
enum KeptFields { kAll = 0xFF, kNoLineWidthOrFactor = 1, kNoBorder = 2 };
QStringList keywordDifferences(const TKeyList& want, const TKeyList& got, int without = 0)
{
    QStringList d;
    if (want.Count() != got.Count())
        d << QStringLiteral("%1 keywords written, %2 read").arg(want.Count()).arg(got.Count());
    for (int i = 0; i < std::min(want.Count(), got.Count()); ++i) {
        const QString kw = KeywordFileText(want.Keyword(i));
        const TKeyPattern& a = *want.Pattern(i);
        const TKeyPattern& b = *got.Pattern(i);
        const auto differs = [&](const char* field, auto x, auto y) {
            if (x != y)
                d << QStringLiteral("keyword %1 \"%2\": %3 %4 written, %5 read")
                         .arg(i + 1)
                         .arg(kw, QString::fromLatin1(field))
                         .arg(x)
                         .arg(y);
        };
        if (got.Keyword(i) != kw)
            d << QStringLiteral("keyword %1: \"%2\" written, \"%3\" read").arg(i + 1).arg(kw, got.Keyword(i));
        differs("pattern", a.Pattern, b.Pattern);
        differs("density", a.Density, b.Density);
        differs("background", a.Background, b.Background);
        differs("foreground", a.Foreground, b.Foreground);
        differs("fill width", a.FillWidth, b.FillWidth);
        if (!(without & kNoBorder))
            differs("border", int(a.Border), int(b.Border));
        if (!(without & kNoLineWidthOrFactor)) {
            differs("line width", a.LineWidth, b.LineWidth);
            differs("factor", a.Factor, b.Factor);
        }
    }
    return d;
}

bool saidOnce(const test::RecordingResponder& r, const QString& what)
{
    int n = 0;
    for (const plat::Message& m : r.messages)
        n += m.text.contains(what) ? 1 : 0;
    return n == 1;
}

} // namespace

// Every writer of keyword files and tables against every reader: the
// Keyword Editor's save (TKeyList::SaveKeyFile, also the legacy and the
// 1999-table imports), the table exports and imports of both editions, and
// the project-database keyword import, each read back by the keyword file's
// reader; and the compiler, which finds each keyword's pattern by what a
// compiled log holds of a data file's keyword, in another ASCII case. A
// keyword the files cannot keep as it is is written by one rule and named
// once by the writer.
TEST_F(WritersByReaders, KeywordTablesWrittenByEveryWriterReadByEveryReader)
{
    int looked = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TKeywords next(seed * 6151u);
        TKeyList list;
        bool anyChanged = false;
        while (list.Count() < 12) {
            const QString kw = next();
            // One entry per keyword as the lookups match them.
            if (KeywordFileText(kw).isEmpty() || list.IndexOf(KeywordFileText(kw)) >= 0)
                continue;
            bool found = false;
            for (int i = 0; i < list.Count(); ++i)
                found = found || KeywordFileText(list.Keyword(i)).compare(KeywordFileText(kw), Qt::CaseInsensitive) == 0;
            if (found)
                continue;
            bool changed = false;
            KeywordFileText(kw, &changed);
            anyChanged = anyChanged || changed;
            list.Add(kw, next.pattern());
        }
        const QString keyFile = dir.filePath(QStringLiteral("k%1.key").arg(seed));
        {
            test::ScopedRecordingResponder said;
            ASSERT_TRUE(list.SaveKeyFile(keyFile, true));
            EXPECT_EQ(saidOnce(said, keyFile), anyChanged);
        }
        TKeyList back;
        ASSERT_TRUE(back.LoadKeyFile(keyFile, true));
        QStringList d = keywordDifferences(list, back);
        EXPECT_TRUE(d.isEmpty()) << "keyword file: " << d.mid(0, 6).join('\n').toStdString();

        // The tables of both editions, written from the keyword file and
        // read back into another; 2002 keeps no line width or factor, 2004
        // no border.
        for (const int edition : {2002, 2004}) {
            SCOPED_TRACE(edition);
            const QString table = dir.filePath(QStringLiteral("t%1_%2.tab").arg(seed).arg(edition));
            const QString again = dir.filePath(QStringLiteral("a%1_%2.key").arg(seed).arg(edition));
            test::ScopedRecordingResponder said;
            ASSERT_TRUE(edition == 2002 ? ExportQW2002File(table, keyFile) : ExportQW2004File(table, keyFile));
            ASSERT_TRUE(edition == 2002 ? ImportQW2002File(table, again) : ImportQW2004File(table, again));
            EXPECT_TRUE(said.messages.empty()) << said.messages.front().text.toStdString();
            TKeyList read;
            ASSERT_TRUE(read.LoadKeyFile(again, true));
            d = keywordDifferences(list, read, edition == 2002 ? kNoLineWidthOrFactor : kNoBorder);
            EXPECT_TRUE(d.isEmpty()) << d.mid(0, 6).join('\n').toStdString();
        }

        // The compiler: a lithology page whose keywords are the written
        // ones in another ASCII case, saved and compiled; each compiled
        // keyword finds its own pattern in the keyword file.
        TDataDocument doc;
        doc.Setup()->SetCell(1, 0, QStringLiteral("0"));
        doc.Setup()->SetCell(1, 1, QStringLiteral("-1000"));
        TDataPage* lith = doc.CreateDataPage(5, QStringLiteral("LITHO"));
        for (int i = 0; i < back.Count(); ++i) {
            lith->SetCell(i + 1, 0, QString::number(-10 * i));
            lith->SetCell(i + 1, 1, QString::number(-10 * i - 5));
            lith->SetCell(i + 1, 2, (i % 2 ? AsciiUpper(back.Keyword(i)) : back.Keyword(i).toLower()));
            lith->SetCell(i + 1, 4, QStringLiteral("d"));
        }
        const QString dataFile = dir.filePath(QStringLiteral("k%1.dat").arg(seed));
        {
            test::ScopedRecordingResponder quiet;
            ASSERT_TRUE(WriteDataFile(doc, dataFile, false));
        }
        TBinaryData store(true, 0, 0, 0, 0, 0);
        TTextToBinary parser(dataFile, &store);
        parser.Convert();
        ASSERT_EQ(parser.ErrorCode, 0) << parser.SectionText.toStdString();
        EXPECT_TRUE(store.CutTexts.empty()) << store.UnreadValuesMessage(dataFile).toStdString();
        QByteArray rec;
        QString line;
        auto r = store.OpenColumnData(QStringLiteral("LITHO"), 5);
        ASSERT_TRUE(r);
        for (int i = 0; i < back.Count() && r->readRecord(colfile::LithRecord::kSize, rec) && r->readTextLine(line); ++i) {
            plat::ByteReader br(rec);
            const QString compiled = colfile::LithRecord::decode(br).keyword;
            // A compiled log holds Windows-1252 text: a keyword beyond it is
            // drawn with '?' and named by the save, as is a keyword the data
            // file cannot hold as it is (the terminator, "END-DATA:").
            if (!plat::HasWindows1252(lith->Cell(i + 1, 2)) ||
                DataFileText(TFileTextKind::Keyword, lith->Cell(i + 1, 2)) != lith->Cell(i + 1, 2))
                continue;
            ++looked;
            EXPECT_EQ(back.Find(compiled), back.Pattern(i))
                << "keyword " << i + 1 << " \"" << back.Keyword(i).toStdString() << "\" compiled as \""
                << compiled.toStdString() << '"';
        }
    }
    EXPECT_GT(looked, 100) << "too few keywords were looked up";
}

// The project database's type names are written to a keyword file by the
// same rule, named once, and read back as that rule keeps them.
TEST_F(WritersByReaders, TheProjectDatabaseKeywordImportWritesEveryKeywordByTheRule)
{
    using namespace projectdb;
    TKeywords next(4211u);
    const QString dbFile = dir.filePath(QStringLiteral("keys.mdb"));
    {
        QFile f(dbFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto db = plat::JetDatabase::Create(dbFile);
    JetTable lithType = Table("LithType", {"LithTypeId", "Name", "PatternTypeId", "PatternSize", "Background",
                                           "Foreground", "FillPercent", "PatternThick", "Density"});
    QStringList names;
    while (names.size() < 30) {
        const QString kw = next();
        const QString kept = KeywordFileText(kw);
        bool taken = kept.isEmpty();
        for (const QString& n : names)
            taken = taken || KeywordFileText(n).compare(kept, Qt::CaseInsensitive) == 0;
        if (!taken)
            names << kw;
    }
    for (int i = 0; i < names.size(); ++i)
        lithType.addRow({I(i + 1), JetValue::text(names[i]), I(i), F(1.5), I(255), I(0), I(100), I(1), F(2.5)});
    db->addTable(lithType);
    plat::JetDatabase::Register(dbFile, db);
    TMDBKeyWordReader reader(dbFile);
    reader.ReadTypeTable(QStringLiteral("LithType"));
    const QString keyFile = dir.filePath(QStringLiteral("db.key"));
    ASSERT_TRUE(plat::WriteTextLines(keyFile, reader.Lines));
    test::ScopedRecordingResponder said;
    WarnChangedKeywords(keyFile, reader.ChangedKeywords);
    TKeyList back;
    ASSERT_TRUE(back.LoadKeyFile(keyFile, true));
    QStringList want;
    bool anyChanged = false;
    for (const QString& n : names) {
        bool changed = false;
        want << KeywordFileText(n, &changed);
        anyChanged = anyChanged || changed;
    }
    QStringList got;
    for (int i = 0; i < back.Count(); ++i)
        got << back.Keyword(i);
    want.sort(Qt::CaseInsensitive);
    got.sort(Qt::CaseInsensitive);
    EXPECT_EQ(got, want);
    EXPECT_TRUE(anyChanged);
    EXPECT_EQ(saidOnce(said, keyFile), anyChanged);
    plat::JetDatabase::Register(dbFile, nullptr);
}

// A keyword longer than a compiled log keeps (60 characters), written by
// hand in any keyword column (a lithology's, a fill bar's, an interbed's, a
// well's material): the editor reads it whole and its save cuts it to 60
// and names it; every compile of the file (the data file, the editor's
// pages) keeps the same 60 characters and names the cut by page, row and
// line.
TEST_F(WritersByReaders, AKeywordLongerThanACompiledLogKeepsIsNamedByTheEditorAndTheCompiler)
{
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath(QStringLiteral("System"))));
    const QString keyword = QStringLiteral("Sandstone, fine to medium grained, well sorted, with clay laminae");
    ASSERT_GT(keyword.size(), 60);
    struct Column {
        int type;
        const char* page;
        int col;
        const char* line; // the page's lines, "%1" the keyword
    };
    const Column columns[] = {
        {5, "LITHO", 2, "LITH:\tLITHO\n0\t-10\t%1\nd^\nEND-DATA:\n"},
        {10, "BAR", 2, "FILLBAR:\tBAR\n0\t-10\t%1\nEND-DATA:\n"},
        {27, "BED", 2, "INTERBED:\tBED\n0\t-10\t%1\nEND-DATA:\n"},
        {16, "WELL", 4, "WELL-COLUMN:\tWELL\n0\t-10\t8\t6\t%1\t0\tcasing\nEND-DATA:\n"},
    };
    QString text = QStringLiteral("SETUP:\t0\t-100\n");
    for (const Column& c : columns)
        text += QString::fromLatin1(c.line).arg(keyword);
    const QString file = dir.filePath(QStringLiteral("long.dat"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((text + QStringLiteral("END-LOG:\n")).toLatin1());
    }
    // The compiler keeps the first 60 characters and names the cut.
    const TCompileOutcome r = CompileDataFile(file, dir.filePath(QStringLiteral("long.qnt")));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.notes.contains(QStringLiteral("Page [LITHO], row 1, column 3 (line 3): %1 characters, 60 kept")
                                     .arg(keyword.size())))
        << r.notes.toStdString();
    for (const Column& c : columns)
        EXPECT_TRUE(r.notes.contains(QStringLiteral("Page [%1], row 1, column %2").arg(c.page).arg(c.col + 1)))
            << c.page << ": " << r.notes.toStdString();
    // The editor shows it whole; its save keeps 60 characters, named.
    TDataDocument doc;
    ReadDataFile(doc, file);
    for (const Column& c : columns) {
        ASSERT_NE(doc.FindDataPage(c.type, c.page), nullptr) << c.page;
        EXPECT_EQ(doc.FindDataPage(c.type, c.page)->Cell(1, c.col), keyword) << c.page;
    }
    const QString saved = dir.filePath(QStringLiteral("saved.dat"));
    {
        test::ScopedRecordingResponder said;
        ASSERT_TRUE(WriteDataFile(doc, saved, false));
        for (const Column& c : columns)
            EXPECT_TRUE(saidOnce(said, SectionKeyword(c.type) + QLatin1Char(' ') + c.page + QStringLiteral(" row 1")))
                << c.page << ": " << said.messages.size();
    }
    TDataDocument back;
    ReadDataFile(back, saved);
    for (const Column& c : columns) {
        EXPECT_EQ(back.FindDataPage(c.type, c.page)->Cell(1, c.col), keyword.left(60).trimmed()) << c.page;
        EXPECT_EQ(CellLengthLimit(c.type, c.col), 60) << c.page;
    }
    // The saved file compiles without a cut (its well's material, a keyword
    // the keyword file lacks, is named for that alone).
    const TCompileOutcome again = CompileDataFile(saved, dir.filePath(QStringLiteral("saved.qnt")));
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_FALSE(again.notes.contains(QLatin1String("longer than a compiled log keeps"))) << again.notes.toStdString();
    for (const Column& c : columns)
        if (c.type != 16)
            EXPECT_FALSE(again.notes.contains(QLatin1String(c.page))) << again.notes.toStdString();
    EXPECT_TRUE(again.notes.contains(QStringLiteral("Page [WELL], row 1, column 5 (line 22): \"%1\" is not in the "
                                                    "keyword file")
                                         .arg(keyword.left(40))))
        << again.notes.toStdString();
}

// A U+FEFF that starts a text (not the file's mark before it) is the
// text's in every reader: a text file's first line after its mark, an
// import's quoted record and field, a workbook's cell.
TEST_F(WritersByReaders, AByteOrderMarkInsideATextIsKeptByEveryReader)
{
    const QString bom(QChar(0xFEFF));
    // A text file marked as UTF-8 whose first line starts with U+FEFF.
    EXPECT_EQ(plat::DecodeText(QByteArray("\xEF\xBB\xBF") + (bom + QStringLiteral("sand\t1/2")).toUtf8()),
              bom + QStringLiteral("sand\t1/2"));
    EXPECT_EQ(plat::DecodeText((bom + QStringLiteral("x\u00e9")).toUtf8()), QStringLiteral("x\u00e9"))
        << "a mark at the very start of a file is the file's";
    // Import records and fields.
    EXPECT_EQ(JoinQuotedLines({bom + QStringLiteral("a,\"b"), QStringLiteral("c\",d")}),
              QStringList({bom + QStringLiteral("a,\"b\r\nc\",d")}));
    EXPECT_EQ(SplitImportLine(bom + QStringLiteral("a,") + bom + QStringLiteral("b"), TImportDelimiter::Comma),
              QStringList({bom + QStringLiteral("a"), bom + QStringLiteral("b")}));
    // A workbook cell.
    plat::Workbook book;
    book.sheets.push_back({QStringLiteral("S"), {plat::WorkbookRow({QStringLiteral("T"), QStringLiteral("U")}),
                                                 plat::WorkbookRow({bom + QStringLiteral("wet"), bom})},
                           {0, 1}});
    const QString xlsx = dir.filePath(QStringLiteral("bom.xlsx"));
    QString error;
    ASSERT_TRUE(plat::WriteWorkbook(xlsx, book, &error)) << error.toStdString();
    plat::Workbook read;
    ASSERT_TRUE(plat::ReadWorkbook(xlsx, read, &error)) << error.toStdString();
    ASSERT_EQ(read.sheets.size(), 1u);
    EXPECT_EQ(read.sheets[0].cell(1, 0), bom + QStringLiteral("wet"));
    EXPECT_EQ(read.sheets[0].cell(1, 1), bom);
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

// Page names are told apart as the editor tells them apart: by simple case
// folding. Pages whose names only a full case mapping makes one ("Straße"
// and "STRASSE", "ﬁ" and "FI", "Lıth" and "LITH") are as many pages to the
// compile of the file and to the editor's compile, each drawn with its own
// values; names that differ in case alone are one page to every reader.
TEST_F(WritersByReaders, PagesThatOnlyAFullCaseMappingMakesOneAreApartInEveryCompile)
{
    const QList<QStringList> pairs = {{QStringLiteral("Stra\u00dfe"), QStringLiteral("STRASSE")},
                                      {QStringLiteral("\uFB01"), QStringLiteral("FI")},
                                      {QStringLiteral("L\u0131th"), QStringLiteral("LITH")}};
    TDataDocument doc;
    doc.Setup()->SetCell(1, 0, "0");
    doc.Setup()->SetCell(1, 1, "-100");
    int value = 0;
    for (const QStringList& names : pairs)
        for (const QString& name : names) {
            TDataPage* curve = doc.CreateDataPage(8, name);
            TDataPage* text = doc.CreateDataPage(11, name);
            for (int r = 1; r <= 3; ++r) {
                curve->SetCell(r, 0, QString::number(-5 * r));
                curve->SetCell(r, 1, QString::number(++value));
                text->SetCell(r, 0, QString::number(-5 * r));
                text->SetCell(r, 1, name + QString::number(r));
            }
        }
    const QString file = dir.filePath(QStringLiteral("names.dat"));
    test::ScopedRecordingResponder quiet; // "ﬁ" and "ı" have no Windows-1252 code: named by the save
    ASSERT_TRUE(WriteDataFile(doc, file, false));
    TDataDocument back;
    ReadDataFile(back, file);
    for (const QStringList& names : pairs) {
        ASSERT_NE(back.FindDataPage(8, names[0]), nullptr);
        EXPECT_NE(back.FindDataPage(8, names[0]), back.FindDataPage(8, names[1])) << names[0].toStdString();
    }
    const Held held = heldBy(back);
    ASSERT_EQ(held.curves.size(), 6);
    const QStringList compiled = compilerDifferences(file, held);
    EXPECT_TRUE(compiled.isEmpty()) << compiled.mid(0, 8).join('\n').toStdString();
    const QStringList editor = editorCompileDifferences(back, dir.path(), held);
    EXPECT_TRUE(editor.isEmpty()) << editor.mid(0, 8).join('\n').toStdString();
    // Case alone makes no other page.
    EXPECT_EQ(back.FindDataPage(8, QStringLiteral("strasse")), back.FindDataPage(8, QStringLiteral("STRASSE")));
    TBinaryData store(true, 0, 0, 0, 0, 0);
    TTextToBinary parser(file, &store);
    parser.Convert();
    ASSERT_EQ(parser.ErrorCode, 0);
    EXPECT_NE(store.OpenColumnData(QStringLiteral("strasse"), 8), nullptr);
    EXPECT_NE(store.OpenColumnData(QStringLiteral("lith"), 11), nullptr);
}

// A depth typed as "<5" (or ":5") is a row of the page, in a curve page as
// in a TEXT-COLUMN or lithology page: the editor reads it back in its row,
// and every compile of the file refuses it at that row, as the editor's own
// compile does, instead of passing over it. The empty row before it is an
// empty row to every reader.
TEST_F(WritersByReaders, ARowWhoseDepthStartsWithATagOrCommentSignIsRefusedAtItsRow)
{
    const struct {
        int kind;
        const char* name;
        QStringList first; // row 1; row 3 is the same with the depth below
    } pages[] = {
        {8, "GAMMA", {"0", "10"}},
        {11, "COMMENTS", {"0", "a note"}},
        {5, "LITHO", {"0", "-10", "SAND"}},
    };
    for (const auto& page : pages)
        for (const char* depth : {"<5", ":5"}) {
            SCOPED_TRACE(std::string(page.name) + " " + depth);
            TDataDocument doc;
            doc.Setup()->SetCell(1, 0, "0");
            doc.Setup()->SetCell(1, 1, "-100");
            TDataPage* p = doc.CreateDataPage(page.kind, page.name);
            ASSERT_NE(p, nullptr);
            for (int c = 0; c < page.first.size(); ++c) {
                p->SetCell(1, c, page.first[c]);
                p->SetCell(3, c, c == 0 ? QString::fromLatin1(depth) : page.first[c]);
            }
            const QString file = dir.filePath(QStringLiteral("tag.dat"));
            QFile::remove(file);
            ASSERT_TRUE(WriteDataFile(doc, file, false));
            TDataDocument back;
            const TDataFileReadResult read = ReadDataFile(back, file);
            EXPECT_TRUE(read.passedLines.empty()) << read.errorLines.join('\n').toStdString();
            const TDataPage* q = back.FindDataPage(page.kind, page.name);
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(q->Cell(3, 0), QString::fromLatin1(depth));
            const TCompileOutcome r = CompileDataFile(file, dir.filePath(QStringLiteral("tag.qnt")));
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.errorCode, 32);
            EXPECT_EQ(r.row, 3) << r.message.toStdString();
            EXPECT_EQ(r.passedLines, 0) << r.notes.toStdString();
            // With a depth that reads, the page compiles from the file as
            // from the document: the empty row stops neither.
            p->SetCell(3, 0, QStringLiteral("-5"));
            ASSERT_TRUE(WriteDataFile(doc, file, false));
            TBinaryData store(true, 0, 0, 0, 0, 0);
            const TCompileOutcome whole = ParseDataFile(store, file);
            EXPECT_TRUE(whole.ok) << whole.message.toStdString();
            EXPECT_EQ(whole.passedLines, 0) << whole.notes.toStdString();
            TBinaryData fromDocument(false, 0, -100, 0, 0, 0);
            ASSERT_TRUE(FillStoreFromDocument(fromDocument, doc, dir.path()).ok);
            auto fileRows = store.OpenColumnData(QString::fromLatin1(page.name), page.kind);
            auto documentRows = fromDocument.OpenColumnData(QString::fromLatin1(page.name), page.kind);
            ASSERT_TRUE(fileRows && documentRows);
            EXPECT_EQ(fileRows->recordCount(1), documentRows->recordCount(1));
        }
}
