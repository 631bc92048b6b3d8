/*
 * Asks a web site for a newer program installer and, once the user agrees, fetches it in a chain
 * of up to three transfers: version reply, installer page, installer. Each transfer ends in
 * replyFinished, which passes the result on according to m_state. A handler that wants another
 * transfer leaves its address in m_pendingUrl and sets the matching state; replyFinished starts it
 * after the handler returns, and an empty m_pendingUrl ends the chain. m_reply marks the running
 * transfer, and busy() rests on it. The site must be set before StartCheck, and the program date
 * before LoadInstallInfo, which compares against it.
 */
#include "shell/UpdateCheck.h"
#include "platform/Numeric.h"
#include "foundation/ui/InteractiveResponder.h"

#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Utils.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Responder.h"
#include "platform/SafeFile.h"
#include "shell/UpdateForm.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QRegularExpression>

namespace {

// The most a transfer may bring: the version reply and the installer page
// are short texts, the installer a program package.
constexpr qint64 kMaxTextTransfer = 1 << 20;
// 536870912 bytes, against 1048576 for the texts; TransferLimit picks one of the two by m_state.
constexpr qint64 kMaxInstallerTransfer = qint64(512) << 20;
const QString kInstallFile = QStringLiteral("INSTALL_FILE");
const QString kInstallFileDate = QStringLiteral("INSTALL_FILEDATE");
const QString kInstallExecDate = QStringLiteral("INSTALL_EXECDATE");

// A Yes/No question; `defaultYes` is the unattended answer.
bool askYesNo(plat::MessageKind kind, const QString& text, bool defaultYes)
{
    return plat::Ask(kind, QCoreApplication::applicationName(), text, plat::ansYes | plat::ansNo,
                     defaultYes ? plat::ansYes : plat::ansNo)
           == plat::ansYes;
}

// The value after a key up to the next '<' or the end of the text.
QString replyValue(const QString& body, const QString& key)
{
    const int at = body.indexOf(key);
    if (at < 0)
        return QString();
    const int from = at + int(key.size());
    // Without a closing '<' the length passed is -1, which mid() takes as the rest of the text.
    // "FileSize:1200<br>" gives "1200" for the key "FileSize:".
    const int end = body.indexOf(QLatin1Char('<'), from);
    return body.mid(from, end < 0 ? -1 : end - from);
}

QString dateTimeText(const QDateTime& t)
{
    return t.isValid() ? t.toString(Qt::ISODateWithMs) : QString();
}

// Text that does not parse gives an invalid QDateTime, just as empty text does, so callers need
// only test isValid().
QDateTime textDateTime(const QString& text)
{
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace

TUrlGrabber::TUrlGrabber(const QString& programPath, QObject* parent)
    : QObject(parent), m_programPath(programPath), m_programName(QFileInfo(programPath).completeBaseName()),
      m_site()
{
    m_programDate = QFileInfo(programPath).lastModified().date();
    m_documentsFolder = plat::DocumentsFolder();
    // The folder name is appended without a separator, so this branch needs DocumentsFolder to end
    // in a slash. The other branch drops that slash, because file paths are built as folder + '/'
    // + name.
    if (m_programName.compare(QLatin1String("Corvane7"), Qt::CaseInsensitive) == 0)
        m_documentsFolder += QStringLiteral("Corvane 7");
    else if (m_documentsFolder.endsWith(QLatin1Char('/')))
        m_documentsFolder.chop(1);
    m_downloadFolder = m_documentsFolder;
    Connected = [] { return IsInternetConnected(); };
    OpenFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    // An execution log that cannot be written must not break the check, so TIOError ends here and
    // the line is lost.
    Log = [](const QString& line) {
        try {
            LogLine(line);
        } catch (const TIOError&) {
        }
    };
}

// abort() emits finished, so replyFinished still runs here while the members are intact, and it
// may delete the progress dialog. m_progress is a QPointer and then reads null, which makes the
// second delete harmless.
TUrlGrabber::~TUrlGrabber()
{
    if (m_reply)
        m_reply->abort();
    delete m_progress;
}

void TUrlGrabber::SetSite(const QString& site, bool allowPlainHttp)
{
    // Addresses are built as site + "/downloads/...", so trailing slashes go here to avoid a
    // double one.
    m_site = site.trimmed();
    while (m_site.endsWith(QLatin1Char('/')))
        m_site.chop(1);
    m_allowHttp = allowPlainHttp;
}

void TUrlGrabber::ConfigureFromSettings(plat::IniFile* ini)
{
    // The environment variable wins over the settings key for the site, but permission for plain
    // HTTP comes from the settings alone; without an ini it stays off.
    QString site = qEnvironmentVariable("CORVANE_UPDATE_SITE");
    bool allow = false;
    if (ini) {
        if (site.isEmpty())
            site = ini->ReadString(QStringLiteral("PROGRAM"), QStringLiteral("Update Site"), QString());
        allow = ini->ReadBool(QStringLiteral("PROGRAM"), QStringLiteral("Allow Plain HTTP"), false);
    }
    SetSite(site, allow);
}

void TUrlGrabber::LoadInstallInfo(plat::IniFile& ini, const QString& section)
{
    m_installFile = ini.ReadString(section, kInstallFile, QString());
    m_installFileDate = textDateTime(ini.ReadString(section, kInstallFileDate, QString()));
    m_installExecDate = textDateTime(ini.ReadString(section, kInstallExecDate, QString())).date();
    const QFileInfo info(m_installFile);
    // The record is kept only while the file is still there with the date it was saved with, and
    // while its version is newer than the running program. With an installer of 2024-05-10 and a
    // program of 2024-03-01 it is kept; once the program itself is dated 2024-05-10 it is dropped.
    const bool keep = !m_installFile.isEmpty() && info.isFile() && m_installFileDate.isValid()
                      && info.lastModified().date() == m_installFileDate.date() && m_installExecDate.isValid()
                      && m_installExecDate > m_programDate;
    if (keep) {
        m_installerName = info.fileName();
        m_downloadFolder = info.absolutePath();
        return;
    }
    m_installFile.clear();
    m_installFileDate = QDateTime();
    m_installExecDate = QDate();
    m_installerName.clear();
    // Writes the emptied fields back, so the stale record is gone from the settings too.
    SaveInstallInfo(ini, section);
}

void TUrlGrabber::SaveInstallInfo(plat::IniFile& ini, const QString& section)
{
    plat::IniFile::DeferredWrites once(ini);
    ini.WriteString(section, kInstallFile, m_installFile);
    ini.WriteString(section, kInstallFileDate, dateTimeText(m_installFileDate));
    // The date is stored as midnight of its day, because LoadInstallInfo reads it through
    // textDateTime and then takes only the date part.
    ini.WriteString(section, kInstallExecDate,
                    m_installExecDate.isValid() ? m_installExecDate.startOfDay().toString(Qt::ISODateWithMs) : QString());
}

QString TUrlGrabber::GetInstallerPath() const
{
    return m_downloadFolder + QLatin1Char('/') + m_installerName;
}

bool TUrlGrabber::urlAllowed(const QString& url)
{
    const QUrl u(url);
    const QString scheme = u.scheme().toLower();
    // An address with another scheme, or with none, is refused as well. The callers start nothing
    // after a false, and the user or the log has already been told.
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && m_allowHttp))
        return true;
    notify(plat::MessageKind::Warning,
           QStringLiteral("The update site must be reached over HTTPS; this address is not allowed: ") + url);
    return false;
}

