// The developer-tools screen on the real developer tools: the cleanup engine
// over a Mac tree, the manual clock, scans that answer what the test hands
// them. Its rows and their texts, the buttons that are off from a run's start
// until its card is closed, and one run started from the screen and followed
// in the card to its end.
#include "DeveloperViewModel.h"
#include "DiskSize.h"
#include "Kit.h"
#include "SuccessGlow.h"
#include "Theme.h"
#include "UpdateCenterLink.h"
#include "devtools/Child.h"
#include "devtools/ToolFixture.h"
#include "ui-kit/KitTestSupport.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <unistd.h>

namespace tst_developer_view {

using Phase = DevProcess::Phase;
using A = DevProcess::Answer;

// Searches depth first and returns the first match, the root included, or null. It follows the
// visual children rather than the QObject children, so rows made by a Repeater are found too. The
// root must not be null. Where several items share a name, as the row buttons do, the search has
// to start at the right row.
QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

// Takes the same path as findNamed() but goes on below and after a match, so the hits come in the
// order of the item tree. It appends to `out` and does not empty it first.
void findAll(QQuickItem *root, const QString &name, QList<QQuickItem *> &out)
{
    if (root->objectName() == name)
        out << root;
    for (QQuickItem *child : root->childItems())
        findAll(child, name, out);
}

// The tool fixture with scans that answer what the test sets, and the
// screen drawn over its tools in a window.
struct ViewFixture
{
    // Members are destroyed from the last to the first, so the tools, the lists and the gate
    // outlive the actions whose callbacks reach them through `this`. Keep that order when adding
    // members.
    ToolFixture tools;
    QList<DevPorts::Listener> listeners;
    QList<DevProcesses::Helper> helpers;
    // The fake helper scan waits here while the test holds it closed.
    RunGate helperGate;
    // The scan runs away from the test's thread, or a closed gate would stop the test as well;
    // hence the atomic counters. One is raised before the gate and one after it, so 1 and 0 mean
    // that a scan has begun and is waiting.
    std::atomic_int helperScans{0};
    std::atomic_int helperScansDone{0};
    std::unique_ptr<DeveloperActions> actions;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> made;
    // Points into `made` and owns nothing. It stays null when the QML fails to load, which is why
    // each test checks it before anything else.
    QQuickItem *view = nullptr;

