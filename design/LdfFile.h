#pragma once
// The binary design files of the editions before the XML design file
// (.ldf, "LDF2001", "LDF2003", "LDF2004", "LDF2005"): a 53-byte header, for
// "LDF2005" a 256-byte extension, then one 376-byte component record per
// entity (a header picture's record followed by a bitmap file image, a
// note's record by its characters). The reader turns such a file into
// entities of a design list; the program writes .ldf files only through the
// converter of the oldest layout and the header writer. Every length and
// count read is checked against what is left of the file.

#include "design/DesignList.h"
#include "platform/Bytes.h"
#include "platform/Gdi.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>

constexpr int kLdfHeaderSize = 53;
constexpr int kLdfExtensionSize = 256;
constexpr int kLdfRecordSize = 376;

// The bytes of a design file; FormatError naming the file when it cannot be
// opened or is larger than any design file.
QByteArray ReadLdfFile(const QString& fileName);

// The four editions, by the version text; 0 for anything else.
int LdfEdition(const QString& version);

// One component record while it is read or written: the record in file
// layout, its pixel rectangle, and for a header picture its picture, for a
// note its text.
class TLDComp {
public:
    TLDComp();

    QByteArray record; // kLdfRecordSize bytes
    plat::Rect rect;   // pixels at the screen's pixels per inch
    QImage picture;    // header picture (type 4)
    QByteArray text;   // note text (types 28, 29), Windows-1252

    std::uint8_t type() const { return u8(116); }
    void setType(std::uint8_t t) { setU8(116, t); }
    int section() const { return u8(113); }
    TInchRect location() const;
    void setLocation(const TInchRect& r);

    // Field access in file layout (little-endian).
    std::uint8_t u8(int off) const;
    bool flag(int off) const { return u8(off) != 0; }
    std::int16_t i16(int off) const;
    std::int32_t i32(int off) const;
    float f32(int off) const;
    double f64(int off) const;
    double real6(int off) const;
    // A short string [n] at off: a length byte and up to n characters. A
    // length past the field throws FormatError (through `reader` naming the
    // file and the record).
    QString str(int off, int n, const plat::ByteReader* reader = nullptr) const;
    void setU8(int off, std::uint8_t v);
    void setFlag(int off, bool v) { setU8(off, v ? 0xFF : 0); }
    void setI16(int off, std::int16_t v);
    void setI32(int off, std::int32_t v);
    void setF32(int off, float v);
    void setF64(int off, double v);
    void setReal6(int off, double v);
    void setStr(int off, int n, const QString& s);

    // Reads one record and what follows it; the pixel rectangle is the
    // location at the given pixels per inch (a body column from 4 to 204
    // pixels down), normalised. Throws FormatError on a short or damaged
    // record.
    void LoadFromStream(plat::ByteReader& r, int ppi);
    // Writes the record (the location from the pixel rectangle) and the
    // picture or the note's characters after it.
    void SaveToStream(plat::ByteWriter& w, int ppi);
    // Scale bars: the horizontal extent of the pixel rectangle from the bar
    // position, the tick ends and the width of a label, less the point's x.
    void FitScaleBarWidth(plat::Point origin, int ppi);
};

// The 53-byte header and the 256-byte extension, unpacked.
struct TLdfHeader {
    QString version;
    std::int32_t count = 0;
    double pageHeight = 0, pageWidth = 0, header1Height = 0, header2Height = 0, footer1Height = 0;
    std::uint8_t orientation = 0;
    // extension
    std::int32_t gridSize = 0;
    bool gridShown = false, snapOn = false, unitsInches = false;
    double footer2Height = 0;
    bool report = false;
    double reportHeight = 0;
};

// The header and (for "LDF2005") the extension; for an older edition the
// extension is left to the caller. Throws FormatError when the file is
// shorter than the header.
TLdfHeader ParseLdfHeader(plat::ByteReader& r);
QByteArray PackLdfHeader(const TLdfHeader& h);
QByteArray PackLdfExtension(const TLdfHeader& h);
// The extension of an edition before "LDF2005" from the settings: grid size
// (unscaled), grid shown, snap on and units inches.
void DefaultLdfExtension(TLdfHeader& h);
// The design header of an .ldf header (snap on keeps its value).
void FillDesignHeaderFromLdf(const TLdfHeader& h, TXLDFHeader& header);

// Reads the header of a design file into a design header; a file without a
// version text is converted into "UNTITLED<n>.LDF" (a name of its own) in
// this process's temporary folder and the file name replaced by it. False
// when the file cannot be read or the conversion fails (no copy is left).
bool ReadLdfHeader(QString& fileName, TXLDFHeader& header);
// Removes the converted copy that ReadLdfHeader put in place of `original`
// once the caller has read it; nothing when `read` is the original.
void RemoveConvertedDesign(const QString& original, const QString& read);
// Writes the header (and for "LDF2005" the extension) into a file of one of
// the four editions, keeping the file's own record count. False for any
// other file.
// False when the file is no design of a known edition or cannot be read or
// written; for the last two the reason, naming the file, goes to `error`.
bool WriteLdfHeader(const QString& fileName, const TXLDFHeader& header, QString* error = nullptr);

// How the reader answers the question about a file without a version text:
// asked through the message routine, or taken as Yes (a user who asked for
// the conversion explicitly).
enum class TLdfConvertAnswer { Ask, Yes };

// Reads an .ldf file into the list and the header (TBaseList.LoadFromLDF).
// A damaged file is refused with an error message naming the file and the
// record (also left in error); nothing is added then.
bool LoadFromLDF(TBaseList& list, const QString& fileName, TXLDFHeader& header, QStringList* groupNames,
                 TLdfConvertAnswer answer = TLdfConvertAnswer::Ask, QString* error = nullptr);

// The anchor of a converted static or edit text from its record location
// (inches), its text height in pixels and its angle: the alignment flags
// and the anchor in pixels.
struct TOldTextAnchor {
    std::uint32_t flags = 0;
    plat::Point anchor;
};
TOldTextAnchor OldTextAnchor(const TInchRect& location, int textHeight, int angle, int ppi);

// The name of the backup the converter leaves: the extension and its dot
// replaced by "~ld".
QString LdfBackupName(const QString& fileName);
// Converts a file of the layout before "LDF2001" into an "LDF2001" file;
// input and output may be the same file (then the old file is copied to the
// backup once it has been read and converted; a refused file leaves the file
// and any earlier backup as they were). True on success.
bool ConvertOldLdf(const QString& inputFile, const QString& outputFile);

// The grid groups of the oldest layout (without pen widths) as the groups of
// the component record (widths 0).
QByteArray UpgradeHorzGridRecord(const QByteArray& old16);
QByteArray UpgradeVertGridRecord(const QByteArray& old23);

// The name a design is saved under: an .ldf file is never overwritten, its
// design is saved as .ldfx beside it; other names are kept.
QString DesignSaveName(const QString& fileName);
