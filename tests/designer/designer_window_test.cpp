// The designer window driven offscreen: tools place entities, designs are
// saved with their backup, name list and preview, undo restores snapshots,
// a failed open or a write killed midway leaves the old design whole.
#include <gtest/gtest.h>
#include <functional>
#include <QMouseEvent>
#include <QTest>
#include <QThread>

#include "design/DesignGlobals.h"
#include "support/DoubleClickCases.h"
#include "design/DesignList.h"
#include "design/TldBase.h"
#include "designer/CordraftFrm.h"
#include "designer/DesignerTools.h"
#include "designer/EntLstDlg.h"
#include "designer/LogSettingsFra.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/XmlNodes.h"
#include "foundation/ui/HistoryList.h"
#include "foundation/ui/ProgramEnd.h"
#include "foundation/ui/Rulers.h"
#include "platform/Numeric.h"
#include "support/PermissionsApply.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QScrollBar>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Stands in for the setup dialog of every entity kind (its result is
// whether the user applied), so no test opens a modal dialog.
void StubSetups(const std::function<bool(TldBase&)>& setup)
{
    for (int t = 0; t < kEntityTypeCount; ++t)
        RegisterEntitySetup(TEntityType(t), setup);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The (section, element, ENTNAME) of every entity of a saved design, in
// file order.
struct SavedEntity {
    QString section;
    QString element;
    QString name;
    friend bool operator==(const SavedEntity&, const SavedEntity&) = default;
};
std::vector<SavedEntity> SavedEntities(const QString& path)
{
    std::vector<SavedEntity> out;
    const QDomDocument doc = XmlLoadFile(path);
    for (QDomElement sec = doc.documentElement().firstChildElement(); !sec.isNull(); sec = sec.nextSiblingElement()) {
        if (sec.tagName() == QLatin1String("LDFX_HEADER"))
            continue;
        for (QDomElement e = sec.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            out.push_back({sec.tagName(), e.tagName(), e.firstChildElement(QStringLiteral("ENTNAME")).text()});
    }
    return out;
}

class DesignerWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TCordraftFrm> form;
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath(QStringLiteral("files"))));
        QDir().mkpath(gSystemFolder);
        gLogSettings.FilesFormat.clear();
        gLogSettings.PageWidth = 8.0;
        gLogSettings.PageHeight = 10.5;
        gLogSettings.CordraftUndoCount = 10;
        gLogSettings.CordraftAllowUndo = true;
        gLogSettings.CordraftPreview = true;
        for (QString& h : gLogSettings.CordraftHistory)
            h.clear();
        RegisterDesignerForms();
        StubSetups([](TldBase&) { return true; });
        form = std::make_unique<TCordraftFrm>();
        form->resize(1000, 700);
        form->SaveDialog = [this](const QString&) { return savePath; };
    }
    void TearDown() override
    {
        form.reset();
        EXPECT_EQ(gCordraftFrm, nullptr);
        EXPECT_FALSE(IsDesignerOpen());
    }
    // Chooses a tool and clicks (without dragging) on a section.
    void Click(int tool, TDesignSection s, QPoint p)
    {
        form->ToolButtonClick(tool);
        TSectionCanvas* c = form->Canvas(s);
        c->Press(p);
        c->Release(p);
    }
    void Drag(int tool, TDesignSection s, QPoint from, QPoint to)
    {
        form->ToolButtonClick(tool);
        TSectionCanvas* c = form->Canvas(s);
        c->Press(from);
        c->Move(to);
        c->Release(to);
    }
    TldBase* Last(TDesignSection s) const { return form->Controller().view(s)->entities().back(); }
    int Count(TDesignSection s) const { return int(form->Controller().view(s)->entities().size()); }
    QString savePath;
};

} // namespace

