#pragma once
// The keys a label marks with "&": the letter after each "&" is shown
// underlined, and the first is the key that chooses the item, button or
// field. A written "&&" is an ampersand, no mark. The one reading of the
// mark for the checks of menus, labels and the program's sources.

#include <QChar>
#include <QList>
#include <QString>

namespace test {

// The characters `text` marks, in order: each one after a "&" that is not
// part of a written "&&" (a "&" at the very end marks nothing).
inline QList<QChar> KeyMarks(const QString& text)
{
    QList<QChar> marks;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            marks << text[i + 1];
        ++i; // (past the marked character, or the written ampersand's second half)
    }
    return marks;
}

// The key a label marks: its first mark, upper case; none when it marks
// none.
inline QChar MarkedKey(const QString& text)
{
    const QList<QChar> marks = KeyMarks(text);
    return marks.isEmpty() ? QChar() : marks.first().toUpper();
}

// The marks of a label that are keys a user can press: letters and digits.
inline int LetterMarks(const QString& text)
{
    int n = 0;
    for (const QChar c : KeyMarks(text))
        n += c.isLetterOrNumber() ? 1 : 0;
    return n;
}

// The plain text of a label, as the user reads it: no marks, a written
// "&&" one ampersand.
inline QString UnmarkedLabel(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text.trimmed();
}

} // namespace test
