// Draws the update rows in every state, the compact rows, the recently
// updated rows with their countdown and the eight pills, in each appearance
// and both densities, also with hostile names and messages. Leaves
// render/update-rows-<appearance>-<density>.png to be looked at and fails on
// a QML warning, cut-off text or a placeholder symbol. Then presses buttons
// and checks what the rows ask for.
#include "Clock.h"
#include "Kit.h"
#include "RecentCountdown.h"
#include "RecentRowColumns.h"
#include "Theme.h"
#include "UpdateGrid.h"
#include "UpdateRowColumns.h"
#include "UpdatesClock.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

namespace tst_update_render {

using Step = UpdateInstaller::Step;

// Rows are built by index from the three lists, so a list set from C++ makes or drops rows at
// once. Handlers write a word and the row's index to the log, which lets a test tell which row
// raised what. The object names "full0", "compact0" and "recent0" are the handles the tests search
// by, so renaming them here breaks the lookups below.
const char *const page = R"(
import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Updates

Rectangle {
    id: page
    color: Theme.paper
    property var full: []
    property var compact: []
    property var recent: []
    property var log: []
    implicitHeight: column.implicitHeight + 32

    function note(what) { log = log.concat([what]) }

    Component {
        id: download
        SecondaryButton { size: "compact"; fixedWidth: UpdateGrid.buttonWidth; text: "Direkt-Download" }
    }
    Component {
        id: unskip
        SecondaryButton { size: "compact"; fixedWidth: UpdateGrid.buttonWidth; text: "Wieder anzeigen" }
    }

    Column {
        id: column
        x: 16
        y: 16
        width: page.width - 32
        spacing: 14

        Repeater {
            model: page.full.length
            UpdateRow {
                objectName: "full" + index
                width: column.width
                columns: page.full[index]
                onAction: page.note("action " + index)
                onSkip: page.note("skip " + index)
                onDismiss: page.note("dismiss " + index)
                onStopWatching: page.note("stopWatching " + index)
                onUpdateInApp: page.note("updateInApp " + index)
                onOverride: page.note("override " + index)
                onOpenAddress: (address) => page.note("open " + address)
                onUninstallRequested: page.note("uninstall " + index)
            }
        }
        Repeater {
            model: page.compact.length
            CompactUpdateRow {
                objectName: "compact" + index
                width: column.width
                columns: page.compact[index]
                middle: download
                trailing: unskip
                onStopWatching: page.note("stopWatching compact " + index)
            }
        }
        Repeater {
            model: page.recent.length
            RecentUpdateRow {
                objectName: "recent" + index
                width: column.width
                columns: page.recent[index]
                onDismiss: page.note("dismiss recent " + index)
                onRestoreRequested: page.note("restore " + index)
                onTrashRequested: page.note("trash " + index)
                onOpenApp: page.note("openApp " + index)
            }
        }
        Flow {
            width: column.width
            spacing: 10
            Repeater {
                model: UpdateVocabulary.pillNames()
                StatusPillView { pill: UpdateVocabulary.pill(modelData) }
            }
        }
    }
}
)";

UpdateInfo update(const QString &name, const QString &version = QStringLiteral("1.9"))
{
    UpdateInfo info;
    info.app.url = QStringLiteral("/Applications/%1.app").arg(name);
    info.app.name = name;
    // Hashing keeps the ID short and plain whatever the name holds: the name of 10000 letters
    // still ends in a row of digits.
    info.app.bundleID = QStringLiteral("com.example.") + QString::number(qHash(name));
    info.app.version = version;
    info.latestVersion = QStringLiteral("2.0.1");
    info.status = UpdateInfo::Status::of(UpdateInfo::StatusKind::available);
    info.source = UpdateInfo::Source::sparkle;
    info.mechanism = UpdateMechanism::sparkle(QUrl("https://example.com/feed.xml"), std::nullopt);
    SparkleItem item;
    item.downloadURL = QUrl("https://example.com/app.dmg");
    info.sparkleItem = item;
    // Notes and homepage differ on purpose of the checks in presses(): the idle row has to open
    // the first, the failed row the second.
    info.releaseNotesURL = QUrl("https://example.com/notes");
    info.homepage = QUrl("https://example.com/");
    return info;
}

