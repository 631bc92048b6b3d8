/*
 * Draws the value grid and the depth grid of a column placeholder and keeps their settings as XML.
 * Both Draw methods take the same path: they stop at once when plot is off, ask DrawRefusal
 * whether the settings can be drawn, pass the answer to Report, and put their lines on the canvas
 * through DrawGridLine. The last refusal is remembered in m_reported, which is mutable because
 * drawing is const.
 */
#include "design/ColumnGrids.h"

#include "design/ItemDrawing.h"
#include "design/PaintLog.h"
#include "foundation/StyledLines.h"
#include "foundation/XmlNodes.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"

#include <cmath>

namespace {

int Round(double v)
{
    return plat::RoundHalfEven(v);
}

// A column may be painted many times, so a refusal is logged when it differs from the last one. An
// empty refusal is stored too, so the same problem is logged again if it comes back after a good
// draw.
void Report(QString& reported, const QString& refusal)
{
    if (refusal != reported) {
        reported = refusal;
        if (!refusal.isEmpty())
            LogPaintProblem(refusal);
    }
}

} // namespace

void DrawGridLine(plat::Canvas& canvas, const TPenRecord& pen, int x1, int y1, int x2, int y2)
{
    if (IsWideStyledPen(pen)) {
        // Wide dashes are drawn point by point, as the compiled log draws them.
        const plat::Pen oldPen = canvas.pen();
        const plat::Brush oldBrush = canvas.brush();
        int phase = 0;
        DrawStyledLine(x1, y1, x2, y2, std::max(y1, y2), phase, canvas, pen.style, pen.color, pen.width);
        canvas.setBrush(oldBrush);
        canvas.setPen(oldPen);
        return;
    }
    plat::Pen p;
    p.style = pen.style;
    p.color = pen.color;
    p.width = pen.width;
    const plat::Pen old = canvas.setPen(p);
    canvas.moveTo(x1, y1);
    canvas.lineTo(x2, y2);
    canvas.setPen(old);
}

// ---------------------------------------------------------------------------

THorzGrid::THorzGrid()
{
    majorPen = MakePen(0, 0, 0);
    minorPen = MakePen(2, 0, 0);
}

QString THorzGrid::DrawRefusal(int width, double leftValue, double rightValue) const
{
    if (!plot)
        return {};
    if (linear) {
        if (double(minorCount) > kMaxGridLines || double(majorCount) > kMaxGridLines)
            return QStringLiteral("The value grid has too many lines to draw (%1 minor, %2 major divisions).")
                .arg(minorCount).arg(majorCount);
        return {};
    }
    // The negated comparisons also refuse a value that is not a number, which would slip through a
    // plain test for <= 0.
    if (!(leftValue > 0) || !(rightValue > 0) || !std::isfinite(leftValue) || !std::isfinite(rightValue))
        return QStringLiteral("A logarithmic value grid needs scale values above 0 (%1 to %2).")
            .arg(plat::FloatToText(leftValue), plat::FloatToText(rightValue));
    // A decade takes one major and eight minor lines, and one more line closes the grid: 1 to 1000
    // makes 3 * 9 + 1 = 28.
    const double decades = std::fabs(std::log10(rightValue) - std::log10(leftValue));
    if (decades * 9 + 1 > kMaxGridLines)
        return QStringLiteral("The value grid has too many lines to draw (%1 decades).").arg(plat::FloatToText(decades));
    return {};
}

