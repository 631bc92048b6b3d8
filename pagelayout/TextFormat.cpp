/*
 * Measures text, breaks it into lines and places them on a canvas. Design widths are measured once
 * per face and cached, then MeasureFont scales them into CharWidths and LineHeight, which serve
 * line breaking and drawing alike. DrawText drives the layout: it takes a line from
 * TLineBreaker::NextLine, trims it, reports the trimmed end through TrimmedEnd, draws the line and
 * moves down. NextLine reads that value on its next call, so it has to be set between calls.
 * T2DMath is independent of this and turns points.
 */
#include "pagelayout/TextFormat.h"

#include "platform/Fonts.h"
#include "platform/Numeric.h"
#include "platform/TextCodec.h"

#include <QFont>
#include <QHash>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace qw {

namespace {

// Advances and cell height of one face at its EM square, in font units.
struct TDesignWidths {
    double em = 2048;
    double cellHeight = 2048 * 1.15;
    std::array<double, 256> advance{};
};

std::shared_ptr<const TDesignWidths> MeasureDesign(const plat::Font& font)
{
    auto m = std::make_shared<TDesignWidths>();
    QFont q(plat::MapFontFace(font.face));
    // The widths are scaled to other sizes later, so they have to grow linearly. Hinting would fit
    // them to one pixel size, and kerning would make a character's width depend on its neighbour,
    // which a table with one entry per character cannot hold.
    q.setStyleStrategy(QFont::PreferOutline);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setKerning(false);
    q.setWeight(QFont::Weight(std::clamp(font.weight > 0 ? font.weight : 400, 1, 1000)));
    q.setItalic(font.italic);
    q.setPixelSize(2048);
    QRawFont raw = QRawFont::fromFont(q);
    if (!raw.isValid()) {
        // No outline font: an even half-EM pitch keeps the layout working.
        m->advance.fill(1024);
        return m;
    }
    m->em = raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 2048;
    // At a pixel size equal to the EM square one pixel is one font unit, so the ascent, descent
    // and advances below come out in design units.
    raw.setPixelSize(m->em);
    m->cellHeight = raw.ascent() + raw.descent();
    QByteArray codes(256, '\0');
    for (int c = 0; c < 256; ++c)
        codes[c] = char(c);
    const QString chars = plat::FromWindows1252(codes);
    QList<quint32> glyphs;
    for (int c = 0; c < 256; ++c) {
        // Each code is looked up on its own and gets glyph 0 if it has none. The list thus keeps
        // 256 entries, and an entry's position stays equal to its character code.
        const QList<quint32> g = c < chars.size() ? raw.glyphIndexesForString(QString(chars.at(c))) : QList<quint32>{};
        glyphs.append(g.isEmpty() ? 0u : g.first());
    }
    const QList<QPointF> adv =
        raw.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics);
    // Control codes get no width, so a CR or LF adds nothing to a line.
    for (int c = 0; c < 256 && c < adv.size(); ++c)
        m->advance[std::size_t(c)] = c < 32 ? 0.0 : adv[c].x();
    return m;
}

std::shared_ptr<const TDesignWidths> DesignWidthsFor(const plat::Font& font)
{
    static std::mutex lock;
    static std::map<std::tuple<QString, int, bool>, std::shared_ptr<const TDesignWidths>> cache;
    // Weights fall into two classes: 300 and 500 share one entry, 600 and 900 the other. The
    // mapped face name in lower case lets names that differ only in case share an entry too.
    const auto key = std::make_tuple(plat::MapFontFace(font.face).toLower(), font.weight >= 600 ? 700 : 400,
                                     font.italic);
    // Held during the measurement as well, so two threads asking for the same new face do not both
    // measure it.
    std::lock_guard<std::mutex> g(lock);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    auto m = MeasureDesign(font);
    cache.emplace(key, m);
    return m;
}

// Device positions are held within +-2^30 pixels, so that no text of any
// length or size takes a conversion out of range.
constexpr double kPositionLimit = 1073741824.0;

// Adds a half and cuts toward zero: 2.5 gives 3 and -2.5 gives -2. NaN, the only value unequal to
// itself, gives 0. The clamp comes before the conversion because converting an out-of-range double
// to int is undefined.
int TruncHalfUp(double v)
{
    if (!(v == v))
        return 0;
    return int(std::trunc(std::clamp(v + 0.5, -kPositionLimit, kPositionLimit)));
}

