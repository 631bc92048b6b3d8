// The page window as a user meets it: started as the program starts it, with
// a user present (real dialogs open), driven with mouse and key events on the
// menu bar, the menus, the dialogs and the paint box, and with the wheel.
#include "PageFixtures.h"
#include "PictureFixtures.h"
#include "foundation/HelpPages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ui/ProgramEnd.h"
#include "foundation/ui/NumberFields.h"
#include "foundation/ui/Rulers.h"
#include "foundation/ui/WindowUtils.h"
#include "pagelayout/QWClipboard.h"
#include "pagelayout/LegendDlg.h"
#include "pagelayout/QWLegend.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWReportFrm.h"
#include "pagelayout/QWSetupDlg.h"
#include "pagelayout/QWTextObjects.h"
#include "pagelayout/RasterOptionsFrm.h"
#include "pagelayout/WorldOptionsFrm.h"
#include "platform/Folders.h"
#include "platform/Printers.h"
#include "platform/QPainterCanvas.h"
#include "platform/Registry.h"
#include "platform/SafeFile.h"
#include "platform/TerminationSignals.h"
#include "support/FileBytes.h"
#include "support/FileDialogInput.h"
#include "support/MenuKeyClashes.h"
#include "support/ModalDriver.h"
#include "support/PipeFeeder.h"
#include "support/PdfFilePrinter.h"
#include "support/PdfInfo.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleHints>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>

using namespace qw;

namespace {

template <class F>
bool WaitFor(F done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// A press and a release of a mouse button at a point of a widget.
void Click(QWidget* w, QPoint p)
{
    const QPointF g = w->mapToGlobal(QPointF(p));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
void Click(QWidget* w) { Click(w, w->rect().center()); }

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Selects the whole text of a field and types another, then Tab (or Return,
// which also presses the dialog's default button).
void Type(QWidget* field, const QString& text, bool enter = false)
{
    QWidget* win = field->window();
    win->activateWindow();
    WaitFor([win] { return QApplication::activeWindow() == win; }, 2000);
    field->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    Key(field, Qt::Key_A, Qt::ControlModifier);
    for (QChar c : text)
        Key(field, c.unicode() >= '0' && c.unicode() <= '9' ? Qt::Key_0 + (c.unicode() - '0') : Qt::Key_Period,
            Qt::NoModifier, QString(c));
    Key(field, enter ? Qt::Key_Return : Qt::Key_Tab);
    QApplication::processEvents();
}

QPushButton* ButtonOf(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        if (QPushButton* b = box->button(which))
            return b;
    return nullptr;
}

// Records every message, reports a user who is present, and answers with the
// message's default answer unless told otherwise.
struct UserAtTheWindow : test::RecordingResponder {
    bool interactive() const override { return true; }
};

struct WindowUserTest : ::testing::Test {
    void SetUp() override
    {
        pagetest::ResetDefaults();
        pagetest::UseBuildLibraries();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(40);
        plat::SetResponder(&user);
        keepFolder = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void Start(const QStringList& args = {})
    {
        window = StartPagenfold(args);
        ASSERT_TRUE(window);
        window->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (window) {
            user.answer = plat::ansNo; // closing drops what is left
            window->close();
        }
        window.reset();
        plat::SetResponder(nullptr);
        SetHelpOpener({});
        ClearObjectsClipboard();
        QDir::setCurrent(keepFolder);
    }

    // Opens a menu of the menu bar with the mouse and chooses an item (or an
    // item of one of its submenus) with the mouse.
    void Choose(const char* menuName, const char* actionName, const char* subMenu = nullptr)
    {
        QMenu* menu = window->MenuNamed(QString::fromLatin1(menuName));
        ASSERT_TRUE(menu) << menuName;
        QMenuBar* bar = window->menuBar();
        Click(bar, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); })) << menuName;
        if (subMenu) {
            QMenu* sub = window->findChild<QMenu*>(QString::fromLatin1(subMenu));
            ASSERT_TRUE(sub) << subMenu;
            Click(menu, menu->actionGeometry(sub->menuAction()).center());
            ASSERT_TRUE(WaitFor([sub] { return sub->isVisible(); })) << subMenu;
            menu = sub;
        }
        QAction* a = window->ActionNamed(QString::fromLatin1(actionName));
        ASSERT_TRUE(a) << actionName;
        ASSERT_TRUE(a->isEnabled()) << actionName;
        Click(menu, menu->actionGeometry(a).center());
        QApplication::processEvents();
    }

    void Mouse(QEvent::Type type, int x, int y)
    {
        QWidget* box = window->PaintBox();
        const QPointF local(x, y);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, box->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
        // The input's time: each event a second after the one before, never
        // a double click.
        static quint64 time = 1000000;
        e.setTimestamp(time += 1000);
        QApplication::sendEvent(box, &e);
    }
    void Drag(int x0, int y0, int x1, int y1)
    {
        QThread::msleep(60);
        Mouse(QEvent::MouseButtonPress, x0, y0);
        for (int k = 1; k <= 4; ++k)
            Mouse(QEvent::MouseMove, x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4);
        Mouse(QEvent::MouseButtonRelease, x1, y1);
    }
    // The rectangle tool's button, then a drag on the page.
    void DrawRectangle(int x0, int y0, int x1, int y1)
    {
        Click(window->ToolButton(taRectangle));
        Drag(x0, y0, x1, y1);
    }
    // Wheel notches on the paint box: 8 pixels each.
    void Wheel(int notches)
    {
        QWidget* box = window->PaintBox();
        for (int i = 0; i < std::abs(notches); ++i) {
            const QPointF p(50, 50);
            QWheelEvent e(p, box->mapToGlobal(p), QPoint(), QPoint(0, notches > 0 ? -120 : 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &e);
        }
        QApplication::processEvents();
    }

    // The file dialog that opens next gets a name typed into its name field
    // and its accept button pressed.
    void AnswerFileDialog(const QString& file)
    {
        test::WhenModalOpens<QFileDialog>([file](QFileDialog* d) {
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(edit);
            edit->setText(file);
            QPushButton* accept = ButtonOf(d, QDialogButtonBox::Open);
            if (!accept)
                accept = ButtonOf(d, QDialogButtonBox::Save);
            ASSERT_TRUE(accept);
            Click(accept);
        });
    }

    QStringList Texts(plat::MessageKind kind) const
    {
        QStringList t;
        for (const plat::Message& m : user.messages)
            if (m.kind == kind)
                t << m.text;
        return t;
    }
    QString All() const { return user.All(); }

    TQWPage& page() { return window->Page(); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QString keepFolder;
    UserAtTheWindow user;
    std::unique_ptr<TQWReportFrm> window;
};

// A page document of seven rectangles on one layer, written by the page.
QString WriteSevenRectangles(const QString& file)
{
    TQWPage p;
    p.Clear();
    p.Layers.Add(QStringLiteral("Layer 1"), 7, true);
    for (int i = 0; i < 7; ++i)
        pagetest::AddRect(p, 7, TRect{100 + 60 * i, 100, 150 + 60 * i, 200});
    EXPECT_TRUE(p.SaveToFile(file));
    return file;
}

// The position of the n-th occurrence (from 0) of a text in bytes.
qsizetype NthIndexOf(const QByteArray& bytes, const QByteArray& what, int n)
{
    qsizetype at = -1;
    for (int i = 0; i <= n; ++i) {
        at = bytes.indexOf(what, at + 1);
        if (at < 0)
            return -1;
    }
    return at;
}

} // namespace

// ---------------------------------------------------------------------------
// Page setup, the page-size rule and undo

TEST(PageSizeRule, PageSetupAndTheReaderAcceptTheSamePages)
{
    struct Case {
        TPageSizeRecord page;
        bool fine;
    };
    const Case cases[] = {
        {{300, 300, 2550, 3300, 75, 75}, true},
        {{600, 600, 5100, 6600, 0, 0}, true},          // no margins
        {{300, 300, 2550, 3300, 1274, 75}, true},      // a printable width of 2 dots
        {{300, 300, 2550, 3300, 1275, 75}, false},     // half the width: nothing printable
        {{300, 300, 2550, 3300, 2700, 75}, false},     // 9 inches on an 8.5 inch page
        {{300, 300, 2550, 3300, 75, 1650}, false},     // half the height
        {{300, 300, 2550, 3300, -1, 75}, false},       // a negative margin
        {{1, 1, 10000000, 10000000, 0, 0}, false},     // a sheet of 10,000,000 inches
        {{1, 1, 1000, 1000, 0, 0}, true},              // 1000 inches at 1 dpi
        {{300, 300, 300001, 3300, 0, 0}, false},       // more than 1000 inches wide
        {{0, 300, 2550, 3300, 75, 75}, false},         // no resolution
        {{100001, 300, 2550, 3300, 75, 75}, false},
        {{300, 300, 0, 3300, 0, 75}, false},           // no width
    };
    QTemporaryDir dir;
    test::ScopedRecordingResponder rec;
    for (const Case& c : cases) {
        const TPageSizeRecord& p = c.page;
        const QString where = QStringLiteral("%1 %2 %3 %4 %5 %6").arg(p.xDpi).arg(p.yDpi).arg(p.width).arg(p.height).arg(p.left).arg(p.top);
        EXPECT_EQ(PageSizeProblem(p).isEmpty(), c.fine) << where.toStdString();
        // The page setup dialog's OK.
        TPageSetupDlg dlg;
        dlg.XRes = p.xDpi;
        dlg.YRes = p.yDpi;
        dlg.PageWidth = p.width;
        dlg.PageHeight = p.height;
        dlg.HorzOffset = p.left;
        dlg.VertOffset = p.top;
        dlg.ShowValues();
        // What the fields hold is what OK takes: only pages the fields can
        // show go through the dialog.
        dlg.TakeFields();
        if (dlg.XRes == p.xDpi && dlg.PageWidth == p.width && dlg.HorzOffset == p.left && dlg.VertOffset == p.top &&
            dlg.PageHeight == p.height) {
            rec.messages.clear();
            dlg.show();
            dlg.accept();
            EXPECT_EQ(dlg.result() == QDialog::Accepted, c.fine) << where.toStdString();
            EXPECT_EQ(rec.messages.empty(), c.fine) << where.toStdString();
            dlg.hide();
        }
        // The reader.
        TQWPage writer;
        writer.Clear();
        QByteArray bytes = writer.DocumentBytes();
        QByteArray raw;
        TQWWriter w(raw);
        w.WritePageSize(p);
        const qsizetype at = bytes.indexOf("PAGESIZE") + 8;
        bytes.replace(at, kPageSizeBytes, raw);
        const QString file = dir.filePath(QStringLiteral("page.qw6"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        TQWPage reader;
        rec.messages.clear();
        EXPECT_EQ(reader.LoadFromFile(file, false), c.fine) << where.toStdString();
        pagetest::ResetDefaults();
    }
}

// Each item of a menu of the page window has a key of its own: no two
// shown items of one menu (the menu bar, its menus and submenus, the
// popups the window owns, as built at run time) mark the same letter.
TEST_F(WindowUserTest, EveryItemOfAMenuHasAKeyOfItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    int menus = 0;
    const QStringList clashes = test::MenuKeyClashes(window.get(), QStringLiteral("page window"), &menus);
    EXPECT_GT(menus, 5);
    EXPECT_TRUE(clashes.isEmpty()) << "items of one menu that share their key (it then chooses none of them):\n"
                                   << clashes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WindowUserTest, PageSetupRefusesAMarginThatLeavesNothingToPrint)
{
    Start();
    const TPageSettings before = DrawDefaults().Page;
    bool stayedOpen = false;
    test::WhenModalOpens<TPageSetupDlg>([&](TPageSetupDlg* d) {
        Type(d->Horizontal, QStringLiteral("9"));
        EXPECT_TRUE(d->PrintableWidth->text().startsWith(QLatin1Char('-'))) << d->PrintableWidth->text().toStdString();
        Click(ButtonOf(d, QDialogButtonBox::Ok));
        stayedOpen = d->isVisible();
        Click(ButtonOf(d, QDialogButtonBox::Cancel));
    });
    Choose("File1", "PrintSetup1");
    EXPECT_TRUE(stayedOpen);
    // A refusal of what was typed is a warning with OK, never the error box
    // whose Cancel ends the program.
    EXPECT_TRUE(Texts(plat::MessageKind::Error).isEmpty()) << All().toStdString();
    const QStringList errors = Texts(plat::MessageKind::Warning);
    ASSERT_EQ(errors.size(), 1) << All().toStdString();
    EXPECT_EQ(user.messages.back().buttons, unsigned(plat::ansOk));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("horizontal margin"))) << errors[0].toStdString();
    EXPECT_EQ(DrawDefaults().Page.Left, before.Left);
    EXPECT_FALSE(window->Modified());
    // Documents saved afterwards open again.
    DrawRectangle(100, 100, 200, 200);
    const QString doc = path("after setup.qw6");
    ASSERT_TRUE(page().SaveToFile(doc));
    TQWPage again;
    again.Clear();
    EXPECT_TRUE(again.LoadFromFile(doc, false)) << again.LastError().toStdString();
    EXPECT_EQ(again.Objects.Count(), 1);
}

// File > Export > Bitmap: a whole-number field given "96,5" shows it as
// typed, red, and OK (clicked or given with Enter) is refused naming the
// field: never a picture of 965 dpi. A number beyond the field's bounds is
// refused the same way, naming them, never held to the bound.
TEST_F(WindowUserTest, ExportBitmapRefusesAResolutionItCannotTake)
{
    Start();
    struct Typed {
        const char* text;
        const char* says; // what the message holds besides the field's name
    };
    const Typed cases[] = {{"96,5", "\"96,5\" is not a whole number"}, {"20000", "from 0 to 10000"}};
    std::vector<QString> shown, afterOk;
    std::vector<bool> openAfterClick, openAfterEnter;
    test::WhenModalOpens<TBitmapOptionsFrm>([&](TBitmapOptionsFrm* d) {
        d->activateWindow();
        WaitFor([d] { return QApplication::activeWindow() == d; }, 2000);
        for (const Typed& c : cases) {
            d->Resolution->setFocus(Qt::TabFocusReason);
            QTest::keyClick(d->Resolution, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d->Resolution, QString::fromLatin1(c.text));
            shown.push_back(d->Resolution->text());
            QPushButton* ok = ButtonOf(d, QDialogButtonBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
            openAfterClick.push_back(d->isVisible());
            afterOk.push_back(d->Resolution->text());
            d->Resolution->setFocus(Qt::TabFocusReason);
            QTest::keyClick(d->Resolution, Qt::Key_Return);
            openAfterEnter.push_back(d->isVisible());
        }
        Click(ButtonOf(d, QDialogButtonBox::Cancel));
    });
    Choose("File1", "Bitmap1", "Export1");
    ASSERT_EQ(shown.size(), std::size(cases));
    ASSERT_EQ(user.messages.size(), 2 * std::size(cases)) << All().toStdString();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(shown[i], QString::fromLatin1(cases[i].text));
        EXPECT_EQ(afterOk[i], QString::fromLatin1(cases[i].text));
        EXPECT_TRUE(openAfterClick[i]);
        EXPECT_TRUE(openAfterEnter[i]);
        for (size_t m : {2 * i, 2 * i + 1}) {
            const QString text = user.messages[m].text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("Resolution (dpi): "))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromLatin1(cases[i].says))) << text.toStdString();
        }
    }
}

