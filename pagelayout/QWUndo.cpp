#include "pagelayout/QWUndo.h"

#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWLegend.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWTempFiles.h"
#include "pagelayout/QWTricks.h"
#include "platform/FileRead.h"
#include "platform/SafeFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace qw {

namespace {
// The digest that names a payload after its bytes: each block's bytes
// summed by two seeded 64-bit hashes and a CRC, the sums of all blocks
// condensed into 256 bits. Not meant to stand against a forger, it tells
// files of other bytes apart (a file changed on disk at its own size
// included) at the speed of a read, where a cryptographic hash of a
// picture of hundreds of megabytes would take many seconds at every
// snapshot and every Undo.
class TPayloadDigest {
public:
    void addData(const char* bytes, qint64 size)
    {
        // Fed in blocks of any size: summed in blocks of a fixed size, so
        // that the digest is of the bytes alone.
        while (size > 0) {
            if (m_block.isEmpty() && size >= kBlock) {
                sumBlock(bytes, kBlock);
                bytes += kBlock;
                size -= kBlock;
                continue;
            }
            const qint64 n = std::min<qint64>(size, kBlock - m_block.size());
            m_block.append(bytes, qsizetype(n));
            bytes += n;
            size -= n;
            if (m_block.size() == kBlock) {
                sumBlock(m_block.constData(), kBlock);
                m_block.clear();
            }
        }
    }
    QString result()
    {
        if (!m_block.isEmpty() || m_sums.isEmpty())
            sumBlock(m_block.constData(), m_block.size());
        m_block.clear();
        return QString::fromLatin1(QCryptographicHash::hash(m_sums, QCryptographicHash::Sha256).toHex());
    }

private:
    static constexpr qint64 kBlock = qint64(1) << 20;
    void sumBlock(const char* bytes, qint64 n)
    {
        const std::size_t a = qHashBits(bytes, std::size_t(n), std::size_t(0x9E3779B97F4A7C15ULL));
        const std::size_t b = qHashBits(bytes, std::size_t(n), std::size_t(0xC2B2AE3D27D4EB4FULL));
        const quint32 c = quint32(crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes), std::size_t(n)));
        m_sums.append(reinterpret_cast<const char*>(&a), sizeof a);
        m_sums.append(reinterpret_cast<const char*>(&b), sizeof b);
        m_sums.append(reinterpret_cast<const char*>(&c), sizeof c);
        m_sums.append(reinterpret_cast<const char*>(&n), sizeof n);
    }
    QByteArray m_block;
    QByteArray m_sums;
};

// Whether a payload file holds `size` bytes of the digest `digest`, read a
// block at a time; why says what is wrong when not.
bool HoldsBytesOf(const QString& fileName, qint64 size, const QString& digest, QString& why)
{
    QFile payload(fileName);
    QString reason;
    const QString damaged = QStringLiteral("An embedded file of the snapshot is missing or damaged.");
    if (!plat::OpenRegularFile(payload, &reason) || payload.size() != size) {
        why = reason.isEmpty() ? damaged : reason;
        return false;
    }
    TPayloadDigest hash;
    QByteArray block(qsizetype(std::min<qint64>(std::max<qint64>(size, 1), qint64(4) << 20)), Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        const qint64 got = payload.read(block.data(), std::min<qint64>(left, block.size()));
        if (got <= 0) {
            why = damaged;
            return false;
        }
        hash.addData(block.constData(), got);
        left -= got;
    }
    char more = 0;
    if (payload.read(&more, 1) != 0 || hash.result() != digest) {
        why = damaged;
        return false;
    }
    return true;
}
} // namespace

// Keeps embedded files' bytes apart while a snapshot is written.
class TUndo::TSnapshotSink : public TEmbeddedSink {
public:
    explicit TSnapshotSink(TUndo& undo) : m_undo(undo) {}
    bool Keep(const QString& fileName, qint64& size) override
    {
        m_pending = m_undo.KeepPayload(fileName, size);
        m_pendingSize = size;
        return !m_pending.isEmpty();
    }
    void KeptAt(qsizetype at) override { LeftOut.append(TLeftOut{at, m_pending, m_pendingSize}); }
    QList<TLeftOut> LeftOut;

private:
    TUndo& m_undo;
    QString m_pending;
    qint64 m_pendingSize = 0;
};

