// The savings card's figures from a store on disk and a hand-driven clock:
// milestones, subline, months of the chart, history, count-up.
#include "Clock.h"
#include "SavingsCenter.h"
#include "SavingsFigures.h"
#include "SavingsPanelModel.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Months = QList<QList<double>>; // per month: cleanup, purgeable, uninstall in GB

namespace {
// Sizes are decimal: the rows below treat 500 MB as half of 1 GB. That keeps expected shares
// exact, such as 7500 MB being 7.5 GB.
constexpr qint64 GB = SavingsCenter::GB;
constexpr qint64 MB = 1000 * 1000;
// Every expectation about "this month" hangs on this instant: the chart's six months run from July
// to December 2026. Moving it shifts the window and breaks the month rows.
const QDateTime kNow(QDate(2026, 12, 17), QTime(8, 0), QTimeZone::utc());

// Times are UTC, matching the zone handed to the store, the figures and the panel, so month
// borders don't depend on the machine. The default of noon keeps entries well away from those
// borders.
QDateTime at(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc());
}

// Gives each entry a fresh id, so two entries with equal date, source and size stay distinct
// records. Negative bytes stand for something undone.
SavingsCenter::Entry entry(const QDateTime &date, SavingsCenter::Source source, qint64 bytes,
                           const QString &title = QStringLiteral("Bereinigung"))
{
    return {QUuid::createUuid(), date, source, bytes, title};
}

// Uses the store's own encoder, so test files follow its format without a second copy of it here.
// An empty list still goes through the encoder, unlike the missing file of a default Fixture.
QByteArray storeText(const QList<SavingsCenter::Entry> &entries)
{
    SavingsCenter::Store store;
    store.entries = entries;
    store.since = at(2026, 1, 3);
    return SavingsCenter::encode(store);
}

// A store file in its own folder, read by a store on a manual clock.
struct Fixture
{
    // Order matters: members are destroyed in reverse, so the store goes before the clock it was
    // built with, and the folder is removed last.
    QTemporaryDir dir;
    ManualClock clock{kNow};
    std::unique_ptr<SavingsCenter> store;

    // Empty text writes nothing, so the store starts with no file at all. That is how the "no
    // file" row and the tests with a bare Fixture begin.
    explicit Fixture(const QByteArray &text = {})
    {
        if (!text.isEmpty()) {
            QFile f(file());
            if (f.open(QIODevice::WriteOnly))
                f.write(text);
        }
        // Must come after the block above: the QFile is closed and flushed when it leaves that
        // scope, so the store finds the complete text.
        store = std::make_unique<SavingsCenter>(file(), clock, QTimeZone::utc());
    }
    QString file() const { return dir.filePath(QStringLiteral("Freigegeben.json")); }
    QStringList setAside() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("Freigegeben.json.defekt-*")}, QDir::Files);
    }
};

// Folds the flat list, three values per month in the order cleanup, purgeable, uninstall, into one
// row per month. An incomplete last group would be dropped, which is why the caller checks the
// size of 18 as well. Bytes and GB are whole numbers a double holds exactly, so 700 MB / GB gives
// the same double as the literal 0.7 and the rows can be compared directly.
Months asMonths(const QList<SavingsFigures::MonthValue> &values)
{
    Months out;
    for (qsizetype i = 0; i + 2 < values.size(); i += 3)
        out << QList<double>{double(values[i].bytes) / GB, double(values[i + 1].bytes) / GB,
                             double(values[i + 2].bytes) / GB};
    return out;
}

// The expected curve of the count-up, a cubic ease-out: fast at first, slow at the end. It gives 0
// at step 0, 1 - 0.5³ = 0.875 half way, and exactly 1 at the last step, so the end can be compared
// with 1.0.
double eased(int step)
{
    const double x = 1.0 - double(step) / SavingsPanelModel::countUpSteps;
    return 1.0 - x * x * x;
}
} // namespace

