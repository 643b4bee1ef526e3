#pragma once

#include "SelfUpdaterEngine.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class Clock;
class ClockTimer;
class QJSEngine;
class QQmlEngine;
class QQuickWindow;

// The app's own updates: background checks of its appcast feed on a daily
// schedule, automatic downloads when allowed, the beta channel, the update
// window, installing on quit and relaunching. Read by the menu command, the
// settings and the tray panel. Main thread only; the network and file work
// runs on worker threads and reports back here.
class SelfUpdater : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged FINAL)
    // Why this build can never check (no update address); empty when it can.
    Q_PROPERTY(QString unavailableReason READ unavailableReason NOTIFY canCheckChanged FINAL)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged FINAL)
    // Empty when the last check found no update.
    Q_PROPERTY(QString foundVersion READ foundVersionText NOTIFY resultChanged FINAL)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged FINAL)
    Q_PROPERTY(bool receivesBeta READ receivesBeta WRITE setReceivesBeta NOTIFY receivesBetaChanged FINAL)
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks NOTIFY revisionChanged FINAL)
    Q_PROPERTY(bool automaticallyInstalls READ automaticallyInstalls WRITE setAutomaticallyInstalls NOTIFY revisionChanged FINAL)
    // Invalid before the first check.
    Q_PROPERTY(QDateTime lastCheck READ lastCheckValue NOTIFY revisionChanged FINAL)
    // The update window.
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged FINAL)
    // The phase's raw value ("checking", "found" …), for the window.
    Q_PROPERTY(QString phaseName READ phaseName NOTIFY phaseChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY phaseChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY phaseChanged FINAL)
    Q_PROPERTY(QStringList buttons READ buttons NOTIFY phaseChanged FINAL)
    // 0…1 while loading; negative when the size is unknown.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged FINAL)
    Q_PROPERTY(bool hasReleaseNotes READ hasReleaseNotes NOTIFY phaseChanged FINAL)

public:
    enum class Phase { idle, checking, upToDate, found, downloading, ready, failed };
    Q_ENUM(Phase)

    // Tests make their own; the app and its windows use the one shared
    // instance (no default constructor, so QML asks create() for it).
    explicit SelfUpdater(QObject *parent);
    static SelfUpdater &shared();
    static SelfUpdater *create(QQmlEngine *, QJSEngine *);

    // "updateKanalBeta": true when missing or not a Boolean.
    static bool betaWanted();
    // Check interval of the schedule.
    static constexpr qint64 checkIntervalMs = 24LL * 3600 * 1000;
    // The first scheduled check waits at least this long after start.
    static constexpr qint64 firstCheckDelayMs = 60'000;

    // What the updater reaches outside itself. Tests replace it; empty members
    // fall back to the real ones.
    struct Environment
    {
        const Clock *clock = nullptr;
        std::function<void()> showWindow;
        std::function<void()> terminate; // a quit request through the quit policy
        // Replaces the process by `program` with `arguments`; returns only when that failed.
        std::function<void(const QString &program, const QStringList &arguments)> relaunch;
    };
    void setEnvironment(Environment environment);

    // Once at start-up; later calls do nothing.
    void start();

    bool canCheck() const { return m_canCheck; }
    QString unavailableReason() const { return m_unavailable.value_or(QString()); }
    bool isRunning() const { return m_isRunning; }
    std::optional<QString> foundVersion() const { return m_foundVersion; }
    QString foundVersionText() const { return m_foundVersion.value_or(QString()); }
    bool hasResult() const { return m_hasResult; }
    bool receivesBeta() const { return m_receivesBeta; }
    void setReceivesBeta(bool on);
    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool on);
    bool automaticallyInstalls() const;
    void setAutomaticallyInstalls(bool on);
    std::optional<QDateTime> lastCheck() const;
    QDateTime lastCheckValue() const { return lastCheck().value_or(QDateTime()); }

    Phase phase() const { return m_phase; }
    QString phaseName() const;
    QString title() const;
    QString message() const;
    QStringList buttons() const;
    double progress() const { return m_progress; }
    bool hasReleaseNotes() const;
    // Why the last check or download failed; none after one that succeeded.
    std::optional<QString> failure() const { return m_failure; }
    std::optional<SelfUpdate::Staged> staged() const { return m_staged; }

    // A check the user asked for: the window shows its course and result.
    Q_INVOKABLE void checkForUpdates();
    // A check of the schedule: the window opens only for an update found.
    void checkInBackground();
    // A button of the window, by its index in `buttons`.
    Q_INVOKABLE void press(int index);
    Q_INVOKABLE void openReleaseNotes();
    // The window was closed by the user.
    Q_INVOKABLE void windowClosed();

    // The app is ending: installs a prepared update and, when asked to,
    // relaunches the new version. True when an update was installed.
    bool finishOnQuit();
    // The app ends to remove itself: a prepared update is dropped, so that
    // the quit does not put a new version where the removal takes it away.
    void forgoForRemoval();

signals:
    void canCheckChanged();
    void isRunningChanged();
    void resultChanged();
    void receivesBetaChanged();
    void revisionChanged();
    void phaseChanged();
    void progressChanged();
    void closeWindowRequested();

private:
    const Clock &clock() const;
    void setPhase(Phase phase);
    void setBusy(bool busy);
    void showWindow();
    void closeWindow();
    void runCheck(bool byUser);
    void checked(const SelfUpdate::Check &result, bool byUser);
    void prepare(bool relaunch);
    void prepared(const std::optional<SelfUpdate::Staged> &staged, const QString &failure);
    void installNow();
    void scheduleNext(qint64 delayMs);
    void fail(const QString &reason, bool tell);

    Environment m_env;
    ClockTimer *m_schedule = nullptr;
    QPointer<QQuickWindow> m_window;
    bool m_canCheck = false;
    bool m_isRunning = false;
    bool m_busy = false;
    std::optional<QString> m_foundVersion;
    bool m_hasResult = false;
    bool m_receivesBeta = betaWanted();
    Phase m_phase = Phase::idle;
    double m_progress = -1;
    bool m_windowShown = false;
    bool m_relaunch = false;
    std::optional<SparkleItem> m_item;
    std::optional<SelfUpdate::Staged> m_staged;
    std::optional<InstalledApp> m_self;
    std::optional<QString> m_failure;
    std::optional<QString> m_unavailable;
};
