/*
 * One borehole of a Jet database becomes a tab-separated text data file. WriteBorehole settles the
 * file name and writes what BoreholeLines gathers: the location data first, then the sections in
 * order of their kind number. For each kind TQnSectionWriter pairs a query with a section, which
 * formats the row the query stands on, and with an algorithm, which moves the query and writes
 * headers and end marks. Column positions and sort orders in the queries must therefore fit the
 * section and algorithm they are paired with. The depth sign is shared through two globals, and
 * shortened or skipped values are noted in the writer's lists.
 */
#include "dataeditor/QnDatWriter.h"

#include "dataeditor/DataPage.h"
#include "foundation/DataKeywords.h"
#include "foundation/DescriptionEdit.h"

#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Status.h"
#include "foundation/Utils.h"
#include "platform/Folders.h"
#include "platform/Responder.h"
#include "platform/TextCodec.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <cmath>

using plat::JetError;
using plat::JetQuery;
using plat::JetValue;

bool gDbPositiveDepths = false;
// Agrees with the flag above: at the start a stored 12.5 is written as -12.500000.
double gDbDepthFactor = -1.0;

// Numeric depths use the factor and textual ones the flag, so both must change together; otherwise
// the LITH rows would get another sign than the rest.
void SetDbDepthSign(bool positive)
{
    gDbPositiveDepths = positive;
    gDbDepthFactor = positive ? 1.0 : -1.0;
}

// Turns the sign in the text itself, so the digits stay as stored: with positive depths off,
// "12.50" becomes "-12.50" and "-3" becomes "3". An empty text stays empty, which lets callers put
// in their own default.
QString DbDepthText(const QString& text)
{
    QString t = text.trimmed();
    if (gDbPositiveDepths || t.isEmpty() || t == QLatin1String("0"))
        return t;
    if (t.startsWith(QLatin1Char('-')))
        return t.mid(1);
    return QLatin1Char('-') + t;
}

namespace {

// "%f": six decimals with the point.
QString F6(double v)
{
    // Infinity and NaN become 0 too, as "%f" would print them as words. Minus zero equals 0, so it
    // is replaced by plain zero.
    if (!std::isfinite(v) || v == 0)
        v = 0; // no "-0.000000" for a depth of 0 turned by the sign
    // QString::asprintf ignores the user's locale, so the decimal sign is a point everywhere.
    return QString::asprintf("%f", v);
}

const QString kTab = QStringLiteral("\t");

} // namespace

// ---- sections ---------------------------------------------------------------------------

QString TQnDatWriter::CellText(const QString& text, TFileTextKind kind) const
{
    // The rule is given the writer's current terminator, so TextTerminator has to be set before
    // cells are made.
    return DataFileText(kind, text, TextTerminator);
}

QString TQnSection::HeaderText() const
{
    // Name is read at the time of the call: TQnWriteAlgorIP changes it between two headers of the
    // same section object.
    return Keyword + kTab + Writer->CellText(Name, TFileTextKind::Caption);
}

double TQnSection::depth(int field) const
{
    // Meant for depth columns only, since the factor would turn the sign of a measured value as
    // well.
    return Query->field(field).asFloat() * gDbDepthFactor;
}

QString TQnSection::text(int field) const
{
    return Writer->CellText(Query->field(field).asText());
}

namespace {

// A text held to `limit` characters before the rule (which holds what it
// makes of it to the reader's limit); a cut text is noted in `cut`.
QString heldText(const TQnDatWriter& writer, const QString& raw, int limit, TFileTextKind kind, const QString& place,
                 QStringList& cut)
{
    // The limit is inclusive: with a limit of 10, a text of 10 characters passes whole, while one
    // of 12 is cut to 10 and noted with "(12 characters)".
    if (raw.size() <= limit)
        return writer.CellText(raw, kind);
    cut << place + QStringLiteral(" (%1 characters)").arg(raw.size());
    return writer.CellText(raw.left(limit), kind);
}

} // namespace

// The note names the place by keyword, section name and column 0, so the query's first column has
// to be the depth. That depth appears as stored, without the sign factor.
QString TQnSection::text(int field, int limit, const QString& column, TFileTextKind kind)
{
    return heldText(*Writer, Query->field(field).asText(), limit, kind,
                    QStringLiteral("%1 %2 at %3: %4").arg(Keyword, Name, Query->field(0).asText(), column),
                    Writer->Cut);
}

