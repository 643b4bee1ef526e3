/*
 * Holds two ways of reading a cask catalogue to the behaviour of QJsonDocument:
 * HomebrewIndex::parse on the whole text, and CaskIndexReader fed in pieces. wholeDocument builds
 * the reference table, streamed collects what the reader hands out entry by entry, and describe
 * turns a table into text so that the results can be compared. Hand-written rows cover the known
 * edge cases, then random damage looks for differences in what is accepted. An unreadable
 * catalogue gives no table, which is kept apart from a readable one without matches.
 */
#include "CaskIndexReader.h"
#include "HomebrewIndex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Nothing is escaped, so a test can pass JSON escapes or broken text in app and extra. The object
// with target beside the name has to be skipped, as only strings in the app list are names.
QByteArray caskEntry(const QByteArray &token, const QByteArray &app, const QByteArray &extra = {})
{
    return "{\"token\":\"" + token + "\",\"version\":\"1.0\",\"desc\":\"x\",\"artifacts\":[{\"uninstall\":[]},{\"app\":[\"" + app
        + "\",{\"target\":\"t.app\"}]}]" + extra + "}";
}

QByteArray catalogue(const QList<QByteArray> &entries)
{
    return "[" + entries.join(",\n") + "]";
}

// "key=token,token;key=token" of a table, keys sorted, or "none".
QString describe(const std::optional<HomebrewIndex::Table> &table)
{
    if (!table)
        return QStringLiteral("none");
    QStringList keys = table->keys();
    keys.sort();
    QStringList parts;
    for (const QString &key : keys) {
        QStringList tokens;
        for (const HomebrewIndex::Cask &c : table->value(key))
            tokens << c.token;
        parts << key + u'=' + tokens.join(u',');
    }
    return parts.join(u';');
}

// The table as QJsonDocument reads the whole catalogue: the reference the
// streamed reading must equal.
std::optional<HomebrewIndex::Table> wholeDocument(const QByteArray &bytes, const std::optional<QSet<QString>> &wanted)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // A parse error leaves a null document, which is no array either, so damage and a wrong top
    // level both end here.
    if (!doc.isArray())
        return std::nullopt;
    HomebrewIndex::Table table;
    for (const QJsonValue &entry : doc.array()) {
        // One entry that isn't an object refuses the whole catalogue, while an object without a
        // usable token or version is merely skipped.
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject o = entry.toObject();
        if (!o.value(u"token").isString() || !o.value(u"version").isString() || o.value(u"version").toString() == u"latest")
            continue;
        // toArray and toObject give empty values for other types, so artifacts of an unexpected
        // shape drop out without a check of their own.
        for (const QJsonValue &artifact : o.value(u"artifacts").toArray())
            for (const QJsonValue &app : artifact.toObject().value(u"app").toArray())
                if (app.isString() && (!wanted || wanted->contains(app.toString().toLower()))) {
                    HomebrewIndex::Cask cask;
                    cask.token = o.value(u"token").toString();
                    // Keys are lower case, so Gamma.app and GAMMA.APP collect under gamma.app in
                    // catalogue order.
                    table[app.toString().toLower()].append(cask);
                }
    }
    return table;
}

// The reader fed in pieces of `size` bytes.
std::optional<HomebrewIndex::Table> streamed(const QByteArray &bytes, const std::optional<QSet<QString>> &wanted,
                                             qsizetype size)
{
    HomebrewIndex::Table table;
    // The reader passes on one entry at a time. It is wrapped in an array again so that the same
    // parse turns it into table rows, and += appends them behind casks already filed under that
    // key.
    CaskIndexReader reader(wanted, [&](const QJsonObject &o) {
        const auto one = HomebrewIndex::parse(QJsonDocument(QJsonArray{o}).toJson(QJsonDocument::Compact), wanted);
        for (auto it = one->begin(); it != one->end(); ++it)
            table[it.key()] += it.value();
    });
    bool ok = true;
    // Stops at the first refused piece. The last piece may be shorter: 10 bytes in pieces of 4 are
    // fed as 4, 4 and 2.
    for (qsizetype at = 0; at < bytes.size() && ok; at += size)
        ok = reader.add(QByteArrayView(bytes).sliced(at, std::min(size, bytes.size() - at)));
    // finish catches input that merely ends too early, which add can't know. On refusal the rows
    // gathered so far are dropped, so no partial table gets out.
    if (!ok || !reader.finish()) {
        if (reader.error().isEmpty())
            qWarning("refused without a reason");
        return std::nullopt;
    }
    return table;
}

} // namespace

