#pragma once
// The application object of both programs (and of the test suites): a
// QApplication that counts every widget's paint as a drawing, so that the
// message layer holds back the boxes asked for while one is under way
// (platform/Responder.h, DrawingScope), and that reports a modal window
// opening inside a drawing (one that went around the message layer). F1 that
// nothing in a window took opens that window's help (foundation/ui/DialogHelp.h).
// It also guards the fields of every dialog (DialogFields.h).

#include <QApplication>

class TProgramApplication : public QApplication {
public:
    TProgramApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