TEST_F(DesignerWindow, EveryToolPlacesItsEntityAndTheSavedDesignHoldsEachKindOnceWithItsDefaultName)
{
    // Header tools in list order along header 1, body tools along the body;
    // the n-th entity placed takes n in its default name.
    int x = 10;
    for (const TToolInfo& t : HeaderTools())
        if (t.code != 0) {
            Click(t.code, dsHeader1, {x, 20});
            x += 15;
        }
    x = 10;
    for (const TToolInfo& t : BodyTools())
        if (t.code != 0) {
            Click(t.code, dsBody, {x, 50});
            x += 30;
        }
    EXPECT_EQ(form->CountEntities(), 28);
    EXPECT_EQ(gDesignList->count(), 28);
    EXPECT_FALSE(gDesignSaved);
    savePath = dir.filePath(QStringLiteral("every"));
    form->Save1Click(); // no design file yet: Save goes to Save As
    const QString file = savePath + QStringLiteral(".ldfx");
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(gDesignFileName, file);
    EXPECT_TRUE(gDesignSaved);
    using E = SavedEntity;
    const std::vector<E> want{
        E{"HEADER_1", "HEADER_LINE", ""},
        E{"HEADER_1", "HEADER_RECTANGLE", ""},
        E{"HEADER_1", "HEADER_PICTURE", ""},
        E{"HEADER_1", "HEADER_PATTERN", ""},
        E{"HEADER_1", "HEADER_SYMBOL", ""},
        E{"HEADER_1", "HEADER_STATIC_TEXT", ""},
        E{"HEADER_1", "HEADER_EDIT_TEXT", "EditText7"},
        E{"HEADER_1", "HEADER_STATIC_NOTE", ""},
        E{"HEADER_1", "HEADER_EDIT_NOTE", "Note9"},
        E{"HEADER_1", "HEADER_LEGEND", ""},
        E{"BODY", "LITHOLOGY", "Lithology11"},
        E{"BODY", "DESCRIPTION", "Lithology12"},
        E{"BODY", "SCALEBAR", "ScaleBar13"},
        E{"BODY", "CURVE", "Curve14"},
        E{"BODY", "CROSSPLOT", ""},
        E{"BODY", "PATTERN", "PatPerc16"},
        E{"BODY", "HISTOGRAM", "Bargraph17"},
        E{"BODY", "HISTOGRAMVALUE", "Bargraph18"},
        E{"BODY", "TEXT", "TextCol19"},
        E{"BODY", "VERTTEXT", "VertText20"},
        E{"BODY", "SYMBOL", "SymbolCol21"},
        E{"BODY", "FILL", "FillCol22"},
        E{"BODY", "RASTER", "BitmapCol23"},
        E{"BODY", "WELL", "WellCol24"},
        E{"BODY", "HORZLINE", "HorzLine25"},
        E{"BODY", "VERTLINE", ""},
        E{"BODY", "TADPOLE", "Tadpole27"},
        E{"BODY", "INTERVALTEXT", "IntText28"},
    };
    EXPECT_EQ(SavedEntities(file), want);
    // The cross plot names its two curves after itself.
    const QDomDocument doc = XmlLoadFile(file);
    const QDomElement cross = doc.documentElement().firstChildElement(QStringLiteral("BODY"))
                                  .firstChildElement(QStringLiteral("CROSSPLOT"));
    EXPECT_EQ(cross.firstChildElement(QStringLiteral("ENTNAME_1")).text(), QStringLiteral("CrossPlot15_1"));
    EXPECT_EQ(cross.firstChildElement(QStringLiteral("ENTNAME_2")).text(), QStringLiteral("CrossPlot15_2"));
    // The name list beside the design lists the entities that take data.
    const QByteArray enm = ReadAll(dir.filePath(QStringLiteral("every.enm")));
    EXPECT_TRUE(enm.contains("CURVE: Curve14\r\n")) << enm.constData();
    EXPECT_TRUE(enm.contains("EDIT-TEXT: EditText7\r\n")) << enm.constData();
}

// The name list beside a saved design that cannot be written (a read-only
// file of that name): the design is saved, and the list is named with the
// reason, not passed over.
TEST_F(DesignerWindow, ANameListThatCannotBeWrittenIsNamed)
{
    for (const TToolInfo& t : BodyTools())
        if (t.code != 0) {
            Click(t.code, dsBody, {40, 50});
            break;
        }
    savePath = dir.filePath(QStringLiteral("named"));
    const QString enm = savePath + QStringLiteral(".enm");
    {
        QFile f(enm);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older\r\n");
    }
    QFile::setPermissions(enm, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    test::ScopedRecordingResponder answers;
    test::PermissionsApply permissions; // root too is held to the bits
    form->Save1Click();
    EXPECT_TRUE(QFileInfo::exists(savePath + QStringLiteral(".ldfx")));
    EXPECT_EQ(ReadAll(enm), QByteArray("older\r\n"));
    bool named = false;
    for (const plat::Message& m : answers.messages)
        named = named || (m.text.contains(enm) && m.kind == plat::MessageKind::Warning);
    EXPECT_TRUE(named) << answers.messages.size();
}

TEST_F(DesignerWindow, DefaultSizesAndNamesOfClickedEntities)
{
    const int p = 96;
    Click(4, dsHeader1, {50, 40}); // rectangle: 2 inches by 1 inch from the click
    EXPECT_EQ(Last(dsHeader1)->GetContainerRect(), (plat::Rect{50, 40, 50 + 2 * p, 40 + p}));
    EXPECT_EQ(Last(dsHeader1)->entityName(), QString());
    Click(14, dsBody, {100, 50}); // a curve column 1 inch wide
    EXPECT_EQ(Last(dsBody)->entityName(), QStringLiteral("Curve2"));
    const plat::Rect r = Last(dsBody)->GetContainerRect();
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 100 + p);
    Click(14, dsBody, {300, 50});
    EXPECT_EQ(Last(dsBody)->entityName(), QStringLiteral("Curve3"));
    // The tool returns to Select after each placement.
    EXPECT_EQ(form->Tool(), 0);
    EXPECT_FALSE(form->Armed());
    // A line drawn from lower right to upper left keeps that direction.
    Drag(3, dsHeader1, {300, 200}, {200, 100});
    EXPECT_EQ(Count(dsHeader1), 2);
    // A setup dialog cancelled on a new entity discards it.
    StubSetups([](TldBase&) { return false; });
    Click(14, dsBody, {500, 50});
    EXPECT_EQ(Count(dsBody), 2);
    // A body tool pressed on a header pane clears the selection and stays armed.
    form->ToolButtonClick(16);
    form->Canvas(dsHeader1)->Press({10, 10});
    EXPECT_TRUE(form->Armed());
    EXPECT_EQ(form->Controller().selection()->count(), 0);
}

