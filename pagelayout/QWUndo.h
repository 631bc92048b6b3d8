#pragma once
// Undo snapshots: every change of the page first saves the whole page as a
// document "%8d.gm6" (the tick count) in the undo folder; the newest is
// first, and no more than Levels are kept (older ones are deleted with their
// files). The folder is "Kelvane/Pagenfold14" in the user's local
// application data; the snapshots are deleted when the store is cleared and
// when the program closes.
//
// An embedded picture is not copied into every snapshot: its bytes are kept
// once, in a file "<store>-<digest>.payload" of the undo folder, and each
// snapshot is written without them (the document's bytes with those of its
// embedded files left out) and knows where they go back. A picture seen
// again (the same file, unchanged) is not read again, so a snapshot of a
// page holding a large picture costs what its other objects cost. A payload
// goes with the last snapshot that holds it. A page with nothing embedded
// is written whole, as before.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QFile;

namespace qw {

class TQWPage;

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
    };
    // A file whose bytes a payload holds, as it was when read. The file is
    // kept open, so that no other file can take its identity while the
    // entry lives.
    struct TSeen {
        unsigned long long Device = 0, Inode = 0;
        long long Size = 0, ModifiedNs = 0, ChangedNs = 0;
        std::shared_ptr<QFile> Pin;
        QString Payload;
    };
    static bool Identify(int handle, TSeen& seen);
    static bool SameFile(const QString& fileName, const TSeen& seen);
    // The payload of a file, read (and kept, when new) once; empty when it
    // cannot be kept.
    QString KeepPayload(const QString& fileName, qint64& size);
    // Deletes payloads no snapshot uses.
    void Prune();
    // Before a restored page takes the place of `page`: each restored
    // embedded picture whose bytes are those of a picture the page shows
    // (the same payload, its file unchanged) takes that picture's file and
    // screen picture, so an Undo does not read or draw it anew.
    void KeepUnchangedPictures(TQWPage& page, TQWPage& read, const QList<TLeftOut>& leftOut);

    QString m_tag; // this store's part of the payload names
    QHash<QString, QList<TLeftOut>> m_leftOut; // by snapshot name
    QHash<QString, TPayload> m_payloads;       // by digest
    QHash<QString, TSeen> m_seen;              // by file name
};

} // namespace qw
