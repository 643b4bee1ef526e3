#pragma once

#include "AppRecords.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// How the leftover search decides that a name belongs to an application.
namespace LeftoverFinder {

// Words that never serve as a name token.
const QSet<QString> &genericNames();

struct Match
{
    Leftover::Confidence confidence = Leftover::Confidence::likely;
    QString reason;
    std::optional<QString> helper; // a privileged helper tool a launch item starts
};

// What the matchers know about the application and the other installed ones;
// built once per search.
struct MatchContext
{
    MatchContext(const InstalledApp &app, const QList<InstalledApp> &others);

    InstalledApp app;
    QList<InstalledApp> others;
    QString bundleID; // lower case
    QSet<QString> nameTokens;
    QSet<QString> vendorNames;
    bool teamIDIsUnique = false;
    bool vendorPrefixIsUnique = false;

    // Name, bundle file name and executable name in lower case, of at least
    // four characters and not generic.
    static QSet<QString> tokens(const InstalledApp &app);
    // Lower case without ".plist", ".savedstate", ".binarycookies", ".log".
    static QString base(const QString &fileName);

    std::optional<Match> match(const QString &name, bool allowsName, bool allowsTeamPrefix) const;
    // The base names a longer identifier of another application, or a
    // second copy shares the identifier.
    bool belongsToOtherApp(const QString &base) const;
    // A launchd property list (physical path) that starts, names or is named
    // after the application.
    std::optional<Match> matchLaunchItem(const QString &path) const;

    // `base` is the identifier, starts with it and a dot, or ends with a dot and it.
    static bool namesIdentifier(const QString &base, const QString &identifier);
};

} // namespace LeftoverFinder
