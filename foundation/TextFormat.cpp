/*
 * Measures fonts at their design size, breaks text into lines with the scaled widths and draws
 * each line with explicit whole-unit character advances. Design metrics are measured under a lock,
 * cached by face, weight and italic, and shared between formatters. Each formatter scales them
 * once in its constructor to device units. DrawText and DrawTextInBand shrink the rectangle by the
 * margins, set the word mode and then pull lines from a TLineBreaker, which calls back into the
 * formatter for character widths. FontHeightForDC stands apart and converts a font size through
 * the canvas's world transform.
 */
#include "foundation/TextFormat.h"

#include "platform/Fonts.h"
#include "platform/Numeric.h"
#include "platform/TextCodec.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QStringList>

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace {

constexpr ushort kCR = 13;
constexpr ushort kLF = 10;

// Windows-1252 code of a character, or -1 when it has none.
int CodeOf(QChar ch)
{
    const ushort u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // Built once, on first use, by decoding the bytes 0x80 to 0x9F one at a time, because their
    // characters lie elsewhere in Unicode. The euro sign U+20AC, for example, is found under 0x80.
    static const QHash<ushort, int> high = [] {
        QHash<ushort, int> h;
        for (int b = 0x80; b <= 0x9F; ++b) {
            const QString s = plat::FromWindows1252(QByteArray(1, char(b)));
            if (s.size() == 1)
                h.insert(s.at(0).unicode(), b);
        }
        return h;
    }();
    auto it = high.constFind(u);
    return it == high.constEnd() ? -1 : it.value();
}

// The font at 2048 pixels without hinting, so that advances do not depend on a target size.
// Kerning is off because widths are summed character by character. A weight of 0 or less becomes
// 400.
QFont DesignFont(const plat::Font& font)
{
    QFont q(plat::MapFontFace(font.face));
    q.setStyleStrategy(QFont::PreferOutline);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setKerning(false);
    q.setWeight(QFont::Weight(std::clamp(font.weight > 0 ? font.weight : 400, 1, 1000)));
    q.setItalic(font.italic);
    q.setPixelSize(2048);
    return q;
}

} // namespace

// The design metrics of one face (face, weight, italic), measured once per
// process and shared.
struct TFontDesignMetrics {
    TFontDesignInfo info;
    double advance[256] = {};
    QRawFont raw; // at unitsPerEm pixels, for characters outside the code page
    // Guards other, which const calls fill while several formatters may share this object.
    mutable std::mutex otherLock;
    mutable QHash<ushort, double> other;

    // Advance in font units of a character outside the code page, looked up once and then
    // remembered, even when the result is 0. Without a valid raw font it is half the EM, which
    // matches the even pitch that MeasureDesign uses in that case.
    double advanceOf(QChar ch) const
    {
        std::lock_guard<std::mutex> g(otherLock);
        auto it = other.constFind(ch.unicode());
        if (it != other.constEnd())
            return it.value();
        double a = 0;
        if (raw.isValid()) {
            const QList<quint32> glyphs = raw.glyphIndexesForString(QString(ch));
            if (!glyphs.isEmpty()) {
                const QList<QPointF> adv = raw.advancesForGlyphIndexes(
                    glyphs, QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics);
                if (!adv.isEmpty())
                    a = adv.first().x();
            }
        } else {
            a = info.unitsPerEm / 2;
        }
        other.insert(ch.unicode(), a);
        return a;
    }
};