// File > Export > Bitmap, JPEG and PNG of a saved document: each File Name
// field takes a name typed with the keys, and a name without a folder is
// written beside the document, never in the folder the program runs in.
TEST_F(WindowUserTest, PictureExportsWriteATypedNameBesideTheDocument)
{
    const QString docs = path("docs");
    ASSERT_TRUE(QDir().mkpath(docs));
    const QString doc = docs + QStringLiteral("/report.qw6");
    Start();
    DrawRectangle(100, 100, 200, 200);
    ASSERT_TRUE(page().SaveToFile(doc));
    user.answer = plat::ansNo; // the drawing is not kept
    AnswerFileDialog(doc);
    Choose("File1", "Open1");
    user.answer.reset();
    ASSERT_TRUE(window->windowTitle().contains(QStringLiteral("report"))) << window->windowTitle().toStdString();
    struct Case {
        const char* action;
        const char* typed;
    } cases[] = {{"Bitmap1", "typed.bmp"}, {"JPEG1", "typed.jpg"}, {"PNG1", "typed.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        user.messages.clear();
        QString shown;
        test::WhenModalOpens<QDialog>([&](QDialog* d) {
            d->activateWindow();
            WaitFor([d] { return QApplication::activeWindow() == d; }, 2000);
            QLineEdit* field = nullptr;
            if (auto* b = dynamic_cast<TBitmapOptionsFrm*>(d))
                field = b->FileName;
            else
                for (QLineEdit* e : d->findChildren<QLineEdit*>())
                    if (!field && !qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
                        field = e;
            ASSERT_NE(field, nullptr);
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, QString::fromLatin1(c.typed));
            shown = field->text();
            Click(ButtonOf(d, QDialogButtonBox::Ok));
            if (d->isVisible())
                Click(ButtonOf(d, QDialogButtonBox::Cancel));
        });
        Choose("File1", c.action, "Export1");
        ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }));
        EXPECT_EQ(shown, QString::fromLatin1(c.typed)) << "the field took no typing";
        EXPECT_TRUE(QFileInfo(docs + QLatin1Char('/') + QString::fromLatin1(c.typed)).isFile()) << All().toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(c.typed))) << "written in the folder the program runs in";
    }
}

// Page Setup in centimetres, typed with the keys: a decimal comma is the
// decimal point (never a group separator: 21,5 is not 215), a letter is
// refused visibly, and a margin the page cannot take is refused in a
// warning with OK that gives its lengths in centimetres.
TEST_F(WindowUserTest, PageSetupTakesADecimalCommaAndRefusesInThePagesUnits)
{
    Start();
    const auto typeKeys = [](QWidget* field, const char* text) {
        field->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromLatin1(text));
    };
    bool refusedShown = false;
    QString widthShown;
    test::WhenModalOpens<TPageSetupDlg>([&](TPageSetupDlg* d) {
        d->activateWindow();
        WaitFor([d] { return QApplication::activeWindow() == d; }, 2000);
        Click(d->Centimetres);
        typeKeys(d->Width, "21,5");
        widthShown = d->Width->text();
        typeKeys(d->Horizontal, "1x");
        refusedShown = InputRefused(d->Horizontal) &&
                       d->Horizontal->palette().color(QPalette::Text) == QColor(Qt::red);
        QTest::keyClick(d->Horizontal, Qt::Key_Tab);
        Click(ButtonOf(d, QDialogButtonBox::Ok));
    });
    Choose("File1", "PrintSetup1");
    EXPECT_EQ(widthShown, QStringLiteral("21.5"));
    EXPECT_TRUE(refusedShown);
    EXPECT_TRUE(user.messages.empty()) << All().toStdString();
    EXPECT_EQ(page().Sheet.width(), std::lround(21.5 * page().PageXResolution / 2.54));
    EXPECT_EQ(DrawDefaults().Page.Left, std::lround(1.0 * page().PageXResolution / 2.54));

    // A margin of 15 cm on a page 21.5 cm wide.
    bool stayedOpen = false;
    test::WhenModalOpens<TPageSetupDlg>([&](TPageSetupDlg* d) {
        d->activateWindow();
        WaitFor([d] { return QApplication::activeWindow() == d; }, 2000);
        EXPECT_TRUE(d->Centimetres->isChecked());
        typeKeys(d->Horizontal, "15");
        QTest::keyClick(d->Horizontal, Qt::Key_Tab);
        Click(ButtonOf(d, QDialogButtonBox::Ok));
        stayedOpen = d->isVisible();
        Click(ButtonOf(d, QDialogButtonBox::Cancel));
    });
    Choose("File1", "PrintSetup1");
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(user.messages.size(), 1u) << All().toStdString();
    const plat::Message& m = user.messages[0];
    EXPECT_EQ(m.kind, plat::MessageKind::Warning);
    EXPECT_EQ(m.buttons, unsigned(plat::ansOk));
    EXPECT_TRUE(m.text.contains(QStringLiteral("(15.00 cm)"))) << m.text.toStdString();
    EXPECT_TRUE(m.text.contains(QStringLiteral("(21.50 cm)"))) << m.text.toStdString();
    EXPECT_FALSE(m.text.contains(QStringLiteral("inch"))) << m.text.toStdString();
    EXPECT_EQ(page().Sheet.width(), std::lround(21.5 * page().PageXResolution / 2.54));
}

// Page Setup typed with the keys: a field emptied, a minus in a length that
// cannot be negative and an exponent are kept as typed when the field is
// left with Tab, and OK is refused with a message naming the field; the
// dialog stays open and Cancel leaves the page as it was.
TEST_F(WindowUserTest, PageSetupRefusesAnEmptiedFieldAMinusAndAnExponentByName)
{
    Start();
    const auto sheet = page().Sheet;
    const struct {
        const char* what;
        TRealSpinBox* TPageSetupDlg::*field;
        const char* typed;
        const char* caption;
        const char* says;
    } cases[] = {
        {"emptied", &TPageSetupDlg::Width, "", "Width", "empty"},
        {"minus", &TPageSetupDlg::Height, "-5", "Height", "-5 is beyond"},
        {"exponent", &TPageSetupDlg::Width, "1e4", "Width", "1e4 is beyond"},
        {"margin emptied", &TPageSetupDlg::Vertical, "", "Vertical", "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        user.messages.clear();
        bool stayedOpen = false;
        QString shownAfterTab, shownAfterOk;
        test::WhenModalOpens<TPageSetupDlg>([&](TPageSetupDlg* d) {
            d->activateWindow();
            WaitFor([d] { return QApplication::activeWindow() == d; }, 2000);
            TRealSpinBox* field = d->*c.field;
            field->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, QString::fromLatin1(c.typed));
            QTest::keyClick(field, Qt::Key_Tab);
            shownAfterTab = field->text();
            Click(ButtonOf(d, QDialogButtonBox::Ok));
            stayedOpen = d->isVisible();
            shownAfterOk = field->text();
            Click(ButtonOf(d, QDialogButtonBox::Cancel));
        });
        Choose("File1", "PrintSetup1");
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(shownAfterTab, QString::fromLatin1(c.typed));
        EXPECT_EQ(shownAfterOk, QString::fromLatin1(c.typed));
        ASSERT_EQ(user.messages.size(), 1u) << All().toStdString();
        const QString m = user.messages[0].text;
        EXPECT_TRUE(m.startsWith(QString::fromLatin1(c.caption) + QStringLiteral(": "))) << m.toStdString();
        EXPECT_TRUE(m.contains(QString::fromLatin1(c.says))) << m.toStdString();
        EXPECT_EQ(page().Sheet, sheet);
    }
}

// World Options, reached by drawing a world picture on the page and typed
// into with the keys: naming a world file that cannot be read shows nothing
// while the name is typed; Auto Scale and Apply then say why, in a warning
// with OK. A readable world file sets the scale silently as it is typed.
TEST_F(WindowUserTest, WorldOptionsAutoScaleIsSilentWhileTypingAndReportsOnTheButtons)
{
    const QString pic = path("core.png");
    ASSERT_TRUE(QImage(400, 200, QImage::Format_RGB32).save(pic));
    const QString bad = path("bad.tfw");
    const QString good = path("good.tfw");
    testsupport::WriteBytes(bad, "1\n0\n0\n-1\n1000\n");
    testsupport::WriteBytes(good, "1\n0\n0\n-1\n1000\n5000\n");
    Start();
    std::size_t whileTyping = 99, afterAutoScale = 99, afterApply = 99, afterGood = 99;
    double scale = 0;
    test::WhenModalOpens<TWorldOptionsFrm>([&](TWorldOptionsFrm* d) {
        Click(d->Link);
        d->PictureEdit->setFocus();
        QTest::keyClicks(d->PictureEdit, pic);
        d->WorldEdit->setFocus();
        QTest::keyClicks(d->WorldEdit, bad);
        whileTyping = user.messages.size();
        Click(d->AutoScaleButton);
        afterAutoScale = user.messages.size();
        Click(d->ApplyButton);
        afterApply = user.messages.size();
        d->WorldEdit->setFocus();
        QTest::keyClick(d->WorldEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d->WorldEdit, good);
        afterGood = user.messages.size();
        scale = d->ScaleEdit->value();
        Click(d->ApplyButton);
        Click(d->CancelButton);
    });
    Click(window->ToolButton(taWorldRaster));
    Drag(100, 100, 300, 300);
    EXPECT_EQ(whileTyping, 0u) << All().toStdString();
    EXPECT_EQ(afterAutoScale, 1u) << All().toStdString();
    EXPECT_EQ(afterApply, 2u) << All().toStdString();
    EXPECT_EQ(afterGood, 2u) << All().toStdString();
    ASSERT_GE(user.messages.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(user.messages[i].kind, plat::MessageKind::Warning);
        EXPECT_EQ(user.messages[i].buttons, unsigned(plat::ansOk));
        EXPECT_TRUE(user.messages[i].text.contains(bad)) << user.messages[i].text.toStdString();
    }
    EXPECT_GT(scale, 1.0); // 400 world units over the object's width
    EXPECT_EQ(user.messages.size(), 2u) << All().toStdString();
}

