#pragma once

#include "Clock.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The user's long-running helper processes of development tools that run
// outside any application bundle ("Hängende Helfer").
namespace DevProcesses {

struct Helper
{
    qint32 pid = 0;
    QString name;   // last component of the executable as started, own case
                    // (on Linux argv[0], else the program when it renamed its title)
    QString detail; // kurz() of the arguments
    qint64 bytes = 0;
    double age = 0;
    // Start time when found (ProcessTable::startTicks); quit() ends only that process.
    qint64 startTicks = -1;
    // The program it ran then (ProcessTable::executable); quit() ends it only
    // while it still runs that one.
    std::optional<QString> program = std::nullopt;

    bool operator==(const Helper &o) const
    {
        return pid == o.pid && name == o.name && detail == o.detail && bytes == o.bytes && age == o.age;
    }
};

// Compared with the lower-case name.
bool isHelperName(const QString &name);
// "devHelperMinutes" bounded to 1…1440; missing, not a number or below 1 gives 10.
int minutes();
// ps elapsed time [[dd-]hh:]mm:ss in seconds.
double seconds(const QString &elapsed);
// The short form of a command line: its first argument that is no option.
QString kurz(const QString &commandLine);

// macOS: the lines of `ps -axo pid=,rss=,etime=,comm=,args=`, largest first.
QList<Helper> parsePs(const QString &output, double minAgeSeconds);
// Linux: the same facts from /proc for the processes of our real user.
QList<Helper> fromProcessTable(double minAgeSeconds);
// The hanging helpers now (blocks; not on the GUI thread).
QList<Helper> helpers();

QFuture<bool> quit(const Helper &helper, QObject *context, const Clock &clock = Clock::system());

} // namespace DevProcesses
