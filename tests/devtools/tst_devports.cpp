/*
 * Checks how DevPorts reads the ports to watch, turns lsof output into listeners and ends the
 * process behind one. Parsing works on recorded text, while scanning and ending use real children
 * started through Child. A listener carries pid, start time and program, and release() compares
 * them with the process it finds before it sends a signal. The pauses between its checks run on a
 * ManualClock, but the death of a child is the kernel's business and is awaited through a Pidfd
 * before the clock is stepped on.
 */
#include "Child.h"
#include "ProcessEnding.h"
#include "Defaults.h"
#include "DevPorts.h"
#include "DevProcesses.h"
#include "fixtures/MacTree.h"

#include <QtTest>

namespace {

using L = DevPorts::Listener;

namespace {
// Binds port 0, so the system picks a free one, and prints its number. Without the flush Python
// could hold the line back while it sleeps, and the test would wait for it.
const char *listener = "import socket,time\n"
                       "s=socket.socket(); s.bind(('127.0.0.1',0)); s.listen()\n"
                       "print(s.getsockname()[1], flush=True); time.sleep(600)\n";
}

class TestDevPorts : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> tree;

private slots:
    void init()
    {
        tree = std::make_unique<MacTree>();
        tree->activate();
        Defaults::resetShared();
    }
    void cleanup() { tree.reset(); }

    void watchedPorts_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QList<int>>("expected");
        const QList<int> defaults{3000, 5173, 8080, 8000};
        QTest::newRow("absent") << QVariant() << defaults;
        // Ports run from 1 to 65535: 0, 70000 and -1 are dropped one by one, and the rest keeps
        // its order.
        QTest::newRow("out of range") << QVariant(QVariantList{80, 0, 70000, 3000, -1}) << QList<int>{80, 3000};
        // No more than eight ports are watched, so 9 and 10 fall away.
        QTest::newRow("first eight") << QVariant(QVariantList{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
                                     << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
        // An empty list is a valid choice and isn't replaced by the defaults.
        QTest::newRow("empty stays") << QVariant(QVariantList{}) << QList<int>{};
        // An element of the wrong type discards the whole list, unlike a number out of range.
        QTest::newRow("text element") << QVariant(QVariantList{3000, QStringLiteral("x")}) << defaults;
        QTest::newRow("not a list") << QVariant(QStringLiteral("3000")) << defaults;
    }
    void watchedPorts()
    {
        QFETCH(QVariant, stored);
        QFETCH(QList<int>, expected);
        Defaults::shared().setValue(QStringLiteral("developerPorts"), stored);
        QCOMPARE(DevPorts::watchedPorts(), expected);
    }

    // Recorded `lsof -F pcn` output.
    void parse_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QList<int>>("ports");
        QTest::addColumn<QList<L>>("expected");
        // Each line is one field, marked by its first letter: p for the pid, c for the command, n
        // for the name. The IPv4 and IPv6 sockets on port 3000 give a single listener.
        QTest::newRow("v4 and v6 once") << "p4711\ncnode\nn*:3000\nn[::1]:3000\n" << QList<int>{3000}
                                        << QList<L>{{4711, "node", 3000}};
        QTest::newRow("sorted by port") << "p812\ncvite\nn*:5173\np99\ncpython3\nn*:3000\n"
                                        << QList<int>{3000, 5173}
                                        << QList<L>{{99, "python3", 3000}, {812, "vite", 5173}};
        // A name with no pid before it belongs to no process and is skipped.
        QTest::newRow("name before pid") << "n*:3000\np1\ncx\n" << QList<int>{3000} << QList<L>{};
        // After the unreadable pid the name adds no listener, while the entry already read for pid
        // 1 stays.
        QTest::newRow("unreadable pid") << "p1\ncx\nn*:3000\npabc\nn*:3000\n" << QList<int>{3000}
                                        << QList<L>{{1, "x", 3000}};
        QTest::newRow("port not watched") << "p1\ncx\nn127.0.0.1:9999\n" << QList<int>{3000} << QList<L>{};
        // The text ends in :3000, but that is the remote end of a connection and not a port
        // listened on.
        QTest::newRow("connection name") << "p5\ncssh\nn127.0.0.1:40000->127.0.0.1:3000\n"
                                         << QList<int>{3000} << QList<L>{};
        // Port 8000 is read first, yet the result is sorted by port.
        QTest::newRow("two ports one process") << "p7\ncdeno\nn*:8000\nn*:3000\n" << QList<int>{3000, 8000}
                                               << QList<L>{{7, "deno", 3000}, {7, "deno", 8000}};
        // Without a c line the command stays empty, and the f line is passed over.
        QTest::newRow("no command") << "p8\nn*:3000\nf12\n" << QList<int>{3000} << QList<L>{{8, "", 3000}};
    }
    void parse()
    {
        QFETCH(QString, output);
        QFETCH(QList<int>, ports);
        QFETCH(QList<L>, expected);
        QCOMPARE(DevPorts::parse(output, ports), expected);
    }

