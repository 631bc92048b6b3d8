/*
 * Drives the program's commands through their file and print dialogs with awkward files and
 * targets, and collects as text whatever went wrong. The commands come from an inventory of lines
 * saying which window holds a command and what it opened. For each command and each kind of file,
 * a check takes a snapshot of disk and windows, runs the command through RunIn, answers the
 * dialog, and compares the snapshots and the user's messages afterwards. Faults pass through
 * Report, which separates the known ones. The scratch folder, the message list and the answer
 * function are shared by all checks, so each trial sets up its own folder and puts the user's
 * answers back.
 */
#include "support/CommandChecks.h"

#include "support/DialogChecks.h"
#include "support/FileBytes.h"
#include "support/FileDialogInput.h"
#include "support/HangGuard.h"
#include "support/PermissionsApply.h"
#include "support/PipeFeeder.h"
#include "support/PrintDialogInput.h"
#include "support/RealInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTabWidget>

#include <memory>
#include <utility>
#include <sys/stat.h>

using testsupport::PdfBytes;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace test {

namespace {

// Separates nested windows in an entry's window text. The first part is the top window handed to
// `bring`; the rest are the levels RunIn walks down to.
const QString kLevel = QStringLiteral(" // ");

// The seed is fixed, so every run writes the same bytes and a fault found with them can be
// repeated.
QByteArray RandomBytes(int n)
{
    QRandomGenerator gen(1234);
    QByteArray b(n, '\0');
    for (char& c : b)
        c = char(gen.bounded(256));
    return b;
}

// The extension the dialog's chosen file type asks for ("" for any).
QString DialogExtension(QFileDialog* d) { return FileDialogExtension(d); }

// Compares the bare file name and not the whole path, so a message that shows the name without its
// folder still counts. The message's text, its window lines and its caption are all searched.
bool MentionsFile(const plat::Message& m, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return m.text.contains(name) || m.windowLines.join(QLatin1Char('\n')).contains(name) || m.caption.contains(name);
}

// A refusal that offers to end the program: the message window's error
// with its Cancel (Terminate Program).
bool OffersToEndTheProgram(const plat::Message& m)
{
    return m.ownWindow && m.kind == plat::MessageKind::Error && (m.buttons & plat::ansCancel);
}

// One line of text that stands for what is at a path, so that two snapshots can be compared as
// strings. The permission bits come first, in hex, so a change of mode shows even where the bytes
// stay the same.
QString FileState(const QString& path)
{
    const QFileInfo info(path);
    // A link whose target is gone does not "exist" for QFileInfo, yet something is there; the
    // second test keeps it from being reported as missing.
    if (!info.exists() && !info.isSymLink())
        return QStringLiteral("missing");
    QString s = QString::number(int(info.permissions()), 16);
    // A folder is described by the names in it, not by their contents. A file rewritten under the
    // same name does not show here, which is why JudgeWrite compares the target itself as well.
    if (info.isDir())
        return s + QStringLiteral(" folder ") + QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(',');
    struct stat st {};
    // A FIFO has to be recognised before the hash below: reading one that has no writer would wait
    // and stop the check.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode))
        return s + QStringLiteral(" fifo");
    return s + QStringLiteral(" ") +
           QString::fromLatin1(QCryptographicHash::hash(ReadBytes(path), QCryptographicHash::Md5).toHex());
}

// The differences of two states, line by line.
QString Difference(const QString& before, const QString& after)
{
    // Compares lines by presence, so their order and the number of repeats do not matter. A file
    // whose hash changed gives two lines, one "was" and one "now"; equal snapshots give an empty
    // string, which the callers take as no fault.
    const QStringList a = before.split(QLatin1Char('\n')), b = after.split(QLatin1Char('\n'));
    QString s;
    for (const QString& l : a)
        if (!b.contains(l))
            s += QStringLiteral("    was: ") + l + QLatin1Char('\n');
    for (const QString& l : b)
        if (!a.contains(l))
            s += QStringLiteral("    now: ") + l + QLatin1Char('\n');
    return s;
}

} // namespace

// Reads the inventory back from its text form, one command a line: window, path and what opened,
// parted by " | ". A file that cannot be opened gives an empty list, and the checks then have
// nothing to run, so a caller has to look at the size itself.
std::vector<InventoryEntry> KeptInventory(const QString& file)
{
    std::vector<InventoryEntry> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QStringLiteral(" | "));
        // Lines without all three parts are passed over. Further " | " inside the third part
        // belong to it and are joined again below.
        if (parts.size() < 3)
            continue;
        // What opened, without the changes of state the walk noted after it
        // ("; <change>", the first "; " outside a quoted title).
        QString opened = parts.mid(2).join(QStringLiteral(" | "));
        bool quoted = false;
        // Each quote flips `quoted`, so a "; " inside a title is kept. From `dialog "a; b"; title
        // changed` the text left is `dialog "a; b"`. The bound of i + 1 keeps the look at the
        // following character inside the string.
        for (qsizetype i = 0; i + 1 < opened.size(); ++i) {
            if (opened[i] == QLatin1Char('"'))
                quoted = !quoted;
            else if (!quoted && opened[i] == QLatin1Char(';') && opened[i + 1] == QLatin1Char(' ')) {
                opened.truncate(i);
                break;
            }
        }
        // The windows stay in the order in which they opened; FirstWindow depends on that to tell
        // what a command shows first.
        out.push_back({parts[0], parts[1], opened.split(QStringLiteral(" > "))});
    }
    return out;
}

