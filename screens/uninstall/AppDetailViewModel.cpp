/*
 * Drives one application's pane through its phases. setApp() enters through takeOutcome(), which
 * picks a waiting result, running work, a stored report or a new search; show() then lists what
 * was found and moves to ready. From there a removal passes the running check and, unless skipped,
 * the confirmation before remove() hands it to the flows, whose finished signal leads back into
 * takeOutcome(). A generation counter, the current phase and the app list of the last search
 * decide whether a late answer still counts. Library and flows have to be set before the
 * application, which is then kept for the pane's lifetime.
 */
#include "AppDetailViewModel.h"

#include "AppDetailFlows.h"
#include "AppDetailTexts.h"
#include "AppLibrary.h"
#include "Defaults.h"
#include "DialogRequest.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "LeftoverSelection.h"
#include "Paths.h"
#include "Remover.h"
#include "Reveal.h"
#include "RunningCopies.h"
#include "Workspace.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QMetaEnum>
#include <QUrl>

namespace {

// Turns failed entries into maps with the keys "name" and "message", the form in which QML can
// read them. Shared by failures() and restoreFailures(), so both result lists have the same row
// shape.
QVariantList failureRows(const QList<FailedLeftover> &failed)
{
    QVariantList out;
    for (const FailedLeftover &f : failed) {
        out << QVariantMap{{QStringLiteral("name"), AppDetailTexts::failureName(f.item)},
                           {QStringLiteral("message"), f.message}};
    }
    return out;
}

} // namespace

// Starts with the shared flows and their library, so a pane created from QML needs no wiring. The
// dialog slot is a child of the pane and goes with it.
AppDetailViewModel::AppDetailViewModel(QObject *parent)
    : QObject(parent)
    , m_flows(&AppDetailFlows::shared())
    , m_dialog(new DialogSlot(this))
{
    setLibrary(m_flows->library());
    connect(m_flows, &AppDetailFlows::finished, this, &AppDetailViewModel::flowsFinished);
    // Other settings are ignored here; the removal mode alone changes the remove button's text and
    // isPermanent, which are both notified by modeChanged.
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == PrefKey::removalMode)
            emit modeChanged();
    });
}

AppDetailViewModel::~AppDetailViewModel() = default;

// Replaces the library whose rescans the pane follows. It starts no search itself: the list on
// screen is compared with the new library's apps at its next appsChanged.
void AppDetailViewModel::setLibrary(AppLibrary *library)
{
    // Without this, rescans of the replaced library would go on calling followLibrary().
    if (m_library)
        disconnect(m_library, nullptr, this, nullptr);
    m_library = library;
    if (m_library)
        connect(m_library, &AppLibrary::appsChanged, this, &AppDetailViewModel::followLibrary);
}

// A library that is already set stays; the one of the new flows is taken only when there is none.
// To use another library as well, call setLibrary() explicitly.
void AppDetailViewModel::setFlows(AppDetailFlows *flows)
{
    disconnect(m_flows, nullptr, this, nullptr);
    m_flows = flows;
    connect(m_flows, &AppDetailFlows::finished, this, &AppDetailViewModel::flowsFinished);
    if (!m_library)
        setLibrary(flows->library());
}

// The QML way in: looks the path up in the library and passes the record to setApp(). A path the
// library doesn't know changes nothing, so it can be set again later.
void AppDetailViewModel::setAppURL(const QString &url)
{
    if (m_app || !m_library)
        return;
    if (const auto app = m_library->app(url))
        setApp(*app);
}

// Accepts the first application only; a second call returns at once. Since m_app is never emptied
// again, the methods that run after this point may dereference it.
void AppDetailViewModel::setApp(const InstalledApp &app)
{
    if (m_app)
        return;
    m_app = app;
    // The header is announced before the phase, so name and badges are there while a search still
    // runs.
    emit appChanged();
    takeOutcome(false);
}

