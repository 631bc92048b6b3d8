/*
 * Turns doubles into checked integers, and numbers into text and back with '.' as the separator.
 * The int roundings share checkedInt, while the 64-bit ones test their own limits; both throw
 * RangeError for a value that does not fit. Float texts are built from charconv output, and
 * fromChars reads candidates back to find how many digits a value needs. Parsing goes from a
 * trimmed QString through Latin-1 bytes to BytesToFloat, which tries the plain decimal scan before
 * from_chars. A parser that fails returns false and leaves the caller's output untouched.
 */
#include "platform/Numeric.h"
#include "platform/PlainDecimal.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace plat {

namespace {
// Expects r already rounded to a whole number. The limits are compared as doubles, which is exact
// for int; for a 64-bit T the upper limit would round up to 2^63 and let that value through, so
// RoundHalfEven64 and Trunc64 test for themselves.
template <typename T>
T checkedInt(double r, const char* what)
{
    if (!std::isfinite(r) || r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        throw RangeError(std::string(what) + ": value out of range");
    return T(r);
}

// Number text never depends on the C library's locale (the process locale may
// hold another decimal separator): the charconv routines always use '.'.
std::string toChars(double v, std::chars_format fmt, int precision)
{
    // Room for the longest text asked for here: a sign, 309 integer digits, the point and 18
    // decimals make 329 characters.
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, v, fmt, precision);
    if (r.ec != std::errc())
        return std::string();
    return std::string(buf, r.ptr);
}

double fromChars(const std::string& s)
{
    // Stays 0 when the text is no number or lies outside the range of double, since from_chars
    // leaves v alone on an error.
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}
} // namespace

int RoundHalfEven(double v) { return checkedInt<int>(std::nearbyint(v), "Round"); }
std::int64_t RoundHalfEven64(double v)
{
    // nearbyint uses the default rounding mode, which is to nearest, ties to even.
    double r = std::nearbyint(v);
    // The limits are -2^63, which int64 holds, and 2^63, which it does not, hence < below but >=
    // above. NaN fails both comparisons, so isfinite has to catch it.
    if (!std::isfinite(r) || r < -9.2233720368547758e18 || r >= 9.2233720368547758e18)
        throw RangeError("Round: value out of range");
    return std::int64_t(r);
}
// 2.5 gives 3 and -2.5 gives -3, where RoundHalfEven gives 2 and -2.
int RoundHalfAway(double v) { return checkedInt<int>(std::round(v), "Round"); }
int Trunc(double v) { return checkedInt<int>(std::trunc(v), "Trunc"); }
std::int64_t Trunc64(double v)
{
    double r = std::trunc(v);
    if (!std::isfinite(r) || r < -9.2233720368547758e18 || r >= 9.2233720368547758e18)
        throw RangeError("Trunc: value out of range");
    return std::int64_t(r);
}
int Ceil(double v) { return checkedInt<int>(std::ceil(v), "Ceil"); }

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    std::int64_t p = std::int64_t(a) * std::int64_t(b);
    bool neg = (p < 0) != (c < 0);
    // Working on magnitudes makes the added half divisor round away from zero on both sides: 7*1/2
    // is (7+1)/2 = 4, and -7*1/2 gives -4. The product is at most 2^62 in size, so neither the
    // negation nor the sum overflows.
    std::uint64_t up = p < 0 ? std::uint64_t(-p) : std::uint64_t(p);
    std::uint64_t uc = c < 0 ? std::uint64_t(-std::int64_t(c)) : std::uint64_t(c);
    std::uint64_t q = (up + uc / 2) / uc;
    std::int64_t r = neg ? -std::int64_t(q) : std::int64_t(q);
    // A quotient too large for int gives the same -1 as a zero divisor.
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        return -1;
    return int(r);
}

double CheckedDiv(double a, double b)
{
    if (b == 0.0)
        throw RangeError("Division by zero");
    // Finite operands can still overflow, as 1e300 / 1e-300 does, and a NaN operand carries
    // through; both end in RangeError.
    return CheckFinite(a / b);
}

double CheckedLog10(double v)
{
    // Written as a negation so that NaN, for which v > 0.0 is false, is refused too.
    if (!(v > 0.0))
        throw RangeError("Invalid argument to logarithm");
    return std::log10(v);
}

double CheckFinite(double v)
{
    if (!std::isfinite(v))
        throw RangeError("Invalid floating point operation");
    return v;
}