// Written over a page just restored: the k-th embedded file is the one
// written from the k-th payload of the snapshot, so it is known as that
// payload without being read. Taken only when the page writes exactly the
// snapshot's bytes.
class TUndo::TRestoredSink : public TEmbeddedSink {
public:
    explicit TRestoredSink(const QList<TLeftOut>& leftOut) : m_leftOut(leftOut) {}
    bool Keep(const QString& fileName, qint64& size) override
    {
        if (m_next >= m_leftOut.size())
            return false;
        const TLeftOut& l = m_leftOut.at(m_next);
        auto pin = std::make_shared<QFile>(fileName);
        TSeen seen;
        if (!plat::OpenRegularFile(*pin) || !Identify(pin->handle(), seen) || seen.Size != l.Size)
            return false;
        seen.Pin = std::move(pin);
        seen.Payload = l.Payload;
        Seen.append({fileName, seen});
        size = l.Size;
        ++m_next;
        return true;
    }
    void KeptAt(qsizetype) override {}
    QList<QPair<QString, TSeen>> Seen;

private:
    const QList<TLeftOut>& m_leftOut;
    qsizetype m_next = 0;
};

// Lists the embedded files a page writes, in order, without their bytes.
class TEmbeddedFileList : public TEmbeddedSink {
public:
    bool Keep(const QString& fileName, qint64& size) override
    {
        Files << fileName;
        const QFileInfo info(fileName);
        size = info.isFile() ? info.size() : 0;
        return true;
    }
    void KeptAt(qsizetype) override {}
    QStringList Files;
};

TUndo::TUndo()
{
    static int stores = 0;
    m_tag = QStringLiteral("~%1-%2").arg(QCoreApplication::applicationPid()).arg(++stores);
    ResetLevels();
    // The user's local application data: <data>/Kelvane/Pagenfold14/. When it
    // cannot be made, the program's temporary folder takes the snapshots.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    Folder = data + QStringLiteral("/Kelvane/Pagenfold14/");
    if (data.isEmpty() || !QDir().mkpath(Folder)) {
        Folder = TempFolder() + QStringLiteral("Undo/");
        QDir().mkpath(Folder);
    }
}

TUndo::~TUndo() { Clear(); }

void TUndo::ResetLevels()
{
    const TDrawDefaults& d = DrawDefaults();
    Levels = d.UndoEnabled ? std::max(0, d.UndoLevels) : 0;
    Off = false;
    LastError.clear();
    while (Count() > Levels)
        Delete(Levels);
}

QString TUndo::SnapshotName(int tick) { return QStringLiteral("%1.gm6").arg(tick, 8); }

bool TUndo::Save(TQWPage& page)
{
    if (Off)
        return false;
    if (Levels <= 0)
        return true; // nothing is kept
    if (!QFileInfo::exists(Folder))
        QDir().mkpath(Folder);
    // Two snapshots in the same millisecond take the next free number.
    int tick = TickCount();
    QString name = SnapshotName(tick);
    for (int tries = 0; tries < 100000 && (Names.contains(name) || QFileInfo::exists(Folder + name)); ++tries)
        name = SnapshotName(++tick);
    TSnapshotSink sink(*this);
    if (!page.WriteDocument(Folder + name, &sink)) {
        Off = true;
        LastError = page.LastError();
        Prune(); // payloads kept for this snapshot alone
        return false;
    }
    for (const TLeftOut& l : sink.LeftOut)
        ++m_payloads[l.Payload].Uses;
    if (!sink.LeftOut.isEmpty())
        m_leftOut.insert(name, sink.LeftOut);
    Prune();
    Names.insert(0, name);
    while (Count() > Levels)
        Delete(Levels);
    return true;
}

