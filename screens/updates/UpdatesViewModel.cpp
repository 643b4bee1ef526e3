#include "UpdatesViewModel.h"

#include "AppInfo.h"
#include "AppLibrary.h"
#include "Clock.h"
#include "Defaults.h"
#include "DialogRequest.h"
#include "InAppUpdateTrigger.h"
#include "LayoutModel.h"
#include "Preferences.h"
#include "RunningApplications.h"
#include "SystemInfo.h"
#include "UpdateCenter.h"
#include "UpdateRowColumns.h"
#include "UpdateRowsModel.h"
#include "UpdatesRows.h"
#include "UpdatesTexts.h"
#include "Verification.h"

#include <QCollator>
#include <QFileInfo>
#include <QKeySequence>

#include <algorithm>

namespace {

std::optional<UpdatesViewModel::Environment> environmentForNewModels;
QPointer<AppLibrary> sharedLibrary;

const QString keyInterval = QStringLiteral("updateIntervalHours");
const QString keyArrangement = QStringLiteral("updatesArrangement");
const QString keyKindFilter = QStringLiteral("updatesKindFilter");
const QString keyShowsManaged = QStringLiteral("updatesShowsManaged");
const QString keyShowsUnconfirmed = QStringLiteral("updatesShowsUnconfirmed");
const QString keyShowsUpToDate = QStringLiteral("updatesShowsUpToDate");
const QString keyShowsUnknown = QStringLiteral("updatesShowsUnknown");

// Group name in QML → its settings key and default.
struct Group
{
    QString key;
    bool fallback;
};
std::optional<Group> groupOf(const QString &group)
{
    if (group == QLatin1String("managed"))
        return Group{keyShowsManaged, true};
    if (group == QLatin1String("unconfirmed"))
        return Group{keyShowsUnconfirmed, false};
    if (group == QLatin1String("upToDate"))
        return Group{keyShowsUpToDate, false};
    if (group == QLatin1String("unknown"))
        return Group{keyShowsUnknown, false};
    return std::nullopt;
}

} // namespace

UpdatesViewModel::Environment UpdatesViewModel::Environment::system()
{
    Environment env;
    env.center = &UpdateCenter::shared();
    env.defaults = &Defaults::shared();
    env.clock = &Clock::system();
    env.running = &RunningApplications::shared();
    env.launcher = &RunningApplications::launcher();
    env.accessibility = &InAppUpdateTrigger::Accessibility::platform();
    env.library = sharedLibrary;
    env.processorName = SystemInfo::processorName();
    env.macOSVersion = SystemInfo::macOSVersion().description();
    return env;
}

UpdatesViewModel::UpdatesViewModel(QObject *parent)
    : UpdatesViewModel(environmentForNewModels.value_or(Environment::system()), parent)
{
}

UpdatesViewModel::UpdatesViewModel(const Environment &environment, QObject *parent)
    : QObject(parent), m_env(environment), m_dialog(new DialogSlot(this))
{
    m_recent = new UpdateRowsModel(UpdatesRows::recentRoles(), this);
    m_available = new UpdateRowsModel(UpdatesRows::availableRoles(), this);
    for (int i = 0; i < UpdatesRows::kinds().size(); ++i)
        m_kindModels.append(new UpdateRowsModel(UpdatesRows::availableRoles(), this));
    m_skipped = new UpdateRowsModel(UpdatesRows::compactRoles(), this);
    m_managed = new UpdateRowsModel(UpdatesRows::compactRoles(), this);
    m_unconfirmed = new UpdateRowsModel(UpdatesRows::compactRoles(), this);
    m_upToDate = new UpdateRowsModel(UpdatesRows::compactRoles(), this);
    m_unknown = new UpdateRowsModel(UpdatesRows::compactRoles(), this);

    m_noticeDismissal = new ClockTimer(*m_env.clock, this);
    m_noticeDismissal->setSingleShot(true);
    m_noticeDismissal->setInterval(noticeDelayMs);
    connect(m_noticeDismissal, &ClockTimer::timeout, this, [this] {
        // Only the notice the wait was started for goes; a newer one stays.
        if (m_env.center->restoreNoticeVariant() == m_noticeTimed)
            m_env.center->clearRestoreNotice();
    });
    m_ticker = new ClockTimer(*m_env.clock, this);
    m_ticker->setInterval(tickMs);
    connect(m_ticker, &ClockTimer::timeout, this, [this] {
        updateRecent();
        emit summaryChanged(); // the relative date of the last check
        emit tick();
    });
    m_ticker->start();

    m_hasAccessibility = m_env.accessibility && m_env.accessibility->isTrusted();
    connectCenter();
    updateSummary();
    updateSections();
    updateRecent();
    restartNoticeDismissal();
}

