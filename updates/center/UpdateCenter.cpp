#include "UpdateCenter.h"

#include "BackgroundMode.h"
#include "Clock.h"
#include "Defaults.h"
#include "PropertyList.h"
#include "UpdateCenterLink.h"
#include "VersionNumber.h"

#include <QDir>
#include <QMetaEnum>

#include <sys/stat.h>

namespace {

const QString kConfirmed = QStringLiteral("versionsConfirmedByApp");
const QString kLastCheck = QStringLiteral("lastUpdateCheck");
const QString kSkipped = QStringLiteral("skippedUpdates");
const QString kHistory = QStringLiteral("updateHistory");

// A dictionary whose keys and values are all texts; empty otherwise.
VersionMap textMap(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return {};
    VersionMap map;
    const QVariantMap raw = value.toMap();
    for (auto it = raw.cbegin(); it != raw.cend(); ++it) {
        if (it->typeId() != QMetaType::QString)
            return {};
        map.insert(it.key(), it->toString());
    }
    return map;
}

QString standardized(const QString &path)
{
    return QDir::cleanPath(path);
}

QString installedText(const UpdateInfo &info)
{
    return info.app.version.value_or(info.app.buildVersion.value_or(QString()));
}

bool versionsMatch(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const std::optional<VersionNumber> va = VersionNumber::parse(a);
    const std::optional<VersionNumber> vb = VersionNumber::parse(b);
    return va && vb && !(*va < *vb) && !(*vb < *va);
}

} // namespace

UpdateCenter &UpdateCenter::shared()
{
    static UpdateCenter *instance = [] {
        auto *center = new UpdateCenter(UpdateCenterEnvironment::system());
        UpdateCenterLink::shared().setAppActions([center](const InstalledApp &app) { center->forget(app); },
                                                 [center](const InstalledApp &app) { center->recheck(app); });
        return center;
    }();
    return *instance;
}

UpdateCenter::UpdateCenter(UpdateCenterEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    if (!m_env.clock)
        m_env.clock = &Clock::system();
    if (!m_env.defaults)
        m_env.defaults = &Defaults::shared();
    connect(&UpdateCenterLink::shared(), &UpdateCenterLink::requestedSectionChanged, this,
            &UpdateCenter::requestedSectionChanged);
    loadSettings();
}

UpdateCenter::~UpdateCenter()
{
    if (m_launchObserver)
        m_env.running->unobserve(*m_launchObserver);
    stopWatchObservers();
    if (m_watchActivity)
        m_env.activity->end();
}

QDateTime UpdateCenter::now() const
{
    return m_env.clock->now();
}

void UpdateCenter::sleep(qint64 ms, Done then)
{
    ClockTimer::singleShot(*m_env.clock, ms, this, std::move(then));
}

// ---- settings and history at start

void UpdateCenter::loadSettings()
{
    Defaults &d = *m_env.defaults;
    m_confirmedByApp = textMap(d.value(kConfirmed));
    const QVariant last = d.value(kLastCheck);
    setLastCheck(last.typeId() == QMetaType::QDateTime ? std::optional(last.toDateTime()) : std::nullopt);
    setSkipped(textMap(d.value(kSkipped)));
    loadHistory();
}

void UpdateCenter::loadHistory()
{
    const QVariant stored = m_env.defaults->value(kHistory);
    if (stored.typeId() != QMetaType::QByteArray)
        return;
    const std::optional<QList<RecentUpdate>> decoded = RecentUpdate::decode(stored.toByteArray());
    if (!decoded)
        return;
    QList<RecentUpdate> redated = *decoded;
    for (RecentUpdate &r : redated) {
        const std::optional<QDateTime> changed = installedAt(r.url);
        if (changed && *changed < r.date.addSecs(-600))
            r.date = *changed;
    }
    const QDateTime current = now();
    QList<RecentUpdate> kept;
    bool rewrite = false;
    for (int i = 0; i < redated.size(); ++i) {
        if (redated[i].expiresAt() > current) {
            rewrite = rewrite || redated[i].date != decoded->at(i).date;
            kept << redated[i];
        }
    }
    rewrite = rewrite || kept.size() < decoded->size();
    setRecentUpdates(kept);
    if (rewrite)
        saveHistory();
}

// ---- setters

void UpdateCenter::setResults(QList<UpdateInfo> results)
{
    m_results = std::move(results);
    emit resultsChanged();
    emit listsChanged();
}

