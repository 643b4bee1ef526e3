// The progress bar's texts and geometry as a table, and its motion: the one
// phase runs only while the bar can be seen and motion is not reduced.
#include "Kit.h"
#include "UpdateProgress.h"
#include "ui-kit/KitTestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <limits>

// QTest runs the slots in declared order and calls percentage once for each row of
// percentage_data. A failed check returns from the running slot, so the later checks in it are
// skipped.
class TestCommonProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QuorvelLook::apply(); }
    // Runs after every test function and data row, also a failed one, so the reduced motion set in
    // motionOnlyWhileSeen does not leak through the shared environment.
    void cleanup() { KitEnvironment::shared().setReduceMotion(false); }

    void percentage_data()
    {
        QTest::addColumn<QVariant>("fraction");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        // An invalid variant, a null, NaN and infinity all count as "no fraction": the bar is
        // open-ended, shows no number and is spoken as running.
        QTest::newRow("none") << QVariant() << "" << "läuft";
        QTest::newRow("null") << QVariant::fromValue(nullptr) << "" << "läuft";
        QTest::newRow("not a number") << QVariant(std::nan("")) << "" << "läuft";
        QTest::newRow("infinite") << QVariant(std::numeric_limits<double>::infinity()) << "" << "läuft";
        // The number does not go below 1: 0.004 would round to 0 % but is expected as 1 %, and so
        // is a negative fraction.
        QTest::newRow("zero") << QVariant(0.0) << "1 %" << "1 Prozent";
        QTest::newRow("0.004") << QVariant(0.004) << "1 %" << "1 Prozent";
        QTest::newRow("0.005 half up") << QVariant(0.005) << "1 %" << "1 Prozent";
        QTest::newRow("0.015 half up") << QVariant(0.015) << "2 %" << "2 Prozent";
        // 0.125 is exact in binary, so 12.5 is a true tie. Rounding half to even would give 12 and
        // fail here.
        QTest::newRow("0.125 half away from zero") << QVariant(0.125) << "13 %" << "13 Prozent";
        QTest::newRow("0.5") << QVariant(0.5) << "50 %" << "50 Prozent";
        QTest::newRow("0.994") << QVariant(0.994) << "99 %" << "99 Prozent";
        QTest::newRow("0.995") << QVariant(0.995) << "100 %" << "100 Prozent";
        QTest::newRow("one") << QVariant(1.0) << "100 %" << "100 Prozent";
        QTest::newRow("above one") << QVariant(3.7) << "100 %" << "100 Prozent";
        // Tells whether the value is limited before it becomes an integer: 1e300 times 100 fits a
        // double but no int.
        QTest::newRow("huge") << QVariant(1e300) << "100 %" << "100 Prozent";
        QTest::newRow("negative") << QVariant(-0.3) << "1 %" << "1 Prozent";
    }
    void percentage()
    {
        QFETCH(QVariant, fraction);
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        // The raw variant is sorted out once, and the three functions below take that result.
        const auto f = UpdateProgress::fraction(fraction);
        QCOMPARE(UpdateProgress::percentText(f), text);
        QCOMPARE(UpdateProgress::accessibleValue(f), spoken);
        QCOMPARE(UpdateProgress::percent(f).has_value(), !text.isEmpty());
    }

    void geometry()
    {
        // A zero fraction is a dot as wide as the bar is high; more than one
        // ends at the track's end.
        QCOMPARE(UpdateProgress::fillWidth(300, 0, 8), 8.0);
        QCOMPARE(UpdateProgress::fillWidth(300, 0.5, 8), 150.0);
        QCOMPARE(UpdateProgress::fillWidth(300, 1.7, 8), 300.0);
        // The segment is 30 % of the track: 0.3 * 100 = 30 and 0.3 * 400 = 120.
        QCOMPARE(UpdateProgress::segmentWidth(100), 30.0);
        QCOMPARE(UpdateProgress::segmentWidth(400), 120.0);
        // The segment starts just left of the track, at minus its own width, and ends just right
        // of it, at 400. With reduced motion the phase 0.7 is ignored and the segment is centred:
        // (400 - 120) / 2 = 140.
        QCOMPARE(UpdateProgress::segmentOffset(400, 0, false), -120.0);
        QCOMPARE(UpdateProgress::segmentOffset(400, 1, false), 400.0);
        QCOMPARE(UpdateProgress::segmentOffset(400, 0.7, true), 140.0);
        QCOMPARE(UpdateProgress::sweepOffset(100, 0), -60.0);
        QCOMPARE(UpdateProgress::sweepOffset(100, 1), 100.0);
    }

    // The phase runs on screen; hidden, faded out, in a hidden window or with
    // reduced motion it stands, and the segment rests in the middle.
    void motionOnlyWhileSeen()
    {
        // Set up before the engine, so warnings from creating the bar are collected as well.
        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The fraction is left unset, so the bar starts open-ended, the state in which the phase
        // runs.
        component.setData("import QtQuick\nimport Quorvel.Screens\n"
                          "UpdateProgressBar { width: 400; label: \"Prüfe …\" }\n",
                          QUrl());
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *bar = qobject_cast<QQuickItem *>(root.data());
        QQuickWindow window;
        window.resize(420, 60);
        // This sets the visual parent only; the scoped pointer still owns the bar.
        bar->setParentItem(window.contentItem());
        auto *segment = bar->findChild<QQuickItem *>(QStringLiteral("progressSegment"));
        QVERIFY(segment);
        auto moves = [&] {
            const qreal first = bar->property("phase").toReal();
            return QTest::qWaitFor([&] { return bar->property("phase").toReal() != first; }, 5000);
        };
        auto stands = [&] {
            // The animation resets the phase when it stops.
            return QTest::qWaitFor([&] { return bar->property("phase").toReal() == 0; }, 5000);
        };

        QVERIFY(stands()); // the window is not shown yet
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(moves());
        bar->setVisible(false);
        QVERIFY(stands());
        bar->setVisible(true);
        QVERIFY(moves());
        // An item with opacity 0 still has visible set to true, so this is a case of its own
        // beside setVisible(false). The same holds for the hidden window below.
        bar->setOpacity(0);
        QVERIFY(stands());
        bar->setOpacity(1);
        QVERIFY(moves());
        window.hide();
        QVERIFY(stands());
        window.show();
        QVERIFY(moves());

        // Switched on while the phase is running, so it has to stop a live animation and not just
        // keep one from starting.
        KitEnvironment::shared().setReduceMotion(true);
        QVERIFY(stands());
        QCOMPARE(segment->x(), 140.0);
        QCOMPARE(segment->width(), 120.0);
        QVERIFY(segment->isVisible());

        // With a fraction: the percentage shows, the segment goes.
        bar->setProperty("fraction", 0.125);
        auto *percent = bar->findChild<QQuickItem *>(QStringLiteral("progressPercent"));
        QCOMPARE(percent->property("text").toString(), QStringLiteral("13 %"));
        QVERIFY(percent->isVisible());
        QVERIFY(!segment->isVisible());
        bar->setProperty("fraction", QVariant());
        QVERIFY(!percent->isVisible());
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestCommonProgress)
#include "tst_commonprogress.moc"
