// "Lith Column Setup": the column's data item picked from the names of the
// section's lithology and description columns, its position and frame, and
// the profile curve that shapes the column.

#include "designer/SetupPages.h"

#include "design/LithologyColumns.h"
#include "foundation/ui/ValidateEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

using namespace setupctl;

namespace {

// The entity-name box: typed text that is not in the list joins it when the
// list drops down and when the user leaves the box.
class TEntNamesCombo : public QComboBox {
public:
    void AddTypedName()
    {
        const QString t = currentText();
        // Matching ignores case, so typing "lith 1" when "Lith 1" is listed adds nothing; an empty
        // box adds nothing either.
        if (!t.isEmpty() && findText(t, Qt::MatchFixedString) < 0)
            addItem(t);
    }
    void showPopup() override
    {
        // Before the base class opens the list, so the typed name is already in it.
        AddTypedName();
        QComboBox::showPopup();
    }
};

} // namespace

// Builds the Main and Profile Curve pages on dlg, fills them from l, then registers the checks and
// the store. An edit registered as ENTNAME is looked up first and moved into the combo; without
// one the combo keeps the edit that setEditable gave it.
void AddLithologyPages(TEntitySetupDlg& dlg, TldLithology& l)
{
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    // The name edit the dialog was built with becomes the edit of the name
    // box, in the group "&Name".
    auto* nameEd = qobject_cast<QLineEdit*>(dlg.Control(QStringLiteral("ENTNAME")));
    auto* names = new TEntNamesCombo;
    names->setEditable(true);
    names->setInsertPolicy(QComboBox::NoInsert);
    if (nameEd) {
        // Stays -1 when the edit is not in this form, and then no row is removed.
        int row = -1;
        QFormLayout::ItemRole role;
        main->getWidgetPosition(nameEd, &row, &role);
        if (row >= 0) {
            // takeRow, unlike removeRow, deletes no widget, so the edit survives while its old
            // label and both layout items have to be deleted here.
            const QFormLayout::TakeRowResult taken = main->takeRow(row);
            if (taken.labelItem) {
                delete taken.labelItem->widget();
                delete taken.labelItem;
            }
            delete taken.fieldItem; // the layout item only; the edit lives on
        }
        // The combo takes ownership of the edit and drops its own one, so the typing limit and the
        // editingFinished connection below have to come after this.
        names->setLineEdit(nameEd);
    }
    SetTypingLimit(names->lineEdit(), 60);
    names->addItems(EntityNamesOfTypes(l.section(), TEntityTypeSet{etLithology, etDescription}));
    const QString own = l.entityName();
    if (!own.isEmpty() && names->findText(own, Qt::MatchFixedString) < 0)
        names->addItem(own);
    // The other branch sets the text alone. That is enough because the check and the store read
    // currentText(), not the index.
    if (names->count() > 0 && names->itemText(0) == own)
        names->setCurrentIndex(0);
    else
        names->setEditText(own);
    dlg.AddControl(QStringLiteral("EntNamesCmb"), names);
    QObject::connect(names->lineEdit(), &QLineEdit::editingFinished, names, [names] { names->AddTypedName(); });
    Group(main, QStringLiteral("&Name"))->addRow(names);

    const TColumnEdges edges =
        AddColumnEdges(dlg, Group(main, QStringLiteral("&Position")), QStringLiteral("LeftEd"), QStringLiteral("RightEd"));

    QCheckBox* frame = Check(QStringLiteral("FrameCb"), QStringLiteral("&Frame Column"), dlg);
    Group(main, QStringLiteral("&Options"))->addRow(frame);
    frame->setChecked(l.border);

    QFormLayout* page = dlg.Page(QStringLiteral("Profile Curve"));
    QCheckBox* profile = Check(QStringLiteral("ProfileCb"), QStringLiteral("Use a curve to create a profile."), dlg);
    page->addRow(profile);
    QGroupBox* box = nullptr;
    QFormLayout* g = Group(page, QStringLiteral("Profile"), &box);
    dlg.AddControl(QStringLiteral("ProfileGB"), box);
    auto* curve = new QLineEdit;
    SetTypingLimit(curve, 60);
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
    // Each pair needs a group of its own: Qt makes radio buttons with the same parent exclude one
    // another, so without the groups choosing a fill side would clear the choice of value order.
    ExclusiveRow(dlg, g, {lo2hi, hi2lo});
    ExclusiveRow(dlg, g, {l2r, r2l});

    profile->setChecked(l.profile);
    curve->setText(l.profileName);
    // Min Value receives the smaller number whichever side it came from and the radio button keeps
    // the side, so left 150 and right 0 load as 0 and 150 and are stored as 150 and 0 again.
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
    // toggled fires on a change only, so a check box that starts out cleared needs this call to
    // disable the group.
    update();

    dlg.AddCheck([names] {
        // Typed text joins the list before the test; a name of spaces alone counts as blank.
        names->AddTypedName();
        return !names->currentText().trimmed().isEmpty() ||
               TEntitySetupDlg::Refuse(names, QStringLiteral("The Entity Name can't be blank."), false);
    });
    dlg.AddCheck([edges] {
        return edges.left->Value() >= 0 || TEntitySetupDlg::Refuse(edges.left, QStringLiteral("The left edge must be greater than 0."));
    });
    AddEdgeOrderCheck(dlg, edges);
    // An unused profile needs neither its curve nor a rising range.
    dlg.AddCheck([=] {
        if (!profile->isChecked())
            return true;
        if (curve->text().trimmed().isEmpty())
            return TEntitySetupDlg::Refuse(curve, QStringLiteral("The Curve Entity Name can't be blank."));
        // Equal values are refused too, since the range would have no width.
        if (minEd->Value() >= maxEd->Value())
            return TEntitySetupDlg::Refuse(minEd, QStringLiteral("The maximum value be greater then the minimum value."));
        return true;
    });
    // Widget pointers are copied, but l is held by reference, so the column has to outlive the
    // dialog's use of this store.
    dlg.AddStore([=, &l] {
        l.setEntityName(names->currentText().trimmed());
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

