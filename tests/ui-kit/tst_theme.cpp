// Colour resolution per appearance, and which appearance is in effect for the
// app's stored choice and the desktop's preference.
#include "AppearanceKeeper.h"
#include "Defaults.h"
#include "DesktopAppearance.h"
#include "MacTree.h"
#include "Preferences.h"
#include "Theme.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using A = Theme::Appearance;
using N = Theme::Name;

// Tests how a colour name and an appearance become an opaque RGB value, and how the appearance in
// effect is chosen. The table cases call `Theme::resolve()` and `Theme::effective()` directly and
// touch no shared state. The later cases set the stored preference, the application's choice or
// the desktop's state on shared objects and expect `Theme::shared()` to follow. Those objects
// outlive a single case, so the cases that change them end by going back to the system choice, a
// light desktop without high contrast and no pinned appearance; the cases after them start from
// there.
class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void resolve_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<A>("appearance");
        // Written in lower case as `#rrggbb`, the form `QColor::name()` returns; upper case digits
        // would not compare equal. Qt Test converts the plain literals of the rows to QString.
        QTest::addColumn<QString>("expected");
        // Colours without a high-contrast pair fall back to light / dark.
        QTest::newRow("paper light") << "paper" << A::light << "#f5f7fa";
        QTest::newRow("paper dark") << "paper" << A::dark << "#0c1117";
        // The same value as the light row above: without a pair of its own, high contrast changes
        // nothing for this colour.
        QTest::newRow("paper hc light = light") << "paper" << A::highContrastLight << "#f5f7fa";
        QTest::newRow("paper hc dark = dark") << "paper" << A::highContrastDark << "#0c1117";
        QTest::newRow("raised hc dark = dark") << "raised" << A::highContrastDark << "#131a22";
        // Colours with a pair use it.
        QTest::newRow("secondaryText hc light") << "secondaryText" << A::highContrastLight << "#3a444e";
        QTest::newRow("secondaryText hc dark") << "secondaryText" << A::highContrastDark << "#d5dee8";
        QTest::newRow("accent dark") << "accent" << A::dark << "#5ca8e6";
        QTest::newRow("accent hc dark") << "accent" << A::highContrastDark << "#8fc6f2";
        // Differs from the dark value in the next row, #0b0f14, which shows that the pair is used
        // and not the fallback.
        QTest::newRow("settingsPage hc dark is black") << "settingsPage" << A::highContrastDark << "#000000";
        QTest::newRow("settingsPage dark") << "settingsPage" << A::dark << "#0b0f14";
        QTest::newRow("settingsCard hc light stays white") << "settingsCard" << A::highContrastLight << "#ffffff";
        QTest::newRow("cardBorder hc light") << "cardBorder" << A::highContrastLight << "#7a8794";
        // The same border value as in high contrast light: a pair may hold equal colours.
        QTest::newRow("cardBorder hc dark") << "cardBorder" << A::highContrastDark << "#7a8794";
        // Solid fills do not change between light and dark.
        QTest::newRow("accentSolid light") << "accentSolid" << A::light << "#2569a7";
        QTest::newRow("accentSolid dark") << "accentSolid" << A::dark << "#2569a7";
        // Solid fills ignore light and dark but still have a separate high contrast value.
        QTest::newRow("accentSolid hc dark") << "accentSolid" << A::highContrastDark << "#1b4e7e";
        QTest::newRow("dangerSolidHover hc light") << "dangerSolidHover" << A::highContrastLight << "#a31919";
        QTest::newRow("devAccent dark") << "devAccent" << A::dark << "#34d39a";
        QTest::newRow("badgeText hc dark (last)") << "badgeText" << A::highContrastDark << "#f0f4f8";
        QTest::newRow("tooltipText light") << "tooltipText" << A::light << "#10151b";
    }

    void resolve()
    {
        QFETCH(QString, name);
        QFETCH(A, appearance);
        QFETCH(QString, expected);
        const auto color = Theme::resolve(name, appearance);
        // Looking up by string gives an optional, so the check has to come before the value is
        // used.
        QVERIFY(color.has_value());
        // `name()` leaves the alpha out, so a translucent colour would pass here; the next check
        // covers opacity.
        QCOMPARE(color->name(), expected);
        QCOMPARE(color->alphaF(), 1.0);
        QCOMPARE(*color, color->toRgb()); // plain RGB: equality includes the colour model
    }

    void everyColourIsOpaqueAndNamed()
    {
        // Adding or removing a colour fails here until this number is changed along with it.
        QCOMPARE(Theme::nameCount, 33);
        for (int i = 0; i < Theme::nameCount; ++i) {
            // The cast relies on the enum values running from 0 to `nameCount - 1` without gaps.
            const N n = N(i);
            // There and back again: if two colours shared a string, one of them would come back as
            // the other.
            QCOMPARE(Theme::nameFromString(Theme::nameString(n)), std::optional<N>(n));
            for (A a : {A::light, A::dark, A::highContrastLight, A::highContrastDark})
                QCOMPARE(Theme::resolve(n, a).alpha(), 255);
        }
        // The channels of #2569a7 taken one by one: 0x25 is 37, 0x69 is 105, 0xa7 is 167. Swapped
        // channels would show here.
        QCOMPARE(Theme::resolve(N::accentSolid, A::dark).red(), 37);
        QCOMPARE(Theme::resolve(N::accentSolid, A::dark).green(), 105);
        QCOMPARE(Theme::resolve(N::accentSolid, A::dark).blue(), 167);
    }

    void unknownNames()
    {
        // Differs from the known "paper" only in case, and that is enough to be unknown.
        QVERIFY(!Theme::resolve(QStringLiteral("Paper"), A::light));
        QVERIFY(!Theme::resolve(QString(), A::dark));
        // Views that look a colour up by a wrong name get a loud colour, not a crash.
        QCOMPARE(Theme::shared().named(QStringLiteral("nope")).name(), QStringLiteral("#ff00ff"));
    }

    // Two independent questions: a forced choice replaces only the desktop's light or dark, while
    // high contrast passes through whatever the choice. Light forced on a dark desktop with high
    // contrast therefore gives high contrast light, not plain light.
    void effective_data()
    {
        QTest::addColumn<AppAppearance>("choice");
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<A>("expected");
        QTest::newRow("system light desktop") << AppAppearance::system << false << false << A::light;
        QTest::newRow("system dark desktop") << AppAppearance::system << true << false << A::dark;
        QTest::newRow("light forced on dark desktop") << AppAppearance::light << true << false << A::light;
        QTest::newRow("dark forced on light desktop") << AppAppearance::dark << false << false << A::dark;
        QTest::newRow("system, high contrast dark") << AppAppearance::system << true << true << A::highContrastDark;
        QTest::newRow("light forced, high contrast") << AppAppearance::light << true << true << A::highContrastLight;
        // The desktop is light here, so the dark half of the result can only come from the choice.
        QTest::newRow("dark forced, high contrast") << AppAppearance::dark << false << true << A::highContrastDark;
    }

    void effective()
    {
        QFETCH(AppAppearance, choice);
        QFETCH(bool, desktopDark);
        QFETCH(bool, highContrast);
        QFETCH(A, expected);
        QCOMPARE(Theme::effective(choice, desktopDark, highContrast), expected);
    }

    void portalValues()
    {
        QVERIFY(DesktopAppearance::isDarkScheme(1));
        QVERIFY(!DesktopAppearance::isDarkScheme(0)); // no preference: light
        QVERIFY(!DesktopAppearance::isDarkScheme(2));
        // Of the values tried only 1 counts as dark. An unexpected number ends up as not dark
        // instead of being rejected.
        QVERIFY(!DesktopAppearance::isDarkScheme(7));
        QVERIFY(DesktopAppearance::isHighContrast(1));
        QVERIFY(!DesktopAppearance::isHighContrast(0));
    }

    // The stored choice reaches the shared theme at once; a value the store
    // does not know means "system", which follows the desktop.
    void storedChoiceAppliesAtOnce_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<A>("expected");
        QTest::newRow("dark") << QVariant(QStringLiteral("dark")) << false << A::dark;
        QTest::newRow("light on dark desktop") << QVariant(QStringLiteral("light")) << true << A::light;
        QTest::newRow("system") << QVariant(QStringLiteral("system")) << true << A::dark;
        // The desktop is light on purpose of the check: a reader that ignored case would answer
        // dark, the fallback to system answers light.
        QTest::newRow("wrong case = system") << QVariant(QStringLiteral("Dark")) << false << A::light;
        // Here the desktop is dark, which tells the fallback to system apart from a fallback to
        // light.
        QTest::newRow("unknown = system") << QVariant(QStringLiteral("sepia")) << true << A::dark;
        QTest::newRow("not a string = system") << QVariant(qint64(1)) << false << A::light;
        // An invalid QVariant stands for a preference that has not been stored.
        QTest::newRow("missing = system") << QVariant() << true << A::dark;
    }

    void storedChoiceAppliesAtOnce()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, desktopDark);
        QFETCH(A, expected);

        // The order matters. The tree is active before the shared store is reset, and the desktop
        // state and the preference are in place before the keeper starts, so that `start()` meets
        // the state of this row and nothing left from the row before.
        MacTree tree;
        tree.activate();
        Defaults::resetShared();
        AppearanceKeeper::resetForTesting();
        DesktopAppearance::shared().set(desktopDark, false);
        Defaults::shared().setValue(PrefKey::appearance, stored);

        AppearanceKeeper::start();
        // Compared without running the event loop: a value already stored has to be applied by
        // `start()` itself, not by a later change notice.
        QCOMPARE(Theme::shared().appearance(), expected);

        // A later change of the setting re-colours without anything else.
        QSignalSpy spy(&Theme::shared(), &Theme::appearanceChanged);
        // The opposite of the first result, stored as a forced choice, so the desktop no longer
        // has a say. In the "system" row the dark desktop gave dark, so "light" is stored and
        // light is expected.
        const A other = expected == A::dark ? A::light : A::dark;
        Defaults::shared().setValue(PrefKey::appearance, other == A::dark ? QStringLiteral("dark") : QStringLiteral("light"));
        // Waits with the event loop running, since the notice of a changed setting may arrive
        // later.
        QTRY_COMPARE(Theme::shared().appearance(), other);
        // One change of the setting may re-colour only once; a second signal would mean a needless
        // repaint of all bound views.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(Theme::shared().paper(), Theme::resolve(N::paper, other));

        // Puts the shared objects back for the following cases. The store is reset while the tree
        // still exists, as the tree goes out of scope only after the last line.
        AppearanceKeeper::resetForTesting();
        ApplicationAppearance::shared().apply(AppAppearance::system);
        DesktopAppearance::shared().set(false, false);
        Defaults::resetShared();
    }

    void desktopChangeFollowsUnderSystem()
    {
        ApplicationAppearance::shared().apply(AppAppearance::system);
        DesktopAppearance::shared().set(false, false);
        QCOMPARE(Theme::shared().appearance(), A::light);
        QSignalSpy spy(&Theme::shared(), &Theme::appearanceChanged);
        // Dark and high contrast arrive in one call, so the theme goes straight from light to high
        // contrast dark; the count below allows no step in between.
        DesktopAppearance::shared().set(true, true);
        QCOMPARE(Theme::shared().appearance(), A::highContrastDark);
        QCOMPARE(Theme::shared().settingsPage(), QColor(0, 0, 0));
        QCOMPARE(spy.count(), 1);
        // A forced appearance ignores the desktop's light/dark.
        ApplicationAppearance::shared().apply(AppAppearance::light);
        // High contrast is still on from the desktop, so forcing light changes only the other half
        // of the appearance.
        QCOMPARE(Theme::shared().appearance(), A::highContrastLight);
        ApplicationAppearance::shared().apply(AppAppearance::system);
        DesktopAppearance::shared().set(false, false);
    }

    void pinning()
    {
        Theme::shared().pinAppearance(A::dark);
        DesktopAppearance::shared().set(false, false);
        // The desktop has just been set to light; a pinned appearance takes no notice of it.
        QCOMPARE(Theme::shared().appearance(), A::dark);
        QVERIFY(Theme::shared().isDark());
        // Releasing the pin has to work out the appearance afresh at once. Light is the answer
        // because the earlier cases left the choice at system and the desktop is light.
        Theme::shared().pinAppearance(std::nullopt);
        QCOMPARE(Theme::shared().appearance(), A::light);
    }
};

} // namespace

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
