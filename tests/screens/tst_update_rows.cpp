// The columns of the update rows as tables: the full row per state and per
// what the update offers, the compact row, the uninstall shortcut, and the
// recently updated rows across a whole list.
#include "DialogRequest.h"
#include "RecentRowColumns.h"
#include "UpdateGrid.h"
#include "UpdateRowColumns.h"

#include <QTest>

namespace tst_update_rows {

using Step = UpdateInstaller::Step;

// What a slot shows, in one word: "absent", "empty" or "title>press".
QString slotText(const UpdateSlot &slot)
{
    // A slot that is no button gives only its kind. The table rows can then compare one bare word,
    // and a title or press left over in such a slot goes unnoticed here.
    if (!slot.isButton())
        return slot.kind;
    QString text = slot.title + QLatin1Char('>') + slot.press;
    // The secondary style is left unnamed, so a suffix in an expected text marks a departure from
    // it. A retry button in accent style reads "Erneut versuchen>retry/accent", and a disabled
    // secondary one ends in just "/off".
    if (slot.style != QLatin1String("secondary"))
        text += QLatin1Char('/') + slot.style;
    if (!slot.enabled)
        text += QStringLiteral("/off");
    return text;
}

// The bar's width as the rule that makes it: "3W+20", "3W+64", "2W+10" or "none".
QString barRule(const UpdateRowBar &bar)
{
    // The width of a hidden bar is not looked at, so a table row that expects "none" says nothing
    // about it.
    if (!bar.shown)
        return QStringLiteral("none");
    // The width is taken from the grid rather than written into the tables, so the expected rules
    // stay valid when the button width changes.
    const qreal w = UpdateGrid::buttonWidth();
    // The first matching rule wins. With a positive button width no two rules give the same
    // number: W = 100 would make 320, 364 and 210. The order of the pairs therefore doesn't
    // matter.
    for (const auto &[rule, width] : {std::pair{"3W+20", 3 * w + 20}, std::pair{"3W+64", 3 * w + 64},
                                      std::pair{"2W+10", 2 * w + 10}})
        if (qFuzzyCompare(bar.width, width))
            return QString::fromLatin1(rule);
    // A width that fits no rule comes back as its number, so a failed comparison prints the width
    // that was found.
    return QString::number(bar.width);
}

// These are bits to be combined: homepage | releaseNotes is 3 and sets both addresses in update().
// A combination has no enumerator of its own, which is why the test tables carry the offer as an
// int. A further value must be the next free power of two.
enum Offer { plain = 0, releaseNotes = 1, homepage = 2, noAction = 4 };

// An update with a direct install, and as asked a release-notes address, a
// home page, or no action at all.
UpdateInfo update(int offer, const QString &bundleID = QStringLiteral("com.example.maler"))
{
    UpdateInfo info;
    info.app.url = QStringLiteral("/Applications/Öl Maler.app");
    info.app.name = QStringLiteral("Öl Maler");
    info.app.bundleID = bundleID;
    info.app.version = QStringLiteral("1.9");
    info.latestVersion = QStringLiteral("2.0");
    info.status = UpdateInfo::Status::of(UpdateInfo::StatusKind::available);
    info.source = UpdateInfo::Source::sparkle;
    // With noAction the mechanism is of kind other and no Sparkle item is set, so nothing is left
    // to install or open. Tests that need an action on such an update add an address or change the
    // mechanism themselves.
    if (offer & noAction) {
        info.mechanism = UpdateMechanism::of(UpdateMechanism::Kind::other);
    } else {
        info.mechanism = UpdateMechanism::sparkle(QUrl("https://example.com/feed.xml"), std::nullopt);
        // The item with its download address is what makes this a direct install, so the main
        // button of a plain update reads "Installieren".
        SparkleItem item;
        item.downloadURL = QUrl("https://example.com/Maler-2.0.dmg");
        info.sparkleItem = item;
    }
    // The two address bits are tested apart from noAction, so an address can be combined with
    // either kind of mechanism.
    if (offer & releaseNotes)
        info.releaseNotesURL = QUrl("https://example.com/notes/2.0");
    if (offer & homepage)
        info.homepage = QUrl("https://example.com/");
    return info;
}


// Two entries with backups; the first is being put back.
QList<RecentRowColumns> restoringRows()
{
    RecentUpdate a;
    a.url = QStringLiteral("/Applications/Alpha.app");
    a.name = QStringLiteral("Alpha");
    a.bundleID = QStringLiteral("com.example.alpha");
    a.fromVersion = QStringLiteral("1.0");
    a.toVersion = QStringLiteral("2.0");
    a.date = QDateTime(QDate(2026, 3, 9), QTime(10, 0), Qt::UTC);
    a.method = QStringLiteral("Über Quorvel installiert");
    // The copy keeps the path, versions and date of the first entry; only the bundle ID and the
    // name are changed. As both entries share one path, they can be told apart as restoring or not
    // only by what differs, which here is the bundle ID in the set below.
    RecentUpdate b = a;
    b.bundleID = QStringLiteral("com.example.beta");
    b.name = QStringLiteral("Beta");
    RecentRowColumns::Lookups lookups;
    // The lookup answers with a backup for whatever entry it is asked about, so both rows have
    // something to restore and differ only in whether that restore is running.
    lookups.previous = [](const RecentUpdate &) {
        UpdateSafety::Backup backup;
        backup.version = QStringLiteral("1.0");
        return std::optional(backup);
    };
    lookups.restoring = {QStringLiteral("com.example.alpha")};
    // The last argument is the current time as the rows see it, one minute after the update.
    // Passing it in keeps the result independent of the clock.
    return RecentRowColumns::forList({a, b}, lookups, false, a.date.addSecs(60));
}

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name plus
// "_data", if there is one: the data slot fills a table and the test runs once per table row. The
// slots share no fields, so a test can be added, moved or run alone without touching the others.
class TestUpdateRows : public QObject
{
    Q_OBJECT

private slots:
    void fullRow_data()
    {
        // Columns are matched by name and type with the QFETCH and QTEST calls in fullRow(), while
        // the values of a row are matched by position. A new column therefore needs a value at the
        // same place in each row below.
        QTest::addColumn<RowState>("state");
        QTest::addColumn<int>("offer");
        QTest::addColumn<bool>("canOverride");
        QTest::addColumn<bool>("shortcut");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<bool>("showsShortcut");
        QTest::addColumn<QString>("address");

        // A default-constructed RowState stands for the idle state, in which nothing has been
        // started.
        const RowState idle;
        // The expected buttons are written the way slotText() prints them: title, press, then the
        // style if it is not secondary.
        const QString skip = QStringLiteral("Überspringen>skip");
        const QString install = QStringLiteral("Installieren>action/accent");
        const QString notes = QStringLiteral("Was ist neu>openAddress");
        const QString inApp = QStringLiteral("In der App>updateInApp");
        const QString retry = QStringLiteral("Erneut versuchen>retry/accent");
        const QString page = QStringLiteral("Download-Seite>openAddress");
        const QString stop = QStringLiteral("Nicht beobachten>stopWatching");
        const QString none;

        QTest::newRow("idle") << idle << int(plain) << false << false << "empty" << skip << install << "none" << true
                              << none;
        QTest::newRow("idle, notes") << idle << int(releaseNotes) << false << false << notes << skip << install
                                     << "none" << true << "https://example.com/notes/2.0";
        // Without an action the main slot is "empty", not "absent", so the column keeps its place
        // while skipping stays possible.
        QTest::newRow("idle, no action") << idle << int(noAction) << false << false << "empty" << skip << "empty"
                                         << "none" << true << none;
        // The override flag counts only in a failed state: idle still shows the skip button in the
        // second slot. The home page isn't offered here either, as the first slot takes release
        // notes only.
        QTest::newRow("idle, override left over") << idle << int(homepage) << true << true << "empty" << skip
                                                  << install << "none" << true << none;
        // Handed off and done keep the same buttons as idle. What sets them apart is the state
        // line, which fullRowTexts() checks for done.
        QTest::newRow("handed off") << RowState::handedOff("Installer geöffnet") << int(releaseNotes) << false
                                    << false << notes << skip << install << "none" << true
                                    << "https://example.com/notes/2.0";
        QTest::newRow("done") << RowState::done("Auf 2.0 aktualisiert") << int(plain) << false << false << "empty"
                              << skip << install << "none" << true << none;
        // While installing, the bar replaces all three buttons, so even the release notes that
        // this update has are not offered.
        QTest::newRow("installing") << RowState::installing(Step::of(Step::Kind::verifying)) << int(releaseNotes)
                                    << false << false << "absent" << "absent" << "absent" << "3W+20" << false << none;
        // Switching the shortcut on makes the bar 44 wider, from 3W+20 to 3W+64, instead of
        // showing the shortcut: showsShortcut stays false while the bar runs.
        QTest::newRow("installing, shortcut") << RowState::installing(Step::downloading(10, std::nullopt))
                                              << int(plain) << false << true << "absent" << "absent" << "absent"
                                              << "3W+64" << false << none;
        QTest::newRow("opening") << RowState::openingApp() << int(plain) << false << false << "absent" << "absent"
                                 << "absent" << "3W+20" << false << none;
        QTest::newRow("opening, shortcut") << RowState::openingApp() << int(plain) << false << true << "absent"
                                           << "absent" << "absent" << "3W+64" << false << none;
        // Watching keeps the main slot for the stop button, so the bar takes only 2W+10. The
        // shortcut stays visible beside it, which is why the next row expects the same width with
        // the shortcut on.
        QTest::newRow("watching") << RowState::watching("Im App Store geöffnet") << int(releaseNotes) << false
                                  << false << "absent" << "absent" << stop << "2W+10" << true << none;
        QTest::newRow("watching, shortcut") << RowState::watching("x") << int(noAction) << false << true << "absent"
                                            << "absent" << stop << "2W+10" << true << none;
        QTest::newRow("failed") << RowState::failed("Signatur fehlt") << int(plain) << false << false << inApp
                                << "empty" << retry << "none" << true << none;
        // The second slot of a failed row is chosen by rank: the override comes first, then the
        // home page, then the release notes, and without any of them it is blank. Here all three
        // are on offer and the override wins, so no address is expected.
        QTest::newRow("failed, override, home page")
            << RowState::failed("Signatur fehlt") << int(homepage | releaseNotes) << true << false << inApp
            << "Trotzdem installieren>override/danger" << retry << "none" << true << none;
        QTest::newRow("failed, home page") << RowState::failed("x") << int(homepage | releaseNotes) << false << false
                                           << inApp << page << retry << "none" << true << "https://example.com/";
        QTest::newRow("failed, notes only") << RowState::failed("x") << int(releaseNotes) << false << false << inApp
                                            << page << retry << "none" << true << "https://example.com/notes/2.0";
        // Retry is offered even when the update has no action of its own, and the shortcut being
        // on changes none of the slots.
        QTest::newRow("failed, no action") << RowState::failed("x") << int(noAction) << false << true << inApp
                                           << "empty" << retry << "none" << true << none;
    }
    void fullRow()
    {
        QFETCH(RowState, state);
        QFETCH(int, offer);
        QFETCH(bool, canOverride);
        QFETCH(bool, shortcut);
        const UpdateRowColumns row = UpdateRowColumns::make(update(offer), state, canOverride, shortcut);
        // QTEST compares with the named column of the current row and leaves the function on a
        // mismatch, so the checks below it don't run for that row.
        QTEST(slotText(row.first), "first");
        QTEST(slotText(row.second), "second");
        QTEST(slotText(row.main), "main");
        QTEST(barRule(row.bar), "bar");
        QTEST(row.showsShortcut, "showsShortcut");
        QFETCH(QString, address);
        // One column covers the address of two slots. The first slot counts if it opens an
        // address; otherwise the second does. In "failed, home page" the first slot is "In der
        // App", so the address read is the home page from the second.
        const QString opened = row.first.press == QLatin1String("openAddress") ? row.first.address : row.second.address;
        QCOMPARE(opened, address);
        // The form follows the switch alone, not the state: in "installing, shortcut" it is
        // "button" although showsShortcut is false. This holds for the bundle ID that update()
        // uses by default; shortcut() covers the others.
        QCOMPARE(row.shortcut.form, shortcut ? QStringLiteral("button") : QStringLiteral("none"));
        QCOMPARE(row.name, QStringLiteral("Öl Maler"));
        QCOMPARE(row.installedVersion, QStringLiteral("1.9"));
        QCOMPARE(row.latestVersion, QStringLiteral("2.0"));
    }

