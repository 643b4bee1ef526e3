/*
 * Turns a colour name and an appearance into an opaque colour, and keeps the shared instance on
 * the appearance in effect. The static functions are pure lookups in one constant table, indexed
 * by the numeric value of the name. The instance adds state: a change of the desktop, of the app's
 * choice or of the pin runs update(), which works out the appearance afresh and signals only a
 * real change. Colours are not cached, so after the signal each getter reads the table with the
 * new appearance.
 */
#include "Theme.h"

#include "DesktopAppearance.h"

#include <QJSEngine>
#include <QMetaEnum>
#include <QQmlEngine>

#include <array>

namespace {

// One row of the palette. The row's position is its only link to a name, so a colour added to or
// moved in the enum needs the same change here.
struct Entry
{
    // Colours are packed as 0xRRGGBB, with no alpha byte.
    quint32 light;
    quint32 dark;
    // A flag instead of a zero test, because black is a real value: settingsPage uses 0x000000 in
    // high-contrast dark. When false, the two fields after it are ignored.
    bool hasHighContrast;
    quint32 highContrastLight;
    quint32 highContrastDark;
};

// Declaration order of Theme::Name.
constexpr std::array<Entry, Theme::nameCount> kPalette = {{
    {0xF5F7FA, 0x0C1117, false, 0, 0}, // paper
    {0xFFFFFF, 0x131A22, false, 0, 0}, // raised
    {0x10151B, 0xEDF1F5, false, 0, 0}, // ink
    {0x56626F, 0xB3BFCC, true, 0x3A444E, 0xD5DEE8}, // secondaryText
    {0x1B4E7E, 0x5CA8E6, true, 0x123A5E, 0x8FC6F2}, // accent
    {0x2569A7, 0x2569A7, true, 0x1B4E7E, 0x1B4E7E}, // accentSolid
    {0x276EAF, 0x276EAF, true, 0x1F5A8F, 0x1F5A8F}, // accentSolidHover
    {0xE4EEF7, 0x1D2E3D, false, 0, 0}, // accentTint
    {0xE3F5EE, 0x11271F, false, 0, 0}, // devTint
    {0x0E8F6A, 0x34D39A, true, 0x096B4F, 0x6EE7B7}, // devAccent
    {0x1B5E20, 0x81C784, true, 0x0F3D13, 0xA5D6A7}, // successText
    {0xE8F3E9, 0x1A2B1E, false, 0, 0}, // successTint
    {0x9A5B00, 0xFFCA28, true, 0x6E3F00, 0xFFDB6E}, // hintText
    {0xFEF7EB, 0x343323, false, 0, 0}, // hintTint
    {0xB71C1C, 0xFF8A80, true, 0x8E1515, 0xFFB4AB}, // danger
    {0xC62828, 0xC62828, true, 0x8E1515, 0x8E1515}, // dangerSolid
    {0xD32F2F, 0xD32F2F, true, 0xA31919, 0xA31919}, // dangerSolidHover
    {0xFCECEC, 0x3A1E1F, false, 0, 0}, // dangerTint
    {0xFFFFFF, 0x1E2731, false, 0, 0}, // tooltipFill
    {0xA3AEBA, 0x5A6A7D, true, 0x6E7A87, 0x8C99A8}, // tooltipLine
    {0x10151B, 0xEDF1F5, false, 0, 0}, // tooltipText
    {0xE4EEF7, 0x1D2E3D, false, 0, 0}, // selectionFill
    {0x2569A7, 0x5CA8E6, true, 0x1B4E7E, 0x8FC6F2}, // selectionLine
    {0xE8ECF1, 0x0B0F14, true, 0xDCE2E9, 0x000000}, // settingsPage
    {0xF3F5F8, 0x151C24, false, 0, 0}, // settingsBar
    {0xFFFFFF, 0x1C2530, true, 0xFFFFFF, 0x243040}, // settingsCard
    {0xC5CDD6, 0x33414F, true, 0x7A8794, 0x7A8794}, // cardBorder
    {0xE3E8EE, 0x232D39, true, 0xA7B1BC, 0x4A5663}, // divider
    {0xEEF1F4, 0x222B35, false, 0, 0}, // neutralTint
    {0xD5DCE4, 0x3A4757, true, 0xC3CCD6, 0x4A596B}, // badgeFill
    {0xF0F2F5, 0x222C37, true, 0xE3E7EC, 0x2C3744}, // badgeMutedFill
    {0x5C6873, 0x9AA7B4, true, 0x3A444E, 0xC7D1DB}, // badgeMutedText
    {0x3A444E, 0xD5DEE8, true, 0x1F262D, 0xF0F4F8}, // badgeText
}};

// Takes the bytes apart from the top: 0x2569A7 gives red 37, green 105, blue 167, and alpha is
// fixed at 255.
QColor fromPacked(quint32 v)
{
    return QColor::fromRgb(int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255), 255);
}

} // namespace

