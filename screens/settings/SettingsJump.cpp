#include "SettingsJump.h"

#include "Clock.h"
#include "MotionClock.h"
#include "SettingsNavigator.h"

#include <memory>

namespace {
// Counts the lights of all jumps, the newest last.
quint64 jumpLightsLit = 0;
} // namespace

SettingsJump::SettingsJump(QObject *parent)
    : SettingsJump(SettingsNavigator::shared(), MotionClock::clock(), parent)
{
}

SettingsJump::SettingsJump(SettingsNavigator &navigator, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_navigator(navigator)
    , m_clock(clock)
{
    connect(&m_navigator, &SettingsNavigator::targetChanged, this, &SettingsJump::run);
}

void SettingsJump::setTab(const QString &tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
    // Another tab is another page appearing.
    run();
}

void SettingsJump::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
    run();
}

void SettingsJump::run()
{
    const auto target = m_navigator.target();
    // A target for another page, or for this page while it is off screen,
    // stays pending.
    if (!m_shown || !target || SettingsTabs::rawValue(target->tab) != m_tab)
        return;
    const QString anchor = target->anchor;
    m_navigator.setTarget(std::nullopt);
    ClockTimer::singleShot(m_clock, scrollDelayMs, this, [this, anchor] { emit scrollTo(anchor); });
    SettingsNavigator *navigator = &m_navigator;
    // A jump puts out only its own light, also when a newer jump lit the same place.
    auto serial = std::make_shared<quint64>(0);
    ClockTimer::singleShot(m_clock, scrollDelayMs + lightDelayMs, navigator, [navigator, anchor, serial] {
        *serial = ++jumpLightsLit;
        navigator->setHighlighted(anchor);
    });
    ClockTimer::singleShot(m_clock, scrollDelayMs + lightDelayMs + lightMs, navigator, [navigator, anchor, serial] {
        if (*serial == jumpLightsLit && navigator->highlighted() == anchor)
            navigator->setHighlighted(QString());
    });
}

#include "moc_SettingsJump.cpp"
