/*
 * Keeps the state behind one developer-tool card and hands answers back to the tool that asked.
 * begin moves an idle card to measuring, ask to asking and finish to finished; close empties it
 * again. A tool works through DevRun, which remembers the generation it began with and forwards a
 * write only while that number still matches. State changes are announced through the single
 * signal changed(), so views read everything again from the getters.
 */
#include "DevProcess.h"

#include "Defaults.h"
#include "DevLog.h"

DevProcess &DevProcess::shared()
{
    // Created on first use and never deleted, so no destructor runs for it, its timers or a
    // pending question while the program shuts down.
    static DevProcess *instance = new DevProcess(Clock::system());
    return *instance;
}

DevProcess::DevProcess(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_arming(clock, this)
    , m_timeout(clock, this)
{
    m_arming.setSingleShot(true);
    m_arming.setInterval(armingMs);
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeoutMs);
    // Arming needs a pending question, so an expiry that finds none changes nothing.
    connect(&m_arming, &ClockTimer::timeout, this, [this] {
        if (m_waiting && !m_isArmed) {
            m_isArmed = true;
            emit changed();
        }
    });
    // The time-out takes the same path as a user's cancel, which answer lets through whether or
    // not the card is armed.
    connect(&m_timeout, &ClockTimer::timeout, this, [this] { answer(Answer::cancel); });
}

bool DevProcess::isDryRun()
{
    // The type is checked before the value: a stored text "true" or number 1 would convert with
    // toBool, yet counts as off here.
    const QVariant dry = Defaults::shared().value(QStringLiteral("devDryRun"));
    return dry.typeId() == QMetaType::Bool && dry.toBool();
}

void DevProcess::log(const QString &text) const { DevLog::write(text, m_clock.now().toLocalTime()); }

bool DevProcess::begin(Kind kind, const QString &symbol, const QString &title, const QStringList &steps)
{
    // A second tool would take over the card of a run that still owns it.
    if (!isFree())
        return false;
    m_kind = kind;
    m_symbol = symbol;
    m_title = title;
    m_steps.clear();
    for (int i = 0; i < steps.size(); ++i)
        m_steps << Step{i, steps.at(i), StepState::waiting, {}};
    m_question.reset();
    m_isArmed = false;
    m_fraction.reset();
    m_status.clear();
    m_outcome.reset();
    m_summary.clear();
    m_phase = Phase::measuring;
    // The first run gets 1, which leaves 0 free to mean "not begun" in DevRun. The count must move
    // before begin returns, because DevRun::begin reads it right afterwards.
    ++m_generation;
    log(QStringLiteral("▶ ") + title + (isDryRun() ? QStringLiteral(" (Trockenlauf)") : QString()));
    emit changed();
    return true;
}

// The phase stays idle while held, and begin refuses a held process even to the holder, which
// therefore has to call release before its own begin.
bool DevProcess::hold()
{
    if (!isFree())
        return false;
    m_held = true;
    emit changed();
    return true;
}

void DevProcess::release()
{
    if (!m_held)
        return;
    m_held = false;
    emit changed();
}

// An index outside the list is ignored. Without a detail the step keeps its earlier text; an empty
// string clears it.
void DevProcess::mark(int index, StepState state, const std::optional<QString> &detail)
{
    if (index < 0 || index >= m_steps.size())
        return;
    m_steps[index].state = state;
    if (detail)
        m_steps[index].detail = *detail;
    emit changed();
}

void DevProcess::note(const QString &text)
{
    m_status = text;
    emit changed();
}

void DevProcess::setFraction(std::optional<double> fraction)
{
    m_fraction = fraction;
    emit changed();
}

void DevProcess::setPhase(Phase phase)
{
    m_phase = phase;
    emit changed();
}

QFuture<DevProcess::Answer> DevProcess::ask(const QString &text, const QString &confirm,
                                            const std::optional<QString> &alternative)
{
    if (m_waiting) {
        // The pending question keeps the card; the late asker goes on as cancelled.
        QPromise<Answer> refused;
        refused.start();
        refused.addResult(Answer::cancel);
        refused.finish();
        return refused.future();
    }
    m_waiting = std::make_unique<QPromise<Answer>>();
    m_waiting->start();
    // Taken before changed() goes out: a slot that cancels at once moves the promise away, and
    // this local future still delivers the result.
    QFuture<Answer> future = m_waiting->future();
    m_question = Question{text, confirm, alternative};
    log(QStringLiteral("? ") + text);
    m_isArmed = false;
    m_fraction.reset();
    m_phase = Phase::asking;
    // Both timers start together. A confirm after 200 ms is ignored, one after 400 ms can count,
    // and after 60000 ms without an answer the question is cancelled.
    m_arming.start();
    m_timeout.start();
    emit changed();
    return future;
}

