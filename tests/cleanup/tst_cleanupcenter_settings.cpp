// The cleanup model and the settings: delayed rescans, the settings window,
// switching single categories, reveal requests.
#include "CleanupCenterTestSupport.h"

#include "Async.h"

namespace {

namespace {

// Stands in for the desktop's window list. A test fills `titles` by hand, and close() plays the
// user closing a window. `closing` stays empty until watchClosing() has run, and calling an empty
// std::function throws, so a test hands the object to the model before it calls close().
class FakeWindows : public CleanupCenter::WindowWatch
{
public:
    QStringList titles;
    std::function<void(const QString &)> closing;
    QStringList visibleWindowTitles() const override { return titles; }
    void watchClosing(std::function<void(const QString &)> handler) override { closing = std::move(handler); }
    void close(const QString &title)
    {
        // The title goes first, so a handler that asks visibleWindowTitles() already finds the
        // window gone.
        titles.removeAll(title);
        closing(title);
    }
};

} // namespace

// Every test gets its own fixture from init(). Delays run on the fixture's clock and pass only
// when a test advances it; the scans themselves finish in real time, hence the QTRY_ macros after
// a clock step.
class TestCleanupCenterSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;
    CleanupCenter &model() { return *f->center; }

    // A failing QVERIFY here returns from scanOnce() alone: the failure is recorded, but the
    // calling test goes on.
    void scanOnce() { QVERIFY(f->finishes(model().scan(CleanupCenter::Priority::userInitiated, true))); }
    // Full scans so far (each builds one context with known identifiers).
    int fullScans()
    {
        int n = 0;
        for (const auto &c : f->work.contexts)
            n += c.first;
        // `first` is a bool, so a context without known identifiers adds 0.
        return n;
    }
    // Settles before returning, so that the model has met the new value before the test starts to
    // count milliseconds.
    void change(const QString &key, const QVariant &value)
    {
        f->defaults().setValue(key, value);
        f->settle();
    }

private slots:
    void init()
    {
        f = std::make_unique<ModelFixture>();
        // The sizes behind the sums below: caches bring 1000 and logs 40. The 5 of "m" never
        // count, because that finding does not start out selected.
        f->work.set(C::caches, {finding(C::caches, "a", 1000)});
        f->work.set(C::logs, {finding(C::logs, "l", 40), finding(C::logs, "m", 5, Status::likely(), false)});
    }
    void cleanup() { f.reset(); }

    // The delay is 700 ms and starts anew with each change. The second change comes at 400 ms, so
    // the rescan is due at 1100 ms. At 1099 ms there is still one scan, although the first change
    // alone would have been due at 700 ms.
    void changeRescansAfterDelay()
    {
        scanOnce();
        change(CleanupPrefs::logDaysKey, 3);
        f->clock.advanceMs(400);
        change(CleanupPrefs::logDaysKey, 4); // replaces the pending rescan
        f->clock.advanceMs(699);
        QCOMPARE(fullScans(), 1);
        f->clock.advanceMs(1);
        QTRY_COMPARE(fullScans(), 2);
        QTRY_VERIFY(!model().isScanning());
        // Five more seconds would bring out a leftover of the replaced rescan.
        f->clock.advanceSeconds(5);
        QCOMPARE(fullScans(), 2);
    }

    void undoneChangeScansNothing()
    {
        scanOnce();
        change(CleanupPrefs::logDaysKey, 3);
        f->clock.advanceMs(300);
        // Removing the key brings back the default the scan ran with, so the findings are up to
        // date again before the delay ends.
        f->defaults().remove(CleanupPrefs::logDaysKey);
        f->settle();
        f->clock.advanceSeconds(2);
        QCOMPARE(fullScans(), 1);
        // Another default counts only while the findings are out of date.
        change("somethingElse", true);
        f->clock.advanceSeconds(2);
        QCOMPARE(fullScans(), 1);
    }

