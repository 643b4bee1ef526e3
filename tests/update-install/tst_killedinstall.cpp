// An update, a failed update that is undone, and "Vorherige Version", each
// stopped in a child right before every one of its file steps; then the
// start-up recovery, itself stopped before each of its own steps and run
// again. Whatever the cut, the app ends in its place as the old or the new
// version and runnable, with nothing hidden left beside it and a backup that
// still holds the old version.
#include "InstallFixture.h"
#include "TestFolder.h"
#include "KillAtStep.h"

#include "Clock.h"
#include "Paths.h"
#include "Restore.h"
#include "SwapIn.h"
#include "UpdateSafety.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstring>

namespace {

const QString kID = QStringLiteral("com.example.X");
// Written as on a real Mac; Paths::system turns them into places below the tree's root, in the
// child as in the parent.
const QString kApp = QStringLiteral("/Applications/X.app");
const QString kNew = QStringLiteral("/private/tmp/work/entpackt/X.app");

// ---- the child's side

void pointAt(const QString &root, const QString &home)
{
    // The child is a new process and has none of the parent's settings, so root and home come in
    // as arguments and must be set before the first path is asked for.
    Paths::setSystemRoot(root);
    Paths::setHome(home);
    // Reports 2^50 bytes free whatever the path, so the real disk cannot decide how a job ends.
    UpdateSafety::setFreeSpaceProbe([](const QString &) { return std::optional<qint64>(qint64(1) << 50); });
}

// Runs one job in the child and returns its exit code: 0 once the job has run to its end, 2 when
// there is no backup to restore, 3 for an unknown mode. `args` holds the mode, the tree's root and
// its home, in that order.
int childJob(const QStringList &args)
{
    const QString mode = args.value(0);
    pointAt(args.value(1), args.value(2));
    const QString installed = Paths::system(kApp);
    if (mode == QLatin1String("--swap")) {
        InstalledApp app;
        app.url = installed;
        app.name = QStringLiteral("X");
        app.bundleID = kID;
        app.version = QStringLiteral("1.0");
        app.buildVersion = QStringLiteral("1");
        UpdateInstaller::InstallEnvironment env;
        std::optional<QString> trashed;
        const std::optional<UpdateInstaller::InstallError> error = UpdateInstaller::swapIn(
            Paths::system(kNew), app, false, [](const UpdateInstaller::Step &) {}, env, &trashed);
        // A refused update is printed but still exits 0: the "broken" and "tampered" rows expect
        // the refusal, and the parent judges the tree, not this result.
        std::printf("%s\n", error ? qPrintable(error->message) : "ok");
        return 0;
    }
    if (mode == QLatin1String("--restore")) {
        // The fixture made this backup in the parent process, so it is found again from what lies
        // on disk.
        const std::optional<UpdateSafety::Backup> backup = UpdateSafety::existingBackup(kID);
        if (!backup)
            return 2;
        const std::optional<UpdateSafety::Failure> failed =
            UpdateSafety::restore(*backup, UpdateSafety::RestoreReason::previousVersion, QStringLiteral("2.0"));
        std::printf("%s\n", failed ? qPrintable(failed->message) : "ok");
        return 0;
    }
    if (mode == QLatin1String("--recover")) {
        UpdateSafety::recoverInterrupted();
        return 0;
    }
    return 3;
}

// ---- the parent's side

// A copy of the whole tree kept aside, put back at the same place so that
// every path recorded inside it stays right.
class Snapshot
{
public:
    explicit Snapshot(const QString &root) : m_root(root) {}
    bool take()
    {
        return TestFolder::requireMade(m_kept, "the tree's snapshot")
            && copy(m_root, m_kept.path() + QStringLiteral("/root"));
    }
    // Gives false if the old tree cannot be cleared away, and then copies nothing, so an old and a
    // new state are never mixed.
    bool putBack()
    {
        // A folder without write or search permission would keep its contents from being deleted,
        // and a cut may leave one behind.
        makeRemovable(m_root);
        return QDir(m_root).removeRecursively() && copy(m_kept.path() + QStringLiteral("/root"), m_root);
    }

private:
    static void makeRemovable(const QString &path)
    {
        QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+rwx"), path});
    }
    static bool copy(const QString &from, const QString &to)
    {
        // cp would put the copy inside a folder that already exists, giving root/root instead of
        // root, so the target has to go first.
        if (QFileInfo::exists(to)) {
            makeRemovable(to);
            QDir(to).removeRecursively();
        }
        // -a keeps permissions, times and links, which the copied apps need to stay the same
        // bundles. The call blocks until cp has ended; a cp that could not start gives a negative
        // value and so counts as failed too.
        return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}) == 0;
    }
    QString m_root;
    QTemporaryDir m_kept;
};