namespace {

// Reads depth and value from columns 0 and 1. The name in column 2 is left to TQnWriteAlgorIP,
// which makes it the header.
class TQnCurveSection : public TQnSection {
public:
    TQnCurveSection(const QString& name, JetQuery* q, TQnDatWriter* w) : TQnSection(QStringLiteral("CURVE:"), name, q, w) {}
    QString RowText() override { return F6(depth(0)) + kTab + text(1); }
};

// Two depths and a value; as with the curve, the name in the last column belongs to the header.
class TQnHistSection : public TQnSection {
public:
    TQnHistSection(const QString& name, JetQuery* q, TQnDatWriter* w)
        : TQnSection(QStringLiteral("HISTOGRAM:"), name, q, w) {}
    QString RowText() override { return F6(depth(0)) + kTab + F6(depth(1)) + kTab + text(2); }
};

// Writes only the interval. The comment in the query's last column is picked up by
// TQnWriteAlgorDual.
class TQnFillBarSection : public TQnSection {
public:
    TQnFillBarSection(const QString& name, JetQuery* q, TQnDatWriter* w)
        : TQnSection(QStringLiteral("FILLBAR:"), name, q, w) {}
    // The fill cell stays empty.
    QString RowText() override { return F6(depth(0)) + kTab + F6(depth(1)) + kTab; }
};

// Only the depth is formatted as a number; the two angles go out as the text the database gives.
class TQnOrientationSection : public TQnSection {
public:
    TQnOrientationSection(const QString& name, JetQuery* q, TQnDatWriter* w)
        : TQnSection(QStringLiteral("ORIENTATION:"), name, q, w) {}
    QString RowText() override { return F6(depth(0)) + kTab + text(1) + kTab + text(2); }
};

// Serves fractures and vectors alike, so both queries must supply five columns, even when there is
// nothing to put in the fifth.
class TQnTadpoleSection : public TQnSection {
public:
    TQnTadpoleSection(const QString& name, JetQuery* q, TQnDatWriter* w)
        : TQnSection(QStringLiteral("TADPOLE:"), name, q, w) {}
    QString RowText() override
    {
        return F6(depth(0)) + kTab + text(1) + kTab + text(2) + kTab + text(3) + kTab + text(4);
    }
};

class TQnWellSection : public TQnSection {
public:
    TQnWellSection(const QString& name, JetQuery* q, TQnDatWriter* w)
        : TQnSection(QStringLiteral("WELL-COLUMN:"), name, q, w) {}
    QString RowText() override
    {
        // The material is a keyword: held to what a compiled log keeps.
        QString s = F6(depth(0)) + kTab + F6(depth(1));
        // Columns 2 to 6 are Diameter2, Diameter1, Name, Offset and Comment, so 4 is the
        // material's name. Reordering the query's columns would apply the keyword limit to the
        // wrong cell.
        for (int i = 2; i <= 6; ++i)
            s += kTab + (i == 4 ? text(i, kMaxKeywordLength, QStringLiteral("Material"), TFileTextKind::KeywordField)
                                : text(i));
        return s;
    }
};

// The second cell joins the symbol type and the color with a backslash: type 12 with color 255
// gives "12\255". The row ends in a tab, and the comment is left to TQnWriteAlgorDual.
class TQnSymbolSection : public TQnSection {
public:
    TQnSymbolSection(const QString& name, JetQuery* q, TQnDatWriter* w, double size)
        : TQnSection(QStringLiteral("SYMBOL-COLUMN:"), name, q, w), Size(size) {}
    QString RowText() override
    {
        return F6(depth(0)) + kTab + text(1) + QLatin1Char('\\') + text(2) + kTab + F6(Size) + kTab;
    }
    // One size for the whole section; it does not come from the row.
    double Size;
};

// Column 1 is the text, whatever the query puts there: a value for kind 8, a date for kind 10. The
// terminator marks the end of each text.
class TQnTextSection : public TQnSection {
public:
    TQnTextSection(const QString& name, JetQuery* q, TQnDatWriter* w, const QString& terminator)
        : TQnSection(QStringLiteral("TEXT-COLUMN:"), name, q, w), Terminator(terminator) {}
    QString RowText() override
    {
        return F6(depth(0)) + kTab + text(1, kMaxDescriptionLength, QStringLiteral("Text"), TFileTextKind::Text) +
               Terminator;
    }
    QString Terminator;
};

// Kinds 5 and 6: the rows of one depth interval (and date) merged into one
// line with a column per name.
class TQnMultiHistSection : public TQnSection {
public:
    // `names` must be distinct and in the query's own name order, because RowText walks through
    // them once, forwards only.
    TQnMultiHistSection(const QString& name, JetQuery* q, TQnDatWriter* w, const QStringList& names)
        : TQnSection(QStringLiteral("MULTIHISTOGRAM:"), name, q, w), Names(names) {}
    // The quoted names go on a second line within the same entry; BoreholeLines splits it later.
    QString HeaderText() const override
    {
        QStringList quoted;
        for (const QString& n : Names)
            quoted << QLatin1Char('"') + Writer->CellText(n, TFileTextKind::Title) + QLatin1Char('"');
        return Keyword + QStringLiteral("\r\n") + quoted.join(QLatin1Char(' '));
    }
    // Unlike the other sections, this one moves the query: it consumes all rows of the group the
    // query stands on.
    QString RowText() override
    {
        // Held by value, as the query moves on while the group is compared with them.
        const JetValue d1 = Query->field(0), d2 = Query->field(1);
        QString line = F6(d1.asFloat() * gDbDepthFactor) + kTab + F6(d2.asFloat() * gDbDepthFactor);
        JetValue date;
        if (timed()) {
            date = Query->field(2);
            QDateTime dt;
            // A date that cannot be read as one is written as its text, so the cell is not lost.
            line += kTab + (date.asDateTime(dt) ? plat::DateTimeText(dt) : date.asText());
        }
        // The date takes column 2 when there is one and pushes the value and the name one place
        // on.
        const int valueField = timed() ? 3 : 2, nameField = timed() ? 4 : 3;
        int index = 0;
        // With the names Ca, pH and Zn, a group holding Ca 5 and Zn 7 takes three steps: Ca
        // matches and adds 5, pH sorts before Zn and adds an empty cell, then Zn matches and adds
        // 7. Names after the group's last row add no cells.
        while (!Query->eof() && sameGroup(d1, d2, date)) {
            const QString rowName = Query->field(nameField).asText();
            // A row with no column left (a second row of the last name)
            // is skipped, and so is a row whose column was passed.
            // Names and rows are compared as the query ordered them (Jet's
            // order, without regard to case): byte order would put "pH"
            // after "Zn" and skip the Zn value of a group without pH.
            const int c = index < Names.size()
                              ? JetValue::compare(JetValue::text(Names[index]), JetValue::text(rowName))
                              : 1;
            if (c == 0) {
                line += kTab + Writer->CellText(valueText(Query->field(valueField)));
                Query->next();
                ++index;
            } else if (c > 0) {
                // The values are reported as the database holds them, so the row can be found
                // there.
                Writer->Skipped << QStringLiteral("%1 at %2 - %3: the value %4 of \"%5\" has no column left and was skipped.")
                                       .arg(Name, d1.asText(), d2.asText(), Query->field(valueField).asText(), rowName);
                LogLine(Writer->Skipped.last());
                Query->next();
            } else {
                // The query stays on its row, which is tried against the next name. The loop still
                // ends, since once the names run out the row counts as skipped and the query
                // moves.
                line += kTab;
                ++index;
            }
        }
        // The calling loop steps forward after each RowText. Going back to the group's last row
        // makes that step land on the next group's first row, which would otherwise be lost. At
        // the end there is no such row to give back.
        if (!Query->eof())
            Query->prior();
        return line;
    }
    QStringList Names;

protected:
    // Decides three things together: the column positions, the date cell and whether the date
    // separates groups.
    virtual bool timed() const { return false; }
    virtual QString valueText(const JetValue& v) const { return v.asText(); }
    // Uses the same comparison as the name matching. Without a date column, field 2 is the value
    // and must not be compared.
    bool sameGroup(const JetValue& d1, const JetValue& d2, const JetValue& date) const
    {
        return JetValue::compare(Query->field(0), d1) == 0 && JetValue::compare(Query->field(1), d2) == 0 &&
               (!timed() || JetValue::compare(Query->field(2), date) == 0);
    }
};

// The merging is inherited; only the date column, the number format and the header differ.
class TQnTmMultiHistSection : public TQnMultiHistSection {
public:
    using TQnMultiHistSection::TQnMultiHistSection;
    // The date's title comes first because RowText writes the date cell before the values.
    QString HeaderText() const override
    {
        QString s = Keyword + QStringLiteral("\r\n\"Sample Date\"");
        for (const QString& n : Names)
            s += QStringLiteral(" \"") + Writer->CellText(n, TFileTextKind::Title) + QLatin1Char('"');
        return s;
    }

protected:
    bool timed() const override { return true; }
    // Values of this kind are written as numbers with six decimals, those of the untimed kind as
    // their text.
    QString valueText(const JetValue& v) const override { return F6(v.asFloat()); }
};

} // namespace

