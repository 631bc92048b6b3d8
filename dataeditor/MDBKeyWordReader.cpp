/*
 * Turns rows of database type tables into keyword-file lines. The constructor opens the database
 * and puts the header line into Lines, and ReadTypeTable then appends one line per row through
 * AddTypeRow, so the tables follow each other in call order.
 */
#include "dataeditor/MDBKeyWordReader.h"

#include "compiler/KeyList.h"

using plat::JetQuery;

TMDBKeyWordReader::TMDBKeyWordReader(const QString& databaseFile)
    : DatabaseFile(databaseFile), m_db(plat::JetDatabase::Open(databaseFile))
{
    Lines << QStringLiteral("<KEY99>");
}

void TMDBKeyWordReader::ReadTypeTable(const QString& table)
{
    JetQuery::Select s;
    s.table = table;
    s.order = {JetQuery::Order{0, QStringLiteral("Name")}};
    JetQuery q = JetQuery::Run(*m_db, s);
    for (q.first(); !q.eof(); q.next())
        AddTypeRow(q);
}

void TMDBKeyWordReader::AddTypeRow(const JetQuery& q)
{
    auto t = [&](const char* column) { return q.fieldByName(QString::fromLatin1(column)).asText(); };
    // The list order is the field order of the line; the sixth value is a fixed Y, not read from
    // the table.
    const QStringList values = {t("PatternTypeId"), t("PatternSize"), t("Background"), t("Foreground"),
                                t("FillPercent"),   QStringLiteral("Y"), t("PatternThick"), t("Density")};
    Lines << KeywordFileLine(t("Name"), values.join(QLatin1Char('/')), ChangedKeywords);
}
