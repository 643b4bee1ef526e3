/*
 * Keeps a history of freed bytes, with totals, per-month sums and milestones, in a JSON file. Each
 * recording call changes the store under the mutex, and the path through addLocked appends an
 * entry, folds old ones, looks for a crossed milestone and saves. Signals go out only after the
 * lock is released, on the object's own thread. Paths already credited at uninstall are
 * remembered, so that emptying the Trash later does not count them twice. Loading accepts a file
 * completely or not at all, and a rejected one is renamed before anything new is written.
 */
#include "SavingsCenter.h"

#include "AppInfo.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cmath>

#include <dirent.h>

namespace {

QString isoDate(const QDateTime &d)
{
    return d.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseIsoDate(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    // The pattern insists on a full time and a zone, because Qt's ISO parser also takes shorter
    // forms, such as a date alone, and would read a missing zone as local time.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:?\\d{2})$"));
    const QString s = v.toString();
    if (!form.match(s).hasMatch())
        return std::nullopt;
    const QDateTime d = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!d.isValid())
        return std::nullopt;
    return d.toUTC();
}

std::optional<qint64> parseInteger(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const qint64 i = v.toInteger();
    // Rejects fractions and values outside the integer range: for 1.5 toInteger falls back to 0,
    // which differs from 1.5.
    if (double(i) != v.toDouble())
        return std::nullopt;
    return i;
}

QByteArray jsonString(const QString &s)
{
    QByteArray out = "\"";
    const QByteArray utf8 = s.toUtf8();
    for (const char c : utf8) {
        // char may be signed, so a UTF-8 byte such as 0xC3 would be negative and pass for a
        // control character below 0x20. As unsigned it is copied through unescaped.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (u < 0x20)
                out += QByteArray("\\u00") + QByteArray::number(u, 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

bool folderCanBeListed(const QString &folder)
{
    DIR *d = ::opendir(QFile::encodeName(folder).constData());
    if (!d)
        return false;
    ::closedir(d);
    return true;
}

// exists() follows links and is false for a dangling one, so the link test is needed to see that
// the item itself is still there.
bool itemExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// One center per file path. The mutex covers lookup and creation together, so two threads asking
// at once get the same object.
struct Registry
{
    QMutex mutex;
    QHash<QString, SavingsCenter *> centers;
};

Registry &registry()
{
    // Never destroyed: its centers live to the end of the process and stay reachable.
    static Registry *r = new Registry;
    return *r;
}

} // namespace

// Must stay in ascending order: crossedMilestone walks it from the back and takes the first match
// as the highest.
const QList<qint64> SavingsCenter::milestones = {1 * GB,   5 * GB,   10 * GB,  25 * GB,  50 * GB,
                                                 100 * GB, 250 * GB, 500 * GB, 1000 * GB};

SavingsCenter &SavingsCenter::shared()
{
    // The path is worked out on every call, so a changed support folder leads to a different
    // center and not to the one made earlier.
    const QString file = QDir(Paths::appSupport()).filePath(QStringLiteral("Freigegeben.json"));
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // A reference into the hash: a missing key is inserted as null, and the assignment below fills
    // that slot.
    SavingsCenter *&center = r.centers[file];
    if (!center) {
        center = new SavingsCenter(file);
        if (QCoreApplication *app = QCoreApplication::instance())
            center->moveToThread(app->thread());
    }
    return *center;
}

SavingsCenter::SavingsCenter(const QString &file, const Clock &clock, const QTimeZone &zone, QObject *parent)
    : QObject(parent), m_file(file), m_clock(clock), m_zone(zone)
{
    // Set before loading, so a missing or rejected file leaves an empty history that starts now; a
    // decoded file overrides it.
    m_store.since = nowSeconds();
    load();
}

QDateTime SavingsCenter::nowSeconds() const
{
    const qint64 ms = m_clock.now().toMSecsSinceEpoch();
    // Rounds down before 1970 as well: -1 ms gives (-1 - 999) / 1000 = -1, where plain division
    // would give 0. Whole seconds match what the file stores, so a saved date reads back equal.
    return QDateTime::fromSecsSinceEpoch(ms >= 0 ? ms / 1000 : (ms - 999) / 1000, Qt::UTC);
}

// ---- names ----------------------------------------------------------------

QString SavingsCenter::title(Source source)
{
    switch (source) {
    case Source::cleanup: return tr("Bereinigen");
    case Source::purgeable: return tr("Löschbarer Speicher");
    case Source::uninstall: return tr("Deinstallieren");
    }
    return {};
}

// The enumerator's name is what the file holds, so renaming a Source value makes existing files
// undecodable.
QString SavingsCenter::rawValue(Source source)
{
    return QString::fromLatin1(QMetaEnum::fromType<Source>().valueToKey(int(source)));
}

std::optional<SavingsCenter::Source> SavingsCenter::sourceFromRaw(const QString &raw)
{
    const QMetaEnum me = QMetaEnum::fromType<Source>();
    for (int i = 0; i < me.keyCount(); ++i) {
        if (raw == QLatin1StringView(me.key(i)))
            return Source(me.value(i));
    }
    return std::nullopt;
}

// ---- file format ----------------------------------------------------------

QByteArray SavingsCenter::encode(const Store &store)
{
    QByteArray out = "{\n";
    // countedInTrash, keys in byte order of their UTF-8 form.
    QList<QPair<QByteArray, qint64>> paths;
    for (auto it = store.countedInTrash.cbegin(); it != store.countedInTrash.cend(); ++it)
        paths.append({it.key().toUtf8(), it.value()});
    // A hash has no stable order; sorting makes equal stores encode to the same bytes.
    std::sort(paths.begin(), paths.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    if (paths.isEmpty()) {
        out += "  \"countedInTrash\" : {},\n";
    } else {
        out += "  \"countedInTrash\" : {\n";
        for (qsizetype i = 0; i < paths.size(); ++i) {
            out += "    " + jsonString(QString::fromUtf8(paths[i].first)) + " : "
                   + QByteArray::number(paths[i].second) + (i + 1 < paths.size() ? ",\n" : "\n");
        }
        out += "  },\n";
    }
    if (store.entries.isEmpty()) {
        out += "  \"entries\" : [],\n";
    } else {
        out += "  \"entries\" : [\n";
        for (qsizetype i = 0; i < store.entries.size(); ++i) {
            const Entry &e = store.entries[i];
            out += "    {\n";
            out += "      \"bytes\" : " + QByteArray::number(e.bytes) + ",\n";
            out += "      \"date\" : " + jsonString(isoDate(e.date)) + ",\n";
            out += "      \"id\" : " + jsonString(e.id.toString(QUuid::WithoutBraces).toUpper()) + ",\n";
            out += "      \"source\" : " + jsonString(rawValue(e.source)) + ",\n";
            out += "      \"title\" : " + jsonString(e.title) + "\n";
            // JSON allows no comma after the last element, so the final entry is closed
            // differently.
            out += i + 1 < store.entries.size() ? "    },\n" : "    }\n";
        }
        out += "  ],\n";
    }
    out += "  \"since\" : " + jsonString(isoDate(store.since)) + "\n";
    out += "}";
    return out;
}

std::optional<SavingsCenter::Store> SavingsCenter::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    const QJsonValue counted = root.value(QLatin1String("countedInTrash"));
    const QJsonValue entries = root.value(QLatin1String("entries"));
    const auto since = parseIsoDate(root.value(QLatin1String("since")));
    // All three members are required. Here and below one malformed value discards the whole
    // document, so no partial history can later be saved over the full one.
    if (!counted.isObject() || !entries.isArray() || !since)
        return std::nullopt;

    Store store;
    store.since = *since;
    const QJsonObject countedObject = counted.toObject();
    for (auto it = countedObject.begin(); it != countedObject.end(); ++it) {
        const auto bytes = parseInteger(it.value());
        if (!bytes)
            return std::nullopt;
        store.countedInTrash.insert(it.key(), *bytes);
    }
    const QJsonArray list = entries.toArray();
    for (const QJsonValue &value : list) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject o = value.toObject();
        const auto bytes = parseInteger(o.value(QLatin1String("bytes")));
        const auto date = parseIsoDate(o.value(QLatin1String("date")));
        const QJsonValue idValue = o.value(QLatin1String("id"));
        const QJsonValue sourceValue = o.value(QLatin1String("source"));
        const QJsonValue titleValue = o.value(QLatin1String("title"));
        if (!bytes || !date || !idValue.isString() || !sourceValue.isString() || !titleValue.isString())
            return std::nullopt;
        const QString idText = idValue.toString();
        const QUuid id = QUuid::fromString(idText);
        const auto source = sourceFromRaw(sourceValue.toString());
        // fromString also accepts an identifier in braces, which has 38 characters; the length
        // test admits only the bare 36-character form that encode writes.
        if (idText.size() != 36 || id.isNull() || !source)
            return std::nullopt;
        store.entries.append(Entry{id, *date, *source, *bytes, titleValue.toString()});
    }
    return store;
}

// ---- loading and saving ---------------------------------------------------

void SavingsCenter::load()
{
    QMutexLocker lock(&m_mutex);
    if (!QFileInfo::exists(m_file))
        return;
    QFile f(m_file);
    std::optional<Store> decoded;
    if (f.open(QIODevice::ReadOnly)) {
        // If opening fails, `decoded` stays empty and the file is set aside just like one with bad
        // content.
        decoded = decode(f.readAll());
        f.close();
    }
    if (!decoded) {
        // Kept aside, so that the next save does not destroy the history.
        const QString aside = m_file + QStringLiteral(".defekt-")
                              + m_clock.now().toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        if (!QFile::rename(m_file, aside))
            qWarning("SavingsCenter: cannot set aside unreadable %s", qPrintable(m_file));
        return;
    }
    Store store = *decoded;
    // Forgets counted items that have left the Trash, so a later item at the same path is counted
    // afresh. Erasing yields the next iterator, hence no increment in the loop head.
    for (auto it = store.countedInTrash.begin(); it != store.countedInTrash.end();) {
        // A path we cannot check (unlistable Trash) stays counted.
        if (!itemExists(it.key()) && folderCanBeListed(QFileInfo(it.key()).absolutePath()))
            it = store.countedInTrash.erase(it);
        else
            ++it;
    }
    m_store = store;
}

// The caller must hold m_mutex, as m_store is read here.
void SavingsCenter::saveLocked()
{
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    const QByteArray bytes = encode(m_store);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the previous history intact. Failure is only logged; the store in memory keeps the
    // change.
    QSaveFile f(m_file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        qWarning("SavingsCenter: cannot save %s", qPrintable(m_file));
}

void SavingsCenter::announce(bool storeChanged, bool milestoneChanged)
{
    auto emitAll = [this, storeChanged, milestoneChanged] {
        // The parameter hides the signal of the same name inside the lambda, which is why the emit
        // goes through `this`.
        if (storeChanged)
            emit this->storeChanged();
        if (milestoneChanged)
            emit reachedMilestoneChanged();
    };
    // Callers release m_mutex first, since a directly connected slot may call a getter that locks
    // it. From another thread the signals are queued and arrive once the object's event loop runs.
    if (QThread::currentThread() == thread())
        emitAll();
    else
        QMetaObject::invokeMethod(this, emitAll, Qt::QueuedConnection);
}

// ---- recording ------------------------------------------------------------

qint64 SavingsCenter::sum(const QList<Entry> &entries)
{
    qint64 s = 0;
    for (const Entry &e : entries)
        s += e.bytes;
    return s;
}

// Gives the highest milestone above `before` and not above `after`. Going from 0.8 GB to 12 GB
// yields 10 GB and skips 1 and 5; a falling total yields none.
std::optional<qint64> SavingsCenter::crossedMilestone(qint64 before, qint64 after)
{
    const qint64 reached = std::max<qint64>(after, 0);
    for (auto it = milestones.crbegin(); it != milestones.crend(); ++it) {
        if (before < *it && *it <= reached)
            return *it;
    }
    return std::nullopt;
}

QList<SavingsCenter::Entry> SavingsCenter::folded(const QList<Entry> &entries)
{
    if (entries.size() < foldThreshold)
        return entries;
    // Entries are appended as they happen, so the front of the list is the oldest part. It shrinks
    // to at most one entry per source, while the overall sum stays the same.
    const QList<Entry> oldest = entries.mid(0, foldCount);
    QList<Entry> result;
    for (const Source source : {Source::cleanup, Source::purgeable, Source::uninstall}) {
        qint64 bytes = 0;
        std::optional<QDateTime> firstDate;
        for (const Entry &e : oldest) {
            if (e.source != source)
                continue;
            bytes += e.bytes;
            if (!firstDate)
                firstDate = e.date;
        }
        // Zero means the source is absent or its amounts cancel out, such as 2 GB uninstalled and
        // put back; dropping it changes no sum. A non-zero value implies a matching entry, so
        // firstDate is set below.
        if (bytes == 0)
            continue;
        // Dated like the oldest folded entry, so that old bytes never move
        // into a later month.
        result.append(Entry{QUuid::createUuid(), *firstDate, source, bytes, tr("Frühere Vorgänge")});
    }
    result.append(entries.mid(foldCount));
    return result;
}

void SavingsCenter::addLocked(Source source, qint64 bytes, const QString &title, bool *milestoneChanged)
{
    // Clamped like the public total, so reverts that pushed the raw sum below zero do not distort
    // the starting point.
    const qint64 before = std::max<qint64>(sum(m_store.entries), 0);
    m_store.entries.append(Entry{QUuid::createUuid(), nowSeconds(), source, bytes, title});
    m_store.entries = folded(m_store.entries);
    if (const auto m = crossedMilestone(before, sum(m_store.entries))) {
        // The flag is raised only for a different milestone and is never cleared here, so the
        // caller must start it at false. Crossing the same one again after a revert stays silent
        // while it is still set.
        if (m_reachedMilestone != m) {
            m_reachedMilestone = m;
            *milestoneChanged = true;
        }
    }
    saveLocked();
}

void SavingsCenter::add(Source source, qint64 bytes, const QString &title)
{
    if (bytes == 0)
        return;
    bool milestoneChanged = false;
    {
        QMutexLocker lock(&m_mutex);
        addLocked(source, bytes, title, &milestoneChanged);
    }
    announce(true, milestoneChanged);
}

void SavingsCenter::recordCleanup(qint64 freed, const QList<TrashItem> &emptiedTrash)
{
    bool changed = false;
    bool milestoneChanged = false;
    {
        QMutexLocker lock(&m_mutex);
        // `freed` must not include the emptied Trash, whose items are added one by one. With freed
        // 200, a counted item of 300 and an uncounted one of 50, the entry is 250.
        qint64 bytes = freed;
        for (const TrashItem &item : emptiedTrash) {
            if (m_store.countedInTrash.remove(item.path) > 0)
                changed = true;  // counted at uninstall time already
            else
                bytes += item.bytes;
        }
        if (bytes != 0) {
            addLocked(Source::cleanup, bytes, tr("Bereinigung"), &milestoneChanged);
            changed = true;
        }
    }
    if (changed)
        announce(true, milestoneChanged);
}

void SavingsCenter::recordUninstall(const QString &appName, qint64 bytes, const QList<TrashItem> &trashed)
{
    bool milestoneChanged = false;
    {
        QMutexLocker lock(&m_mutex);
        // Inserting a path that is already present replaces its size, so each path is held once.
        for (const TrashItem &item : trashed)
            m_store.countedInTrash.insert(item.path, item.bytes);
        if (bytes != 0)
            addLocked(Source::uninstall, bytes, appName, &milestoneChanged);
    }
    announce(true, milestoneChanged);
}

void SavingsCenter::revertUninstall(const QString &appName, qint64 bytes, const QStringList &restoredPaths)
{
    bool milestoneChanged = false;
    {
        QMutexLocker lock(&m_mutex);
        for (const QString &path : restoredPaths)
            m_store.countedInTrash.remove(path);
        // A negative entry under the same source cancels the earlier one and keeps both in the
        // history: 300 MB uninstalled and 300 MB put back sum to zero.
        if (bytes != 0)
            addLocked(Source::uninstall, -bytes, tr("%1 zurückgelegt").arg(appName), &milestoneChanged);
    }
    announce(true, milestoneChanged);
}

void SavingsCenter::reset()
{
    bool milestoneChanged = false;
    {
        QMutexLocker lock(&m_mutex);
        m_store = Store{{}, {}, nowSeconds()};
        // Read before the reset on the next line, so the milestone signal is sent only if there
        // was one to clear.
        milestoneChanged = m_reachedMilestone.has_value();
        m_reachedMilestone.reset();
        saveLocked();
    }
    announce(true, milestoneChanged);
}

// ---- reading --------------------------------------------------------------

SavingsCenter::Store SavingsCenter::store() const
{
    QMutexLocker lock(&m_mutex);
    return m_store;
}

QDateTime SavingsCenter::since() const
{
    QMutexLocker lock(&m_mutex);
    return m_store.since;
}

qint64 SavingsCenter::total() const
{
    QMutexLocker lock(&m_mutex);
    return std::max<qint64>(sum(m_store.entries), 0);
}

qint64 SavingsCenter::total(Source source) const
{
    QMutexLocker lock(&m_mutex);
    qint64 s = 0;
    for (const Entry &e : m_store.entries) {
        if (e.source == source)
            s += e.bytes;
    }
    // Each source is clamped on its own, so the parts need not add up to total(): 5 GB cleaned and
    // -1 GB uninstalled show as 5 and 0, but 4 overall.
    return std::max<qint64>(s, 0);
}

qint64 SavingsCenter::thisMonth() const
{
    const QDate today = m_clock.now().toTimeZone(m_zone).date();
    // The month begins at local midnight in m_zone, while entries are in UTC; the comparison is
    // between instants. In a zone two hours ahead, an entry at 22:30 UTC on the last day of a
    // month already belongs to the next one.
    QDateTime start = QDate(today.year(), today.month(), 1).startOfDay(m_zone);
    if (!start.isValid())
        start = m_clock.now();
    QMutexLocker lock(&m_mutex);
    qint64 s = 0;
    for (const Entry &e : m_store.entries) {
        if (e.date >= start)
            s += e.bytes;
    }
    // A revert this month of an uninstall from an earlier month can make the sum negative.
    return std::max<qint64>(s, 0);
}

std::optional<qint64> SavingsCenter::reachedMilestone() const
{
    QMutexLocker lock(&m_mutex);
    return m_reachedMilestone;
}

void SavingsCenter::setReachedMilestone(std::optional<qint64> milestone)
{
    {
        QMutexLocker lock(&m_mutex);
        // Setting the same value again sends no signal, which also stops a listener that writes
        // the value back from looping.
        if (m_reachedMilestone == milestone)
            return;
        m_reachedMilestone = milestone;
    }
    announce(false, true);
}

void SavingsCenter::setReachedMilestoneBytes(qint64 bytes)
{
    // Zero or a negative number clears the milestone.
    setReachedMilestone(bytes > 0 ? std::optional<qint64>(bytes) : std::nullopt);
}

// ---- comparison -----------------------------------------------------------

std::optional<QString> SavingsCenter::comparison(qint64 bytes, const QLocale &locale)
{
    constexpr qint64 photo = 4000000;
    constexpr qint64 film = 4000000000LL;
    if (bytes < photo)
        return std::nullopt;
    const bool films = bytes >= film;
    // 6,000,000,000 bytes are 1.5 films and become 2; 10,000,000 bytes are 2.5 photos and become
    // 3. The smallest accepted amount gives exactly 1, so the count is never 0.
    const double count = std::round(double(bytes) / double(films ? film : photo));  // halves away from zero
    const qint64 n = qint64(count);
    QString word;
    if (films)
        word = n == 1 ? tr("Spielfilm in HD") : tr("Spielfilme in HD");
    else
        word = n == 1 ? tr("Foto") : tr("Fotos");
    return QStringLiteral("≈ ") + locale.toString(n) + QLatin1Char(' ') + word;
}

std::optional<QString> SavingsCenter::comparison(qint64 bytes) { return comparison(bytes, AppInfo::languageLocale()); }

#include "moc_SavingsCenter.cpp"
