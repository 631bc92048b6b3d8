// Number fields of the log program as a user meets them: the program started
// from its settings file, the dialogs opened from its menus with the mouse,
// and the numbers typed with the keys. A decimal comma is the decimal point,
// a character a field cannot take is refused visibly (never dropped without
// a word), a field shows what it stores, and Escape in a field whose text is
// unchanged cancels the dialog.
#include <gtest/gtest.h>

#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiledlog/viewer/ExportDialogs.h"
#include "compiledlog/viewer/PageBreakDlg.h"
#include "compiledlog/viewer/SelectDepthFrm.h"
#include "compiler/KeyList.h"
#include "dataeditor/KeyEditDlg.h"
#include "designer/CordraftFrm.h"
#include "designer/LogSettingsFra.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "foundation/ui/NumberFields.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/UserLocale.h"
#include "shell/OptionsDlg.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "support/MainWindowStart.h"
#include "support/ModalDriver.h"
#include "support/QntFixtureWriter.h"
#include "support/RealInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

class NumberFieldsInTheProgram : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString site;
    test::RecordingResponder quiet;
    test::ScopedInteractiveResponder* user = nullptr;
    std::unique_ptr<TQN2007MainFrm> window;

    void SetUp() override
    {
        site = dir.filePath(QStringLiteral("Site")) + QLatin1Char('/');
        ASSERT_NO_FATAL_FAILURE(test::WriteSiteSettings(
            site, "[PROGRAM]\r\nShow Tutorial=0\r\nUpdates=0\r\n"));
        plat::SetResponder(&quiet);
        ASSERT_TRUE(RunStartupRoutine({}));
        window = test::OpenMainWindow();
        ASSERT_NE(gCordraftFrm, nullptr);
        // A user is there from now on: the dialogs open.
        user = new test::ScopedInteractiveResponder;
        window->activateWindow();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        test::DropPendingModalActions();
        delete user;
        plat::SetResponder(&quiet);
        quiet.answer = plat::ansNo;
        test::CloseMainWindow(window);
        plat::SetResponder(nullptr);
        test::ForgetSiteSettings();
    }

    // Clicks the menu bar's title of `menu`, then its item named `item`,
    // with the mouse (the designer may show a menu of the same title).
    bool ClickItemOf(QMenu* menu, const QString& item)
    {
        QMenuBar* bar = window->menuBar();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          bar->mapTo(window.get(), bar->actionGeometry(menu->menuAction()).center()));
        if (!test::RunUntil([menu] { return menu->isVisible() && menu->windowHandle(); }, 2000))
            return false;
        for (QAction* a : menu->actions())
            if (a->objectName() == item) {
                QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return true;
            }
        menu->close();
        return false;
    }

    // Focus in a field, its text selected, then the keys of `text`.
    static void TypeInto(QWidget* field, const QString& text)
    {
        QWidget* win = field->window();
        win->activateWindow();
        test::RunUntil([win] { return QApplication::activeWindow() == win; }, 2000);
        field->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        for (QChar c : text)
            QTest::keyClick(field, char(c.unicode()));
    }
};

} // namespace

