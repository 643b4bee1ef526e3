// Whether a watched application is in use, judged by the center from a real
// window on a private X server through the platform's window list.
#include "CenterFakes.h"
#include "WindowList.h"
#include "fixtures/Xvfb.h"

#include <QtTest>

#include <cstring>
#include <unistd.h>

namespace {

namespace {

// Passing 0 for only_if_exists makes the server create a name it does not know yet, so
// XCB_ATOM_NONE comes back only when no reply arrives. xcb allocates the reply and the caller has
// to free it.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Waits until the server has carried out everything sent so far, so another
// connection (the window list's) sees it.
void roundTrip(xcb_connection_t *c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

} // namespace

// One window serves every test and table row. It carries this process's pid, and the fakes report
// the same pid as the running "com.a", which is what ties the real window to the made-up
// application. State left by one test is still there for the next, so each one calls shape()
// first.
class TestCenterWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<Xvfb> m_xvfb;
    // By X's default a window lives only as long as the connection that created it, so this client
    // has to stay open across the tests.
    std::unique_ptr<XClient> m_x;
    std::unique_ptr<X11WindowList> m_list;
    xcb_window_t m_window = 0;

    // Our one window: type, size and whether it is shown.
    void shape(const char *type, int width, int height, bool mapped)
    {
        xcb_connection_t *c = m_x->c;
        const xcb_atom_t t = atom(c, type);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &t);
        const uint32_t size[] = {uint32_t(width), uint32_t(height)};
        // The server reads the values in the order of the mask bits, so width has to come before
        // height.
        xcb_configure_window(c, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        if (mapped)
            xcb_map_window(c, m_window);
        else
            xcb_unmap_window(c, m_window);
        roundTrip(c);
    }

private slots:
    void initTestCase()
    {
        m_xvfb = std::make_unique<Xvfb>();
        // Skipping here keeps the test functions from running without a server; cleanupTestCase()
        // then only resets empty pointers.
        if (m_xvfb->display().isEmpty())
            QSKIP(qPrintable(m_xvfb->why()));
        m_x = std::make_unique<XClient>(m_xvfb->display());
        QVERIFY(m_x->isConnected());
        // A window that names this process as its owner.
        xcb_connection_t *c = m_x->c;
        m_window = xcb_generate_id(c);
        // A new window starts unmapped; shape() decides later whether it is shown.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_x->root, 20, 20, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const uint32_t pid = uint32_t(::getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        roundTrip(c);
        m_list = std::make_unique<X11WindowList>(m_xvfb->display());
        // This hands over a raw pointer while m_list keeps ownership, so it must be cleared before
        // the list is destroyed.
        WindowList::setCurrent(m_list.get());
    }

    void cleanupTestCase()
    {
        // Teardown runs against the order of setup: first the global pointer, then the list and
        // the client, and the server they connect to last.
        WindowList::setCurrent(nullptr);
        m_list.reset();
        m_x.reset();
        m_xvfb.reset();
    }

    // Each failing row changes one condition of the first. The size rows pin the limit per side:
    // 51 by 51 counts, while 50 by 200 and 300 by 50 do not, so a large area cannot make up for
    // one short side.
    void inUse_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("expected");
        QTest::newRow("normal window") << QByteArray("_NET_WM_WINDOW_TYPE_NORMAL") << 300 << 200 << true << true << true;
        QTest::newRow("just large enough") << QByteArray("_NET_WM_WINDOW_TYPE_NORMAL") << 51 << 51 << true << true << true;
        QTest::newRow("narrow") << QByteArray("_NET_WM_WINDOW_TYPE_NORMAL") << 50 << 200 << true << true << false;
        QTest::newRow("low") << QByteArray("_NET_WM_WINDOW_TYPE_NORMAL") << 300 << 50 << true << true << false;
        QTest::newRow("utility layer") << QByteArray("_NET_WM_WINDOW_TYPE_UTILITY") << 300 << 200 << true << true << false;
        QTest::newRow("not shown") << QByteArray("_NET_WM_WINDOW_TYPE_NORMAL") << 300 << 200 << false << true << false;
        QTest::newRow("not running") << QByteArray("_NET_WM_WINDOW_TYPE_NORMAL") << 300 << 200 << true << false << false;
    }

    void inUse()
    {
        QFETCH(QByteArray, type);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, mapped);
        QFETCH(bool, running);
        QFETCH(bool, expected);
        shape(type.constData(), width, height, mapped);
        CenterRig rig;
        // When not running, the fakes list no process although the window stays mapped with this
        // pid, so the window alone must not count as use.
        if (running)
            rig.fakes.runningByID["com.a"] = {{qint64(::getpid()), rig.clock.now(), false}};
        UpdateCenterEnvironment env = rig.fakes.environment(rig.clock, *rig.defaults);
        // Only the window source is the system's; the clock, the defaults and the running
        // applications stay with the fakes.
        env.windows = UpdateCenterEnvironment::system().windows;
        UpdateCenter center(env);
        QCOMPARE(center.isInUse("com.a"), expected);
    }

    // A watch that ends with the application: while its window is up the app
    // is in use; once the window is gone (the process still running) the watch
    // ends 15 s later.
    void watchEndsWhenTheWindowCloses()
    {
        shape("_NET_WM_WINDOW_TYPE_NORMAL", 300, 200, true);
        CenterRig rig;
        const InstalledApp a = rig.app("A", "com.a", "3.0");
        rig.fakes.runningByID["com.a"] = {{qint64(::getpid()), rig.clock.now(), false}};
        UpdateCenterEnvironment env = rig.fakes.environment(rig.clock, *rig.defaults);
        env.windows = UpdateCenterEnvironment::system().windows;
        UpdateCenter center(env);
        center.startWatching(a, "t", "m", std::nullopt, true, std::nullopt);
        rig.advance(90);
        QCOMPARE(center.watches().size(), 1);
        QVERIFY(center.watches().value(a.url).sawInUse);
        QVERIFY(!center.watches().value(a.url).closedSince);

        shape("_NET_WM_WINDOW_TYPE_NORMAL", 300, 200, false);
        // The closing is noted at 91 s, one second after the last advance. At 105 s only 14 s have
        // passed and the watch remains; at 106 s the 15 s are full and it is gone.
        rig.advance(1);
        QCOMPARE(center.watches().value(a.url).closedSince, std::optional(rig.clock.now()));
        rig.advance(14);
        QCOMPARE(center.watches().size(), 1);
        rig.advance(1);
        QVERIFY(center.watches().isEmpty());
    }
};

} // namespace

QTEST_MAIN(TestCenterWindows)
#include "tst_centerwindows.moc"
