// The words of the updates screen as tables: the status pills, the update
// kinds with the kind filter's menu, the arrangement, the countdown texts and
// its ring, and the shared column widths.
#include "Clock.h"
#include "Defaults.h"
#include "NoticeDismissal.h"
#include "RecentCountdown.h"
#include "RecentUpdate.h"
#include "Theme.h"
#include "Typography.h"
#include "UpdateGrid.h"
#include "UpdateVocabulary.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace tst_update_texts {

// Builds the input of the pill rows on one fixed application, so two rows differ only in status,
// source and the pending flag. The umlaut and the space in name and path are deliberate parts of
// that input.
UpdateInfo withStatus(UpdateInfo::Status status, UpdateInfo::Source source = UpdateInfo::Source::none,
                      bool pending = false)
{
    UpdateInfo info;
    info.app.url = QStringLiteral("/Applications/Öl Maler.app");
    info.app.name = QStringLiteral("Öl Maler");
    info.app.bundleID = QStringLiteral("com.example.oel");
    info.status = status;
    info.source = source;
    // Without the flag, pending keeps its default. That alone separates the row "managed, pending,
    // feed" from "managed, feed", which share status and source but expect different pills.
    if (pending)
        info.pending = PendingUpdate{QStringLiteral("3.1"), QStringLiteral("Sparkle")};
    return info;
}

// All times fall on one fixed day in UTC, so neither the local zone nor a clock change can shift a
// difference. The hour must stay within 0 to 23; rows that need the next day spell out their own
// QDateTime.
QDateTime at(int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 3, 9), QTime(hour, minute, second), Qt::UTC);
}

using Status = UpdateInfo::Status;
using StatusKind = UpdateInfo::StatusKind;
using Source = UpdateInfo::Source;

class TestUpdateTexts : public QObject
{
    Q_OBJECT

private slots:
    // The theme is shared by the whole process, so the appearance is pinned before the first
    // colour is compared and released again in cleanupTestCase().
    void initTestCase() { Theme::shared().pinAppearance(Theme::Appearance::light); }
    void cleanupTestCase() { Theme::shared().pinAppearance(std::nullopt); }

    // The columns text and fill hold names of theme colours, not words on screen. The label column
    // holds the words.
    void pills_data()
    {
        QTest::addColumn<UpdateInfo>("info");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fill");
        QTest::newRow("available") << withStatus(Status::of(StatusKind::available)) << "available"
                                   << "Update verfügbar" << "accent" << "accentTint";
        QTest::newRow("up to date") << withStatus(Status::of(StatusKind::upToDate)) << "upToDate" << "Aktuell"
                                    << "successText" << "successTint";
        // A pending update decides the pill of a self-managed application before its source is
        // looked at: feed and store both give "pending" here, while without one they part into
        // "fromVendor" and "selfUpdating".
        QTest::newRow("managed, pending, feed")
            << withStatus(Status::of(StatusKind::managedByApp), Source::appFeed, true) << "pending" << "Update bereit"
            << "accent" << "accentTint";
        QTest::newRow("managed, pending, store")
            << withStatus(Status::of(StatusKind::managedByApp), Source::appStore, true) << "pending"
            << "Update bereit" << "accent" << "accentTint";
        QTest::newRow("managed, feed") << withStatus(Status::of(StatusKind::managedByApp), Source::appFeed)
                                       << "fromVendor" << "Neu beim Hersteller" << "accent" << "accentTint";
        // With nothing pending, appFeed is the one source that yields "fromVendor"; these four all
        // fall to "selfUpdating". The source's raw value goes into the row name so that each row
        // can be told apart and run alone.
        for (const Source source : {Source::appStore, Source::sparkle, Source::homebrew, Source::none})
            QTest::addRow("managed, %s", qPrintable(UpdateInfo::rawValue(source)))
                << withStatus(Status::of(StatusKind::managedByApp), source) << "selfUpdating"
                << "Aktualisiert sich selbst" << "badgeText" << "badgeFill";
        QTest::newRow("unconfirmed") << withStatus(Status::of(StatusKind::unconfirmed)) << "unconfirmed"
                                     << "Nicht bestätigt" << "hintText" << "hintTint";
        // The reason carries a line break and markup on purpose: label and raw value must stay the
        // fixed words whatever the reason says.
        QTest::newRow("unknown with a reason")
            << withStatus(Status::unknown(QStringLiteral("Kein Feed\n<b>gefunden</b>"))) << "unknown" << "Unbekannt"
            << "badgeMutedText" << "badgeMutedFill";
    }
    void pills()
    {
        QFETCH(UpdateInfo, info);
        QFETCH(QString, raw);
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(QString, fill);
        const UpdateStatusPill pill = UpdateStatusPill::of(info);
        QCOMPARE(pill.rawValue(), raw);
        QCOMPARE(pill.label(), label);
        QCOMPARE(pill.textColorName(), text);
        QCOMPARE(pill.fillColorName(), fill);
        // The name and the colour are separate methods of the pill, so both are checked: the
        // colour must be what the theme gives for the expected name.
        QCOMPARE(pill.textColor(), Theme::shared().named(text));
        QCOMPARE(pill.fillColor(), Theme::shared().named(fill));
        QVERIFY(!pill.explanation().isEmpty());
    }

