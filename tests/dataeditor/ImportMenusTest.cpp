// The imports and exports as a user reaches them: the program's main window,
// a data editor opened from its New menu, the editor's File > Import and
// File > Export entries with their dialogs answered, and the keyword
// editor's table imports and exports.
#include "platform/FileBlocks.h"
#include <unistd.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "compiledlog/viewer/MainWindowServices.h"
#include "compiler/KeyList.h"
#include "dataeditor/DBFImportFrm.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/ExcelExportFrm.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/ImportFrm.h"
#include "dataeditor/XLExport.h"
#include "dataeditor/KeyEditDlg.h"
#include "dataeditor/LogEditFrm.h"
#include "dataeditor/ui/ModalRun.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/ui/TabForm.h"
#include "platform/Workbook.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"
#include "support/EditorInTheProgram.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The item of the submenu titled `menu` (the keyword editor's Import and
// Export offer items of one name).
QAction* findMenuAction(QWidget* w, const QString& menu, const QString& text)
{
    for (QMenu* m : w->findChildren<QMenu*>())
        if (m->title() == menu)
            for (QAction* a : m->actions())
                if (a->text() == text)
                    return a;
    return nullptr;
}

struct ImportMenus : test::EditorInTheProgram {
    // The start-up's editor stays empty: no data template at start, and no
    // sample beside the files the tests write.
    bool CopySample() const override { return false; }
    void ChooseSettings() override
    {
        gLogSettings.AutoDataTemplate = false;
        gLogSettings.CompilePositiveDepth = true;
        gLogSettings.TextTerminator = QStringLiteral("^");
        gDesignerVisible = true;
    }
    // File > New > Data Editor... of the main window.
    TLogEditFrm* newEditor()
    {
        QAction* a = window->findChild<QAction*>("NewDataEditorA");
        EXPECT_NE(a, nullptr);
        if (!a)
            return nullptr;
        a->trigger();
        return qobject_cast<TLogEditFrm*>(window->PageCtrl()->currentWidget());
    }
    QList<TLogEditFrm*> editors() const
    {
        QList<TLogEditFrm*> out;
        for (int i = 0; i < window->PageCtrl()->count(); ++i)
            if (auto* ed = qobject_cast<TLogEditFrm*>(window->PageCtrl()->widget(i)))
                out << ed;
        return out;
    }
    // File > Import > Excel... of the editor on the workbook: the tab the
    // import opened after the others, or none.
    TLogEditFrm* importWorkbookIntoNewTab(TLogEditFrm* ed, const QString& book)
    {
        const int tabs = window->PageCtrl()->count();
        answerFiles({book});
        ed->Action("ImportExcel")->trigger();
        EXPECT_EQ(window->PageCtrl()->count(), tabs + 1);
        return window->PageCtrl()->count() == tabs + 1 ? qobject_cast<TLogEditFrm*>(window->PageCtrl()->widget(tabs))
                                                       : nullptr;
    }
    void answerFiles(const QStringList& answers)
    {
        auto queue = std::make_shared<QStringList>(answers);
        DataEditorDialogHooks().fileName = [queue](const QString&, const QString&, const QString&, bool) {
            return queue->isEmpty() ? QString() : queue->takeFirst();
        };
    }
};

TDataPage* pageOf(TLogEditFrm& ed, int type)
{
    for (int i = 1; i < ed.Document().PageCount(); ++i)
        if (ed.Document().Page(i)->Type == type)
            return ed.Document().Page(i);
    return nullptr;
}

} // namespace

TEST_F(ImportMenus, TextAndDbfNeedADataPage)
{
    TLogEditFrm* ed = newEditor();
    ASSERT_NE(ed, nullptr);
    QMenu* imp = ed->Menu("Import");
    ASSERT_NE(imp, nullptr);
    emit imp->aboutToShow();
    EXPECT_FALSE(ed->Action("TextASCII1")->isEnabled());
    EXPECT_FALSE(ed->Action("DBF1")->isEnabled());
    EXPECT_TRUE(ed->Action("TerravexBoreholes1")->isEnabled());
    EXPECT_TRUE(ed->Action("ImportExcel")->isEnabled());
    ed->CreateDataPage(5, "Lithology");
    emit imp->aboutToShow();
    EXPECT_TRUE(ed->Action("TextASCII1")->isEnabled());
    EXPECT_TRUE(ed->Action("DBF1")->isEnabled());
}

