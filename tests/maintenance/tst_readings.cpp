/*
 * Checks how memory, disk, snapshot and Spotlight figures are read from the text that system files
 * and tools supply. Most tests hand made-up text straight to the parsing functions and compare
 * exact results, including the cases where nothing may be reported. The others go through the
 * whole reading path, with a temporary proc directory or a MacTree whose fake tools print a given
 * output and exit status. The proc root is set for the whole process, so the test that changes it
 * has to put it back.
 */
#include "Readings.h"

#include "fixtures/MacTree.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using Pressure = MemoryStats::Pressure;

namespace {

// Builds a meminfo text in which total and anonymous memory vary and the rest is fixed: 10 + 20 +
// 4 + 6 = 40 for wired, 300 + 200 + 50 = 550 for cached, 40 for compressed. The unit "kB" stands
// for 1024 bytes, so expected values are multiplied by 1024.
QByteArray meminfo(qint64 totalKiB, qint64 anonKiB, const QByteArray &extra = {})
{
    return "MemTotal:       " + QByteArray::number(totalKiB) + " kB\n"
           "MemFree:          100 kB\n"
           "AnonPages:      " + QByteArray::number(anonKiB) + " kB\n"
           "Unevictable:       10 kB\n"
           "SUnreclaim:        20 kB\n"
           "KernelStack:        4 kB\n"
           "PageTables:         6 kB\n"
           "Active(file):     300 kB\n"
           "Inactive(file):   200 kB\n"
           "SReclaimable:      50 kB\n"
           "Zswap:             40 kB\n" + extra;
}

// Text in the form of the kernel's memory pressure file. The avg10 figures alone vary. Two
// decimals keep 9.99 apart from the limit of 10.
QByteArray psi(double some, double full)
{
    return "some avg10=" + QByteArray::number(some, 'f', 2) + " avg60=0.00 avg300=0.00 total=1\n"
           "full avg10=" + QByteArray::number(full, 'f', 2) + " avg60=0.00 avg300=0.00 total=1\n";
}

} // namespace

class TestReadings : public QObject
{
    Q_OBJECT

private slots:
    void memoryFromMeminfo()
    {
        const auto m = MemoryStats::parse(meminfo(10000, 1000), psi(0, 0));
        QVERIFY(m);
        QCOMPARE(m->total, 10000 * 1024LL);
        QCOMPARE(m->app, 1000 * 1024LL);
        // Unevictable, SUnreclaim, KernelStack and PageTables together.
        QCOMPARE(m->wired, (10 + 20 + 4 + 6) * 1024LL);
        QCOMPARE(m->compressed, 40 * 1024LL);
        QCOMPARE(m->cached, (300 + 200 + 50) * 1024LL);
        // The five parts add up to the total while they fit.
        QCOMPARE(m->app + m->wired + m->compressed + m->cached + m->free, m->total);
        QCOMPARE(m->pressure, Pressure::normal);
    }

    void memoryOverfullAndMissing()
    {
        // More anonymous memory than there is in total: free stops at 0 instead of going negative,
        // and the app figure is not cut down.
        const auto over = MemoryStats::parse(meminfo(1000, 5000), std::nullopt);
        QVERIFY(over);
        QCOMPARE(over->free, 0);
        QCOMPARE(over->app, 5000 * 1024LL);
        // Without a total there is no reading at all, and likewise when the proc directory does
        // not exist.
        QCOMPARE(MemoryStats::parse("AnonPages: 5 kB\n", std::nullopt), std::nullopt);
        QCOMPARE(MemoryStats::read(QStringLiteral("/nonexistent-proc")), std::nullopt);
    }

