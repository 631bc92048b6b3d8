#pragma once
// The update check: asks the maker's site whether a newer installer exists,
// offers it with both dates, downloads it in the background on request and
// keeps it in the download folder (the user's documents folder). A
// downloaded installer is never run by the program: when the user confirms,
// the folder that holds it is opened.
//
// The site is the one the environment variable CORVANE_UPDATE_SITE or the
// settings key PROGRAM "Update Site" names; with none the check asks nobody
// (the start-up check does nothing, the command says that no site is set).
// A start-up (silent) check writes what it would say to the execution log
// and shows no box; the command shows its messages with a plain OK.
// Transfers are limited in size (1 MB for the texts, 512 MB for an
// installer). Plain "http:" addresses (the site, a link on its pages or a
// redirect) are refused unless PROGRAM "Allow Plain HTTP" is set.
//
// Everything runs on the thread that owns the object; transfers are
// asynchronous and one at a time.

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <cstdint>

class QNetworkAccessManager;
#include <QNetworkReply>
#include <QProgressDialog>
#include "platform/Responder.h"
namespace plat {
class IniFile;
}

class TUrlGrabber : public QObject {
    Q_OBJECT
public:
    enum State : std::uint8_t {
        usIdle = 0,
        usOffline = 1,
        usFailed = 2,
        usVersionReply = 3,
        usInstallerPage = 4,
        usDownloading = 5,
        usDownloading2 = 6,
    };

    // `programPath`: the program file (its name and date are the program's).
    explicit TUrlGrabber(const QString& programPath, QObject* parent = nullptr);
    ~TUrlGrabber() override;

    // The site and whether plain HTTP is allowed, from the environment and
    // the settings file.
    void ConfigureFromSettings(plat::IniFile* ini);
    void SetSite(const QString& site, bool allowPlainHttp);
    QString Site() const { return m_site; }

    void LoadInstallInfo(plat::IniFile& ini, const QString& section);
    void SaveInstallInfo(plat::IniFile& ini, const QString& section);
    void StartCheck(bool silent, const QString& query, const QString& folder);
    QString GetInstallerPath() const;
    void QueryStopDownload(bool& mayClose);
    // Opens the download folder (the installer itself is never run).
    void RunInstaller(bool noQuestion);

    // The notice: called with the grabber; sets accepted and may change the
    // download folder. Unset, the program's own notice dialog is shown (and
    // nothing is accepted without a display).
    using NoticeCallback = std::function<void(TUrlGrabber& grabber, bool& accepted, QString& folder)>;
    NoticeCallback OnNotice;
    // Whether the computer is connected (IsInternetConnected unless set).
    std::function<bool()> Connected;
    // How folders are opened (the desktop's file manager unless set).
    std::function<void(const QString& folder)> OpenFolder;
    // Where a silent check's messages go (the execution log unless set).
    std::function<void(const QString& line)> Log;
    // The size the running transfer may reach.
    qint64 TransferLimit() const;

    State state() const { return m_state; }
    bool busy() const { return m_reply != nullptr; }
    QDate ProgramDate() const { return m_programDate; }
    void SetProgramDate(const QDate& d) { m_programDate = d; }
    QDate ServerDate() const { return m_serverDate; }
    QString InstallerName() const { return m_installerName; }
    QString DownloadFolder() const { return m_downloadFolder; }
    QString DocumentsFolder() const { return m_documentsFolder; }
    QString InstallFile() const { return m_installFile; }
    QDateTime InstallFileDate() const { return m_installFileDate; }
    QDate InstallExecDate() const { return m_installExecDate; }
    qint64 InstallerSize() const { return m_installerSize; }

    // The version reply's fields ("FileName:", "FileSize:", "FileDate:").
    struct VersionReply {
        QString fileName;
        qint64 fileSize = 0;
        QDate fileDate;
    };
    static VersionReply ParseVersionReply(const QString& body);
    // The installer's link on a page, made absolute on `site`; empty when the
    // page does not name the installer.
    static QString FindInstallerLink(const QString& page, const QString& installerName, const QString& site);

signals:
    // A step of the check has ended (the state is then idle, failed or
    // downloading).
    void stepFinished();

protected:
    virtual void OfferUpdate();

private:
    void start(const QString& url);
    bool urlAllowed(const QString& url);
    void replyFinished();
    void stepDone(int code);
    void versionReplyReceived();
    void installerPageReceived();
    void downloadDoneFile(const QByteArray& body, const QUrl& url);
    void showOwnNotice(bool& accepted);
    void openDownloadFolder();
    void notify(plat::MessageKind kind, const QString& text);
    void progress(qint64 position, qint64 total);

    QString m_programPath;
    QString m_programName;
    QString m_makerName = QStringLiteral("Kelvane");
    QString m_site;
    bool m_allowHttp = false;
    QDate m_programDate;
    QDate m_serverDate;
    qint64 m_installerSize = 0;
    bool m_silent = false;
    bool m_tooLarge = false;
    State m_state = usIdle;
    QString m_installFile;
    QDateTime m_installFileDate;
    QDate m_installExecDate;
    QString m_query;
    QString m_documentsFolder;
    QString m_downloadFolder;
    QString m_installerName;
    QString m_pendingUrl;
    QByteArray m_reply_text;
    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QPointer<QProgressDialog> m_progress;
};
