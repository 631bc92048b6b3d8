#pragma once
// The page-layout program's small routines: angle and bearing geometry, axis
// intervals, number text, reading tab-separated text files, message
// shortcuts, custom colours and the version text. Where a rule is the same
// as the shared foundation's routine of that name, the routine here calls it.

#include "platform/Gdi.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <cstdint>

namespace qw {

struct TPoint2D {
    double x = 0;
    double y = 0;
};
struct TPoint3D {
    double x = 0;
    double y = 0;
    double z = 0;
};
// (min x, min y, max x, max y)
struct TDoubleRect {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

constexpr double kFloatFailure = -1.7e308;

// Angles and bearings (compass degrees, clockwise from north = +y).
void NormalizeAngle360(double& a);
double CompassToRadians(double azimuth);
double Bearing(double east, double north);
double PointBearing(const TPoint2D& p1, const TPoint2D& p2);
void PolarToXY(double& x, double& y, double centreX, double centreY, double azimuth, double radius);
void PolarFromPoint(const TPoint2D& p, TPoint2D& q, double azimuth, double radius);
void RotatePointPair(double& X1, double& Y1, double& X2, double x1, double y1, double x2, double y2, double azimuth,
                     double& Y2);
// Foot of the perpendicular from (px, py) onto the line through the two
// points; true when it lies between them.
bool LineIntersection(double& X, double& Y, double x1, double y1, double x2, double y2, double px, double py);

// Distances and points.
double PointDistance(const TPoint2D& p1, const TPoint2D& p2);
double PointDistance3D(const TPoint3D& p1, const TPoint3D& p2);
void MidPoint(double& X, double& Y, double x1, double y1, double x2, double y2);
TPoint2D MakePoint2D(double x, double y);
TPoint3D MakePoint3D(double x, double y, double z);
void MakeDoubleRect(TDoubleRect& r, double x1, double y1, double x2, double y2);
// The 9-byte pen record of plot-file primitives: style byte, width int32,
// colour int32.
std::array<std::uint8_t, 9> MakePlotPen(plat::COLORREF color, std::int32_t width, std::uint8_t style);
void OrderPair(double& lo, double& hi, double a, double b);
void InitMinMax(double& min, double& max);
void UpdateMinMax(double& min, double& max, double v);

// Axis intervals.
void SnapRangeToInterval(double& min, double& max, double step);
int DecimalsForSpan(double a, double b);
void NiceIntervals(int divisions, double& minor, double& major, double a, double b);

// Number text (the user's separators).
QString IntToText(int n);
QString IntToThousands(int n);
void StripNumberText(QString& s);
void TextToIntStatus(const QString& s, int& value, int& status);
int TextToIntDef(const QString& s, int def);
bool TryTextToFloat(const QString& s, double& value);
double TextToFloatDef(const QString& s, double def);
void FormatNumber(int decimals, QString& text, double value);

// A text file read character by character.
class TTextFileCursor {
public:
    explicit TTextFileCursor(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    char Next() { return m_bytes[m_pos++]; }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};
void SkipToNextLine(TTextFileCursor& file, bool& atEnd);
void ReadTabField(TTextFileCursor& file, QString& field, bool& endOfLine, bool& endOfFile);

// Message shortcuts through the message routine.
void ShowError(const QString& text);
void ShowInfo(const QString& text);
void ShowWarning(const QString& text);
// Empty when a file a dialog names is there and can be read (a regular
// file the user may read); else why not, naming the file. A name that
// names nothing is left to the dialog's own message.
QString FileCannotBeRead(const QString& file);

QString ProgramFolder();

// Custom colours of the colour dialog: 16 colours, kept in "CustColor.Txt"
// as lines "ColorA=" .. "ColorP=" with six hexadecimal digits.
using TCustomColors = std::array<plat::COLORREF, 16>;
// White where the file names no colour. A file that is there but cannot be
// read (not a regular file, one without end, one the user may not read)
// gives white all the same and, in `refusal`, why, naming it: it is then
// never written over.
TCustomColors ReadCustomColors(const QString& fileName, QString* refusal = nullptr);
bool WriteCustomColors(const QString& fileName, const TCustomColors& colors, QString* error = nullptr);
QString CustomColorsFile(); // "CustColor.Txt" in the current folder
// The colour dialog (in its own file with the widgets); the initial colour
// on cancel.
plat::COLORREF PickColor(plat::COLORREF initial);

// "year.month.day" without leading zeros.
QString DateToVersionText(const QDate& date);
// The version text: set at start-up from the program file's date.
QString& gVersionText();
void InitVersionText();

} // namespace qw
