#include "pagelayout/QWUndo.h"

#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWTempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace qw {

TUndo::TUndo()
{
    ResetLevels();
    // The user's local application data: <data>/Kelvane/Pagenfold14/. When it
    // cannot be made, the program's temporary folder takes the snapshots.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    Folder = data + QStringLiteral("/Kelvane/Pagenfold14/");
    if (data.isEmpty() || !QDir().mkpath(Folder)) {
        Folder = TempFolder() + QStringLiteral("Undo/");
        QDir().mkpath(Folder);
    }
}

TUndo::~TUndo() { Clear(); }

void TUndo::ResetLevels()
{
    const TDrawDefaults& d = DrawDefaults();
    Levels = d.UndoEnabled ? std::max(0, d.UndoLevels) : 0;
    Off = false;
    LastError.clear();
    while (Count() > Levels)
        Delete(Levels);
}

QString TUndo::SnapshotName(int tick) { return QStringLiteral("%1.gm6").arg(tick, 8); }

bool TUndo::Save(TQWPage& page)
{
    if (Off)
        return false;
    if (Levels <= 0)
        return true; // nothing is kept
    if (!QFileInfo::exists(Folder))
        QDir().mkpath(Folder);
    // Two snapshots in the same millisecond take the next free number.
    int tick = TickCount();
    QString name = SnapshotName(tick);
    for (int tries = 0; tries < 100000 && (Names.contains(name) || QFileInfo::exists(Folder + name)); ++tries)
        name = SnapshotName(++tick);
    if (!page.WriteDocument(Folder + name)) {
        Off = true;
        LastError = page.LastError();
        return false;
    }
    Names.insert(0, name);
    while (Count() > Levels)
        Delete(Levels);
    return true;
}

bool TUndo::Restore(TQWPage& page)
{
    if (Names.isEmpty())
        return false;
    TQWPage read;
    read.Clear();
    const bool ok = read.LoadFromFile(Folder + Names.front(), false);
    Delete(0);
    if (!ok)
        return false;
    page.TakeContentsOf(read);
    page.ApplyPageSize();
    return true;
}

void TUndo::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    QFile::remove(Folder + Names.at(index));
    Names.removeAt(index);
}

void TUndo::Clear()
{
    while (!Names.isEmpty())
        Delete(0);
}

} // namespace qw
