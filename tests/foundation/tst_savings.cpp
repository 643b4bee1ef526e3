/*
 * Checks how SavingsCenter records freed bytes, turns them into totals and milestones, and keeps
 * them in a JSON file. Tests that need existing history build a Store, write its encoded text to a
 * temporary folder and only then construct a center, because the file is read during construction.
 * Actions on the center are then compared with its in-memory store and, where saving matters, with
 * the bytes decoded from disk. A manual clock and an explicit time zone are passed in, so dates,
 * month limits and file names do not depend on the machine.
 */
#include "Clock.h"
#include "MacTree.h"
#include "Paths.h"
#include "SavingsCenter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

namespace {

using Source = SavingsCenter::Source;
using Entry = SavingsCenter::Entry;
using Store = SavingsCenter::Store;

namespace {

// Passed to the centers so that month boundaries fall at UTC midnight wherever the tests run; one
// test swaps in Berlin to show the difference.
const QTimeZone kUtc = QTimeZone::utc();

// The time defaults to noon, not midnight, so a date given alone encodes as 12:00:00Z, as the
// empty-store check in goldenFileText expects.
QDateTime utcSavings(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

// An unopenable file and an empty one both give an empty array, so a test that must prove nothing
// was saved asks QFile::exists instead.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY leaves only this helper when it fails, so the calling test would run on with the failure
// already recorded. The QFile closes at the end of the scope, which flushes the bytes before a
// center reads them.
void writeAll(const QString &file, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The id is random on each call, so expected entries have to be taken from the store that was
// written, not built a second time.
Entry entry(const QDateTime &date, Source source, qint64 bytes, const QString &title = QStringLiteral("Bereinigung"))
{
    return Entry{QUuid::createUuid(), date, source, bytes, title};
}

} // namespace

// Qt Test runs the private slots as test cases, and a slot ending in _data supplies the rows for
// the slot it is named after. QCOMPARE and QVERIFY return from the slot on failure, so later lines
// may rely on earlier checks, such as dereferencing an optional.
class TestSavings : public QObject
{
    Q_OBJECT

private slots:
    void goldenFileText()
    {
        Store store;
        store.since = utcSavings(2025, 11, 3, 8, 15, 0);
        // Inserted before Alpha although it sorts after it: the expected text lists Alpha first,
        // so the output follows key order and not insertion order. The quotes and the umlaut also
        // exercise escaping inside a key.
        store.countedInTrash.insert(QStringLiteral("/Users/tester/.Trash/Zeichen \"Ü\".app"), 2048);
        store.countedInTrash.insert(QStringLiteral("/Users/tester/.Trash/Alpha.app"), 123456789012LL);
        // The id is given in lower case here and in upper case in the next entry; both must come
        // out in upper case and without braces.
        store.entries.append(Entry{QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")),
                                   utcSavings(2025, 11, 30, 23, 59, 59), Source::cleanup, 1500000000LL,
                                   QStringLiteral("Bereinigung")});
        store.entries.append(Entry{QUuid::fromString(QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7")),
                                   utcSavings(2025, 12, 1, 0, 0, 0), Source::uninstall, -2048,
                                   QStringLiteral("Zeichen \"Ü\" zurückgelegt")});
        // The text is compared byte for byte: two-space indent, a space on both sides of the
        // colon, sorted keys, unescaped slashes, raw UTF-8 and no newline at the end. In the last
        // title the literal is split after \xbc because the following c is a hex digit and would
        // be read as part of the escape.
        const QByteArray expected =
            "{\n"
            "  \"countedInTrash\" : {\n"
            "    \"/Users/tester/.Trash/Alpha.app\" : 123456789012,\n"
            "    \"/Users/tester/.Trash/Zeichen \\\"\xc3\x9c\\\".app\" : 2048\n"
            "  },\n"
            "  \"entries\" : [\n"
            "    {\n"
            "      \"bytes\" : 1500000000,\n"
            "      \"date\" : \"2025-11-30T23:59:59Z\",\n"
            "      \"id\" : \"0F8FAD5B-D9CB-469F-A165-70867728950E\",\n"
            "      \"source\" : \"cleanup\",\n"
            "      \"title\" : \"Bereinigung\"\n"
            "    },\n"
            "    {\n"
            "      \"bytes\" : -2048,\n"
            "      \"date\" : \"2025-12-01T00:00:00Z\",\n"
            "      \"id\" : \"7C9E6679-7425-40DE-944B-E07FC1F90AE7\",\n"
            "      \"source\" : \"uninstall\",\n"
            "      \"title\" : \"Zeichen \\\"\xc3\x9c\\\" zur\xc3\xbc" "ckgelegt\"\n"
            "    }\n"
            "  ],\n"
            "  \"since\" : \"2025-11-03T08:15:00Z\"\n"
            "}";
        QCOMPARE(SavingsCenter::encode(store), expected);
        QCOMPARE(SavingsCenter::decode(expected), std::optional(store));

        // Empty containers stay on one line as {} and [] instead of being opened over several
        // lines. The third Store member is the start date.
        const QByteArray empty = SavingsCenter::encode(Store{{}, {}, utcSavings(2026, 1, 1)});
        QCOMPARE(empty, QByteArray("{\n  \"countedInTrash\" : {},\n  \"entries\" : [],\n"
                                   "  \"since\" : \"2026-01-01T12:00:00Z\"\n}"));
    }

    void decodingIsStrict_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        // The valid baseline. Most rows change one detail of it, so a rejection can be traced to
        // that detail; a replacement whose search text no longer matched would leave the entry
        // valid and make the row fail.
        const QByteArray entryOk =
            R"({"bytes":5,"date":"2026-01-01T10:00:00Z","id":"0F8FAD5B-D9CB-469F-A165-70867728950E","source":"cleanup","title":"x"})";
        // Supplies a valid outer object, so that only the entry under test can decide the result.
        auto wrap = [](const QByteArray &entries) {
            return QByteArray(R"({"countedInTrash":{},"since":"2026-01-01T00:00:00Z","entries":[)") + entries + "]}";
        };
        QTest::newRow("valid") << wrap(entryOk) << true;
        // An explicit offset is as good as Z: 11:00 at +01:00 is the instant 10:00 UTC. Ids are
        // read in either case.
        QTest::newRow("lower-case id, offset date")
            << wrap(R"({"bytes":5,"date":"2026-01-01T11:00:00+01:00","id":"0f8fad5b-d9cb-469f-a165-70867728950e","source":"purgeable","title":"x"})")
            << true;
        QTest::newRow("unknown source")
            << wrap(QByteArray(entryOk).replace("\"cleanup\"", "\"other\"")) << false;
        QTest::newRow("missing title")
            << wrap(R"({"bytes":5,"date":"2026-01-01T10:00:00Z","id":"0F8FAD5B-D9CB-469F-A165-70867728950E","source":"cleanup"})")
            << false;
        QTest::newRow("fractional bytes") << wrap(QByteArray(entryOk).replace("\"bytes\":5", "\"bytes\":5.5")) << false;
        QTest::newRow("bytes as text") << wrap(QByteArray(entryOk).replace("\"bytes\":5", "\"bytes\":\"5\"")) << false;
        // Without a zone the text names no definite instant, so it is refused rather than taken as
        // local time.
        QTest::newRow("date without zone")
            << wrap(QByteArray(entryOk).replace("10:00:00Z", "10:00:00")) << false;
        // QUuid::fromString accepts braces by itself, so the decoder needs a check of its own to
        // refuse this form.
        QTest::newRow("braced id")
            << wrap(QByteArray(entryOk).replace("\"0F8FAD5B-D9CB-469F-A165-70867728950E\"",
                                                "\"{0F8FAD5B-D9CB-469F-A165-70867728950E}\""))
            << false;
        QTest::newRow("missing since") << QByteArray(R"({"countedInTrash":{},"entries":[]})") << false;
        QTest::newRow("missing countedInTrash") << QByteArray(R"({"since":"2026-01-01T00:00:00Z","entries":[]})") << false;
        QTest::newRow("not json") << QByteArray("Freigegeben") << false;
        // This is 2^53 + 1, the first whole number a double cannot hold. Parsed through a double
        // it would come back as 9007199254740992.
        QTest::newRow("large bytes") << wrap(QByteArray(entryOk).replace("\"bytes\":5", "\"bytes\":9007199254740993"))
                                     << true;
    }
    void decodingIsStrict()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        const auto store = SavingsCenter::decode(json);
        QCOMPARE(store.has_value(), ok);
        // Acceptance alone would not reveal lost precision, so this row also checks the value. The
        // optional is known to be filled here, since the row expects success and the comparison
        // above passed.
        if (json.contains("9007199254740993"))
            QCOMPARE(store->entries.first().bytes, 9007199254740993LL);
    }

    void recordingWritesTheFileAndReloads()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Quorvel/Freigegeben.json");
        // The 750 milliseconds are there to be dropped: the entry is expected at 09:30:15, cut off
        // and not rounded up. The parent folder does not exist yet, so the first save has to
        // create it.
        ManualClock clock(QDateTime(QDate(2026, 2, 10), QTime(9, 30, 15, 750), Qt::UTC));
        SavingsCenter center(file, clock, kUtc);
        QSignalSpy changed(&center, &SavingsCenter::storeChanged);

        center.add(Source::purgeable, 0, QStringLiteral("Lokale Schnappschüsse entfernt"));
        QVERIFY(!QFile::exists(file));  // nothing recorded, nothing saved
        QCOMPARE(changed.count(), 0);

        center.add(Source::purgeable, 3000, QStringLiteral("Lokale Schnappschüsse entfernt"));
        clock.advanceSeconds(60);
        // The 7000 bytes are what counts as freed. The map only notes which trashed paths were
        // part of it, so its 6000 is not added on top.
        center.recordUninstall(QStringLiteral("Editor"), 7000, {{QStringLiteral("/T/Editor.app"), 6000}});
        // One signal for each of the two recordings that changed something; the zero-byte call
        // gave none.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(readAll(file), SavingsCenter::encode(center.store()));
        QCOMPARE(center.store().entries.first().date, utcSavings(2026, 2, 10, 9, 30, 15));

        // A second center on the same file stands for the next program start. It must arrive at
        // 3000 + 7000 = 10000 from the file alone.
        SavingsCenter again(file, clock, kUtc);
        QCOMPARE(again.store().entries, center.store().entries);
        QCOMPARE(again.store().since, center.store().since);
        QCOMPARE(again.total(), 10000);
        QCOMPARE(again.total(Source::uninstall), 7000);
        QCOMPARE(again.total(Source::cleanup), 0);
    }

