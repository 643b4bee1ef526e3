/*
 * Runs real child processes out of fixture bundles and checks what the process list, the launch
 * and quit signals and the app launcher make of them. A test builds a bundle with app(), puts a
 * program into it with makeExecutable() or copyExecutable(), and runs it with start() or
 * startScript(), which hand back the pid that the assertions look for. The ProcRunningApps under
 * test learns about bundles through readFixture and takes its time from the system clock or, for
 * observation, from a manual one. Started processes and the tree they run from are shared through
 * two members, and the processes have to go first. Two tests use the fakes alone and start
 * nothing.
 */
#include "AppLauncher.h"
#include "ChildGroup.h"
#include "Clock.h"
#include "MacTree.h"
#include "ProcessTable.h"
#include "RunningApps.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

namespace {

// Identifiers of this test run only: other tests may run bundles at the same time.
QString id(const char *name)
{
    // The pid of the test program is part of the identifier: in process 4711, id("elf") gives
    // com.example.4711.elf. Two runs alive at the same time therefore ask for different bundles.
    return QStringLiteral("com.example.%1.%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(name));
}

// The Info.plist reading lives above this layer; the tests read the
// fixture's XML directly.
BundleFacts readFixture(const QString &bundle)
{
    // The signature is the one ProcRunningApps and ProcessAppLauncher take for their bundle
    // reader, so the tests pass this function in by name.
    QFile f(bundle + QStringLiteral("/Contents/Info.plist"));
    // A folder without a readable plist yields empty facts and no failed test: the reader may be
    // asked about paths that are no bundle.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString xml = QString::fromUtf8(f.readAll());
    // Takes the text of the string element that follows the key with nothing but white space
    // between. A key that is absent gives no match, and captured(1) is then a null string.
    auto value = [&](const char *key) {
        const QRegularExpression re(QStringLiteral("<key>%1</key>\\s*<string>([^<]*)</string>").arg(QLatin1String(key)));
        return re.match(xml).captured(1);
    };
    // The braces fill the facts by position: identifier, name, executable. A changed member order
    // would swap them without a compile error, as they are all strings.
    return {value("CFBundleIdentifier"), value("CFBundleName"), value("CFBundleExecutable")};
}

// Puts a script or raw bytes at a path as a file its owner may run. A QVERIFY that fails in a
// helper leaves the helper alone: the test counts as failed, but its caller goes on.
void makeExecutable(const QString &path, const QByteArray &content)
{
    // The file may exist already or not, so the result is ignored. A new file also avoids writing
    // into a program that still runs, which Linux refuses.
    QFile::remove(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing flushes the content and gives up the write access; the kernel will not execute a
    // program file that somebody still holds open for writing.
    f.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Copies the program and does not link it: for a process started through a symbolic link the
// kernel names the link's target, and the process would no longer seem to run from the bundle.
void copyExecutable(const QString &from, const QString &to)
{
    // QFile::copy() does not overwrite, so whatever is at the target has to go first.
    QFile::remove(to);
    QVERIFY(QFile::copy(from, to));
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A script that ends on TERM (or ignores it) and otherwise runs until killed.
// It says "ready" once its trap is set: a TERM before that would end it.
QByteArray waitingScript(bool ignoresTerm)
{
    // The shell runs a trap after its current foreground command has ended. With naps of 0.05
    // seconds a TERM is answered within about that time; one long sleep would delay the exit by
    // its whole length.
    return QByteArray("#!/bin/sh\n") + (ignoresTerm ? "trap '' TERM\n" : "trap 'exit 0' TERM\n")
           + "echo ready\nwhile :; do sleep 0.05; done\n";
}

// Waits until `p` has printed the line "ready"; false when it ended first.
bool waitReady(QProcess &p)
{
    // The output may arrive in pieces such as "rea" and "dy\n", so it is collected before it is
    // compared. The line breaks in both patterns make sure that a whole line matches, be it the
    // first or a later one.
    QByteArray out;
    while (!out.startsWith("ready\n") && !out.contains("\nready\n")) {
        // Bounded only against a child that hangs silently.
        if (!p.waitForReadyRead(120000))
            return false;
        out += p.readAllStandardOutput();
    }
    return true;
}

// A program of the test in a process group of its own: what it starts in
// turn (the script's helper copy) ends with it, also when the test is killed.
struct Started
{
    // Owned here, so the process object goes with the last shared pointer to its Started. Clearing
    // m_started relies on that to end the programs.
    std::unique_ptr<ChildGroup::ChildProcess> process = std::make_unique<ChildGroup::ChildProcess>();
};

// A process that has not ended (a zombie has).
bool isAlive(qint64 pid)
{
    // The entry in /proc disappears once an ended process has been reaped; a failed open therefore
    // counts as ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The command name stands in parentheses and may itself contain blanks and parentheses. In "42
    // (a) b) Z 1" the last ")" is the one before " Z", and two characters further on is the state
    // letter, here Z for a zombie.
    const QByteArray line = stat.readAll();
    return !line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
}

} // namespace

// QTest calls init() and cleanup() around each test function, and around each row of a data-driven
// one, so no test meets the bundles or programs of another.
class TestRunningApps : public QObject
{
    Q_OBJECT

private:
    // Holds the bundles, fake tools and records of the current test. It has to outlive the
    // programs in m_started, which run from its files.
    std::unique_ptr<MacTree> m_tree;
    // In starting order; tests reach their processes through first() and last(). Shared pointers,
    // because a Started holds a unique_ptr and cannot be copied into the list.
    QList<std::shared_ptr<Started>> m_started;

    // Returns the pid, or -1 when the program did not start. A failed one is not added to the
    // list: its object ends with the local pointer, and last() still means the latest program that
    // did start.
    qint64 start(const QString &program, const QStringList &args = {})
    {
        auto s = std::make_shared<Started>();
        s->process->start(program, args);
        if (!s->process->waitForStarted(60000))
            return -1;
        m_started << s;
        return s->process->processId();
    }
    // A waiting script, once it has set its trap.
    qint64 startScript(const QString &program)
    {
        // The pid is tested first. After a failed start, last() would be an earlier program, or
        // the list would be empty, so waitReady() must not be reached then.
        const qint64 pid = start(program);
        return pid > 0 && waitReady(*m_started.last()->process) ? pid : -1;
    }

    // Gives the bundle's real path on disk, to which tests append Contents/MacOS and the same name
    // to reach its program. The parameter hides the free function id() inside this method.
    QString app(const QString &name, const QString &id)
    {
        return m_tree->makeApp(QStringLiteral("/Applications/%1.app").arg(name), id, QStringLiteral("1.0"));
    }

private slots:
    void init()
    {
        m_tree = std::make_unique<MacTree>();
        QVERIFY(m_tree->isValid());
    }
    void cleanup()
    {
        // Programs before their files: the started processes are ended while the tree they were
        // launched from still exists.
        m_started.clear();
        m_tree.reset();
    }

    // Runs an ELF program, a script, a viewer of that script, a program below the MacOS folder and
    // a script with a helper, then checks which of them count as the application of a bundle.
    void instancesAreProgramsOrScriptsOfBundles()
    {
        ProcRunningApps apps(readFixture, Clock::system());
        const QString elf = app(QStringLiteral("Elf"), id("elf"));
        // Any program that stays alive will do. It becomes the bundle's application by its place
        // and name, which agree with the bundle's executable.
        copyExecutable(QStringLiteral("/bin/sleep"), elf + QStringLiteral("/Contents/MacOS/Elf"));
        const QString script = app(QStringLiteral("Script"), id("script"));
        const QString scriptExe = script + QStringLiteral("/Contents/MacOS/Script");
        makeExecutable(scriptExe, waitingScript(false));
        // A program one folder further down is no application of the bundle.
        const QString deep = app(QStringLiteral("Deep"), id("deep"));
        // The file name is the one the bundle would expect; the extra folder is the sole
        // difference from a real application.
        QDir().mkpath(deep + QStringLiteral("/Contents/MacOS/bin"));
        copyExecutable(QStringLiteral("/bin/sleep"), deep + QStringLiteral("/Contents/MacOS/bin/Deep"));
        // A script that starts a second copy of itself: the copy is its helper.
        const QString parent = app(QStringLiteral("Parent"), id("parent"));
        // The first run finds HELPER unset and starts its own file again with HELPER=1. That copy
        // finds it set and starts no further one, so there is exactly one helper and no endless
        // chain.
        makeExecutable(parent + QStringLiteral("/Contents/MacOS/Parent"),
                       "#!/bin/sh\nif [ -z \"$HELPER\" ]; then HELPER=1 \"$0\" & fi\n"
                       "trap 'exit 0' TERM\necho ready\nwhile :; do sleep 0.05; done\n");

        // Together with the time taken after the last start, this brackets the launch date that is
        // checked further down.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const qint64 elfPid = start(elf + QStringLiteral("/Contents/MacOS/Elf"), {QStringLiteral("30")});
        const qint64 scriptPid = startScript(scriptExe);
        // The script named by a program that does not interpret it (an editor, a viewer).
        const qint64 viewerPid = start(QStringLiteral("/usr/bin/tail"), {QStringLiteral("-f"), scriptExe});
        const qint64 deepPid = start(deep + QStringLiteral("/Contents/MacOS/bin/Deep"), {QStringLiteral("30")});
        const qint64 parentPid = startScript(parent + QStringLiteral("/Contents/MacOS/Parent"));
        const QDateTime after = QDateTime::currentDateTimeUtc();
        QVERIFY(elfPid > 0 && scriptPid > 0 && viewerPid > 0 && deepPid > 0 && parentPid > 0);

        // The helper shows once it has started. Known by its environment: a
        // child the parent forks for its sleep looks like the script too until
        // it runs sleep, and then it is gone again.
        auto isHelper = [](qint64 pid) {
            // Entries in environ are separated by zero bytes. Comparing whole entries keeps
            // HELPER=12 or MYHELPER=1 from matching.
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            return environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains("HELPER=1");
        };
        qint64 helperPid = 0;
        auto helperRuns = [&] {
            const QList<RunningApp> now = apps.processes();
            // Besides answering yes or no, the search leaves the pid in helperPid, which is needed
            // at the end to see the helper go. The cheap tests on pid and path come first, so
            // environ is read for few processes.
            return std::any_of(now.cbegin(), now.cend(), [&](const RunningApp &p) {
                const bool helper = p.pid != parentPid
                                    && p.executablePath.endsWith(QLatin1String("Parent.app/Contents/MacOS/Parent"))
                                    && isHelper(p.pid);
                if (helper)
                    helperPid = p.pid;
                return helper;
            });
        };
        // The script starts its helper in the background, so the helper may show up later than the
        // parent's "ready"; hence the polling.
        QTRY_VERIFY_WITH_TIMEOUT(helperRuns(), 120000);
        // One snapshot, taken once all processes are known to run, serves the checks by pid below.
        const QList<RunningApp> all = apps.processes();
        // An unknown pid gives a default RunningApp, so callers have to compare the pid before
        // they trust a negative answer.
        auto byPid = [&](qint64 pid) {
            for (const RunningApp &p : all)
                if (p.pid == pid)
                    return p;
            return RunningApp{};
        };

        const RunningApp e = byPid(elfPid);
        QCOMPARE(e.bundlePath, elf);
        QCOMPARE(e.bundleID, id("elf"));
        QCOMPARE(e.name, QStringLiteral("Elf"));
        QCOMPARE(e.executablePath, elf + QStringLiteral("/Contents/MacOS/Elf"));
        // The pid and the start ticks together identify a process; the pid alone may be given out
        // again later.
        QCOMPARE(e.startTicks, *ProcessTable::startTicks(elfPid));
        // Two seconds of slack on either side allow for a launch date that is coarser than the
        // millisecond times around it.
        QVERIFY2(e.launchDate >= before.addSecs(-2) && e.launchDate <= after.addSecs(2),
                 qPrintable(e.launchDate.toString(Qt::ISODateWithMs)));
        QVERIFY(!e.isHidden());

        const RunningApp s = byPid(scriptPid);
        QCOMPARE(s.bundleID, id("script"));
        QCOMPARE(s.executablePath, scriptExe);

        // Found first, then judged: without the pid check, a process missing from the list could
        // pass as "no application".
        QVERIFY(byPid(viewerPid).pid == viewerPid);
        QVERIFY(!byPid(viewerPid).isApplication());
        QVERIFY(byPid(deepPid).pid == deepPid);
        QVERIFY(!byPid(deepPid).isApplication());

        // Two processes run the same script file here, and the identifier must give the parent and
        // not its helper.
        QCOMPARE(apps.withBundleIdentifier(id("parent")).size(), 1);
        QCOMPARE(apps.withBundleIdentifier(id("parent")).first().pid, parentPid);
        QCOMPARE(apps.withBundleIdentifier(id("script")).size(), 1);
        // An empty identifier must not act as a match for the processes that belong to no bundle.
        QVERIFY(apps.withBundleIdentifier(QString()).isEmpty());

        // The helper the script started itself ends with the test's programs.
        m_started.clear();
        // The helper is no child of the test, so it cannot be waited for and is polled instead. A
        // zombie counts as ended, since someone else does the reaping.
        QTRY_VERIFY_WITH_TIMEOUT(!isAlive(helperPid), 60000);
    }

    // Two Mac trees on one machine (two test runs, a demo beside a real
    // root): a bundle of the other tree is a plain process here.
    void bundlesOfAnotherMacTreeArePlainProcesses()
    {
        m_tree->activate();
        ProcRunningApps apps(readFixture, Clock::system());
        const QString mine = app(QStringLiteral("Google Chrome"), id("chrome"));
        copyExecutable(QStringLiteral("/bin/sleep"), mine + QStringLiteral("/Contents/MacOS/Google Chrome"));
        QTemporaryDir other;
        QVERIFY(other.isValid());
        const QString theirs = other.path() + QStringLiteral("/Applications/Google Chrome.app");
        QVERIFY(QDir().mkpath(theirs));
        // The trailing "/." copies the content into the folder just made; without it the bundle
        // would land one level deeper. The -a keeps the mode, so the copy stays executable and
        // carries the same identifier.
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), mine + QStringLiteral("/."), theirs}), 0);

        const qint64 minePid = start(mine + QStringLiteral("/Contents/MacOS/Google Chrome"), {QStringLiteral("30")});
        const qint64 theirPid = start(theirs + QStringLiteral("/Contents/MacOS/Google Chrome"), {QStringLiteral("30")});
        QVERIFY(minePid > 0 && theirPid > 0);
        auto seen = [&](qint64 pid) {
            const QList<RunningApp> now = apps.processes();
            return std::any_of(now.cbegin(), now.cend(), [pid](const RunningApp &p) { return p.pid == pid; });
        };
        // Both have to be listed before the count is taken. If the foreign one had not shown up
        // yet, a result of one match would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(seen(minePid) && seen(theirPid), 120000);

        const QList<RunningApp> chromes = apps.withBundleIdentifier(id("chrome"));
        QCOMPARE(chromes.size(), 1);
        QCOMPARE(chromes.first().pid, minePid);
        for (const RunningApp &p : apps.processes())
            if (p.pid == theirPid)
                QVERIFY(!p.isApplication());
    }

