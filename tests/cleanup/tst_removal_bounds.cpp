// What a removal may touch, and what its report says: a volume mounted
// inside a target stays, so does what changed after the scan (also when a
// move to the Trash is emptied at the end of the run), a finding of which
// part went is reported as partly cleaned by target, vanished targets count
// nothing, and only a file whose last name went counts as freed.
#include "cleanup/RunnerTestSupport.h"
#include "cleanup/ScannerTestSupport.h"

#include "CleanupPrefs.h"
#include "CleanupRunner.h"
#include "CleanupTimeouts.h"
#include "DisplayText.h"
#include "FileAge.h"
#include "FileStep.h"
#include "MountCases.h"
#include "OldKernel.h"
#include "OtherUser.h"
#include "Paths.h"
#include "TestFolder.h"
#include "TmpfsMount.h"
#include "Trash.h"
#include "TrashLedger.h"
#include "VolumeBounds.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using C = CleanupCategory;

struct Bounds
{
    // Content and status as a write at `when` leaves them (never through a link).
    static bool stamp(const QString &path, const QDateTime &when)
    {
        const timespec t{time_t(when.toSecsSinceEpoch()), long(when.time().msec()) * 1000000};
        const timespec times[2] = {t, t};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    }
    static qint64 allocated(const QString &path)
    {
        struct stat st{};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
    }
    static bool link(const QString &from, const QString &to)
    {
        return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    }
    // A file of `content` at `path` (folders made); its path.
    static QString write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return {};
        return path;
    }
    static QString changed() { return QStringLiteral("Hat sich seit dem Suchen geändert – bitte erneut prüfen."); }
    static QString line(const QString &tag, const QString &text)
    {
        return tag.leftJustified(10, QLatin1Char(' ')) + QLatin1Char(' ') + DisplayText::oneLine(text);
    }
};

} // namespace

class TestRemovalBounds : public QObject
{
    Q_OBJECT

    enum class Route { cache, trashEntry, downloadMoved, downloadEmptied, temporary };

    // The mount the emptying step meets: made by the file-step observer
    // right before the run deletes its own Trash move.
    static inline std::unique_ptr<MountCase> s_lateMount;
    static inline int s_lateKind = 0;
    static inline QString s_lateAt, s_lateBase;
    static void mountBeforeEmptying(const char *what, const QString &path)
    {
        if (!s_lateMount && qstrcmp(what, "delete") == 0 && path == s_lateAt)
            s_lateMount = std::make_unique<MountCase>(s_lateKind, s_lateAt, s_lateBase);
    }

    static VolumeBounds::Verdict verdictOf(const MountCase &m)
    {
        return m.isBind() ? VolumeBounds::Verdict::mountRoot : VolumeBounds::Verdict::otherDevice;
    }
    static QString kept(VolumeBounds::Verdict verdict, const QString &path)
    {
        return VolumeBounds::keptText(verdict, Paths::macPath(path), S_IFDIR);
    }

