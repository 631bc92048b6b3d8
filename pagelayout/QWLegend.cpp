/*
 * Turns legend tables into shared entry lists and lays these out on the canvas as swatches with
 * labels. SetFileName, ApplyTable and ReadData lead to the LoadLegendTable of the kind, which gets
 * its lines from TableLines and replaces Entries; ReadData can instead take the entries of a
 * legend registered in a living TSharedLegendTables. Draw does the layout and calls the DrawSwatch
 * of the kind for each box. FileName is the table as the user knows it, WorkFile the file that is
 * parsed, and together with Embedded they decide whether a temporary copy belongs to the legend.
 * SetEmbedded and ApplyTable therefore delete the old copy before they change these fields.
 */
#include "pagelayout/QWLegend.h"

#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWSymbol.h"
#include "pagelayout/QWTempFiles.h"
#include "pagelayout/QWTextObjects.h"
#include "pagelayout/TextFormat.h"
#include "foundation/Messages.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"
#include "platform/TextCodec.h"
#include "platform/UserLocale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <typeinfo>

namespace qw {

namespace {

// The static is built on the first call, so a search can be installed at any point of program
// start. Until then it holds an empty function, which SetFileName tests before calling it.
TLegendFileSearch& FileSearch()
{
    static TLegendFileSearch search;
    return search;
}

// out is written only on success. The table loaders rely on this: a field that does not read
// leaves the entry's default in place.
bool ToInt(QString text, std::int32_t& out)
{
    int v = 0;
    const bool ok = plat::TextToInt(text, v);
    if (ok)
        out = v;
    return ok;
}

// A whole number of a table, read the same on every machine: an optional
// sign and digits, blanks ignored; ',' only between groups of three digits,
// as tables with grouped colours hold them ("16,777,215"). "1,5" or "1.5" is
// no whole number: it is never read as 15.
bool TableInt(QString text, std::int32_t& out)
{
    // Blanks go first, so that "16, 777, 215" still matches the grouping pattern. "1,500" matches
    // and reads as 1500; "12,34" does not match and is refused before its commas could be dropped.
    text.remove(QLatin1Char(' '));
    if (text.contains(QLatin1Char(','))) {
        static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+$"));
        if (!grouped.match(text).hasMatch())
            return false;
        text.remove(QLatin1Char(','));
    }
    return ToInt(text, out);
}

// A real number of a table, by the rule of typed numbers: a lone '.' or ','
// is the decimal point and nothing groups digits, whatever the machine's
// locale.
bool TableReal(const QString& text, double& out)
{
    return plat::UserLocale::current().parseTyped(text, out);
}

// "index/colour": the first two "/" fields as whole numbers.
bool ParseIndexColour(const QString& text, std::int32_t& index, std::int32_t& colour)
{
    // Fields after the second are ignored: "5/255/9" gives index 5 and colour 255. When only the
    // colour fails, index has already been written, so a caller must drop the entry on false.
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return false;
    return TableInt(parts[0], index) && TableInt(parts[1], colour);
}

} // namespace

void SetLegendFileSearch(TLegendFileSearch search) { FileSearch() = std::move(search); }

// The list may be shorter than count, so callers check its size or know the number of TABs
// beforehand. With count 2, "a TAB b TAB c" gives "a" and "b", a line without a TAB gives one
// field, and a line ending in its only TAB gives a second, empty field.
QStringList LegendFields(const QString& line, int count)
{
    // Each field ends at its TAB; fields beyond those asked for are ignored.
    QStringList out;
    qsizetype at = 0;
    while (int(out.size()) < count) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), at);
        out << (tab < 0 ? line.mid(at) : line.mid(at, tab - at)).trimmed();
        if (tab < 0)
            break;
        at = tab + 1;
    }
    return out;
}

// An empty table leaves the pointer null, the same state as after clear(). SharedWith is therefore
// false between two legends without entries.
TLegendEntries::TLegendEntries(std::vector<TLegendEntry> entries)
{
    if (!entries.empty())
        m_entries = std::make_shared<const std::vector<TLegendEntry>>(std::move(entries));
}

// The static empty vector lets begin() and end() come from one container when there are no
// entries, so a range loop simply runs zero times. operator[], front() and back() have no such
// fallback and need a non-empty list.
const std::vector<TLegendEntry>& TLegendEntries::entries() const
{
    static const std::vector<TLegendEntry> none;
    return m_entries ? *m_entries : none;
}

namespace {
// Head of a chain linked through m_outer, innermost object first. It is a plain pointer without a
// lock, so the objects and the reads that consult them belong on one thread.
TSharedLegendTables* g_sharedTables = nullptr;
} // namespace

