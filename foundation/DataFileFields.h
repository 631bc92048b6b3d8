#pragma once
// The fields of a data file's line of fields (a page's row, the SETUP line's
// values), one rule for every reader of the file. Fields are parted by TABs.
// A line that holds no TAB was written with blanks: every run of characters
// 0 to 32 parts two fields as one TAB would (a run at the line's start gives
// an empty first field, one at its end an empty last field), and a text that
// runs to the line's end (a lithology keyword, a text column's or a vertical
// text's text, a fill keyword) is the rest of the line as written, blanks
// and all. A reader reads such a line in its TAB form, made here, and takes
// a rest of the line from where its position in the TAB form stands in the
// line as written (`origin`). A keyword line's name is no field: it is the
// rest of the keyword line, blanks and all.

#include <cstddef>
#include <cstdint>
#include <vector>

// The line holds fields parted by blanks: it is not empty and holds no TAB.
template <typename Ch>
bool DataFieldsAreSpaced(const Ch* p, std::size_t n)
{
    if (n == 0)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] == Ch('\t'))
            return false;
    return true;
}

// The TAB form of a line whose fields are parted by blanks: one TAB for each
// run of characters 0 to 32. origin[j] is where character j of the TAB form
// stands in the line (a TAB: where its run starts); origin[out's size] is
// the line's length.
template <typename Ch, typename Out>
void SpacedFieldsToTabs(const Ch* p, std::size_t n, Out& out, std::vector<std::uint32_t>& origin)
{
    out.clear();
    origin.clear();
    bool inRun = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Ch c = p[i];
        if (std::uint32_t(c) <= 32 && c >= Ch(0)) {
            if (!inRun) {
                out.push_back(Ch('\t'));
                origin.push_back(std::uint32_t(i));
            }
            inRun = true;
        } else {
            out.push_back(c);
            origin.push_back(std::uint32_t(i));
            inRun = false;
        }
    }
    origin.push_back(std::uint32_t(n));
}

// A multi-column page's titles line (MULTICURVE:, MULTIHISTOGRAM:, PERCENT:)
// is its first row. One left empty (an empty line right after the keyword
// line, or a row of TABs alone in its place) is the titles line of a page
// written without data columns: the row after it is the page's first row,
// unless that row holds titles after all (a double quote).
template <typename Ch>
bool DataRowHoldsTitles(const Ch* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] == Ch('"'))
            return true;
    return false;
}
