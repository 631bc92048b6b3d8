// The raster log calibrator: the clip maths, the click sequence, the window
// over a picture, and a Bitmap row of the data editor filled from it; and
// the editor's page tabs.
#include <gtest/gtest.h>

#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiler/CompileDataFile.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/LogCalForm.h"
#include "dataeditor/LogCalibrator.h"
#include "dataeditor/LogEditFrm.h"
#include "dataeditor/PageTabs.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "platform/Screen.h"
#include "platform/EmfCanvas.h"
#include "platform/PngRowsKept.h"
#include "foundation/Pictures.h"
#include "support/PictureKinds.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <deque>

namespace {

// Prompts answered from a script: each depth prompt takes the next answer
// (nullopt: Cancel), the clip choice is fixed.
struct ScriptedPrompts {
    std::deque<std::optional<double>> depths;
    int choice = 0;
    int asked = 0;
    int clipAsked = 0;
    QStringList refused;
    TLogCalPrompts prompts()
    {
        TLogCalPrompts p;
        p.depth = [this](bool clipMode, double& d) {
            ++asked;
            if (clipMode) {
                ++clipAsked;
                return true;
            }
            if (depths.empty() || !depths.front()) {
                if (!depths.empty())
                    depths.pop_front();
                return false;
            }
            d = *depths.front();
            depths.pop_front();
            return true;
        };
        p.clipChoice = [this] { return choice; };
        p.refuse = [this](const QString& t) { refused << t; };
        return p;
    }
};

// A picture of the size with a dark band, written as PNG (or BMP by name).
QString WritePicture(const QString& path, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, h / 3, w, h / 3, QColor(90, 60, 30));
    p.end();
    EXPECT_TRUE(img.save(path)) << path.toStdString();
    return path;
}

} // namespace

TEST(LogCalibration, ClipMaths)
{
    struct Case {
        const char* what;
        TLogCalibration in;
        int a, b;
        TLogCalibration out;
    };
    const Case cases[] = {
        // Top row 100 at 0, base row 1100 at 50, no clipping on 1200 rows:
        // 0.05 per row.
        {"no clipping", {0, 50, 100, 1100}, 0, 1200, {-5, 55, 0, 1200}},
        {"on the calibration points", {0, 50, 100, 1100}, 100, 1100, {0, 50, 100, 1100}},
        // Shifts of 2.5 and 3.5 depth units round to 2 and 4.
        {"half to even down", {0, 10, 0, 4}, 0, 5, {0, 12, 0, 5}},
        {"half to even up", {0, 14, 0, 4}, 0, 5, {0, 18, 0, 5}},
        // Depths growing upward (negative) work the same way.
        {"negative depths", {0, -100, 0, 1000}, 200, 800, {-20, -80, 200, 800}},
        // 150000 per row (depths typed with a large step on neighbouring
        // rows): the shifts are far beyond a whole number of 32 bits.
        {"shifts beyond 32 bits", {0, 150000, 500, 501}, 0, 100000, {-75000000, 14925000000.0, 0, 100000}},
    };
    for (const Case& c : cases) {
        TLogCalibration x = c.in;
        ASSERT_TRUE(ClipLogCalibration(x, c.a, c.b)) << c.what;
        EXPECT_DOUBLE_EQ(x.topDepth, c.out.topDepth) << c.what;
        EXPECT_DOUBLE_EQ(x.baseDepth, c.out.baseDepth) << c.what;
        EXPECT_EQ(x.topRow, c.out.topRow) << c.what;
        EXPECT_EQ(x.baseRow, c.out.baseRow) << c.what;
    }
    // Both points on one row: no depth per row, nothing changes.
    TLogCalibration same{0, 50, 300, 300};
    EXPECT_FALSE(ClipLogCalibration(same, 0, 1200));
    EXPECT_EQ(same.baseRow, 300);
    EXPECT_DOUBLE_EQ(same.baseDepth, 50);
    // A clipped depth beyond what a number holds: nothing changes.
    TLogCalibration steep{-1e308, 1e308, 0, 1};
    EXPECT_FALSE(ClipLogCalibration(steep, 0, 10));
    EXPECT_EQ(steep.baseRow, 1);
    EXPECT_DOUBLE_EQ(steep.baseDepth, 1e308);
}

