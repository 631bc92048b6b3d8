/*
 * Shows an about box whose version, build and date are read from the running executable when the
 * box is built. Its two links and the revision button lead to handlers that open a browser, a mail
 * program or a text window. ShowAboutBox is the way in; it builds the form in any case but runs it
 * only when the current responder is interactive, and the revision window follows the same rule.
 */
#include "shell/ProgInfoFrm.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/InteractiveResponder.h"

#include "foundation/Messages.h"
#include "foundation/TextViewDialog.h"
#include "foundation/Utils.h"
#include "platform/Responder.h"

#include <QApplication>
#include "platform/Browser.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kWebSite = QStringLiteral("https://www.kelvane.example/corvane");
const QString kSupport = QStringLiteral("support@kelvane.example");
} // namespace

TProgInfoForm::TProgInfoForm(const QString& baseName, const QString& programName, QWidget* parent)
    : QDialog(parent), m_baseName(baseName)
{
    setObjectName(QStringLiteral("ProgInfoForm"));
    setWindowTitle(QStringLiteral("About"));
    SetDialogHelp(this, nullptr, HelpTopic(7031));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    ProgramIcon = new QLabel(this);
    ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    ProgramName = new QLabel(programName, this);
    QFont big = ProgramName->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    ProgramName->setFont(big);
    texts->addWidget(ProgramName);

    // Version, build and date all come from the executable file itself. The date is the file's
    // modification time, so copying the program without keeping its time changes what is shown.
    const QString exe = QCoreApplication::applicationFilePath();
    const TFileVersion v = GetFileVersionText(exe, true);
    RevisionDate = new QLabel(QStringLiteral("Last Revised: ") +
                                  QLocale(QLocale::English).toString(QFileInfo(exe).lastModified().date(),
                                                                     QStringLiteral("MMMM dd, yyyy")),
                              this);
    Version = new QLabel(QStringLiteral("Version: ") + v.text, this);
    Build = new QLabel(QStringLiteral("Build: ") + QString::number(v.build), this);
    texts->addWidget(Version);
    texts->addWidget(Build);
    texts->addWidget(RevisionDate);
    // The link targets are mere tokens. As the label is not told to open external links, a click
    // arrives as linkActivated and the handler decides what to open.
    WebSite = new QLabel(QStringLiteral("<a href=\"web\">Kelvane on the web</a>"), this);
    Email = new QLabel(QStringLiteral("<a href=\"mail\">Support by e-mail</a>"), this);
    connect(WebSite, &QLabel::linkActivated, this, [this] { WebSiteClick(); });
    connect(Email, &QLabel::linkActivated, this, [this] { EmailClick(); });
    texts->addWidget(WebSite);
    texts->addWidget(Email);
    top->addLayout(texts, 1);
    layout->addLayout(top);

    auto* buttons = new QHBoxLayout;
    RevisionsButton = new QPushButton(QStringLiteral("&Revision Information"), this);
    OkButton = new QPushButton(QStringLiteral("&Ok"), this);
    OkButton->setDefault(true);
    buttons->addWidget(RevisionsButton);
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    layout->addLayout(buttons);
    connect(RevisionsButton, &QPushButton::clicked, this, [this] { RevisionsButtonClick(); });
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    // Ties the box to its layout's size, so the user cannot resize it and a longer program name
    // widens it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The revision window opens over this box and shares its help page. The file name is built from
// the base name: a base of /opt/prog/app gives /opt/prog/app.INF.
void TProgInfoForm::RevisionsButtonClick()
{
    TTextViewDialog dlg(QStringLiteral("Program Revisions"), RevisionFile(), true, this);
    SetDialogHelp(&dlg, nullptr, HelpTopic(7031));
    if (plat::CurrentResponder().interactive())
        ExecModal(dlg);
}

void TProgInfoForm::WebSiteClick()
{
    // xdg-open's exit status tells whether a browser showed the site.
    const auto failed = [](const QString&) { ShowWarning(QStringLiteral("Unable to access your Internet Browser.")); };
    // A failure can show in two ways: the call returns false at once, or the opener calls the
    // handler it was given. Both end in the same warning. The maroon colour marks the link as used
    // once the call succeeded.
    if (plat::OpenInBrowser(QUrl(kWebSite), failed))
        WebSite->setStyleSheet(QStringLiteral("color: maroon"));
    else
        failed(QString());
}

void TProgInfoForm::EmailClick()
{
    const auto failed = [](const QString&) { ShowWarning(QStringLiteral("Unable to access your email application.")); };
    // The support address goes through the same opener as the web site, as a mailto URL, with the
    // same two ways to fail.
    if (plat::OpenInBrowser(QUrl(QStringLiteral("mailto:") + kSupport), failed))
        Email->setStyleSheet(QStringLiteral("color: maroon"));
    else
        failed(QString());
}

void ShowAboutBox(const QString& baseName, const QString& programName, QWidget* parent)
{
    TProgInfoForm form(baseName, programName, parent);
    if (plat::CurrentResponder().interactive())
        ExecModal(form);
}
