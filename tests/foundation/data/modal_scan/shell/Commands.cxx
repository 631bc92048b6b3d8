// A command file that opens boxes and dialogs of its own: the scan lists
// lines 8, 10 and 12, not the comment on line 13 nor the include.
#include <QMessageBox>

void Commands()
{
    QFileDialog dlg;
    QMessageBox::warning(nullptr, "Title", "Text");
    QString text;
    text = QInputDialog::getText(nullptr, "Title", "Prompt");
    int r = 0;
    r = dlg.exec();
    // QMessageBox in a comment, dlg.exec() too
}
