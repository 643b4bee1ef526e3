/*
 * Tests the scan for folders that a project can generate again, the re-check when one of them is
 * removed, and the clean-up tool that joins both. A test starts with a fresh ToolFixture, whose
 * tree stands in for the home folder; build() fills the project root "web" from short text
 * entries, and the finds from DevProjects::scan go into DevProjects::remove. Between these two
 * calls the removal tests change the tree, and AtStep can do so in the middle of the removal. The
 * tool tests answer a held folder chooser first and then the question, and compare steps, summary,
 * log, saved bytes and what is left on disk.
 */
#include "DevProjects.h"
#include "DiskSize.h"
#include "FdWalk.h"
#include "FileStep.h"
#include "Paths.h"
#include "SuccessGlow.h"
#include "ToolFixture.h"
#include "VolumeBounds.h"
#include "support/MountCases.h"
#include "support/TmpfsMount.h"

#include <QtTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs `action` once, at the first file step: a change that races the
// removal right after the question.
struct AtStep
{
    // Static because the observer is handed over as a plain function pointer and carries no state
    // of its own; the closure has to lie where observe() can reach it.
    static inline std::function<void()> action;
    static void observe(const char *, const QString &)
    {
        if (!action)
            return;
        // Taken out and cleared before it runs, so a file step reached from within the action
        // finds nothing to run again. The explicit reset is needed as a moved-from std::function
        // need not be empty, and swapAtTheStep() reads the empty state as proof that the step was
        // reached.
        auto run = std::move(action);
        action = {};
        run();
    }
    static void arm(std::function<void()> a)
    {
        // The action is in place before the observer, so the first step seen already finds it. It
        // may hold references to the test's locals, which is fine as long as it runs while the
        // test function does.
        action = std::move(a);
        FileStep::setObserver(&observe);
    }
    static void disarm()
    {
        FileStep::setObserver(nullptr);
        action = {};
    }
};