// Qt Test runs each slot once per row of the slot named like it with _data, or once if there is
// none. Tests that need a store build their own Fixture, so the default locale is the only state
// they share.
class TestSavings : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts use German number and date forms, such as "1,2 GB" and "3. Januar 2026".
    // Without this they would depend on the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void milestones_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("progress");
        QTest::addColumn<qint64>("next");
        QTest::newRow("nothing") << qint64(0) << 0.0 << 1 * GB;
        QTest::newRow("half way to the first") << 500 * MB << 0.5 << 1 * GB;
        // A total exactly on a mark counts as having reached it: the ring starts again at 0 and
        // the next mark is the following one, not 5 GB itself.
        QTest::newRow("exactly on 5 GB") << 5 * GB << 0.0 << 10 * GB;
        // Progress is measured between two marks, not from zero: (7.5 - 5) / (10 - 5) = 0.5.
        QTest::newRow("between 5 and 10") << 7500 * MB << 0.5 << 10 * GB;
        QTest::newRow("exactly 1000 GB") << 1000 * GB << 0.0 << 2000 * GB;
        // The next mark is the next full thousand, but 0.75 is the share of the way from 1000 GB:
        // (2500 - 1000) / (3000 - 1000). Measured from 2000 GB it would be 0.5.
        QTest::newRow("beyond the list") << 2500 * GB << 0.75 << 3000 * GB;
    }
    void milestones()
    {
        QFETCH(qint64, total);
        QFETCH(double, progress);
        QFETCH(qint64, next);
        QCOMPARE(SavingsFigures::progress(total), progress);
        QCOMPARE(SavingsFigures::nextMilestone(total), next);
    }

    void subline_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("thisMonth");
        QTest::addColumn<QString>("subline");
        QTest::newRow("no savings") << qint64(0) << qint64(0)
                                    << QStringLiteral("Bereinigen, löschbarer Speicher und Deinstallieren zählen hier mit.");
        // Parts with nothing to say are left out: 3 MB is less than one film, and this month is
        // zero, so only the next mark remains.
        QTest::newRow("small, nothing this month") << 3 * MB << qint64(0) << QStringLiteral("nächste Marke 1 GB");
        // The film count fits 4 GB per film and drops the rest: 5 / 4 = 1.25 gives 1, and 2500 / 4
        // gives the 625 of the next row.
        QTest::newRow("all three parts")
            << 5 * GB << 1200 * MB << QStringLiteral("≈ 1 Spielfilm in HD · 1,2 GB diesen Monat · nächste Marke 10 GB");
        QTest::newRow("beyond the milestones") << 2500 * GB << qint64(0)
                                               << QStringLiteral("≈ 625 Spielfilme in HD · nächste Marke 3 TB");
    }
    void subline()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, thisMonth);
        QFETCH(QString, subline);
        QCOMPARE(SavingsFigures::subline(total, thisMonth), subline);
    }

    // The store is read from its file, as the app reads it.
    void monthsFromHistory_data()
    {
        using S = SavingsCenter::Source;
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Months>("months");
        QTest::addColumn<double>("top");
        const Months zero(6, QList<double>{0, 0, 0});

        // Entries on both sides of a month's border check that its first instant belongs to it and
        // the next month's does not. September's uninstalls sum to 3 - 5 = -2 GB and are cut to 0,
        // without touching that month's cleanup. The largest bar is August's 2 GB, and the scale
        // adds 15 percent: 2.3.
        QTest::newRow("six months") << storeText({
            entry(at(2026, 6, 30, 23, 59, 59), S::cleanup, 9 * GB),   // before the window
            entry(at(2026, 7, 1, 0, 0, 0), S::cleanup, 1 * GB),       // first instant counts
            entry(at(2026, 8, 15), S::purgeable, 2 * GB),
            entry(at(2026, 9, 2), S::cleanup, 1 * GB),
            entry(at(2026, 9, 10), S::uninstall, 3 * GB),
            entry(at(2026, 9, 20), S::uninstall, -5 * GB),            // an undo outweighs: 0
            entry(at(2026, 10, 31, 23, 59, 59), S::cleanup, 500 * MB),
            entry(at(2026, 11, 1, 0, 0, 0), S::cleanup, 250 * MB),    // next month's first instant
            entry(at(2026, 12, 17, 7), S::uninstall, 700 * MB),
            entry(at(2027, 1, 1, 0, 0, 0), S::cleanup, 4 * GB),       // after the current month
        }) << Months{{1, 0, 0}, {0, 2, 0}, {1, 0, 0}, {0.5, 0, 0}, {0.25, 0, 0}, {0, 0, 0.7}}
           << 2 * 1.15;
        QTest::newRow("empty store") << storeText({}) << zero << 0.1;
        QTest::newRow("no file") << QByteArray() << zero << 0.1;
        // Entries of one month and source add up: 40 + 30 MB = 0.07 GB. With 15 percent on top
        // that is 0.0805, below the smallest scale of 0.1, so 0.1 is used.
        QTest::newRow("one month") << storeText({entry(at(2026, 12, 1), S::cleanup, 40 * MB),
                                                  entry(at(2026, 12, 2), S::cleanup, 30 * MB)})
                                   << Months{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.07, 0, 0}}
                                   << 0.1;
        // Both records are cleanups, so the search text occurs twice whichever the encoder writes
        // first. All months are expected to be zero: one unreadable record rejects the whole file,
        // including the good one beside it.
        QByteArray broken = storeText({entry(at(2026, 12, 1), S::cleanup, 3 * GB),
                                       entry(at(2026, 12, 2), S::cleanup, 2 * GB)});
        // The second record names a source that does not exist.
        const QByteArray good = "\"source\" : \"cleanup\"";
        // Starting one past the first match finds the second. The check after it catches a change
        // in the encoder's spacing, which would otherwise leave the text unbroken and the row
        // testing nothing.
        const qsizetype second = broken.indexOf(good, broken.indexOf(good) + 1);
        QVERIFY(second > 0);
        broken.replace(second, good.size(), "\"source\" : \"zauberei\"");
        QTest::newRow("bad record") << broken << zero << 0.1;
    }
    void monthsFromHistory()
    {
        QFETCH(QByteArray, file);
        QFETCH(Months, months);
        QFETCH(double, top);
        Fixture fx(file);
        const auto values = SavingsFigures::months(fx.store->store().entries, kNow, QTimeZone::utc());
        // Six months times three sources. Months without entries still deliver their zeros, so the
        // chart keeps its shape even for an empty store.
        QCOMPARE(values.size(), 18);
        QCOMPARE(asMonths(values), months);
        QCOMPARE(values.first().month, at(2026, 7, 1, 0, 0, 0));
        QCOMPARE(values.last().month, at(2026, 12, 1, 0, 0, 0));
        // The seconds go in as a double on purpose: arg() then writes the general form with six
        // digits, 1.79608e+09, rather than 1796083200. The cast has to stay for the text to equal
        // the id.
        QCOMPARE(values.last().id(), QStringLiteral("%1-uninstall").arg(double(at(2026, 12, 1, 0, 0, 0).toSecsSinceEpoch())));
        QVERIFY(qFuzzyCompare(SavingsFigures::scaleTop(values), top));
        // A file the store cannot read is kept aside, never overwritten.
        if (QTest::currentDataTag() == QLatin1String("bad record")) {
            // Building the store was enough to move the file away: one copy under the set-aside
            // name, and the original name free again.
            QCOMPARE(fx.setAside().size(), 1);
            QVERIFY(!QFile::exists(fx.file()));
        }

        // Declared after the Fixture, so it is destroyed before the store and clock it was given.
        // Bars are one row per source with six months each, the other way round from asMonths().
        SavingsPanelModel panel(*fx.store, fx.clock, QTimeZone::utc());
        QCOMPARE(panel.monthLabels().size(), 6);
        QCOMPARE(panel.bars().size(), 3);
        for (const QVariant &row : panel.bars())
            QCOMPARE(row.toList().size(), 6);
    }

    // Most tops are a largest bar plus 15 percent, for example 0.7 GB gives 0.805 and 30 GB gives
    // 34.5. Steps under 1 GB need one decimal for their labels, whole steps need none.
    void axisTicks_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("interval");
        QTest::addColumn<int>("decimals");
        QTest::newRow("empty scale") << 0.1 << 0.1 << 1;
        QTest::newRow("under a GB") << 0.805 << 0.5 << 1;
        QTest::newRow("a few hundred MB") << 0.46 << 0.2 << 1;
        QTest::newRow("a few GB") << 2.3 << 1.0 << 0;
        QTest::newRow("tens of GB") << 34.5 << 10.0 << 0;
    }
    void axisTicks()
    {
        QFETCH(double, top);
        QFETCH(double, interval);
        QFETCH(int, decimals);
        const auto ticks = SavingsFigures::ticks(top);
        QVERIFY2(qFuzzyCompare(ticks.interval, interval), qPrintable(QString::number(ticks.interval)));
        QCOMPARE(ticks.decimals, decimals);
    }

    void historyListsTheNewest()
    {
        using S = SavingsCenter::Source;
        // 45 entries, oldest first, against a limit of 40 rows, newest first. Zoom takes the first
        // row, leaving 39 for "Nr. 43" down to "Nr. 5"; the five oldest fall off.
        QList<SavingsCenter::Entry> entries;
        for (int i = 0; i < 44; ++i)
            entries << entry(at(2026, 10, 1).addSecs(3600LL * i), S::cleanup, (i + 1) * MB, QStringLiteral("Nr. %1").arg(i));
        entries << entry(at(2026, 12, 3, 9, 5), S::uninstall, -1500 * MB, QStringLiteral("Zoom"));
        const auto rows = SavingsFigures::history(entries, QTimeZone::utc());
        QCOMPARE(rows.size(), 40);
        QCOMPARE(rows.first().title, QStringLiteral("Zoom"));
        QVERIFY(rows.first().isNegative);
        // The sign is U+2212 followed by a space, not the ASCII hyphen, so a plain "-" would not
        // match.
        QCOMPARE(rows.first().amount, QStringLiteral("\u2212 1,5 GB"));
        // Only start and end are compared; what stands between the month and the time is left open
        // to the locale's date format.
        QVERIFY2(rows.first().detail.startsWith(QStringLiteral("Deinstallieren · 3. Dez")), qPrintable(rows.first().detail));
        QVERIFY(rows.first().detail.endsWith(QStringLiteral("09:05")));
        QCOMPARE(rows[1].title, QStringLiteral("Nr. 43"));
        QCOMPARE(rows[1].amount, QStringLiteral("44 MB"));
        QCOMPARE(rows.last().title, QStringLiteral("Nr. 5"));
        QVERIFY(!rows.last().isNegative);
        QVERIFY(SavingsFigures::historyNote(at(2026, 1, 3), QTimeZone::utc()).endsWith(QStringLiteral("Seit 3. Januar 2026.")));
    }

    // The note tells how the store counts: an uninstall to the Trash at once,
    // a cleanup's Trash items when Quorvel empties them.
    void noteSaysWhenTrashCounts()
    {
        Fixture fx;
        fx.store->recordUninstall(QStringLiteral("Spotify"), 300 * MB, {{QStringLiteral("/Users/u/.Trash/Spotify.app"), 300 * MB}});
        QCOMPARE(fx.store->total(), 300 * MB);
        // The same path comes back as an emptied Trash item with no other bytes freed. The total
        // has to stay at 300 MB, not 600, because the uninstall already counted it.
        fx.store->recordCleanup(0, {{QStringLiteral("/Users/u/.Trash/Spotify.app"), 300 * MB}});
        QCOMPARE(fx.store->total(), 300 * MB);
        const QString note = SavingsFigures::historyNote(kNow, QTimeZone::utc());
        QVERIFY2(note.contains(QStringLiteral("Deinstalliertes gleich beim Deinstallieren")), qPrintable(note));
        QVERIFY2(note.contains(QStringLiteral("beim Bereinigen in den Papierkorb Gelegtes erst, wenn Quorvel ihn leert")),
                 qPrintable(note));
    }

    void nothingSavedYet()
    {
        Fixture fx;
        SavingsPanelModel panel(*fx.store, fx.clock, QTimeZone::utc());
        panel.appear();
        QVERIFY(!panel.hasSavings());
        QCOMPARE(panel.number(), QStringLiteral("Noch nichts"));
        // With a total of zero there is nothing to count up to, so the build-up is complete at
        // once and no timer is left. The accessible label still gives the figure, while the
        // visible number is replaced by words.
        QCOMPARE(panel.aufbau(), 1.0);
        QCOMPARE(panel.ringProgress(), 0.0);
        QCOMPARE(panel.accessibleLabel(), QStringLiteral("Insgesamt freigegeben: 0 Byte"));
        QCOMPARE(panel.milestoneText(), QString());
        QCOMPARE(fx.clock.pendingTimers(), 0);
    }

    void firstCountUpFromZero()
    {
        Fixture fx(storeText({entry(at(2026, 12, 1), SavingsCenter::Source::cleanup, 7500 * MB)}));
        SavingsPanelModel panel(*fx.store, fx.clock, QTimeZone::utc());
        panel.appear();
        QCOMPARE(panel.aufbau(), 0.0);
        QCOMPARE(panel.number(), QStringLiteral("0 Byte"));
        // Advances one step at a time, so each intermediate value is checked against eased() and
        // not just the end.
        for (int step = 1; step <= SavingsPanelModel::countUpSteps; ++step) {
            fx.clock.advanceMs(SavingsPanelModel::countUpStepMs);
            QVERIFY2(qFuzzyCompare(panel.aufbau(), eased(step)), qPrintable(QString::number(step)));
            QCOMPARE(panel.shownBytes(), std::llround(eased(step) * 7500 * MB));
        }
        QCOMPARE(panel.aufbau(), 1.0);
        QCOMPARE(panel.number(), QStringLiteral("7,5 GB"));
        QCOMPARE(panel.ringProgress(), 0.5);
        // 7.5 GB becomes the last finished total now that the count has ended; later rises start
        // from it.
        QCOMPARE(panel.lastTotal(), 7500 * MB);
        QCOMPARE(fx.clock.pendingTimers(), 0);
    }

    void countUpFollowsTheTotal()
    {
        using S = SavingsCenter::Source;
        Fixture fx(storeText({entry(at(2026, 12, 1), S::cleanup, 2 * GB)}));
        SavingsPanelModel panel(*fx.store, fx.clock, QTimeZone::utc());
        panel.appear();
        fx.clock.advanceMs(SavingsPanelModel::countUpSteps * SavingsPanelModel::countUpStepMs);
        QCOMPARE(panel.lastTotal(), 2 * GB);

        // A rise counts from the last finished total.
        fx.store->add(S::cleanup, 2 * GB, QStringLiteral("Bereinigung"));
        // The count starts at old total / new total: 2 GB of 4 GB is 0.5.
        QCOMPARE(panel.aufbau(), 0.5);
        // Five steps have to end before the count does, so countUpSteps must stay above 5, and
        // above 6 for barsGrowWithTheCountUp().
        fx.clock.advanceMs(5 * SavingsPanelModel::countUpStepMs);
        QVERIFY(panel.aufbau() > 0.5 && panel.aufbau() < 1);
        // One arriving mid count-up starts again from there.
        fx.store->add(S::purgeable, 4 * GB, QStringLiteral("Löschbarer Speicher"));
        // The total is now 8 GB and the start is 2 / 8 = 0.25. It goes back to the finished 2 GB,
        // not to the value on screen when the entry arrived, because an interrupted count never
        // becomes the last total.
        QCOMPARE(panel.aufbau(), 0.25);
        QCOMPARE(panel.lastTotal(), 2 * GB);
        fx.clock.advanceMs(SavingsPanelModel::countUpSteps * SavingsPanelModel::countUpStepMs);
        QCOMPARE(panel.aufbau(), 1.0);
        QCOMPARE(panel.lastTotal(), 8 * GB);

        // An undone uninstall shrinks the total: shown at once, the larger one remembered.
        fx.store->add(S::uninstall, -3 * GB, QStringLiteral("Zoom"));
        QCOMPARE(panel.aufbau(), 1.0);
        QCOMPARE(panel.number(), QStringLiteral("5 GB"));
        QCOMPARE(fx.clock.pendingTimers(), 0);
        QCOMPARE(panel.lastTotal(), 8 * GB);
        fx.store->add(S::cleanup, 5 * GB, QStringLiteral("Bereinigung"));
        // The total is 5 + 5 = 10 GB, and the start is the remembered 8 GB, not the 5 GB shown
        // before: 8 / 10 = 0.8.
        QCOMPARE(panel.aufbau(), 0.8);

        // Leaving the view freezes the count where it was.
        fx.clock.advanceMs(3 * SavingsPanelModel::countUpStepMs);
        panel.disappear();
        const double frozen = panel.aufbau();
        fx.clock.advanceMs(10000);
        // Ten seconds pass without a change, so no step may still be running after disappear().
        // The last total also stays at 8 GB, since this count did not finish.
        QCOMPARE(panel.aufbau(), frozen);
        QCOMPARE(panel.lastTotal(), 8 * GB);
        // Coming back counts on from the last finished total.
        panel.appear();
        QCOMPARE(panel.aufbau(), 0.8);
    }

    void barsGrowWithTheCountUp()
    {
        Fixture fx(storeText({entry(at(2026, 12, 1), SavingsCenter::Source::purgeable, 4 * GB)}));
        SavingsPanelModel panel(*fx.store, fx.clock, QTimeZone::utc());
        panel.appear();
        const double top = panel.scaleTop();
        fx.clock.advanceMs(6 * SavingsPanelModel::countUpStepMs);
        const double share = panel.aufbau();
        QVERIFY(share > 0 && share < 1);
        // Row 1 is purgeable and its last value is December, so the bar shows the 4 GB times the
        // current share. The scale must already be the final one, or the axis would move while the
        // bars grow.
        QVERIFY(qFuzzyCompare(panel.bars().at(1).toList().last().toDouble(), 4 * share));
        QCOMPARE(panel.scaleTop(), top);
    }

    void reducedMotionShowsAtOnce()
    {
        Fixture fx(storeText({entry(at(2026, 12, 1), SavingsCenter::Source::cleanup, 3 * GB)}));
        SavingsPanelModel panel(*fx.store, fx.clock, QTimeZone::utc());
        // Set before appear(), which is where the count-up would start. The total then counts as
        // finished at once, without the clock moving.
        panel.setReduceMotion(true);
        panel.appear();
        QCOMPARE(panel.aufbau(), 1.0);
        QCOMPARE(panel.lastTotal(), 3 * GB);
        QCOMPARE(fx.clock.pendingTimers(), 0);
    }

    void milestoneBadge()
    {
        Fixture fx(storeText({entry(at(2026, 12, 1), SavingsCenter::Source::cleanup, 4 * GB)}));
        SavingsPanelModel panel(*fx.store, fx.clock, QTimeZone::utc());
        panel.appear();
        // 4 GB is already past the 1 GB mark, but a total loaded from the file raises no badge;
        // only crossing a mark through a new entry does, here 4 + 2 = 6 GB passing 5.
        QCOMPARE(panel.milestoneText(), QString());
        fx.store->add(SavingsCenter::Source::cleanup, 2 * GB, QStringLiteral("Bereinigung"));
        QCOMPARE(panel.milestoneText(), QStringLiteral("Marke erreicht: 5 GB freigegeben!"));
        panel.dismissMilestone();
        QCOMPARE(panel.milestoneText(), QString());
        // Dismissing has to clear the mark in the store too, not just the panel's text.
        QCOMPARE(fx.store->reachedMilestone(), std::nullopt);
    }
};

} // namespace

// Supplies main() with a GUI application when Qt GUI or Widgets is linked in. The include after it
// is needed because the Q_OBJECT class lives in a .cpp file, and it must follow the class
// definition.
QTEST_MAIN(TestSavings)
#include "tst_savings.moc"
