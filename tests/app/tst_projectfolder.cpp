// The project tool's own folder chooser (where the desktop has none), as a
// user meets it in the dark look: its message inside the window, German
// buttons, folder names with a line feed, umlauts and blanks on one line,
// going in and up, the choice by click and by keyboard. Saved to
// render/projectfolder-dark.png. And Qt's own German texts.
#include "ui-kit/KitTestSupport.h"
#include "app/LaptopScreen.h"
#include "AppLanguage.h"
#include "AppInfo.h"
#include "Kit.h"
#include "MacTree.h"
#include "ProjectFolderChooser.h"
#include "Theme.h"

#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_projectfolder {

// Drives a real ProjectFolderChooser window with simulated mouse and keys and reads the result
// from the QFuture that choose() returned. The helpers walk the window's item tree: named() finds
// visible items by objectName, drawnTexts() collects what they show, click() hits an item's
// middle. Folder and selection are read as properties of the object "projectFolderDialog". The
// chooser tests turn the desktop portal off before choose(), and share one folder tree that
// initTestCase() activates first. Lists and bindings settle in the event loop, so checks after an
// action mostly poll with QTRY macros.
QList<QQuickItem *> named(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    QList<QQuickItem *> items{root};
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        // Children are queued before the visibility check, so the walk goes level by level.
        // isVisible() is the effective state: an item under a hidden parent is left out too.
        items << item->childItems();
        if (item->objectName() == name && item->isVisible())
            out << item;
    }
    return out;
}

// Takes the "text" property of visible items of whatever type, so button captions count as well as
// labels. Visible does not mean inside the window's edges; that needs a geometry check of its own.
QStringList drawnTexts(QQuickItem *root)
{
    QStringList out;
    QList<QQuickItem *> items{root};
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        items << item->childItems();
        if (item->isVisible() && item->property("text").isValid())
            out << item->property("text").toString();
    }
    return out;
}

void click(QQuickWindow *window, QQuickItem *item, bool twice = false)
{
    // Scene coordinates are the window's own, which the mouse functions expect. The item must not
    // be null, and its middle must lie inside the window.
    const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    if (twice)
        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
}

class TestProjectFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        QuorvelLook::apply();
    }

    void chooserInTheAppsLook()
    {
        Theme::shared().pinAppearance(Theme::Appearance::dark);
        // A failed QVERIFY or QCOMPARE returns from the slot at once; the guard still lifts the
        // pinned dark look then, so that it does not leak into later tests.
        auto restore = qScopeGuard([] { Theme::shared().pinAppearance(std::nullopt); });
        const QString start = m_tree.userPath(QStringLiteral("Entwicklung"));
        const QString project = start + QStringLiteral("/Mein Projekt ä");
        // mkpath makes the parents too: "Entwicklung" ends up with exactly three folders, and the
        // project with one, "src". The counts 3 and 1 below rest on this.
        for (const QString &f : {project + QStringLiteral("/src"), start + QStringLiteral("/Zeile\numbruch"),
                                 start + QStringLiteral("/zweites Projekt")})
            QVERIFY(QDir().mkpath(f));
        ProjectFolderChooser chooser;
        chooser.setUsesDesktopPortal(false);
        const QString message = QStringLiteral("Projektordner wählen. Quorvel sucht darin nur nach erzeugten Ordnern "
                                               "wie „node_modules“ – dein Quelltext wird nicht angefasst.");
        // The call returns while the dialog is still open; the future finishes only once the user
        // has decided.
        QFuture<std::optional<QString>> chosen =
            chooser.choose({QStringLiteral("Untersuchen"), message, start, QString(), QString()});
        // The QPointer turns null when the window is destroyed, which the last check of this test
        // waits for.
        QPointer<QQuickWindow> window = chooser.dialogWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->color(), Theme::shared().paper());
        QTRY_COMPARE(named(window->contentItem(), QStringLiteral("folderName")).size(), 3);

        // German words only, the message drawn inside the window.
        const QStringList texts = drawnTexts(window->contentItem());
        QVERIFY(texts.contains(QStringLiteral("Abbrechen")));
        QVERIFY(texts.contains(QStringLiteral("Untersuchen")));
        QVERIFY(!texts.contains(QStringLiteral("Cancel")) && !texts.contains(QStringLiteral("Open")));
        QQuickItem *shownMessage = named(window->contentItem(), QStringLiteral("folderMessage")).value(0);
        QVERIFY(shownMessage);
        QCOMPARE(shownMessage->property("text").toString(), message);
        // Maps the message's own rectangle into the window, so that a text pushed past the top,
        // bottom or right edge fails although it counts as visible.
        const QRectF inWindow = shownMessage->mapRectToScene(QRectF(0, 0, shownMessage->width(), shownMessage->height()));
        QVERIFY(inWindow.top() >= 0 && inWindow.bottom() <= window->height() && inWindow.right() <= window->width());

        QStringList names;
        for (QQuickItem *n : named(window->contentItem(), QStringLiteral("folderName"))) {
            QCOMPARE(n->property("lineCount").toInt(), 1);
            names << n->property("text").toString();
        }
        // Sorted by character code, so the order of the rows does not matter: "M" comes before
        // "Z", and "Z" before "z". The line feed in the folder's name is expected as two drawn
        // characters, a backslash and an "n".
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Mein Projekt ä"), QStringLiteral("Zeile\\numbruch"),
                                     QStringLiteral("zweites Projekt")}));
        QTest::qWait(50);
        QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("projectfolder-dark.png"))));

        // In by a double click, up again, then the project by click.
        QQuickItem *projectRow = nullptr;
        // The name is only a label inside its row; the clicks go to the label's parent.
        for (QQuickItem *n : named(window->contentItem(), QStringLiteral("folderName")))
            if (n->property("text").toString() == QStringLiteral("Mein Projekt ä"))
                projectRow = n->parentItem();
        QVERIFY(projectRow);
        QObject *dialog = window->findChild<QObject *>(QStringLiteral("projectFolderDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->property("selectedFolder").toUrl(), QUrl::fromLocalFile(start)); // the folder shown
        click(window, projectRow, true);
        QTRY_COMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(project));
        // Waits for the list as well as the folder property: only "src" is left once the project's
        // own content is shown.
        QTRY_COMPARE(named(window->contentItem(), QStringLiteral("folderName")).size(), 1);
        // Nothing is picked in a folder just entered: accepting takes the project, not its "src".
        QCOMPARE(dialog->property("selectedFolder").toUrl(), QUrl::fromLocalFile(project));
        QQuickItem *up = named(window->contentItem(), QStringLiteral("upButton")).value(0);
        QVERIFY(up);
        QTRY_VERIFY(up->isEnabled());
        click(window, up);
        QTRY_COMPARE(dialog->property("currentFolder").toUrl().toLocalFile(), start);
        QTRY_COMPARE(named(window->contentItem(), QStringLiteral("folderName")).size(), 3);
        // Looked up afresh: the list has been filled anew twice since, and the old row item may be
        // gone.
        for (QQuickItem *n : named(window->contentItem(), QStringLiteral("folderName")))
            if (n->property("text").toString() == QStringLiteral("Mein Projekt ä"))
                projectRow = n->parentItem();
        click(window, projectRow);
        // A single click selects without entering. The selection must have arrived before the
        // accept button is pressed.
        QTRY_COMPARE(dialog->property("selectedFolder").toUrl(), QUrl::fromLocalFile(project));
        click(window, named(window->contentItem(), QStringLiteral("acceptButton")).value(0));
        // result() blocks until there is a value, and the event loop that delivers it would stand
        // still; so first wait with events running.
        QTRY_VERIFY(chosen.isFinished());
        QCOMPARE(chosen.result(), std::optional<QString>(project));
        QTRY_VERIFY(!window);
    }

    // Without a last project the chooser opens at this Mac's home and names
    // it "~", a folder in it "~/…": never the home's full place on disk.
    void opensAtTheHomeShownAsTilde()
    {
        // Succeeds if the folder is already there from the test before, so this test also runs
        // alone.
        QVERIFY(QDir().mkpath(m_tree.userPath(QStringLiteral("Entwicklung"))));
        ProjectFolderChooser chooser;
        chooser.setUsesDesktopPortal(false);
        QFuture<std::optional<QString>> chosen =
            chooser.choose({QStringLiteral("Untersuchen"), QStringLiteral("Projektordner wählen"), QString(), QString(),
                            QString()});
        QPointer<QQuickWindow> window = chooser.dialogWindow();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        QObject *dialog = window->findChild<QObject *>(QStringLiteral("projectFolderDialog"));
        QVERIFY(dialog);
        // Canonical on both sides, so that a symbolic link in the path to the home makes no
        // difference.
        QCOMPARE(QDir(dialog->property("currentFolder").toUrl().toLocalFile()).canonicalPath(),
                 QDir(m_tree.home()).canonicalPath());
        // Finds the label anew at each call, so it can be polled; a missing label gives an empty
        // text and a failed comparison, not a crash.
        const auto shownFolder = [&] {
            QQuickItem *label = named(window->contentItem(), QStringLiteral("currentFolder")).value(0);
            return label ? label->property("text").toString() : QString();
        };
        QCOMPARE(shownFolder(), QStringLiteral("~"));
        QTest::qWait(50);
        QVERIFY(window->grabWindow().save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("projectfolder-home.png"))));
        QQuickItem *row = nullptr;
        // The lambda runs at each poll and sets the row as a side effect. It looks for the one
        // name and not for a count, so other folders in the home do no harm.
        QTRY_VERIFY([&] {
            for (QQuickItem *n : named(window->contentItem(), QStringLiteral("folderName")))
                if (n->property("text").toString() == QStringLiteral("Entwicklung"))
                    row = n->parentItem();
            return row != nullptr;
        }());
        click(window, row, true);
        QTRY_COMPARE(shownFolder(), QStringLiteral("~/Entwicklung"));
        window->requestActivate();
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(chosen.isFinished());
    }

    // Escape is "Abbrechen": nothing chosen.
    void escapeCancels()
    {
        ProjectFolderChooser chooser;
        chooser.setUsesDesktopPortal(false);
        QFuture<std::optional<QString>> chosen =
            chooser.choose({QStringLiteral("Hinzufügen"), QStringLiteral("Ordner wählen"), m_tree.home(), QString(),
                            QString()});
        QPointer<QQuickWindow> window = chooser.dialogWindow();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(chosen.isFinished());
        // Cancelling gives no value at all, which is not the same as an empty path.
        QCOMPARE(chosen.result(), std::nullopt);
    }

    // Qt's own texts come in German where the app speaks German.
    void qtInGerman()
    {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // Without the file the German half could not pass whatever the app does, so the test is
        // skipped, not failed.
        if (!QFile::exists(folder + QStringLiteral("/qtbase_de.qm")))
            QSKIP("Qt's German translations are not installed (package qt6-translations-l10n).");
        AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
        QVERIFY(InterfaceLanguage::installQtTranslations(*QCoreApplication::instance()));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
        // The return value tells whether German texts were installed: true for "de", false for
        // "en". The code stays "en" afterwards; a test added below this one would start with it.
        AppInfo::setLanguageCodeForTesting(QStringLiteral("en"));
        QVERIFY(!InterfaceLanguage::installQtTranslations(*QCoreApplication::instance()));
    }

private:
    // One tree for the whole run: folders made in one test are still there in the next.
    MacTree m_tree;
};

} // namespace tst_projectfolder

QUORVEL_LAPTOP_TEST_MAIN(tst_projectfolder::TestProjectFolder)
#include "tst_projectfolder.moc"