    // Uses one script that ends on TERM and one that ignores it. The first in m_started is the one
    // that quits, the last the one that stays.
    void terminateAsksOnceAndNeverReachesAnotherProcess()
    {
        ProcRunningApps apps(readFixture, Clock::system());
        const QString quits = app(QStringLiteral("Quits"), id("quits"));
        makeExecutable(quits + QStringLiteral("/Contents/MacOS/Quits"), waitingScript(false));
        const QString stays = app(QStringLiteral("Stays"), id("stays"));
        makeExecutable(stays + QStringLiteral("/Contents/MacOS/Stays"), waitingScript(true));
        const qint64 quitsPid = startScript(quits + QStringLiteral("/Contents/MacOS/Quits"));
        const qint64 staysPid = startScript(stays + QStringLiteral("/Contents/MacOS/Stays"));
        QVERIFY(quitsPid > 0 && staysPid > 0);
        QProcess *staysProcess = m_started.last()->process.get();

        // The process as found, but with another start time: a later process on a reused pid.
        RunningApp reused = apps.withBundleIdentifier(id("stays")).value(0);
        // value(0) gives a default entry when the search found nothing, so that case fails here as
        // a wrong pid and not as an index out of range.
        QCOMPARE(reused.pid, staysPid);
        // One tick more is enough to make it a different process: the pid is alive, yet the entry
        // counts as terminated and a request to it is refused.
        reused.startTicks += 1;
        QVERIFY(apps.isTerminated(reused));
        QVERIFY(!apps.terminate(reused));

        const RunningApp q = apps.withBundleIdentifier(id("quits")).value(0);
        QCOMPARE(q.pid, quitsPid);
        QVERIFY(!apps.isTerminated(q));
        QVERIFY(apps.terminate(q));
        QVERIFY(m_started.first()->process->waitForFinished(120000));
        // The script's trap ran and called exit 0. A process killed by a signal would be reported
        // as CrashExit.
        QCOMPARE(m_started.first()->process->exitStatus(), QProcess::NormalExit);
        QVERIFY(apps.isTerminated(q));
        QVERIFY(!apps.terminate(q));

        // A program that ignores the request keeps running: it is never forced.
        const RunningApp s = apps.withBundleIdentifier(id("stays")).value(0);
        QVERIFY(apps.terminate(s));
        // The wait is meant to time out. 300 ms cover about six naps of the script, time enough
        // for a TERM to take effect if it were not ignored.
        QVERIFY(!staysProcess->waitForFinished(300));
        QVERIFY(!apps.isTerminated(s));
    }

