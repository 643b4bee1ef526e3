// Buttons that open or show something through the desktop never end in
// silence: with the desktop's opener missing, failing or working (a fake in
// the test's own tree, never the real desktop), a missing file, a Mac-only
// settings pane and the Mac-only accessibility grant, the reason reaches the
// user in German, in the floating notice drawn in the dark look
// (render/workspace-notice-dark.png).
#include "FloatingNotice.h"
#include "InAppUpdateTrigger.h"
#include "Kit.h"
#include "MacTree.h"
#include "PrivateBus.h"
#include "Reveal.h"
#include "Theme.h"
#include "Workspace.h"
#include "WorkspaceNotice.h"
#include "ui-kit/KitTestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>
#include <QUrl>

namespace tst_commonworkspace {

const QString kNoOpener = QStringLiteral("Auf diesem Rechner fehlt ein Programm, das Ordner und Dateien öffnet (xdg-open).");

class TestCommonWorkspace : public QObject
{
    Q_OBJECT

    MacTree m_tree;
    QStringList m_told;

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        m_tree.activate();
        QuorvelLook::apply();
    }
    void init()
    {
        m_told.clear();
        Workspace::setFailureReporter([this](const QString &message) { m_told << message; });
    }
    void cleanup() { Workspace::setFailureReporter({}); }

    // Opening a file (the logs behind "Protokoll"): what the opener did, and
    // what the user is told. The opener's exit statuses mean what xdg-utils
    // documents: 1 a bad call, 2 a missing file, 3 no tool for it, 4 the
    // action failed.
    void openingAFile_data()
    {
        QTest::addColumn<QString>("opener"); // "missing", "ends" (with `status`), "works"
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("file");   // below ~/Library/Logs/Quorvel
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("told");
        const QString notOpened = QStringLiteral("„Wartung.log“ ließ sich nicht öffnen. ");
        QTest::newRow("no opener") << "missing" << 0 << "Bereinigen.log" << true
                                   << "„Bereinigen.log“ ließ sich nicht öffnen. " + kNoOpener;
        QTest::newRow("status 1: bad call") << "ends" << 1 << "Wartung.log" << true
                                            << notOpened + "Der Aufruf war fehlerhaft (xdg-open endete mit Status 1).";
        QTest::newRow("status 2: not found") << "ends" << 2 << "Wartung.log" << true
                                             << notOpened + "Der Desktop fand es nicht (xdg-open endete mit Status 2).";
        QTest::newRow("status 3: no program") << "ends" << 3 << "Wartung.log" << true
                                              << notOpened + "Der Desktop kennt kein Programm dafür (xdg-open endete "
                                                             "mit Status 3).";
        QTest::newRow("status 4: action failed")
            << "ends" << 4 << "Wartung.log" << true
            << notOpened + "Der Desktop konnte es nicht öffnen (xdg-open endete mit Status 4).";
        QTest::newRow("status 9") << "ends" << 9 << "Wartung.log" << true << notOpened + "xdg-open endete mit Status 9.";
        QTest::newRow("opened") << "works" << 0 << "Mavrix.log" << true << "";
        QTest::newRow("not written yet") << "works" << 0 << "Mavrix.log" << false << "„Mavrix.log“ gibt es nicht (mehr).";
        QTest::newRow("line feed in the name") << "missing" << 0 << "Über Zeile\numbruch.log" << true
                                               << "„Über Zeile\\numbruch.log“ ließ sich nicht öffnen. " + kNoOpener;
    }
    void openingAFile()
    {
        QFETCH(QString, opener);
        QFETCH(int, status);
        QFETCH(QString, file);
        QFETCH(bool, exists);
        QFETCH(QString, told);
        const QString path = m_tree.path(QStringLiteral("/Users/tester/Library/Logs/Quorvel/") + file);
        QFile::remove(path);
        if (exists)
            QVERIFY(!m_tree.writeFile(QStringLiteral("/Users/tester/Library/Logs/Quorvel/") + file, "eine Zeile\n").isEmpty());
        QFile::remove(m_tree.path(QStringLiteral("/usr/bin/xdg-open")));
        if (opener != QLatin1String("missing"))
            m_tree.fakeTool(QStringLiteral("/usr/bin/xdg-open"), {}, status);
        DesktopWorkspace desktop;
        QCOMPARE(desktop.openUrl(QUrl::fromLocalFile(path)), told.isEmpty());
        QCOMPARE(m_told, told.isEmpty() ? QStringList() : QStringList{told});
        if (opener != QLatin1String("missing") && exists)
            QCOMPARE(m_tree.calls(QStringLiteral("/usr/bin/xdg-open")).last(), QStringList{path});
    }

