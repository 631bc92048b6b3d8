#pragma once
// What number fields share: a refused keystroke or paste is shown, never
// dropped without a word (a beep, and the field's text red until its next
// accepted edit), and the real-number spin box of the dialogs, which reads
// what the user types by plat::UserLocale's rule for typed numbers (no group
// separators; a lone ',' or '.' is the decimal point).

#include <QDoubleSpinBox>
#include <QSpinBox>

class QKeyEvent;
class QLineEdit;

class QWidget;

// A beep, and the field's text red until ClearRefusedInput.
void MarkRefusedInput(QWidget* field);
void ClearRefusedInput(QWidget* field);
// Whether the field's last edit was refused (its text is red).
bool InputRefused(const QWidget* field);
// A refused keystroke stays marked until the user corrects the text (a key
// that erases, Backspace or Delete, or one that replaces the whole text) or
// leaves the field: keys typed after a refusal leave the mark, so "1,5" in a
// whole-number field shows "15" in red rather than as if it had been taken.
bool CorrectsRefusedText(const QLineEdit* edit, const QKeyEvent* e);

// Every number field of both programs is one of the two spin boxes below or
// a TValidateEdit: a field never reads what the user types by another rule.

// A QDoubleSpinBox whose text is written and read with the user's decimal
// separator and no grouping. A typed '.' or ',' is the decimal separator
// while the text has none; letters, a second decimal point and group
// separators are refused with MarkRefusedInput.
class TRealSpinBox : public QDoubleSpinBox {
public:
    explicit TRealSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
    void fixup(QString& input) const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QString bare(const QString& text) const;
};

// A QSpinBox read by the same rule for whole numbers: an optional sign and
// digits, no group separators and no decimal point. Any other character is
// refused with MarkRefusedInput; a number beyond the range is shown red as it
// is typed and held to the range when the field is left.
class TIntSpinBox : public QSpinBox {
public:
    explicit TIntSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
    void fixup(QString& input) const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QString bare(const QString& text) const;
};

// A plain line edit that takes a number by the same rule: digits, a sign at
// the front (when negative is true) and one decimal point, typed as '.' or ','.
// Anything else is refused with MarkRefusedInput; the text is read with
// TryTextToFloat.
void TakeTypedNumbers(QLineEdit* edit, bool negative = true);
