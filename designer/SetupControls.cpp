#include "designer/SetupControls.h"
#include "designer/EntitySetupDialogs.h"
#include "designer/Controller.h"

#include "design/BarGraphColumns.h"
#include "design/BodyLines.h"
#include "design/CurveColumns.h"
#include "design/DesignGlobals.h"
#include "design/EntityFactory.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"
#include "foundation/Messages.h"
#include "foundation/Pictures.h"
#include "platform/Responder.h"
#include "design/LithologyColumns.h"
#include "design/SymbolColumns.h"
#include "design/TextColumns.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <cfenv>
#include <cmath>
#include <map>

namespace setupctl {

QRadioButton* Radio(const QString& key, const QString& text, TEntitySetupDlg& dlg)
{
    auto* r = new QRadioButton(text);
    dlg.AddControl(key, r);
    return r;
}

QCheckBox* Check(const QString& key, const QString& text, TEntitySetupDlg& dlg)
{
    auto* c = new QCheckBox(text);
    dlg.AddControl(key, c);
    return c;
}

// Exclusive buttons side by side in one row of a form; ids 0, 1, ...
QButtonGroup* ExclusiveRow(TEntitySetupDlg& dlg, QFormLayout* form, std::initializer_list<QRadioButton*> buttons)
{
    auto* grp = new QButtonGroup(&dlg);
    auto* row = new QWidget;
    auto* hl = new QHBoxLayout(row);
    hl->setContentsMargins(0, 0, 0, 0);
    int id = 0;
    for (QRadioButton* b : buttons) {
        grp->addButton(b, id++);
        hl->addWidget(b);
    }
    hl->addStretch();
    form->addRow(row);
    return grp;
}

// A group box laid out as a form, added as a row of a page.
QFormLayout* Group(QFormLayout* page, const QString& title, QGroupBox** box)
{
    auto* g = new QGroupBox(title);
    auto* f = new QFormLayout(g);
    page->addRow(g);
    if (box)
        *box = g;
    return f;
}

// Radio buttons of one choice in a group box, with ids 0, 1, ...; the
// button of `current` is checked (none when it is out of range).
QButtonGroup* Choice(TEntitySetupDlg& dlg, QFormLayout* page, const QString& title,
                     std::initializer_list<std::pair<const char*, const char*>> buttons, int current)
{
    QFormLayout* g = Group(page, title);
    auto* group = new QButtonGroup(&dlg);
    int id = 0;
    for (const auto& [name, text] : buttons) {
        QRadioButton* r = Radio(QString::fromLatin1(name), QString::fromLatin1(text), dlg);
        group->addButton(r, id);
        r->setChecked(id == current);
        g->addRow(r);
        ++id;
    }
    return group;
}

// The "&Scaling" controls of a value scale: "&Logarithmic", the smaller
// and the larger value, the cycle buttons and the direction. In logarithmic
// mode the maximum is read only and kept whole decades above the minimum.
// Apply stores left and right edge values by the direction and the linear
// flag. Returns the logarithmic check box.
QCheckBox* AddScaling(TEntitySetupDlg& dlg, QFormLayout* g, double& left, double& right, bool& linear,
                      const QString& lowHighHint, const QString& highLowHint)
{
    QCheckBox* log = Check(QStringLiteral("LogarithmicCb"), QStringLiteral("&Logarithmic"), dlg);
    log->setToolTip(QStringLiteral("Log 10"));
    g->addRow(log);
    TJvValidateEdit* minEd = TEntitySetupDlg::FloatEdit();
    TJvValidateEdit* maxEd = TEntitySetupDlg::FloatEdit();
    dlg.AddControl(QStringLiteral("MinValueRE"), minEd);
    dlg.AddControl(QStringLiteral("MaxValueRe"), maxEd);
    auto* up = new QToolButton;
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton;
    down->setArrowType(Qt::DownArrow);
    auto* cycles = new QWidget;
    cycles->setObjectName(QStringLiteral("CyclesSb"));
    cycles->setToolTip(QStringLiteral("Increase or decrease the number of logarithmic cycles."));
    auto* cl = new QHBoxLayout(cycles);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(up);
    cl->addWidget(down);
    auto* maxRow = new QWidget;
    auto* ml = new QHBoxLayout(maxRow);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->addWidget(maxEd);
    ml->addWidget(cycles);
    g->addRow(QStringLiteral("Min. Value"), minEd);
    g->addRow(QStringLiteral("Max. Value"), maxRow);
    QRadioButton* lowHigh = Radio(QStringLiteral("LowHighBtn"), QStringLiteral("Low to High Values"), dlg);
    lowHigh->setToolTip(lowHighHint);
    QRadioButton* highLow = Radio(QStringLiteral("HighLowBtn"), QStringLiteral("High to Low Values"), dlg);
    highLow->setToolTip(highLowHint);
    ExclusiveRow(dlg, g, {lowHigh, highLow});
    // The "Min. Value" edit shows the smaller number; the direction says
    // which end lies at the left edge.
    if (left > right) {
        highLow->setChecked(true);
        minEd->SetValue(right);
        maxEd->SetValue(left);
    } else {
        lowHigh->setChecked(true);
        minEd->SetValue(left);
        maxEd->SetValue(right);
    }
    log->setChecked(!linear);

    auto setLog = [=] {
        cycles->setVisible(log->isChecked());
        maxEd->setReadOnly(log->isChecked());
        if (!log->isChecked())
            return;
        double mn = minEd->Value(), mx = maxEd->Value();
        LogScaleRange(mn, mx);
        minEd->SetValue(mn);
        maxEd->SetValue(mx);
    };
    QObject::connect(log, &QCheckBox::toggled, &dlg, setLog);
    QObject::connect(up, &QToolButton::clicked, &dlg, [maxEd] { maxEd->SetValue(maxEd->Value() * 10.0); });
    QObject::connect(down, &QToolButton::clicked, &dlg, [maxEd] { maxEd->SetValue(maxEd->Value() / 10.0); });
    QObject::connect(minEd, &QLineEdit::editingFinished, &dlg, [=] {
        if (log->isChecked())
            setLog();
    });
    setLog();
    dlg.AddStore([=, &left, &right, &linear] {
        if (lowHigh->isChecked())
            left = minEd->Value(), right = maxEd->Value();
        else
            left = maxEd->Value(), right = minEd->Value();
        linear = !log->isChecked();
    });
    return log;
}


QStringList EntityNamesOfTypes(TDesignSection canvas, const TEntityTypeSet& types)
{
    TldController* c = TldController::Editing();
    if (!c)
        return {};
    return c->EntityNamesOfTypes(c->view(int(canvas)), types);
}

namespace {

// Adds the typed text to the list as the list drops down.
class TNameCombo : public QComboBox {
public:
    void showPopup() override
    {
        const QString t = currentText();
        if (!t.isEmpty() && findText(t, Qt::MatchFixedString) < 0)
            addItem(t);
        QComboBox::showPopup();
    }
};

} // namespace

QComboBox* NameCombo(TEntitySetupDlg& dlg, const QString& key, const TEntityTypeSet& types, QString& name,
                     std::optional<TDesignSection> canvas)
{
    auto* cmb = new TNameCombo;
    cmb->setEditable(true);
    cmb->setInsertPolicy(QComboBox::NoInsert);
    SetTypingLimit(cmb->lineEdit(), 60);
    cmb->addItems(EntityNamesOfTypes(canvas.value_or(dlg.entity().section()), types));
    if (!name.isEmpty() && cmb->findText(name, Qt::MatchFixedString) < 0)
        cmb->addItem(name);
    cmb->setCurrentText(name);
    dlg.AddControl(key, cmb);
    dlg.AddStore([cmb, &name] { name = cmb->currentText(); });
    return cmb;
}

} // namespace setupctl
