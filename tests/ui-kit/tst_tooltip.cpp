// The tooltip: its placement in screen coordinates (y up) as a table, the text
// column, and the one shared bubble on real offscreen windows — shown at once
// on entering, and closed by every stale condition.
#include "ui-kit/KitTestSupport.h"
#include "KitPlugin.h"
#include "Defaults.h"
#include "Kit.h"
#include "MacTree.h"
#include "Tooltip.h"
#include "TooltipGeometry.h"
#include "Theme.h"
#include "WindowSizing.h"

#include <QDir>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>


namespace {

using TooltipGeometry::Placement;

namespace {

// Tests the tooltip from its arithmetic up to its behaviour on real windows. The table cases hand
// rectangles to `TooltipGeometry` and compare the frame and arrow that come back. The others move
// the pointer over the scene below and watch the single `TooltipPanel::shared()` open, follow or
// close, reading the reason from its `hidden` signal. `init()` builds a fresh window and scene for
// every row and `cleanup()` hides the panel before it drops them, because the panel itself lives
// on from case to case. The points used in the cases are fixed to the positions in this scene, so
// moving a rectangle means changing them too.
const char *kSceneTooltip = R"(
import QtQuick
import Quorvel.Kit

Rectangle {
    width: 400
    height: 300
    color: Theme.paper
    Rectangle {
        objectName: "target"
        x: 100; y: 100; width: 80; height: 30
        color: "steelblue"
        Tooltip.text: "Leert den Papierkorb"
        Rectangle { objectName: "child"; x: 10; y: 5; width: 20; height: 20 }
    }
    Rectangle {
        objectName: "second"
        x: 250; y: 100; width: 80; height: 30
        Tooltip.text: "Ein sehr langer Hinweis, der in mehreren Zeilen umbricht, weil er breiter ist als die Spalte von dreihundert Punkten."
    }
    Rectangle {
        objectName: "plain"
        x: 100; y: 200; width: 80; height: 30
        Tooltip.text: ""
    }
    Rectangle {
        objectName: "late"
        x: 250; y: 200; width: 80; height: 30
        visible: false
        Tooltip.text: "Erscheint unter dem Zeiger"
    }
}
)";

} // namespace

