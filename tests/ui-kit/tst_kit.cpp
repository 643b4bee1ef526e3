// The kit's small bits of logic: the mail address, the menu-bar image,
// keyboard-use tracking, the squircle outline, button sizes and density.
#include "BackgroundMode.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "MailLink.h"
#include "MenuBarIcon.h"
#include "Squircle.h"
#include "Symbols.h"
#include "UpdateCenterLink.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWindow>

namespace {

// Checks the kit's logic by calling it directly and comparing results, without loading any QML. Qt
// Test runs the private slots in the order they are declared, and a slot ending in _data supplies
// the rows for the slot of the same name. Several tests work on objects shared by the whole
// process, such as KeyboardUse and KitEnvironment, so what one slot leaves behind is what the next
// one finds. That makes the order matter for the keyboard test, and it is why the link test clears
// its callbacks at the end.
class TestKit : public QObject
{
    Q_OBJECT

private slots:
    void mailURL_data()
    {
        // The columns are QVariant so that a row can tell "not given" (an invalid variant) from
        // "given but empty" (a valid variant holding an empty string).
        QTest::addColumn<QVariant>("subject");
        QTest::addColumn<QVariant>("message");
        QTest::addColumn<QString>("expected");
        // Built from the same function the link uses, so a changed address does not break the
        // rows.
        const QString to = QStringLiteral("mailto:") + Support::mailAddress();
        QTest::newRow("plain") << QVariant() << QVariant() << to;
        QTest::newRow("only message") << QVariant() << QVariant(QStringLiteral("Hallo")) << to + "?body=Hallo";
        QTest::newRow("both, subject first") << QVariant(QStringLiteral("Frage")) << QVariant(QStringLiteral("Text"))
                                             << to + "?subject=Frage&body=Text";
        QTest::newRow("empty subject kept") << QVariant(QString(""))  << QVariant() << to + "?subject=";
        QTest::newRow("empty both kept") << QVariant(QString("")) << QVariant(QString("")) << to + "?subject=&body=";
        // Delimiters inside a value cannot start another item.
        QTest::newRow("delimiters encoded") << QVariant(QStringLiteral("A & B=C?")) << QVariant(QStringLiteral("x\ny z"))
                                            << to + "?subject=A%20%26%20B%3DC%3F&body=x%0Ay%20z";
        QTest::newRow("umlauts") << QVariant(QStringLiteral("Größe")) << QVariant() << to + "?subject=Gr%C3%B6%C3%9Fe";
    }

