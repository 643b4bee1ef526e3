#include "Restore.h"

#include "AppLocation.h"
#include "AppRecords.h"
#include "FdWalk.h"
#include "FileStep.h"
#include "Journal.h"
#include "Privileged.h"
#include "PrivilegedShellCommand.h"
#include "Paths.h"
#include "VolumeBounds.h"
#include "PropertyList.h"
#include "Trash.h"
#include "VolumeBounds.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace UpdateSafety {

namespace {

QString copyFailedText() { return QCoreApplication::translate("UpdateSafety", "Die Sicherung ließ sich nicht zurückkopieren."); }
QString notAsideText() { return QCoreApplication::translate("UpdateSafety", "Die vorhandene Version ließ sich nicht beiseitelegen – nichts verändert."); }
QString notPlacedText() { return QCoreApplication::translate("UpdateSafety", "Die Sicherung ließ sich nicht an ihren Platz legen."); }

QString otherVersionText(const QString &found, const QString &expected)
{
    return QCoreApplication::translate("UpdateSafety", "Die Sicherung enthält Version %1, nicht %2 – es wurde nichts verändert.").arg(found, expected);
}

QString copyOf(const Backup &b) { return root() + QLatin1Char('/') + b.bundleID + QStringLiteral("/App.sicherung"); }

struct Places
{
    QString copy;
    QString target;
    QString staging;
    bool exists = false;
    // Set: why the bundle in place may not go to the Trash now.
    std::function<std::optional<QString>()> stillNamed;
};

std::optional<Failure> notNamed(const Places &p)
{
    if (!p.exists || !p.stillNamed)
        return std::nullopt;
    if (const std::optional<QString> reason = p.stillNamed())
        return Failure{*reason};
    return std::nullopt;
}

// Why the bundle at `bundle` is not the copy the backup's record describes.
std::optional<Failure> copyDiffers(const Backup &b, const QString &bundle)
{
    const std::optional<QVariantMap> info = PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    const QVariant id = info ? info->value(QStringLiteral("CFBundleIdentifier")) : QVariant();
    if (id.typeId() != QMetaType::QString || id.toString() != b.bundleID)
        return Failure{QCoreApplication::translate("UpdateSafety", "Die Sicherung enthält eine andere App – es wurde nichts verändert.")};
    if (const std::optional<QString> other = versionDiffers(bundleVersion(bundle), BundleVersion{b.version, b.build}))
        return Failure{*other};
    return std::nullopt;
}

// The copy could not be made in the staging place; `kept` says why a mount there stayed.
Failure notCopied(const std::optional<QString> &kept)
{
    if (!kept)
        return Failure{copyFailedText()};
    return Failure{QCoreApplication::translate("UpdateSafety", "Die Sicherung ließ sich nicht zurückkopieren: %1").arg(*kept)};
}

std::optional<Failure> directRoute(const Backup &b, const Places &p, const Summary &expected)
{
    // What lies in the staging place goes first; a mount there stays, and
    // the copy cannot go where it stands.
    if (const std::optional<QString> kept = removeItem(p.staging))
        return notCopied(kept);
    const QFileInfo copy(p.copy);
    const QFileInfo staging(p.staging);
    FdWalk::Error error;
    const FdWalk::Fd from = FdWalk::openDirectory(copy.absolutePath(), false, &error);
    const FdWalk::Fd to = FdWalk::openDirectory(staging.absolutePath(), false, &error);
    FileStep::before("copy", p.staging);
    if (!from.valid() || !to.valid()
        || FdWalk::copyTree(from.get(), copy.fileName(), to.get(), staging.fileName(), p.copy)
        || !holdsCopy(p.staging, expected)) {
        return notCopied(removeItem(p.staging));
    }
    // What goes in place is judged, not only where it came from.
    if (const std::optional<Failure> differs = copyDiffers(b, p.staging)) {
        removeItem(p.staging);
        return differs;
    }
    std::optional<QString> trashed;
    if (const std::optional<Failure> changed = notNamed(p)) {
        removeItem(p.staging);
        return changed;
    }
    if (p.exists) {
        FileStep::before("trash", p.target);
        const Trash::Result moved = Trash::moveToTrash(p.target);
        if (!moved.ok()) {
            removeItem(p.staging);
            return Failure{moved.error};
        }
        trashed = moved.location;
    }
    if (!renameNoReplace(p.staging, p.target)) {
        if (trashed)
            renameNoReplace(*trashed, p.target);
        removeItem(p.staging);
        return Failure{notPlacedText()};
    }
    return std::nullopt;
}

std::optional<Failure> helperStages(const Backup &b, const Places &p, const QString &trashed, const QString &prompt)
{
    const Summary expected{b.entries, b.bytes};
    auto dropStaging = [&] { runStage({PrivilegedOp::remove(p.staging)}, false, prompt, {}); };

    QString answer;
    bool mounted = false;
    if (!runStage({PrivilegedOp::remove(p.staging), PrivilegedOp::copy(p.copy, p.staging)}, true, prompt,
                  [&] { return holdsCopy(p.staging, expected); }, &answer, &mounted)) {
        dropStaging();
        // The stage's own message; the helper's reason only where it kept a
        // mount in the staging place, which the user must see to mend.
        return notCopied(mounted && !answer.isEmpty() ? std::optional<QString>(answer) : std::nullopt);
    }
    if (const std::optional<Failure> differs = copyDiffers(b, p.staging)) {
        dropStaging();
        return differs;
    }
    // The owner is restored as far as the helper manages; a refusal is not a failure.
    runStage({PrivilegedOp::setOwner(p.staging, quint32(b.owner), quint32(b.group))}, false, prompt, {});
    // Each move takes only the item it was meant for: the Trash is the
    // user's, and a prompt may wait long between the stages.
    if (const std::optional<Failure> changed = notNamed(p)) {
        dropStaging();
        return changed;
    }
    const std::optional<PrivilegedOp::Identity> current = Privileged::identityOf(p.target);
    // A mount the helper kept is named, as the password way names it.
    mounted = false;
    if (p.exists
        && (!current
            || !runStage({PrivilegedOp::move(p.target, trashed, current)}, true, prompt,
                         [&] { return !occupied(p.target) && occupied(trashed); }, &answer, &mounted))) {
        dropStaging();
        return Failure{mounted && !answer.isEmpty() ? answer : notAsideText()};
    }
    const std::optional<PrivilegedOp::Identity> staged = Privileged::identityOf(p.staging);
    mounted = false;
    if (!staged
        || !runStage({PrivilegedOp::move(p.staging, p.target, staged)}, true, prompt,
                     [&] { return occupied(p.target) && !occupied(p.staging); }, &answer, &mounted)) {
        if (p.exists && !occupied(p.target) && current)
            runStage({PrivilegedOp::move(trashed, p.target, current)}, true, prompt, {});
        dropStaging();
        return Failure{mounted && !answer.isEmpty() ? answer : notPlacedText()};
    }
    return std::nullopt;
}

std::optional<Failure> adminCommand(const Backup &b, const Places &p, const QString &trashed, const QString &prompt)
{
    const PrivilegedOp removeStaging = PrivilegedOp::remove(p.staging);
    const PrivilegedOp copy = PrivilegedOp::copy(p.copy, p.staging);
    const PrivilegedOp owner = PrivilegedOp::setOwner(p.staging, quint32(b.owner), quint32(b.group));
    // The staging copy is made within the same command: only the current
    // version's identity is known beforehand.
    const std::optional<PrivilegedOp::Identity> current = Privileged::identityOf(p.target);
    const PrivilegedOp aside = PrivilegedOp::move(p.target, trashed, current);
    const PrivilegedOp place = PrivilegedOp::move(p.staging, p.target);
    const PrivilegedOp back = PrivilegedOp::move(trashed, p.target, current);

    QList<PrivilegedOp> needed{removeStaging, place};
    if (p.exists)
        needed << aside << back;
    if (const std::optional<QString> refused = policyViolation(needed)) {
        qWarning("UpdateSafety: restore refused by policy: %s", qUtf8Printable(*refused));
        return Failure{QCoreApplication::translate("UpdateSafety", "Der Vorgang mit Administratorrechten ist fehlgeschlagen.")};
    }
    // The copy's source lies in the backup store before the copy exists at the
    // staging place; the policy judges the source as it is now.
    if (policyViolation({copy})) {
        qWarning("UpdateSafety: restore copy refused by policy");
        return Failure{QCoreApplication::translate("UpdateSafety", "Der Vorgang mit Administratorrechten ist fehlgeschlagen.")};
    }
    // rm, chown and mv cannot tell a bind mount from a folder: a place that
    // holds a mount point stays as it is, and the line is not run.
    for (const PrivilegedOp &op : needed) {
        const QString walked = op.walkedPath();
        const QStringList mounts = walked.isEmpty() ? QStringList() : VolumeBounds::mountsAtOrBelow(walked);
        if (!mounts.isEmpty())
            return Failure{VolumeBounds::keptForMountText(Paths::macPath(walked), Paths::macPath(mounts.first()))};
    }
    if (const std::optional<QString> refused = passwordWayViolation(needed))
        return Failure{*refused};
    // As in the helper stages, an owner the policy refuses is left as the copy has it.
    const bool setsOwner = !policyViolation({owner});

    QStringList parts;
    parts << Privileged::shellCommand(removeStaging);
    parts << QLatin1String("{ ") + Privileged::shellCommand(copy) + QLatin1String(" || { ") + Privileged::shellCommand(removeStaging)
            + QLatin1String("; exit 1; }; }");
    parts << (setsOwner ? Privileged::shellCommand(owner) : QStringLiteral("true"));
    parts << (p.exists ? Privileged::shellCommand(aside) : QStringLiteral("true"));
    parts << QLatin1String("{ ") + Privileged::shellCommand(place) + QLatin1String(" || { ")
            + (p.exists ? Privileged::shellCommand(back) + QLatin1String("; ") : QString()) + QLatin1String("exit 1; }; }");
    QList<PrivilegedOp> shown{removeStaging, copy};
    if (setsOwner)
        shown << owner;
    if (p.exists)
        shown << aside;
    shown << place;
    return runAsAdmin(parts.join(QLatin1String(" && ")), prompt, shown);
}

std::optional<Backup> storedRecord(const QString &bundleID)
{
    QFile file(root() + QLatin1Char('/') + bundleID + QStringLiteral("/sicherung.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(1 << 20));
    return doc.isObject() ? Backup::fromJson(doc.object()) : std::nullopt;
}

} // namespace

std::optional<QString> versionDiffers(const BundleVersion &found, const BundleVersion &expected)
{
    if (found == expected)
        return std::nullopt;
    // Same version, other build: the builds tell them apart.
    auto label = [](const BundleVersion &v, const BundleVersion &other) {
        if (v.version == other.version && v.build && v.build != other.build)
            return v.shown() + QStringLiteral(" (") + *v.build + QLatin1Char(')');
        return v.shown();
    };
    return otherVersionText(label(found, expected), label(expected, found));
}

std::optional<QString> backupChanged(const Backup &b, const QString &named)
{
    const BundleVersion recorded{b.version, b.build};
    if (recorded.shown() == named)
        return std::nullopt;
    return otherVersionText(recorded.shown(), named);
}

std::optional<QString> placeChanged(const Backup &b, const QString &replaces)
{
    if (!occupied(b.originalPath))
        return std::nullopt;
    const QString now = bundleVersion(b.originalPath).shown();
    if (now == replaces)
        return std::nullopt;
    return QCoreApplication::translate("UpdateSafety", "An ihrer Stelle liegt inzwischen Version %1, nicht %2 – es wurde nichts verändert.")
        .arg(now, replaces);
}

QString restorePrompt(const Backup &b)
{
    const QString version = b.version.value_or(b.build.value_or(QStringLiteral("–")));
    return QCoreApplication::translate("UpdateSafety", "Quorvel stellt „%1“ in der bisherigen Version %2 wieder her.").arg(b.name, version);
}

std::optional<QString> recordFault(const Backup &b)
{
    if (!isPlainIdentifier(b.bundleID))
        return QStringLiteral("identifier names no folder of its own");
    if (b.owner < 0 || b.owner > 4294967295LL || b.group < 0 || b.group > 4294967295LL)
        return QStringLiteral("owner or group out of range");
    const QString target = b.originalPath;
    const QString name = QFileInfo(target).fileName();
    if (!target.startsWith(QLatin1Char('/')) || QDir::cleanPath(target) != target || !PrivilegedOp::isCleanText(target)
        || !name.endsWith(QLatin1String(".app")) || name.size() <= 4)
        return QStringLiteral("original place is not a clean bundle path");
    if (!AppScanner::isEligibleLocation(target))
        return QStringLiteral("original place is not where applications live");
    const std::optional<Backup> stored = storedRecord(b.bundleID);
    if (!stored || stored->bundleID != b.bundleID)
        return QStringLiteral("record does not name its folder");
    const std::optional<QVariantMap> info = PropertyList::readDictionary(copyOf(b) + QStringLiteral("/Contents/Info.plist"));
    const QVariant id = info ? info->value(QStringLiteral("CFBundleIdentifier")) : QVariant();
    if (id.typeId() != QMetaType::QString || id.toString() != b.bundleID)
        return QStringLiteral("copy carries another identifier");
    return std::nullopt;
}

std::optional<Failure> restore(const Backup &b, RestoreReason reason, const std::optional<QString> &replaces)
{
    const QString incomplete = QCoreApplication::translate("UpdateSafety", "Die Sicherung von „%1“ ist unvollständig.").arg(b.name);
    // An edited copy keeps its sizes: its own identifier and version must
    // still be the ones its record (and so the question) named.
    if (isPlainIdentifier(b.bundleID))
        if (const std::optional<Failure> differs = copyDiffers(b, copyOf(b)))
            return differs;
    if (const std::optional<QString> fault = recordFault(b)) {
        qWarning("UpdateSafety: backup of %s refused: %s", qUtf8Printable(b.bundleID), qUtf8Printable(*fault));
        return Failure{incomplete};
    }
    Places p;
    p.copy = copyOf(b);
    Failure unread;
    const std::optional<Summary> found = summary(p.copy, &unread);
    if (!found || found->entries != b.entries || found->bytes != b.bytes)
        return Failure{incomplete};

    p.target = b.originalPath;
    p.staging = returningCopy(p.target);
    p.exists = occupied(p.target);
    if (replaces) {
        p.stillNamed = [&b, replaces] { return placeChanged(b, *replaces); };
        if (const std::optional<Failure> changed = notNamed(p))
            return changed;
    }

    Job job;
    job.kind = reason == RestoreReason::undoUpdate ? Job::Kind::undo : Job::Kind::restore;
    job.target = p.target;
    if (!recordJob(b.bundleID, job))
        return Failure{copyFailedText()};

    std::optional<Failure> failure;
    if (Leftover::needsAdmin(p.target)) {
        const QString prompt = restorePrompt(b);
        const QString trashed = trashPlace(p.target, QStringLiteral("ersetzt"), QDateTime::currentSecsSinceEpoch());
        failure = Privileged::helperStatus() == Privileged::HelperStatus::enabled
            ? helperStages(b, p, trashed, prompt)
            : adminCommand(b, p, trashed, prompt);
    } else {
        failure = directRoute(b, p, *found);
    }
    if (failure) {
        // An undo stays recorded until it is done; a restore the user asked
        // for only while the place is left empty.
        if (reason == RestoreReason::previousVersion && occupied(p.target))
            clearJob(b.bundleID);
        return failure;
    }
    const std::optional<QString> damage = problem(p.target, b.bundleID, b.signatureValid);
    // Done either way: the backed-up version is in place, as good as it was kept.
    clearJob(b.bundleID);
    if (damage)
        return Failure{QCoreApplication::translate("UpdateSafety", "Nach dem Wiederherstellen ist %1.").arg(*damage)};
    return std::nullopt;
}

} // namespace UpdateSafety
