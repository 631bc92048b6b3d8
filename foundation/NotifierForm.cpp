/*
 * Builds a modal message window whose icon, title and buttons depend on its kind, sizes it to its
 * text and records which button closed it. The constructor creates every icon and button;
 * prepare() then hides them all and shows those of the kind, and fitToText() sets the size. The
 * button handlers store the answer before they close the dialog, so a caller reads answer() once
 * the window has gone. The cancel button also runs the terminate action, a pointer shared by all
 * windows of this type.
 */
#include "foundation/NotifierForm.h"

#include <algorithm>

#include "foundation/Messages.h"
#include "foundation/ui/ProgramEnd.h"
#include "foundation/ui/WindowUtils.h"
#include "platform/Responder.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>

namespace {
// The default terminate action. std::_Exit runs no destructors and no atexit handlers, so this way
// out must stay limited to the time when no program exit is installed.
void RequestProgramExit()
{
    if (!programend::HasProgramExit()) {
        // Nothing is open that could be saved yet.
        std::_Exit(EXIT_FAILURE);
    }
    programend::RequestProgramEnd(false);
}
// Never null: setTerminateAction() turns a null argument into the default, so CancelButtonClick()
// calls it without a test.
void (*g_terminate)() = &RequestProgramExit;

QLabel* IconLabel(QWidget* parent, QStyle::StandardPixmap which)
{
    auto* l = new QLabel(parent);
    l->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return l;
}
} // namespace

void TNotifierForm::setTerminateAction(void (*action)())
{
    g_terminate = action ? action : &RequestProgramExit;
}

void TNotifierForm::setProgramExit(std::function<void()> exit)
{
    programend::SetProgramExit(std::move(exit));
}

bool TNotifierForm::hasProgramExit()
{
    return programend::HasProgramExit();
}

