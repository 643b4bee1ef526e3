#pragma once

#include <QDBusVariant>
#include <QObject>

// The desktop's light/dark and contrast preference. Qt 6.4 has no colour-scheme
// query, so it is read from the desktop portal (org.freedesktop.portal.Settings,
// namespace "org.freedesktop.appearance") and followed through its change
// signal. Without a session bus or portal the desktop counts as light with
// normal contrast; a portal that starts later (or again) is read when its
// name appears on the bus.
class DesktopAppearance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool prefersDark READ prefersDark NOTIFY changed FINAL)
    Q_PROPERTY(bool highContrast READ highContrast NOTIFY changed FINAL)

public:
    static DesktopAppearance &shared();

    bool prefersDark() const { return m_dark; }
    bool highContrast() const { return m_highContrast; }

    // The portal's "color-scheme" value: 1 = prefer dark, 2 = prefer light,
    // 0 or anything else = no preference (light).
    static bool isDarkScheme(uint portalValue) { return portalValue == 1; }
    // The portal's "contrast" value: 1 = high contrast.
    static bool isHighContrast(uint portalValue) { return portalValue == 1; }

    // For tests and for platforms that learn the preference elsewhere.
    void set(bool dark, bool highContrast);

signals:
    void changed();

private:
    DesktopAppearance();
    void readPortal();
    // Asks the portal for both values without blocking; each answer is taken
    // as it comes.
    void askPortal();

private slots:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    bool m_dark = false;
    bool m_highContrast = false;
};
