#include "dataeditor/LogCalForm.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/NumberFields.h"

#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/Messages.h"
#include "foundation/Pictures.h"
#include "foundation/Status.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Numeric.h"
#include "platform/Responder.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The calibrator's section has a context of its own: 22 is the designer's
// vertical text setup, and one context opens one section.
constexpr int kCalibratorHelpContext = HelpTopic(7022);

} // namespace

// ---- the paint box ------------------------------------------------------------------------

TLogCalPaintBox::TLogCalPaintBox(TLogCalForm* form, QWidget* parent) : QWidget(parent), m_form(form)
{
    setObjectName(QStringLiteral("Image"));
    setCursor(Qt::CrossCursor);
}

void TLogCalPaintBox::paintEvent(QPaintEvent* e)
{
    if (m_form->PictureSize().isEmpty())
        return;
    QPoint at;
    const QImage& part = m_form->ShownPart(e->rect(), at);
    QPainter p(this);
    if (!part.isNull())
        p.drawImage(at, part);
    const double zoom = m_form->Zoom();
    const TLogCalibrator& cal = m_form->Calibrator();
    const std::pair<int, QColor> marks[] = {
        {cal.TopRow(), QColor(255, 0, 0)}, {cal.BaseRow(), QColor(0, 0, 255)}, {cal.ClipTopRow(), QColor(0, 128, 0)}};
    for (const auto& [row, colour] : marks) {
        if (row == -1)
            continue;
        const int y = plat::RoundHalfEven(zoom * row);
        p.fillRect(QRect(0, y - 1, width(), 3), colour);
    }
}

void TLogCalPaintBox::mousePressEvent(QMouseEvent* e)
{
    m_form->ClickAt(int(e->position().y()), e->globalPosition().toPoint());
}

// ---- the calibrator -----------------------------------------------------------------------

TLogCalForm::TLogCalForm(QWidget* parent) : QDialog(parent), m_cal(std::make_unique<TLogCalibrator>(0))
{
    setObjectName(QStringLiteral("LogCalForm"));
    setWindowTitle(QStringLiteral("Raster Log Calibrator"));
    auto* lay = new QVBoxLayout(this);
    m_prompt = new QLabel(QStringLiteral("Depth represented by digitized point:"), this);
    m_prompt->setObjectName(QStringLiteral("PromptLbl"));
    QFont f = m_prompt->font();
    f.setBold(true);
    m_prompt->setFont(f);
    lay->addWidget(m_prompt);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("WorkSpace"));
    m_box = new TLogCalPaintBox(this, m_scroll);
    m_scroll->setWidget(m_box);
    m_scroll->setWidgetResizable(false);
    m_scroll->setVisible(false);
    lay->addWidget(m_scroll, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Image Size (%) "), this));
    m_size = new TIntSpinBox(this);
    m_size->setObjectName(QStringLiteral("Size"));
    m_size->setRange(1, 1000);
    m_size->setValue(100);
    bottom->addWidget(m_size);
    bottom->addStretch(1);
    lay->addLayout(bottom);
    connect(m_size, &QSpinBox::valueChanged, this, [this] { SizeChange(); });
    m_size->installEventFilter(this);
    m_scroll->installEventFilter(this);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [] { ShowHelpContext(kCalibratorHelpContext); });

    Prompts.depth = [this](bool clipMode, double& depth) {
        return ExecuteDepthPrompt(x() + 100, m_lastScreen.y() - 16, clipMode, depth);
    };
    Prompts.clipChoice = [this] {
        // The base point's mark shows while the user chooses.
        m_box->repaint();
        return ExecuteClipChoice(this);
    };
    Prompts.refuse = [](const QString& text) { ShowWarning(text); };
    resize(800, 600);
    UpdateForm();
}

namespace {
// The most pixels the calibrator keeps of the picture at the size shown;
// a larger picture keeps the part around what is shown.
constexpr qint64 kShownWholePixels = qint64(4096) * 4096;

QSize AtPercent(QSize own, int percent)
{
    const double zoom = percent / 100.0;
    return QSize(plat::RoundHalfEven(own.width() * zoom), plat::RoundHalfEven(own.height() * zoom));
}
} // namespace

