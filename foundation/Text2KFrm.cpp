/*
 * Lets the user edit a multi-line description in a resizable dialog. EditDescription() is the way
 * in: it decodes the stored line breaks, runs the form and encodes the text again only after OK.
 * Inside the form, setText() and text() convert between the editor's single line feeds and CRLF.
 * The window placement is loaded in the constructor and saved in done(), however the dialog ends.
 */
#include "foundation/Text2KFrm.h"
#include "foundation/ui/InteractiveResponder.h"

#include "foundation/DescriptionEdit.h"
#include "foundation/Messages.h"
#include "platform/Responder.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include "foundation/HelpPages.h"

#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

// Returns a reference to one shared function, so assigning to it replaces the help action for
// every form. While it is empty, the Help button opens the built-in page.
std::function<void()>& TText2KFrm::HelpHandler()
{
    static std::function<void()> h;
    return h;
}

TText2KFrm::TText2KFrm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Text2KFrm"));
    setWindowTitle(QStringLiteral("Description Editor"));
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QToolBar(this);
    TextEditMem = new QPlainTextEdit(this);
    TextEditMem->setObjectName(QStringLiteral("TextEditMem"));
    // Connects straight to the editor's own slots, so TextEditMem has to exist before the first
    // action is added.
    auto addAction = [&](const QString& name, const QString& theme, const QString& hint, void (QPlainTextEdit::*slot)()) {
        QAction* a = ToolBar->addAction(QIcon::fromTheme(theme), name);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        connect(a, &QAction::triggered, TextEditMem, slot);
    };
    addAction(QStringLiteral("Cut"), QStringLiteral("edit-cut"),
              QStringLiteral("Cut out selected text and place in the clipboard."), &QPlainTextEdit::cut);
    addAction(QStringLiteral("Copy"), QStringLiteral("edit-copy"), QStringLiteral("Copy selected text to the clipboard."),
              &QPlainTextEdit::copy);
    addAction(QStringLiteral("Paste"), QStringLiteral("edit-paste"),
              QStringLiteral("Insert text in the clipboard to the editor."), &QPlainTextEdit::paste);
    layout->addWidget(ToolBar);
    layout->addWidget(TextEditMem, 1);

    m_panel = new QWidget(this);
    // The buttons are in no layout; the filter sees the panel's resize events and moves them.
    m_panel->installEventFilter(this);
    // This number is plain text, while okClick() tests kMaxDescriptionLength; change both
    // together.
    MaxLabel = new QLabel(QStringLiteral("Maximum of 2000 characters"), m_panel);
    OKBtn = new QPushButton(QStringLiteral("OK"), m_panel);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // With default and auto-default off, Enter does not press a button.
    OKBtn->setDefault(false);
    OKBtn->setAutoDefault(false);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), m_panel);
    CancelBtn->setAutoDefault(false);
    HelpBtn = new QPushButton(QStringLiteral("Help"), m_panel);
    HelpBtn->setAutoDefault(false);
    const int bh = OKBtn->sizeHint().height();
    for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn})
        b->resize(std::max(75, b->sizeHint().width()), bh);
    MaxLabel->adjustSize();
    MaxLabel->move(8, (bh + 8 - MaxLabel->height()) / 2);
    m_panel->setFixedHeight(bh + 8);
    layout->addWidget(m_panel);

    connect(OKBtn, &QPushButton::clicked, this, [this] { okClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
    connect(HelpBtn, &QPushButton::clicked, this, [] {
        if (HelpHandler())
            HelpHandler()();
        else
            ShowHelpContext(HelpTopic(7001)); // the description editor's own section
    });

    // Keeps the label clear of the buttons: its right edge, three buttons of OK's width, and the
    // three 4-pixel gaps that placeButtons() leaves.
    setMinimumWidth(MaxLabel->geometry().right() + 1 + 3 * OKBtn->width() + 12);
    resize(std::max(minimumWidth(), 520), 360);

    const TTextEditPlacement p = LoadTextEditPlacement();
    // Without a positive width in the loaded placement, the default size above stands.
    if (p.width > 0)
        setGeometry(p.left, p.top, p.width, p.height);
    placeButtons();
}

void TText2KFrm::setText(const QString& edited)
{
    QString s = edited;
    // CRLF pairs go first; replacing lone carriage returns first would turn each pair into two
    // line breaks.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    TextEditMem->setPlainText(s);
}

// Gives every line break as CRLF, whatever setText() received: "a\rb" comes back as "a\r\nb".
QString TText2KFrm::text() const
{
    QString s = TextEditMem->toPlainText();
    s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return s;
}

// Measures the CRLF form, the same text that EditDescription() encodes. A text that is too long
// keeps the dialog open, so nothing typed is lost.
void TText2KFrm::okClick()
{
    if (DescriptionLength(text()) > kMaxDescriptionLength) {
        ShowWarning(DescriptionTooLongMessage());
        return;
    }
    accept();
}

// Works from the right edge, each button placed from the one before, so the order matters. With a
// panel of 520 and buttons of 75, OK lands at 441, Cancel at 362 and Help at 283.
void TText2KFrm::placeButtons()
{
    const int w = m_panel->width();
    OKBtn->move(w - 4 - OKBtn->width(), 4);
    CancelBtn->move(OKBtn->x() - 4 - CancelBtn->width(), 4);
    HelpBtn->move(CancelBtn->x() - 4 - HelpBtn->width(), 4);
}

bool TText2KFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel && event->type() == QEvent::Resize)
        placeButtons();
    // The event is passed on, so the panel still handles its own resize.
    return QDialog::eventFilter(watched, event);
}

// Accepting, rejecting and closing the window all pass through here, so the placement is kept
// after Cancel too. geometry() leaves out the window frame, matching the setGeometry() call that
// restores it.
void TText2KFrm::done(int r)
{
    const QRect g = geometry();
    SaveTextEditPlacement({g.left(), g.top(), g.width(), g.height()});
    QDialog::done(r);
}

// Returns true after OK even if the text was not altered; on false, stored is untouched.
bool EditDescription(QString& stored)
{
    // Nothing may wait on a window nobody sees: without a user the text
    // stays as it is.
    if (!plat::CurrentResponder().interactive())
        return false;
    TText2KFrm dlg(QApplication::activeWindow());
    dlg.setText(DecodeLineBreaks(stored));
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    stored = EncodeLineBreaks(dlg.text());
    return true;
}