// Objects may nest; each remembers the one that was current before it. They must be destroyed in
// the reverse order of their creation, as local variables are, or the head would be set back to
// the wrong object.
TSharedLegendTables::TSharedLegendTables() : m_outer(g_sharedTables) { g_sharedTables = this; }
TSharedLegendTables::~TSharedLegendTables() { g_sharedTables = m_outer; }

void TSharedLegendTables::Add(const QString& heldFile, const TQWLegend& legend)
{
    // An empty name stands for bytes not held in a file of their own, and Find refuses it as well.
    // The multi-hash keeps several legends under one file, so legends of different kinds can be
    // registered for the same bytes.
    if (!heldFile.isEmpty())
        m_legends.insert(heldFile, &legend);
}

// Searches from the innermost object outwards and returns the first legend that fits. Entries with
// equal keys are adjacent in a QMultiHash, so the inner loop stops at the first other key.
const TQWLegend* TSharedLegendTables::Find(const QString& heldFile, qint64 size, const TQWLegend& reader)
{
    if (heldFile.isEmpty())
        return nullptr;
    for (const TSharedLegendTables* t = g_sharedTables; t; t = t->m_outer)
        for (auto it = t->m_legends.constFind(heldFile); it != t->m_legends.cend() && it.key() == heldFile; ++it) {
            // The exact class and the TypeId must both agree, because each kind parses the same
            // bytes into different entries. The size comparison turns down a legend whose bytes
            // cannot be those of the file.
            const TQWLegend* same = it.value();
            // The entries are those the kind parses from the bytes; a legend
            // whose table gave none reads it again (and says why).
            if (same != &reader && typeid(*same) == typeid(reader) && same->TypeId == reader.TypeId &&
                same->Embedded && same->TableAvailable() && same->EmbeddedBytes.size() == size)
                return same;
        }
    return nullptr;
}

// ---------------------------------------------------------------------------

TQWLegend::TQWLegend(int layerId, int typeId) : TQWRectangle(layerId, typeId)
{
    // These values replace the initialisers in the class. EditOptions stores confirmed settings in
    // the same defaults, so a new legend starts with the settings confirmed last.
    const TDrawDefaults& d = DrawDefaults();
    BrushStyle = 1;
    FillType = 0;
    Font = TQWFont{d.FontName, d.FontSize, d.FontStyle, d.FontColor};
    Columns = d.LegendCols;
    EntryWidth = d.LegendWidth;
    EntryHeight = d.LegendHeight;
    VMargin = d.LegendVertMargin;
    HMargin = d.LegendHorzMargin;
}

TQWLegend::~TQWLegend() { deleteWorkCopy(); }

// Names a file only when the legend may delete it. A linked table has Embedded false, and an
// embedded one whose copy could not be written has WorkFile equal to FileName; in both cases the
// result is empty and the user's own file stays. The folder test also excludes working files kept
// anywhere else.
QString TQWLegend::workCopy() const
{
    try {
        if (Embedded && !WorkFile.isEmpty() && WorkFile != FileName && WorkFile.startsWith(TempFolder()))
            return WorkFile;
    } catch (const std::exception&) {
        // No temporary folder: there is no copy.
    }
    return {};
}

// Must run while FileName, WorkFile and Embedded still describe the old copy, since workCopy
// judges by them. WorkFile keeps the deleted name afterwards; SetEmbedded and ApplyTable assign it
// anew.
void TQWLegend::deleteWorkCopy()
{
    if (const QString copy = workCopy(); !copy.isEmpty())
        QFile::remove(copy);
}

namespace {
// A temporary copy of an embedded table; empty when none can be written
// (loading it then reports the table as unreadable).
QString TempCopy(const QByteArray& bytes, const QString& extension)
{
    try {
        return SaveStreamToTempFile(bytes, extension);
    } catch (const std::exception&) {
        return {};
    }
}
} // namespace

// Takes the lines from memory only for the legend's own working file while m_bytesAreWorkFile is
// set, otherwise from disk. Both ways have the same limit of 67,108,864 bytes: larger bytes in
// memory fall through to the file read, which is given that limit.
QStringList TQWLegend::TableLines(const QString& file) const
{
    QByteArray bytes;
    QString why;
    if (m_bytesAreWorkFile && Embedded && !file.isEmpty() && file == WorkFile &&
        EmbeddedBytes.size() <= kMaxLegendTableBytes)
        bytes = EmbeddedBytes;
    else if (file.isEmpty() || !plat::ReadRegularFile(file, bytes, kMaxLegendTableBytes, &why))
        throw std::runtime_error(QStringLiteral("The legend table \"%1\" cannot be read.%2")
                                     .arg(QDir::toNativeSeparators(file), why.isEmpty() ? QString() : u' ' + why)
                                     .toStdString());
    // Decoding reports its failure through why, not through the returned text, so why has to be
    // tested before the text is split.
    const QString text = plat::DecodeText(bytes, &why);
    if (!why.isEmpty())
        throw std::runtime_error(QStringLiteral("The legend table \"%1\" cannot be read: %2.")
                                     .arg(QDir::toNativeSeparators(file), why)
                                     .toStdString());
    return plat::SplitLines(text);
}

