#pragma once

#include "AppRecords.h"
#include "Preferences.h"
#include "Trash.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One leftover that is still in place, with the German reason.
struct FailedLeftover
{
    Leftover item;
    QString message;
    bool operator==(const FailedLeftover &) const = default;
};

// What one removal did. Every leftover handed in is in `removed` or in
// `failed`; `removed` may also hold parent folders the removal emptied.
struct RemovalReport
{
    QList<Leftover> removed; // with trashedURL where it now lies in the Trash
    QList<FailedLeftover> failed;
    bool cancelledByUser = false;
    RemovalMode mode = RemovalMode::trash;
    // The item each Trash location held when it was put there: a restore
    // moves back only that item, never what lies there by then.
    QHash<QString, Trash::Identity> trashedIdentities;
    // The parent folders the removal emptied and took along (the last entries
    // of `removed`); the user named none of them.
    QStringList emptiedFolders;
    // Leftovers that were no longer on disk when their turn came (they are in
    // `failed`, with a message that says so).
    QStringList vanished;

    // `removed` without the emptied parent folders: what the user chose and
    // the removal took, never more than the dialog named.
    QList<Leftover> chosenRemoved() const;
    // Nothing is gone: the result must not read as done.
    bool removedNothing() const { return removed.isEmpty(); }
    bool canRestore() const;
    QString statusTitle() const;   // "Deinstalliert" / "Daten entfernt"
    QString destination() const;   // "im Papierkorb" / "endgültig gelöscht"
    bool removedBundle() const;

    bool operator==(const RemovalReport &) const = default;
};

// What one restore did.
struct RestoreReport
{
    QList<Leftover> restored;
    QList<FailedLeftover> failed;
    bool cancelledByUser = false;
    bool operator==(const RestoreReport &) const = default;
};
