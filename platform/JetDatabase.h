#pragma once
// Read access to Jet databases (".mdb" files, Jet 3 and Jet 4) through
// mdbtools' libmdb. Nothing here writes a database.
//
// A JetDatabase reads each table once, when it is first asked for, and keeps
// its rows; values keep their raw form (numbers, currency, dates as day
// numbers) and are turned into text by this layer, never by libmdb. libmdb's
// SQL has no joins, ordering or DISTINCT, so the queries the programs need
// are carried out here over the kept rows (JetQuery), with an index per
// (table, column) built once, so that asking for the rows of one borehole
// after another costs only those rows.
//
// Databases can also be built in memory, table by table; one registered
// under a file name stands in for that file wherever a database is opened.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace plat {

// A database that cannot be opened, a missing table or column, or a query
// that cannot be carried out. message() names the file and what failed.
class JetError : public std::runtime_error {
public:
    explicit JetError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

enum class JetType { Null, Bool, Integer, Float, Currency, DateTime, Text, Binary };

// Days since 30 December 1899 with the time of day as fraction (of the
// absolute value for days before that date), the form Jet stores.
// False for a day number outside the years 100 to 9999.
bool JetDateToDateTime(double days, QDateTime& out);
double DateTimeToJetDate(const QDateTime& dt);
// "yyyy-MM-dd hh:mm:ss" with the four-digit year ("0999-...").
QString JetDateIsoText(double days);

class JetValue {
public:
    JetValue() = default; // null
    static JetValue text(const QString& s);
    static JetValue integer(std::int64_t v);
    static JetValue real(double v);
    // A single-precision value (Jet's Single): its text is the shortest that
    // reads back as the same float ("0.15", not 0.150000005960464).
    static JetValue single(float v);
    // Currency in ten-thousandths, as Jet stores it.
    static JetValue currency(std::int64_t tenThousandths);
    static JetValue dateTime(double jetDays);
    static JetValue dateTime(const QDateTime& dt) { return dateTime(DateTimeToJetDate(dt)); }
    static JetValue boolean(bool v);
    static JetValue binary(const QByteArray& bytes);

    JetType type() const { return m_type; }
    bool isNull() const { return m_type == JetType::Null; }
    // The value's text: null gives "", numbers the general float form with
    // '.', currency the same of its amount, a boolean "True" or "False", a
    // date-time DateTimeText's form.
    QString asText() const;
    // The number: integers, reals, currency and booleans as they are (True
    // is -1), a date-time its day number, a text parsed with '.'. False in
    // `ok` (0 returned) for null or text that is no number.
    double asFloat(bool* ok = nullptr) const;
    // asFloat truncated toward zero; false for a value beyond 64 bits.
    std::int64_t asInteger(bool* ok = nullptr) const;
    // A date-time value (or a number taken as day number).
    bool asDateTime(QDateTime& out) const;
    double raw() const { return m_number; }
    std::int64_t rawInteger() const { return m_integer; }

    // Ordering as Jet sorts: null first, numbers by value, texts without
    // regard to case; numbers before texts. -1, 0 or 1.
    static int compare(const JetValue& a, const JetValue& b);
    // Equal by compare() (the join and DISTINCT rule).
    bool operator==(const JetValue& o) const { return compare(*this, o) == 0; }
    // The key an index files the value under (equal keys for values equal by
    // compare() of the same kind); empty for null.
    QString key() const;

private:
    JetType m_type = JetType::Null;
    bool m_single = false;
    double m_number = 0;
    std::int64_t m_integer = 0;
    QString m_text;
};

// The text form of a date-time in the user's short date format with a
// four-digit year, followed by the time "hh:mm:ss" when it is not midnight.
QString DateTimeText(const QDateTime& dt);

// Memo and text values are read whole up to this many bytes of UTF-8 text; a
// longer value is cut there (libmdb's own buffer holds 16,384 bytes), and the
// table's reader says so once, naming the table and its columns.
constexpr int kJetTextBound = 1 << 20;

struct JetColumn {
    QString name;
    int type = 0;   // Jet's type code (1 Boolean ... 12 Memo, 16 Numeric)
    int size = 0;
};

struct JetTable {
    QString name;
    QList<JetColumn> columns;
    std::vector<std::vector<JetValue>> rows; // one value per column, table order
    // The columns with a value that was cut at kJetTextBound when read.
    QStringList cutColumns;

