#pragma once
// Undo snapshots: every change of the page first saves the whole page as a
// document "%8d.gm6" (the tick count) in the undo folder; the newest is
// first, and no more than Levels are kept (older ones are deleted with their
// files). The folder is "Kelvane/Pagenfold14" in the user's local
// application data; the snapshots are deleted when the store is cleared and
// when the program closes.

#include <QString>
#include <QStringList>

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
};

} // namespace qw