bool THorzGrid::Draw(const plat::Rect& rect, plat::Canvas& canvas, double leftValue, double rightValue) const
{
    if (!plot)
        return true;
    const int L = rect.left, R = rect.right, T = rect.top, B = rect.bottom;
    const int W = R - L;
    const QString refusal = DrawRefusal(W, leftValue, rightValue);
    Report(m_reported, refusal);
    if (!refusal.isEmpty())
        return false;

    if (linear) {
        const int n = minorCount;
        const int m = majorCount;
        if (n > 0) {
            const double minorStep = double(W) / n;
            const double majorStep = m > 0 ? double(W) / m : double(W);
            // Tracks the major line that x is compared with. A minor line on the same pixel column
            // gives way to the major one: with W 100, 10 minor and 5 major divisions, minor lines
            // land at 10, 30, 50, 70 and 90, major lines at 20, 40, 60 and 80. The loops leave out
            // both column edges.
            double running = majorStep;
            for (int i = 1; i <= n - 1; ++i) {
                const int x = L + Round(i * minorStep);
                // A zero-width column never advances; the loop ends at R.
                while (L + Round(running) <= R && L + Round(running) < x && majorStep > 0)
                    running += majorStep;
                if (x == L + Round(running))
                    continue;
                DrawGridLine(canvas, minorPen, x, T, x, B);
            }
        }
        if (m > 0)
            for (int i = 1; i <= m - 1; ++i) {
                const int x = L + Round(double(i) * W / m);
                DrawGridLine(canvas, majorPen, x, T, x, B);
            }
        return true;
    }

    // The span is rounded to whole decades spread over the full width, so 1 to 5 (about 0.7) is
    // drawn as one decade. 1 to 3 (about 0.48) rounds to none, which draws nothing but is not a
    // refusal.
    const int d = std::abs(Round(std::log10(rightValue) - std::log10(leftValue)));
    if (d == 0)
        return true;
    const double e = std::fabs(double(W)) / d;
    const bool fromLeft = rightValue > leftValue;
    // Distances are measured from the side with the smaller value, so a reversed scale gives the
    // mirror image. For 1 to 1000 and W 300, e is 100 and the line for 2 lies 30 pixels from that
    // side.
    auto at = [&](double pos) { return fromLeft ? L + Round(pos) : R - Round(pos); };
    for (int i = 0; i <= d; ++i) {
        const int x = at(i * e);
        DrawGridLine(canvas, majorPen, x, T, x, B);
        if (i < d)
            for (int j = 2; j <= 9; ++j) {
                const int xm = at((i + std::log10(double(j))) * e);
                DrawGridLine(canvas, minorPen, xm, T, xm, B);
            }
    }
    return true;
}

void THorzGrid::SaveToXML(QDomElement& entity) const
{
    QDomElement g = XmlAddChild(entity, QStringLiteral("HORZGRID"));
    XmlAddBool(g, QStringLiteral("PLOT"), plot);
    XmlAddInt(g, QStringLiteral("MIN"), minorCount);
    XmlAddInt(g, QStringLiteral("MAJ"), majorCount);
    QDomElement maj = XmlAddChild(g, QStringLiteral("MAJPEN"));
    WriteXmlPen(majorPen, maj);
    QDomElement min = XmlAddChild(g, QStringLiteral("MINPEN"));
    WriteXmlPen(minorPen, min);
    XmlAddBool(g, QStringLiteral("LINEAR"), linear);
}

// A child that is absent leaves its member as it was, and unlisted names are skipped. A new
// setting needs the same name here and in SaveToXML.
void THorzGrid::LoadFromXML(const QDomElement& grid)
{
    for (const QDomElement& c : XmlChildElements(grid)) {
        if (XmlNameIs(c, u"PLOT"))
            plot = XmlTextToBool(c.text());
        else if (XmlNameIs(c, u"MIN"))
            minorCount = XmlTextToInt(c.text());
        else if (XmlNameIs(c, u"MAJ"))
            majorCount = XmlTextToInt(c.text());
        else if (XmlNameIs(c, u"MAJPEN"))
            ReadXmlPen(c, majorPen);
        else if (XmlNameIs(c, u"MINPEN"))
            ReadXmlPen(c, minorPen);
        else if (XmlNameIs(c, u"LINEAR"))
            linear = XmlTextToBool(c.text());
    }
}

// ---------------------------------------------------------------------------

TVertGrid::TVertGrid()
{
    majorPen = MakePen(0, 0, 0);
    minorPen = MakePen(2, 0, 0);
}

