// Symbol legend swatches in their boxes, pattern fills of a Windows metafile
// export held to their polygon, the metafile kind that follows the file's
// name (also through the window's Export menu), and settings integers that
// are decimal text only.
#include "PageFixtures.h"
#include "pagelayout/QWClipboard.h"
#include "pagelayout/QWLegend.h"
#include "pagelayout/QWPageOutput.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWReportFrm.h"
#include "pagelayout/QWSymbol.h"
#include "platform/Printers.h"
#include "platform/RecordingCanvas.h"
#include "support/FileBytes.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QImage>
#include <QPolygonF>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

using namespace qw;

namespace {

// count serves as the write position and ends as the number of segments stored, so this relies on
// a fresh record starting at zero and on the list fitting the segments array.
TSymbolRecord Record(std::initializer_list<TSymbolSegment> segs)
{
    TSymbolRecord r;
    for (const TSymbolSegment& s : segs)
        r.segments[r.count++] = s;
    return r;
}

// A Windows metafile's records: function number and parameter words.
struct WmfRecord {
    // The parameters are kept as signed 16-bit words in file order. That order differs by
    // function, so each reader below picks its own indexes.
    std::uint16_t func;
    std::vector<std::int16_t> params;
};
// Walks the file record by record. Input too short for a header gives an empty list; a damaged
// record ends the walk but keeps the records before it.
std::vector<WmfRecord> WmfRecords(const QByteArray& bytes)
{
    std::vector<WmfRecord> out;
    qsizetype at = 0;
    // A placeable metafile puts 22 bytes, starting with this key, before the standard header. A
    // plain metafile starts with the standard header at once.
    if (bytes.size() >= 22 && qFromLittleEndian<quint32>(bytes.constData()) == 0x9AC6CDD7u)
        at = 22;
    if (bytes.size() < at + 18)
        return out;
    // The header states its own length in 16-bit words at byte offset 2, so the usual value 9
    // skips 18 bytes.
    at += 2 * qFromLittleEndian<quint16>(bytes.constData() + at + 2);
    while (at + 6 <= bytes.size()) {
        // A record's size counts 16-bit words, including its own three: two for the size and one
        // for the function. A LineTo of 5 words is thus 10 bytes long and carries 2 parameters.
        const quint32 words = qFromLittleEndian<quint32>(bytes.constData() + at);
        const quint16 func = qFromLittleEndian<quint16>(bytes.constData() + at + 4);
        // Fewer than three words cannot hold the size and function. A size of zero would also
        // leave the position where it is and loop forever.
        if (words < 3 || at + 2 * qsizetype(words) > bytes.size())
            break;
        WmfRecord r{func, {}};
        for (quint32 i = 3; i < words; ++i)
            r.params.push_back(qFromLittleEndian<qint16>(bytes.constData() + at + 2 * i));
        out.push_back(std::move(r));
        at += 2 * qsizetype(words);
        // Function 0 is the end record. It is already in the list by now, and any bytes after it
        // are not read.
        if (func == 0)
            break;
    }
    return out;
}

// Parameter order matters to the readers of these records: MoveTo and LineTo store y before x,
// SetPixel stores two colour words and then y and x, and Polyline and Polygon store a point count
// followed by x, y pairs.
constexpr std::uint16_t kMoveTo = 0x0214, kLineTo = 0x0213, kPolyline = 0x0325, kPolygon = 0x0324,
                        kSetPixel = 0x041F;

} // namespace