// World Options take the picture's size from its header as the names are
// typed and on Auto Scale: a picture whose rows are cut short (its header
// whole) gives the same scale as the whole picture, without a word; the
// picture is not decoded for its size.
TEST_F(WindowUserTest, WorldOptionsTakeThePicturesSizeFromItsHeader)
{
    QImage noise(300, 200, QImage::Format_RGB32);
    QRandomGenerator g(3);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb(g.bounded(256), g.bounded(256), g.bounded(256)));
    const QString whole = path("whole map.png");
    ASSERT_TRUE(noise.save(whole));
    const QByteArray png = testsupport::ReadBytes(whole);
    const QString cut = path("cut map.png");
    testsupport::WriteBytes(cut, png.left(png.size() / 2));
    const QString world = path("map.pgw");
    testsupport::WriteBytes(world, "1\n0\n0\n-1\n1000\n5000\n");
    Start();
    std::size_t afterAutoScale = 99;
    double cutScale = 0, wholeScale = 0;
    test::WhenModalOpens<TWorldOptionsFrm>([&](TWorldOptionsFrm* d) {
        Click(d->Link);
        d->PictureEdit->setFocus();
        QTest::keyClicks(d->PictureEdit, cut);
        d->WorldEdit->setFocus();
        QTest::keyClicks(d->WorldEdit, world);
        Click(d->AutoScaleButton);
        afterAutoScale = user.messages.size();
        cutScale = d->ScaleEdit->value();
        d->ScaleEdit->setValue(1);
        d->PictureEdit->setFocus();
        QTest::keyClick(d->PictureEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d->PictureEdit, whole);
        wholeScale = d->ScaleEdit->value();
        Click(d->CancelButton);
    });
    Click(window->ToolButton(taWorldRaster));
    Drag(100, 100, 300, 300);
    EXPECT_EQ(afterAutoScale, 0u) << All().toStdString();
    EXPECT_GT(wholeScale, 1.0); // 300 world units over the object's width
    EXPECT_DOUBLE_EQ(cutScale, wholeScale);
}

// A picture, world file or legend table named without a folder in Raster
// Options, World Options or a legend's dialog, typed into its field or typed
// into the file dialog the "..." button opens, is the file beside the page's
// document: the dialog starts there, and a file of the same name in the
// folder the program runs in is another file that never stands in for it.
TEST_F(WindowUserTest, FileNamesWithoutAFolderInOptionsDialogsAreTheFilesBesideTheDocument)
{
    const QString docs = path("docs");
    ASSERT_TRUE(QDir().mkpath(docs));
    QImage own(40, 20, QImage::Format_RGB32), decoy(10, 10, QImage::Format_RGB32);
    own.fill(Qt::darkGreen);
    decoy.fill(Qt::red);
    ASSERT_TRUE(own.save(docs + QStringLiteral("/map.png")));
    testsupport::WriteBytes(docs + QStringLiteral("/map.tfw"), "1\n0\n0\n-1\n1000\n5000\n");
    testsupport::WriteBytes(docs + QStringLiteral("/colours.tab"), "255\tRed\r\n65280\tGreen\r\n");
    // The decoys, in the folder the program runs in.
    ASSERT_EQ(QDir::currentPath(), QDir(dir.path()).absolutePath());
    ASSERT_TRUE(decoy.save(path("map.png")));
    testsupport::WriteBytes(path("map.tfw"), "2\n0\n0\n-2\n0\n0\n");
    testsupport::WriteBytes(path("colours.tab"), "16711680\tBlue\r\n");
    const QString doc = docs + QStringLiteral("/page.qw6");
    {
        TQWPage empty;
        empty.Clear();
        ASSERT_TRUE(empty.SaveToFile(doc));
    }
    Start({doc});
    enum class Dialog { Raster, World, Legend };
    struct Case {
        const char* name;
        Dialog dialog;
        bool chosen; // in the file dialog, else typed into the field
    };
    const Case cases[] = {{"Raster Options, typed", Dialog::Raster, false},
                          {"Raster Options, the file dialog", Dialog::Raster, true},
                          {"World Options, typed", Dialog::World, false},
                          {"World Options, the file dialogs", Dialog::World, true},
                          {"a colour legend, typed", Dialog::Legend, false},
                          {"a colour legend, the file dialog", Dialog::Legend, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user.messages.clear();
        const int before = page().Objects.Count();
        QStringList startedIn;
        // The name alone, typed where the user types it.
        const auto nameIn = [&](QLineEdit* field, QPushButton* browse, const QString& name) {
            if (c.chosen) {
                test::WhenModalOpens<QFileDialog>([&startedIn, name](QFileDialog* f) {
                    startedIn << f->directory().absolutePath();
                    test::ChooseInFileDialog(f, QString(), name);
                });
                QTest::mouseClick(browse, Qt::LeftButton);
            } else {
                field->setFocus();
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, name);
            }
        };
        switch (c.dialog) {
        case Dialog::World:
            test::WhenModalOpens<TWorldOptionsFrm>([&](TWorldOptionsFrm* d) {
                Click(d->Link);
                QList<QPushButton*> browse;
                for (QPushButton* b : d->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("..."))
                        browse << b;
                ASSERT_EQ(browse.size(), 2);
                nameIn(d->PictureEdit, browse[0], QStringLiteral("map.png"));
                nameIn(d->WorldEdit, browse[1], QStringLiteral("map.tfw"));
                Click(d->ApplyButton);
                Click(d->CancelButton);
            });
            Click(window->ToolButton(taWorldRaster));
            break;
        case Dialog::Raster:
            test::WhenModalOpens<TRasterOptionsFrm>([&](TRasterOptionsFrm* d) {
                QTest::mouseClick(d->Link, Qt::LeftButton);
                nameIn(d->FileEdit, d->BrowseButton, QStringLiteral("map.png"));
                QTest::mouseClick(d->ApplyButton, Qt::LeftButton);
                QTest::mouseClick(d->CloseButton, Qt::LeftButton);
            });
            Click(window->ToolButton(taRaster));
            break;
        case Dialog::Legend:
            test::WhenModalOpens<TLegendDlg>([&](TLegendDlg* d) {
                Click(d->Link);
                nameIn(d->FileEdit, d->BrowseBtn, QStringLiteral("colours.tab"));
                Click(d->ApplyBtn);
                Click(d->CloseBtn);
            });
            Click(window->ToolButton(taColorLegend));
            break;
        }
        Drag(100, 100, 300, 250);
        test::DropPendingModalActions();
        for (const QString& folder : startedIn)
            EXPECT_EQ(folder.toStdString(), QDir(docs).absolutePath().toStdString());
        EXPECT_EQ(startedIn.size(), !c.chosen ? 0 : c.dialog == Dialog::World ? 2 : 1);
        ASSERT_EQ(page().Objects.Count(), before + 1) << All().toStdString();
        TQWGObject* o = page().Objects.GetItem(before);
        if (c.dialog == Dialog::Legend) {
            auto* legend = dynamic_cast<TQWLegend*>(o);
            ASSERT_NE(legend, nullptr);
            EXPECT_EQ(legend->FileName.toStdString(), (docs + QStringLiteral("/colours.tab")).toStdString());
        } else {
            auto* r = dynamic_cast<TQWRaster*>(o);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->PictureName.toStdString(), (docs + QStringLiteral("/map.png")).toStdString());
        }
        if (c.dialog == Dialog::World) {
            auto* w = dynamic_cast<TQWWorldRaster*>(o);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->WorldName.toStdString(), (docs + QStringLiteral("/map.tfw")).toStdString());
        }
        EXPECT_TRUE(user.messages.empty()) << All().toStdString();
    }
}

TEST_F(WindowUserTest, AStoredPageNoDocumentCouldHoldIsNotUsed)
{
    // A store written by a version that let a 9 inch margin through.
    {
        plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(kRegistryKey));
        reg.WriteInteger(QStringLiteral("Page"), QStringLiteral("Page Left"), 2700);
        reg.WriteInteger(QStringLiteral("Page"), QStringLiteral("Page Right"), -150);
    }
    Start();
    EXPECT_TRUE(PageSizeProblem(DrawDefaults().Page).isEmpty());
    EXPECT_GT(page().Printable.width(), 0);
    DrawRectangle(100, 100, 200, 200);
    const QString doc = path("saved.qw6");
    ASSERT_TRUE(page().SaveToFile(doc));
    TQWPage again;
    again.Clear();
    EXPECT_TRUE(again.LoadFromFile(doc, false)) << again.LastError().toStdString();
}

TEST_F(WindowUserTest, PageSetupChangesMarkTheDocumentAndUndoTakesThemBack)
{
    Start();
    const int width = page().Sheet.width();
    test::WhenModalOpens<TPageSetupDlg>([&](TPageSetupDlg* d) {
        Type(d->Width, QStringLiteral("11"));
        Type(d->Height, QStringLiteral("8.5"));
        Click(ButtonOf(d, QDialogButtonBox::Ok));
    });
    Choose("File1", "PrintSetup1");
    EXPECT_EQ(page().Sheet.width(), MulDivClamped(11, page().PageXResolution, 1));
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(window->StatusText(4), QStringLiteral("MODIFIED"));
    // Undo gives the page back as it was.
    Choose("Edit1", "Undo1");
    EXPECT_EQ(page().Sheet.width(), width);
    EXPECT_EQ(window->PaintBox()->width(), MulDivClamped(96, width, page().PageXResolution));
    // Closing asks before the change is lost.
    user.messages.clear();
    user.answer = plat::ansCancel;
    EXPECT_FALSE(window->close());
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, QStringLiteral("Do you want to save the current changes?"));
}

TEST_F(WindowUserTest, AnUnreadableSnapshotLeavesThePageAsItIs)
{
    Start();
    DrawRectangle(100, 100, 200, 200);
    DrawRectangle(300, 100, 400, 200);
    ASSERT_EQ(page().Objects.Count(), 2);
    ASSERT_EQ(window->Undo().Count(), 2);
    // The newest snapshot holds a page no document may hold.
    const QString snapshot = window->Undo().Folder + window->Undo().Names.front();
    QByteArray bytes = testsupport::ReadBytes(snapshot);
    const qsizetype at = bytes.indexOf("PAGESIZE") + 8;
    QByteArray raw;
    TQWWriter w(raw);
    w.WritePageSize(TPageSizeRecord{300, 300, 2550, 3300, 2700, 75});
    bytes.replace(at, kPageSizeBytes, raw);
    QFile f(snapshot);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    user.messages.clear();
    Choose("Edit1", "Undo1");
    EXPECT_EQ(page().Objects.Count(), 2) << "the page is kept";
    EXPECT_EQ(page().Layers.Count(), 1);
    EXPECT_EQ(window->LayerList()->topLevelItemCount(), 1);
    // The snapshot that cannot be read is named in a warning.
    ASSERT_FALSE(Texts(plat::MessageKind::Warning).isEmpty());
    EXPECT_TRUE(Texts(plat::MessageKind::Warning).front().contains(snapshot)) << All().toStdString();
    // The older snapshot (the page before the first rectangle) still comes
    // back.
    Choose("Edit1", "Undo1");
    EXPECT_EQ(page().Objects.Count(), 0);
    EXPECT_EQ(page().Layers.Count(), 1);
}

// ---------------------------------------------------------------------------
// Undo snapshots

