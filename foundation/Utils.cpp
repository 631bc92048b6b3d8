/*
 * Gives the rest of the program its shared helpers: scans and axis scaling for numbers, text to
 * and from numbers, plane geometry, file names, and the starting of files and programs. Most are
 * plain functions that work on their arguments alone. Two pieces of state outlive a call: the item
 * font, and the replaceable opener through which the functions that open files with the desktop
 * pass. Axis work usually runs in steps: a scan is started, fed value by value, and its range then
 * snapped to an interval. Process starting throws at the lowest level, and the command helpers
 * above it turn that into a warning.
 */
#include "foundation/Utils.h"

#include "foundation/Messages.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/Responder.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"
#include "platform/UserLocale.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkInformation>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

#include <cerrno>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstring>
#include <utility>

// Starts with the defaults of TItemFont. StoreItemFont replaces it and ApplyItemFont hands it out,
// so both work on this one copy.
TItemFont gItemFont;

// ---------------------------------------------------------------------------
// Missing values and min/max scans

bool IsMissingValue(double v)
{
    // The magnitude is compared, so the negative marker and both infinities count as missing. A
    // NaN fails the comparison and does not count as missing.
    return v != 0.0 && std::fabs(v) >= 1e308;
}

void InitMinMax(double& minimum, double& maximum)
{
    // The pair starts crossed, minimum above maximum, so the first ordinary value becomes both
    // ends. If no value is accepted the pair stays crossed, which tells an empty scan from a real
    // range.
    minimum = kMinMaxStartMinimum;
    maximum = kMinMaxStartMaximum;
}

// The marker gMissingValue lies far below the ignore limit, so missing entries drop out here
// without a call to IsMissingValue.
void UpdateMinMax(double& minimum, double& maximum, double value)
{
    // A NaN would otherwise pass the "not at least the minimum" test and
    // poison the scan.
    if (std::isnan(value) || value < kMinMaxIgnoreBelow)
        return;
    // The two tests are independent, with no else between them: the first value of a scan has to
    // set the minimum and the maximum.
    if (!(value >= minimum))
        minimum = value;
    if (value > maximum)
        maximum = value;
}

// ---------------------------------------------------------------------------
// Axis intervals and label decimals

namespace {
// One line of the interval table: a step greater than above takes this minor and major. The rows
// must stay in falling order of above, because the search stops at the first one that fits.
struct IntervalRow {
    long double above;
    double minor;
    double major;
};

// Thresholds are long double so that the small decimal ones (0.2 and below)
// are nearer their true values than any double: a step of the double 0.1 is
// above the threshold 0.1.
constexpr IntervalRow kIntervalRows[] = {
    {500000.0L, 1000000, 5000000}, {250000.0L, 500000, 2000000}, {200000.0L, 250000, 1000000},
    {100000.0L, 200000, 1000000},  {50000.0L, 100000, 500000},   {25000.0L, 50000, 200000},
    {20000.0L, 25000, 100000},     {10000.0L, 20000, 100000},    {5000.0L, 10000, 50000},
    {2500.0L, 5000, 20000},        {2000.0L, 2500, 10000},       {1000.0L, 2000, 10000},
    {500.0L, 1000, 5000},          {250.0L, 500, 2000},          {200.0L, 250, 1000},
    {100.0L, 200, 1000},           {50.0L, 100, 500},            {25.0L, 50, 200},
    {20.0L, 25, 100},              {10.0L, 20, 100},             {5.0L, 10, 50},
    {2.0L, 5, 25},                 {1.0L, 2, 10},                {0.5L, 1, 5},
    {0.25L, 0.5, 2},               {0.2L, 0.25, 1},              {0.1L, 0.2, 1},
    {0.05L, 0.1, 0.5},             {0.025L, 0.05, 0.25},         {0.02L, 0.025, 0.1},
    {0.01L, 0.02, 0.1},            {0.005L, 0.01, 0.05},         {0.0025L, 0.005, 0.025},
    {0.002L, 0.0025, 0.01},        {0.001L, 0.002, 0.01},        {0.0005L, 0.001, 0.005},
    {0.00025L, 0.0005, 0.002},     {0.0002L, 0.00025, 0.001},    {0.0001L, 0.0002, 0.001},
};
} // namespace