void TLogCalForm::PlaceOnScreen()
{
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());
}

int TLogCalForm::FitPercent(QSize own)
{
    layout()->invalidate();
    layout()->activate();
    const int frame = 2 * m_scroll->frameWidth();
    const int across = m_scroll->width() - frame, down = m_scroll->height() - frame;
    const auto fit = [&own](int client) {
        return std::clamp(plat::RoundHalfEven(double(client) / own.width() * 100.0), 1, 1000);
    };
    const int percent = fit(across);
    if (AtPercent(own, percent).height() <= down)
        return percent;
    return fit(across - m_scroll->verticalScrollBar()->sizeHint().width());
}

bool TLogCalForm::LoadPictureFile(const QString& fileName)
{
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // One message for a picture that cannot be read: the loader stays quiet
    // and its reason goes below ours.
    // The picture is checked by reading every row once, into the size it
    // is first shown at: that reading is what the paint box shows first,
    // so checking and showing it decode it once. A form not yet shown first
    // takes the place it shows at, so that the size is the one it shows.
    // A picture larger than kShownWholePixels at that size (a long log) is
    // checked into a thumbnail instead, and read a part at a time as it is
    // shown.
    const bool scrollShown = !m_scroll->isHidden();
    if (!isVisible())
        PlaceOnScreen();
    m_scroll->setVisible(true);
    QString why;
    QSize own, first;
    int percent = 100;
    const QImage picture = QFileInfo(fileName).isFile()
                               ? LoadPictureForSize(
                                     fileName,
                                     [&](QSize full) {
                                         percent = FitPercent(full);
                                         const QSize shown = AtPercent(full, percent);
                                         if (!shown.isEmpty() &&
                                             qint64(shown.width()) * shown.height() <= kShownWholePixels)
                                             return first = shown;
                                         const double f = std::min(1.0, 64.0 / std::max(full.width(), full.height()));
                                         return QSize(std::max(1, int(full.width() * f)), std::max(1, int(full.height() * f)));
                                     },
                                     &own, &why)
                               : QImage();
    QApplication::restoreOverrideCursor();
    if (picture.isNull() || own.isEmpty()) {
        m_scroll->setVisible(scrollShown);
        setEnabled(true);
        QString text = QFileInfo(fileName).fileName() + QStringLiteral(" is not a valid bitmap image.");
        if (!why.isEmpty())
            text += QStringLiteral("\r\n") + why + QStringLiteral(": loading [") + fileName + QStringLiteral("].");
        ShowWarningBox(text);
        return false;
    }
    m_file = fileName;
    m_own = own;
    m_part = QImage();
    m_partRect = QRect();
    m_cal = std::make_unique<TLogCalibrator>(own.height());
    StatusMsgText(QStringLiteral("Allocating memory for %1 x %2 image ...").arg(own.width()).arg(own.height()));
    m_box->resize(own);
    m_zoom = 1.0;
    if (m_size->value() == percent)
        SizeChange();
    else
        m_size->setValue(percent);
    // What the check read is the picture as first shown.
    if (!first.isEmpty() && picture.size() == first && m_box->size() == first) {
        m_part = picture;
        m_partRect = QRect(QPoint(0, 0), first);
    }
    setEnabled(true);
    setWindowTitle(QStringLiteral("Raster Log Calibrator (") + fileName + QLatin1Char(')'));
    m_fitOnShow = !isVisible();
    UpdateForm();
    return true;
}

const QImage& TLogCalForm::ShownPart(const QRect& exposed, QPoint& at)
{
    const QSize shown = m_box->size();
    const QRect all(QPoint(0, 0), shown);
    const QRect want = exposed & all;
    if (!want.isEmpty() && !m_partRect.contains(want)) {
        // What is shown and as much again each way, or all of it when
        // that is small; never a box shown while painting, so a picture
        // that can no longer be read shows nothing.
        QRect part = all;
        if (qint64(shown.width()) * shown.height() > kShownWholePixels) {
            const int mx = std::max(want.width(), m_scroll->viewport()->width());
            const int my = std::max(want.height(), m_scroll->viewport()->height());
            part = want.adjusted(-mx, -my, mx, my) & all;
        }
        QString why;
        m_part = LoadPictureForSize(
            m_file, [shown](QSize) { return shown; }, nullptr, &why,
            [part, all](QSize) { return part == all ? QRect() : part; });
        m_partRect = m_part.isNull() ? QRect() : part;
    }
    at = m_partRect.topLeft();
    return m_part;
}

