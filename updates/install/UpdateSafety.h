#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include "Shell.h"

#include <functional>
#include <optional>

class Clock;

// Backups of installed applications before an update, and the check of a
// bundle after a change. Every call blocks its caller (copies, tools): run it
// off the GUI thread, except existingBackup and discard, which are short.
namespace UpdateSafety {

struct Summary
{
    qint64 entries = 0;
    qint64 bytes = 0;
    bool operator==(const Summary &) const = default;
};

struct Backup
{
    QString bundleID;
    QString name;
    std::optional<QString> version;
    std::optional<QString> build;
    QString originalPath;   // stored as a file URL
    qint64 owner = 0;
    qint64 group = 0;
    qint64 entries = 0;
    qint64 bytes = 0;
    bool signatureValid = false;
    QDateTime date;
    std::optional<QDateTime> keepUntil;
    bool operator==(const Backup &) const = default;

    // "sicherung.json": dates as seconds since 1 January 2001 UTC.
    QJsonObject toJson() const;
    // None when a key that is always there is missing, of the wrong type or out of range.
    static std::optional<Backup> fromJson(const QJsonObject &object);
};

// The version and build a bundle's Info.plist names now; each none when it is
// missing or not a text.
struct BundleVersion
{
    std::optional<QString> version;
    std::optional<QString> build;
    bool operator==(const BundleVersion &) const = default;

    // What a row or a dialog shows of it: the version, else the build, else "–".
    QString shown() const;
};
BundleVersion bundleVersion(const QString &bundle);
// Whether `candidate` is newer than `installed`: by the versions when both
// can be read and differ, else by the builds when both can be read. A pair
// that cannot be told apart is not newer.
bool isNewer(const BundleVersion &candidate, const BundleVersion &installed);

// A finished German sentence, or an empty message for success.
struct Failure
{
    QString message;
};

// "Quorvel/Sicherungen" in the user's Application Support folder.
QString root();

// A bundle identifier names a folder below root(): one plain component only.
bool isPlainIdentifier(const QString &bundleID);

// Free bytes of the volume that holds `path` (or its nearest existing
// folder), none when unknown. Replaceable for tests (an empty function
// restores statvfs); the probe is told the path asked about.
using FreeSpaceProbe = std::function<std::optional<qint64>(const QString &path)>;
void setFreeSpaceProbe(FreeSpaceProbe probe);
std::optional<qint64> freeSpace(const QString &path);
// Byte amounts in the file manager's style ("1,2 GB").
QString formatBytes(qint64 bytes);

inline constexpr qint64 reserveBytes = 1000000000;
inline constexpr qint64 maxAgeSeconds = 604800;

std::optional<Summary> summary(const QString &folder, Failure *failure);

std::optional<Backup> backup(const QString &bundle, const QString &bundleID, const QString &name,
                             qint64 extraSpace, Failure *failure, const Clock &clock);
std::optional<Backup> existingBackup(const QString &bundleID);
void discard(const QString &bundleID);
// Removes the half-made copy ("App.sicherung.neu") a cut-off backup left.
void dropUnfinishedCopy(const QString &bundleID);
void pruneExpired(const Clock &clock);
// At start, before pruning: finishes or undoes every job on an application's
// place that its record says was cut off (an update, the undo of a failed
// one, a restore of the previous version), so that the place holds the old
// or the new version, complete and runnable; then removes the hidden copies
// left beside a place that holds a good bundle, and what moves into the
// Trash cut off half-way left there. Logs what it did. A job that
// needs administrator rights is left for a later start. Blocks (moves,
// copies): call it off the GUI thread.
void recoverInterrupted();

// The strict, deep signature check of a bundle (up to 900 s).
Shell::Result verifySignature(const QString &bundle);

// None when the bundle is a complete, runnable copy of `bundleID`, else a
// lower-case German reason without a full stop.
std::optional<QString> problem(const QString &bundle, const QString &bundleID, bool checkSignature);
std::optional<QString> problem(const QString &bundle, const QString &bundleID, bool checkSignature,
                               bool appleSilicon);

} // namespace UpdateSafety
