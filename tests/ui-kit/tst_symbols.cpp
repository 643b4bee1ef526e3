// Every symbol name the kit and the screens ask for has a glyph that the face
// it is drawn in really contains; the weight picks the face, a `.fill` name the
// Fill face, and the faces really differ; unknown names get the placeholder.
#include "Symbols.h"
#include "KitPlugin.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>


namespace {

} // namespace
// Checks the symbol table against the real font faces, so that a name cannot pass on the strength
// of a substitute font. Names come from three places: the fixed screen list, the QML files of the
// kit read from the resources, and the table's own `Symbols::names()`. They are turned into a
// glyph and a face, and `inFace()` then asks the raw font for that glyph, while `ink()` draws it
// and measures the result. The faces must be registered before any of this works, which
// `initTestCase()` does once for the whole run. Declaring the metatype lets a face travel through
// a test data column.
Q_DECLARE_METATYPE(Symbols::Face)
namespace {

namespace {

// The names the screens of the app use (cleanup categories, leftover kinds,
// maintenance jobs, sidebar, settings tabs, help topics, notices, menu-bar
// panel, developer tools, update states).
const char *const kScreenNames[] = {
    "app", "app.dashed", "applescript", "archivebox", "arrow.clockwise", "arrow.down.circle",
    "arrow.down.circle.fill", "arrow.right", "arrow.triangle.2.circlepath", "arrow.up.forward.app",
    "arrow.up.left.and.arrow.down.right", "arrow.up.right.square", "arrow.uturn.backward.circle",
    "bell.badge.fill", "book", "brain", "checkmark", "checkmark.circle", "checkmark.circle.fill",
    "checkmark.seal", "checkmark.seal.fill", "chevron.down", "chevron.left.forwardslash.chevron.right",
    "chevron.right", "chevron.up", "circle", "circle.dotted", "circle.lefthalf.filled",
    "clock.arrow.circlepath", "cube.box", "doc.on.doc", "doc.text", "envelope", "exclamationmark",
    "exclamationmark.bubble", "exclamationmark.triangle", "exclamationmark.triangle.fill", "eye",
    "filemenu.and.selection", "folder", "gearshape", "gearshape.2", "globe", "hammer", "hand.raised",
    "info.circle", "info.circle.fill", "internaldrive", "ipad.and.iphone", "iphone", "leaf", "leaf.fill",
    "list.bullet.rectangle", "lock", "lock.fill", "lock.shield", "macwindow", "magnifyingglass",
    "memorychip", "minus", "minus.circle", "moon.fill", "moon.zzz", "moon.zzz.fill", "network",
    "paintpalette", "paperclip", "party.popper.fill", "power", "powerplug", "puzzlepiece.extension",
    "rectangle.compress.vertical", "shield", "shippingbox", "shippingbox.and.arrow.backward",
    "slider.horizontal.3", "sparkles", "square", "square.and.arrow.down.on.square", "square.grid.2x2",
    "stethoscope", "sun.max.fill", "trash", "trash.circle.fill", "wand.and.sparkles",
    "wrench.and.screwdriver", "xmark", "xmark.bin",
};

// Drives the registration check and the table check. A face added to the enum has to be added here
// as well, or neither of them looks at it.
const Symbols::Face kAllFaces[] = {Symbols::Face::thin, Symbols::Face::light, Symbols::Face::regular,
                                   Symbols::Face::bold, Symbols::Face::fill};

// Asks for the face by family name. Qt quietly hands back another family when the wanted one is
// missing, so callers compare `familyName()` before they believe the result.
QRawFont rawFont(Symbols::Face face)
{
    QFont font(Symbols::family(face));
    font.setPixelSize(48);
    return QRawFont::fromFont(font);
}

// Present in that very face, not in some fallback the font machinery found.
bool inFace(char32_t glyph, Symbols::Face face)
{
    const QRawFont raw = rawFont(face);
    // The family is compared first because a substitute font may well contain the character, and
    // coverage alone would then prove nothing about the wanted face.
    return raw.familyName() == Symbols::family(face) && raw.supportsCharacter(glyph);
}

// How much of a 64-pixel square the glyph inks, 0 … 1.
qreal ink(const QString &name, Symbols::Face face)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined memory. Without clearing it, leftover alpha would be counted as
    // ink.
    image.fill(Qt::transparent);
    QPainter p(&image);
    QFont font(Symbols::family(face));
    font.setPixelSize(64);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, Symbols::text(name));
    // Painting is finished before the pixels are read back.
    p.end();
    qreal sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y)) / 255.0;
    // A fully covered pixel adds 1 and a half covered one about 0.5, so 1024 solid pixels out of
    // 4096 give 0.25. The divisor repeats the image size and has to change with it.
    return sum / (64.0 * 64.0);
}

