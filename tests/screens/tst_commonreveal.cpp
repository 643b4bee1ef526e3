// Reveal on a real tree: plain folders open, everything else (files, bundles,
// packages, links, vanished items) is selected in its parent, asked of a fake
// file manager on a private bus that records each call; without a file
// manager the opener only ever gets a folder as "<folder>/.".
#include "MacTree.h"
#include "PrivateBus.h"
#include "Reveal.h"
#include "Workspace.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>

namespace tst_commonreveal {

// org.freedesktop.FileManager1 that records what it was asked.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList calls; // "ShowItems <path>" per call, paths from the URIs

    bool publish(QDBusConnection bus)
    {
        return bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this, QDBusConnection::ExportAllSlots)
            && bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }

public slots:
    void ShowItems(const QStringList &uris, const QString &) { record(QStringLiteral("ShowItems"), uris); }
    void ShowFolders(const QStringList &uris, const QString &) { record(QStringLiteral("ShowFolders"), uris); }
    void ShowItemProperties(const QStringList &uris, const QString &) { record(QStringLiteral("ShowItemProperties"), uris); }

private:
    void record(const QString &method, const QStringList &uris)
    {
        QStringList paths;
        for (const QString &uri : uris)
            paths << QUrl(uri).toLocalFile();
        calls << method + QLatin1Char(' ') + paths.join(QLatin1Char('|'));
    }
};

} // namespace tst_commonreveal

using namespace tst_commonreveal;

class TestCommonReveal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_tree.activate();
        QVERIFY(!m_tree.mkdir("/Users/tester/Library/Caches/Ein Ordner").isEmpty());
        m_tree.makeApp("/Applications/Grüße Ä.app", "com.example.gruesse", "1.0");
        QVERIFY(!m_tree.mkdir("/Users/tester/Library/Erweiterung.Bundle/Contents").isEmpty());
        QVERIFY(!m_tree.mkdir("/Users/tester/Documents/Brief.rtfd").isEmpty());
        QVERIFY(!m_tree.mkdir("/Users/tester/Documents/Zeile\numbruch").isEmpty());
        QVERIFY(!m_tree.mkdir("/Users/tester/Documents/ordner.mit.punkt").isEmpty());
        m_tree.writeFile("/Users/tester/Library/Preferences/com.example.plist", "x");
        m_tree.writeFile("/Users/tester/Library/Logs/Start.desktop", "[Desktop Entry]\nExec=false\n");
        QVERIFY(!m_tree.symlink(m_tree.userPath("Library/Caches/Ein Ordner"), "/Users/tester/Desktop/Verweis").isEmpty());
    }

    void decisions_data()
    {
        QTest::addColumn<QString>("macPath");
        QTest::addColumn<bool>("opens");
        QTest::newRow("plain folder") << "/Users/tester/Library/Caches/Ein Ordner" << true;
        QTest::newRow("folder, trailing slash") << "/Users/tester/Library/Caches/Ein Ordner/" << true;
        QTest::newRow("folder with a newline") << "/Users/tester/Documents/Zeile\numbruch" << true;
        QTest::newRow("folder with dots") << "/Users/tester/Documents/ordner.mit.punkt" << true;
        QTest::newRow("application bundle") << "/Applications/Grüße Ä.app" << false;
        QTest::newRow("bundle, other case") << "/Users/tester/Library/Erweiterung.Bundle" << false;
        QTest::newRow("document package") << "/Users/tester/Documents/Brief.rtfd" << false;
        QTest::newRow("plain file") << "/Users/tester/Library/Preferences/com.example.plist" << false;
        QTest::newRow("launcher file") << "/Users/tester/Library/Logs/Start.desktop" << false;
        QTest::newRow("link to a folder") << "/Users/tester/Desktop/Verweis" << false;
        QTest::newRow("vanished") << "/Users/tester/Library/Caches/Weg" << false;
    }
    void decisions()
    {
        QFETCH(QString, macPath);
        QFETCH(bool, opens);
        const QString path = m_tree.path(macPath);
        QCOMPARE(Reveal::decide(path), opens ? Reveal::Action::open : Reveal::Action::select);

        RecordingWorkspace recording;
        Reveal::showNow(path, recording);
        const QString clean = QDir::cleanPath(path);
        QCOMPARE(recording.shownFolders(), opens ? QStringList{clean} : QStringList{});
        QCOMPARE(recording.revealed(), opens ? QList<QStringList>{} : QList<QStringList>{{clean}});
        QVERIFY(recording.opened().isEmpty());
    }

    // The desktop workspace asks the file manager over D-Bus: ShowFolders
    // for a folder, ShowItems for the rest, exact paths (umlauts, blanks,
    // newline) through the URIs, in the order asked, off the GUI thread.
    void desktopAsksTheFileManager()
    {
        PrivateBus bus;
        if (bus.isMissing())
            QSKIP(qPrintable(bus.why()));
        QVERIFY2(!bus.address().isEmpty(), qPrintable(bus.why()));
        FakeFileManager files;
        QVERIFY(files.publish(bus.connect()));
        DesktopWorkspace desktop(bus.connect());
        const QString opener = m_tree.fakeTool("/usr/bin/xdg-open");

        const QStringList asked = {m_tree.path("/Users/tester/Library/Caches/Ein Ordner"),
                                   m_tree.path("/Applications/Grüße Ä.app"),
                                   m_tree.path("/Users/tester/Documents/Zeile\numbruch"),
                                   m_tree.path("/Users/tester/Desktop/Verweis"),
                                   m_tree.path("/Users/tester/Library/Caches/Weg")};
        for (const QString &path : asked)
            Reveal::show(path, desktop);
        const QStringList expected = {"ShowFolders " + asked[0], "ShowItems " + asked[1], "ShowFolders " + asked[2],
                                      "ShowItems " + asked[3], "ShowItems " + asked[4]};
        QTRY_COMPARE(files.calls, expected);
        QVERIFY(m_tree.calls("/usr/bin/xdg-open").isEmpty());
    }

    // No file manager on the bus: the opener gets the folder, or the item's
    // parent, as "<folder>/." and never the item itself.
    void withoutFileManagerTheOpenerGetsOnlyFolders()
    {
        PrivateBus bus;
        if (bus.isMissing())
            QSKIP(qPrintable(bus.why()));
        QVERIFY2(!bus.address().isEmpty(), qPrintable(bus.why()));
        DesktopWorkspace desktop(bus.connect());
        m_tree.fakeTool("/usr/bin/xdg-open");
        const QString folder = m_tree.path("/Users/tester/Library/Caches/Ein Ordner");
        const QString launcher = m_tree.path("/Users/tester/Library/Logs/Start.desktop");
        const QString app = m_tree.path("/Applications/Grüße Ä.app");
        Reveal::showNow(folder, desktop);
        Reveal::showNow(launcher, desktop);
        Reveal::showNow(app, desktop);
        const QList<QStringList> calls = m_tree.calls("/usr/bin/xdg-open");
        const QList<QStringList> expected = {{folder + "/."},
                                             {m_tree.path("/Users/tester/Library/Logs") + "/."},
                                             {m_tree.path("/Applications") + "/."}};
        QCOMPARE(calls, expected);
        // A launcher in a folder's place is not reached through "/.".
        QVERIFY(!QFileInfo::exists(launcher + "/."));
    }

private:
    MacTree m_tree;
};

QTEST_MAIN(TestCommonReveal)
#include "tst_commonreveal.moc"
