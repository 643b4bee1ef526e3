#include "AdminPrompt.h"
#include "Privileged.h"
#include "PrivilegedShellCommand.h"
#include "Shell.h"

#include "Paths.h"
#include "VolumeBounds.h"

#include "fixtures/BuildTree.h"
#include "support/PromptHelper.h"
#include "fixtures/MacTree.h"
#include "support/MidRunMount.h"
#include "support/MountCases.h"
#include "support/OtherUser.h"
#include "support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <atomic>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Privileged::joinedCommand;
using Privileged::shellCommand;
using Privileged::stepStatuses;

namespace {

Shell::Result sh(const QString &line)
{
    // As pkexec runs it: with the caller named.
    return Shell::runWith(PromptHelper::callerEnvironment(), QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line}, 10);
}

unsigned mode(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return unsigned(st.st_mode & 07777);
}

bool touch(const QString &path, const QByteArray &content = "x")
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// Names that a shell would split, expand, run or read as an option.
Privileged::Environment helperEnvironment()
{
    Privileged::Environment env;
    env.helperProgram = PromptHelper::program();
    return env;
}

// The request a walking line hands the helper program.
std::optional<PrivilegedRequest> requestIn(const QString &line)
{
    static const QRegularExpression once(QStringLiteral("--run-once '([A-Za-z0-9+/=]+)'"));
    const QRegularExpressionMatch m = once.match(line);
    return m.hasMatch() ? PrivilegedRequest::fromJson(QByteArray::fromBase64(m.captured(1).toLatin1())) : std::nullopt;
}

AdminPrompt::ToolResult runInGroup(const QStringList &args, std::atomic<pid_t> *group, uid_t caller = ::getuid())
{
    return MidRunMount::runInGroup(args, group, caller);
}

QString ownerText(const QString &path)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("%1:%2").arg(st.st_uid).arg(st.st_gid);
}

// The calling thread on one CPU (the first it may use) while the object
// lives; threads and processes it starts meanwhile inherit it.
class OneCpu
{
public:
    OneCpu()
    {
        m_pinned = ::sched_getaffinity(0, sizeof m_was, &m_was) == 0;
        if (!m_pinned)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &m_was)) {
                CPU_SET(c, &one);
                break;
            }
        }
        m_pinned = ::sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCpu()
    {
        if (m_pinned)
            ::sched_setaffinity(0, sizeof m_was, &m_was);
    }
    OneCpu(const OneCpu &) = delete;
    OneCpu &operator=(const OneCpu &) = delete;

private:
    cpu_set_t m_was;
    bool m_pinned = false;
};

const QStringList hostileNames = {
    QStringLiteral("Don't delete"),
    QStringLiteral("a b  c"),
    QStringLiteral("$HOME"),
    QStringLiteral("$(touch PWNED)"),
    QStringLiteral("`touch PWNED`"),
    QStringLiteral("say \"hi\""),
    QStringLiteral("back\\slash"),
    QStringLiteral("line\nbreak"),
    QStringLiteral("-rf"),
    QStringLiteral("semi;colon && x | y"),
    QStringLiteral("*"),
};

} // namespace

class TestAdminPrompt : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void quoting();
    void removeKeepsEveryNameOneArgument_data();
    void removeKeepsEveryNameOneArgument();
    void removeStaysOnItsVolume();
    void walkingLinesKeepAMountedTarget_data();
    void walkingLinesKeepAMountedTarget();
    void passwordWayReportsAMountedTargetKept_data();
    void passwordWayReportsAMountedTargetKept();
    void midRunMountIsKeptByEveryWalkingLine_data();
    void midRunMountIsKeptByEveryWalkingLine();
    void ownerChangeGoesOnPastAFolderMountedAsItIsOpened();
    void unresolvableFolderIsResolvedAsRoot();
    void swappableHelperProgramNeverRuns();
    void helperProgramRunsInACleanEnvironment();
    void leadingDashIsNeverAnOption();
    void moveOnlyOntoNothing();
    void moveTakesOnlyTheExpectedItem();
    void copyOnlyOntoNothing();
    void makeDirectory();
    void removeIfEmpty();
    void unlockSetOwnerBootoutForget();
    void verifyStartupDiskVolume();
    void snapshotLineNamesOneDate();
    void missingSystemToolIsNeverTheMachines_data();
    void missingSystemToolIsNeverTheMachines();
    void stepOutcomes_data();
    void stepOutcomes();
    void longBatchRunsWholeAfterOnePrompt();
    void runOnceServesTheCallerThePromptNames_data();
    void runOnceServesTheCallerThePromptNames();
    void longLineRunsOnlyAsApproved();
    void toolOutputCannotForgeSteps();

    void promptInvocationAndVerdict();
    void appleScriptEscaping();
    void runThroughRunner();

private:
    std::unique_ptr<MacTree> m_tree;
    QString m_work;
};

void TestAdminPrompt::init()
{
    m_tree = std::make_unique<MacTree>();
    QVERIFY(m_tree->isValid());
    m_tree->activate();
    m_work = m_tree->mkdir(QStringLiteral("/Users/Shared/work"));
    // Walking lines run the build's helper program, as the app runs its bundle's.
    Privileged::setEnvironment(helperEnvironment());
}

void TestAdminPrompt::cleanup()
{
    Privileged::setEnvironment({});
    m_tree.reset();
}

void TestAdminPrompt::quoting()
{
    QCOMPARE(Privileged::shellQuoted(QStringLiteral("Don't delete")), QStringLiteral("'Don'\\''t delete'"));
    QCOMPARE(Privileged::shellQuoted(QString()), QStringLiteral("''"));
    // A walking line runs the helper program by its real path in an empty
    // environment but for the caller the prompt names, the request in
    // base64: no name reaches the shell.
    const QString line = shellCommand(PrivilegedOp::remove(QStringLiteral("/a b/it's $(x)")));
    QVERIFY2(line.startsWith(QLatin1String("{ /usr/bin/env -i LC_ALL=C.UTF-8 PKEXEC_UID=\"${PKEXEC_UID-}\" ")
                             + Privileged::shellQuoted(QFileInfo(PromptHelper::program()).canonicalFilePath())
                             + QLatin1String(" --run-once '")),
             qPrintable(line));
    QVERIFY2(!line.contains(QLatin1String("it's")) && !line.contains(QLatin1String("$(x)")), qPrintable(line));
    QCOMPARE(requestIn(line), std::optional(PrivilegedRequest{{PrivilegedOp::remove(QStringLiteral("/a b/it's $(x)"))}, true}));
    QCOMPARE(shellCommand(PrivilegedOp::makeDirectory(QStringLiteral("/x"))),
             QStringLiteral("{ [ -d '/x' ] || { /bin/mkdir -p -- '/x'; }; }"));
    QVERIFY(shellCommand(PrivilegedOp::makeDirectory(QStringLiteral("/x"), std::nullopt, 448))
                .contains(QLatin1String(" 700 -- '/x'")));
    QVERIFY(shellCommand(PrivilegedOp::makeDirectory(QStringLiteral("/x"), std::nullopt, 731))
                .contains(QLatin1String(" 1333 -- '/x'")));
}

void TestAdminPrompt::removeKeepsEveryNameOneArgument_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &n : hostileNames)
        QTest::newRow(qPrintable(QString(n).replace(QLatin1Char('\n'), QLatin1String("\\n")))) << n;
}

