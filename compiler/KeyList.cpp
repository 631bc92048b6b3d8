/*
 * Keeps a list of keywords with their fill patterns in memory, looks keywords up without regard to
 * case, and moves the list to and from files. The current text form is a keyword, a TAB and fields
 * parted by "/"; an older text form and a binary table of fixed-size records can be imported as
 * well. Loading and importing replace the entries and throw when a file cannot be read or holds
 * the wrong content, though some outcomes come back as a return value. Legacy is set by the two
 * imports and cleared by a completed load or save. Keywords are made to fit the file form on the
 * way out, and the user is warned of those that changed.
 */
#include "compiler/KeyList.h"

#include "foundation/DataKeywords.h"
#include "foundation/DescriptionEdit.h"
#include "foundation/Messages.h"
#include "foundation/PatternLibrary.h"
#include "platform/Bytes.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "platform/UserLocale.h"

#include <cmath>
#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace {

// Takes the next "/"-separated field from the front of text.
QString takeField(QString& text)
{
    // With no "/" left, the whole rest is the field and text becomes empty. Further calls then
    // give empty fields, which is how the parsers fall back to their defaults for a short line.
    qsizetype s = text.indexOf(QLatin1Char('/'));
    QString f;
    if (s < 0) {
        f = text;
        text.clear();
    } else {
        f = text.left(s);
        text = text.mid(s + 1);
    }
    return f;
}

int intOr(const QString& f, int def)
{
    // Empty text, text that is no whole number and a value outside the int range all leave ok
    // false and give def.
    bool ok = false;
    int v = f.trimmed().toInt(&ok);
    return ok ? v : def;
}

// A number written with '.', or typed in the user's format.
double floatOr(const QString& f, double def)
{
    // v has no value until one of the two parsers reports success, so it must not be read before
    // that. The form with '.' is tried first, so the user's format decides only for text which
    // that form refuses.
    double v;
    if (plat::TextToFloat(f, v))
        return v;
    if (plat::UserLocale::current().parse(f, v))
        return v;
    return def;
}

} // namespace

// The field order must stay the one ParseKey99 reads, because fields are known by position alone.
QString TKeyPattern::FormatKey99()
{
    // 16777215 is 0xFFFFFF, the largest 24-bit colour. The clamp is stored in the members, so
    // writing a pattern also changes it in memory: a Background of -1 becomes 0.
    Background = std::clamp(Background, 0, 16777215);
    Foreground = std::clamp(Foreground, 0, 16777215);
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8")
        .arg(Pattern)
        .arg(plat::FloatToFixed(Density, 2))
        .arg(Background)
        .arg(Foreground)
        .arg(FillWidth)
        .arg(Border ? QStringLiteral("Y") : QStringLiteral("N"))
        .arg(LineWidth)
        .arg(plat::FloatToFixed(Factor, 2));
}

// Missing fields take defaults, so shorter lines still load. "5/2.5/16777215/0/50/N/1" gives
// pattern 5, density 2.5, a white background, a black foreground, fill width 50, no border, line
// width 1 and, with nothing left, Factor 1.0.
void TKeyPattern::ParseKey99(const QString& input)
{
    QString text = input;
    Pattern = intOr(takeField(text), 1);
    Density = floatOr(takeField(text), 3.0);
    // The same lower limit of 0.1 is applied by ParseOldText and ImportBinaryFile, so no reader
    // leaves a density of zero or less.
    if (Density < 0.1)
        Density = 0.1;
    Background = intOr(takeField(text), 0xFFFFFF);
    Foreground = intOr(takeField(text), 0);
    FillWidth = intOr(takeField(text), 100);
    QString b = takeField(text).trimmed();
    // A missing field means a border. Otherwise the first letter decides: T or Y in either case is
    // true, anything else is false.
    Border = b.isEmpty() || QStringLiteral("TYty").contains(b[0]);
    LineWidth = intOr(takeField(text), 0);
    Factor = text.isEmpty() ? 1.0 : floatOr(text, 1.0);
}

void TKeyPattern::GetPatternFill(TPatternFill& fill) const
{
    fill.pattern = Pattern;
    fill.density = Density;
    fill.background = plat::COLORREF(Background);
    fill.foreground = plat::COLORREF(Foreground);
    fill.penWidth = LineWidth;
}

