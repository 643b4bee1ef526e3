#pragma once

#include "CleanupCenter.h"
#include "CleanupPrefs.h"
#include "Defaults.h"
#include "DevLog.h"
#include "DeveloperActions.h"
#include "MaintenanceCenter.h"
#include "Pidfd.h"
#include "ProcessTable.h"
#include "RunningApplications.h"
#include "SavingsCenter.h"
#include "SystemStatus.h"
#include "SystemStatusLink.h"
#include "WaitingWork.h"

#include "fixtures/MacTree.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMetaEnum>
#include <QMutex>
#include <QRegularExpression>
#include <QTest>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent>

#include <csignal>
#include <memory>

// Browsers as the process list shows them: the applications among our own
// processes; quitting sends TERM through a pidfd and waits for them to go.
class ProcessBrowsers : public BrowserControl
{
public:
    QFuture<QList<Running>> running(const QStringList &bundleIDs) override
    {
        return QtConcurrent::run([bundleIDs] {
            QList<Running> out;
            for (const RunningApplications::Process &app : RunningApplications::applications()) {
                const Running r{app.bundleID, app.name};
                if (bundleIDs.contains(app.bundleID) && !out.contains(r))
                    out << r;
            }
            return out;
        });
    }
    QFuture<Quit> quit(const QList<Running> &browsers, double timeoutSeconds) override
    {
        ++quits;
        return QtConcurrent::run([browsers, timeoutSeconds] {
            QStringList ids;
            for (const Running &b : browsers)
                ids << b.bundleID;
            std::vector<std::unique_ptr<Pidfd>> held;
            for (const RunningApplications::Process &app : RunningApplications::applications()) {
                if (ids.contains(app.bundleID)) {
                    held.push_back(std::make_unique<Pidfd>(app.pid, ProcessTable::startTicks(app.pid).value_or(-1)));
                    held.back()->signal(SIGTERM);
                }
            }
            Quit q;
            bool allGone = true;
            for (const auto &p : held)
                allGone = p->isGone(int(timeoutSeconds * 1000)) && allGone;
            for (const Running &b : browsers)
                (allGone ? q.closed : q.left) << b.name;
            return q;
        });
    }
    int quits = 0;
};

// The chooser answers with what the test put in; it stays open until then.
class HeldChooser : public FolderChooser
{
public:
    QFuture<std::optional<QString>> choose(const Request &request) override
    {
        requests << request;
        promise = std::make_shared<QPromise<std::optional<QString>>>();
        promise->start();
        return promise->future();
    }
    void answer(const std::optional<QString> &folder)
    {
        promise->addResult(folder);
        promise->finish();
    }
    QList<Request> requests;
    std::shared_ptr<QPromise<std::optional<QString>>> promise;
};

// The removal run of the real engine, held at a gate when the test closes it.
struct RunGate
{
    QMutex mutex;
    QWaitCondition wake;
    bool closed = false;
    void pass()
    {
        QMutexLocker l(&mutex);
        while (closed)
            wake.wait(&mutex);
    }
    void set(bool c)
    {
        QMutexLocker l(&mutex);
        closed = c;
        wake.wakeAll();
    }
};

// The real cleanup engine and maintenance model on a Mac tree, the tools on
// a process of their own, everything on one manual clock.
struct ToolFixture
{
    using Phase = DevProcess::Phase;
    using A = DevProcess::Answer;

    MacTree tree;
    ManualClock clock;
    RunGate gate;
    // The progress callback of the last removal run, for reports that come late.
    CleanupRunner::Progress lastProgress;
    std::unique_ptr<SystemStatus> status;
    std::unique_ptr<CleanupCenter> cleanup;
    std::unique_ptr<MaintenanceCenter> maintenance;
    std::unique_ptr<DevProcess> process;
    std::unique_ptr<DeveloperActions> actions;
    ProcessBrowsers browsers;
    HeldChooser chooser;
    QList<SystemStatusLink::Changes> statusChanges;
    // The DNS flush: nothing = done, else the failure's message.
    std::optional<QString> dnsFailure;
    int dnsFlushes = 0;
    QList<qint64> ownHelpers;