TEST_F(DesignerWindow, UndoAfterElevenChangesRestoresTheTenthState)
{
    // Eleven placements; before each one the design is written as a
    // snapshot, the oldest going past "Undo Count" 10.
    std::vector<QString> snapshots;
    for (int i = 0; i < 11; ++i) {
        Click(4, dsHeader1, {10 + 20 * i, 10});
        snapshots.push_back(form->UndoList().front());
    }
    ASSERT_EQ(Count(dsHeader1), 11);
    ASSERT_EQ(form->UndoList().size(), 10);
    // The snapshot taken before the first change is gone.
    EXPECT_FALSE(QFileInfo::exists(snapshots.front()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(snapshots.front()).path() + QStringLiteral("/") +
                                   QFileInfo(snapshots.front()).completeBaseName() + QStringLiteral(".enm")));
    for (int i = 1; i < 11; ++i)
        EXPECT_TRUE(QFileInfo::exists(snapshots[std::size_t(i)]));
    form->UndoLastChange();
    EXPECT_EQ(Count(dsHeader1), 10); // the state after the tenth change
    EXPECT_FALSE(gDesignSaved);
    EXPECT_EQ(Last(dsHeader1)->GetContainerRect().left, 10 + 20 * 9);
    EXPECT_FALSE(QFileInfo::exists(snapshots.back()));
    for (int i = 0; i < 9; ++i)
        form->UndoLastChange();
    EXPECT_EQ(Count(dsHeader1), 1);
    EXPECT_TRUE(form->UndoList().isEmpty());
    form->UndoLastChange(); // nothing left to undo
    EXPECT_EQ(Count(dsHeader1), 1);
    // Snapshot numbers are reused once their files are gone.
    Click(4, dsHeader1, {300, 10});
    EXPECT_EQ(QFileInfo(form->UndoList().front()).fileName(), QStringLiteral("QN_U1.tmp"));
}

TEST_F(DesignerWindow, SavingKeepsThePreviousFileAsBackupAndWritesAJpegPreviewOfThePage)
{
    savePath = dir.filePath(QStringLiteral("kept.ldfx"));
    Click(4, dsHeader1, {10, 10});
    form->Saveas1Click();
    const QByteArray first = ReadAll(savePath);
    ASSERT_FALSE(first.isEmpty());
    Click(14, dsBody, {200, 50});
    form->Save1Click();
    EXPECT_TRUE(gDesignSaved);
    const QByteArray backup = ReadAll(dir.filePath(QStringLiteral("kept.~ldx")));
    EXPECT_EQ(backup, first);
    EXPECT_NE(ReadAll(savePath), first);
    // The preview: a JPEG the width of the page at the screen's resolution.
    const QString preview = dir.filePath(QStringLiteral("kept.preview.jpg"));
    QImageReader reader(preview);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 8 * 96);
    EXPECT_TRUE(ReadAll(preview).startsWith("\xFF\xD8\xFF"));
    // The design opens again as saved.
    ASSERT_TRUE(form->OpenDesign(savePath));
    EXPECT_EQ(Count(dsBody), 1);
    EXPECT_EQ(Count(dsHeader1), 1);
    EXPECT_EQ(Last(dsBody)->entityName(), QStringLiteral("Curve2"));
}

TEST_F(DesignerWindow, AWriteKilledMidwayLeavesTheOldDesignWhole)
{
    gLogSettings.CordraftPreview = false;
    savePath = dir.filePath(QStringLiteral("whole.ldfx"));
    Click(4, dsHeader1, {10, 10});
    form->Saveas1Click();
    const QByteArray old = ReadAll(savePath);
    ASSERT_FALSE(old.isEmpty());
    for (int i = 0; i < 20; ++i)
        Click(14, dsBody, {10 + 30 * i, 50});
    // The program is killed while it writes: files may grow only a little
    // past the old design's size, and the signal of a file grown too large
    // ends the process in the middle of the write.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_DFL);
        rlimit lim{rlim_t(old.size() + 64), rlim_t(old.size() + 64)};
        setrlimit(RLIMIT_FSIZE, &lim);
        form->Save1Click();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write was not stopped";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadAll(savePath), old);
    // The old design still opens, as it was: one rectangle, no curves (the
    // twenty unsaved curves are given up).
    test::ScopedRecordingResponder answers;
    answers.answer = plat::ansNo;
    ASSERT_TRUE(form->OpenDesign(savePath));
    EXPECT_EQ(gDesignFileName, savePath);
    EXPECT_EQ(Count(dsHeader1), 1);
    EXPECT_EQ(Count(dsBody), 0);
}

