// The countdown ring of a recently updated entry in the software scene graph,
// as the app draws it: scrolled up under the area above the screen (the
// window's header), the ring stays inside the screen's scroll area. The
// window's own pixels are read as shown, frame after frame, not a fresh
// picture: a ring drawn past the scroll area's edge stayed behind in the
// header, one ring per frame. Leaves render/updates-countdown-<look>[-start].png.
#include "tst_updates_fixture.h"

#include "Kit.h"
#include "KeyboardUse.h"
#include "Theme.h"
#include "ui-kit/KitTestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>

namespace tst_updates_countdown {

QQuickItem *named(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = named(child, name))
            return found;
    return nullptr;
}

// Green enough to be the ring's: its hue near the success colour's, clearly
// saturated (the header strip is magenta, the screen's paper grey).
bool isRingGreen(const QColor &c, const QColor &ring)
{
    if (c.hsvSaturation() < 60 || ring.hsvHue() < 0)
        return false;
    const int d = std::abs(c.hsvHue() - ring.hsvHue());
    return std::min(d, 360 - d) < 30;
}

class TestUpdatesCountdown : public QObject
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

    void ringStaysInTheScrollArea_data() { KitTestSupport::addAppearanceRows(); }
    void ringStaysInTheScrollArea()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        Theme::shared().pinAppearance(appearance);

        updates_fixture::Fixture f;
        QVERIFY(f.checkAsTheDashboardDoes());
        f.setEnvironment();
        auto reset = qScopeGuard([] { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); });

        // The screen stands below a strip the window alone paints, as the
        // section stands below the window's header.
        const QColor strip(0xff, 0x00, 0xff);
        const int top = 90;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Updates\nUpdatesView {}\n", QUrl());
        QQuickWindow window;
        window.setColor(strip);
        window.resize(1000, top + 560);
        std::unique_ptr<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *view = qobject_cast<QQuickItem *>(made.get());
        view->setParentItem(window.contentItem());
        view->setPosition(QPointF(0, top));
        view->setSize(QSizeF(1000, 560));
        int frames = 0;
        connect(&window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);

        QQuickItem *scroller = nullptr;
        QQuickItem *ring = nullptr;
        QTRY_VERIFY((scroller = named(view, QStringLiteral("updatesScroller"))));
        QTRY_VERIFY((ring = named(view, QStringLiteral("countdownRing"))));
        const QColor green = Theme::shared().successText();
        auto nextFrame = [&] {
            const int before = frames;
            window.update();
            return QTest::qWaitFor([&] { return frames > before; });
        };
        // What the window shows: its backing store, frames accumulated.
        auto shown = [&] { return window.screen()->grabWindow(window.winId()); };
        auto greenInStrip = [&](const QImage &image) -> QString {
            for (int y = 0; y < top; ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (isRingGreen(image.pixelColor(x, y), green))
                        return QStringLiteral("%1,%2 (%3)").arg(x).arg(y).arg(image.pixelColor(x, y).name());
            return {};
        };
        QVERIFY(nextFrame());
        const QImage first = shown().toImage();
        first.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("updates-countdown-%1-start.png").arg(name)));
        // The ring is drawn where it stands.
        const QPointF ringAt = ring->mapToScene(QPointF(ring->width() / 2, 3));
        bool ringDrawn = false;
        for (int dx = -6; dx <= 6 && !ringDrawn; ++dx)
            ringDrawn = isRingGreen(first.pixelColor(QPoint(int(ringAt.x()) + dx, int(ringAt.y()))), green);
        QVERIFY2(ringDrawn, "the countdown ring is not on screen");
        QVERIFY2(greenInStrip(first).isEmpty(), qPrintable(greenInStrip(first)));

        // Wheel steps until the ring has gone up past the header.
        const qreal ringTop = ring->mapToItem(scroller, QPointF(0, 0)).y();
        QVERIFY(ringTop > 0);
        for (qreal y = 0; y < ringTop + 120; y += 13) {
            scroller->setProperty("contentY", y);
            QVERIFY(nextFrame());
        }
        const QImage after = shown().toImage();
        after.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("updates-countdown-%1.png").arg(name)));
        QVERIFY2(greenInStrip(after).isEmpty(), qPrintable(QStringLiteral("a ring in the header at ") + greenInStrip(after)));
    }
};

} // namespace tst_updates_countdown

QTEST_MAIN(tst_updates_countdown::TestUpdatesCountdown)
#include "tst_updates_countdown.moc"
