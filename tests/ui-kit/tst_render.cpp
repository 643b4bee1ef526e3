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
#include "Theme.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>


namespace {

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

        QQmlEngine engine;
        QQmlComponent component(&engine, QUrl::fromLocalFile(
            QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("tests/ui-kit/render/Gallery.qml"))));
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(root.data());
        QVERIFY(item);

        QQuickWindow window;
        window.resize(int(item->width()), int(item->height()));
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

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
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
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
)",
                          QUrl());
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(root.data());
        QQuickWindow window;
        window.resize(400, 300);
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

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
