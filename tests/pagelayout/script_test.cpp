// Page scripts: the header, every command's parameters, the messages with
// their line numbers, open polylines and text blocks, and running a script
// onto a page, in-process and through pagenfold_doc as a user starts it.
#include "PageFixtures.h"
#include "PictureFixtures.h"
#include "pagelayout/QWDocTool.h"
#include "pagelayout/QWRScripter.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWSymbol.h"
#include "pagelayout/QWTextObjects.h"
#include "platform/QPainterCanvas.h"
#include "support/FileBytes.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace qw;

namespace {

// All objects of a script given as lines (the header is added).
std::vector<std::unique_ptr<TQWGObject>> RunScript(TQWRScripter& s, const QStringList& body, const QString& folder = {})
{
    EXPECT_TRUE(s.SetLines(QStringList{QStringLiteral("BEGIN_QWR_SCRIPT")} + body, folder));
    std::vector<std::unique_ptr<TQWGObject>> out;
    // Only the end of the script gives null. Settings, comments and rejected lines are passed over
    // inside NextObject, so one call may read many lines. Each object belongs to the caller, who
    // keeps it in out.
    while (std::unique_ptr<TQWGObject> o = s.NextObject())
        out.push_back(std::move(o));
    return out;
}

// Builds the tail of a warning: the command, then its parameters, each ended by CR LF. {"VERTEX",
// "50", "50"} gives "VERTEX\r\n50\r\n50\r\n".
QString Items(const QStringList& items)
{
    QString s;
    for (const QString& i : items)
        s += i + QStringLiteral("\r\n");
    return s;
}

// Each test gets its own folder and message list, because gtest builds a new fixture for every
// test. Within one test the messages add up over all scripters, so a test that runs several
// scripts either clears rec.messages or counts the total.
struct ScriptTest : ::testing::Test {
    void SetUp() override { pagetest::ResetDefaults(); }
    QTemporaryDir dir;
    test::ScopedRecordingResponder rec;
};

} // namespace

// CurrentLine after SetLines is the number of the line that was tested as the header, whether it
// matched or not, and 0 when no line was significant.
TEST_F(ScriptTest, HeaderIsTheFirstSignificantLine)
{
    const struct { const char* what; QStringList lines; bool ok; int current; } cases[] = {
        {"header only", {"BEGIN_QWR_SCRIPT"}, true, 1},
        {"bar comments and empty lines first", {"| made by a tool", "", "  begin_qwr_script  "}, true, 3},
        {"a ';' comment before it is taken as the header", {"; comment", "BEGIN_QWR_SCRIPT"}, false, 1},
        {"a line of blanks before it is taken as the header", {"   ", "BEGIN_QWR_SCRIPT"}, false, 1},
        {"no significant line", {"", "|x", ""}, false, 0},
        {"nothing", {}, false, 0},
        {"a document read as a script", {"\x07QWR2004 binary"}, false, 1},
    };
    for (const auto& c : cases) {
        TQWRScripter s(1);
        EXPECT_EQ(s.SetLines(c.lines), c.ok) << c.what;
        EXPECT_EQ(s.CurrentLine, c.current) << c.what;
    }
    // A script of only the header makes nothing and says nothing.
    TQWRScripter s(1);
    EXPECT_TRUE(RunScript(s, {}).empty());
    EXPECT_TRUE(rec.messages.empty());
}

