#pragma once

// What an administrator-prompt command line asks for, read back by tests:
// a walking step hands its operation to the helper program in base64
// ("--run-once '<request>'"), so its paths do not show in the line itself.

#include "Privileged.h"
#include "PrivilegedShellCommand.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace PromptLine {

// The command line of a recorded prompt call (the tool and its arguments):
// the argument after "-c"; what follows it is only shown.
inline QString of(const QStringList &call)
{
    const qsizetype c = call.indexOf(QStringLiteral("-c"));
    return c >= 0 ? call.value(c + 1) : QString();
}

// The operations the line hands the helper program, in line order.
inline QList<PrivilegedOp> helperOps(const QString &line)
{
    static const QRegularExpression once(QStringLiteral("--run-once '([A-Za-z0-9+/=]+)'"));
    QList<PrivilegedOp> ops;
    for (auto it = once.globalMatch(line); it.hasNext();) {
        const auto request = PrivilegedRequest::fromJson(QByteArray::fromBase64(it.next().captured(1).toLatin1()));
        if (request)
            ops << request->ops;
    }
    return ops;
}

// The line names `path`: quoted for a tool, or in an operation it hands the
// helper program.
inline bool names(const QString &line, const QString &path)
{
    if (line.contains(Privileged::shellQuoted(path)))
        return true;
    for (const PrivilegedOp &op : helperOps(line)) {
        if (op.path() == path || op.from() == path || op.to() == path)
            return true;
    }
    return false;
}

} // namespace PromptLine
