#include "CleanupCenter.h"

#include "CleanupCenterAsync.h"
#include "CleanupPrefs.h"
#include "Defaults.h"
#include "FullDiskAccess.h"
#include "scanners/ScanSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

CleanupCenter::Services CleanupCenter::Services::standard()
{
    Services s;
    s.context = [](bool known, bool allowProtected) { return CleanupScanner::context(known, allowProtected); };
    s.refreshed = [](const CleanupScanner::Context &c) { return CleanupScanner::refreshed(c); };
    s.scan = [](CleanupCategory category, const CleanupScanner::Context &c) { return CleanupScanner::scan(category, c); };
    s.run = [](const QList<CleanupItem> &items, bool emptiesOwnTrash, const CleanupRunner::Progress &progress) {
        return CleanupRunner::run(items, emptiesOwnTrash, progress);
    };
    s.fullDiskAccess = [] { return FullDiskAccess::isGranted(); };
    return s;
}

CleanupCenter &CleanupCenter::shared()
{
    static CleanupCenter *center = [] {
        auto *c = new CleanupCenter(Services::standard(), Clock::system());
        if (QCoreApplication *app = QCoreApplication::instance())
            c->moveToThread(app->thread());
        return c;
    }();
    return *center;
}

CleanupCenter::CleanupCenter(Services services, const Clock &clock, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_clock(clock)
{
    // Scans, the context and the removal run block on files, tools and the
    // helper; several may wait at once (a refresh beside an activation).
    m_pool.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    m_showsBlocked = CleanupPrefs::showsBlocked();
    m_enabledCategories = CleanupPrefs::enabledCategories();
    m_scannedWith = CleanupPrefs::signature();

    // Queued, as the settings writes of activate() and deactivate() must be
    // mirrored before the notification is looked at.
    Defaults &defaults = Defaults::shared();
    connect(&defaults, &Defaults::changed, this, [this] { settingsChanged(false); }, Qt::QueuedConnection);
}

CleanupCenter::~CleanupCenter()
{
    // Workers only hold values; their results are no longer wanted.
    m_pool.waitForDone();
}

void CleanupCenter::setWindowWatch(WindowWatch *watch)
{
    m_windowWatch = watch;
    if (!watch)
        return;
    QPointer<CleanupCenter> self(this);
    watch->watchClosing([self](const QString &title) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, title] {
                if (self && !title.isEmpty() && title == tr("Einstellungen"))
                    self->settingsChanged(true);
            },
            Qt::QueuedConnection);
    });
}

bool CleanupCenter::settingsWindowOpen() const
{
    if (!m_windowWatch)
        return false;
    return m_windowWatch->visibleWindowTitles().contains(tr("Einstellungen"));
}

// ---- worker steps ----

QFuture<CleanupScanner::Context> CleanupCenter::contextOff(Priority priority, bool includeKnown, bool allowProtected)
{
    const Services s = m_services;
    return detached(priority, [s, includeKnown, allowProtected] { return s.context(includeKnown, allowProtected); });
}

QFuture<CleanupScanner::Context> CleanupCenter::refreshedOff(const std::optional<CleanupScanner::Context> &last)
{
    const Services s = m_services;
    return detached(Priority::userInitiated, [s, last] { return last ? s.refreshed(*last) : s.context(true, true); });
}

QFuture<QList<CleanupItem>> CleanupCenter::scanOff(Priority priority, CleanupCategory category,
                                                   const CleanupScanner::Context &context, bool safeOnly)
{
    const Services s = m_services;
    return detached(priority, [s, category, context, safeOnly] {
        QList<CleanupItem> list = s.scan(category, context);
        if (safeOnly) {
            list.removeIf([](const CleanupItem &item) { return item.status.kind != CleanupItem::Status::Kind::safe; });
        }
        return list;
    });
}

QFuture<CleanupRunner::Report> CleanupCenter::runOff(const QList<CleanupItem> &items, bool emptiesOwnTrash,
                                                     const CleanupRunner::Progress &progress)
{
    const Services s = m_services;
    return detached(Priority::userInitiated,
                    [s, items, emptiesOwnTrash, progress] { return s.run(items, emptiesOwnTrash, progress); });
}