// Depth-first search through the visual children, with the first match winning. Rows made by a
// Repeater hang in the visual tree and not below the page as QObject children, so findChild would
// miss them. Slot names repeat in each row, therefore callers look up the row first and search
// inside it. The root is read at once and must not be null, while a name that is not found gives
// null.
QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

// Presses the middle of the item. The item must exist, be laid out and lie inside the window, so
// Page::shoot() has to run first; before that the rows have no final position.
void click(QQuickWindow &window, QQuickItem *item)
{
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// QML needs a plain list with a length and an index, so each value is wrapped on its own instead
// of the QList as a whole.
template<typename T>
QVariantList variants(const QList<T> &list)
{
    QVariantList out;
    for (const T &value : list)
        out << QVariant::fromValue(value);
    return out;
}

// Holds one live page in its own window. Members are destroyed in reverse order: first the page in
// made, then the window, then the engine, so the page never outlives what it runs on. Keep that
// order when adding members. root only points into made and stays null until make() has succeeded.
struct Page
{
    QQmlEngine engine;
    QQuickWindow window;
    QScopedPointer<QObject> made;
    QQuickItem *root = nullptr;

    bool make(int width)
    {
        QQmlComponent component(&engine);
        component.setData(page, QUrl());
        made.reset(component.create());
        // A typing error in the QML text or a missing module ends here: create() gives null, the
        // reasons are printed, and the caller's QVERIFY stops the test before root is used.
        if (!made) {
            qWarning() << component.errorString();
            return false;
        }
        root = qobject_cast<QQuickItem *>(made.data());
        // This sets the visual parent only, which puts the page into the window to be drawn.
        // Ownership stays with made.
        root->setParentItem(window.contentItem());
        window.resize(width, 400);
        root->setWidth(width);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Tall enough for everything; a grab lays out and draws at once.
    QImage shoot()
    {
        // The height is read again in each round because a layout pass can change it, for instance
        // when text wraps or the pills flow onto another line. Rounding up keeps a fraction of a
        // pixel from cutting the bottom: 812.3 becomes 813.
        for (int round = 0; round < 3; ++round) {
            const int height = int(std::ceil(root->implicitHeight()));
            window.resize(window.width(), height);
            root->setHeight(height);
            window.grabWindow();
        }
        return window.grabWindow();
    }
    QStringList log() const { return root->property("log").toStringList(); }
};


// Qt Test runs the slots in the order they are declared. They share the appearance, the density
// and the one clock, so each test pins the appearance it needs. countdownTicks() moves the clock
// and stands last; a test added after it would start 30 s later than noon.
class TestUpdateRender : public QObject
{
    Q_OBJECT

    ManualClock m_clock{QDateTime(QDate(2026, 3, 9), QTime(12, 0), Qt::UTC)};

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        QuorvelLook::apply();
        // The clock is a member of this object and is handed over by address, so cleanupTestCase()
        // has to take it back before the object goes.
        UpdatesClock::set(&m_clock);
    }
    // Undoes the process-wide settings. Reduced motion is switched on by states() and stays on for
    // the tests after it until this point.
    void cleanupTestCase()
    {
        UpdatesClock::set(nullptr);
        Theme::shared().pinAppearance(std::nullopt);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
        KitEnvironment::shared().setReduceMotion(false);
    }

    // The rows take the width they are given; the window width is unused.
    void states_data() { KitTestSupport::addLookRows(0, 0); }
    // Runs once for each look. It builds the row values first, shows them on one page, saves the
    // picture, and only then checks layout, warnings and alignment.
    void states()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, density);
        Theme::shared().pinAppearance(appearance);
        KitEnvironment::shared().setDensityName(density);
        KitEnvironment::shared().setReduceMotion(true);
        const bool on = density == QLatin1String("compact"); // the shortcut column in one of the two

        QList<UpdateRowColumns> full;
        UpdateInfo plain = update(QStringLiteral("Öl Maler"));
        // The counterpart to the plain update: no download, no addresses, no installed version and
        // no known mechanism. It shows how a row looks when the optional parts are absent, once
        // idle and once failed.
        UpdateInfo bare = update(QStringLiteral("Keine Aktion"));
        bare.sparkleItem.reset();
        bare.mechanism = UpdateMechanism::of(UpdateMechanism::Kind::other);
        bare.homepage.reset();
        bare.releaseNotesURL.reset();
        bare.app.version.reset();
        // Ten rows, to which the hostile ones add two, so the names run from full0 to full11. The
        // download step has 5 bytes and no total, so no fraction can be worked out for it.
        full << UpdateRowColumns::make(plain, RowState(), false, on)
             << UpdateRowColumns::make(bare, RowState(), false, on)
             << UpdateRowColumns::make(plain, RowState::handedOff("Installer von macOS geöffnet – bitte dort fortfahren."),
                                       false, on)
             << UpdateRowColumns::make(plain, RowState::done("Auf Version 2.0.1 aktualisiert."), false, on)
             << UpdateRowColumns::make(plain, RowState::installing(Step::of(Step::Kind::securing)), false, on)
             << UpdateRowColumns::make(plain, RowState::installing(Step::downloading(5, std::nullopt)), false, on)
             << UpdateRowColumns::make(plain, RowState::openingApp(), false, on)
             << UpdateRowColumns::make(plain, RowState::watching("Im App Store geöffnet – dort auf „Aktualisieren“ "
                                                                "klicken."),
                                       false, on)
             << UpdateRowColumns::make(plain,
                                       RowState::failed("Die Signatur passt nicht zum Entwickler der installierten "
                                                        "Version. Es wurde nichts verändert."),
                                       true, on)
             << UpdateRowColumns::make(bare, RowState::failed("Download fehlgeschlagen."), false, on);
        // Hostile input: a very long name, breaks and markup in versions and messages.
        UpdateInfo hostile = update(QString(10000, QChar(u'W')), QStringLiteral("1.0\n<b>2</b>"));
        // U+202E turns the reading direction around for what follows, so "gnp.exe" would be
        // displayed as "exe.png" if the character reached the text unfiltered.
        hostile.latestVersion = QStringLiteral("9.9\u202Egnp.exe");
        // The two messages place their line break differently: one near the start with 10000
        // letters after it, the other behind 500 letters, where a shortened text may never reach
        // it.
        full << UpdateRowColumns::make(hostile, RowState::failed(QStringLiteral("Fehler\n<i>x</i> ")
                                                                  + QString(10000, QChar(u'y'))),
                                       false, on)
             << UpdateRowColumns::make(hostile, RowState::done(QString(500, QChar(u'z')) + "\nzweite Zeile"), false,
                                       on);

        // The order matters for the first two entries: compact0 and compact1 are looked up by
        // index at the end of this test. They are built with opposite flags, and yet their
        // trailing controls have to start at the same x.
        QList<CompactRowColumns> compact;
        UpdateInfo current = update(QStringLiteral("Tabellen"));
        current.status = UpdateInfo::Status::of(UpdateInfo::StatusKind::upToDate);
        UpdateInfo managed = update(QStringLiteral("Editor"));
        managed.status = UpdateInfo::Status::of(UpdateInfo::StatusKind::managedByApp);
        managed.mechanism = UpdateMechanism::managed(QStringLiteral("Setapp"), QStringLiteral("com.setapp.x"));
        UpdateInfo apple = update(QStringLiteral("Safari"));
        apple.app.bundleID = QStringLiteral("com.apple.Safari");
        apple.status = UpdateInfo::Status::unknown(QStringLiteral("Kein Feed"));
        apple.mechanism = UpdateMechanism::of(UpdateMechanism::Kind::other);
        const QString detail = QStringLiteral("Version 1.9 · neueste 2.0.1");
        compact << CompactRowColumns::make(current, detail, RowState(), std::nullopt, true, false, on)
                << CompactRowColumns::make(plain, detail, RowState(), UpdateStatusPill(UpdateStatusPill::skipped),
                                           false, true, on)
                << CompactRowColumns::make(managed, detail, RowState::done("Aktualisiert auf 2.0.1."), std::nullopt,
                                           false, true, on)
                << CompactRowColumns::make(managed, detail, RowState::watching("App geöffnet."), std::nullopt, true,
                                           true, on)
                << CompactRowColumns::make(managed, detail, RowState::openingApp(), std::nullopt, true, true, on)
                << CompactRowColumns::make(apple, QString(3000, QChar(u'd')) + "\nmehr", RowState::failed("Nicht "
                                                                                                          "gefunden."),
                                           std::nullopt, false, true, on)
                << CompactRowColumns::make(hostile, QStringLiteral("a\nb"), RowState(), std::nullopt, false, false,
                                           on);

        const QDateTime now = m_clock.now();
        // Builds an entry dated back from the fixed clock. With 23 hours the date is 13:00 UTC on
        // the day before, which leaves one hour of the day that countdownTicks() shows an entry to
        // last.
        auto entry = [&](const QString &name, int hoursAgo) {
            RecentUpdate r;
            r.url = QStringLiteral("/Applications/%1.app").arg(name);
            r.name = name;
            // Cutting after 20 characters keeps the 5000 letters and the line break of the third
            // name out of the ID.
            r.bundleID = QStringLiteral("com.example.") + name.toLower().left(20);
            r.fromVersion = QStringLiteral("4.2");
            r.toVersion = QStringLiteral("4.3");
            r.date = now.addSecs(-3600 * hoursAgo);
            r.method = QStringLiteral("Über Quorvel installiert");
            return r;
        };
        QList<RecentUpdate> list{entry(QStringLiteral("Notizen"), 2), entry(QStringLiteral("Karten"), 23),
                                 entry(QString(5000, QChar(u'N')) + "\nx", 0)};
        // Only the second entry has been launched, 1200 s or 20 minutes before now. The third one
        // carries the hostile version and method.
        list[1].launchedAt = now.addSecs(-1200);
        list[2].fromVersion = QStringLiteral("1\n2");
        list[2].method = QString(800, QChar(u'm'));
        RecentRowColumns::Lookups lookups;
        // The lookups answer from fixed values, so the rows do not depend on the machine the test
        // runs on. Only "Notizen" has a previous version, equal to the 4.2 it was updated from.
        lookups.previous = [](const RecentUpdate &r) -> std::optional<UpdateSafety::Backup> {
            if (r.name != QLatin1String("Notizen"))
                return std::nullopt;
            UpdateSafety::Backup b;
            b.version = QStringLiteral("4.2");
            return b;
        };
        // Only "Karten" has a download left over. Together with the lookup above, the three rows
        // show a backup, a download and neither.
        lookups.downloads = [](const RecentUpdate &r) {
            return r.name == QLatin1String("Karten") ? QStringList{"/Users/u/Downloads/Karten.dmg"} : QStringList();
        };
        const QList<RecentRowColumns> recent = RecentRowColumns::forList(list, lookups, on, now);

        // Created before the page so that warnings raised while the QML loads and binds count too.
        KitTestSupport::WarningCollector warnings;
        Page p;
        QVERIFY(p.make(1240));
        // The page starts with empty lists and gets its rows while it is already shown. shoot()
        // must follow, as the new rows change the height.
        p.root->setProperty("full", variants(full));
        p.root->setProperty("compact", variants(compact));
        p.root->setProperty("recent", variants(recent));
        const QImage image = p.shoot();
        // Saved ahead of the checks below because a failed QVERIFY leaves the function at once;
        // this way the picture is there to look at when the layout check fails. The data tag in
        // the name keeps the looks from overwriting each other.
        QVERIFY(image.save(QDir(KitTestSupport::renderDir())
                               .filePath(QStringLiteral("update-rows-%1.png")
                                             .arg(QString::fromLatin1(QTest::currentDataTag())))));
        const QStringList found = LayoutChecks::problems(p.root);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));

        // The columns line up: the main slot of every full row, and the
        // trailing control of the compact rows that reserve the middle.
        QList<qreal> mains;
        // Each full row must contain a slot named mainSlot, even if hidden. Hidden ones are left
        // out, since nothing of them can be seen to line up.
        for (int i = 0; i < full.size(); ++i) {
            QQuickItem *slot = findNamed(findNamed(p.root, QStringLiteral("full%1").arg(i)), QStringLiteral("mainSlot"));
            if (slot->isVisible())
                mains << slot->mapToScene(QPointF(0, 0)).x();
        }
        // Guards the comparison that follows, which would pass without checking anything if no
        // slot were visible. At least 8 of the 12 rows have to show theirs.
        QVERIFY(mains.size() >= 8);
        for (const qreal x : mains)
            QCOMPARE(x, mains.first());
        const qreal trailing1 = findNamed(findNamed(p.root, "compact1"), "trailingSlot")->mapToScene(QPointF()).x();
        const qreal trailing0 = findNamed(findNamed(p.root, "compact0"), "trailingSlot")->mapToScene(QPointF()).x();
        QCOMPARE(trailing1, trailing0);
    }

    // Buttons raise what they stand for; "Erneut versuchen" clears the state
    // first; links hand over their address.
    void presses()
    {
        Theme::shared().pinAppearance(Theme::Appearance::light);
        KitEnvironment::shared().setDensityName(QStringLiteral("regular"));
        KitTestSupport::WarningCollector warnings;
        const UpdateInfo info = update(QStringLiteral("Öl Maler"));
        Page p;
        QVERIFY(p.make(1240));
        // Row 0 has failed, row 1 is idle and row 2 is watching; the numbers at the end of the log
        // entries refer to these places.
        p.root->setProperty("full", variants(QList<UpdateRowColumns>{
                                        UpdateRowColumns::make(info, RowState::failed("x"), false, true),
                                        UpdateRowColumns::make(info, RowState(), false, true),
                                        UpdateRowColumns::make(info, RowState::watching("w"), false, true)}));
        // Needed for its side effect, the picture is dropped: it lays out the rows and makes the
        // window tall enough for clicks to land inside it.
        p.shoot();
        QQuickItem *failed = findNamed(p.root, QStringLiteral("full0"));
        click(p.window, findNamed(failed, QStringLiteral("slot-retry")));
        // One press has to raise two signals in this order. The whole log is compared here, so a
        // swapped order or an extra signal fails.
        QCOMPARE(p.log(), QStringList({"dismiss 0", "action 0"}));
        click(p.window, findNamed(failed, QStringLiteral("slot-openAddress")));
        QCOMPARE(p.log().last(), QStringLiteral("open https://example.com/"));
        click(p.window, findNamed(failed, QStringLiteral("slot-updateInApp")));
        QCOMPARE(p.log().last(), QStringLiteral("updateInApp 0"));
        QQuickItem *idle = findNamed(p.root, QStringLiteral("full1"));
        click(p.window, findNamed(idle, QStringLiteral("slot-openAddress")));
        QCOMPARE(p.log().last(), QStringLiteral("open https://example.com/notes"));
        click(p.window, findNamed(idle, QStringLiteral("slot-skip")));
        QCOMPARE(p.log().last(), QStringLiteral("skip 1"));
        click(p.window, findNamed(idle, QStringLiteral("slot-action")));
        QCOMPARE(p.log().last(), QStringLiteral("action 1"));
        click(p.window, findNamed(idle, QStringLiteral("uninstallShortcut")));
        QCOMPARE(p.log().last(), QStringLiteral("uninstall 1"));
        click(p.window, findNamed(findNamed(p.root, QStringLiteral("full2")), QStringLiteral("slot-stopWatching")));
        QCOMPARE(p.log().last(), QStringLiteral("stopWatching 2"));
        // Two entries from the retry and one from each of the seven other presses. Since the
        // checks above look at the last entry only, this total is what catches a press that raised
        // something more.
        QCOMPARE(p.log().size(), 9);
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // A fraction that is not a number or infinite shows the moving bar; a
    // negative one shows 1 %.
    void oddFractions_data()
    {
        // The column is a QVariant because that is the type the bar takes its fraction in. An
        // empty percent text stands for the moving bar, on which no percentage may be visible.
        QTest::addColumn<QVariant>("fraction");
        QTest::addColumn<QString>("percent");
        QTest::newRow("not a number") << QVariant(std::nan("")) << QString();
        QTest::newRow("infinite") << QVariant(std::numeric_limits<double>::infinity()) << QString();
        QTest::newRow("negative") << QVariant(-0.4) << QStringLiteral("1 %");
        // Goes through the real calculation instead of a ready value: -50 of 100 bytes is a
        // negative fraction and has to end at 1 % as well.
        QTest::newRow("negative download") << RowState::installing(Step::downloading(-50, 100)).fractionVariant()
                                           << QStringLiteral("1 %");
    }
    void oddFractions()
    {
        QFETCH(QVariant, fraction);
        QFETCH(QString, percent);
        Theme::shared().pinAppearance(Theme::Appearance::light);
        KitTestSupport::WarningCollector warnings;
        UpdateRowColumns row = UpdateRowColumns::make(update(QStringLiteral("Öl Maler")),
                                                      RowState::installing(Step::of(Step::Kind::verifying)), false,
                                                      false);
        // Replaced after make() has run, so the odd value reaches the QML bar exactly as given and
        // the bar itself has to cope with it.
        row.bar.fraction = fraction;
        Page p;
        QVERIFY(p.make(1240));
        p.root->setProperty("full", variants(QList<UpdateRowColumns>{row}));
        p.shoot();
        QQuickItem *bar = findNamed(p.root, QStringLiteral("rowBar"));
        QQuickItem *shown = findNamed(bar, QStringLiteral("progressPercent"));
        // Text and fill follow the same rule: both are visible with a usable fraction, both hidden
        // without one.
        QCOMPARE(shown->isVisible(), !percent.isEmpty());
        if (!percent.isEmpty())
            QCOMPARE(shown->property("text").toString(), percent);
        QCOMPARE(findNamed(bar, QStringLiteral("progressFill"))->isVisible(), !percent.isEmpty());
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // The countdown's text follows its clock every 30 s.
    void countdownTicks()
    {
        Theme::shared().pinAppearance(Theme::Appearance::light);
        KitTestSupport::WarningCollector warnings;
        RecentUpdate r;
        r.url = QStringLiteral("/Applications/Notizen.app");
        r.name = QStringLiteral("Notizen");
        r.bundleID = QStringLiteral("com.example.notizen");
        r.fromVersion = QStringLiteral("1");
        r.toVersion = QStringLiteral("2");
        // Places the entry so that 59 * 60 + 20 = 3560 s of its 86400 s are left. That is 59 min
        // 20 s, just under the step from hours to minutes.
        r.date = m_clock.now().addSecs(-86400 + 59 * 60 + 20);
        r.method = QStringLiteral("Im App Store");
        Page p;
        QVERIFY(p.make(1240));
        p.root->setProperty("recent", variants(RecentRowColumns::forList({r}, {}, false, m_clock.now())));
        p.shoot();
        QQuickItem *text = findNamed(p.root, QStringLiteral("countdownText"));
        // Part minutes count as full ones: 59 min 20 s becomes 60 minutes and is shown as one
        // hour.
        QCOMPARE(text->property("text").toString(), QStringLiteral("noch 1 Std."));
        // Leaves 3530 s or 58 min 50 s, which rounds up to 59 minutes. The text is read right
        // after with no wait, so the clock has to bring the countdown up to date within this call.
        m_clock.advanceSeconds(30);
        QCOMPARE(text->property("text").toString(), QStringLiteral("noch 59 Min."));
        click(p.window, findNamed(p.root, QStringLiteral("dismissButton")));
        QCOMPARE(p.log(), QStringList({"dismiss recent 0"}));
        // A screen reader's press dismisses as the click does.
        QAccessibleInterface *done = QAccessible::queryAccessibleInterface(findNamed(p.root, QStringLiteral("dismissButton")));
        // Both can be null, for an item without an accessible interface or one without actions,
        // and the next line calls through them.
        QVERIFY(done && done->actionInterface());
        done->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The page only logs a dismissal and keeps its list, so the row is still there for the
        // second press and the same entry appears twice.
        QCOMPARE(p.log(), QStringList({"dismiss recent 0", "dismiss recent 0"}));
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }
};

} // namespace tst_update_render

// Supplies main() with the application object that windows need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_update_render::TestUpdateRender)
#include "tst_update_render.moc"
