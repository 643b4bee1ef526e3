/*
 * Appends UTF-8 lines to a file that is opened at the first non-empty append and then held until
 * destruction. A failed open is remembered, so later appends on the same object return false
 * without trying again.
 */
#include "AppendLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

AppendLog::AppendLog(QString path) : m_path(std::move(path)) {}

AppendLog::~AppendLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool AppendLog::open()
{
    if (m_fd >= 0)
        return true;
    if (m_failed)
        return false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // O_NOFOLLOW: a link planted in place of the log must not redirect our
    // writes; O_NONBLOCK: a pipe planted there must not hold the job.
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    struct stat st{};
    // Checks the opened descriptor, not the path, so the answer concerns the very file that will
    // be written.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        m_failed = true;
        return false;
    }
    m_fd = fd;
    return true;
}

bool AppendLog::append(const QStringList &lines)
{
    if (lines.isEmpty() || !open())
        return false;
    // The closing newline keeps the next append on its own line: "a", "b" becomes "a\nb\n".
    const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    qsizetype done = 0;
    // write() may take only part of the text; the loop continues from there. A later error returns
    // false with the earlier part already in the file.
    while (done < text.size()) {
        const ssize_t n = ::write(m_fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool AppendLog::appendTo(const QString &path, const QStringList &lines)
{
    AppendLog log(path);
    return log.append(lines);
}
