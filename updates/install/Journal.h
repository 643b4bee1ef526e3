#pragma once

#include "UpdateSafety.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// What a job that changes an application's place is about to do, kept
// beside the app's backup ("vorgang.json") from before its first file step
// until the place holds a good bundle again. The next start reads it to
// finish or undo a job that a crash, a kill or a power cut stopped half-way.
// Short file operations: any thread.
namespace UpdateSafety {

struct Job
{
    // update: a new version is swapped in; undo: a failed update is being
    // taken back; restore: the user asked for the previous version.
    enum class Kind { update, undo, restore };
    Kind kind = Kind::update;
    QString target;                  // the application's place
    BundleVersion newVersion;        // update: the bundle being swapped in
    bool checkSignature = false;     // update: the check after the swap
    bool operator==(const Job &) const = default;

    QJsonObject toJson() const;
    static std::optional<Job> fromJson(const QJsonObject &object);
};

// The hidden copies next to an application's place: ".<name>.app.quorvel-neu"
// (a new version on its way in) and ".<name>.app.quorvel-sicherung" (a backup
// on its way back).
QString incomingCopy(const QString &target);
QString returningCopy(const QString &target);

// Written atomically in the backup's folder; false when it could not be.
bool recordJob(const QString &bundleID, const Job &job);
std::optional<Job> recordedJob(const QString &bundleID);
void clearJob(const QString &bundleID);

} // namespace UpdateSafety
