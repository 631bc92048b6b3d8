// Parses a generated data file of one million curve rows into the column
// store and compiles it with a one-curve design; reports the parse speed in
// MB/s, the compile speed in rows/s and the peak memory of the process.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <sys/resource.h>

#include "compiler/BinaryData.h"
#include "compiler/CompileDataFile.h"
#include "compiler/CompileSettings.h"
#include "compiler/TextToBinary.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "platform/Screen.h"

namespace {

// With a step of 0.01 the last row lies at -9999.99, just inside the -10000 of the SETUP line in
// WriteData; a change to one needs a look at the other.
constexpr int kRows = 1000000;

// Rows gather in a buffer that goes to the file whenever it passes 1 MiB, so making the input adds
// little to the peak memory reported later.
QString WriteData(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("million.dat"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray chunk;
    chunk += "SETUP:\t0\t-10000\r\nCURVE:\tGAMMA\r\n";
    for (int i = 0; i < kRows; ++i) {
        // Row 100 becomes "-1.00", a tab and "53.993", from 50 + 40 * sin(0.1). The values swing
        // between 10 and 90, within the 0 to 100 scale of the design.
        chunk += QByteArray::number(-i * 0.01, 'f', 2) + '\t' + QByteArray::number(50 + 40 * std::sin(i * 0.001), 'f', 3) + "\r\n";
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    chunk += "END-DATA:\r\nEND-LOG:\r\n";
    // Writes the rows left since the last flush together with the end markers.
    f.write(chunk);
    return path;
}

// The ENTNAME is the name of the curve that WriteData writes; the two must stay the same.
QString WriteDesign(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("one-curve.ldfx"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LDFX><LDFX_HEADER><PAGEHEIGHT>11</PAGEHEIGHT>"
            "<PAGEWIDTH>8.5</PAGEWIDTH></LDFX_HEADER><BODY><CURVE>"
            "<LOCATION LEFT=\"1\" TOP=\"0\" RIGHT=\"3\" BOTTOM=\"1\" LOCID=\"0\"/><ENTNAME>GAMMA</ENTNAME>"
            "<Border>true</Border><MIN>0</MIN><MAX>100</MAX>"
            "<HORZGRID><PLOT>true</PLOT></HORZGRID><VERTGRID><PLOT>true</PLOT></VERTGRID>"
            "</CURVE></BODY></LDFX>\r\n");
    return path;
}

// On Linux ru_maxrss is in kilobytes and is the highest value since the process began. It never
// falls, so it also covers the making of the inputs and any benchmark run earlier.
double PeakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The folder is declared first because both paths are made in it, and its destructor removes the
// files.
struct Files {
    QTemporaryDir dir;
    QString data;
    QString design;
    Files()
    {
        data = WriteData(dir);
        design = WriteDesign(dir);
        InitProgramFolders();
        OpenSettingsFile();
        LoadSettings();
        // These paths are set after LoadSettings so that loaded values can't replace them.
        gLogSettings.FilesKeyWords = QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/Corvane.Key");
        gLogSettings.FilesVectorPatterns = dir.filePath(QStringLiteral("Tarnwick.Pat"));
        gLogSettings.FilesVectorSymbols = dir.filePath(QStringLiteral("Tarnwick.Sym"));
        QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/Tarnwick.Pat"), gLogSettings.FilesVectorPatterns);
        QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/Tarnwick.Sym"), gLogSettings.FilesVectorSymbols);
    }
};

// The inputs are made once, on the first call. Both benchmarks call this before their timed loop,
// which keeps that work out of the figures.
Files& files()
{
    static Files f;
    return f;
}

void BM_ParseMillionCurveRows(benchmark::State& state)
{
    Files& f = files();
    const double bytes = double(QFileInfo(f.data).size());
    for (auto _ : state) {
        TBinaryData store(true, 0, 0, 0, 0, 0);
        TTextToBinary parser(f.data, &store);
        parser.Convert();
        if (parser.ErrorCode != 0)
            state.SkipWithError("parse failed");
    }
    // kIsRate divides the total of all iterations by the elapsed time, hence the factor of
    // iterations().
    state.counters["MB/s"] = benchmark::Counter(bytes / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file MB"] = bytes / 1e6;
    state.counters["peak RSS MB"] = PeakMegabytes();
}

void BM_CompileMillionCurveRows(benchmark::State& state)
{
    Files& f = files();
    for (auto _ : state) {
        // Starts from the text file each time, so the rate includes reading it, and writes to the
        // same output path.
        TCompileOutcome r = CompileDataFile(f.data, f.dir.filePath(QStringLiteral("million.qnt")), f.design);
        if (!r.ok)
            state.SkipWithError(r.message.toStdString().c_str());
    }
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak RSS MB"] = PeakMegabytes();
}

} // namespace

BENCHMARK(BM_ParseMillionCurveRows)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CompileMillionCurveRows)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_UNATTENDED", "1");
    QTemporaryDir home;
    // The environment is set before QApplication is made, since Qt picks its platform there.
    qputenv("HOME", home.path().toLocal8Bit());
    plat::Screen::pin(96, 1920, 1080);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
