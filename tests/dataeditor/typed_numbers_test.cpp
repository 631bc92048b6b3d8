// Every number a user types is read by one rule, in both programs: a lone
// '.' or ',' is the decimal point, nothing groups digits, and a character a
// field cannot take is refused visibly (a beep and red text), never dropped
// or read in part. The rule for texts, the integer boxes, the plain number
// edits of the column tools and LAS dialogs, and the column tools as a user
// meets them in the started program.
#include <gtest/gtest.h>

#include "support/EditorInTheProgram.h"

#include "compiledlog/viewer/MainWindowServices.h"
#include "dataeditor/ColumnToolsDlg.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/DataReports.h"
#include "dataeditor/LogEditFrm.h"
#include "designer/LogSettingsFra.h"
#include "foundation/ui/ValidateEdit.h"
#include "foundation/NumberText.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "foundation/ui/NumberFields.h"
#include "foundation/ui/TabForm.h"
#include "platform/Responder.h"
#include "platform/UserLocale.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "support/ModalDriver.h"
#include "support/NumberCellForms.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

struct LocaleScope {
    LocaleScope(QChar decimal, QChar thousands)
    {
        plat::UserLocale l;
        l.decimalSeparator = decimal;
        l.thousandsSeparator = thousands;
        plat::UserLocale::set(l);
    }
    ~LocaleScope() { plat::UserLocale::reset(); }
};

void TypeKeys(QWidget* field, const QString& text)
{
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    for (QChar c : text)
        QTest::keyClick(field, char(c.unicode()));
}

} // namespace

