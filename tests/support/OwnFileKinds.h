#pragma once
// What a file the program keeps for itself (a lock, Qt's settings, a log,
// custom colours, a settings file) may be found to be instead of a file it
// can read and write: a pipe nobody writes to, a link to a file of the
// system that never ends, a folder, a file marked read-only, and a file the
// user may not read (made so for the tests, which run as root, by a
// PermissionsApply held while the program uses it). Each is made at a path
// and looked at again after the program used it: it must be as it was. The
// file the user may not read has no permissions at all: it may not be
// written either, so that an output (a log) is refused as well.

#include "support/EndlessFiles.h"
#include "support/FileBytes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>

#include <vector>

namespace test {

enum class OwnFileKind { Pipe, EndlessLink, Folder, ReadOnly, Unreadable };

inline const std::vector<OwnFileKind>& OwnFileKinds()
{
    static const std::vector<OwnFileKind> kinds = {OwnFileKind::Pipe, OwnFileKind::EndlessLink, OwnFileKind::Folder,
                                                   OwnFileKind::ReadOnly, OwnFileKind::Unreadable};
    return kinds;
}

inline const char* OwnFileKindName(OwnFileKind k)
{
    switch (k) {
    case OwnFileKind::Pipe: return "a pipe";
    case OwnFileKind::EndlessLink: return "a link to a file without end";
    case OwnFileKind::Folder: return "a folder";
    case OwnFileKind::ReadOnly: return "a read-only file";
    case OwnFileKind::Unreadable: return "a file the user may not read";
    }
    return "";
}

// The bytes of the read-only and the unreadable file.
inline QByteArray OwnFileBytes() { return QByteArray("[kept]\r\nthese bytes stay=1\r\n"); }

// Makes `path` the kind (removing what was there); false when it cannot be
// made on this system.
inline bool MakeOwnFileKind(OwnFileKind k, const QString& path)
{
    QFile::remove(path);
    QDir(path).removeRecursively();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    switch (k) {
    case OwnFileKind::Pipe: return ::mkfifo(name.constData(), 0600) == 0;
    case OwnFileKind::EndlessLink: return testsupport::HasEndlessFile() && testsupport::MakeEndlessLink(path);
    case OwnFileKind::Folder: return QDir().mkpath(path);
    case OwnFileKind::ReadOnly:
        testsupport::WriteBytes(path, OwnFileBytes());
        return ::chmod(name.constData(), 0444) == 0;
    case OwnFileKind::Unreadable:
        testsupport::WriteBytes(path, OwnFileBytes());
        return ::chmod(name.constData(), 0) == 0;
    }
    return false;
}

// Whether `path` is still the kind it was made, with its bytes.
inline bool StillOwnFileKind(OwnFileKind k, const QString& path)
{
    struct stat st{};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) != 0)
        return false;
    switch (k) {
    case OwnFileKind::Pipe: return S_ISFIFO(st.st_mode);
    case OwnFileKind::EndlessLink:
        return S_ISLNK(st.st_mode) && QFileInfo(path).symLinkTarget() == QStringLiteral("/proc/self/pagemap");
    case OwnFileKind::Folder: return S_ISDIR(st.st_mode);
    case OwnFileKind::ReadOnly:
        return S_ISREG(st.st_mode) && (st.st_mode & 07777) == 0444 && testsupport::ReadBytes(path) == OwnFileBytes();
    case OwnFileKind::Unreadable:
        return S_ISREG(st.st_mode) && (st.st_mode & 07777) == 0 && testsupport::ReadBytes(path) == OwnFileBytes();
    }
    return false;
}

// Puts an ordinary file back in the place of the kind.
inline void RemoveOwnFileKind(const QString& path)
{
    QFile::remove(path);
    QDir(path).removeRecursively();
}

} // namespace test
