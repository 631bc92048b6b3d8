// corvane_logrender: compiles a data file with a log design into a compiled
// log and writes its pages as PNG pictures. The README's run command uses it
// when there is no display. Given a compiled log (.qnt) instead, it only
// writes that log's pages (or its export).
//
//   corvane_logrender DATAFILE OUTPUT-FOLDER [DESIGN] [DPI] [SCALE]
//   corvane_logrender LOG.qnt OUTPUT-FOLDER [DPI]
//
// SCALE is the depth units per inch of paper (the settings' COMPILE "Scale"
// when not given). Any failure is written to standard error and ends the run
// with a non-zero exit code; a data file with lines that were passed over
// (named on standard error) is compiled and rendered, and the run ends with 3.
//
// With --export=FORMAT the compiled log is exported as a picture instead of
// the page PNGs, by the same export functions the viewer and the batch run
// use. FORMAT is bmp, jpeg, png, tiff, wmf, emf or html; the options are
//   --export-file=PATH     the picture (default OUTPUT-FOLDER/<name>.<format>)
//   --export-dpi=N         pixels per inch of raster pictures (default DPI)
//   --entire-log           the whole log as one strip (raster formats)
//   --page=N               the page of a page picture, from 1 (default 1)
//   --header=K --footer=K  0 none, 1 or 2 (whole-log pictures, default 1)
//   --tiff-compression=C   0 none, 1 PackBits, 2 group 3, 4 group 4,
//                          5 deflate, 6 JPEG, 7 LZW (default 1)
//   --bmp-format=F         1 to 7 (default 6, 24 bits)
//   --quality=Q            JPEG quality (default 80)
//
// Library, keyword and design files come from the settings file in the
// user's folder; files that do not exist there are taken from the System and
// Samples folders beside the program.

#include "compiledlog/CorvObject.h"
#include "platform/Numeric.h"
#include "compiledlog/LogExport.h"
#include "compiler/CompileDataFile.h"
#include "foundation/ProgramFolders.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "platform/FileRead.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <exception>

namespace {

struct ExportRequest {
    bool wanted = false;
    bool bad = false;
    TLogExportOptions options;
    int dpi = 0;
};

// Takes the --export options out of the arguments.
QStringList TakeExportOptions(const QStringList& all, ExportRequest& request)
{
    QStringList rest;
    for (const QString& a : all) {
        if (!a.startsWith(QLatin1String("--"))) {
            rest << a;
            continue;
        }
        const int eq = a.indexOf(QLatin1Char('='));
        const QString key = a.mid(2, eq < 0 ? -1 : eq - 2);
        const QString value = eq < 0 ? QString() : a.mid(eq + 1);
        bool ok = true;
        TLogExportOptions& o = request.options;
        if (key == QLatin1String("export")) {
            request.wanted = PictureFormatFromName(value, o.format);
            ok = request.wanted;
        } else if (key == QLatin1String("export-file")) {
            o.fileName = value;
        } else if (key == QLatin1String("export-dpi")) {
            ok = plat::TextToInt(value, request.dpi);
        } else if (key == QLatin1String("entire-log")) {
            o.entireLog = true;
        } else if (key == QLatin1String("page")) {
            ok = plat::TextToInt(value, o.page);
            o.page -= 1;
        } else if (key == QLatin1String("header")) {
            ok = plat::TextToInt(value, o.headerKind);
        } else if (key == QLatin1String("footer")) {
            ok = plat::TextToInt(value, o.footerKind);
        } else if (key == QLatin1String("tiff-compression")) {
            ok = plat::TextToInt(value, o.tiffCompression);
        } else if (key == QLatin1String("bmp-format")) {
            ok = plat::TextToInt(value, o.bmpPixelFormat);
        } else if (key == QLatin1String("quality")) {
            ok = plat::TextToInt(value, o.jpegQuality);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "corvane_logrender: unknown or bad option %s\n", qPrintable(a));
            request.bad = true;
        }
    }
    return rest;
}

QString ExtensionOf(TPictureFormat f)
{
    switch (f) {
    case TPictureFormat::Bmp: return QStringLiteral("bmp");
    case TPictureFormat::Jpeg: return QStringLiteral("jpg");
    case TPictureFormat::Png: return QStringLiteral("png");
    case TPictureFormat::Tiff: return QStringLiteral("tif");
    case TPictureFormat::Wmf: return QStringLiteral("wmf");
    case TPictureFormat::Emf: return QStringLiteral("emf");
    case TPictureFormat::Html: return QStringLiteral("html");
    }
    return QString();
}

