#include "MacTree.h"
#include "Paths.h"
#include "ToolTable.h"
#include "Clock.h"

#include <QProcess>
#include <QTest>

namespace {

class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void locationsFollowTheRoots()
    {
        MacTree tree;
        tree.activate();
        QCOMPARE(Paths::applications(), tree.path("/Applications"));
        QCOMPARE(Paths::userTrash(), tree.userPath(".Trash"));
        QCOMPARE(Paths::preferencesFile(), tree.userPath("Library/Preferences/com.pelkam.Quorvel.plist"));
        QCOMPARE(Paths::macHome(), QStringLiteral("/Users/tester"));
    }

    void macPathRoundTrip_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::newRow("system") << "/Library/Caches/x";
        QTest::newRow("home") << "/Users/tester/Library/Caches";
        QTest::newRow("root") << "/";
        QTest::newRow("other user") << "/Users/other/Desktop";
        QTest::newRow("volume") << "/Volumes/Data/.Trashes/501";
    }
    void macPathRoundTrip()
    {
        QFETCH(QString, mac);
        MacTree tree;
        tree.activate();
        const QString phys = Paths::physical(mac);
        QVERIFY(phys.startsWith(tree.root()));
        QCOMPARE(Paths::macPath(phys), mac);
    }

    void withinIsComponentWise_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("within");
        QTest::newRow("same") << "/Library" << "/Library" << true;
        QTest::newRow("below") << "/Library/X" << "/Library/" << true;
        QTest::newRow("sibling with prefix name") << "/LibraryX/a" << "/Library" << false;
        QTest::newRow("dotdot escapes") << "/Library/../etc" << "/Library" << false;
        QTest::newRow("root") << "/anything" << "/" << true;
    }
    void withinIsComponentWise()
    {
        QFETCH(QString, path);
        QFETCH(QString, prefix);
        QFETCH(bool, within);
        QCOMPARE(Paths::isWithin(path, prefix), within);
    }

    void toolTableResolution()
    {
        MacTree tree;
        tree.activate();
        // A fake at the macOS path wins.
        const QString fake = tree.fakeTool("/usr/sbin/lsof", "fake\n");
        QCOMPARE(ToolTable::resolve("/usr/sbin/lsof"), fake);
        // No fake, no Linux equivalent: missing.
        QCOMPARE(ToolTable::resolve("/usr/bin/tmutil"), QString());
        // Relative names never resolve.
        QCOMPARE(ToolTable::resolve("tar"), QString());
        // Linux equivalent of the same name.
        const QString tar = ToolTable::resolve("/usr/bin/tar");
        QVERIFY(tar.endsWith("/tar"));
        QVERIFY(!tar.startsWith(tree.root()));
        // A non-executable file at the path does not count.
        tree.writeFile("/usr/sbin/purge", "not a tool");
        QCOMPARE(ToolTable::resolve("/usr/sbin/purge"), QString());
    }

    // The password prompt and the other tools of the Linux desktop come from
    // the real system: a demo root has none of them, and a tree the user can
    // write must never supply the prompt.
    void desktopToolsComeFromTheRealSystem_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("pkexec") << "/usr/bin/pkexec";
        QTest::newRow("xdg-mime") << "/usr/bin/xdg-mime";
        QTest::newRow("xdg-open") << "/usr/bin/xdg-open";
    }
    void desktopToolsComeFromTheRealSystem()
    {
        QFETCH(QString, tool);
        MacTree tree;
        tree.activate();
        // As in the app on a demo root: the desktop is the real one.
        ToolTable::setDesktopRoot(QString());
        const QString name = QFileInfo(tool).fileName();
        const QString real = QFileInfo(tool).isExecutable() ? tool : QString();
        // Nothing under the root: the real one.
        QCOMPARE(ToolTable::resolve(tool), real);
        // A planted file under the root is not taken.
        tree.writeFile(tool, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(tree.path(tool), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(ToolTable::resolve(tool), real);
        QCOMPARE(ToolTable::resolveIn(tree.root(), tool), real);
        if (real.isEmpty())
            QSKIP(qPrintable(name + QStringLiteral(" is not installed here")));
        QVERIFY(!ToolTable::resolve(tool).startsWith(tree.root()));
    }

    // A test's fake of a desktop tool is seen until its tree goes.
    void fakeDesktopToolServesItsTree()
    {
        QString fake;
        {
            MacTree tree;
            tree.activate();
            fake = tree.fakeTool("/usr/bin/xdg-open", "fake\n");
            QCOMPARE(ToolTable::resolve("/usr/bin/xdg-open"), fake);
            QCOMPARE(ToolTable::resolve("/usr/bin/pkexec"), QString());
        }
        QCOMPARE(ToolTable::desktopRoot(), QStringLiteral("/"));
        QVERIFY(ToolTable::resolve("/usr/bin/xdg-open") != fake);
    }

    // The guard of the real machine: on a root of its own (the demo, every
    // test) a tool that changes the whole system resolves to the tree's
    // fake or to nothing, never to the machine's own. The machine stands
    // here as a second tree that holds every one of them and is where the
    // desktop's tools are looked up, as in the app on a demo root.
    void systemChangingToolsStayInTheTree_data()
    {
        QTest::addColumn<QString>("tool");
        for (const char *tool : {"/usr/bin/systemctl", "/bin/systemctl", "/bin/launchctl", "/usr/bin/tccutil",
                                 "/usr/sbin/purge", "/usr/bin/tmutil", "/usr/bin/dscacheutil", "/usr/bin/mdutil",
                                 "/usr/sbin/diskutil", "/usr/bin/chflags", "/usr/sbin/pkgutil", "/usr/sbin/spctl",
                                 "/usr/bin/qlmanage", "/usr/sbin/installer", "/usr/sbin/softwareupdate",
                                 "/usr/bin/osascript",
                                 "/System/Library/Frameworks/CoreServices.framework/Frameworks/LaunchServices.framework/"
                                 "Support/lsregister"})
            QTest::newRow(tool) << QString::fromLatin1(tool);
    }
    void systemChangingToolsStayInTheTree()
    {
        QFETCH(QString, tool);
        const QString name = QFileInfo(tool).fileName();
        MacTree machine(QStringLiteral("root"));
        for (const QString &dir : {QStringLiteral("/usr/bin/"), QStringLiteral("/bin/"), QStringLiteral("/usr/sbin/"),
                                   QStringLiteral("/sbin/")})
            machine.fakeTool(dir + name);
        machine.fakeTool(tool);
        MacTree tree;
        tree.activate();
        ToolTable::setDesktopRoot(machine.root());

        QVERIFY2(!ToolTable::hasLinuxEquivalent(name), qPrintable(name));
        const QString found = ToolTable::resolve(tool);
        QVERIFY2(found.isEmpty() || found.startsWith(tree.root() + QLatin1Char('/')), qPrintable(found));
        const QString fake = tree.fakeTool(tool);
        QCOMPARE(ToolTable::resolve(tool), fake);
        QCOMPARE(ToolTable::resolveIn(tree.root(), tool), fake);
    }

    void fakeToolRecordsArguments()
    {
        MacTree tree;
        const QString tool = tree.fakeTool("/usr/bin/hdiutil", "out\n", 3, "err\n");
        QProcess p;
        const QStringList args{"info", "", "a b", "new\nline", "-plist", "$x'\""};
        p.start(tool, args);
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 3);
        QCOMPARE(p.readAllStandardOutput(), QByteArray("out\n"));
        QCOMPARE(p.readAllStandardError(), QByteArray("err\n"));
        p.start(tool, {"second"});
        QVERIFY(p.waitForFinished());
        p.start(tool, QStringList{});
        QVERIFY(p.waitForFinished());
        const auto calls = tree.calls("/usr/bin/hdiutil");
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls.at(0), args);
        QCOMPARE(calls.at(1), QStringList{"second"});
        QCOMPARE(calls.at(2), QStringList{});
    }

    void manualClockMovesOnlyWhenTold()
    {
        ManualClock clock;
        const QDateTime start = clock.now();
        QCOMPARE(clock.monotonicMs(), 0);
        clock.advanceSeconds(61.5);
        QCOMPARE(clock.monotonicMs(), 61500);
        QCOMPARE(start.msecsTo(clock.now()), 61500);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
