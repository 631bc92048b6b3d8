#include "pagelayout/QWClipboard.h"

#include "pagelayout/QWPage.h"
#include "foundation/Messages.h"
#include "platform/Clipboard.h"

namespace qw {

const char* const kClipboardFormat = "CF_QWR_OBJECTS";

namespace {
QString Format() { return QString::fromLatin1(kClipboardFormat); }
} // namespace

bool ClipboardHasObjects() { return plat::ClipboardHasFormat(Format()); }

bool PutObjectsOnClipboard(const QByteArray* stream)
{
    if (!stream)
        return false;
    plat::SetClipboardData(Format(), *stream);
    return ClipboardHasObjects();
}

std::optional<QByteArray> GetObjectsFromClipboard()
{
    if (!ClipboardHasObjects())
        return std::nullopt;
    return plat::ClipboardData(Format());
}

void ClearObjectsClipboard()
{
    if (ClipboardHasObjects())
        plat::ClearClipboard();
}

bool CopySelection(const TQWPage& page)
{
    QByteArray bytes;
    TQWWriter w(bytes);
    try {
        page.Selection.WriteObjects(w);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("The objects cannot be copied: %1").arg(QString::fromStdString(e.what())));
        return false;
    }
    return PutObjectsOnClipboard(&bytes);
}

bool CutSelection(TQWPage& page)
{
    ClearObjectsClipboard();
    if (!CopySelection(page) || !ClipboardHasObjects())
        return false;
    page.DeleteSelected();
    return true;
}

int PasteFromClipboard(TQWPage& page, int activeLayerId)
{
    const std::optional<QByteArray> data = GetObjectsFromClipboard();
    if (!data)
        return 0;
    page.Selection.UnselectAll();
    TGObjectList pasted;
    try {
        TQWReader r(*data);
        r.ReadString(); // the key
        TReadNotes notes;
        pasted.ReadObjects(r, &notes);
        if (!notes.Dropped.isEmpty())
            throw EFilerError(QString::fromLatin1(kInvalidPropertyValue) + QStringLiteral(" in ") + notes.Dropped.front());
    } catch (const EFilerError& e) {
        pasted.FreeAll();
        ShowError(QStringLiteral("The clipboard does not hold page objects that can be read: %1").arg(e.message()));
        return 0;
    }
    for (TQWGObject* o : pasted.Items()) {
        o->LayerId = activeLayerId;
        o->Selected = true;
        for (TQWGObject* other : page.Objects.Items())
            if (other->SamePlace(*o)) {
                o->MoveBy(20, 20);
                break;
            }
        page.Objects.Add(o);
        page.Selection.AddUnique(o);
    }
    const int n = pasted.Count();
    pasted.Clear();
    return n;
}

} // namespace qw