void TQWLegend::LoadTableReporting()
{
    try {
        if (Embedded && WorkFile.isEmpty()) // its copy could not be written
            throw std::runtime_error(QStringLiteral("The legend table \"%1\" cannot be read.")
                                         .arg(QDir::toNativeSeparators(FileName))
                                         .toStdString());
        // Set before the load because the loader itself reports unreadable lines. The message then
        // names the user's table rather than the temporary copy that is being parsed.
        m_tableName = FileName;
        if (!LoadLegendTable(WorkFile))
            throw std::runtime_error(QStringLiteral("The legend table \"%1\" holds no entries.")
                                         .arg(QDir::toNativeSeparators(FileName))
                                         .toStdString());
    } catch (const std::exception& e) {
        // Needed for the failure above that is thrown before the loader runs: the entries of an
        // earlier table would otherwise still be drawn under the new name.
        ClearEntries();
        ReportDrawFailure(QString::fromStdString(e.what()));
    }
}

// Each loader calls this before it goes through its lines. Counts left by a load that threw before
// its report are discarded here and do not reach the next table's message.
void TQWLegend::beginTable()
{
    m_unreadLines = 0;
    m_firstUnread.clear();
}

void TQWLegend::noteUnreadableLine(int number, const QString& line)
{
    // Only the first line is quoted, cut to 80 characters to keep the message short; later ones
    // are merely counted.
    if (m_unreadLines++ == 0)
        m_firstUnread = QStringLiteral("line %1 (\"%2\")").arg(number).arg(line.trimmed().left(80));
}

void TQWLegend::reportUnreadableLines(const QString& file)
{
    if (m_unreadLines == 0)
        return;
    const QString name = m_tableName.isEmpty() ? file : m_tableName;
    QString text = QStringLiteral("The legend table \"%1\": the numbers of %2 cannot be read")
                       .arg(QDir::toNativeSeparators(name), m_firstUnread);
    if (m_unreadLines > 1)
        text += QStringLiteral(", nor those of %1 more line%2").arg(m_unreadLines - 1).arg(m_unreadLines > 2 ? "s" : "");
    ReportDrawFailure(text + QLatin1Char('.'), true);
    beginTable();
}

void TQWLegend::SetFileName(const QString& name)
{
    QString result = name;
    // An embedded table is not looked for on disk, because its entries come from the stored bytes
    // and the name is only a label.
    if (!Embedded && !QFileInfo::exists(name)) {
        if (ShowNotifier(nkConfirmation, QStringLiteral("The file [") + name + QStringLiteral("] can't be found.\r\n") +
                                             QStringLiteral("Do you want to search?"))) {
            const TLegendFileSearch& search = FileSearch();
            if (search)
                result = search(name);
            // LinkReplaced is set only when the search gave a different, non-empty name. Choosing
            // the same file again, even in other letter case, is no replacement.
            if (!result.isEmpty() && result.compare(name, Qt::CaseInsensitive) != 0)
                LinkReplaced = true;
        }
    }
    if (result.compare(FileName, Qt::CaseInsensitive) != 0) {
        FileName = result;
        if (!Embedded)
            WorkFile = FileName;
        Changed = true;
    }
    // Changed may have been set before this call, as ReadData does for an embedded table. The
    // table is then loaded even when the name stayed the same.
    if (Changed)
        LoadTableReporting();
}

// Switches where the bytes are kept but parses nothing, so Entries stay as they are. WorkFile is
// filled from FileName first, even when the state does not change, so that a later load has a file
// to read.
void TQWLegend::SetEmbedded(bool embedded)
{
    if (WorkFile.isEmpty())
        WorkFile = FileName;
    if (embedded == Embedded)
        return;
    if (embedded) {
        // Only a table the page could read is embedded; anything else
        // embeds nothing and is reported when the table is loaded.
        if (!plat::ReadRegularFile(FileName, EmbeddedBytes, kMaxLegendTableBytes))
            EmbeddedBytes.clear();
        const QString copy = TempCopy(EmbeddedBytes, QLatin1Char('.') + QFileInfo(FileName).suffix());
        // Falling back to FileName also tells workCopy that there is no temporary copy, so the
        // user's file is not deleted later.
        WorkFile = copy.isEmpty() ? FileName : copy;
        Embedded = true;
    } else {
        // Comes before Embedded is cleared: workCopy names no file for a linked legend, and the
        // copy would stay on disk.
        deleteWorkCopy();
        Embedded = false;
        EmbeddedBytes.clear();
        WorkFile = FileName;
    }
    Changed = true;
}