    // The state line, the bar's texts and the tooltips of the main button.
    void fullRowTexts()
    {
        const UpdateInfo info = update(plain);
        const auto failed = UpdateRowColumns::make(info, RowState::failed("Signatur\nfehlt"), false, false);
        // The expected text holds a backslash and the letter n, not a line break: a line break in
        // the message is shown in its escaped form.
        QCOMPARE(failed.stateLine.text, QStringLiteral("Signatur\\nfehlt"));
        QCOMPARE(failed.stateLine.symbol, QStringLiteral("exclamationmark.triangle.fill"));
        QCOMPARE(failed.stateLine.colorName, QStringLiteral("danger"));
        QVERIFY(failed.stateLine.wraps);
        const auto done = UpdateRowColumns::make(info, RowState::done("Fertig"), false, false);
        QCOMPARE(done.stateLine.symbol, QStringLiteral("checkmark.circle.fill"));
        QVERIFY(done.stateLine.bold);
        // These four states leave the state line blank. Watching, opening and installing speak
        // through the bar instead, and idle has nothing to report.
        for (const RowState &quiet : {RowState(), RowState::watching("w"), RowState::openingApp(),
                                      RowState::installing(Step::of(Step::Kind::checking))})
            QVERIFY(UpdateRowColumns::make(info, quiet, false, false).stateLine.text.isEmpty());

        const auto watching = UpdateRowColumns::make(info, RowState::watching("Im App Store geöffnet"), false, false);
        QCOMPARE(watching.bar.label, QStringLiteral("Wartet auf das Update …"));
        QCOMPARE(watching.bar.detail, QStringLiteral("Im App Store geöffnet"));
        // An invalid fraction is not the same as 0: it means that no progress is known.
        QVERIFY(!watching.bar.fraction.isValid());
        const auto opening = UpdateRowColumns::make(info, RowState::openingApp(), false, false);
        QCOMPARE(opening.bar.label, QStringLiteral("App wird geöffnet …"));
        QVERIFY(!opening.bar.fraction.isValid());
        // A download without a size shows the moving bar.
        const auto loading =
            UpdateRowColumns::make(info, RowState::installing(Step::downloading(10, std::nullopt)), false, false);
        QCOMPARE(loading.bar.label, QStringLiteral("Wird geladen …"));
        QVERIFY(!loading.bar.fraction.isValid());
        const auto checking =
            UpdateRowColumns::make(info, RowState::installing(Step::of(Step::Kind::checking)), false, false);
        // The checking step has a fraction although it is given no byte counts. QCOMPARE compares
        // doubles with a tolerance, so rounding in 0.94 does no harm.
        QCOMPARE(checking.bar.fraction.toDouble(), 0.94);

        QCOMPARE(UpdateRowColumns::tooltip({UpdateInfo::ActionKind::openWebsite, QUrl("https://vendor.example/dl")}),
                 QStringLiteral("Öffnet die Download-Seite des Herstellers (vendor.example)."));
        // A mailto address has no host, so the tooltip falls back to the whole address where it
        // would otherwise name just the host, as in "vendor.example" above.
        QCOMPARE(UpdateRowColumns::tooltip({UpdateInfo::ActionKind::openWebsite, QUrl("mailto:x@y")}),
                 QStringLiteral("Öffnet die Download-Seite des Herstellers (mailto:x@y)."));
        QCOMPARE(done.main.tooltip, UpdateRowColumns::tooltip({UpdateInfo::ActionKind::install, {}}));
        // The explanation is joined from two parts: the mechanism's own sentence and one naming
        // the source of the latest version, here the Sparkle source that update() sets.
        QCOMPARE(done.mechanismExplanation,
                 info.mechanism.explanation() + QStringLiteral(" Neueste Version laut: Update-Server des Herstellers."));

        UpdateInfo bare = update(plain);
        // Both versions are optional. Clearing them shows that a missing version turns into a dash
        // rather than an empty cell.
        bare.app.version.reset();
        bare.latestVersion.reset();
        const auto dashes = UpdateRowColumns::make(bare, RowState(), false, false);
        QCOMPARE(dashes.installedVersion, QStringLiteral("–"));
        QCOMPARE(dashes.latestVersion, QStringLiteral("–"));
    }

