#pragma once

#include "ItemIdentity.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// One recently updated application, kept for a day at most. Its identity is
// the bundle identifier and the version it went to.
struct RecentUpdate
{
    Q_GADGET
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString bundleID MEMBER bundleID)
    Q_PROPERTY(QString fromVersion MEMBER fromVersion)
    Q_PROPERTY(QString toVersion MEMBER toVersion)
    Q_PROPERTY(QDateTime date MEMBER date)
    Q_PROPERTY(QString method MEMBER method)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QDateTime expiresAt READ expiresAt)

public:
    QString url; // the bundle's path
    QString name;
    QString bundleID;
    QString fromVersion;
    QString toVersion;
    QDateTime date;
    QString method;
    std::optional<QStringList> downloads; // paths
    std::optional<QDateTime> launchedAt;
    // What each download was when the update recorded it: only that file
    // goes to the Trash later, never a newer one of the same name. Records
    // written before it was kept have none.
    QHash<QString, ItemIdentity> downloadsSeen;

    QString id() const { return bundleID + QLatin1Char('@') + toVersion; }
    // A day after the update, or an hour after the first launch when that is earlier.
    QDateTime expiresAt() const;

    bool operator==(const RecentUpdate &) const = default;

    // The stored form under "updateHistory": a compact JSON array, paths as
    // file URLs, dates as seconds since 1 January 2001 UTC. One record that
    // lacks a required key or has the wrong type makes the whole list
    // unreadable; "downloadsSeen" that cannot be read counts as none.
    static QByteArray encode(const QList<RecentUpdate> &list);
    static std::optional<QList<RecentUpdate>> decode(const QByteArray &data);
};

// Seconds since 1 January 2001 UTC, the reference date of stored records.
double referenceSeconds(const QDateTime &date);
QDateTime fromReferenceSeconds(double seconds);