void TUrlGrabber::StartCheck(bool silent, const QString& query, const QString& folder)
{
    m_silent = silent;
    if (m_site.isEmpty()) {
        // No site configured: the start-up check has nothing to ask.
        notify(plat::MessageKind::Information,
               QStringLiteral("No update site is configured (PROGRAM \"Update Site\" in the settings file)."));
        return;
    }
    // An unset Connected counts as being online.
    if (Connected && !Connected()) {
        m_state = usOffline;
        notify(plat::MessageKind::Warning, QStringLiteral("It appears you do not have a connection to the Internet."));
        return;
    }
    if (!folder.isEmpty()) {
        m_downloadFolder = folder;
        // Stops at one character, so the root folder "/" survives; "/tmp/new//" becomes
        // "/tmp/new".
        while (m_downloadFolder.size() > 1 && (m_downloadFolder.endsWith(QLatin1Char('/'))
                                               || m_downloadFolder.endsWith(QLatin1Char('\\'))))
            m_downloadFolder.chop(1);
    }
    m_query = query;
    if (busy()) {
        notify(plat::MessageKind::Warning, QStringLiteral("There is already a download in process, please try again when this one completes."));
        return;
    }
    const QString url = m_site + QStringLiteral("/downloads/directtm.php?") + m_query;
    if (!urlAllowed(url))
        return;
    // The state tells what the coming reply is: it selects the size limit and the handler that
    // stepDone calls.
    m_state = usVersionReply;
    start(url);
}

