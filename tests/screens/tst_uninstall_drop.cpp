// Dropping from another process onto the uninstall list, as from a file
// manager: on a private Xvfb the screen runs in a child of this executable
// ("--host", on xcb, over a Mac tree with the real app library), the drag
// source in another (tests/fixtures/drag-source, offering every action),
// and this process moves the pointer between them through XTest, so the
// drop travels by XDND. Per case: the selection, the rows, the detail pane,
// whether the drop highlight showed, the action the source got back (copy,
// or none when refused) and the dragged items unchanged on disk.
#include "ui-kit/KitTestSupport.h"
#include "AppDetailFlows.h"
#include "AppInfo.h"
#include "AppLibrary.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "MacTree.h"
#include "UninstallViewModel.h"
#include "Xvfb.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <X11/keysym.h>

#include <unistd.h>

namespace tst_uninstall_drop {

// Place of the host's window on the virtual screen. At 1100 × 700 it covers x 420 to 1520 and y 0
// to 700 of the 1600 × 800 screen, which leaves the strip on the left for the drag source. state()
// adds these offsets to turn window coordinates into pointer coordinates.
constexpr int hostX = 420;
constexpr int hostY = 0;
// Used twice: as the identity the host process gives itself and as the bundle identifier of
// Quorvel.app in the tree. The two must agree, or the application would not recognise that bundle
// as its own.
const QString ownID = QStringLiteral("com.pelkam.Quorvel");

// Depth first, the root itself included, and null when nothing matches. It follows visual
// children, which QObject::findChild does not, as that goes by QObject parents.
QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

// ------------------------------------------------------------ the host

// Shows the screen and answers one JSON line per command on stdin:
// "state" (and forget the highlight seen), "moves" (drag events so far).
class Host : public QObject
{
public:
    // The identity, library, finder and layout model are put in place before the component is
    // created, because its bindings are evaluated during creation. A false result makes the host
    // process exit with 1.
    bool start()
    {
        AppInfo::setInfoDictionaryForTesting(QVariantMap{{QStringLiteral("CFBundleIdentifier"), ownID}});
        QuorvelLook::apply();
        m_library = std::make_unique<AppLibrary>();
        AppDetailFlows::shared().setLibrary(m_library.get());
        // Finds no leftovers for any application, so choosing one after a drop does not depend on
        // a search of the tree.
        AppDetailFlows::shared().setFinder([](const InstalledApp &, const QList<InstalledApp> &) { return QList<Leftover>(); });
        m_engine.rootContext()->setContextProperty(QStringLiteral("appLayout"), &m_layout);
        QQmlComponent component(&m_engine);
        component.setData(R"(
import QtQuick
import Quorvel.Kit
import Quorvel.Screens.Uninstall
Window {
    flags: Qt.Window | Qt.FramelessWindowHint
    width: 1100
    height: 700
    color: Theme.paper
    property alias screen: screen
    UninstallView { id: screen; anchors.fill: parent }
}
)", QUrl(QStringLiteral("qrc:/tst_uninstall_drop/Host.qml")));
        // Creation yields null when the QML above does not compile or load. The reason goes to
        // stderr, which the test process passes on.
        m_root.reset(component.create());
        if (!m_root) {
            qWarning("%s", qPrintable(component.errorString()));
            return false;
        }
        m_window = qobject_cast<QQuickWindow *>(m_root.get());
        // The window has no frame, so its content starts exactly here and a scene position plus
        // the host offset is a position on the screen.
        m_window->setPosition(hostX, hostY);
        m_window->installEventFilter(this);
        m_window->show();
        auto *screen = m_root->property("screen").value<QQuickItem *>();
        m_vm = screen->property("model").value<UninstallViewModel *>();
        m_pane = findNamed(screen, QStringLiteral("appListPane"));
        m_poll.setInterval(5);
        // The event filter sees a drag event before the window has handled it, so a highlight
        // caused by the last event would escape it. Looking every 5 ms catches that one, and
        // m_highlighted remembers it after the highlight has gone out.
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_pane->property("isDropTargeted").toBool())
                m_highlighted = true;
        });
        m_poll.start();
        // Commands are read from within the event loop, so the screen keeps handling drag events
        // between them.
        m_input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        connect(m_input.get(), &QSocketNotifier::activated, this, &Host::command);
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // Counts what has reached this process. The test compares two counts to learn that the
            // drag arrived, so the number is never set back.
            ++m_moves;
            if (m_pane->property("isDropTargeted").toBool())
                m_highlighted = true;
        }
        // The base class returns false, so the window still receives the event; the filter merely
        // watches.
        return QObject::eventFilter(watched, event);
    }

