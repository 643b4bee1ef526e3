/*
 * Checks how developer helper processes are found, described and ended. The first tests feed plain
 * text to the parsers for elapsed times, command lines and ps output; the later ones start real
 * children and look them up in the Linux process table. Those children take on a name through exec
 * -a or a renamed copy of perl, so a test has to wait until the new name is visible before it
 * scans. Scans cover the whole machine, hence results are picked out by the pid of the child.
 */
#include "Child.h"
#include "Defaults.h"
#include "DevProcesses.h"
#include "fixtures/MacTree.h"

#include <QtTest>

namespace {

using H = DevProcesses::Helper;

class TestDevProcesses : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> tree;

private slots:
    // Gives each test and data row a fresh tree and unset defaults, so that a devHelperMinutes
    // stored by one row cannot decide the next.
    void init()
    {
        tree = std::make_unique<MacTree>();
        tree->activate();
        Defaults::resetShared();
    }
    void cleanup() { tree.reset(); }

    void seconds_data()
    {
        QTest::addColumn<QString>("elapsed");
        QTest::addColumn<double>("expected");
        // 12 * 60 + 34 = 754; with hours, 1 * 3600 + 2 * 60 + 3 = 3723; with days, 2 * 86400 + 5 =
        // 172805.
        QTest::newRow("mm:ss") << "12:34" << 754.0;
        QTest::newRow("hh:mm:ss") << "01:02:03" << 3723.0;
        QTest::newRow("days") << "2-00:00:05" << 172805.0;
        QTest::newRow("unreadable") << "x:y" << 0.0;
        // An unreadable day count is taken as 0 and the time after the dash still counts, here 10
        // seconds.
        QTest::newRow("bad days") << "x-00:10" << 10.0;
    }
    void seconds()
    {
        QFETCH(QString, elapsed);
        QFETCH(double, expected);
        QCOMPARE(DevProcesses::seconds(elapsed), expected);
    }