void TUrlGrabber::start(const QString& url)
{
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        // This policy lets a redirect keep its scheme or go from http to https, but never from
        // https down to http.
        m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, m_programName);
    request.setRawHeader("Referer", m_makerName.toUtf8());
    if (!m_allowHttp)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // This limits silence, not total time: a transfer is aborted after 60000 ms without any bytes,
    // while a slow one that keeps moving may run longer.
    request.setTransferTimeout(60000);
    m_reply = m_manager->get(request);
    m_tooLarge = false;
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 position, qint64 total) {
        // A transfer larger than it may be is stopped before it fills memory.
        const qint64 limit = TransferLimit();
        // The server may not announce a size, and total is then -1, so the bytes received so far
        // are checked as well.
        if (m_reply && (position > limit || total > limit)) {
            // Must be set before abort(), which leads straight into replyFinished; there the flag
            // separates this case from a cancel by the user.
            m_tooLarge = true;
            m_reply->abort();
            return;
        }
        progress(position, total);
    });
    connect(m_reply, &QNetworkReply::finished, this, &TUrlGrabber::replyFinished);
}

void TUrlGrabber::progress(qint64 position, qint64 total)
{
    // The two text replies are short, so only the installer itself gets a progress dialog.
    if (m_state == usVersionReply || m_state == usInstallerPage)
        return;
    if (!plat::CurrentResponder().interactive())
        return;
    if (!m_progress) {
        m_progress = new QProgressDialog(nullptr);
        m_progress->setWindowTitle(QStringLiteral("Download Progress"));
        m_progress->setRange(0, 100);
        connect(m_progress, &QProgressDialog::canceled, this, [this] {
            // Cleared before the abort, so that replyFinished finds no further address to start.
            m_pendingUrl.clear();
            if (m_reply)
                m_reply->abort();
        });
        m_progress->show();
    }
    m_progress->setLabelText(QStringLiteral("Downloading file: ") + m_installerName);
    // An unknown size (total of -1) leaves the bar at 0. The product is computed in qint64, so the
    // largest allowed transfer does not overflow; 3 MB of 12 MB gives 25.
    m_progress->setValue(total > 0 ? int(position * 100 / total) : 0);
}

