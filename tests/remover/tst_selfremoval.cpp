// The app's hand-over to the remover: the folder, the copies, the remover's
// exact arguments, and the end of the app on the injected clock.

#include "fixtures/BuildTree.h"
#include "support/MountCases.h"
#include "TestFolder.h"
#include "fixtures/MacTree.h"

#include "AppInfo.h"
#include "BackgroundMode.h"
#include "Clock.h"
#include "SelfRemoval.h"
#include "ServiceRegistration.h"
#include "ToolTable.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <sys/stat.h>

namespace {

namespace {

// A registration that records the call and, when told, never answers until released.
class FakeRegistration : public ServiceRegistration
{
public:
    explicit FakeRegistration(bool hangs) : m_hangs(hangs) {}
    ~FakeRegistration() override { release(); }
    Status status() const override { return state; }
    // An empty optional means that there is no failure text, here and in the other calls of this
    // kind.
    std::optional<QString> registerService() override { return std::nullopt; }
    // The call is recorded before the wait, so a test can see that a hanging withdrawal has begun.
    std::optional<QString> unregisterService() override
    {
        called = true;
        if (m_hangs)
            m_gate.acquire();
        return std::nullopt;
    }
    bool openApprovalSettings() override { return false; }
    // A thousand permits at once are far more than the calls made here, so a call that arrives
    // after the release passes too.
    void release() { m_gate.release(1000); }

    // These are atomic because the hanging call has to run on another thread than the test: on the
    // same one it would block the test that is meant to release it.
    std::atomic<bool> called{false};
    std::atomic<Status> state{Status::enabled};

private:
    bool m_hangs;
    QSemaphore m_gate;
};

// An app bundle whose remover is a script recording its arguments.
struct Fixture
{
    // Members are initialised in the order of their declaration. The folder must stay first, since
    // the bundle, the temporary folder and the record all take their paths from it.
    QTemporaryDir dir;
    const bool made = TestFolder::requireMade(dir, "the self-removal fixture");
    QString bundle = dir.path() + QStringLiteral("/Quorvel.app");
    QString resources = bundle + QStringLiteral("/Contents/Resources");
    QString tempDir = dir.path() + QStringLiteral("/tmp");
    QString record = dir.path() + QStringLiteral("/arguments");
    // Read while the members are initialised, so before the constructor's body points TMPDIR at
    // the fixture.
    QByteArray oldTemp = qgetenv("TMPDIR");

    // Time stands still until a test advances it. The environment holds a plain pointer to this
    // clock, which is why the destructor replaces the environment before the clock goes.
    ManualClock clock;
    std::shared_ptr<FakeRegistration> helper;
    // The gate and the records below are shared, because the callbacks capture them by value. A
    // callback still running while the fixture is taken down keeps them alive.
    std::shared_ptr<QSemaphore> loginGate = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic<bool>> loginCalled = std::make_shared<std::atomic<bool>>(false);
    // -1 stands for "has not happened". Once the callback has run, the value is the manual clock's
    // time at that moment.
    std::shared_ptr<std::atomic<qint64>> terminatedAt = std::make_shared<std::atomic<qint64>>(-1);
    std::shared_ptr<std::atomic<qint64>> exitedAt = std::make_shared<std::atomic<qint64>>(-1);

