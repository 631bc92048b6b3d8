/*
 * Builds a modal editor for the text of a note and hands the result back to the caller.
 * EditNoteText fills the memo, sizes and centres the window, then runs it through ExecDialog, or
 * through gNoteEditRunner when that is set. Macro codes reach the memo through MacroBtnClick from
 * the button, from a double-click on the combo or from one in its drop-down list. Line breaks are
 * LF inside the memo and CR LF outside it, so text crosses that border only through EditNoteText
 * and Text.
 */
#include "designer/NoteEditDlg.h"
#include "foundation/HelpPages.h"

#include "foundation/Messages.h"
#include "foundation/ui/WindowUtils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMainWindow>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

std::function<bool(TNoteEditFrm&)> gNoteEditRunner;

namespace {
// Both heights are used twice, as the panels' fixed heights and as part of the window height in
// EditNoteText, so the two uses stay in step.
constexpr int kMacroPanelHeight = 33;
constexpr int kButtonPanelHeight = 41;
} // namespace

TNoteEditFrm::TNoteEditFrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Note Edit"));
    setWindowFlag(Qt::Tool);
    setProperty("helpContext", HelpTopic(26));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    NoteMem = new QPlainTextEdit(this);
    NoteMem->setObjectName(QStringLiteral("NoteMem"));
    // Only the memo stretches; the two panels below keep their fixed heights.
    top->addWidget(NoteMem, 1);

    MacroPnl = new QWidget(this);
    MacroPnl->setObjectName(QStringLiteral("MacroPnl"));
    MacroPnl->setFixedHeight(kMacroPanelHeight);
    auto* ml = new QHBoxLayout(MacroPnl);
    ml->setContentsMargins(4, 4, 4, 4);
    MacroCmb = new QComboBox(MacroPnl);
    MacroCmb->setObjectName(QStringLiteral("MacroCmb"));
    // MacroBtnClick takes the first two characters of an entry as its code, so each entry must
    // begin with a two-character code.
    MacroCmb->addItems({QStringLiteral("#p = Current page number."), QStringLiteral("#t = Total number of pages."),
                        QStringLiteral("#x = Easting from Setup"), QStringLiteral("#y = Northing from Setup."),
                        QStringLiteral("#z = Elevation from Setup"), QStringLiteral("#d = Today's date.")});
    // With an entry selected from the start, the button works before the user picks one.
    MacroCmb->setCurrentIndex(1);
    MacroBtn = new QPushButton(QStringLiteral("&Add Macro"), MacroPnl);
    MacroBtn->setObjectName(QStringLiteral("MacroBtn"));
    MacroBtn->setAutoDefault(false);
    ml->addWidget(MacroCmb, 1);
    ml->addWidget(MacroBtn);
    top->addWidget(MacroPnl);

    ButtonPnl = new QWidget(this);
    ButtonPnl->setFixedHeight(kButtonPanelHeight);
    auto* bl = new QHBoxLayout(ButtonPnl);
    bl->setContentsMargins(4, 4, 4, 4);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), ButtonPnl);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), ButtonPnl);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Enter makes line breaks in the memo; only the button ends with OK.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    bl->addStretch();
    bl->addWidget(BitBtn1);
    bl->addWidget(BitBtn2);
    top->addWidget(ButtonPnl);

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(MacroBtn, &QPushButton::clicked, this, [this] { MacroBtnClick(); });
    // A double-click on the list adds its macro like the button.
    MacroCmb->installEventFilter(this);
    // Double-clicks inside the open list go to the list view and not to the combo, so the event
    // filter does not see them. The row is made current first because MacroBtnClick reads the
    // current entry.
    connect(MacroCmb->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        MacroCmb->setCurrentIndex(i.row());
        MacroCmb->hidePopup();
        MacroBtnClick();
    });
}

bool TNoteEditFrm::eventFilter(QObject* o, QEvent* e)
{
    // The event is consumed, so the combo does not also act on the second press.
    if (o == MacroCmb && e->type() == QEvent::MouseButtonDblClick) {
        MacroBtnClick();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

namespace {
// The program's main window (the designer's host); nullptr when none.
QWidget* ProgramMainWindow(QWidget* parent)
{
    // The window that holds the parent is preferred; failing that, the first visible top-level
    // main window is taken.
    if (parent)
        if (auto* w = qobject_cast<QMainWindow*>(parent->window()))
            return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return nullptr;
}
} // namespace

void TNoteEditFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Everything is selected on show, so typing replaces the whole text. The caret is then at the
    // end, so a macro added at once is appended.
    NoteMem->selectAll();
    NoteMem->setFocus();
}

void TNoteEditFrm::MacroBtnClick()
{
    if (MacroCmb->currentIndex() < 0) {
        ShowWarning(QStringLiteral("You must first select a macro item."));
        return;
    }
    // "#p = Current page number." gives "#p".
    const QString code = MacroCmb->currentText().left(2);
    // Inserted at the caret; a selection is kept, not replaced.
    const int caret = NoteMem->textCursor().position();
    const QString text = NoteMem->toPlainText();
    // With "Page  of" and the caret at 5, adding "#p" gives "Page #p of". Setting the whole text
    // again drops the selection and the undo history, and puts the caret at the start until it is
    // moved to the end below.
    NoteMem->setPlainText(text.left(caret) + code + text.mid(caret));
    NoteMem->setFocus();
    NoteMem->moveCursor(QTextCursor::End);
}

QString TNoteEditFrm::Text() const
{
    QString t = NoteMem->toPlainText();
    // The memo returns bare LF, so "a" LF "b" becomes "a" CR LF "b" with no risk of doubling a CR.
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

bool EditNoteText(QString& text, const plat::Rect& rect, bool showMacros, const TItemFont& font, QWidget* parent)
{
    TNoteEditFrm frm(parent);
    // Only the name, size and style bits of the font are used; the text is shown in black.
    QFont f(font.name, font.size);
    f.setBold(font.style & fsBold);
    f.setItalic(font.style & fsItalic);
    f.setUnderline(font.style & fsUnderline);
    f.setStrikeOut(font.style & fsStrikeOut);
    frm.NoteMem->setFont(f);
    QPalette pal = frm.NoteMem->palette();
    pal.setColor(QPalette::Text, Qt::black);
    frm.NoteMem->setPalette(pal);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    frm.NoteMem->setPlainText(shown);
    frm.MacroPnl->setVisible(showMacros);
    // The macro panel's height counts even when it is hidden.
    frm.resize(rect.width(), rect.height() * 5 / 4 + kMacroPanelHeight + kButtonPanelHeight);
    // Centred on the main window.
    if (QWidget* main = ProgramMainWindow(parent)) {
        const QRect g = main->frameGeometry();
        frm.move(g.center() - QPoint(frm.width() / 2, frm.height() / 2));
    }
    // An unset runner is passed on as an empty function. Wrapping it in the lambda regardless
    // would make a callable that throws when called.
    const bool ok = ExecDialog(
        frm, gNoteEditRunner ? std::function<bool()>([&frm] { return gNoteEditRunner(frm); }) : std::function<bool()>(),
        [&frm] { frm.accept(); });
    if (!ok)
        return false;
    text = frm.Text();
    return true;
}
