/*
 * Holds a settings file as a list of lines, each with its raw text beside the parsed name and
 * value, so that saving writes comments and unrecognised lines back as they were. Reads and edits
 * first go through reloadIfChanged(), which loads the file again when its size or time differs
 * from the stamp, unless unsaved edits are held. Edits change lines_ and end in changed(), which
 * saves at once or, while deferDepth_ is above zero, leaves the lines marked dirty for
 * UpdateFile() or the destructor.
 */
#include "platform/IniFile.h"

#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// The system's answer, and for the superuser, whom the system lets read
// anything, the file's read bits: a file its owner closed to reading is
// not read.
bool UserMayRead(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st{};
    if (::stat(name.constData(), &st) != 0)
        return true; // gone: the reader says so
    if (::geteuid() == 0 && (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0)
        return false;
    // AT_EACCESS asks for the effective user, the one that opening the file goes by. Only EACCES
    // counts as a refusal; other errors are left for the reader to report.
    return ::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) == 0 || errno != EACCES;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Takes off one pair of matching quotes, so "a b" in quotes keeps its inner text while mismatched
// quotes stay. The length test keeps a lone quote from being taken as both ends of a pair.
QString unquote(const QString& v)
{
    if (v.size() >= 2) {
        const QChar f = v.front();
        if ((f == QLatin1Char('"') || f == QLatin1Char('\'')) && v.back() == f)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

// A line break inside a value would be read back as the start of another line. Each break
// character becomes its own space, so a CR LF pair leaves two.
QString oneLine(const QString& v)
{
    QString s = v;
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Decimal, or hexadecimal after "0x" or "$", with an optional sign; the int32
// range only.
bool parseInteger(const QString& text, int& out)
{
    QString t = text.trimmed();
    bool neg = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        neg = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    } else if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    }
    if (t.isEmpty())
        return false;
    // Checked by hand because toLongLong would itself accept a second sign or blanks after the
    // prefix, as in "--5" or "$ 5". Digits outside ASCII are refused too.
    for (QChar c : t) {
        const bool digit = c.isDigit() && c.unicode() < 0x80;
        const bool hex = base == 16 && ((c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')));
        if (!digit && !hex)
            return false;
    }
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong s = neg ? -v : v;
    // For example $80000005 is 2147483653, above the int range, and comes out as -2147483643. The
    // same number in decimal, or with a minus sign before the $, is refused by the range test
    // below.
    if (base == 16 && !neg && s > std::numeric_limits<int>::max() && s <= 0xFFFFFFFFLL) {
        // Eight hex digits are a 32-bit pattern (colours such as $80000005).
        out = int(static_cast<unsigned>(s));
        return true;
    }
    if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max())
        return false;
    out = int(s);
    return true;
}

} // namespace

IniFile::IniFile(const QString& fileName) : fileName_(fileName) {}

// Last chance for edits that were deferred or whose save failed; a failure here is reported to
// nobody.
IniFile::~IniFile()
{
    if (dirty_)
        save();
}

IniFile::Line IniFile::parseLine(const QString& raw)
{
    Line l;
    l.raw = raw;
    const QString t = raw.trimmed();
    if (t.startsWith(QLatin1Char('['))) {
        int close = t.indexOf(QLatin1Char(']'));
        l.kind = Line::Section;
        // Text after the closing bracket is ignored in the name, and without a bracket the rest of
        // the line is the name: "[A] x" and "[A" both give A.
        l.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        return l;
    }
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return l;
    // Only the first equals sign divides the line, so "a=b=c" is key a with value "b=c". A line
    // that starts with one has no key and is kept just as raw text.
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return l;
    const QString key = t.left(eq).trimmed();
    if (key.isEmpty())
        return l;
    l.kind = Line::Key;
    l.name = key;
    l.value = unquote(t.mid(eq + 1).trimmed());
    return l;
}

void IniFile::load() const
{
    lines_.clear();
    unreadable_.clear();
    QFileInfo fi(fileName_);
    stampTime_ = QDateTime();
    // A size of -1 means that no file content is loaded. It stays so after a failed read, so a
    // regular file that could not be read is tried again at the next access, as long as no edits
    // are waiting.
    stampSize_ = -1;
    if (fi.exists()) {
        // A file that is there but cannot be read is not an empty one: its
        // values stay unknown, and it is never written over (save refuses).
        QByteArray bytes;
        QString why;
        if (!UserMayRead(fileName_))
            why = QStringLiteral("Unable to read file \"%1\": the user may not read it.").arg(fileName_);
        if (why.isEmpty() && ReadRegularFile(fileName_, bytes, kSettingsRead, &why)) {
            for (const QString& raw : SplitLines(DecodeText(bytes)))
                lines_.push_back(parseLine(raw));
            stampTime_ = fi.lastModified();
            stampSize_ = fi.size();
        } else {
            unreadable_ = why + QStringLiteral(" The file is left as it is and its values are not used.");
        }
    }
    loaded_ = true;
}

void IniFile::reloadIfChanged() const
{
    if (!loaded_) {
        load();
        return;
    }
    if (dirty_)
        return; // our own unsaved writes win
    QFileInfo fi(fileName_);
    const bool exists = fi.isFile();
    // No file now and none loaded before: nothing to do. A file that has vanished since it was
    // loaded does get past this test, and load() then empties the lines.
    if (!exists && stampSize_ < 0)
        return;
    if (exists && fi.size() == stampSize_ && fi.lastModified() == stampTime_)
        return;
    load();
}

// Writes lines_ as they stand, so they must have been loaded first. On failure dirty_ stays set,
// which keeps the edits from being replaced by a reload and lets a later call try again.
bool IniFile::save()
{
    if (!unreadable_.isEmpty()) {
        lastError_ = unreadable_;
        dirty_ = true;
        return false;
    }
    QString text;
    for (const Line& l : lines_) {
        text += l.raw;
        text += QStringLiteral("\r\n");
    }
    QString error;
    if (!WriteFileSafely(fileName_, EncodeText(text), &error)) {
        lastError_ = error;
        dirty_ = true;
        return false;
    }
    dirty_ = false;
    lastError_.clear();
    QFileInfo fi(fileName_);
    // The new stamp keeps the next access from taking our own write for a change made by another
    // program.
    stampTime_ = fi.lastModified();
    stampSize_ = fi.size();
    return true;
}

// While saving is deferred, true means only that the edit is held in memory; a write error can
// then show up no earlier than the later save.
bool IniFile::changed()
{
    dirty_ = true;
    if (deferDepth_ > 0)
        return true;
    return save();
}

// Finds the first header of that name. Keys under a repeated header further down are therefore not
// seen by the lookups.
int IniFile::findSection(const QString& section) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && sameName(lines_[i].name, section))
            return int(i);
    return -1;
}

