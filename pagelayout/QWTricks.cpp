/*
 * Gathers helpers for angles, plane geometry, number text, tabbed text files and small settings
 * files. Angles are compass azimuths in degrees, clockwise from north with y growing northward;
 * CompassToRadians turns them into the mathematical angle that the polar and rotation helpers use.
 * Several functions just forward to global ones of the same name. Reading an integer goes through
 * StripNumberText and TextToIntStatus, so an empty or unreadable text ends as a status or a
 * default.
 */
#include "pagelayout/QWTricks.h"

#include "foundation/Messages.h"
#include "foundation/Utils.h"
#include "platform/FileRead.h"
#include "platform/Folders.h"
#include "platform/Numeric.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "platform/UserLocale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace qw {

// The leading :: is needed: without it the function would call itself without end.
void NormalizeAngle360(double& a) { ::NormalizeAngle360(a); }

double CompassToRadians(double azimuth)
{
    NormalizeAngle360(azimuth);
    // Azimuth 0 gives pi / 2 and 90 gives 0; 270 gives -pi, which sine and cosine take as well.
    return (90 - azimuth) * 0.017453292519943295769;
}

double Bearing(double east, double north)
{
    // The axes are settled first, as a zero north would divide by zero below; two equal points get
    // bearing 0.
    if (east == 0 && north == 0)
        return 0;
    if (north == 0)
        return east > 0 ? 90 : 270;
    if (east == 0)
        return north > 0 ? 0 : 180;
    // Absolute values give an angle from the north-south axis, which is then placed by quadrant:
    // east 1, north -1 gives 45 and so 180 - 45 = 135; east -1, north 1 gives 360 - 45 = 315.
    const double e = std::atan(std::fabs(east / north)) * 57.2957795131;
    if (north > 0)
        return east > 0 ? e : 360 - e;
    return east > 0 ? 180 - e : 180 + e;
}

double PointBearing(const TPoint2D& p1, const TPoint2D& p2) { return Bearing(p2.x - p1.x, p2.y - p1.y); }

void PolarToXY(double& x, double& y, double centreX, double centreY, double azimuth, double radius)
{
    const double t = CompassToRadians(azimuth);
    x = std::cos(t) * radius + centreX;
    y = std::sin(t) * radius + centreY;
}

void PolarFromPoint(const TPoint2D& p, TPoint2D& q, double azimuth, double radius)
{
    // The centre goes in by value, so p and q may be the same point. Azimuth 90 with radius 10
    // lands 10 east of it.
    PolarToXY(q.x, q.y, p.x, p.y, azimuth, radius);
}

void RotatePointPair(double& X1, double& Y1, double& X2, double x1, double y1, double x2, double y2, double azimuth,
                     double& Y2)
{
    // Both points turn about the origin by 90 - azimuth degrees counterclockwise: azimuth 90
    // leaves them, azimuth 0 takes (1, 0) to (0, 1). Mind the parameter order, in which Y2 comes
    // last, after the inputs.
    const double t = CompassToRadians(azimuth);
    const double c = std::cos(t), s = std::sin(t);
    X1 = x1 * c - y1 * s;
    Y1 = y1 * c + x1 * s;
    X2 = x2 * c - y2 * s;
    Y2 = y2 * c + x2 * s;
}

namespace {
bool Between(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }
} // namespace

// Finds the foot of the perpendicular from (px, py) on the line through the other two points and
// returns whether it lies between them. For (0, 0) to (10, 10) and the point (0, 10), s is 1, p
// about -1 and b2 about 10, giving about (5, 5) and true. A false result may still come with X and
// Y set, to a foot beyond the ends.
bool LineIntersection(double& X, double& Y, double x1, double y1, double x2, double y2, double px, double py)
{
    // An upright line has no finite slope, and for a level one the perpendicular has none, so both
    // are answered directly.
    if (x1 == x2) {
        X = x1;
        Y = py;
        return Between(Y, y1, y2);
    }
    if (y1 == y2) {
        X = px;
        Y = y1;
        return Between(X, x1, x2);
    }
    const double s = (y2 - y1) / (x2 - x1);
    const double b1 = y1 - s * x1;
    // 1.5708 is a right angle in radians, rounded, so p is very nearly -1 / s.
    const double p = std::tan(std::atan(s) - 1.5708);
    const double b2 = py - p * px;
    if (s == p)
        return false;
    X = (b2 - b1) / (s - p);
    Y = p * X + b2;
    return Between(X, x1, x2);
}

double PointDistance(const TPoint2D& p1, const TPoint2D& p2)
{
    const double d = std::fabs((p2.x - p1.x) * (p2.x - p1.x) + (p2.y - p1.y) * (p2.y - p1.y));
    return d == 0 ? 0 : std::sqrt(d);
}