    void compactRow_data()
    {
        QTest::addColumn<RowState>("state");
        QTest::addColumn<int>("pill"); // -1: derived
        QTest::addColumn<bool>("hasMiddle");
        QTest::addColumn<bool>("reservesMiddle");
        QTest::addColumn<bool>("shortcut");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("pillRaw");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("trailing");
        QTest::addColumn<bool>("showsShortcut");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("line");

        const RowState idle;
        // The middle column has three outcomes: "control" if the row has a middle, "empty" if it
        // has none but must reserve the space, and "absent" if neither is asked for. The first
        // three rows go through them in that order.
        QTest::newRow("idle, middle") << idle << -1 << true << false << false << "columns" << "available"
                                      << "control" << "section" << true << "none" << "";
        QTest::newRow("idle, reserve") << idle << -1 << false << true << false << "columns" << "available" << "empty"
                                       << "section" << true << "none" << "";
        QTest::newRow("idle, no middle") << idle << -1 << false << false << true << "columns" << "available"
                                         << "absent" << "section" << true << "none" << "";
        // A fixed pill overrides the derived one: the update itself is still available, yet the
        // pill reads "skipped".
        QTest::newRow("skipped section") << idle << int(UpdateStatusPill::skipped) << false << true << false
                                         << "columns" << "skipped" << "empty" << "section" << true << "none" << "";
        QTest::newRow("done") << RowState::done("Aktualisiert") << -1 << true << false << false << "columns"
                              << "available" << "control" << "section" << true << "none" << "Aktualisiert";
        QTest::newRow("failed") << RowState::failed("Ging nicht") << -1 << false << false << false << "columns"
                                << "available" << "absent" << "section" << true << "none" << "Ging nicht";
        QTest::newRow("handed off") << RowState::handedOff("Übergeben") << -1 << false << false << false
                                    << "columns" << "available" << "absent" << "section" << true << "none"
                                    << "Übergeben";
        // The compact row has no bar for an installation and keeps its columns, whereas the full
        // row in the same state swaps its buttons for a bar of 3W+20.
        QTest::newRow("installing shows nothing more")
            << RowState::installing(Step::of(Step::Kind::installing)) << -1 << true << false << false << "columns"
            << "available" << "control" << "section" << true << "none" << "";
        // The mode outranks the middle flags: both are set here, yet the middle is absent because
        // the bar takes its place. Opening, below, also drops the trailing column and the
        // shortcut, and its bar grows to 3W+64 when the shortcut is on.
        QTest::newRow("watching") << RowState::watching("Wartet") << -1 << true << true << true << "watching"
                                  << "available" << "absent" << "stopWatching" << true << "2W+10" << "";
        QTest::newRow("opening") << RowState::openingApp() << -1 << true << false << false << "opening"
                                 << "available" << "absent" << "absent" << false << "3W+20" << "";
        QTest::newRow("opening, shortcut on") << RowState::openingApp() << -1 << false << true << true << "opening"
                                              << "available" << "absent" << "absent" << false << "3W+64" << "";
    }
    void compactRow()
    {
        QFETCH(RowState, state);
        QFETCH(int, pill);
        QFETCH(bool, hasMiddle);
        QFETCH(bool, reservesMiddle);
        QFETCH(bool, shortcut);
        // The table holds a plain int, so a negative number stands for no fixed pill and anything
        // else is cast back to the enum. A pill case with a negative value could not be expressed
        // this way.
        const std::optional<UpdateStatusPill> fixed =
            pill < 0 ? std::nullopt : std::optional(UpdateStatusPill(UpdateStatusPill::Case(pill)));
        // The update is the same for each row of the table, so differences in the result come from
        // the state, the pill and the flags alone.
        const CompactRowColumns row = CompactRowColumns::make(update(plain), QStringLiteral("Version 1.9"), state,
                                                              fixed, hasMiddle, reservesMiddle, shortcut);
        QTEST(row.mode, "mode");
        QTEST(row.pill.rawValue(), "pillRaw");
        QTEST(row.middle, "middle");
        QTEST(row.trailing, "trailing");
        QTEST(row.showsShortcut, "showsShortcut");
        QTEST(barRule(row.bar), "bar");
        QTEST(row.stateLine.text, "line");
        QCOMPARE(row.detail, QStringLiteral("Version 1.9"));
    }

