// Ending the program and closing its tabs as a user does, with real mouse
// clicks on the menus and the message boxes: "Cancel (Terminate Program)"
// in a message window ends the program the way File > Exit does (every
// modified document asks to be saved, and Cancel keeps the program and the
// work); a tab closed from its own menu goes once the menu is done with the
// click; the designer's tab opens again from the Window menu; a data template
// takes the design's page.
#include <gtest/gtest.h>

#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiledlog/viewer/MainWindowServices.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/LogEditFrm.h"
#include "design/DesignGlobals.h"
#include "designer/CordraftFrm.h"
#include "designer/LogSettingsFra.h"
#include "foundation/Messages.h"
#include "foundation/NotifierForm.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/TabForm.h"
#include "platform/Responder.h"
#include "shell/FileList.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "support/FileDialogInput.h"
#include "support/MainWindowStart.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QMenu>
#include <QTest>
#include <functional>

namespace {

const QString kResources = QStringLiteral(CORVANE_SOURCE_DIR "/resources/");

// A closed main window has called quit(); the next test's modal dialogs must
// still run their loops, so the application's quit state is cleared by one
// turn of its main loop.
void ClearQuitState()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Whether a tab's form went while a menu was still handling the click that
// closed it. The menu and its actions belong to the form, and Qt's menu code,
// which the sanitizer does not see, still uses them once the action has
// returned: the form must outlive the menu's handling of the click. The
// watch delivers each mouse release to a menu itself, to know when the
// menu's handling ends.
class DeletionInClick : public QObject {
public:
    explicit DeletionInClick(QObject* form)
    {
        QObject::connect(form, &QObject::destroyed, this, [this] { m_deletedInClick |= m_inMenuRelease > 0; });
        qApp->installEventFilter(this);
    }
    ~DeletionInClick() override { qApp->removeEventFilter(this); }
    bool deletedInClick() const { return m_deletedInClick; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease || !qobject_cast<QMenu*>(watched))
            return false;
        ++m_inMenuRelease;
        watched->event(event);
        --m_inMenuRelease;
        return true;
    }

private:
    int m_inMenuRelease = 0;
    bool m_deletedInClick = false;
};

class ClosingProgram : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString site;
    test::RecordingResponder recorder;
    InteractiveResponder interactive;
    std::unique_ptr<TQN2007MainFrm> window;

    // The settings file of a user, then the program's start-up and its main
    // window with the designer's tab, as the program's main makes them.
    void SetUp() override
    {
        site = dir.filePath(QStringLiteral("Site")) + QLatin1Char('/');
        ASSERT_NO_FATAL_FAILURE(test::WriteSiteSettings(site,
                                                        "[PAGE]\r\nWidth=8\r\nHeight=10\r\nOrientation=0\r\n"
                                                        "[PROGRAM]\r\nShow Tutorial=0\r\nUpdates=0\r\n",
                                                        {QStringLiteral("Samples/Borehole 1.dat")}));
        plat::SetResponder(&recorder);
        ASSERT_TRUE(RunStartupRoutine({}));
        window = test::OpenMainWindow();
        ASSERT_NE(gCordraftFrm, nullptr);
    }
    void TearDown() override
    {
        // Nothing asks any more while the window goes.
        plat::SetResponder(&recorder);
        recorder.answer = plat::ansNo;
        test::CloseMainWindow(window);
        plat::SetResponder(nullptr);
        TNotifierForm::setProgramExit({});
        test::ForgetSiteSettings();
    }

    TLogEditFrm* editorOf(const QString& file) const
    {
        for (int i = 0; i < window->PageCtrl()->count(); ++i)
            if (auto* ed = dynamic_cast<TLogEditFrm*>(window->PageCtrl()->widget(i)))
                if (QFileInfo(ed->FileName()) == QFileInfo(file))
                    return ed;
        return nullptr;
    }
    int editorCount() const
    {
        int n = 0;
        for (int i = 0; i < window->PageCtrl()->count(); ++i)
            n += dynamic_cast<TLogEditFrm*>(window->PageCtrl()->widget(i)) ? 1 : 0;
        return n;
    }
    // The data file opened in an editor tab, with one cell of its first data
    // page changed as a user types it.
    TLogEditFrm* openAndEdit(const QString& text)
    {
        const QString file = site + "Borehole 1.dat";
        window->OpenDataFiles({file}, false);
        TLogEditFrm* ed = editorOf(file);
        if (!ed)
            return nullptr;
        TDataPage* page = ed->Document().PageCount() > 1 ? ed->Document().Page(1) : nullptr;
        if (!page)
            return nullptr;
        ed->ActivatePage(page);
        QAbstractItemModel* model = ed->CurrentGrid()->model();
        model->setData(model->index(0, 0), text, Qt::EditRole);
        return ed;
    }
};

} // namespace

