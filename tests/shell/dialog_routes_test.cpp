// The field and Help checks open each dialog by every route of the command
// inventory that opens it: every such route of both programs is run, or is
// named with the reason it is not.
#include <gtest/gtest.h>

#include "support/ActionWalk.h"
#include "support/CommandChecks.h"
#include "support/DialogChecks.h"

#include <QSet>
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