    void mountStays(Route route)
    {
        QFETCH(int, mountCase);
        RunTree t;
        QString target;
        C category = C::caches;
        switch (route) {
        case Route::cache:
            target = t.home("Library/Caches/com.spotify.client");
            break;
        case Route::trashEntry:
            target = t.home(".Trash/Alte Fotos ä");
            category = C::trash;
            break;
        case Route::downloadMoved:
        case Route::downloadEmptied:
            target = t.home("Downloads/Film ü.crdownload");
            category = C::abortedDownloads;
            break;
        case Route::temporary:
            target = t.temporary() + "/Sitzung ä b";
            category = C::temporary;
            break;
        }
        const QString own = Bounds::write(target + "/alt 1.bin", QByteArray(8192, 'a'));
        const qint64 ownBytes = Bounds::allocated(own);
        const QString inTrash = t.home(".Trash/" + QFileInfo(target).fileName());

        std::unique_ptr<MountCase> early;
        if (route != Route::downloadEmptied) {
            early = std::make_unique<MountCase>(mountCase, target, t.tree.root());
            QUORVEL_SKIP_WITHOUT(*early);
        } else {
            // Skips where mounting is refused, before the run.
            MountCase probe(mountCase, t.tree.path("/Probe"), t.tree.root());
            QUORVEL_SKIP_WITHOUT(probe);
        }
        const bool onTarget = early && early->onTarget();
        // Old enough for the scanners that ask, the mount's own times untouched.
        if (!onTarget) {
            QVERIFY(FileAge::set(own, 10 * FileAge::day));
            QVERIFY(FileAge::set(target, 10 * FileAge::day));
        }

        // What the scanner offers: never what the mount shows.
        CleanupItem item;
        const CleanupScanner::Context context = scanContext();
        switch (route) {
        case Route::cache: {
            const QList<CleanupItem> found = CleanupScanner::Scanners::caches(context);
            const CleanupItem *f = findingAt(found, target);
            if (onTarget) {
                QVERIFY(!f);
            } else {
                QVERIFY(f);
                QCOMPARE(f->size, ownBytes);
                QCOMPARE(QSet<QString>(f->targets.cbegin(), f->targets.cend()),
                         (QSet<QString>{own, early->mountPoint()}));
                item = *f;
            }
            break;
        }
        case Route::trashEntry: {
            const QList<CleanupItem> found = CleanupScanner::Scanners::trash(context);
            QCOMPARE(found.size(), 1);
            QCOMPARE(found.first().targets, QStringList{target});
            QCOMPARE(found.first().size, onTarget ? 0 : ownBytes);
            item = found.first();
            break;
        }
        case Route::downloadMoved:
        case Route::downloadEmptied: {
            const QList<CleanupItem> found = CleanupScanner::Scanners::abortedDownloads(context);
            if (onTarget) {
                QVERIFY(found.isEmpty());
            } else {
                QCOMPARE(found.size(), 1);
                QCOMPARE(found.first().size, ownBytes);
                item = found.first();
            }
            break;
        }
        case Route::temporary: {
            const QList<CleanupItem> found = CleanupScanner::Scanners::temporary(context);
            if (onTarget) {
                QVERIFY(found.isEmpty());
            } else {
                QCOMPARE(found.size(), 1);
                QCOMPARE(found.first().targets, QStringList{target});
                QCOMPARE(found.first().size, ownBytes);
                item = found.first();
            }
            break;
        }
        }
        if (item.url.isEmpty()) {
            // Not offered: the run is handed a finding made before the
            // mount appeared.
            if (route == Route::cache)
                item = fileFinding(category, target, QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
            else if (route == Route::temporary)
                item = fileFinding(category, t.temporary(), {target});
            else
                item = fileFinding(category, target);
            for (QString &p : item.targets)
                if (!p.startsWith('/'))
                    p = target + '/' + p;
        }
        item.scanned = QDateTime::currentDateTime();

        if (route == Route::downloadEmptied) {
            s_lateKind = mountCase;
            s_lateAt = inTrash;
            s_lateBase = t.tree.root();
            FileStep::setObserver(&mountBeforeEmptying);
        }
        struct Reset
        {
            ~Reset()
            {
                FileStep::setObserver(nullptr);
                s_lateMount.reset();
            }
        } reset;
        const CleanupRunner::Report report = CleanupRunner::run({item}, true);
        FileStep::setObserver(nullptr);

        QVERIFY(report.emptiedTrash.isEmpty());
        QCOMPARE(report.removedCount(), 0);
        const QStringList log = t.lastRun();
        if (route == Route::downloadEmptied) {
            // Moved whole; the emptying met the mount and kept it.
            QVERIFY(s_lateMount && s_lateMount->mounted());
            QVERIFY(s_lateMount->untouched());
            QVERIFY(!present(target));
            QVERIFY(!present(inTrash + "/alt 1.bin"));
            const QString reason = s_lateMount->onTarget()
                ? kept(VolumeBounds::Verdict::mountRoot, inTrash)
                : kept(verdictOf(*s_lateMount), s_lateMount->mountPoint());
            QVERIFY(report.skipped.isEmpty());
            QCOMPARE(report.partial, (QList<CleanupRunner::Partial>{{item.title, {{inTrash, reason}}}}));
            // Counted as moved; freed from the disk only what the emptying took.
            QCOMPARE(report.freed, ownBytes);
            QCOMPARE(report.freedNow, s_lateMount->onTarget() ? 0 : ownBytes);
            QCOMPARE(log.last(), "BLEIBT IM PAPIERKORB " + DisplayText::oneLine(inTrash + ": " + reason));
            QVERIFY(TrashLedger().recentPaths().contains(inTrash));
            return;
        }
        const MountCase &m = *early;
        QVERIFY(m.untouched());
        if (route == Route::downloadMoved) {
            // A folder holding a mount, or one itself, is not moved: the
            // mount would go into the Trash with it.
            QVERIFY(present(own) || onTarget);
            QVERIFY(!present(inTrash));
            const QString reason = onTarget ? kept(verdictOf(m), target)
                                            : VolumeBounds::keptForMountText(Paths::macPath(target),
                                                                             Paths::macPath(m.mountPoint()));
            QCOMPARE(report.skipped, (QList<CleanupRunner::Skipped>{{item.title, reason}}));
            QVERIFY(report.partial.isEmpty());
            QCOMPARE(report.freed, 0);
            QVERIFY(TrashLedger().recentPaths().isEmpty());
            QCOMPARE(log, (QStringList{Bounds::line("BLEIBT", target + ": " + reason),
                                       "AUSGELASSEN " + DisplayText::oneLine(item.title + ": " + reason)}));
            return;
        }
        if (onTarget) {
            // Nothing of it goes, and nothing counts.
            const QString reason = kept(verdictOf(m), target);
            QCOMPARE(report.skipped, (QList<CleanupRunner::Skipped>{{item.title, reason}}));
            QVERIFY(report.partial.isEmpty());
            QCOMPARE(report.freed, 0);
            QCOMPARE(report.freedNow, 0);
            return;
        }
        // The rest of the target went; what holds the mount stays, named.
        QVERIFY(!present(own));
        const QString reason = kept(verdictOf(m), m.mountPoint());
        const QString stays = route == Route::cache ? m.mountPoint() : target;
        QVERIFY(report.skipped.isEmpty());
        QCOMPARE(report.partial, (QList<CleanupRunner::Partial>{{item.title, {{stays, reason}}}}));
        QCOMPARE(report.freed, ownBytes);
        QCOMPARE(report.freedNow, route == Route::trashEntry ? 0 : ownBytes);
        QCOMPARE(log.last(), Bounds::line("BLEIBT", stays + ": " + reason));
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }
    void init() { CleanupTimeouts::setScale(0.05); }
    void cleanup() { CleanupTimeouts::setScale(1); }

    // The one table of mounts against every way a cleanup target goes: a
    // cache deleted for good, a Trash entry emptied, an aborted download
    // moved to the Trash, one emptied from it at the end of the run (the
    // mount made right before that step), and the per-user temporary
    // folder; each found by its scanner where the scanner offers it. In
    // every cell what the mount shows is untouched, the scanners' sizes
    // leave it out, the report names the target (or the mount inside it) as
    // kept with the reason, and only what really went counts.
    void cacheKeepsMounts_data() { MountCase::addRows(); }
    void cacheKeepsMounts() { mountStays(Route::cache); }
    void trashEntryKeepsMounts_data() { MountCase::addRows(); }
    void trashEntryKeepsMounts() { mountStays(Route::trashEntry); }
    void downloadMoveKeepsMounts_data() { MountCase::addRows(); }
    void downloadMoveKeepsMounts() { mountStays(Route::downloadMoved); }
    void downloadEmptyingKeepsMounts_data() { MountCase::addRows(); }
    void downloadEmptyingKeepsMounts() { mountStays(Route::downloadEmptied); }
    void temporaryKeepsMounts_data() { MountCase::addRows(); }
    void temporaryKeepsMounts() { mountStays(Route::temporary); }

    // A kernel without the mount-root bit: the cleanup's removal keeps a bind
    // mount inside a cache and a cache that is one, by whichever way the
    // kernel still answers; where none does, the cache stays whole, said so.
    void oldKernelKeepsBindMounts_data()
    {
        OldKernel::addColumn();
        QTest::addColumn<int>("mountCase");
        for (const OldKernel::Way way : OldKernel::all) {
            QTest::newRow(qPrintable(QStringLiteral("%1, bind inside").arg(OldKernel::name(way))))
                << int(way) << int(MountCase::bindInside);
            QTest::newRow(qPrintable(QStringLiteral("%1, bind on target").arg(OldKernel::name(way))))
                << int(way) << int(MountCase::bindOnTarget);
        }
    }
    void oldKernelKeepsBindMounts()
    {
        QFETCH(int, kernel);
        QFETCH(int, mountCase);
        RunTree t;
        const QString target = t.home("Library/Caches/com.spotify.client");
        const QString own = Bounds::write(target + "/alt 1.bin", QByteArray(8192, 'a'));
        MountCase m(mountCase, target, t.tree.root());
        QUORVEL_SKIP_WITHOUT(m);
        if (!m.onTarget()) {
            QVERIFY(FileAge::set(own, 10 * FileAge::day));
            QVERIFY(FileAge::set(target, 10 * FileAge::day));
        }
        CleanupItem item = fileFinding(C::caches, target);
        item.scanned = QDateTime::currentDateTime();

        if (const QString why = OldKernel::missing(kernel, target); !why.isEmpty())
            QSKIP(qPrintable(why));
        const OldKernel k(kernel);
        const CleanupRunner::Report report = CleanupRunner::run({item}, false);
        QVERIFY(m.untouched());
        QCOMPARE(report.removedCount(), 0);
        if (m.onTarget() || !k.answers()) {
            const VolumeBounds::Verdict why = m.onTarget() ? k.boundVerdict() : VolumeBounds::Verdict::cannotTell;
            QVERIFY(m.onTarget() || present(own));
            QCOMPARE(report.skipped, (QList<CleanupRunner::Skipped>{{item.title, kept(why, target)}}));
            QCOMPARE(report.freed, 0);
        } else {
            QVERIFY(!present(own));
            QVERIFY(report.skipped.isEmpty());
            QCOMPARE(report.partial, (QList<CleanupRunner::Partial>{
                                         {item.title, {{target, kept(VolumeBounds::Verdict::mountRoot, m.mountPoint())}}}}));
        }
    }

    // An installer cleaned to the Trash of a volume mounted outside
    // /Volumes (~/Downloads a volume of its own) is found there again by
    // the Trash scan, as the app's own recent move.
    void trashOfAVolumeOutsideVolumesIsScanned()
    {
        RunTree t;
        const QString downloads = t.home("Downloads");
        TmpfsMount mount(downloads);
        QUORVEL_SKIP_WITHOUT(mount);
        const QString installer = Bounds::write(downloads + "/Setup Tool ä.pkg", QByteArray(4096, 'i'));
        const CleanupRunner::Report report = CleanupRunner::run({fileFinding(C::installers, installer)}, false);
        QCOMPARE(report.trashed, 1);
        const QString volumeTrash = Trash::volumeTrash(downloads);
        const QString moved = volumeTrash + "/Setup Tool ä.pkg";
        QVERIFY(present(moved));
        const QList<CleanupItem> found = CleanupScanner::Scanners::trash(scanContext());
        const CleanupItem *own = findingAt(found, volumeTrash);
        QVERIFY(own);
        QCOMPARE(own->title, QStringLiteral("Gerade von Quorvel in den Papierkorb gelegt"));
        QCOMPARE(own->targets, QStringList{moved});
    }

    // The logs scanner offers single files: none of them from a volume
    // mounted inside a log folder.
    void logsOnAMountedVolumeAreNotOffered()
    {
        RunTree t;
        const QString folder = t.home("Library/Logs/Jäger Tool");
        const QString own = Bounds::write(folder + "/alt 1.log", "alt");
        TmpfsMount mount(folder + "/Fremd ä");
        QUORVEL_SKIP_WITHOUT(mount);
        QVERIFY(!Bounds::write(mount.folder() + "/fremd.log", "fremd").isEmpty());
        QVERIFY(FileAge::setTree(folder, 30 * FileAge::day));
        const QList<CleanupItem> found = CleanupScanner::Scanners::logs(scanContext());
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().paths(), QStringList{own});
    }

