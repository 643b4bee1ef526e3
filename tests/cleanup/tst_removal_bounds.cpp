// What a removal may touch, and what its report says: a volume mounted
// inside a target stays, so does what changed after the scan (also when a
// move to the Trash is emptied at the end of the run), a finding of which
// part went is reported as partly cleaned by target, vanished targets count
// nothing, and only a file whose last name went counts as freed.
#include "cleanup/RunnerTestSupport.h"
#include "cleanup/ScannerTestSupport.h"

#include "CleanupRunner.h"
#include "CleanupTimeouts.h"
#include "DisplayText.h"
#include "FileAge.h"
#include "TmpfsMount.h"
#include "TrashLedger.h"

#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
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
    static QString otherVolume(const QString &path)
    {
        return QStringLiteral("„%1“ liegt auf einem anderen Volume und bleibt unberührt.").arg(path);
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

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }
    void init() { CleanupTimeouts::setScale(0.05); }
    void cleanup() { CleanupTimeouts::setScale(1); }

    // A second volume mounted inside a target is neither entered nor
    // removed, for every way a target goes: deleted for good, emptied from
    // the Trash, moved to the Trash and emptied at the end, and the per-user
    // temporary folder as its scanner offers it. The rest of the target goes;
    // the target stays and is reported kept, with the reason.
    void mountInsideStays_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("where");
        QTest::newRow("cache deleted for good") << int(C::caches) << "Library/Caches/com.example.Jäger Öl";
        QTest::newRow("trash entry emptied") << int(C::trash) << ".Trash/Alte Fotos ä";
        QTest::newRow("aborted download moved and emptied") << int(C::abortedDownloads) << "Downloads/Film ü.crdownload";
        QTest::newRow("temporary folder") << int(C::temporary) << "";
    }
    void mountInsideStays()
    {
        QFETCH(int, category);
        QFETCH(QString, where);
        RunTree t;
        const QString target = where.isEmpty() ? t.temporary() + "/Sitzung ä b" : t.home(where);
        Bounds::write(target + "/alt 1.bin", QByteArray(8192, 'a'));
        const QString outer = target + "/Äußeres";
        QDir().mkpath(outer);
        TmpfsMount mount(outer + "/inner");
        QUORVEL_SKIP_WITHOUT(mount);
        const QString foreign = mount.folder() + "/Fremd.txt";
        {
            QFile f(foreign);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(16384, 'f'));
        }
        const qint64 own = Bounds::allocated(target + "/alt 1.bin");
        CleanupItem item;
        if (C(category) == C::temporary) {
            QVERIFY(FileAge::setTree(target, 10 * FileAge::day));
            const QList<CleanupItem> found = CleanupScanner::Scanners::temporary(scanContext());
            QCOMPARE(found.size(), 1);
            item = found.first();
            QCOMPARE(item.targets, QStringList{target});
            // Its size counts this volume's files only.
            QCOMPARE(item.size, own + Bounds::allocated(outer));
        } else {
            item = fileFinding(C(category), target);
        }
        item.scanned = QDateTime::currentDateTime();

        const bool moved = C(category) == C::abortedDownloads;
        const QString stays = moved ? t.home(".Trash/" + QFileInfo(target).fileName()) : target;
        // A move takes the mount along: it is undone where it went.
        struct MovedMount
        {
            QString at;
            ~MovedMount()
            {
                if (!at.isEmpty())
                    ::umount2(QFile::encodeName(at).constData(), MNT_DETACH);
            }
        } movedMount{moved ? stays + "/Äußeres/inner" : QString()};

        const CleanupRunner::Report report = CleanupRunner::run({item}, true);
        QVERIFY(present(stays + "/Äußeres/inner/Fremd.txt"));
        QVERIFY(!present(stays + "/alt 1.bin"));
        const QString reason = Bounds::otherVolume(stays + "/Äußeres/inner");
        QVERIFY(report.skipped.isEmpty());
        QCOMPARE(report.partial, (QList<CleanupRunner::Partial>{{item.title, {{stays, reason}}}}));
        QCOMPARE(report.partialIds, QStringList{item.id()});
        QCOMPARE(report.removedCount(), 0);
        QCOMPARE(report.freed, own);
        QCOMPARE(report.freedNow, C(category) == C::trash ? 0 : own);
        QVERIFY(report.emptiedTrash.isEmpty());
        // The line written before the step is followed by one that names
        // the same target as kept.
        const QStringList log = t.lastRun();
        if (moved) {
            QCOMPARE(log, (QStringList{Bounds::line("PAPIERKORB", target), Bounds::line("GELEERT", stays),
                                       "BLEIBT IM PAPIERKORB " + DisplayText::oneLine(stays + ": " + reason)}));
            QVERIFY(TrashLedger().recentPaths().contains(stays));
        } else {
            QCOMPARE(log, (QStringList{Bounds::line(C(category) == C::trash ? "GELEERT" : "GELÖSCHT", target),
                                       Bounds::line("BLEIBT", target + ": " + reason)}));
        }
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

    // A volume mounted on the target itself stays whole.
    void mountedTargetStays()
    {
        RunTree t;
        const QString target = t.home("Library/Caches/com.example.Bündel");
        TmpfsMount mount(target);
        QUORVEL_SKIP_WITHOUT(mount);
        const QString foreign = target + "/Fremd.txt";
        QFile f(foreign);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        CleanupItem item = fileFinding(C::caches, target);
        const CleanupRunner::Report report = CleanupRunner::run({item}, false);
        QVERIFY(present(foreign));
        QCOMPARE(report.skipped, (QList<CleanupRunner::Skipped>{{item.title, Bounds::otherVolume(target)}}));
        QCOMPARE(report.removedCount(), 0);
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
        const QString failed = "„" + stuck + "“ ließ sich nicht in den Papierkorb legen.";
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
