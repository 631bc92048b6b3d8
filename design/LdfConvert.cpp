// The converter of the design files from before the first versioned
// edition (a uint16 count, two header heights, 161-byte records) into
// "LDF2001" files.

#include "design/LdfFile.h"
#include "platform/Folders.h"

#include "design/DesignSettings.h"
#include "design/TldBase.h"
#include "foundation/Messages.h"
#include "foundation/Status.h"
#include "platform/MetafilePlayer.h"
#include "platform/PictureCodecs.h"
#include "platform/Printers.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"
#include "platform/TextCodec.h"
#include "platform/WmfCanvas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kOldRecordSize = 161;

// The old record, read with its file and record named in errors.
class TOldRecord {
public:
    // Keeps a reference to the file reader for error messages, so the reader must outlive the
    // record.
    TOldRecord(const QByteArray& bytes, const plat::ByteReader& file)
        : m_bytes(bytes)
        , m_file(file)
    {
    }
    // The reader covers only the bytes from off to the record's end, so a field cannot be read on
    // into the next record.
    plat::ByteReader at(int off) const
    {
        plat::ByteReader r(m_bytes.constData() + off, std::size_t(kOldRecordSize - off));
        return r;
    }
    std::uint8_t u8(int off) const { return std::uint8_t(m_bytes.at(off)); }
    bool flag(int off) const { return u8(off) != 0; }
    std::int16_t i16(int off) const { return at(off).i16(); }
    std::int32_t i32(int off) const { return at(off).i32(); }
    float f32(int off) const { return at(off).f32(); }
    double real6(int off) const { return at(off).real48(); }
    // A short string of at most n characters; a longer length is refused.
    QString str(int off, int n) const
    {
        // The first byte is the length and the characters follow it, so a field of n characters
        // takes n + 1 bytes. A static text at 76 with 84 characters ends exactly at byte 161.
        const int len = u8(off);
        if (len > n || off + 1 + len > kOldRecordSize)
            m_file.fail(QStringLiteral("a text of %1 characters does not fit its field of %2 at record offset %3")
                            .arg(len)
                            .arg(n)
                            .arg(off));
        return plat::FromWindows1252(m_bytes.mid(off + 1, len));
    }

private:
    QByteArray m_bytes;
    const plat::ByteReader& m_file;
};

// Indexed by the record's kind code. The two empty entries hold places 17 and 18, so that the
// header symbol stays at 19 and the header pattern at 20.
const char* const kKindNames[] = {" Static text", " Edit text", " Header line", " Header rectangle",
                                  " Header picture", " Lithology", " Lithology Description", " Scale Bar",
                                  " Curve column", " Histogram column", " Fill column", " Text column",
                                  " Percent", " Symbol column", " Log body line", " Bitmap column",
                                  " Well Construction column", "", "", " Header symbol", " Header pattern"};

plat::Rect Real6RectToPixelRect(const TOldRecord& o, int off, int ppi)
{
    // Four 6-byte reals in inches, 24 bytes in all. Read from offset 1 they end at 24, which is
    // why the fields of each kind start at 25.
    return plat::Rect{RoundToPixel(o.real6(off) * ppi), RoundToPixel(o.real6(off + 6) * ppi),
                      RoundToPixel(o.real6(off + 12) * ppi), RoundToPixel(o.real6(off + 18) * ppi)};
}

plat::Rect Inflated(plat::Rect r, int d)
{
    return plat::Rect{r.left - d, r.top - d, r.right + d, r.bottom + d};
}

} // namespace

// The 16-byte horizontal grid group of the old layout as the 20-byte group:
// the two pen widths are inserted as 0.
QByteArray UpgradeHorzGridRecord(const QByteArray& old)
{
    // Bytes 0 to 13 stay in place and old bytes 14 and 15 move to 18 and 19, leaving 14 to 17 zero
    // for the widths. The input must have all 16 bytes.
    QByteArray g(20, '\0');
    g.replace(0, 14, old.left(14));
    g[18] = old.at(14);
    g[19] = old.at(15);
    return g;
}

