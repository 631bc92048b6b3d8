/*
 * Keeps the program's settings in one global record and moves them between that record and an INI
 * file. Opening the file loads the record at once; from then on the program works on the record,
 * and changes reach the file when the settings are saved, which has to happen before the file is
 * closed. Reading a key that is absent also writes its default, so a load fills in an incomplete
 * file. Values with limits are checked on the way in, and a refused one is replaced by its default
 * with a warning. Helpers for temporary file names and the printer's page complete the set.
 */
#include "foundation/Settings.h"

#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Utils.h"
#include "platform/SafeFile.h"
#include "platform/Folders.h"
#include "platform/Numeric.h"
#include "platform/Printers.h"
#include "platform/Screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

// The one record that LoadSettings fills and SaveSettings writes out. A change made here is lost
// unless SaveSettings runs before CloseSettingsFile.
TLogEdRecord gLogSettings;
// Null before OpenSettingsFile and again after CloseSettingsFile; the code below reaches it
// through ini(), which turns the null case into an exception.
std::unique_ptr<plat::IniFile> gIniFile;

// Both limits belong to the range. NaN and the infinities are refused whatever the limits are.
bool ValueInBounds(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

// Worded to match ValueInBounds, where the limits themselves are accepted: 1 and 10 give "at least
// 1 and at most 10".
QString BoundsText(double low, double high)
{
    return QStringLiteral("at least %1 and at most %2").arg(plat::FloatToText(low), plat::FloatToText(high));
}

// LoadSettings tests height and width with this one range, so neither has a limit of its own.
bool PageSizeInBounds(double inches) { return ValueInBounds(inches, kMinPageInches, kMaxPageInches); }

// Built from the same two constants as the test above, so a message cannot quote other limits than
// those enforced. It starts in lower case because it is set into the middle of a sentence.
QString PageSizeBoundsText()
{
    return QStringLiteral("a page is ") + BoundsText(kMinPageInches, kMaxPageInches) + QStringLiteral(" inches");
}

namespace {

// These section names are the link between LoadSettings and SaveSettings. Changing one makes the
// values stored under the old name unreachable, and the next load would write defaults under the
// new name.
const QString kLogEdit = QStringLiteral("LOGEDIT");
const QString kExport = QStringLiteral("EXPORT");
const QString kLasImport = QStringLiteral("LAS IMPORT");
const QString kXlsExport = QStringLiteral("XLS EXPORT");
const QString kPage = QStringLiteral("PAGE");
const QString kFiles = QStringLiteral("FILES");
const QString kProgram = QStringLiteral("PROGRAM");
const QString kCorscope = QStringLiteral("CORSCOPE");
const QString kCordraft = QStringLiteral("CORDRAFT");
const QString kHeaderFooter = QStringLiteral("HEADER + FOOTER");
const QString kCompile = QStringLiteral("COMPILE");

plat::IniFile& ini()
{
    // Using settings before the file is open is a programming error, so it stops with a clear
    // exception instead of dereferencing null.
    if (!gIniFile)
        throw std::logic_error("The settings file is not open");
    return *gIniFile;
}

// The number is one-based: callers pass 1 to 10 for the array slots 0 to 9. The two lists use
// different key texts, which is why saveHistory takes the key function as a parameter.
QString logEditHistoryKey(int i) { return QStringLiteral("LogEdit History %1").arg(i); }
QString cordraftHistoryKey(int i) { return QStringLiteral("History %1").arg(i); }

// A one-byte field: a value outside 0..255 gives the default.
std::uint8_t readByte(const QString& section, const QString& key, std::uint8_t def)
{
    // Read at full width first, so that 256 is seen as out of range instead of being cut to 0.
    // With a default of 1, both 256 and -1 give 1. Unlike the bounded readers below, this one
    // replaces the value without a warning.
    const std::int32_t v = ReadIniInteger(section, key, def);
    return v >= 0 && v <= 255 ? std::uint8_t(v) : def;
}

// A folder of that name does not count, so a settings entry that points to a folder is replaced
// just like one that points to nothing.
bool fileExists(const QString& f)
{
    return !f.isEmpty() && QFileInfo(f).isFile();
}

// A value the program bounds: one outside [low, high] is refused, naming the
// file, the section and the key, and the default is used.
double readBoundedFloat(const QString& section, const QString& key, double def, double low, double high)
{
    // The default has to lie within the limits itself: for an absent key it is written, read back
    // and tested like a value from the user.
    const double read = ReadIniFloat(section, key, def);
    if (ValueInBounds(read, low, high))
        return read;
    // The refused value stays in the file for now. SaveSettings later writes the default that was
    // returned, and without such a save the next load warns again.
    ShowWarning(QStringLiteral("The settings file [%1] holds %2 in its [%3] section (key \"%4\"); the value must be %5. "
                               "%6 is used.")
                    .arg(ini().fileName(), plat::FloatToText(read), section, key, BoundsText(low, high),
                         plat::FloatToText(def)));
    return def;
}

// The integer twin of readBoundedFloat, with the same handling of absent and refused values. The
// limits go to BoundsText as doubles, which hold any 32-bit integer exactly.
std::int32_t readBoundedInteger(const QString& section, const QString& key, std::int32_t def, std::int32_t low,
                                std::int32_t high)
{
    const std::int32_t read = ReadIniInteger(section, key, def);
    if (read >= low && read <= high)
        return read;
    ShowWarning(QStringLiteral("The settings file [%1] holds %2 in its [%3] section (key \"%4\"); the value must be %5. "
                               "%6 is used.")
                    .arg(ini().fileName())
                    .arg(read)
                    .arg(section, key, BoundsText(low, high))
                    .arg(def));
    return def;
}

// The history lists are saved with their filled entries under consecutive
// numbers from 1; the numbers after the last filled entry are written empty,
// so no entry of an older, longer list comes back.
void saveHistory(const QString& section, const std::array<QString, 10>& list, QString (*key)(int))
{
    // Counts entries written, not array slots, so gaps close up: a list of "a", "", "b" is saved
    // as 1 = a and 2 = b, and numbers 3 to 10 are then cleared. The record in memory keeps its gap
    // until the next load.
    int n = 0;
    for (const QString& entry : list)
        if (!entry.isEmpty())
            ini().WriteString(section, key(++n), entry);
    // The list has ten slots, so n is at most 10 here, and a full list leaves nothing to clear.
    while (n < 10)
        ini().WriteString(section, key(++n), QString());
}

} // namespace

// Reading has a side effect: an absent key is created with the default before it is read. A key
// that is present but empty counts as existing, so the default does not replace it; LoadSettings
// therefore tests its file paths separately.
QString ReadIniString(const QString& section, const QString& key, const QString& def)
{
    plat::IniFile& f = ini();
    if (!f.ValueExists(section, key))
        f.WriteString(section, key, def);
    // The value is read back from the settings object even when it was just written, so a first
    // start and later starts take the same path.
    return f.ReadString(section, key, def);
}

// Same steps as ReadIniString. Range checks are left to callers such as readByte and
// readBoundedInteger.
std::int32_t ReadIniInteger(const QString& section, const QString& key, std::int32_t def)
{
    plat::IniFile& f = ini();
    if (!f.ValueExists(section, key))
        f.WriteInteger(section, key, def);
    return f.ReadInteger(section, key, def);
}

bool ReadIniBool(const QString& section, const QString& key, bool def)
{
    plat::IniFile& f = ini();
    if (!f.ValueExists(section, key))
        f.WriteBool(section, key, def);
    return f.ReadBool(section, key, def);
}

// The default takes part in the file, too: LoadSettings passes the printer's page size here, so on
// a first start that size is what gets stored.
double ReadIniFloat(const QString& section, const QString& key, double def)
{
    plat::IniFile& f = ini();
    if (!f.ValueExists(section, key))
        f.WriteFloat(section, key, def);
    return f.ReadFloat(section, key, def);
}

// Works on one axis at a time; LoadSettings calls it once with left, width and desktop width, and
// once with top, height and desktop height. It tests that some part of the window lies on the
// desktop, not that all of it does.
std::int32_t BringOntoDesktop(std::int32_t position, std::int32_t size, std::int32_t desktopExtent, std::int32_t fallback)
{
    // Without a known desktop size there is nothing to compare with, so the position is kept.
    if (desktopExtent <= 0)
        return position;
    // The sum of position and size further down could overflow 32 bits when the file holds extreme
    // numbers; in 64 bits it cannot.
    std::int64_t p = position;
    // A window saved on a desktop that has since become narrower is moved back by one desktop
    // extent. With an extent of 1920, position 2500 becomes 580 and keeps its relative place.
    if (p >= desktopExtent)
        p -= desktopExtent;
    // Still beyond the far edge, or wholly before the near one. With extent 1920, position 4000
    // becomes 2080 and falls back. With size 800, position -700 stays because 100 pixels show,
    // while -900 falls back. A size of 0 or -1 counts as one pixel.
    if (p >= desktopExtent || p + std::max<std::int32_t>(size, 1) <= 0)
        p = fallback;
    return std::int32_t(p);
}

QString SettingsFileName()
{
    // Both globals must be set before the settings file is opened, since the name is put together
    // from them at the time of the call. The folder is joined without a separator, so
    // gSystemFolder has to end with one.
    return gSystemFolder + gProductFolderName + QStringLiteral(".ini");
}

// Has to run before any ReadIni function, LoadSettings or SaveSettings, all of which need the open
// file.
void OpenSettingsFile()
{
    gIniFile = std::make_unique<plat::IniFile>(SettingsFileName());
    // A settings file that cannot be read is left alone: the run takes the
    // defaults and says so, and nothing it changes is written over the file.
    if (const QString why = gIniFile->readError(); !why.isEmpty())
        ShowWarning(why + QStringLiteral(" The program runs with its default settings."));
    // Runs after a read error as well, so the record is filled in either case.
    LoadSettings();
}

// Does not copy the record into the file; it only flushes what has already been written to the
// settings object. Calling it with no file open, or a second time, does nothing.
void CloseSettingsFile()
{
    if (gIniFile)
        gIniFile->UpdateFile();
    gIniFile.reset();
}

// Goes section by section, and the order matters in places: some defaults are worked out from
// fields that were read earlier. Each key here needs its counterpart in SaveSettings with the same
// section, name and type.
void LoadSettings()
{
    // Paired with RestoreDecimalSeparator on the last line, so the floats of the file are handled
    // with a dot whatever the user's locale. An early return added in between would have to
    // restore the separator as well.
    ForceDotDecimalSeparator();
    // The missing keys of a first start are written in one go.
    plat::IniFile::DeferredWrites batch(ini());
    // A reference, so each value lands in the global record at once and later lines can build on
    // it.
    TLogEdRecord& s = gLogSettings;
    // Pixels in one inch. The window defaults below use it as a length, so they keep about the
    // same physical size on screens of different density.
    const int ppi = plat::Screen::pixelsPerInch();
    const plat::Size monitor = plat::Screen::monitorSize();
    const plat::Size desktop = plat::Screen::desktopSize();

    // LOGEDIT
    for (int i = 0; i < 10; ++i)
        s.LogEditHistory[size_t(i)] = ReadIniString(kLogEdit, logEditHistoryKey(i + 1), QString());
    s.PointerFontSize = ReadIniInteger(kLogEdit, QStringLiteral("Pointer Font Size"), 10);
    s.PointerFontName = ReadIniString(kLogEdit, QStringLiteral("Pointer Font Name"), QStringLiteral("Courier New"));
    s.DragTabs = ReadIniBool(kLogEdit, QStringLiteral("Drag Tabs"), true);
    s.AutoDataTemplate = ReadIniBool(kLogEdit, QStringLiteral("Auto Data Template"), true);
    s.ResetGridPosition = ReadIniBool(kLogEdit, QStringLiteral("Reset Grid Position"), false);
    s.Toolbar = ReadIniInteger(kLogEdit, QStringLiteral("Toolbar"), 3);
    s.TextEditLeft = ReadIniInteger(kLogEdit, QStringLiteral("Text Edit Left"), ppi);
    s.TextEditTop = ReadIniInteger(kLogEdit, QStringLiteral("Text Edit Top"), ppi);
    s.TextEditWidth = ReadIniInteger(kLogEdit, QStringLiteral("Text Edit Width"), -1);
    s.TextEditHeight = ReadIniInteger(kLogEdit, QStringLiteral("Text Edit Height"), -1);
    s.TextTerminator = ReadIniString(kLogEdit, QStringLiteral("Text Terminator"), QStringLiteral("^"));
    s.KeywordLeft = ReadIniInteger(kLogEdit, QStringLiteral("Keyword Left"), 0);
    s.KeywordTop = ReadIniInteger(kLogEdit, QStringLiteral("Keyword Top"), 0);
    s.ColumnEditLeft = ReadIniInteger(kLogEdit, QStringLiteral("Column Edit Left"), -1);
    s.ColumnEditTop = ReadIniInteger(kLogEdit, QStringLiteral("Column Edit Top"), -1);
    s.ScrollTabs = ReadIniBool(kLogEdit, QStringLiteral("Scroll Tabs"), false);
    s.ColumnOperator = ReadIniInteger(kLogEdit, QStringLiteral("Column Operator"), 0);
    s.ColumnConstant = ReadIniFloat(kLogEdit, QStringLiteral("Column Constant"), 1.0);
    s.ColumnDecimals = ReadIniInteger(kLogEdit, QStringLiteral("Column Decimals"), 2);
    s.FilterLowPass = ReadIniBool(kLogEdit, QStringLiteral("Filter Low Pass"), true);
    s.FilterLowPassValue = ReadIniFloat(kLogEdit, QStringLiteral("Filter Low Pass Value"), 0.01);
    s.FilterHighPass = ReadIniBool(kLogEdit, QStringLiteral("Filter High Pass"), false);
    s.FilterHighPassValue = ReadIniFloat(kLogEdit, QStringLiteral("Filter High Pass Value"), 1000.0);

    // EXPORT
    s.ExportResolution = readBoundedInteger(kExport, QStringLiteral("Resolution"), 96, kMinExportDpi, kMaxExportDpi);
    s.ExportQuality = ReadIniInteger(kExport, QStringLiteral("Quality"), 80);
    // Stored as an integer but held in one byte, so anything outside 0 to 255 becomes 0 here.
    s.ExportPixelFormat = readByte(kExport, QStringLiteral("Pixel Format"), 0);
    s.ExportAutoHTML = ReadIniBool(kExport, QStringLiteral("Auto HTML"), true);

    // LAS IMPORT
    s.LasIncludeSetup = ReadIniBool(kLasImport, QStringLiteral("Include Setup"), false);
    s.LasIncludeHeader = ReadIniBool(kLasImport, QStringLiteral("Include Header"), false);
    s.LasIncludeParameters = ReadIniBool(kLasImport, QStringLiteral("Include Parameters"), false);
    s.LasReverseInfo = ReadIniBool(kLasImport, QStringLiteral("Reverse Info"), false);
    s.LasDecimals = ReadIniInteger(kLasImport, QStringLiteral("Decimals"), 2);
    s.LasFilterTop = ReadIniFloat(kLasImport, QStringLiteral("Filter Top"), 0.0);
    s.LasFilterBase = ReadIniFloat(kLasImport, QStringLiteral("Filter Base"), -100.0);
    s.LasConvertNulls = ReadIniBool(kLasImport, QStringLiteral("Convert Nulls"), false);
    s.LasNullValue = ReadIniFloat(kLasImport, QStringLiteral("Null Value"), 0.0);
    s.LasNullReplace = ReadIniString(kLasImport, QStringLiteral("Null Replace"), QStringLiteral("NULL"));
    s.LasColumnWidth = ReadIniInteger(kLasImport, QStringLiteral("Column Width"), -9);
    s.LasFixedColumnWidth = ReadIniBool(kLasImport, QStringLiteral("Fixed Column Width"), false);
    s.LasASCIIFormat = ReadIniBool(kLasImport, QStringLiteral("ASCII Format"), true);
    s.LasClosestPoint = ReadIniBool(kLasImport, QStringLiteral("Closest Point"), true);
    s.LasNullExport = ReadIniString(kLasImport, QStringLiteral("Null Export"), QStringLiteral("-999.25"));
    s.LasDepthDecimals = ReadIniInteger(kLasImport, QStringLiteral("Depth Decimals"), 2);
    s.LasStep = ReadIniFloat(kLasImport, QStringLiteral("Step"), 1.0);

    // XLS EXPORT
    s.XlsDepth = ReadIniBool(kXlsExport, QStringLiteral("Depth"), true);

    // PAGE: the printer's printable page is the default of Height and Width
    // (what the previous load left stays when the query fails midway).
    try {
        // Starts from the sizes already in the record, because GetPrinterPageSize returns false
        // without touching the structure when the printer query fails. The two assignments after
        // the call then put the same sizes back.
        TPrinterPageSize page;
        page.printableWidth = s.PageWidth;
        page.printableHeight = s.PageHeight;
        // False covers two cases: no printer, where a stand-by page of 8.0 by 10.5 inches was
        // filled in, and a failed query, where the earlier sizes remain. In both the orientation
        // default below is 0 instead of the printer's.
        const bool havePrinter = GetPrinterPageSize(page);
        s.PageHeight = page.printableHeight;
        s.PageWidth = page.printableWidth;
        if (havePrinter)
            s.PageOrientation = readByte(kPage, QStringLiteral("Orientation"), std::uint8_t(plat::PrinterOrientation()));
        else
            s.PageOrientation = readByte(kPage, QStringLiteral("Orientation"), 0);
    } catch (const std::exception&) {
        // After an exception the orientation key is neither read nor created. The page sizes are
        // still read from the file below.
        s.PageOrientation = 0;
    }
    // A size beyond the bound is refused: the printer's page stays, and the
    // file is named with the key.
    for (auto [key, value] : {std::pair{QStringLiteral("Height"), &s.PageHeight},
                              std::pair{QStringLiteral("Width"), &s.PageWidth}}) {
        // Each pair joins a key with a pointer to its field. The field holds the printer's size at
        // this point and serves as the default, so an absent key is stored with the printer's
        // page.
        const double read = ReadIniFloat(kPage, key, *value);
        if (PageSizeInBounds(read)) {
            *value = read;
            // The accepted size replaces the printer's, and the warning below is reached only by a
            // refused one.
            continue;
        }
        // The field was not touched, so it still holds the printer's size, which the message
        // quotes as its last value.
        ShowWarning(QStringLiteral("The settings file [%1] holds a page %2 of %3 inches in its [PAGE] section "
                                   "(key \"%4\"); %5. The printer's page size is used: %6 inches.")
                        .arg(ini().fileName(), key.toLower(), plat::FloatToText(read), key, PageSizeBoundsText(),
                             plat::FloatToText(*value)));
    }

    // FILES: a file or folder that does not exist is replaced in the record
    // only; the replacement reaches the file at the next save.
    s.FilesFormat = ReadIniString(kFiles, QStringLiteral("Format"), QString());
    // The key is read with an empty default, so a first start stores an empty path and arrives
    // here. The replacement itself is not tested for existence.
    if (!fileExists(s.FilesFormat))
        s.FilesFormat = gSamplesFolder + QStringLiteral("lithology1.ldfx");
    // Comes after the replacement above, so the default describes the file that will really be
    // used. Once the key exists its stored value wins, even if the file's permissions change
    // later.
    s.FilesFormatReadOnly = ReadIniBool(kFiles, QStringLiteral("Format Read Only"), IsReadOnlyFile(s.FilesFormat));
    s.FilesKeyWords = ReadIniString(kFiles, QStringLiteral("Key Words"), QString());
    // The next three paths follow the same pattern but fall back to the system folder, where the
    // format file falls back to the samples folder.
    if (!fileExists(s.FilesKeyWords))
        s.FilesKeyWords = gSystemFolder + QStringLiteral("Corvane.Key");
    s.FilesVectorPatterns = ReadIniString(kFiles, QStringLiteral("Vector Patterns"), QString());
    if (!fileExists(s.FilesVectorPatterns))
        s.FilesVectorPatterns = gSystemFolder + QStringLiteral("Tarnwick.Pat");
    s.FilesVectorSymbols = ReadIniString(kFiles, QStringLiteral("Vector Symbols"), QString());
    if (!fileExists(s.FilesVectorSymbols))
        s.FilesVectorSymbols = gSystemFolder + QStringLiteral("Tarnwick.Sym");
    s.FilesRasterSymbols = ReadIniString(kFiles, QStringLiteral("Raster Symbols"), QString());
    if (!fileExists(s.FilesRasterSymbols))
        s.FilesRasterSymbols = gSystemFolder + QStringLiteral("Tarnwick.Rsf");
    s.FilesLastFolder = ReadIniString(kFiles, QStringLiteral("Last Folder"), gSamplesFolder);
    // The explicit test for an empty path is kept apart from the folder test; either one leads to
    // the samples folder.
    if (s.FilesLastFolder.isEmpty() || !QFileInfo(s.FilesLastFolder).isDir())
        s.FilesLastFolder = gSamplesFolder;

    // PROGRAM
    s.ProgramMaximized = ReadIniBool(kProgram, QStringLiteral("Maximized"), false);
    // Leaves one inch free on each side together with the default position: on a 1920 by 1080
    // monitor at 96 pixels per inch the window is 1728 by 888 and starts at 96, 96. The defaults
    // use one monitor, while the position checks below use the whole desktop.
    s.ProgramWidth = ReadIniInteger(kProgram, QStringLiteral("Width"), monitor.cx - 2 * ppi);
    s.ProgramHeight = ReadIniInteger(kProgram, QStringLiteral("Height"), monitor.cy - 2 * ppi);
    s.ProgramLeft = ReadIniInteger(kProgram, QStringLiteral("Left"), ppi);
    // Needs ProgramWidth, so the width has to be read first. The corrected position is in the
    // record only, and the file keeps the old one until the next save.
    s.ProgramLeft = BringOntoDesktop(s.ProgramLeft, s.ProgramWidth, desktop.cx, ppi);
    s.ProgramTop = ReadIniInteger(kProgram, QStringLiteral("Top"), ppi);
    // Same rule for the vertical axis, with ProgramHeight read above.
    s.ProgramTop = BringOntoDesktop(s.ProgramTop, s.ProgramHeight, desktop.cy, ppi);
    // One fifth of the window width in force, whether that came from the file or from the default:
    // 1728 / 5 gives 345 in integer division.
    s.ProgramFileTreeWidth = ReadIniInteger(kProgram, QStringLiteral("File Tree Width"), s.ProgramWidth / 5);
    s.ProgramFileTree = ReadIniBool(kProgram, QStringLiteral("File Tree"), true);
    s.ProgramQWDBPositive = ReadIniBool(kProgram, QStringLiteral("QW DB Positive"), false);
    s.ProgramUpdates = ReadIniBool(kProgram, QStringLiteral("Updates"), true);
    s.ProgramShowTutorial = ReadIniBool(kProgram, QStringLiteral("Show Tutorial"), true);
    s.ProgramSavePrompt = ReadIniBool(kProgram, QStringLiteral("Save Prompt"), true);
    s.ProgramShowHints = ReadIniBool(kProgram, QStringLiteral("Show Hints"), true);

    // CORSCOPE
    s.CorscopeMaximized = ReadIniBool(kCorscope, QStringLiteral("Maximized"), false);
    s.CorscopeTop = ReadIniInteger(kCorscope, QStringLiteral("Top"), -999);
    s.CorscopeLeft = ReadIniInteger(kCorscope, QStringLiteral("Left"), ppi / 2);
    // Six tenths of the monitor, rounded to whole pixels: 1920 gives 1152, and a height of 1080
    // gives 648.
    s.CorscopeWidth = ReadIniInteger(kCorscope, QStringLiteral("Width"), plat::RoundHalfAway(6.0 * monitor.cx / 10.0));
    s.CorscopeHeight = ReadIniInteger(kCorscope, QStringLiteral("Height"), plat::RoundHalfAway(6.0 * monitor.cy / 10.0));
    s.CorscopeCustomUnitsPerPage = readByte(kCorscope, QStringLiteral("Custom Units Per Page"), 0);
    // Written as a float, so read as one.
    s.CorscopeUnitsPerPage = ReadIniFloat(kCorscope, QStringLiteral("Units Per Page"), 100.0);
    s.CorscopeBlackAndWhite = ReadIniBool(kCorscope, QStringLiteral("Black and White"), false);

    // CORDRAFT
    s.CordraftGridSize = ReadIniInteger(kCordraft, QStringLiteral("Grid Size"), 10);
    s.CordraftSnapOn = ReadIniBool(kCordraft, QStringLiteral("Snap On"), false);
    s.CordraftGridOn = ReadIniBool(kCordraft, QStringLiteral("Grid On"), true);
    for (int i = 0; i < 10; ++i)
        s.CordraftHistory[size_t(i)] = ReadIniString(kCordraft, cordraftHistoryKey(i + 1), QString());
    s.CordraftPageUnitsInchs = ReadIniBool(kCordraft, QStringLiteral("Page Units Inchs"), true);
    s.CordraftEntityMenu = ReadIniInteger(kCordraft, QStringLiteral("Entity Menu"), 1);
    s.CordraftProgramMenu = ReadIniInteger(kCordraft, QStringLiteral("Program Menu"), 3);
    s.CordraftPreview = ReadIniBool(kCordraft, QStringLiteral("Preview"), true);
    s.CordraftAlignmentSnapMargin = ReadIniFloat(kCordraft, QStringLiteral("Alignment Snap Margin"), 0.0);
    s.CordraftPreviewEnabled = ReadIniBool(kCordraft, QStringLiteral("Preview Enabled"), true);
    s.CordraftPreviewLeft = ReadIniInteger(kCordraft, QStringLiteral("Preview Left"), 0);
    s.CordraftPreviewTop = ReadIniInteger(kCordraft, QStringLiteral("Preview Top"), 0);
    // The preview takes a quarter of the monitor in each direction by default, independent of the
    // main window's size.
    s.CordraftPreviewWidth = ReadIniInteger(kCordraft, QStringLiteral("Preview Width"), monitor.cx / 4);
    s.CordraftPreviewHeight = ReadIniInteger(kCordraft, QStringLiteral("Preview Height"), monitor.cy / 4);
    s.CordraftPreviewZoom = ReadIniInteger(kCordraft, QStringLiteral("Preview Zoom"), 100);
    // This default and the next come from the main window's height, so the PROGRAM section has to
    // be read before this one. A height of 888 gives 222 for each.
    s.CordraftHeaderHeight = ReadIniInteger(kCordraft, QStringLiteral("Header Height"), s.ProgramHeight / 4);
    s.CordraftBodyHeight = ReadIniInteger(kCordraft, QStringLiteral("Body Height"), s.ProgramHeight / 4);
    s.CordraftToolPanelWidth = ReadIniInteger(kCordraft, QStringLiteral("Tool Panel Width"), 120);
    s.CordraftToolTextCentered = ReadIniBool(kCordraft, QStringLiteral("Tool Text Centered"), true);
    s.CordraftAllowUndo = ReadIniBool(kCordraft, QStringLiteral("Allow Undo"), true);
    s.CordraftUndoCount = ReadIniInteger(kCordraft, QStringLiteral("Undo Count"), 10);

    // HEADER + FOOTER
    s.Continuous = ReadIniBool(kHeaderFooter, QStringLiteral("Continuous"), false);
    s.Report = ReadIniBool(kHeaderFooter, QStringLiteral("Report"), false);
    // For these six fields an out-of-range number turns into 1, not 0, because readByte returns
    // the key's own default.
    s.HeaderPage1 = readByte(kHeaderFooter, QStringLiteral("Header Page 1"), 1);
    s.HeaderPage2 = readByte(kHeaderFooter, QStringLiteral("Header Page 2"), 1);
    s.HeaderPageLast = readByte(kHeaderFooter, QStringLiteral("Header Page Last"), 1);
    s.FooterPage1 = readByte(kHeaderFooter, QStringLiteral("Footer Page 1"), 1);
    s.FooterPage2 = readByte(kHeaderFooter, QStringLiteral("Footer Page 2"), 1);
    s.FooterPageLast = readByte(kHeaderFooter, QStringLiteral("Footer Page Last"), 1);

    // COMPILE
    s.CompileScale = readBoundedFloat(kCompile, QStringLiteral("Scale"), 50.0, kMinScale, kMaxScale);
    s.CompileScaleStyle = ReadIniInteger(kCompile, QStringLiteral("ScaleStyle"), 0);
    s.CompilePage1Units = ReadIniFloat(kCompile, QStringLiteral("Page1Units"), 100.0);
    s.CompileUnitInchs = ReadIniBool(kCompile, QStringLiteral("Unit Inchs"), true);
    // Scale, pattern density and header margin are the bounded values of this section. A refused
    // one is reported and replaced, so code that uses the record after a load finds them within
    // their limits.
    s.CompilePatternDensity =
        readBoundedFloat(kCompile, QStringLiteral("Pattern Density"), 1.0, kMinPatternDensity, kMaxPatternDensity);
    s.CompileNoPatternFill = ReadIniBool(kCompile, QStringLiteral("No Pattern Fill"), false);
    s.CompileHeaderMargin =
        readBoundedFloat(kCompile, QStringLiteral("Header Margin"), 0.25, kMinMarginInches, kMaxMarginInches);
    s.CompileEmbedPictures = ReadIniBool(kCompile, QStringLiteral("Embed Pictures"), true);
    s.CompileStartingPage = ReadIniInteger(kCompile, QStringLiteral("Starting Page"), 1);
    s.CompileBreakOnSpaces = ReadIniBool(kCompile, QStringLiteral("Break On Spaces"), true);
    s.CompileIgnoreSwappedDepth = ReadIniBool(kCompile, QStringLiteral("Ignore Swapped Depth"), false);
    s.CompileTopDepth = ReadIniFloat(kCompile, QStringLiteral("Top Depth"), 0.0);
    s.CompileBottomDepth = ReadIniFloat(kCompile, QStringLiteral("Bottom Depth"), -100.0);
    s.CompilePositiveDepth = ReadIniBool(kCompile, QStringLiteral("Positive Depth"), false);

    RestoreDecimalSeparator();
}

// Writes the record as it stands, without the limit checks of LoadSettings; a value out of bounds
// would be stored and then refused at the next load. Needs the file to be open.
void SaveSettings()
{
    // Same pairing as in LoadSettings: the separator is put back on the last line of the function.
    ForceDotDecimalSeparator();
    plat::IniFile& f = ini();
    // The object lives until the function returns, so all the writes below belong to one batch.
    plat::IniFile::DeferredWrites batch(f);
    const TLogEdRecord& s = gLogSettings;

    // The history goes through saveHistory instead of plain writes, since its entries are
    // renumbered and old leftovers cleared.
    saveHistory(kLogEdit, s.LogEditHistory, logEditHistoryKey);

    f.WriteInteger(kLogEdit, QStringLiteral("Pointer Font Size"), s.PointerFontSize);
    f.WriteString(kLogEdit, QStringLiteral("Pointer Font Name"), s.PointerFontName);
    f.WriteBool(kLogEdit, QStringLiteral("Drag Tabs"), s.DragTabs);
    f.WriteBool(kLogEdit, QStringLiteral("Auto Data Template"), s.AutoDataTemplate);
    f.WriteBool(kLogEdit, QStringLiteral("Reset Grid Position"), s.ResetGridPosition);
    f.WriteInteger(kLogEdit, QStringLiteral("Toolbar"), s.Toolbar);
    f.WriteInteger(kLogEdit, QStringLiteral("Text Edit Left"), s.TextEditLeft);
    f.WriteInteger(kLogEdit, QStringLiteral("Text Edit Top"), s.TextEditTop);
    f.WriteInteger(kLogEdit, QStringLiteral("Text Edit Width"), s.TextEditWidth);
    f.WriteInteger(kLogEdit, QStringLiteral("Text Edit Height"), s.TextEditHeight);
    f.WriteString(kLogEdit, QStringLiteral("Text Terminator"), s.TextTerminator);
    f.WriteInteger(kLogEdit, QStringLiteral("Keyword Left"), s.KeywordLeft);
    f.WriteInteger(kLogEdit, QStringLiteral("Keyword Top"), s.KeywordTop);
    f.WriteInteger(kLogEdit, QStringLiteral("Column Edit Left"), s.ColumnEditLeft);
    f.WriteInteger(kLogEdit, QStringLiteral("Column Edit Top"), s.ColumnEditTop);
    f.WriteBool(kLogEdit, QStringLiteral("Scroll Tabs"), s.ScrollTabs);
    f.WriteInteger(kLogEdit, QStringLiteral("Column Operator"), s.ColumnOperator);
    f.WriteFloat(kLogEdit, QStringLiteral("Column Constant"), s.ColumnConstant);
    f.WriteInteger(kLogEdit, QStringLiteral("Column Decimals"), s.ColumnDecimals);
    f.WriteBool(kLogEdit, QStringLiteral("Filter Low Pass"), s.FilterLowPass);
    f.WriteFloat(kLogEdit, QStringLiteral("Filter Low Pass Value"), s.FilterLowPassValue);
    f.WriteBool(kLogEdit, QStringLiteral("Filter High Pass"), s.FilterHighPass);
    f.WriteFloat(kLogEdit, QStringLiteral("Filter High Pass Value"), s.FilterHighPassValue);

    // Holds the default if the file's resolution was refused at load, so this write is what ends
    // the repeated warning.
    f.WriteInteger(kExport, QStringLiteral("Resolution"), s.ExportResolution);
    f.WriteInteger(kExport, QStringLiteral("Quality"), s.ExportQuality);
    // A one-byte field widens to an integer without loss, and readByte narrows it again at the
    // next load.
    f.WriteInteger(kExport, QStringLiteral("Pixel Format"), s.ExportPixelFormat);
    f.WriteBool(kExport, QStringLiteral("Auto HTML"), s.ExportAutoHTML);

    f.WriteBool(kLasImport, QStringLiteral("Include Setup"), s.LasIncludeSetup);
    f.WriteBool(kLasImport, QStringLiteral("Include Header"), s.LasIncludeHeader);
    f.WriteBool(kLasImport, QStringLiteral("Include Parameters"), s.LasIncludeParameters);
    f.WriteBool(kLasImport, QStringLiteral("Reverse Info"), s.LasReverseInfo);
    f.WriteInteger(kLasImport, QStringLiteral("Decimals"), s.LasDecimals);
    f.WriteFloat(kLasImport, QStringLiteral("Filter Top"), s.LasFilterTop);
    f.WriteFloat(kLasImport, QStringLiteral("Filter Base"), s.LasFilterBase);
    f.WriteBool(kLasImport, QStringLiteral("Convert Nulls"), s.LasConvertNulls);
    f.WriteFloat(kLasImport, QStringLiteral("Null Value"), s.LasNullValue);
    f.WriteString(kLasImport, QStringLiteral("Null Replace"), s.LasNullReplace);
    f.WriteInteger(kLasImport, QStringLiteral("Column Width"), s.LasColumnWidth);
    f.WriteBool(kLasImport, QStringLiteral("Fixed Column Width"), s.LasFixedColumnWidth);
    f.WriteBool(kLasImport, QStringLiteral("ASCII Format"), s.LasASCIIFormat);
    f.WriteBool(kLasImport, QStringLiteral("Closest Point"), s.LasClosestPoint);
    f.WriteString(kLasImport, QStringLiteral("Null Export"), s.LasNullExport);
    f.WriteInteger(kLasImport, QStringLiteral("Depth Decimals"), s.LasDepthDecimals);
    f.WriteFloat(kLasImport, QStringLiteral("Step"), s.LasStep);

    f.WriteBool(kXlsExport, QStringLiteral("Depth"), s.XlsDepth);

    f.WriteInteger(kPage, QStringLiteral("Orientation"), s.PageOrientation);
    // These are the sizes in use. Once stored, they take precedence over the printer's page at the
    // next load, even if another printer is chosen by then.
    f.WriteFloat(kPage, QStringLiteral("Height"), s.PageHeight);
    f.WriteFloat(kPage, QStringLiteral("Width"), s.PageWidth);

    // The paths include replacements made at load. The path of a file that was absent then is gone
    // from the settings after this.
    f.WriteString(kFiles, QStringLiteral("Format"), s.FilesFormat);
    f.WriteBool(kFiles, QStringLiteral("Format Read Only"), s.FilesFormatReadOnly);
    f.WriteString(kFiles, QStringLiteral("Key Words"), s.FilesKeyWords);
    f.WriteString(kFiles, QStringLiteral("Vector Patterns"), s.FilesVectorPatterns);
    f.WriteString(kFiles, QStringLiteral("Vector Symbols"), s.FilesVectorSymbols);
    f.WriteString(kFiles, QStringLiteral("Raster Symbols"), s.FilesRasterSymbols);
    f.WriteString(kFiles, QStringLiteral("Last Folder"), s.FilesLastFolder);

    f.WriteBool(kProgram, QStringLiteral("Maximized"), s.ProgramMaximized);
    f.WriteInteger(kProgram, QStringLiteral("Width"), s.ProgramWidth);
    f.WriteInteger(kProgram, QStringLiteral("Height"), s.ProgramHeight);
    // Left and Top are saved after any correction by BringOntoDesktop, so a window moved back onto
    // the desktop keeps its new place.
    f.WriteInteger(kProgram, QStringLiteral("Left"), s.ProgramLeft);
    f.WriteInteger(kProgram, QStringLiteral("Top"), s.ProgramTop);
    f.WriteInteger(kProgram, QStringLiteral("File Tree Width"), s.ProgramFileTreeWidth);
    f.WriteBool(kProgram, QStringLiteral("File Tree"), s.ProgramFileTree);
    f.WriteBool(kProgram, QStringLiteral("QW DB Positive"), s.ProgramQWDBPositive);
    f.WriteBool(kProgram, QStringLiteral("Updates"), s.ProgramUpdates);
    f.WriteBool(kProgram, QStringLiteral("Show Tutorial"), s.ProgramShowTutorial);
    f.WriteBool(kProgram, QStringLiteral("Save Prompt"), s.ProgramSavePrompt);
    f.WriteBool(kProgram, QStringLiteral("Show Hints"), s.ProgramShowHints);

    f.WriteBool(kCorscope, QStringLiteral("Maximized"), s.CorscopeMaximized);
    f.WriteInteger(kCorscope, QStringLiteral("Top"), s.CorscopeTop);
    f.WriteInteger(kCorscope, QStringLiteral("Left"), s.CorscopeLeft);
    f.WriteInteger(kCorscope, QStringLiteral("Width"), s.CorscopeWidth);
    f.WriteInteger(kCorscope, QStringLiteral("Height"), s.CorscopeHeight);
    f.WriteInteger(kCorscope, QStringLiteral("Custom Units Per Page"), s.CorscopeCustomUnitsPerPage);
    // Has to remain a float write, because LoadSettings reads this key as a float.
    f.WriteFloat(kCorscope, QStringLiteral("Units Per Page"), s.CorscopeUnitsPerPage);
    f.WriteBool(kCorscope, QStringLiteral("Black and White"), s.CorscopeBlackAndWhite);

    f.WriteInteger(kCordraft, QStringLiteral("Grid Size"), s.CordraftGridSize);
    f.WriteBool(kCordraft, QStringLiteral("Snap On"), s.CordraftSnapOn);
    f.WriteBool(kCordraft, QStringLiteral("Grid On"), s.CordraftGridOn);
    f.WriteBool(kCordraft, QStringLiteral("Page Units Inchs"), s.CordraftPageUnitsInchs);
    f.WriteInteger(kCordraft, QStringLiteral("Entity Menu"), s.CordraftEntityMenu);
    f.WriteInteger(kCordraft, QStringLiteral("Program Menu"), s.CordraftProgramMenu);
    f.WriteBool(kCordraft, QStringLiteral("Preview"), s.CordraftPreview);
    f.WriteFloat(kCordraft, QStringLiteral("Alignment Snap Margin"), s.CordraftAlignmentSnapMargin);
    f.WriteBool(kCordraft, QStringLiteral("Preview Enabled"), s.CordraftPreviewEnabled);
    f.WriteInteger(kCordraft, QStringLiteral("Preview Left"), s.CordraftPreviewLeft);
    f.WriteInteger(kCordraft, QStringLiteral("Preview Top"), s.CordraftPreviewTop);
    f.WriteInteger(kCordraft, QStringLiteral("Preview Width"), s.CordraftPreviewWidth);
    f.WriteInteger(kCordraft, QStringLiteral("Preview Height"), s.CordraftPreviewHeight);
    f.WriteInteger(kCordraft, QStringLiteral("Preview Zoom"), s.CordraftPreviewZoom);
    f.WriteInteger(kCordraft, QStringLiteral("Header Height"), s.CordraftHeaderHeight);
    f.WriteInteger(kCordraft, QStringLiteral("Body Height"), s.CordraftBodyHeight);
    f.WriteInteger(kCordraft, QStringLiteral("Tool Panel Width"), s.CordraftToolPanelWidth);
    f.WriteBool(kCordraft, QStringLiteral("Tool Text Centered"), s.CordraftToolTextCentered);
    f.WriteBool(kCordraft, QStringLiteral("Allow Undo"), s.CordraftAllowUndo);
    f.WriteInteger(kCordraft, QStringLiteral("Undo Count"), s.CordraftUndoCount);

    f.WriteBool(kHeaderFooter, QStringLiteral("Continuous"), s.Continuous);
    f.WriteBool(kHeaderFooter, QStringLiteral("Report"), s.Report);
    f.WriteInteger(kHeaderFooter, QStringLiteral("Header Page 1"), s.HeaderPage1);
    f.WriteInteger(kHeaderFooter, QStringLiteral("Header Page 2"), s.HeaderPage2);
    f.WriteInteger(kHeaderFooter, QStringLiteral("Header Page Last"), s.HeaderPageLast);
    f.WriteInteger(kHeaderFooter, QStringLiteral("Footer Page 1"), s.FooterPage1);
    f.WriteInteger(kHeaderFooter, QStringLiteral("Footer Page 2"), s.FooterPage2);
    f.WriteInteger(kHeaderFooter, QStringLiteral("Footer Page Last"), s.FooterPageLast);

    // Written with the rest of the record; the bounded values here are tested again at the next
    // load, so an edit of the file in between is caught there.
    f.WriteFloat(kCompile, QStringLiteral("Scale"), s.CompileScale);
    f.WriteInteger(kCompile, QStringLiteral("ScaleStyle"), s.CompileScaleStyle);
    f.WriteFloat(kCompile, QStringLiteral("Page1Units"), s.CompilePage1Units);
    f.WriteBool(kCompile, QStringLiteral("Unit Inchs"), s.CompileUnitInchs);
    f.WriteFloat(kCompile, QStringLiteral("Pattern Density"), s.CompilePatternDensity);
    f.WriteBool(kCompile, QStringLiteral("No Pattern Fill"), s.CompileNoPatternFill);
    f.WriteFloat(kCompile, QStringLiteral("Header Margin"), s.CompileHeaderMargin);
    f.WriteBool(kCompile, QStringLiteral("Embed Pictures"), s.CompileEmbedPictures);
    f.WriteInteger(kCompile, QStringLiteral("Starting Page"), s.CompileStartingPage);
    f.WriteBool(kCompile, QStringLiteral("Break On Spaces"), s.CompileBreakOnSpaces);
    f.WriteBool(kCompile, QStringLiteral("Ignore Swapped Depth"), s.CompileIgnoreSwappedDepth);
    f.WriteFloat(kCompile, QStringLiteral("Top Depth"), s.CompileTopDepth);
    f.WriteFloat(kCompile, QStringLiteral("Bottom Depth"), s.CompileBottomDepth);
    f.WriteBool(kCompile, QStringLiteral("Positive Depth"), s.CompilePositiveDepth);

    // Shares its section with the CORDRAFT keys written above, which is why its entries have a key
    // text of their own.
    saveHistory(kCordraft, s.CordraftHistory, cordraftHistoryKey);

    RestoreDecimalSeparator();
}

// Returns the name of an empty file that already exists on disk, so the caller opens it instead of
// creating it. The caller is expected to remove it when done.
QString MakeTempFileName()
{
    // Like the system's temporary names: a start number, then upward until a
    // name is free; the file is created exclusively, so two callers never
    // share one.
    const QString folder = gSystemFolder;
    // The upper limit is exclusive, so the start lies in 1 to 0xFFFF.
    quint32 start = QRandomGenerator::global()->bounded(1u, 0x10000u);
    for (quint32 k = 0; k < 0xFFFF; ++k) {
        // Wraps round past the top and leaves out 0. From start 0xFFFF, k = 0 gives 0xFFFF and k =
        // 1 gives 1, so 65535 turns try each number once.
        const quint32 n = ((start - 1 + k) % 0xFFFF) + 1; // 1..FFFF
        // Four hexadecimal digits with leading zeros, in capitals: number 26 gives "~Qn001A.TMP".
        const QString name = folder + QStringLiteral("~Qn") + QStringLiteral("%1").arg(n, 4, 16, QLatin1Char('0')).toUpper()
                             + QStringLiteral(".TMP");
        const QByteArray path = QFile::encodeName(name);
        // O_CREAT with O_EXCL makes the existence test and the creation one step, so a name taken
        // by another process fails with EEXIST. O_CLOEXEC keeps the descriptor out of programs
        // started meanwhile, and the mode 0666 is reduced by the process's umask.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            // An end that cannot wait for its owner removes it as well.
            plat::NoteTemporaryFile(name);
            return name;
        }
        // Only a taken name is worth another try. Other errors, such as a folder without write
        // permission, end the search at once. errno has to be read before another call can change
        // it.
        if (errno != EEXIST)
            break;
    }
    // Reached when the folder refused a file or when all 65535 names are taken; callers get an
    // exception, not an empty name.
    throw std::runtime_error(("Unable to create a temporary file in " + folder).toStdString());
}

// Only finds a free name and creates nothing, unlike MakeTempFileName. Until the caller creates
// the file, a second call with the same prefix returns the same name.
QString UniqueTempFileName(const QString& prefix)
{
    // At most four characters of the prefix are used, so "export" gives "expo1.tmp", or
    // "expo2.tmp" if that exists. Prefixes that agree in their first four characters share one
    // series of numbers.
    const QString head = gSystemFolder + prefix.left(4);
    for (qint64 n = 1;; ++n) {
        const QString name = head + QString::number(n) + QStringLiteral(".tmp");
        // Files, folders and other entries of that name all count as taken. A link whose target is
        // gone does not, since exists() follows links.
        if (!QFileInfo::exists(name))
            return name;
    }
}

// Returns true only when the sizes come from a printer. On false the structure is either filled
// with a default page or left as the caller passed it, so callers should preset it, as
// LoadSettings does.
bool GetPrinterPageSize(TPrinterPageSize& size)
{
    if (!plat::HasPrinter()) {
        ShowWarning(QStringLiteral("No default printer is selected or available.\r\nCorvane will use a default page size."));
        // The name field carries a text for the user here, so it cannot be used to look up a
        // printer. The sizes below are in inches, with the printable area half an inch smaller
        // than the sheet in each direction.
        size.printerName = QStringLiteral("No Printer Selected");
        size.physicalWidth = 8.5;
        size.physicalHeight = 11.0;
        size.printableWidth = 8.0;
        size.printableHeight = 10.5;
        return false;
    }
    plat::PrinterPageSize p;
    // No warning and no change to the structure: the caller's sizes stay in force.
    if (!plat::QueryPrinterPage(p))
        return false;
    // Copied field by field only after the query succeeded, so a failed one cannot leave a mixture
    // of old and new values.
    size.printerName = p.name;
    size.printableWidth = p.printableWidth;
    size.printableHeight = p.printableHeight;
    size.physicalWidth = p.physicalWidth;
    size.physicalHeight = p.physicalHeight;
    return true;
}

void SetPrinterOrientation(int orientation)
{
    // The plat:: qualifier is needed; without it the function would call itself.
    plat::SetPrinterOrientation(orientation);
}