    void kurz_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        // The first argument that is not an option names the helper, cut down to its last path
        // component; the port option after it is ignored.
        QTest::newRow("script") << "node /Users/a/web/node_modules/.bin/vite --port 5173" << "vite";
        QTest::newRow("module") << "python3 -m pytest --watch" << "pytest";
        // With nothing but options left, the name of the program itself is used.
        QTest::newRow("options only") << "node --inspect" << "node";
        QTest::newRow("one path") << "/opt/homebrew/bin/gopls" << "gopls";
        QTest::newRow("empty") << "" << "";
        // The last path component of "dir/" is empty, so the whole line is returned rather than an
        // empty name.
        QTest::newRow("trailing slash") << "node dir/" << "node dir/";
    }
    void kurz()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(DevProcesses::kurz(line), expected);
    }

    void minutes_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << QVariant() << 10;
        // Too large a value is capped at 1440, but a negative one is not raised to a minimum: it
        // falls back to the default of 10.
        QTest::newRow("5000") << QVariant(5000) << 1440;
        QTest::newRow("-3") << QVariant(-3) << 10;
        QTest::newRow("30") << QVariant(30) << 30;
        // A text is not converted, although it reads as a number; the default applies.
        QTest::newRow("text") << QVariant(QStringLiteral("30")) << 10;
    }
    void minutes()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        Defaults::shared().setValue(QStringLiteral("devHelperMinutes"), stored);
        QCOMPARE(DevProcesses::minutes(), expected);
    }

    // Recorded macOS ps output.
    void parsePs()
    {
        // The columns are pid, size in KiB, elapsed time, executable and command line. Line abc
        // has no readable pid, 106 lacks the command line, 107 is no helper, 104 lies in an app
        // bundle and 108 has a blank in its path; none of them is listed.
        const QString ps = QStringLiteral(
            "  101  2048 09:59 /usr/local/bin/node node server.js\n"
            "  102  4096 10:00 /usr/local/bin/node node /Users/a/web/node_modules/.bin/vite --port 5173\n"
            "  103  8192 1-00:00:00 /usr/local/bin/Python /usr/local/bin/Python -m pytest\n"
            "  104  9999 20:00 /Applications/Some.app/Contents/MacOS/node node x\n"
            "  105  4096 20:00 /usr/bin/ruby ruby a.rb\n"
            "  abc  1 20:00 /usr/bin/ruby ruby\n"
            "  106  1 20:00 /usr/bin/ruby\n"
            "  107  100 20:00 /usr/bin/vim vim a\n"
            "  108  500 20:00 /Users/a/My Tools/node.js x\n");
        // The minimum age is 600 seconds and inclusive: 09:59 is 599 and drops out, 10:00 is 600
        // and stays.
        const QList<H> found = DevProcesses::parsePs(ps, 600);
        // Largest first: 103 with 8192 KiB leads, and 102 and 105, equal at 4096 KiB, follow in
        // the order of the input. Sizes are turned into bytes and 20:00 into 1200 seconds.
        QCOMPARE(found, (QList<H>{{103, "Python", "pytest", 8192 * 1024, 86400},
                                  {102, "node", "vite", 4096 * 1024, 600},
                                  {105, "ruby", "a.rb", 4096 * 1024, 1200}}));
    }

    // Our own child, started as "node": found by argv[0], sized and aged from
    // /proc, left out when younger than asked.
    void processTable()
    {
        // exec replaces bash without changing the pid, and -a sets argv[0], so the sleeping child
        // appears as "node" under the pid known here.
        Child child({"bash", "-c", "exec -a node sleep 600"});
        // Until bash has reached its exec, argv[0] still says "bash", so the scan has to wait.
        QTRY_VERIFY(ProcessTable::arguments(child.pid).value(0) == QLatin1String("node"));
        // Other processes named node may be running on the machine, so only the entry with the
        // child's pid counts.
        const auto mine = [&](double minAge) {
            for (const H &h : DevProcesses::fromProcessTable(minAge)) {
                if (h.pid == child.pid)
                    return std::optional<H>(h);
            }
            return std::optional<H>();
        };
        const auto found = mine(0);
        QVERIFY(found);
        QCOMPARE(found->name, QStringLiteral("node"));
        QCOMPARE(found->detail, QStringLiteral("600"));
        QVERIFY(found->bytes > 0);
        QCOMPARE(found->startTicks, child.startTicks());
        // A minimum age of a year leaves out the child that was listed at 0.
        QVERIFY(!mine(86400 * 365));

        ManualClock clock;
        QFuture<bool> f = DevProcesses::quit(*found, this, clock);
        Pidfd watch(child.pid, child.startTicks());
        // The child ends in real time while quit() goes by the manual clock. Its end is awaited
        // first, so that the 100 ms that follow pass with the process already gone.
        QTRY_VERIFY(watch.isGone());
        clock.advanceMs(100);
        QTRY_VERIFY(f.isFinished());
        QVERIFY(f.result());
        // SIGTERM was what ended the child, so it was asked to quit and not killed.
        QCOMPARE(child.endingSignal(), SIGTERM);
    }

    // A helper that renames its process title, as Node does for
    // process.title: argv[0] and the kernel's name no longer say "node", the
    // executable still does, and is listed unless it lies in an app bundle.
    // Our children are copies of perl named node in folders of the test's
    // own; they rewrite their titles through $0.
    void processTableRenamedTitle()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto copyAsNode = [&](const QString &folder) {
            // A real copy is needed: for a symbolic link the kernel would report the path of perl
            // as the executable. The folder is made first because QFile::copy() does not create
            // it.
            const QString node = dir.filePath(folder) + QStringLiteral("/node");
            QDir().mkpath(dir.filePath(folder));
            QFile::copy(QStringLiteral("/usr/bin/perl"), node);
            QFile::setPermissions(node, QFile::ReadOwner | QFile::ExeOwner);
            return node;
        };
        const QString title = QStringLiteral("next-server (v14.2.3)");
        const QString script = QStringLiteral("$0 = '%1'; sleep 600").arg(title);
        // The blank and the umlaut in the folder name also test that executable paths are read
        // correctly.
        Child child({copyAsNode(QStringLiteral("Werkzeuge für Next")), "-e", script});
        Child bundled({copyAsNode(QStringLiteral("Some.app/Contents/MacOS")), "-e", script});
        QVERIFY(child.pid > 0 && bundled.pid > 0);
        // Waits until perl has started and rewritten its title, which then reads as one argument,
        // blanks included. Scanning earlier would still find "node" in argv[0] and test nothing
        // new.
        QTRY_COMPARE_WITH_TIMEOUT(ProcessTable::arguments(child.pid).value(0), title, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(ProcessTable::arguments(bundled.pid).value(0), title, 60000);
        QVERIFY(ProcessTable::executable(child.pid).value_or(QString()).endsWith(QLatin1String("/node")));

        QHash<qint32, H> found;
        for (const H &h : DevProcesses::fromProcessTable(0))
            found.insert(h.pid, h);
        QVERIFY(found.contains(child.pid));
        QCOMPARE(found.value(child.pid).name, QStringLiteral("node"));
        // The detail comes from the new title, while the name above comes from the executable.
        QCOMPARE(found.value(child.pid).detail, DevProcesses::kurz(title));
        QCOMPARE(found.value(child.pid).startTicks, child.startTicks());
        QVERIFY(!found.contains(bundled.pid));
    }

    // Started under a helper name, yet not listed: inside an app bundle, or
    // a process of another user; a listed one keeps its own case and its
    // arguments.
    void processTableFilter()
    {
        // Starting a child under another user id takes root and the setpriv tool; without them
        // that part of the test cannot run.
        const bool asRoot = ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
        Child bundled({"bash", "-c", "exec -a /Applications/Code.app/Contents/MacOS/node sleep 600"});
        Child cased({"bash", "-c", "exec -a /opt/bin/Python sleep 601 602"});
        std::optional<Child> foreign;
        if (asRoot)
            foreign.emplace(QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "bash", "-c",
                                        "exec -a node sleep 600"});
        QTRY_VERIFY(ProcessTable::arguments(bundled.pid).value(0).endsWith(QLatin1String("/node")));
        QTRY_VERIFY(ProcessTable::arguments(cased.pid).value(0).endsWith(QLatin1String("/Python")));
        if (foreign)
            QTRY_VERIFY(ProcessTable::arguments(foreign->pid).value(0) == QLatin1String("node"));

        QHash<qint32, H> found;
        for (const H &h : DevProcesses::fromProcessTable(0))
            found.insert(h.pid, h);
        QVERIFY(!found.contains(bundled.pid));
        QVERIFY(found.contains(cased.pid));
        QCOMPARE(found.value(cased.pid).name, QStringLiteral("Python"));
        // Only the first argument, 601, becomes the detail; 602 is left out.
        QCOMPARE(found.value(cased.pid).detail, QStringLiteral("601"));
        // Skipped at this late point because QSKIP leaves the function, and the checks above hold
        // without root as well.
        if (!foreign)
            QSKIP("another user's process needs root and setpriv");
        QVERIFY(!found.contains(foreign->pid));
    }
};

} // namespace

// No GUI is needed; the core application supplies the event loop on which the futures and the QTRY
// macros rely.
QTEST_GUILESS_MAIN(TestDevProcesses)
#include "tst_devprocesses.moc"
