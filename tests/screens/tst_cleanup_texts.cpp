// The cleanup screen's texts and rules as tables: summary lines per state,
// the report, where a selection goes (bar and confirmation), when the
// button asks, the inactive rows' first sentence and the width the screen
// asks of the window.
#include "CleanupTexts.h"
#include "CleanupColumns.h"
#include "Kit.h"
#include "Typography.h"

#include <QLocale>
#include <QTest>

namespace tst_cleanup_texts {

using C = CleanupCategory;
using CleanupTexts::CleanStart;

CleanupItem item(C category, qint64 size, const QString &name = QStringLiteral("x"))
{
    // The address is made of category and name, so two items of one category need different names
    // to be told apart. Fields not set here keep their defaults.
    CleanupItem i;
    i.category = category;
    i.url = QStringLiteral("/f/") + CleanupCategories::rawValue(category) + QLatin1Char('/') + name;
    i.title = name;
    i.size = size;
    return i;
}

// A decimal megabyte, matching the units of the expected texts: 3500 * MB is 3.5 billion bytes and
// reads "3,5 GB".
const qint64 MB = 1000000;

} // namespace tst_cleanup_texts

using namespace tst_cleanup_texts;
// The data tables keep their columns by meta type, so a type of our own has to be declared before
// addColumn and QFETCH can use it. The macro specialises a Qt template and therefore stands
// outside the namespace.
Q_DECLARE_METATYPE(CleanupTexts::SummaryState)
Q_DECLARE_METATYPE(CleanupRunner::Report)
Q_DECLARE_METATYPE(QList<CleanupItem>)

