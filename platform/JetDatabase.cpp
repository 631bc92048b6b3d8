#include "platform/JetDatabase.h"

#include "platform/FileRead.h"

#include "platform/Numeric.h"
#include "platform/Responder.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QSet>
#include <QtEndian>

#include <mdbtools.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>

#include <fcntl.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__. The test
// is nested because a compiler without __has_feature could not parse the call in the same
// condition.
#define CORVANE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_ASAN 1
#endif
#ifdef CORVANE_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace plat {

// ---- dates ------------------------------------------------------------------------------

namespace {

// Day 0 of Jet's day count, so 1.0 is 31 December 1899 and 2.0 is 1 January 1900. Both conversions
// below count from it.
const QDate kJetEpoch(1899, 12, 30);

} // namespace

// The whole part counts days from the epoch and the fraction, taken without its sign, is the time
// of day: 1.25 is 31 December 1899 06:00 and -1.25 is 29 December 1899 06:00. On failure out is
// left untouched.
bool JetDateToDateTime(double days, QDateTime& out)
{
    // Years 100 to 9999, as Jet allows.
    if (!std::isfinite(days) || days < -657434.0 || days >= 2958466.0)
        return false;
    // trunc, not floor: floor would put -1.25 on day -2 with a fraction of 0.75.
    const double whole = std::trunc(days);
    // Rounded to the millisecond, because a fraction such as one third of a day has no exact
    // binary form and would otherwise come out a hair before 08:00.
    double secs = std::round(std::fabs(days - whole) * 86400.0 * 1000.0) / 1000.0;
    qint64 dayOffset = qint64(whole);
    qint64 msecs = qint64(std::llround(secs * 1000.0));
    if (msecs >= 86400000) { // rounded up to the next midnight
        msecs -= 86400000;
        dayOffset += days < 0 ? -1 : 1;
    }
    const QDate date = kJetEpoch.addDays(dayOffset);
    // Checked again after the rounding, which can carry the last instant of 9999 into the year
    // 10000 although the number itself passed the first test.
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return false;
    out = QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
    return true;
}

// The reverse of JetDateToDateTime, to the millisecond.
double DateTimeToJetDate(const QDateTime& dt)
{
    const double day = double(kJetEpoch.daysTo(dt.date()));
    const double frac = double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
    // Before the epoch the time is subtracted, since the fraction grows away from zero: 29
    // December 1899 06:00 is day -1 and gives -1.25, where adding would give -0.75, a moment on
    // day 0.
    return day >= 0 ? day + frac : day - frac;
}

// Does not depend on the user's locale. Fractions of a second are dropped, not rounded, and a
// number outside the date range is returned as the plain number, so no value is lost from the
// text.
QString JetDateIsoText(double days)
{
    QDateTime dt;
    if (!JetDateToDateTime(days, dt))
        return FloatToText(days);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", dt.date().year(), dt.date().month(), dt.date().day(),
                             dt.time().hour(), dt.time().minute(), dt.time().second());
}

// Text for the user: the date in the system's short order, but with a four-digit year, and the
// time only when there is one.
QString DateTimeText(const QDateTime& dt)
{
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    // The test is needed because replacing "yy" inside "yyyy" would double it to eight letters.
    // "dd.MM.yy" becomes "dd.MM.yyyy".
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    // The C locale supplies digits and any month names; only the pattern comes from the system
    // locale.
    QString text = QLocale::c().toString(dt.date(), format);
    // A value at exactly midnight reads as a date alone. The test is on milliseconds, so a time of
    // half a second past midnight still appends "00:00:00".
    if (dt.time().msecsSinceStartOfDay() != 0)
        text += QLatin1Char(' ') + dt.time().toString(QStringLiteral("hh:mm:ss"));
    return text;
}

// ---- values -----------------------------------------------------------------------------

JetValue JetValue::text(const QString& s)
{
    JetValue v;
    v.m_type = JetType::Text;
    v.m_text = s;
    return v;
}

// Both fields are filled: m_integer keeps the exact value, m_number serves comparison with the
// other numeric types. Above 2^53 the double may be rounded, which is why compare and key prefer
// m_integer for this type.
JetValue JetValue::integer(std::int64_t i)
{
    JetValue v;
    v.m_type = JetType::Integer;
    v.m_integer = i;
    v.m_number = double(i);
    return v;
}

JetValue JetValue::real(double d)
{
    JetValue v;
    v.m_type = JetType::Float;
    v.m_number = d;
    return v;
}

// The value is widened without loss, but m_single records its origin so that asText can print it
// with a float's digits instead of a double's.
JetValue JetValue::single(float f)
{
    JetValue v;
    v.m_type = JetType::Float;
    v.m_single = true;
    v.m_number = double(f);
    return v;
}

// Jet stores money as a whole number of ten-thousandths: 12345 is 1.2345. The readers in this
// class use m_number; m_integer keeps the stored amount, so it must not be taken for the value
// itself.
JetValue JetValue::currency(std::int64_t tenThousandths)
{
    JetValue v;
    v.m_type = JetType::Currency;
    v.m_integer = tenThousandths;
    v.m_number = double(tenThousandths) / 10000.0;
    return v;
}

// The day count is stored unchecked. One outside Jet's range shows up later, as empty text from
// asText or false from asDateTime.
JetValue JetValue::dateTime(double jetDays)
{
    JetValue v;
    v.m_type = JetType::DateTime;
    v.m_number = jetDays;
    return v;
}

// True is -1, as in Jet, so a boolean compares equal to the integer -1 and not to 1.
JetValue JetValue::boolean(bool b)
{
    JetValue v;
    v.m_type = JetType::Bool;
    v.m_integer = b ? -1 : 0;
    v.m_number = double(v.m_integer);
    return v;
}