TEST(LogCalibration, TheClickSequenceByClippingChoice)
{
    struct Case {
        int choice;
        std::vector<int> clicks;
        TLogCalibration expected;
    };
    const Case cases[] = {
        {0, {100, 1100}, {0, 50, 100, 1100}},
        {2, {100, 1100}, {-5, 55, 0, 1200}},
        // Two more clicks for the clip points.
        {1, {100, 1100, 300, 900}, {10, 40, 300, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        TLogCalibrator cal(1200);
        cal.Start(0, 0, 0, 0);
        // Rows handed in as equal leave both marks unset.
        EXPECT_EQ(cal.TopRow(), -1);
        EXPECT_EQ(cal.BaseRow(), -1);
        EXPECT_EQ(cal.Prompt(), "Click on point at top of log ...");
        ScriptedPrompts s;
        s.depths = {0.0, 50.0};
        s.choice = c.choice;
        const TLogCalPrompts p = s.prompts();
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            const bool done = cal.Click(c.clicks[i], p);
            EXPECT_EQ(done, i + 1 == c.clicks.size()) << i;
            if (i == 0)
                EXPECT_EQ(cal.Prompt(), "Click on point at base of log ...");
            if (i == 1 && c.choice == 1)
                EXPECT_EQ(cal.Prompt(), "Click on clipping point at top of log ...");
            if (i == 2)
                EXPECT_EQ(cal.Prompt(), "Click on clipping point at base of log ...");
        }
        ASSERT_TRUE(cal.Accepted());
        EXPECT_DOUBLE_EQ(cal.Result().topDepth, c.expected.topDepth);
        EXPECT_DOUBLE_EQ(cal.Result().baseDepth, c.expected.baseDepth);
        EXPECT_EQ(cal.Result().topRow, c.expected.topRow);
        EXPECT_EQ(cal.Result().baseRow, c.expected.baseRow);
        EXPECT_EQ(s.clipAsked, c.choice == 1 ? 2 : 0);
    }
}

TEST(LogCalibration, CancelRepeatsTheStepAndTheBasePointMustLieOnAnotherRow)
{
    TLogCalibrator cal(500);
    cal.Start(10, 20, 0, 0);
    ScriptedPrompts s;
    s.depths = {std::nullopt, 12.0, 30.0};
    const TLogCalPrompts p = s.prompts();
    EXPECT_FALSE(cal.Click(40, p)); // cancelled
    EXPECT_EQ(cal.State(), 0);
    EXPECT_EQ(cal.TopRow(), -1);
    EXPECT_FALSE(cal.Click(40, p));
    EXPECT_EQ(cal.State(), 1);
    EXPECT_EQ(cal.TopRow(), 40);
    // The same row again: refused before any depth is asked.
    const int asked = s.asked;
    EXPECT_FALSE(cal.Click(40, p));
    EXPECT_EQ(s.asked, asked);
    ASSERT_EQ(s.refused.size(), 1);
    EXPECT_EQ(cal.State(), 1);
    EXPECT_TRUE(cal.Click(240, p));
    EXPECT_DOUBLE_EQ(cal.Result().topDepth, 12);
    EXPECT_DOUBLE_EQ(cal.Result().baseDepth, 30);
}

struct CalibratorWindow : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        QDir().mkpath(gSystemFolder);
    }
    void TearDown() override
    {
        LogCalibratorRunner() = nullptr;
        DataEditorDialogHooks() = {};
    }
    QTemporaryDir dir;
    test::ScopedRecordingResponder responder;
};

