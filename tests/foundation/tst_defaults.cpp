#include "Defaults.h"
#include "MacTree.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

namespace {

class TestDefaults : public QObject
{
    Q_OBJECT

private slots:
    void typesSurviveSaveAndReload_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        const QDateTime when(QDate(2025, 3, 14), QTime(9, 26, 53, 589), Qt::UTC);
        QTest::newRow("bool true") << QVariant(true) << QVariant(true);
        QTest::newRow("bool false") << QVariant(false) << QVariant(false);
        QTest::newRow("int becomes int64") << QVariant(42) << QVariant(qint64(42));
        QTest::newRow("negative int64") << QVariant(qint64(-9000000000LL)) << QVariant(qint64(-9000000000LL));
        QTest::newRow("zero") << QVariant(qint64(0)) << QVariant(qint64(0));
        QTest::newRow("double") << QVariant(0.1) << QVariant(0.1);
        QTest::newRow("string") << QVariant(QStringLiteral("Grüße „x“ – y")) << QVariant(QStringLiteral("Grüße „x“ – y"));
        QTest::newRow("string false") << QVariant(QStringLiteral("false")) << QVariant(QStringLiteral("false"));
        QTest::newRow("empty string") << QVariant(QString()) << QVariant(QString());
        QTest::newRow("date with ms") << QVariant(when) << QVariant(when);
        QTest::newRow("date before 2001")
            << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 250), Qt::UTC))
            << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 250), Qt::UTC));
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
        const QString file = dir.filePath("Library/Preferences/test.plist");
        {
            Defaults d(file);
            d.setValue("k", value);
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
        QCOMPARE(d.value("nope", 3), QVariant(3));
        QVERIFY(!QFile::exists(dir.filePath("x.plist")));  // reading writes nothing
    }

    void unstorableTypeIsRefused()
    {
        QTemporaryDir dir;
        Defaults d(dir.filePath("x.plist"));
        d.setValue("k", QStringLiteral("kept"));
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
        connect(&d, &Defaults::changed, this, [&] { seenThreads.append(QThread::currentThread()); });
        QList<int> keys;
        for (int i = 0; i < 40; ++i)
            keys.append(i);
        QtConcurrent::blockingMap(keys, [&d](int i) { d.setValue(QStringLiteral("k%1").arg(i), i); });
        QTRY_COMPARE(spy.count(), 40);
        for (QThread *t : seenThreads)
            QCOMPARE(t, QThread::currentThread());
        Defaults reread(file);
        QCOMPARE(reread.keys().size(), 40);
        QCOMPARE(reread.value("k39"), QVariant(qint64(39)));
    }

    void readsXmlPropertyLists()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("x.plist");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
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
        f.close();
        Defaults d(file);
        QCOMPARE(d.value("asksBeforeCleanup"), QVariant(false));
        QCOMPARE(d.value("appearance"), QVariant(QStringLiteral("dark")));
        QCOMPARE(d.value("count"), QVariant(qint64(-3)));
        QCOMPARE(d.value("ratio"), QVariant(2.5));
        QCOMPARE(d.value("when").toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(d.value("AppleLanguages"), QVariant(QVariantList{QStringLiteral("en")}));
    }

    void unreadableFileIsKeptAside()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("x.plist");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is no property list");
        f.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unreadable"));
        Defaults d(file);
        QVERIFY(d.keys().isEmpty());
        d.setValue("a", true);
        const QStringList aside = QDir(dir.path()).entryList({"x.plist.defekt-*"});
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("this is no property list"));
        QCOMPARE(Defaults(file).value("a"), QVariant(true));
    }

    void reloadAnnouncesDifferences()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("x.plist");
        Defaults writer(file);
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
            QVERIFY(!Defaults::shared().contains("marker"));
        }
        first.activate();
        QCOMPARE(Defaults::shared().value("marker"), QVariant(QStringLiteral("first")));
        // resetShared() makes the next shared() read the file afresh.
        Defaults(Defaults::shared().file()).setValue("marker", QStringLiteral("outside"));
        Defaults::resetShared();
        QCOMPARE(Defaults::shared().value("marker"), QVariant(QStringLiteral("outside")));
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestDefaults)
#include "tst_defaults.moc"
