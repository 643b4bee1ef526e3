/*
 * Replaces version 1.0 of an app with 2.0 in a throwaway Mac tree and judges the result by what is
 * on disk, not only by the returned error. Each test builds a Fixture, chooses a route, then puts
 * the obstacle in place (a fault, a taken name, a leftover or a mount), and calls replace once.
 * After that it looks at the message, the version in place, the Trash and the staging place. The
 * order matters: the route sets up the environment that some faults then change, and obstacles
 * must be there before the call.
 */
#include "support/PromptLine.h"
#include "InstallFixture.h"
#include "Replacement.h"

#include "FdWalk.h"
#include "Paths.h"
#include "VolumeBounds.h"
#include "helper/TreeSnapshot.h"
#include "support/MountCases.h"

#include <QDateTime>
#include <QtTest>

namespace {

using Route = PrivilegedWorld::Route;

namespace {

const QString kIDReplacement = QStringLiteral("com.example.X");
// These texts are compared in full, so a changed wording in the installer fails the rows here. The
// direct and helper routes name the stage that failed; the prompt route has one text for a failed
// copy, aside or place.
const QString kNotCopied = QStringLiteral("Die neue Version ließ sich nicht kopieren. Es wurde nichts verändert.");
const QString kNotAside = QStringLiteral("Die bisherige Version ließ sich nicht beiseitelegen. Es wurde nichts verändert.");
const QString kNotPlacedHelper =
    QStringLiteral("Die neue Version ließ sich nicht an ihren Platz legen – die bisherige Version ist unverändert.");
const QString kAdminFailed = QStringLiteral("Der Vorgang mit Administratorrechten ist fehlgeschlagen.");
const QString kCancelled = QStringLiteral("Abgebrochen – kein Admin-Passwort eingegeben.");

// An app in version 1.0 under /Applications and its 2.0 in a work folder, both inside the world's
// tree. installedMac is the path as the Mac names it, while the other paths are real ones on the
// test machine.
struct Fixture
{
    explicit Fixture(const QString &appName = QStringLiteral("X"))
    {
        installedMac = QStringLiteral("/Applications/") + appName + QStringLiteral(".app");
        installed = makeRunnableApp(world.tree, installedMac, kIDReplacement, QStringLiteral("1.0"));
        newApp = makeRunnableApp(world.tree, QStringLiteral("/private/tmp/work/entpackt/") + appName + QStringLiteral(".app"),
                                 kIDReplacement, QStringLiteral("2.0"), QStringLiteral("2"), QByteArray(5000, 'n'));
        folder = world.tree.path(QStringLiteral("/Applications"));
        // Must equal the name the installer gives its staging place, since tests recognise
        // operations by it and plant items there. For "X" it is ".X.app.quorvel-neu", hidden by
        // its leading dot, so listings that look for it need QDir::Hidden.
        staging = folder + QStringLiteral("/.") + appName + QStringLiteral(".app.quorvel-neu");
    }

    // Passes "X" as the name even when the bundle is called something else. The test with hostile
    // names relies on this: it expects the Trash name to come from the bundle.
    std::optional<UpdateInstaller::InstallError> replace(std::optional<QString> *trashed)
    {
        return UpdateInstaller::replace(installed, newApp, QStringLiteral("X"), trashed);
    }