void DevProcess::answer(Answer a)
{
    if (!m_waiting)
        return;
    // Only cancel passes before arming, so a click meant for whatever was on screen before cannot
    // confirm.
    if (a != Answer::cancel && !m_isArmed)
        return;
    // Cleared before resuming, so the caller is resumed exactly once.
    std::unique_ptr<QPromise<Answer>> waiting = std::move(m_waiting);
    // A timer left running could arm or cancel the next question too early.
    m_timeout.stop();
    m_arming.stop();
    m_question.reset();
    m_isArmed = false;
    switch (a) {
    case Answer::confirm: log(QStringLiteral("→ bestätigt")); break;
    case Answer::alternative: log(QStringLiteral("→ zweiter Weg")); break;
    case Answer::cancel: log(QStringLiteral("→ abgebrochen")); break;
    }
    // Views hear of the answer before the tool does. The phase is still asking here; the tool
    // moves it on with setPhase or finish.
    emit changed();
    waiting->addResult(a);
    waiting->finish();
}

void DevProcess::finish(Outcome outcome, const QString &summary)
{
    m_outcome = outcome;
    m_summary = summary;
    m_status.clear();
    m_fraction.reset();
    m_phase = Phase::finished;
    // Settles steps the tool left open. After ok a running step becomes done and a waiting one
    // nothing; after cancelled or failed both become skipped. Steps already settled keep their
    // state.
    for (Step &s : m_steps) {
        if (s.state == StepState::running) {
            s.state = outcome == Outcome::ok        ? StepState::done
                      : outcome == Outcome::nothing ? StepState::nothing
                                                    : StepState::skipped;
        } else if (s.state == StepState::waiting) {
            s.state = (outcome == Outcome::ok || outcome == Outcome::nothing) ? StepState::nothing
                                                                              : StepState::skipped;
        }
    }
    log(QStringLiteral("✓ ") + m_title + QStringLiteral(": ") + summary);
    emit changed();
}

void DevProcess::close()
{
    // With a question open, the first close only cancels it. The card and its generation stay, so
    // the tool can still report its cancelled result; a further close empties the card.
    if (m_waiting) {
        answer(Answer::cancel);
        return;
    }
    m_phase = Phase::idle;
    m_kind.reset();
    m_steps.clear();
    m_question.reset();
    m_status.clear();
    m_summary.clear();
    m_outcome.reset();
    // The run that showed here ends with its card, whether or not its tool
    // still works: nothing it does later may reach the next run's card.
    ++m_generation;
    emit changed();
}

// A refused begin leaves the remembered generation as it was, so a fresh DevRun stays at 0 and its
// writes go nowhere.
bool DevRun::begin(DevProcess::Kind kind, const QString &symbol, const QString &title, const QStringList &steps)
{
    if (!m_process->begin(kind, symbol, title, steps))
        return false;
    m_generation = m_process->generation();
    return true;
}

void DevRun::mark(int index, DevProcess::StepState state, const std::optional<QString> &detail)
{
    if (isCurrent())
        m_process->mark(index, state, detail);
}

void DevRun::note(const QString &text)
{
    if (isCurrent())
        m_process->note(text);
}

void DevRun::setFraction(std::optional<double> fraction)
{
    if (isCurrent())
        m_process->setFraction(fraction);
}

void DevRun::setPhase(DevProcess::Phase phase)
{
    if (isCurrent())
        m_process->setPhase(phase);
}

QFuture<DevProcess::Answer> DevRun::ask(const QString &text, const QString &confirm,
                                        const std::optional<QString> &alternative)
{
    if (isCurrent())
        return m_process->ask(text, confirm, alternative);
    // Already finished, so a tool awaiting it goes on down its cancel path instead of waiting for
    // an answer that cannot come.
    return QtFuture::makeReadyFuture(DevProcess::Answer::cancel);
}

void DevRun::finish(DevProcess::Outcome outcome, const QString &summary)
{
    if (isCurrent())
        m_process->finish(outcome, summary);
}

#include "moc_DevProcess.cpp"
