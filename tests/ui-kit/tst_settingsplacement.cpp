// Settings window placement: the origin as a table (platform coordinates, y
// up), the docking setting, and the coordinator on real offscreen windows:
// placed once per opening, left alone while open, and taking the focus back
// (one pulse per click) once the mouse button is up.
#include "ui-kit/KitTestSupport.h"
#include "KitPlugin.h"
#include "Defaults.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "MacTree.h"
#include "SettingsPlacement.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>


namespace {

class TestSettingsPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        QuorvelLook::apply();
    }

    void init() { Defaults::shared().remove(QStringLiteral("settingsDocksLeft")); }

    void cleanup() { SettingsWindowCoordinator::setMouseButtonsSource({}); }

    // ---- pure placement ---------------------------------------------------------

    void origin_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QRectF>("main"); // empty: no usable main window
        QTest::addColumn<bool>("docks");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QPointF>("origin");
        const QRectF screen(0, 0, 1440, 900);
        // Left edge 600, top edge 900: -28 is raised to 0, overlapping by 20.
        QTest::newRow("docked, too little room") << QSizeF(620, 500) << QRectF(600, 100, 800, 800) << true << screen
                                                 << QPointF(0, 400);
        QTest::newRow("docked, 8 left of the main window")
            << QSizeF(620, 500) << QRectF(900, 100, 500, 800) << true << screen << QPointF(272, 400);
        QTest::newRow("centred on the main window")
            << QSizeF(620, 500) << QRectF(600, 100, 800, 800) << false << screen << QPointF(690, 250);
        QTest::newRow("centred, then kept inside")
            << QSizeF(620, 500) << QRectF(1000, 0, 800, 300) << false << screen << QPointF(820, 0);
        QTest::newRow("no main window: centred on the screen")
            << QSizeF(620, 500) << QRectF() << true << screen << QPointF(410, 200);
        QTest::newRow("larger than the screen keeps right and top inside")
            << QSizeF(1500, 1000) << QRectF() << true << screen << QPointF(-60, -100);
        QTest::newRow("screen with a menu bar")
            << QSizeF(620, 500) << QRectF(900, 100, 500, 775) << true << QRectF(0, 0, 1440, 875) << QPointF(272, 375);
    }

    void origin()
    {
        QFETCH(QSizeF, size);
        QFETCH(QRectF, main);
        QFETCH(bool, docks);
        QFETCH(QRectF, visible);
        QFETCH(QPointF, origin);
        const std::optional<QRectF> mainFrame = main.isEmpty() ? std::nullopt : std::optional<QRectF>(main);
        QCOMPARE(SettingsGeometry::settingsOrigin(size, mainFrame, docks, visible), origin);
    }

    void docksLeft_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("docks");
        QTest::newRow("missing") << QVariant() << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("string") << QVariant(QStringLiteral("false")) << true;
    }

    void docksLeft()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, docks);
        Defaults::shared().setValue(QStringLiteral("settingsDocksLeft"), stored);
        QCOMPARE(SettingsGeometry::docksLeft(), docks);
    }

    // ---- on windows -----------------------------------------------------------------

    void placedBesideTheMainWindowOncePerOpening()
    {
        LayoutModel layout;
        QQuickWindow main;
        main.setGeometry(300, 100, 400, 300);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        layout.setMainWindow(&main);

        QQuickWindow settings;
        settings.setTransientParent(&main);
        settings.setGeometry(10, 500, 200, 150);
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        SettingsPlacement placement;
        placement.setLayout(&layout);
        placement.setParentItem(settings.contentItem());
        QTRY_COMPARE(SettingsWindowCoordinator::settingsWindow(), &settings);

        // Docked: 8 left of the main window, tops aligned; not a child window.
        QCOMPARE(settings.frameGeometry().right() + 1 + 8, main.frameGeometry().left());
        QCOMPARE(settings.frameGeometry().top(), main.frameGeometry().top());
        QCOMPARE(settings.size(), QSize(200, 150));
        QVERIFY(!settings.transientParent());
        QVERIFY(!placement.coordinator()->needsPlacement());

        // Moved by the user and focused again: stays where the user put it.
        settings.setPosition(20, 400);
        placement.coordinator()->placementStep();
        settings.requestActivate();
        QCoreApplication::processEvents();
        QCOMPARE(settings.position(), QPoint(20, 400));

        // Closed and opened again: placed anew, now centred (docking off).
        Defaults::shared().setValue(QStringLiteral("settingsDocksLeft"), false);
        settings.hide();
        QVERIFY(placement.coordinator()->needsPlacement());
        settings.show();
        QTRY_VERIFY(!placement.coordinator()->needsPlacement());
        QCOMPARE(settings.frameGeometry().center(), main.frameGeometry().center());
    }

    // ~QWindow hides the window, and says so, once its QQuickWindow part is
    // gone: the coordinator must not read it as a QQuickWindow then (undefined,
    // reported by the undefined-behaviour sanitizer), and forgets it.
    void settingsWindowDestroyedWhileShown()
    {
        LayoutModel layout;
        SettingsWindowCoordinator coordinator;
        auto *settings = new QQuickWindow;
        settings->setGeometry(10, 500, 200, 150);
        settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        coordinator.found(settings, &layout);
        QCOMPARE(SettingsWindowCoordinator::settingsWindow(), settings);
        delete settings;
        QCOMPARE(SettingsWindowCoordinator::settingsWindow(), nullptr);
        coordinator.placementStep();

        QQuickWindow next;
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        coordinator.found(&next, &layout);
        QTRY_VERIFY(!coordinator.needsPlacement());
    }

    void minimisedMainWindowCentresOnTheScreen()
    {
        LayoutModel layout;
        QQuickWindow main;
        main.setGeometry(300, 100, 400, 300);
        main.show();
        layout.setMainWindow(&main);
        main.hide();

        QQuickWindow settings;
        settings.resize(200, 150);
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        SettingsPlacement placement;
        placement.setLayout(&layout);
        placement.setParentItem(settings.contentItem());
        QTRY_VERIFY(!placement.coordinator()->needsPlacement());
        const QRect avail = settings.screen()->availableGeometry();
        QVERIFY(qAbs(settings.frameGeometry().center().x() - avail.center().x()) <= 1);
        QVERIFY(qAbs(settings.frameGeometry().center().y() - avail.center().y()) <= 1);
    }

    void clickIntoMainWindowReturnsFocusAfterMouseUp()
    {
        LayoutModel layout;
        QQuickWindow main;
        main.setGeometry(300, 100, 400, 300);
        main.show();
        layout.setMainWindow(&main);
        QQuickWindow settings;
        settings.resize(200, 150);
        settings.show();
        SettingsPlacement placement;
        placement.setLayout(&layout);
        placement.setParentItem(settings.contentItem());
        SettingsWindowCoordinator *coordinator = placement.coordinator();
        // Opening brings the settings window to the front twice (at once and
        // on the next turn); a click before the second would be undone by it.
        QTRY_VERIFY(SettingsWindowCoordinator::settingsWindow() == &settings && !coordinator->needsPlacement()
                    && !coordinator->isBringingToFront());
        QTRY_VERIFY(settings.isActive());

        bool pressed = true;
        SettingsWindowCoordinator::setMouseButtonsSource(
            [&pressed] { return pressed ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton); });
        SettingsAttention &attention = SettingsAttention::shared();
        const qint64 before = attention.pulse();

        // The click: the main window becomes active while the button is down.
        main.requestActivate();
        QTRY_VERIFY(main.isActive());
        QVERIFY(coordinator->isWaitingForMouseUp());
        QVERIFY(coordinator->mouseUpTimer()->isActive());
        QCOMPARE(coordinator->mouseUpTimer()->interval(), 150);
        QCOMPARE(attention.pulse(), before);

        // Still down at the next check: one retry pending, never two.
        coordinator->mouseUpTimer()->stop();
        QMetaObject::invokeMethod(coordinator->mouseUpTimer(), "timeout");
        QVERIFY(coordinator->isWaitingForMouseUp());

        // Released: the settings window comes back as the active window.
        pressed = false;
        coordinator->mouseUpTimer()->stop();
        QMetaObject::invokeMethod(coordinator->mouseUpTimer(), "timeout");
        QTRY_VERIFY(settings.isActive());
        QCOMPARE(attention.pulse(), before + 1);
        QVERIFY(!coordinator->isWaitingForMouseUp());

        // A second click, released at once: exactly one more pulse.
        main.requestActivate();
        QTRY_COMPARE(attention.pulse(), before + 2);
        QTRY_VERIFY(settings.isActive());
        QCoreApplication::processEvents();
        QCOMPARE(attention.pulse(), before + 2);

        // With the settings window closed nothing happens.
        settings.hide();
        main.requestActivate();
        QTRY_VERIFY(main.isActive());
        QCoreApplication::processEvents();
        QCOMPARE(attention.pulse(), before + 2);
    }

private:
    MacTree m_tree;
};

} // namespace

QTEST_MAIN(TestSettingsPlacement)
#include "tst_settingsplacement.moc"
