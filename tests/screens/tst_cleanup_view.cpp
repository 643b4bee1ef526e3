// The cleanup screen's QML over its view model on the real cleanup model:
// clicks on rows and boxes, the rescan shortcut, the dialog's keys, and the
// pictures of every state in every appearance and density (left in
// render/cleanup-*.png to be looked at). Last, a scan and clean of a
// generated Mac home with the real scanners and runner.
#include "CleanupViewWindow.h"
#include "cleanup/CleanupCenterTestSupport.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "CleanupRunner.h"
#include "CleanupViewModel.h"
#include "Format.h"
#include "FullDiskAccess.h"
#include "Kit.h"
#include "KeyboardUse.h"
#include "MacHome.h"
#include "Preferences.h"
#include "Theme.h"
#include "Tooltip.h"
#include "Workspace.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QWheelEvent>
#include <QtQml/qqml.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_cleanup_view {

QQuickItem *find(QQuickItem *root, const std::function<bool(QQuickItem *)> &wanted)
{
    if (wanted(root))
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = find(child, wanted))
            return found;
    return nullptr;
}

QQuickItem *named(QQuickItem *root, const QString &name)
{
    return find(root, [&](QQuickItem *i) { return i->objectName() == name && LayoutChecks::isShown(i); });
}

// The finding row whose title is `title`.
QQuickItem *rowOf(QQuickItem *root, const QString &title)
{
    QQuickItem *text = find(root, [&](QQuickItem *i) {
        return i->objectName() == QLatin1String("findingTitle") && i->property("text").toString() == title;
    });
    while (text && text->objectName() != QLatin1String("findingRow"))
        text = text->parentItem();
    return text;
}

// The same, among the rows drawn now (a pooled row keeps its last texts).
QQuickItem *shownRowOf(QQuickItem *root, const QString &title)
{
    QQuickItem *text = find(root, [&](QQuickItem *i) {
        return i->objectName() == QLatin1String("findingTitle") && i->property("text").toString() == title
            && LayoutChecks::isShown(i);
    });
    while (text && text->objectName() != QLatin1String("findingRow"))
        text = text->parentItem();
    return text;
}

// A text property of the list row an item stands in ("category", "title").
QString rowProperty(QQuickItem *item, const char *name)
{
    for (QQuickItem *i = item; i; i = i->parentItem()) {
        const QVariant value = i->property(name);
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            return value.toString();
    }
    return {};
}
QString categoryOf(QQuickItem *item) { return rowProperty(item, "category"); }
QString titleOf(QQuickItem *item) { return rowProperty(item, "title"); }

void click(QQuickItem *item, QPointF at = {})
{
    QVERIFY(item);
    const QPointF p = item->mapToScene(at.isNull() ? QPointF(item->width() / 2, item->height() / 2) : at);
    QTest::mouseClick(item->window(), Qt::LeftButton, {}, p.toPoint());
}

} // namespace tst_cleanup_view

using namespace tst_cleanup_view;

namespace tst_cleanup_view {
// The findings exist before the screen is made, as on every visit after the first.
template<typename F>
bool scannedBefore(F &f)
{
    QFuture<void> scan = f.center->scan(CleanupCenter::Priority::userInitiated, true);
    return ModelFixture::finishes(scan);
}
} // namespace tst_cleanup_view

class TestCleanupView : public QObject
{
    Q_OBJECT

    struct Fixture : CleanupViewWindow
    {
        QQuickItem *view = nullptr;
        CleanupViewModel *vm = nullptr;