struct Fixture
{
    // `job`: "restore" (1.0 backed up, 2.0 in place), "update" (a good 2.0
    // to swap in), "broken" (a 2.0 whose executable is no program) or
    // "tampered" (a 2.0 whose signature no longer holds).
    explicit Fixture(const QString &job)
    {
        tree.activate();
        // The backup below runs in the parent, which needs the probe as well as the child.
        UpdateSafety::setFreeSpaceProbe([](const QString &) { return std::optional<qint64>(qint64(1) << 50); });
        // Valid unless the bundle holds a file that its seal does not list.
        tree.fakeToolScript(QStringLiteral("/usr/bin/codesign"),
                            "for a; do b=\"$a\"; done\n"
                            "[ -e \"$b/Contents/Resources/tampered\" ] || exit 0\n"
                            "echo 'a sealed resource is missing or invalid' >&2; exit 1\n");
        installed = makeRunnableApp(tree, kApp, kID, QStringLiteral("1.0"), QStringLiteral("1"), "old payload");
        folder = QFileInfo(installed).absolutePath();
        if (job == QLatin1String("restore")) {
            UpdateSafety::Failure failure;
            ManualClock clock;
            // Here `ok` says whether the backup was made; without one the child's --restore would
            // only exit with 2.
            ok = UpdateSafety::backup(installed, kID, QStringLiteral("X"), 0, &failure, clock).has_value();
            // 2.0 goes to the same path, so 1.0 is removed first and none of its files can stay
            // behind in the new bundle.
            QDir(installed).removeRecursively();
            makeRunnableApp(tree, kApp, kID, QStringLiteral("2.0"), QStringLiteral("2"), QByteArray(3000, 'n'));
            return;
        }
        const QString fresh = makeRunnableApp(tree, kNew, kID, QStringLiteral("2.0"), QStringLiteral("2"), QByteArray(3000, 'n'));
        // Both faults are put in after a good 2.0 has been built, so each of these rows differs
        // from "update" by one file only.
        if (job == QLatin1String("broken"))
            tree.writeFile(kNew + QStringLiteral("/Contents/MacOS/X"), "#!/bin/sh\n");
        if (job == QLatin1String("tampered"))
            tree.writeFile(kNew + QStringLiteral("/Contents/Resources/tampered"), "x");
        ok = QFileInfo(fresh).isDir();
    }
    // The probe is set for the whole process and would otherwise outlive this row's fixture.
    ~Fixture() { UpdateSafety::setFreeSpaceProbe({}); }

    // Starts this same executable again, where main() hands the mode to childJob. With `n` 0 the
    // child runs to its end and its steps are counted; from 1 on it is killed right before step
    // `n`.
    KillAtStep::Run child(const QString &mode, int n) const
    {
        return KillAtStep::run(QCoreApplication::applicationFilePath(), {mode, tree.root(), tree.home()}, n);
    }

    // Empty when the tree is sound, else what is wrong.
    QString fault(bool newAllowed) const
    {
        // Read from the bundle on disk. The checks after it assume that an app is there, so a
        // missing one is reported first.
        const QString version = versionAt(installed);
        if (version.isEmpty())
            return QStringLiteral("no app in its place");
        // 1.0 is fine in every row; 2.0 only where `newAllowed` is set. After a cut "broken"
        // update, 2.0 in place is therefore a fault even if it would start.
        if (version != QLatin1String("1.0") && !(newAllowed && version == QLatin1String("2.0")))
            return QStringLiteral("version %1 in its place").arg(version);
        if (const std::optional<QString> problem = UpdateSafety::problem(installed, kID, true))
            return QStringLiteral("version %1 in place, but %2").arg(version, *problem);
        if (const QStringList hidden = stagingLeft(folder); !hidden.isEmpty())
            return QStringLiteral("left beside it: ") + hidden.join(QStringLiteral(", "));
        const QString store = UpdateSafety::root() + QLatin1Char('/') + kID;
        if (QFileInfo::exists(store + QStringLiteral("/App.sicherung.neu")))
            return QStringLiteral("a half-made backup is left");
        // If there is a backup, it must be 1.0 and match the entry and byte counts recorded with
        // it, so a partly copied or partly deleted one is caught. A missing backup counts only
        // when 2.0 stayed in a row that began with one.
        if (const std::optional<UpdateSafety::Backup> backup = UpdateSafety::existingBackup(kID)) {
            if (versionAt(store + QStringLiteral("/App.sicherung")) != QLatin1String("1.0"))
                return QStringLiteral("the backup holds %1").arg(versionAt(store + QStringLiteral("/App.sicherung")));
            if (!UpdateSafety::holdsCopy(store + QStringLiteral("/App.sicherung"), {backup->entries, backup->bytes}))
                return QStringLiteral("the backup is incomplete");
        } else if (version != QLatin1String("1.0") && restoreOffered) {
            return QStringLiteral("2.0 stays, but its backup is gone");
        }
        return {};
    }