// Library symbols run from -10 to 10: a symbol legend draws each inside its
// swatch box, not twice its size over the next entry.
TEST(SymbolLegendSwatches, SymbolsStayInsideTheirBoxes)
{
    pagetest::ResetDefaults();
    QTemporaryDir dir;
    const QString lib = dir.filePath(QStringLiteral("cross.sym"));
    QByteArray bytes;
    // Three identical records, so an entry draws the same two diagonals whichever of them it
    // picks. Each diagonal spans the full range from -10 to 10.
    for (int i = 0; i < 3; ++i)
        bytes += Record({{-10, -10, 10, 10}, {-10, 10, 10, -10}}).toBytes();
    testsupport::WriteBytes(lib, bytes);
    DrawDefaults().SymbolFile = lib;
    const QString table = dir.filePath(QStringLiteral("s.tab"));
    testsupport::WriteBytes(table, "1/255\tCross\r\n2/255\tAgain\r\n");
    TQWSymbolLegend legend(1);
    // With one column, no margins and entries of 100 by 100, entry i has its box at (0, 100 * i),
    // which is what the limits below are worked out from.
    legend.EntryWidth = 100;
    legend.EntryHeight = 100;
    legend.HMargin = 0;
    legend.VMargin = 0;
    legend.Columns = 1;
    legend.SetBounds(TRect{0, 0, 500, 500});
    legend.SetFileName(table);
    ASSERT_EQ(legend.Entries.size(), 2u);
    test::ScopedRecordingResponder rec;
    plat::RecordingCanvas c(100, plat::Size{2000, 2000});
    TExportDraw d(&c);
    // The checks compare recorded coordinates directly with the entry sizes, so canvas resolution
    // and scale have to keep one legend unit equal to one pixel.
    d.SetScale(100, 100, 100);
    legend.Draw(d);
    // Captures 1 and 2 are the start's x and y, 3 and 4 the end's. The pattern is anchored only at
    // the front, so text after the coordinates does not matter.
    static const QRegularExpression re(QStringLiteral("^Line (-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+)"));
    const std::vector<QString> lines = c.linesStartingWith(QStringLiteral("Line "));
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto m = re.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        // Entry 0 in (0, 0, 100, 100), entry 1 in (0, 100, 100, 200).
        const int top = i < 2 ? 0 : 100;
        // k picks the x of one end of the line, and k + 1 the y of the same end.
        for (int k : {1, 3}) {
            EXPECT_GE(m.captured(k).toInt(), 0) << lines[i].toStdString();
            EXPECT_LE(m.captured(k).toInt(), 100) << lines[i].toStdString();
            EXPECT_GE(m.captured(k + 1).toInt(), top) << lines[i].toStdString();
            EXPECT_LE(m.captured(k + 1).toInt(), top + 100) << lines[i].toStdString();
        }
    }
    // The cross fills its box: its ends touch the box's corners.
    const auto m = re.match(lines[0]);
    // The symbol's 20 units must become 100 pixels, 5 pixels to a unit. Without this a symbol
    // drawn far too small would still pass the limits above. The absolute value allows either
    // drawing direction.
    EXPECT_EQ(std::abs(m.captured(3).toInt() - m.captured(1).toInt()), 100) << lines[0].toStdString();
}

