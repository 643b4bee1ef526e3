#pragma once

#include "Clock.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The development ports and the user's processes listening on them.
namespace DevPorts {

struct Listener
{
    qint32 pid = 0;
    QString command;
    int port = 0;
    // Start time of the process when it was found (ProcessTable::startTicks);
    // release() signals only that process.
    qint64 startTicks = -1;
    // The program it ran then (ProcessTable::executable); release() signals
    // it only while it still runs that one.
    std::optional<QString> program = std::nullopt;

    QString id() const { return QStringLiteral("%1-%2").arg(pid).arg(port); }
    bool operator==(const Listener &o) const
    {
        return pid == o.pid && command == o.command && port == o.port;
    }
};

struct Scan
{
    QList<Listener> listeners;
    // Set when lsof did not run to its end; the list is then not the truth.
    std::optional<QString> failure;
};

inline const QList<int> defaultPorts{3000, 5173, 8080, 8000};

// "developerPorts", at most 8 values in 1…65535; another type gives the defaults.
QList<int> watchedPorts();
// The lsof arguments for the ports of the real user `uid`.
QStringList lsofArguments(const QList<int> &ports, uint uid);
// Reads `lsof -F pcn` output; connection names ("->") never count.
QList<Listener> parse(const QString &output, const QList<int> &ports);
// Runs lsof (blocks; not on the GUI thread) and records each start time.
Scan listeners(const QList<int> &ports);
// Ends the listener's process; see ProcessEnding.
QFuture<bool> release(const Listener &listener, QObject *context,
                      const Clock &clock = Clock::system());

} // namespace DevPorts
