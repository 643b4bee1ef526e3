/*
 * Keeps a second process off a home by an flock on a file below it, and writes the holder's
 * process number into that file for the loser to report. Before the first lock makes any folder,
 * the home is looked over, and the standard folders missing then are recorded once the lock is
 * held. Failures other than a lock held elsewhere let the start go on without a lock.
 */
#include "SingleInstanceHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString folderOf(const QString &home) { return home + QStringLiteral("/Library/Application Support/Quorvel"); }

// A home that already holds something of Quorvel's was not met fresh: which of
// its folders Quorvel made is unknown then, and none is noted.
bool holdsQuorvel(const QString &home)
{
    for (const char *trace : {"/Library/Application Support/Quorvel", "/Library/Preferences/com.pelkam.Quorvel.plist",
                              "/Library/Caches/com.pelkam.Quorvel", "/Library/Logs/Quorvel",
                              "/.config/autostart/com.pelkam.Quorvel.desktop"}) {
        // exists() follows links and is false for a dangling one, which still counts as a trace.
        const QFileInfo fi(home + QLatin1String(trace));
        if (fi.exists() || fi.isSymLink())
            return true;
    }
    return false;
}

} // namespace

SingleInstanceHome::SingleInstanceHome(QString home) : m_home(std::move(home)) {}

SingleInstanceHome::~SingleInstanceHome()
{
    // Closing the descriptor releases the lock; the file stays on disk.
    if (m_fd >= 0)
        ::close(m_fd);
}

QString SingleInstanceHome::lockPath(const QString &home) { return folderOf(home) + QStringLiteral("/Quorvel.lock"); }

QString SingleInstanceHome::madeRecordPath(const QString &home)
{
    return folderOf(home) + QStringLiteral("/Angelegte Ordner");
}

const QStringList &SingleInstanceHome::standardFolders()
{
    // Children stand before their parents, so that whoever removes empty folders in this order can
    // empty "Library" before reaching it.
    static const QStringList folders{
        QStringLiteral("Library/Preferences"),      QStringLiteral("Library/Caches"),
        QStringLiteral("Library/Logs"),             QStringLiteral("Library/Application Support"),
        QStringLiteral("Library/HTTPStorages"),     QStringLiteral("Library/WebKit"),
        QStringLiteral("Library/Saved Application State"), QStringLiteral("Library"),
        QStringLiteral(".config/autostart"),        QStringLiteral(".config"),
    };
    return folders;
}

bool SingleInstanceHome::lock()
{
    if (m_fd >= 0)
        return true;
    // Looked at before the lock's own folder is made.
    QStringList missing;
    // mkpath() below creates one of the traces, so a later look would never find the home fresh.
    const bool fresh = !holdsQuorvel(m_home);
    if (fresh) {
        for (const QString &folder : standardFolders()) {
            if (!QFileInfo(m_home + QLatin1Char('/') + folder).isDir())
                missing << folder;
        }
    }
    const QString path = lockPath(m_home);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qWarning("SingleInstance: no folder for the home's lock (%s)", qUtf8Printable(path));
        // True without a descriptor: the app may run, but isLocked() stays false.
        return true;
    }
    // O_CLOEXEC drops the descriptor on exec, so neither a relaunched program nor a started helper
    // keeps the lock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qWarning("SingleInstance: the home's lock cannot be opened: %s", qUtf8Printable(qt_error_string(errno)));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, as the calls below may change errno.
        const int why = errno;
        if (why != EWOULDBLOCK) {
            // A file system without locks holds nobody back.
            qWarning("SingleInstance: the home cannot be locked: %s", qUtf8Printable(qt_error_string(why)));
            ::close(fd);
            return true;
        }
        char buffer[32] = {};
        const ssize_t got = ::pread(fd, buffer, sizeof buffer - 1, 0);
        // "4711\n" gives 4711. A holder that has locked but not yet written its number leaves the
        // file empty, which gives 0.
        m_holder = got > 0 ? QByteArray(buffer, int(got)).trimmed().toLongLong() : 0;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Emptied first, or a shorter number would keep digits of a longer old one: 87 over 4711 would
    // read as 87, then the rest.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) != pid.size())
        qWarning("SingleInstance: the home's lock does not name this process");
    m_holder = ::getpid();
    if (fresh)
        noteFoldersMadeHere(missing);
    return true;
}

void SingleInstanceHome::noteFoldersMadeHere(const QStringList &missing) const
{
    // Written only under the lock. In a home that had just Library and .config, it lists the other
    // eight folders, one per line; with none missing it is empty. QSaveFile puts the file in place
    // on commit(), so a failed write leaves no partial list.
    QSaveFile record(madeRecordPath(m_home));
    QByteArray text;
    for (const QString &folder : missing)
        text += folder.toUtf8() + '\n';
    if (!record.open(QIODevice::WriteOnly) || record.write(text) != text.size() || !record.commit())
        qWarning("SingleInstance: the folders of the first start are not noted: %s", qUtf8Printable(record.errorString()));
}
