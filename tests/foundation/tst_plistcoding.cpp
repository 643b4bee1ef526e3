// Property lists read and written by our own code: every value kind survives
// both forms, dates keep 64 bits, hostile binary files (strings and keys that
// hold U+0000, cycles, shared containers, bad offsets) come back as a clean
// refusal or a faithful value, and libplist, an independent implementation,
// reads what we write and writes what we read.
#include "Defaults.h"
#include "PlistCoding.h"
#include "PropertyList.h"
#include "support/EncodingRows.h"
#include "XmlPrescan.h"

#include <QDateTime>
#include <QStringEncoder>
#include <QTest>
#include <QXmlStreamReader>

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>

namespace {

namespace {

// Times are built in UTC, so the comparisons do not depend on the time zone of the machine.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// A binary property list of the given raw objects (marker and content), the
// root being `top`; references and offsets are one byte wide unless asked.
QByteArray bplist(const QList<QByteArray> &objects, quint64 top = 0, int refWidth = 1)
{
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (const QByteArray &o : objects) {
        // The offset is the length before the object is added; the first object therefore lies at
        // 8, right behind the magic.
        offsets << quint64(out.size());
        out += o;
    }
    const quint64 table = quint64(out.size());
    // The table comes after the objects, so its own position is larger than their offsets and
    // decides the width. With a single one-byte object the table lies at 9 and one byte is enough.
    // Two bytes reach up to 65,535, which the files built here must not exceed.
    const int offsetWidth = table > 0xff ? 2 : 1;
    for (const quint64 off : offsets) {
        if (offsetWidth == 2)
            out += char(off >> 8);
        out += char(off & 0xff);
    }
    // Here the trailer of 32 bytes begins: six zero bytes, the two widths, then object count, root
    // index and table position with eight bytes each.
    out += QByteArray(6, '\0');
    out += char(offsetWidth);
    out += char(refWidth);
    // Numbers in a binary property list are stored with the most significant byte first.
    auto be64 = [&out](quint64 v) {
        for (int i = 7; i >= 0; --i)
            out += char((v >> (8 * i)) & 0xff);
    };
    be64(quint64(objects.size()));
    be64(top);
    be64(table);
    return out;
}

// The caller chooses the marker, whose low four bits count UTF-16 units and not bytes. "A" with
// U+0000 is two units, hence 0x62, followed by four bytes with the high byte first.
QByteArray utf16(char marker, const QString &s)
{
    QByteArray o(1, marker);
    for (const QChar c : s) {
        o += char(c.unicode() >> 8);
        o += char(c.unicode() & 0xff);
    }
    return o;
}

// The same bytes in the other form, converted by libplist.
QByteArray libplistConverted(const QByteArray &bytes, bool toBinary)
{
    // The node stays null when libplist cannot read the bytes. The empty result then fails the
    // check of the caller.
    plist_t node = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &node);
    if (!node)
        return {};
    char *buf = nullptr;
    uint32_t len = 0;
    QByteArray out;
    if (toBinary) {
        plist_to_bin(node, &buf, &len);
        out = QByteArray(buf, qsizetype(len));
        // The buffer belongs to libplist and must go back through its own function; the QByteArray
        // above has copied the bytes before that.
        plist_to_bin_free(buf);
    } else {
        plist_to_xml(node, &buf, &len);
        out = QByteArray(buf, qsizetype(len));
        plist_to_xml_free(buf);
    }
    plist_free(node);
    return out;
}

} // namespace