namespace {

std::shared_ptr<TFontDesignMetrics> MeasureDesign(const plat::Font& font)
{
    auto m = std::make_shared<TFontDesignMetrics>();
    QRawFont raw = QRawFont::fromFont(DesignFont(font));
    if (!raw.isValid())
        raw = QRawFont(QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"), 2048,
                       QFont::PreferNoHinting);
    if (raw.isValid()) {
        const double em = raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 2048;
        // At a pixel size equal to the units per EM, one pixel is one font unit, so the ascent,
        // descent and advances read below are already in font units.
        raw.setPixelSize(em);
        m->info.unitsPerEm = em;
        m->info.cellHeight = raw.ascent() + raw.descent();
        m->info.externalLeading = std::max(0.0, raw.leading());
        m->raw = raw;
        QByteArray codes(256, '\0');
        for (int c = 0; c < 256; ++c)
            codes[c] = char(c);
        // Decodes all 256 codes in order; the loop below relies on character c of the result
        // belonging to code c.
        const QString chars = plat::FromWindows1252(codes);
        QList<quint32> glyphs;
        glyphs.reserve(256);
        for (int c = 0; c < 256; ++c) {
            const QList<quint32> g = raw.glyphIndexesForString(QString(chars.at(c)));
            // A character without a glyph gets index 0 rather than being skipped, so that position
            // c in the glyph list still stands for code c.
            glyphs.append(g.isEmpty() ? 0u : g.first());
        }
        const QList<QPointF> adv =
            raw.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics);
        for (int c = 0; c < 256 && c < adv.size(); ++c)
            m->advance[c] = adv[c].x();
    } else {
        // No outline font at all: an even half-EM pitch keeps layout working.
        m->info.unitsPerEm = 2048;
        m->info.cellHeight = 2048 * 1.15;
        for (double& a : m->advance)
            a = 1024;
    }
    return m;
}

// The size is not part of the key, since the metrics are scaled later. The lock is held during the
// measurement too, so two threads asking for the same new face cannot both measure it.
std::shared_ptr<TFontDesignMetrics> DesignMetricsFor(const plat::Font& font)
{
    static std::mutex lock;
    static std::map<std::tuple<QString, int, bool>, std::shared_ptr<TFontDesignMetrics>> cache;
    const auto key = std::make_tuple(plat::MapFontFace(font.face).toLower(), font.weight, font.italic);
    std::lock_guard<std::mutex> g(lock);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    auto m = MeasureDesign(font);
    cache.emplace(key, m);
    return m;
}

} // namespace

TFontDesignInfo FontDesignInfo(const plat::Font& font)
{
    return DesignMetricsFor(font)->info;
}

// ---------------------------------------------------------------------------
// TTextFormat

TTextFormat::TTextFormat(plat::Canvas& canvas, const plat::Font& font, double pointSize, int resolution,
                         double leftMargin, double rightMargin, double topMargin, double bottomMargin)
    : m_canvas(canvas)
    , m_font(font)
    , m_pointSize(pointSize)
    , m_resolution(resolution)
    , m_leftMargin(plat::Trunc(resolution * leftMargin + 0.5))
    , m_rightMargin(plat::Trunc(resolution * rightMargin + 0.5))
    , m_topMargin(plat::Trunc(resolution * topMargin + 0.5))
    , m_bottomMargin(plat::Trunc(resolution * bottomMargin + 0.5))
{
    // Must run after the members are initialised: it reads m_font, m_pointSize and m_resolution.
    measureFont();
}

TTextFormat::~TTextFormat() = default;

void TTextFormat::measureFont()
{
    m_metrics = DesignMetricsFor(m_font);
    const TFontDesignInfo& info = m_metrics->info;
    const double em = info.unitsPerEm;
    // Size of the EM in device units, at 72 points to the inch. For example, 12 points at 300
    // units per inch give 50, and an advance of 1024 in an EM of 2048 then becomes 25.
    const double size = m_resolution * m_pointSize / 72.0;
    m_lineHeight = info.cellHeight * size / em;
    m_lineHeightLeading = size * (info.cellHeight / em + info.externalLeading / em);
    for (int c = 0; c < 256; ++c)
        m_widths[c] = size * m_metrics->advance[c] / em;
}

double TTextFormat::CharWidth(QChar c) const
{
    const int code = CodeOf(c);
    if (code >= 0)
        return m_widths[code];
    // The same scaling as in measureFont, done per call because these characters have no place in
    // the width table.
    const double size = m_resolution * m_pointSize / 72.0;
    return size * m_metrics->advanceOf(c) / m_metrics->info.unitsPerEm;
}

void TTextFormat::TextExtent(const QString& text, double& width, double& height) const
{
    width = TextWidth(text);
    height = m_lineHeight;
}