// Takes its depths as text, so that a missing depth can be told from 0 and the digits stay as
// stored.
class TQnLithSection : public TQnSection {
public:
    TQnLithSection(const QString& name, JetQuery* q, TQnDatWriter* w)
        : TQnSection(QStringLiteral("LITH:"), name, q, w) {}
    QString RowText() override
    {
        const QString d1 = text(0).trimmed(), d2 = text(1).trimmed();
        // A null string, as opposed to an empty one, tells appendRow to add nothing.
        if (d1.isEmpty() && d2.isEmpty())
            return QString(); // no line
        // A row without a top starts at 0, and one without a bottom runs to the total depth.
        // TotalDepthText already carries the sign, so it must not go through DbDepthText again.
        const QString top = d1.isEmpty() ? QStringLiteral("0") : DbDepthText(d1);
        const QString bottom = d2.isEmpty() ? Writer->TotalDepthText : DbDepthText(d2);
        QString s = top + kTab + bottom + kTab + text(2, kMaxKeywordLength, QStringLiteral("Lithology"), TFileTextKind::Keyword);
        // Only a null comment drops the description line; the terminator follows in both cases.
        if (!Query->field(3).isNull())
            s += QStringLiteral("\r\n") +
                 text(3, kMaxDescriptionLength, QStringLiteral("Description"), TFileTextKind::Text);
        return s + Writer->TextTerminator;
    }
};

