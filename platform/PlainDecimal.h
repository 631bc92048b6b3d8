#pragma once

// The common decimal form of number texts, read without the general
// conversion: kept inline for the readers that take it straight from a
// file's bytes.

#include <bit>
#include <cstdint>
#include <cstring>

namespace plat {

namespace plain_decimal {

constexpr std::uint64_t kZeros = 0x3030303030303030ull;

// Nonzero in each byte of `w` that is no ASCII digit. Only the lowest such
// byte is exact: a carry out of a byte that is no digit may mark the bytes
// above it, which no caller looks at.
inline std::uint64_t NonDigits(std::uint64_t w)
{
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
    return ((w & kHigh) ^ kZeros) | (((w + 0x0606060606060606ull) & kHigh) ^ kZeros);
}

// The number the first `n` bytes of `w` (1 to 8 ASCII digits, the first in
// the lowest byte) write: the digits moved to the top (zeros, which add
// nothing, come in below), then pairs, fours and eights of digits joined by
// one multiplication each.
inline std::uint64_t LeadingDigits(std::uint64_t w, int n)
{
    std::uint64_t d = (w & 0x0F0F0F0F0F0F0F0Full) << (8 * (8 - n));
    d = (d * (1 + (10 << 8))) >> 8;
    d = ((d & 0x00FF00FF00FF00FFull) * (1 + (100 << 16))) >> 16;
    return ((d & 0x0000FFFF0000FFFFull) * (1 + (10000ull << 32))) >> 32;
}

} // namespace plain_decimal

// The common [-]digits[.digits] form at the start of [first, last): at most
// 19 digits, a mantissa up to 2^53 and at most 22 after the point. On success
// `stop` is the first byte after the number (which the caller judges) and
// `out` the correctly rounded value: the mantissa divided by an exact power
// of ten. BytesToFloat takes this form by this rule.
//
// A number within eight bytes is read a word at a time, never a byte outside
// [first, last) but where `floor` allows: when given, it is where readable
// bytes begin before `first` (the start of the line), and a number near the
// end is then read from the word that ends at `last`.
inline bool ScanPlainDecimal(const char* first, const char* last, const char*& stop, double& out,
                             const char* floor = nullptr)
{
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    using namespace plain_decimal;
    const char* p = first;
    const bool neg = p != last && *p == '-';
    if (neg)
        ++p;
    if constexpr (std::endian::native == std::endian::little) {
        // At most seven digits: exact as a double, as is the power of ten.
        const auto finish = [&](std::uint64_t w, int n, int fraction, const char* after) {
            if (n == 0)
                return false;
            const double v = double(LeadingDigits(w, n)) / kPow10[fraction];
            out = neg ? -v : v;
            stop = after;
            return true;
        };
        const std::ptrdiff_t left = last - p;
        std::uint64_t w = 0;
        // Fewer than eight bytes are taken with the bytes past `last` as
        // zeros, which end the number.
        if (left >= 8) {
            std::memcpy(&w, p, 8);
        } else if (left > 0 && floor && last - floor >= 8) {
            std::memcpy(&w, last - 8, 8);
            w >>= 8 * (8 - left);
        } else if (left >= 4) {
            // The first four bytes and the last four, which may overlap.
            std::uint32_t head = 0, tail = 0;
            std::memcpy(&head, p, 4);
            std::memcpy(&tail, last - 4, 4);
            w = head | (std::uint64_t(tail) << (8 * (left - 4)));
        } else if (left > 0) {
            w = std::uint64_t(std::uint8_t(p[0])) | (std::uint64_t(std::uint8_t(p[left / 2])) << (8 * (left / 2))) |
                (std::uint64_t(std::uint8_t(p[left - 1])) << (8 * (left - 1)));
        }
        if (left > 0) {
            const std::uint64_t marks = NonDigits(w);
            const int k = marks ? std::countr_zero(marks) >> 3 : 8;
            if (k < 8 && std::uint8_t(w >> (8 * k)) == '.') {
                // No carry leaves a digit or the point, so the marks above
                // the point are exact: the lowest ends the number.
                const std::uint64_t after = marks & ((~std::uint64_t(0) << 8) << (8 * k));
                if (after) {
                    const int end = std::countr_zero(after) >> 3;
                    // The point taken out: the bytes after it move down one.
                    const std::uint64_t below = (std::uint64_t(1) << (8 * k)) - 1;
                    w = (w & below) | ((w >> 8) & ~below);
                    return finish(w, end - 1, end - 1 - k, p + end);
                }
            } else if (k < 8) {
                return finish(w, k, 0, p + k);
            }
        }
    }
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
