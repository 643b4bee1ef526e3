/*
 * Checks the window list against a private X server, with one executable in two roles. Run
 * normally, it is a Qt Test program that starts Xvfb, then itself again with `--show-windows` and
 * the display's name. That child creates windows of known kinds and prints `name=id` lines up to
 * `ready`, which the test reads before it queries the list. The windows last as long as the
 * child's connection, so the child stays until the test closes its standard input. The other tests
 * need no server of their own.
 */
#include "WindowList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

#include <xcb/xcb.h>

namespace {

xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    // The 0 has the server create an atom it does not know yet, as may be the case on a fresh
    // server without a window manager. A failed request gives no reply and ends as XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// The child: a program with real windows of several kinds. Prints their ids,
// then keeps them until its standard input closes.
int showWindows(const char *display)
{
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(display, &screenNumber);
    if (xcb_connection_has_error(c))
        return 2;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t pidAtom = intern(c, "_NET_WM_PID");
    const xcb_atom_t typeAtom = intern(c, "_NET_WM_WINDOW_TYPE");
    const uint32_t pid = uint32_t(::getpid());
    // Properties are set before the window is mapped, so it does not appear on screen without
    // them. The border width is 0, so the geometry is just what the caller passes.
    auto make = [&](const char *name, int x, int y, int w, int h, const char *type, bool withPid, bool mapped,
                    bool overrideRedirect) {
        const xcb_window_t win = xcb_generate_id(c);
        const uint32_t values[] = {overrideRedirect ? 1u : 0u};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, win, screen->root, int16_t(x), int16_t(y), uint16_t(w), uint16_t(h), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, values);
        if (withPid)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        if (type) {
            const xcb_atom_t t = intern(c, type);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, typeAtom, XCB_ATOM_ATOM, 32, 1, &t);
        }
        if (mapped)
            xcb_map_window(c, win);
        std::cout << name << '=' << win << '\n';
    };
    make("main", 40, 50, 300, 200, "_NET_WM_WINDOW_TYPE_NORMAL", true, true, false);
    make("untyped", 400, 300, 120, 80, nullptr, false, true, false);
    make("dock", 0, 0, 800, 30, "_NET_WM_WINDOW_TYPE_DOCK", true, true, false);
    make("utility", 500, 60, 90, 90, "_NET_WM_WINDOW_TYPE_UTILITY", true, true, false);
    make("popup", 60, 70, 100, 100, nullptr, true, true, true);
    make("hidden", 10, 10, 300, 200, "_NET_WM_WINDOW_TYPE_NORMAL", true, false, false);
    make("desktop", 0, 0, 800, 600, "_NET_WM_WINDOW_TYPE_DESKTOP", true, true, false);
    // Create and map requests are queued and not answered. The server handles one connection's
    // requests in order, so this reply proves that the windows exist; without it `ready` could
    // come too early.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // all requests done
    // std::endl also flushes the ids above, which could otherwise stay in the pipe's buffer while
    // the parent waits for them.
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    xcb_disconnect(c);
    return 0;
}

} // namespace

class TestWindowList : public QObject
{
    Q_OBJECT

private:
    QProcess m_xvfb;
    QByteArray m_display;

    // QSKIP and QVERIFY return from this function only, so the caller must check m_display, which
    // stays empty unless a number was read.
    void startXvfb()
    {
        const QString xvfb = QStringLiteral("/usr/bin/Xvfb");
        if (!QFileInfo(xvfb).isExecutable())
            QSKIP("Xvfb fehlt (scripts/setup installiert es)");
        // Xvfb picks a free display itself and writes its number to stdout.
        // -noreset: a client connecting as the last one goes is not refused.
        m_xvfb.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("800x600x24")});
        QVERIFY(m_xvfb.waitForStarted());
        // One wake-up can bring part of a line, hence the loop until a whole line is there or the
        // server has ended.
        while (!m_xvfb.canReadLine() && m_xvfb.state() == QProcess::Running)
            m_xvfb.waitForReadyRead(60000);
        const QByteArray number = m_xvfb.readLine().trimmed();
        QVERIFY2(!number.isEmpty(), "Xvfb nannte keine Anzeige");
        m_display = ":" + number;
    }

