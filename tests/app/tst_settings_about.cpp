// The About page of the settings: the own updates' rows over the updater's
// state and the stored switches, what its switches and links store and ask,
// the removal's dry run off the GUI thread with its sheet, and the page and
// sheet rendered in every look into render/settings-about-<state>-<look>.png.
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "app/LaptopScreen.h"
#include "AboutWindow.h"
#include "AppInfo.h"
#include "AppShell.h"
#include "Clock.h"
#include "DashboardModel.h"
#include "Defaults.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "MacTree.h"
#include "MotionClock.h"
#include "SelfUpdater.h"
#include "SelfUpdaterLink.h"
#include "SettingsAboutPage.h"
#include "SettingsNavigator.h"
#include "SettingsPageModel.h"
#include "Theme.h"
#include "Workspace.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <atomic>

namespace tst_settings_about {

// Sections and rows are searched in page order, and the first row with the key wins. The sections
// are read anew on each call, so a polling QTRY macro sees changes made after the last try.
QVariantMap aboutRowFor(const SettingsPageModel &page, const QString &key)
{
    for (const QVariant &section : page.sections())
        for (const QVariant &row : section.toMap().value(QStringLiteral("rows")).toList())
            if (row.toMap().value(QStringLiteral("key")).toString() == key)
                return row.toMap();
    // An unknown key gives an empty map, whose values read as an empty string or false. A check
    // for false alone therefore also passes for a row that does not exist; a compared text proves
    // that the row is there.
    return {};
}

// The whole section comes back, so callers can read its header, footer and rows. With two sections
// of the same anchor the first would win.
QVariantMap aboutSectionAt(const SettingsPageModel &page, const QString &anchor)
{
    for (const QVariant &section : page.sections())
        if (section.toMap().value(QStringLiteral("anchor")).toString() == anchor)
            return section.toMap();
    return {};
}

// A stand-in for the app's updater: its state as the test sets it, and what
// the page asked of it.
struct FakeUpdater
{
    // These fields are read when a hook is called, not when it is installed, so a test may change
    // them later. The page may need notifyChanged() before it shows the change.
    bool running = true;
    bool canCheck = true;
    // An empty value means that no check ever took place.
    std::optional<QDateTime> lastCheck;
    bool checks = true;
    bool installs = false;
    // The host of a usable update address; none when the build has none.
    std::optional<QString> updateHost = QStringLiteral("updates.pelkam.de");
    // One text per request, in the order of the calls. A Boolean is written as a digit, so
    // switching the checks off is logged as "checks=0".
    QStringList asked;

    // The hooks keep a bare pointer to this object, while the shared AboutUpdater that holds them
    // lives on. The fake must outlive each page that reads it, so tests declare it before the
    // page, and cleanup() empties the hooks afterwards.
    void install()
    {
        AboutUpdater::Hooks h;
        h.isRunning = [this] { return running; };
        h.canCheck = [this] { return canCheck; };
        h.lastCheck = [this] { return lastCheck; };
        // A stopped updater reports false whatever the field says: running false and checks true
        // gives false. The field keeps its value for the time the updater runs.
        h.automaticallyChecks = [this] { return running && checks; };
        h.automaticallyInstalls = [this] { return running && installs; };
        // The request is logged and also taken over, so the next read of the hook returns the new
        // value.
        h.setAutomaticallyChecks = [this](bool on) { asked << QStringLiteral("checks=%1").arg(on); checks = on; };
        h.setAutomaticallyInstalls = [this](bool on) { asked << QStringLiteral("installs=%1").arg(on); installs = on; };
        // The beta choice is only logged. Its value lives in Defaults under updateKanalBeta, which
        // is why the fake has no field and no reading hook for it.
        h.setReceivesBeta = [this](bool on) { asked << QStringLiteral("beta=%1").arg(on); };
        h.checkForUpdates = [this] { asked << QStringLiteral("check"); };
        h.updateHost = [this] { return updateHost; };
        AboutUpdater::shared().setHooks(h);
    }
};

// Shown items of the window whose class name starts with `type`, by object name.
QQuickItem *shownNamed(QQuickWindow *window, const QString &name)
{
    // The result is shared by all levels of the walk, and the first match in depth-first order
    // stays: once it is set, each further call returns at once.
    QQuickItem *found = nullptr;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        // A hidden item ends the walk for its whole subtree, since in Qt Quick the children of a
        // hidden item are not visible either.
        if (!item->isVisible() || found)
            return;
        if (item->objectName() == name)
            found = item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(window->contentItem());
    // Popups live in the overlay.
    if (!found && window->contentItem()->parentItem())
        walk(window->contentItem()->parentItem());
    // Null means that nothing shown has this name. The tests poll for both outcomes: for an item
    // to appear and for one to go away.
    return found;
}

// The kit's focus ring of a control: shown while it has the focus.
namespace FocusWalkRing {
// The ring is not known by name but found breadth-first among the control's descendants, as the
// first item that has both a "shown" and a "hasFocus" property. That first item alone decides the
// answer.
inline bool shown(QQuickItem *control)
{
    QList<QQuickItem *> pending{control};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        // The control itself is passed over even if it has both properties. The ring must be
        // visible as well as marked as shown, so a ring inside a hidden parent does not count.
        if (item != control && item->property("shown").isValid() && item->property("hasFocus").isValid())
            return item->isVisible() && item->property("shown").toBool();
        pending << item->childItems();
    }
    // A control without any ring counts the same as one whose ring is hidden.
    return false;
}
} // namespace FocusWalkRing

} // namespace tst_settings_about

