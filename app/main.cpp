#include "AppLanguage.h"
#include "AppShell.h"
#include "BackgroundMode.h"
#include "PowerOff.h"
#include "Utf8Locale.h"

#include <QApplication>
#include <QQuickWindow>

#include <cstdio>
#include <unistd.h>

namespace {
int run(int argc, char *argv[])
{
    // Qt Charts needs the widgets application object.
    QApplication app(argc, argv);
    Utf8Locale::ensure();
    // Flat cards and text: the software scene graph repaints only what
    // changed, where GL without a GPU (Xvfb, virtual machines) rasterises
    // the whole window on the CPU each time a live figure ticks.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationDomain(QStringLiteral("pelkam.com"));
    QApplication::setDesktopFileName(QStringLiteral("com.pelkam.Quorvel"));

    AppShell::Options options;
    // The session's autostart entry passes this: a login launch goes straight
    // to the background.
    options.launchedAtLogin = app.arguments().contains(QStringLiteral("--login-item"));
    BackgroundMode::launchedAtLogin = options.launchedAtLogin;
    AppShell shell(options);
    if (!shell.start())
        return 0;
    const int code = app.exec();
    // A language restart handed to the starter ends with its status.
    return InterfaceLanguage::exitStatus(code);
}
} // namespace

int main(int argc, char *argv[])
{
    // First: a SIGTERM during start-up must end the app through its own
    // quit, not by the signal's default.
    PowerOff::catchSignals();
    const int code = run(argc, argv);
    // The shell and the application are gone. Engine workers still measuring
    // (an estimate, a size) hold only values but call into tables of static
    // lifetime, which a normal exit would destroy under them. Nothing of ours
    // waits for a destructor: the stores write atomically and the logs line
    // by line.
    std::fflush(nullptr);
    ::_exit(code);
}
