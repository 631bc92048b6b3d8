/*
 * Runs the first-run copy, listing its steps in a window when widgets are available and working
 * without one otherwise.
 */
#include "shell/SysCopyForm.h"

#include "platform/Folders.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

TSysCopyForm::TSysCopyForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Copying files ..."));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    layout->addWidget(memo_);
    resize(480, 320);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        // On a 1920 by 1040 area at the origin the centres are (959, 519) and (239, 159), so the
        // window moves to (720, 360).
        const QRect g = s->availableGeometry();
        move(g.center() - rect().center());
    }
}

void TSysCopyForm::addLine(const QString& line)
{
    memo_->appendPlainText(line);
}

void TSysCopyForm::copy_system_files()
{
    CopySystemFiles(plat::ProgramFolder(), [this](const QString& line) { addLine(line); });
}

void RunFirstRunCopy()
{
    // Widgets need a QApplication; without one the empty callback makes the copy skip its lines.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        CopySystemFiles(plat::ProgramFolder(), {});
        return;
    }
    TSysCopyForm form;
    form.show();
    form.copy_system_files();
}
