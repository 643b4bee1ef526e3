/*
 * Connects the cleanup screen to CleanupCenter. The center's signals refresh the row model or are
 * passed on as this object's own, and the getters then read the center's present state, so little
 * is cached here. Cleaning runs from clean() through ask() and confirmed() to startCleanup(),
 * carrying a plan that is compared with the current one before anything starts. Jumps to a
 * category are chains of delayed steps; each step carries the ticket it began with and stops when
 * m_jumpTicket has moved on. Scrolling in answer to the center's requests waits until appear() has
 * been called.
 */
#include "CleanupViewModel.h"

#include "AppInfo.h"
#include "Async.h"
#include "CleanupCenter.h"
#include "CleanupColumns.h"
#include "CleanupPrefs.h"
#include "Clock.h"
#include "Defaults.h"
#include "Format.h"
#include "FullDiskAccess.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "Preferences.h"
#include "Reveal.h"
#include "SettingsNavigator.h"
#include "ShellActions.h"
#include "Workspace.h"

#include <QGuiApplication>
#include <QKeySequence>

#include <algorithm>
#include <QUrl>

namespace {

// Not owned. Null means that new view models take the shared center.
CleanupCenter *g_center = nullptr;

// The hint about the missing access is only true while the Trash cannot be
// read: granted, or a Trash that reads (as on Linux, which has no such
// permission), and nothing it speaks of is withheld.
bool hasAccess() { return FullDiskAccess::isGranted() || FullDiskAccess::trashReadable(); }

} // namespace

// Affects only view models built afterwards through the constructor without a center; existing
// ones keep theirs. The given center has to outlive each view model that uses it.
void CleanupViewModel::useCenter(CleanupCenter *center) { g_center = center; }

CleanupViewModel::CleanupViewModel(QObject *parent)
    : CleanupViewModel(g_center ? *g_center : CleanupCenter::shared(), parent)
{
}

CleanupViewModel::CleanupViewModel(CleanupCenter &center, QObject *parent)
    : QObject(parent), m_center(center)
{
    // The starting value that applicationActivated() compares with to notice a change of access.
    m_hasFullDiskAccess = hasAccess();
    m_reportTimer = new ClockTimer(m_center.clock(), this);
    m_reportTimer->setSingleShot(true);
    // Keyed on the report it was started for: a newer one keeps its own time.
    connect(m_reportTimer, &ClockTimer::timeout, this, [this] { m_center.clearReport(m_shownReport); });
    // "gerade eben" turns into "vor 6 Minuten" without anything else changing.
    m_sublineTimer = new ClockTimer(m_center.clock(), this);
    m_sublineTimer->setInterval(sublineTickMs);
    connect(m_sublineTimer, &ClockTimer::timeout, this, &CleanupViewModel::sublineChanged);
    m_sublineTimer->start();
    connectCenter();
    // The connections only tell of later changes, so the rows are filled once by hand from what
    // the center already holds.
    refreshRows();
    // A report that is already there counts as shown: it gets its dismiss timer below, but a later
    // reportChanged with the same serial does not emit reportShown for it.
    m_shownReport = m_center.reportSerial();
    restartReportTimer();
    // The cast gives null under a plain QCoreApplication. There is no activation signal then, and
    // access is read at construction only.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationActivated();
        });
    }
}

CleanupViewModel::~CleanupViewModel() { cancelJump(); }

