// Draws the updates screen over the real update center (its doubles, a
// manual clock) in each appearance and both densities: a running check,
// every section filled, the cards by kind, the install confirmation and the
// warning before an install without checks. Leaves
// render/updates-<state>-<appearance>-<density>.png to be looked at and fails
// on a QML warning, cut-off text or a placeholder symbol.
#include "update-center/CenterFakes.h"

#include "AppLauncher.h"
#include "DialogRequest.h"
#include "InAppUpdateTrigger.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "RunningApps.h"
#include "Theme.h"
#include "UpdatesViewModel.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace tst_updates_render {

// Accessibility double for a system where the permission exists but hasn't been granted. It also
// reports every process as launched and hands out an empty menu bar, so no menu entry can be
// reached through it.
struct Untrusted : InAppUpdateTrigger::Accessibility
{
    bool isTrusted() const override { return false; }
    bool hasFinishedLaunching(qint64) const override { return true; }
    std::shared_ptr<InAppUpdateTrigger::Element> menuBar(qint64) const override { return {}; }
};

// A Mac with something in every section.
void fill(CenterRig &rig)
{
    // Registers one app at version 4.2.1 with a prepared answer offering 4.3, stored under its
    // bundle ID. The shape callback has to run before the insert, because the stored answer must
    // already carry its changes. The order of the calls below matters too: states() takes
    // installed.at(0) as Zettelkasten and installed.at(1) as Bildbär.
    auto add = [&rig](const QString &name, const QString &id, UpdateInfo::StatusKind kind,
                      const std::function<void(UpdateInfo &)> &shape) {
        const InstalledApp app = rig.app(name, id, QStringLiteral("4.2.1"));
        UpdateInfo info = CenterRig::info(app, kind, QStringLiteral("4.3"));
        shape(info);
        rig.fakes.answers.insert(id, info);
        rig.fakes.installed << app;
    };
    using K = UpdateInfo::StatusKind;
    add("Zettelkasten", "com.example.zettel", K::available, [](UpdateInfo &i) {
        SparkleItem item;
        item.downloadURL = QUrl("https://updates.example.com/Zettelkasten.zip");
        i.sparkleItem = item;
        i.mechanism = UpdateMechanism::sparkle(QUrl("https://updates.example.com/feed.xml"), std::nullopt);
        i.releaseNotesURL = QUrl("https://example.com/notes");
    });
    // Like Zettelkasten it has a download, but its Sparkle mechanism comes without a feed URL and
    // there are no release notes.
    add("Bildbär", "com.example.baer", K::available, [](UpdateInfo &i) {
        SparkleItem item;
        item.downloadURL = QUrl("https://updates.example.com/Baer.dmg");
        i.sparkleItem = item;
        i.mechanism = UpdateMechanism::sparkle(std::nullopt, std::nullopt);
    });
    // No mechanism and no download are set here, only a homepage.
    add("Karten 10", "com.example.karten", K::available, [](UpdateInfo &i) {
        i.homepage = QUrl("https://karten.example");
    });
    add("Chat", "com.example.chat", K::available, [](UpdateInfo &i) {
        i.mechanism = UpdateMechanism::of(UpdateMechanism::Kind::squirrel);
    });
    add("Kalender", "com.example.kalender", K::managedByApp, [](UpdateInfo &i) {
        i.mechanism = UpdateMechanism::managed(QStringLiteral("Setapp"), QStringLiteral("com.setapp.DesktopClient"));
        i.directDownload = QUrl("https://cdn.example.com/Kalender.dmg");
    });
    // The pending version 4.4 is deliberately different from the 4.3 that the helper puts into
    // every answer, so the two can be told apart in the picture.
    add("Notizen", "com.example.notizen", K::managedByApp, [](UpdateInfo &i) {
        i.mechanism = UpdateMechanism::of(UpdateMechanism::Kind::ownUpdater);
        i.pending = PendingUpdate{QStringLiteral("4.4"), QStringLiteral("Sparkle")};
    });
    add("Alt", "com.example.alt", K::unconfirmed, [](UpdateInfo &i) {
        i.mechanism = UpdateMechanism::of(UpdateMechanism::Kind::appStore);
        i.note = QStringLiteral("Nur für macOS 16");
    });
    add("Rechner", "com.example.rechner", K::upToDate, [](UpdateInfo &) {});
    // The callback replaces the status the helper built, since only this form carries the reason
    // text.
    add("Unbekannt", "com.example.unknown", K::unknown, [](UpdateInfo &i) {
        i.status = UpdateInfo::Status::unknown(QStringLiteral("Kein Update-Feed gefunden"));
        i.homepage = QUrl("https://unknown.example");
    });
}

