#include "dataeditor/DataFileText.h"

#include "foundation/DataFileLines.h"
#include "foundation/DataFileSections.h"
#include "foundation/DataKeywords.h"
#include "foundation/DescriptionEdit.h"
#include "foundation/NumberText.h"

#include <array>
#include <string_view>
#include <vector>

namespace {

QString terminator() { return TextTerminatorSetting(); }

// Every keyword a reader of the file takes at the start of a line.
const char* const kLineKeywords[] = {
    "SETUP:",      "<COL_WIDTH>", "GROUP-END:",   "GROUP:",         "EDIT-TEXT:",    "NOTE-TEXT:",   "END-DATA:",
    "END-LOG:",    "LITH:",       "INTERBED:",    "ORIENTATION:",   "SCALE-TABLE",   "TEXT-COLUMN:", "VERT-TEXT:",
    "CURVE:",      "HORZ-LINE:",  "MULTICURVE:",  "MULTIHISTOGRAM:", "HISTOGRAM:",    "WELL-COLUMN:", "FILLBAR:",
    "SYMBOL-COLUMN:", "BITMAP:",  "TADPOLE:",     "PERCENT:",
};

// TAB, CR, LF, CR LF and NUL become one blank, line ends at the end are
// dropped; a surrogate without its pair (which no file encoding keeps)
// becomes U+FFFD.
bool singleLine(QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && (s[end - 1] == QLatin1Char('\r') || s[end - 1] == QLatin1Char('\n')))
        --end;
    bool changed = end != s.size();
    QString out;
    out.reserve(end);
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0) {
            if (c == QLatin1Char('\r') && i + 1 < end && s[i + 1] == QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
            changed = true;
        } else if (c.isHighSurrogate() && i + 1 < end && s[i + 1].isLowSurrogate()) {
            out += c;
            out += s[++i];
        } else if (c.isSurrogate()) {
            out += QChar(QChar::ReplacementCharacter);
            changed = true;
        } else {
            out += c;
        }
    }
    s = out;
    return changed;
}

// The terminator becomes a blank until none is left (a terminator of several
// characters may be made again by a replacement).
bool noTerminator(QString& s, const QString& term)
{
    if (term.isEmpty() || term == QLatin1String(" ") || !s.contains(term))
        return false;
    for (int guard = 0; s.contains(term) && guard < 100000; ++guard)
        s.replace(term, QStringLiteral(" "));
    return true;
}

bool noKeywordAtTheStart(QString& s);

// A text that the terminator follows: its end must not make, with the
// terminator, an earlier terminator ("10^" before "^^": the "^" becomes a
// blank), an end marker ("END-DATA" before ":": a blank between) or, at the
// start of a note line, a keyword ("Curve" before ":": a blank between).
bool endBeforeTerminator(QString& s, const QString& term, bool lineStart)
{
    if (term.isEmpty() || term == QLatin1String(" "))
        return false;
    bool changed = false;
    for (int guard = 0; guard < 64; ++guard) {
        const QString joined = s + term;
        const qsizetype at = joined.indexOf(term);
        if (at >= 0 && at < s.size()) {
            s = s.left(at) + QLatin1Char(' ');
            changed = true;
            continue;
        }
        if (IndexOfDataKeyword(joined, QLatin1StringView("END-DATA:")) >= 0) {
            s += QLatin1Char(' ');
            changed = true;
            continue;
        }
        QString line = joined;
        if (lineStart && noKeywordAtTheStart(line)) {
            s += QLatin1Char(' ');
            changed = true;
            continue;
        }
        break;
    }
    return changed;
}

// "END-DATA:" in any case, anywhere, becomes "END-DATA :".
bool noEndMarker(QString& s)
{
    bool changed = false;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = IndexOfDataKeyword(s, QLatin1StringView("END-DATA:"), from);
        if (at < 0)
            return changed;
        s.insert(at + 8, QLatin1Char(' '));
        from = at + 10;
        changed = true;
    }
}

// A keyword at the start of the line (after blanks, any case) gets a blank
// before its last character.
bool noKeywordAtTheStart(QString& s)
{
    qsizetype b = 0;
    while (b < s.size() && s[b].unicode() <= 32)
        ++b;
    for (const char* k : kLineKeywords) {
        const qsizetype n = qsizetype(qstrlen(k));
        if (StartsWithDataKeyword(QStringView(s).mid(b), QLatin1StringView(k))) {
            s.insert(b + n - 1, QLatin1Char(' '));
            return true;
        }
    }
    return false;
}

// One line of a note, an edit text: the rule of a cell line.
bool lineRule(QString& s, const QString& term, bool lineStart)
{
    bool changed = noTerminator(s, term);
    changed |= noEndMarker(s);
    if (lineStart)
        changed |= noKeywordAtTheStart(s);
    return changed;
}

