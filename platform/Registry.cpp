/*
 * Maps a registry key path to a relative file name and serves its values from up to two IniFile
 * objects: the user's file, and for local-machine keys a second one in the program folder. Reads
 * choose between the two value by value through readerFor(), listings merge them, and writes go
 * through prepareWrite() to the user's file.
 */
#include "platform/Registry.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>

namespace plat {

namespace {

// The key path below "Software\Kelvane", split into its parts.
QStringList keyParts(const QString& keyPath)
{
    QString p = keyPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString& s : parts)
        s = s.trimmed();
    parts.removeAll(QString());
    // Each prefix is dropped once, only at the front and in this order: "Kelvane\Kelvane\X" keeps
    // "Kelvane" and "X".
    if (!parts.isEmpty() && parts.front().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (!parts.isEmpty() && parts.front().compare(QLatin1String("Kelvane"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    // Names that could leave the folder are kept harmless.
    for (QString& s : parts)
        if (s == QLatin1String(".") || s == QLatin1String(".."))
            s = QLatin1Char('_') + s;
    return parts;
}

// A path with nothing left after the prefixes stands for the root key, which needs a file name of
// its own.
QString relativeFileName(const QString& keyPath)
{
    const QStringList parts = keyParts(keyPath);
    if (parts.isEmpty())
        return QStringLiteral("Kelvane.ini");
    return parts.join(QLatin1Char('/')) + QStringLiteral(".ini");
}

} // namespace

QString RegistryFolder()
{
    // Joined without a separator, so UserConfigFolder() has to end in one.
    return UserConfigFolder() + QStringLiteral("Kelvane/");
}

QString RegistryFileName(const QString& keyPath)
{
    return RegistryFolder() + relativeFileName(keyPath);
}

// For current-user keys shipped_ stays null, and each test of it below then leaves the user's file
// alone in charge. The program folder's copy lies there without the "Kelvane/" folder: key A\B is
// A/B.ini.
RegistryIniFile::RegistryIniFile(RegistryRoot root, const QString& keyPath)
    : root_(root), user_(RegistryFileName(keyPath))
{
    if (root_ == RegistryRoot::LocalMachine)
        shipped_ = std::make_unique<IniFile>(ProgramFolder() + relativeFileName(keyPath));
}

// The user's value wins. When neither file has the value the user's file is returned, and its read
// function then gets the caller's default.
const IniFile& RegistryIniFile::readerFor(const QString& section, const QString& name) const
{
    if (shipped_ && !user_.ValueExists(section, name) && shipped_->ValueExists(section, name))
        return *shipped_;
    return user_;
}

// mkpath also succeeds when the folder is already there. On failure the write functions stop at
// the && and return false without touching the file.
bool RegistryIniFile::prepareWrite()
{
    const QString dir = QFileInfo(user_.fileName()).absolutePath();
    return QDir().mkpath(dir);
}

QString RegistryIniFile::ReadString(const QString& section, const QString& name, const QString& def) const
{
    return readerFor(section, name).ReadString(section, name, def);
}

int RegistryIniFile::ReadInteger(const QString& section, const QString& name, int def) const
{
    return readerFor(section, name).ReadInteger(section, name, def);
}

bool RegistryIniFile::ReadBool(const QString& section, const QString& name, bool def) const
{
    return readerFor(section, name).ReadBool(section, name, def);
}

double RegistryIniFile::ReadFloat(const QString& section, const QString& name, double def) const
{
    return readerFor(section, name).ReadFloat(section, name, def);
}

bool RegistryIniFile::WriteString(const QString& section, const QString& name, const QString& value)
{
    return prepareWrite() && user_.WriteString(section, name, value);
}

bool RegistryIniFile::WriteInteger(const QString& section, const QString& name, int value)
{
    return prepareWrite() && user_.WriteInteger(section, name, value);
}

bool RegistryIniFile::WriteBool(const QString& section, const QString& name, bool value)
{
    return prepareWrite() && user_.WriteBool(section, name, value);
}

bool RegistryIniFile::WriteFloat(const QString& section, const QString& name, double value)
{
    return prepareWrite() && user_.WriteFloat(section, name, value);
}

bool RegistryIniFile::SectionExists(const QString& section) const
{
    return user_.SectionExists(section) || (shipped_ && shipped_->SectionExists(section));
}

bool RegistryIniFile::ValueExists(const QString& section, const QString& name) const
{
    return user_.ValueExists(section, name) || (shipped_ && shipped_->ValueExists(section, name));
}

// The user's sections come first, then the shipped ones not yet listed, compared without case: A
// in the user's file with a and B shipped gives A, B.
QStringList RegistryIniFile::ReadSections() const
{
    QStringList out = user_.ReadSections();
    if (shipped_)
        for (const QString& s : shipped_->ReadSections())
            if (!out.contains(s, Qt::CaseInsensitive))
                out.append(s);
    return out;
}

QStringList RegistryIniFile::ReadSection(const QString& section) const
{
    QStringList out = user_.ReadSection(section);
    if (shipped_)
        for (const QString& s : shipped_->ReadSection(section))
            if (!out.contains(s, Qt::CaseInsensitive))
                out.append(s);
    return out;
}

// Works on the user's file only. A shipped section or value of the same name stays and is what
// later reads return; the same holds for DeleteKey.
bool RegistryIniFile::EraseSection(const QString& section)
{
    return user_.EraseSection(section);
}

bool RegistryIniFile::DeleteKey(const QString& section, const QString& name)
{
    return user_.DeleteKey(section, name);
}

} // namespace plat
