#include "FuzzSupport.h"

#include "compiledlog/CorvObject.h"
#include "compiler/BinaryData.h"
#include "compiler/CompileDataFile.h"
#include "compiler/CompileSettings.h"
#include "foundation/RasterSymbols.h"
#include "platform/Responder.h"
#include "platform/Screen.h"
#include "support/TestSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace fuzz {

namespace {

// Answers every message with its default; FUZZ_VERBOSE prints them.
class QuietResponder : public plat::Responder {
public:
    plat::Answer ask(const plat::Message& m) override
    {
        if (verbose)
            std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return m.defaultAnswer;
    }
    bool verbose = false;
};

QuietResponder gResponder;
std::unique_ptr<QTemporaryDir> gHome;
// Never destroyed: libFuzzer leaves through exit(), after which Qt's
// application object cannot be torn down safely.
QApplication* gApp = nullptr;
QString gWork;

void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (gResponder.verbose || type == QtFatalMsg)
        std::fprintf(stderr, "qt: %s\n", qPrintable(text));
}

} // namespace

void Init()
{
    if (gApp)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_UNATTENDED", "1");
    gHome = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvane-fuzz-XXXXXX"));
    // FUZZ_KEEP leaves the folder behind to look at what a harness wrote.
    gHome->setAutoRemove(qEnvironmentVariableIsEmpty("FUZZ_KEEP"));
    const QByteArray home = gHome->path().toLocal8Bit();
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    plat::Screen::pin(96, 1920, 1080);
    static int argc = 1;
    static char name[] = "corvane-fuzz";
    static char* argv[] = {name, nullptr};
    gApp = new QApplication(argc, argv);
    gResponder.verbose = !qEnvironmentVariableIsEmpty("FUZZ_VERBOSE");
    plat::SetResponder(&gResponder);
    qInstallMessageHandler(QuietQtMessages);

    gWork = gHome->path() + QStringLiteral("/work");
    QDir().mkpath(gWork);
    // The libraries and the default design are copies of the shipped ones,
    // so a harness that writes a library of its own never touches them.
    testsupport::LoadTestSettings(gHome->path() + QStringLiteral("/libraries"));
    CreateProgramRasterSymbols();
    // Pictures the data files name by a path relative to themselves or to
    // the current folder, as a batch run from the data file's folder finds
    // them.
    QDir::setCurrent(gWork);
    const QString pictures = SourceFile("tests/fuzz/data/pictures");
    for (const QString& picture : QDir(pictures).entryList(QDir::Files))
        QFile::copy(pictures + QLatin1Char('/') + picture, gWork + QLatin1Char('/') + picture);
}

QString WorkFolder()
{
    return gWork;
}

QString WriteInput(const char* name, const std::uint8_t* data, std::size_t size)
{
    const QString path = gWork + QLatin1Char('/') + QLatin1String(name);
    QFile f(path);
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

QString SourceFile(const char* path)
{
    return QStringLiteral(CORVANE_SOURCE_DIR "/") + QLatin1String(path);
}

void RenderLog(const QString& fileName, int maxPages, int dpi)
{
    corv_object renderer;
    renderer.FileName = fileName;
    try {
        if (!renderer.OpenCompiledLog())
            return;
    }
    FUZZ_REFUSED
    if (renderer.Size() == 0)
        return;
    // RenderPage lays the pages out and reports a log it cannot divide.
    renderer.RenderPage(0, dpi, false);
    const int pages = renderer.PageCount();
    if (gResponder.verbose)
        std::fprintf(stderr, "render: %d pages, %lld bytes %s\n", pages, static_cast<long long>(renderer.Size()),
                     qPrintable(renderer.LastError()));
    for (int i = 1; i < std::min(pages, maxPages - 1); ++i)
        renderer.RenderPage(i, dpi, false);
    if (pages > 1 && maxPages > 1)
        renderer.RenderPage(pages - 1, dpi, false);
}

void CompileAndRender(const QString& dataFile, const QString& design, int maxPages)
{
    const QString log = gWork + QStringLiteral("/compiled.qnt");
    TCompileOutcome outcome;
    try {
        TBinaryData store(true, 0, 0, 0, 0, 0);
        outcome = ParseDataFile(store, dataFile);
        if (outcome.ok) {
            // A log within the program's bounds but longer than the fuzz
            // limit is a legitimate long job, not a fault: it is checked
            // against the bounds and not compiled.
            const double scale = CurrentCompileSettings().scale;
            const bool inBounds = CheckLogDepthRange(store.TopDepth, store.BottomDepth, scale).isEmpty();
            if (inBounds && scale > 0 && std::fabs(store.TopDepth - store.BottomDepth) / scale > kFuzzLogInches)
                return;
            outcome = CompileStoreToLog(store, dataFile, log, design);
        }
    } catch (const std::exception& e) {
        outcome.ok = false;
        outcome.message = QString::fromStdString(e.what());
    }
    if (gResponder.verbose)
        std::fprintf(stderr, "compile: %s %s\n", outcome.ok ? "ok" : "refused", qPrintable(outcome.message));
    if (outcome.ok)
        RenderLog(log, maxPages);
    QFile::remove(log);
}

} // namespace fuzz
