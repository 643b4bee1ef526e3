/*
 * Checks what the dispatcher does around a category's scan function: whether it may run at all,
 * which findings and targets are dropped, how sizes are corrected and in what order the rest comes
 * out. Most tests pass a function that returns prepared findings, so a result depends on the
 * dispatcher and not on a real scanner. The other tests call the queries that scanners share, and
 * the context built from running processes, installed apps and known identifiers. Files and tools
 * are faked in a Mac tree made anew for each test. Tests that change owners need root and skip
 * without it.
 */
#include "CleanupScanner.h"
#include "Defaults.h"
#include "DiskSize.h"
#include "MacTree.h"
#include "TreeWalk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QMutex>
#include <QSet>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include <unistd.h>

namespace {

using C = CleanupCategory;
using Status = CleanupItem::Status;

namespace {

// Builds a finding without touching the disk: the path need not exist, and `size` is only a claim.
// Without `targets` the list stays empty, and the url alone says what the finding is about, as
// lockedTargetsAreTrimmed relies on.
CleanupItem findingDispatcher(C category, const QString &url, qint64 size, Status status = Status::safe(),
                    const QStringList &targets = {})
{
    CleanupItem item;
    item.category = category;
    item.url = url;
    item.title = QFileInfo(url).fileName();
    item.size = size;
    item.status = status;
    item.targets = targets;
    item.reason = CleanupScanner::reasonText(status);
    return item;
}

// A scan function that ignores its context. The list is copied into it, but `calls` is kept as a
// pointer, so the counter has to outlive the function.
CleanupScanner::ScanFunction returning(const QList<CleanupItem> &items, int *calls = nullptr)
{
    return [items, calls](const CleanupScanner::Context &) {
        if (calls)
            ++*calls;
        return items;
    };
}

bool canChown() { return ::getuid() == 0; }

bool giveAway(const QString &path)
{
    // lchown changes a link itself and not what it points to. Without root it fails, which is why
    // callers ask canChown() first.
    return ::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

// Sets the immutable flag, which stops even root from deleting the file. execute() returns the
// exit code, or a negative number if chattr cannot start, so both count as not locked.
bool lock(const QString &path)
{
    return QProcess::execute("chattr", {"+i", path}) == 0;
}

void unlock(const QString &path) { QProcess::execute("chattr", {"-i", path}); }

// The order in which the walker meets the entries of a folder.
QStringList walkOrder(const QString &folder)
{
    // Folders list their entries in no useful order, so a test that needs the nth entry has to ask
    // the same walker the scanner's limit is about.
    QStringList order;
    TreeWalk::walk(folder, [&](const TreeWalk::Entry &e) {
        order << e.path();
        return TreeWalk::Step::enter;
    });
    return order;
}

} // namespace

class TestDispatcher : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;
    // Only builds the path. file() below also writes the file, filled with the given number of
    // bytes.
    QString caches(const QString &rel) { return m_tree->userPath("Library/Caches/" + rel); }
    QString file(const QString &rel, int bytes = 4096)
    {
        return m_tree->writeFile("/Users/tester/Library/Caches/" + rel, QByteArray(bytes, 'x'));
    }
    // Made by hand instead of through CleanupScanner::context(), so no tool is asked and lists
    // such as the known identifiers stay empty.
    CleanupScanner::Context context(bool allowProtected = true)
    {
        CleanupScanner::Context c;
        c.allowProtected = allowProtected;
        return c;
    }

private slots:
    // Many installers or log folders at once take threads of the walk budget,
    // not one thread each.
    void jobsTogetherKeepToTheWalkBudget()
    {
        // Guards `threads`, since the jobs insert from several threads at once. `ran` is counted
        // apart, because the set holds threads and not jobs.
        QMutex mutex;
        QSet<std::thread::id> threads;
        std::atomic_int ran{0};
        // Far more jobs than threads: with 8 ideal threads it makes 40, so one thread per job
        // would clearly break the limit checked below.
        const int count = QThread::idealThreadCount() * 4 + 8;
        QList<std::function<void()>> jobs;
        for (int i = 0; i < count; ++i) {
            // The jobs hold references to locals of this test, so together() may return only when
            // the last one is done; the count right after it checks that.
            jobs << [&] {
                QMutexLocker lock(&mutex);
                threads.insert(std::this_thread::get_id());
                ++ran;
            };
        }
        CleanupScanner::together(jobs);
        QCOMPARE(ran.load(), count);
        QVERIFY2(threads.size() <= QThread::idealThreadCount(), qPrintable(QString::number(threads.size())));
    }

