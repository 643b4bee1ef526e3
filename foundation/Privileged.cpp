#include "Privileged.h"

#include "AppInfo.h"
#include "HelperMessage.h"
#include "Paths.h"
#include "PrivilegedDetail.h"
#include "PrivilegedShellCommand.h"
#include "Shell.h"
#include "ToolTable.h"
#include "VolumeBounds.h"
#include "WaitingWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace Privileged {

namespace {

// The helper's files in the bundle (cmake/QuorvelBundle.cmake assembles it):
// its program, the launchd description, and the systemd units that stand for
// that description on Linux. The units are registered from where they lie.
const QString helperExecutable = QStringLiteral("Contents/MacOS/QuorvelHelper");
const QString daemonsFolder = QStringLiteral("Contents/Library/LaunchDaemons/");

QString daemonFile(const QString &bundle, const QString &suffix)
{
    return bundle + QLatin1Char('/') + daemonsFolder + PrivilegedHelperInfo::label + suffix;
}

QStringList helperUnitFiles(const QString &bundle)
{
    return {daemonFile(bundle, QStringLiteral(".service")), daemonFile(bundle, QStringLiteral(".socket"))};
}

QString failedText() { return QCoreApplication::translate("Privileged", "Der Vorgang mit Administratorrechten ist fehlgeschlagen."); }
// Why the password prompt ran nothing, in the user's words.
QString promptFailedText(const AdminPrompt::Result &run, const QString &tool)
{
    return QCoreApplication::translate("Privileged", "Der Vorgang mit Administratorrechten ist fehlgeschlagen: %1").arg(detail::promptWhy(run, tool));
}
QString notPerformedText()
{
    return HelperMessage::localized(QStringLiteral("Nicht ausgeführt (vorheriger Schritt fehlgeschlagen)"));
}
// The request reached the helper but no usable answer came back: the work may
// have been done as root, so it is neither repeated nor reported as done.
QString unknownOutcomeText()
{
    return QCoreApplication::translate("Privileged", "Keine Antwort vom Hilfsdienst – unklar, ob dieser Schritt ausgeführt wurde.");
}

// Why the target of `op` stays: the first mount point at or below it, both
// as the user knows the paths.
QString keptForMount(const PrivilegedOp &op, const QStringList &mounts)
{
    const QString target = op.walkedPath();
    const QString mount = mounts.isEmpty() ? target : mounts.first();
    const QString shownTarget = Paths::macPath(target);
    const QString shownMount = QDir::cleanPath(mount) == QDir::cleanPath(target) ? shownTarget : Paths::macPath(mount);
    return VolumeBounds::keptForMountText(shownTarget, shownMount);
}

QMutex environmentLock;
Environment &storedEnvironment()
{
    static Environment e;
    return e;
}

enum class HelperCall { answered, notReached, unknown };

struct HelperAnswer
{
    HelperCall call = HelperCall::notReached;
    Results results;
    QList<qsizetype> kept = {};
};

HelperAnswer viaHelper(const Environment &env, const QList<PrivilegedOp> &ops, bool stopOnError)
{
    const PrivilegedRequest request{ops, stopOnError};
    const QByteArray json = request.toJson();
    if (json.isEmpty())
        return {HelperCall::notReached, {}};

    // The helper admits only a client that no other process can take over.
    HelperConnection::protectProcess();
    const HelperConnection::Reply reply = HelperConnection::run(json, env.helper);
    if (reply.outcome == HelperConnection::Outcome::notReached) {
        qInfo("Privileged: helper not reached (%s)", qUtf8Printable(reply.error));
        return {HelperCall::notReached, {}};
    }
    if (reply.outcome == HelperConnection::Outcome::replied) {
        const std::optional<PrivilegedResponse> response = PrivilegedResponse::fromJson(reply.data);
        if (response && response->results.size() == ops.size()) {
            Results results;
            results.reserve(ops.size());
            for (const std::optional<QString> &r : response->results)
                results.append(r ? std::optional<QString>(HelperMessage::localized(*r)) : std::nullopt);
            return {HelperCall::answered, results, response->kept};
        }
        // The helper could not read the request: it ran nothing.
        if (response && response->results.size() == 1
            && response->results.first() == QStringLiteral("Auftrag nicht lesbar")) {
            return {HelperCall::notReached, {}};
        }
        qWarning("Privileged: unusable reply from the helper (%lld results for %lld operations)",
                 qlonglong(response ? response->results.size() : -1), qlonglong(ops.size()));
    } else {
        qWarning("Privileged: no reply from the helper (%s)", qUtf8Printable(reply.error));
    }
    return {HelperCall::unknown, Results(ops.size(), unknownOutcomeText())};
}

// Where this system has no password prompt, the offer comes first and the
// step runs through the helper once "Einmal freigeben" has approved it.
std::optional<Outcome> afterOffer(const Environment &env, const QList<PrivilegedOp> &ops, bool stopOnError)
{
    const bool offered = detail::awaitOffer();
    if (detail::appEnding())
        return Outcome{{}, Failure{cancelledText(), true}, {}};
    if (!offered || helperStatus() != HelperStatus::enabled)
        return std::nullopt;
    HelperAnswer answer = viaHelper(env, ops, stopOnError);
    if (answer.call == HelperCall::notReached)
        return std::nullopt;
    return Outcome{answer.results, std::nullopt, answer.kept};
}

Outcome viaPassword(const Environment &env, const QList<PrivilegedOp> &ops, bool stopOnError,
                    const QString &prompt)
{
    const bool offeredFirst = detail::promptKnownMissing(env);
    if (offeredFirst) {
        if (std::optional<Outcome> done = afterOffer(env, ops, stopOnError))
            return *done;
    } else {
        offerHelperIfNeeded();
    }

    // The prompt grants root for everything in the line: the helper's rules
    // apply here as well, before anything is built.
    const std::optional<HelperPolicy> policy = detail::passwordPolicy(env);
    const std::optional<QString> untrusted = helperProgramViolation(helperProgram());
    if (!policy)
        return {{}, Failure{failedText(), false}, {}};

    Results results(ops.size());
    QList<qsizetype> positions; // op index of each line in the command
    QList<PrivilegedOp> runOps;
    qsizetype refusedAt = -1;
    QList<qsizetype> kept;
    for (qsizetype i = 0; i < ops.size(); ++i) {
        if (refusedAt >= 0) {
            results[i] = notPerformedText();
            continue;
        }
        if (const std::optional<QString> reason = policy->violation(ops.at(i))) {
            results[i] = HelperMessage::localized(*reason);
            if (stopOnError)
                refusedAt = i;
            continue;
        }
        // A target holding a mount point stays whole. The helper program
        // checks the table again as root when it runs, then walks judging
        // every folder; a program that a user could swap never runs as root.
        if (const QString walked = ops.at(i).walkedPath(); !walked.isEmpty()) {
            if (untrusted) {
                results[i] = *untrusted;
                if (stopOnError)
                    refusedAt = i;
                continue;
            }
            if (const QStringList mounts = VolumeBounds::mountsAtOrBelow(walked); !mounts.isEmpty()) {
                results[i] = keptForMount(ops.at(i), mounts);
                kept.append(i);
                if (stopOnError)
                    refusedAt = i;
                continue;
            }
        }
        positions.append(i);
        runOps.append(ops.at(i));
    }
    if (runOps.isEmpty())
        return {results, std::nullopt, kept};

    const AdminPrompt::Result run =
        AdminPrompt::run(joinedCommand(runOps, stopOnError), prompt, promptTimeoutSeconds, detail::promptRunner(env),
                         shownSteps(runOps));
    if (run.verdict == AdminPrompt::Verdict::cancelled)
        return {{}, Failure{cancelledText(), true}, {}};

    const QList<std::optional<int>> statuses = stepStatuses(run.output, runOps.size());
    const QList<std::optional<PrivilegedResponse>> replies = stepReplies(run.output, runOps.size());
    const bool anyRan = std::any_of(statuses.begin(), statuses.end(), [](const auto &s) { return s.has_value(); });
    if (!anyRan) {
        // Nothing ran (no authorisation, no prompt tool, time-out before the
        // first step): never report that as done.
        qWarning("Privileged: administrator prompt failed (%d): %s", run.status, qUtf8Printable(run.error.trimmed()));
        if (detail::noPromptHere(run)) {
            detail::noteNoPrompt();
            if (!offeredFirst)
                if (std::optional<Outcome> done = afterOffer(env, ops, stopOnError))
                    return *done;
        }
        return {{}, Failure{promptFailedText(run, AdminPrompt::invocation(QString(), prompt).tool), false}, {}};
    }

    bool failedBefore = false;
    for (qsizetype k = 0; k < runOps.size(); ++k) {
        const qsizetype i = positions.at(k);
        // The helper program's own reason where it gave one: what its walk
        // did, never a guess made afterwards.
        const std::optional<PrivilegedResponse> &reply = replies.at(k);
        const std::optional<QString> reason = reply && reply->results.first()
            ? std::optional<QString>(HelperMessage::localized(*reply->results.first()))
            : std::nullopt;
        const bool keptByWalk = reply && reply->kept.contains(0);
        if ((keptByWalk || (statuses.at(k) && *statuses.at(k) == keptForMountStatus)) && !ops.at(i).walkedPath().isEmpty()) {
            // A mount came between the check and the line, or while it walked.
            results[i] = reason ? *reason : keptForMount(ops.at(i), VolumeBounds::mountsAtOrBelow(ops.at(i).walkedPath()));
            kept.append(i);
            failedBefore = true;
        } else if (statuses.at(k)) {
            results[i] = *statuses.at(k) == 0 ? std::nullopt : std::optional<QString>(reason.value_or(failedText()));
            failedBefore = failedBefore || *statuses.at(k) != 0;
        } else {
            results[i] = stopOnError && failedBefore ? notPerformedText() : failedText();
        }
    }
    // A refused operation whose predecessors already failed was not reached.
    if (refusedAt >= 0 && failedBefore && !kept.contains(refusedAt))
        results[refusedAt] = notPerformedText();
    std::sort(kept.begin(), kept.end());
    return {results, std::nullopt, kept};
}

} // namespace

