#include "support/DialogChecks.h"

#include "foundation/HelpPages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ui/DialogFields.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/NumberFields.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/UserLocale.h"
#include "support/RealInput.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <utility>

namespace test {

namespace {

const QString kFrom = QStringLiteral(" | from ");
// Set on a dialog once fillIn has given it what it waits for.
const char* const kFilledIn = "dialogChecksFilledIn";
const QString kLevel = QStringLiteral(" // ");

// Hidden by the dialog (not a tab page behind another).
bool HiddenInDialog(const QWidget* w, const QWidget* dialog)
{
    for (const QWidget* p = w; p && p != dialog; p = p->parentWidget())
        if (p->isHidden() && p->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
            !qobject_cast<const QStackedWidget*>(p->parentWidget()))
            return true;
    return false;
}

bool InsideSpinBox(const QWidget* w)
{
    return qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) != nullptr;
}

bool IsReadOnly(const QWidget* w)
{
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->isReadOnly();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->isReadOnly();
    return false;
}

// The widget keys go to: a spin box itself, else the line edit.
QWidget* KeyTarget(QWidget* f) { return f; }

QLineEdit* EditOf(QWidget* f)
{
    if (auto* e = qobject_cast<QLineEdit*>(f))
        return e;
    return f->findChild<QLineEdit*>();
}

// The text a number field shows, without its decoration.
QString ShownText(const QWidget* f)
{
    if (auto* v = dynamic_cast<const TJvValidateEdit*>(f))
        return v->EditText();
    if (auto* s = qobject_cast<const QSpinBox*>(f))
        return s->cleanText();
    if (auto* s = qobject_cast<const QDoubleSpinBox*>(f))
        return s->cleanText();
    if (auto* e = qobject_cast<const QLineEdit*>(f))
        return e->text();
    return {};
}

// The number a field reports to its dialog; false for a plain line edit,
// whose dialog reads its text.
bool ReportedValue(const QWidget* f, double& v)
{
    if (auto* j = dynamic_cast<const TJvValidateEdit*>(f)) {
        v = j->Value();
        return true;
    }
    if (auto* s = qobject_cast<const QSpinBox*>(f)) {
        v = s->value();
        return true;
    }
    if (auto* d = qobject_cast<const QDoubleSpinBox*>(f)) {
        v = d->value();
        return true;
    }
    return false;
}

// OK clicked on the dialog made active, as under a user's click: the click
// moves the focus out of the field, which then takes what it shows.
void ClickOkOfActiveDialog(const QPointer<QWidget>& d, QAbstractButton* ok)
{
    d->activateWindow();
    RunUntil([d] { return !d || QApplication::activeWindow() == d; }, 1000);
    ClickButton(ok);
    RunUntil([d] { return !d || !d->isVisible(); }, 60);
}

// The field's upper bound, when it has one a user can type past.
bool UpperBound(const QWidget* f, double& max)
{
    if (auto* j = dynamic_cast<const TJvValidateEdit*>(f)) {
        max = j->MaxValue();
        return j->HasMaxValue();
    }
    if (auto* s = qobject_cast<const QSpinBox*>(f)) {
        max = s->maximum();
        return true;
    }
    if (auto* d = qobject_cast<const QDoubleSpinBox*>(f)) {
        max = d->maximum();
        return max < 1e12;
    }
    return false;
}

bool ReadsByTheRule(const QString& text, double& v)
{
    return plat::UserLocale::current().parseTyped(text.trimmed(), v);
}

// The title inside the description's quotes.
QString TitleOf(const QString& dialog)
{
    const qsizetype a = dialog.indexOf(QLatin1Char('"'));
    const qsizetype b = dialog.lastIndexOf(QLatin1Char('"'));
    return a >= 0 && b > a ? dialog.mid(a + 1, b - a - 1) : dialog;
}

QString Quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

QString HelpLine(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).fileName() +
           (url.hasFragment() ? QLatin1Char('#') + url.fragment() : QString()) + QLatin1Char(' ') +
           Quoted(HelpSectionHeading(url));
}

void SelectAllByKeys(QWidget* target)
{
    QTest::keyClick(target, Qt::Key_Home);
    QTest::keyClick(target, Qt::Key_End, Qt::ShiftModifier);
}

// Types into a grid's cell as a user does: a click on it, F2, the keys over
// what it holds, Return. False when no editor opened.
bool TypeIntoCell(QTableView* grid, const QModelIndex& at, const QString& text)
{
    grid->scrollTo(at);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
    QTest::keyClick(focus, Qt::Key_F2);
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!edit || edit->window() != grid->window())
        return false;
    SelectAllByKeys(edit);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    return true;
}

// Leaves every modal window other than `dialog` that opens while it lives
// (a file dialog OK opens), noting it.
class OtherModalsLeft : public QObject {
public:
    OtherModalsLeft(QWidget* dialog, ActionWalk& walk) : m_dialog(dialog), m_walk(walk)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || m == m_dialog || !m->isVisible() || m_leaving)
                return;
            m_leaving = true;
            opened << m_walk.normalise(m_walk.Describe(m));
            ActionWalk::Leave(m);
            m_leaving = false;
        });
        m_timer.start(10);
    }
    QStringList opened;

private:
    QPointer<QWidget> m_dialog;
    ActionWalk& m_walk;
    QTimer m_timer;
    bool m_leaving = false;
};

} // namespace

QString DialogField::Line() const { return Quoted(caption) + QLatin1Char(' ') + kind; }

QList<DialogField> DialogFieldList(QWidget* dialog)
{
    QList<DialogField> out;
    if (!dialog)
        return out;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // (A wizard at a later page has the fields of that page.)
        if (w->window() != dialog || HiddenInDialog(w, dialog) || OnAnotherWizardPage(w, dialog))
            continue;
        DialogField f;
        f.widget = w;
        if (dynamic_cast<TJvValidateEdit*>(w)) {
            f.kind = static_cast<TJvValidateEdit*>(w)->DisplayFormat() == dfInteger ? QStringLiteral("whole number")
                                                                                     : QStringLiteral("decimal number");
        } else if (qobject_cast<QSpinBox*>(w)) {
            f.kind = QStringLiteral("whole number");
        } else if (qobject_cast<QDoubleSpinBox*>(w)) {
            f.kind = QStringLiteral("decimal number");
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (InsideSpinBox(e) || e->isReadOnly())
                continue;
            f.kind = TakesTypedNumbers(e) ? QStringLiteral("decimal number") : QStringLiteral("one-line text");
        } else if (qobject_cast<QTableView*>(w)) {
            f.kind = QStringLiteral("grid");
        } else {
            continue;
        }
        // A combo box's line edit goes by the combo box's name.
        QWidget* named = qobject_cast<QComboBox*>(w->parentWidget()) ? w->parentWidget() : w;
        f.caption = FieldCaption(named).remove(QRegularExpression(QStringLiteral("<[^>]*>"))).simplified();
        if (auto* e = qobject_cast<QLineEdit*>(w); e && f.caption.isEmpty())
            f.caption = e->placeholderText();
        if (f.caption.isEmpty())
            f.caption = w->toolTip().simplified();
        if (f.caption.isEmpty())
            f.caption = QString::fromLatin1(named->metaObject()->className());
        if (!w->isEnabled())
            f.kind += QStringLiteral(" (off)");
        out << f;
    }
    return out;
}

