#pragma once
// The user's number conventions for what the user types and sees. Files never
// use it: they are written with '.' through the Numeric helpers. The process
// locale is never changed; tests inject a ',' locale here.

#include <QChar>
#include <QString>

namespace plat {

struct UserLocale {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandsSeparator = QLatin1Char(',');

    static const UserLocale& current();
    // Installs a locale for the rest of the run (tests); the system's otherwise.
    static void set(const UserLocale& l);
    static void reset();

    // A number typed by the user (the user's separator) to a double.
    bool parse(const QString& text, double& out) const;
    // A number for display with the user's separator (general form).
    QString format(double v) const;
};

} // namespace plat