    // The first two flags make the helper or the login item hang, and the third decides whether
    // the remover can be started at all.
    Fixture(bool helperHangs = false, bool loginHangs = false, bool executable = true)
        : helper(std::make_shared<FakeRegistration>(helperHangs))
    {
        QDir().mkpath(tempDir);
        const QString exe = resources + QStringLiteral("/Quorvel Entfernen.app/Contents/MacOS/QuorvelRemover");
        QDir().mkpath(QFileInfo(exe).absolutePath());
        QFile f(exe);
        f.open(QIODevice::WriteOnly);
        // The script writes three environment values to ".env", then its arguments, one per line,
        // to ".part", and renames that to the final name last. A test that waits for the record
        // therefore never reads half a list, and the ".env" file is complete by then. Quoting "$@"
        // keeps an argument with spaces on one line.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$QUORVEL_ROOT\" \"$HOME\" \"$QUORVEL_DESKTOP_ROOT\" > '"
                + QFile::encodeName(record) + ".env'\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(record)
                + ".part' && mv '" + QFile::encodeName(record) + ".part' '" + QFile::encodeName(record) + "'\n");
        f.close();
        // Without the execute bit the file is present but cannot be started, which is the case of
        // the row "remover does not start".
        f.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                    : QFile::ReadOwner | QFile::WriteOwner);
        // The hand-over needs this file for copying. The recording remover notes its path but does
        // not run it.
        QFile script(resources + QStringLiteral("/uninstall_quorvel.sh"));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/zsh\n");
        script.close();

        // The hand-over folder is made under TMPDIR, so it lands where handOverFolders looks and
        // disappears with the fixture.
        qputenv("TMPDIR", QFile::encodeName(tempDir));
        AppInfo::setBundlePathForTesting(bundle);
        AppInfo::setResourcesPathForTesting(resources);
        AppInfo::setLanguageCodeForTesting(QStringLiteral("en"));

        // The clock, the helper's registration, the login item, the quit and the forced exit are
        // all replaced, so a run can go to its end without ending the test process.
        SelfRemoval::Environment env;
        env.clock = &clock;
        env.helperRegistration = helper;
        // Local copies are captured in place of the fixture, so the callbacks do not depend on its
        // lifetime.
        auto gate = loginGate;
        auto called = loginCalled;
        env.withdrawLoginItem = [gate, called, loginHangs]() -> std::optional<QString> {
            *called = true;
            // As with the helper, the call is noted before it blocks, and it stays blocked until
            // the destructor releases the gate.
            if (loginHangs)
                gate->acquire();
            return std::nullopt;
        };
        auto terminated = terminatedAt;
        auto exited = exitedAt;
        ManualClock *c = &clock;
        env.terminate = [terminated, c] { *terminated = c->monotonicMs(); };
        // A status other than 0 is recorded as -2. That value fails the checks for a time of 0 or
        // later as well as those for -1, so a wrong status cannot pass as either.
        env.exit = [exited, c](int status) { *exited = status == 0 ? c->monotonicMs() : -2; };
        SelfRemoval::setEnvironment(env);
    }

    ~Fixture()
    {
        // The gates open first, so that a hanging call can return. After that the environment and
        // the app's paths go back to their defaults, and nothing keeps pointing at the clock of
        // this fixture.
        helper->release();
        loginGate->release(1000);
        SelfRemoval::setEnvironment({});
        AppInfo::setBundlePathForTesting({});
        AppInfo::setResourcesPathForTesting({});
        AppInfo::setLanguageCodeForTesting(std::nullopt);
        qputenv("TMPDIR", oldTemp);
    }

