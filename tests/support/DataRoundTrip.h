#pragma once
// Generated round trips of a data document: documents with every page kind
// whose texts come from a source (the readers' own tokens, or a fuzzer's
// bytes), and the comparison of a document read back with the one saved
// under the rule of DataFileText. Header-only: the data editor's tests and
// the fuzz harness use it.

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataFileText.h"
#include "dataeditor/DataPage.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <iterator>
#include <random>

namespace roundtrip {

// The page kinds a data file holds, Cross Plot (written as Multi-Curve) too.
inline const std::vector<int>& PageKinds()
{
    static const std::vector<int> kinds = {5, 27, 7, 34, 11, 23, 8, 26, 17, 18, 9, 16, 10, 13, 15, 32, 12, 24};
    return kinds;
}

// The tokens the readers of a data file take for something: end markers,
// every keyword with and without a TAB or a one-word name after it, quotes,
// terminators and their parts, separators, characters without a
// Windows-1252 code, a text that is valid UTF-8 when written as
// Windows-1252 bytes.
inline QStringList ReaderTokens()
{
    QStringList t = {QStringLiteral("END-DATA:"), QStringLiteral("end-data:"), QStringLiteral("END-LOG:"),
                     QStringLiteral("\""), QStringLiteral("\"\""), QStringLiteral("^"), QStringLiteral("^^"),
                     QStringLiteral("^^^"), QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral("\t"),
                     QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral(":"),
                     QStringLiteral("<COL_WIDTH>"), QStringLiteral("</COL_WIDTH>"), QStringLiteral("SETUP:"),
                     QStringLiteral("GROUP:"), QStringLiteral("GROUP-END:"), QStringLiteral("EDIT-TEXT:"),
                     QStringLiteral("NOTE-TEXT:"), QStringLiteral(" "), QStringLiteral("  "),
                     QString(QChar(0x00A0)), QStringLiteral("\u03bcm"), QStringLiteral("\u4e2d"),
                     QStringLiteral("\U0001F600"), QStringLiteral("\u00c3\u00a9"), QStringLiteral("1.5"),
                     QStringLiteral("-8.2"), QStringLiteral("~#~"), QStringLiteral("#")};
    for (const char* k : {"LITH:", "INTERBED:", "ORIENTATION:", "SCALE-TABLE", "TEXT-COLUMN:", "VERT-TEXT:", "CURVE:",
                          "HORZ-LINE:", "MULTICURVE:", "MULTIHISTOGRAM:", "HISTOGRAM:", "WELL-COLUMN:", "FILLBAR:",
                          "SYMBOL-COLUMN:", "BITMAP:", "TADPOLE:", "PERCENT:"}) {
        const QString word = QString::fromLatin1(k);
        t << word << word + QStringLiteral("\tGR") << word + QStringLiteral(" noisy")
          << word.left(1) + word.mid(1).toLower() + QStringLiteral(" sandstone");
    }
    return t;
}

// A source of texts drawn from the tokens: one to four tokens with words
// between, now and then blanks at the ends, and texts at the 60 (keyword),
// 64 (name), 120 (edit text), 255 (cell) and 2,048 (description) character
// marks, one either side of each.
class TTokenTexts {
public:
    explicit TTokenTexts(unsigned seed) : m_random(seed), m_tokens(ReaderTokens()) {}
    QString operator()()
    {
        const int shape = pick(20);
        if (shape == 0)
            return QString();
        if (shape == 1) {
            static const int marks[] = {60, 64, 120, 255, 2048};
            return long_(marks[pick(int(std::size(marks)))]);
        }
        QString s;
        const int n = 1 + pick(4);
        for (int i = 0; i < n; ++i) {
            if (pick(2))
                s += QStringLiteral("word%1").arg(pick(100));
            if (pick(3))
                s += QLatin1Char(' ');
            s += m_tokens[pick(int(m_tokens.size()))];
            if (pick(3) == 0)
                s += QLatin1Char(' ');
        }
        return s;
    }

private:
    std::mt19937 m_random;
    QStringList m_tokens;
    int pick(int n) { return int(m_random() % unsigned(n)); }
    QString long_(int size)
    {
        QString s;
        while (s.size() < size) {
            s += m_tokens[pick(int(m_tokens.size()))];
            s += pick(4) ? QStringLiteral("x") : QStringLiteral(" ");
        }
        return s.left(size + pick(3) - 1);
    }
};

using TTextSource = std::function<QString()>;

// A document with every page kind: comments, SETUP values, two notes, edit
// texts in the default group and in a group of their own, and three rows of
// every data page kind, every cell, title and name from the source.
inline void BuildDocument(TDataDocument& doc, const TTextSource& next, int rows = 3)
{
    doc.ClearPages();
    doc.Comments << next() << next();
    for (int c = 0; c < 5; ++c)
        doc.Setup()->SetCell(1, c, next());
    for (int i = 0; i < 2; ++i)
        doc.AddNote(QStringLiteral("N%1 ").arg(i) + next() + QLatin1Char('\n') + next());
    doc.AddEditText(QStringLiteral("E1 ") + next() + QLatin1Char('\n') + next(), QString());
    doc.AddEditText(QStringLiteral("E2 ") + next() + QLatin1Char('\n') + next(), QStringLiteral("Group ") + next());
    int n = 0;
    for (int type : PageKinds()) {
        TDataPage* p = doc.CreateDataPage(type, QStringLiteral("K%1 ").arg(n++) + next());
        if (!p)
            continue;
        if (type == 17 || type == 18 || type == 12)
            for (int c = type == 17 ? 1 : 2; c < p->ColCount(); ++c)
                p->SetCell(0, c, next());
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < p->ColCount(); ++c)
                p->SetCell(r, c, next());
        // A row that would otherwise be empty keeps the page's rows apart.
        p->SetCell(rows, 0, QStringLiteral("-%1").arg(rows));
        p->SetColWidth(0, 40 + n);
    }
}

