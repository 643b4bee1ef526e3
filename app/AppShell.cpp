#include "AppShell.h"

#include "AboutWindow.h"
#include "AppWindowWatch.h"
#include "AppLanguage.h"
#include "AppDetailFlows.h"
#include "AppLibrary.h"
#include "AppearanceKeeper.h"
#include "BackgroundMode.h"
#include "CleanupCenter.h"
#include "CleanupPrefs.h"
#include "DashboardModel.h"
#include "DemoHelper.h"
#include "DevHotkeys.h"
#include "DeveloperActions.h"
#include "Defaults.h"
#include "FloatingNotice.h"
#include "InstallCleanup.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "LibraryFollowsUpdates.h"
#include "LoginItemDefault.h"
#include "MainWindowModel.h"
#include "OfferDialog.h"
#include "PowerOff.h"
#include "ProjectFolderChooser.h"
#include "Privileged.h"
#include "QuitNotice.h"
#include "QuitPolicy.h"
#include "RunningBrowsers.h"
#include "SelfRemoval.h"
#include "SelfUpdater.h"
#include "SelfUpdaterLink.h"
#include "SettingsStorage.h"
#include "ShellActions.h"
#include "SingleInstance.h"
#include "SystemStatus.h"
#include "TrayIcon.h"
#include "UpdateCenter.h"
#include "UpdatesViewModel.h"
#include "WindowAhead.h"
#include "WindowOnce.h"
#include "WorkspaceNotice.h"

#include <QApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <utility>

