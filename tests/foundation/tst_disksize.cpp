/*
 * Checks the sizes DiskSize::of reports against two independent measures, lstat's block count and
 * du, and drives TreeWalk::walk directly for its depth limit, steps and link handling. The tests
 * share one temporary directory: init fills it anew before each test function and data row, and
 * cleanup empties it again. Expected values are mostly measured on the spot, because allocated
 * space depends on the file system's block size.
 */
#include "DiskSize.h"
#include "TestFolder.h"
#include "TreeWalk.h"
#include "support/MountCases.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace {

void write(const QString &path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

qint64 allocated(const QString &path)
{
    struct stat st{};
    // lstat measures a link itself, not its target. st_blocks counts units of 512 bytes whatever
    // the file system's block size: 5000 bytes in two 4096-byte blocks give 16 units, so 8192. A
    // failed lstat gives -1.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

// `du` over the folder, in bytes, without the folder's own entry.
qint64 duWithoutRoot(const QString &folder)
{
    QProcess du;
    du.start(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("-B1"), folder});
    du.waitForFinished(-1);
    // du prints the total, a tab and the path, so the field before the tab is the number.
    return QString::fromUtf8(du.readAllStandardOutput()).section(QLatin1Char('\t'), 0, 0).toLongLong()
        - allocated(folder);
}

} // namespace

class TestDiskSize : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString at(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // A bundle with hidden files, a nested bundle, a hard link and a link
        // to a large folder elsewhere.
        write(at("Big/blob"), 3 << 20);
        // Tool, .hidden and Helper hold 115000 bytes together, far below the 3 MiB blob, so a
        // followed BigLink shows up clearly in the bundle's size.
        write(at("Tool.app/Contents/MacOS/Tool"), 40000);
        write(at("Tool.app/Contents/Resources/.hidden"), 5000);
        write(at("Tool.app/Contents/Library/LoginItems/Helper.app/Contents/MacOS/Helper"), 70000);
        QDir().mkpath(at("Tool.app/Contents/Empty"));
        // Both names share one inode, so its blocks may count only once.
        QVERIFY(::link(QFile::encodeName(at("Tool.app/Contents/MacOS/Tool")).constData(),
                       QFile::encodeName(at("Tool.app/Contents/MacOS/Twin")).constData()) == 0);
        QVERIFY(QFile::link(at("Big"), at("Tool.app/Contents/BigLink")));
        QVERIFY(QFile::link(at("Big"), at("BigLink")));
        QDir().mkpath(at("EmptyFolder"));
    }

    void cleanup()
    {
        // This removes the directory itself too; m_dir keeps its path, and the next init creates
        // it again through mkpath. Leftovers would make the link calls there fail, since their
        // names would already exist.
        if (TestFolder::requireMade(m_dir, "the disk size folder"))
            QDir(m_dir.path()).removeRecursively();
    }

    void sizes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("expected"); // "du", "stat" or a number
        QTest::newRow("folder like du, hard link once, link not followed") << "Tool.app" << "du";
        QTest::newRow("file") << "Big/blob" << "stat";
        QTest::newRow("link to a large folder") << "BigLink" << "0";
        QTest::newRow("missing") << "Nothing" << "0";
        // A folder's own entry is not counted, which is also why duWithoutRoot subtracts it.
        QTest::newRow("empty folder") << "EmptyFolder" << "0";
    }

    void sizes()
    {
        QFETCH(QString, item);
        QFETCH(QString, expected);
        const qint64 size = DiskSize::of(at(item));
        if (expected == QLatin1String("du"))
            QCOMPARE(size, duWithoutRoot(at(item)));
        else if (expected == QLatin1String("stat"))
            QCOMPARE(size, allocated(at(item)));
        else
            QCOMPARE(size, expected.toLongLong());
    }

    void nestedContentsAndHiddenCount()
    {
        const qint64 whole = DiskSize::of(at("Tool.app"));
        QVERIFY(whole >= allocated(at("Tool.app/Contents/Resources/.hidden"))
                             + allocated(at("Tool.app/Contents/Library/LoginItems/Helper.app/Contents/MacOS/Helper"))
                             + allocated(at("Tool.app/Contents/MacOS/Tool")));
        QVERIFY(whole < allocated(at("Big/blob")));
    }

    // What a volume mounted inside holds is not the item's size: a removal
    // leaves it there.
    // What a mount shows is not the item's, whether a volume or a folder
    // bound from the same volume, inside the item or on it.
    void mountsDoNotCount_data() { MountCase::addRows(); }
    void mountsDoNotCount()
    {
        QFETCH(int, mountCase);
        write(at("Cache Ä/eigen.bin"), 20000);
        // Measured before the mount case is set up, as the value that must stay unchanged unless
        // the mount lies on the folder itself, where 0 is expected.
        const qint64 own = DiskSize::of(at("Cache Ä"));
        MountCase m(mountCase, at("Cache Ä"), m_dir.path());
        QUORVEL_SKIP_WITHOUT(m);
        QCOMPARE(DiskSize::of(at("Cache Ä")), m.onTarget() ? 0 : own);
    }

    void cancelledWalkGivesNothing()
    {
        // The flag is set before the walk begins; the result must be 0, not a partial sum.
        std::atomic_bool cancel{true};
        QCOMPARE(DiskSize::of(at("Tool.app"), &cancel), 0);
    }

    void walkDepthSkipStopAndLinks()
    {
        QStringList seen;
        TreeWalk::Options options;
        options.maxDepth = 2;
        options.skipHidden = true;
        const auto result = TreeWalk::walk(at("Tool.app"), [&](const TreeWalk::Entry &e) {
            // Cuts off the root's path and its slash, leaving entries such as "2:Contents/MacOS".
            // The root's children have depth 1, and a skipped folder is still reported itself.
            seen << QString::number(e.depth) + QLatin1Char(':') + e.path().mid(at("Tool.app").size() + 1);
            return e.fileName() == QLatin1String("MacOS") ? TreeWalk::Step::skip : TreeWalk::Step::enter;
        }, options);
        QVERIFY(result.rootOpened);
        // Directory entries come in no fixed order, so the list is sorted before comparing.
        seen.sort();
        QCOMPARE(seen, QStringList({"1:Contents", "2:Contents/BigLink", "2:Contents/Empty", "2:Contents/Library",
                                    "2:Contents/MacOS", "2:Contents/Resources"}));

        int visits = 0;
        const auto stopped = TreeWalk::walk(at("Tool.app"), [&](const TreeWalk::Entry &) {
            ++visits;
            return TreeWalk::Step::stop;
        });
        QVERIFY(stopped.stopped);
        QCOMPARE(visits, 1);

        const auto link = TreeWalk::walk(at("BigLink"), [&](const TreeWalk::Entry &) { return TreeWalk::Step::enter; });
        QVERIFY(!link.rootOpened);
        // A link given as the root is not followed: the walk never opens it and reports the errno
        // value.
        QCOMPARE(link.rootError, ELOOP);
    }

    void deepTreeNeedsNoRecursion()
    {
        QString path = at("Deep");
        for (int i = 0; i < 200; ++i)
            path += QStringLiteral("/d");
        QVERIFY(QDir().mkpath(path));
        write(path + QStringLiteral("/leaf"), 10);
        int deepest = 0;
        TreeWalk::walk(at("Deep"), [&](const TreeWalk::Entry &e) {
            deepest = std::max(deepest, e.depth);
            return TreeWalk::Step::enter;
        });
        // The 200 nested folders have depths 1 to 200, so the leaf inside the last one is at 201.
        QCOMPARE(deepest, 201);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestDiskSize)
#include "tst_disksize.moc"
