#pragma once
// Undo snapshots: every change of the page first saves the whole page as a
// document "%8d.gm6" (the tick count) in the undo folder; the newest is
// first, and no more than Levels are kept (older ones are deleted with their
// files). The folder is "Kelvane/Pagenfold14" in the user's local
// application data; the snapshots are deleted when the store is cleared and
// when the program closes.
//
// An embedded picture or legend table is not copied into every snapshot:
// its bytes are kept once, in a file "<store>-<digest>.payload" of the undo
// folder (a second name of the object's working file), and each snapshot is
// written without them (the document's bytes with those of its embedded
// files left out) and knows where they go. A file seen again (the same
// file, unchanged) is not read again, so a snapshot of a page holding a
// large picture costs what its other objects cost; nor is another name of
// such a file (a pasted picture's working file). An Undo reads the
// snapshot as it was written, each embedded file held in its payload: a
// payload whose status is as it was kept (the names given to it and taken
// away aside) is not read, the restored object
// takes the file the page holds of the same bytes or a second name of the
// payload, and nothing is written out. A restored legend whose table bytes
// are those of a legend the page shows takes that legend's bytes and parsed
// entries (shared) and parses nothing. A payload goes with the last
// snapshot that holds it. A page with nothing embedded is written whole.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QFile;

namespace qw {

class TQWPage;
class TSharedLegendTables;

class TUndo {
public:
    TUndo();
    ~TUndo();
    TUndo(const TUndo&) = delete;
    TUndo& operator=(const TUndo&) = delete;

    QStringList Names; // snapshot file names, newest first
    QString Folder;    // with a trailing '/'
    int Levels = 10;
    bool Off = false;  // a snapshot could not be written
    QString LastError; // why

    // Levels from the defaults ("Undo" "Enabled" and "Levels").
    void ResetLevels();
    // Saves a snapshot of the page as it is, without a question (an older
    // edition's page is written in the current format; the question belongs
    // to the user's Save). False when it could not be written: the store
    // then turns itself off (Off, LastError) and takes no more snapshots
    // until the levels are reset.
    bool Save(TQWPage& page);
    // Reads the newest snapshot into a page of its own and, when it could be
    // read, puts its layers and objects in place of the page's; a snapshot
    // that cannot be read leaves the page as it was. The snapshot is deleted
    // either way. False when there is none or it cannot be read.
    bool Restore(TQWPage& page);
    void Delete(int index);
    void Clear();
    int Count() const { return Names.size(); }

    // "%8d.gm6": the tick count right-aligned in eight characters.
    static QString SnapshotName(int tick);

    // The files that hold embedded bytes for the snapshots, and how many
    // snapshots use each.
    QStringList PayloadFiles() const;

    // What a file's status says of its bytes: the same file, size and
    // times tell that they were not changed. A status taken within the time
    // a file system's clock takes to tick past the file's last change
    // (Racy) does not tell it of a payload: a change made in that tick
    // would leave the times as they are.
    struct TStatus {
        unsigned long long Device = 0, Inode = 0;
        long long Size = 0, ModifiedNs = 0, ChangedNs = 0;
        bool Racy = true;
    };
    static bool StatusOf(const QString& fileName, TStatus& status);
    // Whether the file is the one of that status, its size and times as
    // they were (the program's working files are never changed in place:
    // for them that is enough, racy or not). Without `statusTime`, the time
    // of the last status change is not asked: names given to a file and
    // taken away change it, never the bytes.
    static bool SameFile(const QString& fileName, const TStatus& status, bool statusTime = true);

private:
    class TSnapshotSink;
    class TRestoredSink;
    friend class TSnapshotSink;
    friend class TRestoredSink;

    // Bytes of an embedded file left out of a snapshot: where they go back
    // (in the snapshot's own bytes) and which payload holds them.
    struct TLeftOut {
        qsizetype At = 0;
        QString Payload; // digest
        qint64 Size = 0;
    };
    struct TPayload {
        QString File; // full path
        qint64 Size = 0;
        int Uses = 0;
        // The file's status when its bytes were last known to be the
        // payload's: while it stays so, an Undo takes them unread.
        TStatus Status;
    };
    // A file whose bytes a payload holds, as it was when read. The file is
    // kept open, so that no other file can take its identity while the
    // entry lives.
    struct TSeen : TStatus {
        std::shared_ptr<QFile> Pin;
        QString Payload;
    };
    static bool Identify(int handle, TStatus& status);
    // Whether a file seen still holds the bytes it held when read.
    static bool StillSeen(const QString& fileName, const TSeen& seen);
    // The payload of a file that is another name of a file seen, unchanged
    // (kept as seen under this name too), unread; empty when it is none.
    QString PayloadOfAnotherName(const QString& fileName, qint64& size);
    // Checks that each payload the snapshot needs holds its bytes: by its
    // status when that is as it was kept, otherwise by reading them (the
    // status then taken anew). False with why when one does not.
    bool CheckPayloads(const QList<TLeftOut>& leftOut, QString& why);
    // The payload of a file, read (and kept, when new) once; empty when it
    // cannot be kept.
    QString KeepPayload(const QString& fileName, qint64& size);
    // Deletes payloads no snapshot uses, and lets go of the files seen that
    // are gone.
    void Prune();
    // Before a restored page takes the place of `page`: each restored
    // embedded picture whose bytes are those of a picture the page shows
    // (the same payload, its file unchanged) takes that picture's file and
    // screen picture, so an Undo does not read or draw it anew.
    void KeepUnchangedPictures(TQWPage& page, TQWPage& read, const QList<TLeftOut>& leftOut);
    // Before a snapshot is read: each embedded legend table the page shows
    // whose file still holds a payload's bytes (its status as it was when
    // they were kept) is named for that payload, so that a restored legend
    // of those bytes takes its bytes and entries unread and unparsed.
    void ShareUnchangedLegendTables(TQWPage& page, TSharedLegendTables& tables) const;

    QString m_tag; // this store's part of the payload names
    QHash<QString, QList<TLeftOut>> m_leftOut; // by snapshot name
    QHash<QString, TPayload> m_payloads;       // by digest
    QHash<QString, TSeen> m_seen;              // by file name
};

} // namespace qw
