// The field and Help checks open each dialog by every route of the command
// inventory that opens it: every such route of both programs is run, or is
// named with the reason it is not.
#include <gtest/gtest.h>

#include "support/ActionWalk.h"
#include "support/CommandChecks.h"
#include "support/DialogChecks.h"

#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/NumberFields.h"
#include "support/RealInput.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSpinBox>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

const char* const kInventories[] = {CORVANE_SOURCE_DIR "/tests/shell/data", CORVANE_SOURCE_DIR "/tests/pagelayout/data"};

QString RouteOf(const QString& window, const QString& path) { return window + QStringLiteral(" // ") + path; }

} // namespace

TEST(DialogRoutes, EveryRouteThatOpensAKeptDialogIsCheckedOrNamedWithItsReason)
{
    for (const char* folder : kInventories) {
        SCOPED_TRACE(folder);
        const QString data = QString::fromUtf8(folder);
        const std::vector<test::KeptDialog> kept = test::KeptDialogs(data + QStringLiteral("/dialog_inventory.txt"));
        const std::vector<test::InventoryEntry> routes = test::KeptInventory(data + QStringLiteral("/command_inventory.txt"));
        ASSERT_FALSE(kept.empty());
        ASSERT_FALSE(routes.empty());
        QStringList notes;
        const std::vector<test::KeptDialog> every = test::EveryRouteOf(kept, routes, notes);

        // Each route a dialog is checked by, once.
        QSet<QString> checked;
        for (const test::KeptDialog& d : every) {
            const QString line = d.dialog + QStringLiteral(" | ") + RouteOf(d.from.window, d.from.path);
            EXPECT_FALSE(checked.contains(line)) << "checked twice: " << line.toStdString();
            checked << line;
        }
        // Every kept dialog by its kept route, first among its own.
        QSet<QString> seen;
        for (const test::KeptDialog& k : kept) {
            EXPECT_TRUE(checked.contains(k.dialog + QStringLiteral(" | ") + RouteOf(k.from.window, k.from.path)))
                << k.dialog.toStdString();
            for (const test::KeptDialog& d : every)
                if (d.dialog == k.dialog) {
                    EXPECT_EQ(RouteOf(d.from.window, d.from.path), RouteOf(k.from.window, k.from.path))
                        << "the kept route of " << k.dialog.toStdString() << " is not its first";
                    break;
                }
            seen << k.dialog;
        }
        // Every route of the command inventory that opens a kept dialog is
        // checked or named as not run, with its reason.
        int others = 0;
        for (const test::InventoryEntry& e : routes)
            for (const QString& opened : e.opened) {
                if (!seen.contains(opened))
                    continue;
                const QString route = RouteOf(e.window, e.path);
                const bool run = checked.contains(opened + QStringLiteral(" | ") + route);
                const bool named = std::any_of(notes.begin(), notes.end(), [&](const QString& n) {
                    return n.startsWith(opened + QStringLiteral(": route not run: ") + route + QStringLiteral(" ("));
                });
                EXPECT_TRUE(run || named) << opened.toStdString() << " from " << route.toStdString()
                                          << " is neither checked nor named";
                others += run ? 1 : 0;
            }
        EXPECT_GT(every.size(), kept.size()) << "no dialog has a route besides its kept one";
        // The notes name the routes each dialog is checked by.
        for (const QString& d : std::as_const(seen))
            EXPECT_TRUE(std::any_of(notes.begin(), notes.end(),
                                    [&d](const QString& n) { return n.startsWith(d + QStringLiteral(": routes: ")); }))
                << d.toStdString();
        std::printf("%s: %zu dialogs, %zu checks, %d routes of the command inventory open them\n", folder, kept.size(),
                    every.size(), others);
    }
}