UpdatesViewModel::~UpdatesViewModel()
{
    setObservingRunning(false);
}

void UpdatesViewModel::setLibrary(AppLibrary *library) { sharedLibrary = library; }

bool UpdatesViewModel::showsUninstall() const
{
    const QVariant v = m_env.defaults->value(QStringLiteral("showsUninstallInUpdates"));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

void UpdatesViewModel::setEnvironmentForNewModels(const std::optional<Environment> &environment)
{
    environmentForNewModels = environment;
}

void UpdatesViewModel::connectCenter()
{
    UpdateCenter *c = m_env.center;
    for (auto signal : {&UpdateCenter::resultsChanged, &UpdateCenter::isCheckingChanged,
                        &UpdateCenter::checkedCountChanged, &UpdateCenter::totalCountChanged,
                        &UpdateCenter::lastCheckChanged})
        connect(c, signal, this, &UpdatesViewModel::updateSummary);
    for (auto signal : {&UpdateCenter::listsChanged, &UpdateCenter::canOverrideChanged, &UpdateCenter::resultsChanged,
                        &UpdateCenter::skippedChanged})
        connect(c, signal, this, &UpdatesViewModel::updateSections);
    connect(c, &UpdateCenter::statesChanged, this, &UpdatesViewModel::updateStates);
    connect(c, &UpdateCenter::listsChanged, this, &UpdatesViewModel::updateSummary);
    connect(c, &UpdateCenter::statesChanged, this, &UpdatesViewModel::updateDialog);
    connect(c, &UpdateCenter::recentUpdatesChanged, this, &UpdatesViewModel::updateRecent);
    connect(c, &UpdateCenter::restoringChanged, this, &UpdatesViewModel::updateRecent);
    connect(c, &UpdateCenter::restoreNoticeChanged, this, [this] {
        emit noticeChanged();
        restartNoticeDismissal();
    });
    connect(m_env.defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == keyArrangement || key == keyKindFilter) {
            emit settingsChanged();
            updateSections();
        } else if (key == keyShowsManaged || key == keyShowsUnconfirmed || key == keyShowsUpToDate
                   || key == keyShowsUnknown) {
            emit settingsChanged();
        } else if (key == keyInterval) {
            emit summaryChanged();
        } else if (key == QLatin1String("showsUninstallInUpdates")) {
            updateSections();
            updateRecent();
        }
    });
}

// ---- summary ----------------------------------------------------------

QString UpdatesViewModel::headline() const
{
    return UpdatesTexts::headline(int(center().results().size()), availableCount(), isChecking(), uncheckedCount());
}

QString UpdatesViewModel::subline() const
{
    const int unchecked = center().results().isEmpty() ? 0 : uncheckedCount();
    return UpdatesTexts::subline(center().lastCheck(), m_env.defaults->value(keyInterval), now(), unchecked);
}

QString UpdatesViewModel::summarySymbol() const
{
    return UpdatesTexts::summarySymbol(int(center().results().size()), availableCount(), isChecking(), uncheckedCount());
}

QString UpdatesViewModel::summaryColor() const
{
    return UpdatesTexts::summaryColor(int(center().results().size()), availableCount(), isChecking(), uncheckedCount());
}

int UpdatesViewModel::uncheckedCount() const { return int(center().unknown().size()); }

bool UpdatesViewModel::isChecking() const { return center().isChecking(); }

QString UpdatesViewModel::checkLabel() const
{
    return UpdatesTexts::checkLabel(center().checkedCount(), center().totalCount());
}