double PointDistance3D(const TPoint3D& p1, const TPoint3D& p2)
{
    const double d = std::fabs((p2.x - p1.x) * (p2.x - p1.x) + (p2.y - p1.y) * (p2.y - p1.y) +
                               (p2.z - p1.z) * (p2.z - p1.z));
    return d == 0 ? 0 : std::sqrt(d);
}

void MidPoint(double& X, double& Y, double x1, double y1, double x2, double y2)
{
    X = (x1 + x2) * 0.5;
    Y = (y1 + y2) * 0.5;
}

TPoint2D MakePoint2D(double x, double y) { return TPoint2D{x, y}; }
TPoint3D MakePoint3D(double x, double y, double z) { return TPoint3D{x, y, z}; }

void MakeDoubleRect(TDoubleRect& r, double x1, double y1, double x2, double y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    r = TDoubleRect{x1, y1, x2, y2};
}

std::array<std::uint8_t, 9> MakePlotPen(plat::COLORREF color, std::int32_t width, std::uint8_t style)
{
    // Style goes to byte 0, width to 1 to 4 and colour to 5 to 8, lowest byte first: width 258
    // gives 2, 1, 0, 0.
    std::array<std::uint8_t, 9> p{};
    p[0] = style;
    for (int i = 0; i < 4; ++i) {
        p[std::size_t(1 + i)] = std::uint8_t((std::uint32_t(width) >> (8 * i)) & 0xFF);
        p[std::size_t(5 + i)] = std::uint8_t((color >> (8 * i)) & 0xFF);
    }
    return p;
}

void OrderPair(double& lo, double& hi, double a, double b)
{
    lo = a < b ? a : b;
    hi = a < b ? b : a;
}

void InitMinMax(double& min, double& max) { ::InitMinMax(min, max); }
void UpdateMinMax(double& min, double& max, double v) { ::UpdateMinMax(min, max, v); }

void SnapRangeToInterval(double& min, double& max, double step) { ::SnapRangeToInterval(min, max, step); }
int DecimalsForSpan(double a, double b) { return ::DecimalsForSpan(a, b); }

void NiceIntervals(int divisions, double& minor, double& major, double a, double b)
{
    const NiceIntervalPair p = ::NiceIntervals(divisions, a, b);
    minor = p.minor;
    major = p.major;
}

QString IntToText(int n) { return QString::number(n); }
QString IntToThousands(int n) { return ::IntToThousandsText(n); }

// Where the comma groups digits, 1,234 becomes 1234. The caller's own string is changed, so
// TextToIntStatus passes a copy.
void StripNumberText(QString& s)
{
    s.remove(plat::UserLocale::current().thousandsSeparator);
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\t'));
}

// status is 0 on success and -1 for an empty or unreadable text, where value becomes 0 and does
// not keep its old content.
void TextToIntStatus(const QString& s, int& value, int& status)
{
    status = 0;
    QString t = s;
    StripNumberText(t);
    int v = 0;
    if (t.isEmpty() || !plat::TextToInt(t, v)) {
        value = 0;
        status = -1;
        return;
    }
    value = v;
}

int TextToIntDef(const QString& s, int def)
{
    int v = 0, status = 0;
    TextToIntStatus(s, v, status);
    return status == 0 ? v : def;
}

bool TryTextToFloat(const QString& s, double& value) { return ::TryTextToFloat(s, value); }
double TextToFloatDef(const QString& s, double def) { return ::TextToFloatDef(s, def); }

