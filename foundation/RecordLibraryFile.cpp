/*
 * Decides whether a file is a record library and brings a short one up to full length. The size
 * must be a whole number of records, and then the segment count at the head of each record read
 * must be within the format's limit. The same byte check serves a file being examined and one
 * about to be grown, so bytes that fail it are not written back. Reasons go into an optional
 * string for the caller to show; the one function that warns the user itself does so when growing
 * fails.
 */
#include "foundation/RecordLibraryFile.h"

#include "foundation/Messages.h"
#include "platform/FileRead.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <QSet>

#include <algorithm>

// The extern declarations in the header give these constants external linkage; a plain const at
// namespace scope would be private to this file.
const TRecordLibraryFormat kPatternLibraryFormat{"pattern", 206, 50};
const TRecordLibraryFormat kSymbolLibraryFormat{"symbol", 202, 50};

namespace {

// Records 0 to 1000: what a library holds once it has been opened.
constexpr qint64 kLibraryRecords = 1001;

QString NotWholeRecords(const QString& fileName, const TRecordLibraryFormat& format, qint64 size)
{
    return QStringLiteral("\"%1\" is not a %2 library (%3 bytes is not a whole number of %4-byte records).")
        .arg(fileName, QLatin1String(format.kind))
        .arg(size)
        .arg(format.recordSize);
}

} // namespace

bool RecordLibraryBytesAreValid(const QByteArray& bytes, const QString& fileName, const TRecordLibraryFormat& format,
                                QString* why)
{
    const auto fail = [&](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    // Zero bytes pass this test and skip the loop below, so an empty file counts as a valid
    // library of 0 records.
    if (bytes.size() % format.recordSize != 0)
        return fail(NotWholeRecords(fileName, format, bytes.size()));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype at = 0, record = 0; at < bytes.size(); at += format.recordSize, ++record) {
        // Low byte first: 0x32 0x00 is 50 and passes, 0x33 0x00 is 51 and is refused. A text file
        // that begins with "AB" gives 0x41 + 0x42 * 256 = 16961 and is refused too. The unsigned
        // pointer keeps bytes above 0x7F from turning negative.
        const int count = p[at] | (p[at + 1] << 8);
        if (count > format.maxSegments)
            return fail(QStringLiteral("\"%1\" is not a %2 library: record %3 would hold %4 segments, where a "
                                       "library record holds at most %5.")
                            .arg(fileName, QLatin1String(format.kind))
                            .arg(record)
                            .arg(count)
                            .arg(format.maxSegments));
    }
    return true;
}

qint64 CheckRecordLibrary(const QString& fileName, const TRecordLibraryFormat& format, QString* why,
                          qint64 checkedRecords)
{
    QFile file(fileName);
    if (!plat::OpenRegularFile(file, why))
        return -1;
    const qint64 size = file.size();
    if (size % format.recordSize != 0) {
        if (why)
            *why = NotWholeRecords(fileName, format, size);
        return -1;
    }
    // A negative count reads nothing. With the default 1001 records a pattern library is read up
    // to 206206 bytes, and a smaller file is read whole.
    const qint64 head = std::min(size, std::max<qint64>(checkedRecords, 0) * format.recordSize);
    QByteArray bytes = file.read(head);
    if (bytes.size() != head) {
        if (why)
            *why = QStringLiteral("Unable to read file \"%1\": %2")
                       .arg(fileName,
                            file.error() != QFileDevice::NoError ? file.errorString()
                                                                 : QStringLiteral("the file changed while it was read"));
        return -1;
    }
    if (!RecordLibraryBytesAreValid(bytes, fileName, format, why))
        return -1;
    // Exact, as a remainder was refused above. The blank test below also needs head == size, since
    // zeros in the part that was read say nothing about the rest. An empty file skips the test and
    // returns 0.
    const qint64 records = size / format.recordSize;
    // The program makes a library as an empty file and grows it to its full
    // count at once: a short file of nothing but blank records (zeros, as a
    // file that was only reserved on a disk) was never one, and is not grown.
    if (records > 0 && records < kLibraryRecords && head == size &&
        bytes.count('\0') == bytes.size()) {
        if (why)
            *why = QStringLiteral("\"%1\" is not a %2 library: its %3 records are all blank (zero bytes), where "
                                  "a new library is an empty file and one in use holds %4 records. It was left as "
                                  "it is.")
                       .arg(fileName, QLatin1String(format.kind))
                       .arg(records)
                       .arg(kLibraryRecords);
        return -1;
    }
    return records;
}

qint64 CheckRecordLibraryToDrawFrom(const QString& fileName, const TRecordLibraryFormat& format, QString* why)
{
    // A result of -1 passes straight through with its reason already set; only the count 0 is
    // turned into a refusal here.
    const qint64 records = CheckRecordLibrary(fileName, format, why);
    if (records == 0) {
        if (why)
            *why = QStringLiteral("\"%1\" is an empty file: it holds no %2 library record (a new library gets its "
                                  "%3 records when the program first opens it for use); there is nothing in it to "
                                  "draw from.")
                       .arg(fileName, QLatin1String(format.kind))
                       .arg(kLibraryRecords);
        return -1;
    }
    return records;
}

bool GrowRecordLibrary(const QString& fileName, const TRecordLibraryFormat& format, qint64 records, QString* why)
{
    QByteArray bytes;
    // A short library is read whole; one that is no longer short is left.
    if (QFileInfo(fileName).size() >= records * format.recordSize)
        return true;
    if (!plat::ReadRegularFile(fileName, bytes, records * format.recordSize, why))
        return false;
    if (!RecordLibraryBytesAreValid(bytes, fileName, format, why))
        return false;
    const qint64 have = bytes.size() / format.recordSize;
    // The size was tested before the read, so the file may have reached the wanted length in
    // between.
    if (have >= records)
        return true;
    // A pattern library holding 1 record and growing to 1001 gets 1000 * 206 = 206000 zero bytes.
    // A zero segment count passes the byte check.
    bytes.append(QByteArray(qsizetype((records - have) * format.recordSize), '\0'));
    return plat::WriteFileSafely(fileName, bytes, why);
}

bool GrowRecordLibraryOrWarn(const QString& fileName, const TRecordLibraryFormat& format, qint64 have,
                             qint64 records)
{
    QString why;
    if (GrowRecordLibrary(fileName, format, records, &why))
        return true;
    static QSet<QString> warned;
    // The absolute path makes a relative and a full name of one file share a single warning.
    const QString key = QFileInfo(fileName).absoluteFilePath();
    if (!warned.contains(key)) {
        warned.insert(key);
        ShowWarning(QStringLiteral("The %1 library \"%2\" holds %3 records and could not be expanded to %4 (%5). "
                                   "It is used as it is: the records it lacks are empty.")
                        .arg(QLatin1String(format.kind), fileName)
                        .arg(have)
                        .arg(records)
                        .arg(why));
    }
    return false;
}
