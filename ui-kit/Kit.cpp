/*
 * Supplies button measures, density and motion state to the kit's views, and sets fonts, palette
 * and Controls style for the whole application. KitEnvironment is one process-wide object whose
 * setters signal only on change, so QML bindings follow it. QuorvelLook::apply() does the global
 * setup in order: fonts are registered before one is chosen, and the palette is set once and then
 * again on each appearance change.
 */
#include "Kit.h"

#include "BackgroundMode.h"
#include "Symbols.h"
#include "Typography.h"
#include "UpdateCenterLink.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QQuickStyle>

#include <utility>

ButtonMetrics buttonMetrics(PelkamButtonSize size)
{
    // The values follow the field order of ButtonMetrics. In both sizes the ring radius is the
    // corner radius less 2: 7 and 5 here, 9 and 7 below.
    if (size == PelkamButtonSize::compact)
        return {13, 7, 12, 5, 34};
    return {15, 9, 16, 7, 34};
}

KitEnvironment &KitEnvironment::shared()
{
    static KitEnvironment *instance = new KitEnvironment;
    return *instance;
}

KitEnvironment *KitEnvironment::create(QQmlEngine *, QJSEngine *)
{
    KitEnvironment *e = &shared();
    QJSEngine::setObjectOwnership(e, QJSEngine::CppOwnership);
    return e;
}

void KitEnvironment::setDensity(Density d)
{
    if (d == m_density)
        return;
    m_density = d;
    emit densityChanged();
}

void KitEnvironment::setDensityName(const QString &name)
{
    // A name that matches no density counts as regular, so a wrong string from QML resets a
    // compact view.
    setDensity(Prefs::fromRawValue<Density>(name).value_or(Density::regular));
}

void KitEnvironment::setReduceMotion(bool on)
{
    if (on == m_reduceMotion)
        return;
    m_reduceMotion = on;
    emit reduceMotionChanged();
}

void KitEnvironment::openMavrix()
{
    if (openWindow) {
        // The action captures a copy of the function, so it keeps working if openWindow is
        // replaced later. With openWindow unset, the existing action stays. The action is in place
        // before showMavrix() runs.
        const auto open = openWindow;
        BackgroundMode::shared().openWindowAction = [open] { open(QStringLiteral("main")); };
    }
    UpdateCenterLink::shared().showMavrix();
}

QVariantMap KitEnvironment::buttonMetrics(const QString &size) const
{
    // The leading :: picks the free function, which this method's name would otherwise hide. Any
    // text but "compact" gives the regular size.
    const ButtonMetrics m = ::buttonMetrics(size == QLatin1String("compact") ? PelkamButtonSize::compact
                                                                            : PelkamButtonSize::regular);
    return {{QStringLiteral("fontSize"), m.fontSize},
            {QStringLiteral("radius"), m.radius},
            {QStringLiteral("padding"), m.padding},
            {QStringLiteral("ringRadius"), m.ringRadius},
            {QStringLiteral("minHeight"), m.minHeight}};
}

namespace QuorvelLook {

QPalette palette(Theme::Appearance a)
{
    using N = Theme::Name;
    const auto c = [a](N n) { return Theme::resolve(n, a); };
    QPalette p;
    // setColor() without a group writes the active, inactive and disabled groups together, so the
    // dimming loop has to come after these lines.
    p.setColor(QPalette::Window, c(N::paper));
    p.setColor(QPalette::WindowText, c(N::ink));
    p.setColor(QPalette::Base, c(N::raised));
    p.setColor(QPalette::AlternateBase, c(N::neutralTint));
    p.setColor(QPalette::Text, c(N::ink));
    p.setColor(QPalette::PlaceholderText, c(N::secondaryText));
    p.setColor(QPalette::Button, c(N::raised));
    p.setColor(QPalette::ButtonText, c(N::accent));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, c(N::accentSolid));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, c(N::accent));
    p.setColor(QPalette::LinkVisited, c(N::accent));
    p.setColor(QPalette::ToolTipBase, c(N::tooltipFill));
    p.setColor(QPalette::ToolTipText, c(N::tooltipText));
    p.setColor(QPalette::Light, c(N::raised));
    p.setColor(QPalette::Midlight, c(N::divider));
    p.setColor(QPalette::Mid, c(N::cardBorder));
    p.setColor(QPalette::Dark, c(N::cardBorder));
    p.setColor(QPalette::Shadow, c(N::ink));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        QColor dimmed = p.color(QPalette::Active, role);
        // Replaces the alpha rather than scaling it: an opaque ink ends at 0.45, and so would one
        // that was already translucent.
        dimmed.setAlphaF(0.45);
        p.setColor(QPalette::Disabled, role, dimmed);
    }
    return p;
}

void apply()
{
    PelkamFont::registerFonts();
    Symbols::registerFont();
    QGuiApplication::setFont(PelkamFont::font(PelkamFont::TextStyle::body, false));
    Theme &theme = Theme::shared();
    QGuiApplication::setPalette(palette(theme.appearance()));
    static bool following = false;
    // Guards the connection, since a second apply() would otherwise add another and set the
    // palette twice per change. With qApp as context, it ends with the application object.
    if (!following) {
        following = true;
        QObject::connect(&theme, &Theme::appearanceChanged, qApp,
                         [] { QGuiApplication::setPalette(palette(Theme::shared().appearance())); });
    }
    applyStyle();
}

void applyStyle()
{
    // Once: after the first Controls import the style is fixed, and Qt
    // complains about every later attempt.
    static bool set = false;
    // exchange() returns the old value and stores true in one step, so the first call goes on and
    // later ones return.
    if (std::exchange(set, true))
        return;
    // The kit draws its own controls; the Basic style has no platform look
    // that would show through.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

} // namespace QuorvelLook

#include "moc_Kit.cpp"
