#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace plat {

const char* const FallbackHelpFolder = "/opt/Kelvane/Help/";

namespace {
QString g_programFolder;
}

bool SameFileOnDisk(const QString& a, const QString& b)
{
    struct stat sa{}, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

QString WithSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

namespace {

// path as it is, or with each missing part matched without regard to case.
QString ExistingFileIgnoringCase(const QString& path)
{
    if (QFileInfo(path).isFile())
        return QFileInfo(path).absoluteFilePath();
    const QStringList parts = QDir::cleanPath(QFileInfo(path).absoluteFilePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at = QStringLiteral("/");
    for (int i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        QString next = at + parts[i];
        const QFileInfo exact(next);
        // The last part is any file but a folder: a device or a pipe is found
        // too, so that its reader names it as what it is, not as missing.
        if (!(last ? exact.exists() && !exact.isDir() : exact.isDir())) {
            next.clear();
            const QDir dir(at);
            const QStringList entries = dir.entryList((last ? QDir::Files | QDir::System : QDir::Dirs) | QDir::Hidden |
                                                      QDir::NoDotAndDotDot);
            for (const QString& e : entries)
                if (e.compare(parts[i], Qt::CaseInsensitive) == 0) {
                    next = at + e;
                    break;
                }
            if (next.isEmpty())
                return {};
        }
        at = last ? next : next + QLatin1Char('/');
    }
    return at;
}

} // namespace

QString FindNamedFile(const QString& name, const QString& baseFolder)
{
    QString n = name.trimmed();
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty())
        return {};
    if (QDir::isAbsolutePath(n))
        return ExistingFileIgnoringCase(n);
    // A file that names another is the one place its relative names are
    // taken from: a file of the same name in the working folder is another
    // file. Only a name with no naming file is taken from the working folder.
    if (!baseFolder.isEmpty())
        return ExistingFileIgnoringCase(WithSlash(baseFolder) + n);
    return ExistingFileIgnoringCase(n);
}

QString NamedFileIn(const QString& name, const QString& baseFolder)
{
    if (baseFolder.isEmpty() || name.trimmed().isEmpty())
        return name;
    const QString found = FindNamedFile(name, baseFolder);
    if (!found.isEmpty())
        return found;
    const QString slashed = QString(name.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(slashed))
        return name;
    return QDir::cleanPath(WithSlash(baseFolder) + slashed);
}

QString ProgramFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    return WithSlash(dir);
}

void SetProgramFolder(const QString& folder)
{
    g_programFolder = WithSlash(folder);
}

QString HomeFolder()
{
    return WithSlash(QDir::homePath());
}

QString DocumentsFolder()
{
    QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (d.isEmpty())
        d = QDir::homePath() + QStringLiteral("/Documents");
    return WithSlash(d);
}

QString UserConfigFolder()
{
    QString d = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (d.isEmpty())
        d = QDir::homePath() + QStringLiteral("/.config");
    return WithSlash(d);
}

QString SystemTempFolder()
{
    return WithSlash(QDir::tempPath());
}

QString RecoveryFolder()
{
    QString d = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (d.isEmpty())
        d = QDir::homePath() + QStringLiteral("/.local/share");
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty())
        program = QStringLiteral("Corvane7");
    return WithSlash(d) + QStringLiteral("Kelvane/") + program + QStringLiteral("/Recovery/");
}

QString HelpFolderOf(const QString& programFolder)
{
    // Search backward from the character before the last one for a '/'.
    const QString p = programFolder;
    const int i = p.size() >= 2 ? int(p.lastIndexOf(QLatin1Char('/'), p.size() - 2)) : -1;
    if (i < 0) // the root folder itself
        return QString::fromLatin1(FallbackHelpFolder);
    return p.left(i + 1) + QStringLiteral("Help/");
}

QString ShippedFolder(const QString& name)
{
    return ProgramFolder() + name + QLatin1Char('/');
}

} // namespace plat