    // Every case has its own label and explanation; skipped only by name.
    void pillCases()
    {
        const QList<UpdateStatusPill> all = UpdateStatusPill::allCases();
        // The rows of pills() reach seven of the eight cases. The eighth, skipped, cannot come out
        // of that table and is covered only here.
        QCOMPARE(all.size(), 8);
        QStringList labels;
        QStringList explanations;
        for (const UpdateStatusPill pill : all) {
            labels << pill.label();
            explanations << pill.explanation();
            // Each raw value must lead back to its own case. Wrapping the pill in an optional lets
            // a failed lookup show up as a mismatch instead of being dereferenced.
            QCOMPARE(UpdateStatusPill::fromRawValue(pill.rawValue()), std::optional(pill));
        }
        // Comparing the whole list pins the order of allCases() as well as the words, so moving a
        // case fails here too.
        QCOMPARE(labels,
                 QStringList({"Update verfügbar", "Übersprungen", "Update bereit", "Neu beim Hersteller",
                              "Aktualisiert sich selbst", "Nicht bestätigt", "Aktuell", "Unbekannt"}));
        // A set drops duplicates, so a size of 8 from eight pills means that no two share an
        // explanation.
        QCOMPARE(QSet<QString>(explanations.begin(), explanations.end()).size(), 8);
        QCOMPARE(UpdateStatusPill(UpdateStatusPill::skipped).explanation(),
                 QStringLiteral("Diese Version wird nicht mehr gemeldet. Eine noch neuere erscheint wieder."));
        // The lookup is case sensitive: "Skipped" is not "skipped" and gives no pill rather than a
        // default one.
        QCOMPARE(UpdateStatusPill::fromRawValue(QStringLiteral("Skipped")), std::nullopt);
    }

