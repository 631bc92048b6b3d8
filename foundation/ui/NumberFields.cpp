#include "foundation/ui/NumberFields.h"

#include "platform/Numeric.h"
#include "platform/UserLocale.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <QPalette>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {
const char* const kRefused = "corvaneRefusedInput";
const char* const kTextColour = "corvaneRefusedTextColour";

// A spin box's text without its prefix and suffix, trimmed.
QString WithoutAffixes(const QString& text, const QString& prefix, const QString& suffix)
{
    QString t = text;
    if (!prefix.isEmpty() && t.startsWith(prefix))
        t.remove(0, prefix.size());
    if (!suffix.isEmpty() && t.endsWith(suffix))
        t.chop(suffix.size());
    return t.trimmed();
}

// A spin box has been left (or given Enter) with a text it cannot take: its
// own handling has put back the old value's text, which is never applied in
// place of what the user typed. The typed text is shown again, red, for the
// dialog's OK to refuse.
void KeepRefusedText(QWidget* box, QLineEdit* edit, const QString& shown)
{
    if (edit->text() != shown)
        edit->setText(shown);
    MarkRefusedInput(box, false);
}

bool IsEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

QString NumberBoundText(double v)
{
    QString s = plat::FloatToText(v);
    const QChar d = plat::UserLocale::current().decimalSeparator;
    if (d != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), d);
    return s;
}

QString NumberFieldTakes(bool whole, std::optional<double> lo, std::optional<double> hi)
{
    const QString what = whole ? QStringLiteral("a whole number") : QStringLiteral("a number");
    if (lo && hi)
        return QStringLiteral("%1 from %2 to %3").arg(what, NumberBoundText(*lo), NumberBoundText(*hi));
    if (lo)
        return QStringLiteral("%1 of at least %2").arg(what, NumberBoundText(*lo));
    if (hi)
        return QStringLiteral("%1 of at most %2").arg(what, NumberBoundText(*hi));
    return what;
}

QString NumberFieldRefusal(TNumberFault fault, const QString& shown, const QString& takes)
{
    switch (fault) {
    case TNumberFault::None:
        break;
    case TNumberFault::Empty:
        return QStringLiteral("The field is empty. Type %1.").arg(takes);
    case TNumberFault::NotANumber:
        return QStringLiteral("\"%1\" is not a number. Type %2.").arg(shown, takes);
    case TNumberFault::NotWhole:
        return QStringLiteral("\"%1\" is not a whole number. Type %2.").arg(shown, takes);
    case TNumberFault::Beyond:
        return QStringLiteral("%1 is beyond the field's bounds. Type %2.").arg(shown, takes);
    }
    return {};
}

void MarkRefusedInput(QWidget* field, bool beep)
{
    if (!field)
        return;
    if (beep)
        QApplication::beep();
    if (field->property(kRefused).toBool())
        return;
    QPalette p = field->palette();
    field->setProperty(kTextColour, p.color(QPalette::Text));
    field->setProperty(kRefused, true);
    p.setColor(QPalette::Text, Qt::red);
    field->setPalette(p);
}

void ClearRefusedInput(QWidget* field)
{
    if (!field || !field->property(kRefused).toBool())
        return;
    QPalette p = field->palette();
    p.setColor(QPalette::Text, field->property(kTextColour).value<QColor>());
    field->setProperty(kRefused, false);
    field->setPalette(p);
}

bool CorrectsRefusedText(const QLineEdit* edit, const QKeyEvent* e)
{
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        return true;
    const QString typed = e->text();
    if (!edit || typed.size() != 1 || !typed.at(0).isPrint() || !edit->hasSelectedText())
        return false;
    // Typed over the whole number: no digit of it is left beside the
    // selection (a spin box's prefix and suffix stay as they are).
    QString rest = edit->text();
    rest.remove(edit->selectionStart(), edit->selectedText().size());
    return std::none_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.isDigit(); });
}

bool InputRefused(const QWidget* field)
{
    return field && field->property(kRefused).toBool();
}

// ---------------------------------------------------------------------------

TRealSpinBox::TRealSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    QDoubleSpinBox::setDecimals(kHeldDecimals);
}

void TRealSpinBox::setDecimals(int shown)
{
    m_shown = std::clamp(shown, 0, kHeldDecimals);
    // The text of the value held, with the places now shown (setting the
    // suffix writes the text again).
    setSuffix(suffix());
}

QString TRealSpinBox::bare(const QString& text) const
{
    return WithoutAffixes(text, prefix(), suffix());
}

