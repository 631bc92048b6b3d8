/*
 * Builds the dialog that shows two version dates and lets the user choose a folder before
 * accepting or cancelling a download. The caller fills it through the setters, runs it modally and
 * reads the folder back. The setters write straight into the widgets, so the date format has to be
 * set before the dates.
 */
#include "shell/UpdateForm.h"
#include "foundation/ui/InteractiveResponder.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>

TUpdateForm::TUpdateForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Update Notice"));
    auto* grid = new QGridLayout(this);
    lblNotice = new QLabel(QStringLiteral("A more recent version of this program is currently available"), this);
    lblNotice->setWordWrap(true);
    grid->addWidget(lblNotice, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Currently installed:"), this), 1, 0);
    lblLocal = new QLabel(this);
    grid->addWidget(lblLocal, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Latest version on Kelvane web site:"), this), 2, 0);
    lblWeb = new QLabel(this);
    grid->addWidget(lblWeb, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Directory for installation file"), this), 3, 0, 1, 3);
    edtDownDir = new QLineEdit(this);
    grid->addWidget(edtDownDir, 4, 0, 1, 2);
    auto* browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    grid->addWidget(browse, 4, 2);
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString d = AskFolderName(this, QStringLiteral("Select where to save the instalation file."),
                                                            edtDownDir->text());
        // An empty answer leaves the folder in the edit field unchanged.
        if (!d.isEmpty())
            edtDownDir->setText(d);
    });
    auto* buttons = new QHBoxLayout;
    InstallButton = new QPushButton(QStringLiteral("&Download Free Update"), this);
    InstallButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(InstallButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 5, 0, 1, 3);
    // The dialog result is the only trace of the choice; the caller compares it with
    // QDialog::Accepted.
    connect(InstallButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Labels already filled are not formatted again.
void TUpdateForm::SetDateFormat(const QString& format) { m_format = format; }

QString TUpdateForm::dateText(const QDate& d) const
{
    // A missing date shows as an empty label. With "yyyy.M.d", 5 March 2024 becomes "2024.3.5".
    if (!d.isValid())
        return QString();
    // Has to be caught before QDate::toString, which would read the letters as day fields.
    if (m_format == QLatin1String("dddddd"))
        return QLocale::system().toString(d, QLocale::LongFormat);
    return d.toString(m_format);
}

void TUpdateForm::SetLocalDate(const QDate& date) { lblLocal->setText(dateText(date)); }
void TUpdateForm::SetWebDate(const QDate& date) { lblWeb->setText(dateText(date)); }
void TUpdateForm::SetDownloadFolder(const QString& folder) { edtDownDir->setText(folder); }
// Returns the text as it stands in the field, typed or browsed, without checking that the folder
// exists.
QString TUpdateForm::GetDownloadFolder() const { return edtDownDir->text(); }

void TUpdateForm::showEvent(QShowEvent* e)
{
    // In a date such as 2024.3.5 the order of month and day is not evident, so the notice names
    // it. This waits until the dialog is shown because the format may change after construction;
    // with another format the constructor's text remains.
    if (m_format == QLatin1String("yyyy.M.d"))
        lblNotice->setText(QStringLiteral("A more recent version of this program is currently available (Y.M.D)."));
    QDialog::showEvent(e);
}
