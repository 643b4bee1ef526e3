// Renders every component of the kit offscreen in each appearance into PNG
// files in the build folder (render/kit-<appearance>.png), for checking by eye.
// Asserts that the pictures are real (right size, not blank, the page colour
// of the appearance), that drawing them logs no warning at all, and that
// nothing a user would see broken is on the page: cut-off text, a symbol
// drawn as the placeholder, a control outside its card or the page.
#include "ui-kit/KitTestSupport.h"
#include "KitPlugin.h"
#include "ui-kit/LayoutChecks.h"
#include "Kit.h"
#include "KeyboardUse.h"
#include "MacTree.h"
#include "MenuBarIcon.h"
#include "Squircle.h"
#include "Theme.h"

#include <QDir>
#include <QScopeGuard>
#include <functional>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>


namespace {

// A page of QML shown in a window of the page's size.
struct Page
{
    QQmlEngine engine;
    QQuickWindow window;
    QScopedPointer<QObject> root;
    QQuickItem *item = nullptr;
    QString error;

    bool open(QQmlComponent &component)
    {
        root.reset(component.create());
        item = qobject_cast<QQuickItem *>(root.data());
        if (!item) {
            error = component.errorString();
            return false;
        }
        window.resize(int(item->width()), int(item->height()));
        item->setParentItem(window.contentItem());
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    bool open(const QByteArray &qml)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl());
        return open(component);
    }
};

class TestRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_tree.activate();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        m_out = KitTestSupport::renderDir();
    }
    void cleanupTestCase() { Theme::shared().pinAppearance(std::nullopt); }

    void gallery_data()
    {
        KitTestSupport::addAppearanceRows();
        QTest::newRow("highContrastLight") << Theme::Appearance::highContrastLight << QStringLiteral("hc-light");
        QTest::newRow("highContrastDark") << Theme::Appearance::highContrastDark << QStringLiteral("hc-dark");
    }

    void gallery()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        Theme::shared().pinAppearance(appearance);
        KitTestSupport::WarningCollector warnings;

        Page page;
        QQmlComponent component(&page.engine, QUrl::fromLocalFile(
            QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("tests/ui-kit/render/Gallery.qml"))));
        QVERIFY2(page.open(component), qPrintable(page.error));
        QQuickItem *item = page.item;
        QQuickWindow &window = page.window;

        // Keyboard use with focus on one button shows its ring.
        if (auto *focused = item->findChild<QQuickItem *>(QStringLiteral("focusedButton"))) {
            focused->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(&window, Qt::Key_A);
        }
        QTest::qWait(450); // let the accordion and switch animations settle

        const QImage image = window.grabWindow();
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), window.size() * window.devicePixelRatio());
        const QString file = QDir(m_out).filePath(QStringLiteral("kit-%1.png").arg(name));
        QVERIFY(image.save(file));

        // Not one flat colour.
        const QRgb corner = image.pixel(2, 2);
        int differing = 0;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                differing += image.pixel(x, y) != corner;
        QVERIFY(differing > 1000);
        QCOMPARE(QColor(corner), Theme::resolve(Theme::Name::paper, appearance));

        const QStringList broken = LayoutChecks::problems(item);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
        // The deliberate unknown names do show the placeholder.
        const auto expected = item->findChildren<QQuickItem *>(QStringLiteral("expectedPlaceholder"));
        QVERIFY(!expected.isEmpty());
        for (const QQuickItem *symbol : expected)
            QVERIFY(symbol->property("isPlaceholder").toBool());

        // Hover states, one control at a time, cut out with some room around.
        for (const char *objectName : {"hoverProminent", "hoverSecondary", "hoverAccordion", "hoverMail", "hoverPower"}) {
            auto *target = item->findChild<QQuickItem *>(QString::fromLatin1(objectName));
            QVERIFY2(target, objectName);
            const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
            QTest::mouseMove(&window, centre.toPoint());
            QTest::qWait(350);
            const QRectF area = target->mapRectToScene(QRectF(0, 0, target->width(), target->height())).adjusted(-16, -16, 16, 16);
            const qreal dpr = window.devicePixelRatio();
            const QImage hovered = window.grabWindow().copy(QRectF(area.topLeft() * dpr, area.size() * dpr).toRect());
            QVERIFY(hovered.save(QDir(m_out).filePath(QStringLiteral("hover-%1-%2.png").arg(name, QLatin1String(objectName)))));
        }
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // The checks above would see a broken page: each fault is reported once,
    // and a binding loop is caught as a warning.
    void checksSeeABrokenPage()
    {
        KitTestSupport::WarningCollector warnings;
        Page page;
        QVERIFY2(page.open(QByteArray(R"(
import QtQuick
import Quorvel.Kit
Rectangle {
    width: 400; height: 300
    KitText { width: 40; text: "Papierkorb leeren" }
    SymbolIcon { y: 30; name: "gibt.es.nicht" }
    CardSection {
        y: 80; width: 300
        CardRow { SecondaryButton { x: 320; text: "Draußen" } }
    }
    Item { id: a; width: b.width + 1 }
    Item { id: b; width: a.width + 1 }
}
)")), qPrintable(page.error));
        QQuickItem *item = page.item;
        QQuickWindow &window = page.window;

        const QStringList broken = LayoutChecks::problems(item);
        const auto count = [&broken](const char *what) {
            return broken.filter(QString::fromUtf8(what)).size();
        };
        QCOMPARE(count("\"Papierkorb leeren\" is cut off"), 1);
        QCOMPARE(count("\"gibt.es.nicht\" fell back to the placeholder"), 1);
        QCOMPARE(count("\"Draußen\" lies outside its card row"), 1);
        QVERIFY(count("lies outside its card row") >= 2); // the button and its label
        QVERIFY(warnings.messages().join(QLatin1Char(' ')).contains(QLatin1String("Binding loop")));
    }

    // A label painted with its button's or badge's face looks as the label
    // item draws it: the ink in the same place, a cut or shrunk label too,
    // and a pressed button draws its label over the press, as the plain one:
    // pixel for pixel, in every scheme and density (the label item takes
    // over while pressed, and must not jump).
    void paintedLabelsDrawAsTheirTexts_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<Density>("density");
        for (const auto &[name, appearance] : {std::pair("light", Theme::Appearance::light),
                                               std::pair("dark", Theme::Appearance::dark),
                                               std::pair("hc-dark", Theme::Appearance::highContrastDark)}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, regular").arg(QLatin1String(name)))) << appearance << Density::regular;
            QTest::newRow(qPrintable(QStringLiteral("%1, compact").arg(QLatin1String(name)))) << appearance << Density::compact;
        }
    }
    void paintedLabelsDrawAsTheirTexts()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(Density, density);
        Theme::shared().pinAppearance(appearance);
        KitEnvironment::shared().setDensity(density);
        auto regular = qScopeGuard([] { KitEnvironment::shared().setDensity(Density::regular); });
        KitTestSupport::WarningCollector warnings;
        Page page;
        QVERIFY2(page.open(QByteArray(R"(
import QtQuick
import Quorvel.Kit
Rectangle {
    width: 420; height: 300
    color: Theme.paper
    Repeater {
        model: [false, true]
        Column {
            required property bool modelData
            x: modelData ? 220 : 10
            y: 10
            spacing: 14
            SecondaryButton { objectName: "secondary" + modelData; paintsLabel: modelData; size: "compact"; fixedWidth: 161; text: "Überspringen" }
            ProminentButton { objectName: "prominent" + modelData; paintsLabel: modelData; size: "compact"; fixedWidth: 161; text: "Installieren" }
            ProminentButton { objectName: "danger" + modelData; paintsLabel: modelData; tone: "danger"; text: "Endgültig löschen" }
            Badge { objectName: "badge" + modelData; paintsLabel: modelData; text: "Update verfügbar"; foreground: Theme.accent; background: Theme.accentTint }
            Badge { objectName: "fixed" + modelData; paintsLabel: modelData; fixedWidth: 161; text: "Sparkle" }
            Badge { objectName: "shrunk" + modelData; paintsLabel: modelData; fixedWidth: 110; text: "Über Quorvel – ohne Signaturprüfung" }
        }
    }
}
)")), qPrintable(page.error));
        QQuickItem *item = page.item;
        QQuickWindow &window = page.window;

        // Through the item tree: the repeater's columns are not its children.
        std::function<QQuickItem *(QQuickItem *, const QString &)> below = [&below](QQuickItem *at, const QString &name) -> QQuickItem * {
            if (at->objectName() == name)
                return at;
            for (QQuickItem *child : at->childItems())
                if (QQuickItem *found = below(child, name))
                    return found;
            return nullptr;
        };
        const auto find = [&](const QString &name) { return below(item, name); };
        // Where the item draws something other than its face's fill: the
        // label, a bounding box in the item's pixels.
        const auto ink = [](const QImage &image, const QRect &area) {
            const QRgb fill = image.pixel(area.left() + 3, area.center().y());
            QRect box;
            for (int y = area.top() + 3; y <= area.bottom() - 3; ++y)
                for (int x = area.left() + 6; x <= area.right() - 6; ++x) {
                    const QColor c = QColor::fromRgb(image.pixel(x, y));
                    const QColor f = QColor::fromRgb(fill);
                    if (std::abs(c.red() - f.red()) + std::abs(c.green() - f.green()) + std::abs(c.blue() - f.blue()) > 90)
                        box |= QRect(x - area.left(), y - area.top(), 1, 1);
                }
            return box;
        };
        const auto shownRect = [](const QRect &r) {
            return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        const auto compare = [&](const QImage &image, const QString &name) {
            QQuickItem *plain = find(name + QStringLiteral("false"));
            QQuickItem *painted = find(name + QStringLiteral("true"));
            QVERIFY(plain && painted);
            const qreal dpr = window.devicePixelRatio();
            const auto area = [dpr](QQuickItem *i) {
                const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
                return QRectF(r.topLeft() * dpr, r.size() * dpr).toRect();
            };
            QCOMPARE(area(painted).size(), area(plain).size());
            const QRect drawn = ink(image, area(plain));
            const QRect paintedInk = ink(image, area(painted));
            QVERIFY2(drawn.width() > 10 * dpr && drawn.height() > 5 * dpr, qPrintable(name));
            for (const auto &[a, b] : {std::pair(drawn.left(), paintedInk.left()), std::pair(drawn.right(), paintedInk.right()),
                                       std::pair(drawn.top(), paintedInk.top()), std::pair(drawn.bottom(), paintedInk.bottom())})
                QVERIFY2(a == b, qPrintable(QStringLiteral("%1: label drawn at %2, painted at %3")
                                                              .arg(name, shownRect(drawn), shownRect(paintedInk))));
        };

        // Painted, no label item is drawn: the face holds the text.
        for (const QString name : {"secondary", "prominent", "danger", "badge", "fixed", "shrunk"}) {
            QQuickItem *painted = find(name + QStringLiteral("true"));
            QVERIFY(painted);
            QList<QQuickItem *> all;
            std::function<void(QQuickItem *)> collect = [&](QQuickItem *at) { for (QQuickItem *c : at->childItems()) { all << c; collect(c); } };
            collect(painted);
            QVERIFY(std::none_of(all.cbegin(), all.cend(), [](QQuickItem *i) { return i->inherits("QQuickText") && i->isVisible(); }));
            QVERIFY(std::any_of(all.cbegin(), all.cend(), [](QQuickItem *i) { return LayoutChecks::paintsText(i); }));
        }
        const QImage image = window.grabWindow();
        for (const QString name : {"secondary", "prominent", "danger", "badge", "fixed", "shrunk"})
            compare(image, name);
        // The long label shrank and was cut at the end, as the text item's.
        QQuickItem *shape = nullptr;
        for (QQuickItem *i : find(QStringLiteral("shrunktrue"))->childItems())
            shape = LayoutChecks::paintsText(i) ? i : shape;
        QVERIFY(shape);
        const QFont given = shape->property("font").value<QFont>();
        const auto [font, shown] = Squircle::fittedLabel(shape->property("text").toString(), given, 110 - 22, 9);
        QVERIFY(given.pixelSize() > 9);
        QCOMPARE(font.pixelSize(), 9);
        QVERIFY(shown.endsWith(QChar(0x2026)) && shown.startsWith(QStringLiteral("Über")));

        // Pressed: the label item draws over the darkened face, in both.
        for (const char *name : {"prominentfalse", "prominenttrue"}) {
            QQuickItem *button = find(QString::fromLatin1(name));
            QTest::mousePress(&window, Qt::LeftButton, {}, button->mapToScene(QPointF(20, 10)).toPoint());
            QTRY_VERIFY(button->property("pressed").toBool());
        }
        QTRY_VERIFY(find(QStringLiteral("prominenttrue"))->property("contentItem").value<QQuickItem *>()->isVisible());
        compare(window.grabWindow(), QStringLiteral("prominent"));
        for (const char *name : {"prominentfalse", "prominenttrue"}) {
            QQuickItem *button = find(QString::fromLatin1(name));
            QTest::mouseRelease(&window, Qt::LeftButton, {}, button->mapToScene(QPointF(20, 10)).toPoint());
        }
        QVERIFY2(LayoutChecks::problems(item).isEmpty(), qPrintable(LayoutChecks::problems(item).join(QLatin1Char('\n'))));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // A press darkens a prominent button's face as much in every scheme: the
    // fill under the pointer, pressed, against the idle one.
    void pressesShowOnProminentButtons_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::newRow("light") << Theme::Appearance::light;
        QTest::newRow("dark") << Theme::Appearance::dark;
        QTest::newRow("hc-light") << Theme::Appearance::highContrastLight;
        QTest::newRow("hc-dark") << Theme::Appearance::highContrastDark;
    }
    void pressesShowOnProminentButtons()
    {
        QFETCH(Theme::Appearance, appearance);
        Theme::shared().pinAppearance(appearance);
        Page page;
        QVERIFY2(page.open(QByteArray(R"(
import QtQuick
import Quorvel.Kit
Rectangle {
    width: 240; height: 120
    color: Theme.paper
    Column {
        x: 10; y: 10; spacing: 14
        ProminentButton { objectName: "accent"; text: "Installieren" }
        ProminentButton { objectName: "danger"; tone: "danger"; text: "Endgültig löschen" }
    }
}
)")), qPrintable(page.error));
        QQuickWindow &window = page.window;
        const qreal dpr = window.devicePixelRatio();
        for (const char *name : {"accent", "danger"}) {
            auto *button = page.item->findChild<QQuickItem *>(QLatin1String(name));
            QVERIFY(button);
            // Left of the label, clear of the ring and the rounded corners.
            const QPointF at = button->mapToScene(QPointF(6, button->height() / 2));
            const auto fill = [&] { return QColor::fromRgb(window.grabWindow().pixel((at * dpr).toPoint())); };
            QTest::mouseMove(&window, QPoint(230, 110));
            QTRY_VERIFY(!button->property("hovered").toBool());
            const QColor idle = fill();
            QTest::mousePress(&window, Qt::LeftButton, {}, at.toPoint());
            QTRY_VERIFY(button->property("pressed").toBool());
            const QColor pressed = fill();
            QTest::mouseRelease(&window, Qt::LeftButton, {}, at.toPoint());
            // (The other schemes darken by 9 to 12 of 255.)
            QVERIFY2(idle.lightness() - pressed.lightness() >= 8,
                     qPrintable(QStringLiteral("%1: idle %2, pressed %3").arg(QLatin1String(name), idle.name(), pressed.name())));
        }
    }

    void menuBarIcon()
    {
        for (bool searching : {false, true}) {
            const QImage img = MenuBarIcon::image(searching, 4);
            QVERIFY(img.save(QDir(m_out).filePath(
                QStringLiteral("menubar-%1.png").arg(searching ? QStringLiteral("searching") : QStringLiteral("idle")))));
            QCOMPARE(img.height(), 64);
        }
    }

private:
    MacTree m_tree;
    QString m_out;
};

} // namespace

QTEST_MAIN(TestRender)
#include "tst_render.moc"
