// The permissions page: the rows for each state of the helper's registration
// and of Full Disk Access, registering and unregistering (off the GUI thread,
// the button busy meanwhile), the watchers after the user was sent to the
// system settings, the refresh on activation, the real grant check as another
// user, and the page rendered in every look.
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "app/LaptopScreen.h"
#include "AppShell.h"
#include "Clock.h"
#include "DashboardModel.h"
#include "KeyboardUse.h"
#include "Defaults.h"
#include "FullDiskAccess.h"
#include "Kit.h"
#include "Paths.h"
#include "MacTree.h"
#include "PermissionSettings.h"
#include "Privileged.h"
#include "RealHelperRun.h"
#include "ServiceRegistration.h"
#include "SettingsNavigator.h"
#include "SettingsPageModel.h"
#include "Theme.h"
#include "Workspace.h"

#include <QDir>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

namespace tst_settings_permissions {

using Status = ServiceRegistration::Status;
using HelperStatus = Privileged::HelperStatus;

// The service manager as the page sees it. `status()` answers `current` and
// counts; a registration can be held until the test lets it go, and records
// the thread it ran on.
struct FakeRegistration : ServiceRegistration
{
    // These fields are atomic because a registration runs off the GUI thread and writes `current`
    // there, while the test thread sets and reads the same fields.
    std::atomic<Status> current{Status::notRegistered};
    std::atomic<int> statusCalls{0};
    // From this status call on (1-based) `later` is answered; 0: never.
    std::atomic<int> changeAt{0};
    std::atomic<Status> later{Status::enabled};

    // The outcome of the next call, set by a test before it presses the button. Error and status
    // are independent: registerService() moves `current` to `afterRegister` even when it returns
    // an error, so a test can pair "Operation not permitted" with requiresApproval and see which
    // of the two the page believes.
    std::optional<QString> registerError;
    Status afterRegister = Status::enabled;
    std::optional<QString> unregisterError;
    Status afterUnregister = Status::notRegistered;
    std::atomic<int> approvalOpened{0};
    // As on macOS: the approval is the user's in the system's settings. Else
    // (Linux) the administrator's step `step`, which counts as given once
    // `approvedMarker` exists (the step's line makes it).
    bool opensSettings = true;
    ApprovalStep step;
    QString approvedMarker;

    // With `holds` set, a call waits for one permit of `release`, and each such call uses up its
    // own. `entered` gets one permit per call whether held or not, so permits nobody took add up:
    // after two calls, tryAcquire(2) succeeds at once.
    bool holds = false;
    QSemaphore entered;
    QSemaphore release;
    std::atomic<bool> ranOnGuiThread{false};

    Status status() const override
    {
        // The method is const in the interface, but the count must grow with each call, hence the
        // cast. The call is numbered before anything is decided, so an answer taken from the
        // marker file counts too.
        const int n = ++const_cast<FakeRegistration *>(this)->statusCalls;
        const int at = changeAt.load();
        // An existing marker wins over `current` and `later`, as the administrator's step changes
        // the system without telling this object.
        if (!approvedMarker.isEmpty() && QFileInfo::exists(approvedMarker))
            return Status::enabled;
        // From call `at` on, the answer stays `later`. With `changeAt` 5, calls 1 to 4 give
        // `current` and call 5 and those after it give `later`; a test that wants to count from
        // now adds the calls made so far.
        return at > 0 && n >= at ? later.load() : current.load();
    }
    std::optional<QString> registerService() override
    {
        // Stored before `entered` is released, so a test that has acquired `entered` reads the
        // value of this very call.
        ranOnGuiThread = QThread::currentThread() == qApp->thread();
        entered.release();
        // A registration on the GUI thread would wait here for a release the
        // blocked test can never give: it gives up and says so.
        if (holds && !release.tryAcquire(1, ranOnGuiThread ? 3000 : 120000))
            return QStringLiteral("held registration never released");
        // Changed only after the hold, so the status keeps its old value as long as the call
        // waits, just as it would with a slow service manager.
        current = afterRegister;
        return registerError;
    }
    std::optional<QString> unregisterService() override
    {
        ranOnGuiThread = QThread::currentThread() == qApp->thread();
        entered.release();
        // The same hold as in registerService(), with the same limits: 3 s on the GUI thread,
        // where no release can come, and 120 s on a worker, after which the returned text makes
        // the test fail instead of hang.
        if (holds && !release.tryAcquire(1, ranOnGuiThread ? 3000 : 120000))
            return QStringLiteral("held unregistration never released");
        current = afterUnregister;
        return unregisterError;
    }
    bool openApprovalSettings() override
    {
        // Counts the attempt, not the success: with `opensSettings` false the call is counted as
        // well, and the false answer is what sends the page on to the administrator's step.
        ++approvalOpened;
        return opensSettings;
    }
    ApprovalStep approvalStep() const override { return step; }
    // Why root would run what a user could change; registering refuses then.
    std::optional<QString> refusing;
    std::optional<QString> refusal() const override { return refusing; }
};

// The page shows this text unchanged as the detail of the helper row. The data rows of
// helperRows() use it both as the expected detail and as the sign that the fake must refuse.
const QString userBundleReason = QStringLiteral(
    "Der Hilfsdienst lässt sich von hier aus nicht einrichten: „/Users/ich/Quorvel.app“ kann von anderen Benutzern "
    "als root verändert werden – dafür muss Quorvel an einem Ort liegen, den nur ein Administrator ändern kann.");

// The command the user gets to read, the first part of an ApprovalStep. The second part is the
// shell line that is really run, so tests can show this text while running something harmless such
// as `true`.
const QString linuxStep = QStringLiteral("systemctl enable --now com.pelkam.Quorvel.Helper.socket");

// Finds a row by its key across all sections of the page's current model; the first match wins. A
// key that is not there gives an empty map, whose values read as empty strings and false, so a
// check for an empty value holds for a missing row as well.
QVariantMap rowFor(const SettingsPageModel &page, const QString &key)
{
    for (const QVariant &section : page.sections())
        for (const QVariant &row : section.toMap().value(QStringLiteral("rows")).toList())
            if (row.toMap().value(QStringLiteral("key")).toString() == key)
                return row.toMap();
    return {};
}

// Keeps the order in which the page lists the buttons, so a comparison with a QStringList checks
// their order as well as their presence.
QStringList buttonKeys(const QVariantMap &row)
{
    QStringList out;
    for (const QVariant &b : row.value(QStringLiteral("buttons")).toList())
        out << b.toMap().value(QStringLiteral("key")).toString();
    return out;
}

// A missing button gives an empty map, and its "busy" then reads as false. Tests that wait for
// "busy" to become true therefore also prove that the button is there.
QVariantMap button(const QVariantMap &row, const QString &key)
{
    for (const QVariant &b : row.value(QStringLiteral("buttons")).toList())
        if (b.toMap().value(QStringLiteral("key")).toString() == key)
            return b.toMap();
    return {};
}

// The error has a row of its own that exists only while there is something to say. Without it
// rowFor() returns an empty map and this an empty string, so isEmpty() means "no error shown".
QString errorText(const SettingsPageModel &page)
{
    return rowFor(page, QStringLiteral("helperError")).value(QStringLiteral("title")).toString();
}

QStringList headers(const SettingsPageModel &page)
{
    QStringList out;
    for (const QVariant &section : page.sections())
        out << section.toMap().value(QStringLiteral("header")).toString();
    return out;
}

// The shown item of the window named `name`, through the visual tree
// (delegates of repeaters and loaders are no QObject children of the window).
QQuickItem *shownItem(QQuickWindow *window, const QString &name)
{
    // A std::function, because the lambda has to call itself. The walk goes depth first and
    // returns the first match; an invisible item ends its branch, so an item with the right name
    // inside a hidden parent is not found.
    std::function<QQuickItem *(QQuickItem *)> walk = [&](QQuickItem *item) -> QQuickItem * {
        if (!item->isVisible())
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = walk(child))
                return found;
        return nullptr;
    };
    return walk(window->contentItem());
}

} // namespace tst_settings_permissions