    // The column of that name, without regard to case; -1 when none.
    int columnIndex(const QString& column) const;
    // Adds a column (for tables built in memory).
    JetTable& addColumn(const QString& column, int type = 10);
    JetTable& addRow(std::vector<JetValue> values);
};

class JetDatabase {
public:
    // Opens a database file: one registered in memory under that name, or
    // the file read through libmdb. Throws JetError naming the file when it
    // does not exist, is no Jet database or its catalog cannot be read.
    static std::shared_ptr<JetDatabase> Open(const QString& file);
    // Opens a database held in memory (the bytes of a file); `name` stands
    // in for the file name in messages.
    static std::shared_ptr<JetDatabase> OpenBytes(const QByteArray& bytes, const QString& name);
    // An empty database built in memory.
    static std::shared_ptr<JetDatabase> Create(const QString& name);
    // Makes Open(file) give `db` (nullptr removes it).
    static void Register(const QString& file, std::shared_ptr<JetDatabase> db);

    ~JetDatabase();
    JetDatabase(const JetDatabase&) = delete;
    JetDatabase& operator=(const JetDatabase&) = delete;

    const QString& fileName() const { return m_name; }
    // 3 or 4 for a file, 0 for a database built in memory.
    int jetVersion() const { return m_version; }
    // The user tables (no system tables) in catalog order.
    QStringList tableNames() const;
    bool hasTable(const QString& table) const; // without regard to case
    // Row count and columns from the table's definition, without reading
    // its rows. Throws JetError.
    int rowCount(const QString& table);
    QList<JetColumn> columns(const QString& table);
    // The whole table, read once. Throws JetError for a missing table or a
    // damaged one.
    const JetTable& table(const QString& table);
    // The rows of a table whose column equals the value (by JetValue::key),
    // in table order, from an index built on first use.
    const std::vector<int>& rowsWhere(const QString& table, const QString& column, const JetValue& value);
    // Adds or replaces a table of a database built in memory.
    void addTable(JetTable t);

private:
    struct Impl;
    explicit JetDatabase(const QString& name);
    const JetTable* findLoaded(const QString& table) const;
    QString m_name;
    int m_version = 0;
    std::unique_ptr<Impl> m_impl;
    QStringList m_tableNames;
    QHash<QString, std::shared_ptr<JetTable>> m_tables; // by lower-case name
    QHash<QString, QHash<QString, std::vector<int>>> m_indices; // "table\ncolumn" -> key -> rows
};

// A query result: named columns and rows with a cursor (first, next, one
// step back), read by position or by name.
class JetQuery {
public:
    struct Item {
        QString column;   // source column (left table first, then the joined)
        QString alias;    // output name; the column's name when empty
        bool constant = false;
        JetValue value;   // the constant
    };
    struct Order {
        int position = 0;  // output column, from 1; 0: by `column`
        QString column;    // a source column (also one not selected)
    };

    JetQuery() = default;

    // SELECT [DISTINCT] items FROM table [INNER JOIN joinTable ON
    // table.leftKey = joinTable.rightKey] [WHERE whereColumn = whereValue]
    // ORDER BY order. An empty item list selects every column of the table
    // (and then of the joined table). Throws JetError for a missing table or
    // column.
    struct Select {
        QString table;
        QString joinTable, leftKey, rightKey;
        QString whereColumn;
        JetValue whereValue;
        QList<Item> items;
        QList<Order> order;
        bool distinct = false;
    };
    static JetQuery Run(JetDatabase& db, const Select& s);
    // Shorthands for items and order.
    static QList<Item> Columns(const QStringList& names);
    static QList<Order> ByPositions(const QList<int>& positions);

    const QStringList& fieldNames() const { return m_names; }
    int fieldCount() const { return int(m_names.size()); }
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }

    void first() { m_pos = 0; }
    void next()
    {
        if (m_pos < int(m_rows.size()))
            ++m_pos;
    }
    void prior()
    {
        if (m_pos > 0)
            --m_pos;
    }
    bool eof() const { return m_pos >= int(m_rows.size()); }
    // Moves to a row by its number (0 first); past the end is eof.
    void moveTo(int row) { m_pos = std::clamp(row, 0, int(m_rows.size())); }
    int recNo() const { return m_pos; }
    // Moves to the first row whose field equals the value; false (cursor
    // unchanged) when none does.
    bool locate(const QString& field, const JetValue& value);

    // Of the current row. Throws JetError past the end or for an unknown field.
    const JetValue& field(int i) const;
    const JetValue& fieldByName(const QString& name) const;
    int fieldIndex(const QString& name) const; // -1 when none

    // Rows added directly (tests of readers).
    std::vector<std::vector<JetValue>>& rows() { return m_rows; }

private:
    QStringList m_names;
    std::vector<std::vector<JetValue>> m_rows;
    int m_pos = 0;
};

// The rows of the named columns of a table, each as text (null as empty),
// matched without regard to case. False with a message in `error` when the
// file cannot be opened as a Jet database, has no such table, or lacks one
// of the columns.
struct JetTextTable {
    QStringList columns;          // the columns asked for, as found
    QList<QStringList> rows;      // one text per asked column, in table order
};
bool ReadJetTable(const QString& file, const QString& table, const QStringList& columns, JetTextTable& out,
                  QString& error);

} // namespace plat
