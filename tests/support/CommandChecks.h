#pragma once
// The load and save checks over the commands of a kept inventory (see
// ActionWalk.h). Every command whose first window is a file dialog for
// reading is given, one at a time, files a load must refuse; every command
// whose first window is a file dialog for writing is given targets a save
// must ask about or refuse. After each, the files kept on disk are byte for
// byte as before, the windows' state is as before, and the messages name
// the file and never offer to end the program.

#include "support/ActionWalk.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace test {

// A line of the kept inventory.
struct InventoryEntry {
    QString window; // "<top window>[ // <path> // <dialog>]..."
    QString path;
    QStringList opened; // (without the changes of state noted after it)
};
std::vector<InventoryEntry> KeptInventory(const QString& file);

// A command whose faults another change mends: its faults are printed, not
// failed. `window` is the end of the inventory's window field (the window
// itself, or the dialog the command is in), `path` the end of the
// command's path.
struct KnownFault {
    QString window;
    QString path;
};

// What a user sees of the windows: the visible windows' classes and titles,
// the tabs of their tab widgets, the rows of their lists and tables.
QString WindowsState();
// The rows of the lists and tables of one window, and its title.
QString ListsState(QWidget* window);

class CommandChecks {
public:
    CommandChecks(ActionWalk& walk, CarefulUser& user, std::vector<KnownFault> known)
        : m_walk(walk), m_user(user), m_known(std::move(known))
    {
    }
    // Brings a top window of the inventory to the screen; nullptr when it
    // cannot.
    std::function<QWidget*(const QString& top)> bring;
    // Files and folders whose bytes must not change.
    QStringList keptRoots;
    // The program's own state beyond the windows (current files, names).
    std::function<QString()> state;
    // A good file of a kind by extension (lower case, no dot): cut in half
    // for the cut file, and the read-protected file's bytes.
    QMap<QString, QString> samples;
    // Kinds (extensions) whose readers take a cut file as far as it goes,
    // by design: the cut file is not given to them.
    QStringList readsCutFiles;
    // Files of kinds the program writes, for "a file of another kind".
    QStringList otherKinds;
    // The ends of the windows (dialogs) whose commands read any text as
    // theirs (a delimited text import): a file of another kind is not given
    // to them, since a text of the program's is text they may take.
    QStringList takesAnyText;
    // The folder the given files are made in.
    QString scratch;

    // The faults found (known ones printed only).
    QStringList CheckLoads(const std::vector<InventoryEntry>& inventory);
    // The commands whose first window is a file dialog for writing: the
    // write targets chosen in it, judged as every write is (an existing
    // file asked about by name and answered No, every other target refused
    // by name, nothing changed on disk or in the windows); what is no file
    // at all (a folder, a FIFO, a device) is refused while the file dialog
    // is still open, unless the name goes on to a dialog's field.
    QStringList CheckSaves(const std::vector<InventoryEntry>& inventory);
    // The fields that name a file to write, found from the dialogs: the
    // field a button's file dialog for writing fills. Into each, the save's
    // targets (and a device) are typed with the keyboard, then the dialog's
    // accepting button (a wizard's Next) is clicked: nothing may be asked
    // or refused while the name is typed, and once it is taken the targets
    // are asked about or refused by name as the file dialog's are (a folder
    // too), the dialog staying open on its page with the name in its field
    // (each target is refused or answered No, so none may cost the dialog's
    // other settings).
    QStringList CheckTypedSaves(const std::vector<InventoryEntry>& inventory);
    // The commands that open a print dialog: its "Print to File" entry
    // chosen with the keyboard, the save's targets (and a device) typed
    // into its file field, then Print clicked. Nothing may be asked while
    // the name is typed; on Print a file there is replaced only after a
    // question naming it, and what may not be written is refused by name
    // before anything opens it, as the file dialogs' names are.
    QStringList CheckPrintFiles(const std::vector<InventoryEntry>& inventory);
    // Which commands the checks covered, and which file dialogs they could
    // not reach (a dialog comes first).
    QString Coverage() const;
    QStringList covered;
    QStringList notCovered;

    // Reaches the window of an entry (through the dialogs its path names)
    // and calls act there with the route of its command.
    bool RunIn(const InventoryEntry& e, const std::function<void(QWidget*, const ActionRoute&)>& act);

private:
    // One target given to a command that writes: its kind (the order of the
    // write targets: an existing file, a read-only file, a folder, a FIFO,
    // a device), where it is, and what was there before.
    struct WriteTrial {
        int kind = 0;
        QString folder, target;
        QString beforeFolder, beforeTarget, beforeFiles, beforeState;
        QStringList opened;
    };
    // Makes the trial's folder, brings the entry's window and notes the
    // kept files and the windows.
    void BeginWrite(WriteTrial& t, const InventoryEntry& e, const QString& folder);
    // Makes the target of the trial's kind in its folder, its name ending
    // in dotExt, and notes the folder and a file's bytes.
    void MakeWriteTarget(WriteTrial& t, const QString& dotExt);
    // Judges what the write left: nothing changed on disk or in the
    // windows, no question outside the message layer, none offering to end
    // the program, an existing file asked about by name, every other target
    // refused by name. Returns whether a Yes/No question named the target.
    bool JudgeWrite(const WriteTrial& t, const QString& head, QStringList& faults, bool folderEntered = false);
    bool TakeField(const InventoryEntry& e, QWidget* dialog, const QString& path, QStringList& opened);
    QString KeptBytes() const;
    bool Known(const InventoryEntry& e) const;
    bool TakesAnyText(const InventoryEntry& e) const;
    void Report(const InventoryEntry& e, const QStringList& faults, QStringList& out);

    ActionWalk& m_walk;
    CarefulUser& m_user;
    std::vector<KnownFault> m_known;
};

} // namespace test