    // Real programs under a manual clock: the script runs in real time, but the list is compared
    // when the test advances the clock, which makes the moment of each signal exact.
    void launchesAndQuitsWhileObserved()
    {
        ManualClock clock;
        ProcRunningApps apps(readFixture, clock);
        const QString a = app(QStringLiteral("Watched"), id("watched"));
        makeExecutable(a + QStringLiteral("/Contents/MacOS/Watched"), waitingScript(false));
        // Only this test's application: other tests start theirs meanwhile.
        QList<RunningApp> launched;
        QList<RunningApp> terminated;
        connect(&apps, &RunningApps::launched, this, [&](const RunningApp &r) {
            if (r.bundleID == id("watched"))
                launched << r;
        });
        connect(&apps, &RunningApps::terminated, this, [&](const RunningApp &r) {
            if (r.bundleID == id("watched"))
                terminated << r;
        });

        // Called twice to stand for two observers; each call needs its own endObserving() below.
        apps.beginObserving();
        apps.beginObserving();
        const qint64 pid = startScript(a + QStringLiteral("/Contents/MacOS/Watched"));
        QVERIFY(pid > 0);
        // Fixes the interval at one second: nothing is reported at 999 ms, and the launch is
        // reported at 1000 ms.
        clock.advanceMs(999);
        QCOMPARE(launched.size(), 0);
        clock.advanceMs(1);
        QCOMPARE(launched.size(), 1);
        QCOMPARE(launched.first().pid, pid);
        QCOMPARE(launched.first().bundleID, id("watched"));
        // Three further rounds must not report the same process again.
        clock.advanceMs(3000);
        QCOMPARE(launched.size(), 1);

        m_started.last()->process->terminate();
        // The script has to be gone in real time before the clock moves, or the next round might
        // still find it.
        QVERIFY(m_started.last()->process->waitForFinished(120000));
        clock.advanceMs(1000);
        QCOMPARE(terminated.size(), 1);
        QCOMPARE(terminated.first().pid, pid);

        // Observation ends with the last observer; its timer goes with it.
        apps.endObserving();
        // Two observers share a single timer, and it survives as long as one of them is left.
        QCOMPARE(clock.pendingTimers(), 1);
        apps.endObserving();
        QCOMPARE(clock.pendingTimers(), 0);
        // A launch after the last observer left: five seconds pass and the count stays at 1.
        QVERIFY(start(a + QStringLiteral("/Contents/MacOS/Watched")) > 0);
        clock.advanceMs(5000);
        QCOMPARE(launched.size(), 1);
    }