void TLogCalForm::SetScrollIncrement(int step)
{
    m_scrollIncrement = std::max(1, step);
    m_scroll->verticalScrollBar()->setSingleStep(m_scrollIncrement);
    m_scroll->horizontalScrollBar()->setSingleStep(m_scrollIncrement);
}

QString TLogCalForm::PromptText() const
{
    return m_prompt->text();
}

void TLogCalForm::UpdateForm()
{
    m_prompt->setText(m_cal->Prompt());
    m_box->update();
}

void TLogCalForm::ClickAt(int y, const QPoint& screen)
{
    if (m_own.isEmpty())
        return;
    m_lastScreen = screen;
    const int row = plat::RoundHalfEven(y / m_zoom);
    if (m_cal->Click(row, Prompts) && m_cal->Accepted()) {
        UpdateForm();
        accept();
        return;
    }
    UpdateForm();
}

void TLogCalForm::SizeChange()
{
    if (m_own.isEmpty())
        return;
    const double old = m_zoom;
    QScrollBar* h = m_scroll->horizontalScrollBar();
    QScrollBar* v = m_scroll->verticalScrollBar();
    const int hPos = h->value();
    const int vPos = v->value();
    h->setValue(0);
    v->setValue(0);
    m_zoom = m_size->value() / 100.0;
    m_box->resize(plat::RoundHalfEven(m_own.width() * m_zoom), plat::RoundHalfEven(m_own.height() * m_zoom));
    // The picture is read again at the new size when it is painted.
    m_part = QImage();
    m_partRect = QRect();
    h->setValue(plat::RoundHalfEven(hPos * m_zoom / old));
    v->setValue(plat::RoundHalfEven(vPos * m_zoom / old));
    m_box->update();
}

namespace {

// The keys the calibrator takes, each with the vertical scroll position it
// moves to from `at`, a page being `page` pixels of a picture `height` high.
struct ScrollKey {
    Qt::Key key;
    int (*to)(int at, int page, int height);
};
constexpr ScrollKey kScrollKeys[] = {
    {Qt::Key_PageUp, [](int at, int page, int) { return std::max(0, at - page); }},
    {Qt::Key_PageDown, [](int at, int page, int height) { return std::min(height, at + page); }},
    {Qt::Key_Home, [](int, int, int) { return 0; }},
    {Qt::Key_End, [](int, int, int height) { return height; }},
};

} // namespace

QStringList TLogCalForm::OwnKeys()
{
    QStringList keys;
    for (const ScrollKey& k : kScrollKeys)
        keys << QKeySequence(k.key).toString(QKeySequence::PortableText);
    return keys;
}

bool TLogCalForm::ScrollKeyPressed(const QKeyEvent* e)
{
    QScrollBar* v = m_scroll->verticalScrollBar();
    for (const ScrollKey& k : kScrollKeys)
        if (e->key() == k.key) {
            v->setValue(k.to(v->value(), m_scroll->viewport()->height(), m_box->height()));
            return true;
        }
    return false;
}

void TLogCalForm::keyPressEvent(QKeyEvent* e)
{
    if (!ScrollKeyPressed(e))
        QDialog::keyPressEvent(e);
}

bool TLogCalForm::eventFilter(QObject* o, QEvent* e)
{
    // The window's keys come first, also while the size field or the
    // picture's scroll box has the focus (they would step the size or
    // scroll by their own measure).
    if (e->type() == QEvent::KeyPress && ScrollKeyPressed(static_cast<QKeyEvent*>(e)))
        return true;
    return QDialog::eventFilter(o, e);
}

void TLogCalForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    PlaceOnScreen();
    // The picture's width fills the scroll box once its size is known: the
    // size it was read at when the form took this place before.
    if (m_fitOnShow && !m_own.isEmpty()) {
        m_fitOnShow = false;
        m_size->setValue(FitPercent(m_own));
    }
}

