#include "MaintenanceCenter.h"

#include "Observed.h"

#include "Defaults.h"
#include "FreezeNotice.h"
#include "Paths.h"
#include "RewardCenter.h"
#include "Shell.h"
#include "SavingsCenter.h"
#include "SystemStatus.h"
#include "ToolHandle.h"
#include "WaitingWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>

#include <cmath>

// The running side: construction, the run-all pass, the common end of every
// job, the success glow, privileged calls and the log.

MaintenanceCenter &MaintenanceCenter::shared()
{
    static MaintenanceCenter *instance = [] {
        auto *center = new MaintenanceCenter;
        if (QCoreApplication *app = QCoreApplication::instance())
            center->moveToThread(app->thread());
        return center;
    }();
    return *instance;
}

MaintenanceCenter::MaintenanceCenter(QObject *parent) : MaintenanceCenter(Environment{}, parent) {}

MaintenanceCenter::MaintenanceCenter(Environment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment))
{
    Environment &e = m_env;
    if (!e.clock)
        e.clock = &Clock::system();
    if (!e.defaults)
        e.defaults = []() -> Defaults & { return Defaults::shared(); };
    if (!e.status)
        e.status = []() -> SystemStatus & { return SystemStatus::shared(); };
    if (!e.savings)
        e.savings = []() -> SavingsCenter & { return SavingsCenter::shared(); };
    if (!e.require)
        e.require = Privileged::require;
    if (!e.helperStatus)
        e.helperStatus = Privileged::helperStatus;
    if (!e.helperRefusal)
        e.helperRefusal = Privileged::helperRefusal;
    if (!e.runTool)
        e.runTool = Shell::run;
    if (!e.runGroupTool)
        e.runGroupTool = Shell::runGroup;
    if (!e.announceFreeze)
        e.announceFreeze = FreezeNotice::announce;
    if (!e.hideFreeze)
        e.hideFreeze = FreezeNotice::hide;
    if (!e.rewardsEnabled)
        e.rewardsEnabled = [] { return RewardCenter::isEnabled(); };
    if (!e.reward)
        e.reward = [](const Reward &r) { RewardCenter::shared().setCurrent(r); };
    if (!e.hasDataVolume)
        e.hasDataVolume = [] { return QFileInfo::exists(Paths::system(QStringLiteral("/System/Volumes/Data"))); };

    m_quickOverride = storedJobs(QStringLiteral("maintenanceQuickSelection"));
    m_thoroughOverride = storedJobs(QStringLiteral("maintenanceThoroughSelection"));
    const QVariant stored = defaults().value(QStringLiteral("maintenanceProfile"));
    m_profile = stored.typeId() == QMetaType::QString ? profileFromRaw(stored.toString()).value_or(Profile::thorough)
                                                        : Profile::thorough;
    m_customSelection = storedJobs(QStringLiteral("maintenanceCustomSelection")).value_or(defaultJobs(Profile::custom));
    refreshHelperStatus();
}

// The workers' questions read the environment: they end before the model goes.
MaintenanceCenter::~MaintenanceCenter()
{
    for (QFuture<HelperFacts> &asked : m_helperStatusAsked)
        asked.waitForFinished();
}

QFuture<void> MaintenanceCenter::refreshHelperStatus()
{
    const quint64 question = ++m_helperStatusQuestion;
    m_helperStatusAsked.removeIf([](const QFuture<HelperFacts> &f) { return f.isFinished(); });
    const QFuture<HelperFacts> asked = WaitingWork::run(
        [status = m_env.helperStatus, refusal = m_env.helperRefusal] { return HelperFacts{status(), refusal()}; });
    m_helperStatusAsked.append(asked);
    // A watcher owned by the model, not a continuation: the answer must never
    // be posted to a model that is already gone.
    auto applied = std::make_shared<QPromise<void>>();
    applied->start();
    auto *watcher = new QFutureWatcher<HelperFacts>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, applied, question] {
        watcher->deleteLater();
        const auto [status, refusal] = watcher->result();
        if (question == m_helperStatusQuestion && (m_helperStatus != status || m_helperRefusal != refusal)) {
            m_helperStatus = status;
            m_helperRefusal = refusal;
            emit helperStatusChanged();
            emit selectionChanged();
        }
        applied->finish();
    });
    watcher->setFuture(asked);
    return applied->future();
}

Defaults &MaintenanceCenter::defaults() const { return m_env.defaults(); }

SystemStatus &MaintenanceCenter::status() const { return m_env.status(); }