// The bytes are held as hexadecimal text, which lets compare and key treat them like text. Empty
// input gives a value with empty text that is still not null.
JetValue JetValue::binary(const QByteArray& bytes)
{
    JetValue v;
    v.m_type = JetType::Binary;
    v.m_text = QString::fromLatin1(bytes.toHex());
    return v;
}

// Display text of a value. Null, numbers that are not finite and dates out of range all give an
// empty string, so the text alone cannot tell them apart.
QString JetValue::asText() const
{
    switch (m_type) {
    case JetType::Null: return QString();
    case JetType::Bool: return m_integer ? QStringLiteral("True") : QStringLiteral("False");
    case JetType::Integer: return QString::number(m_integer);
    case JetType::Float:
        if (!std::isfinite(m_number))
            return QString();
        if (m_single) {
            // The shortest decimal that reads back as the same float, in
            // the general form of every other number.
            char buf[64];
            // For 0.1f, m_number is 0.10000000149011612; to_chars on the float writes "0.1" and
            // from_chars reads that back as the double nearest 0.1, which FloatToText then
            // formats. Should to_chars fail, the widened number is used.
            const auto r = std::to_chars(buf, buf + sizeof buf, float(m_number));
            double shortest = m_number;
            if (r.ec == std::errc())
                std::from_chars(buf, r.ptr, shortest);
            return FloatToText(shortest);
        }
        return FloatToText(m_number);
    case JetType::Currency: return std::isfinite(m_number) ? FloatToText(m_number) : QString();
    case JetType::DateTime: {
        QDateTime dt;
        return JetDateToDateTime(m_number, dt) ? DateTimeText(dt) : QString();
    }
    case JetType::Text:
    case JetType::Binary: return m_text;
    }
    return QString();
}

