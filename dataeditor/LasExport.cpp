/*
 * Builds a LAS 2.0 file from page columns, and reads and writes the mnemonic tables for its well
 * section. ExportLas drives TLASExport in a fixed order: SetDepthGrid lays out the output depths,
 * WriteVersionSection starts the text, WriteWellSection takes its depths from the grid,
 * AddPageData fills one grid column for each curve, WriteCurvesAndData formats the grid and
 * CloseFile writes the file. The text stays in memory until then, so an earlier failure leaves the
 * disk untouched. Grid column 0 holds the depths in a frame where they decrease, and AddColumn
 * turns the source rows into the same frame.
 */
#include "dataeditor/LasExport.h"

#include "dataeditor/DataPage.h"
#include "foundation/Messages.h"
#include "foundation/NumberText.h"
#include "foundation/Utils.h"
#include "platform/Numeric.h"
#include "platform/Responder.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QDir>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

const QString kSeparator = QStringLiteral("#") + QString(71, QLatin1Char('-'));

bool isMissing(double v) { return v == gMissingValue || IsMissingValue(v); }

// "%.*f" with '.' into buf; returns the length. Negative zero prints as 0.
int formatFixed(char* buf, int size, double v, int decimals)
{
    if (v == 0)
        v = 0; // drops the sign of -0
    // The longest double has 309 digits before the point; with a sign, the point and 18 decimals
    // that is 329 characters, within the 400 of the caller's buffer. No zero byte is written, so
    // callers must use the returned length, and 0 means the text did not fit.
    const auto r = std::to_chars(buf, buf + size, v, std::chars_format::fixed, std::clamp(decimals, 0, 18));
    return r.ec == std::errc() ? int(r.ptr - buf) : 0;
}

QString padRight(const QString& s, int width)
{
    return s.size() >= width ? s : s + QString(width - s.size(), QLatin1Char(' '));
}

// A header field as a LAS reader parts a line: the mnemonic ends at the
// first '.', the units at the first blank after it, the value at the first
// ':' after them, and a line that begins with '~' or '#' is a section or a
// remark. A character that would move a field's end is written as '_', and
// the change is named in `changes`.
QString guardedField(const QString& text, const char* what, const QString& bad, bool leading, QStringList* changes)
{
    QString out = text.trimmed();
    // Each character is replaced by one '_', so the length stays. A '~' or '#' counts only as the
    // first character and only for the mnemonic, the one field that begins the line.
    for (qsizetype i = 0; i < out.size(); ++i)
        if (bad.contains(out[i]) || out[i].category() == QChar::Other_Control || out[i] == QChar::LineSeparator ||
            out[i] == QChar::ParagraphSeparator || (leading && i == 0 && (out[i] == u'~' || out[i] == u'#')))
            out[i] = QLatin1Char('_');
    if (changes && out != text.trimmed())
        changes->append(QStringLiteral("the %1 \"%2\" is written as \"%3\"")
                            .arg(QLatin1String(what), text.trimmed(), out));
    return out;
}

// Puts the value at column 12 and the ':' at column 41, both counted from 0, where the texts
// before them are short enough; longer ones push the rest to the right. STRT with unit M and value
// 100.00 gives STRT.M, six blanks, 100.00, blanks up to column 41 and then the colon.
QString headerLine(const QString& mnemonic, const QString& units, const QString& dotValue, const QString& description,
                   QStringList* changes = nullptr)
{
    const QString m = guardedField(mnemonic, "mnemonic", QStringLiteral(".: \t"), true, changes);
    const QString u = guardedField(units, "unit", QStringLiteral(": \t"), false, changes);
    const QString v = guardedField(dotValue, "value", QStringLiteral(":"), false, changes);
    const QString d = guardedField(description, "description", QString(), false, changes);
    // The units end at a blank: one always follows them.
    QString line = padRight(m + QLatin1Char('.') + u, 12);
    // True when padRight had nothing to add: RESISTIVITY.OHMM is 16 characters, past the 12, and
    // would otherwise run into its value.
    if (line.size() == m.size() + 1 + u.size())
        line += QLatin1Char(' ');
    line = padRight(line + v, 41);
    return line + QLatin1Char(':') + d;
}

// A page's cell by the rule of number cells, as the compile reads it.
double cellNumber(const QString& text, bool& ok)
{
    double v = 0;
    ok = ReadNumberCell(text, v);
    return v;
}

} // namespace

