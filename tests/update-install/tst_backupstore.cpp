/*
 * Checks how the update's backup store writes, replaces, expires and discards the copy of an
 * installed bundle, against a temporary tree rather than the real system. A test first builds a
 * Fixture, which activates the tree and supplies a bundle, a fake codesign and a hand-driven
 * clock. It then either makes a backup through backup() or plants one directly on disk with a
 * chosen age. Results are read back through existingBackup(), from the raw record, or by comparing
 * tree snapshots taken before and after. The free space probe is shared by the whole process and
 * is reset after each test.
 */
#include "Clock.h"
#include "Paths.h"
#include "UpdateSafety.h"
#include "InstallFixture.h"
#include "helper/TreeSnapshot.h"
#include "FdWalk.h"
#include "VolumeBounds.h"
#include "support/MountCases.h"
#include "support/TmpfsMount.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

using namespace UpdateSafety;

namespace {
const QString kID = QStringLiteral("com.example.X");
// The 250 ms are deliberate: they show that a record keeps fractions of a second (the .25 in the
// expected date below).
const QDateTime kNow(QDate(2026, 3, 1), QTime(8, 30, 15, 250), Qt::UTC);

// The tests build one before they touch root(), because activating the tree has to come before any
// path is worked out.
struct Fixture
{
    MacTree tree;
    ManualClock clock{kNow};
    QString app;
    Fixture()
    {
        tree.activate();
        app = makeRunnableApp(tree, QStringLiteral("/Applications/X.app"), kID, QStringLiteral("1.0"), QStringLiteral("100"));
        tree.writeFile(QStringLiteral("/Applications/X.app/Contents/Resources/data"), QByteArray(1000, 'd'));
        // Without further arguments the fake tool stands for a valid signature, as signatureValid
        // in the expected record shows. Tests that need another verdict install it again with exit
        // code 1 and a message.
        tree.fakeTool(QStringLiteral("/usr/bin/codesign"));
    }
    // Measured from the bundle on disk rather than written down as a number, so the expected byte
    // counts follow along when the fixture's files change.
    Summary size() const
    {
        Failure f;
        return *summary(app, &f);
    }
};

// A stored backup as the store would leave it, made `ageSeconds` ago.
void plantBackup(const QString &id, double ageSeconds, std::optional<double> keepInSeconds = std::nullopt,
                 bool withCopy = true)
{
    const QString folder = root() + '/' + id;
    QDir().mkpath(folder);
    if (withCopy)
        QDir().mkpath(folder + "/App.sicherung/Contents");
    // Fields not set here keep the defaults of Backup; existingBackup() still accepts such a
    // record, as the undamaged rows of prune() rely on.
    Backup b;
    b.bundleID = id;
    b.name = "X";
    b.originalPath = "/Applications/X.app";
    // Counted back from kNow, where the Fixture's clock also starts, so the age holds only while
    // that clock has not been advanced. An age of 60 gives 08:29:15.250.
    b.date = kNow.addMSecs(qint64(-ageSeconds * 1000));
    // A negative value lies in the past: -1 makes a backup whose keepUntil ran out one second
    // before kNow.
    if (keepInSeconds)
        b.keepUntil = kNow.addMSecs(qint64(*keepInSeconds * 1000));
    QFile f(folder + "/sicherung.json");
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(b.toJson()).toJson(QJsonDocument::Compact));
}
} // namespace