QValidator::State TRealSpinBox::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    const QString t = bare(input);
    const plat::UserLocale& loc = plat::UserLocale::current();
    auto refuse = [this] {
        MarkRefusedInput(const_cast<TRealSpinBox*>(this));
        return QValidator::Invalid;
    };
    // A sign in front (a minus in a field without negative numbers is shown
    // as typed, beyond the bounds, never dropped), digits, one decimal point
    // and an exponent ("1e3", as the rule of typed numbers reads it) with a
    // sign of its own.
    qsizetype exponent = -1;
    bool digits = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        const bool digit = c.isDigit() && c.unicode() < 128;
        const bool sign = (c == QLatin1Char('-') || c == QLatin1Char('+')) && (i == 0 || i == exponent + 1);
        const bool e = (c == QLatin1Char('e') || c == QLatin1Char('E')) && exponent < 0 && digits;
        const bool point = loc.isDecimalCandidate(c) && exponent < 0;
        if (!digit && !sign && !e && !point)
            return refuse();
        digits = digits || digit;
        if (e)
            exponent = i;
    }
    QString dot;
    if (!loc.typedToDot(t, dot))
        return refuse();
    const int point = int(dot.indexOf(QLatin1Char('.')));
    const int places = point < 0 ? 0 : int((exponent < 0 ? dot.size() : exponent) - point - 1);
    if (exponent < 0 && places > std::max({m_shown, m_enteredPlaces, HeldPlaces()}))
        return refuse();
    if (dot.isEmpty() || dot == QLatin1String("-") || dot == QLatin1String("+") || dot == QLatin1String(".") ||
        dot == QLatin1String("-.") || dot == QLatin1String("+."))
        return QValidator::Intermediate;
    double v = 0;
    if (!plat::TextToFloat(dot.startsWith(QLatin1Char('+')) ? dot.mid(1) : dot, v) || !std::isfinite(v))
        return QValidator::Intermediate;
    if (v < minimum() || v > maximum())
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

double TRealSpinBox::valueFromText(const QString& text) const
{
    QString t = bare(text);
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    double v = 0;
    if (!plat::UserLocale::current().parseTyped(t, v))
        return value();
    return std::clamp(v, minimum(), maximum());
}

int TRealSpinBox::HeldPlaces() const
{
    const QString held = plat::FloatToFixedAtLeast(value(), 0);
    const qsizetype point = held.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(held.size() - point - 1);
}

QString TRealSpinBox::textFromValue(double value) const
{
    QString s = plat::FloatToFixedAtLeast(value, m_shown);
    if (s.startsWith(QLatin1Char('-'))) {
        bool zero = true;
        for (QChar c : QStringView(s).mid(1))
            zero = zero && (c == QLatin1Char('0') || c == QLatin1Char('.'));
        if (zero)
            s.remove(0, 1); // no "-0"
    }
    const QChar d = plat::UserLocale::current().decimalSeparator;
    if (d != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), d);
    return s;
}

void TRealSpinBox::fixup(QString& input) const
{
    // A text the field cannot take stays as typed: it is never put back to
    // the old value, held to the range, or stripped of a separator.
    Q_UNUSED(input);
}

TNumberFault TRealSpinBox::fault() const
{
    QString t = bare(lineEdit()->text());
    if (t.isEmpty())
        return TNumberFault::Empty;
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    double v = 0;
    if (!plat::UserLocale::current().parseTyped(t, v))
        return TNumberFault::NotANumber;
    return v < minimum() || v > maximum() ? TNumberFault::Beyond : TNumberFault::None;
}

QString TRealSpinBox::Refusal() const
{
    if (!specialValueText().isEmpty() && lineEdit()->text() == specialValueText())
        return {};
    return NumberFieldRefusal(fault(), bare(lineEdit()->text()),
                              NumberFieldTakes(false, minimum(), maximum()));
}

void TRealSpinBox::keyPressEvent(QKeyEvent* e)
{
    if (IsEnter(e) && !Refusal().isEmpty()) {
        // Left to the dialog, whose OK refuses the text.
        MarkRefusedInput(this, false);
        e->ignore();
        return;
    }
    if (CorrectsRefusedText(lineEdit(), e))
        ClearRefusedInput(this);
    const QString typed = e->text();
    if (typed.size() == 1 && typed.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const plat::UserLocale& loc = plat::UserLocale::current();
        const QChar ch = typed.at(0);
        if (loc.isDecimalCandidate(ch) || (e->modifiers() & Qt::KeypadModifier && e->key() == Qt::Key_Comma)) {
            // The text the separator joins: the field's text less the
            // selection it replaces.
            QLineEdit* edit = lineEdit();
            QString rest = bare(edit->text());
            if (edit->hasSelectedText()) {
                rest = edit->text();
                rest.remove(edit->selectionStart(), edit->selectedText().size());
                rest = bare(rest);
            }
            const QChar as = loc.typedSeparator(ch, rest);
            if (as.isNull()) {
                MarkRefusedInput(this);
                e->accept();
                return;
            }
            if (as != ch) {
                QKeyEvent replaced(e->type(), e->key(), e->modifiers(), QString(as), e->isAutoRepeat(), e->count());
                QDoubleSpinBox::keyPressEvent(&replaced);
                return;
            }
        } else if (!(ch.isDigit() || ch == QLatin1Char('-') || ch == QLatin1Char('+') || ch == QLatin1Char('e') ||
                     ch == QLatin1Char('E'))) {
            MarkRefusedInput(this);
            e->accept();
            return;
        }
    }
    const QString before = lineEdit()->text();
    QDoubleSpinBox::keyPressEvent(e);
    if (lineEdit()->text() != before && fault() == TNumberFault::Beyond)
        MarkRefusedInput(this, false);
}

