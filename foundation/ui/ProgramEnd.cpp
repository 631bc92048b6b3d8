#include "foundation/ui/ProgramEnd.h"
#include "foundation/ui/OpenItemEditor.h"

#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"

#include "platform/Folders.h"
#include "platform/Responder.h"
#include "platform/SafeFile.h"
#include "platform/TerminationSignals.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace programend {

namespace {
std::function<void()>& ProgramExit()
{
    static std::function<void()> exit;
    return exit;
}

bool g_requested = false;
bool g_unattended = false;
bool g_mainLoopDeclared = false;
bool g_mainLoopRunning = false;
bool g_attemptPosted = false;
bool g_workKeptAtExit = false;
// The work of an end without the user is kept once, before any window is
// cancelled: a dialog that holds a document of its own (a list being
// edited) still holds it then, and its save question on the way out is
// answered No once its copy is written.
bool g_workKeptForEnd = false;
bool g_allWorkKept = false;
QStringList g_keptForEnd;
QElapsedTimer g_requestedAt;

// How often a request that cannot be carried out yet is looked at again.
constexpr int kRetryMs = 20;
// An end without the user that a command still holds up this long after it
// was asked for is carried out at once: the work is kept, the temporary
// files removed and the process exits (the end comes within 5 s whatever
// runs).
constexpr int kLastResortMs = 3500;
// Once a window's close has had this long to end the main loop, the end
// counts as refused.
constexpr int kRefusalCheckMs = 250;

struct Keeper {
    QPointer<QObject> owner;
    WorkKeeper keep;
};
std::vector<Keeper>& Keepers()
{
    // Never destroyed: the exit handler that keeps the work when the window
    // system's connection breaks runs after the statics made later than its
    // registration are gone.
    static auto* keepers = new std::vector<Keeper>;
    return *keepers;
}

// Names the copies kept on standard error and in the execution log.
void ReportKept(const QStringList& kept)
{
    if (kept.isEmpty())
        return;
    QStringList names;
    for (const QString& k : kept)
        names << QDir::toNativeSeparators(k);
    plat::Message m;
    m.kind = plat::MessageKind::Information;
    m.text = QStringLiteral("The open work was kept as recovery copies; the next start offers them:\r\n") +
             names.join(QStringLiteral("\r\n"));
    m.buttons = plat::ansOk;
    m.defaultAnswer = plat::ansOk;
    plat::CurrentResponder().ask(m);
}

// The process ends while its main loop runs without the program having
// asked for it (the window system's connection broke, or the last resort
// of a signal): the documents are written as they are, without the
// windows; the writer's temporary files are removed by the writer's own
// exit handler.
void KeepWorkAtExit()
{
    // The work an end without the user has kept already is not written twice.
    if (!g_mainLoopRunning || g_workKeptAtExit || g_workKeptForEnd)
        return;
    g_workKeptAtExit = true;
    plat::SetAnswerUnattended(true);
    QStringList kept;
    try {
        KeepOpenWork(false, kept);
    } catch (...) {
    }
    for (const QString& k : kept)
        std::fprintf(stderr, "Kept a recovery copy: %s\n", QFile::encodeName(k).constData());
}

// A window refused the end (a copy could not be written and its save
// question kept the document): the user gets the program back as it was.
void EndRefused(const QStringList& kept)
{
    g_workKeptForEnd = false;
    plat::SetAnswerUnattended(false);
    plat::SetWorkKept(false);
    plat::SetEndRequested(false);
    g_unattended = false;
    // The work is still open in the program: its copies would be offered
    // next time beside what the user saves now.
    for (const QString& k : kept)
        QFile::remove(k);
}

void Attempt();

void PostAttempt(int delayMs)
{
    if (g_attemptPosted || !qApp)
        return;
    g_attemptPosted = true;
    QTimer::singleShot(delayMs, qApp, [] {
        g_attemptPosted = false;
        Attempt();
    });
}

// True when the event being delivered now came straight from the main loop:
// no command is on the stack under it.
bool AtTheMainLoop()
{
    const int level = QThread::currentThread()->loopLevel();
    if (EventDeliveryDepth() > 1)
        return false;
    if (g_mainLoopDeclared)
        return g_mainLoopRunning && level == 1;
    return level == 0;
}

// Cancels the innermost popup, dialog or box; true when one was open.
bool CancelInnermostWindow()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return true;
    }
    return false;
}

