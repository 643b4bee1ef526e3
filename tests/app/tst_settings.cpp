// The settings window: which page it opens at, what the main window tells it,
// its pages over the stored settings, the one window the shell keeps, the
// cleanup model's view of it, and every page rendered in light and dark into
// render/settings-<tab>-<appearance>.png.
#include "QuickItems.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"

#include <QSet>
#include <functional>
#include "app/LaptopScreen.h"
#include "AppShell.h"
#include "LoginItemDefault.h"
#include "SettingsStorage.h"
#include "Format.h"
#include "FloatingNotice.h"
#include "AppWindowWatch.h"
#include "CleanupCenter.h"
#include "CleanupPrefs.h"
#include "Clock.h"
#include "DashboardModel.h"
#include "Defaults.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "MacTree.h"
#include "MainWindowModel.h"
#include "CleanupRunner.h"
#include "AppLanguage.h"
#include "BackgroundMode.h"
#include "DialogRequest.h"
#include "LoginItem.h"
#include "MaintenanceCenter.h"
#include "SavingsCenter.h"
#include "MotionClock.h"
#include "Paths.h"
#include "Preferences.h"
#include "SettingsJump.h"
#include "SettingsNavigator.h"
#include "SettingsPageModel.h"
#include "SettingsPlacement.h"
#include "SettingsSelection.h"
#include "Theme.h"
#include "UpdateSettings.h"

#include <QDir>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

namespace {

namespace {
// The stored key a tab request travels through. The navigator's show() writes the tab's raw name
// here, and a SettingsSelection whose window is on screen takes it and leaves an empty text
// behind. init() removes the key, so no request reaches the next test.
const QString kRequested = QStringLiteral("settingsRequestedTab");

// Finds a row by its "key" in the page's current sections and returns a copy of it. The copy does
// not follow later changes, so the tests call this again inside QTRY_ macros when they wait for
// the page. A key that no row has gives an empty map, whose values read as false or as empty text;
// where absence itself matters, the tests ask isEmpty().
QVariantMap rowFor(const SettingsPageModel &page, const QString &key)
{
    // toList() returns a list of its own, which the inner loop keeps alive, so the temporary map
    // it was read from may be gone by the time the rows are visited.
    for (const QVariant &section : page.sections())
        for (const QVariant &row : section.toMap().value(QStringLiteral("rows")).toList())
            if (row.toMap().value(QStringLiteral("key")).toString() == key)
                return row.toMap();
    return {};
}

// Shown items of the window, in visual-tree order, whose class name starts
// with `type` (QML types carry a suffix).
QList<QQuickItem *> shownItems(QQuickWindow *window, const char *type)
{
    QList<QQuickItem *> out;
    // A std::function, since the lambda has to call itself; it captures its own variable by
    // reference and is run before that variable goes out of scope.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        // isVisible() is the effective state in Qt Quick: below an invisible item nothing is
        // visible, so the whole branch can be left out.
        if (!item->isVisible())
            return;
        // The item is added before its children are visited, so the list is in pre-order. Tests
        // rely on this when they take value(0) as the first sidebar row or the page's first
        // switch. The match is by prefix, so a type whose name merely begins with `type` is taken
        // as well.
        if (QLatin1String(item->metaObject()->className()).startsWith(QLatin1String(type)))
            out << item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(window->contentItem());
    return out;
}


// Clicks the middle of an item with a synthetic press and release. Scene coordinates are the
// window's own, so the mapped centre can be used directly. Nothing is scrolled: the item must
// already lie in the visible part of the window, or the click lands on something else.
void clickOn(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// Finds a section by its header as shown, and returns an empty map when there is none. The headers
// are compared with German literals, so this works only while no translation is installed; the
// English test removes its translator again for that reason.
QVariantMap sectionWith(const SettingsPageModel &page, const QString &header)
{
    for (const QVariant &section : page.sections())
        if (section.toMap().value(QStringLiteral("header")).toString() == header)
            return section.toMap();
    return {};
}

// The stored list of enabled categories, sorted; "absent" when none is stored.
QString storedCategories()
{
    // Reads the raw stored value and not CleanupPrefs::enabledSet(), because the set also answers
    // with the defaults when nothing is stored, and the tests must tell these two states apart. A
    // stored empty list gives an empty text, not "absent".
    const QVariant v = Defaults::shared().value(QString(CleanupPrefs::enabledKey));
    if (!v.isValid())
        return QStringLiteral("absent");
    QStringList out = v.toStringList();
    // The stored order carries no meaning here. Sorted, a list of logs and caches becomes
    // "caches,logs" whichever of the two was written first.
    out.sort();
    return out.join(QLatin1Char(','));
}

// The footers of the shown page's sections that the user does not see: no
// shown paragraph with that text, or one outside the page's width.
QStringList undrawnFooters(QQuickWindow *window)
{
    // The page is fetched from the view on each call, since the view's page changes with the tab.
    // What should be there comes from the page's model, what is there from the items on screen.
    // The window must already have a page when this is called.
    auto *view = window->property("view").value<QQuickItem *>();
    auto *page = view->property("page").value<QQuickItem *>();
    auto *model = page->property("model").value<SettingsPageModel *>();
    QStringList drawn;
    const QRectF pageRect = LayoutChecks::sceneRect(page);
    // Being visible is not enough to count: the text also needs a size and must lie between the
    // page's left and right edges, with half a unit allowed on the right for fractional layout.
    // The vertical place is not checked, so a footer further down a long page still counts as
    // drawn.
    for (QQuickItem *text : shownItems(window, "SectionText"))
        if (LayoutChecks::isShown(text) && text->width() > 0 && text->height() > 0
            && LayoutChecks::sceneRect(text).left() >= pageRect.left()
            && LayoutChecks::sceneRect(text).right() <= pageRect.right() + 0.5)
            drawn << text->property("text").toString();
    QStringList missing;
    // Compared by the full text; the message carries only the first 50 characters, behind the
    // tab's name, to keep a failure readable.
    for (const QVariant &section : model->sections()) {
        const QString footer = section.toMap().value(QStringLiteral("footer")).toString();
        if (!footer.isEmpty() && !drawn.contains(footer))
            missing << model->tabName() + QStringLiteral(": ") + footer.left(50);
    }
    return missing;
}

// A focus ring is drawn over the item.
bool ringShown(QQuickWindow *window, QQuickItem *item)
{
    // The ring is matched by place, not by parent: a FocusRing that says it is shown and whose
    // rectangle overlaps the item's counts as its ring. The item must hold the focus when this is
    // asked, or a neighbour's ring could answer for it.
    const QRectF r = LayoutChecks::sceneRect(item);
    for (QQuickItem *ring : shownItems(window, "FocusRing"))
        if (ring->property("shown").toBool() && LayoutChecks::sceneRect(ring).intersects(r))
            return true;
    return false;
}

// The values a picker offers, as text and in the order offered, so a number 250 compares as "250".
// A row without options gives an empty list. The chosen value is a separate field of the row and
// may be missing from this list.
QStringList optionValues(const QVariantMap &row)
{
    QStringList out;
    for (const QVariant &o : row.value(QStringLiteral("options")).toList())
        out << o.toMap().value(QStringLiteral("value")).toString();
    return out;
}
} // namespace

// Qt Test runs the private slots in the order they are declared, a _data slot supplying the rows
// for the test of the same name. The tests share the stored settings, the navigator, the theme and
// other process-wide objects. init() clears only the navigator and the stored request, so each
// test removes the keys it wrote and takes back the hooks it set, often through a scope guard,
// since a failed check returns from the test early.
class TestSettings : public QObject
{
    Q_OBJECT

signals:
    // Passes a property's notify signal on to a lambda. QQmlProperty::connectNotifySignal() takes
    // a receiver and a slot, not a functor, so closeButtonPulse() connects it to noteChange(),
    // which emits this signal, and connects its counting lambda here.
    void changed();

public slots:
    // Has to be a slot, since it is named with SLOT(), and must not move to the private slots,
    // where Qt Test would run it as a test.
    void noteChange() { emit changed(); }

private slots:
    // Runs once before the first test. The order counts: the tree is activated before the shared
    // settings are reset, so the settings the tests use are set up with the tree already in
    // effect.
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        Defaults::resetShared();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        DashboardModel::shared().setStartsWork(false);
    }
    // pages() pins an appearance for each of its rows and does not release it, so the pin of its
    // last row is dropped here.
    void cleanupTestCase() { Theme::shared().pinAppearance(std::nullopt); }
    // Runs before each test and before each data row. The navigator is shared by the whole
    // process; a target, a context tab or a hand-over left by one row would otherwise be taken by
    // the next one's page. The key is removed here, not set to an empty text, so a test starts as
    // if no request had ever been made.
    void init()
    {
        Defaults::shared().remove(kRequested);
        SettingsNavigator &nav = SettingsNavigator::shared();
        nav.setContextTab(std::nullopt);
        nav.setTarget(std::nullopt);
        nav.setActivate(std::nullopt);
        nav.setHighlighted(QString());
    }

    // A request drops what an earlier one left pending; an equal target
    // notifies nobody, so it starts no second jump.
    void navigatorRequests()
    {
        SettingsNavigator &nav = SettingsNavigator::shared();
        // init() has already cleared the target, so the first show() is the first change the spy
        // can see.
        QSignalSpy targets(&nav, &SettingsNavigator::targetChanged);
        nav.show(SettingsTab::cleanup, QStringLiteral("bereiche"));
        QCOMPARE(nav.targetTabName(), QStringLiteral("cleanup"));
        QCOMPARE(nav.targetAnchor(), QStringLiteral("bereiche"));
        QCOMPARE(Defaults::shared().value(kRequested).toString(), QStringLiteral("cleanup"));
        QCOMPARE(targets.count(), 1);
        // Sets the very target that is pending. Equality covers tab and anchor together, so the
        // count stays at 1.
        nav.setTarget(SettingsNavigator::Target{SettingsTab::cleanup, QStringLiteral("bereiche")});
        QCOMPARE(targets.count(), 1);

        nav.setActivate(CleanupCategory::logs);
        // show() without an anchor leaves no target: it stores the tab and clears both the target
        // and the category handed over. Otherwise a later visit to the cleanup page would switch
        // on logs for a request that is no longer meant.
        nav.show(SettingsTab::about);
        QVERIFY(!nav.target());
        QVERIFY(!nav.activate());
        QCOMPARE(Defaults::shared().value(kRequested).toString(), QStringLiteral("about"));

        nav.setActivate(CleanupCategory::logs);
        // showAnchor() takes raw names in place of the enum and follows the same rule as show():
        // the category set just before is dropped.
        nav.showAnchor(QStringLiteral("developer"), QStringLiteral("dev-kacheln"));
        QVERIFY(!nav.activate());
        QCOMPARE(nav.targetTabName(), QStringLiteral("developer"));
        // The cleanup screen's link asks for the list of areas.
        Defaults::shared().remove(kRequested);
    }

    // A page takes only its own tab's target and only while on screen:
    // scroll at 0.35 s, light at 0.8 s, dark 2.2 s later; a second jump's
    // light is not put out by the first's timer, also at the same place.
    void jumpTiming()
    {
        // Time moves only through advanceMs(), which makes the limits exact: at 349 ms nothing has
        // scrolled, at 350 ms it has. No real waiting is involved, and timers that are due fire
        // inside the call.
        ManualClock clock;
        SettingsNavigator &nav = SettingsNavigator::shared();
        SettingsJump jump(nav, clock);
        QSignalSpy scrolls(&jump, &SettingsJump::scrollTo);
        jump.setTab(QStringLiteral("cleanup"));

        nav.show(SettingsTab::cleanup, QStringLiteral("bereiche"));
        QVERIFY(nav.target()); // off screen: pending
        nav.show(SettingsTab::developer, QStringLiteral("dev-profile"));
        // The jump's tab is cleanup and the pending target belongs to developer, so coming on
        // screen takes nothing. The earlier cleanup target was already replaced by the second
        // show().
        jump.setShown(true);
        QVERIFY(nav.target()); // another page's target stays
        QCOMPARE(scrolls.count(), 0);

        nav.show(SettingsTab::cleanup, QStringLiteral("bereich-logs"));
        QVERIFY(!nav.target()); // taken at once
        clock.advanceMs(349);
        QCOMPARE(scrolls.count(), 0);
        clock.advanceMs(1);
        QCOMPARE(scrolls.count(), 1);
        QCOMPARE(scrolls.at(0).at(0).toString(), QStringLiteral("bereich-logs"));
        // Counted from the moment the target was taken: 350 + 449 = 799 ms, one short of the light
        // at 800.
        clock.advanceMs(449);
        QCOMPARE(nav.highlighted(), QString());
        clock.advanceMs(1);
        QCOMPARE(nav.highlighted(), QStringLiteral("bereich-logs"));

        // A second jump one second later.
        clock.advanceMs(1000);
        // The first jump was taken at 0 and lit at 800, so its light ends at 3000. This second one
        // is taken at 1800 and lit at 2600. The 400 ms step below reaches exactly 3000, where the
        // older timer must do nothing; the second light ends at 2600 + 2200 = 4800.
        nav.show(SettingsTab::cleanup, QStringLiteral("bereiche"));
        clock.advanceMs(800);
        QCOMPARE(nav.highlighted(), QStringLiteral("bereiche"));
        clock.advanceMs(400); // the first jump's 2.2 s are over
        QCOMPARE(nav.highlighted(), QStringLiteral("bereiche"));
        clock.advanceMs(1799);
        QCOMPARE(nav.highlighted(), QStringLiteral("bereiche"));
        clock.advanceMs(1);
        QCOMPARE(nav.highlighted(), QString());

        // The same place asked for again while it is lit: the second light
        // runs its full time, the first jump's timer leaves it on.
        nav.show(SettingsTab::cleanup, QStringLiteral("bereiche"));
        clock.advanceMs(800);
        QCOMPARE(nav.highlighted(), QStringLiteral("bereiche"));
        clock.advanceMs(1000);
        // Same anchor, so comparing the lit name alone could not tell the two jumps apart. Counted
        // from the first show(): lit at 800, asked for again at 1800, lit anew at 2600. At 3000
        // the first jump's end has come and the row must stay lit; it goes dark at 4800.
        nav.show(SettingsTab::cleanup, QStringLiteral("bereiche"));
        clock.advanceMs(1200); // the first jump's 2.2 s are over
        QCOMPARE(nav.highlighted(), QStringLiteral("bereiche"));
        clock.advanceMs(1799);
        QCOMPARE(nav.highlighted(), QStringLiteral("bereiche"));
        clock.advanceMs(1);
        QCOMPARE(nav.highlighted(), QString());

        // A page that comes on screen takes what waited for it.
        nav.show(SettingsTab::developer, QStringLiteral("dev-profile"));
        QVERIFY(nav.target());
        SettingsJump other(nav, clock);
        QSignalSpy otherScrolls(&other, &SettingsJump::scrollTo);
        // Shown first and given its tab second, the reverse of the jump above. The target is taken
        // as soon as both conditions hold, whichever comes last. The older jump is still on screen
        // but stays with the cleanup tab, so it does not compete for this target.
        other.setShown(true);
        other.setTab(QStringLiteral("developer"));
        QVERIFY(!nav.target());
        clock.advanceMs(350);
        QCOMPARE(otherScrolls.count(), 1);
        QCOMPARE(otherScrolls.at(0).at(0).toString(), QStringLiteral("dev-profile"));
        // Carries the clock to 3350 ms after the target was taken, past the end of the light at
        // 3000, so no row stays lit in the shared navigator.
        clock.advanceMs(3000);
        Defaults::shared().remove(kRequested);
    }

