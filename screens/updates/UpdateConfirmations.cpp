/*
 * Asks the two questions before an install through one dialog slot and hands an accepted answer to
 * the update center. confirm() and askOverride() keep a copy of the update and clear the other
 * question, so at most one is open. Each showing remembers its texts and ties its callback to a
 * new generation number. follow() compares the remembered texts with fresh ones and shows the
 * question again when they differ. Running applications are observed only while the plain
 * confirmation is open.
 */
#include "UpdateConfirmations.h"

#include "DialogRequest.h"
#include "RowState.h"
#include "RunningApps.h"
#include "UpdateCenter.h"
#include "UpdatesTexts.h"
#include "Verification.h"

#include <algorithm>

UpdateConfirmations::UpdateConfirmations(DialogSlot &dialog, UpdateCenter &center, RunningApps *running,
                                         QObject *parent)
    : QObject(parent), m_dialog(dialog), m_center(center), m_running(running)
{
}

// Ends an observation still open, so that beginObserving() stays paired with endObserving().
UpdateConfirmations::~UpdateConfirmations() { setObservingRunning(false); }

bool UpdateConfirmations::isRunning(const QString &bundleID) const
{
    if (!m_running || bundleID.isEmpty())
        return false;
    const QList<RunningApp> apps = m_running->withBundleIdentifier(bundleID);
    // One entry that is not terminated is enough; a listed but terminated one does not count.
    return std::any_of(apps.cbegin(), apps.cend(), [this](const RunningApp &a) { return !m_running->isTerminated(a); });
}

QString UpdateConfirmations::confirmTitle() const
{
    return m_confirming ? UpdatesTexts::confirmTitle(*m_confirming) : QString();
}

QString UpdateConfirmations::confirmMessage() const
{
    if (!m_confirming)
        return {};
    return UpdatesTexts::confirmMessage(UpdateInstaller::isPackage(*m_confirming), isRunning(m_confirming->app.bundleID));
}

QString UpdateConfirmations::overrideTitle() const
{
    return UpdatesTexts::overrideTitle(m_overriding ? m_overriding->app.name : QString());
}

QString UpdateConfirmations::overrideMessage() const
{
    if (!m_overriding)
        return {};
    // The row state is read anew on each call. Only a failed state lends its text to the message;
    // after any other state no reason is passed.
    const RowState state = m_center.state(m_overriding->app.url);
    return UpdatesTexts::overrideMessage(state.kind == RowState::Kind::failed ? std::optional(state.text)
                                                                               : std::nullopt);
}

void UpdateConfirmations::yieldSlot()
{
    // Raised before the early return, so a callback still pending fails its comparison whatever
    // the two fields hold.
    ++m_generation;
    if (!m_confirming && !m_overriding)
        return;
    m_confirming.reset();
    m_overriding.reset();
    setObservingRunning(false);
    emit changed();
}

void UpdateConfirmations::confirm(const UpdateInfo &info)
{
    m_overriding.reset();
    m_confirming = info;
    setObservingRunning(true);
    emit changed();
    showConfirm();
}

void UpdateConfirmations::askOverride(const UpdateInfo &info)
{
    m_confirming.reset();
    // The override texts do not depend on running applications, so the observation ends with the
    // confirmation.
    setObservingRunning(false);
    m_overriding = info;
    emit changed();
    showOverride();
}

void UpdateConfirmations::showConfirm()
{
    // The callback keeps this number by value. If the first showing gets 1 and follow() shows the
    // question again as 2, an answer to the first compares 1 with 2 and is dropped.
    const quint64 generation = ++m_generation;
    m_shownTitle = confirmTitle();
    m_shownMessage = confirmMessage();
    DialogRequest::Content content{m_shownTitle, m_shownMessage, {UpdatesTexts::confirmButton(), UpdatesTexts::cancelButton()}};
    m_dialog.ask(content, [this, generation](int index) {
        // A request replaced by a fresher text is no answer of the user.
        if (generation != m_generation)
            return;
        // The copy outlives the reset. The question is closed and announced before perform() runs,
        // so listeners of changed() already find none open.
        const std::optional<UpdateInfo> info = m_confirming;
        m_confirming.reset();
        setObservingRunning(false);
        emit changed();
        if (index == 0 && info)
            m_center.perform(*info);
    });
}

void UpdateConfirmations::showOverride()
{
    const quint64 generation = ++m_generation;
    m_shownTitle = overrideTitle();
    m_shownMessage = overrideMessage();
    DialogRequest::Content content{m_shownTitle, m_shownMessage,
                                   {UpdatesTexts::overrideButton(), UpdatesTexts::cancelButton()}, 1, 0};
    m_dialog.ask(content, [this, generation](int index) {
        if (generation != m_generation)
            return;
        const std::optional<UpdateInfo> info = m_overriding;
        m_overriding.reset();
        emit changed();
        // Index 0 is the first button of the list, the override; any other answer only closes the
        // question.
        if (index == 0 && info)
            m_center.install(*info, true);
    });
}

// Unchanged texts leave the dialog alone, so the start of an unrelated application does not ask
// again.
void UpdateConfirmations::follow()
{
    // An open question follows the running state and the row state.
    if (m_confirming && (confirmTitle() != m_shownTitle || confirmMessage() != m_shownMessage))
        showConfirm();
    else if (m_overriding && (overrideTitle() != m_shownTitle || overrideMessage() != m_shownMessage))
        showOverride();
}

void UpdateConfirmations::setObservingRunning(bool on)
{
    // Calls that change nothing return here: confirm() twice in a row begins one observation and
    // connects follow() once.
    if (!m_running || on == m_observingRunning)
        return;
    m_observingRunning = on;
    if (on) {
        m_running->beginObserving();
        connect(m_running, &RunningApps::launched, this, &UpdateConfirmations::follow);
        connect(m_running, &RunningApps::terminated, this, &UpdateConfirmations::follow);
    } else {
        disconnect(m_running, nullptr, this, nullptr);
        m_running->endObserving();
    }
}

#include "moc_UpdateConfirmations.cpp"
