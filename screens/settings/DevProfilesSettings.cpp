/*
 * Backs a settings page that edits developer profiles, picks and orders the panel tiles and
 * records a hot key per tile. Edits go to the lists held here; changeProfile and changeTiles
 * compare the list before and after, and only a real difference is stored and signalled. Shortcuts
 * are not copied: tiles() reads them from m_hotkeys each time. Recording runs through an
 * application-wide event filter whose handler calls back into the page, so startRecording and
 * stopRecording must stay paired, and the destructor and setShown(false) also end it.
 */
#include "DevProfilesSettings.h"

#include "DevHotkeys.h"
#include "GlobalHotkeys.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// Watches the application's key presses for the page while it records.
class DevKeyMonitor : public QObject
{
public:
    using Handler = std::function<void(const QKeyEvent &)>;
    DevKeyMonitor(Handler handler, QObject *parent)
        : QObject(parent)
        , m_handler(std::move(handler))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Taking the override keeps window shortcuts from firing; the press
        // that follows is the one recorded.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // Key releases and all other events pass through untouched; only presses are held back.
        if (event->type() != QEvent::KeyPress)
            return false;
        m_handler(*static_cast<QKeyEvent *>(event));
        // The handler may have stopped the recording by now. This object still exists, because
        // stopRecording deletes it with deleteLater and not at once.
        return true;
    }

private:
    Handler m_handler;
};

constexpr int kEscapeKeyCode = 53;

} // namespace

DevProfilesSettings::DevProfilesSettings(QObject *parent)
    : DevProfilesSettings(DevHotkeys::shared(), parent)
{
}

DevProfilesSettings::DevProfilesSettings(DevHotkeys &hotkeys, QObject *parent)
    : QObject(parent)
    , m_hotkeys(hotkeys)
    , m_profiles(DevProfiles::all())
    , m_tiles(DevTile::chosen())
{
    // A shortcut set or removed through m_hotkeys reaches the view this way, which is why
    // removeShortcut emits nothing itself.
    connect(&m_hotkeys, &DevHotkeys::shortcutsChanged, this, &DevProfilesSettings::tilesChanged);
}

// The monitor is owned by the application and its handler captures this page, so without this call
// a later key press would run into a destroyed object.
DevProfilesSettings::~DevProfilesSettings() { stopRecording(); }

QVariantMap DevProfilesSettings::pageSection()
{
    // Only "component" carries a value; the other nine keys are present but empty.
    return {{QStringLiteral("header"), QString()},        {QStringLiteral("rows"), QVariantList()},
            {QStringLiteral("footer"), QString()},        {QStringLiteral("headerAnchor"), QString()},
            {QStringLiteral("anchor"), QString()},        {QStringLiteral("footerAction"), QVariant()},
            {QStringLiteral("badge"), QString()},         {QStringLiteral("card"), QVariant()},
            {QStringLiteral("accordion"), QVariant()},    {QStringLiteral("component"), QStringLiteral("devProfiles")}};
}

QVariantList DevProfilesSettings::profiles() const
{
    QVariantList out;
    for (const DevProfile &p : m_profiles) {
        QVariantList actions;
        // One Bool per entry of DevActions::all(), in that order, so a position here is the index
        // setProfileAction expects.
        for (DevAction a : DevActions::all())
            actions << p.actions.contains(a);
        out << QVariantMap{{QStringLiteral("id"), p.id},
                           {QStringLiteral("name"), p.name},
                           {QStringLiteral("actions"), actions},
                           {QStringLiteral("closesBrowsers"), p.closesBrowsers}};
    }
    return out;
}

QStringList DevProfilesSettings::profileIds() const
{
    QStringList out;
    for (const DevProfile &p : m_profiles)
        out << p.id;
    return out;
}

QStringList DevProfilesSettings::actionTitles() const
{
    QStringList out;
    for (DevAction a : DevActions::all())
        out << DevActions::title(a);
    return out;
}

QVariantList DevProfilesSettings::tiles() const
{
    QVariantList out;
    for (const DevTile &t : m_tiles) {
        const QString id = t.id();
        const auto shortcut = m_hotkeys.shortcuts().constFind(id);
        const bool has = shortcut != m_hotkeys.shortcuts().cend();
        // "working" is asked only for a tile that has a shortcut, so a tile without one reports an
        // empty label and false.
        out << QVariantMap{{QStringLiteral("id"), id},
                           {QStringLiteral("title"), t.title()},
                           {QStringLiteral("symbol"), t.symbol()},
                           {QStringLiteral("shortcut"), has ? shortcut->label : QString()},
                           {QStringLiteral("working"), has && m_hotkeys.isWorking(id)},
                           {QStringLiteral("recording"), id == m_recordingTile}};
    }
    return out;
}

QVariantList DevProfilesSettings::addable() const
{
    QVariantList out;
    for (const DevTile &t : DevTile::available()) {
        if (!m_tiles.contains(t))
            out << QVariantMap{{QStringLiteral("id"), t.id()}, {QStringLiteral("title"), t.title()}};
    }
    return out;
}

void DevProfilesSettings::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
    if (!shown)
        stopRecording();
}

void DevProfilesSettings::changeProfile(const QString &id, const std::function<void(DevProfile &)> &change)
{
    for (DevProfile &p : m_profiles) {
        if (p.id != id)
            continue;
        // The copy lets an edit that changes nothing, such as setting the same name again, end
        // without a write or a signal. An unknown id falls out of the loop with no effect.
        const DevProfile before = p;
        change(p);
        if (p != before)
            storeProfiles(false);
        return;
    }
}

