/*
 * Keeps the drawing state of a device context and turns public calls into back-end primitives, so
 * that a back end only implements the do* operations. State lives in one struct that saveDC pushes
 * as a whole and restoreDC brings back. The setters store a value first and then call
 * stateChanged, so a back end that reads the state there sees the new one. Drawing calls drop
 * empty input and put corners in order before passing it on. Batch calls offer the whole list to
 * the back end and fall back to single calls when it declines. Text layout works through the back
 * end's measuring, then draws line by line.
 */
#include "platform/Canvas.h"

#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace plat {

// Only a value whose top byte equals the system colour flag is looked up, by its low byte: index
// 15 gives the button face grey 240, 240, 240. Any other value loses its top byte and keeps the
// three colour bytes.
COLORREF ResolveColor(COLORREF c)
{
    if ((c & 0xFF000000u) == kSysColorFlag) {
        switch (c & 0xFF) {
        case 5: return clWhite;                 // window
        case 8: return clBlack;                 // window text
        case 15: return RGB(240, 240, 240);     // button face
        case 13: return RGB(0, 120, 215);       // highlight
        case 14: return clWhite;                // highlight text
        case 16: return RGB(160, 160, 160);     // button shadow
        case 18: return clBlack;                // button text
        case 20: return clWhite;                // button highlight
        case 1: return RGB(0, 128, 128);        // background
        case 4: return RGB(240, 240, 240);      // menu
        case 7: return clBlack;                 // menu text
        case 9: return clBlack;                 // caption text
        case 10: return RGB(180, 180, 180);     // active border
        case 17: return RGB(109, 109, 109);     // grey text
        // Indexes without an entry of their own get a mid grey, so a result is an ordinary colour
        // in every case.
        default: return RGB(192, 192, 192);
        }
    }
    return c & 0x00FFFFFFu;
}

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

// Like the other setters, this tells the back end even when the new value equals the old one. The
// old value is returned by copy, so a caller can hand it back later to undo the change.
Pen Canvas::setPen(const Pen& p)
{
    return replaceState(m_state.pen, p, StateChange::Pen);
}

Brush Canvas::setBrush(const Brush& b)
{
    return replaceState(m_state.brush, b, StateChange::Brush);
}

Font Canvas::setFont(const Font& f)
{
    return replaceState(m_state.font, f, StateChange::Font);
}

COLORREF Canvas::setTextColor(COLORREF c)
{
    return replaceState(m_state.textColor, c, StateChange::TextColor);
}

COLORREF Canvas::setBkColor(COLORREF c)
{
    return replaceState(m_state.bkColor, c, StateChange::BkColor);
}

int Canvas::setBkMode(int mode)
{
    return replaceState(m_state.bkMode, mode, StateChange::BkMode);
}

unsigned Canvas::setTextAlign(unsigned flags)
{
    return replaceState(m_state.textAlign, flags, StateChange::TextAlign);
}

int Canvas::setPolyFillMode(int mode)
{
    return replaceState(m_state.polyFillMode, mode, StateChange::PolyFillMode);
}

// Unlike lineTo, this notifies the back end, which may have to follow a start point that no
// drawing call has shown it yet.
Point Canvas::moveTo(int x, int y)
{
    Point old = m_state.pos;
    m_state.pos = {x, y};
    stateChanged(StateChange::Position);
    return old;
}

// The id is the stack depth after the push, so it starts at 1. That leaves 0 free as "nothing
// saved", which drawText relies on.
int Canvas::saveDC()
{
    m_saved.push_back(m_state);
    stateChanged(StateChange::Save);
    return int(m_saved.size());
}

// A negative id counts back from the newest save, a positive one is the id saveDC returned. With
// three saves, -1 and 3 both pick index 2, while -3 and 1 pick index 0. An id out of range, or 0,
// returns false and leaves the state alone.
bool Canvas::restoreDC(int id)
{
    if (m_saved.empty())
        return false;
    std::size_t idx;
    if (id < 0) {
        std::size_t back = std::size_t(-id);
        if (back > m_saved.size())
            return false;
        idx = m_saved.size() - back;
    } else {
        if (id == 0 || std::size_t(id) > m_saved.size())
            return false;
        idx = std::size_t(id) - 1;
    }
    m_state = m_saved[idx];
    // The restored entry is dropped together with the later ones, so their ids stop being valid.
    // The copy above has to come first, since this destroys its source.
    m_saved.resize(idx);
    stateChanged(StateChange::Restore);
    return true;
}