TEST_F(DesignerWindow, AFailedOpenLeavesTheOpenDesignBoundAndWhole)
{
    test::ScopedRecordingResponder answers;
    answers.answer = plat::ansNo;
    savePath = dir.filePath(QStringLiteral("bound.ldfx"));
    Click(4, dsHeader1, {10, 10});
    form->Saveas1Click();
    const QString broken = dir.filePath(QStringLiteral("broken.ldfx"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<DESIGN><HEADER_1/></DESIGN>");
    f.close();
    EXPECT_FALSE(form->OpenDesign(broken));
    EXPECT_EQ(gDesignFileName, savePath);
    EXPECT_EQ(Count(dsHeader1), 1);
    EXPECT_FALSE(form->OpenDesign(dir.filePath(QStringLiteral("design.txt"))));
    EXPECT_EQ(Count(dsHeader1), 1);
    bool named = false;
    for (const auto& m : answers.messages)
        named = named || m.text.contains(QStringLiteral("\"txt\" is not a valid Cordraft extension."));
    EXPECT_TRUE(named);
}

TEST_F(DesignerWindow, NewClearsTheUndoListAndWritesTheEmptyDesign)
{
    Click(4, dsHeader1, {10, 10});
    Click(4, dsHeader1, {30, 10});
    ASSERT_EQ(form->UndoList().size(), 2);
    const QString snapshot = form->UndoList().front();
    test::ScopedRecordingResponder answers;
    answers.answer = plat::ansNo; // do not save the old one
    savePath = dir.filePath(QStringLiteral("fresh.ldfx"));
    form->New1Click();
    EXPECT_TRUE(form->UndoList().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(snapshot));
    EXPECT_EQ(form->CountEntities(), 0);
    EXPECT_TRUE(QFileInfo::exists(savePath));
    EXPECT_EQ(gLogSettings.FilesFormat, savePath);
    EXPECT_TRUE(gDesignSaved);
}

TEST_F(DesignerWindow, TheSampleDesignOpensAsTheCurrentDesign)
{
    const QString sample = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/lithology1.ldfx");
    const QString copy = dir.filePath(QStringLiteral("lithology1.ldfx"));
    ASSERT_TRUE(QFile::copy(sample, copy));
    ASSERT_TRUE(form->OpenAsCurrentDesign(copy));
    EXPECT_EQ(gLogSettings.FilesFormat, copy);
    EXPECT_GT(Count(dsBody), 3);
    EXPECT_GT(Count(dsHeader1), 3);
    EXPECT_EQ(form->TabCaption(), QStringLiteral("Design - lithology1.ldfx"));
    EXPECT_EQ(form->History().Files().value(0), copy);
    // Selecting all in the body, stepping with ">>" and "<<".
    form->Controller().SetActiveSectionIndex(dsBody);
    form->PrevNextEntBtnClick(false);
    ASSERT_EQ(form->Controller().selection()->count(), 1);
    EXPECT_EQ(form->Controller().selection()->GetEntity(0), Last(dsBody));
    form->PrevNextEntBtnClick(true); // wraps to the first
    EXPECT_EQ(form->Controller().selection()->GetEntity(0), form->Controller().view(dsBody)->entities().front());
    // Nothing changed: saving writes nothing new and no backup.
    EXPECT_TRUE(gDesignSaved);
}

TEST_F(DesignerWindow, ArrowKeysNeverMoveBodyColumnsUpOrDownNorPastTheLeftEdge)
{
    Click(14, dsBody, {0, 50});
    TldBase* col = Last(dsBody);
    const plat::Rect before = col->GetContainerRect();
    form->DesignerKey(Qt::Key_Left, {}, {});
    form->DesignerKey(Qt::Key_Up, {}, {});
    form->DesignerKey(Qt::Key_Down, {}, {});
    EXPECT_EQ(col->GetContainerRect(), before);
    form->DesignerKey(Qt::Key_Right, {}, {});
    EXPECT_EQ(col->GetContainerRect().left, before.left + 1);
    Click(4, dsHeader1, {0, 0});
    TldBase* rect = Last(dsHeader1);
    form->DesignerKey(Qt::Key_Up, {}, {});
    EXPECT_EQ(rect->GetContainerRect().top, 0);
    form->DesignerKey(Qt::Key_Down, {}, {});
    EXPECT_EQ(rect->GetContainerRect().top, 1);
    // Ctrl with another letter is swallowed and does nothing.
    EXPECT_TRUE(form->DesignerKey(Qt::Key_Q, Qt::ControlModifier, {}));
    // Delete removes the selection.
    form->DesignerKey(Qt::Key_Delete, {}, {});
    EXPECT_EQ(Count(dsHeader1), 0);
    EXPECT_FALSE(gDesignList->contains(rect));
}

TEST_F(DesignerWindow, ScrollingOnePaneSideways)
{
    form->show();
    QCoreApplication::processEvents();
    TScrollTrack* body = form->Scroll(dsBody);
    body->SetHorizPos(120);
    // The panes on show follow (hidden notebook pages follow once laid out).
    for (TDesignSection s : {dsHeader1, dsFooter1})
        EXPECT_EQ(form->Scroll(s)->HorizPos(), body->HorizPos()) << s;
    EXPECT_EQ(form->Ruler()->OffsetStart(), -body->HorizPos());
    EXPECT_GT(body->HorizPos(), 0);
    // The cursor position in inches and the ruler's position line follow the
    // mouse on the scrolled pane.
    form->Canvas(dsBody)->Move({200, 48});
    EXPECT_EQ(form->Ruler()->Position(), 200 - body->HorizPos());
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("XYLocationPNL"))->text(), QStringLiteral("2.08/0.50"));
}

