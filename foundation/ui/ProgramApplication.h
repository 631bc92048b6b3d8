#pragma once
// The application object of both programs (and of the test suites): a
// QApplication that counts every widget's paint as a drawing, so that the
// message layer holds back the boxes asked for while one is under way
// (platform/Responder.h, DrawingScope), and that reports a modal window
// opening inside a drawing (one that went around the message layer). F1 that
// nothing in a window took opens that window's help (foundation/ui/DialogHelp.h).
// It also guards the fields of every dialog (DialogFields.h), and keeps every
// exception inside the event that raised it: an exception no handler caught
// is reported through the message layer (ReportEscapedException) and never
// unwinds Qt's event delivery or a dialog's event loop.

#include <QApplication>
#include <QString>

class TProgramApplication : public QApplication {
public:
    TProgramApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool deliver(QObject* receiver, QEvent* event);
};

// The message a user gets for an exception that reached the event delivery
// (`what` is its own message, empty when it has none).
void ReportEscapedException(const QString& what);
