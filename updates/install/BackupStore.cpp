/*
 * Keeps one backup per app in a folder named after its identifier below root(), with a JSON record
 * beside the copy. backup() checks the bundle, the signature and the free space, copies under a
 * temporary name, compares totals, and only then swaps the copy in and writes the record.
 * existingBackup() and pruneExpired() count a backup as present only when the record can be read
 * and the copy is a real folder. Deletions go through removeBackupItem(). The free-space probe is
 * shared between threads behind a lock, while the state of a folder walk belongs to its thread.
 */
#include "UpdateSafety.h"

#include "ByteCount.h"
#include "Clock.h"
#include "FdWalk.h"
#include "FileStep.h"
#include "Paths.h"
#include "PropertyList.h"
#include "Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QMutex>
#include <QSaveFile>

#include <cerrno>
#include <ftw.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace UpdateSafety {

namespace {

// These names are the on-disk layout: under another name, copies and records already stored would
// no longer be found. kNewCopy exists only while a backup is being made or after one was
// interrupted.
const QString kCopy = QStringLiteral("App.sicherung");
const QString kNewCopy = QStringLiteral("App.sicherung.neu");
const QString kRecord = QStringLiteral("sicherung.json");

QMutex probeLock;
FreeSpaceProbe probe;

struct Walk
{
    Summary sum;
    bool failed = false;
};
// nftw hands its callback no pointer of the caller's, so the running walk is reached through this
// variable. Being per thread, it lets several threads walk folders at once without mixing their
// totals.
thread_local Walk *currentWalk = nullptr;

// Returns 0 even after an unreadable entry, because any other value would end the walk; the
// failure is remembered in the flag instead.
int visit(const char *, const struct stat *st, int flag, struct FTW *ftw)
{
    // The top folder itself is not counted, so the totals do not depend on it: a folder holding
    // one file of 10 bytes gives 1 entry and 10 bytes. Its own readability is tested in summary()
    // beforehand.
    if (ftw->level == 0)
        return 0;
    ++currentWalk->sum.entries;
    // FTW_DNR is a folder that cannot be read, FTW_NS an entry that could not be examined. Either
    // makes the totals incomplete. Links and folders add to the entries but not to the bytes.
    if (flag == FTW_DNR || flag == FTW_NS)
        currentWalk->failed = true;
    else if (flag == FTW_F && S_ISREG(st->st_mode))
        currentWalk->sum.bytes += st->st_size;
    return 0;
}

void removeBackupItem(const QString &folder, const QString &name)
{
    // lstat looks at the item itself, so a link whose target is gone still counts as present and
    // gets removed. A missing item ends here without a delete step being announced.
    struct stat st {};
    if (::lstat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &st) != 0)
        return;
    FileStep::before("delete", folder + QLatin1Char('/') + name);
    FdWalk::Error error;
    FdWalk::Fd dir = FdWalk::openDirectory(folder, false, &error);
    if (!dir.valid())
        return;
    // A volume mounted inside stays, with the folders above it.
    const FdWalk::Error kept = FdWalk::removeTree(dir.get(), name, folder + QLatin1Char('/') + name);
    // Only a foreign volume is logged; other errors pass silently, so callers cannot tell from
    // here whether the item is gone.
    if (kept.otherVolume)
        qWarning("UpdateSafety: %s", qUtf8Printable(kept.message));
}

std::optional<Backup> readRecord(const QString &folder)
{
    QFile file(folder + QLatin1Char('/') + kRecord);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 1 MiB. A missing file, broken JSON and JSON that is no object all give the
    // same empty result, which pruneExpired() takes as a reason to delete the folder.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(1 << 20));
    if (!doc.isObject())
        return std::nullopt;
    return Backup::fromJson(doc.object());
}

// The copy named by the record's own identifier, a real folder (no link).
bool copyExists(const Backup &record)
{
    if (!isPlainIdentifier(record.bundleID))
        return false;
    const QFileInfo copy(root() + QLatin1Char('/') + record.bundleID + QLatin1Char('/') + kCopy);
    return copy.isDir() && !copy.isSymLink();
}

