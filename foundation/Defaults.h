#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The user defaults: one typed store saved atomically as a property list
// (~/Library/Preferences/com.pelkam.Quorvel.plist). Values keep their types
// across save and reload: bool, qint64, double, QString, QDateTime (UTC),
// QByteArray, QVariantList and QVariantMap (nested freely). Other integer
// types are kept as qint64, QStringList as a QVariantList of strings, QUrl as
// its text; anything else is refused with a warning.
//
// Thread-safe. `changed(key)` fires once per write or removal of a key, on the
// object's thread (queued when the write came from another thread).
class Defaults : public QObject
{
    Q_OBJECT

public:
    // The store of the current Paths::preferencesFile(). Tests that activate a
    // MacTree get a store of their own tree; the instance lives on the
    // application's thread and is never deleted (callers may keep references).
    static Defaults &shared();
    // Forgets the shared store of the current preferences file, so that the
    // next shared() reads the file afresh. The old instance stays alive.
    static void resetShared();

    explicit Defaults(const QString &file, QObject *parent = nullptr);
    ~Defaults() override;

    QString file() const { return m_file; }

    // The stored value; an invalid QVariant when the key is missing.
    QVariant value(const QString &key) const;
    QVariant value(const QString &key, const QVariant &fallback) const;
    bool contains(const QString &key) const;
    QStringList keys() const;

    // Stores the value and saves the file. An invalid/null QVariant removes.
    void setValue(const QString &key, const QVariant &v);
    void remove(const QString &key);

    // Reads the file again (e.g. after another process wrote it). Emits
    // `changed` for every key whose value differs.
    void reload();

    // Converts a value to the stored form (the type it reads back as);
    // an invalid QVariant when the type cannot be stored.
    static QVariant normalized(const QVariant &v);

    // Property-list coding shared with other readers of plist files.
    static bool decodePlist(const QByteArray &bytes, QVariant *out);
    static QByteArray encodePlist(const QVariant &root, bool binary = true);

signals:
    void changed(const QString &key);

private:
    QVariantMap load() const;
    bool saveLocked();
    void announce(const QString &key);

    const QString m_file;
    mutable QMutex m_mutex;
    QVariantMap m_values;
};