// ---------------------------------------------------------------------------
// Headless pieces

TEST(DesignerTools, DefaultNames)
{
    EXPECT_EQ(DefaultEntityName(14, 1), QStringLiteral("Curve1"));
    EXPECT_EQ(DefaultEntityName(25, 3), QStringLiteral("Bargraph3"));
    EXPECT_EQ(DefaultEntityName(12, 2), QStringLiteral("Lithology2"));
    for (int code : {1, 3, 4, 5, 6, 7, 9, 10, 20})
        EXPECT_EQ(DefaultEntityName(code, 1), QString()) << code;
}

TEST(DesignerTools, SnapGridAndTile)
{
    // 0.25 inch at 96 pixels per inch: every 24 pixels.
    EXPECT_EQ(GridSpacingPixels(2500, 96), 24);
    EXPECT_EQ(SnapToGrid(35, 2500, 96), 24);
    EXPECT_EQ(SnapToGrid(37, 2500, 96), 48);
    const QImage tile = BuildGridImage(100, 100, 2500, 96);
    ASSERT_FALSE(tile.isNull());
    EXPECT_EQ(tile.pixel(24, 24) & 0xFFFFFF, 0u);
    EXPECT_EQ(tile.pixel(48, 72) & 0xFFFFFF, 0u);
    EXPECT_EQ(tile.pixel(30, 24) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(tile.pixel(25, 24) & 0xFFFFFF, 0xFFFFFFu); // dots stay single
    EXPECT_TRUE(BuildGridImage(10, 10, 0, 96).isNull());
    // The settings' default of 10 (0.001 inch) is below the resolution's
    // minimum: the designer works with 0.25 inch.
    EXPECT_EQ(EffectiveGridSize(10), 2500);
    EXPECT_EQ(EffectiveGridSize(625), 625);
}

namespace {
struct Box : TldBase {
    explicit Box(plat::Rect r, TDesignSection s = dsHeader1) : TldBase(s) { SetBoundsFromRect(r); }
};
} // namespace

TEST(DesignerTools, AlignRightEdgesAndSpaceLeftEdges)
{
    Box a({10, 0, 106, 20}), b({50, 30, 242, 50}), c({0, 60, 288, 80});
    ASSERT_TRUE(AlignEntities({&a, &b, &c}, alRight, 0));
    EXPECT_EQ(b.GetContainerRect().right, 106);
    EXPECT_EQ(c.GetContainerRect().right, 106);
    Box d({0, 0, 5, 5}), e({10, 0, 15, 5}), f({100, 0, 105, 5});
    ASSERT_TRUE(AlignEntities({&f, &e, &d}, alHorzSpacing, 0));
    EXPECT_EQ(e.GetContainerRect().left, 50);
    EXPECT_EQ(d.GetContainerRect().left, 0);
    EXPECT_EQ(f.GetContainerRect().left, 100);
    // Snap with margin 0: each drawn rectangle right against the previous.
    Box g({0, 0, 20, 5}), h({50, 0, 60, 5}), i({30, 0, 40, 5});
    AlignEntities({&g, &h, &i}, alHorzSnap, 0);
    EXPECT_EQ(i.GetContainerRect().left, 20);
    EXPECT_EQ(h.GetContainerRect().left, 30);
    EXPECT_FALSE(AlignEntities({&g}, alLeft, 0));
}

TEST(DesignerTools, AlignItemsInTheBodyAreHorizontalOnly)
{
    for (int op : {alLeft, alTop, alRight, alBottom, alVertSpacing, alVertSnap})
        EXPECT_FALSE(AlignItemEnabled(op, 3, true)) << op;
    EXPECT_TRUE(AlignItemEnabled(alHorzSpacing, 3, true));
    EXPECT_TRUE(AlignItemEnabled(alHorzSnap, 2, true));
    EXPECT_FALSE(AlignItemEnabled(alHorzSpacing, 2, false));
    EXPECT_TRUE(AlignItemEnabled(alLeft, 2, false));
}

TEST(DesignerTools, SteppingWraps)
{
    EXPECT_EQ(StepEntityIndex(3, -1, false), 2); // "<<" with nothing selected: the last
    EXPECT_EQ(StepEntityIndex(3, -1, true), 0);
    EXPECT_EQ(StepEntityIndex(3, 2, true), 0);
    EXPECT_EQ(StepEntityIndex(3, 0, false), 2);
    EXPECT_EQ(StepEntityIndex(0, -1, true), -1);
}

TEST(Rulers, InchTicksAt96PixelsPerInch)
{
    const auto ticks = ScaledRulerTicks(smmInch, 96, 1.0, 0, 0, 300);
    ASSERT_GE(ticks.size(), 24u);
    EXPECT_TRUE(ticks[0].longTick);
    EXPECT_EQ(ticks[0].label, 0); // the origin has no label
    EXPECT_DOUBLE_EQ(ticks[4].position, 48);
    EXPECT_TRUE(ticks[4].longTick); // the half-inch tick
    EXPECT_FALSE(ticks[1].longTick);
    EXPECT_DOUBLE_EQ(ticks[8].position, 96);
    EXPECT_EQ(ticks[8].label, 1);
    EXPECT_EQ(ticks[16].label, 2);
    EXPECT_DOUBLE_EQ(ticks[24].position, 288);
    EXPECT_EQ(ticks[24].label, 3);
}

TEST(Rulers, CentimetreTicksAlternateWithoutDrift)
{
    const auto ticks = ScaledRulerTicks(smmCentimetre, 96, 1.0, 0, 0, 400);
    std::vector<int> gaps;
    for (std::size_t i = 1; i < ticks.size(); ++i)
        gaps.push_back(plat::RoundHalfEven(ticks[i].position) - plat::RoundHalfEven(ticks[i - 1].position));
    for (int g : gaps)
        EXPECT_TRUE(g == 18 || g == 19) << g;
    EXPECT_EQ(ticks[20].label, 10);
    EXPECT_NEAR(ticks[20].position, 377.95, 0.01);
}

TEST(Rulers, OffsetScaleAndRefusedScaler)
{
    const auto ticks = ScaledRulerTicks(smmInch, 96, 1.0, -250, 0, 200);
    EXPECT_DOUBLE_EQ(ticks.front().position, -250);
    // The first label at or after 0: 3 at -250 + 288 = 38.
    int firstVisible = 0;
    for (const auto& t : ticks)
        if (t.label > 0 && t.position >= 0) {
            firstVisible = t.label;
            break;
        }
    EXPECT_EQ(firstVisible, 3);
    TScaledRuler ruler;
    EXPECT_FALSE(ruler.SetScaler(0));
    EXPECT_DOUBLE_EQ(ruler.Scaler(), 1.0);
    EXPECT_TRUE(ruler.SetScaler(2.0));
    ruler.SetPositionStep(5);
    ruler.SetPosition(3);
    EXPECT_EQ(ruler.Position(), 0); // closer than the step: the line stays
    ruler.SetPosition(7);
    EXPECT_EQ(ruler.Position(), 7);
}

TEST(Rulers, EndAndHomeScrollSidewaysFirst)
{
    TScrollTrack box;
    box.resize(200, 200);
    auto* w = new QWidget;
    w->resize(1000, 1000);
    box.setWidget(w);
    box.show();
    box.HandleKey(Qt::Key_End);
    EXPECT_GT(box.HorizPos(), 0);
    EXPECT_EQ(box.VertPos(), 0);
    box.HandleKey(Qt::Key_End); // fully right: now to the bottom
    EXPECT_GT(box.VertPos(), 0);
    box.HandleKey(Qt::Key_Home);
    EXPECT_EQ(box.HorizPos(), 0);
    EXPECT_GT(box.VertPos(), 0);
    box.HandleKey(Qt::Key_Home);
    EXPECT_EQ(box.VertPos(), 0);
}

// ---------------------------------------------------------------------------
// The entity list

TEST_F(DesignerWindow, EntityListSortsReportsAndDeletes)
{
    Click(14, dsBody, {960, 50});   // Curve1 at 10 inches
    Click(14, dsBody, {912, 50});   // Curve2 at 9.5 inches
    Click(2, dsHeader1, {10, 10});  // EditText3
    {
        TEntLstDlg dlg(form->Controller());
        // Opened: by entity type, ties by name.
        ASSERT_EQ(dlg.Rows().size(), 3u);
        EXPECT_EQ(dlg.SortColumn(), 1);
        EXPECT_EQ(dlg.Rows()[0].texts[0], QStringLiteral("Curve1"));
        EXPECT_EQ(dlg.Rows()[1].texts[0], QStringLiteral("Curve2"));
        EXPECT_EQ(dlg.Rows()[2].texts[0], QStringLiteral("EditText3"));
        // "Left" sorts numerically: 10.0000 after 9.5000.
        dlg.EListColumnClick(3);
        EXPECT_EQ(dlg.Rows()[1].texts[3], QStringLiteral("9.5000"));
        EXPECT_EQ(dlg.Rows()[2].texts[3], QStringLiteral("10.0000"));
        dlg.EListColumnClick(3); // a second click reverses
        EXPECT_EQ(dlg.Rows()[0].texts[3], QStringLiteral("10.0000"));
        // The CSV report: every field quoted and followed by a comma.
        const QString csv = dir.filePath(QStringLiteral("list.csv"));
        ASSERT_TRUE(dlg.ExportTo(csv, true));
        const QList<QByteArray> lines = ReadAll(csv).split('\n');
        EXPECT_TRUE(lines[0].startsWith("\"Curve1\",\"Curve\",\"Log Body\",\"10.0000\",")) << lines[0].constData();
        EXPECT_TRUE(lines[0].endsWith("\",\r")) << lines[0].constData();
        const QString txt = dir.filePath(QStringLiteral("list.txt"));
        ASSERT_TRUE(dlg.ExportTo(txt, false));
        EXPECT_TRUE(ReadAll(txt).startsWith("Curve1\tCurve\tLog Body\t10.0000\t"));
        // Deleting a selected entity takes it out of the design and the
        // selection.
        form->Controller().SetActiveSectionIndex(dsBody);
        TldBase* first = form->Controller().view(dsBody)->entities().front();
        form->Controller().Select(first);
        gDesignSaved = true;
        dlg.List()->setCurrentItem(dlg.List()->topLevelItem(0)); // Curve1
        dlg.DeleteBTNClick();
        EXPECT_EQ(dlg.Rows().size(), 2u);
        EXPECT_FALSE(gDesignSaved);
        EXPECT_EQ(form->Controller().selection()->count(), 0);
        EXPECT_EQ(Count(dsBody), 1);
        EXPECT_EQ(gDesignList->count(), 2);
    }
}

TEST(EntityListReport, CsvDoublesEmbeddedQuotes)
{
    TEntityListRow row{nullptr, {QStringLiteral("say \"hi\""), QStringLiteral("Curve"), QStringLiteral("Log Body"),
                                 QStringLiteral("1.0000"), QStringLiteral("0.0000"), QStringLiteral("2.0000"),
                                 QStringLiteral("2.3438")}};
    EXPECT_EQ(EntityListReport({row}, true),
              QByteArray("\"say \"\"hi\"\"\",\"Curve\",\"Log Body\",\"1.0000\",\"0.0000\",\"2.0000\",\"2.3438\",\r\n"));
    EXPECT_EQ(CompareNumberText(QStringLiteral("10.0"), QStringLiteral("9.5")), 1);
    EXPECT_EQ(CompareNumberText(QStringLiteral("x"), QStringLiteral("-1")), 0);
}

// A design taken from a recovery copy is work no file holds: its tab names
// it by its own name as recovered, the design current for compiles stays
// the one it was (the designer's showing does not load that one over it),
// another end keeps it again as a new copy and the older copy goes, and
// its Save asks for a place outside the recovery folder; once saved there
// it is the current design and the copy is gone.
TEST_F(DesignerWindow, ARecoveredDesignIsWorkWithoutAFileUntilItIsSaved)
{
    savePath = dir.filePath(QStringLiteral("current.ldfx"));
    Click(14, dsBody, {100, 50});
    form->Save1Click();
    ASSERT_TRUE(gDesignSaved);
    const QString current = gLogSettings.FilesFormat;
    ASSERT_EQ(QFileInfo(current).fileName(), QStringLiteral("current.ldfx"));
    // The work: a design of two curves, kept when the program last ended.
    Click(14, dsBody, {200, 50});
    const QString other = dir.filePath(QStringLiteral("other.ldfx"));
    savePath = other;
    form->Saveas1Click();
    const QString copy = programend::RecoveryCopyName(QStringLiteral("Well 7.ldfx"), QStringLiteral(".ldfx"));
    ASSERT_TRUE(QFile::copy(other, copy));
    ASSERT_TRUE(form->OpenAsCurrentDesign(current));
    ASSERT_EQ(Count(dsBody), 1);

    ASSERT_TRUE(form->TakeRecoveredCopy(copy));
    EXPECT_EQ(Count(dsBody), 2);
    EXPECT_FALSE(gDesignSaved);
    EXPECT_EQ(form->TabCaption(), QStringLiteral("Design - Well 7.ldfx (recovered)"));
    EXPECT_EQ(gLogSettings.FilesFormat, current);
    form->TabActivated(true);
    OpenSettingsDesignInDesigner();
    EXPECT_EQ(Count(dsBody), 2) << "the current design was loaded over the recovered one";
    EXPECT_FALSE(gDesignSaved);

    QStringList kept;
    ASSERT_TRUE(form->KeepForRecovery(false, kept));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_NE(kept.front(), copy);
    EXPECT_TRUE(programend::InRecoveryFolder(kept.front()));
    EXPECT_FALSE(QFileInfo::exists(copy)) << "the older copy stayed";

    QString start;
    const QString saved = dir.filePath(QStringLiteral("saved/Well 7.ldfx"));
    QDir().mkpath(QFileInfo(saved).absolutePath());
    form->SaveDialog = [&](const QString& s) {
        start = s;
        return saved;
    };
    form->Save1Click();
    EXPECT_EQ(QFileInfo(start).fileName(), QStringLiteral("Well 7.ldfx"));
    EXPECT_FALSE(programend::InRecoveryFolder(start)) << start.toStdString();
    EXPECT_TRUE(gDesignSaved);
    EXPECT_EQ(gDesignFileName, saved);
    EXPECT_EQ(gLogSettings.FilesFormat, saved);
    EXPECT_EQ(form->TabCaption(), QStringLiteral("Design - Well 7.ldfx"));
    EXPECT_EQ(SavedEntities(saved), SavedEntities(other));
    EXPECT_FALSE(QFileInfo::exists(kept.front())) << "the copy stayed once the work was saved";
}

// The canvas decides a double click by the events' timestamps, however late
// the second press is handled; the double-click event after the second
// press does not open the setup again, one without its press does.
TEST_F(DesignerWindow, ADoubleClickOnTheCanvasIsTheInputsTime)
{
    Click(14, dsBody, {100, 50});
    TldBase* curve = Last(dsBody);
    int opened = 0;
    StubSetups([&](TldBase& e) {
        opened += &e == curve;
        return false;
    });
    form->Controller().pressClock = nullptr; // the events' own time
    const plat::Rect r = curve->GetContainerRect();
    const QPoint inside{(r.left + r.right) / 2, 100};
    TSectionCanvas* c = form->Canvas(dsBody);
    quint64 clock = 1000000;
    const auto send = [&](QEvent::Type type, quint64 time) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(inside), c->mapToGlobal(QPointF(inside)), Qt::LeftButton, held, Qt::NoModifier);
        e.setTimestamp(time);
        QApplication::sendEvent(c, &e);
    };
    test::ExpectDoubleClicksAct(test::DoubleClickCases(c, inside, clock, send), {}, opened);
}