// An error of the program's own shows the message window; its "Cancel (Terminate
// Program)" brings the data editor's save question; Cancel there keeps the
// program, the tab and the edit. A second time, No lets the program end.
TEST_F(ClosingProgram, CancelTerminateAsksToSaveAndCancelOnTheQuestionKeepsTheProgramAndTheEdit)
{
    TLogEditFrm* ed = openAndEdit(QStringLiteral("edited by hand"));
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(ed->Modified());
    const QString edFile = ed->FileName();
    const QString designBefore = gDesignFileName;

    plat::SetResponder(&interactive);
    window->PageCtrl()->setCurrentWidget(gCordraftFrm);
    QCoreApplication::processEvents();
    for (int round = 0; round < 2; ++round) {
        QStringList boxLines;
        QString question;
        bool boxClosed = false;
        test::WhenModalOpens<TNotifierForm>([&](TNotifierForm* box) {
            boxLines = box->memoLines();
            EXPECT_TRUE(box->CancelButton->isVisible());
            EXPECT_EQ(box->CancelButton->text(), "&Cancel (Terminate Program)");
            QPointer<TNotifierForm> guard(box);
            test::ClickButton(box->CancelButton);
            boxClosed = !guard || !guard->isVisible();
        });
        test::WhenModalOpens<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            test::ClickButton(box->button(round == 0 ? QMessageBox::Cancel : QMessageBox::No));
        });
        // No user's file offers to end the program any more: the box comes
        // from an error of the program's own, raised while the main loop
        // runs, as a command raises it.
        // A long text: the message window, not a plain box.
        const QString internal = QStringLiteral("Error%1 ").arg(round).repeated(60);
        QTimer::singleShot(0, window.get(), [internal] { ShowError(internal); });
        ASSERT_TRUE(test::RunUntil([&] { return !boxLines.isEmpty(); }));
        EXPECT_TRUE(boxLines.join(' ').contains(QStringLiteral("Error%1").arg(round))) << boxLines.join('\n').toStdString();
        EXPECT_TRUE(boxClosed);
        // The program is asked to end once the command has returned.
        ASSERT_TRUE(test::RunUntil([&] { return !question.isEmpty() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(question, QStringLiteral("Save modifications to Corvane data file [%1]?").arg(edFile));
        if (round == 0) {
            // Cancel on the question: the program, the tab and the edit stay.
            EXPECT_TRUE(window->isVisible());
            ASSERT_EQ(editorOf(site + "Borehole 1.dat"), ed);
            EXPECT_TRUE(ed->Modified());
            EXPECT_EQ(ed->CurrentGrid()->model()->index(0, 0).data().toString(), "edited by hand");
            EXPECT_EQ(gDesignFileName, designBefore);
            ASSERT_NE(gCordraftFrm, nullptr);
            window->PageCtrl()->setCurrentWidget(gCordraftFrm);
            QCoreApplication::processEvents();
        }
    }
    // No: the program ended as File > Exit ends it.
    EXPECT_FALSE(window->isVisible());
    ClearQuitState();
}

// "Close DataEditor" from the editor's own File menu closes that tab once
// the menu is done with the click; the program, the designer and the other
// editor stay. Under the address sanitizer a form deleted while its menu
// still handles the click fails this test.
TEST_F(ClosingProgram, CloseDataEditorFromItsOwnMenuClosesOnlyThatTab)
{
    TLogEditFrm* ed = openAndEdit(QStringLiteral("changed"));
    ASSERT_NE(ed, nullptr);
    window->CreateTab(TTabKind::DataEditor);
    const int editors = editorCount();
    ASSERT_GE(editors, 2);
    window->PageCtrl()->setCurrentWidget(ed);
    QCoreApplication::processEvents();
    QPointer<TLogEditFrm> gone(ed);
    recorder.answer = plat::ansNo; // do not save the change
    recorder.messages.clear();
    const DeletionInClick watch(ed);
    ASSERT_TRUE(test::ClickMenuItem(window.get(), "File", "Exit1"));
    EXPECT_FALSE(watch.deletedInClick()) << "the form was deleted while its menu handled the click";
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_TRUE(recorder.messages[0].text.startsWith("Save modifications to Corvane data file ["));
    EXPECT_EQ(editorCount(), editors - 1);
    EXPECT_TRUE(test::RunUntil([&] { return gone.isNull(); }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(gCordraftFrm, nullptr);
}

// File > Exit taken from the data editor's and from the designer's File
// menu: every tab asks, and the program ends with its settings stored.
TEST_F(ClosingProgram, ExitFromTheDataEditorsFileMenuEndsTheProgramCleanly)
{
    TLogEditFrm* ed = openAndEdit(QStringLiteral("changed"));
    ASSERT_NE(ed, nullptr);
    window->PageCtrl()->setCurrentWidget(ed);
    QCoreApplication::processEvents();
    recorder.answer = plat::ansNo;
    recorder.messages.clear();
    const DeletionInClick watch(ed);
    ASSERT_TRUE(test::ClickMenuItem(window.get(), "File", "FileExit1"));
    EXPECT_FALSE(watch.deletedInClick()) << "the editor was deleted while its menu handled the click";
    ASSERT_GE(recorder.messages.size(), 1u);
    EXPECT_TRUE(recorder.messages[0].text.startsWith("Save modifications to Corvane data file ["));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->PageCtrl()->count(), 0);
    EXPECT_EQ(gCordraftFrm, nullptr);
    ClearQuitState();
}

TEST_F(ClosingProgram, ExitFromTheDesignersFileMenuEndsTheProgramCleanly)
{
    window->PageCtrl()->setCurrentWidget(gCordraftFrm);
    QCoreApplication::processEvents();
    recorder.answer = plat::ansNo;
    const DeletionInClick watch(gCordraftFrm);
    ASSERT_TRUE(test::ClickMenuItem(window.get(), "File", "FileExit1"));
    EXPECT_FALSE(watch.deletedInClick()) << "the designer was deleted while its menu handled the click";
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->PageCtrl()->count(), 0);
    EXPECT_EQ(gCordraftFrm, nullptr);
    ClearQuitState();
}

// Exit with a changed data file and a changed design: the program asks about
// each before any tab closes. No for the data file, then Cancel for the
// design: the program stays with both tabs as they were, the data file's
// edit included. A second Exit asks both again; No to both ends the program.
TEST_F(ClosingProgram, CancelOnAnyExitQuestionKeepsEveryTabAsItWas)
{
    TLogEditFrm* ed = openAndEdit(QStringLiteral("edited by hand"));
    ASSERT_NE(ed, nullptr);
    const QString edFile = ed->FileName();
    // The design changed with the mouse: a click on the header's "Date:"
    // text selects it, Edit > Delete deletes it.
    window->PageCtrl()->setCurrentWidget(gCordraftFrm);
    QCoreApplication::processEvents();
    gCordraftFrm->HeaderCmbChange(0);
    const QPoint date(476, 50);
    ASSERT_NE(gCordraftFrm->Canvas(dsHeader1)->EntityAt(date), nullptr);
    const std::size_t entities = gCordraftFrm->Controller().view(dsHeader1)->entities().size();
    QTest::mouseClick(gCordraftFrm->Canvas(dsHeader1), Qt::LeftButton, {}, date);
    ASSERT_TRUE(test::ClickMenuItem(window.get(), "Edit", "Clear1"));
    EXPECT_EQ(gCordraftFrm->Controller().view(dsHeader1)->entities().size(), entities - 1);
    ASSERT_FALSE(gDesignSaved);
    QPointer<TCordraftFrm> designer(gCordraftFrm);
    QPointer<TLogEditFrm> editor(ed);
    const int tabs = window->PageCtrl()->count();

    plat::SetResponder(&interactive);
    for (int round = 0; round < 2; ++round) {
        QStringList questions;
        // Answers in the order the questions come: the data file's first.
        const QList<QMessageBox::StandardButton> answers =
            round == 0 ? QList<QMessageBox::StandardButton>{QMessageBox::No, QMessageBox::Cancel}
                       : QList<QMessageBox::StandardButton>{QMessageBox::No, QMessageBox::No};
        std::function<void(QMessageBox*)> answer = [&](QMessageBox* box) {
            questions << box->text();
            QAbstractButton* button = box->button(answers.value(int(questions.size()) - 1, QMessageBox::Cancel));
            ASSERT_NE(button, nullptr) << box->text().toStdString();
            if (questions.size() < answers.size())
                test::WhenModalOpens<QMessageBox>(answer);
            test::ClickButton(button);
        };
        test::WhenModalOpens<QMessageBox>(answer);
        ASSERT_TRUE(test::ClickMenuItem(window.get(), "File", "FileExit1"));
        ASSERT_TRUE(test::RunUntil([&] { return questions.size() == answers.size() && !QApplication::activeModalWidget(); }));
        test::DropPendingModalActions();
        ASSERT_EQ(questions.size(), 2) << questions.join('|').toStdString();
        EXPECT_EQ(questions[0], QStringLiteral("Save modifications to Corvane data file [%1]?").arg(edFile));
        EXPECT_TRUE(questions[1].startsWith("Save modifications to log design file [")) << questions[1].toStdString();
        if (round == 0) {
            // Cancel: every tab stays, with its change.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->PageCtrl()->count(), tabs);
            ASSERT_FALSE(editor.isNull());
            EXPECT_EQ(editorOf(site + "Borehole 1.dat"), ed);
            EXPECT_TRUE(ed->Modified());
            EXPECT_EQ(ed->CurrentGrid()->model()->index(0, 0).data().toString(), "edited by hand");
            ASSERT_FALSE(designer.isNull());
            EXPECT_EQ(gCordraftFrm, designer.data());
            EXPECT_FALSE(gDesignSaved);
            window->PageCtrl()->setCurrentWidget(gCordraftFrm);
            QCoreApplication::processEvents();
        }
    }
    // No to both: the program ended, and nothing was saved.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->PageCtrl()->count(), 0);
    ClearQuitState();
}

// A log compiled and not saved is work the program's end would drop: File >
// Exit asks about it as closing its viewer does. Cancel keeps the program,
// the viewer and its log; a second Exit answered No ends the program and the
// compiled log's temporary file goes with it.
TEST_F(ClosingProgram, ExitAsksAboutACompiledLogNotSavedAndCancelKeepsIt)
{
    const QString file = site + "Borehole 1.dat";
    window->OpenDataFiles({file}, false);
    ASSERT_NE(editorOf(file), nullptr);
    plat::SetResponder(&interactive);
    // Log > Compile a Log..., OK in the depth dialog.
    test::WhenModalOpens<TDepthDLG>([](TDepthDLG* d) { test::ClickButton(d->OKBtn); });
    ASSERT_TRUE(test::ClickMenuItem(window.get(), "Log", "Compile1"));
    ASSERT_TRUE(test::RunUntil([&] {
        for (TCorscopeFrm* v : window->Viewers())
            if (v->HasPlotToSave())
                return true;
        return false;
    })) << "no compiled log was shown";
    test::DropPendingModalActions();
    QPointer<TCorscopeFrm> viewer;
    for (TCorscopeFrm* v : window->Viewers())
        if (v->HasPlotToSave())
            viewer = v;
    const QString log = viewer->FileName;
    ASSERT_TRUE(QFileInfo::exists(log));
    const int tabs = window->PageCtrl()->count();

    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::No}) {
        QStringList questions;
        test::WhenModalOpens<QMessageBox>([&](QMessageBox* box) {
            questions << box->text();
            QAbstractButton* button = box->button(answer);
            ASSERT_NE(button, nullptr) << box->text().toStdString();
            test::ClickButton(button);
        });
        ASSERT_TRUE(test::ClickMenuItem(window.get(), "File", "FileExit1"));
        ASSERT_TRUE(test::RunUntil([&] { return !questions.isEmpty() && !QApplication::activeModalWidget(); }))
            << "File > Exit asked nothing about the compiled log";
        test::DropPendingModalActions();
        ASSERT_EQ(questions.size(), 1) << questions.join('|').toStdString();
        EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Do you want to save the current plot [")))
            << questions[0].toStdString();
        if (answer == QMessageBox::Cancel) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->PageCtrl()->count(), tabs);
            ASSERT_FALSE(viewer.isNull());
            EXPECT_TRUE(viewer->isVisible());
            EXPECT_TRUE(viewer->HasPlotToSave());
            EXPECT_EQ(viewer->FileName, log);
            EXPECT_TRUE(QFileInfo::exists(log));
        }
    }
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(viewer.isNull());
    EXPECT_FALSE(QFileInfo::exists(log)) << log.toStdString();
    ClearQuitState();
}

