/*
 * Turns the maintenance model's state into what one job card shows, and passes the card's clicks
 * back. The view model calls update() with a snapshot of the pass; the card derives its look,
 * last-run text and outcome from it, and emits changed() if something differs. Actions test the
 * stored look first, so a click is judged by what the card last showed. A successful outcome
 * outside a pass starts a timer that removes the note through the model, and hovering holds that
 * timer back.
 */
#include "MaintenanceCardModel.h"

#include "AppInfo.h"
#include "Clock.h"
#include "DisplayText.h"
#include "MaintenanceTexts.h"
#include "MaintenanceViewModel.h"

MaintenanceCardModel::MaintenanceCardModel(Job job, MaintenanceViewModel &owner)
    : QObject(&owner), m_job(job), m_owner(owner)
{
    m_dismissal = new ClockTimer(owner.center().clock(), this);
    m_dismissal->setSingleShot(true);
    m_dismissal->setInterval(outcomeDelayMs);
    connect(m_dismissal, &ClockTimer::timeout, this, [this] {
        // Only the note that was shown goes: a newer result of the job stays.
        if (m_outcome)
            m_owner.center().removeOutcome(m_job, m_outcome);
    });
}

QString MaintenanceCardModel::text() const { return MaintenanceTexts::cardText(m_job); }

QString MaintenanceCardModel::button() const { return MaintenanceTexts::buttonText(m_job); }

QString MaintenanceCardModel::checkboxTooltip() const { return tr("Bei „Alle ausführen“ mitlaufen lassen"); }

QString MaintenanceCardModel::checkboxName() const { return tr("%1 bei „Alle ausführen“ einbeziehen").arg(title()); }

QString MaintenanceCardModel::cancelTooltip() const
{
    return tr("Prüfung beenden – sie liest nur, am Laufwerk ändert sich nichts");
}

QString MaintenanceCardModel::panel() const
{
    switch (m_job) {
    case Job::memory: return QStringLiteral("memory");
    case Job::purgeable: return QStringLiteral("purgeable");
    case Job::spotlight: return QStringLiteral("spotlight");
    default: return {};
    }
}

// Explains a disabled purgeable button; m_disabled comes from update(), so a button greyed out
// merely because another job runs gets no tooltip.
QString MaintenanceCardModel::buttonTooltip() const
{
    return m_disabled && m_job == Job::purgeable ? MaintenanceTexts::purgeableDisabledHint() : QString();
}

QString MaintenanceCardModel::outcomeMessage() const
{
    return m_outcome ? DisplayText::oneLine(m_outcome->message) : QString();
}

bool MaintenanceCardModel::isDismissalWaiting() const { return m_dismissal->isActive(); }

void MaintenanceCardModel::pressAction()
{
    if (m_look.buttonEnabled && m_look.area == MaintenanceLooks::Card::Area::button)
        m_owner.runJob(m_job);
}

void MaintenanceCardModel::toggle() { setSelected(!m_look.isSelected); }

void MaintenanceCardModel::setSelected(bool on)
{
    if (m_look.canToggle)
        m_owner.setSelected(m_job, on);
}

void MaintenanceCardModel::cancel()
{
    if (m_look.showsCancel)
        m_owner.center().cancelCurrent();
}

// The note is taken out of the model, not out of m_outcome, which keeps its value until update()
// reads outcomes without it.
void MaintenanceCardModel::dismissOutcome() { m_owner.center().removeOutcome(m_job, m_outcome); }

void MaintenanceCardModel::setOutcomeHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    // Leaving the note starts the whole delay over, not the rest of it.
    m_hovered = hovered;
    restartDismissal();
}

void MaintenanceCardModel::update(const MaintenanceLooks::PassState &state, bool disabled)
{
    const MaintenanceLooks::Card look = MaintenanceLooks::card(state, m_job, disabled);
    const MaintenanceCenter &center = m_owner.center();
    const QString lastRun =
        MaintenanceTexts::lastRunText(center.lastRun(m_job), center.clock().now(), AppInfo::languageLocale());
    const auto it = state.outcomes.constFind(m_job);
    const std::optional<MaintenanceCenter::Outcome> outcome =
        it == state.outcomes.constEnd() ? std::nullopt : std::optional(*it);
    // Only a success goes by itself, and not before the pass is over; failed and stopped notes
    // wait for the user.
    const bool dismissalActive = outcome && outcome->success && !state.isRunningAll;
    const bool outcomeChanged = outcome != m_outcome;
    const bool activeChanged = dismissalActive != m_dismissalActive;
    // The disabled flag is compared apart from the look: during a pass the button is off either
    // way, yet buttonTooltip() still depends on the flag.
    if (look == m_look && disabled == m_disabled && lastRun == m_lastRun && !outcomeChanged && !activeChanged)
        return;
    m_look = look;
    m_disabled = disabled;
    m_lastRun = lastRun;
    m_outcome = outcome;
    m_dismissalActive = dismissalActive;
    // A new message is a new note: its delay starts afresh.
    if (outcomeChanged || activeChanged)
        restartDismissal();
    emit changed();
}

// Stopping first makes this usable for both start and cancel: when either condition fails, the
// timer simply stays stopped.
void MaintenanceCardModel::restartDismissal()
{
    m_dismissal->stop();
    if (m_dismissalActive && !m_hovered)
        m_dismissal->start();
}

#include "moc_MaintenanceCardModel.cpp"
