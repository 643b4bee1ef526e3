// What the user starts from one row: install, the application's own
// updater, a restart, the download pages, skipping, and the downloads of a
// recent update.
#include "UpdateCenter.h"

#include "Async.h"
#include "Clock.h"
#include "Defaults.h"

#include <QFileInfo>

#include <memory>

namespace {

// Every action takes a Done that may be empty, and calling an empty std::function throws, so the
// early exits and callbacks here end through this check.
void finish(const UpdateCenter::Done &done)
{
    if (done)
        done();
}

} // namespace

// The answer comes from the launcher and may be absent. The watch is then started without the name
// of an opener.
std::optional<QString> UpdateCenter::opener(const QUrl &url) const
{
    return m_env.launcher->opener(url);
}

// False covers both an address that is refused and one the launcher could not open. The callers
// react alike: they start no watch, so the row does not wait for a download that was never begun.
bool UpdateCenter::openAddress(const QUrl &url)
{
    // Feeds and bundles are written by others: a file, a script or another
    // application's address must not be started from a button.
    if (!UpdateInfo::webAddress(url))
        return false;
    return m_env.launcher->openUrl(url);
}

// Runs the one action the row offers. A row without an action, or one already busy, is left as it
// is, yet done is still called so that a caller going through several rows can move on. For pages
// done comes before the return, for an install or the in-app updater only after the outcome. A
// watch may still be running when done is called.
void UpdateCenter::perform(const UpdateInfo &info, Done done)
{
    const std::optional<UpdateInfo::Action> action = info.action();
    if (!action || isBusy(info.app.url))
        return finish(done);
    switch (action->kind) {
    case UpdateInfo::ActionKind::openAppStore:
        m_env.launcher->openUrl(action->url);
        // The last argument names the application in which the user carries on: the App Store
        // here, the address's opener for a web page, the manager for a managed application. It is
        // absent when the application updates itself.
        startWatching(info.app, tr("Im App Store geöffnet – dort auf „Aktualisieren“ klicken."), tr("Im App Store"),
                      std::nullopt, false, QStringLiteral("com.apple.AppStore"));
        return finish(done);
    case UpdateInfo::ActionKind::openWebsite:
        if (!openAddress(action->url))
            return finish(done);
        startWatching(info.app, tr("Download-Seite geöffnet – neue Version in den Programme-Ordner legen."),
                      tr("Von der Download-Seite"), std::nullopt, false, opener(action->url));
        return finish(done);
    case UpdateInfo::ActionKind::install:
        return install(info, false, std::move(done));
    case UpdateInfo::ActionKind::updateInApp:
        // Set before the trigger runs: openingApp counts as busy, so a second click ends at the
        // check above until the outcome has replaced this state.
        setState(info.app.url, RowState::openingApp());
        Async::whenDone(m_env.trigger->run(info.app), this,
                        [this, info, done](const InAppUpdateTrigger::Outcome &outcome) {
            handleTriggerOutcome(info, outcome);
            finish(done);
        });
        return;
    }
}

// Turns what the trigger achieved into the row's next state, for perform() and checkInApp() alike.
// Pressed and openedOnly lead to a watch, since the update itself is still to come; failed ends
// the attempt with the trigger's text.
void UpdateCenter::handleTriggerOutcome(const UpdateInfo &info, const InAppUpdateTrigger::Outcome &outcome)
{
    switch (outcome.kind) {
    case InAppUpdateTrigger::OutcomeKind::pressed:
        startWatching(info.app, tr("„Nach Updates suchen“ wurde in der App geöffnet."), tr("In der App"), std::nullopt,
                      true, std::nullopt);
        break;
    case InAppUpdateTrigger::OutcomeKind::openedOnly:
        // Whether a watch really exists is asked below before it is changed: operator[] on a
        // missing key would insert an empty watch for this bundle.
        startWatching(info.app, tr("App geöffnet. ") + outcome.text, tr("In der App"), std::nullopt, true,
                      std::nullopt);
        // Nobody pressed the update item: quitting the app says nothing about its version.
        if (m_watches.contains(info.app.url))
            m_watches[info.app.url].confirmsOnEnd = false;
        break;
    case InAppUpdateTrigger::OutcomeKind::failed:
        setState(info.app.url, RowState::failed(outcome.text));
        break;
    }
}

