// What the next start does about a job on an application's place that was
// cut off: the job's record says what it was, the place and the hidden
// copies beside it say how far it got.
#include "UpdateSafety.h"

#include "AppRecords.h"
#include "DisplayText.h"
#include "Journal.h"
#include "Restore.h"
#include "Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace UpdateSafety {

namespace {

bool isFolderNoLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isGood(const QString &bundle, const QString &bundleID, bool checkSignature)
{
    return isFolderNoLink(bundle) && !problem(bundle, bundleID, checkSignature);
}

bool holdsBackedUpVersion(const QString &bundle, const Backup &backup)
{
    return bundleVersion(bundle) == BundleVersion{backup.version, backup.build};
}

class Settle
{
public:
    Settle(const Backup &backup, const Job &job)
        : m_backup(backup), m_job(job), m_name(DisplayText::oneLine(backup.name).toUtf8()), m_target(backup.originalPath)
    {
    }

    // The backup has served its purpose once the place is settled.
    bool discards() const { return m_discards; }

    // The signature rule the settled place is judged by.
    bool checkSignature() const
    {
        return m_job.kind == Job::Kind::update ? m_job.checkSignature : m_backup.signatureValid;
    }

    void run()
    {
        switch (m_job.kind) {
        case Job::Kind::update: return update();
        case Job::Kind::undo: return undo();
        case Job::Kind::restore: return restoreAsked();
        }
    }

private:
    const char *name() const { return m_name.constData(); }
    QByteArray target() const { return DisplayText::oneLine(m_target).toUtf8(); }

    // The new version went in, or was on its way in.
    void update()
    {
        const bool sig = m_job.checkSignature;
        if (occupied(m_target)) {
            if (isGood(m_target, m_backup.bundleID, sig)) {
                if (bundleVersion(m_target) == m_job.newVersion) {
                    qInfo("UpdateSafety: Unterbrochenes Update von „%s“ abgeschlossen – die neue Version liegt unter %s",
                          name(), target().constData());
                } else {
                    qInfo("UpdateSafety: Unterbrochenes Update von „%s“ nicht ausgeführt – die bisherige Version liegt "
                          "unverändert unter %s",
                          name(), target().constData());
                    // The backup is of what is in place: nothing to go back to.
                    m_discards = holdsBackedUpVersion(m_target, m_backup);
                }
                return;
            }
            return putBack(RestoreReason::undoUpdate, "die neue Version war beschädigt");
        }
        const QString incoming = incomingCopy(m_target);
        if (isGood(incoming, m_backup.bundleID, sig) && renameNoReplace(incoming, m_target)
            && isGood(m_target, m_backup.bundleID, sig)) {
            qInfo("UpdateSafety: Unterbrochener Austausch von „%s“ abgeschlossen – die neue Version liegt unter %s", name(),
                  target().constData());
            return;
        }
        putBack(RestoreReason::undoUpdate, "die neue Version war nicht vollständig");
    }

    // A failed update was being taken back.
    void undo()
    {
        if (finishedOrPlaced())
            return;
        putBack(RestoreReason::undoUpdate, "die neue Version war beschädigt");
    }

    // The user asked for the previous version.
    void restoreAsked()
    {
        if (finishedOrPlaced())
            return;
        if (occupied(m_target) && isGood(m_target, m_backup.bundleID, false)) {
            // The newer version was not touched yet: it stays, and the
            // previous version can be asked for again.
            qInfo("UpdateSafety: Unterbrochenes Zurücklegen von „%s“ nicht ausgeführt – die neuere Version liegt "
                  "unverändert unter %s",
                  name(), target().constData());
            return;
        }
        putBack(RestoreReason::previousVersion, "das Zurücklegen war unterbrochen");
    }

