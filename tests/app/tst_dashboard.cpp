// The dashboard on the demo Mac with the real engines: coming into view it
// lists the applications and estimates the cleanup, and the tiles show what
// they found. Also checks what the demo Mac holds. Leaves
// render/dashboard-demo-<appearance>.png to be looked at.
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "app/LaptopScreen.h"
#include "AppLibrary.h"
#include "DashboardModel.h"
#include "DemoMac.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "Paths.h"
#include "Theme.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorvel_KitPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_ScreensPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_ShellPlugin)

class TestDashboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QVERIFY(m_dir.isValid());
        QString why;
        const auto layout = DemoMac::write(m_dir.filePath(QStringLiteral("demo")), &why);
        QVERIFY2(layout, qPrintable(why));
        m_layout = *layout;
        Paths::setSystemRoot(m_layout.root);
        Paths::setHome(m_layout.home);
        QuorvelLook::apply();
        KeyboardUse::shared().start();
    }

    void demoHolds()
    {
        QVERIFY(QFileInfo::exists(m_layout.root + QStringLiteral("/Applications/Firefox.app/Contents/Info.plist")));
        QVERIFY(QFileInfo(m_layout.home + QStringLiteral("/.Trash")).isDir());
        QVERIFY(QFileInfo(m_layout.home + QStringLiteral("/Library/Developer/Xcode/DerivedData")).isDir());
        QVERIFY(!QDir(m_layout.root + QStringLiteral("/private/var/db/receipts")).isEmpty());
        int projectFiles = 0;
        QDirIterator it(m_layout.home + QStringLiteral("/Projects"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            if (f.fileName().contains(QLatin1String("toml")) || f.fileName() == QLatin1String("package.json"))
                continue;
            QVERIFY2(f.size() >= 8 * 1024, qPrintable(f.filePath()));
            ++projectFiles;
        }
        QVERIFY(projectFiles > 50);
        // A second write into the same place is refused, nothing changed.
        QString why;
        QVERIFY(!DemoMac::write(m_dir.filePath(QStringLiteral("demo")), &why));
        QVERIFY(why.contains(QLatin1String("exists")));
    }

    void savingsSpanSixMonths()
    {
        const QDateTime now(QDate(2026, 12, 17), QTime(8, 0), Qt::UTC);
        const QList<DemoMac::Saving> list = DemoMac::savings(now);
        QSet<int> months;
        for (qsizetype i = 0; i < list.size(); ++i) {
            QVERIFY(list[i].date <= now);
            QVERIFY(list[i].bytes > 0);
            if (i > 0)
                QVERIFY(list[i - 1].date <= list[i].date);
            months.insert(list[i].date.date().year() * 12 + list[i].date.date().month());
        }
        QVERIFY(months.size() >= 6);
    }

    void tilesFollowTheEngines_data() { KitTestSupport::addAppearanceRows(); }
    void tilesFollowTheEngines()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        Theme::shared().pinAppearance(appearance);

        AppLibrary library;
        DashboardModel::shared().setLibrary(&library);
        QQmlEngine engine;
        LayoutModel layout;
        engine.rootContext()->setContextProperty(QStringLiteral("appLayout"), &layout);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/MainWindow.qml")));
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        auto tile = [](const QString &section) {
            for (const QVariant &v : DashboardModel::shared().tiles())
                if (v.toMap().value(QStringLiteral("section")).toString() == section)
                    return v.toMap();
            return QVariantMap();
        };
        QTRY_VERIFY_WITH_TIMEOUT(library.hasScanned(), 60000);
        QCOMPARE(tile(QStringLiteral("uninstall")).value(QStringLiteral("value")).toString(),
                 QString::number(library.installedCount()));
        QVERIFY(library.installedCount() >= 8);
        QTRY_VERIFY_WITH_TIMEOUT(tile(QStringLiteral("cleanup")).value(QStringLiteral("value")) != QStringLiteral("…"), 60000);
        QCOMPARE(tile(QStringLiteral("cleanup")).value(QStringLiteral("caption")).toString(), QStringLiteral("sicher bereinigen"));
        QTest::qWait(400);

        const QImage image = window->grabWindow();
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("dashboard-demo-%1.png").arg(name))));
        const QStringList found = LayoutChecks::problems(window->contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        made.reset();
        DashboardModel::shared().setLibrary(nullptr);
    }

private:
    QTemporaryDir m_dir;
    DemoMac::Layout m_layout;
};

QUORVEL_LAPTOP_TEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