class CaskIndexTest : public QObject
{
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("wanted"); // empty: every entry
        QTest::addColumn<QString>("expected");
        // The wanted names are lower case because the lookup lowers the name from the catalogue,
        // not the wish.
        const QStringList ours = {"alpha.app", "gamma.app", "über café.app"};
        const QByteArray three = catalogue({caskEntry("alpha", "Alpha.app"), caskEntry("beta", "Beta.app"),
                                            caskEntry("gamma", "Gamma.app"), caskEntry("gamma@lts", "GAMMA.APP")});
        QTest::newRow("kept by app name") << three << ours << "alpha.app=alpha;gamma.app=gamma,gamma@lts";
        // An empty list is turned into no filter at all by reading, which is why beta appears
        // here.
        QTest::newRow("all without a wish") << three << QStringList() << "alpha.app=alpha;beta.app=beta;gamma.app=gamma,gamma@lts";
        QTest::newRow("unicode name") << catalogue({caskEntry("cafe", "Über Café.app")}) << ours << "über café.app=cafe";
        QTest::newRow("escaped unicode name") << catalogue({caskEntry("cafe", "\\u00dcber Caf\\u00e9.app")}) << ours
                                              << "über café.app=cafe";
        QTest::newRow("escaped key") << catalogue({"{\"token\":\"a\",\"version\":\"1\",\"\\u0061rtifacts\":[{\"app\":[\"Alpha.app\"]}]}"})
                                     << ours << "alpha.app=a";
        // The name stands at the top level, in a bare list and under zap. An app list counts only
        // directly inside an object of artifacts, so none of the three matches.
        QTest::newRow("app outside artifacts") << catalogue({"{\"token\":\"a\",\"version\":\"1\",\"app\":[\"Alpha.app\"],"
                                                             "\"artifacts\":[[\"Alpha.app\"],{\"zap\":{\"app\":[\"Alpha.app\"]}}]}"})
                                               << ours << "";
        QTest::newRow("latest and unversioned skipped")
            << catalogue({caskEntry("alpha", "Alpha.app").replace("1.0", "latest"), "{\"token\":\"g\",\"artifacts\":[{\"app\":[\"Gamma.app\"]}]}"})
            << ours << "";
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF " + three << ours << "alpha.app=alpha;gamma.app=gamma,gamma@lts";
        QTest::newRow("empty") << QByteArray("[ ]\n") << ours << "";
        // The description of three million bytes must not cost the entry its match, and an app
        // name of 200,000 letters is simply not wanted.
        QTest::newRow("oversized strings")
            << catalogue({caskEntry("big", "Alpha.app", ",\"desc\":\"" + QByteArray(3'000'000, 'd') + "\""),
                          caskEntry("long", QByteArray(200'000, 'g') + ".app")})
            << ours << "alpha.app=big";
        // Strict JSON forbids 1. and .5, yet QJsonDocument takes them, so the reader has to take
        // them too. The long integer is beyond 64 signed bits.
        QTest::newRow("numbers and literals")
            << catalogue({caskEntry("alpha", "Alpha.app", ",\"n\":[-0,1.5e3,1.,.5,12345678901234567890],\"b\":[true,false,null]")})
            << ours << "alpha.app=alpha";
        QTest::newRow("malformed: trailing comma") << catalogue({caskEntry("alpha", "Alpha.app", ",")}) << ours << "none";
        // 1e400 is well formed but exceeds the range of a double.
        QTest::newRow("malformed: bad number") << catalogue({caskEntry("alpha", "Alpha.app", ",\"n\":1e400")}) << ours << "none";
        QTest::newRow("malformed: bad literal") << catalogue({caskEntry("alpha", "Alpha.app", ",\"n\":nul")}) << ours << "none";
        QTest::newRow("malformed: bad escape") << catalogue({caskEntry("alpha", "Alpha.app", ",\"n\":\"\\u12G4\"")}) << ours << "none";
        // These three bytes would encode the surrogate U+D800, which UTF-8 doesn't allow.
        QTest::newRow("malformed: bad UTF-8") << catalogue({caskEntry("alpha", "Alpha.app", ",\"n\":\"\xED\xA0\x80\"")}) << ours << "none";
        // Entries nobody asked for are still checked: the damage in the second one costs the good
        // first one as well.
        QTest::newRow("malformed: in an unwanted entry") << catalogue({caskEntry("alpha", "Alpha.app"), "{\"x\":[}"}) << ours << "none";
        QTest::newRow("truncated") << three.left(three.size() / 2) << ours << "none";
        // Just the closing bracket is missing. By then the reader has seen both entries' worth of
        // data and more, so the refusal has to come from finish.
        QTest::newRow("truncated after the last entry") << three.chopped(1) << ours << "none";
        QTest::newRow("garbage after") << three + "x" << ours << "none";
        QTest::newRow("non-object entry") << catalogue({caskEntry("alpha", "Alpha.app"), "3"}) << ours << "none";
        QTest::newRow("object, not array") << caskEntry("alpha", "Alpha.app") << ours << "none";
        QTest::newRow("portal page") << QByteArray("<html>Anmelden</html>") << ours << "none";
        QTest::newRow("nothing") << QByteArray() << ours << "none";
        // The catalogue's array and the entry's object are two levels, and 1,022 arrays bring it
        // to 1,024. The next row reaches 1,025 and is refused.
        QTest::newRow("deepest nesting QJsonDocument takes")
            << catalogue({caskEntry("alpha", "Alpha.app", ",\"d\":" + QByteArray(1022, '[') + QByteArray(1022, ']'))}) << ours
            << "alpha.app=alpha";
        QTest::newRow("one level deeper")
            << catalogue({caskEntry("alpha", "Alpha.app", ",\"d\":" + QByteArray(1023, '[') + QByteArray(1023, ']'))}) << ours
            << "none";
    }
    void reading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, wanted);
        QFETCH(QString, expected);
        const std::optional<QSet<QString>> filter =
            wanted.isEmpty() ? std::nullopt : std::optional(QSet<QString>(wanted.begin(), wanted.end()));
        // As the whole document reads, in one piece or cut anywhere.
        QCOMPARE(describe(wholeDocument(bytes, filter)), expected);
        QCOMPARE(describe(HomebrewIndex::parse(bytes, filter)), expected);
        // Pieces of one byte cut through every escape, number and multi-byte character; 4096 holds
        // many rows in a single piece.
        for (const qsizetype size : {1, 2, 7, 4096})
            QCOMPARE(describe(streamed(bytes, filter, size)), expected);
    }

    // Damaged catalogues are refused exactly when QJsonDocument refuses them,
    // and give the same table when it does not.
    void damagedAsQJsonDocument()
    {
        const QByteArray base = catalogue({caskEntry("alpha", "Alpha.app", ",\"n\":[1.5,-2,true,null,\"\\u00e9\\n\"]"),
                                           caskEntry("beta", "Beta.app"), caskEntry("cafe", "Über Café.app")});
        const QSet<QString> wanted = {"alpha.app", "über café.app"};
        static const char alphabet[] = "[]{}\",:\\ .-+0e1tfnu\xC3\xA9\xED\xF4\x80";
        // The fixed seed repeats the same 3,000 damaged catalogues on each run, so a failure can
        // be reproduced.
        QRandomGenerator rng(21);
        int refused = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = base;
            // One to three edits, each a replacement, a removal or an insertion. The base is far
            // longer than three bytes, so a position to edit is always left.
            for (int edit = 0, edits = 1 + int(rng.bounded(3)); edit < edits; ++edit) {
                const qsizetype at = rng.bounded(int(bytes.size()));
                // sizeof counts the terminating zero, and the subtraction keeps it out of the
                // draw.
                const char c = alphabet[rng.bounded(int(sizeof alphabet - 1))];
                switch (rng.bounded(3)) {
                case 0: bytes[at] = c; break;
                case 1: bytes.remove(at, 1); break;
                default: bytes.insert(at, c); break;
                }
            }
            const QString expected = describe(wholeDocument(bytes, wanted));
            refused += expected == u"none";
            QCOMPARE(describe(HomebrewIndex::parse(bytes, wanted)), expected);
            QCOMPARE(describe(streamed(bytes, wanted, 1 + rng.bounded(64))), expected);
        }
        // Both kinds were seen.
        QVERIFY(refused > 100 && refused < 2900);
    }
};

QTEST_GUILESS_MAIN(CaskIndexTest)
#include "tst_caskindex.moc"
