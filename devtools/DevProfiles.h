#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the places that start developer tools share: the actions a profile
// can hold, the stored profiles ("devProfiles") and the tiles of the
// menu-bar panel ("devTiles"). Reading never fails and never writes: a stored
// value of the wrong kind reads as the default and stays as it is.

enum class DevAction { browserCaches, aiTools, dns };

namespace DevActions {
QList<DevAction> all();
QString rawValue(DevAction action);
std::optional<DevAction> fromRawValue(const QString &raw);
QString title(DevAction action);
} // namespace DevActions

struct DevProfile
{
    QString id;
    QString name;
    QList<DevAction> actions;
    bool closesBrowsers = false;

    // A new profile gets a fresh UUID as its identifier.
    static DevProfile make(const QString &name, const QList<DevAction> &actions, bool closesBrowsers);
    bool operator==(const DevProfile &) const = default;
};

namespace DevProfiles {
// "Frisch starten": browser caches, AI-tool caches, DNS; leaves browsers open.
DevProfile standard();
// The stored profiles; the standard profile alone when none can be read.
QList<DevProfile> all();
void setAll(const QList<DevProfile> &profiles);
std::optional<DevProfile> profile(const QString &id);

// The JSON form kept under "devProfiles"; decode gives nothing when any
// element is incomplete, of the wrong type or names an unknown action.
QByteArray encode(const QList<DevProfile> &profiles);
std::optional<QList<DevProfile>> decode(const QByteArray &json);
} // namespace DevProfiles

struct DevTile
{
    enum class Kind { tool, profile };
    Kind kind = Kind::tool;
    QString name; // the tool name, or the profile identifier

    static DevTile tool(const QString &name) { return {Kind::tool, name}; }
    static DevTile profile(const QString &id) { return {Kind::profile, id}; }
    // "tool:<name>" or "profile:<id>"; the rest is not checked.
    static std::optional<DevTile> fromId(const QString &id);

    QString id() const;
    QString title() const;
    QString symbol() const;
    bool operator==(const DevTile &) const = default;

    // One tile per stored profile, then the six tools.
    static QList<DevTile> available();
    // The standard profile, then project, aiTools, browser, ports, helpers.
    static QList<DevTile> defaults();
    // The panel's tiles, stored order and repeats kept; the defaults when
    // nothing usable is stored.
    static QList<DevTile> chosen();
    static void setChosen(const QList<DevTile> &tiles);
};
