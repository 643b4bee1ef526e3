// The updates screen as one list: with 300 applications it makes only the
// rows in sight (and a screenful either side), at both fixed sizes, at the
// top and scrolled to the end; by keyboard, Tab reaches every group's header
// and Return and Space open and close it; a row that goes after
// "Überspringen" hands the focus to the next row; only the row under the
// pointer answers it; no row holds a hidden or nameless button for
// assistive technology; Page Up and Down, Home and End and the arrows move
// through the list and the focus with it.
// Leaves render/updates-list-<size>-<top|end>.png,
// render/updates-list-group-focus.png and render/updates-list-keys-<page|end>.png.
#include "tst_updates_fixture.h"

#include "KeyboardUse.h"
#include "Kit.h"
#include "Tooltip.h"
#include "UpdatesListModel.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"

#include <QAccessible>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_updates_list {

using updates_fixture::Fixture;

QList<QQuickItem *> named(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            out << child;
        out << named(child, name);
    }
    return out;
}

QList<QQuickItem *> shown(const QList<QQuickItem *> &items)
{
    QList<QQuickItem *> out;
    for (QQuickItem *item : items)
        if (LayoutChecks::isShown(item))
            out << item;
    return out;
}

// `count` more available updates beside the fixture's, each with its page.
void addTools(Fixture &f, int count)
{
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("Werkzeug %1").arg(i, 3, 10, QLatin1Char('0'));
        const InstalledApp app = f.rig.app(name, QStringLiteral("com.example.tool%1").arg(i), QStringLiteral("1.%1").arg(i));
        UpdateInfo info = CenterRig::info(app, UpdateInfo::StatusKind::available, QStringLiteral("2.0"));
        info.homepage = QUrl(QStringLiteral("https://tools.example/%1").arg(i));
        f.rig.fakes.answers.insert(app.bundleID, info);
        f.rig.fakes.installed << app;
    }
    f.center = f.rig.make();
}

// Whether `item`'s focus ring is drawn.
bool ringShown(QQuickItem *item)
{
    for (QQuickItem *child : item->childItems())
        if ((child->property("hasFocus").isValid() && child->property("shown").toBool()) || ringShown(child))
            return true;
    return false;
}

// The screen alone in a window of the section's size.
struct Screen
{
    QQuickWindow window;
    std::unique_ptr<QObject> made;
    QQuickItem *view = nullptr;
    QQuickItem *list = nullptr;
    UpdatesViewModel *vm = nullptr;

    bool open(QQmlEngine &engine, QSize size)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Updates\nUpdatesView {}\n", QUrl());
        window.resize(size);
        made.reset(component.create());
        if (!made) {
            qWarning() << component.errorString();
            return false;
        }
        view = qobject_cast<QQuickItem *>(made.get());
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(size));
        vm = view->property("model").value<UpdatesViewModel *>();
        list = named(view, QStringLiteral("updatesScroller")).value(0);
        window.show();
        if (!vm || !list || !QTest::qWaitForWindowExposed(&window))
            return false;
        window.grabWindow();
        return true;
    }
    QQuickItem *focused() const { return window.activeFocusItem(); }
    QString focusedName() const
    {
        QAccessibleInterface *a = focused() ? QAccessible::queryAccessibleInterface(focused()) : nullptr;
        return a ? a->text(QAccessible::Name) : QString();
    }
};

} // namespace tst_updates_list

using namespace tst_updates_list;

