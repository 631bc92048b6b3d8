#pragma once
// Field splitting for the legend table readers: "/"-separated and
// tab-separated fields.

#include <QString>

namespace qw {

// The text up to the next "/" (all of it without one), trimmed; it is
// removed from the text together with the "/".
QString CutSlashField(QString& text);
int CountSlashes(const QString& text);
// The text before the next tab, trimmed, removed with the tab; without a tab
// the whole text, untrimmed, and the text is emptied.
QString CutTabField(QString& text);
// 0 for an empty line, else 1 + the tabs of the trimmed line.
int CountTabFields(const QString& line);
// With at least one "/": the first two fields as integers (TextToIntDef,
// default -1); true when neither is -1. Without "/": false, a and b unset.
bool ParseSlashPair(const QString& text, int& a, int& b);

} // namespace qw