TEST_F(CalibratorWindow, MarksTheClickedRowsAndZoomKeepsTheViewedPart)
{
    const QString file = WritePicture(dir.filePath("log.png"), 200, 1200);
    TLogCalForm form;
    form.resize(600, 500);
    ASSERT_TRUE(form.LoadPictureFile(file));
    EXPECT_EQ(form.windowTitle(), "Raster Log Calibrator (" + file + ")");
    EXPECT_EQ(form.PromptText(), "Click on point at top of log ...");

    // 100 %: one picture row per pixel.
    form.SizeEdit()->setValue(100);
    EXPECT_EQ(form.PaintBox()->size(), QSize(200, 1200));
    ScriptedPrompts s;
    s.depths = {0.0, 50.0};
    s.choice = 0;
    form.Prompts = s.prompts();
    form.ClickAt(100, QPoint(10, 10));
    EXPECT_EQ(form.PromptText(), "Click on point at base of log ...");
    const QImage shot = form.PaintBox()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(50, 100)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(50, 101)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(50, 103)), QColor(Qt::white));

    // 200 %: the paint box doubles and the same part stays in view.
    form.show();
    form.SizeEdit()->setValue(100);
    form.WorkSpace()->verticalScrollBar()->setValue(300);
    const int before = form.WorkSpace()->verticalScrollBar()->value();
    form.SizeEdit()->setValue(200);
    EXPECT_EQ(form.PaintBox()->size(), QSize(400, 2400));
    EXPECT_EQ(form.WorkSpace()->verticalScrollBar()->value(), before * 2);

    // The base point at zoomed y 2200 is picture row 1100.
    form.ClickAt(2200, QPoint(10, 10));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Calibrator().Result().baseRow, 1100);
    EXPECT_DOUBLE_EQ(form.Calibrator().Result().baseDepth, 50);
    const QImage marked = form.PaintBox()->grab().toImage();
    EXPECT_EQ(QColor(marked.pixel(50, 200)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(marked.pixel(50, 2200)), QColor(0, 0, 255));
    form.hide();
}


// The calibrator reads its picture as it shows it, never whole: a drawing
// of 4000 x 100000 pixels (a picture of 1.6 GB at that size) opens, shows
// its rows where they are at the size shown, and a click there is the
// picture's row.
TEST_F(CalibratorWindow, ALargePictureIsShownAtTheSizeShown)
{
    const QString file = dir.filePath("strip.emf");
    {
        plat::EmfCanvas emf(plat::Size{4000, 100000}, 96);
        emf.setPen(plat::Pen{plat::psClear, 0, 0});
        emf.fillRect(plat::Rect{0, 50000, 4000, 100000}, plat::Brush::solid(plat::RGB(90, 60, 30)));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(emf.finish());
    }
    TLogCalForm form;
    form.resize(600, 500);
    responder.messages.clear();
    ASSERT_TRUE(form.LoadPictureFile(file));
    for (const auto& m : responder.messages)
        ADD_FAILURE() << m.text.toStdString();
    form.SizeEdit()->setValue(5); // 200 x 5000
    EXPECT_EQ(form.PaintBox()->size(), QSize(200, 5000));
    const QImage top = form.PaintBox()->grab(QRect(0, 100, 200, 100)).toImage();
    const QImage low = form.PaintBox()->grab(QRect(0, 4800, 200, 100)).toImage();
    EXPECT_EQ(QColor(top.pixel(100, 50)), QColor(Qt::white));
    EXPECT_EQ(QColor(low.pixel(100, 50)), QColor(90, 60, 30));
    ScriptedPrompts s;
    s.depths = {0.0};
    form.Prompts = s.prompts();
    form.ClickAt(4900, QPoint(10, 10));
    EXPECT_EQ(form.Calibrator().TopRow(), 98000);
}

