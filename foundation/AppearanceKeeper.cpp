/*
 * Carries the stored appearance to one process-wide object that announces it. Each change of the
 * defaults re-reads the setting, and only a value unlike the last one noted here is passed on. A
 * direct Prefs::apply() bypasses that note.
 */
#include "AppearanceKeeper.h"

#include <QCoreApplication>

ApplicationAppearance &ApplicationAppearance::shared()
{
    static ApplicationAppearance *instance = [] {
        auto *a = new ApplicationAppearance;
        // The first caller may be on another thread, so the object is moved to the application's.
        if (QCoreApplication *app = QCoreApplication::instance())
            a->moveToThread(app->thread());
        return a;
    }();
    return *instance;
}

void ApplicationAppearance::apply(AppAppearance appearance)
{
    const bool differs = appearance != m_requested;
    // Set before the signal, so slots read the new value.
    m_requested = appearance;
    if (differs)
        emit requestedChanged();
    emit applied(appearance);
}

namespace Prefs {
void apply(AppAppearance appearance) { ApplicationAppearance::shared().apply(appearance); }
} // namespace Prefs

namespace {

std::optional<AppAppearance> g_lastApplied;
QMetaObject::Connection g_observer;

void applyIfChanged(const Defaults &store)
{
    const AppAppearance current = Prefs::appearance(store);
    if (g_lastApplied && *g_lastApplied == current)
        return;
    // Noted before applying, so a defaults change raised by a slot does not apply the same value
    // again.
    g_lastApplied = current;
    Prefs::apply(current);
}

} // namespace

namespace AppearanceKeeper {

void start()
{
    Defaults &store = Defaults::shared();
    applyIfChanged(store);
    if (g_observer)
        return;
    // Any change of the defaults costs one read; only a different appearance
    // is applied.
    g_observer = QObject::connect(&store, &Defaults::changed, &ApplicationAppearance::shared(),
                                  [&store](const QString &) { applyIfChanged(store); });
}

std::optional<AppAppearance> lastApplied() { return g_lastApplied; }

void resetForTesting()
{
    QObject::disconnect(g_observer);
    // Cleared so that the next start() connects again.
    g_observer = {};
    g_lastApplied.reset();
}

} // namespace AppearanceKeeper

#include "moc_AppearanceKeeper.cpp"
