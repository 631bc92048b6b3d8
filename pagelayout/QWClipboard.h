#pragma once
// Copied objects on the clipboard under the registered format
// "CF_QWR_OBJECTS": the filer stream of one "QWOBJECTS" value (the key and
// the object list, nothing else).

#include <QByteArray>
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