bool TUndo::Restore(TQWPage& page)
{
    if (Names.isEmpty())
        return false;
    TQWPage read;
    read.Clear();
    const QString file = Folder + Names.front();
    const QList<TLeftOut> leftOut = m_leftOut.value(Names.front());
    bool ok = false;
    // The snapshot is read as it was written: the bytes of each embedded
    // file it leaves out are held in their payload (checked first, read
    // only when its status changed), and each restored object takes them by
    // reference: the file the page holds of the same bytes
    // (KeepUnchangedPictures), or a second name of the payload.
    read.LinksBesideFile = false;
    QByteArray holey;
    QString why;
    if (leftOut.isEmpty()) {
        ok = read.LoadFromFile(file, false);
    } else if (plat::ReadRegularFile(file, holey, kMaxDocumentBytes, &why) && CheckPayloads(leftOut, why)) {
        std::vector<THeldBytes> held;
        held.reserve(std::size_t(leftOut.size()));
        for (const TLeftOut& l : leftOut)
            held.push_back(THeldBytes{l.At, l.Size, m_payloads.value(l.Payload).File});
        TDeferEmbeddedPictures defer;
        TSharedLegendTables tables;
        ShareUnchangedLegendTables(page, tables);
        ok = read.LoadFromBytes(holey, file, false, held);
    } else {
        ShowError(QStringLiteral("Cannot open file \"%1\". %2").arg(file, why));
    }
    if (ok) {
        if (!leftOut.isEmpty())
            KeepUnchangedPictures(page, read, leftOut);
        // The pictures that took no file of the page get their own.
        for (TQWGObject* o : read.Objects.Items())
            if (auto* r = dynamic_cast<TQWRaster*>(o))
                r->WritePendingPicture();
        page.TakeContentsOf(read);
        page.ApplyPageSize();
        if (!leftOut.isEmpty()) {
            // The page's embedded files hold the payloads' bytes: known as
            // them, the next snapshots need not read them.
            TRestoredSink sink(leftOut);
            try {
                if (page.DocumentBytes(&sink) == holey)
                    for (const auto& [name, seen] : sink.Seen)
                        m_seen.insert(name, seen);
            } catch (const std::exception&) {
                // nothing is known; the next snapshot reads the files
            }
            // The names given and taken away change the payloads' status,
            // not their bytes, checked above.
            for (const TLeftOut& l : leftOut)
                if (auto p = m_payloads.find(l.Payload); p != m_payloads.end())
                    if (TStatus now; StatusOf(p->File, now) && now.Inode == p->Status.Inode &&
                                     now.ModifiedNs == p->Status.ModifiedNs && now.Size == p->Status.Size)
                        p->Status = now;
        }
    }
    Delete(0);
    return ok;
}

void TUndo::ShareUnchangedLegendTables(TQWPage& page, TSharedLegendTables& tables) const
{
    for (TQWGObject* o : page.Objects.Items()) {
        const auto* legend = dynamic_cast<const TQWLegend*>(o);
        if (!legend || !legend->Embedded)
            continue;
        const auto seen = m_seen.constFind(legend->WorkFile);
        if (seen == m_seen.constEnd() || !StillSeen(legend->WorkFile, *seen))
            continue;
        if (const auto p = m_payloads.constFind(seen->Payload); p != m_payloads.constEnd())
            tables.Add(p->File, *legend);
    }
}

void TUndo::KeepUnchangedPictures(TQWPage& page, TQWPage& read, const QList<TLeftOut>& leftOut)
{
    // The embedded pictures the page shows now, by the payload that holds
    // their bytes (only files unchanged since they were kept).
    QHash<QString, QList<TQWRaster*>> shown;
    for (TQWGObject* o : page.Objects.Items()) {
        auto* r = dynamic_cast<TQWRaster*>(o);
        if (!r || r->TypeId != qwRaster || !r->Embedded)
            continue;
        const auto seen = m_seen.constFind(r->WorkingFile);
        if (seen != m_seen.constEnd() && StillSeen(r->WorkingFile, *seen))
            shown[seen->Payload].append(r);
    }
    if (shown.isEmpty())
        return;
    // The restored page's embedded files come in the order the snapshot
    // left their bytes out.
    TEmbeddedFileList list;
    try {
        read.DocumentBytes(&list);
    } catch (const std::exception&) {
        return;
    }
    if (list.Files.size() != leftOut.size())
        return;
    QHash<QString, QString> payloadOf;
    for (qsizetype k = 0; k < leftOut.size(); ++k)
        payloadOf.insert(list.Files.at(k), leftOut.at(k).Payload);
    for (TQWGObject* o : read.Objects.Items()) {
        auto* r = dynamic_cast<TQWRaster*>(o);
        if (!r || r->TypeId != qwRaster || !r->Embedded)
            continue;
        auto match = shown.find(payloadOf.value(r->WorkingFile));
        if (match == shown.end() || match->isEmpty())
            continue;
        // The same bytes: the restored picture takes the file and the screen
        // picture the page had, and its bytes are never written out; the
        // old object goes without a file.
        TQWRaster* had = match->takeFirst();
        r->DropPendingPicture();
        r->WorkingFile = had->WorkingFile;
        had->WorkingFile.clear();
        std::swap(r->Cache, had->Cache);
        std::swap(r->CacheZoom, had->CacheZoom);
        std::swap(r->CachePart, had->CachePart);
        std::swap(r->CacheIsPart, had->CacheIsPart);
        std::swap(r->CacheFullSize, had->CacheFullSize);
        std::swap(r->CacheBox, had->CacheBox);
        // The screen picture is the picture drawn into its box: drawn the
        // same way, it is still right wherever the picture lies now, as
        // long as the box is as large on the screen as it was (the drawing
        // looks) and the part kept covers what is shown; otherwise it is
        // made anew from the kept file.
        if (r->EqualScale == had->EqualScale && r->HMargin == had->HMargin && r->VMargin == had->VMargin)
            r->Changed = had->Changed;
    }
}