    // The mechanism badge is muted only for an unknown mechanism.
    void compactMechanism()
    {
        const auto known = CompactRowColumns::make(update(plain), {}, RowState(), std::nullopt, false, false, false);
        QCOMPARE(known.mechanismLabel, QStringLiteral("Sparkle"));
        QCOMPARE(known.mechanismFillColorName, QStringLiteral("badgeFill"));
        // The noAction update is used for its mechanism of kind other, which is the case that gets
        // the muted colours.
        const auto other = CompactRowColumns::make(update(noAction), {}, RowState(), std::nullopt, false, false, false);
        QCOMPARE(other.mechanismLabel, QStringLiteral("Unbekannt"));
        QCOMPARE(other.mechanismTextColorName, QStringLiteral("badgeMutedText"));
        QCOMPARE(other.mechanismFillColorName, QStringLiteral("badgeMutedFill"));
    }

    void shortcut_data()
    {
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("form");
        // Bundle IDs starting with "com.apple." get a placeholder instead of a button. The dot
        // belongs to the prefix: "com.applex" in the next row gets the button. Switched off, the
        // form is "none" for both kinds of app.
        QTest::newRow("apple") << "com.apple.x" << true << "placeholder";
        QTest::newRow("apple-like") << "com.applex" << true << "button";
        QTest::newRow("apple, off") << "com.apple.x" << false << "none";
        QTest::newRow("other, off") << "com.example.maler" << false << "none";
        QTest::newRow("other") << "com.example.maler" << true << "button";
    }
    void shortcut()
    {
        QFETCH(QString, bundleID);
        QFETCH(bool, on);
        QFETCH(QString, form);
        const UpdateInfo info = update(plain, bundleID);
        const UninstallShortcutLook look = UninstallShortcutLook::of(info.app, on);
        QCOMPARE(look.form, form);
        if (form == QLatin1String("button")) {
            QCOMPARE(look.tooltip, QStringLiteral("„Öl Maler“ deinstallieren – öffnet „Deinstallieren“ mit dieser App"));
            QCOMPARE(look.accessibleName, QStringLiteral("Öl Maler deinstallieren"));
        } else {
            QVERIFY(look.tooltip.isEmpty());
        }
        // The full and the compact row must carry the very look that of() gives, so the rule can't
        // drift apart between the two lists.
        QCOMPARE(UpdateRowColumns::make(info, RowState(), false, on).shortcut, look);
        QCOMPARE(CompactRowColumns::make(info, {}, RowState(), std::nullopt, false, false, on).shortcut, look);
    }

