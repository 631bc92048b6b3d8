#pragma once
// The numeric validating edit in which every number of the dialogs is typed
// (positions and sizes in inches, scales, densities, depths, pen widths,
// counts).
//
// Rules:
//  - typed characters are checked against the text without its display
//    decoration (prefix, suffix, currency symbol): digits anywhere, a sign
//    first (no minus where none is taken); float formats: one separator and
//    a signed exponent after a digit ("1e400" stays). Others are refused visibly
//    (MarkRefusedInput: a beep and red text until the next accepted key),
//    never dropped without a word. A whole-number field shows a typed '.'
//    or ',' as typed and refuses the text (Refusal), so that "96,5" never
//    becomes 965. The keypad's decimal key, '.' and ',' type the user's
//    decimal separator while the text has none (the typed number rule of
//    plat::UserLocale), so 0.25 and 1,5 never turn into 25 and 15;
//  - a paste of which a character would be dropped is refused whole, the
//    same way; every text set through SetEditText, SetValue or the loss of
//    focus is filtered character by character. A lone '.' or ',' in a text
//    from elsewhere (SetEditText, the clipboard) stands for the user's
//    separator when the text has none, but a '.' in the control's own text
//    is never read as a decimal point when '.' is the user's thousands
//    separator: the control shows its grouping with it;
//  - Escape gives back the last accepted text; with the text unchanged it
//    is left to the dialog, which closes;
//  - limits (MinValue, MaxValue) hold a value or a limit set by the
//    program; a number the user types or pastes beyond them is never held
//    to the limit: it stays, red, when the focus leaves, and Refusal() says
//    why (the dialogs' OK refuses it). So does a text the user emptied or
//    left unreadable ("-"); Value() reads either as 0;
//  - DecimalPlaces is the least number of decimals shown: a value with more
//    (set by the program from a file or typed) is shown with all it holds,
//    up to 15 significant digits, so that OK on an untouched dialog applies
//    the value it was given, never one rounded to the field's places;
//  - grouping is shown only with a thousands separator that never stands
//    for the decimal point (not '.' or ','), so that an edited number reads
//    as the number shown.
// The user's decimal and thousands separators come from plat::UserLocale.

#include "foundation/ui/NumberFields.h"

#include <QLineEdit>
#include <functional>

enum TJvValidateDisplayFormat { dfFloat, dfFloatGeneral, dfInteger };

// No signals or slots of its own: OnValueChanged is a callback, and the
// inherited QLineEdit signals (textEdited, editingFinished) are there as well.
class TJvValidateEdit : public QLineEdit {
public:
    explicit TJvValidateEdit(QWidget* parent = nullptr);

    TJvValidateDisplayFormat DisplayFormat() const { return m_format; }
    void SetDisplayFormat(TJvValidateDisplayFormat f);
    int DecimalPlaces() const { return m_decimals; }
    void SetDecimalPlaces(int n);
    bool TrimDecimals() const { return m_trim; }
    void SetTrimDecimals(bool on);
    QString DisplayPrefix() const { return m_prefix; }
    void SetDisplayPrefix(const QString& s);
    QString DisplaySuffix() const { return m_suffix; }
    void SetDisplaySuffix(const QString& s);
    QString CurrencySymbol() const { return m_currency; }
    void SetCurrencySymbol(const QString& s);

    bool HasMinValue() const { return m_hasMin; }
    void SetHasMinValue(bool on);
    double MinValue() const { return m_min; }
    void SetMinValue(double v);
    bool HasMaxValue() const { return m_hasMax; }
    void SetHasMaxValue(bool on);
    double MaxValue() const { return m_max; }
    void SetMaxValue(double v);

    // A field that takes no negative number refuses a typed minus at once
    // (others take it and apply their limits when the focus leaves).
    void SetMinusAllowed(bool on) { m_minusAllowed = on; }

    // While a form sets its properties, limits are not enforced.
    void SetLoading(bool loading) { m_loading = loading; }

    // The value text without display decoration.
    QString EditText() const { return m_editText; }
    void SetEditText(const QString& text);
    // Float formats: the text read by the tolerant rule, 0 when it does not
    // read; dfInteger: the text as an integer, 0 when it is not one.
    double Value() const;
    int AsInteger() const;
    void SetValue(double v);
    // Empty when the text is a number the field takes (or one the program
    // set); else what is wrong with what the user typed and what the field
    // takes, as a sentence for the user.
    QString Refusal() const;
    // What is wrong with the text, as Refusal() says it in words.
    TNumberFault fault() const;

    // Raised when an applied edit text differs from the last accepted one.
    std::function<void()> OnValueChanged;

    // The rules, for any text and locale separator.
    static double TolerantParse(const QString& text, QChar decimalSeparator);
    // Whether ch may stand at position pos of text (text without decoration).
    bool IsValidChar(QChar ch, const QString& text, int pos, bool hasSelection) const;
    // The characters of text that would be accepted one after another.
    // controlText: the text is the control's own (typed or shown), whose
    // thousands separators are grouping, never a decimal point.
    QString FilterText(const QString& text, bool controlText = false) const;
    QString StripDecoration(const QString& text) const;
    // The display text of a value (without prefix and suffix).
    QString FormatValue(double v) const;

    // Pastes the clipboard text at the selection and applies the result.
    void PasteFiltered();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QChar decimalSeparator() const;
    // text with its first '.' read as the user's decimal separator, when that
    // is another character and whole (the text it joins) has none yet.
    QString DotAsDecimal(const QString& text, const QString& whole) const;
    // typed: the text is the user's (focus leaving, paste), never held to a
    // limit.
    void applyEditText(const QString& filtered, bool typed = false);
    bool GroupingShown() const;
    void enforceLimits();

    TJvValidateDisplayFormat m_format = dfInteger;
    int m_decimals = 0;
    bool m_trim = false;
    QString m_prefix, m_suffix, m_currency;
    bool m_hasMin = false, m_hasMax = false;
    double m_min = 0, m_max = 0;
    bool m_loading = false;
    bool m_minusAllowed = true;
    bool m_applyingLimit = false;
    QString m_editText;
    QString m_lastAccepted;
    // The text is the user's (typed or pasted), not set by the program.
    bool m_typed = false;
};
