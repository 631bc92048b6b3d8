#pragma once
// Copied objects on the clipboard under the registered format
// "CF_QWR_OBJECTS": the filer stream of one "QWOBJECTS" value (the key and
// the object list, nothing else).
//
// A copy holds the bytes of the embedded files apart from the stream: each
// file is taken by a second name of the object's working file (the bytes
// are never read or copied), and a paste in this program gives each pasted
// object a further name of it. The stream is made whole, with the bytes in
// it, only when the data is asked for as bytes (another program's paste).

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace qw {

class TQWPage;

extern const char* const kClipboardFormat; // "CF_QWR_OBJECTS"

bool ClipboardHasObjects();
// False without data or when the clipboard cannot take it.
bool PutObjectsOnClipboard(const QByteArray* stream);
// Nothing when the clipboard does not hold the format.
std::optional<QByteArray> GetObjectsFromClipboard();
void ClearObjectsClipboard();
// The files that hold the bytes of the embedded files of the objects this
// program put on the clipboard (empty when it holds none or none of ours).
QStringList ClipboardHeldFiles();

// Copy: the selected objects in selection order.
bool CopySelection(const TQWPage& page);
// Cut: empties the clipboard, copies the selection and, when the clipboard
// then holds it, deletes the selected objects. True when objects were cut.
bool CutSelection(TQWPage& page);
// Paste: the clipboard's objects join the page on the given layer, selected;
// one that would lie exactly on an object of the same kind moves by 20, 20.
// A payload that cannot be read is refused whole with a message. Returns the
// number of objects pasted.
int PasteFromClipboard(TQWPage& page, int activeLayerId);

} // namespace qw