// Nothing in the text that the rule would change: the common case of a
// number or a word is left at once.
bool plainText(const QString& s, QChar term0)
{
    if (s.isEmpty())
        return true;
    if (s.front().isSpace() || s.back().isSpace())
        return false;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (u < 32 || c == term0 || u == ':' || u == '"' || c.isSurrogate())
            return false;
    }
    return true;
}

} // namespace

namespace {

QString ruleText(TFileTextKind kind, const QString& text, const QString& term, bool* changed)
{
    bool visible = false;
    // Texts the terminator follows may join with it: never taken at once.
    const bool joins = kind == TFileTextKind::Note || kind == TFileTextKind::Keyword || kind == TFileTextKind::Text;
    if (!joins && kind != TFileTextKind::EditText && plainText(text, term.isEmpty() ? QChar() : term.front())) {
        if (changed)
            *changed = false;
        return text;
    }
    QString s = text;
    visible |= singleLine(s);
    switch (kind) {
    case TFileTextKind::Note: {
        QStringList lines = s.split(QStringLiteral("/*"));
        for (int i = 0; i < lines.size(); ++i) {
            visible |= lineRule(lines[i], term, true);
            if (i == lines.size() - 1)
                visible |= endBeforeTerminator(lines[i], term, true);
        }
        s = lines.join(QStringLiteral("/*"));
        break;
    }
    case TFileTextKind::EditText:
        // Read back trimmed: the keyword check looks at what is left.
        s = s.trimmed();
        visible |= lineRule(s, term, false);
        s = s.trimmed();
        visible |= noKeywordAtTheStart(s);
        break;
    case TFileTextKind::Field:
    case TFileTextKind::KeywordField:
    case TFileTextKind::Name:
        visible |= lineRule(s, term, false);
        s = s.trimmed();
        break;
    case TFileTextKind::Keyword:
    case TFileTextKind::Text:
        visible |= lineRule(s, term, false);
        visible |= endBeforeTerminator(s, term, false);
        break;
    case TFileTextKind::Title:
        visible |= noEndMarker(s);
        if (s.contains(QLatin1Char('"'))) {
            s.replace(QLatin1Char('"'), QStringLiteral("''"));
            visible = true;
        }
        break;
    case TFileTextKind::Caption:
        s = s.trimmed();
        break;
    case TFileTextKind::Comment:
        break;
    }
    if (changed)
        *changed = visible;
    return s;
}

} // namespace

bool PlainFieldTerminator(const QString& term)
{
    // A terminator of one blank is never replaced; any other must not start
    // with a character the cell may hold.
    if (term.isEmpty())
        return true;
    const char16_t first = term.front().unicode();
    if (first == u' ')
        return term.size() == 1;
    const char c = char(first);
    std::string_view written;
    return first >= 128 || !PlainFieldBytes(std::string_view(&c, 1), written);
}

bool PlainFieldBytes(std::string_view cell, const QString& term, std::string_view& written)
{
    return PlainFieldTerminator(term) && PlainFieldBytes(cell, written);
}

int DataFileTextLimit(TFileTextKind kind)
{
    switch (kind) {
    case TFileTextKind::Text:
    case TFileTextKind::Note:
        return kMaxDescriptionLength;
    case TFileTextKind::EditText:
        return kMaxEditTextLength;
    case TFileTextKind::Name:
        return kMaxEntityNameLength;
    case TFileTextKind::Keyword:
    case TFileTextKind::KeywordField:
        return kMaxKeywordLength;
    default:
        return 0;
    }
}

QString DataFileText(TFileTextKind kind, const QString& text, const QString& term, bool* changed)
{
    QString s = ruleText(kind, text, term, changed);
    const int limit = DataFileTextLimit(kind);
    if (limit <= 0 || s.size() <= limit)
        return s;
    // The blanks the rule puts in count too: the text is cut until what the
    // rule makes of it fits, so a reader never finds it over its limit.
    qsizetype n = std::min<qsizetype>(text.size(), limit);
    for (;;) {
        if (n > 0 && text[n - 1].isHighSurrogate())
            --n;
        s = ruleText(kind, text.left(n), term, nullptr);
        if (s.size() <= limit || n == 0)
            break;
        n -= std::max<qsizetype>(1, s.size() - limit);
        n = std::max<qsizetype>(n, 0);
    }
    if (changed)
        *changed = true;
    return s;
}

QString DataFileText(TFileTextKind kind, const QString& text, bool* changed)
{
    return DataFileText(kind, text, terminator(), changed);
}


