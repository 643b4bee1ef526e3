/*
 * Gathers the figures of the cleanup, memory, update and app library models into one list of tiles
 * and starts the measuring those figures need. Changes in a connected model arrive as
 * tilesChanged, and tiles() then builds the list anew from the models, so no copy of a figure is
 * kept here. Library and update center are handed over from outside and may be null. appear() and
 * disappear() bracket a visit, whose number in m_visit lets delayed work notice that its visit is
 * over.
 */
#include "DashboardModel.h"

#include "AppLibrary.h"
#include "CleanupCenter.h"
#include "DashboardTexts.h"
#include "Defaults.h"
#include "Sections.h"
#include "SystemStatus.h"
#include "UpdateCenter.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(DashboardView)
};
// The same key goes to watch() and unwatch(), so that leaving the page ends the registration made
// on entering it.
const QString kWatcher = QStringLiteral("dashboard");
} // namespace

DashboardModel &DashboardModel::shared()
{
    static DashboardModel *instance = new DashboardModel;
    return *instance;
}

DashboardModel *DashboardModel::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

DashboardModel::DashboardModel()
{
    connectCleanup();
    connect(&SystemStatus::shared(), &SystemStatus::memoryChanged, this, &DashboardModel::tilesChanged);
}

CleanupCenter &DashboardModel::cleanup() const { return m_cleanup ? *m_cleanup : CleanupCenter::shared(); }

void DashboardModel::connectCleanup()
{
    for (auto signal : {&CleanupCenter::estimateChanged, &CleanupCenter::isEstimatingChanged,
                        &CleanupCenter::isScanningChanged})
        connect(&cleanup(), signal, this, &DashboardModel::tilesChanged);
}

void DashboardModel::setCleanup(CleanupCenter *center)
{
    // Must run before m_cleanup changes, because cleanup() still yields the old center here; later
    // the old one would stay connected.
    disconnect(&cleanup(), nullptr, this, nullptr);
    m_cleanup = center;
    connectCleanup();
    emit tilesChanged();
}

void DashboardModel::setLibrary(AppLibrary *library)
{
    if (m_library)
        disconnect(m_library, nullptr, this, nullptr);
    m_library = library;
    if (library) {
        connect(library, &AppLibrary::hasScannedChanged, this, &DashboardModel::tilesChanged);
        connect(library, &AppLibrary::isScanningChanged, this, &DashboardModel::tilesChanged);
        connect(library, &AppLibrary::installedCountChanged, this, &DashboardModel::tilesChanged);
    }
    emit tilesChanged();
}

void DashboardModel::setUpdates(UpdateCenter *updates)
{
    if (m_updates)
        disconnect(m_updates, nullptr, this, nullptr);
    m_updates = updates;
    // What an earlier center finished says nothing about the new one.
    m_checkEnded = false;
    if (updates) {
        connect(updates, &UpdateCenter::isCheckingChanged, this, [this] {
            // Only a change to "not checking" marks an end; later checks leave the flag set.
            if (!m_updates->isChecking())
                m_checkEnded = true;
            emit tilesChanged();
        });
        for (auto signal : {&UpdateCenter::resultsChanged, &UpdateCenter::checkedCountChanged,
                            &UpdateCenter::totalCountChanged, &UpdateCenter::listsChanged})
            connect(updates, signal, this, &DashboardModel::tilesChanged);
    }
    emit tilesChanged();
}

DashboardTexts::UpdateState DashboardModel::updateState() const
{
    // The default state reads as a pending figure with the caption of a running check.
    if (!m_updates)
        return {};
    return {m_updates->isChecking(), m_updates->checkedCount(), m_updates->totalCount(),
            int(m_updates->results().size()), int(m_updates->available().size()), m_checkEnded,
            int(m_updates->unknown().size())};
}

QVariantList DashboardModel::tiles() const
{
    const CleanupCenter &cleanup = this->cleanup();
    const auto &memory = SystemStatus::shared().memory();
    // A library scan marks its tile busy only until a first scan has finished; a rescan keeps
    // showing the known count.
    const bool scanned = m_library && m_library->hasScanned();
    const DashboardTexts::UpdateState updates = updateState();

    auto tile = [](SidebarItem item, const QString &value, const QString &caption, bool busy) {
        return QVariantMap{{QStringLiteral("section"), Sections::rawValue(item)},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("caption"), caption},
                           {QStringLiteral("busy"), busy}};
    };
    return {
        tile(SidebarItem::cleanup, DashboardTexts::cleanupValue(cleanup.estimate()),
             DashboardTexts::cleanupCaption(cleanup.estimate()), cleanup.isEstimating() || cleanup.isScanning()),
        tile(SidebarItem::maintenance,
             DashboardTexts::memoryValue(memory ? std::optional<qint64>(memory->free) : std::nullopt),
             Tr::tr("Arbeitsspeicher frei"), false),
        tile(SidebarItem::updates, DashboardTexts::updatesValue(updates), DashboardTexts::updatesCaption(updates),
             updates.isChecking),
        tile(SidebarItem::uninstall, DashboardTexts::installedValue(scanned, m_library ? m_library->installedCount() : 0),
             Tr::tr("Apps installiert"), m_library && m_library->isScanning() && !scanned),
        tile(SidebarItem::developer, Tr::tr("aktiviert"), Tr::tr("Für alle, die tiefer einsteigen"), false),
    };
}

void DashboardModel::appear()
{
    // With work off m_inView stays false, so a later appear() can still begin the visit.
    if (!m_startsWork || m_inView)
        return;
    m_inView = true;
    const quint64 visit = ++m_visit;
    SystemStatus::shared().watch(kWatcher);
    if (m_library && !m_library->hasScanned()) {
        // The argument is true only when the stored setting is a real bool set to true; a missing
        // value or another type counts as false.
        const QVariant apple = Defaults::shared().value(QStringLiteral("showsAppleApps"));
        m_library->refresh(apple.typeId() == QMetaType::Bool && apple.toBool());
    }
    // Existing results are kept across visits; a check that ended with none is started again on
    // the next one.
    if (m_updates && m_updates->results().isEmpty() && !m_updates->isChecking())
        m_updates->check();
    // Suppose the page is left and reopened during the estimate of visit 1. disappear() makes
    // m_visit 2 and appear() makes it 3, so the first continuation returns early and only the one
    // holding 3 may scan.
    auto scanWhenDue = [this, visit] {
        // Left while the estimate ran: the page's work ends with it.
        if (visit != m_visit)
            return;
        CleanupCenter &c = cleanup();
        if (c.needsScan())
            c.scan(CleanupCenter::Priority::utility, false);
    };
    if (!cleanup().estimate())
        cleanup().estimateQuickly().then(this, scanWhenDue);
    else
        scanWhenDue();
}

void DashboardModel::disappear()
{
    if (!m_inView)
        return;
    m_inView = false;
    // Makes the number held by a waiting scanWhenDue stale.
    ++m_visit;
    SystemStatus::shared().unwatch(kWatcher);
}

#include "moc_DashboardModel.cpp"
