// The column tools' dialogs and the fill dialogs as a user meets them in the
// started program, opened from the editor's menus: a number field left empty
// or holding no number refuses OK by name and nothing is applied, and Help
// and F1 open the dialog's own section of the shipped help.
#include <gtest/gtest.h>

#include "support/EditorInTheProgram.h"

#include "dataeditor/ColumnToolsDlg.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/DataReports.h"
#include "dataeditor/KeySelectFrm.h"
#include "dataeditor/LasExportFrm.h"
#include "dataeditor/LasImportDlg.h"
#include "dataeditor/LasReader.h"
#include "dataeditor/LogEditFrm.h"
#include "foundation/HelpPages.h"
#include "foundation/Settings.h"
#include "support/FileBytes.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QSet>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

const QString kShippedHelp = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Help/");

// Every cell of the editor's pages, to see that nothing was applied.
QStringList AllCells(TDataDocument& doc)
{
    QStringList cells;
    for (int p = 0; p < doc.PageCount(); ++p) {
        const TDataPage* page = doc.Page(p);
        for (int r = 0; r < page->RowCount(); ++r)
            for (int c = 0; c < page->ColCount(); ++c)
                cells << page->Cell(r, c);
    }
    return cells;
}

// The heading of the section a help address opens, from the shipped page.
QString SectionHeading(const QUrl& url)
{
    const QByteArray html = testsupport::ReadBytes(url.toLocalFile());
    const qsizetype at = html.indexOf("id=\"" + url.fragment().toUtf8() + "\"");
    if (url.fragment().isEmpty() || at < 0)
        return QString();
    const qsizetype start = html.indexOf('>', at) + 1;
    return QString::fromUtf8(html.mid(start, html.indexOf("</h", start) - start));
}

class ColumnDialogs : public test::EditorInTheProgram {
protected:
    test::ScopedInteractiveResponder* user = nullptr;
    QString keptHelp;
    QList<QUrl> opened;

    void ChooseSettings() override
    {
        gLogSettings.ColumnConstant = 2;
        gLogSettings.FilterLowPass = true;
        gLogSettings.FilterLowPassValue = 10;
        gLogSettings.FilterHighPass = false;
    }
    void SetUp() override
    {
        EditorInTheProgram::SetUp();
        if (HasFatalFailure())
            return;
        user = new test::ScopedInteractiveResponder;
        keptHelp = gHelpFolder;
        gHelpFolder = kShippedHelp;
        SetHelpOpener([this](const QUrl& u) {
            opened << u;
            return true;
        });
    }
    void TearDown() override
    {
        test::DropPendingModalActions();
        SetHelpOpener({});
        gHelpFolder = keptHelp;
        delete user;
        user = nullptr;
        plat::SetResponder(&responder);
        EditorInTheProgram::TearDown();
    }
    // The editor on the GAMMA curve page, its first value the current cell.
    TLogEditFrm* openOnGamma()
    {
        TLogEditFrm* ed = openEditor();
        if (!ed)
            return nullptr;
        TDataPage* gamma = ed->Document().FindDataPage(8, QStringLiteral("GAMMA"));
        if (!gamma)
            return nullptr;
        ed->ActivatePage(gamma);
        TDataGrid* grid = ed->CurrentGrid();
        grid->setFocus();
        grid->setCurrentCell(1, 1);
        return ed;
    }
    // Runs `inDialog` on the dialog the menu path opens; false when none
    // opened or it was still open after the action (named in the failure).
};

void ClearField(QLineEdit* field)
{
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
}

QPushButton* Button(QDialog* d, QDialogButtonBox::StandardButton which)
{
    auto* box = d->findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

struct FieldCase {
    QStringList menu;
    QString field; // the name the refusal gives
    std::function<QLineEdit*(QDialog*)> edit;
};

} // namespace

