// The clean judges each target at its open folder (one fstatat) and removes
// it through that folder's descriptor in one walk that also counts the bytes.
// These tests hold it to the guard's own verdicts and race it: folders and
// targets swapped for links or other items between the scan, the re-check
// and the removal.
#include "CleanupGuard.h"
#include "CleanupRunner.h"
#include "CleanupTimeouts.h"
#include "FileStep.h"
#include "Paths.h"
#include "RunnerSteps.h"
#include "RunnerTestSupport.h"
#include "TrashLedger.h"

#include <QDirIterator>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using C = CleanupCategory;

CleanupGuard::OpenFiles racesOpenList(const QStringList &paths)
{
    QString lsof;
    for (const QString &p : paths)
        lsof += "p1\nn" + p + "\n";
    return CleanupGuard::parseOpenFiles(lsof, true);
}

bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// The files below `root` with their contents, for "nothing changed".
QMap<QString, QByteArray> contentsBelow(const QString &root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        QFile f(p);
        out.insert(p.mid(root.size()), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<folder>"));
    }
    return out;
}

bool moveAside(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// What the guard itself says of the finding's first objection, in the
// re-check's words.
QString guardVerdict(const CleanupItem &item, const CleanupGuard::OpenFiles &files)
{
    for (const QString &target : item.paths()) {
        if (const auto reason = CleanupGuard::violation(target, item.category))
            return *reason + QStringLiteral(": ") + target;
        if (present(target) && CleanupGuard::isInUse(target, files))
            return QStringLiteral("Wird gerade benutzt: ") + target.mid(target.lastIndexOf('/') + 1);
    }
    return {};
}

} // namespace

class TestCleanRaces : public QObject
{
    Q_OBJECT

    // The swap the file-step observer makes right before the Trash move.
    static inline QString s_swapFrom, s_swapTo, s_swapAt;
    static inline bool s_swapped = false;
    static void swapAtMove(const char *what, const QString &path)
    {
        if (s_swapped || qstrcmp(what, "move") != 0 || path != s_swapAt)
            return;
        s_swapped = ::rename(QFile::encodeName(s_swapFrom).constData(),
                             QFile::encodeName(s_swapFrom + " vorher").constData())
                == 0
            && ::symlink(QFile::encodeName(s_swapTo).constData(), QFile::encodeName(s_swapFrom).constData()) == 0;
    }

private slots:
    void init() { CleanupTimeouts::setScale(0.05); }
    void cleanup() { CleanupTimeouts::setScale(1); }

