#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Defaults;
class QJSEngine;
class QQmlEngine;

// What a job that ended well reports: a symbol, a German title, an optional
// subtitle and optionally the bytes it freed. Equal when all fields are equal.
struct Reward
{
    QUuid id;
    QString symbol;
    QString title;
    std::optional<QString> subtitle;
    std::optional<qint64> bytes;

    // A new report with a fresh id.
    static Reward make(const QString &symbol, const QString &title, std::optional<QString> subtitle = {},
                       std::optional<qint64> bytes = {});

    // For views: {id (text), symbol, title, subtitle (null when none), bytes (null when none)}.
    QVariantMap toMap() const;

    bool operator==(const Reward &) const = default;
};

// The one place where rewards are reported. Setting `current` makes the main
// window play the success glow for it; the glow clears it when done. Callers
// set a reward only when isEnabled(). Main thread only.
class RewardCenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The current reward as Reward::toMap(), or null.
    Q_PROPERTY(QVariant current READ currentVariant NOTIFY currentChanged FINAL)
    Q_PROPERTY(bool enabled READ enabledNow NOTIFY currentChanged FINAL)

public:
    static RewardCenter &shared();
    static RewardCenter *create(QQmlEngine *, QJSEngine *);

    // The "rewardAnimation" setting: on unless a boolean false is stored.
    static bool isEnabled(const Defaults &defaults);
    static bool isEnabled();

    const std::optional<Reward> &current() const { return m_current; }
    // Notifies only when the value changes.
    void setCurrent(const std::optional<Reward> &reward);
    QVariant currentVariant() const;
    bool enabledNow() const { return isEnabled(); }

    // The glow of reward `id` has played: clears `current` when it still
    // holds that reward; a stale call never clears a newer one.
    void finished(const QUuid &id);

signals:
    void currentChanged();

private:
    RewardCenter() = default;
    std::optional<Reward> m_current;
};