void TRealSpinBox::focusInEvent(QFocusEvent* e)
{
    // The places of the value as the field was entered may be typed over.
    m_enteredPlaces = HeldPlaces();
    QDoubleSpinBox::focusInEvent(e);
}

void TRealSpinBox::focusOutEvent(QFocusEvent* e)
{
    const QString shown = lineEdit()->text();
    const bool refused = !Refusal().isEmpty();
    QDoubleSpinBox::focusOutEvent(e);
    if (refused)
        KeepRefusedText(this, lineEdit(), shown);
    else
        ClearRefusedInput(this);
}

// ---------------------------------------------------------------------------

TIntSpinBox::TIntSpinBox(QWidget* parent) : QSpinBox(parent) {}

QString TIntSpinBox::bare(const QString& text) const
{
    return WithoutAffixes(text, prefix(), suffix());
}

QValidator::State TIntSpinBox::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    if (!specialValueText().isEmpty() && input == specialValueText())
        return QValidator::Acceptable;
    const QString t = bare(input);
    const plat::UserLocale& loc = plat::UserLocale::current();
    int points = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // A minus in a field without negative numbers is shown as typed,
        // beyond the bounds, never dropped ("-5" is never 5).
        const bool sign = i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-'));
        // A decimal point is shown as typed (the text is not a whole
        // number), so that the digits after it are never joined to those
        // before it.
        const bool point = loc.isDecimalCandidate(c) && ++points == 1;
        if (!(c.isDigit() && c.unicode() < 128) && !sign && !point) {
            MarkRefusedInput(const_cast<TIntSpinBox*>(this));
            return QValidator::Invalid;
        }
    }
    if (points > 0)
        return QValidator::Intermediate;
    int v = 0;
    if (!loc.parseTypedInt(t, v))
        return t.size() > 10 ? QValidator::Invalid : QValidator::Intermediate;
    return v < minimum() || v > maximum() ? QValidator::Intermediate : QValidator::Acceptable;
}

int TIntSpinBox::valueFromText(const QString& text) const
{
    int v = 0;
    if (!plat::UserLocale::current().parseTypedInt(bare(text), v))
        return value();
    return std::clamp(v, minimum(), maximum());
}

QString TIntSpinBox::textFromValue(int value) const
{
    return QString::number(value); // never grouped
}

void TIntSpinBox::fixup(QString& input) const
{
    // As the real-number box: a text the field cannot take stays as typed.
    Q_UNUSED(input);
}

TNumberFault TIntSpinBox::fault() const
{
    return WholeNumberFault(bare(lineEdit()->text()), minimum(), maximum());
}

TNumberFault WholeNumberFault(const QString& t, int lo, int hi)
{
    if (t.isEmpty())
        return TNumberFault::Empty;
    const plat::UserLocale& loc = plat::UserLocale::current();
    if (std::any_of(t.cbegin(), t.cend(), [&loc](QChar c) { return loc.isDecimalCandidate(c); }))
        return TNumberFault::NotWhole;
    int v = 0;
    if (loc.parseTypedInt(t, v))
        return v < lo || v > hi ? TNumberFault::Beyond : TNumberFault::None;
    // Digits beyond the int range are beyond the bounds too.
    const QString digits = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? t.mid(1) : t;
    const bool allDigits = !digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
        return c.isDigit() && c.unicode() < 128;
    });
    return allDigits ? TNumberFault::Beyond : TNumberFault::NotANumber;
}

QString TIntSpinBox::Refusal() const
{
    if (!specialValueText().isEmpty() && lineEdit()->text() == specialValueText())
        return {};
    return NumberFieldRefusal(fault(), bare(lineEdit()->text()),
                              NumberFieldTakes(true, minimum(), maximum()));
}

