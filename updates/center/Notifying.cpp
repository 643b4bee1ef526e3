// Announcing new and finished updates, and the way back from a click.
#include "UpdateCenter.h"

#include "Defaults.h"
#include "UserNotifications.h"

#include <QCoreApplication>

#include <QSet>

namespace {

const QString kNotified = QStringLiteral("notifiedUpdates");

QString marker(const UpdateInfo &info)
{
    return info.app.bundleID + QLatin1Char('@') + info.latestVersion.value_or(QString());
}

QSet<QString> notifiedSet(const Defaults &defaults)
{
    QSet<QString> set;
    const QVariant stored = defaults.value(kNotified);
    if (stored.typeId() != QMetaType::QVariantList)
        return set;
    // Entries that aren't text are skipped one by one and don't spoil the rest.
    for (const QVariant &v : stored.toList())
        if (v.typeId() == QMetaType::QString)
            set.insert(v.toString());
    return set;
}

} // namespace

// On by default: only a stored boolean false turns the notifications off.
bool UpdateCenter::notifiesUpdates() const
{
    const QVariant v = m_env.defaults->value(QStringLiteral("notifiesUpdates"));
    return v.typeId() != QMetaType::Bool || v.toBool();
}

// Only looks up the permission; a user who hasn't decided yet counts as not allowed.
void UpdateCenter::notificationsAllowed(std::function<void(bool)> done)
{
    using A = UpdateCenterServices::Notifications::Authorization;
    m_env.notifications->authorization().then(this, [done](A status) {
        done(status == A::authorized || status == A::provisional);
    });
}

// Announces the available updates that have no marker yet, in one notification. `done` is called
// on each way out, also when nothing is sent, because check() passes its caller's `done` along
// here.
void UpdateCenter::notifyAboutNewUpdates(Done done)
{
    const auto finish = [done] {
        if (done)
            done();
    };
    if (!notifiesUpdates())
        return finish();
    const QSet<QString> seen = notifiedSet(*m_env.defaults);
    QList<UpdateInfo> fresh;
    for (const UpdateInfo &info : available())
        if (!seen.contains(marker(info)))
            fresh << info;
    if (fresh.isEmpty())
        return finish();
    notificationsAllowed([this, fresh, finish](bool allowed) {
        // Nothing is marked without permission, so these updates are still new at the first check
        // after it is granted.
        if (!allowed)
            return finish();
        // The body names at most three updates and the title counts them all: with five, three
        // names and the closing words stand under a title with the number 5.
        QStringList items;
        for (qsizetype i = 0; i < std::min<qsizetype>(3, fresh.size()); ++i)
            items << fresh[i].app.name + QLatin1Char(' ') + fresh[i].latestVersion.value_or(QString());
        QString body = items.join(QStringLiteral(", "));
        if (fresh.size() >= 4)
            body += tr(" und weitere");
        const QString title = tr("%n Updates verfügbar", nullptr, int(fresh.size()));
        // Marked only once the notification centre has answered, and before `done` runs.
        m_env.notifications->add(QStringLiteral("updates"), title, body, true).then(this, [this, fresh, finish](bool) {
            markNotified(fresh);
            finish();
        });
    });
}

void UpdateCenter::markNotified(const QList<UpdateInfo> &infos)
{
    // Adds to the stored markers and doesn't replace them, so updates announced earlier stay
    // known.
    QSet<QString> set = notifiedSet(*m_env.defaults);
    for (const UpdateInfo &info : infos)
        set.insert(marker(info));
    QStringList list(set.cbegin(), set.cend());
    // A QSet has no fixed order; sorting keeps the stored list the same for the same content.
    list.sort();
    m_env.defaults->setValue(kNotified, list);
}

void UpdateCenter::notifyUpdated(const QString &name, const QString &version, Done done)
{
    const auto finish = [done] {
        if (done)
            done();
    };
    if (!notifiesUpdates())
        return finish();
    notificationsAllowed([this, name, version, finish](bool allowed) {
        if (!allowed)
            return finish();
        // The name is part of the identifier, so notifications for differently named applications
        // don't share one.
        m_env.notifications
            ->add(QStringLiteral("updated-") + name, tr("„%1“ aktualisiert").arg(name),
                  tr("Jetzt auf Version %1.").arg(version), false)
            .then(this, [finish](bool) { finish(); });
    });
}

void UpdateCenter::requestNotificationPermissionIfNeeded()
{
    if (!notifiesUpdates())
        return;
    using A = UpdateCenterServices::Notifications::Authorization;
    // Asks only while the user hasn't decided; an earlier yes or no is left as it is.
    m_env.notifications->authorization().then(this, [this](A status) {
        if (status == A::notDetermined)
            m_env.notifications->requestAuthorization();
    });
}

void UpdateCenter::showUpdates()
{
    // The section is set first, so that it is already chosen when the window comes up.
    setRequestedSection(SidebarItem::updates);
    if (m_env.showMainWindow)
        m_env.showMainWindow();
}

// Made at the first call and kept until the process ends. That call may come from any thread, so
// the handler moves to the application's thread, where its queued calls then run.
NotificationHandler &NotificationHandler::shared()
{
    static NotificationHandler *handler = [] {
        auto *h = new NotificationHandler(UserNotifications::current(), [] { UpdateCenter::shared().showUpdates(); });
        if (QCoreApplication *app = QCoreApplication::instance())
            h->moveToThread(app->thread());
        return h;
    }();
    return *handler;
}

NotificationHandler::NotificationHandler(UserNotifications &notifications, std::function<void()> showUpdates,
                                         QObject *parent)
    : QObject(parent)
    , m_showUpdates(std::move(showUpdates))
{
    // The signal's text is ignored: a click on any of these notifications leads to the list of
    // updates.
    connect(&notifications, &UserNotifications::activated, this, [this](const QString &) { didReceive(); });
}

void NotificationHandler::didReceive(const std::function<void()> &completion)
{
    // Queued, so `completion` doesn't wait for the window, and the window is opened on the
    // handler's thread.
    QMetaObject::invokeMethod(this, [this] { m_showUpdates(); }, Qt::QueuedConnection);
    if (completion)
        completion();
}