class TestUpdatesList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QuorvelLook::apply();
        KitEnvironment::shared().setReduceMotion(true);
        KeyboardUse::shared().start();
    }
    void cleanupTestCase() { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); }

    // 300 updates listed: the rows made stay within what a screenful and the
    // margin either side hold, at the top and at the end of the list, in
    // the comfortable and the compact window's section.
    void makesOnlyTheRowsInSight_data()
    {
        QTest::addColumn<QSize>("size");
        // The fixed window sizes less the sidebar and its line.
        QTest::newRow("comfortable") << QSize(1240 - 197, 800);
        QTest::newRow("compact") << QSize(980 - 197, 620);
    }
    void makesOnlyTheRowsInSight()
    {
        QFETCH(QSize, size);
        Fixture f;
        addTools(f, 300);
        f.center->check();
        QTRY_VERIFY_WITH_TIMEOUT(!f.center->isChecking() && f.center->available().size() == 306, 60000);
        f.setEnvironment();
        auto reset = qScopeGuard([] { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); });

        KitTestSupport::WarningCollector warnings;
        QQmlEngine engine;
        Screen s;
        QVERIFY(s.open(engine, size));
        QCOMPARE(s.vm->available()->count(), 306);
        // Rows are at least 46 high: a screenful and the cache either side.
        const int bound = int((s.list->height() + 2 * s.list->property("cacheBuffer").toReal()) / 46) + 4;
        QVERIFY(bound < 100);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        for (const QString &where : {QStringLiteral("top"), QStringLiteral("end")}) {
            if (where == QLatin1String("end")) {
                QMetaObject::invokeMethod(s.list, "positionViewAtEnd");
                QTRY_VERIFY(s.list->property("atYEnd").toBool());
            }
            s.window.grabWindow();
            QList<QQuickItem *> made;
            for (const char *kind : {"availableRow", "compactRow", "recentRow"})
                made << named(s.view, QString::fromLatin1(kind));
            QVERIFY2(made.size() >= 2 && made.size() <= bound,
                     qPrintable(QStringLiteral("%1: %2 rows made, at most %3").arg(where).arg(made.size()).arg(bound)));
            // What is in sight is drawn.
            int inSight = 0;
            const QRectF sight = LayoutChecks::sceneRect(s.list);
            for (QQuickItem *row : shown(made))
                if (LayoutChecks::sceneRect(row).intersects(sight))
                    ++inSight;
            QVERIFY2(inSight >= 2, qPrintable(QString::number(inSight)));
            QVERIFY(s.window.grabWindow().save(
                QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("updates-list-%1-%2.png").arg(tag, where))));
            const QStringList found = LayoutChecks::problems(s.window.contentItem());
            QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        }
        // At the end stand the groups, with their rows.
        QVERIFY(!shown(named(s.view, QStringLiteral("compactRow"))).isEmpty());
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // 300 updates by keyboard from a row's button: Page Down scrolls about a
    // page and Page Up back, the focus going along onto a button in sight;
    // End (and Ctrl+End) shows the end with the focus on the last row's
    // button, Home the top with "Jetzt prüfen"; the arrows step row by row
    // in the same column (left and right within the row), the view
    // following. What has the focus is drawn in sight with its ring, and
    // Return presses it.
    void pagesEndsAndArrowsMoveTheList()
    {
        Fixture f;
        addTools(f, 300);
        f.center->check();
        QTRY_VERIFY_WITH_TIMEOUT(!f.center->isChecking() && f.center->available().size() == 306, 60000);
        f.setEnvironment();
        auto reset = qScopeGuard([] { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); });
        QQmlEngine engine;
        Screen s;
        QVERIFY(s.open(engine, QSize(980 - 197, 620)));
        const QRectF sight = LayoutChecks::sceneRect(s.list);
        auto inSight = [&](QQuickItem *item) {
            return item && LayoutChecks::isShown(item) && LayoutChecks::inside(LayoutChecks::sceneRect(item), sight);
        };
        auto y = [&] { return s.list->property("contentY").toReal(); };
        auto skipOf = [&](QQuickItem *row) { return shown(named(row, QStringLiteral("slot-skip"))).value(0); };
        const QString skipText = QStringLiteral("Überspringen – ");
        // What has the focus, unless it is drawn in sight with its ring.
        auto notDrawn = [&] {
            QQuickItem *item = s.focused();
            if (inSight(item) && ringShown(item))
                return QString();
            return item ? item->objectName() + QLatin1Char(' ') + s.focusedName() : QStringLiteral("no focus");
        };
