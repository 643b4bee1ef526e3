/*
 * Accepts clients on the event loop's thread and serves each on a thread of its own.
 * acceptPending() takes a connection through the caps, the peer check and the policy before a
 * worker runs serve(), which greets, reads one method line and, for "run", passes the JSON to
 * handleRun(). Slots, the active count and the worker list are shared between these threads, each
 * under its own mutex. An admitted connection gives back its slot and its active count at the end
 * of serve().
 */
#include "HelperService.h"

#include "Clock.h"
#include "PrivilegedOperations.h"
#include "SocketIO.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

namespace {

const QString kUnreadable = QStringLiteral("Auftrag nicht lesbar");
const QString kSkipped = QStringLiteral("Nicht ausgeführt (vorheriger Schritt fehlgeschlagen)");
const QByteArray kGreeting = QByteArrayLiteral("ready\n");
constexpr qsizetype kMaxMethodLine = 32;

QString errnoText(const char *what)
{
    // Reads errno, so call it straight after the failed call, before a close() can change the
    // value.
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

void systemLog(const QString &line)
{
    static std::once_flag opened;
    // Workers log from their own threads, so the first lines may come at the same time; call_once
    // opens the log for just one of them.
    std::call_once(opened, [] { ::openlog("QuorvelHelper", LOG_PID, LOG_DAEMON); });
    ::syslog(LOG_NOTICE, "%s", line.toUtf8().constData());
}

} // namespace

HelperService::HelperService(Config config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_clock(m_config.clock ? *m_config.clock : Clock::system())
    , m_requirement(PrivilegedHelperInfo::requirement(PrivilegedHelperInfo::appBundleID))
{
    if (!m_config.peerCheck)
        m_config.peerCheck = PeerCheck::forExecutable(m_config.clientExecutable);
    if (!m_config.log)
        m_config.log = systemLog;
    if (!m_config.policyFor) {
        const QString root = m_config.systemRoot;
        m_config.policyFor = [root](quint32 uid) { return HelperPolicy::forUser(uid, root); };
    }
    m_last = m_clock.monotonicMs();

    rlimit limit{};
    qint64 descriptors = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0)
        descriptors = limit.rlim_cur == RLIM_INFINITY ? qint64(1) << 20 : qint64(limit.rlim_cur);
    // With 1024 descriptors this is (1024 - 64) / 64 = 15, so a configured 32 becomes 15 and a
    // per-user 8 becomes 7. The lower bound of 1 still admits a client when the limit is tiny.
    const qint64 fit = (descriptors - reservedDescriptors) / descriptorsPerConnection;
    m_maxConnections = int(qBound<qint64>(1, fit, qint64(qMax(1, m_config.maxConnections))));
    // One user never holds more than half, so another always finds room.
    m_maxPerUser = qBound(1, m_config.maxConnectionsPerUser, qMax(1, m_maxConnections / 2));
    // Opened early, while descriptors are still to be had; acceptPending() gives it up when they
    // run out.
    m_spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

HelperService::~HelperService()
{
    // The order matters: with the listener gone no new worker can start, and the join then waits
    // for the running ones, which use this object's members until they return.
    closeListener();
    reapWorkers(true);
    if (m_spareFd >= 0)
        ::close(m_spareFd);
}

// --- listening -------------------------------------------------------------

bool HelperService::listen(QString *error)
{
    auto failWith = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QByteArray path = QFile::encodeName(m_config.socketPath);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // ">=" keeps one byte for the terminating NUL, which the zeroed addr already holds.
    if (path.isEmpty() || size_t(path.size()) >= sizeof(addr.sun_path))
        return failWith(QStringLiteral("socket path unusable: %1").arg(m_config.socketPath));
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));

    // A socket left behind by an earlier run goes; any other file stays and
    // stops us.
    struct stat st{};
    // lstat, not stat: a link at this path is seen as a link and refused, even if it leads to a
    // socket.
    if (::lstat(path.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return failWith(QStringLiteral("not a socket, left alone: %1").arg(m_config.socketPath));
        ::unlink(path.constData());
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return failWith(errnoText("socket"));
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr)) != 0) {
        const QString text = errnoText("bind");
        ::close(fd);
        return failWith(text);
    }
    // Anyone may knock; the peer check decides who gets in.
    ::chmod(path.constData(), 0666);
    if (::listen(fd, 16) != 0) {
        const QString text = errnoText("listen");
        ::close(fd);
        ::unlink(path.constData());
        return failWith(text);
    }
    // Set only for a socket file bound here. After a plain adopt() it stays false, so
    // closeListener() leaves the file of a descriptor handed in by others alone.
    m_ownsSocketFile = true;
    return adopt(fd, error);
}

