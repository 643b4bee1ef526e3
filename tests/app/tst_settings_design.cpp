// The design page of the settings: what it shows for every stored value
// (also values of the wrong type or outside the choices, which stay stored),
// what its choices write to the saved property list, the example notice at
// the chosen place, the glow preview that steps the settings window aside
// and brings it back, and the page rendered in every look into
// render/settings-design-<state>-<look>.png.
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "app/LaptopScreen.h"
#include "AppShell.h"
#include "BackgroundMode.h"
#include "Clock.h"
#include "DashboardModel.h"
#include "Defaults.h"
#include "FloatingNotice.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "MacTree.h"
#include "MotionClock.h"
#include "Preferences.h"
#include "RewardCenter.h"
#include "SettingsNavigator.h"
#include "SettingsPageModel.h"
#include "SettingsSelection.h"
#include "Theme.h"
#include "WindowOrder.h"

#include <QAccessible>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace tst_settings_design {

// Runs the design page first as a bare model and then inside the real settings window, and checks
// both against the stored settings. Small helpers turn page rows and stored values into short
// strings, so one expected text per table row covers choices, switches and odd values alike. The
// later tests build an AppShell, find controls by class name and label, and click them. Store,
// navigator, notice, reward, theme and motion clock are shared by the whole process: init clears
// the first four before every data row, while clock and theme are set and released by the tests
// and cleanupTestCase.
const QStringList kKeys{"appearance", "windowMode", "noticePosition", "showsTooltips", "rewardAnimation"};

// Searches all sections and keeps the page order. One key can own several rows, as windowMode does
// with one row per choice, and a key without a row gives an empty list.
QList<QVariantMap> rowsWithKey(const SettingsPageModel &page, const QString &key)
{
    QList<QVariantMap> out;
    for (const QVariant &section : page.sections())
        for (const QVariant &row : section.toMap().value(QStringLiteral("rows")).toList())
            if (row.toMap().value(QStringLiteral("key")).toString() == key)
                out << row.toMap();
    return out;
}

// An invalid value converts to false, so a missing entry reads as "aus".
QString onOff(const QVariant &v) { return v.toBool() ? QStringLiteral("an") : QStringLiteral("aus"); }

// What the page shows for one key, in words.
QString shownState(const SettingsPageModel &page, const QString &key)
{
    const QList<QVariantMap> rows = rowsWithKey(page, key);
    // Text that no table row expects, so a missing row fails with a readable message and first()
    // is not called on an empty list.
    if (rows.isEmpty())
        return QStringLiteral("no row");
    const QVariantMap &first = rows.first();
    // The choices are separate rows here, so the marked ones are joined. No mark gives an empty
    // text and two marks give something like "compact,dynamic"; neither equals the single name a
    // test expects.
    if (key == QLatin1String("windowMode")) {
        QStringList marked;
        for (const QVariantMap &r : rows)
            if (r.value(QStringLiteral("selected")).toBool())
                marked << r.value(QStringLiteral("choice")).toString();
        return marked.join(QLatin1Char(','));
    }
    if (key == QLatin1String("noticePosition"))
        return first.value(QStringLiteral("value")).toString() + QStringLiteral(" | ")
             + first.value(QStringLiteral("caption")).toString();
    // The switch and the preview button are read together because the button's enabled state has
    // to follow the switch. Without a previewGlow row, value(0) is an empty map and the second
    // half reads "aus".
    if (key == QLatin1String("rewardAnimation"))
        return onOff(first.value(QStringLiteral("value"))) + QStringLiteral(", Vorschau ")
             + onOff(rowsWithKey(page, QStringLiteral("previewGlow")).value(0).value(QStringLiteral("enabled")));
    // Switch rows become "an" or "aus"; the rows left over, such as appearance, give their raw
    // value, for example "dark".
    if (first.value(QStringLiteral("kind")).toString() == QLatin1String("switch"))
        return onOff(first.value(QStringLiteral("value")));
    return first.value(QStringLiteral("value")).toString();
}

// The value as the saved file holds it, read by a store of its own.
QVariant saved(const QString &key) { return Defaults(Defaults::shared().file()).value(key); }