int CeilHeld(double v)
{
    if (!(v == v))
        return 0;
    return int(std::ceil(std::clamp(v, -kPositionLimit, kPositionLimit)));
}

} // namespace

// Below 0x80 and from 0xA0 to 0xFF the code equals the Unicode value. Only 0x80 to 0x9F need a
// table, built once by decoding each of those bytes: the euro sign U+20AC maps back to 0x80.
int TTextFormat::CodeOf(QChar ch)
{
    const ushort u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    static const QHash<ushort, int> high = [] {
        QHash<ushort, int> h;
        for (int b = 0x80; b <= 0x9F; ++b) {
            const QString s = plat::FromWindows1252(QByteArray(1, char(b)));
            if (s.size() == 1)
                h.insert(s.at(0).unicode(), b);
        }
        return h;
    }();
    const auto it = high.constFind(u);
    return it == high.constEnd() ? int('?') : it.value();
}

TTextFormat::TTextFormat(plat::Canvas& canvas, const plat::Font& font, double pointSize, int resolution,
                         double leftMargin, double rightMargin, double topMargin, double bottomMargin)
    : PointSize(pointSize), Resolution(resolution), m_canvas(canvas), m_font(font)
{
    LeftMargin = InchesToDevice(leftMargin);
    RightMargin = InchesToDevice(rightMargin);
    TopMargin = InchesToDevice(topMargin);
    BottomMargin = InchesToDevice(bottomMargin);
    // Points are 1/72 inch, so 12 points at 96 pixels per inch are 16 pixels. Changing PointSize
    // or Resolution later does not update the widths; that takes another MeasureFont call.
    MeasureFont(double(Resolution) * PointSize / 72.0);
}

int TTextFormat::InchesToDevice(double inches) const { return plat::Trunc(Resolution * inches + 0.5); }

void TTextFormat::MeasureFont(double pixelSize)
{
    const auto design = DesignWidthsFor(m_font);
    // The sign of the size is dropped, and an infinite or NaN size counts as 0, which makes all
    // widths and the line height 0.
    const double p = std::isfinite(pixelSize) ? std::fabs(pixelSize) : 0.0;
    LineHeight = design->cellHeight * p / design->em;
    for (std::size_t c = 0; c < 256; ++c)
        CharWidths[c] = design->advance[c] * p / design->em;
}

double TTextFormat::PieceWidth(const QString& text, int first, int last) const
{
    double w = 0;
    // The range is cut to the text, so a caller may pass an end beyond it.
    for (int i = std::max(0, first); i < last && i < text.size(); ++i)
        if (text.at(i).unicode() >= 32)
            w += CharWidth(text.at(i));
    return w;
}

double TTextFormat::TextWidth(const QString& text) const { return PieceWidth(text, 0, int(text.size())); }

void TTextFormat::TextExtent(const QString& text, double& width, double& height) const
{
    if (text.isEmpty()) {
        width = height = 0;
        return;
    }
    width = TextWidth(text);
    height = LineHeight;
}

void TTextFormat::TextOut(int x, int y, const QString& text)
{
    // The advances go into a table as long as the line, so a line of any
    // length is placed without writing past it.
    std::vector<int> dx(std::size_t(text.size()), 0);
    double s = 0;
    int previous = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Rounding the running sum keeps errors from piling up. Three characters 5.4 wide end at
        // 5, 11 and 16, giving steps of 5, 6 and 5; rounding each width alone would give 15 in
        // total.
        s += CharWidth(text.at(i));
        const int at = TruncHalfUp(s);
        dx[std::size_t(i)] = at - previous;
        previous = at;
    }
    m_canvas.extTextOut(x, y, 0, nullptr, text, dx);
}

