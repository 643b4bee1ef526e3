// The updates screen's texts as tables: the summary header, the schedule,
// the detail lines and buttons of the sections, the two install dialogs.
#include "UpdatesRows.h"
#include "UpdatesTexts.h"

#include <QScopeGuard>
#include <QTest>
#include <QTranslator>

// Calls the text functions of UpdatesTexts and UpdatesRows with fixed inputs and compares the
// German wording they return; nothing is drawn and no check runs. For the tables, Qt Test first
// calls the slot ending in _data and then runs the slot of the same name once per row, which reads
// its columns by name. The update records come from infoWith and the time from now, so the real
// clock plays no part. The two optional types are declared as metatypes because table columns
// carry them.
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace tst_updates_texts {

// Path and bundle ID are both derived from the name: "Zettel" gives /Applications/Zettel.app and
// com.example.Zettel. A version passed as nullopt counts as missing. Source, mechanism, pending
// update and web addresses keep their defaults, so a test sets just the ones its text depends on.
UpdateInfo infoWith(const QString &name, std::optional<QString> installed, std::optional<QString> latest,
                    UpdateInfo::StatusKind kind = UpdateInfo::StatusKind::available)
{
    UpdateInfo i;
    i.app.url = QStringLiteral("/Applications/%1.app").arg(name);
    i.app.name = name;
    i.app.bundleID = QStringLiteral("com.example.") + name;
    i.app.version = installed;
    i.latestVersion = latest;
    // Status::of takes the kind alone. A test that needs a reason beside it, as unknownReason
    // does, puts Status::unknown over this value.
    i.status = UpdateInfo::Status::of(kind);
    return i;
}

// A fixed UTC time keeps the relative texts independent of the day and the time zone of the
// machine. Twenty seconds before it is 09:59:40, which the sublines expect as "gerade eben".
const QDateTime now{QDate(2026, 3, 1), QTime(10, 0), Qt::UTC};

class TestUpdatesTexts : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin an order of precedence. For the headline, available updates come first, then
    // unchecked apps, then "Alles aktuell"; a running check changes it just when there are no
    // results yet. For symbol and color a running check beats everything else.
    void headlineAndSymbol_data()
    {
        QTest::addColumn<int>("results");
        QTest::addColumn<int>("available");
        QTest::addColumn<bool>("checking");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("color");
        // Added last, so each row streams it after the color, although the functions take it as
        // their fourth argument. The order of the streamed values has to follow the order of the
        // addColumn calls.
        QTest::addColumn<int>("unchecked");
        QTest::newRow("never checked") << 0 << 0 << false << "Noch nicht geprüft" << "arrow.triangle.2.circlepath"
                                       << "secondaryText" << 0;
        QTest::newRow("first check") << 0 << 0 << true << "Updates werden gesucht" << "arrow.triangle.2.circlepath"
                                     << "secondaryText" << 0;
        // The green seal needs all three at once: results, no update among them, and no app left
        // unchecked.
        QTest::newRow("all current") << 4 << 0 << false << "Alles aktuell" << "checkmark.seal" << "successText" << 0;
        QTest::newRow("one") << 4 << 1 << false << "1 Update verfügbar" << "arrow.down.circle" << "accent" << 0;
        QTest::newRow("five") << 9 << 5 << false << "5 Updates verfügbar" << "arrow.down.circle" << "accent" << 0;
        // A new check over earlier results keeps the count, the symbol circles.
        QTest::newRow("rechecking") << 9 << 5 << true << "5 Updates verfügbar" << "arrow.triangle.2.circlepath"
                                    << "secondaryText" << 0;
        // Never all clear while apps could not be checked.
        QTest::newRow("some not checkable") << 12 << 0 << false << "Keine Updates gefunden" << "exclamationmark.triangle"
                                            << "hintText" << 8;
        // Here unchecked equals results, 8 of 8, so not one app answered. In the row before, 4 of
        // the 12 did, which is why that one may say that no updates were found.
        QTest::newRow("none checkable") << 8 << 0 << false << "Keine App ließ sich prüfen" << "exclamationmark.triangle"
                                        << "hintText" << 8;
        // Found updates outrank the unchecked apps: 2 available keep the arrow and the accent
        // color, and the 8 that failed are left to the subline.
        QTest::newRow("updates beside unchecked") << 12 << 2 << false << "2 Updates verfügbar" << "arrow.down.circle"
                                                  << "accent" << 8;
        // The headline still speaks of the earlier results, while the symbol and the color already
        // show the new check in place of the warning triangle.
        QTest::newRow("rechecking unchecked") << 12 << 0 << true << "Keine Updates gefunden"
                                              << "arrow.triangle.2.circlepath" << "secondaryText" << 8;
    }
    // The three functions get the same four numbers. A failed QCOMPARE returns from the slot, so a
    // row with a wrong headline reports nothing about its symbol or color.
    void headlineAndSymbol()
    {
        QFETCH(int, results);
        QFETCH(int, available);
        QFETCH(bool, checking);
        QFETCH(int, unchecked);
        QFETCH(QString, headline);
        QCOMPARE(UpdatesTexts::headline(results, available, checking, unchecked), headline);
        QFETCH(QString, symbol);
        QCOMPARE(UpdatesTexts::summarySymbol(results, available, checking, unchecked), symbol);
        QFETCH(QString, color);
        QCOMPARE(UpdatesTexts::summaryColor(results, available, checking, unchecked), color);
    }

    void subline_data()
    {
        // A QVariant, because the interval is handed over as a raw setting that may hold a number,
        // a text or nothing at all.
        QTest::addColumn<QVariant>("interval");
        QTest::addColumn<std::optional<QDateTime>>("lastCheck");
        QTest::addColumn<QString>("expected");
        // Typed as the column is, since Qt Test wants each streamed value to have the type of its
        // column; a bare std::nullopt would not match.
        const std::optional<QDateTime> none;
        QTest::newRow("12") << QVariant(qint64(12)) << none << "Noch keine Prüfung · automatisch alle 12 Stunden";
        // 168 hours are 7 × 24 and get the word for weekly, as 24 gets the one for daily; 12 has
        // no word of its own and is written out in hours.
        QTest::newRow("168") << QVariant(qint64(168)) << none << "Noch keine Prüfung · automatisch wöchentlich";
        QTest::newRow("24") << QVariant(qint64(24)) << none << "Noch keine Prüfung · automatisch täglich";
        // Zero turns the automatic check off, and a negative number such as -5 counts the same.
        QTest::newRow("0") << QVariant(qint64(0)) << none << "Noch keine Prüfung · automatische Prüfung aus";
        QTest::newRow("-5") << QVariant(qint64(-5)) << none << "Noch keine Prüfung · automatische Prüfung aus";
        // A value that is no whole number falls back to daily and does not switch the check off.
        QTest::newRow("abc") << QVariant(QStringLiteral("abc")) << none << "Noch keine Prüfung · automatisch täglich";
        // 12.5 is not cut down to 12: it is treated like the text above and gives the daily
        // wording.
        QTest::newRow("12.5") << QVariant(12.5) << none << "Noch keine Prüfung · automatisch täglich";
        QTest::newRow("missing") << QVariant() << none << "Noch keine Prüfung · automatisch täglich";
        QTest::newRow("20 s ago") << QVariant() << std::optional(now.addSecs(-20))
                                  << "Zuletzt geprüft gerade eben · automatisch täglich";
    }
    void subline()
    {
        QFETCH(QVariant, interval);
        QFETCH(std::optional<QDateTime>, lastCheck);
        QFETCH(QString, expected);
        // The unchecked count is left to its default here; sublineCountsUnchecked passes it.
        QCOMPARE(UpdatesTexts::subline(lastCheck, interval, now), expected);
    }

    // The applications that could not be checked lead the subline.
    void sublineCountsUnchecked()
    {
        // German singular and plural, as the app loads them at start.
        QTranslator german;
        // The catalog comes from the resources linked into the test. Without it the wording for 8
        // and for 1 could not be told apart reliably, so the test stops here if it does not load.
        QVERIFY(german.load(QStringLiteral(":/i18n/quorvel_de.qm")));
        QCoreApplication::installTranslator(&german);
        // A failed comparison leaves the slot early, so a guard takes the translator out on every
        // way out. It is declared after the translator and therefore runs before that is
        // destroyed, and the slots that follow run without the catalog.
        const auto undo = qScopeGuard([&] { QCoreApplication::removeTranslator(&german); });
        const std::optional<QDateTime> last = now.addSecs(-20);
        QCOMPARE(UpdatesTexts::subline(last, QVariant(), now, 8),
                 QStringLiteral("8 Apps nicht prüfbar · Zuletzt geprüft gerade eben · automatisch täglich"));
        // The same time with a count of 1 instead of 8 has to switch from "Apps" to "App"; the
        // rest of the line stays as it was.
        QCOMPARE(UpdatesTexts::subline(last, QVariant(), now, 1),
                 QStringLiteral("1 App nicht prüfbar · Zuletzt geprüft gerade eben · automatisch täglich"));
        // The argument tells whether a source failed for some of the apps. With false the footer
        // may say that no public version exists; with true it has to name the failed query
        // instead.
        QCOMPARE(UpdatesTexts::unknownFooter(false),
                 QStringLiteral("Für diese Apps gibt es keine öffentliche Versionsangabe. Viele prüfen beim Start selbst "
                                "auf Updates."));
        QVERIFY(UpdatesTexts::unknownFooter(true).startsWith(
            QStringLiteral("Bei einigen dieser Apps ließ sich die Update-Quelle nicht abfragen")));
    }

    void checkProgress()
    {
        QCOMPARE(UpdatesTexts::checkLabel(0, 0), QStringLiteral("Apps werden gesucht …"));
        // Before the apps are counted the total is 0. The fraction is then absent, which also
        // keeps 0 / 0 out of the progress value.
        QCOMPARE(UpdatesTexts::checkFraction(0, 0), std::nullopt);
        QCOMPARE(UpdatesTexts::checkLabel(3, 120), QStringLiteral("Prüfe 3 von 120 …"));
        // Optionals are compared exactly, without the tolerance QCOMPARE has for plain doubles, so
        // the expected value is written as the same division, 0.025.
        QCOMPARE(UpdatesTexts::checkFraction(3, 120), std::optional(3.0 / 120.0));
    }

    void managedDetail_data()
    {
        QTest::addColumn<UpdateInfo>("info");
        QTest::addColumn<QString>("expected");
        // The source decides the wording for the new version: an app feed is quoted as the
        // vendor's own word, Homebrew in the next row merely as publicly named.
        UpdateInfo feed = infoWith("A", "1.0", "2.0", UpdateInfo::StatusKind::managedByApp);
        feed.source = UpdateInfo::Source::appFeed;
        QTest::newRow("feed") << feed << "Installiert 1.0 · neu beim Hersteller: 2.0";
        // Both versions are missing, and each leaves a dash in its place, so the sentence keeps
        // its shape.
        UpdateInfo named = infoWith("A", std::nullopt, std::nullopt, UpdateInfo::StatusKind::managedByApp);
        named.source = UpdateInfo::Source::homebrew;
        QTest::newRow("public, versions missing") << named << "Installiert – · öffentlich genannt –";
        // A copy of the feed row that still has 2.0 as its latest version. The expected text names
        // 2.1, so the pending update replaces the public version and is not shown beside it.
        UpdateInfo pending = feed;
        pending.pending = PendingUpdate{"2.1", "Sparkle"};
        QTest::newRow("pending wins") << pending
                                      << "Installiert 1.0 · Update 2.1 liegt bereit – wird beim nächsten Start installiert";
    }
    void managedDetail()
    {
        QFETCH(UpdateInfo, info);
        QFETCH(QString, expected);
        QCOMPARE(UpdatesTexts::managedDetail(info), expected);
    }

    void unknownReason()
    {
        UpdateInfo i = infoWith("A", "3.1", std::nullopt, UpdateInfo::StatusKind::unknown);
        i.status = UpdateInfo::Status::unknown(QStringLiteral("Kein Update-Feed gefunden"));
        QCOMPARE(UpdatesTexts::unknownReason(i), QStringLiteral("3.1 · Kein Update-Feed gefunden"));
        // With an empty reason the separator has to go too: "3.1" and not "3.1 · ".
        i.status = UpdateInfo::Status::unknown({});
        QCOMPARE(UpdatesTexts::unknownReason(i), QStringLiteral("3.1"));
        i.app.version.reset();
        // A status without a reason and an app without a version together leave the lone dash, so
        // the line is never empty.
        i.status = UpdateInfo::Status::of(UpdateInfo::StatusKind::upToDate);
        QCOMPARE(UpdatesTexts::unknownReason(i), QStringLiteral("–"));
    }

    // The rows pin the order direct download, download page, home page, with web addresses alone
    // counting. An empty title stands for no button at all.
    void downloadButton_data()
    {
        QTest::addColumn<UpdateInfo>("info");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tooltip");
        const UpdateInfo managed = infoWith("A", "1", "2", UpdateInfo::StatusKind::managedByApp);
        UpdateInfo direct = managed;
        // The %20 in the address has to appear as a space in the tooltip's file name, „App
        // Setup.dmg“.
        direct.directDownload = QUrl("https://cdn.example.com/files/App%20Setup.dmg");
        direct.downloadPage = QUrl("https://example.com/download");
        QTest::newRow("direct beats the page")
            << direct << "Direkt-Download"
            << "Lädt „App Setup.dmg“ direkt vom Hersteller (passend für Apple-Chip). Quorvel beobachtet die App, bis "
               "die neue Version installiert ist.";
        // The same direct link on an app of kind unknown: the link alone is not enough, the app
        // must also be managed by itself.
        UpdateInfo unknownDirect = infoWith("A", "1", std::nullopt, UpdateInfo::StatusKind::unknown);
        unknownDirect.directDownload = direct.directDownload;
        QTest::newRow("direct outside the managed group") << unknownDirect << "" << "";
        UpdateInfo page = managed;
        // The host is expected in its ASCII form, xn--bcher-kva.example. A download page also adds
        // that the address was found in the app, which the home page in the next row does not.
        page.downloadPage = QUrl("https://bücher.example/laden");
        QTest::newRow("encoded host") << page << "Download-Seite"
                                      << "Öffnet die Download-Seite des Herstellers (xn--bcher-kva.example) – "
                                         "gefunden in der App selbst.";
        UpdateInfo home = managed;
        home.homepage = QUrl("https://example.org/");
        QTest::newRow("home page only") << home << "Download-Seite"
                                        << "Öffnet die Download-Seite des Herstellers (example.org).";
        UpdateInfo hostless = managed;
        // One slash after the scheme makes this a path without a host, so the tooltip falls back
        // to the whole address.
        hostless.homepage = QUrl("https:/only/a/path");
        QTest::newRow("no host") << hostless << "Download-Seite"
                                 << "Öffnet die Download-Seite des Herstellers (https:/only/a/path).";
        UpdateInfo local = managed;
        local.homepage = QUrl("file:///Applications/A.app/Contents/Resources/index.html");
        // Neither smb nor file is a web scheme, so both the direct link and the home page are
        // passed over and no button remains.
        local.directDownload = QUrl("smb://server/share/A.dmg");
        QTest::newRow("no web address") << local << "" << "";
    }
    void downloadButton()
    {
        QFETCH(UpdateInfo, info);
        QFETCH(QString, title);
        const auto button = UpdatesTexts::downloadButton(info, QStringLiteral("Apple-Chip"));
        // Whether there is a button is settled first, so the block below reads the optional just
        // when it holds one. Rows without a button never look at their tooltip column.
        QCOMPARE(button.has_value(), !title.isEmpty());
        if (button) {
            QCOMPARE(button->title, title);
            QFETCH(QString, tooltip);
            QCOMPARE(button->tooltip, tooltip);
        }
    }

    void trailingButtons()
    {
        UpdateInfo i = infoWith("Kalender", "1", "2", UpdateInfo::StatusKind::managedByApp);
        // The updater's name, Setapp, is what the tooltip shows; its bundle ID does not appear in
        // the text.
        i.mechanism = UpdateMechanism::managed(QStringLiteral("Setapp"), QStringLiteral("com.setapp.DesktopClient"));
        QCOMPARE(UpdatesTexts::managedTrailing(i).title, QStringLiteral("Updater öffnen"));
        QCOMPARE(UpdatesTexts::managedTrailing(i).tooltip, QStringLiteral("Öffnet Setapp – dort wird „Kalender“ aktualisiert."));
        // The mechanism stays set, so this shows that a waiting update outranks opening the
        // updater.
        i.pending = PendingUpdate{"2.0", "Sparkle"};
        QCOMPARE(UpdatesTexts::managedTrailing(i).title, QStringLiteral("Neu starten"));
        QVERIFY(UpdatesTexts::managedTrailing(i).prominent);

        UpdateInfo store = infoWith("Store", "1", "2", UpdateInfo::StatusKind::unconfirmed);
        // An App Store app without any web address gets no button. The next steps change this same
        // record, so their order matters.
        store.mechanism = UpdateMechanism::of(UpdateMechanism::Kind::appStore);
        QCOMPARE(UpdatesTexts::unconfirmedTrailing(store).kind, UpdatesTexts::Trailing::Kind::none);
        store.homepage = QUrl("https://example.com");
        QCOMPARE(UpdatesTexts::unconfirmedTrailing(store).title, QStringLiteral("Download-Seite"));
        // The home page is still set from the step before: with the squirrel mechanism, checking
        // inside the app wins over the download page.
        store.mechanism = UpdateMechanism::of(UpdateMechanism::Kind::squirrel);
        QCOMPARE(UpdatesTexts::unconfirmedTrailing(store).title, QStringLiteral("In der App prüfen"));
    }

    // The message is built from parts in a fixed order: lead, backup, keep, quit. Keep belongs to
    // the direct replacement alone, quit to a running app in both ways. The leads end with a
    // space, while keep and quit begin with one, so the parts join without gaps or double spaces.
    void confirmation_data()
    {
        QTest::addColumn<bool>("package");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("expected");
        const QString backup = "Vorher sichert Quorvel die bisherige Version. Ist die App nach dem Update "
                               "unvollständig oder beschädigt, wird sie automatisch zurückgelegt.";
        const QString packageLead = "Quorvel lädt das Installationspaket vom Hersteller, prüft Signatur und "
                                    "Entwickler und öffnet es im Installer von macOS – dort bestätigst du die "
                                    "Installation. ";
        const QString appLead = "Quorvel lädt das Update vom Hersteller, prüft Signatur und Entwickler und ersetzt "
                                "dann die App. ";
        const QString keep = " Die bisherige Version bleibt gesichert, solange das Update unter „Gerade "
                             "aktualisiert“ steht.";
        const QString quit = " Die App wird dafür beendet.";
        QTest::newRow("package") << true << false << packageLead + backup;
        QTest::newRow("package, running") << true << true << packageLead + backup + quit;
        QTest::newRow("app") << false << false << appLead + backup + keep;
        QTest::newRow("app, running") << false << true << appLead + backup + keep + quit;
    }
    void confirmation()
    {
        QFETCH(bool, package);
        QFETCH(bool, running);
        QFETCH(QString, expected);
        QCOMPARE(UpdatesTexts::confirmMessage(package, running), expected);
    }

    void confirmTitle()
    {
        UpdateInfo i = infoWith("Zettel", "1", "2.5");
        QCOMPARE(UpdatesTexts::confirmTitle(i), QStringLiteral("„Zettel“ auf 2.5 aktualisieren?"));
        // Without a known version the title must not leave a hole, so it speaks of "die neue
        // Version".
        i.latestVersion.reset();
        QCOMPARE(UpdatesTexts::confirmTitle(i), QStringLiteral("„Zettel“ auf die neue Version aktualisieren?"));
    }

    // The word override is special only after a function's declarator, so it is a valid slot name,
    // and Qt Test pairs it with override_data as usual.
    void override_data()
    {
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::addColumn<QString>("start");
        // A failure puts its reason and a blank line before the usual text; without one the
        // message starts at "Quorvel kann".
        QTest::newRow("failed") << std::optional<QString>("Signatur ungültig.") << "Grund: Signatur ungültig.\n\nQuorvel kann";
        QTest::newRow("idle") << std::optional<QString>() << "Quorvel kann";
    }
    void override()
    {
        QFETCH(std::optional<QString>, failure);
        const QString message = UpdatesTexts::overrideMessage(failure);
        QFETCH(QString, start);
        QVERIFY2(message.startsWith(start), qPrintable(message));
        // The closing sentence on the user's own responsibility has to stand in both cases.
        QVERIFY(message.endsWith(QStringLiteral("Du installierst auf eigene Verantwortung.")));
    }

    void kindsAndTitles()
    {
        UpdateInfo none = infoWith("A", "1", "2");
        // With neither a mechanism nor a web address set there is no kind, which is an empty
        // string. The home page added next is enough for "website".
        QCOMPARE(UpdatesRows::kindOf(none), QString());
        none.homepage = QUrl("https://example.com");
        QCOMPARE(UpdatesRows::kindOf(none), QStringLiteral("website"));
        QCOMPARE(UpdatesTexts::kindCardTitle(UpdatesRows::kindTitle("inApp"), 3), QStringLiteral("In der App (3)"));
        QCOMPARE(UpdatesTexts::kindEntry(UpdatesRows::kindTitle("appStore"), 2), QStringLiteral("App Store (2)"));
    }
};

} // namespace tst_updates_texts

// This main creates a QCoreApplication alone, so the tests run without a display. The moc output
// is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_updates_texts::TestUpdatesTexts)
#include "tst_updates_texts.moc"
