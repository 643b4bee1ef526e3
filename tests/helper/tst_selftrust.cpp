// The helper on the real root is the one systemd runs as root from the units
// of its bundle: it serves only while root alone can change its program and
// those units, every folder above them too, and says why it refuses.
#include "BuildTree.h"
#include "OtherUser.h"
#include "RootTrust.h"
#include "SocketFolder.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plays the user in this test: the account that files are given to and that the helper runs as
// when asUser is set.
constexpr uid_t nobody = 65534;

// The one departure from a bundle that root alone can change. Each row applies a single value, so
// a refusal can be traced to one cause.
enum class Change { none, programTheUsers, programFolderOpen, serviceGroupWritable, unitsFolderTheUsers, bundleTheUsers };

} // namespace

// Starts a copy of the real helper from a bundle laid out in a temporary folder and watches
// whether its socket appears. Serving means the socket is there; refusing means exit code 1 and a
// log that says why.
class TestSelfTrust : public QObject
{
    Q_OBJECT

private slots:
    void servesOnlyFromFilesRootAloneCanChange_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("asUser");
        QTest::addColumn<bool>("serves");
        QTest::newRow("root's alone") << Change::none << false << true;
        // What counts is who can change the files, not who runs the program, so a helper started
        // by a user from root's files still serves.
        QTest::newRow("root's alone, run by a user") << Change::none << true << true;
        QTest::newRow("program the user's") << Change::programTheUsers << false << false;
        QTest::newRow("program in a folder others may write") << Change::programFolderOpen << false << false;
        QTest::newRow("service unit writable by the group") << Change::serviceGroupWritable << false << false;
        QTest::newRow("units in the user's folder") << Change::unitsFolderTheUsers << false << false;
        QTest::newRow("the user's bundle, run by the user") << Change::bundleTheUsers << true << false;
    }

    void servesOnlyFromFilesRootAloneCanChange()
    {
        QFETCH(Change, change);
        QFETCH(bool, asUser);
        QFETCH(bool, serves);
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        QTemporaryDir dir(TestFolder::defaultTemplate());
        QVERIFY(TestFolder::requireMade(dir, "TestSelfTrust"));
        // QTemporaryDir creates its folder for the owner alone. The other account must be able to
        // pass through it to start the program.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        // The folders above the bundle count too. If one of them is open to others, even the
        // unchanged bundle would be refused, so the test cannot say anything and is skipped.
        if (const std::optional<QString> open = RootTrust::changeableByOthers(dir.path()))
            QSKIP(qPrintable(QStringLiteral("the temporary folder lies below %1, which others may change").arg(*open)));

        const QString bundle = dir.filePath(QStringLiteral("Quorvel.app"));
        const QString macos = bundle + QStringLiteral("/Contents/MacOS");
        const QString daemons = bundle + QStringLiteral("/Contents/Library/LaunchDaemons");
        QVERIFY(QDir().mkpath(macos) && QDir().mkpath(daemons));
        const QString program = macos + QStringLiteral("/QuorvelHelper");
        // A copy, so the changes of owner and mode below never touch the helper in the build
        // folder.
        QVERIFY(QFile::copy(BuildTree::helperExecutable(), program));
        const QString service = daemons + QStringLiteral("/com.pelkam.Quorvel.Helper.service");
        const QString socketUnit = daemons + QStringLiteral("/com.pelkam.Quorvel.Helper.socket");
        // The units are placeholders with just a section header; the test varies who may change
        // them, not what they say.
        for (const QString &unit : {service, socketUnit}) {
            QFile f(unit);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("[Unit]\n") > 0);
        }
        // Modes are set explicitly so that the umask of the test run does not decide the result.
        for (const QString &d : {bundle, bundle + QStringLiteral("/Contents"), macos,
                                 bundle + QStringLiteral("/Contents/Library"), daemons})
            QVERIFY(::chmod(QFile::encodeName(d).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(program).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(service).constData(), 0644) == 0);
        QVERIFY(::chmod(QFile::encodeName(socketUnit).constData(), 0644) == 0);

        auto toNobody = [](const QString &path) { return ::chown(QFile::encodeName(path).constData(), nobody, nobody) == 0; };
        switch (change) {
        case Change::none:
            break;
        case Change::programTheUsers:
            QVERIFY(toNobody(program));
            break;
        case Change::programFolderOpen:
            // The program still belongs to root, but whoever can write its folder can put another
            // file in its place.
            QVERIFY(::chmod(QFile::encodeName(macos).constData(), 0777) == 0);
            break;
        case Change::serviceGroupWritable:
            QVERIFY(::chmod(QFile::encodeName(service).constData(), 0664) == 0);
            break;
        case Change::unitsFolderTheUsers:
            QVERIFY(toNobody(daemons));
            break;
        case Change::bundleTheUsers:
            // Changes the whole bundle recursively. In this row the same account also runs the
            // helper, so owning both sides must not make it acceptable.
            QCOMPARE(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), bundle}), 0);
            break;
        }

        SocketFolder sockets;
        // The helper creates its socket here under its own account, so the folder has to be
        // writable for nobody in the asUser rows.
        QVERIFY(::chmod(QFile::encodeName(sockets.path()).constData(), asUser ? 0777 : 0700) == 0);
        const QString socket = sockets.filePath(QStringLiteral("h.sock"));
        // On the real root, as its unit starts it; no client is admitted.
        const QStringList args{QStringLiteral("--socket"), socket, QStringLiteral("--client"),
                               dir.filePath(QStringLiteral("kein Client")), QStringLiteral("--log-stderr")};
        QProcess helper;
        if (asUser)
            helper.start(QStringLiteral("setpriv"), OtherUser::asNobody(program, args));
        else
            helper.start(program, args);
        QVERIFY(helper.waitForStarted(60000));
        // Waits for whichever comes first, the socket or the end of the process, so a refusing row
        // does not have to sit out the time limit.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket) || helper.state() == QProcess::NotRunning, 120000);
        // Recorded before the helper is stopped, because the socket may disappear along with it.
        const bool listened = QFileInfo::exists(socket);
        if (helper.state() != QProcess::NotRunning) {
            helper.terminate();
            QVERIFY(helper.waitForFinished(60000));
        }
        const QString log = QString::fromUtf8(helper.readAllStandardError());
        QVERIFY2(listened == serves, qPrintable(log));
        if (!serves) {
            QCOMPARE(helper.exitCode(), 1);
            // Both phrases are required, so an exit with code 1 for some other error does not pass
            // as the expected refusal.
            QVERIFY2(log.contains(QLatin1String("refusing to serve")) && log.contains(QLatin1String("by others than root")),
                     qPrintable(log));
        }
    }
};

QTEST_GUILESS_MAIN(TestSelfTrust)
#include "tst_selftrust.moc"
