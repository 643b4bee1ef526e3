// Display forms of paths and points in time, in German and English.
#include "Format.h"
#include "MacTree.h"
#include "Paths.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

namespace {

// Pins the exact text that Format returns for paths, relative times, upper case, dates and byte
// counts. Most checks are table-driven: a slot ending in _data fills the rows, and Qt Test runs
// the slot of the same name once for each row. Where a function takes the home, the present moment
// or the locale, the test passes it in. The remaining checks lean on process-wide state, the home
// kept by Paths and the default QLocale, which they set up first.
class TestFormat : public QObject
{
    Q_OBJECT

private slots:
    void path_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        const QString home = QStringLiteral("/Users/tester");
        QTest::newRow("documents") << "/Users/tester/Documents/Brief.pages" << home << "~/Documents/Brief.pages";
        QTest::newRow("library folder") << "/Users/tester/Library/Caches" << home << "~/Library/Caches";
        // Only what lies below the home is shortened. The bare home stays in full, while a slash
        // after it is already enough for "~/".
        QTest::newRow("home itself") << "/Users/tester" << home << "/Users/tester";
        QTest::newRow("home with slash") << "/Users/tester/" << home << "~/";
        // The match has to end at a slash. As a plain text prefix "/Users/tester" would fit here
        // too and leave "~X/file".
        QTest::newRow("sibling with longer name") << "/Users/testerX/file" << home << "/Users/testerX/file";
        QTest::newRow("other user") << "/Users/anna/Documents" << home << "/Users/anna/Documents";
        // "/private" is left out only for the comparison with the home; a path that lies elsewhere
        // is shown with it.
        QTest::newRow("system temp keeps /private") << "/private/var/folders/ab/T/x" << home << "/private/var/folders/ab/T/x";
        QTest::newRow("home behind /private") << "/private/Users/tester/Desktop" << home << "~/Desktop";
        // The prefix may be on either side: here the home carries it and the path does not.
        QTest::newRow("home given with /private") << "/Users/tester/Desktop" << "/private/Users/tester" << "~/Desktop";
        QTest::newRow("trailing slashes of home") << "/Users/tester/a" << "/Users/tester///" << "~/a";
        // Only the "/private" folder is ignored, not a name that starts like it.
        QTest::newRow("privateer is not /private") << "/privateer/Users/tester/a" << home << "/privateer/Users/tester/a";
        QTest::newRow("privateer home") << "/Users/tester/a" << "/privateer/Users/tester" << "/Users/tester/a";
        QTest::newRow("applications") << "/Applications/Safari.app" << home << "/Applications/Safari.app";
        // An empty home must count as no home. As a prefix it would match every absolute path and
        // turn "/x" into "~/x".
        QTest::newRow("empty home") << "/x" << "" << "/x";
    }

    void path()
    {
        QFETCH(QString, path);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        QCOMPARE(Format::path(path, home), expected);
    }

    void pathAgainstCurrentHome()
    {
        MacTree tree;
        tree.activate();
        const QString docs = tree.userPath(QStringLiteral("Documents/Notiz.txt"));
        // Without a home argument the current one applies, and the next line expects the same text
        // for a file URL.
        QCOMPARE(Format::path(docs), QStringLiteral("~/Documents/Notiz.txt"));
        QCOMPARE(Format::path(QUrl::fromLocalFile(docs)), QStringLiteral("~/Documents/Notiz.txt"));
        QCOMPARE(Format::path(Paths::home()), Paths::home());
    }

    // A home reached through a link: the models' real places are shown with
    // "~" as well as the paths through the link.
    void pathAgainstLinkedHome()
    {
        MacTree tree;
        tree.activate();
        const QString link = tree.path(QStringLiteral("/Users/verlinkt"));
        QVERIFY(QFile::link(tree.home(), link));
        // From here the home is the link, while the next path is built from the tree's real
        // folder. The two texts share no prefix up to the home, so comparing them as written would
        // not find "~".
        Paths::setHome(link);
        const QString real = tree.userPath(QStringLiteral("Library/Caches/Über uns"));
        QCOMPARE(Format::path(real), QStringLiteral("~/Library/Caches/Über uns"));
        QCOMPARE(Format::path(link + QStringLiteral("/Library/Caches")), QStringLiteral("~/Library/Caches"));
        QCOMPARE(Format::path(tree.path(QStringLiteral("/Applications/A.app"))), tree.path(QStringLiteral("/Applications/A.app")));
    }

