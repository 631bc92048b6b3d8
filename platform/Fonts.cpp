/*
 * Turns a logical font into a QFont and measures text with it in whole pixels. MakeQFont takes its
 * family from MapFontFace and its em size from emPixelsFor, which for a positive height divides by
 * the ratio that cellRatio caches. measurerData measures that QFont once and keeps the result,
 * unchanged from then on, for TextMeasurer objects of equal fonts to share. Both caches live as
 * function statics behind their own mutexes. Qt's font classes need a QGuiApplication before the
 * first call.
 */
#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace plat {

namespace {

// Halves go up, for negative values too: 2.5 gives 3 and -2.5 gives -2.
int roundPx(double v) { return int(std::floor(v + 0.5)); }

const QSet<QString>& systemFamilies()
{
    // The list is taken once, at the first call, so a font installed while the program runs is not
    // noticed. Names are lowered to match the lowered key in MapFontFace.
    static const QSet<QString> families = [] {
        QSet<QString> s;
        for (const QString& f : QFontDatabase::families())
            s.insert(f.toLower());
        return s;
    }();
    return families;
}

QFont baseFont(const QString& family, bool antialias)
{
    QFont q(family);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setKerning(false);
    q.setStyleStrategy(QFont::StyleStrategy(
        (antialias ? QFont::PreferAntialias : QFont::NoAntialias) | QFont::NoSubpixelAntialias));
    return q;
}

void applyStyle(QFont& q, const Font& f)
{
    // A weight of zero or less means normal, 400; others are held to the 1 to 1000 that QFont
    // accepts.
    int w = f.weight <= 0 ? 400 : std::clamp(f.weight, 1, 1000);
    q.setWeight(QFont::Weight(w));
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
}

// Ratio of the cell height (ascent + descent) to the em size of a family.
double cellRatio(const QString& family, const Font& f)
{
    static std::mutex mutex;
    static std::map<std::tuple<QString, int, bool>, double> cache;
    std::lock_guard<std::mutex> lock(mutex);
    // Underline and strike-out are left out of the key, as they do not change ascent or descent.
    auto key = std::make_tuple(family, f.weight, f.italic);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    QFont q = baseFont(family, false);
    applyStyle(q, f);
    // Measured at 1000 pixels so that any rounding in the metrics hardly touches the ratio.
    q.setPixelSize(1000);
    QFontMetricsF fm(q);
    double r = (fm.ascent() + fm.descent()) / 1000.0;
    // Written as a negated test so that NaN fails it too; emPixelsFor divides by this value, so it
    // must never be zero.
    if (!(r > 0.1 && r < 10))
        r = 1.0;
    cache.emplace(key, r);
    return r;
}

int emPixelsFor(const QString& family, const Font& f, int dpiY)
{
    // Widened before the sign is turned, since the lowest int has no positive counterpart. A
    // height of 0 at 96 dpi gives 10 * 96 / 72 = 13.33, so 13 pixels; -16 gives 16.
    long long h = f.height;
    if (h == 0)
        return std::max(1, roundPx(10.0 * (dpiY > 0 ? dpiY : 96) / 72.0));
    if (h < 0)
        return int(std::clamp<long long>(-h, 1, 100000));
    // A cell height of 20 with a ratio of 1.15 gives 17.39, so an em of 17.
    double em = double(h) / cellRatio(family, f);
    return std::clamp(roundPx(em), 1, 100000);
}

} // namespace

QString MapFontFace(const QString& face)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("microsoft sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("verdana"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("arial narrow"), QStringLiteral("Liberation Sans Narrow")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("ms serif"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
    };
    // The table is asked before the system, so Arial becomes Liberation Sans even where Arial is
    // installed.
    const QString key = face.trimmed().toLower();
    auto it = table.find(key);
    if (it != table.end())
        return it.value();
    if (!key.isEmpty() && systemFamilies().contains(key))
        return face.trimmed();
    return QStringLiteral("Liberation Sans");
}

QFont MakeQFont(const Font& f, int dpiY, bool antialias)
{
    const QString family = MapFontFace(f.face);
    QFont q = baseFont(family, antialias);
    applyStyle(q, f);
    q.setPixelSize(emPixelsFor(family, f, dpiY));
    // The width becomes a stretch in percent of the unstretched average: 6 asked for where the
    // face has 8 gives 75. QFont accepts 1 to 4000. A width of zero or less keeps the face's own.
    if (f.width > 0) {
        QFont plain = q;
        plain.setUnderline(false);
        plain.setStrikeOut(false);
        double natural = QFontMetricsF(plain).averageCharWidth();
        if (natural > 0) {
            int stretch = std::clamp(roundPx(100.0 * f.width / natural), 1, 4000);
            if (stretch != 100)
                q.setStretch(stretch);
        }
    }
    return q;
}

// Holds what one font measures; `latin` is indexed directly by UTF-16 units below 256.
struct TextMeasurer::Data {
    QFont font;
    TextMetrics tm;
    std::array<int, 256> latin{};
    int underlineOffset = 0;
    int strikeOutOffset = 0;
    int thickness = 1;
    int em = 0;
};