TNotifierForm::TNotifierForm(int kind, const QStringList& lines, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_lines(lines)
{
    setWindowTitle(QStringLiteral("Error!"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(top, 1);

    IconPanel = new QWidget(this);
    // The 48 pixels are the 32 pixel icon plus the 8 pixel margin on each side.
    IconPanel->setFixedWidth(48);
    auto* icons = new QVBoxLayout(IconPanel);
    icons->setContentsMargins(8, 8, 8, 8);
    error_icon = IconLabel(IconPanel, QStyle::SP_MessageBoxCritical);
    information_icon = IconLabel(IconPanel, QStyle::SP_MessageBoxInformation);
    warning_icon = IconLabel(IconPanel, QStyle::SP_MessageBoxWarning);
    check_icon = IconLabel(IconPanel, QStyle::SP_DialogApplyButton);
    for (QLabel* l : {error_icon, information_icon, warning_icon, check_icon})
        icons->addWidget(l);
    icons->addStretch(1);
    top->addWidget(IconPanel);

    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    Memo->setFrameShape(QFrame::NoFrame);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette pal = Memo->palette();
    // The read-only text takes the window's background colour and so looks like part of the
    // window, yet it can still scroll.
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    Memo->setPalette(pal);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    top->addWidget(Memo, 1);

    BasePanel = new QWidget(this);
    auto* buttons = new QHBoxLayout(BasePanel);
    buttons->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("O&k"), BasePanel);
    CancelButton = new QPushButton(QStringLiteral("&Cancel (Terminate Program)"), BasePanel);
    YesButton = new QPushButton(QStringLiteral("&Yes"), BasePanel);
    NoButton = new QPushButton(QStringLiteral("&No"), BasePanel);
    for (QPushButton* b : {OkButton, CancelButton, YesButton, NoButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    outer->addWidget(BasePanel);

    connect(OkButton, &QPushButton::clicked, this, [this] { m_answer = plat::ansOk; accept(); });
    connect(YesButton, &QPushButton::clicked, this, [this] { m_answer = plat::ansYes; accept(); });
    // No, Cancel and the close box all end with Rejected, so the dialog's result cannot tell them
    // apart; only answer() can.
    connect(NoButton, &QPushButton::clicked, this, [this] { m_answer = plat::ansNo; done(QDialog::Rejected); });
    connect(CancelButton, &QPushButton::clicked, this, &TNotifierForm::CancelButtonClick);

    // Must run before the centring below, which uses rect() and so needs the final size.
    prepare();
    // Centred on the screen.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        move(g.center() - rect().center());
    }
}

void TNotifierForm::fitToText()
{
    // As wide as the longest line (within limits), as high as the wrapped
    // lines; longer texts scroll.
    const QFontMetrics fm(Memo->font());
    const int margin = int(2 * Memo->document()->documentMargin()) + 24;
    int widest = 0;
    for (const QString& line : std::as_const(m_lines))
        widest = std::max(widest, fm.horizontalAdvance(line));
    const int memoWidth = std::clamp(widest + margin, 260, 640);
    int rows = 0;
    // Rounds up to whole wrapped rows: with a margin of 32 and a memo of 640, 608 pixels hold
    // text, and a line of 1300 gives (1300 + 607) / 608 = 3 rows. An empty line still counts as
    // one. Word wrap can need more rows than this estimate; the scroll bar then covers the rest.
    for (const QString& line : std::as_const(m_lines))
        rows += std::max(1, (fm.horizontalAdvance(line) + memoWidth - margin - 1) / std::max(1, memoWidth - margin));
    const int memoHeight = std::clamp(rows * fm.lineSpacing() + margin, 2 * fm.lineSpacing() + margin, 420);
    const int iconHeight = 48 + 16;
    resize(IconPanel->width() + memoWidth, std::max(memoHeight, iconHeight) + BasePanel->sizeHint().height());
}

void TNotifierForm::prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    // Hiding everything first lets each case name only what it shows. The dialog is not on screen
    // yet, so setVisible(true) merely marks a child to appear with it.
    for (QWidget* w : {static_cast<QWidget*>(error_icon), static_cast<QWidget*>(information_icon),
                       static_cast<QWidget*>(warning_icon), static_cast<QWidget*>(check_icon),
                       static_cast<QWidget*>(OkButton), static_cast<QWidget*>(CancelButton),
                       static_cast<QWidget*>(YesButton), static_cast<QWidget*>(NoButton)})
        w->setVisible(false);
    switch (m_kind) {
    case nkInformation:
        information_icon->setVisible(true);
        OkButton->setVisible(true);
        OkButton->setDefault(true);
        break;
    case nkError:
        error_icon->setVisible(true);
        OkButton->setVisible(true);
        CancelButton->setVisible(true);
        OkButton->setDefault(true);
        break;
    case nkWarning:
        warning_icon->setVisible(true);
        OkButton->setVisible(true);
        OkButton->setDefault(true);
        break;
    case nkConfirmation:
        check_icon->setVisible(true);
        YesButton->setVisible(true);
        NoButton->setVisible(true);
        YesButton->setDefault(true);
        break;
    default: break;
    }
    // Any other kind keeps the title set by the constructor, and has no icon and no button.
    if (m_kind >= nkInformation && m_kind <= nkConfirmation)
        setWindowTitle(NotifierCaption(m_kind));
    Memo->setPlainText(m_lines.join(QLatin1Char('\n')));
    fitToText();
}

void TNotifierForm::showEvent(QShowEvent* e)
{
    RestoreDefaultCursor();
    QApplication::beep();
    QDialog::showEvent(e);
}

QStringList TNotifierForm::memoLines() const
{
    // Undoes the join in prepare(), so a line that itself held a line feed comes back as two.
    return Memo->toPlainText().split(QLatin1Char('\n'));
}

void TNotifierForm::CancelButtonClick()
{
    // The window closes first, so that the command that showed it returns;
    // the program then ends the way its File > Exit does, with every save
    // question, and stays when one of them is cancelled.
    m_answer = plat::ansCancel;
    done(QDialog::Rejected);
    // done() only tells the modal loop to stop, so this still runs inside the click, before exec()
    // has returned to the caller.
    g_terminate();
}
