/*
 * Supplies the parts that text dialogs share: a radio group addressed by item index, a name
 * drop-down that takes the place of the name edit, the frame and font rows, and a step run when a
 * dialog is shown. The helpers register their controls with the dialog and leave ownership to Qt's
 * parent objects and layouts. Callers read the values back in their own store steps, except for
 * the name drop-down, which sees to storing the name itself.
 */
#include "designer/TextSetupParts.h"

#include "foundation/ui/ValidateEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

// ---- radio group ----

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(title, parent)
{
    m_group = new QButtonGroup(this);
    auto* grid = new QGridLayout(this);
    // At least one column, as the next line divides by this number.
    columns = std::max(1, columns);
    // Rounds up: 3 items in 2 columns need 2 rows, which puts item 2 at row 0 of column 1. Without
    // items the row count is 0, but the loop that divides by it never runs.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], this);
        m_group->addButton(r, i);
        // Filled column by column, as a radio group lays out its items.
        grid->addWidget(r, i % rows, i / rows);
    }
}

int TRadioGroup::itemIndex() const
{
    // Gives -1 when nothing is checked, so callers that compute with the index must allow for it.
    return m_group->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    // An index without a button, such as -1, falls through and clears the selection.
    if (QAbstractButton* b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // the buttons are cleared.
    m_group->setExclusive(false);
    for (QAbstractButton* b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
}

QRadioButton* TRadioGroup::button(int index) const
{
    // The cast holds because the constructor puts only radio buttons into the group. An unknown
    // index gives null.
    return static_cast<QRadioButton*>(m_group->button(index));
}

int TRadioGroup::count() const
{
    return int(m_group->buttons().size());
}

TRadioGroup* AddRadioGroup(TEntitySetupDlg& dlg, QFormLayout* form, const QString& key, const QString& title,
                           const QStringList& items, int columns, int index)
{
    auto* g = new TRadioGroup(title, items, columns);
    dlg.AddControl(key, g);
    g->setItemIndex(index);
    // The group is created without a parent; adding the row hands it to the form's widget.
    form->addRow(g);
    return g;
}

// ---- name drop-down ----

namespace {

// The text the drop-down stores into; the name edit stores the entity name.
class TNameHolder : public QObject {
public:
    using QObject::QObject;
    QString name;
};

} // namespace

QComboBox* NameComboInNameRow(TEntitySetupDlg& dlg, const TEntityTypeSet& types)
{
    // Owned by the dialog, so the string that NameCombo is given outlives this function.
    auto* holder = new TNameHolder(&dlg);
    holder->name = dlg.entity().entityName();
    QComboBox* cmb = setupctl::NameCombo(dlg, QStringLiteral("NameCmb"), types, holder->name);
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    auto* edit = qobject_cast<QLineEdit*>(dlg.Control(QStringLiteral("ENTNAME")));
    // Without a name edit nothing else here stores the name, so the drop-down gets its own row at
    // the top and its own store step.
    if (!edit) {
        main->insertRow(0, QStringLiteral("&Name"), cmb);
        dlg.AddStore([&dlg, cmb] { dlg.entity().setEntityName(cmb->currentText().trimmed()); });
        return cmb;
    }
    // Must be fetched before the swap, because the form no longer knows the edit afterwards.
    QWidget* label = main->labelForField(edit);
    // replaceWidget hands back the old layout item, which the caller has to delete. The edit
    // itself survives and is reused below.
    delete main->replaceWidget(edit, cmb);
    const QString name = holder->name;
    // The original edit becomes the combo's own, so what is picked or typed ends up in the control
    // that stores the entity name.
    cmb->setLineEdit(edit);
    SetTypingLimit(edit, 60);
    cmb->setCurrentText(name);
    // The label's shortcut pointed at the bare edit; it now leads to the drop-down.
    if (auto* l = qobject_cast<QLabel*>(label))
        l->setBuddy(cmb);
    return cmb;
}

// ---- fonts, trimming, showing ----

TFrameAndFont AddFrameAndFont(TEntitySetupDlg& dlg, QFormLayout* form, bool border, const TItemFont& font)
{
    TFrameAndFont c;
    c.frame = setupctl::Check(QStringLiteral("FrameCb"), QStringLiteral("F&rame Column"), dlg);
    c.frame->setToolTip(QStringLiteral("Draw a frame around the column."));
    form->addRow(c.frame);
    c.frame->setChecked(border);
    c.font = NamedFontPicker(dlg, QStringLiteral("Button1"), QStringLiteral("FontColorBtn"),
                             QStringLiteral("Change the font settings."), font);
    dlg.AddControl(QStringLiteral("FONT"), c.font);
    form->addRow(c.font);
    return c;
}

namespace {

// Watches a dialog and runs the step on its Show events. The dialog is its parent and deletes it.
class TShowStep : public QObject {
public:
    TShowStep(QDialog& dlg, std::function<void()> step) : QObject(&dlg), m_step(std::move(step))
    {
        dlg.installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o == parent())
            m_step();
        // Returning false lets the dialog handle the event as usual. The step has run by then,
        // since a filter sees the event first.
        return false;
    }

private:
    std::function<void()> m_step;
};

} // namespace

void OnDialogShow(QDialog& dlg, std::function<void()> step)
{
    // The pointer is not kept because the dialog owns the object. The step runs at every showing,
    // so it must bear repeating, and whatever it captures must live as long as the dialog.
    new TShowStep(dlg, std::move(step));
}
