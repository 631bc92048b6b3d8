// Header and footer texts and notes: line-break forms, the edit variants'
// extra children, the anchored boxes of texts and their placeholders.
#include <gtest/gtest.h>

#include "DesignTestUtil.h"
#include "TestEntities.h"
#include "design/DesignSettings.h"
#include "design/HeaderTexts.h"
#include "design/ItemDrawing.h"
#include "foundation/XmlNodes.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"

using namespace designtest;

TEST(HeaderNotes, LineBreaksAreStoredAsSlashStar)
{
    TldStaticNote note(dsHeader1);
    note.SetBoundsFromRect({10, 10, 200, 100});
    note.text = "Drilled by Orrin\r\nLogged by Vell";
    QDomDocument doc;
    const QDomElement e = SaveOne(note, doc, "HEADER_1");
    EXPECT_EQ(XmlFindChild(e, u"TEXT").text(), "Drilled by Orrin/*Logged by Vell");
    TldStaticNote back(dsHeader1);
    ASSERT_TRUE(back.LoadFromXML(e));
    EXPECT_EQ(back.text, "Drilled by Orrin\r\nLogged by Vell");

    // A text keeps "/*" as it is, and paints it.
    TldStaticText text(dsHeader1);
    text.text = "a/*b";
    const QDomElement t = SaveOne(text, doc, "HEADER_1");
    EXPECT_EQ(XmlFindChild(t, u"TEXT").text(), "a/*b");
    TldStaticText textBack(dsHeader1);
    ASSERT_TRUE(textBack.LoadFromXML(t));
    EXPECT_EQ(textBack.text, "a/*b");
    plat::RecordingCanvas rec;
    textBack.Draw(rec, textBack.GetContainerRect());
    ASSERT_EQ(rec.linesStartingWith("Text ").size(), 1u);
    EXPECT_TRUE(rec.linesStartingWith("Text ")[0].contains("\"a/*b\""));
}

TEST(HeaderNotes, ElementsAndTheEditVariantsChildren)
{
    QDomDocument doc;
    TldStaticNote sn(dsHeader1);
    // An edit note differs from a static one only by ENTNAME and GROUP, which follow LOCATION
    // directly.
    EXPECT_EQ(ChildNames(SaveOne(sn, doc, "HEADER_1")),
              (QStringList{"LOCATION", "BACKGROUND", "FOREGROUND", "TEXT", "FONT", "TEXTALIGN", "OPTIONS", "MARGINS"}));
    TldEditNote en(dsHeader1);
    EXPECT_EQ(ChildNames(SaveOne(en, doc, "HEADER_1")),
              (QStringList{"LOCATION", "ENTNAME", "GROUP", "BACKGROUND", "FOREGROUND",
                            "TEXT", "FONT", "TEXTALIGN", "OPTIONS", "MARGINS"}));
    TldStaticText st(dsHeader1);
    // A text writes BACKGROUND twice, once near the start and once after FILLBG. Both belong to
    // the expected form, so neither can be dropped as a duplicate.
    EXPECT_EQ(ChildNames(SaveOne(st, doc, "HEADER_1")),
              (QStringList{"LOCATION", "BACKGROUND", "FOREGROUND", "TEXT", "FONT",
                            "TEXTALIGN", "ANGLE", "FILLBG", "BACKGROUND"}));
    TldEditText et(dsHeader1);
    EXPECT_EQ(ChildNames(SaveOne(et, doc, "HEADER_1")),
              (QStringList{"LOCATION", "ENTNAME", "GROUP", "BACKGROUND", "FOREGROUND",
                            "TEXT", "FONT", "TEXTALIGN", "ANGLE", "FILLBG", "BACKGROUND"}));

    // Defaults of the edit variants.
    EXPECT_EQ(en.text, "<add your text here>");
    // The two edit kinds differ here: a new note has this entity name and a prompt as its text,
    // while a new edit text has "Edit-Text" as its text and no name.
    EXPECT_EQ(en.entityName(), "Edit-Text");
    EXPECT_EQ(en.group, "Default");
    EXPECT_EQ(en.type(), etHeaderNote);
    EXPECT_EQ(et.text, "Edit-Text");
    EXPECT_TRUE(et.entityName().isEmpty());
    EXPECT_EQ(et.group, "Default");
    EXPECT_EQ(st.background(), 0x00FFFFu);
    EXPECT_EQ(sn.options, 14);
    EXPECT_EQ(sn.margins, (TInchRect{0.05, 0.02, 0.05, 0.02}));

    // MARGINS is written like a location with the note's section.
    const QDomElement margins = XmlFindChild(SaveOne(sn, doc, "HEADER_1"), u"MARGINS");
    EXPECT_EQ(margins.attribute("LEFT"), "0.05");
    EXPECT_EQ(margins.attribute("TOP"), "0.02");
    // The LOCID on MARGINS is the section of the note, 1 for header 1, and has nothing to do with
    // the margins themselves.
    EXPECT_EQ(margins.attribute("LOCID"), "1");
}

