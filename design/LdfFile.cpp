/*
 * Reads and writes the binary .ldf design format: the fixed header with its 2005 extension, and
 * the component records with the data that trails them. A TLDComp keeps its record in file layout
 * and decodes fields by byte offset on demand, so bytes that no setter touches survive a load and
 * save unchanged. Reading goes from ReadLdfFile through a ByteReader to ParseLdfHeader; damaged
 * input surfaces as FormatError, which ReadLdfHeader and WriteLdfHeader turn into a false result.
 * ReadLdfHeader may replace the caller's file name by a converted copy, so RemoveConvertedDesign
 * belongs after the last read of that copy.
 */
#include "design/LdfFile.h"

#include "design/ColumnGrids.h"
#include "design/CurveLegend.h"
#include "design/DesignSettings.h"
#include "design/EntityFactory.h"
#include "design/HeaderItems.h"
#include "design/ItemDrawing.h"
#include "design/TldBase.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "foundation/XmlNodes.h"
#include "platform/FileRead.h"
#include "platform/PictureCodecs.h"
#include "platform/Responder.h"
#include "platform/ExportNames.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Each entry needs three letters followed by digits only, because LdfEdition parses whatever comes
// after the third character.
const char* const kVersions[] = {"LDF2001", "LDF2003", "LDF2004", "LDF2005"};

} // namespace

// The match is exact and case-sensitive: "LDF2003" gives 2003, while an empty or unknown text
// gives 0, which callers take to mean no known edition.
int LdfEdition(const QString& version)
{
    for (const char* v : kVersions)
        if (version == QLatin1String(v))
            return QString::fromLatin1(v + 3).toInt();
    return 0;
}

// ---------------------------------------------------------------------------
// TLDComp

TLDComp::TLDComp()
    : record(kLdfRecordSize, '\0')
{
}

namespace {

// A little-endian field of the record.
template <class T>
T GetField(const QByteArray& record, int off)
{
    // The offset is not checked here; callers must keep off plus the size of T within the record.
    return qFromLittleEndian<T>(record.constData() + off);
}
template <class T>
void SetField(QByteArray& record, int off, T v)
{
    // The non-const data() detaches a shared QByteArray first, so another copy of the record does
    // not change along with this one.
    qToLittleEndian<T>(v, record.data() + off);
}

} // namespace

std::uint8_t TLDComp::u8(int off) const { return GetField<std::uint8_t>(record, off); }
std::int16_t TLDComp::i16(int off) const { return GetField<std::int16_t>(record, off); }
std::int32_t TLDComp::i32(int off) const { return GetField<std::int32_t>(record, off); }
float TLDComp::f32(int off) const { return GetField<float>(record, off); }
double TLDComp::f64(int off) const { return GetField<double>(record, off); }

double TLDComp::real6(int off) const
{
    plat::ByteReader r(record.constData() + off, 6);
    return r.real48();
}

QString TLDComp::str(int off, int n, const plat::ByteReader* reader) const
{
    // A field of n takes n + 1 bytes, the length byte first. With off 152 and n 32 the text may
    // run through offset 184; a length byte of 33 is refused rather than read into the next field.
    const int len = u8(off);
    if (len > n || off + 1 + len > kLdfRecordSize) {
        const QString why = QStringLiteral("a text of %1 characters does not fit its field of %2 at record offset %3")
                                .arg(len)
                                .arg(n)
                                .arg(off);
        // With a reader the failure names the file and record; the plain throw below serves calls
        // that have none.
        if (reader)
            reader->fail(why);
        throw plat::FormatError(why);
    }
    return plat::FromWindows1252(record.mid(off + 1, len));
}

void TLDComp::setU8(int off, std::uint8_t v) { SetField(record, off, v); }
void TLDComp::setI16(int off, std::int16_t v) { SetField(record, off, v); }
void TLDComp::setI32(int off, std::int32_t v) { SetField(record, off, v); }
void TLDComp::setF32(int off, float v) { SetField(record, off, v); }
void TLDComp::setF64(int off, double v) { SetField(record, off, v); }

void TLDComp::setReal6(int off, double v)
{
    plat::ByteWriter w;
    w.real48(v);
    // Six bytes replace six, so the offsets behind the field stay put.
    record.replace(off, 6, w.data());
}