QStringList GridCellKinds(QTableView* grid)
{
    QStringList out;
    const QAbstractItemModel* m = grid ? grid->model() : nullptr;
    if (!m)
        return out;
    for (int c = 0; c < m->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        QString kind;
        const Qt::ItemFlags flags = m->rowCount() > 0 ? m->flags(m->index(0, c)) : Qt::ItemFlags();
        if (m->rowCount() == 0)
            kind = QStringLiteral("(no rows)");
        else if (m->data(m->index(0, c), Qt::CheckStateRole).isValid())
            kind = QStringLiteral("check");
        else if (!(flags & Qt::ItemIsEditable) || grid->editTriggers() == QAbstractItemView::NoEditTriggers)
            kind = QStringLiteral("read-only");
        else {
            int numbers = 0, texts = 0;
            for (int r = 0; r < m->rowCount(); ++r) {
                const QString t = m->data(m->index(r, c)).toString().trimmed();
                double v = 0;
                if (!t.isEmpty())
                    ++(ReadsByTheRule(t, v) ? numbers : texts);
            }
            kind = numbers > 0 && texts == 0 ? QStringLiteral("number") : QStringLiteral("text");
        }
        out << Quoted(m->headerData(c, Qt::Horizontal).toString().simplified()) + QLatin1Char(' ') + kind;
    }
    return out;
}

QStringList DialogButtonNames(QWidget* dialog)
{
    QStringList out;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->window() != dialog || HiddenInDialog(b, dialog) || OnAnotherWizardPage(b, dialog))
            continue;
        QString name = PlainMenuTitle(b->text()).simplified();
        if (name.isEmpty()) {
            QString what = b->toolTip().isEmpty() ? FieldCaption(b) : b->toolTip();
            what.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
            if (what.simplified().isEmpty())
                what = b->objectName().isEmpty() ? QString::fromLatin1(b->metaObject()->className()) : b->objectName();
            name = QStringLiteral("(") + what.simplified() + QStringLiteral(")");
        }
        out << name;
    }
    return out;
}

QAbstractButton* AcceptButtonOf(QWidget* dialog)
{
    QAbstractButton* byRole = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->window() != dialog || HiddenInDialog(b, dialog))
            continue;
        const QString t = PlainMenuTitle(b->text()).simplified();
        if (t.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0)
            return b;
        if (t.compare(QLatin1String("Apply"), Qt::CaseInsensitive) == 0 && !byRole)
            byRole = b;
        if (auto* box = qobject_cast<QDialogButtonBox*>(b->parentWidget()); box && !byRole) {
            const auto role = box->buttonRole(b);
            if (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole)
                byRole = b;
        }
    }
    return byRole;
}

QAbstractButton* HelpButtonOf(QWidget* dialog)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->window() != dialog || HiddenInDialog(b, dialog))
            continue;
        auto* box = qobject_cast<QDialogButtonBox*>(b->parentWidget());
        if ((box && box->buttonRole(b) == QDialogButtonBox::HelpRole) ||
            PlainMenuTitle(b->text()).simplified().compare(QLatin1String("Help"), Qt::CaseInsensitive) == 0)
            return b;
    }
    return nullptr;
}

QAbstractButton* NextButtonOf(QWidget* dialog)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->window() != dialog || HiddenInDialog(b, dialog))
            continue;
        const QString t = PlainMenuTitle(b->text()).simplified();
        if (t.compare(QLatin1String("Next"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("Finish"), Qt::CaseInsensitive) == 0)
            return b;
    }
    return nullptr;
}

QString HelpSectionHeading(const QUrl& url)
{
    QFile f(url.toLocalFile());
    if (!url.hasFragment() || !f.open(QIODevice::ReadOnly))
        return {};
    const QString page = QString::fromUtf8(f.readAll());
    const QRegularExpression heading(QStringLiteral("<h\\d[^>]*\\bid=\"") + QRegularExpression::escape(url.fragment()) +
                                     QStringLiteral("\"[^>]*>(.*?)</h\\d>"),
                                     QRegularExpression::DotMatchesEverythingOption);
    const auto m = heading.match(page);
    if (!m.hasMatch())
        return {};
    QString text = m.captured(1);
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return text.replace(QLatin1String("&amp;"), QLatin1String("&")).simplified();
}

