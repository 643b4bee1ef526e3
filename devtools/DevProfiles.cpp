/*
 * Stores the user's clean-up profiles and panel tiles, and turns stored values back into usable
 * ones. Profiles are kept as JSON bytes, tiles as a list of "tool:" and "profile:" texts. Reading
 * checks the stored type first and falls back to built-in values, so callers of DevProfiles::all
 * and DevTile::chosen get a non-empty list. Tiles depend on profiles: a profile tile holds only
 * the identifier, and its title and availability are looked up in the stored profiles on each
 * call.
 */
#include "DevProfiles.h"

#include "Defaults.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

const QString kProfilesKey = QStringLiteral("devProfiles");
const QString kTilesKey = QStringLiteral("devTiles");

// The name is what tile identifiers store, so renaming one makes chosen() drop the tiles saved
// under it. The title is the untranslated source text; DevTile::title translates it when asked, in
// the language then in use.
struct Tool
{
    const char *name;
    const char *title;
    const char *symbol;
};

// In the order DevTile::available() lists them.
constexpr Tool kTools[] = {
    {"aiTools", QT_TRANSLATE_NOOP("DevProfiles", "KI-Werkzeuge"), "brain"},
    {"browser", QT_TRANSLATE_NOOP("DevProfiles", "Browser"), "globe"},
    {"ports", QT_TRANSLATE_NOOP("DevProfiles", "Ports"), "powerplug"},
    {"helpers", QT_TRANSLATE_NOOP("DevProfiles", "Helfer"), "wrench.and.screwdriver"},
    {"models", QT_TRANSLATE_NOOP("DevProfiles", "Modelle"), "shippingbox"},
    {"project", QT_TRANSLATE_NOOP("DevProfiles", "Projekt"), "shippingbox.and.arrow.backward"},
};

// Gives a pointer into the constant table, or null for an unknown name, which title() and symbol()
// turn into fallbacks.
const Tool *toolNamed(const QString &name)
{
    for (const Tool &t : kTools) {
        if (name == QLatin1String(t.name))
            return &t;
    }
    return nullptr;
}

} // namespace

namespace DevActions {

// fromRawValue searches this list, so an action left out here could be written by encode but not
// read back.
QList<DevAction> all() { return {DevAction::browserCaches, DevAction::aiTools, DevAction::dns}; }

QString rawValue(DevAction action)
{
    // These texts are the stored form. Changing one makes decode refuse every list that still
    // holds the old text.
    switch (action) {
    case DevAction::browserCaches: return QStringLiteral("browserCaches");
    case DevAction::aiTools: return QStringLiteral("aiTools");
    case DevAction::dns: return QStringLiteral("dns");
    }
    return {};
}

std::optional<DevAction> fromRawValue(const QString &raw)
{
    for (DevAction a : all()) {
        if (rawValue(a) == raw)
            return a;
    }
    return std::nullopt;
}

QString title(DevAction action)
{
    switch (action) {
    case DevAction::browserCaches: return QCoreApplication::translate("DevProfiles", "Browser-Caches");
    case DevAction::aiTools: return QCoreApplication::translate("DevProfiles", "KI-Werkzeuge");
    case DevAction::dns: return QCoreApplication::translate("DevProfiles", "DNS-Cache");
    }
    return {};
}

} // namespace DevActions

DevProfile DevProfile::make(const QString &name, const QList<DevAction> &actions, bool closesBrowsers)
{
    return {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), name, actions, closesBrowsers};
}

