// Scan, clean and rescan of a used Mac home from end to end: the engine runs
// in a driver as an unprivileged user, the real QuorvelHelper as root does
// what the user may not, real processes keep files and folders busy, fake
// macOS tools do real work on the tree. Needs root, setpriv, lsof and bsdtar.
#include "EndToEndDriver.h"

#include "CleanupRunner.h"
#include "Defaults.h"
#include "DiskSize.h"
#include "FileAge.h"
#include "MacHome.h"
#include "MacTree.h"
#include "RunnerTestSupport.h"
#include "TrashLedger.h"
#include "helper/HelperHarness.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using C = CleanupCategory;
using HelperHarness::nobody;

namespace {

constexpr uid_t root = 0;

// A finding as the driver printed it.
struct Seen
{
    QString category;
    QString title;
    QString kind;
    QString reason;
    bool proposed = false;
    QString url;
    QStringList targets;
    QString action;
    QString identifier;
    qint64 size = 0;
    QString id;
};

// What every expectation names of a finding.
struct Shown
{
    QString category;
    QString title;
    QString kind;
    bool proposed = false;
    QString url;
    bool operator==(const Shown &) const = default;
    bool operator<(const Shown &o) const
    {
        return std::tie(category, url, title, kind, proposed) < std::tie(o.category, o.url, o.title, o.kind, o.proposed);
    }
};

char *toString(const Shown &s)
{
    return QTest::toString(s.category + " | " + s.title + " | " + s.kind + (s.proposed ? " | proposed | " : " | ")
                           + s.url);
}

QList<Seen> parseItems(const QJsonArray &array)
{
    QList<Seen> out;
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        Seen s;
        s.category = o.value("category").toString();
        s.title = o.value("title").toString();
        s.kind = o.value("kind").toString();
        s.reason = o.value("reason").toString();
        s.proposed = o.value("proposed").toBool();
        s.url = o.value("url").toString();
        for (const QJsonValue &t : o.value("targets").toArray())
            s.targets << t.toString();
        s.action = o.value("action").toString();
        s.identifier = o.value("identifier").toString();
        s.size = qint64(o.value("size").toDouble());
        s.id = o.value("id").toString();
        out << s;
    }
    return out;
}

// Sorted: equal-sized findings may come in either order.
QList<Shown> shown(const QList<Seen> &items)
{
    QList<Shown> out;
    for (const Seen &s : items)
        out << Shown{s.category, s.title, s.kind, s.proposed, s.url};
    std::sort(out.begin(), out.end());
    return out;
}

QList<Shown> shown(const QList<MacHome::Finding> &findings)
{
    QList<Shown> out;
    for (const MacHome::Finding &f : findings)
        out << Shown{f.category, f.title, f.status, f.proposed, f.url};
    std::sort(out.begin(), out.end());
    return out;
}

const Seen *titled(const QList<Seen> &items, const QString &category, const QString &title)
{
    for (const Seen &s : items)
        if (s.category == category && s.title == title)
            return &s;
    return nullptr;
}

const Seen *at(const QList<Seen> &items, const QString &url)
{
    for (const Seen &s : items)
        if (s.url == url)
            return &s;
    return nullptr;
}

bool selectable(const Seen &s) { return s.kind == QLatin1String("safe") || s.kind == QLatin1String("likely"); }

uid_t ownerOf(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

bool below(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

QString procLink(qint64 pid, const char *entry)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry)));
}

QByteArray procFile(qint64 pid, const char *entry)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The log lines of the last run, after its start line.
QStringList lastRun(const QString &logFile)
{
    QFile f(logFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("=== Bereinigen ")))
            out.clear();
        else if (!line.isEmpty())
            out << line;
    }
    return out;
}