// FillWidth, Border and Factor have no counterpart in TPatternFill. They keep their values here,
// so a GetPatternFill, edit and SetPatternFill round trip does not lose them.
void TKeyPattern::SetPatternFill(const TPatternFill& fill)
{
    Pattern = fill.pattern;
    Density = fill.density;
    Background = int(fill.background);
    Foreground = int(fill.foreground);
    LineWidth = fill.penWidth;
}

void TKeyPattern::ParseOldText(const QString& input)
{
    QString text = input;
    Pattern = intOr(takeField(text), 1);
    Density = floatOr(takeField(text), 3.0);
    if (Density < 0.1)
        Density = 0.1;
    QString bg = takeField(text);
    // Colours in this form may carry digit grouping, which toInt would refuse: "16.777.215" and
    // "16,777,215" both become 16777215.
    bg.remove(QLatin1Char(','));
    bg.remove(QLatin1Char('.'));
    Background = intOr(bg, 0xFFFFFF);
    QString fg = takeField(text);
    fg.remove(QLatin1Char(','));
    fg.remove(QLatin1Char('.'));
    Foreground = intOr(fg, 0);
    // Text between the foreground field and a TAB is skipped: a rest of "abc", TAB, "50" gives
    // fill width 50. Without a TAB the whole rest is tried as the number.
    qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        text = text.mid(tab + 1);
    FillWidth = intOr(text, 100);
    // This form has no fields for these three, so they get the values ParseKey99 uses for missing
    // ones.
    Border = true;
    LineWidth = 0;
    Factor = 1.0;
}

// The first match wins, so a later entry with the same keyword in another case is never found
// here. The scan is linear.
int TKeyList::IndexOf(const QString& keyword) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].keyword.compare(keyword, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The list keeps ownership, so the pointer ends with the next load, import or FreePatterns. Null
// means either that the keyword is not in the list or that its entry has no pattern at the moment.
TKeyPattern* TKeyList::Find(const QString& keyword) const
{
    int i = IndexOf(keyword);
    return i < 0 ? nullptr : m_items[std::size_t(i)].pattern.get();
}

// Takes ownership of the pattern and does not look for duplicates; a caller that wants unique
// keywords must ask IndexOf first, as ImportBinaryFile does.
void TKeyList::Add(const QString& keyword, std::unique_ptr<TKeyPattern> pattern)
{
    m_items.push_back(Item{keyword, std::move(pattern)});
}

// The entries and their keywords stay, with null patterns. Code that walks the items afterwards
// must allow for that, as SaveKeyFile does.
void TKeyList::FreePatterns()
{
    for (Item& it : m_items)
        it.pattern.reset();
}

// Patterns are freed before the read but entries are cleared after it, so a throw leaves the old
// keywords without patterns. An empty file, or a missing header where one is required, returns
// false with an empty list and Legacy unchanged.
bool TKeyList::LoadKeyFile(const QString& fileName, bool requireHeader)
{
    FreePatterns();
    QStringList lines;
    QString error;
    if (!plat::ReadTextLines(fileName, lines, plat::kTableRead, &error))
        throw std::runtime_error(error.toStdString());
    m_items.clear();
    if (lines.isEmpty())
        return false;
    if (requireHeader) {
        if (lines.first().trimmed().compare(QLatin1String("<KEY99>"), Qt::CaseInsensitive) != 0)
            return false;
        lines.removeFirst();
    }
    for (const QString& raw : lines) {
        auto p = std::make_unique<TKeyPattern>();
        QString line = raw.trimmed();
        qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            p->ParseKey99(line.mid(tab + 1));
            Add(line.left(tab), std::move(p));
        } else {
            // A line without a TAB becomes a keyword as it was read, untrimmed, with a newly made
            // pattern's initial values. A blank line makes an entry too.
            Add(raw, std::move(p));
        }
    }
    Legacy = false;
    return true;
}

// Returns true or throws. Keywords are adapted in the written lines only; those in the list keep
// their text. The warning comes last because it says that the file was written.
bool TKeyList::SaveKeyFile(const QString& fileName, bool writeHeader)
{
    QStringList lines;
    if (writeHeader)
        lines.append(QStringLiteral("<KEY99>"));
    QStringList changed;
    for (Item& it : m_items) {
        if (!it.pattern)
            it.pattern = std::make_unique<TKeyPattern>();
        lines.append(KeywordFileLine(it.keyword, it.pattern->FormatKey99(), changed));
    }
    QString error;
    if (!plat::WriteTextLines(fileName, lines, &error))
        throw std::runtime_error(error.toStdString());
    Legacy = false;
    WarnChangedKeywords(fileName, changed);
    return true;
}