    // The re-check at the open folder says what the guard says, path by path.
    void folderCheckAgreesWithTheGuard_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "plain" << false;
        QTest::newRow("protected folder") << "protected" << true;
        QTest::newRow("outside") << "outside" << true;
        QTest::newRow("credential name") << "credential" << true;
        QTest::newRow("browser name") << "browserName" << true;
        QTest::newRow("folder linked into .ssh") << "parentLinkProtected" << true;
        QTest::newRow("folder linked out of the area") << "parentLinkOutside" << true;
        QTest::newRow("folder linked inside the area") << "parentLinkInside" << false;
        QTest::newRow("target a link to .ssh") << "targetLink" << false;
        QTest::newRow("in use") << "inUse" << true;
        QTest::newRow("in use below") << "inUseBelow" << true;
        QTest::newRow("in use at the real place") << "inUseResolved" << true;
        QTest::newRow("open neighbour") << "neighbour" << false;
        QTest::newRow("missing") << "missing" << false;
    }
    void folderCheckAgreesWithTheGuard()
    {
        QFETCH(QString, kind);
        QFETCH(bool, refused);
        RunTree t;
        t.file(".ssh/id_ed25519");
        const QString caches = t.home("Library/Caches");
        QString folder = t.folder("Library/Caches/com.example.a");
        QStringList targets{folder + "/a", folder + "/b"};
        C category = C::caches;
        QStringList open;
        if (kind == "protected") {
            targets = {t.folder("Library/Caches/com.pelkam.Quorvel/x")};
        } else if (kind == "outside") {
            targets = {t.file("Documents/letter")};
        } else if (kind == "credential") {
            targets = {t.file("Library/Caches/com.example.a/credentials")};
        } else if (kind == "browserName") {
            category = C::browserCaches;
            targets = {t.folder("Library/Caches/Google/Chrome/Default/Other")};
        } else if (kind.startsWith("parentLink")) {
            if (kind == "parentLinkProtected")
                t.file(".ssh/a");
            const QString real = kind == "parentLinkProtected" ? t.home(".ssh")
                : kind == "parentLinkOutside"                  ? t.folder("Documents/real")
                                                               : t.folder("Library/Caches/com.example.real");
            QVERIFY(makeLink(real, caches + "/com.example.linked"));
            targets = {caches + "/com.example.linked/a"};
        } else if (kind == "targetLink") {
            QVERIFY(makeLink(t.home(".ssh"), caches + "/com.example.a/ssh"));
            targets = {caches + "/com.example.a/ssh"};
        } else if (kind == "inUse") {
            open = {folder + "/a"};
        } else if (kind == "inUseBelow") {
            targets = {folder};
            open = {folder + "/b"};
        } else if (kind == "inUseResolved") {
            const QString real = t.folder("Library/Caches/com.example.real");
            QVERIFY(makeLink(real, caches + "/com.example.linked"));
            targets = {caches + "/com.example.linked/a"};
            open = {real + "/a"};
        } else if (kind == "neighbour") {
            open = {folder + "/a2", folder + "-x/a"};
        } else if (kind == "missing") {
            targets << folder + "/gone";
        }
        const CleanupItem item = fileFinding(category, targets.first(), targets);
        const CleanupGuard::OpenFiles files = racesOpenList(open);
        const QString expected = guardVerdict(item, files);
        QCOMPARE(!expected.isEmpty(), refused);
        QCOMPARE(CleanupRunner::recheck(item, files).value_or(QString()), expected);
    }

    // A cache folder swapped for a link into ~/.ssh after the scan: the
    // re-check judges the folder where it really is and refuses the finding.
    void folderSwappedForALinkAfterTheScan()
    {
        RunTree t;
        t.set("cleanupDeletesPermanently", true);
        const QString folder = t.folder("Library/Caches/com.example.a");
        const QString key = t.file(".ssh/a");
        const CleanupItem item = fileFinding(C::caches, folder, {folder + "/a", folder + "/b"});
        QVERIFY(moveAside(folder, folder + ".old"));
        QVERIFY(makeLink(t.home(".ssh"), folder));
        const CleanupRunner::Report report = CleanupRunner::run({item}, false);
        QVERIFY(present(key));
        QCOMPARE(report.removedCount(), 0);
        QCOMPARE(report.skipped.size(), 1);
        QVERIFY2(report.skipped.first().reason.startsWith("Geschützter Ordner"), qPrintable(report.skipped.first().reason));
    }

    // A target swapped for a link to ~/.ssh: the link goes, never what it leads to.
    void targetSwappedForALinkAfterTheScan()
    {
        RunTree t;
        t.set("cleanupDeletesPermanently", true);
        const QString target = t.folder("Library/Caches/com.example.a/data");
        const QString key = t.file(".ssh/a");
        const CleanupItem item = fileFinding(C::caches, target);
        QVERIFY(QDir(target).removeRecursively());
        QVERIFY(makeLink(t.home(".ssh"), target));
        const CleanupRunner::Report report = CleanupRunner::run({item}, false);
        QCOMPARE(report.permanent, 1);
        QVERIFY(!present(target));
        QVERIFY(present(key));
        QVERIFY(present(t.home(".ssh")));
    }

    // Between the re-check and the removal: an item put in the target's place
    // stays, and so does a folder a link now leads to in place of the checked one.
    void swapsAfterTheRecheck_data()
    {
        QTest::addColumn<QString>("swap");
        QTest::newRow("target replaced") << "target";
        QTest::newRow("folder swapped for a link") << "folder";
        QTest::newRow("closed folder swapped for a link") << "closedFolder";
    }
    void swapsAfterTheRecheck()
    {
        QFETCH(QString, swap);
        RunTree t;
        const QString folder = t.folder("Library/Caches/com.example.a");
        const QString key = t.file(".ssh/a");
        QStringList targets{folder + "/a"};
        // Targets in more folders than stay open: the first one's folder is
        // closed by the time it is removed, and must be found again.
        for (int i = 0; swap == "closedFolder" && i < 80; ++i)
            targets << t.folder(QStringLiteral("Library/Caches/com.example.b/%1").arg(i)) + "/a";
        const CleanupItem item = fileFinding(C::caches, folder, targets);
        const CleanupGuard::OpenFiles files = racesOpenList({});
        const CleanupRunner::Steps::RunFacts facts(files);
        CleanupRunner::Steps::Checked checked;
        QCOMPARE(CleanupRunner::Steps::recheck(item, facts, &checked), std::nullopt);
        if (swap == "target") {
            const QString other = t.file("Library/Caches/com.example.a/a.new");
            QVERIFY(moveAside(other, folder + "/a"));
        } else {
            QVERIFY(moveAside(folder, folder + ".old"));
            QVERIFY(makeLink(t.home(".ssh"), folder));
        }
        const CleanupRunner::Steps::Removal removal = CleanupRunner::Steps::remove(item, checked, true);
        QVERIFY(present(key));
        if (swap == "target") {
            // The stand-in stays, refused.
            QVERIFY(removal.failure);
            QVERIFY2(removal.failure->contains("wurde inzwischen ersetzt"), qPrintable(*removal.failure));
            QVERIFY(present(folder + "/a"));
        } else if (swap == "folder") {
            // The checked item went, from the folder it was checked in.
            QVERIFY(!removal.failure);
            QVERIFY(!present(folder + ".old/a"));
            QVERIFY(present(folder + ".old/b"));
        } else {
            // Its folder cannot be found again where it was: it counts as
            // gone, the rest goes.
            QVERIFY(!removal.failure);
            QCOMPARE(removal.gone.first().kind, CleanupRunner::Steps::TargetResult::Kind::alreadyGone);
            QVERIFY(present(folder + ".old/a"));
            for (qsizetype i = 1; i < targets.size(); ++i)
                QVERIFY(!present(targets.at(i)));
        }
    }

    // An installer cleaned to the Trash while ~/Downloads is swapped for a
    // link to ~/Documents right at the move's step: the installer goes, the
    // document of the same name stays, and the report and the ledger name
    // what really went.
    void downloadsSwappedAtTheTrashMove()
    {
        RunTree t;
        const QString installer = t.tree.writeFile("/Users/tester/Downloads/Setup Tool.dmg", "installer");
        const QString document = t.tree.writeFile("/Users/tester/Documents/Setup Tool.dmg", "document");
        s_swapFrom = t.home("Downloads");
        s_swapTo = t.home("Documents");
        s_swapAt = installer;
        FileStep::setObserver(&swapAtMove);
        struct Reset
        {
            ~Reset() { FileStep::setObserver(nullptr); }
        } reset;
        const CleanupRunner::Report report = CleanupRunner::run({fileFinding(C::installers, installer)}, false);
        FileStep::setObserver(nullptr);
        QVERIFY(s_swapped);
        const QString inTrash = t.home(".Trash/Setup Tool.dmg");
        QFile d(document), m(inTrash);
        QVERIFY(d.open(QIODevice::ReadOnly));
        QCOMPARE(d.readAll(), QByteArray("document"));
        QVERIFY(m.open(QIODevice::ReadOnly));
        QCOMPARE(m.readAll(), QByteArray("installer"));
        QCOMPARE(report.trashed, 1);
        QCOMPARE(TrashLedger().recentPaths(), QSet<QString>{inTrash});
    }

    // The bytes the one walk counts are what the size walk measured before:
    // nested folders, a long link, a file with two names inside and one with
    // a name outside.
    void freedBytesMatchTheSizeBefore()
    {
        RunTree t;
        t.set("cleanupDeletesPermanently", true);
        const QString top = t.folder("Library/Caches/com.example.a/data");
        t.tree.writeFile("/Users/tester/Library/Caches/com.example.a/data/deep/er/big", QByteArray(100000, 'x'));
        const QString twice = t.tree.writeFile("/Users/tester/Library/Caches/com.example.a/data/deep/twice",
                                               QByteArray(20000, 't'));
        QVERIFY(::link(QFile::encodeName(twice).constData(), QFile::encodeName(top + "/twice-again").constData()) == 0);
        const QString shared = t.tree.writeFile("/Users/tester/Library/Caches/com.example.a/data/shared",
                                                QByteArray(30000, 's'));
        QVERIFY(::link(QFile::encodeName(shared).constData(), QFile::encodeName(t.home("Documents-shared")).constData()) == 0);
        QVERIFY(makeLink(QString(300, 'l'), top + "/long-link"));
        const CleanupItem item = fileFinding(C::caches, top);
        const qint64 stays = DiskSize::of(shared);
        QVERIFY(item.size > 150000);
        const CleanupRunner::Report report = CleanupRunner::run({item}, false);
        QVERIFY(report.skipped.isEmpty());
        QVERIFY(!present(top));
        // The file with a name outside frees nothing: its data stays.
        QCOMPARE(report.freed, item.size - stays);
        QCOMPARE(report.freedNow, item.size - stays);
    }

    // The threads of one deletion count as the size walk measures: folders
    // spread over them, one file with names in two of them and one with a
    // name outside, targets side by side and one inside another (taken in
    // order: the inner one had already gone with the outer one).
    void spreadDeletionCountsAsTheSizeWalk_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::newRow("side by side") << false;
        QTest::newRow("one inside another") << true;
    }
    void spreadDeletionCountsAsTheSizeWalk()
    {
        QFETCH(bool, nested);
        RunTree t;
        t.set("cleanupDeletesPermanently", true);
        QStringList targets;
        for (int i = 0; i < 6; ++i) {
            const QString top = QStringLiteral("Library/Caches/com.example.a/t%1").arg(i);
            for (int j = 0; j < 12; ++j)
                t.tree.writeFile(QStringLiteral("/Users/tester/%1/d%2/e/f").arg(top).arg(j), QByteArray(8192 * (j + 1), 'x'));
            targets << t.home(top);
        }
        const QString first = t.home("Library/Caches/com.example.a/t0/d0/e/f");
        QVERIFY(::link(QFile::encodeName(first).constData(),
                       QFile::encodeName(t.home("Library/Caches/com.example.a/t0/d11/again")).constData()) == 0);
        QVERIFY(::link(QFile::encodeName(t.home("Library/Caches/com.example.a/t1/d3/e/f")).constData(),
                       QFile::encodeName(t.home("Documents-shared")).constData()) == 0);
        const qint64 stays = DiskSize::of(t.home("Documents-shared"));
        const qint64 inner = DiskSize::of(t.home("Library/Caches/com.example.a/t2/d5"));
        if (nested)
            targets << t.home("Library/Caches/com.example.a/t2/d5");
        const CleanupItem item = fileFinding(C::caches, t.home("Library/Caches/com.example.a"), targets);
        const CleanupRunner::Report report = CleanupRunner::run({item}, false);
        QVERIFY(report.skipped.isEmpty());
        for (const QString &target : targets)
            QVERIFY(!present(target));
        // The size of the finding counts the inner target twice; the file
        // with a name outside frees nothing.
        QCOMPARE(report.freed, item.size - (nested ? inner : 0) - stays);
        // Every target is logged before the deletion starts, the inner one too
        // (it went with the outer one).
        QStringList logged;
        for (const QString &line : t.lastRun())
            logged << line.mid(11);
        QCOMPARE(logged, targets);
    }

    // A folder inside a target swapped for a link out of the tree, again and
    // again while its targets are deleted on several threads: whatever the
    // timing, nothing outside goes, a target that met the swap says so, and
    // the other targets go all the same.
    void spreadDeletionRacingASwappedFolder()
    {
        RunTree t;
        const QString victim = t.tree.path("/outside/victim");
        for (const char *name : {"a", "b", "deeper/c", "deeper/d"})
            t.tree.writeFile(QStringLiteral("/outside/victim/") + name, "keep");
        const QMap<QString, QByteArray> outsideBefore = contentsBelow(t.tree.path("/outside"));
        const QString caches = t.home("Library/Caches/com.example.race");
        std::atomic<int> swaps{0};
        QStringList unexpected;
        for (int round = 0; round < 200 || (swaps.load() < 2 && round < 5000); ++round) {
            QStringList targets;
            for (int i = 0; i < 6; ++i) {
                for (const char *name : {"a", "b", "deeper/c", "deeper/d", "deeper/e/f"})
                    t.tree.writeFile(QStringLiteral("/Users/tester/Library/Caches/com.example.race/t%1/x/%2").arg(i).arg(name), "x");
                targets << caches + QStringLiteral("/t%1").arg(i);
            }
            QVERIFY(makeLink(victim, caches + "/t0/xl"));
            const CleanupItem item = fileFinding(C::caches, caches, targets);
            const CleanupGuard::OpenFiles files = racesOpenList({});
            const CleanupRunner::Steps::RunFacts facts(files);
            CleanupRunner::Steps::Checked checked;
            QCOMPARE(CleanupRunner::Steps::recheck(item, facts, &checked), std::nullopt);

            const int raceFd = ::open(QFile::encodeName(caches + "/t0").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(raceFd >= 0);
            std::atomic<bool> stop{false};
            std::thread swapper([&] {
                while (!stop.load()) {
                    if (::renameat2(raceFd, "x", raceFd, "xl", RENAME_EXCHANGE) == 0)
                        swaps.fetch_add(1);
                }
            });
            const CleanupRunner::Steps::Removal removal = CleanupRunner::Steps::remove(item, checked, true);
            stop.store(true);
            swapper.join();
            ::close(raceFd);

            if (removal.failure && *removal.failure != QStringLiteral("„%1“ ließ sich nicht löschen.").arg(Paths::macPath(targets.first())))
                unexpected << *removal.failure;
            for (qsizetype i = 1; i < targets.size(); ++i) {
                if (present(targets.at(i)))
                    unexpected << QStringLiteral("stayed: ") + targets.at(i);
            }
            if (!unexpected.isEmpty())
                break;
            QVERIFY(!present(targets.first()) || removal.failure);
            QVERIFY(QDir(caches).removeRecursively() || !present(caches));
        }
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
        QCOMPARE(contentsBelow(t.tree.path("/outside")), outsideBefore);
        QVERIFY(swaps.load() >= 2);
    }

    // A finding of many targets under a low descriptor limit (a Mac allows a
    // process 256 by default): each target's hold on its folder ends with it.
    void manyTargetsUnderALowDescriptorLimit()
    {
        RunTree t;
        t.set("cleanupDeletesPermanently", true);
        QStringList targets;
        for (int i = 0; i < 300; ++i)
            targets << t.tree.writeFile(QStringLiteral("/Users/tester/Library/Logs/com.example.a/%1.log").arg(i), "log");
        for (int i = 0; i < 40; ++i)
            targets << t.folder(QStringLiteral("Library/Logs/com.example.a/d%1/e").arg(i));
        const CleanupItem item = fileFinding(C::logs, t.home("Library/Logs/com.example.a"), targets);
        struct rlimit before{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &before) == 0);
        struct rlimit low = before;
        low.rlim_cur = 128;
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &low) == 0);
        const CleanupRunner::Report report = CleanupRunner::run({item}, false);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &before) == 0);
        QVERIFY2(report.skipped.isEmpty(), qPrintable(report.skipped.value(0).reason));
        QCOMPARE(report.freed, item.size);
        for (const QString &target : targets)
            QVERIFY(!present(target));
    }
};

QTEST_GUILESS_MAIN(TestCleanRaces)
#include "tst_clean_races.moc"
