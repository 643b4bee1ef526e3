// The cleanup screen's view model over the real cleanup model, scanners and
// removal run on a generated Mac home: it scans on appearance, the user picks
// the old logs, the confirmation says exactly what goes, the run removes them
// from the disk, writes "Bereinigen.log" and the report box tells what it did.
#include "CleanupCenter.h"
#include "CleanupPrefs.h"
#include "CleanupRunner.h"
#include "CleanupViewModel.h"
#include "Defaults.h"
#include "Format.h"
#include "FullDiskAccess.h"
#include "MacHome.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace tst_cleanup_machome {

bool present(const QString &path)
{
    // lstat looks at the entry itself and does not follow links, so a symbolic link whose target
    // is gone still counts as present. Any error counts as absent.
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace tst_cleanup_machome

using namespace tst_cleanup_machome;

class TestCleanupMacHome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanupTestCase()
    {
        QLocale::setDefault(QLocale::c());
        // Hands over an empty function in place of the one the tests install, so that their answer
        // does not outlive this class.
        FullDiskAccess::setOpenCheckForTesting({});
    }

    void scanSelectConfirmCleanReport()
    {
        MacTree tree;
        MacHome home(tree, {.seed = 3, .files = 600, .foreignOwners = false});
        QVERIFY2(home.generate(), qPrintable(home.error()));
        home.activate();
        Defaults::resetShared();
        // The guard also runs when a failing check returns early from the test. It is declared
        // before the center and the view model, so both are destroyed before the defaults are
        // reset.
        auto resetDefaults = qScopeGuard([] { Defaults::resetShared(); });
        CleanupPrefs::setEnabled({CleanupCategory::caches, CleanupCategory::logs, CleanupCategory::temporary});
        // Answers yes for every path, so the outcome does not depend on the access granted to the
        // process running the tests.
        FullDiskAccess::setOpenCheckForTesting([](const QString &) { return true; });

        CleanupCenter center(CleanupCenter::Services::standard(), Clock::system());
        // The view model works on the center by reference and is declared after it, so it is
        // destroyed first. Keep this order.
        CleanupViewModel vm(center);
        vm.appear();
        // No event loop runs between appear() and this check, so the scan has to be marked as
        // running before appear() returns.
        QVERIFY(center.isScanning());
        QTRY_VERIFY_WITH_TIMEOUT(center.lastScan() && !center.isScanning(), 120000);
        QVERIFY(vm.showsCategories());
        QVERIFY(vm.rows()->rowOf(QStringLiteral("logs")) >= 0);

        // Switching off comes before switching on, so nothing selected beforehand is mixed into
        // the logs. The loop below checks the category of every chosen item.
        vm.setAll(QString(), false);
        vm.setAll(QStringLiteral("logs"), true);
        const QList<CleanupItem> chosen = center.selectedItems();
        QVERIFY(!chosen.isEmpty());
        // Added up from the items themselves, this sum is the independent figure that the bar's
        // line and the confirmation are both compared with.
        qint64 sum = 0;
        for (const CleanupItem &item : chosen) {
            QCOMPARE(item.category, CleanupCategory::logs);
            QVERIFY2(present(item.url), qPrintable(item.url));
            sum += item.size;
        }
        QCOMPARE(vm.actionSubline(), Format::bytes(sum) + QStringLiteral(" endgültig"));

        // This only raises the request. Nothing may be removed until choose(0) further down
        // confirms it, and the message is checked in between.
        vm.clean();
        QVERIFY(vm.dialog()->request());
        QCOMPARE(vm.dialog()->request()->message(),
                 QStringLiteral("Endgültig löschen (%1): Protokolle. Diese Daten legen die Apps bei Bedarf neu an.\n\n"
                                "Unmittelbar vorher prüft Quorvel jeden Eintrag erneut – was inzwischen benutzt wird "
                                "oder sich geändert hat, bleibt unberührt.")
                     .arg(Format::bytes(sum)));
        vm.dialog()->request()->choose(0);
        QVERIFY(center.isCleaning());
        // The wait also covers the scan that follows the run, because the last loop of this test
        // reads the center's items and needs the renewed list.
        QTRY_VERIFY_WITH_TIMEOUT(center.report() && !center.isCleaning() && !center.isScanning(), 120000);

        // A copy, so the checks below keep working on one fixed result whatever the center does
        // afterwards.
        const CleanupRunner::Report report = *center.report();
        QVERIFY(vm.hasReport());
        // Every chosen item must end up either deleted or skipped. With 5 chosen and 1 skipped,
        // for example, permanent has to be 4.
        QCOMPARE(report.permanent + int(report.skipped.size()), int(chosen.size()));
        QVERIFY(report.permanent > 0);
        // Only the beginning is compared, because a list of skipped entries may follow these
        // figures.
        QVERIFY(vm.reportText().startsWith(Format::bytes(report.freed) + QStringLiteral(" freigegeben · %1 endgültig gelöscht.")
                                                                            .arg(report.permanent)));
        // A finding of old log files names its folder and removes the files in it.
        auto removed = [](const CleanupItem &item) {
            // One remaining path is enough for the item to count as not removed.
            for (const QString &path : item.paths())
                if (present(path))
                    return false;
            return true;
        };
        // Counts on the disk what the report claims, so a report that merely says the right number
        // does not pass.
        int gone = 0;
        for (const CleanupItem &item : chosen)
            gone += removed(item) ? 1 : 0;
        QCOMPARE(gone, report.permanent);

        QFile log(CleanupRunner::logFile());
        QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(CleanupRunner::logFile()));
        QVERIFY(CleanupRunner::logFile().endsWith(QStringLiteral("/Library/Logs/Quorvel/Bereinigen.log")));
        // The log has to lie in the generated home, not in that of the user running the tests.
        QVERIFY(CleanupRunner::logFile().startsWith(tree.home()));
        const QString written = QString::fromUtf8(log.readAll());
        for (const CleanupItem &item : chosen) {
            // Skipped items are passed over here, so the test demands a log entry only for what is
            // really gone from the disk.
            if (removed(item))
                QVERIFY2(written.contains(item.paths().first()), qPrintable(item.paths().first()));
        }
        // What went is no longer listed after the rescan.
        for (const CleanupItem &item : center.allItems())
            QVERIFY(!removed(item));
    }

    // The dialog said "Papierkorb leeren (4 KB)"; a 5 MB file went into the
    // Trash and the app became active again (the background refresh) before
    // "Bereinigen" was pressed: nothing is emptied, the dialog asks again.
    void trashFilledWhileAsking()
    {
        MacTree tree;
        tree.activate();
        Defaults::resetShared();
        auto resetDefaults = qScopeGuard([] { Defaults::resetShared(); });
        CleanupPrefs::setEnabled({CleanupCategory::trash});
        FullDiskAccess::setOpenCheckForTesting([](const QString &) { return true; });
        // 4000 bytes are shown as "4 KB", since the sizes use decimal units. The umlaut in the
        // name takes the path through file name encoding as well.
        const QString old = tree.writeFile(QStringLiteral("/Users/tester/.Trash/Brief an Jörg.txt"), QByteArray(4000, 'a'));

        CleanupCenter center(CleanupCenter::Services::standard(), Clock::system());
        CleanupViewModel vm(center);
        vm.appear();
        QTRY_VERIFY_WITH_TIMEOUT(center.lastScan() && !center.isScanning(), 120000);
        vm.clean();
        QVERIFY(vm.dialog()->request());
        QVERIFY2(vm.dialog()->request()->message().startsWith(QStringLiteral("Papierkorb leeren (4 KB)")),
                 qPrintable(vm.dialog()->request()->message()));

        // Written while the first request is still open. Together with the old file the Trash now
        // holds 5,004,000 bytes, shown as "5 MB". The line break is a legal character in a file
        // name and must not upset the scan.
        const QString fresh = tree.writeFile(QStringLiteral("/Users/tester/.Trash/Urlaub 2024\nneu.mov"), QByteArray(5000000, 'b'));
        // Waiting for the refresh to finish makes sure that the answer below is given after the
        // center has looked again, while the open dialog still names 4 KB.
        QFuture<void> refresh = center.refreshInBackground();
        QTRY_VERIFY_WITH_TIMEOUT(refresh.isFinished(), 120000);

        vm.dialog()->request()->choose(0);
        // isCleaning() may still be false right after choose(0), and the next wait would then pass
        // at once. These 50 ms let the event loop start whatever the answer set off.
        QTest::qWait(50);
        QTRY_VERIFY_WITH_TIMEOUT(!center.isCleaning(), 120000);
        // No report means that no run came to its end, and the two files still being there
        // confirms it on the disk.
        QVERIFY(!center.report());
        QVERIFY(present(old));
        QVERIFY(present(fresh));
        // A request has to be open again, now with the new total, so the user agrees to the amount
        // that would really go.
        QVERIFY(vm.dialog()->request());
        QVERIFY2(vm.dialog()->request()->message().startsWith(QStringLiteral("Papierkorb leeren (5 MB)")),
                 qPrintable(vm.dialog()->request()->message()));
        vm.dialog()->request()->cancel();
        QVERIFY(present(fresh));
    }
};

QTEST_MAIN(TestCleanupMacHome)
#include "tst_cleanup_machome.moc"