namespace detail {

// The tool's own text goes to the log. pkexec's 127 covers a refused
// password as well as a system on which no password dialog can be shown.
QString promptWhy(const AdminPrompt::Result &run, const QString &tool)
{
    using K = AdminPrompt::FailureKind;
    switch (AdminPrompt::failureKind(run.status, run.error)) {
    case K::notStarted:
        return QCoreApplication::translate("Privileged", "Die Passwortabfrage (%1) ließ sich nicht starten – sie fehlt auf diesem System oder ist nicht "
                 "ausführbar.")
            .arg(tool);
    case K::startFailed:
        return QCoreApplication::translate("Privileged", "Die Passwortabfrage (%1) ließ sich nicht starten: %2")
            .arg(tool, run.error.trimmed());
    case K::timedOut:
        return QCoreApplication::translate("Privileged", "Die Passwortabfrage blieb zu lange ohne Antwort und wurde beendet.");
    case K::noAgent:
        return QCoreApplication::translate("Privileged", "Es steht keine Passwortabfrage zur Verfügung – auf diesem System läuft kein Programm, "
                                                         "das sie zeigt (polkit-Agent).");
    case K::noAuthority:
        return QCoreApplication::translate("Privileged", "Es steht keine Passwortabfrage zur Verfügung – der Systemdienst polkit läuft auf diesem "
                                                         "System nicht.");
    case K::notAuthorized:
        return QCoreApplication::translate("Privileged", "Die Anmeldung als Administrator wurde abgelehnt.");
    case K::denied:
        return QCoreApplication::translate("Privileged", "Die Anmeldung als Administrator wurde abgelehnt oder ist auf diesem System nicht möglich.");
    case K::other:
        break;
    }
    return QCoreApplication::translate("Privileged", "Die Passwortabfrage endete mit dem Fehlerstatus %1.").arg(run.status);
}

std::optional<HelperPolicy> passwordPolicy(const Environment &env)
{
    if (env.policy)
        return env.policy();
    return HelperPolicy(quint32(::getuid()), quint32(::getgid()), Paths::home(), Paths::systemRoot());
}

AdminPrompt::Runner promptRunner(const Environment &env)
{
    if (env.promptRunner)
        return env.promptRunner;
    return [](const QString &tool, const QStringList &args, double timeout) {
        const Shell::Result r = Shell::run(tool, args, timeout);
        // Shell says -1 also for a tool that is there but would not start:
        // only a missing one means this system has no prompt.
        const bool there = r.status == -1 && !ToolTable::resolve(tool).isEmpty();
        return AdminPrompt::ToolResult{there ? AdminPrompt::startFailedStatus : r.status, r.output, r.error};
    };
}

std::shared_ptr<ServiceRegistration> registration(const Environment &env)
{
    if (env.registration)
        return env.registration;
    // On a root of its own (the demo, a test) nothing may reach the real
    // service manager: the registration is the record under that root, or
    // goes to the service manager the root holds itself.
    const QString root = Paths::systemRoot();
    if (root != QLatin1String("/") && ToolTable::resolve(QStringLiteral("/usr/bin/systemctl")).isEmpty())
        return std::make_shared<StatusRecordRegistration>(
            StatusRecordRegistration::recordPath(root, PrivilegedHelperInfo::label));
    const QString bundle = env.bundlePath.isEmpty() ? bundlePath() : env.bundlePath;
    const auto runsAs = env.helperRunsAsApp && root != QLatin1String("/") ? SystemdServiceRegistration::RunsAs::app
                                                                           : SystemdServiceRegistration::RunsAs::root;
    // The service and the socket that starts it are registered together;
    // approving means enabling the socket.
    return std::make_shared<SystemdServiceRegistration>(
        helperUnitFiles(bundle), PrivilegedHelperInfo::label + QLatin1String(".socket"), SystemdServiceRegistration::Runner(), runsAs);
}

} // namespace detail

