/*
 * Holds the state behind a menu bar panel: tiles that start developer actions, fixed rows for the
 * app itself, and a card for the running process with its questions. The entry lists are not
 * stored but rebuilt on each read from the tile ids, the process state and the environment's
 * functions, so a change signal is enough to refresh the panel. Pointer and keyboard share one
 * selection index, which counts tiles first and then rows; while a process is active the tiles
 * drop out and rows start at 0. A chosen index goes through run() to act(), which calls the
 * developer actions or an environment function. A shell environment must be set before the model
 * is built, as the model takes a copy.
 */
#include "MenuBarPanelModel.h"

#include "AppInfo.h"
#include "BackgroundMode.h"
#include "Defaults.h"
#include "DevProfiles.h"
#include "DeveloperActions.h"
#include "FloatingNotice.h"
#include "SettingsNavigator.h"
#include "ShellActions.h"
#include "ShortcutText.h"
#include "UpdateCenter.h"

#include <QKeySequence>

#include <algorithm>

namespace {

// A function-local static is built on first use, so setting the environment early does not depend
// on the order in which globals are initialised.
MenuBarPanelModel::Environment &shellEnv()
{
    static MenuBarPanelModel::Environment env;
    return env;
}

// Grid cells of the tools the card grows out of; the project tool has none.
std::optional<int> tileIndex(std::optional<DevProcess::Kind> kind)
{
    // No kind means there is no cell to grow from; ursprung() then falls back to the centre of the
    // grid.
    if (!kind)
        return std::nullopt;
    switch (*kind) {
    case DevProcess::Kind::freshStart: return 0;
    case DevProcess::Kind::aiTools: return 1;
    case DevProcess::Kind::browser: return 2;
    case DevProcess::Kind::ports: return 3;
    case DevProcess::Kind::helpers: return 4;
    case DevProcess::Kind::project: return std::nullopt;
    }
    // Reached only by a value outside the listed enumerators; without it the function would end
    // with no return value.
    return std::nullopt;
}

// `index` must be the place in entries(), not in the tiles or rows alone, because run(), zeiger()
// and markiert() count that way.
QVariantMap entryMap(const MenuBarPanelModel::Entry &e, int index)
{
    return {{QStringLiteral("position"), index},         {QStringLiteral("key"), e.key},
            {QStringLiteral("symbol"), e.symbol},     {QStringLiteral("title"), e.title},
            {QStringLiteral("detail"), e.detail},     {QStringLiteral("enabled"), e.enabled}};
}

} // namespace

// Reaches only models created afterwards; those that exist keep the copy they were given.
void MenuBarPanelModel::setShellEnvironment(Environment environment) { shellEnv() = std::move(environment); }
const MenuBarPanelModel::Environment &MenuBarPanelModel::shellEnvironment() { return shellEnv(); }

// The app's own services stand in for what the shell left empty.
MenuBarPanelModel::MenuBarPanelModel(QObject *parent)
    : MenuBarPanelModel(DevProcess::shared(), DeveloperActions::shared(), shellEnv(), parent)
{
    BackgroundMode &mode = BackgroundMode::shared();
    UpdateCenter &updates = UpdateCenter::shared();
    auto fill = [](auto &member, auto value) {
        if (!member)
            member = value;
    };
    // Capturing the local reference binds to the shared object itself, so the function stays
    // usable after the constructor has returned.
    fill(m_env.showMainWindow, [&mode] { mode.showMainWindow(); });
    fill(m_env.showUpdates, [&updates] { updates.showUpdates(); });
    fill(m_env.stopGrace, [&mode] { mode.stopGrace(); });
    fill(m_env.hideNotice, [] { FloatingNotice::hide(); });
    fill(m_env.enterBackground, [&mode] { mode.enterBackground(); });
    fill(m_env.openSettings, [] { ShellActions::shared().showSettings(); });
    fill(m_env.terminate, [] { ShellActions::shared().requestQuit(); });
    fill(m_env.updateCount, [&updates] { return int(updates.available().size()); });
    fill(m_env.isInBackground, [&mode] { return mode.isInBackground(); });
    // The update count and the background state decide which rows exist. A model built directly
    // through the other constructor gets neither signal and depends on refresh() being called.
    connect(&mode, &BackgroundMode::isInBackgroundChanged, this, &MenuBarPanelModel::refresh);
    connect(&updates, &UpdateCenter::listsChanged, this, &MenuBarPanelModel::refresh);
}

