// Opening an address in the browser through xdg-open, whose exit status
// tells whether the address was shown.
#include <gtest/gtest.h>

#include "platform/Browser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

// PATH holds only a folder with an xdg-open script of the given body (no
// script at all for an empty body), for the object's life.
class FakeOpener {
public:
    explicit FakeOpener(const QByteArray& body) : m_path(qgetenv("PATH"))
    {
        if (!body.isEmpty()) {
            QFile f(m_dir.filePath(QStringLiteral("xdg-open")));
            f.open(QIODevice::WriteOnly);
            f.write("#!/bin/sh\n" + body + "\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", m_dir.path().toLocal8Bit());
    }
    ~FakeOpener() { qputenv("PATH", m_path); }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

bool RunUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

} // namespace

TEST(Browser, AnAddressNoBrowserCouldShowIsReportedAsSuch)
{
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/help/page.html"));
    {
        // No xdg-open at all: refused at once.
        FakeOpener none("");
        bool told = false;
        EXPECT_FALSE(plat::OpenInBrowser(url, [&told](const QString&) { told = true; }));
        EXPECT_FALSE(told);
    }
    {
        // xdg-open starts but finds no browser (status 3): reported when it ends.
        FakeOpener failing("exit 3");
        QString why;
        bool told = false;
        EXPECT_TRUE(plat::OpenInBrowser(url, [&](const QString& w) {
            why = w;
            told = true;
        }));
        ASSERT_TRUE(RunUntil([&] { return told; }, 10000));
        EXPECT_TRUE(why.contains(QStringLiteral("3"))) << why.toStdString();
    }
    {
        // A browser that shows the page: nothing reported, the address passed whole.
        FakeOpener working("echo \"$1\" > \"$0.shown\"; exit 0");
        bool told = false;
        const QUrl anchored(url.toString() + QStringLiteral("#section"));
        EXPECT_TRUE(plat::OpenInBrowser(anchored, [&told](const QString&) { told = true; }));
        const QString shown = working.folder() + QStringLiteral("/xdg-open.shown");
        ASSERT_TRUE(RunUntil([&] { return QFile::exists(shown); }, 10000));
        RunUntil([] { return false; }, 200);
        EXPECT_FALSE(told);
        QFile f(shown);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().trimmed(), anchored.toString(QUrl::FullyEncoded).toLocal8Bit());
    }
}