QVariant UpdatesViewModel::checkFraction() const
{
    const std::optional<double> f = UpdatesTexts::checkFraction(center().checkedCount(), center().totalCount());
    return f ? QVariant(*f) : QVariant();
}

QString UpdatesViewModel::checkTooltip() const
{
    return tr("Liste der Apps neu einlesen und alle auf Updates prüfen (%1)")
        .arg(QKeySequence(QStringLiteral("Ctrl+R")).toString(QKeySequence::NativeText));
}

bool UpdatesViewModel::showsAccessibilityHint() const
{
    if (m_hasAccessibility)
        return false;
    if (!center().managedByApp().isEmpty())
        return true;
    return std::any_of(m_availableList.cbegin(), m_availableList.cend(), [](const UpdateInfo &info) {
        const std::optional<UpdateInfo::Action> action = info.action();
        return action && action->kind == UpdateInfo::ActionKind::updateInApp;
    });
}

QDateTime UpdatesViewModel::now() const { return m_env.clock->now(); }

void UpdatesViewModel::updateSummary() { emit summaryChanged(); }

// ---- notice -------------------------------------------------------------

bool UpdatesViewModel::hasNotice() const { return center().restoreNotice().has_value(); }

QString UpdatesViewModel::noticeText() const
{
    return center().restoreNotice() ? center().restoreNotice()->text : QString();
}

bool UpdatesViewModel::noticeOk() const { return center().restoreNotice() && center().restoreNotice()->ok; }

bool UpdatesViewModel::isNoticeDismissalWaiting() const { return m_noticeDismissal->isActive(); }

void UpdatesViewModel::restartNoticeDismissal()
{
    m_noticeDismissal->stop();
    m_noticeTimed = center().restoreNoticeVariant();
    // A failed notice stays until "OK"; a hovered one waits for the pointer.
    if (noticeOk() && !m_noticeHovered)
        m_noticeDismissal->start();
}

void UpdatesViewModel::dismissNotice() { m_env.center->clearRestoreNotice(); }

void UpdatesViewModel::setNoticeHovered(bool hovered)
{
    if (m_noticeHovered == hovered)
        return;
    m_noticeHovered = hovered;
    if (hovered) {
        m_noticeDismissal->stop();
    } else if (noticeOk()) {
        m_noticeTimed = center().restoreNoticeVariant();
        m_noticeDismissal->start();
    }
}

// ---- settings -----------------------------------------------------------

bool UpdatesViewModel::readBool(const QString &key, bool fallback) const
{
    const QVariant v = m_env.defaults->value(key);
    return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
}

QString UpdatesViewModel::arrangement() const
{
    const QVariant v = m_env.defaults->value(keyArrangement);
    if (v.typeId() == QMetaType::QString && v.toString() == QLatin1String("byKind"))
        return QStringLiteral("byKind");
    return QStringLiteral("byName");
}

QString UpdatesViewModel::kindFilter() const
{
    // An unknown text stays what it is: it keeps nothing and offers "Alle zeigen".
    const QVariant v = m_env.defaults->value(keyKindFilter);
    return v.typeId() == QMetaType::QString ? v.toString() : QStringLiteral("all");
}

bool UpdatesViewModel::showsManaged() const { return readBool(keyShowsManaged, true); }
bool UpdatesViewModel::showsUnconfirmed() const { return readBool(keyShowsUnconfirmed, false); }
bool UpdatesViewModel::showsUpToDate() const { return readBool(keyShowsUpToDate, false); }
bool UpdatesViewModel::showsUnknown() const { return readBool(keyShowsUnknown, false); }

void UpdatesViewModel::setArrangement(const QString &arrangement)
{
    if (arrangement == QLatin1String("byName") || arrangement == QLatin1String("byKind"))
        m_env.defaults->setValue(keyArrangement, arrangement);
}

void UpdatesViewModel::setKindFilter(const QString &filter)
{
    if (filter == QLatin1String("all") || UpdatesRows::kinds().contains(filter))
        m_env.defaults->setValue(keyKindFilter, filter);
}

void UpdatesViewModel::toggleGroup(const QString &group)
{
    const std::optional<Group> g = groupOf(group);
    if (g)
        m_env.defaults->setValue(g->key, !readBool(g->key, g->fallback));
}

