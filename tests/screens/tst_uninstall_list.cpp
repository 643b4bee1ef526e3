// The uninstall list's view model without a window, on the real app library
// over a scanner the test holds back: search and order, arrow keys, the
// column width in the shipped typeface, a request from another screen, the
// stored settings read as they are, the Apple-apps switch changed while a
// scan runs or while the section is hidden, and dropped bundles.
#include "AppDetailFlows.h"
#include "AppInfo.h"
#include "AppLibrary.h"
#include "AppListColumns.h"
#include "AppListModel.h"
#include "Defaults.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "MacTree.h"
#include "Typography.h"
#include "UninstallViewModel.h"

#include <QMutex>
#include <QMetaEnum>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace tst_uninstall_list {

InstalledApp appRecord(const QString &name, const QString &bundleID, std::optional<qint64> size,
                    std::optional<int> daysAgo)
{
    InstalledApp a;
    a.url = QStringLiteral("/Applications/%1.app").arg(name);
    a.name = name;
    a.bundleID = bundleID;
    a.size = size;
    if (daysAgo)
        a.lastUsed = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC).addDays(-*daysAgo);
    return a;
}

// In the library's (name) order. Ties: Alpha and Café 100 bytes, Alpha and
// Gamma used on the same day; Beta measured at 0 bytes, Gamma and Zeta not
// measured yet (the size worker waits at Gamma); Beta and Échelle never used.
QList<InstalledApp> sampleApps()
{
    return {appRecord(QStringLiteral("Alpha"), QStringLiteral("com.alpha"), 100, 10),
            appRecord(QStringLiteral("Beta"), QStringLiteral("org.bta"), 0, std::nullopt),
            appRecord(QStringLiteral("Café"), QStringLiteral("it.caf"), 100, 30),
            appRecord(QStringLiteral("Échelle"), QStringLiteral("io.chll"), 500, std::nullopt),
            appRecord(QStringLiteral("Gamma"), QStringLiteral("com.gamma"), 7, 10),
            appRecord(QStringLiteral("Zeta"), QStringLiteral("xy.zta"), 300, 1)};
}

QStringList appNames(const QList<InstalledApp> &apps)
{
    QStringList out;
    for (const InstalledApp &a : apps)
        out << a.name;
    return out;
}

} // namespace tst_uninstall_list

using namespace tst_uninstall_list;

class TestUninstallList : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;
    std::unique_ptr<AppLibrary> m_library;
    QMutex m_lock;
    QList<InstalledApp> m_next;
    QList<bool> m_scans; // the Apple-apps value of every scan, in order
    QSemaphore m_gate;
    QSemaphore m_sizeGate;
    bool m_holdScans = false;

    AppLibrary *makeLibrary(const QList<InstalledApp> &apps, bool hold = false)
    {
        m_next = apps;
        m_holdScans = hold;
        AppLibrary::Services s;
        s.scan = [this](bool apple) {
            if (m_holdScans)
                m_gate.acquire();
            QMutexLocker locker(&m_lock);
            m_scans << apple;
            QList<InstalledApp> out;
            for (const InstalledApp &a : std::as_const(m_next)) {
                if (apple || !a.bundleID.startsWith(QLatin1String("com.apple.")))
                    out << a;
            }
            return out;
        };
        // The records' sizes, measured one by one; Gamma's waits for the gate.
        QHash<QString, qint64> sizes;
        for (const InstalledApp &a : apps)
            sizes.insert(a.url, a.size.value_or(1));
        s.measure = [this, sizes](const QString &path) {
            if (path.endsWith(QLatin1String("/Gamma.app")))
                m_sizeGate.acquire();
            return sizes.value(path);
        };
        s.read = [](const QString &path) { return InstalledApp::fromBundle(path); };
        m_library = std::make_unique<AppLibrary>(s);
        AppDetailFlows::shared().setLibrary(m_library.get());
        return m_library.get();
    }

    // A library that has scanned `apps` and measured nothing more.
    AppLibrary *scanned(const QList<InstalledApp> &apps)
    {
        AppLibrary *library = makeLibrary(apps);
        library->refresh(false);
        // Measured up to the one that waits.
        (void)QTest::qWaitFor([library] {
            return library->hasScanned() && library->apps().size() > 3 && library->apps().at(3).size;
        }, 20000);
        return library;
    }

    QList<bool> scans()
    {
        QMutexLocker locker(&m_lock);
        return m_scans;
    }

