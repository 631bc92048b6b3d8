#pragma once
// "Compiler Errors": the lines of the compile errors of one run, in a memo
// with an OK button. Without a display the lines go to standard error and the
// execution log.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

class TCompileErrors : public QDialog {
    Q_OBJECT
public:
    explicit TCompileErrors(QWidget* parent = nullptr);
    QPlainTextEdit* ErrorMem = nullptr;
};

// Shows the lines modally (the window is released when it closes).
void ShowCompileErrors(const QStringList& lines, QWidget* centreOn = nullptr);