namespace {

// The opening tag of the heading of a help address's section; empty when
// the page or the section is missing.
QString SectionHeadingTag(const QUrl& url)
{
    QFile f(url.toLocalFile());
    if (!url.hasFragment() || !f.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpression tag(QStringLiteral("<h\\d[^>]*\\bid=\"") + QRegularExpression::escape(url.fragment()) +
                                 QStringLiteral("\"[^>]*>"));
    return tag.match(QString::fromUtf8(f.readAll())).captured(0);
}

QString Folded(const QString& s) { return s.simplified().toCaseFolded(); }

} // namespace

QStringList HelpSectionDialogs(const QUrl& url)
{
    static const QRegularExpression listed(QStringLiteral("\\bdata-dialogs=\"([^\"]*)\""));
    QStringList out;
    for (const QString& t : listed.match(SectionHeadingTag(url)).captured(1).split(QLatin1Char('|'), Qt::SkipEmptyParts))
        out << t.simplified().replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

QString DialogOwnTitle(const QString& title)
{
    // "Select Symbol - Tarnwick.Sym": the part after the last " - " is a
    // file's name when it holds a dot, a slash or the walk's folder mark
    // ("Top - Bottom Settings" keeps its dash); so is a last part in
    // brackets, "Raster Log Calibrator (<folder>/GRANITE.bmp)".
    const auto aFile = [](const QString& tail) {
        return tail.contains(QLatin1Char('.')) || tail.contains(QLatin1Char('/')) || tail.contains(QLatin1Char('<'));
    };
    const qsizetype dash = title.lastIndexOf(QStringLiteral(" - "));
    if (dash > 0 && aFile(title.mid(dash + 3)))
        return title.left(dash).simplified();
    const qsizetype bracket = title.lastIndexOf(QStringLiteral(" ("));
    if (bracket > 0 && title.endsWith(QLatin1Char(')')) && aFile(title.mid(bracket + 2)))
        return title.left(bracket).simplified();
    return title.simplified();
}

bool SectionNamesDialog(const QUrl& url, const QString& title)
{
    const QString own = Folded(DialogOwnTitle(title));
    const QString heading = HelpSectionHeading(url);
    if (own.isEmpty() || heading.isEmpty())
        return false;
    if (Folded(heading) == own)
        return true;
    for (const QString& listed : HelpSectionDialogs(url)) {
        const QString pattern = QRegularExpression::anchoredPattern(
            QRegularExpression::escape(Folded(listed)).replace(QLatin1String("\\*"), QLatin1String(".*")));
        if (QRegularExpression(pattern).match(own).hasMatch())
            return true;
    }
    return false;
}

namespace {

// The help contexts whose section an address is, from the help folder's
// list.
QString ContextsOf(const QUrl& url)
{
    QFile f(gHelpFolder + QStringLiteral("Contexts.txt"));
    QStringList ids;
    const QString section = QFileInfo(url.toLocalFile()).fileName() + QLatin1Char('#') + url.fragment();
    if (f.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (!line.startsWith(QLatin1Char('#')) && line.section(QLatin1Char('='), 1).trimmed() == section)
                ids << line.section(QLatin1Char('='), 0, 0).trimmed();
    return ids.isEmpty() ? QStringLiteral("(no context)") : ids.join(QLatin1Char('/'));
}

} // namespace

QString HelpAsked(QWidget* dialog, ActionWalk& walk, const QList<QUrl>& asked, const std::function<void()>& press)
{
    QPointer<QWidget> d(dialog);
    const qsizetype before = asked.size();
    OtherModalsLeft others(d, walk);
    press();
    RunUntil([&] { return asked.size() > before; }, 10000);
    if (asked.size() == before)
        return QStringLiteral("nothing");
    return ContextsOf(asked.back()) + QLatin1Char(' ') + HelpLine(asked.back());
}

void PressF1(QWidget* dialog)
{
    // The key goes to the window in front, as a user's does: a dialog just
    // shown is waited for until it is the active window.
    RunUntil([dialog] { return QApplication::activeWindow() == dialog->window(); }, 2000);
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != dialog)
        target = dialog;
    QTest::keyClick(target, Qt::Key_F1);
}

DialogInventory::DialogInventory(ActionWalk& walk) : m_walk(walk)
{
    // The help a dialog's Help button and F1 ask for is noted as the
    // dialog's help.
    SetHelpOpener([this](const QUrl& u) {
        m_asked << u;
        return true;
    });
    m_walk.onDialog = [this](QWidget* d) {
        const QString name = m_walk.normalise(m_walk.Describe(d));
        if (m_seen.contains(name))
            return;
        m_seen << name;
        const QString head = name + QStringLiteral(" | ");
        lines << name + kFrom + m_walk.walkPrefix;
        for (const QString& b : DialogButtonNames(d))
            lines << head + QStringLiteral("button ") + m_walk.normalise(b);
        const QList<DialogField> fields = DialogFieldList(d);
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // (A caption may name a file the walk gave the dialog.)
            lines << head + QStringLiteral("field %1 ").arg(i + 1) + m_walk.normalise(fields[i].Line());
            if (auto* grid = qobject_cast<QTableView*>(fields[i].widget.data()))
                for (const QString& cell : GridCellKinds(grid))
                    lines << head + QStringLiteral("cell %1 ").arg(i + 1) + cell;
        }
        // F1 first: a Help button may end its dialog.
        lines << head + QStringLiteral("help F1 opens ") + HelpAsked(d, m_walk, m_asked, [d] { PressF1(d); });
        if (QAbstractButton* help = d->isVisible() ? HelpButtonOf(d) : nullptr)
            lines << head + QStringLiteral("help button opens ") +
                         HelpAsked(d, m_walk, m_asked, [help] { ClickButton(help); });
    };
}

DialogInventory::~DialogInventory()
{
    m_walk.onDialog = {};
    SetHelpOpener([](const QUrl&) { return true; });
}

bool IsQtsChooser(const KeptDialog& d)
{
    return d.dialog.startsWith(QLatin1String("dialog QColorDialog ")) || d.dialog.startsWith(QLatin1String("dialog QFontDialog "));
}

QString NotReadBackAnywhere(const KeptDialog& d, const QString& caption)
{
    if (d.dialog.startsWith(QLatin1String("dialog QColorDialog ")) &&
        (caption == QLatin1String("Hue") || caption == QLatin1String("Sat") || caption == QLatin1String("Val")))
        return QStringLiteral("the item keeps its colour as red, green and blue, from which the chooser shows hue, "
                              "saturation and value again (a grey has no hue, a black no saturation); what OK applied "
                              "is read back from Red, Green and Blue");
    if (d.dialog.startsWith(QLatin1String("dialog ")) && d.dialog.endsWith(QLatin1String(" \"Move Symbols\"")))
        return QStringLiteral("a move acts on the library once; each opening starts from the chosen symbol alone, "
                              "moved to number 2");
    return QString();
}

std::vector<KeptDialog> KeptDialogs(const QString& file)
{
    std::vector<KeptDialog> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype from = line.indexOf(kFrom);
        if (from >= 0) {
            KeptDialog d;
            d.dialog = line.left(from);
            const QString route = line.mid(from + kFrom.size());
            const qsizetype last = route.lastIndexOf(kLevel);
            d.from.window = route.left(last);
            d.from.path = route.mid(last + kLevel.size());
            out.push_back(d);
            continue;
        }
        // Lines of the dialog last named (not those of a window's grid).
        if (out.empty() || !line.startsWith(out.back().dialog + QStringLiteral(" | ")))
            continue;
        KeptDialog& d = out.back();
        const QString rest = line.mid(d.dialog.size() + 3);
        if (rest.startsWith(QLatin1String("field ")))
            d.fields << rest;
        else if (rest.startsWith(QLatin1String("cell ")))
            d.cells << rest;
        else if (rest.startsWith(QLatin1String("button ")))
            d.buttons << rest.mid(7);
        else if (rest.startsWith(QLatin1String("help ")))
            d.help << rest.mid(5);
    }
    return out;
}

std::vector<KeptDialog> EveryRouteOf(const std::vector<KeptDialog>& dialogs, const std::vector<InventoryEntry>& routes,
                                     QStringList& notes)
{
    const auto routeLine = [](const InventoryEntry& e) { return e.window + kLevel + e.path; };
    // What a chain opens before the dialog that the replay does not answer
    // on the way, or empty when nothing does: a message is answered by the
    // walk, a prompt the route's own step answers ("(answered with ...)"
    // after it) by that step, a file dialog for reading by the sample the
    // walk chooses ("(a sample chosen)" after it).
    const auto openedBefore = [](const QStringList& chain, qsizetype at) {
        for (qsizetype i = 0; i < at; ++i) {
            const QString next = i + 1 < chain.size() ? chain[i + 1] : QString();
            if (chain[i].startsWith(QLatin1String("message ")) || chain[i].startsWith(QLatin1Char('(')) ||
                next.startsWith(QLatin1String("(answered with ")) || next == kSampleChosen)
                continue;
            return chain[i];
        }
        return QString();
    };
    std::vector<KeptDialog> out;
    for (const KeptDialog& d : dialogs) {
        out.push_back(d);
        QStringList taken{routeLine(d.from)};
        QStringList left;
        for (const InventoryEntry& e : routes) {
            const qsizetype at = e.opened.indexOf(d.dialog);
            if (at < 0 || taken.contains(routeLine(e)))
                continue;
            if (const QString before = openedBefore(e.opened, at); !before.isEmpty()) {
                left << routeLine(e) + QStringLiteral(" (it opens ") + before + QStringLiteral(" first, which the route would have to answer)");
                continue;
            }
            KeptDialog copy = d;
            copy.from.window = e.window;
            copy.from.path = e.path;
            out.push_back(copy);
            taken << routeLine(e);
        }
        notes << d.dialog + QStringLiteral(": routes: ") + taken.join(QStringLiteral("; ")) +
                     (taken.size() == 1 ? QStringLiteral(" (no other route of the command inventory opens it)") : QString());
        for (const QString& l : left)
            notes << d.dialog + QStringLiteral(": route not run: ") + l;
    }
    return out;
}