double TTextFormat::TextWidth(const QString& text) const
{
    double w = 0;
    for (QChar ch : text)
        if (ch.unicode() > 31)
            w += CharWidth(ch);
    return w;
}

// Rounds the running sum instead of each advance, so errors do not build up along the line. Three
// characters of 5.4 units end at 5.4, 10.8 and 16.2, rounded to 5, 11 and 16, which gives advances
// of 5, 6 and 5. Rounding each alone would give 15 in total.
std::vector<int> TTextFormat::LineAdvances(const QString& line) const
{
    std::vector<int> dx;
    dx.reserve(line.size());
    double sum = 0;
    int last = 0;
    for (QChar ch : line) {
        sum += CharWidth(ch);
        const int at = plat::Trunc(sum + 0.5);
        dx.push_back(at - last);
        last = at;
    }
    return dx;
}

void TTextFormat::drawLine(int x, int y, const QString& line)
{
    m_canvas.extTextOut(x, y, 0, nullptr, line, LineAdvances(line));
}

void TTextFormat::applyBackground()
{
    m_canvas.setBkMode(BackgroundMode);
    if (BackgroundMode == plat::bkOpaque)
        m_canvas.setBkColor(BackgroundColour);
}

// Sets the canvas alignment and returns the x that goes with it: the middle, the right edge or the
// left edge. The two belong together, so drawLine must use this x while the alignment stands. The
// rectangle must already be inset by the margins. tfCenter wins over tfRight.
int TTextFormat::alignedX(const plat::Rect& r, int flags)
{
    if (flags & tfCenter) {
        m_canvas.setTextAlign(plat::TA_CENTER | plat::TA_TOP);
        return (r.left + r.right) / 2;
    }
    if (flags & tfRight) {
        m_canvas.setTextAlign(plat::TA_RIGHT | plat::TA_TOP);
        return r.right;
    }
    m_canvas.setTextAlign(plat::TA_LEFT | plat::TA_TOP);
    return r.left;
}

namespace {

// Drops the trailing characters with codes of 32 or less.
QString TrimTrailing(const QString& s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1).unicode() <= 32)
        --n;
    return s.left(n);
}

// A line holding only a line break (CR, or CR and the character after it).
bool IsEmptyLine(const QString& s)
{
    return s.isEmpty() || (s.at(0).unicode() == kCR && s.size() <= 2);
}

// A single leading blank (a blank followed by a non-blank) is not drawn.
QString DropLeadingBlank(const QString& s)
{
    // Such a blank is usually the word gap that no longer fitted on the line before. Two or more
    // leading blanks are kept as an indent.
    if (s.size() >= 2 && s.at(0) == QLatin1Char(' ') && s.at(1) != QLatin1Char(' '))
        return s.mid(1);
    return s;
}

} // namespace

void TTextFormat::insetByMargins(plat::Rect& rect) const
{
    rect.left += m_leftMargin;
    rect.right -= m_rightMargin;
    rect.top += m_topMargin;
    rect.bottom -= m_bottomMargin;
}

void TTextFormat::DrawText(const QString& text, plat::Rect& rect, int flags)
{
    // Empty text leaves before the margins are taken off, so the rectangle comes back unchanged,
    // even with tfMeasureOnly.
    if (text.isEmpty())
        return;
    insetByMargins(rect);
    const bool measureOnly = flags & tfMeasureOnly;
    // NextLine reads this through WordMode(), so it has to be set before the first line is broken.
    m_wordMode = flags & tfWordBreak;
    const int x = alignedX(rect, flags);
    double y = rect.top;
    const int W = rect.right - rect.left;
    m_lineCount = 0;

    TLineBreaker breaker(text);
    int start = 0, end = 0;
    while (breaker.NextLine(*this, W, start, end)) {
        if (!measureOnly && !(flags & tfNoBottom) && rect.bottom - m_lineHeight < y)
            break;
        // Positions are 1-based with an exclusive end, hence the start - 1. The piece can still
        // end in its line break, which TrimTrailing removes.
        const QString raw = text.mid(start - 1, end - start);
        if (!IsEmptyLine(raw)) {
            const QString line = TrimTrailing(raw);
            applyBackground();
            if (!measureOnly)
                drawLine(x, plat::Trunc(y + 0.5), DropLeadingBlank(line));
        }
        ++m_lineCount;
        y += m_lineHeight;
    }
    if (measureOnly) {
        // y now stands below the last line. The bottom is rounded up so that the text is not cut,
        // and the margins taken off above are put back.
        rect.bottom = plat::Ceil(y) + m_bottomMargin;
        rect.top -= m_topMargin;
        rect.left -= m_leftMargin;
        rect.right += m_rightMargin;
    }
}

