// The compiled-log device: construction, new files, opening, the header and
// the record writers.
#include "compiledlog/GdObject.h"

#include "compiledlog/Payload.h"
#include "compiledlog/RecordCatalog.h"
#include "foundation/LibraryError.h"
#include "foundation/Messages.h"
#include "foundation/Pictures.h"
#include "platform/FileRead.h"
#include "platform/MetafilePlayer.h"
#include "platform/PictureCodecs.h"
#include "platform/PictureFile.h"
#include "platform/TextCodec.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

using qnt::PayloadOut;

namespace {

constexpr double kNoValue = -9.99999e26;

// A picture to embed: its pixels, its own format and its original bytes. A
// large picture of any kind the row readers take is not decoded whole: its
// size comes from its header, it is checked by reading every row through the
// row reader into a small picture, and, stored whole, its bytes are stored
// as they are (the renderer reads them a few rows at a time); a part of its
// rows is read through the row reader too.
struct LoadedPicture {
    QImage image;
    QByteArray format; // "png", "jpeg", "bmp", ...
    QByteArray original; // a view of the file's mapping (file), never read whole
    std::unique_ptr<plat::PictureFile> file;
    // The original bytes are a picture in a format of the log's own (PNG,
    // JPEG, BMP, TIFF): stored whole as they are, never decoded and
    // encoded again.
    bool ownFormat = false;
    QSize size;
    QString error; // why the picture could not be decoded
    // A metafile: a drawing, stored as it is and played at the size it is
    // drawn; its size is its frame at 96 pixels an inch.
    std::unique_ptr<plat::MetafilePlayer> drawing;

    // The whole picture. Bytes of no kind a reader of ours takes go to the
    // general reader through the file, as the log's renderer reads them.
    bool decode(const QString& fileName)
    {
        if (image.isNull()) {
            try {
                image = PictureFromStreamQuietly(original, &error);
                if (image.isNull() && PictureTypeFromStream(original) == ptOther)
                    image = LoadPictureQuietly(fileName, &error);
                if (image.isNull() && error.isEmpty())
                    error = QStringLiteral("Unable to read the picture");
            } catch (const std::exception& e) {
                image = QImage();
                error = ExceptionMessage(e);
            }
        }
        return !image.isNull();
    }
    bool large() const
    {
        return size.isValid() && qint64(size.width()) * size.height() > plat::kRowReadPixels;
    }
};

// A picture that is there but cannot be stored fails the compile, naming the
// picture and the reason: the log would otherwise lack it without a word.
[[noreturn]] void CannotStore(const QString& fileName, const QString& why)
{
    const QString text = QStringLiteral("The picture [") + fileName +
                         QStringLiteral("] cannot be stored in the compiled log: ") + why;
    ShowWarning(text);
    throw std::runtime_error(text.toStdString());
}

// A picture read from its file fails the compile, naming it, when the file
// changed on disk while it was read.
void CheckUnchanged(const LoadedPicture& pic, const QString& fileName)
{
    if (pic.file && pic.file->changed())
        CannotStore(fileName, QStringLiteral("The picture file changed on disk while it was read"));
}

// The rows top .. bottom - 1 of a large picture over its whole width,
// through the row reader: at their own size, or reduced to kStoredRowsPixels
// at their proportions when they are more. A null image when the row reader
// leaves the picture to the whole reader; throws FormatError for a damaged
// picture.
constexpr qint64 kStoredRowsPixels = qint64(1) << 25;
QImage ReadPictureRows(const LoadedPicture& pic, int top, int bottom)
{
    const qint64 w = pic.size.width(), rows = bottom - top;
    const double f = w * rows > kStoredRowsPixels ? std::sqrt(double(kStoredRowsPixels) / double(w * rows)) : 1.0;
    const int tw = std::max(1, int(double(w) * f)), th = std::max(1, int(double(rows) * f));
    return plat::ReadResampled(pic.original, tw, th, QString(), QRect(), plat::SourceRows{top, int(rows)});
}

// The picture a BITMAP row names, read and checked, of any kind the readers
// take; a picture that cannot be drawn (not a regular file, empty, of no
// kind a reader takes, damaged) fails the compile naming it and the reason
// (CannotStore). A large picture is not decoded here: only its header is
// read.
void LoadPictureForLog(const QString& fileName, LoadedPicture& out)
{
    QString why;
    out.file = std::make_unique<plat::PictureFile>();
    if (!out.file->open(fileName, &why))
        CannotStore(fileName, why);
    out.original = out.file->bytes();
    if (out.original.isEmpty())
        CannotStore(fileName, QStringLiteral("The file is empty"));
    out.ownFormat = true;
    switch (PictureTypeFromStream(out.original)) {
    case ptBitmap: out.format = "bmp"; break;
    case ptJpeg: out.format = "jpeg"; break;
    case ptPng: out.format = "png"; break;
    case ptTiff: out.format = "tiff"; break;
    default: // kinds we do not write are stored as PNG
        out.format = "png";
        out.ownFormat = false;
        break;
    }
    if (plat::DetectMetafileKind(out.original) != plat::MetafileKind::Unknown) {
        // Every record played into at most 64 x 64 pixels: a damaged
        // drawing fails here, never made at its frame's size.
        out.drawing = std::make_unique<plat::MetafilePlayer>();
        if (!out.drawing->load(out.original, fileName, &why))
            CannotStore(fileName, why.isEmpty() ? QStringLiteral("Unable to read the metafile") : why);
        const plat::Size own = out.drawing->sizeAt(96);
        if (own.cx <= 0 || own.cy <= 0)
            CannotStore(fileName, QStringLiteral("The metafile's frame is empty"));
        out.size = QSize(own.cx, own.cy);
        const double f = std::min(1.0, 64.0 / std::max(own.cx, own.cy));
        if (plat::RenderMetafilePart(*out.drawing, plat::Size{std::max(1, int(own.cx * f)), std::max(1, int(own.cy * f))},
                                     QRect(), &why)
                .isNull())
            CannotStore(fileName, why);
        return;
    }
    out.size = plat::PictureHeaderSize(out.original);
    if (out.large())
        return; // read through the row reader as it is stored (StoredWhole, PictureRows)
    if (!out.decode(fileName))
        CannotStore(fileName, out.error);
    out.size = out.image.size();
}

// A large picture stored as its own bytes, checked first: every row read
// through the row reader into a small picture, so that a damaged picture is
// found at the compile, not as an empty column where the log is drawn. A
// kind the row reader leaves to the whole reader is decoded whole.
void CheckStoredWhole(LoadedPicture& pic, const QString& fileName)
{
    if (!pic.image.isNull() || pic.drawing)
        return;
    const double f = 64.0 / std::max(pic.size.width(), pic.size.height());
    try {
        if (!plat::ReadResampled(pic.original, std::max(1, int(pic.size.width() * f)),
                                 std::max(1, int(pic.size.height() * f)))
                 .isNull())
            return;
    } catch (const std::exception& e) {
        CannotStore(fileName, ExceptionMessage(e));
    }
    if (!pic.decode(fileName))
        CannotStore(fileName, pic.error);
}

// The rows top .. bottom - 1 of a loaded picture over its whole width.
QImage PictureRows(LoadedPicture& pic, int top, int bottom, const QString& fileName)
{
    if (pic.drawing) {
        // The rows of the frame drawn over its width, reduced as a large
        // picture's rows are when they are more than kStoredRowsPixels.
        const qint64 w = pic.size.width(), rows = bottom - top;
        const double f = w * rows > kStoredRowsPixels ? std::sqrt(double(kStoredRowsPixels) / double(w * rows)) : 1.0;
        const int tw = std::max(1, int(double(w) * f)), th = std::max(1, int(double(pic.size.height()) * f));
        const int y0 = std::clamp(int(std::floor(top * f)), 0, th - 1);
        const int y1 = std::clamp(int(std::ceil(bottom * f)), y0 + 1, th);
        QString why;
        const QImage img = plat::RenderMetafilePart(*pic.drawing, plat::Size{tw, th}, QRect(0, y0, tw, y1 - y0), &why);
        if (img.isNull())
            CannotStore(fileName, why);
        return img;
    }
    if (pic.image.isNull() && pic.large()) {
        try {
            const QImage rows = ReadPictureRows(pic, top, bottom);
            if (!rows.isNull())
                return rows;
        } catch (const std::exception& e) {
            CannotStore(fileName, ExceptionMessage(e));
        }
    }
    if (!pic.decode(fileName))
        CannotStore(fileName, pic.error);
    return pic.image.copy(0, top, pic.image.width(), bottom - top);
}

QByteArray SaveImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, format);
    if (qstrcmp(format, "png") == 0)
        writer.setCompression(1); // the codec's fast setting: a compile stores many pictures
    if (qstrcmp(format, "jpeg") == 0)
        writer.setQuality(95); // a part of a photo keeps its colours
    if (!writer.write(image))
        return {};
    return bytes;
}