QFuture<qint64> CleanupCenter::estimateOff(const QList<CleanupCategory> &categories, bool allowProtected)
{
    const Services s = m_services;
    return detached(Priority::utility, [s, categories, allowProtected] {
        const CleanupScanner::Context context = s.context(false, allowProtected);
        qint64 total = 0;
        for (CleanupCategory category : categories) {
            for (const CleanupItem &item : s.scan(category, context)) {
                if (CleanupCenterAsync::isProposed(item))
                    total = ScanSupport::saturatingAdd(total, item.size);
            }
        }
        return total;
    });
}

QFuture<CleanupCenter::Found> CleanupCenter::refreshOff(const QList<CleanupCategory> &categories, bool allowProtected)
{
    const Services s = m_services;
    return detached(Priority::utility, [s, categories, allowProtected] {
        const CleanupScanner::Context context = s.context(true, allowProtected);
        Found result;
        for (CleanupCategory category : categories)
            result.insert(category, s.scan(category, context));
        return result;
    });
}

// ---- stored fields ----

void CleanupCenter::setFound(const Found &found)
{
    if (m_found == found)
        return;
    m_found = found;
    emit itemsChanged();
}

void CleanupCenter::setFoundEntry(CleanupCategory category, const QList<CleanupItem> &list)
{
    auto it = m_found.constFind(category);
    if (it != m_found.constEnd() && *it == list)
        return;
    m_found.insert(category, list);
    emit itemsChanged();
}

void CleanupCenter::setLastScanNow()
{
    assign(m_lastScan, std::optional<QDateTime>(m_clock.now()), &CleanupCenter::lastScanChanged);
}

void CleanupCenter::selectProposed(const QList<CleanupItem> &list)
{
    QSet<QString> next = m_selected;
    for (const CleanupItem &item : list) {
        if (CleanupCenterAsync::isProposed(item))
            next.insert(item.id());
    }
    setSelected(next);
}

// ---- derived views ----

QHash<CleanupCategory, QList<CleanupItem>> CleanupCenter::items() const
{
    if (m_showsBlocked)
        return m_found;
    Found shown;
    for (auto it = m_found.cbegin(); it != m_found.cend(); ++it) {
        QList<CleanupItem> list;
        for (const CleanupItem &item : it.value()) {
            if (item.status.kind != CleanupItem::Status::Kind::blocked)
                list.append(item);
        }
        shown.insert(it.key(), list);
    }
    return shown;
}

QList<CleanupItem> CleanupCenter::allItems() const
{
    const Found shown = items();
    QList<CleanupItem> all;
    for (CleanupCategory category : m_enabledCategories)
        all += shown.value(category);
    return all;
}

QList<CleanupItem> CleanupCenter::selectedItems() const
{
    QList<CleanupItem> chosen;
    for (const CleanupItem &item : allItems()) {
        if (m_selected.contains(item.id()))
            chosen.append(item);
    }
    return chosen;
}

qint64 CleanupCenter::suggestedSize() const
{
    qint64 sum = 0;
    for (const CleanupItem &item : allItems()) {
        if (item.preselected)
            sum = ScanSupport::saturatingAdd(sum, item.size);
    }
    return sum;
}

bool CleanupCenter::needsScan() const
{
    if (m_isScanning || m_isCleaning)
        return false;
    return isOutdatedScan(needsScanAfterSeconds, true);
}

bool CleanupCenter::isOutdated(qint64 seconds) const { return isOutdatedScan(seconds, m_estimate.has_value()); }

bool CleanupCenter::isOutdatedScan(qint64 seconds, bool withoutScan) const
{
    if (!m_lastScan)
        return withoutScan;
    return m_lastScan->msecsTo(m_clock.now()) > seconds * 1000;
}

// ---- selection ----

void CleanupCenter::toggle(const CleanupItem &item)
{
    if (!item.status.isSelectable())
        return;
    set(item, !m_selected.contains(item.id()));
}

