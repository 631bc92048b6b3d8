#pragma once
// The one reader of a data file's lines: it splits the file into lines,
// decodes them, tells keyword lines from rows and says whether the file was
// cut short. The data editor's Open, the compiler and the batch dialog read a
// data file through it, so they pass over, name and refuse the same lines.
//
// Lines end at CR LF, LF or a lone CR. A file that starts with a UTF-16
// byte-order mark is read as UTF-16 (its characters reach the readers as
// UTF-8 bytes); otherwise the rule for eight-bit text files holds: UTF-8 with
// a byte-order mark or when valid UTF-8 holds non-ASCII bytes, Windows-1252
// otherwise. A NUL character or a line longer than kMaxDataLineBytes is
// refused at the first block that shows it; each line is scanned once, so a
// long line costs time in proportion to its length.
//
// Keywords are ASCII words matched without regard to ASCII case: a keyword
// line is one whose first word (from its first character up to the next TAB
// or blank) is a data-file keyword; "END-DATA:" ends a section only as such
// a first word ("see END-DATA: table 4" in a row is text).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class FileBlockReader;
}

// The bytes the line reader reads from a data file at a time.
constexpr std::size_t kDataLineBlockBytes = std::size_t(256) << 10;

// The longest line a data file may hold (a row of a thousand curves, a
// description of 2,048 characters, lie far below it).
constexpr std::size_t kMaxDataLineBytes = std::size_t(64) << 20;

// The keywords of a data file. Page kinds are the compiler's section numbers
// (5 LITH:, 8 CURVE: ...); the other keywords have kinds of their own.
enum TDataKeyword : int {
    kNotAKeyword = 0,
    kKeySetup = -1,
    kKeyEditText = -2,
    kKeyNoteText = -3,
    kKeyGroup = -4,
    kKeyGroupEnd = -5,
    kKeyEndData = -6,
    kKeyEndLog = -7,
};

struct TDataKeywordMatch {
    int kind = kNotAKeyword; // a TDataKeyword, or a page kind (> 0)
    // Where the keyword starts and where the rest of the line (the page's
    // name, the SETUP values) starts: after the keyword and the one TAB or
    // blank that follows it (and the ':' of "SCALE-TABLE:").
    std::size_t keywordStart = 0;
    std::size_t restStart = 0;
    const char* word = nullptr; // the keyword as the writer gives it
};

// Whether a line starting with the byte can be a keyword line: every
// keyword starts with an ASCII letter (a row starts with a digit, a sign or
// a blank). Lets a reader of many rows pass over the keyword look-up.
inline bool CanStartDataKeyword(char c) { return unsigned(std::uint8_t(c | 0x20) - 'a') < 26u; }
// The keyword line's keyword; kind kNotAKeyword for any other line.
TDataKeywordMatch MatchDataKeyword(const char* p, std::size_t n);
TDataKeywordMatch MatchDataKeyword(QStringView line);
// The keyword the writer gives a page of that kind ("CURVE:"), empty when
// the kind is none.
const char* DataKeywordWord(int kind);
// 1: an END-DATA: line, 3: another keyword line, 0: a row or text line.
int ClassifyDataLine(const char* p, std::size_t n);
int ClassifyDataLine(QStringView line);
// Lines the readers pass over between rows and sections without a word:
// empty ones, those of TABs alone, comments (':' first) and the column-width
// line. Another line starting with '<' is a tag no reader knows: it is
// passed over and named.
bool IsCommentLine(QStringView line);
bool IsColumnWidthLine(QStringView line);
bool IsColumnWidthLine(const char* p, std::size_t n);

// A line that ends a note which lacks its terminator: the column-width line,
// SETUP:, or a keyword line in the form the writer gives it (the keyword,
// then a TAB, a one-word name or nothing). A note line that only starts with
// a keyword ("Curve: GR reads high") is note text.
bool EndsANote(QStringView line);

// At most the start of a long line, for a message.
QString QuoteLineStart(QStringView line);