namespace {
const QUrl kMainWindow(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/MainWindow.qml"));
const QUrl kHelpWindow(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Screens/Help/HelpWindow.qml"));
const QUrl kSettingsWindow(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/SettingsWindow.qml"));
} // namespace

AppShell::AppShell(Options options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_engine(std::make_unique<QQmlEngine>())
    , m_layout(new LayoutModel(this))
    , m_library(new AppLibrary(this))
    , m_browsers(std::make_unique<RunningBrowsers>(this))
{
    // The style first: every Controls import resolves against it. Then the
    // main window compiles on the loader thread (plugins opened, types
    // registered) while this thread loads the fonts, claims the bus name and
    // wires up; the window's making waits only for what is still left. A
    // login launch goes to the background and makes no window.
    QuorvelLook::applyStyle();
    if (!m_options.launchedAtLogin)
        m_mainAhead = new QQmlComponent(m_engine.get(), kMainWindow, QQmlComponent::Asynchronous);
    // The project tool asks for its folder through the shell's chooser.
    auto *chooser = new ProjectFolderChooser(this);
    DeveloperActions::shared().setChooser(chooser);
    connect(chooser, &QObject::destroyed, [] { DeveloperActions::shared().setChooser(nullptr); });
    // What the desktop could not open or show is told, never dropped.
    WorkspaceNotice::install();
    // Qt's own words (a text field's menu, a system dialog) in German too.
    static const bool qtInGerman =
        QCoreApplication::instance() && InterfaceLanguage::installQtTranslations(*QCoreApplication::instance());
    Q_UNUSED(qtInGerman);
}

AppShell::~AppShell()
{
    // No window answers a helper offer any more: a job waiting for one ends,
    // so that the app's end, which waits for the workers, comes.
    Privileged::endOffersAtQuit();
    // Before the engine goes: a compilation may still be under way.
    delete m_mainAhead;
    if (m_windowWatch)
        CleanupCenter::shared().setWindowWatch(nullptr);
    // What the quit left to be deleted later (a window it closed, a dialog's
    // dimmer, rows of a list) goes first, while every window, popup and the
    // engine it was made in are still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowOnce::destroy(m_help);
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    WindowOnce::destroy(m_settings);
    WindowOnce::destroy(m_main);
    // The engine's other windows (the menu-bar panel, the folder dialog)
    // belong to children, which would go only after the engine, a member.
    delete std::exchange(m_tray, nullptr);
    delete findChild<ProjectFolderChooser *>(QString(), Qt::FindDirectChildrenOnly);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool AppShell::start()
{
    // Before the bus name: whoever sees the name may already end the app cleanly.
    m_powerOff = new PowerOff([this] { powerOffQuit(); }, this);
    m_powerOff->watch();
    m_instance = new SingleInstance([] { BackgroundMode::shared().showMainWindow(); }, this);
    const SingleInstance::Outcome claimed = m_instance->claim();
    if (claimed == SingleInstance::Outcome::reopenedOther || claimed == SingleInstance::Outcome::homeInUse)
        return false;

    QApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(this);
    wireKitAndFoundation();

    KeyboardUse::shared().start();
    QTimer::singleShot(2000, this, [] { CleanupPrefs::enableDeveloperAreasOnce(); });
    AppearanceKeeper::start();
    BackgroundMode &mode = BackgroundMode::shared();
    mode.applyLaunchStyle(m_options.launchedAtLogin);

    if (mode.isInBackground()) {
        startEngines();
        return true;
    }
    // The window first: the dashboard holds its measuring, and nothing else
    // competes for the processor until the window has drawn once.
    DashboardModel::shared().setStartsWork(false);
    openWindow(QStringLiteral("main"));
    if (!m_main) {
        startEngines();
        return true;
    }
    connect(m_main, &QQuickWindow::frameSwapped, this, &AppShell::startEngines, Qt::SingleShotConnection);
    // A window that goes before it ever drew must not keep them waiting.
    connect(m_main, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            startEngines();
    });
    return true;
}

// The work that needs no window: the update center (its making already
// looks for the default browser), the tray, notifications, hot keys, the
// schedules and the dashboard's measuring. Runs once.
void AppShell::startEngines()
{
    if (m_enginesStarted)
        return;
    m_enginesStarted = true;
    // The update center answers the app library's forget and recheck calls
    // from here on; its schedule starts below.
    UpdateCenter &updates = UpdateCenter::shared();
    // An update or a restore puts another bundle in place: the lists measure it again.
    LibraryFollowsUpdates::follow(updates, *m_library);
    DashboardModel::shared().setUpdates(&updates);
    MainWindowModel::setUpdates(&updates);
    m_tray = new TrayIcon(*m_engine, this);
    m_tray->setVisibleFromSettings();
    // A click on an update notification opens the updates section.
    NotificationHandler::shared();
    LoginItem::applyDefaultOnce();
    // Settings set aside as damaged, or not saved, are told once.
    SettingsStorage::shared().tellUser();
    DevHotkeys::shared().registerHotkeys();
    startUpdatesAndInstallCleanup();
    updates.startSchedule();

    DashboardModel &dashboard = DashboardModel::shared();
    dashboard.setStartsWork(true);
    const auto *model = m_main ? m_main->property("model").value<MainWindowModel *>() : nullptr;
    if (model && model->dashboardShown() && m_main->isVisible())
        dashboard.appear();
}

// The app's own updates start now and go in when the app ends; the install
// clean-up follows 1.5 s after start.
void AppShell::startUpdatesAndInstallCleanup()
{
    SelfUpdaterLink::connect(SelfUpdater::shared());
    SelfUpdater::shared().start();
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { SelfUpdater::shared().finishOnQuit(); });
    QTimer::singleShot(1500, this, [] { InstallCleanup::run(); });
}

void AppShell::wireKitAndFoundation()
{
    QuorvelLook::apply();
    InterfaceLanguage::installTranslator(*QCoreApplication::instance());
    InterfaceLanguage::applyFormats();
    InterfaceLanguage::setHideFloatingNotice([] { FloatingNotice::hide(); });
    FloatingNotice::setEngine(m_engine.get());
    Privileged::setOfferPresenter(OfferDialog::present);
    Privileged::setFailureNotice(OfferDialog::tellFailure);
    m_demoHelper = DemoHelper::install();
    AboutWindow::install();

    KitEnvironment &kit = KitEnvironment::shared();
    auto density = [&kit] { kit.setDensity(Prefs::density(Prefs::windowMode())); };
    density();
    connect(&Defaults::shared(), &Defaults::changed, this, [density](const QString &key) {
        if (key == QLatin1String("windowMode"))
            density();
    });
    kit.openWindow = [this](const QString &id) { openWindow(id); };

    // Trash and disk changes reach the cleanup model through the status model.
    SystemStatus::shared().setCleanupHooks({[] { CleanupCenter::shared().refreshInBackground(); },
                                            [] { return CleanupCenter::shared().lastScan(); },
                                            [] { return CleanupCenter::shared().estimate().has_value(); }});

    DashboardModel::shared().setLibrary(m_library);
    AppDetailFlows::shared().setLibrary(m_library);
    UpdatesViewModel::setLibrary(m_library);
    m_engine->rootContext()->setContextProperty(QStringLiteral("appLayout"), m_layout);

    ShellActions &actions = ShellActions::shared();
    actions.quit = [this] { requestQuit(); };
    actions.openWindow = [this](const QString &id) { openWindow(id); };
    actions.enterBackground = [this] { enterBackground(); };
    wireSettingsWindow();

    BackgroundMode &mode = BackgroundMode::shared();
    mode.openWindowAction = [this] { openWindow(QStringLiteral("main")); };
    // The titled windows (main, help, settings); panels such as the notice,
    // the tray panel and menus stay.
    mode.closeWindowsAction = [] {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            const Qt::WindowType type = window->type();
            if (window->isVisible() && (type == Qt::Window || type == Qt::Dialog))
                window->close();
        }
    };
    mode.closeStartWindowAction = [this] {
        if (m_main && m_main->isVisible())
            m_main->close();
    };
    mode.trayPanelAction = [this] {
        if (!m_tray || !m_tray->isShown())
            return false;
        m_tray->showPanel();
        return true;
    };

    QuitNotice::setActions({
        [this] { enterBackground(); },
        [this] { requestQuit(); },
        [] { return BackgroundMode::shared().isInBackground(); },
        [this] { return !m_tray || !m_tray->isShown(); },
        [this] { return m_tray && m_tray->isTrayAvailable(); },
    });

    // The developer tools: a hot key opens the tray panel; the cache tools
    // see the running browsers of the process list.
    DevHotkeys::shared().setShowPanel([] { BackgroundMode::shared().showTrayPanel(); });
    DeveloperActions::shared().setBrowsers(m_browsers.get());

    SelfRemoval::Environment removal;
    removal.terminate = [this] {
        SelfUpdater::shared().forgoForRemoval();
        FloatingNotice::hide();
        requestQuit();
    };
    SelfRemoval::setEnvironment(removal);
}

void AppShell::openWindow(const QString &id)
{
    if (id == QLatin1String("hilfe")) {
        WindowOnce::show(m_help, *m_engine, kHelpWindow);
        return;
    }
    if (id != QLatin1String("main"))
        return;
    const bool made = WindowOnce::make(m_main, *m_engine, kMainWindow);
    delete std::exchange(m_mainAhead, nullptr);
    if (!made)
        return;
    // However it went (closed a moment ago, minimised, taken off its screen,
    // stepped aside), it is on screen and in front now.
    WindowOnce::bringForward(m_main);
    // The settings window is made while the app waits anyway, so that the
    // gear only shows it; the preparation waits for this window's first frame.
    if (ShellActions::shared().prepareSettings)
        ShellActions::shared().prepareSettings();
}

bool AppShell::eventFilter(QObject *watched, QEvent *event)
{
    // The quit key works in every window of the app (the notice, the panel),
    // not only where the menu bar carries it: what no shortcut took arrives here.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Quit)) {
        requestQuit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AppShell::requestQuit()
{
    if (QuitPolicy::request())
        QCoreApplication::quit();
}

// No window may hold a power-off back (a refused close would make quit()
// ignore it), and a running countdown or notice ends with the app.
void AppShell::powerOffQuit()
{
    BackgroundMode::shared().stopGrace();
    QuitNotice::hide();
    if (QuitPolicy::request())
        QCoreApplication::exit(0);
}

void AppShell::enterBackground() { BackgroundMode::shared().enterBackground(); }

// ---- settings window --------------------------------------------------------

void AppShell::wireSettingsWindow()
{
    ShellActions::shared().openSettings = [this] { openSettings(); };
    ShellActions::shared().prepareSettings = [this] { prepareSettings(); };
    m_windowWatch = new AppWindowWatch(this);
    CleanupCenter::shared().setWindowWatch(m_windowWatch);
}

QQuickWindow *AppShell::makeSettings()
{
    const bool there = m_settings;
    // Kept when closed: the next open only shows it again.
    QQuickWindow *window = WindowOnce::make(m_settings, *m_engine, settingsSource(),
                                            {{QStringLiteral("layout"), QVariant::fromValue(m_layout)}},
                                            WindowOnce::Closed::keep);
    if (window && !there) {
        // Hidden under the pointer (Escape), the window hears no leave: it
        // would hover the same row again when it opens, wherever the pointer
        // is by then.
        connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
            if (visible)
                return;
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(window, &leave);
            // Drawn once while hidden, as the page goes back to its top: the
            // next open paints only what changed meanwhile, not the whole page.
            QTimer::singleShot(0, window, [window] { WindowAhead::drawHidden(window); });
        });
        // Only the shell deletes it: whatever else took it, the next request makes it again.
        connect(window, &QObject::destroyed, this, [this] {
            qWarning("Einstellungsfenster: ohne die App gelöscht; die nächste Anfrage macht es neu.");
            forgetSettingsAhead();
        });
    }
    return window;
}

QUrl AppShell::settingsSource() const
{
    return m_options.settingsSource.isEmpty() ? kSettingsWindow : m_options.settingsSource;
}

// A preparation that ended without a window (it failed, or the window went)
// is no longer one: the next request prepares or makes it again.
void AppShell::forgetSettingsAhead()
{
    if (m_settingsAhead)
        m_settingsAhead->deleteLater();
    m_settingsAhead = nullptr;
}

void AppShell::prepareSettings()
{
    if (m_settings || (m_settingsAhead && !m_settingsAhead->isFinished()))
        return;
    forgetSettingsAhead();
    auto *ahead = new WindowAhead(*m_engine, settingsSource(), [this] { return makeSettings(); }, this);
    m_settingsAhead = ahead;
    connect(ahead, &WindowAhead::finished, this, [this, ahead] {
        if (ahead != m_settingsAhead)
            return;
        if (ahead->hasWindow())
            emit settingsPrepared();
        else
            forgetSettingsAhead();
    });
    ahead->start();
}

bool AppShell::isSettingsPrepared() const { return m_settingsAhead && m_settingsAhead->hasWindow() && m_settings; }

void AppShell::openSettings()
{
    if (!makeSettings()) {
        // Said in the log by the window's making; the next request tries again.
        forgetSettingsAhead();
        return;
    }
    WindowOnce::bringForward(m_settings);
}

#include "moc_AppShell.cpp"