TEST_F(WindowUserTest, SnapshotsOfAnOlderEditionNeverAsk)
{
    // A document of the older edition (its header names it).
    const QString doc = WriteSevenRectangles(path("older.qwr"));
    QByteArray bytes = testsupport::ReadBytes(doc);
    bytes.replace(1, 7, QByteArray(kOlderIdentifier));
    {
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    Start();
    user.answer = plat::ansYes; // read it
    AnswerFileDialog(doc);
    Choose("File1", "Open1");
    ASSERT_EQ(page().Objects.Count(), 7) << All().toStdString();
    user.answer.reset();
    user.messages.clear();
    // Changes take snapshots without a word.
    DrawRectangle(100, 400, 200, 500);
    DrawRectangle(300, 400, 400, 500);
    Click(window->ToolButton(taSelect));
    Drag(120, 420, 140, 440);
    EXPECT_TRUE(user.messages.empty()) << All().toStdString();
    EXPECT_GE(window->Undo().Count(), 2);
    // The user's Save asks once; Cancel there is the user's answer, and no
    // box says afterwards that the file could not be saved.
    user.answer = plat::ansCancel;
    Choose("File1", "Save1");
    EXPECT_EQ(user.messages.size(), 1u) << All().toStdString();
    const QStringList warnings = Texts(plat::MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1) << All().toStdString();
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("This file is not in the current format.")));
}

TEST_F(WindowUserTest, AnUndoFolderThatCannotBeWrittenIsNamedOnce)
{
    Start();
    // The undo folder is taken by a file.
    const QString folder = window->Undo().Folder;
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const QString blocked = folder.chopped(1);
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    DrawRectangle(100, 100, 200, 200);
    DrawRectangle(300, 100, 400, 200);
    Click(window->ToolButton(taSelect));
    Drag(120, 120, 140, 160);
    const QStringList errors = Texts(plat::MessageKind::Warning);
    ASSERT_EQ(errors.size(), 1) << All().toStdString();
    EXPECT_TRUE(errors[0].contains(QDir::toNativeSeparators(folder))) << errors[0].toStdString();
    EXPECT_EQ(window->StatusText(5), QStringLiteral("Undo OFF"));
    EXPECT_EQ(page().Objects.Count(), 2) << "the work goes on";
    QFile::remove(blocked);
    QDir().mkpath(folder);
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(WindowUserTest, AFailedSaveAsSaysSoOnceNamingTheFile)
{
    Start();
    DrawRectangle(100, 100, 200, 200);
    // A folder where no file can be made.
    const QString target = QStringLiteral("/proc/page window test.qw6");
    AnswerFileDialog(target);
    Choose("File1", "SaveAs1");
    const QStringList errors = Texts(plat::MessageKind::Warning);
    ASSERT_EQ(errors.size(), 1) << All().toStdString();
    EXPECT_TRUE(errors[0].contains(target)) << errors[0].toStdString();
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(window->DocumentName(), QStringLiteral("UNKNOWN"));
}

// A page opened from a read-only file is not saved over it, whoever runs the
// program: Save says so once, naming the file, and the file keeps its bytes,
// its inode and its mode.
TEST_F(WindowUserTest, SavingAReadOnlyPageIsRefusedAndTheFileKept)
{
    const QString doc = WriteSevenRectangles(path("locked.qw6"));
    ASSERT_EQ(::chmod(QFile::encodeName(doc).constData(), 0444), 0);
    const QByteArray before = testsupport::ReadBytes(doc);
    const auto inode = testsupport::InodeOf(doc);
    Start();
    AnswerFileDialog(doc);
    Choose("File1", "Open1");
    ASSERT_EQ(window->DocumentName(), doc);
    DrawRectangle(300, 100, 400, 200);
    user.messages.clear();
    Choose("File1", "Save1");
    const QStringList errors = Texts(plat::MessageKind::Warning);
    ASSERT_EQ(errors.size(), 1) << All().toStdString();
    EXPECT_TRUE(errors[0].contains(doc)) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("read-only"))) << errors[0].toStdString();
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(testsupport::ReadBytes(doc), before);
    EXPECT_EQ(testsupport::InodeOf(doc), inode);
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(doc).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// ---------------------------------------------------------------------------
// Damaged documents

TEST_F(WindowUserTest, ADamagedObjectIsLeftOutAndTheOthersKept)
{
    const QString doc = WriteSevenRectangles(path("seven.qw6"));
    QByteArray bytes = testsupport::ReadBytes(doc);
    // The first object's PEN key loses a letter.
    const qsizetype pen = NthIndexOf(bytes, "PEN", 0);
    ASSERT_GT(pen, 0);
    bytes[pen + 2] = 'X';
    const QString damaged = path("damaged.qw6");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Start();
    AnswerFileDialog(damaged);
    Choose("File1", "Open1");
    EXPECT_EQ(page().Objects.Count(), 6);
    EXPECT_EQ(page().Objects.GetItem(0)->Bounds.left, 160) << "the first object is the one left out";
    const QStringList warnings = Texts(plat::MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1) << All().toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("object 1 (ID=4, rectangle)"))) << warnings[0].toStdString();
    EXPECT_FALSE(warnings[0].contains(QStringLiteral("object 2"))) << warnings[0].toStdString();
    EXPECT_EQ(window->DocumentName(), damaged);

    // Two objects damaged: both are named.
    QByteArray two = testsupport::ReadBytes(doc);
    const qsizetype third = NthIndexOf(two, "PEN", 2), sixth = NthIndexOf(two, "PEN", 5);
    two[third + 2] = 'X';
    two[sixth + 2] = 'X';
    const QString twice = path("twice.qw6");
    {
        QFile f(twice);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(two);
    }
    user.messages.clear();
    AnswerFileDialog(twice);
    Choose("File1", "Open1");
    EXPECT_EQ(page().Objects.Count(), 5);
    const QStringList named = Texts(plat::MessageKind::Warning);
    ASSERT_EQ(named.size(), 1) << All().toStdString();
    EXPECT_TRUE(named[0].contains(QStringLiteral("object 3 ("))) << named[0].toStdString();
    EXPECT_TRUE(named[0].contains(QStringLiteral("object 6 ("))) << named[0].toStdString();
}

// A page script that names a damaged picture, the file the program is
// started on, or the damaged picture itself as that file: the picture is
// named once, while a user reads the message and however often the page is
// drawn afterwards.
TEST_F(WindowUserTest, ADamagedPictureOfTheStartScriptIsNamedOnce)
{
    const QByteArray png = plat::WritePng(pagetest::TwoColourPicture(300, 200), plat::PngOptions{});
    const QByteArray jpeg = plat::WriteJpeg(pagetest::TwoColourPicture(300, 200), 90);
    const QByteArray bigPng = plat::WritePng(pagetest::TwoColourPicture(3000, 2000), plat::PngOptions{});
    const QByteArray bigBmp = plat::WriteBmp(pagetest::TwoColourPicture(3000, 2000), 6);
    const QByteArray tif = plat::WriteTiff(pagetest::TwoColourPicture(300, 200), 1, 5);
    struct Case {
        const char* picture;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cut.png", png.left(png.size() / 2)},
        {"cut.jpg", jpeg.left(jpeg.size() / 3) + QByteArray("\xFF\xD9", 2)},
        {"bigcut.png", bigPng.left(bigPng.size() / 2)},
        {"bigcut.bmp", bigBmp.left(bigBmp.size() / 2)},
        {"cut.tif", tif.left(tif.size() / 2)},
        {"text.png", QByteArray("not a picture at all")},
        {"noise.emf", QByteArray("\x01\0\0\0", 4) + QByteArray(36, '\0') + QByteArray(" EMF") + QByteArray(60, '\x11')},
    };
    // A user reads each message while the window goes on: the box's own
    // event loop runs until it is answered.
    struct ReadingUser : plat::Responder {
        explicit ReadingUser(UserAtTheWindow& u) : user(u) {}
        bool interactive() const override { return true; }
        plat::Answer ask(const plat::Message& m) override
        {
            const plat::Answer a = user.ask(m);
            QEventLoop loop;
            QTimer::singleShot(200, &loop, &QEventLoop::quit);
            loop.exec();
            return a;
        }
        UserAtTheWindow& user;
    } reader(user);
    // The picture named in a script, at its own proportions or not, and the
    // picture itself as the start file.
    for (const Case& c : cases)
        for (int how = 0; how < 3; ++how) {
            testsupport::WriteBytes(path(c.picture), c.bytes);
            const QString script = path("start.txt");
            testsupport::WriteBytes(script, QStringLiteral("BEGIN_QWR_SCRIPT\nINCH: T\nRASTER: %1, 100, 100, 400, 300, %2\n"
                                                           "RECTANGLE: 50, 50, 100, 100\n")
                                                .arg(QString::fromLatin1(c.picture), how == 1 ? "T" : "F")
                                                .toUtf8());
            user.messages.clear();
            plat::SetResponder(&reader);
            Start({how == 2 ? path(c.picture) : script});
            ASSERT_EQ(page().Objects.Count(), how == 2 ? 1 : 2) << c.picture << ": " << All().toStdString();
            const auto naming = [&] {
                int n = 0;
                for (const plat::Message& m : user.messages)
                    if (m.text.contains(QString::fromLatin1(c.picture)))
                        ++n;
                return n;
            };
            EXPECT_TRUE(WaitFor([&] { return naming() > 0; })) << c.picture;
            // The page drawn anew, scrolled and zoomed: nothing more is said.
            for (int i = 0; i < 3; ++i) {
                window->PaintBox()->repaint();
                Wheel(i % 2 ? 2 : -2);
                WaitFor([] { return false; }, 100);
            }
            EXPECT_EQ(naming(), 1) << c.picture << " " << how << ": " << All().toStdString();
            user.answer = plat::ansNo;
            window->close();
            window.reset();
            user.answer.reset();
            plat::SetResponder(&user);
        }
}

TEST_F(WindowUserTest, ADocumentWhoseDamageCannotBePassedIsRefused)
{
    const QString doc = WriteSevenRectangles(path("seven.qw6"));
    QByteArray bytes = testsupport::ReadBytes(doc);
    // The length byte of the third object's PEN key grows past the end of
    // the document: nothing after it can be found.
    const qsizetype pen = NthIndexOf(bytes, "PEN", 2);
    bytes[pen - 1] = char(250);
    bytes.truncate(pen + 40);
    const QString damaged = path("cut.qw6");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Start();
    DrawRectangle(100, 100, 200, 200);
    user.answer = plat::ansNo; // the drawing is not saved first
    AnswerFileDialog(damaged);
    Choose("File1", "Open1");
    EXPECT_EQ(page().Objects.Count(), 1) << "the open page is kept";
    EXPECT_EQ(window->DocumentName(), QStringLiteral("UNKNOWN"));
    // A refused document is a warning with OK: nothing about it ends the
    // program.
    const QStringList errors = Texts(plat::MessageKind::Warning);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.back().contains(damaged)) << All().toStdString();
}

// ---------------------------------------------------------------------------
// File > Append

TEST_F(WindowUserTest, AnAppendedPageMarksTheDocumentAndUndoTakesItBack)
{
    const QString seven = WriteSevenRectangles(path("seven.qw6"));
    Start();
    DrawRectangle(100, 100, 200, 200);
    ASSERT_EQ(page().Objects.Count(), 1);
    user.answer = plat::ansNo; // the drawing is not saved first
    AnswerFileDialog(seven);
    Choose("File1", "Append1");
    user.answer.reset();
    ASSERT_EQ(page().Objects.Count(), 8) << All().toStdString();
    EXPECT_EQ(window->DocumentName(), QStringLiteral("UNKNOWN")) << "the appended file is not the document";
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(window->StatusText(4), QStringLiteral("MODIFIED"));
    // Closing asks before the merged page is lost.
    user.messages.clear();
    user.answer = plat::ansCancel;
    EXPECT_FALSE(window->close());
    ASSERT_EQ(user.messages.size(), 1u) << All().toStdString();
    EXPECT_EQ(user.messages[0].text, QStringLiteral("Do you want to save the current changes?"));
    user.answer.reset();
    // Undo takes the Append back, and the drawing before it is still there.
    Choose("Edit1", "Undo1");
    EXPECT_EQ(page().Objects.Count(), 1);
    EXPECT_EQ(page().Layers.Count(), 1);
    EXPECT_EQ(window->LayerList()->topLevelItemCount(), 1);
    Choose("Edit1", "Undo1");
    EXPECT_EQ(page().Objects.Count(), 0);
}

