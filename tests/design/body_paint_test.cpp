// The placeholders of the body columns.
#include <gtest/gtest.h>

#include "TestEntities.h"
#include "design/BarGraphColumns.h"
#include "design/CurveColumns.h"
#include "design/DesignGlobals.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"
#include "design/LithologyColumns.h"
#include "design/SymbolColumns.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"
#include "platform/Bytes.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"
#include "platform/UserLocale.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace designtest;

namespace {

// The texts drawn, in order.
QStringList Texts(const plat::RecordingCanvas& c)
{
    static const QRegularExpression re(QStringLiteral("^Text (-?\\d+),(-?\\d+) \"(.*)\" align="));
    QStringList out;
    for (const QString& line : c.linesStartingWith(QStringLiteral("Text "))) {
        const auto m = re.match(line);
        if (m.hasMatch())
            out << m.captured(3);
    }
    return out;
}

// The x of each drawn text, in order.
std::vector<int> TextX(const plat::RecordingCanvas& c)
{
    static const QRegularExpression re(QStringLiteral("^Text (-?\\d+),(-?\\d+) "));
    std::vector<int> out;
    for (const QString& line : c.linesStartingWith(QStringLiteral("Text ")))
        out.push_back(re.match(line).captured(1).toInt());
    return out;
}

std::size_t Count(const plat::RecordingCanvas& c, const char* prefix)
{
    return c.linesStartingWith(QString::fromLatin1(prefix)).size();
}

// Every body column kind, in a few settings each, including degenerate
// ones (log scales of non-positive values, legends without labels).
std::vector<std::unique_ptr<TldBase>> Variants()
{
    std::vector<std::unique_ptr<TldBase>> out;
    auto add = [&](auto e) { out.push_back(std::move(e)); };
    for (bool profile : {false, true}) {
        auto e = std::make_unique<TldLithology>(dsBody);
        e->profile = profile;
        add(std::move(e));
    }
    for (int align : {0, 1, 2}) {
        auto e = std::make_unique<TldDescription>(dsBody);
        e->alignment = align;
        e->top = e->base = e->newLine = align == 1;
        add(std::move(e));
    }
    for (int style = 0; style <= 5; ++style) {
        for (bool log : {false, true}) {
            auto e = std::make_unique<TldCurve>(dsBody);
            e->style = std::uint8_t(style);
            e->valueColor = style == 5;
            e->linear = !log;
            e->valueGrid.linear = !log;
            e->valueGrid.plot = e->depthGrid.plot = true;
            e->gridsOnTop = style % 2 == 1;
            e->legend.enabled = true;
            e->legend.angle = style >= 3 ? -90 : 0;
            // A logarithmic scale here starts at 0 for styles 0 to 2 and at -5 for styles 3 to 5,
            // two values that have no logarithm. The linear ones start at 0, which is ordinary.
            e->leftValue = log ? (style < 3 ? 0.0 : -5.0) : 0.0;
            // Style 4 asks for one label and style 5 for none. Neither leaves an interval to
            // divide by: five labels have 5 - 1 = 4 intervals, one label has 0.
            e->legend.labels = style == 4 ? 1 : (style == 5 ? 0 : 5);
            e->symbolKind = std::uint8_t(style * 2);
            add(std::move(e));
        }
    }
    {
        auto e = std::make_unique<TldCrossFill>(dsBody);
        e->curve1.brush = TBrushSpec{3, 0x00FF00};
        e->curve2.brush = TBrushSpec{0, 0xFFFF00};
        e->valueGrid.plot = e->depthGrid.plot = true;
        add(std::move(e));
        // The second cross plot keeps its default brushes, which leave the two curves unfilled, so
        // both the one-region and the three-region drawing are covered.
        add(std::make_unique<TldCrossFill>(dsBody));
    }
    for (bool valueColor : {false, true}) {
        auto e = std::make_unique<TldHistogram>(dsBody);
        e->valueColor = valueColor;
        e->setFillBackground(valueColor);
        e->barBrush.style = valueColor ? 1 : 4;
        e->valueGrid.plot = e->depthGrid.plot = true;
        e->valueGrid.linear = false;
        e->leftValue = 0;
        add(std::move(e));
    }
    for (int align : {0, 2}) {
        auto e = std::make_unique<TldHistText>(dsBody);
        e->alignment = align;
        e->opaque = align == 0;
        add(std::move(e));
    }
    add(std::make_unique<TldPatternPercent>(dsBody));
    add(std::make_unique<TldSymbolColumn>(dsBody));
    add(std::make_unique<TldFillColumn>(dsBody));
    for (int v = 0; v < 4; ++v) {
        auto e = std::make_unique<TldRasterColumn>(dsBody);
        // The two bits of v give the four combinations: 0 neither, 1 stretch, 2 clip, 3 both.
        e->stretch = v & 1;
        e->clip = v & 2;
        add(std::move(e));
    }
    for (int split : {0, 60, 100, 150}) {
        auto e = std::make_unique<TldWellColumn>(dsBody);
        // Captions are on because DiagramRight ignores the split without them. 0 and 100 are the
        // ends of the percentage range and 150 lies past it.
        e->captions = true;
        e->split = split;
        e->arrows = split != 60;
        add(std::move(e));
    }
    for (int style = 0; style <= 2; ++style) {
        auto e = std::make_unique<TldTadpole>(dsBody);
        e->style = std::uint8_t(style);
        e->valueSize = style == 1;
        e->dataColor = style == 2;
        e->valueGrid.plot = e->depthGrid.plot = true;
        add(std::move(e));
    }
    return out;
}

} // namespace