class TestCleanupTexts : public QObject
{
    Q_OBJECT

private slots:
    // The expected sizes are written the German way, with a decimal comma as in "3,5 GB".
    // cleanupTestCase() restores the C locale for the process.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void summaryLines_data()
    {
        QTest::addColumn<CleanupTexts::SummaryState>("state");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("subline");
        // A fixed moment is enough, because summaryLines() passes the relative time in as finished
        // text and no clock is read for it.
        const QDateTime scanned(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
        const QString never = QStringLiteral("Es wird nur gesucht – gelöscht wird erst, wenn du es bestätigst.");
        // The 12 MB come from the argument that summaryLines() passes, not from the state. That is
        // why rows with 5 bytes, 3.5 GB or nothing proposed all expect this same line.
        const QString lastLine = QStringLiteral("Zuletzt geprüft vor 3 Minuten · insgesamt 12 MB auswählbar");
        QTest::newRow("never scanned") << CleanupTexts::SummaryState{} << QStringLiteral("Noch nicht untersucht") << never;
        // In the braces stand, in order: scan running, cleaning running, time of the last scan,
        // bytes proposed. Without a last scan the second line stays the promise that nothing is
        // deleted unasked, even while the scan runs.
        QTest::newRow("first scan runs") << CleanupTexts::SummaryState{true, false, {}, 0}
                                         << QStringLiteral("Wird untersucht") << never;
        // Both flags are set, and the scan decides the headline. The 5 bytes proposed do not show
        // while either is running.
        QTest::newRow("scan wins over clean") << CleanupTexts::SummaryState{true, true, scanned, 5}
                                              << QStringLiteral("Wird untersucht") << lastLine;
        QTest::newRow("cleaning") << CleanupTexts::SummaryState{false, true, scanned, 5}
                                  << QStringLiteral("Wird bereinigt") << lastLine;
        QTest::newRow("found") << CleanupTexts::SummaryState{false, false, scanned, 3500 * MB}
                               << QStringLiteral("3,5 GB sicher bereinigen") << lastLine;
        QTest::newRow("nothing proposed") << CleanupTexts::SummaryState{false, false, scanned, 0}
                                          << QStringLiteral("Alles sauber") << lastLine;
        // An estimate below zero has to read like zero and must not appear as a negative size.
        QTest::newRow("negative estimate") << CleanupTexts::SummaryState{false, false, scanned, -7}
                                           << QStringLiteral("Alles sauber") << lastLine;
    }
    void summaryLines()
    {
        QFETCH(CleanupTexts::SummaryState, state);
        QFETCH(QString, headline);
        QFETCH(QString, subline);
        QCOMPARE(CleanupTexts::headline(state), headline);
        QCOMPARE(CleanupTexts::subline(state, QStringLiteral("vor 3 Minuten"), 12 * MB), subline);
    }

    void progress()
    {
        // Before the first category is known there is no name to show, so a general text takes its
        // place.
        QCOMPARE(CleanupTexts::scanLabel(std::nullopt), QStringLiteral("Wird vorbereitet …"));
        QCOMPARE(CleanupTexts::scanLabel(C::trash), QStringLiteral("Papierkorb …"));
        // With a total of zero there is nothing to divide by, and a negative value marks the
        // fraction as unknown. Callers have to tell it apart from a real 0.
        QVERIFY(CleanupTexts::scanFraction(0, 0) < 0);
        // Nothing done out of 3 gives 0.01 rather than 0, so a scan that has begun already shows a
        // trace of progress.
        QCOMPARE(CleanupTexts::scanFraction(0, 3), 0.01);
        // The result is not capped at 1: 3 of 2 gives 1.5. Whoever draws it has to limit it.
        QCOMPARE(CleanupTexts::scanFraction(3, 2), 1.5);
        QVERIFY(CleanupTexts::cleanFraction(0, 0) < 0);
        QCOMPARE(CleanupTexts::cleanFraction(1, 4), 0.25);
    }

    void reportText_data()
    {
        QTest::addColumn<CleanupRunner::Report>("report");
        QTest::addColumn<QString>("text");
        // Makes n entries numbered from 1, so the expected lines can be built by the same
        // counting.
        auto skipped = [](int n) {
            QList<CleanupRunner::Skipped> list;
            for (int i = 1; i <= n; ++i)
                list.append({QStringLiteral("Eintrag %1").arg(i), QStringLiteral("wird benutzt")});
            return list;
        };
        // The eight lines that the report shows at most. The rows with eight and with nine skipped
        // entries share them and differ only in what follows.
        QString eight;
        for (int i = 1; i <= 8; ++i)
            eight += QStringLiteral("\n• Eintrag %1: wird benutzt").arg(i);
        // Begins with an empty line, since the heading is appended straight to the sentence with
        // the figures.
        const QString heading = QStringLiteral("\n\nAusgelassen (nichts verändert):");
        // Counts of zero are left out altogether, so only the freed size remains.
        QTest::newRow("nothing") << CleanupRunner::Report{} << QStringLiteral("0 Byte freigegeben.");
        // The first three numbers are the bytes freed, the items deleted for good and those moved
        // to the Trash. The closing remark about emptying the Trash belongs to the third: rows
        // with 0 there do not expect it.
        QTest::newRow("deleted and trashed")
            << CleanupRunner::Report{12 * MB, 3, 2, 0, {}, {}, {}, {}, {}}
            << QStringLiteral("12 MB freigegeben · 3 endgültig gelöscht · 2 im Papierkorb.\n\n"
                              "Platz aus dem Papierkorb wird erst frei, wenn du ihn leerst.");
        // Exactly at the limit: all eight are listed and no line about further ones may appear.
        QTest::newRow("eight skipped") << CleanupRunner::Report{MB, 1, 0, 0, {}, skipped(8), {}, {}, {}}
                                       << QStringLiteral("1 MB freigegeben · 1 endgültig gelöscht.") + heading + eight;
        // One past the limit: eight lines are shown and the rest, 9 - 8 = 1, is only counted.
        QTest::newRow("nine skipped") << CleanupRunner::Report{MB, 1, 0, 0, {}, skipped(9), {}, {}, {}}
                                      << QStringLiteral("1 MB freigegeben · 1 endgültig gelöscht.") + heading + eight
                                             + QStringLiteral("\n• … und 1 weitere");
        QTest::newRow("negative freed") << CleanupRunner::Report{-5, 0, 0, 0, {}, {}, {}, {}, {}}
                                        << QStringLiteral("0 Byte freigegeben.");
        // Partly cleaned findings name what stayed, by target and why, and
        // are never listed as untouched.
        CleanupRunner::Report partly{MB, 1, 0, 0, {}, {}, {}, {}, {}};
        const QString changed = QStringLiteral("Hat sich seit dem Suchen geändert – bitte erneut prüfen.");
        // This reason quotes a full path of its own. It has to arrive unaltered, although the
        // target in front of it is shortened to its name.
        const QString other = QStringLiteral("„/Users/tester/.Trash/Alte Bilder ö/USB Stick“ liegt auf einem anderen "
                                             "Volume und bleibt unberührt.");
        // One finding with two leftovers gives two lines, each starting with the finding's title.
        // Of the path only the last part is shown, so "/Users/tester/.Trash/Fotos ä" becomes
        // „Fotos ä“.
        partly.partial = {{QStringLiteral("Papierkorb"),
                           {{QStringLiteral("/Users/tester/.Trash/Alte Bilder ö"), changed},
                            {QStringLiteral("/Users/tester/.Trash/Fotos ä"), other}}}};
        const QString partlyHeading = QStringLiteral("\n\nTeilweise bereinigt – das blieb erhalten:");
        QTest::newRow("partly cleaned")
            << partly
            << QStringLiteral("1 MB freigegeben · 1 endgültig gelöscht.") + partlyHeading
                   + QStringLiteral("\n• Papierkorb – „Alte Bilder ö“: ") + changed
                   + QStringLiteral("\n• Papierkorb – „Fotos ä“: ") + other;
        // Both lists in one report: the partly cleaned come first, the skipped after them. Each
        // has its own limit, so nine partly cleaned findings do not push out the one skipped
        // entry. With 0 items deleted, the first sentence names the size alone.
        CleanupRunner::Report many{MB, 0, 0, 0, {}, skipped(1), {}, {}, {}};
        QString nine;
        for (int i = 1; i <= 9; ++i) {
            many.partial.append({QStringLiteral("Cache %1").arg(i), {{QStringLiteral("/x/Ordner %1").arg(i), changed}}});
            // All nine go into the report but only eight into the expected text. The ninth appears
            // as "1 weitere".
            if (i <= 8)
                nine += QStringLiteral("\n• Cache %1 – „Ordner %1“: ").arg(i) + changed;
        }
        QTest::newRow("nine partly cleaned, one skipped")
            << many
            << QStringLiteral("1 MB freigegeben.") + partlyHeading + nine + QStringLiteral("\n• … und 1 weitere")
                   + heading + QStringLiteral("\n• Eintrag 1: wird benutzt");
    }
    void reportText()
    {
        QFETCH(CleanupRunner::Report, report);
        QFETCH(QString, text);
        // The whole text is compared, so order, empty lines and punctuation are fixed too.
        QCOMPARE(CleanupTexts::reportText(report), text);
    }

    // Where a selection goes: the bar's line, the confirmation and whether
    // the button asks, over asks × permanent × emptied Trash × Trash only ×
    // vanishing findings.
    void destinations_data()
    {
        QTest::addColumn<QList<CleanupItem>>("items");
        QTest::addColumn<bool>("permanent");
        QTest::addColumn<bool>("emptiesTrash");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("message");
        // Whether the button still asks when the switch for asking is off. destinations() checks
        // the case with the switch on for every row.
        QTest::addColumn<bool>("asksWithSwitchOff");

        // The sizes in these two lines are those of the items in the mixed list below: 4 MB of
        // Trash and 1 MB of caches. Change them together.
        const QString trashLine = QStringLiteral(
            "Papierkorb leeren (4 MB): wird endgültig gelöscht und lässt sich nicht wiederherstellen.");
        const QString cachesLine = QStringLiteral(
            "Endgültig löschen (1 MB): Caches. Diese Daten legen die Apps bei Bedarf neu an.");
        const QString closing = QStringLiteral("Unmittelbar vorher prüft Quorvel jeden Eintrag erneut – was "
                                               "inzwischen benutzt wird oder sich geändert hat, bleibt unberührt.");
        // Deliberately not in the order of the message, which names the Trash first, then the
        // caches, then what moves to the Trash.
        const QList<CleanupItem> mixed{item(C::largeFiles, 2 * MB), item(C::trash, 4 * MB), item(C::caches, MB)};
        // Adds 3 MB of installers. If they vanish with the emptied Trash, the permanent part is 4
        // + 1 + 3 = 8 MB, and the 2 MB of large files stay recoverable.
        const QList<CleanupItem> withInstallers = mixed + QList<CleanupItem>{item(C::installers, 3 * MB)};

        // Emptied Trash and caches make 4 + 1 = 5 MB for good, and the large files make 2 MB for
        // the Trash. This alone does not force a question when asking is switched off.
        QTest::newRow("default settings") << mixed << false << true
                                          << QStringLiteral("5 MB endgültig · 2 MB in den Papierkorb")
                                          << QStringList{trashLine, cachesLine,
                                                         QStringLiteral("In den Papierkorb (2 MB): Große & alte Dateien. "
                                                                        "Wiederherstellbar."),
                                                         closing}
                                          << false;
        // Installers the run trashes and empties again are gone for good.
        QTest::newRow("vanishing with the Trash")
            << withInstallers << false << true << QStringLiteral("8 MB endgültig · 2 MB in den Papierkorb")
            << QStringList{trashLine, cachesLine,
                           QStringLiteral("In den Papierkorb (2 MB): Große & alte Dateien. Wiederherstellbar."),
                           QStringLiteral("Verschwindet ganz (3 MB): Installationsdateien. Geht mit dem Papierkorb "
                                          "gleich mit und lässt sich nicht wiederherstellen."),
                           closing}
            << true;
        // As the Trash is not emptied, the installers stay recoverable and share one line with the
        // downloads: 3 + 2 = 5 MB. The names in it are sorted, although the items come in the
        // other order.
        QTest::newRow("Trash not emptied") << QList<CleanupItem>{item(C::caches, MB), item(C::installers, 3 * MB),
                                                                 item(C::abortedDownloads, 2 * MB)}
                                           << false << false << QStringLiteral("1 MB endgültig · 5 MB in den Papierkorb")
                                           << QStringList{cachesLine,
                                                          QStringLiteral("In den Papierkorb (5 MB): Abgebrochene Downloads, "
                                                                         "Installationsdateien. Wiederherstellbar."),
                                                          closing}
                                           << false;
        // Large files and installers are now deleted directly, 2 + 3 = 5 MB in one line, and
        // nothing is left that could vanish later. The total is 4 + 1 + 5 = 10 MB. The button asks
        // even with the switch off.
        QTest::newRow("deletes permanently")
            << withInstallers << true << true << QStringLiteral("10 MB endgültig")
            << QStringList{trashLine, cachesLine,
                           QStringLiteral("Endgültig löschen (5 MB): Große & alte Dateien, Installationsdateien. Nicht "
                                          "wiederherstellbar – so eingestellt unter Einstellungen › Bereinigen."),
                           closing}
            << true;
        // Emptying the Trash is final as well, but with the switch off it does not bring up the
        // question by itself.
        QTest::newRow("Trash only") << QList<CleanupItem>{item(C::trash, 4 * MB)} << false << true
                                    << QStringLiteral("4 MB endgültig") << QStringList{trashLine, closing} << false;
        // A simulator runtime counts 0 bytes and is still deleted.
        QTest::newRow("zero bytes") << QList<CleanupItem>{item(C::developer, 0)} << false << true
                                    << QStringLiteral("0 Byte endgültig")
                                    << QStringList{QStringLiteral("Endgültig löschen (0 Byte): Entwickler-Daten (Xcode). "
                                                                  "Diese Daten legen die Apps bei Bedarf neu an."),
                                                   closing}
                                    << false;
        // An empty selection has its own text in the bar, while the confirmation shrinks to its
        // closing paragraph.
        QTest::newRow("nothing") << QList<CleanupItem>{} << false << true << QStringLiteral("Nichts ausgewählt")
                                 << QStringList{closing} << false;
        // The size counts as 0, yet the category keeps its line, because lines depend on the items
        // and not on their sizes.
        QTest::newRow("negative size") << QList<CleanupItem>{item(C::largeFiles, -9)} << false << false
                                       << QStringLiteral("0 Byte in den Papierkorb")
                                       << QStringList{QStringLiteral("In den Papierkorb (0 Byte): Große & alte Dateien. "
                                                                     "Wiederherstellbar."),
                                                      closing}
                                       << false;
    }
    void destinations()
    {
        QFETCH(QList<CleanupItem>, items);
        QFETCH(bool, permanent);
        QFETCH(bool, emptiesTrash);
        QFETCH(QString, summary);
        QFETCH(QStringList, message);
        QFETCH(bool, asksWithSwitchOff);
        QCOMPARE(CleanupTexts::destinationSummary(items, permanent, emptiesTrash), summary);
        // The column holds the paragraphs one by one. Joined by an empty line, they must give the
        // whole message, so a missing or additional paragraph fails too.
        QCOMPARE(CleanupTexts::confirmMessage(items, permanent, emptiesTrash), message.join(QStringLiteral("\n\n")));
        // Worked out from the same items as the texts, so the rule for asking is tested together
        // with what really vanishes and not with a value set by hand.
        const bool vanishes = !CleanupTexts::vanishing(items, permanent, emptiesTrash).isEmpty();
        // With the switch on, the answer is to confirm in every row, even for an empty selection.
        QCOMPARE(CleanupTexts::cleanStart(true, permanent, vanishes), CleanStart::confirm);
        // Compared as a yes or no, so the table needs to say only whether the button asks and not
        // what it does otherwise.
        QCOMPARE(CleanupTexts::cleanStart(false, permanent, vanishes) == CleanStart::confirm, asksWithSwitchOff);
    }

    void categoriesListedOnceSorted()
    {
        // Four items in three categories: the two of the same category have different names and
        // must still give one entry in the message.
        const QList<CleanupItem> items{item(C::orphans, MB, QStringLiteral("a")), item(C::largeFiles, MB),
                                       item(C::orphans, MB, QStringLiteral("b")), item(C::deviceBackups, MB)};
        // The order follows character codes, in which capitals come before small letters.
        // "iPhone/iPad-Backups" therefore stands after "Reste", where a dictionary would put it
        // before.
        QVERIFY(CleanupTexts::confirmMessage(items, false, false)
                    .startsWith(QStringLiteral("In den Papierkorb (4 MB): Große & alte Dateien, Reste deinstallierter "
                                               "Apps, iPhone/iPad-Backups.")));
        // This line counts items, not categories, hence 4 and not 3.
        QCOMPARE(CleanupTexts::selectionLine(items), QStringLiteral("4 ausgewählt · 4 MB"));
    }

    void teaser_data()
    {
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("teaser");
        // The period in "Safari.app" has a letter after it and does not end the sentence. The
        // first one followed by a space does.
        QTest::newRow("name with a period") << QStringLiteral("Apps wie Safari.app im Ordner. Mehr dazu.")
                                            << QStringLiteral("Apps wie Safari.app im Ordner.");
        // A period followed by a space ends it, also inside "z. B.".
        QTest::newRow("spaced abbreviation") << QStringLiteral("Dateien z. B. im Ordner. Mehr dazu.")
                                             << QStringLiteral("Dateien z.");
        // The period in "3.5" is followed by a digit, so the cut comes only after "groß.".
        QTest::newRow("decimal") << QStringLiteral("Oft 3.5 GB groß. Danach mehr.") << QStringLiteral("Oft 3.5 GB groß.");
        // Without a period the explanation comes back whole.
        QTest::newRow("no period") << QStringLiteral("Ohne Punkt") << QStringLiteral("Ohne Punkt");
        // A line break after the period ends the sentence just as a space does, and is itself not
        // part of the result.
        QTest::newRow("line break") << QStringLiteral("a.\nb") << QStringLiteral("a.");
        // Here nothing follows the period, and the text must stay complete, period included.
        QTest::newRow("period at the end") << QStringLiteral("Nur ein Satz.") << QStringLiteral("Nur ein Satz.");
    }
    void teaser()
    {
        QFETCH(QString, explanation);
        QFETCH(QString, teaser);
        QCOMPARE(CleanupTexts::teaser(explanation), teaser);
    }

    void requiredWidth()
    {
        QCOMPARE(CleanupTexts::requiredWidth(52, 40, 24, false), 640.0);
        // Only the first argument differs from the line above. It grows by 98 - 52 = 46 and so
        // does the result, from 640 to 686: the width follows it one to one.
        QCOMPARE(CleanupTexts::requiredWidth(98, 40, 24, false), 686.0);
        // With the flag set, the same three measures need 12 less, 686 - 674.
        QCOMPARE(CleanupTexts::requiredWidth(98, 40, 24, true), 674.0);
        // The shipped face measures the columns once.
        PelkamFont::registerFonts();
        // Kept for the comparison at the end, where a second call has to return the same width.
        const qreal button = CleanupColumns::button();
        // Lower limits only, because exact widths depend on how the font is measured on the
        // machine.
        QVERIFY(button > 28 && CleanupColumns::status() > 26 && CleanupColumns::size() > 12);
        QCOMPARE(CleanupColumns::button(), button);
    }
};

QTEST_MAIN(TestCleanupTexts)
#include "tst_cleanup_texts.moc"