// A portrait page, File > Append of a landscape one, Edit > Undo, Save As:
// the file is the one saved before the Append, portrait sheet and all.
TEST_F(WindowUserTest, UndoAfterAppendGivesBackThePageSize)
{
    DrawDefaults().Page = TPageSettings{300, 300, 3300, 2550, 75, 75, 3225, 2475};
    const QString wide = WriteSevenRectangles(path("wide.qw6"));
    pagetest::ResetDefaults();
    Start();
    DrawRectangle(100, 100, 200, 200);
    ASSERT_EQ(page().Objects.Count(), 1);
    const QString before = path("before.qw6"), after = path("after.qw6");
    AnswerFileDialog(before);
    Choose("File1", "SaveAs1");
    ASSERT_TRUE(QFileInfo::exists(before)) << All().toStdString();
    user.answer = plat::ansNo;
    AnswerFileDialog(wide);
    Choose("File1", "Append1");
    user.answer.reset();
    ASSERT_EQ(page().Objects.Count(), 8) << All().toStdString();
    ASSERT_EQ(DrawDefaults().Page.Width, 3300) << "the appended page sets the sheet";
    Choose("Edit1", "Undo1");
    EXPECT_EQ(page().Objects.Count(), 1);
    EXPECT_EQ(DrawDefaults().Page.Width, 2550);
    EXPECT_EQ(DrawDefaults().Page.Height, 3300);
    AnswerFileDialog(after);
    Choose("File1", "SaveAs1");
    EXPECT_EQ(testsupport::ReadBytes(after), testsupport::ReadBytes(before));
}

// A polyline or a polygon drawn with clicks on the page, then Edit > Undo
// until there is nothing left to undo: no shape is left, not even one too
// short to see.
TEST_F(WindowUserTest, UndoOfADrawnShapeLeavesNoShapeTooShortToSee)
{
    Start();
    for (const int tool : {int(taPolyline), int(taPolygon)}) {
        SCOPED_TRACE(tool);
        const auto press = [&](int x, int y) {
            Mouse(QEvent::MouseButtonPress, x, y);
            Mouse(QEvent::MouseButtonRelease, x, y);
        };
        // Each side is dragged; a click where the last point is ends it.
        Click(window->ToolButton(tool));
        Drag(100, 100, 220, 120);
        Drag(220, 120, 180, 240);
        QThread::msleep(60);
        press(180, 240);
        ASSERT_EQ(page().Objects.Count(), 1);
        ASSERT_EQ(static_cast<TQWLine*>(page().Objects.GetItem(0))->VertexCount(), 3);
        for (int i = 0; i < 10 && window->ActionNamed(QStringLiteral("Undo1"))->isEnabled(); ++i)
            Choose("Edit1", "Undo1");
        EXPECT_EQ(page().Objects.Count(), 0) << "a shape of fewer points came back";
    }
}

TEST_F(WindowUserTest, AppendingACopyOfThePageGivesItsLayersIdsOfTheirOwn)
{
    const QString seven = WriteSevenRectangles(path("seven.qw6"));
    Start();
    AnswerFileDialog(seven);
    Choose("File1", "Open1");
    ASSERT_EQ(page().Objects.Count(), 7) << All().toStdString();
    AnswerFileDialog(seven);
    Choose("File1", "Append1");
    ASSERT_EQ(page().Objects.Count(), 14) << All().toStdString();
    ASSERT_EQ(page().Layers.Count(), 2);
    ASSERT_EQ(window->LayerList()->topLevelItemCount(), 2);
    const int first = page().Layers.Nodes[0].Id, second = page().Layers.Nodes[1].Id;
    EXPECT_EQ(first, 7) << "the open page keeps its ids";
    EXPECT_NE(second, first);
    int onFirst = 0, onSecond = 0;
    for (TQWGObject* o : page().Objects.Items()) {
        onFirst += o->LayerId == first;
        onSecond += o->LayerId == second;
    }
    EXPECT_EQ(onFirst, 7);
    EXPECT_EQ(onSecond, 7) << "the appended objects moved with their layer";

    // Hiding the appended layer with its check box hides only its objects.
    QTreeWidget* tree = window->LayerList();
    QTreeWidgetItem* appended = tree->topLevelItem(1);
    const QRect row = tree->visualItemRect(appended);
    QStyleOptionViewItem opt;
    opt.initFrom(tree);
    opt.rect = row;
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, tree);
    Click(tree->viewport(), box.isValid() ? box.center() : QPoint(row.left() + 8, row.center().y()));
    ASSERT_TRUE(WaitFor([&] { return !page().Layers.Nodes[1].Checked; }));
    EXPECT_TRUE(page().Layers.Nodes[0].Checked);
    EXPECT_TRUE(LayerVisible(page().Layers, first));
    EXPECT_FALSE(LayerVisible(page().Layers, second));

    // Deleting the appended layer deletes its seven objects, not fourteen.
    Click(tree->viewport(), QPoint(row.center().x() + 20, row.center().y()));
    ASSERT_TRUE(WaitFor([&] { return page().Layers.Selected == 1; }));
    user.messages.clear();
    user.answer = plat::ansYes;
    Choose("Edit1", "DeleteLayer1");
    user.answer.reset();
    ASSERT_EQ(user.messages.size(), 1u) << All().toStdString();
    EXPECT_TRUE(user.messages[0].text.contains(QStringLiteral("will also delete 7 item(s)")))
        << user.messages[0].text.toStdString();
    EXPECT_EQ(page().Layers.Count(), 1);
    EXPECT_EQ(page().Objects.Count(), 7);
    for (TQWGObject* o : page().Objects.Items())
        EXPECT_EQ(o->LayerId, first);
}

// ---------------------------------------------------------------------------
// Scrolling

namespace {

// The paint box as the user sees it.
QImage Shown(TQWReportFrm& w)
{
    QApplication::processEvents();
    return w.PaintBox()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int DarkPixels(const QImage& img, const QRect& r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

} // namespace

TEST_F(WindowUserTest, PatternFillsStayPutWhileThePageScrolls)
{
    Start();
    window->resize(900, 420);
    QApplication::processEvents();
    const int id = page().Layers.Nodes[0].Id;
    // A rectangle and a polygon filled with a library pattern, from one to
    // five inches down the page.
    TQWRectangle* r = pagetest::AddRect(page(), id, TRect{100, 100, 300, 500});
    r->FillType = 1;
    r->Pattern.Index = 3;
    r->Pattern.ForeColor = 0x000000;
    r->Pattern.BackColor = 0xFFFFFF;
    auto* g = pagetest::AddShape<TQWPolygon>(page(), id, {{350, 100}, {550, 100}, {550, 500}, {350, 500}});
    g->FillType = 1;
    g->Pattern = r->Pattern;
    // A text with a pattern behind it (clipped to its box).
    auto* text = new TQWText(id);
    text->Text = QStringLiteral("Scroll");
    text->Font = TQWFont{QStringLiteral("Arial"), 28, fsBold, 0x0000FF};
    text->Origin = TPoint{600, 250};
    text->SetBounds(TRect{600, 250, 700, 300});
    text->FillType = 1;
    text->Pattern = r->Pattern;
    page().Objects.Add(text);
    window->RedrawPage();
    const QImage before = Shown(*window);
    const QSize view = window->Scroller()->viewport()->size();
    ASSERT_GT(view.height(), 250);
    // Eighteen notches of the wheel: 144 pixels, an inch and a half.
    Wheel(18);
    const int scrolled = window->Scroller()->VertPos();
    ASSERT_EQ(scrolled, 144);
    const QImage after = Shown(*window);
    // The rows seen both before and after the scroll show the same pixels.
    const int top = scrolled + 2, bottom = view.height() - 3;
    ASSERT_GT(bottom - top, 60);
    for (const QRect& shape : {QRect(97, top, 190, bottom - top), QRect(337, top, 190, bottom - top)}) {
        int differ = 0;
        for (int y = shape.top(); y <= shape.bottom(); ++y)
            for (int x = shape.left(); x <= shape.right(); ++x)
                differ += before.pixel(x, y) != after.pixel(x, y);
        EXPECT_EQ(differ, 0) << "shape at x " << shape.left();
        EXPECT_GT(DarkPixels(after, shape), shape.width() * shape.height() / 50) << "the pattern is drawn";
    }
    // Everything else shown in both (the text, the sheet, the grid) too.
    int differ = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < std::min(view.width(), before.width()); ++x)
            differ += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_EQ(differ, 0);
    // Further down the shape is still filled.
    Wheel(12);
    const QImage lower = Shown(*window);
    const int y0 = window->Scroller()->VertPos();
    EXPECT_GT(DarkPixels(lower, QRect(100, y0 + 10, 180, 100)), 180 * 100 / 50);
    EXPECT_GT(DarkPixels(lower, QRect(340, y0 + 10, 180, 100)), 180 * 100 / 50);
}

TEST(PageGrid, OnlyTheLinesOfThePartShownAreDrawn)
{
    pagetest::ResetDefaults();
    // A sheet of 1000 inches at 96 dpi on the screen at 100 %.
    DrawDefaults().Page = TPageSettings{96, 96, 96000, 96000, 0, 0, 96000, 96000};
    TQWPage page;
    plat::BitmapCanvas canvas(400, 300);
    canvas.setDeviceOrigin(48000, 48000);
    TDraw draw(&canvas);
    draw.SetScale(100, 96, 96);
    const TRect shown{48000, 48000, 48400, 48300};
    page.DrawGrid(draw, &shown);
    const QImage& img = canvas.image();
    // Grid lines every inch (96 pixels): columns 48000 + 0, 96, 192, 288,
    // 384 (48000 is a multiple of 96), rows likewise.
    int columns = 0;
    for (int x = 0; x < 400; ++x) {
        int dots = 0;
        for (int y = 0; y < 300; ++y)
            dots += img.pixel(x, y) != qRgb(255, 255, 255);
        columns += dots > 100;
    }
    EXPECT_EQ(columns, 5);
    // The dots of a line keep their place whatever part is shown.
    plat::BitmapCanvas other(400, 300);
    other.setDeviceOrigin(48003, 48000);
    TDraw d2(&other);
    d2.SetScale(100, 96, 96);
    const TRect moved{48003, 48000, 48403, 48300};
    page.DrawGrid(d2, &moved);
    for (int y = 0; y < 300; ++y)
        EXPECT_EQ(img.pixel(96, y), other.image().pixel(93, y)) << y;
    pagetest::ResetDefaults();
}

// ---------------------------------------------------------------------------
// Printing

TEST_F(WindowUserTest, PrintingThroughThePrintDialogKeepsThePagesSize)
{
    testsupport::ScopedPdfFilePrinter pdfPrinter;
    // Started on the test's folder: an untitled page's files lie there.
    Start({dir.path()});
    struct Case {
        TPageSettings page;
        double widthPts, heightPts;
    };
    const Case cases[] = {
        {TPageSettings{300, 300, 3300, 2550, 75, 75, 3225, 2475}, 792, 612}, // Letter landscape
        {TPageSettings{300, 300, 1500, 2100, 75, 75, 1425, 2025}, 360, 504}, // 5 x 7 inches
    };
    for (const Case& c : cases) {
        DrawDefaults().Page = c.page;
        page().ApplyPageSize();
        DrawRectangle(100, 100, 200, 200);
        const QString pdf = dir.filePath(QStringLiteral("Untitled.pdf"));
        QFile::remove(pdf);
        user.messages.clear();
        bool opened = false;
        test::WhenModalOpens<QPrintDialog>([&](QPrintDialog* d) {
            opened = true;
            QPushButton* ok = ButtonOf(d, QDialogButtonBox::Ok);
            ASSERT_TRUE(ok);
            Click(ok);
        });
        Choose("File1", "Print1");
        EXPECT_TRUE(opened);
        EXPECT_TRUE(user.messages.empty()) << "no question of rescaling: " << All().toStdString();
        const testsupport::PdfInfo info = testsupport::ReadPdfInfo(pdf);
        EXPECT_EQ(info.pages, 1);
        EXPECT_NEAR(info.widthPts, c.widthPts, 1);
        EXPECT_NEAR(info.heightPts, c.heightPts, 1);
    }
}

// Printing over an older PDF on a full disk (the safe-write helper's room
// for tests): one message names the file and says why, the old PDF stays
// whole and no temporary file is left; with room again the print replaces
// it.
TEST_F(WindowUserTest, PrintingOnAFullDiskKeepsTheOldPdfAndSaysWhyOnce)
{
    testsupport::ScopedPdfFilePrinter pdfPrinter;
    // Started on the test's folder: an untitled page's files lie there.
    Start({dir.path()});
    DrawRectangle(100, 100, 200, 200);
    const QString pdf = dir.filePath(QStringLiteral("Untitled.pdf"));
    const QByteArray old(3000, 'o');
    testsupport::WriteBytes(pdf, old);
    struct RoomReset {
        ~RoomReset() { plat::SetSafeWriteRoomForTests(-1); }
    } roomReset;
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full disk" : "room again");
        // The page's PDF is about 1.2 KB.
        plat::SetSafeWriteRoomForTests(full ? 512 : -1);
        user.messages.clear();
        bool opened = false;
        // An existing file: the program asks before the dialog closes; Yes.
        user.answer = plat::ansYes;
        test::WhenModalOpens<QPrintDialog>([&](QPrintDialog* d) {
            opened = true;
            QPushButton* ok = ButtonOf(d, QDialogButtonBox::Ok);
            ASSERT_TRUE(ok);
            Click(ok);
        });
        Choose("File1", "Print1");
        ASSERT_TRUE(WaitFor([&] { return opened && !QApplication::activeModalWidget(); }));
        test::DropPendingModalActions();
        user.answer.reset();
        EXPECT_EQ(plat::CurrentPrinter()->outputFileName(), pdf);
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Untitled.pdf")});
        // First the question before the file is replaced, naming it.
        ASSERT_GE(user.messages.size(), 1u) << All().toStdString();
        EXPECT_TRUE(user.messages[0].text.contains(QDir::toNativeSeparators(pdf))) << All().toStdString();
        EXPECT_EQ(user.messages[0].buttons & plat::ansYes, unsigned(plat::ansYes)) << All().toStdString();
        if (full) {
            ASSERT_EQ(user.messages.size(), 2u) << All().toStdString();
            EXPECT_EQ(user.messages[1].kind, plat::MessageKind::Warning);
            EXPECT_TRUE(user.messages[1].text.contains(QStringLiteral("\"") + pdf + QStringLiteral("\"")))
                << All().toStdString();
            EXPECT_TRUE(user.messages[1].text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
                << All().toStdString();
            EXPECT_EQ(testsupport::ReadBytes(pdf), old);
        } else {
            EXPECT_EQ(user.messages.size(), 1u) << All().toStdString();
            EXPECT_EQ(testsupport::ReadPdfInfo(pdf).pages, 1);
        }
    }
}

TEST_F(WindowUserTest, WithOnlyThePdfFilePrinterThePageIsLetterAt300Dpi)
{
    testsupport::ScopedPdfFilePrinter pdfPrinter;
    Start();
    const TPageSettings& p = DrawDefaults().Page;
    EXPECT_EQ((std::vector<int>{p.XDpi, p.YDpi, p.Width, p.Height, p.Left, p.Top, p.Right, p.Bottom}),
              (std::vector<int>{300, 300, 2550, 3300, 75, 75, 2475, 3225}));
    EXPECT_EQ(page().Sheet, (TRect{0, 0, 2550, 3300}));
    EXPECT_EQ(page().PageXResolution, 300);
}

// ---------------------------------------------------------------------------
// Help buttons

TEST_F(WindowUserTest, TheHelpButtonsOfTheFileDialogsOpenTheirTopics)
{
    const QString keep = gHelpFolder;
    gHelpFolder = QStringLiteral(CORVANE_BINARY_DIR "/Help/");
    QStringList opened;
    SetHelpOpener([&opened](const QUrl& url) {
        opened << url.fileName();
        return true;
    });
    Start();
    struct Item {
        const char* action;
        const char* submenu;
    };
    for (const Item& item : {Item{"PrintSetup1", nullptr}, Item{"Bitmap1", "Export1"}, Item{"JPEG1", "Export1"},
                             Item{"PNG1", "Export1"}, Item{"ProgramFiles1", nullptr},
                             Item{"Configuration1", nullptr}}) {
        opened.clear();
        bool stayedOpen = false;
        test::WhenModalOpens<QDialog>([&](QDialog* d) {
            QPushButton* help = ButtonOf(d, QDialogButtonBox::Help);
            ASSERT_TRUE(help) << item.action;
            Click(help);
            stayedOpen = d->isVisible();
            Click(ButtonOf(d, QDialogButtonBox::Cancel));
        });
        Choose("File1", item.action, item.submenu);
        EXPECT_EQ(opened, QStringList{QStringLiteral("page-dialogs.html")}) << item.action;
        EXPECT_TRUE(stayedOpen) << item.action;
    }
    gHelpFolder = keep;
}

// ---------------------------------------------------------------------------
// Window place

TEST_F(WindowUserTest, AStoredWindowSizeIsFittedToTheScreen)
{
    {
        plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(kRegistryKey));
        reg.WriteInteger(QStringLiteral("Main Window"), QStringLiteral("Width"), 40000);
        reg.WriteInteger(QStringLiteral("Main Window"), QStringLiteral("Height"), 30000);
        reg.WriteInteger(QStringLiteral("Main Window"), QStringLiteral("Left"), -5000);
        reg.WriteInteger(QStringLiteral("Main Window"), QStringLiteral("Top"), 9000);
    }
    Start();
    const QRect g = window->geometry();
    EXPECT_LE(g.width(), 1920);
    EXPECT_LE(g.height(), 1080);
    EXPECT_GE(g.left(), 0);
    EXPECT_GE(g.top(), 0);
    EXPECT_LE(g.right(), 1920);
    EXPECT_LE(g.bottom(), 1080);
    // A size that fits stays as it was stored.
    window->resize(700, 500);
    window->move(40, 60);
    user.answer = plat::ansNo;
    ASSERT_TRUE(window->close());
    window.reset();
    pagetest::ResetDefaults();
    Start();
    EXPECT_EQ(window->size(), QSize(700, 500));
}

