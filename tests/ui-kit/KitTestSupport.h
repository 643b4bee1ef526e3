#pragma once

#include <QDir>
#include <QString>
#include <QtGlobal>

namespace KitTestSupport {

// The offscreen platform reports every raise() and opacity change; that is
// noise in these tests.
inline void quietPlatformMessages()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (message.contains(QLatin1String("This plugin does not support")))
            return;
        if (previous)
            previous(type, context, message);
    });
}

// Where the render tests leave their pictures to be looked at.
inline QString renderDir()
{
    return QDir(qEnvironmentVariable("QUORVEL_BINARY_DIR", QDir::currentPath())).filePath(QStringLiteral("render"));
}

} // namespace KitTestSupport