void TestAdminPrompt::removeKeepsEveryNameOneArgument()
{
    QFETCH(QString, name);
    const QString victim = m_work + QLatin1Char('/') + name;
    const QString bystander = m_work + QStringLiteral("/keep");
    QVERIFY(touch(victim));
    QVERIFY(touch(bystander));
    // Siblings a split or glob would hit.
    QVERIFY(touch(m_work + QStringLiteral("/a")));
    QVERIFY(touch(m_work + QStringLiteral("/b")));

    const Shell::Result r = sh(shellCommand(PrivilegedOp::remove(victim)));
    if (!PrivilegedOp::isCleanText(name)) {
        // The helper takes no name with a control character, on this way too.
        QCOMPARE(r.status, 1);
        QVERIFY(QFileInfo::exists(victim));
        QVERIFY(QFile::remove(victim));
    } else {
        QCOMPARE(r.status, 0);
    }
    QVERIFY(!QFileInfo::exists(victim));
    QVERIFY(QFileInfo::exists(bystander));
    QVERIFY(QFileInfo::exists(m_work + QStringLiteral("/a")));
    QVERIFY(QFileInfo::exists(m_work + QStringLiteral("/b")));
    QVERIFY(!QFileInfo::exists(QDir::currentPath() + QStringLiteral("/PWNED")));
    QVERIFY(!QFileInfo::exists(m_work + QStringLiteral("/PWNED")));
}

// A volume mounted deep inside what is removed: the target stays whole and
// the step says why.
void TestAdminPrompt::removeStaysOnItsVolume()
{
    const QString target = m_work + QStringLiteral("/Cache Ä b");
    QVERIFY(QDir().mkpath(target + QStringLiteral("/Ebene")));
    QFile own(target + QStringLiteral("/eigen.txt"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.close();
    TmpfsMount volume(target + QStringLiteral("/Ebene/Fremdes Volume"));
    QUORVEL_SKIP_WITHOUT(volume);
    QFile foreign(volume.folder() + QStringLiteral("/auf dem Volume.txt"));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    QCOMPARE(sh(shellCommand(PrivilegedOp::remove(target))).status, Privileged::keptForMountStatus);
    QVERIFY(QFileInfo::exists(foreign.fileName()));
    QVERIFY(QFileInfo::exists(own.fileName()));
}

namespace {

// Owner and content of the user's file where the mount shows it.
struct Shown
{
    uid_t uid = 0;
    gid_t gid = 0;
    bool operator==(const Shown &) const = default;
};
Shown ownerOf(const QString &path)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {uid_t(-1), gid_t(-1)};
    return {st.st_uid, st.st_gid};
}

// The operations whose lines walk a whole tree, on `target`.
QList<PrivilegedOp> walkingOps(const QString &target, const QString &trash)
{
    return {PrivilegedOp::remove(target), PrivilegedOp::setOwner(target, ::getuid(), ::getgid()), PrivilegedOp::unlock(target),
            PrivilegedOp::removeIfEmpty(target), PrivilegedOp::move(target, trash)};
}

} // namespace

// Each walking line reads the mount table as it runs: built while nothing is
// mounted, run once a mount is there (the mount came in between), it refuses
// with its own status and leaves what the mount shows as it was: owner,
// content and place.
void TestAdminPrompt::walkingLinesKeepAMountedTarget_data() { MountCase::addRows(); }
void TestAdminPrompt::walkingLinesKeepAMountedTarget()
{
    QFETCH(int, mountCase);
    const QString target = m_work + QStringLiteral("/Library/Caches/com.spotify.client 'Ä' $(x) neu");
    const QString trash = m_work + QStringLiteral("/.Trash/com.spotify.client");
    QVERIFY(QDir().mkpath(target));
    QVERIFY(QDir().mkpath(m_work + QStringLiteral("/.Trash")));
    QVERIFY(touch(target + QStringLiteral("/eigen.txt")));
    const QList<PrivilegedOp> ops = walkingOps(target, trash);
    QStringList lines;
    for (const PrivilegedOp &op : ops) {
        QCOMPARE(op.walkedPath(), target);
        lines << shellCommand(op);
    }

    MountCase m(mountCase, target, m_work);
    QUORVEL_SKIP_WITHOUT(m);
    const Shown before = ownerOf(m.shownFile());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Shell::Result r = sh(lines.at(i));
        QVERIFY2(r.status == Privileged::keptForMountStatus,
                 qPrintable(QStringLiteral("%1: status %2 %3").arg(i).arg(r.status).arg(r.error)));
        QVERIFY2(m.untouched(), qPrintable(QString::number(i)));
        QCOMPARE(ownerOf(m.shownFile()), before);
        QVERIFY(QFileInfo::exists(target + QStringLiteral("/eigen.txt")) || m.onTarget());
        QVERIFY(!QFileInfo::exists(trash));
    }
    // A neighbour whose name only begins the same is no mount of the target.
    const QString neighbour = target + QStringLiteral("x");
    QVERIFY(QDir().mkpath(neighbour));
    QCOMPARE(sh(shellCommand(PrivilegedOp::remove(neighbour))).status, 0);
    QVERIFY(!QFileInfo::exists(neighbour));
    QVERIFY(m.untouched());
}

// The password way, its lines run by the real sh: a target that holds a
// mount point is reported kept with the German reason and the Mac paths,
// never done and never failed; found before the line is built nothing is
// asked, and a mount that comes while the prompt waits is found by the line.
void TestAdminPrompt::passwordWayReportsAMountedTargetKept_data()
{
    QTest::addColumn<int>("mountCase");
    QTest::addColumn<bool>("racing");
    const char *names[] = {"tmpfs inside", "bind inside", "tmpfs on target", "bind on target"};
    for (int k = 0; k < 4; ++k) {
        QTest::newRow(names[k]) << k << false;
        QTest::newRow(qPrintable(QString::fromLatin1(names[k]) + QStringLiteral(", mounted while asking"))) << k << true;
    }
}
void TestAdminPrompt::passwordWayReportsAMountedTargetKept()
{
    QFETCH(int, mountCase);
    QFETCH(bool, racing);
    const QString target = m_work + QStringLiteral("/Library/Caches/com.spotify.client \"ä\"");
    const QString other = m_work + QStringLiteral("/Library/Caches/com.other.app");
    QVERIFY(QDir().mkpath(target));
    QVERIFY(QDir().mkpath(other));
    QVERIFY(touch(other + QStringLiteral("/x")));

    std::unique_ptr<MountCase> m;
    if (!racing) {
        m = std::make_unique<MountCase>(mountCase, target, m_work);
        QUORVEL_SKIP_WITHOUT(*m);
    }
    int asked = 0;
    Privileged::Environment env = helperEnvironment();
    const QString home = m_tree->home();
    const QString root = m_tree->root();
    env.policy = [home, root] {
        return std::optional<HelperPolicy>(HelperPolicy(quint32(::getuid()), quint32(::getgid()), home, root));
    };
    // Stands in for the prompt: runs the handed line with the real sh.
    env.promptRunner = [&](const QString &, const QStringList &args, double timeout) {
        ++asked;
        if (racing && !m)
            m = std::make_unique<MountCase>(mountCase, target, m_work);
        const Shell::Result r = Shell::runWith(PromptHelper::callerEnvironment(), args.at(0), args.mid(1), timeout);
        return AdminPrompt::ToolResult{r.status, r.output, r.error};
    };
    Privileged::setEnvironment(env);

    // First every line goes on after a failure, then the first failure ends
    // the run; the mount is there by then either way.
    for (const bool stopOnError : {false, true}) {
        asked = 0;
        QVERIFY(QDir().mkpath(other));
        QVERIFY(touch(other + QStringLiteral("/x")));
        const QList<PrivilegedOp> ops{PrivilegedOp::setOwner(target, ::getuid(), ::getgid()), PrivilegedOp::remove(target),
                                      PrivilegedOp::remove(other)};
        const Privileged::Outcome out = Privileged::perform(ops, stopOnError, QStringLiteral("x"));
        QVERIFY(m);
        QUORVEL_SKIP_WITHOUT(*m);
        QVERIFY(out.failure == std::nullopt);
        QVERIFY(m->untouched());
        QVERIFY(QFileInfo(target).isDir());
        const QString shownTarget = Paths::macPath(target);
        const QString expected = VolumeBounds::keptForMountText(
            shownTarget, m->onTarget() ? shownTarget : Paths::macPath(m->mountPoint()));
        QVERIFY(expected.startsWith(QStringLiteral("„/Users/")));
        QCOMPARE(out.results.value(0), std::optional<QString>(expected));
        if (!stopOnError) {
            QCOMPARE(out.kept, (QList<qsizetype>{0, 1}));
            QCOMPARE(out.results.value(1), std::optional<QString>(expected));
            // What holds no mount went.
            QCOMPARE(out.results.value(2), std::optional<QString>());
            QVERIFY(!QFileInfo::exists(other));
            QCOMPARE(asked, 1);
        } else {
            QCOMPARE(out.kept, (QList<qsizetype>{0}));
            QVERIFY(out.results.value(1) && out.results.value(2));
            QVERIFY(QFileInfo::exists(other + QStringLiteral("/x")));
            // Found before the line was built: nothing was asked.
            QCOMPARE(asked, 0);
        }
    }
    Privileged::setEnvironment({});
}