// The text bytes of a text record: the text and its terminating zero, at
// most a full payload.
QByteArray ZeroTerminated(const QByteArray& text)
{
    QByteArray b = text.left(65534);
    b.append('\0');
    return b;
}

// The fields symbol records start with: position, an unused double, the
// symbol number, its width and a height (or the interval's bottom).
void PutSymbolFields(PayloadOut& p, std::uint16_t symbol, double x, double y, double ignored16, double width,
                     double heightOrBottom)
{
    p.f64(0, x);
    p.f64(8, y);
    p.f64(16, ignored16);
    p.u16(24, symbol);
    p.f64(26, width);
    p.f64(34, heightOrBottom);
}

// The two corners most drawing records start with: four doubles from `at`.
void PutCorners(PayloadOut& p, int at, double x1, double y1, double x2, double y2)
{
    p.f64(at, x1);
    p.f64(at + 8, y1);
    p.f64(at + 16, x2);
    p.f64(at + 24, y2);
}

// A picture record (tag 220): linked (the file's name, byte count -1) or
// embedded (byteCount bytes follow it).
PayloadOut PictureRecord(double x1, double y1, double x2, double y2, const QString& linkedFile, qint64 byteCount,
                         std::uint8_t frame, std::uint8_t stretch, std::uint8_t keepWidth)
{
    PayloadOut p(300);
    PutCorners(p, 0, x1, y1, x2, y2);
    p.str(32, 255, linkedFile);
    p.i64(288, byteCount);
    p.u8(296, frame);
    p.u8(297, stretch);
    p.u8(298, byteCount >= 0 ? 1 : 0);
    p.u8(299, keepWidth);
    return p;
}

} // namespace

gd_object::gd_object(std::unique_ptr<TDeviceLibraries> libraries)
{
    m_settings = CurrentDeviceSettings();
    symbolFile = m_settings.symbolFile;
    patternFile = m_settings.patternFile;
    legacySymbolScale = 0.01;
    arcStep = 1.0;
    m_libraries = libraries ? std::move(libraries) : OpenDeviceLibraries(patternFile, symbolFile);
}

gd_object::~gd_object() = default;

void gd_object::extendX(double x)
{
    if (x < kNoValue)
        return;
    if (!(x >= header.MinX))
        header.MinX = x;
    if (x > header.MaxX)
        header.MaxX = x;
}

void gd_object::extendX(double x1, double x2)
{
    extendX(x1);
    extendX(x2);
}

void gd_object::lowerBottom(double y)
{
    if (y < kNoValue)
        return;
    if (y < header.BottomY)
        header.BottomY = y;
}

