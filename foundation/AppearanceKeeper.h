#pragma once

#include "Preferences.h"

#include <QObject>

#include <optional>

// The appearance the application asks for: `system` follows the desktop,
// `light` and `dark` force one. The interface kit's Theme reads `requested`
// and follows `requestedChanged`. Main thread only.
class ApplicationAppearance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Prefs::AppAppearance requested READ requested NOTIFY requestedChanged FINAL)
    // Convenience for QML: "system", "light" or "dark".
    Q_PROPERTY(QString requestedName READ requestedName NOTIFY requestedChanged FINAL)

public:
    static ApplicationAppearance &shared();

    AppAppearance requested() const { return m_requested; }
    QString requestedName() const { return Prefs::rawValue(m_requested); }

    // Sets the application-wide appearance; `applied` fires on every call.
    void apply(AppAppearance appearance);

signals:
    void requestedChanged();
    void applied(Prefs::AppAppearance appearance);

private:
    ApplicationAppearance() = default;
    AppAppearance m_requested = AppAppearance::system;
};

namespace Prefs {
// Applies `appearance` to the whole application at once.
void apply(AppAppearance appearance);
}

// Applies the stored appearance at start and again whenever it changes.
namespace AppearanceKeeper {

// Applies the stored appearance when it differs from the last one applied,
// then (once) starts following every change of the shared defaults. A second
// call only re-applies a changed value.
void start();

// The last appearance applied; none before the first start().
std::optional<AppAppearance> lastApplied();

// Forgets the last applied value and stops following (tests only).
void resetForTesting();

} // namespace AppearanceKeeper