// Loads the new table into Entries first and commits the name, bytes and working file only after
// that succeeded. A refusal therefore has to load the previous table again, since the loader has
// already cleared its entries.
bool TQWLegend::ApplyTable(const QString& name, bool embedded, QString& why)
{
    // An embedded table that stays embedded keeps its bytes.
    if (embedded && Embedded && name.compare(FileName, Qt::CaseInsensitive) == 0)
        return true;
    // The new table is read whole and checked before the legend changes: an
    // embedded table from the bytes that will be stored.
    QByteArray bytes;
    QString source = name;
    if (embedded) {
        QString reason;
        if (!plat::ReadRegularFile(name, bytes, kMaxLegendTableBytes, &reason)) {
            why = QStringLiteral("The legend table \"%1\" cannot be read.%2")
                      .arg(QDir::toNativeSeparators(name), reason.isEmpty() ? QString() : u' ' + reason);
            return false;
        }
        source = TempCopy(bytes, QLatin1Char('.') + QFileInfo(name).suffix());
        if (source.isEmpty()) {
            why = QStringLiteral("The legend table \"%1\" cannot be embedded: no temporary copy could be written.")
                      .arg(QDir::toNativeSeparators(name));
            return false;
        }
    }
    try {
        m_tableName = name;
        if (!LoadLegendTable(source))
            throw std::runtime_error(QStringLiteral("The legend table \"%1\" holds no entries.")
                                         .arg(QDir::toNativeSeparators(name))
                                         .toStdString());
    } catch (const std::exception& e) {
        why = QString::fromStdString(e.what());
        // For a linked table source is the user's own file, so only the copy made above for
        // embedding is removed.
        if (embedded)
            QFile::remove(source);
        // The legend draws the entries of the table it keeps.
        m_tableName = FileName;
        try {
            // WorkFile still names the previous table here. If that cannot be loaded either, the
            // legend is left without entries, and why keeps the reason for refusing the new table.
            if (WorkFile.isEmpty() || !LoadLegendTable(WorkFile))
                ClearEntries();
        } catch (const std::exception&) {
            ClearEntries();
        }
        return false;
    }
    // The old copy goes first, while the members still identify it; once WorkFile is overwritten
    // its name would be lost.
    deleteWorkCopy();
    FileName = name;
    Embedded = embedded;
    // For a linked table bytes is empty, so this also releases the bytes of a table that was
    // embedded before.
    EmbeddedBytes = bytes;
    WorkFile = source;
    Changed = true;
    return true;
}

// Copies only the pointer to the unchanging list, so both legends share one set of entries. A kind
// that derives more from its table must override this and take those values too.
void TQWLegend::TakeTableOf(const TQWLegend& same) { Entries = same.Entries; }