// Sorts the center's signals by what they touch: the rows, the selection, or only the values
// around them. A new signal belongs in the narrowest group that covers it, since refreshRows()
// hands the whole state to the row model again.
void CleanupViewModel::connectCenter()
{
    CleanupCenter *c = &m_center;
    // The loop deduces one type for the whole list, so only signals with the same signature can
    // share it.
    for (auto signal : {&CleanupCenter::itemsChanged, &CleanupCenter::enabledCategoriesChanged,
                        &CleanupCenter::activatingChanged, &CleanupCenter::isScanningChanged,
                        &CleanupCenter::lastScanChanged, &CleanupCenter::showsBlockedChanged}) {
        connect(c, signal, this, &CleanupViewModel::refreshRows);
    }
    connect(c, &CleanupCenter::selectedChanged, this, &CleanupViewModel::refreshSelection);
    connect(c, &CleanupCenter::enabledCategoriesChanged, this, &CleanupViewModel::inactiveChanged);
    // These leave the rows alone. They arrive often during a run, and `changed` is enough for the
    // progress and the flags.
    for (auto signal : {&CleanupCenter::isCleaningChanged, &CleanupCenter::scanningChanged,
                        &CleanupCenter::scannedCountChanged, &CleanupCenter::cleanProgressChanged,
                        &CleanupCenter::justActivatedChanged}) {
        connect(c, signal, this, &CleanupViewModel::changed);
    }
    connect(c, &CleanupCenter::reportChanged, this, &CleanupViewModel::reportArrived);
    // `changed` brings the selection and the subline along, so code that emits it need not emit
    // those two. A slot on either must not emit `changed` in turn, or the signals would go round
    // in a circle.
    connect(this, &CleanupViewModel::changed, this, &CleanupViewModel::selectionChanged);
    connect(this, &CleanupViewModel::changed, this, &CleanupViewModel::sublineChanged);
    // Where things go follows the setting at once: the cards' footers and
    // the bar's second line say it.
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        // Defaults reports each changed key here; the others have no bearing on where findings go.
        if (key != CleanupPrefs::deletesPermanentlyKey)
            return;
        m_rows.refreshExplanations();
        emit selectionChanged();
    }, Qt::QueuedConnection);

    // The reactions of the screen to the model's requests, once it is on screen.
    connect(c, &CleanupCenter::justActivatedChanged, this, [this] {
        // The signal only says that the value changed, which includes its being cleared, hence the
        // second test. While the screen is not showing, the request is passed over.
        if (m_appeared && m_center.justActivated())
            jump(*m_center.justActivated());
    });
    connect(c, &CleanupCenter::revealChanged, this, [this] {
        if (m_appeared && m_center.reveal())
            jump(m_center.reveal()->category);
    });
    connect(c, &CleanupCenter::justDeactivatedChanged, this, [this] {
        if (!m_appeared || !m_center.justDeactivated())
            return;
        cancelJump();
        // Read after cancelJump(), as jump() does, so this scroll belongs to the state after the
        // cancel. If the ticket differs once settleMs is over, something newer has taken its place
        // and the scroll is dropped.
        const quint64 ticket = m_jumpTicket;
        after(settleMs, [this, ticket] {
            if (ticket == m_jumpTicket)
                emit scrollRequested(QStringLiteral("weitere"), 350);
        });
    });
}

// ---- rows and selection ----

QList<CleanupCategory> CleanupViewModel::shownCategories() const
{
    // Categories can be enabled before anything was scanned; without a last scan there is nothing
    // to list for them.
    if (!m_center.lastScan())
        return {};
    // Splits without reordering inside a group: enabled as developer, A, aiTools, B, the result is
    // A, B, developer, aiTools.
    QList<CleanupCategory> everyday, developer;
    for (CleanupCategory c : m_center.enabledCategories())
        (CleanupTexts::isDeveloperArea(c) ? developer : everyday).append(c);
    return everyday + developer;
}

// Collects a full snapshot and lets the row model work out the difference. Everything the rows
// depend on has to go through this input, or a change to it would not show.
void CleanupViewModel::refreshRows()
{
    CleanupRowModel::Input input;
    input.shown = shownCategories();
    // With no category shown, items and ids stay empty and the findings are not fetched.
    if (!input.shown.isEmpty()) {
        input.items = m_center.foundItems();
        input.ids = m_center.foundIds();
        input.hidesBlocked = !m_center.showsBlocked();
    }
    input.heldBack = m_center.heldBack();
    input.activating = m_center.activating();
    input.isScanning = m_center.isScanning();
    input.selected = m_center.selected();
    for (CleanupCategory c : input.shown) {
        if (m_center.hasTwins(c))
            input.twins.insert(c);
    }
    // Before the signal, so that whoever reads the rows in answer to `changed` finds the new ones.
    m_rows.update(input);
    emit changed();
}

// toggle() and setAll() leave a narrow update in m_expected, as they know which rows they touch. A
// change from elsewhere finds it empty and the whole selection is compared.
void CleanupViewModel::refreshSelection()
{
    // The exchange empties m_expected before the call, so the narrow update serves one signal
    // only; a second one during the same action gets the full comparison.
    if (const std::function<void()> expected = std::exchange(m_expected, {}))
        expected();
    else
        m_rows.updateSelection(m_center.selected());
    emit selectionChanged();
}

