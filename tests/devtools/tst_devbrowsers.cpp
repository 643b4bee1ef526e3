/*
 * Runs shell scripts packed as macOS app bundles and checks how DevBrowsers finds them, asks them
 * to quit and reports which have ended. browser() writes a bundle into the MacTree, start() runs
 * its program until the signal trap is set, and cleanup() kills what a test left running before
 * the tree goes. The waiting inside DevBrowsers::quit follows a ManualClock that the tests step by
 * hand, while the end of a real child is awaited through QProcess. The tables for pauses and for
 * joined names need no child at all.
 */
#include "DevBrowsers.h"
#include "MacTree.h"
#include "RunningApplications.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

namespace {

// Identifiers of this test run only: other tests may run bundles at the same time.
QString id(const char *name)
{
    // With pid 4242, id("alpha") gives com.example.4242.alpha; a repeated call gives the same
    // text, so expected values can simply call it again.
    return QStringLiteral("com.example.%1.%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(name));
}

} // namespace

class TestDevBrowsers : public QObject
{
    Q_OBJECT

private:
    // Holds the programs that m_processes runs, so it is reset only after they have ended.
    std::unique_ptr<MacTree> m_tree;
    // A QProcess can't be copied, so the list shares ownership; the raw pointers from start() stay
    // valid until cleanup() clears it.
    QList<std::shared_ptr<QProcess>> m_processes;

    // A browser bundle whose program quits on TERM, or ignores it. It says
    // "ready" once its trap is set: a TERM before that would end it.
    QString browser(const QString &name, const QString &id, bool quitsOnTerm)
    {
        const QString app = m_tree->makeApp(QStringLiteral("/Applications/%1.app").arg(name), id, QStringLiteral("1.0"));
        const QString exe = app + QStringLiteral("/Contents/MacOS/") + name;
        QFile f(exe);
        // Truncating keeps the mode of a file that is already there, which matters because no
        // execute bit is set here. On failure the empty path makes start() return null, and the
        // caller's QVERIFY reports it.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        // The shell runs its trap only once the current sleep has returned, so the short 0.05 s
        // keeps the reaction to TERM quick. Leaving through "exit 0" is a normal exit, not a death
        // by signal, and quitAsksAndWaitsOnTheClock checks just that.
        f.write(QByteArray("#!/bin/sh\n") + (quitsOnTerm ? "trap 'exit 0' TERM\n" : "trap '' TERM\n")
                + "echo ready\nwhile :; do sleep 0.05; done\n");
        return exe;
    }

    // Started and ready.
    QProcess *start(const QString &exe)
    {
        auto p = std::make_shared<QProcess>();
        p->start(exe);
        if (!p->waitForStarted(60000))
            return nullptr;
        // Kept before the wait for "ready", so cleanup() also ends a child that never gets that
        // far.
        m_processes << p;
        QByteArray out;
        // The line may arrive in pieces, such as "rea" and then "dy\n", so the output is collected
        // until it is whole.
        while (!out.startsWith("ready\n")) {
            // Bounded only against a child that hangs silently.
            if (!p->waitForReadyRead(120000))
                return nullptr;
            out += p->readAllStandardOutput();
        }
        return p.get();
    }

private slots:
    void init()
    {
        m_tree = std::make_unique<MacTree>();
        QVERIFY(m_tree->isValid());
    }
    void cleanup()
    {
        for (const auto &p : std::as_const(m_processes)) {
            // SIGKILL also ends the scripts that ignore TERM.
            p->kill();
            p->waitForFinished();
        }
        m_processes.clear();
        m_tree.reset();
    }

    void runningOncePerBrowserInListOrder()
    {
        ProcRunningApps apps(RunningApplications::readBundle, Clock::system());
        const QString a = browser(QStringLiteral("Alpha"), id("alpha"), true);
        const QString b = browser(QStringLiteral("Beta"), id("beta"), true);
        browser(QStringLiteral("Gamma"), id("gamma"), true);
        QVERIFY(start(a) && start(b) && start(a));
        // Beta is passed before Alpha, yet Alpha comes first in the expected result, so the order
        // doesn't come from this argument. Alpha's second instance adds no second entry, and
        // Gamma, which was never started, is missing.
        const QList<DevBrowsers::Running> found = DevBrowsers::running(
            {id("gamma"), id("beta"), id("alpha")}, apps);
        QCOMPARE(found, (QList<DevBrowsers::Running>{{id("alpha"), QStringLiteral("Alpha")},
                                                     {id("beta"), QStringLiteral("Beta")}}));
    }