TLASExport::TLASExport(const QString& fileName, int valueDecimals, int depthDecimals)
    : m_fileName(fileName), m_valueDecimals(std::clamp(valueDecimals, 0, 9)),
      m_depthDecimals(std::clamp(depthDecimals, 0, 9))
{
}

QString TLASExport::FormatHeaderLine(const QString& mnemonic, const QString& units, const QString& value,
                                     const QString& description, QStringList* changes)
{
    return headerLine(mnemonic, units, LocaleToDotNumber(value), description, changes);
}

// Right-aligns by adding blanks in front, and refuses a text that would leave no blank: 12.5 fits
// width 8 with four blanks but not width 4, where the text stays as it was. A width of zero or
// less adds one blank.
bool TLASExport::PadToWidth(QString& text, int width)
{
    if (width <= 0) {
        text.prepend(QLatin1Char(' '));
        return true;
    }
    if (text.size() >= width)
        return false;
    text.prepend(QString(width - text.size(), QLatin1Char(' ')));
    return true;
}

// Must run before the well section and any AddColumn call. The counts are zeroed before the
// checks, so that after a refusal AddColumn does nothing and OutputDepth falls back on the start
// depth.
bool TLASExport::SetDepthGrid(const QString& nullText, bool positiveDepth, int columnCount, const QString& depthUnits,
                              double step, double stop, double start)
{
    m_nullText = LocaleToDotNumber(nullText);
    m_positiveDepth = positiveDepth;
    m_depthUnits = depthUnits;
    m_start = start;
    m_stop = stop;
    m_step = std::fabs(step);
    m_increasing = stop > start;
    m_grid.clear();
    m_rows = 0;
    m_columns = 0;
    m_nextColumn = 1;
    if (!(m_step > 1e-7) || !std::isfinite(start) || !std::isfinite(stop) || columnCount < 1)
        return false;
    // The 1.49 counts the first depth and rounds a partial last step up. From 100 to 110 by 0.5
    // gives 21.49, so 21 rows ending at 110; by 3 it gives 4.82, so 5 rows, the last at 112. A
    // remainder of up to about a hundredth of a step adds no row.
    const double steps = std::fabs(stop - start) / m_step + 1.49;
    // Both limits are tested in double, before the conversion to int and the allocation, which a
    // huge range with a tiny step would overflow.
    if (!(steps < double(kMaxRows)) || !(steps * columnCount < double(kMaxCells)))
        return false;
    m_rows = int(plat::RoundHalfEven64(steps));
    m_columns = columnCount;
    m_grid.assign(size_t(columnCount), std::vector<double>(size_t(m_rows), gMissingValue));
    // Column 0 holds the depths in a frame where they always decrease down
    // the grid: negated when the depths increase from Start to Stop.
    const double top = m_increasing ? -start : start;
    // Each depth comes from its row number, not from adding the step again and again, so rounding
    // errors do not build up down a long grid.
    for (int i = 0; i < m_rows; ++i)
        m_grid[0][size_t(i)] = top - i * m_step;
    return true;
}

// Value of a point column at grid depth x, with t sorted by decreasing depth in the frame. k is
// the caller's cursor and is kept between calls, so one column costs a single walk through the
// table; a new column needs k at 0.
double TLASExport::lookupPoint(const std::vector<TLasSourceRow>& t, size_t& k, double x, bool closest) const
{
    const size_t n = t.size();
    if (n == 0)
        return gMissingValue;
    // The first row with x >= depth; as x only decreases from call to call,
    // that row never lies before the one of the previous call.
    while (k < n && !(x >= t[k].depth))
        ++k;
    const size_t r = k < n ? k : n - 1;
    // At a depth listed more than once the first of those rows gives the value, as the search
    // stops there. A missing value at an exact depth stays missing and is not filled from its
    // neighbours.
    if (std::fabs(x - t[r].depth) <= 1e-7)
        return t[r].value;
    if (r == 0)
        return t[0].value;
    // a is the distance to the row above and b to the row below; on a tie the closest rule takes
    // the row below.
    const double a = t[r - 1].depth - x;
    const double b = x - t[r].depth;
    if (closest)
        return a < b ? t[r - 1].value : t[r].value;
    if (isMissing(t[r - 1].value))
        return t[r].value;
    if (isMissing(t[r].value))
        return t[r - 1].value;
    const double s = a + b;
    if (s == 0)
        return gMissingValue;
    // The nearer row weighs more. With 10 at frame depth -100 and 20 at -102, x = -100.5 gives a =
    // 0.5, b = 1.5, s = 2 and 10 * 0.75 + 20 * 0.25 = 12.5.
    const double v = t[r - 1].value * (1 - a / s) + t[r].value * (1 - b / s);
    return std::isfinite(v) ? v : gMissingValue;
}

