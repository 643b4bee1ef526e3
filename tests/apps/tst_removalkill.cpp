// An app removal killed before each of its file steps in turn, in both modes:
// after the restart every file of the app is in its place, in the Trash with
// its record, or deliberately gone with its log line; the undo brings all of
// it back; and a removal cut off while anything of the app is left can be
// started again from the list (the bundle reads as the app).
#include "fixtures/BuildTree.h"
#include "support/PromptHelper.h"
#include "AppsFixture.h"
#include "Defaults.h"
#include "FdWalk.h"
#include "DisplayText.h"
#include "KillAtStep.h"
#include "MacTree.h"
#include "Paths.h"
#include "Privileged.h"
#include "Remover.h"
#include "Shell.h"
#include "ToolTable.h"
#include "TrashLedger.h"
#include "VolumeBounds.h"
#include "support/MountCases.h"
#include "support/TmpfsMount.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QTest>

#include <cstring>

namespace {

const QString kBundle = QStringLiteral("/Applications/Spotify.app");
const QString kSecondCopy = QStringLiteral("~/Applications/Spotify.app");

// Mac paths of the app's files besides its bundle, with their kinds.
struct Item
{
    QString macPath;
    QByteArray content; // empty: a folder given by its files below
    Leftover::Kind kind;
    bool admin = false;
};

const QList<Item> &items()
{
    using K = Leftover::Kind;
    static const QList<Item> list{
        {"~/Library/Application Support/Spotify Ü", {}, K::support},
        {"~/Library/Caches/com.spotify.client", {}, K::caches},
        {"~/Library/Preferences/com.spotify.client.plist", "prefs", K::preferences},
        {"~/Library/Logs/DiagnosticReports/Spotify-2026-01-02-101010.ips", "crash", K::crashReports},
        {"~/Library/Application Support/Spotify AB/Player/state", "state", K::support},
        {"/Library/Application Support/Spotify/helper dat", "root's", K::support, true},
    };
    return list;
}

// Files inside the folder items.
const QMap<QString, QByteArray> &folderFiles()
{
    static const QMap<QString, QByteArray> files{
        {"~/Library/Application Support/Spotify Ü/Bericht\nGELÖSCHT   wichtig.mov", "film"},
        {"~/Library/Application Support/Spotify Ü/Daten äöü.bin", "daten"},
        {"~/Library/Caches/com.spotify.client/Data/index", "index"},
        {"~/Library/Caches/com.spotify.client/Storage äö", "storage"},
    };
    return files;
}

QString physical(const QString &macPath)
{
    if (macPath.startsWith(QLatin1Char('~')))
        return Paths::user(macPath.mid(2));
    return Paths::system(macPath);
}

QList<Leftover> leftovers()
{
    QList<Leftover> out;
    Leftover bundle;
    bundle.url = Paths::system(kBundle);
    bundle.kind = Leftover::Kind::appBundle;
    bundle.confidence = Leftover::Confidence::certain;
    out << bundle;
    for (const Item &i : items()) {
        Leftover l;
        l.url = physical(i.macPath);
        l.kind = i.kind;
        l.confidence = Leftover::Confidence::certain;
        l.requiresAdmin = i.admin;
        l.size = 10;
        out << l;
    }
    return out;
}

// The privileged batch takes the password path; its stand-in runs the real
// command line (CI runs as root, so it has the rights).
void usePasswordStandIn()
{
    Privileged::Environment env;
    env.bundlePath = Paths::system(QStringLiteral("/Users/Shared/NoHelper"));
    // Walking steps run the build's helper program, as the app runs its bundle's.
    env.helperProgram = PromptHelper::program();
    env.promptRunner = [](const QString &, const QStringList &args, double) {
        const Shell::Result r = Shell::runWith(PromptHelper::callerEnvironment(), args.at(0), args.mid(1), 30);
        return AdminPrompt::ToolResult{r.status, r.output, r.error};
    };
    Privileged::setEnvironment(env);
}

RemovalMode modeOf(const char *text)
{
    return std::strcmp(text, "permanent") == 0 ? RemovalMode::permanent : RemovalMode::trash;
}

// The child: one removal of the small fixture.
int removeInChild(const char *root, const char *home, const char *mode)
{
    Paths::setSystemRoot(QString::fromLocal8Bit(root));
    Paths::setHome(QString::fromLocal8Bit(home));
    ToolTable::setDesktopRoot(QString::fromLocal8Bit(root));
    AppsFixture::installWritability(QString::fromLocal8Bit(root));
    usePasswordStandIn();
    const auto app = InstalledApp::fromBundle(Paths::system(kBundle));
    if (!app)
        return 2;
    const RemovalReport report = Remover::remove(leftovers(), *app, modeOf(mode));
    return report.failed.isEmpty() ? 0 : 3;
}

class TestRemovalKill : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;
    QMap<QString, QByteArray> m_before; // every file of the fixture, by physical path