void TUrlGrabber::replyFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    // Cleared before the result is handled: busy() is false from here on, and the test for m_reply
    // further down can tell whether a new transfer has begun.
    m_reply = nullptr;
    // The reply is still emitting its signal, so it may only be deleted later, from the event
    // loop.
    reply->deleteLater();
    const QUrl url = reply->url();
    const QByteArray body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).value<int>();
    // Tested before the general error branch, because the abort for size also reports
    // OperationCanceledError, which that branch passes over without a message. The text must be
    // built before stepDone changes m_state, on which TransferLimit depends.
    if (m_tooLarge) {
        m_tooLarge = false;
        m_pendingUrl.clear();
        notify(plat::MessageKind::Error, QStringLiteral("An error occured during the download:\r")
                                             + QStringLiteral("the transfer from %1 is larger than %2 bytes.")
                                                   .arg(url.toString())
                                                   .arg(TransferLimit()));
        stepDone(2);
    } else if (reply->error() != QNetworkReply::NoError || status >= 400) {
        // A cancelled transfer needs no message. usFailed has the value 2, so stepDone treats this
        // like the other failures.
        if (reply->error() == QNetworkReply::OperationCanceledError) {
            stepDone(usFailed);
        } else {
            notify(plat::MessageKind::Error, QStringLiteral("An error occured during the download:\r") + reply->errorString());
            stepDone(2);
        }
    } else if (m_state == usVersionReply || m_state == usInstallerPage) {
        m_reply_text = body;
        stepDone(0);
    } else {
        downloadDoneFile(body, url);
    }
    // The next transfer starts once this one has ended.
    if (!m_reply) {
        // Every follow-up address passes urlAllowed here, including a link taken from the
        // installer page. A refused one puts the state back to idle, since the handler had already
        // set it for a transfer that will not happen.
        if (!m_pendingUrl.isEmpty()) {
            const QString next = m_pendingUrl;
            m_pendingUrl.clear();
            if (urlAllowed(next))
                start(next);
            else
                m_state = usIdle;
        } else {
            delete m_progress;
        }
    }
    // While a follow-up transfer runs the signal is held back, so a successful chain emits it
    // once, at its end.
    if (!m_reply)
        emit stepFinished();
}

// Ends the current step with code 0 for success or 2 for failure. A text step goes back to idle
// first and then, on success, calls its handler, which may set the state of the next step;
// resetting after the call would wipe that out. For other states the code itself becomes the
// state, usIdle or usFailed.
void TUrlGrabber::stepDone(int code)
{
    switch (m_state) {
    case usVersionReply:
        m_state = usIdle;
        if (code != 2)
            versionReplyReceived();
        break;
    case usInstallerPage:
        m_state = usIdle;
        if (code != 2)
            installerPageReceived();
        break;
    default: m_state = State(code); break;
    }
}

TUrlGrabber::VersionReply TUrlGrabber::ParseVersionReply(const QString& body)
{
    VersionReply r;
    QString name = replyValue(body, QStringLiteral("FileName:"));
    // Keeps only what follows the last slash, backslash or colon, so "C:\out\setup.exe" becomes
    // "setup.exe". With none of them cut is -1 and the whole name stays.
    const int cut = std::max({int(name.lastIndexOf(QLatin1Char('/'))), int(name.lastIndexOf(QLatin1Char('\\'))),
                              int(name.lastIndexOf(QLatin1Char(':')))});
    r.fileName = name.mid(cut + 1).trimmed();
    std::int64_t size = 0;
    r.fileSize = plat::TextToInt64(replyValue(body, QStringLiteral("FileSize:")), size) ? size : 0;
    const QString date = replyValue(body, QStringLiteral("FileDate:"));
    if (date.size() >= 13) {
        // Fields 3, 4 and 5 are day, month and year: "10 20 30 15 3 2024" gives 15 March 2024.
        // Empty parts count as fields, so a doubled or leading space shifts the positions. A date
        // that is not valid leaves fileDate null, which versionReplyReceived reports as missing
        // details.
        const QStringList fields = date.split(QLatin1Char(' '));
        if (fields.size() >= 6) {
            auto number = [](const QString& t) { return plat::TextToIntOr(t, 0); };
            const QDate d(number(fields[5]), number(fields[4]), number(fields[3]));
            if (d.isValid())
                r.fileDate = d;
        }
    }
    return r;
}

