// The message routine and the error-table lookup. Needs no window: the
// installed responder shows (or answers) what is built here.
#include "foundation/Messages.h"

#include <QCoreApplication>

#include "foundation/Utils.h"
#include "platform/Folders.h"
#include "platform/Responder.h"
#include "platform/TextCodec.h"

#include <QFileInfo>

namespace {
// While this is empty, ErrorTablePath answers with the default path; setting an empty path brings
// the default back.
QString g_tablePath;
bool g_silent = false;

// The caller's text as window lines: one per line of the text.
QStringList TextLines(const QString& text)
{
    // Line ends are made uniform first, or each line of a CRLF text would keep a stray carriage
    // return. An empty text still gives one empty line, so callers that want none test for it
    // beforehand.
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t.split(QLatin1Char('\n'));
}

QStringList MissingTableLines(const QString& path)
{
    return {
        QStringLiteral("Error: The \"Error Table\" (") + path + QStringLiteral(") is missing ..."),
        QStringLiteral("Normally, this screen is used to display an extended error description with"),
        QStringLiteral(" suggestions about how to solve the associated problem.  Unfortunately, the"),
        QStringLiteral(" file that contains these error messages cannot be properly accessed."),
        QStringLiteral(" The error message file (") + path + QStringLiteral(") is either;"),
        QStringLiteral(" (1) not installed,"),
        QStringLiteral(" (2) not installed within the same subdirectory as the program, or"),
        QStringLiteral(" (3) currently being edited/examined by another user on your network."),
    };
}
} // namespace

void SetErrorTablePath(const QString& path) { g_tablePath = path; }

QString ErrorTablePath() { return g_tablePath.isEmpty() ? DefaultErrorTablePath() : g_tablePath; }

QString DefaultErrorTablePath()
{
    return plat::HelpFolderOf(plat::ProgramFolder()) + QStringLiteral("Vesk.Err");
}

QString PageLayoutErrorTablePath()
{
    return plat::ProgramFolder() + QStringLiteral("Tables/Vesk.Err");
}

void SetNotifierSilent(bool silent) { g_silent = silent; }
bool NotifierSilent() { return g_silent; }

QString NotifierCaption(int kind)
{
    switch (kind) {
    case nkInformation: return QStringLiteral("Information ...");
    case nkError: return QStringLiteral("ERROR");
    case nkWarning: return QStringLiteral("Warning");
    case nkConfirmation: return QString();
    default: return QStringLiteral("Error!");
    }
}

// Without a number the text comes first and the table adds nothing to it, but it is still read, so
// an unreadable table is explained even then. With a number the order is title, text, explanation.
QStringList NotifierMemoLines(int kind, const QString& text, int errorNumber, const QString& tablePath)
{
    QStringList lines;
    if (errorNumber == 0)
        lines << TextLines(text);

    QStringList table;
    // The isFile test rules out a folder of that name before any reading is tried.
    const bool readable = QFileInfo(tablePath).isFile() && plat::ReadTextLines(tablePath, table, plat::kTableRead);
    if (!readable) {
        // A table that is missing or cannot be read never hides the message
        // itself: the caller's text stays above the explanation.
        if (errorNumber != 0 && !text.isEmpty())
            lines << TextLines(text);
        lines << MissingTableLines(tablePath);
        return lines;
    }
    if (errorNumber == 0)
        return lines;

    // The # in front and the space behind make the number match whole: "#12 " is found neither in
    // "#123 " nor in "#112 ". The digits carry no thousands separator.
    const QString key = QLatin1Char('#') + QString::number(errorNumber) + QLatin1Char(' ');
    for (qsizetype i = 0; i < table.size(); ++i) {
        const QString& line = table[i];
        // The key may stand anywhere in a line, and the first line that holds it wins.
        if (!line.contains(key))
            continue;
        // The title is all that follows the first space of the line: "#12 Disk full" gives "Disk
        // full".
        const QString title = line.mid(line.indexOf(QLatin1Char(' ')) + 1);
        // A confirmation leaves the title out and starts with the caller's question.
        if (kind != nkConfirmation) {
            if (kind == nkError)
                lines << QStringLiteral("Error: ") + title;
            else if (kind == nkWarning)
                lines << QStringLiteral("Warning: ") + title;
            else
                lines << title;
            lines << QString();
        }
        if (!text.isEmpty())
            lines << TextLines(text) << QString();
        // An entry's explanation runs from the line after its title up to a line starting with =,
        // or to the end of the table.
        for (qsizetype j = i + 1; j < table.size() && !table[j].startsWith(QLatin1Char('=')); ++j)
            lines << table[j];
        return lines;
    }
    // Not in the table: the caller's text is still shown.
    if (!text.isEmpty())
        lines << TextLines(text) << QString();
    lines << QStringLiteral("Error # ") + IntToThousandsText(errorNumber)
                 + QStringLiteral(" not defined within error table file (") + tablePath + QStringLiteral(").")
          << QStringLiteral("Please contact Kelvane.");
    return lines;
}

