// What the updates screen's header and the dashboard's tile say after a real
// check whose sources failed: the update center over the real checker, the
// sources on a local server (a feed gone, the store lookup failing, the cask
// index not to be had). Neither says all is current while apps could not be
// checked. Leaves render/updates-unchecked-<case>-<density>.png to be looked at.
#include "update-center/CenterFakes.h"

#include "AppLauncher.h"
#include "DashboardModel.h"
#include "DialogRequest.h"
#include "InAppUpdateTrigger.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "RunningApps.h"
#include "Theme.h"
#include "UpdateChecker.h"
#include "UpdateNetwork.h"
#include "UpdateRowsModel.h"
#include "UpdatesTexts.h"
#include "UpdatesViewModel.h"
#include "fixtures/HttpsFixture.h"
#include "fixtures/QuickItems.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtConcurrent>

namespace tst_updates_unchecked {

// Runs the real UpdateChecker against a local HTTPS server and follows its results to three
// places: the view model, the drawn page and the dashboard's tile. For each row, summary writes
// app bundles whose contents decide which source is asked, hands the center a RealChecker and
// creates the view. It then waits for the check to end before it compares. Settings, density, the
// dashboard's center and the environment for new view models are shared by the whole process, so
// they are set before the view exists and cleared afterwards.
const MacFacts appleUnchecked{true, *VersionNumber::parse(QStringLiteral("14.5")), QStringLiteral("sonoma")};

// The center's checker as the app has it: the real one, off the main thread.
struct RealChecker : Checker
{
    QFuture<QList<UpdateInfo>> check(const QList<InstalledApp> &apps,
                                     std::function<void(const UpdateInfo &)> onResult) override
    {
        // The apps and the callback are captured by value, because the job may run after check has
        // returned and the caller's references are gone. appleUnchecked fixes the machine's facts,
        // so the outcome does not depend on the Mac running the test.
        return QtConcurrent::run([apps, onResult] { return UpdateChecker::check(apps, onResult, appleUnchecked); });
    }
};

// Fixed answers in place of the system's accessibility interface: no permission, every app
// launched, and no menu bar to search. The view model thus sees the same on every machine.
struct Untrusted : InAppUpdateTrigger::Accessibility
{
    bool isTrusted() const override { return false; }
    bool hasFinishedLaunching(qint64) const override { return true; }
    std::shared_ptr<InAppUpdateTrigger::Element> menuBar(qint64) const override { return {}; }
};

HttpsFixture::Answer answer(const HttpsFixture::Hit &hit)
{
    // The query is cut off before comparing: "/good.xml?a=1" still matches "/good.xml".
    const QString path = hit.target.section(u'?', 0, 0);
    // The feed offers version 1, the version Good is made with, so Good is answered and current.
    if (hit.host == "feeds.vendor.example" && path == "/good.xml")
        return {200, "<rss xmlns:sparkle=\"x\"><channel><item><sparkle:version>1</sparkle:version>"
                     "<enclosure url=\"https://feeds.vendor.example/a.dmg\"/></item></channel></rss>"};
    // The store and the cask index fail by host, whatever the path. Their different codes, 500 and
    // 503, do not appear in the expected reasons.
    if (hit.host == "itunes.store.example")
        return {500, "down"};
    if (hit.host == "formulae.brew.example")
        return {503, "busy"};
    // This is where gone.xml ends up, and its code is the "HTTP 404" expected in Gone's reason.
    return {404, "missing"};
}

// The server is made once in initTestCase and serves every row; summary needs it for the
// certificate it passes to the settings.
class TestUpdatesUnchecked : public QObject
{
    Q_OBJECT
    std::unique_ptr<HttpsFixture> m_server;

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        m_server = std::make_unique<HttpsFixture>(
            QStringList{"feeds.vendor.example", "itunes.store.example", "formulae.brew.example"});
        QVERIFY(m_server->isValid());
        m_server->setHandler(answer);
        // The .example names are reserved and lead to no real host, so the proxy has to be in
        // place before the first check starts.
        m_server->installProxy();
        DashboardModel::shared().setStartsWork(false);
    }
    // Puts back what the rows leave in process-wide objects; the last row, for one, ends with the
    // compact density.
    void cleanupTestCase()
    {
        DashboardModel::shared().setUpdates(nullptr);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
        UpdatesViewModel::setEnvironmentForNewModels(std::nullopt);
        UpdateNetwork::setConfig({});
    }