// Decides what the pane shows, in a fixed order: a result of the flows, then work still running,
// then the library's stored report, then a new search. setApp() passes false, flowsFinished()
// passes true, so a question comes up unprompted only in a pane that was watching the removal.
void AppDetailViewModel::takeOutcome(bool asksAgain)
{
    const QString url = m_app->url;
    if (const auto outcome = m_flows->takeOutcome(url)) {
        if (const auto *removal = std::get_if<RemovalReport>(&*outcome)) {
            m_report = *removal;
            m_restore.reset();
            setPhase(Phase::finished);
        } else if (const auto *restore = std::get_if<RestoreReport>(&*outcome)) {
            m_restore = *restore;
            setPhase(Phase::restored);
        } else {
            // The files changed since they were shown: nothing was removed.
            // The list shows what lies there now, and the question is asked
            // again about that (also when asking is off: the user agreed to
            // something else).
            show(std::get<AppDetailFlows::Changed>(*outcome).now, true);
            // If none of the ticked entries exists any more there is nothing to ask about, and the
            // refreshed list just stays on screen.
            if (asksAgain && !selectedItems().isEmpty())
                confirmRemoval();
        }
        return;
    }
    // Work that still runs for the app: its phase, and its result when it
    // ends; never a second search that offers the same items again.
    if (const auto running = m_flows->running(url)) {
        // A pane opened in the middle of the work didn't choose the mode itself; progressText()
        // needs it to word the removal line.
        m_runningMode = running->mode;
        // undo() keeps m_report while it restores, so a pane that joins a running restore takes
        // over the same report.
        if (running->kind == AppDetailFlows::Kind::restoring)
            m_report = running->report;
        setPhase(running->kind == AppDetailFlows::Kind::removing ? Phase::removing : Phase::restoring);
        return;
    }
    if (m_library && m_library->removals().contains(url)) {
        m_report = m_library->removals().value(url);
        setPhase(Phase::finished);
        return;
    }
    search();
}

// The signal comes for every application the flows handle, so other paths are dropped. In a phase
// other than removing or restoring this pane waits for nothing, and the result isn't fetched.
void AppDetailViewModel::flowsFinished(const QString &url)
{
    if (!m_app || url != m_app->url)
        return;
    if (m_phase == Phase::removing || m_phase == Phase::restoring)
        takeOutcome(true);
}

void AppDetailViewModel::setLayout(LayoutModel *layout)
{
    if (m_layout == layout)
        return;
    m_layout = layout;
    emit layoutChanged();
    // In other phases the width is left alone; show() writes it once a list is there.
    if (m_phase == Phase::ready)
        writeWidth();
}

// Also emits selectionChanged, because canRemove depends on the phase but is notified by that
// signal. It emits even when the phase stays the same: a refresh goes from ready to ready, and the
// selection may have changed with it.
void AppDetailViewModel::setPhase(Phase phase)
{
    m_phase = phase;
    emit phaseChanged();
    emit selectionChanged();
}

QString AppDetailViewModel::phaseName() const
{
    return QString::fromLatin1(QMetaEnum::fromType<Phase>().valueToKey(int(m_phase)));
}

// Waiting for the app to quit isn't a phase of its own: the phase stays ready. Both signals are
// needed, phaseChanged for progressText and selectionChanged for canRemove.
void AppDetailViewModel::setQuitting(bool quitting)
{
    if (quitting == m_quitting)
        return;
    m_quitting = quitting;
    emit phaseChanged();
    emit selectionChanged();
}

QString AppDetailViewModel::progressText() const
{
    // Comes before the switch because the phase is still ready during the wait and would give an
    // empty text.
    if (m_quitting && m_app)
        return AppDetailTexts::quitting(*m_app);
    switch (m_phase) {
    case Phase::searching:
        return AppDetailTexts::searching();
    case Phase::removing:
        return AppDetailTexts::removing(m_runningMode);
    case Phase::restoring:
        return AppDetailTexts::restoring();
    default:
        return {};
    }
}

// The header texts are empty until an application is set, so the view can bind to them from the
// start.
QString AppDetailViewModel::appName() const { return m_app ? AppDetailTexts::oneLine(m_app->name) : QString(); }
QString AppDetailViewModel::versionLine() const { return m_app ? AppDetailTexts::versionLine(*m_app) : QString(); }
QString AppDetailViewModel::bundleID() const { return m_app ? AppDetailTexts::oneLine(m_app->bundleID) : QString(); }
QString AppDetailViewModel::bundleIDTooltip() const
{
    return m_app ? AppDetailTexts::bundleIDTooltip(*m_app) : QString();
}

