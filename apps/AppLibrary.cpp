/*
 * Keeps the app list and the open removal reports, both keyed by bundle path, and changes them on
 * the object's own thread; scans and size walks run on two one-thread pools and hand their results
 * back through continuations bound to the object. refresh() merges a scan with recorded removals
 * and known sizes, then starts the size chain: loadSizes() raises the generation, startSizeRound()
 * collects the entries without a size, and measureNext() takes one after another. New lists go
 * through setApps(), which is silent when nothing changed. A report enters by markRemoved() or a
 * scan and leaves by finish(), didRestore() or a scan that no longer lists its app.
 */
#include "AppLibrary.h"

#include "AppInfo.h"
#include "AppScanner.h"
#include "DiskSize.h"
#include "PropertyList.h"
#include "Remover.h"
#include "SystemStatusLink.h"
#include "UpdateCenterLink.h"

#include <QDir>
#include <QtConcurrent>

namespace {

// Matched to the fields of Services by position, so the order here must follow the struct.
AppLibrary::Services defaults()
{
    return {[](bool includeAppleApps) { return AppScanner::scan(includeAppleApps); },
            [](const QString &path) { return DiskSize::of(path); },
            [](const QString &path) { return InstalledApp::fromBundle(path); },
            [] { return Remover::openRemovals(); },
            [](const InstalledApp &app) { Remover::closeRemoval(app); }};
}

// Works on the text alone, without touching the disk: "/Applications/./Foo.app/" becomes
// "/Applications/Foo.app". Symbolic links are not resolved.
QString standardized(const QString &url) { return QDir::cleanPath(url); }

} // namespace

AppLibrary::AppLibrary(QObject *parent) : AppLibrary(defaults(), parent) {}

AppLibrary::AppLibrary(Services services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    // A caller may fill in some services and leave the rest empty; calling an empty std::function
    // would throw.
    const Services fallback = defaults();
    if (!m_services.scan)
        m_services.scan = fallback.scan;
    if (!m_services.measure)
        m_services.measure = fallback.measure;
    if (!m_services.read)
        m_services.read = fallback.read;
    if (!m_services.openRemovals)
        m_services.openRemovals = fallback.openRemovals;
    if (!m_services.closeRemoval)
        m_services.closeRemoval = fallback.closeRemoval;
    m_scanPool.setObjectName(QStringLiteral("Quorvel app scan"));
    m_scanPool.setMaxThreadCount(1);
    m_sizePool.setObjectName(QStringLiteral("Quorvel app sizes"));
    m_sizePool.setMaxThreadCount(1);
    m_sizePool.setThreadPriority(QThread::LowPriority);
}

AppLibrary::~AppLibrary()
{
    ++m_sizeGeneration;
    // The workers hold copies of the service functions, not this object. Their continuations have
    // it as context and do not run once it is gone.
    m_scanPool.waitForDone();
    m_sizePool.waitForDone();
}

void AppLibrary::setRequestedApp(const QString &url)
{
    if (m_requestedApp == url)
        return;
    m_requestedApp = url;
    emit requestedAppChanged();
}

void AppLibrary::setApps(QList<InstalledApp> apps)
{
    if (apps == m_apps)
        return;
    m_apps = std::move(apps);
    emit appsChanged();
    notifyCount();
}

// The count depends on the list and on the reports, so changes to either end here. With 40 apps, a
// removal reported by markRemoved() signals 39; finish() then drops entry and report together, the
// count stays 39 and no second signal follows.
void AppLibrary::notifyCount()
{
    const int count = installedCount();
    if (count != m_lastCount) {
        m_lastCount = count;
        emit installedCountChanged();
    }
}

void AppLibrary::setScanning(bool value)
{
    if (m_isScanning == value)
        return;
    m_isScanning = value;
    emit isScanningChanged();
}

