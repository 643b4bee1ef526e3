/*
 * Finds the running executable and reports the first reason why it, or a unit file of its bundle,
 * is open to change by others than root. violation() leaves each ownership judgement to RootTrust
 * and merely picks the paths.
 */
#include "SelfTrust.h"

#include "PrivilegedWire.h"
#include "RootTrust.h"

#include <QDir>
#include <QFileInfo>

namespace SelfTrust {

QString runningProgram()
{
    // The file this process executes, even if its path was renamed since.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

std::optional<QString> violation(const QString &program)
{
    if (program.isEmpty())
        return QStringLiteral("own program unknown");
    if (const std::optional<QString> open = RootTrust::changeableByOthers(program))
        return QStringLiteral("own program %1 can be changed by others than root (%2)").arg(program, *open);
    // For a program /a/Contents/MacOS/p this gives /a/Contents/Library/LaunchDaemons.
    const QString daemons =
        QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/../Library/LaunchDaemons"));
    for (const char *suffix : {".service", ".socket"}) {
        const QString unit = daemons + QLatin1Char('/') + PrivilegedHelperInfo::label + QLatin1String(suffix);
        // exists() follows links, so a dangling link needs isSymLink() to be judged instead of
        // skipped.
        if (!QFileInfo::exists(unit) && !QFileInfo(unit).isSymLink())
            continue;
        if (const std::optional<QString> open = RootTrust::changeableByOthers(unit))
            return QStringLiteral("own unit %1 can be changed by others than root (%2)").arg(unit, *open);
    }
    return std::nullopt;
}

} // namespace SelfTrust