    void init()
    {
        m_tree = std::make_unique<MacTree>();
        m_tree->activate();
        // After the tree is active, so that no settings object from an earlier test is carried
        // into this one. cleanup() keeps the same order for the next test.
        Defaults::resetShared();
    }
    void cleanup()
    {
        m_tree.reset();
        Defaults::resetShared();
    }

    void protectedCategoriesNeedPermission()
    {
        int calls = 0;
        const auto item = findingDispatcher(C::largeFiles, m_tree->userPath("Downloads/big.iso"), 10);
        QVERIFY(CleanupScanner::scan(C::largeFiles, context(false), returning({item}, &calls)).isEmpty());
        // The function was not even called: a protected category is refused before the scan, not
        // filtered afterwards, so nothing in the protected places is read.
        QCOMPARE(calls, 0);
        const QString cache = file("com.example.a/data");
        const auto cacheItem = findingDispatcher(C::caches, caches("com.example.a"), 10);
        QCOMPARE(CleanupScanner::scan(C::caches, context(false), returning({cacheItem}, &calls)).size(), 1);
        QCOMPARE(calls, 1);
        // Pins the number of protected categories; a change to that list has to be made here too.
        QCOMPARE(CleanupScanner::protectedCategories().size(), 8);
    }

    // One target of three belongs to another user. Only that one is dropped, and the finding stays
    // with its status and reason.
    void foreignTargetsAreTrimmed()
    {
        if (!canChown())
            QSKIP("needs root to give a file to another user");
        const QString a = file("app/a", 8192), b = file("app/b", 4096), c = file("app/c", 4096);
        QVERIFY(giveAway(c));
        const auto item = findingDispatcher(C::caches, caches("app"), 999, Status::safe(), {a, b, c});
        const QList<CleanupItem> out = CleanupScanner::scan(C::caches, context(), returning({item}));
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().targets, (QStringList{a, b}));
        // Measured again from the two targets left, so the claimed 999 is gone.
        QCOMPARE(out.first().size, DiskSize::of(a) + DiskSize::of(b));
        QCOMPARE(out.first().status, Status::safe());
        QCOMPARE(out.first().reason, QStringLiteral("Gefahrlos zu entfernen."));
    }