TEST(BodyPlaceholders, EveryKindPaintsOnBothCanvasesInAnySize)
{
    ScriptedResponder responder;
    const auto variants = Variants();
    const plat::Rect sizes[] = {{10, 5, 106, 195}, {0, 0, 0, 0}, {20, 5, 21, 6}, {0, 0, 400, 190}};
    for (const auto& e : variants) {
        for (const plat::Rect& r : sizes) {
            e->SetBoundsFromRect(r);
            plat::BitmapCanvas bitmap(420, 220, 96);
            plat::RecordingCanvas recording;
            EXPECT_NO_THROW(e->Draw(bitmap, r)) << e->ElementName().toStdString();
            EXPECT_NO_THROW(e->Draw(recording, r)) << e->ElementName().toStdString();
            // Only the sizes 96 and 400 wide have to leave something on the recording; the empty
            // and the one-pixel ones just mustn't throw.
            if (r.width() >= 96)
                EXPECT_FALSE(recording.lines().empty()) << e->ElementName().toStdString();
        }
    }
}

TEST(BodyPlaceholders, CurveLegendLabels)
{
    TCurveLegend legend;
    const plat::Rect r{0, 5, 300, 195};
    // Linear labels are (b - a) / (labels - 1) apart: 0 to 100 with five labels gives steps of 25.
    // The logarithmic cases print whole decades regardless of the five asked for, so 1 to 1000
    // yields four texts and 1 to 2, with no full decade, yields none. Falling scales print the
    // same values in reverse.
    const struct {
        bool linear;
        double a, b;
        int labels;
        QStringList texts;
    } cases[] = {
        {true, 0, 100, 5, {"0", "25", "50", "75", "100"}},
        {false, 1, 1000, 5, {"1", "10", "100", "1000"}},
        {false, 1000, 1, 5, {"1000", "100", "10", "1"}},
        {true, 100, 0, 3, {"100", "50", "0"}},
        // No step: nothing drawn instead of a division by zero.
        {true, 0, 100, 1, {}},
        {true, 0, 100, 0, {}},
        {true, 0, 100, -4, {}},
        {false, 0, 100, 5, {}},
        {false, -10, 100, 5, {}},
        {false, 1, 2, 5, {}},
    };
    for (const auto& c : cases) {
        legend.labels = c.labels;
        plat::RecordingCanvas canvas;
        legend.Draw(canvas, r, c.linear, c.a, c.b);
        EXPECT_EQ(Texts(canvas), c.texts) << c.linear << " " << c.a << " " << c.b << " " << c.labels;
    }
    // The last label ends at the right edge; the first starts at the left.
    legend.labels = 5;
    plat::RecordingCanvas canvas;
    legend.Draw(canvas, r, true, 0, 100);
    const auto xs = TextX(canvas);
    ASSERT_EQ(xs.size(), 5u);
    // Both ends stay one pixel inside the rectangle: 0 + 1 on the left and 300 - 1 on the right.
    // Adding the text width works because the recorded x is the text's left edge.
    EXPECT_EQ(xs.front(), 1);
    EXPECT_EQ(xs.back() + canvas.textWidth(QStringLiteral("100")), 299);
}

