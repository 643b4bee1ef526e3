/*
 * Sets up mounts inside temporary folders and checks how the code that judges, measures and
 * removes trees treats them. MountCase makes one kind of mount per row and tells its target, its
 * mount point and a file that shows through it; the verdicts of VolumeBounds, the walks of
 * TreeWalk and the removal of FdWalk are held against these. OldKernel then limits how a bind
 * mount can be detected, and the same questions are asked again. Tests whose mount cannot be made
 * are skipped, while the reading of the mount table and the wording of the messages are checked on
 * fixed input.
 */
#include "FdWalk.h"
#include "MountCases.h"
#include "OldKernel.h"
#include "TreeWalk.h"
#include "VolumeBounds.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <QScopeGuard>

#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes the missing parent folders too. False when the file cannot be opened or takes fewer bytes
// than given.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// FdWalk::removeTree of `path`, from its folder, the path shown as it is.
FdWalk::Error removeTree(const QString &path)
{
    // The parent is opened and the last component handed over by name, so the path must not end in
    // a slash: fileName() would be empty then.
    const FdWalk::Fd folder(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A parent that cannot be opened comes back in the same error type as a failed removal, so
    // callers have one result to read.
    if (!folder.valid())
        return FdWalk::Error{errno, path, {}};
    return FdWalk::removeTree(folder.get(), QFileInfo(path).fileName(), path);
}

} // namespace

