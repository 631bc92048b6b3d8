/*
 * Shows a design's preview picture in a small tool window and lets the user zoom it by toolbar or
 * mouse. Loading a file yields either the picture or a grey placeholder kept in the same image
 * member, and a flag tells the drawing step which of the two it has. Each zoom step and each
 * resize of the visible window draws again from that kept image, so quality is not lost from step
 * to step. Position, size and zoom are read from the global settings on construction and written
 * back on destruction.
 */
#include "shell/LDFPreviewFrm.h"

#include "foundation/Settings.h"
#include "platform/FileRead.h"

#include <QFileInfo>
#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString kZoomHint = QStringLiteral("Use the Left mouse button to zoom in\r\nand the right to zoom out.");
} // namespace

TLDFPreviewFrm::TLDFPreviewFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LDFPreviewFrm"));
    setWindowTitle(QStringLiteral("Cordraft Preview"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    m_zoomIn = bar->addAction(QStringLiteral("+"), this, [this] { ZoomBtnClick(true); });
    m_zoomIn->setToolTip(QStringLiteral("Zoom In (2x)"));
    m_zoomOut = bar->addAction(QStringLiteral("-"), this, [this] { ZoomBtnClick(false); });
    m_zoomOut->setToolTip(QStringLiteral("Zoom Out (1/2x)"));
    m_sep = bar->addSeparator();
    m_cancel = bar->addAction(QStringLiteral("Close"), this, &QDialog::reject);
    layout->addWidget(bar);
    m_scroller = new QScrollArea(this);
    m_img = new QLabel;
    m_img->setToolTip(kZoomHint);
    m_img->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Presses on the picture land on the label, not on the dialog, so the filter is needed to see
    // them.
    m_img->installEventFilter(this);
    m_scroller->setWidget(m_img);
    m_scroller->setWidgetResizable(false);
    layout->addWidget(m_scroller, 1);
    auto* status = new QStatusBar(this);
    m_zoomPanel = new QLabel(status);
    m_zoomPanel->setFixedWidth(125);
    status->addWidget(m_zoomPanel);
    auto* second = new QLabel(status);
    second->setFixedWidth(50);
    status->addWidget(second);
    layout->addWidget(status);
    SetModalButtonsVisible(false);

    const TLogEdRecord& s = gLogSettings;
    // A stored width or height of zero or less counts as no stored place, and the default size is
    // used.
    if (s.CordraftPreviewWidth > 0 && s.CordraftPreviewHeight > 0)
        setGeometry(s.CordraftPreviewLeft, s.CordraftPreviewTop, s.CordraftPreviewWidth, s.CordraftPreviewHeight);
    else
        resize(400, 300);
    m_zoom = s.CordraftPreviewZoom > 0 ? s.CordraftPreviewZoom : 100;
    // Nothing is loaded yet, so the panel stays blank and both zoom actions stay off until
    // ShowPreview.
    SetZoomDisplay(-1);
}

TLDFPreviewFrm::~TLDFPreviewFrm()
{
    // Writes to the settings in memory, whichever way the window was closed. The zoom is stored
    // even if just the placeholder was shown, since m_zoom keeps its value meanwhile.
    TLogEdRecord& s = gLogSettings;
    s.CordraftPreviewLeft = x();
    s.CordraftPreviewTop = y();
    s.CordraftPreviewWidth = width();
    s.CordraftPreviewHeight = height();
    s.CordraftPreviewZoom = m_zoom;
}

QString TLDFPreviewFrm::PreviewFileOf(const QString& designFile)
{
    const QFileInfo fi(designFile);
    // The dot is looked for in the file name alone, so a dot in a folder name does no harm:
    // "/a.b/log.ldfx" gives "/a.b/log.preview.jpg", and "/a.b/log" gives the same.
    const QString name = fi.fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    const QString folder = designFile.left(designFile.size() - name.size());
    return folder + (dot < 0 ? name : name.left(dot)) + QStringLiteral(".preview.jpg");
}

int TLDFPreviewFrm::ZoomedIn(int zoom)
{
    // From 100 the steps are 200, 400, 800, and then it stays at 800.
    return std::min(800, zoom * 2);
}

int TLDFPreviewFrm::ZoomedOut(int zoom)
{
    // Halving drops the fraction: 75 goes to 37, then to 25, where it stays.
    return std::max(25, zoom / 2);
}

void TLDFPreviewFrm::SetModalButtonsVisible(bool visible)
{
    m_sep->setVisible(visible);
    m_cancel->setVisible(visible);
}

void TLDFPreviewFrm::SetZoomDisplay(int n)
{
    // A negative number means there is no picture. The enabled state set below is also what
    // ZoomBtnClick tests, so it governs mouse zooming too.
    m_zoomPanel->setText(n < 0 ? QString() : QString::number(n) + QLatin1Char('%'));
    m_zoomIn->setEnabled(n >= 0);
    m_zoomOut->setEnabled(n >= 0);
}

QString TLDFPreviewFrm::ZoomPanelText() const
{
    return m_zoomPanel->text();
}

bool TLDFPreviewFrm::ZoomButtonsEnabled() const
{
    return m_zoomIn->isEnabled();
}

void TLDFPreviewFrm::ShowPreview(const QString& pictureFile)
{
    QImage loaded;
    QByteArray bytes;
    // The design's preview picture, read from a regular file only; a picture
    // that would need more than 256 MB is not shown. A design without a
    // preview has no picture file; one that is there and is not shown says
    // why under the placeholder.
    QString why;
    if (plat::ReadRegularFile(pictureFile, bytes, plat::kPreviewRead, &why)) {
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(256);
        loaded = reader.read();
        if (loaded.isNull())
            why = QStringLiteral("The picture \"%1\" cannot be shown: %2.").arg(pictureFile, reader.errorString());
    } else if (!QFileInfo::exists(pictureFile)) {
        // A missing file is the normal case of a design without a preview, so the reason from the
        // failed read is dropped.
        why.clear();
    }
    if (!loaded.isNull()) {
        m_picture = loaded.convertToFormat(QImage::Format_RGB32);
        SetZoomDisplay(m_zoom);
        m_placeholder = false;
    } else {
        SetZoomDisplay(-1);
        // At least one pixel each way, because a painter cannot work on an image without size.
        const QSize client = m_scroller->viewport()->size().expandedTo(QSize(1, 1));
        m_picture = QImage(client, QImage::Format_RGB32);
        m_picture.fill(QColor(192, 192, 192));
        QPainter p(&m_picture);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSize(24);
        p.setFont(f);
        const QString text = QStringLiteral("No Preview");
        const int w = p.fontMetrics().horizontalAdvance(text);
        p.drawText(m_picture.width() / 2 - w / 2, m_picture.height() / 2, text);
        if (!why.isEmpty()) {
            f.setPointSize(9);
            p.setFont(f);
            // The reason starts 12 pixels below the middle with 8 pixels free on each side: on a
            // 400 by 300 picture, a box of 384 by 138 at (8, 162).
            const QRect below(8, m_picture.height() / 2 + 12, m_picture.width() - 16, m_picture.height() / 2 - 12);
            p.drawText(below, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, why);
        }
        m_placeholder = true;
    }
    m_img->setToolTip(why.isEmpty() ? kZoomHint : why);
    Redraw();
}

QImage TLDFPreviewFrm::DrawnImage() const
{
    return m_img->pixmap().toImage();
}

void TLDFPreviewFrm::Redraw()
{
    const QSize client = m_scroller->viewport()->size().expandedTo(QSize(1, 1));
    if (m_placeholder) {
        m_scroller->horizontalScrollBar()->setValue(0);
        m_scroller->verticalScrollBar()->setValue(0);
        m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Stretched to the viewport without keeping proportions, so it fills the area exactly and
        // needs no scroll bars.
        m_img->setPixmap(QPixmap::fromImage(m_picture.scaled(client)));
        m_img->resize(client);
        return;
    }
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Widened to 64 bits because the product is taken before the division and could leave the int
    // range. 1000 pixels at 25 percent give 250.
    const QSize drawn(int(qint64(m_picture.width()) * m_zoom / 100), int(qint64(m_picture.height()) * m_zoom / 100));
    // Never smaller than the viewport, so the white canvas fills the space a small picture leaves
    // free.
    const QSize size = client.expandedTo(drawn);
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The inner scope ends the painter before the canvas is turned into a pixmap.
        QPainter p(&canvas);
        p.drawImage(QRect(QPoint(0, 0), drawn), m_picture);
    }
    m_img->setPixmap(QPixmap::fromImage(canvas));
    m_img->resize(size);
}

void TLDFPreviewFrm::ZoomBtnClick(bool zoomIn)
{
    // Mouse presses arrive here without passing the toolbar, so the disabled state has to be
    // checked again.
    if (!m_zoomIn->isEnabled())
        return;
    m_zoom = zoomIn ? ZoomedIn(m_zoom) : ZoomedOut(m_zoom);
    SetZoomDisplay(m_zoom);
    Redraw();
}

void TLDFPreviewFrm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (isVisible())
        Redraw();
}

void TLDFPreviewFrm::mousePressEvent(QMouseEvent* e)
{
    // Takes presses that no child widget has used. A button other than the left one zooms out.
    ZoomBtnClick(e->button() == Qt::LeftButton);
}

bool TLDFPreviewFrm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_img && e->type() == QEvent::MouseButtonPress) {
        ZoomBtnClick(static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton);
        // Marks the press as handled; passed on, it would travel up to mousePressEvent and zoom a
        // second time.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}
