#pragma once
// Number text: the strict '.' conversion that design files use, and the
// conversions between numbers as the user types them (the user's decimal
// separator) and numbers as data files store them ('.' decimals).
//
// Only texts that are numbers are converted: a keyword, a name or a sentence
// ("Sand, silty.") passes through unchanged in every locale.

#include <QString>
#include <stdexcept>

// The conversion error of number and value texts. message() is the text the
// user sees, e.g. "abc is not a valid number".
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Converts with '.' as decimal separator whatever the locale: optional blanks
// and sign, digits, optional fraction and exponent ("1E-5", "1e-05"). Throws
// EConvertError with the text followed by " is not a valid number".
double StrToFloatStrict(const QString& text);
// Decimal integer (blanks around allowed); throws EConvertError.
int StrToIntStrict(const QString& text);

// A number cell of a data file or of a page, by the one rule that the
// editor's Save and exports and every compile read it with: the '.' form, or
// the form of typed numbers (plat::UserLocale::parseTyped: blanks around it,
// a lone ',' or '.' as the decimal point, no grouping); finite. False, the
// value untouched, for any other text.
bool ReadNumberCell(const QString& text, double& value);

// The number of a number cell as files and workbooks keep it: a text that
// ReadNumberCell reads comes back in its typed form with '.' and without the
// blanks around it (" 57,3 " is "57.3", " 8 " is "8"), so that it is the
// number the editor shows and the compile reads. Any other text is returned
// unchanged.
QString NumberCellDotText(const QString& text);

// True when the user's decimal separator is '.' (taken from the user locale).
bool LocaleUsesDot();

// The text with every thousands separator of the user's locale removed.
QString StripThousandSeparators(const QString& text);
// The text, with its thousands separators removed, parses as a number with
// the user's decimal separator.
bool IsLocaleNumber(const QString& text);
// The text converts by the rule of StrToFloatStrict.
bool IsDotNumber(const QString& text);

// A number as the user typed it, made ready for a data file: a text that
// reads by the rule of typed numbers (plat::UserLocale::parseTyped: a lone
// '.' or ',' is the decimal point, no grouping), in any locale, comes back
// with '.' and without blanks around it. Any other text is returned
// unchanged.
QString LocaleToDotNumber(const QString& text);
// A number from a data file, made ready for display and editing: when the
// user's separator is not '.' and the text is a '.' number (',' allowed only
// between groups of three digits, and not after a leading 0), '.' becomes
// the user's separator and ',' is dropped. Any other text is returned
// unchanged; so is a text with a single ',' and no '.' when the user's
// separator is ',' (a decimal comma is a decimal: "0,125", "12,500").
QString DotToLocaleNumber(const QString& text);
