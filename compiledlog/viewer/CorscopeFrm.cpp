// The viewer window: creation, opening, the page bitmap, page count and
// drawing, navigation, the depth read-out, Save As and closing.
#include "compiledlog/viewer/CorscopeFrm.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/ProgramEnd.h"
#include "foundation/HelpPages.h"

#include "compiledlog/viewer/MagFrm.h"
#include "compiledlog/viewer/MainWindowServices.h"
#include "compiledlog/viewer/ViewerDialogs.h"
#include "compiledlog/RecordingDevice.h"
#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/QPainterCanvas.h"
#include "platform/Registry.h"
#include "platform/Responder.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"
#include "platform/UserLocale.h"

#include <optional>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace {

const QString kCaptionPrefix = QStringLiteral("Corscope 7 - ");

std::function<std::unique_ptr<corv_object>()>& RendererFactory()
{
    static std::function<std::unique_ptr<corv_object>()> f;
    return f;
}

std::int64_t gPageBitmapLimit = std::int64_t(1) << 30;

// The most pixels a page bitmap holds (64 MB at 32 bits): a 36 x 48 inch
// page at 96 pixels per inch fits.
constexpr std::int64_t kPageBitmapPixels = std::int64_t(16) << 20;

QString WithUserSeparator(QString text)
{
    const QChar sep = plat::UserLocale::current().decimalSeparator;
    if (sep != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), sep);
    return text;
}

} // namespace

// ---- the page bitmap widget ----------------------------------------------------

TPageImage::TPageImage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image1"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPageImage::setPicture(QImage* picture)
{
    m_picture = picture;
    if (m_picture)
        setFixedSize(m_picture->size());
    update();
}

void TPageImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_picture && !m_picture->isNull())
        p.drawImage(QPoint(0, 0), *m_picture);
    else
        p.fillRect(rect(), Qt::white);
}

void TPageImage::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    emit pointerMoved(at.x(), at.y(), (e->buttons() & Qt::RightButton) != 0);
}

// ---- hooks -----------------------------------------------------------------------

void TCorscopeFrm::SetRendererFactory(std::function<std::unique_ptr<corv_object>()> factory)
{
    RendererFactory() = std::move(factory);
}

void TCorscopeFrm::SetPageBitmapLimit(std::int64_t bytes)
{
    gPageBitmapLimit = bytes > 0 ? bytes : (std::int64_t(1) << 30);
}

void TCorscopeFrm::setDialogs(TViewerDialogs* dialogs)
{
    m_dialogs = dialogs;
}

TViewerDialogs& TCorscopeFrm::dialogs() const
{
    return m_dialogs ? *m_dialogs : DefaultViewerDialogs();
}

