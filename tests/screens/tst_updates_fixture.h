/*
 * Sets up a complete updates screen on test doubles and hands it to view models made afterwards.
 * The constructor fills the rig with applications, prepared answers, settings and one history
 * entry, and only then builds the center. A test next calls checkAsTheDashboardDoes(), which runs
 * the check and skips one update, then setEnvironment(), which passes pointers to the fixture's
 * members on to new models. The fixture must therefore outlive those models, and the test has to
 * reset the environment itself.
 */
#pragma once

// The updates screen's shared fixture: the update center's doubles with
// something in every section, checked as the dashboard does before the
// section is first shown.
#include "update-center/CenterFakes.h"

#include "AppLauncher.h"
#include "InAppUpdateTrigger.h"
#include "RunningApps.h"
#include "UpdatesViewModel.h"

#include <QTest>

#include <functional>

namespace updates_fixture {

// Reports that accessibility access is not granted, while every process counts as launched and no
// menu bar is offered.
struct Untrusted : InAppUpdateTrigger::Accessibility
{
    bool isTrusted() const override { return false; }
    bool hasFinishedLaunching(qint64) const override { return true; }
    std::shared_ptr<InAppUpdateTrigger::Element> menuBar(qint64) const override { return {}; }
};

// A Mac with something in every section: five updates of all four kinds
// (one with a 33-character name, versions as long as real ones), one skipped, a recent update, and an
// application in each collapsible group, every group open.
struct Fixture
{
    // Declared before the center, which is built from it: members are destroyed in reverse order,
    // so the center goes first.
    CenterRig rig;
    std::unique_ptr<UpdateCenter> center;
    FakeRunningApps running;
    RecordingAppLauncher launcher;
    Untrusted accessibility;

