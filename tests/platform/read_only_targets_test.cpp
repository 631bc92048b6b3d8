// Every writer goes through the one writer: each program's save and export
// of a file named on its command line, each output of a batch run and the
// program's own files (its settings, its execution log). Pointed at a
// read-only file (mode 0444, in a folder the user may write), a link to one
// or a pipe, each refuses it by name, within a limit of the test's own (a
// writer that waits on the pipe is ended and named), and leaves it as it
// was, with no other file beside it (no backup, no temporary file), whoever
// runs the program (root included: a writer called in the test's own process
// runs with the permission bits applied); pointed at a link to a file on another
// file system, each writes through it, the link staying a link. (Devices
// and loops of links as targets: device_and_pipe_inputs_test.)
#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/FileScanChecks.h"
#include "support/FullTmpfs.h"
#include "support/PermissionsApply.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"
#include "support/WriterCallScan.h"

#include "compiledlog/CorvObject.h"
#include "compiledlog/DeviceServices.h"
#include "dataeditor/DataCompile.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/LasExport.h"
#include "design/DesignList.h"
#include "design/LdfFile.h"
#include "foundation/LibraryEdits.h"
#include "foundation/LibraryIndex.h"
#include "foundation/LibraryError.h"
#include "foundation/PatternLibrary.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "foundation/SymbolLibrary.h"
#include "foundation/Utils.h"
#include "platform/Bytes.h"
#include "platform/IniFile.h"
#include "shell/BatchList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <sys/stat.h>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

const QString kCorpus = QStringLiteral(CORVANE_SOURCE_DIR "/tests/fuzz/corpus/");
const QString kSamples = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/");
const QString kCompiledLog = QStringLiteral(CORVANE_SOURCE_DIR "/tests/fuzz/corpus/compiled_log/legacy_axis_fine_interval.qnt");
const QString kBatchSample = QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat");
const QByteArray kOld = "an older file that must stay as it is\r\n";
// How long one writer may take before it is taken to wait on its target.
constexpr int kLimitMs = 90000;

struct Writer {
    QString program;
    QStringList args; // OUT: the target's path; DIR: its folder
    QString target;   // the target's path: DIR/..., or HOME/... for the program's own files
    // The functions that call the one writer which this row drives, as
    // "file: Function" (the writer-call scan's names).
    QStringList drives;
    QByteArray batch{}; // Corvane7: the batch file (OUT and IN replaced), run as DIR/Job.txt
    bool ownFile = false; // the program's own file: the run goes on without it
    // A writer called in this process instead of a program: true when it
    // wrote, else false with its message in `errors`.
    std::function<bool(const QString& target, QString& errors)> write{};
    // What the target holds before the writer runs (a library for the
    // library writers, which refuse any other file for what it is).
    QByteArray old = kOld;
};

enum class Target { ReadOnly, LinkToReadOnly, Pipe, LinkToAnotherFileSystem };

struct Ran {
    bool finished = false;
    int exitCode = -1;
    QString errors;
};

QString Expand(QString s, const QString& dir, const QString& home, const QString& in)
{
    s.replace(QStringLiteral("DIR"), dir);
    s.replace(QStringLiteral("HOME"), home);
    s.replace(QStringLiteral("IN/"), in + QLatin1Char('/'));
    return s;
}

