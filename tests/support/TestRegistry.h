// Lets one executable hold all test classes of a tests/<folder>: every file's
// QTEST_MAIN / QTEST_GUILESS_MAIN / QTEST_APPLESS_MAIN registers the main the
// macro would have written, under the file's name, and TestMain.cpp runs the
// one its first argument names. Force-included in front of every merged
// test file.
#pragma once

#include <QtTest/QtTest>

namespace TestRegistry {

using Main = int (*)(int argc, char *argv[]);

// Registers under the base name of `file` (tst_shell for .../tst_shell.cpp).
struct Registration
{
    Registration(const char *file, Main main);
};

} // namespace TestRegistry

// Stands for `int main(int argc, char *argv[])` in a test file: the same body
// becomes a function of the file, registered under the file's name.
// Named per use, as several test files share one compiler run.
#define QUORVEL_TEST_CAT_(a, b) a##b
#define QUORVEL_TEST_CAT(a, b) QUORVEL_TEST_CAT_(a, b)
#define QUORVEL_TEST_MAIN_NAMED(name) \
    static int name(int argc, char *argv[]); \
    static const TestRegistry::Registration QUORVEL_TEST_CAT(name, Registration)(__FILE__, &name); \
    static int name(int argc, char *argv[])
#define QUORVEL_TEST_MAIN_FUNCTION QUORVEL_TEST_MAIN_NAMED(QUORVEL_TEST_CAT(quorvelTestMain, __COUNTER__))

// Qt's wrapper writes main(); ours writes the same body into a registered
// function, so the application object (QApplication, QGuiApplication,
// QCoreApplication or none) is still chosen by the file's own macro and defines.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) \
    QUORVEL_TEST_MAIN_FUNCTION \
    { \
        TESTLIB_SELFCOVERAGE_START(#TestObject) \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        __VA_ARGS__ \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }
