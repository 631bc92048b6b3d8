#pragma once
// The compiler's own data-file parser: reads a data file (.dat) section by
// section straight into the column store, and stops at the first error with
// its compile error number, line and token position.

#include "compiler/BinaryData.h"
#include "compiler/CompileSettings.h"
#include "foundation/DataFileLines.h"
#include "foundation/DataFileSections.h"
#include "platform/PlainDecimal.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A line and token reader over a data file's bytes. The file is read in
// large blocks and cut into lines (CR LF, LF or a lone CR) as the reader moves
// forward; only the current line and the next one are held. Text is decoded
// (Windows-1252, or UTF-8 when the file carries a byte-order mark or is valid
// UTF-8 holding non-ASCII bytes) only for the fields that are asked for as
// text; numbers are converted straight from the bytes. The current line is
// consumed from the left.
class TTextReader {
public:
    explicit TTextReader(const QString& fileName); // throws when unreadable
    TTextReader(const QStringList& lines, const QString& fileName);
    ~TTextReader();
    TTextReader(const TTextReader&) = delete;
    TTextReader& operator=(const TTextReader&) = delete;

    int LineIndex = -1;
    // The lines NextLine(true) passed or landed on that the data editor
    // takes for rows inside a section: every line that is not empty and does
    // not start with ':' or '<' (a line of TABs alone is an empty row).
    int RowLines = 0;
    // NextLine(true) lands on a line of TABs alone instead of passing it: in
    // a lithology section it is a row without top, base and keyword, whose
    // description follows on the next lines (as the data editor reads it).
    bool KeepTabRows = false;
    QString FileName;

    // NextLine(true) reads the lines among a page's rows (else those
    // between sections): what it lands on and passes over follows the
    // sections' rules (ClassifyDataFileLine). A reader of rows alone reads
    // as in a page; the conversion reads between sections outside them.
    bool InPage = true;
    // The sections read: the page the reader is in or after, the lines
    // passed over (not understood) so far, where the file's end cut it.
    TDataSections Sections;
    const QString& Page() const { return Sections.Page(); }
    void PassOver(int lineNumber, QStringView text);
    // The role of the line NextLine(true) landed on: a keyword line between
    // sections; a row, END-DATA: or another keyword line among rows.
    TDataLineRole Role() const { return m_role; }
    // What is left of the current line is, among a page's rows or between
    // sections.
    TDataLineClass LineClass(bool inPage) const { return ClassifyDataFileLine(m_line + m_pos, m_len - m_pos, inPage); }
    // Lines whose texts, taken as texts, hold letters without a
    // Windows-1252 code (the letters in `text`), by line number and page.
    mutable std::vector<TPassedLine> LettersOutside;
    // The file holds no line but blank ones (read to its end).
    bool HoldsOnlyBlankLines() const;

    // The next line; with skip, the next that NextLine(true) lands on (see
    // InPage), the lines between passed over, and named where the rules
    // name them.
    void NextLine(bool skip);
    // The keyword at the start of what is left of the current line (see
    // MatchDataKeyword); the line is consumed up to the rest after it.
    TDataKeywordMatch TakeKeyword();
    QString NextToken();
    // The next token with a to z upper-cased (keywords are ASCII words).
    QString NextTokenUpper();
    bool ReadFloat(double& value);
    // As ReadFloat; a token that holds text but no number comes back in
    // `unread` (a blank one leaves it empty: a missing value).
    bool ReadFloat(double& value, QString& unread);
    // The rest of the current line as `count` cells of plain numbers (the
    // form ScanPlainDecimal reads), one TAB between two and none after the
    // last, read in one pass: the row a curve page mostly holds. False
    // leaves the line unread, for ReadFloat to read cell by cell, which
    // gives the same values for such a row.
    bool ReadPlainRow(double* values, std::size_t count);
    bool ReadInt(int& value);
    QString ReadQuotedName();
    // What is left of the current line, trimmed of characters 0 to 32.
    QString CurrentLine() const;
    // What is left of the current line, as it stands.
    QString RestOfLine() const;
    // The line after the current one, untouched; empty at the end.
    QString PeekLine() const;
    bool AtEnd() const { return !m_hasLine; }
    bool AtLastLine() const { return !m_hasNext; }
    bool IsEmptyLine() const { return m_pos >= m_len; }
    bool IsBlankLine() const;
    // What is left of the current line starts with a TAB or a blank (its
    // first cell is empty).
    bool StartsBlank() const { return m_pos < m_len && (m_line[m_pos] == '\t' || m_line[m_pos] == ' '); }
    static bool HasTab(const QString& text) { return text.contains(QLatin1Char('\t')); }
    // What is left of the current line (and the next line) as a line of a
    // keyword's text (ClassifyDataTextLine), without decoding a line of
    // plain numbers.
    TDataTextLine TextLineRest() const;
    TDataTextLine TextLineNext() const;
    // The same as 1: END-DATA:, 3: another keyword line, 0: text.
    int ClassifyRest() const;
    // The line after the current one ends a note (EndsANote).
    bool NextEndsANote() const;
    // At the file's end: its last line, when it has no line end, is given
    // to the sections, which tell whether it cut the file.
    void NoteFileEnd();

private:
    struct Source;
    QString decode(const char* p, std::size_t n) const;
    // The text of bytes of the current line that go into the log: letters
    // without a Windows-1252 code are noted in LettersOutside.
    QString take(const char* p, std::size_t n) const;
    // A number cell in any form the data editor takes for a number.
    bool readCell(const char* p, std::size_t n, double& value) const;
    void advance();
    // The next token's bytes; moves past it.
    std::pair<const char*, std::size_t> nextTokenBytes();
    // The next cell when it is a plain number ending at a TAB or the line's
    // end, read in the pass that finds its end; false leaves the cell unread.
    bool readPlainCell(double& value);