void TQWLegend::Draw(TDraw& draw)
{
    if (!draw.Canvas)
        return;
    plat::Canvas& c = *draw.Canvas;
    c.setNotXorMode(false);
    TRect r;
    NormalizeRect(ClampDeviceRect(draw.RectToDevice(Bounds)), r);
    if (!Entries.empty()) {
        const plat::Font saved = c.font();
        const TScaledFont sf = ScaleFont(Font, draw);
        c.setFont(sf.Font);
        c.setTextColor(Font.Color);
        TTextFormat format(c, sf.Font, sf.PointSize, draw.YResolution);
        int widest = 0;
        // The widest label sets the column step for all rows, which keeps the swatches aligned.
        // The width is capped before it is rounded up, so that a huge label cannot overflow the
        // int.
        for (const TLegendEntry& e : Entries)
            widest = std::max(widest, plat::Ceil(std::min(format.TextWidth(e.Label), double(kDeviceLimit))));
        const int vm = ClampDevice(draw.HeightToDevice(VMargin)), hm = ClampDevice(draw.WidthToDevice(HMargin));
        const int eh = ClampDevice(draw.HeightToDevice(EntryHeight)), ew = ClampDevice(draw.WidthToDevice(EntryWidth));
        const unsigned align = LabelAlignment();
        // Columns below 1 can only come from a document written elsewhere:
        // they lay the entries out one per row.
        const int columns = std::max(1, Columns);
        // Positions are summed in 64 bits because many rows or columns could pass the range of
        // int. They are brought into plus or minus 268,435,456 only when handed to the canvas.
        long long y = r.top + (long long)hm;
        std::size_t next = 0;
        // The loop ends because each row takes at least one entry. With columns at 0 the inner
        // loop would never advance next, hence the lower limit of 1 above.
        while (next < Entries.size()) {
            long long x = r.left + (long long)hm;
            for (int k = 0; k < columns && next < Entries.size(); ++k, ++next) {
                const TLegendEntry& e = Entries[next];
                const auto clampInt = [](long long v) { return int(std::clamp<long long>(v, -(1 << 28), 1 << 28)); };
                DrawSwatch(draw, e, TRect{clampInt(x), clampInt(y), clampInt(x + ew), clampInt(y + eh)});
                // DrawSwatch may leave its own brush, pen or font settings on the canvas, as the
                // colour legend does with its solid brush. Everything the label needs is therefore
                // set again for each entry.
                c.setBrush(plat::Brush::clear());
                x += ew + (long long)hm;
                c.setBkMode(plat::bkTransparent);
                c.setTextAlign(align);
                c.setFont(sf.Font);
                c.setTextColor(Font.Color);
                format.TextOut(clampInt(x), clampInt(y + eh / 2), e.Label);
                // A column is swatch, margin, widest label, margin. With a 40 pixel swatch,
                // margins of 12 and a widest label of 60, the next swatch starts 40 + 12 + 60 + 12
                // = 124 pixels further right.
                x += widest + (long long)hm;
            }
            y += eh + (long long)vm;
        }
        c.setTextAlign(plat::TA_LEFT | plat::TA_TOP);
        c.setFont(saved);
    }
    // The frame comes after the entries and with a clear brush, so it outlines them without
    // painting over them.
    if (Pen.style != plat::psClear) {
        c.setPen(Pen);
        c.setBrush(plat::Brush::clear());
        c.rectangle(r);
    }
    DrawHandlesIfSelected(draw);
}

void TQWLegend::WriteData(TQWWriter& w)
{
    // ReadData hands the same m_kept and the same writeFresh to its reading helper, so a change to
    // the written form concerns both methods.
    WriteKeptOrFresh(*this, w, m_kept, [this](TQWWriter& x) { writeFresh(x); });
}

