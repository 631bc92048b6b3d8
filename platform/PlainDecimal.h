#pragma once

// The common decimal form of number texts, read without the general
// conversion: kept inline for the readers that take it straight from a
// file's bytes.

#include <cstdint>

namespace plat {

// The common [-]digits[.digits] form at the start of [first, last): at most
// 19 digits, a mantissa up to 2^53 and at most 22 after the point. On success
// `stop` is the first byte after the number (which the caller judges) and
// `out` the correctly rounded value: the mantissa divided by an exact power
// of ten. BytesToFloat takes this form by this rule.
inline bool ScanPlainDecimal(const char* first, const char* last, const char*& stop, double& out)
{
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = first;
    const bool neg = p != last && *p == '-';
    if (neg)
        ++p;
    std::uint64_t m = 0;
    int digits = 0, fraction = 0;
    while (p != last && unsigned(std::uint8_t(*p) - '0') < 10u) {
        m = m * 10 + std::uint64_t(*p - '0');
        ++digits;
        ++p;
    }
    if (p != last && *p == '.') {
        ++p;
        while (p != last && unsigned(std::uint8_t(*p) - '0') < 10u) {
            m = m * 10 + std::uint64_t(*p - '0');
            ++digits;
            ++fraction;
            ++p;
        }
    }
    if (digits == 0 || digits > 19 || m > (std::uint64_t(1) << 53) || fraction > 22)
        return false;
    const double v = double(m) / kPow10[fraction];
    out = neg ? -v : v;
    stop = p;
    return true;
}

} // namespace plat
