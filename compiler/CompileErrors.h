#pragma once
// Compile error numbers and their texts, shared by the column store, the
// data-file parser, the compiler and the callers that report compile errors.

#include <QString>

// The text of a compile error number (10 to 48); empty for any other number.
QString CompileErrorText(int number);

// "Compile Error# %d:%s Borehole=%s Section=%s" and, when withPosition,
// " Line #=%d Column=%d", and " Row #=%d" for an error in a row of a page:
// the row as the data editor numbers the page's rows.
QString FormatCompileError(int number, const QString& dataFile, const QString& section, bool withPosition = false,
                           int line = 0, int column = 0, int row = 0);
