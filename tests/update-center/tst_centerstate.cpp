// The center's state: the six lists, the stored history, the recent list.
#include "CenterFakes.h"
#include "SystemStatusLink.h"
#include "fixtures/FileAge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

using Kind = UpdateInfo::StatusKind;

namespace {

// Joins the names of every list that holds the URL, in the order of the table below: an app in
// both the first and the last list would give "available+unknown", and one in no list gives "". A
// single string comparison thus shows that the app is where it belongs and nowhere else.
QString listOf(const UpdateCenter &c, const QString &url)
{
    const QList<QPair<QString, QList<UpdateInfo>>> lists = {
        {"available", c.available()},       {"skippedUpdates", c.skippedUpdates()}, {"upToDate", c.upToDate()},
        {"managedByApp", c.managedByApp()}, {"unconfirmed", c.unconfirmed()},       {"unknown", c.unknown()},
    };
    QStringList in;
    for (const auto &[name, list] : lists)
        for (const UpdateInfo &i : list)
            if (i.app.url == url)
                in << name;
    return in.join('+');
}

// Month and day count from 1. The fixed UTC spec keeps the comparisons with decoded dates
// independent of the time zone of the machine that runs the test.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace

class TestCenterState : public QObject
{
    Q_OBJECT

private slots:
    // Each row sets one answer of the check against what is stored for the app: skipped version,
    // recent record, confirmed version. The last column is the result of listOf(), so "" means
    // that the app shows up in none of the six lists.
    void lists_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("latest");      // "-" none
        QTest::addColumn<QString>("installed");   // version "" none
        QTest::addColumn<QString>("build");       // "" none
        QTest::addColumn<QString>("skipped");     // "" none
        QTest::addColumn<QString>("recentTo");    // "" none
        QTest::addColumn<QString>("recentPath");  // how the record names the bundle
        QTest::addColumn<QString>("confirmed");   // "" none
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("appFeed");
        QTest::addColumn<QString>("expected");
        // The kinds travel as int because the status column is declared as int; lists() casts them
        // back to Kind.
        const int A = int(Kind::available), U = int(Kind::upToDate), M = int(Kind::managedByApp),
                  C = int(Kind::unconfirmed), X = int(Kind::unknown);
        const QString same = "X.app";
        QTest::newRow("available") << A << "2.0" << "1.0" << "1" << "" << "" << same << "" << false << false << "available";
        // A skipped version hides just itself: latest 3.1 against skipped 3.1 lands in
        // skippedUpdates, while 3.2 in the next row is available again. Without a latest version
        // there is nothing to match the skipped one, so that app stays available too.
        QTest::newRow("skipped latest") << A << "3.1" << "1.0" << "1" << "3.1" << "" << same << "" << false << false << "skippedUpdates";
        QTest::newRow("newer than skipped") << A << "3.2" << "1.0" << "1" << "3.1" << "" << same << "" << false << false << "available";
        QTest::newRow("no latest never skipped") << A << "-" << "1.0" << "1" << "3.1" << "" << same << "" << false << false << "available";
        // An app whose recent record covers the latest version is in none of the lists. With
        // latest 2.1 and a record to 2.0 there is something newer waiting, and the app is
        // available again.
        QTest::newRow("recent to latest") << A << "2.0" << "2.0" << "1" << "" << "2.0" << same << "" << false << false << "";
        QTest::newRow("recent, newer waiting") << A << "2.1" << "2.0" << "1" << "" << "2.0" << same << "" << false << false << "available";
        // The record is matched by version, not by text: "2.0" covers an installed "2.0.0", but
        // not "2.0.1".
        QTest::newRow("recent equal as version") << U << "-" << "2.0.0" << "1" << "" << "2.0" << same << "" << false << false << "";
        QTest::newRow("recent other version") << U << "-" << "2.0.1" << "1" << "" << "2.0" << same << "" << false << false << "upToDate";
        // "beta" cannot be shown to be newer than the recorded 2.0, so the record still hides the
        // app.
        QTest::newRow("recent, latest unparsable") << A << "beta" << "2.0" << "1" << "" << "2.0" << same << "" << false << false << "";
        // The record's path becomes <dir>/./sub/../X.app, which names the same bundle once its dot
        // segments are resolved. A plain string comparison would miss it and put the app into
        // upToDate.
        QTest::newRow("recent through dot segments") << U << "-" << "2.0" << "1" << "" << "2.0" << "./sub/../X.app" << "" << false << false << "";
        // A confirmation moves a managed app to upToDate just while it names the installed
        // version. The three rows after this one each break one condition (an update is pending,
        // the answer comes from the app's feed, 4.1 is installed while 4.0 was confirmed), and the
        // app stays in managedByApp.
        QTest::newRow("confirmed managed") << M << "-" << "4.0" << "1" << "" << "" << same << "4.0" << false << false << "upToDate";
        QTest::newRow("confirmed, pending") << M << "-" << "4.0" << "1" << "" << "" << same << "4.0" << true << false << "managedByApp";
        QTest::newRow("confirmed, app feed") << M << "-" << "4.0" << "1" << "" << "" << same << "4.0" << false << true << "managedByApp";
        QTest::newRow("confirmed other version") << M << "-" << "4.1" << "1" << "" << "" << same << "4.0" << false << false << "managedByApp";
        // Without a version text the build takes its place, so a confirmed "77" matches build 77.
        QTest::newRow("confirmed build") << C << "-" << "" << "77" << "" << "" << same << "77" << false << false << "upToDate";
        // With neither version nor build there is nothing a confirmation could be compared with,
        // and the app counts as up to date. As soon as a version is known, as in the next row, it
        // stays unconfirmed.
        QTest::newRow("unconfirmed, nothing known") << C << "-" << "" << "" << "" << "" << same << "" << false << false << "upToDate";
        QTest::newRow("unconfirmed") << C << "-" << "1.0" << "" << "" << "" << same << "" << false << false << "unconfirmed";
        QTest::newRow("unknown") << X << "-" << "1.0" << "1" << "" << "" << same << "" << false << false << "unknown";
        QTest::newRow("unknown recent") << X << "-" << "1.0" << "1" << "" << "1.0" << same << "" << false << false << "";
    }