void Attempt()
{
    if (!g_requested)
        return;
    if (g_unattended && !g_workKeptForEnd) {
        // The work goes to recovery copies first, as every window holds it
        // now; with all of it kept, the windows' save questions are
        // answered No.
        g_workKeptForEnd = true;
        g_keptForEnd.clear();
        g_allWorkKept = KeepOpenWork(true, g_keptForEnd);
        plat::SetWorkKept(g_allWorkKept);
        ReportKept(g_keptForEnd);
    }
    // Each window gets the event loop back (its own code returns) before
    // the next is cancelled.
    if (CancelInnermostWindow() || !AtTheMainLoop() || !ProgramExit()) {
        if (g_unattended && g_mainLoopRunning && g_requestedAt.isValid() && g_requestedAt.elapsed() > kLastResortMs) {
            std::fprintf(stderr, "The program did not come back to its main loop in time; it ends now.\n");
            std::exit(1);
        }
        PostAttempt(kRetryMs);
        return;
    }
    g_requested = false;
    const bool unattended = g_unattended;
    const QStringList kept = unattended ? g_keptForEnd : QStringList();
    // A copy: the exit may remove the installed function.
    const std::function<void()> exit = ProgramExit();
    exit();
    if (!unattended)
        return;
    if (!g_mainLoopDeclared) {
        // Without a main loop of the program's own (the test suites) the end
        // is over once the exit returned.
        g_workKeptForEnd = false;
        plat::SetAnswerUnattended(false);
        plat::SetWorkKept(false);
        plat::SetEndRequested(false);
        g_unattended = false;
        return;
    }
    QTimer::singleShot(kRefusalCheckMs, qApp, [kept] {
        if (g_mainLoopRunning && !g_requested)
            EndRefused(kept);
    });
}
} // namespace

void SetProgramExit(std::function<void()> exit)
{
    ProgramExit() = std::move(exit);
    if (g_requested)
        PostAttempt(0);
}

bool HasProgramExit()
{
    return bool(ProgramExit());
}

int& EventDeliveryDepth()
{
    static int depth = 0;
    return depth;
}

void DeclareMainLoop()
{
    g_mainLoopDeclared = true;
}

int RunMainLoop()
{
    DeclareMainLoop();
    g_mainLoopRunning = true;
    if (g_requested)
        PostAttempt(0);
    const int rc = QApplication::exec();
    g_mainLoopRunning = false;
    return rc;
}

void RequestProgramEnd(bool unattended)
{
    if (unattended) {
        plat::SetAnswerUnattended(true);
        plat::SetEndRequested(true);
        if (!g_unattended || !g_requestedAt.isValid())
            g_requestedAt.start();
        g_unattended = true;
    }
    g_requested = true;
    PostAttempt(0);
}

bool ProgramEndRequested()
{
    return g_requested;
}

bool InstallTerminationHandling()
{
    static bool atExit = false;
    if (!atExit) {
        atExit = true;
        std::atexit(KeepWorkAtExit);
    }
    return plat::OnTerminationSignal([](int) { RequestProgramEnd(true); });
}

void SetWorkKeeper(QObject* owner, WorkKeeper keeper)
{
    std::vector<Keeper>& all = Keepers();
    std::erase_if(all, [owner](const Keeper& k) { return !k.owner || k.owner == owner; });
    if (keeper && owner)
        all.push_back(Keeper{QPointer<QObject>(owner), std::move(keeper)});
}

namespace {
// Whether a view has an editor open for the user (its state, which the view
// keeps to itself and its kind), as against a widget shown in a cell for
// good.
struct ViewState : QAbstractItemView {
    static bool Editing(const QAbstractItemView* view)
    {
        constexpr auto state = &ViewState::state;
        return (view->*state)() == QAbstractItemView::EditingState;
    }
};
} // namespace

bool OpenItemEditor(const QAbstractItemView* view, OpenItemEdit& edit)
{
    if (!view || !ViewState::Editing(view))
        return false;
    // The user edits the current item (a key, F2 or a click on it); the
    // view keeps its editor by the item, and gives it without laying out.
    const QModelIndex at = view->currentIndex();
    QWidget* editor = at.isValid() ? view->indexWidget(at) : nullptr;
    if (!editor)
        return false;
    // What the editor holds is its user property, the value the view's
    // commit would hand to the item (a line editor's text).
    const QMetaProperty value = editor->metaObject()->userProperty();
    edit.editor = editor;
    edit.index = at;
    edit.text = value.isValid() ? value.read(editor).toString() : QString();
    return true;
}