// A pattern-filled polygon exported as a Windows metafile: every stroke of
// the pattern, and every end pixel of one, lies inside the polygon in the
// file itself, so a reader that
// clips to the clip's bounding rectangle only still shows the fill in its
// polygon.
TEST(WmfPatternFills, StrokesAreCutToThePolygon)
{
    pagetest::ResetDefaults();
    DrawDefaults().PatternFile = QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Pat");
    DrawDefaults().Page = TPageSettings{100, 100, 1000, 1000, 0, 0, 1000, 1000};
    TQWPage page;
    page.Clear();
    page.Layers.Add(QStringLiteral("L"), 1, true);
    for (int pattern : {2, 5, 6}) {
        SCOPED_TRACE(pattern);
        // Each pass starts from an empty page, so the outline found in the file can only come from
        // this pass's triangle.
        page.Objects.FreeAll();
        page.Objects.Clear();
        auto* tri = pagetest::AddShape<TQWPolygon>(page, 1, {{100, 100}, {700, 150}, {250, 800}});
        tri->FillType = 1;
        tri->Pattern = TQWPatternFields{pattern, pattern == 2 ? 0.5 : 1.0, pattern == 2 ? 1 : 0, 0x0000FF, 0xFFFFFF};
        // The result is parsed as a Windows metafile below, so the false argument has to select
        // that kind and not the enhanced one.
        const QByteArray wmf = BuildMetafile(page, false);
        const std::vector<WmfRecord> records = WmfRecords(wmf);
        ASSERT_FALSE(records.empty());
        // The outline: the last polygon of three points.
        QPolygonF outline;
        // The outline is taken from the file and not from the page's coordinates, so the strokes
        // are compared in the file's own units and no page scaling has to be repeated here. A
        // later match replaces an earlier one.
        for (const WmfRecord& r : records)
            if (r.func == kPolygon && !r.params.empty() && r.params[0] == 3) {
                outline.clear();
                for (int k = 0; k < 3; ++k)
                    outline << QPointF(r.params[std::size_t(1 + 2 * k)], r.params[std::size_t(2 + 2 * k)]);
            }
        // The lambdas below index three corners without checking, so the test must stop here if no
        // outline was found.
        ASSERT_EQ(outline.size(), 3);
        // A point may lie up to a pixel and a half beyond the outline: the
        // clip is the polygon's pixels, and points are whole pixels.
        auto distanceToEdge = [&outline](const QPointF& q) {
            double best = 1e9;
            for (int k = 0; k < 3; ++k) {
                const QPointF a = outline[k], b = outline[(k + 1) % 3];
                const QPointF ab = b - a;
                const double t = std::clamp(QPointF::dotProduct(q - a, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
                const QPointF d = q - (a + ab * t);
                best = std::min(best, std::hypot(d.x(), d.y()));
            }
            return best;
        };
        int points = 0, outside = 0;
        // A point counts as outside only when it fails both tests: it is not within the outline
        // and it is more than 1.5 from the nearest edge. The distance alone would not do, as it is
        // also large deep inside the triangle.
        auto check = [&](double x, double y) {
            ++points;
            if (!outline.containsPoint(QPointF(x, y), Qt::OddEvenFill) && distanceToEdge(QPointF(x, y)) > 1.5)
                ++outside;
        };
        for (const WmfRecord& r : records) {
            // The record holds y first, so the indexes are swapped to give x, y.
            if ((r.func == kMoveTo || r.func == kLineTo) && r.params.size() == 2)
                check(r.params[1], r.params[0]);
            // Words 0 and 1 are the pixel's colour; y and x follow at 2 and 3.
            if (r.func == kSetPixel && r.params.size() == 4)
                check(r.params[3], r.params[2]);
            // The first word is the point count. The second condition stops at the end of the
            // stored words if the count promises more points than the record holds.
            if (r.func == kPolyline && !r.params.empty())
                for (int k = 0; k < r.params[0] && std::size_t(2 + 2 * k) < r.params.size(); ++k)
                    check(r.params[std::size_t(1 + 2 * k)], r.params[std::size_t(2 + 2 * k)]);
        }
        // Without a minimum number of points, an export that drew no pattern would pass the next
        // check with nothing outside.
        EXPECT_GT(points, 20) << "the pattern drew strokes";
        EXPECT_EQ(outside, 0) << "of " << points;
    }
    page.Objects.FreeAll();
    page.Objects.Clear();
}

// The metafile kind follows the file's name; another name gets the
// extension of the kind asked for.
TEST(MetafileExportKind, TheNameDecidesTheKind)
{
    pagetest::ResetDefaults();
    TQWPage page;
    page.Clear();
    pagetest::BuildFourShapes(page, true);
    QTemporaryDir dir;
    auto isWmf = [](const QByteArray& b) { return b.size() > 22 && qFromLittleEndian<quint32>(b.constData()) == 0x9AC6CDD7u; };
    // An enhanced metafile starts with a header record of type 1 and has the signature " EMF" at
    // byte 40, so 44 bytes are needed before both can be read.
    auto isEmf = [](const QByteArray& b) { return b.size() > 44 && qFromLittleEndian<quint32>(b.constData()) == 1 && b.mid(40, 4) == " EMF"; };
    struct Case {
        const char* name;
        TExportKind kind;
        const char* written;
        bool wmf;
    };
    // The first two rows ask for the opposite kind and the name wins. Case is ignored in the
    // extension but kept in the name written. An unknown extension is not replaced: "e.pic"
    // becomes "e.pic.wmf".
    const Case cases[] = {
        {"a.wmf", TExportKind::Emf, "a.wmf", true},
        {"b.emf", TExportKind::Wmf, "b.emf", false},
        {"c.WMF", TExportKind::Wmf, "c.WMF", true},
        {"d", TExportKind::Emf, "d.emf", false},
        {"e.pic", TExportKind::Wmf, "e.pic.wmf", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        ASSERT_TRUE(ExportPage(page, dir.filePath(QString::fromLatin1(c.name)), c.kind, TExportOptions{}, &error))
            << error.toStdString();
        const QByteArray bytes = testsupport::ReadBytes(dir.filePath(QString::fromLatin1(c.written)));
        // Both signatures are checked, so a file that is neither kind fails as well.
        EXPECT_EQ(isWmf(bytes), c.wmf);
        EXPECT_EQ(isEmf(bytes), !c.wmf);
    }
}

// Through the window: the metafile item shows only with MetafileOption=1,
// and "page.wmf" typed while the dialog's filter is the enhanced one is
// written as a Windows metafile.
TEST(MetafileExportKind, TheWindowsExportWritesTheKindItsNameSays)
{
    pagetest::ResetDefaults();
    pagetest::UseBuildLibraries();
    QTemporaryDir dir;
    {
        // This block ends the first window before the setting is written, so the second window is
        // the one that starts with it.
        std::unique_ptr<TQWReportFrm> window = StartPagenfold({});
        QAction* item = window->ActionNamed(QStringLiteral("WindowsMetafile1"));
        ASSERT_TRUE(item);
        EXPECT_FALSE(item->isVisible()) << "hidden unless asked for";
        window->close();
    }
    {
        plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(kRegistryKey));
        reg.WriteString(QStringLiteral("Main Window"), QStringLiteral("MetafileOption"), QStringLiteral("1"));
    }
    // Puts the defaults in memory back but leaves the stored setting, which the next start must
    // pick up for the item to be visible.
    pagetest::ResetDefaults();
    std::unique_ptr<TQWReportFrm> window = StartPagenfold({});
    test::ScopedInteractiveResponder user;
    pagetest::AddRect(window->Page(), window->Page().Layers.Nodes[0].Id, TRect{100, 100, 400, 300});
    QAction* item = window->ActionNamed(QStringLiteral("WindowsMetafile1"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isVisible());
    const QString file = dir.filePath(QStringLiteral("page.wmf"));
    QString filter;
    // Queued before the menu is used, because the export dialog is modal: the last click may not
    // return until the dialog has closed. The lambda writes to locals of this test, so these must
    // outlive the dialog.
    test::WhenModalOpens<QFileDialog>([&](QFileDialog* d) {
        filter = d->selectedNameFilter();
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(edit);
        // The name as a whole (typing it would open the completer's list).
        edit->setFocus();
        edit->setText(file);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // File > Export > Windows Metafile, with the mouse.
    QMenu* fileMenu = window->MenuNamed(QStringLiteral("File1"));
    ASSERT_TRUE(fileMenu);
    QMenuBar* bar = window->menuBar();
    // The click goes to the native window, so the menu title's centre is first mapped from the
    // menu bar's coordinates to the window's.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      bar->mapTo(window.get(), bar->actionGeometry(fileMenu->menuAction()).center()));
    // Each menu must be on screen before the next click, as the position clicked is taken from the
    // open menu's layout.
    ASSERT_TRUE(test::RunUntil([fileMenu] { return fileMenu->isVisible(); }));
    QMenu* exportMenu = window->findChild<QMenu*>(QStringLiteral("Export1"));
    ASSERT_TRUE(exportMenu);
    QTest::mouseClick(fileMenu, Qt::LeftButton, {}, fileMenu->actionGeometry(exportMenu->menuAction()).center());
    ASSERT_TRUE(test::RunUntil([exportMenu] { return exportMenu->isVisible(); }));
    QTest::mouseClick(exportMenu, Qt::LeftButton, {}, exportMenu->actionGeometry(item).center());
    // Waits for the file and for the dialog to be gone, so that neither a half-finished export nor
    // an open dialog reaches the checks.
    ASSERT_TRUE(test::RunUntil([&] { return QFileInfo::exists(file) && !QApplication::activeModalWidget(); }));
    // Shows that the enhanced filter was selected while the name ended in .wmf, so the kind
    // written below came from the name.
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Enhanced"))) << filter.toStdString();
    const QByteArray bytes = testsupport::ReadBytes(file);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData()), 0x9AC6CDD7u) << "a Windows metafile";
    EXPECT_TRUE(user.messages.empty());
    // The added rectangle leaves the page changed, and No declines the question about saving that
    // closing may ask.
    user.answer = plat::ansNo;
    window->close();
    // The window goes first; then the state shared by the whole process is cleared: pending dialog
    // actions, the objects clipboard and the two search hooks. Removing the settings file keeps
    // MetafileOption=1 from reaching later tests.
    window.reset();
    test::DropPendingModalActions();
    ClearObjectsClipboard();
    SetLegendFileSearch(nullptr);
    SetPictureSearch(nullptr);
    QFile::remove(plat::RegistryFileName(QString::fromLatin1(kRegistryKey)));
}

// Through the window: Windows Metafile export onto a file that is there
// asks once whether to replace it, through the program's message layer, and
// Yes replaces it.
TEST(MetafileExportKind, ReplacingAFileAsksOnce)
{
    pagetest::ResetDefaults();
    pagetest::UseBuildLibraries();
    QTemporaryDir dir;
    {
        plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(kRegistryKey));
        reg.WriteString(QStringLiteral("Main Window"), QStringLiteral("MetafileOption"), QStringLiteral("1"));
    }
    pagetest::ResetDefaults();
    std::unique_ptr<TQWReportFrm> window = StartPagenfold({});
    test::ScopedInteractiveResponder user;
    // Set before the export starts, since the question about replacing the file comes up while the
    // export click is being handled.
    user.answer = plat::ansYes;
    pagetest::AddRect(window->Page(), window->Page().Layers.Nodes[0].Id, TRect{100, 100, 400, 300});
    QAction* item = window->ActionNamed(QStringLiteral("WindowsMetafile1"));
    ASSERT_TRUE(item && item->isVisible());
    const QString file = dir.filePath(QStringLiteral("page.emf"));
    // These 16 bytes are also what the wait below tells the new file from.
    testsupport::WriteBytes(file, QByteArray("an older picture"));
    test::WhenModalOpens<QFileDialog>([&](QFileDialog* d) {
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(edit);
        edit->setFocus();
        edit->setText(file);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QMenu* fileMenu = window->MenuNamed(QStringLiteral("File1"));
    ASSERT_TRUE(fileMenu);
    QMenuBar* bar = window->menuBar();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      bar->mapTo(window.get(), bar->actionGeometry(fileMenu->menuAction()).center()));
    ASSERT_TRUE(test::RunUntil([fileMenu] { return fileMenu->isVisible(); }));
    QMenu* exportMenu = window->findChild<QMenu*>(QStringLiteral("Export1"));
    ASSERT_TRUE(exportMenu);
    QTest::mouseClick(fileMenu, Qt::LeftButton, {}, fileMenu->actionGeometry(exportMenu->menuAction()).center());
    ASSERT_TRUE(test::RunUntil([exportMenu] { return exportMenu->isVisible(); }));
    QTest::mouseClick(exportMenu, Qt::LeftButton, {}, exportMenu->actionGeometry(item).center());
    // The file exists from the start, so its existence proves nothing here. More than 100 bytes
    // means the older 16 have been replaced.
    ASSERT_TRUE(test::RunUntil([&] {
        return testsupport::ReadBytes(file).size() > 100 && !QApplication::activeModalWidget();
    }));
    // Only confirmations are counted, so a message of another kind does not change the result.
    // Each must name the file as the platform writes paths, hence the native separators.
    int questions = 0;
    for (const plat::Message& m : user.messages)
        if (m.kind == plat::MessageKind::Confirmation) {
            ++questions;
            EXPECT_TRUE(m.text.contains(QDir::toNativeSeparators(file))) << m.text.toStdString();
        }
    EXPECT_EQ(questions, 1);
    // Switched back from Yes before closing, so that a question about saving the changed page is
    // declined.
    user.answer = plat::ansNo;
    window->close();
    window.reset();
    test::DropPendingModalActions();
    ClearObjectsClipboard();
    SetLegendFileSearch(nullptr);
    SetPictureSearch(nullptr);
    QFile::remove(plat::RegistryFileName(QString::fromLatin1(kRegistryKey)));
}

// Settings integers are decimal text: hexadecimal text gives the default.
TEST(RegistryIntegers, HexadecimalTextGivesTheDefault)
{
    pagetest::ResetDefaults();
    plat::UseNoPrinter();
    const QString file = plat::RegistryFileName(QString::fromLatin1(kRegistryKey));
    // Starts without stored settings, so that only the three values written in the loop can decide
    // the results.
    QFile::remove(file);
    struct Case {
        const char* text;
        int handleSize;
        bool metafile;
        plat::COLORREF snapColor;
    };
    // Each text is written to all three settings. Where it is not a decimal integer, the expected
    // values are the defaults 5, false and 255. Spaces around a number are accepted, and a number
    // other than zero, even -3, switches the option on. "1e2" is not read as 100.
    const Case cases[] = {
        {"0x10", 5, false, 255},
        {"$10", 5, false, 255},
        {"16", 16, true, 16},
        {" 16 ", 16, true, 16},
        {"-3", -3, true, plat::COLORREF(-3)},
        {"1e2", 5, false, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        {
            plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(kRegistryKey));
            reg.WriteString(QStringLiteral("Handles"), QStringLiteral("Handle Size"), QString::fromLatin1(c.text));
            reg.WriteString(QStringLiteral("Main Window"), QStringLiteral("MetafileOption"), QString::fromLatin1(c.text));
            reg.WriteString(QStringLiteral("Snap"), QStringLiteral("Snap Color"), QString::fromLatin1(c.text));
        }
        // Resetting before loading keeps one case from passing on the values of the one before:
        // "1e2" must give 5 again after "-3" gave -3.
        pagetest::ResetDefaults();
        LoadDrawDefaults();
        EXPECT_EQ(DrawDefaults().HandleSize, c.handleSize);
        EXPECT_EQ(DrawDefaults().MetafileOption, c.metafile);
        EXPECT_EQ(DrawDefaults().SnapColor, c.snapColor);
    }
    QFile::remove(file);
    plat::ResetPrinters();
    pagetest::ResetDefaults();
}

namespace {

// Each channel must differ by less than 60, so pixels slightly blended by scaling still count.
// Against pure red, (200, 50, 0) matches with differences of 55, 50 and 0, while (195, 0, 0)
// differs by exactly 60 and does not.
bool NearColour(QRgb p, QRgb want)
{
    return std::abs(qRed(p) - qRed(want)) < 60 && std::abs(qGreen(p) - qGreen(want)) < 60 &&
           std::abs(qBlue(p) - qBlue(want)) < 60;
}

// Grows a rectangle by every matching pixel. With no match it stays null, which the caller detects
// with isEmpty.
QRect BoxOfColour(const QImage& img, QRgb want)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (NearColour(img.pixel(x, y), want))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The area is cut to the image before counting, and the result is a share from 0 to 1. An area
// with no pixel in the image gives 0 and avoids a division by zero.
double ShareOfColour(const QImage& img, const QRect& r, QRgb want)
{
    int hit = 0, all = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
            ++all;
            hit += NearColour(img.pixel(x, y), want);
        }
    return all ? double(hit) / all : 0;
}

} // namespace

// LibreOffice shows a Windows metafile export's pattern fill inside its
// polygon only (run by tests/pagelayout/office_check.sh).
TEST(OfficeView, WmfPatternFillStaysInItsPolygon)
{
    const QString soffice = qEnvironmentVariable("CORVANE_SOFFICE");
    if (soffice.isEmpty())
        GTEST_SKIP() << "CORVANE_SOFFICE is not set (run tests/pagelayout/office_check.sh)";
    pagetest::ResetDefaults();
    DrawDefaults().PatternFile = QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Pat");
    DrawDefaults().Page = TPageSettings{100, 100, 1000, 1000, 0, 0, 1000, 1000};
    TQWPage page;
    page.Clear();
    page.Layers.Add(QStringLiteral("L"), 1, true);
    // A red rectangle 3 by 2 inches gives the scale; the triangle (5, 4),
    // (9, 4), (5, 8) inches is filled with blue strokes of a pattern.
    TQWRectangle* red = pagetest::AddRect(page, 1, TRect{100, 100, 400, 300});
    red->BrushStyle = 0;
    // Colours here hold red in the lowest byte, so 0x0000FF is red and the pattern's 0xFF0000
    // below is blue, the reverse of the order in a QRgb.
    red->BrushColor = 0x0000FF;
    red->Pen = TQWPen{5, 0, 0};
    auto* tri = pagetest::AddShape<TQWPolygon>(page, 1, {{500, 400}, {900, 400}, {500, 800}});
    tri->FillType = 1;
    tri->Pattern = TQWPatternFields{2, 0.5, 1, 0xFF0000, 0xFFFFFF};
    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("tri.wmf"));
    ASSERT_TRUE(ExportPage(page, file, TExportKind::Wmf, TExportOptions{}));
    const QString out = work.filePath(QStringLiteral("png"));
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("png"),
                      QStringLiteral("--outdir"), out, file});
    // Allows three minutes for the conversion. A program that could not be started also ends the
    // test here.
    ASSERT_TRUE(p.waitForFinished(180000));
    // The converter keeps the base name, so tri.wmf becomes tri.png in the output folder.
    QImage shown(out + QStringLiteral("/tri.png"));
    ASSERT_FALSE(shown.isNull()) << p.readAllStandardError().toStdString();
    shown = shown.convertToFormat(QImage::Format_RGB32);
    const QString keep = qEnvironmentVariable("CORVANE_KEEP_PICTURES");
    if (!keep.isEmpty())
        shown.save(keep + QStringLiteral("/office-pattern-wmf.png"));
    const QRect box = BoxOfColour(shown, qRgb(255, 0, 0));
    ASSERT_FALSE(box.isEmpty());
    // The scale comes from the picture itself, so the resolution the converter chose does not
    // matter. For a red box 300 pixels wide, an inch is 100 pixels.
    const double inch = box.width() / 3.0;
    // The red box starts 1 inch into the page, so the origin lies one inch left of and above it.
    // If the picture is cropped to its contents the origin is negative: a box at 0 with 100 pixels
    // to the inch puts it at -100, and 5.3 inches at pixel 430.
    const double x0 = box.left() - inch, y0 = box.top() - inch;
    auto at = [&](double l, double t, double r, double b) {
        return QRect(int(x0 + l * inch), int(y0 + t * inch), int((r - l) * inch), int((b - t) * inch));
    };
    // Strokes inside the triangle, none in its box's corner outside it.
    EXPECT_GT(ShareOfColour(shown, at(5.3, 4.3, 6.5, 5.5), qRgb(0, 0, 255)), 0.02);
    // The corner nearest the triangle, (7.8, 6.8), sums to 14.6, beyond the slanted side's 13, so
    // the whole area is outside the triangle but within its bounding box. A fill clipped only to
    // that box would show here.
    EXPECT_LT(ShareOfColour(shown, at(7.8, 6.8, 8.9, 7.9), qRgb(0, 0, 255)), 0.001);
    // A wider strip along the bottom of the same box. Its nearest corner (7.5, 7.5) sums to 15, so
    // it too lies wholly outside.
    EXPECT_LT(ShareOfColour(shown, at(7.5, 7.5, 8.9, 7.9), qRgb(0, 0, 255)), 0.001);
}