// Null and binary values have no number, and text must parse as one. Failure returns 0, so a
// caller that must tell it from a real zero has to pass ok, which may be null otherwise.
double JetValue::asFloat(bool* ok) const
{
    double v = 0;
    bool good = true;
    switch (m_type) {
    case JetType::Null:
    case JetType::Binary: good = false; break;
    case JetType::Text: good = TextToFloat(m_text, v); break;
    default: v = m_number; good = std::isfinite(v); break;
    }
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

// Integers and booleans are returned exactly, without a detour through double. Everything else
// goes through asFloat and is cut toward zero: currency 1.99 gives 1 and the text "-2.7" gives -2.
std::int64_t JetValue::asInteger(bool* ok) const
{
    if (m_type == JetType::Integer || m_type == JetType::Bool) {
        if (ok)
            *ok = true;
        return m_integer;
    }
    bool good = false;
    const double v = asFloat(&good);
    // The limit lies just below 2^63 (about 9.223e18); converting a double beyond the range of
    // int64 is undefined behaviour in C++.
    if (!good || std::fabs(v) >= 9.2e18) {
        if (ok)
            *ok = false;
        return 0;
    }
    if (ok)
        *ok = true;
    return std::int64_t(std::trunc(v));
}

// Any numeric type is accepted as a day count, so the integer 2 gives 1 January 1900. Text is
// refused even when it holds a number.
bool JetValue::asDateTime(QDateTime& out) const
{
    bool ok = false;
    const double d = asFloat(&ok);
    return ok && m_type != JetType::Text && JetDateToDateTime(d, out);
}

namespace {

// The types whose m_number is meaningful, and which compare therefore puts on one common scale.
bool isNumeric(JetType t)
{
    return t == JetType::Bool || t == JetType::Integer || t == JetType::Float || t == JetType::Currency ||
           t == JetType::DateTime;
}

} // namespace

// Orders values of any types: nulls first and equal to each other, then numbers, then text and
// binary. Returns -1, 0 or 1.
int JetValue::compare(const JetValue& a, const JetValue& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const bool an = isNumeric(a.m_type), bn = isNumeric(b.m_type);
    if (an && bn) {
        // Two whole numbers are compared as integers, because as doubles 9007199254740992 and
        // 9007199254740993 would be equal.
        if ((a.m_type == JetType::Integer || a.m_type == JetType::Bool) &&
            (b.m_type == JetType::Integer || b.m_type == JetType::Bool))
            return a.m_integer < b.m_integer ? -1 : (a.m_integer > b.m_integer ? 1 : 0);
        if (a.m_number < b.m_number)
            return -1;
        return a.m_number > b.m_number ? 1 : 0;
    }
    if (an != bn)
        return an ? -1 : 1;
    // Binary values take part through their hexadecimal text. Case is ignored here, and key folds
    // case to match; a change to one needs the same change in the other.
    const int c = a.m_text.compare(b.m_text, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Text under which equal values meet, used for the column indexes and for DISTINCT. Integer 5,
// float 5.0 and currency 5.0000 all give "5".
QString JetValue::key() const
{
    if (m_type == JetType::Null)
        return QString();
    if (isNumeric(m_type)) {
        if (m_type == JetType::Integer || m_type == JetType::Bool)
            return QString::number(m_integer);
        // Below 9e15, which is under 2^53, a whole double converts to an integer exactly, so it
        // gets the same digits as the Integer type would.
        if (std::isfinite(m_number) && m_number == std::trunc(m_number) && std::fabs(m_number) < 9e15)
            return QString::number(qint64(m_number));
        return FloatToText(m_number);
    }
    // The leading quote keeps the text "5" apart from the number 5, and an empty text apart from
    // null, whose key is empty.
    return QLatin1Char('\'') + m_text.toCaseFolded();
}

// ---- tables -----------------------------------------------------------------------------

int JetTable::columnIndex(const QString& column) const
{
    // Names are matched without regard to case, and the first of several equal names wins.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Rows already present are widened with nulls, which keeps the rule that a row has as many values
// as the table has columns. Other code indexes rows by column number without checking.
JetTable& JetTable::addColumn(const QString& column, int type)
{
    columns.append(JetColumn{column, type, 0});
    for (auto& row : rows)
        row.resize(size_t(columns.size()));
    return *this;
}

JetTable& JetTable::addRow(std::vector<JetValue> values)
{
    // A short row is filled up with nulls and surplus values are dropped, so that the row length
    // matches the columns. Add the columns first: a row added before them loses its values.
    values.resize(size_t(columns.size()));
    rows.push_back(std::move(values));
    return *this;
}

// ---- the database -----------------------------------------------------------------------

namespace {

// Held for lookups and changes of the registry only, not while a file is opened.
QMutex gRegistryMutex;
QHash<QString, std::shared_ptr<JetDatabase>>& registry()
{
    static QHash<QString, std::shared_ptr<JetDatabase>> r;
    return r;
}

QString registryKey(const QString& file)
{
    // The absolute path lets a relative and a full name of one file meet. It is formed from the
    // current directory at the time of the call, and symbolic links are not resolved.
    return QFileInfo(file).absoluteFilePath();
}

// A Jet database begins with a page whose bytes 4.. name the engine.
bool LooksLikeJet(const QByteArray& head)
{
    return head.size() >= 32 && head.mid(4, 15) == QByteArray("Standard Jet DB", 15);
}

} // namespace

namespace {

// libmdb writes a warning to standard error for every odd value of a damaged
// file, millions on some; the layer reports the file's problem itself, so
// standard error is closed to libmdb while it reads.
class QuietLibmdb {
public:
    // Descriptor 2 belongs to the whole process, so output of other threads to standard error also
    // vanishes while such an object lives. Keep its scope short.
    QuietLibmdb()
    {
        // Text buffered earlier must go out before the descriptor changes, or it would land in
        // /dev/null.
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirected only if the old descriptor could be saved, since it could not be put back
        // otherwise.
        if (m_saved >= 0 && null >= 0)
            ::dup2(null, 2);
        if (null >= 0)
            ::close(null);
#ifdef CORVANE_ASAN
        // A sanitizer's report still reaches the real standard error.
        if (m_saved >= 0)
            __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(m_saved)));
#endif
    }
    ~QuietLibmdb()
    {
        // Flushed while descriptor 2 still points to /dev/null, so that whatever libmdb left in
        // the buffer is discarded rather than printed after the restore.
        std::fflush(stderr);
#ifdef CORVANE_ASAN
        // Must come before m_saved is closed below, as the sanitizer has been writing to that
        // descriptor.
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(2)));
#endif
        if (m_saved >= 0) {
            ::dup2(m_saved, 2);
            ::close(m_saved);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietLibmdb(const QuietLibmdb&) = delete;
    QuietLibmdb& operator=(const QuietLibmdb&) = delete;

private:
    int m_saved = -1;
};

} // namespace

// Holds what a database read through libmdb needs. A database made by Create has no Impl and
// consists only of the tables added to it.
struct JetDatabase::Impl {
    MdbHandle* mdb = nullptr;
    QByteArray bytes; // the buffer an in-memory handle reads
    qint64 size = 0;  // of the file or buffer
    // The catalog: the tables of MSysObjects, read by the layer itself
    // (libmdb's catalog reader also decodes every object's properties, which
    // on a damaged file can take millions of steps).
    std::vector<std::unique_ptr<MdbCatalogEntry>> catalog;
    // The destructor body runs before the members are released, so the handle is closed while the
    // buffer it reads from still exists.
    ~Impl()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

JetDatabase::JetDatabase(const QString& name) : m_name(name) {}

// Defined here, where Impl is complete; the owning pointer to it could not be destroyed from the
// header.
JetDatabase::~JetDatabase() = default;

// After this, Open returns db for the given path without looking at the disk, so the file need not
// exist. A null db removes the entry, and a second call for the same path replaces the first.
void JetDatabase::Register(const QString& file, std::shared_ptr<JetDatabase> db)
{
    QMutexLocker lock(&gRegistryMutex);
    if (db)
        registry().insert(registryKey(file), std::move(db));
    else
        registry().remove(registryKey(file));
}

std::shared_ptr<JetDatabase> JetDatabase::Create(const QString& name)
{
    return std::shared_ptr<JetDatabase>(new JetDatabase(name));
}

namespace {

// Declared ahead because the catalog is itself an ordinary table and is read with the same
// function as the others.
JetTable readMdbTable(MdbHandle* mdb, qint64 fileSize, const QString& file, MdbCatalogEntry* entry);

// The user tables of MSysObjects (type 1, no system flags), as libmdb's
// catalog reader finds them.
void readCatalog(MdbHandle* mdb, qint64 fileSize, const QString& name,
                 std::vector<std::unique_ptr<MdbCatalogEntry>>& catalog, QStringList& tables, int& version)
{
    if (!mdb->f || !mdb->fmt)
        throw JetError(QStringLiteral("Unable to read the tables of %1.").arg(name));
    // Any engine later than Jet 4 is reported as 5.
    version = mdb->f->jet_version == MDB_VER_JET3 ? 3 : (mdb->f->jet_version == MDB_VER_JET4 ? 4 : 5);
    MdbCatalogEntry sys{};
    sys.mdb = mdb;
    sys.object_type = MDB_TABLE;
    // The definition of MSysObjects stands on page 2 of a Jet file. This hand-made entry gives
    // libmdb the starting point from which all other tables are found.
    sys.table_pg = 2;
    std::strcpy(sys.object_name, "MSysObjects");
    JetTable objects;
    try {
        objects = readMdbTable(mdb, fileSize, name, &sys);
    } catch (const JetError&) {
        throw JetError(QStringLiteral("Unable to read the tables of %1.").arg(name));
    }
    const int id = objects.columnIndex(QStringLiteral("Id")), nm = objects.columnIndex(QStringLiteral("Name")),
              type = objects.columnIndex(QStringLiteral("Type")), flags = objects.columnIndex(QStringLiteral("Flags"));
    if (id < 0 || nm < 0 || type < 0 || flags < 0)
        throw JetError(QStringLiteral("Unable to read the tables of %1.").arg(name));
    for (const auto& row : objects.rows) {
        // Only the low seven bits carry the object type. Rows for queries, forms and other objects
        // are passed over, as is a row whose type is null, since that reads as 0.
        if ((row[size_t(type)].asInteger() & 0x7f) != MDB_TABLE)
            continue;
        const std::int64_t f = row[size_t(flags)].asInteger();
        const QString tableName = row[size_t(nm)].asText();
        const QByteArray utf8 = tableName.toUtf8();
        // The bound is what the memcpy and the terminating NUL below rely on. It counts UTF-8
        // bytes, not characters, so a name with accents reaches it sooner.
        if (tableName.isEmpty() || utf8.size() > MDB_MAX_OBJ_NAME)
            continue;
        auto entry = std::make_unique<MdbCatalogEntry>();
        *entry = MdbCatalogEntry{};
        entry->mdb = mdb;
        entry->object_type = MDB_TABLE;
        // The low 24 bits of the Id are the page of the table's definition. An Id of -2147483643
        // is 0x80000005 and gives page 5.
        entry->table_pg = static_cast<unsigned long>(row[size_t(id)].asInteger() & 0x00FFFFFF);
        entry->flags = int(f);
        std::memcpy(entry->object_name, utf8.constData(), size_t(utf8.size()));
        entry->object_name[utf8.size()] = '\0';
        // System tables enter the catalog but not the list of names: table() can read them when
        // asked by name, while tableNames and hasTable do not show them.
        if ((quint32(f) & 0x80000002u) == 0) // not a system table
            tables << tableName;
        catalog.push_back(std::move(entry));
    }
}

} // namespace

// A registered database takes precedence over the file. One opened from disk is not registered, so
// each call reads the file anew and returns a separate object. Failures are thrown as JetError.
std::shared_ptr<JetDatabase> JetDatabase::Open(const QString& file)
{
    {
        QMutexLocker lock(&gRegistryMutex);
        if (auto it = registry().constFind(registryKey(file)); it != registry().constEnd())
            return it.value();
    }
    if (!QFileInfo::exists(file))
        throw JetError(QStringLiteral("File does not exist (%1)").arg(file));
    QFile f(file);
    if (QString why; !OpenRegularFile(f, &why))
        throw JetError(why);
    // No database is larger than the engine lets it grow: a file that says
    // it is larger is refused by name, unread.
    if (f.size() > kDatabaseRead.bytes)
        throw JetError(LargerThanReadLimit(file, kDatabaseRead));
    // libmdb trusts the first page; a file that is not a Jet database is
    // refused before it gets there.
    if (!LooksLikeJet(f.read(32)))
        throw JetError(QStringLiteral("%1 is not a Jet database.").arg(file));
    // Taken from the open descriptor, before it is closed. The checks on page numbers and row
    // counts measure against this size.
    const qint64 size = f.size();
    std::shared_ptr<JetDatabase> db(new JetDatabase(file));
    db->m_impl = std::make_unique<Impl>();
    db->m_impl->size = size;
    // The library opens the file by a name of its own: the descriptor that
    // was checked, so what it reads is the regular file looked at, whatever
    // has taken its name since.
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(f.handle());
    QuietLibmdb quiet;
    db->m_impl->mdb = mdb_open(path.constData(), MDB_NOFLAGS);
    // Only now may the descriptor be closed: the /proc path exists just as long as it is open.
    // libmdb has its own by this point.
    f.close();
    if (!db->m_impl->mdb)
        throw JetError(QStringLiteral("Unable to open the database %1.").arg(file));
    // Reads names and definition pages only; the rows of a table wait for the first call of
    // table(). If this throws, releasing db closes the handle.
    readCatalog(db->m_impl->mdb, db->m_impl->size, file, db->m_impl->catalog, db->m_tableNames, db->m_version);
    return db;
}

// Like Open, but for a database held in memory; name serves only for messages, and the registry is
// not consulted.
std::shared_ptr<JetDatabase> JetDatabase::OpenBytes(const QByteArray& bytes, const QString& name)
{
    if (!LooksLikeJet(bytes.left(32)))
        throw JetError(QStringLiteral("%1 is not a Jet database.").arg(name));
    std::shared_ptr<JetDatabase> db(new JetDatabase(name));
    db->m_impl = std::make_unique<Impl>();
    db->m_impl->bytes = bytes;
    db->m_impl->size = bytes.size();
    QuietLibmdb quiet;
    // The non-const data() detaches the array from the caller's copy, so the handle reads a buffer
    // of its own. That buffer must stay unchanged until the handle is closed.
    db->m_impl->mdb = mdb_open_buffer(db->m_impl->bytes.data(), size_t(db->m_impl->bytes.size()), MDB_NOFLAGS);
    if (!db->m_impl->mdb)
        throw JetError(QStringLiteral("Unable to open the database %1.").arg(name));
    readCatalog(db->m_impl->mdb, db->m_impl->size, name, db->m_impl->catalog, db->m_tableNames, db->m_version);
    return db;
}

QStringList JetDatabase::tableNames() const
{
    return m_tableNames;
}

// Answers from the list of names, so it is true for a user table whose rows have not been read
// yet.
bool JetDatabase::hasTable(const QString& table) const
{
    return std::any_of(m_tableNames.begin(), m_tableNames.end(),
                       [&](const QString& t) { return t.compare(table, Qt::CaseInsensitive) == 0; });
}

// Null means not read yet, not that the table is absent.
const JetTable* JetDatabase::findLoaded(const QString& table) const
{
    auto it = m_tables.constFind(table.toLower());
    return it == m_tables.constEnd() ? nullptr : it.value().get();
}

// Adds a table or replaces one of the same name. Replacing drops the database's hold on the old
// table, so references from table() or rowsWhere for that name must not be used afterwards.
void JetDatabase::addTable(JetTable t)
{
    // Taken before t is moved from at the end.
    const QString key = t.name.toLower();
    if (!hasTable(t.name))
        m_tableNames << t.name;
    // Index keys have the form "table\ncolumn" in lower case, so the part before the line feed
    // names the table. Its indexes hold row numbers of the old rows and have to go.
    for (auto it = m_indices.begin(); it != m_indices.end();) {
        if (it.key().section(QLatin1Char('\n'), 0, 0) == key)
            it = m_indices.erase(it);
        else
            ++it;
    }
    m_tables.insert(key, std::make_shared<JetTable>(std::move(t)));
}

namespace {

// Lets a unique_ptr free the definition on every way out of readMdbTable, including the
// exceptions.
struct DefFreer {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

template <typename T> T readLE(const unsigned char* p)
{
    T v;
    // Copied rather than cast, because values in a row start at any offset and need not be aligned
    // for T.
    std::memcpy(&v, p, sizeof v);
    return qFromLittleEndian(v);
}

// libmdb walks a table's pages through its usage map without checking it: a
// map of the first kind shorter than its 5-byte head, or one of the second
// kind naming a map page beyond the file, makes it read outside the map or
// end the process. Such a table is refused before its rows are fetched.
bool usageMapSound(MdbHandle* mdb, MdbTableDef* t, qint64 fileSize)
{
    const unsigned char* map = t->usage_map;
    const size_t size = t->map_sz;
    if (!map || size < 1)
        return false;
    if (map[0] == 0)
        return size >= 5;
    if (map[0] == 1) {
        const qint64 page = mdb->fmt ? qint64(mdb->fmt->pg_size) : 4096;
        // One byte for the kind, then four bytes for each map page: a map of 69 bytes names 17
        // pages.
        const size_t pages = (size - 1) / 4;
        for (size_t i = 0; i < pages; ++i) {
            const quint32 mapPage = readLE<quint32>(map + i * 4 + 1);
            // Zero marks an unused entry. The page must lie wholly inside the file: with 4096-byte
            // pages and a file of 409600 bytes, page 99 passes and page 100 does not. The sum is
            // done in 64 bits so that a huge page number cannot wrap.
            if (mapPage && (qint64(mapPage) + 1) * page > fileSize)
                return false;
        }
    }
    return true;
}

// The types libmdb converts into a bound buffer. Numeric, binary and replication-ID columns are
// among them and therefore arrive as Text values; the remaining types are decoded from the row
// bytes.
bool boundAsText(int type)
{
    return type == MDB_TEXT || type == MDB_MEMO || type == MDB_NUMERIC || type == MDB_BINARY || type == MDB_REPID;
}

// Reads every row of a table through libmdb; values from the raw row bytes
// for numbers and dates, libmdb's UTF-8 text for texts.
JetTable readMdbTable(MdbHandle* mdb, qint64 fileSize, const QString& file, MdbCatalogEntry* entry)
{
    const QString wanted = QString::fromUtf8(entry->object_name);
    std::unique_ptr<MdbTableDef, DefFreer> def(mdb_read_table(entry));
    if (!def)
        throw JetError(QStringLiteral("Unable to read the table %1 in %2.").arg(wanted, file));
    if (!usageMapSound(mdb, def.get(), fileSize))
        throw JetError(QStringLiteral("The table %1 in %2 is damaged.").arg(wanted, file));
    if (!mdb_read_columns(def.get()) || !def->columns)
        throw JetError(QStringLiteral("Unable to read the columns of %1 in %2.").arg(wanted, file));
    JetTable out;
    // The length is bounded by the array, in case the name has no NUL within it.
    out.name = QString::fromUtf8(def->name, int(strnlen(def->name, sizeof def->name)));
    // The smaller of the announced and the actual column count, so that no index runs past the
    // array.
    const unsigned n = std::min<unsigned>(def->num_cols, def->columns->len);
    std::vector<MdbColumn*> cols(n);
    std::vector<std::unique_ptr<char[]>> buffers(n);
    // libmdb keeps the addresses of these elements while rows are fetched, so the vector must not
    // grow after binding.
    std::vector<int> lengths(n, 0);
    // libmdb writes a bound value into a buffer of its bind size and cuts
    // what does not fit (16,384 bytes by default): a table with memo columns
    // is read with the bind size of kJetTextBound, so that memos come whole.
    // The buffers are not filled before use; only what a value writes is
    // touched.
    bool memo = false;
    for (unsigned i = 0; i < n; ++i)
        memo = memo || static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i))->col_type == MDB_MEMO;
    const size_t defaultBind = mdb->bind_size ? mdb->bind_size : MDB_BIND_SIZE;
    const size_t bindSize = memo ? std::max<size_t>(defaultBind, size_t(kJetTextBound)) : defaultBind;
    // The bind size belongs to the handle, which all tables share. The destructor puts it back
    // even when a damaged table ends the read with an exception.
    struct BindSizeRestore {
        MdbHandle* mdb;
        size_t size;
        ~BindSizeRestore() { mdb_set_bind_size(mdb, size); }
    } restore{mdb, defaultBind};
    mdb_set_bind_size(mdb, bindSize);
    mdb_rewind_table(def.get());
    for (unsigned i = 0; i < n; ++i) {
        cols[i] = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
        out.columns.append(JetColumn{QString::fromUtf8(cols[i]->name, int(strnlen(cols[i]->name, sizeof cols[i]->name))),
                                     cols[i]->col_type, cols[i]->col_size});
        if (boundAsText(cols[i]->col_type)) {
            buffers[i].reset(new char[bindSize + 1]);
            buffers[i][0] = 0;
            // libmdb numbers columns from 1 here.
            mdb_bind_column(def.get(), int(i) + 1, buffers[i].get(), &lengths[i]);
        }
    }
    // No page holds more rows than it has pairs of bytes; a table that gives
    // more rows than its file could hold is damaged.
    const qint64 pageSize = mdb->fmt ? mdb->fmt->pg_size : 4096;
    // One extra page allows for a partial one at the end. A file of 1,048,576 bytes with 4096-byte
    // pages counts as 257 pages and so allows 257 * 2048 = 526,336 rows. This also bounds the loop
    // when damaged pages would yield rows without end.
    const qint64 pages = fileSize / std::max<qint64>(pageSize, 1) + 1;
    const qint64 maxRows = std::max<qint64>(pages, 1) * (pageSize / 2);
    while (mdb_fetch_row(def.get())) {
        if (qint64(out.rows.size()) >= maxRows)
            throw JetError(QStringLiteral("The table %1 in %2 is damaged.").arg(wanted, file));
        std::vector<JetValue> row(n);
        for (unsigned i = 0; i < n; ++i) {
            MdbColumn* c = cols[i];
            const int type = c->col_type;
            if (type == MDB_BOOL) {
                // Jet keeps a yes/no value in the row's null mask, and libmdb hands that bit over
                // in cur_value_len: 0 means true. A boolean is therefore never null.
                row[i] = JetValue::boolean(c->cur_value_len == 0);
                continue;
            }
            if (boundAsText(type)) {
                // The reported length is held within the buffer before it is used to read from it.
                const int len = std::clamp(lengths[i], 0, int(bindSize));
                // libmdb cuts a longer value to the buffer less its NUL.
                if (len >= int(bindSize) - 1 && !out.cutColumns.contains(out.columns[int(i)].name))
                    out.cutColumns.append(out.columns[int(i)].name);
                // A value that has stored bytes but no text becomes an empty text; without either
                // it stays null.
                if (c->cur_value_len > 0 || len > 0)
                    row[i] = JetValue::text(TextFromUtf8(buffers[i].get(), len));
                continue;
            }
            const int start = c->cur_value_start, len = c->cur_value_len;
            // A value that would reach beyond the page is also read as null. The sum is 64-bit so
            // that a damaged start cannot overflow it.
            if (len <= 0 || start < 0 || qint64(start) + len > pageSize)
                continue; // null
            // Points into libmdb's page buffer, which a later fetch may overwrite, so the value is
            // copied out within this pass.
            const unsigned char* p = mdb->pg_buf + start;
            // A value with fewer bytes than its type needs stays null instead of taking in bytes
            // of its neighbour.
            auto need = [&](int bytes) { return len >= bytes; };
            switch (type) {
            case MDB_BYTE:
                if (need(1))
                    row[i] = JetValue::integer(p[0]);
                break;
            case MDB_INT:
                if (need(2))
                    row[i] = JetValue::integer(readLE<qint16>(p));
                break;
            case MDB_LONGINT:
                if (need(4))
                    row[i] = JetValue::integer(readLE<qint32>(p));
                break;
            case MDB_MONEY:
                if (need(8))
                    row[i] = JetValue::currency(readLE<qint64>(p));
                break;
            case MDB_FLOAT:
                if (need(4)) {
                    const quint32 bits = readLE<quint32>(p);
                    float f;
                    std::memcpy(&f, &bits, sizeof f);
                    row[i] = JetValue::single(f);
                }
                break;
            case MDB_DOUBLE:
            case MDB_DATETIME:
                if (need(8)) {
                    const quint64 bits = readLE<quint64>(p);
                    double d;
                    std::memcpy(&d, &bits, sizeof d);
                    row[i] = type == MDB_DOUBLE ? JetValue::real(d) : JetValue::dateTime(d);
                }
                break;
            default: // pictures and other objects: present, without text
                row[i] = JetValue::binary(QByteArray());
                break;
            }
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

} // namespace

// Returns the kept table, or reads it completely on first use. The reference holds until addTable
// replaces the table or the database is destroyed.
const JetTable& JetDatabase::table(const QString& name)
{
    if (const JetTable* t = findLoaded(name))
        return *t;
    if (!m_impl || !m_impl->mdb)
        throw JetError(QStringLiteral("%1 has no table %2.").arg(m_name, name));
    MdbCatalogEntry* entry = nullptr;
    // Searches the catalog rather than m_tableNames, which is how system tables can be reached.
    for (const auto& e : m_impl->catalog)
        if (QString::fromUtf8(e->object_name).compare(name, Qt::CaseInsensitive) == 0) {
            entry = e.get();
            break;
        }
    if (!entry)
        throw JetError(QStringLiteral("%1 has no table %2.").arg(m_name, name));
    QuietLibmdb quiet;
    auto t = std::make_shared<JetTable>(readMdbTable(m_impl->mdb, m_impl->size, m_name, entry));
    // Bound before the pointer is moved into the hash; the table itself stays where it is on the
    // heap.
    const JetTable& ref = *t;
    // Said once: the table is read once and kept.
    if (!t->cutColumns.isEmpty())
        Ask(MessageKind::Warning, QStringLiteral("Warning"),
            QStringLiteral("%1, table %2: values of the column%3 %4 are longer than %5 bytes and were cut to that "
                           "length.")
                .arg(m_name, t->name, t->cutColumns.size() > 1 ? QStringLiteral("s") : QString(),
                     t->cutColumns.join(QStringLiteral(", ")))
                .arg(kJetTextBound),
            ansOk, ansOk);
    m_tables.insert(name.toLower(), std::move(t));
    return ref;
}

int JetDatabase::rowCount(const QString& name)
{
    // Asking for the count reads the whole table if that has not happened yet, and throws when
    // there is no such table.
    return int(table(name).rows.size());
}

QList<JetColumn> JetDatabase::columns(const QString& name)
{
    return table(name).columns;
}

// Numbers of the rows whose column equals value, ascending. The first call for a column builds an
// index over the entire table, later ones only look up. The reference points into that index and
// is good until addTable replaces the table.
const std::vector<int>& JetDatabase::rowsWhere(const QString& tableName, const QString& column, const JetValue& value)
{
    const JetTable& t = table(tableName);
    const QString id = tableName.toLower() + QLatin1Char('\n') + column.toLower();
    auto it = m_indices.find(id);
    if (it == m_indices.end()) {
        const int c = t.columnIndex(column);
        if (c < 0)
            throw JetError(QStringLiteral("%1 in %2 has no column %3.").arg(t.name, m_name, column));
        QHash<QString, std::vector<int>> index;
        for (int r = 0; r < int(t.rows.size()); ++r) {
            const JetValue& v = t.rows[size_t(r)][size_t(c)];
            // Nulls are left out and a null value finds nothing, as in SQL, where null equals
            // nothing.
            if (!v.isNull())
                index[v.key()].push_back(r);
        }
        it = m_indices.insert(id, std::move(index));
    }
    // Static because the function returns a reference and needs an empty list that outlives the
    // call.
    static const std::vector<int> none;
    if (value.isNull())
        return none;
    auto rows = it->constFind(value.key());
    return rows == it->constEnd() ? none : rows.value();
}

// ---- queries ----------------------------------------------------------------------------

QList<JetQuery::Item> JetQuery::Columns(const QStringList& names)
{
    QList<Item> items;
    // The empty alias makes Run name the result column as the table spells it.
    for (const QString& n : names)
        items.append(Item{n, QString(), false, JetValue()});
    return items;
}

// Positions count from 1, as in ORDER BY 1, 2, and refer to the output columns.
QList<JetQuery::Order> JetQuery::ByPositions(const QList<int>& positions)
{
    QList<Order> order;
    for (int p : positions)
        order.append(Order{p, QString()});
    return order;
}

// Works in stages: resolve the column names, collect matching row pairs, build the output rows
// with their sort keys, drop duplicates, sort, and keep only the values. Columns are resolved
// before any pair is formed, so a wrong name throws even when the tables are empty.
JetQuery JetQuery::Run(JetDatabase& db, const Select& s)
{
    const JetTable& left = db.table(s.table);
    const bool joined = !s.joinTable.isEmpty();
    const JetTable* right = joined ? &db.table(s.joinTable) : nullptr;
    struct Ref {
        int side = 0;
        int index = -1;
    };
    // The left table is searched first, so a name present in both tables means the left one.
    auto resolve = [&](const QString& name) {
        const int l = left.columnIndex(name);
        if (l >= 0)
            return Ref{0, l};
        if (right) {
            const int r = right->columnIndex(name);
            if (r >= 0)
                return Ref{1, r};
        }
        throw JetError(QStringLiteral("%1 in %2 has no column %3.")
                           .arg(joined ? left.name + QStringLiteral(" or ") + right->name : left.name, db.fileName(),
                                name));
    };

    JetQuery q;
    // The output columns.
    struct Out {
        bool constant = false;
        JetValue value;
        Ref ref;
    };
    std::vector<Out> outs;
    // No items means every column, those of the left table before those of the joined one. Equal
    // names may then appear twice in the result.
    if (s.items.isEmpty()) {
        for (int i = 0; i < left.columns.size(); ++i) {
            outs.push_back(Out{false, JetValue(), Ref{0, i}});
            q.m_names << left.columns[i].name;
        }
        for (int i = 0; right && i < right->columns.size(); ++i) {
            outs.push_back(Out{false, JetValue(), Ref{1, i}});
            q.m_names << right->columns[i].name;
        }
    } else {
        for (const Item& item : s.items) {
            if (item.constant) {
                outs.push_back(Out{true, item.value, Ref{}});
                q.m_names << item.alias;
            } else {
                const Ref r = resolve(item.column);
                outs.push_back(Out{false, JetValue(), r});
                q.m_names << (item.alias.isEmpty() ? (r.side == 0 ? left : *right).columns[r.index].name : item.alias);
            }
        }
    }
    std::vector<Ref> orderRefs;
    for (const Order& o : s.order) {
        if (o.position > 0) {
            if (o.position > int(outs.size()))
                throw JetError(QStringLiteral("ORDER BY %1 is beyond the columns of the query on %2 in %3.")
                                   .arg(o.position)
                                   .arg(left.name, db.fileName()));
            // Side -1 marks a reference to an output column instead of a table; ORDER BY 2 becomes
            // index 1.
            orderRefs.push_back(Ref{-1, o.position - 1});
        } else {
            orderRefs.push_back(resolve(o.column));
        }
    }
    const int leftKey = joined ? left.columnIndex(s.leftKey) : -1;
    if (joined && leftKey < 0)
        throw JetError(QStringLiteral("%1 in %2 has no column %3.").arg(left.name, db.fileName(), s.leftKey));
    if (joined && right->columnIndex(s.rightKey) < 0)
        throw JetError(QStringLiteral("%1 in %2 has no column %3.").arg(right->name, db.fileName(), s.rightKey));

    // The matching pairs of rows (-1: no joined row).
    std::vector<std::pair<int, int>> pairs;
    Ref where;
    const bool hasWhere = !s.whereColumn.isEmpty();
    if (hasWhere)
        where = resolve(s.whereColumn);
    std::vector<int> all;
    const std::vector<int>* leftRows = nullptr;
    if (hasWhere && where.side == 0) {
        // A condition on the left table uses its index and so limits the rows before the join. One
        // on the joined table can only be tested pair by pair further down.
        leftRows = &db.rowsWhere(left.name, s.whereColumn, s.whereValue);
    } else {
        all.resize(left.rows.size());
        std::iota(all.begin(), all.end(), 0);
        leftRows = &all;
    }
    for (int l : *leftRows) {
        if (!joined) {
            pairs.emplace_back(l, -1);
            continue;
        }
        const JetValue& k = left.rows[size_t(l)][size_t(leftKey)];
        // An inner join: a left row without a partner yields no pair, and a null key finds none.
        // Several partners yield one pair each, in the order of the right table.
        for (int r : db.rowsWhere(right->name, s.rightKey, k)) {
            if (hasWhere && where.side == 1 &&
                JetValue::compare(right->rows[size_t(r)][size_t(where.index)], s.whereValue) != 0)
                continue;
            pairs.emplace_back(l, r);
        }
    }
    // Must not be called for a constant or with side -1, whose indexes do not refer to a table.
    // The callers below test for both first.
    auto valueOf = [&](const std::pair<int, int>& p, const Ref& r) -> const JetValue& {
        return r.side == 0 ? left.rows[size_t(p.first)][size_t(r.index)] : right->rows[size_t(p.second)][size_t(r.index)];
    };
    struct Built {
        std::vector<JetValue> values;
        // Kept apart from the values because ORDER BY may name a column that is not in the output.
        std::vector<JetValue> keys;
    };
    std::vector<Built> built;
    built.reserve(pairs.size());
    for (const auto& p : pairs) {
        Built b;
        for (const Out& o : outs)
            b.values.push_back(o.constant ? o.value : valueOf(p, o.ref));
        for (const Ref& r : orderRefs)
            b.keys.push_back(r.side < 0 ? b.values[size_t(r.index)] : valueOf(p, r));
        built.push_back(std::move(b));
    }
    // Duplicates are judged by the output values alone. The first row of each kind stays, together
    // with its sort keys.
    if (s.distinct) {
        std::vector<Built> unique;
        QSet<QString> seen;
        for (Built& b : built) {
            QString k;
            // The separator keeps neighbouring values apart: without it the rows (1, 23) and (12,
            // 3) would both give "123". As key folds case, "Abc" and "ABC" count as one.
            for (const JetValue& v : b.values)
                k += v.key() + QChar(0x1f);
            if (!seen.contains(k)) {
                seen.insert(k);
                unique.push_back(std::move(b));
            }
        }
        built = std::move(unique);
    }
    // Ascending by each key in turn. Stability matters: rows with equal keys keep the order of the
    // tables, and without ORDER BY the key lists are empty, so the order does not change at all.
    std::stable_sort(built.begin(), built.end(), [](const Built& a, const Built& b) {
        for (size_t i = 0; i < a.keys.size(); ++i) {
            const int c = JetValue::compare(a.keys[i], b.keys[i]);
            if (c)
                return c < 0;
        }
        return false;
    });
    for (Built& b : built)
        q.m_rows.push_back(std::move(b.values));
    return q;
}

// Searches from the first row, not from the current one, and moves to the first match. When the
// name or the value is not found, the position stays as it was.
bool JetQuery::locate(const QString& name, const JetValue& value)
{
    const int c = fieldIndex(name);
    if (c < 0)
        return false;
    for (int r = 0; r < int(m_rows.size()); ++r)
        if (JetValue::compare(m_rows[size_t(r)][size_t(c)], value) == 0) {
            m_pos = r;
            return true;
        }
    return false;
}

int JetQuery::fieldIndex(const QString& name) const
{
    // When a join brings two columns of the same name, the first one is found; the other can be
    // reached by its number.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The value in the current row, by a number counted from 0. The reference points into the query's
// own rows.
const JetValue& JetQuery::field(int i) const
{
    if (eof())
        throw JetError(QStringLiteral("No current row."));
    const auto& row = m_rows[size_t(m_pos)];
    if (i < 0 || i >= int(row.size()))
        throw JetError(QStringLiteral("The query has no field %1.").arg(i));
    return row[size_t(i)];
}

const JetValue& JetQuery::fieldByName(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw JetError(QStringLiteral("Field '%1' not found").arg(name));
    return field(i);
}

// ---- the plain reader -------------------------------------------------------------------

bool ReadJetTable(const QString& file, const QString& tableName, const QStringList& columns, JetTextTable& out,
                  QString& error)
{
    // Emptied first and again on each failure, so the caller never sees half a result. error is
    // written only when the function returns false.
    out = JetTextTable{};
    try {
        auto db = JetDatabase::Open(file);
        const JetTable& t = db->table(tableName);
        std::vector<int> numbers;
        for (const QString& want : columns) {
            const int c = t.columnIndex(want);
            if (c < 0) {
                error = QStringLiteral("%1 in %2 has no column %3.").arg(tableName, file, want);
                out = JetTextTable{};
                return false;
            }
            // The name is given as the table spells it, while the columns keep the order in which
            // they were asked for.
            out.columns << t.columns[c].name;
            numbers.push_back(c);
        }
        for (const auto& row : t.rows) {
            // Nulls become empty strings here, so the result cannot tell a null from an empty
            // text.
            QStringList texts;
            for (int c : numbers)
                texts << row[size_t(c)].asText();
            out.rows << texts;
        }
        return true;
    } catch (const JetError& e) {
        error = e.message();
        out = JetTextTable{};
        return false;
    }
}

} // namespace plat
