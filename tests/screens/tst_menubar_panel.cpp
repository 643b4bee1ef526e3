// The menu-bar panel's model over a real DevProcess on a manual clock: key
// and pointer sequences move one selection over tiles and rows, choose an
// answer of a pending question and trigger what they point at; tiles follow
// the stored list; the card's origin; unknown and orphaned tiles; what a
// screen reader is told of the drawn panel, and where its focus goes.
#include "Defaults.h"
#include "DevProcess.h"
#include "DevProcessCardModel.h"
#include "DevProfiles.h"
#include "DeveloperActions.h"
#include "MenuBarPanelModel.h"
#include "SettingsNavigator.h"
#include "Kit.h"
#include "KeyboardUse.h"
#include "Theme.h"
#include "fixtures/MacTree.h"
#include "ui-kit/AccessibleTree.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"

#include <QAccessible>
#include <QApplication>
#include <QMetaEnum>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace tst_menubar_panel {

using Phase = DevProcess::Phase;
using A = DevProcess::Answer;
using Kind = DevProcess::Kind;

// A panel on its own process and tools in a Mac tree; every call out of the
// panel is written to `calls`, a dismissal as "dismiss".
struct PanelFixture
{
    MacTree tree;
    ManualClock clock;
    std::unique_ptr<DevProcess> process;
    std::unique_ptr<DeveloperActions> actions;
    std::unique_ptr<MenuBarPanelModel> panel;
    QStringList calls;
    int updates = 0;
    bool inBackground = false;
    int portScans = 0;

    PanelFixture()
    {
        tree.activate();
        Defaults::resetShared();
        process = std::make_unique<DevProcess>(clock);
        DeveloperActions::Environment env;
        env.process = [this]() -> DevProcess & { return *process; };
        env.clock = &clock;
        env.listeners = [this](const QList<int> &) {
            ++portScans;
            return DevPorts::Scan{};
        };
        env.helpers = [] { return QList<DevProcesses::Helper>{}; };
        actions = std::make_unique<DeveloperActions>(env);
        MenuBarPanelModel::Environment shell;
        auto record = [this](const char *name) { return [this, name] { calls << QLatin1String(name); }; };
        shell.activate = record("activate");
        shell.checkForUpdates = record("checkForUpdates");
        shell.openSettings = record("openSettings");
        shell.showMainWindow = record("showMainWindow");
        shell.showUpdates = record("showUpdates");
        shell.stopGrace = record("stopGrace");
        shell.hideNotice = record("hideNotice");
        shell.enterBackground = record("enterBackground");
        shell.terminate = record("terminate");
        shell.updateCount = [this] { return updates; };
        shell.isInBackground = [this] { return inBackground; };
        panel = std::make_unique<MenuBarPanelModel>(*process, *actions, shell);
        QObject::connect(panel.get(), &MenuBarPanelModel::dismissRequested, [this] { calls << QStringLiteral("dismiss"); });
    }
    ~PanelFixture()
    {
        panel.reset();
        // A tool's run still going would outlive its tools; runs the test
        // made by hand have nobody waiting.
        if (portScans > 0)
            (void)QTest::qWaitFor([&] { return process->phase() == Phase::finished || process->phase() == Phase::idle; },
                                  30000);
        actions.reset();
        Defaults::resetShared();
    }

    QStringList titles() const
    {
        QStringList out;
        for (const MenuBarPanelModel::Entry &e : panel->entries())
            out << e.title;
        return out;
    }

    // One step of a script: a key, or the pointer entering ("in:i") or leaving ("out:i") entry i.
    void play(const QString &script)
    {
        static const QHash<QString, int> keys{{QStringLiteral("up"), Qt::Key_Up},      {QStringLiteral("down"), Qt::Key_Down},
                                              {QStringLiteral("left"), Qt::Key_Left},  {QStringLiteral("right"), Qt::Key_Right},
                                              {QStringLiteral("ret"), Qt::Key_Return}, {QStringLiteral("space"), Qt::Key_Space},
                                              {QStringLiteral("esc"), Qt::Key_Escape}};
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (keys.contains(step))
                QVERIFY(panel->key(keys[step]));
            else if (step.startsWith(QLatin1String("in:")))
                panel->zeiger(step.mid(3).toInt(), true);
            else if (step.startsWith(QLatin1String("out:")))
                panel->zeiger(step.mid(4).toInt(), false);
            else if (step.startsWith(QLatin1String("click:")))
                panel->run(step.mid(6).toInt());
            else if (step == QLatin1String("appear"))
                panel->appear();
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
};

// Counts the focus-in events an item gets: each becomes the focus event a
// screen reader hears for it.
struct FocusIns : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            ++count;
        return false;
    }
};

QString answerText(const QFuture<A> &f)
{
    if (!f.isValid() || !f.isFinished())
        return QStringLiteral("none");
    switch (f.result()) {
    case A::confirm: return QStringLiteral("confirm");
    case A::cancel: return QStringLiteral("cancel");
    case A::alternative: return QStringLiteral("alternative");
    }
    return {};
}

class TestMenuBarPanel : public QObject
{
    Q_OBJECT

