#pragma once
// The filer stream of page documents, undo snapshots and the clipboard: tagged
// values (lists, integers, strings, booleans, 80-bit floats) and raw bytes, in
// the order in which they were written. Keyed values are a string key followed
// by the value(s) that belong to it.
//
// TQWReader is bounded: every length read from the stream is checked against
// what is left before it is used, and a read past the end fails with
// "Stream read error"; a wrong tag fails with "Invalid property value".

#include "platform/Gdi.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class QFile;
namespace plat {
class SafeFileWriter;
}

namespace qw {

// A failure of the filer; message() is the text the user sees.
class EFilerError : public std::runtime_error {
public:
    explicit EFilerError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

extern const char* const kStreamReadError;      // "Stream read error"
extern const char* const kDamagedKeyError;      // a key whose length ran into what follows it
extern const char* const kInvalidPropertyValue; // "Invalid property value"

// Value tags.
enum TValueTag : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaFalse = 8,
    vaTrue = 9,
    vaLString = 12,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

// The 80-bit extended form of a double, little-endian; and back (throws
// EFilerError "Invalid property value" for infinities, NaNs and values past
// the double range).
void DoubleToExtended(double v, unsigned char out[10]);
double ExtendedToDouble(const unsigned char in[10]);

// The document header: 7, "QWR2006", int32 2006, 512 zero bytes.
constexpr int kHeaderSize = 524;
extern const char* const kCurrentIdentifier; // "QWR2006"
extern const char* const kOlderIdentifier;   // "QWR2004"
QByteArray MakeHeader();
// The identifier of a header (its length byte and that many characters).
QString HeaderIdentifier(const QByteArray& header);

// The page size as stored after "PAGESIZE": six int32 in page pixels.
struct TPageSizeRecord {
    std::int32_t xDpi = 300;
    std::int32_t yDpi = 300;
    std::int32_t width = 2550;
    std::int32_t height = 3300;
    std::int32_t left = 75;
    std::int32_t top = 75;
    friend bool operator==(const TPageSizeRecord&, const TPageSizeRecord&) = default;
};
constexpr int kPageSizeBytes = 24;

// Where a stream leaves out the bytes of embedded files: undo snapshots keep
// each embedded picture once, in a file of their own, however many snapshots
// hold it. The stream then has the key and the count of each file kept
// apart, but not its bytes.
class TEmbeddedSink {
public:
    virtual ~TEmbeddedSink() = default;
    // Takes the bytes of the file apart from the stream and gives their
    // count; false when they are to be written into the stream as usual.
    virtual bool Keep(const QString& fileName, qint64& size) = 0;
    // The place in the stream (its size at that moment) where the bytes just
    // kept belong.
    virtual void KeptAt(qsizetype at) = 0;
};

// The sink of a save: every embedded file is kept apart from the stream
// (opened and its size noted as it is written), and its bytes are copied
// into the written file at their place, a block at a time, from the file
// that was opened. Neither the stream nor the save holds a picture whole,
// and a save over the document a picture was read from reads the picture's
// own file, never the document being replaced.
class TStreamedEmbeddedFiles : public TEmbeddedSink {
public:
    TStreamedEmbeddedFiles();
    ~TStreamedEmbeddedFiles() override;
    bool Keep(const QString& fileName, qint64& size) override;
    void KeptAt(qsizetype at) override;
    // Writes the stream with each kept file's bytes at its place; false when
    // a write failed (the writer says why) or a kept file no longer holds
    // what it held (why names it).
    bool WriteStream(const QByteArray& stream, plat::SafeFileWriter& out, QString& why);
    // The size of a block copied.
    static constexpr qint64 kBlockBytes = qint64(4) << 20;

private:
    struct TKept {
        QString FileName;
        std::shared_ptr<QFile> File;
        qint64 Size = 0;
        qsizetype At = 0;
    };
    TKept m_pending;
    std::vector<TKept> m_kept;
};

class TQWWriter {
public:
    // Appends to `out`.
    explicit TQWWriter(QByteArray& out) : m_out(out) {}

    // Null: embedded files are written whole, as in every saved document.
    TEmbeddedSink* Sink = nullptr;
    qsizetype Size() const { return m_out.size(); }