QString UpdatesViewModel::groupAccessibleName(const QString &title, int count, bool isOpen) const
{
    return UpdatesTexts::collapsibleAccessibleName(title, count, isOpen);
}

QVariantList UpdatesViewModel::kindEntries() const
{
    QVariantList out;
    out << QVariantMap{{"value", QStringLiteral("all")},
                       {"title", UpdatesTexts::allKindsEntry(availableCount())}};
    for (const QString &kind : UpdatesRows::kinds()) {
        const int n = count(kind);
        if (n >= 1)
            out << QVariantMap{{"value", kind}, {"title", UpdatesTexts::kindEntry(UpdatesRows::kindTitle(kind), n)}};
    }
    return out;
}

bool UpdatesViewModel::filterHidesAll() const { return !m_availableList.isEmpty() && m_available->count() == 0; }

// ---- sections -----------------------------------------------------------

QList<UpdateInfo> UpdatesViewModel::filteredAvailable() const
{
    const QString filter = kindFilter();
    QList<UpdateInfo> kept;
    for (const UpdateInfo &info : m_availableList) {
        if (filter == QLatin1String("all") || UpdatesRows::kindOf(info) == filter)
            kept.append(info);
    }
    QCollator collator(AppInfo::languageLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(kept.begin(), kept.end(), [&](const UpdateInfo &a, const UpdateInfo &b) {
        return collator.compare(a.app.name, b.app.name) < 0;
    });
    return kept;
}

int UpdatesViewModel::count(const QString &kind) const
{
    return int(std::count_if(m_availableList.cbegin(), m_availableList.cend(),
                             [&](const UpdateInfo &info) { return UpdatesRows::kindOf(info) == kind; }));
}

UpdateRowsModel *UpdatesViewModel::kindRows(const QString &kind) const
{
    const qsizetype i = UpdatesRows::kinds().indexOf(kind);
    return i < 0 ? nullptr : m_kindModels.at(i);
}

QVariantList UpdatesViewModel::kindCards() const
{
    QVariantList out;
    const QStringList kinds = UpdatesRows::kinds();
    for (int i = 0; i < kinds.size(); ++i) {
        UpdateRowsModel *rows = m_kindModels.at(i);
        if (rows->count() == 0)
            continue;
        out << QVariantMap{{"kind", kinds.at(i)},
                           {"title", UpdatesTexts::kindCardTitle(UpdatesRows::kindTitle(kinds.at(i)), rows->count())},
                           {"explanation", UpdatesRows::kindExplanation(kinds.at(i))},
                           {"rows", QVariant::fromValue(rows)}};
    }
    return out;
}

QString UpdatesViewModel::availableHeader() const { return UpdatesTexts::availableHeader(availableCount()); }

QString UpdatesViewModel::recentTitle() const { return UpdatesTexts::recentTitle(m_recent->count()); }

QString UpdatesViewModel::unknownFooter() const
{
    const QList<UpdateInfo> unknown = center().unknown();
    return UpdatesTexts::unknownFooter(std::any_of(unknown.cbegin(), unknown.cend(), [](const UpdateInfo &info) {
        return info.status.sourceFailed;
    }));
}

QString UpdatesViewModel::managedFooter() const
{
    return UpdatesTexts::managedFooter(m_env.processorName, m_env.macOSVersion);
}

QString UpdatesViewModel::unconfirmedFooter() const
{
    return UpdatesTexts::unconfirmedFooter(m_env.processorName, m_env.macOSVersion);
}

QList<QVariantMap> UpdatesViewModel::compactRows(const QList<UpdateInfo> &list, const QString &section,
                                                 bool reservesMiddle) const
{
    QList<QVariantMap> rows;
    rows.reserve(list.size());
    for (const UpdateInfo &info : list)
        rows.append(UpdatesRows::compactRow(info, section, center().state(info.app.url), m_env.processorName,
                                            reservesMiddle, showsUninstall()));
    return rows;
}

void UpdatesViewModel::updateSections()
{
    const UpdateCenter &c = center();
    m_shownStates = c.states();
    m_availableList = c.available();
    const QList<UpdateInfo> filtered = filteredAvailable();
    QList<QVariantMap> rows;
    rows.reserve(filtered.size());
    QList<QList<QVariantMap>> byKind(UpdatesRows::kinds().size());
    for (const UpdateInfo &info : filtered) {
        const QVariantMap row = UpdatesRows::availableRow(info, c.state(info.app.url),
                                                          c.canOverride().contains(info.app.url), showsUninstall());
        rows.append(row);
        const qsizetype k = UpdatesRows::kinds().indexOf(UpdatesRows::kindOf(info));
        if (k >= 0)
            byKind[k].append(row);
    }
    // Only the shown arrangement is kept current; the other is filled when chosen.
    const bool byKindShown = arrangement() == QLatin1String("byKind");
    m_available->setRows(rows);
    for (int k = 0; k < m_kindModels.size(); ++k)
        m_kindModels.at(k)->setRows(byKindShown ? byKind.at(k) : QList<QVariantMap>());

    const QList<UpdateInfo> managed = c.managedByApp();
    const QList<UpdateInfo> unknown = c.unknown();
    const auto yieldsDownload = [this](const UpdateInfo &info) {
        return UpdatesTexts::downloadButton(info, m_env.processorName).has_value();
    };
    m_managedReservesMiddle = std::any_of(managed.cbegin(), managed.cend(), yieldsDownload);
    m_unknownReservesMiddle = std::any_of(unknown.cbegin(), unknown.cend(), yieldsDownload);
    m_skipped->setRows(compactRows(c.skippedUpdates(), QStringLiteral("skipped"), false));
    m_managed->setRows(compactRows(managed, QStringLiteral("managed"), m_managedReservesMiddle));
    m_unconfirmed->setRows(compactRows(c.unconfirmed(), QStringLiteral("unconfirmed"), false));
    m_upToDate->setRows(compactRows(c.upToDate(), QStringLiteral("upToDate"), false));
    m_unknown->setRows(compactRows(unknown, QStringLiteral("unknown"), m_unknownReservesMiddle));
    emit sectionsChanged();
}

void UpdatesViewModel::updateStates()
{
    // A row's state never moves it to another section, and no count or
    // header depends on it: only the rows whose state changed are built
    // again, so that a download reporting every percent repaints its own
    // row and nothing else.
    const RowStates &states = center().states();
    QStringList changed;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const auto shown = m_shownStates.constFind(it.key());
        if (shown == m_shownStates.cend() || !(*shown == it.value()))
            changed << it.key();
    }
    for (auto it = m_shownStates.cbegin(); it != m_shownStates.cend(); ++it) {
        if (!states.contains(it.key()))
            changed << it.key();
    }
    m_shownStates = states;
    for (const QString &url : std::as_const(changed))
        updateRow(url);
}

