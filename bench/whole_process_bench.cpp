// The whole processes of the data path beside pandas.read_csv of the same
// rows, each run in the same sitting on the same files (the machine may be
// shared, so each pair is run back to back, interleaved, and the median of
// the runs is reported):
//   compile  `corvane_logrender DATA OUT DESIGN 96 SCALE` of a curve file of
//            1,000,000 rows and of 10,000,000 rows, the sample
//            design, the scale chosen so that the log is one page: the
//            compiled log and its one page picture
//   imports  999,998 rows of a depth and three curves as a delimited text
//            file, a dBASE table, a workbook and a LAS file, each imported
//            into a data file by `corvane_import FILE --dat OUT.dat` (the LAS
//            file by `corvane_las FILE --dat OUT.dat`)
// pandas.read_csv reads the same rows as text: the compile's data lines, the
// imports' delimited text. The figures are processor time (user and system)
// and wall time of the whole process, with its peak resident memory; the
// goal is a ratio to pandas of at most 1.
//
// CORVANE_BENCH_RUNS=N sets the runs of each case (5; the 10M-row compile
// at most 3), CORVANE_BENCH_NO_10M=1 leaves the 10M-row compile out.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSteps.h"

namespace {

// A page holds at most 1,000,000 rows, its title row and the import's
// first empty row among them.
constexpr long kImportRows = 999998;

// The depth and three curves of row i, as the text files give them.
void CurveRow(long i, double v[4])
{
    v[0] = double(i) * 0.01;
    v[1] = 50 + 40 * std::sin(double(i) * 0.001);
    v[2] = 2.2 + 0.3 * std::cos(double(i) * 0.0007);
    v[3] = double(i % 1000) * 0.125;
}

template <class Line>
bool WriteLines(const QString& path, const QByteArray& head, long rows, Line line, const QByteArray& tail = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk = head;
    char buf[160];
    for (long i = 0; i < rows; ++i) {
        chunk.append(buf, line(i, buf, sizeof buf));
        if (chunk.size() > (1 << 22)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    chunk += tail;
    return f.write(chunk) == chunk.size();
}

bool WriteCsv(const QString& path)
{
    return WriteLines(path, {}, kImportRows, [](long i, char* b, std::size_t n) {
        double v[4];
        CurveRow(i, v);
        return std::snprintf(b, n, "%.2f,%.3f,%.4f,%.3f\r\n", v[0], v[1], v[2], v[3]);
    });
}

bool WriteLas(const QString& path)
{
    const QByteArray head = "~VERSION INFORMATION\r\n VERS.   2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\r\n"
                            " WRAP.   NO  : ONE LINE PER DEPTH STEP\r\n~WELL INFORMATION\r\n"
                            " STRT.M  0.00 : START DEPTH\r\n STOP.M  9999.99 : STOP DEPTH\r\n"
                            " STEP.M  0.01 : STEP\r\n NULL.   -999.25 : NULL VALUE\r\n WELL.   BENCH 1 : WELL\r\n"
                            "~CURVE INFORMATION\r\n DEPT.M : DEPTH\r\n GR.API : GAMMA\r\n RHOB.G/C3 : DENSITY\r\n"
                            " CAL.MM : CALIPER\r\n~ASCII\r\n";
    return WriteLines(path, head, kImportRows, [](long i, char* b, std::size_t n) {
        double v[4];
        CurveRow(i, v);
        return std::snprintf(b, n, "%.2f %.3f %.4f %.3f\r\n", v[0], v[1], v[2], v[3]);
    });
}

// A dBASE III table of four numeric fields (N 12.4).
bool WriteDbf(const QString& path)
{
    constexpr int kFields = 4, kWidth = 12;
    const int recordSize = 1 + kFields * kWidth;
    QByteArray head(32 + 32 * kFields + 1, '\0');
    head[0] = 0x03;
    head[1] = 126;
    head[2] = 12;
    head[3] = 15;
    auto le = [&](int at, quint32 v, int bytes) {
        for (int k = 0; k < bytes; ++k)
            head[at + k] = char((v >> (8 * k)) & 0xFF);
    };
    le(4, quint32(kImportRows), 4);
    le(8, quint32(head.size()), 2);
    le(10, quint32(recordSize), 2);
    static const char* const names[kFields] = {"DEPTH", "GAMMA", "DENSITY", "CALIPER"};
    for (int k = 0; k < kFields; ++k) {
        char* d = head.data() + 32 + 32 * k;
        std::memcpy(d, names[k], std::strlen(names[k]));
        d[11] = 'N';
        d[16] = char(kWidth);
        d[17] = 4;
    }
    head[32 + 32 * kFields] = 0x0D;
    return WriteLines(
        path, head, kImportRows,
        [](long i, char* b, std::size_t n) {
            double v[4];
            CurveRow(i, v);
            return std::snprintf(b, n, " %12.4f%12.4f%12.4f%12.4f", v[0], v[1], v[2], v[3]);
        },
        QByteArray(1, '\x1A'));
}

// The compile's curve file: SETUP, one CURVE section, the rows, the ends.
bool WriteCurveData(const QString& path, long rows)
{
    const QByteArray head = "SETUP:\t0\t-" + QByteArray::number(rows / 100 + 1) + "\r\nCURVE:\tGAMMA\r\n";
    return WriteLines(
        path, head, rows,
        [](long i, char* b, std::size_t n) {
            return std::snprintf(b, n, "%.2f\t%.3f\r\n", -double(i) * 0.01, 50 + 40 * std::sin(double(i) * 0.001));
        },
        "END-DATA:\r\nEND-LOG:\r\n");
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Figures {
    std::vector<double> cpu, wall, peak;
    bool failed = false;
    std::string why;
    void add(const benchsteps::ProgramRun& r)
    {
        if (!r.ran || r.status != 0) {
            failed = true;
            why = r.ran ? "exit status " + std::to_string(r.status) : "did not run";
            return;
        }
        cpu.push_back(r.cpu);
        wall.push_back(r.wall);
        peak.push_back(r.peakMb);
    }
};

const char* kPandas = "/usr/bin/python3";

bool HavePandas()
{
    const benchsteps::ProgramRun r = benchsteps::RunProgram({kPandas, "-c", "import pandas"});
    return r.ran && r.status == 0;
}

int failures = 0;

// The case and pandas on the same rows, interleaved, `runs` times each.
void Compare(const char* what, int runs, const std::vector<std::string>& ours,
             const std::vector<std::string>& pandasArgs, bool pandas, double fileMb)
{
    Figures a, p;
    for (int i = 0; i < runs && !a.failed; ++i) {
        a.add(benchsteps::RunProgram(ours));
        if (pandas)
            p.add(benchsteps::RunProgram(pandasArgs));
    }
    if (a.failed) {
        std::printf("%-34s FAILED (%s): %s\n", what, a.why.c_str(), ours[0].c_str());
        ++failures;
        return;
    }
    const double cpu = Median(a.cpu), wall = Median(a.wall), peak = Median(a.peak);
    std::printf("%-34s cpu %6.3f s  wall %6.3f s  peak %7.1f MB (%.1fx the file)", what, cpu, wall, peak,
                fileMb > 0 ? peak / fileMb : 0.0);
    if (pandas && !p.failed) {
        const double pc = Median(p.cpu), pw = Median(p.wall);
        std::printf("   pandas.read_csv cpu %6.3f s  wall %6.3f s   ratio cpu %.2f wall %.2f   goal <= 1%s\n", pc, pw,
                    cpu / pc, wall / pw, cpu <= pc ? "" : "   (short)");
    } else {
        std::printf("   (pandas is not installed: measured alone)\n");
    }
}

double FileMb(const QString& path) { return double(QFileInfo(path).size()) / (1024.0 * 1024.0); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, qEnvironmentVariableIntValue("CORVANE_BENCH_RUNS") > 0
                                     ? qEnvironmentVariableIntValue("CORVANE_BENCH_RUNS")
                                     : 5);
    const bool tenMillion = qEnvironmentVariableIntValue("CORVANE_BENCH_NO_10M") == 0;
    QTemporaryDir dir;
    qputenv("HOME", dir.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_UNATTENDED", "1");
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
    const std::string logrender = (bin + QStringLiteral("corvane_logrender")).toStdString();
    const std::string import = (bin + QStringLiteral("corvane_import")).toStdString();
    const std::string las = (bin + QStringLiteral("corvane_las")).toStdString();
    const std::string design = CORVANE_SOURCE_DIR "/resources/Samples/lithology1.ldfx";
    auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    auto s = [](const QString& q) { return q.toStdString(); };
    const bool pandas = HavePandas();
    std::printf("whole processes beside pandas.read_csv of the same rows (median of %d interleaved runs each)\n", runs);

    struct Compile {
        const char* what;
        long rows;
        const char* file;
    };
    std::vector<Compile> compiles{{"compile 1M rows, one page", 1000000, "rows1M.dat"}};
    if (tenMillion)
        compiles.push_back({"compile 10M rows, one page", 10000000, "rows10M.dat"});
    for (const Compile& c : compiles) {
        const QString data = path(c.file);
        if (!WriteCurveData(data, c.rows)) {
            std::printf("%s: the data file was not written\n", c.what);
            return 1;
        }
        // The sample design's body is about six inches high: the depth over
        // five inches keeps the log to one page.
        const std::string scale = std::to_string(c.rows / 100 / 5 + 1);
        const QString out = path("pages");
        QDir().mkpath(out);
        Compare(c.what, c.rows > kImportRows ? std::min(runs, 3) : runs, {logrender, s(data), s(out), design, "96", scale},
                {kPandas, "-c",
                 "import sys, pandas; pandas.read_csv(sys.argv[1], sep='\\t', header=None, skiprows=2, nrows=int(sys.argv[2]))",
                 s(data), std::to_string(c.rows)},
                pandas, FileMb(data));
        QFile::remove(data);
    }

    const QString csv = path("rows.csv"), dbf = path("rows.dbf"), lasFile = path("rows.las");
    if (!WriteCsv(csv) || !WriteDbf(dbf) || !WriteLas(lasFile)) {
        std::printf("the import files were not written\n");
        return 1;
    }
    const std::vector<std::string> pandasCsv{kPandas, "-c", "import sys, pandas; pandas.read_csv(sys.argv[1], header=None)",
                                             s(csv)};
    const std::string page = "MULTICURVE:Curves"; // a depth and three curves
    Compare("import 1M rows, delimited text", runs, {import, s(csv), "--dat", s(path("csv.dat")), "--page", page},
            pandasCsv, pandas, FileMb(csv));
    Compare("import 1M rows, dBASE table", runs, {import, s(dbf), "--dat", s(path("dbf.dat")), "--page", page},
            pandasCsv, pandas, FileMb(dbf));
    // The workbook is the imported rows exported by the tool.
    const QString book = path("rows.xlsx");
    const benchsteps::ProgramRun made = benchsteps::RunProgram({import, s(path("csv.dat")), "--xlsx", s(book)});
    if (made.ran && made.status == 0 && QFileInfo::exists(book))
        Compare("import 1M rows, workbook", runs, {import, s(book), "--dat", s(path("xlsx.dat"))}, pandasCsv, pandas,
                FileMb(book));
    else {
        std::printf("%-34s FAILED: the workbook was not written\n", "import 1M rows, workbook");
        ++failures;
    }
    Compare("import 1M rows, LAS", runs, {las, s(lasFile), "--dat", s(path("las.dat"))}, pandasCsv, pandas,
            FileMb(lasFile));
    double load[3] = {};
    if (getloadavg(load, 3) > 0)
        std::printf("load average during the run: %.1f on %ld processors\n", load[0], sysconf(_SC_NPROCESSORS_ONLN));
    return failures ? 1 : 0;
}