TEST_F(ImportMenus, TextImportThroughItsDialog)
{
    TLogEditFrm* ed = newEditor();
    ASSERT_NE(ed, nullptr);
    ed->CreateDataPage(5, "Lithology");
    ed->ActivatePage(ed->Document().Setup()); // the dialog moves off SETUP
    const QString csv = dir.filePath("holes.csv");
    writeFile(csv, "Top,Base,Key,Contact,Description\r\n0,1.5,\"Sandy clay\",,\"Smith, John\"\r\n1.5,3,Clay,,stiff\r\n");
    QString shownPage;
    SetDialogRunner([&](QDialog& d) {
        auto* f = qobject_cast<TImportFrm*>(&d);
        if (!f)
            return int(QDialog::Rejected);
        shownPage = f->PagePnl->text();
        f->OKBtnClick(); // no file yet: refused
        f->ImportEd->setText(csv);
        f->DelimiterCmb->setCurrentIndex(2);
        f->SkipEd->setValue(1);
        f->OKBtnClick();
        return f->result();
    });
    ed->Action("TextASCII1")->trigger();
    EXPECT_EQ(shownPage, "Lithology");
    ASSERT_FALSE(responder.messages.empty());
    EXPECT_EQ(responder.messages.front().text, "Select a file to import.");
    TDataPage* page = pageOf(*ed, 5);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Cell(1, 2), "Sandy clay");
    EXPECT_EQ(page->Cell(1, 4), "Smith, John");
    EXPECT_EQ(page->Cell(2, 1), "3");
    EXPECT_TRUE(ed->Modified());
}

// A text file of more rows than the bound of the editor's commands asks
// first, as those commands do; No leaves the page as it was, Yes imports.
TEST_F(ImportMenus, TextImportOfManyRowsAsksFirst)
{
    TLogEditFrm* ed = newEditor();
    ASSERT_NE(ed, nullptr);
    TDataPage* page = ed->CreateDataPage(8, "GR");
    ASSERT_NE(page, nullptr);
    const QString txt = dir.filePath("many.txt");
    QByteArray bytes;
    for (int i = 0; i < 100001; ++i)
        bytes += QByteArray::number(i) + "\t7\r\n";
    writeFile(txt, bytes);
    SetDialogRunner([&](QDialog& d) {
        auto* f = qobject_cast<TImportFrm*>(&d);
        if (!f)
            return int(QDialog::Rejected);
        f->ImportEd->setText(txt);
        f->OKBtnClick();
        return f->result();
    });
    responder.answer = plat::ansNo;
    ed->Action("TextASCII1")->trigger();
    ASSERT_FALSE(responder.messages.empty());
    EXPECT_EQ(responder.messages.back().text, "This will make 100003 rows.\r\nDo you want to go on?");
    EXPECT_EQ(page->RowCount(), 101);
    EXPECT_TRUE(page->Cell(1, 0).isEmpty());
    responder.answer = plat::ansYes;
    ed->Action("TextASCII1")->trigger();
    EXPECT_EQ(page->RowCount(), 100003);
    EXPECT_EQ(page->Cell(100001, 0), "100000");
}

