// Which peers a helper admits depends on who runs it: as root only the
// installed app (the very file, owned by root, writable by nobody else),
// unless the app started it on a root of its own and asked it to serve just
// that app; a helper without root on a root of its own (the demo Mac's,
// which the app starts as its user) admits the process that started it
// instead, and nobody else. On the real root nothing is relaxed.

#include "HelperHarness.h"
#include "PeerCheck.h"

#include <QDir>
#include <QTest>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

using namespace HelperHarness;

namespace {

class TestPeerRule : public QObject
{
    Q_OBJECT

private slots:
    void ruleByWhoRunsTheHelper_data()
    {
        QTest::addColumn<quint32>("helperUid");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("startedByApp");
        QTest::addColumn<quint32>("peerUid");
        QTest::addColumn<bool>("peerIsStarter");
        QTest::addColumn<QString>("refusal"); // how the reason starts; empty: admitted
        const QString strict = QStringLiteral("client executable missing");
        const QString otherUser = QStringLiteral("peer runs as another user than the helper");
        QTest::newRow("root helper on a demo root, its starter") << 0u << "/demo" << false << 1000u << true << strict;
        QTest::newRow("root helper on a demo root, a root starter") << 0u << "/demo" << false << 0u << true
                                                                    << "peer runs as root";
        QTest::newRow("root helper the app started, its root starter") << 0u << "/demo" << true << 0u << true << "";
        QTest::newRow("root helper the app started, a user's process") << 0u << "/demo" << true << 1000u << true
                                                                       << otherUser;
        QTest::newRow("root helper the app started, another root process")
            << 0u << "/demo" << true << 0u << false << "peer is not the process that started the helper";
        QTest::newRow("root helper on the real root") << 0u << "/" << false << 1000u << true << strict;
        QTest::newRow("root helper on the real root, asked to admit its starter") << 0u << "/" << true << 0u << true
                                                                                  << "peer runs as root";
        QTest::newRow("user helper on the real root") << 1000u << "/" << false << 1000u << true << strict;
        QTest::newRow("user helper on a demo root, its starter") << 1000u << "/demo" << false << 1000u << true << "";
        QTest::newRow("user helper, a root spelled with a slash more") << 1000u << "/demo/" << false << 1000u << true
                                                                       << "";
        QTest::newRow("user helper, another process of its user")
            << 1000u << "/demo" << false << 1000u << false << "peer is not the process that started the helper";
        QTest::newRow("user helper, another user") << 1000u << "/demo" << false << 1001u << true << otherUser;
        QTest::newRow("user helper, a root peer") << 1000u << "/demo" << false << 0u << true << otherUser;
    }
    void ruleByWhoRunsTheHelper()
    {
        QFETCH(quint32, helperUid);
        QFETCH(QString, root);
        QFETCH(bool, startedByApp);
        QFETCH(quint32, peerUid);
        QFETCH(bool, peerIsStarter);
        QFETCH(QString, refusal);
        // The starter is this process; another is its parent.
        const qint64 starter = QCoreApplication::applicationPid();
        const PeerCheck::Check check =
            PeerCheck::forHelper(helperUid, root, QStringLiteral("/nonexistent/Quorvel"), starter, startedByApp);
        const PeerCredentials peer{peerIsStarter ? starter : qint64(::getppid()), peerUid, peerUid};
        const std::optional<QString> why = check(peer);
        if (refusal.isEmpty())
            QCOMPARE(why, std::nullopt);
        else
            QVERIFY2(why && why->startsWith(refusal), qPrintable(why.value_or(QStringLiteral("admitted"))));
    }

    // The real helper as root on a system root of its own: it admits the
    // installed client, and no copy of it that the user could change.
    void rootHelperOnADemoRootAdmitsOnlyTheInstalledApp()
    {
        ClientExe client;
        if (!client.prepare())
            QSKIP("needs root and setpriv");
        QTemporaryDir root;
        QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("Users"))));
        HelperProcess helper(root.path(), client.exe);
        QVERIFY2(helper.waitReady(), qPrintable(helper.output()));

        ClientResult r = runClient(client.exe, nobody, helper.socket(), QStringLiteral("version"));
        QCOMPARE(r.outcome, QStringLiteral("replied"));
        QCOMPARE(r.data, QByteArray("2"));

        // The same program, but the user's own file.
        QVERIFY(::chown(QFile::encodeName(client.exe).constData(), nobody, nobody) == 0);
        r = runClient(client.exe, nobody, helper.socket(), QStringLiteral("version"));
        QCOMPARE(r.outcome, QStringLiteral("notReached"));
        // Root's again, but the group may change it.
        QVERIFY(::chown(QFile::encodeName(client.exe).constData(), 0, 0) == 0);
        QVERIFY(::chmod(QFile::encodeName(client.exe).constData(), 0775) == 0);
        r = runClient(client.exe, nobody, helper.socket(), QStringLiteral("version"));
        QCOMPARE(r.outcome, QStringLiteral("notReached"));

        const QString log = helper.stopAndLog().join(QLatin1Char('\n'));
        QVERIFY2(log.contains(QStringLiteral("uid=65534: client executable not owned by root")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("uid=65534: client executable writable by others")), qPrintable(log));
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--wire-client") == 0)
        return wireClient(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    TestPeerRule test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_peerrule.moc"