    // A rescan that falls due during a scan neither interrupts it nor gets lost. It looks again
    // every 300 ms and starts at the first look after the scan's end.
    void changeDuringScanWaitsForIt()
    {
        scanOnce();
        Gate &caches = f->work.gate(C::caches);
        caches.close();
        const QFuture<void> running = model().scan(CleanupCenter::Priority::userInitiated, true);
        // Only a scan seen waiting at the gate is surely under way; without this the change could
        // arrive before it.
        QTRY_COMPARE(caches.waiting(), 1);
        change(CleanupPrefs::temporaryDaysKey, 5);
        f->clock.advanceSeconds(2); // past the delay, now waiting in 0.3 s steps
        caches.open();
        QVERIFY(f->finishes(running));
        // scanOnce() and the held scan make two. The third needs the next 300 ms step.
        QCOMPARE(fullScans(), 2);
        f->clock.advanceMs(300);
        QTRY_COMPARE(fullScans(), 3);
    }

    // The app quits within the delay after a change: the model goes, and the
    // waiting rescan's frame with it.
    void destroyedWhileRescanWaits_data()
    {
        QTest::addColumn<bool>("windowClosing");
        QTest::newRow("change") << false;
        QTest::newRow("settings window closed") << true;
    }
    // Counts the live coroutine frames around the delay. A waiting rescan adds exactly one to the
    // idle count, and destroying the model must take it away together with its timer.
    void destroyedWhileRescanWaits()
    {
        QFETCH(bool, windowClosing);
        FakeWindows windows;
        windows.titles = {"Einstellungen"};
        if (windowClosing)
            model().setWindowWatch(&windows);
        scanOnce();
        const int idle = Async::liveFrames();
        change(CleanupPrefs::logDaysKey, 3);
        if (windowClosing) {
            // With the settings window open the change is only held back, so nothing waits yet.
            // The wait begins when the window closes.
            QCOMPARE(Async::liveFrames(), idle);
            windows.close("Einstellungen");
            f->settle();
        }
        QCOMPARE(Async::liveFrames(), idle + 1);
        // Only the model goes; the fixture's clock and work stay for the checks below. model()
        // must not be called from here on, as it dereferences the empty pointer.
        f->center.reset();
        QCOMPARE(Async::liveFrames(), idle);
        QCOMPARE(f->clock.pendingTimers(), 0);
        QCOMPARE(fullScans(), 1);
    }

    // While no full scan has run, a changed setting leads to a new quick estimate instead of a
    // scan. Switching from caches to logs takes the estimate from 1000 to 40, and lastScan() stays
    // empty.
    void beforeFirstScanEstimates()
    {
        QVERIFY(f->finishes(model().estimateQuickly()));
        QCOMPARE(model().estimate(), std::optional<qint64>(1000));
        change(CleanupPrefs::enabledKey, QStringList{"logs"});
        QCOMPARE(model().enabledCategories(), QList<C>{C::logs});
        QCOMPARE(model().activating(), QSet<C>{C::logs});
        // Closed before the delay ends, so the new estimate stops halfway and the test can see
        // that the old number is withdrawn at once.
        f->work.estimateContextGate.close();
        f->clock.advanceMs(700);
        QTRY_COMPARE(f->work.estimateContextGate.waiting(), 1);
        QCOMPARE(model().estimate(), std::nullopt);
        f->work.estimateContextGate.open();
        QTRY_COMPARE(model().estimate(), std::optional<qint64>(40));
        QCOMPARE(fullScans(), 0);
        QVERIFY(!model().lastScan());
    }

