/*
 * Checks how version texts are parsed into numeric parts and how the results compare. Both halves
 * are table-driven: a `_data` slot fills the rows and Qt Test runs the slot of the same name once
 * for each. The parsing rows pin the parts and the kept text, or that there is no value; the
 * ordering rows build on parsing, since both sides are parsed before they are compared.
 */
#include "VersionNumber.h"

#include <QtTest>

namespace {

using Parts = QList<qint64>;
} // namespace
// The macro specializes a Qt template and so must stand at global scope, which is why the unnamed
// namespace closes before it and opens again after.
Q_DECLARE_METATYPE(Parts)
namespace {

class TestVersions : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<Parts>("parts");
        QTest::addColumn<QString>("raw");

        QTest::newRow("plain") << "1.2.3" << true << Parts{1, 2, 3} << "1.2.3";
        // The outer blanks and the tab go from the raw text, while the build number stays in it
        // but adds no part: 1234 is not in {2, 0}.
        QTest::newRow("build in parentheses, blanks around")
            << "  2.0 (1234)\t" << true << Parts{2, 0} << "2.0 (1234)";
        QTest::newRow("leading letter") << "V1.2" << true << Parts{1, 2} << "V1.2";
        // Digits after the suffix are dropped: "2beta3" gives 2, neither 23 nor a further part 3.
        QTest::newRow("suffix in piece") << "1.2beta3" << true << Parts{1, 2} << "1.2beta3";
        QTest::newRow("word piece stops") << "1.2.beta" << true << Parts{1, 2} << "1.2.beta";
        // An empty piece is passed over and does not count as zero, so the result is not {1, 0,
        // 2}.
        QTest::newRow("empty piece") << "1..2" << true << Parts{1, 2} << "1..2";
        QTest::newRow("underscore") << "10_15" << true << Parts{10, 15} << "10_15";
        QTest::newRow("comma cuts") << "1,2" << true << Parts{1} << "1,2";
        QTest::newRow("dash") << "3-4-5" << true << Parts{3, 4, 5} << "3-4-5";
        QTest::newRow("letters then number") << "iPhone15" << true << Parts{15} << "iPhone15";
        QTest::newRow("no-break space trimmed") << QString::fromUtf8("\u00a017.2\u00a0") << true << Parts{17, 2} << "17.2";
        QTest::newRow("largest 64-bit") << "9223372036854775807" << true << Parts{9223372036854775807LL} << "9223372036854775807";
        // A number too big for 64 bits ends the list but keeps the parts before it; as the first
        // piece, in the "20 digits" row, it makes the whole text invalid.
        QTest::newRow("overflow in later part stops") << "1.99999999999999999999" << true << Parts{1} << "1.99999999999999999999";
        QTest::newRow("only separators") << "((" << false << Parts{} << "";
        QTest::newRow("word before blank") << "Version 2.0" << false << Parts{} << "";
        QTest::newRow("first piece without number") << "build-7" << false << Parts{} << "";
        QTest::newRow("empty") << "" << false << Parts{} << "";
        QTest::newRow("blanks") << "   " << false << Parts{} << "";
        QTest::newRow("letters") << "abc" << false << Parts{} << "";
        QTest::newRow("full-width digits") << QString::fromUtf8("\uff11\uff12") << false << Parts{} << "";
        QTest::newRow("20 digits") << "12345678901234567890" << false << Parts{} << "";
        QTest::newRow("line break is not trimmed") << "\n1.0" << true << Parts{1, 0} << "\n1.0";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(Parts, parts);
        QFETCH(QString, raw);
        const std::optional<VersionNumber> v = VersionNumber::parse(text);
        QCOMPARE(v.has_value(), valid);
        // Rows without a value end here, so their parts and raw columns are only fillers.
        if (v) {
            QCOMPARE(v->parts, parts);
            QCOMPARE(v->raw, raw);
            QCOMPARE(v->description(), raw);
        }
    }

    void missingText()
    {
        QVERIFY(!VersionNumber::parse(std::optional<QString>()).has_value());
        QVERIFY(!VersionNumber::parse(QString()).has_value());
    }

    void order_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected"); // -1 a<b, 0 equal, 1 a>b

        QTest::newRow("missing parts are zero") << "1.2" << "1.2.0" << 0;
        QTest::newRow("two missing parts") << "1.2" << "1.2.0.0" << 0;
        QTest::newRow("numeric, not text") << "1.10" << "1.9" << 1;
        QTest::newRow("major decides") << "2" << "1.99.99" << 1;
        QTest::newRow("longer is greater") << "1.0.1" << "1" << 1;
        // Only the parts count: {2, 1} equals {2, 1, 0}, whatever the raw texts say.
        QTest::newRow("raw differs, equal") << "2.1 (5)" << "2.1.0" << 0;
        QTest::newRow("less") << "14.7.1" << "15" << -1;
    }

    void order()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        // Both texts of a row must parse, because the optionals are dereferenced unchecked.
        const VersionNumber x = *VersionNumber::parse(a);
        const VersionNumber y = *VersionNumber::parse(b);
        QCOMPARE(x < y, expected < 0);
        QCOMPARE(x > y, expected > 0);
        QCOMPARE(x <= y, expected <= 0);
        QCOMPARE(x >= y, expected >= 0);
        QCOMPARE(x == y, expected == 0);
        QCOMPARE(x != y, expected != 0);
        // The mirror image holds as well.
        QCOMPARE(y < x, expected > 0);
        QCOMPARE(y == x, expected == 0);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestVersions)
#include "tst_versions.moc"
