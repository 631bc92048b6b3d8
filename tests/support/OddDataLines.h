#pragma once
// Lines a reader of a data file may meet that are neither rows nor keywords
// as the data-file writer writes them: mistyped keywords (written with a
// blank or a TAB), tags, the column-width line after a blank or without its
// end, control characters, END-DATA: where no page may be open, stray text,
// a comment, TABs alone, a no-break space, a keyword in small letters. Each
// is marked by whether it is a row when it stands among a page's rows (a
// line that does not start as a comment, a tag or a keyword does), so that a
// generator can put the others among rows without making a row the compile
// refuses; and by whether it starts a page (its rows follow it).

namespace test {

struct OddDataLine {
    const char* text; // Windows-1252 (Latin-1 for these)
    bool rowAmongRows;
    bool startsAPage = false; // a page's keyword line: the lines after it are its rows
};

inline constexpr OddDataLine kOddDataLines[] = {
    {"CURVES: RESISTIVITY", true},
    {"CURVES:\tRESISTIVITY", true},
    {"<FOO>", false},
    {" <COL_WIDTH>\t40\t</COL_WIDTH>", true},
    {"\x01\x02", true},
    {"END-DATA:", false},
    {"  stray   text  ", true},
    {":a comment", false},
    {"\t\t", true},
    {"\xA0", true},
    {"<COL_WIDTH>\t40", false},
    {"curve:\tLATE", false, true},
};

} // namespace test
