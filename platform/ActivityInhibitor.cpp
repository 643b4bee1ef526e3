#include "ActivityInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<ActivityInhibitor *> g_currentActivityInhibitor{nullptr};

// Shared between the activity and the answer that may come after it ended.
struct Lock
{
    int fd = -1;
    bool ended = false;
};

class LogindActivity : public ActivityInhibitor::Activity
{
public:
    LogindActivity(std::shared_ptr<Lock> lock, std::unique_ptr<QDBusPendingCallWatcher> watcher)
        : m_lock(std::move(lock))
        , m_watcher(std::move(watcher))
    {
    }
    ~LogindActivity() override
    {
        // An answer still on its way is dropped with the call; the lock in it
        // is closed as the message goes.
        m_watcher.reset();
        m_lock->ended = true;
        if (m_lock->fd >= 0)
            ::close(std::exchange(m_lock->fd, -1));
    }

private:
    std::shared_ptr<Lock> m_lock;
    std::unique_ptr<QDBusPendingCallWatcher> m_watcher;
};

class CountedActivity : public ActivityInhibitor::Activity
{
public:
    explicit CountedActivity(std::shared_ptr<int> count)
        : m_count(std::move(count))
    {
        ++*m_count;
    }
    ~CountedActivity() override { --*m_count; }

private:
    std::shared_ptr<int> m_count;
};

} // namespace

ActivityInhibitor &ActivityInhibitor::current()
{
    if (ActivityInhibitor *i = g_currentActivityInhibitor.load())
        return *i;
    static LogindInhibitor logind;
    return logind;
}

void ActivityInhibitor::setCurrent(ActivityInhibitor *inhibitor) { g_currentActivityInhibitor.store(inhibitor); }

LogindInhibitor::LogindInhibitor(const QDBusConnection &bus, const QString &who)
    : m_bus(bus)
    , m_who(who)
{
}

std::unique_ptr<ActivityInhibitor::Activity> LogindInhibitor::begin(const QString &reason)
{
    auto lock = std::make_shared<Lock>();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << m_who << reason << QStringLiteral("block");
    // Without a system bus or logind the answer is an error: nothing is held.
    // The activity owns the watcher: left to its own finished slot, it would
    // outlive an activity whose answer is never delivered.
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(m_bus.asyncCall(call));
    QObject::connect(watcher.get(), &QDBusPendingCallWatcher::finished, watcher.get(), [lock](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (lock->ended || reply.isError() || !reply.value().isValid())
            return;
        lock->fd = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    });
    return std::make_unique<LogindActivity>(lock, std::move(watcher));
}

std::unique_ptr<ActivityInhibitor::Activity> RecordingInhibitor::begin(const QString &reason)
{
    m_reasons << reason;
    return std::make_unique<CountedActivity>(m_active);
}
