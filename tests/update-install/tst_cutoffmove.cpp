#include "InstallFixture.h"

#include "MidRunSteps.h"
#include "Paths.h"
#include "Privileged.h"
#include "UpdateSafety.h"
#include "helper/TreeSnapshot.h"
#include "support/TmpfsMount.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/inotify.h>

// A move into the Trash across volumes through the password way's helper
// program, cut off half-way by SIGKILL or SIGTERM (a crash, a logout): the
// source stays whole and nothing takes the item's name in the Trash; the
// same move again succeeds and leaves nothing beside it, and so does the
// start-up recovery without the move.

namespace {

// The helper program's process group, stopped at the first item the move
// makes in `trash` and then ended by `signal`.
class CutOffGroup
{
public:
    CutOffGroup(const QString &trash, int signal)
        : m_signal(signal)
    {
        m_inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        m_ok = m_inotify >= 0 && ::inotify_add_watch(m_inotify, QFile::encodeName(trash).constData(), IN_CREATE) >= 0;
    }
    ~CutOffGroup()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_inotify >= 0)
            ::close(m_inotify);
    }
    bool ok() const { return m_ok; }

    // Stands in for the prompt: the line to the real sh as root, in a
    // process group of its own, which is cut off at the move's first item.
    AdminPrompt::ToolResult run(const QStringList &args)
    {
        m_thread = std::thread([this] { watch(); });
        QProcess p;
        p.setChildProcessModifier([] { ::setpgid(0, 0); });
        // As pkexec runs the command: with the caller named.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PKEXEC_UID"), QString::number(::getuid()));
        p.setProcessEnvironment(env);
        p.start(args.at(0), args.mid(1));
        if (!p.waitForStarted(-1)) {
            m_group.store(-1);
            return {-1, {}, p.errorString()};
        }
        m_group.store(pid_t(p.processId()));
        p.waitForFinished(-1);
        m_done.store(true);
        m_thread.join();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // The move was stopped and ended by the signal.
    bool cut() const { return m_cut; }

private:
    void watch()
    {
        // Ahead of a loaded machine's other work, as the mid-run mounts are:
        // the copy has made only a few items when it is stopped.
        sched_param param{};
        param.sched_priority = 10;
        ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param);
        // Until the move makes its first item, or the line has ended.
        pollfd fd{m_inotify, POLLIN, 0};
        while (::poll(&fd, 1, 20) <= 0) {
            if (m_done.load())
                return;
        }
        pid_t group;
        // Sleeping, not yielding: at a real-time priority a yield would keep
        // the thread that stores the group from running on one CPU.
        while ((group = m_group.load()) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (group < 0 || m_done.load())
            return;
        ::kill(-group, SIGSTOP);
        MidRunSteps::waitStopped(group);
        m_cut = true;
        ::kill(-group, m_signal);
        ::kill(-group, SIGCONT);
    }

    int m_signal;
    int m_inotify = -1;
    bool m_ok = false;
    std::atomic<pid_t> m_group{0};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
    std::atomic<bool> m_cut{false};
};

QStringList namesInFolder(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

class TestCutOffMove : public QObject
{
    Q_OBJECT

private slots:
    void killedMoveLeavesNothingInTheWay_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("again");
        QTest::newRow("SIGKILL, then the same move") << int(SIGKILL) << true;
        QTest::newRow("SIGTERM, then the same move") << int(SIGTERM) << true;
        QTest::newRow("SIGKILL, then a start") << int(SIGKILL) << false;
        QTest::newRow("SIGTERM, then a start") << int(SIGTERM) << false;
    }
    void killedMoveLeavesNothingInTheWay()
    {
        QFETCH(int, signal);
        QFETCH(bool, again);
        PrivilegedWorld world;
        QVERIFY(world.isValid());
        TmpfsMount volume(world.tree.path(QStringLiteral("/Volumes/Extern Ü")));
        QUORVEL_SKIP_WITHOUT(volume);
        // Enough items that the copy is still under way when it is stopped.
        const QString app = world.tree.makeApp(QStringLiteral("/Volumes/Extern Ü/Groß \"Big\".app"),
                                               QStringLiteral("com.example.big"), QStringLiteral("1.0"));
        for (int folder = 0; folder < 60; ++folder) {
            const QString dir = app + QStringLiteral("/Contents/Resources/Teil %1 ä").arg(folder);
            QVERIFY(QDir().mkpath(dir));
            for (int file = 0; file < 100; ++file)
                QVERIFY(QFile(dir + QStringLiteral("/Datei %1.txt").arg(file)).open(QIODevice::WriteOnly));
        }
        const QString trash = Paths::userTrash();
        QVERIFY(QDir().mkpath(trash));
        const QString target = trash + QStringLiteral("/Groß \"Big\".app");
        const TreeSnapshot before = TreeSnapshot::relative(app);
        const QList<PrivilegedOp> move{PrivilegedOp::move(app, target)};
        const QString prompt = QStringLiteral("Quorvel möchte Dateien in den Papierkorb legen.");

        const Privileged::Environment normal = Privileged::environment();
        CutOffGroup cutOff(trash, signal);
        QVERIFY(cutOff.ok());
        Privileged::Environment env = normal;
        env.promptRunner = [&](const QString &, const QStringList &args, double) { return cutOff.run(args); };
        Privileged::setEnvironment(env);
        const Privileged::Outcome cut = Privileged::perform(move, true, prompt);
        Privileged::setEnvironment(normal);

        QVERIFY2(cutOff.cut(), "the move ended before it could be stopped");
        QVERIFY(cut.failure || (cut.results.size() == 1 && cut.results.first()));
        // The source is whole and the item's name is free.
        QVERIFY(TreeSnapshot::relative(app) == before);
        QVERIFY2(!QFileInfo::exists(target) && !QFileInfo(target).isSymLink(), qPrintable(namesInFolder(trash).join(", ")));

        if (again) {
            const Privileged::Outcome done = Privileged::perform(move, true, prompt);
            QVERIFY(!done.failure);
            QCOMPARE(done.results, Privileged::Results{std::nullopt});
            QVERIFY(!QFileInfo::exists(app));
            QVERIFY(TreeSnapshot::relative(target) == before);
            QCOMPARE(namesInFolder(trash), QStringList{QFileInfo(target).fileName()});
        } else {
            UpdateSafety::recoverInterrupted();
            QCOMPARE(namesInFolder(trash), QStringList());
            QVERIFY(TreeSnapshot::relative(app) == before);
        }
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestCutOffMove)
#include "tst_cutoffmove.moc"
