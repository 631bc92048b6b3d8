/*
 * Runs the update check of TUrlGrabber against a small HTTP server on the local machine, from
 * reading the version reply to storing the downloaded installer's details in an ini file. The
 * fixture publishes a version reply, a download page and an installer, and records message boxes,
 * notices and opened folders. A test changes the pages or hooks first, then calls StartCheck and
 * waitUntilDone, because the server can answer only while the event loop runs. It then compares
 * the requests received with what the user was shown.
 */
#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/RecordingResponder.h"

#include "platform/IniFile.h"
#include "shell/UpdateCheck.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// A small HTTP server on 127.0.0.1: each path (without its query) answers
// with its body; any other path with 404.
class TestHttpServer : public QObject {
public:
    // Looked up when a request arrives, so a test can replace or remove a page between two checks
    // on the same server.
    QMap<QString, QByteArray> routes;
    // Request targets with their queries, in order of arrival and including those answered with
    // 404. Their number shows how far a check got.
    QStringList requests;

    TestHttpServer()
    {
        // Port 0 lets the system pick a free port, so runs side by side do not collide. site() has
        // the real number only after this call.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the loop takes
            // them until none is left.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                auto* buffer = new QByteArray;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    // TCP may deliver a request in pieces. The blank line ends the headers, and
                    // until it has come the bytes are only gathered.
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    // "GET /downloads/direct.php?Corvane7 HTTP/1.1" splits into three parts, and
                    // part 1 is the target. A line without a space leaves the target empty, which
                    // ends in the 404 branch unless a route has an empty path.
                    const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
                    const QString target = first.size() > 1 ? QString::fromUtf8(first[1]) : QString();
                    requests << target;
                    const QString path = target.section(QLatin1Char('?'), 0, 0);
                    QByteArray response;
                    if (routes.contains(path)) {
                        const QByteArray body = routes.value(path);
                        // The length tells the client when the body is complete, and "Connection:
                        // close" announces that the next request needs a new connection, as one
                        // socket serves one request here.
                        response = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                                   + "\r\nConnection: close\r\n\r\n" + body;
                    } else {
                        response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                    }
                    s->write(response);
                    // Closes only after the bytes still waiting have been written, so a long body
                    // is not cut off.
                    s->disconnectFromHost();
                    delete buffer;
                });
                // The socket is the sender of this signal, so its deletion is put off until
                // control is back in the event loop.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString site() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

private:
    QTcpServer server;
};

// Holds one grabber wired to recorders instead of real windows. The grabber is declared after the
// folder, the server and the responder, so it is destroyed before them.
class UpdateCheckTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TestHttpServer http;
    test::ScopedRecordingResponder responder;
    std::unique_ptr<plat::IniFile> ini;
    std::unique_ptr<TUrlGrabber> grabber;
    QStringList openedFolders;
    int notices = 0;
    // The answer given to the notice. The handler reads it when the notice comes, so a test may
    // set it at any time before that.
    bool accept = true;

    void SetUp() override
    {
        ini = std::make_unique<plat::IniFile>(dir.filePath(QStringLiteral("Corvane 7.ini")));
        grabber = std::make_unique<TUrlGrabber>(dir.filePath(QStringLiteral("Corvane7")));
        grabber->SetSite(http.site(), true);
        // Older than the 1 March 2009 of the served reply, so by default the check finds something
        // newer.
        grabber->SetProgramDate(QDate(2009, 1, 5));
        // Keeps the result independent of whether the machine running the tests is online.
        grabber->Connected = [] { return true; };
        grabber->OpenFolder = [this](const QString& f) { openedFolders << f; };
        grabber->OnNotice = [this](TUrlGrabber&, bool& accepted, QString&) {
            ++notices;
            accepted = accept;
        };
        http.routes[QStringLiteral("/downloads/directtm.php")] =
            "<html>FileName: /files/Corvane7Setup.exe<br>FileSize: 18<br>FileDate: Sun Mar 01 03 2009<br>";
        // The link has no host of its own, so the check has to complete it with the site before it
        // can fetch the installer.
        http.routes[QStringLiteral("/downloads/direct.php")] =
            "<html><a href=\"/files/Corvane7Setup.exe\">Download</a></html>";
        http.routes[QStringLiteral("/files/Corvane7Setup.exe")] = "MZ pretend installer";
    }
    QString downloads() const { return dir.filePath(QStringLiteral("Downloads")); }
    // Runs the event loop until the check has ended (or 10 seconds passed).
    void waitUntilDone()
    {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The signal comes after single steps too, so busy() decides whether the whole check has
        // ended. Using the loop as context drops the connection on return, which lets a test wait
        // several times.
        QObject::connect(grabber.get(), &TUrlGrabber::stepFinished, &loop, [this, &loop] {
            if (!grabber->busy())
                loop.quit();
        });
        timeout.start(10000);
        // A check can end inside StartCheck, for example when offline. Its signal has then already
        // passed, and entering the loop would wait out the full 10 seconds. A timeout itself
        // reports no failure; the expectations after the call have to show it.
        if (grabber->busy())
            loop.exec();
    }
    QStringList texts() const { return responder.Texts(); }
};

} // namespace

