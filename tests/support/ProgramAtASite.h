#pragma once
// The fixture of the tests that start the log program as a user does: a
// site folder of their own (the shipped libraries, keywords and format,
// and the sample data file) named by the settings, a recording responder
// until a user is at the window, the program's start-up and its main
// window; and what a user does with the window's tabs and file tree.
// Only for test binaries that link the shell library.

#include "dataeditor/LogEditFrm.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "support/MainWindowStart.h"
#include "support/ModalDriver.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace test {

class ProgramAtASite : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString site;
    RecordingResponder recorder;
    std::unique_ptr<TQN2007MainFrm> window;

    // The site and its settings: no tutorial, no update check, the file
    // tree shown.
    void SetUp() override
    {
        site = dir.filePath(QStringLiteral("Site")) + QLatin1Char('/');
        ASSERT_NO_FATAL_FAILURE(WriteSiteSettings(site,
                                                  "[PROGRAM]\r\nShow Tutorial=0\r\nUpdates=0\r\n"
                                                  "File Tree=1\r\n",
                                                  {QStringLiteral("Samples/Borehole 1.dat")}));
        plat::SetResponder(&recorder);
    }
    // The program's start-up with its command-line arguments, then its main
    // window.
    void start(const QStringList& arguments = {})
    {
        ASSERT_TRUE(RunStartupRoutine(arguments));
        window = OpenMainWindow();
        QCoreApplication::processEvents();
    }
    // Nothing asks any more while the window goes.
    void TearDown() override
    {
        DropPendingModalActions();
        plat::SetResponder(&recorder);
        recorder.answer = plat::ansNo;
        if (window)
            CloseMainWindow(window);
        afterWindowClosed();
        plat::SetResponder(nullptr);
        ForgetSiteSettings();
    }
    // What else goes with the program, before its settings are closed.
    virtual void afterWindowClosed() {}

    QList<TLogEditFrm*> editors() const
    {
        QList<TLogEditFrm*> out;
        for (int i = 0; i < window->PageCtrl()->count(); ++i)
            if (auto* ed = dynamic_cast<TLogEditFrm*>(window->PageCtrl()->widget(i)))
                out << ed;
        return out;
    }
    QList<TLogEditFrm*> editorsOf(const QString& file) const
    {
        QList<TLogEditFrm*> out;
        for (TLogEditFrm* ed : editors())
            if (QFileInfo(ed->FileName()) == QFileInfo(file))
                out << ed;
        return out;
    }
    // A click on the page's tab; the page is in front after it.
    void clickTab(QWidget* page)
    {
        QTabBar* bar = window->PageCtrl()->tabBar();
        const int i = window->PageCtrl()->indexOf(page);
        ASSERT_GE(i, 0);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(window->PageCtrl()->currentWidget(), page);
    }
    // A double click with the mouse on a node of the file tree, through the
    // window, as the clicks of a hand come: press, release, press (the
    // double click), release.
    void doubleClickFileNode(int category, const QString& name)
    {
        QTreeWidgetItem* node = window->FileNode(category, name);
        ASSERT_NE(node, nullptr) << name.toStdString();
        QTreeWidget* tree = window->FileTv();
        ASSERT_TRUE(tree->isVisible());
        for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->scrollToItem(node);
        QCoreApplication::processEvents();
        const QRect r = tree->visualItemRect(node);
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, tree->viewport()->mapTo(window.get(), r.center()));
        QCoreApplication::processEvents();
    }
};

// The same, with a user at the window once it has started: dialogs open,
// and the messages are kept with the answer a user gives by default.
class ProgramAtASiteAsUser : public ProgramAtASite {
protected:
    std::unique_ptr<ScopedInteractiveResponder> user;

    void start(const QStringList& arguments = {})
    {
        ASSERT_NO_FATAL_FAILURE(ProgramAtASite::start(arguments));
        user = std::make_unique<ScopedInteractiveResponder>();
    }
    void TearDown() override
    {
        user.reset();
        ProgramAtASite::TearDown();
    }
};

} // namespace test