// A rectangle, a line and a text with a VERTEX line out of place: the three
// objects are made with the script's pen and font, only the VERTEX line is
// reported, with its number.
TEST_F(ScriptTest, ExampleWithAMisplacedVertex)
{
    // The constructor's number is the layer that every object of the script is put on; it is
    // checked below as LayerId.
    TQWRScripter s(42);
    const auto objects = RunScript(s, {
                                    "| rectangle, line and text",     // line 2
                                    "LINE-DEF: 255, 0, 0, 2, 0",       // 3
                                    "RECTANGLE: 100, 100, 300, 200",   // 4
                                    "VERTEX: 50, 50",                  // 5
                                    "LINE: 100, 400, 400, 400",        // 6
                                    "TEXT-DEF: 14, T, F, F, F, 0, 0, 255, Arial", // 7
                                    "TEXT: 100, 500, 0, 0, 0, Borehole 7", // 8
                                });
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]->TypeId, qwRectangle);
    // RECTANGLE takes a corner and a size, while Bounds holds two corners: 100 + 300 = 400 and 100
    // + 200 = 300.
    EXPECT_EQ(objects[0]->Bounds, (TRect{100, 100, 400, 300}));
    EXPECT_EQ(objects[1]->TypeId, qwLine);
    auto* text = dynamic_cast<TQWText*>(objects[2].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->TypeId, qwText);
    EXPECT_EQ(text->Text, QStringLiteral("Borehole 7"));
    EXPECT_EQ(text->Origin, (TPoint{100, 500}));
    // Colours are written red, green, blue in a script but stored with red in the lowest byte, so
    // 0, 0, 255 becomes 0xFF0000. The first of the four flags is bold.
    EXPECT_EQ(text->Font, (TQWFont{QStringLiteral("Arial"), 14, fsBold, 0xFF0000}));
    for (const auto& o : objects) {
        EXPECT_EQ(o->LayerId, 42);
        EXPECT_FALSE(o->Selected);
        EXPECT_EQ(o->Pen.color, 0x0000FFu);
        EXPECT_EQ(o->Pen.width, 2);
    }
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].kind, plat::MessageKind::Warning);
    // With no polyline open the line number stands in the middle of the sentence. Inside an open
    // polyline or text block the wording differs and the number comes last, so the two forms
    // cannot share one expected text.
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("Invalid VERTEX on line 5 when not expecting a VERTEX or END-POLY.\r\n\r\n") +
                                        Items({"VERTEX", "50", "50"}));
    // The settings stay in the scripter after the last object, which lets a test read them once
    // the run is over.
    EXPECT_EQ(s.Font.Style, fsBold);
    EXPECT_EQ(s.Font.Size, 14);
    EXPECT_EQ(s.Font.Color, 0xFF0000u);
}

// Settings make no objects, so the result of RunScript is dropped and the scripter's own fields
// are read. Out-of-range colour parts are clamped without a warning, unlike unreadable ones.
TEST_F(ScriptTest, SettingsAndTheirParameters)
{
    TQWRScripter s(1);
    // 300 becomes 255 and -5 becomes 0. The second number of BRUSH-QWPAT is in hundredths, so 250
    // is stored as 2.5, and its last six numbers are two colours: 1, 2, 3 gives 0x030201 and 4, 5,
    // 6 gives 0x060504. "Yes" and "true" both set a flag, and blanks inside the font name are kept
    // because items are split at commas.
    RunScript(s, {"LINE-DEF: 300, -5, 0, 2, 1", "BRUSH-QWPAT: 7, 250, 2, 1, 2, 3, 4, 5, 6", "BRUSH-SYS: 6, 10, 20, 30",
            "TEXT-DEF: 9, f, Yes, true, x, 1, 2, 3, Times New Roman"});
    EXPECT_EQ(s.Pen.color, 0x0000FFu); // red 255, green 0, blue 0
    EXPECT_EQ(s.Pen.width, 2);
    EXPECT_EQ(s.Pen.style, plat::psDash);
    EXPECT_EQ(s.Pattern, (TQWPatternFields{7, 2.5, 2, 0x030201, 0x060504}));
    EXPECT_EQ(s.BrushStyle, 6);
    EXPECT_EQ(s.BrushColor, 0x1E140Au);
    EXPECT_EQ(s.Font.Name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(s.Font.Style, fsItalic | fsUnderline);
    EXPECT_TRUE(rec.messages.empty());
    // The user style (7) and the alternate dots (8) are kept; a style past
    // them is solid.
    for (const auto& [style, kept] : {std::pair{7, 7}, std::pair{8, 8}, std::pair{9, 0}, std::pair{-1, 0}}) {
        // A new scripter for each style, since a pen set by one script would otherwise carry over
        // into the next.
        TQWRScripter t(1);
        const auto objects = RunScript(t, {QStringLiteral("LINE-DEF: 0, 0, 0, 1, %1").arg(style), "LINE: 0, 10, 100, 10"});
        EXPECT_EQ(t.Pen.style, kept) << style;
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0]->Pen.style, kept) << style;
    }
}

