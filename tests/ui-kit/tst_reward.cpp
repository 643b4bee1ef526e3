// The reward centre and the success glow on a manual clock: the setting, the
// change rule, stale finishes, one done per playback, the byte figure, a new
// reward replacing a running glow. Renders the glow in light and dark into
// render/glow-*.png for checking by eye.
#include "ui-kit/KitTestSupport.h"
#include "KitPlugin.h"
#include "Clock.h"
#include "Defaults.h"
#include "Kit.h"
#include "MacTree.h"
#include "RewardCenter.h"
#include "SuccessGlow.h"
#include "Theme.h"

#include <QDir>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>


namespace {

namespace {

// The root exposes the overlay through an alias, so tests reach it with root->property("overlay").
// RewardOverlay is the last child and fills the root, which puts it above the heading and the five
// rows. There is no Window here: a test that needs real rendering has to parent the root item into
// one, as render() does.
const char *kScene = R"(
import QtQuick
import Quorvel.Kit

Rectangle {
    width: 980
    height: 620
    color: Theme.paper
    property alias overlay: overlay

    Column {
        x: 40; y: 40; spacing: 14
        KitText { text: "Bereinigen"; textStyle: "largeTitle"; bold: true }
        Repeater {
            model: 5
            Squircle {
                width: 900; height: 64; radius: 12
                color: Theme.raised; borderColor: Theme.cardBorder; borderWidth: 1
                KitText { x: 18; anchors.verticalCenter: parent.verticalCenter; text: "Caches und temporäre Dateien " + (index + 1) }
            }
        }
    }
    RewardOverlay { id: overlay; anchors.fill: parent }
}
)";

// A glow is recognised by its "playback" property: property() gives an invalid QVariant for a name
// the child doesn't have, so other children of the overlay are passed over. The overlay must not
// be null.
QList<QQuickItem *> glows(QQuickItem *overlay)
{
    QList<QQuickItem *> out;
    for (QQuickItem *child : overlay->childItems())
        if (child->property("playback").isValid())
            out << child;
    return out;
}

// Gives null if the property doesn't hold a RewardPlayback. The pointer belongs to the glow's
// side, so don't use it once that glow has been replaced.
RewardPlayback *playbackOf(QQuickItem *glow) { return glow->property("playback").value<RewardPlayback *>(); }

} // namespace

