#pragma once

#include <QObject>

// The five sections of the main window, in their fixed order; raw values are
// the case names.
namespace Sidebar {
Q_NAMESPACE

enum class SidebarItem { cleanup, maintenance, updates, uninstall, developer };
Q_ENUM_NS(SidebarItem)

} // namespace Sidebar

using Sidebar::SidebarItem;
