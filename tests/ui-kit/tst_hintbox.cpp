// Hint boxes on a real window drawn by the software scene graph, as the app
// draws: a box that changes its size after it was first drawn (a pane that
// widens once its list is known, a text that grows) keeps its whole fill in
// place, in every appearance, and nothing of it lands elsewhere in the window.
// Leaves render/hintbox-<change>-<appearance>.png to be looked at.
#include "ui-kit/KitTestSupport.h"
#include "KitPlugin.h"
#include "Kit.h"
#include "MacTree.h"
#include "Theme.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_hintbox {

// The box stays where it is while it changes, so that nothing but its own
// paint node is touched.
const char *const scene = R"(
import QtQuick
import Quorvel.Kit
Rectangle {
    width: 700
    height: 560
    color: Theme.paper
    property string change
    property bool after: false
    HintBox {
        objectName: "box"
        x: 10
        y: 60
        width: change === "wider" ? (after ? 566 : 280)
             : change === "narrower" ? (after ? 280 : 566)
             : 280
        tone: "hint"
        text: change === "taller" && after
              ? "Ohne Festplattenvollzugriff übersieht Quorvel manche Dateien, etwa die Zwischenspeicher von Mail, "
                + "Safari und Nachrichten, den Papierkorb und weitere geschützte Orte. Quorvel steht bereits in der "
                + "Liste – dort nur den Schalter einschalten. Die Berechtigung lässt sich jederzeit wieder entziehen, "
                + "und ohne sie bleibt alles andere, wie es ist; nur diese Orte fehlen dann beim Prüfen. Wer sie "
                + "später erteilt, findet beim nächsten Prüfen auch das, was bisher verborgen blieb."
              : "Ohne Festplattenvollzugriff übersieht Quorvel manche Dateien."
        SecondaryButton { text: "Festplattenvollzugriff öffnen" }
    }
}
)";

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
        && std::abs(a.blue() - b.blue()) <= 3;
}

class TestHintBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        QuorvelLook::apply();
    }
    void cleanupTestCase() { Theme::shared().pinAppearance(std::nullopt); }

    void fillCoversTheBoxAfterAChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<Theme::Appearance>("appearance");
        const QList<QPair<Theme::Appearance, QString>> looks{{Theme::Appearance::light, "light"},
                                                             {Theme::Appearance::dark, "dark"},
                                                             {Theme::Appearance::highContrastDark, "hc-dark"}};
        for (const QString change : {"wider", "narrower", "taller"}) {
            for (const auto &[look, name] : looks)
                QTest::newRow(qPrintable(change + QLatin1Char('-') + name)) << change << look;
        }
    }

    void fillCoversTheBoxAfterAChange()
    {
        QFETCH(QString, change);
        QFETCH(Theme::Appearance, appearance);
        Theme::shared().pinAppearance(appearance);
        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(scene, QUrl());
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *root = qobject_cast<QQuickItem *>(made.data());
        root->setProperty("change", change);
        QQuickWindow window;
        window.resize(int(root->width()), int(root->height()));
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        // Drawn once as it first comes, then changed.
        window.grabWindow();
        auto *box = root->findChild<QQuickItem *>(QStringLiteral("box"));
        QVERIFY(box);
        const QSizeF before = box->size();
        root->setProperty("after", true);
        QTRY_VERIFY(box->size() != before && box->height() == box->implicitHeight());
        // Taller than a card: drawn in pieces down the box too.
        if (change == QLatin1String("taller"))
            QVERIFY(box->height() > 320);
        const QImage image = window.grabWindow();
        QVERIFY(image.save(QDir(KitTestSupport::renderDir())
                               .filePath(QStringLiteral("hintbox-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())))));

        const QColor fill = Theme::resolve(Theme::Name::hintTint, appearance);
        const QColor paper = Theme::resolve(Theme::Name::paper, appearance);
        const QRectF r = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
        // Where neither the message nor the button lies: the edges' middles
        // and the far corner regions.
        const QList<QPointF> inside{{r.left() + 5, r.center().y()},     {r.right() - 5, r.top() + 8},
                                    {r.center().x(), r.bottom() - 3},   {r.right() - 5, r.center().y()},
                                    {r.left() + 12, r.bottom() - 4},    {r.center().x(), r.top() + 2}};
        for (const QPointF &p : inside) {
            const QColor got = image.pixelColor(p.toPoint() * image.devicePixelRatio());
            QVERIFY2(near(got, fill), qPrintable(QStringLiteral("at %1,%2: %3, the fill is %4")
                                                     .arg(p.x()).arg(p.y()).arg(got.name(), fill.name())));
        }
        // Above and below the box the page shows, nothing of the box.
        for (const QPointF &p : QList<QPointF>{{r.center().x(), 30}, {20, 20}, {r.center().x(), r.bottom() + 20}}) {
            const QColor got = image.pixelColor(p.toPoint() * image.devicePixelRatio());
            QVERIFY2(near(got, paper), qPrintable(QStringLiteral("at %1,%2: %3, the page is %4")
                                                      .arg(p.x()).arg(p.y()).arg(got.name(), paper.name())));
        }
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

private:
    MacTree m_tree;
};

} // namespace tst_hintbox

QUORVEL_TEST_MAIN_FUNCTION
{
    // The app's scene graph.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    tst_hintbox::TestHintBox test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hintbox.moc"
