/*
 * Checks how stored cleanup settings become limits, category lists, explanation texts and a
 * signature, along with the identity rules of a finding. Tests write raw values into the shared
 * Defaults and then ask CleanupPrefs or CleanupCategories, which must answer from the new value
 * without a reload. That shared state is reset before and after each test, on a MacTree made for
 * that test alone. The data-driven tests feed in missing, mistyped and oversized values, so the
 * expected columns record the fallbacks and bounds.
 */
#include "CleanupCategory.h"
#include "CleanupItem.h"
#include "CleanupPrefs.h"
#include "Defaults.h"
#include "MacTree.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using C = CleanupCategory;

class TestCleanupPrefs : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;
    // Fetched on each use instead of being kept, because init and cleanup reset the shared
    // instance around each test.
    Defaults &defaults() { return Defaults::shared(); }

private slots:
    // The tree is activated before the reset, so the shared settings start afresh with the new
    // tree already in place.
    void init()
    {
        m_tree = std::make_unique<MacTree>();
        m_tree->activate();
        Defaults::resetShared();
    }
    // Resetting again keeps values from one test out of the next. developerAreasAreSwitchedOnOnce,
    // for one, needs its marker unset at the start.
    void cleanup()
    {
        m_tree.reset();
        Defaults::resetShared();
    }

    void categoriesRoundTrip()
    {
        QCOMPARE(CleanupCategories::all().size(), 18);
        QCOMPARE(CleanupCategories::all().first(), C::caches);
        QCOMPARE(CleanupCategories::all().last(), C::privacy);
        for (C c : CleanupCategories::all())
            QCOMPARE(CleanupCategories::fromRawValue(CleanupCategories::rawValue(c)), std::optional(c));
        // Raw values are case-sensitive, and an unknown one gives nullopt instead of a default
        // category.
        QCOMPARE(CleanupCategories::fromRawValue("Caches"), std::nullopt);
        QCOMPARE(CleanupCategories::fromRawValue("caches"), std::optional(C::caches));
        QCOMPARE(CleanupCategories::title(C::macosInstallers), QStringLiteral("macOS-Installationsprogramme"));
        QCOMPARE(CleanupCategories::symbol(C::aiModels), CleanupCategories::symbol(C::installers));
        // Each true adds 1, so this counts the categories that are always deleted: 9 of the 18. A
        // new category has to be reflected in these totals.
        int always = 0;
        for (C c : CleanupCategories::all())
            always += CleanupCategories::isAlwaysDeleted(c);
        QCOMPARE(always, 9);
    }

    // The last sentence of the installers text follows the permanent setting, while the caches
    // text must stay the same whichever way it is set.
    void explanationFollowsTheSetting()
    {
        const QString caches = CleanupCategories::explanation(C::caches);
        QVERIFY(caches.endsWith(QStringLiteral("nie angefasst.")));
        QVERIFY(CleanupCategories::explanation(C::installers).endsWith(QStringLiteral(" Kommen in den Papierkorb.")));
        defaults().setValue("cleanupDeletesPermanently", true);
        QVERIFY(CleanupCategories::explanation(C::installers)
                    .endsWith(QStringLiteral(" Werden endgültig gelöscht und lassen sich nicht wiederherstellen.")));
        QCOMPARE(CleanupCategories::explanation(C::caches), caches);
        // A text where a boolean belongs counts as off.
        defaults().setValue("cleanupDeletesPermanently", "true");
        QVERIFY(CleanupCategories::explanation(C::installers).endsWith(QStringLiteral("Kommen in den Papierkorb.")));
    }

    void itemIdentityAndEquality()
    {
        CleanupItem a;
        a.category = C::caches;
        a.url = "/Users/a/Library/Caches/x";
        a.title = "x";
        // The id joins raw category, url and title with bars. The modification date is left out,
        // so a and b below differ as values yet share one id.
        QCOMPARE(a.id(), QStringLiteral("caches|/Users/a/Library/Caches/x|x"));
        CleanupItem b = a;
        b.modified = QDateTime::currentDateTimeUtc();
        QVERIFY(a != b);
        QCOMPARE(a.id(), b.id());
        QVERIFY(CleanupItem::Status::blocked("r") != CleanupItem::Status::infoOnly("r"));
        QVERIFY(CleanupItem::Status::likely().isSelectable());
        QVERIFY(!CleanupItem::Status::infoOnly("r").isSelectable());
        QCOMPARE(CleanupItem::Status::likely().label(), QStringLiteral("prüfen"));
        // The duplicate a collapses but b stays, so a set tells items apart by value, not by id.
        QCOMPARE(QSet<CleanupItem>({a, a, b}).size(), 2);
        // With no targets given, the finding's own url is its only path.
        QCOMPARE(a.paths(), QStringList{a.url});
    }

    void storedValuesBecomeLimits_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("expected");
        // Days are stored, seconds come out: a missing value means 3 days, 3 * 86400 = 259200.
        // Zero, negative numbers, plain words and lists all end at the minimum of one day, but the
        // text "5" counts as 5.
        QTest::newRow("temp missing") << "cleanupTemporaryDays" << QVariant() << qint64(259200);
        QTest::newRow("temp 0") << "cleanupTemporaryDays" << QVariant(0) << qint64(86400);
        QTest::newRow("temp negative") << "cleanupTemporaryDays" << QVariant(-4) << qint64(86400);
        QTest::newRow("temp text") << "cleanupTemporaryDays" << QVariant("viele") << qint64(86400);
        QTest::newRow("temp numeric text") << "cleanupTemporaryDays" << QVariant("5") << qint64(5 * 86400);
        QTest::newRow("temp list") << "cleanupTemporaryDays" << QVariant(QVariantList{1}) << qint64(86400);
        QTest::newRow("log missing") << "cleanupLogDays" << QVariant() << qint64(604800);
        QTest::newRow("log 30") << "cleanupLogDays" << QVariant(30) << qint64(30 * 86400);
        // Multiplying this many days by 86400 would overflow, so the limit stops at the largest
        // whole number of days that fits in a qint64.
        QTest::newRow("log huge saturates") << "cleanupLogDays" << QVariant(Q_INT64_C(9000000000000000000))
                                            << qint64(std::numeric_limits<qint64>::max() / 86400 * 86400);
        // A megabyte is 1,000,000 bytes here. The default is 500, and a stored 50 is raised to the
        // minimum of 100.
        QTest::newRow("large missing") << "cleanupLargeFileMB" << QVariant() << qint64(500000000);
        QTest::newRow("large 50") << "cleanupLargeFileMB" << QVariant(50) << qint64(100000000);
        QTest::newRow("large 2000") << "cleanupLargeFileMB" << QVariant(2000) << qint64(2000000000);
        QTest::newRow("large double") << "cleanupLargeFileMB" << QVariant(1e300)
                                      << qint64(std::numeric_limits<qint64>::max() / 1000000 * 1000000);
        QTest::newRow("months missing") << "cleanupLargeFileMonths" << QVariant() << qint64(12);
        QTest::newRow("months 0") << "cleanupLargeFileMonths" << QVariant(0) << qint64(1);
        // 2^40 months does not fit an int and is capped at its maximum, while 0 is raised to 1.
        QTest::newRow("months huge") << "cleanupLargeFileMonths" << QVariant(Q_INT64_C(1) << 40)
                                     << qint64(std::numeric_limits<int>::max());
    }
    void storedValuesBecomeLimits()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(qint64, expected);
        defaults().setValue(key, stored);
        // Any key not named here falls through to the months limit, so a row with a new key needs
        // its own branch.
        const qint64 got = key == "cleanupTemporaryDays" ? CleanupPrefs::temporaryAge()
            : key == "cleanupLogDays"                     ? CleanupPrefs::logAge()
            : key == "cleanupLargeFileMB"                 ? CleanupPrefs::largeFileSize()
                                                          : qint64(CleanupPrefs::largeFileAgeMonths());
        QCOMPARE(got, expected);
    }

    void enabledListAndSignature_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QList<CleanupCategory>>("enabled");
        QTest::addColumn<QString>("signatureEnd");
        // The signature starts with the four default limits: 3 days, 7 days, 500 MB and 12 months.
        // The enabled categories follow.
        const QString limits = "259200|604800|500000000|12|";
        QTest::newRow("missing") << QVariant() << QList<C>{C::caches, C::temporary, C::trash}
                                 << limits + "caches,temporary,trash";
        // Unknown names and repeats are dropped, and the rest comes back in category order, not in
        // stored order.
        QTest::newRow("unsorted with junk")
            << QVariant(QVariantList{"trash", "bogus", "caches", "trash"}) << QList<C>{C::caches, C::trash}
            << limits + "caches,trash";
        // An empty list is a valid choice of nothing. Only a missing value, or one that is not a
        // list of texts, brings back the three defaults.
        QTest::newRow("empty list") << QVariant(QVariantList{}) << QList<C>{} << limits;
        QTest::newRow("not a list") << QVariant("caches") << QList<C>{C::caches, C::temporary, C::trash}
                                    << limits + "caches,temporary,trash";
        QTest::newRow("list of numbers") << QVariant(QVariantList{1, 2}) << QList<C>{C::caches, C::temporary, C::trash}
                                         << limits + "caches,temporary,trash";
    }
    void enabledListAndSignature()
    {
        QFETCH(QVariant, stored);
        QFETCH(QList<CleanupCategory>, enabled);
        QFETCH(QString, signatureEnd);
        defaults().setValue("cleanupEnabledCategories", stored);
        QCOMPARE(CleanupPrefs::enabledCategories(), enabled);
        QCOMPARE(CleanupPrefs::enabledSet(), QSet<C>(enabled.cbegin(), enabled.cend()));
        QCOMPARE(CleanupPrefs::signature(), signatureEnd);
        // The permanent setting changes what the reasons promise, so it changes the signature.
        defaults().setValue("cleanupDeletesPermanently", true);
        QCOMPARE(CleanupPrefs::signature(), signatureEnd + "|permanent");
    }

    void setEnabledStoresSortedRawValues()
    {
        // The spy must exist before the change, or the signal would be missed. The check below
        // retries for a while, so a signal delivered later through the event loop also counts.
        QSignalSpy spy(&defaults(), &Defaults::changed);
        CleanupPrefs::setEnabled({C::trash, C::developer, C::devPackages, C::aiModels});
        // Sorting is by character code: devPackages comes before developer because a capital P
        // ranks below a small e.
        QCOMPARE(defaults().value("cleanupEnabledCategories").toList(),
                 (QVariantList{"aiModels", "devPackages", "developer", "trash"}));
        QTRY_VERIFY(spy.contains(QVariantList{"cleanupEnabledCategories"}));
    }

    void developerAreasAreSwitchedOnOnce()
    {
        defaults().setValue("cleanupEnabledCategories", QVariantList{"logs"});
        CleanupPrefs::enableDeveloperAreasOnce();
        QCOMPARE(CleanupPrefs::enabledCategories(), (QList<C>{C::logs, C::browserCaches, C::aiTools}));
        QCOMPARE(defaults().value("cleanupDeveloperAreasEnabledOnce"), QVariant(true));
        // Switches browserCaches off again. The second call finds the marker set and must not
        // bring it back.
        CleanupPrefs::setEnabled({C::logs, C::aiTools});
        CleanupPrefs::enableDeveloperAreasOnce();
        QCOMPARE(CleanupPrefs::enabledCategories(), (QList<C>{C::logs, C::aiTools}));
    }

    void daysCutTowardZero()
    {
        QCOMPARE(CleanupPrefs::days(259200), QStringLiteral("3 Tage"));
        // One second short of a day counts as 0 days; nothing is rounded up.
        QCOMPARE(CleanupPrefs::days(86399), QStringLiteral("0 Tage"));
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestCleanupPrefs)
#include "tst_prefs.moc"