QVariantList AppDetailViewModel::badges() const
{
    QVariantList out;
    if (!m_app)
        return out;
    auto badge = [&](const QString &text, const QString &explanation) {
        out << QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("explanation"), explanation}};
    };
    // A source without a label gets no badge. The last-used badge further down is added for every
    // application.
    if (const QString label = InstalledApp::label(m_app->source); !label.isEmpty())
        badge(label, InstalledApp::explanation(m_app->source));
    if (m_app->bundleID.startsWith(QLatin1String("com.apple.")))
        badge(AppDetailTexts::appleBadge(), AppDetailTexts::appleExplanation());
    badge(AppDetailTexts::lastUsedBadge(*m_app), AppDetailTexts::lastUsedExplanation(*m_app));
    return out;
}

// Walks the list rather than the set, so the result has the list's order and an ID without a
// listed entry doesn't count. confirmRemoval() relies on that stable order when it compares two
// selections.
QList<Leftover> AppDetailViewModel::selectedItems() const
{
    QList<Leftover> out;
    for (const Leftover &l : m_leftovers) {
        if (m_selected.contains(l.id()))
            out << l;
    }
    return out;
}

QVariantList AppDetailViewModel::groups() const
{
    // QMap keeps its keys sorted, so the groups appear in the numeric order of the kinds, whatever
    // order the finder delivered. Within a group the finder's order stays.
    QMap<int, QList<Leftover>> byKind;
    for (const Leftover &l : m_leftovers)
        byKind[int(l.kind)] << l;
    QVariantList out;
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it) {
        const auto kind = Leftover::Kind(it.key());
        qint64 sum = 0;
        QVariantList rows;
        for (const Leftover &l : it.value()) {
            // Negative sizes count as zero so that they can't reduce the group's total: 500, -1
            // and 200 give 700, not 699.
            sum += std::max<qint64>(0, l.size);
            const bool dir = l.isDirectory();
            rows << QVariantMap{
                {QStringLiteral("id"), l.id()},
                {QStringLiteral("path"), l.url},
                {QStringLiteral("name"), AppDetailTexts::displayName(l)},
                {QStringLiteral("detail"), AppDetailTexts::detailLine(l)},
                {QStringLiteral("fullPath"), AppDetailTexts::fullPath(l)},
                {QStringLiteral("reason"), AppDetailTexts::oneLine(l.reason)},
                {QStringLiteral("isBundle"), l.kind == Leftover::Kind::appBundle},
                {QStringLiteral("symbol"), Leftover::symbol(l.kind)},
                {QStringLiteral("requiresAdmin"), l.requiresAdmin},
                {QStringLiteral("confidence"), int(l.confidence)},
                {QStringLiteral("badgeText"), Leftover::label(l.confidence)},
                {QStringLiteral("explanation"), AppDetailTexts::confidenceExplanation(l)},
                {QStringLiteral("sizeText"), l.kind == Leftover::Kind::receipts ? QStringLiteral("–")
                                                                                : AppDetailTexts::size(l.size)},
                {QStringLiteral("isLikely"), l.confidence == Leftover::Confidence::likely},
                {QStringLiteral("revealTitle"), AppDetailTexts::revealTitle(dir)},
                {QStringLiteral("revealTooltip"), AppDetailTexts::revealTooltip(dir)},
                {QStringLiteral("menuRevealTitle"), AppDetailTexts::menuRevealTitle(dir)},
            };
        }
        out << QVariantMap{{QStringLiteral("kind"), int(kind)},
                           {QStringLiteral("title"), Leftover::title(kind)},
                           {QStringLiteral("symbol"), Leftover::symbol(kind)},
                           {QStringLiteral("sizeText"), AppDetailTexts::size(sum)},
                           {QStringLiteral("rows"), rows}};
    }
    return out;
}

QStringList AppDetailViewModel::selectedIDs() const
{
    QStringList out;
    for (const Leftover &l : m_leftovers) {
        if (m_selected.contains(l.id()))
            out << l.id();
    }
    return out;
}