    // The action kind travels through the table as an int and is cast back in kinds(). Title and
    // button text are separate columns because they can differ, as with "Direkt installieren" and
    // "Installieren".
    void kinds_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("action");
        QTest::newRow("install") << "install" << "Direkt installieren" << "Installieren"
                                 << int(UpdateInfo::ActionKind::install);
        QTest::newRow("appStore") << "appStore" << "App Store" << "Im App Store"
                                  << int(UpdateInfo::ActionKind::openAppStore);
        QTest::newRow("inApp") << "inApp" << "In der App" << "In der App" << int(UpdateInfo::ActionKind::updateInApp);
        QTest::newRow("website") << "website" << "Download-Seite" << "Download-Seite"
                                 << int(UpdateInfo::ActionKind::openWebsite);
    }
    void kinds()
    {
        QFETCH(QString, raw);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QFETCH(int, action);
        const auto kind = UpdateKind::fromRawValue(raw);
        // QVERIFY leaves the function when it fails, so the dereferences below never meet an empty
        // optional.
        QVERIFY(kind);
        QCOMPARE(kind->rawValue(), raw);
        QCOMPARE(kind->title(), title);
        QCOMPARE(kind->buttonTitle(), button);
        QVERIFY(!kind->explanation().isEmpty());
        // Only the case of the action counts, not the page it opens.
        for (const QUrl &url : {QUrl(), QUrl("https://example.com/download"), QUrl("https://example.com")})
            QCOMPARE(UpdateKind::fromAction(UpdateInfo::Action{UpdateInfo::ActionKind(action), url}), kind);
    }

    void kindsOutsideTheSet()
    {
        QCOMPARE(UpdateKind::fromAction(std::nullopt), std::nullopt);
        // "all" is the filter's word for every kind and must not parse as a kind itself. The
        // others show that neither case nor a trailing space is forgiven.
        for (const QString raw : {"all", "", "Install", "website ", "appstore"})
            QVERIFY2(!UpdateKind::fromRawValue(raw), qPrintable(raw));
        QList<QString> order;
        for (const UpdateKind kind : UpdateKind::allCases())
            order << kind.rawValue();
        QCOMPARE(order, QList<QString>({"install", "appStore", "inApp", "website"}));
    }

    void arrangement()
    {
        QCOMPARE(UpdateArrangement::stored(QStringLiteral("byKind")), UpdateArrangement(UpdateArrangement::byKind));
        // Reading the stored arrangement never fails: an empty, unknown or wrongly cased value
        // falls back to byName, unlike the kinds and pills, which give nothing for such text.
        for (const QString raw : {"byName", "", "ByKind", "bogus"})
            QCOMPARE(UpdateArrangement::stored(raw), UpdateArrangement(UpdateArrangement::byName));
        QCOMPARE(UpdateArrangement(UpdateArrangement::byName).title(), QStringLiteral("Nach Name"));
        QCOMPARE(UpdateArrangement(UpdateArrangement::byKind).title(), QStringLiteral("Nach Update-Art"));
    }

    // The menu lists "all", a divider and the kinds that have updates, with
    // their counts; the entry of the filter is chosen, a bogus filter marks
    // none and keeps nothing.
    void kindMenu_data()
    {
        QTest::addColumn<QString>("filter");
        // The index counts every menu entry, the divider included: 0 is "all", 1 the divider, 2
        // install, 3 appStore. A value of -1 means that no entry is marked.
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QList<bool>>("keeps");
        // keeps: install, appStore, appStore, no kind
        QTest::newRow("all") << "all" << 0 << QList<bool>{true, true, true, true};
        QTest::newRow("appStore") << "appStore" << 3 << QList<bool>{false, true, true, false};
        // "website" is a valid kind, but none of the four updates has it, so the menu holds no
        // entry to mark and the filter keeps nothing. The result equals that of a bogus filter.
        QTest::newRow("kind with none left") << "website" << -1 << QList<bool>{false, false, false, false};
        QTest::newRow("bogus") << "Bogus" << -1 << QList<bool>{false, false, false, false};
        QTest::newRow("empty") << "" << -1 << QList<bool>{false, false, false, false};
    }
    void kindMenu()
    {
        QFETCH(QString, filter);
        QFETCH(int, chosen);
        QFETCH(QList<bool>, keeps);
        // The last update has no kind. It counts in "Alle Arten (4)" but gets no entry of its own,
        // so the kinds add up to 1 + 2 = 3.
        const QList<std::optional<UpdateKind>> kinds{UpdateKind(UpdateKind::install), UpdateKind(UpdateKind::appStore),
                                                     UpdateKind(UpdateKind::appStore), std::nullopt};
        const QList<UpdateKindMenuEntry> menu = UpdateKindFilter::menu(kinds, filter);
        QStringList titles;
        for (const UpdateKindMenuEntry &entry : menu)
            titles << (entry.isDivider ? QStringLiteral("—") : entry.title + QLatin1Char('=') + entry.value);
        QCOMPARE(titles, QStringList({"Alle Arten (4)=all", "—", "Direkt installieren (1)=install",
                                      "App Store (2)=appStore"}));
        // The index starts at 0 and so never equals -1; for those rows the loop demands that every
        // entry, divider included, is unmarked.
        for (qsizetype i = 0; i < menu.size(); ++i)
            QCOMPARE(menu.at(i).isChosen, i == chosen);
        for (qsizetype i = 0; i < kinds.size(); ++i)
            QCOMPARE(UpdateKindFilter::keeps(filter, kinds.at(i)), keeps.at(i));
    }

    // Time left is rounded up to whole minutes, with 1 as the least even when the end has passed.
    // Once the rounded minutes reach 60 the text turns to hours, also rounded up: 61 s gives 2
    // minutes, 59 min 30 s gives 60 minutes and so 1 hour, 61 min gives 2 hours.
    void countdown_data()
    {
        QTest::addColumn<qint64>("left"); // ms
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<QString>("text");
        QTest::newRow("past") << qint64(-3600'000) << "noch 1 Min." << "blendet sich in 1 Min. aus";
        QTest::newRow("0 s") << qint64(0) << "noch 1 Min." << "blendet sich in 1 Min. aus";
        QTest::newRow("1 s") << qint64(1000) << "noch 1 Min." << "blendet sich in 1 Min. aus";
        QTest::newRow("61 s") << qint64(61'000) << "noch 2 Min." << "blendet sich in 2 Min. aus";
        QTest::newRow("59 min") << qint64(59 * 60'000) << "noch 59 Min." << "blendet sich in 59 Min. aus";
        QTest::newRow("59 min 30 s") << qint64(59 * 60'000 + 30'000) << "noch 1 Std." << "blendet sich in 1 Std. aus";
        QTest::newRow("60 min") << qint64(60 * 60'000) << "noch 1 Std." << "blendet sich in 1 Std. aus";
        QTest::newRow("61 min") << qint64(61 * 60'000) << "noch 2 Std." << "blendet sich in 2 Std. aus";
        QTest::newRow("24 h") << qint64(24 * 3600'000) << "noch 24 Std." << "blendet sich in 24 Std. aus";
    }
    void countdown()
    {
        QFETCH(qint64, left);
        QFETCH(QString, shortText);
        QFETCH(QString, text);
        const QDateTime now = at(10);
        const QDateTime until = now.addMSecs(left);
        QCOMPARE(RecentCountdown::shortText(until, now), shortText);
        QCOMPARE(RecentCountdown::text(until, now, false), text);
        // The flag only puts a prefix before the same text; the time itself is worked out no
        // differently.
        QCOMPARE(RecentCountdown::text(until, now, true), QStringLiteral("läuft – ") + text);
        // The tooltip embeds the long text with its prefix, so its rounding has to agree with
        // text() for the same end and flag.
        QCOMPARE(RecentCountdown::tooltip(until, now, true),
                 QStringLiteral("Erledigt – jetzt ausblenden. Sonst verschwindet der Eintrag von selbst (läuft – %1). "
                                "Die gesicherte Vorversion wird dabei gelöscht.")
                     .arg(text));
    }

    // The ring counts from the first launch when there is one; an end not
    // after the start leaves it empty.
    void ring_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("launchedAt");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<double>("fraction");
        QTest::newRow("fresh") << at(10) << QDateTime() << at(10) << 1.0;
        // Without a launch the span is a day from the update: at noon 12 of 24 hours are left,
        // which is 0.5.
        QTest::newRow("half a day") << at(0) << QDateTime() << at(12) << 0.5;
        // A launch moves the start to 1:00 and the end to one hour later. At 1:30, 30 of 60
        // minutes are left.
        QTest::newRow("launched, half an hour on") << at(0) << at(1) << at(1, 30) << 0.5;
        // The earlier end holds: a launch 23.5 h on still ends a day after the update.
        QTest::newRow("launched late") << at(0) << at(23, 30) << at(23, 45) << 0.5;
        // The day ends at midnight, so the span from 23:30 is only 1800 s, and one second before
        // the end 1/1800 of it remains.
        QTest::newRow("late launch, 30 min on") << at(0) << at(23, 30) << at(23, 59, 59) << 1.0 / 1800;
        // The end was 2:00. An hour past it the plain quotient would be -1, so the fraction has to
        // stop at 0.
        QTest::newRow("run out") << at(0) << at(1) << at(3) << 0.0;
        QTest::newRow("launch after the end") << at(0) << QDateTime(QDate(2026, 3, 10), QTime(1, 0), Qt::UTC)
                                              << at(12) << 0.0;
        // Start and end fall together here, a span of zero that must not be divided by.
        QTest::newRow("launch at the end") << at(0) << QDateTime(QDate(2026, 3, 10), QTime(0, 0), Qt::UTC) << at(12)
                                           << 0.0;
    }
    void ring()
    {
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, launchedAt);
        QFETCH(QDateTime, now);
        QFETCH(double, fraction);
        RecentUpdate record;
        record.date = date;
        // An invalid QDateTime in the table stands for "never launched"; the optional then stays
        // empty and the start falls back to the update's date.
        if (launchedAt.isValid())
            record.launchedAt = launchedAt;
        const QDateTime start = record.launchedAt.value_or(record.date);
        const double got = RecentCountdown::fraction(start, record.expiresAt(), now);
        // A fraction such as 1/1800 has no exact binary form, so the comparison allows a tiny
        // difference.
        QVERIFY2(std::abs(got - fraction) < 1e-9, qPrintable(QString::number(got)));
    }

    // The countdown redraws every 30 s of its clock, not before.
    void tickEveryThirtySeconds()
    {
        ManualClock clock(at(10));
        CountdownTicker ticker(clock);
        ticker.setStartsAt(at(9));
        // At 10:00 there are 59 min 20 s left, which round up to 60 minutes and read as one hour.
        // The first tick leaves 58 min 50 s, so the text must change exactly then.
        ticker.setExpiresAt(at(10, 59, 20));
        QCOMPARE(ticker.shortText(), QStringLiteral("noch 1 Std."));
        // The spy is attached after both setters, so it counts ticks and not the changes made
        // while setting up.
        QSignalSpy changed(&ticker, &CountdownTicker::changed);
        clock.advanceSeconds(29);
        QCOMPARE(changed.size(), 0);
        // After 29 s only 58 min 51 s are really left, which would read as 59 minutes. The old
        // text shows that the ticker answers from the time of its last tick, not from the clock.
        QCOMPARE(ticker.shortText(), QStringLiteral("noch 1 Std."));
        clock.advanceSeconds(1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(ticker.now(), at(10, 0, 30));
        QCOMPARE(ticker.shortText(), QStringLiteral("noch 59 Min."));
        QVERIFY(ticker.tooltip().contains(QStringLiteral("(blendet sich in 59 Min. aus)")));
        // One jump of 300 s still yields ten separate ticks, 11 with the first. By then 5 min 30 s
        // have gone and 53 min 50 s are left, hence 54 minutes.
        clock.advanceSeconds(30 * 10);
        QCOMPARE(changed.size(), 11);
        QCOMPARE(ticker.shortText(), QStringLiteral("noch 54 Min."));
    }

    // A notice leaves 8 s after it appears; the pointer resting on it holds
    // the wait, leaving starts the full 8 s again, turning it off cancels.
    void noticeWaitsEightSeconds()
    {
        ManualClock clock(at(10));
        NoticeDismissal wait(clock);
        QSignalSpy dismissed(&wait, &NoticeDismissal::dismiss);
        wait.setActive(true);
        QVERIFY(wait.waiting());
        // One millisecond short of the limit, so that the hover below begins at the last possible
        // moment.
        clock.advanceMs(7999);
        QCOMPARE(dismissed.size(), 0);
        wait.setHovered(true);
        clock.advanceSeconds(60);
        QCOMPARE(dismissed.size(), 0);
        wait.setHovered(false);
        // Had the wait gone on where it was held, a single millisecond would have ended it.
        // Passing 7999 ms again without a signal proves the fresh start.
        clock.advanceMs(7999);
        QCOMPARE(dismissed.size(), 0);
        clock.advanceMs(1);
        QCOMPARE(dismissed.size(), 1);
        QVERIFY(!wait.waiting());
        // The wait fires once and does not arm itself again, although it is still set active.
        clock.advanceSeconds(60);
        QCOMPARE(dismissed.size(), 1);

        NoticeDismissal off(clock);
        QSignalSpy none(&off, &NoticeDismissal::dismiss);
        off.setActive(true);
        clock.advanceSeconds(4);
        off.setActive(false);
        clock.advanceSeconds(60);
        QCOMPARE(none.size(), 0);
    }

    // Every button title and badge text fits the one column width, measured
    // in the shipped faces.
    void grid()
    {
        // Widths measured in a substitute font would say nothing about the shipped one, so the
        // test stops here if the faces are absent.
        QVERIFY(PelkamFont::isAvailable());
        const qreal w = UpdateGrid::buttonWidth();
        // The counts are pinned so that adding or dropping a text draws attention to this test.
        QCOMPARE(UpdateGrid::buttonTitles().size(), 16);
        QCOMPARE(UpdateGrid::badgeTexts().size(), 19);
        qreal widestButton = 0;
        for (const QString &title : UpdateGrid::buttonTitles())
            widestButton = std::max(widestButton, TextMeasure::width(title, PelkamFont::TextStyle::caption, true));
        qreal widestBadge = 0;
        for (const QString &text : UpdateGrid::badgeTexts())
            widestBadge = std::max(widestBadge, TextMeasure::width(text, PelkamFont::TextStyle::caption2, true));
        QVERIFY(UpdateGrid::badgeTexts().contains(QStringLiteral("Toolbox")));
        QVERIFY(UpdateGrid::badgeTexts().contains(QStringLiteral("Aktualisiert sich selbst")));
        // The measured width is rounded up before the fixed amount is added: a text 100.2 wide
        // gives 101 + 28 = 129.
        QCOMPARE(UpdateGrid::widestButton(), std::ceil(widestButton) + 28);
        QCOMPARE(UpdateGrid::widestBadge(), std::ceil(widestBadge) + 24);
        QCOMPARE(w, std::max(std::ceil(widestButton) + 28, std::ceil(widestBadge) + 24));
        // The countdown column holds the widest of its texts, minutes and hours.
        for (const QString &text : {QStringLiteral("noch 59 Min."), QStringLiteral("noch 24 Std.")}) {
            QVERIFY(RecentCountdown::shortTexts().contains(text));
            // The column may be wider than these texts need but not narrower, hence a lower bound
            // instead of equality.
            QVERIFY2(UpdateGrid::countdownWidth()
                         >= std::ceil(TextMeasure::width(text, PelkamFont::TextStyle::caption, false)) + 38,
                     qPrintable(text));
        }
        // With a button width of 150 and a countdown column of 120 the total is 120 + 600 + 40 =
        // 760, and 804 with the flag set.
        QCOMPARE(UpdateGrid::totalWidth(false), UpdateGrid::countdownWidth() + 4 * w + 40);
        QCOMPARE(UpdateGrid::totalWidth(true), UpdateGrid::totalWidth(false) + 44);
    }

    // The uninstall switch reads true only for a stored boolean true.
    void uninstallSwitch()
    {
        QTemporaryDir dir;
        // The preferences live in a temporary folder, away from the user's own. Declared after the
        // folder, the object is destroyed before the folder is removed.
        Defaults defaults(dir.filePath(QStringLiteral("prefs.plist")));
        QVERIFY(!UpdateGrid::showsUninstall(defaults));
        // A QVariant holding the text "true" converts to boolean true, so a plain toBool() would
        // switch this on. The stored type has to be checked as well.
        defaults.setValue(QStringLiteral("showsUninstallInUpdates"), QStringLiteral("true"));
        QVERIFY(!UpdateGrid::showsUninstall(defaults));
        defaults.setValue(QStringLiteral("showsUninstallInUpdates"), true);
        QVERIFY(UpdateGrid::showsUninstall(defaults));
        defaults.setValue(QStringLiteral("showsUninstallInUpdates"), false);
        QVERIFY(!UpdateGrid::showsUninstall(defaults));
    }
};

} // namespace tst_update_texts

// The class sits in a namespace, so the macro needs its qualified name. As Q_OBJECT is used in a
// source file, the generated moc file must be included after the class.
QTEST_MAIN(tst_update_texts::TestUpdateTexts)
#include "tst_update_texts.moc"