TEST(HeaderNotes, OnlyTheEditVariantsReadNameAndGroup)
{
    QDomDocument holder;
    // The element is called X, yet all four kinds load it: LoadFromXML goes by the children and
    // not by the name of the element it is given.
    const char* body = R"(<X><ENTNAME>Remarks</ENTNAME><GROUP>Well</GROUP>
        <LOCATION LEFT="0" TOP="0" RIGHT="1" BOTTOM="1" LOCID="1"/></X>)";
    TldStaticNote sn(dsHeader1);
    ASSERT_TRUE(sn.LoadFromXML(ParseElement(holder, body)));
    // A static item drops the name and the group silently; the load still returns true.
    EXPECT_TRUE(sn.entityName().isEmpty());
    EXPECT_TRUE(sn.group.isEmpty());
    TldEditNote en(dsHeader1);
    ASSERT_TRUE(en.LoadFromXML(ParseElement(holder, body)));
    EXPECT_EQ(en.entityName(), "Remarks");
    EXPECT_EQ(en.group, "Well");
    TldStaticText st(dsHeader1);
    ASSERT_TRUE(st.LoadFromXML(ParseElement(holder, body)));
    EXPECT_TRUE(st.entityName().isEmpty());
    TldEditText et(dsHeader1);
    ASSERT_TRUE(et.LoadFromXML(ParseElement(holder, body)));
    EXPECT_EQ(et.entityName(), "Remarks");
    EXPECT_EQ(et.group, "Well");
}

