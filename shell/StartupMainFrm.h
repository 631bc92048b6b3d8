#pragma once
// The plain main window of Corvane7 until the full main window takes its
// place: caption "Corvane 7", placed from the settings, and closing in the
// program's shut-down order (the settings are written once, here).

#include <QMainWindow>

class TStartupMainFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TStartupMainFrm(QWidget* parent = nullptr);
    // Places the window from the PROGRAM settings and shows it.
    void showFromSettings();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool closed_ = false;
};