    void summary_data()
    {
        QTest::addColumn<QStringList>("apps");
        QTest::addColumn<QString>("density");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("subline"); // its start
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("tileValue");
        QTest::addColumn<QString>("tileCaption");
        // The names are more than labels: summary compares them to decide what each bundle
        // contains, and the reasons are looked up by them.
        const QStringList failing{"Gone", "Nothing", "Store"};
        for (const QString density : {"regular", "compact"}) {
            // Four results with three unchecked: one app answered, so the header may say that no
            // updates were found. The tag also becomes part of the picture's file name.
            QTest::addRow("some failed-%s", qPrintable(density))
                << (QStringList{"Good"} + failing) << density << "Keine Updates gefunden"
                << "3 Apps nicht prüfbar · Zuletzt geprüft " << "exclamationmark.triangle" << "Keine Updates"
                << "3 nicht prüfbar";
            // Three of three unchecked. With no answer at all, both the header and the tile must
            // say that nothing could be checked.
            QTest::addRow("all failed-%s", qPrintable(density))
                << failing << density << "Keine App ließ sich prüfen" << "3 Apps nicht prüfbar · Zuletzt geprüft "
                << "exclamationmark.triangle" << "Nicht prüfbar" << "keine App ließ sich prüfen";
            QTest::addRow("all answered-%s", qPrintable(density))
                << QStringList{"Good"} << density << "Alles aktuell" << "Zuletzt geprüft " << "checkmark.seal"
                << "Alles aktuell" << "keine Updates verfügbar";
        }
    }
    void summary()
    {
        QFETCH(QStringList, apps);
        QFETCH(QString, density);
        QFETCH(QString, headline);
        QFETCH(QString, subline);
        QFETCH(QString, symbol);
        QFETCH(QString, tileValue);
        QFETCH(QString, tileCaption);
        KitEnvironment::shared().setDensityName(density);
        KitEnvironment::shared().setReduceMotion(true);

        // Declared first and so destroyed last: the center and the view model's environment below
        // keep pointers to its clock and defaults.
        CenterRig rig;
        // The certificate lets the client accept the local server. The two addresses send the
        // store lookup and the cask index to the hosts that answer() lets fail.
        Defaults::shared().setValue("updateTrustedCertificates", m_server->caPem());
        Defaults::shared().setValue("updateLookupEndpoint", "https://itunes.store.example/lookup");
        Defaults::shared().setValue("updateCaskIndexURL", "https://formulae.brew.example/api/cask.json");
        UpdateNetwork::setConfig({{5000, 20000, UpdateNetwork::MiB}, {5000, 0, UpdateNetwork::MiB}, {5000, 0, UpdateNetwork::MiB}});
        for (const QString &name : apps) {
            QMap<QString, QString> info;
            // Good and Gone name a feed, Store gets a receipt below, and Nothing gets neither,
            // which leaves the Homebrew index as the source its reason names.
            if (name == "Good")
                info.insert("SUFeedURL", "https://feeds.vendor.example/good.xml");
            if (name == "Gone")
                info.insert("SUFeedURL", "https://feeds.vendor.example/gone.xml");
            const QString path = rig.tree.makeApp("/Applications/" + name + ".app", "com.vendor." + name.toLower(),
                                                  name == "Good" ? "1" : "1.0", "1", info);
            // The receipt must be on disk before fromBundle reads the bundle two steps on.
            if (name == "Store")
                rig.tree.writeFile("/Applications/Store.app/Contents/_MASReceipt/receipt", "r");
            const auto record = InstalledApp::fromBundle(path);
            QVERIFY(record);
            rig.fakes.installed << *record;
        }
        // The unchecked apps have to be on the page, since their group's footer is looked up there
        // later.
        rig.defaults->setValue(QStringLiteral("updatesShowsUnknown"), true);
        RealChecker checker;
        UpdateCenterEnvironment centerEnv = rig.fakes.environment(rig.clock, *rig.defaults);
        // Just the checker is replaced; the rest of the center's environment stays fake. The
        // center gets a pointer, so the checker is declared before it and outlives it.
        centerEnv.checker = &checker;
        UpdateCenter center(centerEnv);
        DashboardModel::shared().setUpdates(&center);
        // The dashboard holds a pointer to a local object. The guard is declared after the center
        // and so detaches it before the center is destroyed, even when a comparison returns early.
        auto detach = qScopeGuard([] { DashboardModel::shared().setUpdates(nullptr); });

        FakeRunningApps running;
        RecordingAppLauncher launcher;
        Untrusted accessibility;
        UpdatesViewModel::Environment env;
        env.center = &center;
        env.defaults = rig.defaults.get();
        env.clock = &rig.clock;
        env.running = &running;
        env.launcher = &launcher;
        env.accessibility = &accessibility;
        env.processorName = QStringLiteral("Apple-Chip");
        env.macOSVersion = QStringLiteral("14.5");
        // Has to come before the component is created, because just the models made from here on
        // get this environment.
        UpdatesViewModel::setEnvironmentForNewModels(env);
        auto reset = qScopeGuard([] { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); });

