// After an update or a restore the lists show the bundle as it is now: the
// app library, following the update center, reads the entry again and
// measures its size anew, and a measurement of the old bundle that was
// still running when it changed is not kept. Real bundles on disk, the
// real DiskSize, the update center over its doubles.
#include "update-center/CenterFakes.h"

#include "AppLibrary.h"
#include "DiskSize.h"
#include "LibraryFollowsUpdates.h"

#include <QSemaphore>

namespace tst_updates_sizes {

struct Fixture
{
    CenterRig rig;
    InstalledApp app;
    std::unique_ptr<UpdateCenter> center;
    std::unique_ptr<AppLibrary> library;
    // Lets a test hold a measurement back after it measured, until released.
    struct Gate
    {
        QSemaphore measured;
        QSemaphore proceed;
    };
    std::shared_ptr<Gate> gate;

    Fixture()
    {
        app = rig.app(QStringLiteral("Zettel Kasten"), QStringLiteral("com.example.zettel"), QStringLiteral("4.2.1"));
        rig.fakes.installed << app;
        UpdateInfo info = CenterRig::info(app, UpdateInfo::StatusKind::available, QStringLiteral("4.3"));
        SparkleItem item;
        item.downloadURL = QUrl("https://updates.example.com/Zettel.zip");
        info.sparkleItem = item;
        info.mechanism = UpdateMechanism::sparkle(QUrl("https://updates.example.com/feed.xml"), std::nullopt);
        rig.fakes.answers.insert(app.bundleID, info);
        rig.defaults->setValue(QStringLiteral("asksBeforeUpdate"), false);
        fill(QByteArray(20000, 'a'));
        center = rig.make();
    }
    ~Fixture()
    {
        // A failed test must not leave a measurement waiting at the gate.
        if (gate)
            gate->proceed.release(100);
        library.reset();
    }

    // The bundle's executable, as an installer or a restore leaves it.
    void fill(const QByteArray &content)
    {
        QFile f(app.url + QStringLiteral("/Contents/MacOS/Zettel Kasten"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    void makeLibrary(bool gated)
    {
        if (gated)
            gate = std::make_shared<Gate>();
        auto held = gate;
        AppLibrary::Services services;
        const QStringList bundles{app.url};
        services.scan = [bundles](bool) {
            QList<InstalledApp> out;
            for (const QString &b : bundles)
                if (auto a = InstalledApp::fromBundle(b))
                    out << *a;
            return out;
        };
        services.measure = [held](const QString &path) {
            const qint64 size = DiskSize::of(path);
            if (held) {
                held->measured.release();
                held->proceed.acquire();
            }
            return size;
        };
        library = std::make_unique<AppLibrary>(services);
        LibraryFollowsUpdates::follow(*center, *library);
    }

    std::optional<qint64> listedSize() const { return library->app(app.url)->size; }
    std::optional<QString> listedVersion() const { return library->app(app.url)->version; }
};

class TestUpdatesSizes : public QObject
{
    Q_OBJECT

private slots:
    // An install through Quorvel and the restore of the version before each
    // leave the list with the version and the size on disk afterwards.
    void updateAndRestoreMeasureAgain()
    {
        Fixture f;
        f.makeLibrary(false);
        f.library->refresh(false);
        QTRY_VERIFY(f.library->hasScanned() && !f.library->isMeasuring() && f.listedSize());
        const qint64 before = DiskSize::of(f.app.url);
        QCOMPARE(*f.listedSize(), before);

        f.center->check();
        QTRY_COMPARE(f.center->available().size(), 1);
        f.center->perform(f.center->available().first());
        // The installer put the new, larger version in place.
        f.fill(QByteArray(900000, 'b'));
        f.rig.setVersion(f.app, QStringLiteral("4.3"), QStringLiteral("2"));
        f.rig.fakes.finishInstall(UpdateInstaller::Outcome::installed(QStringLiteral("4.3")));
        QTRY_COMPARE(f.center->recentUpdates().size(), 1);
        const qint64 updated = DiskSize::of(f.app.url);
        QVERIFY(updated > before);
        QTRY_COMPARE(f.listedSize(), std::optional(updated));
        QCOMPARE(f.listedVersion(), std::optional<QString>(QStringLiteral("4.3")));

        // The restore puts the smaller version back.
        f.rig.fakes.backups.insert(f.app.bundleID, backupOf(f.app.bundleID, f.app.url, QStringLiteral("4.2.1")));
        f.rig.fakes.restorePromise = std::make_shared<QPromise<std::optional<QString>>>();
        f.rig.fakes.restorePromise->start();
        bool done = false;
        f.center->restorePrevious(f.center->recentUpdates().first(), [&] { done = true; });
        QTRY_VERIFY(!f.rig.fakes.restored.isEmpty());
        f.fill(QByteArray(3000, 'c'));
        f.rig.setVersion(f.app, QStringLiteral("4.2.1"), QStringLiteral("1"));
        f.rig.fakes.restorePromise->addResult(std::nullopt);
        f.rig.fakes.restorePromise->finish();
        QTRY_VERIFY(done);
        const qint64 restored = DiskSize::of(f.app.url);
        QVERIFY(restored < before);
        QTRY_COMPARE(f.listedSize(), std::optional(restored));
        QCOMPARE(f.listedVersion(), std::optional<QString>(QStringLiteral("4.2.1")));

        // A rescan afterwards keeps the size measured last, not the first one.
        f.library->refresh(false);
        QTRY_VERIFY(!f.library->isScanning() && !f.library->isMeasuring());
        QCOMPARE(f.listedSize(), std::optional(restored));
    }

    // The bundle changes while its first measurement runs: that size is of
    // the bundle before and gives way to a measurement of the new one.
    void measurementOfTheOldBundleIsNotKept()
    {
        Fixture f;
        f.makeLibrary(true);
        f.library->refresh(false);
        QTRY_VERIFY(f.library->hasScanned());
        // The old bundle is measured and its result held back; the update lands.
        QVERIFY(f.gate->measured.tryAcquire(1, 60000));
        f.fill(QByteArray(700000, 'd'));
        f.rig.setVersion(f.app, QStringLiteral("4.3"), QStringLiteral("2"));
        f.library->bundleChanged(f.app.url);
        // From here on no measurement waits.
        f.gate->proceed.release(100);
        QTRY_VERIFY(!f.library->isMeasuring());
        QCOMPARE(f.listedSize(), std::optional(DiskSize::of(f.app.url)));
        QCOMPARE(f.listedVersion(), std::optional<QString>(QStringLiteral("4.3")));
    }
};

} // namespace tst_updates_sizes

QTEST_MAIN(tst_updates_sizes::TestUpdatesSizes)
#include "tst_updates_sizes.moc"