void TUrlGrabber::versionReplyReceived()
{
    const VersionReply r = ParseVersionReply(QString::fromUtf8(m_reply_text));
    m_reply_text.clear();
    m_serverDate = r.fileDate;
    m_installerSize = r.fileSize;
    const bool unusableName = r.fileName.isEmpty() || r.fileName.contains(QLatin1String("unknown"), Qt::CaseInsensitive)
                              || r.fileName == QLatin1String(".") || r.fileName == QLatin1String("..");
    if (!m_serverDate.isValid() || unusableName) {
        notify(plat::MessageKind::Warning,
               QStringLiteral("The Check for a Newer Version could not obtain details on the installation file."));
        return;
    }
    const QDate p = m_programDate;
    const QDate s = m_serverDate;
    const QDate d = m_installFileDate.isValid() ? m_installFileDate.date() : QDate();
    // p is the program's date, s the server's, d the day the kept installer file was written. With
    // p = 10 January and s = 2 May, the update is offered when there is no d or d is before 2 May.
    // If d is 3 May, that file is recent enough and the question about the earlier download comes
    // instead. With p on or after s and no d, the program counts as current.
    if (p < s && (!d.isValid() || d < s)) {
        m_installerName = r.fileName;
        OfferUpdate();
    } else if (!d.isValid() || p >= d) {
        if (!m_silent)
            notify(plat::MessageKind::Warning, QStringLiteral("You are currently using the most recent version."));
    } else if (askYesNo(plat::MessageKind::Information,
                        QStringLiteral("A previously downloaded installation exists.\r\nClose and install the new version now?"),
                        false)) {
        openDownloadFolder();
    }
}

void TUrlGrabber::OfferUpdate()
{
    bool accepted = true;
    if (OnNotice)
        OnNotice(*this, accepted, m_downloadFolder);
    else
        showOwnNotice(accepted);
    // With the name cleared RunInstaller does nothing, and with no pending address the chain ends
    // here in the idle state.
    if (!accepted) {
        m_installerName.clear();
        return;
    }
    // The user has answered: from here on the check speaks to the user.
    m_silent = false;
    const QString url = m_site + QStringLiteral("/downloads/direct.php?") + m_query;
    if (!urlAllowed(url))
        return;
    // Only noted here; this runs inside replyFinished, which starts the transfer afterwards.
    m_pendingUrl = url;
    m_state = usInstallerPage;
}

void TUrlGrabber::showOwnNotice(bool& accepted)
{
    if (!plat::CurrentResponder().interactive()) {
        accepted = false;
        return;
    }
    TUpdateForm form;
    form.SetDateFormat(QStringLiteral("yyyy.M.d"));
    form.SetLocalDate(m_programDate);
    form.SetWebDate(m_serverDate);
    form.SetDownloadFolder(m_downloadFolder);
    accepted = ExecModal(form) == QDialog::Accepted;
    // The folder is taken over after Cancel too, so an edited folder stays in use for the next
    // check.
    m_downloadFolder = form.GetDownloadFolder();
}

