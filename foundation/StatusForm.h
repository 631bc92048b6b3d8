#pragma once
// The status window: one small always-on-top window at the right edge of the
// screen through which long operations show progress lines and a gauge and
// offer Cancel. It is the program's status sink while it exists.

#include <QWidget>

#include "platform/Status.h"

class QProgressBar;
class QPushButton;
class QTextEdit;
class QWidget;

class TStatusForm : public QWidget, public plat::StatusSink {
    Q_OBJECT
public:
    explicit TStatusForm(QWidget* parent = nullptr);
    ~TStatusForm() override;

    // Size and place: a 3.5th of the screen wide, a third high, at the right
    // edge 34 pixels above the bottom.
    void placeOnScreen();

    // plat::StatusSink
    void statusMessage(const QString& text) override;
    void showProgress(double fraction) override;
    bool cancelRequested() override;
    void hideStatus() override;

    // What the window shows (tests).
    QStringList memoLines() const;
    int gaugePercent() const;
    int lineCounter() const { return m_lineCounter; }

    QTextEdit* StatusMemo = nullptr;
    QWidget* ButtonPanel = nullptr;
    QProgressBar* StatusGauge = nullptr;
    QPushButton* CancelButton = nullptr;

public slots:
    void CancelButtonClick();

private:
    int m_lineCounter = 0;
    bool m_hasLine = false;
};