qreal CleanupViewModel::buttonColumn() const { return CleanupColumns::button(); }
qreal CleanupViewModel::statusColumn() const { return CleanupColumns::status(); }
qreal CleanupViewModel::sizeColumn() const { return CleanupColumns::size(); }

// ---- summary ----

static CleanupTexts::SummaryState cleanupSummaryState(const CleanupCenter &center)
{
    // Filled by position, so the order has to follow the fields of SummaryState. The two leading
    // flags have the same type, and swapping them would still compile.
    return {center.isScanning(), center.isCleaning(), center.lastScan(), center.suggestedSize(),
            !center.heldBack().isEmpty()};
}

QString CleanupViewModel::headline() const { return CleanupTexts::headline(cleanupSummaryState(m_center)); }

// Takes the time from the center's clock at each call, which is why the subline timer has only to
// emit sublineChanged for the wording to age.
QString CleanupViewModel::subline() const
{
    const auto state = cleanupSummaryState(m_center);
    qint64 selectable = 0;
    // Summed in place: a copy of every finding for one line costs as much
    // memory as the findings themselves.
    if (state.lastScan)
        m_center.forEachShown([&selectable](const CleanupItem &item) {
            if (item.status.isSelectable())
                selectable = CleanupTexts::addSize(selectable, item.size);
        });
    const QString when = Format::relativeDate(state.lastScan, m_center.clock().now(), AppInfo::languageLocale());
    return CleanupTexts::subline(state, when, selectable);
}

// The lookup uses the text with the Mac's keys, and the replacement works on its result. A
// translation has to keep "⌘R" for the keys to be swapped.
QString CleanupViewModel::rescanTooltip()
{
    // The text names the Mac's keys; this system's spelling takes their place.
    return QCoreApplication::translate("CleanupSummary",
                                       "Alle Bereiche neu untersuchen (⌘R) – es wird dabei nichts gelöscht")
        .replace(QStringLiteral("⌘R"), QKeySequence(Qt::CTRL | Qt::Key_R).toString(QKeySequence::NativeText));
}

QString CleanupViewModel::summarySymbol() const
{
    return m_center.isScanning() ? QStringLiteral("magnifyingglass") : QStringLiteral("sparkles");
}

bool CleanupViewModel::isScanning() const { return m_center.isScanning(); }
bool CleanupViewModel::isCleaning() const { return m_center.isCleaning(); }

// A scan takes precedence, as it does in progressLabel(), so the bar and its label describe the
// same work. A negative result means that the share is unknown.
double CleanupViewModel::progressFraction() const
{
    if (m_center.isScanning())
        return CleanupTexts::scanFraction(m_center.scannedCount(), int(CleanupPrefs::enabledCategories().size()));
    const auto progress = m_center.cleanProgress();
    return CleanupTexts::cleanFraction(progress.done, progress.total);
}

QString CleanupViewModel::progressLabel() const
{
    if (m_center.isScanning())
        return CleanupTexts::scanLabel(m_center.scanning());
    return tr("Wird bereinigt …");
}

// ---- report box ----

bool CleanupViewModel::hasReport() const { return m_center.report().has_value(); }

QString CleanupViewModel::reportText() const
{
    return m_center.report() ? CleanupTexts::reportText(*m_center.report()) : QString();
}

// "hint" as soon as anything was skipped or only partly removed, however much was freed.
QString CleanupViewModel::reportTone() const
{
    const auto &report = m_center.report();
    return report && (!report->skipped.isEmpty() || !report->partial.isEmpty()) ? QStringLiteral("hint")
                                                                                : QStringLiteral("success");
}

// Runs for a new report and for a cleared one. The serial tells them apart from a repeated signal
// for the report already showing, which must neither restart its time nor announce it again.
void CleanupViewModel::reportArrived()
{
    const bool has = hasReport();
    const bool fresh = has && m_center.reportSerial() != m_shownReport;
    if (fresh) {
        m_shownReport = m_center.reportSerial();
        restartReportTimer();
    }
    // Nothing is left to dismiss, so the timer must not run on.
    if (!has)
        m_reportTimer->stop();
    // Ahead of reportShown, so that the box already has its new text and tone when the arrival is
    // announced.
    emit changed();
    if (fresh)
        emit reportShown();
}