class TQnBitmapSection : public TQnSection {
public:
    TQnBitmapSection(const QString& name, JetQuery* q, TQnDatWriter* w)
        : TQnSection(QStringLiteral("BITMAP:"), name, q, w) {}
    QString RowText() override
    {
        QString file = text(2);
        const QString out = Writer->OutputFolder, db = Writer->DatabaseFolder;
        // With equal folders the bare file name is enough. Otherwise the picture is either copied
        // next to the data file, keeping its bare name, or named with the database's folder in
        // front.
        if (out.compare(db, Qt::CaseInsensitive) != 0) {
            // The copy is made while the rows are being gathered, before the data file itself is
            // written.
            if (Writer->CopyBitmaps)
                CopyFileChecked(plat::WithSlash(db) + file, plat::WithSlash(out) + file, plat::kPictureRead);
            else
                file = plat::WithSlash(db) + file;
        }
        // A cell that does not read as an integer is written as 0, so the row keeps its number of
        // cells.
        auto whole = [&](int f) {
            bool ok = false;
            const std::int64_t v = Query->field(f).asInteger(&ok);
            return QString::number(ok ? v : 0);
        };
        return F6(depth(0)) + kTab + F6(depth(1)) + kTab + file + kTab + whole(3) + kTab + whole(4);
    }
};

// ---- write algorithms -------------------------------------------------------------------

namespace {

// Tests for null and not for empty, so a section can still write an empty line if it wants one.
void appendRow(QStringList& out, TQnSection& section)
{
    const QString line = section.RowText();
    if (!line.isNull())
        out << line;
}

} // namespace

// One query makes one section. Without rows not even the header is written.
void TQnWriteAlgor::WriteSectionRows(QStringList& out, TQnSection& section, JetQuery& query)
{
    query.first();
    if (query.eof())
        return;
    out << section.HeaderText();
    for (; !query.eof(); query.next())
        appendRow(out, section);
    out << QStringLiteral("END-DATA:") << QString();
}

// Makes one section per name, with the name in the query's last column. The query must sort by
// name first: rows Gamma, Gamma, Sonic give two sections, whereas Gamma, Sonic, Gamma would give
// three.
void TQnWriteAlgorIP::WriteSectionRows(QStringList& out, TQnSection& section, JetQuery& query)
{
    const int nameField = query.fieldCount() - 1;
    query.first();
    while (!query.eof()) {
        const QString name = query.field(nameField).asText();
        // Set before the header and the rows are made, as both the header and the notes on cut
        // texts use it.
        section.Name = name;
        out << section.HeaderText();
        while (!query.eof() && query.field(nameField).asText() == name) {
            appendRow(out, section);
            query.next();
        }
        out << QStringLiteral("END-DATA:") << QString();
    }
}

// Makes two sections from one pass: the rows go out at once, while the comments wait in a list and
// follow as a text column. The query needs the depth in its first column and the comment in its
// last.
void TQnWriteAlgorDual::WriteSectionRows(QStringList& out, TQnSection& section, JetQuery& query)
{
    const int last = query.fieldCount() - 1;
    QStringList descriptions;
    query.first();
    if (query.eof())
        return;
    out << section.HeaderText();
    for (; !query.eof(); query.next()) {
        appendRow(out, section);
        // The note is worded here and not by TQnSection::text, so that it names the description
        // column where the text ends up.
        const QString comment =
            heldText(*section.Writer, query.field(last).asText(), kMaxDescriptionLength, TFileTextKind::Text,
                     QStringLiteral("TEXT-COLUMN: %1 Description at %2: Text").arg(section.Name, query.field(0).asText()),
                     section.Writer->Cut);
        // Blank comments are dropped, and if none are left the second section is not written.
        if (!comment.trimmed().isEmpty())
            descriptions << F6(query.field(0).asFloat() * gDbDepthFactor) + kTab + comment + Terminator;
    }
    out << QStringLiteral("END-DATA:") << QString();
    if (descriptions.isEmpty())
        return;
    out << QStringLiteral("TEXT-COLUMN:") + kTab +
               section.Writer->CellText(section.Name + QStringLiteral(" Description"), TFileTextKind::Caption);
    out << descriptions;
    out << QStringLiteral("END-DATA:") << QString();
}