// The kind settles icon, buttons and default answer; the text's length and the number settle
// whether the responder gets a plain box or a message window with prepared lines.
bool ShowNotifier(int kind, const QString& text, int errorNumber)
{
    // Stands before the kind is looked at, so a confirmation in a silent run counts as Yes and
    // nothing is logged or asked here.
    if (g_silent)
        return true;
    plat::Message m;
    switch (kind) {
    case nkInformation: m.kind = plat::MessageKind::Information; m.buttons = plat::ansOk; m.defaultAnswer = plat::ansOk; break;
    case nkError: m.kind = plat::MessageKind::Error; m.buttons = plat::ansOk | plat::ansCancel; m.defaultAnswer = plat::ansOk; break;
    case nkWarning: m.kind = plat::MessageKind::Warning; m.buttons = plat::ansOk; m.defaultAnswer = plat::ansOk; break;
    case nkConfirmation: m.kind = plat::MessageKind::Confirmation; m.buttons = plat::ansYes | plat::ansNo; m.defaultAnswer = plat::ansYes; break;
    // With a long text or a number, an unknown kind is still asked; its default answer of ansNone
    // then makes the result false.
    default:
        m.kind = plat::MessageKind::Error;
        m.buttons = plat::ansNone;
        m.defaultAnswer = plat::ansNone;
        break;
    }
    // Without a number, 39 characters still make a short message and 40 open the window. Any
    // number opens the window, even with an empty text.
    const bool shortMessage = errorNumber == 0 && text.size() < kNotifierShortText;
    if (shortMessage && m.buttons == plat::ansNone)
        return true; // an unknown kind shows nothing
    m.text = text;
    m.errorNumber = errorNumber;
    if (!shortMessage) {
        // The message window: OK, Cancel (which ends the program), Yes and No
        // by kind; an unknown kind offers no button, only the close box.
        m.ownWindow = true;
        m.caption = NotifierCaption(kind);
        m.windowLines = NotifierMemoLines(kind, text, errorNumber, ErrorTablePath());
        // A number given without text would leave the message text empty, so the first window
        // line, such as "Error: Disk full", stands in for a responder that uses only the text.
        if (m.text.isEmpty() && !m.windowLines.isEmpty())
            m.text = m.windowLines.first();
    }
    const plat::Answer a = plat::CurrentResponder().ask(m);
    // Cancel, No and no answer at all count as not confirmed.
    return a == plat::ansOk || a == plat::ansYes;
}

void ShowError(const QString& text) { ShowNotifier(nkError, text, 0); }
void ShowErrorNumber(const QString& text, int number) { ShowNotifier(nkError, text, number); }
void ShowWarning(const QString& text) { ShowNotifier(nkWarning, text, 0); }
void ShowWarningNumber(const QString& text, int number) { ShowNotifier(nkWarning, text, number); }
void ShowInfo(const QString& text) { ShowNotifier(nkInformation, text, 0); }

namespace {
// Goes to the responder directly, so a long text does not lead to the message window and the error
// table is not read.
void ShowPlainBox(plat::MessageKind kind, const QString& text)
{
    // Needs its own test of the flag, as the one in ShowNotifier is not passed on this way.
    if (g_silent)
        return;
    plat::Message m;
    m.kind = kind;
    m.text = text;
    m.buttons = plat::ansOk;
    m.defaultAnswer = plat::ansOk;
    plat::CurrentResponder().ask(m);
}
} // namespace

void ShowErrorBox(const QString& text) { ShowPlainBox(plat::MessageKind::Error, text); }
void ShowWarningBox(const QString& text) { ShowPlainBox(plat::MessageKind::Warning, text); }

bool AskReplaceFile(const QString& file)
{
    if (!QFileInfo::exists(file))
        return true;
    // The silent flag is not looked at here, so even a silent run puts this question.
    return plat::Ask(plat::MessageKind::Confirmation, QString(),
                     file + QStringLiteral(" already exists.\r\nDo you want to replace it?"), plat::ansYes | plat::ansNo,
                     plat::ansNo)
           == plat::ansYes;
}

bool ChangesSettledBeforeLoad(const QString& question, const std::function<bool()>& save)
{
    switch (plat::Ask(plat::MessageKind::Confirmation, QString(), question, plat::ansYes | plat::ansNo | plat::ansCancel,
                      plat::ansCancel)) {
    // The result of save is passed on, so a save that fails stops the load and the unsaved work is
    // kept.
    case plat::ansYes: return save();
    case plat::ansNo: return true;
    default: return false;
    }
}

namespace {
// A static inside a function is built at first use, so the title can be set or read even while
// other files' statics are being set up.
QString& ApplicationTitleStore()
{
    static QString title;
    return title;
}
} // namespace

void SetApplicationTitle(const QString& title)
{
    ApplicationTitleStore() = title;
}

QString ApplicationTitle()
{
    const QString& title = ApplicationTitleStore();
    // The fallback is looked up at each call, so an application name set later is still picked up.
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

namespace {
QStringList& ToldAbout()
{
    static QStringList told;
    return told;
}
} // namespace

// Asking is what records the name, so call this only when the message is about to be shown: a
// second call with the same name gives false. Names are compared exactly, including case.
bool FirstTimeAbout(const QString& what)
{
    if (ToldAbout().contains(what))
        return false;
    ToldAbout().append(what);
    return true;
}

void ForgetToldAbout() { ToldAbout().clear(); }
