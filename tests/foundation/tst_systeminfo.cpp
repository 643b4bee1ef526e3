/*
 * Checks what SystemInfo tells about a Mac and its executables: the system version and codename,
 * the architectures in a Mach-O file, and the message for an update that cannot run. A temporary
 * tree stands in for the Mac's file system; it is filled and activated before the first query,
 * because the facts about the running system are read once per process. The executables are built
 * byte by byte by thin and fat, written into that tree and read back by path. Slots ending in
 * _data supply the rows that QtTest feeds to the slot of the same name.
 */
#include "Defaults.h"
#include "MachO.h"
#include "MacTree.h"
#include "SystemInfo.h"

#include <QtConcurrent>
#include <QtEndian>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace {

// This is the i386 value 7 with the bit 0x01000000 added, so the two x86 types differ only in that
// bit.
constexpr quint32 kX86_64 = 0x01000007;
constexpr quint32 kArm64 = 0x0100000c;
constexpr quint32 kI386 = 7;
constexpr quint32 kPowerPC = 18;

// Appends v in the byte order asked for, whatever the order of the machine running the test.
// 0xfeedface becomes fe ed fa ce in big-endian and ce fa ed fe in little-endian, so a reader can
// tell the order from the first four bytes.
void put32(QByteArray &b, quint32 v, bool bigEndian)
{
    char raw[4];
    if (bigEndian)
        qToBigEndian(v, raw);
    else
        qToLittleEndian(v, raw);
    b.append(raw, 4);
}

// A thin header with `commandBytes` of (zeroed) load commands after it.
QByteArray thin(quint32 cpu, quint32 subtype, bool is64, bool bigEndian = false, quint32 commandBytes = 16,
                qsizetype keep = -1)
{
    // The header is seven 32-bit words, 28 bytes; the 64-bit form adds an eighth and takes 32.
    // With the default 16 command bytes a 64-bit file is 48 bytes long.
    QByteArray b;
    put32(b, is64 ? 0xfeedfacf : 0xfeedface, bigEndian);
    put32(b, cpu, bigEndian);
    put32(b, subtype, bigEndian);
    put32(b, 2, bigEndian); // MH_EXECUTE
    put32(b, 1, bigEndian);
    // States the full length of the commands even when keep cuts the file short; the truncation
    // rows rely on that mismatch.
    put32(b, commandBytes, bigEndian);
    put32(b, 0, bigEndian);
    if (is64)
        put32(b, 0, bigEndian);
    b.append(QByteArray(commandBytes, '\0'));
    return keep < 0 ? b : b.left(keep);
}

// cpu and subtype go into the fat table, while body brings its own header, so a row can make the
// two disagree.
struct FatSlice
{
    quint32 cpu;
    quint32 subtype;
    QByteArray body;
};

// Lays out an 8-byte header, a table with 20 bytes per slice (32 in the 64-bit form), then the
// bodies at the offsets the table names. The table is big-endian even when the bodies are
// little-endian.
QByteArray fat(const QList<FatSlice> &slices, bool is64, qsizetype keep = -1)
{
    // Each slice at the next 4 KiB boundary, as the platform's tools align them.
    QByteArray b;
    put32(b, is64 ? 0xcafebabf : 0xcafebabe, true);
    put32(b, quint32(slices.size()), true);
    for (qsizetype i = 0; i < slices.size(); ++i) {
        // Slice 0 starts at 0x1000 and slice 1 at 0x2000. The table and every body but the last
        // must fit into 4 KiB, or the bodies written below would no longer sit at these offsets.
        const quint64 offset = 0x1000 * quint64(i + 1);
        const FatSlice &s = slices.at(i);
        put32(b, s.cpu, true);
        put32(b, s.subtype, true);
        if (is64) {
            // The 64-bit entry splits offset and size into two words each, the high one first.
            put32(b, quint32(offset >> 32), true);
            put32(b, quint32(offset), true);
            put32(b, 0, true);
            put32(b, quint32(s.body.size()), true);
            put32(b, 12, true);
            put32(b, 0, true);
        } else {
            put32(b, quint32(offset), true);
            put32(b, quint32(s.body.size()), true);
            // The alignment is stored as a power of two: 2^12 is 4096, the step used for the
            // offsets.
            put32(b, 12, true);
        }
    }
    for (qsizetype i = 0; i < slices.size(); ++i) {
        // With two slices in the 32-bit form the table ends at byte 48, so the first padding is
        // 4096 - 48 = 4048 zeros.
        b.append(QByteArray(0x1000 * (i + 1) - b.size(), '\0'));
        b.append(slices.at(i).body);
    }
    return keep < 0 ? b : b.left(keep);
}

} // namespace