TEST(UpdateReply, ParsesNameSizeAndDate)
{
    // The name loses its path and the trailing space, the size needs more than 32 bits, and the
    // date skips two words and then reads day, month and year: 2 3 2009 is 2 March.
    const TUrlGrabber::VersionReply r = TUrlGrabber::ParseVersionReply(
        QStringLiteral("x FileName: http://a/b/Setup 7.exe <br>FileSize: 123456789012<br>FileDate: a b 2 3 2009<"));
    EXPECT_EQ(r.fileName, QStringLiteral("Setup 7.exe"));
    EXPECT_EQ(r.fileSize, 123456789012LL);
    EXPECT_EQ(r.fileDate, QDate(2009, 3, 2));
    // 31 February does not exist, the second date has no year, and in the third the extra word
    // moves the numbers out of their places.
    for (const char* bad : {"FileDate: a b 31 2 2009", "FileDate: a b 1 2", "FileDate: a  b c 1 2 2009 x"}) {
        const TUrlGrabber::VersionReply b = TUrlGrabber::ParseVersionReply(QString::fromLatin1(bad));
        EXPECT_FALSE(b.fileDate.isValid()) << bad;
    }
    EXPECT_EQ(TUrlGrabber::ParseVersionReply(QStringLiteral("FileSize: many")).fileSize, 0);
}

TEST(UpdateReply, InstallerLinks)
{
    const QString site = QStringLiteral("https://www.example.org");
    // The name is matched without regard to case, but the link keeps the page's own spelling. A
    // link starting with a slash gets the site in front.
    EXPECT_EQ(TUrlGrabber::FindInstallerLink(QStringLiteral("<a href=\"/dl/SETUP.exe\">"), QStringLiteral("setup.exe"), site),
              QStringLiteral("https://www.example.org/dl/SETUP.exe"));
    // A full address is returned as it stands, even on another host, and single quotes around it
    // are accepted.
    EXPECT_EQ(TUrlGrabber::FindInstallerLink(QStringLiteral("<a href='https://cdn.example.org/Setup.exe'>"),
                                             QStringLiteral("Setup.exe"), site),
              QStringLiteral("https://cdn.example.org/Setup.exe"));
    EXPECT_TRUE(TUrlGrabber::FindInstallerLink(QStringLiteral("<p>nothing</p>"), QStringLiteral("Setup.exe"), site).isEmpty());
}

