#pragma once

// A main() for window tests: the offscreen platform with a laptop-sized
// screen (1440 × 900), so the main window gets its real size. The second
// form adds a desktop screen (1600 × 1000) to the right of it, for tests
// that show a window on either (LaptopScreen::named()).
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace LaptopScreen {

inline constexpr const char *laptopScreens =
    R"({"screens":[{"name":"laptop","x":0,"y":0,"width":1440,"height":900,)"
    R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
inline constexpr const char *laptopAndDesktopScreens =
    R"({"screens":[{"name":"laptop","x":0,"y":0,"width":1440,"height":900,)"
    R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1},)"
    R"({"name":"desktop","x":1440,"y":0,"width":1600,"height":1000,)"
    R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";

// The screen of that name ("laptop", "desktop"), else the primary one.
inline QScreen *named(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return QGuiApplication::primaryScreen();
}

// Writes the screens' configuration into `dir` and points the offscreen
// platform at it; false when it cannot be written.
inline bool useScreens(const QTemporaryDir &dir, const char *screens)
{
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(screens);
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    return true;
}

} // namespace LaptopScreen

#define QUORVEL_SCREENS_TEST_MAIN(TestClass, screens)                                                        \
    QUORVEL_TEST_MAIN_FUNCTION                                                                               \
    {                                                                                                        \
        QTemporaryDir dir;                                                                                   \
        if (!LaptopScreen::useScreens(dir, screens))                                                         \
            return 1;                                                                                        \
        QApplication app(argc, argv);                                                                        \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }

#define QUORVEL_LAPTOP_TEST_MAIN(TestClass) QUORVEL_SCREENS_TEST_MAIN(TestClass, LaptopScreen::laptopScreens)
#define QUORVEL_TWO_SCREENS_TEST_MAIN(TestClass) \
    QUORVEL_SCREENS_TEST_MAIN(TestClass, LaptopScreen::laptopAndDesktopScreens)
