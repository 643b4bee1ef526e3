/*
 * Plays a typing animation as a chain of single-shot waits: wait() stores the coming step and
 * starts the timer, advance() performs that step and arms the next. The stored step doubles as the
 * running flag, so idle means no run. setActive(), appear() and disappear() start, prolong or cut
 * short the chain.
 */
#include "TypedCode.h"

#include "Clock.h"
#include "MotionClock.h"

#include <algorithm>

namespace {
constexpr qint64 kFirstKeyMs = 340;
constexpr qint64 kKeyMs = 200;
constexpr qint64 kBlinkMs = 530;
constexpr int kLeastBlinks = 2;
} // namespace

TypedCode::TypedCode(QObject *parent)
    : TypedCode(MotionClock::clock(), parent)
{
}

TypedCode::TypedCode(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_timer(new ClockTimer(clock, this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &TypedCode::advance);
}

double TypedCode::share(int chars)
{
    static constexpr double shares[] = {0.0, 0.36, 0.64, 1.0};
    // The clamp keeps the index inside the table: 7 gives 1.0, −1 gives 0.0.
    return shares[std::clamp(chars, 0, 3)];
}

bool TypedCode::isTyping() const
{
    return m_next != Step::idle;
}

void TypedCode::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit isActiveChanged();
    // Set even when start() returns early, so a hover that comes back during a run keeps the
    // blinking going. Clearing it stops nothing at once; blinkDone reads it.
    m_wanted = active;
    if (active)
        start();
}

void TypedCode::appear()
{
    if (m_active)
        start();
}

// Ends in the resting look, the full symbol without a caret. m_active stays, so appear() can start
// anew.
void TypedCode::disappear()
{
    m_timer->stop();
    m_next = Step::idle;
    setChars(3);
    setCaret(false);
}

void TypedCode::start()
{
    if (isTyping())
        return;
    m_wanted = true;
    m_blinks = 0;
    setChars(0);
    setCaret(true);
    wait(Step::typed1, kFirstKeyMs);
}

void TypedCode::advance()
{
    switch (m_next) {
    case Step::idle:
        return;
    case Step::typed1:
        setChars(1);
        wait(Step::typed2, kKeyMs);
        return;
    case Step::typed2:
        setChars(2);
        wait(Step::typed3, kKeyMs);
        return;
    case Step::typed3:
        setChars(3);
        setCaret(false);
        wait(Step::caretOn, kBlinkMs);
        return;
    case Step::caretOn:
        setCaret(true);
        wait(Step::blinkDone, kBlinkMs);
        return;
    case Step::blinkDone:
        ++m_blinks;
        setCaret(false);
        // Unwanted, the chain still goes round after its first blink and ends with the second,
        // 2860 ms after start().
        if (m_wanted || m_blinks < kLeastBlinks) {
            wait(Step::caretOn, kBlinkMs);
            return;
        }
        m_next = Step::idle;
        return;
    }
}

void TypedCode::wait(Step next, qint64 ms)
{
    m_next = next;
    m_timer->start(ms);
}

void TypedCode::setChars(int chars)
{
    if (m_chars == chars)
        return;
    m_chars = chars;
    emit charsChanged();
}

void TypedCode::setCaret(bool on)
{
    if (m_caret == on)
        return;
    m_caret = on;
    emit caretChanged();
}

#include "moc_TypedCode.cpp"
