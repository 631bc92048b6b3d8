#include "foundation/ui/DialogFields.h"

#include "foundation/Messages.h"
#include "foundation/OneLineText.h"
#include "foundation/ui/NumberFields.h"
#include "foundation/ui/ValidateEdit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QValidator>

#include <algorithm>

namespace {

// A number spin box of Qt's own (the colour chooser's, the print dialog's),
// not one of the programs' number fields, which do all of this themselves,
// nor the editor of a list's cell, which its view looks after.
const QAbstractSpinBox* QtsOwnSpinBox(const QObject* o)
{
    const QAbstractSpinBox* box = qobject_cast<const QSpinBox*>(o);
    if (!box)
        box = qobject_cast<const QDoubleSpinBox*>(o);
    if (!box || dynamic_cast<const TIntSpinBox*>(box) || dynamic_cast<const TRealSpinBox*>(box))
        return nullptr;
    const QWidget* viewport = box->parentWidget();
    if (viewport && qobject_cast<const QAbstractItemView*>(viewport->parentWidget()))
        return nullptr;
    return box;
}

// What is wrong with the text of a spin box of Qt's own: it holds a number
// it can take, or it holds none (emptied, a lone sign), which Qt would put
// back to its old number without a word when the focus leaves it.
TNumberFault QtsSpinBoxFault(const QAbstractSpinBox* box)
{
    if (box->isReadOnly() || box->hasAcceptableInput())
        return TNumberFault::None;
    return box->text().trimmed().isEmpty() ? TNumberFault::Empty : TNumberFault::NotANumber;
}

QString QtsSpinBoxRefusal(const QAbstractSpinBox* box)
{
    const TNumberFault fault = QtsSpinBoxFault(box);
    if (fault == TNumberFault::None)
        return {};
    QString takes = QStringLiteral("a number");
    if (auto* i = qobject_cast<const QSpinBox*>(box))
        takes = NumberFieldTakes(true, i->minimum(), i->maximum());
    else if (auto* d = qobject_cast<const QDoubleSpinBox*>(box))
        takes = NumberFieldTakes(false, d->minimum(), d->maximum());
    return NumberFieldRefusal(fault, box->text(), takes);
}

// A key typed into a spin box of Qt's own, which drops a key it cannot take
// without a word: the refusal is marked as the programs' fields mark it, and
// until the text is corrected the keys after it are refused too, so that
// digits never join across a dropped one ("1,5" never becomes 15). True
// when the key is to be refused here.
bool RefusedKey(QAbstractSpinBox* box, const QKeyEvent* k)
{
    auto* edit = box->findChild<QLineEdit*>();
    const QString typed = k->text();
    if (!edit || box->isReadOnly())
        return false;
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) {
        ClearRefusedInput(box);
        return false;
    }
    if (typed.size() != 1 || !typed.at(0).isPrint() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // (A key typed over an empty text joins nothing.)
    if (InputRefused(box) && !edit->text().isEmpty() && !CorrectsRefusedText(edit, k)) {
        MarkRefusedInput(box);
        return true;
    }
    // The text the key would make, as the spin box's own check sees it.
    QString text = edit->text();
    int pos = edit->cursorPosition();
    if (edit->hasSelectedText()) {
        pos = edit->selectionStart();
        text.remove(pos, edit->selectedText().size());
    }
    text.insert(pos, typed);
    ++pos;
    if (box->validate(text, pos) == QValidator::Invalid) {
        MarkRefusedInput(box);
        return true;
    }
    ClearRefusedInput(box);
    return false;
}

} // namespace

QString NumberFieldRefusal(const QWidget* field)
{
    if (!field || !field->isEnabled())
        return {};
    if (auto* q = QtsOwnSpinBox(field))
        return QtsSpinBoxRefusal(q);
    if (auto* i = dynamic_cast<const TIntSpinBox*>(field))
        return i->isReadOnly() ? QString() : i->Refusal();
    if (auto* r = dynamic_cast<const TRealSpinBox*>(field))
        return r->isReadOnly() ? QString() : r->Refusal();
    if (auto* v = dynamic_cast<const TJvValidateEdit*>(field))
        return v->isReadOnly() ? QString() : v->Refusal();
    if (auto* c = dynamic_cast<const TIntComboBox*>(field))
        return c->Refusal();
    return {};
}

