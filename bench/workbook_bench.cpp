// Workbooks through the data editor's spreadsheet import and export:
//
// - a workbook of 1,000,000 cells (four sheets of 125,000 rows of two
//   columns, plus the setup sheet) read and imported into a document:
//   target a few seconds and a few hundred MB at the peak;
// - a data file of many Multi-Curve sections exported as a workbook (as
//   `corvane_import DATA --xlsx`): 32,000 sections took 48 s and 2.2 GB
//   while sheet names grew with the count of sections; target well under a
//   second per 10,000 sections;
// - a workbook of 2,000 sheets of one empty part each read and imported:
//   the zip's directory was walked once per sheet (24 s of processor time);
//   target under 1 s;
// - two sheets of 330,000 rows of five cells, every cell one 27-character
//   shared string (a 262 KB file), imported and written as a data file (as
//   `corvane_import BOOK.xlsx --dat OUT.dat`): 1.1 GB and 15 s while every
//   cell copied the string; target a peak under 4x the data file + 64 MB.
#include <benchmark/benchmark.h>

#include "BenchMemory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/XLExport.h"
#include "platform/Workbook.h"

#include <cstdio>
#include <malloc.h>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A workbook of its setup sheet alone: a borehole from 0 to `bottom`.
plat::Workbook BookWithSetup(const char* bottom)
{
    plat::Workbook book;
    book.sheets.push_back({QStringLiteral("SETUPGRD"),
                           {{"Start Depth", "Ending Depth", "Easting", "Northing", "Elevation"}, {"0", bottom, "1", "2", "3"}},
                           {}});
    return book;
}

// SETUPGRD and `sheets` curve sheets of `rows` rows (depth and value).
QString MakeWorkbook(int sheets, int rows)
{
    const QString file = folder().filePath(QStringLiteral("cells_%1x%2.xlsx").arg(sheets).arg(rows));
    if (QFile::exists(file))
        return file;
    plat::Workbook book = BookWithSetup("-1000");
    for (int s = 0; s < sheets; ++s) {
        plat::WorkbookSheet sheet{QStringLiteral("CRV_GRID_C%1").arg(s), {{"Depth", "Value"}}, {}};
        sheet.rows.reserve(size_t(rows) + 1);
        for (int r = 0; r < rows; ++r)
            sheet.rows.push_back({QString::number(-r * 0.01, 'f', 2), QString::number(r % 997 + 0.5)});
        book.sheets.push_back(std::move(sheet));
    }
    plat::WriteWorkbook(file, book);
    return file;
}