    // The cleanup page over the stored settings, and what its controls store.
    void cleanupPage()
    {
        Defaults &d = Defaults::shared();
        // Starts from "nothing stored" for what this page shows, since the checks below depend on
        // the defaults and not on what another test may have left.
        for (QLatin1StringView key : {CleanupPrefs::enabledKey, CleanupPrefs::deletesPermanentlyKey,
                                      CleanupPrefs::largeFileMBKey, CleanupPrefs::logDaysKey})
            d.remove(QString(key));
        // The row that opens the log is enabled by the presence of this file, so it must be gone
        // before the page is built.
        QFile::remove(CleanupRunner::logFile());
        ManualClock clock;
        // The model works without a window: it gets the settings, the navigator and the clock, and
        // the tests read its sections as plain data and call its setters as the controls would.
        SettingsPageModel page(d, SettingsNavigator::shared(), clock);
        page.setTabName(QStringLiteral("cleanup"));

        // Nothing stored: the three default areas are on, the reset is off.
        QCOMPARE(sectionWith(page, QStringLiteral("Bereiche")).value("headerAnchor").toString(),
                 QStringLiteral("bereiche"));
        // Asks the page anew on each call, so the same lambda serves for the first state and
        // inside the waiting checks further down.
        const auto on = [&page](const QString &raw) {
            return rowFor(page, QStringLiteral("category:") + raw).value(QStringLiteral("value")).toBool();
        };
        QVERIFY(on("caches") && on("temporary") && on("trash") && !on("logs"));
        QCOMPARE(rowFor(page, QStringLiteral("category:privacy")).value("anchor").toString(),
                 QStringLiteral("bereich-privacy"));
        QVERIFY(rowFor(page, QStringLiteral("category:aiTools")).isEmpty()); // on the Mavrix page
        // The reset lives in the section's footer and is enabled only when the areas differ from
        // the defaults, so with nothing stored it is off.
        QVERIFY(!sectionWith(page, QStringLiteral("Bereiche")).value("footerAction").toMap().value("enabled").toBool());

        // A switch applies to the set stored now: an area switched on
        // elsewhere while the page was open stays on.
        CleanupPrefs::setEnabled(CleanupPrefs::enabledSet() + QSet<CleanupCategory>{CleanupCategory::aiTools});
        // The store holds aiTools, caches, temporary and trash at this point, the first of them
        // written past the page. The switch must add logs to that set; building the new set from
        // the rows on this page would lose aiTools, which has no row here.
        page.setSwitch(QStringLiteral("category:logs"), true);
        QCOMPARE(storedCategories(), QStringLiteral("aiTools,caches,logs,temporary,trash"));
        page.setSwitch(QStringLiteral("category:caches"), false);
        QCOMPARE(storedCategories(), QStringLiteral("aiTools,logs,temporary,trash"));
        // The store changes at once, the page's sections only when the change has come back
        // through the event loop, hence the waiting form for what the page shows and the plain
        // form for what is stored.
        QTRY_VERIFY(!on("caches") && on("logs"));
        QTRY_VERIFY(sectionWith(page, QStringLiteral("Bereiche")).value("footerAction").toMap().value("enabled").toBool());

        // The reset removes the key, the developer areas go with it.
        page.trigger(QStringLiteral("restoreCategories"));
        // The key itself goes away, so the areas follow the defaults again; a stored list equal to
        // today's defaults would not be the same thing.
        QCOMPARE(storedCategories(), QStringLiteral("absent"));
        QTRY_VERIFY(on("caches") && !on("logs"));

        // "Endgültig" greys the question out and keeps its value.
        d.setValue(QString(PrefKey::asksBeforeCleanup), false);
        d.setValue(QString(CleanupPrefs::deletesPermanentlyKey), true);
        QTRY_VERIFY(!rowFor(page, QString(PrefKey::asksBeforeCleanup)).value("enabled").toBool());
        QCOMPARE(rowFor(page, QString(PrefKey::asksBeforeCleanup)).value("value"), QVariant(false));
        QCOMPARE(sectionWith(page, QStringLiteral("Rückfrage")).value("footer").toString(),
                 QStringLiteral("Solange „Endgültig löschen“ gilt, fragt Quorvel immer nach – dort lässt sich nichts "
                                "zurückholen."));
        d.setValue(QString(CleanupPrefs::deletesPermanentlyKey), false);
        QTRY_VERIFY(rowFor(page, QString(PrefKey::asksBeforeCleanup)).value("enabled").toBool());
        d.remove(QString(PrefKey::asksBeforeCleanup));

        // Pickers store numbers; one stored outside the choices stays and
        // marks none.
        const QVariantMap large = rowFor(page, QString(CleanupPrefs::largeFileMBKey));
        QCOMPARE(optionValues(large), (QStringList{"250", "500", "1000", "2000", "5000"}));
        // QVariant compares numbers of different integer types by value, so the int written here
        // matches a 64-bit integer. A stored text "500" would not be equal to it.
        QCOMPARE(large.value("value"), QVariant(500));
        page.chooseNumber(QString(CleanupPrefs::largeFileMBKey), 1000);
        // Stored as a property-list integer, never as text.
        QCOMPARE(d.value(QString(CleanupPrefs::largeFileMBKey)), QVariant(qint64(1000)));
        // Written past the page: 50 is a valid number that the picker does not offer. The page
        // must show it as the value, mark no choice and leave the store alone.
        d.setValue(QString(CleanupPrefs::largeFileMBKey), 50);
        QTRY_COMPARE(rowFor(page, QString(CleanupPrefs::largeFileMBKey)).value("value"), QVariant(50));
        QCOMPARE(d.value(QString(CleanupPrefs::largeFileMBKey)), QVariant(50));
        // A text where a number belongs. The row then has no valid value at all, where the 50
        // above was kept and shown.
        d.setValue(QString(CleanupPrefs::logDaysKey), QStringLiteral("viele"));
        QTRY_VERIFY(!rowFor(page, QString(CleanupPrefs::logDaysKey)).value("value").isValid());

        // "Öffnen" waits for the first cleanup's log.
        QVERIFY(!rowFor(page, QStringLiteral("cleanupLog")).value("enabled").toBool());
        QVERIFY(QDir().mkpath(QFileInfo(CleanupRunner::logFile()).path()));
        QFile log(CleanupRunner::logFile());
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();
        // Creating the file changes no setting. This write gives the page a change to follow, and
        // the row it builds then finds the file. It also replaces the text stored above with a
        // number.
        d.setValue(QString(CleanupPrefs::logDaysKey), 14);
        QTRY_VERIFY(rowFor(page, QStringLiteral("cleanupLog")).value("enabled").toBool());
        for (QLatin1StringView key : {CleanupPrefs::largeFileMBKey, CleanupPrefs::logDaysKey})
            d.remove(QString(key));
        QFile::remove(CleanupRunner::logFile());
    }

    // The maintenance page: the two questions, each profile's jobs this Mac
    // can run with the badge at the chosen one, and the reset.
    void maintenancePage()
    {
        for (MaintenanceCenter::Job job : MaintenanceCenter::allJobs())
            if (job != MaintenanceCenter::Job::verifyDisk)
                for (const QString &tool : MaintenanceCenter::tools(job))
                    m_tree.fakeTool(tool);
        MaintenanceCenter center;
        // The profiles are stored, so they are put back to their defaults before the page reads
        // them.
        center.resetPresets();
        SettingsPageModel::setMaintenanceCenterForNewModels(&center);
        // The centre is a local, and models made later would pick up a pointer to it. Locals go in
        // reverse order: first the page, then this guard takes the pointer back, and the centre
        // goes last.
        auto reset = qScopeGuard([] { SettingsPageModel::setMaintenanceCenterForNewModels(nullptr); });
        ManualClock clock;
        SettingsPageModel page(Defaults::shared(), SettingsNavigator::shared(), clock);
        page.setTabName(QStringLiteral("maintenance"));

        QVERIFY(rowFor(page, QString(PrefKey::asksBeforeMaintenance)).value("value").toBool());
        QVERIFY(rowFor(page, QString(PrefKey::asksBeforeSnapshots)).value("value").toBool());
        QCOMPARE(sectionWith(page, QStringLiteral("Gründlich")).value("badge").toString(), QStringLiteral("gewählt"));
        QCOMPARE(sectionWith(page, QStringLiteral("Eigene")).value("badge").toString(), QString());
        const QVariantMap resetRow = rowFor(page, QStringLiteral("resetMaintenancePresets"));
        // With untouched profiles there is nothing to reset. The row becomes usable once a job is
        // switched and goes back to disabled after the reset.
        QVERIFY(!resetRow.value("enabled").toBool());
        // A job this Mac cannot run has no switch in any profile.
        QVERIFY(rowFor(page, QStringLiteral("job:quick/verifyDisk")).isEmpty());
        QVERIFY(rowFor(page, QStringLiteral("job:thorough/verifyDisk")).isEmpty());
        QVERIFY(rowFor(page, QStringLiteral("job:thorough/memory")).value("value").toBool());
        QVERIFY(!rowFor(page, QStringLiteral("job:thorough/spotlight")).value("value").toBool());
        QCOMPARE(rowFor(page, QStringLiteral("job:custom/dns")).value("symbol").toString(), QStringLiteral("network"));

        // A job switched in the custom profile leaves the chosen profile.
        const bool dns = rowFor(page, QStringLiteral("job:custom/dns")).value("value").toBool();
        // Switches to the opposite of what the profile holds, so the test does not depend on
        // whether dns is in the custom profile by default. The centre is checked at once, the
        // page's row only after it has followed.
        page.setSwitch(QStringLiteral("job:custom/dns"), !dns);
        QCOMPARE(center.jobs(MaintenanceCenter::Profile::custom).contains(MaintenanceCenter::Job::dns), !dns);
        QCOMPARE(center.profile(), MaintenanceCenter::Profile::thorough);
        QTRY_COMPARE(rowFor(page, QStringLiteral("job:custom/dns")).value("value").toBool(), !dns);
        QVERIFY(rowFor(page, QStringLiteral("resetMaintenancePresets")).value("enabled").toBool());

        // A profile chosen on the screen moves the badge; the reset brings all back.
        center.setProfile(MaintenanceCenter::Profile::quick);
        QTRY_COMPARE(sectionWith(page, QStringLiteral("Schnell")).value("badge").toString(), QStringLiteral("gewählt"));
        // Besides the job lists the reset also returns to the thorough profile, which is why the
        // badge is expected there again.
        page.trigger(QStringLiteral("resetMaintenancePresets"));
        QCOMPARE(center.profile(), MaintenanceCenter::Profile::thorough);
        QVERIFY(center.presetsAreDefault());
        QTRY_VERIFY(!rowFor(page, QStringLiteral("resetMaintenancePresets")).value("enabled").toBool());
        QCOMPARE(sectionWith(page, QStringLiteral("Gründlich")).value("badge").toString(), QStringLiteral("gewählt"));
    }

