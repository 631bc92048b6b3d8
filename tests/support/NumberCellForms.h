#pragma once
// The forms a number cell of a data file or a page takes, for tests that
// feed every reader of such cells the same texts: plain, typed with a
// decimal comma, with blanks around it, with an exponent, cut short, words,
// grouped, and past the range of numbers.

#include <QString>

#include <vector>

namespace testsupport {

inline const std::vector<QString>& NumberCellForms()
{
    static const std::vector<QString> forms = {
        "57,3",    " 8 ",  "-5 ",     "1e3",     "1.5D+01", "abc",   "",
        ".",       "-0,6", "-12,5",   "+1.5",    ".5",      "5.",    "-.25",
        "1,2,3",   "1.5x", "-",       "4e",      "1,5e3",   "1 000", "1.8e308",
        "1e-400",  "2,25", "0.30000000000000004", "12345678901234567890",
        "-2.5E-2", "1.234,5",
    };
    return forms;
}

} // namespace testsupport