    // `fakeScans`: the scans answer from the lists above; else the real
    // scans run the tools of the tree.
    explicit ViewFixture(bool fakeScans = true)
    {
        DeveloperActions::Environment env;
        env.process = [this]() -> DevProcess & { return *tools.process; };
        env.cleanup = [this]() -> CleanupCenter & { return *tools.cleanup; };
        env.maintenance = [this]() -> MaintenanceCenter & { return *tools.maintenance; };
        env.clock = &tools.clock;
        env.browsers = &tools.browsers;
        env.chooser = &tools.chooser;
        if (fakeScans) {
            env.listeners = [this](const QList<int> &) { return DevPorts::Scan{listeners, std::nullopt}; };
            env.helpers = [this] {
                ++helperScans;
                helperGate.pass();
                // The list is copied only after the gate, so a held scan reports what the list
                // contains when it is let go. A test must not change the list while a released
                // scan may be reading it.
                const QList<DevProcesses::Helper> found = helpers;
                ++helperScansDone;
                return found;
            };
        }
        actions = std::make_unique<DeveloperActions>(env);
        // The model takes its tools while the component is being created. The setting is cleared
        // before the result is looked at, so it does not linger after a failed load either.
        DeveloperViewModel::setToolsForNewModels(actions.get(), tools.process.get());
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Developer\nDeveloperView {}\n", QUrl());
        made.reset(component.create());
        DeveloperViewModel::setToolsForNewModels(nullptr, nullptr);
        if (!made) {
            qWarning() << component.errorString();
            return;
        }
        view = qobject_cast<QQuickItem *>(made.get());
        view->setParentItem(window.contentItem());
        // click() aims at points in the window, so a button lying outside this size could not be
        // hit.
        window.resize(900, 1300);
        view->setSize(QSizeF(900, 1300));
        window.show();
    }
    // A scan still held at the gate is let go first, as it would otherwise wait on after its test
    // has ended. The screen goes before the actions because its model was given a plain pointer to
    // them.
    ~ViewFixture()
    {
        helperGate.set(false);
        made.reset();
        actions.reset();
    }
    DeveloperViewModel *model() const { return view->property("model").value<DeveloperViewModel *>(); }
    DevProcess &process() const { return *tools.process; }
    // The card is part of the screen even while idle and is then merely hidden, so finding it does
    // not mean that it shows.
    QQuickItem *card() const { return findNamed(view, QStringLiteral("devProcessCard")); }
    QQuickItem *row(const QString &title) const { return findNamed(view, QStringLiteral("row-") + title); }
    QList<QQuickItem *> buttons() const
    {
        QList<QQuickItem *> out;
        findAll(view, QStringLiteral("rowButton"), out);
        return out;
    }
    // Written as words so that a failed comparison names the state it met. isEnabled() also counts
    // disabled parents, so a button is reported off when its whole row or section is.
    QStringList enabledButtons() const
    {
        QStringList out;
        for (QQuickItem *b : buttons())
            out << (b->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
        return out;
    }
    // The set folds equal colours together: one entry means that all symbols share that colour,
    // two that some row was left behind.
    QSet<QString> symbolColours() const
    {
        QList<QQuickItem *> symbols;
        findAll(view, QStringLiteral("rowSymbol"), symbols);
        QSet<QString> out;
        for (QQuickItem *s : symbols)
            out << s->property("color").value<QColor>().name();
        return out;
    }
    // Reads the text as drawn, not the model's value. An unknown title gives an empty string
    // instead of a crash.
    QString detail(const QString &title) const
    {
        QQuickItem *r = row(title);
        return r ? findNamed(r, QStringLiteral("rowDetail"))->property("text").toString() : QString();
    }
    // The frame is drawn first so that the item sits at its current place; without it, a click
    // after a change could land where the item used to be. The press goes through the window like
    // a real one, so a disabled button does not react. The item must not be null.
    void click(QQuickItem *item)
    {
        window.grabWindow();
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(&window, Qt::LeftButton, {}, at);
    }
    void clickRow(const QString &title) { click(findNamed(row(title), QStringLiteral("rowButton"))); }
    void clickCard(const QString &name) { click(findNamed(card(), name)); }
    // The card shows only while the process is not idle.
    bool cardShown() const { return card()->isVisible() && card()->opacity() > 0; }
};

// Three clean-up rows, two for running programs and two for large items make seven. Comparing with
// these lists checks the number of buttons along with their state.
const QStringList allOn(7, QStringLiteral("on"));
const QStringList allOff(7, QStringLiteral("off"));

// Each test builds its own fixture, acts through a click or the actions, and lets drive() run
// until a condition holds. State is then read from two sides, the process and the drawn items; a
// frame is grabbed in between where the items have to catch up with the process.
class TestDeveloperView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QuorvelLook::apply();
        // A pinned appearance keeps the system's light or dark setting out of the colour
        // comparisons. With motion reduced, opacities can be compared after one frame.
        Theme::shared().pinAppearance(Theme::Appearance::light);
        KitEnvironment::shared().setReduceMotion(true);
    }
    void cleanupTestCase()
    {
        Theme::shared().pinAppearance(std::nullopt);
        KitEnvironment::shared().setReduceMotion(false);
        // density() sets this back itself, but a check failing there returns before it gets that
        // far.
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
    }

    // The sections and rows in their order, with their buttons.
    void rows()
    {
        ViewFixture f;
        QVERIFY(f.view);
        // Each section becomes one line of symbol/title/button entries, so a single comparison
        // covers the order, the grouping and the labels.
        QStringList shown;
        for (const QVariant &s : f.model()->sections()) {
            const QVariantMap section = s.toMap();
            QStringList rows;
            for (const QVariant &r : section.value("rows").toList())
                rows << r.toMap().value("symbol").toString() + u'/' + r.toMap().value("title").toString() + u'/'
                            + r.toMap().value("button").toString();
            shown << section.value("title").toString() + QStringLiteral(": ") + rows.join(QStringLiteral(", "));
        }
        QCOMPARE(shown, (QStringList{
                            "Aufräumen: sparkles/Frisch starten/Scannen, brain/KI-Werkzeuge/Scannen, "
                            "globe/Browser-Caches/Scannen",
                            "Laufende Programme: powerplug/Ports/Scannen, wrench.and.screwdriver/Hängende Helfer/Scannen",
                            "Große Brocken: shippingbox.and.arrow.backward/Projekt aufräumen/Projekt wählen …, "
                            "shippingbox/Lokale Sprachmodelle/In Bereinigen zeigen"}));
        QCOMPARE(f.model()->headerText(), QStringLiteral("Werkzeuge für die Arbeit mit KI und Code."));
        QCOMPARE(f.detail(QStringLiteral("Projekt aufräumen")),
                 QStringLiteral("Erzeugte Ordner eines Projekts: node_modules, target, dist, Pods, DerivedData. Der "
                                "Quelltext bleibt – jeder Ordner lässt sich mit einem Befehl neu erzeugen."));
    }