namespace {

// What is wrong with a field that cannot be applied (None when it can).
TNumberFault RefusedFault(const QWidget* field)
{
    if (NumberFieldRefusal(field).isEmpty())
        return TNumberFault::None;
    if (auto* i = dynamic_cast<const TIntSpinBox*>(field))
        return i->fault();
    if (auto* r = dynamic_cast<const TRealSpinBox*>(field))
        return r->fault();
    if (auto* v = dynamic_cast<const TJvValidateEdit*>(field))
        return v->fault();
    if (auto* c = dynamic_cast<const TIntComboBox*>(field))
        return c->fault();
    if (auto* q = QtsOwnSpinBox(field))
        return QtsSpinBoxFault(q);
    return TNumberFault::None;
}

bool Refused(const QWidget* field, TFieldCheck which)
{
    if (which == TFieldCheck::Every)
        return !NumberFieldRefusal(field).isEmpty();
    const TNumberFault f = RefusedFault(field);
    return f == TNumberFault::Empty || f == TNumberFault::NotANumber;
}

} // namespace

QWidget* FirstRefusedNumberField(const QWidget* window, bool shownOnly, TFieldCheck which)
{
    if (!window)
        return nullptr;
    for (QWidget* w : window->findChildren<QWidget*>())
        if ((!shownOnly || w->isVisible()) && Refused(w, which))
            return w;
    return nullptr;
}

namespace {

QString CleanCaption(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// The text of what stands for a field's label: a label, or a check box or
// radio button that switches the field on (a form row of its own).
QString LabelText(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return CleanCaption(label->text());
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return CleanCaption(static_cast<const QAbstractButton*>(w)->text());
    return {};
}

// The label beside w in the layout that holds it: the form row's label, the
// grid cell or box item before it.
QString LayoutCaption(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return {};
    auto* item = const_cast<QWidget*>(w);
    for (QLayout* layout : parent->findChildren<QLayout*>()) {
        const int at = layout->indexOf(item);
        if (at < 0)
            continue;
        if (auto* form = qobject_cast<QFormLayout*>(layout))
            return LabelText(form->labelForField(item));
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(at, &row, &column, &rows, &columns);
            QLayoutItem* before = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
            if (const QString text = before ? LabelText(before->widget()) : QString(); !text.isEmpty())
                return text;
            // A label on the row above.
            QLayoutItem* above = row > 0 ? grid->itemAtPosition(row - 1, column) : nullptr;
            return above ? LabelText(above->widget()) : QString();
        }
        QLayoutItem* before = at > 0 ? layout->itemAt(at - 1) : nullptr;
        return before ? LabelText(before->widget()) : QString();
    }
    return {};
}

} // namespace

QString FieldCaption(const QWidget* field)
{
    if (!field)
        return {};
    for (const QLabel* label : field->window()->findChildren<QLabel*>())
        if (label->buddy() == field)
            return CleanCaption(label->text());
    // A field may stand in a row of its own (with a unit beside it) that
    // the form labels.
    for (const QWidget* w = field; w && !w->isWindow(); w = w->parentWidget()) {
        const QString caption = LayoutCaption(w);
        if (!caption.isEmpty())
            return caption;
        if (auto* group = qobject_cast<const QGroupBox*>(w->parentWidget()); group && !group->title().isEmpty())
            return CleanCaption(group->title());
    }
    if (!field->accessibleName().isEmpty())
        return field->accessibleName();
    // A field without a label: what its tip or its empty text says it is.
    if (!field->toolTip().isEmpty())
        return CleanCaption(field->toolTip()).remove(QRegularExpression(QStringLiteral("\\.$")));
    if (auto* edit = qobject_cast<const QLineEdit*>(field); edit && !edit->placeholderText().isEmpty())
        return CleanCaption(edit->placeholderText());
    return field->objectName();
}

void FocusOnItsPage(QWidget* control, bool selectText)
{
    if (!control)
        return;
    // A tab page is a child of the tab widget's stack. Every tab widget
    // around the control shows its page: a page of tabs may sit on a tab
    // of its own (the log settings inside the options).
    for (QWidget* w = control; w; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (stack && qobject_cast<QTabWidget*>(stack->parentWidget()))
            static_cast<QTabWidget*>(stack->parentWidget())->setCurrentWidget(w);
    }
    control->setFocus();
    QLineEdit* edit = qobject_cast<QLineEdit*>(control);
    if (!edit)
        edit = control->findChild<QLineEdit*>(); // a spin box's
    if (edit && selectText)
        edit->selectAll();
}

bool NumberFieldsApplicable(QWidget* window, bool shownOnly, TFieldCheck which)
{
    QWidget* field = FirstRefusedNumberField(window, shownOnly, which);
    if (!field)
        return true;
    const QString caption = FieldCaption(field);
    const QString why = NumberFieldRefusal(field);
    ShowWarningBox(caption.isEmpty() ? why : QStringLiteral("%1: %2").arg(caption, why));
    FocusOnItsPage(field);
    return false;
}

