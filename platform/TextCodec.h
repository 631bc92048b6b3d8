#pragma once
// Windows-1252 text and the rule for eight-bit text files: read as UTF-8 when
// they start with a UTF-8 byte-order mark or are valid UTF-8 holding non-ASCII
// bytes, as Windows-1252 otherwise; written as Windows-1252 with CR LF line
// ends, or as UTF-8 with a byte-order mark when a character has no
// Windows-1252 code.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace plat {

QString FromWindows1252(const QByteArray& bytes);
// Characters without a Windows-1252 code become '?'.
QByteArray ToWindows1252(const QString& text);
bool HasWindows1252(const QString& text);

// Decodes file contents by the rule above.
QString DecodeText(const QByteArray& bytes);
// Encodes text by the rule above (line ends are not touched).
QByteArray EncodeText(const QString& text);

// Splits text into lines at CR LF, LF or a lone CR; a final line end does not
// make an empty last line.
QStringList SplitLines(const QString& text);

// Reads a whole text file by the rule above. Returns false (and sets error)
// when the file cannot be read.
bool ReadTextFile(const QString& path, QString& text, QString* error = nullptr);
bool ReadTextLines(const QString& path, QStringList& lines, QString* error = nullptr);
// Writes lines with CR LF ends, safely: to a temporary file in the same
// folder, renamed over the old file when complete.
bool WriteTextLines(const QString& path, const QStringList& lines, QString* error = nullptr);

} // namespace plat
