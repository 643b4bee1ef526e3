// The precompiled header of the test executables: the registry (with QtTest
// and QtCore) and the Qt headers most tests of a folder include.
#pragma once

#include "TestRegistry.h"

#include <QtConcurrent/QtConcurrent>
#ifdef QT_DBUS_LIB
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#endif
#ifdef QT_NETWORK_LIB
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#endif
#ifdef QT_QUICK_LIB
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#endif

#include <functional>
#include <memory>
#include <optional>
