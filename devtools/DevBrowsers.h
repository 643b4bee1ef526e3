#pragma once

#include "Clock.h"
#include "RunningApps.h"

#include <QFuture>
#include <QObject>
#include <QStringList>

// Which of the given browsers run, asking them to quit and waiting a bounded
// time for them to go, and their names joined for a text. A browser is only
// asked, never forced.
namespace DevBrowsers {

struct Running
{
    QString bundleID;
    QString name; // its name, else the bundle identifier
    bool operator==(const Running &) const = default;
};

struct QuitResult
{
    QStringList closed; // names of the given browsers that went, in the given order
    QStringList left;   // names of those still running, in the list's order
    bool operator==(const QuitResult &) const = default;
};

inline constexpr qint64 pauseMs = 150;

// The running applications with one of these identifiers, once each, in the
// list's order. Any thread.
QList<Running> running(const QStringList &bundleIDs, const RunningApps &apps);
QList<Running> running(const QStringList &bundleIDs);

// Sends every instance of the browsers the quit request, then checks again
// after each pause of 0.15 s (at least one pause, timeout / 0.15 s at most).
// Runs on `context`'s thread (the GUI thread) without blocking it.
QFuture<QuitResult> quit(const QList<Running> &browsers, qint64 timeoutMs, QObject *context, RunningApps &apps,
                         const Clock &clock = Clock::system());
QFuture<QuitResult> quit(const QList<Running> &browsers, qint64 timeoutMs, QObject *context);

// "", "A", "A und B", "A, B und C".
QString liste(const QStringList &names);

} // namespace DevBrowsers