void DevProfilesSettings::storeProfiles(bool idsChanged)
{
    // Stored before the signals go out, so a slot that reads the stored profiles already finds the
    // new ones.
    DevProfiles::setAll(m_profiles);
    emit profilesChanged();
    if (idsChanged)
        emit profileIdsChanged();
    // Profile tiles carry the profile's name.
    emit tilesChanged();
}

void DevProfilesSettings::setProfileName(const QString &id, const QString &name)
{
    changeProfile(id, [&name](DevProfile &p) { p.name = name; });
}

void DevProfilesSettings::setProfileAction(const QString &id, int action, bool on)
{
    const QList<DevAction> all = DevActions::all();
    if (action < 0 || action >= all.size())
        return;
    const DevAction a = all.at(action);
    // Switching an action off and on again moves it to the end: [A, B] becomes [B], then [B, A].
    // Switching on one that is already there adds no second copy.
    changeProfile(id, [a, on](DevProfile &p) {
        if (!on)
            p.actions.removeAll(a);
        else if (!p.actions.contains(a))
            p.actions << a;
    });
}

void DevProfilesSettings::setClosesBrowsers(const QString &id, bool on)
{
    changeProfile(id, [on](DevProfile &p) { p.closesBrowsers = on; });
}

void DevProfilesSettings::removeProfile(const QString &id)
{
    if (!canRemoveProfile() || !profileIds().contains(id))
        return;
    m_profiles.removeIf([&id](const DevProfile &p) { return p.id == id; });
    // With at least two profiles beforehand, this is reached only if all of them share the removed
    // id, since removeIf drops every match. The list then falls back to the standard profile and
    // is never stored empty.
    if (m_profiles.isEmpty())
        m_profiles << DevProfiles::standard();
    storeProfiles(true);
    const QString tileID = DevTile::profile(id).id();
    // Ended before the hot key is dropped, otherwise the next combination would be recorded for a
    // profile that is gone.
    if (m_recordingTile == tileID)
        stopRecording();
    if (m_hotkeys.shortcuts().contains(tileID))
        m_hotkeys.set(std::nullopt, tileID);
}

void DevProfilesSettings::addProfile()
{
    if (!canAddProfile())
        return;
    m_profiles << DevProfile::make(tr("Neues Profil"), {DevAction::browserCaches}, false);
    storeProfiles(true);
}

void DevProfilesSettings::changeTiles(const std::function<void()> &change)
{
    const QList<DevTile> before = m_tiles;
    change();
    if (m_tiles == before)
        return;
    DevTile::setChosen(m_tiles);
    // The shell opens a closed panel for a look at every new tile list.
    emit tilesChanged();
}

void DevProfilesSettings::moveTile(int index, int by)
{
    // The target must lie inside the list too: with three tiles, index 2 moved by 1 gives 3 and is
    // ignored, while index 0 moved by 2 turns [A, B, C] into [B, C, A].
    const int to = index + by;
    if (index < 0 || index >= m_tiles.size() || to < 0 || to >= m_tiles.size())
        return;
    changeTiles([&] { m_tiles.move(index, to); });
}

void DevProfilesSettings::removeTile(int index)
{
    // The last remaining tile cannot be removed.
    if (index < 0 || index >= m_tiles.size() || m_tiles.size() < 2)
        return;
    changeTiles([&] { m_tiles.removeAt(index); });
}

void DevProfilesSettings::addTile(const QString &id)
{
    const std::optional<DevTile> tile = DevTile::fromId(id);
    // Refuses an id that names no tile, one already chosen and one not available at the moment,
    // the same conditions by which addable() builds its list.
    if (!tile || m_tiles.contains(*tile) || !DevTile::available().contains(*tile))
        return;
    changeTiles([&] { m_tiles << *tile; });
}

void DevProfilesSettings::startRecording(const QString &tileID)
{
    // Must come first: overwriting m_monitor while a filter is installed would leave that filter
    // swallowing keys with nothing pointing to it.
    stopRecording();
    m_recordingTile = tileID;
    // Like the desktop's own key monitor it belongs to the application, not
    // to the page: the page ends it when it goes or hides.
    m_monitor = new DevKeyMonitor(
        [this](const QKeyEvent &event) {
            const std::optional<quint32> keysym = GlobalHotkeys::pressedKeysym(event);
            const std::optional<quint32> keyCode = keysym ? GlobalHotkeys::keyCode(*keysym) : std::nullopt;
            if (event.key() == Qt::Key_Escape || keyCode == quint32(kEscapeKeyCode)) {
                stopRecording();
                return;
            }
            const std::optional<DevHotkeys::Shortcut> shortcut =
                keysym ? DevHotkeys::recorded(*keysym, event.modifiers()) : std::nullopt;
            // A press that yields no shortcut is still consumed, and the recording goes on
            // waiting.
            if (!shortcut)
                return;
            // Copied first because stopRecording clears m_recordingTile, and set would otherwise
            // receive an empty id.
            const QString tileID = m_recordingTile;
            stopRecording();
            m_hotkeys.set(shortcut, tileID);
        },
        QCoreApplication::instance());
    emit tilesChanged();
}

void DevProfilesSettings::stopRecording()
{
    if (m_monitor) {
        // May run inside the monitor's own filter call: it stops filtering
        // now and goes once that call has returned.
        QCoreApplication::instance()->removeEventFilter(m_monitor);
        m_monitor->deleteLater();
        m_monitor = nullptr;
    }
    // Calls with nothing being recorded end here without a signal, so the destructor, setShown and
    // startRecording can call this unconditionally.
    if (m_recordingTile.isEmpty())
        return;
    m_recordingTile.clear();
    emit tilesChanged();
}

void DevProfilesSettings::removeShortcut(const QString &tileID)
{
    if (m_hotkeys.shortcuts().contains(tileID))
        m_hotkeys.set(std::nullopt, tileID);
}

#include "moc_DevProfilesSettings.cpp"
