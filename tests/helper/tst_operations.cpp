/*
 * Runs privileged operations against a throwaway Mac tree and checks both the answer and what is
 * left on disk. A test builds a fixture, writes paths as "@/...", and run() turns these into paths
 * of the temporary tree before handing the operation to PrivilegedOperations::perform together
 * with a policy. An empty Reason means success; any other carries the German sentence the client
 * gets to see. Snapshots of the tree and of a folder outside it, taken before and after, show that
 * a refused or link-crossing operation touched nothing else. Fake tools record their calls, so
 * system jobs are judged by their arguments alone. Ownership changes, mounts and immutable flags
 * need root.
 */
#include "FdWalk.h"
#include "HelperFailure.h"
#include "HelperPolicy.h"
#include "MacTree.h"
#include "OtherUser.h"
#include "PrivilegedOperations.h"
#include "PrivilegedWire.h"
#include "helper/HelperResult.h"
#include "helper/TreeSnapshot.h"
#include "support/TmpfsMount.h"
#include "support/MountCases.h"
#include "VolumeBounds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>

namespace {
#endif


namespace {

// The client: an ordinary user, as the tests themselves run as root.
constexpr uid_t kClientOperations = 65534;
constexpr gid_t kClientGroupOperations = 65534;
// Neither root nor the client, so that a file changed through a link or a second name shows up by
// its owner.
constexpr uid_t kStranger = 1234;

// The returned bytes are a temporary that lives to the end of the full expression, so constData()
// on it may be passed straight to a system call but must not be stored.
QByteArray encOperations(const QString &p) { return QFile::encodeName(p); }

// Reads the item itself, not a link's target. A failed lstat leaves the struct zeroed, so a
// missing path reads as uid 0 and mode 0; uid 0 alone does not prove that an item exists.
struct stat lstatOf(const QString &path)
{
    struct stat st {};
    ::lstat(encOperations(path).constData(), &st);
    return st;
}

// Uses lstat so that a link counts by its own presence: a dangling link exists here, while a check
// that follows links would call it missing.
bool exists(const QString &path)
{
    struct stat st;
    return ::lstat(encOperations(path).constData(), &st) == 0;
}

// Changes a link itself, not its target. The QVERIFY2 returns only from this helper: a failure
// marks the test as failed, but the caller goes on with its next statement.
void own(const QString &path, uid_t uid, gid_t gid = kClientGroupOperations)
{
    QVERIFY2(::lchown(encOperations(path).constData(), uid, gid) == 0, qPrintable(path));
}

// Sets or clears the immutable flag; false when the file system has no flags.
bool setImmutable(const QString &path, bool on)
{
#ifdef __linux__
    // O_NOFOLLOW makes the open fail on a link, so the flag of a target is not changed by mistake;
    // O_NONBLOCK keeps a FIFO from blocking the test.
    const int fd = ::open(encOperations(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // FS_IOC_SETFLAGS replaces the whole set of flags, so the current ones are read first and
        // only the immutable bit is changed.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
#else
    return false;
#endif
}

// False also stands for an item that cannot be opened or a file system without flags. It says
// "unlocked" only for an item that was locked successfully before.
bool isImmutable(const QString &path)
{
#ifdef __linux__
    const int fd = ::open(encOperations(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return ok && (flags & FS_IMMUTABLE_FL);
#else
    return false;
#endif
}

// Paths in operations are written "@/macOS/path" and put into the tree here.
PrivilegedOp inTree(const PrivilegedOp &op, const QString &root)
{
    // Only a leading '@' is replaced: with the root "/tmp/x", "@/Library/Caches" becomes
    // "/tmp/x/Library/Caches". A path without it passes unchanged, which the "mkdir outside tree"
    // row and the tests that pass full paths rely on.
    auto m = [&](const QString &p) { return p.startsWith(QLatin1Char('@')) ? root + p.mid(1) : p; };
    using K = PrivilegedOp::Kind;
    // The operation is built anew from its parts, so each part has to be passed on. A kind that
    // carries a path needs its own case here; through the default its "@" would reach perform() as
    // it stands.
    switch (op.kind()) {
    case K::makeDirectory: return PrivilegedOp::makeDirectory(m(op.path()), op.owner(), op.permissions());
    case K::copy: return PrivilegedOp::copy(m(op.from()), m(op.to()));
    // Without the expected identity the move would lose its tie to one item, and
    // moveTakesOnlyTheExpectedItem would no longer test anything.
    case K::move: return PrivilegedOp::move(m(op.from()), m(op.to()), op.expected());
    case K::remove: return PrivilegedOp::remove(m(op.path()));
    case K::removeIfEmpty: return PrivilegedOp::removeIfEmpty(m(op.path()));
    case K::unlock: return PrivilegedOp::unlock(m(op.path()));
    case K::setOwner: return PrivilegedOp::setOwner(m(op.path()), op.uid(), op.gid());
    case K::bootout: return PrivilegedOp::bootout(op.domain(), m(op.plist()));
    default: return op;
    }
}

// A Mac tree of the user anna with the client's own items, system items,
// links into protected places and out of the tree, and a file outside.
struct FixtureOperations
{
    // Has to stay above policy: members are initialised in the order of their declaration, and
    // policy reads home() and root() from the tree.
    MacTree tree{QStringLiteral("anna")};
    QTemporaryDir outside;
    HelperPolicy policy{kClientOperations, kClientGroupOperations, tree.home(), tree.root()};
    // Paths that lock() has made immutable. The destructor clears them again, as the temporary
    // folders cannot be deleted otherwise.
    QStringList immutable;

    FixtureOperations()
    {
        // Not handed to the client with own(), as the "copy foreign source" row needs an item that
        // belongs to someone else.
        tree.writeFile("/System/Library/CoreServices/secret", "system");
        tree.writeFile("/Library/Caches/file", "file");
        tree.writeFile("/Library/Caches/keep/data", "data");
        tree.writeFile("/Library/LaunchDaemons/com.example.helper.plist", "<plist/>");
        tree.writeFile("/Users/anna/Library/Mail/V10/msg", "mail");
        tree.writeFile("/Users/anna/Documents/a", "doc");
        // A Trash folder that is there from the start, for the rows that create something inside
        // it and for the check that an existing folder keeps its mode.
        tree.mkdir("/Volumes/Ext/.Trashes/65534");
        own(tree.writeFile("/Users/anna/Library/Caches/own.txt", "own"), kClientOperations);
        // Two links with different ends: this one stays in the tree but leads into the system
        // area, the next one leaves the tree. The refusals name different reasons for them, so
        // both are needed.
        tree.symlink(tree.path("/System/Library"), "/Users/anna/Library/Caches/link");
        QFile::link(outside.path(), tree.path("/Users/anna/Library/Caches/away"));
        // The link belongs to the client, so a refused copy of it must be refused for being a link
        // and not for its owner.
        own(path("/Users/anna/Library/Caches/away"), kClientOperations);
        QFile f(outside.path() + "/target.txt");
        f.open(QIODevice::WriteOnly);
        f.write("outside");
        f.close();
        // With a third user as owner, a change of owner that went through the link "away" would be
        // visible in a snapshot or an lstat.
        own(outside.path() + "/target.txt", kStranger, kStranger);
        // The client can pass through the tree, as through a real system.
        ::chmod(encOperations(QFileInfo(tree.root()).path()).constData(), 0755);
        ::chmod(encOperations(outside.path()).constData(), 0755);
        // The same file name in the system-wide and in the user's folder: bootout rows use the
        // first with the domain "system" and the second with "user".
        tree.writeFile("/Library/LaunchAgents/com.example.a.plist", "<plist/>");
        tree.writeFile("/Users/anna/Library/LaunchAgents/com.example.a.plist", "<plist/>");
        addCopySources();
    }
    // Sources a copy must refuse although the client owns them.
    void addCopySources()
    {
        // The client owns these files, so the check of the owner lets them pass and the refusal
        // has to come from the place or from the file's mode.
        own(tree.writeFile("/Users/anna/Documents/mine.txt", "mine"), kClientOperations);
        own(tree.writeFile("/System/Library/mine.txt", "mine"), kClientOperations);
        // Mode 0000 shuts out even the owner, while root could still read the file. The refusal
        // shows that the copy judges by the client's rights and not by those of the running
        // process.
        own(tree.writeFile("/Library/Caches/sealed.txt", "sealed"), kClientOperations);
        ::chmod(encOperations(path("/Library/Caches/sealed.txt")).constData(), 0000);
        // A folder of the client holding another name of root's private file.
        const QString rootOnly = outside.path() + "/root-only";
        // A file of root with mode 0600. Its second name in the client's folder shares the inode,
        // so owner and mode come along and the client cannot read it there either.
        QFile f(rootOnly);
        f.open(QIODevice::WriteOnly);
        f.write("secret");
        f.close();
        ::chmod(encOperations(rootOnly).constData(), 0600);
        own(tree.mkdir("/Library/Caches/mine"), kClientOperations);
        ::link(encOperations(rootOnly).constData(), encOperations(path("/Library/Caches/mine/hard")).constData());
        // A readable neighbour of the hard link. When the copy is refused because of "hard", no
        // copy of this file may remain at the target.
        own(tree.writeFile("/Library/Caches/mine/plain.txt", "plain"), kClientOperations);
        // The client's own item in a folder it cannot enter.
        ::chmod(encOperations(tree.mkdir("/Library/Vendor/private")).constData(), 0700);
        // The file is the client's, but the folder above has mode 0700 and is not. The message
        // expected for it names the folder, the first item on the way that shuts the client out.
        own(tree.writeFile("/Library/Vendor/private/mine.txt", "mine"), kClientOperations);
        // An update work folder that is not the client's.
        own(tree.writeFile("/Users/anna/Downloads/Quorvel-Update-2/Tool.app/x", "x"), kClientOperations);
        // The app and its file are the client's, the work folder around them is not. The copy()
        // test gives such a folder to the client and expects success, so the owner of the work
        // folder makes the difference.
        own(path("/Users/anna/Downloads/Quorvel-Update-2/Tool.app"), kClientOperations);
    }
    // A folder "box" in the Caches with "sub/file", a link out of the tree,
    // and other names of a stranger's and of the client's file outside it.
    QString boxWithHardLinks()
    {
        const QString box = path("/Library/Caches/box");
        tree.writeFile("/Library/Caches/box/sub/file", "x");
        // Hard links cannot cross file systems, so the outside folder and the tree have to lie on
        // the same one.
        const QString strangers = outside.path() + "/strangers";
        const QString clients = outside.path() + "/clients";
        // Copies and not links of target.txt, so that each file has its own inode and can have its
        // own owner.
        QFile::copy(outside.path() + "/target.txt", strangers);
        QFile::copy(outside.path() + "/target.txt", clients);
        ::link(encOperations(strangers).constData(), encOperations(box + "/strangers").constData());
        ::link(encOperations(clients).constData(), encOperations(box + "/clients").constData());
        // Owner and group belong to the inode, so this also sets them for the names inside the box
        // that were linked above.
        own(strangers, kStranger, kStranger);
        own(clients, kClientOperations);
        QFile::link(outside.path() + "/target.txt", box + "/out");
        return box;
    }
    // Not even root can delete an immutable file. The members, and with them the temporary
    // folders, are destroyed only after this body has run, so the flags are gone by the time the
    // files are removed.
    ~FixtureOperations()
    {
        for (const QString &p : immutable)
            setImmutable(p, false);
    }

    QString path(const QString &mac) const { return tree.path(mac); }
    // Uses the fixture's policy, whose home lies inside the tree. Tests that need a home on
    // another file system call perform() themselves with a policy of their own.
    Reason run(const PrivilegedOp &op) const { return PrivilegedOperations::perform(inTree(op, tree.root()), policy); }
    // Covers the outside folder too, so one comparison also shows changes that went out through a
    // link.
    TreeSnapshot snapshot() const { return TreeSnapshot({tree.root(), outside.path()}); }
    // Notes the path only once the flag is really set. False means that the file system has no
    // such flags, and callers skip the test then.
    bool lock(const QString &p)
    {
        if (!setImmutable(p, true))
            return false;
        immutable << p;
        return true;
    }
};

// A macro, so that the QVERIFY2 inside returns from the test itself and not just from a helper.
// Both arguments are written out twice, so an expression such as f.snapshot() may read the tree
// twice and must not change anything.
#define COMPARE_TREES(before, after) QVERIFY2((before) == (after), qPrintable((before).diff(after)))

} // namespace

// Qt Test runs the private slots. One ending in _data fills the table for the slot of the same
// name, which then runs once for each row and builds a new fixture, so rows cannot influence each
// other.
class TestOperations : public QObject
{
    Q_OBJECT

private slots:
    // Every refusal leaves the tree, the files outside and the tools untouched.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<PrivilegedOp>("op");
        QTest::addColumn<Reason>("expected");
        using P = PrivilegedOp;
        // Leads to /System/Library, so "link/new" looks like a path in the Caches but would land
        // in the system area.
        const QString cacheLink = "@/Users/anna/Library/Caches/link";
        const QString away = "@/Users/anna/Library/Caches/away";
        const QString own = "@/Users/anna/Library/Caches/own.txt";
        const Reason protectedSystem("Führt an einen geschützten Ort (Systembereich)");
        const Reason protectedOutside("Führt an einen geschützten Ort (Außerhalb der erlaubten Bereiche)");
        auto r = [](const char *s) { return Reason(QString::fromUtf8(s)); };

        // 448 is decimal for 0700, the mode of a user's own Trash folder. The mode is fine in
        // itself; the place is what gets it refused.
        QTest::newRow("mkdir mode outside trash") << P::makeDirectory("@/Library/Caches/new", {}, 448)
                                                  << r("Besitzer/Rechte nur für Papierkorb-Ordner");
        // The name only begins like the Trash folder, so a check by prefix instead of by whole
        // path component would let it pass.
        QTest::newRow("mkdir trash-like name") << P::makeDirectory("@/Volumes/Ext/.Trashes-x/A.app", {}, 448)
                                               << r("Besitzer/Rechte nur für Papierkorb-Ordner");
        QTest::newRow("mkdir other owner") << P::makeDirectory("@/Volumes/Ext/.Trashes/65534/new", 501, {})
                                           << r("Besitzer nur der Benutzer selbst");
        QTest::newRow("mkdir root owner") << P::makeDirectory("@/Volumes/Ext/.Trashes/65534/new", 0, {})
                                          << r("Besitzer nur der Benutzer selbst");
        // For the .Trashes folder itself 0755 is refused, while makeDirectory() shows 01333 being
        // accepted.
        QTest::newRow("mkdir bad mode") << P::makeDirectory("@/Volumes/Ext/.Trashes", kClientOperations, 0755)
                                        << r("Rechte nicht erlaubt");
        QTest::newRow("mkdir on file") << P::makeDirectory("@/Library/Caches/file") << r("Dort liegt eine Datei");
        QTest::newRow("mkdir through link") << P::makeDirectory(cacheLink + "/new") << protectedSystem;
        // Has no '@', so inTree() leaves it alone and the path really lies outside the tree the
        // policy was made for.
        QTest::newRow("mkdir outside tree") << P::makeDirectory("/Applications/QuorvelTest.app") << r("Außerhalb der erlaubten Bereiche");
        QTest::newRow("copy onto existing") << P::copy(own, "@/Library/Caches/file") << r("Ziel existiert bereits");
        QTest::newRow("copy foreign source") << P::copy("@/System/Library/CoreServices/secret", "@/Library/Caches/s")
                                             << r("Quelle gehört nicht dem Benutzer");
        QTest::newRow("copy link source") << P::copy(away, "@/Library/Caches/s") << r("Quelle ist eine Verknüpfung");
        QTest::newRow("copy missing") << P::copy(own + ".gone", "@/Library/Caches/s") << r("Quelle fehlt");
        QTest::newRow("copy to documents") << P::copy(own, "@/Users/anna/Documents/b") << r("Außerhalb der erlaubten Bereiche");
        QTest::newRow("copy through link") << P::copy(own, cacheLink + "/own.txt") << protectedSystem;
        QTest::newRow("copy out of tree") << P::copy(own, away + "/own.txt") << protectedOutside;
        QTest::newRow("copy from documents") << P::copy("@/Users/anna/Documents/mine.txt", "@/Library/Caches/s")
                                             << r("Außerhalb der erlaubten Bereiche");
        QTest::newRow("copy from system") << P::copy("@/System/Library/mine.txt", "@/Library/Caches/s")
                                          << r("Systembereich");
        // The '@' in an expected text is replaced by the tree's root before the comparison, just
        // like the one in the operation.
        QTest::newRow("copy unreadable") << P::copy("@/Library/Caches/sealed.txt", "@/Library/Caches/s")
                                         << r("@/Library/Caches/sealed.txt: für den Benutzer nicht lesbar");
        QTest::newRow("copy root's file by a hard link")
            << P::copy("@/Library/Caches/mine", "@/Library/Caches/s")
            << r("@/Library/Caches/mine/hard: für den Benutzer nicht lesbar");
        // The same refusal with a target whose parent "new" does not exist. The snapshot
        // comparison also fails if that parent is left behind.
        QTest::newRow("copy root's file by a hard link, new parents")
            << P::copy("@/Library/Caches/mine", "@/Library/Caches/new/s")
            << r("@/Library/Caches/mine/hard: für den Benutzer nicht lesbar");
        QTest::newRow("copy from a closed folder") << P::copy("@/Library/Vendor/private/mine.txt", "@/Library/Caches/s")
                                                   << r("@/Library/Vendor/private: für den Benutzer nicht lesbar");
        QTest::newRow("copy from someone's work folder")
            << P::copy("@/Users/anna/Downloads/Quorvel-Update-2/Tool.app", "@/Applications/Tool.app")
            << r("Außerhalb der erlaubten Bereiche");
        QTest::newRow("move onto existing") << P::move("@/Library/Caches/keep", "@/Library/Caches/file")
                                            << r("Ziel existiert bereits");
        QTest::newRow("move missing") << P::move("@/Library/Caches/gone", "@/Library/Caches/x") << r("Quelle fehlt");
        QTest::newRow("move personal") << P::move("@/Users/anna/Library/Mail/V10", "@/Users/anna/.Trash/V10")
                                       << r("Persönliche Daten");
        QTest::newRow("move out of tree") << P::move("@/Library/Caches/keep", away + "/keep") << protectedOutside;
        // The source may be moved, as its other rows fail only over the target; here the target
        // itself is a folder that holds the items of many programs and must not be replaced.
        QTest::newRow("move into collection") << P::move("@/Library/Caches/keep", "@/Library/Fonts") << r("Sammelordner");
        QTest::newRow("remove collection") << P::remove("@/Library/Caches") << r("Sammelordner");
        QTest::newRow("remove through link") << P::remove(cacheLink + "/CoreServices") << protectedSystem;
        QTest::newRow("remove documents") << P::remove("@/Users/anna/Documents/a") << r("Außerhalb der erlaubten Bereiche");
        QTest::newRow("remove outside file") << P::remove(away + "/target.txt") << protectedOutside;
        // Worked out, the path is /Library/Caches, which would be refused as a collection folder.
        // The different reason shows that ".." is turned away for its form, before the place is
        // judged.
        QTest::newRow("remove dotdot") << P::remove("@/Library/Caches/keep/../../Caches") << r("Ungültiger Pfad");
        QTest::newRow("remove not empty") << P::removeIfEmpty("@/Library/Caches/keep") << r("Ordner ist nicht leer");
        QTest::newRow("unlock system") << P::unlock("@/System/Library") << r("Systembereich");
        QTest::newRow("unlock through link") << P::unlock(cacheLink + "/CoreServices") << protectedSystem;
        // 501 is neither the client nor root, the two owners that the setOwner() test gets
        // accepted.
        QTest::newRow("owner other user") << P::setOwner(own, 501, 20) << r("Besitzer nur Benutzer oder System");
        QTest::newRow("owner bad group") << P::setOwner(own, kClientOperations, 12) << r("Gruppe nicht erlaubt");
        QTest::newRow("owner through link") << P::setOwner(cacheLink + "/CoreServices", 0, 0) << protectedSystem;
        // The plist exists and the same path is accepted for the domain "system"; only its pairing
        // with "user" is refused.
        QTest::newRow("bootout wrong folder") << P::bootout("user", "@/Library/LaunchDaemons/com.example.helper.plist")
                                              << r("Falscher Ordner");
        QTest::newRow("forget apple") << P::forgetPackage("com.apple.pkg.Safari") << r("Paket von Apple");
    }
    void refusalsChangeNothing()
    {
        QFETCH(PrivilegedOp, op);
        QFETCH(Reason, expected);
        // A copy reads its source as the client: the tree must be passable for it.
        if (op.kind() == PrivilegedOp::Kind::copy)
            QUORVEL_SKIP_UNLESS_OTHERS_REACH_FIXTURES();
        FixtureOperations f;
        // The fake tools have to be there although no call is expected: a tool that is missing
        // would leave no record, and the check for no calls would prove nothing. They are put in
        // before the snapshot, as they are files of the tree themselves.
        f.tree.fakeTool("/bin/launchctl");
        f.tree.fakeTool("/usr/sbin/pkgutil");
        const TreeSnapshot before = f.snapshot();
        // An empty Reason holds no string to replace in, so it is compared as it is.
        QCOMPARE(f.run(op), expected ? Reason(QString(*expected).replace(QLatin1Char('@'), f.tree.root())) : expected);
        COMPARE_TREES(before, f.snapshot());
        QVERIFY(f.tree.calls("/bin/launchctl").isEmpty());
        QVERIFY(f.tree.calls("/usr/sbin/pkgutil").isEmpty());
    }

    void makeDirectory()
    {
        FixtureOperations f;
        // Missing parents are made too.
        QCOMPARE(f.run(PrivilegedOp::makeDirectory("@/Library/Vendor/a/b")), Reason());
        QVERIFY(QFileInfo(f.path("/Library/Vendor/a/b")).isDir());

        // The client's Trash folder on a volume gets the client as owner and mode 700.
        QCOMPARE(f.run(PrivilegedOp::makeDirectory("@/Volumes/Data/.Trashes/65534", kClientOperations, 448)), Reason());
        // 448 passed as a number must arrive as 0700 on disk. The parent .Trashes, made on the
        // way, stays with root: owner and mode apply to the last folder only.
        struct stat st = lstatOf(f.path("/Volumes/Data/.Trashes/65534"));
        QCOMPARE(st.st_uid, kClientOperations);
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        QCOMPARE(lstatOf(f.path("/Volumes/Data/.Trashes")).st_uid, uid_t(0));
        // 731 is decimal for 01333: the sticky bit plus write and search, without read, for owner,
        // group and others.
        QCOMPARE(f.run(PrivilegedOp::makeDirectory("@/Volumes/Other/.Trashes", {}, 731)), Reason());
        QCOMPARE(lstatOf(f.path("/Volumes/Other/.Trashes")).st_mode & 07777, mode_t(01333));

        // An existing folder is done and keeps its owner and mode; so is a link to one.
        ::chmod(encOperations(f.path("/Volumes/Ext/.Trashes/65534")).constData(), 0755);
        f.tree.symlink(f.path("/Library/Caches/keep"), "/Library/Caches/keeplink");
        // Taken after the mode was set to 0755, so the call asking for 448 below must not bring it
        // back to 0700.
        const TreeSnapshot before = f.snapshot();
        QCOMPARE(f.run(PrivilegedOp::makeDirectory("@/Volumes/Ext/.Trashes/65534", kClientOperations, 448)), Reason());
        QCOMPARE(f.run(PrivilegedOp::makeDirectory("@/Library/Caches/keeplink")), Reason());
        COMPARE_TREES(before, f.snapshot());
    }

    void copy()
    {
        QUORVEL_SKIP_UNLESS_OTHERS_REACH_FIXTURES();
        FixtureOperations f;
        const QString app = f.tree.makeApp("/Applications/Tool.app", "com.example.tool", "1.0");
        f.tree.writeFile("/Applications/Tool.app/Contents/Resources/secret.txt", "s");
        ::chmod(encOperations(app + "/Contents/Resources/secret.txt").constData(), 0640);
        // An empty folder, later set to 0555, so that a copy must carry over folders without
        // content and modes without write permission.
        f.tree.mkdir("/Applications/Tool.app/Contents/Empty");
        QFile::link(f.outside.path() + "/target.txt", app + "/Contents/Resources/out");
        // A relative link beside the absolute one above. Both have to arrive as links with the
        // same text, or the relative snapshots differ.
        QFile::link("Contents/Resources", app + "/Resources");
        ::chmod(encOperations(app + "/Contents/Empty").constData(), 0555);
        // The source itself must be the client's, and secret.txt has mode 0640, so without this
        // the client could not read it. Items not listed, such as Contents/Empty, keep their
        // owner: inside a source, being readable is enough.
        for (const QString &p : {app, app + "/Contents", app + "/Contents/Info.plist", app + "/Resources",
                                 app + "/Contents/Resources/secret.txt"})
            own(p, kClientOperations);
        const TreeSnapshot outsideBefore({f.outside.path()});

        // Into a folder that does not exist yet.
        QCOMPARE(f.run(PrivilegedOp::copy("@/Applications/Tool.app", "@/Library/Vendor/Tool.app")), Reason());
        // Taken relative to the app, so that two trees at different places can be compared entry
        // by entry.
        const TreeSnapshot source = TreeSnapshot::relative(app);
        const TreeSnapshot copied = TreeSnapshot::relative(f.path("/Library/Vendor/Tool.app"));
        COMPARE_TREES(source, copied);
        QCOMPARE(lstatOf(f.path("/Library/Vendor")).st_uid, uid_t(0));
        COMPARE_TREES(outsideBefore, TreeSnapshot({f.outside.path()}));

        // A target inside the source: the copy does not copy itself.
        f.tree.makeApp("/Applications/Nest.app", "com.example.nest", "1.0");
        own(f.path("/Applications/Nest.app"), kClientOperations);
        // The new Copy.app lies in Contents, which is itself part of the source. A copy that also
        // took in what it has just made would nest Copy.app into Copy.app, which the two checks
        // below rule out.
        QCOMPARE(f.run(PrivilegedOp::copy("@/Applications/Nest.app", "@/Applications/Nest.app/Contents/Copy.app")),
                 Reason());
        QVERIFY(QFileInfo(f.path("/Applications/Nest.app/Contents/Copy.app/Contents/Info.plist")).isFile());
        QVERIFY(!exists(f.path("/Applications/Nest.app/Contents/Copy.app/Contents/Copy.app")));

        // An update unpacked into the client's own work folder, wherever that lies.
        const QString work = f.tree.mkdir("/Users/anna/Downloads/Quorvel-Update-1");
        f.tree.makeApp("/Users/anna/Downloads/Quorvel-Update-1/entpackt/New.app", "com.example.new", "2.0");
        // Documents and Downloads are not open to copies in general; this folder is accepted
        // because it is the client's own. Quorvel-Update-2 in the fixture is the same case with
        // another owner and is refused.
        own(work, kClientOperations);
        ::chmod(encOperations(work).constData(), 0700);
        own(work + "/entpackt/New.app", kClientOperations);
        QCOMPARE(f.run(PrivilegedOp::copy("@/Users/anna/Downloads/Quorvel-Update-1/entpackt/New.app",
                                          "@/Applications/New.app")),
                 Reason());
        COMPARE_TREES(TreeSnapshot::relative(work + "/entpackt/New.app"),
                      TreeSnapshot::relative(f.path("/Applications/New.app")));
    }

    void move()
    {
        FixtureOperations f;
        f.tree.writeFile("/Library/Caches/box/inner.txt", "inner");
        QFile::link(f.outside.path() + "/target.txt", f.path("/Library/Caches/box/out"));
        const TreeSnapshot outsideBefore({f.outside.path()});
        QCOMPARE(f.run(PrivilegedOp::move("@/Library/Caches/box", "@/Users/anna/.Trash/box")), Reason());
        QVERIFY(!exists(f.path("/Library/Caches/box")));
        // The link inside the folder still has its old text after the move, so it was neither
        // followed nor replaced by the file it points to.
        QCOMPARE(QFile::symLinkTarget(f.path("/Users/anna/.Trash/box/out")), f.outside.path() + "/target.txt");
        // A link is moved as itself.
        QCOMPARE(f.run(PrivilegedOp::move("@/Users/anna/Library/Caches/away", "@/Users/anna/.Trash/away")), Reason());
        QVERIFY(QFileInfo(f.path("/Users/anna/.Trash/away")).isSymLink());
        COMPARE_TREES(outsideBefore, TreeSnapshot({f.outside.path()}));
        // The source's parent missing is a missing source.
        QCOMPARE(f.run(PrivilegedOp::move("@/Library/Caches/none/x", "@/Library/Caches/y")), Reason("Quelle fehlt"));
    }

    // A move that names its item takes only that item: what lies at the
    // source by now may have been put there in its place.
    void moveTakesOnlyTheExpectedItem()
    {
        FixtureOperations f;
        const QString trashed = f.tree.writeFile("/Users/anna/.Trash/Beispiel Ä.plist", "the one");
        own(trashed, kClientOperations);
        struct stat st = lstatOf(trashed);
        // Device and inode number together name the item itself, whatever its file name is.
        const PrivilegedOp::Identity was{quint64(st.st_dev), quint64(st.st_ino)};
        // Swapped: another file now lies at the name.
        QVERIFY(QFile::rename(trashed, trashed + ".kept"));
        // The first file still exists as ".kept", so its inode cannot be given out again and the
        // copy is certain to have another number. Deleting the original first could by chance
        // produce the same one.
        QVERIFY(QFile::copy(trashed + ".kept", trashed));
        const TreeSnapshot before({f.tree.root()});
        QCOMPARE(f.run(PrivilegedOp::move("@/Users/anna/.Trash/Beispiel Ä.plist", "@/Library/Caches/Beispiel Ä.plist", was)),
                 Reason("Quelle wurde ausgetauscht"));
        COMPARE_TREES(before, TreeSnapshot({f.tree.root()}));
        // The item it names is moved.
        QVERIFY(QFile::remove(trashed));
        // A rename keeps the inode, so "was" fits again and the same operation now goes through.
        QVERIFY(QFile::rename(trashed + ".kept", trashed));
        QCOMPARE(f.run(PrivilegedOp::move("@/Users/anna/.Trash/Beispiel Ä.plist", "@/Library/Caches/Beispiel Ä.plist", was)),
                 Reason());
        QVERIFY(exists(f.path("/Library/Caches/Beispiel Ä.plist")));
    }

    // Onto another file system the item is copied, then the original removed.
    void moveAcrossVolumes()
    {
        QTemporaryDir shm(QStringLiteral("/dev/shm/quorvel-ops-XXXXXX"));
        FixtureOperations f;
        // With equal device numbers a plain rename would do, and the way by copying and removing
        // would not be tested.
        if (!shm.isValid() || lstatOf(shm.path()).st_dev == lstatOf(f.tree.root()).st_dev)
            QSKIP("no second file system at /dev/shm");
        const QString home = shm.path() + "/anna";
        QVERIFY(QDir().mkpath(home + "/.Trash"));
        // The home lies on the other file system while the root stays the tree: the Trash is then
        // an allowed target that a rename cannot reach.
        HelperPolicy policy(kClientOperations, kClientGroupOperations, home, f.tree.root());
        const QString app = f.tree.makeApp("/Applications/Far.app", "com.example.far", "2.0");
        QFile::link(f.outside.path() + "/target.txt", app + "/Contents/out");
        // Has to be taken before the move, as the app is gone from its old place afterwards.
        const TreeSnapshot before = TreeSnapshot::relative(app);
        QCOMPARE(PrivilegedOperations::perform(PrivilegedOp::move(app, home + "/.Trash/Far.app"), policy), Reason());
        QVERIFY(!exists(app));
        TreeSnapshot after = TreeSnapshot::relative(home + "/.Trash/Far.app");
        COMPARE_TREES(before, after);
    }

    // A volume mounted inside an item bound for another file system keeps
    // the whole item where it is: nothing is copied, nothing removed, and
    // the move says which mount kept it.
    void moveAcrossVolumesKeepsAVolumeInside()
    {
        FixtureOperations f;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TmpfsMount homeVolume(dir.path() + "/Heim Ö");
        QUORVEL_SKIP_WITHOUT(homeVolume);
        const QString home = homeVolume.folder() + "/anna";
        QVERIFY(QDir().mkpath(home + "/.Trash"));
        HelperPolicy policy(kClientOperations, kClientGroupOperations, home, f.tree.root());
        const QString app = f.tree.makeApp("/Applications/Fern Ä.app", "com.example.far", "2.0");
        // Declared after the fixture, so it is destroyed first, before the tree that holds its
        // mount point is removed.
        TmpfsMount inner(app + "/Contents/Fremdes Volume");
        QUORVEL_SKIP_WITHOUT(inner);
        QFile foreign(inner.folder() + "/auf dem Volume.txt");
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("fremd");
        foreign.close();
        const TreeSnapshot before = TreeSnapshot::relative(app);

        // Starts as false so that the check below proves that perform() set it.
        // removeFailureIsReported() covers the opposite, an ordinary failure that leaves it false.
        bool kept = false;
        const Reason result
            = PrivilegedOperations::perform(PrivilegedOp::move(app, home + "/.Trash/Fern Ä.app"), policy, &kept);
        QCOMPARE(result, Reason(VolumeBounds::keptForMountText(app, inner.folder())));
        // Said as a mount that stays, which the reply lists as kept.
        QVERIFY(kept);
        COMPARE_TREES(before, TreeSnapshot::relative(app));
        QVERIFY(exists(foreign.fileName()));
        // Hidden entries are listed too, so a partly made copy under a dotted name would be found
        // as well.
        QCOMPARE(QDir(home + "/.Trash").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // On one volume a rename takes every mount below the item along: a
    // folder holding a mount, or being one, stays where it is with all it
    // holds, and the move says which mount kept it. A plain folder moves.
    void moveKeepsAFolderHoldingAMount_data()
    {
        MountCase::addRows();
        // -1 stands for no mount at all. It is the counter-check that the refusals come from the
        // mount and not from the folder or its name.
        QTest::newRow("plain folder") << -1;
    }
    void moveKeepsAFolderHoldingAMount()
    {
        QFETCH(int, mountCase);
        FixtureOperations f;
        // Blanks, quotes and an umlaut in the name have to come back unchanged in the message and
        // in the list of mounts compared below.
        const QString box = f.tree.writeFile("/Library/Caches/Ordner Ä \"mit\" Blanks/inhalt.txt", "inhalt");
        const QString folder = QFileInfo(box).path();
        const QString trashed = f.path("/Users/anna/.Trash/Ordner Ä");
        // Filled only in rows with a mount and declared outside the if, so that the mount stays
        // until the test ends. Being younger than the fixture, it is destroyed before the tree.
        std::optional<MountCase> m;
        if (mountCase >= 0) {
            m.emplace(mountCase, folder, f.tree.root());
            QUORVEL_SKIP_WITHOUT(*m);
        }
        const TreeSnapshot before = TreeSnapshot::relative(folder);

        bool kept = false;
        const Reason result = PrivilegedOperations::perform(PrivilegedOp::move(folder, trashed), f.policy, &kept);

        if (!m) {
            QCOMPARE(result, Reason());
            QVERIFY(!kept);
            QVERIFY(!exists(folder));
            QVERIFY(exists(trashed + "/inhalt.txt"));
            return;
        }
        // Where the mount concerns the target of the move, the case supplies the text itself;
        // otherwise the text names the folder and the mount point that kept it.
        const Reason expected = m->onTarget() ? m->keptText(folder)
                                              : VolumeBounds::keptForMountText(folder, m->mountPoint());
        QCOMPARE(result, expected);
        QVERIFY(kept);
        QVERIFY(!exists(trashed));
        QVERIFY(m->untouched());
        // The list must hold exactly the one mount that was made: still there, and not joined by a
        // second one.
        QCOMPARE(VolumeBounds::mountsAtOrBelow(folder), QStringList{m->mountPoint()});
        COMPARE_TREES(before, TreeSnapshot::relative(folder));
    }

    void remove()
    {
        FixtureOperations f;
        f.tree.writeFile("/Library/Caches/box/sub/inner.txt", "inner");
        QFile::link(f.outside.path() + "/target.txt", f.path("/Library/Caches/box/out"));
        // A link to a whole folder outside. A removal that followed it would empty that folder,
        // which the snapshot comparison below would show.
        QFile::link(f.outside.path(), f.path("/Library/Caches/box/sub/dirlink"));
        const TreeSnapshot outsideBefore({f.outside.path()});
        QCOMPARE(f.run(PrivilegedOp::remove("@/Library/Caches/box")), Reason());
        QVERIFY(!exists(f.path("/Library/Caches/box")));
        QCOMPARE(f.run(PrivilegedOp::remove("@/Users/anna/Library/Caches/away")), Reason());
        QVERIFY(!exists(f.path("/Users/anna/Library/Caches/away")));
        COMPARE_TREES(outsideBefore, TreeSnapshot({f.outside.path()}));
        // Already gone, also with a missing parent: done.
        QCOMPARE(f.run(PrivilegedOp::remove("@/Library/Caches/box")), Reason());
        QCOMPARE(f.run(PrivilegedOp::remove("@/Library/Caches/none/x")), Reason());
    }

    void removeFailureIsReported()
    {
        FixtureOperations f;
        f.tree.writeFile("/Library/Caches/stuck/file", "x");
        if (!f.lock(f.path("/Library/Caches/stuck/file")))
            QSKIP("file system without flags");
        const Reason result = f.run(PrivilegedOp::remove("@/Library/Caches/stuck"));
        QVERIFY(result);
        // A failure is no mount that stays.
        bool kept = false;
        // The same removal once more, now for the "kept" value, which run() does not ask for. The
        // item is still locked, so it has to fail again.
        QVERIFY(PrivilegedOperations::perform(PrivilegedOp::remove(f.path("/Library/Caches/stuck")), f.policy, &kept));
        QVERIFY(!kept);
        // The message names the file that could not be removed, not the folder the operation asked
        // for.
        QVERIFY2(result->contains(f.path("/Library/Caches/stuck/file")), qPrintable(*result));
        QVERIFY(exists(f.path("/Library/Caches/stuck/file")));
    }

    void removeIfEmpty_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<Reason>("expected");
        QTest::addColumn<bool>("gone");
        QTest::newRow("empty") << QStringList() << Reason() << true;
        // The Finder leaves .DS_Store behind in folders that look empty to the user, so on its own
        // it does not count as content and goes with the folder.
        QTest::newRow("finder file only") << QStringList{".DS_Store"} << Reason() << true;
        QTest::newRow("hidden file") << QStringList{".DS_Store", ".hidden"} << Reason("Ordner ist nicht leer") << false;
        QTest::newRow("folder") << QStringList{"sub/"} << Reason("Ordner ist nicht leer") << false;
    }
    void removeIfEmpty()
    {
        QFETCH(QStringList, entries);
        QFETCH(Reason, expected);
        QFETCH(bool, gone);
        FixtureOperations f;
        f.tree.mkdir("/Library/Caches/Vendor/dir");
        // A trailing slash in the row stands for a folder, any other entry for a file.
        for (const QString &e : entries)
            e.endsWith('/') ? (void)f.tree.mkdir("/Library/Caches/Vendor/dir/" + e) : (void)f.tree.writeFile("/Library/Caches/Vendor/dir/" + e, "x");
        const TreeSnapshot before = f.snapshot();
        QCOMPARE(f.run(PrivilegedOp::removeIfEmpty("@/Library/Caches/Vendor/dir")), expected);
        QCOMPARE(!exists(f.path("/Library/Caches/Vendor/dir")), gone);
        // In the "hidden file" row .DS_Store lies beside .hidden. The comparison requires it to be
        // there still, so it must not be deleted before it is clear that the folder can go.
        if (!gone)
            COMPARE_TREES(before, f.snapshot());
    }

    // Only an empty folder goes; a link (even to an empty folder) or a file
    // stays, and the client hears so.
    void removeIfEmptyOnlyRemovesFolders()
    {
        FixtureOperations f;
        // The folder would count as empty, as it holds only .DS_Store. If the link to it were
        // followed, the operation would succeed instead of refusing.
        f.tree.writeFile("/Library/Caches/real/.DS_Store", "x");
        f.tree.symlink(f.path("/Library/Caches/real"), "/Library/Caches/Vendor/link");
        f.tree.symlink(f.path("/Library/Caches/gone"), "/Library/Caches/Vendor/dangling");
        const TreeSnapshot before = f.snapshot();
        const Reason notEmpty("Ordner ist nicht leer");
        QCOMPARE(f.run(PrivilegedOp::removeIfEmpty("@/Library/Caches/Vendor/link")), notEmpty);
        QCOMPARE(f.run(PrivilegedOp::removeIfEmpty("@/Library/Caches/Vendor/dangling")), notEmpty);
        QCOMPARE(f.run(PrivilegedOp::removeIfEmpty("@/Library/Caches/file")), notEmpty);
        // A missing folder counts as done, the same as for remove.
        QCOMPARE(f.run(PrivilegedOp::removeIfEmpty("@/Library/Caches/Vendor/missing")), Reason());
        COMPARE_TREES(before, f.snapshot());
    }

    // Owner changes go through the whole tree, but never through a link and
    // never to another name of someone else's file: in folders the client
    // could rename in (each item judged on its descriptor) and in folders
    // only root can change (judged by name).
    void setOwner_data()
    {
        QTest::addColumn<uid_t>("folderOwner");
        QTest::newRow("client's folders") << kClientOperations;
        QTest::newRow("root's folders") << uid_t(0);
    }
    void setOwner()
    {
        QFETCH(uid_t, folderOwner);
        FixtureOperations f;
        const QString box = f.boxWithHardLinks();
        // Belongs to the stranger as well, but has only one name, so it is changed with the rest.
        // Only a foreign file with a further name is left out.
        f.tree.writeFile("/Library/Caches/box/single", "x");
        for (const QString &p : {box, box + "/sub"})
            own(p, folderOwner);
        for (const QString &p : {box + "/sub/file", box + "/out"})
            own(p, kClientOperations);
        own(box + "/single", kStranger, kStranger);

        QCOMPARE(f.run(PrivilegedOp::setOwner("@/Library/Caches/box", kClientOperations, kClientGroupOperations)), Reason());
        // "clients" has a second name outside the tree too, yet it is included: the file already
        // belongs to the client.
        for (const QString &p : {box, box + "/sub", box + "/sub/file", box + "/single", box + "/clients"}) {
            QCOMPARE(lstatOf(p).st_uid, kClientOperations);
            QCOMPARE(lstatOf(p).st_gid, kClientGroupOperations);
        }
        QCOMPARE(lstatOf(f.outside.path() + "/target.txt").st_uid, kStranger);  // the link's target
        QCOMPARE(lstatOf(box + "/strangers").st_uid, kStranger);                // another name of theirs
        // During the first call the link "out" already belonged to the client, so a change to it
        // would not have shown. Asking for root now makes it visible.
        QCOMPARE(f.run(PrivilegedOp::setOwner("@/Library/Caches/box", 0, 80)), Reason());
        QCOMPARE(lstatOf(box + "/sub/file").st_gid, gid_t(80));
        QCOMPARE(lstatOf(box + "/out").st_uid, kClientOperations);                        // the link itself
        QCOMPARE(lstatOf(box + "/strangers").st_uid, kStranger);

        // A link as the path itself is left alone; a missing path is an error.
        const TreeSnapshot before = f.snapshot();
        // Succeeds without doing anything, which is why the tree is compared as well as the
        // result.
        QCOMPARE(f.run(PrivilegedOp::setOwner("@/Users/anna/Library/Caches/away", 0, 0)), Reason());
        COMPARE_TREES(before, f.snapshot());
        QVERIFY(f.run(PrivilegedOp::setOwner("@/Library/Caches/none", 0, 0)));
    }

    // A folder of the client swapped for a link out of the tree, again and
    // again while the owner walk runs through it: whatever the timing, nothing
    // outside changes, and a walk that met the swap says so.
    void setOwnerRacingASwappedFolder()
    {
        FixtureOperations f;
        const QString race = f.path("/Library/Caches/race");
        const QString victim = f.outside.path() + "/victim";
        // The same names are made in "x" and in the folder outside, so a walk that slipped through
        // the link would find each item it expects and change it.
        for (const char *name : {"a", "b", "deeper/c", "deeper/d"}) {
            f.tree.writeFile(QStringLiteral("/Library/Caches/race/x/") + name, "x");
            QVERIFY(QDir().mkpath(QFileInfo(victim + "/" + name).path()));
            QFile file(victim + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        for (const QString &p : {race, race + "/x", race + "/x/deeper"})
            own(p, kClientOperations);
        for (const QString &p : {victim, victim + "/a", victim + "/b", victim + "/deeper", victim + "/deeper/c",
                                 victim + "/deeper/d"})
            own(p, kStranger, kStranger);
        QVERIFY(QFile::link(victim, race + "/xl"));
        const TreeSnapshot outsideBefore({f.outside.path()});

        // Swapping relative to an open folder saves the thread from resolving the whole path each
        // time, so swaps come faster and fall into the walk more often.
        const int raceFd = ::open(encOperations(race).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(raceFd >= 0);
        std::atomic<bool> stop{false};
        std::atomic<int> swaps{0};
        std::thread swapper([&] {
            while (!stop.load()) {
                // RENAME_EXCHANGE swaps the two names in one step. Both exist at all times, so the
                // walk meets a folder or a link at "x" but never a gap, which would be a different
                // error.
                if (::renameat2(raceFd, "x", raceFd, "xl", RENAME_EXCHANGE) == 0)
                    swaps.fetch_add(1);
            }
        });
        const QString changed = QStringLiteral("wurde während der Arbeit verändert");
        // Collected and checked after the loop: a QVERIFY inside it would return while the thread
        // is still running, and destroying a std::thread that has not been joined ends the
        // program.
        QStringList unexpected;
        // At least 200 rounds, and on beyond that until two swaps have happened, so a thread that
        // starts late cannot turn this into a test without any race.
        for (int round = 0; round < 200 || swaps.load() < 2; ++round) {
            const Reason result = f.run(PrivilegedOp::setOwner("@/Library/Caches/race", kClientOperations,
                                                               kClientGroupOperations));
            // Both a clean finish and the report of a change are fine, as the timing decides
            // between them. Any other sentence is kept for the failure message.
            if (result && !result->endsWith(changed))
                unexpected << *result;
        }
        stop.store(true);
        swapper.join();
        ::close(raceFd);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
        COMPARE_TREES(outsideBefore, TreeSnapshot({f.outside.path()}));
    }

    void unlock()
    {
        FixtureOperations f;
        const QString box = f.boxWithHardLinks();
        // Two of these must stay locked: the stranger's file, which has another name outside, and
        // the target of the link "out". The rest is the client's or plain content of the box and
        // has to be unlocked.
        const QStringList locked = {box + "/sub/file", box + "/sub", box + "/strangers", box + "/clients",
                                    f.outside.path() + "/target.txt"};
        for (const QString &p : locked) {
            if (!f.lock(p))
                QSKIP("file system without flags");
        }
        QCOMPARE(f.run(PrivilegedOp::unlock("@/Library/Caches/box")), Reason());
        QVERIFY(!isImmutable(box + "/sub"));
        QVERIFY(!isImmutable(box + "/sub/file"));
        QVERIFY(!isImmutable(box + "/clients"));
        QVERIFY(isImmutable(box + "/strangers"));
        QVERIFY(isImmutable(f.outside.path() + "/target.txt"));
        // Nothing locked: nothing to do.
        QCOMPARE(f.run(PrivilegedOp::unlock("@/Library/Caches/keep")), Reason());
    }

    // A failure of the file system is answered in a fixed German sentence
    // that names the item and the reason in a few words, never the system's
    // English text; the app can take it apart to show it in its own words.
    void failuresAreFixedSentences_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("remove") << "remove" << "„%1“ ließ sich nicht löschen: nicht erlaubt";
        // Copying to the other file system works, as reading a locked file is allowed. Only the
        // removal of the original fails, so the sentence is the same as for a plain remove.
        QTest::newRow("move across volumes") << "move" << "„%1“ ließ sich nicht löschen: nicht erlaubt";
        // 4242 is an error number without words of its own, so the sentence has to carry the
        // number instead.
        QTest::newRow("system error without a reason of its own")
            << "code" << "Der Besitzer von „%1“ ließ sich nicht ändern: Systemfehler 4242";
    }
    void failuresAreFixedSentences()
    {
        QFETCH(QString, operation);
        QFETCH(QString, sentence);
        FixtureOperations f;
        const QString box = f.path("/Library/Caches/gesperrt ä");
        const QString locked = box + "/Ordner/datei ö";
        f.tree.writeFile("/Library/Caches/gesperrt ä/Ordner/datei ö", "fest");
        Reason result;
        QString failedAt = locked;
        if (operation == "code") {
            // Builds the sentence directly, without an operation, as the file system cannot be
            // made to return this number on demand.
            result = HelperFailure::text(HelperFailure::Action::setOwner, box, 4242);
            failedAt = box;
        } else {
            if (!f.lock(locked))
                QSKIP("file system without flags");
            PrivilegedOp op = PrivilegedOp::remove(box);
            if (operation == "move") {
                QTemporaryDir dir;
                QVERIFY(dir.isValid());
                TmpfsMount homeVolume(dir.path() + "/Heim");
                QUORVEL_SKIP_WITHOUT(homeVolume);
                QVERIFY(QDir().mkpath(homeVolume.folder() + "/.Trash"));
                const HelperPolicy policy(kClientOperations, kClientGroupOperations, homeVolume.folder(), f.tree.root());
                result = PrivilegedOperations::perform(PrivilegedOp::move(box, homeVolume.folder() + "/.Trash/x"), policy);
            } else {
                result = f.run(op);
            }
            // Whichever way the operation failed, the locked original must still be in its place.
            QVERIFY(exists(locked));
        }
        QCOMPARE(result, Reason(sentence.arg(failedAt)));
        // The way back: the sentence is taken apart and, in the lines below, put together again
        // from its pattern, path and reason, which has to give the same text.
        const std::optional<HelperFailure::Parts> parts = HelperFailure::parse(*result);
        QVERIFY(parts);
        QCOMPARE(parts->path, failedAt);
        QString reason = QString::fromUtf8(parts->reason);
        // Only a reason with a number has a placeholder of its own. It is filled before the reason
        // goes into the pattern.
        if (!parts->number.isEmpty())
            reason = reason.arg(parts->number);
        // Both values go in with one call to arg(), so a percent sign with a digit inside the path
        // is not taken for a placeholder.
        QCOMPARE(QString::fromUtf8(parts->pattern).arg(parts->path, reason), *result);
        QVERIFY(!HelperFailure::parse(QStringLiteral("rm: Operation not permitted")));
    }

    // The walk opens folders one by one and stops at a link.
    void walkNeverFollowsLinks()
    {
        FixtureOperations f;
        FdWalk::Error error;
        FdWalk::Fd fd = FdWalk::openDirectory(f.path("/Users/anna/Library/Caches/link/CoreServices"), false, &error);
        QVERIFY(!fd.valid());
        // Opening a link without following it fails with either code, depending on whether a
        // folder is also asked for.
        QVERIFY(error.code == ELOOP || error.code == ENOTDIR);
        // The error names the component where the walk stopped, the link, and not the full path
        // that was asked for.
        QCOMPARE(error.path, f.path("/Users/anna/Library/Caches/link"));
        // With true, missing folders are created on the way. The walk has to stop at the link
        // before that, or "new" would appear in /System/Library.
        fd = FdWalk::openDirectory(f.path("/Users/anna/Library/Caches/link/new"), true, &error);
        QVERIFY(!fd.valid());
        QVERIFY(!exists(f.path("/System/Library/new")));

        // An open folder that moves away is judged where it is now.
        fd = FdWalk::openDirectory(f.path("/Library/Caches/keep"), false, &error);
        QVERIFY(fd.valid());
        QCOMPARE(FdWalk::pathOf(fd.get()), f.path("/Library/Caches/keep"));
        // The descriptor belongs to the folder and not to its name, so pathOf() has to give the
        // new place. A path remembered from the opening would still pass the policy, although
        // writes would now land in the system area.
        QVERIFY(QDir().rename(f.path("/Library/Caches/keep"), f.path("/System/keep")));
        QCOMPARE(FdWalk::pathOf(fd.get()), f.path("/System/keep"));
        QCOMPARE(f.policy.writeViolation(FdWalk::pathOf(fd.get()) + "/data"), Reason("Systembereich"));
    }

    // Removing through a held folder acts on what was looked at: a name that
    // became a link is removed as a link.
    void swappedItemIsNotFollowed()
    {
        FixtureOperations f;
        FdWalk::Error error;
        FdWalk::Fd parent = FdWalk::openDirectory(f.path("/Library/Caches"), false, &error);
        QVERIFY(parent.valid());
        // Swaps the folder for a link of the same name after the parent was opened, the moment
        // between looking and acting.
        QVERIFY(QDir(f.path("/Library/Caches/keep")).removeRecursively());
        QVERIFY(QFile::link(f.outside.path(), f.path("/Library/Caches/keep")));
        const TreeSnapshot outsideBefore({f.outside.path()});
        // An empty Reason is success, hence the negation: the link is removed and the folder it
        // points to stays.
        QVERIFY(!FdWalk::removeTree(parent.get(), "keep", f.path("/Library/Caches/keep")));
        QVERIFY(!exists(f.path("/Library/Caches/keep")));
        QVERIFY(!FdWalk::chownTree(parent.get(), "away", 0, 0, kClientOperations, {}));
        COMPARE_TREES(outsideBefore, TreeSnapshot({f.outside.path()}));
    }

    void systemJobs_data()
    {
        QTest::addColumn<PrivilegedOp>("op");
        QTest::addColumn<QStringList>("tools");
        // Runs in step with "arguments": the entry at an index there belongs to the tool at the
        // same index here.
        QTest::addColumn<QList<QStringList>>("arguments");
        QTest::addColumn<bool>("dataVolume");
        using P = PrivilegedOp;
        using L = QList<QStringList>;
        // The outer list has one entry, which is empty: one call without arguments, as opposed to
        // no call.
        QTest::newRow("purge") << P::purgeMemory() << QStringList{"/usr/sbin/purge"} << L{{}} << false;
        QTest::newRow("dns") << P::flushDNS() << QStringList{"/usr/bin/dscacheutil", "/usr/bin/killall"}
                             << L{{"-flushcache"}, {"-HUP", "mDNSResponder"}} << false;
        QTest::newRow("spotlight") << P::reindexSpotlight() << QStringList{"/usr/bin/mdutil"} << L{{"-E", "/"}} << false;
        QTest::newRow("verify root") << P::verifyStartupDisk() << QStringList{"/usr/sbin/diskutil"}
                                     << L{{"verifyVolume", "/"}} << false;
        // The same operation as in the row above. With the data volume present it is that volume
        // which gets checked, not "/".
        QTest::newRow("verify data") << P::verifyStartupDisk() << QStringList{"/usr/sbin/diskutil"}
                                     << L{{"verifyVolume", "/System/Volumes/Data"}} << true;
        QTest::newRow("bootout system") << P::bootout("system", "@/Library/LaunchDaemons/com.example.helper.plist")
                                        << QStringList{"/bin/launchctl"}
                                        << L{{"bootout", "system", "@/Library/LaunchDaemons/com.example.helper.plist"}} << false;
        // The domain "user" becomes "gui/" and the client's uid, here gui/65534, as the helper's
        // own uid would name the wrong session.
        QTest::newRow("bootout user") << P::bootout("user", "@/Users/anna/Library/LaunchAgents/com.example.a.plist")
                                      << QStringList{"/bin/launchctl"}
                                      << L{{"bootout", "gui/65534", "@/Users/anna/Library/LaunchAgents/com.example.a.plist"}}
                                      << false;
        QTest::newRow("forget") << P::forgetPackage("com.example.pkg") << QStringList{"/usr/sbin/pkgutil"}
                                << L{{"--forget", "com.example.pkg"}} << false;
    }
    void systemJobs()
    {
        QFETCH(PrivilegedOp, op);
        QFETCH(QStringList, tools);
        QFETCH(QList<QStringList>, arguments);
        QFETCH(bool, dataVolume);
        FixtureOperations f;
        if (dataVolume)
            f.tree.mkdir("/System/Volumes/Data");
        // The tools print something and still end with 0, so output alone must not be taken for a
        // failure.
        for (const QString &t : tools)
            f.tree.fakeToolScript(t, "echo some output\n");
        QCOMPARE(f.run(op), Reason());
        for (int i = 0; i < tools.size(); ++i) {
            QStringList expected = arguments.at(i);
            for (QString &a : expected)
                a.replace(QLatin1Char('@'), f.tree.root());
            // The list holds exactly one entry, so a second call of the same tool would fail the
            // test too.
            QCOMPARE(f.tree.calls(tools.at(i)), QList<QStringList>{expected});
        }
    }

    // tmutil deletes one snapshot by its date, handed over as an argument of
    // its own; a name that is not a snapshot's own form (a volume, which
    // tmutil reads as "all of them", blanks, a line break, a date with
    // something after it) runs nothing. The fake tool answers as tmutil does.
    void snapshotsGoOneByNameNeverAll_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("date"); // empty: refused
        // The date is what remains between "com.apple.TimeMachine." and ".local"; it is the only
        // part that tmutil gets.
        QTest::newRow("snapshot") << "com.apple.TimeMachine.2026-05-18-091500.local" << "2026-05-18-091500";
        QTest::newRow("the volume") << "/" << "";
        QTest::newRow("date alone") << "2026-05-18-091500" << "";
        QTest::newRow("blank after the name") << "com.apple.TimeMachine.2026-05-18-091500.local /" << "";
        QTest::newRow("blank inside") << "com.apple.TimeMachine.2026-05-18 091500.local" << "";
        QTest::newRow("umlaut") << "com.apple.TimeMachine.2026-05-18-091500.lökal" << "";
        QTest::newRow("line feed") << "com.apple.TimeMachine.2026-05-18-091500.local\n/" << "";
        QTest::newRow("other prefix") << "com.example.2026-05-18-091500.local" << "";
        QTest::newRow("empty") << "" << "";
    }
    void snapshotsGoOneByNameNeverAll()
    {
        QFETCH(QString, name);
        QFETCH(QString, date);
        FixtureOperations f;
        f.tree.fakeToolScript("/usr/bin/tmutil",
                              "[ \"$1\" = deletelocalsnapshots ] || exit 64\n"
                              "echo 'Deleting local snapshot(s) for disk /...'\n"
                              "echo \"Deleted local snapshot '$2'\"\n");
        // Read as the helper reads it: a control character never gets in.
        const std::optional<PrivilegedOp> op = PrivilegedOp::fromJson(
            QJsonObject{{QStringLiteral("deleteLocalSnapshots"), QJsonObject{{QStringLiteral("name"), name}}}});
        // A bad name can be stopped at two points: fromJson() may return nothing, or perform()
        // refuses the operation. Both are accepted, as long as tmutil is not called.
        if (date.isEmpty()) {
            if (op)
                QCOMPARE(f.run(*op), Reason("Kein einzelner lokaler Schnappschuss"));
            QCOMPARE(f.tree.calls("/usr/bin/tmutil"), QList<QStringList>());
            return;
        }
        QVERIFY(op);
        QCOMPARE(f.run(*op), Reason());
        // The extra parentheses keep the commas inside the braces from being read as separators
        // between the macro's arguments.
        QCOMPARE(f.tree.calls("/usr/bin/tmutil"), (QList<QStringList>{{"deletelocalsnapshots", date}}));
    }

    void toolFailures_data()
    {
        QTest::addColumn<PrivilegedOp>("op");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<Reason>("expected");
        using P = PrivilegedOp;
        // The text from standard error becomes the reason, with the blanks and line breaks around
        // it cut off: "  \n purge: boom \n" gives "purge: boom".
        QTest::newRow("error text") << P::purgeMemory() << "/usr/sbin/purge" << true << 1 << QByteArray("  \n purge: boom \n")
                                    << Reason("purge: boom");
        // Only blanks on standard error count as no text, so the sentence is made from the tool's
        // name and its exit status, 3.
        QTest::newRow("silent failure") << P::reindexSpotlight() << "/usr/bin/mdutil" << true << 3 << QByteArray(" \n\t")
                                        << Reason("mdutil fehlgeschlagen (3)");
        QTest::newRow("output is not the reason")
            << P::deleteLocalSnapshots("com.apple.TimeMachine.2026-05-18-091500.local") << "/usr/bin/tmutil" << true << 2
                                                  << QByteArray() << Reason("tmutil fehlgeschlagen (2)");
        // The exit status decides: with 0, text on standard error is not a failure.
        QTest::newRow("error text but success") << P::purgeMemory() << "/usr/sbin/purge" << true << 0
                                                << QByteArray("warning") << Reason();
        QTest::newRow("missing tool") << P::purgeMemory() << "/usr/sbin/purge" << false << 0 << QByteArray()
                                      << Reason("Die Datei „purge“ existiert nicht.");
        QTest::newRow("missing diskutil") << P::verifyStartupDisk() << "/usr/sbin/diskutil" << false << 0 << QByteArray()
                                          << Reason("Die Datei „diskutil“ existiert nicht.");
        // A job that cannot be booted out, for example because it is not loaded, is no error for
        // the client. A missing launchctl still is, as the next row shows, so the two must not be
        // treated alike.
        QTest::newRow("bootout failure is done") << P::bootout("system", "@/Library/LaunchAgents/com.example.a.plist")
                                                 << "/bin/launchctl" << true << 5 << QByteArray("not loaded") << Reason();
        QTest::newRow("bootout without tool") << P::bootout("system", "@/Library/LaunchAgents/com.example.a.plist")
                                              << "/bin/launchctl" << false << 0 << QByteArray()
                                              << Reason("Die Datei „launchctl“ existiert nicht.");
        QTest::newRow("forget failure is done") << P::forgetPackage("com.example.pkg") << "/usr/sbin/pkgutil" << true
                                                << 1 << QByteArray("No receipt") << Reason();
        QTest::newRow("forget without tool") << P::forgetPackage("com.example.pkg") << "/usr/sbin/pkgutil" << false
                                             << 0 << QByteArray() << Reason("Die Datei „pkgutil“ existiert nicht.");
    }
    void toolFailures()
    {
        QFETCH(PrivilegedOp, op);
        QFETCH(QString, tool);
        QFETCH(bool, present);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, err);
        QFETCH(Reason, expected);
        FixtureOperations f;
        // Prints on standard output in each row where the tool is present, so an expected reason
        // without this text shows that standard output is not used for it.
        if (present)
            f.tree.fakeTool(tool, "printed on standard output\n", exitCode, err);
        QCOMPARE(f.run(op), expected);
    }

    // dscacheutil first; killall only after it succeeded.
    void flushDNSStopsAtFirstFailure_data()
    {
        QTest::addColumn<int>("cacheTool"); // exit status; -1: missing
        QTest::addColumn<int>("killall");
        QTest::addColumn<Reason>("expected");
        QTest::addColumn<int>("killallCalls");
        QTest::newRow("cache tool fails") << 1 << 0 << Reason("cache busy") << 0;
        // Here the first tool succeeded, so killall runs once and its own failure is what gets
        // reported.
        QTest::newRow("killall fails") << 0 << 1 << Reason("killall fehlgeschlagen (1)") << 1;
        QTest::newRow("cache tool missing") << -1 << 0 << Reason("Die Datei „dscacheutil“ existiert nicht.") << 0;
    }
    void flushDNSStopsAtFirstFailure()
    {
        QFETCH(int, cacheTool);
        QFETCH(int, killall);
        QFETCH(Reason, expected);
        QFETCH(int, killallCalls);
        FixtureOperations f;
        if (cacheTool >= 0)
            f.tree.fakeTool("/usr/bin/dscacheutil", {}, cacheTool, cacheTool ? "cache busy\n" : "");
        // Put in place in all rows, so a count of 0 means that it was not started and not that it
        // was missing.
        f.tree.fakeTool("/usr/bin/killall", {}, killall);
        QCOMPARE(f.run(PrivilegedOp::flushDNS()), expected);
        QCOMPARE(f.tree.calls("/usr/bin/killall").size(), killallCalls);
    }

    void toolKilledBySignal()
    {
        FixtureOperations f;
        // $$ is the shell's own process id: the script ends itself by SIGTERM instead of with an
        // exit status.
        f.tree.fakeToolScript("/usr/sbin/purge", "kill -TERM $$\n");
        // 15 is the number of SIGTERM. It takes the place in the sentence where the exit status
        // stands otherwise.
        QCOMPARE(f.run(PrivilegedOp::purgeMemory()), Reason("purge fehlgeschlagen (15)"));
    }
};

} // namespace

// Starts a QCoreApplication without a GUI, so no display is needed. The .moc file below has to be
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOperations)
#include "tst_operations.moc"