private slots:
    void cleanupTestCase()
    {
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished();
        }
    }

    void windowsOfAChildProcess()
    {
        startXvfb();
        if (m_display.isEmpty())
            return;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--show-windows"), QString::fromLatin1(m_display)});
        QVERIFY(child.waitForStarted());
        QHash<QString, quint32> ids;
        for (;;) {
            while (!child.canReadLine() && child.state() == QProcess::Running)
                child.waitForReadyRead(60000);
            const QString line = QString::fromLatin1(child.readLine()).trimmed();
            QVERIFY2(!line.isEmpty(), "the child ended before its windows were up");
            if (line == u"ready")
                break;
            // `dock=2097155` becomes the key `dock` with the value 2097155.
            ids.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toUInt());
        }
        // Runs on every way out from here, early returns of failing comparisons included. Declared
        // after `child`, it lets the child end by itself before the QProcess is destroyed.
        auto finish = qScopeGuard([&] {
            child.closeWriteChannel();
            child.waitForFinished();
        });
        const qint64 pid = child.processId();

        X11WindowList list(m_display);
        QHash<quint32, WindowInfo> seen;
        for (const WindowInfo &w : list.onScreenWindows())
            seen.insert(w.id, w);
        // Without a window manager the top-level windows are the clients.
        QCOMPARE(seen.value(ids["main"]), (WindowInfo{ids["main"], pid, 0, QRect(40, 50, 300, 200)}));
        QCOMPARE(seen.value(ids["untyped"]), (WindowInfo{ids["untyped"], std::nullopt, 0, QRect(400, 300, 120, 80)}));
        QCOMPARE(seen.value(ids["dock"]).layer, 20);
        QCOMPARE(seen.value(ids["utility"]).layer, 3);
        QCOMPARE(seen.value(ids["popup"]).layer, 101);
        // "hidden" was never mapped; "desktop" is mapped but left out for its type.
        QVERIFY(!seen.contains(ids["hidden"]));
        QVERIFY(!seen.contains(ids["desktop"]));

        // With a window manager its client list decides; the test plays that part.
        xcb_connection_t *c = xcb_connect(m_display.constData(), nullptr);
        QVERIFY(!xcb_connection_has_error(c));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // "hidden" is listed but unmapped, while "dock", "untyped" and "popup" are mapped but
        // unlisted; only "main" and "utility" are both.
        const xcb_window_t clients[] = {ids["main"], ids["hidden"], ids["utility"]};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, intern(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 3, clients);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        // Compared only after the property is deleted and the connection closed, since a failing
        // QCOMPARE returns at once.
        QList<quint32> listed;
        for (const WindowInfo &w : list.onScreenWindows())
            listed << w.id;
        xcb_delete_property(c, root, intern(c, "_NET_CLIENT_LIST"));
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
        QCOMPARE(listed, (QList<quint32>{ids["main"], ids["utility"]}));
    }

    void noDisplayNoWindows()
    {
        QVERIFY(X11WindowList(QByteArrayLiteral(":987")).onScreenWindows().isEmpty());
        const QByteArray old = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        // Kept in a variable so that DISPLAY is restored before a failing check can leave the
        // function.
        const bool empty = X11WindowList().onScreenWindows().isEmpty();
        if (!old.isEmpty())
            qputenv("DISPLAY", old);
        QVERIFY(empty);
    }

    void fixedList()
    {
        FixedWindowList list;
        const WindowInfo w{7, 42, 0, QRect(0, 0, 51, 51)};
        list.setWindows({w});
        WindowList::setCurrent(&list);
        QCOMPARE(WindowList::current().onScreenWindows(), QList<WindowInfo>{w});
        WindowList::setCurrent(nullptr);
    }
};

int main(int argc, char **argv)
{
    // Decided before Qt Test parses the arguments, as `--show-windows` is not one of its options.
    if (argc == 3 && std::strcmp(argv[1], "--show-windows") == 0)
        return showWindows(argv[2]);
    QCoreApplication app(argc, argv);
    TestWindowList test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowlist.moc"