void UpdatesViewModel::updateRow(const QString &url)
{
    const UpdateCenter &c = center();
    const RowState state = c.state(url);
    if (const std::optional<UpdateInfo> info = find(m_availableList, url)) {
        // Rows the kind filter hides, or the arrangement not shown, stay absent.
        const QVariantMap row = UpdatesRows::availableRow(*info, state, c.canOverride().contains(url), showsUninstall());
        m_available->setRow(row);
        for (UpdateRowsModel *kind : std::as_const(m_kindModels))
            kind->setRow(row);
        return;
    }
    const struct
    {
        UpdateRowsModel *model;
        QString section;
        bool reservesMiddle;
    } compact[] = {{m_skipped, QStringLiteral("skipped"), false},
                   {m_managed, QStringLiteral("managed"), m_managedReservesMiddle},
                   {m_unconfirmed, QStringLiteral("unconfirmed"), false},
                   {m_upToDate, QStringLiteral("upToDate"), false},
                   {m_unknown, QStringLiteral("unknown"), m_unknownReservesMiddle}};
    for (const auto &section : compact) {
        if (section.model->indexOf(url) < 0)
            continue;
        if (const std::optional<UpdateInfo> info = findAnywhere(url))
            section.model->setRow(UpdatesRows::compactRow(*info, section.section, state, m_env.processorName,
                                                          section.reservesMiddle, showsUninstall()));
    }
}