    // The ports and helpers rows: the question of the watched ports, or what
    // the last scan found (every listener; at most four helpers with sizes),
    // and back to the question when the last scan found nothing.
    void scanDetails()
    {
        ViewFixture f;
        QVERIFY(f.view);
        const QString fixedHelpers = QStringLiteral(
            "Node, Python, Sprachserver und Playwright ohne Fenster, die seit mehr als zehn Minuten laufen.");
        QCOMPARE(f.detail(QStringLiteral("Ports")),
                 QStringLiteral("Wer hört auf 3000, 5173, 8080, 8000? Beendet wird nur ein Programm, das dir selbst "
                                "gehört."));
        QCOMPARE(f.detail(QStringLiteral("Hängende Helfer")), fixedHelpers);
        // The screen is already open here, so the next check shows that the row follows a changed
        // setting without being built anew.
        Defaults::shared().setValue(QStringLiteral("developerPorts"), QVariantList{4200, 9229});
        QCOMPARE(f.detail(QStringLiteral("Ports")),
                 QStringLiteral("Wer hört auf 4200, 9229? Beendet wird nur ein Programm, das dir selbst gehört."));

        // A listener whose name carries a line break and an escape stays on one line.
        f.listeners = {{4711, QStringLiteral("node\nserver\x1B"), 4200, -1}, {4712, QStringLiteral("vite"), 9229, -1}};
        // Started on the actions directly, without a click: only the row's text matters here, not
        // the button.
        QFuture<void> run = f.actions->handlePorts();
        QVERIFY(f.tools.settle(run));
        // The run waits for an answer and would not finish without one. Cancelling ends no program
        // but keeps the scan's result, which the row then shows.
        f.process().answer(A::cancel);
        QVERIFY(f.tools.drive([&] { return run.isFinished(); }));
        // The doubled backslashes stand for single ones: the line break is drawn as the two
        // characters \n and the escape as \x1B.
        QCOMPARE(f.detail(QStringLiteral("Ports")), QStringLiteral("4200 · node\\nserver\\x1B · 9229 · vite"));
        // A finished run still holds the process until it is closed; the next tool needs it free.
        f.process().close();

        // The sizes fall from 500 to 100 MB in steps of 100. The row takes four, so helper4 with
        // its 100 MB is missing from the text below.
        for (int i = 0; i < 5; ++i)
            f.helpers << DevProcesses::Helper{5000 + i, QStringLiteral("helper%1").arg(i), QStringLiteral("-x"),
                                              qint64(500 - i * 100) * 1000000, 3600, -1};
        run = f.actions->handleHelpers();
        QVERIFY(f.tools.settle(run));
        f.process().answer(A::cancel);
        QVERIFY(f.tools.drive([&] { return run.isFinished(); }));
        QCOMPARE(f.detail(QStringLiteral("Hängende Helfer")),
                 QStringLiteral("helper0 · 500 MB · helper1 · 400 MB · helper2 · 300 MB · helper3 · 200 MB"));
        f.process().close();

        // The scans find nothing now: both rows go back to their sentences.
        f.listeners.clear();
        f.helpers.clear();
        run = f.actions->handlePorts();
        // An empty scan asks nothing, so the run ends without an answer and the test waits for the
        // end right away.
        QVERIFY(f.tools.drive([&] { return run.isFinished(); }));
        f.process().close();
        run = f.actions->handleHelpers();
        QVERIFY(f.tools.drive([&] { return run.isFinished(); }));
        f.process().close();
        QCOMPARE(f.detail(QStringLiteral("Ports")),
                 QStringLiteral("Wer hört auf 4200, 9229? Beendet wird nur ein Programm, das dir selbst gehört."));
        QCOMPARE(f.detail(QStringLiteral("Hängende Helfer")), fixedHelpers);
    }