void UpdateCenter::setChecking(bool checking)
{
    if (m_isChecking == checking)
        return;
    m_isChecking = checking;
    emit isCheckingChanged();
}

void UpdateCenter::setCheckedCount(int count)
{
    if (m_checkedCount == count)
        return;
    m_checkedCount = count;
    emit checkedCountChanged();
}

void UpdateCenter::setTotalCount(int count)
{
    if (m_totalCount == count)
        return;
    m_totalCount = count;
    emit totalCountChanged();
}

void UpdateCenter::setLastCheck(const std::optional<QDateTime> &date)
{
    if (m_lastCheck == date)
        return;
    m_lastCheck = date;
    emit lastCheckChanged();
}

void UpdateCenter::setState(const QString &url, const RowState &state)
{
    const auto it = m_states.constFind(url);
    if (it != m_states.cend() && *it == state)
        return;
    m_states.insert(url, state);
    emit statesChanged();
}

void UpdateCenter::removeState(const QString &url)
{
    if (m_states.remove(url))
        emit statesChanged();
}

void UpdateCenter::setStates(RowStates states)
{
    if (m_states == states)
        return;
    m_states = std::move(states);
    emit statesChanged();
}

void UpdateCenter::setSkipped(const VersionMap &skipped)
{
    if (m_skipped == skipped)
        return;
    m_skipped = skipped;
    emit skippedChanged();
    emit listsChanged();
}

void UpdateCenter::setRecentUpdates(QList<RecentUpdate> list)
{
    m_recentUpdates = std::move(list);
    emit recentUpdatesChanged();
    emit listsChanged();
}

void UpdateCenter::setCanOverride(const QSet<QString> &set)
{
    if (m_canOverride == set)
        return;
    m_canOverride = set;
    emit canOverrideChanged();
}

void UpdateCenter::setRestoring(const QSet<QString> &set)
{
    if (m_restoring == set)
        return;
    m_restoring = set;
    emit restoringChanged();
}

void UpdateCenter::setRestoreNotice(const std::optional<Notice> &notice)
{
    if (m_restoreNotice == notice)
        return;
    m_restoreNotice = notice;
    emit restoreNoticeChanged();
}

QVariant UpdateCenter::restoreNoticeVariant() const
{
    return m_restoreNotice ? QVariant::fromValue(*m_restoreNotice) : QVariant();
}

std::optional<SidebarItem> UpdateCenter::requestedSection() const
{
    return UpdateCenterLink::shared().requestedSection();
}

void UpdateCenter::setRequestedSection(std::optional<SidebarItem> section)
{
    UpdateCenterLink::shared().setRequestedSection(section);
}

QString UpdateCenter::requestedSectionName() const
{
    return UpdateCenterLink::shared().requestedSectionName();
}

void UpdateCenter::setRequestedSectionName(const QString &name)
{
    UpdateCenterLink::shared().setRequestedSectionName(name);
}

void UpdateCenter::showMavrix()
{
    UpdateCenterLink::shared().showMavrix();
}

// ---- the lists

bool UpdateCenter::isRecentlyUpdated(const UpdateInfo &info) const
{
    const QString url = standardized(info.app.url);
    const QString installed = installedText(info);
    for (const RecentUpdate &r : m_recentUpdates) {
        if (standardized(r.url) != url || !versionsMatch(r.toVersion, installed))
            continue;
        if (info.status.kind != UpdateInfo::StatusKind::available)
            return true;
        const std::optional<VersionNumber> latest = VersionNumber::parse(info.latestVersion.value_or(QString()));
        const std::optional<VersionNumber> recorded = VersionNumber::parse(r.toVersion);
        if (!latest || !recorded)
            return true;
        return !(*recorded < *latest);
    }
    return false;
}

bool UpdateCenter::isConfirmedCurrent(const UpdateInfo &info) const
{
    using K = UpdateInfo::StatusKind;
    if (info.status.kind != K::managedByApp && info.status.kind != K::unconfirmed)
        return false;
    if (info.pending || info.source == UpdateInfo::Source::appFeed)
        return false;
    const std::optional<QString> installed = info.app.version ? info.app.version : info.app.buildVersion;
    const auto it = m_confirmedByApp.constFind(info.app.bundleID);
    const std::optional<QString> confirmed = it == m_confirmedByApp.cend() ? std::nullopt : std::optional(*it);
    return confirmed == installed;
}

