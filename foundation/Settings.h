#pragma once
// The program settings: one global record, gLogSettings, kept in the settings
// file "Corvane 7.ini" in the System folder. It is read once at start-up
// (OpenSettingsFile), again by "Restore Default Settings...", and written
// back once, when the main window closes (SaveSettings). Every part of the
// program reads and changes the record's fields directly.
//
// Fields are named after their section and key; the comment gives the key
// and its default (PPI = the screen's pixels per inch, monitor = the first
// monitor's size).

#include "platform/IniFile.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

// The page width and height, in inches, a design or the settings may hold:
// at most a sheet of five metres, and at least an inch, which leaves the
// log's margins room to draw in; other sizes and non-numbers are refused
// where they are read. The dialogs and batch keys that set a page size take
// these limits, so nothing writes a page the readers refuse.
constexpr double kMinPageInches = 1.0;
constexpr double kMaxPageInches = 200.0;
// True for a page size from kMinPageInches to kMaxPageInches.
bool PageSizeInBounds(double inches);
// The rule for messages: "a page is at least 1 and at most 200 inches".
QString PageSizeBoundsText();

// The other values a reader bounds, each with the one pair of limits that
// the dialog fields, the batch keys and the readers (the settings file, the
// batch lists, the compiled-log viewer and the export) all take:
//  - the margin between the log body and its header and footer, inches:
//    from none to a page;
constexpr double kMinMarginInches = 0.0;
constexpr double kMaxMarginInches = kMaxPageInches;
//  - the vertical scale, depth units per inch: above 0 (a log of scale 0
//    cannot be drawn), the least the scale fields can show in either unit;
constexpr double kMinScale = 1e-6;
constexpr double kMaxScale = 3.0e38;
//  - the pattern density factor: above 0 (0 would blank the patterns), the
//    least its field shows;
constexpr double kMinPatternDensity = 0.01;
constexpr double kMaxPatternDensity = 3.0e38;
//  - the resolution of exported pictures, pixels per inch.
constexpr int kMinExportDpi = 1;
constexpr int kMaxExportDpi = 2400;
// True for a finite value from low to high.
bool ValueInBounds(double value, double low, double high);
// The rule for messages: "at least 1 and at most 2400".
QString BoundsText(double low, double high);

struct TLogEdRecord {
    // LOGEDIT "LogEdit History 1".."LogEdit History 10": the main window's
    // recently opened files, entry 1 first.
    std::array<QString, 10> LogEditHistory;

    QString FilesFormat;            // FILES "Format": the current log design file
    bool FilesFormatReadOnly = false; // FILES "Format Read Only"
    QString FilesKeyWords;          // FILES "Key Words": the keyword file
    QString FilesVectorPatterns;    // FILES "Vector Patterns": the pattern library
    QString FilesVectorSymbols;     // FILES "Vector Symbols": the symbol library
    QString FilesRasterSymbols;     // FILES "Raster Symbols": the raster-symbol library
    QString FilesLastFolder;        // FILES "Last Folder"

    QString PointerFontName;        // LOGEDIT "Pointer Font Name" ("Courier New")
    std::int32_t PointerFontSize = 0; // LOGEDIT "Pointer Font Size" (10)

    double PageHeight = 0;          // PAGE "Height": inches (printable height)
    double PageWidth = 0;           // PAGE "Width": inches (printable width)
    std::uint8_t PageOrientation = 0; // PAGE "Orientation": 0 portrait, 1 landscape

    bool ProgramMaximized = false;  // PROGRAM "Maximized"
    std::int32_t ProgramWidth = 0;  // PROGRAM "Width" (monitor width - 2 PPI)
    std::int32_t ProgramHeight = 0; // PROGRAM "Height" (monitor height - 2 PPI)
    std::int32_t ProgramLeft = 0;   // PROGRAM "Left" (PPI)
    std::int32_t ProgramTop = 0;    // PROGRAM "Top" (PPI)
    bool ProgramUpdates = false;    // PROGRAM "Updates" (true)
    std::int32_t ProgramFileTreeWidth = 0; // PROGRAM "File Tree Width" (Width / 5)
    bool ProgramFileTree = false;   // PROGRAM "File Tree" (true)
    bool ProgramQWDBPositive = false; // PROGRAM "QW DB Positive" (false)

