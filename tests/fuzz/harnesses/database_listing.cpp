// Fuzz harness: a project database (".mdb"), its boreholes listed as the
// file tree lists them (table Location, BhID and Name), and the rows of the
// tables of the seed databases read through the same access layer.
#include "FuzzSupport.h"

#include "platform/JetDatabase.h"
#include "shell/FileList.h"

#include <QDir>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    QDir().mkpath(fuzz::WorkFolder() + QStringLiteral("/Site"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("Site/Site.mdb", data, size);
    try {
        QString error;
        ListDatabaseBoreholes(fuzz::WorkFolder() + QStringLiteral("/Site/"), &error);
        struct Table {
            const char* name;
            QStringList columns;
        };
        const Table tables[] = {
            {"DateTest", {"IDCol", "DateTimeCol", "DateCol", "TimeCol", "LongTextCol", "ShortTextCol"}},
            {"Products", {"ProductID", "ProductName", "UnitPrice", "Discontinued"}},
            {"Employees", {"LastName", "BirthDate", "Notes", "Photo"}},
        };
        for (const Table& t : tables) {
            plat::JetTextTable out;
            plat::ReadJetTable(file, QLatin1String(t.name), t.columns, out, error);
        }
    }
    FUZZ_REFUSED
    return 0;
}