namespace {

// The temporary logs this process made, by absolute path. Never destroyed:
// the exit handler that keeps the open work when the display is lost asks
// it after the statics made later than its registration are gone.
QSet<QString>& TemporaryLogs()
{
    static auto* logs = new QSet<QString>;
    return *logs;
}

QString TemporaryLogKey(const QString& fileName)
{
    return fileName.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

} // namespace

bool TCorscopeFrm::IsTemporaryLog(const QString& fileName)
{
    return !fileName.isEmpty() && TemporaryLogs().contains(TemporaryLogKey(fileName));
}

void TCorscopeFrm::MarkTemporaryLog(const QString& fileName)
{
    if (!fileName.isEmpty())
        TemporaryLogs().insert(TemporaryLogKey(fileName));
}

void TCorscopeFrm::UnmarkTemporaryLog(const QString& fileName)
{
    TemporaryLogs().remove(TemporaryLogKey(fileName));
}

QString TCorscopeFrm::LogDisplayName() const
{
    if (!IsTemporaryLog(FileName))
        return FileName;
    if (m_recovered.Held())
        return m_recovered.Title();
    const QString caption = windowTitle();
    return caption.startsWith(kCaptionPrefix) ? caption.mid(kCaptionPrefix.size()) : caption;
}

std::unique_ptr<corv_object> TCorscopeFrm::makeRenderer()
{
    if (RendererFactory())
        return RendererFactory()();
    try {
        return std::make_unique<corv_object>();
    } catch (const std::exception& e) {
        // Without its pattern and symbol libraries the log still shows;
        // patterns and symbols are left out.
        static bool warned = false;
        if (!warned) {
            warned = true;
            const auto* fe = dynamic_cast<const FileAccessError*>(&e);
            ShowWarning(fe ? fe->message() : QString::fromUtf8(e.what()));
        }
        return std::make_unique<corv_object>(NoDeviceLibraries());
    }
}

double TCorscopeFrm::screenPpi() const
{
    // The page is drawn whole into one bitmap. A page that would take more
    // than kPageBitmapPixels at the screen's resolution (a log of 200 x 200
    // inches would take 19200 x 19200 pixels) is drawn at the highest whole
    // resolution that keeps it within them; the renderer's mapping follows,
    // so the depth read-out and the magnifier stay true. Pages of every
    // usual size are drawn at the screen's resolution, pixel for pixel.
    const double ppi = plat::Screen::pixelsPerInch();
    if (!m_renderer)
        return ppi;
    const double width = m_renderer->header.PageWidth;
    const double height = m_renderer->header.PageHeight;
    if (!(width > 0) || !(height > 0) || ppi * width * ppi * height <= double(kPageBitmapPixels))
        return ppi;
    return std::max(1.0, std::floor(std::sqrt(double(kPageBitmapPixels) / (width * height))));
}

// ---- creation ----------------------------------------------------------------------

QString FindPagenfoldProgram(const QString& programFolder)
{
    // The path the registry names wins while its file exists; otherwise the
    // program installed (or built) beside this one.
    plat::RegistryIniFile reg(plat::RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Kelvane"));
    const QString named = reg.ReadString(QStringLiteral("Pagenfold14"), QStringLiteral("FilePath"), QString());
    if (!named.isEmpty() && QFileInfo(named).isFile())
        return named;
    if (programFolder.isEmpty())
        return QString();
    const QFileInfo beside(QDir(programFolder).filePath(QStringLiteral("Pagenfold14")));
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QString();
}

TCorscopeFrm::TCorscopeFrm(QWidget* owner) : QMainWindow(owner, owner ? Qt::Window : Qt::WindowFlags())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CorscopeFrm"));
    LogLine(QStringLiteral("Start initializing Corscope...."));
    buildWindow();
    buildMenus();
    m_mainWindow->setEnabled(true);
    m_exportMenu->menuAction()->setVisible(true);

    PagenfoldPath = FindPagenfoldProgram(QCoreApplication::applicationDirPath());
    // Without the page-layout program the hand-over still writes the picture
    // and says where it is.
    m_pagenfold->setEnabled(true);

    placeFromSettings();

    m_renderer = makeRenderer();
    const double ppi = screenPpi();
    sizePageBitmap(plat::RoundHalfEven(ppi * gLogSettings.PageWidth), plat::RoundHalfEven(ppi * gLogSettings.PageHeight));

    setWindowTitle(kCaptionPrefix + QStringLiteral("UNTITLED"));
    m_copy->setEnabled(false);
    m_copyDepth->setEnabled(false);
    NoPages = true;
    m_magnifier = TMagFrm::CreateFor(this, m_scrollBox, m_image);
    updatePageControls();
    // An end without the user keeps a compiled log not yet saved.
    programend::SetWorkKeeper(this, [this](bool orderly, QStringList& kept) { return KeepForRecovery(orderly, kept); });
    LogLine(QStringLiteral("   Done initializing Corscope."));
}

TCorscopeFrm::~TCorscopeFrm()
{
    // FormDestroy: the window's place, a pending memory image, the temporary
    // log's file.
    gLogSettings.CorscopeMaximized = isMaximized();
    if (!isMaximized()) {
        gLogSettings.CorscopeTop = y();
        gLogSettings.CorscopeLeft = x();
        gLogSettings.CorscopeWidth = width();
        gLogSettings.CorscopeHeight = height();
    }
    if (m_renderer) {
        try {
            m_renderer->SaveIfChanged();
        } catch (...) {
        }
    }
    m_renderer.reset();
    if (IsTemporaryLog(FileName) && QFileInfo::exists(FileName))
        deleteTemporaryFile(FileName);
    // The page-layout program placed a copy of each handed-over picture.
    for (const QString& picture : std::as_const(m_handedOver)) {
        QFile::remove(picture);
        plat::ForgetTemporaryFile(picture);
    }
    m_pageCanvas.reset();
    if (!m_closing)
        MainWindowServices().RemoveViewMenuItem(this);
}

void TCorscopeFrm::deleteTemporaryFile(const QString& name)
{
    const QByteArray local = QFile::encodeName(name);
    errno = 0;
    if (std::remove(local.constData()) != 0)
        ShowNotifier(nkInformation, QString::number(errno));
    else
        UnmarkTemporaryLog(name);
}

void TCorscopeFrm::buildWindow()
{
    m_toolBar = new QToolBar(QStringLiteral("ToolBar"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scrollBox = new QScrollArea(central);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    m_scrollBox->setBackgroundRole(QPalette::Dark);
    m_image = new TPageImage;
    m_scrollBox->setWidget(m_image);
    m_scrollBox->setWidgetResizable(false);
    layout->addWidget(m_scrollBox, 1);
    auto* bottom = new QWidget(central);
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(4, 2, 4, 2);
    m_pagePanel = new QLabel(bottom);
    m_pagePanel->setObjectName(QStringLiteral("PagePNL"));
    m_pagePanel->setFrameShape(QFrame::Panel);
    m_pagePanel->setFrameShadow(QFrame::Sunken);
    m_pagePanel->setMinimumWidth(100);
    m_pagePanel->setAlignment(Qt::AlignCenter);
    bl->addWidget(m_pagePanel);
    bl->addStretch();
    layout->addWidget(bottom);
    setCentralWidget(central);
    connect(m_image, &TPageImage::pointerMoved, this,
            [this](int x, int y, bool right) { Image1MouseMove(x, y, right); });
}

void TCorscopeFrm::buildMenus()
{
    auto act = [this](const QString& text, const char* name, auto fn) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    m_open = act(QStringLiteral("&Open"), "Open1", [this] { Open1Click(); });
    m_openDims = act(QStringLiteral("Open with Page &Dimensions..."), "OpenwithPageDimensions1",
                     [this] { OpenwithPageDimensions1Click(); });
    m_saveAs = act(QStringLiteral("&Save As..."), "SaveAs1", [this] { SaveAs1Click(); });
    m_print = act(QStringLiteral("&Print"), "Print1", [this] { Print1Click(true); });
    m_close = act(QStringLiteral("&Close"), "Exit1", [this] { close(); });
    m_copy = act(QStringLiteral("&Copy Page"), "Copy1", [this] { Copy1Click(); });
    m_copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    m_copyDepth = act(QStringLiteral("Copy &Depth"), "CopyDepth1", [this] { CopyDepth1Click(); });
    m_copyDepth->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    m_pageDown = act(QStringLiteral("Page &Down"), "PageDown1", [this] { PageDown1Click(); });
    m_pageDown->setShortcut(QKeySequence(Qt::Key_PageDown));
    m_pageUp = act(QStringLiteral("Page &Up"), "PageUp1", [this] { PageUp1Click(); });
    m_pageUp->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_gotoPage = act(QStringLiteral("&Go to page ..."), "Gotopage1", [this] { PageNumBTNClick(); });
    m_gotoPage->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    m_customPage = act(QStringLiteral("&Custom Page Length"), "CustomPageBreaks1", [this] { CustomPageBreaks1Click(); });
    m_customPage->setCheckable(true);
    // The check mark follows the log, not the click.
    connect(m_customPage, &QAction::triggered, this, [this](bool) {
        m_customPage->setChecked(m_renderer && m_renderer->header.CustomPageLength == 1 && !m_renderer->header.Continuous);
    });
    m_interval = act(QStringLiteral("Select Interval"), "SelectInterval1", [this] { SelectInterval1Click(); });
    m_magnify = new QAction(QStringLiteral("Magnify"), this);
    m_magnify->setObjectName(QStringLiteral("Magnify1"));
    m_magnify->setCheckable(true);
    m_magnify->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    connect(m_magnify, &QAction::toggled, this, [this](bool on) { MagnifierBtnClick(on); });
    m_mainWindow = act(QStringLiteral("Main Window"), "MainWindowBtn",
                       [] { MainWindowServices().BringMainWindowToFront(); });
    m_help = act(QStringLiteral("Help"), "HelpBtn", [] { MainWindowServices().HelpTopicSearch(hcViewer); });
    m_pageLengthBtn = act(QStringLiteral("Page Length"), "PagebreakBtn", [this] { CustomPageBreaks1Click(); });

    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    m_fileMenu->addAction(m_open);
    m_fileMenu->addAction(m_openDims);
    m_fileMenu->addAction(m_saveAs);
    m_exportMenu = m_fileMenu->addMenu(QStringLiteral("&Export  "));
    const struct {
        const char* text;
        const char* name;
        ExportKind kind;
    } exports[] = {{"&Metafile (wmf + emf)...", "WMF1", ExportKind::Metafile},
                   {"&BMP...", "BMP1", ExportKind::Bmp},
                   {"&JPEG...", "JPEG1", ExportKind::Jpeg},
                   {"P&NG...", "PNG1", ExportKind::Png},
                   {"&TIFF...", "IFF1", ExportKind::Tiff},
                   {"&HTML Table...", "HTMLTable1", ExportKind::HtmlTable}};
    auto runExport = [this](ExportKind kind) { RunExport(kind); };
    for (const auto& e : exports) {
        const ExportKind kind = e.kind;
        QAction* a = act(QString::fromLatin1(e.text), e.name, [runExport, kind] { runExport(kind); });
        m_exportMenu->addAction(a);
        m_exportActions << a;
    }
    QMenu* pagenfold = m_exportMenu->addMenu(QStringLiteral("To &Pagenfold"));
    m_pagenfold = pagenfold->menuAction();
    m_pagenfold->setObjectName(QStringLiteral("Pagenfold1"));
    pagenfold->addAction(act(QStringLiteral("&Current Page"), "CurrentPage1",
                             [runExport] { runExport(ExportKind::PagenfoldCurrentPage); }));
    pagenfold->addAction(act(QStringLiteral("&Entire Log"), "EntireLog1",
                             [runExport] { runExport(ExportKind::PagenfoldEntireLog); }));
    m_fileMenu->addAction(m_print);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_close);

    m_editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    m_editMenu->addAction(m_copy);
    m_editMenu->addAction(m_copyDepth);

    m_viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    m_viewMenu->addAction(m_pageDown);
    m_viewMenu->addAction(m_pageUp);
    m_viewMenu->addAction(m_gotoPage);
    m_viewMenu->addSeparator();
    m_viewMenu->addAction(m_customPage);
    m_viewMenu->addAction(m_interval);
    m_viewMenu->addAction(m_magnify);
    for (QMenu* m : {m_fileMenu, m_editMenu, m_viewMenu})
        connect(m, &QMenu::aboutToShow, this, [this] { updateMenus(); });

    // The toolbar in two rows.
    auto tool = [this](QAction* a, const QString& text, const QString& hint) {
        QAction* b = a;
        if (!text.isEmpty()) {
            b = new QAction(text, this);
            b->setObjectName(a->objectName() + QStringLiteral("Btn"));
            connect(b, &QAction::triggered, a, &QAction::trigger);
        }
        b->setToolTip(hint);
        b->setStatusTip(hint);
        m_toolBar->addAction(b);
        return b;
    };
    tool(m_open, QStringLiteral("Open"), QStringLiteral("Open and display a Corvane graphics file (qnt)."));
    tool(m_saveAs, QStringLiteral("Save As"), QStringLiteral("Save the current log as a Corvane graphics file (qnt)."));
    tool(m_print, QStringLiteral("Print"), QStringLiteral("Print the compiled log."));
    tool(m_copy, QStringLiteral("Copy"), QStringLiteral("Copy the current page to the Window's clipboard."));
    m_toolBar->addAction(m_magnify);
    tool(m_pageDown, QStringLiteral("Next"), QStringLiteral("Go to the next page in the log."));
    tool(m_pageUp, QStringLiteral("Previous"), QStringLiteral("Go to the previous page."));
    tool(m_gotoPage, QStringLiteral("Page"), QStringLiteral("Select the page to display."));
    tool(m_pageLengthBtn, QString(), QStringLiteral("Set the number of units per page."));
    tool(m_interval, QStringLiteral("Interval"), QStringLiteral("Display a custom interval."));
    m_toolBar->addAction(m_mainWindow);
    m_toolBar->addAction(m_help);
    m_toolBar->addSeparator();
    m_depthEd = new QLineEdit(m_toolBar);
    m_depthEd->setObjectName(QStringLiteral("DepthEd"));
    m_depthEd->setReadOnly(true);
    m_depthEd->setMaximumWidth(110);
    m_toolBar->addWidget(m_depthEd);
    m_elevationCb = new QCheckBox(QStringLiteral("Elevation"), m_toolBar);
    m_elevationCb->setObjectName(QStringLiteral("ElevationCb"));
    m_toolBar->addWidget(m_elevationCb);
}

void TCorscopeFrm::placeFromSettings()
{
    const TLogEdRecord& s = gLogSettings;
    int top = s.CorscopeTop;
    if (top == -999) {
        QWidget* main = MainWindowServices().MainWindow();
        top = main ? main->y() + main->height() + 24 : s.ProgramTop + s.ProgramHeight + 24;
    }
    if (s.CorscopeWidth > 0 && s.CorscopeHeight > 0)
        resize(s.CorscopeWidth, s.CorscopeHeight);
    move(s.CorscopeLeft, top);
    if (s.CorscopeMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// ---- the page bitmap ------------------------------------------------------------------

bool TCorscopeFrm::sizePageBitmap(int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    auto install = [this](QImage image, bool lowColor) {
        if (m_pageCanvas)
            m_pageCanvas->end();
        m_pageCanvas.reset();
        m_pageImage = std::move(image);
        m_pageImage.fill(Qt::white);
        const int ppi = int(screenPpi());
        const int dpm = plat::RoundHalfEven(ppi / 0.0254);
        m_pageImage.setDotsPerMeterX(dpm);
        m_pageImage.setDotsPerMeterY(dpm);
        m_pageCanvas = std::make_unique<plat::QPainterCanvas>(&m_pageImage, ppi, ppi);
        m_lowColor = lowColor;
        m_image->setPicture(&m_pageImage);
        if (m_renderer)
            m_renderer->Canvas = m_pageCanvas.get();
    };
    const std::int64_t pixels = std::int64_t(width) * height;
    if (pixels * 4 <= gPageBitmapLimit) {
        QImage image(width, height, QImage::Format_RGB32);
        if (!image.isNull()) {
            install(std::move(image), false);
            return true;
        }
    }
    ShowWarning(QStringLiteral("Low on resources. Reducing the number of colors to display."));
    StatusMessage(QStringLiteral("  Setting Pixel Format to 16 colors"));
    if (pixels * 2 <= gPageBitmapLimit) {
        QImage image(width, height, QImage::Format_RGB16);
        if (!image.isNull()) {
            install(std::move(image), true);
            return true;
        }
    }
    return false;
}

void TCorscopeFrm::giveRendererScreen()
{
    m_renderer->Canvas = m_pageCanvas.get();
    m_renderer->PrinterCanvas = false;
    if (!m_pageCanvas)
        ShowWarning(QStringLiteral("ERROR: Unable to create a canvas to draw on.\r\n\r\nThe page size may be too large for your system."));
}

TResourceReport TCorscopeFrm::ResourceReport(double printableWidth, double printableHeight, int screenPpi,
                                            int screenBitsPerPixel)
{
    TResourceReport r;
    r.caption = QStringLiteral("Corscope - Insufficient Resources");
    r.sizeText = QString::asprintf("Page Size: %f x %f", printableWidth, printableHeight);
    const int bits = std::clamp(screenBitsPerPixel, 1, 32);
    const std::int64_t colors = std::max<std::int64_t>(2, std::int64_t(1) << std::min(bits, 62));
    r.colorText = QStringLiteral("Screen colors: ") + QString::number(colors);
    const std::int64_t w = plat::RoundHalfEven64(printableWidth * screenPpi);
    const std::int64_t h = plat::RoundHalfEven64(printableHeight * screenPpi);
    r.memoryText = QStringLiteral("Required Memory: ") + QString::number(bits * w * h / 8 / 1024) + QStringLiteral("k");
    return r;
}

void TCorscopeFrm::resourceFailure()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int depth = screen ? screen->depth() : 24;
    dialogs().ResourceWarning(this, ResourceReport(PrintableWidth, PrintableHeight, int(screenPpi()), depth));
    ShowError(QStringLiteral("Our of resources for creating the view screen."));
    close();
}

// ---- opening ------------------------------------------------------------------------------

bool TCorscopeFrm::OpenLog()
{
    // A log read again from its own file gets what is pending for it first.
    if (m_renderer && m_renderer->FileName.compare(FileName, Qt::CaseInsensitive) == 0)
        m_renderer->SaveIfChanged();
    // The log is read by a renderer of its own; the one shown so far stays
    // until the new log has been read whole, so a refused file leaves the
    // viewer showing what it showed.
    std::unique_ptr<corv_object> fresh = makeRenderer();
    // Opening never writes the log's file, so a read-only log opens as it
    // is; the commands that change the file say so when they cannot.
    fresh->FileName = FileName;
    try {
        if (!fresh->loadFile())
            return false;
        // A log cut short or damaged past its header is refused before it
        // replaces the one shown: its records are walked once, drawing
        // nothing, and a record the file does not hold whole is named.
        TRecordingDevice walk;
        walk.keepCalls = false;
        walk.forwardToBase = false;
        walk.FileName = FileName;
        walk.PlayCommands();
    } catch (const FileAccessError& e) {
        ShowWarningBox(e.message());
        return false;
    } catch (const plat::FormatError& e) {
        ShowWarningBox(e.message());
        return false;
    } catch (const std::exception& e) {
        ShowWarningBox(QString::fromUtf8(e.what()));
        return false;
    }
    NoPages = true;
    m_renderer.reset(); // writes a pending memory image back
    m_renderer = std::move(fresh);
    if (m_pageCanvas)
        m_pageCanvas->end();
    const TQntHeader& h = m_renderer->header;
    const bool continuous = h.Continuous != 0;
    m_pageLengthBtn->setEnabled(!continuous);
    m_customPage->setEnabled(!continuous);
    m_customPage->setChecked(h.CustomPageLength == 1 && !continuous);
    InitialTopDepth = h.TopY;
    InitialBaseDepth = h.BottomY;
    giveRendererScreen();
    try {
        m_renderer->SetResolution(int(screenPpi()));
    } catch (const std::exception& e) {
        ShowWarningBox(QStringLiteral("Unable to show the compiled log ") + FileName + QStringLiteral(":\r\n\r\n") +
                  QString::fromUtf8(e.what()));
        updatePageControls();
        return false;
    }
    m_renderer->SaveIfChanged();
    CurrentPageIndex = 0;
    return true;
}

bool TCorscopeFrm::CreateCanvas(bool checkPageSize, bool askPageSize)
{
    struct Hide {
        ~Hide() { HideStatus(); }
    } hide;
    StatusMessage(QStringLiteral("Creating new canvas..."));
    StatusMessage(QStringLiteral("  Checking printer orientation"));
    SetPrinterOrientation(gLogSettings.PageOrientation);
    StatusMessage(QStringLiteral("  Getting printer information"));
    ReadPrinterPage();

    TQntHeader& h = m_renderer->header;
    auto editPage = [&]() {
        TPageSizeEdit v;
        v.pageHeight = h.PageHeight;
        v.pageWidth = h.PageWidth;
        v.orientation = gLogSettings.PageOrientation;
        v.printableHeight = PrintableHeight;
        v.printableWidth = PrintableWidth;
        v.logPageHeight = h.PageHeight;
        v.logPageWidth = h.PageWidth;
        if (!MainWindowServices().EditPageSize(v))
            return false;
        gLogSettings.PageOrientation = v.orientation;
        SetPrinterOrientation(v.orientation);
        h.PageHeight = v.pageHeight;
        h.PageWidth = v.pageWidth;
        try {
            m_renderer->PatchFileHeader();
        } catch (const FileAccessError& e) {
            ShowWarningBox(e.message());
        }
        return true;
    };

    bool edited = askPageSize && editPage();
    if (!edited && checkPageSize &&
        (std::abs(h.PageHeight - PrintableHeight) > 0.01 || std::abs(h.PageWidth - PrintableWidth) > 0.01)) {
        const plat::Answer a = plat::Ask(
            plat::MessageKind::Warning, QString(),
            QStringLiteral("The Log and Printer Page Size do not match.\r\n\r\nDo you want to adjust the Log Page Size?"),
            plat::ansYes | plat::ansNo | plat::ansCancel, plat::ansNo);
        if (a == plat::ansCancel)
            return false;
        if (a == plat::ansYes && !editPage())
            return false;
    }

    StatusMessage(QStringLiteral("  Creating bitmap..."));
    try {
        m_renderer->SetResolution(int(screenPpi()));
    } catch (const std::exception& e) {
        ShowWarning(QString::fromUtf8(e.what()));
        return false;
    }
    const int width = plat::RoundHalfEven(screenPpi() * h.PageWidth);
    const int height = plat::RoundHalfEven(screenPpi() * h.PageHeight);
    if (!m_pageImage.isNull() && m_pageImage.width() == std::max(1, width) &&
        m_pageImage.height() == std::max(1, height)) {
        giveRendererScreen();
        return true;
    }
    StatusMessage(QStringLiteral("   Width = ") + QString::number(width));
    StatusMessage(QStringLiteral("   Height = ") + QString::number(height));
    if (!sizePageBitmap(width, height)) {
        resourceFailure();
        return false;
    }
    giveRendererScreen();
    return true;
}

// ---- pages ---------------------------------------------------------------------------------

QString TCorscopeFrm::pageCountProblem()
{
    try {
        m_renderer->SetResolution(int(screenPpi()));
        m_renderer->CountPages();
    } catch (const std::exception& e) {
        m_renderer->LastPageIndex = -1;
        m_renderer->LastBodyPage = 0;
        return QString::fromUtf8(e.what());
    }
    return QString();
}

void TCorscopeFrm::CountPages()
{
    StatusMessage(QStringLiteral("Calculating the number of pages..."));
    // A page without room for the body (headers, footers and margins fill
    // it, or the custom page length holds no depth) or a log of more pages
    // than any printer takes has no page count; the reason says which.
    if (const QString problem = pageCountProblem(); !problem.isEmpty())
        ShowWarning(QStringLiteral("The compiled log ") + LogDisplayName() +
                    QStringLiteral(" cannot be divided into pages.") + QStringLiteral("\r\n\r\n") + problem +
                    QStringLiteral("."));
    StatusMessage(QStringLiteral("  Total pages = ") + QString::number(m_renderer->LastPageIndex + 1));
    NoPages = m_renderer->LastPageIndex < 0;
    if (CurrentPageIndex > std::max(0, m_renderer->LastPageIndex))
        CurrentPageIndex = std::max(0, m_renderer->LastPageIndex);
}

void TCorscopeFrm::PlotPage()
{
    setEnabled(false);
    StatusMessage(QStringLiteral("Plotting page ..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Done {
        TCorscopeFrm& f;
        ~Done()
        {
            StatusMessage(QStringLiteral("Done plotting page."));
            f.setEnabled(true);
            HideStatus();
            QApplication::restoreOverrideCursor();
            f.updatePageControls();
            f.m_image->update();
            if (f.m_magnifier && f.m_magnifier->isVisible())
                f.m_magnifier->PaintMagnified();
        }
    } done{*this};

    // The page bitmap has the log's page size whether or not CreateCanvas
    // ran.
    const int width = std::max(1, m_renderer->PageWidthPx);
    const int height = std::max(1, m_renderer->PageHeightPx);
    if (m_pageImage.isNull() || m_pageImage.width() != width || m_pageImage.height() != height) {
        if (m_renderer->PageWidthPx > 0 && m_renderer->PageHeightPx > 0 && !sizePageBitmap(width, height)) {
            resourceFailure();
            return;
        }
    }
    if (m_pageCanvas)
        m_pageCanvas->end();
    m_pageImage.fill(Qt::white);
    m_scrollBox->verticalScrollBar()->setValue(0);
    if (NoPages || !m_pageCanvas)
        return;

    m_renderer->Canvas = m_pageCanvas.get();
    m_renderer->PrinterCanvas = false;
    m_renderer->HeaderSection = CurrentPageIndex == 0 ? 1 : m_renderer->header.Continuous ? 2 : 0;
    m_renderer->CurrentPage = CurrentPageIndex;
    // What the page meets (a picture that cannot be drawn) is said once the
    // page is drawn and its painter let go.
    std::optional<plat::DrawingScope> drawing(std::in_place);
    try {
        m_renderer->PlayCommands();
    } catch (const FileAccessError& e) {
        ShowWarningBox(e.message());
    } catch (const plat::FormatError& e) {
        ShowWarningBox(e.message());
    } catch (const std::exception& e) {
        ShowWarningBox(QString::fromUtf8(e.what()));
    }
    m_pageCanvas->end();
    drawing.reset();
    emit pageDrawn();
}

QString TCorscopeFrm::PagePanelText() const
{
    return m_pagePanel->text();
}

QString TCorscopeFrm::DepthText() const
{
    return m_depthEd->text();
}

void TCorscopeFrm::updatePageControls()
{
    const int last = m_renderer ? m_renderer->LastPageIndex : -1;
    if (NoPages || last < 0) {
        m_pagePanel->clear();
        for (QAction* a : {m_pageDown, m_pageUp, m_gotoPage, m_copy, m_copyDepth, m_pageLengthBtn, m_interval})
            a->setEnabled(false);
        m_customPage->setEnabled(false);
        m_magnify->setEnabled(false);
        // A loaded log whose stored page length gives no pages can still
        // have its length changed.
        const bool loaded = m_renderer && m_renderer->Size() > 0 && m_renderer->header.Continuous == 0;
        m_pageLengthBtn->setEnabled(loaded);
        m_customPage->setEnabled(loaded);
        return;
    }
    m_pagePanel->setText(QStringLiteral("%1 of %2").arg(CurrentPageIndex + 1).arg(last + 1));
    m_pageDown->setEnabled(CurrentPageIndex < last);
    m_pageUp->setEnabled(CurrentPageIndex > 0);
    m_gotoPage->setEnabled(last > 0);
    m_copy->setEnabled(true);
    m_copyDepth->setEnabled(true);
    const bool continuous = m_renderer->header.Continuous != 0;
    m_pageLengthBtn->setEnabled(!continuous);
    m_customPage->setEnabled(!continuous);
    m_interval->setEnabled(true);
    m_magnify->setEnabled(true);
}

void TCorscopeFrm::updateMenus()
{
    for (QAction* a : {m_print, m_saveAs, m_copy, m_copyDepth})
        a->setEnabled(!NoPages);
    m_exportMenu->setEnabled(!NoPages);
    const int last = m_renderer ? m_renderer->LastPageIndex : -1;
    const bool several = !NoPages && last > 0;
    m_pageDown->setEnabled(several && CurrentPageIndex < last);
    m_pageUp->setEnabled(several && CurrentPageIndex > 0);
    m_gotoPage->setEnabled(several);
}

TCorscopeFrm::CommandState TCorscopeFrm::Commands()
{
    updateMenus();
    return CommandState{m_print->isEnabled(),    m_exportMenu->isEnabled(),  m_saveAs->isEnabled(),
                        m_copy->isEnabled(),     m_copyDepth->isEnabled(),   m_pageDown->isEnabled(),
                        m_pageUp->isEnabled(),   m_gotoPage->isEnabled(),    m_customPage->isEnabled(),
                        m_interval->isEnabled(), m_magnify->isEnabled(),     m_customPage->isChecked()};
}

void TCorscopeFrm::PageDown1Click()
{
    if (NoPages || CurrentPageIndex >= m_renderer->LastPageIndex)
        return;
    ++CurrentPageIndex;
    PlotPage();
}

void TCorscopeFrm::PageUp1Click()
{
    if (NoPages || CurrentPageIndex <= 0)
        return;
    --CurrentPageIndex;
    PlotPage();
}

void TCorscopeFrm::Image1MouseMove(int x, int y, bool rightButton)
{
    Q_UNUSED(x);
    if (rightButton) {
        m_depthEd->setText(QString::number(y));
        return;
    }
    if (NoPages || m_printing)
        return;
    const double depth = m_renderer->DeviceToDepth(y, m_elevationCb->isChecked());
    m_depthEd->setText(WithUserSeparator(QString::asprintf("%.2f", depth)));
}

void TCorscopeFrm::Copy1Click()
{
    if (!m_pageImage.isNull())
        QGuiApplication::clipboard()->setImage(m_pageImage.convertToFormat(QImage::Format_RGB32));
}

void TCorscopeFrm::CopyDepth1Click()
{
    QGuiApplication::clipboard()->setText(m_depthEd->text());
}

void TCorscopeFrm::MagnifierBtnClick(bool down)
{
    if (m_magnify->isChecked() != down) {
        m_magnify->setChecked(down); // comes back here through the toggle
        return;
    }
    if (!m_magnifier)
        return;
    if (down) {
        m_magnifier->KeepInsidePageArea();
        m_magnifier->show();
        m_magnifier->raise();
        m_magnifier->PaintMagnified();
    } else {
        m_magnifier->hide();
    }
}

void TCorscopeFrm::BringToView()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// ---- opening from the viewer --------------------------------------------------------------

void TCorscopeFrm::setCaptionFile(const QString& name)
{
    setWindowTitle(kCaptionPrefix + name);
    MainWindowServices().RenameViewMenuItem(this);
}

bool TCorscopeFrm::HasPlotToSave() const
{
    // An empty viewer (no log opened yet) has nothing to save.
    return !Saved && !FileName.isEmpty();
}

bool TCorscopeFrm::KeepForRecovery(bool orderly, QStringList& kept)
{
    // Only a log compiled and not saved is work of the user's that no file
    // of theirs holds: a log opened from a file is that file.
    if (!HasPlotToSave() || !IsTemporaryLog(FileName))
        return true;
    QString error;
    if (orderly && m_renderer && !m_renderer->SaveIfChanged(&error)) {
        ShowWarning(QStringLiteral("Unable to keep the compiled log ") + LogDisplayName() + QStringLiteral("\r\n\r\n") + error);
        return false;
    }
    const QString copy = programend::RecoveryCopyName(
        m_recovered.Held() ? m_recovered.DocumentName() : LogDisplayName(), QStringLiteral(".qnt"), &error);
    if (copy.isEmpty()) {
        ShowWarning(error);
        return false;
    }
    if (!plat::CopyRegularFile(FileName, copy, plat::kCompiledLogRead, &error)) {
        ShowWarning(QStringLiteral("Unable to keep the compiled log ") + LogDisplayName() + QStringLiteral("\r\n\r\n") + error);
        return false;
    }
    kept << copy;
    m_recovered.KeptAgain(copy);
    return true;
}

bool TCorscopeFrm::TakeRecoveredCopy(const QString& copy)
{
    // The log shown is a temporary file of the program's, as a compile's
    // log is: what the viewer writes to its log (a page length) never
    // touches the recovery copy, which goes only once the work is safe.
    QString log;
    QString error;
    try {
        log = MakeTempFileName();
    } catch (const std::exception& e) {
        ShowWarning(QString::fromLocal8Bit(e.what()));
        return false;
    }
    if (!plat::CopyRegularFile(copy, log, plat::kCompiledLogRead, &error)) {
        QFile::remove(log);
        ShowWarning(QStringLiteral("Unable to show the compiled log ") + copy +
                    (error.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + error));
        return false;
    }
    MarkTemporaryLog(log);
    FileName = log;
    Saved = false;
    if (!OpenLog() || !CreateCanvas(false, false)) {
        m_renderer.reset();
        m_renderer = makeRenderer();
        deleteTemporaryFile(log);
        FileName.clear();
        Saved = true;
        return false;
    }
    m_recovered.Take(copy);
    setCaptionFile(m_recovered.Title());
    CountPages();
    CurrentPageIndex = 0;
    PlotPage();
    m_copy->setEnabled(true);
    return true;
}

bool TCorscopeFrm::MayDropPlot()
{
    if (!HasPlotToSave() || !gLogSettings.ProgramSavePrompt)
        return true;
    const QString caption = windowTitle();
    const int at = caption.indexOf(QStringLiteral("untitled"));
    const QString name = m_recovered.Held() ? m_recovered.Title() : at >= 0 ? caption.mid(at) : FileName;
    const plat::Answer a = plat::Ask(plat::MessageKind::Confirmation, QString(),
                                     QStringLiteral("Do you want to save the current plot [") + name +
                                         QStringLiteral("]?"),
                                     plat::ansYes | plat::ansNo | plat::ansCancel, plat::ansNo);
    if (a == plat::ansCancel)
        return false;
    if (a == plat::ansNo) {
        // The user drops the log: a recovery copy it came from goes too, once
        // what asked goes through.
        m_recovered.Discard();
        return true;
    }
    return Save();
}

void TCorscopeFrm::openFromDialog(bool askPageSize)
{
    // The close prompt decides whether the current log may go; a log the
    // user drops stays until another has taken its place.
    programend::DiscardRound round;
    if (!MayDropPlot())
        return;
    const QString file = dialogs().OpenFileName(this, gLogSettings.FilesLastFolder);
    if (file.isEmpty())
        return;
    // A device or a pipe is refused by name before the log shown so far goes.
    if (QString why; !plat::IsRegularFile(file, &why)) {
        ShowWarningBox(why);
        return;
    }
    // The log shown so far goes once the chosen one is read; a temporary
    // one with its file. A refused file leaves the log shown and its name.
    const QString previous = FileName;
    FileName = file;
    if (!OpenLog()) {
        FileName = previous;
        return;
    }
    if (IsTemporaryLog(previous) && previous.compare(file, Qt::CaseInsensitive) != 0 && QFileInfo::exists(previous))
        deleteTemporaryFile(previous);
    // The user put another log in the place of a recovered one.
    round.GoesThrough();
    m_recovered.Release();
    gLogSettings.FilesLastFolder = QFileInfo(file).absolutePath();
    if (!CreateCanvas(true, askPageSize))
        return;
    setCaptionFile(file);
    CountPages();
    CurrentPageIndex = 0;
    PlotPage();
    m_copy->setEnabled(true);
    Saved = true;
}

void TCorscopeFrm::Open1Click()
{
    openFromDialog(false);
}

void TCorscopeFrm::OpenwithPageDimensions1Click()
{
    openFromDialog(true);
}

// ---- Save As ---------------------------------------------------------------------------------

bool TCorscopeFrm::SaveAs1Click()
{
    QString chosen;
    // Recovered work starts under its name in the folder the user last
    // took files from, never in the recovery folder.
    const QString start = m_recovered.Held()
                              ? QDir(programend::FolderToSaveIn(gLogSettings.FilesLastFolder))
                                    .filePath(m_recovered.DocumentName())
                              : gLogSettings.FilesLastFolder;
    for (;;) {
        chosen = dialogs().SaveFileName(this, start);
        if (chosen.isEmpty())
            return false;
        const QFileInfo info(chosen);
        if (info.suffix().isEmpty()) {
            if (!chosen.endsWith(QLatin1Char('.')))
                chosen += QLatin1Char('.');
            chosen += QStringLiteral("qnt");
            break;
        }
        if (info.suffix().compare(QLatin1String("qnt"), Qt::CaseInsensitive) == 0)
            break;
        if (ShowNotifier(nkConfirmation, chosen + QStringLiteral(" has an invalid file extension.") +
                                             QStringLiteral("\r\n\r\n") + QStringLiteral("Do you want to save anyway?")))
            break;
    }
    // The name settled on: another file is replaced only after a question,
    // and a target that cannot take a log is refused by name.
    if (!SaveTargetAccepted(chosen, FileName))
        return false;

    // A pending change of the log (its page length) goes to its file first;
    // a log that cannot be brought up to date is not copied half done.
    if (QString unsaved; m_renderer && !m_renderer->SaveIfChanged(&unsaved)) {
        ShowWarning(QStringLiteral("Unable to save file to ") + chosen + QStringLiteral("\r\n\r\n") + unsaved);
        return false;
    }
    const QString current = FileName;
    // The log is copied through a temporary file beside the target that
    // replaces it only when whole, also onto the log's own name: nothing is
    // moved aside first, so a failed write leaves the log as it was.
    QString error;
    if (!plat::CopyRegularFile(current, chosen, plat::kCompiledLogRead, &error)) {
        // A log gone from disk leaves the reader's reason empty: the log is
        // named all the same.
        if (error.isEmpty() && !QFileInfo::exists(current))
            error = QStringLiteral("The compiled log \"%1\" is no longer there.").arg(current);
        ShowWarning(QStringLiteral("Unable to save file to ") + chosen +
                    (error.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + error));
        return false;
    }
    const bool ontoItself = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()) ==
                            QDir::cleanPath(QFileInfo(current).absoluteFilePath());
    if (IsTemporaryLog(current)) {
        if (ontoItself)
            UnmarkTemporaryLog(current); // saved under its own name: the user's now
        else
            deleteTemporaryFile(current);
    }

    FileName = chosen;
    if (m_renderer)
        m_renderer->FileName = chosen;
    gLogSettings.FilesLastFolder = QFileInfo(chosen).absolutePath();
    setCaptionFile(chosen);
    MainWindowServices().FolderEdChange();
    Saved = true;
    // The work is safe under its name: the recovery copy goes.
    m_recovered.Release();
    return true;
}

bool TCorscopeFrm::Save()
{
    if (IsTemporaryLog(FileName))
        SaveAs1Click();
    else if (!FileName.isEmpty() && QFileInfo::exists(FileName))
        Saved = true; // the log is its file already
    return Saved;
}

// ---- activation and closing ----------------------------------------------------------------

void TCorscopeFrm::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        MainWindowServices().SetActiveViewer(this);
}

void TCorscopeFrm::closeEvent(QCloseEvent* e)
{
    BringToView();
    if (!MayDropPlot()) {
        e->ignore();
        return;
    }
    // A recovered log the user closes is dropped by the user (an end
    // without the user keeps its copy: Release knows).
    m_recovered.Discard();
    Saved = true;
    m_closing = true;
    MainWindowServices().RemoveViewMenuItem(this);
    if (m_magnifier)
        m_magnifier->close();
    e->accept();
}
