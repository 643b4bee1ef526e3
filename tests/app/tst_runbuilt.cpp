// scripts/run-built, the part of scripts/run that starts a built app on the
// demo Mac, on a build folder of the test's own whose app is a stand-in: the
// stand-in's first start restarts itself as the app's language restart does
// (it ends with the status its starter named), and the script starts it
// again on the same session bus, X server and update sources, which answer
// all the while; once the app ends for good they go too. Then the real app
// on the demo, driven through its accessibility tree as a user would: the
// language switched to English and "Jetzt neu starten" pressed, the new
// instance checks every demo app against the demo's update sources. And the
// app's own removal on the demo, under the script's own X server: the
// remover runs on after the app, writes its result and removes Quorvel's
// files, and only then do the script and its services end.
#include "AtSpi.h"
#include "ChildGroup.h"
#include "Defaults.h"
#include "PrivateBus.h"
#include "Xvfb.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <QRegularExpression>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace tst_runbuilt {

// One start of the app, as the stand-in wrote it down.
struct Start
{
    int number = 0;
    QString bus;
    QString display;
    QString restartStatus;
};

QList<Start> startsIn(const QString &record)
{
    QFile f(record);
    QList<Start> starts;
    if (!f.open(QIODevice::ReadOnly))
        return starts;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 4)
            starts.append({fields.at(0).toInt(), QString::fromUtf8(fields.at(1)), QString::fromUtf8(fields.at(2)),
                           QString::fromUtf8(fields.at(3))});
    }
    return starts;
}

bool write(const QString &path, const QByteArray &text, bool executable = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return false;
    f.close();
    return !executable
           || f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                               | QFile::ExeGroup);
}

bool answersOn(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(10000);
}

bool busAnswers(const QString &address, const QString &name)
{
    QDBusConnection bus = QDBusConnection::connectToBus(address, name);
    const bool answers = bus.isConnected() && bus.interface()->registeredServiceNames().isValid();
    QDBusConnection::disconnectFromBus(name);
    return answers;
}

// The session bus's accessibility bus: the test's own bus.
class RunBuiltA11yBus : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")

public:
    QString address;

public slots:
    QString GetAddress() const { return address; }
};

// A build folder of the test's own: the real bundle and demo tools.
bool linkBuild(const QString &binary, const QString &build)
{
    if (!QDir().mkpath(build + QStringLiteral("/tests/app")))
        return false;
    bool ok = QFile::link(binary + QStringLiteral("/Quorvel.app"), build + QStringLiteral("/Quorvel.app"));
    for (const char *tool : {"quorvel_demo_mac", "quorvel_demo_updates"})
        ok = ok && QFile::link(binary + QStringLiteral("/tests/app/") + QLatin1String(tool),
                               build + QStringLiteral("/tests/app/") + QLatin1String(tool));
    return ok;
}

// The remover's process: the program that runs from its own folder in
// `temp` (Quorvel-Entfernen-…); 0 while there is none.
qint64 removerIn(const QString &temp)
{
    const QString below = QFileInfo(temp).canonicalFilePath() + QStringLiteral("/Quorvel-Entfernen-");
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().startsWith(below))
            return pid;
    }
    return 0;
}

// A top-level window of the X server named `title` is on screen (mapped and
// viewable); the server has no window manager, so Qt's windows are the
// root's own children.
bool windowShows(XClient &x, const QString &title)
{
    auto atom = [&](const char *name) {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(x.c, xcb_intern_atom(x.c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    const xcb_atom_t netName = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(x.c, xcb_query_tree(x.c, x.root), nullptr);
    if (!tree)
        return false;
    bool shows = false;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !shows; ++i) {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(x.c, xcb_get_window_attributes(x.c, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable)
            continue;
        xcb_get_property_reply_t *name =
            xcb_get_property_reply(x.c, xcb_get_property(x.c, 0, children[i], netName, utf8, 0, 1024), nullptr);
        if (name)
            shows = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(name)),
                                      xcb_get_property_value_length(name)) == title;
        std::free(name);
    }
    std::free(tree);
    return shows;
}

} // namespace tst_runbuilt

using namespace tst_runbuilt;