// Text beyond n bytes is cut, and the unused tail is zeroed so that nothing of a longer earlier
// text remains. The new field replaces exactly n + 1 bytes, which keeps later offsets in place:
// with n 4, "AB" is stored as 2, A, B, 0, 0.
void TLDComp::setStr(int off, int n, const QString& s)
{
    const QByteArray b = plat::ToWindows1252(s).left(n);
    QByteArray field(n + 1, '\0');
    field[0] = char(b.size());
    field.replace(1, b.size(), b);
    record.replace(off, field.size(), field);
}

TInchRect TLDComp::location() const
{
    return TInchRect{f64(16), f64(24), f64(32), f64(40)};
}

void TLDComp::setLocation(const TInchRect& r)
{
    setF64(16, r.left);
    setF64(24, r.top);
    setF64(32, r.right);
    setF64(40, r.bottom);
}

namespace {

plat::Rect NormalisedRect(plat::Rect r)
{
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    if (r.left > r.right)
        std::swap(r.left, r.right);
    return r;
}

// A Windows bitmap file image at the reader: its own header gives its
// length, checked against what is left.
QByteArray ReadBitmapImage(plat::ByteReader& r)
{
    // The whole file header must be present before its magic and length are read.
    r.require(14, "bitmap file header");
    const std::size_t start = r.pos();
    const QByteArray magic = r.bytes(2);
    const std::uint32_t size = r.u32();
    if (magic != "BM")
        r.fail(QStringLiteral("the picture is not a bitmap"));
    // The least length accepted is the 14-byte file header plus a 40-byte info header.
    if (size < 14 + 40)
        r.fail(QStringLiteral("the picture's length %1 is too small").arg(size));
    // The stated length counts the file header too, so the reader goes back to hand out the image
    // whole, as ReadBmp gets it.
    r.seek(start);
    r.requireCount(std::int64_t(size), 1, "picture");
    return r.bytes(size);
}

} // namespace

// Replaces the whole state, so one instance can serve record after record. The record gives the
// type and the type tells what trails it; the reader must end exactly behind that data, or the
// next record would start at the wrong byte.
void TLDComp::LoadFromStream(plat::ByteReader& r, int ppi)
{
    r.require(kLdfRecordSize, "component record");
    record = r.bytes(kLdfRecordSize);
    rect = TldBase::InchesToPixels(location(), ppi);
    // A body column gets a fixed height of 200 pixels whatever its record says; only left and
    // right come from the location.
    if (section() == dsBody) {
        rect.top = 4;
        rect.bottom = 204;
    }
    picture = QImage();
    text.clear();
    switch (type()) {
    case etHeaderLine:
        // A level line with top and bottom both at 50 gets 48 to 52 instead of no height.
        // SaveToStream takes the same 2 pixels off again, so the two must change together.
        rect = plat::Rect{rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2};
        break;
    case etHeaderRectangle:
        rect = plat::Rect{rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1};
        break;
    case etHeaderPicture: {
        const QByteArray bmp = ReadBitmapImage(r);
        try {
            picture = plat::ReadBmp(bmp).convertToFormat(QImage::Format_RGB32);
        } catch (const plat::FormatError& e) {
            // Raised again through the reader so that the message also tells the file and record.
            r.fail(QStringLiteral("the picture cannot be read (%1)").arg(e.message()));
        }
        if (picture.isNull())
            r.fail(QStringLiteral("the picture cannot be read"));
        break;
    }
    case etHeaderNote:
    case etHeaderStaticNote: {
        const std::int32_t n = i32(168);
        // Refused before the cast to size_t below, where a negative length would turn into a huge
        // one.
        if (n < 0)
            r.fail(QStringLiteral("the note's text length %1 is negative").arg(n));
        r.requireCount(n, 1, "note text");
        text = r.bytes(std::size_t(n));
        break;
    }
    case etScaleBar:
        // Replaces only left and right, so the top and bottom set from the location above remain.
        FitScaleBarWidth(plat::Point{0, 0}, ppi);
        break;
    default:
        break;
    }
    rect = NormalisedRect(rect);
}

