#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

struct PrivilegedOp;

// Which paths and arguments the privileged helper accepts for one client user.
// The helper runs as root; this narrows what it may touch to the places the
// app's cleanup, uninstall and update work needs. The app applies the same
// policy before it builds administrator-prompt command lines.
//
// Paths handed in are physical paths. The rules compare their macOS form:
// relative to the policy's own system root, with the user's home at its macOS
// place. A path outside both the system root and the home is refused.
// Every refusal is a fixed German reason; nullopt means allowed.
class HelperPolicy
{
public:
    // `home` is the user's home folder (physical); `systemRoot` the folder that
    // stands for "/" (the helper's --sysroot).
    HelperPolicy(quint32 uid, quint32 gid, const QString &home,
                 const QString &systemRoot = QStringLiteral("/"));

    // The policy for a client from the user database: none for root, for an
    // unknown user or one without a home folder. With the system root "/" the
    // home is the entry's home folder; in another tree it is the user's folder
    // "/Users/<name>" of that tree.
    static std::optional<HelperPolicy> forUser(quint32 uid,
                                               const QString &systemRoot = QStringLiteral("/"));
    // The same for the user of a helper that the app started as that user on
    // a system root of its own, root too (its home is then the tree's
    // Users/root); none on the real root "/".
    static std::optional<HelperPolicy> forStarter(quint32 uid, const QString &systemRoot);

    quint32 uid() const { return m_uid; }
    quint32 gid() const { return m_gid; }
    // Physical home folder and system root, cleaned.
    QString home() const { return m_home; }
    QString systemRoot() const { return m_root; }
    // The home as macOS names it ("/Users/<name>").
    QString macHome() const { return m_macHome; }

    // A path that an operation will create, change or remove.
    std::optional<QString> writeViolation(const QString &path) const;
    // The source of a copy: it must be the user's own item and not a link.
    std::optional<QString> copySourceViolation(const QString &path) const;
    // Owner and group that an ownership change would set.
    std::optional<QString> ownerViolation(quint32 uid, quint32 gid) const;
    // A launchd property list to unload and its domain ("system" or "user").
    // The file must be there, reached without any link: a regular file in the
    // domain's launch folder, owned by root (in the user's own folder also by
    // the user). *resolved gets the path the tool is to read.
    std::optional<QString> launchPlistViolation(const QString &plist, const QString &domain,
                                                QString *resolved = nullptr) const;
    // An installer package identifier to forget.
    static std::optional<QString> packageViolation(const QString &id);
    // The date tmutil deletes one local snapshot by ("2026-05-18-091500"),
    // read from the snapshot's full name; nullopt for any other name, which
    // could only be handed on as a volume and so delete every snapshot.
    static std::optional<QString> snapshotDate(const QString &name);
    static std::optional<QString> snapshotViolation(const QString &name);
    // Owner and mode of a new folder: only for volume Trash folders, only the
    // user as owner, only the two Trash modes.
    std::optional<QString> folderAttributesViolation(const QString &path, std::optional<quint32> owner,
                                                     std::optional<qint64> permissions) const;

    // Every policy check of one operation, in the order the helper applies
    // them. Checks of the current state (target exists, source missing) are
    // the operation's own. Besides the place rules: nothing is planted in or
    // given away from the system's launch folders (a move there only for an
    // item that is root's through and through), a volume's ".Trashes" folder
    // itself is only ever created, and in /Users/Shared ownership changes,
    // unlocking and copying reach only the client's own items.
    std::optional<QString> violation(const PrivilegedOp &op) const;

    // Cleaned absolute form of a path, or empty when it is not acceptable
    // (relative, "..", NUL, longer than PATH_MAX or with more components than
    // any Mac path has).
    static QString standardPath(const QString &path);
    // The standard path with the symbolic links of its parent chain resolved;
    // the last component is kept as it is (a link there is acted on itself).
    // Empty when the path is not acceptable or its folders could not be named.
    static QString resolvedPath(const QString &path);
    // macOS form of a physical path, or nullopt outside the tree and home.
    std::optional<QString> macForm(const QString &physical) const;

    static const QStringList &forbiddenPrefixes();
    static const QStringList &personalLibraryFolders();

    friend bool operator==(const HelperPolicy &, const HelperPolicy &) = default;

private:
    std::optional<QString> check(const QString &macPath) const;
    // macOS forms of a path as given and with its parent chain resolved (the
    // places an operation on it may really reach).
    QStringList macPlaces(const QString &path) const;
    // The path names the same item with every link in it resolved; a link in
    // the system root or home given to the policy does not count.
    bool reachedWithoutLinks(const QString &standard) const;
    std::optional<QString> launchFolderViolation(const PrivilegedOp &op) const;
    std::optional<QString> volumeTrashViolation(const PrivilegedOp &op) const;
    std::optional<QString> sharedItemViolation(const PrivilegedOp &op) const;

    quint32 m_uid = 0;
    quint32 m_gid = 0;
    QString m_home;
    QString m_homeCanonical;
    QString m_root;
    QString m_rootCanonical;
    QString m_macHome;
    bool m_homeAtMacPlace = true;
};