// A line that a reader passed over: named by its line number (from 1), the
// page it stands in or after, and its start.
struct TPassedLine {
    int line = 0;
    QString page;
    QString text;
};
// "ERROR: Line n - text", as the data editor lists it.
QString PassedLineEntry(const TPassedLine& l);
// One message naming every line passed over (the first 100), empty when
// there is none.
QString PassedLinesMessage(const QString& dataName, const std::vector<TPassedLine>& lines);

// The refusal of a data file cut short: in the middle of a line (the last
// line has no line end and is no END-DATA: or END-LOG: line), or at a line
// end inside a page (its rows end with the file, without END-DATA:, END-LOG:
// or another keyword after them).
QString DataFileCutInLine(const QString& path);
QString DataFileCutInPage(const QString& path, const QString& page);
// Whether the file's last line (without a line end) leaves the file cut.
bool LastLineIsCut(const QByteArray& lastLine);
// The refusal of a data file that holds no lines, or blank ones only (no
// character above the blank): there is nothing in it to read, by the
// compile, the data editor or a tool.
QString DataFileEmpty(const QString& path);

// What a reader of another text format that keeps the data file's line
// rules (line ends, codings, NUL and line-length refusals) tells the line
// reader: what its refusals call a file of that kind ("a Terravex borehole
// file") and the longest line the format may hold.
struct TTextLineRules {
    QString fileKind = QStringLiteral("a Corvane data file");
    std::size_t maxLineBytes = kMaxDataLineBytes;
};

// The lines of a data file, read block by block: only the current line and
// the one the caller keeps are held. Throws std::runtime_error naming the
// file when it cannot be read, changes while it is read, holds a NUL
// character or a line past the limit.
class TDataLineSource {
public:
    explicit TDataLineSource(const QString& path);
    // The lines of a text file of another kind, by the same rules.
    TDataLineSource(const QString& path, const TTextLineRules& rules);
    // Lines already in memory (read as UTF-8).
    explicit TDataLineSource(const QStringList& lines);
    ~TDataLineSource();
    TDataLineSource(const TDataLineSource&) = delete;
    TDataLineSource& operator=(const TDataLineSource&) = delete;

    // The next line's bytes, without its line end; false at the end. A line
    // that lies whole in the block read is given where it lies; one that
    // goes on past the block is gathered apart. `keep` (a pointer into the
    // line last given, or null) stays readable up to that line's end: when
    // those bytes move, `moved` gets the distance to add to pointers into
    // them.
    bool next(const char* keep, const char*& p, std::size_t& n, std::ptrdiff_t& moved);
    // The next line decoded; false at the end.
    bool nextLine(QString& line);
    // The text of bytes of a line.
    QString decode(const char* p, std::size_t n) const;
    // The number (from 1) of the line last returned.
    int lineNumber() const { return m_lineNumber; }
    // Whether no line returned so far holds a character above the blank
    // (at the end: the file holds no lines, or blank ones only).
    bool holdsOnlyBlankLines() const { return m_onlyBlank; }
    // Whether the file's last line had no line end, and its bytes.
    bool endsWithoutLineEnd() const;
    QByteArray lastLine() const;
    QString path() const;
    // The file's size and modification time when it was opened (0 for lines
    // in memory): a reader that reads a file more than once compares them.
    qint64 openedSize() const;
    qint64 openedModifiedNs() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    int m_lineNumber = 0;
    bool m_onlyBlank = true;
};

// Reads a data file's lines whole, decoded, through the one reader; false
// with the refusal (naming the file) in `error`. Used where the lines are
// wanted as a list (the data editor's Open).
bool ReadDataFileLines(const QString& path, QStringList& lines, bool& endsWithoutLineEnd, QString* error);

// Whether the data file holds no lines, or blank ones only: read up to its
// first line with another character. Throws as TDataLineSource does.
bool DataFileHoldsOnlyBlankLines(const QString& path);

