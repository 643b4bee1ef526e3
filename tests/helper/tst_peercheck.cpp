// The real peer check against real processes: the installed client (this
// program, copied root-owned) started as an ordinary user, differing from an
// admitted client in one thing per row.

#include "HelperHarness.h"
#include "PeerCheck.h"

#include <QDir>
#include <QTest>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>

using namespace HelperHarness;
using Reason = std::optional<QString>;

namespace {

// Child mode: becomes the kind of peer `mode` names, says "ready" and waits
// until its standard input closes.
int peerChild(const char *mode, const char *file)
{
    const QByteArray m(mode);
    // An exec normally leaves a process dumpable, so the child has to clear the flag itself. The
    // "dumpable" mode skips this and every other mode does it, which keeps each remaining row down
    // to its one difference.
    if (m != "dumpable")
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // PTRACE_TRACEME makes the parent the tracer without any help from it. Where that is
    // forbidden, the "error: ptrace" line lets peers() skip the row instead of failing it.
    if (m == "traced" && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
        std::printf("error: ptrace %d\n", errno);
        return 2;
    }
    if (m == "map") {
        const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
        // The mapping is never undone, so it is still there when the parent runs the check.
        // PROT_EXEC is what makes the file count as code the peer runs; nothing in it is executed.
        if (fd < 0 || ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0) == MAP_FAILED) {
            std::printf("error: map %d\n", errno);
            return 2;
        }
    }
    std::printf("ready\n");
    // Standard output is a pipe here and so fully buffered; without the flush the line would stay
    // in the child while both sides wait. It is printed last, so "ready" means that the mode's
    // setup is complete.
    std::fflush(stdout);
    char c;
    // fread returns 0 at end of file, so the child also ends by itself if the parent goes away and
    // the pipe closes.
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
    return 0;
}

// The program's ELF header says it is loaded at a fixed address (ET_EXEC),
// as a program linked without PIE is.
bool linkedWithoutPie(const QString &program)
{
    QFile f(program);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // 18 bytes are the 16 identification bytes plus the two-byte object type. Type 2 is ET_EXEC,
    // stored low byte first as 2, 0; a PIE program has 3, 0 and gives false, as does a file that
    // is too short. The literal is split because "E" would otherwise be read as another hex digit
    // of \x7f.
    const QByteArray head = f.read(18);
    return head.size() == 18 && head.startsWith("\x7f" "ELF") && quint8(head.at(16)) == 2 && head.at(17) == 0;
}

// A running peer; ended when it goes out of scope.
class Peer
{
public:
    // `plain`: the program takes no arguments (it is not this test program).
    Peer(const QString &exe, quint32 uid, const QString &mode, const QProcessEnvironment &env, const QString &file = {},
         bool plain = false)
        : m_uid(uid)
    {
        m_process.setProcessEnvironment(env);
        // The "-" stands in for a missing file so that the child always gets three arguments:
        // main() enters child mode only when argc is exactly 4. The environment has to be set
        // before this start.
        startAs(m_process, uid, exe,
                plain ? QStringList() : QStringList{"--peer-child", mode, file.isEmpty() ? QStringLiteral("-") : file});
    }
    ~Peer()
    {
        // Waiting after the kill reaps the child, so m_process is not destroyed while its process
        // still runs.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // The first line it printed ("ready" or why not).
    QString waitReady()
    {
        if (!m_process.waitForStarted(5000))
            return QStringLiteral("not started");
        QByteArray out;
        // Output may arrive in pieces, so it is collected until a whole line is there. The loop
        // also ends when the child closes its output or stays silent for ten seconds, and the text
        // so far is then returned as the reason.
        while (!out.contains('\n') && m_process.waitForReadyRead(10000))
            out += m_process.readAllStandardOutput();
        if (out.startsWith("ready\n"))
            return QStringLiteral("ready");
        return QString::fromLocal8Bit(out + m_process.readAllStandardError()).trimmed();
    }
    // Meaningful only while the process runs, since QProcess gives 0 as the id otherwise. The user
    // is the one asked for at the start, not one read back from the process.
    PeerCredentials credentials() const { return {m_process.processId(), m_uid, m_uid}; }

private:
    QProcess m_process;
    quint32 m_uid;
};

} // namespace

