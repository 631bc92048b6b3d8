#pragma once
// A named pipe that stands for a file that cannot be read where no
// permission stops the tests (they run as root): readers that take only
// regular files refuse it by its kind; a reader that opens it anyway gets
// the given bytes and the end of the file, so no reader waits forever for a
// writer. The pipe is fed from a thread until the feeder goes.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace test {

class PipeFeeder {
public:
    PipeFeeder(const QString& path, const QByteArray& bytes) : m_path(QFile::encodeName(path)), m_bytes(bytes)
    {
        // A reader that closes the pipe early must not end the program.
        std::signal(SIGPIPE, SIG_IGN);
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_thread = std::thread([this] { feed(); });
    }
    ~PipeFeeder()
    {
        if (!m_made)
            return;
        m_stop = true;
        // A writer waiting for a reader is let go by a reader that takes
        // nothing.
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
        m_thread.join();
        if (fd >= 0)
            ::close(fd);
        ::unlink(m_path.constData());
    }
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;
    bool made() const { return m_made; }

private:
    void feed()
    {
        while (!m_stop) {
            const int fd = ::open(m_path.constData(), O_WRONLY);
            if (fd < 0)
                return;
            if (!m_stop) {
                const char* p = m_bytes.constData();
                qsizetype left = m_bytes.size();
                while (left > 0) {
                    const ssize_t n = ::write(fd, p, size_t(left));
                    if (n <= 0)
                        break;
                    p += n;
                    left -= n;
                }
            }
            ::close(fd);
            // A reader that opened the pipe has read the end by now; the
            // next open waits for the next reader.
            ::usleep(20000);
        }
    }

    QByteArray m_path;
    QByteArray m_bytes;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace test