// Process and actions are held by reference and must outlive the model. When the other constructor
// delegates here, this body runs first, before the empty functions are filled.
MenuBarPanelModel::MenuBarPanelModel(DevProcess &process, DeveloperActions &actions, Environment environment,
                                     QObject *parent)
    : QObject(parent)
    , m_process(process)
    , m_actions(actions)
    , m_env(std::move(environment))
    , m_tileIds(chosenIds())
{
    // Starts the comparison in processMoved() from the real state, so a model made during a run
    // does not take the first signal for a change.
    m_wasActive = isActive();
    m_hadQuestion = questionPending();
    connect(&m_process, &DevProcess::changed, this, &MenuBarPanelModel::processMoved);
    connect(&m_actions, &DeveloperActions::listenersChanged, this, &MenuBarPanelModel::entriesChanged);
    connect(&m_actions, &DeveloperActions::helpersChanged, this, &MenuBarPanelModel::entriesChanged);
    connect(&Defaults::shared(), &Defaults::changed, this, &MenuBarPanelModel::defaultsChanged);
}

QStringList MenuBarPanelModel::chosenIds()
{
    QStringList ids;
    for (const DevTile &tile : DevTile::chosen())
        ids << tile.id();
    return ids;
}

void MenuBarPanelModel::setTileIds(const QStringList &ids)
{
    // An unchanged list stays silent, so calling this on every opening and every settings change
    // costs no redraw.
    if (ids == m_tileIds)
        return;
    m_tileIds = ids;
    emit tilesChanged();
    emit entriesChanged();
    emit selectionChanged();
}

// Any key may carry the tiles or a profile's name: the panel follows the
// stored list while it is open.
void MenuBarPanelModel::defaultsChanged()
{
    setTileIds(chosenIds());
    // Needed even when the ids are equal: a renamed profile keeps its id but changes the title of
    // its tile.
    emit entriesChanged();
}

void MenuBarPanelModel::refresh() { emit entriesChanged(); }

// ---- entries ----------------------------------------------------------------

QList<MenuBarPanelModel::Entry> MenuBarPanelModel::tileEntries() const
{
    static const QString tool = QStringLiteral("tool:");
    static const QString profile = QStringLiteral("profile:");
    // While a process is active, tiles() still lists the tiles, only disabled; entries() leaves
    // them out altogether.
    const bool idle = !isActive();
    QList<Entry> out;
    for (const QString &id : m_tileIds) {
        Entry e;
        e.key = id;
        e.enabled = idle;
        if (id.startsWith(profile)) {
            e.profileId = id.mid(profile.size());
            // An id with no stored profile shows the standard one. act() uses the same fallback,
            // so the title and the profile that runs agree.
            const DevProfile p = DevProfiles::profile(e.profileId).value_or(DevProfiles::standard());
            e.kind = EntryKind::profile;
            e.symbol = DevTile::profile(e.profileId).symbol();
            e.title = p.name;
            e.detail = tr("alles scannen");
            out << e;
            continue;
        }
        // Ids with neither prefix are skipped, so there can be fewer tiles than stored ids. Counts
        // must therefore come from tileEntries(), not from m_tileIds.
        if (!id.startsWith(tool))
            continue;
        const DevTile tile = DevTile::tool(id.mid(tool.size()));
        const QString &name = tile.name;
        e.symbol = tile.symbol();
        e.title = tile.title();
        e.detail = tr("scannen");
        if (name == QLatin1String("aiTools")) {
            e.kind = EntryKind::aiTools;
        } else if (name == QLatin1String("browser")) {
            e.kind = EntryKind::browser;
        } else if (name == QLatin1String("ports")) {
            e.kind = EntryKind::ports;
            // A count of zero keeps the "scannen" text; with 3 listeners the tile reads "3
            // belegt".
            if (const qsizetype n = m_actions.listeners().size())
                e.detail = tr("%1 belegt").arg(n);
        } else if (name == QLatin1String("helpers")) {
            e.kind = EntryKind::helpers;
            if (const qsizetype n = m_actions.helpers().size())
                e.detail = tr("%1 offen").arg(n);
        } else if (name == QLatin1String("project")) {
            e.kind = EntryKind::project;
            e.detail = tr("wählen …");
        } else {
            e.kind = EntryKind::otherTool;
            e.detail = tr("ansehen");
        }
        out << e;
    }
    return out;
}

