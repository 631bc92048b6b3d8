/*
 * Builds the warning window in its constructor: an icon, three lines taken from the report and a
 * fixed list of remedies. The report is read only while the constructor runs, and the widgets are
 * children of the dialog, so they are deleted with it.
 */
#include "compiledlog/viewer/ResourceBox.h"

#include "compiledlog/viewer/ViewerDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

// The constructor joins these entries with line feeds into one text. The opening sentence spans
// the first two entries and so shows on two lines, and the empty entry makes the blank line before
// the numbered advice.
QStringList TResourceBox::MemoLines()
{
    return {QStringLiteral("There are insufficient resources to create a "),
            QStringLiteral("Corvane display."),
            QString(),
            QStringLiteral("1) Close other programs."),
            QStringLiteral("2) Reduce the number of screen colors to 256 or less."),
            QStringLiteral("3) Decrease the default printer's page size."),
            QStringLiteral("4) Close and restart Corvane."),
            QStringLiteral("5) Windows 9x may require you to restart Windows to "),
            QStringLiteral("     recover resources and memory.")};
}

TResourceBox::TResourceBox(QWidget* parent, const TResourceReport& report) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Reource Warning"));
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    layout->addWidget(icon);
    for (const QString& t : {report.sizeText, report.colorText, report.memoryText})
        layout->addWidget(new QLabel(t, this));
    auto* memo = new QPlainTextEdit(MemoLines().join(QLatin1Char('\n')), this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    layout->addWidget(memo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TResourceBox::accept);
}