// A line of the alternate style sets every other pixel, and a document keeps
// the style.
TEST_F(ScriptTest, AlternatePenDrawsEveryOtherPixelAndIsKept)
{
    TQWRScripter s(1);
    auto objects = RunScript(s, {"LINE-DEF: 0, 0, 0, 0, 8", "LINE: 0, 10, 100, 10"});
    ASSERT_EQ(objects.size(), 1u);
    plat::BitmapCanvas c(120, 30);
    TDraw draw(&c);
    // At this scale one page unit is one pixel, so the line at y = 10 is looked for in pixel row
    // 10.
    draw.SetScale(100, 100, 100);
    objects[0]->Draw(draw);
    const QImage img = c.image();
    int black = 0, white = 0;
    // The line runs from 0 to 100; its ends are left out so that the count does not depend on how
    // they are drawn. 2 to 97 is 96 pixels, hence 48 of each colour.
    for (int x = 2; x < 98; ++x) {
        const bool set = img.pixel(x, 10) == qRgb(0, 0, 0);
        (set ? black : white) += 1;
        // The totals alone would also fit one run of 48 black pixels followed by 48 white ones, so
        // each pixel is compared with its left neighbour. The first one has no neighbour inside
        // the range.
        if (x > 2)
            EXPECT_NE(set, img.pixel(x - 1, 10) == qRgb(0, 0, 0)) << "pixel " << x;
    }
    EXPECT_EQ(black, 48);
    EXPECT_EQ(white, 48);
    TQWPage page;
    page.Layers.Add(QStringLiteral("Base"), 1, true);
    // release() gives the object up to the page and leaves objects[0] null, so nothing may use it
    // after this line.
    page.Objects.Add(objects[0].release());
    const QString doc = dir.filePath(QStringLiteral("alt.qw6"));
    ASSERT_TRUE(page.SaveToFile(doc));
    TQWPage back;
    ASSERT_TRUE(back.LoadFromFile(doc, false));
    ASSERT_EQ(back.Objects.Count(), 1);
    EXPECT_EQ(back.Objects.GetItem(0)->Pen.style, plat::psAlternate);
}

// A '%' in a command or its items is text: the warning is formatted in one
// step.
TEST_F(ScriptTest, WarningsKeepPercentSignsAsText)
{
    TQWRScripter s(1);
    // If the warning were built by chained arg() calls, a "%1" coming from the script would be
    // replaced by a later argument. "X%1" stands inside the open text block because an unknown
    // command is reported there; "%2 %3" has no comma and so stays one item.
    RunScript(s, {"RECTANGLE: %1, 5, %3", "TEXT-BLOCK: 0, 0, 100, 0", "X%1: %2 %3", "END-TEXT:"});
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("Invalid RECTANGLE parameters on line 2.\r\n\r\n") +
                                        Items({"RECTANGLE", "%1", "5", "%3"}));
    EXPECT_EQ(rec.messages[1].text,
              QStringLiteral("Invalid X%1 when expecting a TEXT-LINE or END-TEXT on line 4.\r\n\r\n") +
                  Items({"X%1", "%2 %3"}));
}

