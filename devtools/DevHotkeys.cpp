/*
 * Keeps one key combination per tile id and turns a press of it into a run of that tile. The map
 * is loaded in the constructor, changed by set(), and written back as JSON before the keys are
 * registered anew. Registration rebuilds two tables from the map: every id tried with its tile,
 * and the ids the system granted. A press comes back as an id through a queued signal; fire()
 * looks up its tile and queues the run. The static helpers turn a pressed key into the code, mask
 * and label that are stored.
 */
#include "DevHotkeys.h"

#include "Defaults.h"
#include "DevLog.h"
#include "DevProfiles.h"
#include "DeveloperActions.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QScopeGuard>

namespace {

const QString kShortcutsKey = QStringLiteral("devShortcuts");

std::optional<quint32> unsigned32(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range is tested first because casting a double that does not fit quint64 is undefined.
    // The round trip then refuses fractions: 3.5 becomes 3 and no longer matches.
    if (d < 0 || d > 4294967295.0 || d != double(quint64(d)))
        return std::nullopt;
    return quint32(d);
}

} // namespace

DevHotkeys &DevHotkeys::shared()
{
    // Allocated once and never deleted, so no destructor runs during static teardown at exit.
    static DevHotkeys *instance = new DevHotkeys({});
    return *instance;
}

DevHotkeys::DevHotkeys(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    // Empty functions get the shared objects, looked up at each call rather than here. showPanel
    // has no default, so fire() tests it before calling.
    if (!m_env.hotkeys)
        m_env.hotkeys = []() -> GlobalHotkeys & { return GlobalHotkeys::current(); };
    if (!m_env.actions)
        m_env.actions = []() -> DeveloperActions & { return DeveloperActions::shared(); };
    const QVariant stored = Defaults::shared().value(kShortcutsKey);
    // Undecodable bytes give an empty map but are not overwritten here; the next set() replaces
    // them.
    if (stored.typeId() == QMetaType::QByteArray)
        m_shortcuts = decode(stored.toByteArray()).value_or(Shortcuts());
}

void DevHotkeys::set(const std::optional<Shortcut> &shortcut, const QString &tileID)
{
    if (shortcut)
        m_shortcuts.insert(tileID, *shortcut);
    else
        m_shortcuts.remove(tileID);
    Defaults::shared().setValue(kShortcutsKey, encode(m_shortcuts));
    // Also needed after removing the last shortcut: it releases the old keys and emits
    // shortcutsChanged().
    registerHotkeys();
}

bool DevHotkeys::isWorking(const QString &tileID) const
{
    // Goes through the granted ids, since m_byID also holds ids whose key was refused.
    for (quint32 id : m_refs) {
        if (m_byID.value(id) == tileID)
            return true;
    }
    return false;
}

void DevHotkeys::registerHotkeys()
{
    GlobalHotkeys &hotkeys = m_env.hotkeys();
    hotkeys.removeAll();
    m_refs.clear();
    m_byID.clear();
    // Told after the keys are taken, so a view sees which of them work.
    auto told = qScopeGuard([this] { emit shortcutsChanged(); });
    if (m_shortcuts.isEmpty())
        return;
    // Connected once for the object's lifetime; connecting on each registration would make one
    // press fire several times.
    if (!m_hasHandler) {
        // Queued: the press is only noted where it arrives; the run starts from the event loop.
        connect(&hotkeys, &GlobalHotkeys::pressed, this, &DevHotkeys::fire, Qt::QueuedConnection);
        m_hasHandler = true;
    }
    for (auto it = m_shortcuts.cbegin(); it != m_shortcuts.cend(); ++it) {
        // Ids are not restarted, so a press still queued from before a new registration finds no
        // tile in fire(). With two shortcuts the first round uses 1 and 2, the next 3 and 4, and a
        // late 2 is dropped.
        const quint32 id = m_nextID++;
        m_byID.insert(id, it.key());
        if (hotkeys.add(id, {it.value().keyCode, it.value().modifiers}) == GlobalHotkeys::Grab::active)
            m_refs << id;
    }
}

void DevHotkeys::fire(quint32 id)
{
    if (!m_byID.contains(id))
        return;
    // decode() accepts any string as a tile id, so a stored one may name no tile; such a press
    // ends here without a log line.
    const std::optional<DevTile> tile = DevTile::fromId(m_byID.value(id));
    if (!tile)
        return;
    DevLog::write(QStringLiteral("⌨ ") + tile->title());
    if (m_env.showPanel)
        m_env.showPanel();
    // The tools themselves decide whether a run can start now.
    QMetaObject::invokeMethod(
        this, [this, t = *tile] { m_env.actions().run(t); }, Qt::QueuedConnection);
}

quint32 DevHotkeys::carbonModifiers(Qt::KeyboardModifiers flags)
{
    // Stays 0 when none of the four is held, which recorded() takes as a refusal.
    quint32 mask = 0;
    if (flags & Qt::MetaModifier)
        mask |= GlobalHotkeys::cmdKey;
    if (flags & Qt::ShiftModifier)
        mask |= GlobalHotkeys::shiftKey;
    if (flags & Qt::AltModifier)
        mask |= GlobalHotkeys::optionKey;
    if (flags & Qt::ControlModifier)
        mask |= GlobalHotkeys::controlKey;
    return mask;
}