// The designer's tab closed with its close button opens again from the
// Window menu, as the first tab, without a restart.
TEST_F(ClosingProgram, TheDesignersTabOpensAgainFromTheWindowMenu)
{
    QPointer<TCordraftFrm> first(gCordraftFrm);
    auto* closeButton = window->PageCtrl()->tabBar()->findChild<QToolButton*>("CloseDesignerBtn");
    ASSERT_NE(closeButton, nullptr);
    test::ClickButton(closeButton);
    EXPECT_EQ(gCordraftFrm, nullptr);
    EXPECT_FALSE(IsDesignerOpen());
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(test::ClickMenuItem(window.get(), "Window", "LogDesignerA"));
        ASSERT_NE(gCordraftFrm, nullptr) << round;
        EXPECT_TRUE(IsDesignerOpen());
        EXPECT_EQ(window->PageCtrl()->indexOf(gCordraftFrm), 0);
        EXPECT_EQ(window->PageCtrl()->currentWidget(), gCordraftFrm);
        EXPECT_TRUE(test::RunUntil([&] { return first.isNull(); }));
        // Closed again, from the designer's own tab button.
        first = gCordraftFrm;
        closeButton = window->PageCtrl()->tabBar()->findChild<QToolButton*>("CloseDesignerBtn");
        ASSERT_NE(closeButton, nullptr);
        test::ClickButton(closeButton);
        EXPECT_EQ(gCordraftFrm, nullptr);
    }
}

