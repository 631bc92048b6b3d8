/*
 * Puts the column tools behind modal dialogs. Each Execute function builds a dialog from the
 * caller's data and runs it; after OK, Apply changes the columns through the functions of
 * ColumnTools, or the fill dialog's values are handed back. In all dialogs but the smoothing one,
 * OK first passes a check, and a refused value keeps the dialog open with the columns untouched.
 * Column math and filtering start from gLogSettings and store their fields there in Apply, so
 * cancelling leaves those settings alone.
 */
#include "dataeditor/ColumnToolsDlg.h"
#include "foundation/ui/NumberFields.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"

#include "dataeditor/ColumnTools.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/ui/ModalRun.h"
#include "dataeditor/ui/NumberFieldCheck.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "platform/UserLocale.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>

namespace {

// A column without cells yields an empty title instead of being skipped, so that an index in a
// combo box is also the index of the column.
QStringList titles(const QList<QStringList>& columns)
{
    QStringList t;
    for (const QStringList& c : columns)
        t << c.value(0);
    return t;
}

QComboBox* columnList(const QList<QStringList>& columns, int current)
{
    auto* cb = new QComboBox;
    cb->addItems(titles(columns));
    // The clamp is needed because column math proposes currentCol + 1, which lies past the end
    // when the last column is current. With no columns the box stays at index -1, which the
    // Compute and Apply methods test for.
    cb->setCurrentIndex(std::clamp(current, 0, std::max(0, int(columns.size()) - 1)));
    return cb;
}

// Columns of a page may differ in length; the longest one sets the number of rows to work on.
qsizetype rowCount(const QList<QStringList>& columns)
{
    qsizetype rows = 0;
    for (const QStringList& c : columns)
        rows = std::max(rows, c.size());
    return rows;
}

// OK, Cancel and Help; Help (and F1 anywhere in the dialog) opens the
// dialog's own help section, and OK runs `accept`, which checks the fields.
QDialogButtonBox* okCancel(QDialog* d, int helpContext, const std::function<void()>& accept)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    // OK is not wired to QDialog::accept, so the dialog stays open unless the passed function
    // closes it. With d as the context object, the connection ends together with the dialog.
    QObject::connect(box, &QDialogButtonBox::accepted, d, accept);
    SetDialogHelp(d, box, helpContext);
    return box;
}

// Unreadable text counts as 0, which cannot be told from a typed 0. The checks therefore look for
// unreadable fields before they use these values.
double number(const QLineEdit* e)
{
    double v = 0;
    return TryTextToFloat(e->text(), v) ? v : 0;
}

// OK: the dialog closes when the check passes; otherwise the message is
// shown and the field it names takes the focus, with nothing applied.
void acceptChecked(QDialog* d, const QString& message, QLineEdit* field)
{
    if (message.isEmpty()) {
        d->accept();
        return;
    }
    // The field can be null: column math between two columns has no text field to blame for a row
    // that cannot be computed.
    RefuseField(message, field);
}

QString userText(double v) { return plat::UserLocale::current().format(v); }

} // namespace

// ---------------------------------------------------------------------------