        Fixture(bool granted = true)
            : CleanupViewWindow(granted)
        {
            enable({C::caches, C::trash, C::installers, C::developer, C::largeFiles});
            work.set(C::caches, {finding(C::caches, QStringLiteral("Safari"), 120000000),
                                 finding(C::caches, QStringLiteral("com.example.<b>Editor</b>\nzweite Zeile"), 2400000,
                                         Status::safe(), false),
                                 finding(C::caches, QStringLiteral("Mail"), 880000,
                                         Status::blocked(QStringLiteral("Mail läuft gerade")), false)});
            work.set(C::trash, {finding(C::trash, QStringLiteral("Papierkorb"), 4000000)});
            work.set(C::installers, {finding(C::installers, QStringLiteral("Firefox 128.dmg"), 130000000,
                                             Status::likely(), false)});
            work.set(C::developer, {finding(C::developer, QStringLiteral("iOS 17.2 Simulator"), 0,
                                            Status::infoOnly(QStringLiteral("wird von Xcode verwaltet")), false)});
            startCenter();
        }
        bool show(int width = 900, int height = 760)
        {
            if (!open("qrc:/cleanup-test.qml", width, height))
                return false;
            view = named(window->contentItem(), QStringLiteral("cleanupView"));
            vm = view ? view->property("model").value<CleanupViewModel *>() : nullptr;
            return vm != nullptr;
        }
        bool idle()
        {
            return QTest::qWaitFor([this] { return !center->isScanning() && !center->isCleaning(); }, 20000);
        }
        QQuickItem *root() const { return window->contentItem(); }
        void settleFrames() { QTest::qWait(60); }
    };

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QuorvelLook::apply();
    }
    void cleanupTestCase()
    {
        QLocale::setDefault(QLocale::c());
        Theme::shared().pinAppearance(std::nullopt);
        KitEnvironment::shared().setDensity(Density::regular);
    }

    // In the compact window a finding's title and its detail, sentences
    // both, are read whole: none is cut in the middle or at its end.
    void longTextsStayWholeWhenCompact()
    {
        KitEnvironment::shared().setDensity(Density::compact);
        auto regular = qScopeGuard([] { KitEnvironment::shared().setDensity(Density::regular); });
        Fixture f;
        CleanupItem recent = finding(C::trash, QStringLiteral("Gerade von Quorvel in den Papierkorb gelegt"), 4000000,
                                     Status::likely(), false);
        recent.detail = QStringLiteral("3 Objekte – bleibt vorerst liegen, damit du es zurückholen kannst · "
                                       "2 gehören dem System (Admin-Passwort nötig)");
        f.work.set(C::trash, {recent});
        f.startCenter();
        // The screen's width in the compact window.
        QVERIFY(f.show(785, 620));
        QVERIFY(f.idle());
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = rowOf(f.root(), recent.title)));
        f.settleFrames();
        const QImage image = f.window->grabWindow();
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("cleanup-long-texts-compact.png"))));
        for (const char *name : {"findingTitle", "findingDetail"}) {
            QQuickItem *text = named(row, QLatin1String(name));
            QVERIFY2(text && text->isVisible(), name);
            QVERIFY2(!text->property("truncated").toBool(),
                     qPrintable(QStringLiteral("%1 cut: %2").arg(QLatin1String(name), text->property("text").toString())));
        }
    }

    // Thousands of findings whose details differ in length, put at each
    // section from the top as a jump does: the list makes about the rows in
    // sight (and the few made ahead), and stays at the section. In the
    // regular window a finding is one line of title and one of detail,
    // every row alike high; in the compact one the detail wraps, and rows of
    // differing heights must not pull the list back to its top (laying out
    // every row between).
    void longListsMakeOnlyTheRowsInSight_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::newRow("regular") << false;
        QTest::newRow("compact") << true;
    }
    void longListsMakeOnlyTheRowsInSight()
    {
        QFETCH(bool, compact);
        KitEnvironment::shared().setDensity(compact ? Density::compact : Density::regular);
        auto regular = qScopeGuard([] { KitEnvironment::shared().setDensity(Density::regular); });
        Fixture f;
        const QList<C> categories = {C::caches, C::trash, C::installers, C::developer, C::largeFiles};
        for (C category : categories) {
            QList<CleanupItem> items;
            for (int i = 0; i < 800; ++i) {
                CleanupItem item = finding(category, QStringLiteral("Fünf Größen %1 · Ä\tÖ").arg(i), 1000 + i);
                item.detail = QStringLiteral("Übrig · ") + QStringLiteral("Ordner mit Leerzeichen und Umlauten äöü ")
                                                               .repeated(i % 4 * 3);
                items << item;
            }
            f.work.set(category, items);
        }
        f.startCenter();
        QVERIFY(f.show(compact ? 785 : 900, 500));
        QVERIFY(f.idle());
        auto *list = f.view->property("list").value<QQuickItem *>();
        auto *rows = f.vm->property("rows").value<QObject *>();
        QVERIFY(list && rows);
        QTRY_VERIFY(list->property("count").toInt() > 4000);
        QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
        // The rows in sight at the smallest a slice is, and those made ahead
        // of the view while it moves on a request.
        const qreal smallest = compact ? 35 : 47;
        const int bound = int((list->height() + 2 * 400) / smallest) + 6;
        auto made = [&] { return int(content->childItems().size()); };
        auto findingRowsInSight = [&] {
            QList<QQuickItem *> found;
            for (QQuickItem *r : content->childItems()) {
                QQuickItem *finding = r->isVisible() ? named(r, QStringLiteral("findingRow")) : nullptr;
                const qreal y = r->mapToItem(list, QPointF(0, 0)).y();
                if (finding && y >= 0 && y + r->height() <= list->height() && !r->property("lastInCard").toBool())
                    found << finding;
            }
            return found;
        };
        for (C category : categories) {
            const QString name = CleanupCategories::rawValue(category);
            for (bool own : {false, true}) {
                QMetaObject::invokeMethod(list, "positionViewAtBeginning");
                f.settleFrames();
                int row = -1;
                QMetaObject::invokeMethod(rows, "rowOf", Q_RETURN_ARG(int, row), Q_ARG(QString, name));
                QVERIFY2(row >= 0, qPrintable(name));
                // The screen's own jump puts the section at the top; the
                // list's own call (centred) anywhere in sight.
                if (own)
                    emit f.vm->scrollRequested(name, 0);
                else
                    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1));
                f.settleFrames();
                QQuickItem *at = nullptr;
                QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, at), Q_ARG(int, row));
                QVERIFY2(at, qPrintable(QStringLiteral("%1 not in sight after its jump").arg(name)));
                // (The first section stays below the screen's header.)
                const qreal y = at->mapToItem(list, QPointF(0, 0)).y();
                if (row > 0 && own)
                    QVERIFY2(y == 0.0, qPrintable(QStringLiteral("%1 at %2").arg(name).arg(y)));
                QVERIFY2(made() <= bound, qPrintable(QStringLiteral("%1 rows made for a view of %2 at %3 (at most %4)")
                                                         .arg(made()).arg(list->height()).arg(name).arg(bound)));
                const QList<QQuickItem *> inSight = findingRowsInSight();
                QVERIFY(inSight.size() >= 3);
                if (compact)
                    continue;
                for (QQuickItem *finding : inSight)
                    QCOMPARE(finding->height(), inSight.first()->height());
                QQuickItem *detail = named(inSight.first(), QStringLiteral("findingDetail"));
                QQuickItem *title = named(inSight.first(), QStringLiteral("findingTitle"));
                QVERIFY(detail && title);
                // Title and one detail line, spaced 1, in the slice's padding.
                QCOMPARE(inSight.first()->height(), title->height() + 1 + detail->height() + 7 * 2 + 1);
                QCOMPARE(detail->property("lineCount").toInt(), 1);
            }
        }
    }

    void rowClicksToggle()
    {
        Fixture f;
        f.defaults().setValue(QString(CleanupPrefs::showsBlockedKey), true);
        QVERIFY(f.show());
        QVERIFY(f.idle());
        QTRY_VERIFY(rowOf(f.root(), QStringLiteral("Safari")));
        const QString editor = QStringLiteral("com.example.<b>Editor</b>\\nzweite Zeile");
        QQuickItem *row = rowOf(f.root(), editor);
        QVERIFY2(row, "a title with markup and a line break shows as it is, on one line");
        const int before = f.vm->selectedSelectableCount();
        click(row, QPointF(row->width() * 0.45, row->height() / 2));
        QTRY_COMPARE(f.vm->selectedSelectableCount(), before + 1);
        click(row, QPointF(row->width() * 0.45, row->height() / 2));
        QTRY_COMPARE(f.vm->selectedSelectableCount(), before);
        // The checkbox does the same.
        QQuickItem *box = find(row, [](QQuickItem *i) { return i->objectName() == QLatin1String("findingBox"); });
        click(box);
        QTRY_COMPARE(f.vm->selectedSelectableCount(), before + 1);
        // A blocked row stays as it is.
        QSignalSpy selections(f.center.get(), &CleanupCenter::selectedChanged);
        QQuickItem *mail = rowOf(f.root(), QStringLiteral("Mail"));
        QVERIFY(mail);
        click(mail, QPointF(mail->width() * 0.45, mail->height() / 2));
        QTest::qWait(50);
        QCOMPARE(selections.count(), 0);
        // The reveal button hands over the exact path.
        QQuickItem *reveal = find(row, [](QQuickItem *i) { return i->objectName() == QLatin1String("revealButton"); });
        click(reveal);
        QTRY_COMPARE(f.workspace.revealed().size(), 1);
        QCOMPARE(f.workspace.revealed().first(),
                 QStringList{QStringLiteral("/findings/caches/com.example.<b>Editor</b>\nzweite Zeile")});
    }

    // A blocked finding fades, its card does not: the card behind it is
    // drawn in the card's colour as behind any other row, its title in the
    // ink faded to 75 % over the card.
    void blockedRowFadesOnItsCard()
    {
        Theme::shared().pinAppearance(Theme::Appearance::light);
        auto unpin = qScopeGuard([] { Theme::shared().pinAppearance(std::nullopt); });
        Fixture f;
        f.defaults().setValue(QString(CleanupPrefs::showsBlockedKey), true);
        QVERIFY(f.show());
        QVERIFY(f.idle());
        QQuickItem *mail = nullptr, *safari = nullptr;
        QTRY_VERIFY((mail = shownRowOf(f.root(), QStringLiteral("Mail"))) && (safari = shownRowOf(f.root(), QStringLiteral("Safari"))));
        f.settleFrames();
        const QImage shown = f.window->grabWindow();
        const QColor card = Theme::shared().raised();
        // Inside the card, left of what the row shows.
        auto cardPixel = [&](QQuickItem *row) {
            const QPointF p = row->mapToScene(QPointF(f.view->property("pad").toReal() + 6, row->height() / 2));
            return shown.pixelColor(p.toPoint());
        };
        QCOMPARE(cardPixel(safari), card);
        QCOMPARE(cardPixel(mail), card);
        QQuickItem *title = find(mail, [](QQuickItem *i) { return i->objectName() == QLatin1String("findingTitle"); });
        QVERIFY(title);
        const QColor ink = Theme::shared().ink();
        const QColor faded = QColor::fromRgbF(card.redF() * 0.25 + ink.redF() * 0.75, card.greenF() * 0.25 + ink.greenF() * 0.75,
                                              card.blueF() * 0.25 + ink.blueF() * 0.75);
        const QColor drawn = title->property("color").value<QColor>();
        QVERIFY2(std::abs(drawn.red() - faded.red()) <= 1 && std::abs(drawn.green() - faded.green()) <= 1
                     && std::abs(drawn.blue() - faded.blue()) <= 1,
                 qPrintable(drawn.name() + QStringLiteral(" instead of ") + faded.name()));
    }

    // Blocked findings: no row while they are hidden (the card ends on the
    // row before, the found size leaves them out), their row and size back
    // once shown, and no other row changes its place in between.
    void blockedRowsFollowTheSwitch()
    {
        Fixture f;
        QVERIFY(f.show());
        QVERIFY(f.idle());
        CleanupRowModel *rows = f.vm->rows();
        auto cachesRows = [rows] {
            QStringList out;
            for (int r = 0; r < rows->rowCount(); ++r) {
                const QModelIndex i = rows->index(r);
                if (i.data(CleanupRowModel::CategoryRole).toString() != QLatin1String("caches"))
                    continue;
                const bool finding = i.data(CleanupRowModel::KindRole).toInt() == int(CleanupRowModel::Kind::finding);
                out << (finding ? i.data(CleanupRowModel::TitleRole).toString()
                                      + (i.data(CleanupRowModel::LastInCardRole).toBool() ? QStringLiteral(" (last)") : QString())
                                : QStringLiteral("#") + i.data(CleanupRowModel::SizeTextRole).toString());
            }
            return out;
        };
        const QString editor = QStringLiteral("com.example.<b>Editor</b>\\nzweite Zeile");
        QTRY_VERIFY(cachesRows().contains(QStringLiteral("Safari")));
        const QStringList hidden = cachesRows();
        QVERIFY2(!hidden.join(QLatin1Char('|')).contains(QStringLiteral("Mail")), qPrintable(hidden.join(QLatin1Char('|'))));
        QVERIFY2(hidden.contains(editor + QStringLiteral(" (last)")), qPrintable(hidden.join(QLatin1Char('|'))));
        f.defaults().setValue(QString(CleanupPrefs::showsBlockedKey), true);
        QTRY_VERIFY(cachesRows().contains(QStringLiteral("Mail (last)")));
        const QStringList shown = cachesRows();
        QVERIFY2(shown.contains(editor), qPrintable(shown.join(QLatin1Char('|'))));
        // The section's found size grows by Mail's 880 KB.
        QVERIFY(hidden.first() != shown.first());
        QCOMPARE(shown.first(), QStringLiteral("#") + Format::bytes(120000000 + 2400000 + 880000));
        QCOMPARE(hidden.first(), QStringLiteral("#") + Format::bytes(120000000 + 2400000));
        f.defaults().setValue(QString(CleanupPrefs::showsBlockedKey), false);
        QTRY_COMPARE(cachesRows(), hidden);
    }

    void selectAllBoxes()
    {
        Fixture f;
        QVERIFY(f.show());
        QVERIFY(f.idle());
        QQuickItem *all = nullptr;
        QTRY_VERIFY((all = named(f.root(), QStringLiteral("selectAllBox"))));
        QCOMPARE(all->property("checkState").toInt(), int(Qt::PartiallyChecked));
        click(all);
        QTRY_COMPARE(f.vm->selectedSelectableCount(), f.vm->selectableCount());
        QCOMPARE(all->property("checkState").toInt(), int(Qt::Checked));
        click(all);
        QTRY_COMPARE(f.vm->selectedSelectableCount(), 0);
        QCOMPARE(all->property("checkState").toInt(), int(Qt::Unchecked));
        // A section's box: only its category. Its row is made when the list
        // lays itself out, which may come after the findings: wait for it.
        QQuickItem *section = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((section = find(f.root(), [](QQuickItem *i) {
                                      return i->objectName() == QLatin1String("sectionBox") && LayoutChecks::isShown(i)
                                          && categoryOf(i) == QLatin1String("caches");
                                  })),
                                 20000);
        click(section);
        QTRY_COMPARE(f.vm->selectedSelectableCount(), 2);
        QCOMPARE(section->property("checkState").toInt(), int(Qt::Checked));
        QCOMPARE(all->property("checkState").toInt(), int(Qt::PartiallyChecked));
    }

    // A select-all over a long list tells only the rows around the list's
    // view; a row scrolled into view later shows the new state.
    void selectAllTellsTheRowsInView()
    {
        Fixture f;
        QList<CleanupItem> many;
        for (int i = 0; i < 800; ++i)
            many.append(finding(C::caches, QStringLiteral("Cache %1").arg(i), 1000 + i));
        f.work.set(C::caches, many);
        QVERIFY(f.show(900, 500));
        QVERIFY(f.idle());
        QTRY_VERIFY(rowOf(f.root(), QStringLiteral("Cache 0")));
        CleanupRowModel *rows = f.vm->rows();
        f.vm->setAll(QString(), false);
        QCOMPARE(f.vm->selectedSelectableCount(), 0);
        QSignalSpy told(rows, &QAbstractItemModel::dataChanged);
        f.vm->setAll(QString(), true);
        QCOMPARE(f.vm->selectedSelectableCount(), f.vm->selectableCount());
        int toldRows = 0;
        for (const QList<QVariant> &args : told)
            toldRows += args.at(1).toModelIndex().row() - args.at(0).toModelIndex().row() + 1;
        QVERIFY2(toldRows > 0 && toldRows < 300, qPrintable(QString::number(toldRows)));
        auto boxOf = [&](const QString &title) -> QQuickItem * {
            QQuickItem *row = rowOf(f.root(), title);
            return row ? find(row, [](QQuickItem *i) { return i->objectName() == QLatin1String("findingBox"); }) : nullptr;
        };
        QVERIFY(boxOf(QStringLiteral("Cache 0")));
        QCOMPARE(boxOf(QStringLiteral("Cache 0"))->property("checkState").toInt(), int(Qt::Checked));
        const int far = rows->rowOf(QStringLiteral("caches")) + 800;
        QCOMPARE(rows->index(far).data(CleanupRowModel::TitleRole).toString(), QStringLiteral("Cache 799"));
        auto *list = f.view->property("list").value<QQuickItem *>();
        QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, far), Q_ARG(int, 1)));
        QTRY_VERIFY(boxOf(QStringLiteral("Cache 799")));
        QCOMPARE(boxOf(QStringLiteral("Cache 799"))->property("checkState").toInt(), int(Qt::Checked));
    }

    // The wheel scrolls rows under a pointer at rest: no button but the one
    // under it shows the pointer, not a row that went by, nor a reused row
    // that stood there before.
    void hoverFollowsRowsUnderAStillPointer()
    {
        Fixture f;
        QList<CleanupItem> many;
        for (int i = 0; i < 300; ++i)
            many.append(finding(C::caches, QStringLiteral("Cache %1").arg(i), 1000 + i));
        f.work.set(C::caches, many);
        QVERIFY(f.show(900, 500));
        QVERIFY(f.idle());
        QTRY_VERIFY(rowOf(f.root(), QStringLiteral("Cache 3")));
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = find(shownRowOf(f.root(), QStringLiteral("Cache 3")),
                                   [](QQuickItem *i) { return i->objectName() == QLatin1String("revealButton"); })));
        const QPoint at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mouseMove(f.window.get(), at);
        QTRY_VERIFY(button->property("hovered").toBool());
        auto hoveredButtons = [&] {
            QStringList out;
            find(f.root(), [&](QQuickItem *i) {
                if (i->objectName() == QLatin1String("revealButton") && LayoutChecks::isShown(i)
                    && i->property("hovered").toBool())
                    out << titleOf(i);
                return false;
            });
            return out;
        };
        auto titleUnderPointer = [&] {
            QQuickItem *under = find(f.root(), [&](QQuickItem *i) {
                return i->objectName() == QLatin1String("revealButton") && LayoutChecks::isShown(i)
                    && i->contains(i->mapFromScene(at));
            });
            return under ? titleOf(under) : QString();
        };
        for (int step = 0; step < 12; ++step) {
            QWheelEvent wheel(QPointF(at), f.window->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(f.window.get(), &wheel);
            f.settleFrames();
            const QString under = titleUnderPointer();
            const QStringList hovered = hoveredButtons();
            QVERIFY2(hovered.isEmpty() || hovered == QStringList{under},
                     qPrintable(hovered.join(QLatin1String(", ")) + QStringLiteral(" hovered, under the pointer: ") + under));
        }
        // The rows did move under it.
        QVERIFY(!titleUnderPointer().isEmpty());
        QVERIFY(titleUnderPointer() != QStringLiteral("Cache 3"));
    }

    void rescanShortcutOnlyWhileTheButtonShows()
    {
        Fixture f;
        QVERIFY(f.show());
        QVERIFY(f.idle());
        QCOMPARE(f.work.contextCount(), 1);
        f.window->requestActivate();
        QTest::keyClick(f.window.get(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(f.work.contextCount(), 2);
        QVERIFY(f.idle());
        f.work.gate(C::trash).close();
        QTest::keyClick(f.window.get(), Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY(f.center->isScanning());
        QTRY_COMPARE(f.work.gate(C::trash).waiting(), 1);
        QVERIFY(!f.vm->showsRescan());
        QTest::keyClick(f.window.get(), Qt::Key_R, Qt::ControlModifier);
        f.work.openAll();
        QVERIFY(f.idle());
        QCOMPARE(f.work.contextCount(), 3);
    }

    void dialogKeys()
    {
        Fixture f;
        QVERIFY(f.show());
        QVERIFY(f.idle());
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = named(f.root(), QStringLiteral("cleanButton"))));
        click(button);
        QTRY_VERIFY(f.vm->dialog()->request());
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!f.vm->dialog()->request());
        QCOMPARE(f.work.runCount(), 0);
        click(button);
        QTRY_VERIFY(f.vm->dialog()->request());
        QTest::keyClick(f.window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.work.runCount(), 1);
        QVERIFY(f.idle());
        QTRY_VERIFY(named(f.root(), QStringLiteral("reportBox")));
    }

    // A scroll request puts the category's section at the top, its own top
    // padding inside the target; "top" goes back to the summary.
    void scrollsToASection()
    {
        Fixture f;
        QVERIFY(f.show(900, 500));
        QVERIFY(f.idle());
        auto *list = f.view->property("list").value<QQuickItem *>();
        const qreal top = list->property("originY").toReal();
        emit f.vm->scrollRequested(QStringLiteral("largeFiles"), 0);
        QQuickItem *header = nullptr;
        QTRY_VERIFY((header = find(f.root(), [](QQuickItem *i) {
                         return i->objectName() == QLatin1String("sectionHeader") && LayoutChecks::isShown(i)
                             && i->parentItem() && i->parentItem()->parentItem()
                             && i->parentItem()->parentItem()->property("category").toString() == QLatin1String("largeFiles");
                     })));
        QTRY_COMPARE(header->mapToItem(list, QPointF(0, 0)).y(), 0.0);
        QVERIFY(list->property("contentY").toReal() > top);
        emit f.vm->scrollRequested(QStringLiteral("top"), 0);
        QTRY_COMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
        // Gliding there: the section stops at the top too, its place laid
        // out on the way, not guessed from rows not made yet.
        auto headerOf = [&](const QString &category) {
            return find(f.root(), [&](QQuickItem *i) {
                return i->objectName() == QLatin1String("sectionHeader") && LayoutChecks::isShown(i)
                    && categoryOf(i) == category;
            });
        };
        emit f.vm->scrollRequested(QStringLiteral("developer"), 350);
        QTRY_VERIFY((header = headerOf(QStringLiteral("developer"))));
        QTRY_COMPARE(header->mapToItem(list, QPointF(0, 0)).y(), 0.0);
        emit f.vm->scrollRequested(QStringLiteral("trash"), 350);
        QTRY_VERIFY((header = headerOf(QStringLiteral("trash"))));
        QTRY_COMPARE(header->mapToItem(list, QPointF(0, 0)).y(), 0.0);
    }

    // By keyboard alone: Tab goes through every control of the screen in the
    // order they stand, top to bottom, each one brought into sight above
    // the action bar, "Bereinigen" last; Shift+Tab goes back. The screen is
    // made when the findings already exist (the second visit), in a window
    // too small to show them all.
    void tabReachesEveryControlInSight()
    {
        Fixture f;
        QVERIFY(scannedBefore(f));
        QVERIFY(f.show(900, 500));
        f.settleFrames();
        auto *list = f.view->property("list").value<QQuickItem *>();
        QQuickItem *bar = named(f.root(), QStringLiteral("actionBar"));
        QVERIFY(list && bar);
        int findings = 0, selectable = 0;
        for (int r = 0; r < f.vm->rows()->rowCount(); ++r) {
            const QModelIndex i = f.vm->rows()->index(r);
            if (i.data(CleanupRowModel::KindRole).toInt() == int(CleanupRowModel::Kind::finding)) {
                ++findings;
                selectable += i.data(CleanupRowModel::SelectableRole).toBool() ? 1 : 0;
            }
        }
        QHash<QString, int> reached;
        QStringList order;
        qreal lastY = -1e9;
        for (int press = 0; press < 200; ++press) {
            QTest::keyClick(f.window.get(), Qt::Key_Tab);
            QTest::qWait(10);
            QQuickItem *item = f.window->activeFocusItem();
            QVERIFY(item);
            const QString name = item->objectName().isEmpty() ? LayoutChecks::describe(item) : item->objectName();
            if (press > 0 && name == QLatin1String("rescanButton"))
                break;
            order << name;
            ++reached[name];
            QVERIFY2(LayoutChecks::isShown(item) && item->isEnabled(), qPrintable(name));
            const QRectF at = LayoutChecks::sceneRect(item);
            bool inList = false;
            for (QQuickItem *i = item; i; i = i->parentItem())
                inList = inList || i == list;
            // In sight: inside the window, and a control of the list above the bar.
            const QRectF sight = inList ? LayoutChecks::sceneRect(list) : QRectF(QPointF(0, 0), f.window->size());
            QVERIFY2(LayoutChecks::inside(at, sight), qPrintable(QStringLiteral("%1 (press %2) at %3,%4 %5x%6")
                                                                      .arg(name).arg(press + 1).arg(at.x()).arg(at.y())
                                                                      .arg(at.width()).arg(at.height())));
            if (inList) {
                // Top to bottom through the list's content.
                const qreal y = item->mapToItem(list->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
                QVERIFY2(y >= lastY - 20, qPrintable(name));
                lastY = y;
            }
        }
        QVERIFY2(order.size() < 199, "Tab never came back to the start");
        QCOMPARE(order.first(), QStringLiteral("rescanButton"));
        QCOMPARE(order.last(), QStringLiteral("cleanButton"));
        QCOMPARE(reached.value("selectAllBox"), 1);
        QCOMPARE(reached.value("sectionSwitch"), int(f.center->enabledCategories().size()));
        QCOMPARE(reached.value("revealButton"), findings);
        QCOMPARE(reached.value("findingBox"), selectable);
        QCOMPARE(reached.value("editSettingsButton"), 1);
        QCOMPARE(reached.value("activateSwitch"), 18 - int(f.center->enabledCategories().size()));
        // Back from the start: the last control.
        QTest::keyClick(f.window.get(), Qt::Key_Backtab);
        QTRY_COMPARE(f.window->activeFocusItem()->objectName(), QStringLiteral("cleanButton"));
        QTest::keyClick(f.window.get(), Qt::Key_Backtab);
        QVERIFY(LayoutChecks::inside(LayoutChecks::sceneRect(f.window->activeFocusItem()), LayoutChecks::sceneRect(list)));
    }

    // By keyboard alone: a cleanup started with the keys ends in a report
    // that takes the focus on "OK", its ring drawn, and stays while the
    // focus is in it, however long; once the focus moves on, it goes after
    // the full 10 s. Closed with the keys, it hands the focus on to the next
    // control. A report that comes to a mouse user takes no focus.
    void reportWaitsForTheKeyboard_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("keys, focus moves on") << QStringLiteral("moves on");
        QTest::newRow("keys, closed with OK") << QStringLiteral("closes");
        QTest::newRow("mouse") << QStringLiteral("mouse");
    }
    void reportWaitsForTheKeyboard()
    {
        QFETCH(QString, user);
        KeyboardUse::shared().start();
        Fixture f;
        f.defaults().setValue(QString(PrefKey::asksBeforeCleanup), false);
        f.work.cannedReport = CleanupRunner::Report{124000000, 2, 1, 0, {}, {}, {}, {}, {}};
        QVERIFY(scannedBefore(f));
        QVERIFY(f.show(900, 700));
        f.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // Leave the keyboard as the other tests find it.
        auto mouseAgain = qScopeGuard([&] { click(named(f.root(), QStringLiteral("headline"))); });
        auto focusedName = [&] {
            QQuickItem *item = f.window->activeFocusItem();
            return item ? item->objectName() : QString();
        };
        auto ringShown = [](QQuickItem *control) {
            return find(control, [](QQuickItem *i) {
                       return QString::fromLatin1(i->metaObject()->className()).startsWith(QLatin1String("FocusRing"))
                           && LayoutChecks::isShown(i);
                   }) != nullptr;
        };

        if (user == QLatin1String("mouse")) {
            click(named(f.root(), QStringLiteral("headline")));
            QVERIFY(!KeyboardUse::shared().isTyping());
            // The pointer rests at the window's foot, off the report: a
            // report under a resting pointer stays while it is there.
            QTest::mouseMove(f.window.get(), QPoint(f.window->width() / 2, f.window->height() - 4));
            const QString before = focusedName();
            f.vm->clean();
            QTRY_VERIFY(f.vm->hasReport());
            QQuickItem *box = nullptr;
            QTRY_VERIFY((box = named(f.root(), QStringLiteral("reportBox"))));
            const QPointF boxFoot = box->mapToScene(QPointF(0, box->height()));
            QVERIFY2(boxFoot.y() < f.window->height() - 4, "the report reaches the pointer");
            QCOMPARE(focusedName(), before);
            f.clock.advanceSeconds(11);
            QTRY_VERIFY(!f.vm->hasReport());
            return;
        }

        // Back with Shift+Tab from the first control to the last,
        // "Bereinigen", pressed with the space bar.
        QTest::keyClick(f.window.get(), Qt::Key_Tab);
        QTest::keyClick(f.window.get(), Qt::Key_Backtab);
        QTRY_COMPARE(focusedName(), QStringLiteral("cleanButton"));
        QTest::keyClick(f.window.get(), Qt::Key_Space);
        QTRY_VERIFY(f.vm->hasReport());
        QTRY_COMPARE(focusedName(), QStringLiteral("reportOkButton"));
        QTRY_VERIFY(ringShown(f.window->activeFocusItem()));

        if (user == QLatin1String("closes")) {
            QTest::keyClick(f.window.get(), Qt::Key_Space);
            QTRY_VERIFY(!f.vm->hasReport());
            QTRY_COMPARE(focusedName(), QStringLiteral("selectAllBox"));
            return;
        }
        f.clock.advanceSeconds(60);
        QVERIFY(f.vm->hasReport());
        // Within the box, the focus keeps it.
        QTest::keyClick(f.window.get(), Qt::Key_Backtab);
        QTRY_COMPARE(focusedName(), QStringLiteral("logButton"));
        f.clock.advanceSeconds(60);
        QVERIFY(f.vm->hasReport());
        QVERIFY(named(f.root(), QStringLiteral("reportBox")));
        // Out of it: the full wait from then on.
        QTest::keyClick(f.window.get(), Qt::Key_Tab);
        QTest::keyClick(f.window.get(), Qt::Key_Tab);
        QTRY_COMPARE(focusedName(), QStringLiteral("selectAllBox"));
        f.clock.advanceSeconds(9);
        QVERIFY(f.vm->hasReport());
        f.clock.advanceSeconds(2);
        QTRY_VERIFY(!f.vm->hasReport());
    }

    // The rescan button's tooltip names the keys that run it on this system
    // (the Mac's ⌘R is Ctrl+R here), as the shortcut itself does.
    void rescanTooltipSpellsThisSystemsKeys()
    {
        Fixture f;
        QVERIFY(scannedBefore(f));
        QVERIFY(f.show());
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = named(f.root(), QStringLiteral("rescanButton"))));
        auto *tip = qobject_cast<TooltipAttached *>(qmlAttachedPropertiesObject<Tooltip>(button, false));
        QVERIFY(tip);
        const QString keys = QKeySequence(QStringLiteral("Ctrl+R")).toString(QKeySequence::NativeText);
        QCOMPARE(tip->text(), QStringLiteral("Alle Bereiche neu untersuchen (%1) – es wird dabei nichts gelöscht").arg(keys));