// The one tree serves all slots and rows, so a file written by one row stays for the next unless
// it is overwritten or removed.
class TestSystemInfo : public QObject
{
    Q_OBJECT

    MacTree m_tree;

    QString writeBinary(const QString &name, const QByteArray &bytes)
    {
        return m_tree.writeFile(QStringLiteral("/tmp-exe/") + name, bytes);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tree.isValid());
        // Before anything reads the once-per-process facts: this tree is "the Mac".
        m_tree.writeFile(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
                         xmlPlist({{QStringLiteral("ProductName"), QStringLiteral("macOS")},
                                   {QStringLiteral("ProductVersion"), QStringLiteral("26.2")},
                                   {QStringLiteral("ProductBuildVersion"), QStringLiteral("25C56")}}));
        m_tree.activate();
    }

    void runningSystemFromTree()
    {
        // The plist says 26.2; the missing third part is filled with 0.
        QCOMPARE(SystemInfo::macOSVersion().raw, QStringLiteral("26.2.0"));
        QCOMPARE(SystemInfo::macOSVersion().parts, (QList<qint64>{26, 2, 0}));
        QCOMPARE(SystemInfo::macOSCodename(), std::optional<QString>(QStringLiteral("tahoe")));
        // The expected text follows isAppleSilicon, so the check holds on either kind of machine.
        QCOMPARE(SystemInfo::processorName(),
                 SystemInfo::isAppleSilicon() ? QStringLiteral("Apple-Chip") : QStringLiteral("Intel-Prozessor"));
    }

    void systemVersionFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // empty: none

        QTest::newRow("xml, two parts") << xmlPlist({{QStringLiteral("ProductVersion"), QStringLiteral("15.1")}})
                                        << "15.1.0";
        QTest::newRow("binary, three parts")
            << Defaults::encodePlist(QVariantMap{{QStringLiteral("ProductVersion"), QStringLiteral("14.7.2")}}, true)
            << "14.7.2";
        QTest::newRow("no version key") << xmlPlist({{QStringLiteral("ProductName"), QStringLiteral("macOS")}})
                                        << "";
        // The version must be a text: the integer 15 gives no version, just like a missing key or
        // a file that does not parse.
        QTest::newRow("version not a text")
            << Defaults::encodePlist(QVariantMap{{QStringLiteral("ProductVersion"), 15}}, true) << "";
        QTest::newRow("not a property list") << QByteArray("garbage") << "";
    }

    void systemVersionFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("SystemVersion.plist"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        const std::optional<VersionNumber> v = SystemInfo::readSystemVersion(file);
        // Presence is compared first, so raw is touched only when there is a version and one was
        // expected.
        QCOMPARE(v.has_value(), !expected.isEmpty());
        if (v)
            QCOMPARE(v->raw, expected);
        QVERIFY(!SystemInfo::readSystemVersion(dir.filePath(QStringLiteral("missing.plist"))));
    }

    void codenames_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("codename"); // empty: none
        // The rows cover both edges of the gap between 15 and 26 and the versions beyond either
        // end. A version without a codename must give nothing, not the nearest name.
        QTest::newRow("10") << "10.15.7" << "";
        QTest::newRow("11") << "11.7.10" << "big_sur";
        QTest::newRow("12") << "12.0.0" << "monterey";
        QTest::newRow("13") << "13.1.0" << "ventura";
        QTest::newRow("14") << "14.0.0" << "sonoma";
        QTest::newRow("15") << "15.1.0" << "sequoia";
        QTest::newRow("16") << "16.0.0" << "";
        QTest::newRow("25") << "25.0.0" << "";
        QTest::newRow("26") << "26.2.0" << "tahoe";
        QTest::newRow("27") << "27.0.0" << "golden_gate";
        QTest::newRow("28") << "28.0.0" << "";
    }

    void codenames()
    {
        QFETCH(QString, version);
        QFETCH(QString, codename);
        // The parsed version is dereferenced directly, so every row needs a text that parse
        // accepts.
        const std::optional<QString> c = SystemInfo::codename(*VersionNumber::parse(version));
        QCOMPARE(c.value_or(QString()), codename);
    }

    void machO_data()
    {
        // The names column lists the slices in file order with their exact subtype. The
        // architectures column is the reduced set, sorted: there x86_64h counts as x86_64 and
        // arm64e as arm64.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("architectures");

        QTest::newRow("thin x86_64") << thin(kX86_64, 3, true) << QStringList{"x86_64"} << QStringList{"x86_64"};
        QTest::newRow("thin x86_64h") << thin(kX86_64, 8, true) << QStringList{"x86_64h"} << QStringList{"x86_64"};
        // The top bit is set beside the value 2, and the name must still be the one that a plain
        // subtype 2 gets in the 64-bit fat row.
        QTest::newRow("thin arm64e with capability bits")
            << thin(kArm64, 0x80000002, true) << QStringList{"arm64e"} << QStringList{"arm64"};
        QTest::newRow("thin 32-bit big-endian ppc") << thin(kPowerPC, 0, false, true) << QStringList{"ppc"}
                                                    << QStringList{"ppc"};
        QTest::newRow("thin 32-bit i386") << thin(kI386, 3, false) << QStringList{"i386"} << QStringList{"i386"};
        QTest::newRow("fat, two arches")
            << fat({{kX86_64, 3, thin(kX86_64, 3, true)}, {kArm64, 0, thin(kArm64, 0, true)}}, false)
            << QStringList{"x86_64", "arm64"} << QStringList{"arm64", "x86_64"};
        QTest::newRow("64-bit fat")
            << fat({{kArm64, 2, thin(kArm64, 2, true)}, {kX86_64, 8, thin(kX86_64, 8, true)}}, true)
            << QStringList{"arm64e", "x86_64h"} << QStringList{"arm64", "x86_64"};
        // A 64-bit header takes 32 bytes, so 20 stop inside it. The next row has the whole header
        // but only 8 of the 64 command bytes it announces.
        QTest::newRow("thin cut inside the header") << thin(kArm64, 0, true, false, 16, 20) << QStringList{}
                                                    << QStringList{};
        QTest::newRow("thin cut inside the load commands") << thin(kArm64, 0, true, false, 64, 40)
                                                           << QStringList{} << QStringList{};
        // Ten bytes remain of the slice at 0x2000. The intact first slice is not reported either:
        // one incomplete slice voids the whole file.
        QTest::newRow("fat cut inside its second slice")
            << fat({{kX86_64, 3, thin(kX86_64, 3, true)}, {kArm64, 0, thin(kArm64, 0, true)}}, false, 0x2000 + 10)
            << QStringList{} << QStringList{};
        // The table starts at byte 8 and its first entry needs 20 bytes, so a cut at 20 leaves
        // only 12 of them.
        QTest::newRow("fat cut inside its table")
            << fat({{kX86_64, 3, thin(kX86_64, 3, true)}, {kArm64, 0, thin(kArm64, 0, true)}}, false, 20)
            << QStringList{} << QStringList{};
        // The table says arm64 and the slice's own header says x86_64, so the table alone must not
        // decide.
        QTest::newRow("fat whose slice is another arch")
            << fat({{kArm64, 0, thin(kX86_64, 3, true)}}, false) << QStringList{} << QStringList{};
        // A Java class starts with the same magic as a fat file. Its next word, 0x34, then reads
        // as 52 slices, whose table of 52 * 20 = 1040 bytes cannot fit into the 408 bytes here.
        QByteArray javaClass;
        put32(javaClass, 0xcafebabe, true);
        put32(javaClass, 0x00000034, true);
        javaClass.append(QByteArray(400, 'x'));
        QTest::newRow("java class file") << javaClass << QStringList{} << QStringList{};
        QTest::newRow("shell script") << QByteArray("#!/bin/sh\nexit 0\n") << QStringList{} << QStringList{};
        QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{};
    }

    void machO()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QFETCH(QStringList, architectures);
        // The row's name becomes the file name, so rows do not overwrite one another: "thin
        // x86_64" is written as thin_x86_64.
        const QString path = writeBinary(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')), bytes);
        QCOMPARE(MachO::architectureNames(path), names);
        // A QSet has no defined order, hence the sort before comparing.
        QStringList archs = SystemInfo::architectures(path).values();
        archs.sort();
        QCOMPARE(archs, architectures);
        // The in-memory reader agrees with the file reader.
        QStringList fromBytes;
        for (const MachO::Slice &s : MachO::slices(bytes))
            fromBytes << MachO::architectureName(s);
        QCOMPARE(fromBytes, names);
    }

    void missingFileHasNoArchitectures()
    {
        QVERIFY(SystemInfo::architectures(m_tree.path(QStringLiteral("/nowhere/exe"))).isEmpty());
    }

    void fifoInPlaceOfTheExecutableDoesNotBlock()
    {
        const QString fifo = m_tree.path(QStringLiteral("/tmp-exe/fifo"));
        // mkfifo does not create parent folders, and this slot may run alone, before a row has
        // created tmp-exe.
        QDir().mkpath(QFileInfo(fifo).absolutePath());
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Opening a FIFO for reading normally waits for a writer, so the call runs on another
        // thread and this one can stop waiting for it.
        QFuture<QSet<QString>> archs = QtConcurrent::run([fifo] { return SystemInfo::architectures(fifo); });
        // Far beyond a loaded machine's slowness: only a reader stuck on the FIFO stays.
        QDeadlineTimer deadline(60000);
        while (!archs.isFinished() && !deadline.hasExpired())
            QThread::msleep(10);
        // Recorded before the release below, since the future can finish once a writer has come
        // and gone, and the failure must still be reported.
        const bool blocked = !archs.isFinished();
        if (blocked) {
            // Release the reader, so that the test can end.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
            ::close(fd);
        }
        QVERIFY2(!blocked, "reading the executable blocked on a FIFO");
        QVERIFY(archs.result().isEmpty());
    }

    void runProblem_data()
    {
        QTest::addColumn<QByteArray>("update");
        QTest::addColumn<QByteArray>("previous"); // empty: none given
        QTest::addColumn<bool>("appleSilicon");
        QTest::addColumn<bool>("rosetta");
        QTest::addColumn<QString>("expected"); // empty: runs

        const QByteArray intel = thin(kX86_64, 3, true);
        const QByteArray arm = thin(kArm64, 2, true);
        const QByteArray universal = fat({{kX86_64, 3, intel}, {kArm64, 0, thin(kArm64, 0, true)}}, false);
        const QString backwards = QStringLiteral("Das Update enthält nur Intel-Code, die bisherige Version lief direkt auf dem Apple-Chip – das wäre ein Rückschritt.");
        const QString needsRosetta = QStringLiteral("Das Update braucht Rosetta, das auf diesem Mac nicht installiert ist.");

        QTest::newRow("universal on Apple chip") << universal << QByteArray() << true << false << "";
        QTest::newRow("arm64e on Apple chip") << arm << QByteArray() << true << false << "";
        QTest::newRow("intel replacing universal, Rosetta there")
            << intel << universal << true << true << backwards;
        // The step backwards is reported ahead of the missing Rosetta: there is none in this row,
        // yet the first message is expected. Replacing an Intel version with another does not
        // count as a step backwards.
        QTest::newRow("intel replacing arm64") << intel << arm << true << false << backwards;
        QTest::newRow("intel replacing intel, Rosetta there") << intel << intel << true << true << "";
        QTest::newRow("intel replacing intel, no Rosetta") << intel << intel << true << false << needsRosetta;
        QTest::newRow("intel, nothing replaced, Rosetta there") << intel << QByteArray() << true << true << "";
        QTest::newRow("intel, nothing replaced, no Rosetta") << intel << QByteArray() << true << false << needsRosetta;
        QTest::newRow("arm64 only on Intel")
            << arm << QByteArray() << false << false
            << QStringLiteral("Das Update enthält keinen Code für diesen Mac (Intel-Prozessor).");
        QTest::newRow("universal on Intel") << universal << QByteArray() << false << false << "";
        QTest::newRow("unreadable on Apple chip")
            << QByteArray("not an executable") << QByteArray() << true << true
            << QStringLiteral("Das Update enthält keinen Code für diesen Mac (Apple-Chip).");
        QTest::newRow("unreadable on Intel")
            << QByteArray() << QByteArray() << false << false
            << QStringLiteral("Das Update enthält keinen Code für diesen Mac (Intel-Prozessor).");
    }

    void runProblem()
    {
        QFETCH(QByteArray, update);
        QFETCH(QByteArray, previous);
        QFETCH(bool, appleSilicon);
        QFETCH(bool, rosetta);
        QFETCH(QString, expected);

        const QString rosettaFile = m_tree.path(QStringLiteral("/Library/Apple/usr/share/rosetta/rosetta"));
        // The tree outlives the row, so the file is removed again when a row wants no Rosetta;
        // otherwise it would remain from an earlier one.
        if (rosetta)
            m_tree.writeFile(QStringLiteral("/Library/Apple/usr/share/rosetta/rosetta"), "x");
        else
            QFile::remove(rosettaFile);

        const QString exe = writeBinary(QStringLiteral("new"), update);
        std::optional<QString> prev;
        // An empty previous leaves prev unset, the case of an update that replaces nothing.
        if (!previous.isEmpty())
            prev = writeBinary(QStringLiteral("old"), previous);
        // The processor kind is passed in, so the rows for both kinds of Mac run on either
        // machine.
        const std::optional<QString> problem = SystemInfo::runProblem(exe, prev, appleSilicon);
        QCOMPARE(problem.value_or(QString()), expected);
    }
};

} // namespace

// Runs the slots under a QCoreApplication, without a GUI. The .moc include after it is needed
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"
