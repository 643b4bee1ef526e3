#include "Defaults.h"

#include "Paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kMacEpochOffsetSeconds = 978307200;

plist_t toNode(const QVariant &v);

plist_t toNode(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(v.toBool() ? 1 : 0);
    case QMetaType::LongLong:
        return plist_new_uint(static_cast<uint64_t>(v.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(v.toDouble());
    case QMetaType::QString:
        return plist_new_string(v.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return plist_new_data(b.constData(), uint64_t(b.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = v.toDateTime().toMSecsSinceEpoch() - kMacEpochOffsetSeconds * 1000;
        // Seconds and microseconds carry the same sign (truncation), which is
        // how the library adds them up.
        const qint64 sec = ms / 1000;
        const qint64 rem = ms % 1000;
        return plist_new_date(int32_t(sec), int32_t(rem * 1000));
    }
    case QMetaType::QVariantList: {
        plist_t arr = plist_new_array();
        const QVariantList list = v.toList();
        for (const QVariant &item : list) {
            if (plist_t n = toNode(item))
                plist_array_append_item(arr, n);
        }
        return arr;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (plist_t n = toNode(it.value()))
                plist_dict_set_item(dict, it.key().toUtf8().constData(), n);
        }
        return dict;
    }
    default:
        return nullptr;
    }
}

QVariant fromNode(plist_t node)
{
    if (!node)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return QVariant(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return QVariant(static_cast<qint64>(u));
    }
    case PLIST_UID: {
        uint64_t u = 0;
        plist_get_uid_val(node, &u);
        return QVariant(static_cast<qint64>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return QVariant(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char *s = nullptr;
        if (plist_get_node_type(node) == PLIST_STRING)
            plist_get_string_val(node, &s);
        else
            plist_get_key_val(node, &s);
        const QString str = s ? QString::fromUtf8(s) : QString();
        std::free(s);
        return QVariant(str);
    }
    case PLIST_DATA: {
        uint64_t len = 0;
        const char *p = plist_get_data_ptr(node, &len);
        return QVariant(QByteArray(p, qsizetype(len)));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // The library hands back the magnitude of the fraction; before 2001 it
        // belongs below the whole seconds.
        const qint64 fraction = std::llround(std::abs(usec) / 1000.0);
        const qint64 ms = (qint64(sec) + kMacEpochOffsetSeconds) * 1000 + (sec < 0 ? -fraction : fraction);
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
            const QVariant item = fromNode(plist_array_get_item(node, i));
            if (item.isValid())
                list.append(item);
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        while (it) {
            char *key = nullptr;
            plist_t val = nullptr;
            plist_dict_next_item(node, it, &key, &val);
            if (!key)
                break;
            const QVariant item = fromNode(val);
            if (item.isValid())
                map.insert(QString::fromUtf8(key), item);
            std::free(key);
        }
        std::free(it);
        return QVariant(map);
    }
    default:
        return {};
    }
}

struct SharedRegistry
{
    QMutex mutex;
    QHash<QString, Defaults *> stores;
};

SharedRegistry &registry()
{
    static SharedRegistry r;
    return r;
}

} // namespace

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

bool Defaults::decodePlist(const QByteArray &bytes, QVariant *out)
{
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max())
        return false;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root)
        return false;
    const QVariant v = fromNode(root);
    plist_free(root);
    if (!v.isValid())
        return false;
    if (out)
        *out = v;
    return true;
}

QByteArray Defaults::encodePlist(const QVariant &root, bool binary)
{
    plist_t node = toNode(normalized(root));
    if (!node)
        return {};
    char *buf = nullptr;
    uint32_t len = 0;
    QByteArray out;
    if (binary) {
        plist_to_bin(node, &buf, &len);
        if (buf)
            out = QByteArray(buf, qsizetype(len));
        plist_to_bin_free(buf);
    } else {
        plist_to_xml(node, &buf, &len);
        if (buf)
            out = QByteArray(buf, qsizetype(len));
        plist_to_xml_free(buf);
    }
    plist_free(node);
    return out;
}

Defaults &Defaults::shared()
{
    const QString file = Paths::preferencesFile();
    SharedRegistry &r = registry();
    QMutexLocker lock(&r.mutex);
    Defaults *&store = r.stores[file];
    if (!store) {
        store = new Defaults(file);
        if (QCoreApplication *app = QCoreApplication::instance())
            store->moveToThread(app->thread());
    }
    return *store;
}

void Defaults::resetShared()
{
    SharedRegistry &r = registry();
    QMutexLocker lock(&r.mutex);
    // Kept alive on purpose: callers may still hold a reference.
    r.stores.remove(Paths::preferencesFile());
}

Defaults::Defaults(const QString &file, QObject *parent) : QObject(parent), m_file(file)
{
    m_values = load();
}

Defaults::~Defaults() = default;

QVariantMap Defaults::load() const
{
    QFile f(m_file);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning("Defaults: cannot read %s", qPrintable(m_file));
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
    if (!QFile::rename(m_file, aside))
        qWarning("Defaults: cannot set aside unreadable %s", qPrintable(m_file));
    else
        qWarning("Defaults: unreadable %s kept as %s", qPrintable(m_file), qPrintable(aside));
    return {};
}

bool Defaults::saveLocked()
{
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    const QByteArray bytes = encodePlist(QVariant(m_values), true);
    QSaveFile f(m_file);
    if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        qWarning("Defaults: cannot save %s", qPrintable(m_file));
        return false;
    }
    return true;
}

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
        const QVariantMap fresh = load();
        for (auto it = fresh.cbegin(); it != fresh.cend(); ++it) {
            if (m_values.value(it.key()) != it.value())
                differing.append(it.key());
        }
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            if (!fresh.contains(it.key()))
                differing.append(it.key());
        }
        m_values = fresh;
    }
    for (const QString &key : differing)
        announce(key);
}
