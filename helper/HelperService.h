#pragma once

// QuorvelHelper's service: listens on the helper socket, admits only the
// installed app running for an ordinary user, performs each request's
// operations under that user's policy, logs one line per performed operation,
// and asks to exit once it has been idle for a while.
//
// Idle rule: checks come 60 s after start and then every 30 s; the first check
// that finds more than 60 s since the last activity (a connection admitted, a
// request started, a request's operations finished) and no admitted
// connection still open asks to exit. So a request that runs for minutes keeps
// the helper alive until its reply is out.

#include "HelperPolicy.h"
#include "PeerCheck.h"
#include "PrivilegedWire.h"

#include <QObject>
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
    void serve(int fd, const HelperPolicy &policy);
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
};
