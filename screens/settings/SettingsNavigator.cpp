#include "SettingsNavigator.h"

#include "Defaults.h"

#include <QQmlEngine>

SettingsNavigator &SettingsNavigator::shared()
{
    static SettingsNavigator *instance = new SettingsNavigator;
    return *instance;
}

SettingsNavigator *SettingsNavigator::create(QQmlEngine *, QJSEngine *)
{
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

void SettingsNavigator::show(SettingsTab tab, Defaults &defaults)
{
    defaults.setValue(requestedTabKey, SettingsTabs::rawValue(tab));
}

void SettingsNavigator::show(SettingsTab tab) { show(tab, Defaults::shared()); }

void SettingsNavigator::show(const QString &tab) { show(SettingsTabs::shown(tab)); }

#include "moc_SettingsNavigator.cpp"
