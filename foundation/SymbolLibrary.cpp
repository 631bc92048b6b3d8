#include "foundation/SymbolLibrary.h"

#include "foundation/LibraryEdits.h"
#include "foundation/LibraryError.h"
#include "foundation/LibraryFileStamp.h"
#include "foundation/Messages.h"
#include "foundation/RasterSymbols.h"
#include "foundation/RecordLibraryFile.h"

#include "platform/Bytes.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/SafeFile.h"

#include <QFileInfo>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using plat::Brush;
using plat::Canvas;
using plat::Pen;

QByteArray TSymbolRecord::toBytes() const
{
    plat::ByteWriter w;
    w.u16(count);
    for (const TSymbolSegment& s : segments) {
        w.i8(s.x1);
        w.i8(s.y1);
        w.i8(s.x2);
        w.i8(s.y2);
    }
    return w.take();
}

TSymbolRecord TSymbolRecord::fromBytes(const QByteArray& bytes, const QString& source)
{
    plat::ByteReader r(bytes, source);
    r.require(kSymbolRecordSize, "symbol record");
    TSymbolRecord s;
    s.count = r.u16();
    for (TSymbolSegment& g : s.segments) {
        g.x1 = r.i8();
        g.y1 = r.i8();
        g.x2 = r.i8();
        g.y2 = r.i8();
    }
    return s;
}

// ---------------------------------------------------------------------------
// symbol_object

QString SymbolLibraryProblem(const QString& fileName)
{
    // The check the library itself makes when it opens the file.
    QString why;
    return CheckRecordLibrary(fileName, kSymbolLibraryFormat, &why) < 0 ? why : QString();
}

symbol_object::symbol_object(const QString& fileName)
{
    if (!QFileInfo::exists(fileName)) {
        ShowWarningNumber(QStringLiteral("Loading Symbol File \"%1\"").arg(fileName), 1035);
        throw ESilentAbort();
    }
    m_fileName = fileName;
    m_file.setFileName(fileName);
    // Only a regular file of whole library records is a library; any other
    // file (a picture chosen under "All Files", a text) is refused by name
    // and never written.
    QString why;
    const qint64 n = CheckRecordLibrary(fileName, kSymbolLibraryFormat, &why);
    if (n < 0)
        throw ELibraryError(why);
    // Records 0 to 1000 must exist; a library of exactly 1000 records is
    // expanded too, so that record 1000 can be read. The grown library is
    // written beside the old one and renamed over it: a failure midway
    // leaves the old library whole.
    // One the user may not write (a shipped read-only copy) or that cannot
    // grow (a folder the user cannot write) is read as it is: the records it
    // lacks read as empty symbols.
    if (n < kMaxSymbolIndex + 1 && !plat::CheckWritableTarget(fileName)) {
        m_short = true;
    } else if (n < kMaxSymbolIndex + 1 && !GrowRecordLibraryOrWarn(fileName, kSymbolLibraryFormat, n, kMaxSymbolIndex + 1)) {
        m_short = true;
    } else if (n < kMaxSymbolIndex + 1) {
        NoteLibraryFileWritten(LibraryFileKey(fileName));
        ShowInfo(QStringLiteral("Your symbol library size has been automatically expanded from ") +
                 QString::number(n) + QStringLiteral(" maximum records to the new maximum of ") +
                 QStringLiteral("1000") + QStringLiteral(" records.  File Name = ") + fileName);
    }
    // Held open for reading; a record is written through the safe writer.
    if (!plat::OpenRegularFile(m_file, &why))
        throw ELibraryError(why);
}

symbol_object::~symbol_object()
{
    m_file.close();
}

int symbol_object::RecordCount() const
{
    return int(m_file.size() / kSymbolRecordSize);
}

void symbol_object::ReadSymbol(int index)
{
    if (index < 0 || index > kMaxSymbolIndex)
        return;
    // A record the file does not hold (the file was shortened behind our
    // back) is reported by number.
    if (qint64(index + 1) * kSymbolRecordSize > m_file.size()) {
        if (m_short) {
            m_symbol = TSymbolRecord{};
            return;
        }
        throw ELibraryError(QStringLiteral("Error 1037, Loading Symbol = %1").arg(index));
    }
    if (!m_file.seek(qint64(index) * kSymbolRecordSize))
        throw ELibraryError(m_file.errorString());
    const QByteArray bytes = m_file.read(kSymbolRecordSize);
    if (bytes.size() != kSymbolRecordSize)
        throw ELibraryError(QStringLiteral("Error 1037, Loading Symbol = %1").arg(index));
    m_symbol = TSymbolRecord::fromBytes(bytes, m_fileName);
}

void symbol_object::WriteSymbol(int index)
{
    WriteRecordOfOpenLibrary(m_file, m_fileName, kSymbolRecordSize, index, m_symbol.toBytes());
}

// ---------------------------------------------------------------------------
// Drawing

