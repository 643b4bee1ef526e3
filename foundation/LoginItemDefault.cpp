/*
 * Registers the application as a login item a single time, with a stored flag recording that this
 * has had its turn.
 */
#include "LoginItemDefault.h"

#include "AppInfo.h"
#include "Defaults.h"
#include "Paths.h"
#include "Preferences.h"

namespace LoginItem {

void applyDefaultOnce(Defaults &defaults, const QString &bundlePath)
{
    // toBool() alone would also accept a stored string "true"; the type check lets just a real
    // boolean count.
    if (defaults.value(PrefKey::loginItemDefaultApplied).toBool()
        && defaults.value(PrefKey::loginItemDefaultApplied).typeId() == QMetaType::Bool)
        return;
    if (Paths::macPath(bundlePath).startsWith(QLatin1String("/Volumes/")))
        return;
    defaults.setValue(PrefKey::loginItemDefaultApplied, true);
    if (status() != Status::enabled)
        setEnabled(true);  // a failure is neither reported nor retried
}

void applyDefaultOnce() { applyDefaultOnce(Defaults::shared(), AppInfo::bundlePath()); }

} // namespace LoginItem