void UpdatesViewModel::updateRecent()
{
    // The disk is read here once for all rows: the backup record and the
    // downloads of each entry.
    const UpdateCenter &c = center();
    QHash<QString, std::optional<UpdateSafety::Backup>> previous;
    QHash<QString, QStringList> files;
    for (const RecentUpdate &r : c.recentUpdates()) {
        previous.insert(r.id(), c.previousVersion(r));
        files.insert(r.id(), c.downloads(r));
    }
    RecentRowColumns::Lookups lookups;
    lookups.previous = [&previous](const RecentUpdate &r) { return previous.value(r.id()); };
    lookups.downloads = [&files](const RecentUpdate &r) { return files.value(r.id()); };
    lookups.restoring = c.restoring();
    m_recentHasDownloads = std::any_of(files.cbegin(), files.cend(), [](const QStringList &f) { return !f.isEmpty(); });
    m_recentHasPrevious = std::any_of(previous.cbegin(), previous.cend(), [](const auto &p) { return p.has_value(); });
    QList<QVariantMap> rows;
    for (const RecentRowColumns &columns : RecentRowColumns::forList(c.recentUpdates(), lookups, showsUninstall(), now()))
        rows.append(UpdatesRows::recentRow(columns));
    m_recent->setRows(rows);
    emit sectionsChanged();
}

// ---- lifecycle ----------------------------------------------------------

void UpdatesViewModel::appear(LayoutModel *layout, double gridWidth, bool compact)
{
    if (layout)
        layout->setDetailWidth(detailWidth(gridWidth, compact));
    m_env.center->requestNotificationPermissionIfNeeded();
    if (center().results().isEmpty() && !center().isChecking())
        m_env.center->check();
    else
        m_env.center->refreshChangedApps();
}

void UpdatesViewModel::becameActive()
{
    const bool trusted = m_env.accessibility && m_env.accessibility->isTrusted();
    if (trusted != m_hasAccessibility) {
        m_hasAccessibility = trusted;
        emit sectionsChanged();
    }
    updateRecent();
}

void UpdatesViewModel::check() { m_env.center->check(); }

void UpdatesViewModel::requestAccessibility()
{
    if (m_env.accessibility)
        m_env.accessibility->requestTrust();
}

// ---- rows -----------------------------------------------------------------

std::optional<UpdateInfo> UpdatesViewModel::find(const QList<UpdateInfo> &list, const QString &url) const
{
    for (const UpdateInfo &info : list) {
        if (info.app.url == url)
            return info;
    }
    return std::nullopt;
}

std::optional<UpdateInfo> UpdatesViewModel::findAnywhere(const QString &url) const
{
    return find(center().results(), url);
}

std::optional<RecentUpdate> UpdatesViewModel::findRecent(const QString &id) const
{
    for (const RecentUpdate &r : center().recentUpdates()) {
        if (r.id() == id)
            return r;
    }
    return std::nullopt;
}

void UpdatesViewModel::start(const QString &url)
{
    const std::optional<UpdateInfo> info = find(m_availableList, url);
    if (!info)
        return;
    const std::optional<UpdateInfo::Action> action = info->action();
    if (action && action->kind == UpdateInfo::ActionKind::install && PrefKey::asks(PrefKey::asksBeforeUpdate, *m_env.defaults)) {
        setConfirming(info);
        return;
    }
    m_env.center->perform(*info);
}

void UpdatesViewModel::skip(const QString &url)
{
    if (const auto info = findAnywhere(url))
        m_env.center->skip(*info);
}

void UpdatesViewModel::unskip(const QString &url)
{
    if (const auto info = findAnywhere(url))
        m_env.center->unskip(*info);
}

void UpdatesViewModel::resetState(const QString &url)
{
    if (const auto info = findAnywhere(url))
        m_env.center->resetState(*info);
}

void UpdatesViewModel::retry(const QString &url)
{
    // The reset puts the row back to idle, so that the action is not refused as busy.
    resetState(url);
    start(url);
}

void UpdatesViewModel::stopWatching(const QString &url)
{
    if (const auto info = findAnywhere(url))
        m_env.center->stopWatching(info->app);
}

