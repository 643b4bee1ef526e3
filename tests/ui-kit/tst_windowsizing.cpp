// Window sizing: the dynamic size and the fitted frame as tables (platform
// coordinates, y up), the layout model's change rule, and the sizing applied
// to real offscreen windows: per mode, never in full screen, widths only in
// the dynamic mode, fixed size, no zoom; the window probe; the detail area.
#include "ui-kit/KitTestSupport.h"
#include "KitPlugin.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "MacTree.h"
#include "WindowSizing.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <limits>


namespace {

namespace {

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

} // namespace

class TestWindowSizing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        QuorvelLook::apply();
    }

    // ---- pure geometry -------------------------------------------------------

    void dynamicSize_data()
    {
        QTest::addColumn<qreal>("list");
        QTest::addColumn<qreal>("detail");
        QTest::addColumn<qreal>("screenHeight");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("initial widths") << qreal(330) << qreal(640) << qreal(1000) << QSizeF(1167, 800);
        QTest::newRow("raised to the minimum width") << qreal(100) << qreal(300) << qreal(1000) << QSizeF(880, 800);
        QTest::newRow("exactly 880") << qreal(100) << qreal(583) << qreal(1000) << QSizeF(880, 800);
        QTest::newRow("just over") << qreal(100) << qreal(584) << qreal(1000) << QSizeF(881, 800);
        QTest::newRow("low screen") << qreal(330) << qreal(640) << qreal(600) << QSizeF(1167, 580);
        QTest::newRow("tall screen") << qreal(330) << qreal(640) << qreal(1440) << QSizeF(1167, 1000);
        QTest::newRow("no height") << qreal(330) << qreal(640) << std::numeric_limits<qreal>::quiet_NaN()
                                   << QSizeF(1167, 580);
    }

    void dynamicSize()
    {
        QFETCH(qreal, list);
        QFETCH(qreal, detail);
        QFETCH(qreal, screenHeight);
        QFETCH(QSizeF, size);
        QCOMPARE(WindowGeometry::dynamicSize(list, detail, screenHeight), size);
        LayoutModel model;
        model.setListWidth(list);
        model.setDetailWidth(detail);
        QCOMPARE(model.dynamicSize(screenHeight), size);
    }

    void contentSizeByMode()
    {
        QCOMPARE(WindowGeometry::contentSize(WindowMode::comfortable, 10, 10, 500), QSizeF(1240, 800));
        QCOMPARE(WindowGeometry::contentSize(WindowMode::compact, 10, 10, 500), QSizeF(980, 620));
        QCOMPARE(WindowGeometry::contentSize(WindowMode::dynamic, 330, 640, 1000), QSizeF(1167, 800));
    }

    // The least width the shown screen needs holds only in the dynamic mode:
    // there the window grows to it (the fitted frame then keeps it within
    // the screen); the two fixed sizes stay and the screen gives way.
    void screenMinimumWidth_data()
    {
        QTest::addColumn<WindowMode>("mode");
        QTest::addColumn<qreal>("minimum");
        QTest::addColumn<qreal>("width");
        QTest::newRow("compact, none") << WindowMode::compact << qreal(0) << qreal(980);
        QTest::newRow("compact, list of 300 and the detail's 560") << WindowMode::compact << qreal(861) << qreal(980);
        QTest::newRow("comfortable, fits") << WindowMode::comfortable << qreal(861) << qreal(1240);
        QTest::newRow("comfortable, a long name") << WindowMode::comfortable << qreal(1117) << qreal(1240);
        QTest::newRow("dynamic, the widths are more") << WindowMode::dynamic << qreal(861) << qreal(1167);
        QTest::newRow("dynamic, the minimum is more") << WindowMode::dynamic << qreal(1117) << qreal(1314);
    }
    void screenMinimumWidth()
    {
        QFETCH(WindowMode, mode);
        QFETCH(qreal, minimum);
        QFETCH(qreal, width);
        QCOMPARE(WindowGeometry::contentSize(mode, 330, 640, 1000, minimum).width(), width);
        LayoutModel model;
        QCOMPARE(model.screenMinimumWidth(), 0.0);
        QSignalSpy changed(&model, &LayoutModel::screenMinimumWidthChanged);
        model.setScreenMinimumWidth(minimum);
        model.setScreenMinimumWidth(minimum);
        QCOMPARE(changed.count(), minimum > 0 ? 1 : 0);
        // A screen that goes after the next one came keeps that one's value.
        QObject first, second;
        model.setScreenMinimumWidth(700, &first);
        model.setScreenMinimumWidth(900, &second);
        model.releaseScreenMinimumWidth(&first);
        QCOMPARE(model.screenMinimumWidth(), 900.0);
        model.releaseScreenMinimumWidth(&second);
        QCOMPARE(model.screenMinimumWidth(), 0.0);
    }

    void fittedFrame_data()
    {
        QTest::addColumn<QSizeF>("frameSize");
        QTest::addColumn<QRectF>("current");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QRectF>("frame");
        const QRectF laptop(0, 0, 1280, 775);
        // Comfortable content 1240 × 800 plus a 28 title bar: at most 94 % each way.
        QTest::newRow("limited to 94 %") << QSizeF(1240, 828) << QRectF(20, 40, 900, 700) << laptop
                                         << QRectF(20, 11.5, 1203.2, 728.5);
        // The top-left corner stays where it was.
        QTest::newRow("top-left kept") << QSizeF(980, 648) << QRectF(100, 50, 800, 700) << QRectF(0, 0, 1440, 900)
                                       << QRectF(100, 102, 980, 648);
        // Left of the visible frame: moved right to its edge.
        QTest::newRow("moved right") << QSizeF(980, 648) << QRectF(-300, 100, 800, 700) << QRectF(0, 0, 1440, 900)
                                     << QRectF(0, 152, 980, 648);
        // Its bottom would fall below the visible frame: moved up, height kept.
        QTest::newRow("moved up") << QSizeF(980, 648) << QRectF(100, 0, 800, 400) << QRectF(0, 25, 1440, 875)
                                  << QRectF(100, 25, 980, 648);
        // Off to the right: pulled back so that its right edge is inside.
        QTest::newRow("moved left") << QSizeF(980, 648) << QRectF(1000, 100, 800, 700) << QRectF(0, 0, 1440, 900)
                                    << QRectF(460, 152, 980, 648);
        // On a second screen to the right.
        QTest::newRow("second screen") << QSizeF(980, 648) << QRectF(1500, 100, 800, 700)
                                       << QRectF(1440, 0, 1920, 1055) << QRectF(1500, 152, 980, 648);
    }

    void fittedFrame()
    {
        QFETCH(QSizeF, frameSize);
        QFETCH(QRectF, current);
        QFETCH(QRectF, visible);
        QFETCH(QRectF, frame);
        const QRectF got = WindowGeometry::fittedFrame(frameSize, current, visible);
        QVERIFY2(std::abs(got.x() - frame.x()) < 1e-9 && std::abs(got.y() - frame.y()) < 1e-9
                     && std::abs(got.width() - frame.width()) < 1e-9 && std::abs(got.height() - frame.height()) < 1e-9,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    }

    void flipIsItsOwnInverse()
    {
        const QRectF qt(10, 20, 300, 200);
        const QRectF platform = ScreenSpace::flipped(qt);
        QCOMPARE(ScreenSpace::maxY(platform), -20.0); // the top stays the top
        QCOMPARE(ScreenSpace::flipped(platform), qt);
    }

    // ---- layout model ----------------------------------------------------------

    void layoutModelNotifiesOnlyOnChange()
    {
        LayoutModel model;
        QCOMPARE(model.listWidth(), 330.0);
        QCOMPARE(model.detailWidth(), 640.0);
        QVERIFY(!model.mainWindow());
        QCOMPARE(model.detailRect(), QRectF());
        QSignalSpy detail(&model, &LayoutModel::detailWidthChanged);
        QSignalSpy rect(&model, &LayoutModel::detailRectChanged);
        model.setDetailWidth(640);
        model.setDetailRect(QRectF());
        QCOMPARE(detail.count(), 0);
        QCOMPARE(rect.count(), 0);
        model.setDetailWidth(700);
        model.setDetailRect(QRectF(1, 2, 3, 4));
        QCOMPARE(detail.count(), 1);
        QCOMPARE(rect.count(), 1);

        // The main window empties by itself when the window goes.
        QSignalSpy main(&model, &LayoutModel::mainWindowChanged);
        auto *window = new QQuickWindow;
        model.setMainWindow(window);
        model.setMainWindow(window);
        QCOMPARE(main.count(), 1);
        delete window;
        QVERIFY(!model.mainWindow());
        QCOMPARE(main.count(), 2);
    }

    // ---- applied to windows --------------------------------------------------------

    void probeReportsOnTheNextTurn()
    {
        QQuickWindow window;
        WindowAccessor probe;
        QSignalSpy found(&probe, &WindowAccessor::windowFound);
        probe.setParentItem(window.contentItem());
        QCOMPARE(found.count(), 0);
        QTRY_COMPARE(found.count(), 1);
        QCOMPARE(found.first().first().value<QQuickWindow *>(), &window);

        // Gone before the turn: nothing is reported, nothing crashes.
        QQuickWindow second;
        auto *gone = new WindowAccessor;
        int calls = 0;
        gone->setOnWindow([&calls](QQuickWindow *) { ++calls; });
        gone->setParentItem(second.contentItem());
        delete gone;
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    void sizesByModeAndKeepsTopLeft_data()
    {
        QTest::addColumn<WindowMode>("mode");
        QTest::addColumn<QSize>("content");
        QTest::newRow("compact") << WindowMode::compact << QSize(980, 620);
        QTest::newRow("comfortable") << WindowMode::comfortable << QSize(1240, 800);
        QTest::newRow("dynamic") << WindowMode::dynamic << QSize(1167, 580);
    }

    void sizesByModeAndKeepsTopLeft()
    {
        QFETCH(WindowMode, mode);
        QFETCH(QSize, content);
        const QRect avail = available();
        QQuickWindow window;
        window.setGeometry(avail.x() + 30, avail.y() + 40, 300, 200);
        LayoutModel layout;
        WindowSizing sizing;
        sizing.setLayout(&layout);
        sizing.setMode(mode);
        sizing.setHostWindow(&window);
        QCOMPARE(layout.mainWindow(), &window);

        // The offscreen screen is small: each side is the smaller of the
        // wanted size and 94 % of the visible frame.
        QSize expected = content;
        if (mode == WindowMode::dynamic) {
            const QSizeF d = WindowGeometry::dynamicSize(330, 640, avail.height());
            expected = d.toSize();
        }
        expected = QSize(int(std::min<qreal>(expected.width(), 0.94 * avail.width())),
                         int(std::min<qreal>(expected.height(), 0.94 * avail.height())));
        QCOMPARE(window.width(), expected.width());
        QVERIFY(std::abs(window.height() - std::min<qreal>(expected.height(), 0.94 * avail.height())) < 1);
        // Top-left kept (as far as the visible frame allows).
        QVERIFY(avail.contains(window.geometry()));
        QCOMPARE(window.geometry().right(), std::min(avail.x() + 30 + window.width() - 1, avail.right()));

        // Not resizable, no zoom.
        QCOMPARE(window.minimumSize(), window.size());
        QCOMPARE(window.maximumSize(), window.size());
        QVERIFY(!window.flags().testFlag(Qt::WindowMaximizeButtonHint));

        // Only the dynamic mode sets a minimum content size; it binds the
        // user once the window may be resized.
        const QSize minimum = mode == WindowMode::dynamic ? QSize(880, 580) : QSize();
        QCOMPARE(minimumContentSize(&window), minimum);
        tameWindow(&window, true);
        QCOMPARE(window.minimumSize(), minimum.expandedTo(QSize(0, 0)));
        QVERIFY(window.maximumSize().width() > 10000);
    }

    void widthsMatterOnlyWhenDynamic()
    {
        const QRect avail = available();
        QQuickWindow window;
        window.setGeometry(avail.x(), avail.y(), 300, 200);
        LayoutModel layout;
        layout.setListWidth(100);
        layout.setDetailWidth(200);
        WindowSizing sizing;
        sizing.setLayout(&layout);
        sizing.setMode(WindowMode::compact);
        sizing.setHostWindow(&window);
        const QSize compact = window.size();
        layout.setDetailWidth(250);
        QCOMPARE(window.size(), compact);
        // Neither does what the shown screen would like at least, in either
        // fixed size: the window keeps its size and place.
        for (WindowMode fixed : {WindowMode::compact, WindowMode::comfortable}) {
            sizing.setMode(fixed);
            const QRect before = window.geometry();
            layout.setScreenMinimumWidth(1117, this);
            layout.setListWidth(530);
            layout.setDetailWidth(900);
            QCOMPARE(window.geometry(), before);
            layout.releaseScreenMinimumWidth(this);
            layout.setListWidth(100);
            layout.setDetailWidth(250);
            QCOMPARE(window.geometry(), before);
        }
        sizing.setMode(WindowMode::compact);

        // Dynamic: sized anew on a width change (the small offscreen screen
        // caps the width; followsDetailWidthOnAWideScreen checks the rest).
        sizing.setMode(WindowMode::dynamic);
        QCOMPARE(window.width(), int(std::min<qreal>(880, 0.94 * avail.width())));
        window.resize(300, 200);
        layout.setDetailWidth(260);
        QCOMPARE(window.width(), int(std::min<qreal>(880, 0.94 * avail.width())));

        // The minimum content size never holds back the kit's own sizing (the
        // small offscreen screen makes the window narrower than 880), and
        // leaving the dynamic mode keeps it.
        QCOMPARE(minimumContentSize(&window), QSize(880, 580));
        sizing.setMode(WindowMode::compact);
        QCOMPARE(window.width(), int(std::min<qreal>(980, 0.94 * avail.width())));
        QCOMPARE(minimumContentSize(&window), QSize(880, 580));
    }

    void followsDetailWidthOnAWideScreen()
    {
        // A visible frame wide enough that the widths decide.
        const QRectF wide(0, 0, 2560, 1415);
        const QRectF current(100, 200, 900, 700);
        LayoutModel layout;
        const QSizeF first = layout.dynamicSize(wide.height());
        layout.setDetailWidth(800);
        const QSizeF second = layout.dynamicSize(wide.height());
        QCOMPARE(second.width() - first.width(), 160.0);
        const QRectF a = WindowGeometry::fittedFrame(first, current, wide);
        const QRectF b = WindowGeometry::fittedFrame(second, current, wide);
        QCOMPARE(a.x(), b.x());
        QCOMPARE(ScreenSpace::maxY(a), ScreenSpace::maxY(b));
        QCOMPARE(b.width(), 1327.0);
    }

    void fullScreenIsLeftAlone()
    {
        QQuickWindow window;
        window.setGeometry(50, 50, 300, 200);
        window.setWindowStates(Qt::WindowFullScreen);
        WindowSizing sizing;
        sizing.setMode(WindowMode::compact);
        sizing.setHostWindow(&window);
        sizing.setMode(WindowMode::comfortable);
        QCOMPARE(window.size(), QSize(300, 200));
    }

    void visibleWindowAnimatesAndSameSizeIsNotSetAgain()
    {
        const QRect avail = available();
        QQuickWindow window;
        window.setGeometry(avail.x() + 10, avail.y() + 10, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowSizing sizing;
        sizing.setMode(WindowMode::compact);
        sizing.setHostWindow(&window);
        QVERIFY(sizing.animation());
        QVariantAnimation *animation = sizing.animation();
        animation->setCurrentTime(animation->duration());
        // The limit applies to the frame, decorations included.
        const QMargins m = window.frameMargins();
        const QSize target(int(std::min<qreal>(980 + m.left() + m.right(), 0.94 * avail.width())) - m.left() - m.right(),
                           int(std::min<qreal>(620 + m.top() + m.bottom(), 0.94 * avail.height())) - m.top() - m.bottom());
        QCOMPARE(window.size(), target);

        // Applying the same size again starts nothing.
        QCoreApplication::processEvents();
        sizing.apply();
        QVERIFY(!sizing.animation());
        QCOMPARE(window.size(), target);
    }

    void noFullScreenKeepsResizing()
    {
        QQuickWindow window;
        window.resize(400, 300);
        NoFullScreen keeper;
        QCOMPARE(keeper.resizable(), true);
        keeper.setParentItem(window.contentItem());
        QTRY_VERIFY(window.flags().testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!window.flags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window.flags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(window.minimumSize() != window.maximumSize());

        // tameWindow with resizable false fixes the size; true frees it again.
        tameWindow(&window, false);
        QCOMPARE(window.minimumSize(), window.maximumSize());
        tameWindow(&window, true);
        QVERIFY(window.minimumSize() != window.maximumSize());
    }

    void reportsDetailArea()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import Quorvel.Kit
Item {
    width: 600; height: 400
    property LayoutModel model: LayoutModel {}
    property alias pane: pane
    Item {
        id: pane
        x: 200; y: 30; width: 300; height: 200
        Item {
            x: 10; y: 20; width: 120; height: 80
            ReportsDetailArea { anchors.fill: parent; layout: model }
        }
    }
}
)",
                          QUrl());
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        qobject_cast<QQuickItem *>(root.data())->setParentItem(window.contentItem());
        auto *layout = root->property("model").value<LayoutModel *>();
        QTRY_COMPARE(layout->detailRect(), QRectF(210, 50, 120, 80));
        root->property("pane").value<QQuickItem *>()->setX(150);
        QCOMPARE(layout->detailRect(), QRectF(160, 50, 120, 80));
    }

private:
    MacTree m_tree;
};

} // namespace

QTEST_MAIN(TestWindowSizing)
#include "tst_windowsizing.moc"
