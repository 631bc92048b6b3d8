// The data editor as the program hosts it: a data file opened from the main
// window, edited in its grid, saved from the editor's File menu and opened
// again; closing the program with edits that cannot be saved keeps the tab;
// the editor's compile command refuses SETUP depths beyond the bound.
#include <gtest/gtest.h>

#include "support/EditorInTheProgram.h"

#include "support/FileDialogInput.h"

#include "support/RecordingResponder.h"
#include "support/RealInput.h"
#include "support/TestSettings.h"

#include "compiledlog/viewer/MainWindowServices.h"
#include "dataeditor/DBFImportFrm.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/ImportFrm.h"
#include "dataeditor/LogCalForm.h"
#include "dataeditor/LogEditFrm.h"
#include "dataeditor/PageTabs.h"
#include "foundation/NumberText.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/ui/TabForm.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

class EditorInMainWindow : public test::EditorInTheProgram {
protected:
    QString SampleFolder() const override { return dir.filePath("Site") + "/"; }
    void ChooseSettings() override
    {
        gLogSettings.CompilePositiveDepth = false;
        gLogSettings.TextTerminator = QStringLiteral("^");
    }
    // The editor tab that holds the file.
    TLogEditFrm* editorOf(const QString& file)
    {
        for (int i = 0; i < window->PageCtrl()->count(); ++i)
            if (auto* ed = dynamic_cast<TLogEditFrm*>(window->PageCtrl()->widget(i)))
                if (QFileInfo(ed->FileName()) == QFileInfo(file))
                    return ed;
        return nullptr;
    }
    TDataPage* page(TLogEditFrm* ed, int type)
    {
        for (int i = 1; i < ed->Document().PageCount(); ++i)
            if (ed->Document().Page(i)->Type == type)
                return ed->Document().Page(i);
        return nullptr;
    }
    // A white scan saved as `picture` and a new Bitmap page in front of the
    // editor, its grid shown; null (with the failure added) when not.
    TDataGrid* scanPageGrid(const QString& picture)
    {
        TLogEditFrm* ed = openEditor();
        QImage scan(800, 400, QImage::Format_RGB32);
        scan.fill(Qt::white);
        TDataPage* bitmap = ed && scan.save(picture) ? ed->CreateDataPage(15, QStringLiteral("Scan")) : nullptr;
        if (!bitmap) {
            ADD_FAILURE() << "no editor, scan or Bitmap page";
            return nullptr;
        }
        ed->ActivatePage(bitmap);
        TDataGrid* grid = ed->CurrentGrid();
        if (!grid || !test::RunUntil([grid] { return grid->isVisible(); })) {
            ADD_FAILURE() << "the Bitmap page's grid did not show";
            return nullptr;
        }
        return grid;
    }
};

} // namespace

TEST_F(EditorInMainWindow, LongTextsComeBackAndAFailedSaveKeepsTheTab)
{
    const QString file = folder + "Borehole 1.dat";
    window->OpenDataFiles({file}, false);
    TLogEditFrm* ed = editorOf(file);
    ASSERT_NE(ed, nullptr);
    TDataPage* lith = page(ed, 5);
    ASSERT_NE(lith, nullptr);
    ed->ActivatePage(lith);

    // Typed into the description cells as a user does.
    const QString colon = QString(111, 'x') + QStringLiteral(" Argile : grise, plastique");
    const QString word = QString(130, 'w') + QStringLiteral(" end");
    QAbstractItemModel* model = ed->CurrentGrid()->model();
    ASSERT_TRUE(model->setData(model->index(0, 4), colon, Qt::EditRole));
    ASSERT_TRUE(model->setData(model->index(1, 4), word, Qt::EditRole));
    const QString secondKeyword = lith->Cell(2, 2);
    const int rows = lith->LastUsedRow();
    ed->Action(QStringLiteral("Save1"))->trigger();
    EXPECT_FALSE(ed->Modified());

    // Opened again (a second save in between), the texts are as typed.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(ed->LoadDataFile(file));
        lith = page(ed, 5);
        ASSERT_NE(lith, nullptr);
        EXPECT_EQ(lith->Cell(1, 4), colon);
        EXPECT_EQ(lith->Cell(2, 4), word);
        EXPECT_EQ(lith->Cell(2, 2), secondKeyword);
        EXPECT_EQ(lith->LastUsedRow(), rows);
        ed->SetModified(true);
        ed->Action(QStringLiteral("Save1"))->trigger();
    }

    // Edits to a file that became read-only: Yes to the save question, the
    // save is refused, the program and the tab stay.
    lith->SetCell(1, 2, QStringLiteral("changed"));
    ed->SetModified(true);
    QFile::setPermissions(file, QFile::ReadOwner);
    responder.answer = plat::ansYes;
    EXPECT_FALSE(window->close());
    ASSERT_EQ(editorOf(file), ed);
    EXPECT_TRUE(ed->Modified());
    EXPECT_EQ(lith->Cell(1, 2), QStringLiteral("changed"));
}