// Data > Create New Data Template in the designer opens "Top - Bottom
// Settings". "12,5" typed as the bottom is 12.5; Escape gives the field its
// old text back, and a second Escape, the text now unchanged, cancels the
// dialog: nothing is stored.
TEST_F(NumberFieldsInTheProgram, TopBottomSettingsTakesADecimalCommaAndEscapeCancels)
{
    window->PageCtrl()->setCurrentWidget(gCordraftFrm);
    QCoreApplication::processEvents();
    const double topBefore = gLogSettings.CompileTopDepth, bottomBefore = gLogSettings.CompileBottomDepth;
    QString typed, afterFirstEscape;
    double typedValue = 0;
    bool openAfterFirst = false, closedByEscape = false;
    bool ran = false;
    test::WhenModalOpens<TDepthDLG>([&](TDepthDLG* d) {
        ran = true;
        const QString old = d->BottomRe->text();
        TypeInto(d->BottomRe, QStringLiteral("12,5"));
        typed = d->BottomRe->text();
        typedValue = d->BottomRe->Value();
        QTest::keyClick(d->BottomRe, Qt::Key_Escape);
        afterFirstEscape = d->BottomRe->text() == old ? QStringLiteral("old") : d->BottomRe->text();
        openAfterFirst = d->isVisible();
        QTest::keyClick(d->BottomRe, Qt::Key_Escape);
        closedByEscape = !d->isVisible();
        if (d->isVisible())
            d->reject(); // the test goes on either way
    });
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Data"), QStringLiteral("CreateNewDataTemplate1")));
    ASSERT_TRUE(test::RunUntil([&] { return ran && !QApplication::activeModalWidget(); }, 10000));
    EXPECT_EQ(typed, QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(typedValue, 12.5);
    EXPECT_EQ(afterFirstEscape, QStringLiteral("old"));
    EXPECT_TRUE(openAfterFirst);
    EXPECT_TRUE(closedByEscape);
    EXPECT_EQ(gLogSettings.CompileTopDepth, topBefore);
    EXPECT_EQ(gLogSettings.CompileBottomDepth, bottomBefore);
}

// Tools > Keyword Editor: the Fill Width field takes a whole percentage of
// 1 to 100 and shows what it stores. "-5x,9" is 59 with the minus, the
// letter and the comma refused visibly; "99999" stops at 99, its third
// digit refused.
TEST_F(NumberFieldsInTheProgram, KeywordEditorFillWidthShowsWhatItStores)
{
    struct Result {
        QString shown;
        int stored = 0;
        bool refused = false;
    };
    std::vector<Result> results;
    bool escapeClosed = false;
    test::WhenModalOpens<TKeyEditDlg>([&](TKeyEditDlg* d) {
        auto* width = d->findChild<TJvValidateEdit*>(QStringLiteral("FillEDIT"));
        ASSERT_NE(width, nullptr);
        ASSERT_NE(d->CurrentPattern(), nullptr);
        for (const char* text : {"-5x9", "99999", "42"}) {
            Result r;
            QWidget* win = width->window();
            win->activateWindow();
            width->setFocus(Qt::TabFocusReason);
            QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
            for (const char* c = text; *c; ++c) {
                QTest::keyClick(width, *c);
                r.refused = r.refused || InputRefused(width);
            }
            r.shown = width->text();
            r.stored = d->CurrentPattern()->FillWidth;
            results.push_back(r);
        }
        // The text as stored: Escape goes to the dialog.
        QTest::keyClick(width, Qt::Key_Escape);
        escapeClosed = !d->isVisible();
        if (d->isVisible())
            static_cast<QDialog*>(d)->reject();
    });
    quiet.answer = plat::ansNo;
    user->answer = plat::ansNo; // closing does not save the keywords
    auto* tools = window->findChild<QMenu*>(QStringLiteral("Tools1"));
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(ClickItemOf(tools, QStringLiteral("KeywordEditorA")));
    ASSERT_TRUE(test::RunUntil([&] { return results.size() == 3 && !QApplication::activeModalWidget(); }, 10000));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].shown, QStringLiteral("59"));
    EXPECT_EQ(results[0].stored, 59);
    EXPECT_TRUE(results[0].refused);
    EXPECT_EQ(results[1].shown, QStringLiteral("99"));
    EXPECT_EQ(results[1].stored, 99);
    EXPECT_TRUE(results[1].refused);
    EXPECT_EQ(results[2].shown, QStringLiteral("42"));
    EXPECT_EQ(results[2].stored, 42);
    EXPECT_FALSE(results[2].refused);
    EXPECT_TRUE(escapeClosed);
}