TEST(BodyPlaceholders, CurveStylesDrawLinesFillsAndSymbols)
{
    TldCurve curve(dsBody);
    curve.SetBoundsFromRect(plat::Rect{0, 0, 90, 0});
    // A control 100 pixels wide (90 plus two grab margins) and 200 high:
    // MulDiv(100, 2, 200) = 1, made even.
    EXPECT_EQ(curve.SymbolHalfSize(), 2);
    const plat::Rect r = curve.GetContainerRect();
    const struct {
        int style;
        std::size_t polylines, polygons;
        bool symbols;
    } cases[] = {
        {0, 1, 0, false}, {1, 1, 0, true}, {2, 0, 0, true}, {3, 1, 0, false}, {4, 1, 1, false}, {5, 1, 1, true},
    };
    for (const auto& c : cases) {
        curve.style = std::uint8_t(c.style);
        plat::RecordingCanvas canvas;
        curve.Draw(canvas, r);
        EXPECT_EQ(Count(canvas, "Polyline "), c.polylines) << c.style;
        EXPECT_EQ(Count(canvas, "Polygon "), c.polygons) << c.style;
        // Each symbol clears its box first: 11 white boxes.
        EXPECT_EQ(Count(canvas, "FillRect ") >= 11, c.symbols) << c.style;
    }
    // The block style is a staircase: each step goes across, then down.
    curve.style = 3;
    plat::RecordingCanvas canvas;
    curve.Draw(canvas, r);
    const QString line = canvas.linesStartingWith(QStringLiteral("Polyline "))[0];
    // Dropping the first word removes the command name, and keeping only words with a comma leaves
    // the points without the other details of the command.
    const QStringList pts = line.section(QLatin1Char(' '), 1).split(QLatin1Char(' ')).filter(QLatin1String(","));
    ASSERT_EQ(pts.size(), 23);
    // 23 points are a start plus two for each of 11 steps. At i = 1 the point shares y with point
    // 0 and x with point 2; the last i is 21, which is compared with point 22.
    for (int i = 1; i + 1 < pts.size(); i += 2) {
        EXPECT_EQ(pts[i].section(QLatin1Char(','), 1), pts[i - 1].section(QLatin1Char(','), 1)); // across
        EXPECT_EQ(pts[i].section(QLatin1Char(','), 0, 0), pts[i + 1].section(QLatin1Char(','), 0, 0)); // down
    }
}