    // The trash and restore columns follow the whole list: an entry without
    // files or backup keeps a blank column while another fills it.
    void recentRows()
    {
        // A fixed time is passed on to forList(), so that the age of the entries and their expiry
        // don't depend on when the test runs.
        const QDateTime now(QDate(2026, 3, 9), QTime(12, 0), Qt::UTC);
        auto entry = [&](const QString &name, const QString &bundleID, const QString &to) {
            RecentUpdate r;
            r.url = QStringLiteral("/Applications/%1.app").arg(name);
            r.name = name;
            r.bundleID = bundleID;
            r.fromVersion = QStringLiteral("1.0");
            r.toVersion = to;
            r.date = now.addSecs(-7200);
            r.method = QStringLiteral("Über Quorvel installiert");
            return r;
        };
        QList<RecentUpdate> list{entry("Alpha", "com.example.alpha", "2.0"), entry("Beta", "com.example.beta", "3.0"),
                                 entry("Gamma", "com.example.gamma", "4.0")};
        // Gamma is the only entry already launched, ten minutes ago, so its countdown starts at
        // the launch while the other two count from the update two hours ago.
        list[2].launchedAt = now.addSecs(-600);
        UpdateSafety::Backup alphaBackup;
        alphaBackup.version = QStringLiteral("1.0");
        UpdateSafety::Backup gammaBackup;
        // This backup has a build but no version, so the texts for Gamma must fall back to "123".
        gammaBackup.build = QStringLiteral("123");
        RecentRowColumns::Lookups lookups;
        lookups.previous = [&](const RecentUpdate &r) -> std::optional<UpdateSafety::Backup> {
            if (r.bundleID == QLatin1String("com.example.alpha"))
                return alphaBackup;
            if (r.bundleID == QLatin1String("com.example.gamma"))
                return gammaBackup;
            return std::nullopt;
        };
        // Only Alpha has files left. That is enough to give all three rows a trash column, with
        // Beta and Gamma blank.
        lookups.downloads = [](const RecentUpdate &r) {
            return r.name == QLatin1String("Alpha")
                ? QStringList{"/Users/u/Downloads/Alpha 2.0.dmg", "/Users/u/Downloads/Alpha-arm.dmg"}
                : QStringList();
        };
        // Restoring entries are named by bundle ID. Gamma also has a backup, so its button stays
        // in place but is disabled and retitled.
        lookups.restoring = {QStringLiteral("com.example.gamma")};

        const QList<RecentRowColumns> rows = RecentRowColumns::forList(list, lookups, true, now);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(slotText(rows[0].trash), QStringLiteral("DMG löschen>trashDownloads"));
        QCOMPARE(rows[0].trash.tooltip,
                 QStringLiteral("Heruntergeladene Dateien, aus denen das Update kam, in den Papierkorb legen: "
                                "Alpha 2.0.dmg, Alpha-arm.dmg"));
        QCOMPARE(slotText(rows[1].trash), QStringLiteral("empty"));
        QCOMPARE(slotText(rows[2].trash), QStringLiteral("empty"));
        QCOMPARE(slotText(rows[0].restore), QStringLiteral("Vorherige Version>restore"));
        QCOMPARE(slotText(rows[1].restore), QStringLiteral("empty"));
        QCOMPARE(slotText(rows[2].restore), QStringLiteral("Wird zurückgelegt …>restore/off"));
        QVERIFY(rows[2].restore.tooltip.startsWith(QStringLiteral("Version 123 wurde vor dem Update gesichert")));
        for (const RecentRowColumns &row : rows) {
            QVERIFY(row.showsUninstallSpace);
            QCOMPARE(slotText(row.openApp), QStringLiteral("App öffnen>openApp"));
            QCOMPARE(row.badgeText, QStringLiteral("App ist aktuell"));
        }
        // Only the two ends are compared. The date text between them is left open, so its format
        // can change without breaking this test.
        QCOMPARE(rows[0].dateAndMethod.endsWith(QStringLiteral(" · Über Quorvel installiert")), true);
        QVERIFY(rows[0].dateAndMethod.startsWith(QStringLiteral("· ")));

        // The countdown: from the update, or from the first launch.
        QCOMPARE(rows[0].startsAt, list[0].date);
        // An entry that was not launched lasts a day from the update: Alpha was updated at 10:00
        // on 9 March and expires at 10:00 on 10 March.
        QCOMPARE(rows[0].expiresAt, list[0].date.addSecs(86400));
        QVERIFY(!rows[0].launched);
        QCOMPARE(rows[2].startsAt, *list[2].launchedAt);
        // After the first launch one hour counts instead: Gamma was launched at 11:50 and expires
        // at 12:50, well before the day from its update would be over.
        QCOMPARE(rows[2].expiresAt, list[2].launchedAt->addSecs(3600));
        QVERIFY(rows[2].launched);

        // The confirmations.
        QCOMPARE(rows[0].restoreTitle, QStringLiteral("„Alpha“ auf Version 1.0 zurücksetzen?"));
        QCOMPARE(rows[2].restoreMessage,
                 QStringLiteral("Die gesicherte Version 123 kommt an ihren Platz, Version 4.0 in den Papierkorb. Läuft "
                                "die App, wird sie dafür beendet."));
        QCOMPARE(rows[0].trashTitle, QStringLiteral("Heruntergeladene DMG-Dateien löschen?"));
        QCOMPARE(rows[0].trashMessage,
                 QStringLiteral("• Alpha 2.0.dmg\n• Alpha-arm.dmg\n\n„Alpha“ ist bereits installiert und geprüft – "
                                "die Dateien werden nicht mehr gebraucht."));
        const DialogRequest::Content restore = rows[0].restoreConfirmation();
        // The order of the buttons is part of what is checked: the action comes first and
        // cancelling second, in both confirmations.
        QCOMPARE(restore.buttons, QStringList({"Vorherige Version zurücklegen", "Abbrechen"}));
        QCOMPARE(rows[0].trashConfirmation().buttons, QStringList({"In den Papierkorb legen", "Abbrechen"}));
        // Without a backup at that moment the title names the version before the update.
        QCOMPARE(rows[1].restoreTitle, QStringLiteral("„Beta“ auf Version 1.0 zurücksetzen?"));

        // One file, the singular texts; columns no entry fills are left out.
        lookups.downloads = [](const RecentUpdate &r) {
            return r.name == QLatin1String("Beta") ? QStringList{"/Users/u/Downloads/Beta.dmg"} : QStringList();
        };
        // Gamma is still in the restoring set, but with no backup for any entry the whole restore
        // column goes. Being restored does not keep the column alone.
        lookups.previous = [](const RecentUpdate &) { return std::optional<UpdateSafety::Backup>(); };
        const QList<RecentRowColumns> single = RecentRowColumns::forList(list, lookups, false, now);
        QCOMPARE(single[1].trash.tooltip,
                 QStringLiteral("Heruntergeladene Datei, aus der das Update kam, in den Papierkorb legen: Beta.dmg"));
        QCOMPARE(single[1].trashTitle, QStringLiteral("Heruntergeladene DMG-Datei löschen?"));
        QVERIFY(single[1].trashMessage.endsWith(QStringLiteral("die Datei wird nicht mehr gebraucht.")));
        // Alpha has no file this time but keeps a blank slot, because Beta fills the column. With
        // no files at all, further down, the slots turn from "empty" to "absent".
        QCOMPARE(slotText(single[0].trash), QStringLiteral("empty"));
        for (const RecentRowColumns &row : single) {
            QCOMPARE(slotText(row.restore), QStringLiteral("absent"));
            QVERIFY(!row.showsUninstallSpace);
        }
        lookups.downloads = [](const RecentUpdate &) { return QStringList(); };
        for (const RecentRowColumns &row : RecentRowColumns::forList(list, lookups, false, now))
            QCOMPARE(slotText(row.trash), QStringLiteral("absent"));
    }