private:
    void command()
    {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        // Zero means the test process has closed its end of the pipe. This is how the host is told
        // to end.
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        // Splitting "state\n" gives "state" and an empty piece, and the empty one matches no
        // command. Unknown lines get no answer.
        for (const QByteArray &line : QByteArray(buffer, int(n)).split('\n')) {
            if (line == "state")
                answer(state());
            else if (line == "moves")
                answer(QJsonObject{{QStringLiteral("moves"), m_moves}});
        }
    }
    QJsonObject state()
    {
        QJsonArray apps;
        for (const InstalledApp &a : m_library->apps())
            apps << a.url;
        // A scan must have finished and none may be running, otherwise the list of applications
        // could still change after the test has read it.
        QJsonObject o{{QStringLiteral("scanned"), m_library->hasScanned() && !m_library->isScanning()},
                      {QStringLiteral("selection"), m_vm->selection()},
                      {QStringLiteral("displayed"), m_vm->displayedURL()},
                      {QStringLiteral("rows"), m_vm->count()},
                      {QStringLiteral("apps"), apps},
                      {QStringLiteral("highlighted"), m_highlighted},
                      {QStringLiteral("exposed"), m_window->isExposed()}};
        QQuickItem *detail = findNamed(m_window->contentItem(), QStringLiteral("appDetail"));
        // Without a detail pane this is an empty string, which equals the empty selection when
        // nothing is chosen.
        o.insert(QStringLiteral("pane"), detail ? detail->property("appUrl").toString() : QString());
        const QRectF list = m_pane->mapRectToScene(QRectF(0, 0, m_pane->width(), m_pane->height()));
        // Centre of the list in screen coordinates. A list 330 wide at the window's left edge
        // would give 420 + 165 = 585.
        o.insert(QStringLiteral("listX"), hostX + list.center().x());
        o.insert(QStringLiteral("listY"), hostY + list.center().y());
        // Reading clears the flag, so a reply covers the time since the previous "state". A second
        // request after a drop no longer tells whether the list lit up.
        m_highlighted = false;
        return o;
    }
    void answer(const QJsonObject &o)
    {
        // One reply must stay one line, as the reader waits for a newline. Compact JSON has no
        // line breaks, and a newline inside a path is written as an escape, which the case with
        // such a name relies on.
        std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
        // Output to a pipe is held back in a buffer, so without the flush the test would wait for
        // a reply that was never sent.
        std::fflush(stdout);
    }

    // Members are destroyed from the bottom up. The QML root therefore goes before the engine that
    // made it, the layout model and the library its screen uses; the order must stay like this.
    std::unique_ptr<AppLibrary> m_library;
    LayoutModel m_layout;
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_root;
    // These three point into what the QML root holds and are not owned here. They are set in
    // start() before the timer and the notifier that use them can fire.
    QQuickWindow *m_window = nullptr;
    UninstallViewModel *m_vm = nullptr;
    QQuickItem *m_pane = nullptr;
    std::unique_ptr<QSocketNotifier> m_input;
    QTimer m_poll;
    bool m_highlighted = false;
    int m_moves = 0;
};

// What lies at a path, to prove a drag left it as it was.
QStringList snapshot(const QString &path)
{
    // Records names and sizes, not contents. The first line tells link, folder and size, so a
    // plain file of 4 bytes gives "0 0 4".
    QStringList out;
    QFileInfo top(path);
    // A link whose target is gone does not count as existing, hence the second test. Such a link
    // is recorded and not called missing.
    if (!top.exists() && !top.isSymLink())
        return {QStringLiteral("missing")};
    out << QStringLiteral("%1 %2 %3").arg(top.isSymLink()).arg(top.isDir()).arg(top.size());
    if (top.isDir() && !top.isSymLink()) {
        QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            // The path is cut to the part below the top, so a file a.txt holding one byte gives
            // "/a.txt 1".
            out << it.filePath().mid(path.size()) + QLatin1Char(' ') + QString::number(it.fileInfo().size());
        }
        // The iterator promises no order, and two lists of the same folder must compare equal.
        out.sort();
    }
    return out;
}

// Escapes what a list of URIs, one per line, cannot carry. "Mein 100% Werkzeug\nNeu.app" ends as
// "Mein%20100%25%20Werkzeug%0ANeu.app", so the newline does not break the entry in two.
QByteArray encoded(const QString &path) { return QUrl::fromLocalFile(path).toEncoded(); }

} // namespace tst_uninstall_drop

using namespace tst_uninstall_drop;

