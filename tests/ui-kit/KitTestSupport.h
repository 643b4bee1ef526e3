#pragma once

#include "Theme.h"

#include <QDir>
#include <QTest>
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

// Where the render tests leave their pictures to be looked at (created on use).
inline QString renderDir()
{
    const QString dir =
        QDir(qEnvironmentVariable("QUORVEL_BINARY_DIR", QDir::currentPath())).filePath(QStringLiteral("render"));
    QDir().mkpath(dir);
    return dir;
}

// The rows of a render test that draws once in light and once in dark.
inline void addAppearanceRows()
{
    QTest::addColumn<Theme::Appearance>("appearance");
    QTest::addColumn<QString>("name");
    QTest::newRow("light") << Theme::Appearance::light << QStringLiteral("light");
    QTest::newRow("dark") << Theme::Appearance::dark << QStringLiteral("dark");
}

} // namespace KitTestSupport