namespace DevProfiles {

DevProfile standard()
{
    // The identifier is fixed, unlike the UUIDs from make, because DevTile::defaults refers to
    // this profile by it.
    return {QStringLiteral("standard"), QCoreApplication::translate("DevProfiles", "Frisch starten"),
            {DevAction::browserCaches, DevAction::aiTools, DevAction::dns}, false};
}

QByteArray encode(const QList<DevProfile> &profiles)
{
    QJsonArray array;
    for (const DevProfile &p : profiles) {
        QJsonArray actions;
        for (DevAction a : p.actions)
            actions.append(DevActions::rawValue(a));
        // All four fields are written even when false or empty, since decode refuses an element
        // that lacks one.
        array.append(QJsonObject{{QStringLiteral("id"), p.id},
                                 {QStringLiteral("name"), p.name},
                                 {QStringLiteral("actions"), actions},
                                 {QStringLiteral("closesBrowsers"), p.closesBrowsers}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// All or nothing: one bad profile or action discards the whole list, so no profile comes back with
// fewer actions than were saved. An empty array is valid and gives an empty list, which all()
// handles separately.
std::optional<QList<DevProfile>> decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<DevProfile> out;
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        const QJsonValue id = o.value(QStringLiteral("id"));
        const QJsonValue name = o.value(QStringLiteral("name"));
        const QJsonValue actions = o.value(QStringLiteral("actions"));
        const QJsonValue closes = o.value(QStringLiteral("closesBrowsers"));
        // For an element that is no object, the lookups above ran on an empty object and found
        // nothing; it is refused here together with missing and mistyped fields.
        if (!v.isObject() || !id.isString() || !name.isString() || !actions.isArray() || !closes.isBool())
            return std::nullopt;
        DevProfile p{id.toString(), name.toString(), {}, closes.toBool()};
        for (const QJsonValue &a : actions.toArray()) {
            const std::optional<DevAction> action = a.isString() ? DevActions::fromRawValue(a.toString()) : std::nullopt;
            if (!action)
                return std::nullopt;
            p.actions << *action;
        }
        out << p;
    }
    return out;
}

QList<DevProfile> all()
{
    const QVariant stored = Defaults::shared().value(kProfilesKey);
    if (stored.typeId() != QMetaType::QByteArray)
        return {standard()};
    const std::optional<QList<DevProfile>> profiles = decode(stored.toByteArray());
    // An empty list counts like an unreadable one, so saving no profiles brings the standard
    // profile back at the next read.
    if (!profiles || profiles->isEmpty())
        return {standard()};
    return *profiles;
}

void setAll(const QList<DevProfile> &profiles) { Defaults::shared().setValue(kProfilesKey, encode(profiles)); }

// Searches all(), so "standard" is found even when nothing is stored. With repeated identifiers
// the first profile wins.
std::optional<DevProfile> profile(const QString &id)
{
    for (const DevProfile &p : all()) {
        if (p.id == id)
            return p;
    }
    return std::nullopt;
}

} // namespace DevProfiles

// "profile:standard" gives a profile tile named "standard". Only the prefix is cut off, so further
// colons stay in the name, and "tool:" alone gives an empty name; chosen() is what sorts out
// unknown ones.
std::optional<DevTile> DevTile::fromId(const QString &id)
{
    static const QString tool = QStringLiteral("tool:");
    static const QString profile = QStringLiteral("profile:");
    if (id.startsWith(tool))
        return DevTile::tool(id.mid(tool.size()));
    if (id.startsWith(profile))
        return DevTile::profile(id.mid(profile.size()));
    return std::nullopt;
}

QString DevTile::id() const
{
    return (kind == Kind::tool ? QStringLiteral("tool:") : QStringLiteral("profile:")) + name;
}

QString DevTile::title() const
{
    if (kind == Kind::profile) {
        const std::optional<DevProfile> p = DevProfiles::profile(name);
        // The profile may have been removed since the tile was made; a general word then stands in
        // for its name.
        return p ? p->name : QCoreApplication::translate("DevProfiles", "Profil");
    }
    const Tool *t = toolNamed(name);
    return t ? QCoreApplication::translate("DevProfiles", t->title) : name;
}

QString DevTile::symbol() const
{
    if (kind == Kind::profile)
        return QStringLiteral("sparkles");
    const Tool *t = toolNamed(name);
    return t ? QLatin1String(t->symbol) : QStringLiteral("square");
}

QList<DevTile> DevTile::available()
{
    QList<DevTile> out;
    for (const DevProfile &p : DevProfiles::all())
        out << DevTile::profile(p.id);
    for (const Tool &t : kTools)
        out << DevTile::tool(QLatin1String(t.name));
    return out;
}

// The models tool is on offer in available() but not among these.
QList<DevTile> DevTile::defaults()
{
    return {DevTile::profile(QStringLiteral("standard")), DevTile::tool(QStringLiteral("project")),
            DevTile::tool(QStringLiteral("aiTools")),     DevTile::tool(QStringLiteral("browser")),
            DevTile::tool(QStringLiteral("ports")),       DevTile::tool(QStringLiteral("helpers"))};
}

QList<DevTile> DevTile::chosen()
{
    const QVariant stored = Defaults::shared().value(kTilesKey);
    if (stored.typeId() != QMetaType::QVariantList)
        return defaults();
    // Collected once, because available() reads and decodes the stored profiles on every call.
    QStringList availableIds;
    for (const DevTile &t : available())
        availableIds << t.id();
    QList<DevTile> out;
    for (const QVariant &v : stored.toList()) {
        // A list holding anything but texts is not the stored form.
        if (v.typeId() != QMetaType::QString)
            return defaults();
        const std::optional<DevTile> tile = fromId(v.toString());
        if (tile && availableIds.contains(tile->id()))
            out << *tile;
    }
    // Stored "tool:ports", "tool:x", "tool:ports" gives the ports tile twice, as the unknown one
    // is skipped. Only when no tile is left do the defaults step in.
    return out.isEmpty() ? defaults() : out;
}

// Written as a list of texts, the one form chosen() accepts. An empty list can be stored but reads
// back as the defaults.
void DevTile::setChosen(const QList<DevTile> &tiles)
{
    QVariantList ids;
    for (const DevTile &t : tiles)
        ids << t.id();
    Defaults::shared().setValue(kTilesKey, ids);
}
