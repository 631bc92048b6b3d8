#pragma once
// The page-layout program's defaults: window geometry, page size, the pen,
// fill and options of every object kind, handles, snapping, the library
// files, units, undo and the grid. They live in the registry stand-in under
// "\Software\Kelvane\Pagenfold14" (an ini file in the user's configuration
// folder), one section per group, every value a string: integers as decimal
// text, booleans as "0"/"1", doubles marked x100 or x1000000 as rounded
// integers. LoadDrawDefaults reads them once at start-up, SaveDrawDefaults
// writes them back at the end.

#include "pagelayout/QWFiler.h"
#include "platform/Gdi.h"

#include <QString>
#include <cstdint>

namespace qw {

extern const char* const kRegistryKey; // "\Software\Kelvane\Pagenfold14"

// Page size settings, in pixels of the page resolution.
struct TPageSettings {
    int XDpi = 300;
    int YDpi = 300;
    int Width = 2550;
    int Height = 3300;
    int Left = 75;
    int Top = 75;
    int Right = 2475;
    int Bottom = 3225;
};

struct TDrawDefaults {
    // "Main Window"
    int WindowWidth = 600;
    int WindowHeight = 400;
    int WindowLeft = 96;
    int WindowTop = 96;
    bool FullScreen = false;
    bool MetafileOption = false;

    // "Page"
    TPageSettings Page;

    // "Default Draw": text objects
    QString FontName = QStringLiteral("Arial");
    int FontSize = 12;
    int FontHorzAlign = 0;
    int FontVertAlign = 0;
    std::uint8_t FontStyle = 0;
    plat::COLORREF FontColor = 0;
    std::uint8_t FontFillType = 0;
    TQWPatternFields FontPattern{1, 3.0, 0, 0xFF0000, 0xFFFF};
    std::uint8_t FontBrushStyle = 1;
    plat::COLORREF FontBrushColor = 0xFFFFFF;
    std::uint8_t FontPenStyle = 0;
    plat::COLORREF FontPenColor = 0;
    int FontPenWidth = 0;
    // scale bar
    std::uint8_t ScalebarStyle = 0;
    double ScalebarScaler = 100.0;
    double ScalebarMajorInterval = 100.0;
    double ScalebarMinorInterval = 10.0;
    int ScalebarThickness = 25;
    int ScalebarDecimals = 0;
    int ScalebarVertMargin = 12;
    int ScalebarHorzMargin = 12;
    bool ScalebarLabels = true;
    double ScalebarStart = 0.0;
    plat::COLORREF ScalebarColor = 0x800000;
    // rectangle
    std::uint8_t RectFillStyle = 1;
    plat::COLORREF RectFillColor = 0xFFFF;
    std::uint8_t RectLineStyle = 0;
    plat::COLORREF RectLineColor = 0x800000;
    int RectLineWidth = 0;
    std::uint8_t RectFillType = 0;
    TQWPatternFields RectPattern{1, 3.0, 0, 0xFF0000, 0xFFFF};
    // line, polyline and the polygon's pen
    std::uint8_t LineStyle = 0;
    plat::COLORREF LineColor = 0x800000;
    int LineWidth = 0;
    // polygon fill
    std::uint8_t PolyFillStyle = 1;
    plat::COLORREF PolyFillColor = 0xFFFF;
    std::uint8_t PolyFillType = 0;
    TQWPatternFields PolyPattern{1, 3.0, 0, 0xFF0000, 0xFFFF};
    // legends
    int LegendCols = 3;
    int LegendWidth = 40;
    int LegendHeight = 40;
    int LegendVertMargin = 12;
    int LegendHorzMargin = 12;
    // raster objects
    bool RasterEqualScale = true;
    double RasterHorzMargin = 0.12;
    double RasterVertMargin = 0.12;
    // plot object
    bool PfwClip = false;
    bool PfwMono = false;
    double PfwHorzMargin = 0.12;
    double PfwVertMargin = 0.12;
    std::uint8_t PfwPenStyle = 0;
    int PfwPenWidth = 0;
    plat::COLORREF PfwPenColor = 0;
    // symbol
    std::uint8_t SymbolBrushStyle = 1;
    plat::COLORREF SymbolBrushColor = 0xFFFF;
    std::uint8_t SymbolPenStyle = 5;
    plat::COLORREF SymbolPenColor = 0;
    std::uint8_t SymbolType = 0;
    int SymbolIndex = 1;
    plat::COLORREF SymbolColor = 0;
    plat::COLORREF SymbolFillColor = 0xFFFF;
    int SymbolSideMargin = 12;
    int SymbolTopMargin = 12;
    bool SymbolEqualScale = true;
    // pattern scaling of plot files
    bool FixedPatternScaling = false;
    double HorizontalPatternFactor = 1.0;
    double VerticalPatternFactor = 1.0;
    // page
    bool ShowGrid = true;

    // "Handles"
    int HandleSize = 5;
    plat::COLORREF HandleColor = 65280;
    plat::COLORREF TextOrigin = 0xFFFF;
    plat::COLORREF TextBounds = 12632256;

    // "Snap"
    int SnapSize = 8;
    plat::COLORREF SnapColor = 255;
    int SnapRadius = 100;

    // "Files"
    QString PatternFile;
    QString SymbolFile;

    // "View"
    std::uint8_t Units = 0;

    // "Undo"
    bool UndoEnabled = true;
    int UndoLevels = 10;
};

// The process-wide defaults (built-in values until LoadDrawDefaults).
TDrawDefaults& DrawDefaults();

// The page defaults of the current printer, or the fixed Letter sheet at
// 300 pixels per inch with 0.25-inch margins without one.
TPageSettings PrinterPageDefaults();

// Reads every value (missing or unreadable values take their defaults).
// A settings file that is there but cannot be read (not a regular file, one
// without end, one the user may not read) leaves every value at its default
// and is never written over; `readError` then says why, naming it.
void LoadDrawDefaults(QString* readError = nullptr);
// Writes every value back; false when the file cannot be written, with the
// reason, naming it, in `error`.
bool SaveDrawDefaults(QString* error = nullptr);
// The file the defaults are kept in.
QString DrawDefaultsFile();

// The default library files: beside the program ("QW_Pat.pat", "QW_Sym.sym"),
// or the file the modelling product's "MenuSettings.ini" names under
// [TABLES] PATTERN_TABLE / SYMBOL_TABLE when that file exists. When the file
// beside the program is missing, the shipped library of the System folder
// stands in.
QString LoadDefaultPatternFile();
QString LoadDefaultSymbolFile();

} // namespace qw