class TestRunBuilt : public QObject
{
    Q_OBJECT

private slots:
    void languageRestartKeepsTheUpdateSources();
    void removalKeepsTheServicesUntilTheRemoverEnds();
    void restartKeepsTheDemosServices()
    {
        const QString binary = qEnvironmentVariable("QUORVEL_BINARY_DIR");
        const QString script = qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/scripts/run-built");
        for (const char *tool : {"Xvfb", "dbus-daemon"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));

        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/Ablauf mit Neustart ü-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString build = dir.filePath(QStringLiteral("Bau folder"));
        const QString macos = build + QStringLiteral("/Quorvel.app/Contents/MacOS");
        QVERIFY(QDir().mkpath(macos));
        QVERIFY(QDir().mkpath(build + QStringLiteral("/tests/app")));
        for (const char *tool : {"quorvel_demo_mac", "quorvel_demo_updates"})
            QVERIFY(QFile::link(binary + QStringLiteral("/tests/app/") + QLatin1String(tool),
                                build + QStringLiteral("/tests/app/") + QLatin1String(tool)));
        const QString record = dir.filePath(QStringLiteral("starts"));
        const QString stop = dir.filePath(QStringLiteral("stop"));
        // The first start asks for a restart, the second one runs until the test says.
        QVERIFY(write(macos + QStringLiteral("/Quorvel"), QByteArrayLiteral(R"(#!/bin/sh
n=$(wc -l 2>/dev/null < "$STARTS" || echo 0)
n=$((n + 1))
printf '%s\t%s\t%s\t%s\n' "$n" "$DBUS_SESSION_BUS_ADDRESS" "$DISPLAY" "$QUORVEL_RESTART_STATUS" >> "$STARTS"
[ "$n" -eq 1 ] && exit "$QUORVEL_RESTART_STATUS"
while [ ! -e "$STOP" ]; do sleep 0.05; done
exit 0
)"), true));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("home"))));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY", "LC_ALL"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("STARTS"), record);
        env.insert(QStringLiteral("STOP"), stop);
        ChildGroup::ChildProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("/bin/bash"), {script, build});
        QVERIFY(run.waitForStarted());

        // The second start, while the script still runs.
        QList<Start> starts;
        QVERIFY(QTest::qWaitFor([&] {
            starts = startsIn(record);
            return starts.size() >= 2 || run.state() == QProcess::NotRunning;
        }, 600000));
        QVERIFY2(starts.size() == 2, run.readAll().constData());
        QCOMPARE(run.state(), QProcess::Running);
        QCOMPARE(starts.at(0).restartStatus, QStringLiteral("75"));
        QVERIFY(!starts.at(1).bus.isEmpty());
        QCOMPARE(starts.at(1).bus, starts.at(0).bus);
        QCOMPARE(starts.at(1).display, starts.at(0).display);

        // The services of the first start answer the second.
        QVERIFY(busAnswers(starts.at(1).bus, QStringLiteral("second start")));
        QFile address(build + QStringLiteral("/demo-mac/logs/updates.address"));
        QVERIFY(address.open(QIODevice::ReadOnly));
        const QUrl updates(QString::fromUtf8(address.readLine().trimmed()));
        QVERIFY2(updates.port() > 0, qPrintable(updates.toString()));
        QVERIFY(answersOn(quint16(updates.port())));

        // The app ends for good: the script and its services with it.
        QVERIFY(write(stop, "1"));
        QVERIFY(QTest::qWaitFor([&] { return run.state() == QProcess::NotRunning; }, 120000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(startsIn(record).size(), 2);
        QVERIFY(QTest::qWaitFor([&] { return !busAnswers(starts.at(1).bus, QStringLiteral("after")); }, 60000));
        QVERIFY(QTest::qWaitFor([&] { return !answersOn(quint16(updates.port())); }, 60000));
    }
};

void TestRunBuilt::languageRestartKeepsTheUpdateSources()
{
    const QString binary = qEnvironmentVariable("QUORVEL_BINARY_DIR");
    const QString script = qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/scripts/run-built");
    Xvfb x(QStringLiteral("1600x1000x24"));
    if (x.display().isEmpty())
        QSKIP(qPrintable(x.why()));
    PrivateBus bus;
    if (bus.address().isEmpty())
        QSKIP(qPrintable(bus.why()));
    QDBusConnection conn = QDBusConnection::connectToBus(bus.address(), QStringLiteral("run-built test"));
    QVERIFY(conn.isConnected());
    RunBuiltA11yBus a11y;
    a11y.address = bus.address();
    QVERIFY(conn.registerObject(QStringLiteral("/org/a11y/bus"), &a11y, QDBusConnection::ExportAllSlots));
    QVERIFY(conn.registerService(QStringLiteral("org.a11y.Bus")));

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/Ablauf der echten App ü-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString build = dir.filePath(QStringLiteral("Bau folder"));
    QVERIFY(linkBuild(binary, build));
    // The demo written ahead as the script writes it, so that it opens on Updates.
    const QString demo = build + QStringLiteral("/demo-mac");
    QProcess writer;
    writer.start(build + QStringLiteral("/tests/app/quorvel_demo_mac"), {demo});
    QVERIFY(writer.waitForFinished(300000));
    QCOMPARE(writer.exitCode(), 0);
    const QByteArray paths = writer.readAllStandardOutput();
    QFile pathsFile(demo + QStringLiteral("/paths"));
    QVERIFY(pathsFile.open(QIODevice::WriteOnly));
    pathsFile.write(paths.endsWith('\n') ? paths : paths + '\n');
    pathsFile.close();
    const QString home = QString::fromUtf8(paths.split('\n').value(1));
    QVERIFY(!home.isEmpty());
    {
        Defaults prefs(home + QStringLiteral("/Library/Preferences/com.pelkam.Quorvel.plist"));
        prefs.setValue(QStringLiteral("showsDashboard"), false);
        prefs.setValue(QStringLiteral("startSection"), QStringLiteral("updates"));
        prefs.remove(QStringLiteral("appLanguage"));
        prefs.remove(QStringLiteral("AppleLanguages"));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"WAYLAND_DISPLAY", "XAUTHORITY", "LC_ALL", "QT_QPA_PLATFORM", "XDG_CURRENT_DESKTOP"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(x.display()));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("home"))));
    ChildGroup::ChildProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QStringLiteral("/bin/bash"), {script, build});
    QVERIFY(run.waitForStarted());
    auto end = qScopeGuard([&] {
        const uint pid = conn.interface()->servicePid(QStringLiteral("com.pelkam.Quorvel")).value();
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        (void)QTest::qWaitFor([&] { return run.state() == QProcess::NotRunning; }, 120000);
    });

    auto appPid = [&] { return conn.interface()->servicePid(QStringLiteral("com.pelkam.Quorvel")).value(); };
    uint first = 0;
    QVERIFY(QTest::qWaitFor([&] { return (first = appPid()) > 0 || run.state() == QProcess::NotRunning; }, 300000));
    QVERIFY(first > 0);
    QString service;
    QVERIFY(QTest::qWaitFor([&] { return !(service = AtSpi::appService(conn, first)).isEmpty(); }, 120000));
    QVERIFY(AtSpi::waitFor(conn, service, QStringLiteral("the demo's updates"), [](const AtSpi::Snapshot &s) {
        return !s.names().filter(QStringLiteral("5 Updates verfügbar")).isEmpty();
    }, 300000));

    QVERIFY(AtSpi::pressWhenReady(conn, service, QStringLiteral("Einstellungen"), 120000));
    // The settings open on the section shown: the language is on the general page.
    QVERIFY(AtSpi::pressWhenReady(conn, service, QStringLiteral("Allgemein"), 120000));
    QVERIFY(AtSpi::pressWhenReady(conn, service, QStringLiteral("English"), 120000));
    QVERIFY(AtSpi::pressWhenReady(conn, service, QStringLiteral("Jetzt neu starten"), 120000));

    // The new instance, while the script and its services stay.
    uint second = 0;
    QVERIFY(QTest::qWaitFor([&] {
        second = appPid();
        return (second > 0 && second != first) || run.state() == QProcess::NotRunning;
    }, 300000));
    QCOMPARE(run.state(), QProcess::Running);
    QFile address(demo + QStringLiteral("/logs/updates.address"));
    QVERIFY(address.open(QIODevice::ReadOnly));
    const QUrl updates(QString::fromUtf8(address.readLine().trimmed()));
    QVERIFY(answersOn(quint16(updates.port())));
    QVERIFY(QTest::qWaitFor([&] { return !(service = AtSpi::appService(conn, second)).isEmpty(); }, 120000));
    // In English now, and every demo app checked against the demo's sources.
    QVERIFY(AtSpi::waitFor(conn, service, QStringLiteral("the updates found after the restart"), [](const AtSpi::Snapshot &s) {
        return !s.names().filter(QStringLiteral("5 updates available")).isEmpty()
               && s.names().filter(QStringLiteral("no connection")).isEmpty();
    }, 300000));
}