void UpdatesViewModel::updateInApp(const QString &url)
{
    if (const auto info = findAnywhere(url))
        m_env.center->updateInApp(*info);
}

void UpdatesViewModel::checkInApp(const QString &url)
{
    if (const auto info = findAnywhere(url))
        m_env.center->checkInApp(*info);
}

void UpdatesViewModel::restartToInstall(const QString &url)
{
    if (const auto info = findAnywhere(url))
        m_env.center->restartToInstall(*info);
}

void UpdatesViewModel::openDirectDownload(const QString &url)
{
    if (const auto info = findAnywhere(url))
        m_env.center->openDirectDownload(*info);
}

void UpdatesViewModel::openDownloadPage(const QString &url)
{
    if (const auto info = findAnywhere(url))
        m_env.center->openDownloadPage(*info);
}

void UpdatesViewModel::openApp(const QString &url)
{
    if (!url.isEmpty() && m_env.launcher)
        m_env.launcher->openApplication(url);
}

void UpdatesViewModel::openAddress(const QString &address)
{
    m_env.center->openAddress(QUrl(address));
}

void UpdatesViewModel::trailingAction(const QString &section, const QString &url)
{
    const std::optional<UpdateInfo> info = findAnywhere(url);
    if (!info)
        return;
    const QString kind = UpdatesRows::compactRow(*info, section, center().state(url), m_env.processorName, false,
                                                 false)
                             .value(QStringLiteral("trailingKind"))
                             .toString();
    if (kind == QLatin1String("restart"))
        restartToInstall(url);
    else if (kind == QLatin1String("openManager") || kind == QLatin1String("checkInApp"))
        checkInApp(url);
    else if (kind == QLatin1String("openDownloadPage"))
        openDownloadPage(url);
    else if (kind == QLatin1String("openApp"))
        openApp(url);
    else if (kind == QLatin1String("unskip"))
        unskip(url);
}

// ---- recent -------------------------------------------------------------

void UpdatesViewModel::dismissRecent(const QString &id)
{
    if (const auto r = findRecent(id))
        m_env.center->dismissRecent(*r, true);
}

void UpdatesViewModel::dismissAllRecent()
{
    const QList<RecentUpdate> all = center().recentUpdates();
    for (const RecentUpdate &r : all) {
        // Its backup is being copied back: dismissing would delete it under the restore.
        if (!center().restoring().contains(r.bundleID))
            m_env.center->dismissRecent(r, false);
    }
    m_env.center->saveHistory();
}

void UpdatesViewModel::askRestore(const QString &id)
{
    const std::optional<RecentUpdate> r = findRecent(id);
    if (!r)
        return;
    closeInstallDialogs();
    ++m_dialogGeneration;
    const RecentRowColumns columns = m_recent->row(id).value(QStringLiteral("columns")).value<RecentRowColumns>();
    m_dialog->confirm(columns.restoreConfirmation(), [this, record = *r] { m_env.center->restorePrevious(record); });
}

void UpdatesViewModel::askTrash(const QString &id)
{
    const std::optional<RecentUpdate> r = findRecent(id);
    if (!r)
        return;
    closeInstallDialogs();
    ++m_dialogGeneration;
    const RecentRowColumns columns = m_recent->row(id).value(QStringLiteral("columns")).value<RecentRowColumns>();
    m_dialog->confirm(columns.trashConfirmation(), [this, record = *r] { m_env.center->trashDownloads(record); });
}

void UpdatesViewModel::requestUninstall(const QString &url)
{
    if (m_env.library)
        UninstallShortcut::request(*m_env.library, *m_env.center, url);
}

// ---- dialogs ------------------------------------------------------------

bool UpdatesViewModel::isRunning(const QString &bundleID) const
{
    if (!m_env.running || bundleID.isEmpty())
        return false;
    const QList<RunningApp> apps = m_env.running->withBundleIdentifier(bundleID);
    return std::any_of(apps.cbegin(), apps.cend(), [this](const RunningApp &a) { return !m_env.running->isTerminated(a); });
}

