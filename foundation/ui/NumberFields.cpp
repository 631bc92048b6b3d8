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

} // namespace

void MarkRefusedInput(QWidget* field)
{
    if (!field)
        return;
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

TRealSpinBox::TRealSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {}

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
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        const bool sign = (c == QLatin1Char('-') && minimum() < 0) || c == QLatin1Char('+');
        if (!(c.isDigit() && c.unicode() < 128) && !(sign && i == 0) && !loc.isDecimalCandidate(c))
            return refuse();
    }
    QString dot;
    if (!loc.typedToDot(t, dot))
        return refuse();
    const int point = int(dot.indexOf(QLatin1Char('.')));
    if (point >= 0 && dot.size() - point - 1 > decimals())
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

QString TRealSpinBox::textFromValue(double value) const
{
    QString s = plat::FloatToFixed(value, decimals());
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
    // A text that does not read keeps the value it had; a number beyond the
    // range is held to it.
    double v = 0;
    QString t = bare(input);
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    if (!plat::UserLocale::current().parseTyped(t, v))
        input = prefix() + textFromValue(value()) + suffix();
    else if (v < minimum() || v > maximum())
        input = prefix() + textFromValue(std::clamp(v, minimum(), maximum())) + suffix();
}

void TRealSpinBox::keyPressEvent(QKeyEvent* e)
{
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
        } else if (!(ch.isDigit() || ch == QLatin1Char('-') || ch == QLatin1Char('+'))) {
            MarkRefusedInput(this);
            e->accept();
            return;
        }
    }
    QDoubleSpinBox::keyPressEvent(e);
}

void TRealSpinBox::focusOutEvent(QFocusEvent* e)
{
    ClearRefusedInput(this);
    QDoubleSpinBox::focusOutEvent(e);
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
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        const bool sign = i == 0 && (c == QLatin1Char('+') || (c == QLatin1Char('-') && minimum() < 0));
        if (!(c.isDigit() && c.unicode() < 128) && !sign) {
            MarkRefusedInput(const_cast<TIntSpinBox*>(this));
            return QValidator::Invalid;
        }
    }
    int v = 0;
    if (!plat::UserLocale::current().parseTypedInt(t, v))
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
    int v = 0;
    if (!plat::UserLocale::current().parseTypedInt(bare(input), v))
        input = prefix() + textFromValue(value()) + suffix();
    else if (v < minimum() || v > maximum())
        input = prefix() + textFromValue(std::clamp(v, minimum(), maximum())) + suffix();
}

void TIntSpinBox::keyPressEvent(QKeyEvent* e)
{
    const QString typed = e->text();
    const bool printable = typed.size() == 1 && typed.at(0).isPrint() &&
                           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (CorrectsRefusedText(lineEdit(), e))
        ClearRefusedInput(this);
    if (printable) {
        const QChar ch = typed.at(0);
        if (!(ch.isDigit() && ch.unicode() < 128) && ch != QLatin1Char('-') && ch != QLatin1Char('+')) {
            MarkRefusedInput(this);
            e->accept();
            return;
        }
    }
    const QString before = lineEdit()->text();
    QSpinBox::keyPressEvent(e);
    if (!printable)
        return;
    // A keystroke the field did not take, or a number beyond the range, is
    // shown: the field never drops what was typed without a word.
    int v = 0;
    const QString after = lineEdit()->text();
    if (after == before ||
        (plat::UserLocale::current().parseTypedInt(bare(after), v) && (v < minimum() || v > maximum())))
        MarkRefusedInput(this);
}

void TIntSpinBox::focusOutEvent(QFocusEvent* e)
{
    ClearRefusedInput(this);
    QSpinBox::focusOutEvent(e);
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

void TakeTypedNumbers(QLineEdit* edit, bool negative)
{
    if (!edit)
        return;
    auto* v = new TTypedNumberValidator(edit, negative);
    edit->setValidator(v);
    edit->installEventFilter(v);
}
