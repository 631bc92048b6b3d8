/*
 * Loads the program settings, then copies five shipped files into a test's folder and points the
 * file settings at the copies; the loading comes first so that it cannot overwrite those paths.
 */
#include "support/TestSettings.h"

#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

bool LoadTestSettings(const QString& folder)
{
    InitProgramFolders();
    OpenSettingsFile();
    LoadSettings();
    const QString source = QStringLiteral(CORVANE_SOURCE_DIR "/resources/");
    QDir().mkpath(folder);
    const struct {
        const char* from;
        QString* setting;
    } files[] = {
        {"System/Tarnwick.Pat", &gLogSettings.FilesVectorPatterns},
        {"System/Tarnwick.Sym", &gLogSettings.FilesVectorSymbols},
        {"System/Tarnwick.Rsf", &gLogSettings.FilesRasterSymbols},
        {"System/Corvane.Key", &gLogSettings.FilesKeyWords},
        {"Samples/lithology1.ldfx", &gLogSettings.FilesFormat},
    };
    bool ok = true;
    for (const auto& f : files) {
        const QString from = source + QLatin1String(f.from);
        const QString to = folder + QLatin1Char('/') + QFileInfo(from).fileName();
        // QFile::copy does not replace an existing file.
        QFile::remove(to);
        // The copy stands before ok, so one failure does not stop the rest.
        ok = QFile::copy(from, to) && ok;
        // The copy takes over the source's permissions, which may be read-only.
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        *f.setting = to;
    }
    return ok;
}

} // namespace testsupport
