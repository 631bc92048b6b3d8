#pragma once
// Finds the functions that call the one writer (the public writing entries
// of platform/SafeFile.h, read from the header itself, so an entry added
// there is looked for at once). Each call is a finding whose `what` names
// the function it lies in, as "file: Function" (a member as
// "Class::Function"; a lambda counts as the function it is written in),
// so that a check can require every such function to be driven by a test
// or to carry a reason why it need not be.

#include "support/SourceScan.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace testsupport {

// The names a header declares at namespace level: its classes and its free
// functions, in order, each once.
QStringList DeclaredEntries(const QString& header);

// The name of the function (qualified by its class when written so) whose
// body holds the offset of the blanked code; empty outside any function.
QString EnclosingFunction(const QString& code, qsizetype offset);

// The scan for calls of the given entries (a class counts wherever its name
// is used: a writer object made, a reference passed on). Each finding's
// `what` is "file: Function".
sourcescan::Scan WriterCallScan(const QStringList& folders, const QStringList& entries,
                                const QStringList& skip = {});

// The functions the findings lie in ("file: Function"), sorted, each once.
QStringList CallingFunctions(const std::vector<sourcescan::Finding>& found);

} // namespace testsupport
