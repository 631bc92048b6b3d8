// corvane_logrender: compiles a data file with a log design into a compiled
// log and writes its pages as PNG pictures. The README's run command uses it
// when there is no display. Given a compiled log (.qnt) instead, it only
// writes that log's pages (or its export).
//
//   corvane_logrender DATAFILE OUTPUT-FOLDER [DESIGN] [DPI] [SCALE]
//   corvane_logrender LOG.qnt OUTPUT-FOLDER [DPI]
//
// DPI is a whole number of pixels per inch from 1 to 2400 (96 when not
// given); SCALE is the depth units per inch of paper (the settings' COMPILE
// "Scale" when not given or empty), written with '.' as the decimal point.
// A number option that does not read or lies beyond its bounds is refused
// by name with exit code 2. Any other failure is written to standard error
// and ends the run with a non-zero exit code; a data file with lines that
// were passed over, with cells of number columns that hold no number (or
// no whole number where one is read), or with texts holding letters a
// compiled log cannot keep (all named on standard error), is compiled and
// rendered, and the run ends with 3.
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
//   --quality=Q            JPEG quality, 1 to 100 (default 80)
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
#include "platform/ToolArguments.h"
#include "platform/ToolHelp.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <exception>
#include <limits>

namespace {

// The tool's arguments, form by form, as its --help lists them.
QList<plat::ToolForm> Forms()
{
    using namespace plat;
    const ToolArg dpi = WholeArg(QStringLiteral("DPI"), kMinExportDpi, kMaxExportDpi, 96);
    const ToolArg folder = FolderWrittenArg(QStringLiteral("OUTPUT-FOLDER"), QStringLiteral("the page pictures and the compiled log"));
    ToolArg design = FileReadArg(QStringLiteral("DESIGN"), QStringLiteral("log design (.ldfx)"), true);
    design.emptyMeans = QStringLiteral("the design of the settings");
    ToolArg scale = RealArg(QStringLiteral("SCALE"), kMinScale, kMaxScale, 100);
    scale.emptyMeans = QStringLiteral("the settings' COMPILE Scale");
    const ToolArg log = FileReadArg(QStringLiteral("LOG.qnt"), QStringLiteral("compiled log (.qnt)"));
    const QList<ToolArg> exportArgs{
        Option(ChoiceArg(QStringLiteral("--export"), PictureFormatWords(), QStringLiteral("the picture's format"), false),
               QStringLiteral("FORMAT"), true),
        Option(FileWrittenArg(QStringLiteral("--export-file"), QStringLiteral("the picture (.bmp, .jpg, .png, .tif, .wmf, .emf, .html; "
                                                                      "default OUTPUT-FOLDER/<name>.<format>)"), true),
               QStringLiteral("PATH"), true),
        Option(WholeArg(QStringLiteral("--export-dpi"), kMinExportDpi, kMaxExportDpi, 96), QStringLiteral("N"), true),
        FlagArg(QStringLiteral("--entire-log"), QStringLiteral("the whole log as one strip (raster formats)")),
        Option(WholeArg(QStringLiteral("--page"), 1, std::numeric_limits<int>::max(), 1), QStringLiteral("N"), true),
        Option(WholeArg(QStringLiteral("--header"), 0, 2, 1), QStringLiteral("K"), true),
        Option(WholeArg(QStringLiteral("--footer"), 0, 2, 1), QStringLiteral("K"), true),
        Option(CodeArg(QStringLiteral("--tiff-compression"), {0, 1, 2, 4, 5, 6, 7}, 1), QStringLiteral("C"), true),
        Option(WholeArg(QStringLiteral("--bmp-format"), 1, 7, 6), QStringLiteral("F"), true),
        Option(WholeArg(QStringLiteral("--quality"), 1, 100, 80), QStringLiteral("Q"), true)};
    return {ToolForm{{FileReadArg(QStringLiteral("DATAFILE"), QStringLiteral("data file (.dat)")), folder, design, dpi, scale}},
            ToolForm{{log, folder, dpi}},
            ToolForm{QList<ToolArg>{log, folder, dpi} + exportArgs}};
}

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
        QString why;
        TLogExportOptions& o = request.options;
        if (key == QLatin1String("export")) {
            request.wanted = PictureFormatFromName(value, o.format);
            ok = request.wanted;
        } else if (key == QLatin1String("export-file")) {
            o.fileName = value;
        } else if (key == QLatin1String("export-dpi")) {
            ok = plat::ToolArgumentInt(QStringLiteral("--export-dpi"), value, kMinExportDpi, kMaxExportDpi,
                                       request.dpi, why);
        } else if (key == QLatin1String("entire-log")) {
            o.entireLog = true;
        } else if (key == QLatin1String("page")) {
            ok = plat::ToolArgumentInt(QStringLiteral("--page"), value, 1, std::numeric_limits<int>::max(), o.page, why);
            o.page -= ok ? 1 : 0;
        } else if (key == QLatin1String("header")) {
            ok = plat::ToolArgumentInt(QStringLiteral("--header"), value, 0, 2, o.headerKind, why);
        } else if (key == QLatin1String("footer")) {
            ok = plat::ToolArgumentInt(QStringLiteral("--footer"), value, 0, 2, o.footerKind, why);
        } else if (key == QLatin1String("tiff-compression")) {
            ok = plat::ToolArgumentCode(QStringLiteral("--tiff-compression"), value, {0, 1, 2, 4, 5, 6, 7},
                                        o.tiffCompression, why);
        } else if (key == QLatin1String("bmp-format")) {
            ok = plat::ToolArgumentInt(QStringLiteral("--bmp-format"), value, 1, 7, o.bmpPixelFormat, why);
        } else if (key == QLatin1String("quality")) {
            ok = plat::ToolArgumentInt(QStringLiteral("--quality"), value, 1, 100, o.jpegQuality, why);
        } else {
            ok = false;
        }
        if (!ok) {
            if (why.isEmpty())
                std::fprintf(stderr, "corvane_logrender: unknown or bad option %s\n", qPrintable(a));
            else
                std::fprintf(stderr, "corvane_logrender: %s\n", qPrintable(why));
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
        // The export draws every page it writes itself and fails by the
        // name of a picture it cannot draw.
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
    const auto pageName = [&](int i) { return QDir(outFolder).filePath(QStringLiteral("%1 page %2.png").arg(base).arg(i + 1)); };
    // Every page's name is checked before the first page is written.
    for (int i = 0; i < pages; ++i) {
        if (QString why; !plat::CheckWritableTarget(pageName(i), nullptr, &why)) {
            std::fprintf(stderr, "corvane_logrender: %s\n", qPrintable(why));
            return 1;
        }
    }
    int status = 0;
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            page = renderer.RenderPage(i, dpi, false);
        const QString png = pageName(i);
        // A page drawn without a picture it holds (gone, damaged, not a
        // file) is written, and the run names the picture and ends with a
        // status that is not 0.
        if (!page.isNull() && !renderer.PictureFailures().isEmpty()) {
            std::fprintf(stderr, "Page %d was drawn without a picture: %s\n", i + 1,
                         qPrintable(renderer.PictureFailures().join(QLatin1Char(' '))));
            status = 1;
        }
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
    return status;
}

int Run(const QStringList& allArgs)
{
    if (plat::ArgumentsAskForHelp(allArgs.mid(1))) {
        std::fputs(qPrintable(plat::ToolHelpText(QStringLiteral("corvane_logrender"), Forms())), stdout);
        return 0;
    }
    const QString tool = QStringLiteral("corvane_logrender");
    const auto refuse = [&tool](const QString& why) {
        std::fputs(qPrintable(plat::ToolRefusalText(tool, Forms(), why)), stderr);
        return 2;
    };
    if (QString why; !plat::CheckToolOptions(Forms(), allArgs.mid(1), why))
        return refuse(why);
    ExportRequest exportRequest;
    const QStringList args = TakeExportOptions(allArgs, exportRequest);
    if (exportRequest.bad)
        return 2;
    if (args.size() < 3)
        return refuse(QStringLiteral("the input and the output folder must be given."));
    const QString input = args[1];
    const QString outFolder = args[2];
    const bool compiledLog = QFileInfo(input).suffix().compare(QLatin1String("qnt"), Qt::CaseInsensitive) == 0;
    const int dpiArg = compiledLog ? 3 : 4;
    int dpi = 96;
    if (QString why; args.size() > dpiArg && !plat::ToolArgumentInt(QStringLiteral("DPI"), args[dpiArg], kMinExportDpi, kMaxExportDpi, dpi, why))
        return refuse(why);
    // An empty SCALE is one not given, as an empty DESIGN is.
    double scale = 0;
    const bool scaleGiven = !compiledLog && args.size() > 5 && !args[5].trimmed().isEmpty();
    if (QString why; scaleGiven && !plat::ToolArgumentReal(QStringLiteral("SCALE"), args[5], {kMinScale, kMaxScale}, scale, why))
        return refuse(why);
    // The files and the folder the command line names are checked before
    // anything is read or written: a pipe or a device is never opened, and
    // a refused name ends the run before anything of it is written.
    {
        QString why;
        const QString design = compiledLog || args.size() <= 3 ? QString() : args[3];
        const bool ok = plat::ToolInputFile(input, why) && (design.isEmpty() || plat::ToolInputFile(design, why)) &&
                        plat::ToolOutputFolder(outFolder, why) &&
                        (!exportRequest.wanted || exportRequest.options.fileName.isEmpty() ||
                         plat::ToolOutputFile(LogExportFileName(exportRequest.options.format, exportRequest.options.fileName), why));
        if (!ok) {
            std::fprintf(stderr, "corvane_logrender: %s\n", qPrintable(why));
            return 1;
        }
    }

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

    if (scaleGiven)
        gLogSettings.CompileScale = scale;
    const QString design = args.size() > 3 && !args[3].isEmpty() ? args[3] : gLogSettings.FilesFormat;
    // A device or a pipe named as the input would be read without end.
    if (QString why; QFileInfo::exists(design) && !plat::IsRegularFile(design, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    const QString log = QDir(outFolder).filePath(base + QStringLiteral(".qnt"));
    if (QString why; !plat::CheckWritableTarget(log, nullptr, &why)) {
        std::fprintf(stderr, "corvane_logrender: %s\n", qPrintable(why));
        return 1;
    }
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
    // Lines and cells of the data file that were passed over leave the log
    // without them, texts too long are cut and letters a log cannot keep are
    // drawn as "?": the run does not end as a clean one.
    return rendered != 0 ? rendered : r.passedLines > 0 || r.lostAnything ? 3 : 0;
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