    void lists()
    {
        QFETCH(int, status);
        QFETCH(QString, latest);
        QFETCH(QString, installed);
        QFETCH(QString, build);
        QFETCH(QString, skipped);
        QFETCH(QString, recentTo);
        QFETCH(QString, recentPath);
        QFETCH(QString, confirmed);
        QFETCH(bool, pending);
        QFETCH(bool, appFeed);
        QFETCH(QString, expected);

        CenterRig rig;
        InstalledApp app = rig.app("X", "com.x", "1.0");
        // Rewrites the plist after creation, since a row may ask for a bundle without version or
        // build. The returned app replaces the first one, so that the answer and the installed
        // list below describe the same state.
        app = rig.setVersion(app, installed, build);
        UpdateInfo answer = CenterRig::info(app, Kind(status), latest == "-" ? std::nullopt : std::optional(latest));
        if (pending)
            answer.pending = PendingUpdate{"9.9", "x"};
        if (appFeed)
            answer.source = UpdateInfo::Source::appFeed;
        rig.fakes.answers.insert(app.bundleID, answer);
        rig.fakes.installed = {app};
        // Settings and history are written before rig.make(), so the center finds them when it
        // starts. An empty column leaves its key out altogether instead of storing an empty text.
        if (!skipped.isEmpty())
            rig.defaults->setValue("skippedUpdates", QVariantMap{{"com.x", skipped}});
        if (!confirmed.isEmpty())
            rig.defaults->setValue("versionsConfirmedByApp", QVariantMap{{"com.x", confirmed}});
        if (!recentTo.isEmpty()) {
            // The record's path is put together from the bundle's folder and the column, so that a
            // row can name the same bundle in another spelling. Dated now, the record is well
            // within its day and does not expire on loading.
            RecentUpdate r{QFileInfo(app.url).path() + "/" + recentPath, "X", "com.x", "1.0", recentTo,
                           rig.clock.now(), "m", {}, {}, {}};
            rig.defaults->setValue("updateHistory", RecentUpdate::encode({r}));
        }
        auto center = rig.make();
        CenterRig::check(*center);
        QCOMPARE(listOf(*center, app.url), expected);
        // An app that reaches upToDate from another kind must say why in its note; one that the
        // check itself found up to date is left out here.
        if (expected == "upToDate" && status != int(Kind::upToDate))
            QCOMPARE(center->upToDate().first().note, std::optional<QString>("Vom Updater der App als aktuell bestätigt"));
    }

