#pragma once
// The one walk over a data file's sections: it reads the file's lines
// (through its one line reader), tells each line by where it stands
// (ClassifyDataFileLine), keeps the sections read (TDataSections: the page,
// the lines passed over, where the file's end cut it) and hands its reader
// one step at a time: a keyword line that starts a section, a row of the
// page, a comment or the column-width line between sections, a line passed
// over (already named), the end of a page's rows, the end of the file. What
// a reader makes of them (grid pages, the column store) it builds from the
// steps; the lines a keyword or a row takes as its text (a note, an edit
// text, a description) it takes through the walk too (TakeLine), by the
// text rules here (NextTextLine, NextEndsANote).

#include "foundation/DataFileSections.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>

// A step of the walk.
enum class TDataWalkStep {
    Section,      // a keyword line (Key()): a page's keyword (kind > 0; its
                  // rows follow), SETUP:, EDIT-TEXT:, NOTE-TEXT:, GROUP:,
                  // GROUP-END: or END-LOG: (the walk ends after it)
    Row,          // a row of the page (a line of TABs alone is an empty row)
    Comment,      // between sections: a comment line (':' first)
    ColumnWidths, // between sections: the column-width line
    Blank,        // between sections: a line passed over without a word
    Passed,       // a line passed over and named (Sections().Passed().back())
    RowsEnd,      // END-DATA: ended the page's rows
    End,          // the file's end, or the END-LOG: line read before it
};

class TDataSectionWalk {
public:
    // The walk over a data file; throws as TDataLineSource does.
    explicit TDataSectionWalk(const QString& path);
    // The walk over lines in memory (`lastLineCut`: the file they were read
    // from was cut in its last line).
    TDataSectionWalk(const QStringList& lines, bool lastLineCut = false);
    ~TDataSectionWalk();
    TDataSectionWalk(const TDataSectionWalk&) = delete;
    TDataSectionWalk& operator=(const TDataSectionWalk&) = delete;

    // The next step. At the end of the file among a page's rows the rows
    // end with it (the file was cut at a line end); a file's last line
    // without a line end is given to the sections, which tell whether it
    // cut the file.
    TDataWalkStep Next()
    {
        // A row of a page that starts with a digit, a sign or a point is
        // told at its first byte (as ClassifyDataFileLine tells it).
        if (m_inPage && m_hasNext && m_nextLen > 0 && !m_ended) {
            const char c = m_nextLine[0];
            if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
                advance();
                return TDataWalkStep::Row;
            }
        }
        return nextStep();
    }

    // The line of the last step (or of TakeLine): its bytes, its number
    // (from 1), its text.
    const char* Bytes() const { return m_line; }
    std::size_t Size() const { return m_len; }
    int LineNumber() const { return m_lineNumber; }
    QString Text() const { return Decode(m_line, m_len); }
    QString Decode(const char* p, std::size_t n) const;
    // The line of a Row step holds TABs alone: an empty row.
    bool RowIsEmpty() const { return IsEmptyDataRow(m_line, m_len); }
    // The keyword of a Section or RowsEnd step.
    const TDataKeywordMatch& Key() const { return m_key; }
    // Whether the walk is among a page's rows (a Passed step: where the
    // line stood).
    bool InPage() const { return m_inPage; }

    // The lines after the current one, taken as the text of a keyword or a
    // row. Whether there is a line after it; how that line stands as a line
    // of a text (Text when there is none); whether it ends a note that lacks
    // its terminator; whether it is empty.
    bool HasNextLine() const { return m_hasNext; }
    TDataTextLine NextTextLine() const;
    bool NextEndsANote() const;
    bool NextIsEmpty() const { return m_hasNext && m_nextLen == 0; }
    // The next line becomes the current one as it stands (text of the
    // keyword's or the row's); false at the end.
    bool TakeLine();

    // The walk stops where its reader refused the file: the lines left are
    // read to the file's end without a step, where a last line without a
    // line end may tell that the file was cut (a refusal of its own).
    void SkipToEnd();

    TDataSections& Sections() { return m_sections; }
    const TDataSections& Sections() const { return m_sections; }
    // The file holds no line but blank ones (once read to its end).
    bool HoldsOnlyBlankLines() const;
    // The refusal of the file cut short (see TDataSections::CutRefusal).
    QString CutRefusal(bool pageCut = true) const { return m_sections.CutRefusal(m_path, pageCut); }

private:
    TDataWalkStep nextStep();
    // The next line becomes the current one; false at the end.
    bool advance()
    {
        m_hasLine = m_hasNext;
        m_line = m_nextLine;
        m_len = m_nextLen;
        if (!m_hasLine) {
            m_line = nullptr;
            m_len = 0;
            return false;
        }
        ++m_lineNumber;
        std::ptrdiff_t moved = 0;
        m_hasNext = m_src->next(m_line, m_nextLine, m_nextLen, moved);
        m_line += moved;
        return true;
    }
    void atFileEnd();

    std::unique_ptr<TDataLineSource> m_src;
    QString m_path;
    TDataSections m_sections;
    TDataKeywordMatch m_key;
    const char* m_line = nullptr;
    std::size_t m_len = 0;
    const char* m_nextLine = nullptr;
    std::size_t m_nextLen = 0;
    bool m_hasLine = false;
    bool m_hasNext = false;
    bool m_inPage = false;
    bool m_ended = false;
    int m_lineNumber = 0;
};