// Drives the shared RewardCenter by hand. A test sets a reward, moves m_clock on and calls
// advance() on a playback, which works out t from the clock and, at t = 1, emits done and reports
// its reward id to the centre. Nothing depends on real time: the figures in the tests put a
// playback at 3.4 seconds, so 1.7 seconds give t = 0.5. Centre, theme, defaults, kit environment
// and default locale are process-wide, so a test that changes one has to put it back for the next.
class TestReward : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        QuorvelLook::apply();
        // The clock is set once for the whole class, so it has to be in place before the first
        // playback is created.
        RewardPlayback::setClock(&m_clock);
    }

    void cleanupTestCase()
    {
        // m_clock goes away with the test object while the clock setting is static, so the pointer
        // is taken back here. The appearance pinned by the render() rows is also released only
        // now.
        RewardPlayback::setClock(nullptr);
        Theme::shared().pinAppearance(std::nullopt);
    }

    // Qt Test runs this before each test function and each data row, so a reward left behind by a
    // failed check doesn't reach the next one.
    void init() { RewardCenter::shared().setCurrent(std::nullopt); }

    // Only a stored boolean false turns the animation off. The string "false" and the number 0
    // would both convert to false with toBool(), so these rows hold the setting to a check of the
    // type, not a conversion.
    void isEnabled_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("missing") << QVariant() << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("string false") << QVariant(QStringLiteral("false")) << true;
        QTest::newRow("number 0") << QVariant(qint64(0)) << true;
    }

    void isEnabled()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, enabled);
        Defaults::shared().setValue(QStringLiteral("rewardAnimation"), stored);
        QCOMPARE(RewardCenter::isEnabled(), enabled);
        Defaults::shared().remove(QStringLiteral("rewardAnimation"));
    }

    void currentNotifiesOnlyOnChange()
    {
        RewardCenter &center = RewardCenter::shared();
        QSignalSpy spy(&center, &RewardCenter::currentChanged);
        const Reward r = Reward::make(QStringLiteral("sparkles"), QStringLiteral("Aufgeräumt"));
        center.setCurrent(r);
        QCOMPARE(spy.count(), 1);
        center.setCurrent(r); // equal record
        QCOMPARE(spy.count(), 1);

        // A stale finish (other id) changes nothing and notifies nobody.
        center.finished(QUuid::createUuid());
        QCOMPARE(spy.count(), 1);
        QVERIFY(center.current().has_value());

        // The matching id clears the reward, and clearing counts as a change: the second
        // notification.
        center.finished(r.id);
        QCOMPARE(spy.count(), 2);
        QVERIFY(!center.current().has_value());
        center.finished(r.id); // none: nothing happens
        QCOMPARE(spy.count(), 2);

        // A new reward with the same content has a new id and is a change.
        const Reward again = Reward::make(QStringLiteral("sparkles"), QStringLiteral("Aufgeräumt"));
        QVERIFY(again.id != r.id);
        // The centre is empty at this point, so setting r again is the third notification. Going
        // from r to again is the fourth, although both carry the same symbol and title: the id
        // alone makes them differ.
        center.setCurrent(r);
        center.setCurrent(again);
        QCOMPARE(spy.count(), 4);
    }

    void currentAsSeenByViews()
    {
        RewardCenter &center = RewardCenter::shared();
        QVERIFY(center.currentVariant().isNull());
        center.setCurrent(Reward::make(QStringLiteral("trash"), QStringLiteral("Entfernt"), std::nullopt, 0));
        const QVariantMap m = center.currentVariant().toMap();
        QCOMPARE(m.value(QStringLiteral("title")).toString(), QStringLiteral("Entfernt"));
        QVERIFY(m.value(QStringLiteral("subtitle")).isNull());
        QCOMPARE(m.value(QStringLiteral("bytes")).toDouble(), 0.0); // zero bytes is a figure
        QVERIFY(!m.value(QStringLiteral("bytes")).isNull());
    }

    void playbackCallsDoneOnceAndClearsOnlyItsReward()
    {
        RewardCenter &center = RewardCenter::shared();
        const Reward first = Reward::make(QStringLiteral("sparkles"), QStringLiteral("Eins"));
        center.setCurrent(first);
        RewardPlayback a;
        // The id travels as text without braces. It must match the centre's current reward, or the
        // end of this playback clears nothing.
        a.setRewardId(first.id.toString(QUuid::WithoutBraces));
        QSignalSpy doneA(&a, &RewardPlayback::done);

        m_clock.advanceSeconds(1.7);
        a.advance();
        QCOMPARE(a.t(), 0.5);
        QCOMPARE(doneA.count(), 0);

        // A newer reward takes over; the first playback's end must not clear it.
        const Reward second = Reward::make(QStringLiteral("sparkles"), QStringLiteral("Zwei"));
        center.setCurrent(second);
        // 1.7 + 2.0 = 3.7 seconds is past the end at 3.4, so this also shows that t stops at 1.0
        // instead of running on to about 1.09.
        m_clock.advanceSeconds(2.0);
        a.advance();
        QCOMPARE(a.t(), 1.0);
        QCOMPARE(doneA.count(), 1);
        QCOMPARE(center.current()->id, second.id);
        a.advance();
        QCOMPARE(doneA.count(), 1); // once

        RewardPlayback b;
        b.setRewardId(second.id.toString(QUuid::WithoutBraces));
        QSignalSpy doneB(&b, &RewardPlayback::done);
        // Just short of the end: 3.3 of 3.4 seconds is t = 0.97, so the reward must still be
        // there. The next 0.1 seconds complete the playback and clear it.
        m_clock.advanceSeconds(3.3);
        b.advance();
        QVERIFY(center.current().has_value());
        m_clock.advanceSeconds(0.1);
        b.advance();
        QCOMPARE(doneB.count(), 1);
        QVERIFY(!center.current().has_value());
    }

    void sparksAreDrawnOnceWithinTheirRanges()
    {
        RewardPlayback p;
        QCOMPARE(p.sparks().size(), 26);
        // The upper bounds of delay and life add up to 1.0, which is also where t ends.
        for (const Spark &s : p.sparks()) {
            QVERIFY(s.x >= 0.05 && s.x <= 0.95);
            QVERIFY(s.delay >= 0.05 && s.delay <= 0.45);
            QVERIFY(s.life >= 0.35 && s.life <= 0.55);
            QVERIFY(s.height >= 0.35 && s.height <= 0.8);
            QVERIFY(s.radius >= 1.2 && s.radius <= 2.6);
            QVERIFY(s.wobble >= 0.3 && s.wobble <= 1.2);
            QVERIFY(s.brightness >= 0.55 && s.brightness <= 1.0);
        }
        // Kept as a copy to show that advancing doesn't draw the sparks anew, while a second
        // playback gets a set of its own.
        const QList<Spark> before = p.sparks();
        m_clock.advanceSeconds(1);
        p.advance();
        QCOMPARE(p.sparks(), before);
        RewardPlayback other;
        QVERIFY(other.sparks() != before);
    }

    // The figure stands at 0 up to t = 0.1 and has reached the full amount at t = 0.55, or 0.34
    // and 1.87 seconds into a playback.
    void byteFigure_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<qint64>("figure");
        QTest::newRow("start") << 0.0 << qint64(0);
        QTest::newRow("t 0.1") << 0.1 << qint64(0);
        QTest::newRow("t 0.55") << 0.55 << qint64(1000000000);
        QTest::newRow("end") << 1.0 << qint64(1000000000);
    }

    void byteFigure()
    {
        QFETCH(double, t);
        QFETCH(qint64, figure);
        QCOMPARE(GlowMath::byteFigure(t, 1000000000), figure);
    }

    void byteFigureCountsUp()
    {
        qint64 last = 0;
        for (double t = 0.1; t <= 0.55; t += 0.01) {
            const qint64 f = GlowMath::byteFigure(t, 1000000000);
            QVERIFY(f >= last);
            QVERIFY(f <= 1000000000);
            last = f;
        }
        // A figure stuck at 0 would pass the loop above, so one value in the middle has to be
        // above zero.
        QVERIFY(GlowMath::byteFigure(0.3, 1000000000) > 0);
    }

    // Units step by 1000. KB shows no decimals, MB up to one and GB up to two, with trailing zeros
    // dropped: 1234000000 is 1.234 GB and reads "1,23 GB". 999999 would round to 1000 KB, so it
    // moves up to "1 MB".
    void byteText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0 Byte");
        QTest::newRow("bytes") << qint64(532) << QStringLiteral("532 Byte");
        QTest::newRow("kilo") << qint64(12400) << QStringLiteral("12 KB");
        QTest::newRow("kilo rounds up to mega") << qint64(999999) << QStringLiteral("1 MB");
        QTest::newRow("mega") << qint64(1500000) << QStringLiteral("1,5 MB");
        QTest::newRow("giga") << qint64(1000000000) << QStringLiteral("1 GB");
        QTest::newRow("giga decimals") << qint64(1234000000) << QStringLiteral("1,23 GB");
    }

    void byteText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // The expected texts use the German decimal comma, and byteText() takes no locale
        // argument, so the default locale is set around the call.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(GlowMath::byteText(bytes), text);
        QLocale::setDefault(QLocale::c());
    }

    void overlayReplacesARunningGlow()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl());
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *overlay = root->property("overlay").value<QQuickItem *>();
        QVERIFY(overlay);
        QVERIFY(glows(overlay).isEmpty());
        QVERIFY(!overlay->isEnabled()); // never takes clicks

        RewardCenter &center = RewardCenter::shared();
        center.setCurrent(Reward::make(QStringLiteral("sparkles"), QStringLiteral("Eins")));
        QCOMPARE(glows(overlay).size(), 1);
        QQuickItem *first = glows(overlay).first();
        RewardPlayback *firstPlayback = playbackOf(first);
        QSignalSpy firstDone(firstPlayback, &RewardPlayback::done);
        m_clock.advanceSeconds(1);
        firstPlayback->advance();
        // One second of 3.4 is t = 0.294, so the first glow is well under way when it is replaced.
        QVERIFY(firstPlayback->t() > 0.29);

        const Reward second = Reward::make(QStringLiteral("trash"), QStringLiteral("Zwei"), std::nullopt, 5000000);
        center.setCurrent(second);
        QCOMPARE(glows(overlay).size(), 1);
        QQuickItem *next = glows(overlay).first();
        RewardPlayback *nextPlayback = playbackOf(next);
        // From here on firstPlayback serves as an address to compare and is not dereferenced,
        // since its glow has been replaced. The spy keeps its own record and can still be asked
        // for its count.
        QVERIFY(nextPlayback != firstPlayback);
        nextPlayback->advance();
        // The new playback counts from its own start and doesn't take over the 0.294 of the first.
        QCOMPARE(nextPlayback->t(), 0.0);
        QCOMPARE(firstDone.count(), 0);

        // The clock is now 4.4 seconds past the start of the first playback, beyond its end, and
        // still its done must not come.
        m_clock.advanceSeconds(3.4);
        nextPlayback->advance();
        QVERIFY(!center.current().has_value());
        QCOMPARE(firstDone.count(), 0);
        // The centre is cleared at once, but the glow item may need a turn of the event loop to
        // go, hence the wait.
        QTRY_VERIFY(glows(overlay).isEmpty());
    }

    void reduceMotionLeavesOnlyTheWashAndAStillCard()
    {
        // The backdrop at a moment when every moving layer is on screen.
        RewardPlayback playback;
        m_clock.advanceSeconds(0.4 * GlowMath::durationSeconds);
        playback.advance();
        GlowBackdrop backdrop;
        backdrop.setSize(QSizeF(200, 150));
        backdrop.setPlayback(&playback);
        const auto paint = [&backdrop] {
            QImage image(200, 150, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            backdrop.paint(&painter);
            return image;
        };
        // Compares every pixel with the top left one. A fully transparent image counts as flat
        // too, which is why the alpha is checked separately below.
        const auto flat = [](const QImage &image) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != image.pixel(0, 0))
                        return false;
            return true;
        };
        // The counter-check: with motion on, the same moment must not be flat, or the flat result
        // below would prove nothing.
        QVERIFY(!flat(paint()));
        backdrop.setReduceMotion(true);
        const QImage still = paint();
        QVERIFY(flat(still));
        QVERIFY(qAlpha(still.pixel(0, 0)) > 0); // the wash itself stays

        // The overlay follows the kit's reduce-motion switch by itself.
        KitEnvironment::shared().setReduceMotion(true);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl());
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *overlay = root->property("overlay").value<QQuickItem *>();
        RewardCenter::shared().setCurrent(Reward::make(QStringLiteral("sparkles"), QStringLiteral("Eins")));
        QCOMPARE(glows(overlay).size(), 1);
        QQuickItem *glow = glows(overlay).first();
        QVERIFY(glow->property("reduceMotion").toBool());
        auto *seal = glow->findChild<QQuickItem *>(QStringLiteral("seal"));
        QVERIFY(seal);
        m_clock.advanceSeconds(0.2 * GlowMath::durationSeconds);
        playbackOf(glow)->advance();
        QCOMPARE(seal->scale(), 1.0);
        // The switch is shared and init() doesn't reset it, so leaving it on would still the glows
        // of the render() rows.
        KitEnvironment::shared().setReduceMotion(false);
        RewardCenter::shared().setCurrent(std::nullopt);
    }

    void render_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("bytes");
        // The times pick the state of the byte figure: 0.9 seconds is t = 0.26, still counting,
        // while 1.9 seconds is t = 0.56, just past 0.55, so the full "2,84 GB" shows.
        QTest::newRow("light-early") << Theme::Appearance::light << QStringLiteral("light-early") << 0.9 << true;
        QTest::newRow("light") << Theme::Appearance::light << QStringLiteral("light") << 1.9 << true;
        QTest::newRow("dark") << Theme::Appearance::dark << QStringLiteral("dark") << 1.9 << true;
        QTest::newRow("dark-no-bytes") << Theme::Appearance::dark << QStringLiteral("dark-no-bytes") << 1.2 << false;
    }

    void render()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        QFETCH(double, seconds);
        QFETCH(bool, bytes);
        Theme::shared().pinAppearance(appearance);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl());
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(root.data());
        QQuickWindow window;
        window.resize(int(item->width()), int(item->height()));
        // This sets the visual parent only; root still owns the item. The window is declared later
        // and so destroyed first, which detaches the item without deleting it.
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        RewardCenter::shared().setCurrent(
            bytes ? Reward::make(QStringLiteral("sparkles"), QStringLiteral("Bereinigung abgeschlossen"),
                                 QStringLiteral("4 Kategorien aufgeräumt"), qint64(2840000000))
                  : Reward::make(QStringLiteral("checkmark.seal.fill"), QStringLiteral("Wartung abgeschlossen"),
                                 QStringLiteral("Alle 7 Aufgaben erfolgreich")));
        auto *overlay = root->property("overlay").value<QQuickItem *>();
        QCOMPARE(glows(overlay).size(), 1);
        m_clock.advanceSeconds(seconds);
        playbackOf(glows(overlay).first())->advance();
        // Lets the event loop bring the new state into the scene before the grab. The manual clock
        // stands still meanwhile, so the wait doesn't change t.
        QTest::qWait(30);

        const QImage image = window.grabWindow();
        QVERIFY(!image.isNull());
        const QString dir = KitTestSupport::renderDir();
        // The picture isn't compared with anything: a row passes once the grab and the save
        // succeed.
        QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("glow-%1.png").arg(name))));
        RewardCenter::shared().setCurrent(std::nullopt);
        QLocale::setDefault(QLocale::c());
    }

private:
    MacTree m_tree;
    // Shared by all tests and not wound back between them, so tests rely on time differences, not
    // on absolute readings.
    ManualClock m_clock;
};

} // namespace

QTEST_MAIN(TestReward)
#include "tst_reward.moc"
