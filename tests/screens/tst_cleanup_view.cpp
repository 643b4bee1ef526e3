// The cleanup screen's QML over its view model on the real cleanup model:
// clicks on rows and boxes, the rescan shortcut, the dialog's keys, and the
// pictures of every state in every appearance and density (left in
// render/cleanup-*.png to be looked at). Last, a scan and clean of a
// generated Mac home with the real scanners and runner.
#include "cleanup/CleanupCenterTestSupport.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "CleanupRunner.h"
#include "CleanupViewModel.h"
#include "Format.h"
#include "FullDiskAccess.h"
#include "Kit.h"
#include "MacHome.h"
#include "Preferences.h"
#include "Theme.h"
#include "Workspace.h"

#include <QFile>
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

void click(QQuickItem *item, QPointF at = {})
{
    QVERIFY(item);
    const QPointF p = item->mapToScene(at.isNull() ? QPointF(item->width() / 2, item->height() / 2) : at);
    QTest::mouseClick(item->window(), Qt::LeftButton, {}, p.toPoint());
}

} // namespace tst_cleanup_view

using namespace tst_cleanup_view;

class TestCleanupView : public QObject
{
    Q_OBJECT

    struct Fixture : ModelFixture
    {
        QQmlEngine engine;
        std::unique_ptr<QQuickWindow> window;
        QQuickItem *view = nullptr;
        CleanupViewModel *vm = nullptr;
        RecordingWorkspace workspace;

        Fixture(bool granted = true)
        {
            FullDiskAccess::setOpenCheckForTesting([granted](const QString &) { return granted; });
            Workspace::setCurrent(&workspace);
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
            center = std::make_unique<CleanupCenter>(work.services(), clock);
            CleanupViewModel::useCenter(center.get());
        }
        ~Fixture()
        {
            window.reset();
            CleanupViewModel::useCenter(nullptr);
            Workspace::setCurrent(nullptr);
            FullDiskAccess::setOpenCheckForTesting({});
        }
        bool show(int width = 900, int height = 760)
        {
            QQmlComponent component(&engine);
            component.setData("import QtQuick\nimport QtQuick.Controls\nimport Quorvel.Screens.Cleanup\n"
                              "ApplicationWindow { color: 'transparent'; CleanupView { anchors.fill: parent } }",
                              QUrl(QStringLiteral("qrc:/cleanup-test.qml")));
            window.reset(qobject_cast<QQuickWindow *>(component.create()));
            if (!window) {
                qWarning() << component.errorString();
                return false;
            }
            window->resize(width, height);
            window->show();
            if (!QTest::qWaitForWindowExposed(window.get()))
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
        // A section's box: only its category.
        QQuickItem *section = named(f.root(), QStringLiteral("sectionBox"));
        QVERIFY(section);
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
        for (const char *state : {"never", "scanning", "statuses", "report", "dialog", "inactive"}) {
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
                124000000, 2, 1, 0, {}, {{QStringLiteral("Safari"), QStringLiteral("Safari läuft gerade")}}};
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