    // Bytes moved to the trash by an uninstall are counted at once, so emptying the trash later
    // must not count them again. The running sum is 5000 + 800 + 150 + 900 - 900 = 5950.
    void trashAccounting()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Freigegeben.json");
        ManualClock clock;
        SavingsCenter center(file, clock, kUtc);
        center.recordUninstall(QStringLiteral("Editor"), 5000,
                               {{QStringLiteral("/T/Editor.app"), 4000}, {QStringLiteral("/T/prefs.plist"), 1000}});
        // Snapshot for showing that the following cleanup, which records no entry, does not touch
        // the file even though it clears the counted paths in memory.
        const QByteArray saved = readAll(file);

        // Emptying only what was counted at uninstall time records nothing.
        center.recordCleanup(0, {{QStringLiteral("/T/Editor.app"), 4000}, {QStringLiteral("/T/prefs.plist"), 1000}});
        QCOMPARE(center.store().entries.size(), 1);
        QVERIFY(center.store().countedInTrash.isEmpty());
        QCOMPARE(readAll(file), saved);  // written with the next save

        center.recordUninstall(QStringLiteral("Viewer"), 800, {{QStringLiteral("/T/Viewer.app"), 800}});
        // Viewer's 800 bytes were already counted and cancel out, while the other path was not:
        // 100 + (800 - 800) + 50 = 150.
        center.recordCleanup(100, {{QStringLiteral("/T/Viewer.app"), 800}, {QStringLiteral("/T/other"), 50}});
        QCOMPARE(center.store().entries.last().bytes, 150);
        QCOMPARE(center.store().entries.last().title, QStringLiteral("Bereinigung"));