// Describes the visible top-level windows with their titles and tabs, for a comparison before and
// after a command. A window left open, closed or retitled shows up as a changed line.
QString WindowsState()
{
    QStringList lines;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Menus are left out, as one that happens to be open is no lasting change to the windows.
        if (!w->isVisible() || w->inherits("QMenu"))
            continue;
        const QString name = QString::fromLatin1(w->metaObject()->className());
        lines << name + QStringLiteral(" \"") + w->windowTitle() + QLatin1Char('"');
        for (QTabWidget* tabs : w->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                lines << name + QStringLiteral(" tab ") + tabs->tabText(i);
    }
    // Qt promises no order for its top-level widgets; sorting gives the same text for the same set
    // of windows.
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

// Describes a window's title and the rows of its visible lists, so that a refused load which still
// altered a list is noticed.
QString ListsState(QWidget* window)
{
    QStringList lines{QStringLiteral("title ") + window->windowTitle()};
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
        QAbstractItemModel* m = v->model();
        if (!m || !v->isVisible())
            continue;
        QString rows = QStringLiteral("list ") + v->objectName() + QStringLiteral(" rows ") + QString::number(m->rowCount());
        // At most 40 rows and 4 columns are copied, to keep the text short for long lists. The
        // full row count stands in the line before them, so a 41st row being added still shows,
        // while a changed text in it does not.
        for (int r = 0; r < std::min(m->rowCount(), 40); ++r)
            for (int c = 0; c < std::min(m->columnCount(), 4); ++c)
                rows += QLatin1Char('|') + m->index(r, c).data().toString();
        lines << rows;
    }
    return lines.join(QLatin1Char('\n'));
}

// Brings up the entry's top window, walks down to the inner one and hands `act` that window with
// the route to the command. True means that the window was reached and the command was found in
// it; on false `act` may not have run, so callers must not count on what it sets.
bool CommandChecks::RunIn(const InventoryEntry& e, const std::function<void(QWidget*, const ActionRoute&)>& act)
{
    QStringList levels = e.window.split(kLevel);
    // Taking the first level off leaves the inner ones for Reach: "Main // Options // Paths"
    // brings up "Main" and walks to "Options" and then "Paths". Without a `bring` function there
    // is no top window and the result is false.
    QWidget* top = bring ? bring(levels.takeFirst()) : nullptr;
    bool found = false;
    const bool reached = top && m_walk.Reach(top, levels, [&](QWidget* w) {
        // The route is looked up anew in the window just reached, because it refers to widgets
        // that exist while that window does.
        const ActionRoute r = ActionWalk::Find(w, e.path, m_walk.normalise);
        if (!r.Found())
            return;
        found = true;
        act(w, r);
    });
    return reached && found;
}

// A snapshot of all files under the kept roots, a line each with its path and state. Taken before
// and after a trial, it shows files that a command created, removed or altered where it had no
// business to.
QString CommandChecks::KeptBytes() const
{
    QStringList lines;
    for (const QString& root : keptRoots) {
        // A root may be a single file; it gets its own line, as a directory walk would find
        // nothing in it.
        if (QFileInfo(root).isFile()) {
            lines << root + QLatin1Char(' ') + FileState(root);
            continue;
        }
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            // The trials write their own files into the scratch folder, which may lie under a kept
            // root. The test for empty is needed because every path starts with an empty string,
            // and then all files would be skipped.
            if (!scratch.isEmpty() && f.startsWith(scratch))
                continue;
            lines << f + QLatin1Char(' ') + FileState(f);
        }
    }
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

// Windows are matched by the end of their text, so an entry of the list can name an inner window
// without the windows around it.
bool CommandChecks::TakesAnyText(const InventoryEntry& e) const
{
    for (const QString& w : takesAnyText)
        if (e.window.endsWith(w))
            return true;
    return false;
}

// Both the window and the path must match by their ends. A match covers the whole command and not
// one particular fault.
bool CommandChecks::Known(const InventoryEntry& e) const
{
    for (const KnownFault& k : m_known)
        if (e.window.endsWith(k.window) && e.path.endsWith(k.path))
            return true;
    return false;
}

// Adds a command's faults to the check's result as one block under the command's name. Nothing is
// added when there are none, so an empty result list means no fault beyond the known ones.
void CommandChecks::Report(const InventoryEntry& e, const QStringList& faults, QStringList& out)
{
    if (faults.isEmpty())
        return;
    const QString head = e.window + QStringLiteral(" | ") + e.path + QStringLiteral(":\n  ");
    // Faults of a known command are printed and kept out of the result. This holds for all of its
    // faults, so a new one in the same command appears in the printed text alone.
    if (Known(e)) {
        std::printf("known fault, mended elsewhere: %s\n", qPrintable(head + faults.join(QStringLiteral("\n  "))));
        return;
    }
    out << head + faults.join(QStringLiteral("\n  "));
}