// The 23-byte vertical grid group as the 27-byte group, widths 0.
QByteArray UpgradeVertGridRecord(const QByteArray& old)
{
    // The same widening further along: old bytes 20 to 22 move to 24 to 26, and the zeros lie at
    // 20 to 23.
    QByteArray g(27, '\0');
    g.replace(0, 20, old.left(20));
    g[24] = old.at(20);
    g[25] = old.at(21);
    g[26] = old.at(22);
    return g;
}

QString LdfBackupName(const QString& fileName)
{
    const QFileInfo fi(fileName);
    const QString suffix = fi.suffix();
    // Only the last suffix is dropped: "well.ldf" gives "well~ld" and "a.b.ldf" gives "a.b~ld".
    // Files that differ only in their suffix share one backup name.
    const QString base = suffix.isEmpty() ? fi.fileName() : fi.fileName().left(fi.fileName().size() - suffix.size() - 1);
    return fi.dir().filePath(base + QStringLiteral("~ld"));
}

namespace {

// Fills the component of one old record; false for a type the converter
// only renumbers.
void ConvertRecord(const TOldRecord& o, TLDComp& c, plat::ByteReader& file, int ppi)
{
    // Offsets given to o are those of the old record, offsets given to c those of the new
    // component; the two layouts are unrelated. Values that the old record does not hold are set
    // to constants in each case.
    const int t = o.u8(0);
    c.setType(std::uint8_t(t));
    // A first value for every kind; the header line replaces it and the header rectangle widens
    // it.
    c.rect = Real6RectToPixelRect(o, 1, ppi);
    // Column and body kinds have no section byte in the old record and get the body section here.
    // Header kinds copy their own byte to 113 instead.
    auto body = [&] { c.setU8(113, dsBody); };
    switch (t) {
    case etStaticText:
    case etEditText:
        c.setU8(113, o.u8(25));
        c.setF32(120, float(o.real6(26)));
        c.setF32(124, float(o.real6(32)));
        c.setStr(128, 32, o.str(38, 32));
        c.setI16(162, o.i16(71));
        c.setI16(164, o.i16(73));
        c.setU8(166, o.u8(75));
        // An edit text has a second string at 140, so its first may hold only 63 characters: 76 +
        // 1 + 63 = 140. A static text may run to the record's end.
        c.setStr(167, 120, o.str(76, t == etEditText ? 63 : 84));
        c.setI32(0, 0);
        if (t == etEditText)
            c.setStr(48, 64, o.str(140, 20));
        break;
    case etHeaderLine: {
        c.setU8(113, o.u8(25));
        const double x1 = o.real6(26), y1 = o.real6(32), x2 = o.real6(38), y2 = o.real6(44);
        c.setI16(136, o.i16(50));
        c.setI32(0, o.i32(52));
        c.setU8(138, o.u8(56));
        c.setU8(139, o.u8(57));
        // The ends may be stored in either order, so the smaller coordinates form the left and
        // top. At 96 pixels per inch, x values of 3 and 1 give 96 to 288, and 94 to 290 after the
        // inflation.
        const plat::Rect r{RoundToPixel(std::min(x1, x2) * ppi), RoundToPixel(std::min(y1, y2) * ppi),
                           RoundToPixel(std::max(x1, x2) * ppi), RoundToPixel(std::max(y1, y2) * ppi)};
        // The writer takes the line from the rectangle inflated by 2.
        c.rect = Inflated(r, 2);
        break;
    }
    case etHeaderRectangle:
        c.setU8(113, o.u8(25));
        c.setI16(118, o.i16(26));
        c.setU8(120, o.u8(28));
        c.setI32(0, o.i32(29));
        c.setI32(4, 0x0000FF);
        c.setFlag(8, false);
        c.rect = Inflated(c.rect, 1);
        break;
    case etHeaderPicture: {
        c.setU8(113, o.u8(25));
        // The picture's bytes are not in the record but follow it in the file. They are taken from
        // the shared reader, which leaves it at the start of the next record.
        const std::int32_t s = o.i32(26);
        const bool metafile = o.flag(30);
        c.setFlag(132, false);
        // Tested before the cast to an unsigned size, where a negative length would turn into a
        // huge one.
        if (s < 0)
            file.fail(QStringLiteral("the picture's length %1 is negative").arg(s));
        file.requireCount(s, 1, "picture");
        const QByteArray data = file.bytes(std::size_t(s));
        QImage picture;
        if (metafile) {
            // The header is built from the item's rectangle, so c.rect must already be set.
            const QByteArray placeable = plat::AddPlaceableHeader(data, c.rect, ppi);
            QString error;
            picture = plat::RenderMetafileToImage(placeable, plat::Size{}, &error);
            if (picture.isNull())
                file.fail(QStringLiteral("the picture cannot be played (%1)").arg(error));
        } else {
            try {
                picture = plat::ReadBmp(data);
            } catch (const plat::FormatError& e) {
                // Raised again through the file reader, so that the message names the file and
                // record and not just the picture's fault.
                file.fail(QStringLiteral("the picture cannot be read (%1)").arg(e.message()));
            }
        }
        c.picture = picture.convertToFormat(QImage::Format_RGB32);
        // Width over height: a picture of 400 by 200 gives 2.0, and one without height gives 0
        // rather than a division by zero.
        c.setF64(136, c.picture.height() > 0 ? double(c.picture.width()) / c.picture.height() : 0.0);
        break;
    }
    case etLithology:
        c.setStr(48, 64, o.str(25, 64));
        c.setFlag(117, true);
        c.setFlag(118, false);
        c.setF64(192, 100.0);
        body();
        break;
    case etDescription:
        c.setStr(117, 32, o.str(25, 32));
        c.setI16(150, o.i16(58));
        c.setU8(152, o.u8(60));
        c.setStr(48, 64, o.str(61, 20));
        c.setFlag(153, o.flag(82));
        for (int off : {154, 155, 156, 157, 158})
            c.setFlag(off, true);
        body();
        break;
    case etScaleBar: {
        c.setU8(117, o.u8(25) != 0 ? 1 : 0);
        // Seven 6-byte reals from offset 26 become seven 4-byte floats from offset 120; the
        // eighth, at 68, is handled apart because its sign also sets byte 208.
        for (int i = 0; i < 7; ++i)
            c.setF32(120 + 4 * i, float(o.real6(26 + 6 * i)));
        c.setF32(148, float(o.real6(68)));
        c.setU8(208, o.real6(68) >= 0 ? 1 : 0);
        c.setStr(152, 32, o.str(74, 32));
        c.setI16(186, o.i16(107));
        c.setU8(188, o.u8(109));
        c.setI16(190, o.i16(110));
        const int angle = o.i16(112);
        c.setI16(192, std::int16_t(angle));
        // The angle's sign becomes a code: positive 0, zero 1, negative 2, so -90 is stored as 2.
        c.setU8(209, angle > 0 ? 0 : angle == 0 ? 1 : 2);
        c.setFlag(194, o.flag(114));
        c.setFlag(195, false);
        c.setFlag(210, false);
        c.setI32(196, 1);
        c.setF64(200, 2.54);
        body();
        break;
    }
    case etCurve: {
        const double mn = o.real6(25), mx = o.real6(31);
        c.setF32(120, float(mn));
        c.setF32(124, float(mx));
        c.setFlag(128, o.flag(37));
        // The flag at 38 wins over the byte at 107: when it is set, the value is 4 whatever that
        // byte holds.
        c.setU8(244, o.flag(38) ? 4 : o.u8(107));
        c.setI32(0, o.i32(39));
        // The old record has one colour where the component has two, so both get the same value.
        c.setI32(4, o.i32(39));
        c.setU8(129, o.u8(43));
        c.setI16(130, o.i16(44));
        // Both grid groups must come out at exactly the length they replace, 20 and 27 bytes, or
        // every later offset in the record would shift.
        c.record.replace(132, 20, UpgradeHorzGridRecord(o.at(46).bytes(16)));
        c.record.replace(184, 27, UpgradeVertGridRecord(o.at(62).bytes(23)));
        c.setStr(48, 64, o.str(85, 20));
        c.setU8(243, o.u8(106));
        c.setU8(245, o.u8(108));
        c.setU8(246, o.u8(109));
        c.setI32(248, o.i32(111));
        c.setFlag(253, false);
        c.setF32(254, 100.0f);   // interval
        c.setI16(258, 5);        // labels
        c.setI16(292, 8);        // font size
        c.setI16(299, -90);      // angle
        c.setU8(301, 0);         // transparent
        c.setI16(302, 0);        // decimals
        c.setFlag(304, true);    // on change
        c.setF32(305, 5.0f);     // offset
        // Derived, not read: true when the first limit is below the second, so limits 0 and 150
        // set it and 150 and 0 clear it.
        c.setFlag(328, mn < mx);
        body();
        break;
    }
    case etHistogram:
        c.setF32(120, float(o.real6(25)));
        c.setF32(124, float(o.real6(31)));
        c.setFlag(128, o.flag(37));
        c.setI32(0, o.i32(38));
        c.setI32(4, o.i32(38));
        c.setU8(129, o.u8(42));
        // The grid groups lie directly behind each other: 43 + 16 = 59 and 59 + 23 = 82, where the
        // string begins.
        c.record.replace(130, 20, UpgradeHorzGridRecord(o.at(43).bytes(16)));
        c.record.replace(182, 27, UpgradeVertGridRecord(o.at(59).bytes(23)));
        c.setStr(48, 64, o.str(82, 64));
        c.setFlag(241, true);
        body();
        break;
    case etFillBar:
        c.setI32(0, o.i32(25));
        c.setI32(4, o.i32(25));
        c.setU8(117, o.u8(29));
        c.setStr(48, 64, o.str(30, 64));
        c.setFlag(118, true);
        body();
        break;
    case etTextColumn:
        c.setStr(117, 32, o.str(25, 32));
        c.setI16(150, o.i16(58));
        c.setU8(152, o.u8(60));
        c.setFlag(153, o.flag(61));
        c.setStr(48, 64, o.str(62, 64));
        c.setI32(0, 0);
        body();
        break;
    case etPatternPercent:
        c.setStr(48, 64, o.str(25, 64));
        body();
        break;
    case etSymbolColumn:
        c.setFlag(117, o.flag(25));
        c.setStr(48, 64, o.str(26, 64));
        body();
        break;
    case etVertLine:
        c.setF32(120, float(o.real6(25)));
        c.setI16(124, o.i16(31));
        c.setI32(0, o.i32(33));
        c.setU8(126, o.u8(37));
        c.setFlag(127, false);
        body();
        break;
    case etRasterColumn:
        c.setFlag(117, o.flag(25));
        c.setFlag(118, o.flag(26));
        c.setStr(48, 64, o.str(27, 64));
        c.setFlag(119, true);
        c.setI32(0, 0);
        body();
        break;
    case etWellColumn:
        c.setFlag(117, o.flag(25));
        c.setStr(48, 64, o.str(26, 20));
        c.setF32(120, o.f32(47));
        body();
        break;
    case etHeaderSymbol:
        c.setFlag(117, o.flag(25));
        c.setI32(120, o.i32(26));
        c.setI32(0, o.i32(30));
        c.setU8(113, o.u8(34));
        break;
    case etHeaderPattern:
        c.setFlag(117, o.flag(25));
        c.setI32(120, o.i32(26));
        c.setF32(124, o.f32(30));
        c.setI32(0, o.i32(34));
        c.setU8(113, o.u8(39));
        c.setI32(128, 0);
        c.setI32(4, 0xFFFFFF);
        c.setFlag(8, false);
        break;
    default:
        // Written with only the type code changed.
        break;
    }
}

bool SameFile(const QString& a, const QString& b)
{
    return plat::SameFileOnDisk(a, b);
}

void PageOfConvertedHeader(TLdfHeader& h)
{
    plat::PrinterPageSize page;
    // The page comes from the printer of the machine that converts, so the same design can get
    // another page size elsewhere. Without a printer, or when it gives no page, the design
    // settings are used with orientation 0.
    if (plat::HasPrinter() && plat::QueryPrinterPage(page)) {
        h.pageHeight = page.printableHeight;
        h.pageWidth = page.printableWidth;
        h.orientation = std::uint8_t(plat::PrinterOrientation());
    } else {
        const TDesignSettings s = CurrentDesignSettings();
        h.pageHeight = s.pageHeight;
        h.pageWidth = s.pageWidth;
        h.orientation = 0;
    }
}

} // namespace