// A line with too few or unreadable parameters reports its command, its line
// number and its items, and changes nothing.
TEST_F(ScriptTest, InvalidParametersReportTheirLine)
{
    // Each line fails for its own reason: a number missing, a word for a number, a fraction where
    // an integer is needed, a value past 32 bits, an absent file, or no parameters at all. SYMBOL
    // has 12 of its 13 items, BRUSH-QWPAT 8 of 9. The trailing comma of TEXT still makes an item,
    // an empty one, and the warning lists it.
    const struct { const char* line; const char* name; QStringList items; } cases[] = {
        {"RECTANGLE: 1, 2, 3", "RECTANGLE", {"RECTANGLE", "1", "2", "3"}},
        {"LINE: 1, 2, 3, x", "LINE", {"LINE", "1", "2", "3", "x"}},
        {"SYMBOL: 1, 2, 3, 4, 0, 1, 0, 0, 0, 255, 255, 255", "SYMBOL",
         {"SYMBOL", "1", "2", "3", "4", "0", "1", "0", "0", "0", "255", "255", "255"}},
        {"BRUSH-QWPAT: 1, 300, 0, 0, 0, 0, 0, 0", "BRUSH-QWPAT",
         {"BRUSH-QWPAT", "1", "300", "0", "0", "0", "0", "0", "0"}},
        {"LINE-DEF: 1.5, 0, 0, 1, 0", "LINE-DEF", {"LINE-DEF", "1.5", "0", "0", "1", "0"}},
        {"TEXT-DEF: 12, T, F, F, F, 0, 0, 0", "TEXT-DEF", {"TEXT-DEF", "12", "T", "F", "F", "F", "0", "0", "0"}},
        {"TEXT: 1, 2, 0, 0, 0,", "TEXT", {"TEXT", "1", "2", "0", "0", "0", ""}},
        {"RASTER: missing.png, 0, 0, 100, 100, T", "RASTER", {"RASTER", "missing.png", "0", "0", "100", "100", "T"}},
        {"RECTANGLE: 99999999999, 0, 1, 1", "RECTANGLE", {"RECTANGLE", "99999999999", "0", "1", "1"}},
        {"POLYGON: 5", "POLYGON", {"POLYGON", "5"}},
        {"BRUSH-DEF:", "BRUSH-DEF", {"BRUSH-DEF"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        rec.messages.clear();
        TQWRScripter s(1);
        // Copied before the run, so that the LINE after the bad line can show that a failed
        // LINE-DEF left the pen as it was.
        const TQWPen pen = s.Pen;
        const auto objects = RunScript(s, {"| comment", "", QString::fromLatin1(c.line), "LINE: 0, 0, 10, 10"},
                                 dir.path());
        ASSERT_EQ(rec.messages.size(), 1u);
        // arg() is applied to the fixed sentence only; the items are appended afterwards so that
        // their text is not searched for place markers.
        EXPECT_EQ(rec.messages[0].text, QStringLiteral("Invalid %1 parameters on line 4.\r\n\r\n")
                                            .arg(QLatin1String(c.name)) + Items(c.items));
        ASSERT_EQ(objects.size(), 1u); // interpretation went on
        EXPECT_EQ(objects[0]->Pen, pen);
        // A POLYGON whose start point cannot be read must not leave a polygon open, or the VERTEX
        // lines after it would be taken as its points.
        EXPECT_EQ(s.PolyMode, 0);
    }
}

// INCH switches the unit for the lines that follow it and can be switched back and forth in one
// script. T means hundredths of an inch, the page's own unit; F means hundredths of a centimetre,
// which are divided by 2.54, so 254 becomes 100.
TEST_F(ScriptTest, InchesAndCentimetres)
{
    TQWRScripter s(1);
    const auto objects = RunScript(s, {"INCH: F", "RECTANGLE: 254, 254, 254, 254", "INCH:", "LINE: 254, 0, 127, 1",
                                 "INCH: T", "RECTANGLE: 254, 254, 254, 254", "INCH: no",
                                 "TEXT-BLOCK: 254, 254, 254, 254", "TEXT-LINE: x", "END-TEXT:"});
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]->Bounds, (TRect{100, 100, 200, 200}));
    // An empty flag changes nothing: still hundredths of a centimetre.
    auto* line = dynamic_cast<TQWLine*>(objects[1].get());
    ASSERT_NE(line, nullptr);
    // LINE gives two end points, not a corner and a size: 254 becomes 100 and 127 becomes 50. The
    // final 1 is 0.39 of a page unit and ends as 0.
    EXPECT_EQ(line->Vertex(0), (TPoint{100, 0}));
    EXPECT_EQ(line->Vertex(1), (TPoint{50, 0}));
    EXPECT_EQ(objects[2]->Bounds, (TRect{254, 254, 508, 508}));
    // The block's three coordinates are converted, its fourth number is not
    // used: it is as tall as it is wide.
    EXPECT_EQ(objects[3]->TypeId, qwTextBlock);
    EXPECT_EQ(objects[3]->Bounds, (TRect{100, 100, 200, 200}));
    // The last switch, "INCH: no", counts as false, so the scripter ends in centimetres.
    EXPECT_TRUE(s.Metric);
}

// BRUSH-DEF chooses which fill new objects get, and BRUSH-SYS only sets the values for choice 0.
// An object takes the fill that is in force when it is made; later commands do not change it.
TEST_F(ScriptTest, FillOfNewObjects)
{
    TQWRScripter s(1);
    const auto objects = RunScript(s, {"RECTANGLE: 0, 0, 10, 10",                     // FillKind 3: no fill
                                 "BRUSH-SYS: 0, 255, 255, 0", "BRUSH-DEF: 0", "RECTANGLE: 0, 0, 10, 10",
                                 "LINE: 0, 0, 5, 5",                            // lines get no fill
                                 "BRUSH-DEF: 1", "POLYGON: 0, 0", "VERTEX: 10, 0", "VERTEX: 10, 10", "END-POLY:"});
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]->FillType, 0);
    // FillType is 0 both for no fill and for a system brush, so BrushStyle is what tells them
    // apart: 1 here, 0 for the second rectangle.
    EXPECT_EQ(objects[0]->BrushStyle, 1);
    EXPECT_EQ(objects[1]->FillType, 0);
    EXPECT_EQ(objects[1]->BrushStyle, 0);
    EXPECT_EQ(objects[1]->BrushColor, 0x00FFFFu);
    EXPECT_EQ(objects[2]->TypeId, qwLine);
    // Compared with a newly made line rather than a fixed number, so the check follows the default
    // of TQWLine.
    EXPECT_EQ(objects[2]->FillType, TQWLine(1).FillType);
    EXPECT_EQ(objects[3]->TypeId, qwPolygon);
    EXPECT_EQ(objects[3]->FillType, 1);
    // BRUSH-DEF: 1 selects the pattern although the script holds no BRUSH-QWPAT line.
    EXPECT_EQ(objects[3]->Pattern, (TQWPatternFields{1, 3.0, 0, 0xFF0000, 0x00FFFF}));
    // The POLYGON line gives the first vertex and the two VERTEX lines the others. END-POLY does
    // not add a closing point.
    EXPECT_EQ(dynamic_cast<TQWLine*>(objects[3].get())->VertexCount(), 3);
}