TEST_F(ImportMenus, DbfImportThroughItsDialog)
{
    TLogEditFrm* ed = newEditor();
    ASSERT_NE(ed, nullptr);
    ed->CreateDataPage(5, "Lithology");
    // TOP (N 6), NOTE (C 8), BASE (N 6): NOTE goes to the description.
    QByteArray b(32, '\0');
    b[0] = 0x03;
    b[4] = 2;
    b[8] = char(32 + 3 * 32 + 1);
    b[10] = char(1 + 6 + 8 + 6);
    for (auto [name, type, len] : {std::tuple{"TOP", 'N', 6}, std::tuple{"NOTE", 'C', 8}, std::tuple{"BASE", 'N', 6}}) {
        QByteArray d(32, '\0');
        d.replace(0, int(strlen(name)), name);
        d[11] = type;
        d[16] = char(len);
        b += d;
    }
    b += "\r";
    b += "    0.0silt       2.5";
    b += "*   2.5clay       4.0"; // deleted, imported all the same
    const QString path = dir.filePath("LOG.DBF");
    writeFile(path, b);
    SetDialogRunner([&](QDialog& d) {
        auto* f = qobject_cast<TDBFImportFrm*>(&d);
        if (!f)
            return int(QDialog::Rejected);
        f->FilenameEd->setText(path);
        f->RowEd->setValue(3);
        EXPECT_TRUE(f->NextClick());
        EXPECT_EQ(f->FieldsLbl->text(), "Select the Fields to Import from " + path);
        f->SetFieldColumn(1, "Description ( up to 2000 Characters )");
        f->SetFieldColumn(2, "Base");
        f->NextClick();
        return f->result();
    });
    ed->Action("DBF1")->trigger();
    TDataPage* page = pageOf(*ed, 5);
    EXPECT_EQ(page->Cell(3, 0), "   0.0");
    EXPECT_EQ(page->Cell(3, 1), "   2.5");
    EXPECT_EQ(page->Cell(3, 4), "silt");
    EXPECT_EQ(page->Cell(4, 4), "clay");
    EXPECT_TRUE(page->Cell(2, 0).isEmpty());
    EXPECT_TRUE(ed->Modified());

    // A file that is no table: its message, the page unchanged.
    const QString bad = dir.filePath("bad.dbf");
    writeFile(bad, QByteArray(40, '\x30'));
    responder.messages.clear();
    SetDialogRunner([&](QDialog& d) {
        auto* f = qobject_cast<TDBFImportFrm*>(&d);
        f->FilenameEd->setText(bad);
        EXPECT_FALSE(f->NextClick());
        return int(QDialog::Rejected);
    });
    ed->Action("DBF1")->trigger();
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "[" + bad + "] - Not a DBF file");
    EXPECT_EQ(page->Cell(3, 4), "silt");
}

TEST_F(ImportMenus, ThreeBoreholeFilesFillThisEditorAndTwoNewTabs)
{
    gLogSettings.CompileUnitInchs = false; // centimetres
    QStringList files;
    for (const char* name : {"A", "B", "C"}) {
        const QString path = dir.filePath(QString::fromLatin1(name) + ".bh");
        writeFile(path, QByteArray("<ID>\r\n") + name + "\r\n</ID>\r\n<LITHOLOGY>\r\n0\t10\tSand\tfine\r\n</LITHOLOGY>\r\n"
                        "<SYMBOLS>\r\n12.5\t7/255\r\n</SYMBOLS>\r\n");
        files << path;
    }
    TLogEditFrm* first = newEditor();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->Reusable());
    const QList<TLogEditFrm*> others = editors(); // the start-up's own editor included
    const int tabsBefore = window->PageCtrl()->count();
    answerFiles({files.join('\n')});
    first->Action("TerravexBoreholes1")->trigger();
    EXPECT_EQ(window->PageCtrl()->count(), tabsBefore + 2);
    QList<TLogEditFrm*> eds{first};
    for (TLogEditFrm* e : editors())
        if (!others.contains(e))
            eds << e;
    ASSERT_EQ(eds.size(), 3);
    EXPECT_EQ(eds[0], first);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TLogEditFrm& ed = *eds[i];
        EXPECT_TRUE(ed.Modified());
        EXPECT_EQ(ed.Document().Comments.last(), files[i]);
        const TDataPage* texts = ed.Document().DefaultEditTextPage();
        ASSERT_NE(texts, nullptr);
        EXPECT_TRUE(texts->Cell(1, 1).contains(QChar('A' + i)));
        const TDataPage* sym = pageOf(ed, 13);
        ASSERT_NE(sym, nullptr);
        EXPECT_EQ(sym->Cell(1, 3), "0.635"); // the made-up size carries the unit factor
        ASSERT_NE(pageOf(ed, 5), nullptr);
        EXPECT_EQ(pageOf(ed, 5)->Cell(1, 4), "fine");
    }
}