void TLDComp::FitScaleBarWidth(plat::Point origin, int ppi)
{
    // The record keeps inches; the extent is in pixels.
    double factor = 1.0;
    // The factor changes the number on the label, not the length of the bar: 1 multiplies by
    // metres per foot, 2 by feet per metre, 3 by the record's own value, and other codes leave it
    // alone.
    if (flag(195)) {
        switch (i32(196)) {
        case 1: factor = 0.3048; break;
        case 2: factor = 3.280839895; break;
        case 3: factor = f64(200); break;
        default: break;
        }
    }
    TItemFont font;
    font.name = str(152, 32);
    font.size = i16(186);
    font.style = u8(188) & 0x0F;
    const plat::Size ext = ItemTextExtent(font, FixedText(double(f32(140)) * 10 * factor, i16(190)));
    // Room for one label plus a gap of a quarter of its height. Byte 209 chooses whether the
    // label's width or height counts: a label of 40 by 12 needs 43 pixels or 15.
    const int q = (u8(209) == 1 ? ext.cx : ext.cy) + ext.cy / 4;
    const double bar = double(f32(120)) * ppi;
    // Rounding a huge or non-finite value gives no usable int, so non-finite values become 0 and
    // the others are held within a million pixels.
    auto px = [&](double v) { return std::isfinite(v) ? std::clamp(v, -1.0e6, 1.0e6) : 0.0; };
    // The tick ends are inches relative to the bar position and may come in either order, hence
    // min and max. At 96 ppi a bar at 2 with a smaller end of -0.125 gives 192 - 12 = 180; 43
    // pixels of label on the left then make it 137.
    int left = int(std::lround(px(bar + std::min(f32(124), f32(132)) * ppi)));
    int right = int(std::lround(px(bar + std::max(f32(128), f32(136)) * ppi)));
    const int where = u8(208);
    // 0 reserves the label room on the left, 1 on the right, 2 on both sides; other values reserve
    // none.
    if (where == 0 || where == 2)
        left -= q;
    if (where == 1 || where == 2)
        right += q;
    rect.left = left - origin.x;
    rect.right = rect.left + (right - left);
}