using namespace tst_settings_permissions;

// Qt Test runs init() before each test function and again before each of its data rows, so the
// bundle, the registration and the grant start anew each time. The tree, the clock and the
// recording workspace live as long as the object and carry their state from row to row.
class TestSettingsPermissions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        // The tree is activated first, so that what follows already works within it and not on the
        // machine's real files.
        m_tree.activate();
        Defaults::resetShared();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        DashboardModel::shared().setStartsWork(false);
        m_bundle = m_tree.mkdir(QStringLiteral("/Applications/Quorvel.app"));
        // Opened addresses and revealed files are recorded here from now on. cleanupTestCase()
        // takes the pointer back before the member it points to is destroyed.
        Workspace::setCurrent(&m_workspace);
    }
    void cleanupTestCase()
    {
        // These settings belong to the process and not to this object. The check installed by
        // init() captures `this` and the environment shares the fake registration, so both are
        // replaced while the object still exists.
        Theme::shared().pinAppearance(std::nullopt);
        Privileged::setEnvironment({});
        FullDiskAccess::setOpenCheckForTesting({});
        Workspace::setCurrent(nullptr);
    }
    void init()
    {
        // Written anew for each row because some rows delete the helper's program to play a build
        // without it; the next row must find the bundle complete again.
        for (const char *file : {"plist", "service", "socket"})
            m_tree.writeFile(QStringLiteral("/Applications/Quorvel.app/Contents/Library/LaunchDaemons/"
                                            "com.pelkam.Quorvel.Helper.")
                             + QLatin1String(file));
        const QString exe =
            m_tree.writeFile(QStringLiteral("/Applications/Quorvel.app/Contents/MacOS/QuorvelHelper"), "#!/bin/sh\n");
        // The file is written as plain content, so the right to execute it is added to the
        // permissions it already has.
        QVERIFY(QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner));
        // A new object for each row, so that call counts, semaphore permits and the chosen
        // outcomes start from their defaults. The environment shares ownership with this class,
        // and tests steer the page by changing the object through `m_registration`.
        m_registration = std::make_shared<FakeRegistration>();
        Privileged::Environment env;
        env.bundlePath = m_bundle;
        env.registration = m_registration;
        Privileged::setEnvironment(env);
        m_granted = false;
        m_accessChecks = 0;
        // Counts the tests of the grant itself, not of the places it opens.
        FullDiskAccess::setOpenCheckForTesting([this](const QString &path) {
            if (path == FullDiskAccess::probeFile())
                ++m_accessChecks;
            // One answer for every path: with `m_granted` set, the probe file and the protected
            // places all count as readable, otherwise none does.
            return m_granted.load();
        });
    }

    // What the page shows for each state of the helper's registration.
    void helperRows_data()
    {
        QTest::addColumn<bool>("bundled");
        QTest::addColumn<Status>("registration");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("detail");
        QTest::newRow("enabled") << true << Status::enabled << "Freigegeben" << true
                                 << QStringList{PermissionSettings::unregisterKey}
                                 << "Der Hilfsdienst ist aktiv – macOS fragt nicht mehr nach dem Passwort.";
        QTest::newRow("waiting for approval")
            << true << Status::requiresApproval << "" << false << QStringList{PermissionSettings::approvalKey}
            << "Noch ein Schritt: In den Systemeinstellungen unter „Anmeldeobjekte & Erweiterungen“ › „Im "
               "Hintergrund erlauben“ den Schalter für Quorvel einschalten (der Eintrag kann auch „PELKAM“ heißen – "
               "nach dem Zertifikat).";
        // The ending "(Linux)" of the tag is read by helperRows(), which then gives the fake an
        // administrator's step. Without that ending the row would expect the wrong detail and
        // button title.
        QTest::newRow("waiting for the administrator's step (Linux)")
            << true << Status::requiresApproval << "" << false << QStringList{PermissionSettings::approvalKey}
            << "Noch ein Schritt: Ein Administrator schaltet den Hilfsdienst ein – im Terminal mit „systemctl enable "
               "--now com.pelkam.Quorvel.Helper.socket“ oder hier mit „Als Administrator einschalten“.";
        QTest::newRow("not registered") << true << Status::notRegistered << "" << false
                                        << QStringList{PermissionSettings::registerKey}
                                        << "Derzeit fragt macOS bei jedem geschützten Schritt nach dem Admin-Passwort.";
        QTest::newRow("no service manager") << true << Status::unavailable << "Nicht verfügbar" << false
                                            << QStringList{} << "Der Hilfsdienst fehlt in dieser Version von Quorvel.";
        // The service manager says enabled here, yet the page must show the helper as unavailable:
        // the program missing from the bundle outweighs the status of the registration.
        QTest::newRow("build without the helper") << false << Status::enabled << "Nicht verfügbar" << false
                                                  << QStringList{}
                                                  << "Der Hilfsdienst fehlt in dieser Version von Quorvel.";
        // Not even one enabled before is used: root would run what the user
        // can change. It can still be withdrawn.
        QTest::newRow("bundle a user could change") << true << Status::notRegistered << "Nicht verfügbar" << false
                                                    << QStringList{} << userBundleReason;
        QTest::newRow("bundle a user could change, registered before")
            << true << Status::enabled << "Nicht verfügbar" << false << QStringList{PermissionSettings::unregisterKey}
            << userBundleReason;
    }
    void helperRows()
    {
        QFETCH(bool, bundled);
        QFETCH(Status, registration);
        QFETCH(QString, state);
        QFETCH(bool, success);
        QFETCH(QStringList, buttons);
        QFETCH(QString, detail);
        m_registration->current = registration;
        // The tag, not a column, tells the two waiting rows apart; their status and buttons are
        // the same, and only the detail and the title of the button differ.
        const bool linux = QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("(Linux)"));
        if (linux)
            m_registration->step = {linuxStep, QStringLiteral("true")};
        if (detail == userBundleReason)
            m_registration->refusing = userBundleReason;
        if (!bundled)
            QVERIFY(QFile::remove(m_bundle + QStringLiteral("/Contents/MacOS/QuorvelHelper")));
        // The fake and the bundle are prepared before this point, since the page reads them when
        // it is built. Naming the tab creates the PermissionSettings object behind the rows, and
        // naming another tab destroys it.
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), m_clock);
        page.setTabName(QStringLiteral("permissions"));
        QCOMPARE(headers(page), (QStringList{"Administratorrechte", "Festplattenvollzugriff"}));
        const QVariantMap row = rowFor(page, QStringLiteral("helper"));
        QCOMPARE(row.value("kind").toString(), QStringLiteral("permission"));
        QCOMPARE(row.value("title").toString(), QStringLiteral("Ohne Passwort-Abfragen arbeiten"));
        QCOMPARE(row.value("detail").toString(), detail);
        QCOMPARE(row.value("value").toString(), state);
        // Compares two truth values, so a row that must not look like a success fails too if it
        // has that tone.
        QCOMPARE(row.value("tone").toString() == QLatin1String("success"), success);
        QCOMPARE(buttonKeys(row), buttons);
        if (registration == Status::requiresApproval)
            QCOMPARE(button(row, PermissionSettings::approvalKey).value("title").toString(),
                     linux ? QStringLiteral("Als Administrator einschalten") : QStringLiteral("Systemeinstellungen öffnen"));
        QVERIFY(errorText(page).isEmpty());
        // No section of this page can be jumped to.
        for (const QVariant &section : page.sections())
            QVERIFY(section.toMap().value("anchor").toString().isEmpty());
    }

    // Granted: "Erteilt"; missing: reveal (with its tooltip) and the pane.
    void fullDiskAccessRows_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("granted") << true << "Erteilt" << QStringList{};
        QTest::newRow("missing") << false << ""
                                 << QStringList{PermissionSettings::revealKey, PermissionSettings::fullDiskAccessKey};
    }
    void fullDiskAccessRows()
    {
        QFETCH(bool, granted);
        QFETCH(QString, state);
        QFETCH(QStringList, buttons);
        m_granted = granted;
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), m_clock);
        page.setTabName(QStringLiteral("permissions"));
        const QVariantMap row = rowFor(page, PermissionSettings::fullDiskAccessKey);
        // The state is empty while the access is missing; the buttons take its place. "Erteilt"
        // stands alone, with no button beside it.
        QCOMPARE(row.value("value").toString(), state);
        QCOMPARE(row.value("tone").toString() == QLatin1String("success"), granted);
        QCOMPARE(buttonKeys(row), buttons);
        if (!granted) {
            QCOMPARE(button(row, PermissionSettings::revealKey).value("tooltip").toString(),
                     QStringLiteral("Zeigt Quorvel im Finder – von dort in die Liste ziehen, falls die App dort fehlt."));
            QVERIFY(button(row, PermissionSettings::fullDiskAccessKey).value("prominent").toBool());
            // The recording workspace is shared by all tests and is not emptied in init(), so the
            // counts are compared with those from just before the press.
            const int opened = m_workspace.opened().size();
            const int revealed = m_workspace.revealed().size();
            page.trigger(PermissionSettings::revealKey);
            QCOMPARE(m_workspace.revealed().size(), revealed + 1);
            page.trigger(PermissionSettings::fullDiskAccessKey);
            QCOMPARE(m_workspace.opened().size(), opened + 1);
            QCOMPARE(m_workspace.opened().constLast().toString(), FullDiskAccess::settingsAddress());
        }
    }

    // The steps that grant Full Disk Access show only while it is missing,
    // in the page's model and in the drawn window; granted, one line says
    // there is nothing to do.
    void fullDiskAccessSteps_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("missing") << false;
    }
    void fullDiskAccessSteps()
    {
        QFETCH(bool, granted);
        m_granted = granted;
        // `steps` is only one sentence of the footer shown while the access is missing, so it is
        // searched for. `done` is the whole footer once access is granted and is compared in full.
        const QString steps = QStringLiteral("Dort bei Quorvel den Schalter einschalten.");
        const QString done = QStringLiteral("Quorvel kann die geschützten Ordner lesen – hier ist nichts weiter zu tun.");
        AppShell shell({});
        // The tab is chosen before the window opens. The window's own model is then asked for its
        // tab with a waiting check, because it may take it over only once events are handled.
        SettingsNavigator::shared().show(SettingsTab::permissions, Defaults::shared());
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *pageItem = window->findChild<QQuickItem *>(QStringLiteral("settingsPage"));
        QVERIFY(pageItem);
        auto *page = pageItem->property("model").value<SettingsPageModel *>();
        QVERIFY(page);
        QTRY_COMPARE(page->tabName(), QStringLiteral("permissions"));
        QString footer;
        for (const QVariant &section : page->sections())
            if (section.toMap().value("header").toString() == QLatin1String("Festplattenvollzugriff"))
                footer = section.toMap().value("footer").toString();
        QCOMPARE(footer.contains(steps), !granted);
        QCOMPARE(footer == done, granted);

        // What the window draws.
        auto drawn = [&] {
            QStringList texts;
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                // Hidden and fully transparent items are left out together with everything inside
                // them, so a text counts only if its whole chain of parents is shown.
                if (!item->isVisible() || item->opacity() <= 0)
                    return;
                // Read by property name, so it works for any kind of item that has a text. Items
                // without one return an invalid value, whose type is not a string, and are passed
                // over.
                const QVariant text = item->property("text");
                if (text.typeId() == QMetaType::QString)
                    texts << text.toString();
                for (QQuickItem *child : item->childItems())
                    walk(child);
            };
            walk(window->contentItem());
            return texts.join(QLatin1Char('\n'));
        };
        // Waits for the text that must appear before the next line looks for the one that must
        // not; otherwise a window that has drawn nothing yet would pass for "granted".
        QTRY_VERIFY(drawn().contains(granted ? done : steps));
        QCOMPARE(drawn().contains(steps), !granted);
        // This title is also used by the helper row while it waits for approval. init() leaves the
        // helper unregistered, so here only the Full Disk Access row can show it.
        QCOMPARE(drawn().contains(QStringLiteral("Systemeinstellungen öffnen")), !granted);
    }

    // The real check: where the system has no Full Disk Access (no probe
    // file, as on Linux and the demo), the page counts the access as the
    // uninstall screen does, by the protected places of the home.
    void fullDiskAccessFollowsTheScreens_data()
    {
        QTest::addColumn<bool>("containersBlocked");
        QTest::newRow("places readable") << false;
        QTest::newRow("a place not readable") << true;
    }
    void fullDiskAccessFollowsTheScreens()
    {
        QFETCH(bool, containersBlocked);
        // Removes the check installed by init(), so real files decide from here on. The next row
        // gets the replacement back from init().
        FullDiskAccess::setOpenCheckForTesting({});
        // A tree of its own, so that changing the home's folders leaves the shared one untouched.
        // It takes the place of the shared tree until that is activated again at the end.
        MacTree tree;
        tree.activate();
        QVERIFY(QDir().mkpath(tree.userPath(QStringLiteral(".Trash"))));
        QVERIFY(QDir().mkpath(tree.userPath(QStringLiteral("Library/Safari"))));
        // A file where the folder should be cannot be listed, whoever asks.
        if (containersBlocked) {
            // File permissions would not do here, since root may list a folder whatever its mode.
            // The existing folder must go first, because a file cannot be created under the same
            // name.
            QFile file(tree.userPath(QStringLiteral("Library/Containers")));
            QVERIFY(QDir(file.fileName()).removeRecursively());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // False in both rows: without a probe file there is no grant to test. The "Erteilt"
        // expected below can therefore only come from the protected places.
        QVERIFY(!FullDiskAccess::isGranted());
        QCOMPARE(FullDiskAccess::protectedPlacesReadable(), !containersBlocked);
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), m_clock);
        page.setTabName(QStringLiteral("permissions"));
        const QVariantMap row = rowFor(page, PermissionSettings::fullDiskAccessKey);
        QCOMPARE(row.value("value").toString(), containersBlocked ? QString() : QStringLiteral("Erteilt"));
        QCOMPARE(buttonKeys(row).isEmpty(), !containersBlocked);
        // Leaves the permissions page first, so its object is gone before the paths point back to
        // the shared tree.
        page.setTabName(QStringLiteral("general"));
        m_tree.activate();
    }

    // "Einmal freigeben": the status read afresh decides what follows. A
    // registration that waits for approval opens the system's settings, or
    // (Linux, the demo) runs the administrator's step, and says so when it
    // fails.
    void registerOutcomes_data()
    {
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<Status>("after");
        QTest::addColumn<QString>("step"); // the administrator's step; empty: the system's settings
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("shownError");
        // Watchers left running once the press is dealt with: one where the helper still waits for
        // approval, also after a failed step, and none where the status has settled.
        QTest::addColumn<int>("watchers");
        using E = std::optional<QString>;
        // The marker stands for the administrator's consent. Its path comes through the
        // environment in double quotes because it contains the row's tag, and tags here have
        // spaces and an apostrophe that would upset a path pasted into the shell line.
        const QString approve = QStringLiteral("touch \"$QUORVEL_TEST_MARKER\"");
        QTest::newRow("approved") << E() << Status::enabled << "" << "Freigegeben" << "" << 0;
        // The registration reports an error and waits for approval at the same time. The status
        // decides, so the page shows no error row and a watcher runs.
        QTest::newRow("needs approval, error dropped")
            << E("Operation not permitted") << Status::requiresApproval << "" << "" << "" << 1;
        QTest::newRow("administrator's step given") << E() << Status::requiresApproval << approve << "Freigegeben"
                                                    << "" << 0;
        QTest::newRow("administrator's step fails")
            << E() << Status::requiresApproval << "echo 'Failed to enable unit: Access denied' >&2; exit 1" << ""
            << "Der Hilfsdienst ist angemeldet, aber nicht eingeschaltet: „systemctl enable --now "
               "com.pelkam.Quorvel.Helper.socket“ ist fehlgeschlagen (Failed to enable unit: Access denied). Quorvel "
               "fragt weiterhin nach dem Passwort."
            << 1;
        QTest::newRow("refused") << E("Failed to link unit: Access denied") << Status::notRegistered << "" << ""
                                 << "Der Hilfsdienst ließ sich nicht anmelden – macOS meldet: Failed to link unit: "
                                    "Access denied. Quorvel fragt weiterhin nach dem Passwort."
                                 << 0;
        // Without an error text the page still has to give a reason, so it names the status it
        // found: "Status: notRegistered".
        QTest::newRow("no error, still not registered")
            << E() << Status::notRegistered << "" << ""
            << "Der Hilfsdienst ließ sich nicht anmelden – macOS meldet: Status: notRegistered. Quorvel fragt "
               "weiterhin nach dem Passwort."
            << 0;
        QTest::newRow("service manager gone")
            << E() << Status::unavailable << "" << "Nicht verfügbar"
            << "Der Hilfsdienst ließ sich nicht anmelden – macOS meldet: Status: unavailable. Quorvel fragt "
               "weiterhin nach dem Passwort."
            << 0;
    }
    void registerOutcomes()
    {
        QFETCH(std::optional<QString>, error);
        QFETCH(Status, after);
        QFETCH(QString, step);
        QFETCH(QString, state);
        QFETCH(QString, shownError);
        QFETCH(int, watchers);
        m_registration->registerError = error;
        m_registration->afterRegister = after;
        // One marker for each row, since the tree outlives the rows: a file left by an earlier row
        // would make the fake report enabled from the start.
        const QString marker = m_tree.path(QStringLiteral("/private/tmp/approved-%1").arg(QTest::currentDataTag()));
        QDir().mkpath(QFileInfo(marker).absolutePath());
        qputenv("QUORVEL_TEST_MARKER", QFile::encodeName(marker));
        // Only rows with a step play the system without a settings page. In the others
        // `opensSettings` stays true and no marker is watched, so the status remains what
        // `afterRegister` set.
        if (!step.isEmpty()) {
            m_registration->opensSettings = false;
            m_registration->step = {linuxStep, step};
            m_registration->approvedMarker = marker;
        }
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), m_clock);
        page.setTabName(QStringLiteral("permissions"));
        auto *permissions = page.findChild<PermissionSettings *>();
        QVERIFY(permissions);
        // Whatever came of it, the screens that show the password note hear of it.
        QSignalSpy told(&Privileged::HelperStatusNotice::shared(), &Privileged::HelperStatusNotice::mayHaveChanged);
        page.trigger(PermissionSettings::registerKey);
        QTRY_VERIFY(!permissions->isBusy());
        QTRY_VERIFY(!told.isEmpty());
        // Removed only after the work has ended, because the shell line of the step needs the
        // variable while it runs.
        qunsetenv("QUORVEL_TEST_MARKER");
        QCOMPARE(errorText(page), shownError);
        QCOMPARE(rowFor(page, QStringLiteral("helper")).value("value").toString(), state);
        // Also 1 in the rows with an administrator's step: the page tries the system's settings
        // first and turns to the step when that returns false. Statuses other than waiting must
        // not open anything.
        QCOMPARE(m_registration->approvalOpened.load(), after == Status::requiresApproval ? 1 : 0);
        QCOMPARE(permissions->runningWatchers(), watchers);

        // A second try clears the error row before it starts.
        if (!shownError.isEmpty() && after == Status::notRegistered) {
            // Only the rows that end unregistered still offer the register button. The hold keeps
            // the second try from ending, so the cleared error row can be seen before the same
            // failure brings it back.
            m_registration->holds = true;
            page.trigger(PermissionSettings::registerKey);
            // The first registration left a permit nobody took. Waiting for two therefore means
            // that the second registration has really begun.
            QVERIFY(m_registration->entered.tryAcquire(2, 120000));
            QTRY_VERIFY(errorText(page).isEmpty());
            m_registration->release.release();
            QTRY_COMPARE(errorText(page), shownError);
        }
    }

    // The approval button where no settings page approves (Linux): it runs
    // the administrator's step off the GUI thread, busy meanwhile, and says
    // why when the step fails; given, the page shows the helper enabled.
    void approvalButtonRunsTheStep()
    {
        m_registration->current = Status::requiresApproval;
        m_registration->opensSettings = false;
        const QString marker = m_tree.path(QStringLiteral("/private/tmp/approved-by-button"));
        QDir().mkpath(QFileInfo(marker).absolutePath());
        m_registration->approvedMarker = marker;
        const QString fifo = m_tree.path(QStringLiteral("/private/tmp/approval-gate"));
        // A named pipe as the gate: opening it for reading blocks the shell until the test opens
        // it for writing, so the step cannot end before the busy button has been seen.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // The step waits at the gate until the test opens it, then fails once.
        m_registration->step = {linuxStep, QStringLiteral("read line < '%1'; echo 'Failed to start com.pelkam.Quorvel.Helper.socket: "
                                                          "Unit not found.' >&2; exit 1").arg(fifo)};
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), m_clock);
        page.setTabName(QStringLiteral("permissions"));
        auto *permissions = page.findChild<PermissionSettings *>();
        page.trigger(PermissionSettings::approvalKey);
        QTRY_VERIFY(button(rowFor(page, QStringLiteral("helper")), PermissionSettings::approvalKey).value("busy").toBool());
        QFile gate(fifo);
        // This open blocks in turn until the shell has the other end open, so the step is known to
        // be running. The line needs its line break, as `read` waits for it.
        QVERIFY(gate.open(QIODevice::WriteOnly));
        gate.write("go\n");
        gate.close();
        QTRY_VERIFY(!permissions->isBusy());
        QCOMPARE(errorText(page), QStringLiteral("Der Hilfsdienst ist angemeldet, aber nicht eingeschaltet: „systemctl enable "
                                                 "--now com.pelkam.Quorvel.Helper.socket“ ist fehlgeschlagen (Failed "
                                                 "to start com.pelkam.Quorvel.Helper.socket: Unit not found.). Quorvel "
                                                 "fragt weiterhin nach dem Passwort."));
        // The failed step changes nothing about the status, so the same button stays and the step
        // can be tried again.
        QCOMPARE(buttonKeys(rowFor(page, QStringLiteral("helper"))), QStringList{PermissionSettings::approvalKey});

        // Replaced while nothing runs; the field is not guarded against a step reading it at the
        // same time. This line creates the marker, after which the fake reports enabled.
        m_registration->step = {linuxStep, QStringLiteral("touch '%1'").arg(marker)};
        page.trigger(PermissionSettings::approvalKey);
        QTRY_COMPARE(rowFor(page, QStringLiteral("helper")).value("value").toString(), QStringLiteral("Freigegeben"));
        QVERIFY(errorText(page).isEmpty());
    }

    // The service manager may take its time: the GUI thread keeps answering
    // and the pressed button shows that it waits.
    void registrationLeavesTheGuiThreadFree()
    {
        m_registration->holds = true;
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), m_clock);
        page.setTabName(QStringLiteral("permissions"));
        bool answered = false;
        // A timer of 0 ms fires only when the event loop gets a turn. It is queued before the
        // press, so `answered` can become true only if the press returned and left the loop free.
        QTimer::singleShot(0, this, [&answered] { answered = true; });
        page.trigger(PermissionSettings::registerKey);
        // Blocks without handling events, so `answered` is still false afterwards. The
        // registration can get this far only on a thread of its own or inside trigger() itself,
        // which the next line tells apart.
        QVERIFY(m_registration->entered.tryAcquire(1, 120000));
        QVERIFY(!m_registration->ranOnGuiThread);
        QTRY_VERIFY(answered);
        QVariantMap pressed = button(rowFor(page, QStringLiteral("helper")), PermissionSettings::registerKey);
        QVERIFY(pressed.value("busy").toBool());
        // A second press while it waits starts nothing more.
        page.trigger(PermissionSettings::registerKey);
        // One permit for one held call. Had the second press started another registration, that
        // one would leave a permit in `entered`, which the check with a wait of 0 ms below would
        // find.
        m_registration->release.release();
        QTRY_COMPARE(rowFor(page, QStringLiteral("helper")).value("value").toString(), QStringLiteral("Freigegeben"));
        QVERIFY(!m_registration->entered.tryAcquire(1, 0));
        QVERIFY(!button(rowFor(page, QStringLiteral("helper")), PermissionSettings::unregisterKey)
                     .value("busy")
                     .toBool());

        // Unregistering waits the same way.
        page.trigger(PermissionSettings::unregisterKey);
        // `holds` is still set and the earlier permit is used up, so unregistering waits too until
        // `release` gets another one.
        QVERIFY(m_registration->entered.tryAcquire(1, 120000));
        QVERIFY(!m_registration->ranOnGuiThread);
        QTRY_VERIFY(button(rowFor(page, QStringLiteral("helper")), PermissionSettings::unregisterKey)
                        .value("busy")
                        .toBool());
        m_registration->release.release();
        QTRY_COMPARE(buttonKeys(rowFor(page, QStringLiteral("helper"))), QStringList{PermissionSettings::registerKey});
    }

    // "Entfernen": a failure shows the system's text alone; the status is
    // read afresh either way.
    void unregister_data()
    {
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<Status>("after");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("removed") << std::optional<QString>() << Status::notRegistered
                                 << QStringList{PermissionSettings::registerKey};
        // The status stays enabled, so the button to remove the helper is offered again. The error
        // row holds the system's text with no sentence around it, unlike the one for a failed
        // registration.
        QTest::newRow("refused") << std::optional<QString>("Failed to disable unit: Access denied") << Status::enabled
                                 << QStringList{PermissionSettings::unregisterKey};
    }
    void unregister()
    {
        QFETCH(std::optional<QString>, error);
        QFETCH(Status, after);
        QFETCH(QStringList, buttons);
        m_registration->current = Status::enabled;
        m_registration->unregisterError = error;
        m_registration->afterUnregister = after;
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), m_clock);
        page.setTabName(QStringLiteral("permissions"));
        auto *permissions = page.findChild<PermissionSettings *>();
        QVERIFY(permissions);
        page.trigger(PermissionSettings::unregisterKey);
        QTRY_VERIFY(!permissions->isBusy());
        QCOMPARE(buttonKeys(rowFor(page, QStringLiteral("helper"))), buttons);
        // Without an error the expected text is empty, which errorText() also gives when there is
        // no error row.
        QCOMPARE(errorText(page), error.value_or(QString()));
    }

    // After "Systemeinstellungen öffnen" the status is read every 2 s until
    // it is no longer waiting for approval, at most 150 times.
    void approvalWatcher_data()
    {
        QTest::addColumn<int>("changeAt"); // the check that sees the change; 0: never
        QTest::addColumn<Status>("later");
        QTest::addColumn<int>("checks");
        QTest::addColumn<QStringList>("buttons");
        const QStringList waiting{PermissionSettings::approvalKey};
        QTest::newRow("never approved") << 0 << Status::enabled << 150 << waiting;
        QTest::newRow("approved at the first check") << 1 << Status::enabled << 1
                                                     << QStringList{PermissionSettings::unregisterKey};
        QTest::newRow("approved at check 37") << 37 << Status::enabled << 37
                                              << QStringList{PermissionSettings::unregisterKey};
        QTest::newRow("approved at the last check") << 150 << Status::enabled << 150
                                                    << QStringList{PermissionSettings::unregisterKey};
        // The change would show only at check 151, which is not made, so the page still waits
        // after 150 checks. The row before has the change at check 150 and marks the last one that
        // counts.
        QTest::newRow("too late") << 151 << Status::enabled << 150 << waiting;
        // Any status other than waiting ends the watch, not only enabled: after the fifth check
        // the page offers to register again.
        QTest::newRow("registration taken away") << 5 << Status::notRegistered << 5
                                                 << QStringList{PermissionSettings::registerKey};
    }
    void approvalWatcher()
    {
        QFETCH(int, changeAt);
        QFETCH(Status, later);
        QFETCH(int, checks);
        QFETCH(QStringList, buttons);
        m_registration->current = Status::requiresApproval;
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), m_clock);
        page.setTabName(QStringLiteral("permissions"));
        auto *permissions = page.findChild<PermissionSettings *>();
        QVERIFY(permissions);
        m_registration->later = later;
        page.trigger(PermissionSettings::approvalKey);
        // The settings open off the GUI thread; the watcher starts after.
        QTRY_COMPARE(permissions->runningWatchers(), 1);
        QCOMPARE(m_registration->approvalOpened.load(), 1);
        // Read once the watcher runs, so the calls made by opening the page and by the press are
        // left out. If 3 calls came before, a change at check 37 is set to call 40.
        const int before = m_registration->statusCalls;
        m_registration->changeAt = changeAt > 0 ? before + changeAt : 0;
        // One millisecond short of the first check, which must not have happened yet. After that
        // each full interval brings one more check due.
        m_clock.advanceMs(PermissionSettings::checkIntervalMs - 1);
        QCOMPARE(m_registration->statusCalls - before, 0);
        // Ten rounds more than the 150 checks allowed, so a watcher that does not stop in time
        // shows up in the count.
        for (int i = 0; i < 160; ++i)
            m_clock.advanceMs(PermissionSettings::checkIntervalMs);
        QCOMPARE(m_registration->statusCalls - before, checks);
        QCOMPARE(permissions->runningWatchers(), 0);
        QCOMPARE(buttonKeys(rowFor(page, QStringLiteral("helper"))), buttons);
    }

    // Each press starts a watcher of its own, with its own 150 checks.
    void watchersSideBySide()
    {
        m_registration->current = Status::requiresApproval;
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), m_clock);
        page.setTabName(QStringLiteral("permissions"));
        auto *permissions = page.findChild<PermissionSettings *>();
        page.trigger(PermissionSettings::approvalKey);
        QTRY_COMPARE(permissions->runningWatchers(), 1);
        const int before = m_registration->statusCalls;
        // Gives the first watcher its first check before the second one starts, so the two are out
        // of step and neither can stand in for the other.
        m_clock.advanceMs(PermissionSettings::checkIntervalMs);
        page.trigger(PermissionSettings::approvalKey);
        QTRY_COMPARE(permissions->runningWatchers(), 2);
        // The second press read the status once itself.
        QCOMPARE(m_registration->statusCalls - before, 2);
        for (int i = 0; i < 160; ++i)
            m_clock.advanceMs(PermissionSettings::checkIntervalMs);
        // Two calls are counted already, the first watcher's check and the second press. The first
        // watcher has 149 checks left and the second 150: 2 + 149 + 150 = 301.
        QCOMPARE(m_registration->statusCalls - before, 301);
        QCOMPARE(permissions->runningWatchers(), 0);
        // Leaving the page ends what still runs.
        page.trigger(PermissionSettings::approvalKey);
        QTRY_COMPARE(permissions->runningWatchers(), 1);
        page.setTabName(QStringLiteral("general"));
        // The object behind the tab is gone, and its watchers with it. The pointer held above must
        // not be used from here on.
        QVERIFY(!page.findChild<PermissionSettings *>());
        const int left = m_registration->statusCalls;
        // Three intervals would bring three status calls if the watcher had outlived the page.
        m_clock.advanceMs(PermissionSettings::checkIntervalMs * 3);
        QCOMPARE(m_registration->statusCalls.load(), left);
    }

    // After the Full Disk Access pane the grant is tested every 2 s until it
    // is there, at most 150 times.
    void fullDiskAccessWatcher_data()
    {
        QTest::addColumn<int>("grantAt"); // 0: never
        QTest::addColumn<int>("checks");
        QTest::newRow("never granted") << 0 << 150;
        QTest::newRow("granted at the first check") << 1 << 1;
        QTest::newRow("granted at check 80") << 80 << 80;
        QTest::newRow("granted at the last check") << 150 << 150;
    }
    void fullDiskAccessWatcher()
    {
        QFETCH(int, grantAt);
        QFETCH(int, checks);
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), m_clock);
        page.setTabName(QStringLiteral("permissions"));
        page.trigger(PermissionSettings::fullDiskAccessKey);
        // Listing the protected folders tests the grant once more.
        const int before = m_accessChecks;
        // The grant is given just before the clock moves on, so check number `grantAt` is the
        // first to see it: with 80, rounds 1 to 79 find nothing, round 80 ends the watch and the
        // other 80 rounds add no check.
        for (int i = 1; i <= 160; ++i) {
            if (i == grantAt)
                m_granted = true;
            m_clock.advanceMs(PermissionSettings::checkIntervalMs);
        }
        // Compared before the row is read, so that no test of the grant made for reading the page
        // gets into the count.
        QCOMPARE(m_accessChecks - before, checks);
        const QVariantMap row = rowFor(page, PermissionSettings::fullDiskAccessKey);
        QCOMPARE(row.value("value").toString(), grantAt > 0 ? QStringLiteral("Erteilt") : QString());
        // None is left in any row: the watch ends with the grant or with its last check.
        QCOMPARE(page.findChild<PermissionSettings *>()->runningWatchers(), 0);
    }

    // Coming back to the app reads both grants afresh; the error row stays.
    void activationRefresh()
    {
        m_registration->registerError = QStringLiteral("Access denied");
        m_registration->afterRegister = Status::notRegistered;
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), m_clock);
        page.setTabName(QStringLiteral("permissions"));
        page.trigger(PermissionSettings::registerKey);
        QTRY_VERIFY(!errorText(page).isEmpty());
        // Both grants change behind the page's back. The helper is not waiting for approval and
        // the Full Disk Access pane was not opened, so no watcher is running that could notice.
        m_registration->current = Status::enabled;
        m_granted = true;
        // The signal is emitted by hand, since a test cannot count on the window system to change
        // the state. Becoming inactive must not read anything, so the row keeps its old empty
        // value although the grant is there.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        QCOMPARE(rowFor(page, PermissionSettings::fullDiskAccessKey).value("value").toString(), QString());
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(rowFor(page, PermissionSettings::fullDiskAccessKey).value("value").toString(),
                 QStringLiteral("Erteilt"));
        QCOMPARE(rowFor(page, QStringLiteral("helper")).value("value").toString(), QStringLiteral("Freigegeben"));
        // The error stays even though the helper now reads as enabled: the refresh renews the two
        // states and leaves the message of the last try alone.
        QVERIFY(!errorText(page).isEmpty());
        // The page made anew starts without the error.
        page.setTabName(QStringLiteral("general"));
        page.setTabName(QStringLiteral("permissions"));
        QVERIFY(errorText(page).isEmpty());
    }

    // The real grant check, as a user that may not read the probe file until
    // root lets it: the page's watcher sees the change by itself.
    void fullDiskAccessAsAnotherUser()
    {
        // The grant is checked as the user nobody.
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        MacTree tree;
        const QString probe = tree.writeFile(QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db"),
                                             "SQLite format 3");
        // Only the owner may read the file, so the child, running as nobody, finds it there but
        // cannot open it.
        QVERIFY(::chmod(QFile::encodeName(probe).constData(), 0600) == 0);
        // As on a Mac without the grant: the Trash cannot be listed either.
        const QString trash = tree.userPath(QStringLiteral(".Trash"));
        QVERIFY(QDir().mkpath(trash));
        QVERIFY(::chmod(QFile::encodeName(trash).constData(), 0700) == 0);
        // The folder above the tree's root must let other users pass. Otherwise the child would
        // fail on the way to the probe file, and opening that file up later would change nothing.
        const QString top = QFileInfo(tree.root()).absolutePath();
        QVERIFY(::chmod(QFile::encodeName(top).constData(), 0755) == 0);
        // A temporary folder is private to its owner at first, so it is opened as well. The test
        // program is copied into it because nobody may have no way into the folder it was built
        // in.
        QTemporaryDir exeDir;
        QVERIFY(::chmod(QFile::encodeName(exeDir.path()).constData(), 0755) == 0);
        const QString self = exeDir.filePath(QStringLiteral("probe"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), self));
        QVERIFY(::chmod(QFile::encodeName(self).constData(), 0755) == 0);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVEL_ROOT"), tree.root());
        env.insert(QStringLiteral("HOME"), tree.home());
        // Without this variable probeAsChild() skips itself. The root and the home above are
        // handed over the same way and are set by the child as its own paths.
        env.insert(QStringLiteral("QUORVEL_PERMISSION_PROBE"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(exeDir.path());
        // The argument names the one test function to run. Qt Test still calls initTestCase() and
        // init() in the child, which is why probeAsChild() undoes part of their work.
        child.start(QStringLiteral("setpriv"), RealHelperRun::asNobody(self, {QStringLiteral("probeAsChild")}));
        QVERIFY(child.waitForStarted());
        // The child's own lines, among those of its test log.
        auto answer = [&child] {
            for (;;) {
                // Waits in steps of one second as long as the child runs. If it ends without
                // another answer, an empty string comes back, so the comparison fails instead of
                // waiting for ever.
                while (!child.canReadLine() && child.state() == QProcess::Running)
                    child.waitForReadyRead(1000);
                if (!child.canReadLine())
                    return QString();
                const QString line = QString::fromUtf8(child.readLine()).trimmed();
                if (line.startsWith(QLatin1String("granted=")))
                    return line;
            }
        };
        QCOMPARE(answer(), QStringLiteral("granted=0"));
        child.write("check\n");
        QCOMPARE(answer(), QStringLiteral("granted=0 watching=1"));
        // Lets everyone read the probe file while the Trash stays closed, so the changed answer
        // comes from the probe file alone. The next "check" finds the grant, and the watcher
        // stops.
        QVERIFY(::chmod(QFile::encodeName(probe).constData(), 0644) == 0);
        child.write("check\n");
        QCOMPARE(answer(), QStringLiteral("granted=1 watching=0"));
        // Any line other than "check" ends the child's loop. Closing the channel does the same, as
        // the child then reads an empty line.
        child.write("end\n");
        child.closeWriteChannel();
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitCode(), 0);
    }

    // The other side of fullDiskAccessAsAnotherUser: the page's grants as
    // nobody, checked when the test says so.
    void probeAsChild()
    {
        if (qEnvironmentVariableIsEmpty("QUORVEL_PERMISSION_PROBE"))
            QSKIP("runs only as the child of fullDiskAccessAsAnotherUser");
        // init() has run in the child too and installed its replacement for the check and the
        // shared tree. Both are undone here, so that real file permissions in the parent's tree
        // decide.
        FullDiskAccess::setOpenCheckForTesting({});
        Paths::setSystemRoot(qEnvironmentVariable("QUORVEL_ROOT"));
        Paths::setHome(qEnvironmentVariable("HOME"));
        // A clock of its own, moved only on request, so the watcher makes one check for each
        // "check" line however slow the two processes are.
        ManualClock clock;
        PermissionSettings permissions(clock);
        QFile out;
        QVERIFY(out.open(stdout, QIODevice::WriteOnly));
        QFile in;
        QVERIFY(in.open(stdin, QIODevice::ReadOnly));
        auto say = [&out](const QString &line) {
            out.write(line.toUtf8() + '\n');
            // Output to a pipe is held back in a buffer. Without the flush the parent would wait
            // for an answer while the child waits for its next line.
            out.flush();
        };
        say(QStringLiteral("granted=%1").arg(int(permissions.hasFullDiskAccess())));
        permissions.watchFullDiskAccess();
        while (true) {
            // Blocks until the parent writes. At the end of the input the line is empty, which
            // leaves the loop, so the child does not outlive a parent that has gone.
            const QByteArray line = in.readLine().trimmed();
            if (line != "check")
                break;
            clock.advanceMs(PermissionSettings::checkIntervalMs);
            say(QStringLiteral("granted=%1 watching=%2")
                    .arg(int(permissions.hasFullDiskAccess()))
                    .arg(permissions.runningWatchers()));
        }
    }

    // Every state of the page in every look, into the render folder.
    void render_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("density");
        QTest::addColumn<QString>("state");
        const QList<std::pair<Theme::Appearance, QString>> looks{{Theme::Appearance::light, "light"},
                                                                 {Theme::Appearance::dark, "dark"},
                                                                 {Theme::Appearance::highContrastLight, "hc-light"},
                                                                 {Theme::Appearance::highContrastDark, "hc-dark"}};
        // Eight states in four looks and two densities make 64 rows. The tag, such as
        // "wartet-linux-hc-dark-compact", also names the picture, so it has to stay unique.
        for (const char *state : {"offen", "freigegeben", "wartet", "wartet-linux", "fehler", "fehlt", "busy", "fremd"})
            for (const auto &[appearance, name] : looks)
                for (const char *density : {"regular", "compact"})
                    QTest::addRow("%s-%s-%s", state, qPrintable(name), density)
                        << appearance << QString::fromLatin1(density) << QString::fromLatin1(state);
    }
    void render()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, density);
        QFETCH(QString, state);
        Theme::shared().pinAppearance(appearance);
        KitEnvironment::shared().setDensityName(density);
        KitEnvironment::shared().setReduceMotion(true);
        // "offen" has no branch: it is what init() leaves, with the helper unregistered and no
        // access. "fehler" and "busy" only prepare the outcome here and need the button pressed in
        // the window below.
        if (state == QLatin1String("freigegeben")) {
            m_registration->current = Status::enabled;
            m_granted = true;
        } else if (state == QLatin1String("wartet")) {
            m_registration->current = Status::requiresApproval;
            m_granted = true;
        } else if (state == QLatin1String("wartet-linux")) {
            m_registration->current = Status::requiresApproval;
            m_registration->opensSettings = false;
            m_registration->step = {linuxStep, QStringLiteral("true")};
        } else if (state == QLatin1String("fehlt")) {
            QVERIFY(QFile::remove(m_bundle + QStringLiteral("/Contents/MacOS/QuorvelHelper")));
        } else if (state == QLatin1String("fehler")) {
            m_registration->registerError = QStringLiteral("Failed to link unit: Access denied");
            m_registration->afterRegister = Status::notRegistered;
        } else if (state == QLatin1String("busy")) {
            m_registration->holds = true;
        } else if (state == QLatin1String("fremd")) {
            // Registered before but refused now, so the row reads as unavailable and still offers
            // to withdraw the registration.
            m_registration->current = Status::enabled;
            m_registration->refusing = userBundleReason;
        }
        // Created before the shell, so that warnings from building the window are collected too.
        KitTestSupport::WarningCollector warnings;
        AppShell shell({});
        SettingsNavigator::shared().show(SettingsTab::permissions, Defaults::shared());
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *pageItem = window->findChild<QQuickItem *>(QStringLiteral("settingsPage"));
        QVERIFY(pageItem);
        auto *page = pageItem->property("model").value<SettingsPageModel *>();
        QVERIFY(page);
        QTRY_COMPARE(page->tabName(), QStringLiteral("permissions"));
        if (state == QLatin1String("fehler") || state == QLatin1String("busy")) {
            QQuickItem *press = nullptr;
            // The button may appear only after some turns of the event loop, so the search is
            // repeated, and the assignment keeps the item it finds.
            QTRY_VERIFY((press = shownItem(window, QStringLiteral("permission-") + PermissionSettings::registerKey)));
            // The click goes to the window, so the button's centre is turned from the item's own
            // coordinates into those of the scene.
            const QPointF centre = press->mapToScene(QPointF(press->width() / 2, press->height() / 2));
            QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        }
        if (state == QLatin1String("fehler"))
            QTRY_VERIFY(!errorText(*page).isEmpty());
        if (state == QLatin1String("busy")) {
            // The held registration has begun and cannot finish, so the spinner and the disabled
            // button last until the picture has been taken.
            QVERIFY(m_registration->entered.tryAcquire(1, 120000));
            QQuickItem *spinner = nullptr;
            QTRY_VERIFY((spinner = shownItem(window, QStringLiteral("permissionBusy-") + PermissionSettings::registerKey)));
            QQuickItem *pressed = shownItem(window, QStringLiteral("permission-") + PermissionSettings::registerKey);
            QVERIFY(pressed);
            QVERIFY(!pressed->isEnabled());
        }
        QTest::qWait(300); // fades settle
        // Picture and layout check come before the release below, as the busy state is gone after
        // it.
        const QImage image = window->grabWindow();
        QStringList found = LayoutChecks::problems(window->contentItem());
        if (state == QLatin1String("busy")) {
            // Lets the worker finish while the shell and its page still exist, and waits for the
            // result to arrive there. Left held, it would wait out its 120 s.
            m_registration->release.release();
            QTRY_COMPARE(rowFor(*page, QStringLiteral("helper")).value("value").toString(),
                         QStringLiteral("Freigegeben"));
        }
        const QString name = QStringLiteral("settings-permissions-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(name)));
        // Rows beyond the edge of a scrolling area are meant to be cut off by it, so these
        // findings are dropped. Any other clipped or misplaced item still fails the test.
        found.removeIf([](const QString &p) { return p.endsWith(QLatin1String("clipped by DraggableScrollView")); });
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
        // Density and motion are shared by the whole process and would carry over into later
        // tests. The pinned look is let go in cleanupTestCase().
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
        KitEnvironment::shared().setReduceMotion(false);
    }

private:
    // Declared first and so destroyed last: the other members go while the tree's folders still
    // exist.
    MacTree m_tree;
    QString m_bundle;
    // Time for the pages' watchers passes only when a test moves this clock, so 150 checks two
    // seconds apart take no real waiting.
    ManualClock m_clock;
    RecordingWorkspace m_workspace;
    std::shared_ptr<FakeRegistration> m_registration;
    // The state behind the check that init() installs: tests set the first to give or withhold the
    // access and read the second to count how often the probe file was tested.
    std::atomic<bool> m_granted{false};
    std::atomic<int> m_accessChecks{0};
};

// The class is declared in a source file and not in a header, so its meta-object code is included
// below, after the declaration it needs.
QUORVEL_LAPTOP_TEST_MAIN(TestSettingsPermissions)
#include "tst_settings_permissions.moc"