    PrivilegedWorld world;
    QString installedMac;
    QString installed;
    QString newApp;
    QString folder;
    QString staging;
};

} // namespace

class TestReplacement : public QObject
{
    Q_OBJECT

private slots:
    // Each route, each stage failing in each way the route knows: the message,
    // where the previous version is, and that nothing is left next to it.
    void routesAndFailures_data()
    {
        QTest::addColumn<int>("route");
        // A fault is a word with an optional stage after a colon, as in "fails:copy" or
        // "mvSkips:aside". An empty one means that nothing goes wrong.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("versionInPlace");
        // The number of items in the Trash afterwards. It also tells whether replace has to report
        // a place there: 1 means yes, 0 means no.
        QTest::addColumn<int>("trashed");

        const int d = int(Route::direct), h = int(Route::helper), p = int(Route::prompt);
        QTest::newRow("direct") << d << "" << "" << "2.0" << 1;
        QTest::newRow("direct: new bundle gone") << d << "noNewApp" << kNotCopied << "1.0" << 0;
        QTest::newRow("direct: no Trash") << d << "trashIsFile" << kNotAside << "1.0" << 0;

        QTest::newRow("helper") << h << "" << "" << "2.0" << 1;
        QTest::newRow("helper: copy fails") << h << "fails:copy" << kNotCopied << "1.0" << 0;
        QTest::newRow("helper: aside fails") << h << "fails:aside" << kNotAside << "1.0" << 0;
        QTest::newRow("helper: place fails") << h << "fails:place" << kNotPlacedHelper << "1.0" << 0;
        // Here the helper does the work but its answer is lost. The rows expect full success, so a
        // missing reply must not be taken for a failure; what is on disk has to decide.
        QTest::newRow("helper: copy done, no reply") << h << "doneSilently:copy" << "" << "2.0" << 1;
        QTest::newRow("helper: aside done, no reply") << h << "doneSilently:aside" << "" << "2.0" << 1;
        QTest::newRow("helper: place done, no reply") << h << "doneSilently:place" << "" << "2.0" << 1;
        // The counterpart: no reply and nothing done. Each row expects the text of the stage that
        // did not happen, and the old version in place.
        QTest::newRow("helper: copy not done, no reply") << h << "silent:copy" << kNotCopied << "1.0" << 0;
        QTest::newRow("helper: aside not done, no reply") << h << "silent:aside" << kNotAside << "1.0" << 0;
        QTest::newRow("helper: place not done, no reply") << h << "silent:place" << kNotPlacedHelper << "1.0" << 0;
        // The text is the one for a failed copy, not kCancelled, although it is a dismissed prompt
        // that ends the attempt.
        QTest::newRow("helper gone, prompt dismissed") << h << "helperGone" << kNotCopied << "1.0" << 0;

        QTest::newRow("prompt") << p << "" << "" << "2.0" << 1;
        QTest::newRow("prompt dismissed") << p << "dismissed" << kCancelled << "1.0" << 0;
        QTest::newRow("prompt: copy fails") << p << "cpFails" << kAdminFailed << "1.0" << 0;
        QTest::newRow("prompt: aside fails") << p << "mvFails:aside" << kAdminFailed << "1.0" << 0;
        QTest::newRow("prompt: place fails") << p << "mvFails:place" << kAdminFailed << "1.0" << 0;
        // What "mv -n" does with a taken target: nothing, and status 0.
        QTest::newRow("prompt: aside skipped") << p << "mvSkips:aside" << kAdminFailed << "1.0" << 0;
    }
    void routesAndFailures()
    {
        QFETCH(int, route);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, versionInPlace);
        QFETCH(int, trashed);

        Fixture fx;
        QVERIFY(fx.world.isValid());
        fx.world.setRoute(Route(route), fx.folder);
        const QString kind = fault.section(QLatin1Char(':'), 1);
        // Tells the two moves apart by their source: aside starts at the installed bundle, place
        // at the staging one. A fault without a stage leaves kind empty and so falls through to
        // the last line.
        auto stageOp = [&](const PrivilegedOp &op) {
            if (kind == "copy")
                return op.kind() == PrivilegedOp::Kind::copy;
            if (kind == "aside")
                return op.kind() == PrivilegedOp::Kind::move && op.from() == fx.installed;
            return op.kind() == PrivilegedOp::Kind::move && op.from() == fx.staging;
        };
        if (fault == "noNewApp")
            QVERIFY(QDir(fx.newApp).removeRecursively());
        fx.world.inject(fault, stageOp);
        if (fault == "helperGone") {
            // Takes the environment that setRoute made and changes only the socket path, to one
            // where nothing listens. Done before setRoute, the change could be lost.
            auto env = Privileged::environment();
            env.helper.socketPath = fx.world.sockets.path() + QStringLiteral("/none.sock");
            Privileged::setEnvironment(env);
            fx.world.prompt = PrivilegedWorld::Prompt::dismissed;
        }
        // Faking /bin/cp makes the copy fail while the moves keep their normal tool.
        if (fault == "cpFails")
            fx.world.tree.fakeTool(QStringLiteral("/bin/cp"), {}, 1);
        // Both kinds leave the bundle where it is and differ in the status they report. A skipped
        // move ends with 0 and the row still expects an error, so the status alone can't prove
        // that a move took place.
        if (fault.startsWith("mvFails") || fault.startsWith("mvSkips"))
            fx.world.failingHelper(kind == "aside" ? fx.installed : fx.staging,
                                   fault.startsWith("mvSkips") ? "exit 0\n" : "exit 1\n");

