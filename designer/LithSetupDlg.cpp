#include "designer/EntitySetupDialogs.h"
#include "designer/SetupPages.h"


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

using namespace setupctl;

// ---- lithology column ----

void AddLithologyPages(TEntitySetupDlg& dlg, TldLithology& l)
{
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    QCheckBox* frame = Check(QStringLiteral("FrameCb"), QStringLiteral("&Frame Column"), dlg);
    main->addRow(frame);
    frame->setChecked(l.border);

    QFormLayout* page = dlg.Page(QStringLiteral("Profile Curve"));
    QCheckBox* profile = Check(QStringLiteral("ProfileCb"), QStringLiteral("Use a curve to create a profile."), dlg);
    page->addRow(profile);
    QGroupBox* box = nullptr;
    QFormLayout* g = Group(page, QStringLiteral("Profile"), &box);
    auto* curve = new QLineEdit;
    curve->setMaxLength(60);
    dlg.AddControl(QStringLiteral("CurveNameEd"), curve);
    g->addRow(QStringLiteral("Curve Name"), curve);
    TJvValidateEdit* minEd = TEntitySetupDlg::FloatEdit();
    TJvValidateEdit* maxEd = TEntitySetupDlg::FloatEdit();
    dlg.AddControl(QStringLiteral("MinValueRE"), minEd);
    dlg.AddControl(QStringLiteral("MaxValueRe"), maxEd);
    g->addRow(QStringLiteral("Min Value"), minEd);
    g->addRow(QStringLiteral("Max. Value"), maxEd);
    QRadioButton* lo2hi = Radio(QStringLiteral("Lo2HiBtn"), QStringLiteral("Low to High"), dlg);
    lo2hi->setToolTip(QStringLiteral("Ascending, from left to right."));
    QRadioButton* hi2lo = Radio(QStringLiteral("Hi2LoBtn"), QStringLiteral("High to Low"), dlg);
    hi2lo->setToolTip(QStringLiteral("Descending, from left to right."));
    QRadioButton* l2r = Radio(QStringLiteral("L2RBtn"), QStringLiteral("Left To Right"), dlg);
    l2r->setToolTip(QStringLiteral("Fill the curve from left to right."));
    QRadioButton* r2l = Radio(QStringLiteral("R2LBtn"), QStringLiteral("Right To Left"), dlg);
    ExclusiveRow(dlg, g, {lo2hi, hi2lo});
    ExclusiveRow(dlg, g, {l2r, r2l});

    profile->setChecked(l.profile);
    curve->setText(l.profileName);
    if (l.profileLeftValue > l.profileRightValue) {
        maxEd->SetValue(l.profileLeftValue);
        minEd->SetValue(l.profileRightValue);
        lo2hi->setChecked(true);
    } else {
        minEd->SetValue(l.profileLeftValue);
        maxEd->SetValue(l.profileRightValue);
        hi2lo->setChecked(true);
    }
    (l.profileLeftToRight ? l2r : r2l)->setChecked(true);
    auto update = [box, profile] { box->setEnabled(profile->isChecked()); };
    QObject::connect(profile, &QCheckBox::toggled, &dlg, update);
    update();

    QTabWidget* pages = dlg.pages();
    QWidget* profilePage = pages->widget(pages->count() - 1);
    dlg.AddCheck([=] {
        if (!profile->isChecked())
            return true;
        if (curve->text().trimmed().isEmpty()) {
            pages->setCurrentWidget(profilePage);
            return TEntitySetupDlg::Refuse(curve, QStringLiteral("The Curve Entity Name can't be blank."));
        }
        if (minEd->Value() >= maxEd->Value()) {
            pages->setCurrentWidget(profilePage);
            return TEntitySetupDlg::Refuse(minEd, QStringLiteral("The maximum value be greater then the minimum value."));
        }
        return true;
    });
    dlg.AddStore([=, &l] {
        l.border = frame->isChecked();
        l.profile = profile->isChecked();
        l.profileName = curve->text().trimmed();
        if (hi2lo->isChecked()) {
            l.profileLeftValue = minEd->Value();
            l.profileRightValue = maxEd->Value();
        } else {
            l.profileLeftValue = maxEd->Value();
            l.profileRightValue = minEd->Value();
        }
        l.profileLeftToRight = l2r->isChecked();
    });
}