private slots:
    void init()
    {
        m_tree = std::make_unique<MacTree>();
        m_tree->activate();
        m_scans.clear();
        m_gate.tryAcquire(m_gate.available());
        m_sizeGate.tryAcquire(m_sizeGate.available());
        PelkamFont::registerFonts();
    }

    void cleanup()
    {
        m_gate.release(100);
        m_sizeGate.release(100);
        AppDetailFlows::shared().setLibrary(nullptr);
        m_library.reset();
        m_tree.reset();
        KitEnvironment::shared().setDensity(Density::regular);
    }

    void filterAndSort_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<UninstallViewModel::SortOrder>("order");
        QTest::addColumn<QStringList>("shown");
        using O = UninstallViewModel::SortOrder;
        const QStringList all{"Alpha", "Beta", "Café", "Échelle", "Gamma", "Zeta"};
        QTest::newRow("empty") << QString() << O::name << all;
        QTest::newRow("only blanks") << QStringLiteral(" \t  ") << O::name << all;
        QTest::newRow("identifier") << QStringLiteral("com.") << O::name << QStringList{"Alpha", "Gamma"};
        QTest::newRow("blanks around") << QStringLiteral("\tcom. ") << O::name << QStringList{"Alpha", "Gamma"};
        QTest::newRow("capital accent") << QStringLiteral("É") << O::name << QStringList{"Café", "Échelle"};
        QTest::newRow("small accent") << QStringLiteral("é") << O::name << QStringList{"Café", "Échelle"};
        QTest::newRow("no accent") << QStringLiteral("e") << O::name << QStringList{"Beta", "Échelle", "Zeta"};
        QTest::newRow("line break kept") << QStringLiteral("Alpha\n") << O::name << QStringList{};
        QTest::newRow("no hits") << QStringLiteral("zzz") << O::name << QStringList{};
        // 0 B is measured: before the unmeasured; equal sizes keep name order.
        QTest::newRow("size") << QString() << O::size
                              << QStringList{"Échelle", "Alpha", "Café", "Beta", "Gamma", "Zeta"};
        // No date first (name order among them), then the longest unused.
        QTest::newRow("last use") << QString() << O::lastUsed
                                  << QStringList{"Beta", "Échelle", "Café", "Alpha", "Gamma", "Zeta"};
        QTest::newRow("search and size") << QStringLiteral("com.") << O::size << QStringList{"Alpha", "Gamma"};
    }
    void filterAndSort()
    {
        QFETCH(QString, search);
        QFETCH(UninstallViewModel::SortOrder, order);
        QFETCH(QStringList, shown);
        scanned(sampleApps());
        UninstallViewModel vm;
        vm.appear();
        vm.select(m_library->apps().at(2).url); // Café: a search or order never moves it
        vm.setSortOrder(order);
        vm.setSearchText(search);
        QCOMPARE(appNames(vm.list()->apps()), shown);
        QCOMPARE(vm.count(), shown.size());
        QCOMPARE(vm.filteredApps()->rowCount(), shown.size());
        for (int r = 0; r < shown.size(); ++r) {
            const auto row = vm.filteredApps()->index(r, 0).data(AppListModel::AppRole).value<AppRowData>();
            QCOMPARE(row.name, shown.at(r));
        }
        QCOMPARE(vm.countText(), QStringLiteral("%1 Apps").arg(shown.size()));
        QCOMPARE(vm.selection(), m_library->apps().at(2).url);
        QCOMPARE(vm.displayedURL(), m_library->apps().at(2).url);
        // The order is kept by its raw value.
        if (order != UninstallViewModel::SortOrder::name)
            QCOMPARE(Defaults::shared().value(QStringLiteral("uninstallSortOrder")).toString(),
                     QString::fromLatin1(QMetaEnum::fromType<UninstallViewModel::SortOrder>().valueToKey(int(order))));
    }

    // Typing on and deleting again: rows go and come back; a size measured
    // later changes only its row and, sorted by size, its place.
    void listFollowsTheLibrary()
    {
        scanned(sampleApps());
        UninstallViewModel vm;
        vm.appear();
        vm.setSortOrder(UninstallViewModel::SortOrder::size);
        QCOMPARE(appNames(vm.list()->apps()), (QStringList{"Échelle", "Alpha", "Café", "Beta", "Gamma", "Zeta"}));
        QSignalSpy resets(vm.filteredApps(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(vm.filteredApps(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(vm.filteredApps(), &QAbstractItemModel::rowsInserted);
        vm.setSearchText(QStringLiteral("a"));
        vm.setSearchText(QStringLiteral("al"));
        QCOMPARE(appNames(vm.list()->apps()), QStringList{"Alpha"});
        vm.setSearchText(QStringLiteral("a"));
        vm.setSearchText(QString());
        QCOMPARE(appNames(vm.list()->apps()), (QStringList{"Échelle", "Alpha", "Café", "Beta", "Gamma", "Zeta"}));
        QCOMPARE(resets.size(), 0); // removed and inserted, never rebuilt
        QVERIFY(!removed.isEmpty() && !inserted.isEmpty());
        // In name order a size measured later changes only its row; sorted
        // by size, Gamma (7 B) and Zeta (300 B) move to their places.
        vm.setSortOrder(UninstallViewModel::SortOrder::name);
        QSignalSpy changed(vm.filteredApps(), &QAbstractItemModel::dataChanged);
        resets.clear();
        m_sizeGate.release();
        QTRY_VERIFY(m_library->apps().at(5).size);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(vm.filteredApps()->index(5, 0).data(AppListModel::AppRole).value<AppRowData>().sizeText,
                 AppRowData::make(m_library->apps().at(5)).sizeText);
        vm.setSortOrder(UninstallViewModel::SortOrder::size);
        QCOMPARE(appNames(vm.list()->apps()), (QStringList{"Échelle", "Zeta", "Alpha", "Café", "Gamma", "Beta"}));
    }

    // Stored values of the wrong type or unknown names read as the default
    // and stay stored as they are.
    void storedSettings_data()
    {
        QTest::addColumn<QVariant>("sortOrder");
        QTest::addColumn<QVariant>("appleApps");
        QTest::addColumn<UninstallViewModel::SortOrder>("order");
        QTest::addColumn<bool>("apple");
        using O = UninstallViewModel::SortOrder;
        QTest::newRow("missing") << QVariant() << QVariant() << O::name << false;
        QTest::newRow("size") << QVariant(QStringLiteral("size")) << QVariant(true) << O::size << true;
        QTest::newRow("lastUsed") << QVariant(QStringLiteral("lastUsed")) << QVariant(false) << O::lastUsed << false;
        QTest::newRow("German name") << QVariant(QStringLiteral("groesse")) << QVariant(QStringLiteral("true")) << O::name << false;
        QTest::newRow("number") << QVariant(qint64(3)) << QVariant(qint64(1)) << O::name << false;
        QTest::newRow("case") << QVariant(QStringLiteral("Size")) << QVariant(QVariantList{true}) << O::name << false;
    }
    void storedSettings()
    {
        QFETCH(QVariant, sortOrder);
        QFETCH(QVariant, appleApps);
        QFETCH(UninstallViewModel::SortOrder, order);
        QFETCH(bool, apple);
        Defaults &d = Defaults::shared();
        d.setValue(QStringLiteral("uninstallSortOrder"), sortOrder);
        d.setValue(QStringLiteral("showsAppleApps"), appleApps);
        makeLibrary(sampleApps());
        UninstallViewModel vm;
        vm.appear();
        QTRY_VERIFY(m_library->hasScanned());
        QCOMPARE(vm.sortOrder(), order);
        QCOMPARE(scans(), QList<bool>{apple});
        QCOMPARE(d.value(QStringLiteral("uninstallSortOrder")), Defaults::normalized(sortOrder));
        QCOMPARE(d.value(QStringLiteral("showsAppleApps")), Defaults::normalized(appleApps));
    }

    void moveSelection_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("selected"); // a name, or "" for none
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("expected"); // "" for none
        QTest::newRow("empty list") << QStringLiteral("zzz") << QString() << 1 << QString();
        QTest::newRow("empty list, selection kept") << QStringLiteral("zzz") << QStringLiteral("Beta") << -1 << QStringLiteral("Beta");
        QTest::newRow("none, down") << QString() << QString() << 1 << QStringLiteral("Alpha");
        QTest::newRow("none, up") << QString() << QString() << -1 << QStringLiteral("Zeta");
        QTest::newRow("hidden, down") << QStringLiteral("com.") << QStringLiteral("Beta") << 1 << QStringLiteral("Alpha");
        QTest::newRow("hidden, up") << QStringLiteral("com.") << QStringLiteral("Beta") << -1 << QStringLiteral("Gamma");
        QTest::newRow("first, up") << QString() << QStringLiteral("Alpha") << -1 << QStringLiteral("Alpha");
        QTest::newRow("last, down") << QString() << QStringLiteral("Zeta") << 1 << QStringLiteral("Zeta");
        QTest::newRow("middle, down") << QString() << QStringLiteral("Café") << 1 << QStringLiteral("Échelle");
        QTest::newRow("middle, up") << QString() << QStringLiteral("Café") << -1 << QStringLiteral("Beta");
    }
    void moveSelection()
    {
        QFETCH(QString, search);
        QFETCH(QString, selected);
        QFETCH(int, step);
        QFETCH(QString, expected);
        scanned(sampleApps());
        UninstallViewModel vm;
        auto urlOf = [](const QString &name) { return name.isEmpty() ? QString() : QStringLiteral("/Applications/%1.app").arg(name); };
        vm.select(urlOf(selected));
        vm.setSearchText(search);
        vm.moveSelection(step);
        QCOMPARE(vm.selection(), urlOf(expected));
        QCOMPARE(vm.displayedURL(), urlOf(expected));
    }

    // The column width in the shipped typeface: 300 at least, 700 at most,
    // 6 narrower in compact density, following the longest name of the
    // whole library even while the search hides it.
    void listWidth()
    {
        QVERIFY(PelkamFont::isAvailable());
        // Empty: no name part; the columns alone make the rest (in the
        // shipped face a little over 300 in regular density).
        const qreal columns = std::ceil(AppListColumns::size() + AppListColumns::status() + 20);
        QCOMPARE(UninstallViewModel::listWidthFor({}, false), std::max(300.0, columns + 30 + 80));
        QCOMPARE(UninstallViewModel::listWidthFor({}, true), std::max(300.0, columns + 24 + 80));
        QVERIFY(UninstallViewModel::listWidthFor({}, true) >= 300);
        const QString huge = QStringLiteral("Ein wirklich außerordentlich langer Programmname, der nie endet, nie, nie");
        QCOMPARE(UninstallViewModel::listWidthFor({QStringLiteral("A"), huge}, false), 700.0);
        const QString longName = QStringLiteral("Quorvel Übersetzungswerkstatt Pro");
        const qreal regular = UninstallViewModel::listWidthFor({longName}, false);
        const qreal compact = UninstallViewModel::listWidthFor({longName}, true);
        QVERIFY2(regular > 306 && regular < 700, qPrintable(QString::number(regular)));
        QCOMPARE(regular - compact, 6.0);
        QCOMPARE(regular, std::ceil(regular));

        // On the screen: reported on appearance and when the names or the
        // density change, never from the search.
        QList<InstalledApp> apps = sampleApps();
        apps.insert(4, appRecord(longName, QStringLiteral("com.example.long"), 1, 1));
        scanned(apps);
        LayoutModel layout;
        UninstallViewModel vm;
        vm.setLayout(&layout);
        vm.appear();
        QCOMPARE(vm.listWidth(), regular);
        QCOMPARE(layout.listWidth(), regular);
        vm.setSearchText(QStringLiteral("Alpha"));
        QCOMPARE(vm.listWidth(), regular);
        KitEnvironment::shared().setDensity(Density::compact);
        QCOMPARE(layout.listWidth(), compact);
        KitEnvironment::shared().setDensity(Density::regular);
        QCOMPARE(layout.listWidth(), regular);
    }

    void selectRequestedApp_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<bool>("firstScanRuns");
        QTest::addColumn<QString>("selected"); // what is selected after
        QTest::addColumn<QString>("search");   // and the search text
        // The search would hide Gamma: it is cleared first.
        QTest::newRow("held") << QStringLiteral("/Applications/Gamma.app") << false
                              << QStringLiteral("/Applications/Gamma.app") << QString();
        QTest::newRow("held, not standardized") << QStringLiteral("/Applications/../Applications/Gamma.app/.") << false
                                                << QStringLiteral("/Applications/Gamma.app") << QString();
        // Dropped: search and selection stay, nothing is adopted.
        QTest::newRow("not held") << QStringLiteral("/Applications/Nope.app") << false
                                  << QStringLiteral("/Applications/Beta.app") << QStringLiteral("Bet");
        // Looked up once the running first scan has delivered its list.
        QTest::newRow("during first scan") << QStringLiteral("/Applications/Gamma.app") << true
                                           << QStringLiteral("/Applications/Gamma.app") << QString();
    }
    void selectRequestedApp()
    {
        QFETCH(QString, requested);
        QFETCH(bool, firstScanRuns);
        QFETCH(QString, selected);
        QFETCH(QString, search);
        AppLibrary *library = makeLibrary(sampleApps(), firstScanRuns);
        UninstallViewModel vm;
        if (!firstScanRuns) {
            library->refresh(false);
            QTRY_VERIFY(library->hasScanned());
            vm.select(QStringLiteral("/Applications/Beta.app"));
            vm.setSearchText(QStringLiteral("Bet"));
        }
        vm.appear();
        QCOMPARE(library->isScanning(), firstScanRuns);
        library->setRequestedApp(requested);
        if (firstScanRuns) {
            QCOMPARE(vm.selection(), QString()); // nothing to look in yet
            QCOMPARE(library->requestedApp(), requested);
            m_gate.release();
            QTRY_VERIFY(library->hasScanned());
        }
        QTRY_COMPARE(vm.selection(), selected);
        QCOMPARE(vm.displayedURL(), selected);
        QCOMPARE(vm.searchText(), search);
        QCOMPARE(library->requestedApp(), QString());
        QCOMPARE(library->apps().size(), sampleApps().size());
        QCOMPARE(scans().size(), 1);
    }

    // A switch changed while a scan runs is not lost: when that scan ends,
    // one more runs with the new value, never two at once.
    void appleSwitchChangedMidScan()
    {
        QList<InstalledApp> apps = sampleApps();
        apps << appRecord(QStringLiteral("Pages"), QStringLiteral("com.apple.iWork.Pages"), 1, 1);
        AppLibrary *library = makeLibrary(apps, true);
        UninstallViewModel vm;
        vm.appear();
        QVERIFY(library->isScanning());
        Defaults::shared().setValue(QStringLiteral("showsAppleApps"), true);
        m_gate.release();
        QTRY_COMPARE(scans().size(), 1);
        QTRY_VERIFY(library->isScanning()); // the catch-up scan
        Defaults::shared().setValue(QStringLiteral("showsAppleApps"), false);
        Defaults::shared().setValue(QStringLiteral("showsAppleApps"), true); // back: nothing more to do
        m_gate.release();
        QTRY_VERIFY(!library->isScanning());
        QCOMPARE(scans(), (QList<bool>{false, true}));
        QVERIFY(appNames(vm.list()->apps()).contains(QStringLiteral("Pages")));
        QCOMPARE(scans().size(), 2); // a further scan would have started with the end of this one
    }

    // A change while the section is not shown is caught up when it appears.
    void appleSwitchChangedWhileHidden()
    {
        QList<InstalledApp> apps = sampleApps();
        apps << appRecord(QStringLiteral("Pages"), QStringLiteral("com.apple.iWork.Pages"), 1, 1);
        AppLibrary *library = makeLibrary(apps);
        {
            UninstallViewModel vm;
            vm.appear();
            QTRY_VERIFY(library->hasScanned() && !library->isScanning());
        }
        Defaults::shared().setValue(QStringLiteral("showsAppleApps"), true);
        QCOMPARE(scans(), QList<bool>{false});
        UninstallViewModel vm;
        vm.appear();
        QTRY_COMPARE(scans(), (QList<bool>{false, true}));
        QTRY_VERIFY(appNames(vm.list()->apps()).contains(QStringLiteral("Pages")));
        // Shown again with the same value: no scan.
        UninstallViewModel again;
        again.appear();
        QVERIFY(!library->isScanning());
        QCOMPARE(scans().size(), 2);
    }
};

QTEST_MAIN(TestUninstallList)
#include "tst_uninstall_list.moc"