// One X server, one Mac tree and one host process serve all cases, so applications added by one
// case are still listed in the next and results are compared with the state read just before each
// drag. A case fills the tree, starts a drag source, steers the pointer and then asks the host
// what became of it. ask() is the sole way to the host, one command and one reply at a time.
class TestUninstallDrop : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;
    std::unique_ptr<Xvfb> m_x;
    std::unique_ptr<XClient> m_pointer;
    QProcess m_host;

    // Blocks until a whole line has come or 60 seconds have passed. After a timeout the object is
    // empty, and its values read as false, 0 or an empty string.
    QJsonObject ask(const QByteArray &what)
    {
        m_host.write(what + '\n');
        QDeadlineTimer deadline(60000);
        while (!m_host.canReadLine() && !deadline.hasExpired())
            m_host.waitForReadyRead(100);
        return QJsonDocument::fromJson(m_host.readLine()).object();
    }

    // Asks until the scan is over and the window is exposed, with a pause of 50 ms between tries
    // made by the comma expression. On timeout it returns the last reply, so a caller that depends
    // on the scan has to check it. It also clears the highlight flag in the host.
    QJsonObject settledState()
    {
        QJsonObject s;
        QDeadlineTimer deadline(60000);
        do {
            s = ask("state");
        } while (!(s.value("scanned").toBool() && s.value("exposed").toBool()) && !deadline.hasExpired()
                 && (QTest::qWait(50), true));
        return s;
    }

    static QStringList strings(const QJsonArray &a)
    {
        QStringList out;
        for (const QJsonValue &v : a)
            out << v.toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        m_x = std::make_unique<Xvfb>(QStringLiteral("1600x800x24"));
        // Without a virtual screen the cases are skipped, not failed.
        if (m_x->display().isEmpty())
            QSKIP(qPrintable(m_x->why()));
        m_pointer = std::make_unique<XClient>(m_x->display());
        QVERIFY(m_pointer->isConnected());
        m_tree = std::make_unique<MacTree>();
        // Both bundles must exist before the host starts, as its first scan has to meet them. The
        // check at the end of this method expects Vorhanden.app alone, so Quorvel's own bundle is
        // left out of the list.
        m_tree->makeApp(QStringLiteral("/Applications/Vorhanden.app"), QStringLiteral("com.example.present"), QStringLiteral("1.0"));
        m_tree->makeApp(QStringLiteral("/Applications/Quorvel.app"), ownID, QStringLiteral("1.0"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_x->display()));
        env.insert(QStringLiteral("QUORVEL_ROOT"), m_tree->root());
        env.insert(QStringLiteral("HOME"), m_tree->home());
        // Draws without OpenGL, so the virtual screen need not offer it.
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        m_host.setProcessEnvironment(env);
        // Passes the host's messages on through stderr and keeps its stdout for replies, where a
        // stray line would be taken for JSON.
        m_host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_host.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--host")});
        QVERIFY(m_host.waitForStarted(30000));
        const QJsonObject s = settledState();
        QVERIFY2(s.value("scanned").toBool(), "the screen never finished its first scan");
        QCOMPARE(strings(s.value("apps").toArray()), QStringList{m_tree->path(QStringLiteral("/Applications/Vorhanden.app"))});
    }

    void cleanupTestCase()
    {
        if (m_host.state() != QProcess::NotRunning) {
            // Closing the pipe makes the host's read return 0 and its event loop end. It is killed
            // only if that takes more than 10 seconds.
            m_host.closeWriteChannel();
            if (!m_host.waitForFinished(10000)) {
                m_host.kill();
                m_host.waitForFinished(10000);
            }
        }
        // The pointer's connection is closed before its server goes, and the tree is removed last,
        // when the host that reads it has ended.
        m_pointer.reset();
        m_x.reset();
        m_tree.reset();
    }

    void drop_data()
    {
        QTest::addColumn<QStringList>("make");       // "app:<mac path>", "file:…", "dir:…", "bare:…", "link:<mac path>"
        QTest::addColumn<QStringList>("uris");       // "tree:<mac path>" or a URI as is
        // Every refusal is decided while the drag hovers (the file manager
        // hears "no" before the drop), so nothing lights up for it.
        QTest::addColumn<bool>("highlight");         // the list lit up while hovering
        // Doubles as the sign of acceptance: drop() expects a copy when it is filled and a refusal
        // when it is empty.
        QTest::addColumn<QString>("selected");       // mac path selected after, "" = as before
        QTest::addColumn<int>("added");              // new rows
        const QString apps = QStringLiteral("/Applications/");
        const QString home = QStringLiteral("/Users/tester/");
        QTest::newRow("app in Applications") << QStringList{"app:" + apps + "Neu.app"} << QStringList{"tree:" + apps + "Neu.app"}
                                             << true << apps + "Neu.app" << 1;
        // Makes nothing, because the bundle has been there since the start. The drop is accepted
        // and selects the row without adding one.
        QTest::newRow("already listed") << QStringList{} << QStringList{"tree:" + apps + "Vorhanden.app"} << true
                                        << apps + "Vorhanden.app" << 0;
        // Two bundles are made and dragged, yet one row is added: the first URI is taken and
        // selected, and the second is not listed.
        QTest::newRow("two apps") << QStringList{"app:" + apps + "Erste.app", "app:" + apps + "Zweite.app"}
                                  << QStringList{"tree:" + apps + "Erste.app", "tree:" + apps + "Zweite.app"} << true
                                  << apps + "Erste.app" << 1;
        QTest::newRow("plain file") << QStringList{"file:" + apps + "Liesmich.txt"} << QStringList{"tree:" + apps + "Liesmich.txt"}
                                    << false << QString() << 0;
        QTest::newRow("folder") << QStringList{"dir:" + apps + "Werkzeuge"} << QStringList{"tree:" + apps + "Werkzeuge"} << false
                                << QString() << 0;
        // A bundle folder with a file under Contents/MacOS but no Info.plist, so its name alone
        // does not make it an application.
        QTest::newRow("no Info.plist") << QStringList{"bare:" + apps + "X.app"} << QStringList{"tree:" + apps + "X.app"} << false
                                       << QString() << 0;
        QTest::newRow("in Downloads") << QStringList{"app:" + home + "Downloads/Geladen.app"}
                                      << QStringList{"tree:" + home + "Downloads/Geladen.app"} << false << QString() << 0;
        QTest::newRow("Quorvel itself") << QStringList{} << QStringList{"tree:" + apps + "Quorvel.app"} << false << QString() << 0;
        // The target is made before the link and lies outside Applications, so the link is the
        // only thing there that the drag could bring in.
        QTest::newRow("link to an app") << QStringList{"app:" + home + "Ablage/Ziel.app", "link:" + apps + "Verweis.app"}
                                        << QStringList{"tree:" + apps + "Verweis.app"} << false << QString() << 0;
        // Has no "tree:" prefix and so reaches the source unchanged. Nothing on disk belongs to
        // it, and no snapshot is compared.
        QTest::newRow("web address") << QStringList{} << QStringList{"https://example.com/Fern.app"} << false << QString() << 0;
        QTest::newRow("space, percent, newline") << QStringList{"app:" + apps + "Mein 100% Werkzeug\nNeu.app"}
                                                 << QStringList{"tree:" + apps + "Mein 100% Werkzeug\nNeu.app"} << true
                                                 << apps + "Mein 100% Werkzeug\nNeu.app" << 1;
    }
    void drop()
    {
        QFETCH(QStringList, make);
        QFETCH(QStringList, uris);
        QFETCH(bool, highlight);
        QFETCH(QString, selected);
        QFETCH(int, added);
        for (const QString &m : make) {
            const QString kind = m.section(QLatin1Char(':'), 0, 0);
            // Takes everything after the first colon, so a path may hold further colons.
            // "app:/Applications/Neu.app" gives "app" and "/Applications/Neu.app".
            const QString path = m.section(QLatin1Char(':'), 1);
            if (kind == QLatin1String("app"))
                m_tree->makeApp(path, QStringLiteral("com.example.") + QString::number(qHash(path)), QStringLiteral("1.0"));
            else if (kind == QLatin1String("file"))
                m_tree->writeFile(path, "Text");
            else if (kind == QLatin1String("dir"))
                m_tree->writeFile(path + QStringLiteral("/a.txt"), "a");
            else if (kind == QLatin1String("bare"))
                m_tree->writeFile(path + QStringLiteral("/Contents/MacOS/x"), "x");
            else if (kind == QLatin1String("link"))
                m_tree->symlink(m_tree->path(QStringLiteral("/Users/tester/Ablage/Ziel.app")), path);
        }
        // The button is later pressed at 120, 280, which is 80 to the right of and 80 below these
        // two numbers. Change them together.
        QStringList args{QStringLiteral("40"), QStringLiteral("200")};
        QStringList dragged;
        for (const QString &u : uris) {
            if (u.startsWith(QLatin1String("tree:"))) {
                dragged << m_tree->path(u.mid(5));
                args << QString::fromLatin1(encoded(dragged.constLast()));
            } else {
                args << u;
            }
        }
        // Taken before the source starts, so a change made at any point of the drag would show in
        // the comparison at the end.
        QList<QStringList> before;
        for (const QString &path : dragged)
            before << snapshot(path);
        const QJsonObject start = settledState();
        const QStringList appsBefore = strings(start.value("apps").toArray());

        QProcess source;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_x->display()));
        source.setProcessEnvironment(env);
        source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        source.start(QStringLiteral(QUORVEL_DRAG_SOURCE), args);
        QVERIFY(source.waitForStarted(30000));
        // Waiting inside the condition is what fetches the source's output; the second half of the
        // comma expression decides whether a full line is there.
        QTRY_VERIFY_WITH_TIMEOUT((source.waitForReadyRead(50), source.canReadLine()), 60000);
        QCOMPARE(source.readLine().trimmed(), QByteArray("ready"));

        // Press on the source, move over to the list in steps, each answered
        // by the screen before the next, release once the last one arrived.
        const int targetX = int(start.value("listX").toDouble());
        const int targetY = int(start.value("listY").toDouble());
        m_pointer->move(120, 280);
        // Button 1 goes down wherever the pointer is, so the move before it is needed. The flush
        // sends the request, which would otherwise stay in xcb's buffer.
        xcb_test_fake_input(m_pointer->c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_pointer->c);
        // Counted after the press and before the first step, so a higher number later can only
        // come from this drag.
        int moves = ask("moves").value("moves").toInt();
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            QTest::qWait(30);
            // Multiplying before dividing makes the last step land exactly on the target. For a
            // target x of 585 the first step is 120 + 465 / 12 = 158 and the twelfth is 585.
            m_pointer->move(120 + (targetX - 120) * i / steps, 280 + (targetY - 280) * i / steps);
        }
        // The screen has seen the drag at its last place (and answered it).
        QTRY_VERIFY_WITH_TIMEOUT(ask("moves").value("moves").toInt() > moves, 30000);
        moves = ask("moves").value("moves").toInt();
        // A nudge of 3 pixels brings one more motion at the list, and the button is held until the
        // host has counted a further drag event.
        m_pointer->move(targetX + 3, targetY + 3);
        QTRY_VERIFY_WITH_TIMEOUT(ask("moves").value("moves").toInt() > moves, 30000);
        xcb_test_fake_input(m_pointer->c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_pointer->c);
        QTRY_VERIFY_WITH_TIMEOUT((source.waitForReadyRead(50), source.canReadLine()), 60000);
        const QByteArray action = source.readLine().trimmed();
        // It has said what it got; it need not tidy up its connection.
        if (!source.waitForFinished(3000)) {
            source.kill();
            source.waitForFinished(10000);
        }

        const bool accepted = !selected.isEmpty();
        QCOMPARE(action, accepted ? QByteArray("action=1") : QByteArray("action=0")); // copy, or refused
        // The screen handled the drop before the source heard the answer.
        const QJsonObject after = ask("state");
        QCOMPARE(after.value("highlighted").toBool(), highlight);
        // After a refusal the selection must be what it was before the drag, which may come from
        // an earlier case.
        const QString expected = accepted ? m_tree->path(selected) : start.value("selection").toString();
        QCOMPARE(after.value("selection").toString(), expected);
        QCOMPARE(after.value("displayed").toString(), expected);
        // The pane may follow the selection a little later, so this asks again until it fits. The
        // highlight was read from the earlier reply, since these requests clear it.
        QTRY_COMPARE(ask("state").value("pane").toString(), expected);
        const QStringList appsAfter = strings(after.value("apps").toArray());
        QCOMPARE(appsAfter.size(), appsBefore.size() + added);
        // With the size checked above, this shows that the drop replaced no application already
        // listed.
        for (const QString &a : appsBefore)
            QVERIFY(appsAfter.contains(a));
        if (added)
            QVERIFY(appsAfter.contains(expected));
        QCOMPARE(after.value("rows").toInt(), appsAfter.size());
        // Compared for accepted and refused drops alike: a copy is reported to the source, but the
        // dragged items stay where they were.
        for (qsizetype i = 0; i < dragged.size(); ++i)
            QCOMPARE(snapshot(dragged.at(i)), before.at(i));
    }
};

int main(int argc, char **argv)
{
    // Decided before QTest sees the arguments, as it would not know this one. The host ends when
    // its stdin is closed, and leaves with 1 at once if its screen could not be made.
    if (argc > 1 && qstrcmp(argv[1], "--host") == 0) {
        QGuiApplication app(argc, argv);
        Host host;
        if (!host.start())
            return 1;
        return app.exec();
    }
    QGuiApplication app(argc, argv);
    KitTestSupport::quietPlatformMessages();
    TestUninstallDrop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uninstall_drop.moc"
