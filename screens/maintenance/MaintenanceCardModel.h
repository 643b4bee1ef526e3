#pragma once

#include "MaintenanceLooks.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ClockTimer;
class MaintenanceViewModel;

// One job card as the screen shows it: its fixed texts, the look decided
// from the model (MaintenanceLooks::card), its last run and its outcome note
// with the 8 s dismissal on the model's clock. Owned by the view model; main
// thread only.
class MaintenanceCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by MaintenanceViewModel")
    Q_PROPERTY(QString job READ job CONSTANT FINAL)
    Q_PROPERTY(QString symbol READ symbol CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString text READ text CONSTANT FINAL)
    Q_PROPERTY(QString button READ button CONSTANT FINAL)
    Q_PROPERTY(QString checkboxTooltip READ checkboxTooltip CONSTANT FINAL)
    Q_PROPERTY(QString checkboxName READ checkboxName CONSTANT FINAL)
    Q_PROPERTY(QString cancelTooltip READ cancelTooltip CONSTANT FINAL)
    // "memory", "purgeable", "spotlight" or "" (the panel under the header).
    Q_PROPERTY(QString panel READ panel CONSTANT FINAL)
    // "button", "running", "waiting".
    Q_PROPERTY(QString area READ area NOTIFY changed FINAL)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed FINAL)
    Q_PROPERTY(QString buttonTooltip READ buttonTooltip NOTIFY changed FINAL)
    Q_PROPERTY(bool showsCancel READ showsCancel NOTIFY changed FINAL)
    Q_PROPERTY(bool isCurrent READ isCurrent NOTIFY changed FINAL)
    Q_PROPERTY(bool canToggle READ canToggle NOTIFY changed FINAL)
    Q_PROPERTY(bool isSelected READ isSelected NOTIFY changed FINAL)
    Q_PROPERTY(bool dimmed READ dimmed NOTIFY changed FINAL)
    Q_PROPERTY(QString lastRunText READ lastRunText NOTIFY changed FINAL)
    Q_PROPERTY(bool hasOutcome READ hasOutcome NOTIFY changed FINAL)
    Q_PROPERTY(QString outcomeMessage READ outcomeMessage NOTIFY changed FINAL)
    // "success", "hint" (stopped by the user) or "danger".
    Q_PROPERTY(QString outcomeTone READ outcomeTone NOTIFY changed FINAL)

public:
    using Job = MaintenanceCenter::Job;

    static constexpr qint64 outcomeDelayMs = 8000;

    MaintenanceCardModel(Job job, MaintenanceViewModel &owner);

    Job jobValue() const { return m_job; }
    QString job() const { return MaintenanceCenter::rawValue(m_job); }
    QString symbol() const { return MaintenanceCenter::symbol(m_job); }
    QString title() const { return MaintenanceCenter::title(m_job); }
    QString text() const;
    QString button() const;
    QString checkboxTooltip() const;
    QString checkboxName() const;
    QString cancelTooltip() const;
    QString panel() const;

    const MaintenanceLooks::Card &look() const { return m_look; }
    QString area() const { return MaintenanceLooks::areaName(m_look.area); }
    bool buttonEnabled() const { return m_look.buttonEnabled; }
    QString buttonTooltip() const;
    bool showsCancel() const { return m_look.showsCancel; }
    bool isCurrent() const { return m_look.isCurrent; }
    bool canToggle() const { return m_look.canToggle; }
    bool isSelected() const { return m_look.isSelected; }
    bool dimmed() const { return m_look.dimmed; }
    QString lastRunText() const { return m_lastRun; }
    bool hasOutcome() const { return m_outcome.has_value(); }
    QString outcomeMessage() const;
    QString outcomeTone() const
    {
        if (m_outcome && m_outcome->success)
            return QStringLiteral("success");
        return m_outcome && m_outcome->cancelled ? QStringLiteral("hint") : QStringLiteral("danger");
    }
    bool isDisabled() const { return m_disabled; }
    bool isDismissalWaiting() const;

    // The action button (the screen's action for this job).
    Q_INVOKABLE void pressAction();
    // Tap on the card or its checkbox: nothing during a pass.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void setSelected(bool on);
    Q_INVOKABLE void cancel();
    // "OK" of the outcome note.
    Q_INVOKABLE void dismissOutcome();
    Q_INVOKABLE void setOutcomeHovered(bool hovered);

    // Reads the model again; emits changed when anything shown differs.
    void update(const MaintenanceLooks::PassState &state, bool disabled);

signals:
    void changed();

private:
    void restartDismissal();

    Job m_job;
    MaintenanceViewModel &m_owner;
    MaintenanceLooks::Card m_look;
    bool m_disabled = false;
    QString m_lastRun;
    std::optional<MaintenanceCenter::Outcome> m_outcome;
    bool m_dismissalActive = false;
    bool m_hovered = false;
    ClockTimer *m_dismissal = nullptr;
};
