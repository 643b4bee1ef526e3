#include "AppShell.h"
#include "BackgroundMode.h"

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorvel_KitPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_ScreensPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_ShellPlugin)

int main(int argc, char *argv[])
{
    // Qt Charts needs the widgets application object.
    QApplication app(argc, argv);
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
    return app.exec();
}