// Downloads and installs, then brings the outcome back to the row. Only the run without
// verification looks at isBusy here; for a normal run the caller must have found the row free, as
// perform() does. With skipVerification the signature check is left out, which the recorded method
// later says.
void UpdateCenter::install(const UpdateInfo &info, bool skipVerification, Done done)
{
    const QString url = info.app.url;
    if (skipVerification && isBusy(url))
        return finish(done);
    // The offer to install without verification belongs to one failed attempt. It is withdrawn as
    // the next one starts and returns only if that one fails verification too.
    QSet<QString> overrides = m_canOverride;
    overrides.remove(url);
    setCanOverride(overrides);
    // Only a Sparkle item tells the size beforehand. Otherwise total stays unset and the first
    // step starts without a known size.
    std::optional<qint64> total;
    if (info.sparkleItem)
        total = info.sparkleItem->length;
    setState(url, RowState::installing(UpdateInstaller::Step::downloading(0, total)));
    QPointer<UpdateCenter> self(this);
    const auto step = [self, url](const UpdateInstaller::Step &s) {
        // The queued call runs setState on the centre's own thread, whichever thread the installer
        // reports from, and not inside the installer's call.
        QMetaObject::invokeMethod(
            self.data(), [self, url, s] { if (self) self->setState(url, RowState::installing(s)); },
            Qt::QueuedConnection);
    };
    // Only the shared centre, which lives as long as the process, reports to
    // the user; a centre made for a while (a test, a benchmark) takes the
    // outcome with it.
    Async::whenDone(m_env.installer->install(info, skipVerification, step), this,
             [this, info, skipVerification, done](const UpdateInstaller::Outcome &outcome) {
            using K = UpdateInstaller::Outcome::Kind;
            const QString url = info.app.url;
            switch (outcome.kind) {
            // Nothing is installed yet at this point: the row goes over to a watch, which receives
            // the handoff and follows the installation from here on.
            case K::openedInstaller:
                startWatching(info.app,
                              tr("Installer von macOS geöffnet – bitte dort fortfahren. Die bisherige Version ist "
                                 "gesichert; geht etwas schief, legt Quorvel sie automatisch zurück."),
                              tr("Über Quorvel und den Installer von macOS"), outcome.handoff, false, std::nullopt);
                return finish(done);
            // The override is offered only after a run that did verify. A first run that fails
            // verification puts the url into m_canOverride; the second, with skipVerification,
            // took it out at its start and does not put it back, whatever its outcome.
            case K::failed:
                setState(url, RowState::failed(outcome.message));
                if (outcome.verificationFailed && !skipVerification)
                    setCanOverride(m_canOverride + QSet<QString>{url});
                // The download holds another version than the one agreed to:
                // the row now offers that one, so that the next start asks
                // about the version really found.
                if (outcome.foundVersion) {
                    // The list is changed as a copy and handed to setResults once, instead of
                    // altering m_results in place behind the setter's back.
                    QList<UpdateInfo> list = m_results;
                    for (UpdateInfo &entry : list) {
                        if (entry.app.url == url)
                            entry.latestVersion = outcome.foundVersion;
                    }
                    setResults(list);
                }
                // The row offered an update for a version no longer in place:
                // checked again, it may leave the available updates, and then
                // the notice says why nothing happened.
                if (outcome.bundleChanged) {
                    // The message is captured by value because outcome is only a reference and is
                    // gone by the time the recheck answers. The list of available updates is read
                    // after the recheck, since the recheck may just have removed this row from it.
                    return recheck(info.app, [this, url, message = outcome.message, done] {
                        const QList<UpdateInfo> offered = available();
                        const bool stillOffered = std::any_of(offered.cbegin(), offered.cend(),
                                                              [&](const UpdateInfo &i) { return i.app.url == url; });
                        if (!stillOffered)
                            setRestoreNotice(Notice{message, false});
                        finish(done);
                    });
                }
                return finish(done);
            case K::installed: {
                const QString method =
                    skipVerification ? tr("Über Quorvel – ohne Signaturprüfung") : tr("Über Quorvel installiert");
                const QString version = outcome.version;
                // The version that went aside, as kept in its backup; the row's
                // copy may be older.
                const std::optional<UpdateSafety::Backup> replaced = m_env.safety->existingBackup(info.app.bundleID);
                const std::optional<QString> from =
                    replaced && replaced->originalPath == info.app.url ? replaced->version : info.app.version;
                // Done travels on through confirmUpdate and recheck to notifyUpdated, which is why
                // this case returns without finish(): calling it here as well would report the end
                // twice, and the first time too early.
                confirmUpdate(info.app, from, version, method, now().addSecs(-3600), true, now(), true,
                              [this, info, version, done](std::optional<QString>) {
                                  recheck(info.app, [this, info, version, done] {
                                      notifyUpdated(info.app.name, version, done);
                                  });
                              });
                return;
            }
            }
        });
}

// Choosing the application's own updater also withdraws the offer to install without verification;
// the rest is checkInApp().
void UpdateCenter::updateInApp(const UpdateInfo &info, Done done)
{
    QSet<QString> overrides = m_canOverride;
    overrides.remove(info.app.url);
    setCanOverride(overrides);
    checkInApp(info, std::move(done));
}

