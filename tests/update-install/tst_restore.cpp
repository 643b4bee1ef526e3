/*
 * Puts a backed-up version 1.0 back over an installed 2.0 and checks that the undo either works or
 * leaves 2.0 alone, with one case where a restored app is reported as unfit to run. A
 * FixtureRestore makes the backup through UpdateSafety itself; tests then break the tools, the
 * record, the copy or the folders, and call restore. The free-space probe, the FileStep observer
 * and g_editAtCopy are shared by the whole process, so whoever sets one must reset it before the
 * next test.
 */
#include "support/PromptLine.h"
#include "InstallFixture.h"
#include "Restore.h"

#include "Clock.h"
#include "FileStep.h"
#include "FdWalk.h"
#include "Paths.h"
#include "VolumeBounds.h"
#include "helper/TreeSnapshot.h"
#include "support/MountCases.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

using Route = PrivilegedWorld::Route;
using UpdateSafety::Backup;

namespace {

const QString kIDRestore = QStringLiteral("com.example.X");
// The answer to a record or a copy that does not fit together. Nearly all rows with a tampered
// record expect this one text, whatever was changed.
const QString kIncomplete = QStringLiteral("Die Sicherung von „X“ ist unvollständig.");
const QString kNotCopiedRestore = QStringLiteral("Die Sicherung ließ sich nicht zurückkopieren.");
const QString kNotAsideRestore = QStringLiteral("Die vorhandene Version ließ sich nicht beiseitelegen – nichts verändert.");
const QString kNotPlaced = QStringLiteral("Die Sicherung ließ sich nicht an ihren Platz legen.");
const QString kAdminFailedRestore = QStringLiteral("Der Vorgang mit Administratorrechten ist fehlgeschlagen.");
const QString kCancelledRestore = QStringLiteral("Abgebrochen – kein Admin-Passwort eingegeben.");

// Version 1.0 backed up, then 2.0 in its place.
struct FixtureRestore
{
    explicit FixtureRestore(const QString &appName = QStringLiteral("X"), const QMap<QString, QString> &extra = {})
    {
        // Set before the backup below, so the real disk's free space can't make it fail. The
        // destructor removes the probe again.
        UpdateSafety::setFreeSpaceProbe([](const QString &) { return std::optional<qint64>(qint64(1) << 50); });
        // Makes codesign answer that the code is not signed, so the result does not depend on a
        // signing tool on the test machine.
        world.tree.fakeTool(QStringLiteral("/usr/bin/codesign"), {}, 1, "code object is not signed at all\n");
        mac = QStringLiteral("/Applications/") + appName + QStringLiteral(".app");
        app = makeRunnableApp(world.tree, mac, kIDRestore, QStringLiteral("1.0"));
        UpdateSafety::Failure failure;
        backup = UpdateSafety::backup(app, kIDRestore, QStringLiteral("X"), 0, &failure, clock);
        // The old bundle goes completely before 2.0 is written. Otherwise files with a version in
        // their name, such as payload-1.0, would stay behind in the new bundle.
        QDir(app).removeRecursively();
        makeRunnableApp(world.tree, mac, kIDRestore, QStringLiteral("2.0"), QStringLiteral("2"), QByteArray(3000, 'n'));
        folder = world.tree.path(QStringLiteral("/Applications"));
        // The restore has a staging name of its own, ".X.app.quorvel-sicherung" for "X", unlike
        // the one the update uses. It must match the name UpdateSafety builds.
        staging = folder + QStringLiteral("/.") + appName + QStringLiteral(".app.quorvel-sicherung");
        // The kept bundle lies in a folder named after the identifier, with its record
        // sicherung.json beside it.
        copy = UpdateSafety::root() + QStringLiteral("/") + kIDRestore + QStringLiteral("/App.sicherung");
        // Keys the kept copy carries (a store refuses to back up what does
        // not run here, so they go into the copy and its record afterwards).
        if (!extra.isEmpty() && backup) {
            // The fixed keys are inserted after the extra ones and replace them if both name the
            // same key. The copy therefore stays version 1.0, build 1 of the same app, as the
            // record says, and restore does not refuse it as a different one.
            QMap<QString, QString> info = extra;
            info.insert(QStringLiteral("CFBundleIdentifier"), kIDRestore);
            info.insert(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0"));
            info.insert(QStringLiteral("CFBundleVersion"), QStringLiteral("1"));
            info.insert(QStringLiteral("CFBundleExecutable"), appName);
            QFile plist(copy + QStringLiteral("/Contents/Info.plist"));
            plist.open(QIODevice::WriteOnly | QIODevice::Truncate);
            plist.write(xmlPlist(info));
            // Closed before the summary, so that the bytes counted next are already on disk.
            plist.close();
            // The new Info.plist has a different size. Without fresh counts in both the backup and
            // its record, restore would call the backup incomplete before reaching what the test
            // is about.
            const std::optional<UpdateSafety::Summary> now = UpdateSafety::summary(copy, &failure);
            backup->entries = now->entries;
            backup->bytes = now->bytes;
            QFile record(QFileInfo(copy).path() + QStringLiteral("/sicherung.json"));
            record.open(QIODevice::WriteOnly | QIODevice::Truncate);
            record.write(QJsonDocument(backup->toJson()).toJson(QJsonDocument::Compact));
        }
    }
    ~FixtureRestore() { UpdateSafety::setFreeSpaceProbe({}); }

    // Tests check this before they dereference the backup, which is empty when the constructor
    // could not make one.
    bool isValid() const { return world.isValid() && backup.has_value(); }

    ManualClock clock;
    PrivilegedWorld world;
    QString mac;
    QString app;
    QString folder;
    QString staging;
    QString copy;
    std::optional<Backup> backup;
};

// Turns success into an empty text, so a row can state success and failure in one column. Tests
// call it as ::message because a fetched column of the same name hides it.
QString message(const std::optional<UpdateSafety::Failure> &f) { return f ? f->message : QString(); }

const QString kOtherApp = QStringLiteral("Die Sicherung enthält eine andere App – es wurde nichts verändert.");

// Rewrites one value of the copy's Info.plist in place, at the same size, as
// someone editing the backup would: entry and byte counts stay as recorded.
bool editPlist(const QString &bundle, const QString &key, const QString &from, const QString &to)
{
    QFile f(bundle + QStringLiteral("/Contents/Info.plist"));
    // Values of different length are refused, because the file is written over without being cut
    // and its size must stay the same.
    if (from.size() != to.size() || !f.open(QIODevice::ReadWrite))
        return false;
    QByteArray text = f.readAll();
    const QByteArray was = "<key>" + key.toUtf8() + "</key>";
    const qsizetype k = text.indexOf(was);
    // The search starts at the key, so the same value under an earlier key is left alone. A
    // missing key gives -1 here, which the check below sorts out.
    const qsizetype v = text.indexOf("<string>" + from.toUtf8() + "</string>", k);
    if (k < 0 || v < 0)
        return false;
    // The 8 skips "<string>", so only the value is exchanged, as in "1.0" to "0.9".
    text.replace(v + 8, from.toUtf8().size(), to.toUtf8());
    // readAll has left the position at the end of the file, so it goes back to the start before
    // writing.
    return f.seek(0) && f.write(text) == text.size();
}

// The edit a test makes right before the restore's copy step (a race with
// the check before it).
std::function<void()> g_editAtCopy;
// Runs the pending edit at the first copy step and clears it. A second run would fail, since the
// value it looks for is already gone, and an empty g_editAtCopy later proves that the edit took
// place.
void editAtCopy(const char *what, const QString &)
{
    if (qstrcmp(what, "copy") == 0 && g_editAtCopy) {
        g_editAtCopy();
        g_editAtCopy = {};
    }
}

} // namespace

class TestRestore : public QObject
{
    Q_OBJECT

private slots:
    void routesAndFailures_data()
    {
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("versionInPlace");
        QTest::addColumn<QString>("inTrash"); // the replaced version, none when empty
        // True for the prompt rows whose move fails: there the staged copy stays next to the app.
        // In the other rows nothing may be left.
        QTest::addColumn<bool>("leavesStaging");

        const int d = int(Route::direct), h = int(Route::helper), p = int(Route::prompt);
        // The direct route keeps the plain name in the Trash. The other two add to it, and because
        // that part changes, the column holds just the beginning of the name.
        QTest::newRow("direct") << d << "" << "" << "1.0" << "X.app" << false;
        // With the app gone beforehand there is no version to keep, so the restore must succeed
        // and leave the Trash empty.
        QTest::newRow("direct, nothing in place") << d << "gone" << "" << "1.0" << "" << false;
        QTest::newRow("direct: no Trash") << d << "trashIsFile" << "Der Papierkorb „/Users/tester/.Trash“ lässt sich nicht anlegen."
                                          << "2.0" << "" << false;

        QTest::newRow("helper") << h << "" << "" << "1.0" << "X (ersetzt" << false;
        QTest::newRow("helper, nothing in place") << h << "gone" << "" << "1.0" << "" << false;
        QTest::newRow("helper: copy fails") << h << "fails:copy" << kNotCopiedRestore << "2.0" << "" << false;
        // A failed change of owner does not stop the restore: the row expects no message and
        // version 1.0 in place.
        QTest::newRow("helper: owner fails") << h << "fails:owner" << "" << "1.0" << "X (ersetzt" << false;
        QTest::newRow("helper: aside fails") << h << "fails:aside" << kNotAsideRestore << "2.0" << "" << false;
        QTest::newRow("helper: place fails") << h << "fails:place" << kNotPlaced << "2.0" << "" << false;
        // The step was done but its answer got lost, and the restore still has to finish. The two
        // rows with "not done" further down expect the text of the stage that is missing.
        QTest::newRow("helper: copy done, no reply") << h << "doneSilently:copy" << "" << "1.0" << "X (ersetzt" << false;
        QTest::newRow("helper: place done, no reply") << h << "doneSilently:place" << "" << "1.0" << "X (ersetzt" << false;
        QTest::newRow("helper: aside not done, no reply") << h << "silent:aside" << kNotAsideRestore << "2.0" << "" << false;
        QTest::newRow("helper: place not done, no reply") << h << "silent:place" << kNotPlaced << "2.0" << "" << false;

        QTest::newRow("prompt") << p << "" << "" << "1.0" << "X (ersetzt" << false;
        QTest::newRow("prompt, nothing in place") << p << "gone" << "" << "1.0" << "" << false;
        QTest::newRow("prompt dismissed") << p << "dismissed" << kCancelledRestore << "2.0" << "" << false;
        QTest::newRow("prompt: aside fails") << p << "mv:aside" << kAdminFailedRestore << "2.0" << "" << true;
        QTest::newRow("prompt: place fails") << p << "mv:place" << kAdminFailedRestore << "2.0" << "" << true;
    }
    void routesAndFailures()
    {
        QFETCH(int, route);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, versionInPlace);
        QFETCH(QString, inTrash);
        QFETCH(bool, leavesStaging);