    MacTree tree;
    QString installed;
    QString folder;
    bool ok = false;
    // Set by the test for the "restore" job, which starts with a backup: as long as 2.0 is in
    // place, that backup has to be there still.
    bool restoreOffered = false;
};

} // namespace

class TestKilledInstall : public QObject
{
    Q_OBJECT

private slots:
    void killedAtEveryStep_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("newAllowed"); // may 2.0 be what is left in place
        // 2.0 is the starting state here, so a cut early in the restore may rightly leave it in
        // place.
        QTest::newRow("previous version restored") << "restore" << "--restore" << true;
        QTest::newRow("update") << "update" << "--swap" << true;
        QTest::newRow("update whose check fails") << "broken" << "--swap" << false;
        QTest::newRow("update whose signature fails") << "tampered" << "--swap" << false;
    }
    void killedAtEveryStep()
    {
        QFETCH(QString, job);
        QFETCH(QString, mode);
        QFETCH(bool, newAllowed);
        Fixture fx(job);
        QVERIFY(fx.ok);
        fx.restoreOffered = job == QLatin1String("restore");
        Snapshot start(fx.tree.root());
        // Taken before the first child runs, since that run already changes the tree.
        QVERIFY(start.take());

        // The uncut run gives the number of steps for the loop below, and must leave a sound tree
        // without any recovery.
        const KillAtStep::Run whole = fx.child(mode, 0);
        QCOMPARE(whole.exitCode, 0);
        QVERIFY2(whole.steps > 0, whole.errors.constData());
        QCOMPARE(fx.fault(newAllowed), QString());

        QStringList faults;
        int recoveryKills = 0;
        for (int n = 1; n <= whole.steps; ++n) {
            // Each cut starts from the same tree; otherwise step `n` would be counted on what the
            // cut before it left.
            QVERIFY(start.putBack());
            const KillAtStep::Run cut = fx.child(mode, n);
            // Fails if the child ended before reaching step `n`, so a cut that never happened
            // cannot pass as survived.
            QVERIFY2(cut.killed, cut.errors.constData());
            // 9 is the length of "@@killed ", so what is kept is the rest of that line, naming the
            // step for the message.
            const QString where = QString::fromUtf8(cut.errors.mid(cut.errors.indexOf("@@killed ") + 9)).section(QLatin1Char('\n'), 0, 0);
            // Holds the tree as the kill left it. It must be taken before the recovery runs, as
            // every cut recovery below starts from it.
            Snapshot after(fx.tree.root());
            QVERIFY(after.take());

            const KillAtStep::Run recovered = fx.child(QStringLiteral("--recover"), 0);
            QCOMPARE(recovered.exitCode, 0);
            // Faults are gathered instead of ending the test, so one run lists all the bad cuts.
            if (const QString fault = fx.fault(newAllowed); !fault.isEmpty())
                faults << QStringLiteral("cut before %1: %2").arg(where, fault);
            // The recovery itself cut off before each of its steps, then run again.
            for (int m = 1; m <= recovered.steps; ++m) {
                // For a recovery of 3 steps this goes round 3 times, each time from the tree as
                // the first kill left it. A recovery without steps skips the loop.
                QVERIFY(after.putBack());
                const KillAtStep::Run cutRecovery = fx.child(QStringLiteral("--recover"), m);
                QVERIFY2(cutRecovery.killed, cutRecovery.errors.constData());
                QCOMPARE(fx.child(QStringLiteral("--recover"), 0).exitCode, 0);
                if (const QString fault = fx.fault(newAllowed); !fault.isEmpty())
                    faults << QStringLiteral("cut before %1, recovery cut at its step %2: %3").arg(where).arg(m).arg(fault);
                ++recoveryKills;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QStringList names;
        // Only the uncut run's output is read; the third word of each "@@step" line goes into the
        // summary.
        for (const QByteArray &line : whole.errors.split('\n'))
            if (line.startsWith("@@step "))
                names << QString::fromUtf8(line.split(' ').value(2));
        qInfo("%s: killed before each of its %d steps (%s), the recovery after each of them before each of its own, %d "
              "in all",
              qPrintable(job), whole.steps, qPrintable(names.join(QLatin1Char(' '))), recoveryKills);
    }
};

int main(int argc, char **argv)
{
    // Comes before argv is looked at; the test below then counts program, mode, root and home,
    // hence at least 4.
    KillAtStep::takeArguments(argc, argv);
    const bool isJob = argc >= 4
        && (std::strcmp(argv[1], "--swap") == 0 || std::strcmp(argv[1], "--restore") == 0
            || std::strcmp(argv[1], "--recover") == 0);
    if (isJob) {
        QCoreApplication app(argc, argv);
        return childJob(app.arguments().mid(1));
    }
    // Reached only when no job was asked for, so each process makes a single application object
    // and other arguments go on to QTest.
    QCoreApplication app(argc, argv);
    TestKilledInstall test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killedinstall.moc"
