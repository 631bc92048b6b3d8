#pragma once
// The keyword table: lithology keywords mapped to the look of their pattern.
// Three file layouts: the current text layout (first line "<KEY99>"), an
// older header-less text layout, and an older binary layout of 76-byte
// records.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct TPatternFill;

class TKeyPattern {
public:
    int Pattern = 1;
    double Density = 3.0;
    int Background = 0xFFFFFF;
    int Foreground = 0;
    int FillWidth = 100;
    bool Border = true;
    int LineWidth = 0;
    double Factor = 1.0;

    // Field text of one keyword line "%d/%s/%d/%d/%d/%s/%d/%s"; clamps the
    // colours into 0..16777215 and keeps the clamped values.
    QString FormatKey99();
    void ParseKey99(const QString& text);
    void ParseOldText(const QString& text);
    void GetPatternFill(TPatternFill& fill) const;
    void SetPatternFill(const TPatternFill& fill);
};

class TKeyList {
public:
    struct Item {
        QString keyword;
        std::unique_ptr<TKeyPattern> pattern;
    };

    bool Legacy = false;

    int Count() const { return int(m_items.size()); }
    const QString& Keyword(int i) const { return m_items[std::size_t(i)].keyword; }
    TKeyPattern* Pattern(int i) const { return m_items[std::size_t(i)].pattern.get(); }
    // First keyword equal to text, ignoring case; -1 when none.
    int IndexOf(const QString& keyword) const;
    TKeyPattern* Find(const QString& keyword) const;
    void Add(const QString& keyword, std::unique_ptr<TKeyPattern> pattern);
    void Clear() { m_items.clear(); }
    void FreePatterns();

    // Throws std::runtime_error when the file cannot be read.
    bool LoadKeyFile(const QString& fileName, bool requireHeader);
    // Writes every keyword by KeywordFileText and names the ones it changed
    // (WarnChangedKeywords).
    bool SaveKeyFile(const QString& fileName, bool writeHeader);
    // Throws std::runtime_error naming the file when no line of it is a
    // keyword record (KeywordRecordLine); the list is then left empty.
    bool ImportOldTextFile(const QString& fileName);
    // 0 when the file could be opened, else an error code. Throws
    // std::runtime_error naming the file (and the record) when it is not a
    // keyword file of 76-byte records or holds no keyword; the list is then
    // left as it was.
    int ImportBinaryFile(const QString& fileName);

private:
    std::vector<Item> m_items;
};

// A keyword as every keyword file and keyword table holds it, and as the
// compiler looks it up: a TAB, a line break or another control character
// becomes a blank, the blanks at both ends go (the readers trim the line,
// and a data file's keyword is looked up trimmed), and a keyword longer than
// kMaxKeywordLength is cut to it (a compiled log keeps no more of a data
// file's keyword, so a longer one would never be found). `changed` says
// whether the keyword is not kept as it was.
QString KeywordFileText(const QString& keyword, bool* changed = nullptr);
// The keyword line of a keyword file, its keyword by the rule above; a
// keyword the rule changes is added to `changed` (as it was, quoted).
QString KeywordFileLine(const QString& keyword, const QString& fields, QStringList& changed);
// Said once a write of a keyword file or table whose keywords the rule
// changed, naming them; nothing when none was.
void WarnChangedKeywords(const QString& fileName, const QStringList& changed);
// The same when the keywords of `source` were added to a list that is not
// yet written (an import appended to the open list).
void WarnChangedAppendedKeywords(const QString& source, const QStringList& changed);

// True for a line of a keyword file or keyword table that is a keyword
// record: a keyword, a TAB, then the pattern number (digits, ended by '/',
// a TAB or the line's end), and no control character but TAB. A file none of
// whose lines is one is no keyword file and no keyword table.
bool KeywordRecordLine(const QString& line);
// The refusal of such a file, naming it.
QString NoKeywordRecordText(const QString& fileName);