// A compiled log opened by the main window: View > Custom Page Length takes
// "150,5" as 150.5 depth units a page (not 1505), and View > Select
// Interval's "Depth Interval" closes on Escape in its untouched start field.
TEST_F(NumberFieldsInTheProgram, ViewerPageLengthTakesADecimalCommaAndDepthIntervalClosesOnEscape)
{
    const QString log = site + QStringLiteral("well.qnt");
    fixture::QntFixtureWriter w;
    w.header303();
    ASSERT_TRUE(w.save(log));
    const QList<TCorscopeFrm*> viewers = window->OpenLogFiles({log});
    ASSERT_EQ(viewers.size(), 1);
    QPointer<TCorscopeFrm> viewer = viewers.front();
    viewer->show();
    viewer->activateWindow();
    ASSERT_TRUE(test::RunUntil([&] { return QApplication::activeWindow() == viewer; }, 2000));

    QString shown;
    bool refused = true;
    test::WhenModalOpens<TFPageBreakDlg>([&](TFPageBreakDlg* d) {
        if (!d->CustomEnableCb->isChecked())
            test::ClickButton(d->CustomEnableCb);
        TypeInto(d->UnitsPerPage, QStringLiteral("150,5"));
        shown = d->UnitsPerPage->text();
        refused = InputRefused(d->UnitsPerPage);
        test::ClickButton(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    });
    ASSERT_TRUE(test::ClickMenuItem(viewer.data(), QStringLiteral("View"), QStringLiteral("CustomPageBreaks1")));
    ASSERT_TRUE(test::RunUntil([] { return !QApplication::activeModalWidget(); }, 10000));
    EXPECT_EQ(shown, QStringLiteral("150.5"));
    EXPECT_FALSE(refused);
    EXPECT_DOUBLE_EQ(gLogSettings.CorscopeUnitsPerPage, 150.5);

    bool closedByEscape = false;
    test::WhenModalOpens<TSelectDepthFrm>([&](TSelectDepthFrm* d) {
        d->activateWindow();
        test::RunUntil([d] { return QApplication::activeWindow() == d; }, 2000);
        d->StartEd->setFocus(Qt::TabFocusReason);
        QTest::keyClick(d->StartEd, Qt::Key_Escape);
        closedByEscape = !d->isVisible();
        if (d->isVisible())
            d->reject();
    });
    ASSERT_TRUE(test::ClickMenuItem(viewer.data(), QStringLiteral("View"), QStringLiteral("SelectInterval1")));
    ASSERT_TRUE(test::RunUntil([] { return !QApplication::activeModalWidget(); }, 10000));
    EXPECT_TRUE(closedByEscape);
    if (viewer)
        viewer->close();
}

// A log whose base has five decimals, as the sample borehole's compiled log
// has (-327.47397): View > Select Interval and OK at once keeps the whole
// log. The depth fields show the log's own depths digit for digit, so OK
// never refuses a base the dialog itself put there, rounded.
TEST_F(NumberFieldsInTheProgram, DepthIntervalTakesTheLogsOwnDepthsAsShown)
{
    const QString log = site + QStringLiteral("well.qnt");
    fixture::QntHeaderFields h;
    h.topY = -0.25;
    h.bottomY = -327.47397;
    fixture::QntFixtureWriter w;
    w.header303(h);
    ASSERT_TRUE(w.save(log));
    const QList<TCorscopeFrm*> viewers = window->OpenLogFiles({log});
    ASSERT_EQ(viewers.size(), 1);
    QPointer<TCorscopeFrm> viewer = viewers.front();
    viewer->show();
    viewer->activateWindow();
    ASSERT_TRUE(test::RunUntil([&] { return QApplication::activeWindow() == viewer; }, 2000));

    QString start, end;
    bool closed = false;
    user->messages.clear();
    test::WhenModalOpens<TSelectDepthFrm>([&](TSelectDepthFrm* d) {
        start = d->StartEd->EditText();
        end = d->EndEd->EditText();
        test::ClickButton(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        closed = !d->isVisible();
        if (d->isVisible())
            d->reject();
    });
    ASSERT_TRUE(test::ClickMenuItem(viewer.data(), QStringLiteral("View"), QStringLiteral("SelectInterval1")));
    ASSERT_TRUE(test::RunUntil([] { return !QApplication::activeModalWidget(); }, 10000));
    double shown = 0;
    EXPECT_TRUE(plat::UserLocale::current().parseTyped(end, shown) && float(shown) == float(-327.47397)) << end.toStdString();
    EXPECT_TRUE(closed) << "refused as shown: " << start.toStdString() << " to " << end.toStdString() << ": "
                        << (user->messages.empty() ? std::string() : user->messages.back().text.toStdString());
    if (viewer)
        viewer->close();
}

// View > Custom Page Length, opened again over 200000 depth units a page:
// the field shows no thousands separator that it would read as a decimal
// point, so the number typed over its first three digits is the number
// shown, and OK applies it (150000, never 150).
TEST_F(NumberFieldsInTheProgram, ViewerPageLengthEditedInPlaceIsTheNumberShown)
{
    const QString log = site + QStringLiteral("well.qnt");
    fixture::QntFixtureWriter w;
    w.header303();
    ASSERT_TRUE(w.save(log));
    const QList<TCorscopeFrm*> viewers = window->OpenLogFiles({log});
    ASSERT_EQ(viewers.size(), 1);
    QPointer<TCorscopeFrm> viewer = viewers.front();
    viewer->show();
    viewer->activateWindow();
    ASSERT_TRUE(test::RunUntil([&] { return QApplication::activeWindow() == viewer; }, 2000));

    test::WhenModalOpens<TFPageBreakDlg>([&](TFPageBreakDlg* d) {
        if (!d->CustomEnableCb->isChecked())
            test::ClickButton(d->CustomEnableCb);
        TypeInto(d->UnitsPerPage, QStringLiteral("200000"));
        test::ClickButton(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    });
    ASSERT_TRUE(test::ClickMenuItem(viewer.data(), QStringLiteral("View"), QStringLiteral("CustomPageBreaks1")));
    ASSERT_TRUE(test::RunUntil([] { return !QApplication::activeModalWidget(); }, 10000));
    ASSERT_DOUBLE_EQ(gLogSettings.CorscopeUnitsPerPage, 200000);

    QString before, edited;
    test::WhenModalOpens<TFPageBreakDlg>([&](TFPageBreakDlg* d) {
        QWidget* win = d->window();
        win->activateWindow();
        test::RunUntil([win] { return QApplication::activeWindow() == win; }, 2000);
        TJvValidateEdit* field = d->UnitsPerPage;
        before = field->text();
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_Home);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClicks(field, QStringLiteral("150"));
        QTest::keyClick(field, Qt::Key_Tab);
        edited = field->text();
        test::ClickButton(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    });
    ASSERT_TRUE(test::ClickMenuItem(viewer.data(), QStringLiteral("View"), QStringLiteral("CustomPageBreaks1")));
    ASSERT_TRUE(test::RunUntil([] { return !QApplication::activeModalWidget(); }, 10000));
    EXPECT_EQ(before, QStringLiteral("200000"));
    EXPECT_EQ(edited, QStringLiteral("150000"));
    double shownValue = 0;
    EXPECT_TRUE(TryTextToFloat(edited, shownValue)) << edited.toStdString();
    EXPECT_DOUBLE_EQ(gLogSettings.CorscopeUnitsPerPage, shownValue);
    EXPECT_DOUBLE_EQ(gLogSettings.CorscopeUnitsPerPage, 150000);
    if (viewer)
        viewer->close();
}

// Viewer > File > Export > JPEG...: "96,5" typed as the resolution is shown
// as typed, red (never 965: the digits after the comma are not joined to
// those before it), and OK, clicked or given with Enter, is refused with a
// message that names the field and its bounds; the dialog stays open. A
// letter is refused as it is typed.
TEST_F(NumberFieldsInTheProgram, ExportResolutionNeverJoinsTheDigitsOfADecimal)
{
    const QString log = site + QStringLiteral("well.qnt");
    fixture::QntFixtureWriter w;
    w.header303();
    ASSERT_TRUE(w.save(log));
    const QList<TCorscopeFrm*> viewers = window->OpenLogFiles({log});
    ASSERT_EQ(viewers.size(), 1);
    QPointer<TCorscopeFrm> viewer = viewers.front();
    viewer->show();
    viewer->activateWindow();
    ASSERT_TRUE(test::RunUntil([&] { return QApplication::activeWindow() == viewer; }, 2000));

    bool ran = false, refusedAsTyped = false, letterRefused = false, openAfterClick = false, openAfterEnter = false;
    QString shown, shownAfterOk;
    size_t messagesBefore = 0;
    std::vector<QString> messages;
    test::WhenModalOpens<TBMPOpsFrm>([&](TBMPOpsFrm* d) {
        ran = true;
        auto* ppi = d->findChild<QSpinBox*>(QStringLiteral("PixPerInchIe"));
        if (!ppi) {
            d->reject();
            return;
        }
        TypeInto(ppi, QStringLiteral("96,x5"));
        shown = ppi->text();
        refusedAsTyped = InputRefused(ppi);
        letterRefused = !shown.contains(QLatin1Char('x'));
        messagesBefore = user->messages.size();
        auto* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        test::ClickButton(ok);
        openAfterClick = d->isVisible();
        shownAfterOk = ppi->text();
        ppi->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ppi, Qt::Key_Return);
        openAfterEnter = d->isVisible();
        for (size_t i = messagesBefore; i < user->messages.size(); ++i)
            messages.push_back(user->messages[i].text);
        d->reject();
    });
    ASSERT_TRUE(test::ClickMenuPath(viewer.data(), {QStringLiteral("File"), QStringLiteral("Export"), QStringLiteral("JPEG1")}));
    ASSERT_TRUE(test::RunUntil([&] { return ran && !QApplication::activeModalWidget(); }, 10000));
    EXPECT_EQ(shown, QStringLiteral("96,5"));
    EXPECT_TRUE(refusedAsTyped);
    EXPECT_TRUE(letterRefused);
    EXPECT_TRUE(openAfterClick);
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(shownAfterOk, QStringLiteral("96,5")); // what was typed, never the old value
    ASSERT_EQ(messages.size(), 2u);
    for (const QString& m : messages) {
        EXPECT_TRUE(m.startsWith(QStringLiteral("Pixels Per Inch: "))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("\"96,5\""))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("from %1 to %2").arg(kMinExportDpi).arg(kMaxExportDpi))) << m.toStdString();
    }
    if (viewer)
        viewer->close();
}