    void settingsWindowHoldsChangesUntilClosed()
    {
        FakeWindows windows;
        windows.titles = {"Quorvel", "Einstellungen"};
        model().setWindowWatch(&windows);
        scanOnce();
        change(CleanupPrefs::enabledKey, QStringList{"caches", "logs", "temporary", "trash"});
        change(CleanupPrefs::showsBlockedKey, true);
        f->clock.advanceSeconds(5);
        // Still the categories from before the change: logs is missing, and five seconds have
        // started no scan.
        QCOMPARE(model().enabledCategories(), (QList<C>{C::caches, C::temporary, C::trash}));
        QVERIFY(!model().showsBlocked());
        QCOMPARE(fullScans(), 1);

        windows.close("Quorvel"); // another window changes nothing
        f->settle();
        QCOMPARE(model().enabledCategories().size(), 3);
        windows.close("Einstellungen");
        f->settle();
        // The newly enabled category comes last, although the stored list names it second.
        QCOMPARE(model().enabledCategories(), (QList<C>{C::caches, C::temporary, C::trash, C::logs}));
        QVERIFY(model().showsBlocked());
        QCOMPARE(model().justActivated(), std::optional(C::logs));
        // Closing the window shortens the delay to 150 ms, since the user has finished changing
        // things.
        f->clock.advanceMs(149);
        QCOMPARE(fullScans(), 1);
        f->clock.advanceMs(1);
        QTRY_COMPARE(fullScans(), 2);
        QTRY_VERIFY(!model().isScanning());
        // The end of the scan empties `activating` and clears the mark 2.5 s later.
        QVERIFY(model().activating().isEmpty());
        f->clock.advanceMs(2500);
        QCOMPARE(model().justActivated(), std::nullopt);
        // `windows` is a local and dies before cleanup() destroys the model, so the model must let
        // go of the pointer first.
        model().setWindowWatch(nullptr);
    }

    // Caches and trash were on already, so only logs and privacy count as activating. One mark has
    // to be chosen: it falls on logs, although the stored list names privacy earlier.
    void twoEnabledAtOnce()
    {
        change(CleanupPrefs::enabledKey, QStringList{"trash", "privacy", "logs", "caches"});
        QCOMPARE(model().activating(), (QSet<C>{C::logs, C::privacy}));
        QCOMPARE(model().justActivated(), std::optional(C::logs));
    }

    void activationScansTheCategory()
    {
        scanOnce();
        Gate &logs = f->work.gate(C::logs);
        logs.close();
        const QFuture<void> activating = model().activate(C::logs);
        // Checked right after the call, before the event loop runs: the marks are set at once and
        // do not wait for the scan.
        QCOMPARE(model().activating(), QSet<C>{C::logs});
        QCOMPARE(model().justActivated(), std::optional(C::logs));
        QTRY_COMPARE(logs.waiting(), 1);
        QCOMPARE(model().activating(), QSet<C>{C::logs});
        logs.open();
        QTRY_VERIFY(model().activating().isEmpty());
        QCOMPARE(model().enabledCategories(), (QList<C>{C::caches, C::temporary, C::trash, C::logs}));
        // The finding is rebuilt with size 0 and still matches the one of size 40, so the size is
        // no part of the id.
        QVERIFY(model().selected().contains(finding(C::logs, "l", 0).id()));
        QVERIFY(!model().selected().contains(finding(C::logs, "m", 0).id()));
        // 1000 from the caches plus 40 from "l"; the unselected "m" stays out.
        QCOMPARE(model().estimate(), std::optional<qint64>(1040));
        QVERIFY((f->work.contexts.last() == std::make_pair(true, true)));
        f->clock.advanceMs(2499);
        QCOMPARE(model().justActivated(), std::optional(C::logs));
        f->clock.advanceMs(1);
        // The activation's future finishes only when the mark has been shown for its 2.5 s.
        QVERIFY(f->finishes(activating));
        QCOMPARE(model().justActivated(), std::nullopt);
        // Its own settings write started no rescan.
        f->clock.advanceSeconds(3);
        QCOMPARE(fullScans(), 2);
        // The activation built a full context, which makes the second in fullScans(), but it
        // scanned logs alone: caches were read just once.
        QCOMPARE(f->work.scannedSoFar().count(C::caches), 1);
    }