// Gives the three states of the select-all box: with five entries, none ticked is unchecked, three
// is partially checked, five is checked.
int AppDetailViewModel::selectAllState() const
{
    const qsizetype n = selectedItems().size();
    // Has to come before the comparison below: with an empty list 0 equals 0, and the box would
    // show as checked.
    if (n == 0)
        return Qt::Unchecked;
    return n == m_leftovers.size() ? Qt::Checked : Qt::PartiallyChecked;
}

// True when the library holds another application with the same bundle identifier at a different
// path.
bool AppDetailViewModel::showsCopyHint() const
{
    if (!m_app || !m_library)
        return false;
    const auto &apps = m_library->apps();
    return std::any_of(apps.cbegin(), apps.cend(), [this](const InstalledApp &a) {
        return a.bundleID == m_app->bundleID && a.url != m_app->url;
    });
}

bool AppDetailViewModel::showsLikelyHint() const
{
    return std::any_of(m_leftovers.cbegin(), m_leftovers.cend(),
                       [](const Leftover &l) { return l.confidence == Leftover::Confidence::likely; });
}

QString AppDetailViewModel::selectionLine() const
{
    return AppDetailTexts::selectionLine(selectedItems(), int(m_leftovers.size()));
}

QString AppDetailViewModel::adminLine() const { return AppDetailTexts::adminLine(AppDetailTexts::adminCount(selectedItems())); }
QString AppDetailViewModel::removeButtonTitle() const { return AppDetailTexts::removeButton(removalMode()); }

qreal AppDetailViewModel::requiredWidth() const
{
    return AppDetailTexts::requiredWidth(m_leftovers, KitEnvironment::shared().density());
}

qreal AppDetailViewModel::wholeRowsWidth() const
{
    return AppDetailTexts::wholeRowsWidth(m_leftovers, KitEnvironment::shared().density());
}

QVariantMap AppDetailViewModel::columns() const
{
    const AppDetailTexts::Columns c = AppDetailTexts::columns();
    return {{QStringLiteral("action"), c.action}, {QStringLiteral("status"), c.status}, {QStringLiteral("size"), c.size}};
}

// Stays empty when nothing was removed, so a removal in which every entry failed shows no success
// line.
QString AppDetailViewModel::successText() const
{
    return m_report && m_app && !m_report->removed.isEmpty() ? AppDetailTexts::successText(*m_report, *m_app) : QString();
}

// This and the other result getters give false or an empty value while there is no report, so they
// can be bound in every phase.
bool AppDetailViewModel::showsCancelNote() const { return m_report && m_report->cancelledByUser; }
bool AppDetailViewModel::showsUndoNote() const { return m_report && AppDetailTexts::showsUndoNote(*m_report); }
bool AppDetailViewModel::showsTrashButton() const { return m_report && m_report->mode == RemovalMode::trash; }
QVariantList AppDetailViewModel::failures() const
{
    return m_report ? failureRows(AppDetailTexts::listedFailures(*m_report)) : QVariantList();
}
bool AppDetailViewModel::canRestore() const { return m_report && m_report->canRestore(); }
QString AppDetailViewModel::finishTitle() const { return m_report ? AppDetailTexts::finishTitle(*m_report) : QString(); }
QString AppDetailViewModel::finishHint() const { return m_report ? AppDetailTexts::finishHint(*m_report) : QString(); }
QString AppDetailViewModel::finishTooltip() const
{
    return m_report ? AppDetailTexts::finishTooltip(*m_report) : QString();
}
QString AppDetailViewModel::restoreSuccessText() const
{
    return m_restore && m_app ? AppDetailTexts::restoreSuccess(*m_restore, m_app->name) : QString();
}
bool AppDetailViewModel::restoreCancelled() const { return m_restore && m_restore->cancelledByUser; }
// Lists every failure of the restore, while failures() first drops those that the cancel note
// already tells.
QVariantList AppDetailViewModel::restoreFailures() const
{
    return m_restore ? failureRows(m_restore->failed) : QVariantList();
}

RemovalMode AppDetailViewModel::removalMode() { return Prefs::removalMode(Defaults::shared()); }

