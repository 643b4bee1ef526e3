#pragma once

#include "Clock.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <optional>

// The statistics of freed disk space, kept in "Freigegeben.json" in the
// application support folder. Recorders may be called from any thread (each
// change and its save happen under one lock, so concurrent reports all land);
// signals arrive on the object's thread.
class SavingsCenter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 total READ total NOTIFY storeChanged FINAL)
    Q_PROPERTY(qint64 thisMonth READ thisMonth NOTIFY storeChanged FINAL)
    Q_PROPERTY(QDateTime since READ since NOTIFY storeChanged FINAL)
    // The last milestone crossed in bytes, or 0 for none; the savings panel
    // sets it back to 0 after showing it.
    Q_PROPERTY(qint64 reachedMilestoneBytes READ reachedMilestoneBytes WRITE setReachedMilestoneBytes
                   NOTIFY reachedMilestoneChanged FINAL)

public:
    enum class Source { cleanup, purgeable, uninstall };
    Q_ENUM(Source)

    struct Entry
    {
        QUuid id;
        QDateTime date;  // UTC, whole seconds
        Source source = Source::cleanup;
        qint64 bytes = 0;
        QString title;
        bool operator==(const Entry &) const = default;
    };

    struct Store
    {
        QList<Entry> entries;                 // oldest first
        QMap<QString, qint64> countedInTrash; // Trash path -> bytes counted at uninstall
        QDateTime since;
        bool operator==(const Store &) const = default;
    };

    struct TrashItem
    {
        QString path;
        qint64 bytes = 0;
    };

    static constexpr qint64 GB = 1000000000LL;
    static const QList<qint64> milestones;
    // The list is folded when it reaches this many entries.
    static constexpr int foldThreshold = 401;
    static constexpr int foldCount = 200;

    // The store of the current Paths::appSupport(), created (and loaded) on
    // first use on the application's thread and never deleted.
    static SavingsCenter &shared();

    // A store on `file`, loaded at once.
    explicit SavingsCenter(const QString &file, const Clock &clock = Clock::system(),
                           const QTimeZone &zone = QTimeZone::systemTimeZone(), QObject *parent = nullptr);

    QString file() const { return m_file; }
    Store store() const;
    QDateTime since() const;

    void add(Source source, qint64 bytes, const QString &title);
    void recordCleanup(qint64 freed, const QList<TrashItem> &emptiedTrash);
    void recordUninstall(const QString &appName, qint64 bytes, const QList<TrashItem> &trashed);
    void revertUninstall(const QString &appName, qint64 bytes, const QStringList &restoredPaths);
    void reset();

    // Sums, never below 0.
    qint64 total() const;
    qint64 total(Source source) const;
    qint64 thisMonth() const;

    std::optional<qint64> reachedMilestone() const;
    void setReachedMilestone(std::optional<qint64> milestone);
    qint64 reachedMilestoneBytes() const { return reachedMilestone().value_or(0); }
    void setReachedMilestoneBytes(qint64 bytes);

    static QString title(Source source);
    static QString rawValue(Source source);
    static std::optional<Source> sourceFromRaw(const QString &raw);

    // "≈ 1.000 Fotos", "≈ 3 Spielfilme in HD"; none below 4 000 000 bytes.
    static std::optional<QString> comparison(qint64 bytes);
    static std::optional<QString> comparison(qint64 bytes, const QLocale &locale);

    // The file's text: pretty-printed JSON, keys sorted, ISO 8601 dates.
    static QByteArray encode(const Store &store);
    static std::optional<Store> decode(const QByteArray &json);

    // The largest milestone m with before < m <= after (negative as 0).
    static std::optional<qint64> crossedMilestone(qint64 before, qint64 after);
    // Folds the oldest entries once the list has reached foldThreshold.
    static QList<Entry> folded(const QList<Entry> &entries);

signals:
    void storeChanged();
    void reachedMilestoneChanged();

private:
    void load();
    void addLocked(Source source, qint64 bytes, const QString &title, bool *milestoneChanged);
    void saveLocked();
    void announce(bool storeChanged, bool milestoneChanged);
    QDateTime nowSeconds() const;
    static qint64 sum(const QList<Entry> &entries);

    const QString m_file;
    const Clock &m_clock;
    const QTimeZone m_zone;
    mutable QMutex m_mutex;
    Store m_store;
    std::optional<qint64> m_reachedMilestone;
};