TEST_F(UpdateCheckTest, OffersTheUpdateDownloadsItAndRunsNothing)
{
    responder.answer = plat::ansYes;
    // The ini file is still empty here, so the check starts without an earlier installer and takes
    // the download path.
    grabber->LoadInstallInfo(*ini, QStringLiteral("PROGRAM"));
    grabber->StartCheck(false, QStringLiteral("Corvane7^direct"), downloads());
    waitUntilDone();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(grabber->ServerDate(), QDate(2009, 3, 1));
    // Stops the test on a wrong count, because the next lines index the list. The three requests
    // are the version reply, the download page and the installer.
    ASSERT_EQ(http.requests.size(), 3) << http.requests.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(http.requests[0].startsWith(QStringLiteral("/downloads/directtm.php?Corvane7")));
    EXPECT_TRUE(http.requests[1].startsWith(QStringLiteral("/downloads/direct.php?Corvane7")));
    EXPECT_EQ(http.requests[2], QStringLiteral("/files/Corvane7Setup.exe"));
    const QString file = downloads() + QStringLiteral("/Corvane7Setup.exe");
    EXPECT_EQ(ReadBytes(file), QByteArray("MZ pretend installer"));
    EXPECT_FALSE(QFileInfo(file).isExecutable());
    EXPECT_EQ(grabber->state(), TUrlGrabber::usIdle);
    // The user confirmed: the folder is opened, the installer is not run.
    EXPECT_EQ(openedFolders, QStringList{downloads()});
    EXPECT_TRUE(texts().contains(QStringLiteral("Download is complete, do you wish to open it?\r") + file));
    // The bookkeeping survives into the next run.
    grabber->SaveInstallInfo(*ini, QStringLiteral("PROGRAM"));
    EXPECT_EQ(ini->ReadString(QStringLiteral("PROGRAM"), QStringLiteral("INSTALL_FILE"), QString()), file);
    // Stands for the next program start: a fresh object that knows the download only through the
    // ini file. The file is stored with its full path, while InstallerName gives the bare name.
    TUrlGrabber next(dir.filePath(QStringLiteral("Corvane7")));
    next.SetProgramDate(QDate(2009, 1, 5));
    next.LoadInstallInfo(*ini, QStringLiteral("PROGRAM"));
    EXPECT_EQ(next.InstallerName(), QStringLiteral("Corvane7Setup.exe"));
    // The stored date is the server's 1 March 2009, not the day on which the test ran.
    EXPECT_EQ(next.InstallExecDate(), QDate(2009, 3, 1));
}

TEST_F(UpdateCheckTest, CancelInTheNoticeDownloadsNothing)
{
    accept = false;
    grabber->StartCheck(false, QStringLiteral("Corvane7^direct"), downloads());
    waitUntilDone();
    EXPECT_EQ(notices, 1);
    // Only the version reply was fetched, so the notice comes before the download page is asked
    // for.
    EXPECT_EQ(http.requests.size(), 1);
    EXPECT_TRUE(grabber->InstallerName().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(downloads() + QStringLiteral("/Corvane7Setup.exe")));
}

TEST_F(UpdateCheckTest, NothingNewerIsSaidOnlyWhenNotSilent)
{
    // The same day as the server's file. Equal dates do not count as newer.
    grabber->SetProgramDate(QDate(2009, 3, 1));
    grabber->StartCheck(true, QStringLiteral("Corvane7^direct"), downloads());
    waitUntilDone();
    EXPECT_TRUE(responder.messages.empty()) << texts().join(QLatin1Char('|')).toStdString();
    grabber->StartCheck(false, QStringLiteral("Corvane7^direct"), downloads());
    waitUntilDone();
    // The messages are not cleared between the two checks, so a single text also proves that the
    // silent one added none.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("You are currently using the most recent version.")});
    EXPECT_EQ(notices, 0);
}