    QStringList handOverFolders() const
    {
        // The pattern fits the folder names that a run creates, so an empty list means that no
        // hand-over folder is left.
        return QDir(tempDir).entryList({QStringLiteral("Quorvel-Entfernen-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

} // namespace

class SelfRemovalTest : public QObject
{
    Q_OBJECT

private slots:
    // Without an icon the remover still gets "--icon" with the path it would have.
    void startsTheRemoverWithExactArguments()
    {
        Fixture fx;
        // run() returns a future at once. Its result is empty on success and otherwise holds the
        // text of the failure.
        auto result = SelfRemoval::run();
        // A real process has to start and write, so this waits in real time, with a generous
        // limit, while the manual clock stands still.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fx.record), 30000);
        const QStringList folders = fx.handOverFolders();
        QCOMPARE(folders.size(), 1);
        const QString folder = fx.tempDir + QLatin1Char('/') + folders.first();
        // The rest of the name is a UUID in capitals, in groups of 8, 4, 4, 4 and 12 digits. This
        // is what lets several runs stand side by side.
        QVERIFY(QRegularExpression(QStringLiteral("^Quorvel-Entfernen-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(folders.first()).hasMatch());
        // lstat looks at the entry itself and does not follow a link. The mask keeps the
        // permission bits and drops the file type, and 0700 means that the owner alone can enter.
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        QVERIFY(QFileInfo(folder + QStringLiteral("/Quorvel Entfernen.app/Contents/MacOS/QuorvelRemover")).isExecutable());
        QVERIFY(QFileInfo(folder + QStringLiteral("/uninstall_quorvel.sh")).isFile());
        // The fixture's bundle has no icon, so none is copied, although its path is still among
        // the arguments below.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/AppIcon.icns")));

        QFile record(fx.record);
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QStringList args = QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The script and the icon are named by their place in the hand-over folder, while --app
        // names the original bundle. Comparing the whole list also fixes the order and rules out
        // extra arguments.
        const QStringList expected{QStringLiteral("--script"), folder + QStringLiteral("/uninstall_quorvel.sh"),
                                   QStringLiteral("--pid"), QString::number(QCoreApplication::applicationPid()),
                                   QStringLiteral("--app"), fx.bundle,
                                   QStringLiteral("--icon"), folder + QStringLiteral("/AppIcon.icns"),
                                   QStringLiteral("--lang"), QStringLiteral("en")};
        QCOMPARE(args, expected);

        // The clock was not advanced, so with nothing hanging the run must finish without using up
        // any of its time limits.
        QTRY_VERIFY(result.isFinished());
        QCOMPARE(result.result(), std::nullopt);
        QVERIFY(BackgroundMode::quitAllowed);

        // A second run makes a folder of its own.
        auto again = SelfRemoval::run();
        QTRY_COMPARE(fx.handOverFolders().size(), 2);
        QTRY_VERIFY(again.isFinished());
    }

    // Only a registered helper is withdrawn; the service manager is not
    // asked to disable what it does not hold.
    void withdrawsOnlyARegisteredHelper_data()
    {
        // The status travels as an int and is cast back before it is put into the fake
        // registration.
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("withdrawn");
        QTest::newRow("enabled") << int(ServiceRegistration::Status::enabled) << true;
        QTest::newRow("awaiting approval") << int(ServiceRegistration::Status::requiresApproval) << true;
        QTest::newRow("not registered") << int(ServiceRegistration::Status::notRegistered) << false;
        QTest::newRow("no service manager") << int(ServiceRegistration::Status::unavailable) << false;
    }
    void withdrawsOnlyARegisteredHelper()
    {
        QFETCH(int, state);
        QFETCH(bool, withdrawn);
        Fixture fx;
        fx.helper->state = ServiceRegistration::Status(state);
        auto result = SelfRemoval::run();
        // The login item is withdrawn in every row. Waiting for it and for the end of the run
        // comes first, because "not called" read too early would prove nothing about the helper.
        QTRY_VERIFY_WITH_TIMEOUT(*fx.loginCalled, 30000);
        QTRY_VERIFY(result.isFinished());
        QCOMPARE(result.result(), std::nullopt);
        QCOMPARE(fx.helper->called.load(), withdrawn);
    }

    // The app ends within 5 s (helper) + 3 s (login item) + 3 s (forced exit)
    // whatever hangs; nothing waits longer than its bound.
    void endsWithinBoundsWhileUnregistrationHangs_data()
    {
        // The times are milliseconds after the start. The login item's turn comes after the
        // helper's, so a hanging helper moves it to 5000, and a hanging login item adds 3000 more.
        // With both hanging, the quit comes at 5000 + 3000 = 8000.
        QTest::addColumn<bool>("helperHangs");
        QTest::addColumn<bool>("loginHangs");
        QTest::addColumn<qint64>("loginAt");
        QTest::addColumn<qint64>("terminateAt");
        QTest::newRow("both answer") << false << false << qint64(0) << qint64(0);
        QTest::newRow("helper hangs") << true << false << qint64(5000) << qint64(5000);
        QTest::newRow("login item hangs") << false << true << qint64(0) << qint64(3000);
        QTest::newRow("both hang") << true << true << qint64(5000) << qint64(8000);
    }

    void endsWithinBoundsWhileUnregistrationHangs()
    {
        QFETCH(bool, helperHangs);
        QFETCH(bool, loginHangs);
        QFETCH(qint64, loginAt);
        QFETCH(qint64, terminateAt);
        // The forced exit follows the quit by three seconds, so the longest case ends at 8000 +
        // 3000 = 11000.
        const qint64 exitAt = terminateAt + 3000;
        Fixture fx(helperHangs, loginHangs);
        // Times are taken relative to this, so the manual clock need not begin at zero.
        const qint64 start = fx.clock.monotonicMs();
        auto result = SelfRemoval::run();
        // The helper must have been called before the clock moves. An advance made earlier could
        // pass before the wait for it had begun.
        QTRY_VERIFY_WITH_TIMEOUT(fx.helper->called, 30000);

        // Moves the clock to `t` ms after the start, one millisecond short first:
        // nothing that is due at `t` may have happened before it.
        auto moveTo = [&](qint64 t) {
            const qint64 now = fx.clock.monotonicMs() - start;
            // Times in the list may repeat. With nothing hanging it is 0, 0, 0, 3000, and the
            // clock moves for the last entry alone.
            if (t <= now)
                return;
            // Going from 5000 to 8000, this advances by 2999, the checks look at what has happened
            // by 7999, and the last millisecond follows after them.
            fx.clock.advanceMs(t - 1 - now);
            QCoreApplication::processEvents();
            {
                // Each check applies only when t is the due time of its event. When two events
                // share a time, as with a hanging helper where the login item and the quit are
                // both due at 5000, both are checked.
                QVERIFY(t != loginAt || !*fx.loginCalled);
                QVERIFY(t != terminateAt || *fx.terminatedAt < 0);
                QVERIFY(t != exitAt || *fx.exitedAt < 0);
            }
            fx.clock.advanceMs(1);
        };
        auto reached = [&](qint64 t, qint64 when) { return t >= when; };

        // With both hanging the stops are 0, 5000, 8000 and 11000. They have to ascend, because
        // moveTo cannot go back.
        for (qint64 t : {qint64(0), loginAt, terminateAt, exitAt}) {
            moveTo(t);
            if (reached(t, loginAt))
                QTRY_VERIFY(*fx.loginCalled);
            if (reached(t, terminateAt)) {
                QTRY_VERIFY(*fx.terminatedAt >= 0);
                // An exact comparison is possible because the manual clock does not move while the
                // test waits in real time for the callback.
                QCOMPARE(*fx.terminatedAt - start, terminateAt);
            }
            if (reached(t, exitAt)) {
                QTRY_VERIFY(*fx.exitedAt >= 0);
                QCOMPARE(*fx.exitedAt - start, exitAt);
            } else {
                // At every stop before the due time the forced exit must still be outstanding.
                QCOMPARE(*fx.exitedAt, qint64(-1));
            }
        }
        QTRY_VERIFY(result.isFinished());
        QCOMPARE(result.result(), std::nullopt);
    }

    // Until the remover runs nothing outside the folder changes, and a failure
    // takes the folder back: no registration withdrawn, no quit.
    void failuresKeepTheAppRunning_data()
    {
        // "missing" is a path below the resources that gets deleted, empty for none. "text" is the
        // beginning of the expected message.
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QString>("text");
        QTest::newRow("no remover") << QStringLiteral("Quorvel Entfernen.app") << true
                                    << QStringLiteral("Das Entfernen-Werkzeug fehlt in dieser Version von Quorvel.");
        QTest::newRow("no script") << QStringLiteral("uninstall_quorvel.sh") << true
                                   << QStringLiteral("Das Entfernen-Werkzeug fehlt in dieser Version von Quorvel.");
        // The reason follows the colon and depends on the system, so the test compares the
        // beginning of the message alone.
        QTest::newRow("remover does not start") << QString() << false
                                                << QStringLiteral("Das Statusfenster ließ sich nicht öffnen: ");
    }

    void failuresKeepTheAppRunning()
    {
        QFETCH(QString, missing);
        QFETCH(bool, executable);
        QFETCH(QString, text);
        Fixture fx(false, false, executable);
        if (!missing.isEmpty()) {
            const QString path = fx.resources + QLatin1Char('/') + missing;
            // The remover is a bundle and therefore a folder, the script is a file, and each needs
            // its own way of deleting.
            QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
        }
        // Root passes most permission checks, so under root the row first proves that the missing
        // execute bit still counts.
        if (::geteuid() == 0 && !executable)
            QVERIFY(!QFileInfo(fx.resources + "/Quorvel Entfernen.app/Contents/MacOS/QuorvelRemover").isExecutable());

        auto result = SelfRemoval::run();
        QTRY_VERIFY_WITH_TIMEOUT(result.isFinished(), 30000);
        const std::optional<QString> failure = result.result();
        // A result that holds a value is the failure, and the text is meant for the user.
        QVERIFY(failure);
        QVERIFY2(failure->startsWith(text), qPrintable(*failure));
        QVERIFY(fx.handOverFolders().isEmpty());
        // Twenty seconds are more than the longest course of 11 (5 + 3 + 3), so a step that had
        // been scheduled in spite of the failure would have come due by now.
        fx.clock.advanceSeconds(20);
        QCoreApplication::processEvents();
        QVERIFY(!fx.helper->called);
        QVERIFY(!*fx.loginCalled);
        QCOMPARE(*fx.terminatedAt, qint64(-1));
        QCOMPARE(*fx.exitedAt, qint64(-1));
        // No record means that the remover never ran, not even for a moment.
        QVERIFY(!QFileInfo::exists(fx.record));
    }

    // Guard of the real machine: the preview's dry run and the hand-over
    // act on the app's own roots, whatever the environment says, and on a
    // root of its own reach no service manager, prompt or privacy tool of the
    // machine. The machine stands as a second tree holding them, recording,
    // where the desktop's tools are found; the helper's registration is the
    // status record under the root.
    void removalStaysOnTheAppsRoots()
    {
        // The first tree holds the app's own roots and is the one made active. The second one
        // plays the machine around it and serves merely to notice calls that should not happen.
        MacTree tree;
        tree.activate();
        MacTree machine(QStringLiteral("root"));
        const QStringList tools{"/usr/bin/systemctl", "/bin/systemctl", "/usr/bin/pkexec", "/usr/bin/tccutil"};
        for (const QString &tool : tools)
            machine.fakeToolScript(tool, "echo linked; echo linked\n");
        ToolTable::setDesktopRoot(machine.root());
        // A false home with a preferences file of the app. If the preview followed HOME, the word
        // "Preferences" would turn up in its report.
        QTemporaryDir decoy;
        QDir().mkpath(decoy.path() + "/Library/Preferences");
        QFile(decoy.path() + "/Library/Preferences/com.pelkam.Quorvel.plist").open(QIODevice::WriteOnly);
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing. The guard below uses this to unset again what was unset before.
        const QMap<QByteArray, QByteArray> saved{{"QUORVEL_ROOT", qgetenv("QUORVEL_ROOT")},
                                                 {"HOME", qgetenv("HOME")},
                                                 {"QUORVEL_DESKTOP_ROOT", qgetenv("QUORVEL_DESKTOP_ROOT")}};
        auto restore = qScopeGuard([&saved] {
            for (auto it = saved.cbegin(); it != saved.cend(); ++it)
                it.value().isNull() ? qunsetenv(it.key().constData()) : qputenv(it.key().constData(), it.value());
        });
        // The environment now contradicts the app's roots on purpose: no root at all, and a home
        // in the wrong place.
        qunsetenv("QUORVEL_ROOT");
        qputenv("HOME", QFile::encodeName(decoy.path()));
        qputenv("QUORVEL_DESKTOP_ROOT", QFile::encodeName(machine.root()));

        const QString app = tree.makeApp("/Applications/Quorvel.app", "com.pelkam.Quorvel", "1.0");
        for (const char *file : {"plist", "service", "socket"})
            tree.writeFile(QStringLiteral("/Applications/Quorvel.app/Contents/Library/LaunchDaemons/com.pelkam.Quorvel.Helper.")
                           + QLatin1String(file));
        const QString helper = tree.writeFile("/Applications/Quorvel.app/Contents/MacOS/QuorvelHelper", "#!/bin/sh\n");
        QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // This record makes the helper count as registered, so the preview has to list it and the
        // hand-over has to withdraw it.
        const QString record = tree.writeFile("/private/var/db/ServiceManagement/com.pelkam.Quorvel.Helper", "requiresApproval\n");
        // Gives the preview something to find in the tree's own home, as proof that it looked
        // there.
        tree.writeFile("/Users/tester/Library/Logs/Quorvel/Bereinigen.log", "log");
        AppInfo::setBundlePathForTesting(app);
        AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
        AppInfo::setResourcesPathForTesting(BuildTree::bundle() + QStringLiteral("/Contents/Resources"));
        auto forget = qScopeGuard([] {
            AppInfo::setBundlePathForTesting({});
            AppInfo::setResourcesPathForTesting({});
            AppInfo::setLanguageCodeForTesting(std::nullopt);
        });

        const QString report = SelfRemoval::preview();
        // The tree's home, not the environment's.
        QVERIFY2(report.contains(QStringLiteral("• ~/Library/Logs/Quorvel – ")), qPrintable(report));
        QVERIFY2(!report.contains(QStringLiteral("Preferences")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("• Hilfsdienst (com.pelkam.Quorvel.Helper)")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("• ") + app + QStringLiteral(" – ")), qPrintable(report));
        // The preview must have managed without the tools. They are checked here and again after
        // the hand-over, so a failure shows which half made the call.
        for (const QString &tool : tools)
            QVERIFY2(machine.calls(tool).isEmpty(), qPrintable(tool));

        // The hand-over, through a remover that records what it was given.
        Fixture fx;
        AppInfo::setBundlePathForTesting(app);
        // A fresh environment without a helper registration takes the place of the fixture's, so
        // the fake is out of play and the withdrawal has to act on the record in the tree. The
        // callbacks for login item, quit and exit do nothing.
        SelfRemoval::Environment env = SelfRemoval::Environment();
        env.clock = &fx.clock;
        env.withdrawLoginItem = [] { return std::optional<QString>(); };
        env.terminate = [] {};
        env.exit = [](int) {};
        SelfRemoval::setEnvironment(env);
        auto result = SelfRemoval::run();
        QTRY_VERIFY_WITH_TIMEOUT(result.isFinished(), 30000);
        QCOMPARE(result.result(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fx.record), 30000);
        // The record is gone, so the helper was withdrawn under the app's root.
        QVERIFY(!QFileInfo::exists(record));
        QFile given(fx.record + ".env");
        QVERIFY(given.open(QIODevice::ReadOnly));
        // The three lines are the root, the home and the desktop root as the remover received
        // them. The first two differ from what the environment was set to above. mid(0, 3) drops
        // the empty piece after the last line break.
        QCOMPARE(QString::fromUtf8(given.readAll()).split('\n').mid(0, 3),
                 (QStringList{tree.root(), tree.home(), machine.root()}));
        for (const QString &tool : tools)
            QVERIFY2(machine.calls(tool).isEmpty(), qPrintable(tool));
    }

    // The preview counts only what would go: a mount inside Quorvel's
    // caches is named as staying and its bytes are not counted; a mount on
    // the folder itself shows the folder as staying, without a size.
    void previewKeepsWhatIsMounted_data() { MountCase::addRows(); }
    void previewKeepsWhatIsMounted()
    {
        QFETCH(int, mountCase);
        MacTree tree;
        tree.activate();
        const QString app = tree.makeApp("/Applications/Quorvel.app", "com.pelkam.Quorvel", "1.0");
        // These 3000 bytes are the folder's own content, which is what a row with a mount further
        // inside should count.
        tree.writeFile("/Users/tester/Library/Caches/com.pelkam.Quorvel/eigen.bin", QByteArray(3000, 'q'));
        const QString caches = tree.userPath(QStringLiteral("Library/Caches/com.pelkam.Quorvel"));
        MountCase m(mountCase, caches, tree.root());
        QUORVEL_SKIP_WITHOUT(m);
        AppInfo::setBundlePathForTesting(app);
        AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
        AppInfo::setResourcesPathForTesting(BuildTree::bundle() + QStringLiteral("/Contents/Resources"));
        auto forget = qScopeGuard([] {
            AppInfo::setBundlePathForTesting({});
            AppInfo::setResourcesPathForTesting({});
            AppInfo::setLanguageCodeForTesting(std::nullopt);
        });

        const QStringList lines = SelfRemoval::preview().split(QLatin1Char('\n'));
        const QString item = QStringLiteral("• ~/Library/Caches/com.pelkam.Quorvel – ");
        // The folder must appear exactly once, whether it goes or stays.
        const QStringList found = lines.filter(item);
        QCOMPARE(found.size(), 1);
        if (m.onTarget()) {
            QCOMPARE(found.first(), item + QStringLiteral("bleibt (ein eingehängter Ordner)"));
        } else {
            // 3000 bytes of its own, far less than the mount's 110 KB.
            static const QRegularExpression size(QStringLiteral("^(\\d+),\\d KB$"));
            const QRegularExpressionMatch got = size.match(found.first().mid(item.size()));
            QVERIFY2(got.hasMatch() && got.captured(1).toInt() < 50, qPrintable(found.first()));
            const qsizetype at = lines.indexOf(found.first());
            // The note belongs directly under its item. value() gives an empty string past the end
            // of the list, so a missing note fails the comparison and does not crash.
            QCOMPARE(lines.value(at + 1),
                     QStringLiteral("  (bleibt: darin ist ein Ordner eingehängt: ~/Library/Caches/com.pelkam.Quorvel/")
                         + QFileInfo(m.mountPoint()).fileName() + QLatin1Char(')'));
        }
        // A preview reads and reports, so the mount's content must be as it was before.
        QVERIFY(m.untouched());
    }

    void previewWithoutScript()
    {
        // The fixture supplies a script, so it has to be removed first. The message then takes the
        // place of the report, since preview() returns a single string.
        Fixture fx;
        QFile::remove(fx.resources + QStringLiteral("/uninstall_quorvel.sh"));
        QCOMPARE(SelfRemoval::preview(), QStringLiteral("Das Entfernen-Skript fehlt in dieser Version von Quorvel."));
    }

    void cleanedPreview_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("report");
        // A title, its underline and the dry-run note without items between them count as nothing
        // to report, in both languages.
        QTest::newRow("German title and note only")
            << QStringLiteral("Quorvel entfernen\n=================\n\n(Probelauf – nichts entfernt)\n") << QString();
        QTest::newRow("English title and note only")
            << QStringLiteral("Remove Quorvel\n==============\n\n(Dry run: nothing removed)\n") << QString();
        // With items present, the title, the blank line and the note go and the items remain,
        // without a line break at the end.
        QTest::newRow("items kept")
            << QStringLiteral("Quorvel entfernen\n=================\n• a\n• b\n\n(Probelauf – nichts entfernt)\n")
            << QStringLiteral("• a\n• b");
        QTest::newRow("nothing printed") << QString() << QString();
    }

    void cleanedPreview()
    {
        QFETCH(QString, output);
        QFETCH(QString, report);
        // Qt compares a null and an empty string as equal, so the rows that expect QString()
        // accept either.
        QCOMPARE(SelfRemoval::cleanedPreview(output), report);
    }
};

} // namespace

QTEST_MAIN(SelfRemovalTest)
#include "tst_selfremoval.moc"