    // Showing in the file manager ("Im Finder zeigen", "Papierkorb öffnen")
    // without a file manager on the bus: through the opener, else the reason.
    void showingInTheFileManager()
    {
        PrivateBus bus;
        if (bus.isMissing())
            QSKIP(qPrintable(bus.why()));
        DesktopWorkspace desktop(bus.connect());
        QFile::remove(m_tree.path(QStringLiteral("/usr/bin/xdg-open")));
        const QString app = m_tree.path(QStringLiteral("/Applications/Grüße Ä.app"));
        QVERIFY(QDir().mkpath(app));
        Reveal::showNow(app, desktop);
        QCOMPARE(m_told, QStringList{"„Grüße Ä.app“ ließ sich nicht im Dateimanager zeigen. " + kNoOpener});

        m_told.clear();
        const QString trash = m_tree.path(QStringLiteral("/Users/tester/.Trash"));
        QVERIFY(QDir().mkpath(trash));
        m_tree.fakeTool(QStringLiteral("/usr/bin/xdg-open"));
        Reveal::showNow(trash, desktop);
        QCOMPARE(m_told, QStringList());
        QCOMPARE(m_tree.calls(QStringLiteral("/usr/bin/xdg-open")).last(), QStringList{trash + QStringLiteral("/.")});

        m_told.clear();
        m_tree.fakeTool(QStringLiteral("/usr/bin/xdg-open"), {}, 4);
        Reveal::showNow(trash, desktop);
        // The Trash by its name, not by its folder's.
        QCOMPARE(m_told, QStringList{QStringLiteral("„Papierkorb“ ließ sich nicht im Dateimanager zeigen. Der Desktop "
                                                    "konnte es nicht öffnen (xdg-open endete mit Status 4).")});

        // A volume's Trash too; an item inside a Trash keeps its own name.
        m_told.clear();
        const QString volumeTrash = m_tree.path(QStringLiteral("/Volumes/Daten Ü/.Trashes/501"));
        QVERIFY(QDir().mkpath(volumeTrash + QStringLiteral("/Alt.app")));
        Reveal::showNow(volumeTrash, desktop);
        Reveal::showNow(volumeTrash + QStringLiteral("/Alt.app"), desktop);
        QCOMPARE(m_told, (QStringList{QStringLiteral("„Papierkorb“ ließ sich nicht im Dateimanager zeigen. Der Desktop "
                                                     "konnte es nicht öffnen (xdg-open endete mit Status 4)."),
                                      QStringLiteral("„Alt.app“ ließ sich nicht im Dateimanager zeigen. Der Desktop "
                                                     "konnte es nicht öffnen (xdg-open endete mit Status 4).")}));
    }

    // The Mac's settings panes ("Festplattenvollzugriff öffnen") and the
    // accessibility grant ("Freigeben") do not exist here: said so, and no
    // opener is run for them.
    void macOnlyFacilities()
    {
        m_tree.fakeTool(QStringLiteral("/usr/bin/xdg-open"));
        const int before = int(m_tree.calls(QStringLiteral("/usr/bin/xdg-open")).size());
        DesktopWorkspace desktop;
        QVERIFY(!desktop.openUrl(QUrl(QStringLiteral(
            "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles"))));
        QCOMPARE(m_told, QStringList{QStringLiteral("Diese Systemeinstellung gibt es nur auf dem Mac – unter Linux ist "
                                                    "dafür nichts freizugeben.")});
        QCOMPARE(int(m_tree.calls(QStringLiteral("/usr/bin/xdg-open")).size()), before);

        m_told.clear();
        InAppUpdateTrigger::Accessibility::platform().requestTrust();
        QCOMPARE(m_told, QStringList{QStringLiteral("Die Freigabe „Bedienungshilfen“ gibt es nur auf dem Mac. Unter "
                                                    "Linux öffnet Quorvel die App, und „Nach Updates suchen“ wählst du "
                                                    "dort selbst.")});
    }

    // The shell's reporter: the reason in the floating notice, also when it
    // comes from a worker thread, drawn in the dark look.
    void toldInTheNotice()
    {
        Theme::shared().pinAppearance(Theme::Appearance::dark);
        auto restore = qScopeGuard([] {
            Theme::shared().pinAppearance(std::nullopt);
            FloatingNotice::hide();
        });
        WorkspaceNotice::install();
        QFile::remove(m_tree.path(QStringLiteral("/usr/bin/xdg-open")));
        const QString log = m_tree.writeFile(QStringLiteral("/Users/tester/Library/Logs/Quorvel/Bereinigen.log"), "x\n");
        DesktopWorkspace desktop;
        QThread *worker = QThread::create([&] { desktop.openUrl(QUrl::fromLocalFile(log)); });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        QTRY_VERIFY(FloatingNotice::isVisible());
        QCOMPARE(FloatingNotice::model().title(), QStringLiteral("Nicht verfügbar"));
        QCOMPARE(FloatingNotice::model().message(), "„Bereinigen.log“ ließ sich nicht öffnen. " + kNoOpener);
        NoticePanel *panel = FloatingNotice::panel();
        QVERIFY(panel);
        QTest::qWait(400);
        const QImage image = panel->grabWindow();
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("workspace-notice-dark.png"))));
        // The message is drawn whole inside the card: no text item is cut.
        QList<QQuickItem *> texts;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->inherits("QQuickText") && item->isVisible()
                && item->property("text").toString().contains(QLatin1String("Bereinigen.log")))
                texts << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(panel->contentItem());
        QCOMPARE(texts.size(), 1);
        QVERIFY(!texts.first()->property("truncated").toBool());
        const QRectF r = texts.first()->mapRectToScene(QRectF(0, 0, texts.first()->width(), texts.first()->height()));
        QVERIFY(r.bottom() <= panel->height() && r.right() <= panel->width());
    }
};

} // namespace tst_commonworkspace

QUORVEL_TEST_MAIN_FUNCTION
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QGuiApplication app(argc, argv);
    tst_commonworkspace::TestCommonWorkspace test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_commonworkspace.moc"