// The path polygons go as well, because they narrow the clip and would go on cutting the newly
// selected region. A null pointer removes the clip, which means the whole device.
void Canvas::selectClipRgn(const Region* rgn)
{
    m_state.clipPaths.clear();
    m_state.clipPathModes.clear();
    if (rgn)
        m_state.clip = *rgn;
    else
        m_state.clip.reset();
    stateChanged(StateChange::Clip);
}

void Canvas::extSelectClipRgn(const Region& rgn, RegionOp op)
{
    // Intersection can only shrink the clip, so the paths still hold. Under the other operations
    // the region may grow past them or be replaced, and they no longer describe it.
    if (op != RegionOp::And) {
        m_state.clipPaths.clear();
        m_state.clipPathModes.clear();
    }
    if (op == RegionOp::Copy || !m_state.clip) {
        // With no clip there is nothing to subtract from, so the full device rectangle is made
        // explicit first. An intersection with the whole device is simply the given region, which
        // the other branch stores.
        if (op == RegionOp::Diff && !m_state.clip) {
            Size s = deviceSize();
            Region all = Region::fromRect(Rect{0, 0, s.cx, s.cy});
            all.combine(rgn, RegionOp::Diff);
            m_state.clip = all;
        } else {
            m_state.clip = rgn;
        }
    } else {
        m_state.clip->combine(rgn, op);
    }
    stateChanged(StateChange::Clip);
}

void Canvas::intersectClipPolygon(const std::vector<Point>& pts, int fillMode)
{
    if (!clipsToPaths()) {
        extSelectClipRgn(Region::fromPolygon(pts, fillMode), RegionOp::And);
        return;
    }
    // The box is what clipBox and clipRegion then report on; the exact shape is kept only in the
    // path list. With no points the box stays at zero size.
    Rect box{0, 0, 0, 0};
    if (!pts.empty()) {
        box = Rect{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
        for (const Point& p : pts) {
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x);
            box.bottom = std::max(box.bottom, p.y);
        }
        // Rectangles exclude their right and bottom edge, so the box is grown by one to take in
        // the outermost vertices: x from 10 to 20 gives left 10 and right 21. At INT_MAX nothing
        // is added, as the sum would overflow.
        box.right = std::max(box.right, box.right + (box.right < INT_MAX ? 1 : 0));
        box.bottom = std::max(box.bottom, box.bottom + (box.bottom < INT_MAX ? 1 : 0));
    }
    // The path is stored before the region call, because that call notifies the back end, which
    // must find path and box together. Points and fill mode are pushed as a pair, so both lists
    // keep the same length and order.
    m_state.clipPaths.push_back(pts);
    m_state.clipPathModes.push_back(fillMode);
    extSelectClipRgn(Region::fromRect(box), RegionOp::And);
}

void Canvas::intersectClipRect(const Rect& r)
{
    extSelectClipRgn(Region::fromRect(r), RegionOp::And);
}

void Canvas::excludeClipRect(const Rect& r)
{
    extSelectClipRgn(Region::fromRect(r), RegionOp::Diff);
}

Rect Canvas::clipBox() const
{
    if (m_state.clip)
        return m_state.clip->boundingBox();
    Size s = deviceSize();
    return Rect{0, 0, s.cx, s.cy};
}

void Canvas::setWorldTransform(const XForm& x)
{
    m_state.xform = x;
    stateChanged(StateChange::Transform);
}

void Canvas::lineTo(int x, int y)
{
    // The line is drawn before the position moves, since the old position is its start.
    doLine(m_state.pos, Point{x, y});
    m_state.pos = {x, y};
}

void Canvas::polyline(const std::vector<Point>& pts)
{
    if (pts.size() < 2)
        return;
    doPolyline(pts);
}

void Canvas::polygon(const std::vector<Point>& pts)
{
    if (pts.size() < 2)
        return;
    doPolygons({pts});
}

void Canvas::polyPolygon(const std::vector<std::vector<Point>>& polys)
{
    if (polys.empty())
        return;
    doPolygons(polys);
}

