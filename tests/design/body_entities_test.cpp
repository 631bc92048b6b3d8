// The body columns: every element kind and field through a design file,
// child order, defaults, and the placeholders.
#include <gtest/gtest.h>

#include "DesignTestUtil.h"
#include "TestEntities.h"
#include "design/BarGraphColumns.h"
#include "design/CurveColumns.h"
#include "design/DesignGlobals.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"
#include "design/LithologyColumns.h"
#include "design/SymbolColumns.h"
#include "foundation/XmlNodes.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"
#include "platform/UserLocale.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

using namespace designtest;

namespace {

// Packs a colour with red in the low byte: Rgb(0, 64, 64) is 64 * 256 + 64 * 65536 = 4210688. Each
// argument must lie within 0 to 255, or it runs into its neighbour.
constexpr plat::COLORREF Rgb(int r, int g, int b)
{
    return plat::COLORREF(r | (g << 8) | (b << 16));
}
// The explicit quint32 fixes the type held by the variant, whatever integer type plat::COLORREF
// is.
QVariant C(int r, int g, int b)
{
    return QVariant::fromValue<quint32>(Rgb(r, g, b));
}
QVariant S(const char* s)
{
    return QString::fromUtf8(s);
}

// One expected value: the element name finds the entity and the key is passed to its FieldValue.
struct FieldCase {
    const char* element;
    const char* key;
    QVariant expected;
};

// The scalar fields of the test design, as the compiler reads them.
const std::vector<FieldCase>& ScalarCases()
{
    // A pen reads as three numbers with slashes between them, the colour last as a decimal number:
    // 255 is pure red. Fonts, brushes, grids and the curve legend have no rows here;
    // ExpectTestDesign checks them through members.
    static const std::vector<FieldCase> cases = {
        {"LITHOLOGY", "ENTNAME", S("LITH1")},
        {"LITHOLOGY", "Border", false},
        {"LITHOLOGY", "PROFILE", true},
        {"LITHOLOGY", "PROFILENAME", S("GR")},
        {"LITHOLOGY", "PROFILELEFTVAL", 150.5},
        {"LITHOLOGY", "PROFILERIGHTVAL", -20.0},
        {"LITHOLOGY", "PROFILELEFT2RIGHT", false},

        {"DESCRIPTION", "ENTNAME", S("LITH1")},
        {"DESCRIPTION", "Border", false},
        {"DESCRIPTION", "ALIGN", 2},
        {"DESCRIPTION", "MARGINS", 0.125},
        {"DESCRIPTION", "AUTO", false},
        {"DESCRIPTION", "MOVE", true},
        {"DESCRIPTION", "PLOTKEYWORD", false},
        {"DESCRIPTION", "PLOTKEYWORDCOLORN", false},
        {"DESCRIPTION", "PLOTDESCRIPTION", false},
        {"DESCRIPTION", "PLOTLINE", false},
        {"DESCRIPTION", "PLOTPARENS", true},
        {"DESCRIPTION", "ABSOLUTE", true},
        {"DESCRIPTION", "ELEVATION", true},
        {"DESCRIPTION", "NEWLINE", true},
        {"DESCRIPTION", "TOP", true},
        {"DESCRIPTION", "BASE", true},
        {"DESCRIPTION", "PREFIX", S("[")},
        {"DESCRIPTION", "SEPARATOR", S("/")},
        {"DESCRIPTION", "POSTFIX", S("]")},
        {"DESCRIPTION", "DECIMALS", 3},
        {"DESCRIPTION", "THOUSANDS", false},

        {"CURVE", "ENTNAME", S("GR")},
        {"CURVE", "BACKGROUND", C(0, 255, 0)},
        {"CURVE", "Border", false},
        {"CURVE", "PEN", S("1/2/255")},
        {"CURVE", "MIN", 150.0},
        {"CURVE", "MAX", 0.5},
        {"CURVE", "LINEAR", false},
        {"CURVE", "ONTOP", true},
        {"CURVE", "WRAP", 3},
        {"CURVE", "STYLE", 5},
        {"CURVE", "SIZE", 4},
        {"CURVE", "INDEX", 9},
        {"CURVE", "COLOR", C(128, 0, 128)},
        {"CURVE", "VALUECOLOR", true},
        {"CURVE", "MINCOLOR", C(0, 0, 255)},
        {"CURVE", "MAXCOLOR", C(255, 255, 0)},
        {"CURVE", "L2R", false},
        {"CURVE", "TRUEDEPTH", true},
        {"CURVE", "VERTDIP", true},
        {"CURVE", "SCALE", 2},

        {"CROSSPLOT", "ENTNAME", S("")},
        {"CROSSPLOT", "Border", false},
        {"CROSSPLOT", "ONTOP", true},
        {"CROSSPLOT", "ENTNAME_1", S("NPHI")},
        {"CROSSPLOT", "LEFT_1", 0.45},
        {"CROSSPLOT", "RIGHT_1", -0.15},
        {"CROSSPLOT", "LINEAR_1", false},
        {"CROSSPLOT", "LINE_1", false},
        {"CROSSPLOT", "PEN_1", QVariant(QStringLiteral("2/3/%1").arg(Rgb(0, 0, 64)))},
        {"CROSSPLOT", "L2R_1", false},
        {"CROSSPLOT", "SCALE_1", 1},
        {"CROSSPLOT", "ENTNAME_2", S("RHOB")},
        {"CROSSPLOT", "LEFT_2", 1.95},
        {"CROSSPLOT", "RIGHT_2", 2.95},
        {"CROSSPLOT", "LINEAR_2", false},
        {"CROSSPLOT", "LINE_2", false},
        {"CROSSPLOT", "PEN_2", S("3/1/64")},
        {"CROSSPLOT", "L2R_2", true},
        {"CROSSPLOT", "SCALE_2", 1},

        {"HISTOGRAM", "ENTNAME", S("POR")},
        {"HISTOGRAM", "FOREGROUND", C(0, 0, 255)},
        {"HISTOGRAM", "Border", false},
        {"HISTOGRAM", "FILLBG", true},
        {"HISTOGRAM", "BACKGROUND", C(192, 192, 192)},
        {"HISTOGRAM", "MIN", 10.0},
        {"HISTOGRAM", "MAX", 1000.0},
        {"HISTOGRAM", "LINEAR", false},
        {"HISTOGRAM", "ONTOP", true},
        {"HISTOGRAM", "PEN", QVariant(QStringLiteral("2/1/%1").arg(Rgb(0, 64, 64)))},
        {"HISTOGRAM", "VALUECOLOR", true},
        {"HISTOGRAM", "MINCOLOR", C(0, 255, 255)},
        {"HISTOGRAM", "MAXCOLOR", C(255, 0, 255)},
        {"HISTOGRAM", "SCALE", 1},

        {"HISTOGRAMVALUE", "ENTNAME", S("POR")},
        {"HISTOGRAMVALUE", "Border", false},
        {"HISTOGRAMVALUE", "DECIMALS", 3},
        {"HISTOGRAMVALUE", "Opaque", false},
        {"HISTOGRAMVALUE", "ALIGN", 2},

        {"PATTERN", "ENTNAME", S("PCT")},
        {"PATTERN", "Border", false},
        {"SYMBOL", "ENTNAME", S("FOSSILS")},
        {"SYMBOL", "Border", false},

        {"FILL", "ENTNAME", S("CEMENT")},
        {"FILL", "Border", false},
        {"FILL", "FOREGROUND", C(255, 0, 0)},

        {"RASTER", "ENTNAME", S("CORE")},
        {"RASTER", "Border", false},
        {"RASTER", "STRETCH", true},
        {"RASTER", "FRAME", false},
        {"RASTER", "IMBED", false},
        {"RASTER", "CLIP", false},
        {"RASTER", "FOREGROUND", C(0, 128, 0)},

        {"WELL", "ENTNAME", S("WELL1")},
        {"WELL", "Border", false},
        {"WELL", "MARGINS", 0.25},
        {"WELL", "DIAMETER", 17.5},
        {"WELL", "FOREGROUND", C(128, 64, 0)},
        {"WELL", "TEXT", true},
        {"WELL", "SPLIT", 45},
        {"WELL", "LEADERS", false},
        {"WELL", "PEN", QVariant(QStringLiteral("3/2/%1").arg(Rgb(0, 0, 255)))},
        {"WELL", "ARROW", false},

        {"TADPOLE", "ENTNAME", S("DIPS")},
        {"TADPOLE", "Border", false},
        {"TADPOLE", "SIZE", 0.3},
        {"TADPOLE", "STYLE", 2},
        {"TADPOLE", "SCALE", true},
        {"TADPOLE", "MIN", 0.05},
        {"TADPOLE", "MAX", 0.4},
        {"TADPOLE", "VALUE", true},
        {"TADPOLE", "FOREGROUND", C(255, 0, 0)},
    };
    return cases;
}

// Searches by C++ class, so an object of a derived class matches too. Returns the first match in
// list order, or null; callers that use the result directly must know that the entity is there.
template <class T>
const T* Find(const TBaseList& list)
{
    for (const TldBase* e : list.items())
        if (auto t = dynamic_cast<const T*>(e))
            return t;
    return nullptr;
}

// Searches by element name, case included, for tables that know an entity only by its XML name and
// not by its class. Returns null when nothing matches.
const TldBase* FindElement(const TBaseList& list, const QString& element)
{
    for (const TldBase* e : list.items())
        if (e->ElementName() == element)
            return e;
    return nullptr;
}

// Builds a whole font, so one comparison covers face, size, style and colour.
TFontSpec Font(const char* name, int size, unsigned style, plat::COLORREF color)
{
    TFontSpec f;
    f.name = QString::fromUtf8(name);
    f.size = size;
    f.style = style;
    f.color = color;
    return f;
}

// Every field of the test design, scalars through the compiler's keys and
// the element-valued fields through the columns' members.
void ExpectTestDesign(const TBaseList& list)
{
    // A failed ASSERT leaves only this function, and the calling test runs on. The twelve entities
    // are one for each of the twelve elements named in the scalar table.
    ASSERT_EQ(list.count(), 12);
    for (const FieldCase& c : ScalarCases()) {
        // The entity is looked up again for each row, so the rows of an element need not stand
        // together.
        const TldBase* e = FindElement(list, QString::fromUtf8(c.element));
        ASSERT_NE(e, nullptr) << c.element;
        // The element and key are printed because a failure in any row reports the same source
        // position.
        EXPECT_EQ(e->FieldValue(QString::fromUtf8(c.key)), c.expected) << c.element << " " << c.key;
        EXPECT_EQ(e->section(), dsBody);
    }
    // Just left and right are checked, since a body column keeps nothing else of its placement.
    const plat::Rect lith = Find<TldLithology>(list)->GetContainerRect();
    EXPECT_EQ(lith.left, 24);
    EXPECT_EQ(lith.right, 84);

    const auto* desc = Find<TldDescription>(list);
    EXPECT_EQ(desc->font, Font("Times New Roman", 12, fsBold | fsItalic, Rgb(0, 0, 128)));

    const auto* curve = Find<TldCurve>(list);
    // The value grid is divided by counts and the depth grid by intervals. The four pens all
    // differ, so a swap of major and minor, or of the two grids, is caught.
    EXPECT_EQ(curve->valueGrid.plot, true);
    EXPECT_EQ(curve->valueGrid.minorCount, 4);
    EXPECT_EQ(curve->valueGrid.majorCount, 2);
    EXPECT_EQ(curve->valueGrid.majorPen, MakePen(3, Rgb(10, 20, 30), 1));
    EXPECT_EQ(curve->valueGrid.minorPen, MakePen(1, Rgb(40, 50, 60), 0));
    EXPECT_EQ(curve->valueGrid.linear, false);
    EXPECT_EQ(curve->depthGrid.plot, true);
    EXPECT_EQ(curve->depthGrid.minorInterval, 5.0);
    EXPECT_EQ(curve->depthGrid.majorInterval, 25.0);
    EXPECT_EQ(curve->depthGrid.majorPen, MakePen(0, Rgb(70, 80, 90), 2));
    EXPECT_EQ(curve->depthGrid.minorPen, MakePen(4, Rgb(1, 2, 3), 0));
    // A complete legend is built and compared at once. A new legend field belongs here as well as
    // in the child order expected further down.
    TCurveLegend legend;
    legend.enabled = true;
    legend.font = Font("Courier New", 7, fsUnderline | fsStrikeOut, Rgb(0, 128, 0));
    legend.interval = 250.5;
    legend.labels = 3;
    legend.angle = -90;
    legend.transparent = true;
    legend.decimals = 2;
    legend.onChange = false;
    legend.offset = 12.25;
    EXPECT_TRUE(curve->legend == legend);

    const auto* cross = Find<TldCrossFill>(list);
    // The brushes are wrapped in parentheses because the preprocessor would otherwise split the
    // macro's arguments at the comma inside the braces. The three brushes differ, so an exchange
    // between the overplot and the two curves shows.
    EXPECT_EQ(cross->overplotBrush, (TBrushSpec{6, Rgb(255, 0, 255)}));
    EXPECT_EQ(cross->curve1.brush, (TBrushSpec{0, Rgb(200, 200, 0)}));
    EXPECT_EQ(cross->curve2.brush, (TBrushSpec{4, Rgb(0, 200, 200)}));
    EXPECT_EQ(cross->valueGrid.minorCount, 8);
    EXPECT_EQ(cross->depthGrid.minorInterval, 2.5);
    // The names come from ENTNAME_1 and ENTNAME_2 in that order, while the entity's own name stays
    // empty.
    EXPECT_EQ(cross->CurveNames(), (QStringList{QStringLiteral("NPHI"), QStringLiteral("RHOB")}));

    const auto* hist = Find<TldHistogram>(list);
    EXPECT_EQ(hist->barBrush, (TBrushSpec{5, Rgb(0, 64, 0)}));
    EXPECT_EQ(hist->valueGrid.minorCount, 6);
    EXPECT_EQ(hist->depthGrid.majorInterval, 100.0);
    EXPECT_EQ(hist->depthGrid.minorPen, MakePen(2, Rgb(99, 99, 99), 0));

    // Class and element names differ here: the font of HISTOGRAMVALUE is held by TldHistText.
    EXPECT_EQ(Find<TldHistText>(list)->font, Font("Arial", 8, fsBold, Rgb(128, 0, 0)));
    EXPECT_EQ(Find<TldFillColumn>(list)->brush, (TBrushSpec{7, Rgb(0, 0, 160)}));
    EXPECT_EQ(Find<TldWellColumn>(list)->font, Font("Arial", 9, fsItalic, 0));

    const auto* tad = Find<TldTadpole>(list);
    EXPECT_EQ(tad->valueGrid.minorCount, 9);
    EXPECT_EQ(tad->valueGrid.majorCount, 3);
    EXPECT_EQ(tad->depthGrid.majorInterval, 40.0);
}

// Fills the caller's header from the design, so that it can be handed on to SaveBytes. A failed
// load prints the list's error text and still returns the list; the null argument asks for no
// groups.
std::unique_ptr<TBaseList> LoadBytes(const QByteArray& bytes, TXLDFHeader& header)
{
    auto list = std::make_unique<TBaseList>(true);
    const QDomDocument doc = XmlParse(bytes, QStringLiteral("test design"));
    EXPECT_TRUE(list->LoadFromLDFX(doc, header, nullptr)) << list->GetLoadError().toStdString();
    return list;
}

// Writes the header it is given, so a design saved with the header it was read with keeps both
// parts together.
QByteArray SaveBytes(const TBaseList& list, const TXLDFHeader& header)
{
    return XmlDocumentBytes(BuildDesignDocument(header, list));
}

// The directory macro has to be a string literal, as it is joined with the slash at compile time.
// If the file can't be opened, the failure names it and an empty array is returned.
QByteArray ReadData(const char* name)
{
    QFile f(QStringLiteral(CORVANE_TEST_DATA "/") + QString::fromUtf8(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

} // namespace

// Checks the reader first and then the writer. A field the writer left out would pass the first
// check, yet come back with its default from the saved bytes and fail the second wherever the
// design holds another value.
TEST(BodyColumnFile, EveryKindAndFieldSurvivesLoadSaveLoad)
{
    TXLDFHeader header;
    auto first = LoadBytes(ReadData("body_columns.ldfx"), header);
    ExpectTestDesign(*first);

    const QByteArray saved = SaveBytes(*first, header);
    TXLDFHeader header2;
    auto second = LoadBytes(saved, header2);
    ExpectTestDesign(*second);
    // A second round through text must give the same bytes, so numbers may not drift and children
    // may not move.
    EXPECT_EQ(SaveBytes(*second, header2), saved);
    // Saving the first list again shows that neither the first save nor the later load changed it.
    EXPECT_EQ(SaveBytes(*first, header), saved);
}

// Works on bytes that were saved by the program, not on the data file, so the order seen is the
// writer's own.
TEST(BodyColumnFile, ChildrenAreWrittenInTheirOrder)
{
    TXLDFHeader header;
    auto list = LoadBytes(ReadData("body_columns.ldfx"), header);
    const QDomDocument doc = XmlParse(SaveBytes(*list, header), QStringLiteral("saved"));
    const QDomElement body = XmlFindChild(doc.documentElement(), u"BODY");
    // Each value is the list of child tags joined by single blanks. The lookup goes by element
    // name, so the order of the entities among themselves is not tested. CROSSPLOT has no ENTNAME
    // but the two numbered ones.
    const std::map<QString, QString> order = {
        {"LITHOLOGY", "LOCATION ENTNAME Border PROFILE PROFILENAME PROFILELEFTVAL PROFILERIGHTVAL PROFILELEFT2RIGHT"},
        {"DESCRIPTION", "LOCATION ENTNAME Border FONT ALIGN MARGINS AUTO MOVE PLOTKEYWORD PLOTKEYWORDCOLORN "
                        "PLOTDESCRIPTION PLOTLINE PLOTPARENS ABSOLUTE ELEVATION NEWLINE TOP BASE PREFIX SEPARATOR "
                        "POSTFIX DECIMALS THOUSANDS"},
        {"CURVE", "LOCATION ENTNAME BACKGROUND Border PEN MIN MAX LINEAR ONTOP HORZGRID VERTGRID WRAP STYLE SIZE "
                  "INDEX COLOR LEGEND VALUECOLOR MINCOLOR MAXCOLOR L2R TRUEDEPTH VERTDIP SCALE"},
        {"CROSSPLOT", "LOCATION Border ONTOP HORZGRID VERTGRID BRUSH ENTNAME_1 LEFT_1 RIGHT_1 LINEAR_1 LINE_1 PEN_1 "
                      "BRUSH_1 L2R_1 SCALE_1 ENTNAME_2 LEFT_2 RIGHT_2 LINEAR_2 LINE_2 PEN_2 BRUSH_2 L2R_2 SCALE_2"},
        {"HISTOGRAM", "LOCATION ENTNAME FOREGROUND Border FILLBG BACKGROUND MIN MAX LINEAR ONTOP BRUSH PEN HORZGRID "
                      "VERTGRID VALUECOLOR MINCOLOR MAXCOLOR SCALE"},
        {"HISTOGRAMVALUE", "LOCATION ENTNAME Border FONT DECIMALS Opaque ALIGN"},
        {"PATTERN", "LOCATION ENTNAME Border"},
        {"SYMBOL", "LOCATION ENTNAME Border"},
        {"FILL", "LOCATION ENTNAME Border BRUSH FOREGROUND"},
        {"RASTER", "LOCATION ENTNAME Border STRETCH FRAME IMBED CLIP FOREGROUND"},
        {"WELL", "LOCATION ENTNAME Border MARGINS DIAMETER FOREGROUND TEXT SPLIT LEADERS PEN FONT ARROW"},
        {"TADPOLE", "LOCATION ENTNAME Border SIZE HORZGRID VERTGRID STYLE SCALE MIN MAX VALUE FOREGROUND"},
    };
    // Counts the elements visited; without the count an empty body would pass, as the loop would
    // check nothing.
    int seen = 0;
    for (const QDomElement& e : XmlChildElements(body)) {
        const auto it = order.find(e.tagName());
        // Stops at an element that is not in the map, since the next line reads the entry found.
        ASSERT_NE(it, order.end()) << e.tagName().toStdString();
        EXPECT_EQ(ChildNames(e).join(QLatin1Char(' ')), it->second) << e.tagName().toStdString();
        ++seen;
    }
    EXPECT_EQ(seen, int(order.size()));
    const QDomElement legend = XmlFindChild(XmlFindChild(body, u"CURVE"), u"LEGEND");
    EXPECT_EQ(ChildNames(legend).join(QLatin1Char(' ')),
              QStringLiteral("ENABLED FONT INTERVAL LABELS ANGLE TRANSPARENT DECIMALS ONCHANGE OFFSET"));
    // The two colour forms: FILL's foreground is an integer, RASTER's an element.
    EXPECT_EQ(XmlFindChild(XmlFindChild(body, u"FILL"), u"FOREGROUND").text(), QStringLiteral("255"));
    EXPECT_TRUE(XmlFindChild(XmlFindChild(body, u"RASTER"), u"FOREGROUND").hasAttribute(QStringLiteral("GREEN")));
}

// Each element has a LOCATION, because an entity without one is refused, and otherwise few or no
// children. What the checks find is therefore mostly what the constructors set.
TEST(BodyColumnFile, MissingChildrenKeepTheDefaults)
{
    // The names body and curve are in lower case on purpose of the count below: eight entities are
    // expected, so both must be recognised whatever their case.
    const QByteArray xml = R"(<LDFX><LDFX_HEADER/><body>
        <curve><LOCATION LEFT="1" TOP="0" RIGHT="2" BOTTOM="2" LOCID="0"/><MIN>100</MIN><MAX>0</MAX></curve>
        <DESCRIPTION><LOCATION LEFT="1" TOP="3" RIGHT="2" BOTTOM="9" LOCID="0"/></DESCRIPTION>
        <HISTOGRAM><LOCATION LEFT="1" TOP="0" RIGHT="2" BOTTOM="2" LOCID="0"/></HISTOGRAM>
        <CROSSPLOT><LOCATION LEFT="1" TOP="0" RIGHT="2" BOTTOM="2" LOCID="0"/><ENTNAME>X</ENTNAME></CROSSPLOT>
        <TADPOLE><LOCATION LEFT="1" TOP="0" RIGHT="2" BOTTOM="2" LOCID="0"/></TADPOLE>
        <WELL><LOCATION LEFT="1" TOP="0" RIGHT="2" BOTTOM="2" LOCID="0"/></WELL>
        <FILL><LOCATION LEFT="1" TOP="0" RIGHT="2" BOTTOM="2" LOCID="0"/></FILL>
        <LITHOLOGY><LOCATION LEFT="1" TOP="0" RIGHT="2" BOTTOM="2" LOCID="0"/></LITHOLOGY>
        </body></LDFX>)";
    TXLDFHeader header;
    auto list = LoadBytes(xml, header);
    // Ends the test here if an entity is missing, before the pointers returned by Find are used.
    ASSERT_EQ(list->count(), 8);

    const auto* curve = Find<TldCurve>(*list);
    EXPECT_FALSE(curve->legend.enabled);
    EXPECT_EQ(curve->legend.interval, 100.0);
    EXPECT_EQ(curve->legend.labels, 5);
    EXPECT_EQ(curve->legend.offset, 5.0);
    EXPECT_EQ(curve->background(), Rgb(255, 0, 0));
    EXPECT_EQ(curve->pen, MakePen(0, Rgb(0, 0, 255), 0));
    EXPECT_FALSE(curve->dipFromVertical);
    // A reversed scale stays reversed.
    EXPECT_EQ(curve->leftValue, 100.0);
    EXPECT_EQ(curve->rightValue, 0.0);

    const auto* desc = Find<TldDescription>(*list);
    EXPECT_EQ(desc->prefix, QStringLiteral("("));
    EXPECT_EQ(desc->separator, QStringLiteral(","));
    EXPECT_EQ(desc->postfix, QStringLiteral(")"));
    // The default is the global item font and not a fixed face, so the comparison follows that
    // global.
    EXPECT_EQ(desc->font, gItemFont);
    // Only the horizontal part of the location survives.
    EXPECT_EQ(desc->Bounds().top, 0);
    EXPECT_EQ(desc->Bounds().height(), kBodyColumnHeight);

    const auto* hist = Find<TldHistogram>(*list);
    EXPECT_EQ(hist->foreground(), 0u);
    EXPECT_EQ(hist->background(), Rgb(255, 255, 0));
    EXPECT_FALSE(hist->fillBackground());

    const auto* cross = Find<TldCrossFill>(*list);
    // The CROSSPLOT above does carry an ENTNAME, and it must be ignored: this kind is named by its
    // two curves.
    EXPECT_TRUE(cross->entityName().isEmpty());
    // The second curve's scale is reversed by default, 100 on the left and 0 on the right, and its
    // fill direction is off to match the values expected here.
    EXPECT_EQ(cross->curve2.leftValue, 100.0);
    EXPECT_EQ(cross->curve2.rightValue, 0.0);
    EXPECT_EQ(cross->curve2.pen.color, Rgb(0, 128, 0));
    EXPECT_FALSE(cross->curve2.fillLeftToRight);
    EXPECT_EQ(cross->overplotBrush, (TBrushSpec{0, Rgb(255, 0, 0)}));

    const auto* tad = Find<TldTadpole>(*list);
    // The colour is a member of the tadpole column, and the key FOREGROUND has to return that same
    // value.
    EXPECT_EQ(tad->color, Rgb(0, 0, 128));
    EXPECT_EQ(tad->FieldValue(u"FOREGROUND"), C(0, 0, 128));
    EXPECT_EQ(Find<TldWellColumn>(*list)->split, 60);
    EXPECT_EQ(Find<TldFillColumn>(*list)->brush, (TBrushSpec{0, Rgb(128, 0, 0)}));
    EXPECT_TRUE(Find<TldLithology>(*list)->profileLeftToRight);
}

// Each case is a valid element but for one child, so a throw can be traced to that child. The
// cases cover a colour in element form where a number is expected, words in place of numbers, a
// decimal comma and a word that is neither true nor false.
TEST(BodyColumnFile, BadValuesFailTheRead)
{
    struct Case {
        const char* element;
        const char* child;
    } cases[] = {
        {"FILL", R"(<FOREGROUND RED="255" GREEN="0" BLUE="0"/>)"},
        {"DESCRIPTION", "<ALIGN>right</ALIGN>"},
        {"CURVE", "<MIN>ten</MIN>"},
        {"LITHOLOGY", "<PROFILELEFTVAL>1,5</PROFILELEFTVAL>"},
        {"WELL", "<DIAMETER>x</DIAMETER>"},
        {"TADPOLE", "<SCALE>maybe</SCALE>"},
    };
    for (const Case& c : cases) {
        const TEntityClassInfo* info = FindEntityClass(QString::fromUtf8(c.element));
        ASSERT_NE(info, nullptr) << c.element;
        // A new entity for each case, so nothing read before an exception carries over to the
        // next.
        auto e = info->create(dsBody);
        // The LOCATION has to be there: without it a load can be refused by returning false, and
        // the bad child would not be what is tested.
        const QByteArray xml = QByteArray("<") + c.element + R"(><LOCATION LEFT="1" TOP="0" RIGHT="2" BOTTOM="2" LOCID="0"/>)"
            + c.child + "</" + c.element + ">";
        const QDomDocument doc = XmlParse(xml, QStringLiteral("case"));
        // Accepts an exception of whatever type; only the fact that the read fails is fixed.
        EXPECT_ANY_THROW(e->LoadFromXML(doc.documentElement())) << c.element << " " << c.child;
    }
    // The integer form of FILL's foreground reads.
    TldFillColumn fill(dsBody);
    const QDomDocument doc = XmlParse(
        R"(<FILL><LOCATION LEFT="1" TOP="0" RIGHT="2" BOTTOM="2" LOCID="0"/><FOREGROUND>255</FOREGROUND></FILL>)", {});
    // The counterpart of the first case: the same red passes when given as 255, so it was the form
    // of the colour that failed there and not the field.
    EXPECT_TRUE(fill.LoadFromXML(doc.documentElement()));
    EXPECT_EQ(fill.foreground(), Rgb(255, 0, 0));
}

// A missing LOCATION is reported by a return value of false and not by an exception, unlike the
// bad values above, so a caller has to look at the result.
TEST(BodyColumnFile, ElementWithoutLocationIsRefused)
{
    TldCurve curve(dsBody);
    const QDomDocument doc = XmlParse("<CURVE><ENTNAME>GR</ENTNAME></CURVE>", {});
    EXPECT_FALSE(curve.LoadFromXML(doc.documentElement()));
}