void useShippedWhenMissing(QString& setting, const QString& shipped)
{
    if (setting.isEmpty() || !QFileInfo::exists(setting))
        setting = shipped;
}

// Writes every page of a compiled log as "<base> page <n>.png", or its
// export when one was asked for; 0 when all was written.
int RenderPages(const QString& log, const QString& outFolder, const QString& base, int dpi,
                const ExportRequest& exportRequest)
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
    if (exportRequest.wanted) {
        TLogExportOptions o = exportRequest.options;
        o.resolution = exportRequest.dpi > 0 ? exportRequest.dpi : dpi;
        o.quiet = true;
        if (o.fileName.isEmpty())
            o.fileName = QDir(outFolder).filePath(base + QLatin1Char('.') + ExtensionOf(o.format));
        const TExportOutcome r = ExportLogPicture(renderer, o);
        if (!r.ok)
            return 1;
        for (const QString& f : r.files)
            std::printf("Exported: %s\n", qPrintable(f));
        return 0;
    }
    const int pages = renderer.PageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            page = renderer.RenderPage(i, dpi, false);
        const QString png = QDir(outFolder).filePath(QStringLiteral("%1 page %2.png").arg(base).arg(i + 1));
        if (page.isNull()) {
            std::fprintf(stderr, "Unable to write page %d: %s\n", i + 1, qPrintable(renderer.LastError()));
            return 1;
        }
        // Through the safe writer: a page never replaces a device or a pipe
        // that happens to bear its name, and a failure leaves the old page.
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QString why;
        if (!page.save(&buffer, "PNG") || !plat::WriteFileSafely(png, encoded, &why)) {
            std::fprintf(stderr, "Unable to write page %d: %s\n", i + 1,
                         qPrintable(why.isEmpty() ? renderer.LastError() : why));
            return 1;
        }
        std::printf("Page %d: %s\n", i + 1, qPrintable(png));
    }
    return 0;
}

int Run(const QStringList& allArgs)
{
    ExportRequest exportRequest;
    const QStringList args = TakeExportOptions(allArgs, exportRequest);
    if (exportRequest.bad)
        return 2;
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: corvane_logrender DATAFILE OUTPUT-FOLDER [DESIGN] [DPI] [SCALE] [--export=FORMAT ...]\n"
                             "       corvane_logrender LOG.qnt OUTPUT-FOLDER [DPI] [--export=FORMAT ...]\n");
        return 2;
    }
    const QString input = args[1];
    const QString outFolder = args[2];
    // A device or a pipe named as the input would be read without end.
    if (QString why; QFileInfo::exists(input) && !plat::IsRegularFile(input, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    const bool compiledLog = QFileInfo(input).suffix().compare(QLatin1String("qnt"), Qt::CaseInsensitive) == 0;
    const int dpiArg = compiledLog ? 3 : 4;
    const int dpi = args.size() > dpiArg ? plat::TextToIntOr(args[dpiArg], 0) : 96;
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
        return RenderPages(input, outFolder, base, dpi, exportRequest);

    if (args.size() > 5 && plat::TextToFloatOr(args[5], 0) > 0)
        gLogSettings.CompileScale = plat::TextToFloatOr(args[5], 0);
    const QString design = args.size() > 3 && !args[3].isEmpty() ? args[3] : gLogSettings.FilesFormat;
    // A device or a pipe named as the input would be read without end.
    if (QString why; QFileInfo::exists(design) && !plat::IsRegularFile(design, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    const QString log = QDir(outFolder).filePath(base + QStringLiteral(".qnt"));
    std::printf("Compiling %s with %s\n", qPrintable(input), qPrintable(design));
    TCompileOutcome r = CompileDataFile(input, log, design);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message));
        return 1;
    }
    if (!r.notes.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(r.notes));
    std::printf("Compiled log: %s\n", qPrintable(log));
    const int rendered = RenderPages(log, outFolder, base, dpi, exportRequest);
    // Lines of the data file that were passed over leave the log without
    // them: the run does not end as a clean one.
    return rendered != 0 ? rendered : r.passedLines > 0 ? 3 : 0;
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