// Each key written here after the base class's data needs its branch in ReadKey, with a value of
// the same type.
void TQWLegend::writeFresh(TQWWriter& w)
{
    TQWRectangle::WriteData(w);
    w.WriteString(QStringLiteral("COLUMNS"));
    w.WriteInteger(Columns);
    WriteFontValue(w, Font);
    w.WriteString(QStringLiteral("NAME"));
    // An embedded table stores only its last path part: "C:\maps\soil.tab" is written as
    // "soil.tab". Backslashes are turned round first because QFileInfo takes them as separators on
    // Windows only.
    w.WriteString(Embedded ? QFileInfo(QString(FileName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName()
                           : FileName);
    w.WriteString(QStringLiteral("HEIGHT"));
    w.WriteInteger(EntryHeight);
    w.WriteString(QStringLiteral("WIDTH"));
    w.WriteInteger(EntryWidth);
    w.WriteString(QStringLiteral("VMARGIN"));
    w.WriteInteger(VMargin);
    w.WriteString(QStringLiteral("HMARGIN"));
    w.WriteInteger(HMargin);
    if (Embedded) {
        w.WriteString(QStringLiteral("EMBEDDED"));
        // The count precedes the payload so that a reader knows where the bytes end. Tables
        // embedded through SetEmbedded or ApplyTable stay within the 64 MB limit, which fits the
        // 32-bit number.
        w.WriteInteger(std::int32_t(EmbeddedBytes.size()));
        // The working copy holds the same bytes: a snapshot's sink keeps them
        // once for every snapshot, and a save copies them from it.
        WriteEmbeddedPayload(w, workCopy(), EmbeddedBytes);
    }
}

// Plain settings go straight into their members. The name and the embedded range are only
// remembered, because choosing the table needs both; the closing step in ReadData does that. Keys
// not known here go to the base class.
bool TQWLegend::ReadKey(TQWReader& r, const QString& key)
{
    if (key == QLatin1String("COLUMNS"))
        Columns = r.ReadInteger();
    else if (key == QLatin1String("HEIGHT"))
        EntryHeight = r.ReadInteger();
    else if (key == QLatin1String("WIDTH"))
        EntryWidth = r.ReadInteger();
    else if (key == QLatin1String("VMARGIN"))
        VMargin = r.ReadInteger();
    else if (key == QLatin1String("HMARGIN"))
        HMargin = r.ReadInteger();
    else if (key == QLatin1String("FONT"))
        ReadFontValue(r, Font);
    else if (key == QLatin1String("NAME")) {
        m_readName = r.ReadString();
        m_readFolder = r.Folder;
    }
    else if (key == QLatin1String("EMBEDDED")) {
        m_readRange = SkipEmbeddedBytes(r);
        // Bytes held in a file whose legend the page shows are taken from
        // that legend, never read again.
        m_readSame = TSharedLegendTables::Find(m_readRange.File, m_readRange.Size, *this);
        // QByteArray shares its data, so taking the bytes of the other legend copies only a
        // reference.
        EmbeddedBytes = m_readSame ? m_readSame->EmbeddedBytes : EmbeddedRangeBytes(r, m_readRange);
        m_readEmbedded = true;
    } else
        return TQWRectangle::ReadKey(r, key);
    return true;
}

bool TQWLegend::ReadData(TQWReader& r)
{
    // A read that ended in an exception may have left this pointer behind, and the legend it names
    // need not exist any more.
    m_readSame = nullptr;
    return ReadKeyedListKept(
        *this, r, [&](const QString& key) { return ReadKey(r, key); },
        [&] {
            if (m_readEmbedded) {
                // Held apart from the stream (an undo payload, a copy on the
                // clipboard), the working copy is a second name of the file
                // that holds the table, never a copy of it.
                try {
                    WorkFile = EmbeddedWorkingFile(r.Data(), m_readRange, QStringLiteral(".tab"));
                } catch (const std::exception&) {
                    WorkFile.clear(); // no temporary folder: reported as unreadable
                }
                Changed = true;
                Embedded = true;
            }
            if (Embedded && m_readSame) {
                // The same bytes as a legend of the same kind the page
                // shows: its entries, never the table parsed again.
                FileName = m_readName;
                // SetFileName is bypassed on this path, so the name for messages, the entries and
                // the change mark are set by hand.
                m_tableName = FileName;
                TakeTableOf(*m_readSame);
                Changed = true;
            } else {
                // An embedded table's name only names its bytes; a linked
                // one is taken from the document's folder. The bytes read
                // are parsed as they are, never read again from the copy.
                m_bytesAreWorkFile = m_readEmbedded && Embedded && !WorkFile.isEmpty();
                // The flag has to fall on both ways out. If it stayed set, later loads of WorkFile
                // would go on using EmbeddedBytes instead of the file.
                try {
                    SetFileName(Embedded ? m_readName : LinkedFileName(m_readName, m_readFolder));
                } catch (...) {
                    m_bytesAreWorkFile = false;
                    throw;
                }
                m_bytesAreWorkFile = false;
            }
            m_readSame = nullptr;
            // SetFileName assigns WorkFile only when the name changes, so a linked legend that
            // already had this name gets it here.
            if (!Embedded)
                WorkFile = FileName;
            UpdateGeometry();
        },
        m_kept, [this](TQWWriter& x) { writeFresh(x); });
}

bool TQWLegend::EditOptions(const TPoint& screenPoint)
{
    // When the base class returns false, the shared defaults stay untouched and new legends keep
    // the earlier settings.
    if (!TQWGObject::EditOptions(screenPoint))
        return false;
    TDrawDefaults& d = DrawDefaults();
    d.FontName = Font.Name;
    d.FontSize = Font.Size;
    d.FontStyle = Font.Style;
    d.FontColor = Font.Color;
    d.LegendCols = Columns;
    d.LegendWidth = EntryWidth;
    d.LegendHeight = EntryHeight;
    d.LegendVertMargin = VMargin;
    d.LegendHorzMargin = HMargin;
    return true;
}

// ---------------------------------------------------------------------------
// Pattern legend

bool TQWPatternLegend::LoadLegendTable(const QString& file)
{
    ClearEntries();
    QStringList lines = TableLines(file);
    const bool keywordFile = !lines.isEmpty() && lines.front() == QLatin1String("<KEY99>");
    if (keywordFile)
        lines.removeFirst();
    std::vector<TLegendEntry> entries;
    beginTable();
    int number = keywordFile ? 1 : 0;
    for (const QString& line : lines) {
        ++number;
        const int tab = int(line.indexOf(QLatin1Char('\t')));
        if (tab < 0)
            continue; // "Missing Tab"
        const QString first = line.left(tab).trimmed();
        const int tab2 = int(line.indexOf(QLatin1Char('\t'), tab + 1));
        const QString second = (tab2 < 0 ? line.mid(tab + 1) : line.mid(tab + 1, tab2 - tab - 1)).trimmed();
        TLegendEntry e;
        // The field with more than two "/" holds the values, the other the
        // label.
        QString values;
        // More than two "/" means at least four values. "Sand TAB 12/3.5/16777215/0/1" takes its
        // values from the second field and the label "Sand"; if both fields qualify, the first
        // holds the values. When neither does, as in "7 TAB Clay", the first still gives the index
        // and the whole line becomes the label.
        if (first.count(QLatin1Char('/')) > 2) {
            values = first;
            e.Label = second;
        } else if (second.count(QLatin1Char('/')) > 2) {
            values = second;
            e.Label = first;
        } else {
            values = first;
            e.Label = line;
        }
        const QStringList f = values.split(QLatin1Char('/'));
        TPatEntry& p = e.Pattern;
        // Parsing stops at the first field that does not read; the fields
        // not read keep their defaults. A table line that holds a field it
        // cannot read is named.
        const bool read = [&] {
            if (f.size() < 1 || !TableInt(f[0], p.Index))
                return false;
            double density = 0;
            if (f.size() < 2)
                return true;
            // Read into a local, so that a failure leaves the default density of 3.0. "12/x/255/0"
            // thus keeps index 12, while density and both colours stay at their defaults.
            if (!TableReal(f[1], density))
                return false;
            p.Density = density;
            if (f.size() < 3)
                return true;
            if (!TableInt(f[2], p.BackColor))
                return false;
            if (f.size() < 4)
                return true;
            if (!TableInt(f[3], p.ForeColor))
                return false;
            // A keyword file has no line width: a fifth field there is ignored and LineWidth stays
            // 0.
            return keywordFile || f.size() < 5 || TableInt(f[4], p.LineWidth);
        }();
        // The entry is kept even when its numbers fail, unlike in the other two loaders. A line
        // with too few "/" is not reported, since it may never have been meant to hold a full set
        // of values.
        if (!read && values.count(QLatin1Char('/')) > 2)
            noteUnreadableLine(number, line);
        entries.push_back(e);
    }
    SetEntries(std::move(entries));
    reportUnreadableLines(file);
    return !Entries.empty();
}

void TQWPatternLegend::DrawSwatch(TDraw& draw, const TLegendEntry& e, const TRect& box)
{
    plat::Canvas& c = *draw.Canvas;
    const TPatEntry& p = e.Pattern;
    // Scales the density from screen to device resolution, so the pattern looks alike on both: 3.0
    // on a 600 dpi device with a 96 dpi screen becomes 18.75. The lower limit of 1 prevents a
    // division by zero.
    const double density = p.Density * draw.YResolution / std::max(1, plat::Screen::pixelsPerInch());
    // A pattern that cannot be drawn is reported here, so that Draw still goes on with the label
    // and the remaining entries.
    try {
        const TRect limited = LimitFillBox(box, c.deviceSize());
        if (!limited.isEmpty())
            DrawPatternFileClipped(DrawDefaults().PatternFile, c,
                                   ::MakePatternFill(p.Index, plat::COLORREF(p.BackColor), plat::COLORREF(p.ForeColor),
                                                     density, p.LineWidth),
                                   limited.left, limited.top, limited.right, limited.bottom, true);
    } catch (const std::exception& ex) {
        ReportDrawFailure(QString::fromStdString(ex.what()));
    }
}

// ---------------------------------------------------------------------------
// Symbol legend

bool TQWSymbolLegend::LoadLegendTable(const QString& file)
{
    ClearEntries();
    // The limits start inverted so that the first value counted sets both. If none is counted,
    // ValueRange ends up negative, and DrawSwatch then draws symbols at full size.
    MinValue = 1e27;
    MaxValue = -1e27;
    ValueRange = 0;
    const QStringList lines = TableLines(file);
    // The first line decides the layout for the whole table: two or three fields mean index/colour
    // and label, four or more mean from, to, index/colour and value. An empty first line gives 0,
    // and no line yields an entry.
    int fields = 0;
    if (!lines.isEmpty()) {
        const QString t = lines.front().trimmed();
        fields = t.isEmpty() ? 0 : 1 + int(t.count(QLatin1Char('\t')));
    }
    std::vector<TLegendEntry> entries;
    beginTable();
    int number = 0;
    for (const QString& line : lines) {
        ++number;
        TLegendEntry e;
        TSymEntry& s = e.Symbol;
        if (fields == 2 || fields == 3) {
            const QStringList f = LegendFields(line, 2);
            // Lines with too few fields are skipped silently; only those whose numbers do not read
            // are counted for the message.
            if (f.size() < 2)
                continue;
            if (!ParseIndexColour(f[0], s.Index, s.Color)) {
                noteUnreadableLine(number, line);
                continue;
            }
            s.Value = 1.0;
            e.Label = f[1];
        } else if (fields >= 4) {
            const QStringList f = LegendFields(line, 4);
            if (f.size() < 4)
                continue;
            double v = 0;
            if (!ParseIndexColour(f[2], s.Index, s.Color) || !TableReal(f[3], v)) {
                noteUnreadableLine(number, line);
                continue;
            }
            s.Value = v;
            e.Label = f[0] + QStringLiteral(" to ") + f[1];
        } else {
            continue;
        }
        // Values below this bound are left out of the range so that they do not stretch it, but
        // their entries are still listed.
        if (s.Value >= -9.99999e26) {
            MinValue = std::min(MinValue, s.Value);
            MaxValue = std::max(MaxValue, s.Value);
        }
        entries.push_back(e);
    }
    SetEntries(std::move(entries));
    ValueRange = MaxValue - MinValue;
    reportUnreadableLines(file);
    return !Entries.empty();
}

void TQWSymbolLegend::TakeTableOf(const TQWLegend& same)
{
    TQWLegend::TakeTableOf(same);
    // The range must travel with the entries: with ValueRange left at 0 the restored legend would
    // draw all its symbols at full size.
    if (const auto* symbols = dynamic_cast<const TQWSymbolLegend*>(&same)) {
        MinValue = symbols->MinValue;
        MaxValue = symbols->MaxValue;
        ValueRange = symbols->ValueRange;
    }
}

void TQWSymbolLegend::DrawSwatch(TDraw& draw, const TLegendEntry& e, const TRect& box)
{
    const int ew = box.right - box.left, eh = box.bottom - box.top;
    TRect b = box;
    if (ValueRange > 0) {
        // The lowest value gets half the box and the highest the whole of it. With values from 10
        // to 30, a value of 20 gives 10 / 40 + 0.5 = 0.75, so a 40 pixel box holds a 30 pixel
        // symbol set in by 5 on each side. A single value has range 0 and skips this division.
        const double g = (e.Symbol.Value - MinValue) / (2 * ValueRange) + 0.5;
        const int w = plat::RoundHalfEven(ew * g), h = plat::RoundHalfEven(eh * g);
        b.left = box.left + (ew - w) / 2;
        b.top = box.top + (eh - h) / 2;
        b.right = b.left + w;
        b.bottom = b.top + h;
    }
    try {
        DrawLibrarySymbolFilled(DrawDefaults().SymbolFile, e.Symbol.Index, plat::COLORREF(e.Symbol.Color), kSymbolGrid, b.left,
                                b.top, b.right, b.bottom, *draw.Canvas);
    } catch (const std::exception& ex) {
        ReportDrawFailure(QString::fromStdString(ex.what()));
    }
}

// ---------------------------------------------------------------------------
// Colour legend

bool TQWColorLegend::LoadLegendTable(const QString& file)
{
    ClearEntries();
    std::vector<TLegendEntry> entries;
    beginTable();
    int number = 0;
    for (const QString& line : TableLines(file)) {
        ++number;
        const QString t = line.trimmed();
        // Counted for each line, so one table may mix both layouts. The trimmed text never has
        // more TABs than the line itself, so LegendFields returns every field indexed below.
        const int fields = t.isEmpty() ? 0 : 1 + int(t.count(QLatin1Char('\t')));
        TLegendEntry e;
        QString colour;
        if (fields == 2) {
            const QStringList f = LegendFields(line, 2);
            colour = f[0];
            e.Label = f[1];
        } else if (fields >= 3) {
            const QStringList f = LegendFields(line, 3);
            e.Label = f[0] + QStringLiteral(" to ") + f[1];
            colour = f[2];
        } else {
            continue;
        }
        std::int32_t c = -1;
        if (!TableInt(colour, c)) {
            noteUnreadableLine(number, line);
            continue;
        }
        // A colour of -1 marks a line without an entry; it is dropped without a message, unlike a
        // colour that cannot be read.
        if (c == -1)
            continue;
        e.Colour.Color = c;
        entries.push_back(e);
    }
    SetEntries(std::move(entries));
    reportUnreadableLines(file);
    return !Entries.empty();
}

void TQWColorLegend::DrawSwatch(TDraw& draw, const TLegendEntry& e, const TRect& box)
{
    plat::Canvas& c = *draw.Canvas;
    // The brush and pen stay on the canvas afterwards; Draw sets its own brush before the label
    // and its own pen before the frame.
    c.setBrush(plat::Brush::solid(plat::COLORREF(e.Colour.Color)));
    c.setPen(plat::Pen{plat::psSolid, 0, plat::clBlack});
    c.rectangle(box);
}

} // namespace qw