using namespace tst_settings_about;

// Qt Test runs the private slots as tests, with the rows of the matching _data slot where there is
// one. The tests share process-wide objects (Defaults, the updater's hooks, the theme, the
// navigator), so each must leave them as the next expects; cleanup() runs after each row for that.
class TestSettingsAbout : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test. What is set here stays in force throughout, because
    // cleanup() resets only the hooks, the removal's actions and four stored keys.
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        Defaults::resetShared();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        DashboardModel::shared().setStartsWork(false);
    }
    // The render tests pin an appearance and set a density without undoing it themselves; each of
    // their rows sets its own, and this takes back the last one.
    void cleanupTestCase()
    {
        Theme::shared().pinAppearance(std::nullopt);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
    }
    // The main window's version link, which leads to this page, is spoken
    // with the version and build as the page shows them ("1.0 (Build 1)"),
    // not as the short line it draws ("1.0 (1)").
    void versionLinkSaysTheFullVersion()
    {
        AppShell shell({});
        shell.openWindow(QStringLiteral("main"));
        QQuickWindow *main = shell.mainWindow();
        QVERIFY(main && QTest::qWaitForWindowExposed(main));
        QQuickItem *link = nullptr;
        // The link may appear only after the window is exposed, so the search runs again on each
        // try. The lambda is called on the spot and its result assigned inside the condition,
        // which leaves the found item in link for the checks below.
        QTRY_VERIFY((link = [main]() -> QQuickItem * {
            QList<QQuickItem *> items{main->contentItem()};
            while (!items.isEmpty()) {
                QQuickItem *item = items.takeFirst();
                // Children are queued before the item itself is judged, and hidden items are
                // searched too; only the match has to be visible.
                items << item->childItems();
                if (item->objectName() == QLatin1String("versionLine") && item->isVisible())
                    return item;
            }
            return nullptr;
        }()));
        // Qt returns null for an object without an accessible interface, hence the check before
        // the name is read.
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(link);
        QVERIFY(spoken);
        QCOMPARE(spoken->text(QAccessible::Name),
                 QStringLiteral("Quorvel Version %1, © 2026 Pelkam. Über Quorvel öffnen").arg(AppInfo::fullVersion()));
        // Both sides of the comparison above come from fullVersion(), so it would still hold if
        // that returned the short form. This line pins the long form on its own.
        QVERIFY(AppInfo::fullVersion().contains(QStringLiteral("(Build ")));
        // The page's identity row says the same version.
        SettingsPageModel page;
        page.setTabName(QStringLiteral("about"));
        QTRY_VERIFY(!page.sections().isEmpty());
        // The identity row is taken by position: first section, first row. With an empty list
        // value(0) gives an invalid variant, so a missing row fails the comparison instead of
        // crashing.
        const QVariantMap identity = page.sections().value(0).toMap().value(QStringLiteral("rows")).toList().value(0).toMap();
        QCOMPARE(identity.value(QStringLiteral("value")).toString(), QStringLiteral("Version %1").arg(AppInfo::fullVersion()));
    }

    // Runs after each data row, not just after each test. Without it a beta choice or a switch
    // stored by one row would be read as the starting state of the next.
    void cleanup()
    {
        AboutUpdater::shared().setHooks({});
        SelfRemovalFlow::setActionsForNewFlows({});
        for (const char *key : {"updateKanalBeta", "SUEnableAutomaticChecks", "SUAutomaticallyUpdate", "SULastCheckTime"})
            Defaults::shared().remove(QString::fromLatin1(key));
    }

    // The updater's state and the stored beta switch, as the first box shows them.
    void updateRows_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("canCheck");
        QTest::addColumn<qint64>("checkedSecondsAgo"); // -1: never
        QTest::addColumn<bool>("checks");
        QTest::addColumn<bool>("installs");
        QTest::addColumn<QVariant>("storedBeta");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("checksEnabled");
        QTest::addColumn<bool>("installsEnabled");
        QTest::addColumn<bool>("beta");

        // The fake's own switches are on here, yet both rows must show off and disabled because
        // the updater does not run. Beta shows on with nothing stored, which is its default.
        QTest::newRow("not started") << false << false << qint64(-1) << true << true << QVariant() //
                                     << "In diesem Build nicht aktiv" << false << false << true;
        QTest::newRow("never checked") << true << true << qint64(-1) << true << false << QVariant(false)
                                       << "Noch nie gesucht" << true << true << false;
        // 30 seconds still count as just now.
        QTest::newRow("just now") << true << true << qint64(30) << true << true << QVariant(true)
                                  << "Zuletzt gesucht: gerade eben" << true << true << true;
        // 3 * 86400 + 60 is 259260 seconds, one minute past three full days, so the case does not
        // sit on the boundary. It also has canCheck false while the switches stay enabled: the
        // button and the switches depend on different conditions.
        QTest::newRow("days ago") << true << false << qint64(3 * 86400 + 60) << true << false << QVariant()
                                  << "Zuletzt gesucht: vor 3 Tagen" << true << true << true;
        // Automatic downloads keep their value while checks are off.
        QTest::newRow("checks off") << true << true << qint64(-1) << false << true << QVariant()
                                    << "Noch nie gesucht" << true << false << true;
        // A beta switch stored as text is no choice: the default holds.
        QTest::newRow("beta as text") << true << true << qint64(-1) << true << false
                                      << QVariant(QStringLiteral("false")) << "Noch nie gesucht" << true << true << true;
    }
    void updateRows()
    {
        QFETCH(bool, running);
        QFETCH(bool, canCheck);
        QFETCH(qint64, checkedSecondsAgo);
        QFETCH(bool, checks);
        QFETCH(bool, installs);
        QFETCH(QVariant, storedBeta);
        QFETCH(QString, status);
        QFETCH(bool, checksEnabled);
        QFETCH(bool, installsEnabled);
        QFETCH(bool, beta);

        // The same manual clock dates the last check and is read by the page, so the age is
        // exactly the number in the row, however slow the test runs.
        ManualClock clock;
        FakeUpdater updater;
        updater.running = running;
        updater.canCheck = canCheck;
        // For -1 the date stays empty, which the page must tell apart from an old date.
        if (checkedSecondsAgo >= 0)
            updater.lastCheck = clock.now().addSecs(-checkedSecondsAgo);
        updater.checks = checks;
        updater.installs = installs;
        updater.install();
        // An invalid QVariant stands for a choice that was never made.
        Defaults::shared().setValue(QStringLiteral("updateKanalBeta"), storedBeta);

        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), clock);
        page.setTabName(QStringLiteral("about"));
        const QVariantMap identity = aboutRowFor(page, QStringLiteral("selfUpdate:check"));
        QCOMPARE(identity.value(QStringLiteral("status")).toString(), status);
        // The button follows canCheck alone, not whether the updater runs.
        QCOMPARE(identity.value(QStringLiteral("enabled")).toBool(), canCheck);
        QCOMPARE(identity.value(QStringLiteral("title")).toString(), QStringLiteral("Quorvel"));
        QVERIFY(identity.value(QStringLiteral("value")).toString().startsWith(QStringLiteral("Version ")));

        const QVariantMap checksRow = aboutRowFor(page, QStringLiteral("selfUpdate:checks"));
        QCOMPARE(checksRow.value(QStringLiteral("value")).toBool(), running && checks);
        QCOMPARE(checksRow.value(QStringLiteral("enabled")).toBool(), checksEnabled);
        // In the row "checks off" this switch is on but disabled: value true, enabled false. The
        // two are compared separately for that reason.
        const QVariantMap installsRow = aboutRowFor(page, QStringLiteral("selfUpdate:installs"));
        QCOMPARE(installsRow.value(QStringLiteral("value")).toBool(), running && installs);
        QCOMPARE(installsRow.value(QStringLiteral("enabled")).toBool(), installsEnabled);
        const QVariantMap betaRow = aboutRowFor(page, QStringLiteral("updateKanalBeta"));
        QCOMPARE(betaRow.value(QStringLiteral("value")).toBool(), beta);
        // Beta can be changed in each of these rows, even with a stopped updater, because the fake
        // has an update address by default. Without one it is disabled too, as
        // switchesWithoutAnAddress() shows.
        QVERIFY(betaRow.value(QStringLiteral("enabled")).toBool());

        // The boxes that other parts jump to.
        QCOMPARE(aboutSectionAt(page, QStringLiteral("quorvel-aktualisieren")).value(QStringLiteral("rows")).toList().size(), 4);
        QCOMPARE(aboutSectionAt(page, QStringLiteral("quorvel-entfernen")).value(QStringLiteral("header")).toString(),
                 QStringLiteral("Entfernen"));
    }

    // The updater tells of a check; the status line follows it.
    void statusFollowsTheUpdater()
    {
        ManualClock clock;
        FakeUpdater updater;
        updater.install();
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), clock);
        page.setTabName(QStringLiteral("about"));
        QCOMPARE(aboutRowFor(page, QStringLiteral("selfUpdate:check")).value(QStringLiteral("status")).toString(),
                 QStringLiteral("Noch nie gesucht"));
        // Changing the field tells nobody. The page learns of it through notifyChanged(), and the
        // check polls because the new rows may come only with a later turn of the event loop.
        updater.lastCheck = clock.now();
        AboutUpdater::shared().notifyChanged();
        QTRY_COMPARE(aboutRowFor(page, QStringLiteral("selfUpdate:check")).value(QStringLiteral("status")).toString(),
                     QStringLiteral("Zuletzt gesucht: gerade eben"));
    }

    // The switches through the real updater: each writes its own key with a
    // Boolean; a switch of an updater that was not started stores nothing.
    void switchesStoreThroughTheUpdater_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("storedKey");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("checks off") << true << "selfUpdate:checks" << false << "SUEnableAutomaticChecks" << QVariant(false);
        QTest::newRow("checks on") << true << "selfUpdate:checks" << true << "SUEnableAutomaticChecks" << QVariant(true);
        QTest::newRow("installs on") << true << "selfUpdate:installs" << true << "SUAutomaticallyUpdate" << QVariant(true);
        QTest::newRow("beta off") << true << "updateKanalBeta" << false << "updateKanalBeta" << QVariant(false);
        // An invalid variant as the expected value means that the key must still be missing after
        // the switch was set.
        QTest::newRow("not started: checks") << false << "selfUpdate:checks" << false << "SUEnableAutomaticChecks"
                                             << QVariant();
        QTest::newRow("not started: installs") << false << "selfUpdate:installs" << true << "SUAutomaticallyUpdate"
                                               << QVariant();
        // The beta channel is a choice of its own, updater or not.
        QTest::newRow("not started: beta") << false << "updateKanalBeta" << false << "updateKanalBeta" << QVariant(false);
    }
    void switchesStoreThroughTheUpdater()
    {
        QFETCH(bool, started);
        QFETCH(QString, key);
        QFETCH(bool, on);
        QFETCH(QString, storedKey);
        QFETCH(QVariant, stored);

        ManualClock clock;
        SelfUpdater updater(nullptr);
        // The updater gets the test's clock and callbacks that do nothing.
        updater.setEnvironment({&clock, [] {}, [] {}, [](const QString &, const QStringList &) {}});
        // Connecting comes first: the next lines copy the hooks, replace only the update address
        // and set them again. In the other order the copy would lack the real updater's hooks.
        SelfUpdaterLink::connect(updater);
        // As a build with an update address: without one the switches take nothing.
        AboutUpdater::Hooks hooks = AboutUpdater::shared().hooks();
        hooks.updateHost = [] { return std::optional<QString>(QStringLiteral("updates.pelkam.de")); };
        AboutUpdater::shared().setHooks(hooks);
        if (started)
            updater.start();
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), clock);
        page.setTabName(QStringLiteral("about"));
        // The switch is set through the page, as a click would do it, and the result is read
        // straight from Defaults.
        page.setSwitch(key, on);
        const QVariant value = Defaults::shared().value(storedKey);
        // The type is compared on its own because QVariant's equality converts between number
        // types: QVariant(1) equals QVariant(true). Only this line makes sure that a Boolean was
        // stored.
        QCOMPARE(value.typeId(), stored.typeId());
        QCOMPARE(value, stored);
        // The row shows what was stored.
        if (stored.isValid())
            QTRY_COMPARE(aboutRowFor(page, key).value(QStringLiteral("value")).toBool(), on);
    }

    // A running updater without an update address never asks: the automatic
    // switches and the beta channel show off, cannot be changed, say why,
    // and a switch set anyway asks the updater nothing.
    void switchesWithoutAnAddress()
    {
        ManualClock clock;
        FakeUpdater updater;
        // Everything that could turn the switches on is on: both fields here and the stored beta
        // choice below. If they show off all the same, only the missing address can be the cause.
        updater.checks = true;
        updater.installs = true;
        updater.updateHost = std::nullopt;
        updater.install();
        Defaults::shared().setValue(QStringLiteral("updateKanalBeta"), true);
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), clock);
        page.setTabName(QStringLiteral("about"));
        for (const char *key : {"selfUpdate:checks", "selfUpdate:installs", "updateKanalBeta"}) {
            const QVariantMap row = aboutRowFor(page, QLatin1String(key));
            QVERIFY2(!row.value(QStringLiteral("value")).toBool(), key);
            QVERIFY2(!row.value(QStringLiteral("enabled")).toBool(), key);
            // The compared text also proves that the row exists, which the two checks for false
            // above cannot.
            QCOMPARE(row.value(QStringLiteral("detail")).toString(),
                     QStringLiteral("Ohne Update-Adresse in diesem Build nicht verfügbar"));
            // The model is asked directly, past the disabled control, so the refusal has to be in
            // the model or behind it and not only in the control.
            page.setSwitch(QLatin1String(key), true);
        }
        QCOMPARE(updater.asked, QStringList());
        // Showing beta as off does not touch the stored choice; it is still there for a build that
        // has an address.
        QCOMPARE(Defaults::shared().value(QStringLiteral("updateKanalBeta")), QVariant(true));
        Defaults::shared().remove(QStringLiteral("updateKanalBeta"));
    }

    // The first box's explanation says what this build does about its own
    // updates: nothing without an update address (and nothing is asked
    // then), a daily look at the address, or a look when asked.
    void ownUpdatesFooter_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("checks");
        QTest::addColumn<QString>("footer");
        // The end of the text is the same for the daily look and the look on request; the two rows
        // differ only in how they begin.
        const QString rest = QStringLiteral(
            " nach einer neuen Version und zeigt sie mit den Änderungen an. Jede Version ist von PELKAM signiert – "
            "Quorvel installiert nur, was diese Prüfung besteht. Beta-Versionen kommen früher, können aber noch "
            "Fehler enthalten. Übertragen wird nur die Anfrage nach der Versionsliste.");
        // An address is given here on purpose: a stopped updater decides the text before the
        // address is considered.
        QTest::newRow("not started") << false << "updates.pelkam.de" << true
                                     << "In diesem Build ist die Update-Suche von Quorvel nicht aktiv: Quorvel sucht nicht "
                                        "nach neuen Versionen und fragt dafür nirgends an.";
        // The empty host stands for no address, as the column holds a plain string; the test turns
        // it into an empty optional.
        QTest::newRow("no address") << true << "" << true
                                    << "In diesem Build ist keine Update-Adresse hinterlegt: Quorvel sucht nicht selbst "
                                       "nach neuen Versionen und fragt dafür nirgends an. Neue Versionen gibt es auf "
                                       + QUrl(AppInfo::websiteURL()).host() + ".";
        QTest::newRow("daily") << true << "updates.pelkam.de" << true
                               << "Quorvel sucht täglich auf updates.pelkam.de" + rest;
        // Only the automatic checks differ from the row "daily", so the change of wording must
        // come from them.
        QTest::newRow("when asked") << true << "updates.pelkam.de" << false
                                    << "Quorvel sucht auf updates.pelkam.de, sobald du „Nach Updates suchen“ drückst,"
                                       + rest;
    }
    void ownUpdatesFooter()
    {
        QFETCH(bool, running);
        QFETCH(QString, host);
        QFETCH(bool, checks);
        QFETCH(QString, footer);
        ManualClock clock;
        FakeUpdater updater;
        updater.running = running;
        updater.checks = checks;
        updater.updateHost = host.isEmpty() ? std::nullopt : std::optional<QString>(host);
        updater.install();
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), clock);
        page.setTabName(QStringLiteral("about"));
        QCOMPARE(aboutSectionAt(page, QStringLiteral("quorvel-aktualisieren")).value(QStringLiteral("footer")).toString(),
                 footer);
    }

    // This build's own updater has no update address: the page says so.
    void ownUpdatesOfThisBuild()
    {
        ManualClock clock;
        SelfUpdater updater(nullptr);
        updater.setEnvironment({&clock, [] {}, [] {}, [](const QString &, const QStringList &) {}});
        SelfUpdaterLink::connect(updater);
        // Unlike switchesStoreThroughTheUpdater(), this test leaves the connected hooks as they
        // are. The updater is started, so the text for a stopped updater cannot be the one shown.
        updater.start();
        QVERIFY(!updater.canCheck());
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), clock);
        page.setTabName(QStringLiteral("about"));
        const QString footer =
            aboutSectionAt(page, QStringLiteral("quorvel-aktualisieren")).value(QStringLiteral("footer")).toString();
        // Only the beginning is compared; ownUpdatesFooter() checks the whole sentence.
        QVERIFY2(footer.startsWith(QStringLiteral("In diesem Build ist keine Update-Adresse hinterlegt")),
                 qPrintable(footer));
    }

    // The removal box names what does the same when the app no longer
    // starts: the script in the bundle, not a disk image this build lacks.
    void removalFooterNamesTheScript()
    {
        ManualClock clock;
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), clock);
        page.setTabName(QStringLiteral("about"));
        const QString footer =
            aboutSectionAt(page, QStringLiteral("quorvel-entfernen")).value(QStringLiteral("footer")).toString();
        QCOMPARE(footer, QStringLiteral("Vorher zeigt Quorvel genau an, was entfernt wird. Startet die App nicht mehr, "
                                        "hilft das Skript „uninstall_quorvel.sh“ in Quorvel.app/Contents/Resources – es "
                                        "macht dasselbe."));
        // The text names a file, so the built bundle must really contain it. The build directory
        // comes from the environment; if that variable is unset, the path is taken from the
        // working directory.
        QVERIFY(QFileInfo(QDir(qEnvironmentVariable("QUORVEL_BINARY_DIR"))
                              .filePath(QStringLiteral("Quorvel.app/Contents/Resources/uninstall_quorvel.sh")))
                    .isFile());
    }

    // The check button and the beta switch go to the updater; links open
    // only the maker's pages.
    void actionsReachTheUpdaterAndTheBrowser()
    {
        ManualClock clock;
        FakeUpdater updater;
        updater.install();
        RecordingWorkspace workspace;
        // The workspace is a local object set as the current one by pointer. The guard is declared
        // after it and so runs before it is destroyed, also when a failed check leaves the test
        // early.
        Workspace::setCurrent(&workspace);
        auto reset = qScopeGuard([] { Workspace::setCurrent(nullptr); });
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), clock);
        page.setTabName(QStringLiteral("about"));

        page.trigger(QStringLiteral("selfUpdate:check"));
        page.setSwitch(QStringLiteral("updateKanalBeta"), true);
        page.setSwitch(QStringLiteral("selfUpdate:checks"), false);
        // The whole log is compared, so the order counts and no request may come twice or be
        // added.
        QCOMPARE(updater.asked, (QStringList{"check", "beta=1", "checks=0"}));
        // Off, the downloads switch waits but keeps its value.
        QTRY_VERIFY(!aboutRowFor(page, QStringLiteral("selfUpdate:installs")).value(QStringLiteral("enabled")).toBool());

        // No check while the updater cannot check.
        updater.canCheck = false;
        // canCheck changed without notifyChanged(), so the press is refused only if the updater is
        // asked again at that moment. The count of 1 is the check from before.
        page.trigger(QStringLiteral("selfUpdate:check"));
        QCOMPARE(updater.asked.count(QStringLiteral("check")), 1);

        QStringList linkKeys;
        for (const QVariant &section : page.sections())
            for (const QVariant &row : section.toMap().value(QStringLiteral("rows")).toList())
                if (row.toMap().value(QStringLiteral("kind")).toString() == QLatin1String("link"))
                    linkKeys << row.toMap().value(QStringLiteral("key")).toString();
        // The number is fixed before the links are pressed, so a link that was added or lost shows
        // up here and not as a puzzling list of paths.
        QCOMPARE(linkKeys.size(), 4);
        for (const QString &key : linkKeys)
            page.trigger(key);
        // Two keys that no row offers: a local file, and a foreign host with the same path as one
        // of the real links. If the model went by the path alone, the imprint would be in the list
        // twice.
        page.trigger(QStringLiteral("link:file:///etc/passwd"));
        page.trigger(QStringLiteral("link:https://example.com/impressum.html"));
        QStringList opened;
        for (const QUrl &url : workspace.opened())
            opened << url.path();
        QCOMPARE(opened, (QStringList{"/", "/impressum.html", "/apps/legal/quorvel-datenschutz",
                                      "/apps/legal/nutzungsbedingungen"}));
    }

    // The dry run takes its time off the GUI thread: the button is busy, the
    // window keeps answering, a second press starts no second run, and the
    // sheet comes with the report.
    void dryRunLeavesTheWindowAnswering()
    {
        QSemaphore release;
        // Atomic, because the dry run counts on another thread while the test reads on this one.
        std::atomic<int> runs{0};
        SelfRemovalFlow::Actions actions;
        // The lambda captures locals by reference, so the run must be over before the test
        // returns. The release further down and the wait for the sheet see to that.
        actions.preview = [&] {
            ++runs;
            // Bounded, so that a blocking dry run fails the test instead of hanging it.
            release.tryAcquire(1, 20000);
            return QStringLiteral("• ~/Library/Logs/Quorvel – 4,1 KB");
        };
        SelfRemovalFlow::setActionsForNewFlows(actions);
        SelfRemovalFlow flow;

        flow.startPreview();
        QVERIFY(flow.previewBusy());
        QVERIFY(!flow.sheetShown());
        bool answered = false;
        // A timer of zero milliseconds fires only when the event loop turns, so it shows that the
        // GUI thread is not held by the dry run.
        QTimer::singleShot(0, this, [&] { answered = true; });
        // It also waits until the run has really begun. The second press below then falls in the
        // middle of it, with the run held at the semaphore.
        QTRY_VERIFY(answered && runs == 1);
        flow.startPreview();
        QVERIFY(flow.previewBusy());

        release.release();
        QTRY_VERIFY(flow.sheetShown());
        QVERIFY(!flow.previewBusy());
        QCOMPARE(flow.preview(), QStringLiteral("• ~/Library/Logs/Quorvel – 4,1 KB"));
        // Checked after the sheet has come, so a second run started by the second press would have
        // been counted if it had begun by then.
        QCOMPARE(runs.load(), 1);
        flow.cancel();
        QVERIFY(!flow.sheetShown());
    }

    // Confirming: busy until the answer; a failure stays until the next
    // attempt replaces it, a success clears it. Cancel and a second confirm
    // do nothing meanwhile.
    void confirmShowsTheAnswer()
    {
        // Each attempt leaves its promise here, so the test decides when and how the removal
        // answers. The size of the list is the number of attempts.
        QList<std::shared_ptr<QPromise<std::optional<QString>>>> pending;
        SelfRemovalFlow::Actions actions;
        actions.preview = [] { return QString(); };
        actions.run = [&] {
            auto promise = std::make_shared<QPromise<std::optional<QString>>>();
            // The promise is started before its future is handed out, so the flow sees an
            // operation under way and not one that has yet to begin.
            promise->start();
            pending << promise;
            return promise->future();
        };
        SelfRemovalFlow::setActionsForNewFlows(actions);
        SelfRemovalFlow flow;
        flow.confirm(); // no sheet, nothing to confirm
        QCOMPARE(pending.size(), 0);
        flow.startPreview();
        QTRY_VERIFY(flow.sheetShown());
        // An empty report still opens the sheet; the flow does not take it for a failure.
        QCOMPARE(flow.preview(), QString());

        // A text is a failure and its message, an empty optional a success. The result must be
        // added before finish(), since a finished promise takes no more results.
        auto answer = [&](const std::optional<QString> &text) {
            pending.last()->addResult(text);
            pending.last()->finish();
        };
        flow.confirm();
        QVERIFY(flow.isRunning());
        flow.confirm();
        flow.cancel();
        // Neither the second confirm nor the cancel had an effect: still one attempt, and the
        // sheet stays open.
        QCOMPARE(pending.size(), 1);
        QVERIFY(flow.sheetShown());
        answer(QStringLiteral("Das Entfernen ließ sich nicht vorbereiten: Kein Speicherplatz"));
        QTRY_VERIFY(!flow.isRunning());
        QCOMPARE(flow.error(), QStringLiteral("Das Entfernen ließ sich nicht vorbereiten: Kein Speicherplatz"));

        flow.confirm();
        // The second attempt is running and the old message still stands. It goes only with the
        // answer, here a success that leaves it empty.
        QCOMPARE(flow.error(), QStringLiteral("Das Entfernen ließ sich nicht vorbereiten: Kein Speicherplatz"));
        answer(std::nullopt);
        QTRY_VERIFY(!flow.isRunning());
        QCOMPARE(flow.error(), QString());
        QCOMPARE(pending.size(), 2);
    }

    // The page and the sheet in every look: the top of the page, the
    // removal box lit by a jump, the sheet with a long report, and the sheet
    // starting the removal after a failed attempt.
    // The About window's links are Tab stops, one after the other, each
    // with its ring inside the window; Return opens the link's page in the
    // browser. Rendered in light and dark into render/about-window-<look>.png.
    void aboutWindowByKeyboard_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::newRow("light") << Theme::Appearance::light;
        QTest::newRow("dark") << Theme::Appearance::dark;
    }
    void aboutWindowByKeyboard()
    {
        QFETCH(Theme::Appearance, appearance);
        Theme::shared().pinAppearance(appearance);
        RecordingWorkspace workspace;
        Workspace::setCurrent(&workspace);
        auto reset = qScopeGuard([] { Workspace::setCurrent(nullptr); });
        // Collects messages from before the window is built until after it has closed, where the
        // list must be empty.
        KitTestSupport::WarningCollector warnings;
        AboutWindow::install();
        AppInfo::showAboutPanel();
        QTRY_VERIFY(AboutWindow::window() && AboutWindow::window()->isVisible());
        QQuickWindow *window = AboutWindow::window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A few turns of the event loop let the window finish its pending layout and focus work
        // before its size is read and the first Tab is sent.
        for (int n = 0; n < 5; ++n)
            QCoreApplication::processEvents();
        const QRectF inside(0, 0, window->width(), window->height());
        QStringList reached;
        // Twelve presses are an upper bound, so a broken Tab order cannot loop for ever. Normally
        // the walk ends sooner, at the first link met a second time.
        for (int n = 0; n < 12; ++n) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *focused = window->activeFocusItem();
            QVERIFY(focused);
            // Other controls may take the focus in between; only the links are counted.
            if (focused->objectName() != QLatin1String("aboutCreditLink"))
                continue;
            const QString title = focused->property("text").toString();
            if (reached.contains(title))
                break;
            reached << title;
            QVERIFY2(LayoutChecks::inside(LayoutChecks::sceneRect(focused), inside), qPrintable(title));
            QVERIFY2(FocusWalkRing::shown(focused), qPrintable(title));
            // One link stands for all: the picture is taken while its ring shows, and Return is
            // pressed only here, so exactly one page may be opened.
            if (title == QLatin1String("Impressum")) {
                QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir()).filePath(
                    QStringLiteral("about-window-%1.png").arg(appearance == Theme::Appearance::dark ? "dark" : "light"))));
                QTest::keyClick(window, Qt::Key_Return);
            }
        }
        // In the order they read, from wherever the focus stood.
        QCOMPARE(reached.size(), 4);
        const QStringList order{QUrl(AppInfo::websiteURL()).host(), QStringLiteral("Impressum"),
                                QStringLiteral("Datenschutz"), QStringLiteral("Nutzungsbedingungen")};
        // The first Tab may land on any of the links, so the expected order is turned to match. If
        // the walk began at index 2, it must go on as 2, 3, 0, 1.
        const qsizetype start = order.indexOf(reached.constFirst());
        QVERIFY(start >= 0);
        for (qsizetype i = 0; i < 4; ++i)
            QCOMPARE(reached.at(i), order.at((start + i) % 4));
        QCOMPARE(workspace.opened().size(), 1);
        QCOMPARE(workspace.opened().constFirst().path(), QStringLiteral("/impressum.html"));
        const QStringList found = LayoutChecks::problems(window->contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        window->close();
        QTRY_VERIFY(!window->isVisible());
        // Checked last, so that warnings raised while the window closes count as well.
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    void render_data() { KitTestSupport::addLookRows(820, 700); }
    void render()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, density);
        QFETCH(int, width);
        // The row's name goes into the file name, which keeps the pictures of the looks apart.
        const QString look = QString::fromLatin1(QTest::currentDataTag());
        Theme::shared().pinAppearance(appearance);
        KitEnvironment::shared().setDensityName(density);
        KitEnvironment::shared().setReduceMotion(true);
        auto motion = qScopeGuard([] { KitEnvironment::shared().setReduceMotion(false); });
        ManualClock clock;
        // Motion now moves only when the test advances this clock, so the highlight is caught at
        // the same point in each run. The guard below takes the pointer back before the clock is
        // destroyed.
        MotionClock::set(&clock);
        auto resetClock = qScopeGuard([] { MotionClock::set(nullptr); });

        FakeUpdater updater;
        updater.lastCheck = clock.now().addDays(-2);
        updater.install();
        QString report;
        for (const char *item : {"~/Applications/Quorvel.app – 48,2 MB", "Hilfsdienst (com.pelkam.Quorvel.Helper)",
                                 "~/Library/Preferences/com.pelkam.Quorvel.plist – 4,1 KB",
                                 "~/Library/Caches/com.pelkam.Quorvel – 12,7 MB", "~/Library/Logs/Quorvel – 20,5 KB",
                                 "~/Library/Application Support/Quorvel – 310,0 MB"})
            report += QStringLiteral("• %1\n").arg(QString::fromUtf8(item));
        // Six entries three times over give 18 lines, a report long enough to test the sheet with
        // much text. Trimming drops the last line break.
        report = (report + report + report).trimmed();
        QPromise<std::optional<QString>> started;
        SelfRemovalFlow::Actions actions;
        actions.preview = [report] { return report; };
        int attempts = 0;
        // The first attempt fails at once with a ready answer. The second stays open until the
        // test finishes the promise, which gives time for the picture of the running state.
        actions.run = [&] {
            if (++attempts == 1)
                return QtFuture::makeReadyFuture(
                    std::optional<QString>(QStringLiteral("Das Statusfenster ließ sich nicht öffnen: Zugriff verweigert")));
            started.start();
            return started.future();
        };
        SelfRemovalFlow::setActionsForNewFlows(actions);

        KitTestSupport::WarningCollector warnings;
        AppShell shell({});
        // The tab is chosen before the window is opened, so the window comes up on this page.
        SettingsNavigator::shared().show(SettingsTab::about);
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(window);
        window->resize(width, 740);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Each state is saved before its layout is checked, so a failed check still leaves the
        // picture to look at.
        auto save = [&](const QString &state) {
            QTest::qWait(50);
            const QImage image = window->grabWindow();
            QVERIFY(image.save(QDir(KitTestSupport::renderDir())
                                   .filePath(QStringLiteral("settings-about-%1-%2.png").arg(state, look))));
            QStringList found = LayoutChecks::problems(window->contentItem());
            // Content in a scroll view may reach beyond the visible part, so reports about
            // clipping there are expected and dropped. All other findings fail the state.
            found.removeIf([](const QString &p) { return p.endsWith(QLatin1String("clipped by DraggableScrollView"))
                                                         || p.contains(QLatin1String("Flickable")); });
            QVERIFY2(found.isEmpty(), qPrintable(state + QLatin1Char('\n') + found.join(QLatin1Char('\n'))));
        };
        save(QStringLiteral("top"));
        // A build without an update address: the switches off, saying why.
        updater.updateHost = std::nullopt;
        AboutUpdater::shared().notifyChanged();
        QTest::qWait(50);
        save(QStringLiteral("no-address"));
        // The address comes back before the next pictures, which would otherwise show the disabled
        // switches too.
        updater.updateHost = QStringLiteral("updates.pelkam.de");
        AboutUpdater::shared().notifyChanged();

        SettingsNavigator::shared().show(SettingsTab::about, QStringLiteral("quorvel-entfernen"));
        // The navigator's target is empty once the jump has been taken up. Only then is the clock
        // advanced, so the 800 ms count from the jump and not from before it.
        QTRY_VERIFY(!SettingsNavigator::shared().target());
        clock.advanceMs(800);
        QTRY_COMPARE(SettingsNavigator::shared().highlighted(), QStringLiteral("quorvel-entfernen"));
        save(QStringLiteral("removal"));
        // Together with the 800 ms before, the clock stands 3000 ms past the jump when the button
        // is pressed.
        clock.advanceMs(2200);

        QQuickItem *start = shownNamed(window, QStringLiteral("startSelfRemoval"));
        QVERIFY(start);
        // Mouse events need window coordinates, so the middle of the button is mapped to the
        // scene. The position is taken now, after the jump has scrolled the page.
        const QPointF at = start->mapToScene(QPointF(start->width() / 2, start->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, at.toPoint());
        QQuickItem *sheetConfirm = nullptr;
        // The sheet opens only once the dry run has come back, hence the polling. The found button
        // is kept for both confirming clicks.
        QTRY_VERIFY((sheetConfirm = shownNamed(window, QStringLiteral("selfRemovalConfirm"))));
        save(QStringLiteral("sheet"));

        QTest::mouseClick(window, Qt::LeftButton, {},
                          sheetConfirm->mapToScene(QPointF(sheetConfirm->width() / 2, sheetConfirm->height() / 2)).toPoint());
        QTRY_VERIFY(shownNamed(window, QStringLiteral("selfRemovalError")));
        save(QStringLiteral("failed"));
        // The same button is pressed again: after a failure the sheet stays open and offers
        // another attempt.
        QTest::mouseClick(window, Qt::LeftButton, {},
                          sheetConfirm->mapToScene(QPointF(sheetConfirm->width() / 2, sheetConfirm->height() / 2)).toPoint());
        // The counter shows that the click reached the flow. From here on the second attempt is
        // open, as its promise is not yet finished.
        QTRY_COMPARE(attempts, 2);
        // Escape does nothing while the removal starts.
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(shownNamed(window, QStringLiteral("selfRemovalSheet")) || shownNamed(window, QStringLiteral("selfRemovalConfirm")));
        save(QStringLiteral("running"));
        // An empty optional reports success, which must take the old error off the sheet.
        started.addResult(std::optional<QString>());
        started.finish();
        QTRY_VERIFY(!shownNamed(window, QStringLiteral("selfRemovalError")));
        // The same key that had no effect during the attempt now closes the sheet, as nothing is
        // running any more.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!shownNamed(window, QStringLiteral("selfRemovalConfirm")));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

private:
    // A member and not a local of initTestCase(), so the tree that is activated there lasts until
    // the last test is done.
    MacTree m_tree;
};

QUORVEL_LAPTOP_TEST_MAIN(TestSettingsAbout)
#include "tst_settings_about.moc"