// Options > System Settings opens the options on their System Settings tab.
// A number emptied on a tab of the Log Settings' own tabs, the System
// Settings tab clicked again and OK clicked: the refusal names the field
// and brings both tabs it lies on to the front, the field taking the keys.
TEST_F(NumberFieldsInTheProgram, ARefusedFieldOnATabInsideATabIsBroughtToTheFront)
{
    window->PageCtrl()->setCurrentWidget(gCordraftFrm);
    QCoreApplication::processEvents();
    const auto clickTab = [](QTabWidget* tabs, int i) {
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    };
    const size_t said = user->messages.size();
    bool ran = false, refused = false, outerShown = false, innerShown = false, fieldShown = false, fieldFocused = false;
    QString outerAtStart;
    test::WhenModalOpens<TOptionsFrm>([&](TOptionsFrm* d) {
        ran = true;
        outerAtStart = d->OptionsPC->tabText(d->OptionsPC->currentIndex());
        TLogSettingsFra* log = d->LogSettings;
        clickTab(d->OptionsPC, d->OptionsPC->indexOf(log));
        QWidget* hf = log->MarginRe->parentWidget();
        clickTab(log->Tabs, log->Tabs->indexOf(hf));
        TypeInto(log->MarginRe, QString());
        QTest::keyClick(log->MarginRe, Qt::Key_Backspace);
        clickTab(d->OptionsPC, 1);
        QPushButton* ok = nullptr;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (test::PlainMenuTitle(b->text()) == QLatin1String("OK"))
                ok = b;
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        QApplication::processEvents();
        refused = d->isVisible();
        outerShown = d->OptionsPC->currentWidget() == log;
        innerShown = log->Tabs->currentWidget() == hf;
        fieldShown = log->MarginRe->isVisible();
        fieldFocused = QApplication::focusWidget() == log->MarginRe ||
                       (QApplication::focusWidget() && log->MarginRe->isAncestorOf(QApplication::focusWidget()));
        d->reject();
    });
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Options"), QStringLiteral("SystemSettingsA")));
    ASSERT_TRUE(test::RunUntil([&] { return ran && !QApplication::activeModalWidget(); }, 10000));
    EXPECT_EQ(outerAtStart, QStringLiteral("&System Settings"));
    EXPECT_TRUE(refused) << "OK took an emptied margin";
    ASSERT_GT(user->messages.size(), said);
    EXPECT_TRUE(user->messages.back().text.contains(QStringLiteral("Margin between Header/Footer and Log Body")))
        << user->messages.back().text.toStdString();
    EXPECT_TRUE(outerShown) << "the Log Settings tab stayed behind";
    EXPECT_TRUE(innerShown) << "the Header + Footer tab stayed behind";
    EXPECT_TRUE(fieldShown);
    EXPECT_TRUE(fieldFocused);
}