namespace {
void TakeStatus(const struct stat& st, unsigned long long& device, unsigned long long& inode, long long& size,
                long long& modifiedNs, long long& changedNs, bool& racy)
{
    device = st.st_dev;
    inode = st.st_ino;
    size = st.st_size;
    modifiedNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    changedNs = (long long)st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    // The clock of the file's times ticks at least every 100 ms; on a file
    // system that keeps whole seconds only, every 2 s. Bytes changed within
    // the tick of the file's last change would leave its modification time
    // as it is.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long nowNs = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
    const long long tick = modifiedNs % 1000000000LL == 0 ? 2000000000LL : 100000000LL;
    racy = modifiedNs >= nowNs - tick;
}
} // namespace

bool TUndo::Identify(int handle, TStatus& status)
{
    struct stat st {};
    if (handle < 0 || ::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    TakeStatus(st, status.Device, status.Inode, status.Size, status.ModifiedNs, status.ChangedNs, status.Racy);
    return true;
}

bool TUndo::StatusOf(const QString& fileName, TStatus& status)
{
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    TakeStatus(st, status.Device, status.Inode, status.Size, status.ModifiedNs, status.ChangedNs, status.Racy);
    return true;
}

bool TUndo::SameFile(const QString& fileName, const TStatus& status, bool statusTime)
{
    TStatus now;
    return StatusOf(fileName, now) && now.Device == status.Device && now.Inode == status.Inode &&
           now.Size == status.Size && now.ModifiedNs == status.ModifiedNs &&
           (!statusTime || now.ChangedNs == status.ChangedNs);
}

bool TUndo::CheckPayloads(const QList<TLeftOut>& leftOut, QString& why)
{
    for (const TLeftOut& l : leftOut) {
        const auto p = m_payloads.find(l.Payload);
        if (p == m_payloads.end()) {
            why = QStringLiteral("An embedded file of the snapshot is missing or damaged.");
            return false;
        }
        // Names given to it and taken away (a copy's, a paste's, a working
        // file removed with its object) change its status time, never its
        // bytes: the file, its size and its time of change tell.
        if (p->Size == l.Size && !p->Status.Racy && SameFile(p->File, p->Status, /*statusTime=*/false))
            continue;
        // Its status changed (its bytes changed, whatever its times say, or
        // they were known within the tick of their change): its bytes tell.
        TStatus before;
        if (!StatusOf(p->File, before) || !HoldsBytesOf(p->File, l.Size, l.Payload, why))
            return false;
        TStatus after;
        if (StatusOf(p->File, after) && after.Inode == before.Inode && after.ModifiedNs == before.ModifiedNs &&
            after.ChangedNs == before.ChangedNs)
            p->Status = after;
    }
    return true;
}

QString TUndo::KeepPayload(const QString& fileName, qint64& size)
{
    // Seen before and unchanged: its payload is still there.
    const auto seen = m_seen.constFind(fileName);
    if (seen != m_seen.constEnd() && StillSeen(fileName, *seen)) {
        const auto p = m_payloads.constFind(seen->Payload);
        if (p != m_payloads.constEnd() && QFileInfo::exists(p->File)) {
            size = p->Size;
            return seen->Payload;
        }
    }
    m_seen.remove(fileName);
    // Another name of a file seen, unchanged (the working file a paste
    // gave a second name of the copied picture's): the same payload,
    // known without reading it.
    if (const QString known = PayloadOfAnotherName(fileName, size); !known.isEmpty())
        return known;
    // Read once, to be named by its digest; bytes the store does not keep
    // yet are kept by a second name of the file (the program's working
    // files are never changed in place), or by a copy where the undo folder
    // lies on another file system.
    auto pin = std::make_shared<QFile>(fileName);
    TSeen entry;
    if (!plat::OpenRegularFile(*pin) || !Identify(pin->handle(), entry) ||
        entry.Size > std::numeric_limits<std::int32_t>::max())
        return {};
    TPayloadDigest hash;
    qint64 total = 0;
    QByteArray chunk(qsizetype(4) << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = pin->read(chunk.data(), chunk.size());
        if (got < 0)
            return {};
        if (got == 0)
            break;
        total += got;
        if (total > entry.Size)
            return {};
        hash.addData(chunk.constData(), got);
    }
    if (total != entry.Size)
        return {};
    chunk = QByteArray();
    const QString digest = hash.result();
    auto p = m_payloads.find(digest);
    if (p == m_payloads.end() || !QFileInfo::exists(p->File)) {
        if (!QFileInfo::exists(Folder))
            QDir().mkpath(Folder);
        const QString file = Folder + m_tag + QLatin1Char('-') + digest + QStringLiteral(".payload");
        QFile::remove(file);
        if (::link(QFile::encodeName(fileName).constData(), QFile::encodeName(file).constData()) != 0 &&
            !plat::CopyRegularFile(fileName, file, plat::kTempCopyRead))
            return {};
        if (QFileInfo(file).size() != total) {
            QFile::remove(file);
            return {};
        }
        p = m_payloads.insert(digest, TPayload{file, entry.Size, p != m_payloads.end() ? p->Uses : 0, {}});
        // A second name changes the file's status time: it is known as it
        // is now.
        if (!Identify(pin->handle(), entry) || !StatusOf(file, p->Status))
            return {};
    }
    entry.Pin = std::move(pin);
    entry.Payload = digest;
    m_seen.insert(fileName, entry);
    size = entry.Size;
    return digest;
}

bool TUndo::StillSeen(const QString& fileName, const TSeen& seen)
{
    // A working file is never changed in place: the same file, its size and
    // its time of change tell that its bytes are as they were read; the
    // names given to it and taken away change only its status time.
    return SameFile(fileName, seen, /*statusTime=*/false);
}

QString TUndo::PayloadOfAnotherName(const QString& fileName, qint64& size)
{
    auto pin = std::make_shared<QFile>(fileName);
    TSeen entry;
    if (!plat::OpenRegularFile(*pin) || !Identify(pin->handle(), entry))
        return {};
    for (auto s = m_seen.constBegin(); s != m_seen.constEnd(); ++s) {
        if (s->Device != entry.Device || s->Inode != entry.Inode || s->Size != entry.Size ||
            s->ModifiedNs != entry.ModifiedNs || !StillSeen(s.key(), *s))
            continue;
        const auto p = m_payloads.constFind(s->Payload);
        if (p == m_payloads.constEnd() || !QFileInfo::exists(p->File))
            continue;
        entry.Pin = std::move(pin);
        entry.Payload = s->Payload;
        m_seen.insert(fileName, entry);
        size = p->Size;
        return entry.Payload;
    }
    return {};
}

void TUndo::Prune()
{
    for (auto p = m_payloads.begin(); p != m_payloads.end();) {
        if (p->Uses > 0) {
            ++p;
            continue;
        }
        QFile::remove(p->File);
        p = m_payloads.erase(p);
    }
    // A file gone is let go of: kept open, it would keep its room on disk.
    for (auto s = m_seen.begin(); s != m_seen.end();) {
        if (m_payloads.contains(s->Payload) && QFileInfo::exists(s.key()))
            ++s;
        else
            s = m_seen.erase(s);
    }
}

QStringList TUndo::PayloadFiles() const
{
    QStringList files;
    for (const TPayload& p : m_payloads)
        files << p.File;
    files.sort();
    return files;
}

void TUndo::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    QFile::remove(Folder + Names.at(index));
    for (const TLeftOut& l : m_leftOut.take(Names.at(index)))
        if (auto p = m_payloads.find(l.Payload); p != m_payloads.end())
            --p->Uses;
    Names.removeAt(index);
    Prune();
}

void TUndo::Clear()
{
    while (!Names.isEmpty())
        Delete(0);
}

} // namespace qw