// Starts afresh: both reports are dropped, and the ticks come from the preselection when the
// answer arrives. Also the way back to the list after finish() and restoredDone().
void AppDetailViewModel::search()
{
    if (!m_app)
        return;
    m_report.reset();
    m_restore.reset();
    setPhase(Phase::searching);
    // Each search takes the next number and so outdates the ones before it: if search 1 answers
    // after search 2 has started, 1 no longer equals the counter and its result is dropped.
    const quint64 generation = ++m_searchGeneration;
    using Found = AppDetailFlows::Found;
    auto *watcher = new QFutureWatcher<Found>(this);
    // Connected before setFuture() so that a future which finishes early isn't missed. With the
    // pane as parent and context, a destroyed pane gets no callback.
    connect(watcher, &QFutureWatcher<Found>::finished, this, [this, watcher, generation] {
        // The deletion waits for the event loop, so the result can still be read below.
        watcher->deleteLater();
        if (generation != m_searchGeneration || m_phase != Phase::searching)
            return;
        show(watcher->result(), false);
        // The library may have changed while the search ran, when followLibrary() ignored its
        // signal; this catches up.
        followLibrary();
    });
    // Records the apps this search is given, so that later rescans are compared with them.
    m_foundAmong = appsForFinder();
    watcher->setFuture(m_flows->find(*m_app, m_library ? m_library->apps() : QList<InstalledApp>{}));
}

QList<InstalledApp> AppDetailViewModel::appsForFinder() const
{
    QList<InstalledApp> apps = m_library ? m_library->apps() : QList<InstalledApp>{};
    // Without this a size that is merely filled in or updated would look like a change of the apps
    // and start a needless search.
    for (InstalledApp &a : apps)
        a.size.reset();
    return apps;
}

void AppDetailViewModel::followLibrary()
{
    // Only a list on screen follows: a removal asks the finder again at its
    // step, and a running search is checked when it answers.
    if (m_phase != Phase::ready || !m_app || appsForFinder() == m_foundAmong)
        return;
    const quint64 generation = ++m_searchGeneration;
    // Set before the answer is there, so a further signal with the same apps doesn't start the
    // same search twice.
    m_foundAmong = appsForFinder();
    using Found = AppDetailFlows::Found;
    auto *watcher = new QFutureWatcher<Found>(this);
    connect(watcher, &QFutureWatcher<Found>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // A removal that began meanwhile has left the ready phase; its list mustn't be replaced
        // under it.
        if (generation != m_searchGeneration || m_phase != Phase::ready)
            return;
        show(watcher->result(), true);
        // Looks once more for a change during this search. The repetition ends as soon as the apps
        // equal those the list was found among.
        followLibrary();
    });
    watcher->setFuture(m_flows->find(*m_app, m_library ? m_library->apps() : QList<InstalledApp>{}));
}

// The one place that replaces the list, used by a search, a library change and a removal that
// found changed files. It updates the bundle stamp together with the entries, because remove()
// hands both to the flows as what the user saw.
void AppDetailViewModel::show(const AppDetailFlows::Found &found, bool keepsChoices)
{
    // A bundle read anew (another one took its place) shows as it is now.
    InstalledApp app = found.app;
    // The path is the key for the flows and the library, so it stays as the pane knows it. With
    // the size kept as well, the comparison below reacts to the remaining fields only.
    app.url = m_app->url;
    app.size = m_app->size;
    if (!(app == *m_app)) {
        m_app = app;
        emit appChanged();
    }
    // The old IDs and ticks have to be saved before the list and the selection are overwritten.
    QSet<QString> before;
    for (const Leftover &l : std::as_const(m_leftovers))
        before.insert(l.id());
    const QSet<QString> chosen = m_selected;
    m_leftovers = found.leftovers;
    m_bundle = found.bundle;
    m_selected = LeftoverSelection::preselected(m_leftovers, LeftoverSelection::preselectsLikely());
    if (keepsChoices) {
        // What the user ticked or unticked stays so; only new entries take
        // the preselection.
        for (const Leftover &l : std::as_const(m_leftovers)) {
            // Example: A and B were listed with A ticked, and now A, B and C are found with B and
            // C preselected. A is ticked again, B is unticked, and C as a new entry keeps its
            // preselection: the result is A and C.
            if (before.contains(l.id())) {
                if (chosen.contains(l.id()))
                    m_selected.insert(l.id());
                else
                    m_selected.remove(l.id());
            }
        }
    }
    // The rows are announced first; setPhase() then sends selectionChanged, so the ticks are read
    // against the new list.
    emit leftoversChanged();
    setPhase(Phase::ready);
    writeWidth();
}