// Stops first and then starts with the full time, or not at all. Half the time spent before the
// pointer came is not credited: after it leaves, the report stays for the whole of reportDismissMs
// again.
void CleanupViewModel::restartReportTimer()
{
    m_reportTimer->stop();
    const auto &report = m_center.report();
    // A report that names what stayed waits for the user.
    if (report && report->skipped.isEmpty() && report->partial.isEmpty() && !m_reportHovered && !m_reportFocused)
        m_reportTimer->start(reportDismissMs);
}

void CleanupViewModel::setReportHovered(bool hovered)
{
    if (hovered == m_reportHovered)
        return;
    m_reportHovered = hovered;
    restartReportTimer();
    emit changed();
}

// Hover and focus each hold the report on their own. If the pointer leaves while the focus is
// still inside, the timer stays stopped.
void CleanupViewModel::setReportFocused(bool focused)
{
    if (focused == m_reportFocused)
        return;
    m_reportFocused = focused;
    restartReportTimer();
    emit reportFocusedChanged();
}

void CleanupViewModel::dismissReport() { m_center.clearReport(); }

void CleanupViewModel::openLog() { Workspace::current().openUrl(QUrl::fromLocalFile(CleanupRunner::logFile())); }

// ---- action bar and confirmation ----

QString CleanupViewModel::justActivated() const
{
    return m_center.justActivated() ? CleanupCategories::rawValue(*m_center.justActivated()) : QString();
}

QString CleanupViewModel::selectionLine() const { return CleanupTexts::selectionLine(m_center.selectionTallies()); }

// Works from tallies, so the line needs no copy of the selected findings. Whether the Trash itself
// is selected goes into the question whether the run empties it, which decides if other findings
// count as gone for good.
QString CleanupViewModel::actionSubline() const
{
    const CleanupCenter::Tallies tallies = m_center.selectionTallies();
    return CleanupTexts::destinationSummary(
        tallies, CleanupPrefs::deletesPermanently(),
        m_center.emptiesTrashWithRun(tallies[size_t(CleanupCategory::trash)].count > 0));
}

// Goes by count and not by size, so a single finding of 0 bytes is enough. The steps after a
// dialog or a refused run ask this again, because a scan may have begun in the meantime.
bool CleanupViewModel::canClean() const
{
    const CleanupCenter::Tallies tallies = m_center.selectionTallies();
    const bool any = std::any_of(tallies.cbegin(), tallies.cend(), [](const CleanupCenter::Tally &t) { return t.count > 0; });
    return any && !m_center.isScanning() && !m_center.isCleaning();
}

QString CleanupViewModel::confirmMessage() const
{
    const QList<CleanupItem> items = m_center.selectedItems();
    return CleanupTexts::confirmMessage(items, CleanupPrefs::deletesPermanently(), m_center.emptiesTrashWithRun(items));
}

// With the asking switch off and the permanent setting off, a single finding that would vanish
// with the Trash is still enough to bring up the confirmation.
void CleanupViewModel::clean()
{
    if (!canClean())
        return;
    // Taken once, so that both questions about the Trash below are answered for the same findings.
    const QList<CleanupItem> items = m_center.selectedItems();
    const bool permanent = CleanupPrefs::deletesPermanently();
    const bool vanishes = !CleanupTexts::vanishing(items, permanent, m_center.emptiesTrashWithRun(items)).isEmpty();
    if (CleanupTexts::cleanStart(PrefKey::asks(QString(PrefKey::asksBeforeCleanup)), permanent, vanishes)
        == CleanupTexts::CleanStart::confirm)
        ask();
    else
        startCleanup(m_center.plan());
}

void CleanupViewModel::ask()
{
    // The plan is taken with the message, from the same findings.
    const CleanupCenter::Plan shown = m_center.plan();
    DialogRequest::Content content;
    content.title = tr("Ausgewählte Einträge bereinigen?");
    content.message = confirmMessage();
    content.buttons = {tr("Bereinigen"), tr("Abbrechen")};
    // The plan is captured by value: it stays as the message described it for as long as the
    // dialog is open, whatever the center does meanwhile.
    m_dialog.confirm(content, [this, shown] { confirmed(shown); });
}