QString UpdatesViewModel::confirmTitle() const
{
    return m_confirming ? UpdatesTexts::confirmTitle(*m_confirming) : QString();
}

QString UpdatesViewModel::confirmMessage() const
{
    if (!m_confirming)
        return {};
    return UpdatesTexts::confirmMessage(UpdateInstaller::isPackage(*m_confirming), isRunning(m_confirming->app.bundleID));
}

QString UpdatesViewModel::overrideTitle() const
{
    return UpdatesTexts::overrideTitle(m_overriding ? m_overriding->app.name : QString());
}

QString UpdatesViewModel::overrideMessage() const
{
    if (!m_overriding)
        return {};
    const RowState state = center().state(m_overriding->app.url);
    return UpdatesTexts::overrideMessage(state.kind == RowState::Kind::failed ? std::optional(state.text)
                                                                               : std::nullopt);
}

void UpdatesViewModel::askOverride(const QString &url)
{
    if (const auto info = findAnywhere(url))
        setOverriding(info);
}

void UpdatesViewModel::closeInstallDialogs()
{
    if (!m_confirming && !m_overriding)
        return;
    m_confirming.reset();
    m_overriding.reset();
    setObservingRunning(false);
    emit dialogChanged();
}

void UpdatesViewModel::setConfirming(const std::optional<UpdateInfo> &info)
{
    m_overriding.reset();
    m_confirming = info;
    setObservingRunning(m_confirming.has_value());
    emit dialogChanged();
    if (m_confirming)
        showConfirm();
    else
        m_dialog->clear();
}

void UpdatesViewModel::setOverriding(const std::optional<UpdateInfo> &info)
{
    m_confirming.reset();
    setObservingRunning(false);
    m_overriding = info;
    emit dialogChanged();
    if (m_overriding)
        showOverride();
    else
        m_dialog->clear();
}

void UpdatesViewModel::showConfirm()
{
    const quint64 generation = ++m_dialogGeneration;
    m_shownTitle = confirmTitle();
    m_shownMessage = confirmMessage();
    DialogRequest::Content content{m_shownTitle, m_shownMessage, {UpdatesTexts::confirmButton(), UpdatesTexts::cancelButton()}};
    m_dialog->ask(content, [this, generation](int index) {
        // A request replaced by a fresher text is no answer of the user.
        if (generation != m_dialogGeneration)
            return;
        const std::optional<UpdateInfo> info = m_confirming;
        m_confirming.reset();
        setObservingRunning(false);
        emit dialogChanged();
        if (index == 0 && info)
            m_env.center->perform(*info);
    });
}

void UpdatesViewModel::showOverride()
{
    const quint64 generation = ++m_dialogGeneration;
    m_shownTitle = overrideTitle();
    m_shownMessage = overrideMessage();
    DialogRequest::Content content{m_shownTitle, m_shownMessage,
                                   {UpdatesTexts::overrideButton(), UpdatesTexts::cancelButton()}, 1, 0};
    m_dialog->ask(content, [this, generation](int index) {
        if (generation != m_dialogGeneration)
            return;
        const std::optional<UpdateInfo> info = m_overriding;
        m_overriding.reset();
        emit dialogChanged();
        if (index == 0 && info)
            m_env.center->install(*info, true);
    });
}

void UpdatesViewModel::updateDialog()
{
    // An open dialog follows the running state and the row state.
    if (m_confirming && (confirmTitle() != m_shownTitle || confirmMessage() != m_shownMessage))
        showConfirm();
    else if (m_overriding && (overrideTitle() != m_shownTitle || overrideMessage() != m_shownMessage))
        showOverride();
}

void UpdatesViewModel::setObservingRunning(bool on)
{
    if (!m_env.running || on == m_observingRunning)
        return;
    m_observingRunning = on;
    if (on) {
        m_env.running->beginObserving();
        connect(m_env.running, &RunningApps::launched, this, &UpdatesViewModel::updateDialog);
        connect(m_env.running, &RunningApps::terminated, this, &UpdatesViewModel::updateDialog);
    } else {
        disconnect(m_env.running, nullptr, this, nullptr);
        m_env.running->endObserving();
    }
}

#include "moc_UpdatesViewModel.cpp"