void TIntSpinBox::keyPressEvent(QKeyEvent* e)
{
    if (IsEnter(e) && !Refusal().isEmpty()) {
        // Left to the dialog, whose OK refuses the text.
        MarkRefusedInput(this, false);
        e->ignore();
        return;
    }
    const QString typed = e->text();
    const bool printable = typed.size() == 1 && typed.at(0).isPrint() &&
                           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (CorrectsRefusedText(lineEdit(), e))
        ClearRefusedInput(this);
    if (printable) {
        const QChar ch = typed.at(0);
        if (!(ch.isDigit() && ch.unicode() < 128) && ch != QLatin1Char('-') && ch != QLatin1Char('+') &&
            !plat::UserLocale::current().isDecimalCandidate(ch)) {
            MarkRefusedInput(this);
            e->accept();
            return;
        }
    }
    const QString before = lineEdit()->text();
    QSpinBox::keyPressEvent(e);
    // A keystroke the field did not take, a decimal point or a number beyond
    // the range is shown: the field never drops what was typed without a
    // word, and the red stays while the text is not a number it takes.
    const QString after = lineEdit()->text();
    const TNumberFault f = fault();
    if (printable && after == before)
        MarkRefusedInput(this);
    else if (after != before && (f == TNumberFault::NotWhole || f == TNumberFault::Beyond))
        MarkRefusedInput(this, printable);
}

void TIntSpinBox::focusOutEvent(QFocusEvent* e)
{
    const QString shown = lineEdit()->text();
    const bool refused = !Refusal().isEmpty();
    QSpinBox::focusOutEvent(e);
    if (refused)
        KeepRefusedText(this, lineEdit(), shown);
    else
        ClearRefusedInput(this);
}

// ---------------------------------------------------------------------------

namespace {

class TTypedNumberValidator : public QValidator {
public:
    TTypedNumberValidator(QLineEdit* edit, bool negative) : QValidator(edit), m_edit(edit), m_negative(negative) {}

    State validate(QString& input, int& pos) const override
    {
        Q_UNUSED(pos);
        const plat::UserLocale& loc = plat::UserLocale::current();
        const QString t = input.trimmed();
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t.at(i);
            const bool sign = i == 0 && (c == QLatin1Char('+') || (c == QLatin1Char('-') && m_negative));
            const bool exponent = (c == QLatin1Char('e') || c == QLatin1Char('E')) && i > 0;
            const bool exponentSign = (c == QLatin1Char('-') || c == QLatin1Char('+')) && i > 0 &&
                                      (t.at(i - 1) == QLatin1Char('e') || t.at(i - 1) == QLatin1Char('E'));
            if (!(c.isDigit() && c.unicode() < 128) && !sign && !exponent && !exponentSign && !loc.isDecimalCandidate(c))
                return refuse();
        }
        QString dot;
        if (!loc.typedToDot(t, dot))
            return refuse();
        double v = 0;
        if (!loc.parseTyped(t, v))
            return Intermediate;
        return Acceptable;
    }

    // The mark of a refused key goes when the user corrects the text or
    // leaves the field.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_edit) {
            if (e->type() == QEvent::KeyPress && CorrectsRefusedText(m_edit, static_cast<QKeyEvent*>(e)))
                ClearRefusedInput(m_edit);
            else if (e->type() == QEvent::FocusOut)
                ClearRefusedInput(m_edit);
        }
        return QValidator::eventFilter(watched, e);
    }

private:
    State refuse() const
    {
        MarkRefusedInput(m_edit);
        return Invalid;
    }

    QLineEdit* m_edit;
    bool m_negative;
};

} // namespace

bool TakesTypedNumbers(const QLineEdit* edit)
{
    return edit && dynamic_cast<const TTypedNumberValidator*>(edit->validator()) != nullptr;
}

void TakeTypedNumbers(QLineEdit* edit, bool negative)
{
    if (!edit)
        return;
    auto* v = new TTypedNumberValidator(edit, negative);
    edit->setValidator(v);
    edit->installEventFilter(v);
}

// ---------------------------------------------------------------------------

TIntComboBox::TIntComboBox(int lo, int hi, QWidget* parent) : QComboBox(parent), m_min(lo), m_max(hi)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Red while the text is not a whole number the box takes, as it is
    // typed; the dialog's OK refuses it by name.
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (fault() == TNumberFault::None)
            ClearRefusedInput(this);
        else
            MarkRefusedInput(this, false);
    });
}

void TIntComboBox::setRange(int lo, int hi)
{
    m_min = lo;
    m_max = hi;
}

TNumberFault TIntComboBox::fault() const
{
    QString t = currentText().trimmed();
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    return WholeNumberFault(t, m_min, m_max);
}

QString TIntComboBox::Refusal() const
{
    return NumberFieldRefusal(fault(), currentText().trimmed(), NumberFieldTakes(true, m_min, m_max));
}

bool TIntComboBox::Value(int& out) const
{
    if (fault() != TNumberFault::None)
        return false;
    QString t = currentText().trimmed();
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    return plat::UserLocale::current().parseTypedInt(t, out);
}

void TIntComboBox::SetValue(int v)
{
    setEditText(QString::number(v));
}
