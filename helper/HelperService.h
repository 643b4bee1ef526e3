#pragma once

// QuorvelHelper's service: listens on the helper socket, admits only the
// installed app running for an ordinary user, performs each request's
// operations under that user's policy, logs one line per performed operation,
// and asks to exit once it has been idle for a while.
//
// Idle rule: checks come 60 s after start and then every 30 s; the first check
// that finds more than 60 s since the last activity (a request started, a
// request's operations finished) and no admitted connection still open asks to
// exit. So a request that runs for minutes keeps the helper alive until its
// reply is out, while asking for the version postpones nothing.
//
// Connections are capped in all and per client user, and the cap leaves
// descriptors for the work: one user holding many silent connections cannot
// keep the helper from serving another.

#include "HelperPolicy.h"
#include "PeerCheck.h"
#include "PrivilegedWire.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class Clock;
class QSocketNotifier;
class QTimer;

class HelperService : public QObject
{
    Q_OBJECT
public:
    using Perform = std::function<std::optional<QString>(const PrivilegedOp &, const HelperPolicy &)>;
    using LogSink = std::function<void(const QString &line)>;
    using PolicyFactory = std::function<std::optional<HelperPolicy>(quint32 uid)>;

    struct Config
    {
        // Where to listen (ignored when a listening descriptor is handed in).
        QString socketPath = PrivilegedHelperInfo::socketPath;
        // The folder that stands for "/" for policy and operations.
        QString systemRoot = QStringLiteral("/");
        // The one client executable admitted.
        QString clientExecutable = PrivilegedHelperInfo::clientExecutable;
        // Everything below defaults to the real thing when left empty.
        Clock *clock = nullptr;
        PeerCheck::Check peerCheck;      // PeerCheck::forExecutable(clientExecutable)
        Perform perform;                 // PrivilegedOperations::perform
        LogSink log;                     // the system log
        PolicyFactory policyFor;         // HelperPolicy::forUser(uid, systemRoot)
        // How long an admitted client may take to send its request, and to
        // take the reply.
        double requestTimeoutSeconds = 30.0;
        // Connections served at once, in all and per client user. Lowered to
        // what the descriptor limit holds with a reserve for the work.
        int maxConnections = 32;
        int maxConnectionsPerUser = 8;
    };

    explicit HelperService(Config config, QObject *parent = nullptr);
    ~HelperService() override;

    // Binds `socketPath` (replacing a stale socket there, never another kind
    // of file), or adopts an already listening descriptor (socket activation),
    // then starts the idle schedule. False with *error set on failure.
    bool listen(QString *error = nullptr);
    bool adopt(int listeningFd, QString *error = nullptr);

    // Starts the idle schedule; listen()/adopt() call it.
    void start();

    // One "run" for a client under `policy`: request JSON in, reply JSON out.
    // Thread-safe; counts as a request in flight while it runs.
    QByteArray handleRun(const QByteArray &requestData, const HelperPolicy &policy);
    // The answer to "version".
    static QString version() { return PrivilegedHelperInfo::version; }

    // The signing requirement the platform would apply to clients; kept for
    // the record (the peer check stands in for it here).
    const QString &clientRequirement() const { return m_requirement; }

    // Runs the idle checks that are due by now. Returns true (and emits
    // idleExit once) when one of them found the helper idle.
    bool tick();
    // Milliseconds until the next idle check is due (0 when overdue).
    qint64 msUntilNextCheck() const;
    // Connections admitted and not yet closed, plus requests running in-process.
    int activeCount() const;
    // The caps in force (after fitting them to the descriptor limit).
    int connectionCap() const { return m_maxConnections; }
    int connectionCapPerUser() const { return m_maxPerUser; }

    // Descriptors kept out of reach of connections (listener, peer check, user
    // lookup, log), and what one connection may need with its work (a file
    // walk holds a few at any depth).
    static constexpr int reservedDescriptors = 64;
    static constexpr int descriptorsPerConnection = 64;

    static constexpr qint64 firstCheckMs = 60 * 1000;
    static constexpr qint64 checkIntervalMs = 30 * 1000;
    static constexpr qint64 idleLimitMs = 60 * 1000;

signals:
    void idleExit();

private:
    void touch();
    void begin();
    void end();
    void acceptPending();
    bool takeSlot(quint32 uid);
    void releaseSlot(quint32 uid);
    void refuse(int fd, const PeerCredentials &peer, const QString &why);
    void serve(int fd, quint32 uid, const HelperPolicy &policy);
    void reapWorkers(bool all);
    void armTimer();
    void closeListener();

    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    Config m_config;
    Clock &m_clock;
    QString m_requirement;

    int m_listenFd = -1;
    int m_spareFd = -1;      // given up to take a connection when out of descriptors
    bool m_ownsSocketFile = false;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_timer = nullptr;

    mutable std::mutex m_idleMutex;
    qint64 m_last = 0;        // monotonic ms of the last activity
    qint64 m_nextCheck = 0;   // monotonic ms of the next idle check
    int m_active = 0;
    bool m_started = false;
    bool m_exitRequested = false;

    std::mutex m_workersMutex;
    std::list<Worker> m_workers;

    int m_maxConnections = 1;
    int m_maxPerUser = 1;
    std::mutex m_slotsMutex;
    int m_connections = 0;
    QHash<quint32, int> m_perUser;
    QSet<quint32> m_capLogged; // users refused at the cap since their last slot came free
};