// Open, settings and quit are present in every case, updates and background only at times. A row's
// index can thus shift between two reads, so find rows by kind, not by a fixed number.
QList<MenuBarPanelModel::Entry> MenuBarPanelModel::rowEntries() const
{
    QList<Entry> out;
    out << Entry{EntryKind::open, QStringLiteral("macwindow"), tr("Quorvel öffnen"), {}, true, {}, {}};
    const int updates = m_env.updateCount ? m_env.updateCount() : 0;
    if (updates > 0)
        out << Entry{EntryKind::updates, QStringLiteral("arrow.down.circle"),
                     tr("%1 Updates für Programme …").arg(updates), {}, true, {}, {}};
    // With no function to ask, the app counts as being in the foreground and the row is offered.
    if (!(m_env.isInBackground && m_env.isInBackground()))
        out << Entry{EntryKind::background, QStringLiteral("moon.zzz"), tr("In den Hintergrund legen"), {}, true, {}, {}};
    out << Entry{EntryKind::settings, QStringLiteral("gearshape"), tr("Einstellungen …"),
                 ShortcutText::of(QVariant(QStringLiteral("Ctrl+,"))), true, {}, {}};
    out << Entry{EntryKind::quit, QStringLiteral("power"), tr("Quorvel beenden"),
                 ShortcutText::of(QVariant(int(QKeySequence::Quit))), true, {}, {}};
    return out;
}

QList<MenuBarPanelModel::Entry> MenuBarPanelModel::entries() const
{
    // This order defines the index used everywhere else. With 6 tiles and 4 rows, an idle panel
    // has tiles 0 to 5 and rows 6 to 9; during a run the same rows are 0 to 3.
    return isActive() ? rowEntries() : tileEntries() + rowEntries();
}

int MenuBarPanelModel::tileCount() const { return isActive() ? 0 : int(tileEntries().size()); }

QVariantList MenuBarPanelModel::tiles() const
{
    QVariantList out;
    const QList<Entry> list = tileEntries();
    for (int i = 0; i < list.size(); ++i)
        out << entryMap(list[i], i);
    return out;
}

QVariantList MenuBarPanelModel::rows() const
{
    QVariantList out;
    const QList<Entry> list = rowEntries();
    const int first = tileCount();
    for (int i = 0; i < list.size(); ++i)
        out << entryMap(list[i], first + i);
    return out;
}

// ---- selection --------------------------------------------------------------

int MenuBarPanelModel::highlighted() const
{
    // The pointer wins over the keyboard. With neither in play the result is -1, although
    // m_selection still remembers a place.
    if (m_hovered)
        return *m_hovered;
    return m_viaTastatur ? m_selection : -1;
}

// The check for 0 or more matters because highlighted() gives -1 for "nothing", which an index of
// -1 would otherwise match.
bool MenuBarPanelModel::markiert(int index) const { return index >= 0 && highlighted() == index; }

int MenuBarPanelModel::keyChoice() const
{
    // Gives the marked answer while asking, 0 for the single button of the finished card, and -1
    // when Return belongs to the entries.
    if (questionPending())
        return m_askChoice;
    return m_process.phase() == DevProcess::Phase::finished ? 0 : -1;
}

// One mark at a time, where Return acts: while the card marks an answer or
// "Fertig", a row keeps only the pointer's light, and none while asking.
int MenuBarPanelModel::rowHighlight() const
{
    if (questionPending())
        return -1;
    if (m_hovered)
        return *m_hovered;
    // Only the finished phase can give a choice here, since a pending question has already
    // returned above.
    return keyChoice() >= 0 ? -1 : highlighted();
}

QPointF MenuBarPanelModel::ursprung() const
{
    const std::optional<int> i = tileIndex(m_process.kind());
    if (!i)
        return {0.5, 0.5};
    // Centre of the tool's cell as a fraction of a grid with 3 columns and 2 rows. Cell 4 is
    // column 1 of the lower row: x = (2 * 1 + 1) / 6 = 0.5, y = 0.75. The cells come from
    // tileIndex(), not from the user's own tile order.
    return {(2.0 * (*i % 3) + 1.0) / 6.0, *i < 3 ? 0.25 : 0.75};
}

