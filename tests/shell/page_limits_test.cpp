// A dialog accepts only what the readers accept: the page length and width
// of the Page Setup dialog (the design's page and the viewer's) take their
// limits from the bounds the design and settings readers hold them to, in
// either unit, so no dialog writes a page the program refuses at its next
// start or compile.
#include <gtest/gtest.h>

#include "compiledlog/viewer/ExportDialogs.h"
#include "designer/LogSettingsFra.h"
#include "foundation/ProgramFolders.h"
#include "shell/BatchCompileDlg.h"
#include "shell/Commands.h"
#include "design/DesignList.h"
#include "foundation/Settings.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/ValidateEdit.h"
#include "shell/PageSetupDlg.h"
#include "shell/Startup.h"
#include "platform/UserLocale.h"
#include "support/MainWindowStart.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"
#include "support/UserScript.h"

#include <QApplication>
#include <QDir>
#include <QSpinBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

namespace {

// The page the design reader takes back after a design header with this
// page was written; false when the reader refuses it.
bool DesignReadsPage(const QString& folder, double height, double width)
{
    const QString file = folder + QStringLiteral("/limits.ldfx");
    QFile::remove(file);
    EXPECT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/lithology1.ldfx"), file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QString name = file;
    TXLDFHeader header;
    if (!ReadDesignHeader(name, header))
        return false;
    header.pageHeight = height;
    header.pageWidth = width;
    if (!WriteDesignHeader(file, header))
        return false;
    TXLDFHeader back;
    name = file;
    try {
        return ReadDesignHeader(name, back) && back.pageHeight == height && back.pageWidth == width;
    } catch (const std::exception&) {
        return false;
    }
}

// The settings reader over a settings file holding only `key` = `text` in
// `section`: what `get` finds in the record, and whether the reader refused
// the value with a message naming the key (the default is then used).
struct SettingRead {
    double value = 0;
    bool refused = false;
};
SettingRead ReadSetting(const QString& folder, const QString& section, const QString& key, const QString& text,
                        const std::function<double(const TLogEdRecord&)>& get)
{
    const QString keepSystem = gSystemFolder, keepSamples = gSamplesFolder;
    const TLogEdRecord keepRecord = gLogSettings;
    gSystemFolder = folder + QStringLiteral("/System/");
    gSamplesFolder = folder + QStringLiteral("/Samples/");
    QDir().mkpath(gSystemFolder);
    QDir().mkpath(gSamplesFolder);
    QFile ini(gSystemFolder + QStringLiteral("Corvane 7.ini"));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QStringLiteral("[%1]\r\n%2=%3\r\n").arg(section, key, text).toLatin1());
    ini.close();
    test::ScopedRecordingResponder rec;
    SettingRead out;
    OpenSettingsFile();
    out.value = get(gLogSettings);
    for (const plat::Message& m : rec.messages)
        out.refused = out.refused || m.text.contains(QLatin1Char('"') + key + QLatin1Char('"'));
    CloseSettingsFile();
    gSystemFolder = keepSystem;
    gSamplesFolder = keepSamples;
    gLogSettings = keepRecord;
    return out;
}

// Whether a batch file holding the one line is read without a refusal.
bool BatchKeyTaken(const QString& folder, const QString& line)
{
    const QString file = folder + QStringLiteral("/job.txt");
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(line.toLatin1() + "\r\n");
    f.close();
    test::ScopedRecordingResponder rec;
    TCommands c(QStringLiteral("BATCH=") + file, QStringLiteral("Corvane7 BATCH=job.txt"), 96);
    c.ClassifyParameter();
    return c.ReadBatchFile();
}

QString Full(double v) { return QString::number(v, 'g', 17); }

} // namespace