    std::unique_ptr<Source> m_src;
    TDataLineRole m_role = TDataLineRole::Quiet;
    bool m_hasLine = false;
    bool m_hasNext = false;
    const char* m_line = nullptr; // the current line, possibly rewritten with TABs
    std::size_t m_len = 0;
    std::size_t m_pos = 0; // start of what is left of it
    const char* m_nextLine = nullptr;
    std::size_t m_nextLen = 0;
    std::vector<char> m_rewritten;
};

// Inline: the loop over a curve page's rows takes it once a row.
inline bool TTextReader::ReadPlainRow(double* values, std::size_t count)
{
    const char* p = m_line + m_pos;
    const char* const end = m_line + m_len;
    for (std::size_t i = 0; i < count; ++i) {
        const char* stop = nullptr;
        if (!plat::ScanPlainDecimal(p, end, stop, values[i], m_line))
            return false;
        if (i + 1 == count) {
            if (stop != end)
                return false;
            m_pos = m_len;
            return true;
        }
        if (stop == end || *stop != '\t')
            return false;
        p = stop + 1;
    }
    return false;
}

class TTextToBinary {
public:
    TTextToBinary(const QString& fileName, TBinaryData* data);
    // For parsing text already in memory (tests, the data editor's checks).
    TTextToBinary(const QStringList& lines, const QString& fileName, TBinaryData* data);
    ~TTextToBinary();

    void Convert();

    bool PendingKeyword = false;
    QString Keyword;
    bool SetupSeen = false;
    bool IgnoreSwapped = false;
    int DepthSign = 1;
    int ErrorCode = 0;
    int ErrorLine = 0;
    int ErrorColumn = 0;
    // The row of the section's page where the error lies, numbered as the
    // data editor numbers the page's rows (0: not in a row).
    int ErrorRow = 0;
    QString SectionText;
    // The lines the conversion passed over, by line number and page.
    const std::vector<TPassedLine>& PassedLines() const { return m_reader.Sections.Passed(); }

    QStringList ReadNames();

private:
    void init();
    void nextProgress();
    void parseSetup();
    void parseEditText();
    void parseNoteText();
    void parseRows(int kind);
    void parseLithRow(class TColumnWriter& w, bool& stop);
    // The text of a row's column held to what a compiled log keeps, a cut
    // named by the page, row and line (see TBinaryData::KeepText).
    QString keep(const QString& text, int limit, int column);
    QString m_rowPage;
    int m_row = 0;
    int m_rowLine = 0; // the data file's line where the row starts
    void parseTextColumnRow(class TColumnWriter& w, bool& stop);
    bool readDepth(double& v, int col);
    bool swapCheck(double& top, double& base);
    // A number, or false with the error code at the column.
    bool readNumber(double& v, int code, int col);
    // Top and base depths of an interval row, swapped or refused when the
    // base lies above the top.
    bool readInterval(double& top, double& base);
    bool fail(int code, int col);

    TTextReader m_reader;
    TBinaryData* m_data;
    TCompileSettings m_settings;
    double m_progress = 0;
};
