#pragma once

#include "RowState.h"
#include "UpdateInfo.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QObject;
class UpdateCenter;
class UpdateRowsModel;
class UpdatesSettings;

// The rows of every section of the updates screen, one list model each,
// built from the center's lists, its row states and the screen's choices
// (kind filter, arrangement, uninstall shortcut). A row state change builds
// that row alone again. Main thread only.
class UpdatesSections
{
public:
    // The models belong to `owner`.
    UpdatesSections(const UpdateCenter &center, const UpdatesSettings &settings, const QString &processorName,
                    QObject *owner);

    UpdateRowsModel *recent() const { return m_recent; }
    UpdateRowsModel *available() const { return m_available; }
    UpdateRowsModel *skipped() const { return m_skipped; }
    UpdateRowsModel *managed() const { return m_managed; }
    UpdateRowsModel *unconfirmed() const { return m_unconfirmed; }
    UpdateRowsModel *upToDate() const { return m_upToDate; }
    UpdateRowsModel *unknown() const { return m_unknown; }
    UpdateRowsModel *kindRows(const QString &kind) const;

    // Every available update as last built, and those the kind filter keeps, in name order.
    const QList<UpdateInfo> &availableList() const { return m_availableList; }
    QList<UpdateInfo> filteredAvailable() const;
    int count(const QString &kind) const;
    // [{kind, title, explanation, rows}] of the by-kind cards with rows.
    QVariantList kindCards() const;
    // [{value, title}]: "all", then each kind with updates.
    QVariantList kindEntries() const;
    bool filterHidesAll() const;
    bool recentHasDownloads() const { return m_recentHasDownloads; }
    bool recentHasPrevious() const { return m_recentHasPrevious; }
    bool managedReservesMiddle() const { return m_managedReservesMiddle; }
    bool unknownReservesMiddle() const { return m_unknownReservesMiddle; }

    // Every section but the recent one anew.
    void rebuild();
    // The rows whose state changed since they were built.
    void updateStates();
    // The recent section anew; reads the backups and downloads from disk.
    void updateRecent(const QDateTime &now);

private:
    void updateRow(const QString &url);
    QList<QVariantMap> compactRows(const QList<UpdateInfo> &list, const QString &section, bool reservesMiddle) const;

    const UpdateCenter &m_center;
    const UpdatesSettings &m_settings;
    QString m_processorName;
    UpdateRowsModel *m_recent = nullptr;
    UpdateRowsModel *m_available = nullptr;
    QList<UpdateRowsModel *> m_kindModels; // in kind order
    UpdateRowsModel *m_skipped = nullptr;
    UpdateRowsModel *m_managed = nullptr;
    UpdateRowsModel *m_unconfirmed = nullptr;
    UpdateRowsModel *m_upToDate = nullptr;
    UpdateRowsModel *m_unknown = nullptr;
    QList<UpdateInfo> m_availableList;
    QHash<QString, RowState> m_shownStates; // what the rows were built with
    bool m_recentHasDownloads = false;
    bool m_recentHasPrevious = false;
    bool m_managedReservesMiddle = false;
    bool m_unknownReservesMiddle = false;
};