    // The restart of a new language: a starter that waits for the app and
    // named its restart status gets the restart (nothing is started beside
    // it, the app ends with that status); without one, or with a status out
    // of range, the app starts its new instance itself, detached.
    void relaunchHandsTheRestartToItsStarter_data()
    {
        // "named" is the value of the environment variable, a null text meaning that it is not
        // set. "status" is the exit status expected in answer; 0 stands for a value that is not
        // accepted, so the app has to start its new instance itself.
        QTest::addColumn<QString>("named");
        QTest::addColumn<int>("status");
        QTest::newRow("the demo's run script") << QStringLiteral("75") << 75;
        QTest::newRow("no starter") << QString() << 0;
        QTest::newRow("status 0") << QStringLiteral("0") << 0;
        // A shell uses 126 and above for its own results: not executable, not found, ended by a
        // signal. The status could not be told from those, so it is refused.
        QTest::newRow("past a shell's range") << QStringLiteral("126") << 0;
        // Begins with a valid number. The whole text has to be one, so a reader that stops at the
        // first other character and takes 75 would fail here.
        QTest::newRow("not a number") << QStringLiteral("75; reboot") << 0;
    }
    void relaunchHandsTheRestartToItsStarter()
    {
        QFETCH(QString, named);
        QFETCH(int, status);
        // The value and whether the variable is set are kept separately, because qgetenv() returns
        // an empty array both for an unset variable and for an empty one.
        const QByteArray before = qgetenv("QUORVEL_RESTART_STATUS");
        const bool had = qEnvironmentVariableIsSet("QUORVEL_RESTART_STATUS");
        QList<QStringList> started;
        int quits = 0;
        // Records the program and its arguments in one list and reports success without starting
        // anything. It holds a reference to a local, as the terminator below does, so both must be
        // taken back before the test returns, also when a check fails.
        InterfaceLanguage::setLauncherForTesting([&started](const QString &program, const QStringList &args) {
            started << (QStringList{program} + args);
            return true;
        });
        InterfaceLanguage::setTerminatorForTesting([&quits] { ++quits; });
        auto restore = qScopeGuard([&] {
            InterfaceLanguage::setLauncherForTesting({});
            InterfaceLanguage::setTerminatorForTesting({});
            if (had)
                qputenv("QUORVEL_RESTART_STATUS", before);
            else
                qunsetenv("QUORVEL_RESTART_STATUS");
        });
        // isNull() and not isEmpty(): only the null text of the "no starter" row stands for an
        // unset variable.
        if (named.isNull())
            qunsetenv("QUORVEL_RESTART_STATUS");
        else
            qputenv("QUORVEL_RESTART_STATUS", named.toUtf8());

        InterfaceLanguage::relaunch();
        // The app ends itself exactly once in each case; who starts the new instance is the only
        // difference.
        QCOMPARE(quits, 1);
        // relaunch() has to raise this flag, which is static and would stay up for the tests that
        // follow, so it is lowered again at the end.
        QVERIFY(BackgroundMode::quitAllowed);
        if (status) {
            QVERIFY(started.isEmpty());
            // A normal end, 0, turns into the status the starter named, which is how it learns
            // that it should start the app again.
            QCOMPARE(InterfaceLanguage::exitStatus(0), status);
        } else {
            QCOMPARE(started.size(), 1);
            // The new instance is started through a shell: the first two parts and the last one,
            // the path of the running program, are fixed. The script text between them is left
            // open here.
            QCOMPARE(started.first().mid(0, 2), (QStringList{"/bin/sh", "-c"}));
            QCOMPARE(started.first().last(), QCoreApplication::applicationFilePath());
            QCOMPARE(InterfaceLanguage::exitStatus(0), 0);
            // Without a starter to answer, the app's own exit status passes through unchanged, a
            // failure such as 3 included.
            QCOMPARE(InterfaceLanguage::exitStatus(3), 3);
        }
        BackgroundMode::quitAllowed = false;
    }

    // The general page: the language asks for a restart only when it really
    // changes, a failed login registration shows why and springs back, and
    // the statistics reset asks first.
    void generalPage()
    {
        Defaults &d = Defaults::shared();
        // The system's language is the state in which the key is not stored, as the check on an
        // invalid value below relies on.
        InterfaceLanguage::choose(AppLanguage::system, d);
        int relaunches = 0;
        InterfaceLanguage::setLauncherForTesting([](const QString &, const QStringList &) { return true; });
        // Counts the times the app would have ended. In this test that stands for a restart, since
        // relaunch() calls the terminator once in both of its ways.
        InterfaceLanguage::setTerminatorForTesting([&relaunches] { ++relaunches; });
        auto restore = qScopeGuard([&d] {
            InterfaceLanguage::setLauncherForTesting({});
            InterfaceLanguage::setTerminatorForTesting({});
            InterfaceLanguage::choose(AppLanguage::system, d);
            LoginItem::setExecutableForTesting({});
        });
        ManualClock clock;
        SettingsPageModel page(d, SettingsNavigator::shared(), clock);
        page.setTabName(QStringLiteral("general"));
        QCOMPARE(rowFor(page, QStringLiteral("appLanguage")).value("value").toString(), QStringLiteral("system"));
        QCOMPARE(optionValues(rowFor(page, QStringLiteral("appLanguage"))), (QStringList{"system", "de", "en"}));
        QVERIFY(sectionWith(page, QStringLiteral("Start")).value("accordion").toMap().value("title").toString()
                == QStringLiteral("Was zeigt das Dashboard?"));

        // The same language again: nothing stored, no question.
        page.choose(QStringLiteral("appLanguage"), QStringLiteral("system"));
        QVERIFY(!page.dialog()->isOpen());
        QVERIFY(!d.value(QStringLiteral("appLanguage")).isValid());
        // Another: stored at once, then "Später" keeps it.
        page.choose(QStringLiteral("appLanguage"), QStringLiteral("en"));
        // The language is stored before the question is answered. Answering "later" must therefore
        // not take it back: it only leaves out the restart.
        QCOMPARE(d.value(QStringLiteral("appLanguage")).toString(), QStringLiteral("en"));
        QVERIFY(page.dialog()->isOpen());
        QCOMPARE(page.dialog()->request()->title(), QStringLiteral("Quorvel neu starten?"));
        // Index 1 is the second button, the one that restarts nothing, so the counter has to stay
        // at 0.
        page.dialog()->request()->choose(1);
        QCOMPARE(relaunches, 0);
        QCOMPARE(InterfaceLanguage::chosen(d), AppLanguage::en);
        QTRY_COMPARE(rowFor(page, QStringLiteral("appLanguage")).value("value").toString(), QStringLiteral("en"));

        // A registration that fails shows the reason and the switch stays off.
        LoginItem::setExecutableForTesting(m_tree.path("/Applications/Missing.app/Contents/MacOS/Missing"));
        // The path points into an app that does not exist in the tree, so the registration fails
        // for a real reason and not through a stub. The checks that follow do not wait: the switch
        // and the note are already right when setSwitch() returns.
        page.setSwitch(QStringLiteral("launchesAtLogin"), true);
        QVERIFY(!rowFor(page, QStringLiteral("launchesAtLogin")).value("value").toBool());
        // The title of the first row of kind "note", which the page has only while there is a
        // failure to tell; an empty text means there is none.
        const auto note = [&page] {
            for (const QVariant &section : page.sections())
                for (const QVariant &row : section.toMap().value("rows").toList())
                    if (row.toMap().value("kind").toString() == QLatin1String("note"))
                        return row.toMap().value("title").toString();
            return QString();
        };
        QVERIFY2(note().startsWith(QStringLiteral("Das hat nicht geklappt: ")), qPrintable(note()));
        // Now the app bundle exists, so the same switch succeeds and the note of the earlier
        // failure has to go.
        const QString app = m_tree.makeApp("/Applications/Quorvel.app", "com.pelkam.Quorvel", "1.0");
        LoginItem::setExecutableForTesting(app + "/Contents/MacOS/Quorvel");
        page.setSwitch(QStringLiteral("launchesAtLogin"), true);
        QVERIFY(rowFor(page, QStringLiteral("launchesAtLogin")).value("value").toBool());
        QCOMPARE(note(), QString());
        // Undone through the page, so the registration does not outlast this test;
        // damagedSettingsAreToldOnce() later compares the login state before and after.
        page.setSwitch(QStringLiteral("launchesAtLogin"), false);
        QCOMPARE(LoginItem::status(), LoginItem::Status::notRegistered);

        // Statistics: nothing saved, nothing to reset; the reset asks first.
        SavingsCenter::shared().reset();
        QTRY_VERIFY(!rowFor(page, QStringLiteral("resetSavings")).value("enabled").toBool());
        // 2500000000 bytes show as "2,5 GB": units of 1000 and a German decimal comma. The row's
        // title is checked for just that text.
        SavingsCenter::shared().add(SavingsCenter::Source::cleanup, 2500000000, QStringLiteral("Caches"));
        QTRY_VERIFY(rowFor(page, QStringLiteral("resetSavings")).value("enabled").toBool());
        QVERIFY(rowFor(page, QStringLiteral("resetSavings")).value("title").toString().contains(QStringLiteral("2,5 GB")));
        page.trigger(QStringLiteral("resetSavings"));
        QVERIFY(page.dialog()->isOpen());
        // Button 0 is the one marked as destructive. Cancelling keeps the total, and only choosing
        // that button clears it, so the page must not reset before the answer.
        QCOMPARE(page.dialog()->request()->destructiveIndex(), 0);
        page.dialog()->request()->cancel();
        QCOMPARE(SavingsCenter::shared().total(), 2500000000);
        page.trigger(QStringLiteral("resetSavings"));
        page.dialog()->request()->choose(0);
        QCOMPARE(SavingsCenter::shared().total(), 0);
        QTRY_VERIFY(!rowFor(page, QStringLiteral("resetSavings")).value("enabled").toBool());
    }

    // The updates page: defaults, the interval stored as a number (one
    // outside the choices stays and marks none), the trust row on a system
    // that never trusts, and the index host the discovery really asks.
    void updatesPage()
    {
        Defaults &d = Defaults::shared();
        // Removed so that the values checked first are the page's defaults. The question and the
        // notice default to on, the uninstall entry to off and the interval to 24.
        for (const char *key : {"updateIntervalHours", "notifiesUpdates", "showsUninstallInUpdates", "asksBeforeUpdate"})
            d.remove(QLatin1String(key));
        ManualClock clock;
        SettingsPageModel page(d, SettingsNavigator::shared(), clock);
        page.setTabName(QStringLiteral("updates"));
        QVERIFY(rowFor(page, QStringLiteral("asksBeforeUpdate")).value("value").toBool());
        QCOMPARE(rowFor(page, QStringLiteral("updateIntervalHours")).value("value"), QVariant(24));
        QCOMPARE(optionValues(rowFor(page, QStringLiteral("updateIntervalHours"))),
                 (QStringList{"6", "12", "24", "168", "0"}));
        QVERIFY(rowFor(page, QStringLiteral("notifiesUpdates")).value("value").toBool());
        QVERIFY(!rowFor(page, QStringLiteral("showsUninstallInUpdates")).value("value").toBool());
        const QVariantMap trust = rowFor(page, QStringLiteral("accessibility"));
        QCOMPARE(trust.value("kind").toString(), QStringLiteral("action"));
        QCOMPARE(trust.value("value").toString(), QStringLiteral("Freigeben"));

        // 0 is a choice of its own and has to be stored and shown as such. Code that took 0 for
        // "nothing stored" would fall back to 24 here.
        page.chooseNumber(QStringLiteral("updateIntervalHours"), 0);
        QCOMPARE(d.value(QStringLiteral("updateIntervalHours")), QVariant(qint64(0)));
        QTRY_COMPARE(rowFor(page, QStringLiteral("updateIntervalHours")).value("value"), QVariant(0));
        // 48 lies between two choices. It has to be shown as it is, neither moved to a neighbour
        // nor written back as something else.
        d.setValue(QStringLiteral("updateIntervalHours"), 48);
        QTRY_COMPARE(rowFor(page, QStringLiteral("updateIntervalHours")).value("value"), QVariant(48));
        QVERIFY(!optionValues(rowFor(page, QStringLiteral("updateIntervalHours"))).contains("48"));
        QCOMPARE(d.value(QStringLiteral("updateIntervalHours")), QVariant(qint64(48)));
        d.remove(QStringLiteral("updateIntervalHours"));

        const QString privacy = sectionWith(page, QStringLiteral("Datenschutz")).value("footer").toString();
        // Taken from the address the app really uses, so the privacy text cannot go on naming an
        // older host: it has to contain exactly this host in brackets.
        const QString host = QUrl(UpdateSettings::caskIndexURL()).host();
        QVERIFY(!host.isEmpty());
        QVERIFY2(privacy.contains(QLatin1Char('(') + host + QLatin1Char(')')), qPrintable(privacy));
    }