namespace {
// What the user has typed into an item view's open editor (a grid's cell,
// a tree node's name) and not yet confirmed goes to its item, as the
// view's own commit hands it over: the documents then hold it when their
// copies are written. The editor is found where each window's keys go;
// it stays open. Only while the windows can be used: the commit tells the
// views and the windows, which then draw (with the window system gone,
// each keeper puts what its editors hold into its document itself).
void CommitOpenItemEditors()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QWidget* editor = window->focusWidget();
        // The editor is the view's viewport's own child; the focus may be
        // on a part of it.
        while (editor && editor != window) {
            QWidget* parent = editor->parentWidget();
            auto* view = parent ? qobject_cast<QAbstractItemView*>(parent->parentWidget()) : nullptr;
            if (view && view->viewport() == parent) {
                // Only the editor the view opened for the user: a widget
                // the view shows in a cell for good is left alone.
                OpenItemEdit open;
                if (OpenItemEditor(view, open) && open.editor == editor && editor->isVisible())
                    QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
                break;
            }
            editor = parent;
        }
    }
}
} // namespace

bool KeepOpenWork(bool orderly, QStringList& kept)
{
    if (orderly)
        CommitOpenItemEditors();
    bool ok = true;
    // A copy: a keeper may install or remove keepers.
    const std::vector<Keeper> all = Keepers();
    for (const Keeper& k : all)
        if (k.owner && k.keep && !k.keep(orderly, kept))
            ok = false;
    return ok;
}

QString RecoveryCopyName(const QString& fileName, const QString& extension, QString* error)
{
    const QString folder = plat::RecoveryFolder();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("Unable to create the recovery folder \"%1\".").arg(QDir::toNativeSeparators(folder));
        return QString();
    }
    QString name = QFileInfo(fileName).fileName();
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    if (QFileInfo(name).suffix().isEmpty())
        name += extension;
    const QFileInfo parts(name);
    const QString base = parts.completeBaseName();
    const QString suffix = parts.suffix().isEmpty() ? QString() : QStringLiteral(".") + parts.suffix();
    QString candidate = folder + name;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = folder + QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    return candidate;
}

int OfferKeptWork(const std::function<bool(const QString& copy)>& open)
{
    // Something the program cannot list where its recovery folder goes (a
    // pipe, a link to a file, a file, a folder it may not read) is named
    // once and left as it is.
    const QString where = QDir::cleanPath(plat::RecoveryFolder());
    if (const QFileInfo info(where); (info.exists() || info.isSymLink()) && (!info.isDir() || !info.isReadable())) {
        if (FirstTimeAbout(where))
            plat::Ask(plat::MessageKind::Warning, QStringLiteral("Recovery"),
                      QStringLiteral("\"%1\" is no folder the program can read its recovery copies from: nothing "
                                     "kept there is offered, and it is left as it is.")
                          .arg(QDir::toNativeSeparators(where)),
                      plat::ansOk, plat::ansOk);
        return 0;
    }
    const QDir folder(plat::RecoveryFolder());
    if (!folder.exists())
        return 0;
    const QFileInfoList copies = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Time | QDir::Reversed);
    int offered = 0;
    for (const QFileInfo& copy : copies) {
        // Only what the program wrote there: a regular file.
        if (!copy.isFile() || copy.fileName().startsWith(QLatin1Char('.')))
            continue;
        ++offered;
        const QString path = copy.absoluteFilePath();
        const plat::Answer a = plat::Ask(
            plat::MessageKind::Confirmation, QStringLiteral("Recovery"),
            QStringLiteral("A recovery copy of your work was kept when the program last ended: \"%1\" (%2).\r\n\r\n"
                           "Yes opens it, No discards it, Cancel keeps it for the next start.")
                .arg(QDir::toNativeSeparators(path), copy.lastModified().toString(Qt::ISODate)),
            plat::ansYes | plat::ansNo | plat::ansCancel, plat::ansCancel);
        if (a == plat::ansYes) {
            // The execution log names the copy once its document holds it
            // (a log that cannot be written costs the copy nothing).
            if (open && open(path)) {
                try {
                    LogLine(QStringLiteral("Recovery copy opened: ") + QDir::toNativeSeparators(path));
                } catch (const TIOError&) {
                }
            }
        } else if (a == plat::ansNo) {
            QFile::remove(path);
        }
    }
    return offered;
}