// A polyline is handed out when END-POLY closes it, so a rectangle met in between comes out first.
// Out-of-place lines are reported and skipped, and the open polyline or block goes on collecting.
TEST_F(ScriptTest, PolylinesTextBlocksAndOutOfPlaceLines)
{
    TQWRScripter s(1);
    const auto objects = RunScript(s, {
                                    "POLYLINE: 0, 0",            // 2
                                    "VERTEX: 10, 0",             // 3
                                    "RECTANGLE: 0, 0, 5, 5",     // 4 obeyed inside the polyline
                                    "TEXT-LINE: x",              // 5 out of place
                                    "HELLO: 1",                  // 6 unknown: out of place here
                                    "end:",                      // 7 small letters: unknown
                                    "END",                       // 8 no colon: ignored
                                    "END-POLY: ; closes it",     // 9
                                    "END-POLY:",                 // 10 out of place
                                    "TEXT-BLOCK: 100, 100, 300, 0", // 11
                                    "TEXT-LINE: a; b",           // 12
                                    "VERTEX: 1, 1",              // 13 out of place in a block
                                    "END-TEXT:",                 // 14
                                    "POLYGON: 0, 0",             // 15 opens after the block
                                    "TEXT-BLOCK: 1, 1, 1, 1",    // 16
                                    "END-TEXT:",                 // 17 an empty block gives nothing
                                    "LINE: 1, 1, 2, 2",          // 18
                                });
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]->TypeId, qwRectangle);
    EXPECT_EQ(objects[1]->TypeId, qwPolyline);
    EXPECT_EQ(dynamic_cast<TQWLine*>(objects[1].get())->VertexCount(), 2);
    // The block of line 11 ends with line 14; the comment after "a" is cut.
    auto* block = dynamic_cast<TQWTextBlock*>(objects[2].get());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->TypeId, qwTextBlock);
    EXPECT_EQ(block->Text, QStringLiteral("a\r\n"));
    EXPECT_EQ(block->Bounds, (TRect{100, 100, 400, 400}));
    EXPECT_FALSE(block->Selected);
    EXPECT_EQ(objects[3]->TypeId, qwLine);
    EXPECT_EQ(s.PolyMode, 0); // the open polygon was discarded at the end
    std::vector<QString> starts;
    // Keeps only the first sentence of each warning, up to the first CR, and leaves out the item
    // list.
    for (const auto& m : rec.messages)
        starts.push_back(m.text.left(m.text.indexOf(QLatin1Char('\r'))));
    const std::vector<QString> expected = {
        "Invalid TEXT-LINE on line 5 when not expecting a TEXT-LINE or END-TEXT",
        "Invalid HELLO when expecting a VERTEX or END-POLY on line 6.",
        "Invalid end when expecting a VERTEX or END-POLY on line 7.",
        "Invalid END-POLY on line 10 when not expecting a VERTEX or END-POLY.",
        "Invalid VERTEX when expecting a TEXT-LINE or END-TEXT on line 13.",
    };
    EXPECT_EQ(starts, expected);
}

// Covers both ways a script stops: by running out of lines and by END.
TEST_F(ScriptTest, LastLineAndEnd)
{
    TQWRScripter s(1);
    ASSERT_TRUE(s.SetLines({"BEGIN_QWR_SCRIPT", "POLYLINE: 0, 0", "VERTEX: 5, 5", "END-POLY:"}));
    // END-POLY is the last line, so the finished polyline must still be handed out when no line is
    // left to read; only the next call gives null.
    EXPECT_NE(s.NextObject(), nullptr);
    EXPECT_EQ(s.NextObject(), nullptr);
    EXPECT_TRUE(rec.messages.empty());
    TQWRScripter e(1);
    // An unknown command is silent when no polyline or block is open, and "END" without a colon is
    // skipped, so reading goes on until "END:". The LINE and VERTEX after it are neither obeyed
    // nor reported, which leaves one object.
    const auto objects = RunScript(e, {"LINE: 0, 0, 1, 1", "end: ; unknown outside a polyline", "END",
                                       "END:", "LINE: 0, 0, 1, 1", "VERTEX: 1, 1"});
    EXPECT_EQ(objects.size(), 1u);
    EXPECT_TRUE(rec.messages.empty());
}

