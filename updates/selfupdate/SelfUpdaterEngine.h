#pragma once

#include "AppRecords.h"
#include "Download.h"
#include "MacFacts.h"
#include "SparkleItem.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

// The work behind the app's own updates: reading its appcast feed, loading,
// proving and unpacking a newer version into a private staging folder, and
// putting it in place of the running bundle. Every call but settings() and
// displayVersion() blocks (network, files): run them off the GUI thread.
// Failures are German sentences that say nothing was changed.
namespace SelfUpdate {

// What the information dictionary says about the app's own updates.
struct Settings
{
    QString bundlePath;
    std::optional<QUrl> feed;         // "SUFeedURL"
    std::optional<QString> publicKey; // "SUPublicEDKey": Base64 of the Ed25519 key
};
Settings settings();

// Why no update can be looked for with these settings, or none.
std::optional<QString> settingsProblem(const Settings &settings);

struct Check
{
    std::optional<SparkleItem> item;  // a newer version to offer
    std::optional<QString> failure;   // the check itself failed
};

// Reads the feed (https only) and picks the newest item of the default
// channel and of `channels` that fits this Mac; offered only when it is newer
// than `self`.
Check check(const Settings &settings, const InstalledApp &self, const QSet<QString> &channels,
            const MacFacts &mac = MacFacts::current());

// "2.1" of an item: its display version, else its build.
QString displayVersion(const SparkleItem &item);

struct Staged
{
    QString folder; // "Quorvel-Selbstupdate-<UUID>", mode 0700, in the temporary folder
    QString bundle; // the proven new bundle inside it
    QString version;
    bool operator==(const Staged &) const = default;
};

// Loads the item over https only, checks its Ed25519 signature before
// anything is unpacked, unpacks it and checks that the bundle is this app in
// a newer version. Nothing is left behind on failure.
std::optional<Staged> stage(const SparkleItem &item, const Settings &settings, const InstalledApp &self,
                            const UpdateInstaller::DownloadProgress &progress, QString *failure);

// Puts the staged bundle in the place of `self` (the old one goes to the
// Trash) after checking once more that the staging is still the private one
// made by stage(). The staging folder is gone afterwards, whatever happened.
std::optional<QString> install(const Staged &staged, const InstalledApp &self);

// Removes a staging folder that will not be installed.
void discard(const Staged &staged);

// The bundle's main program, for the relaunch; empty when it has none.
QString executableOf(const QString &bundle);

} // namespace SelfUpdate