void MenuBarPanelModel::processMoved()
{
    const bool active = isActive();
    const bool asking = questionPending();
    if (active != m_wasActive) {
        // The tiles have just left or joined the index, so the old number would point at a
        // different entry.
        m_selection = 0;
        m_askChoice = 0;
    }
    // A new question within the same run starts at its first answer, while further signals during
    // one question leave the user's choice alone.
    if (asking && !m_hadQuestion)
        m_askChoice = 0;
    // Stored before the signals go out, so a slot that moves the process again is compared with
    // the present state.
    m_wasActive = active;
    m_hadQuestion = asking;
    emit processChanged();
    emit entriesChanged();
    emit selectionChanged();
}

void MenuBarPanelModel::appear()
{
    setTileIds(chosenIds());
    const int n = entryCount();
    // The list may have shrunk since the panel was last open: with 5 entries a stored 7 becomes 4.
    // The tile ids are refreshed first because the count depends on them.
    const int selection = std::max(0, std::min(n - 1, m_selection));
    // An unchanged panel opens without redrawing its entries.
    if (selection == m_selection && !m_hovered && !m_viaTastatur)
        return;
    m_selection = selection;
    m_hovered.reset();
    m_viaTastatur = false;
    emit selectionChanged();
}

void MenuBarPanelModel::zeiger(int index, bool inside)
{
    if (inside) {
        m_hovered = index;
        // The keyboard continues from the entry the pointer last touched, even after the pointer
        // has left.
        m_selection = index;
        m_viaTastatur = false;
    } else if (m_hovered == index) {
        // A late exit of the previous entry leaves the newer hover alone.
        m_hovered.reset();
    }
    emit selectionChanged();
}

void MenuBarPanelModel::run(int index)
{
    // A local copy of the list: slots of dismissRequested may change the state, yet the entry
    // handed to act() stays the one that was checked.
    const QList<Entry> list = entries();
    if (index < 0 || index >= list.size() || !list[index].enabled)
        return;
    // A tile runs with the panel open, the card takes the grid's place; a
    // row acts on something else, so the panel goes first.
    if (isActive() || index >= tileCount())
        emit dismissRequested();
    act(list[index]);
}

// True means the key is used up, even when it had no effect, such as Return during a measurement.
bool MenuBarPanelModel::key(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Up:
    case Qt::Key_Left: schritt(-1); return true;
    case Qt::Key_Down:
    case Qt::Key_Right: schritt(+1); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: ausloesen(); return true;
    case Qt::Key_Escape: zurueck(); return true;
    default: return false;
    }
}

void MenuBarPanelModel::schritt(int direction)
{
    const std::optional<DevProcess::Question> q = m_process.question();
    if (!q) {
        move(direction);
        return;
    }
    // With three answers, adding 2 modulo 3 is one step back, so 0 goes to 2. With two answers
    // either direction simply switches between them.
    if (q->alternative)
        m_askChoice = direction < 1 ? (m_askChoice + 2) % 3 : (m_askChoice + 1) % 3;
    else
        m_askChoice = (m_askChoice + 1) % 2;
    emit selectionChanged();
}

void MenuBarPanelModel::move(int direction)
{
    m_viaTastatur = true;
    m_hovered.reset();
    const QList<Entry> list = entries();
    const int n = int(list.size());
    if (n > 0) {
        int i = m_selection;
        for (int step = 0; step < n; ++step) {
            // The remainder of a negative number is negative in C++, hence the second step: from 0
            // going back among 5 entries, -1 becomes 4. The loop ends after one full round at the
            // latest.
            i = ((i + direction) % n + n) % n;
            if (list[i].enabled)
                break;
        }
        m_selection = i;
    }
    emit selectionChanged();
}