TEST_F(ImportMenus, WorkbookExportAndImportThroughTheMenus)
{
    TLogEditFrm* ed = newEditor();
    ASSERT_NE(ed, nullptr);
    TDataPage* setup = ed->Document().Setup();
    setup->SetCell(1, 0, "0");
    setup->SetCell(1, 1, "20");
    setup->SetCell(1, 4, "100");
    TDataPage* lith = ed->CreateDataPage(5, "Lithology");
    lith->SetCell(1, 0, "0");
    lith->SetCell(1, 1, "12.5");
    lith->SetCell(1, 2, "Sand");
    const QString book = dir.filePath("out.xlsx");
    answerFiles({book});
    SetDialogRunner([&](QDialog& d) {
        auto* f = qobject_cast<TExcelExportFrm*>(&d);
        if (!f)
            return int(QDialog::Rejected);
        EXPECT_TRUE(f->Choice[0]->isChecked()); // template only comes first
        EXPECT_FALSE(f->DepthRb->parentWidget()->isEnabled());
        f->Choice[2]->setChecked(true);
        EXPECT_TRUE(f->DepthRb->parentWidget()->isEnabled());
        f->ElevationRb->setChecked(true);
        return int(QDialog::Accepted);
    });
    ed->Action("ExportExcel")->trigger();
    EXPECT_FALSE(gLogSettings.XlsDepth);
    plat::Workbook wb;
    QString error;
    ASSERT_TRUE(plat::ReadWorkbook(book, wb, &error)) << error.toStdString();
    ASSERT_EQ(wb.sheets.size(), 2u);
    EXPECT_EQ(wb.sheets[0].name, "SETUPGRD");
    EXPECT_EQ(wb.sheets[1].name, "LTH_GRID_LITHOLOGY");
    EXPECT_EQ(wb.sheets[1].cell(1, 1), "87.5"); // 12.5 below a collar at 100

    // Back in through File > Import > Excel...: a new tab holds it.
    SetDialogRunner({});
    TLogEditFrm* imported = importWorkbookIntoNewTab(ed, book);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->FileName(), "Untitled");
    EXPECT_EQ(imported->Document().Setup()->Cell(1, 1), "20");
    ASSERT_NE(pageOf(*imported, 5), nullptr);
    EXPECT_EQ(pageOf(*imported, 5)->Cell(1, 2), "Sand");
    EXPECT_TRUE(imported->Modified());

    // A file that is no workbook: the message, and the tab made for it goes
    // again; the tabs already open stay as they were.
    const QString bad = dir.filePath("bad.xlsx");
    writeFile(bad, "no zip");
    responder.messages.clear();
    answerFiles({bad});
    const int before = window->PageCtrl()->count();
    ed->Action("ImportExcel")->trigger();
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(responder.messages[0].text.startsWith("Unable to open [" + bad + "] - "));
    EXPECT_EQ(window->PageCtrl()->count(), before);
    EXPECT_EQ(imported->Document().Setup()->Cell(1, 1), "20");
}

