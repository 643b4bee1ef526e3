#pragma once

#include "RecentUpdate.h"
#include "RowState.h"
#include "UpdateInfo.h"
#include "UpdateSafety.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The values of one row of each section, as UpdateRowsModel holds them:
// finished texts and plain flags, so that a row's QML only binds.
namespace UpdatesRows {

QList<QByteArray> availableRoles();
QList<QByteArray> compactRoles();
QList<QByteArray> recentRoles();

// The kinds of an available update, in card and menu order, by raw value.
const QStringList &kinds();
// The kind's raw value, empty for an update without an action.
QString kindOf(const UpdateInfo &info);
QString kindTitle(const QString &kind);
QString kindExplanation(const QString &kind);

// The state's case name ("idle", "installing" …).
QString stateName(const RowState &state);

QVariantMap availableRow(const UpdateInfo &info, const RowState &state, bool canOverride);
// `section`: skipped, managed, unconfirmed, upToDate, unknown.
QVariantMap compactRow(const UpdateInfo &info, const QString &section, const RowState &state,
                       const QString &processor);
QVariantMap recentRow(const RecentUpdate &update, const std::optional<UpdateSafety::Backup> &previous,
                      const QStringList &files, bool isRestoring);

// The backed-up version: its version, else its build, else "–"; `fallback`
// when there is no backup.
QString backupLabel(const std::optional<UpdateSafety::Backup> &previous, const QString &fallback);

} // namespace UpdatesRows