        std::optional<QString> where;
        const std::optional<UpdateInstaller::InstallError> error = fx.replace(&where);

        QCOMPARE(error ? error->message : QString(), message);
        // No row here fails in checking the new version, so the flag must be false for each error.
        if (error)
            QVERIFY(!error->isVerification);
        QCOMPARE(versionAt(fx.installed), versionInPlace);
        QVERIFY2(stagingLeft(fx.folder).isEmpty(), qPrintable(stagingLeft(fx.folder).join(", ")));
        // Never a bundle nested in the one in place.
        QVERIFY(QDir(fx.installed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                == QStringList{QStringLiteral("Contents")});
        // With a file where the Trash folder should be there is nothing to list.
        const QStringList inTrash = fault == "trashIsFile" ? QStringList() : fx.world.trash();
        QCOMPARE(inTrash.size(), trashed);
        QCOMPARE(where.has_value(), trashed == 1);
        if (where) {
            QCOMPARE(QFileInfo(*where).fileName(), inTrash.first());
            QCOMPARE(versionAt(*where), QStringLiteral("1.0"));
            // The helper and prompt routes must add a number, as in "X (alt 1700000000).app". The
            // direct route's name is left open here.
            if (route != int(Route::direct))
                QVERIFY(QRegularExpression(QStringLiteral("^X \\(alt \\d+\\)\\.app$")).match(inTrash.first()).hasMatch());
        }

        // Without a helper listening no request arrives, so that row has nothing to look at.
        if (route == int(Route::helper) && fault != "helperGone") {
            // Three stages at most, each sent once; a stage without a reply is never sent again.
            const QList<QList<PrivilegedOp>> requests = fx.world.helper->requests();
            QVERIFY(!requests.isEmpty());
            // Clearing the staging place and copying travel in one request, in this order, so the
            // copy meets an empty place.
            QCOMPARE(requests.first(), (QList<PrivilegedOp>{PrivilegedOp::remove(fx.staging),
                                                            PrivilegedOp::copy(fx.newApp, fx.staging)}));
            for (const QList<PrivilegedOp> &ops : requests) {
                // Looks at requests that hold a single move. An equal request found twice would
                // mean that a move was repeated after its reply went missing, when the first may
                // already have taken effect.
                if (ops.size() == 1 && ops.first().kind() == PrivilegedOp::Kind::move)
                    QCOMPARE(std::count(requests.begin(), requests.end(), ops), 1);
            }
            // The helper route must not fall back to asking for a password, not even when a stage
            // fails.
            QVERIFY(fx.world.lines().isEmpty());
        }
        // One prompt covers the whole replacement, whether it succeeds, fails or is dismissed.
        if (route == int(Route::prompt))
            QCOMPARE(fx.world.lines().size(), 1);
        if (route == int(Route::direct))
            QVERIFY(fx.world.lines().isEmpty() && fx.world.helper->requests().isEmpty());
    }