        FixtureRestore fx;
        QVERIFY(fx.isValid());
        fx.world.setRoute(Route(route), fx.folder);
        const QString kind = fault.section(QLatin1Char(':'), 1);
        // Works out the stage from the operation alone: both moves have the same kind, so their
        // source decides. An empty or unlisted stage ends at the last line and means placing.
        auto stageOp = [&](const PrivilegedOp &op) {
            using K = PrivilegedOp::Kind;
            if (kind == "copy")
                return op.kind() == K::copy;
            if (kind == "owner")
                return op.kind() == K::setOwner;
            if (kind == "aside")
                return op.kind() == K::move && op.from() == fx.app;
            return op.kind() == K::move && op.from() == fx.staging;
        };
        if (fault == "gone")
            QVERIFY(QDir(fx.app).removeRecursively());
        fx.world.inject(fault, stageOp);
        if (fault.startsWith("mv:"))
            fx.world.failingHelper(kind == "aside" ? fx.app : fx.staging);
        // The copy and its record; the job's own record beside them comes and goes.
        const auto backupNow = [&] {
            // Reads the copy as a tree and the record as bytes, so a rewritten record would show
            // even if its values stayed the same.
            QFile record(QFileInfo(fx.copy).path() + QStringLiteral("/sicherung.json"));
            record.open(QIODevice::ReadOnly);
            return std::pair(TreeSnapshot::relative(fx.copy), record.readAll());
        };
        const auto backupBefore = backupNow();

