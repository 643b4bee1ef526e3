#include "PrivilegedOperations.h"

#include "FileOperations.h"
#include "ToolRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "ToolTable.h"

#include <sys/stat.h>

namespace PrivilegedOperations {

namespace {

std::optional<QString> tool(const HelperPolicy &policy, const char *macTool, const QStringList &args)
{
    return ToolRunner::run(policy.systemRoot(), QString::fromLatin1(macTool), args);
}

// Like tool(), for jobs whose outcome does not matter (the service was not
// loaded, the receipt is already gone); a tool that cannot start still fails.
std::optional<QString> toolIgnoringStatus(const HelperPolicy &policy, const char *macTool, const QStringList &args)
{
    const QString mac = QString::fromLatin1(macTool);
    const QString executable = ToolTable::resolveIn(policy.systemRoot(), mac);
    const std::optional<QString> result =
        ToolRunner::runExecutable(executable, mac.section(QLatin1Char('/'), -1), args);
    if (executable.isEmpty())
        return result;
    return std::nullopt;
}

// launchctl reads the property list by its path: it gets the path the policy
// resolved just now (no link anywhere on it), never the client's text.
std::optional<QString> bootout(const PrivilegedOp &op, const HelperPolicy &policy)
{
    QString plist;
    if (auto reason = policy.launchPlistViolation(op.plist(), op.domain(), &plist))
        return reason;
    const QString target = op.domain() == QLatin1String("system")
        ? QStringLiteral("system")
        : QStringLiteral("gui/") + QString::number(policy.uid());
    return toolIgnoringStatus(policy, "/bin/launchctl", {QStringLiteral("bootout"), target, plist});
}

} // namespace

QString startupDataVolume(const QString &systemRoot)
{
    const QString mac = QStringLiteral("/System/Volumes/Data");
    const QString root = systemRoot.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(systemRoot);
    const QString physical = root == QLatin1String("/") ? mac : root + mac;
    struct stat st;
    return ::lstat(QFile::encodeName(physical).constData(), &st) == 0 ? mac : QStringLiteral("/");
}

std::optional<QString> perform(const PrivilegedOp &op, const HelperPolicy &policy)
{
    return perform(op, policy, nullptr);
}

std::optional<QString> perform(const PrivilegedOp &op, const HelperPolicy &policy, bool *kept)
{
    if (auto reason = FileOperations::pathLimitViolation(op))
        return reason;
    if (auto reason = policy.violation(op))
        return reason;

    using K = PrivilegedOp::Kind;
    switch (op.kind()) {
    case K::makeDirectory:
        return FileOperations::makeDirectory(op, policy);
    case K::copy:
        return FileOperations::copy(op, policy);
    case K::move:
        return FileOperations::move(op, policy, kept);
    case K::remove:
        return FileOperations::remove(op, policy, kept);
    case K::removeIfEmpty:
        return FileOperations::removeIfEmpty(op, policy, kept);
    case K::unlock:
        return FileOperations::unlock(op, policy, kept);
    case K::setOwner:
        return FileOperations::setOwner(op, policy, kept);
    case K::bootout:
        return bootout(op, policy);
    case K::forgetPackage:
        return toolIgnoringStatus(policy, "/usr/sbin/pkgutil", {QStringLiteral("--forget"), op.id()});
    case K::purgeMemory:
        return tool(policy, "/usr/sbin/purge", {});
    case K::deleteLocalSnapshots:
        // tmutil deletes one snapshot by its date; the policy let only a
        // snapshot's own name through, never a volume (which means all).
        return tool(policy, "/usr/bin/tmutil",
                    {QStringLiteral("deletelocalsnapshots"), HelperPolicy::snapshotDate(op.name()).value_or(QString())});
    case K::flushDNS:
        if (auto failure = tool(policy, "/usr/bin/dscacheutil", {QStringLiteral("-flushcache")}))
            return failure;
        return tool(policy, "/usr/bin/killall", {QStringLiteral("-HUP"), QStringLiteral("mDNSResponder")});
    case K::reindexSpotlight:
        return tool(policy, "/usr/bin/mdutil", {QStringLiteral("-E"), QStringLiteral("/")});
    case K::verifyStartupDisk:
        return tool(policy, "/usr/sbin/diskutil",
                    {QStringLiteral("verifyVolume"), startupDataVolume(policy.systemRoot())});
    }
    return std::nullopt;
}

} // namespace PrivilegedOperations