// What a clean of every selectable finding does, worked out from the scan
// and the sizes measured before the clean: the log lines, the sums, and
// where each target ends. Deleting is for good in the nine always-deleted
// categories and the Trash; the rest goes to ~/.Trash, and what installers
// and aborted downloads moved there goes for good at the end of the run.
struct Outcome
{
    QStringList lines;
    qint64 freed = 0;
    qint64 freedNow = 0;
    int permanent = 0;
    int trashed = 0;
    QList<std::pair<QString, qint64>> emptiedTrash;
    QStringList gone;          // no longer at their place
    QSet<QString> inTrash;     // moved to ~/.Trash and still there
    QStringList emptiedAgain;  // moved to ~/.Trash and deleted from there
};

// Sizes measured before the clean: what DiskSize gives for a target, and
// the blocks of a folder's own entry, which DiskSize leaves out but which
// leave the disk with the folder.
struct Sizes
{
    QHash<QString, qint64> contents;
    QHash<QString, qint64> folderEntry;
};

Outcome outcomeOf(const QList<Seen> &scanned, const Sizes &sizes, const QString &home)
{
    Outcome o;
    QHash<QString, qint64> freedAt; // what each removed target took off its parent's size
    const QString recentItems = home + QStringLiteral("/Library/Application Support/com.apple.sharedfilelist/");
    bool restart = false;
    QStringList ownMoves;
    for (const Seen &s : scanned) {
        if (!selectable(s))
            continue;
        const C category = *CleanupCategories::fromRawValue(s.category);
        if (s.action != QLatin1String("files")) {
            const bool device = s.action == QLatin1String("simulator");
            o.lines << (device ? QStringLiteral("SIMULATOR  ") : QStringLiteral("LAUFZEIT   ")) + s.title + " ("
                    + s.identifier + ")";
            if (device) // the developer tools delete the device's folder
                o.gone << s.url;
            o.freed += s.size;
            o.freedNow += s.size;
            ++o.permanent;
            continue;
        }
        const bool isTrash = category == C::trash;
        const bool forGood = CleanupCategories::isAlwaysDeleted(category);
        const bool vanishes = CleanupRunner::vanishWithTrash().contains(category);
        qint64 total = 0;
        QStringList moved;
        for (const QString &t : s.targets) {
            if (std::any_of(o.gone.cbegin(), o.gone.cend(), [&](const QString &g) { return below(t, g); }))
                continue; // an earlier finding took it: no line, nothing freed
            qint64 bytes = sizes.contents.value(t);
            for (auto it = freedAt.cbegin(); it != freedAt.cend(); ++it)
                if (it.key().startsWith(t + QLatin1Char('/')))
                    bytes -= it.value();
            freedAt.insert(t, bytes + sizes.folderEntry.value(t));
            o.gone << t;
            total += bytes;
            if (t.startsWith(recentItems))
                restart = true;
            if (isTrash) {
                o.lines << "GELEERT    " + t;
                o.emptiedTrash.append({t, bytes});
            } else if (forGood) {
                o.lines << "GELÖSCHT   " + t;
            } else {
                o.lines << "PAPIERKORB " + t;
                moved << home + "/.Trash/" + t.section(QLatin1Char('/'), -1);
            }
        }
        o.freed += total;
        if (isTrash || forGood) {
            ++o.permanent;
            if (!isTrash)
                o.freedNow += total;
        } else if (vanishes && !moved.isEmpty()) {
            ++o.permanent;
            o.freedNow += total;
            ownMoves << moved;
        } else {
            ++o.trashed;
            o.inTrash.unite(QSet<QString>(moved.cbegin(), moved.cend()));
        }
    }
    for (const QString &m : std::as_const(ownMoves))
        o.lines << "GELEERT    " + m;
    o.emptiedAgain = ownMoves;
    if (restart)
        o.lines << QStringLiteral("NEUSTART  sharedfilelistd (Listen „Zuletzt benutzt“)");
    return o;
}

// A Mac home of the nobody user in a tree, the installed app whose copy runs
// the driver, and the processes that keep parts of the home busy.
class EndToEndHome
{
public:
    MacTree tree{QStringLiteral("nobody")};
    MacHome home;
    HelperHarness::ClientExe client;

