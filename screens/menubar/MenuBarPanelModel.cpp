#include "MenuBarPanelModel.h"

#include "Defaults.h"
#include "DevProcess.h"
#include "DevProfiles.h"
#include "DeveloperActions.h"

#include <QMetaEnum>

MenuBarPanelModel::MenuBarPanelModel(QObject *parent)
    : MenuBarPanelModel(DevProcess::shared(), DeveloperActions::shared(), parent)
{
}

MenuBarPanelModel::MenuBarPanelModel(DevProcess &process, DeveloperActions &actions, QObject *parent)
    : QObject(parent)
    , m_process(process)
    , m_actions(actions)
{
    connect(&m_process, &DevProcess::changed, this, &MenuBarPanelModel::processChanged);
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String("devTiles") || key == QLatin1String("devProfiles"))
            emit tilesChanged();
    });
}

QVariantList MenuBarPanelModel::tiles() const
{
    QVariantList out;
    for (const DevTile &tile : DevTile::chosen())
        out << QVariantMap{{QStringLiteral("id"), tile.id()},
                           {QStringLiteral("title"), tile.title()},
                           {QStringLiteral("symbol"), tile.symbol()}};
    return out;
}

QString MenuBarPanelModel::phase() const
{
    return QString::fromLatin1(QMetaEnum::fromType<DevProcess::Phase>().valueToKey(int(m_process.phase())));
}

bool MenuBarPanelModel::hasCard() const { return m_process.phase() != DevProcess::Phase::idle; }
bool MenuBarPanelModel::canStart() const { return m_process.isFree(); }
QString MenuBarPanelModel::symbol() const { return m_process.symbol(); }
QString MenuBarPanelModel::title() const { return m_process.title(); }
QString MenuBarPanelModel::status() const { return m_process.status(); }
QString MenuBarPanelModel::summary() const { return m_process.summary(); }
bool MenuBarPanelModel::isArmed() const { return m_process.isArmed(); }

QVariantList MenuBarPanelModel::steps() const
{
    const QMetaEnum states = QMetaEnum::fromType<DevProcess::StepState>();
    QVariantList out;
    for (const DevProcess::Step &step : m_process.steps())
        out << QVariantMap{{QStringLiteral("title"), step.title},
                           {QStringLiteral("state"), QString::fromLatin1(states.valueToKey(int(step.state)))},
                           {QStringLiteral("detail"), step.detail}};
    return out;
}

QString MenuBarPanelModel::question() const
{
    const auto q = m_process.question();
    return q ? q->text : QString();
}

QString MenuBarPanelModel::confirmLabel() const
{
    const auto q = m_process.question();
    return q ? q->confirm : QString();
}

QString MenuBarPanelModel::alternativeLabel() const
{
    const auto q = m_process.question();
    return q && q->alternative ? *q->alternative : QString();
}

void MenuBarPanelModel::run(const QString &tileID)
{
    if (const std::optional<DevTile> tile = DevTile::fromId(tileID))
        m_actions.run(*tile);
}

void MenuBarPanelModel::confirm()
{
    if (m_process.question() && m_process.isArmed())
        m_process.answer(DevProcess::Answer::confirm);
}

void MenuBarPanelModel::alternative()
{
    const auto q = m_process.question();
    if (q && q->alternative && m_process.isArmed())
        m_process.answer(DevProcess::Answer::alternative);
}

void MenuBarPanelModel::cancel()
{
    if (m_process.question())
        m_process.answer(DevProcess::Answer::cancel);
}

void MenuBarPanelModel::close()
{
    // While asking, closing is the cancel answer; a working run keeps its card.
    if (m_process.phase() == DevProcess::Phase::finished || m_process.question())
        m_process.close();
}

#include "moc_MenuBarPanelModel.cpp"