void DialogChecks::FirstLook(QWidget* dialog, const KeptDialog& kept, QStringList& faults)
{
    QPointer<QWidget> d(dialog);
    const QString title = TitleOf(kept.dialog);
    // The section F1 opened, which the Help button must open as well.
    QUrl opened;
    const auto askedSection = [&](const QString& how, const std::function<void()>& press) {
        const qsizetype before = helpAsked.size();
        {
            OtherModalsLeft others(d, m_walk);
            press();
            RunUntil([&] { return helpAsked.size() > before; }, 10000);
            if (!others.opened.isEmpty())
                faults << how + QStringLiteral(" opened ") + others.opened.join(QStringLiteral(", "));
        }
        if (helpAsked.size() == before) {
            faults << how + QStringLiteral(" opened no help");
            return;
        }
        const QUrl url = helpAsked.back();
        const QString heading = HelpSectionHeading(url);
        if (heading.isEmpty())
            faults << how + QStringLiteral(" asked for ") + url.fileName() + QLatin1Char('#') + url.fragment() +
                          QStringLiteral(", a section the help does not ship");
        else if (!SectionNamesDialog(url, title))
            faults << how + QStringLiteral(" opened the section ") + Quoted(heading) +
                          QStringLiteral(", which is neither titled ") + Quoted(DialogOwnTitle(title)) +
                          QStringLiteral(" nor lists it among the dialogs it describes");
        else if (!opened.isEmpty() && opened != url)
            faults << how + QStringLiteral(" opened ") + HelpLine(url) + QStringLiteral(" where F1 opened ") + HelpLine(opened);
        else
            done << kept.dialog + QStringLiteral(": ") + how + QStringLiteral(" opens ") + HelpLine(url);
        opened = url;
    };
    // F1 first: a Help button may end its dialog. F1 opens the dialog's
    // section whether it offers a Help button or not.
    QAbstractButton* help = HelpButtonOf(dialog);
    askedSection(QStringLiteral("F1"), [d] { PressF1(d); });
    if (!d || !d->isVisible()) {
        faults << QStringLiteral("F1 ended the dialog");
        return;
    }
    // The one-line text fields, given a pasted TAB and line feed.
    const QList<DialogField> fields = DialogFieldList(dialog);
    for (const DialogField& f : fields) {
        auto* e = qobject_cast<QLineEdit*>(f.widget.data());
        if (!d || !d->isVisible() || !e || f.kind != QStringLiteral("one-line text") || !e->isEnabled())
            continue;
        FocusOnItsPage(e, false);
        if (!RunUntil([e] { return e->isVisible(); }, 5000))
            continue;
        const QString before = e->text();
        QApplication::clipboard()->setText(QStringLiteral("a\tb\nc"));
        QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
        SelectAllByKeys(e);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        const QString after = e->text();
        // Each TAB and line feed becomes a blank: none stays, and none is
        // dropped so that the words join.
        if (after.contains(QLatin1Char('\t')) || after.contains(QLatin1Char('\n')) || after.contains(QLatin1Char('\r')) ||
            (after.contains(QLatin1Char(' ')) ? after != QLatin1String("a b c") : after == QLatin1String("abc")))
            faults << Quoted(f.caption) + QStringLiteral(" does not take a pasted TAB and line feed as blanks: ") +
                          Quoted(QString(after).replace(QLatin1Char('\t'), QLatin1String("<TAB>")).replace(QLatin1Char('\n'), QLatin1String("<LF>")));
        else
            done << kept.dialog + QStringLiteral(": pasted into ") + Quoted(f.caption) + QStringLiteral(": ") + Quoted(after);
        e->setText(before);
    }
    // The number cells of its grids, typed into as a user types.
    for (const DialogField& f : fields) {
        auto* grid = qobject_cast<QTableView*>(f.widget.data());
        if (!d || !d->isVisible() || !grid || !grid->isEnabled() || !grid->model())
            continue;
        const QStringList kinds = GridCellKinds(grid);
        QAbstractItemModel* m = grid->model();
        for (int c = 0, k = 0; c < m->columnCount() && m->rowCount() > 0; ++c) {
            if (grid->isColumnHidden(c) || !kinds.value(k++).endsWith(QLatin1String(" number")))
                continue;
            const QModelIndex at = m->index(0, c);
            const QString original = m->data(at).toString();
            const QString cell = Quoted(f.caption) + QStringLiteral(" cell ") + Quoted(m->headerData(c, Qt::Horizontal).toString());
            FocusOnItsPage(grid, false);
            for (const char* typed : {"-50,5", "1,5", "abc", ""}) {
                const QString before = m->data(at).toString();
                if (!TypeIntoCell(grid, at, QString::fromLatin1(typed))) {
                    faults << cell + QStringLiteral(" cannot be typed into");
                    break;
                }
                const QString held = m->data(at).toString().trimmed();
                double expected = 0, v = 0;
                const bool number = ReadsByTheRule(QString::fromLatin1(typed), expected);
                // As typed (the dialog reads it by the rule on OK), the
                // number as the rule reads it, or the cell as it was
                // (refused as typed); never another number.
                const bool sound = held == before.trimmed() || held == QString::fromLatin1(typed) ||
                                   (number && ReadsByTheRule(held, v) && v == expected);
                if (!sound)
                    faults << cell + QStringLiteral(" given ") + Quoted(QString::fromLatin1(typed)) + QStringLiteral(" holds ") + Quoted(held);
                else
                    done << kept.dialog + QStringLiteral(": ") + cell + QStringLiteral(" given ") + Quoted(QString::fromLatin1(typed)) +
                                QStringLiteral(" holds ") + Quoted(held);
            }
            TypeIntoCell(grid, at, original);
        }
    }
    if (d && d->isVisible() && help) {
        // F1 once more where the dialog stands now (the fields' checks may
        // have brought another tab, with a section of its own, to the
        // front): the Help button must open the section F1 opens there.
        const qsizetype before = helpAsked.size();
        PressF1(d);
        RunUntil([&] { return helpAsked.size() > before; }, 10000);
        opened = helpAsked.size() > before ? helpAsked.back() : QUrl();
        if (d && d->isVisible())
            askedSection(QStringLiteral("Help"), [help] { ClickButton(help); });
    }
}

void DialogChecks::ReadBack(QWidget* dialog, const KeptDialog& kept, QStringList& faults)
{
    const std::vector<Applied> applied = std::exchange(m_applied, {});
    if (applied.empty())
        return;
    const QList<DialogField> fields = DialogFieldList(dialog);
    for (const Applied& a : applied) {
        const QString head = Quoted(a.caption) + QStringLiteral(" opened again after ") + a.how + QStringLiteral(" applied ") +
                             QString::number(a.value, 'g', 17) + QStringLiteral(": ");
        QPointer<QWidget> f;
        int seen = 0;
        for (const DialogField& x : fields)
            if (x.Line() == a.key && seen++ == a.occurrence)
                f = x.widget;
        if (!f) {
            faults << head + QStringLiteral("the field is gone");
            continue;
        }
        // What the field reports, or its text read by the rule: the number
        // applied, not one rounded to fewer places or put back to a default.
        double now = 0, shownValue = 0;
        const QString shown = ShownText(f);
        const bool reads = ReportedValue(f, now) || ReadsByTheRule(shown, now);
        // Digit for digit: what the field holds and what it shows.
        const double tolerance = (a.exact ? 1e-14 : 1e-9) * std::max(1.0, std::abs(a.value));
        const bool shownDiffers = a.exact && !(ReadsByTheRule(shown, shownValue) && std::abs(shownValue - a.value) <= tolerance);
        // A question the careful user declined after OK (a resample of very
        // many rows) may leave the number unapplied.
        QString declined;
        for (size_t i = a.said; i < m_user.messages.size() && declined.isEmpty(); ++i)
            if (m_user.messages[i].buttons != plat::ansOk)
                declined = m_user.messages[i].text.simplified();
        const bool differs = !reads || std::abs(now - a.value) > tolerance || shownDiffers;
        if (differs && !declined.isEmpty())
            done << kept.dialog + QStringLiteral(": ") + head + QStringLiteral("shows ") + Quoted(shown) +
                        QStringLiteral(" after the program asked ") + Quoted(declined);
        else if (differs)
            faults << head + QStringLiteral("the field shows ") + Quoted(shown) +
                          (reads ? QStringLiteral(" (") + QString::number(now, 'g', 17) + ')' : QString());
        else {
            done << kept.dialog + QStringLiteral(": ") + head + QStringLiteral("shown again as ") + Quoted(shown);
            if (a.untouchedOk)
                UntouchedOk(dialog, kept, a, faults);
        }
    }
}