// Index just past the section's last line: with [A] at 0, x=1 at 1 and [B] at 2, header 0 gives 2.
// The last section ends at the size of the list.
int IniFile::sectionEnd(int header) const
{
    size_t i = size_t(header) + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Section)
        ++i;
    return int(i);
}

int IniFile::findKey(const QString& section, const QString& key) const
{
    const int h = findSection(section);
    if (h < 0)
        return -1;
    const int end = sectionEnd(h);
    for (int i = h + 1; i < end; ++i)
        if (lines_[size_t(i)].kind == Line::Key && sameName(lines_[size_t(i)].name, key.trimmed()))
            return i;
    return -1;
}

// The default stands in for a missing key only; a key with nothing after its equals sign gives an
// empty string.
QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    reloadIfChanged();
    const int i = findKey(section, key);
    return i < 0 ? def : lines_[size_t(i)].value;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    reloadIfChanged();
    const int i = findKey(section, key);
    if (i < 0)
        return def;
    int v = 0;
    return parseInteger(lines_[size_t(i)].value, v) ? v : def;
}

// Goes by the number, so 2 is true, while a word such as "yes" is not an integer and gives the
// default.
bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    reloadIfChanged();
    const int i = findKey(section, key);
    if (i < 0)
        return def;
    double v = 0;
    return TextToFloat(lines_[size_t(i)].value, v) ? v : def;
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    reloadIfChanged();
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    const QString v = oneLine(value);
    if (k.isEmpty() || sec.isEmpty()) {
        lastError_ = QStringLiteral("Empty section or key name");
        return false;
    }
    const int i = findKey(sec, k);
    if (i >= 0) {
        Line& l = lines_[size_t(i)];
        // Compared as the file has it, quotes included, since the parsed value has lost them:
        // writing x over a quoted x counts as a change.
        const QString stored = l.raw.mid(l.raw.indexOf(QLatin1Char('=')) + 1).trimmed();
        // An equal value still saves when earlier edits are waiting, for instance after a failed
        // write, unless saving is deferred.
        if (stored == v) // nothing changes: the file is not rewritten
            return !dirty_ || deferDepth_ > 0 || save();
        // Keeps the key's spelling from the file but drops any blanks around the equals sign.
        l.raw = l.name + QLatin1Char('=') + v;
        // Parsed the way parseLine() does it, so a read gives the same value before and after a
        // reload.
        l.value = unquote(v.trimmed());
        return changed();
    }
    Line nl;
    nl.kind = Line::Key;
    nl.name = k;
    nl.raw = k + QLatin1Char('=') + v;
    nl.value = unquote(v.trimmed());
    const int h = findSection(sec);
    if (h < 0) {
        Line sl;
        sl.kind = Line::Section;
        sl.name = sec;
        sl.raw = QLatin1Char('[') + sec + QLatin1Char(']');
        lines_.push_back(sl);
        lines_.push_back(nl);
    } else {
        // After the section's last key (blank lines and comments that follow
        // it stay where they are).
        int at = h + 1;
        const int end = sectionEnd(h);
        // With [A] at 0, x=1 at 1, a blank line at 2 and [B] at 3, at becomes 2 and the new key
        // goes above the blank line. In a section without keys it goes right under the header.
        for (int j = h + 1; j < end; ++j)
            if (lines_[size_t(j)].kind == Line::Key)
                at = j + 1;
        lines_.insert(lines_.begin() + at, nl);
    }
    return changed();
}

