/*
 * Drives an AppLibrary whose background work the test releases step by step. make() hands it a
 * scan and a measurement that wait at semaphores or log their calls, while the status and update
 * links are pointed at lists in the test object. A typical test sets the next scan result, calls
 * refresh(), releases a permit and then waits with QTRY_ macros until the library has taken the
 * result over. Two tests work on a real tree instead, one of them with the removal records on
 * disk.
 */
#include "AppInfo.h"
#include "AppLibrary.h"
#include "MacTree.h"
#include "Remover.h"
#include "SystemStatusLink.h"
#include "UpdateCenterLink.h"

#include <QMutex>
#include <QSemaphore>
#include <QtTest>

namespace {

namespace {

// A record without a bundle on disk or a size. The identifier comes from the name: "New" gives
// com.example.new.
InstalledApp entry(const QString &url, const QString &name)
{
    InstalledApp a;
    a.url = url;
    a.name = name;
    a.bundleID = QStringLiteral("com.example.") + name.toLower().remove(QLatin1Char(' '));
    return a;
}

// A report with a single removed item. Its kind matters: appBundle means the app itself is gone,
// other kinds mean only data went.
RemovalReport reportWith(Leftover::Kind kind, const QString &url)
{
    Leftover l;
    l.url = url;
    l.kind = kind;
    RemovalReport r;
    r.removed << l;
    return r;
}

} // namespace

// The library over a scanner and a size measurement the test controls:
// each scan waits for a permit, each measurement is counted.
class TestAppLibrary : public QObject
{
    Q_OBJECT

    QList<InstalledApp> m_next;
    // Starts without permits, so a scan blocks until the test releases one. A permit given early
    // waits for the next scan.
    QSemaphore m_scanGate;
    QSemaphore m_measureGate;
    // Read on the measuring thread without the lock, so set it before the refresh() that starts
    // the work.
    bool m_gateMeasure = false;
    // Guards what both the workers and the test touch, above all m_next and m_measured.
    QMutex m_lock;
    QStringList m_measured;
    bool m_measuredOnGuiThread = false;
    bool m_readsRecords = false; // the removals' records on disk (a tree must be active)
    QList<SystemStatusLink::Changes> m_reports;
    QStringList m_forgotten;
    QStringList m_rechecked;

    // Declared last and so destroyed first: its services use the semaphores, the lock and the
    // lists above.
    std::unique_ptr<AppLibrary> m_library;

    // Each call replaces the library of the one before, so a pointer from an earlier call is dead
    // afterwards. A second call within a test plays the restart of the program.
    AppLibrary *make()
    {
        AppLibrary::Services s;
        // m_next is read only after the permit came, so a list set while the scan waits still
        // counts. The flag for Apple's apps is ignored here; the library has to remember it
        // itself.
        s.scan = [this](bool) {
            m_scanGate.acquire();
            QMutexLocker locker(&m_lock);
            return m_next;
        };
        s.measure = [this](const QString &path) {
            if (m_gateMeasure)
                m_measureGate.acquire();
            // Locked only after the gate: a worker that waited there with the lock held would
            // block measured() on the test's thread.
            QMutexLocker locker(&m_lock);
            m_measured << path;
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                m_measuredOnGuiThread = true;
            // A size that can be predicted from the path: "/A/a.app" has 8 characters and gives
            // 8000.
            return qint64(path.size() * 1000);
        };
        // Without records on disk, no removal is open and closing one does nothing. With the flag
        // set, the two services stay as Services provides them.
        if (!m_readsRecords) {
            s.openRemovals = [] { return QList<Remover::OpenRemoval>{}; };
            s.closeRemoval = [](const InstalledApp &) {};
        }
        m_library = std::make_unique<AppLibrary>(s);
        return m_library.get();
    }

    void setNext(const QList<InstalledApp> &apps)
    {
        QMutexLocker locker(&m_lock);
        m_next = apps;
    }