    EndToEndHome() : home(tree, options())
    {
        QDir().mkpath(home.temporary());
        // The bundle the privileged client belongs to.
        for (const char *file : {"plist", "service", "socket"})
            tree.writeFile(
                QStringLiteral("/Applications/Quorvel.app/Contents/Library/LaunchDaemons/com.pelkam.Quorvel.Helper.")
                + QLatin1String(file));
        const QString bundled = tree.writeFile("/Applications/Quorvel.app/Contents/MacOS/QuorvelHelper", "#!/bin/sh\n");
        QFile::setPermissions(bundled, QFile::permissions(bundled) | QFile::ExeOwner | QFile::ExeOther);
    }
    ~EndToEndHome()
    {
        for (QProcess *p : std::as_const(m_children)) {
            p->kill();
            p->waitForFinished(60000);
            delete p;
        }
    }

    static MacHome::Options options()
    {
        MacHome::Options o;
        o.user = nobody;
        o.foreignOwners = true;
        o.foreignUid = root;
        return o;
    }

    QString top() const { return QFileInfo(tree.root()).absolutePath(); }
    QString user(const QString &relative) const { return tree.userPath(relative); }

    // The settings the app would have stored, for the driver to read.
    void store(const QVariantMap &settings)
    {
        tree.activate();
        Defaults defaults(Paths::preferencesFile());
        QVariantMap all = settings;
        all.insert(QStringLiteral("helperPromptDismissed"), true);
        all.insert(QStringLiteral("cleanupShowsBlocked"), true);
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            defaults.setValue(it.key(), it.value());
    }

    // Hands the home, the temporary folder, the volume's Trash and the fake
    // tools' state to nobody, keeps what belongs to someone else, and lets
    // nobody reach the tree and record its tool calls.
    bool handOver()
    {
        ::chmod(QFile::encodeName(top()).constData(), 0755);
        QDir().mkpath(top() + QStringLiteral("/calls"));
        ::chmod(QFile::encodeName(top() + QStringLiteral("/calls")).constData(), 0777);
        const QString id = QString::number(nobody) + QLatin1Char(':') + QString::number(nobody);
        // The fake hdiutil and xcrun keep their state beside themselves.
        QStringList mine{tree.home(), home.temporary(), tree.mkdir("/usr/bin/hdiutil-state")};
        for (const char *p : {"/Volumes/Archiv/.Trashes/65534", "/usr/bin/xcrun-state"})
            if (present(tree.path(QLatin1String(p))))
                mine << tree.path(QLatin1String(p));
        if (QProcess::execute("chown", QStringList{"-R", id} + mine) != 0)
            return false;
        for (const QString &p : home.foreignPaths())
            if (::lchown(QFile::encodeName(p).constData(), root, root) != 0)
                return false;
        return true;
    }

