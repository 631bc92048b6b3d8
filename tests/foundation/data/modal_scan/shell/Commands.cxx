// Boxes and dialogs of its own: the scan lists lines 7, 8, 10, 12, 13 and
// 15 to 20, not the comment on line 14 nor the include.
#include <QMessageBox>

void Commands()
{
    QFileDialog dlg;
    QMessageBox::warning(nullptr, "Title", "Text");
    QString text;
    text = QInputDialog::getText(nullptr, "Title", "Prompt");
    int r = 0;
    r = dlg.exec();
    text = QFileDialog::getOpenFileName(nullptr, "Title");
    // QMessageBox in a comment, dlg.exec() too
    QPrintDialog print(nullptr);
    auto* setup = new QPageSetupDialog(nullptr);
    const QColor c = QColorDialog::getColor();
    QFontDialog fonts;
    r = Dialogs().front()->exec();
    r = (*setup).exec();
}
