// HelperPolicy, the rules of single operations: launch property lists,
// package identifiers, Trash folder attributes, and what each operation may
// do besides the place rules of HelperPolicy.cpp.

#include "HelperPolicy.h"

#include "HelperPolicyDetail.h"
#include "PrivilegedWire.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

using namespace HelperPolicyDetail;

namespace {

QString notAnAppService() { return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Kein Hintergrunddienst einer App")); }
QString launchFolder() { return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Ordner für Hintergrunddienste")); }
QString notRootsItem() { return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Quelle gehört nicht dem System")); }
QString allUsersTrash() { return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Papierkorb aller Benutzer")); }
QString notUsersItem() { return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Objekt gehört nicht dem Benutzer")); }
QString notUsersSource() { return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Quelle gehört nicht dem Benutzer")); }

// The system's folders whose items launchd runs as root.
bool inLaunchFolder(const QString &mac)
{
    for (const char *folder : {"/Library/LaunchDaemons/", "/Library/LaunchAgents/", "/Library/PrivilegedHelperTools/"}) {
        if (mac.startsWith(QLatin1String(folder)) && mac.size() > qsizetype(std::strlen(folder)))
            return true;
    }
    return false;
}

// "/Volumes/<volume>/.Trashes": the folder that holds every user's Trash.
bool isVolumeTrashes(const QString &mac)
{
    const QStringList c = parts(mac);
    return c.size() == 3 && c.at(0) == QLatin1String("Volumes") && c.at(2) == QLatin1String(".Trashes");
}

bool inShared(const QString &mac) { return mac.startsWith(QLatin1String("/Users/Shared/")); }

bool anyPlace(const QStringList &places, bool (*test)(const QString &))
{
    return std::any_of(places.cbegin(), places.cend(), test);
}

enum class Tree { fine, violates, missing };

// Judges the item at `path` and, for a folder, everything below it, without
// following links. A tree that cannot be read in full violates.
Tree everyItem(const QString &path, const std::function<bool(const struct stat &)> &fine)
{
    struct stat st;
    const QByteArray top = QFile::encodeName(path);
    if (::lstat(top.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Tree::missing : Tree::violates;
    std::vector<QByteArray> folders;
    if (!fine(st))
        return Tree::violates;
    if (S_ISDIR(st.st_mode))
        folders.push_back(top);
    while (!folders.empty()) {
        const QByteArray folder = std::move(folders.back());
        folders.pop_back();
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!dir) {
            if (fd >= 0)
                ::close(fd);
            return Tree::violates;
        }
        bool ok = true;
        while (ok) {
            errno = 0;
            const dirent *entry = ::readdir(dir);
            if (!entry) {
                ok = errno == 0;
                break;
            }
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !fine(st)) {
                ok = false;
                break;
            }
            if (S_ISDIR(st.st_mode))
                folders.push_back(folder + '/' + entry->d_name);
        }
        ::closedir(dir);
        if (!ok)
            return Tree::violates;
    }
    return Tree::fine;
}

bool writableByOthers(const struct stat &st) { return !S_ISLNK(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)); }

} // namespace

std::optional<QString> HelperPolicy::launchPlistViolation(const QString &plist, const QString &domain,
                                                          QString *resolved) const
{
    const QString standard = standardPath(plist);
    if (standard.isEmpty())
        return invalidPath();
    const QString name = standard.section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || name.mid(dot + 1) != QLatin1String("plist"))
        return notAnAppService();
    if (name.toLower().startsWith(QLatin1String("com.apple.")))
        return notAnAppService();

    const int slash = standard.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash == 0 ? QStringLiteral("/") : standard.left(slash);
    const QString macFolder = macForm(folder).value_or(QString());
    const bool system = domain == QLatin1String("system");
    if (system) {
        if (macFolder != QLatin1String("/Library/LaunchDaemons") && macFolder != QLatin1String("/Library/LaunchAgents"))
            return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Falscher Ordner"));
    } else if (domain == QLatin1String("user")) {
        if (m_home.isEmpty() || macFolder != m_macHome + QLatin1String("/Library/LaunchAgents"))
            return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Falscher Ordner"));
    } else {
        return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Unbekannter Bereich"));
    }

    // launchctl reads the file by its path, as root: the text judged above
    // must be the file it reads, so no link anywhere on the way.
    struct stat st;
    if (::lstat(QFile::encodeName(standard).constData(), &st) != 0)
        return notAnAppService();
    if (!reachedWithoutLinks(standard))
        return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Pfad enthält eine Verknüpfung"));
    if (!S_ISREG(st.st_mode))
        return notAnAppService();
    // The user may stop a service of the own session without us; a system
    // service is stopped only by a file that root put there.
    if (st.st_uid != 0 && (system || st.st_uid != m_uid))
        return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Hintergrunddienst gehört nicht dem System"));
    if (resolved)
        *resolved = standard;
    return std::nullopt;
}

std::optional<QString> HelperPolicy::packageViolation(const QString &id)
{
    bool valid = !id.isEmpty();
    for (char32_t c : id.toUcs4()) {
        if (!valid)
            break;
        const QChar::Category cat = QChar::category(c);
        const bool alnum = QChar::isLetterOrNumber(c) || cat == QChar::Mark_NonSpacing
            || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
        valid = alnum || c == U'.' || c == U'-' || c == U'_';
    }
    if (!valid)
        return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Ungültige Paketkennung"));
    if (id.toLower().startsWith(QLatin1String("com.apple.")))
        return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Paket von Apple"));
    return std::nullopt;
}

std::optional<QString> HelperPolicy::snapshotDate(const QString &name)
{
    static const QRegularExpression form(
        QStringLiteral("\\Acom\\.apple\\.TimeMachine\\.([0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6})\\.local\\z"));
    const QRegularExpressionMatch m = form.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

std::optional<QString> HelperPolicy::snapshotViolation(const QString &name)
{
    if (!snapshotDate(name))
        return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Kein einzelner lokaler Schnappschuss"));
    return std::nullopt;
}

std::optional<QString> HelperPolicy::folderAttributesViolation(const QString &path, std::optional<quint32> owner,
                                                               std::optional<qint64> permissions) const
{
    if (!owner && !permissions)
        return std::nullopt;
    // Only a volume's Trash folders get an owner or mode: ".Trashes" must be a
    // whole component of the path, not a part of some name.
    const QString standard = standardPath(path);
    const QString mac = standard.isEmpty() ? QString() : macForm(standard).value_or(QString());
    if (!parts(mac).contains(QLatin1String(".Trashes")))
        return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Besitzer/Rechte nur für Papierkorb-Ordner"));
    if (owner && *owner != m_uid)
        return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Besitzer nur der Benutzer selbst"));
    if (permissions && *permissions != 0700 && *permissions != 01333)
        return reason(QT_TRANSLATE_NOOP("HelperPolicy", "Rechte nicht erlaubt"));
    return std::nullopt;
}

// launchd runs what lies in its folders as root. Nothing new goes there, and
// nothing there changes hands; a move there is the restore of an uninstalled
// item, which root owned before it went to the Trash, so all of it must still
// be root's and changeable by nobody else.
std::optional<QString> HelperPolicy::launchFolderViolation(const PrivilegedOp &op) const
{
    using K = PrivilegedOp::Kind;
    switch (op.kind()) {
    case K::copy:
        return anyPlace(macPlaces(op.to()), inLaunchFolder) ? std::optional(launchFolder()) : std::nullopt;
    case K::makeDirectory:
    case K::setOwner:
        return anyPlace(macPlaces(op.path()), inLaunchFolder) ? std::optional(launchFolder()) : std::nullopt;
    case K::move:
        if (!anyPlace(macPlaces(op.to()), inLaunchFolder))
            return std::nullopt;
        // A missing source is the move's own "Quelle fehlt".
        if (everyItem(standardPath(op.from()), [](const struct stat &st) {
                return st.st_uid == 0 && !writableByOthers(st);
            }) == Tree::violates)
            return notRootsItem();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The volume's ".Trashes" holds every user's Trash: it may be made, nothing else.
std::optional<QString> HelperPolicy::volumeTrashViolation(const PrivilegedOp &op) const
{
    using K = PrivilegedOp::Kind;
    QStringList paths;
    switch (op.kind()) {
    case K::copy:
    case K::move:
        paths = {op.from(), op.to()};
        break;
    case K::remove:
    case K::removeIfEmpty:
    case K::unlock:
    case K::setOwner:
        paths = {op.path()};
        break;
    default:
        return std::nullopt;
    }
    for (const QString &path : paths) {
        if (anyPlace(macPlaces(path), isVolumeTrashes))
            return allUsersTrash();
    }
    return std::nullopt;
}

// Everyone may put things into /Users/Shared; root acts there only on what
// the client owns, every item of the tree.
std::optional<QString> HelperPolicy::sharedItemViolation(const PrivilegedOp &op) const
{
    using K = PrivilegedOp::Kind;
    const bool isCopy = op.kind() == K::copy;
    if (!isCopy && op.kind() != K::setOwner && op.kind() != K::unlock)
        return std::nullopt;
    const QString path = isCopy ? op.from() : op.path();
    if (!anyPlace(macPlaces(path), inShared))
        return std::nullopt;
    const uid_t client = m_uid;
    if (everyItem(standardPath(path), [client](const struct stat &st) { return st.st_uid == client; })
        != Tree::violates)
        return std::nullopt;
    return isCopy ? notUsersSource() : notUsersItem();
}

std::optional<QString> HelperPolicy::violation(const PrivilegedOp &op) const
{
    using K = PrivilegedOp::Kind;
    std::optional<QString> r;
    switch (op.kind()) {
    case K::makeDirectory:
        if (!(r = writeViolation(op.path())))
            r = folderAttributesViolation(op.path(), op.owner(), op.permissions());
        break;
    case K::copy:
        if (!(r = copySourceViolation(op.from())))
            r = writeViolation(op.to());
        break;
    case K::move:
        if (!(r = writeViolation(op.from())))
            r = writeViolation(op.to());
        break;
    case K::remove:
    case K::removeIfEmpty:
    case K::unlock:
        r = writeViolation(op.path());
        break;
    case K::setOwner:
        if (!(r = writeViolation(op.path())))
            r = ownerViolation(op.uid(), op.gid());
        break;
    case K::bootout:
        return launchPlistViolation(op.plist(), op.domain());
    case K::forgetPackage:
        return packageViolation(op.id());
    case K::deleteLocalSnapshots:
        return snapshotViolation(op.name());
    case K::purgeMemory:
    case K::flushDNS:
    case K::reindexSpotlight:
    case K::verifyStartupDisk:
        return std::nullopt;
    }
    if (!r)
        r = volumeTrashViolation(op);
    if (!r)
        r = launchFolderViolation(op);
    if (!r)
        r = sharedItemViolation(op);
    return r;
}
