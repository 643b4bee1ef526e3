/*
 * Decides which tab a settings window shows, from three sources: a request stored as text in
 * Defaults, the navigator's context tab, and the user's click. Whether the window is visible
 * decides which source counts at a given moment. All of them end in setTab, which signals only a
 * real change. A request is used once: whoever takes it clears it.
 */
#include "SettingsSelection.h"

#include "Defaults.h"
#include "SettingsNavigator.h"

SettingsSelection::SettingsSelection(QObject *parent)
    : SettingsSelection(Defaults::shared(), SettingsNavigator::shared(), parent)
{
}

SettingsSelection::SettingsSelection(Defaults &defaults, SettingsNavigator &navigator, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_navigator(navigator)
{
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        // A hidden window takes the request as it comes on screen.
        if (key != SettingsNavigator::requestedTabKey || !m_windowVisible)
            return;
        const QString request = pendingRequest();
        // Clearing a request writes the same key. If that signals a change again, the request is
        // empty by then and the second round ends here.
        if (request.isEmpty())
            return;
        setTab(request);
        clearRequest();
    });
    connect(&m_navigator, &SettingsNavigator::contextTabChanged, this, [this] {
        // The window on screen keeps the page the user is on.
        if (!m_windowVisible)
            setTab(contextOrGeneral());
    });
}

void SettingsSelection::setWindowVisible(bool visible)
{
    if (visible == m_windowVisible)
        return;
    // Set before the tab changes, so that listeners to tabChanged already find the window visible.
    m_windowVisible = visible;
    if (visible) {
        const QString request = pendingRequest();
        // A request is taken without checking that it names a tab; shownTab turns an unknown one
        // into general.
        setTab(request.isEmpty() ? contextOrGeneral() : request);
        clearRequest();
    }
    emit windowVisibleChanged();
}

QVariantList SettingsSelection::tabs()
{
    QVariantList out;
    for (SettingsTab tab : SettingsTabs::all())
        out << QVariantMap{{QStringLiteral("value"), SettingsTabs::rawValue(tab)},
                           {QStringLiteral("title"), SettingsTabs::title(tab)},
                           {QStringLiteral("symbol"), SettingsTabs::symbol(tab)}};
    return out;
}

void SettingsSelection::select(const QString &tab)
{
    // Unlike a request, an unknown text is ignored here and the current page stays.
    if (const auto chosen = SettingsTabs::fromRaw(tab))
        setTab(SettingsTabs::rawValue(*chosen));
}

// Context changes were ignored while the window was visible, so this catches up with them.
void SettingsSelection::windowClosing() { setTab(contextOrGeneral()); }

QString SettingsSelection::pendingRequest() const
{
    // Only a text is a request; any other stored type counts as none.
    const QVariant v = m_defaults.value(SettingsNavigator::requestedTabKey);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

void SettingsSelection::clearRequest()
{
    const QVariant v = m_defaults.value(SettingsNavigator::requestedTabKey);
    // Also replaces a missing value or one of another type with the empty text. If that is already
    // stored, nothing is written.
    if (!(v.typeId() == QMetaType::QString && v.toString().isEmpty()))
        m_defaults.setValue(SettingsNavigator::requestedTabKey, QString());
}

void SettingsSelection::setTab(const QString &tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

QString SettingsSelection::contextOrGeneral() const
{
    const auto context = m_navigator.contextTab();
    return SettingsTabs::rawValue(context.value_or(SettingsTab::general));
}

#include "moc_SettingsSelection.cpp"