TEST_F(EditorInMainWindow, TheCompileCommandRefusesSetupDepthsBeyondTheBound)
{
    const QString file = folder + "Borehole 1.dat";
    window->OpenDataFiles({file}, false);
    TLogEditFrm* ed = editorOf(file);
    ASSERT_NE(ed, nullptr);
    ed->Document().Setup()->SetCell(1, 1, QStringLiteral("-1e10"));
    const int viewers = window->Viewers().size();
    responder.messages.clear();
    ed->Action(QStringLiteral("Compile1"))->trigger();
    EXPECT_EQ(window->Viewers().size(), viewers);
    EXPECT_TRUE(ed->LastCompiledLog().isEmpty());
    bool refused = false;
    for (const auto& m : responder.messages)
        refused = refused || m.text.contains(QStringLiteral("lie beyond 1000000 depth units"));
    EXPECT_TRUE(refused);
}

// A comment line of hundreds of kilobytes without a blank: the comment box
// wraps it anywhere (a word-boundary layout of it takes minutes), ordinary
// comments keep word wrapping, and the line is saved back whole.
TEST_F(EditorInMainWindow, AHugeUnbrokenCommentIsWrappedAnywhereAndSavedWhole)
{
    QString word;
    for (int i = 0; i < 60000; ++i)
        word += QStringLiteral("<a>");
    struct Case {
        const char* name;
        QString comment;
        QTextOption::WrapMode wanted;
    };
    const Case cases[] = {
        {"huge word", word, QTextOption::WrapAnywhere},
        {"ordinary words", QStringLiteral("drilled by the north crew, cored from 12 to 40"),
         QTextOption::WrapAtWordBoundaryOrAnywhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder + QString::fromLatin1(c.name) + ".dat";
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(":" + c.comment.toLatin1() + "\r\nSETUP:\t0\t-100\r\nEND-LOG:\r\n");
        }
        window->OpenDataFiles({file}, false);
        TLogEditFrm* ed = editorOf(file);
        ASSERT_NE(ed, nullptr);
        auto* box = ed->findChild<QPlainTextEdit*>(QStringLiteral("CommentsMem"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->wordWrapMode(), c.wanted);
        EXPECT_EQ(box->toPlainText(), c.comment);
        ed->SetModified(true);
        ed->Action(QStringLiteral("Save1"))->trigger();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains(":" + c.comment.toLatin1() + "\r\n"));
    }
}

