// The updates screen as a user meets it on every visit after the first: made
// while the center already holds the results of the dashboard's check. Each
// visit is a new UpdatesView in a real window; the drawn rows of the by-name
// card and of the cards by kind must stand apart inside their card, inside
// the window, with their buttons taking clicks, and the kind filter must
// read the chosen entry. Leaves render/updates-revisit-<n>.png.
#include "tst_updates_fixture.h"

#include "AppLauncher.h"
#include "DialogRequest.h"
#include "InAppUpdateTrigger.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "RunningApps.h"
#include "Theme.h"
#include "UpdatesViewModel.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace tst_updates_revisit {

using updates_fixture::Fixture;

QList<QQuickItem *> named(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name && LayoutChecks::isShown(child))
            out << child;
        out << named(child, name);
    }
    return out;
}

// Shown items of a QML type (by its name) below root.
QList<QQuickItem *> ofType(QQuickItem *root, const char *type)
{
    QList<QQuickItem *> out;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QString::fromLatin1(child->metaObject()->className()).startsWith(QLatin1String(type))
            && LayoutChecks::isShown(child))
            out << child;
        out << ofType(child, type);
    }
    return out;
}

QQuickItem *first(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> all = named(root, name);
    return all.isEmpty() ? nullptr : all.first();
}

// The texts drawn inside an item, in tree order.
QStringList drawnTexts(QQuickItem *root)
{
    QStringList out;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (!LayoutChecks::isShown(child) || LayoutChecks::isSymbol(child))
            continue;
        if ((LayoutChecks::isText(child) || LayoutChecks::paintsText(child) || child->inherits("QQuickTextInput"))
            && !child->property("text").toString().isEmpty())
            out << child->property("text").toString();
        out << drawnTexts(child);
    }
    return out;
}

// One visit: a new screen in a real window, shown and drawn.
struct Visit
{
    QQuickWindow window;
    std::unique_ptr<QObject> made;
    QQuickItem *view = nullptr;

    bool open(QQmlEngine &engine, int width, int height)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Updates\nUpdatesView {}\n", QUrl());
        window.resize(width, height);
        made.reset(component.create());
        if (!made) {
            qWarning() << component.errorString();
            return false;
        }
        view = qobject_cast<QQuickItem *>(made.get());
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(width, height));
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        // A frame drawn after the first polish, so positioners have placed their children.
        window.grabWindow();
        return true;
    }
    UpdatesViewModel *model() const { return view->property("model").value<UpdatesViewModel *>(); }
};