// Each number field emptied, or given a text that is no number, then OK:
// the dialog stays open with the field named in a warning, and Cancel
// leaves every cell and the tool's settings as they were.
TEST_F(ColumnDialogs, AnEmptyOrUnreadableNumberFieldRefusesOkByName)
{
    TLogEditFrm* ed = openOnGamma();
    ASSERT_NE(ed, nullptr);
    const QStringList math = {"Edit", "Columns", "Math", "Constant"};
    const std::vector<FieldCase> cases = {
        {math, "Constant", [](QDialog* d) { return dynamic_cast<TMathFrm*>(d)->ConstantEd; }},
        {{"Edit", "Columns", "Filter"}, "High-Pass/Low-Stop", [](QDialog* d) { return dynamic_cast<TFilterDlg*>(d)->MinEd; }},
        {{"Edit", "Columns", "Resample"}, "Start", [](QDialog* d) { return dynamic_cast<TResampleFrm*>(d)->StartEd; }},
        {{"Edit", "Columns", "Resample"}, "Interval", [](QDialog* d) { return dynamic_cast<TResampleFrm*>(d)->IntervalEd; }},
        {{"Edit", "Fill Depth Column"}, "Starting Value", [](QDialog* d) { return dynamic_cast<TFillDepthFrm*>(d)->StartEd; }},
        {{"Edit", "Fill Depth Column"}, "Ending Value", [](QDialog* d) { return dynamic_cast<TFillDepthFrm*>(d)->EndEd; }},
    };
    const QStringList before = AllCells(ed->Document());
    for (const FieldCase& c : cases) {
        for (const QString typed : {QString(), QStringLiteral("-")}) {
            SCOPED_TRACE((c.menu.join(" > ") + " with \"" + typed + "\"").toStdString());
            user->messages.clear();
            bool stayedOpen = false;
            ASSERT_TRUE(inDialog(c.menu, [&](QDialog* d) {
                QLineEdit* field = c.edit(d);
                ASSERT_NE(field, nullptr);
                ClearField(field);
                for (QChar ch : typed)
                    QTest::keyClick(field, char(ch.unicode()));
                test::ClickButton(Button(d, QDialogButtonBox::Ok));
                QApplication::processEvents();
                stayedOpen = d->isVisible() && QApplication::activeModalWidget() == d;
                EXPECT_TRUE(field->hasFocus());
                test::ClickButton(Button(d, QDialogButtonBox::Cancel));
            }));
            EXPECT_TRUE(stayedOpen);
            ASSERT_EQ(user->messages.size(), 1u);
            EXPECT_TRUE(user->messages.front().text.contains(QStringLiteral("The %1 field").arg(c.field)))
                << user->messages.front().text.toStdString();
            EXPECT_EQ(AllCells(ed->Document()), before);
            EXPECT_FALSE(ed->Modified());
        }
    }
    EXPECT_DOUBLE_EQ(gLogSettings.ColumnConstant, 2);
    EXPECT_DOUBLE_EQ(gLogSettings.FilterLowPassValue, 10);
}

// Help and F1 in each dialog open a shipped section about that dialog: its
// heading is the dialog's title, and the dialog stays open.
TEST_F(ColumnDialogs, HelpAndF1OpenTheDialogsOwnSection)
{
    TLogEditFrm* ed = openOnGamma();
    ASSERT_NE(ed, nullptr);
    const std::vector<QStringList> menus = {
        {"Edit", "Columns", "Math", "Constant"}, {"Edit", "Columns", "Math", "Column"},
        {"Edit", "Columns", "Filter"},           {"Edit", "Columns", "Smooth"},
        {"Edit", "Columns", "Resample"},         {"Edit", "Fill Depth Column"},
    };
    for (const QStringList& menu : menus) {
        SCOPED_TRACE(menu.join(" > ").toStdString());
        opened.clear();
        QString title;
        ASSERT_TRUE(inDialog(menu, [&](QDialog* d) {
            title = d->windowTitle();
            QPushButton* help = Button(d, QDialogButtonBox::Help);
            ASSERT_NE(help, nullptr);
            test::ClickButton(help);
            EXPECT_TRUE(d->isVisible());
            // F1 in the field that has the focus.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_F1);
            EXPECT_TRUE(d->isVisible());
            test::ClickButton(Button(d, QDialogButtonBox::Cancel));
        }));
        ASSERT_EQ(opened.size(), 2) << "Help and F1 each open one page";
        for (const QUrl& u : opened) {
            EXPECT_NE(QFileInfo(u.toLocalFile()).fileName(), QStringLiteral("index.html")) << u.toString().toStdString();
            EXPECT_EQ(SectionHeading(u), title) << u.toString().toStdString();
        }
    }
}

