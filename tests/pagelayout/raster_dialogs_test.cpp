// The "Raster Options" and "World Options" dialogs, opened offscreen.
#include "PageFixtures.h"
#include "PictureFixtures.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/RasterOptionsFrm.h"
#include "pagelayout/WorldOptionsFrm.h"
#include "support/FileBytes.h"
#include "support/RecordingResponder.h"
#include "foundation/ui/NumberFields.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace qw;

namespace {
struct RasterDialogTest : ::testing::Test {
    void SetUp() override
    {
        pagetest::ResetDefaults();
        layers.Add(QStringLiteral("Back"), 11, true);
        layers.Add(QStringLiteral("Front"), 12, true);
        pic = dir.filePath(QStringLiteral("p.png"));
        pagetest::WritePng(pic, pagetest::PlainPicture(200, 100, qRgb(255, 0, 0)));
        tfw = dir.filePath(QStringLiteral("p.tfw"));
        testsupport::WriteBytes(tfw, "2\n0\n0\n-2\n1000\n2000\n");
    }
    QTemporaryDir dir;
    TLayerTree layers;
    QString pic, tfw;
    test::ScopedRecordingResponder rec;
};
} // namespace

TEST_F(RasterDialogTest, RasterDialogShowsAppliesAndRefuses)
{
    TQWRaster r(12);
    r.PictureName = r.WorkingFile = pic;
    r.Bounds = TRect{100, 100, 500, 500};
    r.HMargin = 0.5;
    r.VMargin = 0.25;
    r.EqualScale = false;
    TRasterOptionsFrm dlg(r, layers, 1); // centimetres
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Raster Options"));
    EXPECT_EQ(dlg.FileEdit->text(), pic);
    EXPECT_TRUE(dlg.Link->isChecked());
    EXPECT_TRUE(dlg.FileEdit->isEnabled());
    EXPECT_TRUE(dlg.Stretch->isChecked());
    EXPECT_DOUBLE_EQ(dlg.HorzEdit->value(), 1.27);
    EXPECT_DOUBLE_EQ(dlg.VertEdit->value(), 0.635);
    EXPECT_EQ(dlg.LayerList->count(), 2);
    EXPECT_EQ(dlg.LayerList->currentText(), QStringLiteral("Front"));
    EXPECT_FALSE(r.Changed);

    // A linked picture that does not exist is refused with the warning.
    dlg.Pages->setCurrentIndex(1);
    dlg.FileEdit->setText(dir.filePath(QStringLiteral("none.png")));
    EXPECT_FALSE(dlg.Apply());
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("You must select a valid image file."));
    EXPECT_EQ(dlg.Pages->currentIndex(), 0);
    EXPECT_EQ(r.PictureName, pic);

    // Embedding: the file field stays open (an embedded picture is chosen
    // as a linked one is), the object gets a working copy.
    dlg.FileEdit->setText(pic);
    dlg.Embed->setChecked(true);
    EXPECT_TRUE(dlg.FileEdit->isEnabled());
    dlg.BestFit->setChecked(true);
    dlg.HorzEdit->setValue(2.54);
    dlg.LayerList->setCurrentIndex(0);
    int applied = 0;
    dlg.OnApplied = [&] { ++applied; };
    ASSERT_TRUE(dlg.Apply());
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(r.Embedded);
    EXPECT_NE(r.WorkingFile, pic);
    EXPECT_TRUE(r.EqualScale);
    EXPECT_DOUBLE_EQ(r.HMargin, 1.0);
    EXPECT_EQ(r.LayerId, 11);
    EXPECT_TRUE(r.Changed);
    // Close is OK because the object has its picture.
    dlg.CloseButton->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // Without a picture, closing is a cancel.
    TQWRaster empty(11);
    TRasterOptionsFrm none(empty, layers, 0);
    none.CloseButton->click();
    EXPECT_EQ(none.result(), QDialog::Rejected);
}

// Margins that meet or cross leave no picture: Apply refuses them with a
// warning naming the margin and the object's size, and the object keeps its
// margins; margins that leave a picture are taken.
TEST_F(RasterDialogTest, MarginsThatLeaveNoPictureAreRefused)
{
    TQWRaster r(12);
    r.PictureName = r.WorkingFile = pic;
    r.Bounds = TRect{100, 100, 500, 300}; // 4 x 2 inches
    r.HMargin = 0.5;
    r.VMargin = 0.25;
    const struct {
        int units;
        double h, v;
        bool refused;
        const char* says;
    } cases[] = {{0, 2.0, 0.25, true, "horizontal"}, {0, 0.5, 1.0, true, "vertical"},
                 {1, 5.08, 0.5, true, "horizontal"}, {0, 1.99, 0.99, false, ""},
                 {1, 2.54, 1.27, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " " << c.h << " " << c.v);
        rec.messages.clear();
        const double keptH = r.HMargin, keptV = r.VMargin;
        TRasterOptionsFrm dlg(r, layers, c.units);
        dlg.HorzEdit->setValue(c.h);
        dlg.VertEdit->setValue(c.v);
        EXPECT_EQ(dlg.Apply(), !c.refused);
        if (c.refused) {
            ASSERT_EQ(rec.messages.size(), 1u);
            EXPECT_TRUE(rec.messages[0].text.contains(QString::fromLatin1(c.says))) << rec.messages[0].text.toStdString();
            EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("no picture"))) << rec.messages[0].text.toStdString();
            EXPECT_DOUBLE_EQ(r.HMargin, keptH);
            EXPECT_DOUBLE_EQ(r.VMargin, keptV);
        } else {
            EXPECT_TRUE(rec.messages.empty());
            EXPECT_NEAR(r.HMargin, c.h / (c.units == 1 ? 2.54 : 1.0), 1e-9);
        }
    }
}

