/*
 * Writes what is drawn as text: the hooks that Canvas calls for state changes and drawing each
 * build a line and append it to one list, in the order of the calls. The static text functions and
 * the helpers above them make the pieces, so a pen or brush reads the same in a state line and in
 * a drawing line. Pen, brush, font and colours of most drawing lines come from state() at the
 * moment of the call, so such a line can be checked without looking back for the last change. Text
 * measuring goes to TextMeasurer and leaves no line.
 */
#include "platform/RecordingCanvas.h"

#include "platform/Fonts.h"
#include "platform/Numeric.h"

#include <QStringList>

namespace plat {

namespace {

QString pointText(const Point& p) { return QStringLiteral("%1,%2").arg(p.x).arg(p.y); }

// Joins without a trailing blank; no points give an empty string, so the field is then empty, not
// left out.
QString pointsText(const std::vector<Point>& pts)
{
    QStringList parts;
    for (const Point& p : pts)
        parts << pointText(p);
    return parts.join(QLatin1Char(' '));
}

// Keeps the order in which Region::rects() returns the rectangles. Two rectangles read like
// "0,0,10,5;0,5,4,9".
QString regionText(const Region& r)
{
    QStringList parts;
    for (const Rect& rc : r.rects())
        parts << RecordingCanvas::rectText(rc);
    return parts.isEmpty() ? QStringLiteral("empty") : parts.join(QLatin1Char(';'));
}

// Escapes the backslash too, so that a line break (written \n) and a backslash followed by the
// letter n (written \\n) stay distinct. Other control characters pass through unchanged.
QString quoted(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Any mode other than bkTransparent reads as opaque, and below any fill mode other than pfWinding
// reads as alternate.
QString bkModeText(int mode) { return mode == bkTransparent ? QStringLiteral("transparent") : QStringLiteral("opaque"); }
QString fillModeText(int mode) { return mode == pfWinding ? QStringLiteral("winding") : QStringLiteral("alternate"); }

} // namespace

// Prints the raw value, whose low byte is red, so the digits run blue, green, red: RGB(255,128,0)
// is 0x0080FF and gives "0080FF". Padding with zeros keeps the width fixed.
QString RecordingCanvas::colorText(COLORREF c)
{
    if (c & 0xFF000000u)
        return QStringLiteral("%1").arg(c, 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%1").arg(c, 6, 16, QLatin1Char('0')).toUpper();
}

QString RecordingCanvas::penText(const Pen& p)
{
    return QStringLiteral("%1/%2/%3").arg(p.style).arg(p.width).arg(colorText(p.color));
}

// Only the fields that matter for the kind are written, so a colour left over in a clear brush
// makes no difference to the line.
QString RecordingCanvas::brushText(const Brush& b)
{
    switch (b.kind) {
    case BrushKind::Solid: return QStringLiteral("solid/") + colorText(b.color);
    case BrushKind::Clear: return QStringLiteral("clear");
    case BrushKind::Hatch: return QStringLiteral("hatch/%1/%2").arg(b.hatch).arg(colorText(b.color));
    case BrushKind::Pattern:
        if (!b.pattern)
            return QStringLiteral("pattern/0x0");
        // Only the size of the pattern is written; two patterns of equal size but different pixels
        // give the same text.
        return QStringLiteral("pattern/%1x%2").arg(b.pattern->width()).arg(b.pattern->height());
    }
    // Reached only by a kind outside the four cases.
    return QString();
}

QString RecordingCanvas::fontText(const Font& f)
{
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8")
        .arg(f.face)
        .arg(f.height)
        .arg(f.width)
        .arg(f.escapement)
        .arg(f.weight)
        .arg(f.italic ? 1 : 0)
        .arg(f.underline ? 1 : 0)
        .arg(f.strikeOut ? 1 : 0);
}

QString RecordingCanvas::rectText(const Rect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

// A resolution of zero or below falls back to 96, so the measurer gets a positive one.
RecordingCanvas::RecordingCanvas(int dpi, Size size) : m_dpi(dpi > 0 ? dpi : 96), m_size(size) {}
RecordingCanvas::~RecordingCanvas() = default;

// There is no line break after the last line, and no lines give an empty string.
QString RecordingCanvas::text() const
{
    QStringList l;
    for (const QString& s : m_lines)
        l << s;
    return l.join(QLatin1Char('\n'));
}

// Compares with case and returns copies in recorded order; an empty prefix matches every line.
std::vector<QString> RecordingCanvas::linesStartingWith(const QString& prefix) const
{
    std::vector<QString> out;
    for (const QString& s : m_lines)
        if (s.startsWith(prefix))
            out.push_back(s);
    return out;
}

// The argument tells only which part changed. The new value is read from state(), so it must
// already be stored there when this is called.
void RecordingCanvas::stateChanged(StateChange what)
{
    // Only state lines are held back by the switch; drawing lines are still recorded.
    if (!m_recordState)
        return;
    const State& s = state();
    switch (what) {
    case StateChange::Pen: add(QStringLiteral("SetPen ") + penText(s.pen)); break;
    case StateChange::Brush: add(QStringLiteral("SetBrush ") + brushText(s.brush)); break;
    case StateChange::Font: add(QStringLiteral("SetFont ") + fontText(s.font)); break;
    case StateChange::TextColor: add(QStringLiteral("SetTextColor ") + colorText(s.textColor)); break;
    case StateChange::BkColor: add(QStringLiteral("SetBkColor ") + colorText(s.bkColor)); break;
    case StateChange::BkMode: add(QStringLiteral("SetBkMode ") + bkModeText(s.bkMode)); break;
    case StateChange::TextAlign: add(QStringLiteral("SetTextAlign %1").arg(s.textAlign)); break;
    case StateChange::PolyFillMode: add(QStringLiteral("SetPolyFillMode ") + fillModeText(s.polyFillMode)); break;
    // No clip at all and a clip region without pixels are different states: the first reads "Clip
    // none", the second "Clip empty".
    case StateChange::Clip:
        add(s.clip ? QStringLiteral("Clip ") + regionText(*s.clip) : QStringLiteral("Clip none"));
        break;
    // The braces give x a scope of its own; without them the later case labels would jump past its
    // initialisation, which does not compile.
    case StateChange::Transform: {
        const XForm& x = s.xform;
        add(QStringLiteral("SetWorldTransform %1,%2,%3,%4,%5,%6")
                .arg(FloatToText(x.eM11), FloatToText(x.eM12), FloatToText(x.eM21), FloatToText(x.eM22),
                     FloatToText(x.eDx), FloatToText(x.eDy)));
        break;
    }
    case StateChange::Save: add(QStringLiteral("SaveDC")); break;
    case StateChange::Restore: add(QStringLiteral("RestoreDC")); break;
    case StateChange::Position: add(QStringLiteral("MoveTo ") + pointText(s.pos)); break;
    }
}

void RecordingCanvas::doLine(Point from, Point to)
{
    add(QStringLiteral("Line %1,%2,%3,%4 pen=%5").arg(from.x).arg(from.y).arg(to.x).arg(to.y).arg(penText(state().pen)));
}

void RecordingCanvas::doPolyline(const std::vector<Point>& pts)
{
    add(QStringLiteral("Polyline ") + pointsText(pts) + QStringLiteral(" pen=") + penText(state().pen));
}

// One call makes one line however many polygons it holds, since they are filled together under one
// fill mode.
void RecordingCanvas::doPolygons(const std::vector<std::vector<Point>>& polys)
{
    QStringList parts;
    for (const auto& p : polys)
        parts << pointsText(p);
    add(QStringLiteral("Polygon ") + parts.join(QStringLiteral(" | ")) + QStringLiteral(" fill=") +
        fillModeText(state().polyFillMode) + QStringLiteral(" pen=") + penText(state().pen) +
        QStringLiteral(" brush=") + brushText(state().brush));
}

void RecordingCanvas::doRectangle(const Rect& r)
{
    add(QStringLiteral("Rectangle %1 pen=%2 brush=%3").arg(rectText(r), penText(state().pen), brushText(state().brush)));
}

void RecordingCanvas::doEllipse(const Rect& r)
{
    add(QStringLiteral("Ellipse %1 pen=%2 brush=%3").arg(rectText(r), penText(state().pen), brushText(state().brush)));
}

// The brush is the one passed in, not the one selected in the state, and there is no pen field as
// no outline is drawn. doFillRegion does the same.
void RecordingCanvas::doFillRect(const Rect& r, const Brush& b)
{
    add(QStringLiteral("FillRect %1 brush=%2").arg(rectText(r), brushText(b)));
}

void RecordingCanvas::doFillRegion(const Region& rgn, const Brush& b)
{
    add(QStringLiteral("FillRegion %1 brush=%2").arg(regionText(rgn), brushText(b)));
}

void RecordingCanvas::doSetPixel(int x, int y, COLORREF c)
{
    add(QStringLiteral("SetPixel %1,%2 %3").arg(x).arg(y).arg(colorText(c)));
}

// The fixed part holds the text settings in force. The optional fields follow in a fixed order and
// only when they carry something: options other than 0, a rectangle that is not null, a dx list
// that is not empty. An expected line must therefore leave them out in the plain case.
void RecordingCanvas::doTextOut(int x, int y, unsigned options, const Rect* rect, const QString& text,
                                const std::vector<int>& dx)
{
    const State& s = state();
    QString line = QStringLiteral("Text %1,%2 %3 align=%4 font=%5 color=%6 bk=%7/%8")
                       .arg(x)
                       .arg(y)
                       .arg(quoted(text))
                       .arg(s.textAlign)
                       .arg(fontText(s.font), colorText(s.textColor), bkModeText(s.bkMode), colorText(s.bkColor));
    if (options)
        line += QStringLiteral(" opts=%1").arg(options);
    if (rect)
        line += QStringLiteral(" rect=") + rectText(*rect);
    if (!dx.empty()) {
        QStringList parts;
        for (int d : dx)
            parts << QString::number(d);
        line += QStringLiteral(" dx=") + parts.join(QLatin1Char(','));
    }
    add(line);
}

// The picture is told by size and alpha channel only, not by its pixels: one of 20 by 10 with
// alpha ends in "picture=20x10/alpha", one without ends after the size.
void RecordingCanvas::doStretchDraw(const Rect& dest, const QImage& picture, const Rect& src)
{
    add(QStringLiteral("StretchDraw %1 src=%2 picture=%3x%4%5")
            .arg(rectText(dest), rectText(src))
            .arg(picture.width())
            .arg(picture.height())
            .arg(picture.hasAlphaChannel() ? QStringLiteral("/alpha") : QString()));
}

// Measures with the font selected now, at the canvas resolution; changing the font changes the
// next result, and nothing is cached here.
Size RecordingCanvas::doTextExtent(const QString& text) const { return TextMeasurer(state().font, m_dpi).extent(text); }

TextMetrics RecordingCanvas::doTextMetrics() const { return TextMeasurer(state().font, m_dpi).metrics(); }

} // namespace plat
