/*
 * Runs two small modal dialogs about the pages of a log: one switches custom page breaks on and
 * sets the depth units per page, the other asks for a page number. Both hold their input to its
 * rule in accept(), before the dialog closes. Those rules are free functions, so they can be used
 * without a dialog. ExecutePageBreaks wraps the first dialog and changes the caller's variables
 * only on OK.
 */
#include "compiledlog/viewer/PageBreakDlg.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/NumberFields.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"

#include "compiledlog/viewer/MainWindowServices.h"
#include "foundation/Messages.h"
#include "foundation/ui/ValidateEdit.h"
#include "foundation/ui/WindowUtils.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

QString CheckUnitsPerPage(bool enabled, double unitsPerPage)
{
    // Written as a negated comparison so that NaN is refused along with 0 and negative numbers.
    // With custom breaks off, the number is not checked.
    if (enabled && !(unitsPerPage > 0))
        return QStringLiteral("The number of depth units per page must be greater than 0.");
    return QString();
}

TFPageBreakDlg::TFPageBreakDlg(QWidget* parent, bool enabled, double unitsPerPage) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Custom Page Length"));
    auto* layout = new QVBoxLayout(this);
    CustomEnableCb = new QCheckBox(QStringLiteral("&Enable Custom Page Breaks"), this);
    layout->addWidget(CustomEnableCb);
    UnitsPerPageGB = new QGroupBox(QStringLiteral("Depth Units Per Page"), this);
    auto* gl = new QHBoxLayout(UnitsPerPageGB);
    UnitsPerPage = new TJvValidateEdit(UnitsPerPageGB);
    UnitsPerPage->SetLoading(true);
    UnitsPerPage->SetDisplayFormat(dfFloat);
    UnitsPerPage->SetDecimalPlaces(9);
    UnitsPerPage->SetTrimDecimals(true);
    UnitsPerPage->SetHasMinValue(true);
    // The bound itself admits 0, which does no harm while custom breaks are off; accept() refuses
    // it once the box is ticked.
    UnitsPerPage->SetMinValue(0);
    UnitsPerPage->SetLoading(false);
    UnitsPerPage->SetValue(unitsPerPage);
    gl->addWidget(UnitsPerPage);
    layout->addWidget(UnitsPerPageGB);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFPageBreakDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFPageBreakDlg::reject);
    // The services are looked up at the click, so the help request goes to whichever object is
    // installed by then.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { MainWindowServices().HelpTopicSearch(HelpTopic(241)); });
    CustomEnableCb->setChecked(enabled);
    // The starting state is applied by hand, because toggled is connected only afterwards and
    // would not fire for a box that stays unticked.
    EnableGroupBoxAndChildren(UnitsPerPageGB, enabled);
    connect(CustomEnableCb, &QCheckBox::toggled, this,
            [this](bool on) { EnableGroupBoxAndChildren(UnitsPerPageGB, on); });
}

void TFPageBreakDlg::accept()
{
    const QString problem = CheckUnitsPerPage(CustomEnableCb->isChecked(), UnitsPerPage->Value());
    if (!problem.isEmpty()) {
        ShowWarning(problem);
        SelectAllAndFocus(UnitsPerPage);
        // Returning without calling QDialog::accept keeps the dialog open for a correction.
        return;
    }
    QDialog::accept();
}

bool ExecutePageBreaks(QWidget* viewer, bool& enabled, double& unitsPerPage)
{
    TFPageBreakDlg dlg(viewer, enabled, unitsPerPage);
    if (viewer)
        dlg.move(viewer->geometry().center() - dlg.rect().center());
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    enabled = dlg.CustomEnableCb->isChecked();
    // Handed back even with the box unticked, so a typed length is not lost. It may then be 0, so
    // callers must look at enabled before dividing by it.
    unitsPerPage = dlg.UnitsPerPage->Value();
    return true;
}

int ClampPageNumber(int typed, int maximum)
{
    // std::clamp needs its lower bound not to exceed the upper, which the inner max ensures when
    // there are no pages. With 5 pages, 7 becomes 5 and 0 becomes 1; with a maximum of 0 the
    // result is 1.
    return std::clamp(typed, 1, std::max(1, maximum));
}

TGotoDLG::TGotoDLG(QWidget* parent, int maximum, int value) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Corvane: Page"));
    SetDialogHelp(this, nullptr, HelpTopic(123));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Go to page:"), this));
    PageSE = new TIntSpinBox(this);
    // The pages there are, as the field's bounds: a number beyond them is
    // shown red as it is typed and OK refuses it by name, so the page shown
    // is the one the field shows.
    PageSE->setRange(1, std::max(1, maximum));
    // Keeps the maximum as it was passed, possibly below 1, for accept() to read back;
    // ClampPageNumber copes with such a value.
    PageSE->setProperty("maximumPage", maximum);
    PageSE->setValue(value);
    row->addWidget(PageSE);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBTN"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TGotoDLG::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TGotoDLG::reject);
    // Enter in the spin edit acts as OK (the default button).
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
}

void TGotoDLG::accept()
{
    // The clamped number is written back into the field, because Value() reads the field after the
    // dialog has closed.
    PageSE->setValue(ClampPageNumber(PageSE->value(), PageSE->property("maximumPage").value<int>()));
    QDialog::accept();
}

int TGotoDLG::Value() const
{
    return PageSE->value();
}
