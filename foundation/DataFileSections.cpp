/*
 * Turns the lines of a data file into steps a reader can act on. A line first gets a shape from
 * its own characters, then a role from that shape and from whether it stands inside a page. The
 * walk keeps that page state: a page keyword opens a page, while END-DATA: or a keyword of another
 * kind closes it. It also holds one line read ahead, so a caller can look before taking it. Passed
 * lines and signs of a cut file gather in the sections object, whose refusal is complete only once
 * the end is reached.
 */
#include "foundation/DataFileSections.h"
#include "foundation/DataFileWalk.h"

#include <algorithm>
#include <cstdint>

namespace {

// The line's kind before where it stands decides what a reader does with
// it.
enum class Shape { Empty, Blanks, Comment, ColumnWidths, Tag, Keyword, EndData, Text };

struct Shaped {
    Shape shape = Shape::Empty;
    TDataKeywordMatch key;
};

// Shared by the byte and UTF-16 classifiers, which hand in their own tests as callables. The order
// matters: the first character settles comments and tags, so the costlier keyword look-up runs
// only for what remains.
template <typename ColumnWidths, typename Match>
Shaped shapeOf(std::size_t n, char first, bool blanksAlone, ColumnWidths columnWidths, Match match)
{
    Shaped s;
    if (n == 0)
        return s;
    if (first == ':') {
        s.shape = Shape::Comment;
        return s;
    }
    if (first == '<') {
        s.shape = columnWidths() ? Shape::ColumnWidths : Shape::Tag;
        return s;
    }
    if (blanksAlone) {
        s.shape = Shape::Blanks;
        return s;
    }
    s.key = match();
    s.shape = s.key.kind == kKeyEndData ? Shape::EndData : s.key.kind != kNotAKeyword ? Shape::Keyword : Shape::Text;
    return s;
}

// The same shape can mean different things: END-DATA: ends the rows inside a page but is passed
// over and named between sections, and plain text is a row only inside one. A keyword counts in
// both places, so a page lacking END-DATA: still ends at the next keyword.
TDataLineClass roleOf(const Shaped& s, bool inPage)
{
    switch (s.shape) {
    case Shape::Empty:
        return {TDataLineRole::Quiet, {}};
    case Shape::Blanks:
        // Among rows a line of blanks is a row (empty, or refused by its
        // depth); between sections nothing.
        return {inPage ? TDataLineRole::Row : TDataLineRole::Quiet, {}};
    case Shape::Comment:
        return {inPage ? TDataLineRole::Quiet : TDataLineRole::Comment, {}};
    case Shape::ColumnWidths:
        return {inPage ? TDataLineRole::Quiet : TDataLineRole::ColumnWidths, {}};
    case Shape::Tag:
        return {TDataLineRole::Passed, {}};
    case Shape::Keyword:
        return {TDataLineRole::Keyword, s.key};
    case Shape::EndData:
        return {inPage ? TDataLineRole::EndData : TDataLineRole::Passed, s.key};
    case Shape::Text:
        return {inPage ? TDataLineRole::Row : TDataLineRole::Passed, {}};
    }
    return {};
}

// The cast to unsigned keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative and
// passing for blanks. An empty line gives true, so callers test the length first.
bool blanksAlone(const char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (std::uint8_t(p[i]) > 32)
            return false;
    return true;
}

bool blanksAlone(QStringView line)
{
    for (const QChar c : line)
        if (c.unicode() > 32)
            return false;
    return true;
}

} // namespace

TDataLineClass ClassifyDataFileLineSlow(const char* p, std::size_t n, bool inPage)
{
    const char first = n > 0 ? p[0] : '\0';
    // Blanks alone are looked for only where a letter cannot start the line.
    const bool blanks = n > 0 && std::uint8_t(first) <= 32 && blanksAlone(p, n);
    return roleOf(shapeOf(
                      n, first, blanks, [&] { return IsColumnWidthLine(p, n); },
                      [&] { return MatchDataKeyword(p, n); }),
                  inPage);
}

TDataLineClass ClassifyDataFileLine(QStringView line, bool inPage)
{
    const std::size_t n = std::size_t(line.size());
    const char16_t c = n > 0 ? line[0].unicode() : u'\0';
    // Narrowing a wide character directly could imitate a mark: U+013A would become 0x3A, a ':',
    // and turn the line into a comment. 0x7F matches none of the tests.
    const char first = c < 0x80 ? char(c) : char(0x7F);
    const bool blanks = n > 0 && c <= 32 && blanksAlone(line);
    return roleOf(shapeOf(
                      n, first, blanks, [&] { return IsColumnWidthLine(line); },
                      [&] { return MatchDataKeyword(line); }),
                  inPage);
}

// True for one or more TABs and nothing else; a line of zero length is no row, and one holding a
// space is not empty in this sense.
bool IsEmptyDataRow(const char* p, std::size_t n)
{
    if (n == 0)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != '\t')
            return false;
    return true;
}

