/*
 * Connects the update center, the stored settings and a clock to the updates screen. Signals from
 * the center and from the settings lead to a summary signal, a rebuild of the sections or a
 * refresh of the recent updates; the latter two then run layoutList, which flattens the row models
 * into one list of entries. In the other direction, the view passes an address or id, the record
 * is looked up anew in the center's current lists, and the center does the work. Questions to the
 * user share a single dialog slot, so a new one must first make room.
 */
#include "UpdatesViewModel.h"

#include "AppLibrary.h"
#include "Clock.h"
#include "Defaults.h"
#include "DialogRequest.h"
#include "DisplayText.h"
#include "InAppUpdateTrigger.h"
#include "LayoutModel.h"
#include "Preferences.h"
#include "RunningApplications.h"
#include "SystemInfo.h"
#include "UpdateCenter.h"
#include "UpdateConfirmations.h"
#include "UpdateGrid.h"
#include "UpdateRowColumns.h"
#include "UpdateRowsModel.h"
#include "UpdatesListModel.h"
#include "UpdatesRows.h"
#include "UpdatesTexts.h"
#include "Workspace.h"

#include <QFileInfo>
#include <QKeySequence>

#include <algorithm>

namespace {

// While set, it replaces the system environment for models built with the parent-only constructor.
// It is shared by the whole process, so it stays in force until it is set to none again.
std::optional<UpdatesViewModel::Environment> environmentForNewModels;
// Does not own the library. A QPointer turns null when the object is destroyed, so a model built
// afterwards gets no library instead of a dangling pointer.
QPointer<AppLibrary> sharedLibrary;

// Returns a copy, so the record stays valid when the list changes during the action that follows.
// The address is the key, and the first match wins.
std::optional<UpdateInfo> find(const QList<UpdateInfo> &list, const QString &url)
{
    for (const UpdateInfo &info : list) {
        if (info.app.url == url)
            return info;
    }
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
    // Read at this moment: a library set later reaches only environments made after that. It may
    // be null, which requestUninstall checks.
    env.library = sharedLibrary;
    env.processorName = SystemInfo::processorName();
    env.macOSVersion = SystemInfo::macOSVersion().description();
    return env;
}

UpdatesViewModel::UpdatesViewModel(QObject *parent)
    : UpdatesViewModel(environmentForNewModels.value_or(Environment::system()), parent)
{
}

// Center, defaults and clock are dereferenced here and must not be null; accessibility, launcher
// and library may be, and are tested where they are used. C++ initialises members in the order of
// their declaration, so m_env, m_dialog and m_settings have to be declared ahead of the members
// built from them.
UpdatesViewModel::UpdatesViewModel(const Environment &environment, QObject *parent)
    : QObject(parent),
      m_env(environment),
      m_dialog(new DialogSlot(this)),
      m_settings(*m_env.defaults),
      m_sections(*m_env.center, m_settings, m_env.processorName, this),
      m_confirmations(new UpdateConfirmations(*m_dialog, *m_env.center, m_env.running, this))
{
    connect(m_confirmations, &UpdateConfirmations::changed, this, &UpdatesViewModel::dialogChanged);
    {
        // layoutList takes its rows from these same models, so a new section has to be added in
        // both places.
        QList<UpdateRowsModel *> sources{recent(), available(), skipped(), managed(), unconfirmed(), upToDate(), unknown()};
        for (const QString &kind : UpdatesRows::kinds())
            sources << kindRows(kind);
        m_list = new UpdatesListModel(sources, this);
    }

    // Runs on the clock of the environment, as the ticker does, so that a replaced clock drives
    // both.
    m_noticeDismissal = new ClockTimer(*m_env.clock, this);
    m_noticeDismissal->setSingleShot(true);
    m_noticeDismissal->setInterval(noticeDelayMs);
    connect(m_noticeDismissal, &ClockTimer::timeout, this, [this] {
        // Only the notice the wait was started for goes; a newer one stays.
        if (m_env.center->restoreNoticeVariant() == m_noticeTimed)
            m_env.center->clearRestoreNotice();
    });
    // Time passing raises no signal in the center, yet relative dates go stale. This repeating
    // timer refreshes them.
    m_ticker = new ClockTimer(*m_env.clock, this);
    m_ticker->setInterval(tickMs);
    connect(m_ticker, &ClockTimer::timeout, this, [this] {
        updateRecent();
        emit summaryChanged(); // the relative date of the last check
        emit tick();
    });
    m_ticker->start();

    // Without an accessibility object the permission counts as missing. becameActive compares
    // against this value later.
    m_hasAccessibility = m_env.accessibility && m_env.accessibility->isTrusted();
    // Signals report only later changes, so the calls after this one fill the screen for the first
    // time. The last of them also covers a notice that was already there before this model; it
    // needs the timer created above.
    connectCenter();
    updateSummary();
    updateSections();
    updateRecent();
    restartNoticeDismissal();
}

UpdatesViewModel::~UpdatesViewModel()
{
    // The section goes: its least width no longer holds the window.
    if (m_layout)
        m_layout->releaseScreenMinimumWidth(this);
}

void UpdatesViewModel::setLibrary(AppLibrary *library) { sharedLibrary = library; }

// Passing none brings back the system environment. Models that already exist are not affected.
void UpdatesViewModel::setEnvironmentForNewModels(const std::optional<Environment> &environment)
{
    environmentForNewModels = environment;
}

// Decides how much work a change causes. The loops go over member pointers in a braced list, which
// C++ accepts only if they share one type, so a signal with other parameters needs a connect of
// its own.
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
    // The summary depends on the lists as well as on the results: uncheckedCount, for one, is the
    // size of the unknown list.
    connect(c, &UpdateCenter::listsChanged, this, &UpdatesViewModel::updateSummary);
    connect(c, &UpdateCenter::statesChanged, m_confirmations, &UpdateConfirmations::follow);
    connect(c, &UpdateCenter::recentUpdatesChanged, this, &UpdatesViewModel::updateRecent);
    connect(c, &UpdateCenter::restoringChanged, this, &UpdatesViewModel::updateRecent);
    // A replaced notice gets a fresh, full wait, not what was left of the one before.
    connect(c, &UpdateCenter::restoreNoticeChanged, this, [this] {
        emit noticeChanged();
        restartNoticeDismissal();
    });
    connect(m_env.defaults, &Defaults::changed, this, [this](const QString &key) {
        // The key decides how far the update goes, from a full rebuild of the sections down to a
        // single signal, so that a small setting does not rebuild rows for nothing.
        switch (UpdatesSettings::touched(key)) {
        case UpdatesSettings::Touches::lists:
            emit settingsChanged();
            updateSections();
            break;
        case UpdatesSettings::Touches::groups:
            emit settingsChanged();
            // Opening or closing a group changes only which entries are listed. Its rows exist
            // while it is closed too, so no rebuild is needed.
            layoutList();
            break;
        case UpdatesSettings::Touches::schedule:
            // The subline reads the interval whenever it is asked for, so the signal is enough.
            emit summaryChanged();
            break;
        case UpdatesSettings::Touches::uninstallShortcut:
            // The shortcut concerns the rows of the recent updates too, and those are refreshed by
            // a separate call.
            updateSections();
            updateRecent();
            break;
        case UpdatesSettings::Touches::nothing:
            break;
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
    // Without results the count is dropped, so that the line does not speak of uncheckable apps
    // beside a headline that says nothing was checked yet.
    const int unchecked = center().results().isEmpty() ? 0 : uncheckedCount();
    return UpdatesTexts::subline(center().lastCheck(), m_settings.storedInterval(), now(), unchecked);
}

QString UpdatesViewModel::summarySymbol() const
{
    return UpdatesTexts::summarySymbol(int(center().results().size()), availableCount(), isChecking(), uncheckedCount());
}

QString UpdatesViewModel::summaryColor() const
{
    return UpdatesTexts::summaryColor(int(center().results().size()), availableCount(), isChecking(), uncheckedCount());
}

// Counts the whole unknown list: apps whose source failed and apps that simply have no public
// version.
int UpdatesViewModel::uncheckedCount() const { return int(center().unknown().size()); }

bool UpdatesViewModel::isChecking() const { return center().isChecking(); }

QString UpdatesViewModel::checkLabel() const
{
    return UpdatesTexts::checkLabel(center().checkedCount(), center().totalCount());
}

// An invalid variant stands for "no fraction yet"; a 0 would look like a check that has already
// begun counting.
QVariant UpdatesViewModel::checkFraction() const
{
    const std::optional<double> f = UpdatesTexts::checkFraction(center().checkedCount(), center().totalCount());
    return f ? QVariant(*f) : QVariant();
}

QString UpdatesViewModel::checkTooltip() const
{
    // NativeText writes the shortcut the way the platform does, on macOS with the command symbol.
    // The tooltip only names the keys and binds nothing, so it must be kept in step with the real
    // shortcut.
    return tr("Liste der Apps neu einlesen und alle auf Updates prüfen (%1)")
        .arg(QKeySequence(QStringLiteral("Ctrl+R")).toString(QKeySequence::NativeText));
}

// The hint appears only if the missing permission would matter: for an app with its own updater,
// or for an available update that is carried out inside the app.
bool UpdatesViewModel::showsAccessibilityHint() const
{
    if (m_hasAccessibility)
        return false;
    if (!center().managedByApp().isEmpty())
        return true;
    // Takes availableList instead of filteredAvailable, so choosing a kind in the filter does not
    // make the hint vanish.
    const QList<UpdateInfo> &available = m_sections.availableList();
    return std::any_of(available.cbegin(), available.cend(), [](const UpdateInfo &info) {
        const std::optional<UpdateInfo::Action> action = info.action();
        return action && action->kind == UpdateInfo::ActionKind::updateInApp;
    });
}

QDateTime UpdatesViewModel::now() const { return m_env.clock->now(); }

// Nothing is cached for the summary. The getters compute their value when read, so announcing the
// change is the whole update.
void UpdatesViewModel::updateSummary() { emit summaryChanged(); }

// ---- notice -------------------------------------------------------------

bool UpdatesViewModel::hasNotice() const { return center().restoreNotice().has_value(); }

QString UpdatesViewModel::noticeText() const
{
    return center().restoreNotice() ? center().restoreNotice()->text : QString();
}

// False for a failed notice and also for none at all; hasNotice tells the two apart.
bool UpdatesViewModel::noticeOk() const { return center().restoreNotice() && center().restoreNotice()->ok; }

bool UpdatesViewModel::isNoticeDismissalWaiting() const { return m_noticeDismissal->isActive(); }

// Starts the wait anew for the current notice. Remembering which notice it belongs to lets the
// timeout recognise one that has been replaced in the meantime.
void UpdatesViewModel::restartNoticeDismissal()
{
    // Stopped first in any case, so that time left from an earlier notice cannot remove a failed
    // or hovered one.
    m_noticeDismissal->stop();
    m_noticeTimed = center().restoreNoticeVariant();
    // A failed notice stays until "OK"; a hovered one waits for the pointer.
    if (noticeOk() && !m_noticeHovered)
        m_noticeDismissal->start();
}

void UpdatesViewModel::dismissNotice() { m_env.center->clearRestoreNotice(); }

void UpdatesViewModel::setNoticeHovered(bool hovered)
{
    // A repeated report of the same state must not restart the wait.
    if (m_noticeHovered == hovered)
        return;
    m_noticeHovered = hovered;
    if (hovered) {
        m_noticeDismissal->stop();
    } else if (noticeOk()) {
        // After the pointer leaves, the full interval runs again, not the rest of the old one. The
        // notice is recorded afresh, since the timeout clears only the one noted here.
        m_noticeTimed = center().restoreNoticeVariant();
        m_noticeDismissal->start();
    }
}

// ---- settings -----------------------------------------------------------

QString UpdatesViewModel::arrangement() const { return m_settings.arrangement(); }
QString UpdatesViewModel::kindFilter() const { return m_settings.kindFilter(); }
bool UpdatesViewModel::showsManaged() const { return m_settings.showsManaged(); }
bool UpdatesViewModel::showsUnconfirmed() const { return m_settings.showsUnconfirmed(); }
bool UpdatesViewModel::showsUpToDate() const { return m_settings.showsUpToDate(); }
bool UpdatesViewModel::showsUnknown() const { return m_settings.showsUnknown(); }
// The setters emit nothing themselves. settingsChanged comes from the handler of
// Defaults::changed, so a setting changed elsewhere takes the same way to the screen.
void UpdatesViewModel::setArrangement(const QString &arrangement) { m_settings.setArrangement(arrangement); }
void UpdatesViewModel::setKindFilter(const QString &filter) { m_settings.setKindFilter(filter); }
void UpdatesViewModel::toggleGroup(const QString &group) { m_settings.toggleGroup(group); }

QString UpdatesViewModel::groupAccessibleName(const QString &title, int count, bool isOpen) const
{
    return UpdatesTexts::collapsibleAccessibleName(title, count, isOpen);
}

// ---- sections -----------------------------------------------------------

QVariantList UpdatesViewModel::kindEntries() const { return m_sections.kindEntries(); }
bool UpdatesViewModel::filterHidesAll() const { return m_sections.filterHidesAll(); }
QList<UpdateInfo> UpdatesViewModel::filteredAvailable() const { return m_sections.filteredAvailable(); }
int UpdatesViewModel::count(const QString &kind) const { return m_sections.count(kind); }
UpdateRowsModel *UpdatesViewModel::kindRows(const QString &kind) const { return m_sections.kindRows(kind); }
QVariantList UpdatesViewModel::kindCards() const { return m_sections.kindCards(); }

QString UpdatesViewModel::availableHeader() const { return UpdatesTexts::availableHeader(availableCount()); }

// Counts the rows of the model, not the center's list, so the number in the title matches the rows
// below it.
QString UpdatesViewModel::recentTitle() const { return UpdatesTexts::recentTitle(recent()->count()); }

QString UpdatesViewModel::unknownFooter() const
{
    // Held in a local list so that both iterators below belong to the same container. A single
    // failed source is enough for the longer footer.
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

// The order matters: layoutList reads the rows that rebuild has just prepared, and whoever answers
// the signal must find rows and entries both up to date.
void UpdatesViewModel::updateSections()
{
    m_sections.rebuild();
    layoutList();
    emit sectionsChanged();
}

// No new layout and no sectionsChanged here: the entries point to their model and row id, so a
// change of state within a row leaves the order of the list alone.
void UpdatesViewModel::updateStates() { m_sections.updateStates(); }

// Same order as in updateSections, limited to the recent rows. It takes the current time as an
// argument, which is why the ticker calls it too.
void UpdatesViewModel::updateRecent()
{
    m_sections.updateRecent(now());
    layoutList();
    emit sectionsChanged();
}

// Builds the complete list anew on each call, in screen order: recent, available, skipped, then
// the groups that can be folded. Keys carry the section as a prefix, so an id that occurs in two
// sections still gives two different keys.
void UpdatesViewModel::layoutList()
{
    // The column of the screen, entry by entry: a section's first entry
    // keeps the column's spacing above it, a card's rows and footer the
    // card's own; a card is its rows, from its first to its last.
    using Entry = UpdatesListModel::Entry;
    QList<Entry> entries;
    // For entries that are not rows, such as titles, headers and footers, hence no model and no
    // row id. The values are taken by copy; the five fixed ones are written last and win over an
    // extra value of the same name.
    const auto entry = [&](const QString &key, const QString &kind, const QString &section, const QString &card,
                           const QString &gap, QVariantMap values = {}) {
        values.insert(QStringLiteral("key"), key);
        values.insert(QStringLiteral("entry"), kind);
        values.insert(QStringLiteral("section"), section);
        values.insert(QStringLiteral("card"), card);
        values.insert(QStringLiteral("gap"), gap);
        entries.append(Entry{key, values, nullptr, {}});
    };
    // Adds one entry for each row of a model. Only the first takes the given gap: three rows with
    // "inner" get "inner", "none", "none". A single row is first and last at once.
    const auto rows = [&](UpdateRowsModel *model, const QString &prefix, const QString &section, const QString &rowKind,
                          const QString &card, const QString &firstGap) {
        const QList<QVariantMap> &list = model->rows();
        for (int i = 0; i < list.size(); ++i) {
            const QString id = list.at(i).value(QStringLiteral("id")).toString();
            QVariantMap values{{"key", prefix + id},
                               {"entry", QStringLiteral("row")},
                               {"section", section},
                               {"rowKind", rowKind},
                               {"card", card},
                               {"first", i == 0},
                               {"last", i == list.size() - 1},
                               {"gap", i == 0 ? firstGap : QStringLiteral("none")}};
            // Passes the model and the id along instead of the row's content, so the entry refers
            // to the row and does not freeze its values.
            entries.append(Entry{prefix + id, values, model, id});
        }
    };
    const QString sectionGap = QStringLiteral("section");
    const QString inner = QStringLiteral("inner");

    // An empty section adds neither title nor rows, so no bare card remains.
    if (recent()->count() > 0) {
        entry(QStringLiteral("recent:title"), QStringLiteral("cardTitle"), QStringLiteral("recent"),
              QStringLiteral("recentCard"), sectionGap, {{"title", recentTitle()}});
        rows(recent(), QStringLiteral("recent:"), QStringLiteral("recent"), QStringLiteral("recent"),
             QStringLiteral("recentCard"), inner);
    }
    // Asks for the full count, not the filtered one: if the filter hides all updates, the header
    // has to stay.
    if (availableCount() > 0) {
        entry(QStringLiteral("available:header"), QStringLiteral("availableHeader"), QStringLiteral("available"),
              QString(), sectionGap);
        // The header shows the hint when the kind filter hides every update.
        if (!filterHidesAll() && arrangement() != QLatin1String("byKind")) {
            // This card has no title entry, so its first row carries the section gap itself. An
            // arrangement other than "byKind" ends up here, unknown values included.
            rows(available(), QStringLiteral("available:"), QStringLiteral("available"), QStringLiteral("available"),
                 QStringLiteral("byNameCard"), sectionGap);
        } else if (!filterHidesAll()) {
            for (const QVariant &cardValue : kindCards()) {
                const QVariantMap card = cardValue.toMap();
                const QString kind = card.value(QStringLiteral("kind")).toString();
                const QString name = QStringLiteral("kindCard_") + kind;
                // For a kind x the title gets the key "kind:x:title", and each row "kind:x:"
                // followed by its id. Title and rows share the card name, which ties them together
                // as one card.
                entry(QStringLiteral("kind:%1:title").arg(kind), QStringLiteral("cardTitle"), QStringLiteral("available"),
                      name, sectionGap,
                      {{"title", card.value(QStringLiteral("title"))},
                       {"text", card.value(QStringLiteral("explanation"))},
                       {"group", kind}});
                rows(kindRows(kind), QStringLiteral("kind:%1:").arg(kind), QStringLiteral("available"),
                     QStringLiteral("available"), name, inner);
            }
        }
    }
    if (skipped()->count() > 0) {
        entry(QStringLiteral("skipped:title"), QStringLiteral("cardTitle"), QStringLiteral("skipped"),
              QStringLiteral("skippedCard"), sectionGap);
        rows(skipped(), QStringLiteral("skipped:"), QStringLiteral("skipped"), QStringLiteral("compact"),
             QStringLiteral("skippedCard"), inner);
        // The footer entry names only its place. Its text is not part of the values, and the same
        // holds for the title above.
        entry(QStringLiteral("skipped:footer"), QStringLiteral("footer"), QStringLiteral("skipped"),
              QStringLiteral("skippedCard"), inner);
    }
    // One line for each foldable group, in screen order. The group name also forms the keys, the
    // section and the card name, so renaming it changes all of these.
    const struct
    {
        const char *group;
        UpdateRowsModel *model;
        bool open;
    } groups[] = {{"managed", managed(), showsManaged()},
                  {"unconfirmed", unconfirmed(), showsUnconfirmed()},
                  {"upToDate", upToDate(), showsUpToDate()},
                  {"unknown", unknown(), showsUnknown()}};
    for (const auto &g : groups) {
        if (g.model->count() == 0)
            continue;
        const QString group = QString::fromLatin1(g.group);
        const QString card = group + QStringLiteral("Group");
        // The header carries the count even when closed, as the rows are not there to show it.
        entry(QStringLiteral("group:") + group, QStringLiteral("groupHeader"), group, card, sectionGap,
              {{"group", group}, {"count", g.model->count()}, {"isOpen", g.open}});
        // A closed group keeps its header, since that is where it is opened again.
        if (!g.open)
            continue;
        rows(g.model, group + QLatin1Char(':'), group, QStringLiteral("compact"), card, inner);
        // The group of current apps is the one without a footer.
        if (group != QLatin1String("upToDate"))
            entry(group + QStringLiteral(":footer"), QStringLiteral("footer"), group, card, inner);
    }
    // Handed over once at the end, so the list model never receives a half-built column.
    m_list->setEntries(entries);
}

// ---- lifecycle ----------------------------------------------------------

void UpdatesViewModel::appear(LayoutModel *layout, double gridWidth, bool compact)
{
    if (layout) {
        layout->setDetailWidth(detailWidth(gridWidth, compact));
        // On a move to another layout the old one must let go first, or it would go on holding its
        // window to this screen's width.
        if (m_layout && m_layout != layout)
            m_layout->releaseScreenMinimumWidth(this);
        m_layout = layout;
        layout->setScreenMinimumWidth(minimumWidth(UpdateGrid::buttonWidth(), m_settings.showsUninstall(), compact), this);
    }
    m_env.center->requestNotificationPermissionIfNeeded();
    // A full check starts by itself only if there are no results and none is running. Otherwise,
    // also during a running check, the center is asked just to look at changed apps.
    if (center().results().isEmpty() && !center().isChecking())
        m_env.center->check();
    else
        m_env.center->refreshChangedApps();
}

// The permission is granted in the system settings, outside this application, so it is read again
// on return. The new value is stored before the signal, because showsAccessibilityHint reads it.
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

// Empty both when there is no reason and when there is no accessibility object at all.
QString UpdatesViewModel::accessibilityUnavailable() const
{
    return m_env.accessibility ? m_env.accessibility->unavailableReason().value_or(QString()) : QString();
}

// Does not wait for an answer; becameActive picks up the outcome later.
void UpdatesViewModel::requestAccessibility()
{
    if (m_env.accessibility)
        m_env.accessibility->requestTrust();
}

// ---- rows -----------------------------------------------------------------

std::optional<UpdateInfo> UpdatesViewModel::findAnywhere(const QString &url) const
{
    return find(center().results(), url);
}

// Recent updates are matched by their own id, not by the address of the app.
std::optional<RecentUpdate> UpdatesViewModel::findRecent(const QString &id) const
{
    for (const RecentUpdate &r : center().recentUpdates()) {
        if (r.id() == id)
            return r;
    }
    return std::nullopt;
}

// Looks only among the available updates, so a skipped or current app cannot be started from an
// old row. Just the install action may ask first, if the setting says so; other actions, and a
// record without one, go straight to the center.
void UpdatesViewModel::start(const QString &url)
{
    const std::optional<UpdateInfo> info = find(m_sections.availableList(), url);
    if (!info)
        return;
    const std::optional<UpdateInfo::Action> action = info->action();
    if (action && action->kind == UpdateInfo::ActionKind::install && PrefKey::asks(PrefKey::asksBeforeUpdate, *m_env.defaults)) {
        m_confirmations->confirm(*info);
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

// After the reset this is an ordinary start, so the confirmation may appear again.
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
    if (url.isEmpty() || !m_env.launcher)
        return;
    const AppLauncher::Result started = m_env.launcher->openApplication(url);
    if (started.ok())
        return;
    // An app that does not start says why, in the notice every opening uses.
    QString name = QFileInfo(url).completeBaseName();
    if (const auto info = findAnywhere(url))
        name = info->app.name;
    // Checked last, so the name from a recent update replaces the one from the results if both
    // know the address.
    for (const RecentUpdate &r : center().recentUpdates()) {
        if (r.url == url)
            name = r.name;
    }
    Workspace::reportFailure(Workspace::notOpened(DisplayText::oneLine(name), started.error));
}

void UpdatesViewModel::openAddress(const QString &address)
{
    m_env.center->openAddress(QUrl(address));
}

// Works out the button again from the current record and state instead of trusting what the view
// has drawn. If an update has been loaded since, a press restarts the app even though the row
// still showed another button.
void UpdatesViewModel::trailingAction(const QString &section, const QString &url)
{
    const std::optional<UpdateInfo> info = findAnywhere(url);
    if (!info)
        return;
    const QString kind = UpdatesRows::compactRow(*info, section, center().state(url), m_env.processorName, false,
                                                 false)
                             .value(QStringLiteral("trailingKind"))
                             .toString();
    // The names must match those that compactRow writes. A kind not listed here, such as "none",
    // does nothing.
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
    // A copy, because dismissing changes the center's list while this loop is still running over
    // it.
    const QList<RecentUpdate> all = center().recentUpdates();
    for (const RecentUpdate &r : all) {
        // Its backup is being copied back: dismissing would delete it under the restore.
        if (!center().restoring().contains(r.bundleID))
            m_env.center->dismissRecent(r, false);
    }
    m_env.center->saveHistory();
}

// Asks before the previous version is put back. An id that is no longer in the list opens no
// dialog.
void UpdatesViewModel::askRestore(const QString &id)
{
    const std::optional<RecentUpdate> r = findRecent(id);
    if (!r)
        return;
    // Update confirmations use the same dialog slot, so a waiting one gives way before this
    // question takes its place.
    m_confirmations->yieldSlot();
    // The wording comes from the columns of the visible row, so the dialog speaks of the same
    // version as the row.
    const RecentRowColumns columns = recent()->row(id).value(QStringLiteral("columns")).value<RecentRowColumns>();
    // An empty text means the row names no version, and that is passed on as none instead of as an
    // empty name.
    const std::optional<QString> named =
        columns.restoreVersion.isEmpty() ? std::nullopt : std::optional<QString>(columns.restoreVersion);
    // Record and version are captured by value: the entry may be gone from the list by the time
    // the user agrees.
    m_dialog->confirm(columns.restoreConfirmation(),
                      [this, record = *r, named] { m_env.center->restorePrevious(record, {}, named); });
}

void UpdatesViewModel::askTrash(const QString &id)
{
    const std::optional<RecentUpdate> r = findRecent(id);
    if (!r)
        return;
    // Same steps as in askRestore: free the slot, take the texts from the row, and hold the record
    // by copy until the answer.
    m_confirmations->yieldSlot();
    const RecentRowColumns columns = recent()->row(id).value(QStringLiteral("columns")).value<RecentRowColumns>();
    m_dialog->confirm(columns.trashConfirmation(), [this, record = *r] { m_env.center->trashDownloads(record); });
}

void UpdatesViewModel::requestUninstall(const QString &url)
{
    // Without a library the request is dropped without a message.
    if (m_env.library)
        UninstallShortcut::request(*m_env.library, *m_env.center, url);
}

// ---- dialogs ------------------------------------------------------------

QString UpdatesViewModel::confirming() const { return m_confirmations->confirming(); }
QString UpdatesViewModel::overriding() const { return m_confirmations->overriding(); }
QString UpdatesViewModel::confirmTitle() const { return m_confirmations->confirmTitle(); }
QString UpdatesViewModel::confirmMessage() const { return m_confirmations->confirmMessage(); }
QString UpdatesViewModel::overrideTitle() const { return m_confirmations->overrideTitle(); }
QString UpdatesViewModel::overrideMessage() const { return m_confirmations->overrideMessage(); }

// Searches the full results, not just the available updates as start does.
void UpdatesViewModel::askOverride(const QString &url)
{
    if (const auto info = findAnywhere(url))
        m_confirmations->askOverride(*info);
}

#include "moc_UpdatesViewModel.cpp"
