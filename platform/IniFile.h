#pragma once
// Initialisation files with the Windows profile semantics the programs were
// written against:
// - a line "[name]" opens a section, a line "key=value" holds one value;
//   section and key names are compared without regard to case and may hold
//   blanks; blanks around names and values are ignored, and a value enclosed
//   in matching single or double quotes is read without them;
// - the first section of a name and the first key of a name in it count;
// - every write reaches the file at once (write-through), through a temporary
//   file renamed over the old one; a write that changes nothing leaves the
//   file untouched;
// - a new key goes after the last key of its section, a new section at the
//   end of the file; every other line (comments, blank lines) is kept;
// - text follows the eight-bit text-file rule (Windows-1252, or UTF-8 with a
//   byte-order mark when a character needs it) with CR LF line ends;
// - numbers are written and read with '.' whatever the user's locale.
// A file changed by another program is read again before the next access.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace plat {

class IniFile {
public:
    explicit IniFile(const QString& fileName);
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;
    ~IniFile();

    const QString& fileName() const { return fileName_; }

    // Reads return the default when the key is missing. ReadInteger takes
    // decimal text or hexadecimal with a leading "0x" or "$"; other text gives
    // the default. ReadBool reads an integer: non-zero is true. ReadFloat
    // gives the default for empty or invalid text ('.' is the only decimal
    // separator).
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    double ReadFloat(const QString& section, const QString& key, double def) const;

    // Writes return false when the file could not be saved (lastError() says
    // why); the value is then held in memory only. Booleans are written "1"
    // and "0", floats in the general form with up to 15 significant digits.
    // Line breaks in a value become blanks.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);
    bool WriteFloat(const QString& section, const QString& key, double value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // Section names in file order (each name once).
    QStringList ReadSections() const;
    // Key names of a section in file order.
    QStringList ReadSection(const QString& section) const;
    // "key=value" lines of a section in file order.
    QStringList ReadSectionValues(const QString& section) const;
    // Removes the section with all its keys.
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);
    // Saves writes held back by a DeferredWrites scope or by a failed save.
    bool UpdateFile();

    QString lastError() const { return lastError_; }
    // Why the file, which is there, could not be read (it is not a regular
    // file, the user may not read it, it is far too large); empty when it
    // was read or is not there. Such a file is never written over: its
    // values read as the defaults and writes stay in memory (lastError()).
    QString readError() const
    {
        reloadIfChanged();
        return unreadable_;
    }

    // Within this scope writes collect in memory and the file is saved once
    // when the outermost scope ends (also when it ends by an exception).
    class DeferredWrites {
    public:
        explicit DeferredWrites(IniFile& f) : f_(f) { ++f_.deferDepth_; }
        ~DeferredWrites()
        {
            if (--f_.deferDepth_ == 0 && f_.dirty_)
                f_.save();
        }
        DeferredWrites(const DeferredWrites&) = delete;
        DeferredWrites& operator=(const DeferredWrites&) = delete;

    private:
        IniFile& f_;
    };

private:
    struct Line {
        enum Kind { Other, Section, Key } kind = Other;
        QString raw;   // the line as it stands in the file
        QString name;  // section or key name
        QString value; // a key's value as read
    };

    void load() const;
    void reloadIfChanged() const;
    bool save();
    bool changed();
    int findSection(const QString& section) const;
    int sectionEnd(int header) const;
    // The first line of each key in the section, in file order.
    std::vector<const Line*> firstKeyLines(const QString& section) const;
    int findKey(const QString& section, const QString& key) const;
    static Line parseLine(const QString& raw);

    QString fileName_;
    mutable std::vector<Line> lines_;
    mutable QDateTime stampTime_;
    mutable qint64 stampSize_ = -1;
    mutable bool loaded_ = false;
    mutable QString unreadable_;
    bool dirty_ = false;
    int deferDepth_ = 0;
    QString lastError_;
};

} // namespace plat