// Lines the interpreter cannot make sense of are reported or skipped, never
// a crash.
TEST_F(ScriptTest, UnreadableLinesDoNotStopTheScript)
{
    QStringList body;
    body << QString::fromLatin1(QByteArray("\x00\x01\xFF:\xFE,,,", 8)) << QStringLiteral(":::,,,")
         << QStringLiteral("LINE: ,,,,") << QString(5000, QLatin1Char(',')).prepend(QStringLiteral("RECTANGLE:"))
         << QStringLiteral("VERTEX: -2147483648, 2147483647") << QStringLiteral("LINE: 0, 0, 1, 1");
    TQWRScripter s(1);
    const auto objects = RunScript(s, body);
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_EQ(rec.messages.size(), 3u);
    EXPECT_TRUE(rec.messages[0].text.startsWith(QStringLiteral("Invalid LINE parameters on line 4.")));
    EXPECT_TRUE(rec.messages[1].text.startsWith(QStringLiteral("Invalid RECTANGLE parameters on line 5.")));
    EXPECT_TRUE(rec.messages[2].text.startsWith(QStringLiteral("Invalid VERTEX on line 6 ")));
}

// A raster from a script refers to its file instead of holding the picture. The relative name is
// looked up in the folder given to SetLines, and the full path is what the object stores.
TEST_F(ScriptTest, RasterCommandPlacesALinkedPicture)
{
    pagetest::WritePng(dir.filePath(QStringLiteral("core.png")), pagetest::PlainPicture(20, 10, qRgb(255, 0, 0)));
    TQWRScripter s(3);
    const auto objects = RunScript(s, {"BRUSH-DEF: 0", "RASTER: core.png, 100, 200, 300, 150, F"}, dir.path());
    ASSERT_EQ(objects.size(), 1u);
    auto* r = dynamic_cast<TQWRaster*>(objects[0].get());
    ASSERT_NE(r, nullptr);
    // The numbers are a corner and a size, 100 + 300 = 400 and 200 + 150 = 350. The closing F
    // turns equal scaling off.
    EXPECT_EQ(r->Bounds, (TRect{100, 200, 400, 350}));
    EXPECT_FALSE(r->EqualScale);
    EXPECT_FALSE(r->Embedded);
    EXPECT_EQ(r->PictureName, dir.filePath(QStringLiteral("core.png")));
    EXPECT_EQ(r->LayerId, 3);
    EXPECT_TRUE(rec.messages.empty());
    // Without the plot kind installed, a GEOMIRA line is reported by its
    // number and makes nothing.
    SetScriptPlotMaker(nullptr);
    TQWRScripter g(3);
    EXPECT_TRUE(RunScript(g, {"GEOMIRA: core.png, 0, 0, 10, 10, T"}, dir.path()).empty());
    ASSERT_EQ(rec.messages.size(), 1u);
    // core.png exists, so the parameters are valid and the message is not the "Invalid ...
    // parameters" one. The raster script above reported nothing, so this is the only message.
    EXPECT_TRUE(rec.messages[0].text.startsWith(QStringLiteral("GEOMIRA on line 2 ")));
}

