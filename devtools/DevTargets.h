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

// Nothing when the folder may be added as an extra cache folder, else why
// not: the place rules below, then the cleanup guard's rules for the AI-tool
// caches (below one of the category's cache roots, named like a tool's
// cache, not protected), each refusal naming the rule that failed.
std::optional<QString> reasonAgainst(const QString &folder);
// The same rules with `home` in place of the user's home folder as
// configured, for judging where a link really leads against the home as it
// resolves.
std::optional<QString> reasonAgainst(const QString &folder, const QString &home);
// The guard's part: nothing when the AI-tool clean may empty the folder.
std::optional<QString> guardReason(const QString &folder);
// Why a stored entry of "devExtraFolders" is one the AI-tool scanner leaves
// out ("Nicht in Gebrauch – …"), or nothing when it is used.
std::optional<QString> notInUse(const QString &stored);

} // namespace DevTargets