// A managed application is updated by its manager, so the manager is opened and watched. For the
// others the trigger looks for the update item in the application itself. A busy row is left
// alone.
void UpdateCenter::checkInApp(const UpdateInfo &info, Done done)
{
    if (isBusy(info.app.url))
        return finish(done);
    if (info.mechanism.kind == UpdateMechanism::Kind::managed) {
        const QString name = info.mechanism.name;
        // Looked up before anything is opened, so that a missing manager gives a failure with its
        // name instead of a watch that waits for nothing.
        const std::optional<QString> manager = m_env.launcher->applicationPath(info.mechanism.managerID);
        if (!manager) {
            setState(info.app.url, RowState::failed(tr("%1 ist nicht installiert.").arg(name)));
            return finish(done);
        }
        Async::whenDone(m_env.launcher->openApplication(*manager), this, [this, info, name, done](bool) {
            startWatching(info.app, tr("%1 geöffnet – dort „%2“ aktualisieren.").arg(name, info.app.name),
                          tr("Über %1").arg(name), std::nullopt, false, info.mechanism.managerID);
            finish(done);
        });
        return;
    }
    setState(info.app.url, RowState::openingApp());
    Async::whenDone(m_env.trigger->run(info.app), this,
                    [this, info, done](const InAppUpdateTrigger::Outcome &outcome) {
        handleTriggerOutcome(info, outcome);
        finish(done);
    });
}

// Asks each running instance to quit and waits up to rounds times 100 ms: 100 rounds in
// restorePrevious() are about 10 s, 150 in restartToInstall() about 15 s. The instances are taken
// once, so a process started meanwhile is not waited for. With none running, done(true) comes at
// once, before this returns.
void UpdateCenter::quitApp(const QString &bundleID, int rounds, std::function<void(bool quit)> done)
{
    const QList<UpdateCenterServices::AppProcesses::Instance> instances = m_env.running->instances(bundleID);
    for (const auto &instance : instances)
        m_env.running->terminate(instance);
    pollQuit(instances, 0, rounds, std::move(done));
}

// Looks first and sleeps afterwards, so an application already gone costs no wait. With rounds at
// 150 there are at most 151 looks and 150 sleeps. The last look decides the answer, and done is
// called once, with false if an instance is still there.
void UpdateCenter::pollQuit(const QList<UpdateCenterServices::AppProcesses::Instance> &instances, int round,
                            int rounds, std::function<void(bool quit)> done)
{
    const bool allGone = std::all_of(instances.cbegin(), instances.cend(),
                                     [this](const auto &i) { return m_env.running->isTerminated(i); });
    if (allGone || round >= rounds)
        return done(allGone);
    sleep(100, [this, instances, round, rounds, done] { pollQuit(instances, round + 1, rounds, done); });
}

// Quits and reopens the application so that it installs the update it has already prepared. If it
// was not running, quitting succeeds at once and it is simply opened. Either step failing ends in
// a failed row, and no watch is started.
void UpdateCenter::restartToInstall(const UpdateInfo &info, Done done)
{
    setState(info.app.url, RowState::openingApp());
    quitApp(info.app.bundleID, 150, [this, info, done](bool quit) {
        if (!quit) {
            setState(info.app.url,
                     RowState::failed(tr("„%1“ ließ sich nicht beenden. Bitte die App selbst schließen und neu öffnen.")
                                          .arg(info.app.name)));
            return finish(done);
        }
        Async::whenDone(m_env.launcher->openApplication(info.app.url), this, [this, info, done](bool opened) {
            if (!opened) {
                setState(info.app.url,
                         RowState::failed(tr("„%1“ ließ sich nicht wieder öffnen.").arg(info.app.name)));
                return finish(done);
            }
            // Pending may be absent; the version in the watch's text is then empty.
            const QString version = info.pending ? info.pending->version : QString();
            startWatching(info.app,
                          tr("Neu gestartet – die App installiert das bereitliegende Update %1.").arg(version),
                          tr("Neustart der App"), std::nullopt, true, std::nullopt);
            finish(done);
        });
    });
}

// Without an address, or with one that openAddress() refuses, nothing happens and the row keeps
// its state.
void UpdateCenter::openDirectDownload(const UpdateInfo &info)
{
    if (!info.directDownload || !openAddress(*info.directDownload))
        return;
    startWatching(info.app,
                  tr("Direkt-Download gestartet – die geladene Datei öffnen und die App in den Programme-Ordner "
                     "ziehen."),
                  tr("Direkt-Download"), std::nullopt, false, opener(*info.directDownload));
}

