#pragma once
// The main window's compile of data files without the data editor: each data
// file becomes a compiled log beside it (its name with the extension
// ".~qn"), made with the current design. Failures add lines to an error list;
// a failed compile leaves no ".~qn" behind.

#include <QString>
#include <QStringList>

// The compiled log's name: the data file with its extension replaced by
// ".~qn". When that name is among `inUse` (the logs open viewers show), the
// name gets " (2)", " (3)", ... before the extension, the first not in use.
QString TreeCompileOutputName(const QString& dataFile, const QStringList& inUse = {});

// True when the data file's SETUP line gives an ending depth greater than its
// start depth (depths that grow downward).
bool DataFileHasPositiveDepths(const QString& dataFile);

// Compiles one data file. True with the compiled log's name in `output`;
// false with one or more lines added to `errors` ("Compile Error# ..." for a
// parse error, with " Line #=.. Column=.." when withPosition).
// `inUse` as for TreeCompileOutputName.
bool CompileTreeDataFile(const QString& dataFile, QStringList& errors, bool withPosition, QString& output,
                         const QStringList& inUse = {});