QString KeywordFileText(const QString& keyword, bool* changed)
{
    QString s = keyword;
    // Each control character becomes one blank, so no TAB is left in the keyword and the first TAB
    // of a written line is the separator. A line break cannot split the record either.
    for (QChar& c : s)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char(' ');
    s = s.trimmed();
    if (s.size() > kMaxKeywordLength) {
        qsizetype n = kMaxKeywordLength;
        // Cutting after a high surrogate would leave half a character, so the cut moves back by
        // one. The second trim is needed because the cut can expose a blank at the end.
        if (s[n - 1].isHighSurrogate())
            --n;
        s = s.left(n).trimmed();
    }
    if (changed)
        *changed = s != keyword;
    return s;
}

QString KeywordFileLine(const QString& keyword, const QString& fields, QStringList& changed)
{
    bool was = false;
    const QString kept = KeywordFileText(keyword, &was);
    if (was)
        changed << QLatin1Char('"') + kept + QLatin1Char('"');
    return kept + QLatin1Char('\t') + fields;
}

namespace {

// lead: what became of the keywords ("[file] was written"); kept: how
// they were kept ("written", "added").
void warnChangedKeywords(const QString& lead, const QString& kept, const QStringList& changed)
{
    if (changed.isEmpty())
        return;
    QString text = lead +
                   QStringLiteral(", but these keywords hold what a keyword file cannot keep (a TAB, "
                                  "a line break, blanks at their ends) or are longer than the %1 characters a "
                                  "compiled log looks up; they were %2 as below (a blank in the place of a TAB or a line "
                                  "break, without the blanks at their ends, cut at their end):")
                       .arg(kMaxKeywordLength)
                       .arg(kept);
    // At most ten keywords are listed to keep the message short: with 12 changed, ten appear,
    // followed by "and 2 more".
    const qsizetype shown = std::min<qsizetype>(changed.size(), 10);
    for (qsizetype i = 0; i < shown; ++i)
        text += QStringLiteral("\r\n  ") + changed[i];
    if (changed.size() > shown)
        text += QStringLiteral("\r\n  and %1 more").arg(changed.size() - shown);
    ShowWarning(text);
}

} // namespace

void WarnChangedKeywords(const QString& fileName, const QStringList& changed)
{
    warnChangedKeywords(QStringLiteral("[") + fileName + QStringLiteral("] was written"), QStringLiteral("written"),
                        changed);
}

void WarnChangedAppendedKeywords(const QString& source, const QStringList& changed)
{
    warnChangedKeywords(QStringLiteral("The keywords of [") + source +
                            QStringLiteral("] were added to the list (not yet saved)"),
                        QStringLiteral("added"), changed);
}

// Accepts a keyword, a TAB, optional blanks, an optional minus and ASCII digits, followed by the
// end, "/" or a TAB. "Sand", TAB, "5/2.5" passes; "Sand", TAB, "5.2" fails at the dot.
bool KeywordRecordLine(const QString& line)
{
    for (QChar c : line)
        if (c.unicode() < 32 && c != QLatin1Char('\t'))
            return false;
    const QString t = line.trimmed();
    const qsizetype tab = t.indexOf(QLatin1Char('\t'));
    if (tab <= 0 || t.left(tab).trimmed().isEmpty())
        return false;
    qsizetype i = tab + 1;
    while (i < t.size() && t[i] == QLatin1Char(' '))
        ++i;
    if (i < t.size() && t[i] == QLatin1Char('-'))
        ++i;
    const qsizetype digits = i;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
        ++i;
    if (i == digits)
        return false;
    return i == t.size() || t[i] == QLatin1Char('/') || t[i] == QLatin1Char('\t');
}

QString NoKeywordRecordText(const QString& fileName)
{
    return QStringLiteral("[") + fileName +
           QStringLiteral("] holds no keyword record (a keyword, a TAB and its pattern number): it is no keyword file "
                          "or keyword table; nothing was imported.");
}

