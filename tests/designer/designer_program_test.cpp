// The designer as a user meets it: the program starts from its settings
// file (here one that works in centimetres and prints continuously), the
// main window opens the designer's tab, and the settings, the page setup,
// the main window's commands and the file commands reach the designer.
#include <gtest/gtest.h>

#include "dataeditor/LogEditFrm.h"
#include "design/DesignGlobals.h"
#include "design/DesignSettings.h"
#include "design/TldBase.h"
#include "designer/CordraftFrm.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "foundation/ui/Rulers.h"
#include "foundation/ui/TabForm.h"
#include "foundation/ui/ValidateEdit.h"
#include "compiledlog/viewer/MainWindowServices.h"
#include "platform/Numeric.h"
#include "platform/Responder.h"
#include "designer/LogSettingsFra.h"
#include "shell/OptionsDlg.h"
#include "shell/PageSetupDlg.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "support/MainWindowStart.h"
#include "support/ModalDriver.h"
#include "support/RecordingResponder.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// The menu bar's menu of a title, or nullptr.
QMenu* MenuTitled(const QList<QMenu*>& menus, const QString& title)
{
    for (QMenu* m : menus)
        if (m->title() == title)
            return m;
    return nullptr;
}

// The object names of a menu's actions, submenus included.
QStringList ActionNames(const QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->menu())
            out << ActionNames(a->menu());
        else if (!a->objectName().isEmpty())
            out << a->objectName();
    }
    return out;
}