// In the tests with a mount, the temporary folder is declared before the mount. Destruction runs
// the other way round, so the mount object goes while its folder still exists; keep that order.
class TestVolumeBounds : public QObject
{
    Q_OBJECT

private slots:
    // Every case of the table: the target itself is judged, and so is the
    // mount inside it; the mount table names the mount for the shell routes.
    void judgesEveryMount_data() { MountCase::addRows(); }
    // Asks the same question in three ways, by path, by name within an open folder and by open
    // descriptor, and compares the answers with what MountCase set up.
    void judgesEveryMount()
    {
        QFETCH(int, mountCase);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Blank and umlaut are deliberate: the kernel's mount table writes a blank as an escape,
        // so a path like this also tests the decoding.
        const QString base = dir.path() + QStringLiteral("/Mac mit Ümlaut");
        MountCase m(mountCase, base + QStringLiteral("/Caches/com.spotify.client"), base);
        QUORVEL_SKIP_WITHOUT(m);

        const VolumeBounds::Verdict top = VolumeBounds::judgeTopPath(m.target());
        QCOMPARE(VolumeBounds::mayEnter(top), !m.onTarget());
        // A bind mount can have the same device number as its surroundings, so it has to be
        // recognised as the root of a mount.
        if (m.kind() == MountCase::bindOnTarget)
            QCOMPARE(top, VolumeBounds::Verdict::mountRoot);
        if (!m.onTarget()) {
            const QByteArray target = QFile::encodeName(m.target());
            const int fd = ::open(target.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            struct stat folder, inner;
            QVERIFY(::fstat(fd, &folder) == 0);
            const QByteArray name = QFile::encodeName(QFileInfo(m.mountPoint()).fileName());
            // Looking up the name crosses the mount: inner describes the root of what is mounted
            // there and not the folder hidden beneath it.
            QVERIFY(::fstatat(fd, name.constData(), &inner, AT_SYMLINK_NOFOLLOW) == 0);
            const VolumeBounds::Verdict child = VolumeBounds::judgeAt(fd, name.constData(), inner, folder.st_dev);
            // O_PATH gives a descriptor for the item itself without opening it for reading, enough
            // to ask what it is.
            const int itemFd = ::openat(fd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            const VolumeBounds::Verdict opened = VolumeBounds::judgeOpen(itemFd, inner, folder.st_dev);
            ::close(itemFd);
            ::close(fd);
            // Comparing device numbers finds the other kinds of mount but not a bind, which
            // therefore has a verdict of its own.
            QCOMPARE(child, m.isBind() ? VolumeBounds::Verdict::mountRoot : VolumeBounds::Verdict::otherDevice);
            QCOMPARE(opened, child);
            // A plain folder beside it is inside.
            QVERIFY(QDir().mkpath(m.target() + QStringLiteral("/Data")));
            QCOMPARE(VolumeBounds::judgeTopPath(m.target() + QStringLiteral("/Data")), VolumeBounds::Verdict::inside);
        }
        QCOMPARE(VolumeBounds::mountsAtOrBelow(m.target()), QStringList{m.mountPoint()});
        // The name is the beginning of com.spotify.client but another folder; a plain comparison
        // of strings would wrongly find the mount.
        QVERIFY(VolumeBounds::mountsAtOrBelow(base + QStringLiteral("/Caches/com.spotify")).isEmpty());
    }

    // The measuring walk that stays on its file system, against the table:
    // nothing a mount inside shows is visited, the mount itself is marked,
    // and a root that is a mount of its own is not walked at all, whether
    // one walker takes it, several, or its open descriptor.
    void treeWalkStaysOnItsFileSystem_data() { MountCase::addRows(); }
    void treeWalkStaysOnItsFileSystem()
    {
        QFETCH(int, mountCase);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString base = dir.path() + QStringLiteral("/Mac mit Ümlaut");
        const QString target = base + QStringLiteral("/Caches/com.spotify.client");
        MountCase m(mountCase, target, base);
        QUORVEL_SKIP_WITHOUT(m);
        // With the mount on the target itself, the file would end up inside the mount, so it is
        // made for the other cases only.
        if (!m.onTarget()) {
            QVERIFY(QDir().mkpath(target + QStringLiteral("/Data/tief")));
            QFile own(target + QStringLiteral("/Data/tief/eigen.bin"));
            QVERIFY(own.open(QIODevice::WriteOnly));
        }
        TreeWalk::Options options;
        options.sameDevice = true;
        for (const QString way : {"one", "parallel", "descriptor"}) {
            // The parallel walk may call the visitor from several threads, and the two lists are
            // shared between them.
            QMutex lock;
            QStringList seen, marked;
            const TreeWalk::Visitor visit = [&](const TreeWalk::Entry &e) {
                QMutexLocker l(&lock);
                seen << e.path();
                if (e.otherVolume)
                    marked << e.path();
                return TreeWalk::Step::enter;
            };
            TreeWalk::Result result;
            if (way == "one") {
                result = TreeWalk::walk(target, visit, options);
            } else if (way == "parallel") {
                result = TreeWalk::walkParallel({QFile::encodeName(target)}, visit, 3, options);
            } else {
                // Opening a mount point gives the root of the mounted file system, so here the
                // walk has to notice the mount from the descriptor. The descriptor stays with the
                // caller, who closes it.
                const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                QVERIFY(fd >= 0);
                result = TreeWalk::walkAt(fd, target, visit, options);
                ::close(fd);
            }
            const QByteArray where = way.toUtf8();
            QVERIFY2(!seen.contains(m.shownFile()), where.constData());
            // The added slash leaves out the mount point itself, which is visited and marked; what
            // lies below it must not appear.
            for (const QString &path : std::as_const(seen))
                QVERIFY2(!path.startsWith(m.mountPoint() + QLatin1Char('/')), qPrintable(way + ": " + path));
            // A root that is a mount gives no entries at all, so the result has to say why:
            // another volume, and not opened.
            if (m.onTarget()) {
                QVERIFY2(seen.isEmpty(), qPrintable(seen.join(", ")));
                QVERIFY2(result.rootOtherVolume, where.constData());
                QVERIFY2(!result.rootOpened, where.constData());
            } else {
                QCOMPARE(marked, QStringList{m.mountPoint()});
                QVERIFY(seen.contains(target + QStringLiteral("/Data/tief/eigen.bin")));
                QVERIFY(!result.rootOtherVolume);
            }
        }
        // Without the option the walk goes where it is led (the scans that only look).
        QStringList all;
        // Also the counter-check for the loop above: the shown file can be reached, so its absence
        // there comes from the option.
        TreeWalk::walk(target, [&](const TreeWalk::Entry &e) {
            all << e.path();
            return TreeWalk::Step::enter;
        });
        QVERIFY(all.contains(m.shownFile()));
    }

    // The folders of the path are resolved: a home reached through a link
    // still finds the mount; the last component is not followed.
    void mountsThroughALinkedHome()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString base = dir.path() + QStringLiteral("/echt");
        MountCase m(MountCase::tmpfsInside, base + QStringLiteral("/Library/Caches/x"), base);
        QUORVEL_SKIP_WITHOUT(m);
        // The mount table holds resolved paths, here below echt. A query through the link home
        // finds nothing unless its folders are resolved first.
        QVERIFY(QFile::link(base, dir.path() + QStringLiteral("/home")));
        QCOMPARE(VolumeBounds::mountsAtOrBelow(dir.path() + QStringLiteral("/home/Library/Caches/x")),
                 QStringList{m.mountPoint()});
        // This link is the last component and stays a link: what is mounted at the place it points
        // to is not mounted at or below the link.
        QVERIFY(QFile::link(base + QStringLiteral("/Library/Caches/x"), dir.path() + QStringLiteral("/verweis")));
        QVERIFY(VolumeBounds::mountsAtOrBelow(dir.path() + QStringLiteral("/verweis")).isEmpty());
    }

    // The table's escapes, a neighbour whose name only starts the same, and a
    // target that is the mount itself.
    void readsTheTable_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");
        // The results come in the order of the table. The neighbour Cachesß starts with the same
        // letters and is missing here on purpose.
        QTest::newRow("blank and umlaut") << QStringLiteral("/Users/anna/Library/Caches") << QStringList{
            QStringLiteral("/Users/anna/Library/Caches/Steuer 2025"), QStringLiteral("/Users/anna/Library/Caches/Fotos\nneu")};
        QTest::newRow("neighbour") << QStringLiteral("/Users/anna/Library/Cache") << QStringList{};
        QTest::newRow("itself") << QStringLiteral("/Users/anna/Library/Caches/Steuer 2025")
                                << QStringList{QStringLiteral("/Users/anna/Library/Caches/Steuer 2025")};
        // The root contains everything, so its row expects all four mounts of the table, itself
        // included.
        QTest::newRow("root") << QStringLiteral("/") << QStringList{QStringLiteral("/"),
            QStringLiteral("/Users/anna/Library/Caches/Steuer 2025"), QStringLiteral("/Users/anna/Library/Caches/Fotos\nneu"),
            QStringLiteral("/Users/anna/Library/Cachesß")};
    }
    void readsTheTable()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        // The mount point is the fifth field; the fourth is the folder inside the file system that
        // a bind shows. An escape is a backslash and exactly three octal digits: \0402025 is a
        // blank followed by 2025, and \012neu is a line break followed by neu. Umlauts stand as
        // plain UTF-8 bytes.
        const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                 "40 22 8:1 /home/anna/Dokumente /Users/anna/Library/Caches/Steuer\\0402025 rw shared:1 - ext4 /dev/sda1 rw\n"
                                 "41 22 0:50 / /Users/anna/Library/Caches/Fotos\\012neu rw - tmpfs tmpfs rw\n"
                                 "42 22 0:51 / /Users/anna/Library/Caches\xc3\x9f rw - tmpfs tmpfs rw\n";
        QCOMPARE(VolumeBounds::mountsAtOrBelow(path, table), expected);
    }

    // A kernel that cannot give the mount-root bit: each way that still
    // tells a bind mount answers alone, and where none does, the item is
    // kept. A bind mount inside the target and one on the target itself stay
    // for the judgement, the measuring walk and FdWalk::removeTree, and the
    // removal names what it kept by its verdict.
    void oldKernelsKeepBindMounts_data()
    {
        // Adds the column for the kernel, so each row has to give the way first and the mount case
        // second.
        OldKernel::addColumn();
        QTest::addColumn<int>("mountCase");
        for (const OldKernel::Way way : OldKernel::all) {
            QTest::newRow(qPrintable(QStringLiteral("%1, bind inside").arg(OldKernel::name(way))))
                << int(way) << int(MountCase::bindInside);
            QTest::newRow(qPrintable(QStringLiteral("%1, bind on target").arg(OldKernel::name(way))))
                << int(way) << int(MountCase::bindOnTarget);
        }
    }
    void oldKernelsKeepBindMounts()
    {
        QFETCH(int, kernel);
        QFETCH(int, mountCase);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString base = dir.path() + QStringLiteral("/Mac mit Ümlaut");
        const QString target = base + QStringLiteral("/Documents/Wichtig");
        MountCase m(mountCase, target, base);
        QUORVEL_SKIP_WITHOUT(m);
        const QString own = target + QStringLiteral("/Data/tief/eigen ä.bin");
        if (!m.onTarget())
            QVERIFY(writeFile(own, "eigen"));

        // Asked before the object below takes effect. A reason that is not empty means this way
        // cannot be tried here, and the row is skipped with it.
        if (const QString why = OldKernel::missing(kernel, target); !why.isEmpty())
            QSKIP(qPrintable(why));
        // Stays in force to the end of the function, so the judgement, the walk and the removal
        // below run under the same limits. The mount was made before.
        const OldKernel k(kernel);
        // What a plain folder gets: inside when a mount can still be told from a folder, otherwise
        // cannotTell, since it might be one.
        const VolumeBounds::Verdict folder = k.answers() ? VolumeBounds::Verdict::inside : VolumeBounds::Verdict::cannotTell;
        QCOMPARE(VolumeBounds::judgeTopPath(target), m.onTarget() ? k.boundVerdict() : folder);
        if (!m.onTarget()) {
            QCOMPARE(VolumeBounds::judgeTopPath(m.mountPoint()), k.boundVerdict());
            QCOMPARE(VolumeBounds::judgeTopPath(target + QStringLiteral("/Data")), folder);
            // Without its folder at hand: asked of its "..".
            const FdWalk::Fd item(::open(QFile::encodeName(m.mountPoint()).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            QVERIFY(item.valid());
            struct stat st;
            QVERIFY(::fstat(item.get(), &st) == 0);
            // The item's own device number is passed as that of its folder. The numbers then
            // agree, and the answer has to come from the question about the mount root.
            QCOMPARE(VolumeBounds::judgeOpen(item.get(), st, st.st_dev), k.boundVerdict());

            // The measuring walk marks the mount and does not enter it.
            TreeWalk::Options options;
            options.sameDevice = true;
            QStringList seen, marked;
            TreeWalk::walk(target, [&](const TreeWalk::Entry &e) {
                seen << e.path();
                if (e.otherVolume)
                    marked << e.path();
                return TreeWalk::Step::enter;
            }, options);
            QVERIFY(!seen.contains(m.shownFile()));
            // Where nothing can tell, the walk has just one duty here: the shown file stays
            // unseen. The marks are compared when there are answers.
            if (k.answers()) {
                QCOMPARE(marked, QStringList{m.mountPoint()});
                QVERIFY(seen.contains(own));
            }
        }

        const FdWalk::Error e = removeTree(target);
        QVERIFY(m.untouched());
        QVERIFY(e.otherVolume);
        // The removal stops at the target itself when that is the mount or cannot be judged. The
        // message then names the target, and the own file is still there in the cases in which it
        // was written.
        if (m.onTarget() || !k.answers()) {
            QCOMPARE(e.message, VolumeBounds::keptText(m.onTarget() ? k.boundVerdict() : folder, target, S_IFDIR));
            QCOMPARE(QFileInfo::exists(own), !m.onTarget());
        } else {
            // Otherwise the removal goes on around the mount: the message names the mount point,
            // and the own file and its folder Data are gone.
            QCOMPARE(e.message, VolumeBounds::keptText(VolumeBounds::Verdict::mountRoot, m.mountPoint(), S_IFDIR));
            // The comparison before it uses the same function on both sides, so this one pins the
            // actual wording.
            QCOMPARE(e.message, QStringLiteral("„%1“ ist ein eingehängter Ordner und bleibt unberührt.").arg(m.mountPoint()));
            QVERIFY(!QFileInfo::exists(own));
            QVERIFY(!QFileInfo::exists(target + QStringLiteral("/Data")));
        }
    }

    // A single file bound inside the target, on today's kernel and on the old
    // ones: it stays, named as the file it is.
    void boundFileIsKeptAsAFile_data()
    {
        QTest::addColumn<int>("kernel");
        // A value of -1 stands for no OldKernel object at all; the other rows carry one of its
        // ways.
        QTest::newRow("this kernel") << -1;
        for (const OldKernel::Way way : OldKernel::all)
            QTest::newRow(OldKernel::name(way)) << int(way);
    }
    void boundFileIsKeptAsAFile()
    {
        QFETCH(int, kernel);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString base = dir.path() + QStringLiteral("/Mac mit Ümlaut");
        const QString source = base + QStringLiteral("/Dokumente/Steuer 2025.pdf");
        const QString target = base + QStringLiteral("/Caches/com.beispiel");
        const QString bound = target + QStringLiteral("/Beleg ä.pdf");
        QVERIFY(writeFile(source, "%PDF Belege"));
        QVERIFY(writeFile(bound, "platz"));
        QVERIFY(writeFile(target + QStringLiteral("/eigen.bin"), "eigen"));
        // A file can be bound only onto a path that exists, hence the placeholder written above.
        // Binding needs privileges, and without them the row is skipped with the system's reason.
        if (::mount(QFile::encodeName(source).constData(), QFile::encodeName(bound).constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP(qPrintable(QStringLiteral("binding a file is refused here (%1); it needs root")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        // Declared after dir, so it runs before the temporary folder is deleted; a path that is
        // still a mount point cannot be removed. MNT_DETACH also works while the file is in use.
        const auto unbind = qScopeGuard([&] { ::umount2(QFile::encodeName(bound).constData(), MNT_DETACH); });

        // A pointer, because the row for this kernel needs it to stay empty. A null k counts as a
        // kernel that answers.
        std::unique_ptr<OldKernel> k;
        if (kernel >= 0) {
            if (const QString why = OldKernel::missing(kernel, target); !why.isEmpty())
                QSKIP(qPrintable(why));
            k = std::make_unique<OldKernel>(kernel);
        }
        const bool answers = !k || k->answers();
        QCOMPARE(VolumeBounds::judgeTopPath(bound),
                 answers ? VolumeBounds::Verdict::mountRoot : VolumeBounds::Verdict::cannotTell);

        const FdWalk::Error e = removeTree(target);
        QVERIFY(e.otherVolume);
        // Read at its original place: had the removal gone through the bound name, the damage
        // would show here.
        QFile kept(source);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("%PDF Belege"));
        // With an answer, the rest of the target is removed and the message names the file.
        // Without one, the removal stops at the target, and the message speaks of that folder.
        if (answers) {
            QCOMPARE(e.message, QStringLiteral("„%1“ ist eine eingehängte Datei und bleibt unberührt.").arg(bound));
            QVERIFY(!QFileInfo::exists(target + QStringLiteral("/eigen.bin")));
        } else {
            QCOMPARE(e.message, VolumeBounds::keptText(VolumeBounds::Verdict::cannotTell, target, S_IFDIR));
        }
    }

    // Where a bind mount of the same volume is kept, the sentence says what
    // the mount is; a removal is never told "another volume" for it.
    void keptTexts_data()
    {
        // Verdict and file type travel as plain integers and are cast back in the test. The type
        // decides between the words for folder and file.
        QTest::addColumn<int>("verdict");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("other device") << int(VolumeBounds::Verdict::otherDevice) << int(S_IFDIR)
                                      << QStringLiteral("„~/A b“ liegt auf einem anderen Volume und bleibt unberührt.");
        QTest::newRow("bound folder") << int(VolumeBounds::Verdict::mountRoot) << int(S_IFDIR)
                                      << QStringLiteral("„~/A b“ ist ein eingehängter Ordner und bleibt unberührt.");
        QTest::newRow("bound file") << int(VolumeBounds::Verdict::mountRoot) << int(S_IFREG)
                                    << QStringLiteral("„~/A b“ ist eine eingehängte Datei und bleibt unberührt.");
        QTest::newRow("cannot tell") << int(VolumeBounds::Verdict::cannotTell) << int(S_IFREG)
                                     << QStringLiteral("„~/A b“ bleibt unberührt: Ob dort etwas eingehängt ist, "
                                                       "lässt sich hier nicht feststellen.");
    }
    void keptTexts()
    {
        QFETCH(int, verdict);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QCOMPARE(VolumeBounds::keptText(VolumeBounds::Verdict(verdict), QStringLiteral("~/A b"), mode_t(kind)), text);
    }

    void texts()
    {
        // The mount lies below the path that is kept, so the sentence names both; for equal paths
        // it shrinks to one name.
        QCOMPARE(VolumeBounds::keptForMountText(QStringLiteral("~/A"), QStringLiteral("~/A/b")),
                 QStringLiteral("„~/A“ enthält einen eingehängten Ordner („~/A/b“) und bleibt unberührt."));
        QCOMPARE(VolumeBounds::keptForMountText(QStringLiteral("~/A"), QStringLiteral("~/A")),
                 QStringLiteral("„~/A“ ist ein eingehängter Ordner und bleibt unberührt."));
        // The optional third argument gives the file type; left out, as above, the text speaks of
        // a folder.
        QCOMPARE(VolumeBounds::keptForMountText(QStringLiteral("~/A"), QStringLiteral("~/A"), S_IFREG),
                 QStringLiteral("„~/A“ ist eine eingehängte Datei und bleibt unberührt."));
    }
};

QTEST_GUILESS_MAIN(TestVolumeBounds)
#include "tst_volumebounds.moc"
