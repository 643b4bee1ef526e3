/*
 * Keeps a map of path to trash time in the defaults and answers which paths are recent. Changes
 * load the map through read(), edit that copy and store it whole, all under one global lock; the
 * recent lookup takes the same lock and writes nothing. read() does no locking of its own, so its
 * callers must hold the mutex, and since that mutex is not recursive, none of them may call
 * another.
 */
#include "TrashLedger.h"

#include "FileStep.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

namespace {

constexpr double kKeepSeconds = 604800; // 7 days
constexpr double kRecentSeconds = 86400; // 24 hours

// One lock for every ledger: the read-modify-write must not interleave.
QMutex g_mutexTrashLedger;

std::optional<double> secondsOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toDouble();
    case QMetaType::QDateTime:
        if (v.toDateTime().isValid())
            return v.toDateTime().toMSecsSinceEpoch() / 1000.0;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

double nowSeconds(const Clock &clock) { return clock.now().toMSecsSinceEpoch() / 1000.0; }

} // namespace

TrashLedger::TrashLedger(Defaults &defaults, const Clock &clock)
    : m_defaults(defaults)
    , m_clock(clock)
{
}

QString TrashLedger::standardized(const QString &path)
{
    // An empty path would otherwise resolve to the current directory; kept empty, it is skipped by
    // record().
    if (path.isEmpty())
        return path;
    // Works on the text alone, so symbolic links are not followed: "/a/./b/" becomes "/a/b".
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QVariantMap TrashLedger::read() const
{
    // Entries that cannot be read as a time are dropped; the readable ones stay.
    const QVariant stored = m_defaults.value(key);
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    QVariantMap clean;
    const QVariantMap map = stored.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (const std::optional<double> s = secondsOf(it.value()))
            clean.insert(it.key(), *s);
    }
    return clean;
}

void TrashLedger::record(const QStringList &paths) const
{
    if (paths.isEmpty())
        return;
    QMutexLocker lock(&g_mutexTrashLedger);
    QVariantMap ledger = read();
    const double now = nowSeconds(m_clock);
    for (const QString &p : paths) {
        const QString k = standardized(p);
        if (!k.isEmpty())
            ledger.insert(k, now);
    }
    for (auto it = ledger.begin(); it != ledger.end();) {
        // The negated test also drops a NaN time, which fails the comparison. An entry exactly
        // 604800 seconds old goes, one a second younger stays.
        if (!(now - it.value().toDouble() < kKeepSeconds))
            it = ledger.erase(it);
        else
            ++it;
    }
    FileStep::before("ledger", m_defaults.file());
    m_defaults.setValue(key, ledger);
}

void TrashLedger::forget(const QStringList &paths) const
{
    QMutexLocker lock(&g_mutexTrashLedger);
    QVariantMap ledger = read();
    // Paths go through the same key form as in record(), or a trailing slash would miss the entry.
    for (const QString &p : paths)
        ledger.remove(standardized(p));
    FileStep::before("ledger", m_defaults.file());
    m_defaults.setValue(key, ledger);
}

QSet<QString> TrashLedger::recentPaths() const
{
    QMutexLocker lock(&g_mutexTrashLedger);
    const QVariantMap ledger = read();
    const double now = nowSeconds(m_clock);
    QSet<QString> recent;
    for (auto it = ledger.cbegin(); it != ledger.cend(); ++it) {
        if (now - it.value().toDouble() < kRecentSeconds)
            recent.insert(it.key());
    }
    return recent;
}
