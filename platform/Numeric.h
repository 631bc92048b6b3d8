#pragma once
// Rounding, checked conversions and the number texts the programs write.
//
// "Rounded" means halves to even unless said otherwise; truncation goes toward
// zero; MulDiv is 64-bit and rounds halves away from zero. Conversions to
// integers are checked: out of range (or NaN) throws RangeError.

#include <QString>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace plat {

class RangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Halves to even, checked to the int32 range.
int RoundHalfEven(double v);
std::int64_t RoundHalfEven64(double v);
// Halves away from zero, checked.
int RoundHalfAway(double v);
// Toward zero, checked.
int Trunc(double v);
std::int64_t Trunc64(double v);
// Smallest integer not less than v, checked.
int Ceil(double v);
// a*b/c in 64 bits, halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

// Checked division and logarithms: throw RangeError for a zero divisor or a
// non-positive argument instead of producing infinity or NaN.
double CheckedDiv(double a, double b);
double CheckedLog10(double v);
// Throws RangeError when v is NaN or infinite; returns v otherwise.
double CheckFinite(double v);

// Number texts, always with '.' as the decimal separator.
// General float: up to 15 significant digits, shortest form ("1.5", "10", "1E-5").
QString FloatToText(double v);
// The same text as bytes (ASCII).
std::string FloatToTextBytes(double v);
// "%f" form with a number of decimals (2 unless given).
QString FloatToFixed(double v, int decimals = 2);
// The "%f" form with at least minDecimals decimals and as many more as the
// value holds at 15 significant digits (at most 18 decimals): 0.126 with 2
// is "0.126", 1.5 with 2 is "1.50". The text reads back as the value.
QString FloatToFixedAtLeast(double v, int minDecimals);
// "%g" form with 15 significant digits and exponents "E+nn".
QString FloatToG15(double v);
// Integer with thousands separators ',' (e.g. "1,085").
QString IntToThousandsText(std::int64_t v);

// Strict '.' parse of a whole text (blanks around are allowed); accepts
// exponents "1E-5", "1e-05". Returns false for anything else.
bool TextToFloat(const QString& text, double& out);
// The same on bytes already trimmed: digits, sign, point and exponent only,
// '+' only before a digit or point; the common [-]digits[.digits] form is
// converted without the general routine, to the same correctly rounded value.
bool BytesToFloat(const char* first, const char* last, double& out);
bool TextToInt(const QString& text, int& out);
// Whole numbers of a file in a base (10 unless given), blanks around allowed.
bool TextToInt64(const QString& text, std::int64_t& out, int base = 10);
bool TextToUInt(const QString& text, unsigned& out, int base = 10);
// The number, or def where the text holds none.
int TextToIntOr(const QString& text, int def);
double TextToFloatOr(const QString& text, double def);

} // namespace plat
