/*
 * Checks the record that tells whether a file system item is still the one seen earlier. Its JSON
 * form is tested on fixed texts and by round trips, its comparison by changing one fact at a time
 * in a sample, and its reading from disk on files in a temporary folder. The comparison has three
 * strengths: the default looks at every known fact, sameItem at device, inode and type, and
 * sameFile at device and inode alone. The disk test then shows the same rules with real appends,
 * links and renames.
 */
#include "ItemIdentity.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestItemIdentity : public QObject
{
    Q_OBJECT

    static ItemIdentity sample()
    {
        // Values past 2^53: a double would lose them.
        return ItemIdentity{0xfd01000000000123ULL, 0x8000000000000007ULL, S_IFREG, 1767225600, 999999999, 9007199254740993LL};
    }

private slots:
    // The journal form keeps every fact exactly, reads what older versions
    // wrote (no size), and refuses a record it cannot read.
    void journalForm_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("hasSize");
        QTest::newRow("older journal, no size")
            << QByteArray(R"({"device":"64769","inode":"1234","type":"16384","changedSeconds":"1700000000","changedNanoseconds":"5"})")
            << true << false;
        // Every number is stored as a text, because a JSON number read as a double is exact only
        // up to 2^53.
        QTest::newRow("size") << QByteArray(R"({"device":"1","inode":"2","type":"32768","changedSeconds":"3","changedNanoseconds":"4","size":"5"})")
                              << true << true;
        QTest::newRow("inode missing") << QByteArray(R"({"device":"1","type":"32768","changedSeconds":"3","changedNanoseconds":"4"})")
                                       << false << false;
        // A real JSON number is refused even when its value would fit.
        QTest::newRow("a number, not a text") << QByteArray(R"({"device":1,"inode":"2","type":"32768","changedSeconds":"3","changedNanoseconds":"4"})")
                                              << false << false;
        // A size may be absent, but one that is present and unreadable makes the whole record
        // unreadable.
        QTest::newRow("size no number") << QByteArray(R"({"device":"1","inode":"2","type":"32768","changedSeconds":"3","changedNanoseconds":"4","size":"x"})")
                                        << false << false;
        QTest::newRow("no object") << QByteArray(R"(["1","2"])") << false << false;
    }
    void journalForm()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(bool, hasSize);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        // Anything but an object is passed on as an array, so fromJson also meets a value of the
        // wrong kind.
        const QJsonValue value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        const std::optional<ItemIdentity> read = ItemIdentity::fromJson(value);
        QCOMPARE(read.has_value(), readable);
        // A refused record was expected if the check above passed, and there is nothing more to
        // compare.
        if (!read)
            return;
        QCOMPARE(read->bytes.has_value(), hasSize);
        // Compares two optionals, so a failed second reading would show up as a difference.
        QCOMPARE(ItemIdentity::fromJson(read->toJson()), read);
        if (!hasSize)
            QCOMPARE(read->toJson(), doc.object()); // written back as older versions read it
    }

    void roundTripKeepsLargeValues()
    {
        const ItemIdentity id = sample();
        // Goes through the written text and not just the JSON object, so digits lost in writing or
        // parsing would show. The sample's size is 2^53 + 1, which a double would turn into
        // 9007199254740992.
        const QByteArray text = QJsonDocument(id.toJson()).toJson();
        QCOMPARE(ItemIdentity::fromJson(QJsonDocument::fromJson(text).object()), std::optional(id));
    }

    // Which facts each comparison looks at.
    void comparison_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("unchanged");
        QTest::addColumn<bool>("sameItem");
        QTest::addColumn<bool>("sameFile");
        QTest::newRow("nothing") << "" << true << true << true;
        QTest::newRow("other inode") << "inode" << false << false << false;
        QTest::newRow("other device") << "device" << false << false << false;
        // The only row where sameItem and sameFile differ: device and inode are equal, the type is
        // not.
        QTest::newRow("a folder now") << "type" << false << false << true;
        QTest::newRow("status changed") << "ctime" << false << true << true;
        // Drops from 999999999 to 0 with the seconds unchanged, so the default comparison has to
        // look at both parts of the time.
        QTest::newRow("nanoseconds only") << "nsec" << false << true << true;
        QTest::newRow("other size") << "size" << false << true << true;
        // A size missing on one side is not compared, so records written without one can still
        // match.
        QTest::newRow("size not kept") << "nosize" << true << true << true;
    }
    void comparison()
    {
        QFETCH(QString, change);
        QFETCH(bool, unchanged);
        QFETCH(bool, sameItem);
        QFETCH(bool, sameFile);
        // Each row changes a copy, so exactly one fact differs between the two; "nothing" meets no
        // branch and leaves them equal.
        const ItemIdentity seen = sample();
        ItemIdentity now = seen;
        if (change == "inode")
            ++now.inode;
        else if (change == "device")
            ++now.device;
        else if (change == "type")
            now.type = S_IFDIR;
        else if (change == "ctime")
            ++now.changedSeconds;
        else if (change == "nsec")
            now.changedNanoseconds = 0;
        else if (change == "size")
            now.bytes = 1;
        else if (change == "nosize")
            now.bytes.reset();
        // Without a second argument the strictest comparison applies.
        QCOMPARE(seen.matches(now), unchanged);
        QCOMPARE(seen.matches(now, ItemIdentity::sameItem), sameItem);
        QCOMPARE(seen.matches(now, ItemIdentity::sameFile), sameFile);
    }

    // Taken from the item itself: a link as itself, a file rewritten in place
    // or replaced under its name no longer matches.
    void takenFromTheItem()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.path() + QStringLiteral("/Beleg ä.pdf");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("alt") == 3);
        f.close();
        const QString link = dir.path() + QStringLiteral("/Verweis");
        QVERIFY(QFile::link(file, link));
        const std::optional<ItemIdentity> seen = ItemIdentity::at(file);
        QVERIFY(seen);
        QCOMPARE(seen->bytes, std::optional<qint64>(3));
        QCOMPARE(seen->type, quint32(S_IFREG));
        // The type is the link's own; following it would give S_IFREG as for the file.
        QCOMPARE(ItemIdentity::at(link)->type, quint32(S_IFLNK));
        const int fd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        // Reading by folder descriptor and name must give the same facts as reading by path,
        // status change time included.
        QCOMPARE(ItemIdentity::at(fd, "Beleg ä.pdf"), seen);
        // A missing item gives an empty optional, by descriptor as well as by path.
        QVERIFY(!ItemIdentity::at(fd, "fehlt"));
        ::close(fd);
        QVERIFY(!ItemIdentity::at(dir.path() + QStringLiteral("/fehlt")));

        // Appending keeps the inode but takes the size from 3 to 6, so the default comparison
        // fails even if the clock is too coarse to show a new change time.
        QVERIFY(f.open(QIODevice::Append) && f.write("neu") == 3);
        f.close();
        QVERIFY(!seen->matches(*ItemIdentity::at(file)));
        QVERIFY(seen->matches(*ItemIdentity::at(file), ItemIdentity::sameItem));
        // Replaced under its name (the old file still held, so its inode is not reused).
        const QString kept = dir.path() + QStringLiteral("/alt behalten");
        // A second hard link keeps the old inode in use after the rename. It also updates the
        // inode's change time, which the two looser comparisons below ignore.
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()) == 0);
        const QString newer = dir.path() + QStringLiteral("/neu.part");
        QFile n(newer);
        // Same content and length as the first file had, so size cannot tell them apart; the inode
        // has to.
        QVERIFY(n.open(QIODevice::WriteOnly) && n.write("alt") == 3);
        n.close();
        // The name now leads to the new file's inode, while the old one is reachable only as "alt
        // behalten".
        QVERIFY(::rename(QFile::encodeName(newer).constData(), QFile::encodeName(file).constData()) == 0);
        QVERIFY(!seen->matches(*ItemIdentity::at(file), ItemIdentity::sameItem));
        // The old file is still recognised under its other name: the path is no part of the
        // identity.
        QVERIFY(seen->matches(*ItemIdentity::at(kept), ItemIdentity::sameFile));
    }
};

QTEST_GUILESS_MAIN(TestItemIdentity)
#include "tst_itemidentity.moc"