    void quitAsksAndWaitsOnTheClock()
    {
        ManualClock clock;
        ProcRunningApps apps(RunningApplications::readBundle, clock);
        QProcess *quits = start(browser(QStringLiteral("Quits"), id("quits"), true));
        QProcess *quits2 = start(browser(QStringLiteral("Quits"), id("quits"), true));
        QProcess *stays = start(browser(QStringLiteral("Stays"), id("stays"), false));
        QVERIFY(quits && quits2 && stays);
        // One browser that ignores the request, one with two instances and one that isn't running
        // at all.
        const QList<DevBrowsers::Running> given{{id("stays"), QStringLiteral("Stays")},
                                                {id("quits"), QStringLiteral("Quits")},
                                                {id("none"), QStringLiteral("Keiner")}};
        QFuture<DevBrowsers::QuitResult> future = DevBrowsers::quit(given, 10000, this, apps, clock);
        // Both instances were asked and end on the request; the other keeps running.
        QVERIFY(quits->waitForFinished(120000) && quits2->waitForFinished(120000));
        QCOMPARE(quits->exitStatus(), QProcess::NormalExit);
        // False means the 200 ms of real time ran out with the script still alive.
        QVERIFY(!stays->waitForFinished(200));
        // 10 s allow 66 pauses of 0.15 s.
        clock.advanceMs(65 * DevBrowsers::pauseMs);
        QVERIFY(!future.isFinished());
        // The 66th pause ends at 9900 ms; a 67th would end at 10050 ms, past the timeout, so the
        // result is due now.
        clock.advanceMs(DevBrowsers::pauseMs);
        QVERIFY(future.isFinished());
        // The first list names what is gone, the second what is left. Keiner had no process and
        // counts as gone.
        QCOMPARE(future.result(), (DevBrowsers::QuitResult{{QStringLiteral("Quits"), QStringLiteral("Keiner")},
                                                           {QStringLiteral("Stays")}}));
        QCOMPARE(stays->state(), QProcess::Running);
    }

    void quitEndsAtTheFirstCheckThatFindsThemGone()
    {
        ManualClock clock;
        ProcRunningApps apps(RunningApplications::readBundle, clock);
        QProcess *quits = start(browser(QStringLiteral("Quits"), id("quits"), true));
        QVERIFY(quits);
        QFuture<DevBrowsers::QuitResult> future =
            DevBrowsers::quit({{id("quits"), QStringLiteral("Quits")}}, 10000, this, apps, clock);
        QVERIFY(quits->waitForFinished(120000));
        // One pause is enough, because the check after it finds no process left; the rest of the
        // 10 s isn't waited out.
        clock.advanceMs(DevBrowsers::pauseMs);
        QVERIFY(future.isFinished());
        QCOMPARE(future.result(), (DevBrowsers::QuitResult{{QStringLiteral("Quits")}, {}}));
    }

    void pausesAllowed_data()
    {
        QTest::addColumn<qint64>("timeoutMs");
        QTest::addColumn<int>("pauses");
        // The count is the number of whole 150 ms pauses that fit, but at least one: 200 ms holds
        // 1, 300 ms holds exactly 2, and 0 ms still gets 1.
        QTest::newRow("0 s") << qint64(0) << 1;
        QTest::newRow("0.2 s") << qint64(200) << 1;
        QTest::newRow("0.3 s") << qint64(300) << 2;
        QTest::newRow("10 s") << qint64(10000) << 66;
    }

    void pausesAllowed()
    {
        QFETCH(qint64, timeoutMs);
        QFETCH(int, pauses);
        ManualClock clock;
        FakeRunningApps apps;
        apps.setApps({RunningApp{5, 1, QStringLiteral("/S.app/Contents/MacOS/S"), QStringLiteral("/S.app"),
                                 QStringLiteral("s"), QStringLiteral("S"), {}}});
        // S stays in the list after the request, so only the timeout can end the wait.
        apps.ignoresTerminate.insert(QStringLiteral("s"));
        auto future = DevBrowsers::quit({{QStringLiteral("s"), QStringLiteral("S")}}, timeoutMs, this, apps, clock);
        // The request goes out at once, before the clock has moved.
        QCOMPARE(apps.terminateRequests(), QList<qint64>{5});
        // With one pause this advances by 0 ms, so the future must still be open before the first
        // pause has passed.
        clock.advanceMs((pauses - 1) * DevBrowsers::pauseMs);
        QVERIFY(!future.isFinished());
        clock.advanceMs(DevBrowsers::pauseMs);
        QVERIFY(future.isFinished());
        QCOMPARE(future.result().left, QStringList{QStringLiteral("S")});
        // Pid 5 is asked once; the later checks only look and don't repeat the request.
        QCOMPARE(apps.terminateRequests().size(), 1);
    }

    void liste_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        // Commas separate the names except before the last, which follows "und"; an empty list
        // gives an empty text.
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("one") << QStringList{QStringLiteral("Safari")} << QStringLiteral("Safari");
        QTest::newRow("two") << QStringList{QStringLiteral("Safari"), QStringLiteral("Arc")} << QStringLiteral("Safari und Arc");
        QTest::newRow("three") << QStringList{QStringLiteral("Safari"), QStringLiteral("Arc"), QStringLiteral("Firefox")}
                               << QStringLiteral("Safari, Arc und Firefox");
    }

    void liste()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        QCOMPARE(DevBrowsers::liste(names), text);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestDevBrowsers)
#include "tst_devbrowsers.moc"