    QStringList measured()
    {
        QMutexLocker locker(&m_lock);
        return m_measured;
    }

private slots:
    void init()
    {
        // Takes back permits left over from the test before, such as the 100 that cleanup() hands
        // out; with them a gate would stand open.
        m_scanGate.tryAcquire(m_scanGate.available());
        m_measureGate.tryAcquire(m_measureGate.available());
        m_measured.clear();
        m_reports.clear();
        m_forgotten.clear();
        m_rechecked.clear();
        m_gateMeasure = false;
        m_measuredOnGuiThread = false;
        m_readsRecords = false;
        // Both links are global, so cleanup() has to unhook them before this object goes.
        SystemStatusLink::setReceiver([this](SystemStatusLink::Changes c) { m_reports << c; });
        UpdateCenterLink::shared().setAppActions([this](const InstalledApp &a) { m_forgotten << a.url; },
                                             [this](const InstalledApp &a) { m_rechecked << a.url; });
    }

    void cleanup()
    {
        // Let a test that failed half-way end its workers.
        m_scanGate.release(100);
        // More permits than a test has workers, so none stays blocked in acquire() while the
        // library is taken down in the next line.
        m_measureGate.release(100);
        m_library.reset();
        SystemStatusLink::setReceiver({});
        UpdateCenterLink::shared().setAppActions({}, {});
    }

    // With no permit given, the first scan is certain to be still running when the second request
    // comes.
    void refreshDuringRefreshChangesNothing()
    {
        auto library = make();
        setNext({entry("/A/b.app", "B"), entry("/A/a.app", "A")});
        QCOMPARE(library->lastScanIncludedAppleApps(), std::nullopt);
        library->refresh(false);
        QVERIFY(library->isScanning());
        library->refresh(true); // returns at once
        m_scanGate.release();
        QTRY_VERIFY(library->hasScanned());
        QVERIFY(!library->isScanning());
        // The value the finished scan used, not the ignored request's.
        QCOMPARE(library->lastScanIncludedAppleApps(), std::optional<bool>(false));
        QCOMPARE(library->apps().size(), 2);
        QCOMPARE(m_scanGate.available(), 0); // the second call never scanned
        QTRY_COMPARE(measured().size(), 2);  // then every size, one after another
        QTRY_VERIFY(library->apps().at(0).size && library->apps().at(1).size);
    }

    void sizesSurviveRefreshes()
    {
        auto library = make();
        setNext({entry("/A/a.app", "A"), entry("/A/gone.app", "Gone")});
        library->refresh(false);
        m_scanGate.release();
        // Both conditions are needed: before the scan ends nothing is being measured either.
        QTRY_VERIFY(!library->isMeasuring() && library->hasScanned());
        QTRY_COMPARE(measured().size(), 2);
        // Only data is reported as removed, so the app still counts as installed. The next scan no
        // longer finds it, and that has to drop both entry and report.
        library->markRemoved(library->apps().at(1), reportWith(Leftover::Kind::support, "/x"));

        setNext({entry("/A/a.app", "A"), entry("/A/new.app", "New")});
        library->refresh(false);
        m_scanGate.release();
        // Two measurements from the first round and one for the new app.
        QTRY_COMPARE(measured().size(), 3);
        QCOMPARE(measured().last(), QStringLiteral("/A/new.app")); // the known one is not measured again
        QTRY_VERIFY(library->apps().at(1).size.has_value());
        QCOMPARE(library->apps().at(0).size, qint64(QStringLiteral("/A/a.app").size() * 1000));
        QVERIFY(library->removals().isEmpty()); // the report of a vanished app goes with it
    }

