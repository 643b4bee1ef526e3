#pragma once

#include "AppRecords.h"
#include "MacFacts.h"
#include "UpdateInfo.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// What an application bundle tells about its updates. Reading is local only
// (the network calls live in BundleNetwork.cpp). Any thread.
namespace BundleInspector {

struct Hints
{
    std::optional<QUrl> electronFeed;
    std::optional<QUrl> updateEndpoint;
    std::optional<QUrl> downloadPage;
    std::optional<QUrl> keystoneURL;
    bool operator==(const Hints &) const = default;
};

struct ElectronRelease
{
    QString version;
    std::optional<QUrl> download;
    std::optional<QString> reason; // German; set only without a download
    bool operator==(const ElectronRelease &) const = default;
};

// The hints of the application, cached per bundle path, version and build
// for the life of the process (a scan of a large executable happens once).
Hints hints(const InstalledApp &app);
void clearCacheForTesting();

// The addresses written in plain text inside `bytes`, in scan order without
// repeats: runs of link characters from "http:"/"https:", 13 to 300 bytes.
QStringList linkTexts(QByteArrayView bytes);
// linkTexts of the file (mapped, never above 299,999,999 bytes) turned into URLs with a dotted host.
QList<QUrl> links(const QString &executable);
QStringList vendorTokens(const InstalledApp &app);
bool isUpdateEndpoint(const QUrl &url);
bool isDownloadPage(const QUrl &url);
int score(const QUrl &url);
QUrl secure(const QUrl &url);

// Flat "key: value" lines (not YAML): nested and list lines skipped, quotes
// trimmed, only line feeds split.
QHash<QString, QString> simpleYAML(const QString &text);
// The release-feed address named by an app-update.yml; `githubBase` is the
// code-hosting address up to the owner.
std::optional<QUrl> electronFeed(const QString &ymlPath, const QString &githubBase);
// The release that a release feed's body names for this Mac; none when the
// body is no release feed, or (with `failure` saying why in German) one past
// the bounds of FeedLimits.
std::optional<ElectronRelease> electronRelease(const QByteArray &body, const QUrl &feed, const MacFacts &mac,
                                               QString *failure = nullptr);

// Fetches the release feed on the default session; none when it cannot be
// read, and `failure` (when given) says why when it was refused for its size.
std::optional<ElectronRelease> electronRelease(const QUrl &feed, const MacFacts &mac = MacFacts::current(),
                                               QString *failure = nullptr);
// A HEAD request answers 200–399 or 405 (default session, 8 s without data).
bool isReachable(const QUrl &url);

// An update the application's own updater already staged under `home`
// (default: Paths::home()), newer than the installed version.
std::optional<PendingUpdate> pendingUpdate(const InstalledApp &app, const QString &home = {});

} // namespace BundleInspector
