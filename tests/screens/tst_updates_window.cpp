// The updates section in the real main window, as a user meets it after the
// dashboard's check: each window mode on a laptop (1440 × 900) and a desktop
// screen (1600 × 1000), each appearance, an update for an application named
// "Adobe Creative Cloud Cleaner Tool", versions as long as real ones and
// every group open. The two fixed sizes stay: where the rows have too little
// room beside their buttons, the buttons take a line of their own. Every
// drawn row and its buttons lie inside the window and inside their row,
// nothing lies on anything else, each name keeps room to be read, no
// version is cut and a cut text tells itself in a tooltip, from the top of
// the page to its end, a screenful at a time (the list makes the rows in sight).
// Leaves render/updates-window-<mode>-<screen>-<look>-<top|end>.png.
#include "tst_updates_fixture.h"

#include "QuickItems.h"
#include "MainWindowShown.h"
#include "Tooltip.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "DashboardModel.h"
#include "Defaults.h"
#include "Kit.h"
#include "KeyboardUse.h"
#include "LayoutModel.h"
#include "MacTree.h"
#include "MainWindowModel.h"
#include "Preferences.h"
#include "Theme.h"
#include "WindowSizing.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace tst_updates_window {

using updates_fixture::Fixture;

QList<QQuickItem *> shownNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name && LayoutChecks::isShown(child))
            out << child;
        out << shownNamed(child, name);
    }
    return out;
}