#define DRAWN(step) QVERIFY2(notDrawn().isEmpty(), qPrintable(QStringLiteral(step ": ") + notDrawn()))
        auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QTest::keyClick(&s.window, key, mods);
            s.window.grabWindow();
        };
        auto save = [&](const QString &name) {
            return s.window.grabWindow().save(QDir(KitTestSupport::renderDir()).filePath(name));
        };

        QQuickItem *start = nullptr;
        QTRY_VERIFY((start = skipOf(shown(named(s.view, QStringLiteral("availableRow"))).value(0))));
        start->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&s.window, Qt::Key_Tab); // typing: the rings show
        QTest::keyClick(&s.window, Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_COMPARE(s.focused(), start);
        const qreal page = s.list->height();

        // Page Down: about a page each time, the focus on a skip button further down.
        QStringList seen{s.focusedName()};
        for (int i = 0; i < 4; ++i) {
            const qreal before = y();
            press(Qt::Key_PageDown);
            QVERIFY2(y() - before >= page / 2 && y() - before <= page, qPrintable(QStringLiteral("%1 → %2").arg(before).arg(y())));
            DRAWN("Page Down");
            QVERIFY2(s.focusedName().startsWith(skipText) && !seen.contains(s.focusedName()), qPrintable(s.focusedName()));
            seen << s.focusedName();
        }
        QVERIFY(save(QStringLiteral("updates-list-keys-page.png")));
        // Page Up: back a page, the focus on a row above.
        const qreal down = y();
        press(Qt::Key_PageUp);
        QVERIFY(down - y() >= page / 2 && down - y() <= page);
        DRAWN("Page Up");
        QVERIFY2(s.focusedName().startsWith(skipText) && seen.contains(s.focusedName()) && s.focusedName() != seen.last(),
                 qPrintable(s.focusedName()));

        // End and Ctrl+End: the end of the list, the focus on the last row's button.
        for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            press(Qt::Key_Home);
            QVERIFY(s.list->property("atYBeginning").toBool());
            DRAWN("Home");
            QCOMPARE(s.focused()->objectName(), QStringLiteral("checkButton"));
            press(Qt::Key_End, mods);
            QVERIFY(s.list->property("atYEnd").toBool());
            DRAWN("End");
            // No button in sight stands below it.
            QQuickItem *last = s.focused();
            const qreal lastY = LayoutChecks::sceneRect(last).center().y();
            for (QQuickItem *item : s.list->findChildren<QQuickItem *>())
                if (item->activeFocusOnTab() && inSight(item))
                    QVERIFY2(LayoutChecks::sceneRect(item).center().y() <= lastY + 4, qPrintable(item->objectName()));
        }
        QVERIFY(save(QStringLiteral("updates-list-keys-end.png")));
        // Page Down at the end stays; Page Up goes back a page.
        const qreal end = y();
        QQuickItem *last = s.focused();
        press(Qt::Key_PageDown);
        QCOMPARE(y(), end);
        QCOMPARE(s.focused(), last);

        // The arrows: from the first row's skip button down row by row, the
        // view following, then back up over the same rows.
        press(Qt::Key_Home);
        QTRY_VERIFY((start = skipOf(shown(named(s.view, QStringLiteral("availableRow"))).value(0))));
        start->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(s.focused(), start);
        QStringList path{s.focusedName()};
        for (int i = 0; i < 15; ++i) {
            press(Qt::Key_Down);
            DRAWN("Down");
            QVERIFY2(s.focusedName().startsWith(skipText) && !path.contains(s.focusedName()), qPrintable(s.focusedName()));
            path << s.focusedName();
        }
        QVERIFY2(y() > page / 2, qPrintable(QString::number(y())));
        for (int i = path.size() - 2; i >= path.size() - 6; --i) {
            press(Qt::Key_Up);
            DRAWN("Up");
            QCOMPARE(s.focusedName(), path.at(i));
        }
        // Right and Left: the next button of the same row, and back.
        const QString app = s.focusedName().mid(skipText.size());
        press(Qt::Key_Right);
        DRAWN("Right");
        QVERIFY2(!s.focusedName().startsWith(skipText) && s.focusedName().endsWith(QStringLiteral(" – ") + app),
                 qPrintable(s.focusedName()));
        press(Qt::Key_Left);
        QCOMPARE(s.focusedName(), skipText + app);

        // Return presses the button that has the focus: its row is skipped.
        press(Qt::Key_Return);
        QTRY_COMPARE(f.center->skippedUpdates().size(), 1);
        QCOMPARE(f.center->skippedUpdates().first().app.name, app);
