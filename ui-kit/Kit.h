#pragma once

#include "Preferences.h"
#include "Theme.h"

#include <QObject>
#include <QPalette>
#include <QVariantMap>

#include <functional>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QGuiApplication;

// The two sizes of the push buttons.
enum class PelkamButtonSize { regular, compact };

struct ButtonMetrics
{
    int fontSize;       // bold rounded face, logical pixels
    qreal radius;       // corner radius
    qreal padding;      // horizontal padding on each side
    qreal ringRadius;   // inner ring of prominent buttons
    qreal minHeight;
    bool operator==(const ButtonMetrics &) const = default;
};

ButtonMetrics buttonMetrics(PelkamButtonSize size);

// What the hosting window hands down to the kit's views: the screen density
// (set by the main window from its window mode). Main thread only.
class KitEnvironment : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // "regular" or "compact".
    Q_PROPERTY(QString density READ densityName WRITE setDensityName NOTIFY densityChanged FINAL)
    Q_PROPERTY(bool compact READ isCompact NOTIFY densityChanged FINAL)
    // The desktop's wish for less motion (accordions fade instead of springing).
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged FINAL)

public:
    static KitEnvironment &shared();
    static KitEnvironment *create(QQmlEngine *, QJSEngine *);

    Density density() const { return m_density; }
    void setDensity(Density d);
    QString densityName() const { return Prefs::rawValue(m_density); }
    void setDensityName(const QString &name);
    bool isCompact() const { return m_density == Density::compact; }

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    // Opens an app window by its identifier ("main"); set by the application
    // shell, which knows its windows.
    std::function<void(const QString &id)> openWindow;

    // The brand pill's link: hands background mode an action that opens the
    // window "main", then asks the update center for the developer section.
    Q_INVOKABLE void openMavrix();

    // {fontSize, radius, padding, ringRadius, minHeight} for "regular"/"compact".
    Q_INVOKABLE QVariantMap buttonMetrics(const QString &size) const;

signals:
    void densityChanged();
    void reduceMotionChanged();

private:
    KitEnvironment() = default;
    Density m_density = Density::regular;
    bool m_reduceMotion = false;
};

// The app's look for everything it hosts: registers the typeface and the
// symbol font, makes the regular rounded face at 15 the default font, gives
// the application palette the theme's colours (text in ink, tint in
// accentSolid; it follows appearance changes) and picks the plain Qt Quick
// Controls style that the kit draws over. Call once after the application
// object exists and before the first window; later calls only re-apply.
namespace QuorvelLook {
// The controls' style alone; set before the first Controls import compiles.
void applyStyle();
void apply();
QPalette palette(Theme::Appearance appearance);
}
