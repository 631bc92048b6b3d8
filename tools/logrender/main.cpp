// corvane_logrender: compiles a data file with a log design into a compiled
// log and writes its pages as PNG pictures. The README's run command uses it
// when there is no display. Given a compiled log (.qnt) instead, it only
// writes that log's pages.
//
//   corvane_logrender DATAFILE OUTPUT-FOLDER [DESIGN] [DPI] [SCALE]
//   corvane_logrender LOG.qnt OUTPUT-FOLDER [DPI]
//
// SCALE is the depth units per inch of paper (the settings' COMPILE "Scale"
// when not given). Any failure is written to standard error and ends the run
// with a non-zero exit code.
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
#include <exception>

namespace {

void useShippedWhenMissing(QString& setting, const QString& shipped)
{
    if (setting.isEmpty() || !QFileInfo::exists(setting))
        setting = shipped;
}

// Writes every page of a compiled log as "<base> page <n>.png"; 0 when all
// were written.
int RenderPages(const QString& log, const QString& outFolder, const QString& base, int dpi)
{
    corv_object renderer;
    renderer.FileName = log;
    if (!renderer.OpenCompiledLog()) {
        std::fprintf(stderr, "Unable to open %s\n", qPrintable(log));
        return 1;
    }
    // RenderPage lays the pages out at the resolution and refuses a log it
    // cannot divide into pages, with the reason in LastError.
    QImage page = renderer.RenderPage(0, dpi, false);
    if (page.isNull() || renderer.PageCount() <= 0) {
        std::fprintf(stderr, "Unable to draw %s: %s\n", qPrintable(log), qPrintable(renderer.LastError()));
        return 1;
    }
    const int pages = renderer.PageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            page = renderer.RenderPage(i, dpi, false);
        const QString png = QDir(outFolder).filePath(QStringLiteral("%1 page %2.png").arg(base).arg(i + 1));
        if (page.isNull() || !page.save(png)) {
            std::fprintf(stderr, "Unable to write page %d: %s\n", i + 1, qPrintable(renderer.LastError()));
            return 1;
        }
        std::printf("Page %d: %s\n", i + 1, qPrintable(png));
    }
    return 0;
}

int Run(const QStringList& args)
{
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: corvane_logrender DATAFILE OUTPUT-FOLDER [DESIGN] [DPI] [SCALE]\n"
                             "       corvane_logrender LOG.qnt OUTPUT-FOLDER [DPI]\n");
        return 2;
    }
    const QString input = args[1];
    const QString outFolder = args[2];
    const bool compiledLog = QFileInfo(input).suffix().compare(QLatin1String("qnt"), Qt::CaseInsensitive) == 0;
    const int dpiArg = compiledLog ? 3 : 4;
    const int dpi = args.size() > dpiArg ? args[dpiArg].toInt() : 96;
    if (dpi <= 0) {
        std::fprintf(stderr, "The resolution must be a whole number of pixels per inch above 0.\n");
        return 2;
    }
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
    // Raster symbols named by data files, designs and compiled logs.
    CreateProgramRasterSymbols();
    const QString base = QFileInfo(input).completeBaseName();
    if (compiledLog)
        return RenderPages(input, outFolder, base, dpi);

    if (args.size() > 5 && args[5].toDouble() > 0)
        gLogSettings.CompileScale = args[5].toDouble();
    const QString design = args.size() > 3 && !args[3].isEmpty() ? args[3] : gLogSettings.FilesFormat;
    const QString log = QDir(outFolder).filePath(base + QStringLiteral(".qnt"));
    std::printf("Compiling %s with %s\n", qPrintable(input), qPrintable(design));
    TCompileOutcome r = CompileDataFile(input, log, design);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message));
        return 1;
    }
    std::printf("Compiled log: %s\n", qPrintable(log));
    return RenderPages(log, outFolder, base, dpi);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_UNATTENDED", "1");
    QApplication app(argc, argv);
    try {
        return Run(app.arguments());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvane_logrender: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "corvane_logrender: an unexpected error ended the run\n");
    }
    return 1;
}