void AppLibrary::refresh(bool includeAppleApps)
{
    if (m_isScanning)
        return;
    setScanning(true);
    const auto scan = m_services.scan;
    const auto openRemovals = m_services.openRemovals;
    using Found = std::pair<QList<InstalledApp>, QList<Remover::OpenRemoval>>;
    QtConcurrent::run(&m_scanPool, [scan, openRemovals, includeAppleApps] {
        return Found{scan(includeAppleApps), openRemovals()};
    }).then(this, [this, includeAppleApps](Found found) {
            QList<InstalledApp> scanned = std::move(found.first);
            bool reported = false;
            // A removal from before this run (read back from its record)
            // comes back once, with its app; within a run a rescan treats
            // it as any other report.
            bool added = false;
            for (const Remover::OpenRemoval &o : std::as_const(found.second)) {
                // markRemoved() enters its apps in this set too, so the record of a removal made
                // in this run is skipped here.
                if (m_seenRemovals.contains(o.app.url))
                    continue;
                m_seenRemovals.insert(o.app.url);
                // A bundle in the Trash is not found by the scan. Its app is added by hand, or the
                // clean-up of unlisted reports below would drop the report just taken up.
                if (std::none_of(scanned.cbegin(), scanned.cend(), [&](const InstalledApp &a) { return a.url == o.app.url; })) {
                    scanned << o.app;
                    added = true;
                }
                if (!m_removals.contains(o.app.url)) {
                    m_removals.insert(o.app.url, o.report);
                    reported = true;
                }
            }
            if (added)
                AppScanner::sortByName(scanned);
            // Read after the scan: sizes measured while it ran are kept too.
            QHash<QString, qint64> known;
            for (const InstalledApp &a : std::as_const(m_apps)) {
                if (a.size)
                    known.insert(a.url, *a.size);
            }
            // Whatever size the scan delivered is replaced: by the one already known, else by
            // none, which makes loadSizes() measure the entry.
            for (InstalledApp &a : scanned) {
                const auto it = known.constFind(a.url);
                a.size = it == known.cend() ? std::nullopt : std::optional<qint64>(*it);
            }
            setApps(std::move(scanned));
            bool dropped = false;
            // A removed bundle is not added a second time by a later scan, so its report goes here
            // with the entry.
            for (auto it = m_removals.begin(); it != m_removals.end();) {
                const bool listed = std::any_of(m_apps.cbegin(), m_apps.cend(),
                                                [&](const InstalledApp &a) { return a.url == it.key(); });
                if (listed) {
                    ++it;
                } else {
                    it = m_removals.erase(it);
                    dropped = true;
                }
            }
            // setApps() returns early for an unchanged list; a report taken up for an app already
            // listed reaches the count through this call.
            if (dropped || reported) {
                emit removalsChanged();
                notifyCount();
            }
            m_lastScanAppleApps = includeAppleApps;
            // Cleared before refreshed() goes out, so a listener may call refresh() again at once.
            setScanning(false);
            if (!m_hasScanned) {
                m_hasScanned = true;
                emit hasScannedChanged();
            }
            emit refreshed();
            loadSizes();
        });
}

void AppLibrary::loadSizes()
{
    // Marks the running round as outdated. If round 4 has a walk in flight, the generation becomes
    // 5; its continuation stores the size, sees 4 against 5 and starts a round with a fresh list.
    ++m_sizeGeneration;
    // A measurement still running finishes and is written first; the new
    // round starts from it, so no bundle is walked twice.
    if (!m_inFlight)
        startSizeRound();
}

void AppLibrary::startSizeRound()
{
    QStringList urls;
    for (const InstalledApp &a : std::as_const(m_apps)) {
        if (!a.size)
            urls << a.url;
    }
    measureNext(m_sizeGeneration, urls);
}

void AppLibrary::measureNext(quint64 generation, QStringList urls)
{
    // The list may have changed since the round was collected: entries that are gone or have a
    // size by now are skipped.
    while (!urls.isEmpty()) {
        const auto listed = app(urls.first());
        if (listed && !listed->size)
            break;
        urls.removeFirst();
    }
    // Also reached when there was nothing to measure, so sizesLoaded() follows an empty round too.
    if (urls.isEmpty()) {
        m_measuring = false;
        emit sizesLoaded();
        return;
    }
    m_measuring = true;
    m_inFlight = true;
    const QString url = urls.takeFirst();
    // The change count is noted before the walk and compared after it. Noted as 1 and raised to 2
    // meanwhile, the result is dropped; bundleChanged() has raised the generation as well, so the
    // next round measures and reads the bundle again.
    const auto changed = m_changedBundles.constFind(url);
    const bool reread = changed != m_changedBundles.cend();
    const quint64 change = reread ? *changed : 0;
    const auto measure = m_services.measure;
    const auto read = m_services.read;
    using Measured = std::pair<qint64, std::optional<InstalledApp>>;
    QtConcurrent::run(&m_sizePool, [measure, read, url, reread] {
        const qint64 size = measure(url);
        return Measured{size, reread ? read(url) : std::nullopt};
    }).then(this, [this, generation, url, urls, reread, change](Measured measured) {
        m_inFlight = false;
        // The bundle changed again while it was measured: this size is of
        // the bundle before, the entry waits for the next round.
        const bool current = !reread ? !m_changedBundles.contains(url) : m_changedBundles.value(url) == change;
        for (qsizetype i = 0; current && i < m_apps.size(); ++i) {
            if (m_apps.at(i).url == url) {
                QList<InstalledApp> apps = m_apps;
                const QString name = apps.at(i).name;
                // When the bundle cannot be read or now has another identifier, the old record
                // stays and gets just the new size. The size is set after this, as the new record
                // would overwrite it.
                if (measured.second && measured.second->bundleID == apps.at(i).bundleID)
                    apps[i] = *measured.second;
                apps[i].size = measured.first;
                if (reread)
                    m_changedBundles.remove(url);
                // An update can rename the app, which would leave the list out of order.
                if (apps.at(i).name != name)
                    AppScanner::sortByName(apps);
                setApps(std::move(apps));
                break;
            }
        }
        if (generation != m_sizeGeneration)
            startSizeRound();
        else
            measureNext(generation, urls);
    });
}

