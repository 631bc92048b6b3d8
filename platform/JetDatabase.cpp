#include "platform/JetDatabase.h"

#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>

#include <memory>
#include <vector>

namespace plat {

namespace {

struct HandleCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableFreer {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

// A Jet database begins with a page whose bytes 4.. name the engine.
bool LooksLikeJetFile(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(32);
    return head.size() >= 32 && head.mid(4, 15) == QByteArray("Standard Jet DB", 15);
}

} // namespace

bool ReadJetTable(const QString& file, const QString& table, const QStringList& columns, JetTable& out,
                  QString& error)
{
    out = JetTable{};
    if (!QFileInfo(file).isFile()) {
        error = QStringLiteral("File does not exist (%1)").arg(file);
        return false;
    }
    // mdbtools trusts the first page; a file that is not a Jet database is
    // refused before it gets there.
    if (!LooksLikeJetFile(file)) {
        error = QStringLiteral("%1 is not a Jet database.").arg(file);
        return false;
    }
    const QByteArray path = QFile::encodeName(file);
    std::unique_ptr<MdbHandle, HandleCloser> mdb(mdb_open(path.constData(), MDB_NOFLAGS));
    if (!mdb) {
        error = QStringLiteral("Unable to open the database %1.").arg(file);
        return false;
    }
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) {
        error = QStringLiteral("Unable to read the tables of %1.").arg(file);
        return false;
    }
    QByteArray tableName = table.toUtf8();
    std::unique_ptr<MdbTableDef, TableFreer> def(mdb_read_table_by_name(mdb.get(), tableName.data(), MDB_TABLE));
    if (!def) {
        error = QStringLiteral("%1 has no table %2.").arg(file, table);
        return false;
    }
    if (!mdb_read_columns(def.get()) || !def->columns) {
        error = QStringLiteral("Unable to read the columns of %1 in %2.").arg(table, file);
        return false;
    }
    // Column numbers (1-based) of the asked columns.
    std::vector<int> numbers;
    for (const QString& want : columns) {
        int found = 0;
        for (unsigned i = 0; i < def->num_cols && i < def->columns->len; ++i) {
            const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(def->columns, i));
            if (QString::fromUtf8(col->name).compare(want, Qt::CaseInsensitive) == 0) {
                found = int(i) + 1;
                out.columns << QString::fromUtf8(col->name);
                break;
            }
        }
        if (found == 0) {
            error = QStringLiteral("%1 in %2 has no column %3.").arg(table, file, want);
            out = JetTable{};
            return false;
        }
        numbers.push_back(found);
    }
    std::vector<std::vector<char>> buffers(numbers.size(), std::vector<char>(MDB_BIND_SIZE + 1, 0));
    std::vector<int> lengths(numbers.size(), 0);
    mdb_rewind_table(def.get());
    for (size_t i = 0; i < numbers.size(); ++i)
        mdb_bind_column(def.get(), numbers[i], buffers[i].data(), &lengths[i]);
    while (mdb_fetch_row(def.get())) {
        QStringList row;
        for (size_t i = 0; i < numbers.size(); ++i) {
            const int n = std::clamp(lengths[i], 0, int(MDB_BIND_SIZE));
            row << QString::fromUtf8(buffers[i].data(), n);
        }
        out.rows << row;
    }
    return true;
}

} // namespace plat