void PaintSymbolRecord(Canvas& canvas, const TSymbolRecord& record, plat::COLORREF color, bool erase, int left,
                       int top, int right, int bottom, int grid)
{
    const int count = record.segmentCount();
    if (count == 0 || grid <= 0)
        return;
    if (erase) {
        canvas.setBrush(Brush::solid(plat::clWindow));
        canvas.fillRect(plat::Rect{left, top, right, bottom}, canvas.brush());
    }
    canvas.setPen(Pen{plat::psSolid, 0, color});
    const int w = right - left;
    const int h = bottom - top;
    const int cx = left + w / 2;
    const int cy = top + h / 2;
    const int s = std::min(w, h);
    for (int i = 0; i < count; ++i) {
        const TSymbolSegment& g = record.segments[std::size_t(i)];
        const int X1 = cx + plat::RoundHalfEven(double(g.x1) / grid * s);
        const int Y1 = cy - plat::RoundHalfEven(double(g.y1) / grid * s);
        const int X2 = cx + plat::RoundHalfEven(double(g.x2) / grid * s);
        const int Y2 = cy - plat::RoundHalfEven(double(g.y2) / grid * s);
        if (X1 == X2 && Y1 == Y2) {
            canvas.setPixel(X1, Y1, color);
        } else {
            canvas.moveTo(X1, Y1);
            canvas.lineTo(X2, Y2);
        }
    }
}

namespace {
struct OpenSymbolLibrary {
    TLibraryFileStamp stamp;
    std::unique_ptr<symbol_object> library;
    std::vector<std::optional<TSymbolRecord>> records;
};

std::map<QString, OpenSymbolLibrary>& openLibraries()
{
    static std::map<QString, OpenSymbolLibrary> libs;
    return libs;
}

// The open library of a file; a missing file reports error 1035 and aborts
// (as opening a symbol_object does).
OpenSymbolLibrary& libraryFor(const QString& fileName)
{
    const QString key = LibraryFileKey(fileName);
    const TLibraryFileStamp stamp = LibraryFileStampOf(key);
    auto& libs = openLibraries();
    auto it = libs.find(key);
    if (it != libs.end() && stamp.exists && it->second.stamp == stamp)
        return it->second;
    if (it != libs.end())
        libs.erase(it);
    auto lib = std::make_unique<symbol_object>(fileName);
    OpenSymbolLibrary entry;
    entry.stamp = LibraryFileStampOf(key);
    entry.library = std::move(lib);
    entry.records.resize(kMaxSymbolIndex + 1);
    return libs[key] = std::move(entry);
}

const TSymbolRecord& recordOf(OpenSymbolLibrary& lib, int index)
{
    auto& slot = lib.records[std::size_t(index)];
    if (!slot) {
        lib.library->ReadSymbol(index);
        slot = lib.library->Symbol();
    }
    return *slot;
}

// A vector reference: the number, optionally a backslash and a colour (0 when
// absent or not a number). False when the number is not an integer.
bool parseVectorReference(const QString& text, int& number, plat::COLORREF& color)
{
    color = 0;
    if (text.isEmpty())
        return false;
    QString rest = text;
    const qsizetype bs = rest.indexOf(QLatin1Char('\\'));
    if (bs >= 0) {
        int c = 0;
        if (plat::TextToInt(rest.mid(bs + 1), c))
            color = plat::COLORREF(c);
        rest.truncate(bs);
    }
    if (!plat::TextToInt(rest, number)) {
        number = -1;
        return false;
    }
    return true;
}
} // namespace

void CloseSymbolLibraries()
{
    openLibraries().clear();
}

void DrawSymbol(const QString& fileName, int symbol, plat::COLORREF color, bool erase, Canvas& canvas, int left,
                int top, int right, int bottom, int grid)
{
    if (symbol < 0 || symbol > kMaxSymbolIndex)
        return;
    OpenSymbolLibrary& lib = libraryFor(fileName);
    const TSymbolRecord& rec = recordOf(lib, symbol);
    PaintSymbolRecord(canvas, rec, color, erase, left, top, right, bottom, grid);
}

bool SymbolIsEmpty(const QString& fileName, int index)
{
    if (index < 0 || index > kMaxSymbolIndex)
        return true;
    OpenSymbolLibrary& lib = libraryFor(fileName);
    return recordOf(lib, index).segmentCount() == 0;
}

void DrawSymbolRef(const QString& vectorFileName, Canvas& canvas, const plat::Rect& rect,
                   const QString& reference, bool stretch)
{
    if (reference.isEmpty())
        return;
    if (reference.at(0) == QLatin1Char('B') || reference.at(0) == QLatin1Char('b')) {
        if (!gRasterSymbols)
            return;
        RasterSymbolRef ref;
        const int index = gRasterSymbols->ParseSymbolRef(reference, ref);
        if (index < 0)
            return;
        plat::Rect r = rect;
        if (!stretch) {
            const int w = r.width();
            const int h = r.height();
            if (w > h) {
                const int d = (w - h) / 2;
                r.left += d;
                r.right -= d;
            } else if (h > w) {
                const int d = (h - w) / 2;
                r.top += d;
                r.bottom -= d;
            }
        }
        gRasterSymbols->Draw(canvas, r, index, ref.foreground, ref.background, ref.border);
        return;
    }
    int number = -1;
    plat::COLORREF color = 0;
    if (!parseVectorReference(reference, number, color))
        return;
    DrawSymbol(vectorFileName, number, color, true, canvas, rect.left, rect.top, rect.right, rect.bottom,
               kSymbolGrid);
}