// ---- observable setters: each notifies only on a change

void MaintenanceCenter::setRunning(std::optional<Job> job)
{
    assignAndNotify(this, m_running, job, &MaintenanceCenter::runningChanged);
}

void MaintenanceCenter::setCancellable(std::optional<Job> job)
{
    assignAndNotify(this, m_cancellable, job, &MaintenanceCenter::cancellableChanged);
}

void MaintenanceCenter::setOutcome(Job job, const Outcome &outcome)
{
    if (m_outcomes.contains(job) && m_outcomes.value(job) == outcome)
        return;
    m_outcomes.insert(job, outcome);
    emit outcomesChanged();
}

void MaintenanceCenter::setQueue(const QList<Job> &queue, int index)
{
    assignAndNotify(this, m_queue, queue, &MaintenanceCenter::queueChanged);
    assignAndNotify(this, m_queueIndex, index, &MaintenanceCenter::queueChanged);
}

void MaintenanceCenter::setRunningAll(bool running)
{
    assignAndNotify(this, m_isRunningAll, running, &MaintenanceCenter::isRunningAllChanged);
}

void MaintenanceCenter::setCancelRequested(bool requested)
{
    // The pass reads it between jobs: the job that runs now, a disk check in
    // its countdown too, runs to its end, as the bar promises.
    assignAndNotify(this, m_cancelRequested, requested, &MaintenanceCenter::cancelRequestedChanged);
}

void MaintenanceCenter::setSummary(const std::optional<Summary> &summary)
{
    assignAndNotify(this, m_summary, summary, &MaintenanceCenter::summaryChanged);
}

void MaintenanceCenter::clearSummary() { setSummary(std::nullopt); }

void MaintenanceCenter::removeOutcome(Job job, const std::optional<Outcome> &shown)
{
    const auto it = m_outcomes.constFind(job);
    if (it == m_outcomes.constEnd() || (shown && *it != *shown))
        return;
    m_outcomes.remove(job);
    emit outcomesChanged();
}

// ---- the pass

QFuture<void> MaintenanceCenter::runAll(std::optional<QList<LocalSnapshot>> snapshots)
{
    const QList<Job> jobs = selectedJobs();
    if (jobs.isEmpty() || m_running || m_isRunningAll)
        return Async::done();
    m_passSnapshots = snapshots.value_or(status().snapshots());
    return runAllTask(jobs).future;
}

Async::Task<> MaintenanceCenter::runAllTask(QList<Job> jobs)
{
    setRunningAll(true);
    setCancelRequested(false);
    setSummary(std::nullopt);
    m_passResults.clear();
    setQueue(jobs, m_queueIndex);
    bool removed = false;
    for (Job j : jobs)
        removed = m_outcomes.remove(j) > 0 || removed;
    if (removed)
        emit outcomesChanged();

    QStringList raw;
    for (Job j : jobs)
        raw.append(rawValue(j));
    log(QStringLiteral("DURCHGANG ") + raw.join(QStringLiteral(", ")));

    Summary summary;
    for (int i = 0; i < jobs.size(); ++i) {
        // The stop is looked at between jobs only; a running job ends normally.
        if (m_cancelRequested) {
            summary.skipped = int(jobs.size()) - i;
            break;
        }
        setQueue(jobs, i);
        co_await Async::sleep(this, *m_env.clock, passPauseMs);
        // A stop during the pause comes before the job.
        if (m_cancelRequested) {
            summary.skipped = int(jobs.size()) - i;
            break;
        }
        auto job = perform(jobs.at(i));
        co_await Async::on(this, job);
        const auto it = m_outcomes.constFind(jobs.at(i));
        const PassResult result = it != m_outcomes.constEnd() && it->success ? PassResult::done
            : it != m_outcomes.constEnd() && it->cancelled                    ? PassResult::stopped
                                                                              : PassResult::failed;
        m_passResults.insert(jobs.at(i), result);
        ++(result == PassResult::done ? summary.done : result == PassResult::stopped ? summary.skipped : summary.failed);
        emit queueChanged();
    }

    setQueue({}, int(jobs.size()));
    setRunningAll(false);
    setSummary(summary);

    // Only a pass that did all its jobs is celebrated: a failed or stopped
    // job is never shown as done.
    if (summary.done >= 1 && summary.failed == 0 && summary.skipped == 0 && m_env.rewardsEnabled())
        m_env.reward(Reward::make(QStringLiteral("checkmark.seal.fill"), tr("Wartung abgeschlossen"),
                                  tr("%1 Aufgaben erledigt").arg(summary.done)));
}