void MenuBarPanelModel::ausloesen()
{
    if (m_process.question()) {
        // The order is the meaning of m_askChoice: 0 confirms, 1 cancels, 2 is the alternative.
        // The card's buttons have to follow the same numbering.
        static constexpr DevProcess::Answer answers[] = {DevProcess::Answer::confirm, DevProcess::Answer::cancel,
                                                         DevProcess::Answer::alternative};
        m_process.answer(answers[std::clamp(m_askChoice, 0, 2)]);
        return;
    }
    // A finished card takes Return for its own button, and a running one swallows it, so the
    // keyboard starts no entry in the meantime.
    switch (m_process.phase()) {
    case DevProcess::Phase::finished: m_process.close(); return;
    case DevProcess::Phase::measuring:
    case DevProcess::Phase::working: return;
    case DevProcess::Phase::idle:
    case DevProcess::Phase::asking: break;
    }
    // The first press after opening only shows where the keyboard stands.
    if (!m_hovered && !m_viaTastatur) {
        // The same holds once the pointer has left an entry: the first press marks that entry, the
        // second runs it.
        m_viaTastatur = true;
        emit selectionChanged();
        return;
    }
    run(m_selection);
}

void MenuBarPanelModel::zurueck()
{
    // Escape goes to the process as long as one is active; only an idle panel is dismissed.
    if (isActive())
        m_process.close();
    else
        emit dismissRequested();
}

// ---- actions ----------------------------------------------------------------

void MenuBarPanelModel::call(const std::function<void()> &f) const
{
    // Calling an empty std::function throws, so environment functions are to be called through
    // here.
    if (f)
        f();
}

// Checks neither `enabled` nor the dismissal; run() has done both before.
void MenuBarPanelModel::act(const Entry &e)
{
    switch (e.kind) {
    case EntryKind::profile:
        m_actions.run(DevProfiles::profile(e.profileId).value_or(DevProfiles::standard()));
        return;
    case EntryKind::aiTools: m_actions.cleanAITools(); return;
    case EntryKind::browser: m_actions.cleanBrowserCaches(); return;
    case EntryKind::ports: m_actions.handlePorts(); return;
    case EntryKind::helpers: m_actions.handleHelpers(); return;
    case EntryKind::project: m_actions.cleanProject(); return;
    case EntryKind::otherTool: m_actions.showModels(); return;
    case EntryKind::open: call(m_env.showMainWindow); return;
    case EntryKind::updates: call(m_env.showUpdates); return;
    case EntryKind::background:
        call(m_env.stopGrace);
        call(m_env.hideNotice);
        call(m_env.enterBackground);
        return;
    case EntryKind::settings:
        // The tab is requested before the settings are opened. Dismissing the panel is not needed
        // here, since run() already did so for a row.
        SettingsNavigator::shared().show(SettingsTab::general);
        call(m_env.activate);
        call(m_env.openSettings);
        return;
    case EntryKind::quit: call(m_env.terminate); return;
    }
}

void MenuBarPanelModel::gear()
{
    SettingsNavigator::shared().show(SettingsTab::developer, QStringLiteral("dev-kacheln"));
    call(m_env.activate);
    call(m_env.openSettings);
    // The gear is not an entry and does not pass through run(), so it has to dismiss the panel
    // itself.
    emit dismissRequested();
}

void MenuBarPanelModel::updateLink()
{
    call(m_env.activate);
    call(m_env.checkForUpdates);
}

// ---- header -----------------------------------------------------------------

QString MenuBarPanelModel::version() const { return AppInfo::version(); }

void MenuBarPanelModel::setFoundVersion(const QString &version)
{
    // Bindings on the header are told only of a real change. An empty version takes the update
    // link's title away again.
    if (version == m_foundVersion)
        return;
    m_foundVersion = version;
    emit headerChanged();
}

void MenuBarPanelModel::setHasResult(bool on)
{
    if (on == m_hasResult)
        return;
    m_hasResult = on;
    emit headerChanged();
}

QString MenuBarPanelModel::buildText() const
{
    return m_hasResult ? tr("Build %1 · aktuell").arg(AppInfo::build()) : tr("Build %1").arg(AppInfo::build());
}

QString MenuBarPanelModel::updateLinkTitle() const
{
    return m_foundVersion.isEmpty() ? QString() : tr("Update %1 laden").arg(m_foundVersion);
}

QString MenuBarPanelModel::gearLabel() const { return tr("Mavrix Einstellungen"); }

#include "moc_MenuBarPanelModel.cpp"
