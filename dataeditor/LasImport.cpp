/*
 * Turns what a LAS reader delivered into the pieces of a data document and of an optional log
 * design. Curve names are made distinct, the flat array of values becomes text columns, and header
 * lines become pairs of mnemonic and text. For a design, the ranges and widths are checked first;
 * the entities are then placed from left to right with the same first edge and gap as the page
 * check uses. The design goes either to an entity target or maker given by the caller, or through
 * a list of its own into a new file.
 */
#include "dataeditor/LasImport.h"

#include "dataeditor/ColumnTools.h"
#include "dataeditor/LasReader.h"
#include "design/DesignList.h"
#include "design/DesignTypes.h"
#include "design/EntityFactory.h"
#include "design/FieldValues.h"
#include "design/TldBase.h"
#include "foundation/Messages.h"
#include "foundation/Utils.h"
#include "platform/Numeric.h"
#include "platform/UserLocale.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

// Names are compared in upper case but keep their own spelling, so "GR" followed by "gr" gives
// "GR" and "gr_2". A suffixed name is tested too: "GR", "GR", "GR_2" become "GR", "GR_2",
// "GR_2_2".
QStringList UniqueCurveNames(const QStringList& names)
{
    QStringList out;
    out.reserve(names.size());
    QSet<QString> used;
    // Per name the first number not yet tried: names used only grow, so the
    // numbers below it stay taken, and many columns of one name cost one
    // look-up each instead of a walk over every earlier number.
    QHash<QString, int> next;
    for (const QString& name : names) {
        const QString key = name.toUpper();
        QString candidate = name;
        if (used.contains(key)) {
            int n = std::max(2, next.value(key, 2));
            do
                candidate = name + QStringLiteral("_") + QString::number(n++);
            while (used.contains(candidate.toUpper()));
            next.insert(key, n);
        }
        used.insert(candidate.toUpper());
        out << candidate;
    }
    return out;
}

// The sign of decimals is dropped and the count limited to 18, so -3 means 3 places. The decimal
// separator is looked up once here, because operator() runs for each value.
TLasValueText::TLasValueText(int decimals, bool convertNulls, double nullValue, const QString& nullReplace)
    : m_decimals(std::clamp(std::abs(decimals), 0, 18)), m_convertNulls(convertNulls), m_nullValue(nullValue),
      m_nullReplace(nullReplace.toUtf8()), m_dot(plat::UserLocale::current().decimalSeparator == QLatin1Char('.'))
{
}

// The view returned points into a member (m_nullReplace, m_buf or m_other), so a caller copies it
// before converting another value.
std::string_view TLasValueText::operator()(double v)
{
    if (m_convertNulls && v == m_nullValue)
        return {m_nullReplace.constData(), size_t(m_nullReplace.size())};
    if (v == 0)
        v = 0; // no "-0.00"
    // std::to_chars writes a '.' whatever the locale, so this quick path serves only users of that
    // separator. Other separators, infinities and NaN go through FormatUserFixed.
    if (m_dot && std::isfinite(v)) {
        // The largest double has 309 digits before the point; with sign, point and 18 decimals
        // that is 329 characters, which the 512 of m_buf hold.
        const auto r = std::to_chars(m_buf, m_buf + sizeof m_buf, v, std::chars_format::fixed, m_decimals);
        if (r.ec == std::errc())
            return {m_buf, size_t(r.ptr - m_buf)};
    }
    m_other = FormatUserFixed(v, m_decimals).toUtf8();
    return {m_other.constData(), size_t(m_other.size())};
}