std::function<int(TLogCalForm&)>& LogCalibratorRunner()
{
    static std::function<int(TLogCalForm&)> runner;
    return runner;
}

bool ExecuteLogCalibrator(const QString& fileName, double& topDepth, double& baseDepth, int sizeStep,
                          int scrollIncrement, int& baseRow, int& topRow, bool* pictureRead)
{
    TLogCalForm form(QApplication::activeWindow());
    const bool read = form.LoadPictureFile(fileName);
    if (pictureRead)
        *pictureRead = read;
    if (!read) {
        HideStatus();
        return false;
    }
    form.Calibrator().Start(topDepth, baseDepth, topRow, baseRow);
    form.SetScrollIncrement(scrollIncrement);
    form.SizeEdit()->setSingleStep(std::max(1, sizeStep));
    form.UpdateForm();
    int result = QDialog::Rejected;
    if (LogCalibratorRunner())
        result = LogCalibratorRunner()(form);
    else if (plat::CurrentResponder().interactive())
        result = ExecModal(form);
    HideStatus();
    if (result != QDialog::Accepted || !form.Calibrator().Accepted())
        return false;
    const TLogCalibration& c = form.Calibrator().Result();
    topDepth = c.topDepth;
    baseDepth = c.baseDepth;
    topRow = c.topRow;
    baseRow = c.baseRow;
    return true;
}

// ---- the depth prompt -----------------------------------------------------------------------

TGetStubForm::TGetStubForm(bool clipMode, double depth, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("GetStubForm"));
    setWindowTitle(clipMode ? QStringLiteral("Clip Point") : QStringLiteral("Calibration Depth"));
    auto* lay = new QHBoxLayout(this);
    m_label = new QLabel(clipMode ? QStringLiteral("Clip Point") : QStringLiteral("Depth:"), this);
    lay->addWidget(m_label);
    auto* edit = new TJvValidateEdit(this);
    edit->SetDisplayFormat(dfFloat);
    edit->SetDecimalPlaces(9);
    edit->SetTrimDecimals(true);
    edit->SetValue(depth);
    m_edit = edit;
    m_edit->setVisible(!clipMode);
    lay->addWidget(m_edit);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    lay->addWidget(ok);
    lay->addWidget(cancel);
    lay->addWidget(NewHelpButton(this, HelpTopic(7048)));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setStyleSheet(QStringLiteral("TGetStubForm { border: 1px solid palette(dark); }"));
    if (!clipMode) {
        m_edit->setFocus();
        m_edit->selectAll();
    }
}

double TGetStubForm::Depth() const
{
    return static_cast<TJvValidateEdit*>(m_edit)->Value();
}

bool ExecuteDepthPrompt(int screenX, int screenY, bool clipMode, double& depth)
{
    if (!plat::CurrentResponder().interactive())
        return false;
    TGetStubForm form(clipMode, depth, QApplication::activeWindow());
    form.adjustSize();
    form.move(screenX, screenY);
    if (ExecModal(form) != QDialog::Accepted)
        return false;
    if (!clipMode)
        depth = form.Depth();
    return true;
}

// ---- the clipping choice ---------------------------------------------------------------------

TLogClipFrm::TLogClipFrm(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("LogClipFrm"));
    setWindowTitle(QStringLiteral("Log Clipping Options"));
    auto* lay = new QVBoxLayout(this);
    const char* captions[] = {"Clip Based on Calibration Points", "Add Top and Bottom Clip Points", "No Clipping"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Choice%1").arg(i));
        lay->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] {
            m_choice = i;
            accept();
        });
    }
    lay->addWidget(NewHelpButton(this, HelpTopic(7049)));
}

int ExecuteClipChoice(QWidget* calibrator)
{
    if (!plat::CurrentResponder().interactive())
        return 0;
    TLogClipFrm form(calibrator);
    form.adjustSize();
    if (calibrator)
        form.move(calibrator->geometry().center() - QPoint(form.width() / 2, form.height() / 2));
    ExecModal(form);
    return form.Choice();
}
