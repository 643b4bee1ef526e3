/*
 * Reads and writes the updates screen's choices in the shared defaults store and sorts changed
 * keys by the part of the screen they affect. Nothing is cached: each getter asks the store again
 * and checks the type of what it finds, so a value written elsewhere takes effect at the next
 * read. The setters check their input against the offered values and drop the rest.
 */
#include "UpdatesSettings.h"

#include "Defaults.h"
#include "UpdatesRows.h"

#include <optional>

namespace {

// These texts are the names under which choices are stored, so changing one makes the choice saved
// under the old name unreachable. A new key also needs a place in touched(), or its changes count
// as touching nothing.
const QString keyInterval = QStringLiteral("updateIntervalHours");
const QString keyArrangement = QStringLiteral("updatesArrangement");
const QString keyKindFilter = QStringLiteral("updatesKindFilter");
const QString keyShowsManaged = QStringLiteral("updatesShowsManaged");
const QString keyShowsUnconfirmed = QStringLiteral("updatesShowsUnconfirmed");
const QString keyShowsUpToDate = QStringLiteral("updatesShowsUpToDate");
const QString keyShowsUnknown = QStringLiteral("updatesShowsUnknown");
const QString keyShowsUninstall = QStringLiteral("showsUninstallInUpdates");

// Group name in QML → its settings key and default.
struct Group
{
    QString key;
    bool fallback;
};
// The fallbacks here must equal those in the shows… getters below, because toggleGroup negates the
// value read with them.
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

UpdatesSettings::Touches UpdatesSettings::touched(const QString &key)
{
    if (key == keyArrangement || key == keyKindFilter)
        return Touches::lists;
    if (key == keyShowsManaged || key == keyShowsUnconfirmed || key == keyShowsUpToDate || key == keyShowsUnknown)
        return Touches::groups;
    if (key == keyInterval)
        return Touches::schedule;
    if (key == keyShowsUninstall)
        return Touches::uninstallShortcut;
    return Touches::nothing;
}

// Strict about the type: a stored number 1 or the text "true" is not converted but gives the
// fallback.
bool UpdatesSettings::readBool(const QString &key, bool fallback) const
{
    const QVariant v = m_defaults.value(key);
    return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
}

QString UpdatesSettings::arrangement() const
{
    const QVariant v = m_defaults.value(keyArrangement);
    if (v.typeId() == QMetaType::QString && v.toString() == QLatin1String("byKind"))
        return QStringLiteral("byKind");
    return QStringLiteral("byName");
}

QString UpdatesSettings::kindFilter() const
{
    // An unknown text stays what it is: it keeps nothing and offers "Alle zeigen".
    const QVariant v = m_defaults.value(keyKindFilter);
    return v.typeId() == QMetaType::QString ? v.toString() : QStringLiteral("all");
}

bool UpdatesSettings::showsManaged() const { return readBool(keyShowsManaged, true); }
bool UpdatesSettings::showsUnconfirmed() const { return readBool(keyShowsUnconfirmed, false); }
bool UpdatesSettings::showsUpToDate() const { return readBool(keyShowsUpToDate, false); }
bool UpdatesSettings::showsUnknown() const { return readBool(keyShowsUnknown, false); }

bool UpdatesSettings::showsUninstall() const
{
    // Only a stored true shows the shortcut.
    const QVariant v = m_defaults.value(keyShowsUninstall);
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// Handed on as stored, without a type check, so the caller has to deal with a value of the wrong
// type.
QVariant UpdatesSettings::storedInterval() const { return m_defaults.value(keyInterval); }

void UpdatesSettings::setArrangement(const QString &arrangement)
{
    if (arrangement == QLatin1String("byName") || arrangement == QLatin1String("byKind"))
        m_defaults.setValue(keyArrangement, arrangement);
}

// Any other text is ignored and the earlier choice stays stored. The getter doesn't repeat this
// check, so it can still return a text that was written some other way.
void UpdatesSettings::setKindFilter(const QString &filter)
{
    if (filter == QLatin1String("all") || UpdatesRows::kinds().contains(filter))
        m_defaults.setValue(keyKindFilter, filter);
}

// Flips what the getter currently reports, default included. With nothing stored, the first toggle
// of "managed" writes false and that of "unknown" writes true. An unrecognised group name writes
// nothing.
void UpdatesSettings::toggleGroup(const QString &group)
{
    const std::optional<Group> g = groupOf(group);
    if (g)
        m_defaults.setValue(g->key, !readBool(g->key, g->fallback));
}