// SYMBOL makes a symbol with its style, index, colours and equal-scale flag;
// GEOMIRA hands the plot file, the layer, the bounds and the equal-scale flag
// to the plot kind's maker. Both get the script's pen and fill.
TEST_F(ScriptTest, SymbolAndPlotLines)
{
    // The file only has to exist, since a missing one is an invalid parameter. The maker below
    // does not open it, so its contents do not matter.
    testsupport::WriteBytes(dir.filePath(QStringLiteral("map.gm6")), "plot");
    // The starting values differ from the expected layer 9 and flag false, so the checks fail if
    // the maker is not called.
    struct Seen {
        QString file;
        int layer = 0;
        TRect bounds;
        bool equal = true;
    } seen;
    bool refuse = false;
    // The maker stays installed beyond any one scripter, and it holds references to seen and
    // refuse. It must be removed before these locals go, which the last line of the test does.
    SetScriptPlotMaker([&](const QString& file, int layer, const TRect& b, bool equal) -> std::unique_ptr<TQWGObject> {
        seen = Seen{file, layer, b, equal};
        if (refuse)
            return nullptr;
        // Any object will do here: the scripter applies its pen and fill to whatever the maker
        // returns, and the type id marks it as a plot.
        return std::make_unique<TQWRectangle>(layer, qwGeomira);
    });
    TQWRScripter s(9);
    const auto objects = RunScript(s,
                                   {
                                       "LINE-DEF: 0, 128, 0, 3, 0",                                  // 2
                                       "BRUSH-SYS: 0, 1, 2, 3", "BRUSH-DEF: 0",                      // 3, 4
                                       "SYMBOL: 100, 200, 50, 60, 3, 17, 255, 0, 0, 0, 0, 255, F",  // 5
                                       "INCH: F",                                                     // 6
                                       "GEOMIRA: map.gm6, 254, 508, 254, 254, n",                    // 7
                                       "SYMBOL: 1, 2, 3, 4, 300, 1, 0, 0, 0, 0, 0, 0, Y",           // 8
                                   },
                                   dir.path());
    ASSERT_EQ(objects.size(), 3u);
    auto* sym = dynamic_cast<TQWSymbol*>(objects[0].get());
    ASSERT_NE(sym, nullptr);
    EXPECT_EQ(sym->TypeId, qwSymbol);
    EXPECT_EQ(sym->Bounds, (TRect{100, 200, 150, 260}));
    EXPECT_EQ(sym->SymStyle, 3);
    EXPECT_EQ(sym->SymIndex, 17);
    // The two colour triples of SYMBOL are the line colour and then the fill colour: 255, 0, 0 is
    // stored as 0x0000FF and 0, 0, 255 as 0xFF0000. FillColor is separate from the brush colour,
    // which still comes from BRUSH-SYS.
    EXPECT_EQ(sym->Color, 0x0000FFu);
    EXPECT_EQ(sym->FillColor, 0xFF0000u);
    EXPECT_FALSE(sym->EqualScale);
    EXPECT_EQ(sym->BrushColor, 0x030201u);
    EXPECT_EQ(sym->BrushStyle, 0);

    EXPECT_EQ(objects[1]->TypeId, qwGeomira);
    EXPECT_EQ(seen.file, dir.filePath(QStringLiteral("map.gm6")));
    EXPECT_EQ(seen.layer, 9);
    // All four numbers are converted before the maker sees them: 254 becomes 100 and 508 becomes
    // 200, and the size of 254 adds 100 to each.
    EXPECT_EQ(seen.bounds, (TRect{100, 200, 200, 300})); // centimetres converted
    EXPECT_FALSE(seen.equal);
    EXPECT_EQ(objects[1]->BrushColor, 0x030201u);
    // A symbol style past a byte is clamped, not wrapped.
    EXPECT_EQ(dynamic_cast<TQWSymbol*>(objects[2].get())->SymStyle, 255);
    EXPECT_TRUE(dynamic_cast<TQWSymbol*>(objects[2].get())->EqualScale);
    for (const auto& o : objects) {
        EXPECT_EQ(o->LayerId, 9);
        EXPECT_EQ(o->Pen, (TQWPen{plat::psSolid, 3, 0x008000}));
        EXPECT_FALSE(o->Selected);
    }
    EXPECT_TRUE(rec.messages.empty());

    // A plot file the maker refuses makes nothing; the script goes on.
    refuse = true;
    TQWRScripter t(9);
    const auto after = RunScript(t, {"GEOMIRA: map.gm6, 0, 0, 10, 10, T", "LINE: 0, 0, 1, 1"}, dir.path());
    // A null from the maker must not be passed on as the null that ends the script, or the LINE
    // after it would be lost.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]->TypeId, qwLine);
    // A missing plot file is an invalid parameter, reported with its line.
    TQWRScripter u(9);
    EXPECT_TRUE(RunScript(u, {"", "GEOMIRA: gone.gm6, 0, 0, 10, 10, T"}, dir.path()).empty());
    // The messages were not cleared since the first run, so a count of one also shows that the
    // refused plot added no message.
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.startsWith(QStringLiteral("Invalid GEOMIRA parameters on line 3.")));
    SetScriptPlotMaker(nullptr);
}

// RunPageScript returns the number of objects it added, or -1 when it refuses the file. A refusal
// gives one message and leaves the page as it was.
TEST_F(ScriptTest, RunningOntoAPageAndRefusingAFileWithoutHeader)
{
    const QString script = dir.filePath(QStringLiteral("page.txt"));
    testsupport::WriteBytes(script, "| made by hand\r\nBEGIN_QWR_SCRIPT\r\nRECTANGLE: 0, 0, 100, 100\r\n"
                                    "LINE: 0, 0, 100, 100\r\n");
    TQWPage page;
    page.Layers.Add(QStringLiteral("Back"), 11, true);
    page.Layers.Add(QStringLiteral("Front"), 12, true); // the active layer
    pagetest::AddRect(page, 11, TRect{5, 5, 6, 6});
    EXPECT_EQ(RunPageScript(page, script), 2);
    // The rectangle placed beforehand on layer 11 stays at index 0; the script's two objects
    // follow it and go to the active layer, 12.
    ASSERT_EQ(page.Objects.Count(), 3);
    EXPECT_EQ(page.Objects.GetItem(1)->LayerId, 12);
    EXPECT_EQ(page.Objects.GetItem(2)->LayerId, 12);
    EXPECT_FALSE(page.Objects.GetItem(2)->Selected);

    const QString noHeader = dir.filePath(QStringLiteral("plain.txt"));
    testsupport::WriteBytes(noHeader, "RECTANGLE: 0, 0, 100, 100\nLINE: 0, 0, 1, 1\n");
    rec.messages.clear();
    EXPECT_EQ(RunPageScript(page, noHeader), -1);
    EXPECT_EQ(page.Objects.Count(), 3);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.contains(noHeader));

    // A large file (anything that is no picture or document runs as a
    // script) is refused without reading it.
    const QString large = dir.filePath(QStringLiteral("large.bin"));
    {
        // The inner block closes the file before it is run. It starts with a valid header and is
        // stretched to one byte past the limit, so only its size can be the reason for the
        // refusal.
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BEGIN_QWR_SCRIPT\nLINE: 0, 0, 1, 1\n");
        ASSERT_TRUE(f.resize(kMaxScriptBytes + 1));
    }
    rec.messages.clear();
    EXPECT_EQ(RunPageScript(page, large), -1);
    EXPECT_EQ(page.Objects.Count(), 3);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("The file [") + large +
                                        QStringLiteral("] is too large for a page script."));
    TQWRScripter s(1);
    // LoadScript keeps the same limit when called directly, and no lines are left in the scripter
    // afterwards.
    EXPECT_FALSE(s.LoadScript(large));
    EXPECT_EQ(s.LineCount(), 0);
}