void gd_object::writeFixed(std::uint16_t tag, const char* payload, int length)
{
    if (length != qnt::FixedLength(tag))
        throw std::logic_error("payload length does not match the record catalogue");
    WriteRecord(tag, payload, std::uint16_t(length));
}

void gd_object::writeTextPayload(const QString& text)
{
    const QByteArray t = ZeroTerminated(plat::ToWindows1252(text));
    WriteRecord(qnt::tagTextPayload, t.constData(), std::uint16_t(t.size()));
}

void gd_object::appendCountedBytes(const QByteArray& bytes)
{
    WriteWord(0);
    const auto n = std::int32_t(bytes.size());
    const char count[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char((n >> 24) & 0xFF)};
    AppendStream(QByteArray(count, 4));
    AppendStream(bytes);
}

// ---- file and header -----------------------------------------------------

void gd_object::NewFile()
{
    m_settings = CurrentDeviceSettings();
    header.MinX = 1e27;
    header.MaxX = -1e27;
    header.BottomY = 1e27;
    header.TopY = -1e27;
    header.Header1Height = header.Header2Height = 0;
    header.Footer1Height = header.Footer2Height = 0;
    header.PageHeight = header.PageWidth = 0;
    header.Elevation = 0;
    header.CustomPageLength = 0;
    header.CustomPageUnits = m_settings.unitsPerPage;
    header.FirstPage = m_settings.startingPage;
    header.Reserved.fill(0);
    file_object::NewFile();
    const QByteArray h = header.encode();
    WriteRecord(qnt::tagHeader303, h.constData(), std::uint16_t(h.size()));
}

bool gd_object::loadFile()
{
    file_object::loadFile();
    setRecordContext(QStringLiteral("header"));
    const std::uint16_t tag = ReadWord();
    const std::uint16_t length = ReadWord();
    switch (tag) {
    case qnt::tagHeader303:
    case qnt::tagHeader302: {
        char buf[qnt::kHeaderLength] = {};
        const int n = std::min<int>(length, qnt::kHeaderLength);
        ReadBlock(buf, std::uint16_t(n));
        SkipBytes(length - n);
        header = TQntHeader::decode(buf, n);
        break;
    }
    case qnt::tagHeader301:
    case qnt::tagHeader300: {
        const int oldLength = tag == qnt::tagHeader301 ? qnt::kHeader301Length : qnt::kHeader300Length;
        char buf[qnt::kHeader301Length] = {};
        const int n = std::min<int>(length, oldLength);
        ReadBlock(buf, std::uint16_t(n));
        SkipBytes(length - n);
        header = tag == qnt::tagHeader301 ? TQntHeader::fromVersion301(buf)
                                          : TQntHeader::fromVersion300(buf, CurrentDeviceSettings().unitsPerPage);
        break;
    }
    case qnt::tagOldVersion:
        setRecordContext(QString());
        // The user's file is refused; the program goes on.
        ShowWarningBox(DeviceProgramName() + QStringLiteral(" can't read QNT files created by older versions of Corvane.") +
                  QStringLiteral("\r\n\r\n") + QStringLiteral("Please recompile your log in ") + DeviceProgramName());
        return false;
    default:
        setRecordContext(QString());
        ShowWarningBox(FileName + QStringLiteral(" is not a compiled log: it does not begin with a log header."));
        return false;
    }
    setRecordContext(QString());
    return true;
}

void gd_object::RewriteHeader()
{
    if (header.BottomY > header.TopY) {
        header.BottomY = 0;
        header.TopY = 0;
    }
    const QByteArray h = header.encode();
    const QByteArray head = HeadBytes(4);
    auto word = [&head](int at) { return std::uint16_t(std::uint8_t(head[at]) | (std::uint8_t(head[at + 1]) << 8)); };
    if (Size() >= 4) {
        const std::uint16_t tag = word(0);
        const std::uint16_t length = word(2);
        const bool fullHeader = (tag == qnt::tagHeader303 || tag == qnt::tagHeader302) && length == qnt::kHeaderLength &&
                                Size() >= 4 + qnt::kHeaderLength;
        if (!fullHeader) {
            const QByteArray& s = Stream();
            // An older or shorter header: put a full header in its place and
            // keep every drawing record behind it.
            const bool isHeader = tag == qnt::tagHeader300 || tag == qnt::tagHeader301 || tag == qnt::tagHeader302 ||
                                  tag == qnt::tagHeader303;
            const qsizetype keepFrom = isHeader ? std::min<qsizetype>(s.size(), 4 + qsizetype(length)) : 0;
            QByteArray rebuilt;
            rebuilt.reserve(4 + h.size() + s.size() - keepFrom);
            const char head[4] = {char(qnt::tagHeader303 & 0xFF), char(qnt::tagHeader303 >> 8),
                                  char(qnt::kHeaderLength & 0xFF), char(qnt::kHeaderLength >> 8)};
            rebuilt.append(head, 4);
            rebuilt.append(h);
            rebuilt.append(s.constData() + keepFrom, s.size() - keepFrom);
            replaceStream(std::move(rebuilt), true);
            SeekTo(4 + qnt::kHeaderLength);
            return;
        }
    }
    SeekTo(0);
    WriteRecord(qnt::tagHeader303, h.constData(), std::uint16_t(h.size()));
}

void gd_object::MeasureSymbolString(std::int32_t angle, const QString& text, double charWidth, double charHeight,
                                    double& width, double& height)
{
    DrawSymbolString(angle, text, 0, 0, 0, charWidth, charHeight, false);
    width = std::fabs(textMaxX - textMinX);
    height = std::fabs(textMaxY - textMinY);
}

// ---- body text -----------------------------------------------------------

