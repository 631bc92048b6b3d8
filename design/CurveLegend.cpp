/*
 * Holds the settings of a curve's scale legend, moves them in and out of the binary block and the
 * LEGEND element, and paints the legend. Both loaders fill the same fields that SaveToXML writes.
 * Draw first asks StepCount for the number of steps and paints nothing for 0; otherwise it prints
 * one label more than there are steps, evenly spaced in value on a linear scale and a power of ten
 * apart on a logarithmic one.
 */
#include "design/CurveLegend.h"

#include "design/PaintLog.h"
#include "foundation/Utils.h"
#include "foundation/XmlNodes.h"
#include "platform/Bytes.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>

TCurveLegend::TCurveLegend()
{
    ApplyItemFont(font);
}

void TCurveLegend::AssignLdfRecord(const QByteArray& block, bool enabledFlag)
{
    plat::ByteReader r(block, QStringLiteral("curve legend"));
    // The fields below take 4+2+1+31+2+1+4+2+1+2+1+4 = 55 bytes. Checking before the first
    // assignment leaves the legend unchanged when the block is too short.
    r.require(55, "curve legend");
    enabled = enabledFlag;
    interval = r.f32();
    labels = r.i16();
    // All 31 bytes are consumed whatever the length byte says, so that the size is read from its
    // own place; a length above 31 counts as 31.
    const int nameLength = std::min<int>(r.u8(), 31);
    const QByteArray name = r.bytes(31).left(nameLength);
    font.name = plat::FromWindows1252(name);
    font.size = r.i16();
    font.style = r.u8() & 0x0F;
    font.color = plat::COLORREF(r.u32());
    angle = r.i16();
    transparent = r.u8() != 0;
    decimals = r.i16();
    onChange = r.u8() != 0;
    offset = r.f32();
}

void TCurveLegend::SaveToXML(QDomElement& curve) const
{
    QDomElement e = XmlAddChild(curve, QStringLiteral("LEGEND"));
    XmlAddBool(e, QStringLiteral("ENABLED"), enabled);
    QDomElement f = XmlAddChild(e, QStringLiteral("FONT"));
    WriteXmlFont(font, f);
    XmlAddFloat(e, QStringLiteral("INTERVAL"), interval);
    XmlAddInt(e, QStringLiteral("LABELS"), labels);
    XmlAddInt(e, QStringLiteral("ANGLE"), angle);
    XmlAddBool(e, QStringLiteral("TRANSPARENT"), transparent);
    XmlAddInt(e, QStringLiteral("DECIMALS"), decimals);
    XmlAddBool(e, QStringLiteral("ONCHANGE"), onChange);
    XmlAddFloat(e, QStringLiteral("OFFSET"), offset);
}

void TCurveLegend::LoadFromXML(const QDomElement& legend)
{
    // A field whose element is absent keeps its present value; of repeated elements the last one
    // counts.
    for (const QDomElement& c : XmlChildElements(legend)) {
        if (XmlNameIs(c, u"ENABLED"))
            enabled = XmlTextToBool(c.text());
        else if (XmlNameIs(c, u"FONT"))
            ReadXmlFont(c, font);
        else if (XmlNameIs(c, u"INTERVAL"))
            interval = XmlTextToFloat(c.text());
        else if (XmlNameIs(c, u"LABELS"))
            labels = XmlTextToInt(c.text());
        else if (XmlNameIs(c, u"ANGLE"))
            angle = XmlTextToInt(c.text());
        else if (XmlNameIs(c, u"TRANSPARENT"))
            transparent = XmlTextToBool(c.text());
        else if (XmlNameIs(c, u"DECIMALS"))
            decimals = XmlTextToInt(c.text());
        else if (XmlNameIs(c, u"ONCHANGE"))
            onChange = XmlTextToBool(c.text());
        else if (XmlNameIs(c, u"OFFSET"))
            offset = XmlTextToFloat(c.text());
    }
}

int TCurveLegend::StepCount(bool linear, double a, double b) const
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return 0;
    if (linear)
        return labels >= 2 ? labels - 1 : 0;
    if (!(a > 0) || !(b > 0))
        return 0;
    const double decades = std::abs(std::log10(b) - std::log10(a));
    // More decades than a column has pixels would be no legend either.
    if (!(decades < 10000))
        return 0;
    // From 0.2 to 2000 is 4 decades, giving the labels 0.2, 2, 20, 200 and 2000; the labels field
    // plays no part here.
    return plat::RoundHalfEven(decades);
}

void TCurveLegend::Draw(plat::Canvas& canvas, const plat::Rect& rect, bool linear, double a, double b) const
{
    int n = StepCount(linear, a, b);
    if (n <= 0)
        return;
    // More labels than the placeholder has pixels could not be told apart:
    // the picture shows at most one per pixel (the stored count stays).
    const int most = std::max(1, rect.right - rect.left);
    if (n > most) {
        LogPaintProblem(QStringLiteral("A curve legend of %1 labels is drawn with %2.").arg(labels).arg(most + 1));
        n = most;
    }
    double s = 1;
    if (linear) {
        // With 5 labels from 0 to 100, n is 4 and s is 25. Dividing by the capped n keeps the last
        // label at b.
        s = (b - a) / n;
    } else {
        a = std::log10(a);
        b = std::log10(b);
        if (b < a)
            s = -1;
    }
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;

    const plat::Font oldFont = canvas.font();
    canvas.setFont(FontSpecToFont(font, canvas.dpiY()));
    canvas.setTextColor(font.color);
    const int y = T + (B - T) / 2;
    const bool rotated = angle != 0;
    int x = L + 1;
    // Any angle but 0 gives the same quarter turn: escapement counts tenths of a degree, and -900
    // runs downwards. Such text extends to the left of its starting point, so x begins one text
    // height inside.
    if (rotated) {
        x = L + canvas.textHeight(QStringLiteral("0"));
        plat::Font turned = canvas.font();
        turned.escapement = -900;
        canvas.setFont(turned);
    }
    canvas.setTextAlign(plat::TA_LEFT | plat::TA_TOP);
    if (transparent) {
        canvas.setBkMode(plat::bkTransparent);
    } else {
        canvas.setBkMode(plat::bkOpaque);
        canvas.setBkColor(plat::clWhite);
    }

    const double d = double(R - L) / n;
    auto label = [&](double v) { return FloatToSignificantText(linear ? v : std::pow(10.0, v)); };
    double v = a;
    canvas.textOut(x, y, label(v));
    for (int k = 1; k <= n - 1; ++k) {
        v += s;
        x += plat::RoundHalfEven(d);
        const QString t = label(v);
        canvas.textOut(x - canvas.textWidth(t) / 2, y, t);
    }
    v += s;
    const QString last = label(v);
    // The last label is set against the right edge, not at x, which gathers the rounding of each
    // step: 203 pixels in 4 steps are 50.75, taken as 51.
    canvas.textOut(rotated ? R - 1 : R - 1 - canvas.textWidth(last), y, last);
    canvas.setFont(oldFont);
}