    void build()
    {
        m_tree = std::make_unique<MacTree>();
        m_tree->activate();
        AppsFixture::installWritability(m_tree->root());
        m_tree->makeApp(kBundle, QStringLiteral("com.spotify.client"), QStringLiteral("1.2"));
        // A second copy of the app with the same identifier, never touched.
        const QString second = m_tree->userPath(QStringLiteral("Applications"));
        QDir().mkpath(second);
        m_tree->makeApp(QStringLiteral("/Users/tester/Applications/Spotify.app"), QStringLiteral("com.spotify.client"),
                        QStringLiteral("1.1"));
        m_tree->mkdir(QStringLiteral("/Users/Shared/NoHelper"));
        auto write = [](const QString &path, const QByteArray &content) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        };
        for (const Item &i : items()) {
            if (!i.content.isEmpty())
                write(physical(i.macPath), i.content);
        }
        for (auto it = folderFiles().cbegin(); it != folderFiles().cend(); ++it)
            write(physical(it.key()), it.value());
        // Someone else's crash report went before: the app's is the folder's last.
        Defaults::resetShared();
        Defaults::shared().setValue(QStringLiteral("helperPromptDismissed"), true);
        usePasswordStandIn();
        m_before = files();
    }

    // Every file below the tree (the Trash, the logs and the defaults aside).
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(m_tree->root(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("/.Trash")) || path.startsWith(Paths::user(QStringLiteral("Library/Logs/Quorvel")))
                || path.startsWith(Paths::appSupport()) || path.contains(QLatin1String("/Preferences/com.pelkam"))
                || path.contains(QLatin1String("/usr/")) || path.contains(QLatin1String("/.calls")))
                continue;
            QFile f(path);
            out.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
        }
        return out;
    }

    static QByteArray contentOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString log() const
    {
        InstalledApp app;
        app.bundleID = QStringLiteral("com.spotify.client");
        return QString::fromUtf8(contentOf(Remover::logURL(app)));
    }

    KillAtStep::Run runChild(RemovalMode mode, int n)
    {
        return KillAtStep::run(QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--remove"), m_tree->root(), m_tree->home(),
                                mode == RemovalMode::trash ? QStringLiteral("trash") : QStringLiteral("permanent")},
                               n);
    }

    static bool ofTheApp(const QString &path)
    {
        const QList<Leftover> all = leftovers();
        return std::any_of(all.cbegin(), all.cend(), [&](const Leftover &l) {
            return path == l.url || path.startsWith(l.url + QLatin1Char('/'));
        });
    }

    // What is wrong after the restart; empty when all holds.
    QStringList problemsAfterRestart(RemovalMode mode)
    {
        QStringList problems;
        Defaults::resetShared(); // the child wrote the defaults
        const QString bundle = Paths::system(kBundle);
        std::optional<Remover::OpenRemoval> mine;
        for (const Remover::OpenRemoval &o : Remover::openRemovals()) {
            if (o.app.url == bundle)
                mine = o;
        }
        const RemovalReport report = mine ? mine->report : RemovalReport{};
        const QSet<QString> recent = TrashLedger().recentPaths();
        const QString logText = log();

        bool anyLeft = false;
        for (auto it = m_before.cbegin(); it != m_before.cend(); ++it) {
            const QString &path = it.key();
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
                if (contentOf(path) != it.value())
                    problems << "changed " + path;
                anyLeft = anyLeft || ofTheApp(path);
                continue;
            }
            const auto holder = std::find_if(report.removed.cbegin(), report.removed.cend(), [&](const Leftover &l) {
                return path == l.url || path.startsWith(l.url + QLatin1Char('/'));
            });
            if (holder == report.removed.cend()) {
                problems << "unrecorded " + path;
                continue;
            }
            if (!logText.contains(QStringLiteral("  ✓ ") + DisplayText::oneLine(holder->url) + QLatin1Char('\n')))
                problems << "no log line for " + holder->url;
            if (mode == RemovalMode::permanent)
                continue;
            if (!holder->trashedURL) {
                problems << "no Trash place for " + path;
                continue;
            }
            if (contentOf(*holder->trashedURL + path.mid(holder->url.size())) != it.value())
                problems << "lost " + path;
            if (!recent.contains(TrashLedger::standardized(*holder->trashedURL)))
                problems << "no ledger key for " + *holder->trashedURL;
        }
        // Nothing set aside is left over, and every ledger key names what lies there.
        QDirIterator all(m_tree->root(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
        while (all.hasNext()) {
            const QString path = all.next();
            if (path.contains(QLatin1String(".quorvel-")))
                problems << "litter " + path;
        }
        for (const QString &key : recent) {
            if (!QFileInfo(key).exists() && !QFileInfo(key).isSymLink())
                problems << "stale ledger key " + key;
        }
        // The crash reporter's folder is everybody's.
        if (!QFileInfo(Paths::user(QStringLiteral("Library/Logs/DiagnosticReports"))).isDir())
            problems << QStringLiteral("DiagnosticReports went");
        // While anything of the app is left, the list still shows it.
        if (anyLeft && !InstalledApp::fromBundle(bundle))
            problems << QStringLiteral("the app is no longer listed (its bundle is gone or a husk), yet files of it are left");
        if (!problems.isEmpty())
            return problems;

        if (mode == RemovalMode::trash) {
            // "Rückgängig machen" after the restart brings every file back.
            if (mine) {
                const RestoreReport restored = Remover::restore(report, mine->app);
                for (const FailedLeftover &f : restored.failed)
                    problems << "undo failed for " + f.item.url + ": " + f.message;
            }
            if (files() != m_before)
                problems << QStringLiteral("not all back after the undo");
            for (const Remover::OpenRemoval &o : Remover::openRemovals()) {
                if (o.app.url == bundle)
                    problems << QStringLiteral("still open after a full undo");
            }
            return problems;
        }
        // Permanent: the user finishes the report and removes the rest.
        if (mine)
            Remover::closeRemoval(mine->app);
        if (!anyLeft)
            return problems;
        QList<Leftover> rest;
        for (const Leftover &l : leftovers()) {
            if (QFileInfo::exists(l.url))
                rest << l;
        }
        const RemovalReport again = Remover::remove(rest, *InstalledApp::fromBundle(bundle), RemovalMode::permanent);
        for (const FailedLeftover &f : again.failed)
            problems << "the second run failed for " + f.item.url + ": " + f.message;
        for (auto it = m_before.cbegin(); it != m_before.cend(); ++it) {
            if (ofTheApp(it.key()) && QFileInfo::exists(it.key()))
                problems << "left after the second run: " + it.key();
        }
        return problems;
    }

private slots:
    void cleanup()
    {
        Privileged::setEnvironment({});
        m_tree.reset();
        Defaults::resetShared();
    }

    void killedAtEveryStep_data()
    {
        QTest::addColumn<RemovalMode>("mode");
        QTest::newRow("trash") << RemovalMode::trash;
        QTest::newRow("permanent") << RemovalMode::permanent;
    }

    void killedAtEveryStep()
    {
        QFETCH(RemovalMode, mode);
        build();
        const KillAtStep::Run whole = runChild(mode, 0);
        QVERIFY2(whole.exitCode == 0, whole.errors.constData());
        QVERIFY(whole.steps > 0);
        const QStringList uncut = problemsAfterRestart(mode);
        QVERIFY2(uncut.isEmpty(), qPrintable("uncut: " + uncut.join(QStringLiteral("; "))));
        for (int n = 1; n <= whole.steps; ++n) {
            build();
            const KillAtStep::Run cut = runChild(mode, n);
            QVERIFY2(cut.killed, cut.errors.constData());
            const QStringList problems = problemsAfterRestart(mode);
            const QByteArray where = cut.errors.mid(cut.errors.lastIndexOf("@@killed")).trimmed();
            QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("killed at %1 of %2 (%3): %4")
                                                        .arg(n).arg(whole.steps)
                                                        .arg(QString::fromLocal8Bit(where), problems.join(QStringLiteral("; ")))));
        }
        qInfo("%s: killed at each of %d steps", QTest::currentDataTag(), whole.steps);
    }

    // Killed after a folder was set aside, before it was deleted: the restart
    // finishes the delete, but a volume mounted inside the folder stays, the
    // folder goes back under its own name, and the report names it as kept,
    // with the reason.
    void restartKeepsAVolumeInsideWhatWasSetAside()
    {
        QString caches; // in the tree of the last build
        const auto withVolume = [&](std::unique_ptr<TmpfsMount> *volume) {
            build();
            caches = physical(QStringLiteral("~/Library/Caches/com.spotify.client"));
            *volume = std::make_unique<TmpfsMount>(caches + QStringLiteral("/Data/Fremdes Volume"));
            QFile foreign((*volume)->folder() + QStringLiteral("/auf dem Volume.txt"));
            QVERIFY(!(*volume)->mounted() || foreign.open(QIODevice::WriteOnly));
            foreign.write("fremd");
        };
        std::unique_ptr<TmpfsMount> volume;
        withVolume(&volume);
        QUORVEL_SKIP_WITHOUT(*volume);
        // The step that deletes the folder set aside.
        const KillAtStep::Run whole = runChild(RemovalMode::permanent, 0);
        int deleteStep = 0;
        for (const QByteArray &line : whole.errors.split('\n')) {
            if (line.startsWith("@@step ") && line.contains(" delete ") && line.contains(".com.spotify.client"))
                deleteStep = line.split(' ').at(1).toInt();
        }
        QVERIFY2(deleteStep > 0, whole.errors.constData());
        volume.reset();
        withVolume(&volume);
        QUORVEL_SKIP_WITHOUT(*volume);
        const KillAtStep::Run cut = runChild(RemovalMode::permanent, deleteStep);
        QVERIFY2(cut.killed, cut.errors.constData());
        QVERIFY(!QFileInfo::exists(caches));
        QVERIFY(!QFileInfo::exists(caches));

        Defaults::resetShared();
        std::optional<Remover::OpenRemoval> mine;
        for (const Remover::OpenRemoval &o : Remover::openRemovals()) {
            if (o.app.url == Paths::system(kBundle))
                mine = o;
        }
        QVERIFY(mine);
        const auto kept = std::find_if(mine->report.failed.cbegin(), mine->report.failed.cend(),
                                       [&](const FailedLeftover &f) { return f.item.url == caches; });
        QVERIFY(kept != mine->report.failed.cend());
        QCOMPARE(kept->message, FdWalk::otherVolumeText(Paths::macPath(caches) + QStringLiteral("/Data/Fremdes Volume")));
        QVERIFY(std::none_of(mine->report.removed.cbegin(), mine->report.removed.cend(),
                             [&](const Leftover &l) { return l.url == caches; }));
        QCOMPARE(contentOf(volume->folder() + QStringLiteral("/auf dem Volume.txt")), QByteArray("fremd"));
        const auto all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
        QCOMPARE(QDir(caches).entryList(all), QStringList{"Data"});
        QCOMPARE(QDir(caches + QStringLiteral("/Data")).entryList(all), QStringList{"Fremdes Volume"});
        QCOMPARE(QDir(QFileInfo(caches).path()).entryList({"*.quorvel-*"}, all), QStringList());
        Remover::closeRemoval(mine->app);
    }

    // The one table of mounts after a restart: a removal for good killed
    // after it set a folder aside. A mount inside it (there before the run)
    // stays and the folder goes back under its own name; a mount made on
    // the folder set aside stays whole there. Either way what the mount
    // shows is untouched and the report names the folder as kept.
    void restartAgainstTheMounts_data() { MountCase::addRows(); }
    void restartAgainstTheMounts()
    {
        QFETCH(int, mountCase);
        const bool onTarget = mountCase == MountCase::tmpfsOnTarget || mountCase == MountCase::bindOnTarget;
        build();
        const KillAtStep::Run whole = runChild(RemovalMode::permanent, 0);
        int deleteStep = 0;
        for (const QByteArray &line : whole.errors.split('\n')) {
            if (line.startsWith("@@step ") && line.contains(" delete ") && line.contains(".com.spotify.client"))
                deleteStep = line.split(' ').at(1).toInt();
        }
        QVERIFY2(deleteStep > 0, whole.errors.constData());
        build(); // a new tree: the paths are its own
        const QString caches = physical(QStringLiteral("~/Library/Caches/com.spotify.client"));
        const QString aside = QFileInfo(caches).path() + QStringLiteral("/.com.spotify.client.quorvel-entfernt");
        std::unique_ptr<MountCase> m;
        if (!onTarget) {
            m = std::make_unique<MountCase>(mountCase, caches, m_tree->root());
            QUORVEL_SKIP_WITHOUT(*m);
        }
        const KillAtStep::Run cut = runChild(RemovalMode::permanent, deleteStep);
        QVERIFY2(cut.killed, cut.errors.constData());
        QVERIFY(QFileInfo::exists(aside));
        if (onTarget) {
            m = std::make_unique<MountCase>(mountCase, aside, m_tree->root());
            QUORVEL_SKIP_WITHOUT(*m);
        }

        Defaults::resetShared();
        std::optional<Remover::OpenRemoval> mine;
        for (const Remover::OpenRemoval &o : Remover::openRemovals()) {
            if (o.app.url == Paths::system(kBundle))
                mine = o;
        }
        QVERIFY(mine);
        QVERIFY(m->untouched());
        const auto kept = std::find_if(mine->report.failed.cbegin(), mine->report.failed.cend(),
                                       [&](const FailedLeftover &f) { return f.item.url == caches; });
        QVERIFY(kept != mine->report.failed.cend());
        QVERIFY(std::none_of(mine->report.removed.cbegin(), mine->report.removed.cend(),
                             [&](const Leftover &l) { return l.url == caches; }));
        if (onTarget) {
            QCOMPARE(kept->message, m->isBind() ? VolumeBounds::keptText(VolumeBounds::Verdict::mountRoot, Paths::macPath(aside), S_IFDIR)
                                                : FdWalk::otherVolumeText(Paths::macPath(aside)));
        } else {
            QCOMPARE(kept->message, m->keptText(Paths::macPath(m->mountPoint())));
            QVERIFY(!QFileInfo::exists(aside));
        }
        Remover::closeRemoval(mine->app);
    }
};

} // namespace

int main(int argc, char **argv)
{
    KillAtStep::takeArguments(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--remove") == 0) {
        QCoreApplication app(argc, argv);
        return removeInChild(argv[2], argv[3], argv[4]);
    }
    QCoreApplication app(argc, argv);
    TestRemovalKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_removalkill.moc"
