// The options dialog of the plot object: what it shows, its checks and
// what Apply stores.
#include <gtest/gtest.h>

#include "PlotFixture.h"
#include "pagelayout/QWSetupDlg.h"
#include "support/RecordingResponder.h"
#include "plotfile/GeomiraFrm.h"
#include "plotfile/QWGeomira.h"
#include "platform/QPainterCanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace plotfixture;

namespace {

// Writes a plot 400 units wide and 200 high with one diagonal line, then makes an object linked to
// it on layer 1. The corners are in hundredths of an inch, so the box is 4 by 2 inches. The object
// can come back null, so the tests assert it before use. The directory is declared first and so
// destroyed last, which keeps the file on disk while the object lives.
struct Fixture {
    QTemporaryDir dir;
    QString plot;
    std::unique_ptr<qw::TQWGeomira> object;
    Fixture()
    {
        plot = dir.filePath("map.gm6");
        PlotFile(0, 400, 0, 200).layer(0, 1).record(43, Line(0, 0, 0, 400, 200)).save(plot);
        object = qw::CreateGeomiraObject(plot, 1, 100, 100, 500, 300);
    }
};

// Acts as a user typing: QLineEdit::setText does not emit textEdited, so the signal that
// recalculates the linked scale fields is sent by hand.
void Edit(QLineEdit* e, const QString& text)
{
    e->setText(text);
    emit e->textEdited(text);
}

} // namespace

TEST(PlotObjectDialog, ShowsTheObjectAndLinksTheScaleFields)
{
    Fixture f;
    ASSERT_TRUE(f.object);
    f.object->AutoScale = false;
    f.object->XScale = 254;
    f.object->YScale = 127;
    // Agrees with the two scales: 254 / 127 = 2.
    f.object->VertExag = 2;
    // Units 1 shows the scales per centimetre, while the object keeps them per inch.
    f.object->Units = 1;
    qw::TGeomiraFrm dlg(*f.object, nullptr, 0);
    EXPECT_TRUE(dlg.CustomRb->isChecked());
    EXPECT_EQ(dlg.XScaleEd->text(), "100.000000"); // 254 / 2.54
    EXPECT_EQ(dlg.YScaleEd->text(), "50.000000");
    EXPECT_EQ(dlg.PfwFilenameEd->text(), f.plot);
    EXPECT_TRUE(dlg.LinkRb->isChecked());
    EXPECT_EQ(dlg.CurrentViewMemo->toPlainText(),
              "Custom\n\nScale in Units/CM's\nX Scale = 100.000000\nY Scale = 50.000000\n\nVert. Exag. = 2.0000");
    EXPECT_EQ(dlg.Pages->tabText(0), "Geomira (*.Gm6)");

    Edit(dlg.XScaleEd, "300");
    // X over Y, 300 / 50; typing an X scale changes the exaggeration and leaves Y alone.
    EXPECT_EQ(dlg.ExagEd->text(), "6.000000");
    Edit(dlg.ExagEd, "3");
    // Typing an exaggeration keeps X and moves Y instead: 300 / 3 = 100.
    EXPECT_EQ(dlg.YScaleEd->text(), "100.000000");

    // Scale fields only for custom scales; the file field only when linked.
    dlg.BestFitRb->setChecked(true);
    EXPECT_FALSE(dlg.XScaleEd->isEnabled());
    EXPECT_TRUE(dlg.CurrentViewMemo->toPlainText().startsWith("Best Fit\n"));
    dlg.EmbedRb->setChecked(true);
    EXPECT_FALSE(dlg.PfwFilenameEd->isEnabled());
}

TEST(PlotObjectDialog, ChecksRefuseWithTheirWarnings)
{
    Fixture f;
    ASSERT_TRUE(f.object);
    test::ScopedRecordingResponder responder;
    qw::TGeomiraFrm dlg(*f.object, nullptr, 0);
    struct Case {
        const char* name;
        std::function<void()> set;
        QString warning;
    };
    const QString older = f.dir.filePath("older.gm6");
    // The length 8 is given because the version text holds zero bytes, at which a plain C string
    // would end.
    PlotFile(0, 1, 0, 1, QByteArray("QW32D\0\0\0", 8)).save(older);
    // The order matters: the cases share one dialog, and a later case first repairs or replaces
    // the bad value of the one before, so that a single field is wrong at a time. The custom scale
    // chosen in the first stays on for the rest.
    const std::vector<Case> cases = {
        {"easting 0", [&] { dlg.CustomRb->setChecked(true); dlg.XScaleEd->setText("0"); }, "Must be greater than 0."},
        {"exaggeration not a number", [&] { dlg.XScaleEd->setText("1"); dlg.ExagEd->setText("x"); },
         "Must be greater than 0."},
        {"missing file", [&] { dlg.ExagEd->setText("1"); dlg.PfwFilenameEd->setText(f.dir.filePath("no.gm6")); },
         "Invalid filename."},
        {"older version", [&] { dlg.PfwFilenameEd->setText(older); },
         older + " is not a current version Geomira file.\r\n\r\nOpen in Geomira2D to convert."},
    };
    for (const Case& c : cases) {
        responder.messages.clear();
        c.set();
        EXPECT_FALSE(dlg.Apply()) << c.name;
        // Stops the test here if nothing was recorded, since the next line reads the first
        // message.
        ASSERT_EQ(responder.messages.size(), 1u) << c.name;
        EXPECT_EQ(responder.messages[0].text, c.warning) << c.name;
    }
    EXPECT_EQ(f.object->PlotName, f.plot); // nothing applied
}

