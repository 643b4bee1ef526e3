/*
 * Checks that a process can be killed right before a chosen step. The program starts itself as the
 * child: with --write-three it writes three files, announcing each through FileStep::before,
 * otherwise it runs the tests. A full run counts the steps, then one run per step is cut there and
 * the files left behind are compared.
 */
#include "KillAtStep.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

// The child's job: writes three files, one step each.
int writeThree(const char *dir)
{
    for (int i = 1; i <= 3; ++i) {
        const QString path = QDir(QString::fromLocal8Bit(dir)).filePath(QString::number(i));
        // Announced before the file is opened, since opening already creates it.
        FileStep::before("write", path);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
    }
    return 0;
}

} // namespace

class TestFileStep : public QObject
{
    Q_OBJECT

private slots:
    void withoutObserverNothingHappens()
    {
        FileStep::before("write", QStringLiteral("/nowhere"));
    }

    // The child stops right before the asked step: the steps before it are
    // done, that one and the rest are not.
    void killsRightBeforeTheStep()
    {
        const QString self = QCoreApplication::applicationFilePath();
        QTemporaryDir dir;
        // With 0 the child runs to its end, which gives the number of steps to cut at.
        const KillAtStep::Run whole = KillAtStep::run(self, {QStringLiteral("--write-three"), dir.path()}, 0);
        QCOMPARE(whole.exitCode, 0);
        QCOMPARE(whole.steps, 3);
        for (int n = 1; n <= whole.steps; ++n) {
            QTemporaryDir fresh;
            const KillAtStep::Run cut = KillAtStep::run(self, {QStringLiteral("--write-three"), fresh.path()}, n);
            QVERIFY2(cut.killed, cut.errors.constData());
            // The step it stopped at counts too: for n = 2 two steps are reported, but only file 1
            // exists.
            QCOMPARE(cut.steps, n);
            for (int i = 1; i <= 3; ++i)
                QCOMPARE(QFile::exists(QDir(fresh.path()).filePath(QString::number(i))), i < n);
        }
    }
};

int main(int argc, char **argv)
{
    KillAtStep::takeArguments(argc, argv);
    // Must return before qExec, or the child would run the tests and start children of its own.
    if (argc == 3 && std::strcmp(argv[1], "--write-three") == 0)
        return writeThree(argv[2]);
    QCoreApplication app(argc, argv);
    TestFileStep test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filestep.moc"
