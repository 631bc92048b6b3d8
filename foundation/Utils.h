#pragma once
// Small routines every part of the programs calls: axis intervals and label
// decimals, angle and point geometry, number text, missing-value markers,
// file copying with checks, programs and files started through the desktop,
// the program's version, and the designer's item font. None of them needs a
// widget; the window helpers are in foundation/ui/WindowUtils.h.

#include <QString>

#include <array>
#include <functional>
#include <stdexcept>

#include "platform/Gdi.h"
#include "platform/ReadLimits.h"

// ---------------------------------------------------------------------------
// Missing values and min/max scans

// The "no value" marker of data columns.
constexpr double gMissingValue = -1.7e308;
// A scan starts with these; values below kMinMaxIgnoreBelow are not scanned.
constexpr double kMinMaxStartMinimum = 1e27;
constexpr double kMinMaxStartMaximum = -1e27;
constexpr double kMinMaxIgnoreBelow = -9.99999e26;

// Any value that is not 0 and whose magnitude is at least 1e308.
bool IsMissingValue(double v);
void InitMinMax(double& minimum, double& maximum);
// Ignores values below -9.99999e26 (and NaN); otherwise widens the pair.
void UpdateMinMax(double& minimum, double& maximum, double value);

// ---------------------------------------------------------------------------
// Axis intervals and label decimals

struct NiceIntervalPair {
    double minor = 1;
    double major = 1;
};
// Minor and major axis intervals for n divisions of the span a..b.
NiceIntervalPair NiceIntervals(int divisions, double a, double b);
// Widens minimum and maximum outward to whole multiples of the interval.
void SnapRangeToInterval(double& minimum, double& maximum, double interval);
// Decimals for labels of the span |a - b|: 6 for no span, 0 above 1000,
// 1 above 100, ... at most 19.
int DecimalsForSpan(double a, double b);

// ---------------------------------------------------------------------------
// Number text

// Fixed notation with n decimals, ',' grouping of the integer part for values
// of at least 1000 (none for negative values), trailing zeros and a trailing
// '.' dropped: (2, 1234567.5) -> "1,234,567.5".
QString FormatThousands(int decimals, double x);
// General form with p significant digits, up to 15 exponent-free: p is
// Round(log10|x|) + 1 for |x| >= 1, else 0, held within 2..18.
QString FloatToSignificantText(double x);
// General form ("1.5", "10", "1.2E-5") with at most `precision` significant
// digits; scientific when the exponent reaches the precision or is below -4.
QString FloatToGeneralText(double x, int precision);
QString IntToText(int v);
// Decimal text with the user's thousands separator; negative values get none.
QString IntToThousandsText(int v);
// A number the user typed (a field, a cell), by plat::UserLocale's rule for
// typed numbers: no group separators, a lone '.' or ',' is the decimal point.
// On failure: false and gMissingValue.
bool TryTextToFloat(const QString& text, double& value);
// A whole number the user typed, by the same rule (sign and digits only).
bool TryTextToInt(const QString& text, int& value);
double TextToFloatDef(const QString& text, double defaultValue);
// 10 to the power x, as e^(x ln 10).
float Pow10(float x);

// ---------------------------------------------------------------------------
// Text and values

// A vector symbol reference: index, optionally "\" and a colour. Colour is 0
// unless given; an empty text returns false leaving index alone; an index
// that is not a number gives -1 and false.
bool ParseSymbolRef(const QString& text, int& index, plat::COLORREF& colour);
// The text before the first delimiter (all of it when there is none); the
// text keeps what follows the delimiter.
QString CutToken(QString& text, QChar delimiter);
bool TextEquals(const QString& a, const QString& b);
void SwapInt(int& a, int& b);
void SwapIntValues(int& a, int& b);
void SwapDouble(double& a, double& b);
void SwapDoubleValues(double& a, double& b);
// value 1 when distance 1 is 0, value 2 when distance 2 is 0, else the
// inverse-square-distance weighted mean (0 when the weights sum to 0).
double InverseDistanceBlend(double value1, double value2, double distance1, double distance2);

// ---------------------------------------------------------------------------
// Geometry (degrees unless said; bearings clockwise from north)

// Brings the angle into 0..360 (360 stays 360). NaN and infinity are left.
void NormalizeAngle360(double& angle);
double CompassToRadians(double bearing);
// Direction of the vector (x, y) in degrees 0..360, rounded to 6 decimals.
double AzimuthDegrees(double y, double x);
void PolarToXY(double centreX, double centreY, double bearing, double radius, double& x, double& y);
void RotatePointPair(double& x1, double& y1, double& x2, double& y2, double bearing);
double PointDistance(double x1, double y1, double x2, double y2);
double TriangleArea(double x1, double y1, double x2, double y2, double x3, double y3);
bool PointInTriangle(double x1, double y1, double x2, double y2, double x3, double y3, double px, double py);
// The placeholder curve body columns draw in the designer.
std::array<plat::Point, 12> MakeSamplePoints(const plat::Rect& rect, bool fromLeft);

// Where a dialog goes beside a control of the main window: the control's
// top-left on the screen and its width, the dialog's size; uses the program's
// screen (plat::Screen).
plat::Point DialogPositionBeside(plat::Point controlTopLeft, int controlWidth, int dialogWidth, int dialogHeight);

// ---------------------------------------------------------------------------
// Files, programs and system

// A text from a file (a borehole's name) as a file name: the part behind
// the last '/' or '\\', without control characters and " * : < > ? |, and
// without blanks around it and dots at its end (so "." and ".." give
// nothing), cut to 200 bytes of UTF-8. Empty when nothing is left.
QString FileNameFromText(const QString& text);
// folder + separator + name [+ "_" + suffix] + "." + extension, with the
// characters " & ' * / : < > \ | dropped from name, suffix and extension.
QString BuildSafeFileName(const QString& folder, const QString& name, const QString& suffix, const QString& extension);
// Copies source over target through the one writer; problems are reported
// through the message routine. A target the writer refuses (read-only, a
// device, a pipe) is named and kept; the old target stays whole until the
// copy is complete. At most the limit of what is copied is read; a larger
// source is refused by name.
void CopyFileChecked(const QString& source, const QString& target, const plat::ReadLimit& limit);
// Deletes the file when it exists; a failure is a warning (number 1085).
void DeleteFileChecked(const QString& file);
// True when the file exists and its owner may not write it.
bool IsReadOnlyFile(const QString& file);

struct TFileVersion {
    QString text;   // "7.0.0.0"; empty when there is none
    int major = -1; // -1: no file; -2: the file carries no version
    int minor = 0;
    int release = 0;
    int build = 0;
};
// The version of a program file: the running program's own version (the
// application version, four numbers); other files carry none.
TFileVersion GetFileVersionText(const QString& file, bool quiet);

// The running program's folder, with a trailing '/'.
QString GetProgramFolder();
// The system folder line of the execution log: the user's home folder, with a
// trailing '/'.
QString GetWindowsFolder();
// Special folders by their classic identifiers (5 documents, 0 or 16 desktop,
// 26 application data, 28 local application data, 39 pictures, 13 music,
// 14 videos, 32 cache); empty for any other.
QString GetSpecialFolder(int folderId);

// Opens a file with its default application; problems are reported with
// ShowError (the classic shell result texts).
void ShellOpenFile(const QString& file, int showCommand = 1);
void ShellLoadFile(const QString& file, bool minimise);
// Replaces the desktop opener (tests); an empty function restores it. The
// opener returns false when the file could not be opened.
void SetShellOpener(std::function<bool(const QString& file)> opener);
// Opens a file with the desktop's program for it (or the opener tests set);
// false when nothing opened it.
bool OpenFileWithDesktop(const QString& file);

class ProcessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Starts a command line as a new process of its own, in folder (the
// caller's when empty), and returns at once: the program never waits on
// what it starts. A failure to start throws ProcessError
// "Create Process Error #n: \r\n<message>".
void StartProcess(const QString& commandLine, const QString& folder);
// StartProcess in the caller's folder; a failure is shown as a warning.
void RunCommand(const QString& commandLine);
void RunProgramWithParameter(const QString& program, const QString& parameter);

// Whether the computer is online; true when it cannot be told.
bool IsInternetConnected();
// True once the clipboard can be used; while it cannot, asks Retry/Abort.
bool OpenClipboardWithRetry();

// ---------------------------------------------------------------------------
// The designer's item font: the font new design items get.

enum TItemFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TItemFont {
    QString name = QStringLiteral("Arial"); // at most 32 characters
    int size = 10;                          // points
    unsigned style = 0;                     // TItemFontStyle flags
    plat::COLORREF color = plat::clBlack;
    friend bool operator==(const TItemFont&, const TItemFont&) = default;
};

extern TItemFont gItemFont;
// Gives the font the name, size, style and colour of gItemFont.
void ApplyItemFont(TItemFont& font);
// Copies the font into gItemFont (the name cut to 32 characters).
void StoreItemFont(const TItemFont& font);