namespace {

bool isSkipped(const UpdateInfo &info, const VersionMap &skipped)
{
    if (!info.latestVersion)
        return false;
    const auto it = skipped.constFind(info.app.bundleID);
    return it != skipped.cend() && *it == *info.latestVersion;
}

} // namespace

QList<UpdateInfo> UpdateCenter::filtered(const std::function<bool(const UpdateInfo &)> &keep) const
{
    QList<UpdateInfo> out;
    for (const UpdateInfo &i : m_results)
        if (keep(i))
            out << i;
    return out;
}

QList<UpdateInfo> UpdateCenter::available() const
{
    return filtered([this](const UpdateInfo &i) {
        return i.status.kind == UpdateInfo::StatusKind::available && !isSkipped(i, m_skipped) && !isRecentlyUpdated(i);
    });
}

QList<UpdateInfo> UpdateCenter::skippedUpdates() const
{
    return filtered([this](const UpdateInfo &i) {
        return i.status.kind == UpdateInfo::StatusKind::available && isSkipped(i, m_skipped) && !isRecentlyUpdated(i);
    });
}

QList<UpdateInfo> UpdateCenter::upToDate() const
{
    QList<UpdateInfo> out;
    for (const UpdateInfo &i : m_results) {
        if (isRecentlyUpdated(i))
            continue;
        if (i.status.kind == UpdateInfo::StatusKind::upToDate) {
            out << i;
        } else if (isConfirmedCurrent(i)) {
            UpdateInfo copy = i;
            copy.status = UpdateInfo::Status::of(UpdateInfo::StatusKind::upToDate);
            copy.note = tr("Vom Updater der App als aktuell bestätigt");
            out << copy;
        }
    }
    return out;
}

QList<UpdateInfo> UpdateCenter::withOwnStatus(UpdateInfo::StatusKind kind) const
{
    return filtered([this, kind](const UpdateInfo &i) {
        return i.status.kind == kind && !isRecentlyUpdated(i) && !isConfirmedCurrent(i);
    });
}

QList<UpdateInfo> UpdateCenter::managedByApp() const
{
    return withOwnStatus(UpdateInfo::StatusKind::managedByApp);
}

QList<UpdateInfo> UpdateCenter::unconfirmed() const
{
    return withOwnStatus(UpdateInfo::StatusKind::unconfirmed);
}

QList<UpdateInfo> UpdateCenter::unknown() const
{
    // An unknown status is never confirmed current.
    return withOwnStatus(UpdateInfo::StatusKind::unknown);
}

void UpdateCenter::confirmCurrent(const QString &bundleID, const std::optional<QString> &version)
{
    if (!version || version->isEmpty())
        return;
    if (m_confirmedByApp.value(bundleID) != *version || !m_confirmedByApp.contains(bundleID)) {
        m_confirmedByApp.insert(bundleID, *version);
        emit confirmedByAppChanged();
        emit listsChanged();
    }
    storeTexts(kConfirmed, m_confirmedByApp);
}

// ---- reading a bundle

UpdateCenter::BundleVersion UpdateCenter::installedVersion(const QString &bundle)
{
    const std::optional<QVariantMap> info =
        PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    if (!info)
        return {};
    BundleVersion v;
    const QVariant shortVersion = info->value(QStringLiteral("CFBundleShortVersionString"));
    if (shortVersion.typeId() == QMetaType::QString)
        v.version = shortVersion.toString();
    const QVariant build = info->value(QStringLiteral("CFBundleVersion"));
    if (build.typeId() == QMetaType::QString)
        v.build = build.toString();
    return v;
}

std::optional<QDateTime> UpdateCenter::installedAt(const QString &path)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    const auto ms = [](const timespec &t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
    return QDateTime::fromMSecsSinceEpoch(std::max(ms(st.st_mtim), ms(st.st_ctim)), Qt::UTC);
}

void UpdateCenter::storeTexts(const QString &key, const VersionMap &map)
{
    QVariantMap out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out.insert(it.key(), it.value());
    m_env.defaults->setValue(key, out);
}

bool UpdateCenter::isScheduleStarted() const
{
    return m_timer != nullptr;
}

bool UpdateCenter::isWatchMachineryRunning() const
{
    return m_watchTimer || !m_runningAppsObservers.isEmpty() || m_watchActivity;
}

#include "moc_UpdateCenter.cpp"