QString damagedText(const QString &name, const QString &reason)
{
    return QCoreApplication::translate("UpdateSafety", "Die installierte Version von „%1“ ist beschädigt (%2) und wird nicht gesichert – das Update wurde abgebrochen, es wurde nichts verändert.")
        .arg(name, reason);
}

// Accepts real strings only: a CFBundleVersion stored as the number 12 gives nothing, not "12".
std::optional<QString> plistString(const QVariantMap &info, const QString &key)
{
    const QVariant v = info.value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

} // namespace

QString root() { return Paths::appSupport() + QStringLiteral("/Sicherungen"); }

// Guards every use of the identifier as a folder name below root(). "com.example.app" passes;
// "..", "a/b" and an empty string do not, since joined to root() they would name root() itself,
// its parent or a deeper folder. A NUL would cut the path short at the system call.
bool isPlainIdentifier(const QString &bundleID)
{
    return !bundleID.isEmpty() && bundleID != QLatin1String(".") && bundleID != QLatin1String("..")
        && !bundleID.contains(QLatin1Char('/')) && !bundleID.contains(QChar(0)) && bundleID.size() <= 255;
}

void setFreeSpaceProbe(FreeSpaceProbe p)
{
    // An empty probe makes freeSpace() ask the file system again.
    QMutexLocker lock(&probeLock);
    probe = std::move(p);
}

std::optional<qint64> freeSpace(const QString &path)
{
    {
        // The lock stays held while the probe runs, and QMutex is not recursive: a probe that
        // calls freeSpace() or setFreeSpaceProbe() would block itself.
        QMutexLocker lock(&probeLock);
        if (probe)
            return probe(path);
    }
    // A folder still to be made lies on the volume of the nearest one that is there.
    QString existing = QDir::cleanPath(path);
    struct statvfs vfs {};
    // Climbs one level per ENOENT: for /a/b/c with only /a present, it fails twice and then
    // answers for /a. Any other error, or a failure at the top, gives no value, which backup()
    // treats as unknown, not as full.
    while (statvfs(QFile::encodeName(existing).constData(), &vfs) != 0) {
        if (errno != ENOENT || existing == QLatin1String("/") || existing.isEmpty())
            return std::nullopt;
        existing = QFileInfo(existing).path();
    }
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes make 4,096,000. Both are widened first so that the product is computed in 64 bits.
    return qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
}

QString formatBytes(qint64 bytes) { return ByteCount::fileStyle(bytes); }

// Totals are returned only for a tree that was read completely; otherwise the reason goes into
// failure, which must not be null.
std::optional<Summary> summary(const QString &folder, Failure *failure)
{
    const QString name = QFileInfo(folder).fileName();
    QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable()) {
        failure->message = QCoreApplication::translate("UpdateSafety", "„%1“ ist nicht lesbar.").arg(name);
        return std::nullopt;
    }
    Walk walk;
    currentWalk = &walk;
    // FTW_PHYS reports links instead of following them, so nothing outside the folder is counted.
    // The 32 limits how many folders nftw keeps open at once, not how deep the tree may be.
    const int rc = nftw(QFile::encodeName(folder).constData(), visit, 32, FTW_PHYS);
    currentWalk = nullptr;
    if (rc != 0 || walk.failed) {
        failure->message = QCoreApplication::translate("UpdateSafety", "Nicht alle Dateien von „%1“ sind lesbar.").arg(name);
        return std::nullopt;
    }
    return walk.sum;
}