bool HelperService::adopt(int listeningFd, QString *error)
{
    // Non-blocking is a must: acceptPending() accepts until nothing is waiting, and on a blocking
    // descriptor that last accept would stall the event loop and the idle timer with it.
    if (listeningFd < 0 || !SocketIO::setNonBlocking(listeningFd)) {
        if (error)
            *error = QStringLiteral("listening descriptor unusable");
        return false;
    }
    m_listenFd = listeningFd;
    m_notifier = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HelperService::acceptPending);
    start();
    return true;
}

void HelperService::closeListener()
{
    // The notifier goes before its descriptor is closed, or it would watch a number the system may
    // hand out again. Each step resets its own state, so a second call, as from the destructor
    // after an idle exit, finds nothing to do.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        delete m_notifier;
        m_notifier = nullptr;
    }
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
    if (m_ownsSocketFile) {
        ::unlink(QFile::encodeName(m_config.socketPath).constData());
        m_ownsSocketFile = false;
    }
}

void HelperService::acceptPending()
{
    for (;;) {
        // The accepted socket does not inherit the listener's non-blocking mode; serve() sets it.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if ((errno == EMFILE || errno == ENFILE) && m_spareFd >= 0) {
                // Out of descriptors: take the waiting connection with the spare
                // one and drop it, or it would wake us again at once, forever.
                ::close(m_spareFd);
                const int dropped = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                if (dropped >= 0)
                    ::close(dropped);
                m_spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                if (dropped >= 0)
                    continue;
            }
            break; // EAGAIN: nothing more waiting
        }
        const auto peer = PeerCheck::credentials(fd);
        if (!peer) {
            ::close(fd);
            continue;
        }
        // The cap comes before anything is read, from the socket or about the peer.
        if (!takeSlot(peer->uid)) {
            refuse(fd, *peer, QString());
            continue;
        }
        // A refused peer is told nothing, and it does not count as activity.
        std::optional<QString> why = m_config.peerCheck(*peer);
        // Made once per connection and copied into the worker, so the whole request is judged
        // under the same policy object.
        const auto policy = why ? std::nullopt : m_config.policyFor(peer->uid);
        if (!why && !policy)
            why = QStringLiteral("no policy for this user");
        if (why) {
            releaseSlot(peer->uid);
            refuse(fd, *peer, *why);
            continue;
        }
        {
            // Counted before the thread exists, so no idle check can fall between admission and
            // the worker's start. begin() would also move m_last, and then a mere "version" would
            // postpone the exit.
            std::lock_guard lock(m_idleMutex);
            ++m_active;
        }
        // Shared by the worker and its list entry; reapWorkers() reads it to find threads that can
        // be joined without a long wait.
        auto finished = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard lock(m_workersMutex);
        m_workers.push_back(Worker{std::thread([this, fd, uid = peer->uid, p = *policy, finished] {
                                       serve(fd, uid, p);
                                       finished->store(true);
                                   }),
                                   finished});
    }
    reapWorkers(false);
}

bool HelperService::takeSlot(quint32 uid)
{
    std::lock_guard lock(m_slotsMutex);
    // operator[] adds an entry of 0 for a new user. It is removed again on refusal, so refused
    // users do not pile up in the hash.
    int &mine = m_perUser[uid];
    if (m_connections >= m_maxConnections || mine >= m_maxPerUser) {
        if (mine == 0)
            m_perUser.remove(uid);
        return false;
    }
    ++mine;
    ++m_connections;
    return true;
}

void HelperService::releaseSlot(quint32 uid)
{
    std::lock_guard lock(m_slotsMutex);
    --m_connections;
    if (--m_perUser[uid] <= 0)
        m_perUser.remove(uid);
    // With a slot free again, the user's next refusal at the cap is worth a new log line.
    m_capLogged.remove(uid);
}

