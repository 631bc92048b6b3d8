// What a user types into a cell of the data editor reaches the cell: a
// reset of the page under an open cell editor (a command that rereads the
// page, rows appended) takes the editor's text first, and a value confirmed
// with Return or Tab, or left open while a command of the menus runs, is in
// its cell. Driven in the started program, with the keys and the mouse.
#include <gtest/gtest.h>

#include "dataeditor/DataPage.h"
#include "dataeditor/DataPageModel.h"
#include "dataeditor/LogEditFrm.h"
#include "support/EditorInTheProgram.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

class OpenCellEditor : public test::EditorInTheProgram {
public:
    // Edit > Rows > Append clicked, its dialog answered with OK.
    bool appendRowsByTheMenu()
    {
        return inDialog({QStringLiteral("Edit"), QStringLiteral("Rows"), QStringLiteral("Append")}, [](QDialog* d) {
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (test::PlainMenuTitle(b->text()) == QLatin1String("OK")) {
                    test::ClickButton(b);
                    return;
                }
        });
    }

    // The editor on the sample's GAMMA curve, its value cell of page row 3
    // current and a text typed into it: the cell editor it opened, or null.
    QLineEdit* typeIntoCurveCell(const QString& typed)
    {
        ed = openEditor();
        if (!ed)
            return nullptr;
        for (int i = 1; i < ed->Document().PageCount() && !curve; ++i)
            if (ed->Document().Page(i)->Type == 8)
                curve = ed->Document().Page(i);
        if (!curve)
            return nullptr;
        ed->ActivatePage(curve);
        grid = ed->GridOf(curve);
        if (!grid)
            return nullptr;
        grid->scrollTo(grid->model()->index(row - 1, col));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row - 1, col)).center());
        // A character typed into the grid opens the editor with it; the
        // rest goes to the editor.
        QTest::keyClicks(grid, typed.left(1));
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!grid->isEditing() || !line)
            return nullptr;
        QTest::keyClicks(line, typed.mid(1));
        return line->text() == typed ? line : nullptr;
    }
    TLogEditFrm* ed = nullptr;
    TDataPage* curve = nullptr;
    TDataGrid* grid = nullptr;
    const int row = 3, col = 1;
};

} // namespace

// The page reread under an open cell editor (what a command that changed the
// page does): the text typed and not yet confirmed is in its cell, and the
// editor closed with it.
TEST_F(OpenCellEditor, ARereadPageKeepsWhatTheOpenEditorHolds)
{
    const QString typed = QStringLiteral("7531");
    QLineEdit* line = typeIntoCurveCell(typed);
    ASSERT_NE(line, nullptr) << "typing into the curve's cell opened no editor holding " << typed.toStdString();
    ASSERT_NE(curve->Cell(row, col), typed) << "the sample's cell holds the text already";
    grid->pageModel()->reload();
    QCoreApplication::processEvents();
    EXPECT_EQ(curve->Cell(row, col), typed) << "the reset dropped the open editor's text";
    EXPECT_FALSE(grid->isEditing());
    EXPECT_TRUE(ed->Modified());
}

// A value typed into a cell reaches it whichever way the user leaves the
// editor: Return, Tab, or a command of the menus that appends rows (its
// dialog answered with OK) while the editor is still open.
TEST_F(OpenCellEditor, AValueTypedReachesItsCellByEveryWayOut)
{
    struct Way {
        const char* name;
        std::function<void(OpenCellEditor&, QLineEdit*)> leave;
    };
    const Way ways[] = {
        {"Return", [](OpenCellEditor&, QLineEdit* line) { QTest::keyClick(line, Qt::Key_Return); }},
        {"Tab", [](OpenCellEditor&, QLineEdit* line) { QTest::keyClick(line, Qt::Key_Tab); }},
        {"Edit > Rows > Append",
         [](OpenCellEditor& t, QLineEdit*) { EXPECT_TRUE(t.appendRowsByTheMenu()); }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        const QString typed = QStringLiteral("8642");
        QLineEdit* line = typeIntoCurveCell(typed);
        ASSERT_NE(line, nullptr) << "typing into the curve's cell opened no editor holding " << typed.toStdString();
        const int rows = curve->RowCount();
        w.leave(*this, line);
        ASSERT_TRUE(test::RunUntil([this] { return !grid->isEditing(); }, 5000)) << "the editor stayed open";
        EXPECT_EQ(curve->Cell(row, col), typed);
        if (QLatin1String(w.name).startsWith(QLatin1String("Edit")))
            EXPECT_GT(curve->RowCount(), rows) << "the rows were not appended";
        // The next way starts from the sample as it was.
        ed->SetModified(false);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        window = std::make_unique<TQN2007MainFrm>();
        SetMainWindowServices(window.get());
        window->Start();
        ed = nullptr;
        curve = nullptr;
        grid = nullptr;
    }
}