TEST(BodyPlaceholders, CrossPlotFillsOnlyTheOverlapWithClearCurveBrushes)
{
    TldCrossFill cross(dsBody);
    const plat::Rect r{0, 5, 100, 195};
    plat::RecordingCanvas canvas;
    cross.Draw(canvas, r);
    const auto fills = canvas.linesStartingWith(QStringLiteral("FillRegion "));
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_TRUE(fills[0].contains(QStringLiteral("brush=solid/0000FF")));
    EXPECT_EQ(Count(canvas, "Polyline "), 2u);

    // With both curve brushes set, three regions, none overlapping.
    cross.curve1.brush = TBrushSpec{0, 0x00FF00};
    cross.curve2.brush = TBrushSpec{0, 0xFF0000};
    // The colours are 0xBBGGRR, so curve 1 is green, curve 2 blue and the overlap red. If a
    // curve's own region were painted over the overlap afterwards, the red would be lost.
    plat::BitmapCanvas bitmap(120, 200, 96);
    cross.Draw(bitmap, r);
    const auto a = plat::Region::fromPolygon(TldCrossFill::SamplePolygon(r, 1, true), plat::pfWinding);
    const auto b = plat::Region::fromPolygon(TldCrossFill::SamplePolygon(r, 2, false), plat::pfWinding);
    plat::Region both = a;
    both.combine(b, plat::RegionOp::And);
    ASSERT_FALSE(both.isEmpty());
    const plat::Rect box = both.boundingBox();
    int red = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (both.contains(plat::Point{x, y}) && bitmap.getPixel(x, y) == 0x0000FF)
                ++red;
    EXPECT_GT(red, 0);
}

TEST(BodyPlaceholders, BarGraphAndValueColumnsShareTheirSamples)
{
    // At a width of 120 the right edge of a bar equals its sample value in pixels, so the edges
    // 20, 40 and so on match the texts 20.0, 40.0 and so on of the value column below.
    const plat::Rect r{0, 0, 120, 160};
    TldHistogram hist(dsBody);
    plat::RecordingCanvas bars;
    hist.Draw(bars, r);
    std::vector<int> rights;
    for (const QString& l : bars.linesStartingWith(QStringLiteral("Rectangle ")))
        rights.push_back(l.section(QLatin1Char(' '), 1, 1).section(QLatin1Char(','), 2, 2).toInt());
    // The frame first, then the eight bars.
    EXPECT_EQ(rights, (std::vector<int>{120, 20, 40, 60, 80, 100, 120, 70, 50}));

    TldHistText values(dsBody);
    for (QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
        plat::UserLocale l;
        l.decimalSeparator = sep;
        // The locale is shared by the whole process, so it is reset at the end of each round; the
        // checks in between are EXPECT ones and don't leave the loop early.
        plat::UserLocale::set(l);
        plat::RecordingCanvas canvas;
        values.Draw(canvas, r);
        QStringList expected;
        for (const char* v : {"20.0", "40.0", "60.0", "80.0", "100.0", "120.0", "70.0", "50.0"})
            expected << QString::fromLatin1(v).replace(QLatin1Char('.'), sep);
        EXPECT_EQ(Texts(canvas), expected);
        plat::UserLocale::reset();
    }
    // Left alignment starts at the left margin, right alignment ends at the right one.
    const int m = 96 / 16;
    for (int align : {0, 2}) {
        values.alignment = align;
        plat::RecordingCanvas canvas;
        values.Draw(canvas, r);
        for (int x : TextX(canvas))
            EXPECT_EQ(x, align == 2 ? r.right - m : r.left + m);
        EXPECT_EQ(canvas.linesStartingWith(QStringLiteral("Text "))[0].contains(
                      QStringLiteral("align=%1").arg(align)), true);
    }
}

TEST(BodyPlaceholders, DescriptionSampleText)
{
    TldDescription d(dsBody);
    EXPECT_EQ(d.SampleText(), QStringLiteral("Keyword: Description"));
    // The depths come first, in brackets because parentheses is on, with no blank before the
    // keyword. One decimal gives 0.0 and 100.0.
    d.top = d.base = d.parentheses = true;
    d.decimals = 1;
    d.plotKeyword = d.keywordColon = d.plotDescription = true;
    EXPECT_EQ(d.SampleText(), QStringLiteral("(0.0, 100.0)Keyword: Description"));
    // With every part turned off the sample still reads Description, so the placeholder isn't left
    // blank.
    d.top = d.base = d.parentheses = d.plotKeyword = d.keywordColon = d.plotDescription = false;
    EXPECT_EQ(d.SampleText(), QStringLiteral("Description"));
}