void gd_object::WriteDepthText(std::uint8_t vertical, std::uint8_t transparent, double x, double y,
                               std::int32_t align, std::uint8_t centre, const QString& text)
{
    PayloadOut p(279);
    p.f64(0, x);
    p.f64(8, y);
    p.u8(16, vertical);
    p.u8(17, transparent);
    p.i32(18, align);
    p.u8(22, centre);
    p.str(23, 255, text);
    writeFixed(qnt::tagDepthText, p.data(), p.length());
}

void gd_object::WriteClampedText(std::uint8_t direction, std::int32_t align, double x, double y, const QString& text,
                                 std::uint8_t keepInside)
{
    PayloadOut p(278);
    p.f64(0, x);
    p.f64(8, y);
    p.u8(16, direction);
    p.i32(17, align);
    p.str(21, 255, text);
    p.u8(277, keepInside);
    writeFixed(qnt::tagClampedText, p.data(), p.length());
}

void gd_object::WriteWrappedText(std::uint8_t insetA, std::uint8_t insetB, double x1, double y1, double x2, double y2,
                                 const QString& text)
{
    PayloadOut p(38);
    PutCorners(p, 0, x1, y1, x2, y2);
    p.u8(36, insetA);
    p.u8(37, insetB);
    writeFixed(qnt::tagWrappedText, p.data(), p.length());
    writeTextPayload(text);
    extendX(x1, x2);
    lowerBottom(y1);
}

void gd_object::WriteTextBox(const QString& text, std::int32_t pointSize, double x1, double y1, double x2, double y2,
                             std::int32_t formatFlags, double margin, double verticalInset)
{
    PayloadOut p(60);
    PutCorners(p, 0, x1, y1, x2, y2);
    p.i32(36, pointSize);
    p.i32(40, formatFlags);
    p.f64(44, margin);
    p.f64(52, verticalInset);
    writeFixed(qnt::tagTextBox, p.data(), p.length());
    writeTextPayload(text);
    extendX(x1, x2);
}

void gd_object::WriteLabel(std::int32_t pointSize, std::int32_t angle, double x, double y, double z,
                           std::uint8_t justification, const QString& text)
{
    if (text.isEmpty())
        return;
    const QString t = text.left(60);
    PayloadOut p(98);
    p.f64(0, x);
    p.f64(8, y);
    p.f64(16, z);
    p.f64(24, double(pointSize));
    p.i32(32, angle);
    p.u8(36, justification);
    p.str(37, 60, t);
    writeFixed(qnt::tagLabel, p.data(), p.length());
    textMinX = textMinY = 1e27;
    textMaxX = textMaxY = -1e27;
    DrawLabel(angle, justification, x, y, z, double(pointSize), t, false);
    if (textMinX <= textMaxX)
        extendX(textMinX, textMaxX);
}

void gd_object::WriteFont(const QString& face, std::int32_t pointSize, std::uint8_t style, plat::COLORREF colour)
{
    PayloadOut p(50);
    p.str(0, 40, face);
    p.i32(41, pointSize);
    p.u8(45, style);
    p.u32(46, colour);
    writeFixed(qnt::tagFont, p.data(), p.length());
}

void gd_object::WriteIntervalText(std::uint8_t leaderFlags, std::uint8_t direction, double x1, double y1, double x2,
                                  double y2, std::uint8_t opaque, plat::COLORREF background, const QString& text)
{
    PayloadOut p(295);
    PutCorners(p, 0, x1, y1, x2, y2);
    p.u8(32, leaderFlags);
    p.u8(33, direction);
    p.u8(34, opaque);
    p.u32(35, background);
    p.str(39, 255, text);
    writeFixed(qnt::tagIntervalText, p.data(), p.length());
}

// ---- pictures ------------------------------------------------------------

void gd_object::AppendPicture(const QByteArray& bytes)
{
    // A picture stored as its file holds it is copied a block at a time,
    // the pages of the file let go behind each block: the log's stream
    // spills to its spool file as it grows, and the picture is never in
    // memory whole.
    constexpr qsizetype kBlock = qsizetype(4) << 20;
    for (qsizetype at = 0; at < bytes.size(); at += kBlock) {
        AppendStream(QByteArray::fromRawData(bytes.constData() + at, std::min(kBlock, bytes.size() - at)));
        plat::LetGoOfPictureFilePages();
    }
}

void gd_object::WriteRasterImage(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2,
                                 double y2, std::uint8_t stretch, std::int32_t firstRow, std::int32_t rowLimit,
                                 std::uint8_t keepWidth)
{
    LoadedPicture pic;
    LoadPictureForLog(fileName, pic);
    const int h = pic.size.height();
    // A negative row limit (a picture given without clips) is the
    // picture's height, as for a strip; without it the picture vanished.
    const int limit = rowLimit < 0 ? h : rowLimit;
    const bool crop = firstRow > 0 || limit < h;
    if (!embedPictures()) {
        // Linked: the record names the file, checked as an embedded picture
        // is (the log must be able to draw it).
        CheckStoredWhole(pic, fileName);
        CheckUnchanged(pic, fileName);
        const PayloadOut p = PictureRecord(x1, y1, x2, y2, fileName, -1, frame, stretch, keepWidth);
        writeFixed(qnt::tagRasterImage, p.data(), p.length());
        extendX(x1, x2);
        return;
    }
    QByteArray bytes;
    if (!crop && (pic.ownFormat || pic.image.isNull())) {
        CheckStoredWhole(pic, fileName);
        bytes = pic.original; // stored as it is, not encoded again
    } else {
        const int top = std::clamp(firstRow, 0, h);
        const int bottom = std::clamp(limit, top, h);
        if (crop && bottom <= top)
            return; // no rows to show: no record at all
        const QImage img = crop ? PictureRows(pic, top, bottom, fileName) : pic.image;
        bytes = SaveImage(img, pic.format.constData());
        if (bytes.isEmpty())
            bytes = SaveImage(img, "png");
        if (bytes.isEmpty())
            CannotStore(fileName, QStringLiteral("Unable to write the picture's rows %1 to %2").arg(top).arg(bottom - 1));
    }
    CheckUnchanged(pic, fileName);
    const PayloadOut p = PictureRecord(x1, y1, x2, y2, QString(), bytes.size(), frame, stretch, keepWidth);
    writeFixed(qnt::tagRasterImage, p.data(), p.length());
    AppendPicture(bytes);
    CheckUnchanged(pic, fileName);
    extendX(x1, x2);
}

