/*
 * Holds the one reward being shown and tells QML when it changes. A caller makes a Reward and
 * passes it to setCurrent(); views read it as a map, and finished() with the same id empties it
 * again.
 */
#include "RewardCenter.h"

#include "Defaults.h"

#include <QJSEngine>

Reward Reward::make(const QString &symbol, const QString &title, std::optional<QString> subtitle,
                    std::optional<qint64> bytes)
{
    // The fresh id makes two rewards with equal texts differ, so the second is signalled too.
    return Reward{QUuid::createUuid(), symbol, title, std::move(subtitle), bytes};
}

QVariantMap Reward::toMap() const
{
    return {
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces)},
        {QStringLiteral("symbol"), symbol},
        {QStringLiteral("title"), title},
        {QStringLiteral("subtitle"), subtitle ? QVariant(*subtitle) : QVariant::fromValue(nullptr)},
        {QStringLiteral("bytes"), bytes ? QVariant(double(*bytes)) : QVariant::fromValue(nullptr)},
    };
}

RewardCenter &RewardCenter::shared()
{
    static RewardCenter *center = new RewardCenter;
    return *center;
}

RewardCenter *RewardCenter::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

bool RewardCenter::isEnabled(const Defaults &defaults)
{
    const QVariant v = defaults.value(QStringLiteral("rewardAnimation"));
    // A missing value or the text "false" is not a boolean and so leaves the animation on.
    return v.typeId() != QMetaType::Bool || v.toBool();
}

bool RewardCenter::isEnabled() { return isEnabled(Defaults::shared()); }

void RewardCenter::setCurrent(const std::optional<Reward> &reward)
{
    // Compared before the assignment, and signalled after it, so handlers read the new reward.
    const bool changed = reward != m_current;
    m_current = reward;
    if (changed)
        emit currentChanged();
}

QVariant RewardCenter::currentVariant() const
{
    return m_current ? QVariant(m_current->toMap()) : QVariant::fromValue(nullptr);
}

void RewardCenter::finished(const QUuid &id)
{
    if (m_current && m_current->id == id)
        setCurrent(std::nullopt);
}

#include "moc_RewardCenter.cpp"