class TestTooltip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        // Activated before the look is applied and before `init()` first touches the shared
        // settings.
        m_tree.activate();
        QuorvelLook::apply();
    }

    // ---- geometry ----------------------------------------------------------

    void textWidth_data()
    {
        // The column is the measured width plus one, capped at 300: 50 gives 51 and 299 gives 300,
        // while 300 and 420 both stay at 300.
        QTest::addColumn<qreal>("measured");
        QTest::addColumn<qreal>("column");
        QTest::newRow("short") << qreal(50) << qreal(51);
        QTest::newRow("just below the cap") << qreal(299) << qreal(300);
        QTest::newRow("at the cap") << qreal(300) << qreal(300);
        QTest::newRow("wider wraps at 300") << qreal(420) << qreal(300);
    }

    void textWidth()
    {
        QFETCH(qreal, measured);
        QFETCH(qreal, column);
        QCOMPARE(TooltipGeometry::textWidth(measured), column);
    }

    // Rectangles here have y pointing up, so `y` is the lower edge of a rectangle and placing
    // something below means a smaller `y`. The window case further down checks the same rule with
    // y pointing down.
    void placement_data()
    {
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QSizeF>("measured");
        // The whole panel, including the margin of 20 around the visible bubble. This is why a
        // frame may reach past the screen edge, or overlap the anchor, while the bubble does not.
        QTest::addColumn<QRectF>("frame");
        // Counted from the left edge of the frame, not of the screen or of the visible bubble.
        QTest::addColumn<qreal>("arrowX");
        QTest::addColumn<bool>("arrowOnTop");
        // For the first row the anchor's lower edge is 500. The bubble starts 4 below it and the
        // margin adds 20, so the frame's upper edge is 516 and its `y` is 516 - 50 = 466. Near the
        // lower edge the same sum gives 10 + 16 - 50 = -24, which does not fit; the frame goes
        // above at 30 + 4 - 20 = 14.
        const QRectF screen(0, 0, 1440, 900);
        // Below: the visible bubble's top 4 under the anchor (its 20 margin inside the frame).
        QTest::newRow("below, centred") << QRectF(500, 500, 100, 20) << screen << QSizeF(100, 50)
                                        << QRectF(500, 466, 100, 50) << qreal(50) << true;
        // Near the lower screen edge: above, arrow at the bottom.
        QTest::newRow("above near the lower edge") << QRectF(500, 10, 100, 20) << screen << QSizeF(100, 50)
                                                   << QRectF(500, 14, 100, 50) << qreal(50) << false;
        // Exactly fitting below still goes below.
        QTest::newRow("just fits below") << QRectF(500, 34, 100, 20) << screen << QSizeF(100, 50)
                                         << QRectF(500, 0, 100, 50) << qreal(50) << true;
        // Left edge: the bubble keeps 6 from it; the arrow stays 12 inside the bubble.
        QTest::newRow("left edge") << QRectF(0, 500, 20, 20) << screen << QSizeF(100, 50)
                                   << QRectF(-14, 466, 100, 50) << qreal(32) << true;
        // Centred on 1435 the frame would start at 1385. The bubble has to end 6 before 1440, so
        // the frame may start at 1434 - 80 = 1354 at most. The arrow would then sit at 1435 - 1354
        // = 81, but it stays 12 inside the bubble, that is 32 from the frame's right edge: 100 -
        // 32 = 68.
        QTest::newRow("right edge") << QRectF(1430, 500, 10, 20) << screen << QSizeF(100, 50)
                                    << QRectF(1354, 466, 100, 50) << qreal(68) << true;
        // A visible frame narrower than the bubble: the right bound wins.
        QTest::newRow("both bounds") << QRectF(20, 500, 20, 20) << QRectF(0, 0, 60, 900) << QSizeF(100, 50)
                                     << QRectF(-26, 466, 100, 50) << qreal(56) << true;
        // A screen that does not start at the origin.
        QTest::newRow("second screen") << QRectF(1500, 40, 40, 20) << QRectF(1440, 25, 1280, 775)
                                       << QSizeF(120, 60) << QRectF(1460, 44, 120, 60) << qreal(60) << false;
        // Measured sizes are taken up to whole points.
        QTest::newRow("fractions") << QRectF(500, 500, 100, 20) << screen << QSizeF(99.2, 49.5)
                                   << QRectF(500, 466, 100, 50) << qreal(50) << true;
    }

    void placement()
    {
        QFETCH(QRectF, anchor);
        QFETCH(QRectF, visible);
        QFETCH(QSizeF, measured);
        QFETCH(QRectF, frame);
        QFETCH(qreal, arrowX);
        QFETCH(bool, arrowOnTop);
        const auto p = TooltipGeometry::place(anchor, visible, measured);
        // Checked first, because the members below are read through the optional.
        QVERIFY(p.has_value());
        QCOMPARE(p->frame, frame);
        QCOMPARE(p->arrowX, arrowX);
        QCOMPARE(p->arrowOnTop, arrowOnTop);
    }

    void nothingForAnEmptyMeasure()
    {
        // A zero or negative side gives no placement at all, even though anchor and screen are
        // usable. Callers have to be ready for the empty result.
        QVERIFY(!TooltipGeometry::place(QRectF(0, 0, 10, 10), QRectF(0, 0, 100, 100), QSizeF(0, 40)));
        QVERIFY(!TooltipGeometry::place(QRectF(0, 0, 10, 10), QRectF(0, 0, 100, 100), QSizeF(40, -1)));
    }

    // ---- the shared bubble on real windows -----------------------------------

    void init()
    {
        // Removes what `settingOffShowsNothing()` stores, so that the other cases run with the
        // setting absent, which shows tooltips.
        Defaults::shared().remove(QStringLiteral("showsTooltips"));
        // The old scene goes before its window, since its root item hangs in that window's content
        // item.
        m_root.reset();
        m_window.reset(new QQuickWindow);
        m_window->resize(400, 300);
        // Away from the origin, so window and global coordinates differ and mixing them up becomes
        // visible in the position checks.
        m_window->setPosition(200, 150);
        QQmlComponent component(&m_engine);
        component.setData(kSceneTooltip, QUrl());
        // `create()` passes ownership to the caller. If the scene does not compile or its root is
        // no item, the pointer is null and the next line reports the QML error.
        m_root.reset(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(m_root, qPrintable(component.errorString()));
        // This sets the visual parent only. The object is still owned by `m_root`, not by the
        // window.
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        m_window->requestActivate();
        // A tooltip opens only in the active window, so a case that moved the pointer earlier
        // would see nothing.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Parks the pointer where no view lies, so that the first move of a case really enters its
        // view.
        QTest::mouseMove(m_window.get(), QPoint(5, 290));
    }

    void cleanup()
    {
        // Hidden while owner and window still exist. Qt Test calls this after a failed case too,
        // so an open bubble does not leak into the next one.
        TooltipPanel::shared().hide(QStringLiteral("test"));
        m_root.reset();
        m_window.reset();
    }

    void showsAtOnceAndLeavingCloses()
    {
        TooltipPanel &panel = TooltipPanel::shared();
        QSignalSpy hidden(&panel, &TooltipPanel::hidden);
        QQuickItem *target = item("target");

        // The centre of "target", which spans x 100 to 180 and y 100 to 130. The checks follow
        // without any waiting: the tooltip has no opening delay.
        QTest::mouseMove(m_window.get(), QPoint(140, 115));
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.owner(), target);
        QCOMPARE(panel.parentWindow(), m_window.get());
        QCOMPARE(panel.window()->transientParent(), m_window.get());
        // The bubble must not take part in input. If it caught the pointer, the view would be
        // left, and if it took the focus, the window would turn inactive; both are reasons to
        // close.
        QVERIFY(panel.window()->flags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(panel.window()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(panel.isWatching());

        // The panel sits where the placement puts it: below the view, centred.
        const QRectF anchor(m_window->mapToGlobal(QPoint(100, 100)), QSizeF(80, 30));
        const QRect frame = panel.window()->geometry();
        // Here y points down. The margin of 20 lies inside the frame, so its top sits 16 above the
        // view's lower edge: with that edge at 280 the panel starts at 264. `QRectF::bottom()` is
        // top plus height, without the offset of one that `QRect` has.
        QCOMPARE(frame.top(), int(anchor.bottom() + 4 - 20));
        // Window positions are whole numbers, so centring can be off by a fraction.
        QVERIFY(qAbs(frame.x() + frame.width() / 2.0 - anchor.center().x()) <= 1);
        QVERIFY(panel.bubble()->property("arrowOnTop").toBool());
        QCOMPARE(panel.bubble()->property("text").toString(), QStringLiteral("Leert den Papierkorb"));

        // Moving over a child of the view keeps it.
        QTest::mouseMove(m_window.get(), QPoint(118, 112));
        QVERIFY(panel.isVisible());

        // A jump far away: the monitor or the leave event, whichever comes first.
        QTest::mouseMove(m_window.get(), QPoint(20, 20));
        QVERIFY(!panel.isVisible());
        QVERIFY(!hidden.isEmpty());
        const QString reason = hidden.last().first().toString();
        QVERIFY2(reason == QStringLiteral("Maus hat das Objekt verlassen")
                     || reason == QStringLiteral("Maus nicht mehr über dem Objekt"),
                 qPrintable(reason));
        QVERIFY(!panel.isWatching());
        // A closed panel lets go of the window, so that it does not hold on to one that is about
        // to be destroyed.
        QVERIFY(!panel.parentWindow());
    }

    void longTextWrapsInA300Column()
    {
        TooltipPanel &panel = TooltipPanel::shared();
        QTest::mouseMove(m_window.get(), QPoint(290, 115));
        QVERIFY(panel.isVisible());
        // The hint is wider than the cap, so the column is exactly 300 and the text has to grow in
        // height.
        QCOMPARE(panel.bubble()->property("textWidth").toReal(), 300.0);
        // Several lines: taller than a one-line bubble.
        QVERIFY(panel.window()->height() > 2 * 20 + 6 + 12 + 40);

        // Moving on to the next tracked view re-lays out the same panel.
        QQuickWindow *same = panel.window();
        QTest::mouseMove(m_window.get(), QPoint(20, 20));
        QTest::mouseMove(m_window.get(), QPoint(140, 115));
        // Windows are reused, not made anew for each tooltip; what has to change is the layout
        // inside, shown by the narrower column.
        QCOMPARE(panel.window(), same);
        QVERIFY(panel.bubble()->property("textWidth").toReal() < 300.0);
    }

    void settingOffShowsNothing_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("shows");
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("true") << QVariant(true) << true;
        // Only a stored boolean false switches tooltips off. The string "false" is not converted
        // and leaves them on.
        QTest::newRow("string") << QVariant(QStringLiteral("false")) << true;
    }

    void settingOffShowsNothing()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, shows);
        Defaults::shared().setValue(QStringLiteral("showsTooltips"), stored);
        QTest::mouseMove(m_window.get(), QPoint(140, 115));
        QCOMPARE(TooltipPanel::shared().isVisible(), shows);
    }

    void emptyTextAttachesNothing()
    {
        // With `false` nothing is created here: the attached object exists because the scene
        // assigns `Tooltip.text`, even though the text is empty.
        auto *attached = qobject_cast<TooltipAttached *>(qmlAttachedPropertiesObject<Tooltip>(item("plain"), false));
        QVERIFY(attached);
        // Tracking needs both a text and a watched pointer. Without a text the view does not react
        // to the pointer.
        QVERIFY(!attached->isTracking());
        QTest::mouseMove(m_window.get(), QPoint(140, 215));
        QVERIFY(!TooltipPanel::shared().isVisible());

        auto *withText = qobject_cast<TooltipAttached *>(qmlAttachedPropertiesObject<Tooltip>(item("target"), false));
        QVERIFY(withText->isTracking());
        // Not watching the pointer: the text stays, no tracker asks about it.
        const QString text = withText->text();
        // Switching the watching off keeps the text, so switching it on again needs no new
        // assignment. Clearing the text ends tracking on its own, as the last two lines show.
        withText->setWatchesPointer(false);
        QVERIFY(!withText->isTracking());
        QCOMPARE(withText->text(), text);
        withText->setWatchesPointer(true);
        QVERIFY(withText->isTracking());
        withText->setText(QString());
        QVERIFY(!withText->isTracking());
    }

    void inactiveWindowShowsNothing()
    {
        QQuickWindow other;
        other.resize(100, 100);
        // Placed to the right of the test window, which ends at x 600, so it takes the activation
        // without covering the point the pointer moves to.
        other.setPosition(700, 100);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTest::mouseMove(m_window.get(), QPoint(140, 115));
        QVERIFY(!TooltipPanel::shared().isVisible());
    }

    // The kind selects both the input that is sent and the event that is counted; the reason is
    // compared literally, so changing the panel's wording means changing it here.
    void inputClosesAndStillReachesItsTarget_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("click") << QStringLiteral("click") << QStringLiteral("geklickt");
        QTest::newRow("key") << QStringLiteral("key") << QStringLiteral("Taste gedrückt");
        QTest::newRow("scroll") << QStringLiteral("scroll") << QStringLiteral("gescrollt");
    }

    void inputClosesAndStillReachesItsTarget()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TooltipPanel &panel = TooltipPanel::shared();
        QSignalSpy hidden(&panel, &TooltipPanel::hidden);
        int delivered = 0;
        EventCounter counter(kind, &delivered);
        // The counter sits on the window itself, so it sees an event only if the panel has let it
        // through after closing.
        m_window->installEventFilter(&counter);

        QTest::mouseMove(m_window.get(), QPoint(140, 115));
        QVERIFY(panel.isVisible());
        if (kind == QLatin1String("click")) {
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(140, 115));
        } else if (kind == QLatin1String("key")) {
            QTest::keyClick(m_window.get(), Qt::Key_A);
        } else {
            const QPointF local(140, 115);
            // Built by hand: one step of the wheel as an angle of -120, with no pixel distance.
            // Sending it directly delivers it before the call returns.
            QWheelEvent wheel(local, m_window->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_window.get(), &wheel);
        }
        QVERIFY(!panel.isVisible());
        // Looks at the first reason, the one that really closed the bubble.
        QCOMPARE(hidden.first().first().toString(), reason);
        QVERIFY(delivered > 0);
    }

    void windowLosingFocusCloses()
    {
        TooltipPanel &panel = TooltipPanel::shared();
        QSignalSpy hidden(&panel, &TooltipPanel::hidden);
        QTest::mouseMove(m_window.get(), QPoint(140, 115));
        QVERIFY(panel.isVisible());
        QQuickWindow other;
        other.resize(100, 100);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Losing the activation is reported through the event loop, so the check has to wait for
        // it, unlike the input cases.
        QTRY_VERIFY(!panel.isVisible());
        QCOMPARE(hidden.first().first().toString(), QStringLiteral("Fenster nicht mehr aktiv"));
    }

    void windowClosingCloses()
    {
        TooltipPanel &panel = TooltipPanel::shared();
        QSignalSpy hidden(&panel, &TooltipPanel::hidden);
        QTest::mouseMove(m_window.get(), QPoint(140, 115));
        QVERIFY(panel.isVisible());
        m_window->close();
        // Only the closing counts here; which of the possible reasons came first is left open.
        QTRY_VERIFY(!panel.isVisible());
        QVERIFY(!hidden.isEmpty());
    }

    void hidingOrRemovingTheViewCloses()
    {
        TooltipPanel &panel = TooltipPanel::shared();
        QSignalSpy hidden(&panel, &TooltipPanel::hidden);
        QTest::mouseMove(m_window.get(), QPoint(140, 115));
        QVERIFY(panel.isVisible());
        item("target")->setVisible(false);
        // No waiting: the panel has to react to the change of visibility itself.
        QVERIFY(!panel.isVisible());
        QCOMPARE(hidden.last().first().toString(), QStringLiteral("Objekt ausgeblendet"));

        item("target")->setVisible(true);
        // The pointer still rests on the view, so it is moved away first to make the next move an
        // entry.
        QTest::mouseMove(m_window.get(), QPoint(20, 20));
        QTest::mouseMove(m_window.get(), QPoint(140, 115));
        QVERIFY(panel.isVisible());
        // Deleting a child removes it from its parent, so `m_root` does not delete it a second
        // time. The panel has to drop its owner in the same moment, or it would keep a dangling
        // pointer.
        delete item("target");
        QVERIFY(!panel.isVisible());
        QCOMPARE(hidden.last().first().toString(), QStringLiteral("Objekt entfernt"));
    }

    // A tooltip opened by one move onto its view, with the pointer resting
    // there: the pointer of an earlier tooltip is no reason to close it.
    void tooltipUnderARestingPointerStays()
    {
        TooltipPanel &panel = TooltipPanel::shared();
        QTest::mouseMove(m_window.get(), QPoint(140, 115));
        QVERIFY(panel.isVisible());
        // Leaving far: the monitor saw the pointer there.
        QTest::mouseMove(m_window.get(), QPoint(20, 20));
        QVERIFY(!panel.isVisible());
        // One move straight onto the next view, then rest.
        QTest::mouseMove(m_window.get(), QPoint(290, 115));
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.owner(), item("second"));
        // Asked after a single move onto the view. A check against the remembered position (20,
        // 20) would already call this tooltip stale.
        QVERIFY2(!panel.invalidReason(), qPrintable(panel.invalidReason().value_or(QString())));
        // The rounds are started by hand, so the result does not depend on how fast the test runs.
        panel.watchdogTick();
        panel.watchdogTick();
        QVERIFY(panel.isVisible());

        // A view that comes under the resting pointer (as "Alle ausführen"
        // takes the place of "Anhalten"): its tooltip opens and stays.
        QTest::mouseMove(m_window.get(), QPoint(290, 260));
        QVERIFY(!panel.isVisible());
        // Inside "late", which is still hidden, so this move opens nothing.
        QTest::mouseMove(m_window.get(), QPoint(290, 215));
        item("late")->setVisible(true);
        // The pointer does not move any more; the entry follows from the view appearing under it,
        // which takes a turn of the event loop.
        QTRY_VERIFY(panel.isVisible());
        QCOMPARE(panel.owner(), item("late"));
        panel.watchdogTick();
        panel.watchdogTick();
        QVERIFY(panel.isVisible());
    }

    void watchdogNoticesAMoveWithoutEvents()
    {
        TooltipPanel &panel = TooltipPanel::shared();
        QSignalSpy hidden(&panel, &TooltipPanel::hidden);
        QQuickItem *target = item("target");
        QTest::mouseMove(m_window.get(), QPoint(140, 115));
        QVERIFY(panel.isVisible());

        // Under a point: tolerated.
        target->setX(100.6);
        // Left edge and width change by 0.6 and 0.5, each below one point. Together they shift the
        // right edge by 1.1, from 180 to 181.1, and the tooltip still has to stay.
        target->setWidth(80.5);
        panel.watchdogTick();
        QVERIFY(panel.isVisible());
        QVERIFY(!panel.invalidReason());

        // A whole point: stale.
        target->setY(101);
        // `invalidReason()` only reports; the bubble is closed by the round that follows.
        QCOMPARE(panel.invalidReason(), std::optional<QString>(QStringLiteral("Objekt hat sich verschoben")));
        panel.watchdogTick();
        QVERIFY(!panel.isVisible());
        QCOMPARE(hidden.last().first().toString(), QStringLiteral("Objekt hat sich verschoben"));

        // A watchdog round with nothing shown only stops watching.
        panel.watchdogTick();
        QVERIFY(!panel.isWatching());
    }

    void pointerUpToOnePointOutsideIsTolerated()
    {
        TooltipPanel &panel = TooltipPanel::shared();
        QSignalSpy hidden(&panel, &TooltipPanel::hidden);
        // The view spans x 100…180. One point beyond its edge the monitor
        // still finds the tooltip valid; the leave event closes it.
        QTest::mouseMove(m_window.get(), QPoint(140, 115));
        QVERIFY(panel.isVisible());
        // One point past the right edge at 180. The different reasons are the only sign of which
        // path closed the bubble, so they are what the case compares.
        QTest::mouseMove(m_window.get(), QPoint(181, 115));
        QVERIFY(!panel.isVisible());
        QCOMPARE(hidden.last().first().toString(), QStringLiteral("Maus hat das Objekt verlassen"));

        // Two points beyond, the monitor closes it before the leave arrives.
        QTest::mouseMove(m_window.get(), QPoint(140, 115));
        QVERIFY(panel.isVisible());
        QTest::mouseMove(m_window.get(), QPoint(183, 115));
        QVERIFY(!panel.isVisible());
        QCOMPARE(hidden.last().first().toString(), QStringLiteral("Maus nicht mehr über dem Objekt"));
    }

    void render_data()
    {
        // Supplies the columns `appearance` and `name` that `render()` fetches.
        KitTestSupport::addAppearanceRows();
    }

    // Renders a short and a wrapping tooltip into render/tooltip-*.png.
    void render()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        // Pinned so that the colours follow the row and not the desktop. The pin is on the shared
        // theme and is released at the end.
        Theme::shared().pinAppearance(appearance);
        const QString dir = KitTestSupport::renderDir();
        TooltipPanel &panel = TooltipPanel::shared();
        // The two points are the centres of "target" with the short text and "second" with the
        // wrapping one.
        const struct { QPoint at; const char *file; } shots[] = {{QPoint(140, 115), "short"},
                                                                  {QPoint(290, 115), "long"}};
        for (const auto &shot : shots) {
            // Leaves the view of the previous shot first, so that the next move opens a tooltip
            // again.
            QTest::mouseMove(m_window.get(), QPoint(20, 20));
            QTest::mouseMove(m_window.get(), shot.at);
            QVERIFY(panel.isVisible());
            // Grabbing needs a window that is really on screen; visible alone is not enough.
            QVERIFY(QTest::qWaitForWindowExposed(panel.window()));
            // A grab has no alpha: shown on the paper colour.
            panel.window()->setColor(Theme::shared().paper());
            const QImage out = panel.window()->grabWindow();
            // The panel's window is used again by later tooltips, so it must not keep the solid
            // colour.
            panel.window()->setColor(Qt::transparent);
            QVERIFY(out.save(QDir(dir).filePath(QStringLiteral("tooltip-%1-%2.png").arg(QLatin1String(shot.file), name))));
        }
        Theme::shared().pinAppearance(std::nullopt);
    }

