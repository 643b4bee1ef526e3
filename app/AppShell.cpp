#include "AppShell.h"

#include "AppWindowWatch.h"
#include "AppLanguage.h"
#include "AppLibrary.h"
#include "AppearanceKeeper.h"
#include "BackgroundMode.h"
#include "CleanupCenter.h"
#include "CleanupPrefs.h"
#include "DashboardModel.h"
#include "Defaults.h"
#include "FloatingNotice.h"
#include "InstallCleanup.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "LoginItemDefault.h"
#include "OfferDialog.h"
#include "Privileged.h"
#include "QuitNotice.h"
#include "QuitPolicy.h"
#include "SelfUpdater.h"
#include "ShellActions.h"
#include "SingleInstance.h"
#include "SystemStatus.h"
#include "TrayIcon.h"
#include "UpdateCenter.h"
#include "WindowOnce.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int s_signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(s_signalPipe[1], &c, 1);
}

const QUrl kMainWindow(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/MainWindow.qml"));
const QUrl kHelpWindow(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/HelpWindow.qml"));
} // namespace

AppShell::AppShell(Options options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_engine(std::make_unique<QQmlEngine>())
    , m_layout(new LayoutModel(this))
    , m_library(new AppLibrary(this))
{
}

AppShell::~AppShell()
{
    delete m_help;
    if (m_windowWatch)
        CleanupCenter::shared().setWindowWatch(nullptr);
    delete m_main;
    delete m_settings;
}

bool AppShell::start()
{
    m_instance = new SingleInstance([this] { BackgroundMode::shared().showMainWindow(); }, this);
    if (m_instance->claim() == SingleInstance::Outcome::reopenedOther)
        return false;

    QApplication::setQuitOnLastWindowClosed(false);
    wireKitAndFoundation();
    watchTerminationSignals();

    KeyboardUse::shared().start();
    QTimer::singleShot(2000, this, [] { CleanupPrefs::enableDeveloperAreasOnce(); });
    AppearanceKeeper::start();
    LoginItem::applyDefaultOnce();
    startUpdatesAndInstallCleanup();

    m_tray = new TrayIcon(*m_engine, this);
    m_tray->setVisibleFromSettings();

    applyLaunchStyle();
    if (!m_inBackground)
        openWindow(QStringLiteral("main"));
    return true;
}

// The app's own updates start now and go in when the app ends; the install
// clean-up follows 1.5 s after start.
void AppShell::startUpdatesAndInstallCleanup()
{
    SelfUpdater::shared().start();
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { SelfUpdater::shared().finishOnQuit(); });
    QTimer::singleShot(1500, this, [] { InstallCleanup::run(); });
}

void AppShell::wireKitAndFoundation()
{
    QuorvelLook::apply();
    InterfaceLanguage::installTranslator(*QCoreApplication::instance());
    InterfaceLanguage::setHideFloatingNotice([] { FloatingNotice::hide(); });
    FloatingNotice::setEngine(m_engine.get());
    Privileged::setOfferPresenter(OfferDialog::present);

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

    // The update center answers the app library's forget and recheck calls
    // from the start; its schedule is not started here.
    UpdateCenter::shared();

    DashboardModel::shared().setLibrary(m_library);
    DashboardModel::shared().setUpdates(&UpdateCenter::shared());
    m_engine->rootContext()->setContextProperty(QStringLiteral("appLayout"), m_layout);

    ShellActions &actions = ShellActions::shared();
    actions.quit = [this] { requestQuit(); };
    actions.openWindow = [this](const QString &id) { openWindow(id); };
    actions.enterBackground = [this] { enterBackground(); };
    wireSettingsWindow();

    BackgroundMode &mode = BackgroundMode::shared();
    mode.openWindowAction = [this] { openWindow(QStringLiteral("main")); };
    connect(&mode, &BackgroundMode::leaveBackgroundRequested, this, [this] { m_inBackground = false; });

    QuitNotice::setActions({
        [this] { enterBackground(); },
        [this] { requestQuit(); },
        [this] { return m_inBackground; },
        [this] { return !m_tray || !m_tray->isShown(); },
    });
}

void AppShell::watchTerminationSignals()
{
    // A power-off, log-out or the service manager ends the app without the notice.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_signalPipe) != 0)
        return;
    m_signals = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signals, &QSocketNotifier::activated, this, [this] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(s_signalPipe[0], &c, 1);
        BackgroundMode::quitAllowed = true;
        requestQuit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

void AppShell::applyLaunchStyle()
{
    if (m_options.launchedAtLogin && QuitPolicy::backgroundEnabled(Defaults::shared()))
        enterBackground();
}

void AppShell::openWindow(const QString &id)
{
    if (id == QLatin1String("hilfe")) {
        WindowOnce::show(m_help, *m_engine, kHelpWindow);
        return;
    }
    if (id != QLatin1String("main"))
        return;
    m_inBackground = false;
    if (!WindowOnce::make(m_main, *m_engine, kMainWindow))
        return;
    m_main->showNormal();
    m_main->raise();
    m_main->requestActivate();
}

void AppShell::requestQuit()
{
    if (QuitPolicy::request())
        QCoreApplication::quit();
}

void AppShell::enterBackground()
{
    if (m_main)
        m_main->close();
    if (m_settings)
        m_settings->close();
    m_inBackground = true;
}

// ---- settings window --------------------------------------------------------

namespace {
const QUrl kSettingsWindow(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/SettingsWindow.qml"));
} // namespace

void AppShell::wireSettingsWindow()
{
    ShellActions::shared().openSettings = [this] { openSettings(); };
    m_windowWatch = new AppWindowWatch(this);
    CleanupCenter::shared().setWindowWatch(m_windowWatch);
}

void AppShell::openSettings()
{
    if (!WindowOnce::make(m_settings, *m_engine, kSettingsWindow,
                          {{QStringLiteral("layout"), QVariant::fromValue(m_layout)}}))
        return;
    m_settings->show();
    m_settings->raise();
    m_settings->requestActivate();
}
