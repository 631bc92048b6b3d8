#pragma once
// What number fields share: a refused keystroke or paste is shown, never
// dropped without a word (a beep, and the field's text red until its next
// accepted edit), and the real-number spin box of the dialogs, which reads
// what the user types by plat::UserLocale's rule for typed numbers (no group
// separators; a lone ',' or '.' is the decimal point).

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <optional>

class QKeyEvent;
class QLineEdit;

class QWidget;

// A beep, and the field's text red until ClearRefusedInput; with beep false,
// the red alone (a field left holding a text it cannot take).
void MarkRefusedInput(QWidget* field, bool beep = true);
void ClearRefusedInput(QWidget* field);
// Whether the field's last edit was refused (its text is red).
bool InputRefused(const QWidget* field);
// A refused keystroke stays marked until the user corrects the text (a key
// that erases, Backspace or Delete, or one that replaces the whole text) or
// leaves the field: keys typed after a refusal leave the mark, so "1,5" in a
// whole-number field shows "15" in red rather than as if it had been taken.
bool CorrectsRefusedText(const QLineEdit* edit, const QKeyEvent* e);

// What is wrong with a number field's text.
enum class TNumberFault { None, Empty, NotANumber, NotWhole, Beyond };
// What a field takes, for its messages: "a whole number from 1 to 2400", "a
// number of at least 0" (no lo or hi: no such bound). Every bound a message
// shows is written here, by NumberBoundText.
QString NumberFieldTakes(bool whole, std::optional<double> lo, std::optional<double> hi);
// A bound as a person writes it, with the user's decimal separator: the
// shortest text that gives the value at 15 significant digits ("0.5",
// "2400", "3E38"), never the digits of the binary value.
QString NumberBoundText(double v);
// The sentence a field gives for a text it cannot take (empty for None).
QString NumberFieldRefusal(TNumberFault fault, const QString& shown, const QString& takes);

// Every number field of both programs is one of the two spin boxes below or
// a TValidateEdit: a field never reads what the user types by another rule.

// A QDoubleSpinBox whose text is written and read with the user's decimal
// separator and no grouping. A typed '.' or ',' is the decimal separator
// while the text has none; letters, a second decimal point and group
// separators are refused with MarkRefusedInput.
//
// Both spin boxes apply only what they show: a text that is empty, does not
// read, or reads beyond the range stays as typed, red, when the field is
// left (never put back to the old value or held to the bound without a
// word), and Refusal() says why; the dialogs' OK and Apply refuse while a
// field holds one (DialogFields.h).
//
// decimals() is the least number of decimals shown: the box holds a value to
// kHeldDecimals places, and a value set by the program (from a file, from
// another unit) with more decimals than shown is shown with all it holds (up
// to 15 significant digits), so that OK on an untouched dialog applies the
// value it was given, never one rounded to the field's places. A user may
// type as many decimals as the field shows, or as the value it holds has
// (so that such a value can be edited digit by digit); a place beyond is
// refused as typed, since the field's places are often all its document
// keeps. Set them through a TRealSpinBox, never through a QDoubleSpinBox
// pointer, whose setDecimals would round what the box holds.
class TRealSpinBox : public QDoubleSpinBox {
public:
    static constexpr int kHeldDecimals = 15;
    explicit TRealSpinBox(QWidget* parent = nullptr);

    void setDecimals(int shown);
    int decimals() const { return m_shown; }

    // Empty when the text reads as a number within the range; else what is
    // wrong with it and what the field takes, as a sentence for the user.
    QString Refusal() const;
    // What is wrong with the text, as Refusal() says it in words.
    TNumberFault fault() const;

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
    void fixup(QString& input) const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QString bare(const QString& text) const;
    // The decimals of the value held, as the field shows it.
    int HeldPlaces() const;
    int m_shown = 2;
    int m_enteredPlaces = 0;
};

// A QSpinBox read by the same rule for whole numbers: an optional sign and
// digits, no group separators. A decimal point ('.' or ',') is shown as typed
// and red, never dropped: "96,5" is not a whole number, and never 965. Other
// characters are refused with MarkRefusedInput; a number beyond the range is
// shown red as it is typed and stays so when the field is left.
class TIntSpinBox : public QSpinBox {
public:
    explicit TIntSpinBox(QWidget* parent = nullptr);

    QString Refusal() const;
    // What is wrong with the text, as Refusal() says it in words.
    TNumberFault fault() const;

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

// What is wrong with a whole number typed as t (no spin box prefix or
// suffix, no leading '+') for a field that takes lo to hi.
TNumberFault WholeNumberFault(const QString& t, int lo, int hi);

// An editable combo box whose text is a whole number from a list or typed
// (a font size), read by the rule of TIntSpinBox: what is typed stays as
// typed, red while it is not a whole number within the range ("96,5", -40,
// 30000), and Refusal() says why; the dialogs' OK and Apply refuse while it
// holds such a text (DialogFields.h), so the box never keeps an old value or
// takes one beyond its bounds without a word.
class TIntComboBox : public QComboBox {
public:
    TIntComboBox(int lo, int hi, QWidget* parent = nullptr);
    void setRange(int lo, int hi);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

    QString Refusal() const;
    // What is wrong with the text, as Refusal() says it in words.
    TNumberFault fault() const;
    // The number shown; false while Refusal() is not empty.
    bool Value(int& out) const;
    void SetValue(int v);

private:
    int m_min, m_max;
};

// A plain line edit that takes a number by the same rule: digits, a sign at
// the front (when negative is true) and one decimal point, typed as '.' or ','.
// Anything else is refused with MarkRefusedInput; the text is read with
// TryTextToFloat.
void TakeTypedNumbers(QLineEdit* edit, bool negative = true);
// Whether edit takes numbers through TakeTypedNumbers.
bool TakesTypedNumbers(const QLineEdit* edit);