namespace {
// The documents discarded in the open round: the holder (null once it has
// gone) and the copy it held then.
struct Discarded {
    RecoveredWork* work;
    QString copy;
};
bool g_roundOpen = false;
std::vector<Discarded>& DiscardedInRound()
{
    static std::vector<Discarded> discarded;
    return discarded;
}
} // namespace

RecoveredWork::~RecoveredWork()
{
    for (Discarded& d : DiscardedInRound())
        if (d.work == this)
            d.work = nullptr;
}

void RecoveredWork::Discard()
{
    if (!g_roundOpen) {
        Release();
        return;
    }
    if (m_copy.isEmpty())
        return;
    for (const Discarded& d : DiscardedInRound())
        if (d.work == this && d.copy == m_copy)
            return;
    DiscardedInRound().push_back({this, m_copy});
}

DiscardRound::DiscardRound()
{
    if (g_roundOpen)
        return;
    g_roundOpen = true;
    m_outermost = true;
    DiscardedInRound().clear();
}

DiscardRound::~DiscardRound()
{
    if (!m_outermost)
        return;
    // Called off (or done already): nothing discarded goes.
    DiscardedInRound().clear();
    g_roundOpen = false;
}

void DiscardRound::GoesThrough()
{
    if (!m_outermost || !g_roundOpen)
        return;
    g_roundOpen = false;
    std::vector<Discarded> discarded;
    discarded.swap(DiscardedInRound());
    for (const Discarded& d : discarded) {
        if (d.work) {
            // The holder took other work since, or let this copy go itself.
            if (d.work->Copy() != d.copy)
                continue;
            d.work->Release();
            continue;
        }
        // The holder has gone: its copy goes as Release would let it.
        if (!g_unattended && !g_workKeptAtExit && !g_workKeptForEnd && InRecoveryFolder(d.copy))
            QFile::remove(d.copy);
    }
}

void RecoveredWork::Take(const QString& copy)
{
    m_copy = QFileInfo(copy).absoluteFilePath();
}

QString RecoveredWork::DocumentName() const
{
    if (m_copy.isEmpty())
        return QString();
    // RecoveryCopyName numbers a second copy of one name: "Well 7 (2).qw6".
    const QFileInfo parts(m_copy);
    QString base = parts.completeBaseName();
    static const QRegularExpression numbered(QStringLiteral(" \\(\\d+\\)$"));
    base.remove(numbered);
    if (base.isEmpty())
        base = parts.completeBaseName();
    return parts.suffix().isEmpty() ? base : base + QLatin1Char('.') + parts.suffix();
}

QString RecoveredWork::Title() const
{
    return m_copy.isEmpty() ? QString() : DocumentName() + QStringLiteral(" (recovered)");
}

QString RecoveredWork::SaveProposal(const QString& folder) const
{
    return QDir(FolderToSaveIn(folder)).filePath(DocumentName());
}

void RecoveredWork::Release()
{
    if (m_copy.isEmpty() || g_unattended || g_workKeptAtExit || g_workKeptForEnd)
        return;
    if (InRecoveryFolder(m_copy))
        QFile::remove(m_copy);
    m_copy.clear();
}

void RecoveredWork::KeptAgain(const QString& newCopy)
{
    if (m_copy.isEmpty())
        return;
    const QString now = QFileInfo(newCopy).absoluteFilePath();
    if (now != m_copy && InRecoveryFolder(m_copy))
        QFile::remove(m_copy);
    m_copy = now;
}

bool InRecoveryFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QFileInfo(plat::RecoveryFolder()).absoluteFilePath());
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (p == folder)
        return true;
    return p.startsWith(folder + QLatin1Char('/'));
}

QString FolderToSaveIn(const QString& preferred)
{
    if (!preferred.isEmpty() && QFileInfo(preferred).isDir() && !InRecoveryFolder(preferred))
        return QDir::cleanPath(preferred);
    const QString documents = QDir::cleanPath(plat::DocumentsFolder());
    return QFileInfo(documents).isDir() ? documents : QDir::cleanPath(plat::HomeFolder());
}

} // namespace programend