    // Names that break a naive shell line reach sh as themselves.
    void hostileNamesThroughTheRealShell_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quote and space") << "Tom's App";
        // Inside double quotes the shell would still expand all three forms, so the file names
        // would no longer match the bundle.
        QTest::newRow("dollar and backticks") << "Pay $HOME `id` $(id)";
        QTest::newRow("backslash and double quote") << "Back\\slash \"Quoted\"";
        QTest::newRow("all at once") << "It's \"$x\" \\n; rm -rf ~";
    }
    void hostileNamesThroughTheRealShell()
    {
        QFETCH(QString, name);
        Fixture fx(name);
        QVERIFY(fx.world.isValid());
        fx.world.setRoute(Route::prompt, fx.folder);
        // A name that broke out of its quotes could run as a command in the home folder, so
        // Library is compared before and after. The Trash is left out because the replacement
        // changes it on purpose.
        const TreeSnapshot home = TreeSnapshot::relative(fx.world.tree.path(QStringLiteral("/Users/tester/Library")));

        std::optional<QString> where;
        const std::optional<UpdateInstaller::InstallError> error = fx.replace(&where);
        QVERIFY2(!error, qPrintable(error ? error->message : QString()));
        QCOMPARE(versionAt(fx.installed), QStringLiteral("2.0"));
        QVERIFY(where && QFileInfo(*where).fileName().startsWith(name + QStringLiteral(" (alt ")));
        QCOMPARE(versionAt(*where), QStringLiteral("1.0"));
        // Hidden entries are listed too, so a forgotten staging bundle would show. Both lists are
        // sorted the same way, as the order entryList gives need not be that of QStringList::sort.
        QStringList names = QDir(fx.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        names.sort();
        QStringList expected{QStringLiteral("Quorvel.app"), name + QStringLiteral(".app")};
        expected.sort();
        QCOMPARE(names, expected);
        QCOMPARE(TreeSnapshot::relative(fx.world.tree.path(QStringLiteral("/Users/tester/Library"))), home);
        QCOMPARE(fx.world.lines().size(), 1);
        QVERIFY(PromptLine::names(fx.world.lines().first(), fx.installed));
    }

    // Items someone put at the places the replacement moves to stay exactly
    // as they were: the Trash place is taken by the next free name, and a
    // taken staging place fails the copy instead of merging into it.
    void plantedItemsAreNeverMergedOrOverwritten_data()
    {
        QTest::addColumn<int>("route");
        QTest::newRow("direct") << int(Route::direct);
        QTest::newRow("helper") << int(Route::helper);
        QTest::newRow("prompt") << int(Route::prompt);
    }
    void plantedItemsAreNeverMergedOrOverwritten()
    {
        QFETCH(int, route);
        Fixture fx;
        QVERIFY(fx.world.isValid());
        fx.world.setRoute(Route(route), fx.folder);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QStringList planted;
        // Takes the name for each second from one before now to thirty after, 32 in all. Whichever
        // second in that span the replacement picks for its name, it finds the name in use.
        for (qint64 s = now - 1; s <= now + 30; ++s) {
            const QString mac = QStringLiteral("/Users/tester/.Trash/X (alt %1).app").arg(s);
            fx.world.tree.writeFile(mac + QStringLiteral("/Contents/planted"), "mine");
            planted << fx.world.tree.path(mac);
        }
        // The plain name is taken as well, so that a route that tries it without a number also has
        // to move on.
        fx.world.tree.writeFile(QStringLiteral("/Users/tester/.Trash/X.app/Contents/planted"), "mine");
        planted << fx.world.tree.path(QStringLiteral("/Users/tester/.Trash/X.app"));
        // Recorded after planting and compared after the replacement, so a planted bundle that was
        // merged into, moved or replaced would show.
        const TreeSnapshot before(planted);

        std::optional<QString> where;
        const std::optional<UpdateInstaller::InstallError> error = fx.replace(&where);
        QVERIFY2(!error, qPrintable(error ? error->message : QString()));
        QCOMPARE(TreeSnapshot(planted), before);
        QVERIFY(where && !planted.contains(*where));
        QCOMPARE(versionAt(*where), QStringLiteral("1.0"));
        QCOMPARE(versionAt(fx.installed), QStringLiteral("2.0"));
    }

    // A leftover of an interrupted update at the staging place is removed
    // first on every route.
    void leftoverStagingIsRemovedFirst_data()
    {
        QTest::addColumn<int>("route");
        QTest::newRow("direct") << int(Route::direct);
        QTest::newRow("helper") << int(Route::helper);
        QTest::newRow("prompt") << int(Route::prompt);
    }
    void leftoverStagingIsRemovedFirst()
    {
        QFETCH(int, route);
        Fixture fx;
        QVERIFY(fx.world.isValid());
        fx.world.setRoute(Route(route), fx.folder);
        // Neither version contains a file called "old". If it turned up in the installed bundle,
        // the new version would have been copied into the leftover instead of a cleared place.
        fx.world.tree.writeFile(QStringLiteral("/Applications/.X.app.quorvel-neu/Contents/old"), "stale");
        std::optional<QString> where;
        const std::optional<UpdateInstaller::InstallError> error = fx.replace(&where);
        QVERIFY2(!error, qPrintable(error ? error->message : QString()));
        QVERIFY(!QFileInfo::exists(fx.installed + QStringLiteral("/Contents/old")));
        QVERIFY(stagingLeft(fx.folder).isEmpty());
    }

    // Something mounted in the staging place, or on it: what the mount shows
    // stays, so does the version in place, and the update says which mount
    // kept the new version from its place.
    void stagingKeepsEveryMount_data() { MountCase::addRows(); }
    void stagingKeepsEveryMount()
    {
        QFETCH(int, mountCase);
        Fixture fx;
        QVERIFY(fx.world.isValid());
        fx.world.setRoute(Route::direct, fx.folder);
        // Declared after the fixture and so destroyed before it, while the tree that holds the
        // mount point still exists.
        MountCase m(mountCase, fx.staging, fx.world.tree.root());
        QUORVEL_SKIP_WITHOUT(m);
        const QString shown = Paths::macPath(m.mountPoint());
        // The wording depends on where the mount lies. On the staging place itself, a bind mount
        // counts as a mount root and another one as a different device; a mount further inside
        // brings its own text.
        const QString kept = m.onTarget()
            ? VolumeBounds::keptText(m.isBind() ? VolumeBounds::Verdict::mountRoot : VolumeBounds::Verdict::otherDevice,
                                     shown, S_IFDIR)
            : m.keptText(shown);
        // Has to be registered before the call. QTest fails the test if the message never comes,
        // so this line also checks that the warning is logged.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("UpdateSafety: ") + kept));
        std::optional<QString> where;
        const std::optional<UpdateInstaller::InstallError> error = fx.replace(&where);
        QVERIFY(error);
        QCOMPARE(error->message,
                 QStringLiteral("Die neue Version ließ sich nicht kopieren: %1 Es wurde nichts verändert.").arg(kept));
        QVERIFY(m.untouched());
        QCOMPARE(versionAt(fx.installed), QStringLiteral("1.0"));
        QVERIFY(fx.world.trash().isEmpty());
    }

    // A mount inside the installed bundle, or on it, keeps the version in
    // place on each privileged route alike, and the update names the mount
    // as the password way does: whether the helper is installed changes
    // nothing of what happens.
    void installedBundleHoldingAMountStays_data()
    {
        addRouteAndMountRows();
    }
    void installedBundleHoldingAMountStays()
    {
        QFETCH(int, route);
        QFETCH(int, mountCase);
        Fixture fx;
        QVERIFY(fx.world.isValid());
        fx.world.setRoute(Route(route), fx.folder);
        fx.world.helperKeepsMounts();
        MountCase m(mountCase, fx.installed, fx.world.tree.root());
        QUORVEL_SKIP_WITHOUT(m);
        const QString shown = Paths::macPath(fx.installed);
        // The text names the bundle and the mount that keeps it, both as Mac paths. When the mount
        // lies on the bundle itself, the two are the same path.
        const QString kept = VolumeBounds::keptForMountText(shown, m.onTarget() ? shown : Paths::macPath(m.mountPoint()));

        std::optional<QString> where;
        const std::optional<UpdateInstaller::InstallError> error = fx.replace(&where);

        QVERIFY(error);
        QCOMPARE(error->message, kept);
        QVERIFY(m.untouched());
        // A mount on the bundle covers its contents, so its version can be read only when the
        // mount lies further inside.
        if (!m.onTarget())
            QCOMPARE(versionAt(fx.installed), QStringLiteral("1.0"));
        QVERIFY(!where);
        QCOMPARE(fx.world.trash(), QStringList());
        // The new version must not stay behind in the staging place when the old one could not be
        // moved.
        QCOMPARE(stagingLeft(fx.folder), QStringList());
    }
};

} // namespace

// Uses QCoreApplication instead of a GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestReplacement)
#include "tst_replacement.moc"
