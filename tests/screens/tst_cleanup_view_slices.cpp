// The card slice of the cleanup rows in the software scene graph, as the app
// draws it: a reused row that gains or loses its divider or its fill changes
// the slice's number of rectangles in place, and each is drawn where it
// belongs. Pieces added to a node already drawn went to the window's origin.
// The window's pixels are read as shown, frames accumulated.
#include "CardSlice.h"
#include "ui-kit/KitTestSupport.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QTest>

namespace tst_cleanup_view_slices {

class TestCleanupViewSlices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The app's own choice (app/main.cpp), made before any window.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        KitTestSupport::quietPlatformMessages();
    }

    void piecesStayInPlace()
    {
        const QColor window(0xff, 0x00, 0xff), fill(Qt::white), border(Qt::blue), divider(Qt::green);
        QQuickWindow view;
        view.setColor(window);
        view.resize(800, 400);
        CardSlice slice(view.contentItem());
        slice.setPosition(QPointF(100, 200));
        slice.setSize(QSizeF(600, 40));
        slice.setCardX(20);
        slice.setCardWidth(560);
        slice.setColor(fill);
        slice.setBorderColor(border);
        slice.setDividerColor(divider);
        slice.setFills(true);
        slice.setDivider(false);
        int frames = 0;
        connect(&view, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);

        // The card spans x 120…680 and y 200…240 of the window.
        auto check = [&](const QString &step) -> QString {
            const int before = frames;
            view.update();
            if (!QTest::qWaitFor([&] { return frames > before; }))
                return step + QStringLiteral(": no frame");
            const QImage shown = view.screen()->grabWindow(view.winId()).toImage();
            auto at = [&](int x, int y) { return shown.pixelColor(x, y); };
            // Nothing outside the card.
            for (int y = 0; y < shown.height(); y += 3)
                for (int x = 0; x < shown.width(); x += 3)
                    if ((x < 120 || x >= 680 || y < 200 || y >= 240) && at(x, y) != window)
                        return QStringLiteral("%1: painted outside the card at %2,%3").arg(step).arg(x).arg(y);
            const QColor inside = at(400, 210);
            if (inside != (slice.fills() ? fill : window))
                return QStringLiteral("%1: the fill reads %2").arg(step, inside.name());
            const QColor side = at(120, 210);
            if (side != (slice.fills() ? border : window))
                return QStringLiteral("%1: the side border reads %2").arg(step, side.name());
            const QColor line = at(400, 239);
            if (line != (slice.divider() ? divider : slice.fills() ? fill : window))
                return QStringLiteral("%1: the divider row reads %2").arg(step, line.name());
            return {};
        };
        QString problem = check(QStringLiteral("fill"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        slice.setDivider(true);
        problem = check(QStringLiteral("fill and divider"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        slice.setFills(false);
        problem = check(QStringLiteral("divider alone"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        slice.setFills(true);
        slice.setDivider(false);
        problem = check(QStringLiteral("fill again"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

} // namespace tst_cleanup_view_slices

QTEST_MAIN(tst_cleanup_view_slices::TestCleanupViewSlices)
#include "tst_cleanup_view_slices.moc"
