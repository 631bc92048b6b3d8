#pragma once
// What the LAS import puts into a data document, without the editor: the
// columns of the Multi-Curve page, the edit texts of the well information and
// parameters, and the design columns of the optional new log design.

#include <QList>
#include <QString>
#include <QStringList>

#include "design/DesignTypes.h"

#include <QByteArray>

#include <cstdint>
#include <string_view>
#include <functional>
#include <vector>

class TLASReader;

// Curve names for the data page: a name that occurs earlier gets "_2",
// "_3", ... so every column keeps a distinct name.
QStringList UniqueCurveNames(const QStringList& names);

// The Multi-Curve page's columns from the data pass: column c holds title c
// in row 0 and the record values in rows 1 and following, each as "%.*f"
// with the decimals; with convertNulls a value equal to nullValue becomes
// nullReplace.
// The text of one value in such a column, as UTF-8: "%.*f" with the
// decimals in the user's form, the null replacement for a null value.
class TLasValueText {
public:
    TLasValueText(int decimals, bool convertNulls, double nullValue, const QString& nullReplace);
    // Valid until the next call.
    std::string_view operator()(double v);

private:
    int m_decimals;
    bool m_convertNulls;
    double m_nullValue;
    QByteArray m_nullReplace;
    bool m_dot; // the user's decimal separator is '.'
    QByteArray m_other;
    char m_buf[512];
};
QList<QStringList> LasDataColumns(const std::vector<double>& values, int selectedCount, std::int64_t records,
                                  const QStringList& titles, int decimals, bool convertNulls, double nullValue,
                                  const QString& nullReplace);

struct TLasEditText {
    QString name;
    QString text;
};
// Edit texts of header lines: mnemonic and item text (GetHeaderItem with
// reverse); with skipVersionLines the VERS and WRAP lines are left out.
QList<TLasEditText> LasHeaderEditTexts(TLASReader& reader, const QStringList& lines, bool reverse,
                                       bool skipVersionLines);

// One design column per imported curve.
struct TLDFRec {
    QString Name;
    QString Title2;
    bool Logarithmic = false;
    double MinValue = 0;
    double MaxValue = 0;
    double Width = 0; // inches
};
using TLDFArray = std::vector<TLDFRec>;

// Makes a logarithmic scale span whole decades (minimum 0.5, maximum 2000
// becomes 0.2 to 2000; minimum 0, maximum 100 becomes 0.1 to 100).
void SpanWholeDecades(double& minimum, double& maximum);
// The default width of each design column, in display units: 7 inches
// shared among the selected curves (depth included).
double DefaultDesignWidth(int selectedCount, double unitFactor);
// The first bad row (0-based) of min/max pairs: not a number, equal within
// 1e-7, or not above 0 on a logarithmic row; -1 when all are good.
int FindInvalidRange(const QList<QStringList>& minMaxTexts, const std::vector<bool>& logarithmic);

class TEntityTarget;
// Appends the new design's entities: a scale bar at 0.5 inch over Stop to
// Start, then per design column a curve at top 0.125 inch from x = 1.25
// inches with, by header mode (0 omit, 1 legend, 2 static text), a legend or
// a caption above it; x grows by the column's width + 0.125. A curve that
// cannot be made is skipped with its legend or caption.
void AddLasDesignEntities(TEntityTarget& target, const TLDFArray& columns, int headerMode, double start, double stop);
// The first design column whose right edge, so placed, lies beyond the
// farthest location the design reader takes (kMaxLocationInches), or -1.
int FirstLasColumnBeyondPage(const TLDFArray& columns);
// The widest a column may be at that place, in inches (0 when none fits).
double LasColumnWidthLeft(const TLDFArray& columns, int column);
// The same through an entity maker with CreateLasEntity's arguments (the
// designer's controller, which places them in its views).
using TLasEntityMaker = std::function<bool(TEntityType type, const QString& name, const QString& caption,
                                           bool logarithmic, double firstValue, double secondValue,
                                           double widthInches, double topInches, double leftInches)>;
void AddLasDesignEntities(const TLasEntityMaker& make, const TLDFArray& columns, int headerMode, double start,
                          double stop);
// Writes such a design as a new design file (the designer being closed).
// False with the message shown when it cannot be written.
bool WriteLasDesignFile(const QString& fileName, const TLDFArray& columns, int headerMode, double start, double stop);
