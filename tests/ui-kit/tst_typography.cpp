// The rounded family is registered under the app's name and used for drawing
// and measuring; sizes per text style; TextMeasure widths.
#include "Typography.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTest>

#include <cmath>

namespace {

using PelkamFont::TextStyle;

// Checks the font setup from registration through to measured text. Registration happens once up
// front, and the later tests read that shared application-wide state, so none of them registers
// fonts for itself except the one that repeats the call on purpose. The size table feeds one test
// that asks by name and by enum value, and the width test compares TextMeasure with Qt's own
// metrics for the same font.
class TestTypography : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PelkamFont::registerFonts(); }

    void familyIsRegisteredUnderAppName()
    {
        QVERIFY(PelkamFont::isAvailable());
        const QString shipped = PelkamFont::registeredFamily();
        QVERIFY(!shipped.isEmpty());
        // Asking by the app's family name gets the shipped faces, in both weights.
        const QFontInfo regular(PelkamFont::font(TextStyle::body, false));
        const QFontInfo bold(PelkamFont::font(TextStyle::body, true));
        // QFontInfo reports the face Qt really matched, while QFont::family() would only return
        // the name asked for.
        QCOMPARE(regular.family(), shipped);
        QCOMPARE(bold.family(), shipped);
        QVERIFY(bold.weight() >= QFont::Bold);
        QVERIFY(regular.weight() < QFont::DemiBold);
        QFont byName(QString::fromLatin1(PelkamFont::family));
        byName.setPixelSize(15);
        QCOMPARE(QFontInfo(byName).family(), shipped);
        // If the lookup fell back to the system font, its family would equal this one, so the two
        // must differ.
        QVERIFY(QFontInfo(byName).family() != QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family());
    }

    void registeringTwiceIsHarmless()
    {
        const QString before = PelkamFont::registeredFamily();
        PelkamFont::registerFonts();
        PelkamFont::registerFonts();
        QCOMPARE(PelkamFont::registeredFamily(), before);
    }

    void sizes_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("size");
        QTest::newRow("largeTitle") << "largeTitle" << 30;
        QTest::newRow("title") << "title" << 24;
        QTest::newRow("title2") << "title2" << 20;
        QTest::newRow("title3") << "title3" << 17;
        QTest::newRow("headline") << "headline" << 15;
        QTest::newRow("subheadline") << "subheadline" << 14;
        QTest::newRow("body") << "body" << 15;
        QTest::newRow("callout") << "callout" << 14;
        QTest::newRow("footnote") << "footnote" << 14;
        QTest::newRow("caption") << "caption" << 13;
        QTest::newRow("caption2") << "caption2" << 12;
        // Names outside the styles above, the empty one included, get the body size of 15.
        QTest::newRow("any other") << "monospacedBody" << 15;
        QTest::newRow("empty") << "" << 15;
    }

    void sizes()
    {
        QFETCH(QString, style);
        QFETCH(int, size);
        QCOMPARE(PelkamFont::size(style), size);
        // A name that gives no style is checked through the string overload only.
        if (const auto s = PelkamFont::styleFromName(style)) {
            QCOMPARE(PelkamFont::size(*s), size);
            // pixelSize() is -1 for a font set in points, so this also requires the size to be set
            // in pixels.
            QCOMPARE(PelkamFont::font(*s, false).pixelSize(), size);
        }
    }

    void widths()
    {
        QCOMPARE(TextMeasure::width(QString(), TextStyle::body, false), 0.0);
        QCOMPARE(TextMeasure::width(QString(), TextStyle::body, true), 0.0);

        const QString text = QStringLiteral("Große & alte Dateien");
        qreal previous = 0;
        // Starts at one character, because the empty prefix measures 0 and would fail the w > 0
        // check.
        for (int n = 1; n <= text.size(); ++n) {
            const qreal w = TextMeasure::width(text.left(n), TextStyle::caption, true);
            QVERIFY2(w > 0, qPrintable(text.left(n)));
            QCOMPARE(w, std::ceil(w));          // whole points
            QVERIFY2(w >= previous, qPrintable(text.left(n))); // monotonic
            previous = w;
            const qreal exact = QFontMetricsF(PelkamFont::font(TextStyle::caption, true)).horizontalAdvance(text.left(n));
            // Rounded up by less than one: an exact advance of 41.3 must give 42, not 41 or 43.
            QVERIFY(w >= exact && w < exact + 1);
        }

        // The word is long enough that the step from 13 to 12 still shows after rounding up; a
        // very short text could give the same whole number at both sizes.
        const QString word = QStringLiteral("Programme");
        QVERIFY(TextMeasure::width(word, TextStyle::body, true) > TextMeasure::width(word, TextStyle::body, false));
        QVERIFY(TextMeasure::width(word, TextStyle::title, false) > TextMeasure::width(word, TextStyle::body, false));
        QVERIFY(TextMeasure::width(word, TextStyle::caption2, false) < TextMeasure::width(word, TextStyle::caption, false));
        // Same size, same result: callout and footnote are both 14.
        QCOMPARE(TextMeasure::width(word, TextStyle::callout, false), TextMeasure::width(word, TextStyle::footnote, false));
        // An unknown style name measures like body.
        QCOMPARE(TextMeasure::width(word, QStringLiteral("nope"), true), TextMeasure::width(word, TextStyle::body, true));
    }
};

} // namespace

// Creates the application object, which the font database needs before registerFonts() runs.
QTEST_MAIN(TestTypography)
#include "tst_typography.moc"