// A mount made while a walking line runs, after its first change in the
// target: the line's walk (the helper program's) keeps what the mount shows,
// and the outcome says it was kept, with the walk's own reason. rm, chown
// and mv crossed such a bind mount, and a tmpfs for chown.
void TestAdminPrompt::midRunMountIsKeptByEveryWalkingLine_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mount");
    const struct { const char *name; PrivilegedOp::Kind kind; } kinds[] = {
        {"remove", PrivilegedOp::Kind::remove},         {"setOwner", PrivilegedOp::Kind::setOwner},
        {"unlock", PrivilegedOp::Kind::unlock},         {"move across devices", PrivilegedOp::Kind::move},
    };
    // removeIfEmpty has no folder ahead of it once its first change is made
    // (its one .DS_Store), so no mount can be made while it runs; a mount on
    // its target before it starts is kept in walkingLinesKeepAMountedTarget.
    for (const auto &k : kinds) {
        QTest::newRow(qPrintable(QStringLiteral("%1, bind").arg(QLatin1String(k.name)))) << int(k.kind) << int(MidRunMount::bind);
        QTest::newRow(qPrintable(QStringLiteral("%1, tmpfs").arg(QLatin1String(k.name)))) << int(k.kind) << int(MidRunMount::tmpfs);
    }
}