namespace {
const char* const kOwnCheck = "corvaneChecksNumberFields";
} // namespace

void LeaveNumberFieldsToDialog(QWidget* dialog)
{
    if (dialog)
        dialog->setProperty(kOwnCheck, true);
}

// ---------------------------------------------------------------------------

namespace {

const char* const kOneLine = "corvaneOneLineText";

// Takes every text as it comes and writes its TABs and line breaks as blanks;
// the cursor keeps its place in the text.
class TOneLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        if (!input.contains(QLatin1Char('\t')) && !input.contains(QLatin1Char('\r')) &&
            !input.contains(QLatin1Char('\n')))
            return Acceptable;
        const int before = int(OneLineText(input.left(pos)).size());
        input = OneLineText(input);
        pos = std::min(before, int(input.size()));
        return Acceptable;
    }
};

bool IsAcceptButton(QAbstractButton* b)
{
    if (auto* box = qobject_cast<QDialogButtonBox*>(b->parentWidget())) {
        const QDialogButtonBox::ButtonRole role = box->buttonRole(b);
        return role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole ||
               role == QDialogButtonBox::ApplyRole;
    }
    const QString text = CleanCaption(b->text());
    return text.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0 || text == QLatin1String("Apply") ||
           text == QLatin1String("Finish");
}

// A wizard's button to its next page.
bool IsNextButton(const QAbstractButton* b)
{
    return !qobject_cast<QDialogButtonBox*>(b->parentWidget()) && CleanCaption(b->text()) == QLatin1String("Next");
}

// The button that an event given to receiver would click, when that is an
// accept button or a wizard's Next.
QAbstractButton* AcceptButtonClicked(QObject* receiver, QEvent* event)
{
    if (!receiver->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(receiver);
    QAbstractButton* button = nullptr;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* b = qobject_cast<QAbstractButton*>(w);
        if (b && b->isDown() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            button = b;
        break;
    }
    case QEvent::KeyRelease: {
        auto* b = qobject_cast<QAbstractButton*>(w);
        const auto* k = static_cast<QKeyEvent*>(event);
        if (b && b->isDown() && !k->isAutoRepeat() && (k->key() == Qt::Key_Space || k->key() == Qt::Key_Select))
            button = b;
        break;
    }
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            break;
        if (auto* pb = qobject_cast<QPushButton*>(w)) {
            if (pb->autoDefault() || pb->isDefault())
                button = pb;
        } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
            // What QDialog does with Enter that no field took: its default
            // button.
            const bool plain = !k->modifiers() || (k->modifiers() & Qt::KeypadModifier && k->key() == Qt::Key_Enter);
            for (QPushButton* pb : dialog->findChildren<QPushButton*>())
                if (plain && pb->isDefault() && pb->isVisible()) {
                    button = pb;
                    break;
                }
        }
        break;
    }
    case QEvent::Shortcut:
        button = qobject_cast<QAbstractButton*>(w);
        break;
    default:
        break;
    }
    return button && button->isEnabled() && (IsAcceptButton(button) || IsNextButton(button)) ? button : nullptr;
}

class TDialogFieldGuard : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A spin box of Qt's own marks the keys it drops, and keeps a text
        // that holds no number when the focus leaves it (Qt would put its old
        // number back without a word): red, for OK to refuse by name.
        if (auto* box = const_cast<QAbstractSpinBox*>(QtsOwnSpinBox(watched))) {
            if (event->type() == QEvent::KeyPress && RefusedKey(box, static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            if (event->type() == QEvent::FocusOut && box->isEnabled()) {
                if (QtsSpinBoxFault(box) != TNumberFault::None) {
                    MarkRefusedInput(box, false);
                    return true;
                }
                ClearRefusedInput(box);
            }
        }
        switch (event->type()) {
        case QEvent::Polish:
            if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && !edit->validator())
                TakeOneLineText(edit);
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
            if (QAbstractButton* ok = AcceptButtonClicked(watched, event)) {
                // Next leaves only its page: the fields shown are checked.
                const bool next = IsNextButton(ok);
                if (ok->window()->property(kOwnCheck).toBool() || !FirstRefusedNumberField(ok->window(), next))
                    break;
                ok->setDown(false);
                event->accept();
                NumberFieldsApplicable(ok->window(), next);
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void TakeOneLineText(QLineEdit* edit)
{
    if (!edit || edit->property(kOneLine).toBool())
        return;
    edit->setProperty(kOneLine, true);
    edit->setValidator(new TOneLineValidator(edit));
}

void GuardDialogFields(QCoreApplication* app)
{
    app->installEventFilter(new TDialogFieldGuard(app));
}
