// The generated Mac home: the same seed gives the same tree, and a real scan
// of every category finds exactly what the generator promises.
#include "AppInfo.h"
#include "CleanupScanner.h"
#include "Defaults.h"
#include "DiskSize.h"
#include "MacHome.h"
#include "OwnProcesses.h"
#include "TreeWalk.h"

#include <QDir>
#include <QMutex>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TestMacHome : public QObject
{
    Q_OBJECT

private slots:
    void sameSeedSameTree();
    void scanFindsEveryCategory();
    void oneWalkCountsWhatDiskSizeCounts();
};

namespace {

QString statusName(const CleanupItem::Status &status)
{
    switch (status.kind) {
    case CleanupItem::Status::Kind::safe: return QStringLiteral("safe");
    case CleanupItem::Status::Kind::likely: return QStringLiteral("likely");
    case CleanupItem::Status::Kind::infoOnly: return QStringLiteral("infoOnly");
    case CleanupItem::Status::Kind::blocked: return QStringLiteral("blocked");
    }
    return {};
}

// One sorted line per finding, paths relative to the tree's root.
QStringList lines(const QList<MacHome::Finding> &findings, const QString &root)
{
    QStringList out;
    for (const MacHome::Finding &f : findings)
        out << QStringLiteral("%1 | %2 | %3 | %4 | %5")
                   .arg(f.category, f.title, f.status, f.proposed ? QStringLiteral("proposed") : QStringLiteral("-"),
                        f.url.mid(root.size()));
    out.sort();
    return out;
}

} // namespace

void TestMacHome::sameSeedSameTree()
{
    MacTree a, b, c;
    MacHome first(a, {.seed = 7, .files = 3000});
    MacHome second(b, {.seed = 7, .files = 3000});
    MacHome other(c, {.seed = 8, .files = 3000});
    QVERIFY2(first.generate(), qPrintable(first.error()));
    QVERIFY2(second.generate(), qPrintable(second.error()));
    QVERIFY2(other.generate(), qPrintable(other.error()));

    QCOMPARE(first.made(), second.made());
    QVERIFY(first.made() != other.made());
    QVERIFY(first.fileCount() >= 3000);
    QCOMPARE(second.fileCount(), first.fileCount());

    // What was recorded is on disk: sizes, and ages as set (folders after their content).
    const time_t now = ::time(nullptr);
    int checked = 0;
    for (const MacHome::Made &m : second.made()) {
        struct stat st{};
        QVERIFY2(::lstat(QFile::encodeName(b.path(m.path)).constData(), &st) == 0, qPrintable(m.path));
        if (m.bytes >= 0)
            QCOMPARE(qint64(st.st_size), m.bytes);
        if (m.age > 0) {
            QVERIFY2(qAbs(qint64(now - st.st_mtim.tv_sec) - m.age) < 600, qPrintable(m.path));
            ++checked;
        }
    }
    QVERIFY(checked > 100);

    // Findings do not depend on the seed.
    QCOMPARE(lines(first.expected(), a.root()), lines(second.expected(), b.root()));
    QCOMPARE(lines(first.expected(), a.root()), lines(other.expected(), c.root()));
}

void TestMacHome::scanFindsEveryCategory()
{
    MacTree tree;
    MacHome home(tree, {.seed = 3, .files = 1500});
    QVERIFY2(home.generate(), qPrintable(home.error()));
    home.activate();
    Defaults::resetShared();
    AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
    const QVariantMap settings = MacHome::settings();
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        Defaults::shared().setValue(it.key(), it.value());

    // The real context: applications of the tree, real lsof and pgrep, over
    // this test's own processes.
    const OwnProcesses own(tree);
    const CleanupScanner::Context context = CleanupScanner::context(true, true);
    QList<MacHome::Finding> found;
    QSet<QString> categories;
    for (CleanupCategory category : CleanupCategories::all()) {
        for (const CleanupItem &item : CleanupScanner::scan(category, context)) {
            found << MacHome::Finding{CleanupCategories::rawValue(item.category), item.title, statusName(item.status),
                                      item.preselected, item.url};
            categories << CleanupCategories::rawValue(item.category);
        }
    }
    QCOMPARE(categories.size(), 18);
    QCOMPARE(lines(found, tree.root()), lines(home.expected(), tree.root()));

    // As root, another user's items leave the findings that may not remove them.
    for (const QString &path : home.foreignPaths()) {
        for (CleanupCategory category : {CleanupCategory::caches, CleanupCategory::temporary}) {
            for (const CleanupItem &item : CleanupScanner::scan(category, context))
                QVERIFY2(!item.paths().contains(path), qPrintable(path));
        }
    }
    Defaults::resetShared();
}

// Past its first 5,000 entries a walk sums the rest on several threads: the
// total stays DiskSize's, hard links once, and the date no proof of age.
void TestMacHome::oneWalkCountsWhatDiskSizeCounts()
{
    MacTree tree;
    MacHome home(tree, {.seed = 5, .files = 12000});
    QVERIFY2(home.generate(), qPrintable(home.error()));
    const QString linked = tree.userPath(QStringLiteral("Pictures/zweiter Name"));
    const QString original = tree.userPath(QStringLiteral("Music/Original.aif"));
    tree.writeFile(QStringLiteral("/Users/tester/Music/Original.aif"), QByteArray(50000, 'a'));
    QCOMPARE(::link(QFile::encodeName(original).constData(), QFile::encodeName(linked).constData()), 0);
    // Writeback may still add an extent block to a file's allocation between
    // the two walks: the tree is on the disk before it is counted twice.
    const int treeFd = ::open(QFile::encodeName(tree.home()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(treeFd >= 0);
    QCOMPARE(::syncfs(treeFd), 0);
    ::close(treeFd);

    const CleanupScanner::ScanFacts scope;
    const CleanupScanner::Facts facts = CleanupScanner::facts(tree.home());
    QCOMPARE(facts.size, DiskSize::of(tree.home()));
    QVERIFY(!facts.newest.complete);
    QCOMPARE(CleanupScanner::facts(tree.home()).size, facts.size); // kept for the scan

    // Every entry is seen exactly once, on however many threads.
    QStringList serial, parallel;
    TreeWalk::walk(tree.home(), [&](const TreeWalk::Entry &e) {
        serial << e.path();
        return TreeWalk::Step::enter;
    });
    QMutex mutex;
    TreeWalk::walkParallel({QFile::encodeName(tree.home())}, [&](const TreeWalk::Entry &e) {
        const QString path = e.path();
        QMutexLocker lock(&mutex);
        parallel << path;
        return TreeWalk::Step::enter;
    }, 6);
    serial.sort();
    parallel.sort();
    QVERIFY(serial.size() > 10000);
    QCOMPARE(parallel, serial);
}

} // namespace

QTEST_GUILESS_MAIN(TestMacHome)
#include "tst_machome.moc"
