#include "CleanupPrefs.h"

#include "Defaults.h"

#include <QCoreApplication>
#include <QVariantList>

#include <algorithm>
#include <limits>

namespace CleanupPrefs {

namespace {

constexpr qint64 kDay = 86400;
constexpr qint64 kMegabyte = 1000000;

// The stored integer, or `fallback` when the key holds nothing. A value that
// does not convert reads as 0 and so takes the lower bound; huge values are
// capped so that the derived seconds and bytes cannot overflow.
qint64 storedInteger(QLatin1StringView key, qint64 fallback, qint64 lowerBound, qint64 upperBound)
{
    const QVariant v = Defaults::shared().value(QString(key));
    if (!v.isValid())
        return fallback;
    bool ok = false;
    qint64 n = 0;
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        ok = d == d; // NaN reads as 0
        n = !ok ? 0 : d >= double(upperBound) ? upperBound : d <= double(lowerBound) ? lowerBound : qint64(d);
    } else if (v.typeId() == QMetaType::Bool) {
        n = v.toBool() ? 1 : 0;
    } else {
        n = v.toLongLong(&ok);
        if (!ok && v.typeId() == QMetaType::QString) {
            // Text that only a number with a fraction fits ("2.5") still converts.
            const double d = v.toString().trimmed().toDouble(&ok);
            n = ok ? (d >= double(upperBound) ? upperBound : qint64(std::max(d, 0.0))) : 0;
        }
    }
    return std::clamp(n, lowerBound, upperBound);
}

bool storedBool(QLatin1StringView key)
{
    const QVariant v = Defaults::shared().value(QString(key));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

} // namespace

QSet<CleanupCategory> defaultCategories()
{
    return {CleanupCategory::caches, CleanupCategory::temporary, CleanupCategory::trash};
}

QSet<CleanupCategory> enabledSet()
{
    const QVariant v = Defaults::shared().value(QString(enabledKey));
    if (v.typeId() != QMetaType::QVariantList)
        return defaultCategories();
    const QVariantList list = v.toList();
    QSet<CleanupCategory> out;
    for (const QVariant &entry : list) {
        if (entry.typeId() != QMetaType::QString)
            return defaultCategories(); // not a list of strings: as if missing
        if (const auto c = CleanupCategories::fromRawValue(entry.toString()))
            out.insert(*c);
    }
    return out;
}

QList<CleanupCategory> enabledCategories()
{
    const QSet<CleanupCategory> set = enabledSet();
    QList<CleanupCategory> out;
    for (CleanupCategory c : CleanupCategories::all()) {
        if (set.contains(c))
            out << c;
    }
    return out;
}

void setEnabled(const QSet<CleanupCategory> &categories)
{
    QStringList raw;
    for (CleanupCategory c : categories)
        raw << CleanupCategories::rawValue(c);
    std::sort(raw.begin(), raw.end()); // by UTF-16 code unit: capitals first
    QVariantList stored;
    for (const QString &r : std::as_const(raw))
        stored << r;
    Defaults::shared().setValue(QString(enabledKey), stored);
}

qint64 temporaryAge()
{
    return storedInteger(temporaryDaysKey, 3, 1, std::numeric_limits<qint64>::max() / kDay) * kDay;
}

qint64 logAge() { return storedInteger(logDaysKey, 7, 1, std::numeric_limits<qint64>::max() / kDay) * kDay; }

qint64 largeFileSize()
{
    return storedInteger(largeFileMBKey, 500, 100, std::numeric_limits<qint64>::max() / kMegabyte) * kMegabyte;
}

int largeFileAgeMonths()
{
    return int(storedInteger(largeFileMonthsKey, 12, 1, std::numeric_limits<int>::max()));
}

bool showsBlocked() { return storedBool(showsBlockedKey); }

bool deletesPermanently() { return storedBool(deletesPermanentlyKey); }

QString signature()
{
    QStringList enabled;
    for (CleanupCategory c : enabledCategories())
        enabled << CleanupCategories::rawValue(c);
    QStringList parts{QString::number(temporaryAge()), QString::number(logAge()), QString::number(largeFileSize()),
                      QString::number(largeFileAgeMonths()), enabled.join(QLatin1Char(','))};
    // The large-file and leftover reasons say where a finding goes, so this
    // setting changes a scan's result too.
    if (deletesPermanently())
        parts << QStringLiteral("permanent");
    return parts.join(QLatin1Char('|'));
}

QString days(qint64 seconds)
{
    return QCoreApplication::translate("CleanupPrefs", "%n Tage", nullptr, int(seconds / kDay));
}

void enableDeveloperAreasOnce()
{
    if (storedBool(developerAreasOnceKey))
        return;
    Defaults::shared().setValue(QString(developerAreasOnceKey), true);
    setEnabled(enabledSet() + QSet<CleanupCategory>{CleanupCategory::browserCaches, CleanupCategory::aiTools});
}

} // namespace CleanupPrefs