void DialogChecks::UntouchedOk(QWidget* dialog, const KeptDialog& kept, const Applied& a, QStringList& faults)
{
    const size_t before = m_user.messages.size();
    const QString head = Quoted(a.caption) + QStringLiteral(" holding ") + QString::number(a.value, 'g', 17) +
                         QStringLiteral(", OK clicked with nothing typed: ");
    if (PressOkUntouched(dialog, kept, head, faults))
        m_applied.push_back(Applied{a.key, a.occurrence, a.caption, QStringLiteral("an untouched OK"), a.value, before, false, true});
}

bool DialogChecks::PressOkUntouched(QWidget* dialog, const KeptDialog& kept, const QString& head, QStringList& faults)
{
    // OK on the dialog as it opened, nothing typed: the values it was given
    // are applied as they are, never rounded to the places shown or refused
    // as beyond a bound they equal.
    QPointer<QWidget> d(dialog);
    QAbstractButton* ok = AcceptButtonOf(dialog);
    if (!ok || !ok->isEnabled() ||
        PlainMenuTitle(ok->text()).simplified().compare(QLatin1String("Apply"), Qt::CaseInsensitive) == 0) {
        done << kept.dialog + QStringLiteral(": ") + head + QStringLiteral("not tried (no OK that ends the dialog as it opens)");
        return false;
    }
    int ended = -1;
    QObject endWatch;
    if (auto* asDialog = qobject_cast<QDialog*>(dialog))
        QObject::connect(asDialog, &QDialog::finished, &endWatch, [&ended](int r) { ended = r; });
    const size_t before = m_user.messages.size();
    QStringList others;
    {
        OtherModalsLeft left(d, m_walk);
        ClickOkOfActiveDialog(d, ok);
        others = left.opened;
    }
    QStringList said;
    bool asked = false;
    for (size_t i = before; i < m_user.messages.size(); ++i) {
        said << m_user.messages[i].text.simplified();
        asked = asked || m_user.messages[i].buttons != plat::ansOk;
    }
    if (d && d->isVisible()) {
        // Refused: a fault where a number the dialog was given is what it
        // refuses (the field it points the user to), or where it says
        // nothing; not where it waits for what its opening does not give
        // (a file name) or the careful user declined a question.
        QWidget* focus = QApplication::focusWidget();
        QString refusedField;
        for (const DialogField& f : DialogFieldList(d))
            if (f.kind.endsWith(QLatin1String("number")) && f.widget && focus &&
                (focus == f.widget || f.widget->isAncestorOf(focus)))
                refusedField = f.caption;
        // (An OK that goes on to a print or file dialog, left here as a
        // user leaves it, ends in the dialog again.)
        const bool declined = std::any_of(others.begin(), others.end(), [](const QString& o) {
            return o.startsWith(QLatin1String("print dialog")) || o.startsWith(QLatin1String("file dialog"));
        });
        if (!asked && !declined && (said.isEmpty() || !refusedField.isEmpty()))
            faults << head + QStringLiteral("the dialog refused its own values") +
                          (refusedField.isEmpty() ? QString() : QStringLiteral(" (") + Quoted(refusedField) + ')') +
                          (said.isEmpty() ? QString() : QStringLiteral(": ") + said.join(QStringLiteral(" / ")));
        else
            done << kept.dialog + QStringLiteral(": ") + head + QStringLiteral("kept open: ") + said.join(QStringLiteral(" / "));
        return false;
    }
    if (ended != -1 && ended != QDialog::Accepted) {
        done << kept.dialog + QStringLiteral(": ") + head + QStringLiteral("the dialog ended without its OK");
        return false;
    }
    done << kept.dialog + QStringLiteral(": ") + head + QStringLiteral("taken") +
                (others.isEmpty() ? QString() : QStringLiteral(" (then ") + others.join(", ") + ')') +
                (said.isEmpty() ? QString() : QStringLiteral(" (said: ") + said.join(QStringLiteral(" / ")) + ')');
    return true;
}

namespace {

// "<caption>: <text>" of each number and one-line text field of a dialog.
QStringList FieldTexts(QWidget* dialog)
{
    QStringList out;
    for (const DialogField& f : DialogFieldList(dialog))
        if (f.widget && (f.kind.endsWith(QLatin1String("number")) || f.kind == QLatin1String("one-line text")))
            out << f.caption + QStringLiteral(": ") + ShownText(f.widget);
    return out;
}

QAbstractButton* CancelButtonOf(QWidget* dialog)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->window() != dialog || HiddenInDialog(b, dialog))
            continue;
        auto* box = qobject_cast<QDialogButtonBox*>(b->parentWidget());
        if ((box && box->buttonRole(b) == QDialogButtonBox::RejectRole) ||
            PlainMenuTitle(b->text()).simplified().compare(QLatin1String("Cancel"), Qt::CaseInsensitive) == 0)
            return b;
    }
    return nullptr;
}

} // namespace

void DialogChecks::ChangeAndEnd(QWidget* dialog, const KeptDialog& kept, bool ok, QStringList& faults)
{
    QPointer<QWidget> d(dialog);
    const QString how = ok ? QStringLiteral("OK") : QStringLiteral("Cancel");
    QAbstractButton* button = ok ? AcceptButtonOf(dialog) : CancelButtonOf(dialog);
    if (!button || !button->isEnabled()) {
        faults << QStringLiteral("no ") + how + QStringLiteral(" to end the chooser with");
        return;
    }
    // The last field that holds a number (a number field, else a text
    // field showing one: the font's Size), given another number. (The
    // colour chooser's last is Blue, which every colour keeps as it is
    // given; a grey keeps no hue.)
    const QStringList before = FieldTexts(dialog);
    QPointer<QWidget> f;
    QString caption;
    double was = 0;
    for (const DialogField& x : DialogFieldList(dialog))
        if (double v = 0; x.widget && x.widget->isEnabled() && !IsReadOnly(x.widget) &&
                          (x.kind.endsWith(QLatin1String("number")) || x.kind == QLatin1String("one-line text")) &&
                          ReadsByTheRule(ShownText(x.widget), v)) {
            f = x.widget;
            caption = x.caption;
            was = v;
        }
    if (!f) {
        faults << how + QStringLiteral(" after a change: no field holds a number to change");
        return;
    }
    const QString typed = QString::number(was >= 20 ? qint64(was) - 10 : qint64(was) + 10);
    FocusOnItsPage(f, false);
    QLineEdit* edit = EditOf(f);
    QTest::mouseClick(edit ? edit : f.data(), Qt::LeftButton, {}, (edit ? edit : f.data())->rect().center());
    SelectAllByKeys(KeyTarget(f));
    QTest::keyClicks(KeyTarget(f), typed);
    const QString head = Quoted(caption) + QStringLiteral(" given ") + Quoted(typed) + QStringLiteral(", then ") + how + QStringLiteral(": ");
    if (ShownText(f) != typed) {
        faults << head + QStringLiteral("the field shows ") + Quoted(ShownText(f));
        ActionWalk::Leave(d);
        return;
    }
    ClickOkOfActiveDialog(d, button);
    if (d && d->isVisible()) {
        faults << head + QStringLiteral("the chooser stayed open");
        return;
    }
    // Looked for when it opens again: after OK the field shows what was
    // typed; after Cancel every field shows what it showed before.
    m_expectedAtOpen = ok ? QStringList{caption + QStringLiteral(": ") + typed} : before;
    m_endedBy = head;
    done << kept.dialog + QStringLiteral(": ") + head + QStringLiteral("ended");
}

