// A dialog of its own: its file may run it.
class TPickDlg : public QDialog {
};