// Ctrl+L refuses a log longer than the paper bound at the compile scale, as
// the file tree's compile does, and writes no log.
TEST_F(EditorInMainWindow, CtrlLRefusesALogLongerThanThePaperBound)
{
    const QString file = folder + "Borehole 1.dat";
    window->OpenDataFiles({file}, false);
    TLogEditFrm* ed = editorOf(file);
    ASSERT_NE(ed, nullptr);
    QAction* compile = ed->Action(QStringLiteral("Compile1"));
    ASSERT_NE(compile, nullptr);
    EXPECT_EQ(compile->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    ed->Document().Setup()->SetCell(1, 0, QStringLiteral("0"));
    ed->Document().Setup()->SetCell(1, 1, QStringLiteral("-900000"));
    gLogSettings.CompileScale = 1;
    const int viewers = window->Viewers().size();
    const QStringList before = QDir(gSystemFolder).entryList(QDir::Files);
    responder.messages.clear();
    compile->trigger();
    EXPECT_EQ(window->Viewers().size(), viewers);
    EXPECT_TRUE(ed->LastCompiledLog().isEmpty());
    bool refused = false;
    for (const auto& m : responder.messages)
        refused = refused || m.text.contains(QStringLiteral("the longest log that can be compiled is 100000 inches"));
    EXPECT_TRUE(refused);
    EXPECT_EQ(QDir(gSystemFolder).entryList(QDir::Files), before);
}

// "Scrolling Tabs" from the Options menu gives the editor's page row its
// arrows when the tabs do not fit; the arrows scroll the row and a click on
// a tab shows its page. The main window's tab still carries the editor's
// caption (the editor's own page row is not taken for the main window's).
TEST_F(EditorInMainWindow, ScrollingTabsFromTheOptionsMenuScrollsThePageRow)
{
    gLogSettings.ScrollTabs = false;
    const QString file = folder + "Borehole 1.dat";
    window->resize(700, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->OpenDataFiles({file}, false);
    TLogEditFrm* ed = editorOf(file);
    ASSERT_NE(ed, nullptr);
    const int hostIndex = window->PageCtrl()->indexOf(ed);
    EXPECT_EQ(window->PageCtrl()->tabText(hostIndex), "Data - Borehole 1.dat");
    EXPECT_EQ(window->PageCtrl()->tabToolTip(hostIndex), ed->FileName());
    auto* tabs = ed->findChild<TPageTabWidget*>(QStringLiteral("TabPC"));
    ASSERT_NE(tabs, nullptr);
    TPageTabBar* bar = tabs->tabBar();
    ASSERT_TRUE(test::RunUntil([bar] { return bar->isVisible(); }));
    auto* right = bar->findChild<QToolButton*>("ScrollRightBtn");
    ASSERT_NE(right, nullptr);
    ASSERT_GT(bar->sizeHint().width(), bar->width()) << "the sample's tabs fit: the test shows nothing";
    EXPECT_FALSE(right->isVisible());

    ASSERT_TRUE(test::ClickMenuItem(window.get(), "Options", "ScrollingTabs1"));
    ASSERT_TRUE(test::RunUntil([right] { return right->isVisible(); }));
    EXPECT_TRUE(gLogSettings.ScrollTabs);
    EXPECT_TRUE(ed->Action(QStringLiteral("ScrollingTabs1"))->isChecked());
    // The last tab is out of view until the arrows bring it in.
    const int last = tabs->count() - 1;
    EXPECT_GT(bar->tabRect(last).right(), right->geometry().left());
    for (int i = 0; i < last && bar->tabRect(last).right() > right->x() - right->width(); ++i)
        test::ClickButton(right);
    EXPECT_LE(bar->tabRect(last).right(), right->x() - right->width());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(last).center());
    EXPECT_EQ(ed->CurrentPage(), ed->Document().Page(last));
    EXPECT_TRUE(tabs->widget(last)->isVisible());
    // Off again: the arrows go.
    ASSERT_TRUE(test::ClickMenuItem(window.get(), "Options", "ScrollingTabs1"));
    ASSERT_TRUE(test::RunUntil([right] { return !right->isVisible(); }));
    EXPECT_FALSE(gLogSettings.ScrollTabs);
}

TEST_F(EditorInMainWindow, WithoutScrollingTabsThePageTabsWrapIntoRowsAndAClickInAnUpperRowShowsItsPage)
{
    // The option on, then turned off from the editor's Options menu.
    gLogSettings.ScrollTabs = true;
    const QString file = folder + "Borehole 1.dat";
    window->resize(420, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->OpenDataFiles({file}, false);
    TLogEditFrm* ed = editorOf(file);
    ASSERT_NE(ed, nullptr);
    auto* tabs = ed->findChild<TPageTabWidget*>(QStringLiteral("TabPC"));
    ASSERT_NE(tabs, nullptr);
    TPageTabBar* bar = tabs->tabBar();
    ASSERT_TRUE(test::RunUntil([bar] { return bar->isVisible(); }));
    EXPECT_EQ(bar->rowCount(), 1);
    const int rowHeight = bar->tabRect(0).height();
    ASSERT_TRUE(test::RunUntil([bar, rowHeight] { return bar->height() == rowHeight; }));

    ASSERT_TRUE(test::ClickMenuItem(window.get(), "Options", "ScrollingTabs1"));
    ASSERT_TRUE(test::RunUntil([bar, rowHeight] { return bar->height() > rowHeight; }));
    EXPECT_FALSE(gLogSettings.ScrollTabs);
    EXPECT_FALSE(ed->Action(QStringLiteral("ScrollingTabs1"))->isChecked());
    const int rows = bar->rowCount();
    ASSERT_GE(rows, 2) << "the sample's tabs fit in one row: the test shows nothing";
    EXPECT_EQ(bar->height(), bar->visibleRowCount() * rowHeight);
    EXPECT_LE(bar->height(), std::max(rowHeight, ed->height() / 3));
    EXPECT_FALSE(bar->findChild<QToolButton*>("ScrollRightBtn")->isVisible());
    // The SETUP tab's row is next to the pages; a tab of the last row is in a
    // row above it.
    const int last = tabs->count() - 1;
    ASSERT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(bar->tabRect(0).bottom(), bar->height() - 1);
    ASSERT_NE(bar->tabRow(last), bar->tabRow(0));
    ASSERT_LT(bar->tabRect(last).bottom(), bar->tabRect(0).top());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(last).center());
    EXPECT_EQ(ed->CurrentPage(), ed->Document().Page(last));
    EXPECT_TRUE(tabs->widget(last)->isVisible());
    EXPECT_FALSE(tabs->widget(0)->isVisible());
    // Its row came down next to the page; SETUP's went up.
    EXPECT_EQ(bar->tabRect(last).bottom(), bar->height() - 1);
    EXPECT_LT(bar->tabRect(0).bottom(), bar->tabRect(last).top());
    // A wider window wraps the rows again.
    window->resize(1000, 700);
    ASSERT_TRUE(test::RunUntil([bar, rows, rowHeight] {
        return bar->rowCount() < rows && bar->height() == bar->visibleRowCount() * rowHeight;
    }));
    EXPECT_EQ(bar->tabRect(last).bottom(), bar->height() - 1);
}

// The calibrator as a user runs it from a Bitmap row's picture cell, with
// depths far apart on neighbouring rows: the clip points above and below
// them shift the depths far beyond a whole number of 32 bits. The
// calibration ends with the row filled in; nothing stops it with an error,
// and no exception leaves the calibrator's own event loops.
TEST_F(EditorInMainWindow, TheCalibratorTakesDepthsFarApartOnNeighbouringRows)
{
    test::ScopedInteractiveResponder user; // a user is there: the dialogs open
    const QString picture = folder + QStringLiteral("scan.bmp");
    TDataGrid* grid = scanPageGrid(picture);
    ASSERT_NE(grid, nullptr);

    // Each prompt answered as a user does: the depth typed (none for a clip
    // point), then OK clicked.
    const auto answer = [](const QString& depth) {
        test::WhenModalOpens<TGetStubForm>([depth](TGetStubForm* f) {
            if (!depth.isEmpty()) {
                QTest::mouseClick(f->DepthEdit(), Qt::LeftButton, {}, f->DepthEdit()->rect().center());
                QTest::keyClick(f->DepthEdit(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(f->DepthEdit(), depth);
            }
            for (QPushButton* b : f->findChildren<QPushButton*>())
                if (b->text() == QLatin1String("OK"))
                    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        });
    };
    bool calibratorRan = false;
    bool leftOpen = false;
    int topRow = -1, baseRow = -1;
    bool asked = false;
    test::WhenModalOpens<QFileDialog>([picture, &asked](QFileDialog* d) {
        asked = true;
        test::ChooseInFileDialog(d, QString(), picture);
    });
    test::WhenModalOpens<TLogCalForm>([&](TLogCalForm* cal) {
        calibratorRan = true;
        TLogCalPaintBox* box = cal->PaintBox();
        const double zoom = cal->Zoom();
        const auto yOf = [zoom](int row) { return int(row * zoom + zoom / 2); };
        // Top and base on neighbouring rows, a thousand million apart.
        topRow = 20;
        baseRow = 21;
        answer(QStringLiteral("0"));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, yOf(topRow)));
        answer(QStringLiteral("1000000000"));
        test::WhenModalOpens<TLogClipFrm>([](TLogClipFrm* f) {
            auto* add = f->findChild<QPushButton*>(QStringLiteral("Choice1"));
            QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
        });
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, yOf(baseRow)));
        // The clip points: rows 2 and 30.
        answer(QString());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, yOf(2)));
        answer(QString());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, yOf(30)));
        // The calibration ends with the last point; a calibrator still open
        // is closed, so that nothing waits on it.
        if (cal->isVisible()) {
            leftOpen = true;
            cal->reject();
        }
    });
    user.messages.clear();
    const QRect cell = grid->visualRect(grid->model()->index(1, 4));
    ASSERT_TRUE(cell.isValid());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    const bool closed = test::RunUntil([] { return !QApplication::activeModalWidget(); }, 20000);
    if (!closed)
        while (QWidget* m = QApplication::activeModalWidget())
            m->close();
    test::DropPendingModalActions();
    ASSERT_TRUE(closed) << "the calibrator was left open";
    ASSERT_TRUE(asked) << "no file dialog opened from the picture cell";
    ASSERT_TRUE(calibratorRan) << user.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(leftOpen) << "the calibrator was still open after its last point";
    for (const auto& m : user.messages)
        ADD_FAILURE() << "message: " << m.text.toStdString();
    TDataPage* page = grid->page();
    const int row = grid->currentPageRow(); // the row double-clicked
    EXPECT_EQ(page->Cell(row, 4), picture);
    EXPECT_EQ(page->Cell(row, 2), QStringLiteral("2"));
    EXPECT_EQ(page->Cell(row, 3), QStringLiteral("30"));
    // A thousand million per row, from 0 on the top row.
    double top = 0, base = 0;
    ASSERT_TRUE(ReadNumberCell(page->Cell(row, 0), top)) << page->Cell(row, 0).toStdString();
    ASSERT_TRUE(ReadNumberCell(page->Cell(row, 1), base)) << page->Cell(row, 1).toStdString();
    EXPECT_DOUBLE_EQ(top, 1e9 * (2 - topRow));
    EXPECT_DOUBLE_EQ(base, 1e9 * (30 - topRow));
}