    // A child process as nobody; the caller waits for what it must show.
    QProcess *start(const QString &program, const QStringList &args)
    {
        auto *p = new QProcess;
        m_children << p;
        p->setProcessEnvironment(HelperHarness::cleanEnvironment());
        HelperHarness::startAs(*p, nobody, program, args);
        return p->waitForStarted(60000) ? p : nullptr;
    }
    // A copy of sleep at `path`, running as nobody.
    QProcess *startSleepAt(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        if (!QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), path))
            return nullptr;
        ::chmod(QFile::encodeName(path).constData(), 0755);
        return start(path, {QStringLiteral("600")});
    }

    // Runs the driver as nobody. `between` sees the scan before the clean.
    struct Run
    {
        bool finished = false;
        int exitCode = -1;
        QString errors;
        QList<Seen> scanned;
        QSet<QString> selectedAfterScan;
        QJsonObject clean;
        QList<Seen> after;
        QStringList selectedAfter;
    };
    Run runDriver(const QString &socket, bool withHelper, const std::function<void(const QList<Seen> &)> &between = {})
    {
        QProcess p;
        QProcessEnvironment env = HelperHarness::cleanEnvironment();
        env.insert(QStringLiteral("TMPDIR"), home.temporary());
        env.insert(QStringLiteral("HOME"), tree.home());
        // The helper program root may run, made here where root can.
        env.insert(PromptHelper::variable(), PromptHelper::program());
        p.setProcessEnvironment(env);
        HelperHarness::startAs(p, nobody, client.exe,
                               {EndToEndDriver::flag, socket, tree.root(), tree.home(),
                                withHelper ? QStringLiteral("helper") : QStringLiteral("cancel")});
        Run run;
        // Bounds far beyond a loaded machine; the driver answers long before.
        while (p.waitForStarted(60000) && !p.canReadLine() && p.state() == QProcess::Running)
            p.waitForReadyRead(600000);
        const QByteArray scanLine = p.readLine();
        if (scanLine.startsWith("SCAN ")) {
            const QJsonObject scan = QJsonDocument::fromJson(scanLine.mid(5)).object();
            run.scanned = parseItems(scan.value("items").toArray());
            for (const QJsonValue &v : scan.value("selected").toArray())
                run.selectedAfterScan << v.toString();
            if (between)
                between(run.scanned);
            p.write("clean\n");
        }
        p.closeWriteChannel();
        run.finished = p.waitForFinished(900000);
        if (!run.finished) {
            p.kill();
            p.waitForFinished(60000);
        }
        run.exitCode = p.exitCode();
        run.errors = QString::fromUtf8(scanLine + p.readAllStandardError());
        const QByteArray rest = p.readAllStandardOutput();
        if (rest.startsWith("CLEAN ")) {
            run.clean = QJsonDocument::fromJson(rest.mid(6)).object();
            run.after = parseItems(run.clean.value("items").toArray());
            for (const QJsonValue &v : run.clean.value("selected").toArray())
                run.selectedAfter << v.toString();
        }
        return run;
    }

private:
    QList<QProcess *> m_children;
};

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The engine runs as another user beside the real helper.
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        if (QStandardPaths::findExecutable(QStringLiteral("lsof")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("bsdtar")).isEmpty())
            QSKIP("needs lsof and bsdtar: the engine's tools do real work on the tree");
        QVERIFY2(QFileInfo(BuildTree::helperExecutable()).isExecutable(),
                 "QuorvelHelper is missing from the built bundle");
    }

    void scanCleanAndRescanThroughTheHelper();
    void installerSkippedWhenThePromptIsDismissed();
};