// Symbol names written into the kit's QML: every dotted name, and every
// literal on a `name:` line of a symbol (the module's own copy of the files).
QStringList kitQmlNames()
{
    // The QML files as compiled into the module's resources. If the path stops matching, the list
    // simply comes out empty; the two `contains()` checks in the data function below turn that
    // into a failure.
    const QDir dir(QStringLiteral(":/qt-project.org/imports/Quorvel/Kit"));
    // Needs at least one dot and lower case throughout: "chevron.down" and "gearshape.2" match,
    // "checkmark" and "Theme.paper" do not. A dotted literal of this shape is taken for a symbol
    // name wherever it stands in the file.
    const QRegularExpression dotted(QStringLiteral("\"([a-z][a-z0-9]*(?:\\.[a-z0-9]+)+)\""));
    // Catches names without a dot. Only blanks may precede `name:`, so `objectName:` lines stay
    // out, and so does a `name:` that follows other code on its line. The multiline option makes
    // `^` and `$` work per line instead of once per file.
    const QRegularExpression nameLine(QStringLiteral("^\\s*name:.*$"), QRegularExpression::MultilineOption);
    // Takes all quoted strings of such a line, so a choice like `open ? "checkmark" : "xmark"`
    // yields both names.
    const QRegularExpression literal(QStringLiteral("\"([^\"]+)\""));
    QStringList out;
    for (const QString &file : dir.entryList({QStringLiteral("*.qml")}, QDir::Files)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = dotted.globalMatch(text); it.hasNext();)
            out << it.next().captured(1);
        for (auto lines = nameLine.globalMatch(text); lines.hasNext();)
            for (auto it = literal.globalMatch(lines.next().captured(0)); it.hasNext();)
                out << it.next().captured(1);
    }
    // A dotted name on a `name:` line is found by both passes, and files share names; one test row
    // per name is enough.
    out.removeDuplicates();
    return out;
}

} // namespace

