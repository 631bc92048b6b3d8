#pragma once
// The program's own message window: the message, or the error table's long
// explanation of an error number, with the buttons of its kind. Created for
// one message by the interactive responder.

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class TNotifierForm : public QDialog {
    Q_OBJECT
public:
    // kind 1 information, 2 error, 3 warning, 4 confirmation; lines as
    // NotifierMemoLines builds them.
    TNotifierForm(int kind, const QStringList& lines, QWidget* parent = nullptr);

    // The result as a plat::Answer value: ansOk, ansYes, ansNo, or ansNone
    // when the window was closed with its close box.
    unsigned answer() const { return m_answer; }
    QStringList memoLines() const;

    // What "&Cancel (Terminate Program)" does once the window has closed
    // (with the answer ansCancel): by default it asks the program to end
    // (setProgramExit). Tests replace it; nullptr restores the default.
    static void setTerminateAction(void (*action)());
    // The program's own way of ending, as its File > Exit ends it: every
    // modified document asks to be saved, and Cancel on such a question keeps
    // the program running. Each program installs it while its main window
    // lives and removes it (an empty function) before the window goes. The
    // request runs from the event loop once the command that showed the
    // message has returned; dialogs still open then are cancelled first.
    // Without an installed way (start-up, before any document can be open)
    // Cancel ends the program at once.
    static void setProgramExit(std::function<void()> exit);
    static bool hasProgramExit();

    QPlainTextEdit* Memo = nullptr;
    QWidget* IconPanel = nullptr;
    QLabel* error_icon = nullptr;
    QLabel* information_icon = nullptr;
    QLabel* warning_icon = nullptr;
    QLabel* check_icon = nullptr;
    QWidget* BasePanel = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* YesButton = nullptr;
    QPushButton* NoButton = nullptr;

public slots:
    void CancelButtonClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void prepare();
    // Sizes the window to its lines.
    void fitToText();
    int m_kind;
    QStringList m_lines;
    unsigned m_answer = 0;
    bool m_prepared = false;
};
