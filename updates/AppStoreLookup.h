#pragma once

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

// Identifiers without a usable answer are missing; a failed batch costs only
// itself, and its identifiers go into `failed` (when given).
QHash<QString, Entry> lookup(const QStringList &bundleIDs, QSet<QString> *failed = nullptr);
// The region code of the current locale in lower case, "de" without one.
QString country();

} // namespace AppStoreLookup