    // The gate holds the first measurement while a second scan starts, so the two overlap on
    // purpose.
    void refreshDuringMeasurementLetsItFinish()
    {
        auto library = make();
        m_gateMeasure = true;
        setNext({entry("/A/a.app", "A"), entry("/A/b.app", "B")});
        library->refresh(false);
        m_scanGate.release();
        QTRY_VERIFY(library->hasScanned());
        library->refresh(false); // the first measurement is running now
        m_measureGate.release(); // it ends while the new scan waits
        QTRY_COMPARE(measured().size(), 1);
        QTRY_VERIFY(library->apps().at(0).size.has_value()); // still written
        m_scanGate.release();
        // More permits than measurements left; the exact list below would show a repeated one for
        // a.app.
        m_measureGate.release(5);
        QTRY_COMPARE(measured(), (QStringList{"/A/a.app", "/A/b.app"}));
        QTRY_VERIFY(library->apps().at(1).size.has_value());
    }

    void removalReports()
    {
        auto library = make();
        setNext({entry("/A/a.app", "A"), entry("/A/b.app", "B")});
        library->refresh(false);
        m_scanGate.release();
        QTRY_VERIFY(library->hasScanned());
        const InstalledApp a = library->apps().at(0);
        const InstalledApp b = library->apps().at(1);

        library->markRemoved(a, reportWith(Leftover::Kind::appBundle, a.url));
        // A removed app stays in the list with its report but no longer counts as installed.
        QCOMPARE(library->installedCount(), 1);
        QCOMPARE(library->apps().size(), 2);
        QCOMPARE(m_forgotten, QStringList{a.url});
        QCOMPARE(m_reports.last(), SystemStatusLink::Change::apps | SystemStatusLink::Change::trash);
        library->didRestore(a);
        QCOMPARE(library->installedCount(), 2);
        QTRY_COMPARE(m_rechecked, QStringList{a.url});

        library->markRemoved(b, reportWith(Leftover::Kind::caches, "/c"));
        QCOMPARE(m_forgotten.size(), 1); // only data went: nothing to forget
        // b's bundle is still there, so finishing closes its report and keeps the entry. Finishing
        // a, whose bundle went, takes the entry away.
        library->finish(b);
        QCOMPARE(library->apps().size(), 2);
        library->markRemoved(a, reportWith(Leftover::Kind::appBundle, a.url));
        library->finish(a);
        QCOMPARE(library->apps().size(), 1);
        // Lookup works on the cleaned path: "/A/./x/../b.app" becomes "/A/b.app".
        QCOMPARE(library->app("/A/./x/../b.app")->url, b.url);
    }

    // Qt Test skips slots that take parameters, so this is a helper and no test. The spy is set up
    // before refresh(), so the signal cannot be missed.
    void refreshed(AppLibrary *library, const QList<InstalledApp> &next)
    {
        QSignalSpy done(library, &AppLibrary::refreshed);
        setNext(next);
        library->refresh(false);
        m_scanGate.release();
        QVERIFY(done.wait());
    }