// Value of an interval column at x: inside an interval its own value, between two of them the
// nearer one's or a blend. k is used as in lookupPoint.
double TLASExport::lookupInterval(const std::vector<TLasSourceRow>& t, size_t& k, double x, bool closest) const
{
    const size_t n = t.size();
    if (n == 0)
        return gMissingValue;
    while (k < n && !(x >= t[k].depth))
        ++k;
    if (k == 0)
        return t[0].value;
    if (k == n)
        return t[n - 1].value;
    const TLasSourceRow& above = t[k - 1];
    // The interval above is asked first, so a shared boundary belongs to it: with 100 to 110
    // holding 5 and 110 to 120 holding 8, depth 110 gives 5.
    if (above.depth >= x && x >= above.base)
        return above.value;
    const double p = x - t[k].depth;
    const double q = above.base - x;
    if (closest)
        return p > q ? above.value : t[k].value;
    if (isMissing(above.value))
        return t[k].value;
    if (isMissing(t[k].value))
        return above.value;
    const double s = p + q;
    if (s == 0)
        return gMissingValue;
    // q is the distance to the base above and p to the top below. With 5 ending at 110 and 9
    // starting at 114, depth 111 gives q = 1, p = 3, s = 4 and 5 * 0.75 + 9 * 0.25 = 6.
    const double v = above.value * (1 - q / s) + t[k].value * (1 - p / s);
    return std::isfinite(v) ? v : gMissingValue;
}

// Fills the next grid column, and ignores calls past the declared count. The order of calls is the
// order of the columns and must be that of the items given to WriteCurvesAndData.
void TLASExport::AddColumn(const std::vector<TLasSourceRow>& rows, bool interval, bool closest)
{
    if (m_nextColumn >= m_columns)
        return;
    std::vector<TLasSourceRow> table;
    table.reserve(rows.size());
    for (TLasSourceRow r : rows) {
        // NaN compares false with everything, which would break the ordering the sort relies on,
        // so such rows go before it.
        if (std::isnan(r.depth) || (interval && std::isnan(r.base)))
            continue;
        if (m_increasing) {
            r.depth = -r.depth;
            r.base = -r.base;
        }
        table.push_back(r);
    }
    // The rows are searched in the frame's depth order (decreasing),
    // whichever way the page lists them.
    std::stable_sort(table.begin(), table.end(),
                     [](const TLasSourceRow& a, const TLasSourceRow& b) { return a.depth > b.depth; });
    // The column's depth range: outside it the column has no value.
    double highest = 0, lowest = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        const double hi = interval ? std::max(table[i].depth, table[i].base) : table[i].depth;
        const double lo = interval ? std::min(table[i].depth, table[i].base) : table[i].depth;
        highest = i == 0 ? hi : std::max(highest, hi);
        lowest = i == 0 ? lo : std::min(lowest, lo);
    }
    std::vector<double>& column = m_grid[size_t(m_nextColumn)];
    size_t k = 0;
    for (int j = 0; j < m_rows; ++j) {
        const double x = m_grid[0][size_t(j)];
        // Nothing is extended past the data; the 1e-7 keeps an end depth that rounding moved
        // slightly outside.
        if (table.empty() || x > highest + 1e-7 || x < lowest - 1e-7) {
            column[size_t(j)] = gMissingValue;
            continue;
        }
        column[size_t(j)] = interval ? lookupInterval(table, k, x, closest) : lookupPoint(table, k, x, closest);
    }
    ++m_nextColumn;
}

