#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The cache targets the developer tools clear, written for display, and the
// check of an extra AI-tool cache folder the user wants to add. Stateless;
// any thread.
namespace DevTargets {

enum class Group { aiTools, browsers };

QString rawValue(Group group);
QString title(Group group);

struct Target
{
    QString id; // the value "devOffTargets" records
    Group group = Group::aiTools;
    QString name;
    QString bundleID; // empty: no application bundle
    QStringList paths; // "~" for the home folder, "<Zwischenspeicher>", "<Profil>"
    bool operator==(const Target &) const = default;
};

// The 13 targets: six AI tools, then seven browsers.
const QList<Target> &all();
QList<Target> targets(Group group);

// Nothing when the folder may be added as an extra cache folder, else why not.
std::optional<QString> reasonAgainst(const QString &folder);
// The same rules with `home` in place of the user's home folder as configured,
// for judging where a link really leads against the home as it resolves.
std::optional<QString> reasonAgainst(const QString &folder, const QString &home);

} // namespace DevTargets
