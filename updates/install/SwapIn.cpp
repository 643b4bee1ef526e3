/*
 * Swaps an installed bundle for a newer one and puts the old one back when that fails. swapIn runs
 * the stages in order and keeps the first failure in one error value: compare, back up, quit,
 * compare again, record the job, replace, check. A later stage runs only while that value is
 * empty. What follows a failure depends on the state of the place: a bundle that changed meanwhile
 * or is still the backed-up one stays, anything else is overwritten from the backup.
 */
#include "SwapIn.h"

#include "AppLauncher.h"
#include "Clock.h"
#include "Journal.h"
#include "PropertyList.h"
#include "Replacement.h"
#include "Restore.h"
#include "RunningApps.h"
#include "UpdateSafety.h"

#include <QCoreApplication>
#include <QThread>

namespace UpdateInstaller {

namespace {

InstallError swapFailure(const QString &message) { return InstallError{message, false}; }

void wait(const InstallEnvironment &env, qint64 ms)
{
    if (env.pollWait)
        env.pollWait(ms);
    else
        QThread::msleep(ulong(ms));
}

std::optional<QString> plistString(const QVariantMap &info, const QString &key)
{
    const QVariant v = info.value(key);
    return v.typeId() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
}

// The bundle in place is complete and still the version that was backed up:
// only then did a failed attempt really change nothing.
bool stillBackedUpVersion(const InstalledApp &app, const UpdateSafety::Backup &backup)
{
    // The signature is left out of this test, so a match means complete and same version, not
    // validly signed.
    if (UpdateSafety::problem(app.url, app.bundleID, false))
        return false;
    const std::optional<QVariantMap> info = PropertyList::readDictionary(app.url + QStringLiteral("/Contents/Info.plist"));
    // Texts missing on both sides compare equal, so a bundle without a build number can still
    // match its backup.
    return info && plistString(*info, QStringLiteral("CFBundleShortVersionString")) == backup.version
        && plistString(*info, QStringLiteral("CFBundleVersion")) == backup.build;
}

void reopen(const InstalledApp &app, const InstallEnvironment &env)
{
    if (!env.launcher)
        return;
    // A failure to open again is not the update's failure.
    const AppLauncher::Result opened = env.launcher->openApplication(app.url);
    if (!opened.ok())
        qInfo("UpdateInstaller: %s not opened again: %s", qUtf8Printable(app.name), qUtf8Printable(opened.error));
}

} // namespace

std::optional<InstallError> quit(const InstalledApp &app, const InstallEnvironment &env)
{
    // Without a view of the running applications there is nothing to ask, which counts as success.
    if (!env.running)
        return std::nullopt;
    const QList<RunningApp> instances = env.running->withBundleIdentifier(app.bundleID);
    for (const RunningApp &instance : instances)
        env.running->terminate(instance);
    // Looks only at the list taken above; an empty list counts as ended, so quit returns without
    // waiting.
    auto allEnded = [&] {
        return std::all_of(instances.cbegin(), instances.cend(),
                           [&](const RunningApp &i) { return env.running->isTerminated(i); });
    };
    // Tests before it waits, so an application that ends at once costs no pause. With 100 polls of
    // 100 ms, the waits add up to about 10 seconds.
    for (int poll = 0; poll < quitPolls; ++poll) {
        if (allEnded())
            return std::nullopt;
        wait(env, quitPollMs);
    }
    // The loop ends on a wait, so this catches an application that ended during the last one.
    if (allEnded())
        return std::nullopt;
    return swapFailure(QCoreApplication::translate("UpdateInstaller", "„%1“ ließ sich nicht beenden. Bitte die App schließen und erneut versuchen.").arg(app.name));
}

std::optional<InstallError> staleTarget(const InstalledApp &app,
                                        const std::optional<UpdateSafety::BundleVersion> &incoming)
{
    // The last true sets bundleChanged, by which swapIn knows to leave the place alone instead of
    // restoring.
    auto changed = [](const QString &message) { return InstallError{message, false, true}; };
    if (!UpdateSafety::occupied(app.url))
        return changed(QCoreApplication::translate("UpdateInstaller", "„%1“ ist nicht mehr installiert – es wurde nichts ersetzt.").arg(app.name));
    const UpdateSafety::BundleVersion offered{app.version, app.buildVersion};
    const UpdateSafety::BundleVersion now = UpdateSafety::bundleVersion(app.url);
    // Same version, other build: the builds tell them apart.
    auto label = [](const UpdateSafety::BundleVersion &v, const UpdateSafety::BundleVersion &other) {
        // With 2.0 build 10 offered and 2.0 build 12 in place, the message names 2.0 (12) and 2.0
        // (10) instead of 2.0 twice.
        if (v.version == other.version && v.build && v.build != other.build)
            return v.shown() + QStringLiteral(" (") + *v.build + QLatin1Char(')');
        return v.shown();
    };
    // Version and build must both match; a change of the build alone, or a step back to an older
    // version, also stops the update.
    if (now != offered)
        return changed(QCoreApplication::translate("UpdateInstaller", "„%1“ liegt inzwischen in Version %2 vor, nicht mehr in %3 – es wurde nichts ersetzt.")
                           .arg(app.name, label(now, offered), label(offered, now)));
    if (incoming && !UpdateSafety::isNewer(*incoming, now))
        return changed(QCoreApplication::translate("UpdateInstaller", "Die geladene Version %1 ist nicht neuer als die installierte Version %2 von „%3“ – es wurde nichts ersetzt.")
                           .arg(label(*incoming, now), label(now, *incoming), app.name));
    return std::nullopt;
}

std::optional<InstallError> swapIn(const QString &newApp, const InstalledApp &app, bool skipVerification,
                                   const StepCallback &step, const InstallEnvironment &env,
                                   std::optional<QString> *trashed)
{
    trashed->reset();
    step(Step::of(Step::Kind::securing));
    // Read once, so that every later comparison and the job record speak of the same version.
    const UpdateSafety::BundleVersion incoming = UpdateSafety::bundleVersion(newApp);
    if (std::optional<InstallError> stale = staleTarget(app, incoming))
        return stale;
    UpdateSafety::Failure failed;
    // A new bundle that cannot be measured counts as 0 extra bytes; the run goes on to the backup.
    const qint64 extra = UpdateSafety::summary(newApp, &failed).value_or(UpdateSafety::Summary{}).bytes;
    const std::optional<UpdateSafety::Backup> backup = UpdateSafety::backup(
        app.url, app.bundleID, app.name, extra, &failed, env.clock ? *env.clock : Clock::system());
    if (!backup)
        return swapFailure(failed.message);

    step(Step::of(Step::Kind::installing));
    // Must be read before quit(), after which the instances are gone and nothing would tell that
    // the application has to be opened again.
    const bool wasRunning = env.running && !env.running->withBundleIdentifier(app.bundleID).isEmpty();
    // An installed bundle whose signature was already invalid does not have its update judged by
    // the signature.
    const bool checkSignature = !skipVerification && backup->signatureValid;

    std::optional<InstallError> error;
    bool damaged = false;
    if (wasRunning)
        error = quit(app, env);
    // While the app was asked to quit, its own updater may have finished.
    if (!error)
        error = staleTarget(app, incoming);
    if (!error) {
        UpdateSafety::Job job;
        job.kind = UpdateSafety::Job::Kind::update;
        job.target = app.url;
        job.newVersion = incoming;
        job.checkSignature = checkSignature;
        // The record has to exist before anything moves, since a swap cut off without it could not
        // be finished or undone at the next start.
        if (!UpdateSafety::recordJob(app.bundleID, job))
            error = swapFailure(QCoreApplication::translate("UpdateInstaller", "Das Update wurde abgebrochen: Quorvel konnte nicht vermerken, was es ersetzt. Es wurde nichts verändert."));
    }
    if (!error)
        error = replace(app.url, newApp, app.name, trashed, [&] { return staleTarget(app, incoming); });
    if (!error) {
        step(Step::of(Step::Kind::checking));
        if (const std::optional<QString> problem = UpdateSafety::problem(app.url, app.bundleID, checkSignature)) {
            error = swapFailure(QCoreApplication::translate("UpdateInstaller", "Prüfung nach dem Austausch: %1").arg(*problem));
            // stillBackedUpVersion ignores signatures, so this flag makes a failed check lead to
            // the restore whatever that test would say.
            damaged = true;
        }
    }
    if (!error) {
        // Cleared before the application is opened, so that the next start does not take a
        // finished swap for one cut off. The backup is not discarded here.
        UpdateSafety::clearJob(app.bundleID);
        if (wasRunning) {
            step(Step::of(Step::Kind::relaunching));
            reopen(app, env);
        }
        return std::nullopt;
    }

    // Nothing was replaced: what is in place is someone else's and stays.
    if (error->bundleChanged || (!damaged && stillBackedUpVersion(app, *backup))) {
        UpdateSafety::discard(app.bundleID);
        return error;
    }
    step(Step::of(Step::Kind::restoring));
    const QString reason = error->message;
    // When the restore fails, the backup is not discarded and the message names its path, so that
    // the user can put it back by hand.
    if (const std::optional<UpdateSafety::Failure> restoreFailed =
            UpdateSafety::restore(*backup, UpdateSafety::RestoreReason::undoUpdate)) {
        const QString copy = UpdateSafety::root() + QLatin1Char('/') + backup->bundleID + QStringLiteral("/App.sicherung");
        return swapFailure(QCoreApplication::translate("UpdateInstaller", "Das Update ist fehlgeschlagen (%1) und die bisherige Version ließ sich nicht automatisch "
                          "zurücklegen: %2 Die Sicherung liegt unter „%3“.")
                           .arg(reason, restoreFailed->message, copy));
    }
    UpdateSafety::discard(app.bundleID);
    // The previous version is in its place again, so the caller must not be told that it lies in
    // the Trash.
    trashed->reset();
    if (wasRunning)
        reopen(app, env);
    const QString version = backup->version.value_or(backup->build.value_or(QStringLiteral("–")));
    return swapFailure(QCoreApplication::translate("UpdateInstaller", "Das Update ist fehlgeschlagen (%1). Die bisherige Version %2 wurde wiederhergestellt.")
                       .arg(reason, version));
}

} // namespace UpdateInstaller
