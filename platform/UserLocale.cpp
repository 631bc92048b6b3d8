#include "platform/UserLocale.h"
#include "platform/Numeric.h"

#include <QLocale>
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
        if (t.contains(QLatin1Char('.')))
            return false;
        t.replace(decimalSeparator, QLatin1Char('.'));
    }
    return TextToFloat(t, out);
}

QString UserLocale::format(double v) const
{
    QString s = FloatToText(v);
    if (decimalSeparator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), decimalSeparator);
    return s;
}

} // namespace plat