TMathFrm::TMathFrm(const QList<QStringList>& columns, int currentCol, bool withConstant, QWidget* parent)
    : QDialog(parent), m_withConstant(withConstant), m_columns(columns)
{
    setWindowTitle(QStringLiteral("Column Math"));
    auto* form = new QFormLayout(this);
    FirstCb = columnList(columns, currentCol);
    OperatorCb = new QComboBox;
    // The order must match TColumnOperator, because the index is passed on as the operator: "+" at
    // 0 is coAdd and "/" at 3 is coDivide.
    OperatorCb->addItems({QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/")});
    // A stored setting outside 0 to 3 is pulled into range, so that an operator is always
    // selected.
    OperatorCb->setCurrentIndex(std::clamp(gLogSettings.ColumnOperator, 0, 3));
    SecondCb = columnList(columns, currentCol + 1);
    ConstantEd = new QLineEdit(userText(gLogSettings.ColumnConstant));
    TakeTypedNumbers(ConstantEd);
    OutputCb = columnList(columns, currentCol);
    DecimalsEd = new TIntSpinBox;
    DecimalsEd->setRange(0, 9);
    DecimalsEd->setValue(std::clamp(gLogSettings.ColumnDecimals, 0, 9));
    form->addRow(QStringLiteral("Column"), FirstCb);
    form->addRow(QStringLiteral("Operator"), OperatorCb);
    if (withConstant) {
        form->addRow(QStringLiteral("Constant"), ConstantEd);
        SecondCb->hide();
    } else {
        form->addRow(QStringLiteral("Column"), SecondCb);
        // ConstantEd has to exist in this mode as well, since Check and Compute read it
        // regardless; ColumnMath then replaces its value with the second column's cells.
        ConstantEd->hide();
    }
    form->addRow(QStringLiteral("Output"), OutputCb);
    form->addRow(QStringLiteral("Decimals"), DecimalsEd);
    form->addRow(okCancel(this, kColumnMathHelp, [this] {
        QLineEdit* field = nullptr;
        const QString message = Check(&field);
        acceptChecked(this, message, field);
    }));
}

QString TMathFrm::Check(QLineEdit** field) const
{
    const QString message =
        FirstUnreadableNumberField({{ConstantEd, m_withConstant ? QStringLiteral("Constant") : QString()}}, field);
    if (!message.isEmpty())
        return message;
    // Every row is computed before OK closes the dialog: a row that has no
    // result refuses the operation with nothing changed.
    QList<QStringList> trial = m_columns;
    QList<qsizetype> rows;
    // False alone is no refusal. Columns without numeric operands also give false, but with an
    // empty row list, and then OK still closes the dialog.
    if (!Compute(trial, &rows) && !rows.isEmpty()) {
        if (field)
            *field = m_withConstant ? ConstantEd : nullptr;
        return ColumnMathRefusal(rows, OperatorCb->currentIndex());
    }
    return {};
}

// Works on whichever list it is given, so Check can try the operation on a copy and Apply can run
// the very same steps on the real columns.
bool TMathFrm::Compute(QList<QStringList>& columns, QList<qsizetype>* uncomputable) const
{
    const int out = OutputCb->currentIndex();
    // Index -1 means that a list has no entries. The second column needs no such test, because
    // value() returns an empty list for an index out of range.
    if (out < 0 || out >= columns.size() || FirstCb->currentIndex() < 0)
        return false;
    // The operands are held as separate lists because columns[out], which is written, may be the
    // same column as either of them.
    const QStringList first = columns[FirstCb->currentIndex()];
    const QStringList second = m_withConstant ? QStringList() : columns.value(SecondCb->currentIndex());
    return ColumnMath(first, m_withConstant ? nullptr : &second, number(ConstantEd), OperatorCb->currentIndex(),
                      DecimalsEd->value(), columns[out], rowCount(columns), uncomputable);
}

bool TMathFrm::Apply(QList<QStringList>& columns) const
{
    // The settings are stored before computing, so the choices are remembered even when no row
    // gives a result.
    gLogSettings.ColumnOperator = OperatorCb->currentIndex();
    gLogSettings.ColumnDecimals = DecimalsEd->value();
    // Without a constant the field is hidden, and storing it would replace the remembered constant
    // with one the user never saw.
    if (m_withConstant)
        gLogSettings.ColumnConstant = number(ConstantEd);
    QList<qsizetype> rows;
    const bool computed = Compute(columns, &rows);
    // Check tried the columns as they were when the dialog was built; this warning covers a list
    // that differs from that copy.
    if (!rows.isEmpty())
        ShowWarning(ColumnMathRefusal(rows, OperatorCb->currentIndex()));
    return computed;
}

// ---------------------------------------------------------------------------

TFilterDlg::TFilterDlg(const QList<QStringList>& columns, int currentCol, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Filter Values"));
    auto* form = new QFormLayout(this);
    ColumnCb = columnList(columns, currentCol);
    MinCb = new QCheckBox(QStringLiteral("High-Pass/Low-Stop"));
    MinCb->setToolTip(QStringLiteral("Change values below the minimum."));
    MaxCb = new QCheckBox(QStringLiteral("Low-Pass/High-Stop"));
    MaxCb->setToolTip(QStringLiteral("Change values above the maximum."));
    // The LowPass settings belong to the minimum and the HighPass settings to the maximum,
    // crosswise to the "High-Pass" and "Low-Pass" labels of the check boxes. Apply has to store
    // them with the same pairing.
    MinEd = new QLineEdit(userText(gLogSettings.FilterLowPassValue));
    TakeTypedNumbers(MinEd);
    MaxEd = new QLineEdit(userText(gLogSettings.FilterHighPassValue));
    TakeTypedNumbers(MaxEd);
    MinCb->setChecked(gLogSettings.FilterLowPass);
    MaxCb->setChecked(gLogSettings.FilterHighPass);
    form->addRow(QStringLiteral("Column"), ColumnCb);
    form->addRow(MinCb, MinEd);
    form->addRow(MaxCb, MaxEd);
    form->addRow(okCancel(this, kFilterValuesHelp, [this] { tryAccept(); }));
    connect(MinCb, &QCheckBox::toggled, this, [this] { updateEdits(); });
    connect(MaxCb, &QCheckBox::toggled, this, [this] { updateEdits(); });
    // The boxes were set before their signals were connected, so the fields need this one call to
    // get their first enabled state.
    updateEdits();
}

void TFilterDlg::updateEdits()
{
    MinEd->setEnabled(MinCb->isChecked());
    MaxEd->setEnabled(MaxCb->isChecked());
}

QString TFilterDlg::Check(QLineEdit** field) const
{
    const QString message =
        FirstUnreadableNumberField({{MinEd, MinCb->isChecked() ? QStringLiteral("High-Pass/Low-Stop") : QString()},
                         {MaxEd, MaxCb->isChecked() ? QStringLiteral("Low-Pass/High-Stop") : QString()}},
                        field);
    if (!message.isEmpty())
        return message;
    // Once both texts are readable, a remaining refusal concerns the choice of limits, and the
    // minimum is the field to return to. Setting it before the result is known does no harm, as
    // the field matters only along with a message.
    if (field)
        *field = MinEd;
    return CheckFilterValues(MinCb->isChecked(), number(MinEd), MaxCb->isChecked(), number(MaxEd));
}

void TFilterDlg::tryAccept()
{
    QLineEdit* field = nullptr;
    const QString message = Check(&field);
    // With neither box ticked both fields are disabled and cannot take the focus, so the first
    // check box gets it instead.
    if (!message.isEmpty() && !MinCb->isChecked() && !MaxCb->isChecked()) {
        ShowWarning(message);
        MinCb->setFocus();
        return;
    }
    acceptChecked(this, message, field);
}

void TFilterDlg::Apply(QList<QStringList>& columns) const
{
    gLogSettings.FilterLowPass = MinCb->isChecked();
    gLogSettings.FilterLowPassValue = number(MinEd);
    gLogSettings.FilterHighPass = MaxCb->isChecked();
    gLogSettings.FilterHighPassValue = number(MaxEd);
    const int c = ColumnCb->currentIndex();
    if (c < 0 || c >= columns.size())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The limits go in both as numbers for the comparison and as typed text for the cells: a limit
    // entered as "10" appears as "10", with no decimals added.
    FilterColumn(columns[c], MinCb->isChecked(), number(MinEd), MinEd->text(), MaxCb->isChecked(), number(MaxEd),
                 MaxEd->text());
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------

TSmoothFrm::TSmoothFrm(const QList<QStringList>& columns, int currentCol, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Smooth Curve"));
    auto* form = new QFormLayout(this);
    ColumnCb = columnList(columns, currentCol);
    SizeCb = new QComboBox;
    SizeCb->addItems({QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("9")});
    OutputCb = columnList(columns, currentCol);
    DecimalsEd = new TIntSpinBox;
    DecimalsEd->setRange(0, 9);
    form->addRow(QStringLiteral("Column"), ColumnCb);
    form->addRow(QStringLiteral("Filter Size"), SizeCb);
    form->addRow(QStringLiteral("Output"), OutputCb);
    form->addRow(QStringLiteral("Decimals"), DecimalsEd);
    // No check is needed here: the inputs are lists and a spin box limited to 0 to 9, so no
    // unreadable value can be entered.
    form->addRow(okCancel(this, kSmoothCurveHelp, [this] { accept(); }));
}

bool TSmoothFrm::Apply(QList<QStringList>& columns) const
{
    const int c = ColumnCb->currentIndex();
    const int out = OutputCb->currentIndex();
    if (c < 0 || out < 0 || c >= columns.size() || out >= columns.size())
        return false;
    QStringList result;
    // The list index maps to the window as 0 to 3, 1 to 5, 2 to 7 and 3 to 9, so the entries of
    // SizeCb must keep this order. Passing the output column's own title keeps its heading when
    // the whole column is replaced.
    if (!SmoothColumn(columns[c], rowCount(columns), 2 * SizeCb->currentIndex() + 3, DecimalsEd->value(),
                      columns[out].value(0), result))
        return false;
    columns[out] = result;
    return true;
}

// ---------------------------------------------------------------------------

TResampleFrm::TResampleFrm(const QList<QStringList>& columns, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Resample Data"));
    auto* form = new QFormLayout(this);
    double start = 0;
    // The first data row's depth is proposed as the start, or 0 when that cell holds no number.
    if (!columns.isEmpty() && !CellNumber(columns[0], 1, start))
        start = 0;
    StartEd = new QLineEdit(userText(start));
    TakeTypedNumbers(StartEd);
    IntervalEd = new QLineEdit(userText(1));
    TakeTypedNumbers(IntervalEd);
    DecimalsEd = new TIntSpinBox;
    DecimalsEd->setRange(0, 9);
    DecimalsEd->setValue(2);
    auto* method = new QGroupBox(QStringLiteral("Method"));
    auto* mv = new QVBoxLayout(method);
    InterpolationRb = new QRadioButton(QStringLiteral("&Interpolation - Weighted Averages"));
    ClosestRb = new QRadioButton(QStringLiteral("&Closest Point"));
    InterpolationRb->setChecked(true);
    mv->addWidget(InterpolationRb);
    mv->addWidget(ClosestRb);
    form->addRow(QStringLiteral("Start"), StartEd);
    form->addRow(QStringLiteral("Interval"), IntervalEd);
    form->addRow(QStringLiteral("Decimal Places"), DecimalsEd);
    form->addRow(method);
    form->addRow(okCancel(this, kResampleDataHelp, [this] {
        QLineEdit* field = nullptr;
        const QString message = Check(&field);
        acceptChecked(this, message, field);
    }));
}

QString TResampleFrm::Check(QLineEdit** field) const
{
    const QString message =
        FirstUnreadableNumberField({{StartEd, QStringLiteral("Start")}, {IntervalEd, QStringLiteral("Interval")}}, field);
    if (!message.isEmpty())
        return message;
    // Stricter than ResampleColumns, which takes the magnitude of the interval: -1 is refused
    // here, although the function itself would use it as 1.
    if (!(number(IntervalEd) > 0)) {
        if (field)
            *field = IntervalEd;
        return QStringLiteral("The interval cannot be 0.");
    }
    return QString();
}

bool TResampleFrm::Apply(QList<QStringList>& columns, bool intervalPage) const
{
    // The row count depends on the data as well as the fields, so the limit and the confirmation
    // come only now, after the dialog has closed. A refusal there returns false and leaves the
    // columns unchanged.
    return ResampleColumns(columns, intervalPage, number(StartEd), number(IntervalEd), DecimalsEd->value(),
                           ClosestRb->isChecked(), kMaxPageRows, ConfirmRowCount);
}

// ---------------------------------------------------------------------------

TFillDepthFrm::TFillDepthFrm(double start, double end, const QString& kindWord, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Fill ") + kindWord + QStringLiteral(" Column"));
    // Must be set before okCancel below, which takes the value for the Help button. The word is
    // compared without regard to case; anything but "Depth" gets the second topic.
    HelpContext = kindWord.compare(QLatin1String("Depth"), Qt::CaseInsensitive) == 0 ? HelpTopic(112) : HelpTopic(113);
    auto* form = new QFormLayout(this);
    StartEd = new QLineEdit(userText(start));
    TakeTypedNumbers(StartEd);
    EndEd = new QLineEdit(userText(end));
    TakeTypedNumbers(EndEd);
    IntervalEd = new QLineEdit(userText(5));
    TakeTypedNumbers(IntervalEd);
    DecimalsEd = new TIntSpinBox;
    DecimalsEd->setRange(0, 9);
    form->addRow(QStringLiteral("Starting Value :"), StartEd);
    form->addRow(QStringLiteral("Ending Value :"), EndEd);
    form->addRow(QStringLiteral("Interval :"), IntervalEd);
    form->addRow(QStringLiteral("Decimals :"), DecimalsEd);
    form->addRow(okCancel(this, HelpContext, [this] {
        QLineEdit* field = nullptr;
        const QString message = Check(&field);
        acceptChecked(this, message, field);
    }));
}

double TFillDepthFrm::StartValue() const { return number(StartEd); }
double TFillDepthFrm::EndValue() const { return number(EndEd); }
double TFillDepthFrm::Interval() const { return number(IntervalEd); }

QString TFillDepthFrm::Check(QLineEdit** field) const
{
    const QString message = FirstUnreadableNumberField({{StartEd, QStringLiteral("Starting Value")},
                                             {EndEd, QStringLiteral("Ending Value")},
                                             {IntervalEd, QStringLiteral("Interval")}},
                                            field);
    if (!message.isEmpty())
        return message;
    // Follows the order of the tests in CheckFillValues, so that message and focus agree. With
    // start 5, end 5 and interval 0 the equal values are reported first and StartEd is chosen. A
    // change of order there needs the same change here.
    if (field)
        *field = StartValue() == EndValue() ? StartEd : IntervalEd;
    return CheckFillValues(StartValue(), EndValue(), Interval());
}

// ---------------------------------------------------------------------------

bool ExecuteColumnMath(QList<QStringList>& columns, int currentCol, bool withConstant, QWidget* parent)
{
    TMathFrm dlg(columns, currentCol, withConstant, parent);
    // Apply runs only after OK, because && stops at a cancelled dialog. False therefore covers
    // both a cancel and an operation that computed nothing.
    return RunModalDialog(dlg) == QDialog::Accepted && dlg.Apply(columns);
}

bool ExecuteFilter(QList<QStringList>& columns, int currentCol, QWidget* parent)
{
    TFilterDlg dlg(columns, currentCol, parent);
    if (RunModalDialog(dlg) != QDialog::Accepted)
        return false;
    dlg.Apply(columns);
    // True means that OK was pressed, even if no value lay outside the limits, since Apply does
    // not pass on the number of changed cells.
    return true;
}

bool ExecuteSmooth(QList<QStringList>& columns, int currentCol, QWidget* parent)
{
    TSmoothFrm dlg(columns, currentCol, parent);
    return RunModalDialog(dlg) == QDialog::Accepted && dlg.Apply(columns);
}

bool ExecuteResample(QList<QStringList>& columns, bool intervalPage, QWidget* parent)
{
    TResampleFrm dlg(columns, parent);
    return RunModalDialog(dlg) == QDialog::Accepted && dlg.Apply(columns, intervalPage);
}

// The start and end serve as proposals and as results, while interval and decimals are results
// only: the dialog proposes an interval of 5 by itself. On cancel the four arguments keep their
// values.
bool ExecuteFillDialog(double& start, double& end, double& interval, const QString& kindWord, int& decimals,
                       QWidget* parent)
{
    TFillDepthFrm dlg(start, end, kindWord, parent);
    if (RunModalDialog(dlg) != QDialog::Accepted)
        return false;
    start = dlg.StartValue();
    end = dlg.EndValue();
    interval = dlg.Interval();
    decimals = dlg.DecimalsEd->value();
    return true;
}