#undef DRAWN
    }

    // From "Jetzt prüfen", Tab reaches each group's header with its focus
    // ring; Return opens a closed group, Space closes it again, and the
    // header tells assistive technology its title and whether it is open.
    void tabReachesAndOpensEveryGroup()
    {
        Fixture f;
        for (const char *open : {"updatesShowsManaged", "updatesShowsUnconfirmed", "updatesShowsUpToDate", "updatesShowsUnknown"})
            f.rig.defaults->setValue(QString::fromLatin1(open), false);
        QVERIFY(f.checkAsTheDashboardDoes());
        f.setEnvironment();
        auto reset = qScopeGuard([] { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); });
        QQmlEngine engine;
        Screen s;
        // Short enough that the groups lie below the first screenful.
        QVERIFY(s.open(engine, QSize(980 - 197, 620)));
        QQuickItem *check = named(s.view, QStringLiteral("checkButton")).value(0);
        QVERIFY(check);
        check->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(s.focused(), check);

        const QHash<QString, QString> titles{{"managed", "Aktualisieren sich selbst"},
                                             {"unconfirmed", "Öffentlich genannt – für diesen Mac nicht bestätigt"},
                                             {"upToDate", "Aktuell"},
                                             {"unknown", "Nicht prüfbar"}};
        QStringList reached;
        for (int press = 0; press < 120 && reached.size() < 4; ++press) {
            QTest::keyClick(&s.window, Qt::Key_Tab);
            QQuickItem *item = s.focused();
            QVERIFY2(item, qPrintable(QStringLiteral("no focus after Tab %1").arg(press)));
            if (item->objectName() != QLatin1String("groupHeader"))
                continue;
            const QString group = item->property("group").toString();
            if (reached.contains(group))
                continue;
            reached << group;
            // In sight, with its ring.
            QTRY_VERIFY(LayoutChecks::inside(LayoutChecks::sceneRect(item), LayoutChecks::sceneRect(s.list)));
            QQuickItem *ring = nullptr;
            for (QQuickItem *child : item->childItems())
                if (child->property("shown").isValid())
                    ring = child;
            QVERIFY(ring && ring->property("shown").toBool());
            if (reached.size() == 1)
                QVERIFY(s.window.grabWindow().save(
                    QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("updates-list-group-focus.png"))));
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item);
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::Button);
            QVERIFY2(a->text(QAccessible::Name).startsWith(titles.value(group)), qPrintable(a->text(QAccessible::Name)));
            QVERIFY(!a->state().checked);

            QTest::keyClick(&s.window, Qt::Key_Return);
            QTRY_VERIFY(item->property("isOpen").toBool());
            QVERIFY(a->state().checked);
            // The header keeps the focus; Space closes the group and opens it again.
            QCOMPARE(s.focused(), item);
            QTest::keyClick(&s.window, Qt::Key_Space);
            QTRY_VERIFY(!item->property("isOpen").toBool());
            QTest::keyClick(&s.window, Qt::Key_Space);
            QTRY_VERIFY(item->property("isOpen").toBool());
        }
        reached.sort();
        QCOMPARE(reached, (QStringList{"managed", "unconfirmed", "unknown", "upToDate"}));
        QVERIFY(s.vm->showsManaged() && s.vm->showsUnconfirmed() && s.vm->showsUpToDate() && s.vm->showsUnknown());
    }

    // "Überspringen" by keyboard: the row goes, and the focus goes to the
    // same button of the row that takes its place; after the last row of
    // the section it stays in the list.
    void skipByKeyboardKeepsTheFocus()
    {
        Fixture f;
        QVERIFY(f.checkAsTheDashboardDoes());
        f.setEnvironment();
        auto reset = qScopeGuard([] { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); });
        QQmlEngine engine;
        Screen s;
        QVERIFY(s.open(engine, QSize(1240 - 197, 800)));
        auto skipButtons = [&] {
            QList<QQuickItem *> out;
            for (QQuickItem *row : shown(named(s.view, QStringLiteral("availableRow"))))
                out << shown(named(row, QStringLiteral("slot-skip")));
            return out;
        };
        QTRY_COMPARE(skipButtons().size(), 5);
        QQuickItem *first = skipButtons().first();
        first->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(s.focused(), first);
        QTest::keyClick(&s.window, Qt::Key_Tab); // typing: the rings show
        QTest::keyClick(&s.window, Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_COMPARE(s.focused(), first);
        QStringList names;
        for (int left = 5; left >= 1; --left) {
            const QString before = s.focusedName();
            QVERIFY2(before.startsWith(QStringLiteral("Überspringen – ")), qPrintable(before));
            names << before;
            QTest::keyClick(&s.window, Qt::Key_Space);
            QTRY_COMPARE(s.vm->available()->count(), left - 1);
            if (left > 1) {
                QTRY_VERIFY2(s.focused() && s.focused()->objectName() == QLatin1String("slot-skip")
                                 && s.focusedName() != before,
                             qPrintable(s.focusedName()));
            }
        }
        QCOMPARE(names.size(), 5);
        QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), 5);
        // None left: the focus stays on the page, in the list.
        QTRY_VERIFY2(s.focused() && s.list->isAncestorOf(s.focused()) && s.focused() != s.list,
                     s.focused() ? qPrintable(s.focused()->objectName() + QLatin1Char(' ') + s.focusedName()) : "none");
        QVERIFY(s.focused()->property("activeFocusOnTab").toBool());
    }

    // The pointer over a row: its buttons light up and its tooltips follow
    // the pointer; the rows it is not over do neither, so that a scrolled
    // frame asks them nothing. Moved to the next row, the answer moves too.
    void onlyTheRowUnderThePointerAnswersIt()
    {
        Fixture f;
        QVERIFY(f.checkAsTheDashboardDoes());
        f.setEnvironment();
        auto reset = qScopeGuard([] { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); });
        QQmlEngine engine;
        Screen s;
        QVERIFY(s.open(engine, QSize(1240 - 197, 1400)));
        QList<QQuickItem *> skips;
        for (QQuickItem *row : shown(named(s.view, QStringLiteral("availableRow"))))
            skips << shown(named(row, QStringLiteral("slot-skip")));
        QTRY_COMPARE(skips.size(), 5);
        auto watching = [](QQuickItem *item) {
            auto *tip = qobject_cast<TooltipAttached *>(qmlAttachedPropertiesObject<Tooltip>(item, false));
            return tip && tip->isTracking();
        };
        for (int at : {0, 3}) {
            QQuickItem *target = skips.at(at);
            // As a pointer goes: into the row beside the button, then onto it.
            const QPoint p = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
            QTest::mouseMove(&s.window, p - QPoint(int(target->width()), 0));
            QTest::mouseMove(&s.window, p);
            QTRY_VERIFY2(target->property("hovered").toBool(), qPrintable(QString::number(at)));
            QVERIFY(watching(target));
            for (int other = 0; other < skips.size(); ++other) {
                if (other == at)
                    continue;
                QVERIFY2(!skips.at(other)->property("hoverEnabled").toBool(), qPrintable(QString::number(other)));
                QVERIFY(!skips.at(other)->property("hovered").toBool());
                QVERIFY(!watching(skips.at(other)));
            }
        }
    }

    // No row holds a button that assistive technology finds hidden or
    // without a name.
    void rowsHoldNoHiddenOrNamelessButtons()
    {
        Fixture f;
        QVERIFY(f.checkAsTheDashboardDoes());
        f.setEnvironment();
        auto reset = qScopeGuard([] { UpdatesViewModel::setEnvironmentForNewModels(std::nullopt); });
        QQmlEngine engine;
        Screen s;
        QVERIFY(s.open(engine, QSize(1240 - 197, 1400)));
        QList<QQuickItem *> rows;
        for (const char *kind : {"availableRow", "compactRow", "recentRow"})
            rows << shown(named(s.view, QString::fromLatin1(kind)));
        QVERIFY(rows.size() >= 10);
        // The tree as assistive technology walks it, from the window down.
        QStringList wrong;
        int buttons = 0;
        std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *a) {
            if (!a)
                return;
            auto *item = qobject_cast<QQuickItem *>(a->object());
            const bool inRow = item && std::any_of(rows.cbegin(), rows.cend(), [&](QQuickItem *r) { return r->isAncestorOf(item); });
            if (inRow && a->role() == QAccessible::Button) {
                ++buttons;
                if (a->text(QAccessible::Name).trimmed().isEmpty() || a->state().invisible || !LayoutChecks::isShown(item))
                    wrong << item->objectName() + QStringLiteral(": button \"%1\"%2").arg(a->text(QAccessible::Name),
                                                                                       LayoutChecks::isShown(item) ? QString() : QStringLiteral(" hidden"));
            }
            for (int i = 0; i < a->childCount(); ++i)
                walk(a->child(i));
        };
        walk(QAccessible::queryAccessibleInterface(&s.window));
        QVERIFY(buttons >= rows.size());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestUpdatesList)
#include "tst_updates_list.moc"