    // The uninstall page: the question's explanation and the warning follow
    // the removal mode; the log folder waits for its first log; the card
    // leads to the removal on the About page, replacing what was pending.
    void uninstallPage()
    {
        Defaults &d = Defaults::shared();
        d.remove(QString(PrefKey::removalMode));
        // The row for the log folder depends on this folder being there, so it is removed with
        // what it holds before the page is built.
        QDir(Paths::appLogs()).removeRecursively();
        ManualClock clock;
        SettingsNavigator &nav = SettingsNavigator::shared();
        SettingsPageModel page(d, nav, clock);
        page.setTabName(QStringLiteral("uninstall"));
        // Counts the rows of kind "hint" over the whole page, each comparison adding 0 or 1. The
        // warning about deleting for good is such a row, so the count goes from 0 to 1 and back.
        const auto hints = [&page] {
            int n = 0;
            for (const QVariant &section : page.sections())
                for (const QVariant &row : section.toMap().value("rows").toList())
                    n += row.toMap().value("kind").toString() == QLatin1String("hint");
            return n;
        };
        QCOMPARE(sectionWith(page, QStringLiteral("Rückfrage")).value("footer").toString(),
                 QStringLiteral("Ausgeschaltet beginnt das Deinstallieren sofort. „Rückgängig machen“ holt die App und "
                                "ihre Daten danach zurück."));
        QCOMPARE(hints(), 0);
        QVERIFY(!rowFor(page, QStringLiteral("preselectsLikely")).value("value").toBool());
        QVERIFY(!rowFor(page, QStringLiteral("showsAppleApps")).value("value").toBool());

        page.choose(QString(PrefKey::removalMode), QStringLiteral("permanent"));
        QTRY_COMPARE(hints(), 1);
        QVERIFY(sectionWith(page, QStringLiteral("Rückfrage")).value("footer").toString().startsWith("Solange"));
        // The question stays usable in both modes.
        QVERIFY(rowFor(page, QString(PrefKey::asksBeforeUninstall)).value("enabled").toBool());
        // Removing the key returns to the default mode, which moves things to the trash; the
        // warning must go without the page being opened again.
        d.remove(QString(PrefKey::removalMode));
        QTRY_COMPARE(hints(), 0);

        QVERIFY(!rowFor(page, QStringLiteral("uninstallLogs")).value("enabled").toBool());
        QVERIFY(QDir().mkpath(Paths::appLogs()));
        // Any setting of the page would do here: making the folder alone changes nothing that is
        // stored, and the change makes the page build its rows again with the folder in place.
        d.setValue(QStringLiteral("preselectsLikely"), true);
        QTRY_VERIFY(rowFor(page, QStringLiteral("uninstallLogs")).value("enabled").toBool());
        d.remove(QStringLiteral("preselectsLikely"));

        nav.setActivate(CleanupCategory::logs);
        nav.show(SettingsTab::cleanup, QStringLiteral("bereiche"));
        // Set a second time because show() drops a pending hand-over. Now both a target and a
        // category are waiting, and the card has to clear the one and replace the other.
        nav.setActivate(CleanupCategory::logs);
        page.trigger(QStringLiteral("toSelfRemoval"));
        QVERIFY(!nav.activate());
        QCOMPARE(nav.targetTabName(), QStringLiteral("about"));
        QCOMPARE(nav.targetAnchor(), QStringLiteral("quorvel-entfernen"));
        QCOMPARE(d.value(kRequested).toString(), QStringLiteral("about"));
        nav.setTarget(std::nullopt);
        d.remove(kRequested);
    }

    // A category handed over is switched on 1.1 s after the cleanup page
    // shows; a newer hand-over ends the older one at once and is not
    // cleared by it.
    void handOver()
    {
        Defaults::shared().remove(QString(CleanupPrefs::enabledKey));
        ManualClock clock;
        SettingsNavigator &nav = SettingsNavigator::shared();
        SettingsPageModel page(Defaults::shared(), nav, clock);
        // Shown, but no tab has been set yet, so it is not the cleanup page and the 5 seconds
        // below must not switch anything on.
        page.setShown(true);
        nav.setActivate(CleanupCategory::logs);
        clock.advanceMs(5000);
        QCOMPARE(storedCategories(), QStringLiteral("absent")); // not the cleanup page
        page.setTabName(QStringLiteral("cleanup"));
        // The wait starts when the cleanup page shows, not when the category was handed over: the
        // 5000 ms already passed do not count, and 1099 ms are one too few.
        clock.advanceMs(1099);
        QCOMPARE(storedCategories(), QStringLiteral("absent"));
        clock.advanceMs(1);
        // With nothing stored the set starts from the three default areas, and logs joins them.
        // The whole set is written, not just the new area.
        QCOMPARE(storedCategories(), QStringLiteral("caches,logs,temporary,trash"));
        QVERIFY(!nav.activate());

        // A second hand-over while the first waits.
        nav.setActivate(CleanupCategory::privacy);
        clock.advanceMs(500);
        // Only 500 of the 1100 ms have passed for privacy. The newer hand-over finishes it on the
        // spot, so its area is not lost, and then waits its own full time; finishing the older one
        // must not clear the newer name.
        nav.setActivate(CleanupCategory::aiModels);
        QCOMPARE(storedCategories(), QStringLiteral("caches,logs,privacy,temporary,trash"));
        QCOMPARE(nav.activateName(), QStringLiteral("aiModels"));
        clock.advanceMs(1100);
        QCOMPARE(storedCategories(), QStringLiteral("aiModels,caches,logs,privacy,temporary,trash"));
        QVERIFY(!nav.activate());

        // A page that goes finishes at once.
        nav.setActivate(CleanupCategory::orphans);
        // No time passes before this line. A page going off screen switches the waiting area on at
        // once, since its timer would otherwise end with nobody looking or not at all.
        page.setShown(false);
        QVERIFY(storedCategories().contains(QStringLiteral("orphans")));
        QVERIFY(!nav.activate());
        Defaults::shared().remove(QString(CleanupPrefs::enabledKey));
    }

