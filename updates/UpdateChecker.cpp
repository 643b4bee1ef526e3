#include "UpdateChecker.h"

#include "BundleInspector.h"
#include "HomebrewIndex.h"
#include "SparkleFeed.h"
#include "UpdateNetwork.h"

#include "AppScanner.h"
#include <QCoreApplication>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>

namespace {

using Kind = UpdateInfo::StatusKind;
using Mech = UpdateMechanism::Kind;

struct Connection
{
    QUrl url;
    UpdateNetwork::Session session;
};

UpdateInfo starting(const InstalledApp &app, const UpdateMechanism &mechanism)
{
    UpdateInfo info;
    info.app = app;
    info.mechanism = mechanism;
    info.status = UpdateInfo::Status::unknown(QCoreApplication::translate("UpdateChecker", "Keine Update-Quelle gefunden"));
    return info;
}

// `failedSource`: why the source asked before the index gave no answer
// (an appcast that could not be read); it is the reason when the index
// has no cask either.
UpdateInfo homebrewInfo(UpdateInfo info, const MacFacts &mac, const QString &failedSource = {})
{
    const auto [cask, catalogueRead] = HomebrewIndex::shared().lookup(info.app);
    const bool ownUpdater = info.mechanism.hasOwnUpdater();
    if (!cask) {
        // A source that could not be asked is no answer: never "nothing public".
        if (!failedSource.isEmpty())
            info.status = UpdateInfo::Status::failed(failedSource);
        else if (!catalogueRead)
            info.status = UpdateInfo::Status::failed(QCoreApplication::translate(
                "UpdateChecker", "Der Homebrew-Katalog ließ sich nicht laden – bitte später erneut prüfen."));
        else
            info.status = UpdateInfo::Status::unknown(
                ownUpdater ? QCoreApplication::translate("UpdateChecker", "Die App prüft selbst auf Updates – eine öffentliche Versionsangabe gibt es nicht.")
                           : QCoreApplication::translate("UpdateChecker", "Keine öffentliche Versionsangabe gefunden."));
        return info;
    }
    info.source = UpdateInfo::Source::homebrew;
    info.homepage = cask->homepage;
    const auto forMac = cask->forThisMac(mac);
    if (!forMac.version) {
        info.status = UpdateInfo::Status::of(Kind::upToDate);
        info.note = forMac.reason;
        return info;
    }
    const QStringList pieces = forMac.version->split(u',', Qt::SkipEmptyParts);
    info.latestVersion = pieces.isEmpty() ? *forMac.version : pieces.first();
    info.status = UpdateChecker::compare(info.app.version, forMac.version);
    if (info.status.kind != Kind::available)
        return info;
    if (ownUpdater) {
        info.status = UpdateInfo::Status::of(Kind::unconfirmed);
        info.note = QCoreApplication::translate("UpdateChecker", "Öffentlich genannt: %1. Ob sie für diesen Mac (%2) bereitsteht, entscheidet der Updater der App "
                       "– er bietet sie an, sobald sie passt.")
                        .arg(*info.latestVersion, mac.description());
    } else if (!cask->confirmsThisMac(mac)) {
        info.status = UpdateInfo::Status::of(Kind::unconfirmed);
        info.note = QCoreApplication::translate("UpdateChecker", "Öffentlich genannt: %1. Ob sie auf diesem Mac (%2) läuft, ist nicht belegt – bitte vor dem "
                       "Laden auf der Seite des Herstellers prüfen.")
                        .arg(*info.latestVersion, mac.description());
    }
    return info;
}

UpdateInfo sourceInfo(const InstalledApp &app, const UpdateMechanism &mechanism,
                      const std::optional<AppStoreLookup::Entry> &store, bool storeFailed, const MacFacts &mac)
{
    UpdateInfo info = starting(app, mechanism);
    if (mechanism.kind == Mech::managed) {
        info.status = UpdateInfo::Status::of(Kind::managedByApp);
        info.note = QCoreApplication::translate("UpdateChecker", "Wird über %1 aktualisiert.").arg(mechanism.name);
        return info;
    }
    // A release feed refused for its size says so where no other source answers.
    QString electronFailure;
    if (mechanism.kind != Mech::appStore) {
        const auto hints = BundleInspector::hints(app);
        if (hints.electronFeed) {
            if (const auto release = BundleInspector::electronRelease(*hints.electronFeed, mac, &electronFailure)) {
                info.source = UpdateInfo::Source::appFeed;
                info.latestVersion = release->version;
                info.directDownload = release->download;
                if (release->reason) {
                    info.status = UpdateInfo::Status::of(Kind::upToDate);
                    info.note = release->reason;
                } else {
                    info.status = UpdateChecker::compare(app.version, release->version);
                    if (info.status.kind == Kind::available) {
                        info.status = UpdateInfo::Status::of(Kind::managedByApp);
                        info.note = QCoreApplication::translate("UpdateChecker", "Version %1 steht beim Hersteller für diesen Mac bereit. Die App installiert sie "
                                       "selbst – oder per Direkt-Download.")
                                        .arg(release->version);
                    }
                }
                return info;
            }
        }
    }
    switch (mechanism.kind) {
    case Mech::sparkle: {
        if (!mechanism.feed)
            return homebrewInfo(info, mac, electronFailure);
        QString feedFailure;
        const auto items = SparkleFeed::items(*mechanism.feed, app, &feedFailure);
        if (!items || items->isEmpty())
            return homebrewInfo(info, mac, items ? electronFailure : feedFailure);
        const auto item = SparkleFeed::newest(*items, mac);
        info.source = UpdateInfo::Source::sparkle;
        if (!item) {
            info.status = UpdateInfo::Status::of(Kind::upToDate);
            info.note = QCoreApplication::translate("UpdateChecker", "Keine neuere Version für diesen Mac (%1).").arg(mac.description());
            return info;
        }
        info.sparkleItem = item;
        info.latestVersion = item->shortVersion ? item->shortVersion : item->version;
        info.releaseNotesURL = item->releaseNotesURL ? item->releaseNotesURL : item->infoURL;
        info.status = item->version && app.buildVersion ? UpdateChecker::compare(app.buildVersion, item->version)
                                                        : UpdateChecker::compare(app.version, item->shortVersion);
        return info;
    }
    case Mech::appStore: {
        if (!store && storeFailed) {
            info.status = UpdateInfo::Status::failed(QCoreApplication::translate(
                "UpdateChecker", "Die Abfrage beim App Store ist fehlgeschlagen – bitte später erneut prüfen."));
            return info;
        }
        if (!store) {
            info.status = UpdateInfo::Status::unknown(QCoreApplication::translate("UpdateChecker", "Im App Store nicht (mehr) zu finden – etwa weil die App "
                                                         "eingestellt wurde oder eine iPad-App ist."));
            return info;
        }
        info.source = UpdateInfo::Source::appStore;
        info.storeURL = store->storeURL;
        if (!store->isMacListing) {
            info.status = UpdateInfo::Status::unknown(
                QCoreApplication::translate("UpdateChecker", "Der App Store führt sie nur mit der iPhone-Version – ob es für diesen Mac ein Update gibt, zeigt "
                   "allein der App Store unter „Updates“."));
            return info;
        }
        info.latestVersion = store->version;
        info.status = UpdateChecker::compare(app.version, store->version);
        const auto minimum = VersionNumber::parse(store->minimumOS);
        if (info.status.kind == Kind::available && minimum && mac.macOSVersion < *minimum) {
            info.status = UpdateInfo::Status::of(Kind::upToDate);
            info.note = QCoreApplication::translate("UpdateChecker", "Die neueste Version (%1) braucht macOS %2 oder neuer.")
                            .arg(store->version, minimum->description());
        }
        return info;
    }
    default: return homebrewInfo(info, mac, electronFailure);
    }
}

// The connection the check of an application opens first, as sourceInfo()
// and info() go: a release feed, else an appcast, else the page probe.
std::optional<Connection> firstConnection(const InstalledApp &app, const UpdateMechanism &mechanism)
{
    if (mechanism.kind == Mech::appStore || mechanism.kind == Mech::managed)
        return std::nullopt;
    const auto hints = BundleInspector::hints(app);
    if (hints.electronFeed)
        return Connection{*hints.electronFeed, UpdateNetwork::Session::standard};
    if (mechanism.kind == Mech::sparkle && mechanism.feed)
        return Connection{*mechanism.feed, UpdateNetwork::Session::update};
    if (hints.downloadPage)
        return Connection{*hints.downloadPage, UpdateNetwork::Session::standard};
    return std::nullopt;
}

// info(); `then` is the first connection of the application this thread
// checks next, opened while this one's last request waits for its answer.
UpdateInfo checked(const InstalledApp &app, const UpdateMechanism &mechanism,
                   const std::optional<AppStoreLookup::Entry> &store, bool storeFailed, const MacFacts &mac,
                   const std::optional<Connection> &then)
{
    // In the order of the requests (the first may have been asked for with
    // the previous application): the page probe's connection opens while
    // the source is asked, the next application's while the page is probed.
    if (const auto first = firstConnection(app, mechanism))
        UpdateNetwork::preconnect(first->url, first->session);
    if (mechanism.kind != Mech::appStore && mechanism.kind != Mech::managed)
        if (const auto page = BundleInspector::hints(app).downloadPage)
            UpdateNetwork::preconnect(*page, UpdateNetwork::Session::standard);
    if (then)
        UpdateNetwork::preconnect(then->url, then->session);
    UpdateInfo info = sourceInfo(app, mechanism, store, storeFailed, mac);
    if (mechanism.kind == Mech::appStore || mechanism.kind == Mech::managed)
        return info;
    const auto hints = BundleInspector::hints(app);
    if (hints.downloadPage && BundleInspector::isReachable(*hints.downloadPage))
        info.downloadPage = hints.downloadPage;
    if (const auto pending = BundleInspector::pendingUpdate(app)) {
        info.pending = pending;
        info.status = UpdateInfo::Status::of(Kind::managedByApp);
        QString note = QCoreApplication::translate("UpdateChecker", "Update auf %1 ist bereits geladen (%2) und wird beim nächsten Start installiert.")
                           .arg(pending->version, pending->source);
        if (info.latestVersion)
            note += u' ' + QCoreApplication::translate("UpdateChecker", "Öffentlich genannt: %1.").arg(*info.latestVersion);
        info.note = note;
        if (!info.latestVersion)
            info.latestVersion = pending->version;
    }
    return info;
}

} // namespace

