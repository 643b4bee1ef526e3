// Without the font files the app still draws and measures, in the system font.
#include "Typography.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Points font registration at an empty folder, then checks that the fonts handed out and the
// widths measured come from the system's general font.
class TestFontFallback : public QObject
{
    Q_OBJECT

private slots:
    void missingFilesFallBackToSystemFont()
    {
        QTemporaryDir empty;
        // Set before registerFonts(), so that registration looks in the empty folder.
        PelkamFont::setFontFolderForTesting(empty.path());
        PelkamFont::registerFonts();
        QVERIFY(!PelkamFont::isAvailable());
        QVERIFY(PelkamFont::registeredFamily().isEmpty());

        const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        const QFont regular = PelkamFont::font(PelkamFont::TextStyle::body, false);
        const QFont bold = PelkamFont::font(PelkamFont::TextStyle::body, true);
        // QFontInfo gives the family really used after matching, not the one asked for, so both
        // sides are compared as resolved.
        QCOMPARE(QFontInfo(regular).family(), QFontInfo(system).family());
        QCOMPARE(regular.pixelSize(), 15);
        QCOMPARE(bold.weight(), QFont::Bold);

        const QString text = QStringLiteral("Papierkorb");
        const qreal w = TextMeasure::width(text, PelkamFont::TextStyle::body, false);
        // Widths come rounded up to whole pixels: an advance of 70.2 would give 71.
        QCOMPARE(w, std::ceil(QFontMetricsF(regular).horizontalAdvance(text)));
        QVERIFY(w > 0);
        QVERIFY(TextMeasure::width(text, PelkamFont::TextStyle::body, true) >= w);
    }
};

} // namespace

QTEST_MAIN(TestFontFallback)
#include "tst_fontfallback.moc"