        center.recordUninstall(QStringLiteral("Mail Helper"), 900, {{QStringLiteral("/T/Mail Helper.app"), 900}});
        // An undo appends a negative entry instead of deleting the uninstall, and forgets the
        // paths that left the trash. A path that was never counted is simply passed over.
        center.revertUninstall(QStringLiteral("Mail Helper"), 900,
                               {QStringLiteral("/T/Mail Helper.app"), QStringLiteral("/T/absent")});
        const Entry undo = center.store().entries.last();
        QCOMPARE(undo.bytes, -900);
        QCOMPARE(undo.source, Source::uninstall);
        QCOMPARE(undo.title, QStringLiteral("Mail Helper zurückgelegt"));
        QVERIFY(center.store().countedInTrash.isEmpty());
        QCOMPARE(center.total(), 5950);
    }

    // A milestone m counts as crossed when before < m <= after, and the largest such m is
    // reported. Landing exactly on it counts, starting from it does not, so 0 to 1 GB reports 1 GB
    // and 1 to 2 GB reports nothing.
    void milestoneCrossings_data()
    {
        QTest::addColumn<qint64>("before");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<qint64>("milestone");  // 0 = none
        const qint64 GB = SavingsCenter::GB;
        QTest::newRow("0.9 to 1.1 GB") << qint64(0.9 * GB) << qint64(1.1 * GB) << GB;
        QTest::newRow("exactly onto 1 GB") << qint64(0) << GB << GB;
        QTest::newRow("from 1 GB on") << GB << 2 * GB << qint64(0);
        QTest::newRow("4 to 60 GB takes the largest") << 4 * GB << 60 * GB << 50 * GB;
        QTest::newRow("just short") << qint64(0) << GB - 1 << qint64(0);
        QTest::newRow("negative after") << qint64(0) << -5 * GB << qint64(0);
        QTest::newRow("onto 1000 GB") << 999 * GB << 1000 * GB << 1000 * GB;
        QTest::newRow("beyond the last") << 1000 * GB << 5000 * GB << qint64(0);
        QTest::newRow("all at once") << qint64(0) << 2000 * GB << 1000 * GB;
    }
    void milestoneCrossings()
    {
        QFETCH(qint64, before);
        QFETCH(qint64, after);
        QFETCH(qint64, milestone);
        // No milestone and 0 are treated alike here, which lets the table write 0 for none.
        QCOMPARE(SavingsCenter::crossedMilestone(before, after).value_or(0), milestone);
    }