// A data template made from a design takes the design's page width, height
// and orientation into the page settings; the status bar shows them.
TEST_F(ClosingProgram, ADataTemplateTakesTheDesignsPage)
{
    QFile in(kResources + QStringLiteral("Samples/lithology1.ldfx"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    auto setField = [&bytes](const QByteArray& tag, const QByteArray& value) {
        const QByteArray open = "<" + tag + ">";
        const qsizetype at = bytes.indexOf(open);
        if (at < 0) {
            const qsizetype header = bytes.indexOf("<LDFX_HEADER>") + 13;
            bytes.insert(header, open + value + "</" + tag + ">");
            return;
        }
        const qsizetype end = bytes.indexOf("</" + tag + ">", at);
        bytes.replace(at + open.size(), end - at - open.size(), value);
    };
    setField("PAGEWIDTH", "13.5");
    setField("PAGEHEIGHT", "7.25");
    setField("ORIENTATION", "1");
    const QString design = site + "landscape.ldfx";
    QFile out(design);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    EXPECT_NE(gLogSettings.PageWidth, 13.5);
    gLogSettings.FilesFormat = design;
    ASSERT_TRUE(window->NewDataTemplate());
    EXPECT_DOUBLE_EQ(gLogSettings.PageWidth, 13.5);
    EXPECT_DOUBLE_EQ(gLogSettings.PageHeight, 7.25);
    EXPECT_EQ(gLogSettings.PageOrientation, 1);
    EXPECT_EQ(window->StatusTexts().value(2), StatusBarTexts(gLogSettings).value(2));
    EXPECT_TRUE(window->StatusTexts().value(2).startsWith("13.50 x 7.25 ")) << window->StatusTexts().value(2).toStdString();
}
