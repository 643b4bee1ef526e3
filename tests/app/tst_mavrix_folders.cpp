// The extra AI-tool folders on the Mavrix page of a real settings window, as
// a user meets them: made while the stored list already holds entries (one
// with a line feed, umlauts and blanks; two the AI-tool scan leaves out), in
// the dark look; each drawn on one line, the unused one saying so. Saved to
// render/mavrix-folders-dark.png.
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"
#include "app/LaptopScreen.h"
#include "AppShell.h"
#include "CleanupPrefs.h"
#include "DashboardModel.h"
#include "Defaults.h"
#include "DeveloperActions.h"
#include "FolderChooser.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "MacTree.h"
#include "Paths.h"
#include "SettingsNavigator.h"
#include "SettingsPageModel.h"
#include "Theme.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_mavrix_folders {

// Checks how the stored list `devExtraFolders` comes out on the developer tab. One test opens the
// whole settings window and reads the drawn items through `collect`, with a chooser that yields no
// folder; the other drives a bare SettingsPageModel, feeds it folders through the scripted chooser
// and reads its rows through `rowsOfKind`. Both work in the same MacTree and on the same shared
// singletons, so the stored list, the chooser and the home are set before the page is opened or
// made.
class NoChooser : public FolderChooser
{
public:
    QFuture<std::optional<QString>> choose(const Request &) override
    {
        // Already finished and holding an empty optional, so the caller has its answer at once and
        // no folder in it.
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
};

// The chooser answers with whatever the test put in `next`.
class ScriptedChooser : public FolderChooser
{
public:
    // Read at the moment `choose` is called, so it has to be set before the page is triggered;
    // left empty, it answers as NoChooser does.
    std::optional<QString> next;
    QFuture<std::optional<QString>> choose(const Request &) override { return QtFuture::makeReadyFuture(next); }
};

// The rows of one kind, as the page hands them to its view.
QVariantList rowsOfKind(const SettingsPageModel &page, const QString &kind)
{
    QVariantList out;
    // Keeps the order of the page, sections first and rows within them, so callers can compare the
    // result with an ordered list. A section without "rows" yields an empty list and adds nothing.
    for (const QVariant &section : page.sections())
        for (const QVariant &row : section.toMap().value(QStringLiteral("rows")).toList())
            if (row.toMap().value(QStringLiteral("kind")).toString() == kind)
                out << row;
    return out;
}

// Depth first, a parent before its children, so the hits come in the order of the item tree. It
// appends to `out` and does not clear it. isVisible() is also false for an item inside a hidden
// parent, so rows of a hidden page don't count.
void collect(QQuickItem *root, const QString &name, QList<QQuickItem *> &out)
{
    if (root->objectName() == name && root->isVisible())
        out << root;
    for (QQuickItem *child : root->childItems())
        collect(child, name, out);
}

class TestMavrixFolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        Defaults::resetShared();
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        DashboardModel::shared().setStartsWork(false);
    }

    void foldersAsTheScanUsesThem()
    {
        Theme::shared().pinAppearance(Theme::Appearance::dark);
        KitEnvironment::shared().setReduceMotion(true);
        // A failed check returns from the test function at once; the guard still puts look and
        // motion back for the tests that follow.
        auto restore = qScopeGuard([] {
            Theme::shared().pinAppearance(std::nullopt);
            KitEnvironment::shared().setReduceMotion(false);
        });
        // The \n is a real line feed inside the folder's name, which a file system permits.
        const QString lineFeed = m_tree.userPath(QStringLiteral("Library/Caches/Über Werk\nzeug/Code Cache"));
        const QString project = m_tree.userPath(QStringLiteral("Projekte/web app/cache"));
        QVERIFY(QDir().mkpath(lineFeed));
        QVERIFY(QDir().mkpath(project));
        // Four entries in a fixed order: two full paths that exist, one relative path, and the
        // Documents folder itself. The texts and notes expected below follow this order.
        Defaults::shared().setValue(QStringLiteral("devExtraFolders"),
                                    QVariantList{lineFeed, project, QStringLiteral("Library/Caches/cache"),
                                                 m_tree.userPath(QStringLiteral("Documents"))});

        // Listens from before the shell is made until after the window is closed, so messages from
        // loading, drawing and closing are all held against the test.
        KitTestSupport::WarningCollector warnings;
        AppShell shell({});
        NoChooser chooser;
        DeveloperActions::shared().setChooser(&chooser);
        // Tab and section are asked for before the window opens; the check on `tabName` below
        // waits until the page has followed.
        SettingsNavigator::shared().show(SettingsTab::developer, QStringLiteral("dev-ordner"));
        shell.openSettings();
        QQuickWindow *window = shell.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        SettingsPageModel *model = window->findChild<SettingsPageModel *>();
        QVERIFY(model);
        QTRY_COMPARE(model->tabName(), QStringLiteral("developer"));

        QList<QQuickItem *> paths;
        // QTRY_VERIFY evaluates this again and again until it holds. The list is cleared first
        // because `collect` appends: two rows found on one try and four on the next would
        // otherwise add up to six and never match.
        QTRY_VERIFY((paths.clear(), collect(window->contentItem(), QStringLiteral("folderPath"), paths), paths.size() == 4));
        QStringList shown;
        for (QQuickItem *p : paths) {
            const QString text = p->property("text").toString();
            QVERIFY2(!text.contains(u'\n'), qPrintable(text));
            QCOMPARE(p->property("lineCount").toInt(), 1);
            shown << text;
        }
        // The home is shortened to "~", and the line feed appears as the two characters backslash
        // and n. The relative entry has no home to shorten and stays as it was stored.
        QCOMPARE(shown, (QStringList{QStringLiteral("~/Library/Caches/Über Werk\\nzeug/Code Cache"),
                                     QStringLiteral("~/Projekte/web app/cache"), QStringLiteral("Library/Caches/cache"),
                                     QStringLiteral("~/Documents")}));

        // The two entries the scan leaves out say so, in the rows drawn.
        QList<QQuickItem *> unused;
        collect(window->contentItem(), QStringLiteral("folderNotInUse"), unused);
        QStringList notes;
        for (QQuickItem *u : unused)
            notes << u->property("text").toString();
        // Two notes for four rows, in stored order: first the relative entry, then Documents. The
        // two usable folders must not carry one.
        QCOMPARE(notes, (QStringList{QStringLiteral("Nicht in Gebrauch – kein vollständiger Pfad."),
                                     QStringLiteral("Nicht in Gebrauch – „Documents“ ist einer deiner Standardordner – "
                                                    "der kommt nicht in Frage.")}));
        for (QQuickItem *u : unused) {
            // A note can be visible and still take no room, so its height is checked as well.
            QVERIFY(u->height() > 0);
            const QRectF inWindow = u->mapRectToScene(QRectF(0, 0, u->width(), u->height()));
            // Half a pixel of tolerance, since laid-out positions may be fractions.
            QVERIFY2(inWindow.right() <= window->width() + 0.5, qPrintable(u->property("text").toString()));
        }
        // The rows in view, as the page's own jump to "dev-ordner" puts them.
        auto *view = window->findChild<QQuickItem *>(QStringLiteral("settingsScroller"));
        QVERIFY(view);
        // The item that moves when the view scrolls. Positions measured in it don't depend on how
        // far the page is scrolled at the moment.
        auto *content = view->property("contentItem").value<QQuickItem *>();
        QVERIFY(content);
        // Leaves 80 pixels above the first path: a row at 500 gives a scroll position of 420. A
        // row nearer than that to the top would give a negative value, which the next line raises
        // to 0.
        const qreal top = paths.first()->mapToItem(content, QPointF(0, 0)).y() - 80;
        view->setProperty("contentY", std::max<qreal>(0, top));
        QTest::qWait(100);
        for (QQuickItem *p : paths) {
            const QRectF r = p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
            // The four paths must fit into the window together, or the saved picture would not
            // show the whole list.
            QVERIFY2(r.top() >= 0 && r.bottom() <= window->height(), qPrintable(p->property("text").toString()));
        }
        const QImage image = window->grabWindow();
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("mavrix-folders-dark.png"))));
        QStringList found = LayoutChecks::problems(window->contentItem());
        // A page longer than its window is cut off by its scroll view as a matter of course, so
        // these reports are dropped and the others still fail the test.
        found.removeIf([](const QString &p) { return p.endsWith(QLatin1String("clipped by DraggableScrollView")); });
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        window->close();
        DeveloperActions::shared().setChooser(nullptr);
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    }

    // The home reached through a link, as the folder chooser may name it by
    // its real place: any folder in it is added and shown with "~", also one
    // inside Documents; the same folder again changes nothing; a link that
    // leads out of the home is refused as outside it.
    void linkedHome_data()
    {
        QTest::addColumn<QStringList>("chosen"); // in order; "@" the real home, "~" the linked one
        QTest::addColumn<QStringList>("shown");  // the rows after the last choice
        QTest::addColumn<QString>("refusal");    // shown after the last choice
        // Shared by the two rows whose link leads out of the home, so the refusal must be the same
        // under either name.
        const QString outside = QStringLiteral("Nur Ordner in deinem Benutzerordner – alles andere rührt Quorvel nicht an.");
        QTest::newRow("real place") << QStringList{"@/Projekte/Über mein Werk/cache"}
                                    << QStringList{"~/Projekte/Über mein Werk/cache"} << QString();
        // Three choices of one folder, the last by its other name, must leave a single row and no
        // refusal.
        QTest::newRow("twice, by both names")
            << QStringList{"@/Projekte/Über mein Werk/cache", "@/Projekte/Über mein Werk/cache",
                           "~/Projekte/Über mein Werk/cache"}
            << QStringList{"~/Projekte/Über mein Werk/cache"} << QString();
        QTest::newRow("inside Documents") << QStringList{"~/Documents/alt cache"} << QStringList{"~/Documents/alt cache"}
                                          << QString();
        QTest::newRow("link out of the home") << QStringList{"~/Projekte/raus"} << QStringList() << outside;
        QTest::newRow("link out, by its real place") << QStringList{"@/Projekte/raus"} << QStringList() << outside;
        QTest::newRow("the real home") << QStringList{"@"} << QStringList()
                                       << QStringLiteral("Der Benutzerordner selbst kommt nicht in Frage.");
        QTest::newRow("Documents by its real place")
            << QStringList{"@/Documents"} << QStringList()
            << QStringLiteral("„Documents“ ist einer deiner Standardordner – der kommt nicht in Frage.");
    }
    void linkedHome()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, shown);
        QFETCH(QString, refusal);
        // Taken before the home is changed below; the guard needs it to put the real one back.
        const QString real = m_tree.home();
        const QString linked = m_tree.path(QStringLiteral("/Users/verlinkt"));
        // This function runs once for each data row, and QFile::link fails when the name is taken.
        // Removing a link leaves the folder behind it alone; on the first run there is nothing to
        // remove.
        QFile::remove(linked);
        QVERIFY(QFile::link(real, linked));
        Paths::setHome(linked);
        auto restore = qScopeGuard([real] { Paths::setHome(real); });
        // Starts with an empty list, so folders added by an earlier row or by the other test can't
        // show up in `rows`.
        Defaults::shared().remove(QStringLiteral("devExtraFolders"));
        for (const char *folder : {"Projekte/Über mein Werk/cache", "Documents/alt cache"})
            QVERIFY(QDir().mkpath(m_tree.userPath(QString::fromUtf8(folder))));
        const QString away = m_tree.path(QStringLiteral("/private/tmp/woanders"));
        QVERIFY(QDir().mkpath(away));
        QFile::remove(m_tree.userPath(QStringLiteral("Projekte/raus")));
        QVERIFY(QFile::link(away, m_tree.userPath(QStringLiteral("Projekte/raus"))));

        ScriptedChooser chooser;
        DeveloperActions::shared().setChooser(&chooser);
        // Declared after the chooser, so it runs before the chooser is destroyed, also when a
        // check fails.
        auto unset = qScopeGuard([] { DeveloperActions::shared().setChooser(nullptr); });
        SettingsPageModel page;
        page.setTabName(QStringLiteral("developer"));
        for (QString folder : chosen) {
            // Only the first character is swapped: "@/Documents" becomes the real home plus
            // "/Documents", "~/Documents" the linked one plus the same rest, and "@" alone the
            // real home.
            folder.replace(0, 1, folder.startsWith(u'@') ? real : linked);
            chooser.next = folder;
            page.trigger(QStringLiteral("devExtraFolders"));
            // The next folder is not chosen until the add row is there and enabled. This also
            // makes sure that first() below has a row to return.
            QTRY_VERIFY(!rowsOfKind(page, QStringLiteral("folderAdd")).isEmpty()
                        && rowsOfKind(page, QStringLiteral("folderAdd")).first().toMap().value("enabled").toBool());
        }
        QStringList rows;
        for (const QVariant &row : rowsOfKind(page, QStringLiteral("folder")))
            rows << row.toMap().value(QStringLiteral("title")).toString();
        QCOMPARE(rows, shown);
        // The add row's detail carries the refusal; after a choice that was accepted it must be
        // empty.
        QCOMPARE(rowsOfKind(page, QStringLiteral("folderAdd")).first().toMap().value("detail").toString(), refusal);
        for (const QVariant &row : rowsOfKind(page, QStringLiteral("folder")))
            QCOMPARE(row.toMap().value(QStringLiteral("detail")).toString(), QString()); // in use
    }

private:
    MacTree m_tree;
};

} // namespace tst_mavrix_folders

QUORVEL_LAPTOP_TEST_MAIN(tst_mavrix_folders::TestMavrixFolders)
#include "tst_mavrix_folders.moc"