void UpdateCenter::openDownloadPage(const UpdateInfo &info)
{
    // Each address is checked before the choice, so a download page that is no web address falls
    // back to the homepage just as a missing one does.
    const std::optional<QUrl> downloadPage = UpdateInfo::webAddress(info.downloadPage);
    const std::optional<QUrl> page = downloadPage ? downloadPage : UpdateInfo::webAddress(info.homepage);
    if (!page || !openAddress(*page))
        return;
    startWatching(info.app, tr("Download-Seite geöffnet – neue Version in den Programme-Ordner legen."),
                  tr("Von der Download-Seite"), std::nullopt, false, opener(*page));
}

// One version is kept per bundle identifier, not per path, so a skip applies to every copy of the
// application. Skipping 2.1 after 2.0 replaces the entry. Without a known latest version there is
// nothing to skip.
void UpdateCenter::skip(const UpdateInfo &info)
{
    if (!info.latestVersion)
        return;
    VersionMap skipped = m_skipped;
    skipped.insert(info.app.bundleID, *info.latestVersion);
    setSkipped(skipped);
    storeTexts(QStringLiteral("skippedUpdates"), m_skipped);
}

// Removes the entry whatever version it holds, even if the row offers another one by now.
void UpdateCenter::unskip(const UpdateInfo &info)
{
    VersionMap skipped = m_skipped;
    skipped.remove(info.app.bundleID);
    setSkipped(skipped);
    storeTexts(QStringLiteral("skippedUpdates"), m_skipped);
}

// The state and the override offer go together: a row without its failure must not go on offering
// an install without verification.
void UpdateCenter::resetState(const UpdateInfo &info)
{
    removeState(info.app.url);
    QSet<QString> overrides = m_canOverride;
    overrides.remove(info.app.url);
    setCanOverride(overrides);
}

QStringList UpdateCenter::downloads(const RecentUpdate &record) const
{
    QStringList existing;
    // QFileInfo::exists follows links and is false for one whose target is gone. The second test
    // keeps such a link in the list, because the link itself is still there.
    for (const QString &path : record.downloads.value_or(QStringList()))
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            existing << path;
    return existing;
}

void UpdateCenter::trashDownloads(const RecentUpdate &record)
{
    // Only the very files the update left go: each is compared with what
    // was recorded then, right before its move. A newer download of the
    // same name, or one of a record that kept nothing, stays.
    QList<DiskImages::SeenFile> files;
    QStringList unknown;
    for (const QString &path : downloads(record)) {
        if (const auto seen = record.downloadsSeen.constFind(path); seen != record.downloadsSeen.cend())
            files << DiskImages::SeenFile{path, *seen};
        else
            unknown << path;
    }
    // The move is done when this returns, so the record below is written from what really happened
    // to each file.
    DiskImages::Trashed result = files.isEmpty() ? DiskImages::Trashed{} : m_env.images->trash(files);
    result.changed = unknown + result.changed;
    const QStringList &leftovers = result.stayed;
    // The record passed in may be older than the list, so the entry is found again by its id. Only
    // files that stayed remain in it: if a.dmg was moved, b.dmg stayed and c.dmg had changed,
    // downloads holds b.dmg alone. Paths whose files were already gone drop out as well.
    QList<RecentUpdate> list = m_recentUpdates;
    for (RecentUpdate &r : list) {
        if (r.id() == record.id()) {
            // A changed file is no download of this update any more.
            r.downloads = leftovers.isEmpty() ? std::nullopt : std::optional(leftovers);
            // What was recorded for a leftover has to stay, or the next attempt would count the
            // file as unknown and refuse it. The loop goes on from the iterator erase() returns,
            // as the erased one is no longer valid.
            for (auto it = r.downloadsSeen.begin(); it != r.downloadsSeen.end();)
                it = leftovers.contains(it.key()) ? std::next(it) : r.downloadsSeen.erase(it);
            setRecentUpdates(list);
            saveHistory();
            break;
        }
    }
    const auto names = [](const QStringList &paths) {
        QStringList out;
        for (const QString &path : paths)
            out << QFileInfo(path).fileName();
        return out.join(QStringLiteral(", "));
    };
    // A complete move sets no notice. Leftovers and changed files can occur together and then
    // share one, the leftovers first.
    QStringList texts;
    if (!leftovers.isEmpty())
        texts << tr("Nicht alle DMG-Dateien ließen sich in den Papierkorb legen: %1.").arg(names(leftovers));
    if (!result.changed.isEmpty())
        texts << tr("Seit dem Update ersetzt oder verändert und daher nicht in den Papierkorb gelegt: %1.")
                     .arg(names(result.changed));
    if (!texts.isEmpty())
        setRestoreNotice(Notice{texts.join(QLatin1Char(' ')), false});
}
