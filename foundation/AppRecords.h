#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <optional>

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

    bool operator==(const InstalledApp &) const = default;
};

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

    QString id() const { return packageID ? QStringLiteral("receipt:") + *packageID : url; }

    bool operator==(const Leftover &) const = default;
};