TEST_F(UpdateCheckTest, UnusableRepliesAndFailures)
{
    // Each failure: the command shows it with a plain OK; the start-up
    // (silent) check writes the same text to the execution log and shows
    // nothing.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString text;
        // Set where the message goes on with details of the network error, which the test leaves
        // open.
        bool prefixOnly;
    };
    // The order matters, because each change stays in force for the cases after it. Offline comes
    // last: the page is still missing then, yet the offline text is expected, so the connection is
    // tested before anything is fetched.
    const Case cases[] = {
        {"unusable reply",
         [this] { http.routes[QStringLiteral("/downloads/directtm.php")] = "FileName: unknown<br>FileDate: a b 1 3 2009"; },
         QStringLiteral("The Check for a Newer Version could not obtain details on the installation file."), false},
        {"missing page", [this] { http.routes.remove(QStringLiteral("/downloads/directtm.php")); },
         QStringLiteral("An error occured during the download:\r"), true},
        {"offline", [this] { grabber->Connected = [] { return false; }; },
         QStringLiteral("It appears you do not have a connection to the Internet."), false},
    };
    QStringList logged;
    grabber->Log = [&logged](const QString& line) { logged << line; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        for (const bool silent : {false, true}) {
            responder.messages.clear();
            logged.clear();
            grabber->StartCheck(silent, QStringLiteral("Corvane7^direct"), downloads());
            waitUntilDone();
            EXPECT_NE(grabber->state(), TUrlGrabber::usVersionReply);
            if (silent) {
                EXPECT_TRUE(responder.messages.empty()) << texts().join(QLatin1Char('|')).toStdString();
                ASSERT_EQ(logged.size(), 1);
                EXPECT_TRUE(logged[0].startsWith(QStringLiteral("Update check: ")));
                // The log entry stays on one line, with the carriage return turned into a space.
                // The text is copied first because replace() changes the string it is called on.
                EXPECT_TRUE(logged[0].contains(QString(c.text).replace(QLatin1Char('\r'), QLatin1Char(' '))))
                    << logged[0].toStdString();
            } else {
                EXPECT_TRUE(logged.isEmpty());
                ASSERT_EQ(responder.messages.size(), 1u);
                EXPECT_TRUE(c.prefixOnly ? texts()[0].startsWith(c.text) : texts()[0] == c.text)
                    << texts()[0].toStdString();
                // A plain OK: nothing that could end the program.
                EXPECT_EQ(responder.messages[0].buttons, unsigned(plat::ansOk));
            }
        }
    }
    grabber->Connected = [] { return false; };
    grabber->StartCheck(true, QStringLiteral("Corvane7^direct"), downloads());
    // Read without waiting, so the offline state must be set before StartCheck returns.
    EXPECT_EQ(grabber->state(), TUrlGrabber::usOffline);
}

TEST_F(UpdateCheckTest, WithoutASiteNothingIsAsked)
{
    grabber->SetSite(QString(), false);
    QStringList logged;
    grabber->Log = [&logged](const QString& line) { logged << line; };
    grabber->StartCheck(true, QStringLiteral("Corvane7^direct"), downloads());
    waitUntilDone();
    EXPECT_TRUE(responder.messages.empty());
    EXPECT_TRUE(http.requests.isEmpty());
    EXPECT_FALSE(grabber->busy());

    grabber->StartCheck(false, QStringLiteral("Corvane7^direct"), downloads());
    EXPECT_TRUE(http.requests.isEmpty());
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(texts()[0].contains(QStringLiteral("Update Site")));
    EXPECT_EQ(responder.messages[0].buttons, unsigned(plat::ansOk));

    // The settings file with no site names none; the environment may.
    qunsetenv("CORVANE_UPDATE_SITE");
    // The variable is removed first, or a value set on the machine could supply a site and hide
    // the empty setting.
    grabber->ConfigureFromSettings(ini.get());
    EXPECT_TRUE(grabber->Site().isEmpty());
}

TEST_F(UpdateCheckTest, ATransferLargerThanItsLimitIsStopped)
{
    // A version reply is a short text: a reply of megabytes is refused
    // before it is kept.
    http.routes[QStringLiteral("/downloads/directtm.php")] = QByteArray(3 << 20, 'x');
    grabber->StartCheck(false, QStringLiteral("Corvane7^direct"), downloads());
    waitUntilDone();
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(texts()[0].contains(QStringLiteral("larger than")));
    EXPECT_EQ(notices, 0);
    // The reply has 3 << 20 = 3145728 bytes, and the limit must lie below that for the refusal to
    // be tested at all.
    EXPECT_LT(grabber->TransferLimit(), qint64(3 << 20));
}

