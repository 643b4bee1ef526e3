#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The user defaults: one typed store saved atomically as a property list
// (~/Library/Preferences/com.pelkam.Quorvel.plist). Values keep their types
// across save and reload: bool, qint64, double, QString, QDateTime (UTC),
// QByteArray, QVariantList and QVariantMap (nested freely). Other integer
// types are kept as qint64, QStringList as a QVariantList of strings, QUrl as
// its text; anything else is refused with a warning.
//
// A file that cannot be read as a property list is set aside beside it
// (".defekt-<time>") and the store starts afresh, keeping the start steps
// done that only run once (the old file proves they ran). A file that cannot
// be opened at all is never written over. A write that cannot be saved
// keeps the value for this run and says why (saveProblem()).
//
// Thread-safe. `changed(key)` fires once per write or removal of a key, on the
// object's thread (queued when the write came from another thread);
// `saveProblemChanged()` when saving starts or stops failing.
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

    // Where an unreadable file was set aside when this store read it; none
    // when it read well.
    std::optional<QString> setAsideFile() const;

    // Why the values are not on disk: the file or folder that could not be
    // written and the system's words for it. None once a save worked.
    struct SaveProblem
    {
        QString path;
        QString detail;
        bool operator==(const SaveProblem &) const = default;
    };
    std::optional<SaveProblem> saveProblem() const;

    // The keys that record a start step done once per user; a store that
    // starts afresh over a damaged file keeps them done.
    static const QStringList &stepsDoneOnce();

    // Converts a value to the stored form (the type it reads back as);
    // an invalid QVariant when the type cannot be stored.
    static QVariant normalized(const QVariant &v);

    // Property-list coding shared with other readers of plist files.
    static bool decodePlist(const QByteArray &bytes, QVariant *out);
    static QByteArray encodePlist(const QVariant &root, bool binary = true);

signals:
    void changed(const QString &key);
    void saveProblemChanged();

private:
    QVariantMap load();
    bool saveLocked();
    void announce(const QString &key);
    void announceSaveProblem();

    const QString m_file;
    mutable QMutex m_mutex;
    QVariantMap m_values;
    std::optional<QString> m_setAside;
    std::optional<SaveProblem> m_saveProblem;
    // The file is there but could not be read (nor set aside): never
    // written over, so that nothing of it is lost.
    std::optional<SaveProblem> m_keepsUnreadable;
};
