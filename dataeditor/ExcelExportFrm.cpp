/*
 * Asks the user what a spreadsheet export should cover and how depths are given.
 * ExecuteExcelExportFrm builds the dialog, checks the radio buttons that fit the caller's flags,
 * runs it modally and, after OK, turns the checked buttons back into flags. The four export
 * choices also drive the depth group: a change among them runs ExportGrbClick, which enables the
 * group for data exports and greys it for templates.
 */
#include "dataeditor/ExcelExportFrm.h"

#include "dataeditor/ui/ModalRun.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Each group box is the parent of its own radio buttons, and Qt makes buttons with the same parent
// exclusive. The export choice and the depth choice therefore stay independent without a
// QButtonGroup.
TExcelExportFrm::TExcelExportFrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Excel Export"));
    auto* lay = new QVBoxLayout(this);
    auto* exportGrb = new QGroupBox(QStringLiteral("Export"), this);
    auto* el = new QVBoxLayout(exportGrb);
    const char* texts[4] = {"&Template Only (no data)", "&Multiple Logs Template Only (no data)", "&Current Log",
                            "&All Open Logs"};
    for (int i = 0; i < 4; ++i) {
        Choice[i] = new QRadioButton(QString::fromLatin1(texts[i]), exportGrb);
        el->addWidget(Choice[i]);
        // ExportGrbClick uses DepthRb, which is created further down, so no choice may be checked
        // before the constructor has finished.
        connect(Choice[i], &QRadioButton::toggled, this, [this] { ExportGrbClick(); });
    }
    lay->addWidget(exportGrb);
    auto* depthRg = new QGroupBox(QStringLiteral("Depths"), this);
    depthRg->setObjectName(QStringLiteral("DepthRG"));
    auto* dl = new QVBoxLayout(depthRg);
    DepthRb = new QRadioButton(QStringLiteral("&Depth"), depthRg);
    ElevationRb = new QRadioButton(QStringLiteral("&Elevation"), depthRg);
    dl->addWidget(DepthRb);
    dl->addWidget(ElevationRb);
    lay->addWidget(depthRg);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setToolTip(QStringLiteral("Save the current settings and continue."));
    ok->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setToolTip(QStringLiteral("Cancel the current settings."));
    QPushButton* help = NewHelpButton(this, HelpTopic(109));
    help->setToolTip(QStringLiteral("Help on these settings."));
    row->addWidget(ok);
    row->addWidget(close);
    row->addWidget(help);
    lay->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TExcelExportFrm::ExportGrbClick()
{
    const bool data = Choice[2]->isChecked() || Choice[3]->isChecked();
    // The parent of DepthRb is the whole "Depths" box. Disabling it leaves the checked button as
    // it is, so a depth value can still be read for a template.
    DepthRb->parentWidget()->setEnabled(data);
}

bool ExecuteExcelExportFrm(bool& templateOnly, bool& multipleLogs, bool& depth, QWidget* parent)
{
    TExcelExportFrm dlg(parent);
    (templateOnly ? dlg.Choice[0] : dlg.Choice[2])->setChecked(true);
    (depth ? dlg.DepthRb : dlg.ElevationRb)->setChecked(true);
    dlg.ExportGrbClick();
    if (RunModalDialog(dlg) != QDialog::Accepted)
        return false;
    // The four buttons encode two flags: index 0 or 1 means template, index 1 or 3 means multiple.
    // "All Open Logs" (3) thus gives templateOnly false and multipleLogs true.
    templateOnly = dlg.Choice[0]->isChecked() || dlg.Choice[1]->isChecked();
    multipleLogs = dlg.Choice[1]->isChecked() || dlg.Choice[3]->isChecked();
    depth = dlg.DepthRb->isChecked();
    return true;
}