    // What changed inside an aborted download after the scan (the folder's
    // own time unchanged) stays when the run empties its Trash move at the
    // end: a file rewritten in place, a new file and a link in a subfolder.
    void changedInsideAMovedDownloadStays_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("file rewritten in place") << "rewritten";
        QTest::newRow("new file and link in a subfolder") << "planted";
        QTest::newRow("nothing changed") << "none";
    }
    void changedInsideAMovedDownloadStays()
    {
        QFETCH(QString, change);
        RunTree t;
        const QString download = t.folder("Downloads/Großer Film ä.mp4.crdownload");
        Bounds::write(download + "/Teil 2/alt.bin", QByteArray(4096, 'x'));
        CleanupItem item = fileFinding(C::abortedDownloads, download);
        item.scanned = QDateTime::currentDateTime();
        const QDateTime later = item.scanned->addSecs(1);
        const QString inTrash = t.home(".Trash/Großer Film ä.mp4.crdownload");
        QStringList staying;
        if (change == QLatin1String("rewritten")) {
            QFile f(download + "/a");
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.write("neu") == 3);
            f.close();
            QVERIFY(Bounds::stamp(download + "/a", later));
            staying << inTrash + "/a";
        } else if (change == QLatin1String("planted")) {
            const QString fresh = Bounds::write(download + "/Teil 2/neu.bin", "neu");
            const QString link = download + "/Teil 2/Verweis";
            QVERIFY(::symlink(QFile::encodeName(t.home("Documents")).constData(), QFile::encodeName(link).constData()) == 0);
            QVERIFY(Bounds::stamp(fresh, later));
            QVERIFY(Bounds::stamp(link, later));
            staying << inTrash + "/Teil 2/neu.bin" << inTrash + "/Teil 2/Verweis";
        }
        const CleanupRunner::Report report = CleanupRunner::run({item}, true);
        QVERIFY(!present(download));
        for (const QString &p : std::as_const(staying))
            QVERIFY2(present(p), qPrintable(p));
        QVERIFY(present(t.home("Documents")));
        if (staying.isEmpty()) {
            QVERIFY(!present(inTrash));
            QCOMPARE(report.permanent, 1);
            QCOMPARE(report.freedNow, item.size);
            QVERIFY(report.partial.isEmpty());
            QVERIFY(!TrashLedger().recentPaths().contains(inTrash));
            return;
        }
        QCOMPARE(report.removedCount(), 0);
        QVERIFY(report.skipped.isEmpty());
        QCOMPARE(report.partial, (QList<CleanupRunner::Partial>{{item.title, {{inTrash, Bounds::changed()}}}}));
        QCOMPARE(t.lastRun().last(), "BLEIBT IM PAPIERKORB " + DisplayText::oneLine(inTrash + ": " + Bounds::changed()));
        // Still in the Trash, and still recorded there (it can be put back).
        QVERIFY(TrashLedger().recentPaths().contains(inTrash));
    }

    // A download of two parts, one that cannot be moved and one changed
    // inside after the scan: both are named as kept, the failed one where it
    // was and the changed one in the Trash.
    void failedAndChangedPartsAreBothNamed()
    {
        RunTree t;
        const QString download = t.folder("Downloads/Zwei Teile ö.crdownload");
        const QString changing = download + "/Teil 1", stuck = download + "/Teil 2";
        Bounds::write(changing + "/alt.bin", QByteArray(4096, 'x'));
        Bounds::write(changing + "/Unter/alt.bin", QByteArray(4096, 'x'));
        Bounds::write(stuck, QByteArray(4096, 'y'));
        if (!t.lock(stuck))
            QSKIP("this file system keeps no immutable flag (chattr failed)");
        CleanupItem item = fileFinding(C::abortedDownloads, download, {changing, stuck});
        item.scanned = QDateTime::currentDateTime();
        // Below the part, which itself stays as scanned.
        const QString fresh = Bounds::write(changing + "/Unter/neu.bin", "neu");
        QVERIFY(Bounds::stamp(fresh, item.scanned->addSecs(1)));
        QVERIFY(Bounds::stamp(changing + "/Unter", item.scanned->addSecs(1)));

        const CleanupRunner::Report report = CleanupRunner::run({item}, true);
        const QString inTrash = t.home(".Trash/Teil 1");
        QVERIFY(present(stuck));
        QVERIFY(present(inTrash + "/Unter/neu.bin"));
        QVERIFY(!present(inTrash + "/alt.bin"));
        QCOMPARE(report.removedCount(), 0);
        QVERIFY(report.skipped.isEmpty());
        const QString failed = "„" + Paths::macPath(stuck) + "“ ließ sich nicht in den Papierkorb legen.";
        QCOMPARE(report.partial,
                 (QList<CleanupRunner::Partial>{{item.title, {{stuck, failed}, {inTrash, Bounds::changed()}}}}));
    }

    // Five Trash entries, one file inside one changed after the scan: four
    // entries and the unchanged file go; the changed entry stays, is not
    // counted as emptied and keeps its ledger key.
    void partlyEmptiedTrashIsReportedByTarget()
    {
        RunTree t;
        QStringList entries;
        for (const QString &name : {QStringLiteral("Brief ä 1.txt"), QStringLiteral("Notiz Ü.md"),
                                    QStringLiteral("Rechnung ß.pdf"), QStringLiteral("Liste\tneu.csv")})
            entries << t.tree.writeFile("/Users/tester/.Trash/" + name, QByteArray(4096, 'e'));
        const QString album = t.folder(".Trash/Alte Bilder ö");
        entries << album;
        TrashLedger().record(entries);
        QList<CleanupRunner::TrashEntry> expected;
        for (qsizetype i = 0; i < 4; ++i)
            expected << CleanupRunner::TrashEntry{TrashLedger::standardized(entries.at(i)), Bounds::allocated(entries.at(i))};
        CleanupItem item = fileFinding(C::trash, t.home(".Trash"), entries);
        item.title = QStringLiteral("Papierkorb");
        item.scanned = QDateTime::currentDateTime();
        {
            QFile f(album + "/b");
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write("x");
        }
        QVERIFY(Bounds::stamp(album + "/b", item.scanned->addSecs(1)));

        const CleanupRunner::Report report = CleanupRunner::run({item}, true);
        for (qsizetype i = 0; i < 4; ++i)
            QVERIFY(!present(entries.at(i)));
        QVERIFY(!present(album + "/a"));
        QVERIFY(present(album + "/b"));
        QVERIFY(report.skipped.isEmpty());
        QCOMPARE(report.partial, (QList<CleanupRunner::Partial>{{item.title, {{album, Bounds::changed()}}}}));
        QCOMPARE(report.emptiedTrash, expected);
        QCOMPARE(report.freedNow, 0);
        QCOMPARE(report.removedCount(), 0);
        QStringList log;
        for (const QString &e : std::as_const(entries))
            log << Bounds::line("GELEERT", e);
        log << Bounds::line("BLEIBT", album + ": " + Bounds::changed());
        QCOMPARE(t.lastRun(), log);
        const QSet<QString> recorded = TrashLedger().recentPaths();
        QVERIFY(recorded.contains(album));
        for (qsizetype i = 0; i < 4; ++i)
            QVERIFY(!recorded.contains(entries.at(i)));
    }

    // A finding whose targets all vanished since the scan counts nothing and
    // logs nothing, deleted or moved.
    void vanishedFindingCountsNothing_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("where");
        QTest::newRow("deleted for good") << int(C::caches) << "Library/Caches/com.example.weg ä";
        QTest::newRow("moved to the Trash") << int(C::installers) << "Downloads/Setup ö";
    }
    void vanishedFindingCountsNothing()
    {
        QFETCH(int, category);
        QFETCH(QString, where);
        RunTree t;
        const QString folder = t.folder(where);
        const CleanupItem item = fileFinding(C(category), folder, {folder + "/a", folder + "/b"});
        QVERIFY(QDir(folder).removeRecursively());
        const CleanupRunner::Report report = CleanupRunner::run({item}, true);
        QCOMPARE(report, CleanupRunner::Report{});
        QCOMPARE(t.lastRun(), QStringList());
    }

    // Only a file whose last name went frees its bytes: a cache file and a
    // Trash entry with a second name in ~/Documents free nothing, and the
    // data stays; a plain file beside the link frees its own.
    // A large old file on a disk of its own (a tmpfs holds the home), found
    // by the large-files scan and moved to the Trash by the run: the run
    // counts as freed what the disk gives back once the Trash is emptied. A
    // second name of another user's file is that user's, and a file with a
    // name outside the searched folders keeps its data there: neither is
    // offered, and neither counts as freed. A plain file of the user's is
    // the control.
    void largeFileFreesWhatTheDiskGivesBack_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("offered");
        QTest::newRow("the user's own, one name") << "plain" << true;
        QTest::newRow("another user's, a second name") << "foreign" << false;
        QTest::newRow("the user's own, a second name elsewhere") << "elsewhere" << false;
    }
    void largeFileFreesWhatTheDiskGivesBack()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, offered);
        RunTree t;
        const QByteArray home = QFile::encodeName(t.tree.home());
        if (::mount("quorvel-test-large", home.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=160m,mode=0755") != 0)
            QSKIP(qPrintable(QStringLiteral("mounting a tmpfs is refused here (%1); it needs root")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        const auto unmount = qScopeGuard([&] { ::umount2(home.constData(), MNT_DETACH); });
        for (const char *folder : {"Desktop", "Documents", "Downloads", "Movies", "Library/Preferences", ".Trash"})
            QVERIFY(QDir().mkpath(t.home(QLatin1String(folder))));
        t.set("helperPromptDismissed", true);
        t.set(CleanupPrefs::largeFileMBKey, 100);

        constexpr qint64 large = 100000000;
        const QString film = t.home("Movies/Urlaub – Kopie ä.mov");
        if (fixture == QLatin1String("plain")) {
            QVERIFY(!FileAge::allocate(film, large).isEmpty());
        } else {
            // The other name lies where the scan does not look.
            const QString first = FileAge::allocate(t.home("Library/Geteilt/Urlaub.mov"), large);
            QVERIFY(!first.isEmpty());
            if (fixture == QLatin1String("foreign"))
                QVERIFY(::chown(QFile::encodeName(first).constData(), 65533, 65533) == 0);
            QVERIFY(Bounds::link(first, film));
        }
        QVERIFY(FileAge::set(film, 400 * FileAge::day));

        const QList<CleanupItem> found = CleanupScanner::scan(C::largeFiles, scanContext());
        QCOMPARE(found.size(), offered ? 1 : 0);
        // Nor does the scanner itself offer it as a finding that frees something.
        for (const CleanupItem &item : CleanupScanner::Scanners::largeFiles(scanContext()))
            QVERIFY2(offered || item.size == 0 || !item.status.isSelectable(), qPrintable(item.url));

        // Run as a finding of an earlier scan would have it.
        const CleanupItem item = offered ? found.first() : fileFinding(C::largeFiles, film);
        QCOMPARE(item.url, film);
        struct statvfs before{};
        QCOMPARE(::statvfs(home.constData(), &before), 0);
        const CleanupRunner::Report report = CleanupRunner::run({item}, true);
        QVERIFY2(report.skipped.isEmpty(), qPrintable(report.skipped.isEmpty() ? QString() : report.skipped.first().reason));
        const QString inTrash = t.home(".Trash") + QLatin1Char('/') + QFileInfo(film).fileName();
        QVERIFY(present(inTrash));
        QVERIFY(QFile::remove(inTrash)); // the Trash emptied
        struct statvfs after{};
        QCOMPARE(::statvfs(home.constData(), &after), 0);
        const qint64 given = (qint64(after.f_bfree) - qint64(before.f_bfree)) * qint64(after.f_frsize);
        // The run's log and the ledger take a little room of the disk.
        QVERIFY2(qAbs(given - report.freed) < (1 << 20),
                 qPrintable(QStringLiteral("freed %1, the disk gave back %2").arg(report.freed).arg(given)));
        QCOMPARE(report.freed >= large, offered);
        QCOMPARE(report.freedNow, 0);
    }

    // The same as an ordinary user (nobody): a second name in the user's
    // Movies of a file that is another's (root's here, writable by all, so
    // that the system lets the user link it) is not offered, and a run that
    // is given it anyway counts nothing as freed.
    void largeFileOfAnotherUserAsAnOrdinaryUser()
    {
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        const QString tests = QCoreApplication::applicationDirPath() + QStringLiteral("/cleanup_tests");
        if (const auto closed = OtherUser::closedFolderOnWayTo(tests))
            QSKIP(qPrintable(QStringLiteral("the user nobody cannot reach %1: %2 is closed to other users").arg(tests, *closed)));
        QTemporaryDir base(TestFolder::defaultTemplate());
        QVERIFY(TestFolder::requireMade(base, "the other user's folder"));
        QVERIFY(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
        const QString temporary = base.filePath(QStringLiteral("tmp"));
        const QString runtime = base.filePath(QStringLiteral("runtime"));
        for (const QString &folder : {temporary, runtime})
            QVERIFY(QDir().mkpath(folder) && ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
        const QString theirs = FileAge::allocate(base.filePath(QStringLiteral("Fremd/Urlaub ä.mov")), 100000000);
        QVERIFY(!theirs.isEmpty());
        QVERIFY(::chmod(QFile::encodeName(theirs).constData(), 0666) == 0
                && ::chmod(QFile::encodeName(QFileInfo(theirs).absolutePath()).constData(), 0755) == 0);
        QVERIFY(FileAge::set(theirs, 400 * FileAge::day));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temporary);
        env.insert(QStringLiteral("HOME"), temporary);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QUORVEL_LARGE_THEIRS"), theirs);
        child.setProcessEnvironment(env);
        child.start(QStringLiteral("setpriv"),
                    OtherUser::asNobody(tests, {QStringLiteral("tst_removal_bounds"), QStringLiteral("largeFileChild")}));
        QVERIFY(child.waitForFinished(-1));
        const QByteArray output = child.readAllStandardOutput();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 (output + child.readAllStandardError()).constData());
        QVERIFY2(output.contains("\nOFFERED 0\n") && output.contains("\nFREED 0\n"), output.constData());
    }
    // Runs only as the child of largeFileOfAnotherUserAsAnOrdinaryUser.
    void largeFileChild()
    {
        const QString theirs = qEnvironmentVariable("QUORVEL_LARGE_THEIRS");
        if (theirs.isEmpty())
            QSKIP("runs as the child of largeFileOfAnotherUserAsAnOrdinaryUser");
        RunTree t;
        t.set(CleanupPrefs::largeFileMBKey, 100);
        const QString film = t.home("Movies/Urlaub – Kopie ä.mov");
        QVERIFY(QDir().mkpath(QFileInfo(film).absolutePath()));
        QVERIFY(Bounds::link(theirs, film));
        const QList<CleanupItem> found = CleanupScanner::scan(C::largeFiles, scanContext());
        const CleanupRunner::Report report = CleanupRunner::run({fileFinding(C::largeFiles, film)}, true);
        QVERIFY(present(t.home(".Trash") + QLatin1Char('/') + QFileInfo(film).fileName()));
        QFile out;
        QVERIFY(out.open(stdout, QIODevice::WriteOnly));
        out.write("\nOFFERED " + QByteArray::number(found.size()) + "\nFREED " + QByteArray::number(report.freed) + '\n');
        out.flush();
    }

    void hardLinkedFilesFreeNothing_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("folder");
        QTest::newRow("cache file") << int(C::caches) << "Library/Caches/com.example.Jäger/Kopie 1.bin" << false;
        QTest::newRow("trash entry") << int(C::trash) << ".Trash/Steuer.pdf" << false;
        QTest::newRow("cache folder") << int(C::caches) << "Library/Caches/com.example.Jäger/Daten ä" << true;
    }
    void hardLinkedFilesFreeNothing()
    {
        QFETCH(int, category);
        QFETCH(QString, where);
        QFETCH(bool, folder);
        RunTree t;
        const QString kept = t.tree.writeFile("/Users/tester/Documents/Steuer 2025 ä.pdf", QByteArray(8192, 's'));
        const QString target = t.home(where);
        const QString linked = folder ? target + "/Steuer.pdf" : target;
        QDir().mkpath(QFileInfo(linked).absolutePath());
        QVERIFY(Bounds::link(kept, linked));
        qint64 plain = 0;
        if (folder)
            plain = Bounds::allocated(Bounds::write(target + "/eigen.bin", QByteArray(4096, 'p')));
        const CleanupItem item = fileFinding(C(category), target);
        const CleanupRunner::Report report = CleanupRunner::run({item}, false);
        QVERIFY(!present(target));
        QFile f(kept);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray(8192, 's'));
        QCOMPARE(report.freed, plain);
        QCOMPARE(report.freedNow, C(category) == C::trash ? 0 : plain);
        if (C(category) == C::trash)
            QCOMPARE(report.emptiedTrash, (QList<CleanupRunner::TrashEntry>{{TrashLedger::standardized(target), 0}}));
        QCOMPARE(report.permanent, 1);
    }
};

QTEST_GUILESS_MAIN(TestRemovalBounds)
#include "tst_removal_bounds.moc"
