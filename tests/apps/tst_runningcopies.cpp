/*
 * Checks that running processes are matched to an installed copy by the bundle they run from, not
 * by the identifier they share. The test lays out bundles in a temporary Mac tree, fills a fake
 * process list and compares the pids found for each copy.
 */
#include "MacTree.h"
#include "RunningCopies.h"

#include <QtTest>

namespace {

RunningApp process(qint64 pid, const QString &bundle, const QString &id)
{
    RunningApp p;
    p.pid = pid;
    p.bundlePath = bundle;
    p.bundleID = id;
    p.executablePath = bundle + QStringLiteral("/Contents/MacOS/Spotify");
    p.name = QStringLiteral("Spotify");
    return p;
}

} // namespace

// Two copies of one app with one identifier: removing one must find only its
// own running instances, never the other copy's.
class TestRunningCopies : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheCopyBeingRemoved()
    {
        MacTree tree;
        tree.activate();
        const QString system = tree.makeApp(QStringLiteral("/Applications/Spotify.app"), QStringLiteral("com.spotify.client"), QStringLiteral("1.2"));
        const QString mine = tree.makeApp(QStringLiteral("/Users/tester/Applications/Spotify Ü.app"), QStringLiteral("com.spotify.client"),
                                          QStringLiteral("1.1"));
        const QString real = tree.makeApp(QStringLiteral("/Volumes/Data/Spotify Beta.app"), QStringLiteral("com.spotify.client"),
                                          QStringLiteral("1.3"));
        const QString link = tree.symlink(real, QStringLiteral("/Applications/Spotify Beta.app"));
        FakeRunningApps apps;
        apps.setApps({process(11, system, "com.spotify.client"), process(12, mine, "com.spotify.client"),
                      process(13, system, "com.spotify.client"), process(14, real, "com.spotify.client"),
                      process(15, tree.path("/Applications/Other.app"), "com.other")});
        // Returns the pids in the order RunningCopies::of yields them, so the comparisons below
        // fix the order too.
        auto pids = [&](const QString &url) {
            InstalledApp app;
            app.url = url;
            app.bundleID = QStringLiteral("com.spotify.client");
            QList<qint64> out;
            for (const RunningApp &p : RunningCopies::of(app, apps))
                out << p.pid;
            return out;
        };
        // 12 and 14 carry the same identifier but run from other bundles; 15 differs in both.
        QCOMPARE(pids(system), (QList<qint64>{11, 13}));
        // The trailing "/." names the same folder, yet a plain string comparison with the bundle
        // path of process 12 would fail.
        QCOMPARE(pids(mine + QStringLiteral("/.")), QList<qint64>{12});
        QCOMPARE(pids(link), QList<qint64>{14}); // listed through a link, running from its real place
        // Four processes carry this identifier, but none runs from this path, so the identifier
        // alone must not match.
        QCOMPARE(pids(tree.path("/Applications/Gone.app")), QList<qint64>{});
    }
};

QTEST_GUILESS_MAIN(TestRunningCopies)
#include "tst_runningcopies.moc"