    // An activation during a scan waits for its end in 300 ms steps, so logs are untouched until
    // the clock moves.
    void activationWaitsForScan()
    {
        Gate &caches = f->work.gate(C::caches);
        caches.close();
        const QFuture<void> scanning = model().scan(CleanupCenter::Priority::userInitiated, true);
        QTRY_COMPARE(caches.waiting(), 1);
        const QFuture<void> activating = model().activate(C::logs);
        caches.open();
        QVERIFY(f->finishes(scanning));
        QVERIFY(!f->work.scannedSoFar().contains(C::logs));
        // The scan's end emptied the mark before the activation's own scan.
        QVERIFY(model().activating().isEmpty());
        f->clock.advanceMs(300);
        QTRY_VERIFY(f->work.scannedSoFar().contains(C::logs));
        QTRY_VERIFY(model().items().contains(C::logs));
        // Its findings are sorted into the others' before the mark's wait
        // starts: the clock moves on until that wait has begun and ended.
        QVERIFY(QTest::qWaitFor([&] {
            f->clock.advanceMs(2500);
            return activating.isFinished();
        }, 20000));
    }

    // Deactivating works at once and without a scan: findings, selection, estimate (1040 back to
    // 1000) and stored setting are checked straight after the call.
    void deactivationDropsFindings()
    {
        f->enable({C::caches, C::logs});
        scanOnce();
        QVERIFY(model().selected().contains(finding(C::logs, "l", 0).id()));
        model().deactivate(C::logs);
        QVERIFY(!model().items().contains(C::logs));
        QCOMPARE(model().selected(), QSet<QString>{finding(C::caches, "a", 0).id()});
        QCOMPARE(model().justDeactivated(), std::optional(C::logs));
        QCOMPARE(model().enabledCategories(), QList<C>{C::caches});
        QCOMPARE(CleanupPrefs::enabledCategories(), QList<C>{C::caches});
        QCOMPARE(model().estimate(), std::optional<qint64>(1000));
        f->settle();
        // Past the 700 ms delay: the model's own settings write must not come back as a change
        // that rescans.
        f->clock.advanceSeconds(2);
        QCOMPARE(fullScans(), 1);

        const QFuture<void> activating = model().activate(C::trash);
        // The two marks exclude each other here: a new activation clears the one for the
        // deactivated category.
        QCOMPARE(model().justDeactivated(), std::nullopt);
        QTRY_VERIFY(model().activating().isEmpty());
        f->clock.advanceMs(2500);
        QVERIFY(f->finishes(activating));
    }

    // Asking twice for the same category gives a new id, so both requests signal. Each has its own
    // expiry: at the first check the second request is 3 s old and stays, at the next it is 5 s
    // old and gone, and the mark with it.
    void revealIdsAndExpiry()
    {
        QSignalSpy reveals(&model(), &CleanupCenter::revealChanged);
        model().requestReveal(C::aiModels);
        QCOMPARE(model().reveal(), std::optional(CleanupCenter::Reveal{C::aiModels, 1}));
        QCOMPARE(model().justActivated(), std::optional(C::aiModels));
        f->clock.advanceSeconds(2);
        model().requestReveal(C::aiModels);
        QCOMPARE(model().reveal(), std::optional(CleanupCenter::Reveal{C::aiModels, 2}));
        QCOMPARE(reveals.count(), 2);
        f->clock.advanceSeconds(3); // 5 s after the first: the newer one stays
        QCOMPARE(model().reveal(), std::optional(CleanupCenter::Reveal{C::aiModels, 2}));
        f->clock.advanceSeconds(2);
        QCOMPARE(model().reveal(), std::nullopt);
        QCOMPARE(model().justActivated(), std::nullopt);
        QCOMPARE(model().revealVariant(), QVariant());
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestCleanupCenterSettings)
#include "tst_cleanupcenter_settings.moc"