// ---------------------------------------------------------------------------
// Pictures far zoomed in

namespace {
// The part of the paint box the scroll box shows.
QImage ShownPart(TQWReportFrm& w)
{
    QApplication::processEvents();
    const QSize view = w.Scroller()->viewport()->size();
    const QRect part(w.Scroller()->HorizPos(), w.Scroller()->VertPos(), view.width(), view.height());
    return w.PaintBox()->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
}

int PixelsNear(const QImage& img, QRgb want)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += std::abs(qRed(p) - qRed(want)) < 40 && std::abs(qGreen(p) - qGreen(want)) < 40 &&
                 std::abs(qBlue(p) - qBlue(want)) < 40;
        }
    return n;
}
} // namespace

// Zooming with the zoom tool far into a placed picture shows the part of the
// picture in view, at the new size, and no message: only what is shown is
// made.
TEST_F(WindowUserTest, ZoomingFarIntoAPictureShowsItsPartWithoutABox)
{
    QImage picture(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            picture.setPixel(x, y, y < 100 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    const QString pic = dir.filePath(QStringLiteral("scan.png"));
    testsupport::WriteBytes(pic, plat::WritePng(picture, plat::PngOptions{}));
    Start({pic});
    ASSERT_EQ(page().Objects.Count(), 1);
    window->RedrawPage();
    QApplication::processEvents();
    user.messages.clear();
    // Twice a drag of four pixels with the zoom tool inside the red half.
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        TDraw map(nullptr);
        map.SetScale(page().Zoom, page().ScreenXResolution, page().ScreenYResolution);
        const TPoint red = map.PointToDevice(TPoint{400, 250});
        ASSERT_TRUE(window->PaintBox()->visibleRegion().contains(QPoint(red.x, red.y)))
            << red.x << "," << red.y;
        const int before = page().Zoom;
        Choose("View1", "Zoom1");
        Drag(red.x - 2, red.y - 2, red.x + 2, red.y + 2);
        ASSERT_GT(page().Zoom, std::min(before * 20, 99999));
        WaitFor([] { return false; }, 300); // deferred messages would show now
        EXPECT_TRUE(user.messages.empty()) << All().toStdString();
        // The view is inside the red half: it shows red, at the new size.
        const QImage shown = ShownPart(*window);
        EXPECT_GT(PixelsNear(shown, qRgb(255, 0, 0)), shown.width() * shown.height() * 9 / 10);
    }
    // Scrolling down to the blue half draws it too, again without a word.
    const TPoint blue = [&] {
        TDraw map(nullptr);
        map.SetScale(page().Zoom, page().ScreenXResolution, page().ScreenYResolution);
        return map.PointToDevice(TPoint{400, 500});
    }();
    window->Scroller()->SetVertPos(blue.y - 100);
    window->RedrawPage();
    const QImage lower = ShownPart(*window);
    EXPECT_GT(PixelsNear(lower, qRgb(0, 0, 255)), lower.width() * lower.height() * 9 / 10);
    WaitFor([] { return false; }, 300);
    EXPECT_TRUE(user.messages.empty()) << All().toStdString();
}

// Changes on a page holding an embedded picture, made with the mouse: the
// undo folder holds the picture once beside small snapshots, and Edit > Undo
// gives back the page exactly as it was before each change.
TEST_F(WindowUserTest, UndoSnapshotsOfAPageWithAnEmbeddedPictureShareItsBytes)
{
    QImage noise(256, 256, QImage::Format_RGB32);
    QRandomGenerator gen(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, gen.generate() | 0xFF000000u);
    const QString pic = path("scan.bmp");
    ASSERT_TRUE(noise.save(pic, "BMP"));
    const qint64 picSize = QFileInfo(pic).size();
    const QString doc = path("with picture.qw6");
    {
        TQWPage p;
        p.Clear();
        p.Layers.Add(QStringLiteral("Layer 1"), 7, true);
        auto raster = CreateRasterObject(pic, 7, 300, 300, 600, 600, true);
        ASSERT_TRUE(raster && raster->Embedded);
        p.Objects.Add(raster.release());
        ASSERT_TRUE(p.SaveToFile(doc));
    }
    Start();
    AnswerFileDialog(doc);
    Choose("File1", "Open1");
    ASSERT_EQ(page().Objects.Count(), 1) << All().toStdString();
    const int before = window->Undo().Count();
    QList<QByteArray> saved;
    for (int i = 0; i < 5; ++i) {
        saved.append(page().DocumentBytes());
        DrawRectangle(20 + 40 * i, 20, 50 + 40 * i, 60);
    }
    ASSERT_EQ(page().Objects.Count(), 6);
    ASSERT_EQ(window->Undo().Count(), before + 5);
    qint64 stored = 0;
    for (const QString& name : window->Undo().Names) {
        EXPECT_LT(QFileInfo(window->Undo().Folder + name).size(), 20000) << name.toStdString();
        stored += QFileInfo(window->Undo().Folder + name).size();
    }
    ASSERT_EQ(window->Undo().PayloadFiles().size(), 1);
    stored += QFileInfo(window->Undo().PayloadFiles().front()).size();
    EXPECT_LT(stored, picSize + 50000);
    user.messages.clear();
    for (qsizetype i = saved.size() - 1; i >= 0; --i) {
        SCOPED_TRACE(i);
        Choose("Edit1", "Undo1");
        EXPECT_TRUE(page().DocumentBytes() == saved.at(i));
    }
    EXPECT_TRUE(user.messages.empty()) << All().toStdString();
    EXPECT_TRUE(window->Undo().PayloadFiles().isEmpty());
    // Saved, the page is the document that was opened.
    const QString again = path("saved again.qw6");
    ASSERT_TRUE(page().SaveToFile(again));
    EXPECT_TRUE(testsupport::ReadBytes(again) == testsupport::ReadBytes(doc));
}

// A click on empty paper, or on an object without moving it, changes
// nothing: no undo snapshot is written (a page holding a large embedded
// picture would write all of it at every click) and the page stays
// unmodified. A move that does change the page takes one.
TEST_F(WindowUserTest, AClickThatChangesNothingTakesNoSnapshot)
{
    Start();
    const int id = page().Layers.Nodes[0].Id;
    pagetest::AddRect(page(), id, TRect{100, 100, 300, 300});
    window->RedrawPage();
    QApplication::processEvents();
    const int before = window->Undo().Count();
    ASSERT_FALSE(window->Modified());
    TDraw map(nullptr);
    map.SetScale(page().Zoom, page().ScreenXResolution, page().ScreenYResolution);
    const TPoint empty = map.PointToDevice(TPoint{500, 500});
    const TPoint inside = map.PointToDevice(TPoint{200, 200});
    for (const TPoint& p : {empty, inside, empty}) {
        QThread::msleep(60); // no double click
        Mouse(QEvent::MouseButtonPress, p.x, p.y);
        Mouse(QEvent::MouseButtonRelease, p.x, p.y);
        QApplication::processEvents();
    }
    EXPECT_EQ(window->Undo().Count(), before);
    EXPECT_FALSE(window->Modified());
    // Dragging the rectangle away is a change, with its snapshot.
    Drag(inside.x, inside.y, inside.x + 40, inside.y + 30);
    EXPECT_EQ(window->Undo().Count(), before + 1);
    EXPECT_TRUE(window->Modified());
}

// File > Open and File > Append start in the folder of the document in
// hand, not in the folder the program was started from.
TEST_F(WindowUserTest, OpenAndAppendStartInTheDocumentsFolder)
{
    Start();
    const QString folder = path("Reports");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString doc = folder + QStringLiteral("/site.qw6");
    ASSERT_TRUE(page().SaveToFile(doc));
    window->OpenDocument(doc, false);
    const QString elsewhere = path("Elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QDir::setCurrent(elsewhere);
    for (const char* item : {"Open1", "Append1"}) {
        SCOPED_TRACE(item);
        QString started;
        bool seen = false;
        test::WhenModalOpens<QFileDialog>([&](QFileDialog* d) {
            seen = true;
            started = d->directory().absolutePath();
            static_cast<QDialog*>(d)->reject();
        });
        Choose("File1", item);
        ASSERT_TRUE(WaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 5000));
        EXPECT_EQ(QFileInfo(started).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
    }
    QDir::setCurrent(dir.path());
}

// ---------------------------------------------------------------------------
// Refused loads

namespace {

// A PNG picture's first bytes and a little of its body.
QByteArray PngBytes()
{
    QByteArray b = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000010000000100806000000");
    b += QByteArray(200, '\x5a');
    return b;
}

} // namespace

// File > Open of a picture renamed as a page document: a warning with OK
// only (no button that ends the program), and the open page stays.
TEST_F(WindowUserTest, AFileOfAnotherKindIsRefusedWithAWarningAndThePageStays)
{
    const QString png = path("picture.qw6");
    {
        QFile f(png);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(PngBytes());
    }
    Start();
    DrawRectangle(100, 100, 200, 200);
    ASSERT_EQ(page().Objects.Count(), 1);
    user.answer = plat::ansNo; // the drawing is not saved first
    AnswerFileDialog(png);
    Choose("File1", "Open1");
    user.answer.reset();
    ASSERT_TRUE(window);
    EXPECT_EQ(page().Objects.Count(), 1) << "the open page is kept";
    EXPECT_EQ(window->DocumentName(), QStringLiteral("UNKNOWN"));
    const plat::Message* refusal = nullptr;
    for (const plat::Message& m : user.messages)
        if (m.text.contains(png))
            refusal = &m;
    ASSERT_NE(refusal, nullptr) << All().toStdString();
    EXPECT_EQ(refusal->kind, plat::MessageKind::Warning) << refusal->text.toStdString();
    EXPECT_EQ(refusal->buttons, plat::ansOk) << "OK only: no Cancel that ends the program";
}

// Every load command of the page program (File > Open, File > Append),
// each given every file it must refuse: the page, its name, its modified
// mark and its undo stay, and Save writes the bytes it wrote before.
TEST_F(WindowUserTest, EveryLoadCommandLeavesThePageAsItWas)
{
    const QString doc = WriteSevenRectangles(path("seven.qw6"));
    const QByteArray whole = testsupport::ReadBytes(doc);
    struct Refused {
        const char* what;
        QString file;
    };
    QList<Refused> files;
    std::unique_ptr<test::PipeFeeder> pipe;
    const auto write = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(path("manual.qw6"), QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< >>\nendobj\n") + QByteArray(64, '\0'));
    files << Refused{"a PDF", path("manual.qw6")};
    write(path("picture.qw6"), PngBytes());
    files << Refused{"a PNG picture", path("picture.qw6")};
    QDir().mkpath(path("folder.qw6"));
    files << Refused{"a folder", path("folder.qw6")};
    if (::geteuid() != 0) {
        write(path("locked.qw6"), whole);
        QFile(path("locked.qw6")).setPermissions({});
        files << Refused{"a file without read permission", path("locked.qw6")};
    } else {
        // No permission stops root, who runs the tests: a named pipe is the
        // file that cannot be read as a file.
        pipe = std::make_unique<test::PipeFeeder>(path("pipe.qw6"), testsupport::ReadBytes(path("manual.qw6")));
        files << Refused{"a named pipe (a file that cannot be read as a file)", path("pipe.qw6")};
    }
    write(path("cut.qw6"), whole.left(whole.size() / 2));
    files << Refused{"a file cut short", path("cut.qw6")};

    Start();
    AnswerFileDialog(doc);
    Choose("File1", "Open1");
    ASSERT_EQ(window->DocumentName(), doc) << All().toStdString();
    // One change that Undo takes back, saved.
    DrawRectangle(100, 300, 200, 400);
    ASSERT_EQ(page().Objects.Count(), 8);
    Choose("File1", "Save1");
    ASSERT_FALSE(window->Modified());

    struct Held {
        QString name, title, status;
        bool modified;
        int objects, layers;
        QByteArray saved;
    };
    const auto held = [&] {
        Choose("File1", "Save1");
        return Held{window->DocumentName(), window->windowTitle(), window->StatusText(4), window->Modified(),
                    page().Objects.Count(), page().Layers.Count(), testsupport::ReadBytes(doc)};
    };
    for (const char* command : {"Open1", "Append1"}) {
        for (const Refused& f : files) {
            SCOPED_TRACE(std::string(command) + " given " + f.what);
            const Held before = held();
            const auto said = user.messages.size();
            bool stayed = false;
            test::WhenModalOpens<QFileDialog>([file = f.file, &stayed](QFileDialog* d) {
                auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_TRUE(edit);
                edit->setText(file);
                QPushButton* accept = ButtonOf(d, QDialogButtonBox::Open);
                ASSERT_TRUE(accept);
                Click(accept);
                // A folder is entered, not chosen: the user gives up.
                if (d->isVisible()) {
                    stayed = true;
                    Click(ButtonOf(d, QDialogButtonBox::Cancel));
                }
            });
            Choose("File1", command);
            ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }));
            test::DropPendingModalActions();
            const Held after = held();
            EXPECT_EQ(after.name, before.name);
            EXPECT_EQ(after.title, before.title);
            EXPECT_EQ(after.status, before.status);
            EXPECT_EQ(after.modified, before.modified);
            EXPECT_EQ(after.objects, before.objects);
            EXPECT_EQ(after.layers, before.layers);
            EXPECT_EQ(after.saved, before.saved);
            if (!stayed) {
                QStringList texts;
                for (auto i = said; i < user.messages.size(); ++i) {
                    texts << user.messages[i].text;
                    // A refusal is a warning: no button ends the program.
                    EXPECT_FALSE(user.messages[i].buttons & plat::ansCancel) << user.messages[i].text.toStdString();
                }
                EXPECT_TRUE(texts.join('|').contains(f.file)) << texts.join(" | ").toStdString();
            }
        }
    }
    // Undo still takes back the rectangle drawn before the refused loads.
    Choose("Edit1", "Undo1");
    EXPECT_EQ(page().Objects.Count(), 7);
}

