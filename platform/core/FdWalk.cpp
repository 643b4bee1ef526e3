/*
 * Opens folders by absolute path through descriptors and holds the small checks that go with it.
 * openDirectory() keeps one folder open at a time and opens, judges or makes the next component
 * relative to it, so each decision concerns the folder actually held. Folders it made can be
 * recorded as pairs of parent descriptor and name, which removeMade() consumes from the back.
 * pathOf() goes the other way, from a descriptor to a path. Failures come back through an Error
 * together with an invalid Fd.
 */
#include "FdWalk.h"

#include "FdWalkDetail.h"
#include "VolumeBounds.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace FdWalk {

using namespace Detail;

Fd::~Fd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Fd &Fd::operator=(Fd &&other) noexcept
{
    // Without this check a self-assignment would close the descriptor and then go on holding its
    // number. Taking it with release() empties the source, so its destructor does not close what
    // now belongs here.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

int Fd::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

QString Error::text() const
{
    // A message is a finished sentence that names its path where it needs one, so neither the path
    // nor the system text is added.
    if (!message.isEmpty())
        return message;
    const QString system = QString::fromLocal8Bit(std::strerror(code));
    return path.isEmpty() ? system : path + QStringLiteral(": ") + system;
}

QString changedText(const QString &path)
{
    return QCoreApplication::translate("FdWalk", "%1: wurde während der Arbeit verändert").arg(path);
}

QString otherVolumeText(const QString &path)
{
    return QCoreApplication::translate("FdWalk", "„%1“ liegt auf einem anderen Volume und bleibt unberührt.").arg(path);
}

QString unreadableText(const QString &path)
{
    return QCoreApplication::translate("FdWalk", "%1: für den Benutzer nicht lesbar").arg(path);
}

namespace {

// The permission bits that apply to `reader` for an item, moved to the "other" place.
mode_t bitsFor(const Reader &reader, const struct stat &st)
{
    // The first class that matches decides alone, as in the kernel's mode check: an owner of a
    // 0077 item gets 0, although the group and others have 7. For a group member, 0640 shifted by
    // 3 and masked gives 4, which is S_IROTH.
    if (st.st_uid == reader.uid)
        return (st.st_mode >> 6) & 7;
    if (reader.groups.contains(st.st_gid))
        return (st.st_mode >> 3) & 7;
    return st.st_mode & 7;
}

} // namespace

bool Reader::mayRead(const struct stat &st) const
{
    // A folder needs 4 and 1 together, that is 5: with 4 alone its names could be listed but
    // nothing below it reached.
    const mode_t need = S_ISDIR(st.st_mode) ? (S_IROTH | S_IXOTH) : S_IROTH;
    return (bitsFor(*this, st) & need) == need;
}

bool Reader::mayPass(const struct stat &st) const
{
    return S_ISDIR(st.st_mode) && (bitsFor(*this, st) & S_IXOTH);
}

QByteArray encode(const QString &name) { return QFile::encodeName(name); }

Fd openDirectory(const QString &path, const OpenOptions &options, Error *error)
{
    *error = {};
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    Fd current(retryOpenat(AT_FDCWD, "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QString walked = QStringLiteral("/");
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0;; ++i) {
        // This one test serves the open of "/" and the open at the end of each round. For "/a/b"
        // the loop comes here three times, for "/", "/a" and "/a/b", so the last folder is judged
        // like the others before it is returned.
        if (!current.valid()) {
            *error = failErrno(walked);
            return {};
        }
        if (options.passableBy) {
            struct stat st;
            if (::fstat(current.get(), &st) != 0) {
                *error = failErrno(walked);
                return {};
            }
            if (!options.passableBy->mayPass(st)) {
                *error = unreadable(walked);
                return {};
            }
        }
        if (i == components.size())
            return current;
        const QString &component = components.at(i);
        // The first component is joined to a bare slash, since appending to "/" would give "//a".
        walked = i == 0 ? QLatin1Char('/') + component : walked + QLatin1Char('/') + component;
        const QByteArray name = encode(component);
        int next = retryOpenat(current.get(), name.constData(), flags);
        if (next < 0 && errno == ENOENT && options.mayCreate) {
            // Judged where the folder above really is now, and made right
            // there: a folder swapped for a link meanwhile changes nothing.
            if (auto reason = options.mayCreate(current.get(), components.mid(i).join(QLatin1Char('/')))) {
                *error = refused(EACCES, walked, *reason);
                return {};
            }
            // Only a folder made by this very call is recorded. EEXIST means somebody else made
            // the name first: it is opened like any existing item, and removeMade() will not touch
            // it.
            if (::mkdirat(current.get(), name.constData(), 0755) == 0) {
                if (options.made)
                    options.made->emplace_back(Fd(::fcntl(current.get(), F_DUPFD_CLOEXEC, 0)), name);
            } else if (errno != EEXIST) {
                *error = failErrno(walked);
                return {};
            }
            next = retryOpenat(current.get(), name.constData(), flags);
        }
        current = Fd(next);
    }
}

Fd openDirectory(const QString &path, bool create, Error *error)
{
    OpenOptions options;
    // An empty optional is consent. With no check set at all, a missing folder fails with ENOENT.
    if (create)
        options.mayCreate = [](int, const QString &) { return std::optional<QString>(); };
    return openDirectory(path, options, error);
}

void removeMade(std::vector<std::pair<Fd, QByteArray>> *made)
{
    // Going from the back empties a parent of its made child before its own turn comes.
    // AT_REMOVEDIR fails on a folder that is not empty, and that result is ignored on purpose.
    while (!made->empty()) {
        const auto &[parent, name] = made->back();
        // A folder something was mounted on meanwhile is no longer the one made.
        struct stat st;
        if (parent.valid() && ::fstatat(parent.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && VolumeBounds::mayEnter(VolumeBounds::judgeTop(parent.get(), name.constData(), st)))
            ::unlinkat(parent.get(), name.constData(), AT_REMOVEDIR);
        made->pop_back();
    }
}

QString pathOf(int fd)
{
    QByteArray buffer(PATH_MAX + 1, '\0');
#ifdef __APPLE__
    if (::fcntl(fd, F_GETPATH, buffer.data()) != 0)
        return {};
    buffer.truncate(qstrlen(buffer.constData()));
#else
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(proc.constData(), buffer.data(), size_t(buffer.size()));
    // readlink() adds no terminator and cuts silently, so a result that fills the buffer may be
    // incomplete and is dropped.
    if (n <= 0 || n >= buffer.size())
        return {};
    buffer.truncate(n);
#endif
    if (!buffer.startsWith('/'))
        return {};
    // The name must still lead to this very item (not a deleted or moved one).
    struct stat byPath, byFd;
    if (::lstat(buffer.constData(), &byPath) != 0 || ::fstat(fd, &byFd) != 0 || !same(byPath, byFd))
        return {};
    return QFile::decodeName(buffer);
}

bool statAt(int dirFd, const QString &name, struct stat *st, bool followLink)
{
    return ::fstatat(dirFd, encode(name).constData(), st, followLink ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace FdWalk
