/*
 * Tests Defaults, a key-value store kept in a property list file, against real files in temporary
 * folders. Where saving matters, one Defaults writes and a second one opened on the same path
 * reads, so the comparison covers the file and not only memory. Signal spies count what the store
 * announces, and the event loop has to run wherever a signal is queued. One test starts this
 * program again under another user and learns the result from its output; the last one switches
 * the shared store between two MacTree folders.
 */
#include "Defaults.h"
#include "MacTree.h"
#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <unistd.h>

namespace {

class TestDefaults : public QObject
{
    Q_OBJECT

private slots:
    void typesSurviveSaveAndReload_data()
    {
        // Two columns, because a value may come back as another type than it went in: the int 42
        // returns as a qint64 and a QStringList as a QVariantList.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        // The 589 ms would be lost by a store that keeps whole seconds. UTC keeps the comparison
        // independent of the machine's time zone.
        const QDateTime when(QDate(2025, 3, 14), QTime(9, 26, 53, 589), Qt::UTC);
        QTest::newRow("bool true") << QVariant(true) << QVariant(true);
        QTest::newRow("bool false") << QVariant(false) << QVariant(false);
        QTest::newRow("int becomes int64") << QVariant(42) << QVariant(qint64(42));
        // Below the 32-bit minimum of -2147483648, so a value cut down to int on the way would
        // show.
        QTest::newRow("negative int64") << QVariant(qint64(-9000000000LL)) << QVariant(qint64(-9000000000LL));
        QTest::newRow("zero") << QVariant(qint64(0)) << QVariant(qint64(0));
        QTest::newRow("double") << QVariant(0.1) << QVariant(0.1);
        QTest::newRow("string") << QVariant(QStringLiteral("Grüße „x“ – y")) << QVariant(QStringLiteral("Grüße „x“ – y"));
        // The text must stay a string and not be taken for the bool of the same name.
        QTest::newRow("string false") << QVariant(QStringLiteral("false")) << QVariant(QStringLiteral("false"));
        QTest::newRow("empty string") << QVariant(QString()) << QVariant(QString());
        QTest::newRow("date with ms") << QVariant(when) << QVariant(when);
        // A binary property list counts dates in seconds from the start of 2001 in UTC. This one
        // is -31622400.75 there, so both the sign and the fraction have to survive.
        QTest::newRow("date before 2001")
            << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 250), Qt::UTC))
            << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 250), Qt::UTC));
        // The length is given because the first byte is zero and would otherwise end the data at
        // once. 0xff is not valid UTF-8, so a detour through text would damage it.
        QTest::newRow("data") << QVariant(QByteArray("\x00\x01\xff", 3)) << QVariant(QByteArray("\x00\x01\xff", 3));
        QTest::newRow("string list") << QVariant(QStringList{"de"}) << QVariant(QVariantList{QStringLiteral("de")});
        QVariantMap nested{{"a", true}, {"b", qint64(7)}, {"c", QVariantList{1.5, QStringLiteral("x")}}};
        QVariantMap nestedExpected{{"a", true},
                                   {"b", qint64(7)},
                                   {"c", QVariantList{1.5, QStringLiteral("x")}}};
        QTest::newRow("nested map") << QVariant(nested) << QVariant(nestedExpected);
        QTest::newRow("map of dates") << QVariant(QVariantMap{{"/p", QVariant(when)}})
                                      << QVariant(QVariantMap{{"/p", QVariant(when)}});
    }
    void typesSurviveSaveAndReload()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QTemporaryDir dir;
        // The two folders do not exist yet in the new temporary folder, so the store has to make
        // them before its first save can work.
        const QString file = dir.filePath("Library/Preferences/test.plist");
        {
            // This store is gone before the second one opens the file, so nothing below can come
            // from its memory.
            Defaults d(file);
            d.setValue("k", value);
            // The value has its stored type right after setValue, not only after a reload. The
            // type is compared on its own because QVariant treats the int 42 and the qint64 42 as
            // equal.
            QCOMPARE(d.value("k").typeId(), expected.typeId());
            QCOMPARE(d.value("k"), expected);
        }
        Defaults again(file);
        const QVariant back = again.value("k");
        QCOMPARE(back.typeId(), expected.typeId());
        QCOMPARE(back, expected);
    }

    void missingKeyIsInvalid()
    {
        QTemporaryDir dir;
        Defaults d(dir.filePath("x.plist"));
        QVERIFY(!d.value("nope").isValid());
        QVERIFY(!d.contains("nope"));
        // The fallback is handed back but not stored; the check for the file below would notice if
        // it were.
        QCOMPARE(d.value("nope", 3), QVariant(3));
        QVERIFY(!QFile::exists(dir.filePath("x.plist")));  // reading writes nothing
    }

    void unstorableTypeIsRefused()
    {
        QTemporaryDir dir;
        Defaults d(dir.filePath("x.plist"));
        // A valid value goes in first, so that a refused write can be told from one that removes
        // or replaces the old value.
        d.setValue("k", QStringLiteral("kept"));
        // Has to come before the write that warns. The test also fails if the expected warning
        // never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be stored"));
        d.setValue("k", QVariant(QSizeF(1, 2)));
        QCOMPARE(d.value("k"), QVariant(QStringLiteral("kept")));
    }

    void changedFiresOncePerWrite()
    {
        QTemporaryDir dir;
        Defaults d(dir.filePath("x.plist"));
        QSignalSpy spy(&d, &Defaults::changed);
        d.setValue("a", 1);
        d.setValue("a", 1);  // a write of the same value is still a write
        d.setValue("b", true);
        d.remove("a");
        d.remove("a");  // nothing to remove: no write, no signal
        // Two writes of a, one of b and one removal that found something make four. The second
        // removal adds none, so index 3 below is the first removal.
        QCOMPARE(spy.count(), 4);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("a"));
        QCOMPARE(spy.at(2).at(0).toString(), QStringLiteral("b"));
        QCOMPARE(spy.at(3).at(0).toString(), QStringLiteral("a"));
        d.setValue("b", QVariant());  // invalid removes
        QVERIFY(!d.contains("b"));
        QCOMPARE(spy.count(), 5);
    }

    void writesFromOtherThreadsAreAllKeptAndAnnouncedOnOwnThread()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("x.plist");
        Defaults d(file);
        QSignalSpy spy(&d, &Defaults::changed);
        QList<QThread *> seenThreads;
        // With the test object as context the lambda runs on the test's own thread, so the list
        // needs no lock.
        connect(&d, &Defaults::changed, this, [&] { seenThreads.append(QThread::currentThread()); });
        QList<int> keys;
        for (int i = 0; i < 40; ++i)
            keys.append(i);
        // Returns when all 40 writes are done, without running this thread's event loop. Signals
        // from the pool's threads can still be queued then, which is why the count below is waited
        // for.
        QtConcurrent::blockingMap(keys, [&d](int i) { d.setValue(QStringLiteral("k%1").arg(i), i); });
        QTRY_COMPARE(spy.count(), 40);
        for (QThread *t : seenThreads)
            QCOMPARE(t, QThread::currentThread());
        Defaults reread(file);
        // Read from the file: 40 keys mean that no save wrote over the key of another thread.
        QCOMPARE(reread.keys().size(), 40);
        QCOMPARE(reread.value("k39"), QVariant(qint64(39)));
    }

    void readsXmlPropertyLists()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("x.plist");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written by hand and not through Defaults, so the reader cannot rely on the form the
        // store itself saves. Each element type is compared below, for example the integer -3 as a
        // qint64.
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\"><dict>\n"
            "<key>asksBeforeCleanup</key><false/>\n"
            "<key>appearance</key><string>dark</string>\n"
            "<key>count</key><integer>-3</integer>\n"
            "<key>ratio</key><real>2.5</real>\n"
            "<key>when</key><date>2024-05-01T10:00:00Z</date>\n"
            "<key>AppleLanguages</key><array><string>en</string></array>\n"
            "</dict></plist>\n");
        // Writes out what QFile still buffers; the store opened next would otherwise find a
        // shorter file.
        f.close();
        Defaults d(file);
        QCOMPARE(d.value("asksBeforeCleanup"), QVariant(false));
        QCOMPARE(d.value("appearance"), QVariant(QStringLiteral("dark")));
        QCOMPARE(d.value("count"), QVariant(qint64(-3)));
        QCOMPARE(d.value("ratio"), QVariant(2.5));
        QCOMPARE(d.value("when").toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(d.value("AppleLanguages"), QVariant(QVariantList{QStringLiteral("en")}));
    }

    // A damaged file goes aside with its bytes; the store starts afresh at
    // once on disk, with the start steps that run once still done, and says
    // where the old file went (only the store that set it aside says so).
    void damagedFileIsKeptAsideWithTheStepsDone()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Prefs ä/x.plist");
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Begins like a binary property list but goes on as plain text, so looking at the first
        // bytes alone would not notice the damage.
        f.write("bplist00 this is no property list");
        f.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unreadable"));
        Defaults d(file);
        // The end of the new name is not known here, so the folder is searched by pattern. Exactly
        // one match also rules out a second copy.
        const QStringList aside = QDir(QFileInfo(file).path()).entryList({"x.plist.defekt-*"});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(d.setAsideFile(), std::optional(QFileInfo(file).dir().filePath(aside.first())));
        QFile kept(*d.setAsideFile());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("bplist00 this is no property list"));
        for (const QString &key : Defaults::stepsDoneOnce())
            QCOMPARE(d.value(key), QVariant(true));
        // No save problem means the fresh file was written already, before any setValue.
        QVERIFY(!d.saveProblem());

        // The next start reads the fresh file: the steps stay done, nothing more is set aside.
        Defaults next(file);
        QVERIFY(!next.setAsideFile());
        QCOMPARE(next.value("loginItemDefaultApplied"), QVariant(true));
        QCOMPARE(next.value("cleanupDeveloperAreasEnabledOnce"), QVariant(true));
        next.setValue("a", true);
        QCOMPARE(Defaults(file).value("a"), QVariant(true));
    }

    // A folder that cannot be made (a file stands in its place, as root
    // cannot write there either): values hold for the run, the store says
    // where and why once, and the first save that works writes them all.
    void unsavableValuesHoldAndSayWhy()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("Preferences");
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString file = folder + QStringLiteral("/x.plist");
        Defaults d(file);
        QSignalSpy told(&d, &Defaults::saveProblemChanged);
        // One call swallows one message. Each failing save warns again, so the second setValue
        // below needs its own, while the signal comes only once.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot save"));
        d.setValue("a", 1);
        QCOMPARE(d.value("a"), QVariant(qint64(1)));
        QVERIFY(d.saveProblem());
        QCOMPARE(d.saveProblem()->path, folder);
        // wait() sees only signals sent from now on, so the signal has to come through the event
        // loop and not from within setValue.
        QVERIFY(told.wait(5000));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot save"));
        d.setValue("b", 2);
        // Delivers a second signal if one was queued, so that the count below would show it. The
        // problem is still the same one, so it stays at 1.
        QCoreApplication::processEvents();
        QCOMPARE(told.count(), 1);
        QVERIFY(!QFileInfo(folder).isDir());

        QVERIFY(QFile::remove(folder));
        d.setValue("c", 3);
        // Removing the blocker alone changes nothing for the store; the save of c clears the
        // problem, and that change is the second signal.
        QVERIFY(!d.saveProblem());
        QTRY_COMPARE(told.count(), 2);
        Defaults again(file);
        QCOMPARE(again.keys(), (QStringList{"a", "b", "c"}));
    }

    // As another user (CI runs as root): a folder without write access keeps
    // the values for the run and says so; a file that cannot be read is
    // never written over, even where it could be.
    void anotherUser_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("read-only folder") << "readOnlyFolder";
        QTest::newRow("unreadable file") << "unreadableFile";
    }
    void anotherUser()
    {
        QFETCH(QString, fixture);
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        // Only root may switch to another user id, and root itself passes the permission checks
        // this test is about.
        if (::geteuid() != 0 || setpriv.isEmpty())
            QSKIP("needs root and setpriv to run the store as another user");
        const QString self = QCoreApplication::applicationFilePath();
        // Tries first whether that user can run this program at all. A build folder closed to
        // others would otherwise look like a failure of the store.
        if (QProcess::execute(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "test", "-x", self}) != 0)
            QSKIP("the test program is not reachable for uid 65534");
        QTemporaryDir dir;
        // QTemporaryDir makes its folder for the owner only. The hex digits stand for owner, user,
        // group and other, so 0x7755 lets the other user enter without writing.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::Permissions(0x7755)));
        const QString folder = dir.filePath("Preferences");
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/x.plist");
        // The exact bytes are kept, because the file must come out of both cases unchanged and not
        // merely with equal values.
        const QByteArray before = Defaults::encodePlist(QVariantMap{{"kept", true}});
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        if (fixture == QLatin1String("readOnlyFolder")) {
            QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x5555)));
            QVERIFY(QFile::setPermissions(file, QFile::Permissions(0x4444)));
        } else {
            // Writable but not readable: a save would replace what it never read.
            QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7777)));
            QVERIFY(QFile::setPermissions(file, QFile::Permissions(0x2222)));
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEL_DEFAULTS_CHILD", file);
        child.setProcessEnvironment(env);
        // Clearing the groups matters: a supplementary group inherited from root could still open
        // the folder or the file.
        child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", self, "tst_defaults", "storeChild"});
        QVERIFY(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("VALUE:1")), qPrintable(out));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // One file means that nothing was set aside and that no half-written file stayed behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        // The path named depends on the obstacle: the folder when it refuses the save, the file
        // itself when it cannot be read.
        QVERIFY2(out.contains(QStringLiteral("PROBLEM:") + (fixture == QLatin1String("readOnlyFolder") ? folder : file)),
                 qPrintable(out));
    }

    // Runs only inside the child of anotherUser.
    void storeChild()
    {
        // This is an ordinary test slot, so it also comes up in a normal run. Without the variable
        // it has no file to work on and skips.
        const QString file = qEnvironmentVariable("QUORVEL_DEFAULTS_CHILD");
        if (file.isEmpty())
            QSKIP("runs as the child of anotherUser");
        Defaults d(file);
        d.setValue("a", 1);
        // The parent searches this line for VALUE:1 and PROBLEM: followed by a path, so the
        // wording has to match its checks.
        qInfo("VALUE:%lld PROBLEM:%s", d.value("a").toLongLong(),
              d.saveProblem() ? qPrintable(d.saveProblem()->path) : "none");
    }

    void reloadAnnouncesDifferences()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("x.plist");
        Defaults writer(file);
        // Opened before the first write, so it knows no keys yet. Both a and b are then
        // differences for the first reload, and the second finds none.
        Defaults reader(file);
        writer.setValue("a", 1);
        writer.setValue("b", QStringLiteral("x"));
        QSignalSpy spy(&reader, &Defaults::changed);
        reader.reload();
        QCOMPARE(spy.count(), 2);
        reader.reload();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(reader.value("b"), QVariant(QStringLiteral("x")));
    }

    void sharedFollowsTheActiveTree()
    {
        MacTree first;
        first.activate();
        Defaults::shared().setValue("marker", QStringLiteral("first"));
        QCOMPARE(Defaults::shared().file(), first.userPath("Library/Preferences/com.pelkam.Quorvel.plist"));
        QVERIFY(QFile::exists(Defaults::shared().file()));
        {
            MacTree second;
            second.activate();
            // The shared store has to switch files on activate(); one that kept its first file
            // would still show the marker.
            QVERIFY(!Defaults::shared().contains("marker"));
        }
        // The second tree is gone by now, so the first has to be made active again before shared()
        // finds its file.
        first.activate();
        QCOMPARE(Defaults::shared().value("marker"), QVariant(QStringLiteral("first")));
        // resetShared() makes the next shared() read the file afresh.
        Defaults(Defaults::shared().file()).setValue("marker", QStringLiteral("outside"));
        Defaults::resetShared();
        QCOMPARE(Defaults::shared().value("marker"), QVariant(QStringLiteral("outside")));
    }
};

} // namespace

// A QCoreApplication provides the event loop the queued signals need, so the tests run without a
// display.
QTEST_GUILESS_MAIN(TestDefaults)
#include "tst_defaults.moc"