// The calibrator's depth prompt takes a number the way every number field
// does: "1e400" typed is shown as typed and refused by OK with a message
// naming the field, never read as 1400 with the exponent dropped; a number
// with an exponent it can read ("2.5e3") is the number it reads. Typed keys,
// OK clicked, in the started program.
TEST_F(EditorInMainWindow, TheCalibratorsDepthPromptRefusesANumberItCannotReadByName)
{
    test::ScopedInteractiveResponder user;
    const QString picture = folder + QStringLiteral("scan.bmp");
    TDataGrid* grid = scanPageGrid(picture);
    ASSERT_NE(grid, nullptr);

    struct Typed {
        QString text;
        QString shown;   // what the field shows once typed
        bool refused;    // OK refused with a message, the prompt still open
    };
    const std::vector<Typed> cases{{QStringLiteral("1e400"), QStringLiteral("1e400"), true},
                                   {QStringLiteral("1e"), QStringLiteral("1e"), true},
                                   {QStringLiteral("2.5e3"), QStringLiteral("2.5e3"), false}};
    std::vector<QString> shown, said;
    std::vector<bool> openAfterOk;
    bool asked = false, calibratorRan = false;
    test::WhenModalOpens<QFileDialog>([picture, &asked](QFileDialog* d) {
        asked = true;
        test::ChooseInFileDialog(d, QString(), picture);
    });
    test::WhenModalOpens<TLogCalForm>([&](TLogCalForm* cal) {
        calibratorRan = true;
        TLogCalPaintBox* box = cal->PaintBox();
        const int y = int(20 * cal->Zoom() + cal->Zoom() / 2);
        // Each text typed into the prompt of the calibration's first point,
        // then OK; a prompt OK refused is left with Cancel.
        for (const Typed& c : cases) {
            test::WhenModalOpens<TGetStubForm>([&, c](TGetStubForm* f) {
                QLineEdit* edit = f->DepthEdit();
                QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, c.text);
                shown.push_back(edit->text());
                const size_t before = user.messages.size();
                QPushButton* ok = nullptr;
                QPushButton* cancel = nullptr;
                for (QPushButton* b : f->findChildren<QPushButton*>()) {
                    if (b->text() == QLatin1String("OK"))
                        ok = b;
                    if (b->text() == QLatin1String("Cancel"))
                        cancel = b;
                }
                if (!ok || !cancel) {
                    ADD_FAILURE() << "the prompt has no OK or Cancel";
                    f->reject();
                    return;
                }
                QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
                QString words;
                for (size_t i = before; i < user.messages.size(); ++i)
                    words += user.messages[i].text + QLatin1Char('\n');
                said.push_back(words);
                openAfterOk.push_back(f->isVisible());
                if (f->isVisible())
                    QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
            });
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, y));
        }
        if (cal->isVisible())
            cal->reject();
    });
    const QRect cell = grid->visualRect(grid->model()->index(1, 4));
    ASSERT_TRUE(cell.isValid());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    const bool closed = test::RunUntil([] { return !QApplication::activeModalWidget(); }, 20000);
    if (!closed)
        while (QWidget* m = QApplication::activeModalWidget())
            m->close();
    test::DropPendingModalActions();
    ASSERT_TRUE(closed) << "the calibrator was left open";
    ASSERT_TRUE(asked) << "no file dialog opened from the picture cell";
    ASSERT_TRUE(calibratorRan);
    ASSERT_EQ(shown.size(), cases.size()) << "a prompt did not open";
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text.toStdString());
        EXPECT_EQ(shown[i], cases[i].shown);
        EXPECT_EQ(openAfterOk[i], cases[i].refused) << said[i].toStdString();
        if (cases[i].refused)
            EXPECT_TRUE(said[i].startsWith(QLatin1String("Depth"))) << said[i].toStdString();
        else
            EXPECT_TRUE(said[i].isEmpty()) << said[i].toStdString();
    }
}