void CleanupViewModel::confirmed(const CleanupCenter::Plan &shown)
{
    // A background refresh may have replaced the findings under the same
    // identifiers (a fuller Trash, a grown cache, a status that dropped), the
    // selection may have grown, or the settings window changed where things
    // go: what runs must be what the message said.
    if (m_center.plan() != shown) {
        // If the message named three findings and two are left, the user is asked again about
        // those two. If nothing is selected any more, or a scan is running, the confirmation
        // lapses without a run.
        if (canClean())
            ask();
        return;
    }
    startCleanup(shown);
}

void CleanupViewModel::startCleanup(const CleanupCenter::Plan &plan)
{
    emit scrollRequested(QStringLiteral("top"), 300);
    // The model compares once more when the run starts (it may wait for a
    // direct clean first, and a refresh may land meanwhile).
    Async::whenDone(m_center.clean(plan), this, [this](bool ran) {
        // False means that this plan was not carried out. The question then comes back with the
        // present findings, so that the user's click does not end in silence.
        if (!ran && canClean())
            ask();
    });
}

// ---- inactive categories ----

QVariantList CleanupViewModel::inactive(bool developer) const
{
    QVariantList out;
    const QList<CleanupCategory> enabled = m_center.enabledCategories();
    for (CleanupCategory c : CleanupCategories::all()) {
        // Drops what is enabled and what belongs to the other group; calling once with true and
        // once with false covers each inactive category exactly once.
        if (enabled.contains(c) || CleanupTexts::isDeveloperArea(c) != developer)
            continue;
        out.append(QVariantMap{
            {QStringLiteral("category"), CleanupCategories::rawValue(c)},
            {QStringLiteral("title"), CleanupCategories::title(c)},
            {QStringLiteral("symbol"), CleanupCategories::symbol(c)},
            {QStringLiteral("teaser"), CleanupTexts::teaser(CleanupCategories::explanation(c))},
            {QStringLiteral("developer"), developer},
        });
    }
    return out;
}

// Comparing sizes is enough as long as the enabled list holds no duplicates and nothing outside
// all().
bool CleanupViewModel::hasInactive() const { return m_center.enabledCategories().size() < CleanupCategories::all().size(); }

void CleanupViewModel::editSettings()
{
    SettingsNavigator::shared().show(SettingsTab::cleanup, QStringLiteral("bereiche"));
    ShellActions::shared().showSettings();
}

// ---- appearance, activation, actions ----

qreal CleanupViewModel::requiredWidth() const
{
    return CleanupTexts::requiredWidth(CleanupColumns::button(), CleanupColumns::status(), CleanupColumns::size(),
                                       KitEnvironment::shared().isCompact());
}

void CleanupViewModel::appear(LayoutModel *layout)
{
    if (layout)
        layout->setDetailWidth(requiredWidth());
    // Also scans again when the last scan did not get through all it had to do, unless one is
    // running already.
    if (m_center.needsScan() || (!m_center.scannedCompletely() && !m_center.isScanning()))
        rescan();
    FullDiskAccess::ensureListed();
    // From here on the reactions in connectCenter() may scroll. They passed over a reveal
    // requested earlier, so it is picked up right below.
    m_appeared = true;
    if (m_center.reveal())
        jump(m_center.reveal()->category);
}

void CleanupViewModel::disappear()
{
    m_appeared = false;
    cancelJump();
}

// The application becomes active often, so only a change of access does anything. Gaining it
// starts a scan, as the Trash may now be readable; losing it just updates the hint.
void CleanupViewModel::applicationActivated()
{
    const bool granted = hasAccess();
    if (granted == m_hasFullDiskAccess)
        return;
    m_hasFullDiskAccess = granted;
    emit changed();
    if (granted)
        rescan();
}

void CleanupViewModel::rescan() { m_center.scan(CleanupCenter::Priority::userInitiated, true); }

void CleanupViewModel::toggle(int row)
{
    const CleanupItem *found = m_rows.itemAt(row);
    if (!found)
        return;
    // Copies: the rows may change under the model's signals.
    const CleanupItem item = *found;
    const QString id = *m_rows.idAt(row);
    // Has to be in place before the center is called, because its signal can arrive during that
    // call. The update then touches this one row and reads back whether the center really selected
    // it.
    m_expected = [this, category = item.category, id, row] {
        m_rows.updateSelection(category, id, m_center.isSelected(category, id), row);
    };
    m_center.toggle(item);
    // If the center changed nothing and sent no signal, the callback is still here; left in place,
    // it would answer a later, unrelated change and leave other rows stale.
    m_expected = {};
}

