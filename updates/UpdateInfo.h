#pragma once

#include "AppRecords.h"
#include "SparkleItem.h"
#include "UpdateMechanism.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

// An update that the application's own updater has already downloaded and
// staged: its version and the German name of that updater.
struct PendingUpdate
{
    QString version;
    QString source;
    bool operator==(const PendingUpdate &) const = default;
};

// The answer of the update check for one application; identified by app.url.
struct UpdateInfo
{
    Q_GADGET
public:
    enum class StatusKind { unknown, available, upToDate, managedByApp, unconfirmed };
    Q_ENUM(StatusKind)
    struct Status
    {
        StatusKind kind = StatusKind::unknown;
        QString reason; // unknown only: the German reason
        // unknown only: a source could not be asked (the reason says which),
        // so another check may still answer.
        bool sourceFailed = false;
        static Status unknown(const QString &reason) { return {StatusKind::unknown, reason}; }
        static Status failed(const QString &reason) { return {StatusKind::unknown, reason, true}; }
        static Status of(StatusKind kind) { return {kind, {}}; }
        bool operator==(const Status &) const = default;
    };

    enum class Source { appStore, sparkle, appFeed, homebrew, none };
    Q_ENUM(Source)

    enum class ActionKind { openAppStore, openWebsite, install, updateInApp };
    Q_ENUM(ActionKind)
    struct Action
    {
        ActionKind kind = ActionKind::install;
        QUrl url; // openAppStore and openWebsite only
        bool operator==(const Action &) const = default;
    };

    InstalledApp app;
    UpdateMechanism mechanism;
    Status status = Status::unknown({});
    Source source = Source::none;
    std::optional<QString> latestVersion;
    std::optional<SparkleItem> sparkleItem;
    std::optional<QUrl> storeURL;
    std::optional<QUrl> homepage;
    std::optional<QUrl> downloadPage;
    std::optional<QUrl> directDownload;
    std::optional<PendingUpdate> pending;
    std::optional<QUrl> releaseNotesURL;
    std::optional<QString> note;

    QString id() const { return app.url; }
    std::optional<Action> action() const;

    // An address read from a feed or a bundle counts only as a web address
    // (http, https); anything else counts as absent.
    static std::optional<QUrl> webAddress(const std::optional<QUrl> &address);

    static QString label(Source source);
    static QString rawValue(Source source);
    static std::optional<Source> sourceFromRawValue(const QString &raw);
    // Whether the item's download can be installed by us (package or a known archive/image).
    static bool isDirectlyInstallable(const SparkleItem &item);

    bool operator==(const UpdateInfo &) const = default;
};
