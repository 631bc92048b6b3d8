/*
 * Builds database tables in memory so that tests can read boreholes without a real database file.
 * Short helpers make single cell values, Table and TypeTable turn them into tables, and Build
 * gathers these into one database that the caller registers under a file path. Rows refer to
 * boreholes by BhId and to type tables by id. Many rows are stored out of order on purpose-built
 * values, so the sorting, merging and blank cells that tests expect depend on them.
 */
#pragma once
// A small project database of the modelling product built in memory: the
// table Location with two boreholes and a table of every kind the data-file
// writer reads, with their type tables.

#include "platform/JetDatabase.h"

#include <QDateTime>

#include <memory>

namespace projectdb {

using plat::JetTable;
using plat::JetValue;

inline JetValue I(std::int64_t v) { return JetValue::integer(v); }
inline JetValue F(double v) { return JetValue::real(v); }
// An empty string gives an empty text, which is a different value from the null of N(); the Symbol
// rows use both.
inline JetValue T(const char* s) { return JetValue::text(QString::fromUtf8(s)); }
inline JetValue N() { return JetValue(); }
// Time defaults to midnight: D(2021, 1, 2, 13, 30) is 2 January 2021, 13:30.
inline JetValue D(int y, int m, int d, int h = 0, int min = 0)
{
    return JetValue::dateTime(QDateTime(QDate(y, m, d), QTime(h, min)));
}

// Column order is the list order, and row values are matched by position, so every addRow must
// follow it.
inline JetTable Table(const char* name, std::initializer_list<const char*> columns)
{
    JetTable t;
    t.name = QString::fromLatin1(name);
    for (const char* c : columns)
        t.addColumn(QString::fromLatin1(c));
    return t;
}

// Ids count from 1 in list order: {"B", "A"} gives B the id 1 and A the id 2, so sorting by id and
// sorting by name differ.
inline JetTable TypeTable(const char* name, const char* key, std::initializer_list<const char*> names)
{
    JetTable t = Table(name, {key, "Name"});
    int id = 1;
    for (const char* n : names)
        t.addRow({I(id++), T(n)});
    return t;
}

// Location: BhId, Name, the coordinates and TotalDepth, the nine named text
// columns, padding to twenty columns and a twenty-first ("Driller").
inline JetTable Location()
{
    // Positions matter: tests reach Legal as index 13 and Comments as index 14, and Driller must
    // stay the twenty-first column.
    JetTable t = Table("Location", {"BhId", "Name", "Easting", "Northing", "Elevation", "TotalDepth", "API",
                                    "Longitude", "Latitude", "Meridian", "Range", "Township", "Section", "Legal",
                                    "Comments", "Pad1", "Pad2", "Pad3", "Pad4", "Pad5", "Driller"});
    // Stored out of name order: the Location query sorts by Name.
    t.addRow({I(2), T("B-2"), F(10), F(20), F(5), F(30), N(), N(), N(), N(), N(), N(), N(), N(), N(), N(), N(), N(),
              N(), N(), N()});
    // Must stay the second row, as a test edits it as rows[1]. TotalDepth 50 also closes the
    // lithology row that has no bottom.
    t.addRow({I(1), T("B-1"), F(1000.5), F(2000.25), F(101), F(50), T("42-123"), N(), T("N 40"), N(), N(), N(), N(),
              N(), T("Drilled dry."), N(), N(), N(), N(), N(), T("Acme")});
    return t;
}

// Every section kind for borehole 1; borehole 2 has lithology and symbols
// without comments only.
inline std::shared_ptr<plat::JetDatabase> Build(const QString& name)
{
    // Each call makes a new database, so a test can replace a table by adding one of the same name
    // without touching another test's data.
    auto db = plat::JetDatabase::Create(name);
    db->addTable(Location());

    // Stored deepest first; the written section runs 0, then 10.
    db->addTable(Table("Orientation", {"BhId", "Depth", "Azimuth", "Inclination"})
                     .addRow({I(1), F(10), F(45), F(80)})
                     .addRow({I(1), F(0), F(40), F(90)}));

    JetTable lithType = Table("LithType", {"LithTypeId", "Name", "PatternTypeId", "PatternSize", "Background",
                                           "Foreground", "FillPercent", "PatternThick", "Density"});
    lithType.addRow({I(1), T("sand"), I(3), F(2.5), I(255), I(0), I(100), I(1), F(2.1)});
    // Clay leaves PatternSize and Density null.
    lithType.addRow({I(2), T("clay"), I(7), N(), I(65535), I(128), I(50), I(2), N()});
    db->addTable(lithType);
    // Borehole 1 has clay from 10 with no bottom, written as 10 to 50. Borehole 2 starts at -5,
    // which becomes 5 when negated, and its row without depths gives no line.
    db->addTable(Table("Lithology", {"BhId", "LithTypeId", "Depth1", "Depth2", "Comment"})
                     .addRow({I(1), I(2), F(10), N(), N()})
                     .addRow({I(1), I(1), F(0), F(10), T("Fine sand.")})
                     .addRow({I(2), I(2), F(-5), F(12), N()})
                     .addRow({I(2), I(1), N(), N(), N()}));

    JetTable stratType = Table("StratType", {"StratTypeId", "Name", "G-Value", "PatternTypeId", "PatternSize",
                                             "Background", "Foreground", "FillPercent", "PatternThick", "Density"});
    // G-Value runs against both id and depth: Lower has 1 and Upper 2, so Lower is written first.
    stratType.addRow({I(1), T("Upper"), I(2), I(11), F(0.05), I(1), I(2), I(80), I(1), F(1.5)});
    stratType.addRow({I(2), T("Lower"), I(1), I(12), F(4), I(3), I(4), I(90), N(), N()});
    db->addTable(stratType);
    db->addTable(Table("Stratigraphy", {"BhId", "StratTypeId", "Depth1", "Depth2", "Comment"})
                     .addRow({I(1), I(1), F(0), F(20), N()})
                     .addRow({I(1), I(2), F(20), F(50), N()}));

    db->addTable(TypeTable("IntervalType", "IntervalTypeId", {"B", "A"}));
    // Type 2 is A, whose rows are stored with 5 to 10 before 0 to 5; the output has A before B,
    // each by depth.
    db->addTable(Table("Interval", {"BhId", "IntervalTypeId", "Depth1", "Depth2", "Value"})
                     .addRow({I(1), I(1), F(0), F(5), F(7)})
                     .addRow({I(1), I(2), F(5), F(10), F(3)})
                     .addRow({I(1), I(2), F(0), F(5), F(2)}));

    db->addTable(TypeTable("ITextType", "ITextTypeId", {"B", "A"}));
    // At 0 to 10 both names have a value and merge into one line, x then y. At 10 to 20 only B has
    // one, so the cell for A stays empty.
    db->addTable(Table("IText", {"BhId", "ITextTypeId", "Depth1", "Depth2", "Value"})
                     .addRow({I(1), I(1), F(10), F(20), T("z")})
                     .addRow({I(1), I(1), F(0), F(10), T("y")})
                     .addRow({I(1), I(2), F(0), F(10), T("x")}));

    db->addTable(TypeTable("TmIntervalType", "TmIntervalTypeId", {"Cl", "Na"}));
    // All three rows share the interval 0 to 10, so only the date separates them: 2020 merges Cl 3
    // with Na 1.5, and 2021 has Na 2 with an empty Cl.
    db->addTable(Table("TmInterval", {"BhId", "TmIntervalTypeId", "Depth1", "Depth2", "Date", "Value"})
                     .addRow({I(1), I(2), F(0), F(10), D(2020, 5, 17), F(1.5)})
                     .addRow({I(1), I(1), F(0), F(10), D(2020, 5, 17), F(3)})
                     .addRow({I(1), I(2), F(0), F(10), D(2021, 1, 2, 13, 30), F(2)}));

    db->addTable(TypeTable("PointType", "PointTypeId", {"GR"}));
    db->addTable(Table("Point", {"BhId", "PointTypeId", "Depth", "Value"})
                     .addRow({I(1), I(1), F(2), F(60)})
                     .addRow({I(1), I(1), F(1), F(50)}));

    db->addTable(TypeTable("PTextType", "PTextTypeId", {"Remarks"}));
    db->addTable(Table("PText", {"BhId", "PTextTypeId", "Depth", "Value"}).addRow({I(1), I(1), F(3), T("wet")}));

    // Radius and Aperture differ so that a test can tell which one FractureColumn picks: 1 gives
    // 0.5 and 2 gives 0.01.
    db->addTable(Table("Fracture", {"BhId", "Depth", "Azimuth", "Inclination", "Color", "Radius", "Aperture"})
                     .addRow({I(1), F(4), F(120), F(30), I(255), F(0.5), F(0.01)}));

    // With no text column here, the date itself becomes the text written at depth 6.
    db->addTable(Table("Aquifer", {"BhId", "Depth1", "Date"}).addRow({I(1), F(6), D(1999, 3, 4)}));

    // Only " Shells " yields a description, with its spaces kept. Blank, null and empty comments
    // yield none, so borehole 2 gets no description section.
    db->addTable(Table("Symbol", {"BhId", "Depth", "SymbolTypeId", "Color", "Comment"})
                     .addRow({I(1), F(8), I(4), I(255), T(" Shells ")})
                     .addRow({I(1), F(7), I(3), I(0), T("  ")})
                     .addRow({I(2), F(1), I(2), I(0), N()})
                     .addRow({I(2), F(2), I(2), I(0), T("")}));

    db->addTable(Table("Pattern", {"BhId", "Depth1", "Depth2", "Comment"})
                     .addRow({I(1), F(1), F(2), T("Mottled")}));

    // A bare file name, looked for in the database's folder.
    db->addTable(Table("Bitmap", {"BhId", "Depth1", "Depth2", "Filename", "Header", "Footer"})
                     .addRow({I(1), F(0), F(5), T("core.bmp"), I(1), I(0)}));

    db->addTable(Table("Vector", {"BhId", "Depth", "Azimuth", "Inclination", "Color", "Value"})
                     .addRow({I(1), F(9), F(10), F(20), I(0), F(5)}));

    db->addTable(TypeTable("WellConstructionType", "WellConstTypeId", {"casing"}));
    // The two diameters differ to show their order: the data file has Diameter2, 6, before
    // Diameter1, 4.
    db->addTable(Table("WellConstruction", {"BhId", "WellConstTypeId", "Depth1", "Depth2", "Diameter1", "Diameter2",
                                            "Offset", "Comment"})
                     .addRow({I(1), I(1), F(0), F(40), F(4), F(6), F(0), T("steel")}));
    return db;
}

} // namespace projectdb
