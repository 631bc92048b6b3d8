// A page of header items and body lines and text columns, painted as the
// designer shows them and written as a PNG picture to look at
// (test-output/design_items_page.png in the build folder).
#include <gtest/gtest.h>

#include "designer/DesignerModel.h"
#include "designer/SelectionHandles.h"
#include "design/BodyLines.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"
#include "design/ItemDrawing.h"
#include "design/TextColumns.h"
#include "platform/QPainterCanvas.h"

#include <QDir>

using namespace designtest;

namespace {

// A curve column for the legend to describe.
class PageCurve : public TldBase {
public:
    PageCurve(TDesignSection s = dsBody) : TldBase(s) { setType(etCurve); }
    QString ElementName() const override { return QStringLiteral("TEST_PAGE_CURVE"); }
    // Answers by key with fixed values, so the legend gets a range of 0 to 150 and a green pen
    // without a real curve behind it. Other keys go to the base class.
    QVariant FieldValue(QStringView key) const override
    {
        if (key == u"MIN")
            return 0.0;
        if (key == u"MAX")
            return 150.0;
        if (key == u"STYLE")
            return 1;
        if (key == u"SIZE")
            return 4;
        if (key == u"INDEX")
            return 6;
        if (key == u"COLOR")
            return ColorField(0x008000);
        if (key == u"PEN")
            return PenField(MakePen(0, 0x008000, 1));
        return TldBase::FieldValue(key);
    }
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override
    {
        canvas.setPen(plat::Pen{plat::psSolid, 0, 0});
        // A clear brush leaves the inside of the column unfilled, so the rectangle call draws just
        // the border.
        canvas.setBrush(plat::Brush::clear());
        canvas.rectangle(rect);
        canvas.setPen(plat::Pen{plat::psSolid, 1, 0x008000});
        canvas.moveTo(rect.left + 10, rect.top);
        // The offset is computed from y, so each run draws the same trace. The remainder keeps it
        // between 0 and 59: y 330 gives 30, y 340 gives 40, and after 50 it falls back to 0.
        for (int y = rect.top; y < rect.bottom; y += 10)
            canvas.lineTo(rect.left + 10 + (y * 37 % 60), y);
    }
};

// Builds a gradient, red rising with x and blue falling with y. Both terms stay below 150 in size,
// so no channel leaves 0 to 255.
QImage Sample(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(60 + 150 * x / w, 90, 200 - 150 * y / h, 255));
    return img;
}

// Works on a copy of gItemFont, so the shared default is unchanged and fields not set here keep
// its values.
TItemFont Font(int size, unsigned style = 0, plat::COLORREF colour = 0)
{
    TItemFont f = gItemFont;
    f.size = size;
    f.style = style;
    f.color = colour;
    return f;
}

} // namespace