TEST(BodyPlaceholders, DescriptionAlignmentMovesTheText)
{
    TldDescription d(dsBody);
    const plat::Rect r{0, 5, 300, 195};
    std::vector<int> xs;
    for (int align : {0, 1, 2}) {
        d.alignment = align;
        plat::RecordingCanvas canvas;
        d.Draw(canvas, r);
        ASSERT_EQ(TextX(canvas).size(), 1u);
        xs.push_back(TextX(canvas)[0]);
    }
    const int inset = 96 / 16;
    // The width is needed because this column records the left edge of the text for right
    // alignment too, unlike the value column, which records the anchor.
    const int w = plat::RecordingCanvas().textWidth(QStringLiteral("Keyword: Description"));
    EXPECT_EQ(xs[0], inset);
    EXPECT_LT(xs[0], xs[1]);
    EXPECT_LT(xs[1], xs[2]);
    EXPECT_NEAR(xs[2] + w, r.right - inset, 1);
}

TEST(BodyPlaceholders, SymbolColumnCircleAndCross)
{
    TldSymbolColumn s(dsBody);
    plat::RecordingCanvas canvas;
    s.Draw(canvas, plat::Rect{0, 0, 60, 190});
    const auto ellipses = canvas.linesStartingWith(QStringLiteral("Ellipse "));
    ASSERT_EQ(ellipses.size(), 1u);
    // The rectangle's centre is (30, 95). The circle reaches 10 pixels from it, giving 20 to 40
    // and 85 to 105, and the cross reaches 15, giving 15 to 45 and 80 to 110.
    EXPECT_TRUE(ellipses[0].startsWith(QStringLiteral("Ellipse 20,85,40,105 ")));
    const auto lines = canvas.linesStartingWith(QStringLiteral("Line "));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Line 15,80,45,110 ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Line 15,110,45,80 ")));
}

TEST(BodyPlaceholders, WellSplitAndTadpoleSizes)
{
    TldWellColumn well(dsBody);
    const plat::Rect r{0, 5, 200, 195};
    well.split = 40;
    EXPECT_EQ(well.DiagramRight(r), 200); // captions off: the split is ignored
    well.captions = true;
    EXPECT_EQ(well.DiagramRight(r), 80);
    well.split = 100;
    EXPECT_EQ(well.DiagramRight(r), 200);
    plat::RecordingCanvas canvas;
    well.Draw(canvas, r);
    EXPECT_EQ(Texts(canvas), (QStringList{QStringLiteral("Surface Casing"), QStringLiteral("Bore Hole")}));

    TldTadpole tad(dsBody);
    EXPECT_EQ(tad.SampleSize(r, 50), 19); // round(96 x 0.2)
    // Without valueSize the position has no influence: 19.2 rounds to 19 at 150 as it does at 50.
    EXPECT_EQ(tad.SampleSize(r, 150), 19);
    tad.valueSize = true;
    int previous = -1;
    for (int x : {0, 40, 80, 120, 160, 200}) {
        const int s = tad.SampleSize(r, x);
        EXPECT_GE(s, previous);
        previous = s;
    }
    EXPECT_GT(tad.SampleSize(r, 200), tad.SampleSize(r, 0));
    tad.maxSize = 1e300;
    // 1e300 is far beyond the range of int, which the result has to fit; the call is only required
    // to return without throwing.
    EXPECT_NO_THROW(tad.SampleSize(r, 200));
}