void TTextFormat::DrawTextInBand(const QString& text, plat::Rect& rect, int flags, int bandTop, int bandBottom)
{
    // Cleared before the test for empty text, so BandLines() does not return the lines of an
    // earlier call.
    m_lines.clear();
    if (text.isEmpty())
        return;
    insetByMargins(rect);
    m_wordMode = flags & tfWordBreak;
    const int x = alignedX(rect, flags);
    double y = rect.top;
    const int W = rect.right - rect.left;
    m_lineCount = 0;

    TLineBreaker breaker(text);
    int start = 0, end = 0;
    while (breaker.NextLine(*this, W, start, end)) {
        if (!(flags & tfNoBottom) && rect.bottom - m_lineHeight < y)
            break;
        const QString raw = text.mid(start - 1, end - start);
        // An empty line is stored with empty text: it keeps its height in the layout and its place
        // in BandLines(), but is neither drawn nor used to choose a shift.
        TLineRec rec;
        if (!IsEmptyLine(raw))
            rec.text = DropLeadingBlank(TrimTrailing(raw));
        rec.y = y;
        m_lines.push_back(std::move(rec));
        ++m_lineCount;
        y += m_lineHeight;
    }

    // Move the lines so that no line is cut by a band edge.
    const double h = m_lineHeight;
    const double T = bandTop, B = bandBottom;
    // Looks for the first line with text, near the band, that an edge cuts. At most one shift is
    // made, since both cases leave the loop.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const TLineRec& l = m_lines[i];
        if (l.text.isEmpty() || !(T <= l.y + h / 2 && B >= l.y - h / 2))
            continue;
        if (l.y + h > B) {
            // Moves every line up until this one ends one unit above the bottom edge. With h = 20
            // and B = 100, a line at 85 gives s = 6 and moves to 79, ending at 99. The shift is
            // capped at 11 here, so a line at 95 only reaches 84, still crosses the edge and is
            // not drawn in this band.
            double s = l.y - B + h + 1;
            if (s > h / 2)
                s = h / 2 + 1;
            for (TLineRec& m : m_lines)
                m.y -= s;
            break;
        }
        if (T > l.y && T < l.y + h / 2) {
            // The cap below always applies, and half a line is enough because the top edge cuts
            // less than that off. With h = 20 and T = 100, a line at 95 moves to 105. Lines before
            // it stay where they are.
            double s = (T - l.y + h) * 1.001;
            if (s > h / 2)
                s = h / 2;
            for (size_t j = i; j < m_lines.size(); ++j)
                m_lines[j].y += s;
            break;
        }
    }

    applyBackground();
    for (const TLineRec& l : m_lines)
        if (T <= l.y && l.y + h <= B && !l.text.isEmpty())
            drawLine(x, plat::Trunc(l.y), l.text);
}

// ---------------------------------------------------------------------------
// TLineBreaker

TLineBreaker::TLineBreaker(const QString& text) : m_text(text) {}

// Returns the width from lineStart up to p and also stores it for Width(). m_prefix[k] is the
// width of the first k characters, so trying shorter lines costs a lookup and no new measuring. p
// may be at most one past the last character.
double TLineBreaker::measure(const TTextFormat& format, int lineStart, int p)
{
    // Prefix sums of the current line, accumulated from its start: each
    // prefix equals the left-to-right sum that TextExtent would give.
    if (m_prefixStart != lineStart) {
        m_prefix.assign(1, 0.0);
        m_prefixStart = lineStart;
    }
    const int need = p - lineStart;
    while (int(m_prefix.size()) <= need) {
        const int q = lineStart + int(m_prefix.size()) - 1; // next character, 1-based
        const QChar ch = at(q);
        m_prefix.push_back(m_prefix.back() + (ch.unicode() > 31 ? format.CharWidth(ch) : 0.0));
    }
    m_width = m_prefix[need];
    m_height = format.LineHeight();
    return m_width;
}

