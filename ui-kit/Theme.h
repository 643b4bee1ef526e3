#pragma once

#include "AppearanceKeeper.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

// The one palette of the app: 33 named colours, each with a light and a dark
// value and, for some, a high-contrast pair. Views take every colour from here
// by name. resolve() is the pure rule; the shared instance exposes the colours
// for the appearance in effect (the app's requested appearance, else the
// desktop's) and notifies when that changes, so views never need rebuilding.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor paper READ paper NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor raised READ raised NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor ink READ ink NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor accent READ accent NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor accentSolid READ accentSolid NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor accentSolidHover READ accentSolidHover NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor accentTint READ accentTint NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor devTint READ devTint NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor devAccent READ devAccent NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor successText READ successText NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor successTint READ successTint NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor hintText READ hintText NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor hintTint READ hintTint NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor danger READ danger NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor dangerSolid READ dangerSolid NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor dangerSolidHover READ dangerSolidHover NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor dangerTint READ dangerTint NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor tooltipFill READ tooltipFill NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor tooltipLine READ tooltipLine NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor tooltipText READ tooltipText NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor selectionFill READ selectionFill NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor selectionLine READ selectionLine NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor settingsPage READ settingsPage NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor settingsBar READ settingsBar NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor settingsCard READ settingsCard NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor cardBorder READ cardBorder NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor divider READ divider NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor neutralTint READ neutralTint NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor badgeFill READ badgeFill NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor badgeMutedFill READ badgeMutedFill NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor badgeMutedText READ badgeMutedText NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor badgeText READ badgeText NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(Appearance appearance READ appearance NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(bool isDark READ isDark NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(bool isHighContrast READ isHighContrast NOTIFY appearanceChanged FINAL)

public:
    // The appearance a colour is drawn for.
    enum class Appearance { light, dark, highContrastLight, highContrastDark };
    Q_ENUM(Appearance)

    enum class Name {
        paper,
        raised,
        ink,
        secondaryText,
        accent,
        accentSolid,
        accentSolidHover,
        accentTint,
        devTint,
        devAccent,
        successText,
        successTint,
        hintText,
        hintTint,
        danger,
        dangerSolid,
        dangerSolidHover,
        dangerTint,
        tooltipFill,
        tooltipLine,
        tooltipText,
        selectionFill,
        selectionLine,
        settingsPage,
        settingsBar,
        settingsCard,
        cardBorder,
        divider,
        neutralTint,
        badgeFill,
        badgeMutedFill,
        badgeMutedText,
        badgeText
    };
    Q_ENUM(Name)

    static constexpr int nameCount = 33;

    // The colour `name` draws with in `appearance`: high-contrast appearances
    // use the high-contrast pair where the colour has one, else the plain
    // light or dark value. Always opaque sRGB.
    static QColor resolve(Name name, Appearance appearance);
    // By the colour's name as written in the views; nullopt for an unknown name.
    static std::optional<QColor> resolve(const QString &name, Appearance appearance);
    static std::optional<Name> nameFromString(const QString &name);
    static QString nameString(Name name);

    // The appearance in effect for the app's choice and the desktop's
    // preference: light and dark force one, system follows the desktop; high
    // contrast comes from the desktop either way.
    static Appearance effective(AppAppearance choice, bool desktopDark, bool highContrast);

    static Theme &shared();
    static Theme *create(QQmlEngine *, QJSEngine *);

    Appearance appearance() const { return m_appearance; }
    bool isDark() const { return m_appearance == Appearance::dark || m_appearance == Appearance::highContrastDark; }
    bool isHighContrast() const { return m_appearance == Appearance::highContrastLight || m_appearance == Appearance::highContrastDark; }

    QColor color(Name name) const { return resolve(name, m_appearance); }
    // For views that pick a colour by a name held in data (e.g. a tone).
    Q_INVOKABLE QColor named(const QString &name) const;

    // Pins the appearance regardless of choice and desktop (offscreen renders,
    // tests); nullopt returns to following them.
    void pinAppearance(std::optional<Appearance> appearance);

    QColor paper() const { return color(Name::paper); }
    QColor raised() const { return color(Name::raised); }
    QColor ink() const { return color(Name::ink); }
    QColor secondaryText() const { return color(Name::secondaryText); }
    QColor accent() const { return color(Name::accent); }
    QColor accentSolid() const { return color(Name::accentSolid); }
    QColor accentSolidHover() const { return color(Name::accentSolidHover); }
    QColor accentTint() const { return color(Name::accentTint); }
    QColor devTint() const { return color(Name::devTint); }
    QColor devAccent() const { return color(Name::devAccent); }
    QColor successText() const { return color(Name::successText); }
    QColor successTint() const { return color(Name::successTint); }
    QColor hintText() const { return color(Name::hintText); }
    QColor hintTint() const { return color(Name::hintTint); }
    QColor danger() const { return color(Name::danger); }
    QColor dangerSolid() const { return color(Name::dangerSolid); }
    QColor dangerSolidHover() const { return color(Name::dangerSolidHover); }
    QColor dangerTint() const { return color(Name::dangerTint); }
    QColor tooltipFill() const { return color(Name::tooltipFill); }
    QColor tooltipLine() const { return color(Name::tooltipLine); }
    QColor tooltipText() const { return color(Name::tooltipText); }
    QColor selectionFill() const { return color(Name::selectionFill); }
    QColor selectionLine() const { return color(Name::selectionLine); }
    QColor settingsPage() const { return color(Name::settingsPage); }
    QColor settingsBar() const { return color(Name::settingsBar); }
    QColor settingsCard() const { return color(Name::settingsCard); }
    QColor cardBorder() const { return color(Name::cardBorder); }
    QColor divider() const { return color(Name::divider); }
    QColor neutralTint() const { return color(Name::neutralTint); }
    QColor badgeFill() const { return color(Name::badgeFill); }
    QColor badgeMutedFill() const { return color(Name::badgeMutedFill); }
    QColor badgeMutedText() const { return color(Name::badgeMutedText); }
    QColor badgeText() const { return color(Name::badgeText); }

signals:
    void appearanceChanged();

private:
    Theme();
    void update();

    std::optional<Appearance> m_pinned;
    Appearance m_appearance = Appearance::light;
};