    void malformedSettingsReadAsEmpty()
    {
        CenterRig rig;
        // One value of the wrong type voids the whole map: the entry for com.a is well formed and
        // is still not read. The other two keys hold text where a map and a date belong.
        rig.defaults->setValue("skippedUpdates", QVariantMap{{"com.a", "1.0"}, {"com.b", qint64(2)}});
        rig.defaults->setValue("versionsConfirmedByApp", QStringLiteral("nonsense"));
        rig.defaults->setValue("lastUpdateCheck", QStringLiteral("yesterday"));
        auto center = rig.make();
        QVERIFY(center->skipped().isEmpty());
        QVERIFY(center->confirmedByApp().isEmpty());
        QVERIFY(!center->lastCheck());
    }

    void historyGoldenForm()
    {
        // The environment variable has to point at the source tree. If it is unset, the path
        // starts at the root and the next check ends the test.
        QFile golden(qEnvironmentVariable("QUORVEL_SOURCE_DIR") + "/tests/update-center/history.json");
        QVERIFY(golden.open(QIODevice::ReadOnly));
        // Strips the line end of the file, because the list is encoded again below and compared
        // byte for byte.
        const QByteArray bytes = golden.readAll().trimmed();
        const std::optional<QList<RecentUpdate>> list = RecentUpdate::decode(bytes);
        QVERIFY(list);
        QCOMPARE(list->size(), 3);
        const RecentUpdate &alpha = list->at(0);
        QCOMPARE(alpha.url, "/Applications/Alpha.app");
        // The half second has to survive decoding, or encoding the list again would give other
        // bytes.
        QCOMPARE(alpha.date, utc(2026, 3, 1, 10, 0).addMSecs(500));
        QCOMPARE(alpha.launchedAt, std::optional(utc(2026, 3, 1, 10, 15)));
        // Launched at 10:15, the record lasts one hour more, to 11:15, although its full day would
        // run until the next morning.
        QCOMPARE(alpha.expiresAt(), utc(2026, 3, 1, 11, 15));
        QCOMPARE(alpha.downloads, std::optional(QStringList{"/Users/tester/Downloads/Alpha 2.0.dmg"}));
        QCOMPARE(alpha.id(), "com.alpha@2.0");
        QCOMPARE(list->at(1).downloads, std::nullopt);
        QCOMPARE(list->at(1).fromVersion, "–");
        QCOMPARE(list->at(2).url, "/Applications/Gamma Pro.app");
        QCOMPARE(RecentUpdate::encode(*list), bytes);

        // Loading drops the expired record and writes the rest back.
        CenterRig rig;
        // At 12:00 the first record is past its 11:15 and the other two still count.
        rig.clock.setNow(utc(2026, 3, 1, 12, 0));
        rig.defaults->setValue("updateHistory", bytes);
        auto center = rig.make();
        QCOMPARE(center->recentUpdates(), (QList<RecentUpdate>{list->at(1), list->at(2)}));
        QCOMPARE(rig.defaults->value("updateHistory").toByteArray(), RecentUpdate::encode({list->at(1), list->at(2)}));
        QVERIFY(rig.fakes.discarded.isEmpty()); // its backup stays
    }