    // Each button starts its own tool; from the start until the card is
    // closed every button is off and the symbols turn grey. The project
    // button holds the process while the folder is chosen, so the buttons
    // are off then too; "Lokale Sprachmodelle" shows no card.
    void buttonsStartTheirTools_data()
    {
        QTest::addColumn<QString>("row");
        // The title the process has to carry after the click. It is empty for the two rows whose
        // branches return before it is compared.
        QTest::addColumn<QString>("title");
        QTest::newRow("fresh start") << "Frisch starten" << "Frisch starten";
        QTest::newRow("ai tools") << "KI-Werkzeuge" << "KI-Werkzeuge";
        QTest::newRow("browsers") << "Browser-Caches" << "Browser-Caches";
        QTest::newRow("ports") << "Ports" << "Ports";
        QTest::newRow("helpers") << "Hängende Helfer" << "Hängende Helfer";
        QTest::newRow("project") << "Projekt aufräumen" << "";
        QTest::newRow("models") << "Lokale Sprachmodelle" << "";
    }
    void buttonsStartTheirTools()
    {
        QFETCH(QString, row);
        QFETCH(QString, title);
        ViewFixture f;
        QVERIFY(f.view);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        const QString accent = Theme::shared().devAccent().name();
        const QString grey = Theme::shared().secondaryText().name();
        QCOMPARE(f.enabledButtons(), allOn);
        QCOMPARE(f.symbolColours(), QSet<QString>{accent});
        QVERIFY(!f.cardShown());
        // The link is shared between tests. Clearing it first makes sure that a request seen later
        // comes from this click.
        UpdateCenterLink::shared().setRequestedSection(std::nullopt);

        f.clickRow(row);
        if (row == QLatin1String("Lokale Sprachmodelle")) {
            // This button only asks for another section of the app. The process is never taken, so
            // the buttons stay on throughout.
            QVERIFY(f.tools.drive([&] { return UpdateCenterLink::shared().requestedSection().has_value(); }));
            QCOMPARE(UpdateCenterLink::shared().requestedSection(), std::optional(SidebarItem::cleanup));
            QCOMPARE(f.process().phase(), Phase::idle);
            QVERIFY(!f.cardShown());
            QCOMPARE(f.enabledButtons(), allOn);
            return;
        }
        if (row == QStringLiteral("Projekt aufräumen")) {
            // The request is there as soon as the click returns. While the chooser is open the
            // process is held without a run, so the buttons are off although no card shows.
            QCOMPARE(f.tools.chooser.requests.size(), 1);
            QVERIFY(f.process().isHeld());
            QCOMPARE(f.enabledButtons(), allOff);
            QVERIFY(!f.cardShown());
            // No folder stands for a cancelled choice: the hold is dropped and no run follows.
            f.tools.chooser.answer(std::nullopt);
            QVERIFY(f.tools.drive([&] { return f.process().isFree(); }));
            QCOMPARE(f.enabledButtons(), allOn);
            return;
        }
        // Nothing is driven between the click and this check, so the run has to take the process
        // within the click itself. That leaves no gap in which a second button could start another
        // tool.
        QCOMPARE(f.process().title(), title);
        QVERIFY(f.cardShown());
        QCOMPARE(f.enabledButtons(), allOff);
        QCOMPARE(f.symbolColours(), QSet<QString>{grey});
        // A second click starts nothing.
        f.clickRow(QStringLiteral("KI-Werkzeuge"));
        QCOMPARE(f.process().title(), title);
        // The lists are empty and the test adds no files, so a tool may finish without finding
        // anything or may stop at its question. Both ways are accepted and lead to the same end.
        QVERIFY(f.tools.drive([&] { return f.process().phase() == Phase::finished
                                           || f.process().phase() == Phase::asking; }));
        if (f.process().phase() == Phase::asking)
            f.clickCard(QStringLiteral("cancelButton"));
        QVERIFY(f.tools.drive([&] { return f.process().phase() == Phase::finished; }));
        f.window.grabWindow();
        // Finishing does not free the buttons; only closing the card with its done button does.
        QCOMPARE(f.enabledButtons(), allOff);
        f.clickCard(QStringLiteral("doneButton"));
        QCOMPARE(f.process().phase(), Phase::idle);
        f.window.grabWindow();
        QVERIFY(!f.cardShown());
        QCOMPARE(f.enabledButtons(), allOn);
        QCOMPARE(f.symbolColours(), QSet<QString>{accent});
    }

