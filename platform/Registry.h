#pragma once
// The registry store: registry keys become initialisation files of the IniFile
// class under the user's configuration folder, in "Kelvane/".
//
// A key is opened like an ini-style registry file: the key path names the
// file, and its subkeys are the sections. "\Software\Kelvane" is the file
// Kelvane/Kelvane.ini (section "Corvane7" = key "\Software\Kelvane\Corvane7");
// "\Software\Kelvane\Pagenfold14" is Kelvane/Pagenfold14.ini. Deeper paths
// become folders ("\Software\Kelvane\A\B" is Kelvane/A/B.ini).
//
// Current-user keys are read and written there. Local-machine values are read
// from the same place, and when a value is missing there, from the same file
// name in the program's own folder (where an installation can ship them);
// writes always go to the user's file.

#include "platform/IniFile.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace plat {

enum class RegistryRoot { CurrentUser, LocalMachine };

// The folder of the registry files ("<config>/Kelvane/").
QString RegistryFolder();
// The file that stands for a key path (with '\' or '/' separators; a leading
// "Software\" and "Kelvane\" are implied).
QString RegistryFileName(const QString& keyPath);

class RegistryIniFile {
public:
    RegistryIniFile(RegistryRoot root, const QString& keyPath);

    QString ReadString(const QString& section, const QString& name, const QString& def) const;
    int ReadInteger(const QString& section, const QString& name, int def) const;
    bool ReadBool(const QString& section, const QString& name, bool def) const;
    double ReadFloat(const QString& section, const QString& name, double def) const;

    // Writes create the file (and its folders) when needed.
    bool WriteString(const QString& section, const QString& name, const QString& value);
    bool WriteInteger(const QString& section, const QString& name, int value);
    bool WriteBool(const QString& section, const QString& name, bool value);
    bool WriteFloat(const QString& section, const QString& name, double value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& name) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const;
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& name);

    const QString& fileName() const { return user_.fileName(); }
    QString lastError() const { return user_.lastError(); }
    // Why the user's file, which is there, could not be read; it is then
    // never written over (IniFile::readError).
    QString readError() const { return user_.readError(); }

private:
    const IniFile& readerFor(const QString& section, const QString& name) const;
    bool prepareWrite();

    RegistryRoot root_;
    IniFile user_;
    std::unique_ptr<IniFile> shipped_; // local machine: the program folder's copy
};

} // namespace plat
