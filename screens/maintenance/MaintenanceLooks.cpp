/*
 * Decides how cards and strip icons look from a copied snapshot of the model's pass fields.
 * PassState::of() takes the snapshot, then card() and strip() derive plain values from it without
 * touching the model, so looks made from one snapshot agree with each other. Jobs are placed by
 * comparing their position in the queue with queueIndex: lower is finished, equal is running,
 * higher is waiting.
 */
#include "MaintenanceLooks.h"

namespace MaintenanceLooks {

PassState PassState::of(const MaintenanceCenter &center)
{
    return PassState{center.running(), center.cancellable(), center.isRunningAll(), center.queue(),
                     center.queueIndex(), center.selection(), center.outcomes(), center.passResults()};
}

std::optional<Job> PassState::currentPassJob() const
{
    if (!isRunningAll || queueIndex < 0 || queueIndex >= queue.size())
        return std::nullopt;
    return queue.at(queueIndex);
}

// Comparing the optional `running` with a job is false when nothing runs, so an idle card keeps
// the default button area.
Card card(const PassState &s, Job job, bool disabled)
{
    Card c;
    c.isCurrent = s.isRunningAll && s.running == job;
    c.canToggle = !s.isRunningAll;
    const qsizetype first = s.queue.indexOf(job);
    // In a queue of three with queueIndex 1, the job at position 2 is queued and the one at 0 is
    // not. A job outside the queue has position -1.
    c.isQueued = s.isRunningAll && first >= 0 && first > s.queueIndex;
    c.isSelected = s.selection.contains(job);
    c.dimmed = s.isRunningAll && first < 0;
    if (s.running == job) {
        c.area = Card::Area::running;
        c.showsCancel = s.cancellable == job;
    } else if (c.isQueued) {
        c.area = Card::Area::waiting;
    }
    // One job at a time: any running job or pass turns the buttons of all cards off.
    c.buttonEnabled = !s.running && !s.isRunningAll && !disabled;
    return c;
}

QList<StripIcon> strip(const PassState &s, const QList<Job> &supported)
{
    QList<StripIcon> icons;
    // Counts supported jobs passed so far, which is the next free place in the full selection row.
    int fullRow = 0;
    for (Job job : MaintenanceCenter::allJobs()) {
        StripIcon icon;
        icon.job = job;
        const bool isSupported = supported.contains(job);
        const qsizetype position = s.queue.indexOf(job);
        if (s.isRunningAll) {
            icon.shown = position >= 0;
            // Queued icons close up to their queue position; the others keep the slot they have in
            // the selection row.
            icon.slot = icon.shown ? int(position) : fullRow;
            if (!icon.shown)
                icon.state = s.selection.contains(job) ? StripIcon::State::on : StripIcon::State::off;
            else if (s.queueIndex > position) {
                // As the pass counted it: a job that did not run is never done.
                switch (s.passResults.value(job, MaintenanceCenter::PassResult::failed)) {
                // A finished job without a recorded result arrives here as failed, the default
                // given to value().
                case MaintenanceCenter::PassResult::done: icon.state = StripIcon::State::done; break;
                case MaintenanceCenter::PassResult::stopped: icon.state = StripIcon::State::stopped; break;
                case MaintenanceCenter::PassResult::failed: icon.state = StripIcon::State::failed; break;
                }
            } else if (s.queueIndex == position)
                icon.state = StripIcon::State::running;
            else
                icon.state = StripIcon::State::waiting;
        } else {
            icon.shown = isSupported;
            icon.slot = fullRow;
            icon.state = s.selection.contains(job) ? StripIcon::State::on : StripIcon::State::off;
        }
        // An unsupported job takes no place: with the second of three unsupported, the slots are
        // 0, 1 and 1, and the second icon is hidden in the selection form.
        if (isSupported)
            ++fullRow;
        icons.append(icon);
    }
    return icons;
}

int shownCount(const QList<StripIcon> &icons)
{
    return int(std::count_if(icons.begin(), icons.end(), [](const StripIcon &i) { return i.shown; }));
}

QString stateName(StripIcon::State state)
{
    switch (state) {
    case StripIcon::State::off: return QStringLiteral("off");
    case StripIcon::State::on: return QStringLiteral("on");
    case StripIcon::State::waiting: return QStringLiteral("waiting");
    case StripIcon::State::running: return QStringLiteral("running");
    case StripIcon::State::done: return QStringLiteral("done");
    case StripIcon::State::failed: return QStringLiteral("failed");
    case StripIcon::State::stopped: return QStringLiteral("stopped");
    }
    return {};
}

QString areaName(Card::Area area)
{
    switch (area) {
    case Card::Area::button: return QStringLiteral("button");
    case Card::Area::running: return QStringLiteral("running");
    case Card::Area::waiting: return QStringLiteral("waiting");
    }
    return {};
}

} // namespace MaintenanceLooks
