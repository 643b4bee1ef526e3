// The updates screen in the software scene graph, as the app draws it: a
// card that grows past the size at which its rounded background is drawn in
// pieces (results arriving one by one during a check) draws every piece in
// its place. Pieces added to a background already on screen were drawn at
// the window's origin, an opaque rounded box over the sidebar and the
// summary. Leaves render/updates-cardgrowth-<step>.png.
#include "update-center/CenterFakes.h"

#include "AppLauncher.h"
#include "InAppUpdateTrigger.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "RunningApps.h"
#include "Theme.h"
#include "UpdatesViewModel.h"
#include "ui-kit/KitTestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace tst_updates_cardgrowth {

struct Trusted : InAppUpdateTrigger::Accessibility
{
    bool isTrusted() const override { return true; }
    bool hasFinishedLaunching(qint64) const override { return true; }
    std::shared_ptr<InAppUpdateTrigger::Element> menuBar(qint64) const override { return {}; }
};

class TestUpdatesCardGrowth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The app's own choice (app/main.cpp), made before any window.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        KitTestSupport::quietPlatformMessages();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        KitEnvironment::shared().setReduceMotion(true);
    }
    void cleanupTestCase()
    {
        Theme::shared().pinAppearance(std::nullopt);
        UpdatesViewModel::setEnvironmentForNewModels(std::nullopt);
    }

    void growingCardStaysInPlace_data() { KitTestSupport::addAppearanceRows(); }
    void growingCardStaysInPlace()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        Theme::shared().pinAppearance(appearance);

        CenterRig rig;
        for (int i = 0; i < 10; ++i) {
            const InstalledApp app = rig.app(QStringLiteral("Werkzeug %1").arg(i), QStringLiteral("com.example.w%1").arg(i),
                                             QStringLiteral("1.0"));
            UpdateInfo info = CenterRig::info(app, UpdateInfo::StatusKind::unknown, QString());
            info.status = UpdateInfo::Status::unknown(QStringLiteral("Kein Update-Feed gefunden"));
            rig.fakes.answers.insert(app.bundleID, info);
            rig.fakes.installed << app;
        }
        rig.defaults->setValue(QStringLiteral("updatesShowsUnknown"), true);
        rig.fakes.holdChecks = true;
        std::unique_ptr<UpdateCenter> center = rig.make();
        FakeRunningApps running;
        RecordingAppLauncher launcher;
        Trusted accessibility;
        UpdatesViewModel::Environment env;
        env.center = center.get();
        env.defaults = rig.defaults.get();
        env.clock = &rig.clock;
        env.running = &running;
        env.launcher = &launcher;
        env.accessibility = &accessibility;
        UpdatesViewModel::setEnvironmentForNewModels(env);
        auto reset = qScopeGuard([] { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); });

        // The screen stands right of a strip the window alone paints, as the
        // section stands beside the sidebar.
        const QColor strip(0xff, 0x00, 0xff);
        const int left = 220;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Updates\nUpdatesView {}\n", QUrl());
        QQuickWindow window;
        window.setColor(strip);
        window.resize(left + 1000, 1000);
        std::unique_ptr<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *view = qobject_cast<QQuickItem *>(made.get());
        view->setParentItem(window.contentItem());
        view->setPosition(QPointF(left, 0));
        view->setSize(QSizeF(1000, 1000));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);

        QTRY_COMPARE(rig.fakes.held.size(), 1);
        const auto held = rig.fakes.held.first();
        auto deliver = [&](int from, int to) {
            for (int i = from; i < to; ++i)
                held.onResult(rig.fakes.answerFor(held.apps.at(i)));
            QTRY_COMPARE(center->results().size(), to);
        };
        // Every pixel of the strip is the window's own colour.
        auto stripIsClear = [&](const QString &step) -> QString {
            const QImage image = window.grabWindow();
            image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("updates-cardgrowth-%1-%2.png").arg(step, name)));
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < left - 1; x += 2)
                    if (image.pixelColor(x, y) != strip)
                        return QStringLiteral("%1: the strip is painted at %2,%3 (%4)")
                            .arg(step)
                            .arg(x)
                            .arg(y)
                            .arg(image.pixelColor(x, y).name());
            return {};
        };

        // Two rows: the card is small enough for one picture.
        deliver(0, 2);
        QString problem = stripIsClear(QStringLiteral("small"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Ten rows: it grows past it and is drawn in pieces.
        deliver(2, 10);
        problem = stripIsClear(QStringLiteral("grown"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        CenterFakes::finishFromThread(held, [&] {
            QList<UpdateInfo> all;
            for (const InstalledApp &a : held.apps)
                all << rig.fakes.answerFor(a);
            return all;
        }());
        QTRY_VERIFY(!center->isChecking());
        problem = stripIsClear(QStringLiteral("done"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

} // namespace tst_updates_cardgrowth

QTEST_MAIN(tst_updates_cardgrowth::TestUpdatesCardGrowth)
#include "tst_updates_cardgrowth.moc"