    // The panel drawn as the window shows it, saved for a look; no QML
    // warning, cut-off text or placeholder symbol.
    static void shoot(QQuickWindow &window, QQuickItem *panel, const QString &name,
                      const KitTestSupport::WarningCollector &warnings)
    {
        // Transitions of the grid and the card run to their end first.
        QTest::qWait(600);
        const int height = int(std::ceil(panel->implicitHeight()));
        window.resize(360, height);
        QVERIFY(QTest::qWaitFor([&] { return window.contentItem()->height() == height; }));
        const QImage image = window.grabWindow();
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("menubar-%1.png").arg(name))));
        const QStringList found = LayoutChecks::problems(window.contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(name + QLatin1Char('\n') + found.join(QLatin1Char('\n'))));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
    }
    void cleanupTestCase()
    {
        Theme::shared().pinAppearance(std::nullopt);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
        KitEnvironment::shared().setReduceMotion(false);
    }

    // The panel with its grid (one tile under the keyboard, a found update
    // in the header), asking with three answers, and finished.
    void pictures_data() { KitTestSupport::addLookRows(360, 360); }
    void pictures()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, density);
        const QString look = QString::fromLatin1(QTest::currentDataTag());
        Theme::shared().pinAppearance(appearance);
        KitEnvironment::shared().setDensityName(density);
        KitEnvironment::shared().setReduceMotion(true);
        PanelFixture f;
        f.updates = 4;
        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.MenuBar\nMenuBarPanel {}\n", QUrl());
        // The card inside draws the fixture's process too.
        DevProcessCardModel::setProcessForNewModels(f.process.get());
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(f.panel.get())}}));
        DevProcessCardModel::setProcessForNewModels(nullptr);
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *panel = qobject_cast<QQuickItem *>(made.get());
        QQuickWindow window;
        window.setColor(Theme::shared().paper());
        window.resize(360, 600);
        panel->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        f.panel->refresh();
        QMetaObject::invokeMethod(panel, "appear");
        f.panel->key(Qt::Key_Down);
        panel->setProperty("foundVersion", QStringLiteral("2.4.1"));
        shoot(window, panel, QStringLiteral("grid-") + look, warnings);

        panel->setProperty("foundVersion", QString());
        panel->setProperty("hasResult", true);
        QVERIFY(f.process->begin(Kind::browser, QStringLiteral("globe"), QStringLiteral("Browser-Caches"),
                                 {QStringLiteral("Scannen"), QStringLiteral("Browser schließen"), QStringLiteral("Leeren")}));
        f.process->mark(0, DevProcess::StepState::done, QStringLiteral("1,4 GB"));
        QFuture<A> asked = f.process->ask(QStringLiteral("1,4 GB Zwischenspeicher werden endgültig gelöscht. „Google Chrome“ "
                                                         "läuft gerade – soll Quorvel es dafür schließen?"),
                                          QStringLiteral("Schließen & leeren"), QStringLiteral("Nur geschlossene leeren"));
        f.clock.advanceMs(DevProcess::armingMs);
        f.panel->key(Qt::Key_Up);
        shoot(window, panel, QStringLiteral("asking-") + look, warnings);

        f.process->answer(A::alternative);
        f.process->mark(1, DevProcess::StepState::skipped, QStringLiteral("bleibt offen"));
        f.process->mark(2, DevProcess::StepState::done, QStringLiteral("1,1 GB"));
        f.process->finish(DevProcess::Outcome::ok, QStringLiteral("1,1 GB frei · 5 Zwischenspeicher geleert."));
        shoot(window, panel, QStringLiteral("finished-") + look, warnings);
        f.process->close();
    }

    // What a screen reader is told of the panel: each tile and row by its
    // name, nothing without one and nothing hidden (the card of no running
    // tool); the arrow keys move the focus with the selection, so each step
    // is announced, and the pointer leaves the focus on the panel.
    void readByAScreenReader()
    {
        KitEnvironment::shared().setReduceMotion(true);
        PanelFixture f;
        Defaults::shared().setValue(QStringLiteral("devTiles"), QVariantList{QStringLiteral("tool:ports"),
                                                                             QStringLiteral("tool:helpers")});
        QAccessible::setActive(true);
        auto off = qScopeGuard([] { QAccessible::setActive(false); });
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.MenuBar\nMenuBarPanel {}\n", QUrl());
        DevProcessCardModel::setProcessForNewModels(f.process.get());
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(f.panel.get())}}));
        DevProcessCardModel::setProcessForNewModels(nullptr);
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *panel = qobject_cast<QQuickItem *>(made.get());
        QQuickWindow window;
        window.resize(360, 600);
        panel->setParentItem(window.contentItem());
        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QMetaObject::invokeMethod(panel, "appear");
        QTest::qWait(600);

        const QList<AccessibleTree::Node> nodes = AccessibleTree::walk(&window);
        QStringList names;
        for (const AccessibleTree::Node &n : nodes)
            if (n.showing())
                names << n.name;
        for (const char *name : {"Ports, scannen", "Helfer, scannen", "Quorvel öffnen", "In den Hintergrund legen",
                                 "Einstellungen …", "Quorvel beenden", "Mavrix Einstellungen"})
            QVERIFY2(names.contains(QString::fromUtf8(name)), qPrintable(AccessibleTree::dump(nodes)));
        const QStringList faults = AccessibleTree::unnamed(nodes) + AccessibleTree::hiddenButReported(nodes)
                                   + AccessibleTree::alike(nodes);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n') + u'\n' + AccessibleTree::dump(nodes)));
        for (const AccessibleTree::Node &n : nodes)
            QVERIFY2(!n.name.trimmed().startsWith(u':'), qPrintable(AccessibleTree::describe(n)));

        // The one entry that has the focus, empty for none.
        auto focused = [&] {
            QStringList out;
            for (const AccessibleTree::Node &n : AccessibleTree::walk(&window))
                if (n.state.focused && n.role == QAccessible::Button)
                    out << n.name;
            return out;
        };
        QCOMPARE(focused(), QStringList());
        const QList<std::pair<Qt::Key, QString>> steps{{Qt::Key_Down, QStringLiteral("Helfer, scannen")},
                                                       {Qt::Key_Down, QStringLiteral("Quorvel öffnen")},
                                                       {Qt::Key_Up, QStringLiteral("Helfer, scannen")},
                                                       {Qt::Key_Left, QStringLiteral("Ports, scannen")},
                                                       {Qt::Key_Up, QStringLiteral("Quorvel beenden")}};
        for (const auto &[key, lands] : steps) {
            QTest::keyClick(&window, key);
            QCOMPARE(focused(), QStringList{lands});
        }
        // The pointer leads: the keyboard's focus goes back to the panel.
        f.panel->zeiger(0, true);
        QCOMPARE(focused(), QStringList());
        QCOMPARE(window.activeFocusItem(), panel);

        // A question: the arrows move the focus over its answers.
        f.panel->zeiger(0, false);
        QVERIFY(f.process->begin(Kind::browser, QStringLiteral("globe"), QStringLiteral("Browser-Caches"),
                                 {QStringLiteral("Scannen"), QStringLiteral("Leeren")}));
        QFuture<A> asked = f.process->ask(QStringLiteral("1,4 GB werden endgültig gelöscht."),
                                          QStringLiteral("Leeren"), QStringLiteral("Nur geschlossene leeren"));
        f.clock.advanceMs(DevProcess::armingMs);
        QTRY_COMPARE(focused(), QStringList{QStringLiteral("Leeren")});
        QTest::keyClick(&window, Qt::Key_Down);
        QCOMPARE(focused(), QStringList{QStringLiteral("Abbrechen")});
        QTest::keyClick(&window, Qt::Key_Down);
        QCOMPARE(focused(), QStringList{QStringLiteral("Nur geschlossene leeren")});
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE(answerText(asked), QStringLiteral("alternative"));
        f.process->close();
    }

    // A tool run to its end: "Fertig" carries the card's mark and is what
    // Return presses, so it holds the focus a screen reader is told (a focus
    // event for it, the one focused button of the tree), whether the keys
    // or the pointer ran the tool, after the arrows and when the panel
    // opens again; pressed, the focus goes back to the panel.
    void finishedCardHoldsTheFocus()
    {
        KitEnvironment::shared().setReduceMotion(true);
        PanelFixture f;
        Defaults::shared().setValue(QStringLiteral("devTiles"), QVariantList{QStringLiteral("tool:ports"),
                                                                             QStringLiteral("tool:helpers")});
        QAccessible::setActive(true);
        auto off = qScopeGuard([] { QAccessible::setActive(false); });
        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.MenuBar\nMenuBarPanel {}\n", QUrl());
        DevProcessCardModel::setProcessForNewModels(f.process.get());
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(f.panel.get())}}));
        DevProcessCardModel::setProcessForNewModels(nullptr);
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *panel = qobject_cast<QQuickItem *>(made.get());
        QQuickWindow window;
        window.setColor(Theme::shared().paper());
        window.resize(360, 600);
        panel->setParentItem(window.contentItem());
        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QMetaObject::invokeMethod(panel, "appear");
        auto *done = panel->findChild<QQuickItem *>(QStringLiteral("doneButton"));
        QVERIFY(done);
        auto *mark = done->findChild<QQuickItem *>(QStringLiteral("keyMark"));
        QVERIFY(mark);
        FocusIns focusIns;
        done->installEventFilter(&focusIns);
        auto focused = [&] {
            QStringList out;
            for (const AccessibleTree::Node &n : AccessibleTree::walk(&window))
                if (n.state.focused && n.role == QAccessible::Button)
                    out << n.name;
            return out;
        };
        // The mark (once the card has come in), the focus and the tree agree on "Fertig".
        auto onDone = [&](const char *when) {
            const QString what = QString::fromLatin1(when);
            QVERIFY2(QTest::qWaitFor([&] { return window.activeFocusItem() == done && mark->isVisible(); }),
                     qPrintable(what + QStringLiteral(": focus on ")
                                + (window.activeFocusItem() ? window.activeFocusItem()->objectName() : QStringLiteral("none"))));
            QVERIFY2(focused() == QStringList{QStringLiteral("Fertig")}, qPrintable(what + u' ' + focused().join(u',')));
            QCOMPARE(f.panel->rowHighlight(), -1);
        };

        for (const char *way : {"keys", "pointer"}) {
            const bool keys = qstrcmp(way, "keys") == 0;
            focusIns.count = 0;
            // "Ports, scannen" run by the keys (the first Return shows the
            // selection, the second runs it) or by a click.
            if (keys) {
                QTest::keyClick(&window, Qt::Key_Return);
                QTest::keyClick(&window, Qt::Key_Return);
            } else {
                // The card takes the tile's place under the pointer.
                f.panel->zeiger(0, true);
                f.panel->run(0);
                f.panel->zeiger(0, false);
            }
            QTRY_COMPARE(f.process->phase(), Phase::finished);
            onDone(way);
            QVERIFY2(focusIns.count == 1, way);
            if (keys) {
                shoot(window, panel, QStringLiteral("finished-focus"), warnings);
                window.resize(360, 600);
            }
            // The arrows move no mark off it, and the panel opens again on it.
            QTest::keyClick(&window, Qt::Key_Down);
            onDone("after Down");
            QMetaObject::invokeMethod(panel, "appear");
            onDone("opened again");
            // Return presses it: the grid again, the focus back on the panel
            // (opened again, no key has moved yet), the arrows on the tiles.
            QTest::keyClick(&window, Qt::Key_Return);
            QTRY_COMPARE(f.process->phase(), Phase::idle);
            QTRY_COMPARE(window.activeFocusItem(), panel);
            QVERIFY(!mark->isVisible());
            QCOMPARE(focused(), QStringList());
            QTest::keyClick(&window, Qt::Key_Down);
            QTRY_COMPARE(focused(), QStringList{QStringLiteral("Helfer, scannen")});
            QTest::keyClick(&window, Qt::Key_Up);
            QTRY_COMPARE(focused(), QStringList{QStringLiteral("Ports, scannen")});
        }
    }

    // Three stored tiles (ports, helpers, project) and the rows open,
    // background, settings, quit: indices 0–2 tiles, 3–6 rows. The process
    // is idle, or asks with two or three answers (armed or not), measures,
    // or has finished.
    void sequences_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("selection");
        QTest::addColumn<int>("highlighted");
        QTest::addColumn<int>("askChoice");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("phase");
        auto row = [](const char *name, const char *setup, const char *script, int selection, int highlighted,
                      int askChoice, const QStringList &calls, const char *answer, const char *phase) {
            QTest::newRow(name) << setup << script << selection << highlighted << askChoice << calls << answer << phase;
        };
        const QStringList none;
        row("nothing highlighted at first", "idle", "", 0, -1, 0, none, "none", "idle");
        row("first return only shows the selection", "idle", "ret", 0, 0, 0, none, "none", "idle");
        row("second return runs the tile, panel stays", "idle", "ret ret", 0, 0, 0, none, "none", "ran");
        row("space as return", "idle", "space space", 0, 0, 0, none, "none", "ran");
        row("up from the first tile wraps to the last row", "idle", "up", 6, 6, 0, none, "none", "idle");
        row("down from the last row wraps to the first tile", "idle", "up down", 0, 0, 0, none, "none", "idle");
        row("left and right step like up and down", "idle", "right right left", 1, 1, 0, none, "none", "idle");
        row("a row dismisses first, then acts", "idle", "up ret", 6, 6, 0, {"dismiss", "terminate"}, "none", "idle");
        row("open row", "idle", "in:3 ret", 3, 3, 0, {"dismiss", "showMainWindow"}, "none", "idle");
        row("background row", "idle", "click:4", 0, -1, 0, {"dismiss", "stopGrace", "hideNotice", "enterBackground"},
            "none", "idle");
        row("settings row", "idle", "click:5", 0, -1, 0, {"dismiss", "activate", "openSettings"}, "none", "idle");
        row("a tile click leaves the panel open", "idle", "click:0", 0, -1, 0, none, "none", "ran");
        row("outside the entries nothing runs", "idle", "click:7 click:-1", 0, -1, 0, none, "none", "idle");
        row("pointer takes the selection", "idle", "in:2", 2, 2, 0, none, "none", "idle");
        row("late exit keeps the newer hover", "idle", "in:1 in:2 out:1", 2, 2, 0, none, "none", "idle");
        row("leaving clears the highlight", "idle", "in:1 out:1", 1, -1, 0, none, "none", "idle");
        row("keys after the pointer go on from there", "idle", "in:4 down", 5, 5, 0, none, "none", "idle");
        row("escape while idle dismisses", "idle", "esc", 0, -1, 0, {"dismiss"}, "none", "idle");
        row("two answers: up toggles", "ask2", "up", 0, -1, 1, none, "none", "asking");
        row("two answers: down twice is back", "ask2", "down down", 0, -1, 0, none, "none", "asking");
        row("two answers: return confirms", "ask2", "ret", 0, -1, 0, none, "confirm", "asking");
        row("two answers: toggled return cancels", "ask2", "down ret", 0, -1, 1, none, "cancel", "asking");
        row("three answers: up goes to the alternative", "ask3", "up", 0, -1, 2, none, "none", "asking");
        row("three answers: down goes to cancel", "ask3", "down", 0, -1, 1, none, "none", "asking");
        row("three answers: up up is cancel", "ask3", "up up", 0, -1, 1, none, "none", "asking");
        row("three answers: alternative by return", "ask3", "up ret", 0, -1, 2, none, "alternative", "asking");
        row("not armed: confirm is dropped", "ask2unarmed", "ret", 0, -1, 0, none, "none", "asking");
        row("not armed: cancel goes through", "ask2unarmed", "down ret", 0, -1, 1, none, "cancel", "asking");
        row("escape cancels the question", "ask3", "esc", 0, -1, 0, none, "cancel", "asking");
        row("while a tool runs only rows count", "measuring", "down", 1, 1, 0, none, "none", "measuring");
        row("return does nothing while measuring", "measuring", "ret", 0, -1, 0, none, "none", "measuring");
        row("escape closes a running card", "measuring", "esc", 0, -1, 0, none, "none", "idle");
        row("finished: return closes", "finished", "ret", 0, -1, 0, none, "none", "idle");
        row("finished: escape closes", "finished", "esc", 0, -1, 0, none, "none", "idle");
        row("finished: a row click dismisses and acts", "finished", "click:0", 0, -1, 0, {"dismiss", "showMainWindow"},
            "none", "finished");
    }
    void sequences()
    {
        QFETCH(QString, setup);
        QFETCH(QString, script);
        QFETCH(int, selection);
        QFETCH(int, highlighted);
        QFETCH(int, askChoice);
        QFETCH(QStringList, calls);
        QFETCH(QString, answer);
        QFETCH(QString, phase);
        PanelFixture f;
        Defaults::shared().setValue(QStringLiteral("devTiles"), QVariantList{QStringLiteral("tool:ports"),
                                                                             QStringLiteral("tool:helpers"),
                                                                             QStringLiteral("tool:project")});
        f.panel->appear();
        QFuture<A> asked;
        if (setup != QLatin1String("idle")) {
            QVERIFY(f.process->begin(Kind::ports, QStringLiteral("powerplug"), QStringLiteral("Ports"),
                                     {QStringLiteral("Scannen"), QStringLiteral("Beenden")}));
            if (setup.startsWith(QLatin1String("ask"))) {
                asked = f.process->ask(QStringLiteral("„node“ beenden?"), QStringLiteral("Beenden"),
                                       setup.startsWith(QLatin1String("ask3")) ? std::optional(QStringLiteral("Alle"))
                                                                               : std::nullopt);
                if (!setup.endsWith(QLatin1String("unarmed")))
                    f.clock.advanceMs(DevProcess::armingMs);
            } else if (setup == QLatin1String("finished")) {
                f.process->finish(DevProcess::Outcome::nothing, QStringLiteral("Nichts zu tun."));
            }
        }
        QCOMPARE(f.panel->selection(), 0);
        f.play(script);
        QCOMPARE(f.panel->selection(), selection);
        QCOMPARE(f.panel->highlighted(), highlighted);
        QCOMPARE(f.panel->askChoice(), askChoice);
        QCOMPARE(f.calls, calls);
        QCOMPARE(answerText(asked), answer);
        if (phase == QLatin1String("ran")) {
            // The tile of index 0 ran its own tool, with the panel left open.
            QCOMPARE(f.process->kind(), std::optional(Kind::ports));
            QTRY_COMPARE(f.process->phase(), Phase::finished);
            QCOMPARE(f.portScans, 1);
        } else {
            QCOMPARE(QString::fromLatin1(QMetaEnum::fromType<Phase>().valueToKey(int(f.process->phase()))), phase);
        }
    }

    // The card's key choice follows the phase; a tool starting or ending
    // resets the selection and the answer choice, a new question the choice.
    void phaseChangesResetTheChoices()
    {
        PanelFixture f;
        f.panel->setTileIds({QStringLiteral("tool:ports"), QStringLiteral("tool:helpers")});
        f.play(QStringLiteral("up up"));
        QCOMPARE(f.panel->selection(), 4);
        QCOMPARE(f.panel->keyChoice(), -1);
        QVERIFY(f.process->begin(Kind::helpers, QStringLiteral("wrench.and.screwdriver"), QStringLiteral("Helfer"),
                                 {QStringLiteral("Scannen")}));
        QCOMPARE(f.panel->selection(), 0);
        QCOMPARE(f.panel->tileCount(), 0);
        QCOMPARE(f.panel->entryCount(), 4);
        f.play(QStringLiteral("down"));
        QFuture<A> asked = f.process->ask(QStringLiteral("?"), QStringLiteral("Beenden"), QStringLiteral("Alle"));
        QCOMPARE(f.panel->keyChoice(), 0);
        f.play(QStringLiteral("up"));
        QCOMPARE(f.panel->keyChoice(), 2);
        f.process->answer(A::cancel);
        QFuture<A> again = f.process->ask(QStringLiteral("?"), QStringLiteral("Beenden"));
        QCOMPARE(f.panel->askChoice(), 0);
        f.process->answer(A::cancel);
        f.process->finish(DevProcess::Outcome::cancelled, QStringLiteral("Abgebrochen."));
        QCOMPARE(f.panel->keyChoice(), 0);
        QCOMPARE(f.panel->selection(), 1);
        f.process->close();
        QCOMPARE(f.panel->selection(), 0);
        QCOMPARE(f.panel->tileCount(), 2);
        QCOMPARE(f.panel->keyChoice(), -1);
    }

    // The origin of the card: the fixed cell of the running tool's kind,
    // the middle for the project tool and for none.
    void ursprung_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QPointF>("origin");
        QTest::newRow("none") << -1 << QPointF(0.5, 0.5);
        QTest::newRow("freshStart") << int(Kind::freshStart) << QPointF(1.0 / 6, 0.25);
        QTest::newRow("aiTools") << int(Kind::aiTools) << QPointF(0.5, 0.25);
        QTest::newRow("browser") << int(Kind::browser) << QPointF(5.0 / 6, 0.25);
        QTest::newRow("ports") << int(Kind::ports) << QPointF(1.0 / 6, 0.75);
        QTest::newRow("helpers") << int(Kind::helpers) << QPointF(0.5, 0.75);
        QTest::newRow("project") << int(Kind::project) << QPointF(0.5, 0.5);
    }
    void ursprung()
    {
        QFETCH(int, kind);
        QFETCH(QPointF, origin);
        PanelFixture f;
        if (kind >= 0)
            QVERIFY(f.process->begin(Kind(kind), QStringLiteral("square"), QStringLiteral("x"), {}));
        QCOMPARE(f.panel->ursprung(), origin);
    }

    // Ids without a known prefix are skipped; a tool nobody knows shows its
    // name and looks; a profile tile whose profile is gone shows (and runs)
    // the standard profile.
    void unknownAndOrphanedTiles()
    {
        PanelFixture f;
        Defaults::shared().setValue(QStringLiteral("devDryRun"), true);
        f.panel->setTileIds({QStringLiteral("profile:gone"), QStringLiteral("tool:zauber"), QStringLiteral("weird:x"),
                             QStringLiteral("tool:ports"), QStringLiteral("tool:project")});
        const QList<MenuBarPanelModel::Entry> tiles = f.panel->tileEntries();
        QCOMPARE(tiles.size(), 4);
        QCOMPARE(tiles[0].title, DevProfiles::standard().name);
        QCOMPARE(tiles[0].symbol, QStringLiteral("sparkles"));
        QCOMPARE(tiles[0].detail, QStringLiteral("alles scannen"));
        QCOMPARE(tiles[0].key, QStringLiteral("profile:gone"));
        QCOMPARE(tiles[1].title, QStringLiteral("zauber"));
        QCOMPARE(tiles[1].symbol, QStringLiteral("square"));
        QCOMPARE(tiles[1].detail, QStringLiteral("ansehen"));
        QCOMPARE(tiles[2].detail, QStringLiteral("scannen"));
        QCOMPARE(tiles[3].detail, QStringLiteral("wählen …"));

        f.panel->run(0);
        QCOMPARE(f.process->kind(), std::optional(Kind::freshStart));
        QCOMPARE(f.process->title(), DevProfiles::standard().name);
        QVERIFY(f.calls.isEmpty());
        for (const MenuBarPanelModel::Entry &e : f.panel->tileEntries())
            QVERIFY2(!e.enabled, qPrintable(e.key));
        QTRY_COMPARE_WITH_TIMEOUT(f.process->phase(), Phase::finished, 60000);
        f.process->close();
    }

    // A port scan that found listeners shows their count on the tile.
    void portCountOnTheTile()
    {
        PanelFixture f;
        f.panel->setTileIds({QStringLiteral("tool:ports")});
        QSignalSpy entries(f.panel.get(), &MenuBarPanelModel::entriesChanged);
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(child.waitForStarted());
        DeveloperActions::Environment env;
        env.process = [&]() -> DevProcess & { return *f.process; };
        env.clock = &f.clock;
        const qint32 pid = qint32(child.processId());
        env.listeners = [pid](const QList<int> &) {
            return DevPorts::Scan{{DevPorts::Listener{pid, QStringLiteral("sleep"), 3000, -1},
                                   DevPorts::Listener{pid, QStringLiteral("sleep"), 5173, -1}},
                                  std::nullopt};
        };
        DeveloperActions actions(env);
        MenuBarPanelModel panel(*f.process, actions, {});
        panel.setTileIds({QStringLiteral("tool:ports")});
        QCOMPARE(panel.tileEntries().first().detail, QStringLiteral("scannen"));
        panel.run(0);
        QTRY_VERIFY(f.process->question().has_value());
        QCOMPARE(panel.tileEntries().first().detail, QStringLiteral("2 belegt"));
        f.process->answer(A::cancel);
        QTRY_COMPARE(f.process->phase(), Phase::finished);
        f.process->close();
        child.kill();
        child.waitForFinished();
    }

    // The rows follow the update count and background running; the header
    // follows the app's own update state.
    void rowsAndHeader()
    {
        PanelFixture f;
        f.panel->setTileIds({});
        QCOMPARE(f.titles(), (QStringList{"Quorvel öffnen", "In den Hintergrund legen", "Einstellungen …", "Quorvel beenden"}));
        f.updates = 3;
        f.inBackground = true;
        f.panel->refresh();
        QCOMPARE(f.titles(), (QStringList{"Quorvel öffnen", "3 Updates für Programme …", "Einstellungen …", "Quorvel beenden"}));
        f.play(QStringLiteral("down ret"));
        QCOMPARE(f.calls, (QStringList{"dismiss", "showUpdates"}));
        const MenuBarPanelModel::Entry settings = f.panel->rowEntries()[2];
        QVERIFY(!settings.detail.isEmpty());
        QVERIFY(f.panel->rowEntries()[0].detail.isEmpty());

        QVERIFY(f.panel->buildText().startsWith(QLatin1String("Build ")));
        QVERIFY(!f.panel->buildText().contains(QLatin1String("aktuell")));
        f.panel->setHasResult(true);
        QVERIFY(f.panel->buildText().endsWith(QStringLiteral(" · aktuell")));
        QVERIFY(f.panel->updateLinkTitle().isEmpty());
        f.panel->setFoundVersion(QStringLiteral("2.1"));
        QCOMPARE(f.panel->updateLinkTitle(), QStringLiteral("Update 2.1 laden"));
        f.calls.clear();
        f.panel->updateLink();
        QCOMPARE(f.calls, (QStringList{"activate", "checkForUpdates"}));
    }

    // The gear asks for the developer tab at the tile section, drops a
    // pending hand-over, brings the app forward, opens the settings and
    // closes the panel; the settings row asks for the general tab.
    void gearAndSettingsRow()
    {
        PanelFixture f;
        SettingsNavigator &nav = SettingsNavigator::shared();
        nav.setActivate(CleanupCategory::caches);
        f.panel->gear();
        QCOMPARE(f.calls, (QStringList{"activate", "openSettings", "dismiss"}));
        QVERIFY(!nav.activate());
        QCOMPARE(nav.target(), std::optional(SettingsNavigator::Target{SettingsTab::developer, QStringLiteral("dev-kacheln")}));
        QCOMPARE(Defaults::shared().value(SettingsNavigator::requestedTabKey).toString(), QStringLiteral("developer"));
        f.calls.clear();
        f.panel->setTileIds({});
        f.panel->run(2);
        QCOMPARE(f.calls, (QStringList{"dismiss", "activate", "openSettings"}));
        QVERIFY(!nav.target());
        QCOMPARE(Defaults::shared().value(SettingsNavigator::requestedTabKey).toString(), QStringLiteral("general"));
        Defaults::shared().remove(SettingsNavigator::requestedTabKey);
    }

    // A panel made ahead and drawn while hidden (as the tray prepares it)
    // stands at rest at once: every tile in place and opaque, the band at its
    // full height, with no transition left to run when it opens; also with
    // the card of a tool that runs.
    void madeAtRest_data()
    {
        QTest::addColumn<bool>("withCard");
        QTest::newRow("grid") << false;
        QTest::newRow("card") << true;
    }
    void madeAtRest()
    {
        QFETCH(bool, withCard);
        KitEnvironment::shared().setReduceMotion(false);
        PanelFixture f;
        Defaults::shared().setValue(QStringLiteral("devTiles"), QVariantList{QStringLiteral("tool:ports"),
                                                                             QStringLiteral("tool:helpers"),
                                                                             QStringLiteral("tool:project"),
                                                                             QStringLiteral("tool:browser")});
        if (withCard)
            QVERIFY(f.process->begin(Kind::ports, QStringLiteral("powerplug"), QStringLiteral("Ports"),
                                     {QStringLiteral("Scannen"), QStringLiteral("Beenden")}));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.MenuBar\nMenuBarPanel {}\n", QUrl());
        DevProcessCardModel::setProcessForNewModels(f.process.get());
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(f.panel.get())}}));
        DevProcessCardModel::setProcessForNewModels(nullptr);
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *panel = qobject_cast<QQuickItem *>(made.get());
        QQuickWindow window;
        window.resize(360, 600);
        panel->setParentItem(window.contentItem());
        (void)window.grabWindow();

        auto *stack = panel->findChild<QQuickItem *>(QStringLiteral("devStack"));
        QVERIFY(stack);
        QCOMPARE(stack->height(), stack->implicitHeight());
        QVERIFY(stack->height() > 0);
        // The grid's cells hang in its visual tree only.
        QList<QQuickItem *> cells;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName().startsWith(QLatin1String("tile:")))
                cells << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(panel);
        QCOMPARE(cells.size(), 4);
        for (QQuickItem *cell : cells) {
            QCOMPARE(cell->property("draussen").toDouble(), 0.0);
            QCOMPARE(cell->opacity(), 1.0);
        }
        auto *grid = panel->findChild<QQuickItem *>(QStringLiteral("gridFace"));
        auto *card = panel->findChild<QQuickItem *>(QStringLiteral("cardFace"));
        QVERIFY(grid && card);
        QCOMPARE(grid->property("draussen").toDouble(), withCard ? 1.0 : 0.0);
        QCOMPARE(card->property("draussen").toDouble(), withCard ? 0.0 : 1.0);

        // Shown, it animates from its first frame on; hidden, no longer.
        QVERIFY(!panel->property("animates").toBool());
        window.show();
        QTRY_VERIFY(panel->property("animates").toBool());
        window.hide();
        QVERIFY(!panel->property("animates").toBool());
    }

    // A tool run by keyboard alone, in the dark look: when it has finished,
    // "Fertig" carries the one keyboard mark of the drawn panel, where Return
    // acts; no row is lit beside it. The pointer still lights the row it rests on.
    void oneMarkAfterAKeyboardRun()
    {
        Theme::shared().pinAppearance(Theme::Appearance::dark);
        KitEnvironment::shared().setReduceMotion(true);
        PanelFixture f;
        Defaults::shared().setValue(QStringLiteral("devTiles"), QVariantList{QStringLiteral("tool:ports")});
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.MenuBar\nMenuBarPanel {}\n", QUrl());
        DevProcessCardModel::setProcessForNewModels(f.process.get());
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(f.panel.get())}}));
        DevProcessCardModel::setProcessForNewModels(nullptr);
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *panel = qobject_cast<QQuickItem *>(made.get());
        QQuickWindow window;
        window.setColor(Theme::shared().paper());
        window.resize(360, 600);
        panel->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMetaObject::invokeMethod(panel, "appear");
        f.play(QStringLiteral("ret ret"));
        QVERIFY(QTest::qWaitFor([&] { return f.process->phase() == Phase::finished; }, 30000));
        auto *cardFace = panel->findChild<QQuickItem *>(QStringLiteral("cardFace"));
        QVERIFY(cardFace);
        QTRY_COMPARE(cardFace->property("draussen").toDouble(), 0.0);
        (void)window.grabWindow();

        QList<QQuickItem *> marks;
        QStringList lit;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("keyMark") && item->isVisible())
                marks << item;
            if (item->objectName().startsWith(QLatin1String("row:")) && item->property("lit").toBool())
                lit << item->objectName();
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(panel);
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.first()->parentItem()->property("title").toString(), QStringLiteral("Fertig"));
        QCOMPARE(lit, QStringList());
        const QImage image = window.grabWindow();
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("menubar-keyboard-finished-dark.png"))));

        f.play(QStringLiteral("in:0"));
        (void)window.grabWindow();
        lit.clear();
        marks.clear();
        walk(panel);
        QCOMPARE(lit, QStringList{QStringLiteral("row:macwindow")});
        Theme::shared().pinAppearance(std::nullopt);
    }

    // The blur is loaded only where shaders draw, never under the software
    // scene graph the tests draw with: it must still load.
    void blurLoads()
    {
        QQmlEngine engine;
        QQmlComponent blur(&engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Screens/MenuBar/MaterializeBlur.qml")));
        QVERIFY2(blur.isReady(), qPrintable(blur.errorString()));
    }

    // The open panel follows the stored tile list on any change of the
    // defaults; a write that leaves the list as it was changes nothing.
    // Opening again takes the stored list and clamps the selection.
    void tilesFollowTheDefaults()
    {
        PanelFixture f;
        QCOMPARE(f.panel->tileIds(), MenuBarPanelModel::chosenIds());
        QSignalSpy tiles(f.panel.get(), &MenuBarPanelModel::tilesChanged);
        Defaults::shared().setValue(QStringLiteral("devTiles"),
                                    QVariantList{QStringLiteral("tool:ports"), QStringLiteral("tool:browser")});
        QTRY_COMPARE(tiles.size(), 1);
        QCOMPARE(f.panel->tileIds(), (QStringList{"tool:ports", "tool:browser"}));
        Defaults::shared().setValue(QStringLiteral("devLogging"), false);
        Defaults::shared().setValue(QStringLiteral("devTiles"),
                                    QVariantList{QStringLiteral("tool:ports"), QStringLiteral("tool:browser")});
        QTest::qWait(0);
        QCOMPARE(tiles.size(), 1);

        // A profile that goes takes its tile with it.
        DevProfile mine = DevProfile::make(QStringLiteral("Mein Profil"), {DevAction::dns}, false);
        DevProfiles::setAll({DevProfiles::standard(), mine});
        Defaults::shared().setValue(QStringLiteral("devTiles"),
                                    QVariantList{QStringLiteral("profile:") + mine.id, QStringLiteral("tool:ports")});
        QTRY_COMPARE(f.panel->tileEntries().first().title, QStringLiteral("Mein Profil"));
        DevProfiles::setAll({DevProfiles::standard()});
        QTRY_COMPARE(f.panel->tileIds(), (QStringList{"tool:ports"}));

        f.play(QStringLiteral("up"));
        QCOMPARE(f.panel->selection(), 4);
        f.panel->setTileIds({});
        Defaults::shared().setValue(QStringLiteral("devTiles"), QVariantList{QStringLiteral("tool:ports")});
        f.panel->setTileIds({});
        f.panel->appear();
        QCOMPARE(f.panel->tileIds(), (QStringList{"tool:ports"}));
        QCOMPARE(f.panel->selection(), 4);
        QCOMPARE(f.panel->highlighted(), -1);
        QVERIFY(!f.panel->viaTastatur());
        f.inBackground = true;
        f.panel->appear();
        QCOMPARE(f.panel->selection(), 3);
    }
};

} // namespace tst_menubar_panel

QUORVEL_TEST_MAIN_FUNCTION
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The app's own kind: with Qt Widgets linked, QtTest's key clicks take
    // the application for a QApplication.
    QApplication app(argc, argv);
    tst_menubar_panel::TestMenuBarPanel test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_menubar_panel.moc"
