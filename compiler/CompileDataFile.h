#pragma once
// One compile from a data file: the data file is parsed into a column store,
// the compiler writes the compiled log through a drawing device with the
// current design, the header is rewritten and the log saved. The column
// store's temporary files are gone when it returns; a failed compile writes
// no log (and removes an old one of the same name).

#include <QString>

class TBinaryData;

struct TCompileOutcome {
    bool ok = false;
    int errorCode = 0;       // compile error number, 0 on success
    int line = 0;            // data-file line and token of a parse error
    int column = 0;
    int row = 0;             // the page's row, as the data editor numbers it (0: none)
    QString section;         // the section's keyword line
    QString message;         // "Compile Error# ..." line, or another failure text
    QString notes;           // lines passed over, values left out of the log (empty: none)
    int passedLines = 0;     // lines of the data file that were passed over
    int lettersOutside = 0;  // texts with letters the log cannot keep (drawn as "?")
    int unreadValues = 0;    // cells of number columns left out of the log (named in notes)
    bool lostAnything = false; // the log lost a value, a text's end or letters (named in notes)
};

// The largest depth (either sign) and the longest log, in inches of paper,
// a compile accepts: far beyond any borehole, they keep a mistyped SETUP
// line from writing a compiled log of gigabytes or millions of pages.
constexpr double kMaxLogDepth = 1.0e6;
constexpr double kMaxLogInches = 1.0e5;

// Empty when a log from `top` to `bottom` at `unitsPerInch` (the vertical
// scale) can be compiled, else the message that refuses it, with the limit.
QString CheckLogDepthRange(double top, double bottom, double unitsPerInch);

// designFile and keyFile: empty for the settings' FILES "Format" and
// "Key Words".
TCompileOutcome CompileDataFile(const QString& dataFile, const QString& outputFile, const QString& designFile = {},
                                const QString& keyFile = {});

// The two halves of CompileDataFile. ParseDataFile fills the store from the
// data file (a parse error comes back with its line and column; exceptions
// pass). CompileStoreToLog compiles a filled store into outputFile; a failed
// compile writes no log and leaves an older file of that name as it was.
// dataFile names the data in messages.
TCompileOutcome ParseDataFile(TBinaryData& store, const QString& dataFile);
TCompileOutcome CompileStoreToLog(TBinaryData& store, const QString& dataFile, const QString& outputFile,
                                  const QString& designFile = {}, const QString& keyFile = {});