    // Once a tool's search has ended its status line goes with it: while the
    // card waits for the answer it says so, never "Sucht …" any more.
    void statusLineEndsWithTheSearch_data()
    {
        QTest::addColumn<QString>("row");
        // The one status line the tool may set while it searches, compared in full.
        QTest::addColumn<QString>("searching");
        QTest::newRow("project") << "Projekt aufräumen" << "Sucht erzeugte Ordner in „web“ …";
        QTest::newRow("ai tools") << "KI-Werkzeuge" << "Sieht nach, was sich gefahrlos entfernen lässt …";
        QTest::newRow("ports") << "Ports" << "Fragt nach 3000, 5173, 8080, 8000 …";
        QTest::newRow("helpers") << "Hängende Helfer" << "Sucht Hilfsprogramme ohne Fenster, die lange laufen …";
    }
    void statusLineEndsWithTheSearch()
    {
        QFETCH(QString, row);
        QFETCH(QString, searching);
        ViewFixture f;
        QVERIFY(f.view);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Each tool needs something to find, or it would finish without the question this test
        // waits for: a cache folder for the AI tools, a node_modules folder for the project, one
        // listener and one helper for the scans.
        f.tools.file(QStringLiteral("Library/Caches/claude-cli-nodejs/blob"), 40);
        // The path of the created package.json without its file name is the project folder; its
        // last part, "web", appears in the expected status line.
        const QString project = QFileInfo(f.tools.file(QStringLiteral("Projekte/web/package.json"), 10)).path();
        f.tools.file(QStringLiteral("Projekte/web/node_modules/a/index.js"), 4000);
        f.listeners = {{4711, QStringLiteral("node"), 3000, -1}};
        f.helpers = {{5001, QStringLiteral("node"), QStringLiteral("next dev"), 812000000, 7200, -1}};
        QStringList seen;
        // Listening to each change catches a status that is set and replaced between two looks at
        // the process. Empty and repeated texts are skipped, leaving the different lines in the
        // order they appeared.
        QObject::connect(&f.process(), &DevProcess::changed, &f.process(), [&] {
            if (!f.process().status().isEmpty() && !seen.contains(f.process().status()))
                seen << f.process().status();
        });

        f.clickRow(row);
        // This tool does not search until it has a folder; the others start with the click.
        if (row == QStringLiteral("Projekt aufräumen"))
            f.tools.chooser.answer(project);
        QVERIFY(f.tools.drive([&] { return f.process().phase() == Phase::asking; }));
        // Exactly one entry: a further status set on the way to the question would make the list
        // longer. The waiting text read below is not in it.
        QCOMPARE(seen, QStringList{searching});
        f.window.grabWindow();
        QQuickItem *status = findNamed(f.card(), QStringLiteral("statusLine"));
        QVERIFY(status && status->isVisible());
        QCOMPARE(status->property("text").toString(), QStringLiteral("wartet auf deine Entscheidung"));
        f.clickCard(QStringLiteral("cancelButton"));
        QVERIFY(f.tools.drive([&] { return f.process().phase() == Phase::finished; }));
    }

