#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusServiceWatcher;

// Follows the desktop's tray host (the owner of "org.kde.StatusNotifierWatcher"
// on the session bus): a panel that starts after the app, quits or is
// replaced by another one. Qt decides once per process whether its tray icon
// speaks D-Bus and keeps a "no" for good, so the tray asks Qt only once this
// watch has seen a host. Main thread only.
class TrayHostWatch : public QObject
{
    Q_OBJECT

public:
    explicit TrayHostWatch(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    // Whether the session bus exists at all (without it only an X11 tray can be).
    bool hasBus() const { return m_bus.isConnected(); }
    // A watcher owns the name and has a host registered.
    bool isPresent() const { return m_present; }

signals:
    // A host is there now: it appeared, or a new one took over the name.
    // Items registered with the previous owner must register again.
    void hostChanged();
    void hostGone();

private slots:
    void hostRegistered();

private:
    void ownerChanged(const QString &newOwner);
    void askHost(const QString &owner);
    void setPresent(bool present, const QString &owner);

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watch = nullptr;
    QString m_owner;
    QString m_presentOwner;
    bool m_present = false;
};
