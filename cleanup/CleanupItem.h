#pragma once

#include "CleanupCategory.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// One finding of a scan: a plain value, copied freely across threads.
// Paths are physical paths (see Paths), standardized, without a trailing slash.
struct CleanupItem
{
    // How safe the removal is. Only safe and likely can be selected.
    struct Status
    {
        enum class Kind { blocked, infoOnly, safe, likely };

        Kind kind = Kind::safe;
        QString reason; // blocked and infoOnly only: why

        static Status blocked(const QString &reason) { return {Kind::blocked, reason}; }
        static Status infoOnly(const QString &reason) { return {Kind::infoOnly, reason}; }
        static Status safe() { return {Kind::safe, {}}; }
        static Status likely() { return {Kind::likely, {}}; }

        bool isSelectable() const { return kind == Kind::safe || kind == Kind::likely; }
        // "gesperrt", "nur Anzeige", "sicher", "prüfen" (translated).
        QString label() const;

        bool operator==(const Status &) const = default;
    };

    // How the removal is carried out.
    struct Action
    {
        enum class Kind { simulator, simulatorRuntime, files };

        Kind kind = Kind::files;
        QString identifier; // simulator: device udid; simulatorRuntime: runtime id

        static Action simulator(const QString &udid) { return {Kind::simulator, udid}; }
        static Action simulatorRuntime(const QString &id) { return {Kind::simulatorRuntime, id}; }
        static Action files() { return {Kind::files, {}}; }

        bool operator==(const Action &) const = default;
    };

    CleanupCategory category = CleanupCategory::caches;
    QString url;                       // the finding as the user sees it
    QString title;
    QString detail;
    qint64 size = 0;                   // allocated bytes, as measured by the scan
    Status status = Status::safe();
    bool preselected = false;
    QStringList targets;               // what the removal acts on; empty: `url` alone
    Action action = Action::files();
    QStringList requiresClosed;        // bundle identifiers that must not run
    std::optional<QDateTime> modified; // content modification date of `url` at scan time
    QString reason;
    // When the scan that made it began: what changed after it (a target, or
    // an entry inside one) is not removed.
    std::optional<QDateTime> scanned;

    // category raw value | path of url | title
    QString id() const;
    // `targets`, or `url` alone when there are none.
    QStringList paths() const;
    bool isFileFinding() const { return action.kind == Action::Kind::files; }

    bool operator==(const CleanupItem &) const = default;
};

size_t qHash(const CleanupItem::Status &status, size_t seed = 0);
size_t qHash(const CleanupItem::Action &action, size_t seed = 0);
size_t qHash(const CleanupItem &item, size_t seed = 0);