void gd_object::WriteRasterStrip(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2,
                                 double y2, std::uint8_t stretch, std::uint8_t keepWidth, std::int32_t firstRow,
                                 std::int32_t rowLimit, bool embed)
{
    LoadedPicture pic;
    LoadPictureForLog(fileName, pic);
    if (!embed || !embedPictures()) {
        // Linked: the record names the file and its rows, the picture
        // checked as an embedded one is (the log must be able to draw it).
        CheckStoredWhole(pic, fileName);
        CheckUnchanged(pic, fileName);
        PayloadOut p(299);
        PutCorners(p, 0, x1, y1, x2, y2);
        p.str(32, 255, fileName);
        p.u8(288, frame);
        p.u8(289, stretch);
        p.u8(290, keepWidth);
        p.i32(291, firstRow);
        p.i32(295, rowLimit);
        writeFixed(qnt::tagRasterStrip, p.data(), p.length());
        extendX(x1, x2);
        return;
    }
    const int h = pic.size.height();
    const int limit = std::min(rowLimit < 0 ? h : rowLimit, h);
    const int top = std::clamp(firstRow, 0, h);
    if (limit <= top)
        return; // no rows to show
    const bool whole = top == 0 && limit == h && (pic.ownFormat || pic.image.isNull());
    if (whole)
        CheckStoredWhole(pic, fileName);
    const QByteArray png = whole ? pic.original : SaveImage(PictureRows(pic, top, limit, fileName), "png");
    if (png.isEmpty())
        CannotStore(fileName, QStringLiteral("Unable to write the picture's rows %1 to %2").arg(top).arg(limit - 1));
    CheckUnchanged(pic, fileName);
    const PayloadOut p = PictureRecord(x1, y1, x2, y2, QString(), png.size(), frame, stretch, keepWidth);
    writeFixed(qnt::tagRasterImage, p.data(), p.length());
    AppendPicture(png);
    CheckUnchanged(pic, fileName);
    extendX(x1, x2);
}

void gd_object::WriteRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x, double topY,
                                  double bottomY, double size, plat::COLORREF background, std::uint8_t frame)
{
    PayloadOut p(553);
    p.f64(0, x);
    p.f64(8, topY);
    p.f64(16, bottomY);
    p.f64(24, size);
    p.u32(32, colour);
    p.u32(36, background);
    p.u8(40, frame);
    p.raw(41, image.data(), int(image.size()));
    writeFixed(qnt::tagRasterSymbol, p.data(), p.length());
    extendX(x, x + size);
}

// ---- state and runs ------------------------------------------------------

void gd_object::WriteColumnLine(double x)
{
    PayloadOut p(8);
    p.f64(0, x);
    writeFixed(qnt::tagColumnLine, p.data(), p.length());
}

void gd_object::WriteColor(plat::COLORREF colour)
{
    PayloadOut p(4);
    p.u32(0, colour);
    writeFixed(qnt::tagColor, p.data(), p.length());
}

void gd_object::WriteEndOfRun()
{
    PayloadOut p(1);
    writeFixed(qnt::tagEndOfRun, p.data(), p.length());
}

void gd_object::WritePenStyle(std::uint8_t style)
{
    PayloadOut p(1);
    p.u8(0, style);
    writeFixed(qnt::tagPenStyle, p.data(), p.length());
}

void gd_object::WritePenWidth(std::int32_t width)
{
    PayloadOut p(4);
    p.i32(0, width);
    writeFixed(qnt::tagPenWidth, p.data(), p.length());
}

void gd_object::WriteCurveFill(const TCurveFill& f)
{
    PayloadOut p(33);
    p.u32(0, f.line1Color);
    p.u8(4, f.line1Style);
    p.i32(5, f.line1Width);
    p.u32(9, f.area1Color);
    p.u8(13, f.area1Kind);
    p.u32(14, f.line2Color);
    p.u8(18, f.line2Style);
    p.i32(19, f.line2Width);
    p.u32(23, f.area2Color);
    p.u8(27, f.area2Kind);
    p.u32(28, f.overlapColor);
    p.u8(32, f.overlapKind);
    writeFixed(qnt::tagCurveFill, p.data(), p.length());
}

void gd_object::WritePolygonColor(plat::COLORREF colour, std::uint8_t b20, double d4, double d12, std::int32_t i21)
{
    PayloadOut p(25);
    p.u32(0, colour);
    p.f64(4, d4);
    p.f64(12, d12);
    p.u8(20, b20);
    p.i32(21, i21);
    writeFixed(qnt::tagPolygonColor, p.data(), p.length());
}

void gd_object::WritePolygonColorRamp(std::int32_t firstValue, std::int32_t secondValue, double leftX, double rightX,
                                      std::uint8_t reversed)
{
    PayloadOut p(25);
    p.f64(0, leftX);
    p.f64(8, rightX);
    p.i32(16, firstValue);
    p.i32(20, secondValue);
    p.u8(24, reversed);
    writeFixed(qnt::tagPolygonColorRamp, p.data(), p.length());
}

void gd_object::WritePolyline(double value)
{
    PayloadOut p(8);
    p.f64(0, value);
    writeFixed(qnt::tagPolyline, p.data(), p.length());
}

void gd_object::WriteLineRun(std::int32_t penWidth, plat::COLORREF colour, std::uint8_t penStyle)
{
    PayloadOut p(9);
    p.i32(0, penWidth);
    p.u32(4, colour);
    p.u8(8, penStyle);
    writeFixed(qnt::tagLineRun, p.data(), p.length());
}

