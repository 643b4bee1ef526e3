#pragma once

#include "SidebarItem.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The pages of the settings window, in sidebar order; raw values are the case
// names. The five section tabs carry the names of the main window's sections.
namespace SettingsTabs {
Q_NAMESPACE

enum class SettingsTab { general, design, cleanup, maintenance, updates, uninstall, developer, permissions, about };
Q_ENUM_NS(SettingsTab)

QList<SettingsTab> all();
QString rawValue(SettingsTab tab);
// Exact, case-sensitive; "" and anything else is no tab.
std::optional<SettingsTab> fromRaw(const QString &raw);
// The page a stored or requested text shows: general for no tab.
SettingsTab shown(const QString &raw);
// The brand word of the developer tab stays untranslated.
QString title(SettingsTab tab);
QString symbol(SettingsTab tab);
SettingsTab forSection(SidebarItem section);

} // namespace SettingsTabs

using SettingsTabs::SettingsTab;
