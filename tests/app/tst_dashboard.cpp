// The dashboard on the demo Mac with the real engines: coming into view it
// lists the applications and estimates the cleanup, and the tiles show what
// they found; the savings card shows the demo's six months. Also checks what
// the demo Mac holds, the tile texts, and the updates tile on a real update
// center over doubles; the savings chart's colours against the card. Leaves
// render/dashboard-demo-<appearance>.png and render/savings-hc-dark.png to be
// looked at.
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "app/LaptopScreen.h"
#include "AppLibrary.h"
#include "DashboardModel.h"
#include "DashboardTexts.h"
#include "DemoMac.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "Paths.h"
#include "SavingsCenter.h"
#include "Theme.h"
#include "update-center/CenterFakes.h"
#include "ProjectFolderChooser.h"

#include <QDirIterator>
#include <QHash>
#include <QFileInfo>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <QTest>

namespace {

namespace {
// The first item below `root` (in the visual tree) that `wanted` accepts.
QQuickItem *findItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &wanted)
{
    // A match on the item itself comes before its children, so the walk is depth first and `root`
    // can be the answer. It follows childItems() and not QObject children, so it also reaches
    // items that are shown below `root` but owned elsewhere, such as a Repeater's delegates.
    if (wanted(root))
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, wanted))
            return found;
    return nullptr;
}
} // namespace

// Qt Test runs the private slots in the order they are declared, and the cases share process-wide
// state: Paths, Theme::shared(), DashboardModel::shared() and the savings store. A case that
// changes one of these puts it back through a scope guard or sets it afresh at its start, so keep
// the order in mind when adding one.
class TestDashboard : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the cases. If a check fails here, Qt Test runs none of them, so they may
    // rely on m_layout being filled.
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QVERIFY(m_dir.isValid());
        QString why;
        const auto layout = DemoMac::write(m_dir.filePath(QStringLiteral("demo")), &why);
        QVERIFY2(layout, qPrintable(why));
        m_layout = *layout;
        // Root and home have to be set before the store below is opened, because its path is asked
        // from Paths.
        Paths::setSystemRoot(m_layout.root);
        Paths::setHome(m_layout.home);
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        // The demo's savings, as scripts/run records them, before the store is first read.
        ManualClock clock;
        SavingsCenter store(QDir(Paths::appSupport()).filePath(QStringLiteral("Freigegeben.json")), clock);
        for (const DemoMac::Saving &s : DemoMac::savings(QDateTime::currentDateTimeUtc())) {
            // add() takes no date, so the clock is moved to each saving's own date first. Without
            // this step the entries would not be spread over the months that the chart is to show.
            clock.setNow(s.date);
            store.add(SavingsCenter::Source(s.source), s.bytes, s.title);
        }
    }

    // The savings chart's bars and legend marks stand out from the card:
    // the "Bereinigen" bars at 3:1 or more in every appearance (graphics),
    // and high contrast never lowers a source's contrast below its plain
    // appearance's.
    void savingsColoursStandOut()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel.Screens.Dashboard\nSavingsPanel {}\n", QUrl());
        std::unique_ptr<QObject> panel(component.create());
        QVERIFY2(panel, qPrintable(component.errorString()));
        // Theme is shared by the whole process. The guard takes the pin off even when a failed
        // check returns early.
        auto restore = qScopeGuard([] { Theme::shared().pinAppearance(std::nullopt); });
        // Drawn in dark with high contrast, to be looked at.
        QQuickWindow window;
        auto *item = qobject_cast<QQuickItem *>(panel.get());
        QVERIFY(item);
        Theme::shared().pinAppearance(Theme::Appearance::highContrastDark);
        // Read after pinning, so the window's background is the paper colour of the dark high
        // contrast appearance.
        window.setColor(Theme::shared().paper());
        window.resize(900, 420);
        // This sets the visual parent and not the owner: the panel still belongs to the unique_ptr
        // above. The window is declared later and so is destroyed before the panel.
        item->setParentItem(window.contentItem());
        item->setWidth(880);
        item->setX(10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A fixed wait is enough here, because the picture is only saved for the eye and nothing
        // is measured on it.
        QTest::qWait(1500);
        QVERIFY(window.grabWindow().save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("savings-hc-dark.png"))));
        using A = Theme::Appearance;
        // Relative luminance and contrast ratio as WCAG counts them.
        const auto luminance = [](const QColor &c) {
            // Turns a gamma-encoded sRGB channel into linear light; the smallest values lie on a
            // straight segment, the others on the power curve.
            const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
        };
        // The lighter colour goes on top, so the order of the arguments does not matter. White on
        // black gives (1 + 0.05) / (0 + 0.05) = 21, and a colour on itself gives 1.
        const auto contrast = [&](const QColor &a, const QColor &b) {
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        // A colour drawn over the card, its opacity taken into account.
        const auto over = [](const QColor &c, const QColor &card) {
            // Plain alpha blending per channel: at alpha 0.5, black over a white card becomes 0.5
            // grey, and at alpha 1 the card has no part in it. Measuring the unblended colour
            // would overrate a translucent one.
            const double a = c.alphaF();
            return QColor::fromRgbF(float(c.redF() * a + card.redF() * (1 - a)), float(c.greenF() * a + card.greenF() * (1 - a)),
                                    float(c.blueF() * a + card.blueF() * (1 - a)));
        };
        // Filled for all four appearances first, because the comparison further down needs the
        // plain and the high contrast figures side by side.
        QHash<A, QHash<QString, double>> ratios;
        for (A a : {A::light, A::dark, A::highContrastLight, A::highContrastDark}) {
            Theme::shared().pinAppearance(a);
            // Both the card and the panel's colours must be read after pinning, as they change
            // with the appearance.
            const QColor card = Theme::shared().raised();
            for (const char *source : {"cleanupColor", "purgeableColor", "uninstallColor"})
                ratios[a][QLatin1String(source)] =
                    contrast(over(panel->property(source).value<QColor>(), card), card);
            // Only the cleanup colour has a fixed lower bound. The other two are held to the
            // comparison between plain and high contrast.
            QVERIFY2(ratios[a][QStringLiteral("cleanupColor")] >= 3.0,
                     qPrintable(QStringLiteral("appearance %1: %2:1").arg(int(a)).arg(ratios[a][QStringLiteral("cleanupColor")])));
        }
        // The loop above has filled every key used here, so operator[] inserts nothing and the
        // iterators into the plain figures stay valid.
        for (const auto &[plain, high] : {std::pair{A::light, A::highContrastLight}, std::pair{A::dark, A::highContrastDark}})
            for (auto it = ratios[plain].cbegin(); it != ratios[plain].cend(); ++it)
                QVERIFY2(ratios[high][it.key()] >= it.value(),
                         qPrintable(QStringLiteral("%1: %2:1 in high contrast, %3:1 without")
                                        .arg(it.key()).arg(ratios[high][it.key()]).arg(it.value())));
    }

    // A tile whose caption takes two lines (the Mavrix tile in the compact
    // English window) keeps its title on the line of its neighbours'.
    void tileTitlesStayInLine()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import Quorvel.Screens.Dashboard