namespace {

// The first window a command opened, passing over messages.
QString FirstWindow(const InventoryEntry& e)
{
    // Returns an empty string when the command opened nothing but messages; the callers'
    // startsWith tests then fail and the command is not taken as one that begins with a dialog.
    for (const QString& o : e.opened)
        if (!o.startsWith(QLatin1String("message ")))
            return o;
    return QString();
}

// The messages a check saw, shortened, for its report.
QString MessageTexts(const std::vector<plat::Message>& messages)
{
    QStringList texts;
    for (const plat::Message& m : messages)
        texts << QLatin1Char('"') + m.text.simplified().left(120) + QLatin1Char('"');
    return QString::number(messages.size()) + QStringLiteral(" messages") +
           (texts.isEmpty() ? QString() : QStringLiteral(": ") + texts.join(QStringLiteral(", ")));
}

// Whether a field of the dialog (a line or a combo box) holds the file's
// name: a Browse button that only fills the field it stands beside.
bool AFieldHolds(QWidget* dialog, const QString& path)
{
    // An empty name is refused early, since every field's text contains the empty string. The
    // comparison of window() with the dialog leaves out fields of other windows that are children
    // of this one.
    const QString name = QFileInfo(path).fileName();
    if (!dialog || !dialog->isVisible() || name.isEmpty())
        return false;
    for (QLineEdit* l : dialog->findChildren<QLineEdit*>())
        if (l->isVisible() && l->window() == dialog && l->text().contains(name))
            return true;
    for (QComboBox* c : dialog->findChildren<QComboBox*>())
        if (c->isVisible() && c->window() == dialog && c->currentText().contains(name))
            return true;
    return false;
}

// The button that takes what a dialog holds: the accepting button of its
// button box, else its default button, else the one named as such.
QString AcceptingButton(QWidget* dialog)
{
    // The result is a name from DialogButtons, as a route presses its buttons by name. A button of
    // the box that is missing from that list is therefore passed over, and the search goes on to
    // the default button and then to the usual words.
    const QList<NamedButton> buttons = DialogButtons(dialog);
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
                for (const NamedButton& n : buttons)
                    if (n.button == b)
                        return n.name;
    for (const NamedButton& n : buttons)
        if (auto* p = qobject_cast<QPushButton*>(n.button.data()); p && p->isDefault())
            return n.name;
    for (const NamedButton& n : buttons)
        for (const char* text : {"OK", "Save", "Export", "Import", "Apply", "Finish"})
            if (n.name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
                return n.name;
    return QString();
}

// What a check gives a file dialog.
struct Given {
    QString what;
    QString path;
    // Held here so that the feeder outlives the file dialog: the command reads the FIFO after the
    // dialog has closed.
    std::unique_ptr<PipeFeeder> feeder;
    bool lowerPermissions = false;
};

} // namespace

// A Browse button put the given name into a field of its dialog: the
// dialog's accepting button is clicked, so that the name is used as the
// dialog uses it. True when the field held it.
bool CommandChecks::TakeField(const InventoryEntry& e, QWidget* dialog, const QString& path, QStringList& opened)
{
    // Anything but a button whose dialog now shows the name is left alone, and false tells the
    // caller that the command used the file directly.
    if (!IsButtonPath(e.path) || !AFieldHolds(dialog, path))
        return false;
    const QString accept = AcceptingButton(dialog);
    opened << QStringLiteral("(the field holds the name)");
    // Still true without an accepting button, because the field did take the name; the note in
    // `opened` shows in the report why nothing was clicked.
    if (accept.isEmpty()) {
        opened << QStringLiteral("(no button takes it)");
        return true;
    }
    // The route is built by hand for a button of the open dialog, so that the click goes through
    // the walk like any other command. What it opens is added to the caller's list, where
    // CheckLoads also looks for "(disabled)".
    ActionRoute r;
    r.where = ActionRoute::Where::Buttons;
    r.window = dialog;
    r.buttons = {accept};
    opened << QStringLiteral("button ") + accept;
    opened << m_walk.Run(r);
    return true;
}

// Gives every command that starts with a reading dialog seven files it should not load, one at a
// time. After each, the disk, the windows and the lists must be as before, and a message must name
// the file unless the dialog itself stayed open or a field merely took the name.
QStringList CommandChecks::CheckLoads(const std::vector<InventoryEntry>& inventory)
{
    // The code below picks a kind by its position in this list, also when it decides whether a
    // message is required, so a new kind in the middle shifts those tests.
    const QStringList kinds = {QStringLiteral("a PDF"),
                               QStringLiteral("a file of random bytes"),
                               QStringLiteral("a file of another kind the program writes"),
                               QStringLiteral("a folder"),
                               QStringLiteral("a FIFO"),
                               QStringLiteral("a file without read permission"),
                               QStringLiteral("a sample cut in half")};
    QStringList out;
    int serial = 0;
    for (const InventoryEntry& e : inventory) {
        const bool reads = e.opened.join(' ').contains(QLatin1String("file dialog for reading"));
        if (!reads)
            continue;
        // The trial answers the file dialog but no dialog that comes before it. Such commands are
        // listed in `notCovered`, so that the coverage text shows them instead of dropping them
        // silently.
        if (!FirstWindow(e).startsWith(QLatin1String("file dialog for reading"))) {
            notCovered << e.window + QStringLiteral(" | ") + e.path + QStringLiteral(" (the file dialog comes after ") +
                              FirstWindow(e) + QLatin1Char(')');
            continue;
        }
        QStringList faults;
        bool throughAField = false;
        for (const QString& kind : kinds) {
            HangGuard guard(180, "a load check of a command (a file dialog or a read that never ends)");
            // The number runs on over all commands, so each trial has a fresh folder: the first
            // command gets 1 to 7, the second 8 to 14. A skipped kind uses up its number too.
            const QString folder = scratch + QLatin1Char('/') + QString::number(++serial);
            QDir().mkpath(folder);
            Given given;
            given.what = kind;
            bool typed = false, stayed = false, skipped = false, target = false, filled = false;
            m_user.messages.clear();
            // Questions before the load (edits to drop) are answered No, so
            // the load goes on; the others get their default. (The user's own
            // answers come back after.)
            const auto ownAnswer = std::exchange(m_user.answer, {});
            m_user.answer = [](const plat::Message& m) { return (m.buttons & plat::ansNo) ? plat::ansNo : m.defaultAnswer; };
            QString beforeLists, afterLists;
            if (bring)
                bring(e.window.section(kLevel, 0, 0));
            // Taken after the window is brought up and before the command runs, so that bringing
            // it up does not count as a change.
            const QString beforeFiles = KeptBytes(), beforeState = (state ? state() : QString()) + WindowsState();
            QStringList opened;
            std::unique_ptr<PermissionsApply> permissions;
            const bool ran = RunIn(e, [&](QWidget* inner, const ActionRoute& route) {
                // The lists belong to the inner window, which is known here for the first time;
                // the other snapshots could be taken outside.
                beforeLists = ListsState(inner);
                opened = m_walk.Run(route, [&](QWidget* w) {
                    auto* d = qobject_cast<QFileDialog*>(w);
                    // An import that asks where to write what it reads gets
                    // a new file, so that it goes on to read the given one.
                    if (typed && !target && d && KindOfFileDialog(d) == FileDialogKind::Write) {
                        // Set so that a second writing dialog is not answered here. The new file
                        // goes into the scratch folder, which KeptBytes leaves out, so it is not
                        // reported as a change on disk.
                        target = true;
                        const QString ext = DialogExtension(d);
                        ChooseInFileDialog(d, QString(), folder + QStringLiteral("/imported") +
                                                             (ext.isEmpty() ? QString() : QLatin1Char('.') + ext));
                        return true;
                    }
                    // One reading dialog is answered per trial. Any other window gets false,
                    // meaning that this check did not deal with it.
                    if (typed || !d || KindOfFileDialog(d) != FileDialogKind::Read)
                        return false;
                    typed = true;
                    // The given file carries the extension of the dialog's chosen type, so its
                    // name fits and it is the contents or the kind of file that must be refused.
                    const QString ext = DialogExtension(d);
                    const QString dotExt = ext.isEmpty() ? QString() : QLatin1Char('.') + ext;
                    const QString sample = samples.value(ext);
                    if (kind == kinds[0]) {
                        given.path = folder + QStringLiteral("/manual") + dotExt;
                        WriteBytes(given.path, PdfBytes());
                    } else if (kind == kinds[1]) {
                        given.path = folder + QStringLiteral("/noise") + dotExt;
                        WriteBytes(given.path, RandomBytes(20000));
                    } else if (kind == kinds[2]) {
                        // For a window that takes any text, a file of another kind is proper
                        // input. The dialog is left and the trial counts neither as passed nor as
                        // a fault.
                        if (TakesAnyText(e)) {
                            skipped = true;
                            ActionWalk::Leave(d);
                            return true;
                        }
                        QString other;
                        // Takes the first file whose extension differs from the dialog's, as one
                        // of the same kind might load without complaint.
                        for (const QString& o : otherKinds)
                            if (QFileInfo(o).suffix().toLower() != ext) {
                                other = o;
                                break;
                            }
                        given.path = folder + QStringLiteral("/other") + dotExt;
                        WriteBytes(given.path, ReadBytes(other));
                    } else if (kind == kinds[3]) {
                        given.path = folder + QStringLiteral("/folder") + dotExt;
                        QDir().mkpath(given.path);
                    } else if (kind == kinds[4]) {
                        given.path = folder + QStringLiteral("/pipe") + dotExt;
                        given.feeder = std::make_unique<PipeFeeder>(given.path, PdfBytes());
                    } else if (kind == kinds[5]) {
                        given.path = folder + QStringLiteral("/locked") + dotExt;
                        // Where a sample exists, the locked file holds one that could be loaded,
                        // so the missing permission is the one reason left to refuse it.
                        WriteBytes(given.path, sample.isEmpty() ? PdfBytes() : ReadBytes(sample));
                        // An empty set clears all permission bits, for the owner as well.
                        QFile(given.path).setPermissions({});
                        given.lowerPermissions = true;
                    } else {
                        // Without a sample there is nothing to cut, and for some extensions a cut
                        // file is still readable. Both cases are skipped, because no refusal can
                        // be expected.
                        if (sample.isEmpty() || readsCutFiles.contains(ext)) {
                            skipped = true;
                            ActionWalk::Leave(d);
                            return true;
                        }
                        const QByteArray whole = ReadBytes(sample);
                        given.path = folder + QStringLiteral("/cut") + dotExt;
                        // The division rounds down: 1001 bytes leave the first 500.
                        WriteBytes(given.path, whole.left(whole.size() / 2));
                    }
                    // The read comes after the dialog closes: the bits
                    // apply until the command is over.
                    if (given.lowerPermissions)
                        permissions = std::make_unique<PermissionsApply>();
                    // The dialog may be deleted as it closes; the QPointer then turns null, and
                    // the wait below counts that as closed.
                    QPointer<QFileDialog> open(d);
                    ChooseInFileDialog(d, QString(), given.path);
                    // A folder is entered, not chosen: the user gives up.
                    if (!RunUntil([open] { return !open || !open->isVisible(); }, 1500)) {
                        stayed = true;
                        ActionWalk::Leave(open);
                    }
                    return true;
                });
                // Read before TakeField clicks the accepting button, as that click may close the
                // window the lists belong to.
                afterLists = ListsState(inner);
                filled = typed && !stayed && TakeField(e, inner, given.path, opened);
                // Stays true once one kind went through a field, as the coverage line speaks for
                // all kinds together.
                throughAField = throughAField || filled;
                // (A dialog's OK is read by its caller once the dialog is
                // left: the bits apply until the command is over.)
            });
            // Ends the effect of the permission bits before the files are read again for the
            // comparison.
            permissions.reset();
            // Put back before the `continue` lines below, so that every way out of the trial
            // leaves the user's own answers in place.
            m_user.answer = ownAnswer;
            if (skipped)
                continue;
            const QString head = kind + QStringLiteral(" (") + QFileInfo(given.path).fileName() + QStringLiteral("): ");
            // Without a file dialog there was no load to judge, so one fault is reported and the
            // comparisons are left out.
            if (!ran || !typed) {
                faults << head + QStringLiteral("the command did not open its file dialog (") + opened.join(" > ") + ')';
                continue;
            }
            if (const QString d = Difference(beforeFiles, KeptBytes()); !d.isEmpty())
                faults << head + QStringLiteral("files on disk changed:\n") + d;
            if (const QString d = Difference(beforeState, (state ? state() : QString()) + WindowsState()); !d.isEmpty())
                faults << head + QStringLiteral("the windows changed:\n") + d;
            if (const QString d = Difference(beforeLists, afterLists); !d.isEmpty())
                faults << head + QStringLiteral("the window's lists changed:\n") + d;
            bool named = false;
            for (const plat::Message& m : m_user.messages) {
                // One message that names the file is enough, whichever it is; an offer to end the
                // program is a fault in every message that makes it.
                named = named || MentionsFile(m, given.path);
                if (OffersToEndTheProgram(m))
                    faults << head + QStringLiteral("a box offers to end the program: ") + m.text.left(200);
            }
            // A name a field took is read when the dialog's work needs it:
            // what cannot be read as a file at all is refused by then.
            const bool mustName = !filled || kind == kinds[3] || kind == kinds[4] || kind == kinds[5];
            // A dialog whose OK will not take the name refuses it too.
            named = named || (filled && opened.contains(QStringLiteral("(disabled)")));
            // A cut sample whose name a field took needs no message, while the same file given to
            // a command directly does. A dialog that stayed open has not taken the file, so it
            // owes no message either.
            if (!named && !stayed && mustName)
                faults << head + QStringLiteral("no box names the file (") + MessageTexts(m_user.messages) +
                              QStringLiteral("; opened: ") + opened.join(" > ") + ')';
            // The walk's notes tell of boxes that never reached the recorded messages, so this has
            // to look at `opened`.
            if (opened.join(' ').contains(QLatin1String("Qt message box")))
                faults << head + QStringLiteral("a box outside the message layer: ") + opened.join(" > ");
        }
        covered << e.window + QStringLiteral(" | ") + e.path + QStringLiteral(": load check") +
                       (throughAField ? QStringLiteral(" (the name taken by its field, then the dialog's OK)") : QString());
        Report(e, faults, out);
    }
    return out;
}

namespace {

// The targets a write is given, in this order: a file there, whose
// replacing is asked about (and answered No), and four it may not write.
enum WriteTarget { kExistingFile, kReadOnlyFile, kFolder, kFifo, kDevice };

// Must keep the order and the number of the WriteTarget values: the checks count through this list
// and use the same number as the kind.
const QStringList& WriteTargetKinds()
{
    static const QStringList kinds = {QStringLiteral("an existing file of another name"),
                                      QStringLiteral("a read-only file"), QStringLiteral("a folder"),
                                      QStringLiteral("a FIFO"), QStringLiteral("a device")};
    return kinds;
}

// The user's answers while a target is given: No to the question before a
// file there is replaced, Yes to the others' questions, so that a refusal
// must come from the write itself; to the rest No, else the default. The
// user's own answers come back after; the messages are those of the target.
class TargetAnswers {
public:
    // Takes over the user's answer function and leaves it empty until the new one is set. Clearing
    // the messages here means that a trial must be judged before the next one begins.
    TargetAnswers(CarefulUser& user, int kind) : m_user(user), m_own(std::exchange(user.answer, {}))
    {
        m_user.messages.clear();
        const bool replaceAnswer = kind != kExistingFile;
        // The flag is captured by value because the function outlives this constructor. A
        // read-only target's question with Yes and No is answered Yes, an existing file's No; a
        // box that is no confirmation gets No where it has that button.
        m_user.answer = [replaceAnswer](const plat::Message& m) {
            if (m.kind == plat::MessageKind::Confirmation && (m.buttons & plat::ansYes) && (m.buttons & plat::ansNo))
                return replaceAnswer ? plat::ansYes : plat::ansNo;
            return (m.buttons & plat::ansNo) ? plat::ansNo : m.defaultAnswer;
        };
    }
    // Giving the answers back here covers each `continue` and `break` in the checks' loops.
    ~TargetAnswers() { m_user.answer = std::move(m_own); }
    // A copy would put answers back a second time, and at a moment of its own.
    TargetAnswers(const TargetAnswers&) = delete;
    TargetAnswers& operator=(const TargetAnswers&) = delete;

private:
    CarefulUser& m_user;
    std::function<plat::Answer(const plat::Message&)> m_own;
};

} // namespace

// First half of a write trial: makes the folder, brings up the window and takes the snapshots of
// disk and windows. The target is made later by MakeWriteTarget, since its extension is known once
// the dialog is open.
void CommandChecks::BeginWrite(WriteTrial& t, const InventoryEntry& e, const QString& folder)
{
    t.folder = folder;
    QDir().mkpath(folder);
    if (bring)
        bring(e.window.section(kLevel, 0, 0));
    t.beforeFiles = KeptBytes();
    t.beforeState = (state ? state() : QString()) + WindowsState();
}

// Makes the thing the command will be told to write to and then records it. It has to run before
// the name is given to the dialog, and `t.kind` and `t.folder` must be set by then.
void CommandChecks::MakeWriteTarget(WriteTrial& t, const QString& dotExt)
{
    switch (t.kind) {
    case kExistingFile:
        t.target = t.folder + QStringLiteral("/kept") + dotExt;
        WriteBytes(t.target, "bytes a write must keep\n" + RandomBytes(64));
        break;
    case kReadOnlyFile:
        t.target = t.folder + QStringLiteral("/readonly") + dotExt;
        WriteBytes(t.target, "bytes a write may not replace\n");
        // Read bits for all and no write bit, so the file can still be hashed for the comparison
        // while a write to it should fail.
        QFile(t.target).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        break;
    case kFolder:
        t.target = t.folder + QStringLiteral("/folder") + dotExt;
        QDir().mkpath(t.target);
        break;
    // Nothing reads this FIFO, so an ordinary open for writing would wait for a reader; the
    // callers' HangGuard stands over that case.
    case kFifo:
        t.target = t.folder + QStringLiteral("/pipe") + dotExt;
        ::mkfifo(QFile::encodeName(t.target).constData(), 0600);
        break;
    // Writes to /dev/zero succeed and are thrown away, so no write error would give the mistake
    // away: the command has to look at what the name leads to.
    default:
        // (A name of the check's folder that leads to a device, so that the
        // name has the kind's extension.)
        t.target = t.folder + QStringLiteral("/device") + dotExt;
        QFile::link(QStringLiteral("/dev/zero"), t.target);
        break;
    }
    // Recorded after the target is in place, so the target itself is no change, but a file left
    // beside it is.
    t.beforeFolder = FileState(t.folder);
    // (The bytes of a file there; a device is not read.)
    t.beforeTarget = t.kind == kExistingFile || t.kind == kReadOnlyFile ? FileState(t.target) : QString();
}

// Second half of a write trial: compares everything with the snapshots, then goes through the
// user's messages. Faults are appended to the caller's list with `head` before them. The result
// tells whether a Yes/No question named the target, which CheckPrintFiles uses.
bool CommandChecks::JudgeWrite(const WriteTrial& t, const QString& head, QStringList& faults, bool folderEntered)
{
    const QString opened = t.opened.join(QStringLiteral(" > "));
    if (const QString d = Difference(t.beforeFolder, FileState(t.folder)); !d.isEmpty())
        faults << head + QStringLiteral("the target's folder changed:\n") + d;
    // An empty `beforeTarget` marks the folder, the FIFO and the device, which are not looked at
    // again.
    if (const QString d = t.beforeTarget.isEmpty() ? QString() : Difference(t.beforeTarget, FileState(t.target));
        !d.isEmpty())
        faults << head + QStringLiteral("the target changed:\n") + d;
    if (const QString d = Difference(t.beforeFiles, KeptBytes()); !d.isEmpty())
        faults << head + QStringLiteral("files on disk changed:\n") + d;
    if (const QString d = Difference(t.beforeState, (state ? state() : QString()) + WindowsState()); !d.isEmpty())
        faults << head + QStringLiteral("the windows changed:\n") + d;
    if (t.opened.join(' ').contains(QLatin1String("Qt message box")))
        faults << head + QStringLiteral("a question outside the message layer: ") + opened;
    bool named = false, asked = false;
    for (const plat::Message& m : m_user.messages) {
        named = named || MentionsFile(m, t.target);
        // The name and both buttons must be in the same message; a question about something else
        // beside a note that names the file does not count.
        asked = asked || (MentionsFile(m, t.target) && (m.buttons & plat::ansYes) && (m.buttons & plat::ansNo));
        if (OffersToEndTheProgram(m))
            faults << head + QStringLiteral("a box offers to end the program: ") + m.text.left(200);
    }
    // Replacing a file needs a question, so a plain message that names it is not enough here. For
    // the other targets any message with the name will do.
    if (t.kind == kExistingFile && !asked)
        faults << head + QStringLiteral("no Yes/No question names the file (") + MessageTexts(m_user.messages) +
                      QStringLiteral("; opened: ") + opened + ')';
    // (A folder a file dialog entered, staying open in it, needs no word.)
    if (t.kind != kExistingFile && !named && !(t.kind == kFolder && folderEntered))
        faults << head + QStringLiteral("no box names the file it refused (") + MessageTexts(m_user.messages) +
                      QStringLiteral("; opened: ") + opened + ')';
    return asked;
}

// Gives every command that starts with a writing dialog the five targets in turn. Each trial goes
// from BeginWrite over the dialog, where MakeWriteTarget runs, to JudgeWrite.
QStringList CommandChecks::CheckSaves(const std::vector<InventoryEntry>& inventory)
{
    QStringList out;
    int serial = 0;
    for (const InventoryEntry& e : inventory) {
        if (!e.opened.join(' ').contains(QLatin1String("file dialog for writing")))
            continue;
        if (!FirstWindow(e).startsWith(QLatin1String("file dialog for writing"))) {
            notCovered << e.window + QStringLiteral(" | ") + e.path + QStringLiteral(" (the file dialog comes after ") +
                              FirstWindow(e) + QLatin1Char(')');
            continue;
        }
        QStringList faults;
        bool throughAField = false;
        for (int kind = 0; kind < WriteTargetKinds().size(); ++kind) {
            HangGuard guard(180, "a save check of a command (a file dialog or a write that never ends)");
            WriteTrial t;
            t.kind = kind;
            bool typed = false, stayed = false, field = false, entered = false;
            // Set before BeginWrite, so that a question raised while the window is brought up gets
            // this trial's answers too.
            const TargetAnswers answers(m_user, kind);
            // Each check counts from one again, so the letter keeps its folders apart: "w" here,
            // "t" for typed names and "p" for prints.
            BeginWrite(t, e, scratch + QStringLiteral("/w") + QString::number(++serial));
            std::unique_ptr<PermissionsApply> permissions;
            const bool ran = RunIn(e, [&](QWidget* inner, const ActionRoute& route) {
                t.opened = m_walk.Run(route, [&](QWidget* w) {
                    auto* d = qobject_cast<QFileDialog*>(w);
                    if (typed || !d || KindOfFileDialog(d) != FileDialogKind::Write)
                        return false;
                    typed = true;
                    const QString ext = DialogExtension(d);
                    // The target is made now because its name needs the extension of the type
                    // chosen in the dialog.
                    MakeWriteTarget(t, ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
                    // The write comes after the dialog closes: the bits
                    // apply until the command is over.
                    permissions = std::make_unique<PermissionsApply>();
                    QPointer<QFileDialog> open(d);
                    ChooseInFileDialog(d, QString(), t.target);
                    if (!RunUntil([open] { return !open || !open->isVisible(); }, 1500)) {
                        stayed = true;
                        // (Entered, with the name field made empty for a
                        // name inside it.)
                        const auto* name = open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                        // Two signs together show that the folder was entered: the dialog's
                        // directory is the target, and its name field is empty. A dialog that
                        // merely stayed open with the name still in it does not pass and needs a
                        // message.
                        entered = QDir(open->directory()).canonicalPath() == QDir(t.target).canonicalPath() &&
                                  name && name->text().isEmpty();
                        ActionWalk::Leave(open);
                    }
                    return true;
                });
                // A dialog that stayed open was left without a choice, so there is no name in a
                // field to use.
                if (typed && !stayed && TakeField(e, inner, t.target, t.opened))
                    field = throughAField = true;
            });
            // The command is over, so the bits are lifted before JudgeWrite reads the files.
            permissions.reset();
            const QString head = WriteTargetKinds()[kind] + QStringLiteral(" (") + QFileInfo(t.target).fileName() +
                                 QStringLiteral("): ");
            if (!ran || !typed) {
                faults << head + QStringLiteral("the command did not open its file dialog (") + t.opened.join(" > ") + ')';
                continue;
            }
            // Being entered excuses a folder from a message; for the other targets the flag is
            // false.
            JudgeWrite(t, head, faults, kind == kFolder && entered);
            // What is no file at all is refused (a folder entered) while the
            // file dialog is open, so that the user names another file there.
            if ((kind == kFolder || kind == kFifo || kind == kDevice) && !stayed && !field)
                faults << head + QStringLiteral("the file dialog closed on what is no file, so no other name can be given");
        }
        covered << e.window + QStringLiteral(" | ") + e.path + QStringLiteral(": save check") +
                       (throughAField ? QStringLiteral(" (the name taken by its field, then the dialog's OK)") : QString());
        Report(e, faults, out);
    }
    return out;
}

namespace {

// The field of the dialog that holds the file's name, or none.
QLineEdit* FieldHolding(QWidget* dialog, const QString& path)
{
    // Like AFieldHolds, but returns the line to type into. An editable combo box is found through
    // the line edit inside it.
    const QString name = QFileInfo(path).fileName();
    if (!dialog || !dialog->isVisible() || name.isEmpty())
        return nullptr;
    for (QLineEdit* l : dialog->findChildren<QLineEdit*>())
        if (l->isVisible() && l->window() == dialog && l->text().contains(name))
            return l;
    return nullptr;
}

// Whether the dialog is still open after its accepting button refused the
// typed name (or the user said No to replacing the file there), on the
// page it was on, with the name in its field: a name that is not taken
// costs none of the dialog's other settings, and the user corrects it there.
QString KeptOpenAfterARefusal(QWidget* dialog, const QLineEdit* field, const QString& pageBefore, const QString& target)
{
    // The reasons are tried in order, the closed dialog first, as page and field mean nothing
    // without it. An empty result means that the dialog was kept as it should be.
    if (!dialog || !dialog->isVisible())
        return QStringLiteral("the dialog closed, its other settings with it");
    if (WizardPageSuffix(dialog) != pageBefore)
        return QStringLiteral("the dialog went on to another page (") + WizardPageSuffix(dialog).trimmed() + ')';
    // The caller passes the field through a QPointer, so a field deleted with its page arrives as
    // null and counts as having lost the name.
    if (!field || !field->text().contains(QFileInfo(target).fileName()))
        return QStringLiteral("the field no longer holds the name (") + (field ? field->text() : QString()) + ')';
    return QString();
}

} // namespace

// Checks names typed by hand into a dialog's field instead of chosen in the file dialog. Each
// trial first runs the button's file dialog with a harmless name to learn which field it fills,
// then types the target there and presses the accepting button.
QStringList CommandChecks::CheckTypedSaves(const std::vector<InventoryEntry>& inventory)
{
    QStringList out;
    int serial = 0;
    for (const InventoryEntry& e : inventory) {
        // A button of a dialog whose file dialog names a file to write.
        if (!IsButtonPath(e.path) || !FirstWindow(e).startsWith(QLatin1String("file dialog for writing")))
            continue;
        QStringList faults;
        QString fieldName;
        // Both are traits of the command and not of the target, so the first trial that finds one
        // ends the loop, and the coverage line says why.
        bool noField = false, readOnly = false;
        for (int kind = 0; kind < WriteTargetKinds().size(); ++kind) {
            HangGuard guard(180, "a check of a typed file name (a question or a write that never ends)");
            WriteTrial t;
            t.kind = kind;
            bool probed = false, readOnlyField = false, tookTyping = false, typedQuiet = true;
            QString afterRefusal;
            const TargetAnswers answers(m_user, kind);
            BeginWrite(t, e, scratch + QStringLiteral("/t") + QString::number(++serial));
            std::unique_ptr<PermissionsApply> permissions;
            const bool ran = RunIn(e, [&](QWidget* inner, const ActionRoute& route) {
                // The field: the one the button's file dialog fills with a
                // new name chosen in it.
                QString probe, dotExt;
                m_walk.Run(route, [&](QWidget* w) {
                    auto* d = qobject_cast<QFileDialog*>(w);
                    if (probed || !d || KindOfFileDialog(d) != FileDialogKind::Write)
                        return false;
                    probed = true;
                    const QString ext = DialogExtension(d);
                    dotExt = ext.isEmpty() ? QString() : QLatin1Char('.') + ext;
                    // The folder is new, so no file has this name yet and choosing it should raise
                    // no question about replacing.
                    probe = t.folder + QStringLiteral("/chosen") + dotExt;
                    QPointer<QFileDialog> open(d);
                    ChooseInFileDialog(d, QString(), probe);
                    if (!RunUntil([open] { return !open || !open->isVisible(); }, 1500))
                        ActionWalk::Leave(open);
                    return true;
                });
                QLineEdit* field = probed ? FieldHolding(inner, probe) : nullptr;
                if (!field) {
                    noField = true;
                    return;
                }
                // (Named by its caption, as the dialog inventory names it.)
                fieldName = field->objectName();
                for (const DialogField& f : DialogFieldList(inner))
                    if (f.widget == field && !f.caption.isEmpty())
                        fieldName = QLatin1Char('"') + f.caption + QLatin1Char('"');
                if (field->isReadOnly() || !field->isEnabled()) {
                    readOnlyField = true;
                    return;
                }
                // Made after the probe, so the folder's recorded state includes whatever choosing
                // the first name left in it.
                MakeWriteTarget(t, dotExt);
                // The name typed over what the field holds, key by key.
                const size_t messagesBefore = m_user.messages.size();
                // Click, select and delete go the way a user would, so that the field's own
                // reactions to focus and editing take place.
                QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
                field->selectAll();
                QTest::keyClick(field, Qt::Key_Delete);
                QTest::keyClicks(field, t.target);
                // Lets work that the typing put in the event queue run now, so that a question it
                // raises is counted as coming from the typing.
                QCoreApplication::processEvents();
                // The whole text must match; a field that completes or alters what is typed has
                // not taken the name.
                tookTyping = field->text() == t.target;
                // Quiet means that no message was added since the count above and that no other
                // window has opened over the dialog.
                typedQuiet = m_user.messages.size() == messagesBefore && QApplication::activeModalWidget() == inner;
                if (!typedQuiet)
                    for (size_t i = messagesBefore; i < m_user.messages.size(); ++i)
                        t.opened << QStringLiteral("(while typing) ") + m_user.messages[i].text.simplified().left(120);
                // The accepting button is not pressed on a wrong or interrupted name; the faults
                // for both cases are added after the command is over.
                if (!tookTyping || !typedQuiet)
                    return;
                // The dialog's accepting button, or a wizard's Next.
                QString accept = AcceptingButton(inner);
                if (accept.isEmpty())
                    for (const NamedButton& n : DialogButtons(inner))
                        if (n.name == QLatin1String("Next") && n.button && n.button->isEnabled())
                            accept = n.name;
                if (accept.isEmpty()) {
                    t.opened << QStringLiteral("(no button takes it)");
                    return;
                }
                // Starts just before the click, since the dialog may check or write the file while
                // it handles its button.
                permissions = std::make_unique<PermissionsApply>();
                ActionRoute r;
                r.where = ActionRoute::Where::Buttons;
                r.window = inner;
                r.buttons = {accept};
                t.opened << QStringLiteral("button ") + accept;
                // Remembered before the click, so that a wizard that moves on in spite of the
                // refusal can be told from one that stayed.
                const QString pageBefore = WizardPageSuffix(inner);
                const QPointer<QLineEdit> typedInto(field);
                t.opened << m_walk.Run(r);
                // (Every kind is refused or answered No, so none is taken.)
                afterRefusal = KeptOpenAfterARefusal(inner, typedInto, pageBefore, t.target);
            });
            permissions.reset();
            // Comes before the heading is built, as there is no field name to put into it.
            if (noField)
                break;
            const QString head = WriteTargetKinds()[kind] + QStringLiteral(" (") + t.target +
                                 QStringLiteral(" typed into ") + fieldName + QStringLiteral("): ");
            if (!ran || !probed) {
                faults << head + QStringLiteral("the button did not open its file dialog (") + t.opened.join(" > ") + ')';
                continue;
            }
            if (readOnlyField) {
                readOnly = true;
                break;
            }
            // Tested ahead of the missing text: a window that opened during the typing can swallow
            // the remaining keys, and it is then the real cause.
            if (!typedQuiet) {
                faults << head + QStringLiteral("the field answered the typing before the name was given: ") +
                              t.opened.join(" > ");
                continue;
            }
            if (!tookTyping) {
                faults << head + QStringLiteral("the field did not take the typed name");
                continue;
            }
            JudgeWrite(t, head, faults);
            if (!afterRefusal.isEmpty())
                faults << head + QStringLiteral("the name was not taken, and ") + afterRefusal + QStringLiteral(" (opened: ") +
                              t.opened.join(" > ") + ')';
        }
        covered << e.window + QStringLiteral(" | ") + e.path +
                       (noField    ? QStringLiteral(": its file dialog fills no field")
                        : readOnly ? QStringLiteral(": its field ") + fieldName +
                                         QStringLiteral(" takes no typing (the name comes from the file dialog only)")
                                   : QStringLiteral(": typed-name check of the field ") + fieldName);
        Report(e, faults, out);
    }
    return out;
}

// Prints to each of the five targets by typing its name into the print dialog. Unlike a save, a
// refused print must leave the dialog open for every target, the existing file answered No
// included.
QStringList CommandChecks::CheckPrintFiles(const std::vector<InventoryEntry>& inventory)
{
    QStringList out;
    int serial = 0;
    for (const InventoryEntry& e : inventory) {
        if (!FirstWindow(e).startsWith(QLatin1String("print dialog")))
            continue;
        QStringList faults;
        for (int kind = 0; kind < WriteTargetKinds().size(); ++kind) {
            HangGuard guard(180, "a check of a print to a typed file (a question or a write that never ends)");
            WriteTrial t;
            t.kind = kind;
            bool shown = false, tookTyping = false, typedQuiet = true, stayed = false;
            const TargetAnswers answers(m_user, kind);
            BeginWrite(t, e, scratch + QStringLiteral("/p") + QString::number(++serial));
            std::unique_ptr<PermissionsApply> permissions;
            // (What the check notes in the print dialog follows the
            // dialog in the route's list.)
            QStringList inDialog;
            const bool ran = RunIn(e, [&](QWidget*, const ActionRoute& route) {
                t.opened = m_walk.Run(route, [&](QWidget* w) {
                    auto* d = qobject_cast<QPrintDialog*>(w);
                    if (shown || !d)
                        return false;
                    shown = true;
                    // The extension is fixed here, while the file dialogs ask for that of their
                    // chosen type.
                    MakeWriteTarget(t, QStringLiteral(".pdf"));
                    // The file entry chosen and the name typed, key by key.
                    QPointer<QPrintDialog> open(d);
                    const size_t messagesBefore = m_user.messages.size();
                    tookTyping = TypePrintFile(d, t.target);
                    if (QWidget* popup = QApplication::activePopupWidget())
                        QTest::keyClick(popup, Qt::Key_Escape); // the name's completion list
                    QCoreApplication::processEvents();
                    // `open` is tested as well, since a dialog that closed during the typing has
                    // answered too early.
                    typedQuiet = m_user.messages.size() == messagesBefore && open &&
                                 QApplication::activeModalWidget() == open.data();
                    if (!typedQuiet)
                        for (size_t i = messagesBefore; i < m_user.messages.size(); ++i)
                            inDialog << QStringLiteral("(while typing) ") + m_user.messages[i].text.simplified().left(120);
                    // The dialog is left so that the command can end; `shown` is already set, so
                    // the trial is reported by the flags and not as a missing dialog.
                    if (!tookTyping || !typedQuiet) {
                        ActionWalk::Leave(open);
                        return true;
                    }
                    // The print's own write comes after the dialog closes:
                    // the bits apply until the command is over.
                    permissions = std::make_unique<PermissionsApply>();
                    inDialog << QStringLiteral("button Print");
                    ClickButton(PrintDialogButton(d, QDialogButtonBox::Ok));
                    if (!RunUntil([open] { return !open || !open->isVisible(); }, 1500)) {
                        stayed = true;
                        ActionWalk::Leave(open);
                    }
                    return true;
                });
                // Puts the notes right after the dialog they belong to. With "print dialog" at 0
                // and two notes, they go to 1 and 2, and what opened later moves behind them; if
                // the dialog is not in the list they go to the end.
                const qsizetype at = t.opened.indexOf(QStringLiteral("print dialog"));
                for (qsizetype i = 0; i < inDialog.size(); ++i)
                    t.opened.insert(at < 0 ? t.opened.size() : at + 1 + i, inDialog.at(i));
            });
            permissions.reset();
            const QString head = WriteTargetKinds()[kind] + QStringLiteral(" (") + t.target +
                                 QStringLiteral(" typed as the file to print to): ");
            if (!ran || !shown) {
                faults << head + QStringLiteral("the command did not open its print dialog (") + t.opened.join(" > ") + ')';
                continue;
            }
            if (!typedQuiet) {
                faults << head + QStringLiteral("the dialog answered the typing before the name was given: ") +
                              t.opened.join(" > ");
                continue;
            }
            if (!tookTyping) {
                faults << head + QStringLiteral("the dialog's file field did not take the typed name");
                continue;
            }
            if (!stayed)
                faults << head + QStringLiteral("the dialog closed on Print, so no other name can be given");
            // JudgeWrite stands first so that it runs for every target and adds its own faults. A
            // question about replacing is then a fault of its own for the four targets that cannot
            // be written, since a Yes could not be carried out.
            if (JudgeWrite(t, head, faults) && kind != kExistingFile)
                faults << head + QStringLiteral("asked to replace what it may not write (") +
                              MessageTexts(m_user.messages) + ')';
        }
        covered << e.window + QStringLiteral(" | ") + e.path + QStringLiteral(": print-to-file check");
        Report(e, faults, out);
    }
    return out;
}

// Puts together what the checks have noted in `covered` and `notCovered`, so it is of use after
// they have run. A command tried by two checks appears once for each.
QString CommandChecks::Coverage() const
{
    QString s = QStringLiteral("Commands checked:\n");
    for (const QString& c : covered)
        s += QStringLiteral("  ") + c + QLatin1Char('\n');
    if (!notCovered.isEmpty()) {
        s += QStringLiteral("File dialogs reached only through another dialog:\n");
        for (const QString& c : notCovered)
            s += QStringLiteral("  ") + c + QLatin1Char('\n');
    }
    return s;
}

} // namespace test
