#include "dataeditor/TextImport.h"

#include "dataeditor/DataPage.h"
#include "dataeditor/XLExport.h"
#include "foundation/NumberText.h"
#include "platform/TextCodec.h"

#include <QRegularExpression>

bool ImportDelimiterFromText(const QString& text, TImportDelimiter& out)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("Tab"), Qt::CaseInsensitive) == 0)
        out = TImportDelimiter::Tab;
    else if (t.compare(QLatin1String("Space"), Qt::CaseInsensitive) == 0)
        out = TImportDelimiter::Space;
    else if (t.compare(QLatin1String("Comma"), Qt::CaseInsensitive) == 0 ||
             t.compare(QLatin1String("Comma Seperated Values"), Qt::CaseInsensitive) == 0)
        out = TImportDelimiter::Comma;
    else
        return false;
    return true;
}

namespace {

QStringList splitTabs(const QString& line)
{
    QStringList fields = line.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i + 1 < fields.size(); ++i)
        fields[i] = fields[i].trimmed();
    return fields;
}

QStringList splitCsv(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;   // inside a quoted part
    bool wasQuoted = false; // the field began with a quote
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char(',')) {
            fields << (wasQuoted ? field : field.trimmed());
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty() && !wasQuoted) {
            field.clear();
            quoted = true;
            wasQuoted = true;
        } else if (!(wasQuoted && c.isSpace())) {
            field += c;
        }
    }
    fields << (wasQuoted ? field : field.trimmed());
    return fields;
}

} // namespace

QStringList SplitImportLine(const QString& line, TImportDelimiter delimiter)
{
    switch (delimiter) {
    case TImportDelimiter::Tab:
        return splitTabs(line);
    case TImportDelimiter::Space: {
        static const QRegularExpression blanks(QStringLiteral(" +"));
        return splitTabs(line.trimmed().replace(blanks, QStringLiteral("\t")));
    }
    case TImportDelimiter::Comma:
        return splitCsv(line);
    }
    return {};
}

QStringList JoinQuotedLines(const QStringList& lines)
{
    QStringList records;
    QString pending;
    bool open = false;
    for (const QString& line : lines) {
        if (open)
            pending += QStringLiteral("\r\n") + line;
        else
            pending = line;
        // An odd number of quotes so far leaves a quoted field open.
        open = pending.count(QLatin1Char('"')) % 2 == 1;
        if (!open)
            records << pending;
    }
    if (open)
        records << pending;
    return records;
}

bool IsTextColumn(int pageType, int col)
{
    const QString prefix = PagePrefix(pageType);
    // The keyword of a lithology row is text as well as its contact and
    // description; the multi-interval values are numbers.
    if (prefix == QLatin1String("LTH"))
        return col >= 2 && col <= 4;
    if (prefix == QLatin1String("MHS"))
        return false;
    const std::vector<int> cols = SheetTextColumns(prefix, col + 1);
    return std::find(cols.begin(), cols.end(), col + 1) != cols.end();
}

QString ImportedCellText(int pageType, int col, const QString& field)
{
    return IsTextColumn(pageType, col) ? field : DotToLocaleNumber(field);
}

std::vector<int> DefaultTextColumnMap(int columns)
{
    std::vector<int> map(size_t(std::max(columns, 0)));
    for (size_t c = 0; c < map.size(); ++c)
        map[c] = int(c) + 1;
    return map;
}

int ImportTextLines(TDataPage& page, QStringList lines, int skip, TImportDelimiter delimiter,
                    const std::vector<int>& columnMap, int startRow)
{
    if (delimiter == TImportDelimiter::Comma)
        lines = JoinQuotedLines(lines);
    lines.remove(0, std::clamp<qsizetype>(skip, 0, lines.size()));
    const int s = std::max(startRow, 1);
    const int count = int(lines.size());
    if (page.RowCount() < s + count)
        page.SetRowCount(count + 1 + s);
    int row = s;
    int imported = 0;
    for (const QString& line : std::as_const(lines)) {
        if (line.isEmpty())
            continue;
        const QStringList fields = SplitImportLine(line, delimiter);
        for (int c = 0; c < page.ColCount() && c < int(columnMap.size()); ++c) {
            const int k = columnMap[size_t(c)];
            if (k >= 1 && k <= fields.size())
                page.SetCell(row, c, ImportedCellText(page.Type, c, fields[k - 1]));
        }
        ++row;
        ++imported;
    }
    return imported;
}

bool ImportTextFile(TDataPage& page, const QString& fileName, int skip, TImportDelimiter delimiter,
                    const std::vector<int>& columnMap, int startRow, int& imported, QString& error)
{
    imported = 0;
    QStringList lines;
    QString why;
    if (!plat::ReadTextLines(fileName, lines, &why)) {
        error = QStringLiteral("Unable to read [") + fileName + QStringLiteral("] - ") + why;
        return false;
    }
    imported = ImportTextLines(page, lines, skip, delimiter, columnMap, startRow);
    return true;
}

QStringList PreviewTextLines(const QString& fileName, int skip, int count)
{
    QStringList lines;
    if (!plat::ReadTextLines(fileName, lines))
        return {};
    return lines.mid(std::clamp<qsizetype>(skip, 0, lines.size()), count);
}
