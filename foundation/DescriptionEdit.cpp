/*
 * Converts multi-line texts between their stored and edited forms, measures an edited text for the
 * length limit, and loads and saves the editor's placement. The text functions keep no state
 * between calls. The placement functions share two replaceable callbacks, and each falls back to
 * gLogSettings when its own callback is empty.
 */
#include "foundation/DescriptionEdit.h"

#include "foundation/Settings.h"

namespace {

std::function<TTextEditPlacement()>& PlacementLoader()
{
    // Built on the first call, so a store can be installed during another file's static
    // initialisation, whatever the order.
    static std::function<TTextEditPlacement()> f;
    return f;
}

std::function<void(const TTextEditPlacement&)>& PlacementSaver()
{
    static std::function<void(const TTextEditPlacement&)> f;
    return f;
}

} // namespace

QString DescriptionTooLongMessage()
{
    return QStringLiteral("There are more than 2048 characters in this description.");
}

QString DecodeLineBreaks(const QString& stored)
{
    QString s = stored;
    s.replace(QLatin1String("/*"), QLatin1String("\r\n"));
    return s;
}

QString EncodeLineBreaks(const QString& edited)
{
    QString out;
    // A lone CR or LF grows from one character to two, so "a\nb" goes from 3 to 4; beyond the 8
    // spare characters the string reallocates.
    out.reserve(edited.size() + 8);
    const int n = edited.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = edited.at(i);
        if (c == QLatin1Char('\r')) {
            if (i + 1 < n && edited.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("/*");
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("/*");
        } else {
            out += c;
        }
    }
    return out;
}

int DescriptionLength(const QString& edited)
{
    const int n = std::min<int>(edited.size(), 3071);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        // The LF of a CR LF pair is the same line break as its CR.
        if (edited.at(i) == QLatin1Char('\n') && i > 0 && edited.at(i - 1) == QLatin1Char('\r'))
            continue;
        // "ab\r\nc" holds five characters and counts as 4.
        ++count;
    }
    return count;
}

void SetTextEditPlacementStore(std::function<TTextEditPlacement()> load,
                               std::function<void(const TTextEditPlacement&)> save)
{
    // Passing empty functions brings back the gLogSettings fallback.
    PlacementLoader() = std::move(load);
    PlacementSaver() = std::move(save);
}

TTextEditPlacement LoadTextEditPlacement()
{
    if (PlacementLoader())
        return PlacementLoader()();
    const TLogEdRecord& s = gLogSettings;
    return {s.TextEditLeft, s.TextEditTop, s.TextEditWidth, s.TextEditHeight};
}

void SaveTextEditPlacement(const TTextEditPlacement& p)
{
    if (PlacementSaver()) {
        PlacementSaver()(p);
        return;
    }
    // Kept in the settings record; the settings file gets it when the
    // program writes its settings back.
    TLogEdRecord& s = gLogSettings;
    s.TextEditLeft = p.left;
    s.TextEditTop = p.top;
    s.TextEditWidth = p.width;
    s.TextEditHeight = p.height;
}