// Space the entry takes on disk, not its length: st_blocks counts units of 512 bytes, so 16 blocks
// give 16 * 512 = 8192. lstat measures a link itself instead of its target. A path that cannot be
// read gives -1, which upsets the sums it goes into.
qint64 blocks(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

using A = DevProcess::Answer;

// The project folder scan, its re-check right before removal, and the
// project clean-up tool end to end with a held folder chooser.
class TestDevProjects : public QObject
{
    Q_OBJECT

    std::unique_ptr<ToolFixture> fx;
    // Worked out at each call, since every test gets a new fixture with its own tree. The name
    // "web" matters: the DerivedData rows and the title expected in tool() build on it.
    QString root() const { return fx->tree.userPath(QStringLiteral("web")); }

    // "path" is a file of 8 KiB below the root ("~/…": below the home);
    // "path -> target" a link; "path = workspace" an Xcode info.plist.
    void build(const QStringList &entries)
    {
        // Used for both sides of a link entry, so link targets are full paths too: "lib ->
        // ~/other" links web/lib to the folder "other" in the home. Without "~/" a path counts
        // from the root.
        auto at = [this](QString p) {
            return p.startsWith(QLatin1String("~/")) ? fx->tree.userPath(p.mid(2)) : root() + u'/' + p;
        };
        // Made first, so the root exists even if the entries lie elsewhere in the home.
        QDir().mkpath(root());
        for (const QString &e : entries) {
            // The separators are looked for before the trailing slash, and a plain file is what
            // remains. A name that itself holds " -> " or " = " can therefore not be built as a
            // file.
            if (e.contains(QLatin1String(" -> "))) {
                const QString link = at(e.section(QStringLiteral(" -> "), 0, 0));
                QDir().mkpath(QFileInfo(link).path());
                // QFile::link takes the target first and the new name second. It fails if that
                // name is taken, so an entry must not name a link where an earlier one has already
                // put something.
                QVERIFY(QFile::link(at(e.section(QStringLiteral(" -> "), 1)), link));
            } else if (e.contains(QLatin1String(" = "))) {
                const QString plist = at(e.section(QStringLiteral(" = "), 0, 0));
                QDir().mkpath(QFileInfo(plist).path());
                // WriteOnly empties a file that is already there. removal() relies on this when it
                // calls build() a second time to put another WorkspacePath into the same
                // info.plist.
                QFile f(plist);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(xmlPlist({{QStringLiteral("WorkspacePath"), e.section(QStringLiteral(" = "), 1)}}));
            } else if (e.endsWith(u'/')) {
                // A trailing slash makes a folder with nothing in it, as the row for an empty
                // node_modules and the later mount point in tool() need.
                QDir().mkpath(at(e));
            } else {
                const QString file = at(e);
                QDir().mkpath(QFileInfo(file).path());
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(QByteArray(8192, 'x'));
            }
        }
    }
    // Paths of the finds relative to the root, sorted because the scan orders them by size. The
    // sort goes by character code, so expected lists must have dots first, then capitals, then
    // small letters: ".next", "Pods", "dist".
    QStringList found()
    {
        QStringList names;
        for (const DevProjects::Fund &f : DevProjects::scan(root()))
            names << f.shortened(root());
        names.sort();
        return names;
    }

private slots:
    // Runs before each data row as well as each plain test, so no row sees the tree of the one
    // before.
    void init() { fx = std::make_unique<ToolFixture>(); }
    void cleanup()
    {
        // Runs after a failed test too. An action that never fired is dropped here, before the
        // fixture goes and before the next row could set it off.
        AtStep::disarm();
        fx.reset();
    }

    void scan_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("node_modules beside package.json") << QStringList{"package.json", "node_modules/a/x"}
                                                          << QStringList{"node_modules"};
        // The outer node_modules has no package.json beside it and is thus an ordinary folder to
        // walk through; the inner one has its marker and is the find.
        QTest::newRow("without marker walked into")
            << QStringList{"node_modules/pkg/package.json", "node_modules/pkg/node_modules/y"}
            << QStringList{"node_modules/pkg/node_modules"};
        QTest::newRow("build needs build.gradle, .gradle does not")
            << QStringList{"settings.gradle", "build/x", ".gradle/y"} << QStringList{".gradle"};
        QTest::newRow("__pycache__ anywhere") << QStringList{"a/b/__pycache__/m.pyc"} << QStringList{"a/b/__pycache__"};
        // Levels count from the root: a/b/c/node_modules is the fourth, a/b/c/d/node_modules the
        // fifth. Both have their marker, so depth alone decides.
        QTest::newRow("four levels, not five")
            << QStringList{"a/b/c/package.json", "a/b/c/node_modules/x", "a/b/c/d/package.json", "a/b/c/d/node_modules/x"}
            << QStringList{"a/b/c/node_modules"};
        // Hidden names stop the walk, not the match: .cache is not entered although a complete
        // project lies in it, while .gradle and .next are finds in other rows.
        QTest::newRow("hidden folders are not walked") << QStringList{".cache/package.json", ".cache/node_modules/x"}
                                                       << QStringList{};
        // The inner dist has its own package.json and would match if the walk went on. Listing it
        // as well would offer the same bytes twice.
        QTest::newRow("found folders are not walked")
            << QStringList{"package.json", "node_modules/p/package.json", "node_modules/p/dist/x"}
            << QStringList{"node_modules"};
        QTest::newRow("every kind with its marker")
            << QStringList{"Cargo.toml", "target/x", "Podfile", "Pods/y", "composer.json", "vendor/z", "pyproject.toml",
                           ".pytest_cache/a", ".mypy_cache/b", "package.json", ".next/c", "dist/d", "out/e"}
            << QStringList{".mypy_cache", ".next", ".pytest_cache", "Pods", "dist", "out", "target", "vendor"};
        QTest::newRow("empty folder is no find") << QStringList{"package.json", "node_modules/"} << QStringList{};
        QTest::newRow("link named node_modules") << QStringList{"package.json", "~/elsewhere/x", "node_modules -> ~/elsewhere"}
                                                 << QStringList{};
        QTest::newRow("link out of the root is not followed")
            << QStringList{"~/other/package.json", "~/other/node_modules/x", "lib -> ~/other"} << QStringList{};
        // Four folders against the project "web". web-abc has no info.plist and goes by its name;
        // the plist of web-own names a path inside the project. web-app-xyz also begins with
        // "web-", but its plist names another project, and webapp-xyz has no hyphen after "web". A
        // find outside the root is shown by its folder name alone.
        QTest::newRow("build data of this project only")
            << QStringList{"package.json",
                           "~/Library/Developer/Xcode/DerivedData/web-abc/Build/x",
                           "~/Library/Developer/Xcode/DerivedData/web-own/Build/x",
                           "~/Library/Developer/Xcode/DerivedData/web-own/info.plist = /Users/tester/web/web.xcodeproj",
                           "~/Library/Developer/Xcode/DerivedData/web-app-xyz/Build/x",
                           "~/Library/Developer/Xcode/DerivedData/web-app-xyz/info.plist = /Users/tester/web-app/web-app.xcodeproj",
                           "~/Library/Developer/Xcode/DerivedData/webapp-xyz/Build/x"}
            << QStringList{"web-abc", "web-own"};
    }
    void scan()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, expected);
        build(entries);
        QCOMPARE(found(), expected);
    }

    void largestFirstWithKinds()
    {
        // node_modules holds two files of 8 KiB and the other two finds one each, which puts it
        // first. dist and a/__pycache__ hold the same amount, and the last check expects
        // __pycache__ at the end, so the order of equal finds counts here too.
        build({"package.json", "node_modules/a", "node_modules/b", "dist/c", "a/__pycache__/d"});
        const QList<DevProjects::Fund> finds = DevProjects::scan(root());
        QCOMPARE(finds.size(), 3);
        QCOMPARE(finds.first().shortened(root()), QStringLiteral("node_modules"));
        QCOMPARE(finds.first().kind, QStringLiteral("npm install"));
        QCOMPARE(finds.first().bytes, DiskSize::of(root() + QStringLiteral("/node_modules")));
        QCOMPARE(finds.last().kind, QStringLiteral("wird beim nächsten Lauf neu erzeugt"));
    }

    void isSafe_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("safe");
        // Built without a package.json, and still true: isSafe() judges the place and the name,
        // while the marker is checked in remove(), as removal() shows.
        QTest::newRow("inside") << "web/a/node_modules" << true;
        QTest::newRow("the root's own name") << "web" << false;
        // "web-app" begins with the letters of "web", so comparing the paths as plain text without
        // a separator would let it through.
        QTest::newRow("beside the root") << "web-app/node_modules" << false;
        QTest::newRow("no kind's name") << "web/src" << false;
        // As text the path lies below the root, but lib is a link to ~/other; the resolved path is
        // what has to be inside.
        QTest::newRow("through a link out") << "web/lib/node_modules" << false;
        QTest::newRow("a link itself") << "web/node_modules" << false;
    }
    void isSafe()
    {
        QFETCH(QString, folder);
        QFETCH(bool, safe);
        build({"a/node_modules/x", "~/web-app/node_modules/x", "~/other/node_modules/x", "lib -> ~/other",
               "node_modules -> ~/other/node_modules"});
        QCOMPARE(DevProjects::isSafe(fx->tree.userPath(folder), root()), safe);
    }

    // A root reached through a linked folder keeps its finds: the resolved root counts.
    void rootThroughLink()
    {
        build({"package.json", "node_modules/x"});
        // The link lies in the home and points to that same home, so alias/web and web are one
        // folder under two paths.
        QVERIFY(QFile::link(fx->tree.home(), fx->tree.userPath(QStringLiteral("alias"))));
        const QString alias = fx->tree.userPath(QStringLiteral("alias/web"));
        const QList<DevProjects::Fund> finds = DevProjects::scan(alias);
        QCOMPARE(finds.size(), 1);
        QCOMPARE(finds.first().shortened(alias), QStringLiteral("node_modules"));
        // remove() returns the reason for a refusal, so an empty optional means that the folder
        // was removed.
        QVERIFY(!DevProjects::remove(finds.first(), alias));
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/node_modules")));
    }

    void reasonAgainst_data()
    {
        QTest::addColumn<QString>("folder"); // "~/…" below the home, else under the system root
        QTest::addColumn<QString>("reason");
        QTest::newRow("home") << "~/" << "Der Benutzerordner selbst ist kein Projekt.";
        QTest::newRow("Documents") << "~/Documents"
                                   << "„Documents“ ist einer deiner Standardordner – wähle das Projekt selbst.";
        QTest::newRow("Library") << "~/Library" << "„Library“ ist einer deiner Standardordner – wähle das Projekt selbst.";
        QTest::newRow("a project in Documents") << "~/Documents/web" << "";
        // The names of the standard folders are compared with their case, so "documents" passes as
        // an ordinary folder.
        QTest::newRow("other case") << "~/documents" << "";
        QTest::newRow("System") << "/System/Library/x" << "Nur Ordner in deinem Benutzerordner.";
        // A folder on a mounted volume is accepted although it lies outside the home, unlike the
        // one under /System above.
        QTest::newRow("another volume") << "/Volumes/Data/web" << "";
    }
    void reasonAgainst()
    {
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        const QString path = folder.startsWith(QLatin1String("~/")) ? fx->tree.userPath(folder.mid(2))
                                                                    : fx->tree.path(folder);
        // An empty expected text stands for no objection: value_or turns a missing reason into an
        // empty string.
        QCOMPARE(DevProjects::reasonAgainst(path).value_or(QString()), reason);
    }

    void remember()
    {
        DevProjects::setRecent({"A", "B", "C"});
        // An entry already in the list moves to the front and is not added a second time.
        DevProjects::remember(QStringLiteral("B"));
        QCOMPARE(DevProjects::recent(), (QStringList{"B", "A", "C"}));
        DevProjects::setRecent({"1", "2", "3", "4", "5", "6", "7", "8"});
        // The list keeps eight entries: "9" goes in front and "8", the oldest, drops out.
        DevProjects::remember(QStringLiteral("9"));
        QCOMPARE(DevProjects::recent(), (QStringList{"9", "1", "2", "3", "4", "5", "6", "7"}));
        // A stored value of the wrong type, here a string where a list belongs, reads as no
        // projects and not as a list with one odd entry.
        Defaults::shared().setValue(QStringLiteral("devProjects"), QStringLiteral("kein Verzeichnis"));
        QVERIFY(DevProjects::recent().isEmpty());
    }

    // What happens to the tree between the scan and the removal decides; a
    // refused find is left as it is and nothing outside it is touched.
    void removal_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("removed");
        QTest::newRow("unchanged") << "none" << true;
        QTest::newRow("vanished") << "vanish" << false;
        QTest::newRow("became a link out") << "link" << false;
        QTest::newRow("marker gone") << "marker" << false;
        QTest::newRow("build data now names another project") << "foreign" << false;
    }
    void removal()
    {
        QFETCH(QString, change);
        QFETCH(bool, removed);
        build({"package.json", "node_modules/x", "~/outside/keep", "~/Library/Developer/Xcode/DerivedData/web-1/x",
               "~/Library/Developer/Xcode/DerivedData/web-1/info.plist = /Users/tester/web/web.xcodeproj"});
        // Two finds are expected, node_modules in the root and the build data web-1 in
        // DerivedData. The tree is changed only after this, so remove() gets a find that was true
        // when it was listed.
        const QList<DevProjects::Fund> finds = DevProjects::scan(root());
        QCOMPARE(finds.size(), 2);
        const bool buildData = change == QLatin1String("foreign");
        // Picks the find to test without relying on the order by size. For "foreign" buildData is
        // true, so a first find in DerivedData gives true == true and index 0; for the other
        // changes the same first find gives true == false and index 1, which is node_modules.
        const DevProjects::Fund fund = finds.at(finds.first().url.contains(QLatin1String("DerivedData")) == buildData ? 0 : 1);
        const QString folder = fund.url;
        if (change == QLatin1String("vanish"))
            QDir(folder).removeRecursively();
        if (change == QLatin1String("link")) {
            // The folder has to go first, as a link cannot be made under a name in use.
            QDir(folder).removeRecursively();
            QVERIFY(QFile::link(fx->tree.userPath(QStringLiteral("outside")), folder));
        }
        if (change == QLatin1String("marker"))
            QFile::remove(root() + QStringLiteral("/package.json"));
        if (change == QLatin1String("foreign"))
            build({"~/Library/Developer/Xcode/DerivedData/web-1/info.plist = /Users/tester/web-app/x.xcodeproj"});
        const std::optional<QString> refusal = DevProjects::remove(fund, root());
        QCOMPARE(!refusal, removed);
        // Matters most for "link": a removal that followed the link would empty this folder.
        QVERIFY(QFileInfo::exists(fx->tree.userPath(QStringLiteral("outside/keep"))));
        // In these two rows the folder itself was not touched before remove(), so its file shows
        // whether the refusal came before the first deletion.
        if (change == QLatin1String("marker") || change == QLatin1String("foreign"))
            QVERIFY(QFileInfo::exists(folder + QStringLiteral("/x")));
        if (removed)
            QVERIFY(!QFileInfo::exists(folder));
    }

    // A volume mounted inside a find is neither entered nor removed: its file
    // stays with the folders above it, all else of the find goes, and the
    // reason names the volume.
    void removalKeepsAVolumeInside()
    {
        build({"package.json", "node_modules/a b/index.js", "node_modules/ä/x"});
        // Scanned before the volume is mounted, so the find stands for the whole of node_modules
        // as a user would have confirmed it.
        const QList<DevProjects::Fund> finds = DevProjects::scan(root());
        QCOMPARE(finds.size(), 1);
        const QString modules = finds.first().url;
        TmpfsMount volume(modules + QStringLiteral("/ä/Fremdes Volume"));
        QUORVEL_SKIP_WITHOUT(volume);
        QFile foreign(volume.folder() + QStringLiteral("/auf dem Volume.txt"));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        // Closed before the removal: an open file would keep the volume busy and stand in the way
        // of unmounting it.
        foreign.close();
        // Starts as false, so the true checked below must come from remove().
        bool forVolume = false;
        const std::optional<QString> refusal = DevProjects::remove(finds.first(), root(), &forVolume);
        QVERIFY(forVolume);
        QCOMPARE(refusal, FdWalk::otherVolumeText(Paths::macPath(volume.folder())));
        QVERIFY(QFileInfo::exists(foreign.fileName()));
        // Hidden entries are listed too, so a dot file left behind would show up. "a b" and "ä/x"
        // must be gone, which leaves "ä" alone, kept because the mount point lies in it.
        const auto all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
        QCOMPARE(QDir(modules).entryList(all), QStringList{"ä"});
        QCOMPARE(QDir(modules + QStringLiteral("/ä")).entryList(all), QStringList{"Fremdes Volume"});
    }

    // Every mount of the table: the scan counts nothing a mount shows (a
    // find that is itself a mount is no find), and a removal keeps it, with
    // the reason, counted as kept for the volume. A mount on the find comes
    // after the question here, as the scan no longer offers one.
    void volumes_data() { MountCase::addRows(); }
    void volumes()
    {
        QFETCH(int, mountCase);
        build({"package.json", "node_modules/a b/x"});
        const QString modules = root() + QStringLiteral("/node_modules");
        // Taken before the mount. If the mount later covers node_modules itself, the second scan
        // finds nothing, and this find is the one left to hand to remove().
        const QList<DevProjects::Fund> asked = DevProjects::scan(root());
        QCOMPARE(asked.size(), 1);
        MountCase m(mountCase, modules, fx->tree.home());
        QUORVEL_SKIP_WITHOUT(m);
        const QList<DevProjects::Fund> finds = DevProjects::scan(root());
        QString expected;
        // The wording depends on the kind of mount. A bind mount can show a folder of the same
        // file system under the same device number, so its text speaks of a mount root and not of
        // another volume.
        if (m.onTarget()) {
            QVERIFY(finds.isEmpty());
            expected = m.isBind() ? VolumeBounds::keptText(VolumeBounds::Verdict::mountRoot, Paths::macPath(modules), S_IFDIR)
                                  : FdWalk::otherVolumeText(Paths::macPath(modules));
        } else {
            QCOMPARE(finds.size(), 1);
            // The sum is made of "a b" and its file. The blocks of node_modules itself are not
            // part of a find's size, and nothing that the mount shows may be added.
            QCOMPARE(finds.first().bytes, blocks(modules + QStringLiteral("/a b")) + blocks(modules + QStringLiteral("/a b/x")));
            expected = m.keptText(Paths::macPath(m.mountPoint()));
        }
        bool forVolume = false;
        const std::optional<QString> refusal = DevProjects::remove(m.onTarget() ? asked.first() : finds.first(), root(), &forVolume);
        QVERIFY(forVolume);
        QCOMPARE(refusal.value_or(QString()), expected);
        QVERIFY(m.untouched());
        QVERIFY(QFileInfo::exists(root() + QStringLiteral("/package.json")));
    }

    // A project seen through a mount inside it is not this project: the scan
    // neither enters the mount nor offers what lies there.
    void scanStaysOutOfMounts_data() { MountCase::addRows(); }
    void scanStaysOutOfMounts()
    {
        QFETCH(int, mountCase);
        build({"package.json", "node_modules/x"});
        MountCase m(mountCase, root() + QStringLiteral("/geteilt"), fx->tree.home());
        QUORVEL_SKIP_WITHOUT(m);
        // Written through the mount point after mounting, so the files lie in what is mounted.
        // Together they make a complete project there: a scan that went in would also list
        // geteilt/node_modules.
        for (const QString &f : {QStringLiteral("/package.json"), QStringLiteral("/node_modules/y")}) {
            QVERIFY(QDir().mkpath(QFileInfo(m.mountPoint() + f).path()));
            QFile file(m.mountPoint() + f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'y'));
        }
        QCOMPARE(found(), QStringList{"node_modules"});
        QVERIFY(m.untouched());
    }

    // A file that keeps a name outside the find frees nothing when the find
    // goes; two names of one file inside it count once.
    void hardLinksCountByLastName()
    {
        build({"package.json", "node_modules/a/x", "node_modules/a/beide", "~/Dokumente/Fremd groß"});
        QFile big(fx->tree.userPath(QStringLiteral("Dokumente/Fremd groß")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(256 * 1024, 'g'));
        // Closing writes out the buffered data, so that the 256 KiB are in the file before any
        // size is read.
        big.close();
        const QString a = root() + QStringLiteral("/node_modules/a");
        // A second name for the big file, inside the find. The name in Dokumente stays when the
        // find goes, so its 256 KiB are not freed.
        QVERIFY(::link(QFile::encodeName(big.fileName()).constData(), QFile::encodeName(a + QStringLiteral("/fremd")).constData()) == 0);
        QVERIFY(::link(QFile::encodeName(a + QStringLiteral("/beide")).constData(),
                       QFile::encodeName(a + QStringLiteral("/beide 2")).constData()) == 0);
        const QList<DevProjects::Fund> finds = DevProjects::scan(root());
        QCOMPARE(finds.size(), 1);
        // With the two 8 KiB files this is 16 KiB plus the folder's own blocks. Counting "beide 2"
        // would add 8 KiB and counting "fremd" 256 KiB.
        QCOMPARE(finds.first().bytes, blocks(a) + blocks(a + QStringLiteral("/x")) + blocks(a + QStringLiteral("/beide")));
    }

    // What lies at a find's place when it goes is what the question listed:
    // a folder renamed into its place, or a root swapped for a link to
    // another project, is refused and left whole.
    void swapAtTheStep_data()
    {
        QTest::addColumn<QString>("swap");
        QTest::newRow("Thesis renamed into the place") << "thesis";
        QTest::newRow("root now a link to another project") << "root";
    }
    void swapAtTheStep()
    {
        QFETCH(QString, swap);
        build({"package.json", "node_modules/x", "~/Documents/Thesis/Kapitel 1.tex", "~/andere/package.json",
               "~/andere/node_modules/y"});
        const QList<DevProjects::Fund> finds = DevProjects::scan(root());
        QCOMPARE(finds.size(), 1);
        const QString modules = root() + QStringLiteral("/node_modules");
        const QString thesis = fx->tree.userPath(QStringLiteral("Documents/Thesis"));
        const QString other = fx->tree.userPath(QStringLiteral("andere"));
        // Runs within remove(), after the question and at its first file step. Both swaps leave a
        // folder named node_modules beside a package.json, so name and marker still fit, and only
        // the identity of the folder tells it from the one that was listed.
        AtStep::arm([&] {
            if (swap == QLatin1String("thesis")) {
                // The old folder is moved aside first, since a rename onto an existing name fails.
                QVERIFY(QDir().rename(modules, fx->tree.userPath(QStringLiteral("weg"))));
                QVERIFY(QDir().rename(thesis, modules));
            } else {
                QVERIFY(QDir().rename(root(), fx->tree.userPath(QStringLiteral("web alt"))));
                QVERIFY(QFile::link(other, root()));
            }
        });
        // Starts as true, so remove() has to clear it: a refusal because of a swap must not be
        // counted as one because of a volume.
        bool forVolume = true;
        const std::optional<QString> refusal = DevProjects::remove(finds.first(), root(), &forVolume);
        // observe() empties the action when it runs it. Were it still set, the swap would never
        // have happened and the checks below would prove nothing.
        QVERIFY(!AtStep::action);
        QVERIFY(refusal);
        QVERIFY(!forVolume);
        if (swap == QLatin1String("thesis"))
            QVERIFY(QFileInfo::exists(modules + QStringLiteral("/Kapitel 1.tex")));
        else
            QVERIFY(QFileInfo::exists(other + QStringLiteral("/node_modules/y")));
    }

    // ---- the tool

    void tool_data()
    {
        // The texts hold placeholders that tool() fills in, because sizes on disk depend on the
        // file system: %T is both folders together, %D is dist alone, %V the path of the mounted
        // volume.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("summary");
        QTest::newRow("refused folder") << "refused" << QStringList{"Projekt wählen: skipped"} << "failed"
                                        << "Der Benutzerordner selbst ist kein Projekt.";
        QTest::newRow("nothing") << "nothing" << QStringList{"Scannen: done nichts", "Löschen: nothing nichts"}
                                 << "nothing" << "In diesem Projekt liegt nichts Erzeugtes, das sich entfernen ließe.";
        QTest::newRow("dry run") << "dry" << QStringList{"Scannen: done %T", "Löschen: nothing Trockenlauf"} << "nothing"
                                 << "Trockenlauf: %T in 2 Ordnern – es wurde nichts verändert.";
        QTest::newRow("cancel") << "cancel" << QStringList{"Scannen: done %T", "Löschen: skipped"} << "cancelled"
                                << "Abgebrochen – es wurde nichts gelöscht.";
        QTest::newRow("confirm") << "confirm" << QStringList{"Scannen: done %T", "Löschen: done %T"} << "ok"
                                 << "%T frei · 2 Ordner entfernt.";
        QTest::newRow("one became a link") << "link" << QStringList{"Scannen: done %T", "Löschen: skipped %D"}
                                           << "failed" << "%D frei · 1 Ordner entfernt. 1 ließen sich nicht entfernen.";
        QTest::newRow("a volume inside one") << "volume" << QStringList{"Scannen: done %T", "Löschen: skipped %D"}
                                             << "failed"
                                             << "%D frei · 1 Ordner entfernt. 1 ließen sich nicht entfernen. „%V“ liegt "
                                                "auf einem anderen Volume und bleibt unberührt.";
    }
    void tool()
    {
        QFETCH(QString, way);
        QFETCH(QStringList, steps);
        QFETCH(QString, outcome);
        QFETCH(QString, summary);
        // The empty folder "Fremdes Volume" is there in all rows but "nothing", and the "volume"
        // row uses it as its mount point. It must exist before the sizes are taken, so that
        // measured and offered sizes agree.
        if (way == QLatin1String("nothing"))
            build({"package.json", "src/index.js"});
        else
            build({"package.json", "node_modules/a", "node_modules/b", "dist/c", "~/outside/keep",
                   "node_modules/Fremdes Volume/"});
        // Measured before the run, as the folders may be gone when the texts are compared.
        const qint64 modules = DiskSize::of(root() + QStringLiteral("/node_modules"));
        const qint64 dist = DiskSize::of(root() + QStringLiteral("/dist"));
        if (way == QLatin1String("dry"))
            Defaults::shared().setValue(QStringLiteral("devDryRun"), true);

        std::unique_ptr<TmpfsMount> volume; // mounted inside node_modules while the question is open
        const QFuture<void> run = fx->actions->cleanProject();
        QVERIFY(fx->drive([&] { return !fx->chooser.requests.isEmpty(); }));
        QCOMPARE(fx->chooser.requests.last().acceptLabel, QStringLiteral("Untersuchen"));
        fx->chooser.answer(way == QLatin1String("refused") ? fx->tree.home() : root());
        // After this either the question is open or the run is over. The rows "refused", "nothing"
        // and "dry" must end without a question, since nothing further down would move them on.
        QVERIFY(fx->settle(run));
        if (fx->process->question()) {
            // node_modules comes first because it holds two files against one in dist. The sizes
            // are filled in by a single arg() call, which does not search inserted text for
            // further place markers.
            QCOMPARE(fx->process->question()->text,
                     QStringLiteral("%1 in 2 erzeugten Ordnern werden endgültig gelöscht. Dein Quelltext bleibt – jeder "
                                    "dieser Ordner lässt sich mit einem Befehl neu erzeugen:\n\n"
                                    "• node_modules – %2 (npm install)\n• dist – %3 (npm run build)")
                         .arg(GlowMath::byteText(modules + dist), GlowMath::byteText(modules), GlowMath::byteText(dist)));
            // The tree changes while the question is open, so the answer confirms something that
            // no longer holds and the re-check in remove() has to notice it.
            if (way == QLatin1String("link")) {
                QDir(root() + QStringLiteral("/node_modules")).removeRecursively();
                QVERIFY(QFile::link(fx->tree.userPath(QStringLiteral("outside")), root() + QStringLiteral("/node_modules")));
            }
            if (way == QLatin1String("volume")) {
                volume = std::make_unique<TmpfsMount>(root() + QStringLiteral("/node_modules/Fremdes Volume"));
                QUORVEL_SKIP_WITHOUT(*volume);
                // Lives in this block alone, so the file is closed before the answer starts the
                // removal.
                QFile foreign(volume->folder() + QStringLiteral("/auf dem Volume.txt"));
                QVERIFY(foreign.open(QIODevice::WriteOnly));
            }
            QVERIFY(fx->answer(run, way == QLatin1String("cancel") ? A::cancel : A::confirm));
        }
        QVERIFY(run.isFinished());
        // In both rows dist goes and node_modules counts as not removed. For "volume" the files a
        // and b are deleted all the same, yet the freed amount is expected to be dist alone, as a
        // find that is not wholly gone adds nothing.
        const bool oneStays = way == QLatin1String("link") || way == QLatin1String("volume");
        const qint64 freed = way == QLatin1String("confirm") ? modules + dist : oneStays ? dist : 0;
        for (QString *s : {&summary}) {
            s->replace(QLatin1String("%T"), GlowMath::byteText(modules + dist));
            s->replace(QLatin1String("%D"), GlowMath::byteText(dist));
            s->replace(QLatin1String("%V"), Paths::macPath(root() + QStringLiteral("/node_modules/Fremdes Volume")));
        }
        if (volume) {
            QVERIFY(QFileInfo::exists(volume->folder() + QStringLiteral("/auf dem Volume.txt")));
            QCOMPARE(QDir(root() + QStringLiteral("/node_modules")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList{"Fremdes Volume"});
        }
        steps.replaceInStrings(QStringLiteral("%T"), GlowMath::byteText(modules + dist));
        steps.replaceInStrings(QStringLiteral("%D"), GlowMath::byteText(dist));
        QCOMPARE(fx->steps(), steps);
        QCOMPARE(fx->outcome(), outcome);
        QCOMPARE(fx->process->summary(), summary);
        // The title becomes the folder's name once a project is accepted; a refused folder leaves
        // the tool's own name in place.
        QCOMPARE(fx->process->title(), way == QLatin1String("refused") ? "Projekt aufräumen" : "web");
        // The log line has the same form for every outcome, failed and cancelled runs included.
        QCOMPARE(ToolFixture::logTexts().last(), QStringLiteral("✓ %1: %2").arg(fx->process->title(), summary));
        QCOMPARE(ToolFixture::saved(), freed);
        const bool confirmed = way == QLatin1String("confirm") || oneStays;
        QCOMPARE(fx->diskChanges() > 0, confirmed);
        // dist remains if it was built and no removal was confirmed. The row "nothing" never
        // builds it, hence the second condition.
        QCOMPARE(QFileInfo::exists(root() + QStringLiteral("/dist")), !confirmed && way != QLatin1String("nothing"));
        QVERIFY(QFileInfo::exists(root() + QStringLiteral("/package.json")));
        QVERIFY(way == QLatin1String("nothing") || QFileInfo::exists(fx->tree.userPath(QStringLiteral("outside/keep"))));
        // A project with finds is remembered even after a dry run or a cancel; a refused folder or
        // a project without finds is not.
        const bool remembered = way != QLatin1String("refused") && way != QLatin1String("nothing");
        QCOMPARE(DevProjects::recent(), remembered ? QStringList{root()} : QStringList{});
    }

    // The question lists one folder a line; a folder name with a line feed,
    // umlauts and blanks stays on its line, escaped.
    void questionEscapesNames()
    {
        build({"package.json", "Über sicht\nneu/package.json", "Über sicht\nneu/node_modules/a"});
        const QFuture<void> run = fx->actions->cleanProject();
        QVERIFY(fx->drive([&] { return !fx->chooser.requests.isEmpty(); }));
        fx->chooser.answer(root());
        QVERIFY(fx->settle(run));
        QVERIFY(fx->process->question());
        const QString text = fx->process->question()->text;
        // The doubled backslash makes the expected text hold a backslash and the letter n, two
        // visible characters in place of the line feed in the folder's name.
        QVERIFY2(text.contains(QStringLiteral(":\n\n• Über sicht\\nneu/node_modules – ")), qPrintable(text));
        // The two line feeds are those between the opening sentence and the single entry; an
        // unescaped name would bring a third.
        QCOMPARE(text.count(u'\n'), 2);
        QVERIFY(fx->answer(run, A::cancel));
    }

    // While the chooser is open no other run can take the card; cancelling it
    // leaves no card and no log.
    void chooserHoldsTheProcess()
    {
        const QFuture<void> run = fx->actions->cleanProject();
        QVERIFY(fx->drive([&] { return !fx->chooser.requests.isEmpty(); }));
        const QFuture<void> ports = fx->actions->handlePorts();
        // The second tool ends at once instead of waiting. The phase is still idle while the
        // chooser is open, so isHeld() is what tells this state from a free process.
        QVERIFY(ports.isFinished());
        QCOMPARE(fx->process->phase(), DevProcess::Phase::idle);
        QVERIFY(fx->process->isHeld());
        fx->chooser.answer(std::nullopt);
        QVERIFY(fx->drive([&] { return run.isFinished(); }));
        QCOMPARE(fx->process->phase(), DevProcess::Phase::idle);
        QVERIFY(fx->process->isFree());
        QVERIFY(ToolFixture::logTexts().isEmpty());
    }

    // The chooser opens in the folder of the most recent project.
    void chooserStartsAtRecent()
    {
        DevProjects::setRecent({fx->tree.userPath(QStringLiteral("code/app"))});
        const QFuture<void> run = fx->actions->cleanProject();
        QVERIFY(fx->drive([&] { return !fx->chooser.requests.isEmpty(); }));
        // For the recent project code/app the chooser opens in its parent, code, where the project
        // itself can be picked again.
        QCOMPARE(fx->chooser.requests.last().startFolder, fx->tree.userPath(QStringLiteral("code")));
        // An empty answer cancels the chooser. The run is then driven to its end, so that it is
        // not still waiting when cleanup() drops the fixture.
        fx->chooser.answer(std::nullopt);
        QVERIFY(fx->drive([&] { return run.isFinished(); }));
    }
};

} // namespace

// Starts a QCoreApplication, so the tests have an event loop but need no display. The .moc include
// after it is needed because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestDevProjects)
#include "tst_devprojects.moc"