void AppDetailViewModel::writeWidth()
{
    if (m_layout)
        m_layout->setDetailWidth(requiredWidth());
}

// Returns null for an unknown ID. The pointer leads into m_leftovers and is valid only until
// show() replaces the list, so don't keep it.
const Leftover *AppDetailViewModel::leftover(const QString &id) const
{
    for (const Leftover &l : m_leftovers) {
        if (l.id() == id)
            return &l;
    }
    return nullptr;
}

void AppDetailViewModel::setSelected(const QString &id, bool on)
{
    // Outside ready the selection is frozen. Unknown IDs and a tick that already has the wanted
    // state cause no signal.
    if (m_phase != Phase::ready || !leftover(id) || m_selected.contains(id) == on)
        return;
    if (on)
        m_selected.insert(id);
    else
        m_selected.remove(id);
    emit selectionChanged();
}

// For an unknown ID this asks to tick it, which setSelected() refuses.
void AppDetailViewModel::toggle(const QString &id) { setSelected(id, !m_selected.contains(id)); }

void AppDetailViewModel::setAllSelected(bool on)
{
    if (m_phase != Phase::ready)
        return;
    m_selected.clear();
    if (on) {
        for (const Leftover &l : m_leftovers)
            m_selected.insert(l.id());
    }
    emit selectionChanged();
}

// The running check comes before the confirmation, so the user isn't asked to confirm a removal
// that an open app would hold up.
void AppDetailViewModel::removeClicked()
{
    if (!canRemove())
        return;
    if (!RunningCopies::of(*m_app).isEmpty()) {
        askToQuit();
        return;
    }
    requestRemoval();
}

// Reached from the button and again after a successful quit, so the phase is checked anew.
void AppDetailViewModel::requestRemoval()
{
    if (m_phase != Phase::ready || !m_app)
        return;
    // The question is skipped only if asking is off and the entries go to the Trash. A permanent
    // removal is confirmed whatever the setting says.
    if (!PrefKey::asks(PrefKey::asksBeforeUninstall) && removalMode() == RemovalMode::trash) {
        remove();
        return;
    }
    confirmRemoval();
}

void AppDetailViewModel::confirmRemoval()
{
    const QList<Leftover> shown = selectedItems();
    const RemovalMode mode = removalMode();
    DialogRequest::Content content;
    content.title = AppDetailTexts::confirmTitle(*m_app, shown);
    content.message = AppDetailTexts::confirmMessage(*m_app, shown, mode);
    // The two indices below refer to this order: 0 removes, 1 cancels. Button 0 is marked
    // destructive for a permanent removal, and -1 marks none.
    content.buttons = {AppDetailTexts::removeButton(mode), AppDetailTexts::cancel()};
    content.cancelIndex = 1;
    content.destructiveIndex = mode == RemovalMode::permanent ? 0 : -1;
    m_dialog->confirm(content, [this, shown, mode] {
        if (m_phase != Phase::ready)
            return;
        // The answer covers only what the message told: a selection or mode
        // that changed meanwhile (a refresh, the settings window) is asked
        // about again.
        if (selectedItems() != shown || removalMode() != mode) {
            confirmRemoval();
            return;
        }
        remove();
    });
}

void AppDetailViewModel::askToQuit()
{
    DialogRequest::Content content;
    content.title = AppDetailTexts::stillOpenTitle(*m_app);
    content.message = AppDetailTexts::stillOpenMessage();
    content.buttons = {AppDetailTexts::quitAndContinue(), AppDetailTexts::cancel()};
    content.cancelIndex = 1;
    m_dialog->confirm(content, [this] {
        // Up to ten seconds: the pane says that it waits, and nothing can
        // be asked twice meanwhile.
        setQuitting(true);
        // The wait ends before anything else happens, since canRemove is false during it. Success
        // goes through requestRemoval() and not straight to remove(), so the confirmation still
        // follows; failure leaves the list as it was.
        m_flows->quit(*m_app, this, [this](bool ended) {
            setQuitting(false);
            if (ended)
                requestRemoval();
            else
                m_dialog->alert(AppDetailTexts::quitFailedTitle(*m_app), AppDetailTexts::quitFailedMessage());
        });
    });
}