bool TLineBreaker::NextLine(const TTextFormat& format, int maxWidth, int& lineStart, int& lineEnd)
{
    const int n = m_text.size();
    if (m_position > n)
        return false;
    const int start = m_position;
    lineStart = start;
    // Positions start at 1, so 0 matches no line and makes measure() start its sums afresh.
    m_prefixStart = 0;

    // A line break on its own: an empty line. The line feed of a CR LF pair
    // goes with it; a lone CR takes nothing more with it.
    if (at(m_position).unicode() == kCR) {
        ++m_position;
        if (m_position <= n && at(m_position).unicode() == kLF)
            ++m_position;
        lineEnd = m_position;
        measure(format, start, m_position);
        return true;
    }

    const double W = maxWidth;
    int words = 0;
    double width = 0;
    for (;;) {
        // Skips blanks and control characters up to the next word or CR. A line feed without a CR
        // before it counts as a blank here and does not end the line.
        while (m_position <= n) {
            const ushort c = at(m_position).unicode();
            if (c == kCR || c > 32)
                break;
            ++m_position;
        }
        if (m_position > n)
            break;
        if (at(m_position).unicode() != kCR) {
            while (m_position <= n && at(m_position).unicode() > 32)
                ++m_position;
            ++words;
        }
        width = measure(format, start, m_position);
        const bool atCR = m_position <= n && at(m_position).unicode() == kCR;
        // Takes another word while there is room left and no CR follows. The line may therefore
        // run one word too far, which the code below takes back.
        if (W - 0.001 > width && !atCR)
            continue;
        if (atCR) {
            ++m_position;
            if (m_position <= n && at(m_position).unicode() == kLF)
                ++m_position;
        }
        break;
    }

    if (width > W) {
        auto isBreak = [&](int p) {
            if (p <= 1 || p > n)
                return false;
            const QChar c = at(p), before = at(p - 1);
            return c.unicode() <= 32 || before.unicode() <= 32 || before == QLatin1Char('-');
        };
        // A line always keeps at least one character, so layout moves on.
        if (format.WordMode() && words > 1) {
            for (int p = m_position; p > start; --p) {
                if (isBreak(p) && measure(format, start, p) <= W + 0.001) {
                    m_position = p;
                    break;
                }
            }
        } else if (words > 1) {
            // Without word mode the line is cut after the last character that fits, which can be
            // inside a word.
            for (int p = m_position; p > start; --p) {
                if (measure(format, start, p) <= W + 0.001) {
                    m_position = p;
                    break;
                }
            }
        }
        // Brings Width() into line with the final end, since the search may have left the width of
        // another position.
        measure(format, start, std::min(m_position, n + 1));
    }

    lineEnd = m_position;
    return true;
}

// ---------------------------------------------------------------------------

int FontHeightForDC(const plat::Canvas& canvas, int size, int pixelsPerInch, int divisor)
{
    if (divisor == 0)
        throw plat::RangeError("FontHeightForDC: divisor is 0");
    // Device distance (0, size x ppi) into logical units: the inverse of the
    // world transform's linear part.
    const double v = double(size) * pixelsPerInch;
    const plat::XForm& x = canvas.worldTransform();
    double logical = v;
    if (!x.isIdentity()) {
        const double det = x.eM11 * x.eM22 - x.eM12 * x.eM21;
        if (det == 0)
            throw plat::RangeError("FontHeightForDC: singular world transform");
        // inverse applied to the vector (0, v)
        logical = x.eM11 * v / det;
    }
    const long long l = std::llabs(plat::Trunc64(logical));
    return int(l / 72 / divisor);
}
