#pragma once

#include "RecentRowColumns.h"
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

// Each row also holds "columns": the row component's decisions
// (updateRowColumns, compactRowColumns, recentRowColumns).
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

QVariantMap availableRow(const UpdateInfo &info, const RowState &state, bool canOverride, bool showsUninstall);
// `section`: skipped, managed, unconfirmed, upToDate, unknown.
QVariantMap compactRow(const UpdateInfo &info, const QString &section, const RowState &state,
                       const QString &processor, bool reservesMiddle, bool showsUninstall);
QVariantMap recentRow(const RecentRowColumns &columns);

} // namespace UpdatesRows
