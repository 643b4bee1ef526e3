/*
 * Keeps the state of one main window, a section plus whether the dashboard page is wanted, and
 * derives title, gear context and badge from it. Changes go through setSelection() and
 * setDashboardPage(), which signal only real changes; titleChanged also carries the settings
 * context to the navigator. Two file-wide variables link the windows: the update center handed
 * over last and the list of living models, so that a center can arrive before or after a window.
 * Section requests from elsewhere are taken both at construction and whenever they change.
 */
#include "MainWindowModel.h"
#include "UpdateCenter.h"

#include "AppInfo.h"
#include "Defaults.h"
#include "Preferences.h"
#include "Sections.h"
#include "SettingsNavigator.h"
#include "UpdateCenterLink.h"

namespace {
const QString kStartSection = QStringLiteral("startSection");
const QString kShowsDashboard = QStringLiteral("showsDashboard");
const QString kRequestedTab = QStringLiteral("settingsRequestedTab");
// A QPointer, so a center destroyed elsewhere reads as null here and not as a stale address.
QPointer<UpdateCenter> g_updates;
QList<QPointer<MainWindowModel>> g_models;
} // namespace

void MainWindowModel::setUpdates(UpdateCenter *center)
{
    g_updates = center;
    // Entries of destroyed models have turned null and are dropped before the loop dereferences
    // the rest.
    g_models.removeAll(nullptr);
    for (MainWindowModel *model : std::as_const(g_models))
        model->followUpdates();
}

void MainWindowModel::followUpdates()
{
    if (m_updates == g_updates)
        return;
    // Without this the previous center, if it still lives, would go on signalling count changes
    // for a list no longer counted.
    if (m_updates)
        disconnect(m_updates, nullptr, this, nullptr);
    m_updates = g_updates;
    if (m_updates)
        connect(m_updates, &UpdateCenter::listsChanged, this, &MainWindowModel::updateCountChanged);
    // The new center may already hold updates and need not signal again, so the badge is told to
    // read the count now.
    emit updateCountChanged();
}

MainWindowModel::MainWindowModel(QObject *parent)
    : MainWindowModel(Defaults::shared(), parent)
{
}

MainWindowModel::MainWindowModel(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    const QVariant start = m_defaults.value(kStartSection);
    // A stored value of another type is treated as no text; text that names no section ends at
    // cleanup.
    const QString startText = start.typeId() == QMetaType::QString ? start.toString() : QString();
    m_selection = Sections::fromRaw(startText).value_or(SidebarItem::cleanup);
    const QVariant shows = m_defaults.value(kShowsDashboard);
    // Only a stored boolean false switches the page off; a missing value or one of another type
    // leaves it on, the same rule as in dashboardEnabled().
    const bool switchedOff = shows.typeId() == QMetaType::Bool && !shows.toBool();
    // The dashboard opens when no start section is stored or when it is "dashboard"; a stored
    // section such as "cleanup" opens the split view.
    m_showsDashboardPage = !switchedOff && (!start.isValid() || startText == QLatin1String("dashboard"));

    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String("windowMode"))
            emit windowModeChanged();
        // The wanted flag stays as it is; only dashboardShown() and what follows from it change,
        // so switching the setting back on can bring the page back.
        if (key == kShowsDashboard) {
            emit pageChanged();
            emit titleChanged();
        }
    });
    connect(&UpdateCenterLink::shared(), &UpdateCenterLink::requestedSectionChanged, this,
            &MainWindowModel::takeRequestedSection);
    // Listed first for centers still to come, then followUpdates() picks up one that was handed
    // over earlier.
    g_models << this;
    followUpdates();
    // A request made before the window opened is acted on too, on either page.
    takeRequestedSection();

    // The settings window opens at the tab of what this window shows.
    auto tellNavigator = [this] { SettingsNavigator::shared().setContextTab(SettingsTabs::fromRaw(gearContext())); };
    // titleChanged is sent for a new section as well as for a page change, which are the two
    // things gearContext() depends on. The direct call after it covers the state set before this
    // connection was made.
    connect(this, &MainWindowModel::titleChanged, this, tellNavigator);
    tellNavigator();
}

MainWindowModel::~MainWindowModel()
{
    // The QPointer to this object still matches here, because it is cleared only later, in the
    // QObject destructor.
    g_models.removeAll(this);
    SettingsNavigator::shared().setContextTab(std::nullopt);
}

QString MainWindowModel::selectionName() const { return Sections::rawValue(m_selection); }

bool MainWindowModel::dashboardEnabled() const
{
    const QVariant v = m_defaults.value(kShowsDashboard);
    return v.typeId() != QMetaType::Bool || v.toBool();
}

QString MainWindowModel::windowTitle() const
{
    if (dashboardShown())
        return tr("Quorvel");
    return tr("Quorvel – %1").arg(Sections::title(m_selection));
}

QString MainWindowModel::gearContext() const
{
    // The settings tabs of the sections carry the sections' raw values.
    return dashboardShown() ? QString() : Sections::rawValue(m_selection);
}

QString MainWindowModel::versionLine() const
{
    return tr("Version %1 (%2)").arg(AppInfo::version(), AppInfo::build());
}

QString MainWindowModel::fullVersion() { return AppInfo::fullVersion(); }

// Counts 0 until a center is handed over, and again once it is gone.
int MainWindowModel::updateCount() const { return m_updates ? int(m_updates->available().size()) : 0; }

QString MainWindowModel::windowModeName() const { return Prefs::rawValue(Prefs::windowMode(m_defaults)); }

void MainWindowModel::setSelection(SidebarItem item)
{
    if (item == m_selection)
        return;
    m_selection = item;
    emit selectionChanged();
    emit titleChanged();
}

void MainWindowModel::setDashboardPage(bool on)
{
    if (on == m_showsDashboardPage)
        return;
    m_showsDashboardPage = on;
    emit pageChanged();
    emit titleChanged();
}

// An unknown name is ignored. The page is left alone, unlike in openFromDashboard().
void MainWindowModel::select(const QString &section)
{
    if (const auto item = Sections::fromRaw(section))
        setSelection(*item);
}

void MainWindowModel::openFromDashboard(const QString &section)
{
    const auto item = Sections::fromRaw(section);
    if (!item)
        return;
    // The section is set before the page changes, so the split view appears with the chosen
    // section and not with the previous one for a moment.
    setSelection(*item);
    setDashboardPage(false);
}

void MainWindowModel::showDashboard()
{
    if (dashboardEnabled())
        setDashboardPage(true);
}

void MainWindowModel::step(int offset) { setSelection(Sections::step(m_selection, offset)); }

void MainWindowModel::requestSettingsTab()
{
    // A context that names no settings tab opens the general one.
    SettingsNavigator::shared().show(SettingsTabs::fromRaw(gearContext()).value_or(SettingsTab::general), m_defaults);
}

// Only writes the key to this model's store; it does not call the navigator as the gear does.
void MainWindowModel::requestAboutTab() { m_defaults.setValue(kRequestedTab, QStringLiteral("about")); }

void MainWindowModel::takeRequestedSection()
{
    UpdateCenterLink &center = UpdateCenterLink::shared();
    const auto requested = center.requestedSection();
    if (!requested)
        return;
    setSelection(*requested);
    // Cleared so that the next window does not act on it again. Should clearing signal a change,
    // the nested call finds no request and returns.
    center.setRequestedSection(std::nullopt);
    if (dashboardShown())
        setDashboardPage(false);
}

#include "moc_MainWindowModel.cpp"
