#pragma once
// A file dialog answered as a user answers it: the file type chosen in the
// type box with the keyboard, the file's name typed into the name field, and
// the accept button clicked with the mouse once the dialog takes the name.
// The dialog lists its folder in the background and keeps its Open button
// disabled until the typed file is in that list, so a click straight after
// typing may meet a disabled button; a user waits for it, and so do these.

#include "support/RealInput.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace test {

// The dialog's button of the kind, or none.
inline QPushButton* FileDialogButton(QFileDialog* d, QDialogButtonBox::StandardButton which)
{
    for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>())
        if (QPushButton* b = box->button(which))
            return b;
    return nullptr;
}

// Chooses `filter` (when not empty) in the type box by the arrow keys, types
// `path` into the name field and clicks Open (or Save) once it is enabled.
// False when a part is missing or the button stayed disabled; the dialog is
// then left with Cancel, as a user gives up, so no test waits on it.
inline bool ChooseInFileDialog(QFileDialog* d, const QString& filter, const QString& path, int ms = 20000)
{
    auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QPushButton* accept = FileDialogButton(d, QDialogButtonBox::Open);
    if (!accept)
        accept = FileDialogButton(d, QDialogButtonBox::Save);
    auto giveUp = [d](const char* why) {
        qWarning("ChooseInFileDialog: %s", why);
        if (QPushButton* cancel = FileDialogButton(d, QDialogButtonBox::Cancel))
            ClickButton(cancel);
        else
            d->reject();
        return false;
    };
    if (!types || !edit || !accept)
        return giveUp("a part of the dialog is missing");
    if (!filter.isEmpty()) {
        const int wanted = types->findText(filter);
        if (wanted < 0)
            return giveUp("no such file type");
        QTest::keyClick(types, Qt::Key_Home);
        for (int i = 0; i < wanted; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        if (types->currentIndex() != wanted || d->selectedNameFilter() != filter)
            return giveUp("the file type was not chosen");
    }
    // The dialog is the window in hand and its name field has the focus:
    // the dialog follows the typing by selecting the names typed so far in
    // its list, and only a field with the focus drops the ones passed by.
    d->activateWindow();
    edit->setFocus();
    if (!RunUntil([edit] { return edit->hasFocus(); }, ms))
        return giveUp("the name field did not get the focus");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, path);
    // The dialog enables its button once it has listed the folder of the
    // typed name, which it does in the background; when that takes long,
    // Return in the name field is what a user presses.
    if (RunUntil([accept] { return accept->isEnabled(); }, 3000)) {
        ClickButton(accept);
        return true;
    }
    QPointer<QFileDialog> open(d);
    QTest::keyClick(edit, Qt::Key_Return);
    if (RunUntil([open] { return !open || !open->isVisible(); }, ms))
        return true;
    return giveUp("the dialog took neither its button nor Return");
}

} // namespace test