    void milestoneIsSetByRecordingAndKeptUntilCleared()
    {
        QTemporaryDir dir;
        ManualClock clock;
        SavingsCenter center(dir.filePath("Freigegeben.json"), clock, kUtc);
        QSignalSpy spy(&center, &SavingsCenter::reachedMilestoneChanged);
        const qint64 GB = SavingsCenter::GB;
        center.add(Source::cleanup, qint64(0.9 * GB), QStringLiteral("Bereinigung"));
        QCOMPARE(center.reachedMilestone(), std::nullopt);
        // Lifts the sum from 0.9 to 1.1 GB, so the crossing is noticed on the cleanup path as well
        // as through add.
        center.recordCleanup(qint64(0.2 * GB), {});
        QCOMPARE(center.reachedMilestone(), std::optional<qint64>(GB));
        QCOMPARE(spy.count(), 1);
        center.add(Source::cleanup, 1000, QStringLiteral("Bereinigung"));  // nothing crossed: kept
        QCOMPARE(center.reachedMilestone(), std::optional<qint64>(GB));
        // Zero clears the milestone. Until then it stays set through further recordings, so it is
        // not lost before it has been shown.
        center.setReachedMilestoneBytes(0);
        QCOMPARE(center.reachedMilestone(), std::nullopt);

        // An undo that makes the sum negative shows 0 and sets nothing.
        center.revertUninstall(QStringLiteral("Editor"), 3 * GB, {});
        QCOMPARE(center.total(), 0);
        QCOMPARE(center.reachedMilestone(), std::nullopt);
        center.add(Source::cleanup, GB / 2, QStringLiteral("Bereinigung"));
        QCOMPARE(center.reachedMilestone(), std::nullopt);  // the sum is still negative

        // Resetting also restarts the period at the clock's current time and saves at once, so the
        // emptied store is what the file holds.
        center.reset();
        QCOMPARE(center.total(), 0);
        QVERIFY(center.store().entries.isEmpty());
        QCOMPARE(center.since(), clock.now());
        QCOMPARE(SavingsCenter::decode(readAll(center.file()))->entries.size(), 0);
    }

