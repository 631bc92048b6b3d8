#pragma once
// The sections of a data file, read over its one line reader: what a line
// is where it stands (between sections or among a page's rows), the page
// the lines belong to, the lines passed over (by number and page), and the
// refusal of a file cut short. The data editor's Open and the compiler read
// a data file's sections through it; each fills its own document (grid pages
// or the column store) from the rows and keyword lines it is given, and the
// lines that follow a keyword as its text (a note, an edit text, a
// description) are told apart by the rules here as well.
//
// Between sections a line is a keyword line, a comment (':' first), the
// column-width line, or empty (blanks and TABs alone); anything else (text,
// a tag no reader knows, an END-DATA: outside a page) is passed over and
// named. Among a page's rows a line is a row (a line of TABs alone is an
// empty row), END-DATA: (the rows end), another keyword line (the rows end
// and it is read as a keyword line), or a line passed over: without a word
// when empty, a comment or the column-width line, named when it is a tag no
// reader knows.

#include "foundation/DataFileLines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <vector>

// What a line is to a reader of sections, where it stands.
enum class TDataLineRole {
    Quiet,        // passed over without a word
    Comment,      // between sections: a line of the file's comment (':' first)
    ColumnWidths, // between sections: the column-width line of the page before
    Keyword,      // a keyword line other than END-DATA: (it ends a page's rows)
    EndData,      // among a page's rows: END-DATA:, the rows end
    Row,          // among a page's rows: a row
    Passed,       // passed over and named
};

struct TDataLineClass {
    TDataLineRole role = TDataLineRole::Quiet;
    TDataKeywordMatch key; // for Keyword and EndData
};

// What the line is, among a page's rows (inPage) or between sections. A row
// that starts with a digit, a sign or a point is told at its first byte.
TDataLineClass ClassifyDataFileLineSlow(const char* p, std::size_t n, bool inPage);
inline TDataLineClass ClassifyDataFileLine(const char* p, std::size_t n, bool inPage)
{
    if (inPage && n > 0) {
        const char c = p[0];
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.')
            return {TDataLineRole::Row, {}};
    }
    return ClassifyDataFileLineSlow(p, n, inPage);
}
TDataLineClass ClassifyDataFileLine(QStringView line, bool inPage);

// Whether a row holds TABs alone (at least one): an empty row, which the
// editor shows and the compile passes over (a lithology page's such row
// starts a description).
bool IsEmptyDataRow(const char* p, std::size_t n);

// How a line that follows a keyword line as its text (an edit text, a
// description, a column's text) stands: text of the keyword's, END-DATA:
// (the page's rows end there, the text before it ends), or another keyword
// line (the text ends, and the line is read as a keyword line).
enum class TDataTextLine { Text, EndData, Keyword };
TDataTextLine ClassifyDataTextLine(const char* p, std::size_t n);
TDataTextLine ClassifyDataTextLine(QStringView line);
// Whether the line ends a note that lacks its terminator (EndsANote): the
// note's lines end before it and it is read as usual.
bool DataLineEndsANote(QStringView line);
// Whether the line's bytes may end a note (a keyword line or the
// column-width line): only such a line need be decoded for the rule above.
bool DataLineMayEndANote(const char* p, std::size_t n);

// A text of a row or a keyword written over several lines (a description,
// a TEXT-COLUMN's text), joined by the one rule of its readers: a line
// follows the one before it after a blank, without one when that line was
// cut inside a word (IsHardCutLine); the text ends at its terminator, and
// what follows the terminator on its line is the text's after-part (a
// lithology's contact). Which lines are the text's (empty lines passed
// over, END-DATA: ends it unread) the reader decides as it moves through
// its lines.
class TDataTextJoin {
public:
    explicit TDataTextJoin(const QString& terminator) : m_term(terminator) {}
    // Adds the next line of the text; true once the text has ended at its
    // terminator (then nothing more is added).
    bool Add(const QString& line);
    bool Ended() const { return m_ended; }
    const QString& Text() const { return m_text; }
    const QString& After() const { return m_after; }

private:
    QString m_term;
    QString m_text;
    QString m_after;
    bool m_any = false;
    bool m_hardCut = false;
    bool m_ended = false;
};
// A note's lines (the lines after NOTE-TEXT:), joined by the one rule of
// its readers: each line as it stands, "/*" between two lines; the note
// ends at its terminator, looked for in each line alone (the "/*" of the
// join is none of the note's text). Where the note's lines end without a
// terminator (DataLineEndsANote) the reader decides.
class TDataNoteJoin {
public:
    explicit TDataNoteJoin(const QString& terminator) : m_term(terminator) {}
    // Adds the next line of the note; true once the note has ended at its
    // terminator (then nothing more is added).
    bool Add(const QString& line);
    bool Ended() const { return m_ended; }
    const QString& Text() const { return m_text; }

private:
    QString m_term;
    QString m_text;
    bool m_any = false;
    bool m_ended = false;
};

// The length of a text line that the data-file writer cut inside a word.
constexpr int kDataTextHardCut = 120;
// True for a line of 120 UTF-16 units, or of 121 that end in a character of
// two units: the writer cut it inside a word.
bool IsHardCutLine(const QString& line);

// Whether a line of a file makes it a data file: a keyword line, or the
// column-width line (a file of another kind holds neither).
bool IsDataFileMarkLine(QStringView line);

// The fields of the first SETUP: line of a data file (the values after the
// keyword, split at TABs, or at runs of blanks in a line without a TAB);
// false when the file has none (END-LOG: comes first). Throws as
// TDataLineSource does.
bool ReadDataFileSetupFields(const QString& path, QStringList& fields);

// The sections read so far: the page, the lines passed over, where the
// file's end cut it.
class TDataSections {
public:
    // A page starts at its keyword line (decoded, as it stands): it is
    // named by the rest of the line, or by its keyword when that is empty.
    void StartPage(QStringView keywordLine, const TDataKeywordMatch& key);
    // The page read, or the last one read (empty before the first).
    const QString& Page() const { return m_page; }
    // The line (numbered from 1) is passed over: named with the page.
    const TPassedLine& PassOver(int lineNumber, QStringView text);
    const std::vector<TPassedLine>& Passed() const { return m_passed; }
    // An END-LOG: line was read: the file ends there, whatever follows.
    void EndLogRead() { m_endLog = true; }
    bool EndLogWasRead() const { return m_endLog; }
    // The page's rows ended with the file, without END-DATA:, END-LOG: or
    // another keyword after them.
    void RowsEndWithFile();
    const QString& CutInPage() const { return m_cutInPage; }
    // The file's last line had no line end; its start (LastLineIsCut tells
    // whether that cut the file).
    void LastLineWithoutEnd(const QByteArray& lastLine);
    // The file's last line was found to cut it (by LastLineIsCut).
    void LastLineCut() { m_cutInLine = true; }
    bool CutInLine() const { return m_cutInLine && !m_endLog; }
    // The refusal of the file cut short, empty when it is whole: cut in a
    // line (unless END-LOG: was read before it), or, when `pageCut`, at a
    // line end among a page's rows.
    QString CutRefusal(const QString& path, bool pageCut = true) const;

private:
    QString m_page;
    std::vector<TPassedLine> m_passed;
    QString m_cutInPage;
    bool m_cutInLine = false;
    bool m_endLog = false;
};
