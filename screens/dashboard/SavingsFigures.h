#pragma once

#include "SavingsCenter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

// What the savings panel, its chart and its history show, computed from the
// savings store's entries. Pure functions; amounts in bytes.
namespace SavingsFigures {

// The milestone after `total`: the next in SavingsCenter::milestones, beyond
// the last the next whole multiple of 10^12 bytes.
qint64 nextMilestone(qint64 total);
// How far `total` has come from the last milestone reached to the next, 0…1.
double progress(qint64 total);
// The line under the big number.
QString subline(qint64 total, qint64 thisMonth);

struct MonthValue
{
    QDateTime month; // first instant of the calendar month
    SavingsCenter::Source source = SavingsCenter::Source::cleanup;
    qint64 bytes = 0; // never below 0
    QString id() const;
    bool operator==(const MonthValue &) const = default;
};
// The last six calendar months up to the one holding `now`, oldest first,
// three values (cleanup, purgeable, uninstall) per month.
QList<MonthValue> months(const QList<SavingsCenter::Entry> &entries, const QDateTime &now, const QTimeZone &zone);
// Top of the chart's scale in GB: 1.15 × the largest month, at least 0.1.
double scaleTop(const QList<MonthValue> &values);

// Even steps for the chart's value axis that need at most one fraction digit.
struct AxisTicks
{
    double interval = 0.1;
    int decimals = 1;
};
AxisTicks ticks(double top);

// One line of the history list.
struct HistoryRow
{
    QString id;
    SavingsCenter::Source source = SavingsCenter::Source::cleanup;
    QString title;
    QString detail; // source title · date
    QString amount; // "− 1,2 GB" for an undone uninstall
    bool isNegative = false;
};
constexpr int historyLength = 40;
// The newest entries first, at most historyLength of them.
QList<HistoryRow> history(const QList<SavingsCenter::Entry> &entries, const QTimeZone &zone);
// The note under the history list.
QString historyNote(const QDateTime &since, const QTimeZone &zone);

// The symbol of each source in the history list.
QString symbol(SavingsCenter::Source source);

} // namespace SavingsFigures
