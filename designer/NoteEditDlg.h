#pragma once
// The note editor "Note Edit": a larger multi-line editor for a note's
// text, sized from the note's box, with the page and setup macros a static
// note may hold.

#include "foundation/Utils.h"
#include "platform/Gdi.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

class TNoteEditFrm : public QDialog {
public:
    explicit TNoteEditFrm(QWidget* parent = nullptr);

    QPlainTextEdit* NoteMem = nullptr;
    QWidget* MacroPnl = nullptr;
    QComboBox* MacroCmb = nullptr;
    QPushButton* MacroBtn = nullptr;
    QWidget* ButtonPnl = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Cancel

    // Inserts the selected macro's code (its first two characters) at the
    // caret, or warns when no macro is selected; the caret goes to the end.
    void MacroBtnClick();
    // The memo's text with CR LF line breaks.
    QString Text() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Drives the note editor instead of showing it (tests): returns true for
// OK. Unset, the editor runs modally.
extern std::function<bool(TNoteEditFrm&)> gNoteEditRunner;

// Edits a note's text in a window as wide as the rectangle (pixels) and
// five quarters as high, plus its macro and button panels; the macros are
// offered when asked. True and the edited text on OK; false and the text
// unchanged otherwise.
bool EditNoteText(QString& text, const plat::Rect& rect, bool showMacros, const TItemFont& font,
                  QWidget* parent = nullptr);