// Four major intervals hold 4 * major / minor lines, 20 for 50 and 10. Without a major interval
// nothing is refused, because Draw itself limits that count to 100.
QString TVertGrid::DrawRefusal(int height) const
{
    if (!plot || !(minorInterval > 0))
        return {};
    if (majorInterval > 0) {
        const double n = 4.0 * majorInterval / minorInterval;
        if (!std::isfinite(n) || n > kMaxGridLines)
            return QStringLiteral("The depth grid has too many lines to draw (minor interval %1, major interval %2).")
                .arg(plat::FloatToText(minorInterval), plat::FloatToText(majorInterval));
    }
    return {};
}

bool TVertGrid::Draw(const plat::Rect& rect, plat::Canvas& canvas) const
{
    if (!plot)
        return true;
    const int L = rect.left, R = rect.right, T = rect.top, B = rect.bottom;
    const int H = B - T;
    const QString refusal = DrawRefusal(H);
    Report(m_reported, refusal);
    if (!refusal.isEmpty())
        return false;

    const double a = minorInterval;
    const double b = majorInterval;
    if (a > 0) {
        int n = 0;
        double minorStep = 0;
        double majorStep = 0;
        if (b > 0) {
            n = Round(4.0 * b / a);
            minorStep = H / (4.0 * b / a);
            majorStep = H / 4.0;
        } else {
            // With no major interval to set a scale, the minor interval is used as a pixel step: H
            // 400 and 10 give 40 lines. The count is clamped before the conversion to int because
            // a tiny interval makes it huge.
            const double count = std::round(H / a);
            n = int(std::clamp(count, 2.0, 100.0));
            minorStep = a;
            majorStep = H;
        }
        double running = majorStep;
        for (int i = 1; i <= n; ++i) {
            const int y = T + Round(i * minorStep);
            if (b > 0) {
                // The advance stops at B, so a minor line that falls on the bottom edge is left
                // out like one on a major line.
                while (T + Round(running) < B && T + Round(running) < y && majorStep > 0)
                    running += majorStep;
                if (y == T + Round(running))
                    continue;
            }
            DrawGridLine(canvas, minorPen, L, y, R, y);
        }
    }
    if (b > 0)
        for (int i = 1; i <= 3; ++i) {
            // Three inner lines split the height in four. Halves round to even, so H 401 gives
            // offsets 100, 200 and 301.
            const int y = T + Round(i * H / 4.0);
            DrawGridLine(canvas, majorPen, L, y, R, y);
        }
    return true;
}

// MIN and MAJ are depth intervals that may have fractions, while HORZGRID stores whole division
// counts under the same names.
void TVertGrid::SaveToXML(QDomElement& entity) const
{
    QDomElement g = XmlAddChild(entity, QStringLiteral("VERTGRID"));
    XmlAddBool(g, QStringLiteral("PLOT"), plot);
    XmlAddFloat(g, QStringLiteral("MIN"), minorInterval);
    XmlAddFloat(g, QStringLiteral("MAJ"), majorInterval);
    QDomElement maj = XmlAddChild(g, QStringLiteral("MAJPEN"));
    WriteXmlPen(majorPen, maj);
    QDomElement min = XmlAddChild(g, QStringLiteral("MINPEN"));
    WriteXmlPen(minorPen, min);
}

void TVertGrid::LoadFromXML(const QDomElement& grid)
{
    for (const QDomElement& c : XmlChildElements(grid)) {
        if (XmlNameIs(c, u"PLOT"))
            plot = XmlTextToBool(c.text());
        else if (XmlNameIs(c, u"MIN"))
            minorInterval = StrToFloatStrict(c.text());
        else if (XmlNameIs(c, u"MAJ"))
            majorInterval = StrToFloatStrict(c.text());
        else if (XmlNameIs(c, u"MAJPEN"))
            ReadXmlPen(c, majorPen);
        else if (XmlNameIs(c, u"MINPEN"))
            ReadXmlPen(c, minorPen);
    }
}