void TestAdminPrompt::midRunMountIsKeptByEveryWalkingLine()
{
    QFETCH(int, kind);
    QFETCH(int, mount);
    using K = PrivilegedOp::Kind;
    const K opKind = K(kind);
    const QString target = m_tree->home() + QStringLiteral("/Library/Caches/com.spotify.client 'Ä' $(x) neu");
    QVERIFY(QDir().mkpath(target));
    QStringList points;
    // Enough of the user's own first, so the walk has the folders ahead of it.
    for (int i = 0; i < 2000; ++i)
        QVERIFY(touch(target + QStringLiteral("/f%1").arg(i, 4, 10, QLatin1Char('0'))));
    for (int i = 0; i < 12; ++i) {
        const QString folder = target + QStringLiteral("/m%1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(touch(folder + QStringLiteral("/platz.txt")));
        points << folder;
    }
    // Another volume with room for the copy a move across devices makes.
    const QString volume = m_work + QStringLiteral("/Anderes Volume");
    auto unmountVolume = qScopeGuard([&] { ::umount2(QFile::encodeName(volume).constData(), MNT_DETACH); });
    QString to;
    if (opKind == K::move) {
        QVERIFY(QDir().mkpath(volume));
        if (::mount("quorvel-test-volume", QFile::encodeName(volume).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=256m,mode=0755") != 0)
            QSKIP("mounting a tmpfs is refused here; it needs root");
        to = volume + QStringLiteral("/com.spotify.client");
    }
    PrivilegedOp op = PrivilegedOp::remove(target);
    if (opKind == K::setOwner)
        op = PrivilegedOp::setOwner(target, 65534, 65534);
    else if (opKind == K::unlock)
        op = PrivilegedOp::unlock(target);
    else if (opKind == K::move)
        op = PrivilegedOp::move(target, to);

    MidRunMount m(MidRunMount::Kind(mount), target, points, m_tree->root());
    QUORVEL_SKIP_WITHOUT(m);
    Privileged::Environment env = helperEnvironment();
    const QString home = m_tree->home();
    const QString root = m_tree->root();
    // The user is nobody, the home theirs: the owner change gives the tree
    // to them.
    env.policy = [home, root] { return std::optional<HelperPolicy>(HelperPolicy(65534, 65534, home, root)); };
    QCOMPARE(::chown(QFile::encodeName(home).constData(), 65534, 65534), 0);
    env.promptRunner = [&](const QString &, const QStringList &args, double) {
        return runInGroup(args, &m.walkers, 65534);
    };
    Privileged::setEnvironment(env);

    const Privileged::Outcome out = Privileged::perform({op}, true, QStringLiteral("x"));
    QVERIFY(out.failure == std::nullopt);
    const QString result = out.results.value(0).value_or(QString());
    QVERIFY2(m.acted(), "the walk changed nothing in its target");
    const QStringList mounted = m.mountedPoints();
    QVERIFY2(!mounted.isEmpty(), "every folder was passed before the walk stopped");
    QVERIFY(m.untouched());
    for (const QString &point : mounted)
        QCOMPARE(ownerText(m.shownFile(point)), QStringLiteral("0:0"));
    if (mount == MidRunMount::bind)
        QCOMPARE(ownerText(m.source() + QStringLiteral("/Belege.pdf")), QStringLiteral("0:0"));

    switch (opKind) {
    case K::remove:
    case K::move:
        // What the walk kept, said as kept; all else of the user's went.
        QVERIFY2(out.kept == QList<qsizetype>{0}, qPrintable(result));
        QVERIFY2(result.contains(QStringLiteral("bleibt unberührt")), qPrintable(result));
        QVERIFY2(std::any_of(mounted.cbegin(), mounted.cend(),
                             [&](const QString &p) { return result.contains(Paths::macPath(p)); }),
                 qPrintable(result));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/f0000")));
        if (opKind == K::move) {
            QVERIFY(QFileInfo::exists(to + QStringLiteral("/f0000")));
            QVERIFY(!QFileInfo::exists(to + QStringLiteral("/") + QFileInfo(mounted.first()).fileName() + QStringLiteral("/Belege.pdf")));
        }
        break;
    case K::setOwner: {
        // Done: the whole tree is the user's now, what the mounts show is
        // not. A mount made under the walk does not end it.
        QVERIFY2(result.isEmpty() && out.kept.isEmpty(), qPrintable(result));
        QStringList theirs{target};
        for (int i = 0; i < 2000; ++i)
            theirs << target + QStringLiteral("/f%1").arg(i, 4, 10, QLatin1Char('0'));
        for (const QString &point : points) {
            if (!mounted.contains(point))
                theirs << point << point + QStringLiteral("/platz.txt");
        }
        for (const QString &path : theirs)
            QVERIFY2(ownerText(path) == QStringLiteral("65534:65534"), qPrintable(path + QStringLiteral(": ") + result));
        break;
    }
    case K::unlock:
        // The line succeeds whatever stays; the mount stays.
        QVERIFY2(result.isEmpty() && out.kept.isEmpty(), qPrintable(result));
        QVERIFY(QFileInfo::exists(target));
        break;
    default:
        break;
    }
}

// The owner change looks at each folder of its target, then opens it for a
// walk of its own; a mount made on it right then is found as the walk
// begins. That mount stays as it is and the walk goes on with the rest: it
// stopped there and reported the mount as kept, the rest of the tree left
// root's.
void TestAdminPrompt::ownerChangeGoesOnPastAFolderMountedAsItIsOpened()
{
    const QString target = m_tree->home() + QStringLiteral("/Library/Caches/com.spotify.client 'Ä' $(x) neu");
    QVERIFY(QDir().mkpath(target));
    QStringList theirs{target};
    for (int i = 0; i < 2000; ++i) {
        theirs << target + QStringLiteral("/f%1").arg(i, 4, 10, QLatin1Char('0'));
        QVERIFY(touch(theirs.last()));
    }
    QStringList points;
    for (int i = 0; i < 12; ++i) {
        points << target + QStringLiteral("/m%1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(QDir().mkpath(points.last()));
        QVERIFY(touch(points.last() + QStringLiteral("/platz.txt")));
    }
    // The watcher, this thread and the walk share one CPU: the watcher
    // (ahead of the others) stops the walk right after its opening.
    OneCpu pinned;
    MidRunMount m(MidRunMount::bind, target, points, m_tree->root());
    QUORVEL_SKIP_WITHOUT(m);
    m.actOnOpening();
    Privileged::Environment env = helperEnvironment();
    const QString home = m_tree->home();
    const QString root = m_tree->root();
    env.policy = [home, root] { return std::optional<HelperPolicy>(HelperPolicy(65534, 65534, home, root)); };
    QCOMPARE(::chown(QFile::encodeName(home).constData(), 65534, 65534), 0);
    env.promptRunner = [&](const QString &, const QStringList &args, double) {
        OneCpu alsoHere;
        return runInGroup(args, &m.walkers, 65534);
    };
    Privileged::setEnvironment(env);

    const Privileged::Outcome out = Privileged::perform({PrivilegedOp::setOwner(target, 65534, 65534)}, true,
                                                        QStringLiteral("x"));
    QVERIFY(out.failure == std::nullopt);
    const QString result = out.results.value(0).value_or(QString());
    QVERIFY2(m.acted(), qPrintable(result));
    QVERIFY(!m.mountedPoints().isEmpty());
    QVERIFY(m.untouched());
    for (const QString &point : m.mountedPoints())
        QCOMPARE(ownerText(m.shownFile(point)), QStringLiteral("0:0"));
    QCOMPARE(ownerText(m.source() + QStringLiteral("/Belege.pdf")), QStringLiteral("0:0"));
    QVERIFY2(result.isEmpty() && out.kept.isEmpty(), qPrintable(result));
    for (const QString &path : theirs)
        QVERIFY2(ownerText(path) == QStringLiteral("65534:65534"), qPrintable(path + QStringLiteral(": ") + result));
}

// A folder the user cannot pass (root's, 0700) holds a link into a folder
// with a bind mount. The app cannot resolve the path, so its own look finds
// no mount; the line resolves it as root, finds the mount and keeps the
// target whole. The old line compared the unresolved path and root's rm
// followed the link.
void TestAdminPrompt::unresolvableFolderIsResolvedAsRoot()
{
    const QString caches = m_tree->home() + QStringLiteral("/Library/Caches");
    const QString real = caches + QStringLiteral("/Ziel Ä");
    QVERIFY(QDir().mkpath(real + QStringLiteral("/Inhalt")));
    QVERIFY(touch(real + QStringLiteral("/Inhalt/eigen.txt")));
    const QString secret = caches + QStringLiteral("/Geheim");
    QVERIFY(QDir().mkpath(secret));
    QVERIFY(QFile::link(real, secret + QStringLiteral("/weiter")));
    QCOMPARE(::chmod(QFile::encodeName(secret).constData(), 0700), 0);
    // The way to the fixture must be open to nobody for the app's part:
    // the fixture's own folders are opened, those above it must be.
    const QString fixture = QFileInfo(m_tree->root()).path();
    for (const QString &way : {QFileInfo(fixture).path(), PromptHelper::program()}) {
        if (const std::optional<QString> closed = OtherUser::closedFolderOnWayTo(way))
            QSKIP(qPrintable(QStringLiteral("the user nobody cannot pass %1").arg(*closed)));
    }
    for (QString at = caches; at.startsWith(fixture); at = QFileInfo(at).path()) {
        struct stat st{};
        if (::stat(QFile::encodeName(at).constData(), &st) == 0 && !(st.st_mode & S_IXOTH))
            ::chmod(QFile::encodeName(at).constData(), (st.st_mode & 07777) | 0005);
        if (at == fixture)
            break;
    }
    MountCase bound(MountCase::bindInside, real + QStringLiteral("/Inhalt"), m_tree->root());
    QUORVEL_SKIP_WITHOUT(bound);
    const QString target = secret + QStringLiteral("/weiter/Inhalt");

    Privileged::Environment env = helperEnvironment();
    const QString home = m_tree->home();
    const QString root = m_tree->root();
    env.policy = [home, root] { return std::optional<HelperPolicy>(HelperPolicy(65534, 65534, home, root)); };
    // The app runs as nobody; only the prompt's line runs as root.
    env.promptRunner = [&](const QString &, const QStringList &args, double) {
        (void)::seteuid(0);
        const AdminPrompt::ToolResult r = runInGroup(args, nullptr);
        (void)::seteuid(65534);
        return r;
    };
    Privileged::setEnvironment(env);
    QCOMPARE(::seteuid(65534), 0);
    auto asRoot = qScopeGuard([] { (void)::seteuid(0); });
    const Privileged::Outcome out = Privileged::perform({PrivilegedOp::remove(target)}, true, QStringLiteral("x"));
    asRoot.dismiss();
    QCOMPARE(::seteuid(0), 0);
    QVERIFY(out.failure == std::nullopt);
    QVERIFY(bound.untouched());
    QVERIFY(QFileInfo::exists(real + QStringLiteral("/Inhalt/eigen.txt")));
    QCOMPARE(out.kept, QList<qsizetype>{0});
    QVERIFY2(out.results.value(0).value_or(QString()).contains(QStringLiteral("bleibt unberührt")),
             qPrintable(out.results.value(0).value_or(QString())));
}

// A helper program that someone besides root could change is never run as
// root: the walking step is refused with its reason, nothing is asked and
// nothing changes; the other steps still run.
void TestAdminPrompt::swappableHelperProgramNeverRuns()
{
    const QString folder = m_tree->mkdir(QStringLiteral("/Applications/Quorvel.app/Contents/MacOS"));
    const QString program = folder + QStringLiteral("/QuorvelHelper");
    const QString marker = m_work + QStringLiteral("/ran as root");
    QVERIFY(touch(program, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n"));
    const QString victim = m_work + QStringLiteral("/bleibt");
    QVERIFY(touch(victim));
    struct Case { const char *name; mode_t fileMode; mode_t folderMode; uid_t owner; };
    const Case cases[] = {
        {"writable by the group", 0775, 0755, 0},
        {"in a folder others may write", 0755, 0777, 0},
        {"owned by the user", 0755, 0755, 65534},
    };
    for (const Case &c : cases) {
        QCOMPARE(::chmod(QFile::encodeName(program).constData(), c.fileMode), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        QCOMPARE(::chown(QFile::encodeName(program).constData(), c.owner, 0), 0);
        const std::optional<QString> why = Privileged::helperProgramViolation(program);
        QVERIFY2(why && why->contains(QStringLiteral("kann von anderen Benutzern")), c.name);

        int asked = 0;
        Privileged::Environment env;
        env.helperProgram = program;
        env.promptRunner = [&](const QString &, const QStringList &args, double) {
            ++asked;
            return runInGroup(args, nullptr);
        };
        Privileged::setEnvironment(env);
        Privileged::Outcome out = Privileged::perform({PrivilegedOp::remove(victim)}, false, QStringLiteral("x"));
        QCOMPARE(out.results, (Privileged::Results{why}));
        QCOMPARE(asked, 0);
        out = Privileged::perform({PrivilegedOp::remove(victim), PrivilegedOp::forgetPackage(QStringLiteral("com.example"))},
                                  false, QStringLiteral("x"));
        QCOMPARE(out.results, (Privileged::Results{why, std::nullopt}));
        QCOMPARE(asked, 1);
        // Even a line built without asking never starts it.
        QVERIFY(sh(shellCommand(PrivilegedOp::remove(victim))).status != 0);
        QVERIFY(QFileInfo::exists(victim));
        QVERIFY(!QFileInfo::exists(marker));
    }
    // Root's and closed to others: it runs.
    QCOMPARE(::chmod(QFile::encodeName(program).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    QCOMPARE(::chown(QFile::encodeName(program).constData(), 0, 0), 0);
    QCOMPARE(Privileged::helperProgramViolation(program), std::nullopt);
    (void)sh(shellCommand(PrivilegedOp::remove(victim)));
    QVERIFY(QFileInfo::exists(marker));
}

// The helper program starts with nothing of the caller's environment: a
// loader or Qt variable that reached it would make it refuse, and the user's
// HOME plays no part.
void TestAdminPrompt::helperProgramRunsInACleanEnvironment()
{
    const QString victim = m_work + QStringLiteral("/weg");
    QVERIFY(touch(victim));
    const QByteArray plugins = qgetenv("QT_PLUGIN_PATH");
    const bool hadPlugins = qEnvironmentVariableIsSet("QT_PLUGIN_PATH");
    const QByteArray home = qgetenv("HOME");
    qputenv("QT_PLUGIN_PATH", QFile::encodeName(m_work + QStringLiteral("/plugins")));
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(m_work + QStringLiteral("/lib")));
    qputenv("HOME", "/");
    auto restore = qScopeGuard([&] {
        if (hadPlugins)
            qputenv("QT_PLUGIN_PATH", plugins);
        else
            qunsetenv("QT_PLUGIN_PATH");
        qunsetenv("LD_LIBRARY_PATH");
        qputenv("HOME", home);
    });
    const Shell::Result r = sh(joinedCommand({PrivilegedOp::remove(victim)}, true));
    QCOMPARE(stepStatuses(r.output, 1), (QList<std::optional<int>>{0}));
    QVERIFY2(!QFileInfo::exists(victim), qPrintable(r.error));
    // Handed such a variable, it runs nothing and says why.
    QVERIFY(touch(victim));
    const QString line = shellCommand(PrivilegedOp::remove(victim)).replace(QLatin1String("/usr/bin/env -i "), QString());
    const Shell::Result leaked = sh(line);
    QVERIFY(leaked.status != 0);
    QVERIFY(QFileInfo::exists(victim));
}

void TestAdminPrompt::leadingDashIsNeverAnOption()
{
    // Relative names that start with "-": no tool reads them as an option,
    // and the helper program takes no relative path at all.
    QVERIFY(touch(m_work + QStringLiteral("/-i")));
    QVERIFY(touch(m_work + QStringLiteral("/-f")));
    QProcess p;
    p.setWorkingDirectory(m_work);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PKEXEC_UID"), QString::number(::getuid()));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), shellCommand(PrivilegedOp::remove(QStringLiteral("-i"))) + QLatin1String(" || ")
                                       + shellCommand(PrivilegedOp::move(QStringLiteral("-f"), QStringLiteral("-g")))});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY(p.exitCode() != 0);
    QVERIFY(QFileInfo::exists(m_work + QStringLiteral("/-i")));
    QVERIFY(QFileInfo::exists(m_work + QStringLiteral("/-f")));
    QVERIFY(!QFileInfo::exists(m_work + QStringLiteral("/-g")));
    // Absolute, they are names like any other.
    QCOMPARE(sh(shellCommand(PrivilegedOp::remove(m_work + QStringLiteral("/-i")))).status, 0);
    QCOMPARE(sh(shellCommand(PrivilegedOp::move(m_work + QStringLiteral("/-f"), m_work + QStringLiteral("/-g")))).status, 0);
    QVERIFY(!QFileInfo::exists(m_work + QStringLiteral("/-i")));
    QVERIFY(!QFileInfo::exists(m_work + QStringLiteral("/-f")));
    QVERIFY(QFileInfo::exists(m_work + QStringLiteral("/-g")));
}

void TestAdminPrompt::moveOnlyOntoNothing()
{
    for (const QString &name : hostileNames) {
        const QString from = m_work + QStringLiteral("/from ") + name;
        const QString to = m_work + QStringLiteral("/to ") + name;
        QVERIFY(touch(from, "source"));
        const bool clean = PrivilegedOp::isCleanText(name);
        QCOMPARE(sh(shellCommand(PrivilegedOp::move(from, to))).status, clean ? 0 : 1);
        QCOMPARE(QFileInfo::exists(from), !clean);
        QCOMPARE(QFileInfo::exists(to), clean);
    }

    // Onto an existing file or a dangling link: fails, both stay as they were,
    // and joined with stop-on-error nothing after it runs.
    const QString from = m_work + QStringLiteral("/src");
    const QString taken = m_work + QStringLiteral("/taken");
    const QString link = m_work + QStringLiteral("/dangling");
    const QString later = m_work + QStringLiteral("/later");
    QVERIFY(touch(from, "source"));
    QVERIFY(touch(taken, "target"));
    QVERIFY(touch(later));
    QVERIFY(QFile::link(m_work + QStringLiteral("/nowhere"), link));
    QVERIFY(sh(shellCommand(PrivilegedOp::move(from, taken))).status != 0);
    QVERIFY(sh(shellCommand(PrivilegedOp::move(from, link))).status != 0);
    QVERIFY(QFileInfo(link).isSymLink());

    const QString line = joinedCommand({PrivilegedOp::move(from, taken), PrivilegedOp::remove(later)}, true);
    const Shell::Result r = sh(line);
    QCOMPARE(r.status, 0);
    QCOMPARE(stepStatuses(r.output, 2).at(1), std::nullopt);
    QVERIFY(QFileInfo::exists(later));
    QFile t(taken);
    QVERIFY(t.open(QIODevice::ReadOnly));
    QCOMPARE(t.readAll(), QByteArray("target"));
    QVERIFY(QFileInfo::exists(from));
}

// The line moves only the item it names: one put at the source in its place stays.
void TestAdminPrompt::moveTakesOnlyTheExpectedItem()
{
    for (const QString &name : hostileNames) {
        if (!PrivilegedOp::isCleanText(name))
            continue; // refused as a whole (moveOnlyOntoNothing)
        const QString from = m_work + QStringLiteral("/swap ") + name;
        const QString to = m_work + QStringLiteral("/place ") + name;
        QVERIFY(touch(from, "the one"));
        const auto was = Privileged::identityOf(from);
        QVERIFY(was);
        QVERIFY(QFile::rename(from, from + QStringLiteral(".kept")));
        QVERIFY(touch(from, "planted"));
        QVERIFY(sh(shellCommand(PrivilegedOp::move(from, to, was))).status != 0);
        QVERIFY(!QFileInfo::exists(to));
        QVERIFY(QFile::remove(from));
        QVERIFY(QFile::rename(from + QStringLiteral(".kept"), from));
        QCOMPARE(sh(shellCommand(PrivilegedOp::move(from, to, was))).status, 0);
        QVERIFY(!QFileInfo::exists(from));
        QFile moved(to);
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), QByteArray("the one"));
    }
}

void TestAdminPrompt::copyOnlyOntoNothing()
{
    const QString ditto = QStringLiteral("/usr/bin/ditto");
    m_tree->fakeToolScript(ditto, "cp -R \"$1\" \"$2\"\n");
    const QString from = m_work + QStringLiteral("/it's $x");
    const QString to = m_work + QStringLiteral("/copy `of` it");
    QVERIFY(touch(from));
    QCOMPARE(sh(shellCommand(PrivilegedOp::copy(from, to))).status, 0);
    QVERIFY(QFileInfo::exists(to));
    QCOMPARE(m_tree->calls(ditto), (QList<QStringList>{{from, to}}));

    // Something at the target: the copy tool is not even started.
    QVERIFY(sh(shellCommand(PrivilegedOp::copy(from, to))).status != 0);
    QCOMPARE(m_tree->calls(ditto).size(), 1);
}

void TestAdminPrompt::makeDirectory()
{
    const QString chown = QStringLiteral("/usr/sbin/chown");
    m_tree->fakeTool(chown);
    const QString dir = m_work + QStringLiteral("/.Trashes/5'01");
    QCOMPARE(sh(shellCommand(PrivilegedOp::makeDirectory(dir, 501u, 448))).status, 0);
    QVERIFY(QFileInfo(dir).isDir());
    QCOMPARE(mode(dir), 0700u);
    QCOMPARE(m_tree->calls(chown), (QList<QStringList>{{QStringLiteral("501"), QStringLiteral("--"), dir}}));

    // An existing folder keeps its owner and mode.
    QCOMPARE(::chmod(QFile::encodeName(dir).constData(), 0755), 0);
    QCOMPARE(sh(shellCommand(PrivilegedOp::makeDirectory(dir, 501u, 448))).status, 0);
    QCOMPARE(mode(dir), 0755u);
    QCOMPARE(m_tree->calls(chown).size(), 1);

    // Plain folder: only mkdir.
    const QString plain = m_work + QStringLiteral("/deep/er $dir");
    QCOMPARE(sh(shellCommand(PrivilegedOp::makeDirectory(plain))).status, 0);
    QVERIFY(QFileInfo(plain).isDir());
}

void TestAdminPrompt::removeIfEmpty()
{
    const QString onlyStore = m_work + QStringLiteral("/only 'store'");
    QVERIFY(QDir().mkpath(onlyStore));
    QVERIFY(touch(onlyStore + QStringLiteral("/.DS_Store")));
    const QString hidden = m_work + QStringLiteral("/hidden");
    QVERIFY(QDir().mkpath(hidden));
    QVERIFY(touch(hidden + QStringLiteral("/.DS_Store")));
    QVERIFY(touch(hidden + QStringLiteral("/.secret")));
    const QString lookalike = m_work + QStringLiteral("/lookalike");
    QVERIFY(QDir().mkpath(lookalike));
    QVERIFY(touch(lookalike + QStringLiteral("/xDS_Store")));

    QCOMPARE(sh(shellCommand(PrivilegedOp::removeIfEmpty(onlyStore))).status, 0);
    QVERIFY(!QFileInfo::exists(onlyStore));
    QCOMPARE(sh(shellCommand(PrivilegedOp::removeIfEmpty(hidden))).status, 0);
    QVERIFY(QFileInfo::exists(hidden + QStringLiteral("/.DS_Store")));
    QVERIFY(QFileInfo::exists(hidden + QStringLiteral("/.secret")));
    QCOMPARE(sh(shellCommand(PrivilegedOp::removeIfEmpty(lookalike))).status, 0);
    QVERIFY(QFileInfo::exists(lookalike + QStringLiteral("/xDS_Store")));
    QCOMPARE(sh(shellCommand(PrivilegedOp::removeIfEmpty(m_work + QStringLiteral("/gone")))).status, 0);
}

void TestAdminPrompt::unlockSetOwnerBootoutForget()
{
    const QString chflags = QStringLiteral("/usr/bin/chflags");
    const QString chown = QStringLiteral("/usr/sbin/chown");
    const QString launchctl = QStringLiteral("/bin/launchctl");
    const QString pkgutil = QStringLiteral("/usr/sbin/pkgutil");
    m_tree->fakeTool(chflags, {}, 1, "no flags\n");
    m_tree->fakeTool(chown);
    m_tree->fakeTool(launchctl, {}, 5);
    m_tree->fakeTool(pkgutil, {}, 1);
    const QString path = m_work + QStringLiteral("/$(id) it's");
    const QString plist = m_work + QStringLiteral("/com.example.a b.plist");
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inner")));
    QVERIFY(touch(path + QStringLiteral("/inner/file")));

    // unlock, bootout and forget succeed whatever their tool says; unlock
    // and the owner change walk through the helper program, no tool.
    QCOMPARE(sh(shellCommand(PrivilegedOp::unlock(path))).status, 0);
    QCOMPARE(sh(shellCommand(PrivilegedOp::unlock(path + QStringLiteral(" gone")))).status, 0);
    QCOMPARE(sh(shellCommand(PrivilegedOp::setOwner(path, ::getuid(), 20))).status, 0);
    QCOMPARE(QFileInfo(path + QStringLiteral("/inner/file")).groupId(), 20u);
    QCOMPARE(sh(shellCommand(PrivilegedOp::bootout(QStringLiteral("system"), plist))).status, 0);
    QCOMPARE(sh(shellCommand(PrivilegedOp::bootout(QStringLiteral("user; rm -rf /"), plist))).status, 0);
    QCOMPARE(sh(shellCommand(PrivilegedOp::forgetPackage(QStringLiteral("-com.example 'x'")))).status, 0);

    QCOMPARE(m_tree->calls(chflags), QList<QStringList>());
    QCOMPARE(m_tree->calls(chown), QList<QStringList>());
    const QString gui = QStringLiteral("gui/") + QString::number(::getuid());
    QCOMPARE(m_tree->calls(launchctl),
             (QList<QStringList>{{QStringLiteral("bootout"), QStringLiteral("system"), plist},
                                 {QStringLiteral("bootout"), gui, plist}}));
    QCOMPARE(m_tree->calls(pkgutil),
             (QList<QStringList>{{QStringLiteral("--forget"), QStringLiteral("-com.example 'x'")}}));
}

void TestAdminPrompt::verifyStartupDiskVolume()
{
    const QString diskutil = QStringLiteral("/usr/sbin/diskutil");
    m_tree->fakeTool(diskutil);
    QCOMPARE(sh(shellCommand(PrivilegedOp::verifyStartupDisk())).status, 0);
    const QString data = m_tree->mkdir(QStringLiteral("/System/Volumes/Data"));
    QCOMPARE(sh(shellCommand(PrivilegedOp::verifyStartupDisk())).status, 0);
    const QList<QStringList> calls = m_tree->calls(diskutil);
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).at(0), QStringLiteral("verifyVolume"));
    QCOMPARE(QDir::cleanPath(calls.at(0).at(1)), QDir::cleanPath(m_tree->root()));
    QCOMPARE(calls.at(1), (QStringList{QStringLiteral("verifyVolume"), data}));
}

// The password prompt's line deletes one snapshot by its date, handed to
// tmutil as an argument of its own; a name of another form never reaches the
// line as a volume (the policy refuses it before).
void TestAdminPrompt::snapshotLineNamesOneDate()
{
    const QString tmutil = m_tree->fakeTool(QStringLiteral("/usr/bin/tmutil"));
    QVERIFY(!tmutil.isEmpty());
    QCOMPARE(sh(shellCommand(PrivilegedOp::deleteLocalSnapshots(
                    QStringLiteral("com.apple.TimeMachine.2026-05-18-091500.local"))))
                 .status,
             0);
    QCOMPARE(m_tree->calls(QStringLiteral("/usr/bin/tmutil")),
             (QList<QStringList>{{QStringLiteral("deletelocalsnapshots"), QStringLiteral("2026-05-18-091500")}}));
}

// On a root of its own a line whose system-wide tool the root lacks fails
// there: it never falls back to the tool of that name on the machine, which
// the password prompt would run as root.
void TestAdminPrompt::missingSystemToolIsNeverTheMachines_data()
{
    QTest::addColumn<PrivilegedOp>("op");
    QTest::addColumn<QString>("tool");
    const QString plist = QStringLiteral("/Library/LaunchDaemons/com.example.plist");
    QTest::newRow("bootout") << PrivilegedOp::bootout(QStringLiteral("system"), plist) << "/bin/launchctl";
    QTest::newRow("forget") << PrivilegedOp::forgetPackage(QStringLiteral("com.example")) << "/usr/sbin/pkgutil";
    QTest::newRow("purge") << PrivilegedOp::purgeMemory() << "/usr/sbin/purge";
    QTest::newRow("snapshots")
        << PrivilegedOp::deleteLocalSnapshots(QStringLiteral("com.apple.TimeMachine.2026-05-18-091500.local"))
        << "/usr/bin/tmutil";
    QTest::newRow("dns") << PrivilegedOp::flushDNS() << "/usr/bin/dscacheutil";
    QTest::newRow("spotlight") << PrivilegedOp::reindexSpotlight() << "/usr/bin/mdutil";
    QTest::newRow("disk") << PrivilegedOp::verifyStartupDisk() << "/usr/sbin/diskutil";
}

void TestAdminPrompt::missingSystemToolIsNeverTheMachines()
{
    QFETCH(PrivilegedOp, op);
    QFETCH(QString, tool);
    const QString line = shellCommand(op);
    QVERIFY2(line.contains(m_tree->root() + tool), qPrintable(line));
    QVERIFY2(!QRegularExpression(QStringLiteral("(^|[ {&;|])") + QRegularExpression::escape(tool)).match(line).hasMatch(),
             qPrintable(line));
    // And with the tree's fake, the fake.
    const QString fake = m_tree->fakeTool(tool);
    QVERIFY2(shellCommand(op).contains(fake), qPrintable(shellCommand(op)));
}

void TestAdminPrompt::stepOutcomes_data()
{
    QTest::addColumn<bool>("stopOnError");
    QTest::addColumn<QList<std::optional<int>>>("expected");
    QTest::addColumn<bool>("lastRan");
    QTest::newRow("every step runs") << false << QList<std::optional<int>>{0, 1, 0} << true;
    QTest::newRow("stop at the failure") << true << QList<std::optional<int>>{0, 1, std::nullopt} << false;
}

void TestAdminPrompt::stepOutcomes()
{
    QFETCH(bool, stopOnError);
    QFETCH(QList<std::optional<int>>, expected);
    QFETCH(bool, lastRan);

    const QString first = m_work + QStringLiteral("/first");
    const QString taken = m_work + QStringLiteral("/taken");
    const QString src = m_work + QStringLiteral("/src");
    const QString last = m_work + QStringLiteral("/last");
    for (const QString &p : {first, taken, src, last})
        QVERIFY(touch(p));
    const QList<PrivilegedOp> ops = {PrivilegedOp::remove(first), PrivilegedOp::move(src, taken),
                                     PrivilegedOp::remove(last)};
    const Shell::Result r = sh(joinedCommand(ops, stopOnError));
    // The command always ends well: a failure shows in its step, not its status.
    QCOMPARE(r.status, 0);
    QCOMPARE(stepStatuses(r.output, ops.size()), expected);
    QVERIFY(!QFileInfo::exists(first));
    QCOMPARE(!QFileInfo::exists(last), lastRan);
}

void TestAdminPrompt::toolOutputCannotForgeSteps()
{
    // A tool printing a step line of its own does not change the outcome.
    m_tree->fakeToolScript(QStringLiteral("/usr/sbin/purge"), "echo 'quorvel-step 0 0'\necho 'quorvel-step 1 0'\nexit 3\n");
    const Shell::Result r = sh(joinedCommand({PrivilegedOp::purgeMemory()}, false));
    QCOMPARE(r.status, 0);
    QCOMPARE(stepStatuses(r.output, 1), (QList<std::optional<int>>{3}));
    // Carriage-return line ends (osascript's) read the same.
    QCOMPARE(stepStatuses(QStringLiteral("quorvel-step 1 0\rquorvel-step 0 2\r"), 2),
             (QList<std::optional<int>>{2, 0}));
    QCOMPARE(stepStatuses(QStringLiteral("quorvel-step 7 0\nquorvel-step -1 0\n"), 2),
             (QList<std::optional<int>>{std::nullopt, std::nullopt}));
}

// 300 walking steps, each line carrying its request, are far more than one
// argument may hold: after one prompt, run by the real sh as root as pkexec
// runs it, every step is done. What the administrator approves names why
// and the first steps' paths readably.
void TestAdminPrompt::longBatchRunsWholeAfterOnePrompt()
{
    QList<PrivilegedOp> ops;
    QStringList paths;
    for (int i = 0; i < 300; ++i) {
        const QString path = m_work + QStringLiteral("/Größere Datei 'Nr. %1' $(x) mit einem recht langen Namen, "
                                                     "wie ihn ein Cache eines Programms trägt, %1")
                                          .arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(touch(path));
        paths << path;
        ops << PrivilegedOp::remove(path);
    }
    const QString bystander = m_work + QStringLiteral("/bleibt");
    QVERIFY(touch(bystander));
    QVERIFY(joinedCommand(ops, true).toUtf8().size() > 128 * 1024);

    QList<QStringList> prompts;
    Privileged::Environment env = helperEnvironment();
    env.promptRunner = [&](const QString &tool, const QStringList &args, double timeout) {
        prompts << (QStringList{tool} + args);
        const Shell::Result r = Shell::runWith(PromptHelper::callerEnvironment(), args.at(0), args.mid(1), timeout);
        return AdminPrompt::ToolResult{r.status, r.output, r.error};
    };
    Privileged::setEnvironment(env);
    const QString why = QStringLiteral("Quorvel möchte 300 Objekte entfernen.");
    const Privileged::Outcome out = Privileged::perform(ops, true, why);
    QCOMPARE(out.failure, std::nullopt);
    QCOMPARE(out.results, Privileged::Results(ops.size()));
    QCOMPARE(prompts.size(), 1);
    for (const QString &p : std::as_const(paths))
        QVERIFY2(!QFileInfo::exists(p), qPrintable(p));
    QVERIFY(QFileInfo::exists(bystander));

    const QStringList shown = prompts.first();
    for (const QString &arg : shown)
        QVERIFY(arg.toUtf8().size() < 128 * 1024);
    QVERIFY2(shown.contains(why), qPrintable(shown.join(QLatin1Char('\n'))));
    QVERIFY(shown.contains(ops.first().description()));
    QVERIFY(shown.contains(QStringLiteral("… und 288 weitere")));
}

// The run-once program serves the caller the prompt tool names, with the
// policy the daemon would give: never root on the machine's root, the home
// from the user database; on a root of its own only the caller's own folder
// in its Users. Uid, group and home from the arguments count for nothing.
void TestAdminPrompt::runOnceServesTheCallerThePromptNames_data()
{
    QTest::addColumn<QString>("caller"); // PKEXEC_UID; "-" for none, "self" for the test's own user
    QTest::addColumn<bool>("machineRoot");
    QTest::addColumn<QString>("home");   // "tree" for the tree's home, "work" for a folder of the test's
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("reason"); // empty: done
    const QString notAUser = QStringLiteral("Nicht ausgeführt: die Passwortabfrage nennt keinen gewöhnlichen Benutzer");
    const QString notTheHome = QStringLiteral("Nicht ausgeführt: der Benutzerordner gehört nicht zu diesem Benutzer");
    QTest::newRow("root as the caller") << "0" << true << "work" << QStringList() << notAUser;
    QTest::newRow("no caller named") << "-" << true << "work" << QStringList() << notAUser;
    QTest::newRow("a caller of no user") << "4000000000" << true << "work" << QStringList() << notAUser;
    QTest::newRow("a home that is not the caller's") << "65534" << true << "work" << QStringList() << notTheHome;
    QTest::newRow("uid and home as arguments")
        << "0" << true << "work" << QStringList{QStringLiteral("--uid"), QStringLiteral("0"), QStringLiteral("--gid"), QStringLiteral("0")}
        << QStringLiteral("Auftrag nicht lesbar");
    QTest::newRow("another user's home in a tree") << "65534" << false << "tree" << QStringList() << notTheHome;
    QTest::newRow("a folder outside the tree's Users") << "self" << false << "work" << QStringList() << notTheHome;
    QTest::newRow("the caller's own home in a tree") << "self" << false << "tree" << QStringList() << QString();
}

void TestAdminPrompt::runOnceServesTheCallerThePromptNames()
{
    QFETCH(QString, caller);
    QFETCH(bool, machineRoot);
    QFETCH(QString, home);
    QFETCH(QStringList, extra);
    QFETCH(QString, reason);
    if (caller == QLatin1String("self"))
        caller = QString::number(::getuid());
    const QString victim = m_work + QStringLiteral("/Ä weg 'x'");
    QVERIFY(touch(victim));
    const QString homeFolder = home == QLatin1String("tree") ? m_tree->home() : m_work;
    const QByteArray request = PrivilegedRequest{{PrivilegedOp::remove(victim)}, true}.toJson().toBase64();
    QStringList args{QStringLiteral("--run-once"), QString::fromLatin1(request), QStringLiteral("--sysroot"),
                     machineRoot ? QStringLiteral("/") : m_tree->root(), QStringLiteral("--home"), homeFolder};
    args << extra << QStringLiteral("--report") << QStringLiteral("0");
    QStringList environment{QStringLiteral("LC_ALL=C.UTF-8")};
    if (caller != QLatin1String("-"))
        environment << QStringLiteral("PKEXEC_UID=") + caller;
    QProcess p;
    QProcessEnvironment clean;
    for (const QString &e : std::as_const(environment))
        clean.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(clean);
    p.start(PromptHelper::program(), args);
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const std::optional<PrivilegedResponse> reply = Privileged::stepReplies(out, 1).value(0);
    QVERIFY2(reply, qPrintable(out + QString::fromUtf8(p.readAllStandardError())));
    QCOMPARE(reply->results.value(0), reason.isEmpty() ? std::nullopt : std::optional<QString>(reason));
    QCOMPARE(QFileInfo::exists(victim), !reason.isEmpty());
    QCOMPARE(p.exitCode(), reason.isEmpty() ? 0 : 1);
}

// A line too long for one argument travels in a file; root runs what it read
// only when it is the text the approved command names by its digest.
void TestAdminPrompt::longLineRunsOnlyAsApproved()
{
    const QString marker = m_work + QStringLiteral("/untergeschoben");
    const QString done = m_work + QStringLiteral("/erledigt");
    // A line of its own, past the bound by a long comment.
    const QString line = QLatin1String("touch ") + Privileged::shellQuoted(done)
        + QLatin1String("; echo 'quorvel-step 0 0'; exit 0 # ") + QString(100 * 1024, QLatin1Char('x'));
    for (const bool changed : {true, false}) {
        QString file;
        const AdminPrompt::Runner runner = [&](const QString &, const QStringList &args, double timeout) {
            file = args.value(4);
            if (changed) {
                // Between the approval and the run.
                QFile f(file);
                if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    f.write("touch '" + QFile::encodeName(marker) + "'; echo 'quorvel-step 0 0'; exit 0\n");
            }
            const Shell::Result r = Shell::runWith(PromptHelper::callerEnvironment(), args.at(0), args.mid(1), timeout);
            return AdminPrompt::ToolResult{r.status, r.output, r.error};
        };
        const AdminPrompt::Result r = AdminPrompt::run(line, QStringLiteral("Weil."), 60, runner);
        QVERIFY2(QFileInfo(file).isAbsolute(), qPrintable(file));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!QFileInfo::exists(marker));
        QCOMPARE(QFileInfo::exists(done), !changed);
        QCOMPARE(stepStatuses(r.output, 1), (QList<std::optional<int>>{changed ? std::nullopt : std::optional<int>(0)}));
    }
}

void TestAdminPrompt::promptInvocationAndVerdict()
{
    // pkexec shows the command: the sentence and what the line does follow
    // it, unused by the shell.
    const AdminPrompt::Invocation inv = AdminPrompt::invocation(QStringLiteral("echo 'x'"), QStringLiteral("Weil."),
                                                                {QStringLiteral("remove(path: \"/a b\")")});
    QCOMPARE(inv.tool, QStringLiteral("/usr/bin/pkexec"));
    QCOMPARE(inv.args, (QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("echo 'x'"),
                                    QStringLiteral("Weil."), QStringLiteral("remove(path: \"/a b\")")}));
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many << QStringLiteral("remove(path: \"/x/%1\")").arg(i);
    const QStringList summary = AdminPrompt::shownSummary(many);
    QCOMPARE(summary.size(), 13);
    QCOMPARE(summary.first(), many.first());
    QCOMPARE(summary.last(), QStringLiteral("… und 288 weitere"));

    QCOMPARE(AdminPrompt::verdict(0, {}), AdminPrompt::Verdict::ran);
    QCOMPARE(AdminPrompt::verdict(126, {}), AdminPrompt::Verdict::cancelled);
    QCOMPARE(AdminPrompt::verdict(127, QStringLiteral("Not authorized")), AdminPrompt::Verdict::failed);
    QCOMPARE(AdminPrompt::verdict(1, {}), AdminPrompt::Verdict::failed);
    QCOMPARE(AdminPrompt::verdict(-1, QStringLiteral("missing")), AdminPrompt::Verdict::failed);
    QCOMPARE(AdminPrompt::verdict(-2, QStringLiteral("Zeitüberschreitung")), AdminPrompt::Verdict::failed);
}

