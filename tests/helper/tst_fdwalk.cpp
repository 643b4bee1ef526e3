// The descriptor walks under load: trees deeper than a thread stack allows
// for recursion, a volume that must keep room, and paths far beyond any real
// one. Run in-process; the real helper gets the hostile versions in
// tst_hostilefiles.

#include "FdWalk.h"
#include "HelperPolicy.h"
#include "MacTree.h"
#include "OtherUser.h"
#include "PathResolver.h"
#include "PrivilegedOperations.h"
#include "PrivilegedWire.h"
#include "helper/HelperResult.h"
#include "VolumeBounds.h"
#include "helper/TreeSnapshot.h"
#include "support/MountCases.h"
#include "support/OldKernel.h"
#include "support/TmpfsMount.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {


namespace {

constexpr uid_t kClient = 65534;
constexpr gid_t kClientGroup = 65534;

QByteArray enc(const QString &p) { return QFile::encodeName(p); }

#define COMPARE_TREES(before, after) QVERIFY2((before) == (after), qPrintable((before).diff(after)))

// Runs `work` on a thread with the stack a secondary thread gets on macOS.
void onSmallStack(const std::function<void()> &work)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t thread;
    auto run = [](void *w) -> void * {
        (*static_cast<const std::function<void()> *>(w))();
        return nullptr;
    };
    QCOMPARE(pthread_create(&thread, &attr, run, const_cast<std::function<void()> *>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// A chain of `levels` folders "d", each holding a 64 KiB file, below `top`.
void makeDeepTree(const QString &top, int levels)
{
    const QByteArray block(64 * 1024, 'q');
    QString folder = top;
    QDir().mkpath(top);
    for (int i = 0; i < levels; ++i) {
        QFile f(folder + QStringLiteral("/data"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(block);
        f.close();
        folder += QStringLiteral("/d");
        QVERIFY(QDir().mkdir(folder));
    }
}

struct Fixture
{
    MacTree tree{QStringLiteral("anna")};
    HelperPolicy policy{kClient, kClientGroup, tree.home(), tree.root()};

    Fixture() { ::chmod(enc(QFileInfo(tree.root()).path()).constData(), 0755); }
    QString path(const QString &mac) const { return tree.path(mac); }
    Reason run(const PrivilegedOp &op) const { return PrivilegedOperations::perform(op, policy); }
};

// Sets or clears the immutable flag; false where the file system has none.
bool immutableFlag(const QString &path, bool on)
{
    const int fd = ::open(enc(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

quint64 freeBytes(const QString &path)
{
    struct statvfs v;
    return ::statvfs(enc(path).constData(), &v) == 0 ? quint64(v.f_bavail) * v.f_frsize : 0;
}

bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

QString longPath(int components) { return QStringLiteral("/a").repeated(components); }

void writeFile(const QString &path, const QByteArray &content = "daten")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(content);
}

// Every item below `root`, by its path from there, sorted.
QStringList itemsBelow(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(root.size() + 1);
    out.sort();
    return out;
}

} // namespace

class TestFdWalk : public QObject
{
    Q_OBJECT

private slots:
    // 300 levels of 64 KiB files on a 512 KiB stack: every walk uses the same
    // stack at any depth.
    void deepTreesOnASmallStack_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("copy") << "copy";
        QTest::newRow("set owner") << "setOwner";
        QTest::newRow("unlock") << "unlock";
        QTest::newRow("remove") << "remove";
    }
    void deepTreesOnASmallStack()
    {
        QFETCH(QString, operation);
        // A copy reads its source as the client: the tree must be passable for it.
        if (operation == "copy")
            QUORVEL_SKIP_UNLESS_OTHERS_REACH_FIXTURES();
        Fixture f;
        const QString top = f.path("/Library/Caches/deep");
        makeDeepTree(top, 300);
        QVERIFY(::chown(enc(top).constData(), kClient, kClientGroup) == 0);
        const QString deepest = top + QStringLiteral("/d").repeated(299) + QStringLiteral("/data");
        QVERIFY(QFileInfo::exists(deepest));

        PrivilegedOp op = PrivilegedOp::remove(top);
        if (operation == "copy")
            op = PrivilegedOp::copy(top, f.path("/Library/Vendor/deep"));
        else if (operation == "setOwner")
            op = PrivilegedOp::setOwner(top, kClient, kClientGroup);
        else if (operation == "unlock")
            op = PrivilegedOp::unlock(top);
        Reason result = QStringLiteral("<not run>");
        onSmallStack([&] { result = f.run(op); });
        QCOMPARE(result, Reason());

        struct stat st {};
        if (operation == "copy") {
            COMPARE_TREES(TreeSnapshot::relative(top), TreeSnapshot::relative(f.path("/Library/Vendor/deep")));
        } else if (operation == "setOwner") {
            QCOMPARE(::lstat(enc(deepest).constData(), &st), 0);
            QCOMPARE(st.st_uid, kClient);
        } else if (operation == "remove") {
            QVERIFY(!QFileInfo::exists(top));
        }
    }

    // A volume mounted inside the target is neither entered nor removed: its
    // file stays, so do the mount point and the folders above it; all else of
    // the target goes, and the error names the kept folder.
    void removeTreeStaysOnItsVolume_data()
    {
        QTest::addColumn<QStringList>("files");  // on the target's volume
        QTest::addColumn<QStringList>("mounts"); // folders a tmpfs is mounted on
        QTest::addColumn<QStringList>("stays");  // what is left of the target
        QTest::newRow("mount right inside")
            << QStringList{"Notiz ä.txt", "Unter Ordner/tief/b.bin", "Zweiter/c"}
            << QStringList{"Fremdes Volume"}
            << QStringList{"Fremdes Volume", "Fremdes Volume/auf dem Volume.txt"};
        QTest::newRow("mount deep inside")
            << QStringList{"Ebene 1/daneben.txt", "Ebene 1/Ebene ö 2/neben dem Volume", "Anderer Zweig/x/y"}
            << QStringList{"Ebene 1/Ebene ö 2/Fremdes Volume"}
            << QStringList{"Ebene 1", "Ebene 1/Ebene ö 2", "Ebene 1/Ebene ö 2/Fremdes Volume",
                           "Ebene 1/Ebene ö 2/Fremdes Volume/auf dem Volume.txt"};
        QTest::newRow("two mounts")
            << QStringList{"A/a.txt", "B/b.txt", "C/c.txt"}
            << QStringList{"A/Volume eins", "B/Volume zwei"}
            << QStringList{"A", "A/Volume eins", "A/Volume eins/auf dem Volume.txt", "B", "B/Volume zwei",
                           "B/Volume zwei/auf dem Volume.txt"};
    }
    void removeTreeStaysOnItsVolume()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, mounts);
        QFETCH(QStringList, stays);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.path() + QStringLiteral("/Caches Ördner mit Leerzeichen");
        for (const QString &file : std::as_const(files))
            writeFile(target + QLatin1Char('/') + file);
        std::vector<std::unique_ptr<TmpfsMount>> volumes;
        for (const QString &m : std::as_const(mounts)) {
            volumes.push_back(std::make_unique<TmpfsMount>(target + QLatin1Char('/') + m));
            QUORVEL_SKIP_WITHOUT(*volumes.back());
            writeFile(target + QLatin1Char('/') + m + QStringLiteral("/auf dem Volume.txt"), "fremd");
        }

        FdWalk::Error error;
        const FdWalk::Fd parent = FdWalk::openDirectory(dir.path(), false, &error);
        QVERIFY(parent.valid());
        const QString display = QStringLiteral("/Users/anna/Library/Caches/Caches Ördner mit Leerzeichen");
        error = FdWalk::removeTree(parent.get(), QStringLiteral("Caches Ördner mit Leerzeichen"), display);

        QCOMPARE(itemsBelow(target), stays);
        QFile kept(target + QLatin1Char('/') + mounts.first() + QStringLiteral("/auf dem Volume.txt"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("fremd"));
        QVERIFY(error);
        QVERIFY(error.otherVolume);
        QCOMPARE(error.code, EXDEV);
        // The first one the walk met is named.
        const QString named = error.path.mid(display.size() + 1);
        QVERIFY2(mounts.contains(named), qPrintable(error.path));
        QCOMPARE(error.text(), QStringLiteral("„%1/%2“ liegt auf einem anderen Volume und bleibt unberührt.")
                                   .arg(display, named));
    }

    // A folder of the same volume bound inside the target shows the same
    // device, yet is a mount of its own: it stays as well, and so does what
    // it shows.
    void removeTreeKeepsABindMount()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString elsewhere = dir.path() + QStringLiteral("/Anderswo ö");
        writeFile(elsewhere + QStringLiteral("/bleibt.txt"));
        const QString target = dir.path() + QStringLiteral("/Ziel ä");
        writeFile(target + QStringLiteral("/eigen.txt"));
        const QString bound = target + QStringLiteral("/Gebunden");
        QVERIFY(QDir().mkpath(bound));
        if (::mount(enc(elsewhere).constData(), enc(bound).constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP(qPrintable(QStringLiteral("binding a folder is refused here (%1); it needs root")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        const auto unbind = qScopeGuard([&] { ::umount2(enc(bound).constData(), MNT_DETACH); });

        FdWalk::Error error;
        const FdWalk::Fd parent = FdWalk::openDirectory(dir.path(), false, &error);
        QVERIFY(parent.valid());
        error = FdWalk::removeTree(parent.get(), QStringLiteral("Ziel ä"), target);
        QVERIFY(error.otherVolume);
        QCOMPARE(error.path, bound);
        QCOMPARE(itemsBelow(target), QStringList({"Gebunden", "Gebunden/bleibt.txt"}));
        QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/bleibt.txt")));
    }

    // The walks that prepare a removal (owner, lock) leave another volume
    // inside their target as it is.
    void walksStayOnTheirVolume()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.path() + QStringLiteral("/Ziel ü");
        writeFile(target + QStringLiteral("/eigen.txt"));
        TmpfsMount volume(target + QStringLiteral("/Ebene/Fremdes Volume"));
        QUORVEL_SKIP_WITHOUT(volume);
        const QString foreign = volume.folder() + QStringLiteral("/auf dem Volume.txt");
        writeFile(foreign);
        QVERIFY(::chown(enc(foreign).constData(), 0, 0) == 0);

        FdWalk::Error error;
        const FdWalk::Fd parent = FdWalk::openDirectory(dir.path(), false, &error);
        QVERIFY(parent.valid());
        QVERIFY(!FdWalk::chownTree(parent.get(), QStringLiteral("Ziel ü"), kClient, kClientGroup, 0, target));
        struct stat st {};
        QCOMPARE(::lstat(enc(target + QStringLiteral("/eigen.txt")).constData(), &st), 0);
        QCOMPARE(st.st_uid, kClient);
        QCOMPARE(::lstat(enc(foreign).constData(), &st), 0);
        QCOMPARE(st.st_uid, uid_t(0));
        QCOMPARE(::lstat(enc(volume.folder()).constData(), &st), 0);
        QCOMPARE(st.st_uid, uid_t(0));
    }

    // The helper's own operations against the table of mounts. A mount on
    // the target itself stays whole and the answer says so; one inside it is
    // neither entered nor changed: a removal takes all else and names it, a
    // move (here onto another volume) leaves the whole target where it is and
    // names the mount, giving the tree to its owner or unlocking it changes
    // all else and is done.
    // The same on kernels without the mount-root bit, for the bind mounts,
    // by each way the judgement still has to tell them.
    void operationsKeepEveryMount_data()
    {
        QTest::addColumn<int>("mountCase");
        QTest::addColumn<int>("kernel");
        const struct { const char *name; int kind; } cases[] = {{"tmpfs inside", MountCase::tmpfsInside},
                                                                {"bind inside", MountCase::bindInside},
                                                                {"tmpfs on target", MountCase::tmpfsOnTarget},
                                                                {"bind on target", MountCase::bindOnTarget}};
        for (const auto &c : cases)
            QTest::newRow(c.name) << c.kind << -1;
        const struct { const char *name; int kind; } binds[] = {{"bind inside", MountCase::bindInside},
                                                                {"bind on target", MountCase::bindOnTarget}};
        for (const OldKernel::Way way : OldKernel::all) {
            if (way == OldKernel::nothing)
                continue;
            for (const auto &bind : binds)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(OldKernel::name(way), bind.name)))
                    << bind.kind << int(way);
        }
    }
    void operationsKeepEveryMount()
    {
        QFETCH(int, mountCase);
        QFETCH(int, kernel);
        std::unique_ptr<OldKernel> old;
        if (kernel >= 0) {
            if (const QString why = OldKernel::missing(kernel, QDir::tempPath()); !why.isEmpty())
                QSKIP(qPrintable(why));
            old = std::make_unique<OldKernel>(kernel);
        }
        for (const QString operation : {"remove", "setOwner", "unlock", "move"}) {
            Fixture f;
            const QString top = f.path("/Library/Caches/com.beispiel.Größe Cache");
            MountCase m(mountCase, top, f.path("/Library/Caches"));
            QUORVEL_SKIP_WITHOUT(m);
            if (!m.onTarget()) {
                writeFile(top + QStringLiteral("/eigen ä.txt"));
                writeFile(top + QStringLiteral("/Ordner/noch eine"));
            }
            // The move goes to a Trash on a volume of its own: a copy, then the removal.
            TmpfsMount homeVolume(f.path("/Users/anna Heim"));
            QUORVEL_SKIP_WITHOUT(homeVolume);
            QVERIFY(QDir().mkpath(homeVolume.folder() + QStringLiteral("/.Trash")));
            const HelperPolicy policy(kClient, kClientGroup, homeVolume.folder(), f.tree.root());
            // Where the volume has flags, its file is locked: unlocking the target leaves it so.
            const bool locked = operation == "unlock" && immutableFlag(m.shownFile(), true);
            const auto unlock = qScopeGuard([&] { immutableFlag(m.shownFile(), false); });

            PrivilegedOp op = PrivilegedOp::remove(top);
            if (operation == "setOwner")
                op = PrivilegedOp::setOwner(top, kClient, kClientGroup);
            else if (operation == "unlock")
                op = PrivilegedOp::unlock(top);
            else if (operation == "move")
                op = PrivilegedOp::move(top, homeVolume.folder() + QStringLiteral("/.Trash/Größe Cache"));
            const Reason result = PrivilegedOperations::perform(op, policy);

            const QByteArray where = (operation + QStringLiteral(" on ") + m.mountPoint()).toUtf8();
            QVERIFY2(m.untouched(), where.constData());
            struct stat st {};
            QCOMPARE(::lstat(enc(m.shownFile()).constData(), &st), 0);
            QVERIFY2(st.st_uid == 0, where.constData());
            QCOMPARE(::lstat(enc(m.mountPoint()).constData(), &st), 0);
            QVERIFY2(st.st_uid == 0, where.constData());
            if (locked)
                QVERIFY2(immutableFlag(m.shownFile(), true), where.constData());
            Reason expected;
            if (m.onTarget())
                expected = VolumeBounds::keptText(m.isBind() ? VolumeBounds::Verdict::mountRoot
                                                             : VolumeBounds::Verdict::otherDevice,
                                                  top, S_IFDIR);
            else if (operation == "remove")
                expected = m.keptText(m.mountPoint());
            else if (operation == "move")
                expected = VolumeBounds::keptForMountText(top, m.mountPoint());
            QVERIFY2(result == expected, qPrintable(operation + QStringLiteral(": ") + result.value_or("done")));
            if (!m.onTarget() && operation == "move") {
                QVERIFY(QFileInfo::exists(top + QStringLiteral("/Ordner/noch eine")));
                QCOMPARE(QDir(homeVolume.folder() + QStringLiteral("/.Trash"))
                             .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                         QStringList());
            }
            if (!m.onTarget() && operation == "remove") {
                // Only the mount point and what it shows are left.
                const QString point = QFileInfo(m.mountPoint()).fileName();
                for (const QString &left : itemsBelow(top))
                    QVERIFY2(left == point || left.startsWith(point + QLatin1Char('/')), qPrintable(left));
            }
            if (!m.onTarget() && operation == "setOwner") {
                QCOMPARE(::lstat(enc(top + QStringLiteral("/Ordner/noch eine")).constData(), &st), 0);
                QCOMPARE(st.st_uid, kClient);
            }
            if (m.onTarget() && operation == "move")
                QVERIFY(!QFileInfo::exists(homeVolume.folder() + QStringLiteral("/.Trash/Größe Cache")));
        }
    }

    // A single file of the user's bound over a name: on the target itself or
    // inside it, giving the tree to its owner leaves that file's owner as it
    // is, and a removal keeps it.
    void boundFileKeepsItsOwner_data()
    {
        QTest::addColumn<bool>("onTarget");
        QTest::newRow("bound on the target") << true;
        QTest::newRow("bound inside") << false;
    }
    void boundFileKeepsItsOwner()
    {
        QFETCH(bool, onTarget);
        Fixture f;
        const QString source = f.path("/Users/anna/Documents/Steuer 2025.pdf");
        writeFile(source, "%PDF Belege");
        const QString folder = f.path("/Library/Caches/com.beispiel.Datei");
        writeFile(folder + QStringLiteral("/eigen.txt"));
        const QString bound = onTarget ? folder + QStringLiteral("/eigen.txt") : folder + QStringLiteral("/Ordner/Beleg.pdf");
        writeFile(bound, "platz");
        if (::mount(enc(source).constData(), enc(bound).constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP(qPrintable(QStringLiteral("binding a file is refused here (%1); it needs root")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        const auto unbind = qScopeGuard([&] { ::umount2(enc(bound).constData(), MNT_DETACH); });
        const QString target = onTarget ? bound : folder;

        const Reason owner = f.run(PrivilegedOp::setOwner(target, kClient, kClientGroup));
        struct stat st {};
        QCOMPARE(::lstat(enc(source).constData(), &st), 0);
        QCOMPARE(st.st_uid, uid_t(0));
        if (!onTarget) {
            QCOMPARE(::lstat(enc(folder + QStringLiteral("/eigen.txt")).constData(), &st), 0);
            QCOMPARE(st.st_uid, kClient);
        }
        const Reason removal = f.run(PrivilegedOp::remove(target));
        QVERIFY(QFileInfo::exists(source));
        QVERIFY(QFileInfo::exists(bound));
        if (onTarget) {
            const QString kept = QStringLiteral("„%1“ ist eine eingehängte Datei und bleibt unberührt.").arg(target);
            QCOMPARE(owner, Reason(kept));
            QCOMPARE(removal, Reason(kept));
        } else {
            QCOMPARE(owner, Reason());
            QCOMPARE(removal, Reason(QStringLiteral("„%1“ ist eine eingehängte Datei und bleibt unberührt.").arg(bound)));
        }
    }

    // An empty mount on the target is no empty folder to take away: it stays,
    // and the answer says why rather than passing on the system's "busy".
    void removeIfEmptyKeepsAMount()
    {
        Fixture f;
        const QString top = f.path("/Library/Caches/com.beispiel.leer");
        TmpfsMount volume(top);
        QUORVEL_SKIP_WITHOUT(volume);
        const Reason result = f.run(PrivilegedOp::removeIfEmpty(top));
        QCOMPARE(result, Reason(VolumeBounds::keptText(VolumeBounds::Verdict::otherDevice, top, S_IFDIR)));
        QVERIFY(volume.device() != 0);
    }

    // Deeper than any Mac path can reach: refused before anything is made.
    void tooDeepIsRefused()
    {
        QUORVEL_SKIP_UNLESS_OTHERS_REACH_FIXTURES();
        Fixture f;
        const QString top = f.path("/Library/Caches/deep");
        makeDeepTree(top, FdWalk::maxDepth + 1);
        QVERIFY(::chown(enc(top).constData(), kClient, kClientGroup) == 0);
        const TreeSnapshot before({f.tree.root()});
        Reason result;
        onSmallStack([&] { result = f.run(PrivilegedOp::copy(top, f.path("/Library/Vendor/deep"))); });
        QVERIFY(result);
        QVERIFY2(result->endsWith(QStringLiteral(": zu tief verschachtelte Ordner")), qPrintable(*result));
        COMPARE_TREES(before, TreeSnapshot({f.tree.root()}));
    }

    // The target volume keeps its margin: a file that would eat into it is
    // refused and the copy takes back what it made; a sparse file costs only
    // its data.
    void copyKeepsTheVolumeMargin()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath("src");
        const QString dst = dir.filePath("dst");
        QVERIFY(QDir().mkpath(src + "/box") && QDir().mkpath(dst));
        constexpr qint64 big = qint64(1) << 30;
        constexpr quint64 window = quint64(256) << 20;
        if (freeBytes(dir.path()) < quint64(big) + 2 * window)
            QSKIP("needs about 1.5 GiB free");
        const int fd = ::open(enc(src + "/box/big").constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        const int allocated = ::posix_fallocate(fd, 0, big);
        ::close(fd);
        if (allocated != 0)
            QSKIP("no preallocation on this file system");
        QFile sparse(src + "/sparse");
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        sparse.write("data");
        QVERIFY(sparse.resize(qint64(2) << 30));
        sparse.close();

        FdWalk::Error error;
        const FdWalk::Fd from = FdWalk::openDirectory(src, false, &error);
        const FdWalk::Fd to = FdWalk::openDirectory(dst, false, &error);
        QVERIFY(from.valid() && to.valid());
        FdWalk::CopyOptions options;
        options.keepFreeBytes = freeBytes(dst) - window;

        const FdWalk::Error refused = FdWalk::copyTree(from.get(), "box", to.get(), "box", src + "/box", options);
        QCOMPARE(refused.text(), QStringLiteral("Zu wenig freier Speicher auf dem Ziellaufwerk"));
        QVERIFY(QDir(dst).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden));

        QVERIFY(!FdWalk::copyTree(from.get(), "sparse", to.get(), "sparse", src + "/sparse", options));
        QCOMPARE(QFileInfo(dst + "/sparse").size(), qint64(2) << 30);
    }

    // A copy that is cut off (killed) while it fills its hidden place leaves
    // nothing at the target's name, and what it left is the filling user's
    // to remove, although root copied root's folders of mode 0700 and 0555.
    void cutOffCopyIsTheFillingUsersToRemove()
    {
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ::chmod(enc(dir.path()).constData(), 0755);
        const QString src = dir.filePath("Quelle");
        const QString trash = dir.filePath("Papierkorb Ä");
        const QString app = src + "/Groß.app";
        for (int folder = 0; folder < 60; ++folder) {
            const QString sub = app + QStringLiteral("/Contents/Teil %1").arg(folder);
            QVERIFY(QDir().mkpath(sub));
            for (int file = 0; file < 100; ++file)
                QVERIFY(QFile(sub + QStringLiteral("/Datei %1").arg(file)).open(QIODevice::WriteOnly));
            ::chmod(enc(sub).constData(), folder % 2 ? 0700 : 0555);
        }
        QVERIFY(QDir().mkpath(trash));
        QCOMPARE(::chown(enc(trash).constData(), kClient, kClientGroup), 0);
        QCOMPARE(::chmod(enc(trash).constData(), 0700), 0);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([&] { ::close(watch); });
        QVERIFY(::inotify_add_watch(watch, enc(trash).constData(), IN_CREATE) >= 0);

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            FdWalk::Error error;
            const FdWalk::Fd from = FdWalk::openDirectory(src, false, &error);
            const FdWalk::Fd to = FdWalk::openDirectory(trash, false, &error);
            FdWalk::CopyOptions options;
            options.fillingOwner = std::pair(kClient, kClientGroup);
            FdWalk::copyWhole(from.get(), "Groß.app", to.get(), "Groß.app", app, options);
            ::_exit(0);
        }
        // Stopped as the copy makes its first item, then let go in small
        // steps until it has finished a folder or two, and killed there.
        char events[4096];
        QVERIFY(::read(watch, events, sizeof events) > 0);
        int status = 0;
        const auto halfWay = [&] {
            const QStringList made = QDir(trash).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
            return !made.isEmpty()
                && QDir(trash + "/" + made.first() + "/Contents").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > 2;
        };
        for (bool stopped = true; stopped && !halfWay();) {
            ::kill(child, SIGSTOP);
            stopped = ::waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status);
            if (stopped && !halfWay()) {
                ::kill(child, SIGCONT);
                ::usleep(200);
            }
        }
        ::kill(child, SIGKILL);
        ::kill(child, SIGCONT);
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status), "the copy ended before it could be cut off");

        const QStringList left = QDir(trash).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left.size(), 1);
        QVERIFY2(FdWalk::isUnfinishedCopy(enc(left.first())), qPrintable(left.first()));
        QVERIFY(left.first().startsWith(".Groß.app."));
        QProcess remove;
        remove.start("setpriv", OtherUser::asNobody("rm", {"-rf", "--", trash + "/" + left.first()}));
        QVERIFY(remove.waitForFinished(120000));
        QVERIFY2(remove.exitCode() == 0, remove.readAllStandardError().constData());
        QCOMPARE(QDir(trash).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // What cut-off copies left goes, and only that: a copy still at work
    // (its top held locked) stays, so do names that merely look alike; a
    // link is taken as a link, and a mount met inside a leftover stays.
    void clearingTakesOnlyDeadCopies()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString trash = dir.filePath("Papierkorb");
        const QString outside = dir.filePath("außen");
        writeFile(outside + "/bleibt.txt");
        writeFile(trash + "/.Groß.app.quorvel-kopie-ab12cd/Contents/Teil/Datei");
        writeFile(trash + "/.Datei.txt.quorvel-kopie-000000");
        QVERIFY(QFile::link(outside, trash + "/.Verweis.quorvel-kopie-zz99zz"));
        const QStringList lookAlike{".Groß.app.quorvel-kopie-AB12CD", ".Groß.app.quorvel-kopie-ab12c",
                                    "Groß.app.quorvel-kopie-ab12cd", ".quorvel-kopie-ab12cd", "Groß.app"};
        for (const QString &name : lookAlike)
            writeFile(trash + "/" + name + "/eigen");
        writeFile(trash + "/.Läuft.app.quorvel-kopie-qwerty/Contents/Datei");
        const FdWalk::Fd live(::open(enc(trash + "/.Läuft.app.quorvel-kopie-qwerty").constData(),
                                     O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        QVERIFY(live.valid() && ::flock(live.get(), LOCK_EX) == 0);
        for (const QString &name : lookAlike + QStringList{".Läuft.app.quorvel-kopie-qwerty"})
            QVERIFY2(!FdWalk::isUnfinishedCopy(enc(name)) || name.startsWith(".Läuft"), qPrintable(name));

        FdWalk::Error error;
        const FdWalk::Fd folder = FdWalk::openDirectory(trash, false, &error);
        QVERIFY(folder.valid());
        QCOMPARE(FdWalk::clearUnfinishedCopies(folder.get(), trash), QStringList());

        QStringList kept = lookAlike + QStringList{".Läuft.app.quorvel-kopie-qwerty"};
        kept.sort();
        QCOMPARE(QDir(trash).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                 kept);
        QVERIFY(QFileInfo::exists(outside + "/bleibt.txt"));

        // A mount inside a leftover stays with the folders above it.
        const QString leftover = trash + "/.Fremd.app.quorvel-kopie-m0unt1";
        MountCase m(MountCase::bindInside, leftover, dir.path());
        QUORVEL_SKIP_WITHOUT(m);
        QCOMPARE(FdWalk::clearUnfinishedCopies(folder.get(), trash), QStringList{leftover});
        QVERIFY(m.untouched());
    }

    void resolveExisting_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing rest") << "a/b/c/d" << "a/b/c/d";
        QTest::newRow("relative link") << "la/b/x" << "a/b/x";
        QTest::newRow("absolute link") << "labs/b" << "a/b";
        QTest::newRow("link with ..") << "up/b/x" << "a/b/x";
        QTest::newRow("dangling link kept") << "dangling/x" << "dangling/x";
        QTest::newRow("file in the middle") << "a/f/x" << "a/f/x";
        QTest::newRow("link loop kept") << "loop1/x" << "loop1/x";
        QTest::newRow("link to a link") << "lla/b" << "a/b";
    }
    void resolveExisting()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString root = QDir(dir.path()).canonicalPath();
        QVERIFY(QDir().mkpath(root + "/a/b"));
        QFile file(root + "/a/f");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::link("a", root + "/la"));
        QVERIFY(QFile::link(root + "/a", root + "/labs"));
        QVERIFY(QFile::link("a/b/..", root + "/up"));
        QVERIFY(QFile::link("a/none", root + "/dangling"));
        QVERIFY(QFile::link("loop2", root + "/loop1"));
        QVERIFY(QFile::link("loop1", root + "/loop2"));
        QVERIFY(QFile::link("la", root + "/lla"));
        QCOMPARE(PathResolver::resolveExisting(root + QLatin1Char('/') + path), root + QLatin1Char('/') + expected);
        QCOMPARE(PathResolver::resolveExisting(QStringLiteral("/")), QStringLiteral("/"));
    }

    void pathLimits_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("within");
        QTest::newRow("most components") << longPath(PathResolver::maxComponents) << true;
        QTest::newRow("one component too many") << longPath(PathResolver::maxComponents + 1) << false;
        QTest::newRow("doubled slashes do not count") << QStringLiteral("//a").repeated(PathResolver::maxComponents)
                                                      << true;
        QTest::newRow("PATH_MAX bytes") << QLatin1Char('/') + QString(PATH_MAX - 1, QLatin1Char('x')) << false;
        QTest::newRow("short in UTF-16, long in UTF-8") << QLatin1Char('/') + QString(PATH_MAX / 2, QChar(0xE4))
                                                        << false;
    }
    void pathLimits()
    {
        QFETCH(QString, path);
        QFETCH(bool, within);
        QCOMPARE(PathResolver::withinLimits(path), within);
    }

    // Paths of 16,000 and 50,000 components (which once cost 500 MB and
    // 4.7 GB) are refused at once: the peak memory grows by less than 16 MiB.
    void longPathsStayCheap()
    {
        if (!resetPeak())
            QSKIP("peak memory cannot be reset here");
        Fixture f;
        const qint64 before = statusKiB(QStringLiteral("self"), "VmHWM");
        for (int components : {16000, 50000}) {
            const QString path = f.tree.home() + QStringLiteral("/Library/Caches") + longPath(components);
            QCOMPARE(f.policy.writeViolation(path), Reason("Ungültiger Pfad"));
            QCOMPARE(HelperPolicy::resolvedPath(path), QString());
            QCOMPARE(f.run(PrivilegedOp::makeDirectory(path)), Reason("Pfad zu lang"));
            QCOMPARE(f.run(PrivilegedOp::copy(path, f.path("/Library/Caches/x"))), Reason("Pfad zu lang"));
        }
        // Within the limits, a long missing tail is resolved in one pass.
        const QString allowed = f.path("/Library/Caches") + longPath(PathResolver::maxComponents - 40);
        QCOMPARE(HelperPolicy::resolvedPath(allowed), allowed);
        QVERIFY2(statusKiB(QStringLiteral("self"), "VmHWM") - before < 16 * 1024, qPrintable(QString::number(statusKiB(QStringLiteral("self"), "VmHWM") - before)));
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestFdWalk)
#include "tst_fdwalk.moc"
