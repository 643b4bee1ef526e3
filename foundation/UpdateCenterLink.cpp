/*
 * Holds the section the main window is asked to show and hands app removals and restorations to
 * stored callbacks. The name setter and showMavrix() both go through setRequestedSection(), the
 * one place that changes the value and emits the signal.
 */
#include "UpdateCenterLink.h"

#include "BackgroundMode.h"

#include <QCoreApplication>
#include <QMetaEnum>

UpdateCenterLink &UpdateCenterLink::shared()
{
    // Made on first use and never deleted. Moving it to the application's thread matters when that
    // first call comes from another thread; without an application it stays with the thread that
    // made it.
    static UpdateCenterLink *instance = [] {
        auto *c = new UpdateCenterLink;
        if (QCoreApplication *app = QCoreApplication::instance())
            c->moveToThread(app->thread());
        return c;
    }();
    return *instance;
}

void UpdateCenterLink::setRequestedSection(std::optional<SidebarItem> section)
{
    if (m_requestedSection == section)
        return;
    m_requestedSection = section;
    emit requestedSectionChanged();
}

QString UpdateCenterLink::requestedSectionName() const
{
    if (!m_requestedSection)
        return {};
    return QString::fromLatin1(QMetaEnum::fromType<SidebarItem>().valueToKey(int(*m_requestedSection)));
}

void UpdateCenterLink::setRequestedSectionName(const QString &name)
{
    const QMetaEnum me = QMetaEnum::fromType<SidebarItem>();
    for (int i = 0; i < me.keyCount(); ++i) {
        if (name == QLatin1StringView(me.key(i))) {
            setRequestedSection(SidebarItem(me.value(i)));
            return;
        }
    }
    // An unknown name, the empty one included, clears the request.
    setRequestedSection(std::nullopt);
}

void UpdateCenterLink::showMavrix()
{
    setRequestedSection(SidebarItem::developer);
    BackgroundMode::shared().showMainWindow();
}

void UpdateCenterLink::forget(const InstalledApp &app)
{
    if (m_forget)
        m_forget(app);
}

void UpdateCenterLink::recheck(const InstalledApp &app)
{
    if (m_recheck)
        m_recheck(app);
}

void UpdateCenterLink::setAppActions(AppAction forget, AppAction recheck)
{
    m_forget = std::move(forget);
    m_recheck = std::move(recheck);
}

#include "moc_UpdateCenterLink.cpp"