// Turns the texts of one curve into rows and adds them as a column; a null baseTexts makes it a
// point column. There is one row for each depth text, and shorter base or value lists are allowed.
void TLASExport::AddPageData(const QStringList& depthTexts, const QStringList* baseTexts, const QStringList& valueTexts,
                             bool closest, QStringList* unread, const QString& column)
{
    auto name = [&](qsizetype i, const QString& text, const char* what) {
        if (unread && !text.trimmed().isEmpty())
            unread->append(QStringLiteral("row %1 of %2: the %3 \"%4\"")
                               .arg(i + 1)
                               .arg(column, QLatin1String(what), text.trimmed().left(40)));
    };
    std::vector<TLasSourceRow> rows;
    rows.reserve(size_t(depthTexts.size()));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (qsizetype i = 0; i < depthTexts.size(); ++i) {
        TLasSourceRow r;
        bool ok = false;
        r.depth = cellNumber(depthTexts[i], ok);
        if (!ok) {
            r.depth = nan;
            name(i, depthTexts[i], "depth");
        }
        if (baseTexts) {
            // A base that is absent or no number becomes NaN, and AddColumn then drops the row.
            r.base = i < baseTexts->size() ? cellNumber(baseTexts->at(i), ok) : 0;
            if (!ok || i >= baseTexts->size())
                r.base = nan;
            if (!ok && i < baseTexts->size() && !std::isnan(r.depth))
                name(i, baseTexts->at(i), "base");
        }
        // The missing value stands unless the cell reads as a number, and the row is kept either
        // way. A bad value is named only where the row's depth and base could be read, since the
        // row is dropped otherwise.
        r.value = gMissingValue;
        if (double v = 0; i < valueTexts.size() && ReadNumberCell(valueTexts[i], v))
            r.value = v;
        else if (i < valueTexts.size() && !std::isnan(r.depth) && !(baseTexts && std::isnan(r.base)))
            name(i, valueTexts[i], "value");
        rows.push_back(r);
    }
    AddColumn(rows, baseTexts != nullptr, closest);
}

// Undoes the negation of the frame: an increasing grid that starts at 100 holds -100 in row 0 and
// gives 100 here.
double TLASExport::OutputDepth(int row) const
{
    const double internal = m_rows > 0 ? m_grid[0][size_t(row)] : (m_increasing ? -m_start : m_start);
    const double depth = m_increasing ? -internal : internal;
    // Positive depths are written as they are; otherwise every depth is
    // written below zero (0 as -0).
    return m_positiveDepth ? std::fabs(depth) : -std::fabs(depth);
}

void TLASExport::writeLine(const QString& line)
{
    m_text += line;
    m_text += m_lineEnd;
}

// Must be the first section written, as it sets the line end used by writeLine and clears the
// text, the changes and the failure mark of an earlier run.
void TLASExport::WriteVersionSection(bool crlf)
{
    m_lineEnd = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    m_text.clear();
    m_changes.clear();
    m_failed = false;
    writeLine(kSeparator);
    writeLine(QStringLiteral("~VERSION INFORMATION"));
    writeLine(headerLine(QStringLiteral("VERS"), QString(), QStringLiteral("2.0"),
                         QStringLiteral("CWLS LOG ASCII STANDARD - VERSION 2.0")));
    writeLine(headerLine(QStringLiteral("WRAP"), QString(), QStringLiteral("NO"),
                         QStringLiteral("ONE LINE PER DEPTH STEP")));
}

void TLASExport::WriteWellSection(const QList<QStringList>& wellRows)
{
    writeLine(kSeparator);
    writeLine(QStringLiteral("~WELL INFORMATION BLOCK"));
    writeLine(kSeparator);
    // STRT, STOP and STEP are those of the data section: STOP is the last
    // depth of the grid, and STEP has the sign of the written depths' run.
    const double first = OutputDepth(0);
    const double last = m_rows > 0 ? OutputDepth(m_rows - 1) : first;
    const double second = m_rows > 1 ? OutputDepth(1) : first - m_step;
    auto text = [&](double v) {
        const QString t = plat::FloatToFixed(std::fabs(v), m_depthDecimals);
        return std::signbit(v) ? QStringLiteral("-") + t : t;
    };
    writeLine(headerLine(QStringLiteral("STRT"), m_depthUnits, text(first), QStringLiteral("START DEPTH"), &m_changes));
    writeLine(headerLine(QStringLiteral("STOP"), m_depthUnits, text(last), QStringLiteral("STOP DEPTH"), &m_changes));
    // Depths 100 to 110 by 0.5 give a STEP of 0.5 when written positive, and -0.5 when written as
    // -100, -100.5 and on.
    writeLine(headerLine(QStringLiteral("STEP"), m_depthUnits,
                         text(second < first ? -m_step : m_step), QStringLiteral("STEP"), &m_changes));
    writeLine(headerLine(QStringLiteral("NULL"), QString(), m_nullText, QStringLiteral("NULL VALUE")));
    for (const QStringList& row : wellRows) {
        if (row.isEmpty() || row[0].isEmpty())
            continue;
        writeLine(FormatHeaderLine(row[0], QString(), row.value(1), row.value(2), &m_changes));
    }
}