TEST(ItemPage, PaintsAPageOfItems)
{
    DesignerModel m;
    // Header 1: a framed title block.
    auto* frame = m.add<TldRectangle>(dsHeader1, {10, 10, 806, 300});
    frame->pen = MakePen(0, 0, 2);
    // Texts are added with an empty rectangle because their place comes from the anchor point set
    // afterwards.
    auto* title = m.add<TldStaticText>(dsHeader1, {0, 0, 0, 0});
    title->text = "KELVANE MINING - BOREHOLE LOG";
    title->font = Font(18, fsBold);
    title->textAlign = 1;
    // 408 is halfway between the frame's edges at 10 and 806.
    title->setAnchorPoint({408, 20});
    auto* rule = m.add<TldLine>(dsHeader1, {0, 0, 0, 0});
    // SetEndPoints takes inches, hence the pixel positions divided by 96.
    rule->SetEndPoints(10 / 96.0, 60 / 96.0, 806 / 96.0, 60 / 96.0);
    rule->pen = MakePen(0, 0, 1);
    const char* labels[] = {"Borehole:", "Location:", "Drilled:"};
    for (int i = 0; i < 3; ++i) {
        auto* label = m.add<TldStaticText>(dsHeader1, {0, 0, 0, 0});
        label->text = labels[i];
        label->font = Font(10, fsBold);
        label->setAnchorPoint({24, 72 + 24 * i});
        auto* value = m.add<TldEditText>(dsHeader1, {0, 0, 0, 0});
        value->setEntityName(QString("Field %1").arg(i + 1));
        value->setAnchorPoint({110, 72 + 24 * i});
    }
    auto* note = m.add<TldStaticNote>(dsHeader1, {300, 70, 520, 150});
    note->text = "Logged from core and cuttings.\r\nDepths in metres below collar.";
    auto* remarks = m.add<TldEditNote>(dsHeader1, {300, 160, 520, 220});
    remarks->setEntityName("Remarks");
    auto* pattern = m.add<TldPattern>(dsHeader1, {540, 70, 600, 130});
    pattern->setBackground(0x80FFFF);
    pattern->setForeground(0x004080);
    auto* symbol = m.add<TldSymbol>(dsHeader1, {620, 70, 660, 110});
    symbol->setForeground(0x0000C0);
    auto* picture = m.add<TldPicture>(dsHeader1, {680, 70, 790, 130});
    picture->SetPicture(Sample(110, 60));
    // This second picture gets no image, so the page also shows how an empty one looks.
    m.add<TldPicture>(dsHeader1, {680, 140, 790, 200});
    auto* legend = m.add<TldLegend>(dsHeader1, {24, 160, 200, 250});
    // The name must equal that of the curve added to the body below, since it is what links the
    // two.
    legend->setEntityName("GR");
    legend->text1 = "Gamma Ray";
    legend->text2 = "API";
    legend->setFillBackground(true);
    auto* turned = m.add<TldStaticText>(dsHeader1, {0, 0, 0, 0});
    turned->text = "Section A";
    turned->angle = 90;
    turned->setFillBackground(true);
    turned->setAnchorPoint({560, 290});

    // The body: scale bar, lines, text columns and the curve the legend names.
    const int bodyTop = 330;
    auto* bar = m.add<TldScalebar>(dsBody, {40, 5, 40, 195});
    bar->setBarX(40);
    auto* curve = m.add<PageCurve>(dsBody, {100, 0, 220, 200});
    curve->setEntityName("GR");
    auto* vline = m.add<TldVertLine>(dsBody, {230, 0, 230, 200});
    vline->pen = MakePen(1, 0x800000, 0);
    m.add<TldTextColumn>(dsBody, {240, 0, 360, 200});
    m.add<TldVerticalText>(dsBody, {370, 0, 420, 200});
    auto* filled = m.add<TldVerticalText>(dsBody, {425, 0, 465, 200});
    filled->setFillBackground(true);
    filled->down = false;
    filled->arrowStyle = 1;
    m.add<TldIntervalText>(dsBody, {475, 0, 600, 200});
    auto* hline = m.add<TldHorzLine>(dsBody, {610, 0, 780, 200});
    hline->pen = MakePen(2, 0x0000FF, 0);

    plat::BitmapCanvas page(816, 560);
    for (TldBase* e : m.view(dsHeader1)->entities())
        m.controller->Paint(page, *e);
    for (TldBase* e : m.view(dsBody)->entities()) {
        // Body rectangles start near y 0, as those of the header do, so each is moved down by 330
        // to land below the frame. The tallest then end at 530, inside the page height of 560.
        const plat::Rect r = e->GetContainerRect();
        e->Draw(page, plat::Rect{r.left, bodyTop + r.top, r.right, bodyTop + r.bottom});
    }
    // The legend is painted a second time, now selected, over its first image.
    m.controller->Select(legend);
    m.controller->Paint(page, *legend);

    const QString dir = QStringLiteral(CORVANE_BINARY_DIR "/test-output");
    // mkpath also succeeds when the folder already exists, so repeated runs pass.
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("/design_items_page.png");
    ASSERT_TRUE(page.image().save(file, "PNG"));
    // The frame, the title and the columns left ink where they should.
    EXPECT_EQ(page.getPixel(10, 150) & 0xFFFFFF, 0u);
    EXPECT_EQ(page.getPixel(40, bodyTop + 100) & 0xFFFFFF, 0u);
    // (550, 100) is inside the pattern, at a spot where its background shows.
    EXPECT_EQ(page.getPixel(550, 100) & 0xFFFFFF, 0x80FFFFu);
}
