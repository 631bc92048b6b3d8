#pragma once
// The print dialog as a user fills it in: the "Print to File (PDF)" entry
// chosen in the printer list with the keyboard, a file name typed into its
// output field, and Print or Cancel clicked with the mouse.

#include "support/RealInput.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>

namespace test {

// The field that names the file a print to a file writes.
inline QLineEdit* PrintFileField(QPrintDialog* d)
{
    return d->findChild<QLineEdit*>(QStringLiteral("filename"));
}

// The dialog's own button of the role (Ok is Print).
inline QPushButton* PrintDialogButton(QPrintDialog* d, QDialogButtonBox::StandardButton which)
{
    for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>())
        if (box->parent() == d)
            if (QPushButton* b = box->button(which))
                return b;
    return nullptr;
}

// The last entry of the printer list (the file entry) chosen with the End
// key, then `file` typed into the emptied output field. False when the
// dialog has no such field or it stays disabled.
inline bool TypePrintFile(QPrintDialog* d, const QString& file)
{
    if (auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"))) {
        printers->setFocus();
        QTest::keyClick(printers, Qt::Key_End);
    }
    QLineEdit* field = PrintFileField(d);
    if (!field || !field->isEnabled())
        return false;
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, file);
    return field->text() == file;
}

} // namespace test