// The picture is decoded once to check it and to show it: a 16-bit PNG
// with alpha, of more rows than the PNG reader keeps at that width, opened
// in the calibrator and shown, has each of its rows decoded once, and the
// paint box shows the picture as read at the size shown.
TEST_F(CalibratorWindow, APictureIsDecodedOnceToCheckAndShowIt)
{
    constexpr int wide = 8200, high = 4200;
    QImage img(wide, high, QImage::Format_ARGB32);
    for (int y = 0; y < high; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < wide; ++x)
            line[x] = qRgba(x & 0xFF, y & 0xFF, (x * 7 + y) & 0xFF, 128 + ((x + y) & 0x7F));
    }
    const QString file = dir.filePath("large.png");
    {
        const QByteArray bytes = picturekinds::PngOf(img, PNG_COLOR_TYPE_RGB_ALPHA, 16, false);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    img = QImage();
    plat::ForgetKeptPngRows();
    const qint64 before = plat::PngRowsDecoded();
    TLogCalForm form;
    ASSERT_TRUE(form.LoadPictureFile(file));
    form.show();
    QApplication::processEvents();
    const QImage shot = form.grab().toImage();
    EXPECT_EQ(plat::PngRowsDecoded() - before, high);
    const QSize shown = form.PaintBox()->size();
    // At the size that fills the box's width, as the box is shown.
    const int fills = int(std::lround(double(form.WorkSpace()->viewport()->width()) / wide * 100.0));
    EXPECT_EQ(form.SizeEdit()->value(), fills);
    EXPECT_EQ(shown, QSize(int(std::lround(wide * fills / 100.0)), int(std::lround(high * fills / 100.0))));
    QPoint at;
    const QImage part = form.ShownPart(QRect(QPoint(0, 0), shown), at);
    EXPECT_EQ(at, QPoint(0, 0));
    QString why;
    const QImage want = LoadPictureForSize(file, [shown](QSize) { return shown; }, nullptr, &why);
    EXPECT_TRUE(!want.isNull() && part == want) << why.toStdString();
    form.hide();
    plat::ForgetKeptPngRows();
}

TEST_F(CalibratorWindow, ThePromptAndTheClippingChoiceWindows)
{
    TGetStubForm depth(false, 12.5);
    EXPECT_EQ(depth.Label()->text(), "Depth:");
    EXPECT_FALSE(depth.DepthEdit()->isHidden());
    EXPECT_DOUBLE_EQ(depth.Depth(), 12.5);
    TGetStubForm clip(true, 0);
    EXPECT_EQ(clip.Label()->text(), "Clip Point");
    EXPECT_TRUE(clip.DepthEdit()->isHidden());

    for (int i = 0; i < 3; ++i) {
        TLogClipFrm choice;
        EXPECT_EQ(choice.windowTitle(), "Log Clipping Options");
        choice.findChild<QPushButton*>(QStringLiteral("Choice%1").arg(i))->click();
        EXPECT_EQ(choice.Choice(), i);
    }
    TLogClipFrm closed;
    closed.reject();
    EXPECT_EQ(closed.Choice(), 0);
}

TEST_F(CalibratorWindow, ABitmapRowTakesThePictureTheDepthsAndTheClipRows)
{
    const QString file = WritePicture(dir.filePath("scan.bmp"), 100, 1200);
    TLogEditFrm ed;
    TDataPage* bitmap = ed.CreateDataPage(15, QStringLiteral("Scan"));
    ASSERT_NE(bitmap, nullptr);
    ed.ActivatePage(bitmap);
    ASSERT_EQ(ed.CurrentPageType(), 15);
    TDataGrid* g = ed.CurrentGrid();
    TDataPage* page = g->page();
    page->SetCell(1, 0, QStringLiteral("0"));
    page->SetCell(1, 1, QStringLiteral("x")); // no number: 0
    g->setCurrentCell(1, 4);
    DataEditorDialogHooks().fileName = [&file](const QString&, const QString&, const QString& filter, bool save) {
        EXPECT_FALSE(save);
        EXPECT_TRUE(filter.contains(QStringLiteral("*.pcx")));
        EXPECT_TRUE(filter.contains(QStringLiteral("*.tga")));
        return file;
    };
    double startBase = -1;
    LogCalibratorRunner() = [&startBase](TLogCalForm& form) {
        startBase = form.Calibrator().Result().baseDepth;
        ScriptedPrompts* s = new ScriptedPrompts;
        s->depths = {0.0, 50.0};
        s->choice = 2;
        form.Prompts = s->prompts();
        form.SizeEdit()->setValue(100);
        form.ClickAt(100, QPoint());
        form.ClickAt(1100, QPoint());
        const int r = form.result();
        delete s;
        return r;
    };
    ed.EditCellByDialog();
    EXPECT_DOUBLE_EQ(startBase, 0);
    EXPECT_EQ(page->Cell(1, 4), file);
    EXPECT_EQ(page->Cell(1, 0), "-5");
    EXPECT_EQ(page->Cell(1, 1), "55");
    EXPECT_EQ(page->Cell(1, 2), "0");
    EXPECT_EQ(page->Cell(1, 3), "1200");
    EXPECT_TRUE(ed.Modified());

    // A picture that cannot be read: the row stays, the message names it.
    const QString bad = dir.filePath("broken.png");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    DataEditorDialogHooks().fileName = [&bad](const QString&, const QString&, const QString&, bool) { return bad; };
    responder.messages.clear();
    ed.EditCellByDialog();
    EXPECT_EQ(page->Cell(1, 4), file);
    EXPECT_EQ(page->Cell(1, 0), "-5");
    ASSERT_FALSE(responder.messages.empty());
    EXPECT_TRUE(responder.messages.back().text.contains(QStringLiteral("broken.png")));
}