class TestPlistCoding : public QObject
{
    Q_OBJECT

private slots:
    void valuesSurviveBothForms_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("xmlToo"); // XML: whole seconds, no U+0000
        const QString longText = QStringLiteral("a text longer than fifteen characters");
        // Booleans must come back as booleans and not as the numbers 1 and 0.
        QTest::newRow("bools") << QVariant(QVariantList{true, false}) << true;
        // The values lie around the points where an integer needs more bytes: 255 fits in one, 256
        // needs two, 65,536 four and 4,294,967,296 eight. The two limits check the full signed
        // range.
        QTest::newRow("integers") << QVariant(QVariantList{qint64(0), qint64(255), qint64(256), qint64(65536),
                                                          qint64(4294967296LL), qint64(-1),
                                                          std::numeric_limits<qint64>::min(),
                                                          std::numeric_limits<qint64>::max()})
                                  << true;
        QTest::newRow("reals") << QVariant(QVariantList{0.1, -2.5e-300, 1.0e300}) << true;
        // An XML parser turns a literal carriage return with line feed into a line feed alone, so
        // the writer has to escape the carriage return for "a\r\nb\t" to survive.
        QTest::newRow("strings") << QVariant(QVariantList{QString(), QStringLiteral("Grüße „x“ – y"), longText,
                                                         QStringLiteral("emoji \U0001F600"), QStringLiteral("a\r\nb\t")})
                                 << true;
        QTest::newRow("string holding U+0000")
            << QVariant(QVariantList{QStringLiteral("a") + QChar(0) + QStringLiteral("b")}) << false;
        // 300 bytes are too many for a length of one byte, and the first two items cover empty
        // data and data holding a zero byte.
        QTest::newRow("data") << QVariant(QVariantList{QByteArray(), QByteArray("\x00\x01\xff", 3),
                                                      QByteArray(300, 'x')})
                              << true;
        QVariantMap nested{{QStringLiteral("list"), QVariantList{QVariantMap{}, QVariantList{}}},
                           {longText, QVariantMap{{QStringLiteral("ä"), true}}}};
        QTest::newRow("nested") << QVariant(nested) << true;
        // 300 numbers and 300 different texts make 600 objects besides the array. That is more
        // than one byte can number, so the writer must use wider references.
        QVariantList many;
        for (int i = 0; i < 300; ++i)
            many << QVariant(qint64(i)) << QVariant(QStringLiteral("s%1").arg(i));
        QTest::newRow("wide references") << QVariant(many) << true;
        // Dates count seconds from this moment, so the stored number is 0.
        QTest::newRow("epoch") << QVariant(utc(2001, 1, 1)) << true;
        // One millisecond before the epoch is -0.001 seconds: rounding towards zero would turn it
        // into 2001.
        QTest::newRow("before 2001 with ms") << QVariant(utc(2000, 12, 31, 23, 59, 59, 999)) << false;
        // Past the 32-bit seconds that libplist's API carries.
        QTest::newRow("1932-12-13") << QVariant(utc(1932, 12, 13, 20, 45, 50)) << true;
        QTest::newRow("1932-12-13 with ms") << QVariant(utc(1932, 12, 13, 20, 45, 50, 1)) << false;
        // This is 2,147,483,648 seconds after the start of 2001, one more than a signed 32-bit
        // number holds. The 1932 row with whole seconds lies at -2,147,483,650, two below the
        // smallest.
        QTest::newRow("2069-01-19") << QVariant(utc(2069, 1, 19, 3, 14, 8)) << true;
        QTest::newRow("1800") << QVariant(utc(1800, 1, 1, 12)) << true;
        QTest::newRow("2500 with ms") << QVariant(utc(2500, 6, 30, 12, 0, 0, 123)) << false;
    }

    void valuesSurviveBothForms()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, xmlToo);
        const QByteArray binary = Defaults::encodePlist(value, true);
        // Checks the form as well as the value, since decodePlist() takes both forms and would not
        // notice a wrong one.
        QVERIFY(binary.startsWith("bplist00"));
        QVariant back;
        QVERIFY(Defaults::decodePlist(binary, &back));
        QCOMPARE(back, value);
        // Values that XML cannot hold are tested in the binary form alone;
        // xmlRefusesWhatItCannotCarry() covers what XML does with such input.
        if (!xmlToo)
            return;
        const QByteArray xml = Defaults::encodePlist(value, false);
        QVERIFY(xml.startsWith("<?xml"));
        QVERIFY(Defaults::decodePlist(xml, &back));
        QCOMPARE(back, value);
    }

    // encodePlist() reports a value it cannot write through an empty result, so a caller must
    // check for that before it replaces a file.
    void xmlRefusesWhatItCannotCarry()
    {
        QVERIFY(Defaults::encodePlist(QVariantList{QStringLiteral("a") + QChar(0)}, false).isEmpty());
        // XML 1.0 also forbids U+0001, and a key is held to the same rule as a value.
        QVERIFY(Defaults::encodePlist(QVariantMap{{QStringLiteral("\x01"), true}}, false).isEmpty());
        // The year needs five digits, which the date form in XML does not provide for.
        QVERIFY(Defaults::encodePlist(QVariant(utc(12000, 1, 1)), false).isEmpty());
        // A QSizeF matches no kind of property list value, so here even the binary form refuses.
        QVERIFY(Defaults::encodePlist(QVariant(QSizeF(1, 2)), true).isEmpty());
    }

    // Files the app does not control: each used to abort the process inside
    // libplist ("length == strlen") or could make a reader recurse or expand
    // without end. Each now gives a value or a clean refusal.
    void hostileBinaryInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // An invalid QVariant stands for a refusal, which differs from a valid but empty list:
        // that one means the file was read and an item in it was skipped.
        QTest::addColumn<QVariant>("expected"); // invalid: refused
        const QString nul = QStringLiteral("k") + QChar(0) + QStringLiteral("x");
        // Object 0 is an array with one reference to object 1, the string. The U+0000 must stay
        // part of the text and not end it.
        QTest::newRow("UTF-16 string with U+0000")
            << bplist({QByteArray("\xa1\x01", 2), utf16('\x62', QStringLiteral("A") + QChar(0))})
            << QVariant(QVariantList{QStringLiteral("A") + QChar(0)});
        QTest::newRow("UTF-16 key with U+0000")
            << bplist({QByteArray("\xd1\x01\x02", 3), utf16('\x63', nul), QByteArray("\x51y", 2)})
            << QVariant(QVariantMap{{nul, QStringLiteral("y")}});
        QTest::newRow("ASCII key with NUL")
            << bplist({QByteArray("\xd1\x01\x02", 3), QByteArray("\x52\x00z", 3), QByteArray("\x09", 1)})
            << QVariant(QVariantMap{{QChar(0) + QStringLiteral("z"), true}});
        // The one reference of the array is 0, its own number, so a reader that simply follows
        // references would not come to an end.
        QTest::newRow("array holding itself") << bplist({QByteArray("\xa1\x00", 2)}) << QVariant();
        // Key 1 is a proper string, but the value refers to object 0, the dictionary itself.
        QTest::newRow("dictionary holding itself")
            << bplist({QByteArray("\xd1\x01\x00", 3), QByteArray("\x51k", 2)}) << QVariant();
        QTest::newRow("key that is no string")
            << bplist({QByteArray("\xd1\x01\x01", 3), QByteArray("\x10\x01", 2)}) << QVariant();
        // The array refers to object 7 in a file that holds a single object.
        QTest::newRow("reference past the objects") << bplist({QByteArray("\xa1\x07", 2)}) << QVariant();
        // The string claims 2^63 - 1 bytes. Adding that to a position overflows, so the length has
        // to be compared with the bytes that are left.
        QTest::newRow("string longer than the file") << bplist({QByteArray("\x5f\x13\x7f\xff\xff\xff\xff\xff\xff\xff" "abc", 13)})
                                                     << QVariant();
        // The length is 2^62 + 1 units. Doubling it to get bytes gives 2^63 + 2, which no longer
        // fits in a signed 64-bit number.
        QTest::newRow("UTF-16 length overflowing")
            << bplist({QByteArray("\x6f\x13\x40\x00\x00\x00\x00\x00\x00\x01", 10)}) << QVariant();
        // The count 2,147,483,647 must be checked against the file before space for that many
        // items is reserved.
        QTest::newRow("array count past the end")
            << bplist({QByteArray("\xaf\x12\x7f\xff\xff\xff", 6)}) << QVariant();
        QTest::newRow("root index past the table") << bplist({QByteArray("\x09", 1)}, 5) << QVariant();
        QTest::newRow("unknown marker") << bplist({QByteArray("\x70", 1)}) << QVariant();
        // The eight bytes are the floating-point value infinity. The date is dropped and the array
        // around it stays, which gives an empty list.
        QTest::newRow("date beyond any calendar")
            << bplist({QByteArray("\xa1\x01", 2), QByteArray("\x33\x7f\xf0\x00\x00\x00\x00\x00\x00", 9)})
            << QVariant(QVariantList{});
        // The upper eight bytes are zero and the lower ones have their bits set, which makes 2^64
        // - 1. The 64 bits are kept as they are and read as signed, hence -1.
        QTest::newRow("16-byte integer")
            << bplist({QByteArray("\x14\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff\xff\xff\xff\xff", 17)})
            << QVariant(qint64(-1));
        // The set has no counterpart in a QVariant, so it is left out and the item after it is
        // still read.
        QTest::newRow("set is skipped")
            << bplist({QByteArray("\xa2\x01\x02", 3), QByteArray("\xc1\x02", 2), QByteArray("\x08", 1)})
            << QVariant(QVariantList{false});
        QTest::newRow("empty") << QByteArray() << QVariant();
        QTest::newRow("only the magic") << QByteArray("bplist00") << QVariant();
        QByteArray truncated = bplist({QByteArray("\xa1\x01", 2), QByteArray("\x51x", 2)});
        // With one byte gone the last 32 bytes no longer line up with the trailer, so the widths
        // and positions read from there would be wrong.
        truncated.chop(1);
        QTest::newRow("truncated trailer") << truncated << QVariant();

        // Nesting deeper than any real file: one array in the next.
        QList<QByteArray> chain;
        const int levels = PlistCoding::maxDepth + 10;
        for (int i = 0; i < levels; ++i) {
            QByteArray o("\xa1", 1);
            // With 266 levels the object numbers pass 255, so references are written in two bytes,
            // high byte first. bplist() is told so by its last argument.
            o += char((i + 1) >> 8);
            o += char((i + 1) & 0xff);
            chain << o;
        }
        chain << QByteArray("\x09", 1);
        QTest::newRow("nesting past the limit") << bplist(chain, 0, 2) << QVariant();

        // Each level refers twice to the next: 2^40 nodes from a few bytes.
        QList<QByteArray> laughs;
        for (int i = 0; i < 40; ++i)
            laughs << QByteArray("\xa2", 1) + char(i + 1) + char(i + 1);
        // The last of the 40 arrays refers twice to object 40, this string. A limit on depth alone
        // would not stop the file, as 40 levels are well within it; the amount of expanded values
        // has to be bounded too.
        laughs << QByteArray("\x51x", 2);
        QTest::newRow("shared containers multiplying") << bplist(laughs) << QVariant();
        // Decoded once, handed out at every reference.
        QTest::newRow("one string, one key and one piece of data shared")
            << bplist({QByteArray("\xa4\x01\x01\x02\x02", 5), QByteArray("\x53" "abc", 4), QByteArray("\xd1\x03\x04", 3),
                       QByteArray("\x51k", 2), QByteArray("\x42\x00\xff", 3)})
            << QVariant(QVariantList{QStringLiteral("abc"), QStringLiteral("abc"),
                                     QVariantMap{{QStringLiteral("k"), QByteArray("\x00\xff", 2)}},
                                     QVariantMap{{QStringLiteral("k"), QByteArray("\x00\xff", 2)}}});
    }

    void hostileBinaryInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, expected);
        QVariant back;
        const bool ok = Defaults::decodePlist(bytes, &back);
        // Success must match the expectation exactly: accepting a bad file fails the row just like
        // refusing a good one.
        QCOMPARE(ok, expected.isValid());
        if (ok)
            QCOMPARE(back, expected);
        // The reader every other part of the app uses agrees.
        QCOMPARE(PropertyList::decodeDictionary(bytes).has_value(), expected.typeId() == QMetaType::QVariantMap);
    }

    // What the reader takes, the writer writes so that the reader takes it
    // again: equal keys and values are one object, as the file had them,
    // and the file is no larger than it was. Each row is at the reader's
    // bound, so a writer that copies every reference out is refused.
    void writesBackWhatItRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Writes a number in two bytes with the high one first, as the references in these files
        // need: 5,000 becomes 0x13 0x88.
        auto be16 = [](int v) { return QByteArray(1, char(v >> 8)) + char(v & 0xff); };
        // An array referring 100 times to one dictionary of 5,000 keys.
        QList<QByteArray> hundred;
        // The count does not fit into the marker, so an integer object follows it: 0x10 for one
        // byte, then 0x64 for 100. Object 1, the dictionary, is then named 100 times.
        hundred << QByteArray("\xaf\x10\x64", 3) + be16(1).repeated(100);
        // Here the count takes two bytes, announced by 0x11. The key references come first and the
        // value references follow in the same order.
        QByteArray dict("\xdf\x11", 2);
        dict += be16(5000);
        // The keys are objects 2 to 5001. The 5,000 values are all object 5002, the boolean added
        // last.
        for (int i = 0; i < 5000; ++i)
            dict += be16(2 + i);
        dict += be16(5002).repeated(5000);
        hundred << dict;
        // The numbers 10000 to 14999 have five digits each, which matches the length in the marker
        // 0x55, and no two keys are equal.
        for (int i = 0; i < 5000; ++i)
            hundred << "\x55" + QByteArray::number(10000 + i);
        hundred << QByteArray("\x09", 1);
        QTest::newRow("a dictionary of 5,000 keys referred to 100 times") << bplist(hundred, 0, 2);
        // Sixteen levels of arrays each referring twice to the next, down to
        // one dictionary of six keys: 65,536 references to it.
        QList<QByteArray> levels;
        // Objects 0 to 15 are the arrays. The references double at each level, so object 16 is
        // reached 2^16 = 65,536 times.
        for (int i = 0; i < 16; ++i)
            levels << QByteArray("\xa2", 1) + char(i + 1) + char(i + 1);
        // The keys are objects 17 to 22 (0x11 to 0x16), and the six values all refer to object 23
        // (0x17), the integer 7. The order in which the objects are added below has to keep to
        // these numbers.
        levels << QByteArray("\xd6\x11\x12\x13\x14\x15\x16\x17\x17\x17\x17\x17\x17", 13);
        // The literals are split because a letter from a to f directly behind \x51 would be read
        // as a further hex digit.
        for (const char *k : {"\x51" "a", "\x51" "b", "\x51" "c", "\x51" "d", "\x51" "e", "\x51" "f"})
            levels << QByteArray(k);
        levels << QByteArray("\x10\x07", 2);
        QTest::newRow("a dictionary of six keys referred to 65,536 times") << bplist(levels);
    }

    void writesBackWhatItRead()
    {
        QFETCH(QByteArray, bytes);
        QString failure;
        const std::optional<QVariant> read = PlistCoding::read(bytes, &failure);
        QVERIFY2(read, qPrintable(failure));
        const QByteArray written = PlistCoding::writeBinary(*read);
        const std::optional<QVariant> again = PlistCoding::read(written, &failure);
        QVERIFY2(again, qPrintable(failure));
        // This is what proves the sharing: a writer that copied the dictionary out for each
        // reference would need many times the bytes.
        QVERIFY2(written.size() <= bytes.size(), qPrintable(QString::number(written.size())));
        QCOMPARE(*again, *read);
        // Writing the value a second time gives the same bytes, so saving without a change leaves
        // the file as it was.
        QCOMPARE(PlistCoding::writeBinary(*again), written);
        // The app's own preferences take it as they are.
        QVariant back;
        QVERIFY(Defaults::decodePlist(Defaults::encodePlist(*read, true), &back));
        QCOMPARE(back, *read);
    }

    void hostileXmlInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("expected"); // invalid: refused
        QTest::newRow("character reference to U+0000")
            << QByteArray("<plist><dict><key>a&#0;</key><string>b</string></dict></plist>") << QVariant();
        // Each entity repeats the one before 16 times and the text uses the last one eight times:
        // 8 x 16 x 16 x 16 gives 32,768 copies of the first entity.
        QTest::newRow("entity expansion")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                          "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                          "<plist><string>&d;&d;&d;&d;&d;&d;&d;&d;</string></plist>")
            << QVariant();
        QTest::newRow("key without value") << QByteArray("<plist><dict><key>a</key></dict></plist>") << QVariant();
        QTest::newRow("value without key") << QByteArray("<plist><dict><string>a</string></dict></plist>")
                                           << QVariant();
        QTest::newRow("unknown element") << QByteArray("<plist><blob/></plist>") << QVariant();
        QTest::newRow("two roots") << QByteArray("<plist><true/><false/></plist>") << QVariant();
        QTest::newRow("unclosed") << QByteArray("<plist><array><true/>") << QVariant();
        QTest::newRow("text between values")
            << QByteArray("<plist><array>x<true/></array></plist>") << QVariant();
        // A value that cannot be understood is dropped alone, while a broken structure refuses the
        // whole file. Of the six items the first three go; the integer is read without its spaces
        // and as hexadecimal, so 0x1F gives 31.
        QTest::newRow("bad values are skipped")
            << QByteArray("<plist><array><integer>12a</integer><date>gestern</date><data>!!</data>"
                          "<integer> 0x1F </integer><real>-infinity</real><date>1932-12-13T20:45:50Z</date>"
                          "</array></plist>")
            << QVariant(QVariantList{qint64(31), -HUGE_VAL, QVariant(utc(1932, 12, 13, 20, 45, 50))});
        // The zone is missing, and taking local time instead would give a result that changes with
        // the machine.
        QTest::newRow("date without zone is UTC")
            << QByteArray("<plist><date>2024-05-01T10:00:00</date></plist>") << QVariant(utc(2024, 5, 1, 10));
        QByteArray deep;
        // Five levels more than allowed, so the limit is reached long before the text ends.
        for (int i = 0; i < PlistCoding::maxDepth + 5; ++i)
            deep += "<array>";
        QTest::newRow("nesting past the limit") << QByteArray("<plist>" + deep + "</plist>") << QVariant();

        // What the reader is handed is looked at first: declarations of its
        // own and a tag of many attributes are refused, the standard document
        // type, comments and other encodings are read as before.
        const QByteArray doctype = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";
        QTest::newRow("standard document type")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + doctype + "<plist version=\"1.0\"><string>Grüße</string></plist>")
            << QVariant(QStringLiteral("Grüße"));
        // It is the declaration that is refused, not the size it would expand to, so even an
        // entity of one letter is too much.
        QTest::newRow("one small entity")
            << QByteArray("<!DOCTYPE plist [<!ENTITY a \"b\">]><plist><string>&a;</string></plist>") << QVariant();
        QTest::newRow("declarations without entities")
            << QByteArray("<!DOCTYPE plist [<!ATTLIST string x CDATA \"y\">]><plist><string>a</string></plist>")
            << QVariant();
        // The value of each attribute is itself an equals sign, so a check that merely counts
        // those would find 32 in a tag with 16 attributes and refuse it.
        const auto attributes = [](int count) {
            QByteArray out;
            for (int i = 0; i < count; ++i)
                out += " a" + QByteArray::number(i) + "='='";
            return out;
        };
        // Sixteen attributes in a tag are the most that is taken; the next row shows the first
        // count that is refused.
        QTest::newRow("16 attributes") << QByteArray("<plist" + attributes(16) + "><true/></plist>") << QVariant(true);
        QTest::newRow("17 attributes") << QByteArray("<plist" + attributes(17) + "><true/></plist>") << QVariant();
        // What looks like a tag inside a comment or an instruction is not counted, and neither is
        // the equals sign in the text.
        QTest::newRow("attributes in a comment and an instruction")
            << QByteArray("<!--<x" + attributes(100) + ">--><?x" + attributes(100) + "?><plist><string>a=b</string></plist>")
            << QVariant(QStringLiteral("a=b"));
        QStringEncoder utf16(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
        QTest::newRow("UTF-16 with a byte-order mark")
            << QByteArray(utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><string>Grüße</string></plist>")))
            << QVariant(QStringLiteral("Grüße"));
        // The literal is split before the letter e, which would otherwise be taken as a further
        // hex digit of \xDF.
        QTest::newRow("Latin-1 declared")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>Gr\xFC\xDF" "e</string></plist>")
            << QVariant(QStringLiteral("Grüße"));
        QTest::newRow("declared encoding it cannot read")
            << QByteArray("<?xml version=\"1.0\" encoding=\"x-unknown-42\"?><plist><string>a</string></plist>")
            << QVariant();
    }

    void hostileXmlInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, expected);
        QVariant back;
        const bool ok = Defaults::decodePlist(bytes, &back);
        QCOMPARE(ok, expected.isValid());
        if (ok)
            QCOMPARE(back, expected);
    }

    // Whatever encoding the declaration names, a file Qt's XML reader reads
    // (by the name, through ICU where Qt has it) is read, with the same
    // texts; one neither knows is refused with a reason of its own.
    void readsEveryEncodingTheXmlReaderReads_data() { EncodingRows::add("text"); }

    // Builds a file in the encoding of the row and reads it twice, once with a bare
    // QXmlStreamReader and once with PlistCoding::read(). Both must give the same texts, or both
    // must refuse where the row brings raw bytes.
    void readsEveryEncodingTheXmlReaderReads()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QString, text);
        QFETCH(int, padding);
        QFETCH(int, declarationPadding);
        QFETCH(QByteArray, bytes);
        const QString placeholder = QStringLiteral("@@");
        // The padding goes into the first string as a run of the letter n and so moves the tested
        // text further back. The placeholder marks where encode() has to put the text. The
        // declaration padding widens the gap before the encoding name, which is at least one
        // space.
        const auto fileOf = [&](int pad) {
            const QString doc = QStringLiteral("<?xml version=\"1.0\"%4encoding=\"%1\"?>\n<plist version=\"1.0\"><dict>"
                                               "<key>A</key><string>%2</string><key>Name</key><string>%3</string>"
                                               "</dict></plist>\n")
                                    .arg(QString::fromLatin1(encoding), QString(pad, u'n'), placeholder,
                                         QString(declarationPadding + 1, u' '));
            return EncodingRows::encode(encoding, doc, placeholder, text, bytes);
        };
        // A negative padding asks for the text to start at byte 65,535. The file is built without
        // padding first to find where the text lies: found at 200, it needs 65,335 letters. This
        // holds for encodings that write the letter n as one byte.
        if (padding < 0) {
            const QByteArray first = QStringEncoder(encoding.constData())(text.left(1));
            padding = int(65535 - fileOf(0).indexOf(first));
        }
        const QByteArray file = fileOf(padding);
        QVERIFY(!file.isEmpty());
        // Confirms the calculation: the first character takes up bytes 65,535 and 65,536 and so
        // lies across a boundary of 64 KiB, where a reader working in blocks could tear it apart.
        if (padding > 0)
            QCOMPARE(file.mid(65535, 2), QStringEncoder(encoding.constData())(text.left(1)));

        // What the bare reader makes of the same bytes.
        QXmlStreamReader bare(file);
        QStringList texts;
        while (!bare.atEnd()) {
            if (bare.readNext() == QXmlStreamReader::StartElement && bare.name() == u"string")
                texts << bare.readElementText();
        }
        QString failure;
        const std::optional<QVariant> back = PlistCoding::read(file, &failure);
        // Rows with raw bytes describe input that the encoding does not allow. Both readers must
        // report that, and there is no text left to compare.
        if (!bytes.isEmpty()) {
            QVERIFY(bare.hasError());
            QVERIFY2(!back, qPrintable(back ? back->toMap().value(QStringLiteral("Name")).toString() : QString()));
            return;
        }
        QVERIFY2(!bare.hasError(), qPrintable(bare.errorString()));
        // Checks the bare reader against the row first, so that the comparison below does not rest
        // on two readers making the same mistake. value() gives an empty text where the second
        // string is missing, instead of going past the list.
        QCOMPARE(texts.value(1), text);
        QVERIFY2(back, qPrintable(failure));
        QCOMPARE(*back, QVariant(QVariantMap{{QStringLiteral("A"), texts.value(0)},
                                             {QStringLiteral("Name"), texts.value(1)}}));
    }

    void refusesAnEncodingNeitherKnows()
    {
        QString failure;
        QVERIFY(!PlistCoding::read("<?xml version=\"1.0\" encoding=\"x-unknown-42\"?><plist><string>a</string></plist>",
                                   &failure));
        // The reason must name the character encoding, so the user is not told merely that the
        // file is unreadable.
        QVERIFY2(failure.contains(u"Zeichenkodierung"), qPrintable(failure));
        // Nor one whose declaration does not end where it is looked for.
        failure.clear();
        // As many spaces as the longest accepted declaration push its end out of the searched
        // range. The encoding is one the reader knows, so the refusal comes from the length alone.
        QVERIFY(!PlistCoding::read("<?xml version=\"1.0\"" + QByteArray(XmlPrescan::maxDeclaration, ' ')
                                       + " encoding=\"ISO-8859-1\"?><plist><string>Gr\xFC\xDF" "e</string></plist>",
                                   &failure));
        QVERIFY2(failure.contains(u"Zeichenkodierung"), qPrintable(failure));
    }

    // What the form does not say is not read into it: an entity nothing
    // declares, a prefixed element, an integer beyond 64 bits; nesting past
    // the limit has its own reason, a cycle is no nesting.
    void readsOnlyWhatTheFormSays_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("expected"); // invalid: refused
        QTest::addColumn<QString>("failure");   // words of the reason when refused
        // The document type is left open, without its closing bracket, so a row can add an
        // internal subset or close it directly.
        const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"";
        const QString unreadable = QStringLiteral("nicht lesbar");
        // The external document type is not loaded, so the parser cannot tell whether it declares
        // the entity and may pass it on as unresolved instead of failing. Dropping it would
        // silently turn the text into "App2.0".
        QTest::newRow("xml: undeclared entity with an external document type")
            << QByteArray(external + "><plist><string>App&nbsp;2.0</string></plist>") << QVariant() << unreadable;
        QTest::newRow("xml: undeclared entity in a key")
            << QByteArray(external + "><plist><dict><key>a&foo;b</key><true/></dict></plist>") << QVariant()
            << unreadable;
        // The content of a boolean element carries no value, but it still has to be looked at for
        // such an entity.
        QTest::newRow("xml: undeclared entity in a boolean")
            << QByteArray(external + "><plist><true>&foo;</true></plist>") << QVariant() << unreadable;
        // The five predefined entities and numeric references need no declaration; 0x20AC is the
        // euro sign.
        QTest::newRow("xml: predefined and character references")
            << QByteArray(external + "><plist><string>a&amp;b&#x20AC;</string></plist>")
            << QVariant(QStringLiteral("a&b€")) << QString();
        QTest::newRow("xml: empty internal subset")
            << QByteArray(external + " []><plist><string>a</string></plist>") << QVariant(QStringLiteral("a"))
            << QString();
        QTest::newRow("xml: internal subset of white space")
            << QByteArray(external + " [ \n\t ]><plist><string>a</string></plist>") << QVariant(QStringLiteral("a"))
            << QString();
        // Comments and instructions declare nothing, whatever they hold.
        QTest::newRow("xml: internal subset with a comment and an instruction")
            << QByteArray(external + " [ <!-- <!ENTITY a \"]>\"> -->\n<?x <!ENTITY b \"c\">?> ]><plist><string>a</string></plist>")
            << QVariant(QStringLiteral("a")) << QString();
        // Skipping the comment must not skip what follows it: the declaration right behind is
        // still found.
        QTest::newRow("xml: internal subset with a comment and a declaration")
            << QByteArray(external + " [<!-- x --><!ENTITY a \"b\">]><plist><string>a</string></plist>") << QVariant()
            << QStringLiteral("Deklarationen");
        // A parameter entity could bring in declarations from elsewhere, so the reference counts
        // as one.
        QTest::newRow("xml: internal subset with a parameter entity reference")
            << QByteArray(external + " [%a;]><plist><string>a</string></plist>") << QVariant()
            << QStringLiteral("Deklarationen");
        // With one hyphen this does not open a comment, so the rest may not be skipped up to the
        // next "-->".
        QTest::newRow("xml: internal subset with a cut comment")
            << QByteArray(external + " [<!-x -->]><plist><string>a</string></plist>") << QVariant()
            << QStringLiteral("Deklarationen");
        // The local name is dict, but the prefix puts the element into another namespace, so
        // comparing the local name alone would wrongly accept it.
        QTest::newRow("xml: prefixed dict")
            << QByteArray("<plist><x:dict xmlns:x=\"u\"><key>a</key><true/></x:dict></plist>") << QVariant()
            << unreadable;
        QTest::newRow("xml: prefixed plist")
            << QByteArray("<x:plist xmlns:x=\"u\"><true/></x:plist>") << QVariant() << unreadable;
        QTest::newRow("xml: namespace declaration is an attribute")
            << QByteArray("<plist xmlns:x=\"u\" version=\"1.0\"><dict><key>a</key><true/></dict></plist>")
            << QVariant(QVariantMap{{QStringLiteral("a"), true}}) << QString();
        // These are exactly as many arrays as the limit allows, and they are closed again, so
        // depth is the one thing that can be refused once another is added.
        QByteArray deep;
        for (int i = 0; i < PlistCoding::maxDepth; ++i)
            deep += "<array>";
        QByteArray deepEnd;
        for (int i = 0; i < PlistCoding::maxDepth; ++i)
            deepEnd += "</array>";
        // The plist element does not count as a level. The expected value starts with the
        // innermost empty list and wraps it 255 times, which makes 256.
        QTest::newRow("xml: 256 levels") << QByteArray("<plist>" + deep + deepEnd + "</plist>")
                                         << [] {
                                                QVariant v = QVariantList{};
                                                for (int i = 1; i < PlistCoding::maxDepth; ++i)
                                                    v = QVariantList{v};
                                                return v;
                                            }()
                                         << QString();
        QTest::newRow("xml: 257 levels") << QByteArray("<plist><array>" + deep + deepEnd + "</array></plist>")
                                         << QVariant() << QStringLiteral("tiefer als 256 Ebenen");

        // 16 bytes: signed 128 bits.
        const auto integer16 = [](const QByteArray &high, const QByteArray &low) {
            // The integer sits in an array so that the two outcomes can be told apart: a skipped
            // number leaves an empty list, a refused file gives nothing.
            return bplist({QByteArray("\xa1\x01", 2), QByteArray("\x14", 1) + high + low});
        };
        const QByteArray zero(8, '\0'), ones(8, '\xff');
        // The upper half is 2^36, which counts 2^64 times as much, so the number is 2^100 + 7.
        // Reading just the lower half would wrongly give 7.
        QTest::newRow("binary: 2^100 + 7")
            << integer16(QByteArray("\x00\x00\x00\x10\x00\x00\x00\x00", 8),
                         QByteArray("\x00\x00\x00\x00\x00\x00\x00\x07", 8))
            << QVariant(QVariantList{}) << QString();
        QTest::newRow("binary: 2^64 - 1 in 16 bytes") << integer16(zero, ones) << QVariant(QVariantList{qint64(-1)})
                                                      << QString();
        QTest::newRow("binary: -1 in 16 bytes") << integer16(ones, ones) << QVariant(QVariantList{qint64(-1)})
                                                << QString();
        // An upper half of ones makes the number negative, but -2^64 + 1 is outside 64 bits. The
        // lower half alone would look like an ordinary 1.
        QTest::newRow("binary: -2^64 + 1 in 16 bytes")
            << integer16(ones, QByteArray("\x00\x00\x00\x00\x00\x00\x00\x01", 8)) << QVariant(QVariantList{})
            << QString();
        // Builds the given number of arrays with an empty one inside the last, so the depth is one
        // more than the argument: 255 gives the 256 levels still allowed.
        const auto chain = [](int levels) {
            QList<QByteArray> objects;
            for (int i = 0; i < levels; ++i)
                objects << QByteArray("\xa1", 1) + char((i + 1) >> 8) + char((i + 1) & 0xff);
            objects << QByteArray("\xa0", 1);
            return bplist(objects, 0, 2);
        };
        QTest::newRow("binary: 256 levels") << chain(PlistCoding::maxDepth - 1)
                                            << [] {
                                                   QVariant v = QVariantList{};
                                                   for (int i = 1; i < PlistCoding::maxDepth; ++i)
                                                       v = QVariantList{v};
                                                   return v;
                                               }()
                                            << QString();
        QTest::newRow("binary: 257 levels") << chain(PlistCoding::maxDepth) << QVariant()
                                            << QStringLiteral("tiefer als 256 Ebenen");
        // The cycle closes over three objects, so comparing a container with its direct parent
        // would miss it. The reason must be the general one and not the one about depth.
        QTest::newRow("binary: an array holding itself three levels down")
            << bplist({QByteArray("\xa1\x01", 2), QByteArray("\xa1\x02", 2), QByteArray("\xa1\x00", 2)})
            << QVariant() << unreadable;
        QTest::newRow("binary: a dictionary holding itself")
            << bplist({QByteArray("\xd1\x01\x00", 3), QByteArray("\x51k", 2)}) << QVariant() << unreadable;
        // Object 1 is used twice side by side. A container is a cycle when it is met again inside
        // itself, not when it was seen before, so its mark has to be taken back on leaving it.
        QTest::newRow("binary: one array twice, no cycle")
            << bplist({QByteArray("\xa2\x01\x01", 3), QByteArray("\xa1\x02", 2), QByteArray("\x09", 1)})
            << QVariant(QVariantList{QVariantList{true}, QVariantList{true}}) << QString();
    }

    void readsOnlyWhatTheFormSays()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, expected);
        QFETCH(QString, failure);
        QString said;
        const std::optional<QVariant> back = PlistCoding::read(bytes, &said);
        QCOMPARE(back.has_value(), expected.isValid());
        if (back) {
            QCOMPARE(*back, expected);
            // A successful read must leave the reason empty, since a caller may show whatever
            // stands in it.
            QCOMPARE(said, QString());
        } else {
            // Refusals share the same opening words, and the row checks for the part that tells
            // the reasons apart.
            QVERIFY2(said.startsWith(u"Die Eigenschaftsliste") && said.contains(failure), qPrintable(said));
        }
    }

    // libplist reads what we write (converted to XML and read back by us) and
    // writes what we read (our XML converted to its binary form).
    void agreesWithLibplist_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("Info.plist") << QVariant(QVariantMap{
            {QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Grüße")},
            {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.10.1")},
            {QStringLiteral("LSRequiresNativeExecution"), true},
            {QStringLiteral("LSMinimumSystemVersion"), QStringLiteral("11.0")},
            {QStringLiteral("CFBundleDocumentTypes"),
             QVariantList{QVariantMap{{QStringLiteral("CFBundleTypeExtensions"),
                                       QVariantList{QStringLiteral("txt"), QStringLiteral("md")}}}}}});
        // Whole seconds inside the 32-bit range are used here, because the values pass through
        // libplist, whose interface carries no more than that.
        QTest::newRow("numbers, data, dates") << QVariant(QVariantList{
            qint64(0), qint64(300), qint64(70000), qint64(5000000000LL), qint64(-7), 2.5, -0.125,
            QByteArray("\x00\xfe", 2), QVariant(utc(2024, 5, 1, 10)), QVariant(utc(1999, 12, 31, 23, 59, 59))});
    }

    void agreesWithLibplist()
    {
        QFETCH(QVariant, value);
        QVariant back;
        // Our binary form goes through libplist and comes back as XML, so a mistake that our
        // writer and reader share would show up here.
        const QByteArray viaLibplistXml = libplistConverted(Defaults::encodePlist(value, true), false);
        QVERIFY(Defaults::decodePlist(viaLibplistXml, &back));
        QCOMPARE(back, value);
        const QByteArray viaLibplistBinary = libplistConverted(Defaults::encodePlist(value, false), true);
        // A conversion that failed gives an empty array, which this check catches before the
        // decoding.
        QVERIFY(viaLibplistBinary.startsWith("bplist00"));
        QVERIFY(Defaults::decodePlist(viaLibplistBinary, &back));
        QCOMPARE(back, value);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestPlistCoding)
#include "tst_plistcoding.moc"