    void WriteListBegin() { tag(vaList); }
    void WriteListEnd() { tag(vaNull); }
    // The smallest of the 8-, 16- and 32-bit tags that holds the value.
    void WriteInteger(std::int32_t v);
    // A 64-bit value that fits 32 bits is written as above; otherwise tag 19.
    void WriteInt64(std::int64_t v);
    // ASCII text: tag 6 up to 255 characters, else tag 12; any other
    // character: tag 20 and UTF-8.
    void WriteString(const QString& s);
    void WriteBoolean(bool v) { tag(v ? vaTrue : vaFalse); }
    // Tag 5 and the 80-bit form; NaN and infinity throw plat::RangeError.
    void WriteFloat(double v);
    void WriteColor(plat::COLORREF c) { WriteInteger(std::int32_t(c)); }
    // Raw bytes: no tag, no length.
    void WriteRaw(const QByteArray& bytes) { m_out.append(bytes); }
    void WriteRawInt32(std::int32_t v);

    void WriteHeader() { WriteRaw(MakeHeader()); }
    void WritePageSize(const TPageSizeRecord& p);

private:
    void tag(TValueTag t) { m_out.append(char(t)); }
    QByteArray& m_out;
};

// The file a linked name read from a document stands for: a relative name
// is taken from the document's folder (plat::FindNamedFile), never from the
// working folder; a name found nowhere is named in the document's folder, so
// that it stays missing whatever lies in the working folder. Without a folder
// (data in memory) the name is kept as it is.
QString LinkedFileName(const QString& name, const QString& documentFolder);

// Where the bytes after an "EMBEDDED" key lie in the stream: or, when File
// is set, in that file (whole), the stream holding none of them.
struct TEmbeddedRange {
    qsizetype At = 0;
    qint64 Size = 0;
    QString File;
    // How many bytes of the stream they take.
    qint64 InStream() const { return File.isEmpty() ? Size : 0; }
};

// The bytes of an embedded file a stream leaves out (its writer's sink kept
// them apart): Size bytes, held whole in File, belong at At, the place
// right after their count.
struct THeldBytes {
    qsizetype At = 0;
    qint64 Size = 0;
    QString File;
};

class TQWReader {
public:
    // Reads `data` from `start`. The data must outlive the reader.
    explicit TQWReader(const QByteArray& data, qsizetype start = 0);

    // The file whose mapping the data is, when it is one (empty for data
    // in memory): bytes left where they are can be read from it later.
    QString SourceFile;
    // The folder of the document read, when it is read from its own file:
    // the files it links are looked for there (LinkedFileName).
    QString Folder;
    // The embedded files the stream leaves out, in the order of their
    // places: an "EMBEDDED" count read at such a place is followed by no
    // bytes, and SkipEmbeddedBytes gives their file.
    std::vector<THeldBytes> Held;

    qsizetype Position() const { return m_pos; }
    const QByteArray& Data() const { return m_data; }
    qsizetype Size() const { return m_data.size(); }
    qsizetype Remaining() const { return m_data.size() - m_pos; }
    void SetPosition(qsizetype pos);

    TValueTag NextValue() const; // look-ahead; fails at the end
    bool EndOfList() const { return NextValue() == vaNull; }
    void ReadListBegin();
    void ReadListEnd();
    std::int32_t ReadInteger();
    std::int64_t ReadInt64();
    QString ReadString();
    // A string read where a key stands. Keys are words; one holding control
    // characters is a key whose length was damaged and ran into the values
    // and lists after it: what it swallowed cannot be found again, so it
    // throws EFilerError and the document is refused rather than read with
    // objects silently missing.
    QString ReadKeyString();
    bool ReadBoolean();
    double ReadFloat();
    plat::COLORREF ReadColor() { return plat::COLORREF(ReadInteger()); }
    QByteArray ReadRaw(qint64 count);
    std::int32_t ReadRawInt32();

    QByteArray ReadHeader() { return ReadRaw(kHeaderSize); }
    TPageSizeRecord ReadPageSize();

    // Skips one value of any tag (a list with everything in it, nested at
    // most 64 deep).
    void SkipValue();