        // The section is opened: its appearance starts the check.
        KitTestSupport::WarningCollector warnings;
        // The warning collector already exists at this point, so messages from loading the QML
        // count too when they are checked further down.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Updates\nUpdatesView {}\n", QUrl());
        QQuickWindow window;
        const int width = density == "compact" ? 1080 : 1120;
        window.resize(width, 700);
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *view = qobject_cast<QQuickItem *>(made.data());
        // This sets the visual parent alone. The scoped pointer still owns the view and, being
        // declared after the window, deletes it first.
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(width, 700));
        auto *vm = view->property("model").value<UpdatesViewModel *>();
        QVERIFY(vm);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Both conditions are needed: a view that is not checking may simply not have started, and
        // results alone may be there while the check still runs.
        QTRY_VERIFY_WITH_TIMEOUT(!center.results().isEmpty() && !vm->isChecking(), 120000);
        // A failed source still yields a result; these entries are what the unchecked count is
        // made of.
        QCOMPARE(center.results().size(), apps.size());

        QCOMPARE(vm->headline(), headline);
        QVERIFY2(vm->subline().startsWith(subline), qPrintable(vm->subline()));
        QCOMPARE(vm->summarySymbol(), symbol);
        // As drawn: the header's texts in full, inside the window.
        QQuickItem *drawn = itemNamed(window.contentItem(), QStringLiteral("headline"));
        QVERIFY(drawn);
        // The view model is already right at this point, but the drawn text may follow a moment
        // later, hence the retrying comparison.
        QTRY_COMPARE(drawn->property("text").toString(), headline);
        QVERIFY(drawn->isVisible());
        // Mapped to the scene, so the box can be compared with the window's own rectangle.
        const QRectF box = drawn->mapRectToScene(drawn->boundingRect());
        QVERIFY2(QRectF(0, 0, window.width(), window.height()).contains(box), qPrintable(QString::number(box.right())));
        QQuickItem *drawnSubline = itemNamed(window.contentItem(), QStringLiteral("subline"));
        QVERIFY(drawnSubline);
        QTRY_VERIFY(drawnSubline->property("text").toString().startsWith(subline));
        window.grabWindow();
        const QImage image = window.grabWindow();
        QVERIFY(image.save(QDir(KitTestSupport::renderDir())
                               .filePath(QStringLiteral("updates-unchecked-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())))));
        const QStringList found = LayoutChecks::problems(window.contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));

        // Each app that could not be checked says which source failed.
        const QHash<QString, QString> reasons{
            {"Gone", "Der Update-Feed der App ließ sich nicht laden (HTTP 404)."},
            {"Nothing", "Der Homebrew-Katalog ließ sich nicht laden – bitte später erneut prüfen."},
            {"Store", "Die Abfrage beim App Store ist fehlgeschlagen – bitte später erneut prüfen."}};
        QStringList shown;
        for (const QVariantMap &row : vm->unknown()->rows()) {
            const QString name = row.value("name").toString();
            shown << name;
            // 1.0 is the version the failing apps were made with. An app missing from the table
            // would give an empty reason and fail here.
            QCOMPARE(row.value("detail").toString(), QStringLiteral("1.0 · ") + reasons.value(name));
        }
        // Just the shown names are sorted. The expected ones keep the row's order, so the list of
        // failing apps in summary_data has to stay alphabetical.
        shown.sort();
        QStringList expected = apps;
        expected.removeAll(QStringLiteral("Good"));
        QCOMPARE(shown, expected);
        // And the group's footer does not claim that nothing public exists.
        if (!expected.isEmpty()) {
            QQuickItem *group = itemNamed(window.contentItem(), QStringLiteral("unknownGroupFooter"));
            QVERIFY(group);
            QCOMPARE(group->property("footer").toString(), UpdatesTexts::unknownFooter(true));
        }

        // The dashboard's tile over the same center.
        const QVariantMap tile = DashboardModel::shared().tiles().at(2).toMap();
        // The tile is taken by its position, so its section is compared first: a changed order
        // then shows up here and not as a wrong value.
        QCOMPARE(tile.value("section").toString(), QStringLiteral("updates"));
        QCOMPARE(tile.value("value").toString(), tileValue);
        QCOMPARE(tile.value("caption").toString(), tileCaption);
    }
};

} // namespace tst_updates_unchecked

// Unlike a guiless main, this one creates an application with a GUI, which the QQuickWindow needs.
QTEST_MAIN(tst_updates_unchecked::TestUpdatesUnchecked)
#include "tst_updates_unchecked.moc"