QString FloatToText(double v)
{
    const std::string out = FloatToTextBytes(v);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

std::string FloatToTextBytes(double v)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    // Catches -0.0 as well, so "-0" is not written.
    if (v == 0.0)
        return "0";
    // The fewest significant digits (at most 15) that give the value at 15
    // digits. Where the shortest text that reads back as the value has no
    // more than 15 digits, those are they (no shorter text reads back, and
    // the value at 15 digits is the value itself); otherwise they are
    // looked for.
    char sci[64];
    const auto shortest = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
    std::string_view s(sci, size_t(shortest.ptr - sci));
    const size_t ePos = s.find('e');
    // Characters before the 'e', less sign and point: "-1.25e+01" has ePos 5 and so 3 digits.
    const size_t shortestDigits = ePos - (s.front() == '-' ? 1 : 0) - (s.find('.') < ePos ? 1 : 0);
    std::string slow;
    if (shortest.ec != std::errc() || ePos == std::string_view::npos || shortestDigits > 15) {
        // 0.1 + 0.2 needs 17 digits to read back, but its value at 15 digits is 0.3, which the
        // loop already meets at p = 1.
        const double target = fromChars(toChars(v, std::chars_format::scientific, 14));
        int digits = 15;
        for (int p = 1; p <= 15; ++p) {
            if (fromChars(toChars(v, std::chars_format::scientific, p - 1)) == target) {
                digits = p;
                break;
            }
        }
        slow = toChars(v, std::chars_format::scientific, digits - 1);
        // s is only a view, so slow is declared outside this block and must stay unchanged while s
        // is in use.
        s = slow;
    }
    // [-]d[.ddd]e[+-]xx
    const bool neg = !s.empty() && s.front() == '-';
    if (neg)
        s.remove_prefix(1);
    const size_t e = s.find('e');
    int exponent = 0;
    {
        std::string_view x = s.substr(e + 1);
        // A '+' left in place would make from_chars fail and leave the exponent at 0.
        if (!x.empty() && x.front() == '+')
            x.remove_prefix(1);
        std::from_chars(x.data(), x.data() + x.size(), exponent);
    }
    std::string mant;
    for (const char c : s.substr(0, e))
        if (c != '.')
            mant += c;
    while (mant.size() > 1 && mant.back() == '0')
        mant.pop_back();
    const int n = int(mant.size());
    std::string out;
    if (neg)
        out += '-';
    // With mant "12" the branches give "1.2E-5" for exponent -5, "0.00012" for -4, "1200" for 3
    // and "1.2" for 0.
    if (exponent < -4 || exponent >= 15) {
        out += mant[0];
        if (n > 1) {
            out += '.';
            out.append(mant, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent < 0) {
        out += "0.";
        out.append(size_t(-exponent - 1), '0');
        out += mant;
    } else if (n <= exponent + 1) {
        out += mant;
        out.append(size_t(exponent + 1 - n), '0');
    } else {
        out.append(mant, 0, size_t(exponent + 1));
        out += '.';
        out.append(mant, size_t(exponent + 1));
    }
    return out;
}

QString FloatToFixed(double v, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 18)
        decimals = 18;
    if (!std::isfinite(v))
        return FloatToText(v);
    // Rounds the exact binary value: 2.675 with 2 decimals is "2.67", because the nearest double
    // lies just below 2.675.
    return QString::fromStdString(toChars(v, std::chars_format::fixed, decimals));
}

QString FloatToFixedAtLeast(double v, int minDecimals)
{
    minDecimals = std::clamp(minDecimals, 0, 18);
    if (!std::isfinite(v))
        return FloatToText(v);
    // The value at 15 significant digits, without the noise of a sum or a
    // conversion of units (12.700000000000001 is 12.7).
    const double target = fromChars(toChars(v, std::chars_format::scientific, 14));
    for (int n = minDecimals; n <= 18; ++n) {
        const std::string s = toChars(v, std::chars_format::fixed, n);
        const double back = fromChars(s);
        // Matching v itself serves whole numbers of more than 15 digits: 1234567890123457 differs
        // from its 15-digit target but reads back exactly without decimals.
        if (back == target || back == v)
            return QString::fromStdString(s);
    }
    // Nearer 0 than 18 decimals show.
    return QString::fromStdString(toChars(v, std::chars_format::fixed, minDecimals));
}

QString FloatToG15(double v)
{
    if (!std::isfinite(v))
        return FloatToText(v);
    QString s = QString::fromStdString(toChars(v, std::chars_format::general, 15));
    return s.toUpper();
}

QString IntToThousandsText(std::int64_t v)
{
    bool neg = v < 0;
    // Negating as unsigned also works for the smallest int64, whose magnitude int64 cannot hold.
    std::uint64_t u = neg ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
    QString digits = QString::number(u);
    QString out;
    int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes where a multiple of three digits remains: in "1085" at i = 1, with 3 left.
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return neg ? QLatin1Char('-') + out : out;
}

bool TextToFloat(const QString& text, double& out)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QByteArray b = t.toLatin1();
    return BytesToFloat(b.constData(), b.constData() + b.size(), out);
}

bool BytesToFloat(const char* first, const char* last, double& out)
{
    if (first == last)
        return false;
    // [-]digits[.digits]: converted without the general routine.
    {
        const char* stop = nullptr;
        double v = 0;
        // The scan counts only if it stopped exactly at last; otherwise the general route below
        // decides.
        if (ScanPlainDecimal(first, last, stop, v, first) && stop == last) {
            out = v;
            return true;
        }
    }
    // Only digits, sign, '.', exponent.
    for (const char* p = first; p != last; ++p) {
        const char ch = *p;
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+' || ch == 'e' || ch == 'E'))
            return false;
    }
    if (*first == '+') {
        ++first; // from_chars takes no plus sign
        // Without this test "+-5" would read as -5 once the plus is gone.
        if (first == last || *first == '-')
            return false;
    }
    double v = 0;
    auto r = std::from_chars(first, last, v);
    // An end short of last refuses leftovers, as in "1.5-2"; a value too large, such as 1e999,
    // comes back as an error code.
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool TextToInt(const QString& text, int& out)
{
    bool ok = false;
    int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return false;
    out = v;
    return true;
}

bool TextToInt64(const QString& text, std::int64_t& out, int base)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok, base);
    if (!ok)
        return false;
    out = v;
    return true;
}

bool TextToUInt(const QString& text, unsigned& out, int base)
{
    bool ok = false;
    const uint v = text.trimmed().toUInt(&ok, base);
    if (!ok)
        return false;
    out = v;
    return true;
}

int TextToIntOr(const QString& text, int def)
{
    int v = 0;
    // A number that overflows int yields def too, not a clamped value.
    return TextToInt(text, v) ? v : def;
}

double TextToFloatOr(const QString& text, double def)
{
    double v = 0;
    return TextToFloat(text, v) ? v : def;
}

} // namespace plat