private:
    // Counts the events of one kind that reach the window.
    class EventCounter : public QObject
    {
    public:
        // The counter does not own the number it points to; that variable has to live longer than
        // the filter.
        EventCounter(QString kind, int *count) : m_kind(std::move(kind)), m_count(count) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            // A click is counted by its press alone, so press and release do not add up to two.
            if ((m_kind == QLatin1String("click") && e->type() == QEvent::MouseButtonPress)
                || (m_kind == QLatin1String("key") && e->type() == QEvent::KeyPress)
                || (m_kind == QLatin1String("scroll") && e->type() == QEvent::Wheel))
                ++*m_count;
            // Returning false passes the event on; the filter counts without holding anything
            // back.
            return false;
        }

    private:
        QString m_kind;
        int *m_count;
    };

    // Searches by `objectName` at each call, down through the whole scene. The result is valid
    // only until the item is deleted or `init()` builds the next scene, and is null when no item
    // has that name.
    QQuickItem *item(const char *name) const { return m_root->findChild<QQuickItem *>(QLatin1String(name)); }

    // The order of these members matters: they are destroyed from last to first, so scene and
    // window go before the engine that made the scene, and the tree goes last.
    MacTree m_tree;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
};

} // namespace

QTEST_MAIN(TestTooltip)
#include "tst_tooltip.moc"
