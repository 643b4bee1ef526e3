#include "Replacement.h"

#include "AppRecords.h"
#include "FdWalk.h"
#include "FileStep.h"
#include "Journal.h"
#include "Privileged.h"
#include "PrivilegedShellCommand.h"
#include "Paths.h"
#include "VolumeBounds.h"
#include "Restore.h"
#include "Trash.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

namespace UpdateInstaller {

namespace {

using namespace UpdateSafety;

InstallError failure(const QString &message) { return InstallError{message, false}; }

QString notCopiedText() { return QCoreApplication::translate("UpdateInstaller", "Die neue Version ließ sich nicht kopieren. Es wurde nichts verändert."); }
QString notAsideText() { return QCoreApplication::translate("UpdateInstaller", "Die bisherige Version ließ sich nicht beiseitelegen. Es wurde nichts verändert."); }

struct Places
{
    QString installed;
    QString newApp;
    QString staging;
    StillExpected stillExpected;

    std::optional<InstallError> changed() const { return stillExpected ? stillExpected() : std::nullopt; }
};

// The new bundle reaches the staging place by a rename on the same volume
// (it is the caller's to give away), else by a copy that never merges into
// anything already there.
bool stage(const Places &p)
{
    if (renameNoReplace(p.newApp, p.staging))
        return true;
    const QFileInfo from(p.newApp);
    const QFileInfo to(p.staging);
    FdWalk::Error error;
    const FdWalk::Fd src = FdWalk::openDirectory(from.absolutePath(), false, &error);
    const FdWalk::Fd dst = FdWalk::openDirectory(to.absolutePath(), false, &error);
    FileStep::before("copy", p.staging);
    // A source that is gone copies nothing without an error: the result decides.
    return src.valid() && dst.valid() && !FdWalk::copyTree(src.get(), from.fileName(), dst.get(), to.fileName(), p.newApp)
        && occupied(p.staging);
}

// The new version could not be staged; `kept` says why a mount there stayed.
InstallError notCopied(const std::optional<QString> &kept)
{
    if (!kept)
        return failure(notCopiedText());
    return failure(QCoreApplication::translate("UpdateInstaller", "Die neue Version ließ sich nicht kopieren: %1 Es wurde nichts verändert.").arg(*kept));
}

std::optional<InstallError> directRoute(const Places &p, std::optional<QString> *trashed)
{
    // A mount in the staging place stays, and the new version cannot go where it stands.
    if (const std::optional<QString> kept = removeItem(p.staging))
        return notCopied(kept);
    if (!stage(p))
        return notCopied(removeItem(p.staging));
    if (std::optional<InstallError> changed = p.changed()) {
        removeItem(p.staging);
        return changed;
    }
    FileStep::before("trash", p.installed);
    const Trash::Result moved = Trash::moveToTrash(p.installed);
    if (!moved.ok()) {
        qWarning("UpdateInstaller: previous version not trashed: %s", qUtf8Printable(moved.error));
        removeItem(p.staging);
        return failure(notAsideText());
    }
    if (!renameNoReplace(p.staging, p.installed)) {
        renameNoReplace(*moved.location, p.installed);
        removeItem(p.staging);
        return failure(QCoreApplication::translate("UpdateInstaller", "Die neue Version ließ sich nicht an ihren Platz legen."));
    }
    *trashed = moved.location;
    return std::nullopt;
}

std::optional<InstallError> helperStages(const Places &p, const QString &place, const QString &prompt)
{
    Failure unread;
    const std::optional<Summary> expected = summary(p.newApp, &unread);
    if (!expected)
        return failure(notCopiedText());
    auto dropStaging = [&] { runStage({PrivilegedOp::remove(p.staging)}, false, prompt, {}); };
    // Each move takes only the item it was meant for: the Trash is the
    // user's, and a prompt may wait long between the stages.
    const std::optional<PrivilegedOp::Identity> installed = Privileged::identityOf(p.installed);
    auto moveBack = [&] {
        if (!occupied(p.installed) && installed)
            runStage({PrivilegedOp::move(place, p.installed, installed)}, true, prompt, {});
    };

    // A stage's own message; the helper's reason only where it kept a mount,
    // which the user must see to mend, as the password way names it.
    QString answer;
    bool mounted = false;
    auto kept = [&]() -> std::optional<QString> {
        return mounted && !answer.isEmpty() ? std::optional<QString>(answer) : std::nullopt;
    };
    if (!runStage({PrivilegedOp::remove(p.staging), PrivilegedOp::copy(p.newApp, p.staging)}, true, prompt,
                  [&] { return holdsCopy(p.staging, *expected); }, &answer, &mounted)) {
        dropStaging();
        return notCopied(kept());
    }
    if (std::optional<InstallError> changed = p.changed()) {
        dropStaging();
        return changed;
    }
    mounted = false;
    if (!installed || !runStage({PrivilegedOp::move(p.installed, place, installed)}, true, prompt,
                  [&] { return !occupied(p.installed) && occupied(place); }, &answer, &mounted)) {
        moveBack();
        dropStaging();
        return failure(kept().value_or(notAsideText()));
    }
    const std::optional<PrivilegedOp::Identity> staged = Privileged::identityOf(p.staging);
    mounted = false;
    if (!staged || !runStage({PrivilegedOp::move(p.staging, p.installed, staged)}, true, prompt,
                  [&] { return occupied(p.installed) && !occupied(p.staging); }, &answer, &mounted)) {
        moveBack();
        dropStaging();
        return failure(kept().value_or(QCoreApplication::translate("UpdateInstaller", "Die neue Version ließ sich nicht an ihren Platz legen – die bisherige Version ist unverändert.")));
    }
    return std::nullopt;
}

std::optional<InstallError> adminCommand(const Places &p, const QString &place, const QString &prompt)
{
    if (std::optional<InstallError> changed = p.changed())
        return changed;
    const PrivilegedOp removeStaging = PrivilegedOp::remove(p.staging);
    const PrivilegedOp copy = PrivilegedOp::copy(p.newApp, p.staging);
    // The staging copy is made within the same command: only the installed
    // version's identity is known beforehand.
    const std::optional<PrivilegedOp::Identity> installed = Privileged::identityOf(p.installed);
    const PrivilegedOp aside = PrivilegedOp::move(p.installed, place, installed);
    const PrivilegedOp into = PrivilegedOp::move(p.staging, p.installed);
    const PrivilegedOp back = PrivilegedOp::move(place, p.installed, installed);
    if (const std::optional<QString> refused = policyViolation({removeStaging, copy, aside, into, back})) {
        qWarning("UpdateInstaller: replacement refused by policy: %s", qUtf8Printable(*refused));
        return failure(QCoreApplication::translate("UpdateInstaller", "Die neue Version ließ sich nicht installieren."));
    }
    // rm, chown and mv cannot tell a bind mount from a folder: a place that
    // holds a mount point stays as it is, and the line is not run.
    for (const PrivilegedOp &op : {removeStaging, aside, into, back}) {
        const QString walked = op.walkedPath();
        const QStringList mounts = walked.isEmpty() ? QStringList() : VolumeBounds::mountsAtOrBelow(walked);
        if (!mounts.isEmpty())
            return failure(VolumeBounds::keptForMountText(Paths::macPath(walked), Paths::macPath(mounts.first())));
    }
    if (const std::optional<QString> refused = passwordWayViolation({removeStaging, aside, into, back}))
        return failure(*refused);
    // Each move refuses an existing target, so a failed step can never end in
    // a bundle nested inside another or an overwritten Trash item.
    const QString drop = Privileged::shellCommand(removeStaging);
    const QStringList parts{
        drop,
        QLatin1String("{ ") + Privileged::shellCommand(copy) + QLatin1String(" || { ") + drop + QLatin1String("; exit 1; }; }"),
        QLatin1String("{ ") + Privileged::shellCommand(aside) + QLatin1String(" || { ") + drop + QLatin1String("; exit 1; }; }"),
        QLatin1String("{ ") + Privileged::shellCommand(into) + QLatin1String(" || { ") + Privileged::shellCommand(back) + QLatin1String("; ") + drop
            + QLatin1String("; exit 1; }; }"),
    };
    if (const std::optional<Failure> failed = runAsAdmin(parts.join(QLatin1String(" && ")), prompt, {removeStaging, copy, aside, into}))
        return failure(failed->message.isEmpty() ? QCoreApplication::translate("UpdateInstaller", "Die neue Version ließ sich nicht installieren.") : failed->message);
    return std::nullopt;
}

} // namespace

QString replacePrompt(const QString &appName)
{
    return QCoreApplication::translate("UpdateInstaller", "Quorvel möchte „%1“ aktualisieren. Dafür sind Administratorrechte nötig.").arg(appName);
}

std::optional<InstallError> replace(const QString &installed, const QString &newApp, const QString &appName,
                                    std::optional<QString> *trashed, const StillExpected &stillExpected)
{
    Places p;
    p.installed = installed;
    p.newApp = newApp;
    p.staging = incomingCopy(installed);
    p.stillExpected = stillExpected;
    trashed->reset();

    if (!Leftover::needsAdmin(installed))
        return directRoute(p, trashed);

    const QString place = trashPlace(installed, QStringLiteral("alt"), QDateTime::currentSecsSinceEpoch());
    const QString prompt = replacePrompt(appName);
    const std::optional<InstallError> error = Privileged::helperStatus() == Privileged::HelperStatus::enabled
        ? helperStages(p, place, prompt)
        : adminCommand(p, place, prompt);
    if (!error)
        *trashed = place;
    return error;
}

} // namespace UpdateInstaller
