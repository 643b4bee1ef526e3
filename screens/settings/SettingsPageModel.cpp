#include "SettingsPageModel.h"
#include "SettingsRows.h"

#include "AppLanguage.h"
#include "Clock.h"
#include "Defaults.h"
#include "InAppUpdateTrigger.h"
#include "LoginItem.h"
#include "MaintenanceCenter.h"
#include "MotionClock.h"
#include "PermissionSettings.h"
#include "Preferences.h"
#include "SavingsCenter.h"
#include "SettingsAboutPage.h"
#include "SettingsNavigator.h"

#include <QGuiApplication>

namespace {
MaintenanceCenter *maintenanceForNewModels = nullptr;
} // namespace

SettingsPageModel::SettingsPageModel(QObject *parent)
    : SettingsPageModel(Defaults::shared(), parent)
{
}

SettingsPageModel::SettingsPageModel(Defaults &defaults, QObject *parent)
    : SettingsPageModel(defaults, SettingsNavigator::shared(), MotionClock::clock(), parent)
{
}

SettingsPageModel::SettingsPageModel(Defaults &defaults, SettingsNavigator &navigator, const Clock &clock,
                                     QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_navigator(navigator)
    , m_clock(clock)
{
    m_handOverTimer = new ClockTimer(m_clock, this);
    m_handOverTimer->setSingleShot(true);
    m_handOverTimer->setInterval(handOverDelayMs);
    connect(m_handOverTimer, &ClockTimer::timeout, this, &SettingsPageModel::finishHandOver);
    connect(&m_navigator, &SettingsNavigator::activateChanged, this, &SettingsPageModel::startHandOver);
    m_hasAccessibility = InAppUpdateTrigger::Accessibility::platform().isTrusted();
    m_language = InterfaceLanguage::chosen(m_defaults);
    m_launchesAtLogin = LoginItem::status() == LoginItem::Status::enabled;
    connect(&SavingsCenter::shared(), &SavingsCenter::storeChanged, this, &SettingsPageModel::rebuild,
            Qt::QueuedConnection);
    m_maintenance = maintenanceForNewModels ? maintenanceForNewModels : &MaintenanceCenter::shared();
    connect(m_maintenance, &MaintenanceCenter::profileChanged, this, &SettingsPageModel::rebuild, Qt::QueuedConnection);
    connect(m_maintenance, &MaintenanceCenter::selectionChanged, this, &SettingsPageModel::rebuild,
            Qt::QueuedConnection);
    connect(&m_defaults, &Defaults::changed, this, &SettingsPageModel::rebuild, Qt::QueuedConnection);
    connect(&AboutUpdater::shared(), &AboutUpdater::changed, this, &SettingsPageModel::rebuild, Qt::QueuedConnection);
    m_noticeShown = Prefs::noticePosition(m_defaults);
    connect(&m_defaults, &Defaults::changed, this, &SettingsPageModel::designKeyChanged);
    // A permission granted elsewhere shows when the user comes back.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                // The trust changes only in the system settings, so it is
                // read again when the user comes back.
                m_hasAccessibility = InAppUpdateTrigger::Accessibility::platform().isTrusted();
                rebuild();
            }
        });
    rebuild();
}

SettingsPageModel::~SettingsPageModel()
{
    // A page that goes finishes its hand-over at once.
    finishHandOver();
}

void SettingsPageModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
    if (shown) {
        // A page shown again (its window was closed and kept) or made ahead
        // appears anew, as after a change of tab: the grants and the
        // developer fields are read again, and what changed meanwhile shows.
        if (m_wasShown || m_prepared) {
            if (m_tab == SettingsTab::permissions)
                dropPermissions();
            if (m_tab == SettingsTab::developer)
                openDeveloperPage();
            rebuild();
        }
        m_wasShown = true;
        startHandOver();
    } else {
        finishHandOver();
    }
}

void SettingsPageModel::setWindow(QWindow *window)
{
    if (window == m_window)
        return;
    m_window = window;
    emit windowChanged();
}

void SettingsPageModel::setPrepared(bool prepared)
{
    if (prepared == m_prepared)
        return;
    m_prepared = prepared;
    emit preparedChanged();
}

bool SettingsPageModel::flag(const Defaults &defaults, const QString &key, bool fallback)
{
    return SettingsRows::flag(defaults, key, fallback);
}

void SettingsPageModel::setTabName(const QString &tab)
{
    const SettingsTab shown = SettingsTabs::shown(tab);
    if (shown == m_tab)
        return;
    m_tab = shown;
    // Coming back makes the permissions page anew: it reads the grants again.
    if (m_tab != SettingsTab::permissions)
        dropPermissions();
    emit tabChanged();
    if (m_tab == SettingsTab::developer)
        openDeveloperPage();
    rebuild();
    // Another tab is another page: the old one's hand-over ends, the new
    // one's starts.
    startHandOver();
}

// Each page takes its own keys; a key no page takes is stored as it is.
void SettingsPageModel::setSwitch(const QString &key, bool on)
{
    if (aboutSwitch(key, on) || developerSwitch(key, on) || generalSwitch(key, on) || maintenanceSwitch(key, on)
        || cleanupSwitch(key, on))
        return;
    m_defaults.setValue(key, on);
}

void SettingsPageModel::choose(const QString &key, const QString &value)
{
    if (chooseDesign(key, value) || generalChoose(key, value))
        return;
    m_defaults.setValue(key, value);
}

void SettingsPageModel::chooseNumber(const QString &key, int value) { m_defaults.setValue(key, value); }

void SettingsPageModel::trigger(const QString &key)
{
    if (m_permissions && m_permissions->trigger(key))
        return;
    if (aboutTrigger(key) || triggerDesign(key) || developerTrigger(key) || cleanupTrigger(key)
        || updatesTrigger(key) || generalTrigger(key) || maintenanceTrigger(key) || uninstallTrigger(key))
        return;
}

void SettingsPageModel::setMaintenanceCenterForNewModels(MaintenanceCenter *center)
{
    maintenanceForNewModels = center;
}

void SettingsPageModel::rebuild()
{
    // A page whose window is closed is made again when it shows.
    if (m_wasShown && !m_shown)
        return;
    QVariantList out;
    switch (m_tab) {
    case SettingsTab::general:
        out = generalPage();
        break;
    case SettingsTab::design:
        out = designPage();
        break;
    case SettingsTab::cleanup:
        out = cleanupPage();
        break;
    case SettingsTab::maintenance:
        out = maintenancePage();
        break;
    case SettingsTab::updates:
        out = updatesPage();
        break;
    case SettingsTab::uninstall:
        out = uninstallPage();
        break;
    case SettingsTab::developer:
        out = developerPage();
        break;
    case SettingsTab::permissions:
        out = permissionsPage();
        break;
    case SettingsTab::about:
        out = aboutPage();
        break;
    }
    if (out == m_sections)
        return;
    m_sections = out;
    emit sectionsChanged();
}

#include "moc_SettingsPageModel.cpp"
