/*
 * Measures how far reading one feed, store answer or cask catalogue raises the peak memory of a
 * process, and checks what the reader made of it. The same executable plays both parts: started
 * with --read and a row name, main runs readChild instead of the tests. There the name picks
 * either a body built whole by hostile or a Stream handed over in pieces, the peak is reset, the
 * matching parser runs, and one line with result, growth and failure goes to stdout. The peak is
 * reset through /proc, so the measurement needs Linux.
 */
#include "AppStoreLookup.h"
#include "BundleInspector.h"
#include "CaskIndexReader.h"
#include "SparkleFeed.h"
#include "UpdateNetwork.h"
#include "ProcStatus.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstring>
#include <vector>

// A feed body under the size cap must not cost the reader more than a small
// multiple of what a real feed needs: hostile bodies (deep nesting, millions
// of items, one endless value, millions of blank lines, references to one
// declared entity, one tag of many attributes) are refused or read
// within about 128 MB beyond what the process held before. Each body is
// built and read in a child, so that its peak memory is its own.

namespace {

constexpr qint64 boundBytes = 128 * UpdateNetwork::MiB;
// Just under the cap of the sessions the feeds are fetched on, and of the
// cask catalogue's download.
const qint64 nearCap = UpdateNetwork::Config{}.update.maxBytes - 4096;
const qint64 nearLargeCap = UpdateNetwork::Config{}.large.maxBytes - 4096;

// Resets the peak to what is held now, so that building the body leaves no mark.
void resetPeak()
{
    // Writing 5 to clear_refs sets the kernel's peak figure, VmHWM, back to the current resident
    // size. The byte reaches the kernel at the latest when f closes at the end of the function,
    // before the caller reads its base. If the file cannot be opened nothing is reset, and an
    // earlier peak counts as growth.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// `head`, then `unit` as often as fits before `tail` within `size` bytes, then `tail`.
QByteArray body(const QByteArray &head, const QByteArray &unit, const QByteArray &tail, qint64 size = nearCap)
{
    QByteArray out;
    out.reserve(size);
    out += head;
    const qint64 room = size - head.size() - tail.size();
    // The division drops the rest, so the body ends on a whole unit: a head of 12 bytes, a tail of
    // 4, a unit of 3 and a size of 101 leave room for 85 bytes, thus 28 units and a body of 100.
    // unit must not be empty, and a head and tail longer than size are still written whole.
    const qint64 count = room / unit.size();
    for (qint64 i = 0; i < count; ++i)
        out += unit;
    out += tail;
    return out;
}

const QByteArray rssHead = "<?xml version=\"1.0\"?><rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/"
                           "sparkle\"><channel><title>Feed</title>";
const QByteArray rssTail = "</channel></rss>";

// A feed whose document type declares one entity of 4,000 characters.
const QByteArray entityHead = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY e \"" + QByteArray(4000, 'e')
    + "\">]><rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><title>Feed</title>";

// One closed tag of `size` bytes of distinct attributes.
QByteArray distinctAttributes(qint64 size)
{
    // The running number keeps the names apart (a0, a1, a2), since XML forbids repeating an
    // attribute in one tag. size measures the tag without rssHead and rssTail, and the loop stops
    // at the first attribute that reaches it, so the tag may run a few bytes over; the 64 spare
    // bytes take that up.
    QByteArray tag = "<item><enclosure";
    tag.reserve(size + 64);
    for (qint64 i = 0; tag.size() < size; ++i)
        tag += " a" + QByteArray::number(i) + "=\"\"";
    return rssHead + tag + "/></item>" + rssTail;
}

QByteArray nested(int depth)
{
    QByteArray out = rssHead;
    // Seven bytes a level, three to open and four to close: 2,000,000 levels make 14 MB. Every
    // element is closed, so this body is well formed, unlike the unclosed ones.
    out.reserve(qsizetype(depth) * 7 + 200);
    for (int i = 0; i < depth; ++i)
        out += "<a>";
    for (int i = 0; i < depth; ++i)
        out += "</a>";
    return out + rssTail;
}

// A real feed's shape: `count` items with release notes of `notes` bytes each.
QByteArray realAppcast(int count, int notes)
{
    // With 500 items and 20,000 bytes of notes each the body passes 10 MB, nearly all of it notes,
    // and the row still expects all 500 items.
    QByteArray out = rssHead;
    const QByteArray text(notes, 'n');
    for (int i = 0; i < count; ++i)
        out += "<item><title>Version 1." + QByteArray::number(i) + "</title><description><![CDATA[<p>" + text
            + "</p>]]></description><pubDate>Mon, 01 Jan 2024 10:00:00 +0000</pubDate>"
              "<sparkle:version>"
            + QByteArray::number(1000 + i)
            + "</sparkle:version><sparkle:minimumSystemVersion>11.0</sparkle:minimumSystemVersion>"
              "<enclosure url=\"https://example.com/downloads/App-1."
            + QByteArray::number(i)
            + ".zip\" length=\"48213977\" type=\"application/octet-stream\" sparkle:edSignature=\"AAAABBBBCCCCDDDDEE"
              "EEFFFFGGGGHHHHIIIIJJJJKKKKLLLLMMMMNNNNOOOOPPPPQQQQRRRRSSSSTTTTUUUUVVVV==\"/></item>";
    return out + rssTail;
}

QByteArray releaseFeed(const QByteArray &notes)
{
    return "version: 4.2.0\nfiles:\n  - url: App-4.2.0-arm64-mac.zip\n    sha512: abc\n    size: 1234\n"
           "  - url: App-4.2.0-arm64.dmg\n    sha512: abc\n    size: 1234\npath: App-4.2.0-arm64-mac.zip\n"
           "releaseNotes: "
        + notes + "\nreleaseDate: '2024-01-01T10:00:00.000Z'\n";
}

// A body too large to hold beside the reader, handed over in pieces as the
// download hands them: `head`, `unit` as often as fits in `size`, `tail`.
struct Stream
{
    QByteArray head, unit, tail;
    qint64 size = nearLargeCap;

    template<typename Piece>
    bool each(Piece piece) const
    {
        constexpr qint64 pieceSize = 1024 * 1024;
        // A piece holds whole units, at least one even if a unit is larger than 1 MiB: a unit of
        // one byte gives 1,048,576 copies a piece, one of 400,000 bytes gives 2. unit must not be
        // empty, as both counts divide by its length.
        const qint64 perPiece = std::max<qint64>(1, pieceSize / unit.size());
        qint64 left = (size - head.size() - tail.size()) / unit.size();
        QByteArray run;
        for (qint64 i = 0; i < perPiece; ++i)
            run += unit;
        if (!piece(head))
            return false;
        for (; left >= perPiece; left -= perPiece)
            if (!piece(run))
                return false;
        // The remaining units, fewer than perPiece, are cut from the front of run on a unit
        // boundary. With none left, an empty piece is passed before the tail.
        return piece(run.left(left * unit.size())) && piece(tail);
    }
};

QByteArray caskEntry(const QByteArray &token, const QByteArray &app, int padding = 0)
{
    return "{\"token\":\"" + token + "\",\"version\":\"1.0\",\"desc\":\"" + QByteArray(padding, 'd')
        + "\",\"artifacts\":[{\"app\":[\"" + app + "\"]},{\"zap\":[{\"trash\":[\"~/Library/Caches/x\"]}]}]}";
}

std::optional<Stream> catalogue(const QString &name)
{
    if (name == u"cask index: one entry up to the cap")
        return Stream{"[{\"token\":\"e\",\"desc\":\"", "d", "\"}]"};
    if (name == u"cask index: one long number")
        return Stream{"[{\"token\":\"e\",\"n\":1", "0", "}]"};
    if (name == u"cask index: entries of one app up to the cap")
        return Stream{"[", caskEntry("e", "Example.app") + ",", caskEntry("e", "Example.app") + "]"};
    if (name == u"cask index: a real catalogue") {
        // 7,000 casks of a few kilobytes, three of them for the wanted app.
        QByteArray others;
        // The unit is a block of 100 casks, about 410,000 bytes. The size of 70 blocks plus 20,000
        // leaves room for head and tail, about 4,500 bytes together, but not for a 71st block, so
        // exactly 70 are sent. The wanted entries stand at both ends, and the expected 3 is
        // reached only if the reader gets through to the last one.
        for (int i = 0; i < 100; ++i)
            others += caskEntry("other" + QByteArray::number(i), "Other" + QByteArray::number(i) + ".app", 4000) + ",";
        return Stream{"[" + caskEntry("example", "Example.app", 4000) + "," + caskEntry("example@beta", "Example.app") + ",",
                      others, caskEntry("example@esr", "Example.app") + "]", 70 * (others.size()) + 20'000};
    }
    return std::nullopt;
}

QByteArray appStoreResult(int i, const QByteArray &notes = "Fehler behoben.")
{
    return "{\"kind\":\"mac-software\",\"bundleId\":\"com.example.app" + QByteArray::number(i)
        + "\",\"version\":\"2." + QByteArray::number(i) + "\",\"trackId\":" + QByteArray::number(100000 + i)
        + ",\"minimumOsVersion\":\"12.0\",\"releaseNotes\":\"" + notes + "\",\"description\":\""
        + QByteArray(4000, 'x') + "\",\"screenshotUrls\":[\"https://example.com/1.png\",\"https://example.com/2.png\"]}";
}

// Bodies built without a size of their own fill up to nearCap. An unknown name yields an empty
// array, which readChild turns into exit code 2.
QByteArray hostile(const QString &name)
{
    if (name == u"app store answer: empty objects up to the cap")
        return body("{\"results\":[", "{},", "{}]}");
    // With maxAnswer as the size, the answer does not exceed that limit. The long release note
    // below is built to the same size and accepted, so length alone does not explain why the two
    // bodies of many small values are refused.
    if (name == u"app store answer: empty objects in 8 MB")
        return body("{\"results\":[", "{},", "{}]}", AppStoreLookup::maxAnswer);
    if (name == u"app store answer: numbers in 8 MB")
        return body("{\"results\":[{\"n\":[", "1,", "1]}]}", AppStoreLookup::maxAnswer);
    // The unit is one letter in UTF-8, two bytes long; body repeats whole units, so no character
    // is cut in half.
    if (name == u"app store answer: one long release note")
        return body("{\"results\":[{\"kind\":\"mac-software\",\"bundleId\":\"com.example.app\",\"version\":\"2.0\","
                    "\"releaseNotes\":\"",
                    "\xC3\xA4", "\"}]}", AppStoreLookup::maxAnswer);
    if (name == u"app store answer: 50 real results") {
        QByteArray out = "{\"resultCount\":50,\"results\":[";
        for (int i = 0; i < 50; ++i)
            out += (i ? "," : "") + appStoreResult(i);
        return out + "]}";
    }
    // With an empty tail nothing closes the elements: each nests in the one before, and the body
    // ends inside the innermost.
    if (name == u"appcast: unclosed elements")
        return body(rssHead, "<a>", {});
    if (name == u"appcast: unclosed items")
        return body(rssHead, "<item>", {});
    if (name == u"appcast: nested 2 million deep")
        return nested(2'000'000);
    if (name == u"appcast: items up to the cap")
        return body(rssHead, "<item><enclosure url=\"https://example.com/a.dmg\"/></item>", rssTail);
    if (name == u"appcast: one huge title")
        return body(rssHead + "<item><title>", "x", "</title></item>" + rssTail);
    // Meets another limit than the huge title above: this row expects a message with "Zeichen",
    // the huge one a message with "Abschnitt".
    if (name == u"appcast: title of 100,000 characters")
        return rssHead + "<item><title>" + QByteArray(100'000, 't') + "</title></item>" + rssTail;
    if (name == u"appcast: huge release notes")
        return body(rssHead + "<item><description>", "n", "</description></item>" + rssTail);
    if (name == u"appcast: huge CDATA release notes")
        return body(rssHead + "<item><description><![CDATA[", "<p>n</p>", "]]></description></item>" + rssTail);
    if (name == u"appcast: one tag of attributes")
        return body(rssHead + "<item><enclosure", " a=\"b\"", "/></item>" + rssTail);
    if (name == u"appcast: a comment of 3.9 MiB")
        return rssHead + "<!--" + QByteArray(3900 * 1024, 'c') + "--><item><title>t</title></item>" + rssTail;
    if (name == u"appcast: an instruction of 3.9 MiB")
        return rssHead + "<?x " + QByteArray(3900 * 1024, 'p') + "?><item><title>t</title></item>" + rssTail;
    if (name == u"appcast: release notes of 2 MB")
        return rssHead + "<item><description>" + QByteArray(2'000'000, 'n') + "</description></item>" + rssTail;
    if (name == u"appcast: long titles up to the cap")
        return body(rssHead, "<item><title>" + QByteArray(16'000, 't') + "</title></item>", rssTail);
    if (name == u"appcast: entity declarations")
        return body("<?xml version=\"1.0\"?><!DOCTYPE rss [", "<!ENTITY e \"x\">", "]><rss/>");
    // Each reference takes 3 bytes and stands for 4,000 characters. About 331,900 of them fit into
    // 1,000,000 bytes, over 1.3 billion characters if expanded, so the refusal has to come before
    // the expansion.
    if (name == u"appcast: entity references in a title")
        return body(entityHead + "<item><title>", "&e;", "</title></item>" + rssTail, 1'000'000);
    if (name == u"appcast: entity references in a description")
        return body(entityHead + "<item><description>", "&e;", "</description></item>" + rssTail, 1'000'000);
    if (name == u"appcast: entity references in an enclosure url")
        return body(entityHead + "<item><enclosure url=\"", "&e;", "\"/></item>" + rssTail, 1'000'000);
    if (name == u"appcast: one tag of 2 MB of distinct attributes")
        return distinctAttributes(2'000'000);
    if (name == u"appcast: 500 real items")
        return realAppcast(500, 20'000);
    if (name == u"release feed: blank lines")
        return body("version: 1.0\n", "\n", {});
    if (name == u"release feed: file names up to the cap")
        return body("version: 1.0\nfiles:\n", "  - url: a.dmg\n", {});
    if (name == u"release feed: keys up to the cap")
        return body("version: 1.0\n", "k: v\nl: w\n", {});
    if (name == u"release feed: one huge version")
        return body("version: ", "1", "\n");
    if (name == u"release feed: real with long notes")
        return releaseFeed("'" + QByteArray(200'000, 'n') + "'");
    return {};
}

// Child: builds the body, reads it, prints what came of it and how much the
// peak grew while reading.
int readChild(const QString &name)
{
    const auto stream = catalogue(name);
    const QByteArray bytes = stream ? QByteArray() : hostile(name);
    if (bytes.isEmpty() && !stream)
        return 2;
    const MacFacts mac{true, *VersionNumber::parse(QStringLiteral("14.5")), QStringLiteral("sonoma")};
    // Qt's one-time set-up before the first figure.
    (void)SparkleFeed::parse(realAppcast(2, 10));
    (void)BundleInspector::electronRelease(releaseFeed("x"), QUrl(QStringLiteral("https://example.com/f.yml")), mac);
    // The body is built and both feed parsers have run once before this point, so neither counts.
    // base is read while bytes is still held, which leaves the reader's growth in the difference;
    // for a Stream the piece buffer of up to about 1 MiB is made later and does count.
    resetPeak();
    const qint64 base = statusKb("VmRSS:");
    QString result, failure;
    if (stream) {
        // Kept as the index keeps them: every entry handed on stays.
        std::vector<QJsonObject> kept;
        CaskIndexReader reader(QSet<QString>{QStringLiteral("example.app")},
                               [&](const QJsonObject &o) { kept.push_back(o); });
        // finish is called only if every piece was taken; a false from either gives "refused",
        // with the reason taken from error.
        const bool read = stream->each([&](const QByteArray &piece) { return reader.add(piece); }) && reader.finish();
        result = read ? QStringLiteral("entries:%1").arg(kept.size()) : QStringLiteral("refused");
        failure = reader.error();
    } else if (name.startsWith(u"app store")) {
        // No reason is asked for here, so failure stays empty, and the store rows expect "" even
        // where the answer is refused.
        const auto entries = AppStoreLookup::entriesFrom(bytes);
        result = entries ? QStringLiteral("entries:%1").arg(entries->size()) : QStringLiteral("refused");
    } else if (name.startsWith(u"appcast")) {
        const auto items = SparkleFeed::parse(bytes, &failure);
        result = items ? QStringLiteral("items:%1").arg(items->size()) : QStringLiteral("refused");
    } else {
        const auto release = BundleInspector::electronRelease(bytes, QUrl(QStringLiteral("https://example.com/f.yml")),
                                                             mac, &failure);
        result = release ? QStringLiteral("version:%1").arg(release->version.left(20)) : QStringLiteral("refused");
    }
    // VmHWM is a high-water mark, so memory the parser has already given back still counts.
    const qint64 peak = statusKb("VmHWM:");
    std::printf("result=%s grew_kb=%lld failure=%s\n", qPrintable(result), peak - base, failure.toUtf8().constData());
    return 0;
}

} // namespace

class TestFeedMemory : public QObject
{
    Q_OBJECT

private slots:
    // The row name is also the child's argument and the key in catalogue and hostile, and its
    // beginning picks the parser. Renaming a row means renaming it there too, or the child builds
    // nothing and exits with 2. The failure words are parts of the readers' own messages, so
    // rewording a message can break its row.
    void hostileBodiesStayBounded_data()
    {
        QTest::addColumn<QString>("result"); // "refused", "items:<n>", "version:<v>", "entries:<n>"
        QTest::addColumn<QString>("failure"); // words of the reason, "" for none
        QTest::newRow("appcast: unclosed elements") << "refused" << "verschachtelt";
        QTest::newRow("appcast: unclosed items") << "refused" << "verschachtelt";
        QTest::newRow("appcast: nested 2 million deep") << "refused" << "verschachtelt";
        QTest::newRow("appcast: items up to the cap") << "refused" << "Einträge";
        QTest::newRow("appcast: one huge title") << "refused" << "Abschnitt";
        QTest::newRow("appcast: title of 100,000 characters") << "refused" << "Zeichen";
        QTest::newRow("appcast: huge release notes") << "refused" << "Abschnitt";
        QTest::newRow("appcast: huge CDATA release notes") << "refused" << "Abschnitt";
        QTest::newRow("appcast: one tag of attributes") << "refused" << "Attributen";
        QTest::newRow("appcast: one tag of 2 MB of distinct attributes") << "refused" << "Attributen";
        QTest::newRow("appcast: release notes of 2 MB") << "items:1" << "";
        QTest::newRow("appcast: a comment of 3.9 MiB") << "items:1" << "";
        QTest::newRow("appcast: an instruction of 3.9 MiB") << "items:1" << "";
        QTest::newRow("appcast: long titles up to the cap") << "refused" << "Angaben";
        QTest::newRow("appcast: entity declarations") << "refused" << "Deklarationen";
        QTest::newRow("appcast: entity references in a title") << "refused" << "Deklarationen";
        QTest::newRow("appcast: entity references in a description") << "refused" << "Deklarationen";
        QTest::newRow("appcast: entity references in an enclosure url") << "refused" << "Deklarationen";
        QTest::newRow("appcast: 500 real items") << "items:500" << "";
        QTest::newRow("release feed: blank lines") << "version:1.0" << "";
        QTest::newRow("release feed: file names up to the cap") << "refused" << "Einträge";
        QTest::newRow("release feed: keys up to the cap") << "version:1.0" << "";
        QTest::newRow("release feed: one huge version") << "refused" << "Zeichen";
        QTest::newRow("release feed: real with long notes") << "version:4.2.0" << "";
        QTest::newRow("app store answer: empty objects up to the cap") << "refused" << "";
        QTest::newRow("app store answer: empty objects in 8 MB") << "refused" << "";
        QTest::newRow("app store answer: numbers in 8 MB") << "refused" << "";
        QTest::newRow("app store answer: one long release note") << "entries:1" << "";
        QTest::newRow("app store answer: 50 real results") << "entries:50" << "";
        QTest::newRow("cask index: one entry up to the cap") << "refused" << "larger than";
        QTest::newRow("cask index: one long number") << "refused" << "larger than";
        QTest::newRow("cask index: entries of one app up to the cap") << "refused" << "too many";
        QTest::newRow("cask index: a real catalogue") << "entries:3" << "";
    }
    void hostileBodiesStayBounded()
    {
        QFETCH(QString, result);
        QFETCH(QString, failure);
        const ChildReading r = ChildReading::of(QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY2(r.ok, qPrintable(r.output));
        // Printed in millions of bytes while the bound is in MiB, so a printed 134 can still pass.
        qInfo("peak grew by %lld MB", r.grewBytes / 1'000'000);
        QVERIFY2(r.grewBytes < boundBytes, qPrintable(r.output));
        QCOMPARE(r.result, result);
        // An empty expectation is compared whole: contains is true of any text when asked for an
        // empty string, and would let an unexpected reason through.
        if (failure.isEmpty())
            QCOMPARE(r.failure, QString());
        else
            QVERIFY2(r.failure.contains(failure), qPrintable(r.failure));
    }
};

int main(int argc, char **argv)
{
    // Handled before QtTest sees the arguments, as --read is no option of its own. Anything but
    // exactly --read and one name runs the tests.
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0) {
        QCoreApplication app(argc, argv);
        return readChild(QString::fromUtf8(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestFeedMemory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_feedmemory.moc"