// The list is emptied before the read, so it stays empty after a throw. Success returns false;
// failures are reported by exceptions.
bool TKeyList::ImportOldTextFile(const QString& fileName)
{
    FreePatterns();
    m_items.clear();
    QStringList lines;
    QString error;
    if (!plat::ReadTextLines(fileName, lines, plat::kTableRead, &error))
        throw std::runtime_error(error.toStdString());
    // One proper record is enough to accept the file. The remaining lines are then taken as they
    // are, with defaults for what they lack.
    if (std::none_of(lines.cbegin(), lines.cend(), KeywordRecordLine))
        throw std::runtime_error(NoKeywordRecordText(fileName).toStdString());
    for (const QString& raw : lines) {
        auto p = std::make_unique<TKeyPattern>();
        QString line = raw.trimmed();
        qsizetype tab = line.indexOf(QLatin1Char('\t'));
        QString keyword = tab >= 0 ? line.left(tab) : QString();
        // A line without TAB gives an entry without keyword, read from the whole line.
        p->ParseOldText(tab >= 0 ? line.mid(tab + 1) : line);
        Add(keyword, std::move(p));
    }
    Legacy = true;
    return false;
}

// Returns 0 on success and a nonzero code when the file cannot be opened; bad content throws.
// Records gather in a separate list, so the present one is untouched unless the whole file passes.
int TKeyList::ImportBinaryFile(const QString& fileName)
{
    QFile f(fileName);
    if (!plat::OpenRegularFile(f))
        return f.error() == QFileDevice::NoError || f.error() == QFileDevice::OpenError ? 2 : int(f.error());
    // The fields read below add up to this: 2 + 6 + 4 + 2 + 1 + 1 + 60 = 76 bytes. A change to one
    // of the reads must change this number too.
    constexpr int kRecord = 76;
    constexpr qint64 kMaxRecords = 1 << 20; // far more keywords than any table holds
    if (f.size() > kMaxRecords * kRecord)
        throw std::runtime_error(
            QStringLiteral("[%1] is too large for a keyword file; nothing was imported.").arg(fileName).toStdString());
    QByteArray data;
    if (QString why; !plat::ReadOpenedFile(f, fileName, data, plat::kTableRead, &why))
        throw std::runtime_error((f.error() == QFileDevice::NoError
                                      ? why
                                      : QStringLiteral("Unable to read [%1]: %2").arg(fileName, f.errorString()))
                                     .toStdString());
    // Every record is checked as a keyword record before the list takes any
    // of them: a file of another kind is refused by name and record.
    const auto refuse = [&fileName](int record, const QString& why) {
        throw std::runtime_error(QStringLiteral("[%1] is not a keyword file: record %2 %3; nothing was imported.")
                                     .arg(fileName)
                                     .arg(record)
                                     .arg(why)
                                     .toStdString());
    };
    plat::ByteReader r(data, fileName);
    TKeyList read;
    int n = 0;
    // A tail shorter than one record is ignored, so no read runs past the data.
    while (r.remaining() >= std::size_t(kRecord)) {
        ++n;
        const int pattern = r.i16();
        const double density = r.real48();
        const int colour = r.i32();
        const int fillWidth = r.i16();
        const int border = r.u8();
        const int len = r.u8();
        // All 60 bytes are taken whatever len says, which keeps the reader at the start of the
        // next record.
        const QByteArray kb = r.bytes(60);
        if (pattern < 0 || pattern > 1000)
            refuse(n, QStringLiteral("names the pattern %1, where patterns run from 0 to 1000").arg(pattern));
        if (!std::isfinite(density) || density < 0 || density > 1e6)
            refuse(n, QStringLiteral("holds no density"));
        if (border > 1)
            refuse(n, QStringLiteral("holds the border flag %1, where it is 0 or 1").arg(border));
        if (len > 60)
            refuse(n, QStringLiteral("holds a keyword of %1 characters, where it holds at most 60").arg(len));
        const QByteArray word = kb.left(len);
        if (std::any_of(word.cbegin(), word.cend(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
            refuse(n, QStringLiteral("holds a keyword with control characters"));
        const QString keyword = plat::FromWindows1252(word);
        // Blank keywords and repeats are skipped after their checks, so a bad record is still
        // refused. For repeats the first record wins, whatever the case.
        if (keyword.isEmpty() || read.IndexOf(keyword) >= 0)
            continue;
        auto p = std::make_unique<TKeyPattern>();
        p->Pattern = pattern;
        p->Density = density < 0.1 ? 0.1 : density;
        p->Foreground = colour;
        p->FillWidth = fillWidth;
        p->Border = border != 0;
        p->LineWidth = 1;
        read.Add(keyword, std::move(p));
    }
    if (read.m_items.empty())
        throw std::runtime_error(NoKeywordRecordText(fileName).toStdString());
    // The old entries move into read and are destroyed with it on return.
    m_items.swap(read.m_items);
    Legacy = true;
    return 0;
}