// ---------------------------------------------------------------------------
// Exports and refusals of the user's files

// File > Export > PNG starts with no file name (not the document's folder,
// which would write "<folder>.png" beside it): OK without a name is refused.
// A name of an existing file (a photo) asks first, through the program's
// question, and No leaves the photo byte for byte and the dialog open with
// the name, to be changed there (Cancel leaves it).
TEST_F(WindowUserTest, ThePngExportNeverNamesAFileAfterTheFolderAndAsksBeforeReplacingOne)
{
    Start();
    DrawRectangle(100, 100, 200, 200);
    const QString photo = path("photo.png");
    const QByteArray photoBytes = PngBytes();
    testsupport::WriteBytes(photo, photoBytes);
    const QString folderPicture = QDir::cleanPath(dir.path()) + QStringLiteral(".png");
    QFile::remove(folderPicture);

    QString firstName;
    std::size_t before = 0, afterEmpty = 0;
    bool stayedOpen = false, openAfterNo = false;
    QPointer<QDialog> seen;
    test::WhenModalOpens<QDialog>([&](QDialog* d) {
        seen = d;
        auto* field = d->findChild<QLineEdit*>();
        firstName = field ? field->text() : QStringLiteral("(no field)");
        before = user.messages.size();
        Click(ButtonOf(d, QDialogButtonBox::Ok));
        // Once the first OK has been dealt with: a name typed, OK again.
        QTimer::singleShot(300, d, [&, d, field] {
            stayedOpen = QApplication::activeModalWidget() == d;
            afterEmpty = user.messages.size();
            if (!stayedOpen || !field)
                return;
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, photo);
            Click(ButtonOf(d, QDialogButtonBox::Ok));
            QTimer::singleShot(300, d, [&, d, field] {
                openAfterNo = QApplication::activeModalWidget() == d && field->text() == photo;
                Click(ButtonOf(d, QDialogButtonBox::Cancel));
            });
        });
    });
    Choose("File1", "PNG1", "Export1");
    ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); })) << All().toStdString();
    test::DropPendingModalActions();
    ASSERT_TRUE(seen.isNull() || !seen->isVisible());

    EXPECT_NE(QDir::cleanPath(firstName), QDir::cleanPath(dir.path())) << "the folder is no file name";
    EXPECT_FALSE(QFile::exists(folderPicture)) << folderPicture.toStdString();
    EXPECT_TRUE(stayedOpen) << "OK without a name is refused";
    EXPECT_GT(afterEmpty, before) << "and says so";
    // The question for the photo, Yes or No, answered No by default.
    const plat::Message* asked = nullptr;
    for (const plat::Message& m : user.messages)
        if (m.text.contains(photo))
            asked = &m;
    ASSERT_NE(asked, nullptr) << All().toStdString();
    EXPECT_EQ(asked->buttons, unsigned(plat::ansYes | plat::ansNo));
    EXPECT_EQ(asked->defaultAnswer, plat::ansNo);
    EXPECT_EQ(testsupport::ReadBytes(photo), photoBytes);
    EXPECT_TRUE(openAfterNo) << "the name not taken costs none of the dialog's settings";
}

// The page program started on a file that is not a page (a PDF named as a
// page) refuses it with a warning naming it and OK only: nothing a user's
// file holds offers to end the program.
TEST_F(WindowUserTest, StartedOnAFileThatIsNoPageItSaysSoWithAWarning)
{
    const QString pdf = path("manual.qw6");
    testsupport::WriteBytes(pdf, QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"));
    Start({pdf});
    ASSERT_TRUE(window);
    EXPECT_EQ(page().Objects.Count(), 0);
    std::vector<plat::Message> said;
    for (const plat::Message& m : user.messages)
        if (m.text.contains(pdf))
            said.push_back(m);
    ASSERT_EQ(said.size(), 1u) << All().toStdString();
    EXPECT_EQ(said[0].kind, plat::MessageKind::Warning) << said[0].text.toStdString();
    EXPECT_EQ(said[0].buttons, unsigned(plat::ansOk));
}

// Raster Options: Embed chosen before any picture leaves the picture field
// open, Apply without a picture is refused whichever is chosen (no box about
// a file named ""), and Embed takes the picture chosen then.
TEST_F(WindowUserTest, RasterOptionsEmbedTakesAPictureAndNeverAnEmptyOne)
{
    const QString pic = path("core.png");
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    ASSERT_TRUE(img.save(pic, "PNG"));
    Start();
    bool fieldOpen = false, refusedEmpty = false;
    std::vector<plat::Message> onEmpty;
    test::WhenModalOpens<TRasterOptionsFrm>([&](TRasterOptionsFrm* d) {
        QTest::mouseClick(d->Embed, Qt::LeftButton);
        fieldOpen = d->FileEdit->isEnabled() && d->BrowseButton->isEnabled();
        const std::size_t before = user.messages.size();
        QTest::mouseClick(d->ApplyButton, Qt::LeftButton);
        onEmpty.assign(user.messages.begin() + std::ptrdiff_t(before), user.messages.end());
        refusedEmpty = QApplication::activeModalWidget() == d;
        if (fieldOpen) {
            d->FileEdit->setFocus();
            QTest::keyClicks(d->FileEdit, pic);
            QTest::mouseClick(d->ApplyButton, Qt::LeftButton);
        }
        QTest::mouseClick(d->CloseButton, Qt::LeftButton);
    });
    Click(window->ToolButton(taRaster));
    Drag(100, 100, 300, 250);
    test::DropPendingModalActions();
    EXPECT_TRUE(fieldOpen) << "Embed takes a picture too";
    EXPECT_TRUE(refusedEmpty);
    ASSERT_EQ(onEmpty.size(), 1u) << All().toStdString();
    EXPECT_EQ(onEmpty[0].kind, plat::MessageKind::Warning);
    EXPECT_EQ(onEmpty[0].text, QStringLiteral("You must select a valid image file."));
    ASSERT_EQ(page().Objects.Count(), 1) << All().toStdString();
    auto* r = dynamic_cast<TQWRaster*>(page().Objects.GetItem(0));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->Embedded);
    EXPECT_EQ(r->PictureName, pic);
    EXPECT_TRUE(r->HasFile());
    EXPECT_NE(r->WorkingFile, pic) << "an embedded picture is a copy of its own";
}

