// On a plain X desktop, without a compositing manager, nothing of the app is
// drawn see-through: the tooltip, the floating and freeze notices, the tray
// panel and the remover's window are grabbed from a private X server over a
// coloured backdrop, and where their shapes end the backdrop shows, never
// black. With a compositor (the test
// owns _NET_WM_CM_S0 to stand for one) they keep their soft shadows, and the
// app follows a compositor that comes or goes while it runs.
#include "Compositor.h"
#include "FloatingNotice.h"
#include "FreezeNotice.h"
#include "KitAlert.h"
#include "MacTree.h"
#include "Theme.h"
#include "TrayIcon.h"
#include "Tooltip.h"
#include "fixtures/BuildTree.h"
#include "fixtures/Xvfb.h"
#include "ui-kit/KitTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tst_plaindesktop {

bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

const QColor kBackdrop(0x2E, 0x8B, 0x57);

// Another client that takes the compositing manager's selection, as a
// compositor does when it starts, and lets it go when it ends.
class StandInCompositor
{
public:
    explicit StandInCompositor(const QByteArray &display)
        : m_c(xcb_connect(display.constData(), nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const char name[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, sizeof(name) - 1, name), nullptr);
        m_atom = atom ? atom->atom : XCB_NONE;
        std::free(atom);
    }
    ~StandInCompositor()
    {
        if (!xcb_connection_has_error(m_c))
            release();
        xcb_disconnect(m_c);
    }
    void take() { setOwner(m_window); }
    void release() { setOwner(XCB_NONE); }

private:
    void setOwner(xcb_window_t owner)
    {
        xcb_set_selection_owner(m_c, owner, m_atom, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }
    xcb_connection_t *m_c;
    xcb_window_t m_window = 0;
    xcb_atom_t m_atom = XCB_NONE;
};

// What the X server shows in `rect` (screen coordinates).
QImage onScreen(const QRect &rect)
{
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

// A see-through point shown without a compositor: black (text never is).
bool isBlack(QRgb c) { return qRed(c) < 8 && qGreen(c) < 8 && qBlue(c) < 8; }

int blackPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += isBlack(image.pixel(x, y));
    return n;
}

bool isBackdrop(QRgb c) { return qAbs(qRed(c) - kBackdrop.red()) + qAbs(qGreen(c) - kBackdrop.green()) + qAbs(qBlue(c) - kBackdrop.blue()) < 12; }

// The frame of a shown top-level window of another program that is `width`
// wide; empty while there is none.
QRect shownWindowOf(const QByteArray &display, int width)
{
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    QRect found;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        const int n = tree ? xcb_query_tree_children_length(tree) : 0;
        const xcb_window_t *children = tree ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; i < n && found.isEmpty(); ++i) {
            xcb_get_window_attributes_reply_t *a =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
            xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
            if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && g->width == width)
                found = QRect(g->x, g->y, g->width, g->height);
            std::free(a);
            std::free(g);
        }
        std::free(tree);
    }
    xcb_disconnect(c);
    return found;
}

class TestPlainDesktop : public QObject
{
    Q_OBJECT

    MacTree m_tree;
    std::unique_ptr<QQuickWindow> m_backdrop;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<StandInCompositor> m_compositor;
    QQmlEngine m_engine;

    // An active window of the app over the backdrop, for the tooltip.
    QQuickWindow *activeWindow()
    {
        if (!m_window) {
            m_window = std::make_unique<QQuickWindow>();
            m_window->setFlags(Qt::FramelessWindowHint);
            m_window->setColor(Theme::shared().paper());
            m_window->setGeometry(360, 260, 300, 200);
        }
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
        return m_window.get();
    }