    // The real window scrolls to a requested row and lights it.
    void jumpInWindow()
    {
        ManualClock clock;
        // The QML side takes its time from this clock, so the window's jump can be stepped like
        // the one in jumpTiming(). The guard takes the pointer back before the clock it points to
        // is gone.
        MotionClock::set(&clock);
        auto reset = qScopeGuard([] { MotionClock::set(nullptr); });
        KitEnvironment::shared().setReduceMotion(true);
        auto motion = qScopeGuard([] { KitEnvironment::shared().setReduceMotion(false); });
        KitTestSupport::WarningCollector warnings;
        AppShell shell({});
        // Asked for before the window exists, so the request has to wait in the navigator until
        // the page is built and shown.
        SettingsNavigator::shared().show(SettingsTab::cleanup, QStringLiteral("bereich-privacy"));
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *scroller = window->findChild<QQuickItem *>(QStringLiteral("settingsScroller"));
        QVERIFY(scroller);
        QTRY_VERIFY(!SettingsNavigator::shared().target());
        // The target has been taken, but the page may not have moved yet: the scroll comes 350 ms
        // later by the clock, which has stood still so far.
        QCOMPARE(scroller->property("contentY").toReal(), 0.0);
        clock.advanceMs(350);
        QTRY_VERIFY(scroller->property("contentY").toReal() > 100);
        clock.advanceMs(450);
        QCOMPARE(SettingsNavigator::shared().highlighted(), QStringLiteral("bereich-privacy"));
        QQuickItem *marker = nullptr;
        for (QQuickItem *item : shownItems(window, "SettingsAnchorMarker"))
            if (item->property("anchor").toString() == QLatin1String("bereich-privacy"))
                marker = item;
        QVERIFY(marker);
        QTRY_COMPARE(marker->opacity(), 1.0);
        // The lit row is on screen.
        const QPointF at = marker->mapToItem(scroller, QPointF(0, marker->height() / 2));
        QVERIFY2(at.y() > 0 && at.y() < scroller->height(), qPrintable(QString::number(at.y())));
        QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir()).filePath("settings-cleanup-lit.png")));
        clock.advanceMs(2200);
        QCOMPARE(SettingsNavigator::shared().highlighted(), QString());
        // Another tab opens at its top, not where the last page was left.
        SettingsNavigator::shared().show(SettingsTab::about, QString());
        QTRY_COMPARE(window->findChild<QObject *>(QStringLiteral("settingsPage"))->property("tab").toString(),
                     QStringLiteral("about"));
        QTRY_COMPARE(scroller->property("contentY").toReal(), 0.0);
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // Which page a window coming on screen shows, and what stays stored.
    void openingTab_data()
    {
        // "request" is what is stored before the window comes up and "context" the tab matching
        // the main window, empty for none. "tab" is the name the selection then holds and "shown"
        // the page really shown for it.
        QTest::addColumn<QVariant>("request");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing") << QVariant() << "" << "general" << "general";
        QTest::newRow("context") << QVariant() << "maintenance" << "maintenance" << "maintenance";
        QTest::newRow("empty request, context") << QVariant("") << "developer" << "developer" << "developer";
        QTest::newRow("request beats context") << QVariant("about") << "cleanup" << "about" << "about";
        QTest::newRow("request, no context") << QVariant("updates") << "" << "updates" << "updates";
        // Raw names are matched exactly. An unknown name is kept as the selection's tab but shows
        // the general page, and it still beats the context tab, although the context alone would
        // have been valid.
        QTest::newRow("capitalised") << QVariant("Cleanup") << "cleanup" << "Cleanup" << "general";
        QTest::newRow("unknown") << QVariant("extras") << "" << "extras" << "general";
        // A stored value that is not text counts as no request at all, so the context decides;
        // with no context either, as in the row below, it is the general page.
        QTest::newRow("number") << QVariant(qint64(3)) << "uninstall" << "uninstall" << "uninstall";
        QTest::newRow("boolean") << QVariant(true) << "" << "general" << "general";
    }
    void openingTab()
    {
        QFETCH(QVariant, request);
        QFETCH(QString, context);
        QFETCH(QString, tab);
        QFETCH(QString, shown);
        Defaults &d = Defaults::shared();
        d.setValue(kRequested, request);
        SettingsNavigator::shared().setContextTab(SettingsTabs::fromRaw(context));
        SettingsSelection selection;
        selection.setWindowVisible(true);
        QCOMPARE(selection.tab(), tab);
        QCOMPARE(selection.shownTabName(), shown);
        // The request is taken: the key holds the empty text afterwards.
        QCOMPARE(d.value(kRequested).typeId(), QMetaType::QString);
        QCOMPARE(d.value(kRequested).toString(), QString());
    }

    // While the window is on screen the user's page stays; a request still
    // switches at once; hidden, the window follows the main window.
    void tabWhileOpen()
    {
        SettingsNavigator &nav = SettingsNavigator::shared();
        nav.setContextTab(SettingsTab::cleanup);
        SettingsSelection selection;
        selection.setWindowVisible(true);
        QCOMPARE(selection.tab(), QStringLiteral("cleanup"));

        selection.select(QStringLiteral("design"));
        // The main window moves on while the settings are open. The user's page must not jump, yet
        // the new context is remembered: it is what windowClosing() falls back to below.
        nav.setContextTab(SettingsTab::updates);
        QCOMPARE(selection.tab(), QStringLiteral("design"));
        selection.select(QStringLiteral("nonsense"));
        QCOMPARE(selection.tab(), QStringLiteral("design"));

        nav.show(SettingsTab::about);
        QCOMPARE(selection.tab(), QStringLiteral("about"));
        // Taken while the window is on screen, the request empties the key at once, without the
        // window having to open again.
        QCOMPARE(Defaults::shared().value(kRequested).toString(), QString());

        // Closing is enough to return to the main window's tab; the selection does not wait until
        // the window is hidden.
        selection.windowClosing();
        QCOMPARE(selection.tab(), QStringLiteral("updates"));
        selection.setWindowVisible(false);
        nav.setContextTab(std::nullopt);
        QCOMPARE(selection.tab(), QStringLiteral("general"));
        nav.setContextTab(SettingsTab::developer);
        QCOMPARE(selection.tab(), QStringLiteral("developer"));
        selection.setWindowVisible(true);
        QCOMPARE(selection.tab(), QStringLiteral("developer"));
    }

    // Notification and names: the context signal comes only for real changes, and show() with a
    // text accepts only known raw names. The three calls below make two changes, to cleanup and
    // back to none; the repeated one is silent.
    void navigator()
    {
        SettingsNavigator &nav = SettingsNavigator::shared();
        QSignalSpy changed(&nav, &SettingsNavigator::contextTabChanged);
        nav.setContextTab(SettingsTab::cleanup);
        nav.setContextTab(SettingsTab::cleanup);
        nav.setContextTab(std::nullopt);
        QCOMPARE(changed.count(), 2);

        nav.show(QStringLiteral("permissions"));
        QCOMPARE(Defaults::shared().value(kRequested).toString(), QStringLiteral("permissions"));
        // Case matters, so this is no tab and the general page is stored. The selection treats an
        // unknown stored name differently: it keeps the text and only shows the general page.
        nav.show(QStringLiteral("About"));
        QCOMPARE(Defaults::shared().value(kRequested).toString(), QStringLiteral("general"));
    }

    // The main window keeps the navigator told which tab matches what it
    // shows, and lets go of it when it goes.
    void mainWindowContext()
    {
        Defaults &d = Defaults::shared();
        SettingsNavigator &nav = SettingsNavigator::shared();
        d.setValue(QStringLiteral("startSection"), QStringLiteral("updates"));
        {
            // The inner scope ends the model's life before the test does, so the line after it can
            // check that its context tab has gone with it.
            MainWindowModel main;
            QCOMPARE(nav.contextTabName(), QStringLiteral("updates"));
            main.select(QStringLiteral("developer"));
            QCOMPARE(nav.contextTabName(), QStringLiteral("developer"));
            main.showDashboard();
            // The dashboard has no settings page of its own, so there is no context tab, and
            // asking for the settings from there stores the general page.
            QCOMPARE(nav.contextTab(), std::nullopt);
            main.requestSettingsTab();
            QCOMPARE(d.value(kRequested).toString(), QStringLiteral("general"));
            main.openFromDashboard(QStringLiteral("uninstall"));
            QCOMPARE(nav.contextTabName(), QStringLiteral("uninstall"));
            main.requestSettingsTab();
            QCOMPARE(d.value(kRequested).toString(), QStringLiteral("uninstall"));
        }
        QCOMPARE(nav.contextTab(), std::nullopt);
        d.remove(QStringLiteral("startSection"));
    }

    // Stored values of another type read as the defaults and stay as they are.
    void pageValues_data()
    {
        // "stored" is what lies in the settings, an invalid value meaning nothing, and "shown"
        // what the page's row must offer for it. Types are strict: a text "true" is no boolean and
        // a number 0 is not "off", so both show the default.
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("shown");
        QTest::newRow("dashboard text") << "general" << "showsDashboard" << QVariant("nein") << QVariant(true);
        QTest::newRow("dashboard off") << "general" << "showsDashboard" << QVariant(false) << QVariant(false);
        QTest::newRow("start missing") << "general" << "startSection" << QVariant() << QVariant("dashboard");
        QTest::newRow("start capital") << "general" << "startSection" << QVariant("Updates") << QVariant("dashboard");
        QTest::newRow("start number") << "general" << "startSection" << QVariant(qint64(2)) << QVariant("dashboard");
        QTest::newRow("start updates") << "general" << "startSection" << QVariant("updates") << QVariant("updates");
        QTest::newRow("background number") << "general" << "runsInBackground" << QVariant(qint64(0)) << QVariant(true);
        QTest::newRow("appearance number") << "design" << "appearance" << QVariant(qint64(2)) << QVariant("system");
        QTest::newRow("appearance dark") << "design" << "appearance" << QVariant("dark") << QVariant("dark");
        QTest::newRow("window mode unknown") << "design" << "windowMode" << QVariant("huge") << QVariant("comfortable");
        QTest::newRow("notice unknown") << "design" << "noticePosition" << QVariant("middle") << QVariant("topCenter");
        QTest::newRow("removal text") << "uninstall" << "removalMode" << QVariant("Trash") << QVariant("trash");
        QTest::newRow("dry run text") << "developer" << "devDryRun" << QVariant("true") << QVariant(false);
        QTest::newRow("logging text") << "developer" << "devLogging" << QVariant("false") << QVariant(true);
        QTest::newRow("asks missing") << "maintenance" << "asksBeforeSnapshots" << QVariant() << QVariant(true);
    }
    void pageValues()
    {
        QFETCH(QString, tab);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, shown);
        Defaults &d = Defaults::shared();
        // An invalid value leaves the key without one, which gives the "missing" rows. The page is
        // created after this write, so it reads the value at its start and not as a change.
        d.setValue(key, stored);
        SettingsPageModel page;
        page.setTabName(tab);
        const QVariantMap row = rowFor(page, key);
        QVERIFY2(!row.isEmpty(), qPrintable(key));
        QCOMPARE(row.value(QStringLiteral("value")), shown);
        // Reading must not repair: the odd value stays in the store until the user chooses
        // something else.
        QCOMPARE(d.value(key), stored);
        d.remove(key);
    }

    // The start choice offers the dashboard only while it exists; switching
    // the dashboard off moves a dashboard start to the first section.
    void dashboardAndStart()
    {
        Defaults &d = Defaults::shared();
        SettingsPageModel page;
        QCOMPARE(optionValues(rowFor(page, QStringLiteral("startSection"))).first(), QStringLiteral("dashboard"));
        // No start section is stored here, which means the dashboard. With the dashboard gone that
        // start would lead nowhere, so the first section is stored in its place.
        page.setSwitch(QStringLiteral("showsDashboard"), false);
        QCOMPARE(d.value(QStringLiteral("startSection")).toString(), QStringLiteral("cleanup"));
        QTRY_COMPARE(optionValues(rowFor(page, QStringLiteral("startSection"))),
                     (QStringList{"cleanup", "maintenance", "updates", "uninstall", "developer"}));
        page.choose(QStringLiteral("startSection"), QStringLiteral("updates"));
        // On and off again with "updates" as the start: only a start at the dashboard is moved,
        // another choice survives the round trip.
        page.setSwitch(QStringLiteral("showsDashboard"), true);
        page.setSwitch(QStringLiteral("showsDashboard"), false);
        QCOMPARE(d.value(QStringLiteral("startSection")).toString(), QStringLiteral("updates"));

        // Deleting for good always asks: the switch is held.
        page.setTabName(QStringLiteral("cleanup"));
        QVERIFY(rowFor(page, QString(PrefKey::asksBeforeCleanup)).value(QStringLiteral("enabled")).toBool());
        page.setSwitch(QString(CleanupPrefs::deletesPermanentlyKey), true);
        QTRY_VERIFY(!rowFor(page, QString(PrefKey::asksBeforeCleanup)).value(QStringLiteral("enabled")).toBool());
        for (const char *key : {"showsDashboard", "startSection", "cleanupDeletesPermanently"})
            d.remove(QLatin1String(key));
    }

    // One settings window: a second request brings the same one forward;
    // closing hides it, and the next request shows it again at the tab asked
    // for (also one asked for while it was hidden), at the top of its page.
    void oneWindow()
    {
        AppShell shell({});
        QVERIFY(!shell.settingsWindow());
        SettingsNavigator::shared().show(SettingsTab::maintenance);
        shell.openSettings();
        // A QPointer turns null if the window is destroyed, so the later comparisons would notice
        // a shell that deletes the window on closing instead of hiding it.
        QPointer<QQuickWindow> first = shell.settingsWindow();
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QCOMPARE(first->title(), QStringLiteral("Einstellungen"));
        QCOMPARE(first->size(), QSize(820, 740));
        auto *selection = first->property("view").value<QQuickItem *>()->property("selection").value<SettingsSelection *>();
        QVERIFY(selection);
        QTRY_COMPARE(selection->shownTabName(), QStringLiteral("maintenance"));

        selection->select(QStringLiteral("design"));
        // No request is pending this time, so bringing the window forward must leave the user on
        // the page just chosen.
        shell.openSettings();
        QCOMPARE(shell.settingsWindow(), first.data());
        QCOMPARE(selection->tab(), QStringLiteral("design"));
        // Counts over all top-level windows of the process by title, since a second window would
        // not show up in the shell's own pointer.
        int settingsWindows = 0;
        for (QWindow *w : QGuiApplication::topLevelWindows())
            settingsWindows += w->title() == QLatin1String("Einstellungen") && w->isVisible();
        QCOMPARE(settingsWindows, 1);

        first->close();
        QTRY_VERIFY(!first->isVisible());
        SettingsNavigator::shared().show(SettingsTab::about);
        shell.openSettings();
        QCOMPARE(shell.settingsWindow(), first.data());
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QTRY_COMPARE(selection->shownTabName(), QStringLiteral("about"));
        QObject *page = first->findChild<QObject *>(QStringLiteral("settingsPage"));
        QTRY_COMPARE(page->property("tab").toString(), QStringLiteral("about"));

        // Reopened on the same page, it starts at the top again.
        auto *scroller = first->findChild<QQuickItem *>(QStringLiteral("settingsScroller"));
        // The page has to be at least 100 taller than its view before it is scrolled, so that a
        // position of 100 is a real one within the content.
        QTRY_VERIFY(scroller->property("contentHeight").toReal() > scroller->height() + 100);
        scroller->setProperty("contentY", 100);
        first->close();
        QTRY_VERIFY(!first->isVisible());
        SettingsNavigator::shared().show(SettingsTab::about);
        shell.openSettings();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QCOMPARE(page->property("tab").toString(), QStringLiteral("about"));
        // Compared at once, without waiting: the window must already be at its top when it
        // appears, not move there afterwards.
        QCOMPARE(scroller->property("contentY").toReal(), 0.0);
        first->close();
    }

    // Closed with Escape while the pointer rests on a sidebar row, the window
    // opens again without that row's hover fill: no leave came while it was
    // hidden, and the pointer is elsewhere now.
    void sidebarHoverEndsWithTheWindow()
    {
        AppShell shell({});
        SettingsNavigator::shared().show(SettingsTab::general);
        shell.openSettings();
        QPointer<QQuickWindow> window = shell.settingsWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Escape is a key event and goes to the active window, so being exposed is not enough
        // here.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QQuickItem *row = nullptr;
        // QTRY_VERIFY evaluates its expression again until it holds, so the search runs until the
        // row exists, and the assignment keeps the item that was found. The search goes level by
        // level through all items and checks the visibility of the match itself.
        QTRY_VERIFY((row = [&]() -> QQuickItem * {
            QList<QQuickItem *> pending{window->contentItem()};
            while (!pending.isEmpty()) {
                QQuickItem *item = pending.takeFirst();
                if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String("SettingsSidebarRow"))
                    && item->property("tab").toString() == QLatin1String("design") && item->isVisible())
                    return item;
                pending << item->childItems();
            }
            return nullptr;
        }()));
        const QPoint over = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        QTest::mouseMove(window, over);
        QTRY_VERIFY(row->property("hovered").toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!window->isVisible());

        SettingsNavigator::shared().show(SettingsTab::general);
        // The same window is opened again, so `row` is the same item as before and its old hover
        // state would still be there to see. The check below does not wait, as the first picture
        // already has to be right.
        shell.openSettings();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(!row->property("hovered").toBool());
        QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("settings-reopened.png"))));
        // The pointer still works the fill.
        QTest::mouseMove(window, over + QPoint(0, 1));
        QTRY_VERIFY(row->property("hovered").toBool());
        window->close();
    }

    // A window made ahead: hidden, with the page it would open on and the
    // Mavrix page aside. Opening at either only shows it, the page aside
    // reading its state again (a port stored meanwhile shows) and taking its
    // jump; another tab is built as it opens. Closing still only hides it.
    void madeAhead_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("anchor");
        // Names the view's property that held the wanted page before the window opened: "page" for
        // the one it opens on, "pageAside" for the one kept ready. Empty means that neither was
        // ready and the page is built on opening.
        QTest::addColumn<QString>("madeAs");
        QTest::newRow("general") << "general" << "" << "page";
        QTest::newRow("mavrix at its tiles") << "developer" << "dev-kacheln" << "pageAside";
        QTest::newRow("another tab") << "maintenance" << "" << "";
    }
    void madeAhead()
    {
        QFETCH(QString, tab);
        QFETCH(QString, anchor);
        QFETCH(QString, madeAs);
        ManualClock clock;
        MotionClock::set(&clock);
        auto reset = qScopeGuard([] { MotionClock::set(nullptr); });
        KitEnvironment::shared().setReduceMotion(true);
        auto motion = qScopeGuard([] { KitEnvironment::shared().setReduceMotion(false); });
        Defaults &d = Defaults::shared();
        d.remove(QStringLiteral("developerPorts"));
        auto ports = qScopeGuard([&d] { d.remove(QStringLiteral("developerPorts")); });
        KitTestSupport::WarningCollector warnings;

        AppShell shell({});
        QSignalSpy prepared(&shell, &AppShell::settingsPrepared);
        shell.prepareSettings();
        // The pages are built while the event loop runs, so this has to wait. The limit is far
        // above the default of QTRY_VERIFY, since two whole pages are made here.
        QTRY_VERIFY_WITH_TIMEOUT(shell.isSettingsPrepared(), 60000);
        QCOMPARE(prepared.count(), 1);
        QPointer<QQuickWindow> window = shell.settingsWindow();
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        auto *view = window->property("view").value<QQuickItem *>();
        // QPointers, so a page thrown away and built anew cannot pass for the prepared one: the
        // pointer would be null.
        QPointer<QQuickItem> ahead = view->property("page").value<QQuickItem *>();
        QPointer<QQuickItem> aside = view->property("pageAside").value<QQuickItem *>();
        QCOMPARE(ahead->property("tab").toString(), QStringLiteral("general"));
        QCOMPARE(aside->property("tab").toString(), QStringLiteral("developer"));
        QPointer<QQuickItem> profiles = itemNamed(aside, QStringLiteral("devProfilesSections"));
        QVERIFY(profiles);
        // The waiting page must not carry the name that lookups in the window use. Otherwise
        // findChild() could return the scroller of a page nobody sees.
        QCOMPARE(aside->findChild<QObject *>(QStringLiteral("settingsScroller")), nullptr);

        // Stored after the page aside was built and before it is shown. That page has to read its
        // state again when it comes forward, or it would still show the ports it was made with.
        d.setValue(QStringLiteral("developerPorts"), QVariantList{qint64(4711)});
        const auto wanted = SettingsTabs::fromRaw(tab);
        QVERIFY(wanted);
        if (anchor.isEmpty())
            SettingsNavigator::shared().show(*wanted);
        else
            SettingsNavigator::shared().show(*wanted, anchor);
        shell.openSettings();
        QCOMPARE(shell.settingsWindow(), window.data());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *page = view->property("page").value<QQuickItem *>();
        // No waiting here: the right page has to be in place as soon as the window is exposed,
        // which is the point of making it ahead.
        QCOMPARE(page->property("tab").toString(), tab);
        QCOMPARE(window->findChild<QObject *>(QStringLiteral("settingsPage")), page);
        // Compares the items themselves. The right tab in a newly built page would pass the check
        // above but not this one.
        if (!madeAs.isEmpty())
            QCOMPARE(page, madeAs == QLatin1String("page") ? ahead.data() : aside.data());
        if (tab == QLatin1String("developer")) {
            // The same sections, not built anew, with what was stored meanwhile.
            QCOMPARE(itemNamed(page, QStringLiteral("devProfilesSections")), profiles.data());
            QCOMPARE(page->property("model").value<SettingsPageModel *>()->portsText(), QStringLiteral("4711"));
        }
        if (!anchor.isEmpty()) {
            auto *scroller = window->findChild<QQuickItem *>(QStringLiteral("settingsScroller"));
            QVERIFY(scroller);
            QTRY_VERIFY(!SettingsNavigator::shared().target());
            clock.advanceMs(350);
            QTRY_VERIFY(scroller->property("contentY").toReal() > 0);
            clock.advanceMs(450);
            QCOMPARE(SettingsNavigator::shared().highlighted(), anchor);
            // Lets the light run out, so the row is dark and the timers are done before the window
            // closes.
            clock.advanceMs(2200);
        }
        window->close();
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(shell.settingsWindow(), window.data());
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // A closed window goes back to its page's top while hidden and is drawn
    // so once, whatever it showed: reopened at the Mavrix tiles, it shows the
    // top it was drawn with (nothing of the page to paint anew) and glides
    // to the tiles again from there.
    void closedWindowIsDrawnAtItsTop()
    {
        ManualClock clock;
        MotionClock::set(&clock);
        auto reset = qScopeGuard([] { MotionClock::set(nullptr); });
        KitEnvironment::shared().setReduceMotion(true);
        auto motion = qScopeGuard([] { KitEnvironment::shared().setReduceMotion(false); });
        AppShell shell({});
        shell.prepareSettings();
        QTRY_VERIFY_WITH_TIMEOUT(shell.isSettingsPrepared(), 60000);
        QPointer<QQuickWindow> window = shell.settingsWindow();
        QVERIFY(window);
        // Run twice: once with the page untouched, once after it was scrolled and closed. Both
        // times the shell shows the same window and the jump has not begun when this returns,
        // since the clock stands still.
        const auto jumpToTheTiles = [&] {
            SettingsNavigator::shared().show(SettingsTab::developer, QStringLiteral("dev-kacheln"));
            shell.openSettings();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        };
        jumpToTheTiles();
        auto *scroller = window->findChild<QQuickItem *>(QStringLiteral("settingsScroller"));
        QVERIFY(scroller);
        QTRY_VERIFY(!SettingsNavigator::shared().target());
        clock.advanceMs(350);
        QTRY_VERIFY(scroller->property("contentY").toReal() > 0);
        // The light's start and its full time in one step, so the tiles are dark again before
        // closing and no highlight is left for the hidden frame.
        clock.advanceMs(450 + 2200);

        int hiddenFrames = 0;
        // With a threaded scene graph this signal comes from the render thread. A direct
        // connection looks at the window's state when the frame is made; a queued one would run
        // later, when the state may have changed.
        connect(window, &QQuickWindow::afterRendering, this, [&] {
            if (!window->isVisible())
                ++hiddenFrames;
        }, Qt::DirectConnection);
        window->close();
        QTRY_VERIFY(!window->isVisible());
        QTRY_VERIFY(hiddenFrames > 0);
        QCOMPARE(scroller->property("contentY").toReal(), 0.0);

        jumpToTheTiles();
        // The same scroller as before closing, at 0 although the tiles were asked for: the clock
        // has not reached the 350 ms at which the jump scrolls.
        QCOMPARE(window->findChild<QQuickItem *>(QStringLiteral("settingsScroller")), scroller);
        QCOMPARE(scroller->property("contentY").toReal(), 0.0);
        QVERIFY(window->grabWindow().save(
            QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("settings-mavrix-reopened.png"))));
        QTRY_VERIFY(!SettingsNavigator::shared().target());
        clock.advanceMs(350);
        QTRY_VERIFY(scroller->property("contentY").toReal() > 0);
        clock.advanceMs(450);
        QCOMPARE(SettingsNavigator::shared().highlighted(), QStringLiteral("dev-kacheln"));
        clock.advanceMs(2200);
        window->close();
        QTRY_VERIFY(!window->isVisible());
    }

    // Every section's explanation is drawn in a window made ahead while
    // hidden and then shown, on the page it was made with, on the Mavrix
    // page that waited aside, on a page that was aside for a while, and
    // after a reopen.
    void footersDrawn()
    {
        AppShell shell({});
        shell.prepareSettings();
        QTRY_VERIFY_WITH_TIMEOUT(shell.isSettingsPrepared(), 60000);
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(window && !window->isVisible());
        auto *selection = window->property("view").value<QQuickItem *>()->property("selection").value<SettingsSelection *>();
        // Looks the page up through the view on each call, as the item behind "page" changes with
        // the tab.
        auto pageTab = [window] {
            auto *view = window->property("view").value<QQuickItem *>();
            return view->property("page").value<QQuickItem *>()->property("tab").toString();
        };

        SettingsNavigator::shared().show(SettingsTab::general);
        shell.openSettings();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(pageTab(), QStringLiteral("general"));
        QTRY_VERIFY2(undrawnFooters(window).isEmpty(), qPrintable(undrawnFooters(window).join(QLatin1Char('\n'))));
        // The order is chosen: developer waited aside, updates is new, and general and then
        // updates again come back after having been left. A page that loses its explanations while
        // out of sight would show up at the second visit.
        for (const char *tab : {"developer", "updates", "general", "updates", "about"}) {
            selection->select(QLatin1String(tab));
            QTRY_COMPARE(pageTab(), QLatin1String(tab));
            QTRY_VERIFY2(undrawnFooters(window).isEmpty(), qPrintable(undrawnFooters(window).join(QLatin1Char('\n'))));
        }

        // Closed and opened again on a page that was aside.
        window->close();
        QTRY_VERIFY(!window->isVisible());
        SettingsNavigator::shared().show(SettingsTab::updates);
        shell.openSettings();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(pageTab(), QStringLiteral("updates"));
        QTRY_VERIFY2(undrawnFooters(window).isEmpty(), qPrintable(undrawnFooters(window).join(QLatin1Char('\n'))));
        window->close();
    }

    // Clicks on the page reach the stored settings, and the page follows.
    void clicksStore()
    {
        Defaults &d = Defaults::shared();
        AppShell shell({});
        SettingsNavigator::shared().show(SettingsTab::design);
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *dark = nullptr;
        // Searched for until found, since the page's controls may not be there in the first
        // moment. The segment is recognised by its German text.
        QTRY_VERIFY((dark = [&]() -> QQuickItem * {
            for (QQuickItem *segment : shownItems(window, "SwitchSegment"))
                if (segment->property("text").toString() == QLatin1String("Dunkel"))
                    return segment;
            return nullptr;
        }()));
        clickOn(window, dark);
        // Checked without waiting, since the click's handler has stored the value by the time the
        // synthetic click returns.
        QCOMPARE(d.value(QStringLiteral("appearance")).toString(), QStringLiteral("dark"));

        // The sidebar: the general page; its first switch shows the dashboard.
        QQuickItem *general = shownItems(window, "SettingsSidebarRow").value(0);
        QVERIFY(general);
        clickOn(window, general);
        auto *selection = window->property("view").value<QQuickItem *>()->property("selection").value<SettingsSelection *>();
        QCOMPARE(selection->tab(), QStringLiteral("general"));
        QList<QQuickItem *> switches;
        // The assignment inside the expression keeps the list of the last attempt, so `switches`
        // holds the items that ended the wait.
        QTRY_VERIFY(!(switches = shownItems(window, "PowerSwitch")).isEmpty());
        QVERIFY(switches.first()->property("isOn").toBool());
        clickOn(window, switches.first());
        QCOMPARE(d.value(QStringLiteral("showsDashboard")), QVariant(false));
        // Switching the dashboard off also stores a new start section, the same rule as in
        // dashboardAndStart(), here reached through a real click.
        QCOMPARE(d.value(QStringLiteral("startSection")).toString(), QStringLiteral("cleanup"));
        QTRY_VERIFY(!shownItems(window, "PowerSwitch").first()->property("isOn").toBool());

        // "Schließen" closes the window.
        QQuickItem *close = window->findChild<QQuickItem *>(QStringLiteral("settingsClose"));
        QVERIFY(close);
        clickOn(window, close);
        QTRY_VERIFY(!window->isVisible());
        for (const char *key : {"appearance", "showsDashboard", "startSection"})
            d.remove(QLatin1String(key));
        Theme::shared().pinAppearance(std::nullopt);
    }

    // The cleanup model sees the settings window as open while it is on
    // screen and learns of its closing, through the shell's window watch.
    void cleanupModelSeesTheWindow()
    {
        ManualClock clock;
        CleanupCenter model(CleanupCenter::Services{}, clock);
        AppWindowWatch watch;
        QStringList closed;
        // Connected before the settings window exists, so the model hears of the opening as well
        // as of the closing.
        model.setWindowWatch(&watch);
        // A second listener, to see exactly which titles close.
        AppWindowWatch recorder;
        recorder.watchClosing([&closed](const QString &title) { closed << title; });

        // Without the window a change is mirrored at once.
        Defaults &d = Defaults::shared();
        d.setValue(QString(CleanupPrefs::enabledKey), QStringList{"caches", "logs"});
        QTRY_VERIFY(model.enabledCategories().contains(CleanupCategory::logs));

        AppShell shell({});
        shell.openSettings();
        QVERIFY(QTest::qWaitForWindowExposed(shell.settingsWindow()));
        QVERIFY(watch.visibleWindowTitles().contains(QStringLiteral("Einstellungen")));

        // Changes wait while the window is open and arrive when it closes.
        d.setValue(QString(CleanupPrefs::enabledKey), QStringList{"caches", "trash"});
        // Shows that something does not happen, so there is nothing to wait for. Two rounds of the
        // event loop give a queued change, and one it may queue in turn, the time to arrive.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(model.enabledCategories().contains(CleanupCategory::logs));
        shell.settingsWindow()->close();
        // The title arrives while close() is still running, once, and before the wait for the
        // window to be hidden.
        QCOMPARE(closed, QStringList{QStringLiteral("Einstellungen")});
        QTRY_VERIFY(model.enabledCategories().contains(CleanupCategory::trash));
        QVERIFY(!model.enabledCategories().contains(CleanupCategory::logs));
        QTRY_VERIFY(!shell.settingsWindow()->isVisible());
        QVERIFY(!watch.visibleWindowTitles().contains(QStringLiteral("Einstellungen")));
        // `watch` is declared after the model and so is destroyed first; the model has to let go
        // of it while it still exists.
        model.setWindowWatch(nullptr);
        Defaults::shared().remove(QString(CleanupPrefs::enabledKey));
    }

    // A settings switch flips on every click, whichever half it lands on
    // (the knob's or the other mark's). Space flips it too.
    void powerSwitchFlipsOnEveryClick()
    {
        Defaults &d = Defaults::shared();
        d.remove(QStringLiteral("showsDashboard"));
        auto reset = qScopeGuard([&d] {
            d.remove(QStringLiteral("showsDashboard"));
            // Switching the dashboard off stores a start section too, so that key has to be
            // removed along with the switch's own.
            d.remove(QStringLiteral("startSection"));
        });
        AppShell shell({});
        SettingsNavigator::shared().show(SettingsTab::general);
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The first switch of the page: "Dashboard anzeigen".
        auto dashboard = [window] { return shownItems(window, "PowerSwitch").value(0); };
        QTRY_VERIFY(dashboard());
        // `at` is the part of the switch's width, so 0.25 hits the left half and 0.75 the right
        // one, at mid height.
        auto click = [&](qreal at) {
            QQuickItem *sw = dashboard();
            const QRectF r = LayoutChecks::sceneRect(sw);
            QTest::mouseClick(window, Qt::LeftButton, {}, QPointF(r.left() + r.width() * at, r.center().y()).toPoint());
        };
        auto stored = [&d] { return SettingsRows::flag(d, QStringLiteral("showsDashboard"), true); };
        struct Step { qreal at; bool after; };
        // Starting from on, each click must turn the state around: two on the left, two on the
        // right, then one on each side. A switch that took its halves as "on" and "off" would fail
        // at the second step, where the left half is hit again but the result has to be the
        // opposite.
        for (const Step &step : {Step{0.25, false}, Step{0.1, true}, Step{0.75, false}, Step{0.9, true},
                                 Step{0.6, false}, Step{0.3, true}}) {
            click(step.at);
            QTRY_COMPARE(dashboard()->property("isOn").toBool(), step.after);
            QCOMPARE(stored(), step.after);
        }
        dashboard()->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(!stored());
        // The page changed under the switch; it keeps the focus.
        QCOMPARE(window->activeFocusItem(), dashboard());
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(stored());
        window->close();
    }

    // Keyboard alone, in a window made ahead and then shown: the first Tab
    // reaches the sidebar, whose nine rows come first; Space opens a row's
    // page, whose every control follows, each in view above the footer with
    // its ring, then "Schließen". The arrows step through the sidebar.
    void keyboardAlone_data()
    {
        QTest::addColumn<QString>("density");
        QTest::newRow("regular") << "regular";
        QTest::newRow("compact") << "compact";
    }
    void keyboardAlone()
    {
        QFETCH(QString, density);
        // Set before the shell is made, so the window is laid out in this density from the start;
        // the guard returns to the regular one.
        KitEnvironment::shared().setDensityName(density);
        auto regular = qScopeGuard([] { KitEnvironment::shared().setDensityName(QStringLiteral("regular")); });
        AppShell shell({});
        shell.prepareSettings();
        QTRY_VERIFY_WITH_TIMEOUT(shell.isSettingsPrepared(), 60000);
        SettingsNavigator::shared().show(SettingsTab::general);
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *view = window->property("view").value<QQuickItem *>();
        auto *selection = view->property("selection").value<SettingsSelection *>();
        QQuickItem *close = itemNamed(view, QStringLiteral("settingsClose"));
        QVERIFY(close);
        const QList<QQuickItem *> rows = shownItems(window, "SettingsSidebarRow");
        QCOMPARE(rows.size(), 9);
        // The top edge of the bar that holds the close button. Controls above it are in view,
        // those reaching below it are hidden behind the footer.
        const qreal footerTop = LayoutChecks::sceneRect(close->parentItem()).top();
        const QRectF windowRect(0, 0, window->width(), window->height());

        // The window hands its first focus back to itself once it is in
        // front (queued calls); the user's first key comes after that.
        for (int n = 0; n < 5; ++n)
            QCoreApplication::processEvents();
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem(), rows.first());
        // The tabs in their fixed order. The loop below pairs tabs[i] with rows[i], so the sidebar
        // has to list its rows in this same order.
        const QStringList tabs = [] {
            QStringList out;
            for (SettingsTab tab : SettingsTabs::all())
                out << SettingsTabs::rawValue(tab);
            return out;
        }();
        for (int i = 0; i < rows.size(); ++i) {
            // Tab to the page's row and open it.
            for (int n = 0; n < 200 && window->activeFocusItem() != rows[i]; ++n)
                QTest::keyClick(window, Qt::Key_Tab);
            QCOMPARE(window->activeFocusItem(), rows[i]);
            QTest::keyClick(window, Qt::Key_Space);
            QTRY_COMPARE(selection->shownTabName(), tabs[i]);
            auto *page = view->property("page").value<QQuickItem *>();
            QTRY_COMPARE(page->property("tab").toString(), tabs[i]);
            auto *scroller = itemNamed(page, QStringLiteral("settingsScroller"));
            QVERIFY(scroller);
            QTest::qWait(50);

            // Every control of the page that takes Tab, as the user sees it now.
            QList<QQuickItem *> expected;
            // Gathers what should take part in the Tab order: items with activeFocusOnTab, leaving
            // out hidden or disabled branches. It starts at the page's scroller, so the sidebar
            // and the footer are not in the list.
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                if (!item->isVisible() || !item->isEnabled())
                    return;
                if (item->activeFocusOnTab())
                    expected << item;
                for (QQuickItem *child : item->childItems())
                    walk(child);
            };
            walk(scroller);

            QList<QQuickItem *> reached;
            // The focus is on row i. Tab first passes the remaining sidebar rows, which are
            // skipped, then the page's controls, and ends at the close button. Each control is
            // checked while it has the focus, because the page is expected to have scrolled it
            // into view just then.
            for (int n = 0; n < 200; ++n) {
                QTest::keyClick(window, Qt::Key_Tab);
                QQuickItem *focused = window->activeFocusItem();
                QVERIFY(focused);
                if (rows.contains(focused))
                    continue;
                if (focused == close)
                    break;
                reached << focused;
                const QRectF r = LayoutChecks::sceneRect(focused);
                const QString where = tabs[i] + QStringLiteral(": ") + LayoutChecks::describe(focused);
                QVERIFY2(LayoutChecks::isShown(focused), qPrintable(where + QStringLiteral(" is hidden")));
                QVERIFY2(LayoutChecks::inside(r, windowRect), qPrintable(where + QStringLiteral(" is outside the window")));
                // Being inside the window is not enough: a control could lie behind the footer or
                // above the scroller's top edge, so both edges are checked too, within the layout
                // tolerance.
                QVERIFY2(r.bottom() <= footerTop + LayoutChecks::kTolerance && r.top() >= LayoutChecks::sceneRect(scroller).top() - LayoutChecks::kTolerance,
                         qPrintable(where + QStringLiteral(" is not in view")));
                QVERIFY2(ringShown(window, focused), qPrintable(where + QStringLiteral(" shows no ring")));
            }
            QCOMPARE(window->activeFocusItem(), close);
            // A focus scope counts as reached when the focus went inside it.
            auto isReached = [&reached](QQuickItem *item) {
                // Climbs from each reached item to its ancestors, so a compound control counts
                // when the focus landed on a part inside it.
                for (QQuickItem *r : std::as_const(reached))
                    for (QQuickItem *p = r; p; p = p->parentItem())
                        if (p == item)
                            return true;
                return false;
            };
            for (QQuickItem *item : std::as_const(expected))
                QVERIFY2(isReached(item), qPrintable(tabs[i] + QStringLiteral(": Tab never reaches ") + LayoutChecks::describe(item)));
            // The permissions page may have nothing to focus; on the others an empty list would
            // mean that the walk went straight past the page.
            QVERIFY2(!reached.isEmpty() || tabs[i] == QLatin1String("permissions"), qPrintable(tabs[i]));
        }

        // The arrows: up from "Über" opens "Berechtigungen", down comes back.
        rows.last()->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Up);
        QTRY_COMPARE(selection->shownTabName(), QStringLiteral("permissions"));
        QCOMPARE(window->activeFocusItem(), rows[7]);
        QTest::keyClick(window, Qt::Key_Down);
        QTRY_COMPARE(selection->shownTabName(), QStringLiteral("about"));
        QCOMPARE(window->activeFocusItem(), rows[8]);
        const QDir render(KitTestSupport::renderDir());
        QVERIFY(window->grabWindow().save(render.filePath(QStringLiteral("settings-keyboard-sidebar-%1.png").arg(density))));
        // The link is somewhere among the page's controls, so Tab is pressed until it has the
        // focus. 40 presses are the limit, and the check after the loop tells when it was not
        // reached.
        for (int n = 0; n < 40 && window->activeFocusItem()->objectName() != QLatin1String("aboutLink"); ++n)
            QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("aboutLink"));
        QVERIFY(window->grabWindow().save(render.filePath(QStringLiteral("settings-keyboard-link-%1.png").arg(density))));
        window->close();
    }

    // Escape and the close keys close the settings window, as they close
    // help and About; a question open over the page takes Escape first.
    void closesByKeyboard_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
        // The platform's standard close keys. Qt swaps Control and Command on macOS, so there the
        // sequence named Ctrl+W is pressed as Command+W.
        QTest::newRow("Ctrl+W") << QKeySequence(QKeySequence::Close);
    }
    void closesByKeyboard()
    {
        QFETCH(QKeySequence, keys);
        AppShell shell({});
        SettingsNavigator::shared().show(SettingsTab::general);
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::keySequence(window, keys);
        QTRY_VERIFY(!window->isVisible());

        // Reopened: the restart question after a language change.
        Defaults &d = Defaults::shared();
        const QVariant language = d.value(QStringLiteral("appLanguage"));
        // The value may be invalid, when no language was stored; writing that back leaves the key
        // without a value, as it was.
        auto restore = qScopeGuard([&d, language] { d.setValue(QStringLiteral("appLanguage"), language); });
        shell.openSettings();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *page = window->property("view").value<QQuickItem *>()->property("page").value<QQuickItem *>();
        auto *model = page->property("model").value<SettingsPageModel *>();
        // Takes the language that is not chosen now. Choosing the present one would ask nothing,
        // as generalPage() checks, and the wait below would run out.
        model->choose(QStringLiteral("appLanguage"), InterfaceLanguage::chosen(d) == AppLanguage::en
                                                          ? QStringLiteral("de") : QStringLiteral("en"));
        QQuickItem *dialog = nullptr;
        QTRY_VERIFY((dialog = [&]() -> QQuickItem * {
            // The item behind a Qt Quick popup has this class name. The first one shown is taken,
            // as no other popup is open here.
            for (QQuickItem *item : shownItems(window, "QQuickPopupItem"))
                return item;
            return nullptr;
        }()));
        QTest::keyClick(window, Qt::Key_Escape);
        // Escape ends the question and nothing else; the window stays until the same keys are
        // pressed again with no question in front.
        QTRY_VERIFY(!model->dialog()->request());
        QVERIFY(window->isVisible());
        QTest::keySequence(window, keys);
        QTRY_VERIFY(!window->isVisible());
    }

    // The restart question after a language change lies inside the settings
    // window, shadow included, over the page beside the sidebar, in both
    // densities and in English; its buttons lie inside it.
    void restartQuestionInsideTheWindow_data()
    {
        QTest::addColumn<QString>("density");
        QTest::addColumn<bool>("english");
        // Four rows, from "regular de" to "compact en": the texts differ in length and the density
        // changes the sizes, so each pair is a layout of its own.
        for (const char *density : {"regular", "compact"})
            for (bool english : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(density), english ? "en" : "de")))
                    << QString::fromLatin1(density) << english;
    }
    void restartQuestionInsideTheWindow()
    {
        QFETCH(QString, density);
        QFETCH(bool, english);
        Defaults &d = Defaults::shared();
        const QVariant language = d.value(QStringLiteral("appLanguage"));
        const Density before = KitEnvironment::shared().density();
        // Declared before the guard, so the guard removes it from the application before it is
        // destroyed.
        QTranslator translator;
        if (english) {
            QVERIFY(translator.load(QStringLiteral(":/i18n/quorvel_en.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        auto restore = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&translator);
            KitEnvironment::shared().setDensity(before);
            // Returns to the state with nothing stored first and then writes the earlier value
            // only if there was one.
            InterfaceLanguage::choose(AppLanguage::system, d);
            if (language.isValid())
                d.setValue(QStringLiteral("appLanguage"), language);
        });
        KitEnvironment::shared().setDensityName(density);
        AppShell shell({});
        SettingsNavigator::shared().show(SettingsTab::general);
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *page = window->property("view").value<QQuickItem *>()->property("page").value<QQuickItem *>();
        auto *model = page->property("model").value<SettingsPageModel *>();
        model->choose(QStringLiteral("appLanguage"), InterfaceLanguage::chosen(d) == AppLanguage::en
                                                          ? QStringLiteral("de") : QStringLiteral("en"));
        QQuickItem *dialog = nullptr;
        QTRY_VERIFY((dialog = [&]() -> QQuickItem * {
            for (QQuickItem *item : shownItems(window, "QQuickPopupItem"))
                return item;
            return nullptr;
        }()));
        // The popup item exists before it has faded in and been laid out. Measured earlier, its
        // box could be empty or still moving.
        QTRY_VERIFY(dialog->opacity() == 1.0 && dialog->width() > 0);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir())
                                              .filePath(QStringLiteral("settings-restart-%1-%2.png")
                                                            .arg(density, english ? QStringLiteral("en") : QStringLiteral("de")))));
        const QRectF box = dialog->mapRectToScene(QRectF(0, 0, dialog->width(), dialog->height()));
        const QRectF inside(QPointF(0, 0), QSizeF(window->size()));
        // The soft shadow reaches 16 beyond the box.
        QVERIFY2(inside.contains(box.adjusted(-16, -16, 16, 16)),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
        const QQuickItem *sidebar = itemNamed(window->contentItem(), QStringLiteral("settingsSidebar"));
        QVERIFY(sidebar);
        // The question belongs to the page, so its left edge may touch the sidebar's right edge
        // but not cover it.
        QVERIFY2(box.left() >= sidebar->mapRectToScene(QRectF(0, 0, sidebar->width(), 1)).right(),
                 qPrintable(QString::number(box.left())));
        QStringList buttons;
        // Both kinds of button are searched in the whole window, page included, so the object name
        // decides which of them belong to the question.
        for (QQuickItem *button : shownItems(window, "ProminentButton") + shownItems(window, "SecondaryButton")) {
            const QRectF r = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            if (button->objectName().startsWith(QLatin1String("dialogButton"))) {
                buttons << button->property("text").toString();
                QVERIFY2(box.contains(r), qPrintable(button->property("text").toString()));
            }
        }
        QCOMPARE(buttons.size(), 2);
        QVERIFY(buttons.contains(english ? QStringLiteral("Restart Now") : QStringLiteral("Jetzt neu starten")));
        // The second answer, which restarts nothing. No launcher or terminator is replaced in this
        // test, so choosing the first would really end the test run.
        model->dialog()->request()->choose(1);
    }

    // The close button's pulse when the window takes the focus back: three
    // beats that grow it and light its glows, or, with the app's reduce
    // motion, one glow without growing. Every beat ends dark.
    void closeButtonPulse_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<int>("beats");
        QTest::newRow("motion") << false << 3;
        QTest::newRow("reduce motion") << true << 1;
    }
    void closeButtonPulse()
    {
        QFETCH(bool, reduceMotion);
        QFETCH(int, beats);
        KitEnvironment::shared().setReduceMotion(reduceMotion);
        auto motion = qScopeGuard([] { KitEnvironment::shared().setReduceMotion(false); });
        AppShell shell({});
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *box = itemNamed(window->contentItem(), QStringLiteral("settingsCloseBox"));
        QVERIFY(box);
        QQuickItem *footer = box->parentItem();
        QList<QQuickItem *> glows;
        for (QQuickItem *child : box->childItems())
            if (child->objectName() == QLatin1String("settingsCloseGlow"))
                glows << child;
        // Two glows lie side by side under the box. The first one is measured for both, and it has
        // to be invisible before the pulse.
        QCOMPARE(glows.size(), 2);
        QVERIFY(!glows.first()->isVisible());

        int on = 0;
        qreal largest = 1;
        qreal brightest = 0;
        QQmlProperty pulsing(footer, QStringLiteral("pulsing"));
        // The property is declared in QML and has no C++ signal to connect to, so its notification
        // goes through noteChange() and the changed() signal.
        pulsing.connectNotifySignal(this, SLOT(noteChange()));
        // Each change is reported, on and off alike; only those that read as true add 1, so `on`
        // is the number of beats.
        QObject::connect(this, &TestSettings::changed, this, [&] { on += pulsing.read().toBool(); });
        auto scaleWatch = QObject::connect(box, &QQuickItem::scaleChanged, this, [&] { largest = std::max(largest, box->scale()); });
        auto glowWatch = QObject::connect(glows.first(), &QQuickItem::opacityChanged, this,
                                          [&] { brightest = std::max(brightest, glows.first()->opacity()); });
        // The pulse is a counter whose change starts the beats. It belongs to a shared object and
        // keeps its value between rows, so it is raised by one instead of set to a fixed number.
        SettingsAttention::shared().setPulse(SettingsAttention::shared().pulse() + 1);
        // Either sign will do, since a short pulse may already have had its beat by the time this
        // is asked.
        QTRY_VERIFY(footer->property("pulseRunning").toBool() || on > 0);
        // Only for the picture: if no frame above 0.95 is caught in time, the test goes on without
        // saving one. Whether the glow was bright enough is judged further down, from the recorded
        // maximum.
        if (QTest::qWaitFor([&] { return glows.first()->opacity() > 0.95; }, 2000))
            QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir())
                                                  .filePath(QStringLiteral("settings-close-pulse-%1.png")
                                                                .arg(reduceMotion ? "calm" : "beats"))));
        QTRY_VERIFY_WITH_TIMEOUT(!footer->property("pulseRunning").toBool(), 10000);
        QTRY_COMPARE(glows.first()->opacity(), 0.0);
        // The lambdas write to locals of this function, but their context is the test object,
        // which lives on. They have to be disconnected before the function ends; the last of the
        // three sits on the test object's own signal.
        QObject::disconnect(scaleWatch);
        QObject::disconnect(glowWatch);
        QObject::disconnect(this, &TestSettings::changed, this, nullptr);
        QCOMPARE(on, beats);
        QVERIFY2(brightest > 0.5, qPrintable(QString::number(brightest)));
        if (reduceMotion)
            QCOMPARE(largest, 1.0);
        else
            QVERIFY2(largest > 1.05, qPrintable(QString::number(largest)));
        // The maximum above tells that it grew, this one that it came back: the button must not
        // stay enlarged after the last beat.
        QTRY_COMPARE(box->scale(), 1.0);
        window->close();
    }

    // Settings that cannot be saved: the footer says so instead of "Alle
    // Änderungen gelten sofort." (the file's place is a folder: not even root
    // writes there), the app's notice tells it once, and both calm down when
    // a save works again.
    void unsavedSettingsAreTold()
    {
        Defaults &d = Defaults::shared();
        const QString file = d.file();
        AppShell shell({});
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *note = itemNamed(window->contentItem(), QStringLiteral("settingsFooterNote"));
        QVERIFY(note);
        QCOMPARE(note->property("text").toString(), QStringLiteral("Alle Änderungen gelten sofort."));
        // Whatever is still waiting to be told is told and hidden now, so that the notice seen
        // later can only come from the failed save.
        SettingsStorage::shared().tellUser();
        FloatingNotice::hide();

        // The file is replaced by a folder of the same name, so opening it for writing fails for
        // any user.
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file));
        // Also for an early return: the folder goes, and one more write lets the shared settings
        // save again, so later tests do not inherit the failed state. When the test has run
        // through, the folder is already gone and rmdir() does nothing.
        auto restore = qScopeGuard([file] {
            QDir().rmdir(file);
            Defaults::shared().setValue(QStringLiteral("marker"), 1);
        });
        // Any change would do; it is the attempt to save it that fails and sets off the footer and
        // the notice.
        d.setValue(QStringLiteral("showsTooltips"), false);
        const QString warned = QStringLiteral("Änderungen gelten nur bis zum Beenden: „%1“ lässt sich nicht schreiben.")
                                   .arg(Format::path(file));
        QTRY_COMPARE(note->property("text").toString(), warned);
        QCOMPARE(note->property("color").value<QColor>(), Theme::shared().danger());
        QVERIFY(LayoutChecks::inside(LayoutChecks::sceneRect(note), QRectF(0, 0, window->width(), window->height())));
        QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("settings-unsaved.png"))));
        QTRY_VERIFY(FloatingNotice::isVisible());
        QCOMPARE(FloatingNotice::model().title(), QStringLiteral("Einstellungen werden nicht gesichert"));
        FloatingNotice::hide();
        QTRY_VERIFY(!FloatingNotice::isVisible());
        // Told once a run.
        d.setValue(QStringLiteral("showsTooltips"), true);
        // Two rounds of the event loop, as there is nothing to wait for: a second notice would
        // have had the time to appear.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!FloatingNotice::isVisible());
        // The value holds for the run.
        QCOMPARE(d.value(QStringLiteral("showsTooltips")), QVariant(true));

        QVERIFY(QDir().rmdir(file));
        // The same value as before, which so far was held only in memory. It has to be written all
        // the same, as the fresh Defaults below, reading from the file, shows.
        d.setValue(QStringLiteral("showsTooltips"), true);
        QTRY_COMPARE(note->property("text").toString(), QStringLiteral("Alle Änderungen gelten sofort."));
        QCOMPARE(Defaults(file).value(QStringLiteral("showsTooltips")), QVariant(true));
        d.remove(QStringLiteral("showsTooltips"));
        window->close();
    }

    // A damaged settings file at start: it is kept aside, the user is told
    // once where, and the start steps that run once stay done (the Mavrix
    // areas are not switched on again, the login item is not registered).
    void damagedSettingsAreToldOnce()
    {
        const QString file = Defaults::shared().file();
        {
            // The inner block closes the file, so the broken text is completely on disk before the
            // settings read it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Valid XML up to the point where it breaks off: a key without a value, and the
            // dictionary never closed.
            f.write("<?xml version=\"1.0\"?><plist><dict><key>appearance</key>");
        }
        const LoginItem::Status login = LoginItem::status();
        KitTestSupport::WarningCollector warnings;
        // Stands for a new start of the app: the shared settings are made again and meet the
        // broken file. shared() is asked again afterwards, so the test works with the new object.
        Defaults::resetShared();
        Defaults &d = Defaults::shared();
        QVERIFY(d.setAsideFile());
        QVERIFY(QFile::exists(*d.setAsideFile()));
        CleanupPrefs::enableDeveloperAreasOnce();
        // Still absent, though nothing in the fresh settings could say that this step was done
        // before. The damaged file has to count as a sign of an earlier start, or the user's
        // choice would be overridden.
        QCOMPARE(storedCategories(), QStringLiteral("absent"));
        LoginItem::applyDefaultOnce(d, Paths::applications() + QStringLiteral("/Quorvel.app"));
        QCOMPARE(LoginItem::status(), login);

        // A storage watcher of its own on the new settings, since the shared one may already have
        // told its notice in the test before.
        SettingsStorage storage(d);
        FloatingNotice::hide();
        QTRY_VERIFY(!FloatingNotice::isVisible());
        storage.tellUser();
        QVERIFY(FloatingNotice::isVisible());
        QCOMPARE(FloatingNotice::model().title(), QStringLiteral("Einstellungen zurückgesetzt"));
        QVERIFY(QTest::qWaitForWindowExposed(FloatingNotice::panel()));
        // The notice fades in; the picture is taken once it is practically opaque.
        QTRY_VERIFY(FloatingNotice::panel()->alpha() > 0.99);
        QVERIFY(FloatingNotice::panel()->grabWindow().save(
            QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("settings-set-aside-notice.png"))));
        QCOMPARE(FloatingNotice::model().message(),
                 QStringLiteral("Die Datei mit deinen Einstellungen war beschädigt. Quorvel hat sie als „%1“ aufbewahrt "
                                "und beginnt mit den Vorgaben.")
                     .arg(Format::path(*d.setAsideFile())));
        FloatingNotice::hide();
        QTRY_VERIFY(!FloatingNotice::isVisible());
        storage.tellUser();
        QVERIFY(!FloatingNotice::isVisible());
        // The next start finds a good file and tells nothing.
        Defaults::resetShared();
        QVERIFY(!Defaults::shared().setAsideFile());
    }

    // Two rows for each tab, light and dark, named after the tab. The names also reappear in the
    // picture files, so a failed row leads straight to its picture.
    void pages_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("tab");
        for (SettingsTab tab : SettingsTabs::all()) {
            const QString raw = SettingsTabs::rawValue(tab);
            QTest::newRow(qPrintable(raw + QStringLiteral("-light"))) << Theme::Appearance::light << raw;
            QTest::newRow(qPrintable(raw + QStringLiteral("-dark"))) << Theme::Appearance::dark << raw;
        }
    }
    void pages()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, tab);
        // Pinned before the shell is made, so the window prepared while hidden already has these
        // colours.
        Theme::shared().pinAppearance(appearance);
        KitTestSupport::WarningCollector warnings;
        AppShell shell({});
        // Made ahead while hidden, as the app makes it, then shown.
        shell.prepareSettings();
        QTRY_VERIFY_WITH_TIMEOUT(shell.isSettingsPrepared(), 60000);
        SettingsNavigator::shared().show(tab);
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(300); // fades settle
        QVERIFY2(undrawnFooters(window).isEmpty(), qPrintable(undrawnFooters(window).join(QLatin1Char('\n'))));
        const QImage image = window->grabWindow();
        const QString name = tab + (appearance == Theme::Appearance::dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("settings-%1.png").arg(name))));
        // A point close to the right edge at half height, where the background is expected.
        // Lightness runs from 0 to 255; the gap between 100 and 150 leaves room for tints but not
        // for the wrong appearance.
        const QColor corner = image.pixelColor(image.width() - 4, image.height() / 2);
        QVERIFY2(Theme::shared().isDark() ? corner.lightness() < 100 : corner.lightness() > 150, qPrintable(corner.name()));
        // A choice too wide for its row flows into lines of one box, its
        // segments alike wide: one control, not one box a line.
        std::function<void(QQuickItem *, const std::function<void(QQuickItem *)> &)> each =
            [&each](QQuickItem *at, const std::function<void(QQuickItem *)> &visit) {
                visit(at);
                for (QQuickItem *child : at->childItems())
                    each(child, visit);
            };
        const auto typeOf = [](QQuickItem *i) { return QString::fromLatin1(i->metaObject()->className()); };
        int wrapped = 0;
        QStringList split;
        each(window->contentItem(), [&](QQuickItem *row) {
            if (!typeOf(row).startsWith(QLatin1String("SettingsRow_QMLTYPE")) || !row->isVisible())
                return;
            QList<QQuickItem *> boxes;
            each(row, [&](QQuickItem *i) {
                if (typeOf(i).startsWith(QLatin1String("PelkamSwitch_QMLTYPE")) && LayoutChecks::isShown(i))
                    boxes << i;
            });
            const QString title = row->property("modelData").toMap().value(QStringLiteral("title")).toString();
            if (boxes.size() > 1)
                split << QStringLiteral("„%1“ in %2 boxes").arg(title).arg(boxes.size());
            if (boxes.isEmpty())
                return;
            // Sets of the distinct widths and y positions of the segments. Segments of one width
            // at y 0 and 28, for example, give one width and two lines: wrapped, and rightly so.
            // Two widths would be reported as split.
            QSet<qreal> widths, lines;
            each(boxes.first(), [&](QQuickItem *i) {
                if (typeOf(i).startsWith(QLatin1String("SwitchSegment_QMLTYPE")) && i->isVisible()) {
                    widths << i->width();
                    lines << i->y();
                }
            });
            if (widths.size() != 1)
                split << QStringLiteral("„%1“: segments of %2 widths").arg(title).arg(widths.size());
            // Counted so the check cannot pass for want of cases: on the general page at least one
            // choice has to have wrapped.
            wrapped += lines.size() > 1 ? 1 : 0;
        });
        QVERIFY2(split.isEmpty(), qPrintable(split.join(QLatin1Char('\n'))));
        if (tab == QLatin1String("general"))
            QVERIFY(wrapped > 0); // the page's long choices do wrap here
        // Rows below the fold are the scroller's business, not a fault.
        QStringList found = LayoutChecks::problems(window->contentItem());
        found.removeIf([](const QString &p) { return p.endsWith(QLatin1String("clipped by DraggableScrollView")); });
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));

        // The end of a long page, scrolled to.
        auto *scroller = window->findChild<QQuickItem *>(QStringLiteral("settingsScroller"));
        QVERIFY(scroller);
        // The furthest the page can be scrolled, its height less the visible part: 1400 of content
        // in a view of 600 ends at 800. A page that fits gives 0 or less and has no end to show.
        const qreal end = scroller->property("contentHeight").toReal() - scroller->height();
        if (end > 0) {
            scroller->setProperty("contentY", end);
            QTest::qWait(100);
            QVERIFY(window->grabWindow().save(
                QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("settings-%1-end.png").arg(name))));
        }
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

private:
    MacTree m_tree;
};

} // namespace

// The test class is declared in this .cpp, so the generated moc file has to be included after it;
// Qt Test finds the test slots through that meta-object.
QUORVEL_LAPTOP_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