// Texts from fields and cells, in a '.' and in a ',' locale alike.
TEST(TypedNumbers, TextsAreReadByOneRuleInEveryLocale)
{
    const struct {
        const char* text;
        bool reads;
        double value;
    } floats[] = {
        {"1,5", true, 1.5},     {"1.5", true, 1.5},     {"-2,25", true, -2.25}, {" 7 ", true, 7},
        {"1e3", true, 1000},    {"1,234.5", false, 0},  {"1.234,5", false, 0},  {"1,234,567", false, 0},
        {"12 5", false, 0},     {"abc", false, 0},      {"", false, 0},         {"1,5x", false, 0},
    };
    const struct {
        const char* text;
        bool reads;
        int value;
    } ints[] = {
        {"150", true, 150}, {"+12", true, 12}, {"-90", true, -90}, {"1,50", false, 0},
        {"1.000", false, 0}, {"1,5x0", false, 0}, {"2147483648", false, 0}, {"", false, 0},
    };
    for (const QChar decimal : {QLatin1Char('.'), QLatin1Char(',')}) {
        LocaleScope scope(decimal, decimal == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.'));
        for (const auto& c : floats) {
            SCOPED_TRACE(std::string(c.text) + " with decimal " + char(decimal.unicode()));
            double v = 0;
            ASSERT_EQ(TryTextToFloat(QString::fromLatin1(c.text), v), c.reads);
            if (c.reads)
                EXPECT_DOUBLE_EQ(v, c.value);
        }
        for (const auto& c : ints) {
            SCOPED_TRACE(std::string(c.text) + " with decimal " + char(decimal.unicode()));
            int v = 0;
            ASSERT_EQ(TryTextToInt(QString::fromLatin1(c.text), v), c.reads);
            if (c.reads)
                EXPECT_EQ(v, c.value);
        }
        // The cells the editor reads as numbers (SETUP depths, a column's
        // statistics) follow the same rule as the column tools.
        TDataDocument doc;
        doc.Setup()->SetCell(1, 0, QStringLiteral("1,5"));
        doc.Setup()->SetCell(1, 1, QStringLiteral("1.234,5"));
        EXPECT_DOUBLE_EQ(doc.SetupValue(0), 1.5);
        EXPECT_DOUBLE_EQ(doc.SetupValue(1), 0);
        TDataPage page(TPageRole::Data, 8, PageTitles(8), 6);
        page.SetCell(1, 1, QStringLiteral("1,5"));
        page.SetCell(2, 1, QStringLiteral("2.5"));
        page.SetCell(3, 1, QStringLiteral("1,234.5"));
        const TColumnStatistics st = ColumnStatistics(page, 1);
        EXPECT_EQ(st.samples, 2);
        EXPECT_DOUBLE_EQ(st.sum, 4.0);
    }
}

// The integer boxes of both programs (resolutions, angles, counts): a letter
// is refused with a beep and red text; a decimal point is shown as typed and
// red, so that "1,5" is never 15; a number beyond the range, an empty text
// or a decimal stays as typed and red when the field is left (never the old
// value or the bound), and the field says why, naming its bounds.
TEST(TypedNumbers, IntegerBoxesRefuseWhatTheyCannotTakeVisibly)
{
    LocaleScope scope(QLatin1Char('.'), QLatin1Char(','));
    QWidget host;
    auto* ppi = new TIntSpinBox(&host);
    ppi->setRange(1, 2400);
    ppi->setValue(96);
    auto* angle = new TIntSpinBox(&host);
    angle->setRange(-90, 90);
    auto* other = new QLineEdit(&host);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));

    TypeKeys(ppi, QStringLiteral("1,"));
    EXPECT_EQ(ppi->text(), QStringLiteral("1,"));
    EXPECT_TRUE(InputRefused(ppi));
    // "1,5" shows "1,5" in red: the digits are never joined.
    QTest::keyClick(ppi, Qt::Key_5);
    EXPECT_EQ(ppi->text(), QStringLiteral("1,5"));
    EXPECT_TRUE(InputRefused(ppi));
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(ppi->text(), QStringLiteral("1,5")); // left as typed
    EXPECT_TRUE(InputRefused(ppi));
    EXPECT_TRUE(ppi->Refusal().contains(QStringLiteral("not a whole number"))) << ppi->Refusal().toStdString();
    EXPECT_TRUE(ppi->Refusal().contains(QStringLiteral("from 1 to 2400"))) << ppi->Refusal().toStdString();

    TypeKeys(ppi, QStringLiteral("1,"));
    QTest::keyClick(ppi, Qt::Key_Backspace);
    EXPECT_FALSE(InputRefused(ppi)); // corrected
    QTest::keyClick(ppi, Qt::Key_5);
    QTest::keyClick(ppi, Qt::Key_X);
    EXPECT_TRUE(InputRefused(ppi));
    QTest::keyClick(ppi, Qt::Key_0);
    EXPECT_EQ(ppi->text(), QStringLiteral("150"));
    EXPECT_TRUE(InputRefused(ppi));
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(ppi->value(), 150);
    EXPECT_FALSE(InputRefused(ppi));
    EXPECT_TRUE(ppi->Refusal().isEmpty());

    TypeKeys(angle, QStringLiteral("200"));
    EXPECT_EQ(angle->text(), QStringLiteral("200")); // not 20: nothing is dropped
    EXPECT_TRUE(InputRefused(angle));
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(angle->text(), QStringLiteral("200")); // never the bound
    EXPECT_TRUE(InputRefused(angle));
    EXPECT_TRUE(angle->Refusal().contains(QStringLiteral("from -90 to 90"))) << angle->Refusal().toStdString();

    TypeKeys(angle, QStringLiteral("-45"));
    EXPECT_FALSE(InputRefused(angle));
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(angle->value(), -45);

    angle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(angle, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(angle, Qt::Key_Delete);
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(angle->text(), QString());
    EXPECT_TRUE(angle->Refusal().contains(QStringLiteral("empty"))) << angle->Refusal().toStdString();

    // Typed over with the whole number selected, a field with a prefix and
    // a suffix is corrected too.
    auto* size = new TIntSpinBox(&host);
    size->setRange(1, 500);
    size->setPrefix(QStringLiteral("Size = "));
    size->setSuffix(QStringLiteral("%"));
    size->show();
    TypeKeys(size, QStringLiteral("1x"));
    EXPECT_TRUE(InputRefused(size));
    TypeKeys(size, QStringLiteral("20"));
    EXPECT_FALSE(InputRefused(size));
    EXPECT_EQ(size->text(), QStringLiteral("Size = 20%"));

    // Large values are shown without grouping.
    ppi->setRange(0, 2000000);
    ppi->setValue(1234567);
    EXPECT_EQ(ppi->text(), QStringLiteral("1234567"));
}