namespace detail {

inline QString show(const QString& s)
{
    QString out;
    for (QChar c : s) {
        if (c.unicode() < 32)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

inline void expect(QStringList& diffs, const QString& where, const QString& want, const QString& got)
{
    if (want != got)
        diffs << where + QStringLiteral(": expected ") + show(want) + QStringLiteral(", read ") + show(got);
}

// The named rows of a notes or edit-text page that a file keeps.
inline QList<QPair<QString, QString>> namedRows(const TDataPage* p)
{
    QList<QPair<QString, QString>> rows;
    if (!p)
        return rows;
    for (int r = 1; r < p->RowCount(); ++r) {
        const QString name = DataFileCellText(*p, r, 0);
        if (!name.isEmpty())
            rows.append({name, DataFileCellText(*p, r, 1)});
    }
    return rows;
}

inline QList<QPair<QString, QString>> rowsAsRead(const TDataPage* p)
{
    QList<QPair<QString, QString>> rows;
    if (!p)
        return rows;
    for (int r = 1; r < p->RowCount(); ++r)
        if (!p->Cell(r, 0).isEmpty() || !p->Cell(r, 1).isEmpty())
            rows.append({p->Cell(r, 0), p->Cell(r, 1)});
    return rows;
}

inline void compareNamed(QStringList& diffs, const QString& what, const TDataPage* saved, const TDataPage* read)
{
    const auto want = namedRows(saved);
    const auto got = rowsAsRead(read);
    if (want.size() != got.size()) {
        diffs << QStringLiteral("%1: %2 entries saved, %3 read").arg(what).arg(want.size()).arg(got.size());
        return;
    }
    for (int i = 0; i < want.size(); ++i) {
        expect(diffs, QStringLiteral("%1 %2 name").arg(what).arg(i + 1), want[i].first, got[i].first);
        expect(diffs, QStringLiteral("%1 %2 text").arg(what).arg(i + 1), want[i].second, got[i].second);
    }
}

} // namespace detail

// The differences between the document read back and the one saved (without
// a date stamp), under the rule: empty when the file gave back what the rule
// says it keeps.
inline QStringList Differences(const TDataDocument& saved, const TDataDocument& read)
{
    using detail::expect;
    QStringList diffs;
    QStringList comments;
    for (const QString& c : saved.Comments)
        comments << DataFileText(TFileTextKind::Comment, c);
    if (comments != read.Comments)
        diffs << QStringLiteral("comments: expected ") + comments.join(QLatin1Char('|')) + QStringLiteral(", read ") +
                     read.Comments.join(QLatin1Char('|'));
    for (int c = 0; c < 5; ++c)
        expect(diffs, QStringLiteral("SETUP %1").arg(c), DataFileCellText(*saved.Setup(), 1, c), read.Setup()->Cell(1, c));

    bool savedNotes = !detail::namedRows(saved.NotesPage()).isEmpty();
    if (savedNotes || read.NotesPage())
        detail::compareNamed(diffs, QStringLiteral("note"), saved.NotesPage(), read.NotesPage());

    // Edit-text pages and data pages, in the order written.
    QList<const TDataPage*> want, got;
    QList<const TDataPage*> wantEdit, gotEdit;
    for (int i = 1; i < saved.PageCount(); ++i) {
        const TDataPage* p = saved.Page(i);
        if (p->Role == TPageRole::Data)
            want << p;
        else if ((p->Role == TPageRole::DefaultEditText || p->Role == TPageRole::EditTextGroup) &&
                 !detail::namedRows(p).isEmpty())
            wantEdit << p;
    }
    for (int i = 1; i < read.PageCount(); ++i) {
        const TDataPage* p = read.Page(i);
        if (p->Role == TPageRole::Data)
            got << p;
        else if (p->Role == TPageRole::DefaultEditText || p->Role == TPageRole::EditTextGroup)
            gotEdit << p;
    }
    if (wantEdit.size() != gotEdit.size())
        diffs << QStringLiteral("%1 edit-text pages saved, %2 read").arg(wantEdit.size()).arg(gotEdit.size());
    for (int i = 0; i < std::min(wantEdit.size(), gotEdit.size()); ++i) {
        if (wantEdit[i]->Role == TPageRole::EditTextGroup)
            expect(diffs, QStringLiteral("edit-text group %1").arg(i), DataFileText(TFileTextKind::Caption, wantEdit[i]->Caption),
                   gotEdit[i]->Caption);
        detail::compareNamed(diffs, QStringLiteral("edit text of page %1").arg(i), wantEdit[i], gotEdit[i]);
    }
    if (want.size() != got.size())
        diffs << QStringLiteral("%1 data pages saved, %2 read").arg(want.size()).arg(got.size());
    for (int i = 0; i < std::min(want.size(), got.size()); ++i) {
        const TDataPage* s = want[i];
        const TDataPage* r = got[i];
        const int type = GridNameToPageType(s->GridName);
        const QString where = PagePlace(*s);
        if (GridNameToPageType(r->GridName) != type) {
            diffs << where + QStringLiteral(": read as a page of type %1").arg(r->Type);
            continue;
        }
        if (type != 17 && type != 18)
            expect(diffs, where + QStringLiteral(" name"), DataFileText(TFileTextKind::Caption, s->Caption), r->Caption);
        if (s->ColCount() != r->ColCount()) {
            diffs << where + QStringLiteral(": %1 columns saved, %2 read").arg(s->ColCount()).arg(r->ColCount());
            continue;
        }
        if (type == 17 || type == 18 || type == 12)
            for (int c = type == 17 ? 1 : 2; c < s->ColCount(); ++c)
                expect(diffs, where + QStringLiteral(" title %1").arg(c), DataFileCellText(*s, 0, c), r->Cell(0, c));
        const int last = std::max(s->LastUsedRow(), r->LastUsedRow());
        for (int row = 1; row <= last; ++row)
            for (int c = 0; c < s->ColCount(); ++c)
                expect(diffs, where + QStringLiteral(" row %1 col %2").arg(row).arg(c),
                       row <= s->LastUsedRow() ? DataFileCellText(*s, row, c) : QString(), r->Cell(row, c));
        for (int c = 0; c < s->ColCount(); ++c)
            if (s->ColWidth(c) != r->ColWidth(c))
                diffs << where + QStringLiteral(" width of column %1: %2 saved, %3 read").arg(c).arg(s->ColWidth(c)).arg(r->ColWidth(c));
    }
    return diffs;
}

} // namespace roundtrip
