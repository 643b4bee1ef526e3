/*
 * Presents the savings store to the panel and animates its figures. One factor, m_aufbau, scales
 * the number, the ring and the bars up to their true size, so a single signal moves them together.
 * appear(), or a changed total while visible, runs countUp(), which sets the starting factor and
 * arms the timer; step() then rearms it until the factor is 1. m_letzterStand holds the total from
 * which the next count starts.
 */
#include "SavingsPanelModel.h"

#include "Clock.h"
#include "Format.h"
#include "MotionClock.h"
#include "SavingsCenter.h"
#include "SuccessGlow.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
struct TrSavingsPanelModel
{
    Q_DECLARE_TR_FUNCTIONS(SavingsPanel)
};
// monthLabels() takes this length as the number of values per month, so it must match the sources
// that SavingsFigures::months() emits.
constexpr SavingsCenter::Source kSourcesSavingsPanelModel[] = {SavingsCenter::Source::cleanup, SavingsCenter::Source::purgeable,
                                               SavingsCenter::Source::uninstall};
} // namespace

SavingsPanelModel::SavingsPanelModel(QObject *parent)
    : SavingsPanelModel(SavingsCenter::shared(), MotionClock::clock(), QTimeZone::systemTimeZone(), parent)
{
}

// The total found at construction counts as already reported; only a later difference emits
// totalChanged.
SavingsPanelModel::SavingsPanelModel(SavingsCenter &store, const Clock &clock, const QTimeZone &zone, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock)
    , m_zone(zone)
    , m_takt(new ClockTimer(clock, this))
    , m_knownTotal(store.total())
{
    // step() rearms the timer itself, so a finished count leaves it inactive and isCounting()
    // turns false.
    m_takt->setSingleShot(true);
    connect(m_takt, &ClockTimer::timeout, this, &SavingsPanelModel::step);
    connect(&m_store, &SavingsCenter::storeChanged, this, &SavingsPanelModel::storeMoved);
    connect(&m_store, &SavingsCenter::reachedMilestoneChanged, this, &SavingsPanelModel::milestoneChanged);
}

bool SavingsPanelModel::isCounting() const
{
    return m_takt->isActive();
}

void SavingsPanelModel::setReduceMotion(bool on)
{
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    emit reduceMotionChanged();
}

qint64 SavingsPanelModel::total() const
{
    return m_store.total();
}

qint64 SavingsPanelModel::shownBytes() const
{
    return std::llround(m_aufbau * double(total()));
}

QString SavingsPanelModel::number() const
{
    return hasSavings() ? GlowMath::byteText(shownBytes()) : TrSavingsPanelModel::tr("Noch nichts");
}

double SavingsPanelModel::ringProgress() const
{
    return SavingsFigures::progress(total()) * m_aufbau;
}

QString SavingsPanelModel::subline() const
{
    return SavingsFigures::subline(total(), m_store.thisMonth());
}

QString SavingsPanelModel::accessibleLabel() const
{
    // Uses the true total, so that assistive tools do not read out numbers in mid-count.
    return TrSavingsPanelModel::tr("Insgesamt freigegeben: %1").arg(GlowMath::byteText(total()));
}

QVariantList SavingsPanelModel::legend() const
{
    QVariantList out;
    for (SavingsCenter::Source source : kSourcesSavingsPanelModel)
        out.append(QVariantMap{{QStringLiteral("source"), SavingsCenter::rawValue(source)},
                               {QStringLiteral("title"), SavingsCenter::title(source)},
                               {QStringLiteral("amount"), GlowMath::byteText(m_store.total(source))}});
    return out;
}

QString SavingsPanelModel::milestoneText() const
{
    const auto mark = m_store.reachedMilestone();
    return mark ? TrSavingsPanelModel::tr("Marke erreicht: %1 freigegeben!").arg(GlowMath::byteText(*mark)) : QString();
}

QList<SavingsFigures::MonthValue> SavingsPanelModel::monthValues() const
{
    return SavingsFigures::months(m_store.store().entries, m_clock.now(), m_zone);
}

QStringList SavingsPanelModel::monthLabels() const
{
    const QLocale locale;
    QStringList out;
    const auto values = monthValues();
    for (qsizetype i = 0; i < values.size(); i += std::size(kSourcesSavingsPanelModel))
        out << Format::shortMonthName(values[i].month.toTimeZone(m_zone).date().month(), locale);
    return out;
}