TEST(PageLimits, EachPageFieldTakesTheReadersBoundsInEitherUnit)
{
    QTemporaryDir dir;
    test::ScopedRecordingResponder quiet;
    for (const bool viewer : {false, true}) {
        for (const bool inches : {true, false}) {
            TPageSetupFrm dlg(viewer);
            dlg.UnitClick(inches);
            const double factor = inches ? 1.0 : 2.54;
            const struct {
                const char* name;
                TJvValidateEdit* field;
            } fields[] = {{"length", dlg.PageLengthRe}, {"width", dlg.PageWidthRe}};
            for (const auto& f : fields) {
                SCOPED_TRACE(testing::Message() << (viewer ? "viewer " : "design ") << (inches ? "inches " : "cm ")
                                                << f.name);
                ASSERT_TRUE(f.field->HasMinValue());
                ASSERT_TRUE(f.field->HasMaxValue());
                const double low = f.field->MinValue() / factor, high = f.field->MaxValue() / factor;
                EXPECT_NEAR(low, kMinPageInches, 1e-9);
                EXPECT_NEAR(high, kMaxPageInches, 1e-9);
                // The field's ends are pages the readers take; just beyond
                // them, pages they refuse.
                EXPECT_TRUE(PageSizeInBounds(low));
                EXPECT_TRUE(PageSizeInBounds(high));
                EXPECT_FALSE(PageSizeInBounds(std::nextafter(low, 0.0)));
                EXPECT_FALSE(PageSizeInBounds(std::nextafter(high, 1e9)));
                // A value typed beyond a limit becomes the limit.
                f.field->SetValue(kMaxPageInches * factor * 1.5);
                EXPECT_NEAR(f.field->Value() / factor, kMaxPageInches, 1e-9);
                f.field->SetValue(0.001);
                EXPECT_NEAR(f.field->Value() / factor, kMinPageInches, 1e-9);
            }
        }
    }
    // What the dialog's ends write, the design reader takes back.
    EXPECT_TRUE(DesignReadsPage(dir.path(), kMaxPageInches, kMinPageInches));
    EXPECT_TRUE(DesignReadsPage(dir.path(), kMinPageInches, kMaxPageInches));
    EXPECT_FALSE(DesignReadsPage(dir.path(), 300, 8));
    EXPECT_FALSE(DesignReadsPage(dir.path(), 10, 0.001));
    EXPECT_FALSE(DesignReadsPage(dir.path(), 10, 1e-300));
}

