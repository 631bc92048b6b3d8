#pragma once
// Windows-1252 text and the rule for eight-bit text files: read as UTF-16 when
// they start with a UTF-16 byte-order mark, as UTF-8 when
// they start with a UTF-8 byte-order mark or are valid UTF-8 holding non-ASCII
// bytes, as Windows-1252 otherwise; written as Windows-1252 with CR LF line
// ends, or as UTF-8 with a byte-order mark when a character has no
// Windows-1252 code.

#include "platform/ReadLimits.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace plat {

QString FromWindows1252(const QByteArray& bytes);
// The same into `out`, whose room is reused: a reader of many short texts
// (a log's text records) allocates once.
void FromWindows1252(const char* bytes, qsizetype n, QString& out);
// UTF-8 bytes of a text (a field, a cell: not a file) as text, a U+FEFF at
// their start kept (QString::fromUtf8 takes it for a byte-order mark and
// drops it).
QString TextFromUtf8(const char* p, qsizetype n);
// Characters without a Windows-1252 code become '?'.
QByteArray ToWindows1252(const QString& text);
bool HasWindows1252(const QString& text);
// The characters of the text without a Windows-1252 code, each once, in the
// order they first stand (a character of two UTF-16 units kept whole).
QString CharactersWithoutWindows1252(const QString& text);

// Text in the code page of a font's character set (a metafile's eight-bit
// text records): ANSI, DEFAULT and the sets without a code page here are
// Windows-1252. EncodeForCharSet is false, leaving out empty, when a
// character has no code in that page.
bool EncodeForCharSet(const QString& text, int charSet, QByteArray& out);
QString DecodeForCharSet(const QByteArray& bytes, int charSet);
// A character set whose code page holds every character of the text
// (Windows-1252 first), or -1 when none does.
int CharSetHolding(const QString& text);

// Decodes file contents by the rule above; contents that start with a
// UTF-16 byte-order mark (FF FE little-endian, FE FF big-endian) are UTF-16.
QString DecodeText(const QByteArray& bytes);
// The same; `problem` says why UTF-16 contents are broken (half a character
// at the end, a surrogate without its pair: U+FFFD in the text), and is
// empty otherwise. ReadTextFile refuses such a file, naming it.
QString DecodeText(const QByteArray& bytes, QString* problem);
// Encodes text by the rule above (line ends are not touched).
QByteArray EncodeText(const QString& text);
// Whether the bytes hold any byte above 127.
bool HasBytesAbove127(const QByteArray& bytes);
// Whether DecodeText takes the bytes (without a mark) for UTF-8: bytes above
// 127 that are all valid UTF-8.
bool ReadsAsUtf8(const QByteArray& bytes);

// Splits text into lines at CR LF, LF or a lone CR; a final line end does not
// make an empty last line.
QStringList SplitLines(const QString& text);

// Reads a whole text file by the rule above, at most the limit of its kind
// (ReadLimits.h). Returns false (and sets error, naming the file) when the
// file cannot be read, is larger than the limit or does not end where its
// size says.
bool ReadTextFile(const QString& path, QString& text, const ReadLimit& limit, QString* error = nullptr);
bool ReadTextLines(const QString& path, QStringList& lines, const ReadLimit& limit, QString* error = nullptr);
// Writes lines with CR LF ends, safely: to a temporary file in the same
// folder, renamed over the old file when complete.
bool WriteTextLines(const QString& path, const QStringList& lines, QString* error = nullptr);

} // namespace plat