// Puts the type name in front, so values that look alike stay apart: the Boolean gives "bool
// false", the text gives "QString false". A list has no text form, so only its type is compared.
QString describe(const QVariant &v)
{
    return v.isValid() ? QStringLiteral("%1 %2").arg(QLatin1String(v.typeName()), v.toString()) : QStringLiteral("absent");
}

// Shown items of the window whose class name starts with `type`.
QList<QQuickItem *> itemsOfType(QQuickWindow *window, const char *type)
{
    QList<QQuickItem *> out;
    // A std::function, since the lambda has to call itself. An invisible item ends its branch, but
    // an item merely scrolled out of view still counts as visible and is found.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        // Only the start is compared, because the QML engine appends a generated suffix to the
        // class names of types written in QML.
        if (QLatin1String(item->metaObject()->className()).startsWith(QLatin1String(type)))
            out << item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(window->contentItem());
    return out;
}

// Controls carry their label as either text or title, and an item without the property yields an
// empty string. The first match in tree order wins; nullptr means not there yet, which lets
// callers poll with QTRY_VERIFY.
QQuickItem *itemWithText(QQuickWindow *window, const char *type, const QString &text)
{
    for (QQuickItem *item : itemsOfType(window, type))
        if (item->property("text").toString() == text || item->property("title").toString() == text)
            return item;
    return nullptr;
}

