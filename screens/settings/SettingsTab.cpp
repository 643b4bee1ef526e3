/*
 * Converts settings tabs to and from their raw names and gives each a title and symbol. Tabs that
 * stand for a section of the main window take both from Sections, and the shared raw name is the
 * only link between the two enums.
 */
#include "SettingsTab.h"

#include "Preferences.h"
#include "Sections.h"

#include <QCoreApplication>

namespace {
// Free functions have no tr of their own; this struct supplies one with the context SettingsTabs.
struct TrSettingsTab
{
    Q_DECLARE_TR_FUNCTIONS(SettingsTabs)
};
} // namespace

namespace SettingsTabs {

QList<SettingsTab> all() { return Prefs::allCases<SettingsTab>(); }

QString rawValue(SettingsTab tab) { return Prefs::rawValue(tab); }

std::optional<SettingsTab> fromRaw(const QString &raw) { return Prefs::fromRawValue<SettingsTab>(raw); }

SettingsTab shown(const QString &raw) { return fromRaw(raw).value_or(SettingsTab::general); }

QString title(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: return TrSettingsTab::tr("Allgemein");
    case SettingsTab::design: return TrSettingsTab::tr("Design");
    case SettingsTab::permissions: return TrSettingsTab::tr("Berechtigungen");
    case SettingsTab::about: return TrSettingsTab::tr("Über");
    // Cleanup, maintenance, updates, uninstall and developer leave the switch here. The lookup
    // below is dereferenced unchecked, so a new tab without a section of the same name needs its
    // own case here and in symbol.
    default: break;
    }
    // The section tabs read like their sections.
    return Sections::title(*Sections::fromRaw(rawValue(tab)));
}

QString symbol(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("gearshape");
    case SettingsTab::design: return QStringLiteral("paintpalette");
    case SettingsTab::permissions: return QStringLiteral("lock.shield");
    case SettingsTab::about: return QStringLiteral("info.circle");
    default: break;
    }
    return Sections::symbol(*Sections::fromRaw(rawValue(tab)));
}

// Needs a tab of the same name for the given section; otherwise an empty optional is dereferenced.
SettingsTab forSection(SidebarItem section) { return *fromRaw(Sections::rawValue(section)); }

} // namespace SettingsTabs

#include "moc_SettingsTab.cpp"