TDataTextLine ClassifyDataTextLine(const char* p, std::size_t n)
{
    if (n == 0 || !CanStartDataKeyword(p[0]))
        return TDataTextLine::Text;
    const int cls = ClassifyDataLine(p, n);
    return cls == 1 ? TDataTextLine::EndData : cls == 3 ? TDataTextLine::Keyword : TDataTextLine::Text;
}

TDataTextLine ClassifyDataTextLine(QStringView line)
{
    const int cls = ClassifyDataLine(line);
    return cls == 1 ? TDataTextLine::EndData : cls == 3 ? TDataTextLine::Keyword : TDataTextLine::Text;
}

bool DataLineEndsANote(QStringView line) { return EndsANote(line); }

// A cheap test on raw bytes that spares decoding most note lines. It may say yes too often
// ("Curve: GR reads high" passes here and is turned down by EndsANote), but a wrong no would hide
// the end of a note.
bool DataLineMayEndANote(const char* p, std::size_t n)
{
    return IsColumnWidthLine(p, n) || ClassifyDataLine(p, n) != 0;
}

bool IsDataFileMarkLine(QStringView line)
{
    return IsColumnWidthLine(line.trimmed()) || MatchDataKeyword(line).kind != kNotAKeyword;
}

// Stops at the first SETUP: line; with END-LOG: or the file's end before it, the result is false
// and the list empty. Passing false for the page state is harmless, since keyword lines get the
// same role either way.
bool ReadDataFileSetupFields(const QString& path, QStringList& fields)
{
    fields.clear();
    TDataLineSource source(path);
    QString line;
    while (source.nextLine(line)) {
        const TDataLineClass cls = ClassifyDataFileLine(line, false);
        if (cls.role != TDataLineRole::Keyword)
            continue;
        const TDataKeywordMatch& k = cls.key;
        if (k.kind == kKeyEndLog)
            return false;
        if (k.kind != kKeySetup)
            continue;
        const QString rest = line.mid(qsizetype(k.restStart));
        // The whole line is tested, because restStart already lies past the TAB after the keyword.
        // With TABs, empty fields keep their place: 1, TAB, TAB, 3 gives three fields. With
        // blanks, runs collapse and no field is empty.
        if (line.contains(QLatin1Char('\t'))) {
            for (const QString& f : rest.split(QLatin1Char('\t')))
                fields.append(f.trimmed());
        } else {
            fields = rest.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        return true;
    }
    return false;
}

// ------------------------------------------------------------ TDataSections

void TDataSections::StartPage(QStringView keywordLine, const TDataKeywordMatch& key)
{
    const qsizetype rest = std::min<qsizetype>(qsizetype(key.restStart), keywordLine.size());
    const QStringView name = keywordLine.mid(rest).trimmed();
    m_page = name.isEmpty() ? QString::fromLatin1(key.word ? key.word : "") : name.toString();
}

// The reference points into the vector, so it holds only until the next line is passed over.
const TPassedLine& TDataSections::PassOver(int lineNumber, QStringView text)
{
    m_passed.push_back({lineNumber, m_page, QuoteLineStart(text)});
    return m_passed.back();
}

void TDataSections::RowsEndWithFile()
{
    // A null string means no page was cut, so a page without a name is stored as empty but not
    // null. The first cut recorded stays.
    if (m_cutInPage.isNull())
        m_cutInPage = m_page.isNull() ? QStringLiteral("") : m_page;
}

void TDataSections::LastLineWithoutEnd(const QByteArray& lastLine) { m_cutInLine = LastLineIsCut(lastLine); }

QString TDataSections::CutRefusal(const QString& path, bool pageCut) const
{
    if (CutInLine())
        return DataFileCutInLine(path);
    if (pageCut && !m_cutInPage.isNull())
        return DataFileCutInPage(path, m_cutInPage);
    return QString();
}

// ------------------------------------------------------------ TDataTextJoin

bool IsHardCutLine(const QString& line)
{
    // The second form is one unit longer because a cut at the limit would have split a surrogate
    // pair.
    return line.size() == kDataTextHardCut ||
           (line.size() == kDataTextHardCut + 1 && line[kDataTextHardCut - 1].isHighSurrogate() &&
            line[kDataTextHardCut].isLowSurrogate());
}

bool TDataTextJoin::Add(const QString& line)
{
    if (m_ended)
        return true;
    const qsizetype before = m_text.size();
    // Lines join with a blank, except after a hard cut, where the word goes on in the next line.
    if (m_any && !m_text.isEmpty() && !m_hardCut)
        m_text += QLatin1Char(' ');
    m_text += line;
    m_any = true;
    m_hardCut = IsHardCutLine(line);
    // Without a terminator the text ends at once, empty (as every reader
    // took an empty terminator to stand at its start).
    if (m_term.isEmpty()) {
        m_after = m_text;
        m_text.clear();
        m_ended = true;
        return true;
    }
    // A terminator the writer's cut inside a word parted is found across
    // the join.
    const qsizetype from = std::max<qsizetype>(0, before - m_term.size() + 1);
    // Earlier text was already searched, so only its tail is looked at again: with 10 units before
    // and a terminator of 3, the search starts at 8.
    const qsizetype t = m_text.indexOf(m_term, from);
    if (t < 0)
        return false;
    m_after = m_text.mid(t + m_term.size());
    m_text.truncate(t);
    m_ended = true;
    return true;
}

bool TDataNoteJoin::Add(const QString& line)
{
    if (m_ended)
        return true;
    if (m_any)
        m_text += QStringLiteral("/*");
    m_any = true;
    const qsizetype t = line.indexOf(m_term);
    if (t < 0) {
        m_text += line;
        return false;
    }
    m_text += QStringView(line).left(t);
    m_ended = true;
    return true;
}

// ------------------------------------------------------------ TDataSectionWalk

TDataSectionWalk::TDataSectionWalk(const QString& path) : m_src(std::make_unique<TDataLineSource>(path)), m_path(path)
{
    std::ptrdiff_t moved = 0;
    m_hasNext = m_src->next(nullptr, m_nextLine, m_nextLen, moved);
}

TDataSectionWalk::TDataSectionWalk(const QStringList& lines, bool lastLineCut)
    : m_src(std::make_unique<TDataLineSource>(lines))
{
    if (lastLineCut)
        m_sections.LastLineCut();
    std::ptrdiff_t moved = 0;
    m_hasNext = m_src->next(nullptr, m_nextLine, m_nextLen, moved);
}

TDataSectionWalk::~TDataSectionWalk() = default;

QString TDataSectionWalk::Decode(const char* p, std::size_t n) const { return m_src->decode(p, n); }

// Takes the line without classifying it, leaving the page state and key as they were.
bool TDataSectionWalk::TakeLine() { return !m_ended && advance(); }

TDataTextLine TDataSectionWalk::NextTextLine() const
{
    // Text is also the answer when no line is left, so it does not prove that another one follows.
    return m_hasNext ? ClassifyDataTextLine(m_nextLine, m_nextLen) : TDataTextLine::Text;
}

bool TDataSectionWalk::NextEndsANote() const
{
    return m_hasNext && DataLineMayEndANote(m_nextLine, m_nextLen) &&
           DataLineEndsANote(Decode(m_nextLine, m_nextLen));
}

bool TDataSectionWalk::HoldsOnlyBlankLines() const { return m_src->holdsOnlyBlankLines(); }

void TDataSectionWalk::atFileEnd()
{
    m_ended = true;
    // The page's rows end with the file, without END-DATA:, END-LOG: or
    // another keyword after them: the file was cut at a line end.
    if (m_inPage)
        m_sections.RowsEndWithFile();
    if (m_src->endsWithoutLineEnd())
        m_sections.LastLineWithoutEnd(m_src->lastLine());
}

// Lines skipped here are neither classified nor named, and an open page is not reported as cut; a
// cut last line still is. The source must be read out, since its last line is known only then.
void TDataSectionWalk::SkipToEnd()
{
    if (m_ended)
        return;
    while (advance()) {
    }
    m_ended = true;
    if (m_src->endsWithoutLineEnd())
        m_sections.LastLineWithoutEnd(m_src->lastLine());
}

TDataWalkStep TDataSectionWalk::nextStep()
{
    if (m_ended)
        return TDataWalkStep::End;
    while (advance()) {
        const TDataLineClass cls = ClassifyDataFileLine(m_line, m_len, m_inPage);
        switch (cls.role) {
        case TDataLineRole::Quiet:
            // Inside a page, empty lines, comments and column widths are skipped without a step.
            if (m_inPage)
                continue;
            return TDataWalkStep::Blank;
        case TDataLineRole::Comment:
            return TDataWalkStep::Comment;
        case TDataLineRole::ColumnWidths:
            return TDataWalkStep::ColumnWidths;
        case TDataLineRole::Row:
            return TDataWalkStep::Row;
        case TDataLineRole::Passed:
            m_sections.PassOver(m_lineNumber, Text());
            return TDataWalkStep::Passed;
        case TDataLineRole::EndData:
            m_key = cls.key;
            m_inPage = false;
            return TDataWalkStep::RowsEnd;
        case TDataLineRole::Keyword:
            m_key = cls.key;
            // Only page kinds are above zero, so SETUP: or a group keyword leaves no page open,
            // and text after it is passed over instead of read as rows.
            m_inPage = m_key.kind > 0;
            if (m_inPage)
                m_sections.StartPage(Text(), m_key);
            if (m_key.kind == kKeyEndLog) {
                // The file ends at END-LOG:, whatever follows.
                m_sections.EndLogRead();
                // Ending here bypasses atFileEnd, so neither cut check runs after END-LOG:.
                m_ended = true;
            }
            return TDataWalkStep::Section;
        }
    }
    atFileEnd();
    return TDataWalkStep::End;
}
