#pragma once
// The compiler's own data-file parser: reads a data file (.dat) section by
// section straight into the column store, and stops at the first error with
// its compile error number, line and token position.

#include "compiler/BinaryData.h"
#include "compiler/CompileSettings.h"
#include "foundation/DataFileFields.h"
#include "foundation/DataFileLines.h"
#include "foundation/DataFileSections.h"
#include "foundation/DataFileWalk.h"
#include "platform/PlainDecimal.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The compiler's reader of a data file: the steps of the data file's one
// walk over its sections (TDataSectionWalk: its lines, what each line is
// where it stands, the page, the lines passed over and named, where the
// file's end cut it), and a token reader over the line of the last step.
// Text is decoded (Windows-1252, or UTF-8 when the file carries a byte-order
// mark or is valid UTF-8 holding non-ASCII bytes) only for the fields that
// are asked for as text; numbers are converted straight from the bytes. The
// current line is consumed from the left.
class TTextReader {
public:
    explicit TTextReader(const QString& fileName); // throws when unreadable
    TTextReader(const QStringList& lines, const QString& fileName);
    ~TTextReader();
    TTextReader(const TTextReader&) = delete;
    TTextReader& operator=(const TTextReader&) = delete;

    // The current line's index (from 0); one past the last line at the end.
    int LineIndex = -1;
    QString FileName;

    // The sections read: the page the reader is in or after, the lines
    // passed over (not understood) so far, where the file's end cut it.
    TDataSections& Sections() { return m_walk.Sections(); }
    const TDataSections& Sections() const { return m_walk.Sections(); }
    const QString& Page() const { return m_walk.Sections().Page(); }
    // Letters without a Windows-1252 code in the texts taken are noted in
    // the store (TBinaryData::NoteLettersOutside) where the editor shows
    // them: the page, its row (0: the keyword line or the titles), the
    // column the field or the text fills (the keyword line: the page's name),
    // and the line.
    void NoteLettersIn(TBinaryData* store) { m_store = store; }
    void SetPlace(const QString& page, int kind, int row)
    {
        m_placePage = page;
        m_placeKind = kind;
        m_placeRow = row;
        m_textColumn = -1;
    }
    // The texts taken from now on fill this grid column (a row's text lines,
    // a column's title); -1: the column of the field read.
    void SetTextColumn(int column) { m_textColumn = column; }
    // The file holds no line but blank ones (read to its end).
    bool HoldsOnlyBlankLines() const { return m_walk.HoldsOnlyBlankLines(); }

    // The walk's next step; the line of a Row or Section step becomes the
    // current line. With `cells` a row, or the SETUP line, that holds no TAB
    // is read in its TAB form (its fields parted by blanks, DataFileFields.h);
    // a page's keyword line keeps its name as written. A keyword line is
    // consumed up to the rest after its keyword (Key()).
    TDataWalkStep Next(bool cells = true);
    // The current line, a row taken without `cells`, is read as a row of
    // fields after all.
    void ReadAsFields();
    // The current line holds titles (DataRowHoldsTitles).
    bool HoldsTitles() const { return DataRowHoldsTitles(m_line, m_len); }
    const TDataKeywordMatch& Key() const { return m_walk.Key(); }
    // The line after the current one becomes the current one as it stands
    // (a line of the keyword's or the row's text); false at the end.
    bool TakeLine();
    // The line after the current one: whether there is one, how it stands
    // as a line of a text, whether it ends a note, whether it is empty.
    bool HasNextLine() const { return m_walk.HasNextLine(); }
    TDataTextLine NextTextLine() const { return m_walk.NextTextLine(); }
    bool NextEndsANote() const { return m_walk.NextEndsANote(); }
    bool NextIsEmpty() const { return m_walk.NextIsEmpty(); }
    // After a refusal the file is read on to its end, where it may have
    // been cut (see TDataSectionWalk::SkipToEnd).
    void SkipToEnd() { m_walk.SkipToEnd(); }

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
    // The whole current line, trimmed of characters 0 to 32.
    QString WholeLine() const;
    bool AtEnd() const { return !m_hasLine; }
    bool IsEmptyLine() const { return m_pos >= m_len; }
    // What is left of the current line holds TABs alone, or nothing.
    bool IsBlankLine() const;
    // The current line holds TABs alone (at least one): an empty row.
    bool IsEmptyRow() const { return m_len > 0 && m_line[0] == '\t' && m_walk.RowIsEmpty(); }
    // What is left of the current line starts with a TAB or a blank (its
    // first cell is empty).
    bool StartsBlank() const { return m_pos < m_len && (m_line[m_pos] == '\t' || m_line[m_pos] == ' '); }
    static bool HasTab(const QString& text) { return text.contains(QLatin1Char('\t')); }

private:
    // The text of bytes of the current line that go into the log, from
    // field `field` (-1: the keyword line's name): letters without a
    // Windows-1252 code are noted in the store.
    QString take(const char* p, std::size_t n, int field) const;
    // A number cell in any form the data editor takes for a number.
    bool readCell(const char* p, std::size_t n, double& value) const;
    // The walk's current line becomes the reader's.
    void land();
    // The next token's bytes; moves past it.
    std::pair<const char*, std::size_t> nextTokenBytes();
    // The next cell when it is a plain number ending at a TAB or the line's
    // end, read in the pass that finds its end; false leaves the cell unread.
    bool readPlainCell(double& value);

    TDataSectionWalk m_walk;
    bool m_hasLine = false;
    const char* m_line = nullptr; // the current line, possibly rewritten with TABs
    std::size_t m_len = 0;
    std::size_t m_pos = 0; // start of what is left of it
    std::vector<char> m_rewritten;
    // The field of the current line read next (counted as the line is read).
    int m_field = 0;
    TBinaryData* m_store = nullptr;
    QString m_placePage;
    int m_placeKind = 0;
    int m_placeRow = 0;
    int m_textColumn = -1;
    // A line read in its TAB form: the line as written, and where each
    // character of the TAB form stands in it (a rest of the line is taken
    // from the line as written).
    const char* m_written = nullptr;
    std::size_t m_writtenLen = 0;
    std::vector<std::uint32_t> m_origin;
    // What is left of the current line as written.
    std::pair<const char*, std::size_t> restAsWritten() const;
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
            m_field += int(count);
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
    const std::vector<TPassedLine>& PassedLines() const { return m_reader.Sections().Passed(); }

    // The quoted names of the current line; `firstColumn`: the grid column
    // the first fills (for the letters a log cannot keep).
    QStringList ReadNames(int firstColumn = 0);

private:
    void init();
    void nextProgress();
    void parseSetup();
    void parseEditText();
    void parseNoteText();
    // The page's rows; the step that ended them (a Section step is the
    // next keyword line, read by the caller).
    TDataWalkStep parseRows(int kind);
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