QVariantList SavingsPanelModel::bars() const
{
    QVariantList rows[std::size(kSourcesSavingsPanelModel)];
    // The enum's numeric value is the row index, so it must stay below the number of sources.
    for (const SavingsFigures::MonthValue &v : monthValues())
        rows[int(v.source)].append(double(v.bytes) / double(SavingsCenter::GB) * m_aufbau);
    QVariantList out;
    for (const QVariantList &row : rows)
        out.append(QVariant(row));
    return out;
}

double SavingsPanelModel::scaleTop() const
{
    // Measured on the unscaled values, so the axis stands still while the bars grow.
    return SavingsFigures::scaleTop(monthValues());
}

double SavingsPanelModel::tickInterval() const
{
    return SavingsFigures::ticks(scaleTop()).interval;
}

QString SavingsPanelModel::axisLabelFormat() const
{
    const int decimals = SavingsFigures::ticks(scaleTop()).decimals;
    // Only %1 is replaced here; the inserted printf-style part stays in the text, giving for
    // example "%.1f GB" as the label format.
    return TrSavingsPanelModel::tr("%1 GB").arg(decimals == 0 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
}

QVariantList SavingsPanelModel::history() const
{
    QVariantList out;
    for (const SavingsFigures::HistoryRow &row : SavingsFigures::history(m_store.store().entries, m_zone))
        out.append(QVariantMap{{QStringLiteral("id"), row.id},
                               {QStringLiteral("source"), SavingsCenter::rawValue(row.source)},
                               {QStringLiteral("symbol"), SavingsFigures::symbol(row.source)},
                               {QStringLiteral("title"), row.title},
                               {QStringLiteral("detail"), row.detail},
                               {QStringLiteral("amount"), row.amount},
                               {QStringLiteral("isNegative"), row.isNegative}});
    return out;
}

QString SavingsPanelModel::historyNote() const
{
    return SavingsFigures::historyNote(m_store.since(), m_zone);
}

void SavingsPanelModel::appear()
{
    m_visible = true;
    countUp();
}

void SavingsPanelModel::disappear()
{
    // The figures stay where the count-up was; the next one starts from the
    // last finished total.
    m_visible = false;
    m_takt->stop();
}

void SavingsPanelModel::dismissMilestone()
{
    m_store.setReachedMilestone(std::nullopt);
}

void SavingsPanelModel::storeMoved()
{
    emit storeChanged();
    const qint64 now = total();
    // The bars can differ even when the total is equal, so aufbauChanged is sent although the
    // factor itself stays.
    if (now == m_knownTotal) {
        emit aufbauChanged();
        return;
    }
    m_knownTotal = now;
    emit totalChanged();
    if (m_visible)
        countUp();
    else
        emit aufbauChanged();
}

void SavingsPanelModel::countUp()
{
    // A count still running is dropped; the new one starts from m_letzterStand, not from the
    // figure just shown.
    m_takt->stop();
    const qint64 t = total();
    // Returning here for a total below 1 also keeps the division below from dividing by 0.
    if (m_reduceMotion || t < 1) {
        m_letzterStand = t;
        setAufbau(1);
        return;
    }
    // With 60 as the last finished total and 100 now, the factor starts at 0.6, so the number
    // resumes at 60 although it is scaled from 100.
    const double start = std::clamp(double(m_letzterStand) / double(t), 0.0, 1.0);
    if (start >= 1) {
        // A shrunken total shows at once; a later rise counts from the larger one.
        setAufbau(1);
        return;
    }
    setAufbau(start);
    m_start = start;
    m_target = t;
    m_step = 0;
    m_takt->start(countUpStepMs);
}

void SavingsPanelModel::step()
{
    ++m_step;
    // Cubic ease-out: x falls from 1 to 0, so the first steps are large and the last ones small.
    // Halfway x is 0.5 and 0.875 of the way is done; a count that started at 0.6 then stands at
    // 0.95.
    const double x = 1.0 - double(m_step) / countUpSteps;
    setAufbau(m_start + (1.0 - m_start) * (1.0 - x * x * x));
    if (m_step < countUpSteps) {
        m_takt->start(countUpStepMs);
        return;
    }
    // The sum above may miss 1 by a rounding error; the exact value makes shown and true total
    // agree.
    setAufbau(1);
    // Takes the total this count was started for, which countUp() stored along with the starting
    // factor.
    m_letzterStand = m_target;
}

void SavingsPanelModel::setAufbau(double value)
{
    if (m_aufbau == value)
        return;
    m_aufbau = value;
    emit aufbauChanged();
}

#include "moc_SavingsPanelModel.cpp"