        const std::optional<UpdateSafety::Failure> failure = UpdateSafety::restore(*fx.backup);

        QCOMPARE(::message(failure), message);
        QCOMPARE(versionAt(fx.app), versionInPlace);
        // Looks for leftovers on disk in each row, so a row that expects none also fails when the
        // clean-up was skipped.
        QCOMPARE(!stagingLeft(fx.folder).isEmpty(), leavesStaging);
        const QStringList trash = fault == "trashIsFile" ? QStringList() : fx.world.trash();
        if (inTrash.isEmpty()) {
            QVERIFY2(trash.isEmpty(), qPrintable(trash.join(", ")));
        } else {
            QCOMPARE(trash.size(), 1);
            QVERIFY2(trash.first().startsWith(inTrash), qPrintable(trash.first()));
            // What lies in the Trash must be the replaced 2.0. Finding 1.0 there would mean that
            // the wrong bundle had been moved.
            QCOMPARE(versionAt(fx.world.tree.path(QStringLiteral("/Users/tester/.Trash/") + trash.first())),
                     QStringLiteral("2.0"));
        }
        // The backup itself is only ever read.
        QVERIFY(backupNow() == backupBefore);

        if (route == int(Route::helper)) {
            QVERIFY(fx.world.lines().isEmpty());
            const QList<QList<PrivilegedOp>> requests = fx.world.helper->requests();
            // The first request clears the staging place and then copies from the backup, not from
            // the installed app.
            QCOMPARE(requests.first(), (QList<PrivilegedOp>{PrivilegedOp::remove(fx.staging),
                                                            PrivilegedOp::copy(fx.copy, fx.staging)}));
            // A stage without a reply is never sent again.
            for (const QList<PrivilegedOp> &ops : requests) {
                if (ops.size() == 1 && ops.first().kind() == PrivilegedOp::Kind::move)
                    QCOMPARE(std::count(requests.begin(), requests.end(), ops), 1);
            }
        }
        if (route == int(Route::prompt)) {
            // The user is asked once for the whole restore, also when a step fails or the prompt
            // is dismissed.
            QCOMPARE(fx.world.lines().size(), 1);
            // With nothing in place nothing is moved aside.
            QCOMPARE(fx.world.lines().first().contains(QLatin1String(" && true && {")), fault == "gone");
        }
    }