void TestEndToEnd::scanCleanAndRescanThroughTheHelper()
{
    EndToEndHome h;
    QVERIFY(h.client.prepare());
    QVERIFY2(h.home.generate(), qPrintable(h.home.error()));
    h.store(MacHome::settings());
    const QString held = h.home.temporary() + "/ol-download-9941.tmp";
    const QString installer = h.tree.path("/Applications/Install macOS Sonoma.app");
    QVERIFY(present(held) && present(installer));
    // A self-updater's cache, kept while an updater process runs.
    const QString updaterCache = h.user("Library/Caches/com.example.harbor.ShipIt");
    FileAge::allocate(updaterCache + "/update.zip", 16 * 1024);
    QVERIFY(h.handOver());
    // What only root may remove: a folder the system left in the user's Trash.
    const QString systemTrash = h.user(".Trash/System Leftovers");
    FileAge::allocate(systemTrash + "/inner", 12 * 1024);
    QCOMPARE(ownerOf(systemTrash), root);
    QCOMPARE(ownerOf(installer), root);

    // Real processes of the user: a running application, an updater at work,
    // npm installing, and a shell holding a temporary file open.
    const QString cartograph = h.tree.path("/Applications/Cartograph.app/Contents/MacOS/Cartograph");
    QProcess *app = h.startSleepAt(cartograph);
    QProcess *shipIt = h.startSleepAt(h.top() + "/bin/ShipIt");
    QProcess *npm = h.start("bash", {"-c", "exec -a 'node /usr/local/lib/node_modules/npm/bin/npm-cli.js install' sleep 600"});
    QProcess *holder = h.start("bash", {"-c", "exec 3<\"$1\" && exec sleep 600", "sh", held});
    QVERIFY(app && shipIt && npm && holder);
    QTRY_COMPARE_WITH_TIMEOUT(procLink(app->processId(), "exe"), cartograph, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(procFile(shipIt->processId(), "comm"), QByteArray("ShipIt\n"), 60000);
    // npm's own name once bash has become it: before, setpriv's and bash's
    // command lines hold the name too.
    QTRY_VERIFY_WITH_TIMEOUT(procFile(npm->processId(), "cmdline")
                                 .startsWith("node /usr/local/lib/node_modules/npm/bin/npm-cli.js install"),
                             60000);
    QTRY_COMPARE_WITH_TIMEOUT(procLink(holder->processId(), "fd/3"), held, 60000);

    HelperHarness::HelperProcess helper(h.tree.root(), h.client.exe);
    QVERIFY2(helper.waitReady(), qPrintable(helper.output()));

    Sizes sizes;
    const EndToEndHome::Run run = h.runDriver(helper.socket(), true, [&](const QList<Seen> &scanned) {
        for (const Seen &s : scanned) {
            for (const QString &t : s.targets) {
                sizes.contents.insert(t, DiskSize::of(t));
                struct stat st{};
                if (::lstat(QFile::encodeName(t).constData(), &st) == 0 && S_ISDIR(st.st_mode))
                    sizes.folderEntry.insert(t, qint64(st.st_blocks) * 512);
            }
        }
    });
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.errors));

    // ---- scan: what the home holds, as the processes change it ----
    QList<MacHome::Finding> expected = h.home.expected();
    for (MacHome::Finding &f : expected) {
        const bool busy = (f.category == "caches" && f.title == "Cartograph")
            || (f.category == "devPackages" && f.title == "npm");
        if (busy) {
            f.status = QStringLiteral("blocked");
            f.proposed = false;
        }
        if (f.category == "temporary") // the held file is left out
            f.title = QStringLiteral("%1 temporäre Einträge").arg(f.title.section(' ', 0, 0).toInt() - 1);
    }
    expected << MacHome::Finding{"caches", "Harbor", "blocked", false, updaterCache};
    // Offered once: what the Caches entries "Google" and "Firefox" hold is
    // the browsers' caches, and Claude Code's folder holds what the Caches
    // finding of the same name lists.
    expected.removeIf([](const MacHome::Finding &f) {
        return (f.category == "caches" && (f.title == "Google" || f.title == "Firefox"))
            || (f.category == "aiTools" && f.title == "Claude Code");
    });
    QCOMPARE(shown(run.scanned), shown(expected));
    QCOMPARE(titled(run.scanned, "caches", "Cartograph")->reason,
             QStringLiteral("„Cartograph“ läuft – zum Bereinigen bitte beenden."));
    QCOMPARE(at(run.scanned, updaterCache)->reason,
             QStringLiteral("Ein Updater installiert gerade im Hintergrund – bitte später bereinigen."));
    QCOMPARE(titled(run.scanned, "devPackages", "npm")->reason,
             QStringLiteral("npm läuft gerade – bitte später bereinigen."));
    QSet<QString> proposed;
    for (const Seen &s : run.scanned)
        if (s.proposed)
            proposed << s.id;
    QCOMPARE(run.selectedAfterScan, proposed);
    const Seen *trash = titled(run.scanned, "trash", "Papierkorb");
    QVERIFY(trash->targets.contains(systemTrash));
    for (const Seen &s : run.scanned)
        QVERIFY2(!s.targets.contains(held) && !s.targets.contains(h.user("Library/Caches/com.example.beacon/SystemLock")),
                 qPrintable(s.title));

    // ---- clean: the log, the report, where each item ended ----
    const Outcome o = outcomeOf(run.scanned, sizes, h.tree.home());
    QCOMPARE(lastRun(h.user("Library/Logs/Quorvel/Bereinigen.log")), o.lines);
    const QJsonObject report = run.clean.value("report").toObject();
    QCOMPARE(report.value("skipped").toArray(), QJsonArray());
    QCOMPARE(report.value("permanent").toInt(), o.permanent);
    QCOMPARE(report.value("trashed").toInt(), o.trashed);
    QCOMPARE(qint64(report.value("freed").toDouble()), o.freed);
    QCOMPARE(qint64(report.value("freedNow").toDouble()), o.freedNow);
    QList<std::pair<QString, qint64>> emptied;
    qint64 emptiedBytes = 0;
    for (const QJsonValue &v : report.value("emptiedTrash").toArray()) {
        emptied.append({v.toObject().value("path").toString(), qint64(v.toObject().value("bytes").toDouble())});
        emptiedBytes += emptied.last().second;
    }
    QCOMPARE(emptied, o.emptiedTrash);

    // Simulators went through the developer tools.
    const QList<QStringList> xcrun = h.tree.calls("/usr/bin/xcrun");
    QList<QStringList> deletions;
    for (const Seen &s : run.scanned) {
        if (s.action == QLatin1String("simulator"))
            deletions << QStringList{"simctl", "delete", s.identifier};
        else if (s.action == QLatin1String("simulatorRuntime"))
            deletions << QStringList{"simctl", "runtime", "delete", s.identifier};
    }
    QCOMPARE(deletions.size(), 2);
    for (const QStringList &d : std::as_const(deletions))
        QVERIFY2(xcrun.contains(d), qPrintable(d.join(' ')));
    for (const QString &gone : o.gone)
        QVERIFY2(!present(gone), qPrintable(gone));
    for (const QString &t : o.inTrash)
        QVERIFY2(present(t), qPrintable(t));
    for (const QString &t : o.emptiedAgain)
        QVERIFY2(!present(t), qPrintable(t));
    for (const Seen &s : run.scanned)
        if (!selectable(s))
            for (const QString &t : s.targets)
                QVERIFY2(present(t), qPrintable(t));
    QVERIFY(present(held));
    const QString installerInTrash = h.user(".Trash/Install macOS Sonoma.app");
    QVERIFY(o.inTrash.contains(installerInTrash));
    QVERIFY(present(installerInTrash + "/Contents/SharedSupport/SharedSupport.dmg"));
    QCOMPARE(ownerOf(installerInTrash), uid_t(nobody));
    Defaults defaults(Paths::preferencesFile());
    QCOMPARE(TrashLedger(defaults).recentPaths(), o.inTrash);

    // The helper did what the user could not, and nothing else.
    const QString uid = QStringLiteral("QuorvelHelper uid=%1 ").arg(nobody);
    QCOMPARE(helper.stopAndLogOperations(),
             (QStringList{uid + "unlock(path: \"" + systemTrash + "\") → OK",
                          uid + "remove(path: \"" + systemTrash + "\") → OK",
                          uid + "move(from: \"" + installer + "\", to: \"" + installerInTrash + "\") → OK",
                          uid + QStringLiteral("setOwner(path: \"%1\", uid: %2, gid: %2) → OK").arg(installerInTrash).arg(nobody)}));

    // Savings: what left the disk now plus the emptied Trash, as one entry.
    QFile savingsFile(h.user("Library/Application Support/Quorvel/Freigegeben.json"));
    QVERIFY(savingsFile.open(QIODevice::ReadOnly));
    const std::optional<SavingsCenter::Store> store = SavingsCenter::decode(savingsFile.readAll());
    QVERIFY(store);
    QCOMPARE(store->entries.size(), 1);
    QCOMPARE(store->entries.first().source, SavingsCenter::Source::cleanup);
    QCOMPARE(store->entries.first().bytes, o.freedNow + emptiedBytes);
    QCOMPARE(store->entries.first().title, QStringLiteral("Bereinigung"));
    const QJsonObject reward = run.clean.value("reward").toObject();
    QCOMPARE(reward.value("title").toString(), QStringLiteral("freigegeben"));
    QCOMPARE(reward.value("subtitle").toString(),
             QStringLiteral("%1 Einträge bereinigt · teils im Papierkorb").arg(o.permanent + o.trashed));
    QCOMPARE(qint64(reward.value("bytes").toDouble()), o.freed);
    QCOMPARE(run.clean.value("promptCalls").toInt(), 0);

    // ---- rescan: what stayed ----
    QList<Shown> stayed;
    for (const Seen &s : run.scanned)
        if (!selectable(s))
            stayed << Shown{s.category, s.title, s.kind, s.proposed, s.url};
    stayed << Shown{"trash", "Gerade von Quorvel in den Papierkorb gelegt", "likely", false, h.user(".Trash")};
    // The Caches entries of the browsers hold nothing of theirs any more:
    // offered for review again, with the profile folders the browsers left.
    stayed << Shown{"caches", "Firefox", "likely", false, h.user("Library/Caches/Firefox")}
           << Shown{"caches", "Google", "likely", false, h.user("Library/Caches/Google")};
    std::sort(stayed.begin(), stayed.end());
    QCOMPARE(shown(run.after), stayed);
    const QStringList recent = titled(run.after, "trash", "Gerade von Quorvel in den Papierkorb gelegt")->targets;
    QCOMPARE(QSet<QString>(recent.cbegin(), recent.cend()), o.inTrash);
    QCOMPARE(run.selectedAfter, QStringList());
}