// Each check comes before the first change to the kept copy, so a failure up to and including the
// comparison of totals leaves the previous backup as it was. failure must not be null.
std::optional<Backup> backup(const QString &bundle, const QString &bundleID, const QString &name,
                             qint64 extraSpace, Failure *failure, const Clock &clock)
{
    // The identifier names the folder that discard removes later.
    if (!isPlainIdentifier(bundleID)) {
        failure->message = QCoreApplication::translate("UpdateSafety", "Die bisherige Version lässt sich nicht sichern: „%1“ ist keine gültige App-Kennung. Es wurde nichts verändert.").arg(bundleID);
        return std::nullopt;
    }
    // A damaged version is no version to go back to, and must never take the
    // place of a good backup.
    if (const std::optional<QString> damage = problem(bundle, bundleID, false)) {
        failure->message = damagedText(name, *damage);
        return std::nullopt;
    }
    const std::optional<Summary> original = summary(bundle, failure);
    if (!original)
        return std::nullopt;
    // A broken seal (not a bundle that was never signed) must not take the
    // place of a kept copy whose seal held.
    const Shell::Result sealed = verifySignature(bundle);
    // Three cases: a valid seal goes on, a bundle without any signature goes on, and a broken seal
    // stops only if the kept backup was valid and came from this same path. With no such backup,
    // even a bundle with a broken seal is copied and recorded with signatureValid false.
    if (sealed.status != 0 && !sealed.error.contains(QLatin1String("not signed at all"))) {
        const std::optional<Backup> kept = existingBackup(bundleID);
        if (kept && kept->signatureValid && kept->originalPath == bundle) {
            failure->message = damagedText(
                name, QCoreApplication::translate("UpdateSafety", "die Code-Signatur ist ungültig – Dateien fehlen oder wurden verändert"));
            return std::nullopt;
        }
    }
    if (const std::optional<qint64> free = freeSpace(root())) {
        // Space for the copy, for what the caller still plans to write, and for the reserve: 300
        // MB of bundle, 200 MB extra and a reserve of, say, 100 MB would need 600 MB. If the free
        // space is unknown, the check is skipped.
        const qint64 needed = original->bytes + extraSpace + reserveBytes;
        if (*free < needed) {
            failure->message = QCoreApplication::translate("UpdateSafety", "Zu wenig freier Speicher für eine sichere Aktualisierung (nötig: %1, frei: %2). Es wurde nichts verändert.")
                                   .arg(formatBytes(needed), formatBytes(*free));
            return std::nullopt;
        }
    }
    const QString top = root();
    const QString folder = top + QLatin1Char('/') + bundleID;
    FdWalk::Error error;
    FdWalk::Fd dst = FdWalk::openDirectory(folder, true, &error);
    if (!dst.valid()) {
        qWarning("UpdateSafety: backup folder %s: %s", qUtf8Printable(folder), qUtf8Printable(error.text()));
        failure->message = QCoreApplication::translate("UpdateSafety", "Der Ordner „%1“ für die Sicherung ließ sich nicht anlegen – das Update wurde abgebrochen, es wurde nichts verändert.")
                               .arg(folder);
        return std::nullopt;
    }
    // On macOS a file of this name keeps Spotlight from indexing the folder. It is a convenience,
    // so a failure to create it does not stop the backup.
    QFile marker(top + QStringLiteral("/.metadata_never_index"));
    if (!marker.exists() && marker.open(QIODevice::WriteOnly))
        marker.close();
    // An interrupted run may have left a partial copy, and its files would otherwise mix with the
    // new ones.
    removeBackupItem(folder, kNewCopy);

    const QFileInfo source(bundle);
    const QString copyFailed = QCoreApplication::translate("UpdateSafety", "Die bisherige Version ließ sich nicht vollständig sichern – das Update wurde abgebrochen, es wurde nichts verändert.");
    FdWalk::Fd src = FdWalk::openDirectory(source.absolutePath(), false, &error);
    FileStep::before("copy", folder + QLatin1Char('/') + kNewCopy);
    if (!src.valid()
        || FdWalk::copyTree(src.get(), source.fileName(), dst.get(), kNewCopy, bundle)) {
        removeBackupItem(folder, kNewCopy);
        failure->message = copyFailed;
        return std::nullopt;
    }
    // The copy is measured the same way as the original, and any difference rejects it. The text
    // in ignored is dropped because the user gets the general copy message.
    Failure ignored;
    const std::optional<Summary> copied = summary(folder + QLatin1Char('/') + kNewCopy, &ignored);
    if (!copied || *copied != *original) {
        removeBackupItem(folder, kNewCopy);
        failure->message = copyFailed;
        return std::nullopt;
    }

    Backup record;
    record.bundleID = bundleID;
    record.name = name;
    struct stat st {};
    // stat follows a link, so the owner of the actual bundle is recorded. If it fails, the user
    // and group of this process stand in.
    const bool known = ::stat(QFile::encodeName(bundle).constData(), &st) == 0;
    record.owner = known ? qint64(st.st_uid) : qint64(getuid());
    record.group = known ? qint64(st.st_gid) : qint64(getgid());
    if (const auto info = PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"))) {
        record.version = plistString(*info, QStringLiteral("CFBundleShortVersionString"));
        record.build = plistString(*info, QStringLiteral("CFBundleVersion"));
    }
    // False covers both an unsigned bundle and one with a broken seal; such a record does not
    // block a later backup in the signature check above.
    record.signatureValid = sealed.status == 0;
    record.originalPath = bundle;
    record.entries = original->entries;
    record.bytes = original->bytes;
    record.date = clock.now();

    // From here on the old copy is gone. It has to go first, because a folder cannot be renamed
    // onto one that still has content. Both names lie in the same folder, so the rename moves no
    // data and leaves no half-filled kCopy.
    removeBackupItem(folder, kCopy);
    FileStep::before("rename", folder + QLatin1Char('/') + kNewCopy);
    if (::renameat(dst.get(), kNewCopy.toUtf8().constData(), dst.get(), kCopy.toUtf8().constData()) != 0) {
        const QString copy = folder + QLatin1Char('/') + kCopy;
        qWarning("UpdateSafety: backup %s not put in place: %s", qUtf8Printable(copy), strerror(errno));
        removeBackupItem(folder, kNewCopy);
        failure->message = QCoreApplication::translate("UpdateSafety", "Die Sicherung „%1“ ließ sich nicht ablegen – das Update wurde abgebrochen, es wurde nichts verändert.")
                               .arg(copy);
        return std::nullopt;
    }
    const QString recordPath = folder + QLatin1Char('/') + kRecord;
    // QSaveFile replaces the record only in commit(), so a failed write leaves no half-written
    // JSON behind.
    QSaveFile file(recordPath);
    FileStep::before("record", recordPath);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
        qWarning("UpdateSafety: backup record %s: %s", qUtf8Printable(recordPath), qUtf8Printable(file.errorString()));
        failure->message = QCoreApplication::translate("UpdateSafety", "Der Sicherungsbeleg „%1“ ließ sich nicht schreiben – das Update wurde abgebrochen, es wurde nichts verändert.")
                               .arg(recordPath);
        return std::nullopt;
    }
    return record;
}

