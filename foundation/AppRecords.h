#pragma once

#include "ItemIdentity.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class Clock;
struct stat;

// One installed application. Paths are physical paths (standardized by the
// scanner). Equality covers every field.
struct InstalledApp
{
    Q_GADGET
public:
    enum class Source { appStore, setapp, homebrew, apple, other };
    Q_ENUM(Source)

    QString url; // the application bundle
    QString name;
    QString bundleID; // never empty; Apple's begin with "com.apple."
    std::optional<QString> version;
    std::optional<QString> buildVersion;
    std::optional<QString> executableName;
    std::optional<QString> teamID;
    Source source = Source::other;
    std::optional<QDateTime> lastUsed;
    std::optional<qint64> size;

    // Reads the bundle at `url` (kept exactly as given): Info.plist and the
    // localized InfoPlist.strings, the team of the main executable's signature
    // (not validated), the last-used date and the source. None when it is not
    // a bundle folder or has no, or an empty, identifier; every other missing
    // piece only empties its field. Only regular files are opened, so a FIFO
    // or a cut-short file cannot hang or break it. Any thread; blocks briefly.
    static std::optional<InstalledApp> fromBundle(const QString &url);

    // Where the application came from; never fails.
    static Source detectSource(const QString &url, const QString &bundleID);
    // Short label and German explanation shown beside the application; empty for `other`.
    static QString label(Source source);
    static QString explanation(Source source);

    // "a.b" / "b" of an identifier with at least three non-empty pieces.
    std::optional<QString> vendorPrefix() const;
    std::optional<QString> vendorName() const;

    bool operator==(const InstalledApp &) const = default;
};

// The installed Homebrew casks (lower-cased tokens), listed at most once a
// minute for the whole process. Any thread; guarded by one lock.
namespace HomebrewCasks {
QSet<QString> installedTokens();
// Forgets the cached list (tests).
void resetCache();
// The clock that ages the list (none: the system clock); forgets the list.
void setClockForTesting(const Clock *clock);
} // namespace HomebrewCasks

// One file, folder or record that belongs to an application.
struct Leftover
{
    Q_GADGET
public:
    // Ordered: the finder sorts by it.
    enum class Kind {
        appBundle,
        support,
        caches,
        preferences,
        containers,
        savedState,
        logs,
        crashReports,
        webData,
        scripts,
        launchItems,
        helpers,
        receiptFiles,
        receipts,
    };
    Q_ENUM(Kind)

    // A smaller value is a stronger claim.
    enum class Confidence { certain, receipt, likely };
    Q_ENUM(Confidence)

    enum class LaunchDomain { user, system };
    Q_ENUM(LaunchDomain)

    QString url; // for a receipt: /private/var/db/receipts/<id>.plist (names the record only)
    Kind kind = Kind::support;
    Confidence confidence = Confidence::likely;
    QString reason;
    bool requiresAdmin = false;
    qint64 size = 0;
    std::optional<QString> packageID; // receipts only
    std::optional<LaunchDomain> launchDomain;
    bool isPackageFolder = false; // a folder an installer package made, offered whole
    std::optional<QString> trashedURL;
    // The item as the finder saw it (lstat): what lies at `url` right
    // before it goes must still be that item, unchanged. Set by the finder
    // (not for receipts); none in records written before it was kept: the
    // remover then takes it when it starts.
    std::optional<ItemIdentity> seen;

    QString id() const { return packageID ? QStringLiteral("receipt:") + *packageID : url; }
    // Whether `url` is a folder now (lstat; false when it cannot be told).
    bool isDirectory() const;

    static QString title(Kind kind);
    static QString symbol(Kind kind);
    static QString label(Confidence confidence);

    // Whether changing the item at `path` needs administrator rights: its
    // parent is not writable for us, or it is an existing folder that is not.
    // Any thread; reads only the file system (through the writability check).
    static bool needsAdmin(const QString &path);
    // The check behind needsAdmin (default: faccessat with the real ids);
    // tests running as root replace it. An empty function restores the default.
    using WritableCheck = std::function<bool(const QString &path)>;
    static void setWritableCheck(WritableCheck check);

    bool operator==(const Leftover &) const = default;
};
