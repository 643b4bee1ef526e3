/*
 * Presents one maintenance job's icon in the strip: symbol, tooltip, accessible texts and click,
 * all derived from the last look passed to update(). A click only asks the owner to change the
 * selection; the icon itself changes when a new look arrives.
 */
#include "JobStripIconModel.h"

#include "MaintenanceViewModel.h"

using State = MaintenanceLooks::StripIcon::State;

// The owner is also the QObject parent and deletes this model, so the reference to it stays usable
// for the model's life.
JobStripIconModel::JobStripIconModel(Job job, MaintenanceViewModel &owner)
    : QObject(&owner), m_job(job), m_owner(owner)
{
    m_look.job = job;
}

bool JobStripIconModel::isButton() const { return m_look.state == State::on || m_look.state == State::off; }

QString JobStripIconModel::symbol() const
{
    switch (m_look.state) {
    case State::done: return QStringLiteral("checkmark");
    case State::failed: return QStringLiteral("exclamationmark");
    case State::stopped: return QStringLiteral("minus");
    // Other states, such as waiting and running, keep the job's own symbol.
    default: return jobSymbol();
    }
}

QString JobStripIconModel::tooltip() const
{
    const QString title = MaintenanceCenter::title(m_job);
    switch (m_look.state) {
    case State::on: return title + QStringLiteral(" – ") + tr("läuft mit (klicken zum Abwählen)");
    case State::off: return title + QStringLiteral(" – ") + tr("läuft nicht mit (klicken zum Hinzufügen)");
    default: return title;
    }
}

QString JobStripIconModel::accessibleName() const
{
    const QString title = MaintenanceCenter::title(m_job);
    switch (m_look.state) {
    case State::waiting: return title + QStringLiteral(": ") + tr("wartet");
    case State::running: return title + QStringLiteral(": ") + tr("läuft");
    case State::done: return title + QStringLiteral(": ") + tr("erledigt");
    case State::failed: return title + QStringLiteral(": ") + tr("mit Problem");
    case State::stopped: return title + QStringLiteral(": ") + tr("angehalten");
    default: return title;
    }
}

QString JobStripIconModel::accessibleValue() const
{
    switch (m_look.state) {
    case State::on: return tr("ausgewählt");
    case State::off: return tr("nicht ausgewählt");
    default: return {};
    }
}

void JobStripIconModel::click()
{
    // Hidden icons and those of a run ignore clicks. Otherwise the choice flips: off passes true,
    // on passes false.
    if (m_look.shown && isButton())
        m_owner.setSelected(m_job, m_look.state == State::off);
}

void JobStripIconModel::update(const MaintenanceLooks::StripIcon &look)
{
    // An equal look emits nothing, which spares bindings a needless refresh.
    if (look == m_look)
        return;
    m_look = look;
    emit changed();
}

#include "moc_JobStripIconModel.cpp"