// File > Import > Text (ASCII) and DBF bring their target page forward
// (SETUP gives way to the first data page) while they are open; Cancel puts
// the page the user was on back in front, and with it the editor's commands
// for that page. Menus and buttons by mouse in the started program.
TEST_F(EditorInMainWindow, AnImportLeftWithCancelLeavesThePageInFrontAndItsCommands)
{
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    test::ScopedInteractiveResponder user;
    auto* pages = ed->findChild<TPageTabWidget*>();
    ASSERT_NE(pages, nullptr);
    ASSERT_GT(ed->Document().PageCount(), 2);
    TPageTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    ASSERT_TRUE(test::RunUntil([pages] { return pages->currentIndex() == 0; }));
    QAction* append = ed->Action(QStringLiteral("AppendRows1"));
    QAction* deletePage = ed->Action(QStringLiteral("DeleteDataPage1"));
    ASSERT_NE(append, nullptr);
    ASSERT_NE(deletePage, nullptr);
    // SETUP's rows are its own: no Append, no Delete Data Page.
    ASSERT_FALSE(append->isEnabled());
    ASSERT_FALSE(deletePage->isEnabled());
    for (const QString& item : {QStringLiteral("Text (ASCII)"), QStringLiteral("DBF")}) {
        SCOPED_TRACE(item.toStdString());
        int pageWhileOpen = -1;
        bool opened = false;
        const auto leave = [&](QDialog* d) {
            opened = true;
            pageWhileOpen = pages->currentIndex();
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (test::PlainMenuTitle(b->text()) == QLatin1String("Cancel") && b->isVisible()) {
                    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
                    return;
                }
            QTest::keyClick(d, Qt::Key_Escape);
        };
        if (item == QLatin1String("DBF"))
            test::WhenModalOpens<TDBFImportFrm>([&](TDBFImportFrm* d) { leave(d); });
        else
            test::WhenModalOpens<TImportFrm>([&](TImportFrm* d) { leave(d); });
        ASSERT_TRUE(test::ClickMenuPath(window.get(), {QStringLiteral("File"), QStringLiteral("Import"), item}));
        ASSERT_TRUE(test::RunUntil([&] { return opened && !QApplication::activeModalWidget(); }, 10000));
        test::DropPendingModalActions();
        EXPECT_EQ(pageWhileOpen, 1) << "the import's target page was not in front while it was open";
        EXPECT_EQ(pages->currentIndex(), 0);
        EXPECT_FALSE(append->isEnabled());
        EXPECT_FALSE(deletePage->isEnabled());
    }
}