    // Ownership removes a finding only if it is offered for cleaning and its category cannot
    // handle foreign files. A blocked one stays, as it only informs, and so does an installer app,
    // although its folder has another owner.
    void trimmingDependsOnStatusAndCategory_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("kept");
        QTest::newRow("safe cache goes") << int(C::caches) << false << false;
        QTest::newRow("blocked cache stays") << int(C::caches) << true << true;
        QTest::newRow("installer app stays") << int(C::macosInstallers) << false << true;
    }
    void trimmingDependsOnStatusAndCategory()
    {
        QFETCH(int, category);
        QFETCH(bool, blocked);
        QFETCH(bool, kept);
        if (!canChown())
            QSKIP("needs root to give a file to another user");
        // The category travels as an int, a type QTest can store without registration, and is cast
        // back at each use.
        const QString path = C(category) == C::caches ? file("owned/x")
                                                       : m_tree->writeFile("/Applications/Install macOS X.app/c", "x");
        const QString url = QFileInfo(path).absolutePath();
        // The folder named by the url changes hands, while the file inside keeps its owner.
        QVERIFY(giveAway(url));
        const auto item = findingDispatcher(C(category), url, 10, blocked ? Status::blocked("nein") : Status::likely());
        QCOMPARE(CleanupScanner::scan(C(category), context(), returning({item})).size(), kept ? 1 : 0);
    }

    void lockedTargetsAreTrimmed_data()
    {
        QTest::addColumn<bool>("likely");
        QTest::newRow("safe") << false;
        QTest::newRow("likely") << true;
    }
    void lockedTargetsAreTrimmed()
    {
        QFETCH(bool, likely);
        const QString path = file("locked/x");
        if (!lock(path))
            QSKIP("this file system keeps no immutable flag (chattr failed)");
        const auto item = findingDispatcher(C::caches, path, 10, likely ? Status::likely() : Status::safe());
        // Stored instead of compared at once: a failing QCOMPARE leaves the function, and the file
        // would stay immutable and in the way when the tree is removed.
        const int found = int(CleanupScanner::scan(C::caches, context(), returning({item})).size());
        unlock(path);
        QCOMPARE(found, 0);
    }

    void protectionLooksAtFiveThousandEntries_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("isProtected");
        QTest::newRow("4999th") << 4999 << true;
        QTest::newRow("5000th") << 5000 << true;
        QTest::newRow("5001st") << 5001 << false;
    }
    // The search for foreign entries ends after 5000. A foreign file at place 5000 still makes the
    // folder protected; at place 5001 it goes unseen and the folder counts as unprotected.
    void protectionLooksAtFiveThousandEntries()
    {
        QFETCH(int, position);
        QFETCH(bool, isProtected);
        if (!canChown())
            QSKIP("needs root to give a file to another user");
        const QString folder = caches("many");
        QDir().mkpath(folder);
        // Opening for writing creates the empty file, and the temporary QFile closes it at once,
        // so 5001 files need no more than one open handle at a time.
        for (int i = 0; i < 5001; ++i)
            QFile(folder + "/f" + QString::number(i)).open(QIODevice::WriteOnly);
        const QStringList order = walkOrder(folder);
        QCOMPARE(order.size(), 5001);
        // `position` counts from 1 and the list from 0. A change of owner leaves the folder's
        // entries alone, so the order read before still holds.
        QVERIFY(giveAway(order.at(position - 1)));
        QCOMPARE(CleanupScanner::isProtected(folder), isProtected);
    }

    void newestChangeReportsACutWalk_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("complete");
        QTest::newRow("5000 entries") << 5000 << true;
        QTest::newRow("5001 entries") << 5001 << false;
    }
    // The same limit of 5000 entries: one more and the walk is cut. A date still comes back, but
    // `complete` tells the caller that a newer one may have been missed.
    void newestChangeReportsACutWalk()
    {
        QFETCH(int, entries);
        QFETCH(bool, complete);
        const QString folder = caches("tmp");
        QDir().mkpath(folder);
        for (int i = 0; i < entries; ++i)
            QFile(folder + "/f" + QString::number(i)).open(QIODevice::WriteOnly);
        const CleanupScanner::NewestChange change = CleanupScanner::newestChange(folder);
        QCOMPARE(change.complete, complete);
        QVERIFY(change.newest.isValid());
    }

    // A missing folder gives no date and counts as incomplete, so it cannot be taken for an old
    // one. An empty folder is complete, because nothing was left out.
    void newestChangeWithoutADateIsIncomplete()
    {
        const CleanupScanner::NewestChange change = CleanupScanner::newestChange(caches("missing"));
        QVERIFY(!change.newest.isValid());
        QVERIFY(!change.complete);
        const QString empty = caches("empty");
        QDir().mkpath(empty);
        QVERIFY(CleanupScanner::newestChange(empty).complete);
    }

    // Seven findings go in and four come out, largest first, with equal sizes in the order they
    // were scanned. "mixed" falls away as a whole, despite its 100 bytes, because one target lies
    // outside the caches. "empty" goes for its size of 0, while "sim" may be 0 because a simulator
    // action deletes it, not a file removal. The last one lies in the app's own cache folder and
    // is left out too.
    void guardSizeAndOrder()
    {
        const QString inside = file("a/x"), outside = m_tree->writeFile("/Users/tester/Documents/y", "y");
        CleanupItem sim = findingDispatcher(C::caches, caches("sim"), 0);
        sim.action = CleanupItem::Action::simulator("UDID-1");
        const QList<CleanupItem> scanned = {
            findingDispatcher(C::caches, caches("five"), 5),
            findingDispatcher(C::caches, caches("nine-a"), 9),
            findingDispatcher(C::caches, caches("mixed"), 100, Status::safe(), {inside, outside}),
            findingDispatcher(C::caches, caches("empty"), 0),
            findingDispatcher(C::caches, caches("nine-b"), 9),
            sim,
            findingDispatcher(C::caches, m_tree->userPath("Library/Caches/com.pelkam.Quorvel/x"), 50),
        };
        QStringList titles;
        for (const CleanupItem &i : CleanupScanner::scan(C::caches, context(), returning(scanned)))
            titles << i.title;
        QCOMPARE(titles, (QStringList{"nine-a", "nine-b", "five", "sim"}));
    }

    // The blocked note about the Trash has size 0 and was scanned last, yet it is kept and put
    // before the 8192-byte file. Going by size alone it would come last.
    void trashNotesLead()
    {
        const QString trash = m_tree->userPath(".Trash");
        const QString big = m_tree->writeFile("/Users/tester/.Trash/big", QByteArray(8192, 'x'));
        const QList<CleanupItem> scanned = {
            findingDispatcher(C::trash, big, 8192),
            findingDispatcher(C::trash, trash, 0, Status::blocked("Der Papierkorb lässt sich nicht lesen.")),
        };
        const QList<CleanupItem> out = CleanupScanner::scan(C::trash, context(), returning(scanned));
        QCOMPARE(out.size(), 2);
        QCOMPARE(out.at(0).url, trash);
        QCOMPARE(out.at(1).url, big);
    }

    void sharedQueries()
    {
        QCOMPARE(CleanupScanner::reasonText(Status::likely()), QStringLiteral("Bitte prüfen."));
        QCOMPARE(CleanupScanner::reasonText(Status::blocked("Läuft")), QStringLiteral("Läuft"));
        // Apple's names are matched with exact case, as the rejected spellings below show.
        for (const char *name : {"com.apple.Safari", "group.com.apple.notes", "PhotosLibrary", "CloudKit"})
            QVERIFY2(CleanupScanner::isApple(name), name);
        for (const char *name : {"cloudkit", "Com.apple.x"})
            QVERIFY2(!CleanupScanner::isApple(name), name);

        InstalledApp first, second;
        first.name = "example";
        first.bundleID = "com.example.app";
        second.name = "Example";
        second.bundleID = "org.other.example";
        const QList<InstalledApp> apps{first, second};
        QCOMPARE(CleanupScanner::owner("com.example.app.widget", apps)->bundleID, QStringLiteral("com.example.app"));
        // Both apps match, because names are compared without regard to case. The first in the
        // list wins, even though the second is spelled exactly like the query.
        QCOMPARE(CleanupScanner::owner("Example", apps)->bundleID, QStringLiteral("com.example.app"));
        // An identifier owns longer ones only from a dot on: ".widget" belongs to the app, while
        // "lication" merely continues the word.
        QVERIFY(!CleanupScanner::owner("com.example.application", apps));

        CleanupScanner::Context c;
        InstalledApp editor;
        editor.name = "Editor";
        editor.bundleID = "com.example.editor";
        c.running = {"com.example.editor"};
        // The app is not in the context's list yet, so the running identifier itself is the
        // answer. Once the app is listed, its name is returned instead.
        QCOMPARE(CleanupScanner::isRunning("com.example.editor.worker", c), std::optional<QString>("com.example.editor"));
        c.apps = {editor};
        QCOMPARE(CleanupScanner::isRunning("com.example.editor.worker", c), std::optional<QString>("Editor"));
        QCOMPARE(CleanupScanner::isRunning("EDITOR", c), std::optional<QString>("Editor"));
        c.running.clear();
        QCOMPARE(CleanupScanner::isRunning("editor", c), std::nullopt);
        QVERIFY(CleanupScanner::bundleIDPattern().match("com.example.tool").hasMatch());
        // Two parts are not enough for a bundle identifier.
        QVERIFY(!CleanupScanner::bundleIDPattern().match("example.tool").hasMatch());
    }

    void contextMeasuresAndRefreshes()
    {
        // pgrep exits with 1 when no process matches, so this fake reports that no updater runs.
        m_tree->fakeTool("/usr/bin/pgrep", {}, 1);
        // Prints a line that is no path before the real one, as the reader of the tool's output
        // has to cope with both.
        m_tree->fakeToolScript("/usr/bin/mdfind", "echo junk; echo '" + m_tree->path("/Applications/Spot.app").toUtf8() + "'\n");
        m_tree->makeApp("/Applications/Spot.app", "com.example.spot", "1.0");
        m_tree->writeFile("/Users/tester/Library/LaunchAgents/com.example.tool.plist");
        m_tree->writeFile("/Users/tester/Library/LaunchAgents/agent");
        CleanupScanner::Context quick = CleanupScanner::context(false, false);
        QVERIFY(quick.knownBundleIDs.isEmpty());
        // The application scan asks Spotlight too; the known identifiers add one query of their own.
        const qsizetype appScanQueries = m_tree->calls("/usr/bin/mdfind").size();
        QCOMPARE(m_tree->calls("/usr/bin/pgrep"),
                 (QList<QStringList>{{"-x", "Autoupdate"}, {"-x", "Updater"}, {"-x", "ShipIt"}}));
        QVERIFY(!quick.updaterRunning);

        // The script sees "-x" as $1 and the process name as $2. It succeeds for Updater alone, so
        // one match among the three names is enough.
        m_tree->fakeToolScript("/usr/bin/pgrep", "[ \"$2\" = Updater ] && exit 0; exit 1\n");
        CleanupScanner::Context full = CleanupScanner::context(true, true);
        // The calls add up over both contexts: the application scan ran twice, and only the full
        // context asked once more. With one query per scan that makes 3.
        QCOMPARE(m_tree->calls("/usr/bin/mdfind").size(), 2 * appScanQueries + 1);
        QVERIFY(full.knownBundleIDs.contains("com.example.spot"));
        QVERIFY(full.knownBundleIDs.contains("com.example.tool"));
        // A launch agent's file name serves as its identifier: a ".plist" ending is taken off, and
        // a name without one is used whole.
        QVERIFY(full.knownBundleIDs.contains("agent"));
        QVERIFY(full.updaterRunning);
        QVERIFY(full.allowProtected);
        QVERIFY(full.openFiles.complete);

        // "kept" exists nowhere on disk and the flag is set wrong on purpose. After refreshed()
        // the identifier must still be there, so the known ones are carried over, and the flag
        // must be true again, so the processes were asked anew.
        full.knownBundleIDs.insert("kept");
        full.updaterRunning = false;
        const CleanupScanner::Context again = CleanupScanner::refreshed(full);
        QVERIFY(again.knownBundleIDs.contains("kept"));
        QVERIFY(again.updaterRunning);
        QCOMPARE(again.allowProtected, true);
    }

    void nestedBundlesAreKnown()
    {
        const QString app = m_tree->makeApp("/Applications/Big.app", "com.example.big", "1.0");
        m_tree->makeApp("/Applications/Big.app/Contents/PlugIns/Share.appex", "com.example.big.share", "1.0");
        m_tree->makeApp("/Applications/Big.app/Contents/Frameworks/.Hidden.framework", "com.example.hidden", "1.0");
        // Spotlight finds nothing here, so the nested identifier can only come from walking
        // through the app's bundle.
        m_tree->fakeTool("/usr/bin/mdfind", {}, 0);
        InstalledApp big;
        big.url = app;
        big.bundleID = "com.example.big";
        const QSet<QString> ids = CleanupScanner::knownBundleIDs({big});
        QVERIFY(ids.contains("com.example.big.share"));
        // Its folder name starts with a dot, and the walk passes over hidden entries.
        QVERIFY(!ids.contains("com.example.hidden"));
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestDispatcher)
#include "tst_dispatcher.moc"
