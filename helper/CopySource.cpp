/*
 * Settles whether a copy may read from a given place and opens the folder that holds the source.
 * The reader from readerFor() has to exist first, as open() hands it to the folder walk. open()
 * then asks the policy about the path as given and about the path the opened descriptor really
 * has, with inClientsWorkFolder() as the one way past a violation. On success the caller holds the
 * parent descriptor and the name in `out`.
 */
#include "CopySource.h"

#include "FileTarget.h"

#include <QCoreApplication>
#include <QStringList>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace CopySource {

namespace {

QString sourceMissing() { return QCoreApplication::translate("PrivilegedOperations", "Quelle fehlt"); }

// The update run unpacks into "Quorvel-Update-<id>" in the temporary folder.
const QLatin1String kWorkFolderPrefix("Quorvel-Update-");

// `path` (real, without links) lies inside a work folder of an update run
// that belongs to the client and that nobody else can write.
bool inClientsWorkFolder(const QString &path, uid_t client)
{
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix;
    // The last component is left out, as the source must lie inside the work folder:
    // "/tmp/Quorvel-Update-1/app" can pass, "/tmp/Quorvel-Update-1" cannot.
    for (qsizetype i = 0; i + 1 < components.size(); ++i) {
        prefix += QLatin1Char('/') + components.at(i);
        if (!components.at(i).startsWith(kWorkFolderPrefix))
            continue;
        FdWalk::Error error;
        const FdWalk::Fd folder = FdWalk::openDirectory(prefix, false, &error);
        struct stat st;
        // Owner and mode are read from the opened descriptor, so they belong to one folder even if
        // the name is given to another meanwhile.
        if (folder.valid() && ::fstat(folder.get(), &st) == 0 && st.st_uid == client
            && !(st.st_mode & (S_IWGRP | S_IWOTH)))
            return true;
    }
    return false;
}

} // namespace

FdWalk::Reader readerFor(const HelperPolicy &policy)
{
    FdWalk::Reader reader;
    reader.uid = policy.uid();
    reader.groups = {gid_t(policy.gid())};
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    while (::getpwuid_r(policy.uid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // Without a user entry the reader keeps just the group from the policy.
    if (!found || !entry.pw_name)
        return reader;
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    while (::getgrouplist(entry.pw_name, gid_t(policy.gid()), groups.data(), &count) < 0) {
        // A short buffer makes getgrouplist() report the size needed: for 80 groups, count goes
        // from 64 to 80 and the next call fits. If count did not grow, trying again would never
        // end.
        if (count <= int(groups.size()))
            return reader;
        groups.resize(size_t(count));
    }
    for (int i = 0; i < count; ++i) {
        if (!reader.groups.contains(groups.at(size_t(i))))
            reader.groups.append(groups.at(size_t(i)));
    }
    return reader;
}

std::optional<QString> open(const QString &from, const HelperPolicy &policy, const FdWalk::Reader &reader,
                            Source *out)
{
    QString folder;
    if (auto failure = FileTarget::resolve(from, &folder, &out->name))
        return failure;
    FdWalk::OpenOptions options;
    options.passableBy = &reader;
    FdWalk::Error error;
    out->parent = FdWalk::openDirectory(folder, options, &error);
    if (!out->parent.valid())
        return error.code == ENOENT || error.code == ENOTDIR
            ? sourceMissing()
            : FileTarget::failureText(HelperFailure::Action::open, error, from);

    const QString where = FdWalk::pathOf(out->parent.get());
    if (where.isEmpty())
        return FdWalk::changedText(from);
    const QString now = FileTarget::childPath(where, out->name);
    std::optional<QString> place = policy.writeViolation(from);
    if (!place)
        place = policy.writeViolation(now);
    // Judged on `now`, since the folder check needs a path without links.
    if (place && !inClientsWorkFolder(now, policy.uid()))
        return place;

    struct stat st;
    if (!FdWalk::statAt(out->parent.get(), out->name, &st))
        return sourceMissing();
    return std::nullopt;
}

} // namespace CopySource
