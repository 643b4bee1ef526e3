/*
 * Splits a client's path into an open parent folder and a last name, so that later steps work on a
 * descriptor instead of walking the path again. open() uses resolve() for the split and keeps the
 * outcome in a Target, which parentMissing() and recheck() read afterwards. Functions returning an
 * optional give the reason for a refusal, and nullopt on success.
 */
#include "FileTarget.h"

#include <QCoreApplication>

#include <cerrno>

namespace FileTarget {

QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString failureText(HelperFailure::Action action, const FdWalk::Error &error, const QString &path)
{
    if (!error.message.isEmpty())
        return error.message;
    return HelperFailure::text(action, error.path.isEmpty() ? path : error.path, error.code);
}

std::optional<QString> resolve(const QString &path, QString *folder, QString *name)
{
    const QString resolved = HelperPolicy::resolvedPath(path);
    const int slash = resolved.lastIndexOf(QLatin1Char('/'));
    if (resolved.isEmpty() && !HelperPolicy::standardPath(path).isEmpty())
        return FdWalk::changedText(path); // its folders moved while being resolved
    // "/" is refused here, having no last name; "/a" splits into "/" and "a", "/a/b" into "/a" and
    // "b".
    if (resolved.isEmpty() || slash < 0 || slash == resolved.size() - 1)
        return QCoreApplication::translate("HelperPolicy", "Ungültiger Pfad");
    *folder = slash == 0 ? QStringLiteral("/") : resolved.left(slash);
    *name = resolved.mid(slash + 1);
    return std::nullopt;
}

std::optional<QString> open(const QString &path, Target *target, const HelperPolicy *creatingFor)
{
    target->path = path;
    // Cleared first, so that parentMissing() never answers from an earlier open().
    target->openError = {};
    QString folder;
    if (auto failure = resolve(path, &folder, &target->name))
        return failure;
    FdWalk::OpenOptions options;
    options.made = &target->made;
    if (creatingFor) {
        const QString name = target->name;
        // Judges the final target, not just the folder about to be made: parent /a, remaining
        // "b/c" and name "d" give /a/b/c/d.
        options.mayCreate = [creatingFor, name, path](int parentFd, const QString &remaining) -> std::optional<QString> {
            const QString where = FdWalk::pathOf(parentFd);
            if (where.isEmpty())
                return FdWalk::changedText(path);
            return creatingFor->writeViolation(childPath(childPath(where, remaining), name));
        };
    }
    target->parent = FdWalk::openDirectory(folder, options, &target->openError);
    if (!target->parent.valid())
        return failureText(HelperFailure::Action::open, target->openError, path);
    return std::nullopt;
}

bool parentMissing(const Target &target)
{
    // ENOTDIR counts too: nothing can exist below a component that is no folder.
    const int e = target.openError.code;
    return e == ENOENT || e == ENOTDIR;
}

std::optional<QString> recheck(const HelperPolicy &policy, const Target &target)
{
    const QString where = FdWalk::pathOf(target.parent.get());
    if (where.isEmpty())
        return FdWalk::changedText(target.path);
    return policy.writeViolation(childPath(where, target.name));
}

} // namespace FileTarget
