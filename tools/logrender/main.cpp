// corvane_logrender: compiles a data file with a log design into a compiled
// log and writes its pages as PNG pictures. The README's run command uses it
// when there is no display.
//
//   corvane_logrender DATAFILE OUTPUT-FOLDER [DESIGN] [DPI] [SCALE]
//
// SCALE is the depth units per inch of paper (the settings' COMPILE "Scale"
// when not given).
//
// Library, keyword and design files come from the settings file in the
// user's folder; files that do not exist there are taken from the System and
// Samples folders beside the program.

#include "compiledlog/CorvObject.h"
#include "compiler/CompileDataFile.h"
#include "foundation/ProgramFolders.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "platform/Folders.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

void useShippedWhenMissing(QString& setting, const QString& shipped)
{
    if (setting.isEmpty() || !QFileInfo::exists(setting))
        setting = shipped;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_UNATTENDED", "1");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: corvane_logrender DATAFILE OUTPUT-FOLDER [DESIGN] [DPI] [SCALE]\n");
        return 2;
    }
    const QString dataFile = args[1];
    const QString outFolder = args[2];
    const int dpi = args.size() > 4 ? args[4].toInt() : 96;
    QDir().mkpath(outFolder);

    InitProgramFolders();
    OpenSettingsFile();
    LoadSettings();
    const QString exeDir = QCoreApplication::applicationDirPath();
    useShippedWhenMissing(gLogSettings.FilesVectorPatterns, exeDir + QStringLiteral("/System/Tarnwick.Pat"));
    useShippedWhenMissing(gLogSettings.FilesVectorSymbols, exeDir + QStringLiteral("/System/Tarnwick.Sym"));
    useShippedWhenMissing(gLogSettings.FilesRasterSymbols, exeDir + QStringLiteral("/System/Tarnwick.Rsf"));
    useShippedWhenMissing(gLogSettings.FilesKeyWords, exeDir + QStringLiteral("/System/Corvane.Key"));
    useShippedWhenMissing(gLogSettings.FilesFormat, exeDir + QStringLiteral("/Samples/lithology1.ldfx"));
    // Raster symbols named by data files and designs.
    CreateProgramRasterSymbols();
    if (args.size() > 5 && args[5].toDouble() > 0)
        gLogSettings.CompileScale = args[5].toDouble();
    const QString design = args.size() > 3 && !args[3].isEmpty() ? args[3] : gLogSettings.FilesFormat;

    const QString base = QFileInfo(dataFile).completeBaseName();
    const QString log = QDir(outFolder).filePath(base + QStringLiteral(".qnt"));
    std::printf("Compiling %s with %s\n", qPrintable(dataFile), qPrintable(design));
    TCompileOutcome r = CompileDataFile(dataFile, log, design);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message));
        return 1;
    }
    std::printf("Compiled log: %s\n", qPrintable(log));

    corv_object renderer;
    renderer.FileName = log;
    if (!renderer.OpenCompiledLog()) {
        std::fprintf(stderr, "Unable to open %s\n", qPrintable(log));
        return 1;
    }
    renderer.SetResolution(dpi);
    const int pages = renderer.CountPages();
    for (int i = 0; i < pages; ++i) {
        QImage page = renderer.RenderPage(i, dpi, false);
        const QString png = QDir(outFolder).filePath(QStringLiteral("%1 page %2.png").arg(base).arg(i + 1));
        if (page.isNull() || !page.save(png)) {
            std::fprintf(stderr, "Unable to write page %d: %s\n", i + 1, qPrintable(renderer.LastError()));
            return 1;
        }
        std::printf("Page %d: %s\n", i + 1, qPrintable(png));
    }
    return 0;
}