// Item i describes grid column i, with the depth as item 0. Cells are formatted by the same
// cellText for measuring and for writing, so a measured width fits what is written.
bool TLASExport::WriteCurvesAndData(const std::vector<TDataRec>& items)
{
    writeLine(kSeparator);
    writeLine(QStringLiteral("~CURVE INFORMATION"));
    for (const TDataRec& item : items)
        writeLine(item.CurveLine);
    writeLine(kSeparator);
    writeLine(QStringLiteral("~ASCII DATA SECTION"));

    const int columns = std::min<int>(m_columns, int(items.size()));
    const QByteArray nullBytes = m_nullText.toLatin1();
    char buf[400];
    // The returned text lives in buf, or in nullBytes for a missing value, and must be used before
    // the next call overwrites buf. buf has no end mark, so len goes with it.
    auto cellText = [&](int c, int j, int& len) -> const char* {
        const double v = m_grid[size_t(c)][size_t(j)];
        if (c == 0) {
            len = formatFixed(buf, sizeof buf, OutputDepth(j), m_depthDecimals);
            return buf;
        }
        if (isMissing(v)) {
            len = int(nullBytes.size());
            return nullBytes.constData();
        }
        len = formatFixed(buf, sizeof buf, v, m_valueDecimals);
        return buf;
    };

    // Columns without a fixed width are right-aligned to their widest text
    // plus one blank, so the rows line up.
    std::vector<int> widths(size_t(columns), 0);
    for (int c = 0; c < columns; ++c) {
        if (items[size_t(c)].ColumnWidth > 0) {
            widths[size_t(c)] = items[size_t(c)].ColumnWidth;
            continue;
        }
        int widest = 0;
        for (int j = 0; j < m_rows; ++j) {
            int len = 0;
            cellText(c, j, len);
            widest = std::max(widest, len);
        }
        // Makes len smaller than the width in every row, so the refusal below can only come from a
        // fixed width.
        widths[size_t(c)] = widest + 1;
    }

    QByteArray data;
    data.reserve(qsizetype(m_rows) * (columns * 12 + 2));
    const QByteArray lineEnd = m_lineEnd.toLatin1();
    for (int j = 0; j < m_rows; ++j) {
        for (int c = 0; c < columns; ++c) {
            int len = 0;
            const char* text = cellText(c, j, len);
            const int width = widths[size_t(c)];
            // One blank at least must part the columns, so a fixed width of 8 holds 7 characters.
            // The failure mark keeps CloseFile from writing the part built so far.
            if (len >= width) {
                m_text += QString::fromLatin1(data);
                m_failed = true;
                plat::Ask(plat::MessageKind::Warning, QString(),
                          QStringLiteral("The ouput width is greater then column width for [")
                              + items[size_t(c)].ColumnName + QStringLiteral("]."),
                          plat::ansAbort, plat::ansAbort);
                return false;
            }
            data.append(width - len, ' ');
            data.append(text, len);
        }
        data.append(lineEnd);
    }
    m_text += QString::fromLatin1(data);
    return true;
}