    // A removal made before a restart comes back with the list: its app is
    // listed with its report although the bundle lies in the Trash, and the
    // undo from that report works; once finished, its record is gone.
    void removalsOpenAfterARestart()
    {
        // The umlaut in the bundle's name and the line break in the file's name are there to put
        // the records and the restore to the test.
        MacTree tree;
        tree.activate();
        const QString url = tree.makeApp("/Applications/Spotify Ü.app", "com.spotify.client", "1.2");
        const QString cache = tree.writeFile("/Users/tester/Library/Caches/com.spotify.client/x\ny", "data");
        const InstalledApp app = *InstalledApp::fromBundle(url);
        Leftover bundle;
        bundle.url = url;
        bundle.kind = Leftover::Kind::appBundle;
        bundle.confidence = Leftover::Confidence::certain;
        Leftover caches;
        caches.url = tree.path("/Users/tester/Library/Caches/com.spotify.client");
        caches.kind = Leftover::Kind::caches;
        caches.confidence = Leftover::Confidence::certain;
        caches.size = 4096;
        const RemovalReport report = Remover::remove({bundle, caches}, app, RemovalMode::trash);
        QVERIFY(report.canRestore());

        // Has to be set before make(), which chooses the services by it.
        m_readsRecords = true;
        auto library = make(); // the next start
        // The scan finds nothing, so the entry checked next can only come from the record.
        refreshed(library, {});
        QCOMPARE(library->apps(), QList<InstalledApp>{app});
        QCOMPARE(library->removals().value(url), report);
        QCOMPARE(library->installedCount(), 0);

        // Uses the report as the library read it back, which shows that the record holds enough to
        // undo the removal.
        const RestoreReport restored = Remover::restore(library->removals().value(url), app);
        QCOMPARE(restored.failed, QList<FailedLeftover>());
        QVERIFY(QFileInfo::exists(cache));
        library->didRestore(app);
        refreshed(library, {app});
        QVERIFY(library->removals().isEmpty()); // nothing left to undo: the record went

        // Deleted for good, there is nothing to restore, yet the report comes back until finish()
        // closes it. The library made after that starts empty.
        Remover::remove({bundle, caches}, app, RemovalMode::permanent);
        library = make(); // the next start
        refreshed(library, {});
        QCOMPARE(library->apps(), QList<InstalledApp>{app});
        QCOMPARE(library->removals().value(url).destination(), QStringLiteral("endgültig gelöscht"));
        library->finish(app);
        QVERIFY(library->apps().isEmpty());
        library = make();
        refreshed(library, {});
        QVERIFY(library->apps().isEmpty());
    }

    void adopt()
    {
        MacTree tree;
        tree.activate();
        // Gives the running program an identifier, so that the bundle carrying the same one is
        // recognised as the program itself and refused.
        AppInfo::setInfoDictionaryForTesting(QVariantMap{{"CFBundleIdentifier", "com.pelkam.Quorvel"}});
        auto library = make();
        const QString dropped = tree.makeApp("/Applications/Notes.app", "com.apple.Notes", "1");
        const QString trashed = tree.makeApp("/Users/tester/.Trash/Old.app", "com.example.old", "1");
        const QString self = tree.makeApp("/Applications/Quorvel.app", "com.pelkam.Quorvel", "1");
        const QString nested = tree.makeApp("/Applications/Notes.app/Contents/Helper.app", "com.example.h", "1");
        QCOMPARE(library->adopt(trashed), std::nullopt);
        QCOMPARE(library->adopt(self), std::nullopt);
        QCOMPARE(library->adopt(nested), std::nullopt);
        // A folder that only ends in .app, without an Info.plist, is refused as well.
        QCOMPARE(library->adopt(tree.mkdir("/Applications/Plain.app")), std::nullopt);
        // Listed at once without a size: the walk runs on the size worker,
        // never on the GUI thread, and fills the size in afterwards.
        const auto adopted = library->adopt(dropped + "/."); // Apple app, switch ignored here
        // The lines below dereference the result. No scan has run in this test: adopting works on
        // a list that is still empty.
        QVERIFY(adopted);
        QCOMPARE(adopted->url, dropped);
        QCOMPARE(adopted->size, std::nullopt);
        QCOMPARE(library->apps().size(), 1);
        QTRY_VERIFY(library->app(dropped)->size);
        QVERIFY(!m_measuredOnGuiThread);
        QTRY_VERIFY(!library->isMeasuring());
        QCOMPARE(library->adopt(dropped)->url, dropped); // already listed: not measured again
        QCOMPARE(library->apps().size(), 1);
        QCOMPARE(measured().size(), 1);
        AppInfo::setInfoDictionaryForTesting(std::nullopt);
    }
};

} // namespace

// Creates a QCoreApplication only. The test runs on its thread, which is the one the measurement
// compares itself with.
QTEST_GUILESS_MAIN(TestAppLibrary)
#include "tst_applibrary.moc"