// pagenfold_doc --script and --place, run as a user starts them.
TEST_F(ScriptTest, ToolRunsScriptsAndPlacesPictures)
{
    // The path is put together at compile time, so the tool has to be built in the same tree
    // before this test can run.
    const QString exe = QStringLiteral(CORVANE_BINARY_DIR "/bin/pagenfold_doc");
    ASSERT_TRUE(QFile::exists(exe));
    const QString script = dir.filePath(QStringLiteral("s.txt"));
    testsupport::WriteBytes(script, "BEGIN_QWR_SCRIPT\nLINE-DEF: 0, 0, 255, 1, 0\nRECTANGLE: 100, 100, 200, 100\n"
                                    "VERTEX: 1, 1\nLINE: 100, 300, 300, 300\n");
    const QString out = dir.filePath(QStringLiteral("out.qw6"));
    QProcess p;
    p.start(exe, {"--script", script, "--save", out});
    // Waits for up to a minute. A failure ends the test here, because the exit code would mean
    // nothing and p, which is used again below, could not start while still running.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    // A bad line in a script goes to standard error but is no failure of the tool: the exit code
    // is 0 and the page is saved with the other two objects.
    EXPECT_TRUE(p.readAllStandardError().contains("Invalid VERTEX on line 4"));
    TQWPage page;
    ASSERT_TRUE(page.LoadFromFile(out, false));
    ASSERT_EQ(page.Objects.Count(), 2);
    EXPECT_EQ(page.Objects.GetItem(0)->Bounds, (TRect{100, 100, 300, 200}));
    EXPECT_EQ(page.Objects.GetItem(0)->Pen.color, 0xFF0000u);

    // The hand-over path: the picture is embedded, so the saved page still
    // draws it after the picture file is deleted.
    const QString pic = dir.filePath(QStringLiteral("log page 1.png"));
    pagetest::WritePng(pic, pagetest::PlainPicture(60, 90, qRgb(255, 0, 0)));
    const QString placed = dir.filePath(QStringLiteral("placed.qw6"));
    // The arguments are passed as a list, so the blanks in the picture's name need no quoting.
    p.start(exe, {"--place", pic, "--save", placed});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    // Asserted because the check depends on it: with the file still there, a page that only linked
    // to it would draw just as well. The last refusal below also relies on the picture being gone.
    ASSERT_TRUE(QFile::remove(pic));
    const QString png = dir.filePath(QStringLiteral("placed.png"));
    p.start(exe, {placed, "--png", png, "--dpi", "50"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QImage img(png);
    ASSERT_FALSE(img.isNull());
    // (100, 100, 700, 700) at 50 ppi with 0.12 inch margins: the picture
    // starts at 56 and is 2/3 as wide as tall, 288 pixels tall.
    EXPECT_TRUE(pagetest::Near(img.pixel(60, 60), qRgb(255, 0, 0)));
    EXPECT_TRUE(pagetest::Near(img.pixel(240, 330), qRgb(255, 0, 0)));
    EXPECT_EQ(img.pixel(300, 200), qRgb(255, 255, 255));

    // Refusals: a script without its header, a missing picture.
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    testsupport::WriteBytes(plain, "LINE: 0, 0, 1, 1\n");
    p.start(exe, {"--script", plain, "--save", dir.filePath(QStringLiteral("x.qw6"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("plain.txt"));
    // A refused script must not leave an output file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.qw6"))));
    p.start(exe, {"--place", pic, "--save", dir.filePath(QStringLiteral("y.qw6"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("log page 1.png"));
}