bool IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    // Infinity and NaN are refused before anything is touched, so the stored value stays.
    if (!std::isfinite(value)) {
        lastError_ = QStringLiteral("Invalid floating point value for ") + key;
        return false;
    }
    return WriteString(section, key, FloatToText(value));
}

bool IniFile::SectionExists(const QString& section) const
{
    reloadIfChanged();
    return findSection(section.trimmed()) >= 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    reloadIfChanged();
    return findKey(section.trimmed(), key) >= 0;
}

QStringList IniFile::ReadSections() const
{
    reloadIfChanged();
    QStringList out;
    for (const Line& l : lines_)
        if (l.kind == Line::Section && !out.contains(l.name, Qt::CaseInsensitive))
            out.append(l.name);
    return out;
}

// Keeps the first of several keys with the same name, the one findKey() would find. The pointers
// lead into lines_ and hold only until the next edit or reload, so callers copy what they need at
// once.
std::vector<const IniFile::Line*> IniFile::firstKeyLines(const QString& section) const
{
    reloadIfChanged();
    std::vector<const Line*> out;
    QStringList seen;
    const int h = findSection(section.trimmed());
    if (h < 0)
        return out;
    const int end = sectionEnd(h);
    for (int i = h + 1; i < end; ++i) {
        const Line& l = lines_[size_t(i)];
        if (l.kind == Line::Key && !seen.contains(l.name, Qt::CaseInsensitive)) {
            seen.append(l.name);
            out.push_back(&l);
        }
    }
    return out;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList out;
    for (const Line* l : firstKeyLines(section))
        out.append(l->name);
    return out;
}

QStringList IniFile::ReadSectionValues(const QString& section) const
{
    QStringList out;
    for (const Line* l : firstKeyLines(section))
        out.append(l->name + QLatin1Char('=') + l->value);
    return out;
}

bool IniFile::EraseSection(const QString& section)
{
    reloadIfChanged();
    bool any = false;
    // Searches afresh after each removal because the indices have moved, until no section of that
    // name is left. Comments between the header and the next section go with it.
    for (int h = findSection(section.trimmed()); h >= 0; h = findSection(section.trimmed())) {
        const int end = sectionEnd(h);
        lines_.erase(lines_.begin() + h, lines_.begin() + end);
        any = true;
    }
    return any ? changed() : true;
}

bool IniFile::DeleteKey(const QString& section, const QString& key)
{
    reloadIfChanged();
    const int i = findKey(section.trimmed(), key);
    // A key that is not there counts as deleted, and the file is not rewritten.
    if (i < 0)
        return true;
    lines_.erase(lines_.begin() + i);
    return changed();
}

// Writes out held edits even while deferDepth_ is above zero, as it calls save() directly.
bool IniFile::UpdateFile()
{
    if (!dirty_)
        return true;
    return save();
}

} // namespace plat