    bool DragTabs = false;          // LOGEDIT "Drag Tabs" (true)
    bool AutoDataTemplate = false;  // LOGEDIT "Auto Data Template" (true)
    bool ResetGridPosition = false; // LOGEDIT "Reset Grid Position" (false)

    bool CorscopeMaximized = false; // CORSCOPE "Maximized" (false)
    std::int32_t CorscopeTop = 0;   // CORSCOPE "Top" (-999: never placed)
    std::int32_t CorscopeLeft = 0;  // CORSCOPE "Left" (PPI / 2)
    std::int32_t CorscopeWidth = 0; // CORSCOPE "Width" (6 monitor width / 10)
    std::int32_t CorscopeHeight = 0; // CORSCOPE "Height" (6 monitor height / 10)
    std::uint8_t CorscopeCustomUnitsPerPage = 0; // CORSCOPE "Custom Units Per Page" (0)
    double CorscopeUnitsPerPage = 0; // CORSCOPE "Units Per Page" (100)

    std::int32_t CordraftGridSize = 0; // CORDRAFT "Grid Size" (10)
    bool CordraftSnapOn = false;    // CORDRAFT "Snap On" (false)
    bool CordraftGridOn = false;    // CORDRAFT "Grid On" (true)
    // CORDRAFT "History 1".."History 10": recently opened design files.
    std::array<QString, 10> CordraftHistory;
    bool CordraftPageUnitsInchs = false; // CORDRAFT "Page Units Inchs" (true)
    std::int32_t CordraftProgramMenu = 0; // CORDRAFT "Program Menu" (3)
    std::int32_t CordraftEntityMenu = 0;  // CORDRAFT "Entity Menu" (1)
    double CordraftAlignmentSnapMargin = 0; // CORDRAFT "Alignment Snap Margin" (0.0)

    bool CordraftPreviewEnabled = false; // CORDRAFT "Preview Enabled" (true)
    std::int32_t CordraftPreviewLeft = 0;   // CORDRAFT "Preview Left" (0)
    std::int32_t CordraftPreviewTop = 0;    // CORDRAFT "Preview Top" (0)
    std::int32_t CordraftPreviewWidth = 0;  // CORDRAFT "Preview Width" (monitor width / 4)
    std::int32_t CordraftPreviewHeight = 0; // CORDRAFT "Preview Height" (monitor height / 4)

    std::int32_t CordraftPreviewZoom = 0;   // CORDRAFT "Preview Zoom" (100)
    std::int32_t CordraftHeaderHeight = 0;  // CORDRAFT "Header Height" (PROGRAM Height / 4)
    std::int32_t CordraftBodyHeight = 0;    // CORDRAFT "Body Height" (PROGRAM Height / 4)
    std::int32_t CordraftToolPanelWidth = 0; // CORDRAFT "Tool Panel Width" (120)
    bool CordraftToolTextCentered = false;  // CORDRAFT "Tool Text Centered" (true)
    bool CordraftAllowUndo = false;         // CORDRAFT "Allow Undo" (true)
    std::int32_t CordraftUndoCount = 0;     // CORDRAFT "Undo Count" (10)

    std::int32_t Toolbar = 0;        // LOGEDIT "Toolbar" (3)
    std::int32_t TextEditLeft = 0;   // LOGEDIT "Text Edit Left" (PPI)
    std::int32_t TextEditTop = 0;    // LOGEDIT "Text Edit Top" (PPI)
    std::int32_t TextEditWidth = 0;  // LOGEDIT "Text Edit Width" (-1: never placed)
    std::int32_t TextEditHeight = 0; // LOGEDIT "Text Edit Height" (-1)