QString rectText(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace tst_updates_window

using namespace tst_updates_window;

class TestUpdatesWindow : public QObject
{
    Q_OBJECT

    LayoutModel m_layout;

    using Shown = MainWindowShown::Shown;
    static bool drawn(Shown &s) { return MainWindowShown::drawn(s); }

    static QQuickItem *screenOf(Shown &s) { return itemNamed(s.window->contentItem(), QStringLiteral("updatesView")); }

    // What a user would see broken: a row or one of its buttons outside the
    // window's width or its card, a cut text, a control off the page.
    static QStringList problems(Shown &s)
    {
        QStringList out;
        QQuickItem *content = s.window->contentItem();
        const QRectF window(0, 0, s.window->width(), s.window->height());
        QQuickItem *scroller = itemNamed(content, QStringLiteral("updatesScroller"));
        const QRectF page = scroller ? LayoutChecks::sceneRect(scroller) : window;
        const QList<std::pair<QString, QStringList>> kinds{
            {QStringLiteral("availableRow"), {"rowName", "mainSlot", "secondSlot"}},
            {QStringLiteral("recentRow"), {"rowName", "dismissButton"}},
            {QStringLiteral("compactRow"), {"rowName", "statusPill"}},
        };
        for (const auto &[kind, parts] : kinds) {
            for (QQuickItem *row : shownNamed(content, kind)) {
                const QRectF r = LayoutChecks::sceneRect(row);
                // Only what the page shows now: the rest is scrolled to.
                if (!r.intersects(page))
                    continue;
                QQuickItem *name = itemNamed(row, QStringLiteral("rowName"));
                const QString what = kind + QLatin1Char(' ') + (name ? name->property("text").toString() : QString());
                if (r.left() < page.left() - LayoutChecks::kTolerance || r.right() > page.right() + LayoutChecks::kTolerance)
                    out << what + QStringLiteral(" at ") + rectText(r) + QStringLiteral(" beyond the page ") + rectText(page);
                if (r.height() < 30)
                    out << what + QStringLiteral(" is ") + rectText(r);
                // A name keeps room to be read: its whole width or 150.
                if (name && name->width() < std::min<qreal>(name->implicitWidth(), 150) - LayoutChecks::kTolerance)
                    out << what + QStringLiteral(": the name has %1 of %2").arg(name->width()).arg(name->implicitWidth());
                // The versions and their badge stand whole beside the name.
                for (const char *version : {"installedVersion", "latestVersion", "fromVersion", "toVersion"}) {
                    QQuickItem *text = itemNamed(row, QLatin1String(version));
                    if (text && LayoutChecks::isShown(text) && text->property("truncated").toBool())
                        out << what + QStringLiteral(": ") + QLatin1String(version) + QStringLiteral(" is cut");
                }
                // A text cut for want of room tells itself whole.
                for (const char *cut : {"rowName", "dateAndMethod"}) {
                    QQuickItem *text = itemNamed(row, QLatin1String(cut));
                    if (!text || !LayoutChecks::isShown(text) || !text->property("truncated").toBool())
                        continue;
                    auto *tip = qobject_cast<TooltipAttached *>(qmlAttachedPropertiesObject<Tooltip>(text, false));
                    if (!tip || tip->text() != text->property("text").toString())
                        out << what + QStringLiteral(": ") + QLatin1String(cut) + QStringLiteral(" is cut with no tooltip");
                }
                for (const QString &part : parts) {
                    QQuickItem *item = itemNamed(row, part);
                    if (!item || !LayoutChecks::isShown(item))
                        continue;
                    const QRectF p = LayoutChecks::sceneRect(item);
                    if (p.width() <= 0 || !LayoutChecks::inside(p, r) || p.right() > window.right())
                        out << what + QLatin1Char(' ') + part + QStringLiteral(" at ") + rectText(p) + QStringLiteral(" outside its row ") + rectText(r);
                }
            }
        }
        for (QQuickItem *text : shownNamed(content, QStringLiteral("kindExplanation")))
            if (text->property("truncated").toBool())
                out << QStringLiteral("kind explanation cut: ") + text->property("text").toString();
        for (QQuickItem *filter : shownNamed(content, QStringLiteral("kindFilter")))
            if (LayoutChecks::sceneRect(filter).intersects(page) && !LayoutChecks::inside(LayoutChecks::sceneRect(filter), window))
                out << QStringLiteral("kind filter at ") + rectText(LayoutChecks::sceneRect(filter));
        out << LayoutChecks::problems(content);
        out << LayoutChecks::overlaps(content);
        return out;
    }

    void picture(Shown &s, const QString &name)
    {
        QVERIFY(drawn(s));
        const QImage image = s.window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("updates-window-%1.png").arg(name))));
    }

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        KitEnvironment::shared().setReduceMotion(true);
        DashboardModel::shared().setStartsWork(false);
    }

    void cleanup()
    {
        for (const char *key : {"windowMode", "startSection"})
            Defaults::shared().remove(QLatin1String(key));
        KitEnvironment::shared().setDensity(Density::regular);
        Theme::shared().pinAppearance(std::nullopt);
        UpdatesViewModel::setEnvironmentForNewModels(std::nullopt);
        m_layout.setListWidth(330);
        m_layout.setDetailWidth(640);
    }

    void everyRowFitsTheWindow_data()
    {
        QTest::addColumn<WindowMode>("mode");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("arrangement");
        for (const auto &[mode, modeName] : {std::pair{WindowMode::comfortable, "comfortable"},
                                             std::pair{WindowMode::compact, "compact"},
                                             std::pair{WindowMode::dynamic, "dynamic"}}) {
            for (const char *screen : {"laptop", "desktop"}) {
                for (const auto &[look, lookName] : {std::pair{Theme::Appearance::light, "light"},
                                                     std::pair{Theme::Appearance::dark, "dark"},
                                                     std::pair{Theme::Appearance::highContrastLight, "contrast-light"},
                                                     std::pair{Theme::Appearance::highContrastDark, "contrast-dark"}}) {
                    const QString name = QStringLiteral("%1-%2-%3").arg(QLatin1String(modeName), QLatin1String(screen),
                                                                        QLatin1String(lookName));
                    QTest::newRow(qPrintable(name)) << mode << QString::fromLatin1(screen) << look << name
                                                    << QStringLiteral("byName");
                }
                // The cards by kind, with their explanations beside the titles.
                const QString byKind = QStringLiteral("%1-%2-bykind").arg(QLatin1String(modeName), QLatin1String(screen));
                QTest::newRow(qPrintable(byKind)) << mode << QString::fromLatin1(screen) << Theme::Appearance::light << byKind
                                                  << QStringLiteral("byKind");
            }
        }
    }
    void everyRowFitsTheWindow()
    {
        QFETCH(WindowMode, mode);
        QFETCH(QString, screen);
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, name);
        QFETCH(QString, arrangement);
        Theme::shared().pinAppearance(appearance);
        MacTree tree;
        QVERIFY(tree.isValid());
        tree.activate();
        Fixture f;
        f.rig.defaults->setValue(QStringLiteral("updatesArrangement"), arrangement);
        QVERIFY(f.checkAsTheDashboardDoes());
        f.setEnvironment();

        KitTestSupport::WarningCollector warnings;
        auto s = MainWindowShown::show(m_layout, mode, QStringLiteral("updates"), screen);
        QVERIFY(s);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(*s), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(s->sizing->hostWindow() && !s->sizing->animation(), 60000);
        // A fixed size stays, whatever the rows would like.
        if (mode != WindowMode::dynamic)
            QCOMPARE(s->window->size(), MainWindowShown::fixedSize(mode, s->window->screen()));
        // The list makes the rows in sight: at the top, the first ones.
        QTRY_VERIFY_WITH_TIMEOUT(!shownNamed(screenOf(*s), QStringLiteral("availableRow")).isEmpty(), 60000);
        QVERIFY(drawn(*s));
        QStringList names;
        for (QQuickItem *row : shownNamed(screenOf(*s), QStringLiteral("availableRow")))
            names << itemNamed(row, QStringLiteral("rowName"))->property("text").toString();
        QVERIFY2(names.contains(QStringLiteral("Adobe Creative Cloud Cleaner Tool")), qPrintable(names.join(", ")));

        // A screenful at a time from the top to the end: every row is seen.
        QStringList found;
        picture(*s, name + QStringLiteral("-top"));
        QQuickItem *scroller = itemNamed(s->window->contentItem(), QStringLiteral("updatesScroller"));
        QVERIFY(scroller);
        for (int step = 0; step < 40; ++step) {
            const qreal end = scroller->property("contentHeight").toReal() - scroller->height();
            const qreal y = std::min(end, step * scroller->height() * 0.9);
            if (step > 0) {
                scroller->setProperty("contentY", y);
                QVERIFY(drawn(*s));
            }
            for (QQuickItem *row : shownNamed(screenOf(*s), QStringLiteral("availableRow")))
                names << itemNamed(row, QStringLiteral("rowName"))->property("text").toString();
            const QString where = step == 0 ? QStringLiteral("top: ") : QStringLiteral("at %1: ").arg(y);
            for (const QString &p : problems(*s))
                found << where + p;
            if (y >= end)
                break;
        }
        picture(*s, name + QStringLiteral("-end"));
        names.removeDuplicates();
        QCOMPARE(names.size(), 5);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }
};

QUORVEL_TWO_SCREENS_TEST_MAIN(TestUpdatesWindow)
#include "tst_updates_window.moc"