// Undoes the widening done on loading, then writes record and trailing data in the order
// LoadFromStream expects. The record member itself is updated, not just the output.
void TLDComp::SaveToStream(plat::ByteWriter& w, int ppi)
{
    plat::Rect r = rect;
    if (type() == etHeaderLine)
        r = plat::Rect{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    else if (type() == etHeaderRectangle)
        r = plat::Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    setLocation(TldBase::PixelsToInches(r, ppi));
    if (type() == etHeaderLine) {
        const double p = ppi;
        // A normalised rectangle no longer tells which way the line slopes, so this flag does:
        // when set, the first point takes the bottom and the second the top.
        const bool flip = flag(139);
        setF32(120, float(r.left / p));
        setF32(128, float(r.right / p));
        setF32(124, float((flip ? r.bottom : r.top) / p));
        setF32(132, float((flip ? r.top : r.bottom) / p));
    } else if (type() == etHorzLine) {
        // Offsets 120 to 135 hold two doubles here but four floats in a header line, so the type
        // must be known before they are read.
        setF64(120, double(r.left) / ppi);
        setF64(128, double(r.right) / ppi);
    } else if (type() == etHeaderNote || type() == etHeaderStaticNote) {
        // LoadFromStream takes exactly this many bytes after the record, so the length must be
        // brought up to date before the record goes out.
        setI32(168, std::int32_t(text.size()));
    }
    w.bytes(record);
    if (type() == etHeaderPicture)
        w.bytes(BmpFromPicture32(picture));
    else if (type() == etHeaderNote || type() == etHeaderStaticNote)
        w.bytes(text);
}

// ---------------------------------------------------------------------------
// Header

TLdfHeader ParseLdfHeader(plat::ByteReader& r)
{
    r.setRecord(QStringLiteral("header"));
    r.require(kLdfHeaderSize, "header");
    TLdfHeader h;
    const int len = r.u8();
    const QByteArray v = r.bytes(7);
    // All seven bytes are consumed whatever the length byte says, which keeps the next fields
    // aligned. A length above 7 yields an empty version and so edition 0.
    h.version = len <= 7 ? QString::fromLatin1(v.left(len)) : QString();
    h.count = r.i32();
    h.pageHeight = r.f64();
    h.pageWidth = r.f64();
    h.header1Height = r.f64();
    h.header2Height = r.f64();
    h.footer1Height = r.f64();
    h.orientation = r.u8();
    if (LdfEdition(h.version) == 2005) {
        r.setRecord(QStringLiteral("header extension"));
        r.require(kLdfExtensionSize, "header extension");
        const std::size_t start = r.pos();
        h.gridSize = r.i32();
        h.gridShown = r.u8() != 0;
        h.snapOn = r.u8() != 0;
        h.unitsInches = r.u8() != 0;
        h.footer2Height = r.f64();
        h.report = r.u8() != 0;
        h.reportHeight = r.f64();
        // The fields above fill 24 of the 256 bytes; the rest is skipped so that the reader stands
        // behind the extension.
        r.seek(start + kLdfExtensionSize);
    }
    // For an older edition the extension values are still 0 here and pass the check.
    for (const double v : {h.pageHeight, h.pageWidth, h.header1Height, h.header2Height, h.footer1Height,
                           h.footer2Height, h.reportHeight})
        if (!std::isfinite(v))
            r.fail(QStringLiteral("a page height or width is infinite or not a number"));
    return h;
}

QByteArray PackLdfHeader(const TLdfHeader& h)
{
    // Order and widths must mirror ParseLdfHeader: 1 + 7 + 4 + 5 * 8 + 1 = 53 bytes.
    plat::ByteWriter w;
    const QByteArray v = h.version.toLatin1().left(7);
    w.u8(std::uint8_t(v.size()));
    w.bytes(v);
    w.zeros(7 - std::size_t(v.size()));
    w.i32(h.count);
    w.f64(h.pageHeight);
    w.f64(h.pageWidth);
    w.f64(h.header1Height);
    w.f64(h.header2Height);
    w.f64(h.footer1Height);
    w.u8(h.orientation);
    return w.data();
}

QByteArray PackLdfExtension(const TLdfHeader& h)
{
    plat::ByteWriter w;
    w.i32(h.gridSize);
    // True is stored as 0xFF, as in TLDComp::setFlag, though the parser accepts any nonzero byte.
    w.u8(h.gridShown ? 0xFF : 0);
    w.u8(h.snapOn ? 0xFF : 0);
    w.u8(h.unitsInches ? 0xFF : 0);
    w.f64(h.footer2Height);
    w.u8(h.report ? 0xFF : 0);
    w.f64(h.reportHeight);
    // 24 is the size of the fields above, 4 + 3 + 8 + 1 + 8; a new field must change this sum and
    // ParseLdfHeader alike.
    w.zeros(kLdfExtensionSize - 24);
    return w.data();
}

void DefaultLdfExtension(TLdfHeader& h)
{
    const TDesignSettings s = CurrentDesignSettings();
    h.gridSize = s.gridSize;
    h.gridShown = s.gridOn;
    h.snapOn = s.snapOn;
    h.unitsInches = s.unitInchs;
    h.footer2Height = 0;
    h.report = false;
    h.reportHeight = 0;
}

QByteArray ReadLdfFile(const QString& fileName)
{
    const QString native = QDir::toNativeSeparators(fileName);
    QFile f(fileName);
    // The specific reason is shown when QFile reports no error and the file exists, which means
    // OpenRegularFile itself turned it down.
    if (QString why; !plat::OpenRegularFile(f, &why))
        throw plat::FormatError(f.error() == QFileDevice::NoError && QFileInfo::exists(fileName)
                                    ? why
                                    : native + QStringLiteral(" cannot be opened."));
    QByteArray bytes;
    if (QString why; !plat::ReadOpenedFile(f, native, bytes, plat::kDesignRead, &why))
        throw plat::FormatError(why);
    return bytes;
}

void FillDesignHeaderFromLdf(const TLdfHeader& h, TXLDFHeader& header)
{
    header.id = h.version;
    header.pageHeight = h.pageHeight;
    header.pageWidth = h.pageWidth;
    header.header1Height = h.header1Height;
    header.header2Height = h.header2Height;
    header.footer1Height = h.footer1Height;
    header.orientation = h.orientation;
    header.snapGrid = h.gridSize;
    header.gridShown = h.gridShown;
    header.unitsInches = h.unitsInches;
    header.footer2Height = h.footer2Height;
    header.report = h.report;
    header.reportHeight = h.reportHeight;
}

namespace {

QString NativeName(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName);
}

} // namespace

bool ReadLdfHeader(QString& fileName, TXLDFHeader& header)
{
    // The first pass may convert the file and swap the name; the second reads the result.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            const QByteArray data = ReadLdfFile(fileName);
            plat::ByteReader r(data, NativeName(fileName));
            TLdfHeader h = ParseLdfHeader(r);
            const int edition = LdfEdition(h.version);
            if (edition == 0) {
                // Still no known version after a conversion, so stop instead of converting again.
                if (attempt > 0)
                    return false;
                // A copy of this process's own, under a name no other
                // conversion uses; the reader of the design removes it
                // (RemoveConvertedDesign) and the folder goes with the process.
                static int conversions = 0;
                const QString converted = QDir(plat::ProcessTempFolder())
                                              .filePath(QStringLiteral("UNTITLED%1.LDF").arg(++conversions));
                if (!ConvertOldLdf(fileName, converted)) {
                    QFile::remove(converted);
                    return false;
                }
                fileName = converted;
                continue;
            }
            if (edition != 2005) {
                DefaultLdfExtension(h);
                // The header path scales nothing: the grid size and SNAP_GRID
                // share one unit.
            }
            // The caller's header is touched only once parsing has succeeded; the defaults cover
            // what an .ldf header does not carry.
            header.SetDefaults();
            FillDesignHeaderFromLdf(h, header);
            return true;
        } catch (const plat::FormatError& e) {
            ShowWarning(e.message());
            return false;
        }
    }
    return false;
}