QString DevHotkeys::label(Qt::KeyboardModifiers flags, const QString &characters)
{
    // The order of the tests fixes the order of the signs, whichever key went down first: Shift
    // and Control with "k" give "⌃⇧K".
    QString out;
    if (flags & Qt::ControlModifier)
        out += u'⌃';
    if (flags & Qt::AltModifier)
        out += u'⌥';
    if (flags & Qt::ShiftModifier)
        out += u'⇧';
    if (flags & Qt::MetaModifier)
        out += u'⌘';
    return out + (characters.isEmpty() ? QStringLiteral("?") : characters.toUpper());
}

QString DevHotkeys::label(const QKeyEvent &event)
{
    // The key itself, not what the modifiers make of it (Control gives control codes).
    QString characters;
    // Qt numbers Latin-1 keys by their character code, so Control with K still has key() 0x4b and
    // gives "K". A key beyond that range without printable text, such as F1, leaves the string
    // empty and is shown as "?".
    if (event.key() >= 0x20 && event.key() <= 0xff)
        characters = QChar(event.key());
    else if (!event.text().isEmpty() && event.text().at(0).isPrint())
        characters = event.text();
    return label(event.modifiers(), characters);
}

QString DevHotkeys::keyName(quint32 keysym)
{
    // Keysyms in this range equal their Latin-1 characters, so 0x6b gives "K". Space, delete and
    // the no-break space are left out because they have no visible character; space gets its sign
    // below.
    if (keysym > 0x20 && keysym <= 0xff && keysym != 0x7f && keysym != 0xa0)
        return QString(QChar(keysym)).toUpper();
    // The function keysyms are consecutive: 0xffbe gives F1 and 0xffd1 gives 19 + 1, F20.
    if (keysym >= 0xffbe && keysym <= 0xffd1)
        return QStringLiteral("F%1").arg(keysym - 0xffbe + 1);
    static const QMap<quint32, QString> signs{
        {0x20, QStringLiteral("␣")},   {0xff0d, QStringLiteral("↩")}, {0xff8d, QStringLiteral("⌤")},
        {0xff09, QStringLiteral("⇥")}, {0xff08, QStringLiteral("⌫")}, {0xffff, QStringLiteral("⌦")},
        {0xff50, QStringLiteral("↖")}, {0xff57, QStringLiteral("↘")}, {0xff55, QStringLiteral("⇞")},
        {0xff56, QStringLiteral("⇟")}, {0xff51, QStringLiteral("←")}, {0xff53, QStringLiteral("→")},
        {0xff52, QStringLiteral("↑")}, {0xff54, QStringLiteral("↓")},
    };
    return signs.value(keysym);
}

std::optional<DevHotkeys::Shortcut> DevHotkeys::recorded(quint32 keysym, Qt::KeyboardModifiers flags)
{
    const std::optional<quint32> keyCode = GlobalHotkeys::keyCode(keysym);
    const quint32 mask = carbonModifiers(flags);
    // A zero mask is refused here as in decode(), so whatever is recorded can be read back later.
    if (!keyCode || !mask)
        return std::nullopt;
    return Shortcut{*keyCode, mask, label(flags, keyName(keysym))};
}

QByteArray DevHotkeys::encode(const Shortcuts &shortcuts)
{
    QJsonObject object;
    for (auto it = shortcuts.cbegin(); it != shortcuts.cend(); ++it) {
        // The member names must match those decode() reads. The cast to qint64 picks a QJsonValue
        // constructor that holds the full unsigned range; an int would not.
        object.insert(it.key(), QJsonObject{{QStringLiteral("keyCode"), qint64(it.value().keyCode)},
                                            {QStringLiteral("modifiers"), qint64(it.value().modifiers)},
                                            {QStringLiteral("label"), it.value().label}});
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<DevHotkeys::Shortcuts> DevHotkeys::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    Shortcuts out;
    const QJsonObject object = doc.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // A value that is no object yields an empty one, so the reads below are harmless and the
        // check after them refuses it. One bad entry discards the whole map, while "{}" decodes to
        // a valid empty one.
        const QJsonObject o = it.value().toObject();
        const std::optional<quint32> keyCode = unsigned32(o.value(QStringLiteral("keyCode")));
        const std::optional<quint32> modifiers = unsigned32(o.value(QStringLiteral("modifiers")));
        const QJsonValue label = o.value(QStringLiteral("label"));
        // A shortcut is recorded only with a modifier; a stored one without
        // would grab the bare key for the whole desktop.
        constexpr quint32 anyModifier =
            GlobalHotkeys::cmdKey | GlobalHotkeys::shiftKey | GlobalHotkeys::optionKey | GlobalHotkeys::controlKey;
        if (!it.value().isObject() || !keyCode || !modifiers || !(*modifiers & anyModifier) || !label.isString())
            return std::nullopt;
        out.insert(it.key(), {*keyCode, *modifiers, label.toString()});
    }
    return out;
}

#include "moc_DevHotkeys.cpp"
