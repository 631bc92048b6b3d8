#pragma once
// The clipboard with the program's registered formats: each named format is
// carried under a MIME type of its own, so other programs never mistake it
// for text. Qt's clipboard needs a GUI application object.

#include <QByteArray>
#include <QString>

#include <memory>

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

// Data the program puts on the clipboard as it holds it (a stream that
// refers to files rather than holding their bytes): made whole only when
// the data is asked for as bytes (ClipboardData, another program's paste).
class ClipboardPayload {
public:
    virtual ~ClipboardPayload();
    // The data as the format holds it; empty when it cannot be made.
    virtual QByteArray wholeData() const = 0;
};
// Empties the clipboard and puts the payload on it under the format only;
// the clipboard keeps it until its next contents replace it.
void SetClipboardPayload(const QString& formatName, std::shared_ptr<ClipboardPayload> payload);
// The payload this program put on the clipboard under the format, while
// the clipboard still holds it; null otherwise (then ClipboardData gives the
// bytes).
std::shared_ptr<ClipboardPayload> ClipboardPayloadOf(const QString& formatName);

} // namespace plat