TEST(PlotObjectDialog, ApplyStoresTheFieldsInTheObject)
{
    Fixture f;
    ASSERT_TRUE(f.object);
    qw::TGeomiraFrm dlg(*f.object, nullptr, 1); // margins in centimetres
    dlg.CustomRb->setChecked(true);
    dlg.UnitsCb->setCurrentIndex(1);
    dlg.XScaleEd->setText("10");
    dlg.YScaleEd->setText("5");
    dlg.ExagEd->setText("2");
    dlg.HMarginEd->setText("2.54");
    dlg.ClipCb->setChecked(true);
    dlg.MonoCb->setChecked(true);
    dlg.FixedPatternCb->setChecked(true);
    dlg.PatternXEd->setText("1.5");
    dlg.EmbedRb->setChecked(true);
    dlg.Pen->LineStyleCmb->setCurrentIndex(2);
    dlg.Fill->BrushStyleCmb->setCurrentIndex(0);
    ASSERT_TRUE(dlg.Apply());
    const qw::TQWGeomira& o = *f.object;
    EXPECT_FALSE(o.AutoScale);
    // 10 units per centimetre are stored per inch: 10 * 2.54 = 25.4.
    EXPECT_DOUBLE_EQ(o.XScale, 25.4);
    EXPECT_DOUBLE_EQ(o.YScale, 12.7);
    EXPECT_EQ(o.Units, 1);
    // 2.54 cm is stored as 1 inch.
    EXPECT_DOUBLE_EQ(o.HMargin, 1);
    EXPECT_TRUE(o.Clip);
    EXPECT_TRUE(o.Monochrome);
    EXPECT_TRUE(o.FixedPattern);
    EXPECT_DOUBLE_EQ(o.PatternFactorX, 1.5);
    EXPECT_TRUE(o.Embedded);
    // Embedding moves the object to a working file other than the user's plot, which is why the
    // plot can be deleted below.
    EXPECT_NE(o.WorkingFile, f.plot);
    EXPECT_EQ(o.Pen.style, 2);   // the outline page
    EXPECT_EQ(o.BrushStyle, 0);  // the fill page
    EXPECT_EQ(o.FillType, 0);
    // An embedded plot whose file is gone can still be applied and closed.
    ASSERT_TRUE(QFile::remove(f.plot));
    EXPECT_TRUE(dlg.Apply());
    EXPECT_TRUE(dlg.CloseAccepted());
}

// Apply redraws the object, which fits the automatic scales to its box, and
// then shows those scales under "Current View", not the ones from before.
TEST(PlotObjectDialog, CurrentViewShowsTheScalesOfTheDrawingApplyMade)
{
    Fixture f;
    ASSERT_TRUE(f.object);
    f.object->AutoScale = true;
    f.object->XScale = f.object->YScale = 100; // as a script leaves them
    qw::TGeomiraFrm dlg(*f.object, nullptr, 0);
    ASSERT_TRUE(dlg.BestFitRb->isChecked());
    plat::BitmapCanvas canvas(700, 500);
    // Takes the place of the page's repaint, so that the click below really draws the object and
    // refits its scales.
    dlg.Redraw = [&] {
        qw::TDraw draw(&canvas);
        draw.SetScale(100, 96, 96);
        f.object->Draw(draw);
    };
    test::ScopedRecordingResponder rec;
    QTest::mouseClick(dlg.ApplyBtn, Qt::LeftButton);
    // 400 units over 4 inches is already 100 an inch, so a fit that landed there would leave the
    // checks below unable to tell old scales from new.
    ASSERT_NE(f.object->XScale, 100) << "the drawing fitted the scales";
    const QString view = dlg.CurrentViewMemo->toPlainText();
    EXPECT_TRUE(view.contains(QStringLiteral("X Scale = %1").arg(QString::number(f.object->XScale, 'f', 6))))
        << view.toStdString() << " " << f.object->XScale;
    EXPECT_FALSE(view.contains(QStringLiteral("X Scale = 100.000000"))) << view.toStdString();
}
