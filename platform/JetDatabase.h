#pragma once
// Read access to Jet databases (".mdb" files) through mdbtools: the rows of
// one table as text, by column name. Nothing here writes a database.

#include <QList>
#include <QString>
#include <QStringList>

namespace plat {

struct JetTable {
    QStringList columns;          // the columns asked for, as found
    QList<QStringList> rows;      // one text per asked column, in table order
};

// Reads the named columns (matched without regard to case) of every row of
// the table. False with a message in `error` when the file cannot be opened
// as a Jet database, has no such table, or lacks one of the columns.
bool ReadJetTable(const QString& file, const QString& table, const QStringList& columns, JetTable& out,
                  QString& error);

} // namespace plat