std::optional<Backup> existingBackup(const QString &bundleID)
{
    if (!isPlainIdentifier(bundleID))
        return std::nullopt;
    std::optional<Backup> record = readRecord(root() + QLatin1Char('/') + bundleID);
    if (!record || !copyExists(*record))
        return std::nullopt;
    return record;
}

// Removes the app's whole folder, with copy, record and anything else in it, because the
// identifier is itself the item below root().
void discard(const QString &bundleID)
{
    if (isPlainIdentifier(bundleID))
        removeBackupItem(root(), bundleID);
}

// Takes away only the copy in the making; a finished copy and its record stay.
void dropUnfinishedCopy(const QString &bundleID)
{
    if (isPlainIdentifier(bundleID))
        removeBackupItem(root() + QLatin1Char('/') + bundleID, kNewCopy);
}

void pruneExpired(const Clock &clock)
{
    const QString top = root();
    // Read once, so that all folders are measured against the same moment.
    const QDateTime now = clock.now();
    const QStringList names = QDir(top).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                                                  QDir::Unsorted);
    for (const QString &entry : names) {
        const std::optional<Backup> record = readRecord(top + QLatin1Char('/') + entry);
        // An unfinished job on the app's place may still need this copy.
        if (QFileInfo::exists(top + QLatin1Char('/') + entry + QStringLiteral("/vorgang.json")))
            continue;
        // The missing record is tested first because the later conditions read from it. Age must
        // exceed the limit: were maxAgeSeconds 60, a record 60,000 ms old would stay and one of
        // 60,001 ms would go. keepUntil can only shorten the stay, not extend it beyond that
        // limit.
        const bool expired = !record || !copyExists(*record)
            || (record->keepUntil && *record->keepUntil < now)
            || record->date.msecsTo(now) > maxAgeSeconds * 1000;
        if (expired)
            removeBackupItem(top, entry);
    }
}

} // namespace UpdateSafety