TEST_F(UpdateCheckTest, PlainHttpOnlyWhenTheSettingsAllowIt)
{
    ini->WriteString(QStringLiteral("PROGRAM"), QStringLiteral("Update Site"), http.site());
    qunsetenv("CORVANE_UPDATE_SITE");
    grabber->ConfigureFromSettings(ini.get());
    // The address is taken over from the settings even though it may not be used. The refusal
    // comes later, in StartCheck, before any request is sent.
    EXPECT_EQ(grabber->Site(), http.site());
    grabber->StartCheck(false, QStringLiteral("Corvane7^direct"), downloads());
    waitUntilDone();
    EXPECT_TRUE(http.requests.isEmpty());
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(texts()[0].contains(QStringLiteral("HTTPS")));

    ini->WriteBool(QStringLiteral("PROGRAM"), QStringLiteral("Allow Plain HTTP"), true);
    // The new setting takes effect only when the settings are read again. Declining the notice
    // then ends the check after one request.
    grabber->ConfigureFromSettings(ini.get());
    accept = false;
    grabber->StartCheck(false, QStringLiteral("Corvane7^direct"), downloads());
    waitUntilDone();
    EXPECT_EQ(http.requests.size(), 1);
    EXPECT_EQ(notices, 1);
}

TEST_F(UpdateCheckTest, AnEarlierDownloadIsOfferedForInstallInstead)
{
    const QString file = downloads() + QStringLiteral("/Corvane7Setup.exe");
    WriteBytes(file, "MZ");
    const QDateTime stamp = QFileInfo(file).lastModified();
    ini->WriteString(QStringLiteral("PROGRAM"), QStringLiteral("INSTALL_FILE"), file);
    // LoadInstallInfo compares this stamp with the file on disk, so it is written with
    // milliseconds; whole seconds could differ from the file's real time.
    ini->WriteString(QStringLiteral("PROGRAM"), QStringLiteral("INSTALL_FILEDATE"), stamp.toString(Qt::ISODateWithMs));
    ini->WriteString(QStringLiteral("PROGRAM"), QStringLiteral("INSTALL_EXECDATE"), QStringLiteral("2009-03-02T00:00:00.000"));
    grabber->LoadInstallInfo(*ini, QStringLiteral("PROGRAM"));
    EXPECT_EQ(grabber->InstallerName(), QStringLiteral("Corvane7Setup.exe"));
    // The installer was downloaded after the server's date: asked, not offered.
    http.routes[QStringLiteral("/downloads/directtm.php")] = "FileName: Corvane7Setup.exe<br>FileDate: Sun Mar 01 03 2009";
    responder.answer = plat::ansYes;
    // No download folder is passed, so the folder opened at the end has to come from the stored
    // path.
    grabber->StartCheck(false, QStringLiteral("Corvane7^direct"), QString());
    waitUntilDone();
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(texts().contains(
        QStringLiteral("A previously downloaded installation exists.\r\nClose and install the new version now?")));
    EXPECT_EQ(openedFolders, QStringList{downloads()});

    // A changed file is forgotten.
    WriteBytes(file, "MZ changed");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Moves the time back three days, because a quick rewrite alone might leave a stamp too
        // close to the old one. The handle closes with the block, before the next grabber looks at
        // the file.
        ASSERT_TRUE(f.setFileTime(stamp.addDays(-3), QFileDevice::FileModificationTime));
    }
    TUrlGrabber next(dir.filePath(QStringLiteral("Corvane7")));
    next.LoadInstallInfo(*ini, QStringLiteral("PROGRAM"));
    EXPECT_TRUE(next.InstallerName().isEmpty());
    // The default "x" would come back if the entry were missing, so an empty result shows that
    // loading wrote an empty value into the ini file.
    EXPECT_TRUE(ini->ReadString(QStringLiteral("PROGRAM"), QStringLiteral("INSTALL_FILE"), QStringLiteral("x")).isEmpty());
}