void CleanupViewModel::setAll(const QString &category, bool selected)
{
    // The findings the rows list: a category behind a state line keeps its own.
    QList<CleanupCategory> categories = m_rows.listedCategories();
    if (!category.isEmpty()) {
        // A name that is unknown, or whose category is not listed at the moment, gives an empty
        // list, and the call ends without touching the selection.
        const std::optional<CleanupCategory> c = CleanupCategories::fromRawValue(category);
        categories = c && categories.contains(*c) ? QList<CleanupCategory>{*c} : QList<CleanupCategory>{};
    }
    if (categories.isEmpty())
        return;
    // The same order as in toggle(): set before the call, cleared after it, here for whole
    // categories.
    m_expected = [this, categories, selected] { m_rows.updateSelection(categories, selected); };
    m_center.setAll(categories, selected);
    m_expected = {};
}

void CleanupViewModel::activate(const QString &category)
{
    if (const auto c = CleanupCategories::fromRawValue(category))
        m_center.activate(*c);
}

void CleanupViewModel::deactivate(const QString &category)
{
    // The set of categories must not shrink under a running clean; the request is dropped, not
    // kept for later.
    if (m_center.isCleaning())
        return;
    if (const auto c = CleanupCategories::fromRawValue(category))
        m_center.deactivate(*c);
}

void CleanupViewModel::reveal(const QString &path) { Reveal::show(path); }

void CleanupViewModel::openFullDiskAccess() { FullDiskAccess::openSettings(); }

// ---- the jump to a category ----

bool CleanupViewModel::isShown(CleanupCategory category) const { return shownCategories().contains(category); }

// Runs on the center's clock like the other timers here. It hands back nothing to cancel, which is
// why the jump steps carry a ticket and check it themselves.
void CleanupViewModel::after(qint64 ms, std::function<void()> fn)
{
    ClockTimer::singleShot(m_center.clock(), ms, this, std::move(fn));
}

// The newest request wins: the chain before it is cancelled, and this one starts with the ticket
// now in force and its count at 0.
void CleanupViewModel::jump(CleanupCategory category)
{
    cancelJump();
    waitForSection(m_jumpTicket, category, 0);
}

// A category just enabled may not be among the shown ones yet, so this looks again every
// jumpPollMs. If jumpPolls were 3, it would look four times, with three waits between.
void CleanupViewModel::waitForSection(quint64 ticket, CleanupCategory category, int polls)
{
    if (ticket != m_jumpTicket)
        return;
    if (!isShown(category) && polls < jumpPolls) {
        after(jumpPollMs, [this, ticket, category, polls] { waitForSection(ticket, category, polls + 1); });
        return;
    }
    // Reached when the section is there and also when the polls ran out; in the second case the
    // jump ends without scrolling.
    if (!isShown(category))
        return;
    // Scrolls at once, before the content is complete. Rows that arrive later can push the section
    // away, so settle() scrolls a second time.
    emit scrollRequested(CleanupCategories::rawValue(category), 350);
    waitForContent(ticket, category, 0);
}

// Waits while the category is being activated or a scan runs. Unlike waitForSection(), it does not
// give up when the polls run out but goes on to settle().
void CleanupViewModel::waitForContent(quint64 ticket, CleanupCategory category, int polls)
{
    if (ticket != m_jumpTicket)
        return;
    if ((m_center.activating().contains(category) || m_center.isScanning()) && polls < contentPolls) {
        after(contentPollMs, [this, ticket, category, polls] { waitForContent(ticket, category, polls + 1); });
        return;
    }
    after(settleMs, [this, ticket, category] { settle(ticket, category); });
}

void CleanupViewModel::settle(quint64 ticket, CleanupCategory category)
{
    if (ticket != m_jumpTicket)
        return;
    // The request may have been withdrawn or replaced by another category during the waits;
    // scrolling then would pull the user away for nothing. An empty justActivated() equals no
    // category.
    const bool stillAsked = m_center.justActivated() == category
        || (m_center.reveal() && m_center.reveal()->category == category);
    if (stillAsked && isShown(category))
        emit scrollRequested(CleanupCategories::rawValue(category), 250);
}

#include "moc_CleanupViewModel.cpp"