TFileTextKind DataFileCellKind(const TDataPage& page, int row, int col)
{
    if (page.Role == TPageRole::Notes)
        return col == 0 ? TFileTextKind::Name : TFileTextKind::Note;
    if (page.Role == TPageRole::DefaultEditText || page.Role == TPageRole::EditTextGroup)
        return col == 0 ? TFileTextKind::Name : TFileTextKind::EditText;
    if (page.Role == TPageRole::Setup)
        return TFileTextKind::Field;
    const int type = GridNameToPageType(page.GridName);
    if (row == 0)
        return TFileTextKind::Title;
    if (IsKeywordCell(type, col))
        return type == 5 || type == 6 ? TFileTextKind::Keyword : TFileTextKind::KeywordField;
    if (((type == 5 || type == 6) && col == 4) || (type == 11 && col == 1))
        return TFileTextKind::Text;
    return TFileTextKind::Field;
}

bool PageNumberColumn(int pageType, int col)
{
    switch (pageType) {
    case 1:
    case 28:
        return false;
    case 5:
    case 6:
    case 10:
    case 23:
    case 27:
        return col <= 1;
    case 11:
        return col == 0;
    case 13:
        return col != 2;
    case 15:
        return col != 4;
    case 16:
        return col != 4 && col != 6;
    default:
        return true;
    }
}

bool DataFileNumberCell(const TDataPage& page, int col)
{
    if (page.Role == TPageRole::Setup)
        return true;
    if (page.Role != TPageRole::Data)
        return false;
    return PageNumberColumn(GridNameToPageType(page.GridName), col);
}

QString DataFileCellText(const TDataPage& page, int row, int col, bool* changed)
{
    const QString cell = page.Cell(row, col);
    const TFileTextKind kind = DataFileCellKind(page, row, col);
    if (kind != TFileTextKind::Field)
        return DataFileText(kind, cell, changed);
    // Fields go to the file with '.' numbers and come back in the user's
    // form; the Bitmap file and a vertical text are taken as written.
    const int type = GridNameToPageType(page.GridName);
    const bool asWritten = page.Role == TPageRole::Data && ((type == 15 && col == 4) || (type == 23 && col == 2));
    QString written = DataFileText(kind, DataFileNumberCell(page, col) ? LocaleToDotNumber(cell) : cell, changed);
    // The first cell starts the row's line.
    if (page.Role == TPageRole::Data && row > 0 && col == 0) {
        const QString kept = RowLineText(written);
        if (changed && kept != written)
            *changed = true;
        written = kept;
    }
    return asWritten ? written : DotToLocaleNumber(written);
}

QString RowLineText(const QString& line)
{
    QString s = line;
    // A row line that a reader would take for a keyword line.
    const TDataLineRole role = ClassifyDataFileLine(s, true).role;
    if (role == TDataLineRole::Keyword || role == TDataLineRole::EndData)
        noKeywordAtTheStart(s);
    return s;
}

bool DataFileCellChanged(const TDataPage& page, int row, int col, TFileTextKind kind, std::string_view utf8,
                         const QString& term)
{
    std::string_view plain;
    if (kind == TFileTextKind::Field && PlainFieldBytes(utf8, term, plain))
        return false;
    // A number keeps its digits: the rule alone decides.
    bool changed = false;
    DataFileText(kind, page.Cell(row, col), term, &changed);
    return changed;
}

QStringList DataFileChangedTexts(const TDataDocument& doc, const TWrittenCellChecks* written)
{
    QStringList out;
    bool changed = false;
    for (int i = 0; i < doc.Comments.size(); ++i) {
        DataFileText(TFileTextKind::Comment, doc.Comments[i], &changed);
        if (changed)
            out << QStringLiteral("comment line %1").arg(i + 1);
    }
    const QString term = terminator();
    for (int i = 0; i < doc.PageCount(); ++i) {
        const TDataPage* p = doc.Page(i);
        DataFileText(TFileTextKind::Caption, p->Caption, &changed);
        if (changed)
            out << PagePlace(*p) + QStringLiteral(" (its name)");
        if (p->Role == TPageRole::Data) {
            const int type = GridNameToPageType(p->GridName);
            if (type == 17 || type == 18 || type == 12)
                for (int c = type == 17 ? 1 : 2; c < p->ColCount(); ++c) {
                    DataFileText(TFileTextKind::Title, p->Cell(0, c), &changed);
                    if (changed)
                        out << PagePlace(*p) + QStringLiteral(" title of column %1").arg(c + 1);
                }
        }
        if (const TWrittenCellChecks::Found* found = written ? written->find(p) : nullptr) {
            out << found->changed;
            continue;
        }
        // Below the title row a cell's kind is its column's.
        std::vector<TFileTextKind> kinds;
        for (int c = 0; c < p->ColCount(); ++c)
            kinds.push_back(DataFileCellKind(*p, 1, c));
        const int last = p->LastUsedRow();
        for (int r = 1; r <= last; ++r)
            for (int c = 0; c < p->ColCount(); ++c)
                if (!p->CellIsEmpty(r, c) &&
                    DataFileCellChanged(*p, r, c, kinds[std::size_t(c)], p->CellUtf8(r, c), term))
                    out << CellPlace(*p, r, c);
    }
    return out;
}
