/*
 * Shows a small stay-on-top window with messages, a percent gauge and a Cancel button while a long
 * operation runs. Creating the window installs it as the status sink, so the global status calls
 * reach its methods, and its destructor withdraws it again. The operation has to report regularly,
 * because both reporting methods run pending events and that is when a click on Cancel gets
 * handled. The click just raises gCancelPressed; the operation finds out when it next calls
 * CancelRequested, which asks the user to confirm.
 */
#include "foundation/StatusForm.h"

#include "foundation/Status.h"
#include "foundation/ui/WindowUtils.h"
#include "platform/Numeric.h"
#include "platform/Responder.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QPointer>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {
constexpr int kMaxLines = 50;
constexpr int kPanelHeight = 27;

// Not owned by a static: a widget destroyed with the program's statics would
// go after the application (an exit when the display is lost runs them with
// the application still standing and its display gone). DestroyStatusWindow
// deletes it; the pointer forgets it should anything else delete it first.
QPointer<TStatusForm> g_statusForm;
// May be empty; CreateStatusWindow tests it before calling.
std::function<void(const QString&)> g_logHook;
} // namespace

void SetStatusLogHook(std::function<void(const QString&)> hook)
{
    g_logHook = std::move(hook);
}

// The window flags name a title bar but no close button, which leaves Cancel as the visible way to
// dismiss the window.
TStatusForm::TStatusForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Please stand-by ..."));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    StatusMemo = new QTextEdit(this);
    StatusMemo->setReadOnly(true);
    StatusMemo->setUndoRedoEnabled(false);
    StatusMemo->setAcceptRichText(false);
    StatusMemo->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    // Set on the viewport because that child widget, not the QTextEdit frame, lies under the mouse
    // over the text.
    StatusMemo->viewport()->setCursor(Qt::WaitCursor);
    QPalette pal = StatusMemo->palette();
    pal.setColor(QPalette::Base, Qt::white);
    StatusMemo->setPalette(pal);
    layout->addWidget(StatusMemo, 1);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setFixedHeight(kPanelHeight);
    auto* panel = new QHBoxLayout(ButtonPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    StatusGauge = new QProgressBar(ButtonPanel);
    StatusGauge->setRange(0, 100);
    StatusGauge->setValue(0);
    StatusGauge->setTextVisible(true);
    StatusGauge->setAlignment(Qt::AlignCenter);
    StatusGauge->setFormat(QStringLiteral("%p%"));
    QFont bold = StatusGauge->font();
    bold.setBold(true);
    StatusGauge->setFont(bold);
    StatusGauge->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: blue; }"));
    StatusGauge->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), ButtonPanel);
    CancelButton->setToolTip(QStringLiteral("Cancel current operation."));
    CancelButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    panel->addWidget(StatusGauge, 1);
    panel->addWidget(CancelButton, 0);
    layout->addWidget(ButtonPanel, 0);

    connect(CancelButton, &QPushButton::clicked, this, &TStatusForm::CancelButtonClick);
}

TStatusForm::~TStatusForm()
{
    // Another sink may have been installed meanwhile, so it is removed only if it is still this
    // window; otherwise the sink pointer would dangle here.
    if (plat::CurrentStatusSink() == this)
        plat::SetStatusSink(nullptr);
}

void TStatusForm::placeOnScreen()
{
    // At the right edge of the primary monitor, 34 pixels above its bottom.
    const plat::Rect screen = plat::Screen::primaryRect();
    // A screen of 1920 x 1080 gives 1920 / 3.5 = 548.57, so 549 wide, and 1080 / 3 = 360 high.
    const int w = plat::RoundHalfEven(screen.width() / 3.5);
    const int h = plat::RoundHalfEven(screen.height() / 3.0);
    resize(w, h);
    move(screen.right - w, screen.bottom - h - 34);
}

void TStatusForm::statusMessage(const QString& text)
{
    if (!isVisible())
        show();
    // The text that takes the counter past the limit is not lost: the memo is emptied first and
    // that text becomes its first line.
    if (++m_lineCounter > kMaxLines) {
        StatusMemo->clear();
        m_hasLine = false;
        m_lineCounter = 0;
    }
    setWindowTitle(QStringLiteral("Processing"));
    QTextCursor c(StatusMemo->document());
    c.movePosition(QTextCursor::End);
    // An empty document already holds one block, so the first line goes into it and a new block is
    // needed only from the second line on.
    if (m_hasLine)
        c.insertBlock();
    c.insertText(text);
    m_hasLine = true;
    StatusMemo->ensureCursorVisible();
    // Repaint, and let a click on Cancel be handled.
    QCoreApplication::processEvents();
}

void TStatusForm::showProgress(double fraction)
{
    // Events run before the visibility test, so a Cancel click handled here hides the window and
    // the next lines show it again.
    QCoreApplication::processEvents();
    if (!isVisible())
        show();
    StatusGauge->setValue(ProgressPercent(fraction));
}

bool TStatusForm::cancelRequested()
{
    return CancelRequested();
}

void TStatusForm::hideStatus()
{
    try {
        StatusMemo->clear();
        m_hasLine = false;
        hide();
        RestoreDefaultCursor();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Error in hiding Status window - ") + e.what());
    }
}

void TStatusForm::CancelButtonClick()
{
    gCancelPressed = true;
    hide();
    RestoreDefaultCursor();
}

QStringList TStatusForm::memoLines() const
{
    // Without this test an empty memo would come back as one empty line, from the block the
    // document always has.
    if (!m_hasLine)
        return {};
    QStringList lines;
    for (QTextBlock b = StatusMemo->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

int TStatusForm::gaugePercent() const
{
    return StatusGauge->value();
}

// ---------------------------------------------------------------------------

bool EnsureStatusWindow()
{
    if (g_statusForm)
        return true;
    // Widgets need a QApplication; a plain QCoreApplication counts as having no display.
    if (plat::RunningUnattended() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    try {
        // Until release() the unique_ptr owns the form, so an exception while placing or showing
        // it frees it and leaves no sink installed.
        auto form = std::make_unique<TStatusForm>();
        form->placeOnScreen();
        form->show();
        g_statusForm = form.release();
        plat::SetStatusSink(g_statusForm.data());
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Error in creating Status window - ") + e.what());
    }
    return true;
}

void CreateStatusWindow()
{
    gCancelPressed = false;
    try {
        if (g_logHook)
            g_logHook(QStringLiteral("Creating status window..."));
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Error in creating Status window - ") + e.what());
    }
    if (g_statusForm) {
        g_statusForm->placeOnScreen();
        g_statusForm->show();
        return;
    }
    // Called outside the try block because it adds the same error prefix itself.
    EnsureStatusWindow();
}

void DestroyStatusWindow()
{
    // Deleting null is harmless, so this may run without a window or twice. The QPointer clears
    // itself, and EnsureStatusWindow can then create a new window.
    delete g_statusForm.data();
}
