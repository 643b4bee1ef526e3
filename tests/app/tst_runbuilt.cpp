// scripts/run-built, the part of scripts/run that starts a built app on the
// demo Mac, on a build folder of the test's own whose app is a stand-in: the
// stand-in's first start restarts itself as the app's language restart does
// (it ends with the status its starter named), and the script starts it
// again on the same session bus, X server and update sources, which answer
// all the while; once the app ends for good they go too.
#include "ChildGroup.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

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

} // namespace

class TestRunBuilt : public QObject
{
    Q_OBJECT

private slots:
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

QTEST_GUILESS_MAIN(TestRunBuilt)
#include "tst_runbuilt.moc"