class TestBackupStore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row. Without it a probe set by
    // one test would decide the free space seen by the next.
    void cleanup() { setFreeSpaceProbe({}); }

    void backupWritesCopyAndRecord()
    {
        Fixture fx;
        const Summary size = fx.size();
        QCOMPARE(size.entries, qint64(7)); // Contents, Info.plist, MacOS, X, Resources, payload-1.0, data
        Failure failure;
        const auto made = backup(fx.app, kID, "X", 0, &failure, fx.clock);
        QVERIFY2(made, qPrintable(failure.message));

        QFile file(root() + "/" + kID + "/sicherung.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray raw = file.readAll();
        // The record is compact JSON on a single line; the object comparison below could not tell,
        // since parsing drops whitespace.
        QVERIFY(!raw.contains('\n'));
        // The date counts seconds from 2001-01-01 UTC: 9190 days to 2026-03-01 are 794016000 s,
        // and 08:30:15.25 adds 30615.25, which makes 794046615.25. Owner and group are those of
        // the user running the test.
        const QJsonObject golden = QJsonDocument::fromJson(
            QStringLiteral(R"({"bundleID":"com.example.X","name":"X","version":"1.0","build":"100",
                "originalURL":"%1","owner":%2,"group":%3,"entries":7,"bytes":%4,"signatureValid":true,
                "date":794046615.25})")
                .arg(QUrl::fromLocalFile(fx.app).toString(), QString::number(getuid()), QString::number(getgid()),
                     QString::number(size.bytes)).toUtf8()).object();
        // A template that failed to parse would give an empty object, which would equal an equally
        // unreadable record and let the comparison pass.
        QVERIFY(!golden.isEmpty());
        QCOMPARE(QJsonDocument::fromJson(raw).object(), golden);
        // What is read back from disk must equal what backup() returned, so no field may get lost
        // or rounded on the way through JSON.
        QCOMPARE(existingBackup(kID), made);
        QVERIFY(QFileInfo::exists(root() + "/.metadata_never_index"));
        // Both snapshots are relative to their own top folder, so the copy's different name does
        // not count, only what is inside.
        QCOMPARE(TreeSnapshot::relative(root() + "/" + kID + "/App.sicherung"), TreeSnapshot::relative(fx.app));

        // A second backup replaces the first (here of a bundle not signed at all).
        fx.clock.advanceSeconds(60);
        // Exit code 1 alone does not decide: with this message the bundle counts as unsigned and
        // is still backed up, only with signatureValid false. The message about a sealed resource,
        // used further down, is treated as damage.
        fx.tree.fakeTool(QStringLiteral("/usr/bin/codesign"), {}, 1, "code object is not signed at all\n");
        const auto second = backup(fx.app, kID, "X", 0, &failure, fx.clock);
        QVERIFY(second);
        QVERIFY(!second->signatureValid);
        QCOMPARE(existingBackup(kID)->date, kNow.addSecs(60));
        // The two entries are the copy and its record; anything visible left over from the first
        // backup would make a third.
        QCOMPARE(QDir(root() + "/" + kID).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 2);
    }

    // A bundle that fails the check is never backed up, and a good backup
    // is never replaced by one whose seal broke: the next update's undo
    // would bring the damage back.
    void damagedBundleIsNeverBackedUp_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("goodBackupBefore");
        QTest::addColumn<QString>("reason"); // empty: backed up
        QTest::newRow("executable gone") << "noExecutable" << false << "die Programmdatei fehlt";
        QTest::newRow("executable gone, good backup kept") << "noExecutable" << true << "die Programmdatei fehlt";
        QTest::newRow("no program, good backup kept") << "script" << true << "die Programmdatei ist beschädigt";
        // A broken seal is refused only when there is a good backup to protect. The row after it
        // has the same damage but no earlier backup, and there the copy is made after all. A
        // missing executable is refused either way.
        QTest::newRow("seal broken, good backup kept")
            << "sealBroken" << true << "die Code-Signatur ist ungültig – Dateien fehlen oder wurden verändert";
        QTest::newRow("seal broken, no backup before") << "sealBroken" << false << "";
        QTest::newRow("never signed, good backup kept") << "unsigned" << true << "";
    }
    void damagedBundleIsNeverBackedUp()
    {
        QFETCH(QString, damage);
        QFETCH(bool, goodBackupBefore);
        QFETCH(QString, reason);
        Fixture fx;
        // 2^50 bytes free, so the disk of the test machine cannot cause a refusal that looks like
        // one for damage.
        setFreeSpaceProbe([](const QString &) { return std::optional<qint64>(qint64(1) << 50); });
        Failure failure;
        if (goodBackupBefore)
            QVERIFY2(backup(fx.app, kID, "X", 0, &failure, fx.clock), qPrintable(failure.message));
        // Taken after the good backup but before the damage, and of the store only, so changes to
        // the bundle itself do not show up in the comparison at the end.
        const TreeSnapshot before = TreeSnapshot::relative(root());
        if (damage == "noExecutable")
            QVERIFY(QFile::remove(fx.app + "/Contents/MacOS/X"));
        if (damage == "script")
            fx.tree.writeFile("/Applications/X.app/Contents/MacOS/X", "#!/bin/sh\n");
        if (damage == "sealBroken")
            fx.tree.fakeTool("/usr/bin/codesign", {}, 1, "a sealed resource is missing or invalid\n");
        if (damage == "unsigned")
            fx.tree.fakeTool("/usr/bin/codesign", {}, 1, "code object is not signed at all\n");
        // Moves the date on, so that a new backup can be told from the earlier one: only a
        // replaced record carries kNow plus 60 s.
        fx.clock.advanceSeconds(60);

        const std::optional<Backup> made = backup(fx.app, kID, "X", 0, &failure, fx.clock);

        if (reason.isEmpty()) {
            QVERIFY2(made, qPrintable(failure.message));
            QCOMPARE(existingBackup(kID)->date, kNow.addSecs(60));
            return;
        }
        QVERIFY(!made);
        QCOMPARE(failure.message, QStringLiteral("Die installierte Version von „X“ ist beschädigt (%1) und wird nicht "
                                                 "gesichert – das Update wurde abgebrochen, es wurde nichts verändert.")
                                      .arg(reason));
        // Covers both cases: an earlier backup is unchanged to the last file, and where there was
        // none, nothing has been created.
        QCOMPARE(TreeSnapshot::relative(root()), before);
    }

    void freeSpace_data()
    {
        QTest::addColumn<qint64>("less");
        QTest::newRow("exact") << qint64(0);
        QTest::newRow("one byte less") << qint64(1);
    }
    void freeSpace()
    {
        QFETCH(qint64, less);
        Fixture fx;
        const qint64 extra = 12345;
        // The need is the bundle's bytes, the caller's extra and the fixed reserve. Having exactly
        // that much is enough; one byte less is refused.
        const qint64 needed = fx.size().bytes + extra + reserveBytes;
        setFreeSpaceProbe([=](const QString &) { return std::optional<qint64>(needed - less); });
        Failure failure;
        const auto made = backup(fx.app, kID, "X", extra, &failure, fx.clock);
        QCOMPARE(bool(made), less == 0);
        if (less) {
            QCOMPARE(failure.message,
                     QStringLiteral("Zu wenig freier Speicher für eine sichere Aktualisierung (nötig: %1, frei: %2). Es wurde nichts verändert.")
                         .arg(formatBytes(needed), formatBytes(needed - 1)));
            // The space check must come before the first write: a refusal leaves not even the
            // store's folder behind.
            QVERIFY(!QFileInfo::exists(root()));
        }
    }

    // A place of the store that cannot be written is named in German; the
    // system's English reason goes to the log only.
    void failuresAreGerman_data()
    {
        QTest::addColumn<QString>("blocked"); // below the store's root, made a file or a folder
        QTest::addColumn<QString>("message");
        QTest::newRow("store folder is a file")
            << "" << "Der Ordner „%1/com.example.X“ für die Sicherung ließ sich nicht anlegen – das Update wurde abgebrochen, es wurde nichts verändert.";
        QTest::newRow("record is a folder")
            << "/com.example.X/sicherung.json/x"
            << "Der Sicherungsbeleg „%1/com.example.X/sicherung.json“ ließ sich nicht schreiben – das Update wurde abgebrochen, es wurde nichts verändert.";
    }
    void failuresAreGerman()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, message);
        Fixture fx;
        // Only the parent is created, so that root() itself is still free to become a file in the
        // first row.
        QVERIFY(QDir().mkpath(QFileInfo(root()).path()));
        if (blocked.isEmpty()) {
            QFile f(root());
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            // Creating x below the record's path turns sicherung.json into a folder, which cannot
            // be opened for writing as a file.
            QVERIFY(QDir().mkpath(root() + blocked));
        }
        // Has to be registered before the call. It also demands the warning: Qt Test fails the
        // test if no matching message arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^UpdateSafety: "));
        Failure failure;
        QVERIFY(!backup(fx.app, kID, "X", 0, &failure, fx.clock));
        QCOMPARE(failure.message, message.arg(root()));
    }

    // Runs as nobody (root reads everything): the re-run of this binary does the work.
    void unreadableFolderFails()
    {
        if (geteuid() == 0) {
            QProcess child;
            child.setProcessChannelMode(QProcess::MergedChannels);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The inherited temporary folder may belong to root and be closed to the other user;
            // /tmp is open to everyone.
            env.insert("TMPDIR", "/tmp");
            child.setProcessEnvironment(env);
            // The last argument limits the re-run to this one test function. There geteuid() is no
            // longer 0, so the child skips this branch and does the real check.
            child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                    QCoreApplication::applicationFilePath(), "unreadableFolderFails"});
            QVERIFY(child.waitForFinished(120000));
            QVERIFY2(child.exitCode() == 0, child.readAll().constData());
            return;
        }
        Fixture fx;
        const QString locked = fx.tree.mkdir("/Applications/X.app/Contents/Locked");
        fx.tree.writeFile("/Applications/X.app/Contents/Locked/secret", "s");
        QFile::setPermissions(locked, {});
        Failure failure;
        QVERIFY(!backup(fx.app, kID, "X", 0, &failure, fx.clock));
        // Given back before the remaining checks, since a folder without any permissions cannot be
        // emptied even by its owner.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(failure.message, QStringLiteral("Nicht alle Dateien von „X.app“ sind lesbar."));
        QVERIFY(!QFileInfo::exists(root()));
    }

    void prune_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<double>("keepIn");  // NaN: none
        QTest::addColumn<int>("damage");     // 0 none, 1 missing copy, 2 record without bytes, 3 not JSON
        QTest::addColumn<bool>("stays");
        const double week = maxAgeSeconds, none = qQNaN();
        // These three rows pin the age limit: a backup exactly maxAgeSeconds old stays, one second
        // more and it goes.
        QTest::newRow("7 days less 1 s") << week - 1 << none << 0 << true;
        QTest::newRow("7 days") << week << none << 0 << true;
        QTest::newRow("7 days and 1 s") << week + 1 << none << 0 << false;
        QTest::newRow("keepUntil passed") << 3600.0 << -1.0 << 0 << false;
        QTest::newRow("keepUntil ahead") << 3600.0 << 3600.0 << 0 << true;
        // keepUntil can only shorten a backup's life: 30 days ahead does not save one that is 8
        // days old.
        QTest::newRow("keepUntil far, 8 days old") << 8 * 86400.0 << 30 * 86400.0 << 0 << false;
        // The damaged rows are only 60 s old, so age cannot be what removes them.
        QTest::newRow("missing copy") << 60.0 << none << 1 << false;
        QTest::newRow("record without bytes") << 60.0 << none << 2 << false;
        QTest::newRow("record not JSON") << 60.0 << none << 3 << false;
    }
    void prune()
    {
        QFETCH(double, age);
        QFETCH(double, keepIn);
        QFETCH(int, damage);
        QFETCH(bool, stays);
        Fixture fx;
        plantBackup(kID, age, qIsNaN(keepIn) ? std::nullopt : std::optional<double>(keepIn), damage != 1);
        const QString record = root() + "/" + kID + "/sicherung.json";
        if (damage >= 2) {
            QFile f(record);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
            f.close();
            o.remove("bytes");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Damage 2 is valid JSON lacking one required field, damage 3 is text cut off after a
            // key.
            f.write(damage == 2 ? QJsonDocument(o).toJson() : QByteArray("{\"bundleID\":"));
        }
        fx.tree.writeFile(Paths::macPath(root() + "/.metadata_never_index"));
        fx.tree.writeFile(Paths::macPath(root() + "/note.txt"), "plain file");

        // Age plays no part here: an expired backup is still found until pruneExpired() removes
        // it, and only a damaged one is turned down.
        QCOMPARE(bool(existingBackup(kID)), damage == 0);
        pruneExpired(fx.clock);
        QCOMPARE(QFileInfo::exists(root() + "/" + kID), stays);
        // Pruning clears backup folders only; plain files lying directly in the store survive in
        // every row.
        QVERIFY(QFileInfo::exists(root() + "/.metadata_never_index"));
        QVERIFY(QFileInfo::exists(root() + "/note.txt"));
    }

    // Pruning an expired backup and discarding one, against the table of
    // mounts: a mount on the backup's folder stays whole, one inside it stays
    // with the folders above it while all else goes; the log names what stayed.
    void pruneAndDiscardKeepEveryMount_data() { MountCase::addRows(); }
    void pruneAndDiscardKeepEveryMount()
    {
        QFETCH(int, mountCase);
        for (const QString way : {"prune", "discard"}) {
            Fixture fx;
            const QString folder = root() + "/" + kID;
            // One second past the limit, so that pruning picks it up; discard() goes by the
            // identifier alone. Planted before the mount is made, so the files lie in the folder
            // itself.
            plantBackup(kID, maxAgeSeconds + 1);
            fx.tree.writeFile(Paths::macPath(folder + "/App.sicherung/Contents/Info Ä.plist"), "plist");
            // Declared after the Fixture and therefore destroyed before it, while the tree that
            // holds the mount still exists.
            MountCase m(mountCase, folder, fx.tree.root() + "/Users");
            QUORVEL_SKIP_WITHOUT(m);
            // For a mount on the folder itself the logged reason depends on its kind: a bind mount
            // is reported as a mount root, any other as a different device.
            const QString kept = m.onTarget()
                ? VolumeBounds::keptText(m.isBind() ? VolumeBounds::Verdict::mountRoot : VolumeBounds::Verdict::otherDevice,
                                         folder, S_IFDIR)
                : m.keptText(m.mountPoint());
            QTest::ignoreMessage(QtWarningMsg, qPrintable("UpdateSafety: " + kept));
            if (way == "prune")
                pruneExpired(fx.clock);
            else
                discard(kID);
            QVERIFY2(m.untouched(), qPrintable(way));
            const auto all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
            // The record and the copy are gone; the mount point is the only entry left, hidden
            // ones included.
            if (!m.onTarget())
                QCOMPARE(QDir(folder).entryList(all), QStringList{QFileInfo(m.mountPoint()).fileName()});
        }
    }

    void hostileIdentifiersTouchNothing_data()
    {
        QTest::addColumn<QString>("id");
        // Appended to root() unchecked, the empty name and the dot would mean the whole store, and
        // the dot-dot its parent folder.
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << ".";
        QTest::newRow("dot-dot") << "..";
        QTest::newRow("parent path") << "../Victim";
        QTest::newRow("slash") << "com/example";
    }
    void hostileIdentifiersTouchNothing()
    {
        QFETCH(QString, id);
        Fixture fx;
        plantBackup("Victim", 60);
        plantBackup(kID, 60);
        // Spans the whole tree and not just the store, because some of these identifiers lead out
        // of it.
        const TreeSnapshot before = TreeSnapshot::relative(fx.tree.root());
        Failure failure;
        QVERIFY(!backup(fx.app, id, "X", 0, &failure, fx.clock));
        QVERIFY(failure.message.endsWith("Es wurde nichts verändert."));
        discard(id);
        QVERIFY(!existingBackup(id));
        QCOMPARE(TreeSnapshot::relative(fx.tree.root()), before);

        // A record naming a hostile identifier is no backup and goes at the next prune.
        const QString folder = root() + "/" + kID;
        QFile f(folder + "/sicherung.json");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        // Only the name inside the record changes; its folder, copy and age remain good, so the
        // identifier alone must disqualify it.
        o.insert("bundleID", id);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(o).toJson());
        f.close();
        QVERIFY(!existingBackup(kID));
        pruneExpired(fx.clock);
        QVERIFY(!QFileInfo::exists(folder));
        // Pruning removes the folder it found the record in, not a path built from the identifier
        // written there, and the neighbour stays.
        QVERIFY(existingBackup("Victim"));
    }

    void discardWithoutBackupDoesNothing()
    {
        Fixture fx;
        discard(kID);
        pruneExpired(fx.clock);
        // Neither call may create the store just by looking for something to remove.
        QVERIFY(!QFileInfo::exists(root()));
    }
};

// Supplies a main() without a GUI that passes the command line to Qt Test, which the re-run under
// another user needs to pick its single test.
QTEST_GUILESS_MAIN(TestBackupStore)
#include "tst_backupstore.moc"