// Corners may come in any order; the back end gets left <= right and top <= bottom.
void Canvas::rectangle(int l, int t, int r, int b)
{
    doRectangle(Rect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
}

void Canvas::ellipse(int l, int t, int r, int b)
{
    doEllipse(Rect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
}

void Canvas::fillRect(const Rect& r, const Brush& b)
{
    if (r.isEmpty() || b.kind == BrushKind::Clear)
        return;
    doFillRect(r, b);
}

void Canvas::frameRect(const Rect& r, const Brush& b)
{
    if (r.isEmpty() || b.kind == BrushKind::Clear)
        return;
    // Four strips one pixel thick, all inside the rectangle. For 0, 0, 10, 5 the bottom strip
    // covers row 4 and the right strip column 9, as the far edges are excluded.
    doFillRect(Rect{r.left, r.top, r.right, r.top + 1}, b);
    doFillRect(Rect{r.left, r.bottom - 1, r.right, r.bottom}, b);
    doFillRect(Rect{r.left, r.top, r.left + 1, r.bottom}, b);
    doFillRect(Rect{r.right - 1, r.top, r.right, r.bottom}, b);
}

void Canvas::fillRegion(const Region& rgn, const Brush& b)
{
    if (rgn.isEmpty() || b.kind == BrushKind::Clear)
        return;
    doFillRegion(rgn, b);
}

void Canvas::setPixel(int x, int y, COLORREF c) { doSetPixel(x, y, c); }

void Canvas::setPixels(const std::vector<Point>& pts, COLORREF c)
{
    // A true result from the back end means that the points are drawn; only a refusal leads to the
    // loop.
    if (pts.empty() || doSetPixels(pts, c))
        return;
    for (const Point& p : pts)
        doSetPixel(p.x, p.y, c);
}

void Canvas::lineSegments(const std::vector<Point>& ends, COLORREF endColor)
{
    if (doLineSegments(ends, endColor)) {
        // The position must end where the single calls would leave it. A pair of equal points is
        // drawn by setPixel, which does not move it, so the search runs back to the last real
        // line. For A, B, C, C it ends at B; if no pair is a line, it stays put. Masking the low
        // bit ignores an odd last point.
        for (std::size_t i = ends.size() & ~std::size_t(1); i >= 2; i -= 2)
            if (!(ends[i - 2] == ends[i - 1])) {
                m_state.pos = ends[i - 1];
                break;
            }
        return;
    }
    for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
        const Point a = ends[i], b = ends[i + 1];
        if (a == b) {
            setPixel(a.x, a.y, endColor);
        } else {
            moveTo(a.x, a.y);
            lineTo(b.x, b.y);
            setPixel(b.x, b.y, endColor);
        }
    }
}

void Canvas::lines(const std::vector<Point>& ends)
{
    // An unpaired last point is ignored: five points make two lines. Here the last pair sets the
    // position even when its points are equal, since moveTo and lineTo both set it.
    const std::size_t n = ends.size() & ~std::size_t(1);
    if (n == 0)
        return;
    if (doLines(ends)) {
        m_state.pos = ends[n - 1];
        return;
    }
    for (std::size_t i = 0; i < n; i += 2) {
        moveTo(ends[i].x, ends[i].y);
        lineTo(ends[i + 1].x, ends[i + 1].y);
    }
}

COLORREF Canvas::getPixel(int, int) const { return clNone; }

void Canvas::textOut(int x, int y, const QString& text)
{
    extTextOut(x, y, 0, nullptr, text);
}

void Canvas::extTextOut(int x, int y, unsigned options, const Rect* rect, const QString& text,
                        const std::vector<int>& dx)
{
    // With TA_UPDATECP the passed x and y are ignored and the text starts at the current position,
    // which is moved only after drawing.
    bool updateCp = (m_state.textAlign & TA_UPDATECP) != 0;
    if (updateCp) {
        x = m_state.pos.x;
        y = m_state.pos.y;
    }
    doTextOut(x, y, options, rect, text, dx);
    if (updateCp) {
        // The position moves past the text along its baseline: forward for
        // left-aligned text, back to its start for right-aligned text, and
        // not at all for centred text.
        // Characters without an advance in dx take their own width.
        double w = 0;
        qsizetype given = std::min<qsizetype>(qsizetype(dx.size()), text.size());
        for (qsizetype i = 0; i < given; ++i)
            w += dx[std::size_t(i)];
        if (given < text.size())
            w += doTextExtent(text.mid(given)).cx;
        // TA_CENTER includes the TA_RIGHT bit, so the masked value is compared as a whole; testing
        // the right bit alone would take centred text for right-aligned.
        unsigned h = m_state.textAlign & TA_CENTER;
        if (h == TA_CENTER)
            w = 0;
        else if (h == TA_RIGHT)
            w = -w;
        // Escapement is in tenths of a degree, counter-clockwise, while y grows downwards, hence
        // the minus before the sine. At 900 a width of 50 leaves x as it is and lowers y by 50.
        const double angle = m_state.font.escapement / 10.0 * 3.14159265358979323846 / 180.0;
        // Clamping before the cast matters, because converting a double outside the int range is
        // undefined.
        auto toInt = [](double v) { return int(std::clamp(std::round(v), double(INT_MIN), double(INT_MAX))); };
        m_state.pos.x = toInt(x + w * std::cos(angle));
        m_state.pos.y = toInt(y - w * std::sin(angle));
    }
}

Size Canvas::textExtent(const QString& text) const { return doTextExtent(text); }
TextMetrics Canvas::textMetrics() const { return doTextMetrics(); }

namespace {
// Splits a paragraph into lines no wider than `width`, breaking at blanks;
// a word longer than the width is broken between characters.
QStringList wrapParagraph(const QString& para, int width, const std::function<int(const QString&)>& measure)
{
    QStringList lines;
    if (para.isEmpty()) {
        // An empty paragraph still yields one line, so blank lines keep their height.
        lines.append(QString());
        return lines;
    }
    QString line;
    qsizetype i = 0;
    const qsizetype n = para.size();
    while (i < n) {
        // Next word with its leading blanks.
        qsizetype j = i;
        while (j < n && para[j] == QLatin1Char(' '))
            ++j;
        qsizetype k = j;
        while (k < n && para[k] != QLatin1Char(' '))
            ++k;
        // Each round takes one run of blanks and the word after it. If five characters fit, "ab
        // cdefghi" first gives "ab"; the next word is too long for a line of its own and is split
        // into "cdefg" and "hi", and "hi" stays open for further words.
        QString candidate = line + para.mid(i, k - i);
        if (line.isEmpty() || measure(candidate) <= width) {
            if (line.isEmpty())
                candidate = para.mid(j, k - j); // blanks at a line start are dropped
            if (measure(candidate) > width && candidate.size() > 1) {
                // Break a long word between characters.
                QString part;
                for (QChar c : candidate) {
                    // The check for an empty part puts at least one character on each line, even
                    // when a single one is wider than the width.
                    if (!part.isEmpty() && measure(part + c) > width) {
                        lines.append(part);
                        part.clear();
                    }
                    part += c;
                }
                line = part;
            } else {
                line = candidate;
            }
        } else {
            lines.append(line);
            line = para.mid(j, k - j);
            if (measure(line) > width && line.size() > 1) {
                QString part;
                for (QChar c : line) {
                    if (!part.isEmpty() && measure(part + c) > width) {
                        lines.append(part);
                        part.clear();
                    }
                    part += c;
                }
                line = part;
            }
        }
        i = k;
    }
    lines.append(line);
    return lines;
}
// Mnemonic prefixes: "&&" stands for "&", a single "&" is dropped.
QString stripPrefixes(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// A line wider than `width` is cut and ends in "..." so that it fits.
QString withEllipsis(const QString& line, int width, const std::function<int(const QString&)>& measure)
{
    if (measure(line) <= width)
        return line;
    const QString dots = QStringLiteral("...");
    // Widths grow with the number of characters kept: find the most that fit.
    qsizetype lo = 0, hi = line.size();
    while (lo < hi) {
        // Rounding up is needed because lo is set to mid: with hi one above lo, rounding down
        // would give lo again and never end. With 10 units per character and a width of 80, "Hello
        // world" keeps 5 characters and gives "Hello...".
        qsizetype mid = (lo + hi + 1) / 2;
        if (measure(line.left(mid) + dots) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    qsizetype keep = lo;
    QString out = line.left(keep);
    // Blanks before the dots are removed, which can only make the line shorter. If not even the
    // dots fit, nothing of the text is kept and the dots alone are returned.
    while (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out + dots;
}

} // namespace

namespace {
// The difference is taken in 64 bits, since rectangle edges far apart would overflow an int; the
// result is then held to the int range.
int span(int a, int b) { return int(std::clamp<long long>((long long)b - a, INT_MIN, INT_MAX)); }
} // namespace

int Canvas::drawText(const QString& text, Rect& rect, unsigned flags)
{
    const int rectW = span(rect.left, rect.right), rectH = span(rect.top, rect.bottom);
    auto measure = [this](const QString& s) { return doTextExtent(s).cx; };
    TextMetrics tm = doTextMetrics();
    int lineHeight = tm.height + ((flags & DT_EXTERNALLEADING) ? tm.externalLeading : 0);
    QStringList lines;
    QString t = (flags & DT_NOPREFIX) ? text : stripPrefixes(text);
    if (flags & DT_EXPANDTABS)
        t.replace(QLatin1Char('\t'), QStringLiteral("        "));
    if (flags & DT_SINGLELINE) {
        QString s = t;
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines.append(s);
    } else {
        // The pair "\r\n" is tried first, so it counts as one break and not two.
        QStringList paras = t.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        for (const QString& p : paras) {
            if (flags & DT_WORDBREAK)
                lines.append(wrapParagraph(p, rectW, measure));
            else
                lines.append(p);
        }
    }
    // Runs before measuring for DT_CALCRECT, so the reported width is that of the shortened lines.
    if (flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (QString& l : lines)
            l = withEllipsis(l, rectW, measure);
    int total = lineHeight * int(lines.size());
    // Returns before anything is drawn or clipped; left and top stay fixed, and only right and
    // bottom change.
    if (flags & DT_CALCRECT) {
        int maxW = 0;
        for (const QString& l : lines)
            maxW = std::max(maxW, measure(l));
        if (!(flags & DT_WORDBREAK) || maxW > rectW)
            rect.right = rect.left + maxW;
        else if (flags & DT_WORDBREAK)
            rect.right = rect.left + std::max(maxW, 0);
        rect.bottom = rect.top + total;
        return total;
    }
    int y = rect.top;
    if (flags & DT_SINGLELINE) {
        // Vertical placement applies to single-line text only. With top 10, height 30 and a line
        // of 16, y is 10 + 14 / 2 = 17.
        if (flags & DT_VCENTER)
            y = rect.top + (rectH - lineHeight) / 2;
        else if (flags & DT_BOTTOM)
            y = rect.bottom - lineHeight;
    }
    int saveId = 0;
    if (!(flags & DT_NOCLIP)) {
        saveId = saveDC();
        intersectClipRect(rect);
    }
    // The x values below are left edges worked out here, so the caller's alignment must not shift
    // them again. It also switches off TA_UPDATECP while the lines are drawn.
    unsigned oldAlign = setTextAlign(TA_LEFT | TA_TOP);
    for (const QString& l : lines) {
        int w = measure(l);
        int x = rect.left;
        if (flags & DT_CENTER)
            x = rect.left + (rectW - w) / 2;
        else if (flags & DT_RIGHT)
            x = rect.right - w;
        // An empty line draws nothing but still moves y on. Calling doTextOut directly leaves the
        // current position untouched.
        if (!l.isEmpty())
            doTextOut(x, y, 0, nullptr, l, {});
        y += lineHeight;
    }
    // Needed for DT_NOCLIP, where no state was saved and restoreDC is not called.
    setTextAlign(oldAlign);
    if (saveId)
        restoreDC(saveId);
    return total;
}

void Canvas::stretchDraw(const Rect& dest, const QImage& picture, const Rect& src)
{
    // Only a zero width or height is refused; a dest with swapped edges is passed on as it is.
    if (picture.isNull() || dest.left == dest.right || dest.top == dest.bottom)
        return;
    Rect s = src;
    if (s.isEmpty())
        s = Rect{0, 0, picture.width(), picture.height()};
    doStretchDraw(dest, picture, s);
}

} // namespace plat