// Presses the centre of the item in window coordinates. The event goes to whatever lies at that
// point, so the item must be scrolled into view first.
void click(QQuickWindow *window, QQuickItem *item)
{
    QTest::mouseClick(window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// Follows the window's view property to its selection object. The view must already be set, as the
// chain does not check for null.
SettingsSelection *selectionOf(QQuickWindow *window)
{
    return window->property("view").value<QQuickItem *>()->property("selection").value<SettingsSelection *>();
}

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name.
class TestSettingsDesign : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; init does not renew anything set here.
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        Defaults::resetShared();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        DashboardModel::shared().setStartsWork(false);
    }
    void cleanupTestCase()
    {
        // render leaves the look of its last row pinned, so the pin is released here at the
        // latest.
        Theme::shared().pinAppearance(std::nullopt);
        MotionClock::set(nullptr);
    }
    void init()
    {
        // init runs before each data row, not just each function, so even a row that stopped
        // halfway leaves no stored value to the next one.
        for (const QString &key : kKeys)
            Defaults::shared().remove(key);
        Defaults::shared().remove(QStringLiteral("settingsRequestedTab"));
        SettingsNavigator::shared().setContextTab(std::nullopt);
        // actions takes a pending hide as proof that a notice was shown, so a notice left from an
        // earlier row would fail the rows that expect none.
        FloatingNotice::hide();
        // glowPreview expects no reward at all while the glow is switched off, so an earlier one
        // must not linger.
        RewardCenter::shared().setCurrent(std::nullopt);
    }

    // Each stored value as the page shows it; it stays stored as it was.
    void shownStates_data()
    {
        // An empty QVariant stands for nothing stored, and the last column is the text built by
        // shownState.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        // The default place, expected for a missing, an unknown and a numeric value alike.
        const QString topCenter = QStringLiteral("topCenter | Oben mittig · Vorgabe");
        QTest::newRow("look missing") << "appearance" << QVariant() << "system";
        QTest::newRow("look dark") << "appearance" << QVariant("dark") << "dark";
        // The comparison with the choices is case-sensitive: "Dark" is not "dark" and falls back
        // to the default.
        QTest::newRow("look capital") << "appearance" << QVariant("Dark") << "system";
        // A number is not taken as an index into the choices.
        QTest::newRow("look number") << "appearance" << QVariant(qint64(2)) << "system";
        QTest::newRow("look bool") << "appearance" << QVariant(true) << "system";
        QTest::newRow("mode missing") << "windowMode" << QVariant() << "comfortable";
        QTest::newRow("mode compact") << "windowMode" << QVariant("compact") << "compact";
        QTest::newRow("mode dynamic") << "windowMode" << QVariant("dynamic") << "dynamic";
        QTest::newRow("mode five") << "windowMode" << QVariant(qint64(5)) << "comfortable";
        QTest::newRow("mode empty") << "windowMode" << QVariant("") << "comfortable";
        // A list is not unwrapped, even when its only entry is a valid choice.
        QTest::newRow("mode list") << "windowMode" << QVariant(QVariantList{"compact"}) << "comfortable";
        QTest::newRow("place missing") << "noticePosition" << QVariant() << topCenter;
        QTest::newRow("place top right") << "noticePosition" << QVariant("topRight")
                                         << "topRight | Oben rechts · wie die Mitteilungen von macOS";
        QTest::newRow("place bottom left") << "noticePosition" << QVariant("bottomLeft") << "bottomLeft | Unten links";
        QTest::newRow("place unknown") << "noticePosition" << QVariant("middle") << topCenter;
        QTest::newRow("place number") << "noticePosition" << QVariant(qint64(3)) << topCenter;
        QTest::newRow("tips missing") << "showsTooltips" << QVariant() << "an";
        QTest::newRow("tips off") << "showsTooltips" << QVariant(false) << "aus";
        // This row and the next prove that the type is checked: a plain toBool() would turn both
        // the text "false" and the number 0 into false, yet the switch has to show its default,
        // on.
        QTest::newRow("tips text") << "showsTooltips" << QVariant("false") << "an";
        QTest::newRow("tips number") << "showsTooltips" << QVariant(qint64(0)) << "an";
        QTest::newRow("glow missing") << "rewardAnimation" << QVariant() << "an, Vorschau an";
        QTest::newRow("glow off") << "rewardAnimation" << QVariant(false) << "aus, Vorschau aus";
        QTest::newRow("glow text") << "rewardAnimation" << QVariant("nein") << "an, Vorschau an";
    }
    void shownStates()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        // Stored before the page model is built, so the model meets the odd value from the start.
        Defaults::shared().setValue(key, stored);
        SettingsPageModel page;
        page.setTabName(QStringLiteral("design"));
        QCOMPARE(shownState(page, key), shown);
        // Showing a fallback must not write it back: "Dark" appears as "system", while the file
        // still holds the text "Dark". The expected value passes through normalized so that both
        // sides are compared in the same form.
        QCOMPARE(describe(saved(key)), describe(Defaults::normalized(stored)));
    }

    // A choice writes its raw value as text, a switch a Boolean; other keys,
    // values that are no choice and the choice already stored write nothing.
    // The example notice shows when the place changes on the design page.
    void actions_data()
    {
        // An action is a line of words split at spaces: "choose key value", "switch key true" or
        // "trigger name". Keys and values therefore must not contain spaces.
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QVariantMap>("before");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariantMap>("after");
        QTest::addColumn<int>("writes");
        QTest::addColumn<bool>("notice");
        const QString d = QStringLiteral("design");
        QTest::newRow("mode five to compact") << d << QVariantMap{{"windowMode", qint64(5)}}
                                              << "choose windowMode compact" << QVariantMap{{"windowMode", "compact"}}
                                              << 1 << false;
        // Choosing a look must not tidy up the odd window mode along the way: the one write
        // belongs to appearance.
        QTest::newRow("mode five stays on other choice")
            << d << QVariantMap{{"windowMode", qint64(5)}} << "choose appearance dark"
            << QVariantMap{{"windowMode", qint64(5)}, {"appearance", "dark"}} << 1 << false;
        // "Kompakt" is the title on screen and "compact" the raw value; only the raw value is
        // accepted.
        QTest::newRow("mode title is no choice") << d << QVariantMap{{"windowMode", "huge"}}
                                                 << "choose windowMode Kompakt" << QVariantMap{{"windowMode", "huge"}}
                                                 << 0 << false;
        QTest::newRow("mode chosen again") << d << QVariantMap{{"windowMode", "compact"}}
                                           << "choose windowMode compact" << QVariantMap{{"windowMode", "compact"}}
                                           << 0 << false;
        // The page already shows "comfortable" for "huge", but the stored text differs, so
        // choosing it still writes once.
        QTest::newRow("mode unknown to default") << d << QVariantMap{{"windowMode", "huge"}}
                                                 << "choose windowMode comfortable"
                                                 << QVariantMap{{"windowMode", "comfortable"}} << 1 << false;
        QTest::newRow("look number to system") << d << QVariantMap{{"appearance", qint64(2)}}
                                               << "choose appearance system" << QVariantMap{{"appearance", "system"}}
                                               << 1 << false;
        QTest::newRow("place moves") << d << QVariantMap{} << "choose noticePosition topRight"
                                     << QVariantMap{{"noticePosition", "topRight"}} << 1 << true;
        QTest::newRow("place same field") << d << QVariantMap{{"noticePosition", "topRight"}}
                                          << "choose noticePosition topRight"
                                          << QVariantMap{{"noticePosition", "topRight"}} << 0 << false;
        // The stored text is replaced, which is one write, but the shown place was topCenter
        // before and after, so no example appears.
        QTest::newRow("place unknown to shown default")
            << d << QVariantMap{{"noticePosition", "middle"}} << "choose noticePosition topCenter"
            << QVariantMap{{"noticePosition", "topCenter"}} << 1 << false;
        // The number 3 is shown as topCenter, so bottomRight is a real move: one write and the
        // example.
        QTest::newRow("place number to bottom") << d << QVariantMap{{"noticePosition", qint64(3)}}
                                                << "choose noticePosition bottomRight"
                                                << QVariantMap{{"noticePosition", "bottomRight"}} << 1 << true;
        // The choice is stored from any tab name, but the example is tied to the design page.
        QTest::newRow("place on another page") << "general" << QVariantMap{} << "choose noticePosition bottomLeft"
                                               << QVariantMap{{"noticePosition", "bottomLeft"}} << 1 << false;
        // Asking for the example writes nothing and needs no change of place.
        QTest::newRow("example at unchanged place") << d << QVariantMap{{"noticePosition", "bottomLeft"}}
                                                    << "trigger showExample"
                                                    << QVariantMap{{"noticePosition", "bottomLeft"}} << 0 << true;
        // The text "nein" counts as on, so switching off is a change and leaves a real Boolean
        // behind.
        QTest::newRow("tips text switched off") << d << QVariantMap{{"showsTooltips", "nein"}}
                                                << "switch showsTooltips false"
                                                << QVariantMap{{"showsTooltips", false}} << 1 << false;
        QTest::newRow("glow off") << d << QVariantMap{} << "switch rewardAnimation false"
                                  << QVariantMap{{"rewardAnimation", false}} << 1 << false;
        // The number 0 is replaced by the Boolean true; the stored type changes along with the
        // value.
        QTest::newRow("glow number on") << d << QVariantMap{{"rewardAnimation", qint64(0)}}
                                        << "switch rewardAnimation true" << QVariantMap{{"rewardAnimation", true}} << 1
                                        << false;
    }
    void actions()
    {
        QFETCH(QString, tab);
        QFETCH(QVariantMap, before);
        QFETCH(QString, action);
        QFETCH(QVariantMap, after);
        QFETCH(int, writes);
        QFETCH(bool, notice);
        Defaults &d = Defaults::shared();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            d.setValue(it.key(), it.value());
        SettingsPageModel page;
        page.setTabName(tab);
        // Created after the starting values are stored, so that those writes are not counted.
        QSignalSpy changes(&d, &Defaults::changed);

        const QStringList words = action.split(QLatin1Char(' '));
        // Any verb other than "choose" and "switch" is handled as a trigger, and any switch word
        // other than "true" means off.
        if (words[0] == QLatin1String("choose"))
            page.choose(words[1], words[2]);
        else if (words[0] == QLatin1String("switch"))
            page.setSwitch(words[1], words[2] == QLatin1String("true"));
        else
            page.trigger(words[1]);

        // The spy hears the whole store, so an extra write to an unrelated key would raise the
        // count as well.
        QCOMPARE(changes.size(), writes);
        // Every key is compared, not just the one acted on. A key not listed in "after" is
        // expected to be absent, so each row must list all values that should remain.
        for (const QString &key : kKeys)
            QCOMPARE(describe(saved(key)), describe(Defaults::normalized(after.value(key))));
        QCOMPARE(FloatingNotice::hasPendingHide(), notice);
        if (notice)
            QCOMPARE(FloatingNotice::model().title(), QStringLiteral("So sieht eine Meldung aus"));
    }

    // The example appears at the place just chosen, in that corner of the
    // screen; "Beispiel zeigen" shows it again where it is.
    void exampleAtTheChosenPlace()
    {
        SettingsPageModel page;
        page.setTabName(QStringLiteral("design"));
        // The geometry without menu bar and Dock, as reported by the platform.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        page.choose(QStringLiteral("noticePosition"), QStringLiteral("bottomLeft"));
        QVERIFY(FloatingNotice::panel());
        QRect at = FloatingNotice::panel()->geometry();
        // Screen y grows downwards, so bottom left means a smaller x and a larger y than the
        // centre. On an area of 1000 by 800 from the origin, the notice must centre left of 499
        // and below 399.
        QVERIFY2(at.center().x() < screen.center().x() && at.center().y() > screen.center().y(),
                 qPrintable(QStringLiteral("%1,%2").arg(at.center().x()).arg(at.center().y())));
        page.choose(QStringLiteral("noticePosition"), QStringLiteral("topRight"));
        at = FloatingNotice::panel()->geometry();
        QVERIFY(at.center().x() > screen.center().x() && at.center().y() < screen.center().y());
        // Hidden first, so the pending hide checked below can only come from showExample.
        FloatingNotice::hide();
        page.trigger(QStringLiteral("showExample"));
        QVERIFY(FloatingNotice::hasPendingHide());
        // "at" still holds the top right geometry, so the repeated example must land on exactly
        // the same rectangle.
        QCOMPARE(FloatingNotice::panel()->geometry(), at);
    }

    // The preview steps the key window aside, brings the main window with
    // the glow of a 2.48 GB cleanup, and returns the window after 3.8 s of
    // the page's clock, also when the page has gone meanwhile.
    void glowPreview_data()
    {
        // "focus" says what holds the keyboard when the preview starts: an ordinary window, a tool
        // panel or nothing. "reward" says whether the glow is expected.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QVariant>("glow");
        QTest::addColumn<bool>("reward");
        QTest::newRow("window, glow on") << "window" << QVariant() << true;
        // The text "aus" is not a Boolean, so the glow keeps its default, on.
        QTest::newRow("window, glow text") << "window" << QVariant("aus") << true;
        QTest::newRow("window, glow off") << "window" << QVariant(false) << false;
        QTest::newRow("no window") << "none" << QVariant() << true;
        // A notice with a button holds the keyboard; it is no window to step aside.
        QTest::newRow("panel") << "panel" << QVariant() << true;
    }
    void glowPreview()
    {
        QFETCH(QString, focus);
        QFETCH(QVariant, glow);
        QFETCH(bool, reward);
        Defaults::shared().setValue(QStringLiteral("rewardAnimation"), glow);
        // Time passes only through advanceMs. The clock is declared before the page that refers to
        // it and must outlive it, because the return is still due after the page is gone.
        ManualClock clock;
        QQuickWindow window;
        window.resize(200, 100);
        // The flags make the window a tool panel and are set before it is first shown.
        if (focus == QLatin1String("panel"))
            window.setFlags(Qt::Tool | Qt::FramelessWindowHint);
        const bool keyWindow = focus == QLatin1String("window");
        if (focus != QLatin1String("none")) {
            window.show();
            window.requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
        BackgroundMode &mode = BackgroundMode::shared();
        // The action is swapped for a counter, so no real main window opens. It is put back right
        // after the trigger and before the first check: a failing check leaves the function, and
        // the counter refers to a local variable.
        const auto kept = mode.openWindowAction;
        int mainWindowShown = 0;
        mode.openWindowAction = [&mainWindowShown] { ++mainWindowShown; };
        auto page = std::make_unique<SettingsPageModel>(Defaults::shared(), SettingsNavigator::shared(), clock);
        page->setTabName(QStringLiteral("design"));
        page->trigger(QStringLiteral("previewGlow"));
        mode.openWindowAction = kept;

        // The main window is called for in every row, also with the glow off.
        QCOMPARE(mainWindowShown, 1);
        const auto &current = RewardCenter::shared().current();
        QCOMPARE(current.has_value(), reward);
        if (reward) {
            QCOMPARE(current->symbol, QStringLiteral("sparkles"));
            QCOMPARE(current->title, QStringLiteral("freigegeben"));
            QCOMPARE(current->subtitle, std::optional<QString>(QStringLiteral("So sieht es nach dem Bereinigen aus")));
            // 2.48 GB counted in decimal units. The number exceeds 2147483647, the largest signed
            // 32-bit value, hence qint64.
            QCOMPARE(current->bytes, std::optional<qint64>(2480000000));
            QVERIFY(!current->id.isNull());
        }
        // With nothing set aside there is nothing to bring back, so no timer may be waiting. The
        // panel stays on screen, and in the "none" row the window was never shown.
        if (!keyWindow) {
            QCOMPARE(clock.pendingTimers(), 0);
            QCOMPARE(window.isVisible(), focus == QLatin1String("panel"));
            return;
        }
        QVERIFY(!window.isVisible());
        QVERIFY(WindowOrder::isOrderedOut(&window));
        // The page is destroyed while the return is pending, which proves that the timer does not
        // depend on it.
        page.reset();
        // Tests both sides of the limit: at 3799 ms the window is still away, and one more
        // millisecond brings it back.
        clock.advanceMs(SettingsPageModel::glowReturnMs - 1);
        QVERIFY(!window.isVisible());
        clock.advanceMs(1);
        QVERIFY(window.isVisible());
        QVERIFY(!WindowOrder::isOrderedOut(&window));
    }

    // In the app: "Vorschau" hides the settings window without closing it;
    // the same window comes back on the design page.
    void previewKeepsTheSettingsWindow()
    {
        ManualClock clock;
        // The shell builds the page itself, so the clock cannot be handed over as in glowPreview.
        // It is exchanged for the whole process before the shell exists.
        MotionClock::set(&clock);
        AppShell shell({});
        SettingsNavigator::shared().show(SettingsTab::design);
        shell.openSettings();
        // A QPointer becomes null when the window is deleted, so a destroyed window would show in
        // the checks below.
        QPointer<QQuickWindow> window = shell.settingsWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_COMPARE(selectionOf(window)->shownTabName(), QStringLiteral("design"));
        auto *scroller = window->findChild<QQuickItem *>(QStringLiteral("settingsScroller"));
        QVERIFY(scroller);
        // The content height is known only after layout. Until it exceeds the visible height, the
        // scroll position computed next would be zero or negative.
        QTRY_VERIFY(scroller->property("contentHeight").toReal() > scroller->height());
        // The end of the page: content of 1400 in a view of 700 gives a contentY of 700.
        scroller->setProperty("contentY", scroller->property("contentHeight").toReal() - scroller->height());
        QQuickItem *preview = nullptr;
        // The search is repeated with each poll, so the button may appear late.
        QTRY_VERIFY((preview = itemWithText(window, "SecondaryButton", QStringLiteral("Vorschau"))));
        click(window, preview);

        QVERIFY(RewardCenter::shared().current());
        // Real time, which lets queued window events run. The manual clock stands still meanwhile,
        // so the window cannot return during the wait.
        QTest::qWait(50);
        QVERIFY(!window->isVisible());
        // Only stepped aside: a closed window would no longer count as on screen.
        QVERIFY2(selectionOf(window)->windowVisible(), "the settings window was closed");
        // The shell must still hold the same window object, not a new one.
        QCOMPARE(shell.settingsWindow(), window.data());
        clock.advanceMs(SettingsPageModel::glowReturnMs);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(selectionOf(window)->shownTabName(), QStringLiteral("design"));
        window->close();
        QTRY_VERIFY(!window->isVisible());
        MotionClock::set(nullptr);
    }

    // "Vorschau" within the 5 s of an example notice: the notice holds the
    // keyboard, yet the settings window, whose button was pressed, steps
    // aside and comes back.
    void previewRightAfterTheExampleNotice()
    {
        ManualClock clock;
        MotionClock::set(&clock);
        // Also runs when a check ends the test early. Declared after the clock and before the
        // shell, it acts once the shell is gone and while the clock still exists.
        auto reset = qScopeGuard([] { MotionClock::set(nullptr); });
        AppShell shell({});
        SettingsNavigator::shared().show(SettingsTab::design);
        shell.openSettings();
        QPointer<QQuickWindow> window = shell.settingsWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_COMPARE(selectionOf(window)->shownTabName(), QStringLiteral("design"));
        // Both actions go straight to the page model, so no mouse press takes the keyboard from
        // the notice in between.
        auto *page = window->property("view").value<QQuickItem *>()->property("page").value<QQuickItem *>();
        auto *model = page->property("model").value<SettingsPageModel *>();
        // The window's own bringing to the front (queued) is over first.
        for (int n = 0; n < 5; ++n)
            QCoreApplication::processEvents();
        model->trigger(QStringLiteral("showExample"));
        QVERIFY(FloatingNotice::isVisible());
        // Without this wait the preview could start while the settings window still has the focus,
        // and the test would miss its case. The cast gives both sides the type QCOMPARE requires.
        QTRY_COMPARE(QGuiApplication::focusWindow(), static_cast<QWindow *>(FloatingNotice::panel()));

        model->trigger(QStringLiteral("previewGlow"));
        QVERIFY(RewardCenter::shared().current());
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(selectionOf(window)->windowVisible());
        clock.advanceMs(SettingsPageModel::glowReturnMs);
        QTRY_VERIFY(window->isVisible());
        FloatingNotice::hide();
        window->close();
        QTRY_VERIFY(!window->isVisible());
    }

    // Clicks on the window's own controls reach the stored settings.
    void clicksInTheWindow()
    {
        AppShell shell({});
        SettingsNavigator::shared().show(SettingsTab::design);
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *compact = nullptr;
        QTRY_VERIFY((compact = itemWithText(window, "WindowModeRow", QStringLiteral("Kompakt"))));
        // Read out as one element: the title, ": " and the explanation.
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(compact);
        QVERIFY(spoken);
        QCOMPARE(spoken->text(QAccessible::Name),
                 QStringLiteral("Kompakt: Feste, kleine Größe mit engeren Abständen – nimmt wenig Platz ein."));
        QCOMPARE(spoken->role(), QAccessible::Button);
        // No child elements, so a screen reader does not meet the explanation a second time.
        QCOMPARE(spoken->childCount(), 0);
        QQuickItem *screen = nullptr;
        // The prefix "QQuick" matches Qt's own item types, and the object name then picks the one
        // wanted.
        for (QQuickItem *item : itemsOfType(window, "QQuick"))
            if (item->objectName() == QLatin1String("noticeScreen"))
                screen = item;
        QVERIFY(screen);
        QCOMPARE(QAccessible::queryAccessibleInterface(screen)->text(QAccessible::Name), QStringLiteral("Lage der Meldungen"));
        click(window, compact);
        // The click must have reached the file by the time it returns, so this is checked without
        // waiting; the mark in the window may follow later and is polled.
        QCOMPARE(saved(QStringLiteral("windowMode")), QVariant(QStringLiteral("compact")));
        // Looked up afresh, so the check does not rely on the old item surviving the change.
        QTRY_VERIFY(itemWithText(window, "WindowModeRow", QStringLiteral("Kompakt"))->property("isSelected").toBool());

        QQuickItem *dark = nullptr;
        QTRY_VERIFY((dark = itemWithText(window, "SwitchSegment", QStringLiteral("Dunkel"))));
        click(window, dark);
        QCOMPARE(saved(QStringLiteral("appearance")), QVariant(QStringLiteral("dark")));

        QQuickItem *field = itemWithText(window, "NoticePositionField", QStringLiteral("Unten rechts"));
        QVERIFY(field);
        // Scrolled so that the field is on screen.
        auto *scroller = window->findChild<QQuickItem *>(QStringLiteral("settingsScroller"));
        // Measured against the scroller's content item, the position does not depend on how far
        // the page is scrolled. Subtracting 200 leaves the field that far below the top edge: a
        // field at 900 gives a contentY of 700.
        scroller->setProperty("contentY", field->mapToItem(scroller->property("contentItem").value<QQuickItem *>(),
                                                           QPointF(0, 0)).y() - 200);
        QTest::qWait(50);
        click(window, field);
        QCOMPARE(saved(QStringLiteral("noticePosition")), QVariant(QStringLiteral("bottomRight")));
        QVERIFY(FloatingNotice::hasPendingHide());
        QTRY_VERIFY(itemWithText(window, "NoticePositionField", QStringLiteral("Unten rechts"))->property("isSelected").toBool());
        window->close();
        Theme::shared().pinAppearance(std::nullopt);
    }

    // The page in every look, with nothing stored and with every choice
    // away from its default; top and end of the page.
    void render_data()
    {
        // Two states, four looks and two densities make 16 rows. The tag, such as
        // "chosen-hc-dark-compact", also becomes part of the picture's file name.
        QTest::addColumn<QString>("state");
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("density");
        QTest::addColumn<int>("width");
        const QList<std::pair<Theme::Appearance, QString>> looks{{Theme::Appearance::light, "light"},
                                                                 {Theme::Appearance::dark, "dark"},
                                                                 {Theme::Appearance::highContrastLight, "hc-light"},
                                                                 {Theme::Appearance::highContrastDark, "hc-dark"}};
        for (const QString state : {"default", "chosen"})
            for (const auto &[appearance, look] : looks)
                for (const QString density : {"regular", "compact"})
                    QTest::newRow(qPrintable(state + QLatin1Char('-') + look + QLatin1Char('-') + density))
                        << state << appearance << density << 820;
    }
    void render()
    {
        QFETCH(QString, state);
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, density);
        Defaults &d = Defaults::shared();
        // Stored before the shell is built, so the window opens with these choices. The stored
        // "light" is the choice on show; the look being drawn is pinned separately below.
        if (state == QLatin1String("chosen")) {
            d.setValue(QStringLiteral("appearance"), QStringLiteral("light"));
            d.setValue(QStringLiteral("windowMode"), QStringLiteral("dynamic"));
            d.setValue(QStringLiteral("noticePosition"), QStringLiteral("bottomRight"));
            d.setValue(QStringLiteral("showsTooltips"), false);
            d.setValue(QStringLiteral("rewardAnimation"), false);
        }
        Theme::shared().pinAppearance(appearance);
        // Starts before the shell is created, so warnings from building the window count too; they
        // are checked at the end.
        KitTestSupport::WarningCollector warnings;
        AppShell shell({});
        // Set before the window opens, so its first layout already has this density.
        KitEnvironment::shared().setDensityName(density);
        SettingsNavigator::shared().show(SettingsTab::design);
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(300); // fades settle
        const QString name = QStringLiteral("settings-design-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
        // save returns false when the picture cannot be written, which fails the test.
        QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir()).filePath(name + QStringLiteral(".png"))));
        QStringList found = LayoutChecks::problems(window->contentItem());
        // The page is longer than its view, so items cut off by the scroll view are expected. All
        // other findings still fail the test.
        found.removeIf([](const QString &p) { return p.endsWith(QLatin1String("clipped by DraggableScrollView")); });
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));

        auto *scroller = window->findChild<QQuickItem *>(QStringLiteral("settingsScroller"));
        QVERIFY(scroller);
        // The lower part gets a picture and a layout check of its own, since the first picture
        // shows only the top.
        scroller->setProperty("contentY", scroller->property("contentHeight").toReal() - scroller->height());
        QTest::qWait(100);
        QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir()).filePath(name + QStringLiteral("-end.png"))));
        found = LayoutChecks::problems(window->contentItem());
        found.removeIf([](const QString &p) { return p.endsWith(QLatin1String("clipped by DraggableScrollView")); });
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
        window->close();
        // The density belongs to a shared object that init does not reset, so it goes back to
        // regular here.
        KitEnvironment::shared().setDensity(Density::regular);
    }

private:
    // A member, so the tree lasts for all tests and not just for initTestCase, which activates it.
    MacTree m_tree;
};

} // namespace tst_settings_design

// Stands outside the namespace and so needs the qualified class name. The class is declared in a
// .cpp file, which is why its moc output is included below.
QUORVEL_LAPTOP_TEST_MAIN(tst_settings_design::TestSettingsDesign)
#include "tst_settings_design.moc"
