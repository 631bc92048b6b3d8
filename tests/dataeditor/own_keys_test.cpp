// The keys the data editor's page tabs and the rulers' scroll boxes take
// themselves are the keys they list in their "ownKeys" property, which the
// walk of everything a user reaches presses: found by offering each every
// key a user presses.
#include <gtest/gtest.h>

#include "dataeditor/PageTabs.h"
#include "foundation/ui/Rulers.h"
#include "support/KeysTaken.h"

#include <QLabel>

TEST(OwnKeys, ThePageTabsListTheKeysTheyTake)
{
    TPageTabWidget tabs;
    for (const char* t : {"SETUP", "Lithology", "Gamma", "Notes"})
        tabs.addTab(new QLabel(QString::fromLatin1(t)), QString::fromLatin1(t));
    tabs.resize(600, 300);
    tabs.show();
    tabs.setCurrentIndex(1);
    // The bar on its own (in the tab widget a key it leaves goes on to the
    // widget): a key it takes moves the current tab; it is put back after
    // each, so every key starts from the second tab.
    TPageTabBar bar;
    for (const char* t : {"SETUP", "Lithology", "Gamma", "Notes"})
        bar.addTab(QString::fromLatin1(t));
    bar.resize(600, 40);
    bar.show();
    // The bar reads the key alone (with Ctrl it goes to the same tab): the
    // keys without Ctrl are compared.
    const QStringList barKeys = testsupport::KeysTaken([&](const testsupport::OfferedKey& k) {
        if (k.mods != Qt::NoModifier)
            return false;
        bar.setCurrentIndex(1);
        const bool taken = testsupport::Accepted(&bar, k);
        EXPECT_EQ(taken, bar.currentIndex() != 1) << k.Portable().toStdString();
        return taken;
    });
    EXPECT_EQ(barKeys, testsupport::KeysDeclared(&bar));
    const QStringList widget = testsupport::KeysTaken([&](const testsupport::OfferedKey& k) {
        tabs.setCurrentIndex(1);
        const bool taken = testsupport::Accepted(&tabs, k);
        // What it takes changes the page.
        EXPECT_EQ(taken, tabs.currentIndex() != 1) << k.Portable().toStdString();
        return taken;
    });
    EXPECT_EQ(widget, testsupport::KeysDeclared(&tabs));
    EXPECT_FALSE(widget.isEmpty());
}

TEST(OwnKeys, TheRulersScrollBoxListsTheKeysItTakes)
{
    TScrollTrack track;
    auto* inside = new QLabel;
    inside->setFixedSize(2000, 2000);
    track.setWidget(inside);
    track.resize(300, 300);
    track.show();
    // The box reads the key alone: the keys without Ctrl are compared.
    const QStringList taken = testsupport::KeysTaken([&](const testsupport::OfferedKey& k) {
        return k.mods == Qt::NoModifier && track.HandleKey(k.key);
    });
    EXPECT_EQ(taken, testsupport::KeysDeclared(&track));
}