void DialogChecks::ShowsWhatItsEndLeft(QWidget* dialog, const KeptDialog& kept, QStringList& faults)
{
    const QStringList expected = *std::exchange(m_expectedAtOpen, std::nullopt);
    const QStringList now = FieldTexts(dialog);
    QStringList missing;
    for (const QString& e : expected)
        if (!now.contains(e))
            missing << e;
    if (!missing.isEmpty())
        faults << m_endedBy + QStringLiteral("opened again, it shows ") + now.join(QStringLiteral(", ")) +
                      QStringLiteral(" where it should show ") + missing.join(QStringLiteral(", "));
    else
        done << kept.dialog + QStringLiteral(": ") + m_endedBy + QStringLiteral("opened again, it shows ") +
                    expected.join(QStringLiteral(", "));
}

bool DialogChecks::RunCase(QWidget* dialog, const Case& c, const KeptDialog& kept, QStringList& faults)
{
    QPointer<QWidget> d(dialog);
    // The field by its name and kind (and its place among fields of that
    // name), as the dialog shows it now.
    DialogField df;
    int seen = 0;
    for (const DialogField& x : DialogFieldList(dialog))
        if (x.Line() == c.key && seen++ == c.occurrence)
            df = x;
    if (!df.widget) {
        faults << Quoted(c.key) + QStringLiteral(": the field is gone when the dialog opens again");
        return true;
    }
    QPointer<QWidget> f = df.widget;
    if (!f || !f->isEnabled() || IsReadOnly(f))
        return true;
    const QString head = Quoted(df.caption) + QStringLiteral(" given ") +
                         (c.grouped ? QStringLiteral("a grouped number edited in place") : Quoted(c.text)) +
                         QStringLiteral(": ");
    QAbstractButton* ok = AcceptButtonOf(dialog);
    // A dialog whose OK waits for a file, or that is led page by page, is
    // given what it waits for, once each time it opens.
    if ((!ok || !ok->isEnabled()) && fillIn && !dialog->property(kFilledIn).toBool()) {
        dialog->setProperty(kFilledIn, true);
        fillIn(kept, dialog);
        if (!d || !d->isVisible())
            return false;
        ok = AcceptButtonOf(dialog);
    }
    // Led page by page: Next up to the field's page; Next (Finish) to the
    // last page then applies it.
    QPointer<QAbstractButton> next = ok && ok->isEnabled() ? nullptr : NextButtonOf(dialog);
    QStringList leading;
    if (next) {
        OtherModalsLeft left(d, m_walk);
        const size_t before = m_user.messages.size();
        for (int i = 0; i < 8 && f && !f->isVisible() && d && d->isVisible() && next && next->isEnabled() &&
                        m_user.messages.size() == before;
             ++i) {
            ClickButton(next);
            QApplication::processEvents();
        }
        for (size_t i = before; i < m_user.messages.size(); ++i)
            leading << m_user.messages[i].text.simplified();
        leading << left.opened;
        if (!d || !d->isVisible()) {
            notApplied << kept.dialog + QStringLiteral(": ") + Quoted(df.caption) +
                              QStringLiteral(" (Next went past its page and ended the dialog)");
            notApplied.removeDuplicates();
            return false;
        }
    }
    if (!f || (next ? !next->isEnabled() || !f->isVisible() : !ok || !ok->isEnabled())) {
        notApplied << kept.dialog + QStringLiteral(": ") + Quoted(df.caption) +
                          (next ? QStringLiteral(" (Next does not reach its page") +
                                      (leading.isEmpty() ? QString() : QStringLiteral(": ") + leading.join(QStringLiteral(" / "))) + ')'
                           : ok ? QStringLiteral(" (OK is off until the dialog is filled in)")
                                : QStringLiteral(" (no OK and no Next)"));
        notApplied.removeDuplicates();
        return true;
    }
    FocusOnItsPage(f, false);
    if (!RunUntil([f] { return !f || f->isVisible(); }, 5000) || !f) {
        faults << head + QStringLiteral("the field cannot be reached");
        return true;
    }
    const bool whole = df.kind.startsWith(QLatin1String("whole"));
    const QString original = ShownText(f);
    bool tookAKey = false;
    QWidget* target = KeyTarget(f);
    QLineEdit* edit = EditOf(f);
    QTest::mouseClick(edit ? edit : f.data(), Qt::LeftButton, {}, (edit ? edit : f.data())->rect().center());
    SelectAllByKeys(target);
    if (c.grouped) {
        QTest::keyClicks(target, QStringLiteral("200000"));
        QTest::keyClick(target, Qt::Key_Tab);
        const QString left = ShownText(f);
        double v = 0;
        if (ReadsByTheRule(left, v) && v != 200000)
            faults << head + QStringLiteral("200000 is shown as ") + Quoted(left) + QStringLiteral(", which reads as ") +
                          QString::number(v);
        QTest::mouseClick(edit ? edit : f.data(), Qt::LeftButton, {}, (edit ? edit : f.data())->rect().center());
        QTest::keyClick(target, Qt::Key_Home);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(target, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClicks(target, QStringLiteral("150"));
    } else if (c.text.isEmpty()) {
        QTest::keyClick(target, Qt::Key_Backspace);
    } else {
        // Key by key: a field that took a key shows another text after it.
        for (const QChar ch : c.text) {
            QTest::keyClicks(target, QString(ch));
            tookAKey = tookAKey || ShownText(f) != original;
        }
    }
    const QString shown = ShownText(f);
    // Every key refused, the old text left: refused as typed, visibly (the
    // field marks the refusal) or, a fault, without a word. A field that
    // took keys and then showed its old text again keeps its old value
    // after taking other input, a fault as well. Neither applies anything.
    if (double asTyped = 0, asShown = 0;
        !c.grouped && !c.text.isEmpty() && shown == original &&
        !(ReadsByTheRule(c.text, asTyped) && ReadsByTheRule(shown, asShown) && asTyped == asShown)) {
        if (tookAKey)
            faults << head + QStringLiteral("the field took keys of it, then showed its old text ") + Quoted(original) +
                          QStringLiteral(" again");
        else if (!InputRefused(f) && !InputRefused(edit))
            faults << head + QStringLiteral("every key was dropped without a word; the field still shows ") + Quoted(original);
        else
            done << kept.dialog + QStringLiteral(": ") + head + QStringLiteral("refused as typed, marked; the field still shows ") +
                        Quoted(original);
        SelectAllByKeys(target);
        return true;
    }
    // Some keys taken and others dropped without a word: the field shows
    // another number than the one typed, or part of a text that is none
    // ("1e400" shown as 140), and nothing marks the keys it dropped.
    if (double asTyped = 0, asShown = 0;
        !c.grouped && !c.text.isEmpty() && shown != c.text && !InputRefused(f) && !InputRefused(edit) &&
        !(ReadsByTheRule(c.text, asTyped) && ReadsByTheRule(shown, asShown) &&
          std::abs(asTyped - asShown) <= (whole ? 0.5 : 1e-9 * std::max(1.0, std::abs(asTyped)))))
        faults << head + QStringLiteral("the field shows ") + Quoted(shown) + QStringLiteral(" and marks none of the keys it dropped");
    // What the field shows is what OK may apply: a text that does not read
    // by the one rule, or reads beyond the field's bound, must be refused.
    double shownValue = 0, typedValue = 0, max = 0;
    const bool readable = ReadsByTheRule(shown, shownValue);
    const bool beyond = readable && UpperBound(f, max) && shownValue > max;
    const bool mustRefuse = !readable || beyond;
    const double tolerance = whole ? 0.5 : 1e-9 * std::max(1.0, std::abs(shownValue));
    // A decimal point the field dropped so that the digits joined ("96,5"
    // shown as 965); other keys it refused visibly leave what it showed.
    const bool altered = !c.grouped && ReadsByTheRule(c.text, typedValue) && readable &&
                         c.text.count(QRegularExpression(QStringLiteral("[.,]"))) == 1 &&
                         shown == QString(c.text).remove(QRegularExpression(QStringLiteral("[.,]")));
    const bool apply = !next && PlainMenuTitle(ok->text()).simplified().compare(QLatin1String("Apply"), Qt::CaseInsensitive) == 0;
    const size_t messagesBefore = m_user.messages.size();
    QStringList others;
    // How the dialog ended: a dialog ended otherwise than by its OK (left
    // by the walk's watch on a busy machine) applied nothing to read back.
    int ended = -1;
    QObject endWatch;
    auto* asDialog = qobject_cast<QDialog*>(dialog);
    if (asDialog)
        QObject::connect(asDialog, &QDialog::finished, &endWatch, [&ended](int r) { ended = r; });
    {
        OtherModalsLeft left(d, m_walk);
        if (next) {
            // Next to the last page and Finish, until the dialog ends, says
            // something or stays on its page.
            auto* stack = [&]() -> QStackedWidget* {
                for (QWidget* w = f; w && w != d; w = w->parentWidget())
                    if (auto* s = qobject_cast<QStackedWidget*>(w->parentWidget()))
                        return s;
                return nullptr;
            }();
            for (int i = 0; i < 8 && d && d->isVisible() && next && next->isEnabled(); ++i) {
                const int page = stack ? stack->currentIndex() : -1;
                const size_t said = m_user.messages.size();
                ClickButton(next);
                RunUntil([d] { return !d || !d->isVisible(); }, 60);
                if (m_user.messages.size() > said || !stack || (d && d->isVisible() && stack->currentIndex() == page))
                    break;
            }
        } else {
            ClickOkOfActiveDialog(d, ok);
        }
        others = left.opened;
    }
    QStringList said;
    bool named = false;
    for (size_t i = messagesBefore; i < m_user.messages.size(); ++i) {
        const plat::Message& m = m_user.messages[i];
        said << m.text.simplified();
        // The field's name as its label shows it, blanks folded.
        named = named || m.text.simplified().contains(df.caption, Qt::CaseInsensitive) ||
                m.caption.simplified().contains(df.caption, Qt::CaseInsensitive);
    }
    const QString after = others.isEmpty() ? QString() : QStringLiteral(" (then ") + others.join(", ") + ')';
    const bool open = d && d->isVisible();
    const bool took = !open || (apply && said.isEmpty());
    if (!took) {
        if (mustRefuse && !named)
            faults << head + QStringLiteral("OK kept the dialog open without a message naming the field (shown ") +
                          Quoted(shown) + ')' +
                          (said.isEmpty() ? QString() : QStringLiteral(" (said: ") + said.join(QStringLiteral(" / ")) + ')');
        else
            done << kept.dialog + QStringLiteral(": ") + head + QStringLiteral("refused") +
                        (said.isEmpty() ? QString() : QStringLiteral(": ") + said.first());
    } else {
        // OK or Apply took it: what the field reports must be the number
        // it showed.
        double reported = 0;
        const bool reports = f && ReportedValue(f, reported);
        const QString value = reports ? QString::number(reported, 'g', 17) : QStringLiteral("its text");
        const QString verb = apply ? QStringLiteral("Apply") : next ? QStringLiteral("Finish") : QStringLiteral("OK");
        if (!readable)
            faults << head + verb + QStringLiteral(" applied a text that is not a number (shown ") + Quoted(shown) +
                          QStringLiteral(") as ") + value + after;
        else if (beyond)
            faults << head + verb + QStringLiteral(" applied ") + Quoted(shown) +
                          QStringLiteral(", beyond the field's bound ") + QString::number(max, 'g', 17) + QStringLiteral(", as ") + value + after;
        else if (altered)
            faults << head + QStringLiteral("the field showed ") + Quoted(shown) + QStringLiteral(" and ") + verb +
                          QStringLiteral(" applied it") + after;
        else if (reports && std::abs(reported - shownValue) > tolerance)
            faults << head + verb + QStringLiteral(" applied ") + value + QStringLiteral(" where the field showed ") +
                          Quoted(shown) + after;
        else {
            done << kept.dialog + QStringLiteral(": ") + head + verb + QStringLiteral(" applied ") + value + after +
                        (said.isEmpty() ? QString() : QStringLiteral(" (said: ") + said.join(QStringLiteral(" / ")) + ')');
            // Shown again by the dialog opened anew, unless it starts afresh.
            QString excuse = NotReadBackAnywhere(kept, df.caption);
            if (excuse.isEmpty() && noReadBack)
                excuse = noReadBack(kept, df.caption);
            if (!open && asDialog && ended != QDialog::Accepted)
                excuse = QStringLiteral("the dialog ended without its OK (%1)").arg(ended);
            double found = 0;
            const double applied = reports ? reported : shownValue;
            if (excuse.isEmpty() && appliedElsewhere && appliedElsewhere(kept, df.caption, found)) {
                if (!(std::abs(found - applied) <= 1e-9 * std::max(1.0, std::abs(applied))))
                    faults << head + verb + QStringLiteral(" applied ") + value + QStringLiteral(" and left ") +
                                  QString::number(found, 'g', 17) + QStringLiteral(" where it writes it");
                else
                    done << kept.dialog + QStringLiteral(": ") + head + QStringLiteral("written as ") + QString::number(found, 'g', 17);
            } else if (!excuse.isEmpty()) {
                const QString line = kept.dialog + QStringLiteral(": ") + Quoted(df.caption) + QStringLiteral(" not read back: ") + excuse;
                if (!done.contains(line))
                    done << line;
            } else {
                // OK and Apply take every field as it shows: what an earlier
                // Apply took of another field is taken again as restored.
                m_applied.clear();
                m_applied.push_back(Applied{c.key, c.occurrence, df.caption, head + verb, applied, messagesBefore,
                                            c.places && !apply && !next, c.places});
            }
        }
    }
    if (!open)
        return false;
    // A dialog led page by page that stayed open away from the field's page
    // is opened again for the next case.
    if (next && (!f || !f->isVisible()))
        return false;
    // The field as it was, for the next case.
    if (f && f->isEnabled()) {
        FocusOnItsPage(f, false);
        SelectAllByKeys(target);
        if (original.isEmpty())
            QTest::keyClick(target, Qt::Key_Backspace);
        else
            QTest::keyClicks(target, original);
    }
    return true;
}

namespace {

// Whether a route goes through a gesture at a point of a widget: what it
// reaches depends on the item lying there.
bool ThroughAPoint(const KeptDialog& d)
{
    for (const QString& level : (d.from.window + kLevel + d.from.path).split(kLevel))
        if (level.startsWith(QLatin1String("context menu on ")) || level.startsWith(QLatin1String("double click on ")))
            return true;
    return false;
}

// The dialogs in the order they are checked: as kept, but a dialog reached
// through a point of a widget right after the dialog its route goes
// through. The checks of the dialogs between would move the items of the
// canvas (a column's Left and Right applied) and may cover the one the
// route lands on, where a user could not reach it either.
std::vector<KeptDialog> InCheckingOrder(const std::vector<KeptDialog>& dialogs)
{
    const auto routeTo = [](const KeptDialog& d) { return d.from.window + kLevel + d.from.path + kLevel + d.dialog; };
    std::vector<bool> placed(dialogs.size(), false);
    std::vector<KeptDialog> out;
    std::function<void(size_t)> place = [&](size_t i) {
        placed[i] = true;
        out.push_back(dialogs[i]);
        const QString route = routeTo(dialogs[i]);
        for (size_t j = 0; j < dialogs.size(); ++j)
            if (!placed[j] && dialogs[j].from.window == route && ThroughAPoint(dialogs[j]))
                place(j);
    };
    // Of one dialog's routes, those through a point first: the checks by
    // its other routes apply places and sizes that move the item off the
    // points a user would find it at.
    for (size_t i = 0; i < dialogs.size(); ++i) {
        if (placed[i])
            continue;
        for (size_t j = i; j < dialogs.size(); ++j)
            if (!placed[j] && dialogs[j].dialog == dialogs[i].dialog && ThroughAPoint(dialogs[j]))
                place(j);
        if (!placed[i])
            place(i);
    }
    return out;
}

} // namespace

QStringList DialogChecks::Check(const std::vector<KeptDialog>& all)
{
    QStringList out;
    const std::vector<KeptDialog> dialogs = InCheckingOrder(all);
    for (const KeptDialog& kept : dialogs) {
        const QString reason = exempt ? exempt(kept) : QString();
        if (!reason.isEmpty()) {
            done << kept.dialog + QStringLiteral(": not checked: ") + reason;
            continue;
        }
        QStringList faults;
        std::deque<Case> cases;
        bool looked = false;
        bool untouchedTried = false;
        // A chooser of Qt's own, once its fields are done, is given another
        // number and ended with OK, then with Cancel; what it should show
        // then is looked for at the next opening.
        const bool chooser = IsQtsChooser(kept);
        int ends = chooser ? 0 : 2;
        m_expectedAtOpen.reset();
        int states = 0;
        m_applied.clear();
        const auto workLeft = [&] { return !looked || !cases.empty() || !m_applied.empty() || ends < 2 || m_expectedAtOpen; };
        for (int opens = 0; opens < 150 && workLeft(); ++opens) {
            bool reached = false;
            QStringList openedNow;
            const bool ran = m_commands.RunIn(kept.from, [&](QWidget* inner, const ActionRoute& route) {
              QPointer<QWidget> from(inner);
              // A chooser is opened again from the window its route left
              // open (the item whose colour or font it chooses), so that
              // what it applied is read back where the item keeps it.
              for (int again = 0; again < 150; ++again) {
                bool reachedNow = false;
                // (A route through a point of a canvas looks for the item
                // whose dialog it is: see RunUntilTaken.)
                openedNow = m_walk.RunUntilTaken(route, [&](QWidget* w) {
                    if (reachedNow || !IsOwnDialog(w))
                        return false;
                    const QString described = m_walk.normalise(m_walk.Describe(w));
                    if (described != kept.dialog && !(sameDialog && sameDialog(kept, w, described)))
                        return false;
                    reached = true;
                    reachedNow = true;
                    QPointer<QWidget> d(w);
                    if (!looked)
                        done << kept.dialog + QStringLiteral(": checked as opened by ") + kept.from.window + kLevel + kept.from.path;
                    if (!looked) {
                        looked = true;
                        FirstLook(w, kept, faults);
                        // The cases that must be refused first, so that the
                        // dialog is opened again only after an OK it took.
                        const QList<DialogField> fields = d ? DialogFieldList(w) : QList<DialogField>{};
                        std::vector<Case> refused, taken;
                        QMap<QString, int> occurrences;
                        for (qsizetype i = 0; i < fields.size(); ++i) {
                            const DialogField& df = fields[i];
                            const int occurrence = occurrences[df.Line()]++;
                            if (!df.kind.endsWith(QLatin1String("number")) || !df.widget || IsReadOnly(df.widget))
                                continue;
                            const auto at = [&](const QString& text, bool grouped = false) {
                                return Case{df.Line(), occurrence, text, grouped};
                            };
                            for (const char* t : {"", "abc", "1e400", "-"})
                                refused.push_back(at(QString::fromLatin1(t)));
                            // The bound plus one, where a user can type it.
                            double max = 0;
                            const bool bounded = UpperBound(df.widget, max);
                            if (bounded && max < 1e12)
                                refused.push_back(at(df.kind.startsWith(QLatin1String("whole"))
                                                         ? QString::number(qint64(std::floor(max)) + 1)
                                                         : plat::UserLocale::current().format(std::floor(max) + 1)));
                            taken.push_back(at(QStringLiteral("1,5")));
                            const QString steps = coarserSteps ? coarserSteps(kept, df.caption) : QString();
                            if (df.kind.startsWith(QLatin1String("decimal")) && steps.isEmpty()) {
                                Case many = at(QString::fromLatin1(kManyPlaces));
                                many.places = true;
                                taken.push_back(many);
                            } else if (!steps.isEmpty()) {
                                done << kept.dialog + QStringLiteral(": ") + Quoted(df.caption) + QStringLiteral(" not given ") +
                                            Quoted(QString::fromLatin1(kManyPlaces)) + QStringLiteral(": ") + steps;
                            }
                            if (df.kind.startsWith(QLatin1String("whole")))
                                taken.push_back(at(QStringLiteral("96,5")));
                            if (!bounded || max >= 200000)
                                taken.push_back(at(QString(), true));
                        }
                        cases.insert(cases.end(), refused.begin(), refused.end());
                        cases.insert(cases.end(), taken.begin(), taken.end());
                    }
                    if (d && d->isVisible() && m_expectedAtOpen)
                        ShowsWhatItsEndLeft(d, kept, faults);
                    if (d && d->isVisible())
                        ReadBack(d, kept, faults);
                    if (!untouchedTried && d && d->isVisible()) {
                        // OK first on the dialog as it opened.
                        untouchedTried = true;
                        if (fillIn && !(AcceptButtonOf(d) && AcceptButtonOf(d)->isEnabled()))
                            done << kept.dialog + QStringLiteral(": OK clicked with nothing typed: not tried (OK waits "
                                                                 "for the dialog to be filled in)");
                        else
                            PressOkUntouched(d, kept, QStringLiteral("OK clicked with nothing typed: "), faults);
                    }
                    while (!cases.empty() && d && d->isVisible()) {
                        const Case c = cases.front();
                        cases.pop_front();
                        if (!RunCase(d, c, kept, faults))
                            break;
                    }
                    if (ends < 2 && cases.empty() && m_applied.empty() && !m_expectedAtOpen && d && d->isVisible())
                        ChangeAndEnd(d, kept, ends++ == 0, faults);
                    if (d && d->isVisible())
                        ActionWalk::Leave(d);
                    return true;
                });
                if (!chooser || !reachedNow || !from || !from->isVisible() || !workLeft())
                    break;
              }
            });
            if (!ran || !reached) {
                // The command may be off where the window stands: the
                // window is set another way (another page) and it is tried
                // again.
                if (anotherState && anotherState(kept, states++)) {
                    --opens;
                    continue;
                }
                faults << QStringLiteral("the dialog did not open from ") + kept.from.window + kLevel + kept.from.path +
                              (ran ? QStringLiteral(" (the command opened: ") +
                                         (openedNow.isEmpty() ? QStringLiteral("nothing") : openedNow.join(QStringLiteral(" > "))) + ')'
                                   : QStringLiteral(" (the command is not there)"));
                break;
            }
        }
        if (!cases.empty() || !m_applied.empty())
            faults << QStringLiteral("%1 cases were left unchecked: the dialog was opened too often").arg(cases.size() + m_applied.size());
        if (!faults.isEmpty())
            out << kept.dialog + QStringLiteral(" (from ") + kept.from.window + kLevel + kept.from.path +
                       QStringLiteral("):\n  ") + faults.join(QStringLiteral("\n  "));
    }
    return out;
}

} // namespace test