class TestUpdatesRevisit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        Theme::shared().pinAppearance(Theme::Appearance::light);
        KitEnvironment::shared().setReduceMotion(true);
    }
    void cleanupTestCase()
    {
        Theme::shared().pinAppearance(std::nullopt);
        UpdatesViewModel::setEnvironmentForNewModels(std::nullopt);
    }

    // The rows of every card drawn one below the other, inside their card
    // and the window, the filter reading its entry; checked on the first
    // visit after the check and on the one after that, in both arrangements.
    void rowsStandApartOnEveryVisit_data()
    {
        QTest::addColumn<QString>("arrangement");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("filterText");
        QTest::newRow("by name") << "byName" << "all" << 5 << "Alle Arten (5)";
        QTest::newRow("by kind") << "byKind" << "all" << 5 << "Alle Arten (5)";
        QTest::newRow("by name, one kind") << "byName" << "install" << 2 << "Direkt installieren (2)";
        QTest::newRow("by kind, one kind") << "byKind" << "inApp" << 1 << "In der App (1)";
    }
    void rowsStandApartOnEveryVisit()
    {
        QFETCH(QString, arrangement);
        QFETCH(QString, filter);
        QFETCH(int, rows);
        QFETCH(QString, filterText);

        Fixture f;
        f.rig.defaults->setValue(QStringLiteral("updatesArrangement"), arrangement);
        f.rig.defaults->setValue(QStringLiteral("updatesKindFilter"), filter);
        QVERIFY(f.checkAsTheDashboardDoes());
        f.setEnvironment();
        auto reset = qScopeGuard([] { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); });

        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        const int width = 1120;
        const int height = 1900;
        // Row kind, how many, the parts each must draw inside itself.
        const QList<std::tuple<QString, int, QStringList>> kinds{
            {QStringLiteral("availableRow"), rows, {"rowName", "mainSlot", "secondSlot"}},
            {QStringLiteral("recentRow"), 1, {"rowName", "dismissButton"}},
            // skipped, self-updating, unconfirmed, up to date, unknown
            {QStringLiteral("compactRow"), 5, {"rowName", "statusPill"}},
        };
        for (int visit = 1; visit <= 2; ++visit) {
            Visit v;
            QVERIFY(v.open(engine, width, height));
            const QRectF windowRect(0, 0, width, height);
            const QString where = QStringLiteral("visit %1: ").arg(visit);
            // Saved first, to be looked at when a check below fails.
            const QImage image = v.window.grabWindow();
            QVERIFY(image.save(QDir(KitTestSupport::renderDir())
                                   .filePath(QStringLiteral("updates-revisit-%1-%2-%3.png")
                                                 .arg(arrangement, filter).arg(visit))));

            for (const auto &[kind, expected, parts] : kinds) {
                const QList<QQuickItem *> drawn = named(v.view, kind);
                QVERIFY2(drawn.size() == expected,
                         qPrintable(where + QStringLiteral("%1 %2 drawn, %3 expected").arg(drawn.size()).arg(kind).arg(expected)));
                QRectF previous;
                for (QQuickItem *row : drawn) {
                    const QRectF r = LayoutChecks::sceneRect(row);
                    const QString what = where + kind + QLatin1Char(' ') + drawnTexts(row).value(0);
                    QVERIFY2(r.height() >= 46 && r.width() > width / 2,
                             qPrintable(what + QStringLiteral(" is %1×%2").arg(r.width()).arg(r.height())));
                    QVERIFY2(LayoutChecks::inside(r, windowRect), qPrintable(what + " outside the window"));
                    // The row's part of its card, named after the card.
                    QQuickItem *card = row->parentItem();
                    while (card && !card->property("isCardPiece").toBool())
                        card = card->parentItem();
                    QVERIFY2(card, qPrintable(what + " in no card"));
                    const QRectF c = LayoutChecks::sceneRect(card);
                    QVERIFY2(LayoutChecks::inside(r, c), qPrintable(what + QStringLiteral(" outside its card %1").arg(card->objectName())));
                    // Below the one before: rows of one card, and cards, follow each other down the page.
                    if (!previous.isNull())
                        QVERIFY2(r.top() >= previous.bottom() - LayoutChecks::kTolerance,
                                 qPrintable(what + QStringLiteral(" at y %1 over the row before (%2 to %3)").arg(r.top()).arg(previous.top()).arg(previous.bottom())));
                    previous = r;
                    for (const QString &part : parts) {
                        QQuickItem *item = first(row, part);
                        QVERIFY2(item, qPrintable(what + QLatin1Char(' ') + part));
                        const QRectF p = LayoutChecks::sceneRect(item);
                        QVERIFY2(p.left() >= 0 && p.width() > 0 && LayoutChecks::inside(p, r),
                                 qPrintable(what + QStringLiteral(": %1 at x %2, %3 wide").arg(part).arg(p.left()).arg(p.width())));
                    }
                }
            }
            // The available rows lie below the section's header.
            const QRectF header = LayoutChecks::sceneRect(first(v.view, QStringLiteral("availableHeader")));
            for (QQuickItem *row : named(v.view, QStringLiteral("availableRow")))
                QVERIFY2(LayoutChecks::sceneRect(row).top() >= header.bottom(), qPrintable(where + "row over the section header"));

            // The filter reads the chosen entry, not its hidden label.
            QQuickItem *picker = first(v.view, QStringLiteral("kindFilter"));
            QVERIFY(picker);
            QCOMPARE(drawnTexts(picker), QStringList{filterText});
            QVERIFY2(LayoutChecks::inside(LayoutChecks::sceneRect(picker), windowRect), "filter outside the window");

            const QStringList found = LayoutChecks::problems(v.window.contentItem());
            QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        }
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // Each kind card tells its whole explanation beside its title, in the
    // widest and in a narrow screen.
    void kindExplanationsAreWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1120;
        QTest::newRow("narrow") << 760;
    }
    void kindExplanationsAreWhole()
    {
        QFETCH(int, width);
        Fixture f;
        f.rig.defaults->setValue(QStringLiteral("updatesArrangement"), QStringLiteral("byKind"));
        QVERIFY(f.checkAsTheDashboardDoes());
        f.setEnvironment();
        auto reset = qScopeGuard([] { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); });
        QQmlEngine engine;
        Visit v;
        QVERIFY(v.open(engine, width, 1900));
        QVERIFY(v.window.grabWindow().save(
            QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("updates-kinds-%1.png").arg(width))));
        const QList<QQuickItem *> explanations = named(v.view, QStringLiteral("kindExplanation"));
        QCOMPARE(explanations.size(), 4);
        for (QQuickItem *text : explanations) {
            const QString what = text->property("text").toString();
            QVERIFY2(!text->property("truncated").toBool(), qPrintable(what + " is cut"));
            QQuickItem *card = text->parentItem();
            while (card && !card->objectName().startsWith(QLatin1String("kindCard_")))
                card = card->parentItem();
            QVERIFY(card);
            const QRectF r = LayoutChecks::sceneRect(text);
            QVERIFY2(LayoutChecks::inside(r, LayoutChecks::sceneRect(card)), qPrintable(what + " outside its card"));
            // Beside the title, which stays whole too.
            const QList<QQuickItem *> headers = ofType(card, "SectionHeader");
            QVERIFY(!headers.isEmpty());
            QQuickItem *title = headers.first()->childItems().value(0);
            QVERIFY(title && title->inherits("QQuickText"));
            QVERIFY2(!title->property("truncated").toBool(), qPrintable(title->property("text").toString() + " is cut"));
            QVERIFY2(!LayoutChecks::sceneRect(title).intersects(r), qPrintable(what + " over the title"));
        }
    }

    // The kind filter in the kit's look: its menu lists "Alle Arten", a
    // divider and the kinds with updates, ticks the chosen one, and picks by
    // mouse and by keyboard; a filter that names no entry ticks none.
    void kindFilterPicks()
    {
        Fixture f;
        f.rig.defaults->setValue(QStringLiteral("updatesKindFilter"), QStringLiteral("appStore"));
        QVERIFY(f.checkAsTheDashboardDoes());
        f.setEnvironment();
        auto reset = qScopeGuard([] { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); });
        QQmlEngine engine;
        {
            Visit before;
            QVERIFY(before.open(engine, 1120, 1000));
        }
        Visit v;
        QVERIFY(v.open(engine, 1120, 1000));
        QQuickItem *picker = first(v.view, QStringLiteral("kindFilter"));
        QVERIFY(picker);
        QVERIFY(QString::fromLatin1(picker->metaObject()->className()).startsWith(QLatin1String("KindFilter")));
        auto *menu = picker->findChild<QObject *>(QStringLiteral("kindFilterMenu"));
        QVERIFY(menu);
        // What the open menu shows, in order: "—" for the divider, "✓ " before the ticked entry.
        auto shown = [&] {
            QStringList out;
            const int count = menu->property("count").toInt();
            for (int i = 0; i < count; ++i) {
                QQuickItem *item = nullptr;
                QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
                if (!item || !item->isVisible())
                    continue;
                if (item->objectName() == QLatin1String("kindDivider")) {
                    out << QStringLiteral("—");
                    continue;
                }
                auto *tick = item->property("indicator").value<QQuickItem *>();
                out << (tick && tick->isVisible() ? QStringLiteral("✓ ") : QString()) + item->property("text").toString();
            }
            return out;
        };
        // On a drawn frame, as a user clicks.
        auto clickIn = [&](QQuickItem *item) {
            v.window.grabWindow();
            const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(&v.window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
        };

        QCOMPARE(drawnTexts(picker), QStringList{QStringLiteral("App Store (1)")});
        clickIn(picker);
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(shown(), (QStringList{"Alle Arten (5)", "—", "Direkt installieren (2)", "✓ App Store (1)", "In der App (1)",
                                       "Download-Seite (1)"}));
        // Drawn in the window, below the button.
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, 2));
        QVERIFY(entry);
        QVERIFY(LayoutChecks::inside(LayoutChecks::sceneRect(entry), QRectF(0, 0, 1120, 1000)));
        QVERIFY(LayoutChecks::sceneRect(entry).top() >= LayoutChecks::sceneRect(picker).bottom());
        for (const auto &[appearance, name] : {std::pair{Theme::Appearance::dark, "dark"}, std::pair{Theme::Appearance::light, "light"}}) {
            Theme::shared().pinAppearance(appearance);
            QVERIFY(v.window.grabWindow().save(
                QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("updates-kindfilter-menu-%1.png").arg(QLatin1String(name)))));
        }
        clickIn(entry);
        QTRY_COMPARE(v.model()->kindFilter(), QStringLiteral("install"));
        QTRY_VERIFY(!menu->property("visible").toBool());
        QCOMPARE(drawnTexts(picker), QStringList{QStringLiteral("Direkt installieren (2)")});
        QCOMPARE(named(v.view, QStringLiteral("availableRow")).size(), 2);

        // By keyboard: the focused button opens the menu on the ticked entry,
        // the arrows move (over the divider), Return picks.
        picker->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&v.window, Qt::Key_Space);
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(shown().at(2), QStringLiteral("✓ Direkt installieren (2)"));
        QCOMPARE(menu->property("currentIndex").toInt(), 2);
        QTest::keyClick(&v.window, Qt::Key_Up);
        QTest::keyClick(&v.window, Qt::Key_Return);
        QTRY_VERIFY(!menu->property("visible").toBool());
        QCOMPARE(v.model()->kindFilter(), QStringLiteral("all"));
        QCOMPARE(drawnTexts(picker), QStringList{QStringLiteral("Alle Arten (5)")});

        // A kind whose updates are gone: no entry ticked, the hint with "Alle zeigen".
        v.model()->setKindFilter(QStringLiteral("website"));
        for (const UpdateInfo &info : f.center->available())
            if (info.app.name == QStringLiteral("Karten 10"))
                f.center->skip(info);
        QTRY_VERIFY(v.model()->filterHidesAll());
        clickIn(picker);
        QTRY_VERIFY(menu->property("opened").toBool());
        const QStringList none = shown();
        QCOMPARE(none, (QStringList{"Alle Arten (4)", "—", "Direkt installieren (2)", "App Store (1)", "In der App (1)"}));
        QTest::keyClick(&v.window, Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("visible").toBool());
        QVERIFY(first(v.view, QStringLiteral("filterHint")));
    }

    // "Überspringen" and the main button of a row take a click on the
    // second visit.
    void buttonsTakeClicksOnRevisit()
    {
        Fixture f;
        QVERIFY(f.checkAsTheDashboardDoes());
        f.setEnvironment();
        auto reset = qScopeGuard([] { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); });
        QQmlEngine engine;
        {
            Visit first;
            QVERIFY(first.open(engine, 1120, 1000));
        }
        Visit v;
        QVERIFY(v.open(engine, 1120, 1000));
        auto clickIn = [&](QQuickItem *item) {
            v.window.grabWindow();
            const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(&v.window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
        };
        auto rowOf = [&](const QString &name) -> QQuickItem * {
            for (QQuickItem *row : named(v.view, QStringLiteral("availableRow")))
                if (drawnTexts(row).contains(name))
                    return row;
            return nullptr;
        };

        QQuickItem *chat = rowOf(QStringLiteral("Chat"));
        QVERIFY(chat);
        QQuickItem *skip = first(chat, QStringLiteral("slot-skip"));
        QVERIFY(skip);
        clickIn(skip);
        QTRY_COMPARE(f.center->skippedUpdates().size(), 2);
        const QList<UpdateInfo> skipped = f.center->skippedUpdates();
        QVERIFY(std::any_of(skipped.cbegin(), skipped.cend(), [](const UpdateInfo &i) { return i.app.name == QStringLiteral("Chat"); }));

        QQuickItem *zettel = rowOf(QStringLiteral("Zettelkasten"));
        QVERIFY(zettel);
        QQuickItem *install = first(zettel, QStringLiteral("slot-action"));
        QVERIFY(install);
        QCOMPARE(install->property("text").toString(), QStringLiteral("Installieren"));
        clickIn(install);
        QTRY_COMPARE(f.rig.fakes.installCalls.size(), 1);
    }
};

} // namespace tst_updates_revisit

QTEST_MAIN(tst_updates_revisit::TestUpdatesRevisit)
#include "tst_updates_revisit.moc"