void BM_ImportWorkbookCells(benchmark::State& state)
{
    state.SetLabel("goal: under 5 s and 600 MB at the peak");
    const int sheets = 4;
    const int rows = int(state.range(0)) / (2 * sheets);
    const QString file = MakeWorkbook(sheets, rows);
    const double before = benchmem::ResidentMegabytes();
    double seconds = 0, resident = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TDataDocument doc;
        TXLImport xl(file, &doc);
        if (!xl.ImportWorkbook()) {
            state.SkipWithError(qPrintable(xl.OpenError));
            return;
        }
        seconds = double(t.nsecsElapsed()) / 1e9;
        resident = benchmem::ResidentMegabytes() - before;
        benchmark::DoNotOptimize(doc.PageCount());
    }
    state.counters["cells"] = double(state.range(0));
    state.counters["file KB"] = double(QFile(file).size()) / 1024.0;
    state.counters["import s"] = seconds;
    state.counters["held MB"] = resident;
    state.counters["peak MB"] = benchmem::PeakMegabytes();
    if (seconds > 5 || benchmem::PeakMegabytes() > 600)
        state.SkipWithError("over the target: 5 s and 600 MB at the peak");
}
BENCHMARK(BM_ImportWorkbookCells)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportMultiCurveSections(benchmark::State& state)
{
    state.SetLabel("goal: well under 1 s per 10,000 sections");
    QStringList lines{QStringLiteral("SETUP:\t0\t-100\t0\t0\t0")};
    for (int i = 0; i < state.range(0); ++i)
        lines << QStringLiteral("MULTICURVE:\tA\tB") << QStringLiteral("0\t1\t2") << QStringLiteral("-10\t3\t4")
              << QStringLiteral("END-DATA:");
    lines << QStringLiteral("END-LOG:");
    const QString out = folder().filePath(QStringLiteral("sections.xlsx"));
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TDataDocument doc;
        ReadDataLines(doc, lines);
        QString error;
        if (!ExportDocumentsToWorkbook({{QStringLiteral("many"), &doc}}, false, false, true, false, out, error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        seconds = double(t.nsecsElapsed()) / 1e9;
    }
    state.counters["read and export s"] = seconds;
    state.counters["peak MB"] = benchmem::PeakMegabytes();
}
BENCHMARK(BM_ExportMultiCurveSections)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadManySheets(benchmark::State& state)
{
    state.SetLabel("goal: read and import under 1 s");
    const int sheets = int(state.range(0));
    const QString file = folder().filePath(QStringLiteral("sheets_%1.xlsx").arg(sheets));
    if (!QFile::exists(file)) {
        plat::Workbook book = BookWithSetup("-100");
        for (int s = 1; s < sheets; ++s)
            book.sheets.push_back({QStringLiteral("CRV_GRID_C%1").arg(s), {}, {}});
        plat::WriteWorkbook(file, book);
    }
    double readSeconds = 0, seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        plat::Workbook book;
        QString error;
        if (!plat::ReadWorkbook(file, book, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        readSeconds = double(t.nsecsElapsed()) / 1e9;
        TDataDocument doc;
        TXLImport xl(file, &doc);
        if (!xl.ImportWorkbook()) {
            state.SkipWithError(qPrintable(xl.OpenError));
            return;
        }
        seconds = double(t.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(doc.PageCount());
    }
    state.counters["file KB"] = double(QFile(file).size()) / 1024.0;
    state.counters["read s"] = readSeconds;
    state.counters["read and import s"] = seconds;
    if (seconds > 1)
        state.SkipWithError("over the target: 1 s to read and import");
}
BENCHMARK(BM_ReadManySheets)->Arg(2000)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportSharedStrings(benchmark::State& state)
{
    state.SetLabel("goal: a peak under target MB (4x the data file + 64 MB)");
    const int rows = int(state.range(0));
    const QString file = folder().filePath(QStringLiteral("shared_%1.xlsx").arg(rows));
    if (!QFile::exists(file)) {
        plat::Workbook book = BookWithSetup("-100");
        const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz0");
        for (const char* name : {"LTH_GRID_A", "LTH_GRID_B"}) {
            plat::WorkbookSheet sheet{QString::fromLatin1(name), {{"Top", "Base", "Lithology", "Contact", "Description"}}, {}};
            sheet.rows.reserve(size_t(rows) + 1);
            for (int r = 0; r < rows; ++r)
                sheet.rows.push_back({text, text, text, text, text});
            book.sheets.push_back(std::move(sheet));
        }
        plat::WriteWorkbook(file, book);
        book = {};
        malloc_trim(0); // the peak below is the import's, not the making's
    }
    const QString out = folder().filePath(QStringLiteral("shared_%1.dat").arg(rows));
    double seconds = 0, peak = 0, importPeak = 0;
    for (auto _ : state) {
        benchmem::PeakMeter meter;
        QElapsedTimer t;
        t.start();
        {
            TDataDocument doc;
            TXLImport xl(file, &doc);
            if (!xl.ImportWorkbook()) {
                state.SkipWithError(qPrintable(xl.OpenError));
                return;
            }
            importPeak = meter.peakAbove();
            if (!WriteDataFile(doc, out, true)) {
                state.SkipWithError("the data file could not be written");
                return;
            }
        }
        seconds = double(t.nsecsElapsed()) / 1e9;
        peak = meter.peakAbove();
    }
    const double dataMB = double(QFile(out).size()) / (1024.0 * 1024.0);
    state.counters["file KB"] = double(QFile(file).size()) / 1024.0;
    state.counters["data file MB"] = dataMB;
    state.counters["import and write s"] = seconds;
    state.counters["import peak MB"] = importPeak;
    state.counters["peak MB"] = peak;
    state.counters["target MB"] = 4 * dataMB + 64;
    std::fprintf(stderr, "BM_ImportSharedStrings: data file %.1f MB, import peak %.1f MB, peak %.1f MB, %.2f s\n",
                 dataMB, importPeak, peak, seconds);
    if (peak > 4 * dataMB + 64)
        state.SkipWithError("over the target: a peak of 4x the data file + 64 MB");
}
BENCHMARK(BM_ImportSharedStrings)->Arg(330'000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