    // One run from the screen to its end, followed in the card: the AI-tool
    // caches are measured, the question waits with its confirm button dimmed
    // and deaf, then armed; the work runs and the result stays with every
    // button off until "Fertig".
    void runFollowedInTheCard()
    {
        ViewFixture f;
        QVERIFY(f.view);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        const QString cache = f.tools.file(QStringLiteral("Library/Caches/claude-cli-nodejs/blob"), 40);
        const QString cacheFolder = QFileInfo(cache).path();
        // Measured before the run because the folder is gone afterwards. The size comes from the
        // disk rather than from a fixed number, and question and summary are both compared with
        // it.
        const qint64 size = DiskSize::of(cacheFolder);
        auto card = [&] { return f.card()->property("model").value<DevProcessCardModel *>(); };

        f.clickRow(QStringLiteral("KI-Werkzeuge"));
        QCOMPARE(f.process().phase(), Phase::measuring);
        f.window.grabWindow();
        QVERIFY(findNamed(f.card(), QStringLiteral("balken"))->isVisible());
        QVERIFY(f.tools.drive([&] { return f.process().phase() == Phase::asking; }));
        f.window.grabWindow();
        QCOMPARE(card()->questionText(),
                 QStringLiteral("%1 werden endgültig gelöscht. Einstellungen, Verläufe und Projekte bleiben. Die "
                                "Werkzeuge legen den Zwischenspeicher beim nächsten Start neu an.")
                     .arg(GlowMath::byteText(size)));
        QQuickItem *confirm = findNamed(f.card(), QStringLiteral("confirmButton"));
        QCOMPARE(confirm->property("title").toString(), QStringLiteral("Leeren"));
        // The question has just been asked and the clock has not moved, so the button is still
        // unarmed.
        QCOMPARE(confirm->opacity(), 0.6);
        // The click lands on the unarmed button and must change nothing: the question stays and
        // the folder is still there.
        f.clickCard(QStringLiteral("confirmButton"));
        QCOMPARE(f.process().phase(), Phase::asking);
        QVERIFY(QFileInfo::exists(cacheFolder));
        // Only this call moves the clock, so a slow machine cannot arm the button before the check
        // above.
        f.tools.clock.advanceMs(DevProcess::armingMs);
        f.window.grabWindow();
        QCOMPARE(confirm->opacity(), 1.0);
        QCOMPARE(f.enabledButtons(), allOff);
        f.clickCard(QStringLiteral("confirmButton"));
        // The cache is so small that the work may already be done when the click returns, so both
        // phases are right here.
        QVERIFY(f.process().phase() == Phase::working || f.process().phase() == Phase::finished);
        QVERIFY(f.tools.drive([&] { return f.process().phase() == Phase::finished; }));
        f.window.grabWindow();
        QCOMPARE(card()->summary(), QStringLiteral("%1 frei · 1 Zwischenspeicher geleert.").arg(GlowMath::byteText(size)));
        QCOMPARE(card()->resultSymbol(), QStringLiteral("checkmark.circle.fill"));
        QVERIFY(findNamed(f.card(), QStringLiteral("abschluss"))->isVisible());
        // The whole cache folder has to be gone, not only the file inside it.
        QVERIFY(!QFileInfo::exists(cacheFolder));
        QCOMPARE(f.enabledButtons(), allOff);
        f.clickCard(QStringLiteral("doneButton"));
        f.window.grabWindow();
        QVERIFY(!f.cardShown());
        QCOMPARE(f.enabledButtons(), allOn);
    }

