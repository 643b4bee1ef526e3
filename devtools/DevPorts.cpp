/*
 * Finds which of the user's processes listen on a set of ports and lets one of them be ended.
 * listeners() builds the lsof arguments, runs the tool, parses its output and adds each process's
 * start time and program. release() hands these on with the pid, because a pid alone may belong to
 * another process by then.
 */
#include "DevPorts.h"

#include "Defaults.h"
#include "ProcessEnding.h"
#include "ProcessTable.h"
#include "Shell.h"

#include <QCoreApplication>

#include <algorithm>
#include <unistd.h>

namespace DevPorts {

QList<int> watchedPorts()
{
    const QVariant v = Defaults::shared().value(QStringLiteral("developerPorts"));
    QList<int> stored;
    bool isList = v.typeId() == QMetaType::QVariantList;
    if (isList) {
        for (const QVariant &e : v.toList()) {
            // One element of another type discards the whole list for the defaults, while an
            // integer out of range is only skipped: 3000, 70000, 5173 gives 3000 and 5173. An
            // empty list stays empty.
            if (e.typeId() != QMetaType::LongLong && e.typeId() != QMetaType::Int) {
                isList = false;
                break;
            }
            // Read as 64 bits so that the range check sees the real value; cut to 32 bits,
            // 4294970296 would pass as 3000.
            const qint64 port = e.toLongLong();
            if (port >= 1 && port <= 65535)
                stored << int(port);
        }
    }
    if (!isList)
        stored = defaultPorts;
    // Cut after filtering, so skipped values take none of the eight places.
    return stored.mid(0, 8);
}

QStringList lsofArguments(const QList<int> &ports, uint uid)
{
    QStringList joined;
    for (int p : ports)
        joined << QString::number(p);
    // "-a": without it lsof ORs the selections, and any file of the user whose
    // name ends in ":<port>" would count as a listener.
    return {QStringLiteral("-a"), QStringLiteral("-nP"), QStringLiteral("-iTCP:") + joined.join(u','),
            QStringLiteral("-sTCP:LISTEN"), QStringLiteral("-u"), QString::number(uid),
            QStringLiteral("-F"), QStringLiteral("pcn")};
}

QList<Listener> parse(const QString &output, const QList<int> &ports)
{
    QList<Listener> found;
    std::optional<qint32> pid;
    QString command;
    // Each line is a one-letter tag and its value, and a "p" line opens a process whose "c" and
    // "n" lines follow. So "p812", "cnode", "n*:3000" gives pid 812, "node", port 3000.
    for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QChar tag = line.at(0);
        const QString value = line.mid(1);
        if (tag == u'p') {
            bool ok = false;
            const qint32 n = value.toInt(&ok);
            // An unreadable pid clears the previous one, so the names that follow are not credited
            // to the wrong process.
            pid = ok ? std::optional<qint32>(n) : std::nullopt;
            command.clear();
        } else if (tag == u'c') {
            command = value;
        } else if (tag == u'n' && pid && !value.contains(QLatin1String("->"))) {
            // The port is the last piece, which also holds for IPv6: "[::1]:3000" ends in "3000".
            const QStringList pieces = value.split(u':', Qt::SkipEmptyParts);
            bool ok = false;
            const int port = pieces.isEmpty() ? 0 : pieces.last().toInt(&ok);
            const Listener l{*pid, command, port};
            // A process listening over both IPv4 and IPv6 has two names for one port; the
            // comparison by pid, command and port keeps one.
            if (ok && ports.contains(port) && !found.contains(l))
                found << l;
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Listener &a, const Listener &b) {
        return a.port != b.port ? a.port < b.port : a.pid < b.pid;
    });
    return found;
}

Scan listeners(const QList<int> &ports)
{
    Scan scan;
    if (ports.isEmpty())
        return scan;
    const Shell::Result r = Shell::run(QStringLiteral("/usr/sbin/lsof"), lsofArguments(ports, ::getuid()), 10);
    // Only these two statuses count as failure. lsof also exits non-zero when it finds nothing, so
    // other statuses go on to the parser and may give an empty list.
    if (r.status == -1 || r.status == -2) {
        scan.failure = r.status == -1
            ? QCoreApplication::translate("DevPorts", "lsof ließ sich nicht starten.")
            : QCoreApplication::translate("DevPorts", "lsof hat nicht rechtzeitig geantwortet.");
        if (!r.error.isEmpty())
            *scan.failure += u' ' + r.error;
        return scan;
    }
    for (Listener l : parse(r.output, ports)) {
        // A process gone since lsof looked has nothing left to release.
        if (const auto start = ProcessTable::startTicks(l.pid)) {
            l.startTicks = *start;
            l.program = ProcessTable::executable(l.pid);
            scan.listeners << l;
        }
    }
    return scan;
}

QFuture<bool> release(const Listener &listener, QObject *context, const Clock &clock)
{
    return ProcessEnding::end(listener.pid, listener.startTicks, listener.program, context, clock);
}

} // namespace DevPorts
