#pragma once
// The texts a data file keeps: the one rule the data file's writer puts every
// text of a document through, so that reading the file gives it back.

#include "dataeditor/DataDocument.h"

#include <QString>
#include <QStringList>

#include <string_view>
#include <unordered_map>

// No text of the document makes a line that a reader of the file (this
// reader or the compiler's) takes for something else: the writer puts every
// text through one rule, and reading the file gives the rule's text back.
//   - TAB, CR, LF and CR LF (the separators of fields and lines) and NUL
//     become one blank; line ends at the end are dropped.
//   - In a cell, the text terminator becomes a blank (as SingleLineCellText
//     does when a cell is typed); the last characters of a text that is
//     followed by the terminator and would make a terminator with it (the
//     "^" of "10^" before the terminator "^^") become one blank too, and a
//     blank ends a text whose end would make "END-DATA:" or, on a note line,
//     a keyword with the terminator (a terminator ":" after "END-DATA").
//   - "END-DATA:" (in any case) becomes "END-DATA :" wherever it stands, and
//     a keyword at the start of a note line or an edit text (after blanks,
//     in any case: "Curve: noisy", "Lith: sandstone", "SETUP:",
//     "<COL_WIDTH>") gets a blank before its last character ("Curve :
//     noisy"): the readers end sections and notes at such lines.
//   - A double quote in the title of a Multi-Curve, Multi-Interval or
//     Percent column becomes two single quotes (titles are read between
//     double quotes).
//   - Single-line fields, names and edit texts lose the blanks at both ends.
// A save names the places whose texts the rule changed (blanks at the ends
// not counted) in one warning.
enum class TFileTextKind {
    Field,        // a field of a row read with the field reader (trimmed)
    Keyword,      // the lithology keyword, followed by the terminator or a line end
    KeywordField, // a keyword read as a field: a fill bar's, an interbed's, a well's material
    Text,         // a description or text-column text in lines, ended by the terminator
    Note,         // a note: lines ("/*" codes) ended by the terminator
    EditText,     // the one line of an edit text
    Name,         // an entity name in a cell of the notes or edit-text pages
    Caption,      // a page's name on its keyword line, a group's name
    Title,        // a column title of a Multi-Curve, Multi-Interval or Percent page
    Comment,      // a line of the comment memo
};
//   - A description, a text-column text or a note is held to 2,048
//     characters, an edit text to 120, a name to 64 and a keyword (a
//     lithology's, a fill bar's, an interbed's, a well's material) to 60
//     (what a compiled log keeps): a longer text, or one that the blanks
//     above make longer, is cut at its end.
QString DataFileText(TFileTextKind kind, const QString& text, bool* changed = nullptr);
// The same under a terminator of the caller's (a writer with a setting of
// its own).
QString DataFileText(TFileTextKind kind, const QString& text, const QString& terminator, bool* changed = nullptr);
// A field cell that the rule leaves as it is but for the blanks around it:
// a number's characters only (digits, '.', '+', '-', 'e', 'E') between
// blanks, with a terminator that none of them starts. `written` is then what
// DataFileText(TFileTextKind::Field, ...) gives, as the cell's UTF-8 bytes;
// every other cell is false and goes through the rule.
bool PlainFieldBytes(std::string_view cell, const QString& terminator, std::string_view& written);
// The two halves of that rule, for a writer of many cells under one
// terminator: the terminator (asked once), and the cell's bytes.
bool PlainFieldTerminator(const QString& terminator);
inline bool PlainFieldBytes(std::string_view cell, std::string_view& written)
{
    // The characters of a number's text: digits, '.', '+', '-', 'e', 'E'.
    const auto numberChar = [](char c) {
        return unsigned(c - '0') < 10u || c == '.' || c == '+' || c == '-' || (c | 0x20) == 'e';
    };
    size_t b = 0, e = cell.size();
    while (b < e && cell[b] == ' ')
        ++b;
    while (e > b && cell[e - 1] == ' ')
        --e;
    for (size_t i = b; i < e; ++i)
        if (!numberChar(cell[i]))
            return false;
    written = cell.substr(b, e - b);
    return true;
}
// The most characters a text of the kind keeps in a data file (0: no limit
// of the rule's).
int DataFileTextLimit(TFileTextKind kind);
// The kind of a cell's text (row 0: the titles) in the file.
TFileTextKind DataFileCellKind(const TDataPage& page, int row, int col);
// True when the writer writes the cell through LocaleToDotNumber (a number
// column) and the reader reads it back through DotToLocaleNumber.
bool DataFileNumberCell(const TDataPage& page, int col);
// The same by a data page's type: the columns a data file holds as numbers
// (every column of a curve, interval, multi-column or scale page; the
// depths, sizes and clips of the others; nothing of a notes or edit-text
// page).
bool PageNumberColumn(int pageType, int col);
// A cell as a save and an open give it back.
QString DataFileCellText(const TDataPage& page, int row, int col, bool* changed = nullptr);

// A row's line as the file holds it: one that would read as a keyword line
// (its first cell starts with a keyword, "Tadpole: sandstone") gets a blank
// before the keyword's colon, as a note line does, so that it stays a row.
QString RowLineText(const QString& line);
// The places found in a page's cells below its title row while the writer
// wrote them, each cell checked where it was written, once: a save's lists
// take them instead of looking at the page's cells again.
struct TWrittenCellChecks {
    struct Found {
        QStringList changed;    // cells the rule changed (DataFileCellChanged)
        QStringList unreadable; // number cells the compile cannot read (GridCellReads)
    };
    std::unordered_map<const TDataPage*, Found> pages;
    const Found* find(const TDataPage* page) const
    {
        const auto it = pages.find(page);
        return it == pages.end() ? nullptr : &it->second;
    }
};
// True when the rule changes the non-empty cell (row >= 1) of the kind
// its column has below the title row (blanks at the ends not counted).
// `utf8` is the cell's bytes (TDataPage::CellUtf8).
bool DataFileCellChanged(const TDataPage& page, int row, int col, TFileTextKind kind, std::string_view utf8,
                         const QString& terminator);
// The places whose texts a save changes by the rule: "<page> row <r>
// <column title>", "<page> title of column <n>", "<page> (its name)",
// "comment line <n>". The cells of a page in `written` are taken from it.
QStringList DataFileChangedTexts(const TDataDocument& doc, const TWrittenCellChecks* written = nullptr);
