#pragma once
// The page-layout program's access to the vector symbol library, its two
// symbol renderers, and the symbol page object (type id 0): one library
// symbol fitted to its box, or one of eight simple shapes.

#include "pagelayout/QWBase.h"
#include "pagelayout/QWTextObjects.h"
#include "foundation/SymbolLibrary.h"

#include <QFile>
#include <QImage>

namespace qw {

constexpr int kMaxPageSymbol = 1000;

// One open symbol library. Opening grows a library of fewer than 1000
// records to 1001 records of empty symbols, with an information message;
// the grown file is written beside the old one and renamed over it. Throws
// std::runtime_error "Error 1035, Loading Symbol File "name"" for a missing
// file, and with the reason for one that is not a symbol library (not a
// whole number of records, or not a regular file), which is never written;
// ReadSymbol throws "Error 1037, Loading Symbol = n" for a record beyond the
// file.
class symbol_object {
public:
    explicit symbol_object(const QString& fileName);
    symbol_object(const symbol_object&) = delete;
    symbol_object& operator=(const symbol_object&) = delete;

    void ReadSymbol(int index);
    int RecordCount() const { return int(m_file.size() / kSymbolRecordSize); }
    TSymbolRecord Symbol;
    const QString& FileName() const { return m_fileName; }

private:
    QString m_fileName;
    QFile m_file;
    // A short library that is not grown: the records it lacks are empty.
    bool m_short = false;
};

// The grid renderer: `grid` symbol units span the smaller side of the box,
// centred; with fill the box is first filled in the window colour.
// Library symbols run from -10 to 10: a grid of 20 puts them in the box.
constexpr int kSymbolGrid = 20;
void DrawLibrarySymbol(const QString& file, int index, plat::COLORREF color, int grid, int left, int top, int right,
                       int bottom, plat::Canvas& canvas, bool fill = false);
inline void DrawLibrarySymbolFilled(const QString& file, int index, plat::COLORREF color, int grid, int left,
                                    int top, int right, int bottom, plat::Canvas& canvas)
{
    DrawLibrarySymbol(file, index, color, grid, left, top, right, bottom, canvas, true);
}
// The extent renderer: the symbol's own extent fills the box edge to edge
// (in one direction only with equal scales).
void DrawSymbolStretched(const QString& file, int index, plat::COLORREF color, bool fill, plat::Canvas& canvas,
                         int left, int top, int right, int bottom, bool equalScales);

class TQWSymbol : public TQWRectangle {
public:
    TQWSymbol(int layerId, int typeId = qwSymbol);

    std::uint8_t SymStyle = 0; // 0 library symbol, 1..8 shapes
    int SymIndex = 1;
    plat::COLORREF Color = 0;
    plat::COLORREF FillColor = 0xFFFF;
    QByteArray Bitmap; // a BMP file image kept from a document, not drawn
    int HMargin = 12;
    int VMargin = 12;
    bool EqualScale = true; // not stored in documents

    void Draw(TDraw& draw) override;
    void WriteData(TQWWriter& w) override;
    bool ReadData(TQWReader& r) override;
    bool EditOptions(const TPoint& screenPoint) override;

protected:
    bool ReadKey(TQWReader& r, const QString& key) override;

private:
    void writeFresh(TQWWriter& w);
    TKeptBytes m_kept;
};

// The shape items of the symbol dialog, in the order of the styles.
QStringList SymbolStyleNames();

} // namespace qw
