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

    // The rule for the separators of a number the user types into a number
    // field, in both programs. A typed number has no group separators; it
    // has at most one decimal point, which is the user's decimal separator
    // or, where the text holds none of that, a lone '.' or ',' (the only
    // one in the text): "1,5" and "1.5" are one and a half in every locale,
    // "1,234.5" and "1,234,5" are refused.
    // Whether ch is a character that can stand for the decimal point.
    bool isDecimalCandidate(QChar ch) const;
    // What a '.' or ',' typed into text (the text without it) stands for:
    // the user's decimal separator when text has no decimal point yet, a
    // null QChar (refused) when it has one; any other ch is returned as is.
    QChar typedSeparator(QChar ch, const QString& text) const;
    // text with its decimal point written as '.', or false when the text
    // breaks the rule (two separators, a group separator).
    bool typedToDot(const QString& text, QString& dot) const;
    // A typed number to a double by the rule; false for any text that is not
    // one finite number.
    bool parseTyped(const QString& text, double& out) const;
    // A typed whole number: an optional sign and digits, nothing else (no
    // group separators, no decimal point); false beyond the int range.
    bool parseTypedInt(const QString& text, int& out) const;
};

} // namespace plat