QList<QStringList> LasDataColumns(const std::vector<double>& values, int selectedCount, std::int64_t records,
                                  const QStringList& titles, int decimals, bool convertNulls, double nullValue,
                                  const QString& nullReplace)
{
    QList<QStringList> columns;
    // An array shorter than selectedCount times records gives no columns at all, so the indexing
    // below stays within it.
    if (selectedCount <= 0 || records <= 0 || values.size() < size_t(selectedCount) * size_t(records))
        return columns;
    TLasValueText text(decimals, convertNulls, nullValue, nullReplace);
    for (int c = 0; c < selectedCount; ++c) {
        QStringList column;
        column.reserve(qsizetype(records) + 1);
        column << titles.value(c);
        for (std::int64_t r = 0; r < records; ++r) {
            // Values lie record by record: with 3 selected curves, curve 1 of record 2 is at 2 * 3
            // + 1 = 7.
            const double v = values[size_t(r) * size_t(selectedCount) + size_t(c)];
            if (convertNulls && v == nullValue) {
                column << nullReplace;
                continue;
            }
            const std::string_view t = text(v);
            column << QString::fromUtf8(t.data(), qsizetype(t.size()));
        }
        columns << column;
    }
    return columns;
}

QList<TLasEditText> LasHeaderEditTexts(TLASReader& reader, const QStringList& lines, bool reverse,
                                       bool skipVersionLines)
{
    QList<TLasEditText> out;
    for (const QString& line : lines) {
        QString mnemonic, text;
        reader.GetHeaderItem(line, reverse, mnemonic, text);
        if (skipVersionLines
            && (mnemonic.compare(QLatin1String("VERS"), Qt::CaseInsensitive) == 0
                || mnemonic.compare(QLatin1String("WRAP"), Qt::CaseInsensitive) == 0))
            continue;
        out.append({mnemonic, text});
    }
    return out;
}

// The maximum stays and the minimum moves to a whole number of decades below it. For 3 to 200 the
// logarithms differ by 1.824, rounded to 2, so the minimum becomes 2. With one positive end the
// other is set three decades away; with none, both stay as they are.
void SpanWholeDecades(double& minimum, double& maximum)
{
    const bool has1 = minimum > 0;
    const bool has2 = maximum > 0;
    const double l1 = has1 ? std::log10(minimum) : 0;
    const double l2 = has2 ? std::log10(maximum) : 0;
    if (has1 && has2) {
        const double f1 = l1 - std::floor(l1);
        const double f2 = l2 - std::floor(l2);
        // Equal fractions of the logarithms mean the ends already lie whole decades apart, as 0.2
        // and 2000 do.
        if (std::fabs(f2 - f1) <= 1e-7)
            return;
        minimum = std::pow(10.0, l2 - plat::RoundHalfEven(l2 - l1));
    } else if (has2) {
        minimum = std::pow(10.0, l2 - 3);
    } else if (has1) {
        maximum = std::pow(10.0, l1 + 3);
    }
}

double DefaultDesignWidth(int selectedCount, double unitFactor)
{
    if (selectedCount <= 0 || unitFactor <= 0)
        return 0;
    // Dividing by unitFactor turns inches into display units; BuildDesignColumns multiplies by the
    // factor to get back. Four curves at factor 1 get 1.75 each.
    return 7.0 / selectedCount / unitFactor;
}

int FindInvalidRange(const QList<QStringList>& minMaxTexts, const std::vector<bool>& logarithmic)
{
    for (qsizetype i = 0; i < minMaxTexts.size(); ++i) {
        double mn = 0, mx = 0;
        const bool log = size_t(i) < logarithmic.size() && logarithmic[size_t(i)];
        if (!TryTextToFloat(minMaxTexts[i].value(0), mn) || !TryTextToFloat(minMaxTexts[i].value(1), mx))
            return int(i);
        // Only the distance counts, so a reversed range such as 100 to 0 passes.
        if (std::fabs(mx - mn) <= 1e-7)
            return int(i);
        if (log && (mx <= 0 || mn <= 0))
            return int(i);
    }
    return -1;
}