#ifndef Q_OS_MACOS
        QVERIFY(!tip->text().contains(QStringLiteral("⌘")));
#endif
    }

    // Readings that must not go stale on a screen left open: the time since
    // the last scan moves on, where things go follows the setting at once
    // (no rescan needed for the footers and the bar), and a finding the run
    // held back stays listed, blocked with its reason, while a scan still
    // finds it; the headline says so instead of "Alles sauber".
    void readingsFollowTimeSettingsAndTheRun()
    {
        Fixture f;
        f.defaults().setValue(QString(CleanupPrefs::deletesPermanentlyKey), true);
        QVERIFY(scannedBefore(f));
        QVERIFY(f.show(900, 900));
        QQuickItem *subline = nullptr;
        QTRY_VERIFY((subline = named(f.root(), QStringLiteral("subline"))));
        QVERIFY2(subline->property("text").toString().startsWith(QStringLiteral("Zuletzt geprüft gerade eben")),
                 qPrintable(subline->property("text").toString()));
        f.clock.advanceSeconds(6 * 60);
        QTRY_VERIFY2(subline->property("text").toString().startsWith(QStringLiteral("Zuletzt geprüft vor 6 Minuten")),
                     qPrintable(subline->property("text").toString()));

        // Permanent deletion switched off again.
        auto footerOf = [&](const QString &category) -> QString {
            QQuickItem *footer = find(f.root(), [&](QQuickItem *i) {
                return i->objectName() == QLatin1String("cardFooter") && LayoutChecks::isShown(i) && i->parentItem()
                    && i->parentItem()->parentItem()
                    && i->parentItem()->parentItem()->property("category").toString() == category;
            });
            QQuickItem *text = footer ? find(footer, [](QQuickItem *i) { return LayoutChecks::isText(i); }) : nullptr;
            return text ? text->property("text").toString() : QString();
        };
        // (With the Trash emptied in the same run, installers would vanish with it.)
        f.center->set(f.center->selectable(C::trash).first(), false);
        f.center->set(f.center->selectable(C::installers).first(), true);
        QQuickItem *destination = named(f.root(), QStringLiteral("actionSubline"));
        QVERIFY(destination);
        QTRY_VERIFY(footerOf(QStringLiteral("installers")).endsWith(QStringLiteral("Werden endgültig gelöscht und lassen sich nicht wiederherstellen.")));
        QVERIFY2(!destination->property("text").toString().contains(QStringLiteral("Papierkorb")),
                 qPrintable(destination->property("text").toString()));
        f.defaults().setValue(QString(CleanupPrefs::deletesPermanentlyKey), false);
        QTRY_VERIFY2(footerOf(QStringLiteral("installers")).endsWith(QStringLiteral("Kommen in den Papierkorb.")),
                     qPrintable(footerOf(QStringLiteral("installers"))));
        QTRY_VERIFY2(destination->property("text").toString().endsWith(QStringLiteral("130 MB in den Papierkorb")),
                     qPrintable(destination->property("text").toString()));
        f.center->set(f.center->selectable(C::installers).first(), false);
        f.center->set(f.center->selectable(C::trash).first(), true);

        // "Safari" is in use when the run comes to it: skipped, and blocked at the rescan.
        const CleanupItem safari = f.center->selectable(C::caches).first();
        QCOMPARE(safari.title, QStringLiteral("Safari"));
        const QString inUse = QStringLiteral("Wird gerade benutzt: Safari");
        CleanupRunner::Report report;
        report.skipped = {{safari.title, inUse}};
        report.skippedIds = {safari.id()};
        f.work.cannedReport = report;
        f.work.runGate.close();
        f.defaults().setValue(QString(PrefKey::asksBeforeCleanup), false);
        f.vm->clean();
        QTRY_COMPARE(f.work.runGate.waiting(), 1);
        CleanupItem held = safari;
        held.status = Status::blocked(QStringLiteral("Wird gerade von einem Programm benutzt."));
        held.reason = held.status.reason;
        held.preselected = false;
        f.work.set(C::caches, {held});
        f.work.runGate.open();
        QVERIFY(f.idle());
        QQuickItem *headline = named(f.root(), QStringLiteral("headline"));
        QVERIFY(headline);
        QTRY_COMPARE(headline->property("text").toString(), QStringLiteral("Nicht alles ließ sich bereinigen"));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = shownRowOf(f.root(), QStringLiteral("Safari"))));
        QVERIFY(find(row, [](QQuickItem *i) { return LayoutChecks::isText(i) && i->property("text").toString() == QStringLiteral("gesperrt"); }));
        // Still there at the next scan; gone with the scan that no longer finds it.
        QVERIFY(scannedBefore(f));
        QTRY_VERIFY(shownRowOf(f.root(), QStringLiteral("Safari")));
        f.work.set(C::caches, {});
        QVERIFY(scannedBefore(f));
        QTRY_VERIFY(!shownRowOf(f.root(), QStringLiteral("Safari")));
        QTRY_COMPARE(headline->property("text").toString(), QStringLiteral("Alles sauber"));
    }

    // A category's switch takes a click anywhere, the knob included: the
    // knob of an active section ("1", on the left) switches it off, the knob
    // of a row under "Weitere Bereiche" ("0", on the right) switches it on.
    void categorySwitchesTakeClicksOnTheKnob()
    {
        Fixture f;
        QVERIFY(f.show(900, 1100));
        QVERIFY(f.idle());
        const QString large = QStringLiteral("largeFiles");
        auto switchOf = [&](const QString &name, const std::function<bool(QQuickItem *)> &ofCategory) {
            return find(f.root(), [&](QQuickItem *i) {
                if (i->objectName() != name || !LayoutChecks::isShown(i))
                    return false;
                for (QQuickItem *p = i->parentItem(); p; p = p->parentItem()) {
                    if (ofCategory(p))
                        return true;
                }
                return false;
            });
        };
        QQuickItem *active = nullptr;
        QTRY_VERIFY((active = switchOf(QStringLiteral("sectionSwitch"), [&](QQuickItem *p) {
                         return p->property("category").toString() == large;
                     })));
        QVERIFY(active->property("isOn").toBool());
        click(active, QPointF(11, active->height() / 2));
        QTRY_VERIFY(!f.center->enabledCategories().contains(C::largeFiles));

        emit f.vm->scrollRequested(QStringLiteral("weitere"), 0);
        QQuickItem *inactive = nullptr;
        QTRY_VERIFY((inactive = switchOf(QStringLiteral("activateSwitch"), [&](QQuickItem *p) {
                         return p->objectName() == QLatin1String("inactiveRow")
                             && p->property("modelData").toMap().value(QStringLiteral("category")).toString() == large;
                     })));
        QVERIFY(!inactive->property("isOn").toBool());
        QQuickItem *row = inactive;
        while (row->objectName() != QLatin1String("inactiveRow"))
            row = row->parentItem();
        QCOMPARE(row->property("modelData").toMap().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Große & alte Dateien"));
        click(inactive, QPointF(inactive->width() - 11, inactive->height() / 2));
        QTRY_VERIFY(f.center->enabledCategories().contains(C::largeFiles));
        QVERIFY(f.idle());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<bool>("compact");
        const QList<std::pair<const char *, Theme::Appearance>> looks{
            {"light", Theme::Appearance::light},
            {"dark", Theme::Appearance::dark},
            {"hclight", Theme::Appearance::highContrastLight},
            {"hcdark", Theme::Appearance::highContrastDark}};
        for (const char *state : {"never", "scanning", "statuses", "report", "dialog", "inactive", "held", "keyboard"}) {
            for (const auto &[name, look] : looks) {
                for (bool compact : {false, true}) {
                    const QString row = QStringLiteral("%1-%2-%3")
                                            .arg(QLatin1String(state), QLatin1String(name),
                                                 compact ? QStringLiteral("compact") : QStringLiteral("regular"));
                    QTest::newRow(qPrintable(row)) << QString::fromLatin1(state) << look << compact;
                }
            }
        }
    }
    void pictures()
    {
        QFETCH(QString, state);
        QFETCH(Theme::Appearance, appearance);
        QFETCH(bool, compact);
        Theme::shared().pinAppearance(appearance);
        KitEnvironment::shared().setDensity(compact ? Density::compact : Density::regular);
        KitTestSupport::WarningCollector warnings;
        Fixture f(state != QLatin1String("never"));
        f.defaults().setValue(QString(CleanupPrefs::showsBlockedKey), true);
        const bool first = state == QLatin1String("never");
        if (first)
            f.work.gate(C::caches).close();
        QVERIFY(f.show(900, state == QLatin1String("inactive") ? 1100 : 760));
        if (first) {
            // The first scan at work, with the Full Disk Access hint.
            QTRY_COMPARE(f.work.gate(C::caches).waiting(), 1);
        } else {
            QVERIFY(f.idle());
        }
        if (state == QLatin1String("scanning")) {
            f.work.gate(C::trash).close();
            f.vm->rescan();
            QTRY_COMPARE(f.work.gate(C::trash).waiting(), 1);
        }
        if (state == QLatin1String("report") || state == QLatin1String("dialog")) {
            f.work.cannedReport = CleanupRunner::Report{
                124000000, 2, 1, 0, {}, {{QStringLiteral("Safari"), QStringLiteral("Safari läuft gerade")}}, {}, {}, {}};
            // One finding cleaned in part: what stayed, by target.
            f.work.cannedReport->partial = {
                {QStringLiteral("Papierkorb"),
                 {{QStringLiteral("/Users/tester/.Trash/Alte Bilder ö"),
                   QStringLiteral("Hat sich seit dem Suchen geändert – bitte erneut prüfen.")}}}};
            f.defaults().setValue(QString(PrefKey::asksBeforeCleanup), false);
            if (state == QLatin1String("dialog"))
                f.defaults().setValue(QString(CleanupPrefs::deletesPermanentlyKey), true);
            f.vm->clean();
            if (state == QLatin1String("report"))
                QVERIFY(f.idle());
            else
                QTRY_VERIFY(f.vm->dialog()->request());
        }
        if (state == QLatin1String("inactive"))
            emit f.vm->scrollRequested(QStringLiteral("weitere"), 0);
        if (state == QLatin1String("held")) {
            // The run came to "Safari" while it was in use: held back, listed.
            const CleanupItem safari = f.center->selectable(C::caches).first();
            CleanupRunner::Report report;
            report.freed = 4000000;
            report.permanent = 1;
            report.skipped = {{safari.title, QStringLiteral("Wird gerade benutzt: Safari")}};
            report.skippedIds = {safari.id()};
            f.work.cannedReport = report;
            CleanupItem held = safari;
            held.status = Status::blocked(QStringLiteral("Wird gerade von einem Programm benutzt."));
            held.reason = held.status.reason;
            held.preselected = false;
            f.work.runGate.close();
            f.defaults().setValue(QString(PrefKey::asksBeforeCleanup), false);
            f.defaults().setValue(QString(CleanupPrefs::showsBlockedKey), false);
            f.vm->clean();
            QTRY_COMPARE(f.work.runGate.waiting(), 1);
            f.work.set(C::caches, {held});
            f.work.set(C::trash, {});
            f.work.runGate.open();
            QVERIFY(f.idle());
        }
        if (state == QLatin1String("keyboard")) {
            // Tab to the third finding's button, its focus ring drawn.
            KeyboardUse::shared().start();
            for (int i = 0; i < 9; ++i)
                QTest::keyClick(f.window.get(), Qt::Key_Tab);
        }
        if (state == QLatin1String("statuses")) {
            f.work.gate(C::logs).close();
            f.center->activate(C::logs);
        }
        f.settleFrames();
        QTest::qWait(state == QLatin1String("dialog") || state == QLatin1String("report") ? 500 : 50);
        const QImage image = f.window->grabWindow();
        const QString file = KitTestSupport::renderDir() + QStringLiteral("/cleanup-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(image.save(file));
        const QStringList problems = LayoutChecks::problems(f.view);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
        f.work.openAll();
    }
};

QTEST_MAIN(TestCleanupView)
#include "tst_cleanup_view.moc"