    void relativeDate_data()
    {
        QTest::addColumn<QVariant>("offsetSeconds"); // invalid = no date
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("english");
        const qint64 min = 60, hour = 3600, day = 86400;
        // The fixed words "unbekannt" and "gerade eben" are expected in German in both columns;
        // only the counted phrases follow the locale passed in.
        QTest::newRow("none") << QVariant() << "unbekannt" << "unbekannt";
        QTest::newRow("now") << QVariant(qint64(0)) << "gerade eben" << "gerade eben";
        QTest::newRow("59 s ago") << QVariant(qint64(-59)) << "gerade eben" << "gerade eben";
        QTest::newRow("30 s ahead") << QVariant(qint64(30)) << "gerade eben" << "gerade eben";
        // Less than a minute either way counts as now. The rows at 59 and 60 seconds hold that
        // limit from both sides.
        QTest::newRow("59 s ahead") << QVariant(qint64(59)) << "gerade eben" << "gerade eben";
        QTest::newRow("60 s ago") << QVariant(-min) << "vor 1 Minute" << "1 minute ago";
        QTest::newRow("60 s ahead") << QVariant(min) << "in 1 Minute" << "in 1 minute";
        // Units are cut off, not rounded: 320 seconds are 5.33 minutes and give 5.
        QTest::newRow("5 min ago") << QVariant(-5 * min - 20) << "vor 5 Minuten" << "5 minutes ago";
        QTest::newRow("1 h ago") << QVariant(-hour) << "vor 1 Stunde" << "1 hour ago";
        // 3 hours 59 minutes is still "3 hours"; rounding would make it 4.
        QTest::newRow("3 h ahead") << QVariant(3 * hour + 59 * min) << "in 3 Stunden" << "in 3 hours";
        QTest::newRow("1 day ago") << QVariant(-day - 2 * hour) << "vor 1 Tag" << "1 day ago";
        QTest::newRow("3 days ago") << QVariant(-3 * day) << "vor 3 Tagen" << "3 days ago";
        QTest::newRow("2 days ahead") << QVariant(2 * day) << "in 2 Tagen" << "in 2 days";
        // From here weeks take over from days: 8 / 7 gives 1, and 15 / 7 in the next row gives 2.
        QTest::newRow("8 days ago") << QVariant(-8 * day) << "vor 1 Woche" << "1 week ago";
        QTest::newRow("15 days ago") << QVariant(-15 * day) << "vor 2 Wochen" << "2 weeks ago";
        // 40 days would be 5 whole weeks, but the larger unit wins as soon as one of it is full.
        QTest::newRow("40 days ago") << QVariant(-40 * day) << "vor 1 Monat" << "1 month ago";
        QTest::newRow("70 days ahead") << QVariant(70 * day) << "in 2 Monaten" << "in 2 months";
        QTest::newRow("400 days ago") << QVariant(-400 * day) << "vor 1 Jahr" << "1 year ago";
        // 3 * 366 = 1098 days, more than any three calendar years, so the row lies past the third
        // year whichever leap days fall in between.
        QTest::newRow("3 years ago") << QVariant(-3 * 366 * day) << "vor 3 Jahren" << "3 years ago";
    }

    void relativeDate()
    {
        QFETCH(QVariant, offsetSeconds);
        QFETCH(QString, german);
        QFETCH(QString, english);
        // Mid-January and mid-day: no daylight-saving change nearby.
        const QDateTime now(QDate(2026, 1, 15), QTime(12, 0));
        // Stays empty for the "none" row, so that the missing date itself reaches the function.
        std::optional<QDateTime> date;
        if (offsetSeconds.isValid())
            date = now.addSecs(offsetSeconds.toLongLong());
        QCOMPARE(Format::relativeDate(date, now, QLocale(QLocale::German, QLocale::Germany)), german);
        QCOMPARE(Format::relativeDate(date, now, QLocale(QLocale::English, QLocale::Canada)), english);
    }

    void invalidDateIsUnknown()
    {
        // Unlike the "none" row a date is handed over here, but an invalid one; both have to end
        // in the same word.
        QCOMPARE(Format::relativeDate(QDateTime(), QDateTime::currentDateTime(), QLocale(QLocale::German)),
                 QStringLiteral("unbekannt"));
    }