    void historyUnreadable_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("count");
        // Builds a complete record and lets the caller spoil one field. The test for an empty
        // function is needed because record({}) passes one, and calling it would throw.
        const auto record = [](std::function<void(QJsonObject &)> change) {
            QJsonObject o{{"url", "file:///A.app"}, {"name", "A"},       {"bundleID", "a"}, {"fromVersion", "1"},
                          {"toVersion", "2"},       {"date", 1e9},       {"method", "m"}};
            if (change)
                change(o);
            return o;
        };
        const auto array = [](const QJsonArray &a) { return QJsonDocument(a).toJson(QJsonDocument::Compact); };
        QTest::newRow("lacks method") << array({record([](QJsonObject &o) { o.remove("method"); })}) << -1;
        QTest::newRow("date as text") << array({record([](QJsonObject &o) { o["date"] = "x"; })}) << -1;
        QTest::newRow("not a file url") << array({record([](QJsonObject &o) { o["url"] = "https://x/A.app"; })}) << -1;
        // A null in an optional field reads like a missing field, so the record stays valid.
        QTest::newRow("null optionals")
            << array({record([](QJsonObject &o) { o["downloads"] = QJsonValue(); o["launchedAt"] = QJsonValue(); })}) << 1;
        // Decoding is all or nothing: one bad record makes the whole history unreadable instead of
        // giving a shortened list.
        QTest::newRow("one good one bad") << array({record({}), QJsonObject()}) << -1;
        QTest::newRow("not json") << QByteArray("[{") << -1;
    }

    void historyUnreadable()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, count);
        const std::optional<QList<RecentUpdate>> list = RecentUpdate::decode(stored);
        QCOMPARE(list ? int(list->size()) : -1, count);
        if (count < 0) {
            // Loading leaves an unreadable value as it is.
            CenterRig rig;
            // If loading wrote its empty list back, the stored bytes would be lost. The comparison
            // below therefore asks for exactly the same bytes.
            rig.defaults->setValue("updateHistory", stored);
            auto center = rig.make();
            QVERIFY(center->recentUpdates().isEmpty());
            QCOMPARE(rig.defaults->value("updateHistory").toByteArray(), stored);
        }
    }

    // The record's date moves back to when the bundle changed on disk, but a
    // copy that kept the vendor's old modification time is not taken for an
    // old update: its arrival (status change) counts.
    void historyRedating()
    {
        CenterRig rig;
        const QDateTime realNow = QDateTime::currentDateTimeUtc();
        // The bundles get their file times from the real clock. Two hours ahead, the rig's clock
        // has both record dates, one hour and five minutes from now, in its past.
        rig.clock.setNow(realNow.addSecs(7200));
        const InstalledApp fresh = rig.app("Fresh", "com.fresh", "2.0");
        const InstalledApp vendor = rig.app("Vendor", "com.vendor", "2.0");
        QVERIFY(FileAge::set(vendor.url, 400 * FileAge::day)); // mtime kept from the archive
        // The record lies 3600 s after the bundle's change on disk, more than the 600 s that are
        // tolerated, so it is moved back. The second one is 300 s off and keeps its date.
        const RecentUpdate a{fresh.url, "Fresh", "com.fresh", "1.0", "2.0", realNow.addSecs(3600), "m", {}, {}, {}};
        const RecentUpdate b{vendor.url, "Vendor", "com.vendor", "1.0", "2.0", realNow.addSecs(300), "m", {}, {}, {}};
        rig.defaults->setValue("updateHistory", RecentUpdate::encode({a, b}));
        auto center = rig.make();
        QCOMPARE(center->recentUpdates().size(), 2);
        const QDateTime redated = center->recentUpdates().at(0).date;
        // Two minutes of slack allow for the time between reading the real clock and creating the
        // bundle.
        QVERIFY2(qAbs(redated.secsTo(realNow)) < 120, qPrintable(redated.toString(Qt::ISODate)));
        QCOMPARE(center->recentUpdates().at(1).date, b.date); // within 600 s: kept
        const std::optional<QDateTime> at = UpdateCenter::installedAt(vendor.url);
        QVERIFY(at && qAbs(at->secsTo(realNow)) < 120);
        QCOMPARE(RecentUpdate::decode(rig.defaults->value("updateHistory").toByteArray())->at(0).date, redated);
    }

    void installedVersionReadsThePlist()
    {
        CenterRig rig;
        InstalledApp a = rig.app("A", "com.a", "3.0", "30");
        QCOMPARE(UpdateCenter::installedVersion(a.url), (UpdateCenter::BundleVersion{"3.0", "30"}));
        rig.setVersion(a, "3.1", "");
        // An empty build reads as no build, not as an empty text. A bundle that does not exist
        // gives an empty BundleVersion instead of an error.
        QCOMPARE(UpdateCenter::installedVersion(a.url), (UpdateCenter::BundleVersion{"3.1", std::nullopt}));
        QCOMPARE(UpdateCenter::installedVersion(a.url + "-gone"), UpdateCenter::BundleVersion{});
    }

    void expiry()
    {
        RecentUpdate r{"/A.app", "A", "a", "1", "2", utc(2026, 5, 1, 10, 0), "m", {}, {}, {}};
        // A record ends one day after the update or one hour after the first launch, whichever
        // comes first. A launch at 10:30 ends it at 11:30; one at 9:30 the next day would give
        // 10:30, so the day's limit of 10:00 holds.
        QCOMPARE(r.expiresAt(), utc(2026, 5, 2, 10, 0));
        r.launchedAt = utc(2026, 5, 1, 10, 30);
        QCOMPARE(r.expiresAt(), utc(2026, 5, 1, 11, 30));
        r.launchedAt = utc(2026, 5, 2, 9, 30);
        QCOMPARE(r.expiresAt(), utc(2026, 5, 2, 10, 0));
    }

    void refreshSetsLaunchAndExpires()
    {
        CenterRig rig;
        const QDateTime update = rig.clock.now();
        const InstalledApp a = rig.app("A", "com.a", "2.0");
        const InstalledApp b = rig.app("B", "com.b", "2.0");
        const RecentUpdate ra{a.url, "A", "com.a", "1.0", "2.0", update, "m", {}, {}, {}};
        const RecentUpdate rb{b.url, "B", "com.b", "1.0", "2.0", update, "m", {}, {}, {}};
        rig.defaults->setValue("updateHistory", RecentUpdate::encode({ra, rb}));
        rig.fakes.backups.insert("com.a", backupOf("com.a", a.url));
        auto center = rig.make();
        QSignalSpy disk(center.get(), &UpdateCenter::recentUpdatesChanged);
        QList<SystemStatusLink::Changes> reports;
        SystemStatusLink::setReceiver([&](SystemStatusLink::Changes c) { reports << c; });

        rig.clock.advanceSeconds(1800);
        // A process counts as the new version even if it started up to a little before the
        // recorded time: 60 s are accepted, 600 s are not. The launch time is that of the refresh,
        // not the start of the process.
        rig.fakes.runningByID["com.a"] = {{11, update.addSecs(-60), false}};  // started with the update
        rig.fakes.runningByID["com.b"] = {{12, update.addSecs(-600), false}}; // the old version
        center->refreshRecentUpdates();
        QCOMPARE(center->recentUpdates().at(0).launchedAt, std::optional(rig.clock.now()));
        QCOMPARE(center->recentUpdates().at(1).launchedAt, std::nullopt);

        // Launched at 1800 s, the first record ends at 5400 s, exactly the time the clock shows
        // now, so the limit itself already counts as expired. The second was never seen launched
        // and has its full day.
        rig.clock.advanceSeconds(3600);
        center->refreshRecentUpdates();
        QCOMPARE(center->recentUpdates().size(), 1);
        QCOMPARE(center->recentUpdates().first().bundleID, "com.b");
        // Expiry during a refresh also discards the backup of the app, and the status link hears
        // of it once, as a change on disk.
        QCOMPARE(rig.fakes.discarded, QStringList{"com.a"});
        QCOMPARE(reports, QList<SystemStatusLink::Changes>{SystemStatusLink::Change::disk});
        QCOMPARE(RecentUpdate::decode(rig.defaults->value("updateHistory").toByteArray())->size(), 1);
        // The receiver holds a reference to the local list, so it is taken out before that list
        // goes.
        SystemStatusLink::setReceiver({});
    }

    void previousVersionNeedsTheSamePlace()
    {
        CenterRig rig;
        auto center = rig.make();
        const RecentUpdate r{"/Applications/A.app", "A", "com.a", "1", "2", rig.clock.now(), "m", {}, {}, {}};
        // The backup's path is compared after resolving "/./", so this is the same place. The same
        // bundle ID in another folder, as set below, does not give a previous version.
        rig.fakes.backups.insert("com.a", backupOf("com.a", "/Applications/./A.app"));
        QVERIFY(center->previousVersion(r));
        rig.fakes.backups["com.a"].originalPath = "/Users/tester/Applications/A.app";
        QVERIFY(!center->previousVersion(r));
        // Dismissing keeps a backup of another place.
        center->dismissRecent(r, true);
        QVERIFY(rig.fakes.discarded.isEmpty());
    }
};

} // namespace

// The test class is declared in a .cpp file and carries Q_OBJECT, so its generated .moc file has
// to be included after it; otherwise its meta-object is undefined.
QTEST_MAIN(TestCenterState)
#include "tst_centerstate.moc"
