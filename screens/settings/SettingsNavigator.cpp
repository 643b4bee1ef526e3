/*
 * Holds the requests that lead to a settings page and announces their changes. A show() call first
 * settles the category and the target, then stores the tab's raw value; SettingsJump reacts to the
 * target's signal and clears the target when it takes it.
 */
#include "SettingsNavigator.h"

#include "Defaults.h"

#include <QQmlEngine>

SettingsNavigator &SettingsNavigator::shared()
{
    // Never deleted, so references held by pages and jumps stay valid through shutdown.
    static SettingsNavigator *instance = new SettingsNavigator;
    return *instance;
}

SettingsNavigator *SettingsNavigator::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could delete the shared instance along with itself.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

QString SettingsNavigator::contextTabName() const
{
    return m_contextTab ? SettingsTabs::rawValue(*m_contextTab) : QString();
}

void SettingsNavigator::setContextTab(std::optional<SettingsTab> tab)
{
    if (tab == m_contextTab)
        return;
    m_contextTab = tab;
    emit contextTabChanged();
}

QString SettingsNavigator::targetTabName() const
{
    return m_target ? SettingsTabs::rawValue(m_target->tab) : QString();
}

void SettingsNavigator::setTarget(std::optional<Target> target)
{
    // An equal value starts no second jump.
    if (target == m_target)
        return;
    // Stored before the signal, because SettingsJump::run reads the target and clears it through
    // this same method while the signal is still being emitted.
    m_target = std::move(target);
    emit targetChanged();
}

void SettingsNavigator::setHighlighted(const QString &anchor)
{
    if (anchor == m_highlighted)
        return;
    m_highlighted = anchor;
    emit highlightedChanged();
}

QString SettingsNavigator::activateName() const
{
    return m_activate ? CleanupCategories::rawValue(*m_activate) : QString();
}

void SettingsNavigator::setActivate(std::optional<CleanupCategory> category)
{
    if (category == m_activate)
        return;
    m_activate = category;
    emit activateChanged();
}

void SettingsNavigator::show(SettingsTab tab, Defaults &defaults)
{
    // Otherwise an older jump could still run when its page appears later.
    setTarget(std::nullopt);
    setActivate(std::nullopt);
    defaults.setValue(requestedTabKey, SettingsTabs::rawValue(tab));
}

void SettingsNavigator::show(SettingsTab tab) { show(tab, Defaults::shared()); }

void SettingsNavigator::show(const QString &tab) { show(SettingsTabs::shown(tab)); }

void SettingsNavigator::show(SettingsTab tab, const QString &anchor, Defaults &defaults)
{
    setActivate(std::nullopt);
    // A page of this tab already on screen takes the target during this call, before the tab is
    // stored.
    setTarget(Target{tab, anchor});
    defaults.setValue(requestedTabKey, SettingsTabs::rawValue(tab));
}

void SettingsNavigator::show(SettingsTab tab, const QString &anchor) { show(tab, anchor, Defaults::shared()); }

void SettingsNavigator::showAnchor(const QString &tab, const QString &anchor)
{
    show(SettingsTabs::shown(tab), anchor);
}

#include "moc_SettingsNavigator.cpp"
