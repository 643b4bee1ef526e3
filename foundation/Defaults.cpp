/*
 * Keeps settings in a map in memory and writes the whole map to a property list after a value is
 * set or removed. New values pass through normalized() first, which reduces them to the storable
 * types. m_mutex guards the map and the problem records, and `changed` is sent only after it is
 * released, so that a listener can read the store. load() decides whether the file on disk may be
 * replaced, and saveLocked() obeys that through m_keepsUnreadable. shared() hands out one store
 * per preferences path.
 */
#include "Defaults.h"

#include "Paths.h"
#include "PlistCoding.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <limits>

namespace {

struct SharedRegistry
{
    QMutex mutex;
    QHash<QString, Defaults *> stores;
    // Stores dropped by resetShared(), held here so that they stay reachable.
    QList<Defaults *> retired;
};

SharedRegistry &registry()
{
    // Never destroyed: its stores live to the end of the process and stay reachable.
    static SharedRegistry *r = new SharedRegistry;
    return *r;
}

} // namespace

// Containers are converted recursively. One item that cannot be stored, an invalid one included,
// refuses the whole container rather than leaving a gap in it.
QVariant Defaults::normalized(const QVariant &v)
{
    if (!v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QVariant(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::LongLong:
        return QVariant(v.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // Numbers beyond the qint64 range are held at its maximum; a plain conversion would make
        // them negative.
        return QVariant(u > qulonglong(std::numeric_limits<qint64>::max())
                            ? std::numeric_limits<qint64>::max()
                            : qint64(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(v.toDouble());
    case QMetaType::QString:
        return QVariant(v.toString());
    case QMetaType::QByteArray:
        return QVariant(v.toByteArray());
    case QMetaType::QUrl:
        return QVariant(v.toUrl().toString());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return {};
        // Going through milliseconds keeps the instant and drops the original zone: 14:00 at UTC+2
        // is stored as 12:00 UTC.
        return QVariant(QDateTime::fromMSecsSinceEpoch(dt.toMSecsSinceEpoch(), Qt::UTC));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QVariantList out;
        const QVariantList in = v.toList();
        for (const QVariant &item : in) {
            const QVariant n = normalized(item);
            if (!n.isValid())
                return {};
            out.append(n);
        }
        return QVariant(out);
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap out;
        const QVariantMap in = v.toMap();
        for (auto it = in.cbegin(); it != in.cend(); ++it) {
            const QVariant n = normalized(it.value());
            if (!n.isValid())
                return {};
            out.insert(it.key(), n);
        }
        return QVariant(out);
    }
    default:
        return {};
    }
}

// `out` may be null when only the check matters, and it is left untouched on failure.
bool Defaults::decodePlist(const QByteArray &bytes, QVariant *out)
{
    if (bytes.isEmpty())
        return false;
    const std::optional<QVariant> v = PlistCoding::read(bytes);
    if (!v)
        return false;
    if (out)
        *out = *v;
    return true;
}

// Gives empty bytes for a value that normalized() refuses; saveLocked() reports that as a problem
// instead of writing an empty file.
QByteArray Defaults::encodePlist(const QVariant &root, bool binary)
{
    const QVariant n = normalized(root);
    if (!n.isValid())
        return {};
    return binary ? PlistCoding::writeBinary(n) : PlistCoding::writeXml(n);
}

Defaults &Defaults::shared()
{
    const QString file = Paths::preferencesFile();
    SharedRegistry &r = registry();
    QMutexLocker lock(&r.mutex);
    // A reference into the hash, so the assignment below fills the entry. It stays valid only
    // because the lock keeps other threads from inserting meanwhile.
    Defaults *&store = r.stores[file];
    if (!store) {
        store = new Defaults(file);
        // The first caller may be a worker thread. Without the move, signals and queued calls
        // would depend on that thread's event loop.
        if (QCoreApplication *app = QCoreApplication::instance())
            store->moveToThread(app->thread());
    }
    return *store;
}

void Defaults::resetShared()
{
    SharedRegistry &r = registry();
    QMutexLocker lock(&r.mutex);
    // Kept alive and held on purpose: callers may still hold a reference.
    if (Defaults *store = r.stores.take(Paths::preferencesFile()))
        r.retired << store;
}

Defaults::Defaults(const QString &file, QObject *parent) : QObject(parent), m_file(file)
{
    // No lock is taken here, as no other thread can know the object yet.
    m_values = load();
    // A fresh start over a damaged file is saved at once, with the steps
    // that ran once still done, so that the next start does not run them.
    if (m_setAside)
        saveLocked();
}

Defaults::~Defaults() = default;

const QStringList &Defaults::stepsDoneOnce()
{
    // The login item's default (foundation) and the developer cleanup areas
    // (cleanup, CleanupPrefs::developerAreasOnceKey).
    static const QStringList keys{QStringLiteral("loginItemDefaultApplied"),
                                  QStringLiteral("cleanupDeveloperAreasEnabledOnce")};
    return keys;
}

// Reads the file and notes in m_keepsUnreadable whether it must not be replaced. Outside the
// constructor the caller holds m_mutex. A missing or empty file gives an empty map and leaves
// saving allowed.
QVariantMap Defaults::load()
{
    // Cleared first, so that a reload which can read the file again also lifts the block on
    // saving.
    m_keepsUnreadable.reset();
    QFile f(m_file);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning("Defaults: cannot read %s", qPrintable(m_file));
        m_keepsUnreadable = SaveProblem{m_file, f.errorString()};
        return {};
    }
    const QByteArray bytes = f.readAll();
    f.close();
    if (bytes.isEmpty())
        return {};
    QVariant root;
    if (decodePlist(bytes, &root) && root.typeId() == QMetaType::QVariantMap)
        return root.toMap();
    // An unreadable file is kept beside the new one rather than overwritten
    // by the next write.
    const QString aside = m_file + QStringLiteral(".defekt-")
                          + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // QFile::rename does not replace an existing target, so a file set aside earlier under the
    // same second is kept; the rename then fails and saving stays blocked.
    if (!QFile::rename(m_file, aside)) {
        qWarning("Defaults: cannot set aside unreadable %s", qPrintable(m_file));
        m_keepsUnreadable = SaveProblem{m_file, f.errorString()};
        return {};
    }
    qWarning("Defaults: unreadable %s kept as %s", qPrintable(m_file), qPrintable(aside));
    m_setAside = aside;
    QVariantMap fresh;
    for (const QString &key : stepsDoneOnce())
        fresh.insert(key, true);
    return fresh;
}

// Outside the constructor m_mutex must be held. A failure does not undo the change in m_values;
// since the whole map is written each time, a later save that works carries the earlier changes
// too.
bool Defaults::saveLocked()
{
    std::optional<SaveProblem> problem = m_keepsUnreadable;
    if (!problem) {
        const QString folder = QFileInfo(m_file).absolutePath();
        // QSaveFile writes to a temporary file and replaces the target only in commit(), so a
        // write that breaks off leaves the old file whole.
        QSaveFile f(m_file);
        const QByteArray bytes = encodePlist(QVariant(m_values), true);
        // The order counts: the folder must exist before open(), and the encoding is checked
        // before anything is written.
        if (!QDir().mkpath(folder))
            problem = SaveProblem{folder, QStringLiteral("cannot create the folder")};
        else if (bytes.isEmpty())
            problem = SaveProblem{m_file, QStringLiteral("cannot encode the values")};
        else if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            problem = SaveProblem{m_file, f.errorString()};
    }
    if (problem)
        qWarning("Defaults: cannot save %s: %s", qPrintable(problem->path), qPrintable(problem->detail));
    // The same failure on several writes in a row is announced once, while another path or message
    // is announced again.
    if (problem != m_saveProblem) {
        m_saveProblem = problem;
        // Queued: the lock is held here, and a listener reads the store.
        QMetaObject::invokeMethod(this, &Defaults::announceSaveProblem, Qt::QueuedConnection);
    }
    return !problem;
}

void Defaults::announceSaveProblem() { emit saveProblemChanged(); }

std::optional<QString> Defaults::setAsideFile() const
{
    QMutexLocker lock(&m_mutex);
    return m_setAside;
}

std::optional<Defaults::SaveProblem> Defaults::saveProblem() const
{
    QMutexLocker lock(&m_mutex);
    return m_saveProblem;
}

// Call this without m_mutex held: on the store's own thread the listeners run before emit returns,
// and one that reads the store would block on the non-recursive mutex.
void Defaults::announce(const QString &key)
{
    if (QThread::currentThread() == thread())
        emit changed(key);
    else
        QMetaObject::invokeMethod(this, [this, key] { emit changed(key); }, Qt::QueuedConnection);
}

QVariant Defaults::value(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.value(key);
}

QVariant Defaults::value(const QString &key, const QVariant &fallback) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.value(key, fallback);
}

bool Defaults::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

QStringList Defaults::keys() const
{
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

// A value of a refused type leaves the old one in place. Setting an equal value still saves and
// signals.
void Defaults::setValue(const QString &key, const QVariant &v)
{
    if (!v.isValid()) {
        remove(key);
        return;
    }
    const QVariant n = normalized(v);
    if (!n.isValid()) {
        qWarning("Defaults: value of type %s for \"%s\" cannot be stored", v.typeName(), qPrintable(key));
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_values.insert(key, n);
        saveLocked();
    }
    announce(key);
}

void Defaults::remove(const QString &key)
{
    {
        QMutexLocker lock(&m_mutex);
        // A missing key causes neither a write nor a signal.
        if (!m_values.remove(key))
            return;
        saveLocked();
    }
    announce(key);
}

void Defaults::reload()
{
    QStringList differing;
    {
        QMutexLocker lock(&m_mutex);
        // load() changes m_setAside when it moves a damaged file away. The comparison further down
        // notices this, and the fresh map is then written because the path no longer has a file.
        const std::optional<QString> setAsideBefore = m_setAside;
        const QVariantMap fresh = load();
        // A key missing from memory reads as an invalid QVariant, so this loop finds new keys as
        // well as changed ones, and the next finds those gone from the file. With a=1, b=2 in
        // memory and b=3, c=4 on disk, the result is b, c, a.
        for (auto it = fresh.cbegin(); it != fresh.cend(); ++it) {
            if (m_values.value(it.key()) != it.value())
                differing.append(it.key());
        }
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            if (!fresh.contains(it.key()))
                differing.append(it.key());
        }
        m_values = fresh;
        if (m_setAside != setAsideBefore)
            saveLocked();
    }
    for (const QString &key : differing)
        announce(key);
}

#include "moc_Defaults.cpp"