// Works in three stages: read the input whole, build the output in memory, then back up and write.
// Returns true only after the write. A missing input and a count of 0 give false without a
// message; a refused design gives false with a warning.
bool ConvertOldLdf(const QString& inputFile, const QString& outputFile)
{
    const QFileInfo in(inputFile);
    if (!in.exists())
        return false;
    // The read-only attribute: no write permission for anyone.
    const QFile::Permissions write =
        QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // One write permission, whether for owner, group or others, is enough to go on.
    if (!(in.permissions() & write)) {
        ShowInfo(QStringLiteral("Corvane can't convert %1: the file is set for Read Only.").arg(QDir::toNativeSeparators(inputFile)));
        return false;
    }
    // The old design is read and converted whole before anything on disk
    // changes: a design that is refused leaves its file and any earlier
    // backup as they were.
    const bool inPlace = SameFile(inputFile, outputFile);
    const QString backup = LdfBackupName(outputFile);
    const int ppi = plat::Screen::pixelsPerInch();
    const QString nativeIn = QDir::toNativeSeparators(inputFile);
    const QString nativeOut = QDir::toNativeSeparators(outputFile);
    bool ok = false;
    try {
        StatusMessage(QStringLiteral("Opening LDF input ") + nativeIn);
        const QByteArray data = ReadLdfFile(inputFile);
        plat::ByteReader r(data, nativeIn);
        r.setRecord(QStringLiteral("header"));
        // The old header is 14 bytes: this 2-byte count and two 6-byte heights. The first record
        // follows at once.
        const int n = r.u16();
        if (n > 0) {
            TLdfHeader h;
            h.version = QStringLiteral("LDF2001");
            h.count = n;
            const double h1 = r.real48(), h2 = r.real48();
            // A negative height is stored as 0.
            h.header1Height = h1 > 0 ? h1 : 0;
            h.header2Height = h2 > 0 ? h2 : 0;
            StatusMessage(QStringLiteral("Creating LDF output ") + nativeOut);
            PageOfConvertedHeader(h);
            plat::ByteWriter w;
            w.bytes(PackLdfHeader(h));
            for (int i = 0; i < n; ++i) {
                // Records are numbered from 1 in errors, as in the status messages.
                r.setRecord(QString::number(i + 1));
                if (r.remaining() < std::size_t(kOldRecordSize)) {
                    r.fail(QStringLiteral("Invalid LDF file: the record is shorter than %1 bytes").arg(kOldRecordSize));
                }
                // Taking the record moves the reader on by 161 bytes, to a picture's data or to
                // the next record.
                const TOldRecord o(r.bytes(kOldRecordSize), r);
                const int t = o.u8(0);
                // Kinds 17, 18 and those above 20 have no form a design
                // reader takes: the file is refused before anything of it
                // is replaced.
                if (t == 17 || t == 18 || t > 20)
                    r.fail(QStringLiteral("an item of kind %1 cannot be converted").arg(t));
                StatusMessage(QString::number(i + 1) +
                              (t < int(std::size(kKindNames)) ? QString::fromLatin1(kKindNames[t]) : QString()));
                TLDComp c;
                // A FormatError already carries its message and passes unchanged. Other exceptions
                // go through r.fail, which turns them into an error that names the record and
                // reaches the handler below.
                try {
                    ConvertRecord(o, c, r, ppi);
                    c.SaveToStream(w, ppi);
                } catch (const plat::FormatError&) {
                    throw;
                } catch (const std::exception& e) {
                    // A number that cannot be a position.
                    r.fail(QString::fromStdString(e.what()));
                }
            }
            QString error;
            // A failed backup throws before the write, so the only copy of the design is never
            // replaced without one.
            if (inPlace && !plat::MakeBackup(inputFile, backup, plat::kDesignRead, &error))
                throw plat::FormatError(nativeIn + QStringLiteral(": ") + error);
            if (!plat::WriteFileSafely(outputFile, w.data(), &error))
                throw plat::FormatError(nativeOut + QStringLiteral(": ") + error);
            StatusMessage(QStringLiteral("Closing output ") + nativeOut);
            StatusMessage(QStringLiteral("Closing input ") + nativeIn);
            ok = true;
        }
    } catch (const plat::FormatError& e) {
        ShowWarning(e.message());
        ok = false;
    }
    // Reached after success and after a reported error alike, so the status message does not stay
    // up.
    HideStatus();
    return ok;
}
