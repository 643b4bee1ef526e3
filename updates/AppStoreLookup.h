#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The store's current version of applications installed from it, asked in
// batches of 50 identifiers on the update session. Blocks; any thread but the GUI's.
namespace AppStoreLookup {

struct Entry
{
    QString version;
    std::optional<QUrl> storeURL;
    std::optional<QString> releaseNotes;
    std::optional<QString> minimumOS;
    bool isMacListing = false;
    bool operator==(const Entry &) const = default;
};

// The longest answer read, and the most JSON values it may hold: a real
// answer for 50 applications is well under a megabyte.
inline constexpr qsizetype maxAnswer = 8 * 1024 * 1024;
inline constexpr qsizetype maxValues = 100'000;

// The entries of one answer body, by "bundleId"; none when it is not the
// expected JSON or is past the bounds above.
std::optional<QHash<QString, Entry>> entriesFrom(const QByteArray &body);

// Identifiers without a usable answer are missing; a failed batch costs only
// itself, and its identifiers go into `failed` (when given).
QHash<QString, Entry> lookup(const QStringList &bundleIDs, QSet<QString> *failed = nullptr);
// The region code of the current locale in lower case, "de" without one.
QString country();

} // namespace AppStoreLookup