// A character typed into a Bitmap row's picture cell opens the picture's
// file dialog, as a double click does: the cell names a file to read, which
// is checked, read and calibrated as it is chosen, never taken as typed.
// A number cell beside it takes the typing in the cell.
TEST_F(CalibratorWindow, TypingIntoThePictureCellOpensThePicturesFileDialog)
{
    TLogEditFrm ed;
    TDataPage* bitmap = ed.CreateDataPage(15, QStringLiteral("Scan"));
    ASSERT_NE(bitmap, nullptr);
    ed.ActivatePage(bitmap);
    ed.resize(900, 600);
    ed.show();
    TDataGrid* g = ed.CurrentGrid();
    ASSERT_NE(g, nullptr);
    TDataPage* page = g->page();
    page->SetCell(1, 4, QStringLiteral("kept.bmp"));
    ed.SetModified(false);
    int asked = 0;
    DataEditorDialogHooks().fileName = [&asked](const QString&, const QString&, const QString& filter, bool save) {
        EXPECT_FALSE(save);
        EXPECT_TRUE(filter.contains(QStringLiteral("*.bmp")));
        ++asked;
        return QString(); // Cancel
    };
    g->setCurrentCell(1, 4);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_A);
    EXPECT_EQ(asked, 1) << "typing into the picture cell did not open the picture's file dialog";
    EXPECT_FALSE(g->isEditing());
    EXPECT_EQ(page->Cell(1, 4), "kept.bmp");
    EXPECT_FALSE(ed.Modified());
    g->setCurrentCell(1, 0);
    QTest::keyClick(g, Qt::Key_5);
    EXPECT_TRUE(g->isEditing());
    EXPECT_EQ(asked, 1);
}