// Only the font is put back at the end; the alignment chosen here stays on the canvas. Angles
// outside 0 to 360 keep the alignment the canvas already has.
void TTextFormat::TextOutAngle(int x, int y, const QString& text, int angle)
{
    const plat::Font saved = m_canvas.font();
    plat::Font f = saved;
    if (angle >= 0 && angle <= 90) {
        m_canvas.setTextAlign(plat::TA_LEFT);
    } else if (angle >= 91 && angle <= 269) {
        m_canvas.setTextAlign(plat::TA_RIGHT);
        // Turning by 180 stays within 0 to 360: 135 becomes 315 and 200 becomes 20.
        angle = angle < 180 ? angle + 180 : angle - 180;
    } else if (angle >= 270 && angle <= 360) {
        m_canvas.setTextAlign(plat::TA_LEFT);
    }
    // The escapement is in tenths of a degree, so 45 becomes 450. Multiplying in long long and
    // clamping keeps large angles from overflowing int.
    f.escapement = int(std::clamp<long long>(10LL * angle, -3600000, 3600000));
    m_canvas.setFont(f);
    TextOut(x, y, text);
    m_canvas.setFont(saved);
}

void TTextFormat::TextOutAligned(int x, int y, const QString& text, unsigned alignment, int angle)
{
    const plat::Font saved = m_canvas.font();
    plat::Font f = saved;
    if (angle >= 91 && angle <= 269)
        angle = angle < 180 ? angle + 180 : angle - 180;
    f.escapement = int(std::clamp<long long>(10LL * angle, -3600000, 3600000));
    m_canvas.setTextAlign(alignment);
    m_canvas.setFont(f);
    TextOut(x, y, text);
    m_canvas.setFont(saved);
    // The alignment ends at left and top, whatever it was before the call.
    m_canvas.setTextAlign(plat::TA_LEFT | plat::TA_TOP);
}

// r is both input and output. When measuring, it returns with its margins restored, its bottom
// moved to fit the text, and the old alignment back on the canvas. When drawing, it returns
// reduced by the margins and the alignment stays as set here. An empty text leaves all of this
// untouched.
void TTextFormat::DrawText(const QString& typed, plat::Rect& r, int flags)
{
    if (typed.isEmpty())
        return;
    // A TAB in a text block is a blank between its words (drawn as nothing,
    // it would glue them); a blank keeps every index of the text.
    const QString text = QString(typed).replace(QLatin1Char('\t'), QLatin1Char(' '));
    TLineBreaker breaker(text);
    r.left += LeftMargin;
    r.right -= RightMargin;
    r.top += TopMargin;
    r.bottom -= BottomMargin;
    WordBreak = (flags & ptWordBreak) != 0;
    const bool measuring = (flags & ptMeasureOnly) != 0;

    int x = r.left;
    const unsigned oldAlign = m_canvas.textAlign();
    if (flags & ptCenter) {
        m_canvas.setTextAlign(plat::TA_CENTER);
        x = int((static_cast<long long>(r.left) + r.right) / 2);
    } else if (flags & ptRight) {
        m_canvas.setTextAlign(plat::TA_RIGHT);
        x = r.right;
    } else {
        m_canvas.setTextAlign(plat::TA_LEFT);
    }

    double y = r.top;
    const double w = LayoutWidth ? std::max(0.0, *LayoutWidth) : double(r.right - r.left);
    int start = 0, end = 0;
    // A line is drawn only if its whole height fits: in a space 40 high, lines of 18 are drawn at
    // 0 and 18, but not at 36.
    while (breaker.NextLine(*this, w, start, end) &&
           (measuring || (flags & ptNoClip) || y <= r.bottom - LineHeight)) {
        const bool emptyLine = text.at(start).unicode() == 13 && end - start <= 2;
        if (!emptyLine) {
            // Drops the CR LF along with the blanks, so trailing blanks do not shift centred or
            // right-aligned lines.
            while (end > start && text.at(end - 1).unicode() <= 32)
                --end;
            breaker.TrimmedEnd = end;
            m_canvas.setBkMode(plat::BkMode(BackgroundMode));
            if (BackgroundMode == plat::bkOpaque)
                m_canvas.setBkColor(BackgroundColour);
            if (!measuring)
                TextOut(x, TruncHalfUp(y), text.mid(start, end - start));
        } else {
            breaker.TrimmedEnd = -1;
        }
        y += breaker.LastHeight;
    }
    if (measuring) {
        r.bottom = CeilHeld(y + BottomMargin);
        r.top -= TopMargin;
        r.left -= LeftMargin;
        r.right += RightMargin;
        m_canvas.setTextAlign(oldAlign);
    }
}

// ---------------------------------------------------------------------------