TEST_F(DesignerWindow, ADoubleClickOpensTheSetupAndAClosedDialogLeavesTheSavedFlag)
{
    savePath = dir.filePath(QStringLiteral("fields.ldfx"));
    Click(14, dsBody, {100, 50});
    form->Saveas1Click();
    ASSERT_TRUE(gDesignSaved);
    const int undoBefore = int(form->UndoList().size());
    TldBase* curve = Last(dsBody);
    TldBase* opened = nullptr;
    StubSetups([&](TldBase& e) {
        opened = &e;
        return false; // closed without an Apply
    });
    std::int64_t now = 10000;
    form->Controller().pressClock = [&] { return now += 100; }; // presses 100 ms apart
    const plat::Rect r = curve->GetContainerRect();
    const QPoint inside{(r.left + r.right) / 2, 100};
    TSectionCanvas* c = form->Canvas(dsBody);
    c->Press(inside);
    c->Release(inside);
    c->Press(inside); // the second press in time: the entity's setup
    c->Release(inside);
    EXPECT_EQ(opened, curve);
    // Nothing applied: the design stays saved (the snapshot taken before
    // the dialog is the only trace).
    EXPECT_TRUE(gDesignSaved);
    EXPECT_LE(int(form->UndoList().size()), undoBefore + 1);
    // An applied dialog marks the design changed.
    StubSetups([](TldBase&) { return true; });
    now += 10000;
    c->Press(inside);
    c->Release(inside);
    c->Press(inside);
    c->Release(inside);
    EXPECT_FALSE(gDesignSaved);
}