void CleanupCenter::set(const CleanupItem &item, bool selected)
{
    if (!item.status.isSelectable())
        return;
    QSet<QString> next = m_selected;
    if (selected)
        next.insert(item.id());
    else
        next.remove(item.id());
    setSelected(next);
}

void CleanupCenter::set(const QSet<QString> &ids, bool selected)
{
    if (ids.isEmpty())
        return;
    QSet<QString> next = m_selected;
    for (const QList<CleanupItem> &list : std::as_const(m_found)) {
        for (const CleanupItem &item : list) {
            if (!item.status.isSelectable())
                continue;
            const QString id = item.id();
            if (!ids.contains(id))
                continue;
            if (selected)
                next.insert(id);
            else
                next.remove(id);
        }
    }
    setSelected(next);
}

void CleanupCenter::clearReport() { assign(m_report, std::optional<CleanupRunner::Report>(), &CleanupCenter::reportChanged); }

void CleanupCenter::clearReport(quint64 serial)
{
    if (serial == m_reportSerial)
        clearReport();
}

QList<CleanupItem> CleanupCenter::selectable(CleanupCategory category) const
{
    QList<CleanupItem> list;
    for (const CleanupItem &item : items().value(category)) {
        if (item.status.isSelectable())
            list.append(item);
    }
    return list;
}

bool CleanupCenter::emptiesTrashWithRun(const QList<CleanupItem> &items) const
{
    if (!CleanupPrefs::enabledSet().contains(CleanupCategory::trash))
        return false;
    if (selectable(CleanupCategory::trash).isEmpty())
        return true;
    return std::any_of(items.cbegin(), items.cend(),
                       [](const CleanupItem &item) { return item.category == CleanupCategory::trash; });
}

// ---- property forms ----

static QString nameOf(std::optional<CleanupCategory> category)
{
    return category ? CleanupCategories::rawValue(*category) : QString();
}

static QStringList namesOf(const QList<CleanupCategory> &categories)
{
    QStringList names;
    for (CleanupCategory category : categories)
        names.append(CleanupCategories::rawValue(category));
    return names;
}

QString CleanupCenter::scanningName() const { return nameOf(m_scanning); }
QString CleanupCenter::justActivatedName() const { return nameOf(m_justActivated); }
QString CleanupCenter::justDeactivatedName() const { return nameOf(m_justDeactivated); }
QStringList CleanupCenter::enabledNames() const { return namesOf(m_enabledCategories); }

QStringList CleanupCenter::activatingNames() const
{
    QList<CleanupCategory> ordered;
    for (CleanupCategory category : CleanupCategories::all()) {
        if (m_activating.contains(category))
            ordered.append(category);
    }
    return namesOf(ordered);
}

QStringList CleanupCenter::selectedList() const
{
    QStringList list(m_selected.cbegin(), m_selected.cend());
    list.sort();
    return list;
}

QVariant CleanupCenter::estimateVariant() const { return m_estimate ? QVariant(*m_estimate) : QVariant(); }

QVariantMap CleanupCenter::cleanProgressMap() const
{
    return {{QStringLiteral("done"), m_cleanProgress.done}, {QStringLiteral("total"), m_cleanProgress.total}};
}

QVariant CleanupCenter::reportVariant() const
{
    if (!m_report)
        return {};
    QVariantList skipped;
    for (const CleanupRunner::Skipped &s : m_report->skipped)
        skipped.append(QVariantMap{{QStringLiteral("title"), s.title}, {QStringLiteral("reason"), s.reason}});
    return QVariantMap{{QStringLiteral("freed"), m_report->freed},
                       {QStringLiteral("permanent"), m_report->permanent},
                       {QStringLiteral("trashed"), m_report->trashed},
                       {QStringLiteral("freedNow"), m_report->freedNow},
                       {QStringLiteral("skipped"), skipped}};
}

QVariant CleanupCenter::revealVariant() const
{
    if (!m_reveal)
        return {};
    return QVariantMap{{QStringLiteral("category"), CleanupCategories::rawValue(m_reveal->category)},
                       {QStringLiteral("id"), m_reveal->id}};
}

#include "moc_CleanupCenter.cpp"
