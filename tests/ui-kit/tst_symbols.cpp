// Every symbol name the screens ask for has a glyph that the bundled icon font
// really contains; unknown names get a visible placeholder.
#include "Symbols.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <QTest>

class TestSymbols : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Symbols::registerFont();
        QVERIFY(Symbols::isFontAvailable());
    }

    void knownNames_data()
    {
        QTest::addColumn<QString>("name");
        // Names the kit and the screens use.
        const char *names[] = {
            "sparkles", "arrow.triangle.2.circlepath", "info.circle.fill", "exclamationmark.triangle.fill",
            "checkmark.circle.fill", "chevron.down", "chevron.up", "chevron.right", "xmark", "trash",
            "trash.circle.fill", "folder", "globe", "brain", "hammer", "iphone", "paperclip", "archivebox",
            "shippingbox", "shippingbox.and.arrow.backward", "cube.box", "hand.raised", "macwindow",
            "memorychip", "internaldrive", "network", "eye", "magnifyingglass", "stethoscope", "gearshape",
            "gearshape.2", "power", "powerplug", "leaf", "leaf.fill", "lock", "lock.fill", "lock.shield",
            "bell.badge.fill", "party.popper.fill", "arrow.down.circle.fill", "checkmark.seal",
            "checkmark.seal.fill", "wrench.and.screwdriver", "book", "envelope", "shield", "paintpalette",
            "square", "circle", "circle.dotted", "circle.lefthalf.filled", "sun.max.fill", "moon.fill",
            "moon.zzz.fill", "minus.circle", "square.grid.2x2", "rectangle.compress.vertical",
            "chevron.left.forwardslash.chevron.right", "doc.text", "doc.on.doc", "clock.arrow.circlepath",
            "arrow.clockwise", "arrow.right", "arrow.up.right.square", "arrow.up.forward.app",
            "arrow.up.left.and.arrow.down.right", "arrow.uturn.backward.circle", "app.dashed", "xmark.bin",
            "wand.and.sparkles", "slider.horizontal.3", "list.bullet.rectangle", "puzzlepiece.extension",
            "filemenu.and.selection", "exclamationmark.bubble", "ipad.and.iphone",
            "square.and.arrow.down.on.square", "checkmark", "checkmark.circle", "info.circle",
            "exclamationmark.triangle", "arrow.down.circle", "moon.zzz",
        };
        for (const char *n : names)
            QTest::newRow(n) << QString::fromLatin1(n);
    }

    void knownNames()
    {
        QFETCH(QString, name);
        QVERIFY(Symbols::isKnown(name));
        const auto glyph = Symbols::glyph(name);
        QVERIFY(glyph.has_value());
        QVERIFY(*glyph != Symbols::placeholder());
        QVERIFY(inFont(*glyph));
        QCOMPARE(Symbols::text(name), QString::fromUcs4(&*glyph, 1));
    }

    void everyTableEntryIsInTheFont()
    {
        const QStringList all = Symbols::names();
        QVERIFY(all.size() > 80);
        for (const QString &name : all)
            QVERIFY2(inFont(*Symbols::glyph(name)), qPrintable(name));
    }

    void unknownNamesGetThePlaceholder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("typo") << QStringLiteral("sparkle");
        QTest::newRow("case") << QStringLiteral("Trash");
        QTest::newRow("made up") << QStringLiteral("quorvel.does.not.exist");
    }

    void unknownNamesGetThePlaceholder()
    {
        QFETCH(QString, name);
        QVERIFY(!Symbols::isKnown(name));
        QVERIFY(!Symbols::glyph(name));
        const char32_t p = Symbols::placeholder();
        QCOMPARE(Symbols::text(name), QString::fromUcs4(&p, 1));
        QVERIFY(inFont(p));
        QVERIFY(!inFont(0x10FFFD)); // the check itself tells missing glyphs apart
    }

private:
    static bool inFont(char32_t glyph)
    {
        QFont font(QString::fromLatin1(Symbols::family));
        font.setPixelSize(24);
        const QRawFont raw = QRawFont::fromFont(font);
        return raw.familyName() == QLatin1String(Symbols::family) && raw.supportsCharacter(glyph)
            && QFontMetricsF(font).boundingRect(QString::fromUcs4(&glyph, 1)).height() > 8;
    }
};

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