void AppLibrary::bundleChanged(const QString &url)
{
    const QString clean = standardized(url);
    for (qsizetype i = 0; i < m_apps.size(); ++i) {
        if (m_apps.at(i).url != clean)
            continue;
        // Raised before loadSizes(), so that a walk already running finds the count changed when
        // it returns.
        ++m_changedBundles[clean];
        QList<InstalledApp> apps = m_apps;
        apps[i].size.reset();
        setApps(std::move(apps));
        loadSizes();
        return;
    }
}

int AppLibrary::installedCount() const
{
    int count = 0;
    for (const InstalledApp &a : m_apps) {
        const auto it = m_removals.constFind(a.url);
        if (it == m_removals.cend() || !it->removedBundle())
            ++count;
    }
    return count;
}

std::optional<InstalledApp> AppLibrary::app(const QString &url) const
{
    const QString clean = standardized(url);
    for (const InstalledApp &a : m_apps) {
        if (a.url == clean)
            return a;
    }
    return std::nullopt;
}

std::optional<InstalledApp> AppLibrary::adoptable(const QString &url) const
{
    const QString clean = standardized(url);
    if (auto listed = app(clean))
        return listed;
    // The place is checked before anything is read from the bundle.
    if (!AppScanner::isEligibleLocation(clean))
        return std::nullopt;
    std::optional<InstalledApp> record = m_services.read(clean);
    if (!record)
        return std::nullopt;
    const QString ownID = PropertyList::string(AppInfo::infoDictionary(), QStringLiteral("CFBundleIdentifier"));
    // Without the empty check, a bundle with no identifier would pass for this app whenever this
    // app has none either.
    if (!ownID.isEmpty() && record->bundleID == ownID)
        return std::nullopt;
    record->size.reset();
    return record;
}

std::optional<InstalledApp> AppLibrary::adopt(const QString &url)
{
    if (auto listed = app(url))
        return listed;
    std::optional<InstalledApp> record = adoptable(url);
    if (!record)
        return std::nullopt;
    // Listed at once; the size walk joins the background measurement.
    QList<InstalledApp> apps = m_apps;
    apps << *record;
    AppScanner::sortByName(apps);
    setApps(std::move(apps));
    loadSizes();
    return record;
}

// The app stays listed beside its report until finish() or a later scan takes it out; a newer
// report for the same path replaces the older.
void AppLibrary::markRemoved(const InstalledApp &app, const RemovalReport &report)
{
    m_seenRemovals.insert(app.url);
    m_removals.insert(app.url, report);
    emit removalsChanged();
    if (report.removedBundle())
        UpdateCenterLink::shared().forget(app);
    SystemStatusLink::changed(SystemStatusLink::Change::apps | SystemStatusLink::Change::trash);
    notifyCount();
}

void AppLibrary::finish(const InstalledApp &app)
{
    m_services.closeRemoval(app);
    const auto it = m_removals.constFind(app.url);
    // Just an app whose bundle went leaves the list; otherwise the report alone is dropped and the
    // entry stays.
    if (it != m_removals.cend() && it->removedBundle()) {
        QList<InstalledApp> apps = m_apps;
        apps.removeIf([&](const InstalledApp &a) { return a.url == app.url; });
        m_removals.remove(app.url);
        emit removalsChanged();
        setApps(std::move(apps));
        return;
    }
    m_removals.remove(app.url);
    emit removalsChanged();
    notifyCount();
}

void AppLibrary::didRestore(const InstalledApp &app)
{
    m_removals.remove(app.url);
    emit removalsChanged();
    notifyCount();
    SystemStatusLink::changed(SystemStatusLink::Change::apps | SystemStatusLink::Change::trash);
    // Queued with its own copy of the app: the recheck runs from the event loop after the caller
    // has returned, and not at all if the library is destroyed first.
    QMetaObject::invokeMethod(this, [app] { UpdateCenterLink::shared().recheck(app); }, Qt::QueuedConnection);
}

#include "moc_AppLibrary.cpp"