namespace {
// The first design column's left edge and the gap between columns, in inches.
constexpr double kLasFirstColumnLeft = 0.5 + 6 * 0.125;
constexpr double kLasColumnGap = 0.125;

// Must step as AddLasDesignEntities does, or the page check would judge other places than those
// drawn. Widths of 2 and 1.5 put column 2 at 1.25 + 2.125 + 1.625 = 5 inches.
double LasColumnLeft(const TLDFArray& columns, int column)
{
    double x = kLasFirstColumnLeft;
    for (int i = 0; i < column && size_t(i) < columns.size(); ++i)
        x += columns[size_t(i)].Width + kLasColumnGap;
    return x;
}
} // namespace

int FirstLasColumnBeyondPage(const TLDFArray& columns)
{
    // The negated comparison also reports a width that is NaN.
    for (size_t i = 0; i < columns.size(); ++i)
        if (!(LasColumnLeft(columns, int(i)) + columns[i].Width <= kMaxLocationInches))
            return int(i);
    return -1;
}

double LasColumnWidthLeft(const TLDFArray& columns, int column)
{
    return std::max(0.0, kMaxLocationInches - LasColumnLeft(columns, column));
}

// CreateLasEntity takes the larger value (a curve's maximum, its right edge)
// first.
void AddLasDesignEntities(const TLasEntityMaker& make, const TLDFArray& columns, int headerMode, double start,
                          double stop)
{
    make(etScaleBar, QString(), QString(), false, stop, start, 0, 0, 0.5);
    double x = kLasFirstColumnLeft;
    for (const TLDFRec& c : columns) {
        if (make(etCurve, c.Name, QString(), c.Logarithmic, c.MaxValue, c.MinValue, c.Width, 0.125, x)) {
            if (headerMode == 1)
                make(etHeaderLegend, c.Name, c.Title2, c.Logarithmic, c.MaxValue, c.MinValue, c.Width, 0.125, x);
            else if (headerMode == 2 && !c.Title2.isEmpty())
                make(etStaticText, c.Title2, QString(), false, 0, 0, 0, 0.125, x);
        }
        // The place is used up even when the curve could not be made, so later columns stay where
        // FirstLasColumnBeyondPage measured them.
        x += c.Width + kLasColumnGap;
    }
}

// Wraps the target as an entity maker, so both ways of creating a design share one layout.
void AddLasDesignEntities(TEntityTarget& target, const TLDFArray& columns, int headerMode, double start, double stop)
{
    AddLasDesignEntities(
        [&target](TEntityType type, const QString& name, const QString& caption, bool logarithmic, double first,
                  double second, double width, double top, double left) {
            return CreateLasEntity(target, type, name, caption, logarithmic, first, second, width, top, left);
        },
        columns, headerMode, start, stop);
}

bool WriteLasDesignFile(const QString& fileName, const TLDFArray& columns, int headerMode, double start, double stop)
{
    TBaseList list(true);
    AddLasDesignEntities(list, columns, headerMode, start, stop);
    TXLDFHeader header;
    // Each header and footer is as high as its entities reach, with a margin
    // below, so legends and captions do not draw over the log.
    for (const TldBase* e : list.items()) {
        const TInchRect& r = e->location();
        // Either edge may be the larger number, so the greater is taken: an entity reaching down
        // to 1 inch asks for a height of 1.125. The heights already in the header act as a
        // minimum.
        const double reach = std::max(r.top, r.bottom) + 0.125;
        switch (e->section()) {
        case dsHeader1: header.header1Height = std::max(header.header1Height, reach); break;
        case dsHeader2: header.header2Height = std::max(header.header2Height, reach); break;
        case dsFooter1: header.footer1Height = std::max(header.footer1Height, reach); break;
        case dsFooter2: header.footer2Height = std::max(header.footer2Height, reach); break;
        default: break;
        }
    }
    QString error;
    if (!SaveDesignDocument(fileName, BuildDesignDocument(header, list), &error)) {
        ShowWarningBox(error.isEmpty() ? QStringLiteral("Unable to write ") + fileName : error);
        return false;
    }
    return true;
}
