// Draws the developer process card in each phase (and in the tray panel's
// compact form) and the developer screen, idle and with a run, in each
// appearance and both densities. Leaves render/developer-<state>-<look>.png
// to be looked at and fails on a QML warning, cut-off text or a placeholder
// symbol.
#include "DevProcessCardModel.h"
#include "DeveloperViewModel.h"
#include "Defaults.h"
#include "DeveloperActions.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "Theme.h"
#include "fixtures/MacTree.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_developer_render {

using Phase = DevProcess::Phase;
using S = DevProcess::StepState;
using O = DevProcess::Outcome;
using A = DevProcess::Answer;

// Each row of states() builds one hand-driven process, shows first the bare card and then the
// whole screen over it, and calls shoot() after each change. The process is the shared state: the
// card, the screen and the tool actions work on the same object, so a picture shows whatever phase
// was set just before it.
class TestDeveloperRender : public QObject
{
    Q_OBJECT

    // Lays out `root` at `width`, as tall as it needs, and saves the picture.
    static void shoot(QQuickWindow &window, QQuickItem *root, int width, const QString &name,
                      const KitTestSupport::WarningCollector &warnings)
    {
        // The height a text needs depends on the width it wraps at, and a resize can change that
        // need again. The loop repeats until the needed height equals the window's, at most four
        // times. Round 0 skips the test because the height may match by chance while the width is
        // still that of the picture before.
        for (int round = 0; round < 4; ++round) {
            const QVariant need = root->property("contentNeed");
            // A root with a contentNeed property is measured by it, any other by its implicit
            // height. Rounding up keeps the last fraction of a pixel, and 16 is the margin of 8 on
            // both sides: a need of 300.2 gives a window of 317 and a root of 301.
            const int height = int(std::ceil(need.isValid() ? need.toReal() : root->implicitHeight())) + 16;
            if (round > 0 && height == window.height())
                break;
            window.resize(width + 16, height);
            root->setPosition(QPointF(8, 8));
            root->setSize(QSizeF(width, height - 16));
            // A resize may reach the content item only through the event loop. When this check
            // fails it leaves shoot() alone, not states(): the row counts as failed but the later
            // pictures are still attempted.
            QVERIFY(QTest::qWaitFor([&] { return window.contentItem()->height() == height; }));
            // The picture is thrown away. Drawing a frame makes the items lay themselves out at
            // the new size, so the next round reads a settled height.
            window.grabWindow();
        }
        const QImage image = window.grabWindow();
        // Saved before the checks, so a picture that fails them can still be looked at.
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("developer-%1.png").arg(name))));
        const QStringList found = LayoutChecks::problems(window.contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(name + QLatin1Char('\n') + found.join(QLatin1Char('\n'))));
        // The collector belongs to the whole row and is set up before the engine, so warnings from
        // loading the QML fail the first picture too.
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
        // Theme and kit settings are shared objects that outlive a row, so the pin, the density
        // and the reduced motion are put back once at the end.
        Theme::shared().pinAppearance(std::nullopt);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
        KitEnvironment::shared().setReduceMotion(false);
    }

    // The rows bring the appearance, density and width that states() fetches. A row's tag ends the
    // file name, which keeps the looks from overwriting each other's pictures.
    void states_data() { KitTestSupport::addLookRows(1000, 740); }
    void states()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, density);
        QFETCH(int, width);
        const QString look = QString::fromLatin1(QTest::currentDataTag());
        Theme::shared().pinAppearance(appearance);
        KitEnvironment::shared().setDensityName(density);
        // Still pictures: the running segment stands in the middle.
        KitEnvironment::shared().setReduceMotion(true);

        MacTree tree;
        tree.activate();
        // The guard is declared after the tree and so runs before the tree goes, also when a
        // failed check leaves the function early.
        Defaults::resetShared();
        auto resetDefaults = qScopeGuard([] { Defaults::resetShared(); });
        // Time stands still until advanceMs() is called, so a question does not arm itself while a
        // picture is being taken.
        ManualClock clock;
        DevProcess process(clock);
        QList<DevPorts::Listener> listeners{{4711, QStringLiteral("node"), 3000, -1},
                                            {4712, QStringLiteral("vite"), 5173, -1}};
        // The card texts below are written by hand to fit these figures: 812000000 bytes read as
        // 812 MB, 7200 seconds as 120 minutes.
        QList<DevProcesses::Helper> helpers{
            {5001, QStringLiteral("node"), QStringLiteral("next dev"), 812000000, 7200, -1},
            {5002, QStringLiteral("typescript-language-server"), QStringLiteral("--stdio"), 240000000, 3600, -1}};
        DeveloperActions::Environment env;
        // The callbacks hold references to the process and the lists, which is why those are
        // declared before `actions` and outlive it.
        env.process = [&]() -> DevProcess & { return process; };
        env.clock = &clock;
        env.listeners = [&](const QList<int> &) { return DevPorts::Scan{listeners, std::nullopt}; };
        env.helpers = [&] { return helpers; };
        DeveloperActions actions(env);

        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        QQuickWindow window;
        window.resize(width, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The card alone, through each phase of one run.
        {
            // The QML creates the card's model itself, so the process is handed over through a
            // static setting that has to be in place during create(). It is cleared straight
            // afterwards, so no later model picks up this process.
            DevProcessCardModel::setProcessForNewModels(&process);
            QQmlComponent component(&engine);
            component.setData("import QtQuick\nimport Quorvel.Screens.Developer\nDevProcessCard {}\n", QUrl());
            std::unique_ptr<QObject> made(component.create());
            DevProcessCardModel::setProcessForNewModels(nullptr);
            QVERIFY2(made, qPrintable(component.errorString()));
            auto *card = qobject_cast<QQuickItem *>(made.get());
            // This sets only the visual parent; `made` keeps the ownership. When the block ends
            // the card leaves the window and cannot stand in the screen's pictures.
            card->setParentItem(window.contentItem());
            const int cardWidth = density == QLatin1String("compact") ? 520 : 640;

            // The three titles become steps 0 to 2, the numbers that mark() takes below.
            process.begin(DevProcess::Kind::browser, QStringLiteral("globe"), QStringLiteral("Browser-Caches"),
                          {QStringLiteral("Scannen"), QStringLiteral("Browser schließen"), QStringLiteral("Leeren")});
            process.mark(0, S::running);
            process.note(QStringLiteral("Sucht in den Profilen von 7 Browsern …"));
            shoot(window, card, cardWidth, QStringLiteral("card-measuring-") + look, warnings);

            process.mark(0, S::done, QStringLiteral("1,4 GB"));
            // No tool stands behind this run, so nothing moves on by itself after the answer: the
            // phase, the steps and the fraction are all set by hand.
            QFuture<A> asked = process.ask(
                QStringLiteral("1,4 GB Zwischenspeicher werden endgültig gelöscht. „Google Chrome“ läuft gerade – "
                               "soll Quorvel es dafür schließen? Anmeldungen, Cookies, Verlauf und Lesezeichen "
                               "bleiben."),
                QStringLiteral("Schließen & leeren"), QStringLiteral("Nur geschlossene leeren"));
            shoot(window, card, cardWidth, QStringLiteral("card-asking-") + look, warnings);
            // Moving the clock by the full arming time takes the question from the waiting look to
            // the armed one. The keyboard choice is set for this picture only and taken back with
            // -1.
            clock.advanceMs(DevProcess::armingMs);
            card->setProperty("keyChoice", 0);
            shoot(window, card, cardWidth, QStringLiteral("card-armed-") + look, warnings);
            card->setProperty("keyChoice", -1);

            process.answer(A::confirm);
            process.setPhase(Phase::working);
            process.mark(1, S::done, QStringLiteral("1 geschlossen"));
            process.mark(2, S::running, QStringLiteral("412 von 1.208"));
            // The 412.0 forces a floating-point division, giving about 0.34; with two integers the
            // result would be 0.
            process.setFraction(412.0 / 1208);
            shoot(window, card, cardWidth, QStringLiteral("card-working-") + look, warnings);

            process.finish(O::ok, QStringLiteral("1,4 GB frei · 2 Zwischenspeicher geleert."));
            shoot(window, card, cardWidth, QStringLiteral("card-finished-") + look, warnings);
            process.close();

            process.begin(DevProcess::Kind::ports, QStringLiteral("powerplug"), QStringLiteral("Ports"),
                          {QStringLiteral("Scannen"), QStringLiteral("Beenden")});
            process.mark(0, S::done, QStringLiteral("3000"));
            process.setPhase(Phase::working);
            process.mark(1, S::running, QStringLiteral("node"));
            // Step 1 is still marked as running when the run fails, so the picture shows a card
            // whose last step never got done.
            process.finish(O::failed, QStringLiteral("„node“ ließ sich nicht beenden. Vielleicht gehört es nicht dir."));
            shoot(window, card, cardWidth, QStringLiteral("card-failed-") + look, warnings);
            process.close();

            // The tray panel's form: compact, with the keyboard's choice.
            card->setProperty("compact", true);
            process.begin(DevProcess::Kind::helpers, QStringLiteral("wrench.and.screwdriver"),
                          QStringLiteral("Hängende Helfer"), {QStringLiteral("Scannen"), QStringLiteral("Beenden")});
            process.mark(0, S::done, QStringLiteral("2 gefunden"));
            asked = process.ask(QStringLiteral("„node“ wird beendet – next dev · 812 MB Arbeitsspeicher · läuft seit "
                                               "120 Min. Das Programm bekommt zuerst Gelegenheit aufzuräumen."),
                                QStringLiteral("Beenden"));
            // Arming again is needed because this is a new question; the time that passed for the
            // first one does not count for it.
            clock.advanceMs(DevProcess::armingMs);
            card->setProperty("keyChoice", 1);
            shoot(window, card, 320, QStringLiteral("card-panel-") + look, warnings);
            process.answer(A::cancel);
            process.finish(O::cancelled, QStringLiteral("Abgebrochen – es läuft weiter."));
            card->setProperty("keyChoice", 0);
            shoot(window, card, 320, QStringLiteral("card-panel-finished-") + look, warnings);
            process.close();
        }

        // The screen, idle and with a run that asks.
        {
            // The screen's model needs both parts: the actions its buttons start and the process
            // its card follows.
            DeveloperViewModel::setToolsForNewModels(&actions, &process);
            QQmlComponent component(&engine);
            component.setData("import QtQuick\nimport Quorvel.Screens.Developer\nDeveloperView {}\n", QUrl());
            std::unique_ptr<QObject> made(component.create());
            DeveloperViewModel::setToolsForNewModels(nullptr, nullptr);
            QVERIFY2(made, qPrintable(component.errorString()));
            auto *view = qobject_cast<QQuickItem *>(made.get());
            view->setParentItem(window.contentItem());
            shoot(window, view, width, QStringLiteral("screen-idle-") + look, warnings);

            // This run gets no picture of its own. It leaves the helpers found by the scan with
            // the actions, so the later pictures are taken after a completed helper scan.
            const QFuture<void> helpersRun = actions.handleHelpers();
            // The wait also ends when the run finishes without a question, so the test does not
            // hang on a phase that never comes.
            QVERIFY(QTest::qWaitFor([&] { return helpersRun.isFinished() || process.phase() == Phase::asking; }));
            process.answer(A::cancel);
            QVERIFY(QTest::qWaitFor([&] { return helpersRun.isFinished(); }));
            // The process has to be closed before the ports tool can take it; a finished run still
            // occupies it.
            process.close();
            const QFuture<void> portsRun = actions.handlePorts();
            QVERIFY(QTest::qWaitFor([&] { return process.phase() == Phase::asking; }));
            shoot(window, view, width, QStringLiteral("screen-run-") + look, warnings);
            process.answer(A::cancel);
            QVERIFY(QTest::qWaitFor([&] { return portsRun.isFinished(); }));
            // The run is over but not closed, so the card still stands there with its result.
            shoot(window, view, width, QStringLiteral("screen-finished-") + look, warnings);
            process.close();
        }
    }
};

} // namespace tst_developer_render

// Time zone and locale are set before the application exists, so numbers and times formatted with
// the defaults come out the same on each machine, with a decimal comma as in the hand-written
// texts.
QUORVEL_TEST_MAIN_FUNCTION
{
    qputenv("TZ", "UTC");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QGuiApplication app(argc, argv);
    tst_developer_render::TestDeveloperRender test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_developer_render.moc"