    void readsFromTheProcRoot()
    {
        QTemporaryDir proc;
        // The pressure file lies in a subdirectory, which has to exist before the file can be
        // opened for writing.
        QDir().mkpath(proc.filePath("pressure"));
        QFile f(proc.filePath("meminfo"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(meminfo(8000, 100));
        f.close();
        QFile p(proc.filePath("pressure/memory"));
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write(psi(0.5, 12.0));
        p.close();
        MemoryStats::setProcRoot(proc.path());
        const auto m = MemoryStats::current();
        // Put back before the checks: a failing QVERIFY returns at once and would leave later
        // tests with the temporary directory.
        MemoryStats::setProcRoot({});
        QVERIFY(m);
        QCOMPARE(m->total, 8000 * 1024LL);
        // "full" at 12 is over the limit of 10 and makes it critical, although "some" is just 0.5.
        QCOMPARE(m->pressure, Pressure::critical);
    }

    void pressureLevels_data()
    {
        // Levels are 0 for no usable text, 1 for normal, 2 when "some" reaches 10 and 4 when
        // "full" does. The limit is inclusive, and "full" outranks "some": 50 and 10 give 4, not
        // 2.
        QTest::addColumn<std::optional<QByteArray>>("file");
        QTest::addColumn<int>("level");
        QTest::addColumn<Pressure>("pressure");
        QTest::newRow("calm") << std::optional(psi(0.1, 0.0)) << 1 << Pressure::normal;
        QTest::newRow("some 10") << std::optional(psi(10.0, 0.0)) << 2 << Pressure::warning;
        QTest::newRow("some 9.99") << std::optional(psi(9.99, 0.0)) << 1 << Pressure::normal;
        QTest::newRow("full 10") << std::optional(psi(50.0, 10.0)) << 4 << Pressure::critical;
        QTest::newRow("unreadable") << std::optional<QByteArray>() << 0 << Pressure::normal;
        QTest::newRow("garbage") << std::optional<QByteArray>("nonsense\n") << 0 << Pressure::normal;
    }

    void pressureLevels()
    {
        QFETCH(std::optional<QByteArray>, file);
        QFETCH(int, level);
        QFETCH(Pressure, pressure);
        QCOMPARE(MemoryStats::pressureLevel(file), level);
        QCOMPARE(MemoryStats::pressureFor(level), pressure);
    }

    void levelMapping()
    {
        // The position in the list is the level. The mapping is not a plain threshold: 3 lies
        // above the warning level 2 yet counts as normal, while 5 is critical like 4.
        const QList<Pressure> expected = {Pressure::normal, Pressure::normal, Pressure::warning, Pressure::normal,
                                          Pressure::critical, Pressure::critical};
        for (int level = 0; level <= 5; ++level)
            QCOMPARE(MemoryStats::pressureFor(level), expected.at(level));
        QCOMPARE(MemoryStats::pressureFor(-1), Pressure::normal);
        QCOMPARE(MemoryStats::label(Pressure::warning), QStringLiteral("erhöht"));
    }

    void diskCapacities()
    {
        // Arguments are total, available and available for important usage; the last becomes the
        // figure that includes purgeable space.
        QCOMPARE(DiskStats::from(100, 40, 70), (DiskStats{100, 40, 70}));
        // Important usage below the plain figure: never less than available.
        QCOMPARE(DiskStats::from(100, 40, 30), (DiskStats{100, 40, 40}));
        // One missing figure drops the whole reading; nothing is filled in.
        QCOMPARE(DiskStats::from(100, 40, std::nullopt), std::nullopt);
        QCOMPARE(DiskStats::from(std::nullopt, 40, 40), std::nullopt);

        // This tree has no df of its own, so the real volume is measured. That way knows no
        // purgeable space, so both available figures are equal.
        MacTree tree;
        tree.activate();
        const auto d = DiskStats::current();
        QVERIFY(d);
        QVERIFY(d->total > 0);
        QCOMPARE(d->availableIncludingPurgeable, d->available);
    }

    // A root of its own measures its own volume: its stand-in df, which
    // follows what the demo's tools free, not the free space of the disk the
    // tree lies on (which every other writer changes). Without a stand-in,
    // statvfs; a stand-in that fails or talks nonsense gives no reading.
    void standInVolume_data()
    {
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("total"); // -1: no reading
        QTest::addColumn<qint64>("available");
        QTest::addColumn<qint64>("purgeable");
        const QByteArray header = "Filesystem   1024-blocks      Used Available Capacity iused ifree %iused  Mounted on\n";
        // df counts blocks of 1024 bytes: 488245288 blocks are 499,963,174,912 bytes. Without a
        // purgeable column, purgeable is 0.
        QTest::newRow("macOS df") << header + "/dev/disk3s1   488245288 300000000 188245288    62%  1 2  0%   /\n" << 0
                                  << 488245288LL * 1024 << 188245288LL * 1024 << qint64(0);
        // A stand-in's column of what its system releases on demand.
        const QByteArray withPurgeable = "Filesystem   1024-blocks      Used Available Purgeable Capacity  Mounted on\n";
        // The column is found by its heading. 300 purgeable blocks come on top of the 600
        // available ones, so 900 are available including purgeable.
        QTest::newRow("purgeable") << withPurgeable + "/dev/disk3s1 1000 400 600 300 40% /\n" << 0 << 1000LL * 1024
                                   << 600LL * 1024 << 300LL * 1024;
        QTest::newRow("no purgeable") << withPurgeable + "/dev/disk3s1 1000 400 600 0 40% /\n" << 0 << 1000LL * 1024
                                      << 600LL * 1024 << qint64(0);
        // Purgeable space is part of what is used, so 401 of 400 used blocks cannot be right and
        // the reading is dropped.
        QTest::newRow("more purgeable than is used") << withPurgeable + "/dev/disk3s1 1000 400 600 401 40% /\n" << 0
                                                     << qint64(-1) << qint64(-1) << qint64(-1);
        // An unreadable purgeable figure voids the reading; it is not taken as 0.
        QTest::newRow("purgeable unreadable") << withPurgeable + "/dev/disk3s1 1000 400 600 viel 40% /\n" << 0
                                              << qint64(-1) << qint64(-1) << qint64(-1);
        // The blank would shift the columns if the row were split at white space, and a wrong
        // column must not pass as a figure.
        QTest::newRow("a name with a blank") << header + "  Quorvel\tDemo 1000  \t 400 600 40% /\n" << 0
                                         << qint64(-1) << qint64(-1) << qint64(-1);
        // The figures are fine here; the exit status 1 alone rules them out.
        QTest::newRow("failed") << header + "/dev/disk3s1 1000 400 600 40% /\n" << 1 << qint64(-1) << qint64(-1) << qint64(-1);
        QTest::newRow("no figures") << header << 0 << qint64(-1) << qint64(-1) << qint64(-1);
        QTest::newRow("more free than there is") << header + "/dev/disk3s1 1000 0 1001 0% /\n" << 0
                                                 << qint64(-1) << qint64(-1) << qint64(-1);
        QTest::newRow("negative") << header + "/dev/disk3s1 1000 0 -5 0% /\n" << 0 << qint64(-1) << qint64(-1) << qint64(-1);
        // The block count still fits into 64 bits, but times 1024 it is about 1.0e20, past the
        // limit of about 9.2e18. The multiplication must not wrap around into a plausible number.
        QTest::newRow("past 64 bits") << header + "/dev/disk3s1 99999999999999999 0 10 0% /\n" << 0
                                      << qint64(-1) << qint64(-1) << qint64(-1);
    }
    void standInVolume()
    {
        QFETCH(QByteArray, out);
        QFETCH(int, status);
        QFETCH(qint64, total);
        QFETCH(qint64, available);
        QFETCH(qint64, purgeable);
        // A total of -1 stands for no reading. The last field is a sum, since the row gives
        // purgeable space on its own.
        const std::optional<DiskStats> expected =
            total < 0 ? std::nullopt : std::optional(DiskStats{total, available, available + purgeable});
        MacTree tree;
        tree.activate();
        // Taken before df is put in place, as a comparison for the check at the end.
        const std::optional<DiskStats> real = DiskStats::current();
        QVERIFY(real);
        tree.fakeTool(QStringLiteral("/bin/df"), out, status);
        QCOMPARE(DiskStats::current(), expected);
        // Makes sure the figures came from the fake df. In rows without a reading, the comparison
        // above already shows that the real volume does not step in.
        if (expected)
            QVERIFY(*expected != *real);
    }

    void snapshots()
    {
        // A fixed zone, so that the expected date does not depend on the machine running the test.
        const QTimeZone berlin("Europe/Berlin");
        const QString output = QStringLiteral(
            "Snapshots for disk /:\n"
            "com.apple.TimeMachine.2025-03-02-080000.local\n"
            "  \tcom.apple.TimeMachine.2025-03-01-101530.local (dataless) extra\n"
            "com.apple.TimeMachine.kaputt.local\n"
            "something else\n\n");
        const QList<LocalSnapshot> list = LocalSnapshot::parse(output, berlin);
        // The heading and the unrelated line are dropped. The snapshot with an unreadable date is
        // kept, but without a date.
        QCOMPARE(list.size(), 3);
        // In the tool's order, not by date.
        QCOMPARE(list.at(0).name, QStringLiteral("com.apple.TimeMachine.2025-03-02-080000.local"));
        // Leading white space and the text after the name are cut off.
        QCOMPARE(list.at(1).name, QStringLiteral("com.apple.TimeMachine.2025-03-01-101530.local"));
        QCOMPARE(list.at(1).date, std::optional(QDateTime(QDate(2025, 3, 1), QTime(10, 15, 30), berlin)));
        QCOMPARE(list.at(2).date, std::nullopt);
        QVERIFY(LocalSnapshot::parse(QString()).isEmpty());
    }

    void snapshotsThroughTheTool()
    {
        MacTree tree;
        tree.activate();
        // Missing (as on Linux): nothing.
        QVERIFY(LocalSnapshot::list().isEmpty());
        tree.fakeTool("/usr/bin/tmutil", "com.apple.TimeMachine.2025-03-01-101530.local\n");
        QCOMPARE(LocalSnapshot::list().size(), 1);
        // A single call is recorded: the first list() found no tool to run.
        QCOMPARE(tree.calls("/usr/bin/tmutil"), (QList<QStringList>{{"listlocalsnapshots", "/"}}));
        // The same valid output with exit status 1 yields nothing.
        tree.fakeTool("/usr/bin/tmutil", "com.apple.TimeMachine.2025-03-01-101530.local\n", 1);
        QVERIFY(LocalSnapshot::list().isEmpty());
    }

    void spotlight_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        QTest::addColumn<std::optional<QString>>("expected");
        // Upper or lower case in the tool's answer makes no difference.
        QTest::newRow("enabled") << 0 << "/:\n\tIndexing ENABLED.\n" << std::optional<QString>("Indizierung aktiviert");
        QTest::newRow("disabled") << 0 << "/:\n\tindexing disabled.\n"
                                  << std::optional<QString>("Indizierung ausgeschaltet");
        QTest::newRow("other") << 0 << "/:\n\tError: unknown\n" << std::optional<QString>();
        // The text alone would be valid; the exit status rules it out.
        QTest::newRow("failed") << 1 << "Indexing enabled.\n" << std::optional<QString>();
        QTest::newRow("missing") << -1 << "" << std::optional<QString>();
    }

    void spotlight()
    {
        QFETCH(int, status);
        QFETCH(QString, output);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(Spotlight::statusFrom(status, output), expected);
    }

    void spotlightThroughTheTool()
    {
        MacTree tree;
        tree.activate();
        QCOMPARE(Spotlight::status(), std::nullopt);
        tree.fakeTool("/usr/bin/mdutil", "/:\n\tIndexing enabled.\n");
        QCOMPARE(Spotlight::status(), std::optional<QString>("Indizierung aktiviert"));
        // The earlier status() leaves no call behind, as there was no tool yet.
        QCOMPARE(tree.calls("/usr/bin/mdutil"), (QList<QStringList>{{"-s", "/"}}));
    }
};

} // namespace

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestReadings)
#include "tst_readings.moc"