TEST_F(RasterDialogTest, WorldDialogAutoScaleUnitsAndChecks)
{
    TQWWorldRaster w(11);
    w.Bounds = TRect{100, 100, 600, 400}; // 5 x 3 inches
    w.HMargin = w.VMargin = 0.5;
    w.Units = 0;
    TWorldOptionsFrm dlg(w, layers, 0);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("World Options"));
    EXPECT_FALSE(dlg.AutoScaleButton->isEnabled());
    EXPECT_DOUBLE_EQ(dlg.ScaleEdit->value(), 100);
    // Both files: Auto Scale is enabled and runs. 400 x 200 world units in
    // 4 x 2 inches: 100 per inch.
    dlg.ScaleEdit->setValue(1);
    dlg.PictureEdit->setText(pic);
    EXPECT_FALSE(dlg.AutoScaleButton->isEnabled());
    dlg.WorldEdit->setText(tfw);
    EXPECT_TRUE(dlg.AutoScaleButton->isEnabled());
    EXPECT_DOUBLE_EQ(dlg.ScaleEdit->value(), 100);
    // In centimetres the number is read in the new unit, not converted.
    dlg.UnitList->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(dlg.ScaleEdit->value(), 100);
    dlg.AutoScale();
    EXPECT_NEAR(dlg.ScaleEdit->value(), 100 / 2.54, 1e-6);
    ASSERT_TRUE(dlg.Apply());
    EXPECT_EQ(w.Units, 1);
    EXPECT_NEAR(w.Scale, 100, 1e-5);
    EXPECT_EQ(w.PictureName, pic);
    EXPECT_EQ(w.WorldName, tfw);
    EXPECT_TRUE(w.HasFiles());
    EXPECT_TRUE(rec.messages.empty());

    // The checks, in order.
    const struct { QString picture, world; const char* text; } cases[] = {
        {dir.filePath(QStringLiteral("none.png")), tfw, "You must select a valid image file."},
        {pic, dir.filePath(QStringLiteral("none.tfw")), "You must select a valid world file."},
    };
    for (const auto& c : cases) {
        rec.messages.clear();
        dlg.PictureEdit->setText(c.picture);
        dlg.WorldEdit->setText(c.world);
        EXPECT_FALSE(dlg.Apply());
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].text, QLatin1String(c.text));
    }
    // A world file with a bad line: nothing while its name is typed; Auto
    // Scale and Apply report it with the file, in a warning with OK.
    const QString bad = dir.filePath(QStringLiteral("bad.tfw"));
    testsupport::WriteBytes(bad, "2\n0\n0\n-2\n1000\n");
    dlg.PictureEdit->setText(pic);
    rec.messages.clear();
    dlg.WorldEdit->setText(bad);
    EXPECT_TRUE(rec.messages.empty());
    dlg.AutoScaleButton->click();
    EXPECT_FALSE(dlg.Apply());
    ASSERT_EQ(rec.messages.size(), 2u);
    for (const plat::Message& m : rec.messages) {
        EXPECT_EQ(m.text, QStringLiteral("Error line 6 : invalid World File [") + bad + QStringLiteral("]"));
        EXPECT_EQ(m.kind, plat::MessageKind::Warning);
        EXPECT_EQ(m.buttons, unsigned(plat::ansOk));
    }
    dlg.WorldEdit->setText(tfw);
    dlg.CancelButton->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted); // the object has both files and the fields pass
}

// Closing the dialog of an object whose picture exists is OK, so the
// object's settings become the defaults even without Apply.
TEST_F(RasterDialogTest, ClosingWithAPictureMakesTheSettingsTheDefaults)
{
    TQWRaster r(12);
    r.PictureName = r.WorkingFile = pic;
    r.EqualScale = false;
    r.HMargin = 0.3;
    r.VMargin = 0.4;
    r.Pen = plat::Pen{plat::psDot, 1, 0x00FF00};
    SetOptionsEditor([&](TQWGObject& o, const TPoint&) {
        TRasterOptionsFrm dlg(dynamic_cast<TQWRaster&>(o), layers, 0);
        dlg.CloseButton->click();
        return dlg.result() == QDialog::Accepted;
    });
    const bool ok = r.EditOptions(TPoint{10, 10});
    SetOptionsEditor(nullptr);
    ASSERT_TRUE(ok);
    const TDrawDefaults& d = DrawDefaults();
    EXPECT_FALSE(d.RasterEqualScale);
    EXPECT_DOUBLE_EQ(d.RasterHorzMargin, 0.3);
    EXPECT_DOUBLE_EQ(d.RasterVertMargin, 0.4);
    EXPECT_EQ(d.RectLineStyle, plat::psDot);
    EXPECT_EQ(d.RectLineColor, 0x00FF00u);
    // A new raster starts from them.
    TQWRaster next(12);
    EXPECT_FALSE(next.EqualScale);
    EXPECT_DOUBLE_EQ(next.HMargin, 0.3);
}