void gd_object::WritePoint(double x, double y)
{
    PayloadOut p(16);
    p.f64(0, x);
    p.f64(8, y);
    writeFixed(qnt::tagPoint, p.data(), p.length());
}

// ---- lines and shapes ----------------------------------------------------

void gd_object::WriteLine(double x1, double y1, double z1, double x2, double y2, double z2)
{
    PayloadOut p(48);
    p.f64(0, x1);
    p.f64(8, y1);
    p.f64(16, z1);
    p.f64(24, x2);
    p.f64(32, y2);
    p.f64(40, z2);
    writeFixed(qnt::tagLine, p.data(), p.length());
    extendX(x1, x2);
    lowerBottom(std::min(y1, y2));
}

void gd_object::WriteArrow(double x1, double y1, double z1, double x2, double y2, double z2, double headSize)
{
    PayloadOut p(56);
    p.f64(0, x1);
    p.f64(8, y1);
    p.f64(16, z1);
    p.f64(24, x2);
    p.f64(32, y2);
    p.f64(40, z2);
    p.f64(48, headSize);
    writeFixed(qnt::tagArrow, p.data(), p.length());
    extendX(x1, x2);
    lowerBottom(std::min(y1, y2));
}

void gd_object::WriteRectLines(double x1, double y1, double x2, double y2)
{
    PayloadOut p(32);
    PutCorners(p, 0, x1, y1, x2, y2);
    writeFixed(qnt::tagRectLines, p.data(), p.length());
    extendX(x1, x2);
}

void gd_object::WriteFilledRect(plat::COLORREF colour, double x1, double y1, double x2, double y2)
{
    PayloadOut p(36);
    PutCorners(p, 0, x1, y1, x2, y2);
    p.u32(32, colour);
    writeFixed(qnt::tagFilledRect, p.data(), p.length());
    extendX(x1, x2);
}

void gd_object::WriteHatch(std::uint8_t brushStyle, plat::COLORREF colour, double x1, double y1, double x2, double y2,
                           std::uint8_t ignored)
{
    PayloadOut p(38);
    PutCorners(p, 0, x1, y1, x2, y2);
    p.u8(32, brushStyle);
    p.u32(33, colour);
    p.u8(37, ignored);
    writeFixed(qnt::tagHatch, p.data(), p.length());
    extendX(x1, x2);
}

void gd_object::WriteMarker(std::uint8_t kind, plat::COLORREF colour, double x, double y, double size)
{
    PayloadOut p(29);
    p.u8(0, kind);
    p.f64(1, x);
    p.f64(9, y);
    p.f64(17, size);
    p.u32(25, colour);
    writeFixed(qnt::tagMarker, p.data(), p.length());
}

void gd_object::WriteTadpole(plat::COLORREF colour, std::uint8_t style, double x, double y, double diameter,
                             double azimuth)
{
    PayloadOut p(37);
    p.f64(0, x);
    p.f64(8, y);
    p.f64(16, diameter);
    p.f64(24, azimuth);
    p.u32(32, colour);
    p.u8(36, style);
    writeFixed(qnt::tagTadpole, p.data(), p.length());
}

// ---- fills ---------------------------------------------------------------

void gd_object::WritePatternColored(std::int32_t pattern, std::int32_t penWidth, double x1, double y1, double x2,
                                    double y2, double scaleX, double scaleY, plat::COLORREF background,
                                    plat::COLORREF foreground, std::uint8_t inset)
{
    writeColoredPattern(qnt::tagPatternColored, std::nullopt, pattern, penWidth, x1, y1, x2, y2, scaleX, scaleY,
                        background, foreground, inset);
}

// PatternColored and SectionPatternColored share their first 65 bytes; the
// section record puts its section byte before the embedded-pattern flag.
// With pictures embedded, the pattern's own library record follows.
void gd_object::writeColoredPattern(std::uint16_t tag, std::optional<std::uint8_t> section, std::int32_t pattern,
                                    std::int32_t penWidth, double x1, double y1, double x2, double y2, double scaleX,
                                    double scaleY, plat::COLORREF background, plat::COLORREF foreground,
                                    std::uint8_t inset)
{
    std::optional<TPatternBytes> rec;
    if (embedPictures() && pattern >= 1 && pattern <= 1000)
        rec = m_libraries->readPattern(pattern);
    PayloadOut p(section ? 67 : 66);
    PutCorners(p, 0, x1, y1, x2, y2);
    p.i32(32, pattern);
    p.f64(36, scaleX);
    p.f64(44, scaleY);
    p.i32(52, penWidth);
    p.u32(56, background);
    p.u32(60, foreground);
    p.u8(64, inset);
    if (section)
        p.u8(65, *section);
    p.u8(section ? 66 : 65, rec ? 1 : 0);
    writeFixed(tag, p.data(), p.length());
    if (rec)
        WriteRecord(qnt::tagPatternRecord, rec->data(), std::uint16_t(rec->size()));
    extendX(x1, x2);
}

void gd_object::WriteColorRamp(std::int32_t firstValue, std::int32_t secondValue, double topY, double leftX,
                               double bottomY, double rightX, double endX, std::uint8_t reversed)
{
    PayloadOut p(49);
    p.i32(0, firstValue);
    p.i32(4, secondValue);
    p.f64(8, topY);
    p.f64(16, leftX);
    p.f64(24, bottomY);
    p.f64(32, rightX);
    p.f64(40, endX);
    p.u8(48, reversed);
    writeFixed(qnt::tagColorRamp, p.data(), p.length());
    extendX(leftX, rightX);
}

// ---- symbols -------------------------------------------------------------