    // The 401st entry makes the oldest 200 collapse into one entry per source, while the newest
    // 201 stay as they are. Sums per source must survive this.
    void foldingAtTheLimit()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Freigegeben.json");
        Store store{{}, {}, utcSavings(2025, 1, 1)};
        QDateTime t = utcSavings(2025, 6, 1);
        for (int i = 0; i < 400; ++i) {
            t = t.addSecs(3600);
            Source source = Source::cleanup;
            qint64 bytes = 1000;
            if (i % 10 == 3)
                source = Source::purgeable;
            // Hits i = 7, 57, 107 and 157 with +5000, -5000, +5000 and -5000. Their sum is 0, so
            // no folded uninstall entry may remain. None of these indexes is also a purgeable one,
            // which end in 3.
            if (i < 200 && i % 50 == 7) {
                // uninstalls that are all undone within the folded part
                source = Source::uninstall;
                bytes = i % 100 == 7 ? 5000 : -5000;
            }
            store.entries.append(entry(t, source, bytes));
        }
        writeAll(file, SavingsCenter::encode(store));
        // The upper half, expected to come through the folding untouched, ids included.
        const QList<Entry> newer = store.entries.mid(200);

        ManualClock clock(utcSavings(2025, 7, 1));
        SavingsCenter center(file, clock, kUtc);
        QCOMPARE(center.store().entries.size(), 400);  // 400 is still below the limit
        const qint64 totalBefore = center.total();
        // Any recording triggers the folding; the single byte makes the new entry easy to tell
        // apart in the total.
        center.add(Source::cleanup, 1, QStringLiteral("Bereinigung"));