    ToolFixture()
    {
        tree.activate();
        Defaults::resetShared();
        SystemStatusLink::setReceiver([this](SystemStatusLink::Changes c) { statusChanges << c; });
        CleanupCenter::Services services = CleanupCenter::Services::standard();
        services.run = [this](const QList<CleanupItem> &items, bool emptiesTrash, const CleanupRunner::Progress &p) {
            {
                QMutexLocker l(&gate.mutex);
                lastProgress = p;
            }
            gate.pass();
            return CleanupRunner::run(items, emptiesTrash, p);
        };
        cleanup = std::make_unique<CleanupCenter>(services, clock);
        SystemStatus::Readers readers;
        readers.memory = [] { return std::optional<MemoryStats>(); };
        readers.disk = [] { return std::optional<DiskStats>(); };
        readers.snapshots = [] { return QList<LocalSnapshot>(); };
        readers.spotlight = [] { return std::optional<QString>(); };
        status = std::make_unique<SystemStatus>(clock, readers);
        MaintenanceCenter::Environment env;
        env.clock = &clock;
        env.defaults = []() -> Defaults & { return Defaults::shared(); };
        env.status = [this]() -> SystemStatus & { return *status; };
        env.savings = []() -> SavingsCenter & { return SavingsCenter::shared(); };
        env.require = [this](const QList<PrivilegedOp> &, const QString &) -> std::optional<Privileged::Failure> {
            ++dnsFlushes;
            if (dnsFailure)
                return Privileged::Failure{*dnsFailure, false};
            return std::nullopt;
        };
        env.helperStatus = [] { return Privileged::HelperStatus::notRegistered; };
        env.runTool = Shell::run;
        env.announceFreeze = [](int) { return Async::done(); };
        env.hideFreeze = [] {};
        env.rewardsEnabled = [] { return false; };
        env.reward = [](const Reward &) {};
        maintenance = std::make_unique<MaintenanceCenter>(env);
        process = std::make_unique<DevProcess>(clock);
        DeveloperActions::Environment tools;
        tools.process = [this]() -> DevProcess & { return *process; };
        tools.cleanup = [this]() -> CleanupCenter & { return *cleanup; };
        tools.maintenance = [this]() -> MaintenanceCenter & { return *maintenance; };
        tools.clock = &clock;
        tools.browsers = &browsers;
        tools.chooser = &chooser;
        // The tools' own removal, with its progress kept for late reports.
        tools.removeCovered = [this](const QList<DevCacheCover::Finding> &covered, const QSet<QString> &safeNow,
                                     const DevCacheCover::Progress &p) {
            {
                QMutexLocker l(&gate.mutex);
                lastProgress = p;
            }
            return DevCacheCover::remove(covered, safeNow, p);
        };
        // Only the test's own children count as hanging helpers, whatever their age.
        tools.helpers = [this] {
            QList<DevProcesses::Helper> own;
            for (const DevProcesses::Helper &h : DevProcesses::fromProcessTable(0)) {
                if (ownHelpers.contains(h.pid))
                    own << h;
            }
            return own;
        };
        actions = std::make_unique<DeveloperActions>(tools);
    }
    ~ToolFixture()
    {
        gate.set(false);
        actions.reset();
        cleanup.reset();
        maintenance.reset();
        WaitingWork::pool().waitForDone();
        SystemStatusLink::setReceiver({});
        Defaults::resetShared();
    }

    // Lets the events and the manual clock run until `done` holds.
    bool drive(const std::function<bool()> &done, int timeoutMs = 120000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents();
            if (done())
                break;
            // Only work in progress waits on the clock; a question is answered by the test.
            if (clock.pendingTimers() > 0 && process->phase() != Phase::asking)
                clock.advanceMs(10);
            else
                QTest::qWait(1);
        }
        return true;
    }
    // Runs to the question or to the end.
    bool settle(const QFuture<void> &run)
    {
        return drive([&] { return run.isFinished() || process->phase() == Phase::asking; });
    }
    // Answers once the question is armed and runs to the end.
    bool answer(const QFuture<void> &run, A a)
    {
        clock.advanceMs(DevProcess::armingMs + 100);
        process->answer(a);
        return drive([&] { return run.isFinished(); });
    }

    // "title: state detail" per step.
    QStringList steps() const
    {
        static const QMetaEnum states = QMetaEnum::fromType<DevProcess::StepState>();
        QStringList out;
        for (const DevProcess::Step &s : process->steps()) {
            QString line = s.title + QStringLiteral(": ") + QLatin1String(states.valueToKey(int(s.state)));
            if (!s.detail.isEmpty())
                line += u' ' + s.detail;
            out << line;
        }
        return out;
    }
    QString outcome() const
    {
        const auto o = process->outcome();
        return o ? QLatin1String(QMetaEnum::fromType<DevProcess::Outcome>().valueToKey(int(*o))) : QString();
    }

    // The log's texts without their time stamps.
    static QStringList logTexts()
    {
        QFile f(DevLog::file());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        static const QRegularExpression stamp(QStringLiteral("^\\[[^\\]]*\\] "));
        QStringList out;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
            out << QString(line).remove(stamp);
        return out;
    }

    static qint64 saved() { return SavingsCenter::shared().total(); }
    int diskChanges() const
    {
        int n = 0;
        for (SystemStatusLink::Changes c : statusChanges)
            n += c.testFlag(SystemStatusLink::Change::disk) ? 1 : 0;
        return n;
    }
    // A file of `kib` KiB of real data below the home folder (sizes are counted on disk).
    QString file(const QString &homeRelative, int kib)
    {
        const QString path = tree.userPath(homeRelative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(kib * 1024, 'x'));
        return path;
    }
};