QFuture<void> MaintenanceCenter::perform(Job job)
{
    switch (job) {
    case Job::memory: return freeMemory();
    case Job::dns: return flushDNS();
    case Job::launchServices: return rebuildLaunchServices();
    case Job::quickLook: return resetQuickLook();
    case Job::spotlight: return reindexSpotlight();
    case Job::verifyDisk: return verifyDisk();
    case Job::purgeable: {
        // A pass removes what its start covered; snapshots taken since were never shown.
        const QList<LocalSnapshot> confirmed = m_isRunningAll ? m_passSnapshots : status().snapshots();
        if (confirmed.isEmpty()) {
            finish(Job::purgeable, true,
                   tr("Keine lokalen Schnappschüsse – nichts zu tun. Den übrigen löschbaren Speicher gibt macOS selbst "
                      "frei."));
            return Async::done();
        }
        return freePurgeable(confirmed);
    }
    }
    return Async::done();
}

QFuture<void> MaintenanceCenter::start(Job job) { return perform(job); }

// ---- the end of every job

void MaintenanceCenter::finish(Job job, bool success, const QString &message)
{
    if (success) {
        defaults().setValue(lastRunKey(job), m_env.clock->now());
        emit lastRunChanged();
    }
    setOutcome(job, Outcome{job, success, message});
    // A password prompt may have come with the helper's approval.
    refreshHelperStatus();
    if (success && !m_isRunningAll)
        celebrateWhenDone(job);
    log((success ? QStringLiteral("OK    ") : QStringLiteral("FEHLER")) + QLatin1Char(' ') + rawValue(job)
        + QStringLiteral(": ") + message);
}

Async::Task<> MaintenanceCenter::celebrateWhenDone(Job job)
{
    // Polls while the job runs, then waits the glow's delay, in one wait:
    // clang 14 crashes optimising a polling loop followed by a second wait.
    for (bool busy = true; busy;) {
        busy = m_running == job;
        co_await Async::sleep(this, *m_env.clock, busy ? glowPollMs : glowDelayMs);
    }
    const auto it = m_outcomes.constFind(job);
    if (it == m_outcomes.constEnd() || !it->success || m_isRunningAll || !m_env.rewardsEnabled())
        co_return;
    m_env.reward(Reward::make(symbol(job), rewardTitle(job)));
}

QFuture<std::optional<Privileged::Failure>> MaintenanceCenter::admin(const QList<PrivilegedOp> &ops,
                                                                       const QString &prompt)
{
    // Blocks on the helper or the password dialog: never on this thread.
    return WaitingWork::run([require = m_env.require, ops, prompt] { return require(ops, prompt); });
}

// ---- the log

QString MaintenanceCenter::logFile() { return Paths::appLogs() + QStringLiteral("/Wartung.log"); }

QString MaintenanceCenter::logLine(const QDateTime &time, const QString &text, const QLocale &locale)
{
    // The numeric date with a four-digit year, the time with seconds and
    // without a zone.
    QString date = locale.dateFormat(QLocale::ShortFormat);
    if (!date.contains(QLatin1String("yyyy")))
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    QString clock = locale.timeFormat(QLocale::LongFormat);
    clock.remove(QLatin1Char('t'));
    clock = clock.simplified();
    return locale.toString(time, date + QStringLiteral(", ") + clock) + QLatin1Char(' ') + text + QLatin1Char('\n');
}

void MaintenanceCenter::log(const QString &text) const
{
    // Logging never fails a job: every error here is ignored.
    QDir().mkpath(Paths::appLogs());
    QFile f(logFile());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write(logLine(m_env.clock->now().toLocalTime(), text, QLocale()).toUtf8());
}

QString MaintenanceCenter::byteText(qint64 bytes, const QLocale &locale)
{
    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB"};
    if (std::llabs(bytes) < 1000)
        return tr("%1 Byte").arg(locale.toString(bytes));
    double value = double(bytes);
    int unit = -1;
    while (std::fabs(value) >= 1000.0 && unit < 4) {
        value /= 1000.0;
        ++unit;
    }
    // Kilobytes whole, megabytes with one decimal, larger units with two;
    // trailing zeros dropped.
    const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    QString number = locale.toString(value, 'f', decimals);
    if (decimals > 0) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(locale.decimalPoint()))
            number.chop(locale.decimalPoint().size());
    }
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}
