#pragma once

// The shell's real main window for the window tests of the sections: made on
// an engine of its own as the app makes it, in a window mode, opening on a
// section, shown on a named screen of the test's offscreen platform
// (app/LaptopScreen.h). The size it is to keep is the mode's own, within
// the screen.
#include "app/LaptopScreen.h"
#include "DashboardModel.h"
#include "Defaults.h"
#include "Kit.h"
#include "LayoutModel.h"
#include "MainWindowModel.h"
#include "Preferences.h"
#include "WindowSizing.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace MainWindowShown {

struct Shown
{
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickWindow *window = nullptr;
    MainWindowModel *model = nullptr;
    WindowSizing *sizing = nullptr;
};

inline std::unique_ptr<Shown> show(LayoutModel &layout, WindowMode mode, const QString &start,
                                   const QString &screenName = QStringLiteral("laptop"))
{
    Defaults::shared().setValue(QStringLiteral("windowMode"), Prefs::rawValue(mode));
    Defaults::shared().setValue(QStringLiteral("startSection"), start);
    KitEnvironment::shared().setDensity(Prefs::density(mode));
    auto s = std::make_unique<Shown>();
    s->engine.rootContext()->setContextProperty(QStringLiteral("appLayout"), &layout);
    QQmlComponent component(&s->engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/MainWindow.qml")));
    s->root.reset(component.create());
    if (!s->root) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    s->window = qobject_cast<QQuickWindow *>(s->root.get());
    s->model = s->window->property("model").value<MainWindowModel *>();
    s->sizing = s->window->findChild<WindowSizing *>();
    QScreen *screen = LaptopScreen::named(screenName);
    s->window->setScreen(screen);
    s->window->setPosition(screen->availableGeometry().topLeft() + QPoint(20, 20));
    s->window->show();
    s->window->requestActivate();
    if (!QTest::qWaitForWindowExposed(s->window) || !s->sizing)
        return nullptr;
    return s;
}

// The content size a fixed mode keeps, within 94 % of the screen.
inline QSize fixedSize(WindowMode mode, const QScreen *screen)
{
    const QSizeF wanted = WindowGeometry::contentSize(mode, 0, 0, 0);
    const QRect area = screen->availableGeometry();
    return QSize(int(std::min<qreal>(wanted.width(), WindowGeometry::visibleShare * area.width())),
                 int(std::min<qreal>(wanted.height(), WindowGeometry::visibleShare * area.height())));
}

// One more frame drawn: the layouts are polished, the items placed.
inline bool drawn(Shown &s)
{
    QSignalSpy swapped(s.window, &QQuickWindow::frameSwapped);
    s.window->update();
    return swapped.wait(60000);
}

// The window has taken the size it is given and holds still.
inline bool settled(Shown &s) { return s.sizing->hostWindow() && !s.sizing->animation(); }

} // namespace MainWindowShown