    void fakeReportsLikeTheProcessList()
    {
        FakeRunningApps apps;
        // Filled by position: pid, start ticks, program, bundle path, identifier, name and an
        // empty launch date.
        const RunningApp a{10, 1, QStringLiteral("/A.app/Contents/MacOS/A"), QStringLiteral("/A.app"), QStringLiteral("a"),
                           QStringLiteral("A"), {}};
        const RunningApp b{11, 1, QStringLiteral("/B.app/Contents/MacOS/B"), QStringLiteral("/B.app"), QStringLiteral("b"),
                           QStringLiteral("B"), {}};
        QSignalSpy launched(&apps, &RunningApps::launched);
        QSignalSpy terminated(&apps, &RunningApps::terminated);
        // Set before anyone observes, so no signal is sent. The next setApps() repeats this entry
        // and adds one, and the new one alone is reported.
        apps.setApps({a});
        QCOMPARE(launched.size(), 0);
        apps.beginObserving();
        apps.setApps({a, b});
        QCOMPARE(launched.size(), 1);
        // Keyed by bundle identifier. The request to such an app is still accepted and recorded,
        // but the app stays in the list and no signal follows.
        apps.ignoresTerminate.insert(QStringLiteral("b"));
        QVERIFY(apps.terminate(b));
        QVERIFY(!apps.isTerminated(b));
        QVERIFY(apps.terminate(a));
        QVERIFY(apps.isTerminated(a));
        QCOMPARE(terminated.size(), 1);
        // The requests keep their order and include the ignored one: 11 first, then 10.
        QCOMPARE(apps.terminateRequests(), (QList<qint64>{11, 10}));
    }