    // A record the user can edit is checked before anything happens: a bad
    // one is an incomplete backup, with no prompt, no helper call and no change.
    void tamperedRecordsChangeNothing_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::newRow("relative place") << "relative";
        // The path leads back to /Applications/X.app once ".." is resolved. It has to be refused
        // for its form, not for where it ends.
        QTest::newRow("place with ..") << "dotdot";
        QTest::newRow("place not a bundle") << "notApp";
        QTest::newRow("place is only .app") << "onlyExtension";
        QTest::newRow("place in the user's Library") << "library";
        QTest::newRow("place in the Trash") << "trash";
        QTest::newRow("place outside the Mac") << "outside";
        QTest::newRow("place with a control character") << "control";
        // "../Sicherungen/com.example.X" resolves to the very folder that holds the valid backup.
        // Finding the files there is therefore no proof of a good identifier.
        QTest::newRow("identifier with ..") << "idDotDot";
        QTest::newRow("identifier of another copy") << "otherCopy";
        QTest::newRow("record names another folder") << "otherFolder";
        QTest::newRow("owner negative") << "ownerNegative";
        // The value is 4294967296, one more than 32 bits can hold. Cut down to 32 bits it would
        // become 0, which is root's group.
        QTest::newRow("group beyond 32 bits") << "groupHuge";
        // Deleting a file changes the number of entries, while the grown file in the next row
        // changes only the bytes. The two rows together need both counts to be compared.
        QTest::newRow("a file of the copy deleted") << "fileDeleted";
        QTest::newRow("a file of the copy grown") << "fileGrown";
    }
    void tamperedRecordsChangeNothing()
    {
        QFETCH(QString, tamper);
        FixtureRestore fx;
        QVERIFY(fx.isValid());
        fx.world.setRoute(Route::prompt, fx.folder);
        // The changes go into a copy of the backup. The record on disk stays as it was unless a
        // case below rewrites it.
        Backup b = *fx.backup;
        MacTree &tree = fx.world.tree;
        if (tamper == "relative")
            b.originalPath = QStringLiteral("Applications/X.app");
        else if (tamper == "dotdot")
            b.originalPath = tree.path(QStringLiteral("/Applications")) + QStringLiteral("/Sub/../X.app");
        else if (tamper == "notApp")
            b.originalPath = tree.path(QStringLiteral("/Applications/X"));
        else if (tamper == "onlyExtension")
            b.originalPath = tree.path(QStringLiteral("/Applications/.app"));
        else if (tamper == "library")
            b.originalPath = tree.path(QStringLiteral("/Users/tester/Library/LaunchAgents/X.app"));
        else if (tamper == "trash")
            b.originalPath = tree.path(QStringLiteral("/Users/tester/.Trash/X.app"));
        else if (tamper == "outside")
            b.originalPath = QStringLiteral("/etc/X.app");
        else if (tamper == "control")
            b.originalPath = tree.path(QStringLiteral("/Applications/X\n.app"));
        else if (tamper == "idDotDot")
            b.bundleID = QStringLiteral("../Sicherungen/") + kIDRestore;
        else if (tamper == "otherCopy") {
            // A copy of X filed under Y, with a record that says Y.
            const QString y = UpdateSafety::root() + QStringLiteral("/com.example.Y");
            // Folder, record and the backup passed in all agree on Y. Only the Info.plist inside
            // the copy still says X, so that file has to give the mismatch away.
            QVERIFY(QDir().mkpath(y));
            QVERIFY(QFile::rename(UpdateSafety::root() + QStringLiteral("/") + kIDRestore + QStringLiteral("/App.sicherung"),
                                  y + QStringLiteral("/App.sicherung")));
            b.bundleID = QStringLiteral("com.example.Y");
            QFile record(y + QStringLiteral("/sicherung.json"));
            QVERIFY(record.open(QIODevice::WriteOnly));
            record.write(QJsonDocument(b.toJson()).toJson(QJsonDocument::Compact));
        } else if (tamper == "otherFolder") {
            // Here the backup handed to restore stays correct, and the record on disk is the one
            // that names Z. The two must be compared with each other.
            Backup other = b;
            other.bundleID = QStringLiteral("com.example.Z");
            QFile record(UpdateSafety::root() + QStringLiteral("/") + kIDRestore + QStringLiteral("/sicherung.json"));
            QVERIFY(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
            record.write(QJsonDocument(other.toJson()).toJson(QJsonDocument::Compact));
        } else if (tamper == "ownerNegative")
            b.owner = -1;
        else if (tamper == "groupHuge")
            b.group = 4294967296LL;
        else if (tamper == "fileDeleted")
            QVERIFY(QFile::remove(fx.copy + QStringLiteral("/Contents/Resources/payload-1.0")));
        else if (tamper == "fileGrown")
            tree.writeFile(QStringLiteral("/Users/tester/Library/Application Support/Quorvel/Sicherungen/") + kIDRestore
                               + QStringLiteral("/App.sicherung/Contents/Resources/payload-1.0"),
                           "data, and more");
        // Taken after the tampering and over the whole tree, so each later difference comes from
        // restore.
        const TreeSnapshot before = TreeSnapshot::relative(tree.root());

        // A copy that names another app says so.
        QCOMPARE(::message(UpdateSafety::restore(b)), tamper == "otherCopy" ? kOtherApp : kIncomplete);
        QCOMPARE(TreeSnapshot::relative(tree.root()), before);
        QVERIFY(fx.world.lines().isEmpty());
        QVERIFY(fx.world.helper->requests().isEmpty());
    }

    // The copy's Info.plist edited at equal size (its counts still match the
    // record): the copy's own identifier, version and build decide, before
    // anything moves and again on the staged copy, on every route.
    void editedCopyChangesNothing_data()
    {
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("duringCopy");
        QTest::addColumn<QString>("message");
        // The texts name the build in brackets only where the versions are equal: 0.9 against 1.0
        // needs no build, while 1.0 (7) against 1.0 (1) would look the same without it.
        const QString older = QStringLiteral("Die Sicherung enthält Version 0.9, nicht 1.0 – es wurde nichts verändert.");
        const QString build = QStringLiteral("Die Sicherung enthält Version 1.0 (7), nicht 1.0 (1) – es wurde nichts verändert.");
        for (const auto &[route, name] : {std::pair(Route::direct, "direct"), std::pair(Route::helper, "helper"),
                                          std::pair(Route::prompt, "prompt")}) {
            // Each new value is as long as the old one: "0.9" for "1.0", "7" for "1", and
            // com.example.Y for com.example.X.
            QTest::addRow("%s: version", name) << int(route) << "CFBundleShortVersionString" << "0.9" << false << older;
            QTest::addRow("%s: build", name) << int(route) << "CFBundleVersion" << "7" << false << build;
            QTest::addRow("%s: identifier", name) << int(route) << "CFBundleIdentifier" << "com.example.Y" << false << kOtherApp;
        }
        // The check before the copy still reads 1.0 and passes. The edit then turns the source
        // into 0.9 just before it is copied, so the check of the staged bundle has to catch it.
        QTest::newRow("direct: version edited during the copy")
            << int(Route::direct) << "CFBundleShortVersionString" << "0.9" << true << older;
    }
    void editedCopyChangesNothing()
    {
        QFETCH(int, route);
        QFETCH(QString, key);
        QFETCH(QString, to);
        QFETCH(bool, duringCopy);
        QFETCH(QString, message);
        FixtureRestore fx;
        QVERIFY(fx.isValid());
        fx.world.setRoute(Route(route), fx.folder);
        // The value the fixture wrote for this key. If it did not match, editPlist would find
        // nothing and the edit would fail.
        const QString from = key == "CFBundleIdentifier" ? kIDRestore : key == "CFBundleVersion" ? "1" : "1.0";
        const TreeSnapshot before = TreeSnapshot::relative(fx.app);
        // A failing QVERIFY in here leaves only the lambda, but the test is still marked as
        // failed.
        const auto edit = [&] { QVERIFY(editPlist(fx.copy, key, from, to)); };
        if (duringCopy) {
            g_editAtCopy = edit;
            FileStep::setObserver(editAtCopy);
        } else {
            edit();
        }
        UpdateSafety::Failure unread;
        // Shows that the counts still fit the record, so the refusal below comes from the contents
        // of Info.plist. In the row with the later edit this looks at the copy before it is
        // changed.
        const auto counts = UpdateSafety::summary(fx.copy, &unread);
        QVERIFY(counts && counts->entries == fx.backup->entries && counts->bytes == fx.backup->bytes);

        const std::optional<UpdateSafety::Failure> failure = UpdateSafety::restore(*fx.backup);
        // Reset before the checks, because a failing check leaves the function and would otherwise
        // hand the observer to the next test.
        FileStep::setObserver(nullptr);
        // Holds only if the edit ran, or if none was waiting for the copy.
        QVERIFY(!g_editAtCopy);
        QCOMPARE(::message(failure), message);
        QCOMPARE(TreeSnapshot::relative(fx.app), before);
        QCOMPARE(versionAt(fx.app), QStringLiteral("2.0"));
        QVERIFY(fx.world.trash().isEmpty());
        QVERIFY(stagingLeft(fx.folder).isEmpty());
    }

    // Something mounted in the staging place, or on it, when the restore
    // begins: what the mount shows stays, the version in place stays, and the
    // restore says which mount kept the copy from its place.
    void stagingKeepsEveryMount_data() { MountCase::addRows(); }
    void stagingKeepsEveryMount()
    {
        QFETCH(int, mountCase);
        FixtureRestore fx;
        QVERIFY(fx.isValid());
        fx.world.setRoute(Route::direct, fx.folder);
        MountCase m(mountCase, fx.staging, fx.world.tree.root());
        QUORVEL_SKIP_WITHOUT(m);
        const QString shown = Paths::macPath(m.mountPoint());
        // A mount on the staging place is described by its kind, one further inside by the case
        // itself. The same text is expected in the log and in the returned message.
        const QString kept = m.onTarget()
            ? VolumeBounds::keptText(m.isBind() ? VolumeBounds::Verdict::mountRoot : VolumeBounds::Verdict::otherDevice,
                                     shown, S_IFDIR)
            : m.keptText(shown);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("UpdateSafety: ") + kept));

        const std::optional<UpdateSafety::Failure> failure = UpdateSafety::restore(*fx.backup);

        // The reason follows the usual text for a failed copy after a colon.
        QCOMPARE(::message(failure), QStringLiteral("Die Sicherung ließ sich nicht zurückkopieren: %1").arg(kept));
        QVERIFY(m.untouched());
        QCOMPARE(versionAt(fx.app), QStringLiteral("2.0"));
        QVERIFY(fx.world.trash().isEmpty());
    }

    // The helper kept a mount in the staging place: the restore names it,
    // by the helper's own word rather than a look at the mount table
    // afterwards (the mount may be gone by then, or have come since).
    void helperKeptMountIsNamed()
    {
        FixtureRestore fx;
        QVERIFY(fx.isValid());
        fx.world.setRoute(Route::helper, fx.folder);
        const QString kept = QStringLiteral("„%1“ ist ein eingehängter Ordner und bleibt unberührt.").arg(Paths::macPath(fx.staging));
        // Nothing is mounted in this test, so the text can come only from this hook. It answers
        // the removal of the staging place and gives no reason for other operations.
        fx.world.helper->keeps = [&](const PrivilegedOp &op) -> std::optional<QString> {
            if (op.kind() == PrivilegedOp::Kind::remove && op.path() == fx.staging)
                return kept;
            return std::nullopt;
        };
        QCOMPARE(::message(UpdateSafety::restore(*fx.backup)),
                 QStringLiteral("Die Sicherung ließ sich nicht zurückkopieren: %1").arg(kept));
        QCOMPARE(versionAt(fx.app), QStringLiteral("2.0"));
    }

    // A mount inside the version in place, or on it, keeps that version on
    // each privileged route alike, and the restore names the mount as the
    // password way does.
    void versionHoldingAMountStays_data()
    {
        addRouteAndMountRows();
    }
    void versionHoldingAMountStays()
    {
        QFETCH(int, route);
        QFETCH(int, mountCase);
        FixtureRestore fx;
        QVERIFY(fx.isValid());
        fx.world.setRoute(Route(route), fx.folder);
        fx.world.helperKeepsMounts();
        // The mount is made last, when the fixture has already written the bundle it lies in or
        // on.
        MountCase m(mountCase, fx.app, fx.world.tree.root());
        QUORVEL_SKIP_WITHOUT(m);
        const QString shown = Paths::macPath(fx.app);
        const QString kept = VolumeBounds::keptForMountText(shown, m.onTarget() ? shown : Paths::macPath(m.mountPoint()));

        QCOMPARE(::message(UpdateSafety::restore(*fx.backup)), kept);
        QVERIFY(m.untouched());
        // When the mount covers the whole bundle, reading the version would show the mount and not
        // the app.
        if (!m.onTarget())
            QCOMPARE(versionAt(fx.app), QStringLiteral("2.0"));
        QCOMPARE(fx.world.trash(), QStringList());
        QCOMPARE(stagingLeft(fx.folder), QStringList());
    }

    // Names that break a naive shell line reach sh as themselves, on the way
    // into the Trash and back into place.
    void hostileNamesThroughTheRealShell()
    {
        // One name holds a single and a double quote, a variable, backticks, a backslash and a
        // semicolon, so each kind of quoting mistake has a chance to show.
        const QString name = QStringLiteral("It's \"$x\" `id` \\n; rm -rf ~");
        FixtureRestore fx(name);
        QVERIFY(fx.isValid());
        fx.world.setRoute(Route::prompt, fx.folder);
        QVERIFY(!UpdateSafety::restore(*fx.backup));
        QCOMPARE(versionAt(fx.app), QStringLiteral("1.0"));
        const QStringList trash = fx.world.trash();
        QCOMPARE(trash.size(), 1);
        // The Trash name is built from the bundle's file name. The backup itself was made under
        // the plain name "X".
        QVERIFY(trash.first().startsWith(name + QStringLiteral(" (ersetzt ")));
        QVERIFY(stagingLeft(fx.folder).isEmpty());
        QVERIFY(PromptLine::names(fx.world.lines().first(), fx.app));
    }

    // The restored bundle is checked like an update; it stays in place.
    void restoredVersionFailsItsCheck()
    {
        // The extra key goes into the kept copy and its record after the backup was made, so the
        // restore accepts the copy and only the check at the end objects.
        FixtureRestore fx(QStringLiteral("X"), {{QStringLiteral("LSMinimumSystemVersion"), QStringLiteral("99.0")}});
        QVERIFY(fx.isValid());
        QCOMPARE(::message(UpdateSafety::restore(*fx.backup)),
                 QStringLiteral("Nach dem Wiederherstellen ist sie braucht macOS 99.0 oder neuer."));
        // A returned failure does not always mean that nothing happened: here 1.0 has already
        // replaced 2.0 when the message comes.
        QCOMPARE(versionAt(fx.app), QStringLiteral("1.0"));
    }

    void promptNamesTheVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("prompt");
        // Both are known here, and the version wins over the build. The build is shown only when
        // the version is missing, and a dash when both are.
        QTest::newRow("version") << "1.0" << "7" << "Quorvel stellt „X“ in der bisherigen Version 1.0 wieder her.";
        QTest::newRow("build only") << "" << "7" << "Quorvel stellt „X“ in der bisherigen Version 7 wieder her.";
        QTest::newRow("neither") << "" << "" << "Quorvel stellt „X“ in der bisherigen Version – wieder her.";
    }
    void promptNamesTheVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, prompt);
        // Filled by hand, with no backup on disk, since the text is made from the fields alone.
        Backup b;
        b.name = QStringLiteral("X");
        // An empty column leaves the field unset, so the rows are about a missing value and not
        // about an empty text.
        if (!version.isEmpty())
            b.version = version;
        if (!build.isEmpty())
            b.build = build;
        QCOMPARE(UpdateSafety::restorePrompt(b), prompt);
    }
};

} // namespace

// Runs the test functions one after another in a single process, which is why the probe and the
// observer have to be reset in between.
QTEST_GUILESS_MAIN(TestRestore)
#include "tst_restore.moc"
