#pragma once
// The keywords of a data file ("LITH:", "END-DATA:", "SETUP:" ...) are ASCII
// words, matched without regard to ASCII case and to nothing else. The
// writer's text rule, the data editor's reader and the compiler all match
// them here, so they fold the same way: "Lıth:" (a dotless i) or "ﬁllbar:"
// (a ligature), which a full Unicode case mapping turns into "LITH:" and
// "FILLBAR:", are text to every one of them.

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

// The key by which a data file's pages (and a page's named columns) are
// told apart and found by name, in the data editor and in the compiler
// alike: simple Unicode case folding, as Qt::CaseInsensitive compares.
// "Gamma" and "GAMMA" are one name; "Straße" and "STRASSE", or "ﬁ" and "FI",
// are two, though a full case mapping makes them one.
inline QString PageNameKey(const QString& name) { return name.toCaseFolded(); }

// The longest lithology keyword (and well material) that a compiled log, a
// data file's rule and a keyword file keep: a keyword is looked up in the
// keyword file by what the compiled log holds of it.
constexpr int kMaxKeywordLength = 60;

inline char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// The text with a to z upper-cased and every other character as it is.
inline QString AsciiUpper(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = QChar(AsciiUpper(s[i].unicode()));
    return out;
}

inline bool StartsWithDataKeyword(QStringView s, QLatin1StringView keyword)
{
    if (s.size() < keyword.size())
        return false;
    for (qsizetype i = 0; i < keyword.size(); ++i)
        if (AsciiUpper(s[i].unicode()) != AsciiUpper(char16_t(uchar(keyword[i].toLatin1()))))
            return false;
    return true;
}

// Where the keyword first stands in the text from `from` on, or -1.
inline qsizetype IndexOfDataKeyword(QStringView s, QLatin1StringView keyword, qsizetype from = 0)
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i + keyword.size() <= s.size(); ++i)
        if (StartsWithDataKeyword(s.mid(i), keyword))
            return i;
    return -1;
}