void TLineBreaker::measure(const TTextFormat& format, int first, int last)
{
    LastWidth = format.PieceWidth(Text, first, last);
    LastHeight = format.LineHeight;
}

// Stops at a CR, which ends a line and must not be lost, but passes over LF and other control
// codes. Returns false at the end of the text.
bool TLineBreaker::SkipBlanks()
{
    while (Position < Text.size()) {
        const ushort c = Text.at(Position).unicode();
        if (c == 13 || c > 32)
            break;
        ++Position;
    }
    return Position < Text.size();
}

void TLineBreaker::SkipWord()
{
    if (isCR(Position)) {
        Position += 2;
        return;
    }
    while (Position < Text.size() && Text.at(Position).unicode() > 32)
        ++Position;
}

// r is the index where the next line would start. In "well-known" position 5 qualifies, because
// the hyphen stands just before it.
bool TLineBreaker::IsBreakPosition(int r) const
{
    if (r <= 0 || r >= Text.size())
        return false;
    return isBlank(r) || isBlank(r - 1) || Text.at(r - 1) == QLatin1Char('-');
}

bool TLineBreaker::NextLine(const TTextFormat& format, double maxWidth, int& start, int& end)
{
    const int n = int(Text.size());
    if (Position >= n)
        return false;
    if (Position > 0) {
        // Blanks at a soft break, and leading blanks after a line that ended
        // in blanks, are dropped; blanks after a line that ended at its CR
        // stay.
        const bool endedAtCR = TrimmedEnd >= 0 && isCR(TrimmedEnd);
        // After "ab" and CR LF the trimmed end is 2, the index of the CR, so the next line keeps
        // its indent. With a blank before the CR, index 2 holds that blank and the indent is
        // dropped.
        if (!endedAtCR && !SkipBlanks())
            return false;
    }
    start = Position;
    if (isCR(Position)) {
        // The CR is taken together with the LF after it; the limit covers a CR that is the last
        // character.
        Position = std::min(n, Position + 2);
        end = Position;
        measure(format, start, end);
        return true;
    }

    const double w = maxWidth;
    int words = 0;
    for (;;) {
        if (!SkipBlanks())
            break;
        if (!isCR(Position)) {
            SkipWord();
            ++words;
        }
        measure(format, start, Position);
        const bool atCR = isCR(Position);
        // Words are added while the line is narrower than the limit. The word that reaches it is
        // included here and taken back below if it is too wide.
        if (w - 0.001 > LastWidth) {
            if (!atCR)
                continue;
        }
        if (atCR)
            Position = std::min(n, Position + 2);
        break;
    }

    if (LastWidth > w && words > 1) {
        // Move back to the last place where the line fits. A single word
        // wider than the line stays whole; a line always keeps at least one
        // character, so the layout always moves on.
        if (format.WordBreak) {
            // With characters 10 wide and a limit of 50, "aaa bbb" goes back from 7 to 4, so "bbb"
            // starts the next line.
            for (int r = Position; r > start; --r)
                if (IsBreakPosition(r) && format.PieceWidth(Text, start, r) <= w + 0.001) {
                    Position = r;
                    break;
                }
        } else {
            // Here the line may end inside a word: the same "aaa bbb" at 50 is cut at 5, as "aaa
            // b".
            int r = Position;
            while (r > start + 1 && format.PieceWidth(Text, start, r) > w + 0.001)
                --r;
            Position = r;
        }
    }
    end = Position;
    return true;
}

// ---------------------------------------------------------------------------

void T2DMath::SetAngle(int angle)
{
    const long double a = static_cast<long double>(angle) * 3.14159265358979323846264338327950288L / 180.0L;
    Sin = std::sin(a);
    Cos = std::cos(a);
}

// Moves the origin to zero, turns and moves back. About (10, 10) by 90 degrees, (20, 10) becomes
// (10, 20). Rounding to whole pixels absorbs the tiny remainder left in the cosine of 90 degrees.
plat::Point T2DMath::Rotate(const plat::Point& p) const
{
    const plat::Point q = ToOrigin(p);
    const double x = double(q.x * Cos - q.y * Sin);
    const double y = double(q.x * Sin + q.y * Cos);
    return FromOrigin(plat::Point{plat::RoundHalfEven(x), plat::RoundHalfEven(y)});
}

} // namespace qw
