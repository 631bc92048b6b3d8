#pragma once
// The window shown while the first-run copy runs: "Copying files ...", one
// memo listing what is copied.

#include <QWidget>

class QPlainTextEdit;

class TSysCopyForm : public QWidget {
    Q_OBJECT
public:
    explicit TSysCopyForm(QWidget* parent = nullptr);
    // Copies the shipped System and Samples files beside the program into the
    // user's folder, listing each step.
    void copy_system_files();
    void addLine(const QString& line);

private:
    QPlainTextEdit* memo_;
};
