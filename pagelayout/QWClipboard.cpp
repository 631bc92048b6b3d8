#include "pagelayout/QWClipboard.h"

#include <unordered_map>

#include "pagelayout/QWLegend.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWTempFiles.h"
#include "pagelayout/QWUndo.h"
#include "foundation/Messages.h"
#include "platform/Clipboard.h"
#include "platform/FileRead.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <limits>
#include <memory>
#include <typeinfo>

namespace qw {

const char* const kClipboardFormat = "CF_QWR_OBJECTS";

namespace {
QString Format() { return QString::fromLatin1(kClipboardFormat); }

// Copied objects as the clipboard holds them: the stream without the bytes
// of their embedded files, and the files (second names of the working
// files, removed with the clipboard's contents) that hold them.
class TClipboardObjects : public plat::ClipboardPayload {
public:
    ~TClipboardObjects() override
    {
        for (const THeldBytes& h : Held)
            QFile::remove(h.File);
    }
    QByteArray wholeData() const override
    {
        qint64 total = Stream.size();
        for (const THeldBytes& h : Held)
            total += h.Size;
        if (total > kMaxDocumentBytes)
            return {};
        QByteArray whole;
        whole.reserve(qsizetype(total));
        qsizetype from = 0;
        for (const THeldBytes& h : Held) {
            whole.append(Stream.constData() + from, h.At - from);
            from = h.At;
            QFile file(h.File);
            if (!plat::OpenRegularFile(file) || file.size() != h.Size)
                return {};
            const qsizetype at = whole.size();
            whole.resize(at + qsizetype(h.Size));
            if (file.read(whole.data() + at, h.Size) != h.Size)
                return {};
        }
        whole.append(Stream.constData() + from, Stream.size() - from);
        return whole;
    }
    QByteArray Stream;
    std::vector<THeldBytes> Held;
    // The parsed table of each embedded legend copied, kept by the file
    // that holds its bytes with that file's status: while the file is as it
    // was, a paste takes the table from here, never reading or parsing it.
    struct TTable {
        QString File;
        TUndo::TStatus Status;
        std::unique_ptr<TQWGObject> Legend; // a TQWLegend holding the bytes and entries
    };
    std::vector<TTable> Tables;
};

// Takes each embedded file of the objects copied by a second name into the
// program's temporary folder; a file that cannot be taken so is written into
// the stream.
class TClipboardSink : public TEmbeddedSink {
public:
    explicit TClipboardSink(TClipboardObjects& objects) : m_objects(objects) {}
    ~TClipboardSink() override { drop(); }
    bool Keep(const QString& fileName, qint64& size) override
    {
        drop(); // taken but not placed
        QFile file(fileName);
        if (fileName.isEmpty() || !plat::OpenRegularFile(file) || file.size() > std::numeric_limits<std::int32_t>::max())
            return false;
        try {
            m_pending.File = ShareTempFile(fileName, QStringLiteral("~QWC"), QString());
        } catch (const std::exception&) {
            return false;
        }
        if (m_pending.File.isEmpty())
            return false;
        m_pending.Size = QFileInfo(m_pending.File).size();
        if (m_pending.Size != file.size()) {
            drop();
            return false;
        }
        size = m_pending.Size;
        m_pendingSource = fileName;
        return true;
    }
    void KeptAt(qsizetype at) override
    {
        if (m_pending.File.isEmpty())
            return;
        m_pending.At = at;
        Sources.insert(m_pendingSource, m_pending.File);
        m_objects.Held.push_back(std::move(m_pending));
        m_pending = THeldBytes{};
    }
    // The file holding the bytes of each working file taken, by its name.
    QHash<QString, QString> Sources;

private:
    void drop()
    {
        if (!m_pending.File.isEmpty())
            QFile::remove(m_pending.File);
        m_pending = THeldBytes{};
    }
    TClipboardObjects& m_objects;
    THeldBytes m_pending;
    QString m_pendingSource;
};

// Keeps the parsed table of each embedded legend of `page`'s selection
// whose bytes the clipboard holds in a file of their own.
void KeepLegendTables(const TQWPage& page, const TClipboardSink& sink, TClipboardObjects& objects)
{
    for (const TQWGObject* o : page.Selection.Items()) {
        const auto* legend = dynamic_cast<const TQWLegend*>(o);
        if (!legend || !legend->Embedded || !legend->TableAvailable())
            continue;
        const QString held = sink.Sources.value(legend->WorkFile);
        TClipboardObjects::TTable table;
        if (held.isEmpty() || !TUndo::StatusOf(held, table.Status) || table.Status.Size != legend->EmbeddedBytes.size())
            continue;
        std::unique_ptr<TQWGObject> made = CreateObject(legend->LayerId, legend->TypeId);
        auto* kept = dynamic_cast<TQWLegend*>(made.get());
        if (!kept || typeid(*kept) != typeid(*legend))
            continue;
        kept->Embedded = true;
        kept->EmbeddedBytes = legend->EmbeddedBytes; // shared, not copied
        kept->TakeTableOf(*legend);
        table.File = held;
        table.Legend = std::move(made);
        objects.Tables.push_back(std::move(table));
    }
}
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

QStringList ClipboardHeldFiles()
{
    QStringList files;
    if (const auto objects = std::dynamic_pointer_cast<TClipboardObjects>(plat::ClipboardPayloadOf(Format())))
        for (const THeldBytes& h : objects->Held)
            files << h.File;
    return files;
}

bool CopySelection(const TQWPage& page)
{
    auto objects = std::make_shared<TClipboardObjects>();
    try {
        TClipboardSink sink(*objects);
        TQWWriter w(objects->Stream);
        w.Sink = &sink;
        page.Selection.WriteObjects(w);
        KeepLegendTables(page, sink, *objects);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("The objects cannot be copied: %1").arg(QString::fromStdString(e.what())));
        return false;
    }
    plat::SetClipboardPayload(Format(), std::move(objects));
    return ClipboardHasObjects();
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
    // Objects this program copied are read as the clipboard holds them, the
    // files of their embedded bytes kept while they are read.
    const auto objects = std::dynamic_pointer_cast<TClipboardObjects>(plat::ClipboardPayloadOf(Format()));
    const std::optional<QByteArray> data = objects ? std::optional<QByteArray>(objects->Stream) : GetObjectsFromClipboard();
    if (!data)
        return 0;
    page.Selection.UnselectAll();
    TGObjectList pasted;
    // A legend whose bytes are held in a file as it was when copied takes
    // the table parsed then.
    // Names given to the held file and taken away (the pastes', the undo
    // store's) change its status time, never its bytes: the file, its size
    // and its time of change tell that they are as they were copied.
    const auto asCopied = [](const TClipboardObjects::TTable& t) {
        return TUndo::SameFile(t.File, t.Status, /*statusTime=*/false);
    };
    TSharedLegendTables tables;
    if (objects)
        for (const TClipboardObjects::TTable& t : objects->Tables)
            if (asCopied(t))
                tables.Add(t.File, static_cast<const TQWLegend&>(*t.Legend));
    try {
        TQWReader r(*data);
        if (objects)
            r.Held = objects->Held;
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