// ---- the section writer -----------------------------------------------------------------

namespace {

// `order` counts the selected columns from 1, while field() counts from 0: {3, 1, 2} over Depth,
// Value, Name sorts by name, then depth, then value. An empty list leaves the order to the caller.
JetQuery::Select select(const QString& table, const QStringList& columns, const QList<int>& order, int bhId)
{
    JetQuery::Select s;
    s.table = table;
    s.items = JetQuery::Columns(columns);
    s.order = JetQuery::ByPositions(order);
    s.whereColumn = QStringLiteral("BhId");
    s.whereValue = JetValue::integer(bhId);
    return s;
}

// The key column has the same name in both tables, so one argument serves both sides.
JetQuery::Select joined(const QString& table, const QString& typeTable, const QString& key, const QStringList& columns,
                        const QList<int>& order, int bhId)
{
    JetQuery::Select s = select(table, columns, order, bhId);
    s.joinTable = typeTable;
    s.leftKey = key;
    s.rightKey = key;
    return s;
}

// Indexed by the kind number, so the order must match the cases in WriteSection.
const char* const kKindTables[16] = {"Orientation", "Lithology", "Stratigraphy", nullptr,  "Interval", "IText",
                                     "TmInterval",  "Point",     "PText",        "Fracture", "Aquifer", "Symbol",
                                     "Pattern",     "Bitmap",    "Vector",       "WellConstruction"};

} // namespace

