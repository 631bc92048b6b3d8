#pragma once
// The clipboard with the program's registered formats: each named format is
// carried under a MIME type of its own, so other programs never mistake it
// for text. Qt's clipboard needs a GUI application object.

#include <QByteArray>
#include <QString>

namespace plat {

// The MIME type that carries a registered format name.
QString ClipboardMimeType(const QString& formatName);
bool ClipboardHasFormat(const QString& formatName);
// The data of the format; empty when the clipboard does not hold it.
QByteArray ClipboardData(const QString& formatName);
// Empties the clipboard and puts the data on it under the format only.
void SetClipboardData(const QString& formatName, const QByteArray& data);
// Empties the clipboard.
void ClearClipboard();

} // namespace plat