class DesignerProgram : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString site;
    test::RecordingResponder responder;
    std::unique_ptr<TQN2007MainFrm> window;

    // The settings file of a user who works in centimetres and compiles
    // continuous logs, then the program's start-up and its main window.
    void SetUp() override
    {
        site = dir.filePath(QStringLiteral("Site")) + QLatin1Char('/');
        ASSERT_NO_FATAL_FAILURE(test::WriteSiteSettings(site, "[CORDRAFT]\r\nPage Units Inchs=0\r\nGrid Size=2500\r\nSnap On=0\r\n"
                                                              "[HEADER + FOOTER]\r\nContinuous=1\r\n"
                                                              "[PROGRAM]\r\nShow Tutorial=0\r\nUpdates=0\r\n"));
        plat::SetResponder(&responder);
        ASSERT_TRUE(RunStartupRoutine({}));
        window = test::OpenMainWindow();
    }
    void TearDown() override
    {
        PageSetupDialogRunner() = nullptr;
        OptionsDialogRunner() = nullptr;
        test::CloseMainWindow(window);
        SetDesignSettingsSource(nullptr);
        plat::SetResponder(nullptr);
        test::ForgetSiteSettings();
    }
    TCordraftFrm* designer() const { return gCordraftFrm; }
    void showDesigner()
    {
        ASSERT_NE(designer(), nullptr);
        window->PageCtrl()->setCurrentWidget(designer());
        QCoreApplication::processEvents();
    }
    int fitQuestions() const
    {
        int n = 0;
        for (const auto& m : responder.messages)
            n += m.text.contains(QStringLiteral("longer than the page length")) ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(DesignerProgram, CentimetreSettingsReachCoordinatesGridShiftAndFitChecks)
{
    showDesigner();
    TCordraftFrm* form = designer();
    // The sample design opened as the current design, shown in centimetres.
    EXPECT_EQ(QFileInfo(gDesignFileName).fileName(), QStringLiteral("lithology1.ldfx"));
    EXPECT_DOUBLE_EQ(UnitFactor(), 0.3937007874015748);
    EXPECT_EQ(form->Ruler()->Measure(), smmCentimetre);
    auto* grid = form->findChild<QDoubleSpinBox*>(QStringLiteral("GridResEd"));
    ASSERT_TRUE(grid);
    EXPECT_NEAR(grid->value(), 0.635, 1e-9);

    // The pointer one inch right and half an inch down on the report pane.
    form->HeaderCmbChange(2);
    form->Canvas(dsReport)->Move(QPoint(96, 48));
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("XYLocationPNL"))->text(), QStringLiteral("2.54/1.27"));

    // Shifting by 2.54 cm moves the report's items one inch.
    form->ToolButtonClick(4);
    form->Canvas(dsReport)->Press(QPoint(96, 96));
    form->Canvas(dsReport)->Release(QPoint(96, 96));
    TldBase* box = form->Controller().view(dsReport)->entities().back();
    const int left = box->Bounds().left;
    QString caption;
    test::WhenModalOpens<QDialog>([&caption](QDialog* d) {
        caption = d->windowTitle();
        d->findChild<QDoubleSpinBox*>(QStringLiteral("XShiftEd"))->setValue(2.54);
        d->accept();
    });
    form->ShiftItems(dsReport);
    EXPECT_EQ(caption, QStringLiteral("Shift Report Items"));
    EXPECT_EQ(box->Bounds().left, left + 96);

    // A header taller than the page with its footer: printing continuously
    // asks no fit question when an item moves by one pixel.
    form->HeaderCmbChange(0);
    TSectionCanvas* header = form->Canvas(dsHeader1);
    form->ToolButtonClick(4);
    header->Press(QPoint(600, 250));
    const int pageEnd = plat::RoundHalfEven(96 * gLogSettings.PageHeight);
    header->Move(QPoint(700, pageEnd - 10));
    header->Release(QPoint(700, pageEnd - 10));
    TldBase* tall = form->Controller().view(dsHeader1)->entities().back();
    // Presses a second apart: two moves, not a double click.
    std::int64_t now = 0;
    form->Controller().pressClock = [&now] { return now += 1000; };
    auto nudgeByMouse = [&] {
        const plat::Rect b = tall->Bounds();
        const QPoint at((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        header->Press(at);
        header->Move(at + QPoint(1, 0));
        header->Release(at + QPoint(1, 0));
        return tall->Bounds().left - b.left;
    };
    EXPECT_EQ(nudgeByMouse(), 1);
    EXPECT_EQ(fitQuestions(), 0);

    // Single pages (as the options would set them): the same move asks.
    gLogSettings.Continuous = false;
    EXPECT_EQ(nudgeByMouse(), 1);
    EXPECT_EQ(fitQuestions(), 1);
}

TEST_F(DesignerProgram, PageSetupFromTheDesignersMenuResetsThePageView)
{
    showDesigner();
    TCordraftFrm* form = designer();
    // The designer's File menu carries the main window's page setup.
    QMenu* file = MenuTitled(window->MenuBarMenus(), QStringLiteral("&File"));
    ASSERT_TRUE(file);
    QAction* setup = nullptr;
    for (QAction* a : file->actions())
        if (a->objectName() == QLatin1String("PageSetupA"))
            setup = a;
    ASSERT_TRUE(setup);
    form->Scroll(dsBody)->SetHorizPos(150);
    responder.answer = plat::ansYes;
    PageSetupDialogRunner() = [](TPageSetupFrm& d) {
        d.UnitClick(true);
        d.InchCb->setChecked(true);
        d.PageLengthRe->SetValue(9);
        d.PageWidthRe->SetValue(7);
        d.OKBtnClick();
        return d.result() == QDialog::Accepted;
    };
    setup->trigger();
    responder.answer.reset();

    // Inches now, the new page in every pane, the panes at their start.
    EXPECT_TRUE(gLogSettings.CordraftPageUnitsInchs);
    EXPECT_EQ(form->Ruler()->Measure(), smmInch);
    EXPECT_NEAR(form->findChild<QDoubleSpinBox*>(QStringLiteral("GridResEd"))->value(), 0.25, 1e-9);
    EXPECT_EQ(gPageWidthPixels, 7 * 96);
    for (int s = 0; s < kSectionCount; ++s)
        EXPECT_EQ(form->Canvas(s)->width(), 7 * 96 * 3 / 2) << s;
    for (TDesignSection s : {dsHeader1, dsHeader2, dsReport, dsFooter1, dsFooter2})
        EXPECT_EQ(form->Canvas(s)->height(), 9 * 96) << s;
    EXPECT_EQ(form->Scroll(dsBody)->HorizPos(), 0);
    EXPECT_EQ(window->StatusTexts().value(2), QStringLiteral("7.00 x 9.00 in. "));
}

TEST_F(DesignerProgram, DesignerMenusCarryTheMainWindowsCommandsAndCtrlSSnaps)
{
    showDesigner();
    const QList<QMenu*> menus = window->MenuBarMenus();
    QMenu* file = MenuTitled(menus, QStringLiteral("&File"));
    QMenu* options = MenuTitled(menus, QStringLiteral("&Options"));
    ASSERT_TRUE(file && options);
    const QStringList fileNames = ActionNames(file);
    for (const char* name : {"New1", "NewDataEditorA", "NewCorscopeA", "Open2", "Save1", "PageSetupA", "FileExit1"})
        EXPECT_TRUE(fileNames.contains(QLatin1String(name))) << name;
    const QStringList optionNames = ActionNames(options);
    for (const char* name : {"ShowGrid1", "Snap1", "LogSettingsA", "SystemSettingsA", "ProgramFilesA", "RestoreA"})
        EXPECT_TRUE(optionNames.contains(QLatin1String(name))) << name;

    QAction* snap = designer()->Action(QStringLiteral("Snap1"));
    EXPECT_EQ(snap->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_FALSE(designer()->SnapOn());
    snap->trigger();
    EXPECT_TRUE(designer()->SnapOn());
    // The key the designer takes itself while one of its panes has the focus.
    EXPECT_TRUE(designer()->DesignerKey(Qt::Key_S, Qt::ControlModifier, QString()));
    EXPECT_FALSE(designer()->SnapOn());
}

TEST_F(DesignerProgram, SaveAsChecksTheExtensionAndRefreshesTheStatusBarAndFileTree)
{
    showDesigner();
    TCordraftFrm* form = designer();
    const QString before = gDesignFileName;
    QStringList offered;
    QStringList answers{site + QStringLiteral("mydesign.xml"), QString()};
    form->SaveDialog = [&](const QString& start) {
        offered << start;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    };
    // No: the dialog comes back with the name; closing it saves nothing.
    responder.answer = plat::ansNo;
    form->Saveas1Click();
    ASSERT_FALSE(responder.messages.empty());
    EXPECT_EQ(responder.messages.back().text,
              QStringLiteral("mydesign.xml has an invalid file extension.\r\n\r\nDo you want to save anyway?"));
    EXPECT_EQ(offered, QStringList({before, site + QStringLiteral("mydesign.xml")}));
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("mydesign.xml")));
    EXPECT_EQ(gDesignFileName, before);

    // Yes saves under that name.
    answers = QStringList{site + QStringLiteral("mydesign.xml")};
    responder.answer = plat::ansYes;
    form->Saveas1Click();
    EXPECT_TRUE(QFileInfo::exists(site + QStringLiteral("mydesign.xml")));
    EXPECT_EQ(gDesignFileName, site + QStringLiteral("mydesign.xml"));

    // A name without extension takes ".ldfx" and asks nothing; the file tree
    // and the status bar show the new design at once.
    const std::size_t asked = responder.messages.size();
    answers = QStringList{site + QStringLiteral("second")};
    form->Saveas1Click();
    EXPECT_EQ(responder.messages.size(), asked);
    EXPECT_EQ(gDesignFileName, site + QStringLiteral("second.ldfx"));
    EXPECT_NE(window->FileNode(2, QStringLiteral("second.ldfx")), nullptr);
    EXPECT_EQ(window->StatusTexts().value(3), site + QStringLiteral("second.ldfx"));

    // New writes the empty design at once: the tree and the status bar show
    // it; a wrong extension is asked about here too.
    responder.answer = plat::ansNo;
    answers = QStringList{site + QStringLiteral("fresh.txt"), site + QStringLiteral("fresh.ldfx")};
    form->New1Click();
    EXPECT_TRUE(responder.messages.back().text.startsWith(QStringLiteral("fresh.txt has an invalid file extension.")));
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("fresh.txt")));
    EXPECT_EQ(gDesignFileName, site + QStringLiteral("fresh.ldfx"));
    EXPECT_NE(window->FileNode(2, QStringLiteral("fresh.ldfx")), nullptr);
    EXPECT_EQ(window->StatusTexts().value(3), site + QStringLiteral("fresh.ldfx"));
}