void TQnSectionWriter::WriteSection(QStringList& out, int kind, int bhId)
{
    // Must come before the table lookup, which would otherwise read outside the array.
    if (kind < 0 || kind > 15) {
        ShowErrorBox(QStringLiteral("Unknown type"));
        return;
    }
    if (!kKindTables[kind])
        return; // kind 3 writes nothing
    plat::JetDatabase& db = Writer->Database();
    const QString table = QString::fromLatin1(kKindTables[kind]);
    // A database without this table simply gets no such section.
    if (!db.hasTable(table))
        return;
    const QStringList d12 = {QStringLiteral("Depth1"), QStringLiteral("Depth2")};
    const QString term = Writer->TextTerminator;
    // The sections keep a pointer to this query, so it is declared before them and is destroyed
    // after them.
    JetQuery q;
    std::unique_ptr<TQnSection> section;
    std::unique_ptr<TQnWriteAl> algorithm;
    // Lists the names this borehole uses, once each and sorted. It has the same join and borehole
    // as the row query that follows, so the columns and the rows agree.
    auto names = [&](const QString& typeTable, const QString& key) {
        JetQuery::Select s = joined(table, typeTable, key, {QStringLiteral("Name")}, {1}, bhId);
        s.distinct = true;
        JetQuery nq = JetQuery::Run(db, s);
        QStringList list;
        for (nq.first(); !nq.eof(); nq.next())
            list << nq.field(0).asText();
        return list;
    };
    switch (kind) {
    case 0:
        q = JetQuery::Run(db, select(table, {"Depth", "Azimuth", "Inclination"}, {1}, bhId));
        section = std::make_unique<TQnOrientationSection>(QStringLiteral("Orientation"), &q, Writer);
        algorithm = std::make_unique<TQnWriteAlgor>();
        break;
    case 1:
    case 2: {
        const bool lith = kind == 1;
        JetQuery::Select s = joined(table, lith ? QStringLiteral("LithType") : QStringLiteral("StratType"),
                                    lith ? QStringLiteral("LithTypeId") : QStringLiteral("StratTypeId"),
                                    d12 + QStringList{"Name", "Comment"}, lith ? QList<int>{1, 2} : QList<int>{}, bhId);
        // Stratigraphy is sorted by this column and not by depth, which is why it passed no
        // positions above.
        if (!lith)
            s.order = {JetQuery::Order{0, QStringLiteral("G-Value")}};
        q = JetQuery::Run(db, s);
        section = std::make_unique<TQnLithSection>(lith ? QStringLiteral("Lithology") : QStringLiteral("Stratigraphy"),
                                                   &q, Writer);
        algorithm = std::make_unique<TQnWriteAlgor>();
        break;
    }
    case 4:
        // Name first, then the depths, as TQnWriteAlgorIP needs the rows of one name together.
        q = JetQuery::Run(db, joined(table, "IntervalType", "IntervalTypeId", d12 + QStringList{"Value", "Name"},
                                     {4, 1, 2}, bhId));
        // The section starts without a name; the algorithm gives it one for each group.
        section = std::make_unique<TQnHistSection>(QString(), &q, Writer);
        algorithm = std::make_unique<TQnWriteAlgorIP>();
        break;
    case 5: {
        const QStringList list = names("ITextType", "ITextTypeId");
        // Depths first and the name last: the rows of one interval have to be adjacent, with their
        // names in the order of `list`.
        q = JetQuery::Run(db, joined(table, "ITextType", "ITextTypeId", d12 + QStringList{"Value", "Name"},
                                     {1, 2, 4}, bhId));
        section = std::make_unique<TQnMultiHistSection>(table, &q, Writer, list);
        algorithm = std::make_unique<TQnWriteAlgor>();
        break;
    }
    case 6: {
        const QStringList list = names("TmIntervalType", "TmIntervalTypeId");
        // As for kind 5, with the date as a part of the group ahead of the name.
        q = JetQuery::Run(db, joined(table, "TmIntervalType", "TmIntervalTypeId",
                                     d12 + QStringList{"Date", "Value", "Name"}, {1, 2, 3, 5}, bhId));
        section = std::make_unique<TQnTmMultiHistSection>(table, &q, Writer, list);
        algorithm = std::make_unique<TQnWriteAlgor>();
        break;
    }
    case 7:
        q = JetQuery::Run(db, joined(table, "PointType", "PointTypeId", {"Depth", "Value", "Name"}, {3, 1, 2}, bhId));
        section = std::make_unique<TQnCurveSection>(QString(), &q, Writer);
        algorithm = std::make_unique<TQnWriteAlgorIP>();
        break;
    case 8:
        q = JetQuery::Run(db, joined(table, "PTextType", "PTextTypeId", {"Depth", "Value", "Name"}, {3, 1, 2}, bhId));
        section = std::make_unique<TQnTextSection>(QString(), &q, Writer, term);
        algorithm = std::make_unique<TQnWriteAlgorIP>();
        break;
    case 9: {
        JetQuery::Select s = select(table, {"Depth", "Azimuth", "Inclination", "Color"}, {1}, bhId);
        // Whatever the setting, a fifth column is added; without a radius or an aperture it is a
        // constant empty text, as TQnTadpoleSection reads five cells.
        if (Writer->FractureColumn == 1)
            s.items += JetQuery::Columns({QStringLiteral("Radius")});
        else if (Writer->FractureColumn == 2)
            s.items += JetQuery::Columns({QStringLiteral("Aperture")});
        else
            s.items.append(JetQuery::Item{QString(), QStringLiteral("None"), true, JetValue::text(QString())});
        q = JetQuery::Run(db, s);
        section = std::make_unique<TQnTadpoleSection>(QStringLiteral("Fractures"), &q, Writer);
        algorithm = std::make_unique<TQnWriteAlgor>();
        break;
    }
    case 10:
        // The date stands in column 1, so the text section writes it as its text.
        q = JetQuery::Run(db, select(table, {"Depth1", "Date"}, {1, 2}, bhId));
        section = std::make_unique<TQnTextSection>(QStringLiteral("Water Levels"), &q, Writer, term);
        algorithm = std::make_unique<TQnWriteAlgor>();
        break;
    case 11:
        // The comment has to stay last, where TQnWriteAlgorDual looks for it.
        q = JetQuery::Run(db, select(table, {"Depth", "SymbolTypeId", "Color", "Comment"}, {1, 2}, bhId));
        section = std::make_unique<TQnSymbolSection>(QStringLiteral("Symbols"), &q, Writer, Writer->SymbolSize);
        algorithm = std::make_unique<TQnWriteAlgorDual>(term);
        break;
    case 12:
        q = JetQuery::Run(db, select(table, d12 + QStringList{"Comment"}, {1, 2}, bhId));
        section = std::make_unique<TQnFillBarSection>(QStringLiteral("Patterns"), &q, Writer);
        algorithm = std::make_unique<TQnWriteAlgorDual>(term);
        break;
    case 13:
        q = JetQuery::Run(db, select(table, d12 + QStringList{"Filename", "Header", "Footer"}, {1, 2}, bhId));
        section = std::make_unique<TQnBitmapSection>(QStringLiteral("Bitmaps"), &q, Writer);
        algorithm = std::make_unique<TQnWriteAlgor>();
        break;
    case 14:
        q = JetQuery::Run(db, select(table, {"Depth", "Azimuth", "Inclination", "Color", "Value"}, {1}, bhId));
        section = std::make_unique<TQnTadpoleSection>(QStringLiteral("Vectors"), &q, Writer);
        algorithm = std::make_unique<TQnWriteAlgor>();
        break;
    case 15:
        // TQnWellSection relies on this column order, with Name at index 4.
        q = JetQuery::Run(db, joined(table, "WellConstructionType", "WellConstTypeId",
                                     d12 + QStringList{"Diameter2", "Diameter1", "Name", "Offset", "Comment"}, {1, 2},
                                     bhId));
        section = std::make_unique<TQnWellSection>(QStringLiteral("Well Construction"), &q, Writer);
        algorithm = std::make_unique<TQnWriteAlgor>();
        break;
    default: return;
    }
    algorithm->WriteSectionRows(out, *section, q);
}

