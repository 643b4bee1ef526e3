// Draws the maintenance screen on the real model with fake tools and a
// recorded password prompt, in each appearance and both densities: idle with
// its panels, the run-all dialog, a running pass, the outcomes of a stopped
// pass with a failure, and the success box; the job strip by keyboard. Leaves
// render/maintenance-<state>-<appearance>-<density>.png to be looked at and
// fails on a QML warning, cut-off text or a placeholder symbol.
#include "DialogRequest.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "MaintenanceCardModel.h"
#include "MaintenanceViewModel.h"
#include "Theme.h"
#include "maintenance/MaintenanceFixture.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QTest>
#include <QTranslator>

namespace tst_maintenance_render {

using Job = MaintenanceCenter::Job;
using Failure = Privileged::Failure;

// Stored settings for a custom profile of four jobs. Both questions are off, so a pass starts at
// once; a test that wants the dialog turns asksBeforeMaintenance on later. The jobs outside this
// choice (launchServices, spotlight, verifyDisk) start unselected, which the click tests rely on.
QVariantMap chosen()
{
    return {{"maintenanceProfile", "custom"},
            {"maintenanceCustomSelection", QVariantList{"memory", "purgeable", "dns", "quickLook"}},
            {"asksBeforeMaintenance", false},
            {"asksBeforeSnapshots", false}};
}

// Lively readings: a memory split, a disk with purgeable space, two snapshots.
void giveReadings(MaintenanceFixture &f)
{
    // Each reader returns a fixed value, so the images do not depend on the machine that runs the
    // test.
    SystemStatus::Readers readers;
    readers.memory = [] {
        MemoryStats m;
        // The parts add up to the total: 5.2 + 2.1 + 0.9 + 4.3 + 3.5 = 16.0 billion bytes. Keep
        // the sum when changing one of them, or the split no longer describes a whole memory.
        m.total = 16000000000;
        m.app = 5200000000;
        m.wired = 2100000000;
        m.compressed = 900000000;
        m.cached = 4300000000;
        m.free = 3500000000;
        return std::optional(m);
    };
    readers.disk = [] { return std::optional(DiskStats{494000000000, 81300000000, 96700000000}); };
    // The time in each name and the date beside it say the same, such as 143000 and 14:30.
    // QDateTime takes the time as local, and main sets the zone to UTC, so both stay equal on
    // every machine.
    readers.snapshots = [] {
        return QList<LocalSnapshot>{
            {QStringLiteral("com.apple.TimeMachine.2026-03-05-143000.local"), QDateTime(QDate(2026, 3, 5), QTime(14, 30))},
            {QStringLiteral("com.apple.TimeMachine.2026-04-09-080000.local"), QDateTime(QDate(2026, 4, 9), QTime(8, 0))}};
    };
    readers.spotlight = [] { return std::optional(QStringLiteral("Indizierung aktiviert")); };
    // This replaces the fixture's status object and destroys the former one, so call it before a
    // view is created that could read from it. The snapshot test leaves this function out, because
    // it needs readings that follow f.snapshots.
    f.status = std::make_unique<SystemStatus>(f.clock, readers);
}

// Searches depth first, the root itself included, and returns the first match or nullptr. It
// follows childItems(), the visual tree, so it also finds items that a view created and that have
// another QObject parent. Names such as "checkbox" or "cancelButton" are looked up from a card as
// root, which keeps the search inside that card. The root must not be null.
QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

// Sends a real mouse click through the window, so whatever item lies on top at that point gets it.
// A negative x means the middle: an item of 200 by 40 at scene position (100, 50) is clicked at
// (200, 70). The item needs its final size and place first, which is why many callers grab the
// window before clicking.
void click(QQuickWindow &window, QQuickItem *item, QPointF at = {-1, -1})
{
    if (at.x() < 0)
        at = QPointF(item->width() / 2, item->height() / 2);
    QTest::mouseClick(&window, Qt::LeftButton, {}, item->mapToScene(at).toPoint());
}


// QTest runs the private slots in the order they are declared, and one with a matching _data slot
// once per row. Theme and KitEnvironment are shared by all of them, so each test sets the
// appearance and density it needs. Fixture, engine and window are local to a test, and the order
// of their declarations decides the order in which they are torn down.
class TestMaintenanceRender : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test: the look and the keyboard tracking have to be in place
    // before a view is created.
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
    }
    // Gives the shared appearance and density back after the last test.
    void cleanupTestCase()
    {
        Theme::shared().pinAppearance(std::nullopt);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
    }

    // The two widths are the ones the bar test pairs with the regular and the compact density.
    void states_data() { KitTestSupport::addLookRows(1044, 784); }
    void states()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, density);
        QFETCH(int, width);
        // The row's tag becomes part of the file name, so each row writes its own set of images.
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        Theme::shared().pinAppearance(appearance);
        KitEnvironment::shared().setDensityName(density);
        // With motion reduced, a grab is less likely to catch an animation halfway.
        KitEnvironment::shared().setReduceMotion(true);

        MaintenanceFixture f(chosen());
        f.allTools();
        giveReadings(f);
        // The gate starts with no permits, so the DNS answer waits in acquire() until the test
        // releases one. That holds the pass at a known job while its image is taken.
        QSemaphore gate;
        // A failed QVERIFY leaves the test early while the DNS answer may still be waiting. This
        // guard is declared after the fixture and so runs before the fixture is destroyed; without
        // it the teardown could wait for a job that cannot end.
        auto open = qScopeGuard([&] { gate.release(100); });
        bool dnsFails = true;
        // Stands in for the privileged side: nullopt means success, a Failure is the reported
        // error. Operations other than the DNS flush succeed at once. It reads ops.first(), so the
        // list must not be empty.
        f.answer = [&](const QList<PrivilegedOp> &ops) -> std::optional<Failure> {
            if (ops.first().kind() != PrivilegedOp::Kind::flushDNS)
                return std::nullopt;
            gate.acquire();
            // Taken only after the gate has opened, so the long wait does not hold the lock. It
            // guards dnsFails, which the test thread changes between the two passes.
            QMutexLocker l(&f.lock);
            // The text holds markup and a line break, so the outcome image shows how the screen
            // draws both.
            if (dnsFails)
                return Failure{QStringLiteral("Der DNS-Cache ließ sich nicht leeren: <b>dscacheutil</b>\n"
                                              "meldet Fehler 1."),
                               false};
            return std::nullopt;
        };
        // Must come before component.create(), because the view makes its model while it is being
        // created.
        MaintenanceViewModel::setCenterForNewModels(f.center.get());
        // Locals are destroyed in reverse order: first the view with its model, then window and
        // engine, then this reset, and the fixture with its center last. Keep the declarations in
        // this order, so that no model outlives the center it uses.
        auto reset = qScopeGuard([] { MaintenanceViewModel::setCenterForNewModels(nullptr); });

        // Declared ahead of the engine, so warnings from loading the view are collected as well.
        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Maintenance\nMaintenanceView {}\n", QUrl());
        QQuickWindow window;
        window.resize(width, 900);
        // Owns the view. setParentItem() below only places it in the window's visual tree, and as
        // this pointer is declared after the window, the view goes before the window does.
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *view = qobject_cast<QQuickItem *>(made.data());
        view->setParentItem(window.contentItem());
        auto *vm = view->property("model").value<MaintenanceViewModel *>();
        QVERIFY(vm);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The readings arrive after the view is up. Without this wait the idle image could show
        // panels that are still empty.
        QVERIFY(f.drive([&] { return vm->hasDisk() && vm->hasMemory() && !vm->spotlightLine().isEmpty(); }));

        // Fits the window to its content, saves the image, then checks layout and warnings.
        // QVERIFY returns from this lambda only: a failed state marks the test as failed, and the
        // states after it are still drawn.
        auto shoot = [&](const QString &state) {
            // Tall enough for the whole list: everything is checked, nothing scrolled away.
            for (int round = 0; round < 4; ++round) {
                // The needed height can change once the content is laid out at a new size, so it
                // is read again for up to four rounds. With a need of 1312.4 the window becomes
                // 1313 high; if the next round again gives 1313, the loop ends. The first round
                // resizes even when the height already fits, because the view has not been given a
                // size yet.
                const int height = int(std::ceil(view->property("contentNeed").toReal()));
                if (round > 0 && height == window.height())
                    break;
                window.resize(width, height);
                view->setSize(QSizeF(width, height));
                // A resize may reach the window later than the call, and the content item's height
                // shows when it has arrived.
                QVERIFY(QTest::qWaitFor([&] { return window.contentItem()->height() == height; }));
                // A grab lays out and draws at once, however slow the machine.
                window.grabWindow();
            }
            const QImage image = window.grabWindow();
            QVERIFY(image.save(QDir(KitTestSupport::renderDir())
                                   .filePath(QStringLiteral("maintenance-%1-%2.png").arg(state, suffix))));
            // The checks come after the image is saved, so a failing state still leaves its
            // picture to look at.
            const QStringList found = LayoutChecks::problems(window.contentItem());
            QVERIFY2(found.isEmpty(), qPrintable(state + QLatin1Char('\n') + found.join(QLatin1Char('\n'))));
            QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
        };

        shoot(QStringLiteral("idle"));

        // Turned on only now, so that runAll() opens the question instead of starting the pass.
        f.defaults->setValue(QStringLiteral("asksBeforeMaintenance"), true);
        vm->runAll();
        QVERIFY(vm->dialog()->isOpen());
        shoot(QStringLiteral("dialog"));
        // Choice 0 is the confirming button; it starts the pass.
        vm->dialog()->request()->choose(0);

        // The pass stays at this job, because its answer waits at the gate.
        QVERIFY(f.drive([&] { return f.center->running() == Job::dns; }));
        shoot(QStringLiteral("pass"));
        // Stop first, then open the gate. The other way round, the pass could go on to the next
        // job before the stop is seen. In this order the DNS job ends with its failure and the
        // pass ends after it.
        vm->stopPass();
        gate.release();
        QVERIFY(f.drive([&] { return !f.center->isRunningAll(); }));
        shoot(QStringLiteral("outcomes"));

        vm->dismissSummary();
        {
            // The answer reads dnsFails on another thread, so the change is made under the same
            // lock.
            QMutexLocker l(&f.lock);
            dnsFails = false;
        }
        f.defaults->setValue(QStringLiteral("asksBeforeMaintenance"), false);
        // The second pass runs with memory, dns and quickLook.
        f.center->setSelected(Job::purgeable, false);
        // "Alle ausführen" takes clicks again a moment after a pass.
        f.clock.advanceMs(MaintenanceViewModel::runAllArmMs);
        vm->runAll();
        // The permit may be released before the DNS job asks for it. A semaphore keeps it, so
        // either order works.
        gate.release();
        QVERIFY(f.drive([&] { return vm->summaryShown(); }));
        QVERIFY(vm->summaryAllGood());
        shoot(QStringLiteral("success"));
    }

    // A snapshot taken between the question and the removal, on the drawn
    // screen: "Entfernen" clicked, nothing removed, and the question drawn
    // again with the sentence that the list changed and the new count.
    // The bar's count and estimate stand whole beside "Alle ausführen" in
    // both languages and densities, the password note included (the helper
    // not approved, a job that needs the administrator chosen).
    void runAllBarLinesStandWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("density");
        QTest::addColumn<int>("width");
        // Gives four rows, from "de regular" to "en compact", each with the width that belongs to
        // its density.
        for (const char *language : {"de", "en"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 regular").arg(QLatin1String(language))))
                << QString::fromLatin1(language) << QStringLiteral("regular") << 1044;
            QTest::newRow(qPrintable(QStringLiteral("%1 compact").arg(QLatin1String(language))))
                << QString::fromLatin1(language) << QStringLiteral("compact") << 784;
        }
    }
    void runAllBarLinesStandWhole()
    {
        QFETCH(QString, language);
        QFETCH(QString, density);
        QFETCH(int, width);
        QTranslator english;
        // The texts in the sources are German, so only the English rows load a translation. It is
        // installed before the view is created, so the view's texts are translated from the start.
        if (language == QLatin1String("en")) {
            QVERIFY(english.load(QStringLiteral(":/i18n/quorvel_en.qm")));
            QCoreApplication::installTranslator(&english);
        }
        // Declared after the translator, so it is removed before it is destroyed. In the German
        // rows nothing was installed, and removing it then does nothing.
        auto undo = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&english);
            KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
        });
        Theme::shared().pinAppearance(Theme::Appearance::light);
        KitEnvironment::shared().setDensityName(density);
        KitEnvironment::shared().setReduceMotion(true);
        MaintenanceFixture f(chosen());
        f.allTools();
        giveReadings(f);
        MaintenanceViewModel::setCenterForNewModels(f.center.get());
        auto reset = qScopeGuard([] { MaintenanceViewModel::setCenterForNewModels(nullptr); });
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Maintenance\nMaintenanceView {}\n", QUrl());
        QQuickWindow window;
        window.resize(width, 700);
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *view = qobject_cast<QQuickItem *>(made.data());
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(width, 700));
        auto *vm = view->property("model").value<MaintenanceViewModel *>();
        QVERIFY(vm);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The note stands at the end of the selection line, so waiting for that ending also waits
        // for the line's longest form, the one most likely to be cut.
        const QString note = language == QLatin1String("en") ? QStringLiteral("password needed") : QStringLiteral("Passwort nötig");
        QVERIFY(f.drive([&] { return vm->selectionLine().endsWith(note); }));
        // The first grab lays out the text that has just changed; the second one is saved.
        window.grabWindow();
        QVERIFY(window.grabWindow().save(QDir(KitTestSupport::renderDir())
                                             .filePath(QStringLiteral("maintenance-bar-%1-%2.png").arg(language, density))));
        QQuickItem *picker = findNamed(view, QStringLiteral("profilePicker"));
        QVERIFY(picker);
        for (const char *name : {"countLine", "selectionLine"}) {
            QQuickItem *line = findNamed(view, QLatin1String(name));
            QVERIFY(line);
            QVERIFY2(!line->property("truncated").toBool(),
                     qPrintable(QStringLiteral("%1 cut: %2 (%3 wide, needs %4)")
                                    .arg(QLatin1String(name), line->property("text").toString())
                                    .arg(line->width())
                                    .arg(line->property("implicitWidth").toReal())));
            // Beside the profiles, not over them.
            QVERIFY(line->mapToScene(QPointF(line->width() - line->property("contentWidth").toReal(), 0)).x()
                    >= picker->mapToScene(QPointF(picker->width(), 0)).x());
        }
        const QStringList found = LayoutChecks::problems(window.contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void changedSnapshotsAskAgainOnScreen()
    {
        Theme::shared().pinAppearance(Theme::Appearance::light);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
        KitEnvironment::shared().setReduceMotion(true);
        // Only the snapshot question is set. The status stays the fixture's own, so the readings
        // come from the list in f.snapshots.
        MaintenanceFixture f({{"asksBeforeSnapshots", true}});
        f.allTools();
        const LocalSnapshot first{QStringLiteral("com.apple.TimeMachine.2026-03-05-143000.local"),
                                  QDateTime(QDate(2026, 3, 5), QTime(14, 30))};
        const LocalSnapshot second{QStringLiteral("com.apple.TimeMachine.2026-04-09-080000.local"),
                                   QDateTime(QDate(2026, 4, 9), QTime(8, 0))};
        const LocalSnapshot later{QStringLiteral("com.apple.TimeMachine.2026-04-10-080000.local"),
                                  QDateTime(QDate(2026, 4, 10), QTime(8, 0))};
        {
            QMutexLocker l(&f.lock);
            f.snapshots = {first, second};
        }
        // Loads the reading with two snapshots before the view exists, so the card's question is
        // about those two.
        QVERIFY(f.finish(f.status->refreshDisk()));
        MaintenanceViewModel::setCenterForNewModels(f.center.get());
        auto reset = qScopeGuard([] { MaintenanceViewModel::setCenterForNewModels(nullptr); });

        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Maintenance\nMaintenanceView {}\n", QUrl());
        QQuickWindow window;
        window.resize(1044, 900);
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *view = qobject_cast<QQuickItem *>(made.data());
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(1044, 900));
        auto *vm = view->property("model").value<MaintenanceViewModel *>();
        QVERIFY(vm);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        vm->card(Job::purgeable)->pressAction();
        QVERIFY(vm->dialog()->isOpen());
        // The tool lists one more now; the card's reading is still the old one.
        {
            QMutexLocker l(&f.lock);
            f.snapshots = {first, second, later};
        }
        // The dialog's items may appear a little after the model says it is open. The button must
        // be visible and have a width, or the click on its middle would miss it.
        QQuickItem *remove = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            remove = findNamed(window.contentItem(), QStringLiteral("dialogButton0"));
            return remove && remove->isVisible() && remove->width() > 0;
        }));
        // Makes sure button 0 is the removing one before it is clicked.
        QCOMPARE(remove->property("text").toString(), QStringLiteral("Entfernen"));
        click(window, remove);
        // The job reads the list again, finds three snapshots where the question was about two,
        // and asks anew. No administrator call may have been made by then.
        QVERIFY(f.drive([&] { return !f.center->running() && vm->dialog()->isOpen(); }));
        QVERIFY(f.adminCalls.isEmpty());

        // What the screen draws now, not only what the model holds.
        const QString lead = QStringLiteral("Die Liste der lokalen Schnappschüsse hat sich geändert, seit du gefragt "
                                            "wurdest – es wurde nichts entfernt. Bitte prüfe sie noch einmal.");
        QStringList drawn;
        // Gathers the texts that are really drawn. An item that is hidden or fully transparent is
        // skipped with everything below it, since its children are not drawn either. Only
        // QQuickText items count, because a control may carry the same text as a property. It is a
        // std::function so that it can call itself.
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->isVisible() && item->opacity() > 0) {
                const QString text = item->property("text").toString();
                if (!text.isEmpty() && item->inherits("QQuickText"))
                    drawn << text;
                for (QQuickItem *child : item->childItems())
                    collect(child);
            }
        };
        // The list is emptied on each try, so texts of the first question cannot satisfy the
        // check.
        QVERIFY(QTest::qWaitFor([&] {
            drawn.clear();
            collect(window.contentItem());
            return drawn.contains(QStringLiteral("Lokale Time-Machine-Schnappschüsse entfernen?"))
                && std::any_of(drawn.begin(), drawn.end(), [&](const QString &t) { return t.startsWith(lead); });
        }));
        // The count must stand in the same text as the lead sentence: the two snapshots asked
        // about at first and the later one make 3.
        QVERIFY2(std::any_of(drawn.begin(), drawn.end(),
                             [&](const QString &t) {
                                 return t.startsWith(lead) && t.contains(QStringLiteral("3 lokale Schnappschüsse"));
                             }),
                 qPrintable(drawn.join(QLatin1Char('\n'))));
        const QImage image = window.grabWindow();
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("maintenance-snapshots-again.png"))));
        const QStringList found = LayoutChecks::problems(window.contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));

        // Its answer removes the three it showed.
        click(window, findNamed(window.contentItem(), QStringLiteral("dialogButton0")));
        // Waits for the administrator call first, as the job may not have begun right after the
        // click; the next line waits for the job's end.
        QVERIFY(f.drive([&] { return !f.center->running() && !f.adminCalls.isEmpty(); }));
        QVERIFY(f.drive([&] { return !f.center->running(); }));
        // One call holds an operation for each of the three snapshots, the late one included.
        QCOMPARE(f.adminCalls.first().ops.size(), 3);
    }

    // The run-all question with the disk check (its note apart from the job
    // list) and the check stopped in its countdown by the card's own
    // "Abbrechen": the card's note and the result box say it was stopped.
    void diskCheck_data() { KitTestSupport::addLookRows(1044, 784); }
    void diskCheck()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, density);
        QFETCH(int, width);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        Theme::shared().pinAppearance(appearance);
        KitEnvironment::shared().setDensityName(density);
        KitEnvironment::shared().setReduceMotion(true);
        // No question setting is given here: the test relies on run-all asking by default.
        MaintenanceFixture f({{"maintenanceProfile", "custom"},
                              {"maintenanceCustomSelection", QVariantList{"dns", "verifyDisk"}}});
        f.allTools();
        giveReadings(f);
        MaintenanceViewModel::setCenterForNewModels(f.center.get());
        auto reset = qScopeGuard([] { MaintenanceViewModel::setCenterForNewModels(nullptr); });
        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Maintenance\nMaintenanceView {}\n", QUrl());
        QQuickWindow window;
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *view = qobject_cast<QQuickItem *>(made.data());
        view->setParentItem(window.contentItem());
        // A fixed height that holds the whole list, in place of the fitting rounds in states().
        const int height = 1500;
        window.resize(width, height);
        view->setSize(QSizeF(width, height));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *vm = view->property("model").value<MaintenanceViewModel *>();
        QVERIFY(f.drive([&] { return vm->hasDisk() && vm->hasMemory(); }));
        auto shoot = [&](const QString &state) {
            const QImage image = window.grabWindow();
            QVERIFY(image.save(QDir(KitTestSupport::renderDir())
                                   .filePath(QStringLiteral("maintenance-%1-%2.png").arg(state, suffix))));
            const QStringList found = LayoutChecks::problems(window.contentItem());
            QVERIFY2(found.isEmpty(), qPrintable(state + QLatin1Char('\n') + found.join(QLatin1Char('\n'))));
            QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
        };

        // Clicks the drawn button instead of calling runAll(), so the way from the button to the
        // dialog is covered too.
        click(window, findNamed(window.contentItem(), QStringLiteral("runAllButton")));
        QVERIFY(vm->dialog()->isOpen());
        // An empty line parts the numbered jobs from the note on the disk check. Only the
        // beginning is compared, so the rest of the note may change.
        QVERIFY(vm->dialog()->request()->message().startsWith(
            QStringLiteral("1. DNS-Cache\n2. Laufwerk prüfen\n\nLaufwerk prüfen: Mauszeiger")));
        shoot(QStringLiteral("check-dialog"));
        vm->dialog()->request()->choose(0);
        // The countdown exists once the pass has come to the disk check, which is the second job
        // in the list.
        QVERIFY(f.drive([&] { return bool(f.countdown); }));
        // Lays out the card with its cancel button, so that the click below hits it.
        window.grabWindow();
        QQuickItem *check = findNamed(window.contentItem(), QStringLiteral("card-verifyDisk"));
        QQuickItem *cancel = findNamed(check, QStringLiteral("cancelButton"));
        QVERIFY(cancel && cancel->isVisible());
        click(window, cancel);
        // The countdown is ended after the cancel click, and the checks below expect the job to
        // count as stopped all the same.
        f.countdown->finish();
        QVERIFY(f.drive([&] { return vm->summaryShown(); }));
        window.grabWindow();
        QQuickItem *note = findNamed(check, QStringLiteral("outcomeNote"));
        QVERIFY(note && note->isVisible());
        // A stopped check is shown as a hint, yet it keeps the summary from being all good.
        QCOMPARE(vm->card(Job::verifyDisk)->outcomeTone(), QStringLiteral("hint"));
        QVERIFY(!vm->summaryAllGood());
        shoot(QStringLiteral("check-stopped"));
    }

    // The job strip's icons are check boxes for a screen reader: Tab stops at
    // each one, its ring shows, and Space adds or removes its job as a click does.
    void stripIconsByKeyboard()
    {
        Theme::shared().pinAppearance(Theme::Appearance::light);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
        MaintenanceFixture f(chosen());
        f.allTools();
        giveReadings(f);
        MaintenanceViewModel::setCenterForNewModels(f.center.get());
        auto reset = qScopeGuard([] { MaintenanceViewModel::setCenterForNewModels(nullptr); });
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Maintenance\nMaintenanceView {}\n", QUrl());
        QQuickWindow window;
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *view = qobject_cast<QQuickItem *>(made.data());
        view->setParentItem(window.contentItem());
        window.resize(1044, 900);
        view->setSize(QSizeF(1044, 900));
        window.show();
        // Tab moves the focus only in an active window, so this test waits for activation and not
        // just for the window to be shown.
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QStringList reached;
        QList<QQuickItem *> stops;
        // Walks one full round of the focus chain. With stops A, B and C the fourth Tab comes back
        // to A and ends the loop with three stops. The limit of 120 ends it if the focus never
        // returns to the first stop.
        for (int i = 0; i < 120; ++i) {
            QTest::keyClick(&window, Qt::Key_Tab);
            QQuickItem *focused = window.activeFocusItem();
            if (!focused || (!stops.isEmpty() && focused == stops.constFirst()))
                break;
            stops << focused;
            if (focused->objectName().startsWith(QLatin1String("stripIcon-")))
                reached << focused->objectName();
        }
        // The whole list is compared, so a missing icon, a repeated one or a changed order fails.
        QCOMPARE(reached, (QStringList{"stripIcon-memory", "stripIcon-purgeable", "stripIcon-dns",
                                        "stripIcon-launchServices", "stripIcon-quickLook", "stripIcon-spotlight",
                                        "stripIcon-verifyDisk"}));

        QQuickItem *dns = findNamed(window.contentItem(), QStringLiteral("stripIcon-dns"));
        QVERIFY(dns);
        // Ends because the round above has already reached this icon.
        while (window.activeFocusItem() != dns)
            QTest::keyClick(&window, Qt::Key_Tab);
        // True here, as chosen() includes dns: Space takes the job out, and Return puts it back.
        const bool had = f.center->selection().contains(Job::dns);
        const QImage ring = window.grabWindow();
        QVERIFY(ring.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("maintenance-strip-focus.png"))));
        QTest::keyClick(&window, Qt::Key_Space);
        QCOMPARE(f.center->selection().contains(Job::dns), !had);
        QCOMPARE(f.center->profile(), MaintenanceCenter::Profile::custom);
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(f.center->selection().contains(Job::dns), had);
    }

    // The profile picker keeps following the model after it was clicked:
    // "Schnell", then strip clicks that make the choice custom, then a reset
    // from elsewhere: the drawn segments mark what the model holds.
    void profilePickerFollowsTheModel()
    {
        Theme::shared().pinAppearance(Theme::Appearance::light);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
        MaintenanceFixture f(chosen());
        f.allTools();
        giveReadings(f);
        MaintenanceViewModel::setCenterForNewModels(f.center.get());
        auto reset = qScopeGuard([] { MaintenanceViewModel::setCenterForNewModels(nullptr); });
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Maintenance\nMaintenanceView {}\n", QUrl());
        QQuickWindow window;
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *view = qobject_cast<QQuickItem *>(made.data());
        view->setParentItem(window.contentItem());
        window.resize(1044, 900);
        view->setSize(QSizeF(1044, 900));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.grabWindow();

        QQuickItem *picker = findNamed(window.contentItem(), QStringLiteral("profilePicker"));
        QVERIFY(picker);
        // The drawn segments, in the order Schnell, Gründlich, Eigene.
        auto segments = [&] {
            // The segments are told apart by their properties: an item that has both segmentWidth
            // and isSelected is one. They are looked up anew on each call, so no pointer is kept
            // to a segment that may have been replaced.
            QList<QQuickItem *> found;
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
                if (i->property("segmentWidth").isValid() && i->property("isSelected").isValid())
                    found << i;
                for (QQuickItem *c : i->childItems())
                    walk(c);
            };
            walk(picker);
            return found;
        };
        // Returns a list and not a single text, so that two marked segments, or none, fail the
        // comparison as well.
        auto marked = [&] {
            QStringList on;
            for (QQuickItem *segment : segments())
                if (segment->property("isSelected").toBool())
                    on << segment->property("text").toString();
            return on;
        };
        QCOMPARE(segments().size(), 3);
        QCOMPARE(marked(), QStringList{QStringLiteral("Eigene")});

        // This click is the point of the test: a control that sets its own state on a click can
        // lose its binding to the model, and the later checks would then see a stale mark.
        click(window, segments().at(0));
        QCOMPARE(f.center->profile(), MaintenanceCenter::Profile::quick);
        window.grabWindow();
        QCOMPARE(marked(), QStringList{QStringLiteral("Schnell")});

        click(window, findNamed(window.contentItem(), QStringLiteral("stripIcon-launchServices")));
        click(window, findNamed(window.contentItem(), QStringLiteral("stripIcon-dns")));
        QCOMPARE(f.center->profile(), MaintenanceCenter::Profile::custom);
        // The choice is also stored, under the key that chosen() filled at the start.
        QCOMPARE(f.defaults->value(QStringLiteral("maintenanceProfile")).toString(), QStringLiteral("custom"));
        window.grabWindow();
        QCOMPARE(marked(), QStringList{QStringLiteral("Eigene")});

        // Changed elsewhere (the settings page's reset): the picker follows.
        f.center->resetPresets();
        window.grabWindow();
        // The reset goes back to the thorough profile, not to the custom one the test began with.
        QCOMPARE(marked(), QStringList{QStringLiteral("Gründlich")});
        // From Schnell straight to Eigene by the picker alone, without a strip click between them.
        click(window, segments().at(0));
        click(window, segments().at(2));
        QCOMPARE(f.center->profile(), MaintenanceCenter::Profile::custom);
        window.grabWindow();
        QCOMPARE(marked(), QStringList{QStringLiteral("Eigene")});
    }

    // "Anhalten" turns into "Alle ausführen" under the pointer when the pass
    // ends: a click that comes late lands on the new button and starts
    // nothing; a moment later the button works.
    void lateClickOnAnhaltenStartsNothing()
    {
        Theme::shared().pinAppearance(Theme::Appearance::light);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
        KitEnvironment::shared().setReduceMotion(true);
        MaintenanceFixture f(chosen());
        f.allTools();
        giveReadings(f);
        QSemaphore gate;
        auto open = qScopeGuard([&] { gate.release(100); });
        // The DNS job takes one permit in each pass, so the test has to release the gate once for
        // the stopped pass and once more for the last one.
        f.answer = [&](const QList<PrivilegedOp> &ops) -> std::optional<Failure> {
            if (ops.first().kind() == PrivilegedOp::Kind::flushDNS)
                gate.acquire();
            return std::nullopt;
        };
        MaintenanceViewModel::setCenterForNewModels(f.center.get());
        auto reset = qScopeGuard([] { MaintenanceViewModel::setCenterForNewModels(nullptr); });
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Maintenance\nMaintenanceView {}\n", QUrl());
        QQuickWindow window;
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *view = qobject_cast<QQuickItem *>(made.data());
        view->setParentItem(window.contentItem());
        window.resize(1044, 900);
        view->setSize(QSizeF(1044, 900));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *vm = view->property("model").value<MaintenanceViewModel *>();

        // Both buttons exist from the start and only swap their visibility, so these pointers hold
        // for the whole test.
        QQuickItem *runAll = findNamed(window.contentItem(), QStringLiteral("runAllButton"));
        QQuickItem *stop = findNamed(window.contentItem(), QStringLiteral("stopButton"));
        click(window, runAll);
        QVERIFY(f.drive([&] { return f.center->running() == Job::dns; }));
        window.grabWindow();
        QVERIFY(stop->isVisible());
        // Kept as a window position, since the later clicks must land on the same spot after the
        // stop button has gone.
        const QPoint at = stop->mapToScene(QPointF(stop->width() / 2, stop->height() / 2)).toPoint();
        QTest::mouseClick(&window, Qt::LeftButton, {}, at);
        QVERIFY(f.center->cancelRequested());
        gate.release();
        QVERIFY(f.drive([&] { return !f.center->isRunningAll(); }));
        window.grabWindow();

        // Now "Alle ausführen" sits under the pointer, drawn but not armed.
        QVERIFY(runAll->isVisible());
        // Proves that the two buttons overlap at the pointer. Without it the late click could hit
        // an empty place, and the test would pass for the wrong reason.
        QVERIFY(runAll->contains(runAll->mapFromScene(QPointF(at))));
        QVERIFY(!runAll->isEnabled());
        // Compared after the late click: the click must neither start a pass nor change or close
        // the result on show.
        const auto stopped = f.center->summary();
        QTest::mouseClick(&window, Qt::LeftButton, {}, at);
        QVERIFY(!f.center->isRunningAll());
        QVERIFY(!vm->dialog()->isOpen());
        QCOMPARE(f.center->summary(), stopped);

        // The fixture's clock moves only when told to, so the button stays unarmed however slow
        // the machine is. Exactly runAllArmMs must be enough to arm it.
        f.clock.advanceMs(MaintenanceViewModel::runAllArmMs);
        window.grabWindow();
        QVERIFY(runAll->isEnabled());
        QTest::mouseClick(&window, Qt::LeftButton, {}, at);
        // The questions are off in chosen(), so the click starts the pass directly and this can be
        // checked without waiting.
        QVERIFY(f.center->isRunningAll());
        // Lets the second pass run to its end, so no job is still waiting when the fixture is
        // destroyed.
        gate.release();
        QVERIFY(f.drive([&] { return !f.center->isRunningAll(); }));
    }

    // Clicks reach the model: a tap on a card's text toggles its job, the
    // strip's icon too, a card's button runs its job; during the job the
    // other buttons are off.
    void clicksReachTheModel()
    {
        Theme::shared().pinAppearance(Theme::Appearance::light);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
        MaintenanceFixture f(chosen());
        f.allTools();
        giveReadings(f);
        MaintenanceViewModel::setCenterForNewModels(f.center.get());
        auto reset = qScopeGuard([] { MaintenanceViewModel::setCenterForNewModels(nullptr); });
        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Maintenance\nMaintenanceView {}\n", QUrl());
        QQuickWindow window;
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *view = qobject_cast<QQuickItem *>(made.data());
        view->setParentItem(window.contentItem());
        // High enough to bring the cards into view, because a click goes to a window position and
        // would miss a card scrolled out of sight.
        window.resize(1044, 1800);
        view->setSize(QSizeF(1044, 1800));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.grabWindow();

        QQuickItem *spotlight = findNamed(window.contentItem(), QStringLiteral("card-spotlight"));
        QVERIFY(spotlight);
        // Not part of chosen(), so the title click below selects it and the check box click takes
        // it out again.
        QVERIFY(!f.center->selection().contains(Job::spotlight));
        click(window, findNamed(spotlight, QStringLiteral("cardTitle")));
        QVERIFY(f.center->selection().contains(Job::spotlight));
        click(window, findNamed(spotlight, QStringLiteral("checkbox")));
        QVERIFY(!f.center->selection().contains(Job::spotlight));
        click(window, findNamed(window.contentItem(), QStringLiteral("stripIcon-verifyDisk")));
        QVERIFY(f.center->selection().contains(Job::verifyDisk));

        QQuickItem *quickLook = findNamed(window.contentItem(), QStringLiteral("card-quickLook"));
        click(window, findNamed(quickLook, QStringLiteral("actionButton")));
        // The job counts as running as soon as the click returns. This leaves time to look at the
        // run-all button before drive() lets the job finish.
        QCOMPARE(f.center->running(), std::optional(Job::quickLook));
        QVERIFY(!findNamed(window.contentItem(), QStringLiteral("runAllButton"))->isEnabled());
        QVERIFY(f.drive([&] { return !f.center->running(); }));
        QVERIFY(f.center->outcomes().value(Job::quickLook).success);
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }
};

} // namespace tst_maintenance_render

// The order matters. Time zone and locale are set before the application and the views exist,
// because the tests compare German texts and build local times. The application has to exist
// before the test class creates windows.
QUORVEL_TEST_MAIN_FUNCTION
{
    qputenv("TZ", "UTC");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The executable links QtWidgets, so QTest's mouse calls reach the
    // application as a QApplication: it must be one.
    QApplication app(argc, argv);
    tst_maintenance_render::TestMaintenanceRender test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_maintenance_render.moc"
