#pragma once

#include "MaintenanceCenter.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the cards and the job strip show, decided from the model's pass
// fields alone. Pure; the view objects apply it.
namespace MaintenanceLooks {

using Job = MaintenanceCenter::Job;

struct PassState
{
    std::optional<Job> running;
    std::optional<Job> cancellable;
    bool isRunningAll = false;
    QList<Job> queue;
    int queueIndex = 0;
    QSet<Job> selection;
    QHash<Job, MaintenanceCenter::Outcome> outcomes;
    QHash<Job, MaintenanceCenter::PassResult> passResults;

    static PassState of(const MaintenanceCenter &center);
    // The job the pass runs now, none outside a pass or past its end.
    std::optional<Job> currentPassJob() const;
};

struct Card
{
    enum class Area { button, running, waiting };
    Area area = Area::button;
    bool buttonEnabled = true;
    bool showsCancel = false;
    bool isCurrent = false;  // accent border, glow, pulse
    bool isQueued = false;
    bool canToggle = true;   // checkbox, tap and hover tint
    bool isSelected = false;
    bool dimmed = false;     // not part of the running pass
    bool operator==(const Card &) const = default;
};

Card card(const PassState &s, Job job, bool disabled);

struct StripIcon
{
    // stopped: the user stopped the job before it could finish.
    enum class State { off, on, waiting, running, done, failed, stopped };
    Job job = Job::memory;
    bool shown = false;   // part of the strip's present form
    int slot = 0;         // place in the row (hidden icons keep their place in the full row)
    State state = State::off;
    bool operator==(const StripIcon &) const = default;
};

// One icon per job in Job order; `supported` are the jobs this Mac can run.
QList<StripIcon> strip(const PassState &s, const QList<Job> &supported);
int shownCount(const QList<StripIcon> &icons);

QString stateName(StripIcon::State state);
QString areaName(Card::Area area);

} // namespace MaintenanceLooks