// A route is run for a dialog when whatever its chain opens before the
// dialog is answered on the way by the replay: a message (by the walk), a
// prompt its own step answers, a file dialog the walk chooses a sample in.
// A window nothing answers leaves the route out, named with that window.
TEST(DialogRoutes, ARouteIsRunWhenWhatItOpensFirstIsAnsweredOnTheWay)
{
    const QString dialog = QStringLiteral("dialog QDialog \"Target\"");
    test::KeptDialog kept;
    kept.dialog = dialog;
    kept.from = {QStringLiteral("top"), QStringLiteral("kept route"), {dialog}};
    struct Case {
        const char* what;
        QStringList before; // what the chain opens first
        bool run;
    };
    const Case cases[] = {
        {"nothing before", {}, true},
        {"a message", {QStringLiteral("message question")}, true},
        {"a prompt the step answers with OK", {QStringLiteral("dialog QDialog \"Prompt\""), QStringLiteral("(answered with OK)")}, true},
        {"a prompt the step answers with a choice",
         {QStringLiteral("dialog QDialog \"Prompt\""), QStringLiteral("(answered with Clip)")}, true},
        {"a file dialog the walk chooses a sample in", {QStringLiteral("file dialog for reading \"Open\""), test::kSampleChosen}, true},
        {"a dialog nothing answers", {QStringLiteral("dialog QDialog \"Prompt\"")}, false},
        {"a file dialog nothing is chosen in", {QStringLiteral("file dialog for reading \"Open\"")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::InventoryEntry e{QStringLiteral("top"), QStringLiteral("other route"), c.before};
        e.opened << dialog;
        QStringList notes;
        const std::vector<test::KeptDialog> every = test::EveryRouteOf({kept}, {e}, notes);
        ASSERT_FALSE(every.empty());
        EXPECT_EQ(every.size(), c.run ? 2u : 1u);
        const bool named = std::any_of(notes.begin(), notes.end(), [](const QString& n) {
            return n.contains(QLatin1String(": route not run: top // other route (it opens "));
        });
        EXPECT_EQ(named, !c.run) << notes.join(QLatin1Char('\n')).toStdString();
    }
}

namespace {

// A number field that takes every key, and puts its old number back as soon
// as a letter stands beside another letter or a digit: it keeps its old
// value after taking other input.
class TakesThenPutsBack : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    QValidator::State validate(QString& input, int& pos) const override
    {
        const QValidator::State s = QDoubleSpinBox::validate(input, pos);
        return s == QValidator::Invalid ? QValidator::Intermediate : s;
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        QDoubleSpinBox::keyPressEvent(e);
        const QString t = lineEdit()->text();
        const auto letters = std::count_if(t.begin(), t.end(), [](QChar c) { return c.isLetter(); });
        if (letters > 0 && t.size() > 1)
            lineEdit()->setText(textFromValue(value()));
    }
};

} // namespace

// Letters typed into a number field: a field that refuses every key and
// marks the refusal has refused them as typed, which is no apply; a field
// of Qt's own refuses them marked as well (the programs' guard of every
// dialog's fields); a field that took keys and then showed its old number
// again is a fault. Typed with real keys into a dialog its window's button
// opens, as the checks of every route type them.
TEST(DialogRoutes, LettersRefusedAsTypedAreToldFromAnAppliedNumber)
{
    test::CarefulUser user;
    test::ActionWalk walk;
    QWidget top;
    top.setWindowTitle(QStringLiteral("Top"));
    auto* open = new QPushButton(QStringLiteral("Open"), &top);
    QDialog dialog(&top);
    dialog.setWindowTitle(QStringLiteral("Numbers"));
    auto* form = new QFormLayout(&dialog);
    auto* own = new TIntSpinBox;
    own->setRange(0, 100);
    own->setValue(12);
    form->addRow(QStringLiteral("Own"), own);
    auto* qts = new QSpinBox;
    qts->setRange(0, 100);
    qts->setValue(12);
    form->addRow(QStringLiteral("Qts"), qts);
    auto* back = new TakesThenPutsBack;
    back->setRange(0, 100);
    back->setValue(12);
    form->addRow(QStringLiteral("Back"), back);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(open, &QPushButton::clicked, &dialog, [&dialog] { dialog.exec(); });
    SetDialogHelp(&dialog, nullptr, HelpTopic(7044));
    top.show();
    ASSERT_TRUE(test::RunUntil([&top] { return top.isVisible(); }, 5000));

    test::CommandChecks commands(walk, user, {});
    commands.bring = [&top](const QString&) { return &top; };
    test::DialogChecks checks(commands, walk, user);
    SetHelpOpener([&checks](const QUrl& u) {
        checks.helpAsked << u;
        return true;
    });
    const auto noHelp = qScopeGuard([] { SetHelpOpener({}); });
    test::KeptDialog kept;
    kept.dialog = QStringLiteral("dialog QDialog \"Numbers\"");
    kept.from = {QStringLiteral("top"), QStringLiteral("button Open"), {kept.dialog}};
    const QString faults = checks.Check({kept}).join(QLatin1Char('\n'));
    const QString done = checks.done.join(QLatin1Char('\n'));

    struct Case {
        const char* field;
        const char* said; // in the faults, else in what was done
        bool fault;
    };
    const Case cases[] = {
        {"Own", "\"Own\" given \"abc\": refused as typed, marked", false},
        {"Qts", "\"Qts\" given \"abc\": refused as typed, marked", false},
        {"Back", "\"Back\" given \"abc\": the field took keys of it, then showed its old text", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ((c.fault ? faults : done).contains(QString::fromLatin1(c.said)), true)
            << "faults:\n" << faults.toStdString() << "\ndone:\n" << done.toStdString();
        // Never recorded as a number "abc" applied.
        EXPECT_FALSE(done.contains(QStringLiteral("\"%1\" given \"abc\": OK applied").arg(QString::fromLatin1(c.field))))
            << done.toStdString();
    }
    // The fields that follow the rule (the programs' own, and Qt's under the
    // programs' guard) give the checks no fault: no digits joined across a
    // dropped key, no key dropped without a mark, no emptied field applied.
    for (const char* field : {"\"Own\"", "\"Qts\""})
        EXPECT_FALSE(faults.contains(QString::fromLatin1(field))) << faults.toStdString();
}