void TestRunBuilt::removalKeepsTheServicesUntilTheRemoverEnds()
{
    const QString binary = qEnvironmentVariable("QUORVEL_BINARY_DIR");
    const QString script = qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/scripts/run-built");
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed");
    // The accessibility tree on the test's own bus; the display is the
    // script's own, which ends with it.
    PrivateBus bus;
    if (bus.address().isEmpty())
        QSKIP(qPrintable(bus.why()));
    QDBusConnection conn = QDBusConnection::connectToBus(bus.address(), QStringLiteral("run-built removal test"));
    QVERIFY(conn.isConnected());
    RunBuiltA11yBus a11y;
    a11y.address = bus.address();
    QVERIFY(conn.registerObject(QStringLiteral("/org/a11y/bus"), &a11y, QDBusConnection::ExportAllSlots));
    QVERIFY(conn.registerService(QStringLiteral("org.a11y.Bus")));

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/Entfernen im Ablauf ü-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString build = dir.filePath(QStringLiteral("Bau folder"));
    QVERIFY(linkBuild(binary, build));
    const QString demo = build + QStringLiteral("/demo-mac");
    QProcess writer;
    writer.start(build + QStringLiteral("/tests/app/quorvel_demo_mac"), {demo});
    QVERIFY(writer.waitForFinished(300000));
    QCOMPARE(writer.exitCode(), 0);
    const QByteArray paths = writer.readAllStandardOutput();
    QFile pathsFile(demo + QStringLiteral("/paths"));
    QVERIFY(pathsFile.open(QIODevice::WriteOnly));
    pathsFile.write(paths.endsWith('\n') ? paths : paths + '\n');
    pathsFile.close();
    const QString home = QString::fromUtf8(paths.split('\n').value(1));
    const QString temp = QString::fromUtf8(paths.split('\n').value(2));
    QVERIFY(!home.isEmpty() && !temp.isEmpty());
    const QString prefsFile = home + QStringLiteral("/Library/Preferences/com.pelkam.Quorvel.plist");
    {
        Defaults prefs(prefsFile);
        prefs.setValue(QStringLiteral("showsDashboard"), false);
        prefs.setValue(QStringLiteral("startSection"), QStringLiteral("cleanup"));
        prefs.remove(QStringLiteral("appLanguage"));
        prefs.remove(QStringLiteral("AppleLanguages"));
    }
    // Quorvel's own files in the demo's home, as far as a start makes them.
    const QStringList own{prefsFile, home + QStringLiteral("/Library/Application Support/Quorvel"),
                          home + QStringLiteral("/Library/Caches/com.pelkam.Quorvel"),
                          home + QStringLiteral("/Library/Logs/Quorvel")};

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "LC_ALL", "QT_QPA_PLATFORM", "XDG_CURRENT_DESKTOP"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("home"))));
    ChildGroup::ChildProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("/bin/bash"), {script, build});
    QVERIFY(run.waitForStarted());
    QByteArray said;
    auto hear = [&] {
        said += run.readAll();
        return QString::fromUtf8(said);
    };
    auto end = qScopeGuard([&] {
        run.kill();
        (void)run.waitForFinished(60000);
    });

    // The script's own display, for the wheel and the remover's OK.
    static const QRegularExpression ownDisplay(QStringLiteral("run: own Xvfb on (:\\d+)"));
    QString display;
    QVERIFY(QTest::qWaitFor([&] {
        display = ownDisplay.match(hear()).captured(1);
        return !display.isEmpty() || run.state() == QProcess::NotRunning;
    }, 120000));
    QVERIFY2(!display.isEmpty(), said.constData());
    uint pid = 0;
    QVERIFY(QTest::qWaitFor([&] {
        hear();
        return (pid = conn.interface()->servicePid(QStringLiteral("com.pelkam.Quorvel")).value()) > 0
               || run.state() == QProcess::NotRunning;
    }, 300000));
    QVERIFY2(pid > 0, said.constData());
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(own.at(1)); }, 120000));
    QString service;
    QVERIFY(QTest::qWaitFor([&] { return !(service = AtSpi::appService(conn, pid)).isEmpty(); }, 120000));

    XClient pointer(display.toLatin1());
    QVERIFY(pointer.isConnected());
    QVERIFY(AtSpi::pressWhenReady(conn, service, QStringLiteral("Einstellungen"), 120000));
    QVERIFY(AtSpi::pressWhenReady(conn, service, QStringLiteral("Über"), 120000));
    // The removal is at the end of the page: the wheel over the page brings it into view.
    QVERIFY(QTest::qWaitFor([&] {
        if (AtSpi::press(conn, service, QStringLiteral("Entfernen …")))
            return true;
        pointer.move(720, 450);
        xcb_test_fake_input(pointer.c, XCB_BUTTON_PRESS, 5, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(pointer.c, XCB_BUTTON_RELEASE, 5, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(pointer.c);
        return false;
    }, 120000));
    QVERIFY(AtSpi::pressWhenReady(conn, service, QStringLiteral("Endgültig entfernen"), 120000));

    // The app goes, the script stays; the remover works and tells its result.
    QVERIFY(QTest::qWaitFor([&] { return !conn.interface()->isServiceRegistered(QStringLiteral("com.pelkam.Quorvel")); },
                            120000));
    static const QRegularExpression result(QStringLiteral("^ERGEBNIS (ok|teilweise) – .+$"), QRegularExpression::MultilineOption);
    QVERIFY2(QTest::qWaitFor([&] { return result.match(hear()).hasMatch() || run.state() == QProcess::NotRunning; }, 300000)
                 && result.match(hear()).hasMatch(),
             said.constData());
    QCOMPARE(run.state(), QProcess::Running);
    for (const QString &path : own)
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    // Its window is on the script's display; it waits there for OK.
    QVERIFY2(QTest::qWaitFor([&] { return removerIn(temp) > 0; }, 120000), said.constData());
    QVERIFY(QTest::qWaitFor([&] { return windowShows(pointer, QStringLiteral("Quorvel entfernen")); }, 120000));
    // The demo's update sources still answer while the remover is there.
    QFile address(demo + QStringLiteral("/logs/updates.address"));
    QVERIFY(address.open(QIODevice::ReadOnly));
    const QUrl updates(QString::fromUtf8(address.readLine().trimmed()));
    QVERIFY2(updates.port() > 0, qPrintable(updates.toString()));
    QVERIFY(answersOn(quint16(updates.port())));

    // OK ends the remover, and with it the script; its folder goes too.
    QVERIFY(QTest::qWaitFor([&] {
        if (run.state() == QProcess::NotRunning)
            return true;
        pointer.type({0xff0d});
        return QTest::qWaitFor([&] { return run.state() == QProcess::NotRunning; }, 2000);
    }, 120000));
    end.dismiss();
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QVERIFY2(run.exitCode() == 0, said.constData());
    QVERIFY(QDir(temp).entryList({QStringLiteral("Quorvel-Entfernen-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    // Only now do the demo's services end.
    QVERIFY(QTest::qWaitFor([&] { return !answersOn(quint16(updates.port())); }, 60000));
    QVERIFY(QTest::qWaitFor([&] { return !XClient(display.toLatin1()).isConnected(); }, 60000));
}

QTEST_GUILESS_MAIN(TestRunBuilt)
#include "tst_runbuilt.moc"
