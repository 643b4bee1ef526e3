// The real Quorvel under the test's own X server and session bus: a login
// start stays in the background, a second start reopens its window and ends,
// and SIGTERM (a power-off) ends it without the quit notice.
#include "MacTree.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

#include <csignal>

class TestExecutable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char *tool : {"Xvfb", "dbus-daemon", "xwininfo"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        m_app = QDir(qEnvironmentVariable("QUORVEL_BINARY_DIR")).filePath(QStringLiteral("Quorvel.app/Contents/MacOS/Quorvel"));
        QVERIFY(QFileInfo::exists(m_app));

        QTemporaryFile displayFile;
        QVERIFY(displayFile.open());
        m_xvfb.setStandardOutputFile(displayFile.fileName());
        m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("1440x900x24"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp")});
        QVERIFY(m_xvfb.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(displayFile.size() > 0, 20000);
        m_display = QStringLiteral(":") + QString::fromLatin1(displayFile.readAll()).trimmed();

        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address")});
        QVERIFY(m_bus.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 20000);
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    }

    void cleanupTestCase()
    {
        for (QProcess *p : {&m_bus, &m_xvfb}) {
            p->terminate();
            p->waitForFinished(5000);
        }
    }

    void reopenAndTerminate()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("observer"));
        QVERIFY(bus.isConnected());

        QProcess first;
        first.setProcessEnvironment(environment());
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(m_app, {QStringLiteral("--login-item")});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(bus.interface()->isServiceRegistered(QStringLiteral("com.pelkam.Quorvel")), 30000);
        // A login start with background running on opens no window.
        QTest::qWait(500);
        QVERIFY2(!hasMainWindow(), "the login start showed its window");

        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(m_app, {});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(hasMainWindow(), 30000);
        QCOMPARE(first.state(), QProcess::Running);

        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("observer"));
    }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        env.insert(QStringLiteral("HOME"), m_tree.home());
        env.insert(QStringLiteral("QUORVEL_ROOT"), m_tree.root());
        return env;
    }

    bool hasMainWindow() const
    {
        QProcess info;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        info.setProcessEnvironment(env);
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        if (!info.waitForFinished(10000))
            return false;
        // Mapped top-level windows titled as the main window.
        for (const QByteArray &line : info.readAllStandardOutput().split('\n'))
            if (line.contains("\"Quorvel\": (\"Quorvel\""))
                return true;
        return false;
    }

    MacTree m_tree;
    QProcess m_xvfb;
    QProcess m_bus;
    QString m_display;
    QString m_address;
    QString m_app;
};

QTEST_GUILESS_MAIN(TestExecutable)
#include "tst_executable.moc"
