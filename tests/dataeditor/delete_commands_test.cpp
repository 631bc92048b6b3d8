// The editor's commands that remove what a user entered, run in the started
// program with the mouse on its menus and the Delete key on its grid: the
// editor keeps no undo, so each asks first, naming what goes. No keeps every
// cell as it was and the document unchanged; Yes removes what was named.
#include <gtest/gtest.h>

#include "support/EditorInTheProgram.h"

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/LogEditFrm.h"
#include "support/FileBytes.h"
#include "support/RealInput.h"

#include <QTest>

namespace {

// Every page's caption and cells, one line.
std::string AllCells(TDataDocument& doc)
{
    QStringList cells;
    for (int p = 0; p < doc.PageCount(); ++p) {
        const TDataPage* page = doc.Page(p);
        cells << QStringLiteral("page ") + page->Caption;
        for (int r = 0; r < page->RowCount(); ++r)
            for (int c = 0; c < page->ColCount(); ++c)
                cells << page->Cell(r, c);
    }
    return cells.join(QStringLiteral(" | ")).toStdString();
}

TDataPage* FirstPageOfType(TDataDocument& doc, int type)
{
    for (int p = 0; p < doc.PageCount(); ++p)
        if (doc.Page(p)->Type == type)
            return doc.Page(p);
    return nullptr;
}

struct DeleteCommand {
    const char* name;
    int pageType;        // the page the command runs on
    int row, column;     // the current cell, in page rows
    QStringList menu;    // the menu path clicked; empty for the Delete key
    const char* named;   // what the question must name
    const char* removed; // a cell text that is gone after Yes
    bool secondNote;     // the sample gets a second note first
};

const DeleteCommand kCommands[] = {
    {"EditText", 1, 2, 1, {"Data", "DeleteEditText1"}, "the edit-text [CLIENT]", "Northfield Water Board", false},
    {"Note", 28, 2, 1, {"Data", "DeleteNote1"}, "the note [SITE]", "Gravel pad beside the road.", true},
    {"LastNoteTakesThePage", 28, 1, 1, {"Data", "DeleteNote1"}, "spreadsheet and data", "DRILLER", false},
    {"DataPage", 1, 1, 1, {"Data", "DeleteDataPage1"}, "spreadsheet and data", "BH-1 Kestrel Flats", false},
    {"CellsByTheDeleteKey", 1, 1, 1, {}, "the contents of the cell", "BH-1 Kestrel Flats", false},
};

void PrintTo(const DeleteCommand& c, std::ostream* os) { *os << c.name; }

class DeleteCommands : public test::EditorInTheProgram, public ::testing::WithParamInterface<DeleteCommand> {
protected:
    // A second note, so that one note can go without its page.
    void AddSecondNote()
    {
        QByteArray bytes = testsupport::ReadBytes(file);
        const QByteArray group = "GROUP:\tE-TEXT\r\n";
        ASSERT_TRUE(bytes.contains(group));
        bytes.replace(group, "NOTE-TEXT:\tSITE\r\nGravel pad beside the road.^\r\n\r\n" + group);
        testsupport::WriteBytes(file, bytes);
    }

    // Opens the editor on the command's page and runs the command; the
    // editor, or null when it did not open.
    TLogEditFrm* Run(const DeleteCommand& c)
    {
        if (c.secondNote)
            AddSecondNote();
        TLogEditFrm* ed = openEditor();
        if (!ed)
            return nullptr;
        TDataPage* page = FirstPageOfType(ed->Document(), c.pageType);
        EXPECT_TRUE(page) << "no page of type " << c.pageType;
        if (!page)
            return nullptr;
        ed->ActivatePage(page);
        TDataGrid* grid = ed->CurrentGrid();
        EXPECT_TRUE(grid);
        if (!grid)
            return nullptr;
        grid->setFocus();
        grid->setCurrentCell(c.row, c.column);
        test::RunUntil([grid] { return grid->hasFocus(); }, 2000);
        before = AllCells(ed->Document());
        if (c.menu.isEmpty())
            QTest::keyClick(grid, Qt::Key_Delete);
        else
            EXPECT_TRUE(test::ClickMenuPath(window.get(), c.menu)) << c.menu.join(" > ").toStdString();
        test::RunUntil([this] { return !responder.messages.empty(); }, 3000);
        QCoreApplication::processEvents();
        return ed;
    }
    std::string before;
};

TEST_P(DeleteCommands, NoKeepsEverything)
{
    const DeleteCommand& c = GetParam();
    responder.answer = plat::ansNo;
    TLogEditFrm* ed = Run(c);
    ASSERT_TRUE(ed);
    EXPECT_EQ(responder.Naming(QString::fromLatin1(c.named)).size(), 1) << responder.All().toStdString();
    EXPECT_EQ(AllCells(ed->Document()), before);
    EXPECT_FALSE(ed->Modified());
}

TEST_P(DeleteCommands, YesRemovesWhatWasNamed)
{
    const DeleteCommand& c = GetParam();
    responder.answer = plat::ansYes;
    TLogEditFrm* ed = Run(c);
    ASSERT_TRUE(ed);
    EXPECT_EQ(responder.Naming(QString::fromLatin1(c.named)).size(), 1) << responder.All().toStdString();
    ASSERT_NE(before.find(c.removed), std::string::npos);
    EXPECT_EQ(AllCells(ed->Document()).find(c.removed), std::string::npos);
    EXPECT_TRUE(ed->Modified());
}

INSTANTIATE_TEST_SUITE_P(EveryDeleteCommand, DeleteCommands, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<DeleteCommand>& info) { return std::string(info.param.name); });

} // namespace
