// Renders the main window offscreen, the dashboard page and each section, in
// light and dark, into render/main-<page>-<appearance>.png for checking by
// eye, and checks that nothing on it is cut off or out of place.
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "app/LaptopScreen.h"
#include "DashboardModel.h"
#include "Defaults.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "MacTree.h"
#include "MainWindowModel.h"
#include "Sections.h"
#include "Theme.h"
#include "Tooltip.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorvel_KitPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_ScreensPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_ShellPlugin)

namespace {

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        // The pictures show the page, not the engines measuring the tree.
        DashboardModel::shared().setStartsWork(false);
    }
    void cleanupTestCase() { Theme::shared().pinAppearance(std::nullopt); }

    void pages_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("page");
        QStringList pages{QStringLiteral("dashboard")};
        for (SidebarItem item : Sections::all())
            pages << Sections::rawValue(item);
        for (const QString &page : pages) {
            QTest::newRow(qPrintable(page + QStringLiteral("-light"))) << Theme::Appearance::light << page;
            QTest::newRow(qPrintable(page + QStringLiteral("-dark"))) << Theme::Appearance::dark << page;
        }
    }

    void pages()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, page);
        Theme::shared().pinAppearance(appearance);
        Defaults::shared().setValue(QStringLiteral("startSection"), page);
        KitTestSupport::WarningCollector warnings;

        QQmlEngine engine;
        LayoutModel layout;
        QString error;
        QScopedPointer<QObject> made(createMainWindow(engine, layout, error));
        QVERIFY2(made, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        QVERIFY(window);
        auto *model = window->property("model").value<MainWindowModel *>();
        QVERIFY(model);
        QCOMPARE(model->dashboardShown(), page == QLatin1String("dashboard"));
        if (page != QLatin1String("dashboard"))
            QCOMPARE(model->selectionName(), page);

        window->resize(1240, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(400); // hover and fade animations settle

        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        const QString name = page + (appearance == Theme::Appearance::dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("main-%1.png").arg(name))));

        // The page colour of the appearance at a corner of the content.
        const QColor corner = image.pixelColor(image.width() - 4, image.height() - 4);
        QVERIFY2(Theme::shared().isDark() ? corner.lightness() < 100 : corner.lightness() > 150,
                 qPrintable(corner.name()));

        const QStringList found = LayoutChecks::problems(window->contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        const QStringList overlaps = overlapping(window->contentItem(), page);
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QLatin1Char('\n'))));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
        Defaults::shared().remove(QStringLiteral("startSection"));
    }

    // The window's own controls explain themselves, the shortcut with the
    // key pressed on this system.
    void tooltips()
    {
        Defaults::shared().setValue(QStringLiteral("startSection"), QStringLiteral("cleanup"));
        QQmlEngine engine;
        LayoutModel layout;
        QString error;
        QScopedPointer<QObject> made(createMainWindow(engine, layout, error));
        QVERIFY2(made, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        QVERIFY(window);
        QStringList texts;
        // Attached objects are children of the items they attach to.
        for (TooltipAttached *tip : window->findChildren<TooltipAttached *>())
            texts << tip->text();
        for (const QString &expected : {QStringLiteral("Übersicht mit allen drei Bereichen"),
                                        QStringLiteral("Über Quorvel – Version und Anbieter"),
                                        QStringLiteral("Einstellungen (Ctrl+,)")})
            QVERIFY2(texts.contains(expected), qPrintable(texts.join(QLatin1String(" | "))));
        Defaults::shared().remove(QStringLiteral("startSection"));
    }

    void trayPanel_data() { KitTestSupport::addAppearanceRows(); }
    void trayPanel()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        Theme::shared().pinAppearance(appearance);
        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/TrayPanel.qml")));
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *panel = qobject_cast<QQuickWindow *>(made.data());
        QVERIFY(panel);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QTest::qWait(200);
        const QImage image = panel->grabWindow();
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("tray-panel-%1.png").arg(name))));
        const QStringList found = LayoutChecks::problems(panel->contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

private:
    // The shell's main window on an engine of its own, as the app makes it.
    static QObject *createMainWindow(QQmlEngine &engine, LayoutModel &layout, QString &error)
    {
        engine.rootContext()->setContextProperty(QStringLiteral("appLayout"), &layout);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/MainWindow.qml")));
        QObject *made = component.create();
        error = component.errorString();
        return made;
    }

    // Siblings a user reads as separate (tiles, sidebar rows, header parts)
    // must not lie on each other.
    static QStringList overlapping(QQuickItem *root, const QString &page)
    {
        QStringList out;
        QList<QQuickItem *> groups;
        for (const char *name : {"sidebar", "dashboardHeader"})
            if (auto *item = root->findChild<QQuickItem *>(QLatin1String(name)))
                groups << item;
        for (QQuickItem *tileValue : root->findChildren<QQuickItem *>(QStringLiteral("tileValue")))
            groups << tileValue->parentItem();
        for (QQuickItem *group : groups) {
            QList<QQuickItem *> shown;
            std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
                for (QQuickItem *child : item->childItems()) {
                    if (!LayoutChecks::isShown(child) || child->width() <= 0 || child->height() <= 0)
                        continue;
                    if (child->inherits("QQuickColumn") || child->inherits("QQuickRow") || child->inherits("QQuickRepeater")
                        || child->inherits("QQuickLoader"))
                        collect(child);
                    else
                        shown << child;
                }
            };
            collect(group);
            for (qsizetype i = 0; i < shown.size(); ++i)
                for (qsizetype j = i + 1; j < shown.size(); ++j) {
                    const QRectF a = LayoutChecks::sceneRect(shown[i]).adjusted(0.5, 0.5, -0.5, -0.5);
                    const QRectF b = LayoutChecks::sceneRect(shown[j]).adjusted(0.5, 0.5, -0.5, -0.5);
                    if (a.intersects(b) && shown[i]->parentItem() == shown[j]->parentItem()
                        && !shown[i]->inherits("QQuickMouseArea") && !shown[j]->inherits("QQuickMouseArea")
                        && shown[i]->z() == shown[j]->z())
                        out << QStringLiteral("%1: %2 overlaps %3").arg(page, LayoutChecks::describe(shown[i]),
                                                                        LayoutChecks::describe(shown[j]));
                }
        }
        return out;
    }

    MacTree m_tree;
};

} // namespace

QUORVEL_LAPTOP_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
