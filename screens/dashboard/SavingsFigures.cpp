/*
 * Derives the figures of the savings panel from signed byte entries, without keeping state.
 * nextMilestone() feeds both progress() and subline(), so ring and text aim at the same mark.
 * months() sorts the entries into buckets, scaleTop() measures those buckets and ticks() divides
 * the resulting scale. Time zone and current time are passed in, while number and date formats
 * follow the default QLocale.
 */
#include "SavingsFigures.h"

#include "Format.h"
#include "SuccessGlow.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
struct TrSavingsFigures
{
    Q_DECLARE_TR_FUNCTIONS(SavingsPanel)
};

constexpr qint64 kTera = 1000LL * SavingsCenter::GB;
constexpr SavingsCenter::Source kSources[] = {SavingsCenter::Source::cleanup, SavingsCenter::Source::purgeable,
                                               SavingsCenter::Source::uninstall};
} // namespace

namespace SavingsFigures {

qint64 nextMilestone(qint64 total)
{
    // Relies on the list being in ascending order; a total exactly on a mark already aims at the
    // next.
    for (qint64 m : SavingsCenter::milestones)
        if (m > total)
            return m;
    // Integer division drops the started part: 2.3 kTera gives 2 and then 3 kTera, and exactly 2
    // kTera also gives 3.
    return (total / kTera + 1) * kTera;
}

double progress(qint64 total)
{
    qint64 previous = 0;
    // Searched from the largest down, so the first hit is the highest mark reached; without a hit
    // the span starts at 0.
    for (auto it = SavingsCenter::milestones.crbegin(); it != SavingsCenter::milestones.crend(); ++it) {
        if (*it <= total) {
            previous = *it;
            break;
        }
    }
    const qint64 next = nextMilestone(total);
    if (previous >= next)
        return 1.0;
    return std::clamp(double(total - previous) / double(next - previous), 0.0, 1.0);
}

QString subline(qint64 total, qint64 thisMonth)
{
    if (total < 1)
        return TrSavingsFigures::tr("Bereinigen, löschbarer Speicher und Deinstallieren zählen hier mit.");
    QStringList parts;
    if (const auto comparison = SavingsCenter::comparison(total))
        parts << *comparison;
    if (thisMonth >= 1)
        parts << TrSavingsFigures::tr("%1 diesen Monat").arg(GlowMath::byteText(thisMonth));
    parts << TrSavingsFigures::tr("nächste Marke %1").arg(GlowMath::byteText(nextMilestone(total)));
    return parts.join(QStringLiteral(" · "));
}

QString MonthValue::id() const
{
    // number() keeps six significant digits by default, so 1709251200 becomes 1.70925e+09. That is
    // a grain of 10,000 seconds, far finer than a month, so the ids of different months stay
    // distinct.
    return QString::number(double(month.toSecsSinceEpoch())) + QLatin1Char('-') + SavingsCenter::rawValue(source);
}

QList<MonthValue> months(const QList<SavingsCenter::Entry> &entries, const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    // The month is taken in the caller's zone, since one instant near midnight can fall into
    // different months in two zones.
    QDateTime monthStart = QDate(today.year(), today.month(), 1).startOfDay(zone);
    if (!monthStart.isValid())
        monthStart = now;
    QList<MonthValue> out;
    for (int i = 5; i >= 0; --i) {
        const QDateTime start = monthStart.addMonths(-i);
        if (!start.isValid())
            continue;
        QDateTime end = start.addMonths(1);
        if (!end.isValid())
            end = start;
        for (SavingsCenter::Source source : kSources) {
            qint64 sum = 0;
            // The end is exclusive, so an entry at the first instant of a month counts in that
            // month alone.
            for (const SavingsCenter::Entry &e : entries)
                if (e.source == source && e.date >= start && e.date < end)
                    sum += e.bytes;
            // Negative entries can outweigh a month's gains; the value then stops at 0.
            out.append(MonthValue{start, source, std::max<qint64>(sum, 0)});
        }
    }
    return out;
}

double scaleTop(const QList<MonthValue> &values)
{
    QMap<QDateTime, double> perMonth;
    for (const MonthValue &v : values)
        perMonth[v.month] += double(v.bytes) / double(SavingsCenter::GB);
    double top = 0;
    for (double sum : perMonth)
        top = std::max(top, sum);
    // A largest month of 40 GB gives 46; an empty list ends at the floor of 0.1.
    top *= 1.15;
    return top <= 0.1 ? 0.1 : top;
}

AxisTicks ticks(double top)
{
    // Four to five steps of 1, 2 or 5 × 10^n, never finer than 0.1 so that one
    // fraction digit labels every mark.
    const double raw = std::max(top / 4.0, 0.1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    // For top 46, raw is 11.5 and power 10, so 10 is too small and 20 is taken, with no decimals;
    // top 1.15 gives 0.5 with one. The tolerance keeps a raw value equal to a candidate from
    // moving up through rounding error.
    for (double f : {1.0, 2.0, 5.0, 10.0}) {
        step = f * power;
        if (step >= raw - 1e-9)
            break;
    }
    step = std::max(step, 0.1);
    const bool whole = std::abs(step - std::round(step)) < 1e-9;
    return AxisTicks{step, whole ? 0 : 1};
}

QList<HistoryRow> history(const QList<SavingsCenter::Entry> &entries, const QTimeZone &zone)
{
    const QLocale locale;
    QList<HistoryRow> out;
    // Read from the back, which yields the newest first as long as the entries are stored in time
    // order.
    for (auto it = entries.crbegin(); it != entries.crend() && out.size() < historyLength; ++it) {
        const SavingsCenter::Entry &e = *it;
        const QDateTime local = e.date.toTimeZone(zone);
        const QString when =
            Format::date(local.date(), TrSavingsFigures::tr("d. MMM yyyy", "abgekürztes Datum"), locale)
            + QStringLiteral(", ") + locale.toString(local.time(), QLocale::ShortFormat);
        HistoryRow row;
        row.id = e.id.toString(QUuid::WithoutBraces);
        row.source = e.source;
        row.title = e.title;
        row.detail = SavingsCenter::title(e.source) + QStringLiteral(" · ") + when;
        row.isNegative = e.bytes < 0;
        // The typographic minus is written separately, so byteText() receives a positive number.
        row.amount = row.isNegative ? QStringLiteral("\u2212 ") + GlowMath::byteText(-e.bytes) : GlowMath::byteText(e.bytes);
        out.append(row);
    }
    return out;
}

QString historyNote(const QDateTime &since, const QTimeZone &zone)
{
    const QString date = QLocale().toString(since.toTimeZone(zone).date(), TrSavingsFigures::tr("d. MMMM yyyy", "langes Datum"));
    // The store counts an uninstall at once and a cleanup's Trash items when
    // they are emptied; the note says just that.
    return TrSavingsFigures::tr("Gezählt wird, was frei wird: beim Bereinigen in den Papierkorb Gelegtes erst, wenn "
                  "Quorvel ihn leert, Deinstalliertes gleich beim Deinstallieren – „Rückgängig machen“ zieht es wieder "
                  "ab. Seit %1.")
        .arg(date);
}

QString symbol(SavingsCenter::Source source)
{
    switch (source) {
    case SavingsCenter::Source::cleanup: return QStringLiteral("sparkles");
    case SavingsCenter::Source::purgeable: return QStringLiteral("internaldrive");
    case SavingsCenter::Source::uninstall: return QStringLiteral("trash");
    }
    return {};
}

} // namespace SavingsFigures
