#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class Clock;
class ClockTimer;

// What a bundle says about itself in its Info.plist. Property lists are read
// above this layer, so the reader is handed in.
struct BundleFacts
{
    QString bundleID;   // CFBundleIdentifier, may be empty
    QString name;       // display name, never empty for a bundle
    QString executable; // CFBundleExecutable, may be empty
};
using BundleReader = std::function<BundleFacts(const QString &bundlePath)>;

// One running process of this user. It is an application instance when its
// program lies directly in "<X>.app/Contents/MacOS/" (the program is the
// executable itself or, for an interpreter, the script it runs), or when it is
// the program of a desktop application made known by its desktop id (an
// address's opener). A process started by an instance of the same application
// is its helper, not another instance.
struct RunningApp
{
    qint64 pid = 0;
    qint64 startTicks = 0;  // with the pid, names this process and no later one
    QString executablePath; // physical path of the program
    QString bundlePath;     // "…/X.app", or the desktop file; empty when not an application
    QString bundleID;       // CFBundleIdentifier or the desktop id, may be empty
    QString name;
    QDateTime launchDate;

    bool isApplication() const { return !bundlePath.isEmpty(); }
    // No Linux desktop hides an application as a whole.
    bool isHidden() const { return false; }
    bool operator==(const RunningApp &) const = default;
};

// The running applications, as the workspace knows them. Listing may be called
// from any thread; observation (launched/terminated) runs on the thread the
// object lives on (the GUI thread).
class RunningApps : public QObject
{
    Q_OBJECT

public:
    // Every process of this user with a readable program, in process id order.
    virtual QList<RunningApp> processes() const = 0;
    QList<RunningApp> applications() const;
    QList<RunningApp> withBundleIdentifier(const QString &bundleID) const;

    // The ordinary quit request (SIGTERM), never a forced end. False when the
    // process had already gone or its pid now names another process.
    virtual bool terminate(const RunningApp &app) = 0;
    // The process has ended (also when it is only waiting to be reaped).
    virtual bool isTerminated(const RunningApp &app) const = 0;

    // While at least one observer holds it, launches and quits are reported.
    void beginObserving();
    void endObserving();
    bool isObserving() const { return m_observers > 0; }

signals:
    void launched(const RunningApp &app);
    void terminated(const RunningApp &app);

protected:
    virtual void observingChanged(bool on) = 0;
    // Emits the launches and quits between two lists of applications.
    void reportChanges(const QList<RunningApp> &before, const QList<RunningApp> &after);

private:
    int m_observers = 0;
};

// Desktop entries: where the program of a desktop id lives.
namespace DesktopEntries {
struct Entry
{
    QString file;    // the .desktop file
    QString program; // the Exec program, resolved through PATH and links
    QString name;    // Name=
};
// Looked up in $XDG_DATA_HOME/applications and $XDG_DATA_DIRS/*/applications.
std::optional<Entry> find(const QString &desktopId);
} // namespace DesktopEntries

// The Linux process list: /proc, pidfds, and the list compared once a second
// while observed.
class ProcRunningApps : public RunningApps
{
    Q_OBJECT

public:
    explicit ProcRunningApps(BundleReader reader, const Clock &clock);
    ~ProcRunningApps() override;

    QList<RunningApp> processes() const override;
    bool terminate(const RunningApp &app) override;
    bool isTerminated(const RunningApp &app) const override;

    // Lists the program of this desktop application ("firefox-esr.desktop")
    // from now on, with the desktop id as bundle identifier.
    void addDesktopApplication(const QString &desktopId);

    // "…/X.app" around a program that lies directly in its Contents/MacOS, or empty.
    static QString bundleOf(const QString &programPath);
    // The script an interpreter process runs, when that script's "#!" line
    // names the interpreter's own executable; else empty.
    static QString scriptOf(qint64 pid, const QString &executable, const QStringList &arguments);

protected:
    void observingChanged(bool on) override;

private:
    BundleFacts facts(const QString &bundlePath) const;
    void tick();

    BundleReader m_reader;
    const Clock &m_clock;
    ClockTimer *m_timer = nullptr;
    QList<RunningApp> m_last;
    mutable QMutex m_lock;
    mutable QHash<QString, QPair<qint64, BundleFacts>> m_facts; // bundle -> (Info.plist mtime, facts)
    // program -> (desktop id, entry); guarded by m_lock
    QHash<QString, QPair<QString, DesktopEntries::Entry>> m_desktop;
};

// A list the test sets; terminate() records and, unless `ignoresTerminate`,
// ends the instance at once. Emits like the real one through setApps().
class FakeRunningApps : public RunningApps
{
    Q_OBJECT

public:
    QList<RunningApp> processes() const override;
    bool terminate(const RunningApp &app) override;
    bool isTerminated(const RunningApp &app) const override;

    // Replaces the list; while observed, reports the difference.
    void setApps(const QList<RunningApp> &apps);
    QList<qint64> terminateRequests() const;
    QSet<QString> ignoresTerminate; // bundle identifiers that keep running

protected:
    void observingChanged(bool) override {}

private:
    mutable QMutex m_lock;
    QList<RunningApp> m_apps;
    QList<qint64> m_terminated;
};

