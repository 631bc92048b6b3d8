/*
 * Turns text into numbers and numbers into text by the user's separators. The separators are read
 * from the system on the first call of current and kept in g_locale until set replaces them or
 * reset has the next call read them again. The parsing methods bring the decimal point to '.' and
 * leave the conversion to TextToFloat, while whole numbers are read digit by digit. A typed number
 * goes through typedToDot before parseTyped converts it.
 */
#include "platform/UserLocale.h"
#include "platform/Numeric.h"

#include <QLocale>
#include <climits>
#include <cmath>
#include <optional>

namespace plat {

namespace {
std::optional<UserLocale> g_locale;
}

const UserLocale& UserLocale::current()
{
    if (!g_locale) {
        QLocale sys = QLocale::system();
        UserLocale l;
        QString d = sys.decimalPoint();
        QString g = sys.groupSeparator();
        if (d.size() == 1)
            l.decimalSeparator = d[0];
        if (g.size() == 1)
            l.thousandsSeparator = g[0];
        // Reached, for one, when the system has ',' as decimal point and no one-character group
        // separator: the default ',' would then stand for both, so grouping becomes '.'.
        if (l.thousandsSeparator == l.decimalSeparator)
            l.thousandsSeparator = l.decimalSeparator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        g_locale = l;
    }
    return *g_locale;
}

void UserLocale::set(const UserLocale& l) { g_locale = l; }
void UserLocale::reset() { g_locale.reset(); }

bool UserLocale::parse(const QString& text, double& out) const
{
    QString t = text.trimmed();
    if (decimalSeparator != QLatin1Char('.')) {
        // With ',' as the separator "1,5" is read and "1.5" is refused; parseTyped takes both.
        if (t.contains(QLatin1Char('.')))
            return false;
        t.replace(decimalSeparator, QLatin1Char('.'));
    }
    return TextToFloat(t, out);
}

bool UserLocale::isDecimalCandidate(QChar ch) const
{
    return ch == decimalSeparator || ch == QLatin1Char('.') || ch == QLatin1Char(',');
}

QChar UserLocale::typedSeparator(QChar ch, const QString& text) const
{
    if (!isDecimalCandidate(ch))
        return ch;
    for (QChar c : text)
        if (isDecimalCandidate(c) || c == thousandsSeparator)
            return QChar();
    return decimalSeparator;
}

bool UserLocale::typedToDot(const QString& text, QString& dot) const
{
    QString t = text.trimmed();
    int separators = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == thousandsSeparator && !isDecimalCandidate(c))
            return false; // grouping is never read in a typed number
        if (isDecimalCandidate(c)) {
            if (++separators > 1)
                return false;
            t[i] = QLatin1Char('.');
        }
    }
    dot = t;
    return true;
}

bool UserLocale::parseTyped(const QString& text, double& out) const
{
    // out keeps its old value unless all three checks pass.
    QString dot;
    double v = 0;
    if (!typedToDot(text, dot) || !TextToFloat(dot, v) || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool UserLocale::parseTypedInt(const QString& text, int& out) const
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        negative = t.at(i++) == QLatin1Char('-');
    if (i == t.size())
        return false;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
        v = v * 10 + (c.unicode() - '0');
        // INT_MAX + 1 is let through so that "-2147483648" still reads. Stopping here also keeps v
        // far from overflow, however many digits follow.
        if (v > qint64(INT_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX || v < INT_MIN)
        return false;
    out = int(v);
    return true;
}

QString UserLocale::format(double v) const
{
    QString s = FloatToText(v);
    if (decimalSeparator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), decimalSeparator);
    return s;
}

} // namespace plat