void HelperService::refuse(int fd, const PeerCredentials &peer, const QString &why)
{
    ::close(fd);
    // An empty reason stands for the cap. That case returns early once logged; the log sink itself
    // is called after the lock is released.
    if (why.isEmpty()) {
        // A flood is logged once, not once per connection.
        std::lock_guard lock(m_slotsMutex);
        if (m_capLogged.contains(peer.uid))
            return;
        m_capLogged.insert(peer.uid);
    }
    m_config.log(QStringLiteral("QuorvelHelper refused pid=%1 uid=%2: %3")
                     .arg(QString::number(peer.pid), QString::number(peer.uid),
                          why.isEmpty() ? QStringLiteral("too many connections") : why));
}

void HelperService::serve(int fd, quint32 uid, const HelperPolicy &policy)
{
    using namespace SocketIO;
    // One deadline spans the greeting, the method line and the payload, so a client sending byte
    // by byte gains no extra time.
    const Deadline deadline(m_config.requestTimeoutSeconds);
    QString error;
    QByteArray method;
    if (setNonBlocking(fd) && writeAll(fd, kGreeting, deadline, &error)
        && readLine(fd, kMaxMethodLine, &method, deadline, &error)) {
        if (method == "version") {
            // Asking for the version is no activity: it must not keep the helper.
            writeAll(fd, framed(version().toUtf8()), deadline, &error);
        } else if (method == "run") {
            QByteArray header;
            QByteArray payload;
            // The length is checked against the limit before any of the payload is read. A longer
            // one, like an unknown method, ends the connection without a reply.
            if (readExactly(fd, 4, &header, deadline, &error) && lengthFrom(header) <= PrivilegedHelperInfo::maxPayload
                && readExactly(fd, qsizetype(lengthFrom(header)), &payload, deadline, &error)) {
                const QByteArray reply = handleRun(payload, policy);
                // The operations are done; the client has its own time to fetch the reply.
                writeAll(fd, framed(reply), Deadline(m_config.requestTimeoutSeconds), &error);
            }
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    // Only after close(), so that a slot given back really means a free descriptor. end() comes
    // last and keeps the helper from idling out while the reply is still being sent.
    releaseSlot(uid);
    end();
}

void HelperService::reapWorkers(bool all)
{
    // Moved out under the lock and joined after it, so waiting for a slow worker does not hold
    // m_workersMutex.
    std::list<Worker> done;
    {
        std::lock_guard lock(m_workersMutex);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if (all || it->finished->load()) {
                done.push_back(std::move(*it));
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Worker &w : done) {
        if (w.thread.joinable())
            w.thread.join();
    }
}

// --- requests --------------------------------------------------------------

QByteArray HelperService::handleRun(const QByteArray &requestData, const HelperPolicy &policy)
{
    // Counts on top of the connection's own count, which covers direct calls without a connection.
    // Every return below needs its end().
    begin();
    PrivilegedResponse response;
    const auto request = PrivilegedRequest::fromJson(requestData);
    if (!request) {
        // Nothing runs, nothing is logged.
        response.results = {kUnreadable};
        end();
        return response.toJson();
    }

    bool skip = false;
    response.results.reserve(request->ops.size());
    // Each operation gets exactly one result, in request order. If the second of three fails with
    // stopOnError set, the results are nullopt, its reason and kSkipped, and the third is neither
    // run nor logged.
    for (const PrivilegedOp &op : request->ops) {
        if (skip) {
            response.results.append(kSkipped);
            continue;
        }
        bool kept = false;
        const std::optional<QString> failure =
            m_config.perform ? m_config.perform(op, policy) : PrivilegedOperations::perform(op, policy, &kept);
        // Taken before the append below, so the size is this operation's own index: 2 for the
        // third. A perform from the config has no `kept` to set, so nothing is noted for it.
        if (failure && kept)
            response.kept.append(response.results.size());
        m_config.log(QStringLiteral("QuorvelHelper uid=%1 %2 → %3")
                         .arg(QString::number(policy.uid()), op.description(),
                              failure ? *failure : QStringLiteral("OK")));
        if (failure)
            skip = request->stopOnError;
        response.results.append(failure);
    }
    // touch() before end(): the other way round, an idle check in between could see no active
    // request and a last activity from minutes ago, and ask to exit.
    touch();
    end();
    return response.toJson();
}

#include "moc_HelperService.cpp"
