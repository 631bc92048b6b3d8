#pragma once
// The Description Editor: a resizable modal window in which a description is
// edited over several lines. OK refuses texts longer than 2048 characters
// (line breaks counted once).

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QWidget;

// No signals or slots of its own (no meta-object needed).
class TText2KFrm : public QDialog {
public:
    explicit TText2KFrm(QWidget* parent = nullptr);

    // The text with CR LF line breaks.
    void setText(const QString& edited);
    QString text() const;

    QPlainTextEdit* TextEditMem = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    QLabel* MaxLabel = nullptr;
    QToolBar* ToolBar = nullptr;

    // Opens the help page of the editor; the program installs it.
    static std::function<void()>& HelpHandler();

    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void okClick();
    void placeButtons();
    QWidget* m_panel = nullptr;
};
