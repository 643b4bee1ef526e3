#pragma once

#include "SavingsFigures.h"

#include <QObject>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Clock;
class ClockTimer;
class SavingsCenter;

// The savings card on the dashboard: the freed total counting up when the
// card comes into view and whenever the total changes, the milestone ring,
// the subline, the split by source, the six-month chart and the history.
// Everything is read from the savings store. Main thread only.
class SavingsPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Count-up fraction, 0…1: how much of the total is shown.
    Q_PROPERTY(double aufbau READ aufbau NOTIFY aufbauChanged FINAL)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged FINAL)
    Q_PROPERTY(bool hasSavings READ hasSavings NOTIFY storeChanged FINAL)
    Q_PROPERTY(QString number READ number NOTIFY aufbauChanged FINAL)
    Q_PROPERTY(double ringProgress READ ringProgress NOTIFY aufbauChanged FINAL)
    Q_PROPERTY(QString subline READ subline NOTIFY storeChanged FINAL)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY storeChanged FINAL)
    // [{source, title, amount}] in source order.
    Q_PROPERTY(QVariantList legend READ legend NOTIFY storeChanged FINAL)
    // "Marke erreicht: 5 GB freigegeben!", or "" while no milestone waits.
    Q_PROPERTY(QString milestoneText READ milestoneText NOTIFY milestoneChanged FINAL)
    // The chart: six month labels, three rows (per source) of six GB values
    // scaled by the count-up, the top of the scale and its marks.
    Q_PROPERTY(QStringList monthLabels READ monthLabels NOTIFY storeChanged FINAL)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY aufbauChanged FINAL)
    Q_PROPERTY(double scaleTop READ scaleTop NOTIFY storeChanged FINAL)
    Q_PROPERTY(double tickInterval READ tickInterval NOTIFY storeChanged FINAL)
    Q_PROPERTY(QString axisLabelFormat READ axisLabelFormat NOTIFY storeChanged FINAL)
    // [{id, source, symbol, title, detail, amount, isNegative}], newest first.
    Q_PROPERTY(QVariantList history READ history NOTIFY storeChanged FINAL)
    Q_PROPERTY(QString historyNote READ historyNote NOTIFY storeChanged FINAL)

public:
    // On the shared store and the motion clock (as QML makes it).
    explicit SavingsPanelModel(QObject *parent = nullptr);
    SavingsPanelModel(SavingsCenter &store, const Clock &clock, const QTimeZone &zone, QObject *parent = nullptr);

    static constexpr int countUpSteps = 26;
    static constexpr qint64 countUpStepMs = 38;

    double aufbau() const { return m_aufbau; }
    qint64 lastTotal() const { return m_letzterStand; }
    bool isCounting() const;
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    qint64 total() const;
    qint64 shownBytes() const;
    bool hasSavings() const { return total() >= 1; }
    QString number() const;
    double ringProgress() const;
    QString subline() const;
    QString accessibleLabel() const;
    QVariantList legend() const;
    QString milestoneText() const;
    QList<SavingsFigures::MonthValue> monthValues() const;
    QStringList monthLabels() const;
    QVariantList bars() const;
    double scaleTop() const;
    double tickInterval() const;
    QString axisLabelFormat() const;
    QVariantList history() const;
    QString historyNote() const;

    // The card came into view / left it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    // The milestone badge was clicked.
    Q_INVOKABLE void dismissMilestone();

signals:
    void aufbauChanged();
    void reduceMotionChanged();
    void storeChanged();
    void milestoneChanged();
    // The total moved (the leaf bounces).
    void totalChanged();

private:
    void countUp();
    void step();
    void setAufbau(double value);
    void storeMoved();

    SavingsCenter &m_store;
    const Clock &m_clock;
    const QTimeZone m_zone;
    ClockTimer *m_takt;
    bool m_visible = false;
    bool m_reduceMotion = false;
    double m_aufbau = 0;
    qint64 m_letzterStand = 0;
    qint64 m_knownTotal = 0;
    // The count-up in progress.
    double m_start = 0;
    qint64 m_target = 0;
    int m_step = 0;
};
