/*
 * Puts a fake process list behind the shared RunningApplications, asks AppDetailFlows to quit one
 * app, then checks which pids got a terminate request.
 */
#include "AppDetailFlows.h"
#include "RunningApplications.h"

#include <QtTest>

// Uninstalling one copy of an app asks only that copy to quit: a second copy
// with the same identifier, running from its own folder, goes on running.
class TestRemovalQuit : public QObject
{
    Q_OBJECT

private slots:
    // Runs after a failed test too; the fake lives on the test's stack, so the shared pointer must
    // not keep pointing at it.
    void cleanup() { RunningApplications::setShared(nullptr); }

    void quitsOnlyTheCopyBeingRemoved()
    {
        FakeRunningApps running;
        auto copy = [](qint64 pid, const QString &bundle) {
            RunningApp p;
            p.pid = pid;
            p.bundlePath = bundle;
            p.bundleID = QStringLiteral("com.spotify.client");
            p.executablePath = bundle + QStringLiteral("/Contents/MacOS/Spotify");
            p.name = QStringLiteral("Spotify");
            return p;
        };
        // Only pid and path differ, so matching by identifier or name would also hit 21.
        running.setApps({copy(21, QStringLiteral("/Applications/Spotify.app")),
                         copy(22, QStringLiteral("/Users/tester/Applications/Spotify Ü.app"))});
        RunningApplications::setShared(&running);
        InstalledApp app;
        app.url = QStringLiteral("/Users/tester/Applications/Spotify Ü.app");
        app.name = QStringLiteral("Spotify");
        app.bundleID = QStringLiteral("com.spotify.client");
        // Empty means not called back yet, as distinct from false.
        std::optional<bool> ended;
        QObject context;
        AppDetailFlows::shared().quit(app, &context, [&](bool e) { ended = e; });
        QTRY_VERIFY(ended.has_value());
        QVERIFY(*ended);
        // The whole list is compared: a request to 21, or a second one to 22, fails.
        QCOMPARE(running.terminateRequests(), QList<qint64>{22});
    }
};

QTEST_MAIN(TestRemovalQuit)
#include "tst_removalquit.moc"