    // The backed-up version is in place already, or its copy lies complete
    // beside an empty place and only needs its rename.
    bool finishedOrPlaced()
    {
        if (!occupied(m_target)) {
            const QString returning = returningCopy(m_target);
            if (!holdsCopy(returning, {m_backup.entries, m_backup.bytes}) || !renameNoReplace(returning, m_target))
                return false;
        }
        if (!holdsBackedUpVersion(m_target, m_backup) || !isGood(m_target, m_backup.bundleID, m_backup.signatureValid))
            return false;
        qInfo("UpdateSafety: Unterbrochenes Zurücklegen von „%s“ abgeschlossen – die bisherige Version liegt unter %s",
              name(), target().constData());
        m_discards = true;
        return true;
    }

    void putBack(RestoreReason reason, const char *why)
    {
        if (const std::optional<Failure> failed = restore(m_backup, reason)) {
            qWarning("UpdateSafety: Unterbrochener Vorgang an „%s“ (%s): die Sicherung ließ sich nicht zurücklegen: %s",
                     name(), why, qUtf8Printable(failed->message));
            return;
        }
        qInfo("UpdateSafety: Unterbrochener Vorgang an „%s“ rückgängig gemacht (%s) – die bisherige Version wurde nach %s "
              "zurückgelegt",
              name(), why, target().constData());
        m_discards = true;
    }

    Backup m_backup;
    Job m_job;
    QByteArray m_name;
    QString m_target;
    bool m_discards = false;
};

// The job a record names, or, without a record, the one that hidden copies
// beside an empty place show (as earlier versions of Quorvel left them).
std::optional<Job> jobAt(const Backup &backup)
{
    const QString target = backup.originalPath;
    if (std::optional<Job> job = recordedJob(backup.bundleID)) {
        // The backup's record names the place; a job for another one is stale.
        if (job->target == target)
            return job;
        return std::nullopt;
    }
    if (occupied(target))
        return std::nullopt;
    Job job;
    job.target = target;
    if (isFolderNoLink(incomingCopy(target))) {
        job.kind = Job::Kind::update;
        job.newVersion = bundleVersion(incomingCopy(target));
        job.checkSignature = backup.signatureValid;
        return job;
    }
    if (isFolderNoLink(returningCopy(target))) {
        job.kind = Job::Kind::restore;
        return job;
    }
    // An empty place with nothing beside it: the user removed the app.
    return std::nullopt;
}

void recover(const QString &bundleID)
{
    dropUnfinishedCopy(bundleID);
    const std::optional<Backup> backup = existingBackup(bundleID);
    if (!backup || recordFault(*backup))
        return;
    const QString target = backup->originalPath;
    const std::optional<Job> job = jobAt(*backup);
    if (job && Leftover::needsAdmin(target)) {
        qWarning("UpdateSafety: Unterbrochener Vorgang an „%s“ (%s) braucht Administratorrechte; die Sicherung bleibt "
                 "unter %s",
                 qUtf8Printable(DisplayText::oneLine(backup->name)), qUtf8Printable(DisplayText::oneLine(target)),
                 qUtf8Printable(DisplayText::oneLine(root() + QLatin1Char('/') + bundleID)));
        return;
    }
    bool checkSignature = false;
    bool discards = false;
    if (job) {
        Settle settle(*backup, *job);
        checkSignature = settle.checkSignature();
        settle.run();
        discards = settle.discards();
    }
    // Hidden copies beside a good bundle are litter. The record (and the
    // backup when it is done with) goes last, once nothing is left to finish:
    // without them a later start would not look here again.
    if (!isGood(target, bundleID, checkSignature))
        return;
    removeItem(incomingCopy(target));
    removeItem(returningCopy(target));
    if (discards)
        discard(bundleID);
    else
        clearJob(bundleID);
}

} // namespace

void recoverInterrupted()
{
    // A move into the Trash cut off half-way leaves a hidden copy there.
    Trash::clearUnfinishedCopies();
    const QStringList names = QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                                                     QDir::Unsorted);
    for (const QString &bundleID : names)
        recover(bundleID);
}

} // namespace UpdateSafety
