// The first quit's grace period on a hand-driven clock: the notice counts
// 8 → 0 and the app goes to the background; its two actions cut it short.
#include "ui-kit/KitTestSupport.h"
#include "AppLanguage.h"
#include "BackgroundMode.h"
#include "Clock.h"
#include "Defaults.h"
#include "FloatingNotice.h"
#include "MacTree.h"
#include "QuitNotice.h"
#include "QuitPolicy.h"
#include "ShortcutText.h"

#include <QTest>

namespace {

class TestQuitNotice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        QuitNotice::setActions({
            [this] { ++m_background; },
            [this] { ++m_terminate; },
            [] { return false; },
            [] { return false; },
            [this] { return m_hasTrayHost; },
            &m_clock,
        });
    }
    void init()
    {
        m_background = m_terminate = 0;
        m_hasTrayHost = true;
        BackgroundMode::shared().stopGrace();
    }

    void countdownEndsInBackground()
    {
        QVERIFY(!QuitPolicy::request());
        QVERIFY(BackgroundMode::shared().isAwaitingSecondQuit());
        QCOMPARE(FloatingNotice::model().title(), QStringLiteral("Quorvel läuft im Hintergrund weiter"));
        QCOMPARE(FloatingNotice::model().countdownVariant().toInt(), 8);
        m_clock.advanceSeconds(7);
        QCOMPARE(m_background, 0);
        QVERIFY(BackgroundMode::shared().isAwaitingSecondQuit());
        m_clock.advanceSeconds(1);
        QCOMPARE(m_background, 1);
        QVERIFY(!BackgroundMode::shared().isAwaitingSecondQuit());
        m_clock.advanceSeconds(10);
        QCOMPARE(m_background, 1);
    }

    void secondQuitStopsTheCountdown()
    {
        QVERIFY(!QuitPolicy::request());
        m_clock.advanceSeconds(3);
        QVERIFY(QuitPolicy::request());
        m_clock.advanceSeconds(10);
        QCOMPARE(m_background, 0);
    }

    void toTheBackgroundAtOnce()
    {
        QVERIFY(!QuitPolicy::request());
        FloatingNotice::model().press(0);
        QCOMPARE(m_background, 1);
        QVERIFY(!BackgroundMode::shared().isAwaitingSecondQuit());
        m_clock.advanceSeconds(10);
        QCOMPARE(m_background, 1);
    }

    // Without a tray host nothing would lead back from the background: the
    // quit ends the app, with no notice and no countdown.
    void withoutTrayHostQuitEnds()
    {
        FloatingNotice::hide();
        QTRY_VERIFY(!FloatingNotice::isVisible());
        m_hasTrayHost = false;
        QVERIFY(QuitPolicy::request());
        QVERIFY(!BackgroundMode::shared().isAwaitingSecondQuit());
        QCoreApplication::processEvents();
        QVERIFY(!FloatingNotice::isVisible());
        m_clock.advanceSeconds(10);
        QCOMPARE(m_background, 0);
        // A host that appears brings the notice back.
        m_hasTrayHost = true;
        QVERIFY(!QuitPolicy::request());
        QVERIFY(BackgroundMode::shared().isAwaitingSecondQuit());
        BackgroundMode::shared().stopGrace();
        QuitNotice::hide();
    }

    // Last: it lets every later quit pass.
    void quitFully()
    {
        QVERIFY(!QuitPolicy::request());
        FloatingNotice::model().press(1);
        QVERIFY(BackgroundMode::quitAllowed);
        QCOMPARE(m_terminate, 1);
        QVERIFY(QuitPolicy::request());
        m_clock.advanceSeconds(10);
        QCOMPARE(m_background, 0);
    }

    void messages()
    {
        QVERIFY(QuitNotice::message(true, true).contains(QStringLiteral("„Vollständig beenden“")));
        QVERIFY(QuitNotice::message(false, true).contains(QStringLiteral("das Fenster wird geschlossen")));
        QVERIFY(QuitNotice::message(false, false).contains(QStringLiteral("Symbol in der Menüleiste. Noch einmal")));
        // The key the user really presses here, as the menus and tooltips
        // write it: in German words where Qt's German texts are there, as in
        // the app.
        if (InterfaceLanguage::installQtTranslations(*QCoreApplication::instance()))
            QCOMPARE(ShortcutText::quit(), QStringLiteral("Strg+Q"));
        const QString key = ShortcutText::quit();
        for (bool dock : {true, false}) {
            QVERIFY2(QuitNotice::message(false, dock).contains(QStringLiteral("Noch einmal %1 beendet").arg(key)),
                     qPrintable(QuitNotice::message(false, dock)));
            QVERIFY(!QuitNotice::message(false, dock).contains(QStringLiteral("⌘")));
        }
        // The sample notice of the design settings names the same key.
        FloatingNotice::showExample();
        QVERIFY2(FloatingNotice::model().message().contains(QStringLiteral("beim Beenden mit %1 und").arg(key)),
                 qPrintable(FloatingNotice::model().message()));
        FloatingNotice::hide();
    }

private:
    MacTree m_tree;
    ManualClock m_clock;
    int m_background = 0;
    int m_terminate = 0;
    bool m_hasTrayHost = true;
};

} // namespace

QTEST_MAIN(TestQuitNotice)
#include "tst_quitnotice.moc"
