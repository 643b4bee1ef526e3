// The floating notice and the freeze notice: window flags, placement in each
// notice position, focus and keys, the automatic hide, the fade generations,
// the freeze countdown. Renders both cards in light and dark into
// render/notice-*.png for checking by eye.
#include "ui-kit/KitTestSupport.h"
#include "KitPlugin.h"
#include "FloatingNotice.h"
#include "FreezeNotice.h"
#include "Kit.h"
#include "MacTree.h"
#include "Preferences.h"
#include "Theme.h"

#include <QDir>
#include <QThread>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>


namespace {

namespace {

// Runs a running fade to its end at once.
void finishFade(NoticeFader *fader)
{
    // Jumping to the full duration makes the animation end as if the time had passed. One that is
    // not running is left alone, so this may be called at any point.
    QPropertyAnimation *a = fader->animation();
    if (a->state() == QAbstractAnimation::Running)
        a->setCurrentTime(a->duration());
}

// Lets a finished fade-out order its panel out.
void settle(NoticeFader *fader)
{
    // Ending the fade is not enough: the panel is ordered out in a later step that needs the event
    // loop, so pending events are processed as well.
    finishFade(fader);
    QCoreApplication::processEvents();
}

QRect cardRect(const QWindow *panel)
{
    // The window is larger than the card by the shadow's margin on every side. Taking it off gives
    // the rectangle a user sees as the card, which is what the placement rules are about.
    const int m = NoticePanel::shadowMargin;
    return panel->geometry().adjusted(m, m, -m, -m);
}

// Grabs the panel on a backdrop of the theme's paper colour (a grab has no
// alpha to composite with).
QImage grabOnPaper(QQuickWindow *panel)
{
    // The window's own colour is put back after the grab, so the panel goes on as it was for the
    // following steps.
    const QColor clear = panel->color();
    panel->setColor(Theme::shared().paper());
    const QImage shot = panel->grabWindow();
    panel->setColor(clear);
    return shot;
}

bool hasContent(const QImage &image)
{
    // The corner pixel stands for the backdrop. Every fourth pixel in both directions is compared
    // with it, so one sample speaks for a 4 by 4 block and more than 100 differing samples mean
    // roughly 1600 pixels of content.
    const QRgb corner = image.pixel(1, 1);
    int differing = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            differing += image.pixel(x, y) != corner;
    return differing > 100;
}

} // namespace

// Drives the two notices through their static functions and reads the results from their panels,
// models and faders. The notices live for the whole process, so init() brings both back to hidden
// before every test and data row. Fades are not waited for: finishFade() jumps to the end of one,
// and settle() also lets the panel be ordered out, so a test can stop at the moment between the
// two. Tests that change the length of the freeze notice's second set it back to 1000 ms at the
// end.
class TestNotices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before the first test, so the tree and the look are in place before a panel is
        // made.
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        QuorvelLook::apply();
    }

    void init()
    {
        // The placement rows change this preference, so every test starts again from the top
        // centre.
        Prefs::setNoticePosition(NoticePosition::topCenter);
        // Back to hidden, whatever the previous test left.
        FloatingNotice::hide();
        // There may be no fader yet, as before the first notice of the run, hence the check before
        // settling.
        if (FloatingNotice::fader())
            settle(FloatingNotice::fader());
        FreezeNotice::hide();
        if (FreezeNotice::fader())
            settle(FreezeNotice::fader());
    }

    // The render rows pin an appearance and leave it pinned; this gives the theme back its own
    // choice.
    void cleanupTestCase() { Theme::shared().pinAppearance(std::nullopt); }

    void floatingPanelIsMadeOnceAndNeverTakesFocusWithoutButtons()
    {
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Titel"), QStringLiteral("Text"),
                             std::nullopt, {}, std::nullopt);
        // Kept to compare with the panel of the second notice, which must be this same window with
        // other flags and not a new one.
        NoticePanel *panel = FloatingNotice::panel();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        const Qt::WindowFlags flags = panel->flags();
        QVERIFY(flags.testFlag(Qt::Tool));
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        // Without buttons the panel refuses the keyboard but still receives the mouse, unlike the
        // freeze notice.
        QVERIFY(!flags.testFlag(Qt::WindowTransparentForInput));

        // A notice with buttons takes the keyboard; the panel is the same one.
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Titel"), QStringLiteral("Text"),
                             std::nullopt, {NoticeAction::make(QStringLiteral("OK"))}, std::nullopt);
        QCOMPARE(FloatingNotice::panel(), panel);
        QVERIFY(!panel->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    }

    void freezePanelLetsClicksThroughAndNeverTakesFocus()
    {
        FreezeNotice::show();
        NoticePanel *panel = FreezeNotice::panel();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        const Qt::WindowFlags flags = panel->flags();
        QVERIFY(flags.testFlag(Qt::Tool));
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(flags.testFlag(Qt::WindowTransparentForInput));
        // Asking for focus must have no effect on a panel that lets clicks through: the flag is
        // still set afterwards.
        panel->setAcceptsFocus(true);
        QVERIFY(panel->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    }

    void placement_data()
    {
        QTest::addColumn<NoticePosition>("position");
        // Expected card edges against the available geometry, 16 from each
        // named edge; -1 = centred on that axis.
        QTest::addColumn<int>("horizontal"); // 0 left, 1 centre, 2 right
        QTest::addColumn<bool>("top");
        QTest::newRow("topLeft") << NoticePosition::topLeft << 0 << true;
        QTest::newRow("topCenter") << NoticePosition::topCenter << 1 << true;
        QTest::newRow("topRight") << NoticePosition::topRight << 2 << true;
        QTest::newRow("bottomLeft") << NoticePosition::bottomLeft << 0 << false;
        QTest::newRow("bottomCenter") << NoticePosition::bottomCenter << 1 << false;
        QTest::newRow("bottomRight") << NoticePosition::bottomRight << 2 << false;
    }

    void placement()
    {
        QFETCH(NoticePosition, position);
        QFETCH(int, horizontal);
        QFETCH(bool, top);
        // Set before the notices are shown, since both take their place from this preference.
        Prefs::setNoticePosition(position);
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();

        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Titel"), QStringLiteral("Eine Zeile."),
                             std::nullopt, {}, std::nullopt);
        FreezeNotice::show();
        // Both notices follow the same rules, so one set of checks runs over the two panels. The
        // cast gives the list one element type.
        for (QWindow *panel : {static_cast<QWindow *>(FloatingNotice::panel()),
                               static_cast<QWindow *>(FreezeNotice::panel())}) {
            const QRect card = cardRect(panel);
            QCOMPARE(card.width(), 464);
            if (horizontal == 0)
                QCOMPARE(card.left(), avail.left() + 16);
            else if (horizontal == 2)
                QCOMPARE(card.right() + 1, avail.right() + 1 - 16);
            else
                QCOMPARE(card.left(), avail.left() + (avail.width() - 464) / 2);
            if (top)
                QCOMPARE(card.top(), avail.top() + 16);
            else
                QCOMPARE(card.bottom() + 1, avail.bottom() + 1 - 16);
        }
    }

    void longTextsGrowTheCardInHeightOnly()
    {
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Kurz"), QStringLiteral("Kurz."),
                             std::nullopt, {}, std::nullopt);
        const QRect shortCard = cardRect(FloatingNotice::panel());
        const QString longText = QStringLiteral("Ein sehr langer Hinweis, der über viele Zeilen umbrechen muss, ")
                                     .repeated(6);
        // Title and text are both long, so both have to wrap. The width must stay at 464, and the
        // card must grow by more than 100 to show that the lines were not cut off.
        FloatingNotice::show(QStringLiteral("info.circle"), longText, longText, std::nullopt, {}, std::nullopt);
        const QRect longCard = cardRect(FloatingNotice::panel());
        QCOMPARE(longCard.width(), 464);
        QVERIFY2(longCard.height() > shortCard.height() + 100,
                 qPrintable(QStringLiteral("%1 vs %2").arg(longCard.height()).arg(shortCard.height())));
    }

    void presentingWhileVisibleKeepsAlpha()
    {
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Eins"), QStringLiteral("Text"),
                             std::nullopt, {}, std::nullopt);
        // The fade-in is run to its end first; otherwise an alpha of 1 after the next notice would
        // prove nothing.
        finishFade(FloatingNotice::fader());
        QCOMPARE(FloatingNotice::panel()->alpha(), 1.0);
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Zwei"), QStringLiteral("Text"),
                             std::nullopt, {}, std::nullopt);
        QCOMPARE(FloatingNotice::panel()->alpha(), 1.0); // no flicker
        FloatingNotice::hide();
        // The panel must really be ordered out here. Only then does the next notice count as a new
        // appearance and start from 0 instead of keeping its alpha.
        settle(FloatingNotice::fader());
        QVERIFY(!FloatingNotice::isVisible());
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Drei"), QStringLiteral("Text"),
                             std::nullopt, {}, std::nullopt);
        // Read before any event is processed, so the fade has had no time to move on.
        QCOMPARE(FloatingNotice::panel()->alpha(), 0.0); // fades in from nothing
        QCOMPARE(FloatingNotice::model().title(), QStringLiteral("Drei"));
    }

    // A fade-out of an earlier notice must not order out the next one.
    void fadeOutOfEarlierNoticeKeepsTheNextOne()
    {
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Eins"), QStringLiteral("Text"),
                             std::nullopt, {}, std::nullopt);
        finishFade(FloatingNotice::fader());
        // finishFade() and not settle() is used after this hide, because the order-out must still
        // be pending when the next notice arrives.
        FloatingNotice::hide();
        // The fade-out completes; its order-out is on its way...
        finishFade(FloatingNotice::fader());
        // ...when the next notice comes.
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Zwei"), QStringLiteral("Text"),
                             std::nullopt, {}, std::nullopt);
        // Watches from after the second notice on, so an order-out left over from the first fade
        // would be counted when the events below are processed.
        QSignalSpy orderedOut(FloatingNotice::fader(), &NoticeFader::orderedOut);
        QCoreApplication::processEvents();
        finishFade(FloatingNotice::fader());
        QCoreApplication::processEvents();
        QVERIFY(FloatingNotice::isVisible());
        QCOMPARE(orderedOut.count(), 0);
        QCOMPARE(FloatingNotice::panel()->alpha(), 1.0);

        // The same for a notice that comes while the fade-out still runs.
        FloatingNotice::hide();
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Drei"), QStringLiteral("Text"),
                             std::nullopt, {}, std::nullopt);
        // The running fade is now the one of the new notice, so finishing it must leave the panel
        // visible.
        settle(FloatingNotice::fader());
        QVERIFY(FloatingNotice::isVisible());

        // And for the freeze notice.
        FreezeNotice::show();
        // The same steps as above: fade in, hide, end the fade without processing events, then
        // show again.
        finishFade(FreezeNotice::fader());
        FreezeNotice::hide();
        finishFade(FreezeNotice::fader());
        FreezeNotice::show();
        settle(FreezeNotice::fader());
        QVERIFY(FreezeNotice::isVisible());
        QCOMPARE(FreezeNotice::panel()->alpha(), 1.0);

        // A plain hide does order out.
        FreezeNotice::hide();
        settle(FreezeNotice::fader());
        QVERIFY(!FreezeNotice::isVisible());
    }

    void automaticHide()
    {
        // A later notice without hideAfter cancels the first one's timer.
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Eins"), QString(), std::nullopt, {}, 5.0);
        QVERIFY(FloatingNotice::hasPendingHide());
        // hideAfter is given in seconds and the timer runs in milliseconds, so 5.0 becomes 5000.
        QCOMPARE(FloatingNotice::pendingHideTimer()->interval(), 5000);
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Zwei"), QString(), std::nullopt, {},
                             std::nullopt);
        QVERIFY(!FloatingNotice::hasPendingHide());

        // Two with hideAfter: only the second timer is left, and it hides.
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Drei"), QString(), std::nullopt, {}, 5.0);
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Vier"), QString(), std::nullopt, {}, 2.0);
        QVERIFY(FloatingNotice::hasPendingHide());
        QCOMPARE(FloatingNotice::pendingHideTimer()->interval(), 2000);
        finishFade(FloatingNotice::fader());
        // The timer is stopped and its timeout signal sent by hand, so the hide is tested without
        // waiting two seconds and cannot fire a second time.
        FloatingNotice::pendingHideTimer()->stop();
        QMetaObject::invokeMethod(FloatingNotice::pendingHideTimer(), "timeout");
        settle(FloatingNotice::fader());
        QVERIFY(!FloatingNotice::isVisible());

        // hide() cancels a pending hide even when nothing shows.
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Fünf"), QString(), std::nullopt, {}, 5.0);
        // No fade is finished in between: hide() has to drop the timer itself, at once.
        FloatingNotice::hide();
        QVERIFY(!FloatingNotice::hasPendingHide());
    }

    void returnRunsTheFirstActionAndEscapeRunsNone()
    {
        int first = 0;
        int second = 0;
        bool visibleWhenRun = true;
        const QList<NoticeAction> actions{
            NoticeAction::make(QStringLiteral("Beenden"),
                               [&] {
                                   ++first;
                                   // Despite its name, the flag records that the fade is already
                                   // heading for 0 when the action runs. It starts as true, so the
                                   // count of first has to prove that the action ran at all.
                                   visibleWhenRun = FloatingNotice::fader()->animation()->endValue().toDouble() == 0.0;
                               }),
            NoticeAction::make(QStringLiteral("Abbrechen"), [&] { ++second; })};
        FloatingNotice::show(QStringLiteral("power"), QStringLiteral("Quorvel beenden?"), QString(), 5, actions,
                             std::nullopt);
        finishFade(FloatingNotice::fader());
        // Return stands for the first entry of the list, here "Beenden", so the order of the
        // actions decides what the key does.
        QTest::keyClick(FloatingNotice::panel(), Qt::Key_Return);
        QCOMPARE(first, 1);
        QCOMPARE(second, 0);
        QVERIFY2(visibleWhenRun, "the notice starts to fade before the action runs");
        settle(FloatingNotice::fader());
        QVERIFY(!FloatingNotice::isVisible());

        FloatingNotice::show(QStringLiteral("power"), QStringLiteral("Quorvel beenden?"), QString(), 5, actions,
                             std::nullopt);
        finishFade(FloatingNotice::fader());
        QTest::keyClick(FloatingNotice::panel(), Qt::Key_Escape);
        settle(FloatingNotice::fader());
        // The count is still 1 from the first round: Escape closes the notice without running
        // either action.
        QCOMPARE(first, 1);
        QCOMPARE(second, 0);
        QVERIFY(!FloatingNotice::isVisible());
    }

    void countdown()
    {
        // Zero is a number, not the symbol.
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Titel"), QString(), 0, {}, std::nullopt);
        // A countdown of 0 must not be taken for "no countdown", which a plain truth test on the
        // number would do.
        QCOMPARE(FloatingNotice::model().countdownVariant(), QVariant(0));
        FloatingNotice::setCountdown(3);
        QCOMPARE(FloatingNotice::model().countdown(), std::optional<int>(3));

        // Ignored once the panel is ordered out.
        FloatingNotice::hide();
        // Settled, not merely hidden: the panel has to be ordered out before the next call can be
        // expected to have no effect.
        settle(FloatingNotice::fader());
        FloatingNotice::setCountdown(7);
        QCOMPARE(FloatingNotice::model().countdown(), std::optional<int>(3));

        // Assigning the same value again notifies nobody; actions always notify.
        QSignalSpy countdownSpy(&FloatingNotice::model(), &FloatingNoticeModel::countdownChanged);
        QSignalSpy actionsSpy(&FloatingNotice::model(), &FloatingNoticeModel::actionsChanged);
        // The model still holds 3 from before the hide, so showing 3 again is no change. The
        // actions go from empty to empty and are still announced once.
        FloatingNotice::show(QStringLiteral("info.circle"), QStringLiteral("Titel"), QString(), 3, {}, std::nullopt);
        QCOMPARE(countdownSpy.count(), 0);
        QCOMPARE(actionsSpy.count(), 1);
    }

    void example()
    {
        FloatingNotice::showExample();
        QCOMPARE(FloatingNotice::model().symbol(), QStringLiteral("bell.badge.fill"));
        QCOMPARE(FloatingNotice::model().title(), QStringLiteral("So sieht eine Meldung aus"));
        QCOMPARE(FloatingNotice::model().actions().size(), 1);
        QCOMPARE(FloatingNotice::model().actions().first().title, QStringLiteral("Alles klar"));
        // The example hides itself after five seconds, so its timer must be both set to 5000 ms
        // and pending.
        QCOMPARE(FloatingNotice::pendingHideTimer()->interval(), 5000);
        QVERIFY(FloatingNotice::hasPendingHide());
    }

    void freezeCountsDownAndStaysInCheckingState()
    {
        // Shortens the countdown's second to 5 ms, so counting down from 3 takes a few
        // milliseconds.
        FreezeNotice::setSecondMs(5);
        QList<QVariant> seen;
        // Connected before announce(), because the first number is set during that call and would
        // otherwise be missed.
        auto c = connect(&FreezeNotice::model(), &FreezeNoticeModel::countdownChanged, this,
                         [&] { seen << FreezeNotice::model().countdownVariant(); });
        QFuture<void> future = FreezeNotice::announce(3);
        QVERIFY(FreezeNotice::isVisible());
        QCOMPARE(FreezeNotice::model().countdown(), std::optional<int>(3));
        QVERIFY(!future.isFinished());
        QTRY_VERIFY(future.isFinished());
        disconnect(c);
        // The trailing null is the checking state, in which there is no number left. The count
        // goes 3, 2, 1 and then null, with no 0 in between.
        QCOMPARE(seen, (QList<QVariant>{3, 2, 1, QVariant::fromValue(nullptr)}));
        // The end of the count does not take the card away, and a count that ran out is a finished
        // future, not a cancelled one.
        QVERIFY(FreezeNotice::isVisible());
        QVERIFY(!future.isCanceled());

        // Zero: the checking state at once.
        QFuture<void> now = FreezeNotice::announce(0);
        // Checked without a wait: with nothing to count, the future is already finished when the
        // call returns.
        QVERIFY(now.isFinished());
        QCOMPARE(FreezeNotice::model().countdown(), std::nullopt);

        // hide() clears the countdown and orders the card out after its fade.
        FreezeNotice::setSecondMs(60000);
        QFuture<void> pending = FreezeNotice::announce(3);
        QCOMPARE(FreezeNotice::model().countdown(), std::optional<int>(3));
        // A cancelled wait runs the count out at once.
        pending.cancel();
        // Polled rather than compared at once, since the cancelling may need the event loop to
        // reach the model.
        QTRY_COMPARE(FreezeNotice::model().countdown(), std::nullopt);
        FreezeNotice::hide();
        settle(FreezeNotice::fader());
        QVERIFY(!FreezeNotice::isVisible());
        FreezeNotice::setSecondMs(1000);
    }

    void freezeAnnounceFromAnotherThread()
    {
        FreezeNotice::setSecondMs(1);
        QFuture<void> future;
        // The worker writes the future into this function's variable, so it may be read here only
        // after the thread has finished.
        QThread *worker = QThread::create([&future] { future = FreezeNotice::announce(2); });
        worker->start();
        // Polling keeps this thread's event loop running while it waits. A plain wait() would
        // block it, and any work the worker hands to the GUI thread could not run.
        QTRY_VERIFY(worker->isFinished());
        delete worker;
        QTRY_VERIFY(future.isFinished());
        QVERIFY(FreezeNotice::isVisible());
        QCOMPARE(FreezeNotice::model().countdown(), std::nullopt);
        FreezeNotice::setSecondMs(1000);
    }

    void render_data()
    {
        KitTestSupport::addAppearanceRows();
    }

    void render()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        // Pinned before the notices are shown, so cards and backdrop are drawn in the row's
        // appearance whatever the system uses.
        Theme::shared().pinAppearance(appearance);
        const QString dir = KitTestSupport::renderDir();

        FloatingNotice::show(QStringLiteral("power"), QStringLiteral("Quorvel läuft im Hintergrund weiter"),
                             QStringLiteral("Drücke ⌘Q noch einmal, um Quorvel ganz zu beenden. Sonst bleibt "
                                            "Quorvel in der Menüleiste."),
                             3,
                             {NoticeAction::make(QStringLiteral("Jetzt beenden")),
                              NoticeAction::make(QStringLiteral("Weiterlaufen"))},
                             std::nullopt);
        // Without this the grab could catch the card half faded in.
        finishFade(FloatingNotice::fader());
        // A window that is not yet exposed may have drawn nothing; the short wait after it leaves
        // time for a frame with the final state.
        QVERIFY(QTest::qWaitForWindowExposed(FloatingNotice::panel()));
        QTest::qWait(50);
        QImage image = grabOnPaper(FloatingNotice::panel());
        QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("notice-countdown-%1.png").arg(name))));
        QVERIFY(hasContent(image));

        FloatingNotice::showExample();
        finishFade(FloatingNotice::fader());
        QTest::qWait(50);
        image = grabOnPaper(FloatingNotice::panel());
        QVERIFY(hasContent(image));
        QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("notice-example-%1.png").arg(name))));
        FloatingNotice::hide();

        // Holds the number at 3 for the picture, however long the waits below take.
        FreezeNotice::setSecondMs(60000);
        QFuture<void> counting = FreezeNotice::announce(3);
        finishFade(FreezeNotice::fader());
        QVERIFY(QTest::qWaitForWindowExposed(FreezeNotice::panel()));
        QTest::qWait(400);
        image = grabOnPaper(FreezeNotice::panel());
        QVERIFY(hasContent(image));
        QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("freeze-countdown-%1.png").arg(name))));
        // Cancelling runs the count out, which brings the same card into its checking state for
        // the second picture.
        counting.cancel();
        QTRY_COMPARE(FreezeNotice::model().countdown(), std::nullopt);
        QTest::qWait(50);
        image = grabOnPaper(FreezeNotice::panel());
        QVERIFY(hasContent(image));
        QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("freeze-checking-%1.png").arg(name))));
        // The length of the second is shared by all calls, so the usual value is restored for
        // whatever runs next.
        FreezeNotice::setSecondMs(1000);
    }

private:
    // A member, so the tree lasts as long as the test object and covers every test after
    // initTestCase() has activated it.
    MacTree m_tree;
};

} // namespace

// Supplies main() with the application object that the panels, the screen geometry and the timers
// rely on. The moc include has to follow, as the test class is declared in this source file.
QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