QString cancelledText() { return QCoreApplication::translate("Privileged", "Abgebrochen – kein Admin-Passwort eingegeben."); }

Environment environment()
{
    QMutexLocker lock(&environmentLock);
    return storedEnvironment();
}

void setEnvironment(const Environment &environment)
{
    QMutexLocker lock(&environmentLock);
    storedEnvironment() = environment;
    // Another prompt tool: whether it exists is not known yet.
    detail::forgetNoPrompt();
}

void setOfferPresenter(const OfferPresenter &presenter)
{
    QMutexLocker lock(&environmentLock);
    storedEnvironment().offerPresenter = presenter;
}

void setFailureNotice(const FailureNotice &notice)
{
    QMutexLocker lock(&environmentLock);
    storedEnvironment().failureNotice = notice;
}

QString bundlePath()
{
    {
        QMutexLocker lock(&environmentLock);
        if (!storedEnvironment().bundlePath.isEmpty())
            return storedEnvironment().bundlePath;
    }
    // The app runs from "<bundle>/Contents/MacOS".
    const QString bundle = AppInfo::bundlePath();
    return bundle.endsWith(QLatin1String(".app")) ? bundle : QString();
}

bool helperIsBundled()
{
    const QString bundle = bundlePath();
    if (bundle.isEmpty())
        return false;
    const QFileInfo exe(bundle + QLatin1Char('/') + helperExecutable);
    if (!exe.isFile() || !exe.isExecutable() || !QFileInfo::exists(daemonFile(bundle, QStringLiteral(".plist"))))
        return false;
    // Without its units the helper could never be registered here.
    const QStringList units = helperUnitFiles(bundle);
    return std::all_of(units.begin(), units.end(), [](const QString &f) { return QFileInfo(f).isFile(); });
}