Ran RunWriter(const Writer& w, const QString& dir, const QString& home, const QString& in, const QString& target)
{
    QStringList args;
    for (const QString& a : w.args)
        args << Expand(QString(a).replace(QStringLiteral("OUT"), target), dir, home, in);
    if (!w.batch.isEmpty()) {
        QByteArray batch = w.batch;
        batch.replace("OUT", QFile::encodeName(target)).replace("IN/", QFile::encodeName(in) + '/');
        batch.replace("DIR/", QFile::encodeName(dir) + '/');
        WriteBytes(dir + QStringLiteral("/Job.txt"), batch);
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY", "CORVANE_UNATTENDED"})
        env.remove(QString::fromLatin1(v));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CORVANE_SCREEN"), QStringLiteral("1920x1080@96"));
    env.insert(QStringLiteral("CORVANE_NO_PRINTER"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(CORVANE_BINARY_DIR "/bin/") + w.program, args);
    Ran r;
    if (!p.waitForStarted(10000))
        return r;
    r.finished = p.waitForFinished(kLimitMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(10000);
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}

ino_t Inode(const QString& path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

unsigned Mode(const QString& path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

bool IsLink(const QString& path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsPipe(const QString& path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

dev_t Device(const QString& path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(0);
}

// Files a writer left beside `name` in `dir`: its temporary files (hidden
// names) and, with `backups`, backups ("name.~ext", "~name").
QStringList Leftovers(const QString& dir, bool backups = true)
{
    QStringList left;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('~')) ||
            (backups && name.contains(QLatin1String(".~"))))
            left << name;
    return left;
}

// The writer's temporary files of the one target: ".<name>.~..." beside it.
QStringList TemporariesOf(const QString& target)
{
    const QFileInfo info(target);
    return QDir(info.absolutePath())
        .entryList({QLatin1Char('.') + info.fileName() + QStringLiteral(".~*")}, QDir::Files | QDir::Hidden | QDir::System);
}

const QString kSystem = QStringLiteral("HOME/Documents/Corvane 7/System/");

// A library of records 0 to 1000, record `marked` holding one segment.
QByteArray Library(int recordSize, int marked)
{
    QByteArray bytes(1001 * recordSize, '\0');
    QByteArray record;
    if (recordSize == kPatternRecordSize) {
        TPatternRecord p;
        p.count = 1;
        p.cellWidth = p.cellHeight = 4;
        p.segments[0] = TPatternSegment{0, 0, 4, 4};
        record = p.toBytes();
    } else {
        TSymbolRecord s;
        s.count = 1;
        s.segments[0] = TSymbolSegment{-5, -5, 5, 5};
        record = s.toBytes();
    }
    return bytes.replace(qsizetype(marked) * recordSize, recordSize, record);
}

// A writer called here: false with its message when it threw.
Writer CalledWriter(const char* name, const QString& target, const QStringList& drives,
                    std::function<void(const QString&)> write)
{
    Writer w{QString::fromLatin1(name), {}, target, drives};
    w.write = [write](const QString& t, QString& errors) {
        try {
            write(t);
            return true;
        } catch (const std::exception& e) {
            errors = ExceptionMessage(e);
            return false;
        }
    };
    return w;
}

// A writer called here that says what went wrong through the message layer:
// false with what it said when it did not write, or said anything.
Writer ToldWriter(const char* name, const QString& target, const QStringList& drives,
                  std::function<bool(const QString&)> write)
{
    return CalledWriter(name, target, drives, [write](const QString& t) {
        test::ScopedRecordingResponder said;
        const bool written = write(t);
        QStringList told;
        for (const plat::Message& m : said.messages)
            told << m.text;
        if (!written || !told.isEmpty())
            throw std::runtime_error(told.join(QLatin1Char('\n')).toStdString());
    });
}

// A library writer called here, the target holding a library.
Writer LibraryWriter(const char* name, const QString& target, const QStringList& drives, int recordSize,
                     std::function<void(const QString&)> write)
{
    Writer w = CalledWriter(name, target, drives, std::move(write));
    w.old = Library(recordSize, 3);
    return w;
}

// Another library beside the target, for the writers that take records from one.
QString SourceLibraryBeside(const QString& target, int recordSize)
{
    const QString source = QFileInfo(target).absolutePath() + (recordSize == kPatternRecordSize
                                                                   ? QStringLiteral("/source.pat")
                                                                   : QStringLiteral("/source.sym"));
    WriteBytes(source, Library(recordSize, 7));
    return source;
}

// Every way the library windows and the library objects write a library.
std::vector<Writer> LibraryWriters()
{
    const QString sym = QStringLiteral("DIR/lib.sym"), pat = QStringLiteral("DIR/lib.pat");
    const QString whole = QStringLiteral("foundation/LibraryEdits.cpp: WriteWholeLibrary");
    const QString asked = QStringLiteral("foundation/LibraryEdits.cpp: LibraryWriteProblem");
    constexpr int kSym = kSymbolRecordSize, kPat = kPatternRecordSize;
    const auto edited = [](const QString& target) {
        // Edit says at once when the library cannot be written; OK saves.
        if (const QString problem = LibraryWriteProblem(target); !problem.isEmpty())
            throw ELibraryError(problem);
    };
    return {
        LibraryWriter("the symbol editor", sym, {asked, whole}, kSym,
                      [edited](const QString& t) {
                          edited(t);
                          SaveSymbolRecord(t, 5, TSymbolRecord::fromBytes(Library(kSym, 3).mid(3 * kSym, kSym)));
                      }),
        LibraryWriter("the pattern editor", pat, {asked, whole}, kPat,
                      [edited](const QString& t) {
                          edited(t);
                          SavePatternRecord(t, 5, TPatternRecord::fromBytes(Library(kPat, 3).mid(3 * kPat, kPat)));
                      }),
        LibraryWriter("symbol_object::WriteSymbol", sym, {"foundation/SymbolLibrary.cpp: symbol_object::symbol_object", whole}, kSym,
                      [](const QString& t) {
                          symbol_object lib(t);
                          lib.ReadSymbol(3);
                          lib.WriteSymbol(5);
                      }),
        LibraryWriter("pattern_object::WritePattern", pat, {"foundation/PatternLibrary.cpp: pattern_object::pattern_object", whole}, kPat,
                      [](const QString& t) {
                          pattern_object lib(t);
                          lib.ReadPattern(3);
                          lib.WritePattern(5);
                      }),
        LibraryWriter("MoveSymbolRange", sym, {whole}, kSym, [](const QString& t) { MoveSymbolRange(t, 3, 3, 9); }),
        LibraryWriter("ImportSymbolRange", sym, {whole}, kSym,
                      [](const QString& t) { ImportSymbolRange(SourceLibraryBeside(t, kSym), t, 7, 7, 9); }),
        LibraryWriter("ImportPatternRange", pat, {whole}, kPat,
                      [](const QString& t) { ImportPatternRange(SourceLibraryBeside(t, kPat), t, 7, 7, 9); }),
        LibraryWriter("CopyLibraryFile (Save As)", sym, {"foundation/LibraryEdits.cpp: CopyLibraryFile"}, kSym,
                      [](const QString& t) {
                          if (const QString problem = CopyLibraryFile(SourceLibraryBeside(t, kSym), t); !problem.isEmpty())
                              throw ELibraryError(problem);
                      }),
    };
}

// A design of the layout before 2001: its count, the two header heights and
// one record of 161 bytes, a line in the first header.
QByteArray OlderDesign()
{
    plat::ByteWriter w;
    w.u16(1);
    w.real48(2.0);
    w.real48(-1.0); // no second header
    w.u8(etHeaderLine);
    for (const double edge : {0.5, 1.0, 3.5, 1.0})
        w.real48(edge);
    w.u8(dsHeader1);
    for (const double end : {0.5, 1.0, 3.5, 1.0})
        w.real48(end);
    w.i16(2);
    w.i32(0x0000FF);
    QByteArray bytes = w.data();
    return bytes.leftJustified(2 + 6 + 6 + 161, '\0');
}

std::vector<Writer> Writers()
{
    const QString page = kCorpus + QStringLiteral("page_print/four_shapes.qw6");
    const QString data = kCorpus + QStringLiteral("data_file/borehole1.dat");
    const QString renderer = QStringLiteral("corvane_logrender");
    const QString textLines = QStringLiteral("platform/TextCodec.cpp: WriteTextLines");
    const QString compiledLog = QStringLiteral("compiledlog/FileObject.cpp: file_object::SaveIfChanged");
    const QString pageSave = QStringLiteral("pagelayout/QWPage.cpp: TQWPage::WriteDocument");
    const QString picture = QStringLiteral("compiledlog/LogExport.cpp: Encode");
    const QString metafile = QStringLiteral("compiledlog/LogMfObject.cpp: logmf_object::WriteMetafile");
    const auto exported = [&](const QString& kind) {
        if (kind == QLatin1String("wmf") || kind == QLatin1String("emf"))
            return QStringList{metafile};
        if (kind == QLatin1String("html")) // the page, and a picture of each page
            return QStringList{textLines, picture, QStringLiteral("compiledlog/LogExport.cpp: ExportHtmlTable")};
        return QStringList{picture};
    };
    std::vector<Writer> rows = {
        {"corvane_import", {data, "--xlsx", "OUT"}, "DIR/out.xlsx", {"platform/Workbook.cpp: WriteWorkbook"}},
        {"corvane_import", {kCorpus + "keyword_file/Corvane.Key", "--tab2004", "OUT"}, "DIR/out.tab", {textLines}},
        {"corvane_import", {"IN/old.txt", "--key", "OUT", "--edition", "99"}, "DIR/out.key", {textLines}},
        {"corvane_las", {kCorpus + "las_file/wrapped.las", "--dat", "OUT"}, "DIR/out.dat",
         {"dataeditor/DataFile.cpp: WriteDataFile"}},
        {"corvane_design", {kSamples + "lithology1.ldfx", "OUT"}, "DIR/out.ldfx", {"design/DesignList.cpp: SaveDesignDocument"}},
        {renderer, {data, "DIR"}, "DIR/borehole1.qnt", {compiledLog, "tools/logrender/main.cpp: Run"}},
        {renderer, {data, "DIR"}, "DIR/borehole1 page 1.png", {"tools/logrender/main.cpp: RenderPages"}},
        {"pagenfold_doc", {page, "--resave", "OUT"}, "DIR/out.qw6", {pageSave}},
        {"pagenfold_doc", {page, "--png", "OUT"}, "DIR/out.png", {"pagelayout/QWDocTool.cpp: RunPageDocTool"}},
        {"pagenfold_doc", {page, "--export", "OUT"}, "DIR/out.emf", {"pagelayout/QWPageOutput.cpp: ExportPage"}},
        {"pagenfold_doc", {page, "--print-pdf", "OUT"}, "DIR/out.pdf", {"pagelayout/QWPageOutput.cpp: PrintPageToPdf"}},
        {"pagenfold_doc", {"--script", kCorpus + "page_script/shapes.txt", "--save", "OUT"}, "DIR/out.qw6", {pageSave}},
        {"pagenfold_plot", {kCorpus + "plot_file/lines.gm6", "--png", "OUT"}, "DIR/out.png",
         {"plotfile/PlotTool.cpp: RunPlotTool"}},
    };
    // The log renderer's exports, one for each kind it writes.
    for (const char* kind : {"bmp", "jpeg", "png", "tiff", "wmf", "emf", "html"})
        rows.push_back({renderer, {data, "DIR", QStringLiteral("--export=") + kind, "--export-file=OUT"},
                        QStringLiteral("DIR/out.") + kind, exported(QString::fromLatin1(kind))});
    // A batch run's outputs, each alone in its run.
    const QByteArray dataLine = "DATAFILE=IN/Well-A.dat\r\n";
    // Each output is asked of the writer first, whether it may be made.
    const QString asked = QStringLiteral("shell/Commands.cpp: TCommands::CanCreateFile");
    for (const auto& [key, name, drives] : std::vector<std::tuple<QByteArray, QString, QStringList>>{
             {"SAVEFILE", "Well-A.qnt", {asked, compiledLog}},
             {"PNG", "Well-A.png", {asked, picture}},
             {"TIFF", "Well-A.tif", {asked, picture}},
             {"JPEG", "Well-A.jpg", {asked, picture}},
             {"BITMAP", "Well-A.bmp", {asked, picture}},
             {"EMF", "Well-A.emf", {asked, metafile}},
             {"WMF", "Well-A.wmf", {asked, metafile}},
             {"HTMLFILE", "Well-A.html", {asked, textLines, picture}},
             {"DEBUG", "Report.txt", {asked, "shell/Commands.cpp: TCommands::AppendDebugEntry"}}})
        rows.push_back({"Corvane7", {"BATCH=DIR/Job.txt"}, "DIR/" + name, drives, dataLine + key + "=OUT\r\n"});
    // The program's own files: the execution log, written by every run, and
    // the settings files, written by the one settings writer (a batch run
    // keeps its settings to itself, so the writer is called here).
    const QByteArray run = dataLine + "SAVEFILE=DIR/Well-A.qnt\r\n";
    rows.push_back({"Corvane7",
                    {"BATCH=DIR/Job.txt"},
                    kSystem + "Corvane7.LOG",
                    {"foundation/ProgramFolders.cpp: CreateExecutionLog", "foundation/ProgramFolders.cpp: LogLine"},
                    run,
                    true});
    Writer settings{"IniFile::save", {}, kSystem + "Corvane 7.ini", {"platform/IniFile.cpp: IniFile::save"}};
    settings.write = [](const QString& target, QString& errors) {
        plat::IniFile ini(target);
        const bool written = ini.WriteString(QStringLiteral("Compile"), QStringLiteral("Top Depth"), QStringLiteral("12.5"));
        errors = ini.lastError();
        return written;
    };
    rows.push_back(settings);
    for (Writer& w : LibraryWriters())
        rows.push_back(std::move(w));
    // The library windows' other files: the index picture of a library and
    // the raster symbols.
    rows.push_back(CalledWriter("SaveLibraryIndexBitmap", QStringLiteral("DIR/index.bmp"),
                                {"foundation/LibraryIndex.cpp: SaveLibraryIndexBitmap"}, [](const QString& t) {
                                    SaveLibraryIndexBitmap(t, SourceLibraryBeside(t, kSymbolRecordSize), true, 10, 6.0);
                                }));
    rows.push_back(CalledWriter("TBMPList::SaveToFile", QStringLiteral("DIR/raster.sym"),
                                {"foundation/RasterSymbols.cpp: TBMPList::SaveToFile"}, [](const QString& t) {
                                    TBMPList list;
                                    QImage bitmap(64, 64, QImage::Format_Mono);
                                    bitmap.fill(1);
                                    list.AddBitmap(QStringLiteral("Gravel"), bitmap);
                                    list.SaveToFile(t);
                                }));
    // The viewer's page size, written into the compiled log's header.
    Writer pageSize = CalledWriter("corv_object::PatchFileHeader", QStringLiteral("DIR/log.qnt"),
                                   {"compiledlog/CorvObject.cpp: corv_object::PatchFileHeader"}, [](const QString& t) {
                                       corv_object log(NoDeviceLibraries());
                                       log.FileName = t;
                                       if (!log.OpenCompiledLog())
                                           throw std::runtime_error(log.LastError().toStdString());
                                       log.header.PageHeight = 14;
                                       log.header.PageWidth = 8.25;
                                       log.PatchFileHeader();
                                   });
    pageSize.old = ReadBytes(kCompiledLog);
    rows.push_back(pageSize);
    // The page setup's header written into the design, of either kind; what
    // it says goes through the message layer.
    for (const auto& [design, drives] : std::vector<std::pair<QString, QString>>{
             {kSamples + "lithology1.ldfx", "foundation/XmlNodes.cpp: XmlSaveFile"},
             {kCorpus + "ldf_design/every_type_2005.ldf", "design/LdfFile.cpp: WriteLdfHeader"}}) {
        Writer header = ToldWriter("WriteDesignHeader", "DIR/design." + QFileInfo(design).suffix(), {drives},
                                   [](const QString& t) {
                                       QString name = t;
                                       TXLDFHeader h;
                                       if (!ReadDesignHeader(name, h))
                                           return false;
                                       h.pageHeight += 1;
                                       return WriteDesignHeader(t, h);
                                   });
        header.old = ReadBytes(design);
        rows.push_back(header);
    }
    // The designer's Save: the preview picture beside the design.
    rows.push_back(ToldWriter("SavePreviewImage", QStringLiteral("DIR/design.preview.jpg"),
                              {"design/DesignList.cpp: SavePreviewImage"}, [](const QString& t) {
                                  TBaseList nothingDrawn(true);
                                  return SavePreviewImage(QFileInfo(t).absolutePath() + QStringLiteral("/design.ldfx"),
                                                          nothingDrawn);
                              }));
    // The data editor's Compile (the batch list's compile writes through the
    // same function), and its LAS export.
    rows.push_back(ToldWriter("CompileDocumentToFile", QStringLiteral("DIR/well.qnt"),
                              {"dataeditor/DataCompile.cpp: CompileStoreToFile"}, [](const QString& t) {
                                  const QString data = QFileInfo(t).absolutePath() + QStringLiteral("/well.dat");
                                  WriteBytes(data, "SETUP:\t0\t-100\t0\t0\t0\r\nCURVE:\tGAMMA\r\n-10\t5\r\n-30\t7\r\n"
                                                   "END-DATA:\r\nEND-LOG:\r\n");
                                  // The libraries and keywords the compile reads: copies of the shipped ones.
                                  const TLogEdRecord kept = gLogSettings;
                                  if (!testsupport::LoadTestSettings(QFileInfo(t).absolutePath() + QStringLiteral("/system")))
                                      throw std::runtime_error("the shipped libraries were not found");
                                  gLogSettings.CompileScale = 50;
                                  gLogSettings.CompilePositiveDepth = false;
                                  TDataDocument doc;
                                  ReadDataFile(doc, data);
                                  const bool compiled = CompileDocumentToFile(doc, QFileInfo(data).absolutePath(), t);
                                  gLogSettings = kept;
                                  return compiled;
                              }));
    rows.push_back(ToldWriter("TLASExport", QStringLiteral("DIR/out.las"), {"dataeditor/LasExport.cpp: TLASExport::CloseFile"},
                              [](const QString& t) {
                                  TLASExport las(t, 2, 2);
                                  if (!las.SetDepthGrid(QStringLiteral("-999.25"), true, 2, QStringLiteral("M"), 1, 1, 0))
                                      return false;
                                  las.AddPageData({QStringLiteral("0"), QStringLiteral("1")}, nullptr,
                                                  {QStringLiteral("12.5"), QStringLiteral("1")}, true);
                                  las.WriteVersionSection(true);
                                  las.WriteWellSection({});
                                  TDataRec depth, gamma;
                                  gamma.ColumnName = QStringLiteral("GR");
                                  gamma.ColumnWidth = 7;
                                  return las.WriteCurvesAndData({depth, gamma}) && las.CloseFile();
                              }));
    // The batch list window's Save.
    rows.push_back(CalledWriter("WriteBatchListFile", QStringLiteral("DIR/list.btc"),
                                {"shell/BatchList.cpp: WriteBatchListFile"},
                                [](const QString& t) { WriteBatchListFile(t, TBatchList(1)); }));
    // An older design converted in place when it is opened (one line in the
    // first header), its backup beside it.
    Writer converted = ToldWriter("ConvertOldLdf", QStringLiteral("DIR/old.ldf"), {"design/LdfConvert.cpp: ConvertOldLdf"},
                                  [](const QString& t) { return ConvertOldLdf(t, t); });
    converted.old = OlderDesign();
    rows.push_back(converted);
    // The database export's copies of its pictures into the output folder.
    rows.push_back(ToldWriter("CopyFileChecked", QStringLiteral("DIR/picture.png"), {"foundation/Utils.cpp: CopyFileChecked"},
                              [](const QString& t) {
                                  const QString source = QFileInfo(t).absolutePath() + QStringLiteral("/source.png");
                                  WriteBytes(source, "a picture in the database's folder");
                                  CopyFileChecked(source, t, plat::kPictureRead);
                                  return true;
                              }));
    return rows;
}

const char* Describe(Target t)
{
    switch (t) {
    case Target::ReadOnly: return "a read-only file";
    case Target::LinkToReadOnly: return "a link to a read-only file";
    case Target::Pipe: return "a pipe";
    case Target::LinkToAnotherFileSystem: return "a link to a file on another file system";
    }
    return "";
}

// A folder on another file system than `here` that this process may write:
// one the machine has (a tmpfs such as /dev/shm), else a tmpfs mounted for
// the test. Empty, with the reason, when there is none.
class OtherFileSystem {
public:
    explicit OtherFileSystem(const QString& here, const QString& mountPoint)
    {
        const dev_t own = Device(here);
        for (const QString& base : {QStringLiteral("/dev/shm"), QStringLiteral("/run/shm"), QStringLiteral("/var/tmp"),
                                    QStringLiteral("/tmp"), QDir::homePath()}) {
            if (!QFileInfo(base).isDir() || Device(base) == own)
                continue;
            auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/corvane-far-XXXXXX"));
            if (dir->isValid() && Device(dir->path()) != own) {
                m_dir = std::move(dir);
                m_path = m_dir->path();
                return;
            }
        }
        m_tmpfs = std::make_unique<test::FullTmpfs>(mountPoint, "64m");
        if (m_tmpfs->mounted())
            m_path = mountPoint;
        else
            m_why = QStringLiteral("no folder of this machine lies on another file system than %1 and may be written, "
                                   "and no tmpfs can be mounted (%2)")
                        .arg(here, m_tmpfs->why());
    }
    QString path() const { return m_path; }
    QString why() const { return m_why; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::FullTmpfs> m_tmpfs;
    QString m_path;
    QString m_why;
};

class WritersTable : public ::testing::TestWithParam<Target> {};

} // namespace

TEST_P(WritersTable, EveryWriterRefusesWhatItMayNotReplaceAndWritesThroughALinkToAnotherFileSystem)
{
    const Target kind = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString in = root.filePath(QStringLiteral("in"));
    ASSERT_TRUE(QDir().mkpath(in));
    QByteArray table;
    for (int i = 1; i <= 20; ++i)
        table += QStringLiteral("KEYWORD%1\t%2/3.0/16777215/0\t100\r\n").arg(i, 3, 10, QLatin1Char('0')).arg(i % 30 + 1).toLatin1();
    WriteBytes(in + QStringLiteral("/old.txt"), table);
    ASSERT_TRUE(QFile::copy(kBatchSample, in + QStringLiteral("/Well-A.dat")));
    std::unique_ptr<OtherFileSystem> other;
    if (kind == Target::LinkToAnotherFileSystem) {
        other = std::make_unique<OtherFileSystem>(root.path(), root.filePath(QStringLiteral("mounted")));
        if (other->path().isEmpty())
            GTEST_SKIP() << "links to another file system not tried: " << other->why().toStdString();
    }

    int n = 0;
    for (const Writer& w : Writers()) {
        if (!w.write && !QFile::exists(QStringLiteral(CORVANE_BINARY_DIR "/bin/") + w.program)) {
            ADD_FAILURE() << w.program.toStdString() << " is not built";
            continue;
        }
        // A case of its own: its folder and the home the program runs with.
        const QString dir = root.filePath(QStringLiteral("case%1").arg(++n));
        const QString home = dir + QStringLiteral("/home");
        const QString target = Expand(w.target, dir, home, in);
        ASSERT_TRUE(QDir().mkpath(dir) && QDir().mkpath(home));
        if (w.write) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        }
        SCOPED_TRACE(w.program.toStdString() + " " + w.args.join(' ').toStdString() + " " + w.batch.simplified().toStdString() +
                     " onto " + Describe(kind) + " as " + target.toStdString());
        if (w.ownFile) {
            // The program's folders and files as its first run leaves them.
            const Ran first = RunWriter(w, dir, home, in, target);
            ASSERT_TRUE(first.finished && first.exitCode == 0) << "the first run failed: " << first.errors.toStdString();
            ASSERT_TRUE(QFile::remove(target));
        }
        // What the target is, and the file that must stay (or change) behind it.
        QString file = target;
        if (kind == Target::Pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        } else {
            if (kind == Target::LinkToReadOnly)
                file = root.filePath(QStringLiteral("kept%1").arg(n));
            else if (kind == Target::LinkToAnotherFileSystem)
                file = other->path() + QStringLiteral("/far%1").arg(n);
            WriteBytes(file, w.old);
            if (kind != Target::LinkToAnotherFileSystem) {
                ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
            }
            if (file != target) {
                ASSERT_TRUE(QFile::link(file, target));
            }
        }
        const ino_t inode = Inode(file);
        Ran r;
        if (w.write) {
            // As any user: the permission bits hold for root too.
            const test::PermissionsApply asAnyUser;
            r.exitCode = w.write(target, r.errors) ? 0 : 1;
            r.finished = true;
        } else {
            r = RunWriter(w, dir, home, in, target);
        }
        ASSERT_TRUE(r.finished) << w.program.toStdString() << " was still running after " << kLimitMs / 1000
                                << " s: it waits on its target " << target.toStdString();
        if (kind == Target::LinkToAnotherFileSystem) {
            // Written through: the link stays, the file behind it holds the new content.
            EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
            EXPECT_TRUE(IsLink(target));
            EXPECT_NE(ReadBytes(file), w.old);
            EXPECT_GT(ReadBytes(file).size(), 0);
            EXPECT_EQ(TemporariesOf(target), QStringList());
            // (The design's backup of the file it replaced may stand beside the link.)
            if (!w.ownFile) {
                EXPECT_EQ(Leftovers(dir, false), QStringList());
            }
            EXPECT_EQ(Leftovers(other->path()), QStringList());
            continue;
        }
        if (!w.ownFile) {
            EXPECT_NE(r.exitCode, 0) << "the writer says it wrote: " << r.errors.toStdString();
        }
        EXPECT_TRUE(r.errors.contains(target)) << r.errors.toStdString();
        // (The data file's writer says "marked as Read Only", as it always has.)
        static const QRegularExpression readOnly(QStringLiteral("read[- ]only"), QRegularExpression::CaseInsensitiveOption);
        EXPECT_TRUE(kind == Target::Pipe ? r.errors.contains(QLatin1String("not a regular file"))
                                         : r.errors.contains(readOnly))
            << r.errors.toStdString();
        if (kind == Target::Pipe) {
            EXPECT_TRUE(IsPipe(target)) << "the pipe was replaced";
        } else {
            EXPECT_EQ(ReadBytes(file), w.old);
            EXPECT_EQ(Inode(file), inode) << "the read-only file was replaced";
            EXPECT_EQ(Mode(file), 0444u);
            EXPECT_EQ(kind == Target::LinkToReadOnly, IsLink(target));
        }
        EXPECT_EQ(TemporariesOf(target), QStringList());
        if (!w.ownFile) {
            EXPECT_EQ(Leftovers(dir), QStringList()) << "a backup or a temporary file was written";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, WritersTable,
                         ::testing::Values(Target::ReadOnly, Target::LinkToReadOnly, Target::Pipe,
                                           Target::LinkToAnotherFileSystem),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             switch (info.param) {
                             case Target::ReadOnly: return std::string("ReadOnlyFile");
                             case Target::LinkToReadOnly: return std::string("LinkToAReadOnlyFile");
                             case Target::Pipe: return std::string("Pipe");
                             case Target::LinkToAnotherFileSystem: return std::string("LinkToAnotherFileSystem");
                             }
                             return std::string();
                         });

namespace {

// A function and why it needs no row of its own.
struct NotARow {
    QString name;
    QString reason;
};

// The entries of the writer's header that write no file.
const std::vector<NotARow> kEntriesThatWriteNothing = {
    {"ProcessTempFolder", "names the process's temporary folder; writes no file"},
    {"SetSafeWriteRoomForTests", "a test's limit on the writer's room"},
    {"SafeWriteRoomForTests", "reads that limit"},
};

// The functions that call the writer with no row of their own.
const std::vector<NotARow> kNoRow = {
    {"foundation/Settings.cpp: MakeTempFileName",
     "creates an empty work file of a free name in the program's System folder (exclusively) and notes it for "
     "removal at an end that cannot wait for its owner; writes no content; the end table's lost-display rows "
     "(ProgramRun ...WhateverJobRuns) drive its removal"},
    {"pagelayout/QWTempFiles.cpp: ShareTempFile",
     "gives a page's working file a second name in the program's own temporary folder (a hard link, else a copy "
     "through plat::CopyRegularFile, which has rows); driven by Pictures/ClipboardPicture.PastedPicturesShareThePagesBytes"},
    {"foundation/ui/InteractiveResponder.cpp: SaveTargetAccepted",
     "asks the writer's checks of a name typed for a save before the question to replace it, and writes nothing; "
     "the print dialog's name refused for each kind of file is driven in the page program's print-to-file test"},
    {"compiledlog/FileObject.cpp: file_object::commitSpool",
     "puts a large log's spool in the log's place; called only by file_object::SaveIfChanged, which has rows"},
    {"compiledlog/FileObject.cpp: file_object::spill",
     "makes a large log's spool beside the file the writer's checks resolve; the spool takes the log's place only "
     "through file_object::SaveIfChanged, which has rows"},
    {"compiledlog/LogMfObject.cpp: logmf_object::DrawSectionPicture",
     "writes the program's own temporary: a header picture's metafile in the process's temporary folder, removed "
     "once drawn"},
    {"dataeditor/DataFile.cpp: TFileSink", "the sink WriteDataFile writes through, holding its writer; reached only "
                                           "through WriteDataFile, which has a row"},
    {"foundation/Pictures.cpp: writeSafely",
     "reached only through SaveBitmap32AsBmp, SaveBitmap32AsPng, SaveBitmap32AsTiff and SaveBitmap32ByExtension, "
     "which no program calls"},
    {"foundation/RecordLibraryFile.cpp: GrowRecordLibrary",
     "grows a short library; reached only through the library objects' constructors "
     "(symbol_object::symbol_object, pattern_object::pattern_object), which have rows"},
    {"foundation/RasterSymbols.cpp: TBMPList::LoadFromFile",
     "makes an empty raster symbol file where none exists, so never replaces one; the writer's refusals are "
     "TBMPList::SaveToFile's, which has a row"},
    {"pagelayout/QWSymbol.cpp: symbol_object::symbol_object",
     "the writer's check alone, to learn whether a short library may be grown; the growing is GrowRecordLibrary's"},
    {"pagelayout/QWTempFiles.cpp: CopyToTempFile", "writes the program's own temporary (a copy of a placed file)"},
    {"pagelayout/QWTempFiles.cpp: SaveStreamToTempFile", "writes the program's own temporary (a picture held in a page)"},
    {"pagelayout/QWTempFiles.cpp: SaveRangeToTempFile",
     "writes the program's own temporary (an embedded picture's working copy, from the opened document) under a new "
     "name of its own"},
    {"pagelayout/QWTempFiles.cpp: CopyRangeToTempFile",
     "writes the program's own temporary (an embedded picture's working copy, from a document file) under a new name "
     "of its own"},
    {"pagelayout/QWFiler.cpp: (outside any function)",
     "the writer as a parameter's type: TStreamedEmbeddedFiles::WriteStream writes into the document writer "
     "WriteDocument opened, whose rows drive it"},
    {"pagelayout/QWFiler.h: (outside any function)", "the declaration of TStreamedEmbeddedFiles::WriteStream"},
    {"pagelayout/QWFiler.h: TStreamedEmbeddedFiles", "the declaration of TStreamedEmbeddedFiles::WriteStream"},
    {"compiledlog/viewer/CorscopeFrm.cpp: TCorscopeFrm::KeepForRecovery",
     "the end's recovery copy of a compiled log not saved, to a new name in the program's recovery folder "
     "(programend::RecoveryCopyName); ProgramEndInTheEditor.ATerminationSignalKeepsEachListBeingEditedAndACompiled"
     "LogNotSaved drives it"},
    {"compiledlog/viewer/CorscopeFrm.cpp: TCorscopeFrm::TakeRecoveredCopy",
     "writes the program's own temporary: a recovered log's working copy, to the new name MakeTempFileName made "
     "(the recovery copy is only read); ProgramRun.ARecoveredDocumentStaysUnsavedWorkUntilTheUserSavesIt drives it"},
    {"pagelayout/QWUndo.cpp: TUndo::KeepPayload",
     "the page program's undo payloads: files of its own, under names of its own, in its own folder"},
    {"pagelayout/RasterTools.cpp: writeFile", "reached only through SavePngFile and SaveRasterFile, which no program calls"},
    {"plotfile/PlotStream.cpp: file_object::SaveFile",
     "writes a plot file only for a plot object made with a file name; the programs make theirs without one, "
     "to read plot files"},
    {"foundation/ui/QtSettingsLoan.cpp: QtSettingsLoan::QtSettingsLoan",
     "the writer's check of Qt's own settings file before a file, colour or font dialog borrows a copy of it in the "
     "process's temporary folder; OwnFilesTest and OwnFilesWindowTest drive it at a read-only file through File > Open"},
    {"foundation/ui/QtSettingsLoan.cpp: QtSettingsLoan::~QtSettingsLoan",
     "writes the borrowed copy back over Qt's settings file through the one writer, only when the dialog changed it "
     "and the file was not refused; OwnFilesTest and OwnFilesWindowTest drive it at a read-only file"},
    {"shell/Startup.cpp: RunStartupRoutine",
     "the writer's check of the start-up lock (plat::CheckOwnFile), nothing written: QLockFile makes the lock; "
     "OwnFilesTest drives a read-only, an unreadable and a pipe lock"},
    {"compiledlog/viewer/CorscopeExport.cpp: TCorscopeFrm::handOver",
     "notes the picture it hands to the page program for removal at an end that closes no window "
     "(plat::NoteTemporaryFile), nothing written by it: the picture itself is written by the export's own row; "
     "ProgramRunDialogs' lost-display rows of File > Export > To Pagenfold drive its removal"},
    {"compiledlog/viewer/CorscopeFrm.cpp: TCorscopeFrm::~TCorscopeFrm",
     "removes the pictures the viewer handed over and forgets them (plat::ForgetTemporaryFile), nothing written; "
     "ViewerAsUser.HandedOverPicturesAreRemovedWhenTheViewerCloses drives it"},
    {"shell/Startup.cpp: CopyMatchingFiles",
     "copies the shipped system and sample files into the user's folders when the program makes those folders, "
     "so only into a folder it has just made"},
    // Writers a user reaches whose rows need a window, an open design or a
    // server; each writes through the one writer alone, but no test yet drives
    // it at a read-only target.
    {"compiledlog/viewer/CorscopeFrm.cpp: TCorscopeFrm::SaveAs1Click",
     "the viewer's Save As: plat::CopyRegularFile of the open log to the name the file dialog gives, the writer's "
     "message shown; a row needs the viewer window and its file dialog (ViewerWindow.SaveAs* and ViewerAsUser.SaveAs* "
     "drive it onto its own name, a full disk and a log gone from disk, not onto a read-only file)"},
    {"designer/CordraftFrm.cpp: TCordraftFrm::writeNameList",
     "the designer's Save, the name list beside the design, through plat::WriteFileSafely, the writer's reason "
     "shown; a row needs the designer window (DesignerWindow.ANameListThatCannotBeWrittenIsNamed drives it onto "
     "a read-only file)"},
    {"designer/EntLstDlg.cpp: TEntLstDlg::ExportTo",
     "the designer's entity list export, through plat::WriteFileSafely, the writer's message shown; a row needs an "
     "open design whose entities the list shows (an empty list writes an empty file)"},
    {"shell/UpdateCheck.cpp: TUrlGrabber::downloadDoneFile",
     "the update check's download into its download folder, through plat::WriteFileSafely, the writer's message "
     "shown; a row needs a server (UpdateCheckTest has one, and drives no read-only target)"},
};

// The writer's public entries, as its header declares them.
QStringList WriterEntries()
{
    QFile header(sourcescan::SourceRoot() + QStringLiteral("/platform/SafeFile.h"));
    if (!header.open(QIODevice::ReadOnly))
        return {};
    QStringList entries = testsupport::DeclaredEntries(QString::fromUtf8(header.readAll()));
    for (const NotARow& n : kEntriesThatWriteNothing)
        if (!entries.removeOne(n.name))
            ADD_FAILURE() << "The header no longer declares " << n.name.toStdString() << ": take it off the list.";
    return entries;
}

sourcescan::Scan CallsOfTheWriter(const QStringList& folders)
{
    return testsupport::WriterCallScan(folders, WriterEntries());
}

// The calling functions that neither a row drives nor an exception names.
QStringList WithoutARow(const QStringList& callers, const std::vector<Writer>& rows)
{
    QStringList missing;
    for (const QString& f : callers) {
        const bool driven = std::any_of(rows.begin(), rows.end(), [&](const Writer& w) { return w.drives.contains(f); });
        const bool excused = std::any_of(kNoRow.begin(), kNoRow.end(), [&](const NotARow& n) { return n.name == f; });
        if (!driven && !excused)
            missing << f;
    }
    return missing;
}

} // namespace

// Every function outside the platform that calls the one writer is a row of
// the table above, or says why it needs none: a writer added later cannot be
// missed.
TEST(WritersTable, EveryFunctionThatCallsTheWriterIsARowOrHasAReason)
{
    const QStringList entries = WriterEntries();
    ASSERT_TRUE(entries.contains(QStringLiteral("WriteFileSafely")) && entries.contains(QStringLiteral("SafeFileWriter")))
        << "the writer's header was not read: " << entries.join(QStringLiteral(", ")).toStdString();
    QStringList folders = testsupport::ProgramSourceFolders();
    folders.removeAll(QStringLiteral("platform"));
    const auto found = sourcescan::FindAll(sourcescan::SourceRoot(), CallsOfTheWriter(folders));
    const QStringList callers = testsupport::CallingFunctions(found);
    ASSERT_FALSE(callers.isEmpty()) << "no call of the writer found: is the source folder right?";
    const QStringList missing = WithoutARow(callers, Writers());
    EXPECT_TRUE(missing.isEmpty()) << "These functions call the writer with no row in the writers' table (add a row that "
                                      "drives them, or a reason why none is needed):\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
    for (const NotARow& n : kNoRow)
        EXPECT_TRUE(callers.contains(n.name)) << n.name.toStdString() << " no longer calls the writer: take it off the list.";
    // What a row names calls the writer (the platform's own writers included).
    const QStringList everyCaller = testsupport::CallingFunctions(
        sourcescan::FindAll(sourcescan::SourceRoot(), CallsOfTheWriter(testsupport::ProgramSourceFolders())));
    for (const Writer& w : Writers())
        for (const QString& f : w.drives)
            EXPECT_TRUE(everyCaller.contains(f)) << "The row " << w.program.toStdString() << " " << w.target.toStdString()
                                                 << " names " << f.toStdString() << ", which does not call the writer. "
                                                 << "The callers are:\n" << everyCaller.join(QLatin1Char('\n')).toStdString();
}

// A new call of the writer, in a function of its own, a member written in its
// class and a lambda, is found in the function it lies in and wants a row.
TEST(WritersTable, ANewCallOfTheWriterWantsARow)
{
    const QString fixture = QStringLiteral(
        "#include \"platform/SafeFile.h\"\n"
        "namespace exporter {\n"
        "// plat::WriteFileSafely(\"in a comment\") is no call\n"
        "static const char* kNote = \"plat::AppendToFile\";\n"
        "bool ExportTable(const QString& path, const QByteArray& bytes)\n"
        "{\n"
        "    auto write = [&](const QString& p) { return plat::WriteFileSafely(p, bytes); };\n"
        "    return write(path);\n"
        "}\n"
        "class Report {\n"
        "public:\n"
        "    bool save(const QString& path) { plat::SafeFileWriter out(path); return out.open() && out.commit(); }\n"
        "};\n"
        "} // namespace exporter\n"
        "bool Sheet::Store(const QString& p) { return other::CopyRegularFile(p) && plat::CopyRegularFile(p, p, {}); }\n");
    const auto found = testsupport::FindInTree(CallsOfTheWriter, {{QStringLiteral("Export.cpp"), fixture}});
    const QStringList expected = {QStringLiteral("src/Export.cpp: ExportTable"), QStringLiteral("src/Export.cpp: Report::save"),
                                  QStringLiteral("src/Export.cpp: Sheet::Store")};
    EXPECT_EQ(testsupport::CallingFunctions(found), expected) << sourcescan::Describe(found).toStdString();
    EXPECT_EQ(found.size(), 3u) << sourcescan::Describe(found).toStdString();
    EXPECT_EQ(WithoutARow(testsupport::CallingFunctions(found), Writers()), expected);
}