    // The backup goes with its entry, so the restore tooltip promises no days.
    void restoreTooltipPromisesNoDays()
    {
        const auto rows = restoringRows();
        // This entry is being restored, yet the tooltip is the usual one: a running restore
        // changes the button's title and enabled state, not its explanation.
        QCOMPARE(rows[0].restore.tooltip,
                 QStringLiteral("Version 1.0 wurde vor dem Update gesichert und lässt sich zurücklegen, solange dieser "
                                "Eintrag steht. Die neue Version kommt dann in den Papierkorb."));
    }

    // "Erledigt" discards the backup: it waits while that version is being
    // put back. Another entry's restore changes nothing here.
    void dismissWaitsForRestore()
    {
        const auto rows = restoringRows();
        QVERIFY(!rows[0].restore.enabled);
        QVERIFY(!rows[0].canDismiss);
        // Beta has the same path as the entry being restored but another bundle ID, so it can
        // still be dismissed and restored.
        QVERIFY(rows[1].canDismiss);
        QVERIFY(rows[1].restore.enabled);
        QCOMPARE(rows[1].restore.title, QStringLiteral("Vorherige Version"));
    }

    // Addresses from feeds and bundles count only as web pages; anything
    // else is as good as absent.
    void addressesOnlyWebPages_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("offered");
        QTest::newRow("https") << "https://example.com/notes" << true;
        QTest::newRow("http") << "http://example.com/notes" << true;
        // QUrl turns the scheme into lower case when it parses the address, so a check against
        // "https" also accepts this spelling.
        QTest::newRow("upper-case scheme") << "HTTPS://example.com/notes" << true;
        QTest::newRow("file") << "file:///Applications/Calculator.app" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "x-apple.systempreferences:com.apple.preference" << false;
        QTest::newRow("ftp") << "ftp://example.com/app.dmg" << false;
        QTest::newRow("smb") << "smb://server/share/App.app" << false;
        // The scheme alone is not enough: "https:notes" parses with the right scheme but has no
        // host, and so it is turned down.
        QTest::newRow("no host") << "https:notes" << false;
        QTest::newRow("relative") << "notes.html" << false;
    }
    void addressesOnlyWebPages()
    {
        QFETCH(QString, address);
        QFETCH(bool, offered);
        const QUrl url(address);
        // Release notes: "Was ist neu", and "Download-Seite" of a failed row.
        UpdateInfo notes = update(plain);
        notes.releaseNotesURL = url;
        // The base update has no address of its own, so whether a button appears depends on the
        // address under test alone. Idle shows it in the first slot, a failed row in the second.
        QCOMPARE(UpdateRowColumns::make(notes, RowState(), false, false).first.isButton(), offered);
        QCOMPARE(UpdateRowColumns::make(notes, RowState::failed("x"), false, false).second.isButton(), offered);
        // The home page, with release notes behind it.
        UpdateInfo home = update(releaseNotes);
        home.homepage = url;
        const UpdateSlot page = UpdateRowColumns::make(home, RowState::failed("x"), false, false).second;
        QCOMPARE(page.address, offered ? url.toString() : QStringLiteral("https://example.com/notes/2.0"));
        // The website action: the download page, else the home page, else none.
        UpdateInfo site = update(noAction);
        site.downloadPage = url;
        const UpdateRowColumns row = UpdateRowColumns::make(site, RowState(), false, false);
        QCOMPARE(row.main.isButton(), offered);
        QCOMPARE(UpdateLinks::action(site).has_value(), offered);
        site.homepage = QUrl("https://example.com/");
        // Now that a valid home page is set there is an action in either case, so the result can
        // be dereferenced. A rejected download page gives way to the home page, an accepted one
        // still comes first.
        QCOMPARE(UpdateLinks::action(site)->url, offered ? url : QUrl("https://example.com/"));
        site.directDownload = url;
        // webOnly() returns an update in which an address that is no web page has been removed, so
        // the optional is empty rather than holding the rejected address.
        QCOMPARE(UpdateLinks::webOnly(site).directDownload.has_value(), offered);
        // The store's own address is ours, not the feed's.
        UpdateInfo store = update(noAction);
        store.mechanism = UpdateMechanism::of(UpdateMechanism::Kind::appStore);
        // This scheme would be turned down in any of the fields above. In storeURL it is accepted,
        // and the action is to open the App Store.
        store.storeURL = QUrl("macappstore://apps.apple.com/app/id1");
        QCOMPARE(UpdateLinks::action(store)->kind, UpdateInfo::ActionKind::openAppStore);
    }

    // A backup without version and build shows the en dash.
    void backupLabel()
    {
        UpdateSafety::Backup backup;
        QCOMPARE(RecentRowColumns::backupLabel(backup), QStringLiteral("–"));
        // The fields are filled from the weakest to the strongest, so each step must overrule the
        // one before: the dash gives way to the build, and the build to the version.
        backup.build = QStringLiteral("123");
        QCOMPARE(RecentRowColumns::backupLabel(backup), QStringLiteral("123"));
        backup.version = QStringLiteral("2.1");
        QCOMPARE(RecentRowColumns::backupLabel(backup), QStringLiteral("2.1"));
    }
};

} // namespace tst_update_rows

// The macro defines main(), so it has to stand outside the namespace. The moc file is included
// after the class because a Q_OBJECT class declared in a .cpp file needs its generated code in the
// same translation unit.
QTEST_MAIN(tst_update_rows::TestUpdateRows)
#include "tst_update_rows.moc"