namespace UpdateChecker {

UpdateInfo::Status compare(const std::optional<QString> &installed, const std::optional<QString> &latest)
{
    const auto newest = VersionNumber::parse(latest);
    if (!newest)
        return UpdateInfo::Status::unknown(QCoreApplication::translate("UpdateChecker", "Neueste Version nicht lesbar"));
    const auto current = VersionNumber::parse(installed);
    if (!current)
        return UpdateInfo::Status::unknown(QCoreApplication::translate("UpdateChecker", "Installierte Version nicht lesbar"));
    return UpdateInfo::Status::of(*current < *newest ? Kind::available : Kind::upToDate);
}

UpdateInfo info(const InstalledApp &app, const UpdateMechanism &mechanism,
                const std::optional<AppStoreLookup::Entry> &store, const MacFacts &mac, bool storeFailed)
{
    return checked(app, mechanism, store, storeFailed, mac, std::nullopt);
}

QList<UpdateInfo> check(const QList<InstalledApp> &input, const ResultCallback &onResult, const MacFacts &mac,
                        int parallel)
{
    QList<InstalledApp> apps;
    for (const InstalledApp &app : input)
        if (!app.bundleID.startsWith(u"com.apple.Safari.WebApp."))
            apps << app;
    HomebrewIndex::shared().retryUnread();
    // Store applications are known by their receipt alone, so the store
    // lookup need not wait for the other applications' detection.
    QStringList storeIDs;
    for (const InstalledApp &app : apps)
        if (UpdateMechanism::hasStoreReceipt(app))
            storeIDs << app.bundleID;

    // `parallel` workers share the network work, each with one request at a
    // time and its network managers for all its requests: the store lookup,
    // the index (as soon as a detected application is certain to ask it),
    // then the applications one at a time in input order, so that never more
    // than `parallel` are checked at once. While there are plenty left, a
    // worker also holds the application after its current one, so that its
    // first connection opens while the current one's last answer is awaited.
    // Detection reads only the bundles:
    // one more thread runs it ahead in input order, so that the first
    // requests need not wait for the detection of every application.
    QMutex mutex;
    QWaitCondition changed;
    QList<std::optional<UpdateMechanism>> mechanisms(apps.size());
    QHash<QString, AppStoreLookup::Entry> store;
    QSet<QString> storeFailed; // identifiers whose lookup batch failed
    bool lookupClaimed = storeIDs.isEmpty(), lookupDone = storeIDs.isEmpty();
    bool indexNeeded = false, indexClaimed = false;
    qsizetype nextCheck = 0;
    QList<UpdateInfo> finished;
    const int workers = int(std::min<qsizetype>(std::max(1, parallel), apps.size()));
    const auto ready = [&](qsizetype k) {
        const auto &m = mechanisms[k];
        return m && (m->kind != Mech::appStore || lookupDone);
    };
    const auto detectAll = [&] {
        for (qsizetype i = 0; i < apps.size(); ++i) {
            const UpdateMechanism m = UpdateMechanism::detect(apps[i]);
            // An application without a source of its own is certain to ask the cask index.
            const bool needsIndex = m.kind == Mech::other || m.kind == Mech::ownUpdater || (m.kind == Mech::sparkle && !m.feed);
            QMutexLocker lock(&mutex);
            mechanisms[i] = m;
            indexNeeded = indexNeeded || needsIndex;
            changed.wakeAll();
        }
    };
    const auto work = [&] {
        UpdateNetwork::ThreadSessions sessions;
        std::optional<qsizetype> held; // the application this worker checks next
        for (;;) {
            enum class Task { lookup, index, check } task;
            qsizetype i = 0;
            std::optional<qsizetype> then;
            {
                QMutexLocker lock(&mutex);
                // Waiting for the next application's detection (or, for a
                // store application, the lookup) looks again at everything:
                // the index may have become needed meanwhile.
                for (;;) {
                    if (!lookupClaimed) {
                        lookupClaimed = true;
                        task = Task::lookup;
                    } else if (indexNeeded && !indexClaimed) {
                        indexClaimed = true;
                        task = Task::index;
                    } else if (held) {
                        i = *std::exchange(held, std::nullopt);
                        task = Task::check;
                    } else if (nextCheck >= apps.size()) {
                        return;
                    } else if (ready(nextCheck)) {
                        i = nextCheck++;
                        task = Task::check;
                    } else {
                        changed.wait(&mutex);
                        continue;
                    }
                    break;
                }
                // Not near the end, where a held application could wait for
                // this worker while another has nothing left to do.
                if (task == Task::check && apps.size() - nextCheck >= 2 * qsizetype(workers) && ready(nextCheck))
                    held = then = nextCheck++;
            }
            switch (task) {
            case Task::lookup: {
                QSet<QString> failed;
                auto found = AppStoreLookup::lookup(storeIDs, &failed);
                QMutexLocker lock(&mutex);
                store = std::move(found);
                storeFailed = std::move(failed);
                lookupDone = true;
                changed.wakeAll();
                break;
            }
            case Task::index: HomebrewIndex::shared().load(apps); break;
            case Task::check: {
                const auto entry = store.constFind(apps[i].bundleID);
                const auto next = then ? firstConnection(apps[*then], *mechanisms[*then]) : std::nullopt;
                UpdateInfo result = checked(apps[i], *mechanisms[i],
                                            entry == store.constEnd() ? std::nullopt : std::optional(*entry),
                                            storeFailed.contains(apps[i].bundleID), mac, next);
                QMutexLocker lock(&mutex);
                finished << result;
                if (onResult)
                    onResult(result);
                break;
            }
            }
        }
    };
    QThreadPool pool;
    pool.setObjectName(QStringLiteral("Quorvel update check"));
    pool.setMaxThreadCount(std::max(1, workers) + 1);
    pool.start(detectAll);
    for (int w = 0; w < workers; ++w)
        pool.start(work);
    pool.waitForDone();

    // The scan's name order (stable); each application URL comes once.
    QList<InstalledApp> order;
    QHash<QString, UpdateInfo> byURL;
    for (const UpdateInfo &r : finished) {
        order << r.app;
        byURL.insert(r.app.url, r);
    }
    AppScanner::sortByName(order);
    QList<UpdateInfo> sorted;
    for (const InstalledApp &app : order)
        sorted << byURL.value(app.url);
    return sorted;
}

} // namespace UpdateChecker
