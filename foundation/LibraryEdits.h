#pragma once
// Edits of the pattern and symbol libraries that the library windows make:
// one record written after the editor's OK, a range of records imported from
// another library, a range of symbols moved inside one library.
//
// Every edit rewrites the library through a temporary file in the same folder
// renamed over the old one, so a failure midway leaves the old library whole.
// The library caches see the new file by its stamp and reread it.

#include "foundation/PatternLibrary.h"
#include "foundation/SymbolLibrary.h"
#include "foundation/ui/ProgramEnd.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QObject;
class QTemporaryDir;

// Replaces records of the library `fileName` (records of `recordSize` bytes;
// each value holds exactly that many bytes). The library is first expanded
// to records 0 to 1000 with empty records. Throws ELibraryError (the file
// unchanged) when the file is missing, a record number is outside 0 to 1000
// or the file cannot be written.
void SaveLibraryRecords(const QString& fileName, int recordSize,
                        const std::vector<std::pair<int, QByteArray>>& records);
// SaveLibraryRecords with the library `source` read and the result written
// as `target` (source unchanged).
void SaveLibraryRecordsAs(const QString& source, const QString& target, int recordSize,
                          const std::vector<std::pair<int, QByteArray>>& records);
// An edit of a library that no file holds yet: record `index` (of
// `recordSize` bytes) of the library `fileName` replaced by `bytes`, or,
// with `recordSize` 0, the whole library in `bytes`. `suffix` (no dot) names
// the library's kind: "Pat", "Sym", "Rsf".
struct TPendingLibraryEdit {
    QString fileName;
    QString suffix;
    int recordSize = 0;
    int index = 0;
    QByteArray bytes;
};
// The keeper of a library editor's edits while `owner` lives: when the
// program ends without its user, `pending` gives the edit not yet written
// (nothing when there is none; what it throws is shown), and the edit is
// written as a recovery copy named as the library with the suffix of its
// kind (programend::RecoveryCopyName), never over the library itself.
// `keptAs`, when given, learns the copy's name.
void KeepLibraryEditsAtTheEnd(QObject* owner, std::function<std::optional<TPendingLibraryEdit>()> pending,
                              std::function<void(const QString& copy)> keptAs = {});

// A pattern or symbol library opened from a recovery copy in its library
// window: unsaved work, tied to no file. The window shows and edits a
// working copy of it in the program's temporary folder (every edit of a
// library is written at once, and never into the recovery folder); the
// recovery copy stays until the library is saved under a name or the user
// discards it, and another end without the user keeps the working copy
// again as a newer copy, the older one going.
class TRecoveredLibrary {
public:
    TRecoveredLibrary();
    ~TRecoveredLibrary();
    TRecoveredLibrary(const TRecoveredLibrary&) = delete;
    TRecoveredLibrary& operator=(const TRecoveredLibrary&) = delete;
    // Takes the copy, a library of records of `recordSize` bytes; false
    // with the reason in `why` (the copy left as it is) when it is no such
    // library or cannot be copied.
    bool Take(const QString& copy, int recordSize, QString* why);
    bool Held() const { return m_work.Held(); }
    // The file the window shows and edits while the library is held.
    QString WorkFile() const { return m_file; }
    // "Tarnwick.Pat (recovered)".
    QString Title() const { return m_work.Title(); }
    // The name its Save starts with: the copy's own name in the folder of
    // the library the settings name (the settings' library itself when the
    // names agree, replaced only after the save's question).
    QString SaveProposal(const QString& settingsLibrary) const;
    // Before the library leaves the window (the window closes, another
    // library is opened): asks whether to save it (`what` names its kind);
    // Yes runs `saveAs` (true when it saved), No lets the library go, as
    // the user discarded it. False when it is to stay: Cancel, or a save
    // that did not happen. True at once when nothing is held.
    bool Settle(const QString& what, const std::function<bool()>& saveAs) const;
    // The library was saved under a name, or the user discarded it: the
    // copy goes, and the working copy with it.
    void Release();
    // The user's answer discards the library: as Release, but within a
    // programend::DiscardRound only once the round goes through.
    void Discard();
    // The keeper's part: the working copy written as a new recovery copy
    // of the kind `suffix` ("Pat", "Sym"), its name added to `kept`; false
    // when it could not be written (the reason shown).
    bool Keep(const QString& suffix, QStringList& kept);

private:
    programend::RecoveredWork m_work;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_file;
};
void SavePatternRecord(const QString& fileName, int index, const TPatternRecord& record);
// SaveLibraryRecords of one record for a library object that holds the file
// open for reading (its WriteSymbol, WritePattern): `file` is then opened
// again on the library that took the old one's place. Throws ELibraryError
// as SaveLibraryRecords does, the file unchanged.
void WriteRecordOfOpenLibrary(QFile& file, const QString& fileName, int recordSize, int index, const QByteArray& bytes);
void SaveSymbolRecord(const QString& fileName, int index, const TSymbolRecord& record);

// The records `first` to `last` of a library as stored (fewer when the file
// ends before `last`). Throws ELibraryError, naming the file, when the file
// cannot be read or is not a library of records of that size.
std::vector<QByteArray> ReadLibraryRecords(const QString& fileName, int recordSize, int first, int last);

// Copies pattern records `from` to `to` of `source` into `target` starting
// at record `insertAt`, at most up to record 1000; records the source does
// not hold are not written. Returns the number of records copied. Refuses
// (ELibraryError, nothing written) a range that ends before it starts, a
// source that is the target, and numbers outside 1 to 1000.
int ImportPatternRange(const QString& source, const QString& target, int from, int to, int insertAt);

// Why a move of symbols `start` to `end` onto `dest` in one library is
// refused, or an empty text: the range must not end before it starts, and
// the destination range must not overlap the source range and must end at
// 1000 at the latest.
QString SymbolMoveProblem(int start, int end, int dest);
// Moves symbols `start` to `end` to `dest` onward; each source record keeps
// its bytes with a segment count of 0 (an empty symbol). Refuses
// (ELibraryError, nothing written) what SymbolMoveProblem names.
void MoveSymbolRange(const QString& fileName, int start, int end, int dest);

// Why an import of symbols `start` to `end` into `dest` onward is refused,
// or an empty text: the range must not end before it starts, the
// destination range must end at 1000 at the latest, and must not overlap the
// source range when the source is the target.
QString SymbolImportProblem(const QString& source, const QString& target, int start, int end, int dest);
// Copies symbol records `start` to `end` of `source` as records `dest`
// onward of `target`; records the source does not hold are not written.
// Returns the number copied. A missing source shows error 1035 and throws
// ESilentAbort; a refused range throws ELibraryError; nothing is written
// then.
int ImportSymbolRange(const QString& source, const QString& target, int start, int end, int dest);

// Copies a whole library to `target` (the library window's Save As) through
// a temporary file; returns the error to show, or an empty text. An empty or
// unreadable source is refused.
QString CopyLibraryFile(const QString& source, const QString& target);

// Why the editors cannot write the library `fileName` (each edit replaces
// the file through a temporary file in its folder), naming the file and the
// reason, as the writer's checks give it; an empty text when it can be
// written.
QString LibraryWriteProblem(const QString& fileName);

// Two file names that name the same file, as the file system sees it
// (plat::SameFileOnDisk).
bool SameLibraryFile(const QString& a, const QString& b);
