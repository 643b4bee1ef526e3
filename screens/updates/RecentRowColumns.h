#pragma once

#include "DialogRequest.h"
#include "RecentUpdate.h"
#include "UpdateRowColumns.h"
#include "UpdateSafety.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class UpdateCenter;

// What the row of one recently updated application shows. The trash and
// restore columns depend on the whole list: a column that this entry does
// not fill stays free while another entry fills it, and is left out of every
// row when none does.
struct RecentRowColumns
{
    Q_GADGET
    QML_VALUE_TYPE(recentRowColumns)
    Q_PROPERTY(QString id MEMBER id FINAL)
    Q_PROPERTY(QString url MEMBER url FINAL)
    Q_PROPERTY(QString bundleID MEMBER bundleID FINAL)
    Q_PROPERTY(QString name MEMBER name FINAL)
    Q_PROPERTY(QString fromVersion MEMBER fromVersion FINAL)
    Q_PROPERTY(QString toVersion MEMBER toVersion FINAL)
    Q_PROPERTY(QString dateAndMethod MEMBER dateAndMethod FINAL)
    Q_PROPERTY(QString badgeText MEMBER badgeText FINAL)
    Q_PROPERTY(QString badgeExplanation MEMBER badgeExplanation FINAL)
    Q_PROPERTY(QDateTime expiresAt MEMBER expiresAt FINAL)
    Q_PROPERTY(QDateTime startsAt MEMBER startsAt FINAL)
    Q_PROPERTY(bool launched MEMBER launched FINAL)
    Q_PROPERTY(bool canDismiss MEMBER canDismiss FINAL)
    Q_PROPERTY(UpdateSlot trash MEMBER trash FINAL)
    Q_PROPERTY(UpdateSlot restore MEMBER restore FINAL)
    Q_PROPERTY(bool showsUninstallSpace MEMBER showsUninstallSpace FINAL)
    Q_PROPERTY(UpdateSlot openApp MEMBER openApp FINAL)
    Q_PROPERTY(QString restoreTitle MEMBER restoreTitle FINAL)
    Q_PROPERTY(QString restoreMessage MEMBER restoreMessage FINAL)
    Q_PROPERTY(QString trashTitle MEMBER trashTitle FINAL)
    Q_PROPERTY(QString trashMessage MEMBER trashMessage FINAL)

public:
    // What the row reads of the update center, every drawing: the backup of
    // the version an entry replaced, and its downloads still on disk.
    struct Lookups
    {
        std::function<std::optional<UpdateSafety::Backup>(const RecentUpdate &)> previous;
        std::function<QStringList(const RecentUpdate &)> downloads;
        QSet<QString> restoring; // bundle identifiers
        static Lookups of(const UpdateCenter &center);
    };

    QString id;
    QString url;
    QString bundleID;
    QString name;
    QString fromVersion;
    QString toVersion;
    QString dateAndMethod; // "· vor 2 Stunden · Über Quorvel installiert"
    QString badgeText;
    QString badgeExplanation;
    // The countdown: from the first launch, else from the update, to the end.
    QDateTime expiresAt;
    QDateTime startsAt;
    bool launched = false;
    bool canDismiss = true;
    UpdateSlot trash;   // "DMG löschen"
    UpdateSlot restore; // "Vorherige Version" / "Wird zurückgelegt …"
    bool showsUninstallSpace = false;
    UpdateSlot openApp;
    // The backed-up version the restore question names, as the backup shows
    // it; empty without a backup.
    QString restoreVersion;
    // The two confirmations.
    QString restoreTitle;
    QString restoreMessage;
    QString trashTitle;
    QString trashMessage;

    // The rows of a whole list, in its order; `now` for the relative dates.
    static QList<RecentRowColumns> forList(const QList<RecentUpdate> &list, const Lookups &lookups,
                                           bool showsUninstall, const QDateTime &now);
    // The two confirmations as the screen's dialog shows them: the action
    // first, "Abbrechen" last.
    DialogRequest::Content restoreConfirmation() const;
    DialogRequest::Content trashConfirmation() const;
    // The version a backup shows: its version, else its build, else "–".
    static QString backupLabel(const UpdateSafety::Backup &backup);
    bool operator==(const RecentRowColumns &) const = default;
};

Q_DECLARE_METATYPE(RecentRowColumns)
