#pragma once

// A main() for window tests: the offscreen platform with a laptop-sized
// screen (1440 × 900), so the main window gets its real size.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#define QUORVEL_LAPTOP_TEST_MAIN(TestClass)                                                                  \
    QUORVEL_TEST_MAIN_FUNCTION                                                                               \
    {                                                                                                        \
        QTemporaryDir dir;                                                                                   \
        const QString config = dir.filePath(QStringLiteral("screen.json"));                                 \
        QFile file(config);                                                                                  \
        if (!file.open(QIODevice::WriteOnly))                                                                \
            return 1;                                                                                        \
        file.write(R"({"screens":[{"name":"laptop","x":0,"y":0,"width":1440,"height":900,)"                 \
                   R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");                                     \
        file.close();                                                                                        \
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());              \
        QApplication app(argc, argv);                                                                        \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