namespace {
// A page size typed into Page Setup: a change of the document (the size
// differs from the one a closing window leaves as the default).
void ChangePageSize(WindowUserTest& t, const QString& width)
{
    test::WhenModalOpens<TPageSetupDlg>([width](TPageSetupDlg* d) {
        Type(d->Width, width);
        Type(d->Height, QStringLiteral("8.5"));
        Click(ButtonOf(d, QDialogButtonBox::Ok));
    });
    t.Choose("File1", "PrintSetup1");
}

QStringList KeptCopies()
{
    return QDir(plat::RecoveryFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
} // namespace

// A termination signal (SIGTERM, SIGINT, SIGHUP) while a modified page has a
// dialog open: the dialog is cancelled, the page is kept as a recovery copy
// and the window closes without writing over any file; nothing is left
// answered for the user. The next start offers the copy, and Yes opens it.
TEST_F(WindowUserTest, ATerminationSignalKeepsTheModifiedPageAndTheNextStartOffersIt)
{
    QCoreApplication::setApplicationName(QStringLiteral("Pagenfold14"));
    const struct {
        int signal;
        const char* width;
    } cases[] = {{SIGTERM, "11"}, {SIGINT, "12"}, {SIGHUP, "13"}};
    for (const auto& c : cases) {
        const int sig = c.signal;
        SCOPED_TRACE("signal " + std::to_string(sig));
        QDir(plat::RecoveryFolder()).removeRecursively();
        Start();
        ASSERT_TRUE(programend::InstallTerminationHandling());
        ChangePageSize(*this, QString::fromLatin1(c.width));
        ASSERT_TRUE(window->Modified());
        const int width = page().Sheet.width();
        user.messages.clear();
        // Page Setup opens again, and the signal comes while it is open.
        bool dialogSeen = false;
        test::WhenModalOpens<TPageSetupDlg>([&](TPageSetupDlg*) {
            dialogSeen = true;
            ::kill(::getpid(), sig);
        });
        Choose("File1", "PrintSetup1");
        const bool ended = test::RunUntil([&] { return !window->isVisible(); }, 5000);
        test::DropPendingModalActions();
        plat::OnTerminationSignal({});
        EXPECT_TRUE(dialogSeen);
        EXPECT_TRUE(ended) << "the program did not end within 5 s of the signal";
        EXPECT_FALSE(plat::AnsweringUnattended());
        EXPECT_FALSE(plat::WorkKept());
        EXPECT_FALSE(plat::EndRequested());
        for (const plat::Message& m : user.messages)
            EXPECT_NE(m.kind, plat::MessageKind::Confirmation) << m.text.toStdString();
        // One copy, holding the changed page.
        const QStringList kept = KeptCopies();
        ASSERT_EQ(kept.size(), 1) << kept.join(", ").toStdString();
        const QString copy = plat::RecoveryFolder() + kept.front();
        TQWPage again;
        ASSERT_TRUE(again.LoadFromFile(copy, false)) << again.LastError().toStdString();
        EXPECT_EQ(again.Sheet.width(), width);

        // The next start names the copy; Yes opens it.
        window.reset();
        user.messages.clear();
        user.answer = plat::ansYes;
        Start();
        user.answer.reset();
        QStringList offers;
        for (const plat::Message& m : user.messages)
            if (m.text.contains(QDir::toNativeSeparators(copy)))
                offers << m.text;
        EXPECT_EQ(offers.size(), 1) << All().toStdString();
        EXPECT_EQ(page().Sheet.width(), width);
        user.answer = plat::ansNo;
        window->close();
        window.reset();
        user.answer.reset();
    }
    QDir(plat::RecoveryFolder()).removeRecursively();
}

// An end the page refuses (its recovery copy cannot be written, and the
// unattended answer to "save the current changes?" keeps the page) gives
// the user the program back: the questions are asked again, and the page
// can be saved and the program left.
TEST_F(WindowUserTest, ARefusedEndLeavesTheProgramAnsweringTheUser)
{
    QCoreApplication::setApplicationName(QStringLiteral("Pagenfold14"));
    QDir(plat::RecoveryFolder()).removeRecursively();
    // A file where the recovery folder would be: no copy can be made.
    const QString blocked = QDir::cleanPath(plat::RecoveryFolder());
    QDir().mkpath(QFileInfo(blocked).absolutePath());
    testsupport::WriteBytes(blocked, "not a folder");
    Start();
    ASSERT_TRUE(programend::InstallTerminationHandling());
    ChangePageSize(*this, QStringLiteral("14"));
    ASSERT_TRUE(window->Modified());
    ::kill(::getpid(), SIGTERM);
    test::RunUntil([] { return !plat::EndRequested(); }, 5000);
    QApplication::processEvents();
    plat::OnTerminationSignal({});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Modified());
    EXPECT_FALSE(plat::AnsweringUnattended());
    EXPECT_FALSE(plat::EndRequested());

    // Exit asks the user again; Save As names the file; the program ends.
    user.messages.clear();
    user.answer = plat::ansCancel;
    Choose("File1", "Exit1");
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(user.messages.size(), 1u) << All().toStdString();
    EXPECT_EQ(user.messages[0].text, QStringLiteral("Do you want to save the current changes?"));
    user.answer.reset();
    const QString doc = path("kept.qw6");
    AnswerFileDialog(doc);
    Choose("File1", "SaveAs1");
    test::DropPendingModalActions();
    EXPECT_TRUE(QFileInfo::exists(doc));
    EXPECT_FALSE(window->Modified());
    Choose("File1", "Exit1");
    EXPECT_FALSE(window->isVisible());
    QFile::remove(blocked);
}

// A page whose linked picture or legend table is gone, opened with File >
// Open: the search question is answered Yes and another file is picked in
// the program's file dialog. The page now names the file picked, which is a
// change: the title says so, and Exit asks before it is dropped.
TEST_F(WindowUserTest, AFileChosenForAMissingLinkIsAChangeThatExitAsksToSave)
{
    struct Case {
        const char* name;
        const char* gone;
        const char* found;
    };
    const Case cases[] = {{"picture", "gone.png", "found.png"}, {"legend table", "gone.tab", "found.tab"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString gone = path(c.gone);
        const QString found = path(c.found);
        const bool picture = QByteArray(c.name) == "picture";
        auto writeLinked = [&](const QString& file) {
            if (picture) {
                pagetest::WritePng(file, pagetest::PlainPicture(20, 20, qRgb(255, 0, 0)));
            } else {
                QFile t(file);
                ASSERT_TRUE(t.open(QIODevice::WriteOnly));
                t.write("255\tRed\r\n");
            }
        };
        ASSERT_NO_FATAL_FAILURE(writeLinked(gone));
        const QString doc = path("linked.qw6");
        {
            TQWPage p;
            p.Clear();
            p.Layers.Add(QStringLiteral("Layer 1"), 7, true);
            if (picture) {
                auto* r = new TQWRaster(7);
                r->PictureName = r->WorkingFile = gone;
                r->Bounds = TRect{100, 100, 300, 300};
                r->UpdateGeometry();
                p.Objects.Add(r);
            } else {
                auto* l = new TQWColorLegend(7);
                l->SetFileName(gone);
                l->SetBounds(TRect{100, 100, 300, 300});
                p.Objects.Add(l);
            }
            ASSERT_TRUE(p.SaveToFile(doc));
        }
        ASSERT_TRUE(QFile::remove(gone));
        ASSERT_NO_FATAL_FAILURE(writeLinked(found));

        Start();
        // Yes to the search; the document, then the file for the missing
        // one, each typed into the file dialog that opens.
        user.answer = plat::ansYes;
        test::WhenModalOpens<QFileDialog>([this, doc, found](QFileDialog* d) {
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(edit);
            edit->setText(doc);
            QPushButton* accept = ButtonOf(d, QDialogButtonBox::Open);
            ASSERT_TRUE(accept);
            Click(accept);
            AnswerFileDialog(found);
        });
        Choose("File1", "Open1");
        ASSERT_TRUE(test::RunUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        test::DropPendingModalActions();
        ASSERT_EQ(page().Objects.Count(), 1) << All().toStdString();
        EXPECT_EQ(window->DocumentName(), doc);
        TQWGObject* o = page().Objects.GetItem(0);
        if (auto* r = dynamic_cast<TQWRaster*>(o))
            EXPECT_EQ(r->PictureName, found);
        else if (auto* l = dynamic_cast<TQWLegend*>(o))
            EXPECT_EQ(l->FileName, found);
        else
            ADD_FAILURE() << "no linked object read";
        EXPECT_TRUE(window->Modified());
        EXPECT_EQ(window->StatusText(4), QStringLiteral("MODIFIED"));

        // Exit asks; Cancel keeps the window and the page.
        user.messages.clear();
        user.answer = plat::ansCancel;
        Choose("File1", "Exit1");
        EXPECT_TRUE(window->isVisible());
        ASSERT_EQ(user.messages.size(), 1u) << All().toStdString();
        EXPECT_EQ(user.messages[0].text, QStringLiteral("Do you want to save the current changes?"));
        user.answer = plat::ansNo;
        window->close();
        window.reset();
        user.answer.reset();
        user.messages.clear();
        QFile::remove(found);
        QFile::remove(doc);
    }
}

// An untitled page started in a folder of its own (as the program's folder
// would be): before any page was opened, File > Open starts in the user's
// documents folder; after one was opened and File > New made an untitled
// page, a picture export's name typed without a folder is written beside
// the page last opened, never in the folder the program runs in.
TEST_F(WindowUserTest, AnUntitledPagesFilesGoWhereTheUserWorksNotWhereTheProgramRuns)
{
    const QString runs = path("runs");
    const QString docs = path("docs");
    ASSERT_TRUE(QDir().mkpath(runs));
    ASSERT_TRUE(QDir().mkpath(docs));
    QDir::setCurrent(runs);
    Start();
    QString started;
    bool seen = false;
    test::WhenModalOpens<QFileDialog>([&](QFileDialog* d) {
        seen = true;
        started = d->directory().absolutePath();
        static_cast<QDialog*>(d)->reject();
    });
    Choose("File1", "Open1");
    ASSERT_TRUE(WaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 5000));
    const QString documents = QDir::cleanPath(plat::DocumentsFolder());
    const QString expected = QFileInfo(documents).isDir() ? documents : QDir::cleanPath(plat::HomeFolder());
    EXPECT_EQ(QFileInfo(started).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
    EXPECT_NE(QFileInfo(started).canonicalFilePath(), QFileInfo(runs).canonicalFilePath());

    const QString doc = WriteSevenRectangles(docs + QStringLiteral("/report.qw6"));
    AnswerFileDialog(doc);
    Choose("File1", "Open1");
    ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }));
    ASSERT_EQ(window->DocumentName(), doc) << All().toStdString();
    Choose("File1", "New1");
    ASSERT_EQ(window->DocumentName(), QStringLiteral("UNKNOWN"));
    DrawRectangle(100, 100, 200, 200);
    user.messages.clear();
    test::WhenModalOpens<QDialog>([&](QDialog* d) {
        d->activateWindow();
        WaitFor([d] { return QApplication::activeWindow() == d; }, 2000);
        QLineEdit* field = nullptr;
        for (QLineEdit* e : d->findChildren<QLineEdit*>())
            if (!field && !qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
                field = e;
        ASSERT_NE(field, nullptr);
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("untitled.png"));
        Click(ButtonOf(d, QDialogButtonBox::Ok));
        if (d->isVisible())
            Click(ButtonOf(d, QDialogButtonBox::Cancel));
    });
    Choose("File1", "PNG1", "Export1");
    ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(QFileInfo(docs + QStringLiteral("/untitled.png")).isFile()) << All().toStdString();
    EXPECT_FALSE(QFileInfo::exists(runs + QStringLiteral("/untitled.png"))) << "written in the folder the program runs in";
}
