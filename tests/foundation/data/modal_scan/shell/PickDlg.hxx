// A dialog of its own: its file runs it through the message layer too.
class TPickDlg : public QDialog {
};