// The keyword picker opened from a lithology cell has a Help button, and F1
// in the text view of a report opens its section.
TEST_F(ColumnDialogs, TheKeywordPickerAndTheTextViewOpenTheirSections)
{
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    TDataPage* lith = nullptr;
    for (int p = 0; p < ed->Document().PageCount() && !lith; ++p)
        if (GridNameToPageType(ed->Document().Page(p)->GridName) == 5)
            lith = ed->Document().Page(p);
    ASSERT_NE(lith, nullptr);
    ed->ActivatePage(lith);
    TDataGrid* grid = ed->CurrentGrid();
    ASSERT_EQ(grid->page(), lith);
    const QRect cell = grid->visualRect(grid->model()->index(0, 2));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(test::RunUntil([] { return gKeySelectFrm && gKeySelectFrm->isVisible(); }, 5000))
        << "the keyword picker did not open";
    QPushButton* help = gKeySelectFrm->findChild<QPushButton*>(QStringLiteral("HelpBtn"));
    ASSERT_NE(help, nullptr);
    opened.clear();
    test::ClickButton(help);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(SectionHeading(opened.front()), QStringLiteral("Lithology Selector"));
    gKeySelectFrm->hide();

    QPointer<TStringListViewFrm> view = ShowStringListView({QStringLiteral("one"), QStringLiteral("two")});
    ASSERT_TRUE(test::RunUntil([&] { return view && view->isVisible(); }, 2000));
    view->activateWindow();
    ASSERT_TRUE(test::RunUntil([&] { return QApplication::activeWindow() == view; }, 2000)) << "the text view is not active";
    opened.clear();
    QTest::keyClick(view->findChild<QPlainTextEdit*>(), Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(SectionHeading(opened.front()), QStringLiteral("Text View"));
    view->close();
}

namespace {

// Clicks the shown button of that text; a failure naming it when there is
// none.
void ClickTexted(QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) {
            test::ClickButton(b);
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString() << " is shown";
}

// A check box or radio button pressed with the space bar, as a user who
// tabs to it does.
void Press(QAbstractButton* button)
{
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
}

void TypeInto(QLineEdit* field, const QString& text)
{
    ClearField(field);
    QTest::keyClicks(field, text);
}

const QByteArray kWell = "~VERSION INFORMATION\r\n VERS. 2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\r\n"
                         " WRAP. NO : ONE LINE PER DEPTH STEP\r\n"
                         "~WELL INFORMATION\r\nSTRT.M 100.0 : START DEPTH\r\nSTOP.M 101.0 : STOP DEPTH\r\n"
                         "STEP.M 0.5 : STEP\r\nNULL. -999.25 : NULL VALUE\r\n"
                         "~CURVE INFORMATION\r\nDEPT.M : DEPTH\r\nGR.GAPI : GAMMA RAY\r\n"
                         "~A\r\n100.0 45.25\r\n100.5 50\r\n101.0 61.125\r\n";

} // namespace

// File > Import > LAS: the depth filter's limits and the custom factor, in
// use and emptied, refuse Next by name on the page that shows them; Cancel
// leaves the document as it was.
TEST_F(ColumnDialogs, TheLasImportRefusesAnEmptyDepthFilterOrFactorByName)
{
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    const QString las = dir.filePath(QStringLiteral("well.las"));
    testsupport::WriteBytes(las, kWell);
    const int pages = ed->Document().PageCount();
    const QStringList before = AllCells(ed->Document());
    QStringList named;
    ASSERT_TRUE(inDialog({"File", "Import", "LAS"}, [&](QDialog* d) {
        auto* w = dynamic_cast<TLASImportDlg*>(d);
        ASSERT_NE(w, nullptr);
        auto* file = w->findChild<QLineEdit*>(QStringLiteral("LASNameEd"));
        auto* maximum = w->findChild<QLineEdit*>(QStringLiteral("MaxEd"));
        auto* factor = w->findChild<QLineEdit*>(QStringLiteral("CustomEd"));
        QCheckBox *filter = nullptr, *convert = nullptr;
        for (QCheckBox* b : w->findChildren<QCheckBox*>()) {
            if (b->text() == QStringLiteral("Filter Depth"))
                filter = b;
            if (b->text() == QStringLiteral("Convert Depth Units"))
                convert = b;
        }
        QRadioButton* custom = nullptr;
        for (QRadioButton* b : w->findChildren<QRadioButton*>())
            if (b->text() == QStringLiteral("Custom"))
                custom = b;
        ASSERT_TRUE(file && maximum && factor && filter && convert && custom);
        TypeInto(file, las);
        ClickTexted(w, QStringLiteral("&Next"));
        ASSERT_EQ(w->CurrentPage(), 1);
        // Every curve ticked with the space bar.
        QTableWidget* curves = w->CurveGrid();
        curves->setFocus();
        for (int r = 1; r < curves->rowCount(); ++r) {
            curves->setCurrentCell(r, 0);
            if (curves->item(r, 0)->checkState() != Qt::Checked)
                QTest::keyClick(curves, Qt::Key_Space);
        }
        ClickTexted(w, QStringLiteral("&Next"));
        ASSERT_EQ(w->CurrentPage(), 2);
        // The filter ticked, its maximum emptied.
        if (!filter->isChecked())
            Press(filter);
        ASSERT_TRUE(filter->isChecked());
        ClearField(maximum);
        ClickTexted(w, QStringLiteral("&Next"));
        EXPECT_EQ(w->CurrentPage(), 2);
        named << (user->messages.empty() ? QString() : user->messages.back().text);
        // The filter off; a custom factor emptied.
        Press(filter);
        if (!convert->isChecked())
            Press(convert);
        Press(custom);
        ASSERT_TRUE(convert->isChecked() && custom->isChecked());
        ClearField(factor);
        ClickTexted(w, QStringLiteral("&Next"));
        EXPECT_EQ(w->CurrentPage(), 2);
        named << (user->messages.empty() ? QString() : user->messages.back().text);
        ClickTexted(w, QStringLiteral("Cancel"));
    }));
    ASSERT_EQ(named.size(), 2);
    EXPECT_TRUE(named[0].contains(QStringLiteral("The Filter Depth Maximum field is empty"))) << named[0].toStdString();
    EXPECT_TRUE(named[1].contains(QStringLiteral("The Custom conversion field is empty"))) << named[1].toStdString();
    EXPECT_EQ(ed->Document().PageCount(), pages);
    EXPECT_EQ(AllCells(ed->Document()), before);
    EXPECT_FALSE(ed->Modified());
}

// File > Export > LAS from 1,5 to -3 with a step of 0,5: the file writes
// every depth below zero (or, with Positive Depth, above it), so depths on
// both sides of 0 would be written twice (-0.5 for 0.5 and for -0.5). OK is
// refused naming the depths, and nothing is written; from 0 to -3 the file
// is written, each depth once.
TEST_F(ColumnDialogs, TheLasExportRefusesDepthsOnBothSidesOfZero)
{
    TLogEditFrm* ed = openOnGamma();
    ASSERT_NE(ed, nullptr);
    const QString out = dir.filePath(QStringLiteral("across.las"));
    for (const char* start : {"1,5", "0"}) {
        SCOPED_TRACE(start);
        user->messages.clear();
        bool stayedOpen = false;
        ASSERT_TRUE(inDialog({"File", "Export", "LAS"}, [&](QDialog* d) {
            auto* w = dynamic_cast<TLASExportFrm*>(d);
            ASSERT_NE(w, nullptr);
            TypeInto(w->LASNameEd, out);
            ClickTexted(w, QStringLiteral("&Next"));
            ASSERT_EQ(w->CurrentPage(), 1);
            TypeInto(w->StartDepthEd, QString::fromLatin1(start));
            TypeInto(w->StopDepthEd, QStringLiteral("-3"));
            TypeInto(w->StepDepthEd, QStringLiteral("0,5"));
            for (int page = 1; page < 3 && w->CurrentPage() == page; ++page)
                ClickTexted(w, QStringLiteral("&Next"));
            ASSERT_EQ(w->CurrentPage(), 3);
            ClickTexted(w, QStringLiteral("OK"));
            stayedOpen = w->isVisible();
            if (stayedOpen)
                ClickTexted(w, QStringLiteral("Cancel"));
        }));
        if (QByteArray(start) == "0") {
            EXPECT_FALSE(stayedOpen);
            ASSERT_TRUE(QFileInfo::exists(out));
            continue;
        }
        EXPECT_TRUE(stayedOpen);
        ASSERT_FALSE(user->messages.empty()) << "the export wrote " << testsupport::ReadBytes(out).toStdString();
        EXPECT_TRUE(user->messages.back().text.contains(QStringLiteral("Starting Depth"))) << user->messages.back().text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // The depths of the file written from 0, each once.
    QStringList depths;
    bool data = false;
    for (const QByteArray& line : testsupport::ReadBytes(out).split('\n')) {
        if (line.startsWith("~A"))
            data = true;
        else if (data && !line.trimmed().isEmpty())
            depths << QString::fromLatin1(line.simplified().split(' ').front());
    }
    EXPECT_EQ(depths.size(), 7) << depths.join(' ').toStdString();
    EXPECT_EQ(depths.size(), QSet<QString>(depths.begin(), depths.end()).size()) << depths.join(' ').toStdString();
}

// File > Export > LAS with fixed column widths, "1,5" typed as a curve's
// Fixed Column Width in the grid: OK is refused naming the column and the
// curve, and nothing is written (the width was dropped for the default);
// "12" is taken.
TEST_F(ColumnDialogs, TheLasExportRefusesAColumnWidthItCannotRead)
{
    TLogEditFrm* ed = openOnGamma();
    ASSERT_NE(ed, nullptr);
    const QString out = dir.filePath(QStringLiteral("widths.las"));
    for (const char* width : {"1,5", "12"}) {
        SCOPED_TRACE(width);
        user->messages.clear();
        bool stayedOpen = false;
        ASSERT_TRUE(inDialog({"File", "Export", "LAS"}, [&](QDialog* d) {
            auto* w = dynamic_cast<TLASExportFrm*>(d);
            ASSERT_NE(w, nullptr);
            TypeInto(w->LASNameEd, out);
            ClickTexted(w, QStringLiteral("&Next"));
            if (!w->FixedColumnWidthCb->isChecked())
                test::ClickButton(w->FixedColumnWidthCb);
            ClickTexted(w, QStringLiteral("&Next"));
            ASSERT_EQ(w->CurrentPage(), 2);
            QTableWidget* grid = w->CurveGrid();
            const int col = grid->columnCount() - 1;
            d->activateWindow();
            test::RunUntil([d] { return QApplication::activeWindow() == d; }, 2000);
            grid->setFocus();
            grid->setCurrentCell(0, col);
            QTest::keyClick(grid, Qt::Key_F2);
            auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_TRUE(edit && grid->isAncestorOf(edit)) << "no editor in the cell";
            QTest::keyClicks(edit, QString::fromLatin1(width));
            QTest::keyClick(edit, Qt::Key_Return);
            test::RunUntil([grid, col] { return grid->item(0, col) != nullptr; }, 2000);
            ASSERT_NE(grid->item(0, col), nullptr);
            ASSERT_EQ(grid->item(0, col)->text(), QString::fromLatin1(width));
            ClickTexted(w, QStringLiteral("&Next"));
            ASSERT_EQ(w->CurrentPage(), 3);
            ClickTexted(w, QStringLiteral("OK"));
            stayedOpen = w->isVisible();
            if (stayedOpen)
                ClickTexted(w, QStringLiteral("Cancel"));
        }));
        if (QByteArray(width) == "12") {
            EXPECT_FALSE(stayedOpen);
            EXPECT_TRUE(QFileInfo::exists(out));
            continue;
        }
        EXPECT_TRUE(stayedOpen);
        ASSERT_FALSE(user->messages.empty()) << "the export wrote " << testsupport::ReadBytes(out).left(300).toStdString();
        EXPECT_TRUE(user->messages.back().text.contains(QStringLiteral("Fixed Column Width"))) << user->messages.back().text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// File > Export > LAS: an emptied Step and a Null Value that is no number
// refuse OK by name and write nothing; a Null Value typed "-999,25" and a
// step "0,5" are written as the numbers they are, and the program's own LAS
// reader reads the file back.
TEST_F(ColumnDialogs, TheLasExportWritesOnlyNumbersItsReaderReadsBack)
{
    TLogEditFrm* ed = openOnGamma();
    ASSERT_NE(ed, nullptr);
    const QString out = dir.filePath(QStringLiteral("out.las"));
    struct Case {
        const char* step;
        const char* null;
        const char* named; // empty: written
    } cases[] = {
        {"", "-999.25", "The Step (Interval) field is empty"},
        {"0,5", "-", "The Null Value field does not hold a number"},
        {"0,5", "", "The Null Value field is empty"},
        {"0,5", "-999,25", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("step \"") + c.step + "\", null \"" + c.null + "\"");
        user->messages.clear();
        bool stayedOpen = false;
        ASSERT_TRUE(inDialog({"File", "Export", "LAS"}, [&](QDialog* d) {
            auto* w = dynamic_cast<TLASExportFrm*>(d);
            ASSERT_NE(w, nullptr);
            TypeInto(w->LASNameEd, out);
            ClickTexted(w, QStringLiteral("&Next"));
            ASSERT_EQ(w->CurrentPage(), 1);
            TypeInto(w->StepDepthEd, QString::fromLatin1(c.step));
            TypeInto(w->NullEd, QString::fromLatin1(c.null));
            for (int page = 1; page < 3 && w->CurrentPage() == page; ++page)
                ClickTexted(w, QStringLiteral("&Next"));
            ASSERT_EQ(w->CurrentPage(), 3);
            ClickTexted(w, QStringLiteral("OK"));
            stayedOpen = w->isVisible();
            if (stayedOpen) {
                EXPECT_EQ(w->CurrentPage(), 1);
                ClickTexted(w, QStringLiteral("Cancel"));
            }
        }));
        if (*c.named) {
            EXPECT_TRUE(stayedOpen);
            EXPECT_FALSE(QFileInfo::exists(out));
            ASSERT_FALSE(user->messages.empty());
            EXPECT_TRUE(user->messages.back().text.contains(QString::fromLatin1(c.named)))
                << user->messages.back().text.toStdString();
            continue;
        }
        ASSERT_TRUE(QFileInfo::exists(out)) << (user->messages.empty() ? "" : user->messages.back().text.toStdString());
        const QByteArray bytes = testsupport::ReadBytes(out);
        EXPECT_TRUE(bytes.contains("-999.25")) << bytes.left(2000).toStdString();
        EXPECT_FALSE(bytes.contains("-999,25"));
        EXPECT_FALSE(bytes.contains("1699999"));
        TLASReader reader;
        QString version;
        QStringList curves, params, well;
        double start = 0, stop = 0;
        int unit = 0;
        bool wrap = false;
        ASSERT_TRUE(reader.ReadHeader(out, version, curves, params, well, stop, start, unit, wrap));
        EXPECT_GE(curves.size(), 2);
        EXPECT_DOUBLE_EQ(std::fabs(reader.Step), 0.5);
    }
}