Row {
    spacing: 16
    width: 3 * 130 + 2 * 16
    DashboardTile { objectName: "short"; width: 130; height: 150; section: "cleanup"; value: "2,1 GB"; caption: "to clean up" }
    DashboardTile { objectName: "long"; width: 130; height: 150; section: "developer"; value: "4 projects"
                    caption: "3 caches, 2 simulators" }
    DashboardTile { objectName: "other"; width: 130; height: 150; section: "updates"; value: "5"; caption: "updates" }
}
)", QUrl());
        std::unique_ptr<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *row = qobject_cast<QQuickItem *>(made.get());
        QQuickWindow window;
        // The row is 3 * 130 + 2 * 16 = 422 wide, so the window is 442 wide, and 170 high for
        // tiles of 150. With the row placed at 10, 10 this leaves a margin of 10 on each side.
        window.resize(int(row->width()) + 20, 170);
        row->setParentItem(window.contentItem());
        row->setPosition(QPointF(10, 10));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.grabWindow().save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("dashboard-tiles-in-line.png"))));
        // Searches in two steps because the parts bear the same object names in every tile; a
        // search from the row alone could not tell whose caption it found. Gives null when the
        // tile or the part is missing.
        const auto part = [&](const char *tile, const char *name) {
            auto *t = row->findChild<QQuickItem *>(QLatin1String(tile));
            return t ? t->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
        };
        QQuickItem *longCaption = part("long", "tileCaption");
        QVERIFY(longCaption);
        // The precondition of the whole case: if the long caption fitted on one line, equal title
        // positions would prove nothing.
        QCOMPARE(longCaption->property("lineCount").toInt(), 2);
        QVERIFY(!longCaption->property("truncated").toBool());
        for (const char *name : {"tileTitle", "tileValue"}) {
            // Scene coordinates make positions from different tiles comparable, since each part's
            // own y counts from its parent.
            const qreal y = part("long", name)->mapToScene(QPointF(0, 0)).y();
            for (const char *tile : {"short", "other"})
                QCOMPARE(part(tile, name)->mapToScene(QPointF(0, 0)).y(), y);
        }
        // Every tile's parts stay inside its card.
        for (const char *tile : {"short", "long", "other"}) {
            auto *t = row->findChild<QQuickItem *>(QLatin1String(tile));
            const QQuickItem *caption = part(tile, "tileCaption");
            // The caption's lower edge, expressed in the tile's coordinates, must leave 8 free
            // below it: at a height of 150 it may reach 142 at most.
            QVERIFY(caption->mapToItem(t, QPointF(0, caption->height())).y() <= t->height() - 8);
        }
    }

    void cleanupTexts_data()
    {
        QTest::addColumn<std::optional<qint64>>("estimate");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        // An empty optional means that no estimate exists yet, which must not be mistaken for an
        // estimate of 0, the next row.
        QTest::newRow("no estimate") << std::optional<qint64>() << QStringLiteral("…") << QStringLiteral("wird ermittelt …");
        QTest::newRow("zero") << std::optional<qint64>(0) << QStringLiteral("Alles sauber")
                              << QStringLiteral("nichts Sicheres zu entfernen");
        // An estimate below zero reads like zero, so no negative size reaches the tile.
        QTest::newRow("negative") << std::optional<qint64>(-4) << QStringLiteral("Alles sauber")
                                  << QStringLiteral("nichts Sicheres zu entfernen");
        // Sizes count in powers of ten: 9200000 / 1000000 = 9.2, written with the German decimal
        // comma.
        QTest::newRow("some") << std::optional<qint64>(9200000) << QStringLiteral("9,2 MB")
                              << QStringLiteral("sicher bereinigen");
    }
    void cleanupTexts()
    {
        QFETCH(std::optional<qint64>, estimate);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        // The expected comma depends on the default locale, which is process-wide; the guard sets
        // it to C again, even after a failed comparison.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        QCOMPARE(DashboardTexts::cleanupValue(estimate), value);
        QCOMPARE(DashboardTexts::cleanupCaption(estimate), caption);
        QCOMPARE(DashboardTexts::memoryValue(std::nullopt), QStringLiteral("…"));
        // The count is withheld while the first argument is false, so the 12 must not show up
        // before it is true.
        QCOMPARE(DashboardTexts::installedValue(false, 12), QStringLiteral("…"));
        QCOMPARE(DashboardTexts::installedValue(true, 12), QStringLiteral("12"));
    }

    void updatesTexts_data()
    {
        // checking, checked, total, results, available, a check has ended
        QTest::addColumn<DashboardTexts::UpdateState>("state");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        QTest::newRow("first start") << DashboardTexts::UpdateState{} << QStringLiteral("…")
                                     << QStringLiteral("wird geprüft …");
        // A running check whose total is still 0 has no progress worth showing, so the caption
        // stays general instead of reading "0 von 0".
        QTest::newRow("checking, total unknown") << DashboardTexts::UpdateState{true, 0, 0, 0, 0, false}
                                                 << QStringLiteral("…") << QStringLiteral("wird geprüft …");
        // With results in and none of them an update, the value already gives a verdict while the
        // caption still counts: 12 checked out of 40.
        QTest::newRow("checking 12 of 40") << DashboardTexts::UpdateState{true, 12, 40, 12, 0, false}
                                           << QStringLiteral("Alles aktuell") << QStringLiteral("12 von 40 geprüft …");
        // No results after an ended check is a state of its own. The caption has to say so, or the
        // tile would seem to wait for ever.
        QTest::newRow("check ended without results") << DashboardTexts::UpdateState{false, 0, 0, 0, 0, true}
                                                     << QStringLiteral("…") << QStringLiteral("Prüfung ohne Ergebnis");
        // Differs from the row above in the first field only: a running check takes precedence
        // over the empty one before it.
        QTest::newRow("rechecking after an empty check") << DashboardTexts::UpdateState{true, 0, 0, 0, 0, true}
                                                         << QStringLiteral("…") << QStringLiteral("wird geprüft …");
        QTest::newRow("nothing available") << DashboardTexts::UpdateState{false, 9, 9, 9, 0, true}
                                           << QStringLiteral("Alles aktuell") << QStringLiteral("keine Updates verfügbar");
        QTest::newRow("three available") << DashboardTexts::UpdateState{false, 9, 9, 9, 3, true}
                                         << QStringLiteral("3 Updates") << QStringLiteral("verfügbar");
        // Never all clear while apps could not be checked.
        QTest::newRow("some not checkable") << DashboardTexts::UpdateState{false, 12, 12, 12, 0, true, 8}
                                            << QStringLiteral("Keine Updates") << QStringLiteral("8 nicht prüfbar");
        // The seventh field counts the apps that could not be checked. Here it equals the 8
        // results, so nothing can be said about any app, while in the row above 12 - 8 = 4 were
        // checked and a cautious "Keine Updates" is possible.
        QTest::newRow("none checkable") << DashboardTexts::UpdateState{false, 8, 8, 8, 0, true, 8}
                                        << QStringLiteral("Nicht prüfbar") << QStringLiteral("keine App ließ sich prüfen");
        // Updates found win over the unchecked apps: with 2 available, the 8 are not mentioned.
        QTest::newRow("updates beside unchecked") << DashboardTexts::UpdateState{false, 12, 12, 12, 2, true, 8}
                                                  << QStringLiteral("2 Updates") << QStringLiteral("verfügbar");
    }
    void updatesTexts()
    {
        QFETCH(DashboardTexts::UpdateState, state);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        QCOMPARE(DashboardTexts::updatesValue(state), value);
        QCOMPARE(DashboardTexts::updatesCaption(state), caption);
    }

    void demoHolds()
    {
        QVERIFY(QFileInfo::exists(m_layout.root + QStringLiteral("/Applications/Firefox.app/Contents/Info.plist")));
        QVERIFY(QFileInfo(m_layout.home + QStringLiteral("/.Trash")).isDir());
        QVERIFY(QFileInfo(m_layout.home + QStringLiteral("/Library/Developer/Xcode/DerivedData")).isDir());
        // QDir::isEmpty() is also true for a folder that does not exist, so this proves both that
        // the receipts folder is there and that it holds something.
        QVERIFY(!QDir(m_layout.root + QStringLiteral("/private/var/db/receipts")).isEmpty());
        int projectFiles = 0;
        QDirIterator it(m_layout.home + QStringLiteral("/Projects"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            // Manifests are small by nature and are left out of both the size check and the count.
            if (f.fileName().contains(QLatin1String("toml")) || f.fileName() == QLatin1String("package.json"))
                continue;
            QVERIFY2(f.size() >= 8 * 1024, qPrintable(f.filePath()));
            ++projectFiles;
        }
        // Guards the loop above, which would pass without checking anything if the project tree
        // were empty.
        QVERIFY(projectFiles > 50);
        // A second write into the same place is refused, nothing changed.
        QString why;
        QVERIFY(!DemoMac::write(m_dir.filePath(QStringLiteral("demo")), &why));
        QVERIFY(why.contains(QLatin1String("exists")));
    }

    void savingsSpanSixMonths()
    {
        // A fixed moment keeps the result independent of the day on which the test runs.
        const QDateTime now(QDate(2026, 12, 17), QTime(8, 0), Qt::UTC);
        const QList<DemoMac::Saving> list = DemoMac::savings(now);
        QSet<int> months;
        for (qsizetype i = 0; i < list.size(); ++i) {
            QVERIFY(list[i].date <= now);
            QVERIFY(list[i].bytes > 0);
            // Equal dates are allowed, going back is not. initTestCase() sets its clock along this
            // list, so the order keeps that clock from running backwards.
            if (i > 0)
                QVERIFY(list[i - 1].date <= list[i].date);
            // Numbers the months across years: December 2026 is 2026 * 12 + 12 = 24324 and January
            // 2027 is 2027 * 12 + 1 = 24325. The month alone would merge the same month of two
            // years.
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

        // Declared first so that it is destroyed last. On an early return the window goes first,
        // then the engine, then the guard takes the pointer out of the shared model, and only then
        // does the library go.
        AppLibrary library;
        DashboardModel::shared().setLibrary(&library);
        // A failed check leaves no pointer to this library behind for the next case.
        auto unset = qScopeGuard([] { DashboardModel::shared().setLibrary(nullptr); });
        QQmlEngine engine;
        LayoutModel layout;
        // Set before the component is created, so the name already resolves when the window's
        // bindings first run.
        engine.rootContext()->setContextProperty(QStringLiteral("appLayout"), &layout);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/MainWindow.qml")));
        QScopedPointer<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(made.data());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Reads the model and not the screen. An unknown section gives an empty map, whose values
        // read as empty strings.
        auto tile = [](const QString &section) {
            for (const QVariant &v : DashboardModel::shared().tiles())
                if (v.toMap().value(QStringLiteral("section")).toString() == section)
                    return v.toMap();
            return QVariantMap();
        };
        // Nothing here asks for a scan; showing the window is what sets it off.
        QTRY_VERIFY_WITH_TIMEOUT(library.hasScanned(), 60000);
        QCOMPARE(tile(QStringLiteral("uninstall")).value(QStringLiteral("value")).toString(),
                 QString::number(library.installedCount()));
        QVERIFY(library.installedCount() >= 8);
        // A missing tile would pass this wait too, as its empty value differs from the ellipsis.
        // The caption check that follows would catch it.
        QTRY_VERIFY_WITH_TIMEOUT(tile(QStringLiteral("cleanup")).value(QStringLiteral("value")) != QStringLiteral("…"), 60000);
        QCOMPARE(tile(QStringLiteral("cleanup")).value(QStringLiteral("caption")).toString(), QStringLiteral("sicher bereinigen"));
        // A refresh of the figures keeps the tiles (and with them hover and
        // motion). They fill in after the window's first frame.
        QPointer<QQuickItem> cleanupTile;
        // The QPointer is the point of the check below: it turns null if the tile is destroyed,
        // which a plain pointer would not reveal.
        QTRY_VERIFY_WITH_TIMEOUT(cleanupTile = findItem(window->contentItem(), [](QQuickItem *item) {
                                     return item->objectName() == QLatin1String("tile-cleanup");
                                 }),
                                 60000);
        {
            AppLibrary unscanned;
            // Swapping in a library that has not scanned changes the figures under the living
            // window. The guard on the next line is declared after `unscanned`, so the model is
            // back on the real library before this one is destroyed.
            DashboardModel::shared().setLibrary(&unscanned);
            auto back = qScopeGuard([&] { DashboardModel::shared().setLibrary(&library); });
            // Delegates that a view drops are deleted later through the event loop. Carrying out
            // these deletions now makes a rebuilt tile show up as a null pointer in the next
            // check; without this it could still look alive.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(cleanupTile);
            QCOMPARE(tile(QStringLiteral("uninstall")).value(QStringLiteral("value")).toString(), QStringLiteral("…"));
            QCOMPARE(cleanupTile->property("caption").toString(), QStringLiteral("sicher bereinigen"));
        }

        // The savings card shows the demo's months.
        // It fills in after the window's first frame.
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QQuickItem *>(QStringLiteral("savingsPanel")), 60000);
        auto *panel = window->findChild<QQuickItem *>(QStringLiteral("savingsPanel"));
        auto *figures = panel->property("model").value<QObject *>();
        QVERIFY(figures && figures->property("hasSavings").toBool());
        // Waits until the figures' build-up has reached its end, so that the picture and the
        // layout check below see the finished card.
        QTRY_COMPARE(figures->property("aufbau").toDouble(), 1.0);
        QTest::qWait(400);

        const QImage image = window->grabWindow();
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("dashboard-demo-%1.png").arg(name))));
        const QStringList found = LayoutChecks::problems(window->contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));

        // The history popover, opened from the card's button.
        QQuickItem *details = findItem(window->contentItem(), [](QQuickItem *item) {
            // The class is asked by name because its header is private to Qt. It is needed beside
            // the text, since a label inside the button can carry the same text.
            return item->inherits("QQuickAbstractButton") && item->property("text").toString() == QLatin1String("Einzelheiten");
        });
        QVERIFY(details);
        QTest::mouseClick(window, Qt::LeftButton, {}, details->mapToScene(QPointF(details->width() / 2, details->height() / 2)).toPoint());
        // Made on its first opening.
        QObject *history = nullptr;
        // Searched with findChild() and not findItem(), because a Qt Quick popup is an object and
        // not an item in the visual tree.
        QTRY_VERIFY((history = panel->findChild<QObject *>(QStringLiteral("savingsHistory"))));
        QTRY_VERIFY(history->property("opened").toBool());
        QVERIFY(window->grabWindow().save(
            QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("dashboard-history-%1.png").arg(name))));
        // Closed again so that the popover is out of the way when the badge is clicked.
        QMetaObject::invokeMethod(history, "close");

        // A milestone just crossed: the badge on the card's top edge, gone when clicked.
        SavingsCenter::shared().setReachedMilestone(25 * SavingsCenter::GB);
        QCOMPARE(figures->property("milestoneText").toString(), QStringLiteral("Marke erreicht: 25 GB freigegeben!"));
        auto *badge = panel->findChild<QQuickItem *>(QStringLiteral("milestoneBadge"));
        QVERIFY(badge);
        // The badge's parent is what gets scaled. Waiting for full size makes both the picture and
        // the click position below reliable.
        QTRY_COMPARE(badge->parentItem()->scale(), 1.0);
        QVERIFY(window->grabWindow().save(
            QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("dashboard-badge-%1.png").arg(name))));
        QTest::mouseClick(window, Qt::LeftButton, {}, badge->mapToScene(QPointF(badge->width() / 2, badge->height() / 2)).toPoint());
        // The click clears the milestone in the center at once, whereas the badge may take a while
        // to disappear, hence the waiting check after it.
        QCOMPARE(SavingsCenter::shared().reachedMilestone(), std::nullopt);
        QTRY_VERIFY(!badge->parentItem()->isVisible());

        // The window goes before the model loses its library, so no tile on screen has to follow
        // that last change.
        made.reset();
        DashboardModel::shared().setLibrary(nullptr);
    }

    // The project tool's own folder dialog (where the desktop has no
    // chooser): it opens at the start folder with its first folder chosen,
    // Open answers with the chosen folder, Cancel and closing the window with
    // nothing; a second request while one is open answers nothing.
    void projectFolderDialog_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("open") << "accept";
        QTest::newRow("cancel") << "reject";
        QTest::newRow("window closed") << "close";
    }
    void projectFolderDialog()
    {
        QFETCH(QString, action);
        QTemporaryDir dir;
        const QString start = dir.filePath(QStringLiteral("Entwicklung"));
        const QString project = start + QStringLiteral("/Mein Projekt ä");
        // One call creates the start folder, the project and its subfolder. The project is the
        // start folder's single entry, and its blank and umlaut must survive the way through the
        // dialog's URLs and back.
        QVERIFY(QDir().mkpath(project + QStringLiteral("/node_modules")));
        ProjectFolderChooser chooser;
        chooser.setUsesDesktopPortal(false);
        // choose() returns while the dialog is still open, which lets the test operate it; the
        // answer arrives through the future.
        QFuture<std::optional<QString>> chosen =
            chooser.choose({QStringLiteral("Untersuchen"), QStringLiteral("Projektordner wählen."), start, QString(),
                            QString()});
        QVERIFY(!chosen.isFinished());
        QFuture<std::optional<QString>> second =
            chooser.choose({QStringLiteral("Untersuchen"), QString(), start, QString(), QString()});
        QVERIFY(second.isFinished());
        QCOMPARE(second.result(), std::nullopt);

        // The window belongs to the chooser and is gone after the answer. The QPointer lets the
        // last check of this case wait for that.
        QPointer<QQuickWindow> window = chooser.dialogWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The title is the message handed to choose(), less its full stop.
        QCOMPARE(window->title(), QStringLiteral("Projektordner wählen"));
        QObject *dialog = window->findChild<QObject *>(QStringLiteral("projectFolderDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(start));
        // Nothing is picked at first; the arrow picks the project's row.
        QCOMPARE(dialog->property("selectedFolder").toUrl(), QUrl::fromLocalFile(start));
        // Keyboard focus inside the window depends on its being active, and the arrow key below
        // needs it.
        window->requestActivate();
        // Pressed until the list has read the folder: the one row stays picked.
        QVERIFY(QTest::qWaitFor([&] {
            QTest::keyClick(window, Qt::Key_Down);
            return dialog->property("selectedFolder").toUrl() == QUrl::fromLocalFile(project);
        }, 20000));
        if (action == QLatin1String("close")) {
            window->close();
        } else if (action == QLatin1String("accept")) {
            // The dialog's own button, as the user clicks it.
            QQuickItem *open = nullptr;
            // Walks the visual tree level by level, with the list as its queue. The test for a
            // clicked() signal tells the button from a label with the same text; the text itself
            // is the first value given to choose().
            QList<QQuickItem *> items{window->contentItem()};
            while (!items.isEmpty()) {
                QQuickItem *item = items.takeFirst();
                items << item->childItems();
                if (item->isVisible() && item->property("text").toString() == QLatin1String("Untersuchen")
                    && item->metaObject()->indexOfSignal("clicked()") >= 0)
                    open = item;
            }
            QVERIFY(open);
            // A disabled button would swallow the click, and one not yet laid out has no usable
            // centre.
            QTRY_VERIFY(open->isEnabled() && open->width() > 0);
            const QPoint at = open->mapToScene(QPointF(open->width() / 2, open->height() / 2)).toPoint();
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
        } else {
            QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
        }
        QTRY_VERIFY(chosen.isFinished());
        // Only accepting returns the folder. It was picked in all three cases, so the other two
        // also show that a mere selection is not handed out.
        QCOMPARE(chosen.result(), action == QLatin1String("accept") ? std::optional<QString>(project) : std::nullopt);
        QTRY_VERIFY(!window);
    }

    // Last: the rig moves the system root to its own tree.
    void updatesTileFollowsTheCenter()
    {
        CenterRig rig;
        // Declared after the rig and before the guard, so at the end the dashboard lets go of the
        // center first, then the center is destroyed, and the rig it was made from goes last.
        auto center = rig.make();
        DashboardModel &dashboard = DashboardModel::shared();
        dashboard.setUpdates(center.get());
        auto restore = qScopeGuard([&] { dashboard.setUpdates(nullptr); });
        auto updatesTile = [&] {
            // Picks the tile by its position, so a change in the order of the dashboard's tiles
            // has to be followed here.
            const QVariantMap t = dashboard.tiles().at(2).toMap();
            return QStringList{t.value(QStringLiteral("value")).toString(), t.value(QStringLiteral("caption")).toString(),
                               t.value(QStringLiteral("busy")).toBool() ? QStringLiteral("busy") : QString()};
        };
        // Before any check the caption already speaks of checking, but the tile is not busy.
        QCOMPARE(updatesTile(), (QStringList{QStringLiteral("…"), QStringLiteral("wird geprüft …"), QString()}));

        // No applications: the check ends without a result and says so.
        CenterRig::check(*center);
        QCOMPARE(updatesTile(), (QStringList{QStringLiteral("…"), QStringLiteral("Prüfung ohne Ergebnis"), QString()}));

        const InstalledApp a = rig.app(QStringLiteral("Alpha"), QStringLiteral("com.example.alpha"), QStringLiteral("1.0"));
        const InstalledApp b = rig.app(QStringLiteral("Beta"), QStringLiteral("com.example.beta"), QStringLiteral("2.0"));
        rig.fakes.installed = {a, b};
        // Only Alpha is given an update, from 1.0 to 1.1. Beta's answer comes from answerFor()
        // without an entry here, so one update is expected in the end.
        rig.fakes.answers.insert(a.bundleID, CenterRig::info(a, UpdateInfo::StatusKind::available, QStringLiteral("1.1")));
        // Holds the check back so that its middle state can be observed; otherwise it could be
        // over before the tile is read.
        rig.fakes.holdChecks = true;
        bool finished = false;
        center->check([&] { finished = true; });
        // The total is known only some time after check() has returned. Read earlier, the caption
        // could not yet name the 2.
        QTRY_VERIFY(center->totalCount() == 2);
        QCOMPARE(updatesTile(), (QStringList{QStringLiteral("…"), QStringLiteral("0 von 2 geprüft …"), QStringLiteral("busy")}));
        // Releases the held check with both answers. They come from another thread, so the end is
        // awaited through the callback instead of being read at once.
        CenterFakes::finishFromThread(rig.fakes.held.first(), {rig.fakes.answerFor(a), rig.fakes.answerFor(b)});
        QTRY_VERIFY(finished);
        QCOMPARE(updatesTile(), (QStringList{QStringLiteral("1 Updates"), QStringLiteral("verfügbar"), QString()}));
    }

private:
    // Holds the demo for the whole run and removes it when the test object is destroyed.
    // demoHolds() relies on the same "demo" folder still being there.
    QTemporaryDir m_dir;
    DemoMac::Layout m_layout;
};

} // namespace

QUORVEL_LAPTOP_TEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
