// Writes every borehole of a project database built in memory (Location and
// the lithology, curve and interval tables with their type tables) as data
// file lines, as the file tree's borehole export does, for projects of 500
// and 4000 boreholes: the time per borehole should stay flat as the project
// grows, since every table is read once and grouped by borehole.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "dataeditor/QnDatWriter.h"
#include "platform/JetDatabase.h"

namespace {

using plat::JetTable;
using plat::JetValue;

// Rows are added by position, so the order of the names here fixes the order of the values in each
// addRow.
JetTable table(const char* name, std::initializer_list<const char*> columns)
{
    JetTable t;
    t.name = QString::fromLatin1(name);
    for (const char* c : columns)
        t.addColumn(QString::fromLatin1(c));
    return t;
}

// Each borehole brings one Location row, 10 lithology, 50 point and 10 interval rows, so 4000
// boreholes make 200,000 point rows while the lines to write per borehole stay alike at both
// sizes.
std::shared_ptr<plat::JetDatabase> Project(int boreholes)
{
    auto db = plat::JetDatabase::Create(QStringLiteral("bench.mdb"));
    JetTable loc = table("Location", {"BhId", "Name", "Easting", "Northing", "Elevation", "TotalDepth", "API",
                                      "Longitude", "Latitude", "Meridian", "Range", "Township", "Section", "Legal",
                                      "Comments"});
    JetTable lith = table("Lithology", {"BhId", "LithTypeId", "Depth1", "Depth2", "Comment"});
    JetTable point = table("Point", {"BhId", "PointTypeId", "Depth", "Value"});
    JetTable interval = table("Interval", {"BhId", "IntervalTypeId", "Depth1", "Depth2", "Value"});
    for (int b = 0; b < boreholes; ++b) {
        // Ids count from 1 but names from 0: b = 0 gives id 1 and BH-00000. This id ties the rows
        // of the four tables together.
        const auto id = JetValue::integer(b + 1);
        loc.addRow({id, JetValue::text(QStringLiteral("BH-%1").arg(b, 5, 10, QLatin1Char('0'))), JetValue::real(b),
                    JetValue::real(2 * b), JetValue::real(100), JetValue::real(100)});
        // Ten layers meet end to end, from 0-10 to 90-100, and fill the total depth of 100. The
        // type ids run 1, 2, 3, 1 and so on.
        for (int r = 0; r < 10; ++r)
            lith.addRow({id, JetValue::integer(1 + r % 3), JetValue::real(10 * r), JetValue::real(10 * r + 10),
                         JetValue::text(QStringLiteral("layer"))});
        // Depths run from 0 to 98 in steps of 2 and the two types take turns, so each gets 25
        // points per borehole.
        for (int r = 0; r < 50; ++r)
            point.addRow({id, JetValue::integer(1 + r % 2), JetValue::real(2 * r), JetValue::real(r * 1.5)});
        for (int r = 0; r < 10; ++r)
            interval.addRow({id, JetValue::integer(1), JetValue::real(10 * r), JetValue::real(10 * r + 10),
                             JetValue::real(r)});
    }
    // Ids run from 1 to n, named T1 to Tn. n has to cover the largest type id used in the rows
    // above, hence 3, 2 and 1 below.
    auto types = [](const char* name, const char* key, int n) {
        JetTable t = table(name, {key, "Name"});
        for (int i = 1; i <= n; ++i)
            t.addRow({JetValue::integer(i), JetValue::text(QStringLiteral("T%1").arg(i))});
        return t;
    };
    db->addTable(loc);
    db->addTable(lith);
    db->addTable(point);
    db->addTable(interval);
    db->addTable(types("LithType", "LithTypeId", 3));
    db->addTable(types("PointType", "PointTypeId", 2));
    db->addTable(types("IntervalType", "IntervalTypeId", 1));
    return db;
}

void BM_ProjectBoreholes(benchmark::State& state)
{
    state.SetLabel("goal: boreholes/s flat from 500 to 4000 boreholes");
    const int boreholes = int(state.range(0));
    const QString file = QStringLiteral("/nonexistent/bench/bench.mdb");
    for (auto _ : state) {
        // Building the tables stays off the clock, while constructing the writer is timed along
        // with the lines it makes.
        state.PauseTiming();
        plat::JetDatabase::Register(file, Project(boreholes));
        state.ResumeTiming();
        TQnDatWriter writer(QStringLiteral("/tmp"), file);
        qint64 lines = 0;
        for (const auto& [id, name] : writer.Boreholes())
            lines += writer.BoreholeLines(id).size();
        benchmark::DoNotOptimize(lines);
    }
    plat::JetDatabase::Register(file, nullptr);
    // kIsRate divides by the measured time: 4000 boreholes in 2 iterations count as 8000.
    state.counters["boreholes/s"] =
        benchmark::Counter(double(boreholes) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ProjectBoreholes)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