TEST_F(ImportMenus, KeywordEditorTablesAskBeforeReplacingAnUnsavedList)
{
    const QString key = dir.filePath("System/Corvane.Key");
    writeFile(key, "<KEY99>\r\nSand\t12/2.50/16777215/0/80/Y/1/2.65\r\nClay\t5/1.50/65535/255/60/Y/0/1.80\r\n");
    gLogSettings.FilesKeyWords = key;
    TKeyEditDlg dlg;
    // The editor's list is sorted.
    ASSERT_EQ(dlg.Keywords(), (QStringList{"Clay", "Sand"}));
    const QString tab = dir.filePath("lith.tab");
    answerFiles({tab});
    QAction* exp = findMenuAction(&dlg, "&Export", "Terravex 200&4");
    ASSERT_NE(exp, nullptr);
    exp->trigger();
    ASSERT_TRUE(QFile::exists(tab));

    dlg.AddKeyword("Coal"); // unsaved
    ASSERT_TRUE(dlg.Modified());
    responder.messages.clear();
    responder.answer = plat::ansCancel;
    const QString back = dir.filePath("back.key");
    answerFiles({tab, back});
    findMenuAction(&dlg, "&Import", "Terravex 200&4")->trigger();
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "Save modifications to the current Keyword file?");
    EXPECT_FALSE(QFile::exists(back)); // cancelled: nothing imported
    EXPECT_TRUE(dlg.Keywords().contains("Coal"));

    responder.answer = plat::ansNo;
    answerFiles({tab, back});
    findMenuAction(&dlg, "&Import", "Terravex 200&4")->trigger();
    EXPECT_EQ(gLogSettings.FilesKeyWords, back);
    EXPECT_EQ(dlg.Keywords(), (QStringList{"Clay", "Sand"}));
    TKeyList list;
    ASSERT_TRUE(list.LoadKeyFile(back, true));
    const TKeyPattern* sand = list.Find("Sand");
    ASSERT_NE(sand, nullptr);
    EXPECT_EQ(sand->Pattern, 12);
    EXPECT_EQ(sand->LineWidth, 1);
    EXPECT_DOUBLE_EQ(sand->Factor, 2.65);
}

// "All Open Logs": every data editor's document in one workbook, told apart
// by the Bore column; two documents named WELL become WELL and WELL00.
TEST_F(ImportMenus, AllOpenLogsShareOneWorkbook)
{
    QList<TLogEditFrm*> eds;
    for (const char* sub : {"a", "b"}) {
        QDir().mkpath(dir.filePath(sub));
        const QString file = dir.filePath(QString::fromLatin1(sub) + "/WELL.dat");
        writeFile(file, QByteArray("SETUP:\t0\t10\t0\t0\t") + (sub[0] == 'a' ? "100" : "50") +
                            "\r\nCURVE:\tGR\r\n1\t" + sub + "\r\nEND-DATA:\r\nEND-LOG:\r\n");
        TLogEditFrm* ed = newEditor();
        ASSERT_NE(ed, nullptr);
        ASSERT_TRUE(ed->LoadDataFile(file));
        eds << ed;
    }
    const QString book = dir.filePath("all.xlsx");
    answerFiles({book});
    SetDialogRunner([&](QDialog& d) {
        auto* f = qobject_cast<TExcelExportFrm*>(&d);
        if (!f)
            return int(QDialog::Rejected);
        f->Choice[3]->setChecked(true);
        f->DepthRb->setChecked(true);
        return int(QDialog::Accepted);
    });
    eds[1]->Action("ExportExcel")->trigger();
    plat::Workbook wb;
    QString error;
    ASSERT_TRUE(plat::ReadWorkbook(book, wb, &error)) << error.toStdString();
    ASSERT_FALSE(wb.sheets.empty());
    const plat::WorkbookSheet& setup = wb.sheets[0];
    EXPECT_EQ(setup.name, "SETUPGRD");
    EXPECT_EQ(setup.cell(0, 0), "Bore");
    ASSERT_EQ(setup.rowCount(), 3); // the start-up's empty document adds no row
    EXPECT_EQ(setup.cell(1, 0), "WELL");
    EXPECT_EQ(setup.cell(1, 5), "100");
    EXPECT_EQ(setup.cell(2, 0), "WELL00");
    EXPECT_EQ(setup.cell(2, 5), "50");
    const plat::WorkbookSheet* gr = nullptr;
    for (const auto& s : wb.sheets)
        if (s.name == "CRV_GRID_GR")
            gr = &s;
    ASSERT_NE(gr, nullptr);
    EXPECT_EQ(gr->cell(1, 2), "a");
    EXPECT_EQ(gr->cell(2, 0), "WELL00");
    EXPECT_EQ(gr->cell(2, 2), "b");
}