TEST(BodyPlaceholders, LithologyPatternShowsYellowGround)
{
    TldLithology lith(dsBody);
    lith.border = false;
    plat::BitmapCanvas bitmap(100, 200, 96);
    lith.Draw(bitmap, plat::Rect{0, 0, 96, 190});
    int yellow = 0, black = 0;
    for (int y = 0; y < 189; ++y)
        for (int x = 0; x < 95; ++x) {
            const plat::COLORREF c = bitmap.getPixel(x, y);
            yellow += c == 0x00FFFF;
            black += c == 0;
        }
    EXPECT_GT(yellow, 0);
    EXPECT_GT(black, 0);
    // A sum equal to the whole area means that no third colour appears: no white gap and no
    // blended edge. The scan stops one pixel short of the 96 x 190 rectangle on the right and at
    // the bottom.
    EXPECT_EQ(yellow + black, 95 * 189);
}

namespace {

// A page of body columns as a designer would lay them out.
std::unique_ptr<TBaseList> SamplePage()
{
    auto list = std::make_unique<TBaseList>(true);
    double left = 0.25;
    auto place = [&](std::unique_ptr<TldBase> e, double width) {
        // Columns are placed edge to edge, so the order of the calls is the order on the page. The
        // widths add up to 8.25 inches, which with the first 0.25 ends at 8.5 inches = 816 pixels,
        // the width of the page canvas; a wider column would run off it.
        e->SetBoundsFromRect(TldBase::InchesToPixels(TInchRect{left, 0, left + width, 2}));
        left += width;
        list->add(std::move(e));
    };
    auto lith = std::make_unique<TldLithology>(dsBody);
    lith->setEntityName(QStringLiteral("LITH"));
    // Lithology must stay the first column: the preview test below takes entity 0 and looks for
    // its pattern.
    place(std::move(lith), 0.5);
    auto curve = std::make_unique<TldCurve>(dsBody);
    curve->valueGrid.plot = curve->depthGrid.plot = true;
    curve->legend.enabled = true;
    curve->style = 1;
    place(std::move(curve), 1.25);
    auto cross = std::make_unique<TldCrossFill>(dsBody);
    cross->curve1.brush = TBrushSpec{0, 0x80FF80};
    cross->curve2.brush = TBrushSpec{4, 0x008000};
    place(std::move(cross), 1.0);
    auto hist = std::make_unique<TldHistogram>(dsBody);
    hist->setFillBackground(true);
    place(std::move(hist), 0.75);
    place(std::make_unique<TldHistText>(dsBody), 0.5);
    place(std::make_unique<TldPatternPercent>(dsBody), 0.5);
    place(std::make_unique<TldSymbolColumn>(dsBody), 0.375);
    place(std::make_unique<TldFillColumn>(dsBody), 0.375);
    place(std::make_unique<TldRasterColumn>(dsBody), 0.5);
    auto well = std::make_unique<TldWellColumn>(dsBody);
    well->captions = true;
    place(std::move(well), 1.0);
    auto tad = std::make_unique<TldTadpole>(dsBody);
    tad->dataColor = true;
    tad->valueGrid.plot = true;
    tad->valueGrid.majorCount = 3;
    tad->valueGrid.minorCount = 9;
    place(std::move(tad), 0.75);
    place(std::make_unique<TldDescription>(dsBody), 0.75);
    return list;
}

} // namespace

TEST(BodyPlaceholders, PageOfColumnsRendersToPng)
{
    auto list = SamplePage();
    plat::BitmapCanvas page(816, 240, 96);
    for (const TldBase* e : list->items()) {
        const plat::Rect r = e->GetContainerRect();
        e->Draw(page, plat::Rect{r.left, r.top + 20, r.right, r.bottom + 20});
    }
    const QImage& image = page.image();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    // 816 x 100 / 4 = 20400 pixels, roughly a tenth of the 816 x 240 canvas: a floor against a
    // nearly empty page, not a measure of the exact drawing.
    EXPECT_GT(inked, 816 * 100 / 4);
    EXPECT_TRUE(image.save(QStringLiteral(CORVANE_BINARY_DIR "/body_columns_page.png")));
}