// ---- the writer -------------------------------------------------------------------------

namespace {

// "/data/out//" becomes "/data/out", while a lone "/" is kept. Without this, a trailing slash
// would make two equal folders look different to the bitmap section.
QString trimmedFolder(const QString& folder)
{
    QString f = folder.trimmed();
    while (f.size() > 1 && (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\'))))
        f.chop(1);
    return f;
}

} // namespace

TQnDatWriter::TQnDatWriter(const QString& outputFolder, const QString& databaseFile)
{
    m_db = plat::JetDatabase::Open(databaseFile); // "File does not exist (...)" when missing
    OutputFolder = trimmedFolder(outputFolder);
    DatabaseFolder = trimmedFolder(QFileInfo(databaseFile).absolutePath());
}

TQnDatWriter::~TQnDatWriter() = default;

// Runs the query once and keeps it; later calls return at once. The order by name is also the
// order Boreholes returns.
void TQnDatWriter::openLocation()
{
    if (m_location)
        return;
    JetQuery::Select s;
    s.table = QStringLiteral("Location");
    s.order = {JetQuery::Order{0, QStringLiteral("Name")}};
    m_location = std::make_unique<JetQuery>(JetQuery::Run(*m_db, s));
    // Each borehole is found without walking the table (the first row of a
    // BhId, as a search from the top finds it).
    const int id = m_location->fieldIndex(QStringLiteral("BhId"));
    if (id < 0)
        throw JetError(QStringLiteral("Field 'BhId' not found"));
    // Goes from the last row up, so that for a repeated BhId the topmost row is stored last and
    // stays: with rows 2 and 5 alike, 2 is found.
    for (int r = m_location->recordCount() - 1; r >= 0; --r)
        m_locationRows.insert(m_location->rows()[size_t(r)][size_t(id)].key(), r);
}

// On success the shared location query stands on the borehole, and the code that writes location
// data reads from there. On failure it stays where it was.
bool TQnDatWriter::locateBorehole(int bhId)
{
    openLocation();
    const JetValue id = JetValue::integer(bhId);
    // Saves the lookup when the query is already there, as when WriteBorehole goes on to
    // BoreholeLines.
    if (!m_location->eof() && JetValue::compare(m_location->fieldByName(QStringLiteral("BhId")), id) == 0)
        return true;
    const auto it = m_locationRows.constFind(id.key());
    if (it == m_locationRows.constEnd())
        return false;
    m_location->moveTo(it.value());
    return true;
}

QList<QPair<int, QString>> TQnDatWriter::Boreholes()
{
    openLocation();
    QList<QPair<int, QString>> out;
    for (m_location->first(); !m_location->eof(); m_location->next()) {
        bool ok = false;
        const int id = int(m_location->fieldByName(QStringLiteral("BhId")).asInteger(&ok));
        // A row whose BhId is not an integer is left out, since it could not be asked for by
        // number.
        if (ok)
            out.append({id, m_location->fieldByName(QStringLiteral("Name")).asText()});
    }
    // The listing has moved the shared query, so a borehole must be located again before its
    // fields are read.
    m_location->first();
    return out;
}

// Expects locateBorehole to have placed the location query. Null fields are left out altogether.
void TQnDatWriter::WriteLocationTexts(QStringList& out)
{
    const JetQuery& loc = *m_location;
    const auto editText = [&](const QString& name, const QString& text) {
        out << QStringLiteral("EDIT-TEXT:\t") + CellText(name, TFileTextKind::Name)
            << CellText(text, TFileTextKind::EditText) << QString();
        // Only makes the note: the text was handed to CellText whole.
        if (text.trimmed().size() > kMaxEditTextLength)
            Cut << QStringLiteral("EDIT-TEXT: %1 (%2 characters)").arg(name).arg(text.trimmed().size());
    };
    for (const char* c : {"API", "Longitude", "Latitude", "Meridian", "Range", "Township", "Section", "Legal"}) {
        const JetValue& v = loc.fieldByName(QString::fromLatin1(c));
        if (!v.isNull())
            editText(QString::fromLatin1(c), v.asText());
    }
    // These columns are taken by position and written under their own field names, so the column
    // order of the table matters here. A table with 20 columns or fewer adds nothing.
    for (int i = 20; i < loc.fieldCount(); ++i) {
        const JetValue& v = loc.field(i);
        if (!v.isNull())
            editText(loc.fieldNames()[i], v.asText());
    }
    const JetValue& comments = loc.fieldByName(QStringLiteral("Comments"));
    if (!comments.isNull()) {
        // The comments keep their lines (the note's lines, "/*" in the rule):
        // a line that reads as a keyword or holds the terminator is kept
        // from ending the note early.
        const QString note = CellText(plat::SplitLines(comments.asText()).join(QStringLiteral("/*")), TFileTextKind::Note);
        if (note.size() < comments.asText().size())
            Cut << QStringLiteral("NOTE-TEXT: Borehole Comments (%1 characters)").arg(comments.asText().size());
        // The markers become line breaks again, and the terminator closes the note after its last
        // line.
        out << QStringLiteral("NOTE-TEXT:\tBorehole Comments")
            << note.split(QStringLiteral("/*")).join(QStringLiteral("\r\n")) + TextTerminator << QString();
    }
}

// Returns an empty list when the borehole is not found.
QStringList TQnDatWriter::BoreholeLines(int bhId)
{
    QStringList out;
    // The notes on cut texts belong to one borehole; Skipped is not cleared here and goes on
    // growing.
    Cut.clear();
    if (!locateBorehole(bhId))
        return out;
    const QDate today = QDate::currentDate();
    out << QString::asprintf(":Last Modified - %d/%d/%d", today.year(), today.month(), today.day()) << QString();
    const JetValue& total = m_location->fieldByName(QStringLiteral("TotalDepth"));
    // Must be set before the sections are written, as lithology rows without a bottom depth use
    // it.
    TotalDepthText = DbDepthText(total.asText());
    // The sign factor applies to the total depth only; the coordinates and the elevation go out as
    // stored.
    out << QStringLiteral("SETUP:\t0\t") + F6(total.asFloat() * gDbDepthFactor) + kTab +
               F6(m_location->fieldByName(QStringLiteral("Easting")).asFloat()) + kTab +
               F6(m_location->fieldByName(QStringLiteral("Northing")).asFloat()) + kTab +
               F6(m_location->fieldByName(QStringLiteral("Elevation")).asFloat()) + kTab
        << QString();
    WriteLocationTexts(out);
    TQnSectionWriter sections(this);
    // The kind number also fixes the order of the sections in the file.
    for (int kind = 0; kind <= 15; ++kind)
        sections.WriteSection(out, kind, bhId);
    out << QString() << QStringLiteral("END-LOG:");
    // One entry per line (headers and lithology rows with comments span two).
    QStringList lines;
    // A lithology entry such as "0\t-5\tSand\r\nfine" becomes two lines here, so the writer gets
    // one line per element.
    for (const QString& entry : std::as_const(out))
        lines << entry.split(QStringLiteral("\r\n"));
    return lines;
}

// False means that the borehole was not found or the user cancelled; a failed write throws
// instead.
bool TQnDatWriter::WriteBorehole(int bhId, const QString& fileName)
{
    if (!locateBorehole(bhId))
        return false;
    QString file = fileName;
    // Takes the name from the location row, which the call above has found.
    if (file.isEmpty())
        file = BuildSafeFileName(OutputFolder, m_location->fieldByName(QStringLiteral("Name")).asText(), QString(),
                                 QStringLiteral("dat"));
    if (QFileInfo::exists(file) && !OverwriteAll) {
        const plat::Answer a = plat::Ask(plat::MessageKind::Information, ApplicationTitle(),
                                         QStringLiteral("The file: %1  exists, overwrite it?").arg(file),
                                         plat::ansYes | plat::ansCancel | plat::ansYesToAll, plat::ansYes);
        if (a == plat::ansCancel)
            return false;
        // Kept in the writer, so later boreholes written by the same object are not asked about
        // either.
        if (a == plat::ansYesToAll)
            OverwriteAll = true;
    }
    StatusMessage(QStringLiteral("Writing ") + file);
    // The whole borehole is gathered first and written to a temporary file
    // renamed over the target, so a failure leaves no partial data file.
    const QStringList lines = BoreholeLines(bhId);
    QString error;
    if (!plat::WriteTextLines(file, lines, &error))
        throw JetError(QStringLiteral("Unable to write %1: %2").arg(file, error));
    // Comes after the write, so the user is told of cut texts only for a file that was written.
    WarnCutCells(m_db->fileName(), Cut);
    return true;
}
