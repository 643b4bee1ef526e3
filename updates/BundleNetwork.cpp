/*
 * Fetches release feeds and probes addresses over the network, leaving the bodies to the parsers.
 * Each function builds one request, blocks in UpdateNetwork::fetch() and decides what the response
 * means. Nothing is cached here, so each call sends its request anew.
 */
#include "BundleInspector.h"
#include "SparkleFeed.h"
#include "UpdateNetwork.h"

#include <QCoreApplication>

// The network side of the bundle and feed readers.

namespace BundleInspector {

std::optional<ElectronRelease> electronRelease(const QUrl &feed, const MacFacts &mac, QString *failure)
{
    UpdateNetwork::Request request;
    request.url = feed;
    request.session = UpdateNetwork::Session::standard;
    const auto response = UpdateNetwork::fetch(request);
    // A file address gives no release even if it was fetched. `failure` stays untouched here; only
    // the reader of the body is handed it.
    if (!response.ok() || feed.isLocalFile())
        return std::nullopt;
    return electronRelease(response.body, feed, mac, failure);
}

bool isReachable(const QUrl &url)
{
    UpdateNetwork::Request request;
    request.url = url;
    request.method = "HEAD";
    request.session = UpdateNetwork::Session::standard;
    UpdateNetwork::Limits limits = UpdateNetwork::config().standard;
    // Waits at most 8 seconds without data; a shorter configured limit stays.
    limits.idleMs = std::min(limits.idleMs, 8000);
    request.limits = limits;
    const auto response = UpdateNetwork::fetch(request);
    // A server that refuses HEAD still exists.
    return response.ok() || (response.status >= 300 && response.status <= 399) || response.status == 405;
}

} // namespace BundleInspector

namespace SparkleFeed {

std::optional<QList<SparkleItem>> items(const QUrl &feed, const InstalledApp &app, QString *failure)
{
    UpdateNetwork::Request request;
    request.url = feed;
    request.userAgent = userAgent(app);
    const auto response = UpdateNetwork::fetch(request);
    if (!response.ok()) {
        // A local feed gets its own wording instead of the network's failure text. When the fetch
        // succeeds, `failure` is left to parse().
        if (failure)
            *failure = QCoreApplication::translate("SparkleFeed", "Der Update-Feed der App ließ sich nicht laden (%1).")
                           .arg(feed.isLocalFile() ? QCoreApplication::translate("SparkleFeed", "Datei nicht lesbar")
                                                   : UpdateNetwork::failureText(response));
        return std::nullopt;
    }
    return parse(response.body, failure);
}

} // namespace SparkleFeed
