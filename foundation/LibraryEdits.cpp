#include "foundation/LibraryEdits.h"

#include "platform/FileRead.h"
#include "platform/Folders.h"

#include "foundation/LibraryError.h"
#include "foundation/LibraryFileStamp.h"
#include "foundation/Messages.h"
#include "foundation/RecordLibraryFile.h"
#include "foundation/ui/ProgramEnd.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

namespace {

constexpr int kRecordsInLibrary = kMaxPatternIndex + 1; // records 0 to 1000

const TRecordLibraryFormat& LibraryFormatOf(int recordSize)
{
    return recordSize == kPatternRecordSize ? kPatternLibraryFormat : kSymbolLibraryFormat;
}

QByteArray ReadWholeLibrary(const QString& fileName, int recordSize)
{
    QFile file(fileName);
    if (!QFileInfo::exists(fileName))
        throw ELibraryError(QStringLiteral("The file [%1] doesn't exist.").arg(fileName));
    // What is there and is no regular file (a pipe, a device, a folder) is
    // refused for what it is.
    if (QString why; !plat::OpenRegularFile(file, &why))
        throw ELibraryError(why);
    // A library never needs more than its 1001 records; a longer file keeps
    // its tail as it is.
    QByteArray bytes;
    if (QString why; !plat::ReadOpenedFile(file, fileName, bytes, plat::kTableRead, &why))
        throw ELibraryError(file.error() == QFileDevice::NoError
                                ? why
                                : QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    // Only a library is written to: a file of other bytes (a picture, a
    // text) is refused by name and left as it was.
    QString why;
    if (!RecordLibraryBytesAreValid(bytes, fileName, LibraryFormatOf(recordSize), &why))
        throw ELibraryError(why);
    const qint64 wanted = qint64(kRecordsInLibrary) * recordSize;
    if (bytes.size() < wanted) {
        // Empty records up to record 1000.
        bytes.append(QByteArray(int(wanted - bytes.size()), '\0'));
    }
    return bytes;
}

void WriteWholeLibrary(const QString& fileName, const QByteArray& bytes)
{
    QString error;
    if (!plat::WriteFileSafely(fileName, bytes, &error))
        throw ELibraryError(QStringLiteral("Saving \"%1\": %2").arg(fileName, error));
    NoteLibraryFileWritten(LibraryFileKey(fileName));
}

bool RangesOverlap(int a1, int a2, int b1, int b2)
{
    return a1 <= b2 && b1 <= a2;
}

// Why a range of symbols `start` to `end` onto `dest` onward is refused, or
// an empty text; `done` names what did not happen ("moved", "imported").
QString SymbolRangeProblem(int start, int end, int dest, bool sameFile, const char* done)
{
    if (end < start)
        return QStringLiteral("The starting symbol index (%1) can't be greater than the ending index (%2). Nothing was %3.")
            .arg(start)
            .arg(end)
            .arg(QLatin1String(done));
    if (start < 0 || dest < 0)
        return QStringLiteral("Symbol numbers run from 0 to %1.").arg(kMaxSymbolIndex);
    // In 64 bits: a destination near the largest integer must not overflow.
    const qint64 destEnd = qint64(dest) + (qint64(end) - start);
    if (end > kMaxSymbolIndex || destEnd > kMaxSymbolIndex)
        return QStringLiteral("The symbols %1 to %2 would run past symbol %3. Nothing was %4.")
            .arg(dest)
            .arg(destEnd)
            .arg(kMaxSymbolIndex)
            .arg(QLatin1String(done));
    if (sameFile && RangesOverlap(start, end, dest, int(destEnd)))
        return QStringLiteral("The destination %1 to %2 overlaps the source %3 to %4. Nothing was %5.")
            .arg(dest)
            .arg(destEnd)
            .arg(start)
            .arg(end)
            .arg(QLatin1String(done));
    return QString();
}

// Records read from another library, numbered from `first` onward.
std::vector<std::pair<int, QByteArray>> NumberedFrom(int first, const std::vector<QByteArray>& read)
{
    std::vector<std::pair<int, QByteArray>> records;
    for (std::size_t i = 0; i < read.size(); ++i)
        records.emplace_back(first + int(i), read[i]);
    return records;
}

} // namespace

QString LibraryWriteProblem(const QString& fileName)
{
    const auto problem = [&fileName](QString why) {
        if (why.endsWith(QLatin1Char('.')))
            why.chop(1);
        return QStringLiteral("The library [%1] cannot be written: %2.").arg(fileName, why);
    };
    if (!QFileInfo::exists(fileName))
        return problem(QStringLiteral("the file does not exist"));
    // The writer's own checks, as the save makes them: the file behind the
    // name, its links followed, is a regular file the user may write (not
    // read-only, not a pipe, a device or a folder), and its folder takes the
    // new file that replaces it.
    QString target, why;
    if (!plat::CheckWritableTarget(fileName, &target, &why))
        return problem(why);
    const QString probe = plat::CreateTemporaryFileFor(fileName, &why);
    if (probe.isEmpty())
        return problem(QStringLiteral("its folder [%1] takes no new files (%2)").arg(QFileInfo(target).absolutePath(), why));
    QFile::remove(probe);
    return QString();
}

void WriteRecordOfOpenLibrary(QFile& file, const QString& fileName, int recordSize, int index, const QByteArray& bytes)
{
    SaveLibraryRecords(fileName, recordSize, {{index, bytes}});
    // The open file is the library that was replaced: reads go on in the one
    // that took its place.
    file.close();
    file.setFileName(fileName);
    if (QString why; !plat::OpenRegularFile(file, &why))
        throw ELibraryError(why);
}

bool SameLibraryFile(const QString& a, const QString& b)
{
    return plat::SameFileOnDisk(a, b);
}

void SaveLibraryRecords(const QString& fileName, int recordSize, const std::vector<std::pair<int, QByteArray>>& records)
{
    SaveLibraryRecordsAs(fileName, fileName, recordSize, records);
}

void SaveLibraryRecordsAs(const QString& source, const QString& target, int recordSize,
                          const std::vector<std::pair<int, QByteArray>>& records)
{
    for (const auto& [index, bytes] : records) {
        if (index < 0 || index > kMaxPatternIndex)
            throw ELibraryError(QStringLiteral("Record %1 is outside the library \"%2\".").arg(index).arg(source));
        if (bytes.size() != recordSize)
            throw ELibraryError(QStringLiteral("Record %1 for \"%2\" has %3 bytes.").arg(index).arg(source).arg(bytes.size()));
    }
    QByteArray library = ReadWholeLibrary(source, recordSize);
    for (const auto& [index, bytes] : records)
        library.replace(qsizetype(index) * recordSize, recordSize, bytes);
    WriteWholeLibrary(target, library);
}

namespace {

// The recovery copy of a pending edit: the library with the edit, under a
// new name in the recovery folder; the copy's name, or an empty text when
// it could not be written (the reason shown).
QString KeepPendingEdit(const TPendingLibraryEdit& edit)
{
    // The copy is named as the library, with the suffix of its kind
    // whatever the library is called, so that the next start knows it.
    const QFileInfo library(edit.fileName);
    QString name = library.fileName();
    if (library.suffix().compare(edit.suffix, Qt::CaseInsensitive) != 0)
        name = (library.completeBaseName().isEmpty() ? QStringLiteral("Library") : library.completeBaseName()) +
               QLatin1Char('.') + edit.suffix;
    QString error;
    const QString copy = programend::RecoveryCopyName(name, QLatin1Char('.') + edit.suffix, &error);
    if (copy.isEmpty()) {
        ShowWarning(error);
        return QString();
    }
    try {
        if (edit.recordSize > 0)
            SaveLibraryRecordsAs(edit.fileName, copy, edit.recordSize, {{edit.index, edit.bytes}});
        else
            WriteWholeLibrary(copy, edit.bytes);
    } catch (const ESilentAbort&) {
        return QString();
    } catch (const std::exception& e) {
        ShowWarning(ExceptionMessage(e));
        return QString();
    }
    return copy;
}

} // namespace

void KeepLibraryEditsAtTheEnd(QObject* owner, std::function<std::optional<TPendingLibraryEdit>()> pending,
                              std::function<void(const QString& copy)> keptAs)
{
    programend::SetWorkKeeper(owner, [pending = std::move(pending), keptAs = std::move(keptAs)](bool, QStringList& kept) {
        std::optional<TPendingLibraryEdit> edit;
        try {
            edit = pending();
        } catch (const ESilentAbort&) {
            return false;
        } catch (const std::exception& e) {
            ShowWarning(ExceptionMessage(e));
            return false;
        }
        if (!edit)
            return true;
        const QString copy = KeepPendingEdit(*edit);
        if (copy.isEmpty())
            return false;
        kept << copy;
        if (keptAs)
            keptAs(copy);
        return true;
    });
}

TRecoveredLibrary::TRecoveredLibrary() = default;
TRecoveredLibrary::~TRecoveredLibrary() = default;

bool TRecoveredLibrary::Take(const QString& copy, int recordSize, QString* why)
{
    QString problem;
    if (CheckRecordLibrary(copy, LibraryFormatOf(recordSize), &problem) < 0) {
        if (why)
            *why = problem;
        return false;
    }
    auto folder = std::make_unique<QTemporaryDir>(plat::ProcessTempFolder() + QStringLiteral("/recovered-XXXXXX"));
    if (!folder->isValid()) {
        if (why)
            *why = QStringLiteral("Unable to make a working folder for \"%1\": %2").arg(copy, folder->errorString());
        return false;
    }
    programend::RecoveredWork work;
    work.Take(copy);
    const QString file = folder->filePath(work.DocumentName());
    problem = CopyLibraryFile(copy, file);
    if (!problem.isEmpty()) {
        if (why)
            *why = problem;
        return false;
    }
    m_work = work;
    m_folder = std::move(folder);
    m_file = file;
    return true;
}

QString TRecoveredLibrary::SaveProposal(const QString& settingsLibrary) const
{
    return m_work.SaveProposal(settingsLibrary.isEmpty() ? QString() : QFileInfo(settingsLibrary).absolutePath());
}

bool TRecoveredLibrary::Settle(const QString& what, const std::function<bool()>& saveAs) const
{
    if (!m_work.Held())
        return true;
    return ChangesSettledBeforeLoad(
        QStringLiteral("The recovered %1 \"%2\" is not saved yet. Do you want to save it?").arg(what, m_work.DocumentName()),
        saveAs);
}

void TRecoveredLibrary::Release()
{
    m_work.Release();
    // While the program ends without its user the work stays as it is.
    if (m_work.Held())
        return;
    m_folder.reset();
    m_file.clear();
}

void TRecoveredLibrary::Discard()
{
    m_work.Discard();
    // Held still: the round that asked may yet be called off.
    if (m_work.Held())
        return;
    m_folder.reset();
    m_file.clear();
}

bool TRecoveredLibrary::Keep(const QString& suffix, QStringList& kept)
{
    if (!m_work.Held())
        return true;
    QString error;
    const QString copy = programend::RecoveryCopyName(m_work.DocumentName(), QLatin1Char('.') + suffix, &error);
    if (copy.isEmpty()) {
        ShowWarning(error);
        return false;
    }
    error = CopyLibraryFile(m_file, copy);
    if (!error.isEmpty()) {
        ShowWarning(error);
        return false;
    }
    kept << copy;
    m_work.KeptAgain(copy);
    return true;
}

void SavePatternRecord(const QString& fileName, int index, const TPatternRecord& record)
{
    SaveLibraryRecords(fileName, kPatternRecordSize, {{index, record.toBytes()}});
}

void SaveSymbolRecord(const QString& fileName, int index, const TSymbolRecord& record)
{
    SaveLibraryRecords(fileName, kSymbolRecordSize, {{index, record.toBytes()}});
}

std::vector<QByteArray> ReadLibraryRecords(const QString& fileName, int recordSize, int first, int last)
{
    std::vector<QByteArray> out;
    if (first < 0 || last < first)
        return out;
    // Records are taken only from a library of the kind: a file of other
    // bytes (a text, a picture, random bytes) is refused by name before any
    // of it is copied anywhere.
    if (QString why; CheckRecordLibrary(fileName, LibraryFormatOf(recordSize), &why) < 0)
        throw ELibraryError(why);
    QFile file(fileName);
    if (QString why; !plat::OpenRegularFile(file, &why))
        throw ELibraryError(why);
    const qint64 records = file.size() / recordSize;
    for (qint64 n = first; n <= last && n < records; ++n) {
        if (!file.seek(n * recordSize))
            throw ELibraryError(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
        QByteArray bytes = file.read(recordSize);
        if (bytes.size() != recordSize)
            break;
        out.push_back(std::move(bytes));
    }
    return out;
}

int ImportPatternRange(const QString& source, const QString& target, int from, int to, int insertAt)
{
    if (to < from)
        throw ELibraryError(QStringLiteral("The starting pattern index can't be greater than the ending index."));
    if (SameLibraryFile(source, target))
        throw ELibraryError(QStringLiteral("Use the Edit Pattern/Import when the patterns are in the same file."));
    if (from < 1 || to > kMaxPatternIndex || insertAt < 1 || insertAt > kMaxPatternIndex)
        throw ELibraryError(QStringLiteral("Pattern numbers run from 1 to %1.").arg(kMaxPatternIndex));
    if (!QFileInfo(source).isFile())
        throw ELibraryError(QStringLiteral("Error 1034, Loading Pattern File \"%1\"").arg(source));
    const int room = kMaxPatternIndex + 1 - insertAt;
    const int last = std::min(to, from + room - 1);
    const auto records = NumberedFrom(insertAt, ReadLibraryRecords(source, kPatternRecordSize, from, last));
    SaveLibraryRecords(target, kPatternRecordSize, records);
    return int(records.size());
}

QString SymbolMoveProblem(int start, int end, int dest)
{
    return SymbolRangeProblem(start, end, dest, true, "moved");
}

void MoveSymbolRange(const QString& fileName, int start, int end, int dest)
{
    const QString problem = SymbolMoveProblem(start, end, dest);
    if (!problem.isEmpty())
        throw ELibraryError(problem);
    const QByteArray library = ReadWholeLibrary(fileName, kSymbolRecordSize);
    std::vector<std::pair<int, QByteArray>> records;
    for (int n = start; n <= end; ++n) {
        QByteArray record = library.mid(qsizetype(n) * kSymbolRecordSize, kSymbolRecordSize);
        records.emplace_back(dest + (n - start), record);
        record[0] = '\0'; // the segment count (little-endian) becomes 0
        record[1] = '\0';
        records.emplace_back(n, record);
    }
    SaveLibraryRecords(fileName, kSymbolRecordSize, records);
}

QString SymbolImportProblem(const QString& source, const QString& target, int start, int end, int dest)
{
    return SymbolRangeProblem(start, end, dest, SameLibraryFile(source, target), "imported");
}

int ImportSymbolRange(const QString& source, const QString& target, int start, int end, int dest)
{
    if (!QFileInfo(source).isFile()) {
        // The user's choice of source: a warning, the program goes on.
        ShowWarningNumber(QStringLiteral("Loading Symbol File \"%1\"").arg(source), 1035);
        throw ESilentAbort();
    }
    const QString problem = SymbolImportProblem(source, target, start, end, dest);
    if (!problem.isEmpty())
        throw ELibraryError(problem);
    const auto records = NumberedFrom(dest, ReadLibraryRecords(source, kSymbolRecordSize, start, end));
    SaveLibraryRecords(target, kSymbolRecordSize, records);
    return int(records.size());
}

QString CopyLibraryFile(const QString& source, const QString& target)
{
    QByteArray bytes;
    QString why;
    if (plat::ReadRegularFile(source, bytes, plat::kTableRead, &why) && bytes.isEmpty())
        why = QStringLiteral("\"%1\" is empty").arg(source);
    if (bytes.isEmpty())
        return QStringLiteral("Saving \"%1\": %2").arg(target, why);
    QString error;
    if (!plat::WriteFileSafely(target, bytes, &error))
        return QStringLiteral("Saving \"%1\": %2").arg(target, error);
    return QString();
}