void RemoveConvertedDesign(const QString& original, const QString& read)
{
    if (read == original)
        return;
    // The closing slash keeps a sibling folder whose name merely begins the same from matching. A
    // file outside the temporary folder is left alone.
    const QString folder = QDir(plat::ProcessTempFolder()).absolutePath() + QLatin1Char('/');
    if (QFileInfo(read).absoluteFilePath().startsWith(folder))
        QFile::remove(read);
}

bool WriteLdfHeader(const QString& fileName, const TXLDFHeader& header, QString* error)
{
    // Only the header (and the extension that follows it) is read.
    QByteArray head;
    if (!plat::ReadRegularFileHead(fileName, head, kLdfHeaderSize + kLdfExtensionSize, error))
        return false;
    TLdfHeader old;
    try {
        plat::ByteReader r(head, NativeName(fileName));
        old = ParseLdfHeader(r);
    } catch (const plat::FormatError&) {
        return false;
    }
    if (LdfEdition(old.version) == 0)
        return false;
    TLdfHeader h;
    h.version = header.id.left(7);
    // The record count is the file's own.
    h.count = old.count;
    h.pageHeight = header.pageHeight;
    h.pageWidth = header.pageWidth;
    h.header1Height = header.header1Height;
    h.header2Height = header.header2Height;
    h.footer1Height = header.footer1Height;
    h.orientation = header.orientation;
    h.gridSize = header.snapGrid;
    h.gridShown = header.gridShown;
    h.snapOn = false;
    h.unitsInches = header.unitsInches;
    h.footer2Height = header.footer2Height;
    h.report = header.report;
    h.reportHeight = header.reportHeight;
    QByteArray out = PackLdfHeader(h);
    // The edition found in the file decides, not header.id: in older editions the records start
    // right after the 53 bytes and an extension would overwrite them.
    if (LdfEdition(old.version) == 2005)
        out += PackLdfExtension(h);
    if (head.size() < out.size())
        return false;
    if (head.left(out.size()) == out)
        return true; // nothing changed
    // The new header goes in through a whole new file, copied in blocks: a
    // full disk leaves the old one as it was.
    return plat::PatchRegularFile(fileName, 0, out, plat::kDesignRead, error);
}

// ---------------------------------------------------------------------------
// Text anchor

TOldTextAnchor OldTextAnchor(const TInchRect& loc, int textHeight, int angle, int ppi)
{
    // A resolution of zero or less would break the divisions below, so 96 stands in.
    const double p = ppi > 0 ? ppi : 96;
    double x = loc.left, y = loc.top;
    TOldTextAnchor a;
    if (angle == 90) {
        a.flags = 2;
    } else if (angle == -90) {
        x = loc.right;
    } else if (angle != 0) {
        // The anchor moves sideways by the text height times the sine. At 100 ppi, height 20 and
        // angle -30 the sine is -0.5, so x grows by 0.1 inch or 10 pixels; at +30 the shift is the
        // same but y comes from the bottom edge.
        const double s = std::sin(angle * M_PI / 180.0);
        if (std::isfinite(s) && textHeight > 0) {
            if (angle < 0) {
                x = loc.left - textHeight * s / p;
            } else {
                a.flags = 8;
                x = loc.left + textHeight * s / p;
                y = loc.bottom;
            }
        }
    }
    a.anchor = plat::Point{int(std::lround(p * x)), int(std::lround(p * y))};
    return a;
}

QString DesignSaveName(const QString& fileName)
{
    if (QFileInfo(fileName).suffix().compare(QLatin1String("ldf"), Qt::CaseInsensitive) != 0)
        return fileName;
    // Dropping three characters keeps the dot, so "well.LDF" becomes "well.ldfx".
    return plat::DerivedOutputName(fileName, fileName.left(fileName.size() - 3) + QStringLiteral("ldfx"));
}