class TestPeerCheck : public QObject
{
    Q_OBJECT

private slots:
    void executableViolation_data()
    {
        QTest::addColumn<QString>("kind"); // what stands at the path
        QTest::addColumn<uint>("owner");
        QTest::addColumn<uint>("mode");
        QTest::addColumn<QString>("expected"); // start of the reason; empty = fine

        QTest::newRow("root 0755") << "file" << 0u << 0755u << QString();
        QTest::newRow("root 0555") << "file" << 0u << 0555u << QString();
        QTest::newRow("missing") << "none" << 0u << 0755u << "client executable missing";
        QTest::newRow("folder") << "folder" << 0u << 0755u << "client executable is not a file";
        QTest::newRow("owned by nobody") << "file" << nobody << 0755u << "client executable not owned by root";
        // 0775 adds only the group's write bit to the admitted 0755, and 0757 in the next row only
        // the write bit for others, so each bit is tested alone.
        QTest::newRow("group writable") << "file" << 0u << 0775u << "client executable writable by others";
        QTest::newRow("world writable") << "file" << 0u << 0757u << "client executable writable by others";
    }
    void executableViolation()
    {
        QFETCH(QString, kind);
        QFETCH(uint, owner);
        QFETCH(uint, mode);
        QFETCH(QString, expected);
        if (::geteuid() != 0)
            QSKIP("needs root to give files away");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quorvel"));
        if (kind == QLatin1String("file"))
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), path));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        if (kind != QLatin1String("none")) {
            // The folder gets its owner and mode too, so that row can be refused only for not
            // being a file. The explicit chmod also replaces whatever permissions the copy or the
            // umask left.
            QCOMPARE(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
        }
        // An empty optional means no objection; otherwise it holds the reason. The "admitted"
        // below is just the failure text for when a reason was expected and none came.
        const Reason r = PeerCheck::executableViolation(path);
        if (expected.isEmpty())
            QVERIFY2(!r, qPrintable(r.value_or(QString())));
        else
            QVERIFY2(r && r->startsWith(expected), qPrintable(r.value_or(QStringLiteral("admitted"))));
    }

    void peers_data()
    {
        QTest::addColumn<QString>("mode");     // admitted | dumpable | traced | map | other | nonpie
        QTest::addColumn<uint>("uid");
        QTest::addColumn<QString>("variable"); // set in its environment
        QTest::addColumn<QString>("mapped");   // owner:mode of a file it maps executable
        QTest::addColumn<QString>("expected"); // part of the reason; empty = admitted

        QTest::newRow("the app as a user") << "admitted" << nobody << QString() << QString() << QString();
        // Code at a fixed low address: its ranges are written with leading zeros in maps.
        QTest::newRow("the app linked without PIE") << "nonpie" << nobody << QString() << QString() << QString();
        QTest::newRow("the app as root") << "admitted" << 0u << QString() << QString() << "peer runs as root";
        QTest::newRow("another program") << "other" << nobody << QString() << QString()
                                         << "peer is not the client executable";
        QTest::newRow("dumpable") << "dumpable" << nobody << QString() << QString() << "peer is dumpable";
        QTest::newRow("traced") << "traced" << nobody << QString() << QString() << "peer is traced";
        // The names come from the checker's own list, so a variable added there gets its row here
        // without a change to this test.
        for (const QString &name : PeerCheck::injectingVariables())
            QTest::newRow(qPrintable(name)) << "admitted" << nobody << name << QString()
                                            << "peer environment holds " + name;
        // The counterpart of the three rows below: mapping a further file as code is no reason for
        // refusal by itself, only its owner or mode is.
        QTest::newRow("maps a root file") << "map" << nobody << QString() << "0:0644" << QString();
        QTest::newRow("maps a user's file") << "map" << nobody << QString() << "65534:0644"
                                            << "peer runs code of a file not owned by root";
        QTest::newRow("maps a group-writable file") << "map" << nobody << QString() << "0:0664"
                                                    << "peer runs code of a file writable by others";
        QTest::newRow("maps a world-writable file") << "map" << nobody << QString() << "0:0646"
                                                    << "peer runs code of a file writable by others";
    }
    void peers()
    {
        QFETCH(QString, mode);
        QFETCH(uint, uid);
        QFETCH(QString, variable);
        QFETCH(QString, mapped);
        QFETCH(QString, expected);
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        ClientExe client;
        QVERIFY(client.prepare());

        QString file;
        if (!mapped.isEmpty()) {
            file = client.dir.filePath(QStringLiteral("code.bin"));
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), file));
            const uint owner = mapped.section(':', 0, 0).toUInt();
            // The mode is read as octal: "0:0664" splits into owner 0 and "0664", which becomes
            // the permission bits 0664. Read as decimal, it would set quite different bits.
            const uint fileMode = mapped.section(':', 1).toUInt(nullptr, 8);
            QCOMPARE(::chown(QFile::encodeName(file).constData(), owner, owner), 0);
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), fileMode), 0);
        }
        if (mode == QLatin1String("nonpie")) {
            // The installed client is the program linked without PIE.
            QVERIFY(QFile::remove(client.exe));
            QVERIFY(QFile::copy(QStringLiteral(QUORVEL_NONPIE_PEER), client.exe));
            QCOMPARE(::chmod(QFile::encodeName(client.exe).constData(), 0755), 0);
            // Guards the row's premise: with a PIE program it would pass without ever showing the
            // checker low addresses.
            QVERIFY2(linkedWithoutPie(QStringLiteral(QUORVEL_NONPIE_PEER)), "the peer is not linked without PIE");
        }
        QProcessEnvironment env = cleanEnvironment();
        // The value names a path that does not exist, so the row depends on the variable being
        // present and not on anything being loaded through it.
        if (!variable.isEmpty())
            env.insert(variable, QStringLiteral("/nonexistent"));
        // "other" runs this same test program from its own path, so it differs from the installed
        // client in which file it is, not in what it does. The child is told "admitted", which
        // peerChild() treats as nothing special beyond clearing the dumpable flag.
        const QString exe = mode == QLatin1String("other") ? QCoreApplication::applicationFilePath() : client.exe;
        Peer peer(exe, uid, mode == QLatin1String("other") ? QStringLiteral("admitted") : mode, env, file,
                  mode == QLatin1String("nonpie"));
        // The check must not run earlier: until "ready" the child may not yet have cleared its
        // flag, been traced or mapped the file.
        const QString said = peer.waitReady();
        if (said.startsWith(QStringLiteral("error: ptrace")))
            QSKIP("tracing is not permitted here, so no one can inject code by it either");
        QCOMPARE(said, QStringLiteral("ready"));

        // The peer is still running here and ends only when it leaves scope. It is declared after
        // `client`, so it is gone before the client's folder is cleaned up.
        const Reason r = PeerCheck::violation(peer.credentials(), client.exe);
        if (expected.isEmpty())
            QVERIFY2(!r, qPrintable(r.value_or(QString())));
        else
            QVERIFY2(r && r->contains(expected), qPrintable(r.value_or(QStringLiteral("admitted"))));
    }

    // A peer that has gone is never admitted.
    void goneProcess()
    {
        QProcess p;
        p.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(p.waitForStarted(5000));
        // Taken before the kill, because QProcess reports 0 once the process has finished.
        const qint64 pid = p.processId();
        p.kill();
        QVERIFY(p.waitForFinished(5000));
        // Passes when a reason is returned. waitForFinished has reaped the process by now, so not
        // even a zombie is left under that id.
        QVERIFY(PeerCheck::processViolation(pid));
        QVERIFY(PeerCheck::violation({pid, nobody, nobody}, QCoreApplication::applicationFilePath()));
    }
};

int main(int argc, char *argv[])
{
    // Decided before any Qt object exists, so the peer stays a plain process. All other arguments
    // go to QTest, which can use them to pick single tests or rows.
    if (argc == 4 && std::strcmp(argv[1], "--peer-child") == 0)
        return peerChild(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    TestPeerCheck test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_peercheck.moc"
