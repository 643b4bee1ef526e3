#pragma once

// Everything that crosses the boundary between the app and QuorvelHelper: the
// operations, the request and reply records, their JSON form, the identity
// constants and the framing on the helper's socket. One definition, compiled
// into both programs.
//
// JSON form (compact UTF-8, member order not significant):
//   request   {"ops":[<op>,…],"stopOnError":<bool>}          both members required
//   op        {"<caseName>":{<fields>}}                         exactly one case member
//             e.g. {"remove":{"path":"/x"}}, {"purgeMemory":{}},
//                  {"makeDirectory":{"path":"/x","permissions":448}}  (absent optionals left out)
//                  {"move":{"from":"/a","to":"/b","expected":{"device":D,"inode":I}}}
//                  {"deleteLocalSnapshots":{"name":"com.apple.TimeMachine.2026-05-18-091500.local"}}
//             `expected` (optional) is the identity the source must still have;
//             D and I are the 64-bit values' bit patterns as signed integers.
//   response  {"results":[null | "<German reason>", …],"kept":[<index>,…]}
//             `kept` (left out when empty) lists the operations whose reason is
//             a mount that stays: the target is one, or the walk left one inside
//             it where it is (and took what else it could).
// Reading ignores unknown members at every level and rejects the whole document
// on any fault; there is no partial result. A text field holding a control
// character or a broken surrogate is such a fault.
//
// Socket protocol (the Linux stand-in for the helper's XPC service), one call
// per connection on a Unix-domain stream socket:
//   helper → client:  "ready\n" once the connecting process passed the peer
//                     check; a refused peer gets nothing, the helper just closes.
//   client → helper:  the method name and a line feed ("run\n" or "version\n");
//                     for "run" then a 4-byte big-endian length N and N bytes of
//                     request JSON ("version" sends nothing more).
//   helper → client:  a 4-byte big-endian length N and N bytes: the response
//                     JSON for "run" (N = 0 when it could not be encoded), the
//                     UTF-8 text "2" for "version"; then the helper closes.
// Each side pins the other with SO_PEERCRED: the client talks only to a
// listener running as root, the helper only to the installed app (see
// PeerCheck.h). An unknown method, a method line over 32 bytes, a length over
// `maxPayload` or a stalled sender closes the connection without a reply;
// nothing is performed for it. A connection beyond the helper's caps (in all
// and per user) is closed before the greeting, like a refused peer.
// A shell sketch of one call:
//   python3 -c 'import socket,struct,sys; s=socket.socket(socket.AF_UNIX);
//     s.connect(sys.argv[1]); assert s.recv(6)==b"ready\n"; j=sys.stdin.buffer.read();
//     s.sendall(b"run\n"+struct.pack(">I",len(j))+j); ...' SOCKET < request.json

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <optional>

struct PrivilegedOp
{
    Q_GADGET
public:
    // Declaration order is part of the contract (the client's command lines,
    // the helper's dispatch and the reply order all follow it).
    enum class Kind {
        makeDirectory,
        copy,
        move,
        remove,
        removeIfEmpty,
        unlock,
        setOwner,
        bootout,
        forgetPackage,
        purgeMemory,
        deleteLocalSnapshots,
        flushDNS,
        reindexSpotlight,
        verifyStartupDisk,
    };
    Q_ENUM(Kind)

    // An empty purgeMemory; exists for containers and QVariant.
    PrivilegedOp() = default;

    // The item a move expects at its source (device and inode as lstat
    // gives them): the source may be swapped between the caller's check and
    // the privileged step.
    struct Identity
    {
        quint64 device = 0;
        quint64 inode = 0;
        friend bool operator==(const Identity &, const Identity &) = default;
    };

    // Named constructors, one per case.
    static PrivilegedOp makeDirectory(const QString &path,
                                      std::optional<quint32> owner = std::nullopt,
                                      std::optional<qint64> permissions = std::nullopt);
    static PrivilegedOp copy(const QString &from, const QString &to);
    static PrivilegedOp move(const QString &from, const QString &to,
                             std::optional<Identity> expected = std::nullopt);
    static PrivilegedOp remove(const QString &path);
    static PrivilegedOp removeIfEmpty(const QString &path);
    static PrivilegedOp unlock(const QString &path);
    static PrivilegedOp setOwner(const QString &path, quint32 uid, quint32 gid);
    static PrivilegedOp bootout(const QString &domain, const QString &plist);
    static PrivilegedOp forgetPackage(const QString &id);
    static PrivilegedOp purgeMemory();
    // One local snapshot, by the full name the listing gave
    // ("com.apple.TimeMachine.<date>.local"); there is no form for "all".
    static PrivilegedOp deleteLocalSnapshots(const QString &name);
    static PrivilegedOp flushDNS();
    static PrivilegedOp reindexSpotlight();
    static PrivilegedOp verifyStartupDisk();

