#include "foundation/NumberText.h"

#include "platform/Numeric.h"
#include "platform/UserLocale.h"

#include <QStringList>

#include <cmath>

double StrToFloatStrict(const QString& text)
{
    double v = 0;
    if (!plat::TextToFloat(text, v))
        throw EConvertError(text + QStringLiteral(" is not a valid number"));
    return v;
}

int StrToIntStrict(const QString& text)
{
    int v = 0;
    if (!plat::TextToInt(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

bool ReadNumberCell(const QString& text, double& value)
{
    double v = 0;
    // A plain '.' number, the form files hold, without a copy of the text.
    if (const qsizetype n = text.size(); n > 0 && n <= 32) {
        char bytes[32];
        bool plain = true;
        for (qsizetype i = 0; i < n && plain; ++i) {
            const char16_t c = text[i].unicode();
            plain = c > 32 && c < 127;
            bytes[i] = char(c);
        }
        if (plain && plat::BytesToFloat(bytes, bytes + n, v) && std::isfinite(v)) {
            value = v;
            return true;
        }
    }
    if (!(plat::TextToFloat(text, v) || plat::UserLocale::current().parseTyped(text, v)) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString NumberCellDotText(const QString& text)
{
    // The two forms ReadNumberCell reads, in its order: the '.' form, then
    // the form of typed numbers.
    double v = 0;
    const QString t = text.trimmed();
    if (plat::TextToFloat(t, v) && std::isfinite(v))
        return t;
    QString dot;
    const plat::UserLocale& loc = plat::UserLocale::current();
    if (loc.parseTyped(text, v) && loc.typedToDot(text, dot))
        return dot;
    return text;
}

bool LocaleUsesDot()
{
    return plat::UserLocale::current().decimalSeparator == QLatin1Char('.');
}

QString StripThousandSeparators(const QString& text)
{
    QString s = text;
    s.remove(plat::UserLocale::current().thousandsSeparator);
    return s;
}

namespace {

// True when every thousands separator in the text stands between groups of
// digits the way grouping writes them: in the integer part only, with one to
// three digits before the first and exactly three digits after each. A value
// that begins with 0 has no grouping: "0,125" is never 125.
bool GroupingIsWellFormed(const QString& text, QChar thousands, QChar decimal)
{
    QString t = text.trimmed();
    if (!t.contains(thousands))
        return true;
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    int end = i;
    while (end < t.size() && (t[end].isDigit() || t[end] == thousands))
        ++end;
    // Separators after the integer part (in the fraction or exponent) are wrong.
    for (int k = end; k < t.size(); ++k)
        if (t[k] == thousands)
            return false;
    if (end < t.size() && t[end] != decimal && t[end] != QLatin1Char('e') && t[end] != QLatin1Char('E'))
        return false;
    const QStringList groups = t.mid(i, end - i).split(thousands);
    if (groups.size() < 2)
        return true;
    if (groups.first().isEmpty() || groups.first().size() > 3 || groups.first().startsWith(QLatin1Char('0')))
        return false;
    for (int g = 1; g < groups.size(); ++g)
        if (groups[g].size() != 3)
            return false;
    return true;
}

} // namespace

bool IsLocaleNumber(const QString& text)
{
    const plat::UserLocale& loc = plat::UserLocale::current();
    double v = 0;
    return loc.parse(StripThousandSeparators(text), v);
}

bool IsDotNumber(const QString& text)
{
    double v = 0;
    return plat::TextToFloat(text, v);
}

QString LocaleToDotNumber(const QString& text)
{
    // One rule in every locale, the rule of typed numbers: a lone '.' or ','
    // is the decimal point and nothing groups digits. A text that reads by it
    // is written with '.', so that the editor, the saved file and every
    // reader of the file see one value ("-50,5" is written "-50.5"); any
    // other text (a grouped number, a word) is kept as it is.
    // A text without a comma is in that form already, blanks and all.
    if (!text.contains(QLatin1Char(',')))
        return text;
    QString dot;
    double v = 0;
    if (!plat::UserLocale::current().parseTyped(text, v) || !plat::UserLocale::current().typedToDot(text, dot))
        return text;
    // The blanks around the number stay where they were.
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    qsizetype trail = 0;
    while (trail < text.size() - lead && text.at(text.size() - 1 - trail).isSpace())
        ++trail;
    return text.left(lead) + dot.trimmed() + text.right(trail);
}

QString DotToLocaleNumber(const QString& text)
{
    if (LocaleUsesDot())
        return text;
    // In a locale whose decimal separator is the comma, one comma without a
    // point is a decimal comma already: "12,500" is twelve and a half, as
    // the user reads it, not 12500.
    if (plat::UserLocale::current().decimalSeparator == QLatin1Char(',') && text.count(QLatin1Char(',')) == 1 &&
        !text.contains(QLatin1Char('.')))
        return text;
    QString stripped = text;
    stripped.remove(QLatin1Char(','));
    if (!IsDotNumber(stripped) || !GroupingIsWellFormed(text, QLatin1Char(','), QLatin1Char('.')))
        return text;
    const QChar dec = plat::UserLocale::current().decimalSeparator;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('.'))
            out += dec;
        else if (c != QLatin1Char(','))
            out += c;
    }
    return out;
}