TEST(HeaderNotes, MarginsWithABadAttributeKeepWhatWasRead)
{
    QDomDocument holder;
    TldStaticNote sn(dsHeader1);
    ASSERT_TRUE(sn.LoadFromXML(ParseElement(holder, R"(<HEADER_STATIC_NOTE>
        <LOCATION LEFT="0" TOP="0" RIGHT="1" BOTTOM="1" LOCID="1"/>
        <MARGINS LEFT="0.25" TOP="x" RIGHT="0.5" BOTTOM="0.5"/></HEADER_STATIC_NOTE>)")));
    // The attributes are read as left, top, right, bottom, and reading stops at the first bad one.
    // So left becomes 0.25, top keeps its default, and right keeps 0.05 although its own value is
    // good. The load succeeds all the same.
    EXPECT_EQ(sn.margins.left, 0.25);
    EXPECT_EQ(sn.margins.top, 0.02);
    EXPECT_EQ(sn.margins.right, 0.05);
}

TEST(HeaderTexts, TheLastBackgroundWinsAndForegroundIsNotRead)
{
    QDomDocument holder;
    TldStaticText st(dsHeader1);
    ASSERT_TRUE(st.LoadFromXML(ParseElement(holder, R"(<HEADER_STATIC_TEXT>
        <LOCATION LEFT="1" TOP="1" RIGHT="1" BOTTOM="1" LOCID="2"/>
        <BACKGROUND RED="255" GREEN="0" BLUE="0"/><FOREGROUND RED="0" GREEN="0" BLUE="255"/>
        <BACKGROUND RED="0" GREEN="255" BLUE="0"/></HEADER_STATIC_TEXT>)")));
    EXPECT_EQ(st.background(), 0x00FF00u);
    // The file says blue, but the item keeps its default of 0, because a text writes FOREGROUND
    // without reading it back.
    EXPECT_EQ(st.foreground(), 0u);
    // Left equals right and top equals bottom in the file, so the LOCATION is a point, and 1 inch
    // is 96 pixels.
    EXPECT_EQ(st.anchor(), (plat::Point{96, 96}));
    EXPECT_EQ(st.locId(), int(dsHeader2));
    EXPECT_THROW(st.LoadFromXML(ParseElement(holder, "<X><ANGLE>ninety</ANGLE></X>")), EConvertError);
}

TEST(HeaderTexts, BoxFollowsAnchorAlignmentAndAngle)
{
    TldStaticText t(dsHeader1);
    t.text = "Orrin Field";
    // The size depends on the fonts of the machine, so it is measured here and the boxes below are
    // expressed in w and h.
    const plat::Size ext = ItemTextExtent(t.font, t.text);
    const int w = ext.cx, h = ext.cy;
    // With an empty extent the expected boxes would collapse, and the checks would prove little.
    ASSERT_GT(w, 0);

    t.textAlign = 2 + 8;
    // Setting the anchor works out the box anew. Changing textAlign or angle does not, as they are
    // plain fields, so each change below is followed by EndResize.
    t.setAnchorPoint({100, 50});
    EXPECT_EQ(t.GetContainerRect(), (plat::Rect{100 - w, 50 - h, 100, 50}));
    t.textAlign = 1;
    t.EndResize();
    // The right edge is the left plus w, not the anchor plus w / 2, which would lose a pixel for
    // odd widths: with w = 71 the box runs from 65 to 136.
    EXPECT_EQ(t.GetContainerRect(), (plat::Rect{100 - w / 2, 50, 100 - w / 2 + w, 50 + h}));
    t.textAlign = 0;
    t.angle = 90;
    t.EndResize();
    EXPECT_EQ(t.GetContainerRect(), (plat::Rect{100, 50 - w, 100 + h, 50})) << "turned: above the anchor";
    t.angle = -90;
    t.EndResize();
    // Turned the other way the text runs downwards from the anchor, and its height extends to the
    // left.
    EXPECT_EQ(t.GetContainerRect(), (plat::Rect{100 - h, 50, 100, 50 + w}));

    // Moving moves the anchor; SetRect takes the corner as the anchor.
    t.angle = 0;
    // No EndResize follows the change of angle here; the move itself brings the box up to date, as
    // the upright box below shows.
    t.MoveBy(10, -5);
    EXPECT_EQ(t.anchor(), (plat::Point{110, 45}));
    EXPECT_EQ(t.GetContainerRect(), (plat::Rect{110, 45, 110 + w, 45 + h}));
    // Only the corner counts: the size of a text follows from its font and content, so the 400s do
    // not stretch it.
    t.SetRect(plat::Rect{20, 30, 400, 400});
    EXPECT_EQ(t.anchor(), (plat::Point{20, 30}));

    const int g = gGrabSize.size();
    // The anchor in client coordinates and back.
    t.setAnchorPoint({100, 50});
    const plat::Point client = t.GetAnchor();
    // Client coordinates start at the corner of the control, which lies one grab size outside the
    // box, so a left and top aligned anchor is at (g, g).
    EXPECT_EQ(client, (plat::Point{g, g}));
    // A shift in client coordinates moves the anchor by the same amount on the page: 100 + 7 and
    // 50 + 3.
    t.SetAnchor(plat::Point{client.x + 7, client.y + 3});
    EXPECT_EQ(t.anchor(), (plat::Point{107, 53}));
}

TEST(HeaderTexts, SavedAsAPointAndRestoredFromIt)
{
    TldStaticText t(dsHeader1);
    t.text = "Elevation #z";
    t.textAlign = 1 + 8;
    t.angle = 45;
    t.setAnchorPoint({192, 96});
    QDomDocument doc;
    const QDomElement e = SaveOne(t, doc, "HEADER_1");
    const QDomElement loc = XmlFindChild(e, u"LOCATION");
    // The anchor of 192, 96 is 2 by 1 inches, and the file gets it as both corners. No size is
    // stored.
    EXPECT_EQ(loc.attribute("LEFT"), "2");
    EXPECT_EQ(loc.attribute("RIGHT"), "2");
    EXPECT_EQ(loc.attribute("TOP"), "1");
    EXPECT_EQ(loc.attribute("BOTTOM"), "1");
    TldStaticText back(dsHeader2);
    ASSERT_TRUE(back.LoadFromXML(e));
    EXPECT_EQ(back.anchor(), (plat::Point{192, 96}));
    // The box is not in the file, so equal boxes mean that the text, font, alignment and angle all
    // came back and were in place when it was worked out.
    EXPECT_EQ(back.GetContainerRect(), t.GetContainerRect());
    QStringList coords;
    back.AddCoordinates(coords);
    EXPECT_EQ(coords, (QStringList{"2.0000", "1.0000"}));
}

TEST(HeaderTexts, Descriptions)
{
    StoredDesignSettings().pageUnitsInchs = true;
    TldStaticText st(dsHeader1);
    // Only the start is compared, because the numbers after it depend on the measured text. The
    // notes below have a box of their own and can be compared whole.
    EXPECT_TRUE(st.Describe().startsWith("Static-Text ["));
    TldEditText et(dsHeader1);
    et.setEntityName("Well Name");
    EXPECT_TRUE(et.Describe().startsWith("Default/Well Name ["));
    TldStaticNote sn(dsHeader1);
    sn.SetBoundsFromRect({96, 96, 192, 192});
    EXPECT_EQ(sn.Describe(), "Static-Note [1.00, 1.00, 2.00, 2.00]");
    TldEditNote en(dsHeader1);
    en.SetBoundsFromRect({96, 96, 192, 192});
    EXPECT_EQ(en.Describe(), "Default/Edit-Text [1.00, 1.00, 2.00, 2.00]");
}

TEST(HeaderTexts, EditVariantsShowTheirTextOnSilver)
{
    TldEditText et(dsHeader1);
    et.setAnchorPoint({20, 20});
    plat::RecordingCanvas rec;
    et.Draw(rec, et.GetContainerRect());
    const auto texts = rec.linesStartingWith("Text ");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains("bk=opaque/C0C0C0")) << texts[0].toStdString();

    TldStaticText st(dsHeader1);
    st.setAnchorPoint({20, 20});
    // The recorder keeps the calls of earlier drawings, so it is cleared before each one whose
    // lines are counted or indexed.
    rec.clear();
    st.Draw(rec, st.GetContainerRect());
    EXPECT_TRUE(rec.linesStartingWith("Text ")[0].contains("bk=transparent"));
    st.setFillBackground(true);
    rec.clear();
    st.Draw(rec, st.GetContainerRect());
    const auto fills = rec.linesStartingWith("FillRect ");
    ASSERT_EQ(fills.size(), 1u);
    const plat::Rect box = st.GetContainerRect();
    // The fill reaches two pixels past the box at the left and right but not at the top and
    // bottom, in the default background colour.
    EXPECT_TRUE(fills[0].startsWith(QStringLiteral("FillRect %1,%2,%3,%4 brush=solid/00FFFF")
                                        .arg(box.left - 2).arg(box.top).arg(box.right + 2).arg(box.bottom)))
        << fills[0].toStdString();

    // An edit note lays its lines out on silver inside its box.
    TldEditNote en(dsHeader1);
    en.text = "one\r\ntwo";
    plat::BitmapCanvas c(200, 100);
    en.Draw(c, plat::Rect{10, 10, 190, 90});
    int silver = 0;
    // The mask leaves the three colour bytes. Only a lower limit is checked, since the silver left
    // around the letters varies with the font.
    for (int y = 10; y < 90; ++y)
        for (int x = 10; x < 190; ++x)
            silver += (c.getPixel(x, y) & 0xFFFFFF) == 0xC0C0C0;
    EXPECT_GT(silver, 20);
    // Its frame in the foreground colour (Border is on by default).
    EXPECT_EQ(c.getPixel(10, 50) & 0xFFFFFF, 0u);
}

TEST(HeaderTexts, TurnedTextIsDrawnAboutTheAnchor)
{
    TldStaticText t(dsHeader1);
    t.angle = 90;
    t.setAnchorPoint({100, 100});
    plat::RecordingCanvas rec;
    t.Draw(rec, t.GetContainerRect());
    const auto xforms = rec.linesStartingWith("SetWorldTransform ");
    // If the second call were missing, everything drawn later on the same canvas would be turned
    // as well.
    ASSERT_EQ(xforms.size(), 2u); // turned, then put back
    EXPECT_TRUE(xforms[1].startsWith("SetWorldTransform 1,0,0,1,0,0")) << xforms[1].toStdString();
    // The ink lies in the box the item reserves.
    plat::BitmapCanvas c(300, 300);
    t.Draw(c, t.GetContainerRect());
    const plat::Rect box = t.GetContainerRect();
    // Each pixel that is not white counts as ink. One pixel of slack is allowed on every side of
    // the box for the soft edges of turned letters.
    int inside = 0, outside = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if ((c.getPixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                (x >= box.left - 1 && x <= box.right && y >= box.top - 1 && y <= box.bottom ? inside : outside)++;
    // This guards the next check, which a blank canvas would pass too.
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}
