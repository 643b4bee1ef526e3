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

// Nothing when the folder may be added as an extra AI-tool folder, else why
// not, judged on the written path: outside the home folder, the home
// itself, one of its standard folders, or protected (credentials, settings).
std::optional<QString> reasonAgainst(const QString &folder);
// The same, and where the folder's links lead: a link out of the home folder
// counts as outside it.
std::optional<QString> reasonAgainstWhereItLeads(const QString &folder);
// Why a stored entry of "devExtraFolders" is one the AI-tool scanner leaves
// out ("Nicht in Gebrauch – …"), or nothing when it is used.
std::optional<QString> notInUse(const QString &stored);

} // namespace DevTargets