    void arguments()
    {
        // lsof joins its conditions with "or" unless -a is given, and would then list the user's
        // other files too. -nP keeps hosts and ports numeric, so a port can be compared as a
        // number.
        QCOMPARE(DevPorts::lsofArguments({3000, 5173}, 501),
                 (QStringList{"-a", "-nP", "-iTCP:3000,5173", "-sTCP:LISTEN", "-u", "501", "-F", "pcn"}));
        QVERIFY(DevPorts::listeners({}).listeners.isEmpty());
    }

    // Real lsof on our own children: a listener counts, a file named like a
    // port does not, and the start time is recorded.
    void listenersEndToEnd()
    {
        Child server({"python3", "-c", listener}, false, true);
        // Text that isn't a number converts to 0, which the next check catches.
        const int port = server.line().toInt();
        QVERIFY(port > 0);
        QTemporaryDir dir;
        // The shell opens descriptor 3 on a file whose name ends in a colon and the port. The
        // descriptor survives the exec, so the sleep holds the file open during the scan.
        Child holder({"bash", "-c", QStringLiteral("cd '%1' && exec 3>'x:%2' && exec sleep 600").arg(dir.path()).arg(port)});
        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("x:%1").arg(port))));
        QTRY_VERIFY(ProcessTable::arguments(holder.pid).value(0) == QLatin1String("sleep"));
        const DevPorts::Scan scan = DevPorts::listeners({port});
        QVERIFY(!scan.failure);
        QCOMPARE(scan.listeners, (QList<L>{{server.pid, QStringLiteral("python3"), port}}));
        // The expected listener above names no start time, so it is compared on its own.
        QCOMPARE(scan.listeners.first().startTicks, server.startTicks());
    }

    void lsofMissingFails()
    {
        // A fake lsof that cannot start: its interpreter does not exist.
        const QString fake = tree->writeFile(QStringLiteral("/usr/sbin/lsof"), "#!/nonexistent/sh\n");
        // With the execute bit set, the start fails at the interpreter and not at the permissions.
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const DevPorts::Scan scan = DevPorts::listeners({3000});
        // The failure sets this apart from a scan that worked and found nobody.
        QVERIFY(scan.failure);
        QVERIFY(scan.listeners.isEmpty());
    }

    void release_data()
    {
        QTest::addColumn<QStringList>("argv");
        QTest::addColumn<bool>("ignoresTerm");
        QTest::addColumn<bool>("staleStart");
        QTest::addColumn<bool>("gone");
        QTest::addColumn<int>("signal");
        // The signal is the one that must end the child; 0 means it has to survive. `gone` says
        // whether it really ends, not what release() answers.
        QTest::newRow("exits on TERM") << QStringList{"sleep", "600"} << false << false << true << SIGTERM;
        QTest::newRow("ignores TERM") << QStringList{"sleep", "600"} << true << false << true << SIGKILL;
        // This row needs root, and root may signal any user's process, so it is release() itself
        // that must leave this one alone.
        QTest::newRow("other user") << QStringList{"setpriv", "--reuid", "65534", "--regid", "65534",
                                                   "--clear-groups", "sleep", "600"}
                                    << false << false << false << 0;
        QTest::newRow("stale start time") << QStringList{"sleep", "600"} << false << true << false << 0;
    }
    void release()
    {
        QFETCH(QStringList, argv);
        QFETCH(bool, ignoresTerm);
        QFETCH(bool, staleStart);
        QFETCH(bool, gone);
        QFETCH(int, signal);
        if (argv.first() == QLatin1String("setpriv") && ::getuid() != 0)
            QSKIP("needs root to run a child as nobody");
        Child child(argv, ignoresTerm);
        QVERIFY(child.pid > 0);
        // Until the exec is done the pid still runs another program, and the executable read below
        // would be the wrong one.
        QTRY_VERIFY(ProcessTable::arguments(child.pid).value(0) == QLatin1String("sleep"));
        // One tick off is enough for the start time to name a different process.
        L target{child.pid, QStringLiteral("sleep"), 3000, child.startTicks() + (staleStart ? 1 : 0)};
        target.program = ProcessTable::executable(child.pid);
        Pidfd watch(child.pid, child.startTicks());
        ManualClock clock;
        QFuture<bool> f = DevPorts::release(target, this, clock);
        if (signal == SIGTERM)
            QTRY_VERIFY(watch.isGone()); // the check that follows then sees it gone
        // Each step leads to one check, and a process found gone ends the loop early. One that
        // ignores TERM goes through all the checks.
        for (int i = 0; i < ProcessEnding::checks && !f.isFinished(); ++i)
            clock.advanceMs(ProcessEnding::checkMs);
        if (signal == SIGKILL) {
            // SIGKILL went out at the last check; its delivery is the kernel's
            // business, the answer comes 0.15 s later on the clock.
            QTRY_VERIFY_WITH_TIMEOUT(watch.isGone(), 60000);
            QVERIFY(!f.isFinished());
            // One millisecond short of the wait the answer must still be open; the last one brings
            // it.
            clock.advanceMs(ProcessEnding::killWaitMs - 1);
            QVERIFY(!f.isFinished());
            clock.advanceMs(1);
        }
        QTRY_VERIFY(f.isFinished());
        // A stale start time: the process found is no longer there (another
        // holds its pid), so it counts as ended, and the other is left alone.
        QCOMPARE(f.result(), gone || staleStart);
        if (gone) {
            // The signal tells whether the child went at the polite request or had to be killed.
            QCOMPARE(child.endingSignal(), signal);
        } else {
            // Another 5 s on the clock would bring out a signal sent late.
            clock.advanceMs(5000);
            QVERIFY(!watch.isGone());
        }
    }

    // A process that exec'd into another program after the question is not
    // the one the question named: neither the ports nor the helpers tool
    // signals it, and it runs on.
    void execdSinceTheQuestionIsLeft_data()
    {
        QTest::addColumn<bool>("port");
        QTest::newRow("ports") << true;
        QTest::newRow("helpers") << false;
    }
    void execdSinceTheQuestionIsLeft()
    {
        QFETCH(bool, port);
        // The handler replaces Python with sleep inside the same process: pid and start time stay,
        // and just the program changes. "bereit" is printed after the handler is set, because
        // SIGUSR1 would end the child before that.
        Child child({"python3", "-c",
                     "import os,signal,sys,time\n"
                     "signal.signal(signal.SIGUSR1, lambda *a: os.execvp('sleep', ['sleep', '600']))\n"
                     "print('bereit', flush=True)\n"
                     "time.sleep(600)\n"},
                    false, true);
        QVERIFY(child.pid > 0);
        QCOMPARE(child.line(), QByteArray("bereit"));
        // Read before the exec, so it is the program the question named.
        const std::optional<QString> asked = ProcessTable::executable(child.pid);
        QVERIFY(asked);
        ::kill(child.pid, SIGUSR1);
        // The executable may be unreadable for a moment, and an empty value would also differ from
        // `asked`, so both conditions are needed.
        QTRY_VERIFY(ProcessTable::executable(child.pid) && ProcessTable::executable(child.pid) != asked);
        QTRY_COMPARE(ProcessTable::arguments(child.pid).value(0), QStringLiteral("sleep")); // the exec has finished
        ManualClock clock;
        QFuture<bool> f;
        if (port) {
            // Pid and start time still fit the running process, so `program` is all that can give
            // the change away.
            L target{child.pid, QStringLiteral("python3"), 3000, child.startTicks()};
            target.program = asked;
            f = DevPorts::release(target, this, clock);
        } else {
            DevProcesses::Helper target;
            target.pid = child.pid;
            target.name = QStringLiteral("python3");
            target.startTicks = child.startTicks();
            target.program = asked;
            f = DevProcesses::quit(target, this, clock);
        }
        // Each step spans a check and the wait after SIGKILL, and there is one step more than
        // there are checks, so even the longest way through would finish.
        for (int i = 0; i <= ProcessEnding::checks && !f.isFinished(); ++i)
            clock.advanceMs(ProcessEnding::checkMs + ProcessEnding::killWaitMs);
        QTRY_VERIFY(f.isFinished());
        // Unlike with a stale start time, the process itself is still there, so the answer is that
        // it has not ended.
        QVERIFY(!f.result());
        QVERIFY(!Pidfd(child.pid, child.startTicks()).isGone());
        QCOMPARE(ProcessTable::arguments(child.pid).value(0), QStringLiteral("sleep"));
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestDevPorts)
#include "tst_devports.moc"