QColor Theme::resolve(Name name, Appearance appearance)
{
    const auto index = std::size_t(name);
    // A negative value cast to size_t becomes huge, so this one test covers both ends of the
    // range. The result is then opaque black.
    if (index >= kPalette.size())
        return fromPacked(0);
    const Entry &e = kPalette[index];
    switch (appearance) {
    case Appearance::highContrastLight:
        return fromPacked(e.hasHighContrast ? e.highContrastLight : e.light);
    case Appearance::highContrastDark:
        return fromPacked(e.hasHighContrast ? e.highContrastDark : e.dark);
    case Appearance::dark:
        return fromPacked(e.dark);
    // Leaves the switch for the plain light value, which also serves a value outside the enum.
    case Appearance::light:
        break;
    }
    return fromPacked(e.light);
}

std::optional<Theme::Name> Theme::nameFromString(const QString &name)
{
    bool ok = false;
    // Success is read from ok, not from the number. The match is case-sensitive, so "paper" gives
    // 0 and "Paper" gives nullopt.
    const int v = QMetaEnum::fromType<Name>().keyToValue(name.toLatin1().constData(), &ok);
    if (!ok)
        return std::nullopt;
    return Name(v);
}

QString Theme::nameString(Name name)
{
    // valueToKey returns null for a value without a key, which makes the result an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<Name>().valueToKey(int(name)));
}

std::optional<QColor> Theme::resolve(const QString &name, Appearance appearance)
{
    const auto n = nameFromString(name);
    if (!n)
        return std::nullopt;
    return resolve(*n, appearance);
}

Theme::Appearance Theme::effective(AppAppearance choice, bool desktopDark, bool highContrast)
{
    // The desktop's preference stands unless the choice is light or dark.
    bool dark = desktopDark;
    if (choice == AppAppearance::light)
        dark = false;
    else if (choice == AppAppearance::dark)
        dark = true;
    // Contrast is an accessibility setting of the desktop; the app's choice
    // only picks light or dark.
    if (highContrast)
        return dark ? Appearance::highContrastDark : Appearance::highContrastLight;
    return dark ? Appearance::dark : Appearance::light;
}

Theme &Theme::shared()
{
    static Theme *instance = new Theme;
    return *instance;
}

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    Theme *t = &shared();
    // The engine would otherwise delete the singleton at its own end and leave shared() with a
    // dangling reference.
    QJSEngine::setObjectOwnership(t, QJSEngine::CppOwnership);
    return t;
}

Theme::Theme()
{
    connect(&DesktopAppearance::shared(), &DesktopAppearance::changed, this, &Theme::update);
    connect(&ApplicationAppearance::shared(), &ApplicationAppearance::requestedChanged, this, &Theme::update);
    // Connecting alone brings no signal for the current state, so it is read once here.
    update();
}

QColor Theme::named(const QString &name) const
{
    // An unknown name draws in magenta, which makes a misspelling visible.
    return resolve(name, m_appearance).value_or(fromPacked(0xFF00FF));
}

void Theme::pinAppearance(std::optional<Appearance> appearance)
{
    m_pinned = appearance;
    update();
}

void Theme::update()
{
    const DesktopAppearance &desktop = DesktopAppearance::shared();
    // The pin wins over everything. Without one, choice system on a dark desktop with high
    // contrast gives highContrastDark.
    const Appearance next = m_pinned.value_or(effective(ApplicationAppearance::shared().requested(), desktop.prefersDark(), desktop.highContrast()));
    if (next == m_appearance)
        return;
    // Stored before the signal, since bindings read their colours again while it is being
    // delivered.
    m_appearance = next;
    emit appearanceChanged();
}

#include "moc_Theme.cpp"
