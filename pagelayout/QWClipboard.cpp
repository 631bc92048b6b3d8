#include "pagelayout/QWClipboard.h"

#include <unordered_map>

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
        ShowWarning(QStringLiteral("The clipboard does not hold page objects that can be read: %1").arg(e.message()));
        return 0;
    }
    // The places taken on the page (kind, left, top), looked up once per
    // pasted object, so a paste takes time in proportion to the objects.
    const auto place = [](const TQWGObject* o) {
        return (std::uint64_t(std::uint32_t(o->TypeId)) * 1000003ULL) ^
               (std::uint64_t(std::uint32_t(o->Bounds.left)) << 32) ^ std::uint64_t(std::uint32_t(o->Bounds.top));
    };
    std::unordered_multimap<std::uint64_t, const TQWGObject*> taken;
    taken.reserve(std::size_t(page.Objects.Count() + pasted.Count()));
    for (const TQWGObject* other : page.Objects.Items())
        taken.emplace(place(other), other);
    const auto samePlaceTaken = [&](const TQWGObject* o) {
        const auto range = taken.equal_range(place(o));
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->SamePlace(*o))
                return true;
        return false;
    };
    for (TQWGObject* o : pasted.Items()) {
        o->LayerId = activeLayerId;
        o->Selected = true;
        if (samePlaceTaken(o))
            o->MoveBy(20, 20);
        page.Objects.Add(o);
        taken.emplace(place(o), o);
        page.Selection.Add(o); // the selection was emptied: each pasted object enters it once
    }
    const int n = pasted.Count();
    pasted.Clear();
    return n;
}

} // namespace qw