bool TLASExport::CloseFile()
{
    if (m_failed)
        return false;
    QString error;
    if (!plat::WriteFileSafely(m_fileName, plat::EncodeText(m_text), &error)) {
        ShowWarningBox(error.isEmpty() ? QStringLiteral("Unable to write ") + m_fileName : error);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Mnemonic files

QString MnemonicLine(const QStringList& fields)
{
    QStringList out;
    for (const QString& f : fields) {
        // An empty field is written as two quotation marks, and a quotation mark inside a field is
        // doubled: 5" hole becomes "5"" hole", which SplitMnemonicLine turns back.
        bool quote = f.isEmpty();
        for (QChar c : f) {
            if (c.unicode() <= 32 || c == QLatin1Char(',') || c == QLatin1Char('"')) {
                quote = true;
                break;
            }
        }
        if (quote) {
            QString q = f;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << f;
        }
    }
    return out.join(QLatin1Char(','));
}

// Splits at commas or blanks, and blanks round a comma do not count. The line UWI, "A ""B""", with
// its comma at the end gives three fields: UWI, A "B" and an empty one. wellFormed may be null,
// and the fields are returned even when it is set to false.
QStringList SplitMnemonicLine(const QString& line, bool* wellFormed)
{
    if (wellFormed)
        *wellFormed = true;
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && line[i].unicode() <= 32)
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString field;
        if (line[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
                // (A quoted field left open to the line's end.)
                if (i >= n && wellFormed)
                    *wellFormed = false;
            }
        } else {
            while (i < n && line[i].unicode() > 32 && line[i] != QLatin1Char(',')) {
                // A quotation mark opens a field; inside one that it did
                // not open, the line is no row of the table.
                if (line[i] == QLatin1Char('"') && wellFormed)
                    *wellFormed = false;
                field += line[i++];
            }
        }
        fields << field;
        skipBlanks();
        if (i < n && line[i] == QLatin1Char(',')) {
            ++i;
            skipBlanks();
            // A comma at the end of the line promises one more field, which the loop would no
            // longer reach.
            if (i >= n)
                fields << QString();
        }
    }
    return fields;
}

bool SaveMnemonicFile(const QString& fileName, const QList<QStringList>& rows, QString* error)
{
    QStringList lines;
    for (const QStringList& row : rows) {
        bool allEmpty = true;
        for (const QString& cell : row)
            allEmpty = allEmpty && cell.isEmpty();
        if (!allEmpty)
            lines << MnemonicLine(row);
    }
    return plat::WriteTextLines(fileName, lines, error);
}

// rows is replaced only at the end, so a refusal leaves the caller's table as it was.
bool LoadMnemonicFile(const QString& fileName, QList<QStringList>& rows, QString* error)
{
    QStringList lines;
    if (!plat::ReadTextLines(fileName, lines, plat::kTableRead, error))
        return false;
    // Only text is a table: a PDF, a picture or other binary data would be
    // written into the LAS file's well section. Such a file is refused by
    // name and line, and nothing of it is taken.
    QList<QStringList> read;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        const auto refuse = [&](const QString& why) {
            if (error)
                *error = QStringLiteral("\"%1\" is not a well-information table: line %2 %3. Nothing was read.")
                             .arg(QDir::toNativeSeparators(fileName))
                             .arg(n + 1)
                             .arg(why);
            return false;
        };
        for (QChar c : line)
            if ((c.category() == QChar::Other_Control && c != QLatin1Char('\t')) || c == QChar::ReplacementCharacter)
                return refuse(QStringLiteral("holds binary data (control characters), not text"));
        if (line.trimmed().isEmpty())
            continue;
        // A row is a mnemonic, its data and a description, each a field of
        // its own (quoted where it holds a blank, a comma or a quotation
        // mark): another text is refused, never cut to three fields.
        bool wellFormed = true;
        const QStringList fields = SplitMnemonicLine(line, &wellFormed);
        if (!wellFormed)
            return refuse(QStringLiteral("is no row of a mnemonic, its data and a description (a quotation mark stands "
                                         "inside a field)"));
        // Fewer than three are accepted, as WriteWellSection reads the absent ones as empty.
        if (fields.size() > 3)
            return refuse(QStringLiteral("holds %1 fields, where a row holds a mnemonic, its data and a description")
                              .arg(fields.size()));
        read << fields;
    }
    rows = read;
    return true;
}

// ---------------------------------------------------------------------------
// The export list and the export

std::vector<TDataRec> BuildLasExportList(const QList<TLasPageInfo>& pages)
{
    std::vector<TDataRec> items;
    auto add = [&](const TLasPageInfo& p, int col, const QString& name) {
        TDataRec r;
        r.PageIndex = p.pageIndex;
        r.ColIndex = col;
        r.ColumnName = name;
        r.EntityType = p.type;
        items.push_back(r);
    };
    for (const TLasPageInfo& p : pages) {
        if (p.entityNames.isEmpty())
            continue;
        switch (p.type) {
        case 7:
        case 32:
            for (int c = 1; c < p.titles.size(); ++c)
                add(p, c, p.entityNames[0] + QStringLiteral("_") + p.titles[c]);
            break;
        case 12:
            for (int c = 2; c < p.titles.size(); ++c)
                add(p, c, p.titles[c]);
            break;
        case 8:
        case 9:
        case 17:
        case 18:
            // Column 0 is the depth, and types 9 and 18 have the base in column 1: the third name
            // (i = 2) is column 3 on type 17 and column 4 on type 9.
            for (int i = 0; i < p.entityNames.size(); ++i)
                add(p, i + ((p.type == 8 || p.type == 17) ? 1 : 2), p.entityNames[i]);
            break;
        default:
            break;
        }
    }
    return items;
}

