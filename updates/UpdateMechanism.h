#pragma once

#include "AppRecords.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

// How an installed application keeps itself up to date. A value type; the
// payload fields are used only by their kind (feed/publicKey for sparkle,
// name/managerID for managed).
struct UpdateMechanism
{
    Q_GADGET
public:
    enum class Kind { sparkle, managed, appStore, squirrel, microsoft, google, ownUpdater, other };
    Q_ENUM(Kind)

    Kind kind = Kind::other;
    std::optional<QUrl> feed;
    std::optional<QString> publicKey;
    QString name;
    QString managerID;

    static UpdateMechanism sparkle(std::optional<QUrl> feed, std::optional<QString> publicKey);
    static UpdateMechanism managed(const QString &name, const QString &managerID);
    static UpdateMechanism of(Kind kind);

    // Whether the application (or a manager) brings its own updater.
    bool hasOwnUpdater() const;

    QString label() const;
    QString explanation() const;

    // Classifies the application from local facts only (bundle, its
    // preferences, a few well-known paths, installed managers). Any thread;
    // may scan the executable the first time (hints are cached).
    static UpdateMechanism detect(const InstalledApp &app);
    // Whether detect() answers appStore: the bundle holds a store receipt. Cheap.
    static bool hasStoreReceipt(const InstalledApp &app);

    bool operator==(const UpdateMechanism &) const = default;
};