std::optional<QString> helperRefusal()
{
    if (!helperIsBundled())
        return std::nullopt;
    return detail::registration(environment())->refusal();
}

bool helperRegistrationHeld()
{
    const ServiceRegistration::Status status = detail::registration(environment())->status();
    return status == ServiceRegistration::Status::enabled || status == ServiceRegistration::Status::requiresApproval;
}

HelperStatus helperStatus()
{
    if (!helperIsBundled())
        return HelperStatus::unavailable;
    const std::shared_ptr<ServiceRegistration> reg = detail::registration(environment());
    // Not even a registration made before counts: the helper would run what
    // a user could change.
    if (reg->refusal())
        return HelperStatus::unavailable;
    switch (reg->status()) {
    case ServiceRegistration::Status::enabled:
        return HelperStatus::enabled;
    case ServiceRegistration::Status::requiresApproval:
        return HelperStatus::requiresApproval;
    case ServiceRegistration::Status::unavailable:
        return HelperStatus::unavailable;
    case ServiceRegistration::Status::notRegistered:
        break;
    }
    return HelperStatus::notRegistered;
}

std::optional<QString> registerHelper()
{
    const std::optional<QString> failure = detail::registration(environment())->registerService();
    HelperStatusNotice::announce();
    return failure;
}

QFuture<std::optional<QString>> unregisterHelper()
{
    const std::shared_ptr<ServiceRegistration> reg = detail::registration(environment());
    return WaitingWork::run([reg] {
        const std::optional<QString> failure = reg->unregisterService();
        HelperStatusNotice::announce();
        return failure;
    });
}

Outcome perform(const QList<PrivilegedOp> &ops, bool stopOnError, const QString &prompt)
{
    if (ops.isEmpty())
        return {};
    WaitingWork::checkNotShared("a privileged step");
    const Environment env = environment();
    if (helperStatus() == HelperStatus::enabled) {
        HelperAnswer answer = viaHelper(env, ops, stopOnError);
        if (answer.call != HelperCall::notReached)
            return {answer.results, std::nullopt, answer.kept};
    }
    return viaPassword(env, ops, stopOnError, prompt);
}

std::optional<Failure> require(const QList<PrivilegedOp> &ops, const QString &prompt)
{
    if (ops.isEmpty())
        return std::nullopt;
    const Outcome outcome = perform(ops, true, prompt);
    if (outcome.failure)
        return outcome.failure;
    for (const std::optional<QString> &r : outcome.results) {
        if (r)
            return Failure{*r, false};
    }
    return std::nullopt;
}

std::optional<PrivilegedOp::Identity> identityOf(const QString &path)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return PrivilegedOp::Identity{quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace Privileged

#include "moc_Privileged.cpp"
