#include "PathResolver.h"

#include "FdWalk.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <fcntl.h>

namespace PathResolver {

namespace {

// Opening only to look: no data access, no side effects of devices or pipes.
#ifdef O_PATH
constexpr int kLookFlags = O_PATH | O_CLOEXEC;
#elif defined(O_EVTONLY)
constexpr int kLookFlags = O_EVTONLY | O_NONBLOCK | O_CLOEXEC;
#else
constexpr int kLookFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#endif

int openFollowing(int dirFd, const QByteArray &name)
{
    int fd;
    do {
        fd = ::openat(dirFd, name.constData(), kLookFlags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

bool withinLimits(const QString &path)
{
    // UTF-8 is never shorter than UTF-16, so the cheap test comes first.
    if (path.size() >= PATH_MAX || QFile::encodeName(path).size() >= PATH_MAX)
        return false;
    int components = 0;
    bool inName = false;
    for (const QChar c : path) {
        const bool slash = c == QLatin1Char('/');
        if (!slash && !inName && ++components > maxComponents)
            return false;
        inName = !slash;
    }
    return true;
}

QString resolveExisting(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || !withinLimits(path))
        return {};
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    FdWalk::Fd current(openFollowing(AT_FDCWD, QByteArrayLiteral("/")));
    if (!current.valid())
        return {};
    // The kernel follows each link as it opens the component; where a
    // component cannot be opened (missing, not a folder, a loop) the rest is
    // kept as given.
    qsizetype i = 0;
    for (; i < components.size(); ++i) {
        FdWalk::Fd next(openFollowing(current.get(), FdWalk::encode(components.at(i))));
        if (!next.valid())
            break;
        current = std::move(next);
    }
    QString resolved = FdWalk::pathOf(current.get());
    if (resolved.isEmpty())
        return {};
    for (; i < components.size(); ++i) {
        if (!resolved.endsWith(QLatin1Char('/')))
            resolved += QLatin1Char('/');
        resolved += components.at(i);
    }
    return QDir::cleanPath(resolved);
}

} // namespace PathResolver