// A borehole named with a path (here the path of a file that exists) names
// its new tab by its file name alone, and the editor's Save (Ctrl+S) asks
// where to save it instead of writing over that file, or over a file of
// that name in the current folder.
TEST_F(ImportMenus, AnImportedBoreholeNameIsNoFileToSaveOver)
{
    const QString victim = dir.filePath("victim");
    writeFile(victim, "keep me");
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    plat::WorkbookSheet setup{"SETUPGRD", {{"Bore", "Start", "End", "Easting", "Northing", "Elevation"}}, {}};
    setup.rows.push_back({victim, "0", "-10", "1", "2", "3"});
    const QString book = dir.filePath("path.xlsx");
    ASSERT_TRUE(plat::WriteWorkbook(book, {{setup}}));
    TLogEditFrm* ed = newEditor();
    ASSERT_NE(ed, nullptr);
    TLogEditFrm* imported = importWorkbookIntoNewTab(ed, book);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->FileName(), "victim");
    EXPECT_EQ(imported->Document().Setup()->Cell(1, 2), "1");

    // Ctrl+S in the imported tab: the Save As dialog is asked (and
    // cancelled); the file stays as it was.
    QStringList asked;
    DataEditorDialogHooks().fileName = [&](const QString& caption, const QString&, const QString&, bool) {
        asked << caption;
        return QString();
    };
    window->show();
    window->PageCtrl()->setCurrentWidget(imported);
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    imported->setFocus();
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : imported;
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked, QStringList{"Save As"});
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    QDir::setCurrent(before);
}

// File > Import > Text (ASCII) of a file that another program shortens while
// the import reads it: a message names the file, the page keeps what it
// held, and the editor goes on (a second import of the whole file works).
TEST_F(ImportMenus, TextImportOfAFileShortenedWhileReadSaysSoAndKeepsThePage)
{
    TLogEditFrm* ed = newEditor();
    ASSERT_NE(ed, nullptr);
    TDataPage* page = ed->CreateDataPage(5, "Lithology");
    ASSERT_NE(page, nullptr);
    page->SetCell(1, 2, "typed before");
    const QString csv = dir.filePath("shrinking.csv");
    QByteArray bytes;
    for (int i = 0; i < 2000; ++i)
        bytes += QByteArray::number(-i) + "," + QByteArray::number(-i - 1) + ",Sand,sharp,grey\r\n";
    writeFile(csv, bytes);
    SetDialogRunner([&](QDialog& d) {
        auto* f = qobject_cast<TImportFrm*>(&d);
        if (!f)
            return int(QDialog::Rejected);
        f->ImportEd->setText(csv);
        f->DelimiterCmb->setCurrentIndex(2);
        f->OKBtnClick();
        return f->result();
    });
    struct HookReset {
        ~HookReset() { plat::SetFileBlockHookForTests({}); }
    } reset;
    int blocks = 0;
    // The second read (the cells going in) finds the file cut.
    plat::SetFileBlockHookForTests([&](const QString& path, qint64) {
        if (path == csv && ++blocks == 2)
            ::truncate(QFile::encodeName(csv).constData(), bytes.size() / 2);
    });
    ed->Action("TextASCII1")->trigger();
    bool named = false;
    for (const plat::Message& m : responder.messages)
        named = named || (m.text.contains(csv) && m.text.contains("changed"));
    EXPECT_TRUE(named);
    EXPECT_EQ(page->Cell(1, 2), "typed before");
    EXPECT_TRUE(page->Cell(2, 2).isEmpty());
    EXPECT_EQ(page->RowCount(), 101);
    plat::SetFileBlockHookForTests({});
    writeFile(csv, bytes);
    ed->Action("TextASCII1")->trigger();
    EXPECT_EQ(page->Cell(2000, 2), "Sand");
}