// The plain number edits of the column tools and the LAS dialogs take one
// decimal point, typed as '.' or ','; a second one, a group separator or a
// letter is refused visibly.
TEST(TypedNumbers, NumberEditsTakeOneDecimalPointAndRefuseTheRest)
{
    LocaleScope scope(QLatin1Char('.'), QLatin1Char(','));
    QWidget host;
    auto* edit = new QLineEdit(&host);
    TakeTypedNumbers(edit);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));

    TypeKeys(edit, QStringLiteral("1,5"));
    EXPECT_EQ(edit->text(), QStringLiteral("1,5"));
    EXPECT_FALSE(InputRefused(edit));
    double v = 0;
    ASSERT_TRUE(TryTextToFloat(edit->text(), v));
    EXPECT_DOUBLE_EQ(v, 1.5);

    TypeKeys(edit, QStringLiteral("1,2.3"));
    EXPECT_EQ(edit->text(), QStringLiteral("1,23"));
    EXPECT_TRUE(InputRefused(edit)); // still red after the "3"
    TypeKeys(edit, QStringLiteral("1,2x"));
    EXPECT_TRUE(InputRefused(edit));

    TypeKeys(edit, QStringLiteral("-0.5e2")); // typed over the whole text
    EXPECT_FALSE(InputRefused(edit));
    EXPECT_EQ(edit->text(), QStringLiteral("-0.5e2"));
    ASSERT_TRUE(TryTextToFloat(edit->text(), v));
    EXPECT_DOUBLE_EQ(v, -50);
}

namespace {

class TypedNumbersInTheEditor : public test::EditorInTheProgram {
protected:
    test::ScopedInteractiveResponder* user = nullptr;

    void ChooseSettings() override
    {
        gLogSettings.ColumnConstant = 0;
        gLogSettings.ColumnDecimals = 2;
    }
    void SetUp() override
    {
        EditorInTheProgram::SetUp();
        if (HasFatalFailure())
            return;
        user = new test::ScopedInteractiveResponder;
    }
    void TearDown() override
    {
        test::DropPendingModalActions();
        delete user;
        user = nullptr;
        plat::SetResponder(&responder);
        EditorInTheProgram::TearDown();
    }
};

} // namespace

