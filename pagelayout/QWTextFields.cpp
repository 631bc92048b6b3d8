/*
 * Splits text fields by consuming them: each cut returns the leading field and shortens the
 * caller's string, so repeated cuts walk a line from left to right.
 */
#include "pagelayout/QWTextFields.h"

#include "pagelayout/QWTricks.h"

namespace qw {

QString CutSlashField(QString& text)
{
    const int at = int(text.indexOf(QLatin1Char('/')));
    if (at < 0) {
        const QString all = text.trimmed();
        text.clear();
        return all;
    }
    const QString field = text.left(at).trimmed();
    text.remove(0, at + 1);
    return field;
}

int CountSlashes(const QString& text) { return int(text.count(QLatin1Char('/'))); }

QString CutTabField(QString& text)
{
    const int at = int(text.indexOf(QLatin1Char('\t')));
    if (at < 0) {
        const QString all = text;
        text.clear();
        return all;
    }
    const QString field = text.left(at).trimmed();
    text.remove(0, at + 1);
    return field;
}

int CountTabFields(const QString& line)
{
    if (line.isEmpty())
        return 0;
    // The trim drops tabs at the ends of the line, so a, tab, b, tab counts as 2.
    return 1 + int(line.trimmed().count(QLatin1Char('\t')));
}

bool ParseSlashPair(const QString& text, int& a, int& b)
{
    if (!text.contains(QLatin1Char('/')))
        return false;
    // Cut from a copy, as the cuts consume their text; 3/4/5 gives 3 and 4.
    QString rest = text;
    a = TextToIntDef(CutSlashField(rest), -1);
    b = TextToIntDef(CutSlashField(rest), -1);
    return a != -1 && b != -1;
}

} // namespace qw