// Every false comes after a message has been shown. The warnings about changed fields and unread
// cells come once the file is written, and the result is still true.
bool ExportLas(const TLasExportOptions& o, std::vector<TDataRec> items,
               const std::function<QStringList(int page, int column)>& columnTexts)
{
    TDataRec depth;
    depth.EntityType = 21;
    depth.ColumnName = QStringLiteral("Depth");
    depth.CurveLine = TLASExport::FormatHeaderLine(QStringLiteral("Depth"), o.depthUnits, QString(), QStringLiteral("Depth"),
                                                   &depth.CurveLineChanges);
    // Done before the depth goes in, so that its own Selected has no say.
    std::erase_if(items, [](const TDataRec& r) { return !r.Selected; });
    items.insert(items.begin(), depth);
    // -1 asks WriteCurvesAndData to measure the column. With fixed widths, a curve's own 12 wins
    // over a default of 10, while the depth takes the 10.
    for (TDataRec& r : items)
        r.ColumnWidth = o.fixedWidths ? (r.ColumnWidth > 0 && r.EntityType != 21 ? r.ColumnWidth : o.defaultWidth) : -1;

    // The null value is written into the header and every empty cell: a text
    // the LAS reader cannot read as a number would make the file unreadable.
    double null = 0;
    if (!TryTextToFloat(o.nullText, null)) {
        ShowWarning(QStringLiteral("The Null Value \"%1\" is not a number.").arg(o.nullText));
        return false;
    }
    TLASExport x(o.fileName, o.valueDecimals, o.depthDecimals);
    if (!x.SetDepthGrid(o.nullText, o.positiveDepth, int(items.size()), o.depthUnits, o.step, o.stop, o.start)) {
        ShowWarning(QStringLiteral("Enter a valid starting and stopping depth and step interval."));
        return false;
    }
    x.WriteVersionSection(o.crlf);
    x.WriteWellSection(o.wellRows);
    // The cells that are no numbers by the rule of number cells, named once
    // the file is written.
    QStringList unread;
    // Starts at 1 because the grid already holds the depths; one AddPageData call for each item
    // keeps grid columns and items in step.
    for (size_t i = 1; i < items.size(); ++i) {
        const TDataRec& r = items[i];
        const bool point = r.EntityType == 7 || r.EntityType == 8 || r.EntityType == 17 || r.EntityType == 32;
        const QStringList depths = columnTexts(r.PageIndex, 0);
        const QStringList values = columnTexts(r.PageIndex, r.ColIndex);
        if (point) {
            x.AddPageData(depths, nullptr, values, o.closest, &unread, r.ColumnName);
        } else {
            const QStringList bases = columnTexts(r.PageIndex, 1);
            x.AddPageData(depths, &bases, values, o.closest, &unread, r.ColumnName);
        }
    }
    if (!x.WriteCurvesAndData(items))
        return false;
    if (!x.CloseFile())
        return false;
    // What the format could not hold as given is named once.
    QStringList changes;
    for (const TDataRec& r : items)
        changes << r.CurveLineChanges;
    changes << x.Changes();
    changes.removeDuplicates();
    if (!changes.isEmpty())
        ShowWarning(QStringLiteral("The LAS file ") + o.fileName +
                    QStringLiteral(" was written with these changes: a LAS header line cannot hold '.', ':' or "
                                   "blanks in a mnemonic, ':' or blanks in units, nor ':' in a value.\r\n") +
                    changes.join(QStringLiteral(";\r\n")) + QLatin1Char('.'));
    unread.removeDuplicates();
    WarnNamingItems(QStringLiteral("The LAS file ") + o.fileName +
                        QStringLiteral(" was written; these cells are no numbers: a row whose depth is none is left "
                                       "out, a value that is none is written as the null value."),
                    unread);
    return true;
}
