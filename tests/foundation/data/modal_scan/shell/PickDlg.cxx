/*
 * Runs a TPickDlg modally and returns whether the user accepted it.
 */
#include "shell/PickDlg.hxx"

bool Pick()
{
    TPickDlg dlg;
    return dlg.exec() == QDialog::Accepted;
}