    Kind kind() const { return m_kind; }
    // Fields; those that the case does not carry are empty / zero / absent.
    const QString &path() const { return m_path; }        // makeDirectory, remove, removeIfEmpty, unlock, setOwner
    const QString &from() const { return m_from; }        // copy, move
    const QString &to() const { return m_to; }            // copy, move
    std::optional<Identity> expected() const { return m_expected; } // move
    std::optional<quint32> owner() const { return m_owner; }             // makeDirectory
    std::optional<qint64> permissions() const { return m_permissions; }  // makeDirectory
    quint32 uid() const { return m_uid; }                 // setOwner
    quint32 gid() const { return m_gid; }                 // setOwner
    const QString &domain() const { return m_domain; }    // bootout ("system" or "user")
    const QString &plist() const { return m_plist; }      // bootout
    const QString &id() const { return m_id; }            // forgetPackage
    const QString &name() const { return m_name; }        // deleteLocalSnapshots
    // The target whose whole tree the operation walks (remove, removeIfEmpty,
    // unlock, setOwner, move); empty for the others.
    QString walkedPath() const;

    // True when `text` holds no control character (C0, DEL, C1) and no
    // unpaired surrogate. Every text field must be clean: a NUL would cut the
    // argument a tool receives short of what the policy judged, and a broken
    // surrogate would reach the file system as another name.
    static bool isCleanText(const QString &text);

    // "remove", "purgeMemory", … (the JSON case key).
    static QString caseName(Kind kind);
    static std::optional<Kind> kindFromCaseName(const QString &name);
    QString caseName() const { return caseName(m_kind); }

    // Text form for log lines: `remove(path: "/x")`,
    // `makeDirectory(path: "/x", owner: nil, permissions: Optional(448))`,
    // `purgeMemory`. Text values are quoted with \ " and control characters
    // escaped, so a path can never forge a line of its own.
    QString description() const;

    // {"<caseName>":{…}}
    QJsonObject toJson() const;
    // Reads one operation object; on failure returns nullopt and sets *error.
    static std::optional<PrivilegedOp> fromJson(const QJsonValue &value, QString *error = nullptr);

    friend bool operator==(const PrivilegedOp &, const PrivilegedOp &) = default;

private:
    explicit PrivilegedOp(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::purgeMemory;
    QString m_path;
    QString m_from;
    QString m_to;
    std::optional<quint32> m_owner;
    std::optional<qint64> m_permissions;
    std::optional<Identity> m_expected;
    quint32 m_uid = 0;
    quint32 m_gid = 0;
    QString m_domain;
    QString m_plist;
    QString m_id;
    QString m_name;
};

struct PrivilegedRequest
{
    QList<PrivilegedOp> ops;
    bool stopOnError = false;

    QByteArray toJson() const;
    // nullopt when the document cannot be read in full; *error says why.
    static std::optional<PrivilegedRequest> fromJson(const QByteArray &data, QString *error = nullptr);

    friend bool operator==(const PrivilegedRequest &, const PrivilegedRequest &) = default;
};

struct PrivilegedResponse
{
    // One entry per operation: nullopt = done, a text = why it failed or was
    // not performed. An empty text is a failure with an empty reason.
    QList<std::optional<QString>> results;
    // Positions in `results` (ascending) whose reason is a mount that stays.
    QList<qsizetype> kept = {};

    QByteArray toJson() const;
    static std::optional<PrivilegedResponse> fromJson(const QByteArray &data, QString *error = nullptr);

    friend bool operator==(const PrivilegedResponse &, const PrivilegedResponse &) = default;
};

// Identity constants shared by the app and the helper.
namespace PrivilegedHelperInfo {

// Service label (systemd unit name stem on Linux).
inline const QString label = QStringLiteral("com.pelkam.Quorvel.Helper");
// Name of the service description shipped with the app.
inline const QString plistName = QStringLiteral("com.pelkam.Quorvel.Helper.plist");
// The only client the helper accepts.
inline const QString appBundleID = QStringLiteral("com.pelkam.Quorvel");
inline const QString teamID = QStringLiteral("QVTEAM0001");
// Protocol version answered by "version".
inline const QString version = QStringLiteral("2");

// Linux: the socket the helper listens on (systemd unit and app agree on it).
inline const QString socketPath = QStringLiteral("/run/quorvel/com.pelkam.Quorvel.Helper.sock");
// Linux: the installed app executable, the identity the helper admits by default
// (stands for the signing identity behind appBundleID).
inline const QString clientExecutable = QStringLiteral("/usr/bin/Quorvel");
// Largest request the helper reads (bytes).
inline constexpr quint32 maxPayload = 16u * 1024u * 1024u;

// anchor apple generic and identifier "<id>" and certificate leaf[subject.OU] = "QVTEAM0001"
QString requirement(const QString &identifier);

} // namespace PrivilegedHelperInfo

Q_DECLARE_METATYPE(PrivilegedOp)
Q_DECLARE_METATYPE(PrivilegedRequest)
Q_DECLARE_METATYPE(PrivilegedResponse)
