#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

// The demo Mac's stand-in for the helper's socket unit, so that the
// privileged path runs there as it does on a real system. scripts/run asks
// for it (QUORVEL_DEMO_HELPER=1) on a system root of its own: the app listens
// on a socket in a short private folder (a socket address holds 107 bytes, a
// demo root may be longer) and, whenever a connection waits and no helper
// runs, starts the bundle's QuorvelHelper as its own user on the demo's root,
// handing it the listening socket as systemd does (LISTEN_FDS). The helper
// reaches only the stand-in tools under that root, exits when idle and is
// started again by the next connection; it ends with the app (parent-death
// signal). The privileged client is pointed at the socket and trusts only a
// listener this process made.
//
// Under the real root "/" nothing of this runs. An app running as root
// starts it as root, and it serves that app alone (--admit-starter): a
// helper with no right its starter lacks.
class DemoHelper
{
public:
    struct Options
    {
        QString systemRoot;
        QString helperExecutable;
        QString clientExecutable;
        // Where the socket's folder may go, in this order; the first whose
        // socket address fits is taken.
        QStringList folders;
    };

    // Sets the demo's helper up when the environment asks for it and points
    // the privileged client at it. The object keeps it running; nullptr when
    // there is nothing to run (not asked for, or the real root).
    static std::unique_ptr<DemoHelper> install();

    explicit DemoHelper(Options options);
    // Ends a running helper and removes the socket's folder.
    ~DemoHelper();
    DemoHelper(const DemoHelper &) = delete;
    DemoHelper &operator=(const DemoHelper &) = delete;

    // Listens and starts the thread that starts the helper. False with
    // *error set when no socket could be made.
    bool start(QString *error = nullptr);
    // The privileged client talks to this helper from now on.
    void useForPrivilegedCalls() const;

    QString socketPath() const { return m_socket; }
    // The running helper's process id, 0 while none runs.
    qint64 helperPid() const { return m_pid.load(); }
    // Helpers started so far.
    int starts() const { return m_starts.load(); }

private:
    void loop();
    qint64 spawn();
    void refusePending();

    Options m_options;
    QString m_folder;
    QString m_socket;
    int m_listenFd = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<qint64> m_pid{0};
    std::atomic<int> m_starts{0};
};