void TestAdminPrompt::appleScriptEscaping()
{
    QCOMPARE(AdminPrompt::appleScriptEscaped(QStringLiteral("a\\\"b")), QStringLiteral("a\\\\\\\"b"));
    QCOMPARE(AdminPrompt::appleScript(QStringLiteral("/bin/rm -rf -- 'say \"x\"'"), QStringLiteral("Quorvel \"will\"")),
             QStringLiteral("do shell script \"/bin/rm -rf -- 'say \\\"x\\\"'\" with administrator privileges "
                            "with prompt \"Quorvel \\\"will\\\"\""));
}

void TestAdminPrompt::runThroughRunner()
{
    // The runner stands in for pkexec: it runs the handed command unprivileged.
    const QString victim = m_work + QStringLiteral("/v");
    QVERIFY(touch(victim));
    QString seenTool;
    const AdminPrompt::Runner runner = [&](const QString &tool, const QStringList &args, double timeout) {
        seenTool = tool;
        const Shell::Result r = Shell::runWith(PromptHelper::callerEnvironment(), args.at(0), args.mid(1), timeout);
        return AdminPrompt::ToolResult{r.status, r.output, r.error};
    };
    const AdminPrompt::Result r = AdminPrompt::run(joinedCommand({PrivilegedOp::remove(victim)}, true),
                                                   QStringLiteral("x"), 10, runner);
    QCOMPARE(seenTool, QStringLiteral("/usr/bin/pkexec"));
    QCOMPARE(r.verdict, AdminPrompt::Verdict::ran);
    QCOMPARE(stepStatuses(r.output, 1), (QList<std::optional<int>>{0}));
    QVERIFY(!QFileInfo::exists(victim));

    const AdminPrompt::Runner dismissed = [](const QString &, const QStringList &, double) {
        return AdminPrompt::ToolResult{126, {}, QStringLiteral("Error executing command as another user: Request dismissed")};
    };
    QCOMPARE(AdminPrompt::run(QStringLiteral("true"), {}, 10, dismissed).verdict, AdminPrompt::Verdict::cancelled);
}

} // namespace

QTEST_GUILESS_MAIN(TestAdminPrompt)
#include "tst_adminprompt.moc"
