#include "shell/Startup.h"

#include "platform/ToolHelp.h"

#include "designer/DesignSettingsLink.h"
#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "platform/FileRead.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QLockFile>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cerrno>

QString gApplicationTitle;
bool gHasParameters = false;
QStringList gProgramArguments;
QString gHelpFile;
bool gDesignerVisible = true;

namespace {

// Creates a folder (with any missing parents); a failure is reported as an
// I/O error and start-up goes on.
bool createFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    errno = 0;
    if (QDir().mkpath(folder))
        return true;
    const int err = errno ? errno : EIO;
    ShowError(QStringLiteral("I/O error %1: unable to create the folder %2").arg(err).arg(folder));
    return false;
}

} // namespace

bool MatchesFileMask(const QString& fileName, const QString& mask)
{
    if (mask == QLatin1String("*") || mask == QLatin1String("*.*"))
        return true;
    if (!mask.startsWith(QLatin1String("*.")))
        return fileName.compare(mask, Qt::CaseInsensitive) == 0;
    const QString ext = mask.mid(2);
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    if (dot < 0)
        return false;
    const QString fileExt = fileName.mid(dot + 1);
    if (ext.size() == 3)
        return fileExt.startsWith(ext, Qt::CaseInsensitive);
    return fileExt.compare(ext, Qt::CaseInsensitive) == 0;
}

void CopyMatchingFiles(const QString& mask, const QString& sourceFolder, const QString& targetFolder,
                       const std::function<void(const QString&)>& memo)
{
    QDir dir(sourceFolder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (!MatchesFileMask(name, mask))
            continue;
        if (memo)
            memo(QStringLiteral("  ") + sourceFolder + name + QStringLiteral(" to ") + targetFolder);
        // Tables, libraries and settings: a file larger than a table, or one
        // that does not end where its size says, is not copied.
        plat::CopyRegularFile(sourceFolder + name, targetFolder + name, plat::kTableRead);
    }
}

void CopySystemFiles(const QString& sourceFolder, const std::function<void(const QString&)>& memo)
{
    const QString source = plat::WithSlash(sourceFolder);
    const QString user = UserFolder();
    createFolder(user);

    const QString system = user + QStringLiteral("/System");
    gSystemFolder = system + QLatin1Char('/');
    if (!QFileInfo(system).isDir()) {
        if (createFolder(system)) {
            if (memo) {
                memo(QStringLiteral("Copying System Files:"));
                memo(QStringLiteral("---------------------"));
            }
            for (const char* mask : {"*.key", "*.rsf", "*.pat", "*.sym"})
                CopyMatchingFiles(QString::fromLatin1(mask), source + QStringLiteral("System/"), gSystemFolder, memo);
        }
    }

    const QString samples = user + QStringLiteral("/Samples");
    gSamplesFolder = samples + QLatin1Char('/');
    if (QFileInfo(samples).isDir())
        return;
    if (!createFolder(samples))
        return;
    if (memo) {
        memo(QStringLiteral("Copying Sample Files:"));
        memo(QStringLiteral("---------------------"));
    }
    for (const char* mask : {"*.txt", "*.dat", "*.jpg", "*.enm", "*.ldf", "*.bmp", "*.png", "*.las"})
        CopyMatchingFiles(QString::fromLatin1(mask), source + QStringLiteral("Samples/"), gSamplesFolder, memo);
}

bool SystemFoldersExist()
{
    return QFileInfo(gSamplesFolder).isDir() && QFileInfo(gSystemFolder).isDir();
}

bool ReadDesignerVisible()
{
    try {
        plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QStringLiteral("\\Software\\Kelvane"));
        // A file that cannot be read is left as it is, with a word.
        const QString file = plat::RegistryFileName(QStringLiteral("\\Software\\Kelvane"));
        if (const QString why = reg.readError(); !why.isEmpty()) {
            if (FirstTimeAbout(file))
                ShowWarning(why + QStringLiteral(" The program runs with its default settings."));
            return true;
        }
        // A file that cannot take the value is named once; the designer
        // shows as it does without the value.
        if (!reg.ValueExists(QStringLiteral("Corvane7"), QStringLiteral("DesignerVisible")) &&
            !reg.WriteBool(QStringLiteral("Corvane7"), QStringLiteral("DesignerVisible"), true) && FirstTimeAbout(file)) {
            const QString why = reg.lastError();
            ShowWarning((why.isEmpty() ? QStringLiteral("Unable to write \"%1\".").arg(QDir::toNativeSeparators(file)) : why) +
                        QStringLiteral(" The program runs with its default settings."));
        }
        return reg.ReadBool(QStringLiteral("Corvane7"), QStringLiteral("DesignerVisible"), true);
    } catch (...) {
        return true;
    }
}

bool RunStartupRoutine(const QStringList& arguments)
{
    gApplicationTitle = gProductFolderName;
    // Message boxes without a caption of their own show it.
    SetApplicationTitle(gApplicationTitle);
    gProgramArguments = arguments;
    gHasParameters = !arguments.isEmpty();

    InitProgramFolders();
    gHelpFile = gHelpFolder + QStringLiteral("Corvane7.chm");

    // Programs started at once (batch runs from a script) fill the user
    // folder and the settings file one after the other.
    // The lock is a file of the program's like any other: one that is no
    // lock file it can read and write (a folder, a pipe, a link to a file
    // without end, a read-only or unreadable file) is named once and left as
    // it is, and this start goes on without the lock.
    QDir().mkpath(UserFolder());
    const QString lockName = UserFolder() + QStringLiteral("/.startup.lock");
    QLockFile startupLock(lockName);
    if (QString why; plat::CheckOwnFile(lockName, plat::ReadLimit{4096, "a lock file"}, &why)) {
        startupLock.setStaleLockTime(120000);
        startupLock.tryLock(120000);
    } else if (FirstTimeAbout(lockName)) {
        ShowWarning(why + QStringLiteral(" The program starts without waiting for other starts."));
    }

    if (!SystemFoldersExist())
        RunFirstRunCopy();

    gDesignerVisible = ReadDesignerVisible();

    if (!CreateExecutionLog())
        return false;

    LogLine(QStringLiteral("Loading default values [") + gSystemFolder + gProductFolderName + QStringLiteral(".ini]"));
    OpenSettingsFile();
    // The design model reads the settings through the program's record.
    InstallDesignSettingsSource();
    // The one library file loaded at start: the raster symbols that data
    // files, designs and the compiler name.
    CreateProgramRasterSymbols();
    // Every window here already has a caption; only the log line remains.
    LogLine(QStringLiteral("Setting Window Style"));
    return true;
}

QString CommandLineUsage()
{
    using namespace plat;
    return ToolHelpText(
        QStringLiteral("Corvane7"),
        {ToolForm{{FileReadArg(QStringLiteral("FILE"), QStringLiteral("data file (.dat), compiled log (.qnt) or log design (.ldfx), "
                                                                      "opened in its window"),
                               true)}},
         ToolForm{{Option(FileReadArg(QStringLiteral("BATCH"), QStringLiteral("batch command file (.txt)")), QStringLiteral("FILE"), true)}}},
        QStringLiteral("Without a file the program starts with the file tree of the last folder; a data file opens in a\n"
                       "data editor, a compiled log in a viewer, and a log design becomes the current design.\n"
                       "BATCH=FILE runs the batch command file without a window and ends with its status."));
}

bool ArgumentsWantUsage(const QStringList& arguments)
{
    for (const QString& a : arguments)
        if (a.startsWith(QLatin1Char('-')))
            return true;
    return false;
}