void gd_object::WriteVectorSymbol(std::uint16_t symbol, double x, double y, double ignored16, double width,
                                  double height, double ignored42)
{
    if (embedPictures()) {
        if (auto segs = m_libraries->readSymbol(symbol)) {
            const double scale = m_settings.scale;
            for (const auto& s : *segs)
                WriteLine(x + s.x1 * width / 20, y + s.y1 * height * scale / 20, 0, x + s.x2 * width / 20,
                          y + s.y2 * height * scale / 20, 0);
        }
    } else {
        PayloadOut p(50);
        PutSymbolFields(p, symbol, x, y, ignored16, width, height);
        p.f64(42, ignored42);
        writeFixed(qnt::tagVectorSymbol, p.data(), p.length());
    }
    extendX(x, x + width);
}

void gd_object::WriteSymbolInInterval(std::uint16_t symbol, double x, double topY, double ignored16, double bottomY,
                                      double width)
{
    if (embedPictures()) {
        if (!(topY > bottomY))
            return;
        auto segs = m_libraries->readSymbol(symbol);
        if (!segs || segs->empty())
            return;
        int lo = 127, hi = -128;
        for (const auto& s : *segs) {
            lo = std::min({lo, int(s.y1), int(s.y2)});
            hi = std::max({hi, int(s.y1), int(s.y2)});
        }
        if (lo == hi)
            return;
        const double mid = (topY + bottomY) / 2;
        const double f = (topY - bottomY) / double(hi - lo);
        const double c = (lo + hi) / 2.0;
        for (const auto& s : *segs)
            WriteLine(x + s.x1 * width / 20, mid + (s.y1 - c) * f, 0, x + s.x2 * width / 20, mid + (s.y2 - c) * f, 0);
    } else {
        PayloadOut p(50);
        PutSymbolFields(p, symbol, x, topY, ignored16, width, bottomY);
        writeFixed(qnt::tagSymbolInInterval, p.data(), p.length());
    }
    extendX(x, x + width);
}

// ---- section records -----------------------------------------------------

void gd_object::WriteSectionLine(std::uint8_t section, double x1, double y1, double x2, double y2)
{
    PayloadOut p(33);
    PutCorners(p, 0, x1, y1, x2, y2);
    p.u8(32, section);
    writeFixed(qnt::tagSectionLine, p.data(), p.length());
    extendX(x1, x2);
}

void gd_object::WriteSectionTextBox(std::uint8_t section, std::int32_t formatFlags, double x1, double y1, double x2,
                                    double y2, std::uint8_t frame, std::uint8_t opaque, plat::COLORREF fillColour,
                                    std::int32_t textLength, const QString& text, std::int32_t pointSize,
                                    double leftMargin, double topMargin, double rightMargin, double bottomMargin)
{
    textLength = std::min(textLength, 65534);
    PayloadOut p(87);
    PutCorners(p, 0, x1, y1, x2, y2);
    p.u8(32, section);
    p.i32(33, formatFlags);
    p.u8(37, frame);
    p.u8(38, opaque);
    p.u32(39, fillColour);
    p.i32(43, textLength);
    p.i32(51, pointSize);
    p.f64(55, leftMargin);
    p.f64(63, topMargin);
    p.f64(71, rightMargin);
    p.f64(79, bottomMargin);
    writeFixed(qnt::tagSectionTextBox, p.data(), p.length());
    if (textLength > 0) {
        QByteArray t = plat::ToWindows1252(text).left(textLength);
        t.append(QByteArray(textLength + 1 - t.size(), '\0'));
        WriteRecord(qnt::tagSectionTextPayload, t.constData(), std::uint16_t(t.size()));
    }
    extendX(x1, x2);
}

void gd_object::WriteSectionText(std::int32_t ignored, std::int32_t angle, double x, double y, const QString& text,
                                 std::uint8_t section)
{
    writeSectionTextRecord(qnt::tagSectionText, 60, ignored, angle, x, y, text, section);
}

void gd_object::WriteSectionLongText(std::int32_t ignored, std::int32_t angle, double x, double y,
                                     const QString& text, std::uint8_t section)
{
    writeSectionTextRecord(qnt::tagSectionLongText, 120, ignored, angle, x, y, text, section);
}

// SectionText and SectionLongText differ only in the text's room; the
// section byte follows the text.
void gd_object::writeSectionTextRecord(std::uint16_t tag, int room, std::int32_t ignored, std::int32_t angle, double x,
                                       double y, const QString& text, std::uint8_t section)
{
    PayloadOut p(26 + room);
    p.f64(0, x);
    p.f64(8, y);
    p.i32(16, ignored);
    p.i32(20, angle);
    p.str(24, room, text);
    p.u8(25 + room, section);
    writeFixed(tag, p.data(), p.length());
    extendX(x);
}

void gd_object::WriteSectionStaticText(std::int32_t alignBits, std::int32_t ignored, double x, double y,
                                       std::int32_t angle, std::uint8_t opaque, plat::COLORREF background,
                                       const QString& text, std::uint8_t section)
{
    PayloadOut p(290);
    p.f64(0, x);
    p.f64(8, y);
    p.i32(16, alignBits);
    p.i32(20, ignored);
    p.i32(24, angle);
    p.u8(28, opaque);
    p.u32(29, background);
    p.str(33, 255, text);
    p.u8(289, section);
    writeFixed(qnt::tagSectionStaticText, p.data(), p.length());
    extendX(x);
}

void gd_object::WriteSectionPicture(std::int32_t byteCount, const QByteArray& bytes, double x1, double y1, double x2,
                                    double y2, std::uint8_t kind, std::uint8_t section)
{
    if (byteCount < 0 || byteCount > bytes.size()) {
        // Checked before anything is written, so the stream stays whole.
        ShowError(QStringLiteral("Error: ") +
                  QStringLiteral("the picture holds %1 bytes, not %2").arg(bytes.size()).arg(byteCount));
        return;
    }
    PayloadOut p(38);
    PutCorners(p, 0, x1, y1, x2, y2);
    p.u8(36, kind);
    p.u8(37, section);
    writeFixed(qnt::tagSectionPicture, p.data(), p.length());
    appendCountedBytes(bytes.left(byteCount));
    extendX(x1, x2);
}