    // The bytes of embedded files passed so far (SkipEmbeddedBytes), in the
    // order of the stream: an object kept as it was read is kept without
    // them.
    const std::vector<TEmbeddedRange>& EmbeddedRanges() const { return m_embedded; }
    void NoteEmbedded(const TEmbeddedRange& range);

private:
    std::uint8_t readTag();
    void require(qint64 n) const;
    const char* take(qint64 n);
    void skipValue(int depth);

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    std::vector<TEmbeddedRange> m_embedded;
};

} // namespace qw

// ---------------------------------------------------------------------------
// Keyed values shared by the object kinds. Each writer writes its key and the
// value; each reader is called after the caller read the key and reads the
// value (and the end of its own nested list).

namespace qw {

// Pen of a page object: colour, width in device pixels, style 0 to 6.
using TQWPen = plat::Pen;

// Font of the text objects: face, size in points, style bits (1 bold,
// 2 italic, 4 underline, 8 strike-out) and colour.
struct TQWFont {
    QString Name = QStringLiteral("Arial");
    std::int32_t Size = 12;
    std::uint8_t Style = 0;
    plat::COLORREF Color = 0;
    friend bool operator==(const TQWFont&, const TQWFont&) = default;
};
enum TFontStyleBits : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// The style bits of a canvas font (bold from weight 600 up) and back.
std::uint8_t FontStyleToByte(const plat::Font& font);
void ByteToFontStyle(std::uint8_t style, plat::Font& font);

// The five pattern fields in their stored order.
struct TQWPatternFields {
    std::int32_t Index = 1;
    double Density = 3.0;
    std::int32_t LineWidth = 0;
    plat::COLORREF ForeColor = 0;
    plat::COLORREF BackColor = 0xFFFFFF;
    friend bool operator==(const TQWPatternFields&, const TQWPatternFields&) = default;
};

void WritePenValue(TQWWriter& w, const TQWPen& pen);
// A pen width read from a document or a script is held within this many
// pixels either way: wider draws nothing more, and the bounds of what it
// draws would overflow. Widths within it are kept as written.
constexpr int kMaxDocumentPenWidth = 1 << 20;
void ReadPenValue(TQWReader& r, TQWPen& pen);
void WriteBrushValue(TQWWriter& w, plat::COLORREF color, std::uint8_t style);
void ReadBrushValue(TQWReader& r, plat::COLORREF& color, std::uint8_t& style);
void WriteColorValue(TQWWriter& w, plat::COLORREF color);
void WriteFontValue(TQWWriter& w, const TQWFont& font);
void ReadFontValue(TQWReader& r, TQWFont& font);
void WriteRectValue(TQWWriter& w, const plat::Rect& rect);
void ReadRectValue(TQWReader& r, plat::Rect& rect);
void WritePointValue(TQWWriter& w, const plat::Point& p);
void ReadPointValue(TQWReader& r, plat::Point& p);
void WritePatternValue(TQWWriter& w, const TQWPatternFields& p);
void ReadPatternValue(TQWReader& r, TQWPatternFields& p);
// "BITMAP" and the picture as a BMP file image; nothing for a null picture.
void WriteBitmapValue(TQWWriter& w, const QImage& picture);
// The BMP file image whose 14-byte header gives its whole length (checked
// against what is left), decoded.
QImage ReadBitmapValue(TQWReader& r);
// The bytes of a BMP file image without decoding them.
QByteArray ReadBitmapBytes(TQWReader& r);
// "EMBEDDED", the byte count and the file's bytes; nothing when the file
// does not exist. A writer with a sink leaves the bytes to the sink when it
// takes them.
void WriteEmbeddedFile(TQWWriter& w, const QString& fileName);
// The bytes of an embedded file whose key and count the caller wrote: a
// sink takes them apart when it keeps that file (which must hold the same
// bytes) at that count; otherwise `bytes` are written.
void WriteEmbeddedPayload(TQWWriter& w, const QString& fileName, const QByteArray& bytes);
// The count and the bytes after an "EMBEDDED" key.
QByteArray ReadEmbeddedBytes(TQWReader& r);
// The bytes of a range SkipEmbeddedBytes gave: from the stream, or read from
// the file that holds them (EFilerError naming it when it cannot be read).
QByteArray EmbeddedRangeBytes(const TQWReader& r, const TEmbeddedRange& range);
// A working file of the program's temporary folder holding the bytes of a
// range SkipEmbeddedBytes gave (in `stream`, the reader's data): a second name of the file that holds them
// when the stream leaves them out (never a copy of its bytes, where the
// folders allow it), else written from the stream. Empty when none can be
// made or the file does not hold as many bytes as the stream counts;
// std::runtime_error when there is no temporary folder.
QString EmbeddedWorkingFile(const QByteArray& stream, const TEmbeddedRange& range, const QString& extension);
// The count after an "EMBEDDED" key, checked against what is left; the
// reader is moved past the bytes without reading them. Where the reader
// holds the bytes of that place in a file (Held), the range names the file
// and the stream holds none of them.
TEmbeddedRange SkipEmbeddedBytes(TQWReader& r);

} // namespace qw
