// The shell's decisions on data: the quit policy, the main window's first
// page, stepping and section requests, the tile texts, the tray panel's
// process card, and reopening a running instance over a session bus of the
// test's own.
#include "BackgroundMode.h"
#include "Clock.h"
#include "DevProcess.h"
#include "DeveloperActions.h"
#include "MenuBarPanelModel.h"
#include "ProcessTable.h"
#include "DashboardTexts.h"
#include "Defaults.h"
#include "MacTree.h"
#include "MainWindowModel.h"
#include "QuitPolicy.h"
#include "Sections.h"
#include "ShellActions.h"
#include "SingleInstance.h"
#include "SingleInstanceHome.h"
#include "SocketFolder.h"
#include "TrayIcon.h"
#include "TraySymbol.h"
#include "ui-kit/KitTestSupport.h"
#include "UpdateCenterLink.h"

#include <QScopeGuard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

namespace {

using Rule = QuitPolicy::Rule;

// Runs as a Qt Test program in which slots ending in _data feed rows to the slot of the same name,
// and the other slots run once. Decisions and texts are compared with fixed expected values. Timed
// behaviour runs on a ManualClock that the test advances by hand. Tray, D-Bus and process tests
// use real windows, private bus daemons and a real child process. Stores come from the shared
// m_tree, activated before the first test. Several slots also change process-wide singletons, so
// they put the state they need in place first.
class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs ahead of the test slots, which take their store paths from m_tree and also write to
        // Defaults::shared().
        m_tree.activate();
        // The expected texts use German number format, such as "1,5 GB" with a decimal comma, so
        // the machine's own locale must not decide the result.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // As the app draws.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    // The rows fix the order of precedence: a permitted quit, then the background switch, then a
    // running grace, then the tray host. "Background off, stale grace" gives backgroundOff
    // although a quit is awaited, and "second quit, host gone meanwhile" gives secondQuit although
    // the host is missing.
    void quitPolicy_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("awaiting");
        QTest::addColumn<bool>("host"); // a tray host shows the way back
        QTest::addColumn<Rule>("rule");
        QTest::newRow("power-off wins") << true << true << false << true << Rule::allowed;
        QTest::newRow("power-off during grace") << true << true << true << true << Rule::allowed;
        QTest::newRow("background off") << false << false << false << true << Rule::backgroundOff;
        QTest::newRow("background off, stale grace") << false << false << true << true << Rule::backgroundOff;
        QTest::newRow("second quit") << false << true << true << true << Rule::secondQuit;
        QTest::newRow("first quit") << false << true << false << true << Rule::firstQuit;
        QTest::newRow("first quit, no tray host") << false << true << false << false << Rule::noTrayHost;
        QTest::newRow("second quit, host gone meanwhile") << false << true << true << false << Rule::secondQuit;
        QTest::newRow("background off, no tray host") << false << false << false << false << Rule::backgroundOff;
    }
    void quitPolicy()
    {
        QFETCH(bool, allowed);
        QFETCH(bool, background);
        QFETCH(bool, awaiting);
        QFETCH(bool, host);
        QFETCH(Rule, rule);
        const Rule got = QuitPolicy::decide({allowed, background, awaiting, host});
        QCOMPARE(got, rule);
        // firstQuit is the one rule that keeps the app running. noTrayHost ends it even on a first
        // quit, because no tray icon would show the way back.
        QCOMPARE(QuitPolicy::terminates(got), rule != Rule::firstQuit);
    }

    // Only a stored boolean false switches background running off. A missing value, the text
    // "false" and the number 0 count as on, so a store value of the wrong type cannot turn it off.
    void backgroundSetting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("missing") << QVariant() << true;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("text false") << QVariant(QStringLiteral("false")) << true;
        QTest::newRow("number 0") << QVariant(qint64(0)) << true;
    }
    void backgroundSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, enabled);
        Defaults d(m_tree.path(QStringLiteral("/bg.plist")));
        // The rows share one plist, so each writes its own value before the question. The
        // "missing" row writes an invalid QVariant.
        d.setValue(QStringLiteral("runsInBackground"), stored);
        QCOMPARE(QuitPolicy::backgroundEnabled(d), enabled);
    }

    // The live gate: a first quit arms the grace, the second passes and ends it.
    void firstQuitThenSecond()
    {
        // With the key gone the setting counts as on. A false left in the shared store would let
        // the first request through as backgroundOff.
        Defaults::shared().remove(QStringLiteral("runsInBackground"));
        BackgroundMode &mode = BackgroundMode::shared();
        QVERIFY(!QuitPolicy::request());
        QVERIFY(mode.isAwaitingSecondQuit());
        QVERIFY(QuitPolicy::request());
        // The grace lives in a singleton. If it stayed armed, the next quit would count as a
        // second one and end the app at once.
        QVERIFY(!mode.isAwaitingSecondQuit());
    }

    // The dashboard comes up when the start value is missing or exactly "dashboard", unless
    // showsDashboard is a real boolean false. A start value that is no exact section name, such as
    // "Cleanup", " developer" or the number 3, falls back to the cleanup page without the
    // dashboard. The gear column is empty while the dashboard shows and names the selected section
    // otherwise.
    void firstPage_data()
    {
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<QVariant>("dashboard");
        QTest::addColumn<bool>("dashboardShown");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("gear");
        QTest::newRow("nothing stored") << QVariant() << QVariant() << true << "cleanup" << "";
        QTest::newRow("updates") << QVariant("updates") << QVariant() << false << "updates" << "updates";
        QTest::newRow("dashboard off") << QVariant("dashboard") << QVariant(false) << false << "cleanup" << "cleanup";
        QTest::newRow("dashboard text") << QVariant("dashboard") << QVariant() << true << "cleanup" << "";
        QTest::newRow("capital") << QVariant("Cleanup") << QVariant() << false << "cleanup" << "cleanup";
        QTest::newRow("space") << QVariant(" developer") << QVariant() << false << "cleanup" << "cleanup";
        QTest::newRow("number") << QVariant(qint64(3)) << QVariant() << false << "cleanup" << "cleanup";
        QTest::newRow("switch as text") << QVariant() << QVariant("nein") << true << "cleanup" << "";
        QTest::newRow("developer") << QVariant("developer") << QVariant(true) << false << "developer" << "developer";
    }
    void firstPage()
    {
        QFETCH(QVariant, start);
        QFETCH(QVariant, dashboard);
        QFETCH(bool, dashboardShown);
        QFETCH(QString, selection);
        QFETCH(QString, gear);
        Defaults d(m_tree.path(QStringLiteral("/first.plist")));
        // Both keys are written before the model is built, as its first page is checked with no
        // further call. Writing both also replaces what the previous row left in the shared plist.
        d.setValue(QStringLiteral("startSection"), start);
        d.setValue(QStringLiteral("showsDashboard"), dashboard);
        MainWindowModel model(d);
        QCOMPARE(model.dashboardShown(), dashboardShown);
        QCOMPARE(model.selectionName(), selection);
        QCOMPARE(model.gearContext(), gear);
        // The request travels through the store: the model writes the tab name under
        // settingsRequestedTab. An empty context becomes "general", so the "nothing stored" row
        // writes "general" and the "updates" row writes "updates".
        model.requestSettingsTab();
        QCOMPARE(d.value(QStringLiteral("settingsRequestedTab")).toString(), gear.isEmpty() ? QStringLiteral("general") : gear);
    }

    void stepping()
    {
        Defaults d(m_tree.path(QStringLiteral("/step.plist")));
        d.setValue(QStringLiteral("startSection"), QStringLiteral("cleanup"));
        MainWindowModel model(d);
        // Steps stop at both ends and do not wrap. From cleanup, -1 stays put and 1 reaches
        // maintenance; from there 10 overshoots the five sections and lands on developer, where
        // another 1 changes nothing.
        model.step(-1);
        QCOMPARE(model.selectionName(), QStringLiteral("cleanup"));
        model.step(1);
        QCOMPARE(model.selectionName(), QStringLiteral("maintenance"));
        model.step(10);
        QCOMPARE(model.selectionName(), QStringLiteral("developer"));
        model.step(1);
        QCOMPARE(model.selectionName(), QStringLiteral("developer"));
        QCOMPARE(model.windowTitle(), QStringLiteral("Quorvel – Mavrix"));
    }

    // A request pending when the window opens is acted on, on the dashboard too.
    void sectionRequests()
    {
        // This store has no start section, which alone would open the dashboard. The uninstall
        // page below can therefore come only from the pending request.
        Defaults d(m_tree.path(QStringLiteral("/req.plist")));
        UpdateCenterLink &center = UpdateCenterLink::shared();
        center.setRequestedSection(SidebarItem::uninstall);
        {
            // The inner scope ends this model before the next request is set, so that only the
            // later model is there to answer it.
            MainWindowModel pending(d);
            QVERIFY(!pending.dashboardShown());
            QCOMPARE(pending.selectionName(), QStringLiteral("uninstall"));
            // Acting on a request clears it. Were it left set, the next model would open on
            // uninstall and not on the dashboard.
            QVERIFY(!center.requestedSection());
        }

        MainWindowModel later(d);
        QVERIFY(later.dashboardShown());
        // This time the model already exists. The checks follow without a turn of the event loop,
        // so the request has to take effect inside the setter.
        center.setRequestedSection(SidebarItem::updates);
        QCOMPARE(later.selectionName(), QStringLiteral("updates"));
        QVERIFY(!later.dashboardShown());
        QVERIFY(!center.requestedSection());
        later.showDashboard();
        QVERIFY(later.dashboardShown());
        // The tile passes the section's raw name, while the window title shows its German one:
        // "maintenance" becomes "Wartung".
        later.openFromDashboard(QStringLiteral("maintenance"));
        QVERIFY(!later.dashboardShown());
        QCOMPARE(later.windowTitle(), QStringLiteral("Quorvel – Wartung"));
    }

    void sections()
    {
        QCOMPARE(Sections::all().size(), 5);
        // Raw names have to survive the round trip, because they are what the store and the
        // dashboard tiles hand over.
        for (SidebarItem item : Sections::all())
            QCOMPARE(Sections::fromRaw(Sections::rawValue(item)), item);
        // Matching is exact, without trimming or case folding. "dashboard" is a valid start value
        // but no section, so it has to fail here as well.
        for (const char *bad : {"Cleanup", " cleanup", "dashboard", ""})
            QVERIFY(!Sections::fromRaw(QLatin1String(bad)));
        QCOMPARE(Sections::title(SidebarItem::developer), QStringLiteral("Mavrix"));
    }

    // A missing estimate means still measuring, while zero or less means there is nothing to
    // remove. Sizes use decimal units: 1500000000 bytes divided by 10^9 gives "1,5 GB".
    void cleanupTexts_data()
    {
        QTest::addColumn<QVariant>("estimate");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        QTest::newRow("none") << QVariant() << "…" << "wird ermittelt …";
        QTest::newRow("zero") << QVariant(qint64(0)) << "Alles sauber" << "nichts Sicheres zu entfernen";
        QTest::newRow("negative") << QVariant(qint64(-5)) << "Alles sauber" << "nichts Sicheres zu entfernen";
        QTest::newRow("some") << QVariant(qint64(1500000000)) << "1,5 GB" << "sicher bereinigen";
    }
    void cleanupTexts()
    {
        QFETCH(QVariant, estimate);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        // The QVariant column can hold "no value", which a qint64 column could not. An invalid
        // QVariant must become nullopt explicitly, since toLongLong() would turn it into 0 and
        // merge "none" with "zero".
        const auto e = estimate.isValid() ? std::optional<qint64>(estimate.toLongLong()) : std::nullopt;
        QCOMPARE(DashboardTexts::cleanupValue(e), value);
        QCOMPARE(DashboardTexts::cleanupCaption(e), caption);
    }

    // During a check the caption shows progress and the value shows the updates found so far, as
    // in 12 of 40 with 1 available. With a total of 0 the caption leaves the numbers out. After
    // the check, 9 results with none available mean all current, while 0 results say nothing about
    // the state, so the value stays "…".
    void updateTexts_data()
    {
        QTest::addColumn<bool>("checking");
        QTest::addColumn<int>("checked");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("results");
        QTest::addColumn<int>("available");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        QTest::newRow("first start") << false << 0 << 0 << 0 << 0 << false << "…" << "wird geprüft …";
        QTest::newRow("total unknown") << true << 0 << 0 << 0 << 0 << false << "…" << "wird geprüft …";
        QTest::newRow("12 of 40") << true << 12 << 40 << 5 << 1 << false << "1 Updates" << "12 von 40 geprüft …";
        QTest::newRow("all current") << false << 0 << 0 << 9 << 0 << true << "Alles aktuell" << "keine Updates verfügbar";
        QTest::newRow("three") << false << 0 << 0 << 9 << 3 << true << "3 Updates" << "verfügbar";
        QTest::newRow("ended empty") << false << 0 << 0 << 0 << 0 << true << "…" << "Prüfung ohne Ergebnis";
    }
    void updateTexts()
    {
        QFETCH(bool, checking);
        QFETCH(int, checked);
        QFETCH(int, total);
        QFETCH(int, results);
        QFETCH(int, available);
        QFETCH(bool, finished);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        // The fields are filled by position. Four neighbouring ints would swap without a compiler
        // error if the order in UpdateState changed.
        const DashboardTexts::UpdateState s{checking, checked, total, results, available, finished};
        QCOMPARE(DashboardTexts::updatesValue(s), value);
        QCOMPARE(DashboardTexts::updatesCaption(s), caption);
    }

    void otherTiles()
    {
        QCOMPARE(DashboardTexts::memoryValue(std::nullopt), QStringLiteral("…"));
        QCOMPARE(DashboardTexts::memoryValue(2000000000), QStringLiteral("2 GB"));
        // While the first argument is false the count is withheld, even though 12 is passed. Once
        // it is true, 0 is a real answer and is shown.
        QCOMPARE(DashboardTexts::installedValue(false, 12), QStringLiteral("…"));
        QCOMPARE(DashboardTexts::installedValue(true, 0), QStringLiteral("0"));
    }

    // A tile started from the panel (as a hot key does) asks its question on
    // the panel's card; the answer counts only once armed, and the process
    // is free again once the card is closed.
    void panelAnswersTheRun_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirm") << true;
        QTest::newRow("cancel") << false;
    }
    // Drives one run from tile to closed card. The scan puts a question on the card, Return is
    // refused until the clock reaches the arming time, then the chosen button decides whether the
    // child process ends. A last Return closes the card and brings the tiles back.
    void panelAnswersTheRun()
    {
        QFETCH(bool, confirm);
        QProcess child;
        // A real process stands in for the port's owner, so that ending it, or leaving it alone,
        // can be seen from its state. Sixty seconds is far longer than the test needs.
        child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(child.waitForStarted());
        const qint32 pid = qint32(child.processId());
        ManualClock clock;
        DevProcess process(clock);
        // The callback holds the counter by shared pointer, so copies of the callback count
        // together. It is atomic so that scans may run on another thread.
        auto scans = std::make_shared<std::atomic<int>>(0);
        DeveloperActions::Environment env;
        // Hands out the same DevProcess the panel is built on, so the question raised by the
        // action appears on this panel's card.
        env.process = [&]() -> DevProcess & { return process; };
        // One listener on the first scan and on the look right before ending
        // it, none on the scan after.
        env.listeners = [pid, scans](const QList<int> &) {
            DevPorts::Scan scan;
            // The post-increment compares the old count: calls 0 and 1 report the listener, call 2
            // and later report an empty list, which is how the port turns out free. The start
            // ticks go along with the pid because a pid alone could later belong to another
            // process.
            if ((*scans)++ <= 1)
                scan.listeners << DevPorts::Listener{pid, QStringLiteral("sleep"), 5173,
                                                     ProcessTable::startTicks(pid).value_or(-1)};
            return scan;
        };
        DeveloperActions actions(env);
        MenuBarPanelModel panel(process, actions, {});
        panel.setTileIds({QStringLiteral("tool:helpers"), QStringLiteral("tool:ports")});
        // Entries keep the order of setTileIds, so index 1 is the ports tile here and in run(1)
        // below.
        const MenuBarPanelModel::Entry tile = panel.tileEntries().at(1);
        QCOMPARE(tile.title, QStringLiteral("Ports"));
        QCOMPARE(tile.symbol, QStringLiteral("powerplug"));
        QVERIFY(tile.enabled && !panel.isActive());

        panel.run(1);
        // The question does not have to be there when run() returns, so the check keeps the event
        // loop turning until it appears.
        QTRY_VERIFY(process.question().has_value());
        // While a process is on the card the panel offers no tiles, so its tile count is 0 and not
        // 2.
        QVERIFY(panel.isActive() && panel.tileCount() == 0);
        QCOMPARE(process.title(), QStringLiteral("Ports"));
        QCOMPARE(process.question()->confirm, QStringLiteral("Beenden"));
        QCOMPARE(process.steps().first().state, DevProcess::StepState::done);
        // The manual clock has not moved since the question came up, so this Return is too early
        // and must leave the question standing.
        panel.key(Qt::Key_Return);
        QVERIFY2(process.question().has_value(), "confirmed before the button armed");
        // Advancing by exactly armingMs is enough, so the limit itself already counts as armed.
        clock.advanceMs(DevProcess::armingMs);
        QVERIFY(process.isArmed());
        // Return presses the selected button, which is the confirming one at first. One Down moves
        // the selection to cancel.
        if (!confirm)
            panel.key(Qt::Key_Down);
        panel.key(Qt::Key_Return);
        QTRY_COMPARE(process.phase(), DevProcess::Phase::finished);
        if (confirm) {
            QCOMPARE(process.summary(), QStringLiteral("Port 5173 ist frei."));
            // QProcess learns of the child's end through the event loop, so its state may lag
            // behind the finished summary.
            QTRY_COMPARE(child.state(), QProcess::NotRunning);
        } else {
            QCOMPARE(process.summary(), QStringLiteral("Abgebrochen – es läuft weiter."));
            QCOMPARE(child.state(), QProcess::Running);
        }
        panel.key(Qt::Key_Return);
        QCOMPARE(process.phase(), DevProcess::Phase::idle);
        QVERIFY(!panel.isActive() && panel.tileCount() == 2);
        // In the cancel row the child is still running and has to be ended here. In the confirm
        // row it is already gone.
        child.kill();
        child.waitForFinished();
    }

    // A login start with background running on closes the windows and stays
    // in the background; otherwise, and at an ordinary start, nothing happens.
    // The re-checks up to 3 s later close only the window the app opens at
    // start: a chooser or alert the user opened meanwhile stays open.
    // Without a tray icon the panel request opens the main window.
    void launchStyleAndPanelFallback()
    {
        BackgroundMode &mode = BackgroundMode::shared();
        int closed = 0;
        int strays = 0;
        int opened = 0;
        // Counters replace the window actions, so the test sees each decision without real
        // windows. The tray action returns false to say that no panel could be shown.
        mode.closeWindowsAction = [&] { ++closed; };
        mode.closeStartWindowAction = [&] { ++strays; };
        mode.openWindowAction = [&] { ++opened; };
        mode.trayPanelAction = [] { return false; };
        // The actions capture local counters by reference, but the singleton outlives this slot.
        // The guard clears them even when a failed check returns early, so no later call reaches
        // dead variables.
        auto reset = qScopeGuard([&] {
            mode.closeWindowsAction = nullptr;
            mode.closeStartWindowAction = nullptr;
            mode.openWindowAction = nullptr;
            mode.trayPanelAction = nullptr;
        });
        ManualClock clock;
        Defaults::shared().setValue(QStringLiteral("runsInBackground"), false);
        mode.applyLaunchStyle(true, clock);
        QCOMPARE(closed, 0);
        // Removing the key brings back the default, which is on. The next two calls then differ
        // only in whether this is a login start.
        Defaults::shared().remove(QStringLiteral("runsInBackground"));
        mode.applyLaunchStyle(false, clock);
        QCOMPARE(closed, 0);
        mode.applyLaunchStyle(true, clock);
        QCOMPARE(closed, 1);
        QVERIFY(mode.isInBackground());
        // The steps add up to 299, 300, 800, 1500, 2999, 3000 and 8000 ms. The start window is
        // therefore re-checked at 300, 800, 1500 and 3000 ms after launch, and never after that.
        // The general close action stays at its single call throughout.
        for (const auto &[ms, expected] : {std::pair{299, 0}, {1, 1}, {500, 2}, {700, 3}, {1499, 3}, {1, 4}, {5000, 4}}) {
            clock.advanceMs(ms);
            QCOMPARE(strays, expected);
            QCOMPARE(closed, 1);
        }
        // The tray action answers false, so the request falls back to the main window and the app
        // leaves the background.
        mode.showTrayPanel();
        QCOMPARE(opened, 1);
        QVERIFY(!mode.isInBackground());
        // Once the user has the main window, a later re-check leaves it.
        mode.applyLaunchStyle(true, clock);
        mode.showMainWindow();
        clock.advanceMs(3000);
        // The count still holds the four re-checks of the first launch. Showing the main window
        // cancelled the second launch's series, which would have brought it to 8.
        QCOMPARE(strays, 4);
    }

    // The tray makes its panel ahead, as the app draws it: afterwards the
    // panel is there, hidden, drawn once (its window exists) and at rest. A
    // click while the preparation is still on its way opens the panel at once,
    // and the preparation still ends, once.
    void trayPreparesItsPanel_data()
    {
        QTest::addColumn<bool>("clickEarly");
        QTest::newRow("idle") << false;
        QTest::newRow("click on the way") << true;
    }
    void trayPreparesItsPanel()
    {
        QFETCH(bool, clickEarly);
        QQmlEngine engine;
        // Stands for the main window the app shows at start: its frame comes first.
        QQuickWindow first;
        first.resize(200, 100);
        first.show();
        QSignalSpy framed(&first, &QQuickWindow::frameSwapped);
        TrayIcon tray(engine);
        // The spy is connected before preparation starts, so that the signal cannot be missed.
        QSignalSpy prepared(&tray, &TrayIcon::panelPrepared);
        tray.preparePanel();
        if (clickEarly) {
            tray.showPanel();
            // Checked directly after showPanel(), with no turn of the event loop between, so the
            // click cannot be waiting for the preparation.
            QVERIFY(tray.panel() && tray.panel()->isVisible());
        }
        QTRY_COMPARE(prepared.size(), 1);
        // When the preparation reports its end, the other window must already have drawn at least
        // one frame.
        QVERIFY(!framed.isEmpty());
        QVERIFY(tray.isPanelPrepared());
        QQuickWindow *panel = tray.panel();
        QVERIFY(panel);
        // Preparation must neither hide a panel the user has opened nor leave an unopened one on
        // screen.
        QCOMPARE(panel->isVisible(), clickEarly);
        if (!clickEarly) {
            // QWindow::handle() is null until the platform window has been created, which makes it
            // evidence that the hidden panel really went through showing.
            QVERIFY2(panel->handle(), "not drawn ahead");
            auto *stack = panel->findChild<QQuickItem *>(QStringLiteral("devStack"));
            QVERIFY(stack);
            // The stack already has its full implicit height, so a first click does not meet a
            // layout that is still growing.
            QCOMPARE(stack->height(), stack->implicitHeight());
        }
        // A repeated call must do nothing. The wait turns the event loop, so a second signal would
        // have time to arrive and be counted.
        tray.preparePanel();
        QTest::qWait(50);
        QCOMPARE(prepared.size(), 1);
        panel->hide();
    }

    // The tray item: the count stands before the symbol only while not
    // checking and when there is at least one update; the tooltip says the same.
    void trayItem_data()
    {
        // The "checking" row carries 3 updates on purpose: the count has to stay hidden because of
        // the flag and not because it is 0.
        QTest::addColumn<bool>("checking");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("showsCount");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << false << 0 << false << QStringLiteral("Quorvel");
        QTest::newRow("three") << false << 3 << true << QStringLiteral("Quorvel, 3 Updates verfügbar");
        QTest::newRow("checking") << true << 3 << false << QStringLiteral("Quorvel, sucht nach Updates");
    }
    void trayItem()
    {
        QFETCH(bool, checking);
        QFETCH(int, count);
        QFETCH(bool, showsCount);
        QFETCH(QString, label);
        const QImage symbol = TraySymbol::image(22, checking, Qt::white);
        const QImage item = TrayIcon::image(checking, count, Qt::white);
        // A drawn count is what makes the item wider than the bare symbol, so the width shows
        // whether it is there. The height must stay equal in both cases.
        QCOMPARE(item.width() > symbol.width(), showsCount);
        QCOMPARE(item.height(), symbol.height());
        // The symbol is the same shape at the right end, in the tint.
        const int x0 = item.width() - symbol.width();
        // Counts the pixels compared, because an empty symbol would otherwise pass the loop
        // without a single check.
        int inked = 0;
        for (int y = 0; y < symbol.height(); ++y)
            for (int x = 0; x < symbol.width(); ++x)
                if (qAlpha(symbol.pixel(x, y)) == 255) {
                    ++inked;
                    // QColor built from a QRgb drops the alpha and the mask removes the top byte,
                    // which leaves plain RGB to compare with white. Half-transparent edge pixels
                    // are left out because blending can round their colour.
                    QCOMPARE(QColor(item.pixel(x0 + x, y)).rgb() & 0xffffff, 0xffffffu);
                }
        QVERIFY(inked > 0);
        // While checking, the label is asked with a count of 0, so its text has to come from the
        // flag.
        QCOMPARE(TrayIcon::label(checking, checking ? 0 : count), label);
    }

    // The tray's picture at each size panels ask for: the exact size, the
    // tint of the panel, a crisp silhouette (mostly fully inked or fully
    // clear pixels) that fills the height, never a scaled-down blur.
    void traySymbol_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("searching");
        QTest::addColumn<bool>("darkPanel");
        // Three sizes, two states and two panel colours make 12 rows, with names such as
        // "22-idle-dark".
        for (int pixels : {16, 22, 24})
            for (bool searching : {false, true})
                for (bool dark : {false, true})
                    QTest::addRow("%d-%s-%s", pixels, searching ? "searching" : "idle", dark ? "dark" : "light")
                        << pixels << searching << dark;
    }
    void traySymbol()
    {
        QFETCH(int, pixels);
        QFETCH(bool, searching);
        QFETCH(bool, darkPanel);
        // The ink contrasts with the panel: white on a dark one, black on a light one.
        const QColor tint = darkPanel ? Qt::white : Qt::black;
        // A device pixel ratio of 1.0 makes the requested size count in real pixels. ARGB32 is not
        // premultiplied, so colours can be compared directly with the tint.
        const QImage image = TrayIcon::icon(searching, 0, tint).pixmap(QSize(pixels, pixels), 1.0).toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(pixels, pixels));
        if (!searching) {
            // Enlarged 12 times without smoothing, so 22 pixels become 264 and each one stays a
            // sharp square for a person to look at. The picture is saved, not judged by the test.
            const QImage big = image.scaled(image.size() * 12, Qt::KeepAspectRatio, Qt::FastTransformation);
            QVERIFY(big.save(QDir(KitTestSupport::renderDir())
                                 .filePath(QStringLiteral("tray-%1-%2.png").arg(pixels).arg(darkPanel ? "dark" : "light"))));
        }
        // The bounds start crossed, so the first inked pixel sets both. With no ink at 22 pixels
        // the height would be -1 - 22 + 1 = -22, which fails the last check.
        int opaque = 0, clear = 0, top = pixels, bottom = -1;
        for (int y = 0; y < pixels; ++y)
            for (int x = 0; x < pixels; ++x) {
                const QRgb px = image.pixel(x, y);
                // Clear pixels do not widen the ink rows, but half-tone ones do, since they are
                // part of the visible shape.
                if (qAlpha(px) == 0) {
                    ++clear;
                    continue;
                }
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                if (qAlpha(px) == 255) {
                    ++opaque;
                    QCOMPARE(QColor(px).rgb(), tint.rgb());
                }
            }
        const int all = pixels * pixels;
        // Multiplying by 100 keeps the percentages in whole numbers. At 22 pixels there are 484 in
        // all, so at least 73 must be fully inked.
        QVERIFY2(opaque * 100 >= all * 15, qPrintable(QStringLiteral("%1 of %2 inked").arg(opaque).arg(all)));
        // At 22 pixels, at least 339 of the 484 must be either fully inked or fully clear, which
        // leaves at most 145 half-tone ones.
        QVERIFY2((opaque + clear) * 100 >= all * 70, qPrintable(QStringLiteral("%1 of %2 half-tone").arg(all - opaque - clear).arg(all)));
        // The integer division gives a minimum of 12, 16 and 18 ink rows for the sizes 16, 22 and
        // 24.
        QVERIFY2(bottom - top + 1 >= pixels * 3 / 4, qPrintable(QStringLiteral("ink rows %1 to %2").arg(top).arg(bottom)));
    }

    // Outside a bundle the removal cannot start: the reason reaches the page,
    // and the preview says the script is missing.
    void removalWithoutItsTools()
    {
        ShellActions &actions = ShellActions::shared();
        // Both answers come back as signals, so the spies are in place before either action is
        // called.
        QSignalSpy failed(&actions, &ShellActions::removalFailed);
        QSignalSpy preview(&actions, &ShellActions::removalPreviewReady);
        actions.removeQuorvel();
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Das Entfernen-Werkzeug fehlt in dieser Version von Quorvel."));
        actions.loadRemovalPreview();
        QTRY_COMPARE(preview.size(), 1);
        QCOMPARE(preview.first().first().toString(), QStringLiteral("Das Entfernen-Skript fehlt in dieser Version von Quorvel."));
        // A removal that could not start must not leave the quit permission set.
        QVERIFY(!BackgroundMode::quitAllowed);
    }

    // The first instance owns the name; a second one asks it to reopen.
    void reopenOverOwnBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        // The bus's socket in a folder of the test's own: a bus ended with the
        // test leaves nothing in the system's /tmp.
        const SocketFolder sockets;
        QProcess bus;
        // With --nofork the daemon stays the direct child of QProcess, so kill() reaches it. With
        // --print-address it writes its address as a line on standard output, which the test reads
        // below.
        bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                           QStringLiteral("--address=unix:dir=") + sockets.path()});
        QVERIFY(bus.waitForStarted());
        QTRY_VERIFY(bus.canReadLine());
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        const QString service = QStringLiteral("com.pelkam.QuorvelTest");
        {
            // The inner scope lets the connections and instances go before the named connections
            // are closed. Two connections to one bus act as two separate starts.
            QDBusConnection first = QDBusConnection::connectToBus(address, QStringLiteral("first"));
            QDBusConnection second = QDBusConnection::connectToBus(address, QStringLiteral("second"));
            QVERIFY(first.isConnected() && second.isConnected());
            int reopened = 0;
            SingleInstance owner([&] { ++reopened; });
            QCOMPARE(owner.claimOn(first, service), SingleInstance::Outcome::owner);
            SingleInstance other([] {});
            // The call blocks this thread; the owner answers on the same loop
            // only through its own connection thread, so run it off-thread.
            QFuture<SingleInstance::Outcome> asked = QtConcurrent::run([&] { return other.claimOn(second, service); });
            // Waiting this way keeps the main event loop turning, and the worker has to be
            // finished before the locals it captured by reference go out of scope.
            QTRY_VERIFY(asked.isFinished());
            QCOMPARE(asked.result(), SingleInstance::Outcome::reopenedOther);
            // The owner's callback may run later than the answer to the caller, so it gets its own
            // wait.
            QTRY_COMPARE(reopened, 1);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("first"));
        QDBusConnection::disconnectFromBus(QStringLiteral("second"));
        bus.kill();
        bus.waitForFinished();
    }

    // Two starts with buses of their own on one home: the second finds the
    // home held, gives its bus name back and ends; so does a start without a
    // bus. Another home, or the same once the first has ended, is free.
    void homeIsHeldAcrossBuses()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        const SocketFolder sockets;
        QProcess busA, busB;
        QStringList addresses;
        // Each daemon is a bus of its own, so a name taken on one is invisible on the other. Only
        // the home folder can make the two starts collide. The addresses keep the order A, B.
        for (QProcess *bus : {&busA, &busB}) {
            bus->start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                                QStringLiteral("--address=unix:dir=") + sockets.path()});
            QVERIFY(bus->waitForStarted());
            QTRY_VERIFY(bus->canReadLine());
            addresses << QString::fromUtf8(bus->readLine()).trimmed();
        }
        // Declared ahead of the connections and instances, so it runs after they are destroyed,
        // and also when a check returns early.
        auto stop = qScopeGuard([&] {
            QDBusConnection::disconnectFromBus(QStringLiteral("homeA"));
            QDBusConnection::disconnectFromBus(QStringLiteral("homeB"));
            for (QProcess *bus : {&busA, &busB}) {
                bus->kill();
                bus->waitForFinished();
            }
        });
        QTemporaryDir home, other;
        const QString service = QStringLiteral("com.pelkam.QuorvelHomeTest");
        QDBusConnection a = QDBusConnection::connectToBus(addresses.at(0), QStringLiteral("homeA"));
        QDBusConnection b = QDBusConnection::connectToBus(addresses.at(1), QStringLiteral("homeB"));
        QVERIFY(a.isConnected() && b.isConnected());

        // Held by pointer so that the first instance can be ended in the middle of the test.
        auto first = std::make_unique<SingleInstance>([] {});
        QCOMPARE(first->claimOn(a, service, home.path()), SingleInstance::Outcome::owner);
        QVERIFY(QFileInfo::exists(SingleInstanceHome::lockPath(home.path())));
        {
            SingleInstance second([] {});
            // The name is still free on bus B, so the refusal can come only from the home held by
            // the first instance.
            QCOMPARE(second.claimOn(b, service, home.path()), SingleInstance::Outcome::homeInUse);
            // The refused start must not keep the name, or a later start on this bus would find an
            // owner that is not running.
            QVERIFY(!b.interface()->isServiceRegistered(service).value());
            SingleInstance busless([] {});
            // A connection name that was never opened gives an unconnected QDBusConnection, which
            // stands for a start without a bus.
            QCOMPARE(busless.claimOn(QDBusConnection(QStringLiteral("none")), service, home.path()),
                     SingleInstance::Outcome::homeInUse);
            QVERIFY(SingleInstance::homeInUseText(QCoreApplication::applicationPid())
                        .startsWith(QStringLiteral("Quorvel läuft schon auf diesem Benutzerordner (Prozess ")));
        }
        {
            SingleInstance elsewhere([] {});
            // Success on the same bus with another home shows that the earlier refusal depended on
            // the folder and left the name free.
            QCOMPARE(elsewhere.claimOn(b, service, other.path()), SingleInstance::Outcome::owner);
            // The connection stays open for the last claim below, so the name is given back by
            // hand.
            b.unregisterService(service);
        }
        // Ending the instance releases the home. The final claim uses the other bus but the same
        // folder, so it succeeds only if that hold is gone.
        first.reset();
        a.unregisterService(service);
        SingleInstance again([] {});
        QCOMPARE(again.claimOn(b, service, home.path()), SingleInstance::Outcome::owner);
    }

    // The first start on a home notes which of its standard folders were not
    // there yet; a later start, or a home that holds Quorvel's files, notes
    // nothing new.
    void firstStartNotesTheFoldersItMakes_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("noted"); // empty with "-": no record
        // The rows are built from the code's own list, so they follow when a standard folder is
        // added or removed.
        const QStringList all = SingleInstanceHome::standardFolders();
        QTest::newRow("fresh home") << QStringList{} << all;
        QStringList withoutLibrary = all;
        withoutLibrary.removeAll(QStringLiteral("Library"));
        withoutLibrary.removeAll(QStringLiteral(".config"));
        QTest::newRow("Library and .config there") << QStringList{"Library", ".config"} << withoutLibrary;
        // With every folder present the record exists but is empty, which is not the same as the
        // last row, where no record is written at all.
        QTest::newRow("a Mac home") << all << QStringList{};
        QTest::newRow("Quorvel was here") << QStringList{"Library/Preferences/com.pelkam.Quorvel.plist"}
                                          << QStringList{"-"};
    }
    void firstStartNotesTheFoldersItMakes()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, noted);
        QTemporaryDir home;
        for (const QString &p : present) {
            if (p.endsWith(QLatin1String(".plist"))) {
                // QFile creates no folders, so the parent path has to be made before the file.
                QDir().mkpath(QFileInfo(home.path() + '/' + p).absolutePath());
                QFile(home.path() + '/' + p).open(QIODevice::WriteOnly);
            } else {
                QDir().mkpath(home.path() + '/' + p);
            }
        }
        const QString record = SingleInstanceHome::madeRecordPath(home.path());
        // Keeps the two empty cases apart: a file that cannot be opened reads as "-", an empty one
        // as an empty list. Skipping empty parts drops a final line break. The order of the lines
        // matters in the comparison.
        auto read = [&record] {
            QFile f(record);
            if (!f.open(QIODevice::ReadOnly))
                return QStringList{"-"};
            return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        };
        {
            // The scope gives the home free again before the next lock() on it. The record is read
            // right after locking, so lock() itself has to write it.
            SingleInstanceHome held(home.path());
            QVERIFY(held.lock());
            QCOMPARE(read(), noted);
        }
        // The next start finds Quorvel's folder and keeps the first note.
        SingleInstanceHome next(home.path());
        QVERIFY(next.lock());
        QCOMPARE(read(), noted);
    }

private:
    // Belongs to the test object, so the paths it hands out stay usable through all slots.
    MacTree m_tree;
};

} // namespace

// Supplies main() with the application object that the windows need and the event loop that the
// waiting checks turn. The moc file is included because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