TEST(BodyPlaceholders, PreviewPictureIsAJpegOfThePageAtScreenResolution)
{
    ScriptedResponder responder;
    QTemporaryDir dir;
    auto list = SamplePage();
    TDesignSettings& s = StoredDesignSettings();
    // s is a reference to the shared settings, so a copy is kept and written back once the preview
    // has been saved. Only the page size is changed.
    const TDesignSettings saved = s;
    s.pageWidth = 8.5;
    s.pageHeight = 11;
    const QString design = dir.filePath(QStringLiteral("columns.ldfx"));
    ASSERT_TRUE(SavePreviewImage(design, *list));
    s = saved;
    const QString preview = dir.filePath(QStringLiteral("columns.preview.jpg"));
    ASSERT_TRUE(QFileInfo::exists(preview));
    QImageReader reader(preview);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage image = reader.read();
    EXPECT_EQ(image.width(), 816);
    // 11 inches x 96 = 1056 pixels, unless the desktop is lower; then its height is the limit.
    EXPECT_EQ(image.height(), std::min(plat::Screen::desktopSize().cy, 1056));
    // The body columns are in it: the lithology column's pattern is not white.
    const plat::Rect lith = list->GetEntity(0)->GetContainerRect();
    // The header margin wasn't among the changed settings, so the restored value is the one the
    // preview was drawn with. It is in inches and shifts the body down in the picture.
    const int top = plat::RoundHalfEven(96 * s.headerMargin);
    // JPEG is lossy, so exact colours can't be compared. qGray weighs yellow as (255 x 11 + 255 x
    // 16) / 32 = 215, above the limit of 200, so it is the dark pattern that is counted and not
    // its ground.
    int coloured = 0;
    for (int y = top + 20; y < top + 180; ++y)
        for (int x = lith.left + 4; x < lith.right - 4; ++x)
            coloured += qGray(image.pixel(x, y)) < 200;
    EXPECT_GT(coloured, 0);
    EXPECT_TRUE(responder.messages.empty());
}

TEST(CurveLegendRecord, OlderDesignBlockIsReadAndShortBlockRefused)
{
    plat::ByteWriter w;
    w.f32(250.0f);
    w.i16(4);
    // The name field has a fixed 32 bytes: a length byte, here 5, then the characters, then zeros.
    // Replacing 5 bytes by 5 keeps the size.
    QByteArray name(32, '\0');
    name[0] = 5;
    name.replace(1, 5, "Arial");
    w.bytes(name);
    w.i16(9);
    w.u8(1 | 4);
    w.u32(0x0000FF);
    w.i16(-90);
    w.u8(1);
    w.i16(-2);
    w.u8(0);
    w.f32(7.5f);
    w.bytes(QByteArray(8, '\0'));
    const QByteArray block = w.data();
    // 4 + 2 + 32 + 2 + 1 + 4 + 2 + 1 + 2 + 1 + 4 + 8 = 63. The fields follow each other without
    // padding, so moving or resizing one shifts all that come after it.
    ASSERT_EQ(block.size(), 63);

    TCurveLegend legend;
    legend.AssignLdfRecord(block, true);
    EXPECT_TRUE(legend.enabled);
    EXPECT_EQ(legend.interval, 250.0);
    EXPECT_EQ(legend.labels, 4);
    EXPECT_EQ(legend.font.name, QStringLiteral("Arial"));
    EXPECT_EQ(legend.font.size, 9);
    EXPECT_EQ(legend.font.style, unsigned(fsBold | fsUnderline));
    EXPECT_EQ(legend.font.color, 0x0000FFu);
    EXPECT_EQ(legend.angle, -90);
    EXPECT_TRUE(legend.transparent);
    EXPECT_EQ(legend.decimals, -2);
    EXPECT_FALSE(legend.onChange);
    EXPECT_EQ(legend.offset, 7.5);
    // 40 bytes end right after the font size, before the style byte. The reader must refuse such a
    // block with an exception instead of filling the remaining fields from beyond its end.
    EXPECT_THROW(legend.AssignLdfRecord(block.left(40), false), plat::FormatError);
}
