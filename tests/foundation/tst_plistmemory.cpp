/*
 * Measures how much memory PlistCoding::read takes for property lists that refer to the same
 * content many times over. The executable plays two parts: run normally it is a Qt test, and with
 * --read and a name it builds that one file, reads it and prints the outcome with the growth of
 * its peak memory. The test row's tag is the only link between the two, since the child picks the
 * file by that text. Each row then checks the growth, the shape of the result and the reason for a
 * refusal.
 */
#include "HostilePlists.h"
#include "PlistCoding.h"
#include "PropertyList.h"
#include "ProcStatus.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QVariantMap>

#include <cstdio>
#include <cstring>

// A property list of a few hundred kilobytes to a few megabytes must not cost
// the readers more than a few dozen megabytes, however it refers to what it
// holds: hostile files are refused with their reason, real ones read within
// about 128 MB beyond what the process held before. Each file is built and
// read in a child, so that its peak memory is its own.

namespace {

constexpr qint64 boundBytes = 128 * 1024 * 1024;

// Writing 5 to clear_refs makes Linux lower the process's peak (VmHWM) to its current resident
// size. If the file cannot be opened, the earlier peak stays and the growth can only come out
// larger, so the check gets stricter, not looser.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The names must match the row tags in hostileFilesStayBounded_data. The first three branches
// compare prefixes, so several rows share one; the others need the whole text.
QByteArray file(const QString &name)
{
    if (name.startsWith(u"xml: one tag"))
        return HostilePlists::make(name, 2'000'000);
    if (name.startsWith(u"xml: entity"))
        return HostilePlists::make(name, 1'000'000);
    if (name.startsWith(u"binary: one"))
        return HostilePlists::make(name, 300'000);
    if (name == u"binary: a short string shared 200,000 times")
        return HostilePlists::sharedLeaves(5, 20, 200'000);
    // Shared objects at every reference of one array, up to the 4 MiB a
    // caller reads, or just under and just over what the reader may build.
    const qint64 upToTheLimit = PropertyList::defaultLimit - 256;
    const QList<QByteArray> sharedTrue{QByteArray("\x09")};
    // Objects here refer to each other by number: 6 is the second entry of the list, 7 the third.
    // Adding or moving an entry means changing these bytes too.
    const QList<QByteArray> sharedArray{QByteArray("\xa1\x06"), QByteArray("\x09")};
    // The literals are split because a hex escape takes in every hex digit after it, and both a
    // and b are hex digits.
    const QList<QByteArray> sharedDictionary{QByteArray("\xd2\x06\x07\x08\x09"), QByteArray("\x51" "a"),
                                             QByteArray("\x51" "b"), QByteArray("\x09"), QByteArray("\x10\x01")};
    if (name == u"binary: true shared up to the limit")
        return HostilePlists::sharedObject(sharedTrue, upToTheLimit);
    if (name == u"binary: a one-letter string shared up to the limit")
        return HostilePlists::sharedObject({QByteArray("\x51" "x")}, upToTheLimit);
    if (name == u"binary: an array of true shared up to the limit")
        return HostilePlists::sharedObject(sharedArray, upToTheLimit);
    if (name == u"binary: a dictionary of two shared up to the limit")
        return HostilePlists::sharedObject(sharedDictionary, upToTheLimit);
    // Sharing on two levels: a few kilobytes of file stand for 2,048 × 2,048 = 4,194,304 values.
    if (name == u"binary: an array of 2,048 true shared 2,048 times") {
        const QByteArray inner = HostilePlists::marker(0xa, 2048) + QByteArray(2048, char(6));
        return HostilePlists::sharedObject({inner, QByteArray("\x09")}, 2048);
    }
    // The root dictionary with its strings and the array come to 26 units;
    // each reference to true is one, to the dictionary 1 + 2 + 2 × 4 (its
    // two keys 8 once).
    if (name == u"binary: true shared just under what the reader may build")
        return HostilePlists::sharedObject(sharedTrue, PlistCoding::maxBuiltUnits - 26);
    // One reference more than the case above: 26 + (maxBuiltUnits - 25) is maxBuiltUnits + 1,
    // whereas the case above lands exactly on the maximum and is still read.
    if (name == u"binary: true shared just over what the reader may build")
        return HostilePlists::sharedObject(sharedTrue, PlistCoding::maxBuiltUnits - 25);
    // The 34 is the 26 plus 8 for the two keys, and each reference costs 11. The division rounds
    // down, so the total ends at most 10 units below the maximum.
    if (name == u"binary: a dictionary of two shared just under what the reader may build")
        return HostilePlists::sharedObject(sharedDictionary, (PlistCoding::maxBuiltUnits - 34) / 11);
    if (name == u"xml: a long real Info.plist") {
        QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.x")}};
        QVariantList types;
        for (int i = 0; types.size() < 20'000; ++i)
            types << QVariantMap{{QStringLiteral("CFBundleTypeName"), QStringLiteral("Dokument „%1“").arg(i)},
                                 {QStringLiteral("CFBundleTypeRole"), QStringLiteral("Editor")},
                                 {QStringLiteral("LSItemContentTypes"),
                                  QVariantList{QStringLiteral("com.example.type%1").arg(i)}}};
        info.insert(QStringLiteral("CFBundleDocumentTypes"), types);
        info.insert(QStringLiteral("Notes"), QString(1'000'000, QLatin1Char('n')));
        return PlistCoding::writeXml(info);
    }
    // An unknown name gives no bytes, which readChild turns into exit code 2.
    return {};
}

// The order matters: the file is built first so that its bytes belong to the base, a tiny list is
// read so that first-use costs do too, and only then is the peak reset and the base taken.
int readChild(const QString &name)
{
    const QByteArray bytes = file(name);
    if (bytes.isEmpty())
        return 2;
    (void)PlistCoding::read(PlistCoding::writeXml(QVariantMap{{QStringLiteral("a"), QStringLiteral("b")}}));
    resetPeak();
    const qint64 base = statusKb("VmRSS:");
    QString failure;
    const auto root = PlistCoding::read(bytes, &failure);
    QString result = !root ? QStringLiteral("refused") : QStringLiteral("keys:%1").arg(root->toMap().size());
    // Only a list adds its length. The long Info.plist has a string under Notes, so its result is
    // just keys:3.
    if (root && root->toMap().value(QStringLiteral("Notes")).typeId() == QMetaType::QVariantList)
        result += QStringLiteral(",notes:%1").arg(root->toMap().value(QStringLiteral("Notes")).toList().size());
    const qint64 peak = statusKb("VmHWM:");
    // The reason is free text with spaces, so it stands last. It is written as UTF-8 whatever the
    // locale, because it can hold umlauts.
    std::printf("result=%s grew_kb=%lld size_kb=%lld failure=%s\n", qPrintable(result), peak - base,
                qint64(bytes.size() / 1024), failure.toUtf8().constData());
    // A refusal also ends with 0; the result field tells it apart.
    return 0;
}

} // namespace

class TestPlistMemory : public QObject
{
    Q_OBJECT

private slots:
    void hostileFilesStayBounded_data()
    {
        QTest::addColumn<QString>("result"); // "refused" or "keys:<n>", ",notes:<n>" for a list of notes
        QTest::addColumn<QString>("failure"); // words of the reason, "" for none
        QTest::newRow("xml: entity references in a string") << "refused" << "Deklarationen";
        QTest::newRow("xml: entity references in a key") << "refused" << "Deklarationen";
        QTest::newRow("xml: entity references in an attribute") << "refused" << "Deklarationen";
        QTest::newRow("xml: one tag of many distinct attributes") << "refused" << "Attributen";
        QTest::newRow("binary: one string shared by every entry") << "refused" << "Fache";
        QTest::newRow("binary: one piece of data shared by every entry") << "refused" << "Fache";
        // Sharing alone is no ground for refusal: 200,000 references to a short string must still
        // be read in full.
        QTest::newRow("binary: a short string shared 200,000 times") << "keys:2,notes:200000" << "";
        const QString built = QStringLiteral("MB an Einträgen");
        QTest::newRow("binary: true shared up to the limit") << "refused" << built;
        QTest::newRow("binary: a one-letter string shared up to the limit") << "refused" << built;
        QTest::newRow("binary: an array of true shared up to the limit") << "refused" << built;
        QTest::newRow("binary: a dictionary of two shared up to the limit") << "refused" << built;
        QTest::newRow("binary: an array of 2,048 true shared 2,048 times") << "refused" << built;
        QTest::newRow("binary: true shared just under what the reader may build")
            << QStringLiteral("keys:2,notes:%1").arg(PlistCoding::maxBuiltUnits - 26) << "";
        QTest::newRow("binary: true shared just over what the reader may build") << "refused" << built;
        QTest::newRow("binary: a dictionary of two shared just under what the reader may build")
            << QStringLiteral("keys:2,notes:%1").arg((PlistCoding::maxBuiltUnits - 34) / 11) << "";
        QTest::newRow("xml: a long real Info.plist") << "keys:3" << "";
    }
    void hostileFilesStayBounded()
    {
        QFETCH(QString, result);
        QFETCH(QString, failure);
        const ChildReading r = ChildReading::of(QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY2(r.ok, qPrintable(r.output));
        // This counts in millions of bytes, while the bound is 134,217,728 bytes, so a logged 134
        // MB can still pass.
        qInfo("peak grew by %lld MB", r.grewBytes / 1'000'000);
        QVERIFY2(r.grewBytes < boundBytes, qPrintable(r.output));
        QCOMPARE(r.result, result);
        // Every string contains the empty one, so a row without a reason needs its own comparison
        // to notice an unexpected message.
        if (failure.isEmpty())
            QCOMPARE(r.failure, QString());
        else
            QVERIFY2(r.failure.contains(failure), qPrintable(r.failure));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must come before qExec, which would take --read for an option of its own.
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0)
        return readChild(QString::fromUtf8(argv[2]));
    TestPlistMemory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_plistmemory.moc"
