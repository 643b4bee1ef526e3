/*
 * Turns paths, byte counts, dates and text into the strings shown on screen. The overloads that
 * take a home folder, a moment or a locale do the work; the short ones fill these in from Paths,
 * Clock and AppInfo. Relative dates first find the largest calendar unit that fits and then add
 * German or English words. The only changing shared state is the resolved home folder, kept behind
 * a mutex. FormatQml passes calls from QML on to the same functions.
 */
#include "Format.h"

#include "AppInfo.h"
#include "ByteCount.h"
#include "Clock.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QVariant>

namespace Format {

namespace {

// Drops the 8 characters of "/private" and keeps the slash after them: "/private/var/x" becomes
// "/var/x".
QString withoutPrivate(const QString &p)
{
    // Only the "/private" folder itself, not "/privateer/…".
    if (p.startsWith(QLatin1String("/private/")))
        return p.mid(8);
    return p;
}

enum class Unit { year, month, week, day, hour, minute, second };

struct Words
{
    const char *singular;
    const char *plural;
};

// German: the dative after "vor" and "in" ("vor 2 Tagen", "in 2 Tagen").
Words germanWords(Unit u)
{
    switch (u) {
    case Unit::year: return {"Jahr", "Jahren"};
    case Unit::month: return {"Monat", "Monaten"};
    case Unit::week: return {"Woche", "Wochen"};
    case Unit::day: return {"Tag", "Tagen"};
    case Unit::hour: return {"Stunde", "Stunden"};
    case Unit::minute: return {"Minute", "Minuten"};
    case Unit::second: return {"Sekunde", "Sekunden"};
    }
    return {"", ""};
}

Words englishWords(Unit u)
{
    switch (u) {
    case Unit::year: return {"year", "years"};
    case Unit::month: return {"month", "months"};
    case Unit::week: return {"week", "weeks"};
    case Unit::day: return {"day", "days"};
    case Unit::hour: return {"hour", "hours"};
    case Unit::minute: return {"minute", "minutes"};
    case Unit::second: return {"second", "seconds"};
    }
    return {"", ""};
}

// The largest calendar unit between the two moments, counted in whole units
// (calendar years and months in local time, then weeks, days, hours …).
std::pair<Unit, qint64> largestUnit(const QDateTime &from, const QDateTime &to)
{
    // Expects `from` to be the earlier moment.
    const QDateTime a = from.toLocalTime();
    const QDateTime b = to.toLocalTime();
    int years = b.date().year() - a.date().year();
    // The difference of the year numbers is one too high before the anniversary: from 31 Dec 2023
    // to 1 Jan 2024 it is 1, but no whole year has passed.
    if (years > 0 && a.addYears(years) > b)
        --years;
    const QDateTime a1 = a.addYears(years);
    int months = 0;
    // Each try adds all months to a1 at once. 31 Jan plus two months is 31 Mar, while going step
    // by step through February would lose the 31st. So 31 Jan to 30 Mar counts as 1 month.
    while (months < 12 && a1.addMonths(months + 1) <= b)
        ++months;
    if (years > 0)
        return {Unit::year, years};
    if (months > 0)
        return {Unit::month, months};
    // Years and months are 0 from here on, so a1 equals the start and this is the whole span.
    const qint64 secs = a1.secsTo(b);
    qint64 days = 0;
    // Calendar days, not blocks of 24 hours: across a clock change a day of 23 hours still counts
    // as one.
    while (a1.addDays(days + 1) <= b)
        ++days;
    // Whole weeks only, the rest is dropped: 16 days give 2 weeks.
    if (days >= 7)
        return {Unit::week, days / 7};
    if (days > 0)
        return {Unit::day, days};
    if (secs >= 3600)
        return {Unit::hour, secs / 3600};
    if (secs >= 60)
        return {Unit::minute, secs / 60};
    return {Unit::second, secs};
}

} // namespace

QString path(const QString &p, const QString &homePath)
{
    // The prefix is dropped on both sides for comparing only; a path outside the home folder is
    // returned with it.
    const QString comparable = withoutPrivate(p);
    QString home = withoutPrivate(homePath);
    static const QRegularExpression trailing(QStringLiteral("/+$"));
    // "/home/me/" becomes "/home/me". A home of "/" becomes empty, and then no path is shortened.
    home.remove(trailing);
    // The added slash keeps "/home/me2/x" from matching "/home/me"; "/home/me/x" becomes "~/x".
    // The home folder itself does not match and stays written out.
    if (!home.isEmpty() && comparable.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + comparable.mid(home.size());
    return p;
}

QString path(const QString &p)
{
    const QString home = Paths::home();
    const QString shown = path(p, home);
    if (shown != p)
        return shown;
    // The models hold real places: a home reached through a link is named
    // by where it leads. Asked once per home, as rows ask for every path.
    static QMutex mutex;
    static QString askedHome;
    static QString realHome;
    QString real;
    {
        // Guards both cached strings, as they must change together. The file system is asked again
        // only when home() returns another path, so a link redirected later goes unnoticed.
        QMutexLocker lock(&mutex);
        if (askedHome != home) {
            askedHome = home;
            realHome = QFileInfo(home).canonicalFilePath();
        }
        real = realHome;
    }
    // The real path is empty when the home folder does not exist. With "/home/me" leading to
    // "/data/me", "/data/me/x" becomes "~/x".
    return real.isEmpty() || real == home ? p : path(p, real);
}

QString path(const QUrl &url)
{
    // For a URL that is not a local file only the path part is shown, without scheme and host.
    return path(url.isLocalFile() ? url.toLocalFile() : url.path());
}

QString bytes(qint64 bytes)
{
    return ByteCount::fileStyle(bytes);
}

QString relativeDate(const std::optional<QDateTime> &date, const QDateTime &now, const QLocale &locale)
{
    if (!date || !date->isValid())
        return QCoreApplication::translate("Format", "unbekannt");
    // Negative for a date in the past, positive for one in the future.
    const qint64 delta = now.secsTo(*date);
    // Both ends are exclusive: 59 s is still "gerade eben", 60 s is already one minute.
    if (delta > -60 && delta < 60)
        return QCoreApplication::translate("Format", "gerade eben");

    const bool past = delta < 0;
    // Swaps the arguments so that the earlier moment comes first, as largestUnit() needs.
    const auto [unit, count] = past ? largestUnit(*date, now) : largestUnit(now, *date);
    const QString number = locale.toString(count);
    if (locale.language() == QLocale::German) {
        const Words w = germanWords(unit);
        const QString phrase = number + QLatin1Char(' ') + QLatin1String(count == 1 ? w.singular : w.plural);
        return past ? QStringLiteral("vor ") + phrase : QStringLiteral("in ") + phrase;
    }
    // Every language other than German gets the English words, with the number still written by
    // its own locale.
    const Words w = englishWords(unit);
    const QString phrase = number + QLatin1Char(' ') + QLatin1String(count == 1 ? w.singular : w.plural);
    return past ? phrase + QStringLiteral(" ago") : QStringLiteral("in ") + phrase;
}

QString relativeDate(const std::optional<QDateTime> &date)
{
    return relativeDate(date, Clock::system().now(), AppInfo::languageLocale());
}

QString numericDatePattern(const QLocale &locale)
{
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    // The check comes first because replacing "yy" inside "yyyy" would double it to eight letters.
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return pattern;
}

QString abbreviatedDatePattern(const QLocale &locale)
{
    // The long style without its weekday, with the month's short name.
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    // Takes the separator along with the weekday: "dddd, d. MMMM yyyy" becomes "d. MMMM yyyy". It
    // stops at a quote so that quoted text is not cut open.
    static const QRegularExpression weekday(QStringLiteral("d{4}[^dMy']*"));
    pattern.remove(weekday);
    pattern.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return pattern.trimmed();
}

QString shortMonthName(int month, const QLocale &locale)
{
    if (locale.language() == QLocale::English)
        return QLocale(QLocale::English, QLocale::UnitedStates).monthName(month, QLocale::ShortFormat);
    return locale.monthName(month, QLocale::ShortFormat);
}

namespace {

// The pattern with its short month name written out, quoted; a pattern with
// the full name ("MMMM") or none is left as it is.
QString withShortMonth(QString pattern, const QDate &day, const QLocale &locale)
{
    if (locale.language() != QLocale::English || !day.isValid() || pattern.contains(QLatin1String("MMMM")))
        return pattern;
    // The quotes make QLocale copy the name as text; the M of a bare "Mar" would be read as a
    // month field. "MMM d, yyyy" becomes "'Sep' d, yyyy".
    const QString name = QLatin1Char('\'') + shortMonthName(day.month(), locale) + QLatin1Char('\'');
    return pattern.replace(QLatin1String("MMM"), name);
}

} // namespace

QString date(const QDate &day, const QString &pattern, const QLocale &locale)
{
    return locale.toString(day, withShortMonth(pattern, day, locale));
}

QString date(const QDateTime &moment, const QString &pattern, const QLocale &locale)
{
    return locale.toString(moment, withShortMonth(pattern, moment.date(), locale));
}

QString upper(const QString &text, const QLocale &locale)
{
    return locale.toUpper(text);
}

QString upper(const QString &text)
{
    return upper(text, AppInfo::languageLocale());
}

} // namespace Format

QString FormatQml::relativeDate(const QVariant &date) const
{
    if (!date.isValid() || date.isNull())
        return Format::relativeDate(std::nullopt);
    // A value that cannot be converted gives an invalid date and is treated like no date.
    const QDateTime dt = date.toDateTime();
    return Format::relativeDate(dt.isValid() ? std::optional<QDateTime>(dt) : std::nullopt);
}

#include "moc_Format.cpp"
