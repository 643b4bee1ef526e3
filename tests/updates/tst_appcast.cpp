/*
 * Feeds hand-built appcast XML to SparkleFeed and checks what comes back: the items read from it,
 * the one item chosen for a given Mac, the refusal message, and the user agent string. Small
 * helpers wrap item markup in one fixed RSS frame, so a row states just the part it is about.
 * Selection tests send the parsed list on to the chooser with one of two fixed machines. The
 * long-feed and encoding tests place characters and markup at computed byte offsets around 64 KiB,
 * so any change to the frame or the filler must keep that arithmetic valid.
 */
#include "SparkleFeed.h"
#include "UpdateInfo.h"
#include "support/EncodingRows.h"

#include <QtTest>

namespace {

namespace {

// Both machines run 14.5 and differ just in the processor flag, so a row that changes its result
// between them tests the hardware rule alone. The system limits in newest_data sit around this
// 14.5. The parse result is dereferenced unchecked, so the literal must stay a readable version.
const MacFacts appleSonoma{true, *VersionNumber::parse(QStringLiteral("14.5")), QStringLiteral("sonoma")};
const MacFacts intelSonoma{false, *VersionNumber::parse(QStringLiteral("14.5")), QStringLiteral("sonoma")};

// The channel has a title and link of its own, which must not leak into items. The XML declaration
// is exactly 21 bytes long; rows that need another declaration or a document type cut it off with
// mid(21), so changing its text breaks them.
QByteArray feed(const QByteArray &items)
{
    return "<?xml version=\"1.0\"?><rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Feed</title><link>https://example.com/</link>"
        + items + "</channel></rss>";
}

// The arguments go into the markup unescaped, which lets callers pass whole elements as extra. The
// enclosure is there in each result, so an item without a download has to be written out by hand.
QByteArray item(const QByteArray &version, const QByteArray &extra = {},
                const QByteArray &url = "https://example.com/a.dmg")
{
    return "<item><sparkle:version>" + version + "</sparkle:version>" + extra + "<enclosure url=\"" + url
        + "\" length=\"10\"/></item>";
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data runs first and fills
// the table, and its partner then runs once per row.
class AppcastTest : public QObject
{
    Q_OBJECT
private slots:
    void readsEveryField()
    {
        const auto items = SparkleFeed::parse(feed(
            "<item><title>\n  Version 2.0\n</title>"
            "<sparkle:channel>beta</sparkle:channel>"
            "<sparkle:minimumSystemVersion>12.0</sparkle:minimumSystemVersion>"
            "<sparkle:maximumSystemVersion>15</sparkle:maximumSystemVersion>"
            "<sparkle:hardwareRequirements>arm64</sparkle:hardwareRequirements>"
            "<sparkle:releaseNotesLink>not a url with spaces</sparkle:releaseNotesLink>"
            "<sparkle:fullReleaseNotesLink>https://example.com/notes</sparkle:fullReleaseNotesLink>"
            "<sparkle:releaseNotesLink>https://example.com/later</sparkle:releaseNotesLink>"
            "<link>https://example.com/info</link>"
            "<sparkle:informationalUpdate/>"
            "<sparkle:deltas><enclosure url=\"https://example.com/delta\" sparkle:version=\"9\"/></sparkle:deltas>"
            "<enclosure url=\"https://example.com/first.zip\" length=\"+12\" sparkle:version=\"200\" "
            "sparkle:shortVersionString=\"2.0\" sparkle:os=\"macos\"/>"
            "<enclosure url=\"https://example.com/A.DMG\" length=\"12a\" sparkle:version=\"201\" "
            "sparkle:edSignature=\"sig\" sparkle:installationType=\"package\"/>"
            "</item>"));
        // QVERIFY returns from the test on failure, so the dereferences below are reached with a
        // list present.
        QVERIFY(items);
        QCOMPARE(items->size(), 1);
        const SparkleItem &i = items->first();
        // The line breaks and indentation around the title text are trimmed.
        QCOMPARE(i.title, QStringLiteral("Version 2.0"));
        // The second enclosure's 201 does not replace 200 either, although that enclosure supplies
        // the download fields checked further down.
        QCOMPARE(i.version, QStringLiteral("200")); // the first enclosure's, never the delta's
        QCOMPARE(i.shortVersion, QStringLiteral("2.0"));
        QCOMPARE(i.channel, QStringLiteral("beta"));
        QCOMPARE(i.minimumSystemVersion, QStringLiteral("12.0"));
        QCOMPARE(i.maximumSystemVersion, QStringLiteral("15"));
        QCOMPARE(i.hardwareRequirements, QStringLiteral("arm64"));
        // Of the three notes links the middle one is expected: text that is no link does not block
        // it, and the releaseNotesLink after it does not replace it.
        QCOMPARE(i.releaseNotesURL, QUrl(QStringLiteral("https://example.com/notes")));
        QCOMPARE(i.infoURL, QUrl(QStringLiteral("https://example.com/info")));
        QVERIFY(i.isInformational);
        // The last enclosure sets its five fields, missing ones to none.
        QCOMPARE(i.downloadURL, QUrl(QStringLiteral("https://example.com/A.DMG")));
        // "12a" is no number, so the length is none; the first enclosure's "+12" must not survive
        // as a fallback.
        QCOMPARE(i.length, std::nullopt);
        QCOMPARE(i.edSignature, QStringLiteral("sig"));
        QCOMPARE(i.installationType, QStringLiteral("package"));
        // The first enclosure said macos, but the last one has no os attribute, and that absence
        // overwrites the earlier value.
        QCOMPARE(i.os, std::nullopt);
    }

    void outsideItemsAndBrokenDocuments()
    {
        // A version directly under the channel creates no item. The result is an empty list, which
        // differs from the null result of a refused document.
        const auto empty = SparkleFeed::parse(feed("<sparkle:version>3</sparkle:version>"));
        QVERIFY(empty && empty->isEmpty());
        // The first 120 bytes end inside the closing tag of the channel's title, before the item
        // begins, so the document is cut off in mid-tag.
        QVERIFY(!SparkleFeed::parse(feed(item("1")).left(120)));
        // The html element is never closed, so this is refused, while the complete page below is
        // well-formed XML and merely holds no items.
        QVERIFY(!SparkleFeed::parse("<html><body>Login</body>"));
        const auto html = SparkleFeed::parse("<html><body><p>Portal</p></body></html>");
        QVERIFY(html && html->isEmpty());
        // An empty title element gives a title that is present but empty, not a missing one.
        const auto blank = SparkleFeed::parse(feed("<item><title></title></item>"));
        QCOMPARE(blank->first().title, QString(""));
    }

    void newest_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<bool>("appleSilicon");
        QTest::addColumn<QString>("expected"); // version of the chosen item, "" for none

        QTest::newRow("highest wins") << item("3") + item("5") + item("4") << true << "5";
        // 5 and 5.0 compare equal, so the later item must not take over. The expected text "5"
        // rather than "5.0" shows which of the two was kept.
        QTest::newRow("equal keeps first") << item("5", "<title>a</title>") + item("5.0", "<title>b</title>") << true
                                           << "5";
        QTest::newRow("beta skipped") << item("3") + item("9", "<sparkle:channel>beta</sparkle:channel>") << true
                                      << "3";
        // A channel named stable counts as no special channel, whatever its letter case.
        QTest::newRow("stable channel in capitals")
            << item("9", "<sparkle:channel>Stable</sparkle:channel>") << true << "9";
        // The requirement is matched without regard to case, so ARM64 rules out version 9 on the
        // Intel machine and the lower 3 is chosen.
        QTest::newRow("arm64 on Intel") << item("3") + item("9", "<sparkle:hardwareRequirements>ARM64"
                                                                 "</sparkle:hardwareRequirements>")
                                        << false << "3";
        QTest::newRow("arm64 on Apple") << item("3") + item("9", "<sparkle:hardwareRequirements>arm64"
                                                                 "</sparkle:hardwareRequirements>")
                                        << true << "9";
        QTest::newRow("minimum above") << item("3") + item("9", "<sparkle:minimumSystemVersion>15.0"
                                                                "</sparkle:minimumSystemVersion>")
                                       << true << "3";
        // The limit is inclusive: a minimum of 14.5 admits a Mac on 14.5.
        QTest::newRow("minimum equal") << item("9", "<sparkle:minimumSystemVersion>14.5"
                                                    "</sparkle:minimumSystemVersion>")
                                       << true << "9";
        // 14.5.0 equals 14.5 because a missing component counts as zero, and the maximum is
        // inclusive as well.
        QTest::newRow("maximum equal passes") << item("9", "<sparkle:maximumSystemVersion>14.5.0"
                                                           "</sparkle:maximumSystemVersion>")
                                              << true << "9";
        QTest::newRow("maximum below") << item("3") + item("9", "<sparkle:maximumSystemVersion>14.4"
                                                                "</sparkle:maximumSystemVersion>")
                                       << true << "3";
        // A limit that is no version number is dropped; the item is not.
        QTest::newRow("unreadable minimum is no limit")
            << item("9", "<sparkle:minimumSystemVersion>soon</sparkle:minimumSystemVersion>") << true << "9";
        QTest::newRow("windows item") << item("3")
                + "<item><sparkle:version>9</sparkle:version><enclosure url=\"https://x/a.exe\" "
                  "sparkle:os=\"windows\"/></item>"
                                      << true << "3";
        // Without an enclosure there is nothing to install, so version 9 loses to 3 unless it is
        // marked informational, as in the next row.
        QTest::newRow("no download") << item("3") + "<item><sparkle:version>9</sparkle:version></item>" << true
                                     << "3";
        QTest::newRow("informational without download")
            << item("3") + "<item><sparkle:version>9</sparkle:version><sparkle:informationalUpdate/></item>" << true
            << "9";
        // "beta" yields no comparable version. Such an item can be chosen when it stands first,
        // but it never displaces one that has a key, and the next row shows a keyed item
        // displacing it.
        QTest::newRow("keyless never replaces") << item("3") + item("beta") << true << "3";
        QTest::newRow("keyed replaces keyless") << item("beta") + item("2") << true << "2";
        QTest::newRow("none fits") << item("9", "<sparkle:channel>beta</sparkle:channel>") << true << "";
    }

    void newest()
    {
        QFETCH(QByteArray, items);
        QFETCH(bool, appleSilicon);
        QFETCH(QString, expected);
        const auto parsed = SparkleFeed::parse(feed(items));
        QVERIFY(parsed);
        const auto chosen = SparkleFeed::newest(*parsed, appleSilicon ? appleSonoma : intelSonoma);
        // No choice and a chosen item without a version both become an empty string here, so rows
        // expecting "" should use items that carry a version.
        QCOMPARE(chosen ? chosen->version.value_or(QString()) : QString(), expected);
    }

    void shortVersionIsTheKeyWithoutVersion()
    {
        // Neither item has a version, so the short version decides. 10.0 beats 2.0 as a number,
        // though it would sort lower as text.
        const auto parsed = SparkleFeed::parse(feed(
            "<item><sparkle:shortVersionString>2.0</sparkle:shortVersionString><enclosure url=\"https://x/a\"/></item>"
            "<item><sparkle:shortVersionString>10.0</sparkle:shortVersionString><enclosure url=\"https://x/b\"/></item>"));
        QCOMPARE(SparkleFeed::newest(*parsed, appleSonoma)->shortVersion, QStringLiteral("10.0"));
    }

    // The reader takes a long feed in pieces: a character split between two
    // pieces, and a feed in another encoding, read as in one piece; the
    // bounds refuse with their reason and keep nothing.
    void longFeedsAndBounds_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("title"); // of the last item; "" when refused
        QTest::addColumn<QString>("failure");
        // With pieces of 65,536 bytes, the three-byte euro sign starting at 65535 leaves one byte
        // in the first piece and two in the second. At 65536 it opens the second piece whole, and
        // at 131071 it is split between the second and third.
        for (const qsizetype at : {65535, 65536, 131071}) {
            QByteArray head = feed("").replace("</channel></rss>", "<item><description>");
            const QByteArray before = "</description><title>";
            // The filler is whatever remains after the frame and the closing markup, so head ends
            // up exactly "at" bytes long and the euro sign's first byte lands at that offset.
            head += QByteArray(at - head.size() - before.size(), 'n') + before;
            QTest::addRow("euro sign at %lld", qlonglong(at)) << head + "\xE2\x82\xAC</title></item></channel></rss>"
                                                             << "€" << "";
        }
        // F6 and DF are ö and ß in Latin-1 and would be invalid as UTF-8 here, so the row passes
        // only if the declared encoding is honoured. The literal is broken before the "e" because
        // a hex escape would otherwise take it in as another digit.
        QTest::newRow("Latin-1 declared")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel><item><title>Gr\xF6\xDF"
                          "e</title></item></channel></rss>")
            << "Größe" << "";
        // rss, channel, the <a>s, item, its fields.
        QTest::newRow("256 deep") << feed(QByteArray("<a>").repeated(252) + item("1", "<title>t</title>")
                                          + QByteArray("</a>").repeated(252))
                                  << "t" << "";
        // 2 for rss and channel, 253 for the a elements, 1 for the item and 1 for its fields make
        // 257, one past the accepted depth. The row above has 252 and lands on 256; it also shows
        // that an item nested inside unknown elements is still read.
        QTest::newRow("257 deep") << feed(QByteArray("<a>").repeated(253) + item("1") + QByteArray("</a>").repeated(253))
                                  << "" << "tiefer als";
        QTest::newRow("10,000 items") << feed(item("1", "<title>t</title>").repeated(10'000)) << "t" << "";
        QTest::newRow("10,001 items") << feed(item("1").repeated(10'001)) << "" << "mehr als";
        QTest::newRow("title of 16,384 characters")
            << feed(item("1", "<title>" + QByteArray(16'384, 't') + "</title>")) << QString(16'384, u't') << "";
        QTest::newRow("title of 16,385 characters")
            << feed(item("1", "<title>" + QByteArray(16'385, 't') + "</title>")) << "" << "Zeichen";
        // The length bound holds for attribute values too, not just for element text.
        QTest::newRow("signature of 16,385 characters")
            << feed("<item><enclosure url=\"https://x/a\" sparkle:edSignature=\"" + QByteArray(16'385, 's')
                    + "\"/></item>")
            << "" << "Zeichen";

        // Attributes of one element; what looks like one inside a comment,
        // a CDATA section or a quoted value is none.
        const auto attributes = [](int count, const QByteArray &value = {}) {
            QByteArray out;
            for (int i = 0; i < count; ++i)
                out += " a" + QByteArray::number(i) + "=\"" + value + "\"";
            return out;
        };
        QTest::newRow("64 attributes") << feed("<item><title>t</title><enclosure" + attributes(64) + "/></item>") << "t"
                                       << "";
        QTest::newRow("65 attributes") << feed("<item><title>t</title><enclosure" + attributes(65) + "/></item>") << ""
                                       << "Attributen";
        // The url makes this the 64th attribute, exactly at the bound. Counting each "=" or ending
        // the tag at the first ">" would give a wrong number, since both characters also occur
        // inside the quoted values.
        QTest::newRow("63 attributes whose values hold = and >")
            << feed("<item><title>t</title><enclosure url=\"https://x/a?b=c&amp;d=e\"" + attributes(63, "x=y>'z'")
                    + "/></item>")
            << "t" << "";
        // Each of the three sections holds 100 attribute-like strings, well over the 64 allowed
        // for a real element, so counting any of them would refuse the feed.
        QTest::newRow("attributes in a comment, a CDATA section and an instruction")
            << feed("<!-- <x" + attributes(100) + "> --><item><description><![CDATA[<x" + attributes(100)
                    + ">]]></description><?x" + attributes(100) + "?><title>t</title></item>")
            << "t" << "";
        // An XML declaration may stand only at the very start, so mid(21) removes the one from
        // feed() before the rest is joined on behind the document type.
        QTest::newRow("external document type")
            << "<?xml version=\"1.0\"?><!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\" "
               "\"http://my.netscape.com/publish/formats/rss-0.91.dtd\">"
                   + feed(item("1", "<title>t</title>")).mid(21)
            << "t" << "";
        QTest::newRow("declarations of its own, no entity")
            << "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ELEMENT rss ANY>]>" + feed(item("1", "<title>t</title>")).mid(21)
            << "" << "Deklarationen";
        // The entity is harmless and would expand to a single character, yet declaring it at all
        // is enough for refusal.
        QTest::newRow("one small entity")
            << "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY nbsp \"&#160;\">]>"
                   + feed(item("1", "<title>a&nbsp;b</title>")).mid(21)
            << "" << "Deklarationen";
        // UTF-16 with a byte-order mark; a character beyond the BMP whose
        // two halves fall into two pieces of 64 KiB.
        const auto wideFeed = [](int padding) {
            QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
            const QString text = QString::fromUtf8(feed("<item><description>" + QByteArray(padding, 'n')
                                                        + "</description><title>\xF0\x9F\x98\x80</title></item>"))
                                     .replace(QStringLiteral("<?xml version=\"1.0\"?>"),
                                              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"));
            return QByteArray(utf16(text));
        };
        // U+1F600 is D83D DE00 in UTF-16, stored little-endian as 3D D8 00 DE. With no padding,
        // this finds the byte offset of its first half.
        const qsizetype highHalf = wideFeed(0).indexOf(QByteArray("\x3d\xd8", 2));
        // Each filler character takes two bytes, hence the division. The first half then fills
        // bytes 65534 and 65535, and the second half starts the next piece at 65536.
        const QByteArray wide = wideFeed(int(65534 - highHalf) / 2);
        // Confirms the placement before the row is added. The explicit length of 4 is needed
        // because the pattern contains a zero byte, at which a plain string literal would end.
        QVERIFY(wide.mid(65534, 4) == QByteArray("\x3d\xd8\x00\xde", 4));
        QTest::newRow("UTF-16, a surrogate pair across pieces") << wide << QString::fromUtf8("\xF0\x9F\x98\x80") << "";
        QTest::newRow("declared encoding it cannot read")
            << QByteArray("<?xml version=\"1.0\" encoding=\"x-unknown-42\"?><rss><channel><item><title>t</title></item>"
                          "</channel></rss>")
            << "" << "Zeichenkodierung";

        // With an external document type (never fetched) a reference to an
        // entity nothing declares stays unresolved: refused, as without one.
        const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS "
                                    "0.91//EN\" \"http://my.netscape.com/publish/formats/rss-0.91.dtd\"";
        QTest::newRow("undeclared entity with an external document type")
            << external + ">" + feed(item("1", "<title>App&nbsp;2.0</title>")).mid(21) << "" << "kein lesbarer";
        // The description is not among the fields checked on an item, but an unresolved reference
        // in it still refuses the whole feed.
        QTest::newRow("undeclared entity in an ignored element")
            << external + ">" + feed(item("1", "<title>t</title><description>a&foo;b</description>")).mid(21) << ""
            << "kein lesbarer";
        QTest::newRow("undeclared entity without a document type")
            << feed(item("1", "<title>App&nbsp;2.0</title>")) << "" << "kein lesbarer";
        QTest::newRow("empty internal subset") << external + " []>" + feed(item("1", "<title>t</title>")).mid(21) << "t"
                                               << "";
        QTest::newRow("internal subset of white space")
            << external + " [\n  ]>" + feed(item("1", "<title>t</title>")).mid(21) << "t" << "";
        // Comments and instructions declare nothing, whatever they hold.
        QTest::newRow("internal subset of a comment and an instruction")
            << external + " [ <!-- <!ENTITY a \"]>\"> --> <?x <!ENTITY b \"c\">?> ]>"
                   + feed(item("1", "<title>t</title>")).mid(21)
            << "t" << "";
        QTest::newRow("internal subset of a comment and a declaration")
            << external + " [<!-- x --><!ELEMENT rss ANY>]>" + feed(item("1", "<title>t</title>")).mid(21) << ""
            << "Deklarationen";
        // A parameter entity reference could bring in declarations, so it is refused like one.
        QTest::newRow("internal subset of a parameter entity reference")
            << external + " [%x;]>" + feed(item("1", "<title>t</title>")).mid(21) << "" << "Deklarationen";
        // Sections of 3.9 MiB across many pieces go to the reader whole, and
        // the text around them is read as before.
        const QByteArray long39(3900 * 1024, 'c');
        // The second item follows the long section, and the test compares the last item's title.
        // Expecting "b" therefore proves that reading went on correctly after it.
        QTest::newRow("comment of 3.9 MiB")
            << feed(item("1", "<title>a</title>") + "<!--" + long39 + "-->" + item("2", "<title>b</title>")) << "b"
            << "";
        QTest::newRow("processing instruction of 3.9 MiB")
            << feed(item("1", "<title>a</title>") + "<?x " + long39 + "?>" + item("2", "<title>b</title>")) << "b"
            << "";
        QTest::newRow("CDATA section of 3.9 MiB")
            << feed(item("1", "<title>a</title><description><![CDATA[" + long39 + "]]></description>")
                    + item("2", "<title>b</title>"))
            << "b" << "";
        // 4608 KiB in one section is refused while the 3900 KiB above pass, so the bound on a
        // single section lies between the two.
        QTest::newRow("comment of 4.5 MiB") << feed("<!--" + QByteArray(4608 * 1024, 'c') + "-->" + item("2"))
                                            << "" << "Abschnitt";
        // A section whose "<!-" ends one piece, its "-" beginning the next.
        const auto split = [&](int padding) {
            return feed(item("1", "<title>a</title><description>" + QByteArray(padding, 'n') + "</description>") + "<!--"
                        + QByteArray(200'000, 'c') + "-->" + item("2", "<title>b</title>"));
        };
        // One filler byte moves the comment by one byte, so the unpadded offset gives the padding
        // needed to start "<!--" at 65533. Three of its characters then end the first piece, and
        // the last hyphen is byte 65536.
        const QByteArray splitComment = split(int(65536 - 3 - split(0).indexOf("<!--")));
        QVERIFY(splitComment.mid(65533, 4) == "<!--");
        QTest::newRow("comment begun across pieces") << splitComment << "b" << "";
        QByteArray sections;
        // The comments grow by one byte per round, so piece boundaries fall at varying places
        // within comments, instructions and items rather than at one repeated spot.
        for (int i = 0; i < 300; ++i)
            sections += "<!-- " + QByteArray(1000 + i, 'c') + " --><?x " + QByteArray(900, 'p') + "?>"
                + item(QByteArray::number(i), "<title>t" + QByteArray::number(i) + "</title>");
        QTest::newRow("many sections, some across pieces") << feed(sections) << "t299" << "";
    }
    void longFeedsAndBounds()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, title);
        QFETCH(QString, failure);
        QString said;
        const auto items = SparkleFeed::parse(xml, &said);
        // An empty failure column means the feed must be read and leave the message empty.
        // Otherwise it holds a fragment that the German message must contain after its fixed
        // opening.
        if (failure.isEmpty()) {
            QVERIFY2(items, qPrintable(said));
            QCOMPARE(items->last().title, title);
            QCOMPARE(said, QString());
        } else {
            QVERIFY(!items);
            QVERIFY2(said.startsWith(u"Der Update-Feed der App") && said.contains(failure), qPrintable(said));
        }
    }

    // Whatever encoding the declaration names, a feed Qt's XML reader reads
    // (by the name, through ICU where Qt has it) is read, with the same texts.
    void readsEveryEncodingTheXmlReaderReads_data() { EncodingRows::add("title"); }

    void readsEveryEncodingTheXmlReaderReads()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QString, title);
        QFETCH(int, padding);
        QFETCH(int, declarationPadding);
        QFETCH(QByteArray, bytes);
        const QString placeholder = QStringLiteral("@@");
        // Builds the whole document for a given amount of filler, so it can be made once to
        // measure and again with the final padding. The title stays a placeholder until encoding,
        // where its text or the row's raw bytes are supplied.
        const auto body = [&](int pad) {
            const QString doc = QStringLiteral("<?xml version=\"1.0\"%2encoding=\"%1\"?>\n")
                                    .arg(QString::fromLatin1(encoding), QString(declarationPadding + 1, u' '))
                + QString::fromUtf8(feed("<item><description>" + QByteArray(pad, 'n') + "</description><title>"
                                         + placeholder.toUtf8() + "</title><enclosure url=\"https://example.com/a.dmg\"/>"
                                         "</item>"))
                      .mid(21);
            return EncodingRows::encode(encoding, doc, placeholder, title, bytes);
        };
        const QByteArray first = QStringEncoder(encoding.constData())(title.left(1));
        // A negative padding asks for the title's first character to start at byte 65535, the last
        // one of the first piece. This relies on one filler character encoding to one byte; the
        // comparison below expects that character to take two, so it is split.
        if (padding < 0)
            padding = int(65535 - body(0).indexOf(first));
        const QByteArray xml = body(padding);
        QVERIFY(!xml.isEmpty());
        if (padding > 0)
            QCOMPARE(xml.mid(65535, 2), first);

        // What the bare reader makes of the same bytes: the item's title.
        QXmlStreamReader bare(xml);
        QString bareTitle;
        // The channel has a title before any item, and without this flag the bare reader would
        // pick that up as well.
        bool inItem = false;
        while (!bare.atEnd()) {
            bare.readNext();
            if (bare.isStartElement() && bare.name() == u"item")
                inItem = true;
            else if (inItem && bare.isStartElement() && bare.name() == u"title")
                bareTitle = bare.readElementText();
        }
        QString failure;
        const auto items = SparkleFeed::parse(xml, &failure);
        // Rows with raw bytes are those the bare reader itself rejects. The feed parser must then
        // refuse too, and the test stops because there are no texts left to compare.
        if (!bytes.isEmpty()) {
            QVERIFY(bare.hasError());
            QVERIFY2(!items, qPrintable(items ? items->value(0).title.value_or(QString()) : QString()));
            QVERIFY2(failure.startsWith(u"Der Update-Feed der App"), qPrintable(failure));
            return;
        }
        QVERIFY2(!bare.hasError(), qPrintable(bare.errorString()));
        QCOMPARE(bareTitle, title);
        QVERIFY2(items, qPrintable(failure));
        QCOMPARE(items->size(), 1);
        QCOMPARE(items->first().title, bareTitle);
    }

    void userAgent()
    {
        // With just a name set, the name stands in for the executable and 1.0 for the version.
        // Once both are given they take precedence, turning "Foo App/1.0" into "Foo/2.1".
        InstalledApp app;
        app.name = QStringLiteral("Foo App");
        QCOMPARE(SparkleFeed::userAgent(app), QStringLiteral("Foo App/1.0 Sparkle/2"));
        app.executableName = QStringLiteral("Foo");
        app.version = QStringLiteral("2.1");
        QCOMPARE(SparkleFeed::userAgent(app), QStringLiteral("Foo/2.1 Sparkle/2"));
    }
};

} // namespace

// The tests need no windows, so the main function made here creates a QCoreApplication. The moc
// include after it is required because a Q_OBJECT class defined in a .cpp file gets its
// meta-object code from there.
QTEST_GUILESS_MAIN(AppcastTest)
#include "tst_appcast.moc"