// Every test row builds its own rig, center, environment and window, while the look settings and
// the environment for new models are process-wide. Each row therefore sets what it needs before it
// creates the view.
class TestUpdatesRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
    }
    void cleanupTestCase()
    {
        // Appearance, density and the model environment outlive a single test function, so they
        // are put back once all rows are done.
        Theme::shared().pinAppearance(std::nullopt);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
        UpdatesViewModel::setEnvironmentForNewModels(std::nullopt);
    }

    // The hint about the Accessibility permission: where the user can grant
    // it, with "Freigeben"; on this system, which has no such permission, it
    // says that the app is only opened and offers no button.
    void accessibilityHint_data()
    {
        QTest::addColumn<bool>("grantable");
        QTest::newRow("permission to grant") << true;
        QTest::newRow("no such permission here") << false;
    }
    void accessibilityHint()
    {
        QFETCH(bool, grantable);
        Theme::shared().pinAppearance(Theme::Appearance::light);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
        CenterRig rig;
        fill(rig);
        std::unique_ptr<UpdateCenter> center = rig.make();
        FakeRunningApps running;
        RecordingAppLauncher launcher;
        Untrusted untrusted;
        UpdatesViewModel::Environment env;
        env.center = center.get();
        env.defaults = rig.defaults.get();
        env.clock = &rig.clock;
        env.running = &running;
        env.launcher = &launcher;
        // The first row uses the double. The second takes the platform's own implementation, so
        // the text expected for it further down depends on the system the test runs on.
        env.accessibility = grantable ? static_cast<InAppUpdateTrigger::Accessibility *>(&untrusted)
                                      : &InAppUpdateTrigger::Accessibility::platform();
        env.processorName = QStringLiteral("Apple-Chip");
        env.macOSVersion = QStringLiteral("15.1");
        // Has to happen before component.create(), because the view gets its model during creation
        // and the model takes its center, clock and settings from here.
        UpdatesViewModel::setEnvironmentForNewModels(env);
        // The environment holds plain pointers to locals of this function. A failing QVERIFY
        // returns early, and the guard clears the environment on that path as well. Being declared
        // after those locals, it runs before they are destroyed.
        auto reset = qScopeGuard([] { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); });

        // Created ahead of the engine, so that warnings raised while the QML loads are collected
        // too.
        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Updates\nUpdatesView {}\n", QUrl());
        QQuickWindow window;
        window.resize(1120, 900);
        // setParentItem() below only sets the visual parent and passes on no ownership, so this
        // pointer keeps the view. Declared after engine and window, it deletes the view before
        // either of them goes away.
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *view = qobject_cast<QQuickItem *>(made.data());
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(1120, 900));
        auto *vm = view->property("model").value<UpdatesViewModel *>();
        QVERIFY(vm);
        window.show();
        // The check starts when the screen appears, so the window must really be exposed before
        // waiting for results.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The screen's appearance checks all applications.
        QTRY_VERIFY(!center->results().isEmpty() && !vm->isChecking());
        QVERIFY(vm->showsAccessibilityHint());

        QList<QQuickItem *> hints;
        // Collects the shown items of this name from the whole item tree. It is a std::function
        // because a lambda stored in an auto variable could not call itself.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("accessibilityHint") && LayoutChecks::isShown(item))
                hints << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        // QTRY_VERIFY may evaluate its expression several times. Clearing the list first makes
        // each evaluation count afresh; otherwise the same hint would be added again and the size
        // would go past 1.
        QTRY_VERIFY((hints.clear(), walk(window.contentItem()), hints.size() == 1));
        QQuickItem *hint = hints.first();
        QList<QQuickItem *> buttons;
        std::function<void(QQuickItem *)> findButton = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("grantButton") && LayoutChecks::isShown(item))
                buttons << item;
            for (QQuickItem *child : item->childItems())
                findButton(child);
        };
        findButton(window.contentItem());
        // This image is dropped. The grab renders a frame, so the second grab starts from a layout
        // that has already been polished.
        window.grabWindow();
        QVERIFY(window.grabWindow().save(QDir(KitTestSupport::renderDir())
                                             .filePath(QStringLiteral("updates-accessibility-%1.png")
                                                           .arg(grantable ? QStringLiteral("grantable")
                                                                          : QStringLiteral("linux")))));
        if (grantable) {
            // Compared word for word, so a change to the wording on the screen has to be made here
            // as well.
            QCOMPARE(hint->property("text").toString(),
                     QStringLiteral("Damit Quorvel in einer App direkt „Nach Updates suchen“ öffnen kann, braucht es die "
                                    "Berechtigung „Bedienungshilfen“. Ohne sie wird die App nur geöffnet."));
            QCOMPARE(buttons.size(), 1);
            QCOMPARE(buttons.first()->property("text").toString(), QStringLiteral("Freigeben"));
        } else {
            QCOMPARE(hint->property("text").toString(),
                     QStringLiteral("Die Freigabe „Bedienungshilfen“ gibt es nur auf dem Mac. Unter Linux öffnet Quorvel "
                                    "die App, und „Nach Updates suchen“ wählst du dort selbst."));
            QCOMPARE(buttons.size(), 0);
        }
        const QStringList found = LayoutChecks::problems(window.contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        // Comes after the grabs, so warnings raised while rendering count too.
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    void states_data() { KitTestSupport::addLookRows(1120, 1080); }
    void states()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, density);
        QFETCH(int, width);
        // The row's tag becomes the end of the file name, which keeps the pictures of different
        // rows from overwriting each other.
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        Theme::shared().pinAppearance(appearance);
        KitEnvironment::shared().setDensityName(density);
        KitEnvironment::shared().setReduceMotion(true);

        CenterRig rig;
        fill(rig);
        // These settings are written before the center and the model exist, so both start out with
        // them.
        rig.defaults->setValue(QStringLiteral("updatesShowsUpToDate"), true);
        rig.defaults->setValue(QStringLiteral("updatesShowsUnknown"), true);
        rig.defaults->setValue(QStringLiteral("updatesShowsUnconfirmed"), true);
        // Keeps the check started by the screen waiting in fakes.held, so the running state can be
        // drawn for as long as needed.
        rig.fakes.holdChecks = true;
        const InstalledApp recentApp = rig.app("Fotos Pro", "com.example.fotos", "8.0");
        // The recent update comes from the stored history rather than from a check. Its time is
        // 1800 seconds, or 30 minutes, before the rig's manual clock, so its age doesn't depend on
        // when the test runs.
        RecentUpdate recent{recentApp.url, recentApp.name, recentApp.bundleID, "7.9", "8.0",
                            rig.clock.now().addSecs(-1800), "Über Quorvel installiert", std::nullopt, std::nullopt, {}};
        rig.defaults->setValue(QStringLiteral("updateHistory"), RecentUpdate::encode({recent}));
        // The backup shares the bundle ID and the old version 7.9 with the history entry above, so
        // the two belong together.
        rig.fakes.backups.insert(recentApp.bundleID, backupOf(recentApp.bundleID, recentApp.url, QStringLiteral("7.9")));
        std::unique_ptr<UpdateCenter> center = rig.make();
        FakeRunningApps running;
        RecordingAppLauncher launcher;
        Untrusted accessibility;
        UpdatesViewModel::Environment env;
        env.center = center.get();
        env.defaults = rig.defaults.get();
        env.clock = &rig.clock;
        env.running = &running;
        env.launcher = &launcher;
        env.accessibility = &accessibility;
        env.processorName = QStringLiteral("Apple-Chip");
        env.macOSVersion = QStringLiteral("15.1");
        // As in accessibilityHint(), this must come before the view is created, and the guard must
        // come after the locals it covers.
        UpdatesViewModel::setEnvironmentForNewModels(env);
        auto reset = qScopeGuard([] { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); });

        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Updates\nUpdatesView {}\n", QUrl());
        QQuickWindow window;
        window.resize(width, 700);
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *view = qobject_cast<QQuickItem *>(made.data());
        view->setParentItem(window.contentItem());
        auto *vm = view->property("model").value<UpdatesViewModel *>();
        QVERIFY(vm);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Fits the window to its content, then saves and checks the picture. A failed check in
        // here returns only from the lambda: the test is marked as failed, and the following
        // states are still drawn.
        auto shoot = [&](const QString &state) {
            for (int round = 0; round < 4; ++round) {
                // The needed height can change once the view has been resized, so it is read again
                // for up to four rounds. A need of 1234.2 gives 1235, and anything below 700 stays
                // at 700. The loop ends as soon as a round asks for the height the window already
                // has.
                const int height = std::max(700, int(std::ceil(view->property("contentNeed").toReal())));
                // The first round never stops here, so the view gets its size and one rendered
                // frame even if the height already fits.
                if (round > 0 && height == window.height())
                    break;
                window.resize(width, height);
                view->setSize(QSizeF(width, height));
                QVERIFY(QTest::qWaitFor([&] { return window.contentItem()->height() == height; }));
                window.grabWindow();
            }
            const QImage image = window.grabWindow();
            QVERIFY(image.save(
                QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("updates-%1-%2.png").arg(state, suffix))));
            const QStringList found = LayoutChecks::problems(window.contentItem());
            QVERIFY2(found.isEmpty(), qPrintable(state + QLatin1Char('\n') + found.join(QLatin1Char('\n'))));
            QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
        };

        // The appearance started a check that is held: the moving bar.
        QTRY_COMPARE(rig.fakes.held.size(), 1);
        shoot(QStringLiteral("checking"));
        // Taken out of the queue and answered by hand, with one result for each app the check
        // asked about, in the same order.
        const auto held = rig.fakes.held.takeFirst();
        QList<UpdateInfo> all;
        for (const InstalledApp &a : held.apps)
            all << rig.fakes.answerFor(a);
        CenterFakes::finishFromThread(held, all);
        // The results don't have to be there when finishFromThread() returns, hence the wait.
        QTRY_VERIFY(!vm->isChecking());

        // One row installing, one failed with the override, and a notice.
        rig.defaults->setValue(QStringLiteral("asksBeforeUpdate"), false);
        const QString zettel = rig.fakes.installed.at(0).url;
        const QString baer = rig.fakes.installed.at(1).url;
        // Bildbär goes first and is finished before Zettelkasten starts, because finishInstall()
        // and installStep() don't say which app they mean.
        vm->start(baer);
        // The true at the end is what allows the override. The wait below relies on it, and so
        // does askOverride() at the end of the test.
        rig.fakes.finishInstall(UpdateInstaller::Outcome::failed(QStringLiteral("Die Signatur passt nicht zum Entwickler."), true));
        QTRY_VERIFY(center->canOverride().contains(baer));
        vm->start(zettel);
        // 31000000 of 52000000 puts the bar at about 60 percent, clearly apart from both empty and
        // full.
        rig.fakes.installStep(UpdateInstaller::Step::downloading(31000000, 52000000));
        QTRY_COMPARE(center->state(zettel).step.kind, UpdateInstaller::Step::Kind::downloading);
        QTRY_VERIFY(center->state(zettel).step.received > 0);
        center->setRestoreNotice(Notice{QStringLiteral("„Fotos Pro“ ist wieder auf Version 7.9. Die neuere Version liegt im Papierkorb."), true});
        shoot(QStringLiteral("sections"));

        rig.defaults->setValue(QStringLiteral("updatesArrangement"), QStringLiteral("byKind"));
        // The flag is false here and true in the notice before, so both forms of the notice get
        // drawn.
        center->setRestoreNotice(Notice{QStringLiteral("Nicht alle DMG-Dateien ließen sich in den Papierkorb legen: Fotos.dmg."), false});
        shoot(QStringLiteral("bykind"));

        // Alt is the only app from fill() with the appStore mechanism.
        rig.defaults->setValue(QStringLiteral("updatesKindFilter"), QStringLiteral("appStore"));
        shoot(QStringLiteral("filtered"));
        // Only the filter is undone. The arrangement stays byKind for the remaining pictures.
        vm->setKindFilter(QStringLiteral("all"));

        // From here on start() asks first. It was off above so that both installs began without a
        // dialog.
        rig.defaults->setValue(QStringLiteral("asksBeforeUpdate"), true);
        // Ends the Zettelkasten download that has been running since the sections picture. The row
        // must have failed and been reset before it can be started again for the confirmation.
        rig.fakes.finishInstall(UpdateInstaller::Outcome::failed(QStringLiteral("Abgebrochen."), false));
        QTRY_COMPARE(center->state(zettel).kind, RowState::Kind::failed);
        vm->resetState(zettel);
        vm->start(zettel);
        QVERIFY(vm->dialog()->isOpen());
        shoot(QStringLiteral("confirm"));
        // Closes the confirmation without installing, which makes room for the override warning.
        vm->dialog()->request()->cancel();
        vm->askOverride(baer);
        shoot(QStringLiteral("override"));
        vm->dialog()->request()->cancel();
    }
};

} // namespace tst_updates_render

// The class is declared in this .cpp file, so the generated moc code has to be included after it.
QTEST_MAIN(tst_updates_render::TestUpdatesRender)
#include "tst_updates_render.moc"