    Fixture()
    {
        using K = UpdateInfo::StatusKind;
        // Registers one application with its answer, stored under the bundle identifier. The shape
        // callback adjusts the info before it is inserted, since the map keeps its own copy and
        // later changes would be lost.
        auto add = [this](const QString &name, const QString &id, K kind, const std::function<void(UpdateInfo &)> &shape,
                          const QString &installed = QStringLiteral("4.32.0"), const QString &latest = QStringLiteral("4.33.0")) {
            // Versions as long as real ones: both must stand whole.
            const InstalledApp app = rig.app(name, id, installed);
            UpdateInfo info = CenterRig::info(app, kind, latest);
            shape(info);
            rig.fakes.answers.insert(id, info);
            rig.fakes.installed << app;
        };
        add("Zettelkasten", "com.example.zettel", K::available, [](UpdateInfo &i) {
            SparkleItem item;
            item.downloadURL = QUrl("https://updates.example.com/Zettelkasten.zip");
            i.sparkleItem = item;
            i.mechanism = UpdateMechanism::sparkle(QUrl("https://updates.example.com/feed.xml"), std::nullopt);
            i.releaseNotesURL = QUrl("https://example.com/notes");
        });
        // Has a download but no feed address, unlike the entry above.
        add("Bildbär", "com.example.baer", K::available, [](UpdateInfo &i) {
            SparkleItem item;
            item.downloadURL = QUrl("https://updates.example.com/Baer.dmg");
            i.sparkleItem = item;
            i.mechanism = UpdateMechanism::sparkle(std::nullopt, std::nullopt);
        });
        add(
            "Karten 10", "com.example.karten", K::available, [](UpdateInfo &i) { i.homepage = QUrl("https://karten.example"); },
            QStringLiteral("2024.10.1 (24A335)"), QStringLiteral("2025.2.0 (25B117)"));
        add("Chat", "com.example.chat", K::available,
            [](UpdateInfo &i) { i.mechanism = UpdateMechanism::of(UpdateMechanism::Kind::squirrel); });
        add(
            "Adobe Creative Cloud Cleaner Tool", "com.example.cleaner", K::available,
            [](UpdateInfo &i) {
                i.mechanism = UpdateMechanism::of(UpdateMechanism::Kind::appStore);
                i.storeURL = QUrl("macappstore://apps.apple.com/app/id1");
            },
            QStringLiteral("126.0.6478.127"), QStringLiteral("131.0.6778.86"));
        // The sixth available update. checkAsTheDashboardDoes() finds it by this exact name, so
        // both places must change together.
        add("Übersprungen", "com.example.skipped", K::available, [](UpdateInfo &i) { i.homepage = QUrl("https://skip.example"); });
        add("Kalender", "com.example.kalender", K::managedByApp, [](UpdateInfo &i) {
            i.mechanism = UpdateMechanism::managed(QStringLiteral("Setapp"), QStringLiteral("com.setapp.DesktopClient"));
            i.directDownload = QUrl("https://cdn.example.com/Kalender.dmg");
        });
        add("Alt", "com.example.alt", K::unconfirmed, [](UpdateInfo &i) {
            i.mechanism = UpdateMechanism::of(UpdateMechanism::Kind::appStore);
            i.note = QStringLiteral("Nur für macOS 16");
        });
        // The empty lambda is needed: add() always calls shape, and an empty std::function would
        // throw.
        add("Rechner", "com.example.rechner", K::upToDate, [](UpdateInfo &) {});
        add("Unbekannt", "com.example.unknown", K::unknown, [](UpdateInfo &i) {
            // Replaces the status built from the kind alone by one that carries a reason.
            i.status = UpdateInfo::Status::unknown(QStringLiteral("Kein Update-Feed gefunden"));
            i.homepage = QUrl("https://unknown.example");
        });
        for (const char *open : {"updatesShowsManaged", "updatesShowsUnconfirmed", "updatesShowsUpToDate", "updatesShowsUnknown"})
            rig.defaults->setValue(QString::fromLatin1(open), true);
        rig.defaults->setValue(QStringLiteral("asksBeforeUpdate"), false);
        // This application is not added to the installed ones, so it enters through the history
        // and its backup, not through a check result.
        const InstalledApp recentApp = rig.app("Fotos Pro", "com.example.fotos", "8.0");
        // Dated half an hour before the rig's clock, not the real time, so its age is the same in
        // every run.
        RecentUpdate recent{recentApp.url, recentApp.name, recentApp.bundleID, "7.9.4 (7940)", "8.0.1 (8012)",
                            rig.clock.now().addSecs(-1800), "Über Quorvel – ohne Signaturprüfung", std::nullopt, std::nullopt, {}};
        rig.defaults->setValue(QStringLiteral("updateHistory"), RecentUpdate::encode({recent}));
        rig.fakes.backups.insert(recentApp.bundleID, backupOf(recentApp.bundleID, recentApp.url, QStringLiteral("7.9.4")));
        // Comes last, so that answers, settings, history and backup are all in place when the
        // center is made.
        center = rig.make();
    }

    // The dashboard's check, before the section is first shown; the user
    // skipped one of its updates.
    bool checkAsTheDashboardDoes()
    {
        center->check();
        // Waiting for "not checking" alone could succeed before the check has got going; asking
        // for results as well rules that out.
        if (!QTest::qWaitFor([&] { return !center->isChecking() && !center->results().isEmpty(); }))
            return false;
        for (const UpdateInfo &info : center->available())
            if (info.app.name == QStringLiteral("Übersprungen"))
                center->skip(info);
        // Six updates are available after the check; skipping one must leave five and one skipped.
        // A false return tells the test that the setup itself went wrong.
        return center->available().size() == 5 && center->skippedUpdates().size() == 1;
    }

    void setEnvironment()
    {
        UpdatesViewModel::Environment env;
        env.center = center.get();
        env.defaults = rig.defaults.get();
        env.clock = &rig.clock;
        env.running = &running;
        env.launcher = &launcher;
        env.accessibility = &accessibility;
        // Fixed values, so the screen does not depend on the machine running the test.
        env.processorName = QStringLiteral("Apple-Chip");
        env.macOSVersion = QStringLiteral("15.1");
        UpdatesViewModel::setEnvironmentForNewModels(env);
    }
};

} // namespace updates_fixture