    bool Continuous = false;         // HEADER + FOOTER "Continuous" (false)
    bool Report = false;             // HEADER + FOOTER "Report" (false)
    // HEADER + FOOTER "Header Page 1", "Header Page 2", "Header Page Last":
    // 0 none, 1 header 1, 2 header 2 (1).
    std::uint8_t HeaderPage1 = 0;
    std::uint8_t HeaderPage2 = 0;
    std::uint8_t HeaderPageLast = 0;
    // HEADER + FOOTER "Footer Page 1", "Footer Page 2", "Footer Page Last" (1).
    std::uint8_t FooterPage1 = 0;
    std::uint8_t FooterPage2 = 0;
    std::uint8_t FooterPageLast = 0;

    double CompileScale = 0;         // COMPILE "Scale" (50.0)
    std::int32_t CompileScaleStyle = 0; // COMPILE "ScaleStyle" (0)
    double CompilePage1Units = 0;    // COMPILE "Page1Units" (100.0)
    bool CompileUnitInchs = false;   // COMPILE "Unit Inchs" (true)

    QString TextTerminator;          // LOGEDIT "Text Terminator" ("^")

    double CompilePatternDensity = 0; // COMPILE "Pattern Density" (1.0)
    bool CompileNoPatternFill = false; // COMPILE "No Pattern Fill" (false)
    double CompileHeaderMargin = 0;  // COMPILE "Header Margin" (0.25)
    bool CompileEmbedPictures = false; // COMPILE "Embed Pictures" (true)
    std::int32_t CompileStartingPage = 0; // COMPILE "Starting Page" (1)

    bool ProgramShowTutorial = false; // PROGRAM "Show Tutorial" (true)
    bool ProgramSavePrompt = false;  // PROGRAM "Save Prompt" (true)
    bool CompileBreakOnSpaces = false; // COMPILE "Break On Spaces" (true)
    bool CompileIgnoreSwappedDepth = false; // COMPILE "Ignore Swapped Depth" (false)
    double CompileTopDepth = 0;      // COMPILE "Top Depth" (0.0)
    double CompileBottomDepth = 0;   // COMPILE "Bottom Depth" (-100.0)

    bool ScrollTabs = false;         // LOGEDIT "Scroll Tabs" (false)
    bool CordraftPreview = false;    // CORDRAFT "Preview" (true)
    bool CompilePositiveDepth = false; // COMPILE "Positive Depth" (false)
    bool ProgramShowHints = false;   // PROGRAM "Show Hints" (true)

    std::int32_t KeywordLeft = 0;    // LOGEDIT "Keyword Left" (0)
    std::int32_t KeywordTop = 0;     // LOGEDIT "Keyword Top" (0)
    std::int32_t ColumnEditLeft = 0; // LOGEDIT "Column Edit Left" (-1)
    std::int32_t ColumnEditTop = 0;  // LOGEDIT "Column Edit Top" (-1)

    std::int32_t ExportResolution = 0; // EXPORT "Resolution" (96)
    std::int32_t ExportQuality = 0;  // EXPORT "Quality" (80)
    std::uint8_t ExportPixelFormat = 0; // EXPORT "Pixel Format" (0)
    bool ExportAutoHTML = false;     // EXPORT "Auto HTML" (true)
    bool CorscopeBlackAndWhite = false; // CORSCOPE "Black and White" (false)

    std::int32_t ColumnOperator = 0; // LOGEDIT "Column Operator" (0)
    double ColumnConstant = 0;       // LOGEDIT "Column Constant" (1.0)
    std::int32_t ColumnDecimals = 0; // LOGEDIT "Column Decimals" (2)