    void desktopApplicationsByTheirProgram()
    {
        m_tree->activate();
        const QString data = m_tree->path(QStringLiteral("/xdg"));
        QDir().mkpath(data + QStringLiteral("/applications"));
        const QString program = m_tree->path(QStringLiteral("/opt/browser/fake-browser"));
        QDir().mkpath(QFileInfo(program).path());
        copyExecutable(QStringLiteral("/bin/sleep"), program);
        // The Exec line makes the reader skip env and its assignment, undo the quotes and drop the
        // %u before it has the program. The second group has a Name and Exec of its own, which
        // must not replace those of the entry.
        m_tree->writeFile(QStringLiteral("/xdg/applications/fake-browser.desktop"),
                          "[Desktop Entry]\nName=Fake Browser\nExec=env MOZ=1 \"" + program.toUtf8()
                              + "\" %u\n[Desktop Action new]\nName=Neues Fenster\nExec=other\n");
        m_tree->fakeTool(QStringLiteral("/usr/bin/xdg-mime"), "fake-browser.desktop\n");
        const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.toUtf8());
        // The environment belongs to the whole test program, so it is put back however the test
        // ends. A variable that was unset comes back empty, which the XDG rules treat alike.
        auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", oldHome); });

        ProcRunningApps apps(readFixture, Clock::system());
        ProcessAppLauncher launcher(readFixture, &apps);
        const qint64 pid = start(program, {QStringLiteral("30")});
        QVERIFY(pid > 0);
        // The program already runs but is unknown under this name. The launcher was given apps,
        // and its opener() call below is what makes the identifier match.
        QVERIFY(apps.withBundleIdentifier(QStringLiteral("fake-browser.desktop")).isEmpty());