TEST_F(CalibratorWindow, TheCalibratedBitmapRowCompilesIntoALogThatShowsThePicture)
{
    gLogSettings.CompileScale = 10;
    gLogSettings.CompilePositiveDepth = false;
    // A picture of one colour, so every pixel of its place shows it.
    QImage scan(60, 1200, QImage::Format_RGB32);
    scan.fill(QColor(30, 160, 60));
    const QString picture = dir.filePath("scan.png");
    ASSERT_TRUE(scan.save(picture));
    // The sample design with a picture column in place of its description.
    QFile in(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/lithology1.ldfx"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString design = QString::fromUtf8(in.readAll());
    const qsizetype from = design.indexOf(QStringLiteral("<DESCRIPTION>"));
    const qsizetype to = design.indexOf(QStringLiteral("</DESCRIPTION>"), from);
    ASSERT_GT(from, 0);
    ASSERT_GT(to, from);
    design.replace(from, to + 14 - from,
                   QStringLiteral("<RASTER>\n      <LOCATION LEFT=\"1.6\" TOP=\"0\" RIGHT=\"3.6\" BOTTOM=\"1\" LOCID=\"0\"/>\n"
                                  "      <ENTNAME>SCAN</ENTNAME>\n      <Border>false</Border>\n      <STRETCH>true</STRETCH>\n"
                                  "      <FRAME>false</FRAME>\n      <IMBED>false</IMBED>\n      <CLIP>false</CLIP>\n    </RASTER>"));
    const QString designFile = dir.filePath("scan.ldfx");
    QFile out(designFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(design.toUtf8());
    out.close();

    // The editor: a Bitmap page whose row the calibrator fills.
    const QString data = dir.filePath("scan.dat");
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"), data));
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(data));
    TDataPage* page = ed.CreateDataPage(15, QStringLiteral("SCAN"));
    ed.ActivatePage(page);
    ed.CurrentGrid()->setCurrentCell(1, 4);
    LogCalibratorRunner() = [](TLogCalForm& form) {
        ScriptedPrompts s;
        s.depths = {-10.0, -40.0};
        s.choice = 0;
        form.Prompts = s.prompts();
        form.SizeEdit()->setValue(100);
        form.ClickAt(0, QPoint());
        form.ClickAt(1200, QPoint());
        return form.result();
    };
    ed.CalibrateBitmapRow(1, picture);
    ASSERT_EQ(page->Cell(1, 0), "-10");
    ASSERT_EQ(page->Cell(1, 1), "-40");
    ASSERT_TRUE(ed.SaveDataFile(data, false));

    const QString log = dir.filePath("scan.qnt");
    const TCompileOutcome r = CompileDataFile(data, log, designFile);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    auto* v = new TCorscopeFrm;
    v->FileName = log;
    ASSERT_TRUE(v->OpenLog());
    ASSERT_TRUE(v->CreateCanvas(false, false));
    v->CountPages();
    v->PlotPage();
    const QImage shown = v->PageBitmap();
    ASSERT_FALSE(shown.isNull());
    if (qEnvironmentVariableIsSet("CALIBRATOR_SHOT"))
        shown.save(qEnvironmentVariable("CALIBRATOR_SHOT"));
    // The picture's colour fills the column between 1.6 and 3.6 inches from
    // depth 10 to 40 (3 inches at 10 units per inch); elsewhere on the page
    // it does not appear.
    const int dpi = plat::Screen::pixelsPerInch();
    int inColumn = 0, outside = 0, top = shown.height(), bottom = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if (QColor(shown.pixel(x, y)) != QColor(30, 160, 60))
                continue;
            const bool in = x >= 1.6 * dpi - 3 && x <= 3.6 * dpi + 3;
            (in ? inColumn : outside) += 1;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    EXPECT_GT(inColumn, 10000);
    EXPECT_EQ(outside, 0);
    EXPECT_NEAR(bottom - top + 1, 3 * dpi, 2);
    v->close();
    delete v;
}

// The editor's page tabs (the same settings as the calibrator's tests).
using EditorPageTabs = CalibratorWindow;

TEST_F(EditorPageTabs, APageDroppedOnTheSetupTabLandsJustAfterIt)
{
    const QString data = dir.filePath("b.dat");
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"), data));
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(data));
    auto* tabs = ed.findChild<TPageTabWidget*>(QStringLiteral("TabPC"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_GT(tabs->count(), 4);
    const QString moved = tabs->tabText(3);
    const TDataPage* page = ed.Document().Page(3);
    const bool modified = ed.Modified();
    // The drop on SETUP: the page lands at 1, SETUP stays first.
    tabs->moveTab(3, 0);
    EXPECT_EQ(tabs->tabText(0), "SETUP");
    EXPECT_EQ(tabs->tabText(1), moved);
    EXPECT_EQ(ed.Document().Page(1), page);
    // Dragging SETUP itself moves nothing.
    const QString second = tabs->tabText(2);
    tabs->moveTab(0, 2);
    EXPECT_EQ(tabs->tabText(0), "SETUP");
    EXPECT_EQ(tabs->tabText(1), moved);
    EXPECT_EQ(tabs->tabText(2), second);
    EXPECT_EQ(ed.Document().Page(1), page);
    // Moving pages does not mark the document modified.
    EXPECT_EQ(ed.Modified(), modified);
}

// A picture that cannot be read gives one error box, naming the file, and
// no result.
TEST_F(CalibratorWindow, AnUnreadablePictureGivesOneErrorBox)
{
    const QString file = dir.filePath("scan.png");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x'));
    }
    double top = 10, base = 20;
    int baseRow = 0, topRow = 0;
    responder.messages.clear();
    EXPECT_FALSE(ExecuteLogCalibrator(file, top, base, 50, 16, baseRow, topRow));
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(responder.messages.front().text.startsWith(QStringLiteral("scan.png is not a valid bitmap image.")))
        << responder.messages.front().text.toStdString();
    EXPECT_DOUBLE_EQ(top, 10);
    EXPECT_DOUBLE_EQ(base, 20);
}