void TestEndToEnd::installerSkippedWhenThePromptIsDismissed()
{
    EndToEndHome h;
    QVERIFY(h.client.prepare());
    h.tree.writeFile("/System/Library/CoreServices/SystemVersion.plist",
                     xmlPlist({{"ProductName", "macOS"}, {"ProductVersion", "15.1"}}));
    const QString installer =
        h.tree.makeApp("/Applications/Install macOS Sonoma.app", "com.apple.InstallAssistant.Sonoma", "19.6");
    h.store({{QStringLiteral("cleanupEnabledCategories"), QVariantList{QStringLiteral("macosInstallers")}}});
    QVERIFY(h.handOver());

    const EndToEndHome::Run run = h.runDriver(QStringLiteral("-"), false);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.errors));
    const QList<Shown> offered{{"macosInstallers", "Install macOS Sonoma", "safe", true, installer}};
    QCOMPARE(shown(run.scanned), offered);

    const QString cancelled = QStringLiteral("Abgebrochen – kein Admin-Passwort eingegeben.");
    const QJsonObject report = run.clean.value("report").toObject();
    QCOMPARE(report.value("skipped").toArray(),
             (QJsonArray{QJsonObject{{"title", "Install macOS Sonoma"}, {"reason", cancelled}}}));
    QCOMPARE(report.value("permanent").toInt() + report.value("trashed").toInt(), 0);
    QCOMPARE(report.value("freed").toDouble(), 0.0);
    QCOMPARE(lastRun(h.user("Library/Logs/Quorvel/Bereinigen.log")),
             QStringList{"FEHLER Install macOS Sonoma: " + cancelled});
    QCOMPARE(run.clean.value("promptCalls").toInt(), 1);
    QCOMPARE(run.clean.value("reward").toObject(), QJsonObject());

    // Untouched, and offered again.
    QVERIFY(present(installer + "/Contents/Info.plist"));
    QCOMPARE(ownerOf(installer), root);
    QVERIFY(!present(h.user(".Trash/Install macOS Sonoma.app")));
    Defaults defaults(Paths::preferencesFile());
    QCOMPARE(TrashLedger(defaults).recentPaths(), QSet<QString>()); // nothing went to the Trash
    QCOMPARE(shown(run.after), offered);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 6 && std::strcmp(argv[1], EndToEndDriver::flag) == 0)
        return EndToEndDriver::run(argc, argv);
    QCoreApplication app(argc, argv);
    TestEndToEnd test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