class TestSymbols : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Symbols::registerFont();
        QVERIFY(Symbols::isFontAvailable());
        // A face that failed to register shows up here as a foreign family name, before the glyph
        // checks depend on it.
        for (Symbols::Face face : kAllFaces)
            QCOMPARE(rawFont(face).familyName(), Symbols::family(face));
    }

    void namesInUseHaveTheirGlyph_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *n : kScreenNames)
            QTest::newRow(n) << QString::fromLatin1(n);
        const QStringList kit = kitQmlNames();
        // Guards the scan itself, since an empty list would add no rows and pass unnoticed.
        // "checkmark" has no dot and can only come from the `name:` pass.
        QVERIFY(kit.contains(QStringLiteral("chevron.down")));
        QVERIFY(kit.contains(QStringLiteral("checkmark")));
        // The prefix keeps these rows apart from screen rows of the same name.
        for (const QString &n : kit)
            QTest::newRow(qPrintable(QStringLiteral("kit: ") + n)) << n;
    }

    void namesInUseHaveTheirGlyph()
    {
        QFETCH(QString, name);
        QVERIFY(Symbols::isKnown(name));
        const auto glyph = Symbols::glyph(name);
        QVERIFY(glyph.has_value());
        QVERIFY(*glyph != Symbols::placeholder());
        // `fromUcs4()` turns the one code point into UTF-16, which takes two code units above
        // U+FFFF; comparing strings therefore works for glyphs in any plane.
        QCOMPARE(Symbols::text(name), QString::fromUcs4(&*glyph, 1));
        // For an outline name the five weights lead to thin, light, regular, bold and bold again,
        // so four faces are visited. A `.fill` name is looked up in the Fill face instead.
        for (const char *weight : {"ultralight", "light", "regular", "semibold", "black"})
            QVERIFY2(inFace(*glyph, Symbols::face(name, QString::fromLatin1(weight))), weight);
    }

    void everyTableEntryIsInEveryFace()
    {
        const QStringList all = Symbols::names();
        // A lower bound that also keeps the loops below from passing on an empty table.
        QVERIFY(all.size() >= int(std::size(kScreenNames)));
        for (const QString &name : all)
            for (Symbols::Face face : kAllFaces)
                QVERIFY2(inFace(*Symbols::glyph(name), face), qPrintable(name));
    }

    void weightPicksTheFace_data()
    {
        using F = Symbols::Face;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("weight");
        // The rows below fix the mapping: thin weights go to thin, semibold and heavier to bold,
        // and anything not recognised to regular.
        QTest::addColumn<Symbols::Face>("face");
        QTest::newRow("ultralight") << QStringLiteral("trash") << QStringLiteral("ultralight") << F::thin;
        // Both spellings of the weight are accepted, in contrast to symbol names, where case
        // counts.
        QTest::newRow("ultraLight") << QStringLiteral("trash") << QStringLiteral("ultraLight") << F::thin;
        QTest::newRow("thin") << QStringLiteral("trash") << QStringLiteral("thin") << F::thin;
        QTest::newRow("light") << QStringLiteral("trash") << QStringLiteral("light") << F::light;
        QTest::newRow("regular") << QStringLiteral("trash") << QStringLiteral("regular") << F::regular;
        QTest::newRow("medium") << QStringLiteral("trash") << QStringLiteral("medium") << F::regular;
        QTest::newRow("no weight") << QStringLiteral("trash") << QStringLiteral("") << F::regular;
        QTest::newRow("unknown weight") << QStringLiteral("trash") << QStringLiteral("fett") << F::regular;
        QTest::newRow("semibold") << QStringLiteral("trash") << QStringLiteral("semibold") << F::bold;
        QTest::newRow("bold") << QStringLiteral("chevron.down") << QStringLiteral("bold") << F::bold;
        QTest::newRow("heavy") << QStringLiteral("trash") << QStringLiteral("heavy") << F::bold;
        QTest::newRow("black") << QStringLiteral("trash") << QStringLiteral("black") << F::bold;
        // The suffix wins over the weight: light and bold both end in the Fill face.
        QTest::newRow(".fill light") << QStringLiteral("trash.circle.fill") << QStringLiteral("light") << F::fill;
        QTest::newRow(".fill bold") << QStringLiteral("checkmark.circle.fill") << QStringLiteral("bold") << F::fill;
        QTest::newRow(".filled") << QStringLiteral("circle.lefthalf.filled") << QStringLiteral("regular") << F::fill;
        // "fill" at the start of a name is no suffix, so the weight decides as usual.
        QTest::newRow("fill inside a name") << QStringLiteral("fillmenu") << QStringLiteral("regular") << F::regular;
    }

    void weightPicksTheFace()
    {
        QFETCH(QString, name);
        QFETCH(QString, weight);
        QFETCH(Symbols::Face, face);
        QCOMPARE(Symbols::face(name, weight), face);
    }

    // The faces are the real five: heavier faces ink more, and a `.fill`
    // symbol is filled where its outline sibling is not.
    void facesLookAsNamed()
    {
        using F = Symbols::Face;
        const QString trash = QStringLiteral("trash");
        // The comparisons are strict, so two families that resolve to the same font would ink
        // alike and fail.
        QVERIFY(ink(trash, F::thin) < ink(trash, F::light));
        QVERIFY(ink(trash, F::light) < ink(trash, F::regular));
        QVERIFY(ink(trash, F::regular) < ink(trash, F::bold));
        const QString outline = QStringLiteral("checkmark.circle");
        const QString filled = QStringLiteral("checkmark.circle.fill");
        // Both names share one code point; the difference in ink measured next can only come from
        // the face.
        QCOMPARE(Symbols::glyph(outline), Symbols::glyph(filled));
        // With an outline inking 0.10 of the square, the filled sibling has to exceed 0.25.
        QVERIFY2(ink(filled, Symbols::face(filled)) > 2.5 * ink(outline, Symbols::face(outline)),
                 qPrintable(QString::number(ink(filled, F::fill) / ink(outline, F::regular))));
    }

    void unknownNamesGetThePlaceholder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        // One letter short of "sparkles": there is no nearest match.
        QTest::newRow("typo") << QStringLiteral("sparkle");
        QTest::newRow("case") << QStringLiteral("Trash");
        QTest::newRow("made up") << QStringLiteral("quorvel.does.not.exist");
        // The suffix sends this unknown name to the Fill face, so the placeholder has to exist
        // there too.
        QTest::newRow("made up fill") << QStringLiteral("quorvel.does.not.exist.fill");
    }

    void unknownNamesGetThePlaceholder()
    {
        QFETCH(QString, name);
        QVERIFY(!Symbols::isKnown(name));
        // `glyph()` stays empty for an unknown name while `text()` still returns something to
        // draw. Code that has to tell the two cases apart must ask `glyph()` or `isKnown()`.
        QVERIFY(!Symbols::glyph(name));
        const char32_t p = Symbols::placeholder();
        QCOMPARE(Symbols::text(name), QString::fromUcs4(&p, 1));
        QVERIFY(inFace(p, Symbols::face(name)));
        QVERIFY(!inFace(0x10FFFD, Symbols::Face::regular)); // the check itself tells missing glyphs apart
        // No known name draws as the placeholder.
        for (const QString &known : Symbols::names())
            QVERIFY2(*Symbols::glyph(known) != p, qPrintable(known));
    }
};

} // namespace

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