    void upper_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Upper case can be longer than its source: "ß" becomes "SS", so five letters turn into
        // six.
        QTest::newRow("sharp s") << "Größe" << "GRÖSSE";
        QTest::newRow("umlauts") << "Schaltflächen" << "SCHALTFLÄCHEN";
        QTest::newRow("dash kept") << "Hinweise – alt" << "HINWEISE – ALT";
    }

    void upper()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Format::upper(text, QLocale(QLocale::German)), expected);
    }

    // Dates follow the language: the numeric style always has four year
    // digits, the abbreviated one is the language's own order.
    void datePatterns_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("numeric");
        QTest::addColumn<QString>("abbreviated");
        // Day 5 and month 3 differ and are both below ten, so the rows show swapped order as well
        // as missing or added leading zeros.
        QTest::newRow("de") << "de_DE" << "05.03.2024" << "5. März 2024";
        QTest::newRow("en_US") << "en_US" << "3/5/2024" << "Mar 5, 2024";
        QTest::newRow("en_GB") << "en_GB" << "05/03/2024" << "5 Mar 2024";
    }
    void datePatterns()
    {
        QFETCH(QString, locale);
        const QLocale l(locale);
        const QDate day(2024, 3, 5);
        // QTEST fetches the expected value from the named column itself, which is why only the
        // locale is fetched above.
        QTEST(l.toString(day, Format::numericDatePattern(l)), "numeric");
        QTEST(l.toString(day, Format::abbreviatedDatePattern(l)), "abbreviated");
    }

    // English shortens every month to three letters, September too (Qt's
    // en_CA and en_GB data say "Sept"); German keeps its own ("Sept.").
    void shortMonths_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("september");
        QTest::addColumn<QString>("abbreviated");
        QTest::addColumn<QString>("withTime");
        QTest::newRow("en_CA") << "en_CA" << "Sep" << "Sep 14, 2026" << "Sep 14, 2026 10:05";
        QTest::newRow("en_GB") << "en_GB" << "Sep" << "14 Sep 2026" << "14 Sep 2026 10:05";
        QTest::newRow("en_US") << "en_US" << "Sep" << "Sep 14, 2026" << "Sep 14, 2026 10:05";
        QTest::newRow("de_DE") << "de_DE" << "Sept." << "14. Sept. 2026" << "14. Sept. 2026 10:05";
    }
    void shortMonths()
    {
        QFETCH(QString, locale);
        const QLocale l(locale);
        QTEST(Format::shortMonthName(9, l), "september");
        const QString pattern = Format::abbreviatedDatePattern(l);
        // Written by Format::date, not QLocale::toString as in datePatterns(): the latter would
        // take the month from Qt's own data and bring back "Sept" for en_GB.
        QTEST(Format::date(QDate(2026, 9, 14), pattern, l), "abbreviated");
        QTEST(Format::date(QDateTime(QDate(2026, 9, 14), QTime(10, 5)), pattern + QStringLiteral(" HH:mm"), l), "withTime");
        // The other months as the locale has them; the full name stays.
        QCOMPARE(Format::shortMonthName(5, l), l.monthName(5, QLocale::ShortFormat));
        // "MMMM" contains the short form's "MMM". Replacing the short name inside it would spoil
        // the full one.
        QCOMPARE(Format::date(QDate(2026, 9, 14), QStringLiteral("MMMM"), l), l.monthName(9, QLocale::LongFormat));
    }

    // File-style byte counts: German as it was, English in the Mac's words.
    void bytes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("de zero") << "de_DE" << qint64(0) << "0 Byte";
        QTest::newRow("de one") << "de_DE" << qint64(1) << "1 Byte";
        QTest::newRow("de bytes") << "de_DE" << qint64(532) << "532 Byte";
        // Units step by 1000: 1500000 bytes are 1.5 MB, where steps of 1024 would give about 1.43.
        // The decimal sign follows the locale.
        QTest::newRow("de mega") << "de_DE" << qint64(1500000) << "1,5 MB";
        QTest::newRow("en zero") << "en_CA" << qint64(0) << "Zero KB";
        QTest::newRow("en one") << "en_CA" << qint64(1) << "1 byte";
        QTest::newRow("en bytes") << "en_CA" << qint64(532) << "532 bytes";
        // Only exactly 1 takes the singular; a negative count is written out in bytes.
        QTest::newRow("en negative") << "en_US" << qint64(-2) << "-2 bytes";
        // In English the decimals grow with the unit: 12.4 KB shows none, 1.5 MB one, and 1.234 GB
        // is cut to two.
        QTest::newRow("en kilo") << "en_US" << qint64(12400) << "12 KB";
        QTest::newRow("en mega") << "en_US" << qint64(1500000) << "1.5 MB";
        QTest::newRow("en giga") << "en_GB" << qint64(1234000000) << "1.23 GB";
    }
    void bytes()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, bytes);
        // Format::bytes is given no locale here, so the row's language has to be the process
        // default.
        QLocale::setDefault(QLocale(locale));
        // Runs on leaving the slot, also when QTEST fails and returns early, so the row's language
        // does not leak into later tests. It sets the C locale, not whatever was the default
        // before.
        const auto back = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        QTEST(Format::bytes(bytes), "text");
    }
};

} // namespace

QTEST_MAIN(TestFormat)
#include "tst_format.moc"