        const QList<Entry> after = center.store().entries;
        // 200 kept entries and the new one, preceded by the two folded sums.
        QCOMPARE(after.size(), 2 + 201);  // cleanup and purgeable folded; uninstall summed to 0
        QCOMPARE(after[0].source, Source::cleanup);
        QCOMPARE(after[1].source, Source::purgeable);
        QCOMPARE(after[0].title, QStringLiteral("Frühere Vorgänge"));
        QCOMPARE(after[0].date, store.entries[0].date);  // the oldest folded cleanup
        QCOMPARE(after[1].date, store.entries[3].date);  // the oldest folded purgeable
        QCOMPARE(after.mid(2, 200), newer);
        QCOMPARE(center.total(), totalBefore + 1);
        QCOMPARE(center.total(Source::uninstall), 0);
        QCOMPARE(SavingsCenter::decode(readAll(file))->entries, after);
    }

    // Folding dates a sum by its oldest entry, so older bytes must not appear in the current
    // month. The limit is placed so that the 200 folded entries are 199 from November and one from
    // December.
    void foldedBytesStayInTheirMonth()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Freigegeben.json");
        Store store{{}, {}, utcSavings(2025, 1, 1)};
        // 199 entries in November, then the rest in December.
        for (int i = 0; i < 199; ++i)
            store.entries.append(entry(utcSavings(2025, 11, 1).addSecs(i * 600), Source::cleanup, 10));
        // Starts exactly at midnight on December 1st, so the first of these already belongs to
        // December until it is folded.
        for (int i = 0; i < 201; ++i)
            store.entries.append(entry(utcSavings(2025, 12, 1, 0, 0, 0).addSecs(i * 600), Source::cleanup, 1000));
        writeAll(file, SavingsCenter::encode(store));

        ManualClock clock(utcSavings(2025, 12, 20));
        SavingsCenter center(file, clock, kUtc);
        QCOMPARE(center.thisMonth(), 201 * 1000);
        // December loses the 1000 bytes folded into November and gains the 1000 added here, which
        // is why the month's figure is the same before and after.
        center.add(Source::cleanup, 1000, QStringLiteral("Bereinigung"));
        // November's bytes do not move into December; the one December entry
        // folded with them is dated with them.
        QCOMPARE(center.thisMonth(), 201 * 1000);
        QCOMPARE(center.store().entries.first().date, utcSavings(2025, 11, 1));
        // Nothing is lost overall: 1990 from November and 202000 from December.
        QCOMPARE(center.total(), 199 * 10 + 202 * 1000);
    }

    // The month starts at midnight on the first in the center's own zone, worked out from the
    // clock at the time of the call. The two entries lie one second apart on either side of that
    // limit in UTC.
    void thisMonthUsesTheCalendarMonth()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Freigegeben.json");
        Store store{{}, {}, utcSavings(2025, 1, 1)};
        store.entries.append(entry(utcSavings(2026, 2, 28, 23, 59, 59), Source::cleanup, 7));
        store.entries.append(entry(utcSavings(2026, 3, 1, 0, 0, 0), Source::cleanup, 100));
        writeAll(file, SavingsCenter::encode(store));
        ManualClock clock(utcSavings(2026, 3, 10));
        SavingsCenter center(file, clock, kUtc);
        QCOMPARE(center.thisMonth(), 100);
        // In Berlin, 2026-02-28 23:59:59 UTC is already March 1st.
        SavingsCenter berlin(file, clock, QTimeZone("Europe/Berlin"));
        QCOMPARE(berlin.thisMonth(), 107);
        // Moving the clock back makes February the current month. The March entry, now in the
        // future, still counts: 7 + 100 = 107, so there is a lower bound but no upper one.
        clock.setNow(utcSavings(2026, 2, 28, 23, 30));
        QCOMPARE(center.thisMonth(), 107);  // still February in UTC: both count from Feb 1st

        clock.setNow(utcSavings(2026, 3, 10));
        // The month falls to 100 - 300 = -200 and the total to 107 - 300 = -193; both are shown as
        // 0.
        center.revertUninstall(QStringLiteral("Editor"), 300, {});
        QCOMPARE(center.thisMonth(), 0);  // a negative month shows 0
        QCOMPARE(center.total(), 0);
    }

    // One entry with an unknown source makes the whole file unreadable. The center then starts
    // empty, but first keeps the old bytes under another name, so that the next save cannot
    // overwrite them.
    void damagedFileIsKeptAside()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Freigegeben.json");
        const QByteArray damaged =
            R"({"countedInTrash":{},"since":"2026-01-01T00:00:00Z","entries":[{"bytes":5,"date":"2026-01-01T10:00:00Z","id":"0F8FAD5B-D9CB-469F-A165-70867728950E","source":"other","title":"x"}]})";
        writeAll(file, damaged);
        // The name of the kept file carries the clock's time, so 2026-04-02 07:08:09 gives the
        // suffix 20260402-070809.
        ManualClock clock(utcSavings(2026, 4, 2, 7, 8, 9));
        SavingsCenter center(file, clock, kUtc);
        QVERIFY(center.store().entries.isEmpty());
        QCOMPARE(center.since(), clock.now());
        QCOMPARE(readAll(file + ".defekt-20260402-070809"), damaged);
        center.add(Source::cleanup, 10, QStringLiteral("Bereinigung"));
        QCOMPARE(SavingsCenter::decode(readAll(file))->entries.size(), 1);
        // Checked again after a save, which must write only the regular file.
        QCOMPARE(readAll(file + ".defekt-20260402-070809"), damaged);
    }

    // On loading, a counted path is dropped only when its folder can be listed and no longer
    // contains it. Otherwise a later cleanup could count the same bytes a second time.
    void countedTrashPathsArePrunedOnLoad()
    {
        QTemporaryDir dir;
        const QString trash = dir.filePath("Trash");
        QDir().mkpath(trash);
        writeAll(trash + "/Still.app", "x");
        // The link's target does not exist. An existence check that follows links would call it
        // gone, although the link itself still lies in the trash and must stay counted.
        QFile::link(trash + "/gone-target", trash + "/Dangling.app");
        const QString file = dir.filePath("Freigegeben.json");
        Store store{{}, {}, utcSavings(2025, 1, 1)};
        store.countedInTrash.insert(trash + "/Still.app", 1);
        store.countedInTrash.insert(trash + "/Dangling.app", 2);
        store.countedInTrash.insert(trash + "/Emptied.app", 3);
        // The folder is never created. A failed listing does not prove that the item is gone, so
        // the path is kept.
        store.countedInTrash.insert(dir.filePath("Unreadable/Volume.app"), 4);  // folder cannot be listed
        writeAll(file, SavingsCenter::encode(store));
        ManualClock clock;
        SavingsCenter center(file, clock, kUtc);
        QCOMPARE(center.store().countedInTrash.keys(),
                 (QStringList{trash + "/Dangling.app", trash + "/Still.app", dir.filePath("Unreadable/Volume.app")}));
        // Pruning happens in memory only, so the file still holds all four paths.
        QCOMPARE(SavingsCenter::decode(readAll(file))->countedInTrash.size(), 4);  // not written back yet
    }

    // Recordings may arrive from several threads at once. None may be lost, neither in memory nor
    // through an older state being saved over a newer one.
    void concurrentReportsAllLand()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Freigegeben.json");
        ManualClock clock;
        SavingsCenter center(file, clock, kUtc);
        QList<int> jobs;
        for (int i = 1; i <= 120; ++i)
            jobs.append(i);
        // Blocks until every job is done, so capturing the center by reference is sound and the
        // checks below run with no recording in progress. Each uninstall uses its own path, so the
        // 40 multiples of 3 leave 40 counted paths.
        QtConcurrent::blockingMap(jobs, [&center](int i) {
            if (i % 3 == 0)
                center.recordUninstall(QStringLiteral("App %1").arg(i), i, {{QStringLiteral("/T/%1").arg(i), i}});
            else
                center.add(Source::cleanup, i, QStringLiteral("Bereinigung"));
        });
        QCOMPARE(center.store().entries.size(), 120);
        // The sum of 1 to 120 is 7260, so a recording that was lost or counted twice would show
        // up.
        QCOMPARE(center.total(), 120 * 121 / 2);
        const auto onDisk = SavingsCenter::decode(readAll(file));
        QVERIFY(onDisk.has_value());
        QCOMPARE(onDisk->entries.size(), 120);
        QCOMPARE(onDisk->countedInTrash.size(), 40);
    }

    // One photo stands for 4,000,000 bytes and one film for 4,000,000,000. The unit is chosen from
    // the bytes before rounding: 3,999,999,999 is still given in photos, as 999.99… rounded to
    // 1000. Below one full photo there is no comparison at all.
    void comparison_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");  // empty = none
        QTest::newRow("below") << qint64(3999999) << "de_DE" << "";
        QTest::newRow("negative") << qint64(-5000000000LL) << "de_DE" << "";
        QTest::newRow("one photo") << qint64(4000000) << "de_DE" << "≈ 1 Foto";
        QTest::newRow("1000 photos") << qint64(3999999999LL) << "de_DE" << "≈ 1.000 Fotos";
        // The locale changes only the digit grouping; the words stay German.
        QTest::newRow("1000 photos en") << qint64(3999999999LL) << "en_CA" << "≈ 1,000 Fotos";
        QTest::newRow("1.5 photos round up") << qint64(6000000) << "de_DE" << "≈ 2 Fotos";
        QTest::newRow("one film") << qint64(4000000000LL) << "de_DE" << "≈ 1 Spielfilm in HD";
        // 10 / 4 = 2.5 films, and halves round up to 3.
        QTest::newRow("2.5 films") << qint64(10000000000LL) << "de_DE" << "≈ 3 Spielfilme in HD";
        QTest::newRow("many films") << qint64(8000000000000LL) << "de_DE" << "≈ 2.000 Spielfilme in HD";
    }
    void comparison()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        const auto result = SavingsCenter::comparison(bytes, QLocale(locale));
        QCOMPARE(result.value_or(QString()), text);
    }

    // The one test that uses the shared center instead of building its own. The tree is activated
    // before the first call, because the expected path lies in the tree's user folder and the
    // recording below really writes there.
    void sharedLivesInTheApplicationSupportFolder()
    {
        MacTree tree;
        tree.activate();
        SavingsCenter &center = SavingsCenter::shared();
        QCOMPARE(center.file(), tree.userPath("Library/Application Support/Quorvel/Freigegeben.json"));
        center.add(Source::cleanup, 42, QStringLiteral("Bereinigung"));
        QVERIFY(QFile::exists(center.file()));
        QCOMPARE(SavingsCenter::title(Source::purgeable), QStringLiteral("Löschbarer Speicher"));
    }
};

} // namespace

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSavings)
#include "tst_savings.moc"
