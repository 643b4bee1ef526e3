#pragma once

#include "Theme.h"

#include <QDir>
#include <QTest>
#include <QString>
#include <QStringList>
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

// Collects every warning logged while it lives (QML binding loops, type
// errors, missing properties), apart from the offscreen platform's noise, and
// still passes each on. One collector at a time.
class WarningCollector
{
public:
    WarningCollector()
    {
        s_messages = &m_messages;
        m_previous = qInstallMessageHandler(&WarningCollector::handle);
        s_previous = m_previous;
    }
    ~WarningCollector()
    {
        qInstallMessageHandler(m_previous);
        s_messages = nullptr;
    }
    WarningCollector(const WarningCollector &) = delete;
    WarningCollector &operator=(const WarningCollector &) = delete;

    const QStringList &messages() const { return m_messages; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message.contains(QLatin1String("This plugin does not support")))
            return;
        if (type != QtDebugMsg && type != QtInfoMsg && s_messages)
            s_messages->append(message);
        if (s_previous)
            s_previous(type, context, message);
    }

    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
    static inline QStringList *s_messages = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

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

// The rows of a screen's render test: the four appearances, each in the
// regular and the compact density, with the window width for each density.
// Columns appearance, density, width; tags "<look>-<density>".
inline void addLookRows(int regularWidth, int compactWidth)
{
    QTest::addColumn<Theme::Appearance>("appearance");
    QTest::addColumn<QString>("density");
    QTest::addColumn<int>("width");
    const QList<std::pair<Theme::Appearance, QString>> looks{{Theme::Appearance::light, "light"},
                                                             {Theme::Appearance::dark, "dark"},
                                                             {Theme::Appearance::highContrastLight, "hc-light"},
                                                             {Theme::Appearance::highContrastDark, "hc-dark"}};
    for (const auto &[appearance, name] : looks) {
        QTest::newRow(qPrintable(name + "-regular")) << appearance << QStringLiteral("regular") << regularWidth;
        QTest::newRow(qPrintable(name + "-compact")) << appearance << QStringLiteral("compact") << compactWidth;
    }
}

} // namespace KitTestSupport
