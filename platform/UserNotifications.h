#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The desktop's notifications: banners shown at once, a later one with the
// same identifier in place of the earlier, and a click reported back.
// Answers arrive on the object's thread (the GUI thread); nothing blocks.
class UserNotifications : public QObject
{
    Q_OBJECT

public:
    struct Content
    {
        QString title;
        QString body;
        bool sound = false;
        bool operator==(const Content &) const = default;
    };

    // Whether notifications can be delivered now.
    virtual void checkAuthorized(std::function<void(bool)> done) = 0;
    // Shows the content; `done` (optional) learns whether it was accepted.
    virtual void add(const QString &identifier, const Content &content, std::function<void(bool)> done = {}) = 0;

    // The notifications in use: the desktop's unless a test replaced them.
    static UserNotifications &current();
    static void setCurrent(UserNotifications *notifications);

signals:
    // The user clicked the notification (its default action).
    void activated(const QString &identifier);
};

// org.freedesktop.Notifications on the session bus. Authorized means the
// service is there (running or startable by the bus). An identifier maps to
// the id of its last notification, passed as replaces_id.
class DesktopNotifications : public UserNotifications
{
    Q_OBJECT

public:
    explicit DesktopNotifications(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                  const QString &appName = QStringLiteral("Quorvel"), QObject *parent = nullptr);

    void checkAuthorized(std::function<void(bool)> done) override;
    void add(const QString &identifier, const Content &content, std::function<void(bool)> done = {}) override;

private slots:
    void onActionInvoked(uint id, const QString &action);

private:
    QDBusConnection m_bus;
    QString m_appName;
    QHash<QString, uint> m_ids; // identifier -> last notification id
};

// Records what would be shown; `authorized` decides the answer of the check.
class RecordingNotifications : public UserNotifications
{
    Q_OBJECT

public:
    struct Shown
    {
        QString identifier;
        Content content;
        bool operator==(const Shown &) const = default;
    };

    void checkAuthorized(std::function<void(bool)> done) override;
    void add(const QString &identifier, const Content &content, std::function<void(bool)> done = {}) override;

    // Acts as the user's click on the notification with this identifier.
    void click(const QString &identifier) { emit activated(identifier); }

    bool authorized = true;
    bool accepts = true;
    QList<Shown> shown;
    int checks = 0;
};