// Corvane7, File > Setup..., Length 300, OK: the length is beyond the page
// the readers take, and OK is refused with a message naming the field and
// its bounds; the dialog stays open with the 300 as typed (never written as
// 200 without a word), and Cancel leaves the design's page as it was.
TEST(PageLimits, PageSetupRefusesALengthBeyondTheReadersBounds)
{
    QTemporaryDir dir;
    const QString site = dir.filePath(QStringLiteral("Site")) + QLatin1Char('/');
    ASSERT_NO_FATAL_FAILURE(
        test::WriteSiteSettings(site, "[PROGRAM]\r\nShow Tutorial=0\r\nUpdates=0\r\nFile Tree=1\r\n"));
    test::RecordingResponder quiet;
    plat::SetResponder(&quiet);
    ASSERT_TRUE(RunStartupRoutine({}));
    std::unique_ptr<TQN2007MainFrm> window = test::OpenMainWindow();
    const auto designPage = [] {
        QString design = gLogSettings.FilesFormat;
        TXLDFHeader header;
        try {
            EXPECT_TRUE(ReadDesignHeader(design, header));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        return header.pageHeight;
    };
    const double before = designPage();
    InteractiveResponder user;
    plat::SetResponder(&user);
    QStringList messages;
    QString lengthAfterOk;
    bool stayedOpen = false;
    // Each step runs on its own from the script's timer, so the box that OK
    // opens inside the dialog's loop is answered in turn: 300 typed into
    // Length and OK clicked; the box read and closed; the dialog, still
    // open, cancelled.
    test::UserScript script;
    auto pageSetup = [] { return dynamic_cast<TPageSetupFrm*>(QApplication::activeModalWidget()); };
    script.then([&] { return pageSetup() && pageSetup()->isActiveWindow(); },
                [&] {
                    TPageSetupFrm* d = pageSetup();
                    QTest::mouseClick(d->PageLengthRe, Qt::LeftButton, {}, d->PageLengthRe->rect().center());
                    QTest::keyClick(d->PageLengthRe, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(d->PageLengthRe, QStringLiteral("300"));
                    for (QPushButton* b : d->findChildren<QPushButton*>())
                        if (b->text().remove(QLatin1Char('&')) == QLatin1String("OK"))
                            test::ClickButton(b);
                })
        .then([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
              [&] {
                  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                  messages << box->text();
                  QAbstractButton* ok = box->button(QMessageBox::Ok);
                  test::ClickButton(ok ? ok : box->buttons().front());
              })
        .then([&] { return pageSetup() != nullptr; },
              [&] {
                  TPageSetupFrm* d = pageSetup();
                  stayedOpen = d->isVisible();
                  lengthAfterOk = d->PageLengthRe->text();
                  for (QPushButton* b : d->findChildren<QPushButton*>())
                      if (b->text().remove(QLatin1Char('&')) == QLatin1String("Cancel"))
                          test::ClickButton(b);
              });
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("File"), QStringLiteral("PageSetupA")));
    EXPECT_TRUE(test::RunUntil([&] { return script.done() && !QApplication::activeModalWidget(); }, 20000))
        << messages.join(QLatin1Char('|')).toStdString();
    // Whatever is still open is closed, so that a failed run ends.
    for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        messages << QStringLiteral("left open: ") + modal->metaObject()->className();
        modal->close();
        test::RunUntil([modal] { return QApplication::activeModalWidget() != modal; }, 1000);
    }
    test::DropPendingModalActions();
    plat::SetResponder(&quiet);

    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.front().startsWith(QStringLiteral("Length: "))) << messages.front().toStdString();
    EXPECT_TRUE(messages.front().contains(QStringLiteral("to 200"))) << messages.front().toStdString();
    EXPECT_TRUE(stayedOpen);
    double lengthShown = 0;
    EXPECT_TRUE(plat::UserLocale::current().parseTyped(lengthAfterOk, lengthShown)) << lengthAfterOk.toStdString();
    EXPECT_EQ(lengthShown, 300); // as typed, never the bound
    EXPECT_EQ(designPage(), before);

    test::CloseMainWindow(window);
    plat::SetResponder(nullptr);
    test::ForgetSiteSettings();
}