    void mailURL()
    {
        QFETCH(QVariant, subject);
        QFETCH(QVariant, message);
        QFETCH(QString, expected);
        // Turns the row's variant into the optional that mailURL takes: invalid becomes nullopt
        // and leaves the item out, while an empty string stays a value and yields "?subject=".
        const auto opt = [](const QVariant &v) { return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt; };
        const QUrl url = Support::mailURL(opt(subject), opt(message));
        QVERIFY(url.isValid());
        // Compared in encoded form, since a decoded string would hide a missing escape: "ö" has to
        // appear as its two UTF-8 bytes, %C3%B6.
        QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), Support::mailAddress());
        // The round trip: parsing the query again must give back the exact input, so "A & B=C?"
        // comes out as one subject and not as two items.
        if (subject.isValid())
            QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject.toString());
        if (message.isValid())
            QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), message.toString());
    }

    void menuBarImage()
    {
        Symbols::registerFont();
        const QImage idle = MenuBarIcon::image(false, 2);
        const QImage searching = MenuBarIcon::image(true, 2);
        QCOMPARE(idle.height(), 32); // 16 points at 2x
        QCOMPARE(searching.size(), idle.size());
        // The idle image is as wide as the mark with its symbol, rounded up to whole pixels, and
        // the line above holds the searching image to the same size. The menu-bar item therefore
        // keeps its width when the state changes.
        QCOMPARE(idle.width(), int(std::ceil(MenuBarIcon::width(true) * 2)));
        QVERIFY(MenuBarIcon::width(false) < MenuBarIcon::width(true) + 14);

        // A template: only black, shaped by alpha.
        int inked = 0;
        for (int y = 0; y < idle.height(); ++y)
            for (int x = 0; x < idle.width(); ++x) {
                const QRgb px = idle.pixel(x, y);
                // OR-ing the channels gives 0 only if all three are 0, so one comparison proves
                // the pixel black.
                QCOMPARE(qRed(px) | qGreen(px) | qBlue(px), 0);
                inked += qAlpha(px) > 0;
            }
        QVERIFY(inked > 50);

        // The two differ only in the symbol, left of the mark.
        // Without the symbol the mark starts 15.5 points from the left edge.
        const qreal markWidth = MenuBarIcon::width(false) - 15.5;
        QVERIFY(markWidth > 5);
        // The mark sits at the right end, so its start is the full width less its own, doubled for
        // 2x. Rounding down counts a partly covered column as mark: a start at 19.75 points is
        // 39.5 pixels and becomes column 39.
        const int markStart = int(std::floor((MenuBarIcon::width(true) - markWidth) * 2));
        bool symbolDiffers = false;
        for (int y = 0; y < idle.height(); ++y)
            for (int x = 0; x < idle.width(); ++x) {
                if (x >= markStart)
                    QCOMPARE(idle.pixel(x, y), searching.pixel(x, y));
                else
                    symbolDiffers |= idle.pixel(x, y) != searching.pixel(x, y);
            }
        QVERIFY(symbolDiffers);

        // Tinting may change the colour but not the shape, so a sample near the right edge at half
        // height must keep its alpha.
        const QImage white = MenuBarIcon::tinted(idle, Qt::white);
        QCOMPARE(white.size(), idle.size());
        QCOMPARE(QColor::fromRgba(white.pixel(idle.width() - 4, idle.height() / 2)).alpha(),
                 QColor::fromRgba(idle.pixel(idle.width() - 4, idle.height() / 2)).alpha());
    }

    void keyboardUse()
    {
        KeyboardUse &use = KeyboardUse::shared();
        // Holds only while no earlier slot has sent a key press, because the tracker is shared by
        // the whole process.
        QVERIFY(!use.isTyping()); // no rings until the first key press
        use.start();
        use.start(); // a second start installs nothing more
        QVERIFY(use.isStarted());

        // The window is never shown. sendEvent delivers to it directly and returns when handling
        // is done, so the state can be read on the next line.
        QWindow window;
        QSignalSpy spy(&use, &KeyboardUse::isTypingChanged);

        auto key = [&](int k, QEvent::Type type = QEvent::KeyPress) {
            QKeyEvent e(type, k, Qt::NoModifier);
            return QCoreApplication::sendEvent(&window, &e);
        };
        auto mouse = [&](Qt::MouseButton b, QEvent::Type type = QEvent::MouseButtonPress) {
            QMouseEvent e(type, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), b, b, Qt::NoModifier);
            return QCoreApplication::sendEvent(&window, &e);
        };

        // Modifiers alone do not count as typing, and neither does the release of a letter key
        // further down.
        key(Qt::Key_Shift);
        key(Qt::Key_Control);
        QVERIFY(!use.isTyping());
        key(Qt::Key_A, QEvent::KeyRelease);
        QVERIFY(!use.isTyping());

        key(Qt::Key_Tab);
        QVERIFY(use.isTyping());
        QCOMPARE(spy.count(), 1);
        key(Qt::Key_Return);
        key(Qt::Key_Escape);
        QCOMPARE(spy.count(), 1); // told only on a change

        // A middle press and a left release leave the state as it is; a press of the right or the
        // left button ends it.
        mouse(Qt::MiddleButton);
        QVERIFY(use.isTyping());
        mouse(Qt::LeftButton, QEvent::MouseButtonRelease);
        QVERIFY(use.isTyping());
        mouse(Qt::RightButton);
        QVERIFY(!use.isTyping());
        key(Qt::Key_Left);
        QVERIFY(use.isTyping());
        mouse(Qt::LeftButton);
        QVERIFY(!use.isTyping());
        // Four changes in all: Tab on, right press off, Left arrow on, left press off.
        QCOMPARE(spy.count(), 4);
    }

    void eventsPassThrough()
    {
        // The watch never swallows: a filter on the same object still sees the key.
        struct Counter : QObject
        {
            int keys = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                // Adds one for a key press, then returns false so that the event goes on to the
                // window.
                keys += e->type() == QEvent::KeyPress;
                return false;
            }
        } counter;
        // Started here too, so that this test also works when run alone; a repeated start does
        // nothing.
        KeyboardUse::shared().start();
        QWindow window;
        // Qt asks filters on the application before filters on the object itself. A watch there
        // that returned true would stop the key early and leave the count at 0.
        window.installEventFilter(&counter);
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &e);
        QCOMPARE(counter.keys, 1);
    }

    void squirclePath()
    {
        const QRectF r(0, 0, 200, 34);
        const QPainterPath p = Squircle::path(r, 9);
        // The curves must reach the rectangle's edges exactly, without bulging out or falling
        // short.
        QCOMPARE(p.boundingRect(), r);
        QVERIFY(p.contains(QPointF(100, 17)));
        QVERIFY(p.contains(QPointF(5, 17)));
        QVERIFY(!p.contains(QPointF(0.5, 0.5))); // the corner is cut
        QVERIFY(!p.contains(QPointF(199.5, 33.5)));
        // Continuous corners: three curves each, not one circular arc.
        int curves = 0;
        // A cubic curve is stored as one CurveToElement followed by two data elements, so this
        // counts each curve once: 4 corners of 3 curves make 12.
        for (int i = 0; i < p.elementCount(); ++i)
            curves += p.elementAt(i).type == QPainterPath::CurveToElement;
        QCOMPARE(curves, 12);

        // Too large a radius for the rectangle becomes a capsule.
        const QPainterPath capsule = Squircle::path(QRectF(0, 0, 46, 18), 100);
        // A radius of 100 is far more than half the height, 9. The shape must still fill its
        // rectangle and round its ends, so the centre of the left end is inside and (1, 1) is not.
        QCOMPARE(capsule.boundingRect(), QRectF(0, 0, 46, 18));
        QVERIFY(capsule.contains(QPointF(9, 9)));
        QVERIFY(!capsule.contains(QPointF(1, 1)));
        // An empty rectangle gives an empty path, while a radius of 0 gives the plain rectangle.
        QVERIFY(Squircle::path(QRectF(), 9).isEmpty());
        QCOMPARE(Squircle::path(QRectF(0, 0, 10, 10), 0).boundingRect(), QRectF(0, 0, 10, 10));
    }

    // The hit test answers as the drawn shape does, corners included.
    void squircleHitTestFollowsTheShape_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<qreal>("radius");
        QTest::newRow("button") << QRectF(0, 0, 200, 34) << qreal(9);
        QTest::newRow("capsule") << QRectF(0, 0, 46, 18) << qreal(100);
        // An origin other than zero shows up a hit test that forgets the rectangle's offset.
        QTest::newRow("inset card") << QRectF(3, 2, 120, 90) << qreal(16);
        QTest::newRow("square corners") << QRectF(0, 0, 30, 30) << qreal(0);
        QTest::newRow("tall") << QRectF(0, 0, 12, 300) << qreal(5);
    }
    void squircleHitTestFollowsTheShape()
    {
        QFETCH(QRectF, rect);
        QFETCH(qreal, radius);
        const QPainterPath shape = Squircle::path(rect, radius);
        int differences = 0, inside = 0;
        // The grid starts 2.25 outside and moves by 0.5. With whole-number edges the points fall
        // on quarters, such as -0.25 and 0.25, and never on an edge, where inside and outside are
        // a matter of rounding.
        for (qreal y = rect.top() - 2.25; y < rect.bottom() + 2.5; y += 0.5) {
            for (qreal x = rect.left() - 2.25; x < rect.right() + 2.5; x += 0.5) {
                const QPointF point(x, y);
                const bool expected = shape.contains(point);
                inside += expected;
                // The counter goes up on a mismatch only, and the first four are logged; later
                // ones still count towards the failure.
                if (Squircle::shapeContains(rect, radius, point) != expected && ++differences < 5)
                    qWarning() << "differs at" << point << "shape says" << expected;
            }
        }
        // Guards against an empty comparison: if both sides said "outside" everywhere, there would
        // be no differences either.
        QVERIFY(inside > 0);
        QCOMPARE(differences, 0);
        QVERIFY(!Squircle::shapeContains(QRectF(), radius, QPointF(0, 0)));
    }

    void buttonSizes()
    {
        QCOMPARE(buttonMetrics(PelkamButtonSize::regular), (ButtonMetrics{15, 9, 16, 7, 34}));
        QCOMPARE(buttonMetrics(PelkamButtonSize::compact), (ButtonMetrics{13, 7, 12, 5, 34}));
        const QVariantMap m = KitEnvironment::shared().buttonMetrics(QStringLiteral("compact"));
        QCOMPARE(m.value(QStringLiteral("padding")).toReal(), 12.0);
        // An unknown size name falls back to the regular metrics, hence the font size of 15.
        QCOMPARE(KitEnvironment::shared().buttonMetrics(QStringLiteral("other")).value(QStringLiteral("fontSize")).toInt(), 15);
    }

    // The brand pill's link selects the developer section and opens the
    // window "main" through the shell's window opener.
    void mavrixLink()
    {
        QStringList opened;
        KitEnvironment::shared().openWindow = [&opened](const QString &id) { opened << id; };
        // Cleared first, so that the developer section seen below can only come from openMavrix().
        UpdateCenterLink::shared().setRequestedSection(std::nullopt);
        QSignalSpy leave(&BackgroundMode::shared(), &BackgroundMode::leaveBackgroundRequested);

        KitEnvironment::shared().openMavrix();
        QCOMPARE(UpdateCenterLink::shared().requestedSection(), std::optional<SidebarItem>(SidebarItem::developer));
        QCOMPARE(opened, QStringList{QStringLiteral("main")});
        QCOMPARE(leave.count(), 1);

        // The callback holds a reference to the local list and would outlive it in the shared
        // object, so it is removed before the test returns.
        KitEnvironment::shared().openWindow = nullptr;
        BackgroundMode::shared().openWindowAction = nullptr;
    }

    void density()
    {
        KitEnvironment &env = KitEnvironment::shared();
        QSignalSpy spy(&env, &KitEnvironment::densityChanged);
        QCOMPARE(env.density(), Density::regular);
        env.setDensityName(QStringLiteral("compact"));
        QVERIFY(env.isCompact());
        // Names are matched by case. The fallback to regular is a real change from compact, which
        // makes it the second signal, and it leaves the shared density at its default.
        env.setDensityName(QStringLiteral("Compact")); // unknown raw value: the default
        QCOMPARE(env.density(), Density::regular);
        QCOMPARE(spy.count(), 2);
    }
};

} // namespace

// Creates the application object that the window and the event delivery need. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestKit)
#include "tst_kit.moc"