void FormatNumber(int decimals, QString& text, double value)
{
    const plat::UserLocale& loc = plat::UserLocale::current();
    if (!std::isfinite(value)) {
        text = plat::FloatToText(value);
        return;
    }
    if (decimals > 18) {
        // "%.6e": one digit, six decimals, a signed exponent of three digits.
        QString e = QString::number(value, 'e', 6);
        const int at = int(e.indexOf(QLatin1Char('e')));
        const QString mant = e.left(at);
        const int exp = plat::TextToIntOr(e.mid(at + 1), 0);
        text = mant + QStringLiteral("E") + (exp < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
               QStringLiteral("%1").arg(std::abs(exp), 3, 10, QLatin1Char('0'));
        text.replace(QLatin1Char('.'), loc.decimalSeparator);
        return;
    }
    const int d = std::max(0, decimals);
    // The absolute value is formatted so that the grouping below counts digits alone; the sign is
    // put in front afterwards.
    QString fixed = plat::FloatToFixed(std::fabs(value), d);
    const int dot = int(fixed.indexOf(QLatin1Char('.')));
    QString intPart = dot < 0 ? fixed : fixed.left(dot);
    const QString frac = dot < 0 ? QString() : fixed.mid(dot + 1);
    // Going from the right keeps the positions further left valid: 1234567 is split at 4, then at
    // 1. The test i > 0 keeps a separator off the front of 123.
    for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
        intPart.insert(i, loc.thousandsSeparator);
    // A value that rounds to zero loses its sign: -0.001 with 2 decimals gives 0.0, not -0.0.
    const bool negative =
        value < 0 && std::any_of(fixed.begin(), fixed.end(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
    text = (negative ? QStringLiteral("-") : QString()) + intPart;
    if (d > 0) {
        text += loc.decimalSeparator + frac;
        // Trailing zeros go but one decimal stays: 2.50 becomes 2.5 and 2.00 becomes 2.0. With 0
        // decimals this is skipped, so 100 keeps its zeros.
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(loc.decimalSeparator))
            text += QLatin1Char('0');
    }
}

// The character after a carriage return is taken as its line feed without a look. atEnd is set
// only when the cursor already starts at the end and is never cleared, so the caller must set it
// to false beforehand.
void SkipToNextLine(TTextFileCursor& file, bool& atEnd)
{
    if (file.AtEnd()) {
        atEnd = true;
        return;
    }
    while (!file.AtEnd()) {
        if (file.Next() == '\r') {
            if (!file.AtEnd())
                file.Next();
            return;
        }
    }
}

void ReadTabField(TTextFileCursor& file, QString& field, bool& endOfLine, bool& endOfFile)
{
    field.clear();
    QByteArray bytes;
    endOfLine = endOfFile = false;
    while (true) {
        if (file.AtEnd()) {
            endOfLine = endOfFile = true;
            break;
        }
        const char c = file.Next();
        if (c == '\t')
            break;
        if (c == '\r') {
            endOfLine = true;
            if (!file.AtEnd())
                file.Next();
            // Testing here lets a line break that closes the file report both ends at once, so the
            // caller need not read an empty extra line to find out.
            endOfFile = file.AtEnd();
            break;
        }
        if (file.AtEnd()) {
            endOfLine = endOfFile = true;
            break;
        }
        bytes.append(c);
    }
    field = plat::FromWindows1252(bytes);
}

void ShowError(const QString& text) { ShowNotifier(nkError, text); }
void ShowInfo(const QString& text) { ShowNotifier(nkInformation, text); }
void ShowWarning(const QString& text) { ShowNotifier(nkWarning, text); }

QString ProgramFolder() { return plat::ProgramFolder(); }

// Built from the current folder at each call, so the answer changes when the process changes
// folder.
QString CustomColorsFile() { return QDir::currentPath() + QStringLiteral("/CustColor.Txt"); }

TCustomColors ReadCustomColors(const QString& fileName, QString* refusal)
{
    TCustomColors colors;
    colors.fill(plat::clWhite);
    QStringList lines;
    if (QString why; !plat::ReadTextLines(fileName, lines, plat::kSettingsRead, &why)) {
        // A file that is not there yet is no refusal: its colours are white.
        const QFileInfo info(fileName);
        // exists() is false for a link whose target is gone, so links are asked for separately to
        // have that reported too.
        if (refusal && (info.exists() || info.isSymLink()))
            *refusal = why;
        return colors;
    }
    for (const QString& line : lines) {
        // ColorC=0000FF sets entry 2 to 255; the letters run from A to P. Lines of another form
        // are skipped, and a colour without a valid line stays white.
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq != 6 || !line.startsWith(QLatin1String("Color"), Qt::CaseInsensitive))
            continue;
        const int k = line.at(5).toUpper().unicode() - 'A';
        unsigned v = 0;
        if (k >= 0 && k < 16 && plat::TextToUInt(line.mid(eq + 1), v, 16))
            colors[std::size_t(k)] = plat::COLORREF(v & 0xFFFFFF);
    }
    return colors;
}

bool WriteCustomColors(const QString& fileName, const TCustomColors& colors, QString* error)
{
    QStringList lines;
    // Writes the form ReadCustomColors takes, padded with zeros to six hexadecimal digits.
    for (int k = 0; k < 16; ++k)
        lines << QStringLiteral("Color%1=%2").arg(QChar('A' + k)).arg(colors[std::size_t(k)], 6, 16, QLatin1Char('0'));
    return plat::WriteTextLines(fileName, lines, error);
}

QString DateToVersionText(const QDate& date)
{
    return QStringLiteral("%1.%2.%3").arg(date.year()).arg(date.month()).arg(date.day());
}

// The text is empty until InitVersionText has run.
QString& gVersionText()
{
    static QString text;
    return text;
}

void InitVersionText()
{
    // applicationFilePath needs an application object; without one, or without the file, today's
    // date is used.
    const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QFileInfo info(exe);
    gVersionText() = DateToVersionText(info.exists() ? info.lastModified().date() : QDate::currentDate());
}

} // namespace qw

namespace qw {

// An empty answer means either readable or not there, so a caller that needs the file must test
// for its existence separately.
QString FileCannotBeRead(const QString& file)
{
    if (file.isEmpty() || !QFileInfo::exists(file))
        return {};
    QFile f(file);
    QString why;
    return plat::OpenRegularFile(f, &why) ? QString() : why;
}

} // namespace qw