// Divides the span into raw steps and rounds the step up to a tidy one from the table. For 5
// divisions of 0..100 the step is 20; it is not above the threshold 20, so the row for 10 is taken
// and gives minor 20, major 100. A step equal to a threshold thus keeps its own size.
NiceIntervalPair NiceIntervals(int divisions, double a, double b)
{
    NiceIntervalPair r;
    // With no divisions there is nothing to divide by, and the pair keeps its defaults of 1 and 1.
    if (divisions == 0)
        return r;
    double step = std::fabs(a - b) / divisions;
    // Equal ends, or a negative number of divisions, also end up here. A step of 1 then finds the
    // row for 0.5: minor 1, major 5.
    if (!(step >= 1e-8)) // also a NaN span
        step = 1;
    // These values remain when no row fits, that is for steps of 0.0001 and less: the raw step
    // itself and five times it.
    r.minor = step;
    r.major = 5 * step;
    for (const IntervalRow& row : kIntervalRows) {
        if (static_cast<long double>(step) > row.above) {
            r.minor = row.minor;
            r.major = row.major;
            break;
        }
    }
    return r;
}

// Moves the minimum down and the maximum up to multiples of the interval. With 3..27 and an
// interval of 10 the minimum becomes 0; 2.7 intervals are rounded up to 3 and the maximum becomes
// 30.
void SnapRangeToInterval(double& minimum, double& maximum, double interval)
{
    // A zero interval would divide by zero, and an infinite or NaN input has no multiple to snap
    // to, so the range is left as it was.
    if (interval == 0 || !std::isfinite(interval) || !std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    // A negative interval would walk the wrong way for ever.
    interval = std::fabs(interval);
    // Kept apart because the upper end is counted from the new minimum but must still cover the
    // maximum that came in.
    const double oldMax = maximum;
    // trunc rounds towards zero, so a negative minimum first lands too high: -3 with an interval
    // of 10 gives 0, and the loop below steps it down to -10.
    double m = std::trunc(minimum / interval) * interval;
    // A few steps settle the rounding of the product; an interval too fine
    // for the values (below their precision, or cancelled out near 0) would
    // step for ever, so the steps are counted and the value kept instead.
    constexpr int kMostSteps = 64;
    for (int i = 0; m > minimum && i < kMostSteps; ++i)
        m -= interval;
    // If the steps did not get below the original minimum, that minimum is kept, so the range
    // never loses its lower end.
    if (m > minimum)
        m = minimum;
    minimum = m;
    // Whole intervals up from the new minimum, counted rather than stepped so
    // a wide range with a fine interval cannot hang.
    double v = m;
    // A maximum at or below the snapped minimum skips this block, and both ends come out equal.
    if (v < oldMax) {
        const double k = std::ceil((oldMax - m) / interval);
        v = m + k * interval;
        // Rounding in the division can make ceil count one interval too many; it is taken back
        // when the maximum is still covered without it.
        if (v - interval >= oldMax)
            v -= interval;
        for (int i = 0; v < oldMax && i < kMostSteps; ++i)
            v += interval;
        // The last resort for an interval too fine to move v: the old maximum is used unsnapped
        // rather than cut off.
        if (v < oldMax)
            v = oldMax;
    }
    maximum = v;
}

int DecimalsForSpan(double a, double b)
{
    // Each tenfold drop of the span adds a decimal. A span of 50 is not above 1000 or 100 but is
    // above 10, so it gets 2; exactly 1000 gets 1. A NaN is never above the divisor and runs to
    // the cap of 19.
    const double d = std::fabs(a - b);
    if (d == 0)
        return 6;
    double divisor = 1000;
    int decimals = 0;
    while (decimals < 19 && !(d > divisor)) {
        divisor /= 10;
        ++decimals;
    }
    return decimals;
}

// ---------------------------------------------------------------------------
// Number text

QString FormatThousands(int decimals, double x)
{
    if (!std::isfinite(x))
        return plat::FloatToText(x);
    if (decimals < 0)
        decimals = 0;
    QString text = plat::FloatToFixed(x, decimals);
    // Gives the text a '.' to split at, as it has with decimals. The added part is not copied to
    // the result when decimals is 0.
    if (decimals == 0)
        text += QStringLiteral(".0");
    const int dot = int(text.indexOf(QLatin1Char('.')));
    QString intPart = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot);
    if (x >= 0) {
        // Each count includes the separators already inserted.
        static const double kAt[] = {1e3, 1e6, 1e9, 1e12, 1e15};
        static const int kBefore[] = {3, 7, 11, 15, 19};
        for (int i = 0; i < 5; ++i) {
            // Groups are cut from the right, and each pass allows for the commas already in place:
            // 1234567 becomes 1234,567 with 3 characters kept behind the comma, then 1,234,567
            // with 7.
            if (x >= kAt[i] && intPart.size() > kBefore[i])
                intPart.insert(intPart.size() - kBefore[i], QLatin1Char(','));
        }
    }
    QString out = intPart;
    // Zeros are stripped only where there is a fraction. Without this condition a plain 100 at 0
    // decimals would shrink to 1. The '.' stops the loop, so 100.00 becomes "100." and loses the
    // point afterwards.
    if (decimals > 0) {
        out += fraction;
        while (out.endsWith(QLatin1Char('0')))
            out.chop(1);
    }
    if (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out;
}

// Lets snprintf round to the wanted digits in scientific form, then takes digits and exponent
// apart and places the point itself. 1234.5 at 6 digits prints as 1.23450e+03, leaves the digits
// 12345 with exponent 3, and becomes 1234.5.
QString FloatToGeneralText(double x, int precision)
{
    if (!std::isfinite(x))
        return plat::FloatToText(x);
    if (x == 0)
        return QStringLiteral("0");
    if (precision < 1)
        precision = 1;
    // With at most 18 digits the sign, point and exponent also fit well within the 64 characters
    // of the buffer.
    if (precision > 18)
        precision = 18;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, x);
    QString s = QString::fromLatin1(buf);
    const bool neg = s.startsWith(QLatin1Char('-'));
    if (neg)
        s.remove(0, 1);
    const int e = int(s.indexOf(QLatin1Char('e')));
    // The exponent is read after rounding, so a carry is already in it: 9.99 at 2 digits prints as
    // 1.0e+01 and comes out as 10, not as a one-digit number.
    const int exponent = plat::TextToIntOr(s.mid(e + 1), 0);
    QString digits = s.left(e);
    digits.remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString out;
    if (exponent >= precision || exponent < -4) {
        out = digits.left(1);
        if (digits.size() > 1)
            out += QLatin1Char('.') + digits.mid(1);
        out += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent < 0) {
        // An exponent of -4 with the digits 12 needs three zeros after the point: 0.00012.
        out = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else if (digits.size() <= exponent + 1) {
        // All digits lie before the point, so the zeros trimmed above are put back: digits 12 with
        // exponent 3 give 1200.
        out = digits + QString(exponent + 1 - int(digits.size()), QLatin1Char('0'));
    } else {
        out = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
    }
    return neg ? QLatin1Char('-') + out : out;
}

QString FloatToSignificantText(double x)
{
    int p = 0;
    const double ax = std::fabs(x);
    // The logarithm is rounded, not cut, so the upper part of each decade gets one digit more:
    // 123.4 has the logarithm 2.09 and gets 3 digits, "123", while 456.7 has 2.66 and gets 4,
    // "456.7". Values below 1 fall to the minimum of 2 digits.
    if (std::isfinite(x) && ax >= 1)
        p = plat::RoundHalfEven(std::log10(ax)) + 1;
    if (p < 2)
        p = 2;
    if (p > 18)
        p = 18;
    return FloatToGeneralText(x, p);
}

QString IntToText(int v)
{
    return QString::number(v);
}

QString IntToThousandsText(int v)
{
    if (v < 0)
        return QString::number(v);
    QString s = plat::IntToThousandsText(v);
    const QChar sep = plat::UserLocale::current().thousandsSeparator;
    if (sep != QLatin1Char(','))
        s.replace(QLatin1Char(','), sep);
    return s;
}

bool TryTextToFloat(const QString& text, double& value)
{
    // What the user typed, by the one rule of number fields: a lone '.' or
    // ',' is the decimal point and nothing is read as a group separator, so
    // "1,5" is one and a half, never fifteen.
    double v = 0;
    // Parsed into a local first, so the caller's value ends up as either the full number or the
    // missing marker, whatever the parser leaves behind.
    if (plat::UserLocale::current().parseTyped(text, v)) {
        value = v;
        return true;
    }
    value = gMissingValue;
    return false;
}

bool TryTextToInt(const QString& text, int& value)
{
    // Unlike TryTextToFloat, no marker is stored on failure; callers should go by the result.
    return plat::UserLocale::current().parseTypedInt(text, value);
}

double TextToFloatDef(const QString& text, double defaultValue)
{
    double v = 0;
    return TryTextToFloat(text, v) ? v : defaultValue;
}

float Pow10(float x)
{
    // Worked out in double and narrowed only at the end, so the rounding to float happens once.
    return static_cast<float>(std::exp(static_cast<double>(x) * std::log(10.0)));
}

// ---------------------------------------------------------------------------
// Text and values

bool ParseSymbolRef(const QString& text, int& index, plat::COLORREF& colour)
{
    // Set before any test, so a colour from an earlier call cannot survive. "12\255" gives index
    // 12 and colour 255.
    colour = 0;
    if (text.isEmpty())
        return false;
    QString rest = text;
    const int slash = int(rest.indexOf(QLatin1Char('\\')));
    if (slash >= 0) {
        int c = 0;
        // A colour that is not a number is passed over: it stays 0, and the result depends on the
        // index alone. Conversely, a valid colour is stored even when the index turns out bad.
        if (plat::TextToInt(rest.mid(slash + 1), c))
            colour = static_cast<plat::COLORREF>(c);
        rest.truncate(slash);
    }
    int i = 0;
    if (plat::TextToInt(rest, i)) {
        index = i;
        return true;
    }
    index = -1;
    return false;
}

QString CutToken(QString& text, QChar delimiter)
{
    // Called repeatedly, this walks a list: "a;b;c" returns "a" and leaves "b;c". Neighbouring
    // delimiters give empty tokens. A delimiter at the very end leaves an empty text, just as the
    // last token does, so a loop that stops on empty text does not see a final empty token.
    const int at = int(text.indexOf(delimiter));
    if (at < 0)
        return std::exchange(text, QString());
    QString token = text.left(at);
    text.remove(0, at + 1);
    return token;
}

bool TextEquals(const QString& a, const QString& b)
{
    // Upper and lower case count as equal; the user's locale plays no part in this comparison.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void SwapInt(int& a, int& b) { std::swap(a, b); }
void SwapIntValues(int& a, int& b) { std::swap(a, b); }
void SwapDouble(double& a, double& b) { std::swap(a, b); }
void SwapDoubleValues(double& a, double& b) { std::swap(a, b); }

double InverseDistanceBlend(double value1, double value2, double distance1, double distance2)
{
    // A zero distance would divide by zero below. When both are zero the first value wins.
    if (distance1 == 0)
        return value1;
    if (distance2 == 0)
        return value2;
    // The nearer value weighs more by the square of the distance: values 10 and 20 at distances 1
    // and 2 weigh 1 and 0.25, which gives 15 / 1.25 = 12.
    const double w1 = 1 / (distance1 * distance1);
    const double w2 = 1 / (distance2 * distance2);
    const double divisor = w1 + w2;
    // Reached when both distances are so large that their squares overflow and both weights become
    // 0.
    if (divisor == 0)
        return 0;
    return (value1 * w1 + value2 * w2) / divisor;
}

// ---------------------------------------------------------------------------
// Geometry

void NormalizeAngle360(double& angle)
{
    // Taking 360 from infinity leaves infinity, so the loop below would never end.
    if (!std::isfinite(angle))
        return;
    // Far-off angles are brought near first, so the loops stay short.
    if (std::fabs(angle) > 360.0 * 1024)
        angle = std::fmod(angle, 360.0);
    while (angle > 360)
        angle -= 360;
    while (angle < 0)
        angle += 360;
}

double CompassToRadians(double bearing)
{
    // The bearing is a copy, so normalising it does not touch the caller's angle. The result turns
    // counter-clockwise from the x axis, as cos and sin expect: bearing 90 gives 0 and bearing 0
    // gives half of pi.
    NormalizeAngle360(bearing);
    return (90 - bearing) * std::numbers::pi / 180;
}

// Takes y before x, as atan2 does, and measures counter-clockwise from the x axis, so the result
// is not a compass bearing and must not be passed on as one.
double AzimuthDegrees(double y, double x)
{
    // The vertical directions are answered exactly, and the zero vector, which has no direction,
    // gives 0.
    if (x == 0) {
        if (y == 0)
            return 0;
        return y > 0 ? 90 : 270;
    }
    double deg = std::atan2(y, x) * 180 / std::numbers::pi;
    // Rounding comes before the wrap: a direction a hair below 0 rounds to 0 and stays there
    // instead of turning into 360. The result is therefore always below 360 for finite input.
    deg = std::nearbyint(deg * 1e6) / 1e6; // halves to even
    if (deg < 0)
        deg += 360;
    return deg == 0 ? 0.0 : deg; // no negative zero
}

void PolarToXY(double centreX, double centreY, double bearing, double radius, double& x, double& y)
{
    const double t = CompassToRadians(bearing);
    x = centreX + radius * std::cos(t);
    y = centreY + radius * std::sin(t);
}

// Turns both points about the origin by 90 - bearing degrees counter-clockwise. A bearing of 90
// leaves them in place; a bearing of 0 takes (1, 0) to (0, 1), within rounding.
void RotatePointPair(double& x1, double& y1, double& x2, double& y2, double bearing)
{
    const double t = CompassToRadians(bearing);
    const double c = std::cos(t);
    const double s = std::sin(t);
    // Both new coordinates need both old ones, so they are held in locals until all four are
    // worked out.
    const double nx1 = x1 * c - y1 * s, ny1 = y1 * c + x1 * s;
    const double nx2 = x2 * c - y2 * s, ny2 = y2 * c + x2 * s;
    x1 = nx1;
    y1 = ny1;
    x2 = nx2;
    y2 = ny2;
}

double PointDistance(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double sum = std::fabs(dx * dx + dy * dy);
    return sum == 0 ? 0.0 : std::sqrt(sum);
}

double TriangleArea(double x1, double y1, double x2, double y2, double x3, double y3)
{
    const double a = PointDistance(x1, y1, x2, y2);
    const double b = PointDistance(x2, y2, x3, y3);
    const double c = PointDistance(x3, y3, x1, y1);
    // Heron's formula from the side lengths: sides 3, 4 and 5 have the half perimeter 6, and 6 * 3
    // * 2 * 1 = 36 gives the area 6.
    const double s = (a + b + c) / 2;
    const double t = s * (s - a) * (s - b) * (s - c);
    // For points nearly in line, rounding can push the product below 0; it then counts as no area,
    // where the root would give a NaN.
    return t > 0 ? std::sqrt(t) : 0.0;
}

bool PointInTriangle(double x1, double y1, double x2, double y2, double x3, double y3, double px, double py)
{
    const double area = TriangleArea(x1, y1, x2, y2, x3, y3);
    // Points in line enclose nothing, and the relative test below would divide by this area.
    if (area == 0)
        return false;
    // The point forms a triangle with each side. Inside or on an edge the three areas add up to
    // the whole; outside they exceed it. The tolerance of 0.1 percent absorbs rounding and also
    // accepts points just beyond an edge.
    const double parts = TriangleArea(px, py, x1, y1, x3, y3) + TriangleArea(px, py, x2, y2, x3, y3)
                         + TriangleArea(px, py, x1, y1, x2, y2);
    return std::fabs(area - parts) / area < 0.001;
}

std::array<plat::Point, 12> MakeSamplePoints(const plat::Rect& rect, bool fromLeft)
{
    // Horizontal places in tenths of the width; 0 stands for the edge chosen by fromLeft, which is
    // where the curve starts and ends. In a width of 200 the entry 5 lies 100 from the left.
    static const int kTenths[12] = {0, 2, 3, 5, 3, 6, 8, 9, 7, 3, 2, 0};
    // Distances down from the top, fixed whatever the height. The two -1 entries are not used,
    // since the last two points sit on the bottom edge.
    static const int kOffset[12] = {0, 20, 40, 60, 80, 100, 120, 140, 160, 180, -1, -1};
    std::array<plat::Point, 12> pts{};
    // Widened so that neither the difference of extreme coordinates nor its product with the
    // tenths overflows an int.
    const long long width = static_cast<long long>(rect.right) - rect.left;
    for (int i = 0; i < 12; ++i) {
        plat::Point& p = pts[size_t(i)];
        if (kTenths[i] > 0)
            p.x = int(rect.left + kTenths[i] * width / 10);
        else
            p.x = fromLeft ? rect.left : rect.right;
        if (i == 0)
            p.y = rect.top;
        else if (i >= 10)
            p.y = rect.bottom;
        else
            p.y = rect.top + kOffset[i];
    }
    return pts;
}

plat::Point DialogPositionBeside(plat::Point controlTopLeft, int controlWidth, int dialogWidth, int dialogHeight)
{
    const int margin = plat::Screen::pixelsPerInch() / 2;
    // Worked out on the primary monitor, from its top-left corner.
    const plat::Rect primary = plat::Screen::primaryRect();
    const plat::Size screen{primary.width(), primary.height()};
    plat::Point pos;
    pos.y = primary.top + (screen.cy - dialogHeight) / 2;
    // The first choice is right of the control with half an inch between. On a 1920 wide screen at
    // 96 pixels per inch, a control at 100 with width 200 puts the dialog at 348.
    int x = controlTopLeft.x - primary.left + controlWidth + margin;
    if (x + dialogWidth >= screen.cx) {
        // No room on the right, so the dialog goes directly against the control's left side; when
        // that comes too near the screen edge it is centred instead.
        x = controlTopLeft.x - primary.left - dialogWidth;
        if (x - margin <= 0)
            x = (screen.cx - dialogWidth) / 2;
    }
    if (x < margin)
        x = margin;
    // Applied after the left limit and so stronger: a dialog too wide for both margins keeps its
    // right edge on the screen and gives way on the left.
    if (x + dialogWidth + margin > screen.cx)
        x = screen.cx - margin - dialogWidth;
    pos.x = primary.left + x;
    return pos;
}

// ---------------------------------------------------------------------------
// Files, programs and system

namespace {
// Drops both folder separators, so a cleaned part cannot lead into another folder. Characters are
// removed, not replaced, so "A/1" and "A1" become the same name.
QString StripUnsafe(QString s)
{
    static const QString kDropped = QStringLiteral("&'*/:<>\\|\"");
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (!kDropped.contains(c))
            out += c;
    }
    return out;
}

QString WithTrailingSeparator(const QString& folder)
{
    // An empty folder stays empty; a separator added to it would turn a relative name into one at
    // the root.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// Holds the replacement opener in a local static, made at first use, and returns a reference so
// that SetShellOpener can assign through it. While it is empty the desktop is used.
std::function<bool(const QString&)>& ShellOpener()
{
    static std::function<bool(const QString&)> opener;
    return opener;
}

bool OpenWithDesktop(const QString& file)
{
    if (ShellOpener())
        return ShellOpener()(file);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}
} // namespace

QString FileNameFromText(const QString& text)
{
    // The last part behind either folder separator.
    const qsizetype slash = std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    static const QString kDropped = QStringLiteral("\"*:<>?|");
    QString out;
    out.reserve(text.size() - slash - 1);
    for (qsizetype i = slash + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!kDropped.contains(c) && c.unicode() >= 0x20 && c.unicode() != 0x7f)
            out += c;
    }
    // A file name holds at most 255 bytes; the program adds its extension.
    out.truncate(200);
    // The cut above counts UTF-16 units, this one bytes: 150 letters of two bytes each pass the
    // first and are shortened here to 100.
    while (out.toUtf8().size() > 200)
        out.chop(1);
    // Trimming has to follow the cut, which may leave a blank or a dot at the new end.
    out = out.trimmed();
    // Trailing dots and blanks are dropped by some file systems.
    while (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

// Cleans each part by itself and then joins them: folder "logs", name "A/1", suffix "top" and
// extension ".txt" give "logs/A1_top.txt". The folder is not cleaned, as its separators are
// needed.
QString BuildSafeFileName(const QString& folder, const QString& name, const QString& suffix, const QString& extension)
{
    QString file = StripUnsafe(name);
    if (!suffix.trimmed().isEmpty())
        file += QLatin1Char('_') + StripUnsafe(suffix);
    const QString ext = StripUnsafe(extension);
    // Callers pass the extension with or without its dot.
    if (!ext.startsWith(QLatin1Char('.')))
        file += QLatin1Char('.');
    file += ext;
    // A name of dots alone would name the folder or its parent.
    bool onlyDots = true;
    for (QChar c : file)
        onlyDots = onlyDots && c == QLatin1Char('.');
    // An empty name with an empty extension arrives here as "." and becomes "_.".
    if (onlyDots)
        file.prepend(QLatin1Char('_'));
    return WithTrailingSeparator(folder) + file;
}

void DeleteFileChecked(const QString& file)
{
    QFileInfo fi(file);
    // exists() follows a link, so a link whose target is gone looks absent; the second test lets
    // it be deleted all the same.
    if (!fi.exists() && !fi.isSymLink())
        return;
    if (std::remove(QFile::encodeName(file).constData()) == 0)
        return;
    // Read at once, before the calls that build the message can change errno.
    const int code = errno;
    ShowWarningNumber(QStringLiteral("Unable to delete \"") + file + QStringLiteral("\" file (I/O Error #")
                          + IntToThousandsText(code) + QStringLiteral(")."),
                      1085);
}

void CopyFileChecked(const QString& source, const QString& target, const plat::ReadLimit& limit)
{
    // isFile is also false for a folder, so a folder given as source ends with this warning too.
    if (!QFileInfo(source).isFile()) {
        ShowWarning(QStringLiteral("No source: Unable to copy ") + source + QStringLiteral(" file to ") + target
                    + QStringLiteral(".  ") + source + QStringLiteral(" file does not exist."));
        return;
    }
    auto fail = [&](const QString& why) {
        ShowWarning(QStringLiteral("CopyFile Error: Unable to copy ") + source + QStringLiteral(" to ") + target
                    + QStringLiteral(". ") + why);
    };
    // The copy is written beside the target and renamed over it when whole,
    // so a failed copy leaves the old target as it was (also when source and
    // target are the same file). The copy passes the writer's checks as
    // every other file written: a read-only target, or a link to one, is
    // refused by name and kept. At most the limit of what is copied is read.
    if (QString why; !plat::CopyRegularFile(source, target, limit, &why)) {
        fail(why);
        return;
    }
}

bool IsReadOnlyFile(const QString& file)
{
    QFileInfo fi(file);
    // Reads the owner's permission bit only; for a file of another user it does not tell whether
    // this process may write.
    return fi.exists() && !(fi.permissions() & QFileDevice::WriteOwner);
}

TFileVersion GetFileVersionText(const QString& file, bool quiet)
{
    TFileVersion v;
    if (file.isEmpty() || !QFileInfo::exists(file))
        return v;
    v.major = 0;
    const QString self = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // Canonical paths resolve links, so the program is recognised when it is named through one.
    // Without an application object self is empty and no file matches.
    const bool isSelf = !self.isEmpty() && QFileInfo(file).canonicalFilePath() == QFileInfo(self).canonicalFilePath();
    if (!isSelf) {
        v.major = -2;
        // The path is filled in last, so a percent sign and digit within it are not taken for a
        // placeholder.
        if (!quiet)
            ShowError(QStringLiteral("WIN ERROR %1: failure getting version size for %2.").arg(0).arg(file));
        return v;
    }
    QString app = QCoreApplication::applicationVersion();
    if (app.isEmpty())
        app = QStringLiteral("7.0");
    const QStringList parts = app.split(QLatin1Char('.'));
    int n[4] = {0, 0, 0, 0};
    // Missing parts stay 0, so "7.0" reads as 7.0.0.0. Each number is held to 16 bits: 65537 would
    // come out as 1.
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        n[i] = plat::TextToIntOr(parts[i], 0) & 0xFFFF;
    v.major = n[0];
    v.minor = n[1];
    v.release = n[2];
    v.build = n[3];
    v.text = QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
    return v;
}

QString GetProgramFolder()
{
    return WithTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString GetWindowsFolder()
{
    return WithTrailingSeparator(QDir::homePath());
}

QString GetSpecialFolder(int folderId)
{
    QStandardPaths::StandardLocation loc;
    switch (folderId) {
    case 5: loc = QStandardPaths::DocumentsLocation; break;
    case 0:
    case 16: loc = QStandardPaths::DesktopLocation; break;
    case 26: loc = QStandardPaths::GenericConfigLocation; break;
    case 28: loc = QStandardPaths::GenericDataLocation; break;
    case 39: loc = QStandardPaths::PicturesLocation; break;
    case 13: loc = QStandardPaths::MusicLocation; break;
    case 14: loc = QStandardPaths::MoviesLocation; break;
    case 32: loc = QStandardPaths::GenericCacheLocation; break;
    default: return QString();
    }
    // Only names the place; the folder may not exist yet, and a caller that writes there has to
    // create it.
    return QStandardPaths::writableLocation(loc);
}

bool OpenFileWithDesktop(const QString& file)
{
    return OpenWithDesktop(file);
}

void SetShellOpener(std::function<bool(const QString& file)> opener)
{
    ShellOpener() = std::move(opener);
}

void ShellOpenFile(const QString& file, int showCommand)
{
    if (!QFileInfo::exists(file)) {
        // The folder is looked up only to word the warning: a missing folder is told apart from a
        // missing file.
        const QString folder = QFileInfo(file).absolutePath();
        ShowWarning((QDir(folder).exists() ? QStringLiteral("File not found. File = ")
                                           : QStringLiteral("File path not found. File = ")) +
                    file);
        return;
    }
    if (!QFileInfo(file).isReadable()) {
        ShowWarning(QStringLiteral("File access denied. File = ") + file);
        return;
    }
    // Existence and read access were checked above, so a failure at this point is put down to the
    // file association.
    if (!OpenWithDesktop(file))
        ShowWarning(QStringLiteral("Invalid or missing file association. File = ") + file);
}

void ShellLoadFile(const QString& file, bool minimise)
{
    // Listing windows needs a GUI application; in a console program this step is left out.
    if (minimise && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible())
                w->showMinimized();
    }
    if (!QFileInfo::exists(file) || !OpenWithDesktop(file))
        ShowWarning(QStringLiteral("Unable to load \"") + file + QLatin1Char('"'));
}

void StartProcess(const QString& commandLine, const QString& folder)
{
    QStringList args = QProcess::splitCommand(commandLine);
    // Always throws, so the code after each check can rely on it having passed; takeFirst, for
    // one, needs a list that is not empty.
    auto raise = [](int code, const QString& message) {
        throw ProcessError(QStringLiteral("Create Process Error #%1: \r\n%2").arg(code).arg(message).toStdString());
    };
    if (args.isEmpty())
        raise(ENOENT, QString::fromLocal8Bit(std::strerror(ENOENT)));
    const QString program = args.takeFirst();
    // A name with a '/' is taken as a path and must be a file; a bare name is searched for along
    // PATH.
    const QString found = program.contains(QLatin1Char('/')) ? (QFileInfo(program).isFile() ? program : QString())
                                                             : QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        raise(ENOENT, QString::fromLocal8Bit(std::strerror(ENOENT)));
    if (!QFileInfo(found).isExecutable())
        raise(EACCES, QString::fromLocal8Bit(std::strerror(EACCES)));
    QProcess p;
    p.setProgram(found);
    p.setArguments(args);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    // The started program is a program of its own: it holds none of this
    // one's channels (a program left running would keep a pipe the one who
    // started this program reads open after this program ended).
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    // Here the number in the message is a QProcess error code, whereas the checks above report
    // errno values.
    if (!p.startDetached())
        raise(int(p.error()), p.errorString());
}

void RunCommand(const QString& commandLine)
{
    try {
        StartProcess(commandLine, QString());
    } catch (const std::exception& e) {
        // Nothing thrown as a standard exception leaves this function; callers learn of a failure
        // only through the warning.
        ShowWarning(QString::fromStdString(e.what()));
    }
}

void RunProgramWithParameter(const QString& program, const QString& parameter)
{
    // A program path holding blanks is quoted so it stays one word.
    QString p = program;
    if (p.contains(QLatin1Char(' ')) && !p.startsWith(QLatin1Char('"')))
        p = QLatin1Char('"') + p + QLatin1Char('"');
    // The parameter is added without quotes, so blanks in it separate several arguments.
    RunCommand(p + QLatin1Char(' ') + parameter);
}

bool IsInternetConnected()
{
    // The instance exists only once a backend is loaded, so loading is tried on the first call and
    // skipped afterwards.
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true; // no way to tell
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return true;
    if (!info->supports(QNetworkInformation::Feature::Reachability))
        return false;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Online:
    case QNetworkInformation::Reachability::Unknown: return true;
    // A connection that reaches only the local network or site counts as not online.
    default: return false;
    }
}

bool OpenClipboardWithRetry()
{
    for (;;) {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::clipboard())
            return true;
        const plat::Answer a = plat::Ask(plat::MessageKind::Warning, QString(),
                                         QStringLiteral("The clipboard is in use by another application.\r\n\r\n"
                                                        "Do you want to retry or abort?"),
                                         plat::ansAbort | plat::ansRetry, plat::ansAbort);
        // Any answer but Retry gives up; Retry goes round and tests again, with no limit on the
        // rounds.
        if (a != plat::ansRetry)
            return false;
    }
}

// ---------------------------------------------------------------------------
// Item font

void ApplyItemFont(TItemFont& font)
{
    font = gItemFont;
}

void StoreItemFont(const TItemFont& font)
{
    gItemFont = font;
    // The stored copy is cut, not the caller's font, so after a longer name the two no longer
    // compare equal.
    gItemFont.name.truncate(32);
}