namespace {

std::shared_ptr<const TextMeasurer::Data> measurerData(const Font& f, int dpiY)
{
    static std::mutex mutex;
    // Keyed by everything but the escapement, which does not change measures.
    using Key = std::tuple<QString, int, int, int, bool, bool, bool, int>;
    static std::map<Key, std::shared_ptr<const TextMeasurer::Data>> cache;
    // The resolution counts only for height 0, the one case where emPixelsFor uses it; fonts with
    // a stated height share an entry across devices.
    Key key{f.face, f.height, f.width, f.weight, f.italic, f.underline, f.strikeOut, f.height == 0 ? dpiY : 0};
    {
        // The lock is not held while measuring. Two threads may both miss and build the same
        // entry; emplace keeps the first, and the other thread returns its own equal copy.
        std::lock_guard<std::mutex> lock(mutex);
        auto it = cache.find(key);
        if (it != cache.end())
            return it->second;
    }
    auto d = std::make_shared<TextMeasurer::Data>();
    d->font = MakeQFont(f, dpiY);
    d->em = d->font.pixelSize();
    QFontMetricsF fm(d->font);
    TextMetrics& tm = d->tm;
    tm.ascent = roundPx(fm.ascent());
    tm.descent = roundPx(fm.descent());
    // With height 20 and ascent 16 the descent becomes 4, whatever the face reports. An ascent of
    // 21 leaves descent 0 and a cell of 21, more than was asked.
    if (f.height > 0) {
        // A cell height asked for is the cell height given.
        tm.descent = std::max(0, f.height - tm.ascent);
    }
    tm.height = tm.ascent + tm.descent;
    tm.internalLeading = std::max(0, tm.height - d->em);
    tm.externalLeading = std::max(0, roundPx(fm.leading()));
    tm.aveCharWidth = roundPx(fm.averageCharWidth());
    tm.maxCharWidth = roundPx(fm.maxWidth());
    // Control characters below 32, tab and line feed among them, take no width.
    for (int c = 0; c < 256; ++c)
        d->latin[std::size_t(c)] = (c < 32) ? 0 : roundPx(fm.horizontalAdvance(QChar(c)));
    d->thickness = std::max(1, roundPx(fm.lineWidth()));
    d->underlineOffset = std::max(1, roundPx(fm.underlinePos()));
    // Qt gives the distance above the baseline; the sign is turned because offsets here grow
    // downwards.
    d->strikeOutOffset = -std::max(1, roundPx(fm.strikeOutPos()));
    std::lock_guard<std::mutex> lock(mutex);
    // Emptying the whole cache bounds its size; measurers in use keep their data through their
    // shared pointers.
    if (cache.size() > 4096)
        cache.clear();
    cache.emplace(key, d);
    return d;
}

} // namespace

TextMeasurer::TextMeasurer(const Font& f, int dpiY) : m_d(measurerData(f, dpiY)) {}

const QFont& TextMeasurer::qfont() const { return m_d->font; }
const TextMetrics& TextMeasurer::metrics() const { return m_d->tm; }
int TextMeasurer::underlineOffset() const { return m_d->underlineOffset; }
int TextMeasurer::strikeOutOffset() const { return m_d->strikeOutOffset; }
int TextMeasurer::lineThickness() const { return m_d->thickness; }
int TextMeasurer::emPixels() const { return m_d->em; }

int TextMeasurer::advance(QChar c) const
{
    if (c.unicode() < 256)
        return m_d->latin[c.unicode()];
    // Half of a pair has no width by itself; advances measures the pair together.
    if (c.isSurrogate())
        return 0;
    return roundPx(QFontMetricsF(m_d->font).horizontalAdvance(c));
}

std::vector<int> TextMeasurer::advances(const QString& text) const
{
    std::vector<int> out(std::size_t(text.size()), 0);
    // Made only when a character outside the `latin` table turns up, then reused for the rest of
    // the text.
    std::unique_ptr<QFontMetricsF> fm;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c.unicode() < 256) {
            out[std::size_t(i)] = m_d->latin[c.unicode()];
            continue;
        }
        if (!fm)
            fm = std::make_unique<QFontMetricsF>(m_d->font);
        // The pair's full width goes to its first unit, so "A" and one emoji give three entries,
        // the last 0. An unpaired surrogate keeps the 0 it began with.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out[std::size_t(i)] = roundPx(fm->horizontalAdvance(text.mid(i, 2)));
            ++i; // the low surrogate advances 0
        } else if (!c.isSurrogate()) {
            out[std::size_t(i)] = roundPx(fm->horizontalAdvance(c));
        }
    }
    return out;
}

Size TextMeasurer::extent(const QString& text) const
{
    // Text is measured as a single line: a line feed adds neither width nor height, and empty text
    // still has the full cell height.
    int w = 0;
    for (int a : advances(text))
        w += a;
    return Size{w, m_d->tm.height};
}

} // namespace plat
