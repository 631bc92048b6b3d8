// Fuzz harness: a Jet database, opened from its bytes through the database
// layer; every user table is read and every value turned into text, and a
// grouped query runs over the first table, as the project-database readers
// do.
#include "FuzzSupport.h"

#include "platform/JetDatabase.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        auto db = plat::JetDatabase::OpenBytes(bytes, QStringLiteral("fuzz.mdb"));
        QString first;
        for (const QString& name : db->tableNames()) {
            try {
                const plat::JetTable& t = db->table(name);
                for (const auto& row : t.rows)
                    for (const plat::JetValue& v : row) {
                        (void)v.asText();
                        QDateTime dt;
                        (void)v.asDateTime(dt);
                    }
                if (first.isEmpty() && !t.columns.isEmpty())
                    first = name;
            } catch (const plat::JetError&) {
            }
        }
        if (!first.isEmpty()) {
            const plat::JetTable& t = db->table(first);
            plat::JetQuery::Select s;
            s.table = first;
            s.order = {plat::JetQuery::Order{1, QString()}};
            s.whereColumn = t.columns.front().name;
            s.whereValue = t.rows.empty() ? plat::JetValue::integer(1) : t.rows.front().front();
            plat::JetQuery q = plat::JetQuery::Run(*db, s);
            for (q.first(); !q.eof(); q.next())
                (void)q.field(0).asText();
        }
    } catch (const plat::JetError&) {
    }
    return 0;
}
