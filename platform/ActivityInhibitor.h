#pragma once

#include <QDBusConnection>
#include <QString>

#include <memory>

// Keeps the system from sleeping or idling while the app follows something
// that takes long (an update being installed elsewhere). An activity lasts
// until its object is destroyed.
class ActivityInhibitor
{
public:
    class Activity
    {
    public:
        virtual ~Activity() = default;
    };

    virtual ~ActivityInhibitor() = default;
    // Never fails: without a service to ask the activity changes nothing.
    virtual std::unique_ptr<Activity> begin(const QString &reason) = 0;

    // The inhibitor in use: logind unless a test replaced it.
    static ActivityInhibitor &current();
    static void setCurrent(ActivityInhibitor *inhibitor);
};

// logind's Inhibit("sleep:idle", who, reason, "block") on the system bus; the
// lock it hands out is held as a file descriptor and ends when that is closed.
// The call is asynchronous, so the GUI thread never waits for the bus; an
// activity that ends before the answer closes the lock as it arrives. An
// activity ends on the thread that began it.
class LogindInhibitor : public ActivityInhibitor
{
public:
    explicit LogindInhibitor(const QDBusConnection &bus = QDBusConnection::systemBus(),
                             const QString &who = QStringLiteral("Quorvel"));
    std::unique_ptr<Activity> begin(const QString &reason) override;

private:
    QDBusConnection m_bus;
    QString m_who;
};

// Counts the activities alive and keeps every reason. Not thread-safe.
class RecordingInhibitor : public ActivityInhibitor
{
public:
    std::unique_ptr<Activity> begin(const QString &reason) override;
    int active() const { return *m_active; }
    QStringList reasons() const { return m_reasons; }

private:
    std::shared_ptr<int> m_active = std::make_shared<int>(0);
    QStringList m_reasons;
};