    bool LasIncludeSetup = false;    // LAS IMPORT "Include Setup" (false)
    bool LasIncludeHeader = false;   // LAS IMPORT "Include Header" (false)
    bool LasIncludeParameters = false; // LAS IMPORT "Include Parameters" (false)
    bool LasReverseInfo = false;     // LAS IMPORT "Reverse Info" (false)
    std::int32_t LasDecimals = 0;    // LAS IMPORT "Decimals" (2)
    double LasFilterTop = 0;         // LAS IMPORT "Filter Top" (0.0)
    double LasFilterBase = 0;        // LAS IMPORT "Filter Base" (-100.0)
    bool LasConvertNulls = false;    // LAS IMPORT "Convert Nulls" (false)
    double LasNullValue = 0;         // LAS IMPORT "Null Value" (0.0)
    QString LasNullReplace;          // LAS IMPORT "Null Replace" ("NULL")
    std::int32_t LasColumnWidth = 0; // LAS IMPORT "Column Width" (-9)
    bool LasFixedColumnWidth = false; // LAS IMPORT "Fixed Column Width" (false)
    bool LasASCIIFormat = false;     // LAS IMPORT "ASCII Format" (true)
    bool LasClosestPoint = false;    // LAS IMPORT "Closest Point" (true)
    QString LasNullExport;           // LAS IMPORT "Null Export" ("-999.25")
    std::int32_t LasDepthDecimals = 0; // LAS IMPORT "Depth Decimals" (2)
    double LasStep = 0;              // LAS IMPORT "Step" (1.0)

    bool XlsDepth = false;           // XLS EXPORT "Depth" (true)
    bool FilterLowPass = false;      // LOGEDIT "Filter Low Pass" (true)
    double FilterLowPassValue = 0;   // LOGEDIT "Filter Low Pass Value" (0.01)
    bool FilterHighPass = false;     // LOGEDIT "Filter High Pass" (false)
    double FilterHighPassValue = 0;  // LOGEDIT "Filter High Pass Value" (1000.0)
};

extern TLogEdRecord gLogSettings;
// The settings file object, created by OpenSettingsFile and kept until the
// main window closes (CloseSettingsFile). The update check keeps its own
// PROGRAM keys through it.
extern std::unique_ptr<plat::IniFile> gIniFile;

// The settings file: gSystemFolder + gProductFolderName + ".ini".
QString SettingsFileName();
// Creates gIniFile over the settings file and loads the settings.
void OpenSettingsFile();
// Frees gIniFile (pending writes are saved first).
void CloseSettingsFile();
// Fills gLogSettings from gIniFile, writing every missing key with its
// default. Values in the file win over the defaults.
void LoadSettings();
// Writes every field of gLogSettings back to gIniFile; a file whose values do
// not change is not rewritten.
void SaveSettings();

// Reads one key of gIniFile; a missing key is first written with the default
// (in the key's encoding) and then read back.
QString ReadIniString(const QString& section, const QString& key, const QString& def);
std::int32_t ReadIniInteger(const QString& section, const QString& key, std::int32_t def);
bool ReadIniBool(const QString& section, const QString& key, bool def);
double ReadIniFloat(const QString& section, const QString& key, double def);

// Brackets around reading and writing settings, design and batch files. The
// files' numbers are always written and read with '.' by their own helpers,
// so the process locale is never switched: these calls change nothing and
// may be nested freely.
inline void ForceDotDecimalSeparator() {}
inline void RestoreDecimalSeparator() {}

// A new, empty temporary file in the System folder: "~Qn" + four hexadecimal
// digits + ".TMP", created exclusively. Returns its path; throws
// std::runtime_error when no such file can be created.
QString MakeTempFileName();
// gSystemFolder + the first four characters of prefix + n + ".tmp" for the
// first n from 1 whose file does not exist. The file is not created.
QString UniqueTempFileName(const QString& prefix);

// The current printer's name and page in inches.
struct TPrinterPageSize {
    QString printerName;
    double physicalWidth = 0;
    double physicalHeight = 0;
    double printableWidth = 0;
    double printableHeight = 0;
};
// Fills size from the current printer and returns true. Without a printer it
// warns "No default printer is selected or available.\r\nCorvane will use a
// default page size.", gives "No Printer Selected", 8.5 x 11.0 physical and
// 8.0 x 10.5 printable, and returns false.
bool GetPrinterPageSize(TPrinterPageSize& size);
// 0 portrait, 1 landscape; nothing happens without a printer.
void SetPrinterOrientation(int orientation);

// A window edge that lies off the desktop is brought back: beyond the
// desktop's extent it is first moved back by that extent; when it is still
// off the desktop (or the window lies wholly before it) it takes the fallback.
std::int32_t BringOntoDesktop(std::int32_t position, std::int32_t size, std::int32_t desktopExtent, std::int32_t fallback);
