#pragma once
// The printer every run of the program has when the machine has no print
// queue: the PDF file printer, chosen as the program chooses it. Tests that
// print, lay out pages or set up pages run with it, as a user's program does.

#include "platform/Printers.h"

#include <QByteArray>
#include <QtGlobal>

namespace testsupport {

class ScopedPdfFilePrinter {
public:
    ScopedPdfFilePrinter()
        : m_had(qEnvironmentVariableIsSet("CORVANE_NO_PRINTER")), m_old(qgetenv("CORVANE_NO_PRINTER"))
    {
        qputenv("CORVANE_NO_PRINTER", "1");
        plat::ResetPrinters();
    }
    ~ScopedPdfFilePrinter()
    {
        if (m_had)
            qputenv("CORVANE_NO_PRINTER", m_old);
        else
            qunsetenv("CORVANE_NO_PRINTER");
        plat::ResetPrinters();
    }
    ScopedPdfFilePrinter(const ScopedPdfFilePrinter&) = delete;
    ScopedPdfFilePrinter& operator=(const ScopedPdfFilePrinter&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace testsupport