    // The ports tool through a fake lsof that prints what the real one
    // prints, with a command name carrying an escape sequence and a
    // direction mark: the card's question, the row and the log's run stay
    // readable and nothing is ended on "Abbrechen".
    void portsThroughTheTool()
    {
        // With false the fixture leaves both scan callbacks unset, so the ports tool runs its own
        // scan and reads the output of the fake program.
        ViewFixture f(false);
        QVERIFY(f.view);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        Defaults::shared().setValue(QStringLiteral("developerPorts"), QVariantList{3000, 5173});
        // The listeners must be live processes: lsof's answer for a gone one is dropped.
        Child node(QStringList{QStringLiteral("sleep"), QStringLiteral("600")});
        // The two children stand in for servers and listen on nothing; only their process numbers
        // matter. They sleep for 600 seconds, long enough to be alive through the whole test.
        Child vite(QStringList{QStringLiteral("sleep"), QStringLiteral("600")});
        QVERIFY(node.pid > 0 && vite.pid > 0);
        // lsof's field output puts one value on a line, led by a letter: p for the process number,
        // c for the command, n for the address. The bytes e2 80 ae are U+202E in UTF-8. The string
        // is split before "evil" because its e is a hex digit and would otherwise be read as part
        // of the last escape.
        f.tools.tree.fakeTool(QStringLiteral("/usr/sbin/lsof"),
                              "p" + QByteArray::number(node.pid) + "\ncnode\x1b[31m\xe2\x80\xae" "evil\nn127.0.0.1:3000\n"
                              "p" + QByteArray::number(vite.pid) + "\ncvite\nn*:5173\n");

        f.clickRow(QStringLiteral("Ports"));
        // Waiting for the end of the measuring, not for the question, means that a run going
        // elsewhere is reported with the phase it reached instead of a timeout.
        QVERIFY(f.tools.drive([&] { return f.process().phase() != Phase::measuring; }));
        QCOMPARE(f.process().phase(), Phase::asking);
        f.window.grabWindow();
        const QList<QStringList> calls = f.tools.tree.calls(QStringLiteral("/usr/sbin/lsof"));
        QCOMPARE(calls.size(), 1);
        // The arguments are built from the two ports in the settings and the user's own id, so
        // this checks that both reach the program.
        QCOMPARE(calls.first(), DevPorts::lsofArguments({3000, 5173}, ::getuid()));
        const QString name = QStringLiteral("node\\x1B[31m\\u202Eevil");
        // The question is about the first listener only; the second is just mentioned at the end
        // as another port in use.
        QCOMPARE(findNamed(f.card(), QStringLiteral("questionText"))->property("text").toString(),
                 QStringLiteral("„%1“ hört auf Port 3000 und wird beendet. Es bekommt zuerst Gelegenheit aufzuräumen; "
                                "ungesicherte Änderungen können verloren gehen. Weitere belegte Ports: 5173 (vite).")
                     .arg(name));
        QCOMPARE(f.detail(QStringLiteral("Ports")), QStringLiteral("3000 · %1 · 5173 · vite").arg(name));
        f.clickCard(QStringLiteral("cancelButton"));
        QVERIFY(f.tools.drive([&] { return f.process().phase() == Phase::finished; }));
        QCOMPARE(f.process().outcome(), std::optional(DevProcess::Outcome::cancelled));
        // Cancelling starts no second scan.
        QCOMPARE(f.tools.tree.calls(QStringLiteral("/usr/sbin/lsof")).size(), 1);
        f.window.grabWindow();
        QCOMPARE(findNamed(f.card(), QStringLiteral("summary"))->property("text").toString(),
                 QStringLiteral("Abgebrochen – es läuft weiter."));
        // The process is identified by its number together with its start time, so another process
        // that got the same number would not pass for it.
        QVERIFY(!Pidfd(node.pid, node.startTicks()).isGone());
    }