        // The upper-case scheme has to reach the tool in lower case, as the recorded arguments
        // show.
        QCOMPARE(launcher.opener(QUrl(QStringLiteral("HTTPS://example.com/x.dmg"))),
                 std::optional<QString>(QStringLiteral("fake-browser.desktop")));
        QCOMPARE(m_tree->calls(QStringLiteral("/usr/bin/xdg-mime")),
                 (QList<QStringList>{{QStringLiteral("query"), QStringLiteral("default"),
                                      QStringLiteral("x-scheme-handler/https")}}));
        const QList<RunningApp> browser = apps.withBundleIdentifier(QStringLiteral("fake-browser.desktop"));
        QCOMPARE(browser.size(), 1);
        QCOMPARE(browser.first().pid, pid);
        QCOMPARE(browser.first().name, QStringLiteral("Fake Browser"));
        QCOMPARE(browser.first().bundlePath, data + QStringLiteral("/applications/fake-browser.desktop"));

        // No opener: a handler whose entry is missing, a bad scheme, no tool.
        m_tree->fakeTool(QStringLiteral("/usr/bin/xdg-mime"), "gone.desktop\n");
        QCOMPARE(launcher.opener(QUrl(QStringLiteral("https://example.com"))), std::nullopt);
        // A plain path has no scheme to ask a handler for.
        QCOMPARE(launcher.opener(QUrl(QStringLiteral("/local/file"))), std::nullopt);
        // The tool table finds tools under the system root only.
        QFile::remove(m_tree->path(QStringLiteral("/usr/bin/xdg-mime")));
        QCOMPARE(launcher.opener(QUrl(QStringLiteral("https://example.com"))), std::nullopt);
    }

    // The kind tells the test how to prepare the program file. The error is compared word for word
    // and is empty exactly in the rows that start.
    void openApplication_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QString>("error");
        QTest::newRow("script") << "script" << true << QString();
        QTest::newRow("elf") << "elf" << true << QString();
        QTest::newRow("mach-o") << "macho" << false << QStringLiteral("Das Programm läuft nicht auf diesem Rechner.");
        // The kernel reports a missing interpreter with the same error code as a missing program
        // file, yet the two cases need different sentences.
        QTest::newRow("no interpreter") << "nointerp" << false
                                        << QStringLiteral("Der Interpreter des Programms fehlt auf diesem Rechner.");
        QTest::newRow("not executable") << "noexec" << false << QStringLiteral("Die Programmdatei ist nicht ausführbar.");
        QTest::newRow("missing") << "missing" << false << QStringLiteral("Die Programmdatei fehlt.");
        QTest::newRow("name leaves MacOS") << "escape" << false << QStringLiteral("Die App nennt keine Programmdatei.");
        QTest::newRow("no bundle") << "nobundle" << false << QStringLiteral("Die App wurde nicht gefunden.");
    }

    void openApplication()
    {
        QFETCH(QString, kind);
        QFETCH(bool, starts);
        QFETCH(QString, error);
        m_tree->activate();
        // Overrides the plist entry. Appended to Contents/MacOS, this value would lead out of that
        // folder again.
        QMap<QString, QString> extra;
        if (kind == u"escape")
            extra.insert(QStringLiteral("CFBundleExecutable"), QStringLiteral("../Resources/run"));
        const QString bundle = m_tree->makeApp(QStringLiteral("/System/Library/CoreServices/Installer.app"),
                                               QStringLiteral("com.apple.installer"), QStringLiteral("3.0"),
                                               QStringLiteral("1"), extra);
        const QString exe = bundle + QStringLiteral("/Contents/MacOS/Installer");
        // The script writes its arguments, one per line, to a .tmp file and renames it. The record
        // thus appears complete, and waiting for its existence is enough.
        const QString record = m_tree->path(QStringLiteral("/record"));
        if (kind == u"script")
            makeExecutable(exe, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toUtf8() + ".tmp' && mv '"
                                    + record.toUtf8() + ".tmp' '" + record.toUtf8() + "'\n");
        else if (kind == u"elf")
            copyExecutable(QStringLiteral("/bin/true"), exe);
        else if (kind == u"macho")
            makeExecutable(exe, MacTree::signedExecutable(QStringLiteral("com.apple.installer"), {}));
        else if (kind == u"nointerp")
            makeExecutable(exe, "#!/no/such/shell\nexit 0\n");
        else if (kind == u"noexec")
            QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner);
        else if (kind == u"missing")
            QFile::remove(exe);

        ProcessAppLauncher launcher(readFixture);
        // Blanks and single quotes in the name would break the argument apart if it ever passed
        // through a shell.
        const QString package = m_tree->path(QStringLiteral("/Users/tester/Library/Caches/Paket mit 'Quote'.pkg"));
        // For "nobundle" the added x makes a path at which no bundle was created.
        const AppLauncher::Result r =
            launcher.openApplication(kind == u"nobundle" ? bundle + QStringLiteral("x") : bundle, {package, QStringLiteral("-x")});
        QCOMPARE(r.ok(), starts);
        QCOMPARE(r.error, error);
        if (kind == u"script") {
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 120000);
            QFile f(record);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), package.toUtf8() + "\n-x\n");
        }
    }

    void recordingLauncher()
    {
        RecordingAppLauncher launcher;
        launcher.openers.insert(QStringLiteral("macappstore"), QStringLiteral("com.apple.AppStore"));
        QVERIFY(launcher.openApplication(QStringLiteral("/A.app"), {QStringLiteral("/p.pkg")}).ok());
        // Once set, the function decides the result; the request before it succeeded without one.
        launcher.answer = [](const RecordingAppLauncher::Request &) {
            return AppLauncher::Result{std::nullopt, QStringLiteral("nein")};
        };
        QVERIFY(!launcher.openApplication(QStringLiteral("/B.app")).ok());
        // Refused requests are recorded as well, in the order of the calls.
        QCOMPARE(launcher.requests(), (QList<RecordingAppLauncher::Request>{{QStringLiteral("/A.app"), {QStringLiteral("/p.pkg")}},
                                                                           {QStringLiteral("/B.app"), {}}}));
        QCOMPARE(launcher.opener(QUrl(QStringLiteral("macappstore://x"))), std::optional<QString>(QStringLiteral("com.apple.AppStore")));
        QCOMPARE(launcher.opener(QUrl(QStringLiteral("https://x"))), std::nullopt);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestRunningApps)
#include "tst_runningapps.moc"
