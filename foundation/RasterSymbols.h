#pragma once
// The raster-symbol library (.rsf): named 64 x 64 one-bit pictures drawn in a
// chosen foreground and background colour and stretched to any rectangle.
//
// File: entries to the end of the file, each an int32 name length L (1 or
// more), L bytes of Windows-1252 name, and 512 bytes of picture (64 rows top
// to bottom, 8 bytes a row, most significant bit leftmost, 0 black ink,
// 1 white background). Entries are written sorted by name.

#include "platform/Canvas.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

constexpr int kRasterSymbolSize = 64;
constexpr int kRasterSymbolBytes = 512;
// Longest name accepted from a file; anything longer is a damaged file.
constexpr int kMaxRasterSymbolNameLength = 1024;

// The parts of a raster symbol reference "B\name\fg\bg\B".
struct RasterSymbolRef {
    QString name;
    plat::COLORREF foreground = plat::clBlack;
    plat::COLORREF background = plat::clWhite;
    bool border = false;
    friend bool operator==(const RasterSymbolRef&, const RasterSymbolRef&) = default;
};

class TBMPList {
public:
    TBMPList() = default;
    ~TBMPList() = default;
    TBMPList(const TBMPList&) = delete;
    TBMPList& operator=(const TBMPList&) = delete;

    // Makes this list a copy of `other`: its entries, its file name and
    // whether its last load failed (the bitmaps are shared until changed).
    void Assign(const TBMPList& other);

    // Why `name` cannot be stored in a raster symbol file, or an empty text:
    // the file holds names in Windows-1252 of 1 to kMaxRasterSymbolNameLength
    // bytes.
    static QString StoreProblem(const QString& name);
    // StoreProblem, and a backslash (references separate their fields by
    // backslashes): the names the symbol dialog gives.
    static QString NameProblem(const QString& name);

    int Count() const { return int(m_items.size()); }
    // Name of entry `index` (list order, sorted without regard to case).
    QString Name(int index) const;
    // Index of a name (without regard to case), or -1.
    int IndexOf(const QString& name) const;

    // Adds a 64 x 64 one-bit bitmap (colour 0 black, 1 white) under `name` and
    // returns its index; -1 (nothing added) when the name is present, cannot
    // be stored (StoreProblem) or the bitmap is not 64 x 64.
    int AddBitmap(const QString& name, const QImage& bitmap);
    // Renames entry `index` and returns its new index in the sorted list; -1
    // (nothing changed) when the name cannot be stored (StoreProblem), another
    // entry has it (compared without regard to case) or the index is outside
    // the list.
    int RenameBitmap(int index, const QString& name);
    // Removes an entry; an index outside the list only beeps.
    void DeleteBitmap(int index);
    // The bitmap of an entry, or a null image for an index outside the list.
    QImage GetBitmap(int index) const;
    void Clear();

    // Reads a library and adds its entries (without clearing first). A
    // missing file is created empty. A damaged file shows an error naming the
    // file; the entries read before the damage stay, the file name is not
    // changed, the list counts as incomplete and false is returned.
    bool LoadFromFile(const QString& fileName);
    // Throws plat::FormatError on a damaged library (entries read before
    // stay in the list). `source` names the file in errors.
    void LoadFromStream(const QByteArray& data, const QString& source = {});
    // Writes all entries in list order (safely: the old file stays whole on
    // failure). Throws ELibraryError when the file cannot be written, and when
    // the list is incomplete (a load failed since the last Clear) and the
    // file exists: a partly read library never replaces a library on disk.
    void SaveToFile(const QString& fileName);
    // A load failed since the last Clear or save; the file it failed on.
    bool Incomplete() const { return !m_failedFile.isEmpty(); }
    const QString& FailedFile() const { return m_failedFile; }
    QByteArray SaveToStream() const;
    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName);

    static QString MakeSymbolRef(const RasterSymbolRef& ref);
    // Fills `ref` from a reference text and returns the index of its name, or
    // -1 when the list lacks it.
    int ParseSymbolRef(const QString& reference, RasterSymbolRef& ref) const;
    // Draws entry `index` into the rectangle in the two colours, enlarged or
    // reduced with the cosine filter; `border` outlines the rectangle in the
    // foreground colour.
    void Draw(plat::Canvas& canvas, const plat::Rect& rect, int index, plat::COLORREF foreground,
              plat::COLORREF background, bool border) const;
    // The coloured 32-bit picture of entry `index` at its own size.
    QImage ColoredBitmap(int index, plat::COLORREF foreground, plat::COLORREF background) const;

private:
    struct Item {
        QString name;
        QImage bitmap;
    };
    std::vector<Item> m_items;
    QString m_fileName;
    QString m_failedFile;
};

// The program's raster-symbol library (created and loaded at start-up).
extern TBMPList* gRasterSymbols;

// Creates the program's raster-symbol library (once) and loads it from the
// settings' FILES "Raster Symbols" into an empty list; gRasterSymbols then
// points at it. A damaged file shows an error box with an OK button.
void CreateProgramRasterSymbols();
// Frees it (the main window's close); gRasterSymbols becomes null.
void FreeProgramRasterSymbols();