TEST_F(DesignerProgram, ADesignerThatCannotBeCreatedIsLoggedAndLeavesNoDesignerBehind)
{
    showDesigner();
    ASSERT_TRUE(window->CloseTab(window->PageCtrl()->indexOf(designer())));
    ASSERT_EQ(gCordraftFrm, nullptr);
    const int tabs = window->PageCtrl()->count();
    // A page width no screen can show: the window cannot be laid out; the
    // main window reports it and goes on without the tab.
    gLogSettings.PageWidth = 1e12;
    responder.messages.clear();
    TTabForm* made = nullptr;
    EXPECT_NO_THROW(made = window->CreateTab(TTabKind::Designer));
    EXPECT_EQ(made, nullptr);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(responder.messages[0].text.startsWith("Unable to open the log designer: "))
        << responder.messages[0].text.toStdString();
    EXPECT_EQ(gCordraftFrm, nullptr);
    EXPECT_FALSE(IsDesignerOpen());
    EXPECT_EQ(window->PageCtrl()->count(), tabs);
    QFile log(ExecutionLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("Start initializing Cordraft..."));
    EXPECT_TRUE(text.contains("Cordraft - ")) << text.right(400).constData();

    // With a page it can show, the designer opens again.
    gLogSettings.PageWidth = 8.0;
    ASSERT_NO_THROW(window->CreateTab(TTabKind::Designer));
    EXPECT_NE(gCordraftFrm, nullptr);
    EXPECT_TRUE(IsDesignerOpen());
}

TEST_F(DesignerProgram, LogSettingsFromTheDesignersMenuReachTheOpenDesigner)
{
    showDesigner();
    ASSERT_TRUE(CurrentDesignSettings().continuous);
    const QString other = site + QStringLiteral("other.ldfx");
    ASSERT_TRUE(QFile::copy(site + QStringLiteral("lithology1.ldfx"), other));
    QMenu* options = MenuTitled(window->MenuBarMenus(), QStringLiteral("&Options"));
    ASSERT_TRUE(options);
    QAction* logSettings = nullptr;
    for (QAction* a : options->actions())
        if (a->objectName() == QLatin1String("LogSettingsA"))
            logSettings = a;
    ASSERT_TRUE(logSettings);
    // The user picks another design and single pages.
    OptionsDialogRunner() = [&other](TOptionsFrm& d) {
        d.LogSettings->OpenLDFEd->setText(other);
        d.LogSettings->ContinuousCb->setChecked(false);
        return true;
    };
    logSettings->trigger();
    EXPECT_EQ(gDesignFileName, other);
    EXPECT_EQ(designer()->TabCaption(), QStringLiteral("Design - other.ldfx"));
    EXPECT_FALSE(CurrentDesignSettings().continuous);
    EXPECT_EQ(window->StatusTexts().value(1), QStringLiteral("SINGLE"));
}