// The other values a reader bounds: the compile settings' scale, header
// margin and pattern density (in either unit of the scale row), the batch
// list's scale and the viewer's export resolution. Each dialog field's
// limits are the settings reader's bounds; the field's ends are values the
// settings reader and the batch key take, and just beyond them values both
// refuse.
TEST(PageLimits, EachBoundedFieldTakesTheReadersBounds)
{
    QTemporaryDir dir;
    struct Row {
        const char* name;
        TJvValidateEdit* field;
        double toStored; // stored value = shown value * toStored
        double low, high;
        const char* key; // [COMPILE]
        const char* batchKey;
        std::function<double(const TLogEdRecord&)> get;
        double below, above; // stored values just outside
    };
    for (const bool inches : {true, false}) {
        TLogSettingsFra frame;
        (inches ? frame.InchRb : frame.CMRb)->setChecked(true);
        const double cm = inches ? 1.0 : 2.54;
        const Row rows[] = {
            {"scale", frame.ScaleRe, cm, kMinScale, kMaxScale, "Scale", "SCALE=",
             [](const TLogEdRecord& r) { return r.CompileScale; }, kMinScale / 2, 3.3e38},
            {"margin", frame.MarginRe, 1 / cm, kMinMarginInches, kMaxMarginInches, "Header Margin", "MARGIN=",
             [](const TLogEdRecord& r) { return r.CompileHeaderMargin; }, -0.01, kMaxMarginInches + 0.01},
            {"pattern density", frame.PatDensityRe, 1.0, kMinPatternDensity, kMaxPatternDensity, "Pattern Density",
             "PATTERN=", [](const TLogEdRecord& r) { return r.CompilePatternDensity; }, kMinPatternDensity / 2,
             3.3e38},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << (inches ? "inches " : "cm ") << r.name);
            ASSERT_TRUE(r.field->HasMinValue());
            ASSERT_TRUE(r.field->HasMaxValue());
            const double low = r.field->MinValue() * r.toStored, high = r.field->MaxValue() * r.toStored;
            EXPECT_NEAR(low, r.low, 1e-12 + r.low * 1e-12);
            EXPECT_NEAR(high, r.high, r.high * 1e-12);
            // A value typed beyond a limit becomes the limit.
            r.field->SetValue(r.field->MaxValue() * 1.5 + 1);
            EXPECT_NEAR(r.field->Value() * r.toStored, r.high, r.high * 1e-9);
            r.field->SetValue(r.field->MinValue() - 1);
            EXPECT_NEAR(r.field->Value() * r.toStored, r.low, 1e-9);
            // The ends are taken, beyond them refused, by the settings
            // reader and by the batch key.
            const auto get = r.get;
            for (const double v : {r.low, r.high}) {
                const SettingRead read = ReadSetting(dir.path(), QStringLiteral("COMPILE"), QLatin1String(r.key), Full(v), get);
                EXPECT_FALSE(read.refused) << v;
                EXPECT_NEAR(read.value, v, v * 1e-12) << v;
            }
            for (const double v : {r.below, r.above})
                EXPECT_TRUE(ReadSetting(dir.path(), QStringLiteral("COMPILE"), QLatin1String(r.key), Full(v), get).refused)
                    << v;
            if (inches) {
                EXPECT_TRUE(BatchKeyTaken(dir.path(), QLatin1String(r.batchKey) + Full(r.low)));
                EXPECT_TRUE(BatchKeyTaken(dir.path(), QLatin1String(r.batchKey) + Full(r.high)));
                EXPECT_FALSE(BatchKeyTaken(dir.path(), QLatin1String(r.batchKey) + Full(r.below)));
                EXPECT_FALSE(BatchKeyTaken(dir.path(), QLatin1String(r.batchKey) + Full(r.above)));
            }
        }
    }

    // The batch list's scale.
    {
        TBatEditFrm edit;
        ASSERT_TRUE(edit.ScaleRE->HasMinValue());
        ASSERT_TRUE(edit.ScaleRE->HasMaxValue());
        EXPECT_EQ(edit.ScaleRE->MinValue(), kMinScale);
        EXPECT_EQ(edit.ScaleRE->MaxValue(), kMaxScale);
    }

    // The export resolution: the viewer's picture dialogs, the settings
    // reader ([EXPORT] Resolution) and the DPI key.
    for (const TBmpOpsMode mode : {TBmpOpsMode::Bmp, TBmpOpsMode::Jpeg, TBmpOpsMode::Png, TBmpOpsMode::Tiff}) {
        TBMPOpsFrm dlg(mode, 800, 1000);
        auto* ppi = dlg.findChild<QSpinBox*>(QStringLiteral("PixPerInchIe"));
        ASSERT_NE(ppi, nullptr);
        EXPECT_EQ(ppi->minimum(), kMinExportDpi);
        EXPECT_EQ(ppi->maximum(), kMaxExportDpi);
    }
    const auto dpi = [](const TLogEdRecord& r) { return double(r.ExportResolution); };
    for (const int v : {kMinExportDpi, kMaxExportDpi}) {
        const SettingRead read = ReadSetting(dir.path(), QStringLiteral("EXPORT"), QStringLiteral("Resolution"),
                                             QString::number(v), dpi);
        EXPECT_FALSE(read.refused) << v;
        EXPECT_EQ(read.value, v);
        EXPECT_TRUE(BatchKeyTaken(dir.path(), QStringLiteral("DPI=%1").arg(v)));
    }
    for (const int v : {kMinExportDpi - 1, kMaxExportDpi + 1}) {
        EXPECT_TRUE(ReadSetting(dir.path(), QStringLiteral("EXPORT"), QStringLiteral("Resolution"), QString::number(v), dpi)
                        .refused)
            << v;
        EXPECT_FALSE(BatchKeyTaken(dir.path(), QStringLiteral("DPI=%1").arg(v)));
    }
}