    // Shows one of the floating surfaces; its window.
    QWindow *showSurface(const QString &surface)
    {
        if (surface == QLatin1String("tooltip")) {
            QQuickWindow *window = activeWindow();
            if (!QTest::qWaitFor([window] { return window->isActive(); }, 10000))
                return nullptr;
            TooltipPanel::shared().show(QStringLiteral("Einstellungen (Strg+,)"), QRectF(480, 430, 34, 30), window,
                                        &m_engine);
            return TooltipPanel::shared().window();
        }
        if (surface == QLatin1String("notice")) {
            FloatingNotice::show(QStringLiteral("moon.zzz.fill"), QStringLiteral("Quorvel läuft im Hintergrund weiter"),
                                 QStringLiteral("Die Update-Suche bleibt aktiv."), 8,
                                 {NoticeAction::make(QStringLiteral("In den Hintergrund"))}, std::nullopt);
            return FloatingNotice::panel();
        }
        if (surface == QLatin1String("freeze")) {
            FreezeNotice::show();
            return FreezeNotice::panel();
        }
        m_tray = std::make_unique<TrayIcon>(m_engine);
        m_tray->showPanelAt(QPoint(500, 200));
        return m_tray->panel();
    }
    void hideSurfaces()
    {
        TooltipPanel::shared().hide(QStringLiteral("Test"));
        FloatingNotice::hide();
        FreezeNotice::hide();
        m_tray.reset();
        QTRY_VERIFY(!FloatingNotice::isVisible() && !FreezeNotice::isVisible());
    }
    std::unique_ptr<TrayIcon> m_tray;

private slots:
    void initTestCase()
    {
        if (!onX())
            QSKIP("Xvfb is not installed");
        m_tree.activate();
        KitTestSupport::quietPlatformMessages();
        Theme::shared().pinAppearance(Theme::Appearance::light);
        FloatingNotice::setEngine(&m_engine);
        m_compositor = std::make_unique<StandInCompositor>(qgetenv("DISPLAY"));
        // The desktop behind the app, in a colour that is neither black nor the app's.
        m_backdrop = std::make_unique<QQuickWindow>();
        m_backdrop->setFlags(Qt::FramelessWindowHint);
        m_backdrop->setColor(kBackdrop);
        m_backdrop->setGeometry(QGuiApplication::primaryScreen()->geometry());
        m_backdrop->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_backdrop.get()));
    }
    void cleanup() { hideSurfaces(); }

    // No compositor: the surface and what lies around it show no black; its
    // window's corners are the backdrop (the window has the shape of what it
    // draws), its middle is drawn.
    void nothingSeeThroughWithoutCompositor_data()
    {
        QTest::addColumn<QString>("surface");
        QTest::newRow("tooltip") << "tooltip";
        QTest::newRow("floating notice") << "notice";
        QTest::newRow("freeze notice") << "freeze";
        QTest::newRow("tray panel") << "tray";
    }
    void nothingSeeThroughWithoutCompositor()
    {
        QFETCH(QString, surface);
        m_compositor->release();
        QVERIFY(!Compositor::isRunning());
        QWindow *window = showSurface(surface);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The fade-in, and a frame after it.
        QTest::qWait(600);
        const QRect frame = window->geometry();
        const QImage around = onScreen(frame.adjusted(-8, -8, 8, 8));
        QVERIFY(around.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("plain-desktop-%1.png").arg(surface))));
        QCOMPARE(blackPixels(around), 0);
        const QImage drawn = onScreen(frame);
        for (const QPoint corner : {QPoint(0, 0), QPoint(drawn.width() - 1, 0), QPoint(0, drawn.height() - 1),
                                    QPoint(drawn.width() - 1, drawn.height() - 1)}) {
            if (surface == QLatin1String("tray"))
                QVERIFY2(!isBackdrop(drawn.pixel(corner)), "the panel is a plain rectangle");
            else
                QVERIFY2(isBackdrop(drawn.pixel(corner)),
                         qPrintable(QStringLiteral("corner %1,%2: %3").arg(corner.x()).arg(corner.y()).arg(drawn.pixel(corner), 0, 16)));
        }
        QVERIFY(!isBackdrop(drawn.pixel(drawn.width() / 2, drawn.height() / 2)));
    }

    // The remover is a window of its own program: an opaque rectangle, with
    // nothing see-through around it.
    void removerHasNothingSeeThrough()
    {
        m_compositor->release();
        const QString remover = BuildTree::bundle()
            + QStringLiteral("/Contents/Resources/Quorvel Entfernen.app/Contents/MacOS/QuorvelRemover");
        QVERIFY2(QFileInfo(remover).isExecutable(), qPrintable(remover));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(qgetenv("DISPLAY")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), m_tree.home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_tree.home() + QStringLiteral("/.config"));
        child.setProcessEnvironment(env);
        // Without a script it shows its outcome at once and waits for OK.
        child.start(remover, {QStringLiteral("--lang"), QStringLiteral("de")});
        QVERIFY(child.waitForStarted());
        QRect frame;
        QTRY_VERIFY_WITH_TIMEOUT(!(frame = shownWindowOf(qgetenv("DISPLAY"), 460)).isEmpty(), 60000);
        QTest::qWait(500);
        const QImage around = onScreen(frame.adjusted(-8, -8, 8, 8));
        QVERIFY(around.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("plain-desktop-remover.png"))));
        for (int y = 0; y < around.height(); ++y)
            for (int x = 0; x < around.width(); ++x)
                if (x < 8 || y < 8 || x >= around.width() - 8 || y >= around.height() - 8)
                    QVERIFY2(isBackdrop(around.pixel(x, y)), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        const QImage drawn = onScreen(frame);
        for (const QPoint corner : {QPoint(0, 0), QPoint(drawn.width() - 1, 0), QPoint(0, drawn.height() - 1),
                                    QPoint(drawn.width() - 1, drawn.height() - 1)})
            QVERIFY(!isBlack(drawn.pixel(corner)) && !isBackdrop(drawn.pixel(corner)));
        child.kill();
        child.waitForFinished();
    }

    // A compositor that comes or goes while the app runs is followed at the
    // next showing: with one, the tooltip and the notice keep a see-through
    // margin for their shadows around what they draw; without, none.
    void followsTheCompositor_data()
    {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<int>("margin");
        QTest::newRow("tooltip") << "tooltip" << 20;
        QTest::newRow("floating notice") << "notice" << int(NoticePanel::shadowMargin);
    }
    void followsTheCompositor()
    {
        QFETCH(QString, surface);
        QFETCH(int, margin);
        QSize plainSize;
        for (bool composited : {false, true, false, true}) {
            if (composited)
                m_compositor->take();
            else
                m_compositor->release();
            QCOMPARE(Compositor::isRunning(), composited);
            QWindow *window = showSurface(surface);
            QVERIFY(window);
            QTRY_VERIFY(window->isVisible());
            if (!composited) {
                plainSize = window->size();
                // The shape of what it draws (the notice's card lies 2 inside its view).
                const QRect shape = window->mask().boundingRect();
                QVERIFY(QRect(QPoint(), plainSize).contains(shape));
                QVERIFY2(shape.width() >= plainSize.width() - 4 && shape.height() >= plainSize.height() - 4,
                         qPrintable(QStringLiteral("%1x%2").arg(shape.width()).arg(shape.height())));
            } else {
                QCOMPARE(window->size(), plainSize + QSize(2 * margin, 2 * margin));
                QVERIFY(window->mask().isEmpty());
            }
            hideSurfaces();
        }
        m_compositor->release();
    }
};

} // namespace tst_plaindesktop

// On a private X server when there is one; else the tests skip.
QUORVEL_TEST_MAIN_FUNCTION
{
    std::unique_ptr<Xvfb> x = std::make_unique<Xvfb>(QStringLiteral("1024x768x24"));
    if (!x->display().isEmpty()) {
        qputenv("DISPLAY", x->display());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("WAYLAND_DISPLAY");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    tst_plaindesktop::TestPlainDesktop test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_plaindesktop.moc"