void gd_object::WriteSectionBitmap(const QImage& picture, std::uint8_t section, double x1, double y1, double x2,
                                   double y2)
{
    if (picture.isNull()) {
        ShowWarning(QStringLiteral("Out of Resources: unable to save the header picture."));
        return;
    }
    // A picture the design holds is stored or fails the compile by name:
    // the log never lacks it without a word.
    QByteArray bmp;
    try {
        bmp = SaveImage(picture, "bmp");
    } catch (const std::bad_alloc&) {
        bmp.clear();
    }
    if (bmp.isEmpty() || bmp.size() > 0x7FFFFFFF) {
        const QString text = QStringLiteral("The header picture of %1 x %2 pixels cannot be stored in the compiled log")
                                 .arg(picture.width())
                                 .arg(picture.height());
        ShowWarning(text);
        throw std::runtime_error(text.toStdString());
    }
    PayloadOut p(33);
    PutCorners(p, 0, x1, y1, x2, y2);
    p.u8(32, section);
    writeFixed(qnt::tagSectionBitmap, p.data(), p.length());
    appendCountedBytes(bmp);
}

void gd_object::WriteSectionColorRamp(std::uint8_t section, std::int32_t firstValue, std::int32_t secondValue,
                                      std::uint8_t reversed, double leftX, double topY, double rightX, double bottomY)
{
    PayloadOut p(42);
    p.u8(0, section);
    p.i32(1, firstValue);
    p.i32(5, secondValue);
    p.f64(9, topY);
    p.f64(17, leftX);
    p.f64(25, bottomY);
    p.f64(33, rightX);
    p.u8(41, reversed);
    writeFixed(qnt::tagSectionColorRamp, p.data(), p.length());
    extendX(leftX, rightX);
}

void gd_object::WriteSectionHatch(std::uint8_t section, std::uint8_t brushStyle, plat::COLORREF colour,
                                  std::uint8_t ignored, double x1, double y1, double x2, double y2)
{
    PayloadOut p(39);
    p.u8(0, section);
    PutCorners(p, 1, x1, y1, x2, y2);
    p.u8(33, brushStyle);
    p.u32(34, colour);
    p.u8(38, ignored);
    writeFixed(qnt::tagSectionHatch, p.data(), p.length());
    extendX(x1, x2);
}

void gd_object::WriteSectionMarker(std::uint8_t section, std::uint8_t kind, double x, double y, double size,
                                   plat::COLORREF colour)
{
    PayloadOut p(30);
    p.u8(0, section);
    p.u8(1, kind);
    p.f64(2, x);
    p.f64(10, y);
    p.f64(18, size);
    p.u32(26, colour);
    writeFixed(qnt::tagSectionMarker, p.data(), p.length());
    extendX(x - size, x + size);
}

void gd_object::WriteSectionPattern(std::int32_t pattern, std::uint8_t outline, double x1, double y1, double x2,
                                    double y2, double scaleX, double scaleY, std::uint8_t section)
{
    PayloadOut p(54);
    PutCorners(p, 0, x1, y1, x2, y2);
    p.i32(32, pattern);
    p.f64(36, scaleX);
    p.f64(44, scaleY);
    p.u8(52, outline);
    p.u8(53, section);
    writeFixed(qnt::tagSectionPattern, p.data(), p.length());
    extendX(x1, x2);
}

void gd_object::WriteSectionPatternColored(std::int32_t pattern, std::int32_t penWidth, double x1, double y1,
                                           double x2, double y2, double scaleX, double scaleY,
                                           plat::COLORREF background, plat::COLORREF foreground, std::uint8_t inset,
                                           std::uint8_t section)
{
    writeColoredPattern(qnt::tagSectionPatternColored, section, pattern, penWidth, x1, y1, x2, y2, scaleX, scaleY,
                        background, foreground, inset);
}

void gd_object::WriteSectionSymbol(std::uint16_t symbol, std::uint8_t section, double x, double y, double ignored16,
                                   double width, double height, double ignored42)
{
    if (embedPictures()) {
        if (auto segs = m_libraries->readSymbol(symbol)) {
            const double u = std::max(width, height) / 20;
            for (const auto& s : *segs)
                WriteSectionLine(section, x + s.x1 * u, y - s.y1 * u, x + s.x2 * u, y - s.y2 * u);
        }
    } else {
        PayloadOut p(51);
        PutSymbolFields(p, symbol, x, y, ignored16, width, height);
        p.f64(42, ignored42);
        p.u8(50, section);
        writeFixed(qnt::tagSectionSymbol, p.data(), p.length());
    }
    extendX(x - width / 2, x + width / 2);
}

void gd_object::WriteSectionRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x1, double y1,
                                         double x2, double y2, plat::COLORREF background, std::uint8_t section)
{
    PayloadOut p(554);
    PutCorners(p, 0, x1, y1, x2, y2);
    p.raw(32, image.data(), int(image.size()));
    p.u32(544, colour);
    p.u32(548, background);
    p.u8(552, 0);
    p.u8(553, section);
    writeFixed(qnt::tagSectionRasterSymbol, p.data(), p.length());
    extendX(x1, x2);
}

void gd_object::WriteSectionRect(plat::COLORREF colour, std::uint8_t section, double x1, double y1, double x2,
                                 double y2)
{
    PayloadOut p(37);
    PutCorners(p, 0, x1, y1, x2, y2);
    p.u32(32, colour);
    p.u8(36, section);
    writeFixed(qnt::tagSectionRect, p.data(), p.length());
    extendX(x1, x2);
}