void AppDetailViewModel::remove()
{
    if (m_phase != Phase::ready || !m_app)
        return;
    // Checked again because the app may have been opened while the dialog was on screen. The user
    // then goes through the quit request and, unless it is skipped, the confirmation once more.
    if (!RunningCopies::of(*m_app).isEmpty()) {
        askToQuit();
        return;
    }
    const QList<Leftover> items = selectedItems();
    if (items.isEmpty())
        return;
    // Kept for the progress line, so a change of the setting during the work doesn't reword it.
    m_runningMode = removalMode();
    // The whole list and bundle stamp as shown, not just the ticked entries. If the files no
    // longer match, takeOutcome() receives the current state instead of a report.
    const AppDetailFlows::Found shown{*m_app, m_bundle, m_leftovers};
    // If the flows don't take the job, the pane stays ready with its list and ticks unchanged.
    if (!m_flows->remove(*m_app, shown, items, m_runningMode, m_library ? m_library->apps() : QList<InstalledApp>{}))
        return;
    // What the step finds changed is listed among these apps.
    m_foundAmong = appsForFinder();
    setPhase(Phase::removing);
}

// Works from the finished phase and only with a report that can be restored. If the flows refuse,
// the result stays on screen; otherwise flowsFinished() brings the outcome.
void AppDetailViewModel::undo()
{
    if (m_phase != Phase::finished || !m_report || !m_report->canRestore())
        return;
    if (!m_flows->restore(*m_app, *m_report))
        return;
    setPhase(Phase::restoring);
}

// Closes the case: the log is deleted and the library is told. If the application itself was
// removed the owner drops the pane; if only other entries went, a new search lists what is still
// there.
void AppDetailViewModel::finish()
{
    if (m_phase != Phase::finished || !m_report)
        return;
    const bool bundle = m_report->removedBundle();
    Remover::deleteLog(*m_app);
    if (m_library)
        m_library->finish(*m_app);
    if (bundle)
        emit closeRequested();
    else
        search();
}

void AppDetailViewModel::restoredDone()
{
    if (m_phase != Phase::restored)
        return;
    // What a partial restore left in the Trash is still a removal of its
    // own: show it, with its undo, before listing the app again.
    if (m_library && m_library->removals().contains(m_app->url)) {
        m_report = m_library->removals().value(m_app->url);
        m_restore.reset();
        setPhase(Phase::finished);
        return;
    }
    // No removal is stored for the application any more, so it is listed anew; search() also
    // clears the reports.
    search();
}

// The desktop opener runs what it is given: only our own regular log file is
// handed to it, never a link or anything else that took its place; the Trash
// goes through Reveal (a real folder is shown, anything else selected).
void AppDetailViewModel::showLog() const
{
    if (!m_app)
        return;
    const QString log = Remover::logURL(*m_app);
    const QFileInfo info(log);
    // Both checks are needed: isFile() follows links and is also true for a link to a regular
    // file. Without a log file nothing happens.
    if (info.isFile() && !info.isSymLink())
        Workspace::current().openUrl(QUrl::fromLocalFile(log));
}

void AppDetailViewModel::openTrash() const { Reveal::show(Paths::userTrash()); }

void AppDetailViewModel::revealApp() const
{
    if (m_app)
        Workspace::current().reveal({m_app->url});
}

void AppDetailViewModel::reveal(const QString &id) const
{
    if (const Leftover *l = leftover(id))
        Reveal::show(l->url);
}

// Copies the full path as stored, not the shortened form of the row. An unknown ID leaves the
// clipboard as it was.
void AppDetailViewModel::copyPath(const QString &id) const
{
    const Leftover *l = leftover(id);
    if (!l)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(l->url);
}

#include "moc_AppDetailViewModel.cpp"