// Edit > Columns > Math > Constant on the GAMMA curve, "+", "1,5" typed with
// the keys, OK: every value grows by one and a half, not by fifteen.
TEST_F(TypedNumbersInTheEditor, ColumnMathAddsADecimalCommaConstantAsTyped)
{
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    TDataPage* gamma = ed->Document().FindDataPage(8, QStringLiteral("GAMMA"));
    ASSERT_NE(gamma, nullptr);
    ed->ActivatePage(gamma);
    TDataGrid* grid = ed->CurrentGrid();
    ASSERT_EQ(grid->page(), gamma);
    grid->setFocus();
    grid->setCurrentCell(1, 1);
    const int rows = gamma->LastUsedRow();
    ASSERT_GE(rows, 5);
    std::vector<double> before;
    for (int r = 1; r <= rows; ++r) {
        double v = 0;
        ASSERT_TRUE(TryTextToFloat(gamma->Cell(r, 1), v)) << gamma->Cell(r, 1).toStdString();
        before.push_back(v);
    }

    bool ran = false;
    QString typed;
    test::WhenModalOpens<TMathFrm>([&](TMathFrm* d) {
        ran = true;
        d->activateWindow();
        test::RunUntil([d] { return QApplication::activeWindow() == d; }, 2000);
        d->OperatorCb->setCurrentIndex(0); // "+"
        TypeKeys(d->ConstantEd, QStringLiteral("1,5"));
        typed = d->ConstantEd->text();
        test::ClickButton(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    });
    ASSERT_TRUE(test::ClickMenuPath(window.get(), {QStringLiteral("Edit"), QStringLiteral("Columns"),
                                                   QStringLiteral("Math"), QStringLiteral("Constant")}));
    ASSERT_TRUE(test::RunUntil([&] { return ran && !QApplication::activeModalWidget(); }, 10000));
    EXPECT_EQ(typed, QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(gLogSettings.ColumnConstant, 1.5);
    for (int r = 1; r <= rows; ++r) {
        double v = 0;
        ASSERT_TRUE(TryTextToFloat(gamma->Cell(r, 1), v)) << gamma->Cell(r, 1).toStdString();
        EXPECT_NEAR(v, before[size_t(r - 1)] + 1.5, 0.006) << "row " << r;
    }
}

// Edit > Columns > Math > Constant on the GAMMA curve with "/" and 0, or "*"
// and 1e308 typed with the keys, OK: no row has a result, so OK is refused
// with a message naming the rows, the dialog stays open, and after Cancel the
// curve and the document are as they were.
TEST_F(TypedNumbersInTheEditor, ColumnMathWithoutAResultRefusesBeforeChangingAnything)
{
    const struct {
        const char* what;
        int op;
        const char* constant;
    } cases[] = {{"divide by 0", 3, "0"}, {"multiply beyond the numbers", 2, "1e308"}};
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    TDataPage* gamma = ed->Document().FindDataPage(8, QStringLiteral("GAMMA"));
    ASSERT_NE(gamma, nullptr);
    ed->ActivatePage(gamma);
    TDataGrid* grid = ed->CurrentGrid();
    ASSERT_EQ(grid->page(), gamma);
    const int rows = gamma->LastUsedRow();
    ASSERT_GE(rows, 5);
    QStringList before;
    for (int r = 0; r <= rows; ++r)
        before << gamma->Cell(r, 1);
    ASSERT_FALSE(ed->Modified());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid->setFocus();
        grid->setCurrentCell(1, 1);
        user->messages.clear();
        bool ran = false, stayedOpen = false;
        test::WhenModalOpens<TMathFrm>([&](TMathFrm* d) {
            ran = true;
            d->activateWindow();
            test::RunUntil([d] { return QApplication::activeWindow() == d; }, 2000);
            d->OperatorCb->setCurrentIndex(c.op);
            d->OutputCb->setCurrentIndex(1);
            TypeKeys(d->ConstantEd, QString::fromLatin1(c.constant));
            auto* buttons = d->findChild<QDialogButtonBox*>();
            test::ClickButton(buttons->button(QDialogButtonBox::Ok));
            stayedOpen = d->isVisible();
            test::ClickButton(buttons->button(QDialogButtonBox::Cancel));
        });
        ASSERT_TRUE(test::ClickMenuPath(window.get(), {QStringLiteral("Edit"), QStringLiteral("Columns"),
                                                       QStringLiteral("Math"), QStringLiteral("Constant")}));
        ASSERT_TRUE(test::RunUntil([&] { return ran && !QApplication::activeModalWidget(); }, 10000));
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(user->messages.size(), 1u);
        const QString message = user->messages.front().text;
        EXPECT_TRUE(message.contains(QStringLiteral("rows 1, 2"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Nothing was changed"))) << message.toStdString();
        for (int r = 0; r <= rows; ++r)
            EXPECT_EQ(gamma->Cell(r, 1), before[r]) << "row " << r;
        EXPECT_FALSE(ed->Modified());
    }
}

// Log > Compile a Log in the editor opens the interval dialog; typed with
// the keys, a Scale below its bound is refused naming the bounds as a
// person writes them (never the forty digits of the binary value), and a
// Bottom of Interval equal to the Top is refused by name: the dialog stays
// open, and after Cancel nothing was compiled.
TEST_F(TypedNumbersInTheEditor, TheIntervalDialogRefusesAScaleBelowItsBoundAndAnEmptyInterval)
{
    gLogSettings.CompileUnitInchs = true; // the scale's bounds per inch
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    const struct {
        const char* what;
        std::function<QWidget*(TDepthDLG*)> field;
        std::function<QString(TDepthDLG*)> typed;
        QStringList says;
    } cases[] = {
        {"scale 0", [](TDepthDLG* d) -> QWidget* { return d->LogSettings->ScaleRe; },
         [](TDepthDLG*) { return QStringLiteral("0"); }, {QStringLiteral("Scale: "), QStringLiteral(" to 3E38.")}},
        {"top = bottom", [](TDepthDLG* d) -> QWidget* { return d->BottomRe; }, [](TDepthDLG* d) { return d->TopRe->text(); },
         {QStringLiteral("\"Top of Interval\""), QStringLiteral("the same depth")}},
    };
    static const QRegularExpression longDigits(QStringLiteral("\\d{16,}"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        user->messages.clear();
        bool ran = false, stayedOpen = false;
        test::WhenModalOpens<TDepthDLG>([&](TDepthDLG* d) {
            ran = true;
            d->activateWindow();
            test::RunUntil([d] { return QApplication::activeWindow() == d; }, 2000);
            QWidget* field = c.field(d);
            QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
            TypeKeys(field, c.typed(d));
            test::ClickButton(d->OKBtn);
            stayedOpen = d->isVisible();
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text().remove(QLatin1Char('&')) == QLatin1String("Cancel"))
                    test::ClickButton(b);
        });
        ASSERT_TRUE(test::ClickMenuPath(window.get(), {QStringLiteral("Log"), QStringLiteral("Compile1")}));
        ASSERT_TRUE(test::RunUntil([&] { return ran && !QApplication::activeModalWidget(); }, 10000));
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(user->messages.size(), 1u);
        const QString m = user->messages.front().text;
        for (const QString& s : c.says)
            EXPECT_TRUE(m.contains(s)) << m.toStdString();
        EXPECT_FALSE(longDigits.match(m).hasMatch()) << m.toStdString();
        EXPECT_TRUE(ed->LastCompiledLog().isEmpty());
    }
}

// Edit > Columns > Math > Constant on a curve whose cells hold every form a
// number cell takes, "*" and "0,5" typed with the keys, OK: a cell the rule
// of number cells takes is halved, any other cell is left without a value,
// as the compile reads the same cells.
TEST_F(TypedNumbersInTheEditor, ColumnMathReadsEveryCellByTheRuleOfNumberCells)
{
    const std::vector<QString>& forms = testsupport::NumberCellForms();
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    TDataPage* gamma = ed->Document().FindDataPage(8, QStringLiteral("GAMMA"));
    ASSERT_NE(gamma, nullptr);
    for (size_t i = 0; i < forms.size(); ++i) {
        gamma->SetCell(int(i) + 1, 0, QString::number(-double(i) - 1));
        gamma->SetCell(int(i) + 1, 1, forms[i]);
    }
    ed->ActivatePage(gamma);
    TDataGrid* grid = ed->CurrentGrid();
    ASSERT_EQ(grid->page(), gamma);
    grid->setFocus();
    grid->setCurrentCell(1, 1);
    bool ran = false;
    test::WhenModalOpens<TMathFrm>([&](TMathFrm* d) {
        ran = true;
        d->activateWindow();
        test::RunUntil([d] { return QApplication::activeWindow() == d; }, 2000);
        d->OperatorCb->setCurrentIndex(2); // "*"
        TypeKeys(d->ConstantEd, QStringLiteral("0,5"));
        test::ClickButton(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    });
    ASSERT_TRUE(test::ClickMenuPath(window.get(), {QStringLiteral("Edit"), QStringLiteral("Columns"),
                                                   QStringLiteral("Math"), QStringLiteral("Constant")}));
    ASSERT_TRUE(test::RunUntil([&] { return ran && !QApplication::activeModalWidget(); }, 10000));
    for (size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(forms[i].toStdString());
        const QString out = gamma->Cell(int(i) + 1, 1);
        double v = 0;
        if (ReadNumberCell(forms[i], v)) {
            double got = 0;
            ASSERT_TRUE(ReadNumberCell(out, got)) << out.toStdString();
            EXPECT_NEAR(got, v * 0.5, std::max(0.006, std::fabs(v) * 1e-15)) << out.toStdString();
        } else {
            EXPECT_TRUE(out.trimmed().isEmpty()) << out.toStdString();
        }
    }
}