QString TUrlGrabber::FindInstallerLink(const QString& page, const QString& installerName, const QString& site)
{
    if (installerName.isEmpty())
        return QString();
    const int at = page.indexOf(installerName, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    // Walks back from the name to the nearest quote of either kind, and the link runs from there
    // to the end of the name. For href="/files/Setup.exe" that yields "files/Setup.exe" after the
    // slash is removed, then site + "/files/Setup.exe". Without a quote the text from the start of
    // the page is taken. A relative link is thus resolved against the site, not the page's own
    // folder.
    int quote = at - 1;
    while (quote >= 0 && page.at(quote) != QLatin1Char('"') && page.at(quote) != QLatin1Char('\''))
        --quote;
    QString link = page.mid(quote + 1, at + int(installerName.size()) - (quote + 1));
    if (link.startsWith(QLatin1Char('/')))
        link.remove(0, 1);
    if (!link.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        link = site + QLatin1Char('/') + link;
    return link;
}

void TUrlGrabber::installerPageReceived()
{
    const QString page = QString::fromUtf8(m_reply_text);
    m_reply_text.clear();
    const QString link = FindInstallerLink(page, m_installerName, m_site);
    if (link.isEmpty()) {
        notify(plat::MessageKind::Warning,
               QStringLiteral("The Check for a Newer Version could not obtain the location of installation file on the web."));
        return;
    }
    m_pendingUrl = link;
    m_state = usDownloading;
    notify(plat::MessageKind::Information,
           QStringLiteral("The download of the new Installation file will be done in the background. You may "
                          "continue using the current program."));
}

void TUrlGrabber::downloadDoneFile(const QByteArray& body, const QUrl& url)
{
    // A body that arrives in another state is dropped, and the state returns to idle.
    if (m_state != usDownloading && m_state != usDownloading2) {
        stepDone(0);
        return;
    }
    // The file takes the last part of the address, never a folder of it.
    QString name = QFileInfo(url.path()).fileName();
    // An address whose path ends without a usable file name falls back to the name from the
    // version reply.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = m_installerName;
    QDir().mkpath(m_downloadFolder);
    const QString path = m_downloadFolder + QLatin1Char('/') + name;
    QString why;
    // On failure the fields of an earlier download stay as they were, and the state becomes
    // usFailed.
    if (!plat::WriteFileSafely(path, body, &why)) {
        notify(plat::MessageKind::Error, QStringLiteral("An error occured during the download:\r") + why);
        stepDone(2);
        return;
    }
    m_installFile = path;
    // Read back from the disk, because LoadInstallInfo later compares this date with the file's
    // own. The fields reach the settings only through SaveInstallInfo, which is not called here.
    m_installFileDate = QFileInfo(path).lastModified();
    m_installExecDate = m_serverDate;
    m_installerName = name;
    if (askYesNo(plat::MessageKind::Warning, QStringLiteral("Download is complete, do you wish to open it?\r") + path,
                 false))
        openDownloadFolder();
    stepDone(0);
}

qint64 TUrlGrabber::TransferLimit() const
{
    return (m_state == usDownloading || m_state == usDownloading2) ? kMaxInstallerTransfer : kMaxTextTransfer;
}

void TUrlGrabber::notify(plat::MessageKind kind, const QString& text)
{
    // A start-up check never interrupts the user: what it has to say goes
    // to the execution log. The command shows it with a plain OK.
    if (m_silent) {
        // Messages use '\r' as a line break for the box; a space keeps the log entry on one line.
        if (Log)
            Log(QStringLiteral("Update check: ") + QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        return;
    }
    plat::Ask(kind, QCoreApplication::applicationName(), text, plat::ansOk, plat::ansOk);
}

void TUrlGrabber::openDownloadFolder()
{
    if (OpenFolder)
        OpenFolder(m_downloadFolder);
}

// mayClose is only ever set to false, so the caller must pass it in as true. Unattended, the
// answer is yes and the download stops.
void TUrlGrabber::QueryStopDownload(bool& mayClose)
{
    if (!busy())
        return;
    if (askYesNo(plat::MessageKind::Information, QStringLiteral("Download is still running\rDo you want to stop it?"),
                 true)) {
        m_pendingUrl.clear();
        // The transfer may have ended while the question was open, so m_reply is tested again.
        if (m_reply)
            m_reply->abort();
        m_installerName.clear();
    } else {
        mayClose = false;
    }
}

// With noQuestion a running transfer is aborted without asking; otherwise a "No" leaves everything
// as it is. The name is cleared at the end, so a second call does nothing until a check sets a
// name again.
void TUrlGrabber::RunInstaller(bool noQuestion)
{
    if (m_installerName.isEmpty())
        return;
    if (!noQuestion) {
        bool mayClose = true;
        QueryStopDownload(mayClose);
        if (!mayClose)
            return;
    }
    if (m_reply)
        m_reply->abort();
    m_installerName.clear();
    openDownloadFolder();
}