TEST_F(DesignerWindow, DataTemplateAsksToSaveAndReportsAFailure)
{
    test::ScopedRecordingResponder answers;
    answers.answer = plat::ansNo;
    Click(4, dsHeader1, {10, 10}); // modified
    int made = 0;
    DataTemplateMaker() = [&] { return ++made == 1; };
    // The depth dialog confirmed as it stands.
    int depthDialogs = 0;
    DepthDialogRunner() = [&](TDepthDLG&) { return ++depthDialogs > 0; };
    form->CreateNewDataTemplate1Click();
    EXPECT_EQ(made, 1);
    ASSERT_FALSE(answers.messages.empty());
    EXPECT_TRUE(answers.messages.front().text.endsWith(QStringLiteral("Do you want to save before continuing?")));
    answers.messages.clear();
    form->CreateNewDataTemplate1Click(); // the second one fails
    ASSERT_FALSE(answers.messages.empty());
    EXPECT_EQ(answers.messages.back().text, QStringLiteral("ERROR - Unable to create the new data template."));
    EXPECT_EQ(depthDialogs, 2);
    // A cancelled depth dialog makes no template.
    DepthDialogRunner() = [](TDepthDLG&) { return false; };
    form->CreateNewDataTemplate1Click();
    EXPECT_EQ(made, 2);
    DataTemplateMaker() = nullptr;
    DepthDialogRunner() = nullptr;
}

TEST_F(DesignerWindow, ToolTextPlacementIsKeptAtClose)
{
    EXPECT_TRUE(form->ToolTextCentered());
    auto* list = form->findChild<QListWidget*>(QStringLiteral("HeaderLv"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->viewMode(), QListView::IconMode);
    EXPECT_EQ(list->count(), 11); // Select and the ten header/footer tools
    form->SetToolTextCentered(false);
    EXPECT_EQ(list->viewMode(), QListView::ListMode);
    form.reset();
    EXPECT_FALSE(gLogSettings.CordraftToolTextCentered);
    gLogSettings.CordraftToolTextCentered = true;
    form = std::make_unique<TCordraftFrm>();
}