    // The helpers' card closed while it still scans: that run ends unseen.
    // Its scan, let go only after "Ports" has started and asks, reaches
    // neither the Ports card nor its question.
    void closedRunStaysOffTheNextCard()
    {
        ViewFixture f;
        QVERIFY(f.view);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.listeners = {{4711, QStringLiteral("node"), 3000, -1}};
        f.helpers = {{5001, QStringLiteral("node"), QStringLiteral("next dev"), 812000000, 7200, -1}};
        auto text = [&](const QString &name) { return findNamed(f.card(), name)->property("text").toString(); };
        auto shown = [&](const QString &name) { return findNamed(f.card(), name)->isVisible(); };
        // Gives one "title|detail" entry per step, with nothing after the bar when the step draws
        // no detail. The title comes from the process, the detail from the card, so a detail
        // written into the wrong card would show here.
        auto stepTexts = [&] {
            QStringList out;
            for (int i = 0; i < f.process().steps().size(); ++i) {
                QQuickItem *step = findNamed(f.card(), QStringLiteral("step-%1").arg(i));
                QList<QQuickItem *> texts;
                findAll(step, QStringLiteral("stepDetail"), texts);
                out << f.process().steps().at(i).title + u'|' + (texts.isEmpty() ? QString() : texts.first()->property("text").toString());
            }
            return out;
        };

        // The gate is closed before the click, so the scan cannot slip through before the card is
        // closed.
        f.helperGate.set(true);
        f.clickRow(QStringLiteral("Hängende Helfer"));
        // A count of 1 proves that the scan has begun; the closed gate keeps it from returning.
        QVERIFY(f.tools.drive([&] { return f.helperScans.load() == 1; }));
        f.window.grabWindow();
        QCOMPARE(text(QStringLiteral("cardTitle")), QStringLiteral("Hängende Helfer"));
        // Closing frees the process at once and turns the buttons on, although the scan behind it
        // is still waiting.
        f.clickCard(QStringLiteral("closeButton"));
        f.window.grabWindow();
        QVERIFY(!f.cardShown());
        QCOMPARE(f.enabledButtons(), allOn);

        f.clickRow(QStringLiteral("Ports"));
        // Ports gets as far as its question while the helper scan is still held, so one tool's
        // scan does not block the other's.
        QVERIFY(f.tools.drive([&] { return f.process().phase() == Phase::asking; }));
        const QString question = QStringLiteral("„node“ hört auf Port 3000 und wird beendet. Es bekommt zuerst "
                                                "Gelegenheit aufzuräumen; ungesicherte Änderungen können verloren gehen.");
        const QStringList steps{QStringLiteral("Scannen|3000"), QStringLiteral("Beenden|")};
        f.window.grabWindow();
        QCOMPARE(text(QStringLiteral("questionText")), question);
        QCOMPARE(stepTexts(), steps);

        // The closed run's scan ends now, and its tool goes on from there.
        f.helperGate.set(false);
        // The counter alone says only that the scan has returned on its side. The second condition
        // waits until the result has reached the actions; before that, an untouched Ports card
        // would prove nothing.
        QVERIFY(f.tools.drive([&] { return f.helperScansDone.load() == 1 && f.actions->helpers() == f.helpers; }));
        // Lets events already queued by the old run be delivered, so that a late change to the
        // card would be visible to the checks below.
        QCoreApplication::processEvents();
        f.window.grabWindow();
        QCOMPARE(f.process().phase(), Phase::asking);
        QCOMPARE(text(QStringLiteral("cardTitle")), QStringLiteral("Ports"));
        QCOMPARE(text(QStringLiteral("statusLine")), QStringLiteral("wartet auf deine Entscheidung"));
        QCOMPARE(text(QStringLiteral("questionText")), question);
        QVERIFY(shown(QStringLiteral("frage")));
        QVERIFY(!shown(QStringLiteral("abschluss")));
        QCOMPARE(stepTexts(), steps);
        // The closed run leaves its start line and no end line in the log, even though its scan
        // delivered a result.
        QCOMPARE(ToolFixture::logTexts().filter(QStringLiteral("Hängende Helfer")),
                 QStringList{QStringLiteral("▶ Hängende Helfer")});

        // The Ports question is still the one that counts.
        f.tools.clock.advanceMs(DevProcess::armingMs);
        // The answer has to reach the Ports run: the checks below want its own summary and
        // unchanged steps.
        f.clickCard(QStringLiteral("cancelButton"));
        QVERIFY(f.tools.drive([&] { return f.process().phase() == Phase::finished; }));
        f.window.grabWindow();
        QCOMPARE(text(QStringLiteral("cardTitle")), QStringLiteral("Ports"));
        QCOMPARE(text(QStringLiteral("summary")), QStringLiteral("Abgebrochen – es läuft weiter."));
        QCOMPARE(stepTexts(), steps);
        // Unlike the closed run, this one has both a start and an end line.
        QCOMPARE(ToolFixture::logTexts().filter(QStringLiteral("Ports")),
                 (QStringList{QStringLiteral("▶ Ports"), QStringLiteral("✓ Ports: Abgebrochen – es läuft weiter.")}));
    }

    void density_data()
    {
        // Regular sets 18 between the sections and 20 around them, compact 12 and 14.
        QTest::addColumn<QString>("density");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("pad");
        QTest::newRow("regular") << "regular" << 18.0 << 20.0;
        QTest::newRow("compact") << "compact" << 12.0 << 14.0;
    }
    void density()
    {
        QFETCH(QString, density);
        QFETCH(double, spacing);
        QFETCH(double, pad);
        // Set before the fixture is built, so the screen is laid out in this density from the
        // start.
        KitEnvironment::shared().setDensityName(density);
        ViewFixture f;
        QVERIFY(f.view);
        QQuickItem *column = findNamed(f.view, QStringLiteral("developerColumn"));
        QCOMPARE(column->property("spacing").toReal(), spacing);
        // The column's position inside its parent is the padding, so x and y must both equal it.
        QCOMPARE(column->x(), pad);
        QCOMPARE(column->y(), pad);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
    }
};

} // namespace tst_developer_view

// The expected texts are German and partly contain formatted sizes, so the default locale is fixed
// before the application and the screen exist.
QUORVEL_TEST_MAIN_FUNCTION
{
    qputenv("TZ", "UTC");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The executable links QtWidgets, so QTest's mouse calls reach the
    // application as a QApplication: it must be one.
    QApplication app(argc, argv);
    tst_developer_view::TestDeveloperView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_developer_view.moc"
