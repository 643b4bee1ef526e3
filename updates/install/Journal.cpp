/*
 * Keeps at most one job per bundle identifier as a small JSON file, so that a later start can tell
 * what was going on at an application's place. The record is written through toJson and read back
 * through fromJson, which must agree on keys and kind names. Reading, writing and clearing all
 * check the identifier first, because it becomes a folder name in the path. The file is the only
 * state, and a record that cannot be understood counts as no job.
 */
#include "Journal.h"

#include "FileStep.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace UpdateSafety {

namespace {

const QString kJob = QStringLiteral("vorgang.json");

QString jobPath(const QString &bundleID) { return root() + QLatin1Char('/') + bundleID + QLatin1Char('/') + kJob; }

const char *kindName(Job::Kind kind)
{
    switch (kind) {
    case Job::Kind::update: return "update";
    case Job::Kind::undo: return "undo";
    case Job::Kind::restore: return "restore";
    }
    return "update";
}

void putText(QJsonObject &o, const char *key, const std::optional<QString> &text)
{
    if (text)
        o.insert(QLatin1String(key), *text);
}

// Counterpart of putText: a missing key is fine and leaves the text unset, while a value of
// another type, null included, makes the record invalid.
bool readText(const QJsonObject &o, const char *key, std::optional<QString> *text)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isString())
        return false;
    *text = v.toString();
    return true;
}

} // namespace

QJsonObject Job::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("job"), QLatin1String(kindName(kind)));
    o.insert(QStringLiteral("target"), target);
    putText(o, "newVersion", newVersion.version);
    putText(o, "newBuild", newVersion.build);
    o.insert(QStringLiteral("checkSignature"), checkSignature);
    return o;
}

// Accepts a record whole or not at all: an unknown kind, or a target or checkSignature that is
// missing or of the wrong type, gives no job. An undo record without newVersion and newBuild is
// still valid.
std::optional<Job> Job::fromJson(const QJsonObject &o)
{
    Job job;
    const QString kind = o.value(QStringLiteral("job")).toString();
    if (kind == QLatin1String("update"))
        job.kind = Kind::update;
    else if (kind == QLatin1String("undo"))
        job.kind = Kind::undo;
    else if (kind == QLatin1String("restore"))
        job.kind = Kind::restore;
    else
        return std::nullopt;
    const QJsonValue target = o.value(QStringLiteral("target"));
    const QJsonValue signature = o.value(QStringLiteral("checkSignature"));
    if (!target.isString() || !signature.isBool() || !readText(o, "newVersion", &job.newVersion.version)
        || !readText(o, "newBuild", &job.newVersion.build))
        return std::nullopt;
    job.target = target.toString();
    job.checkSignature = signature.toBool();
    return job;
}

// "/Applications/Foo.app" gives "/Applications/.Foo.app.quorvel-neu". The name depends on the
// target alone, so a later start finds the copy again without having it recorded.
QString incomingCopy(const QString &target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".quorvel-neu");
}

QString returningCopy(const QString &target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".quorvel-sicherung");
}

// The backup's folder must exist already, since QSaveFile creates none. Until commit succeeds, an
// earlier record stays as it was.
bool recordJob(const QString &bundleID, const Job &job)
{
    if (!isPlainIdentifier(bundleID))
        return false;
    QSaveFile file(jobPath(bundleID));
    FileStep::before("record", file.fileName());
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(job.toJson()).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
        qWarning("UpdateSafety: job record %s: %s", qUtf8Printable(file.fileName()), qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}

std::optional<Job> recordedJob(const QString &bundleID)
{
    if (!isPlainIdentifier(bundleID))
        return std::nullopt;
    QFile file(jobPath(bundleID));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 65536 bytes. A longer file is cut off there, no longer parses as an object and
    // so counts as no job.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(1 << 16));
    return doc.isObject() ? Job::fromJson(doc.object()) : std::nullopt;
}

void clearJob(const QString &bundleID)
{
    if (!isPlainIdentifier(bundleID) || !QFileInfo::exists(jobPath(bundleID)))
        return;
    FileStep::before("delete", jobPath(bundleID));
    QFile::remove(jobPath(bundleID));
}

} // namespace UpdateSafety
