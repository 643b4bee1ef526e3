// The removal run killed right before each of its file steps in turn, in a
// child: whatever it deleted, emptied or moved to the Trash before the kill
// has its line in "Bereinigen.log" (written escaped), nothing outside the
// findings went, and a second run finishes the job.
#include "CleanupRunner.h"
#include "Defaults.h"
#include "DisplayText.h"
#include "KillAtStep.h"
#include "RunnerTestSupport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QTest>

#include <cstring>

namespace {

using C = CleanupCategory;

// The fixture's findings below `home`; the files are made by write().
struct Fixture
{
    struct Target
    {
        QString path;
        C category;
    };
    QList<CleanupItem> items;
    QList<Target> targets;
    QStringList files;   // every file made, below a target or not
    QStringList outside; // files that belong to no finding

    explicit Fixture(const QString &home)
    {
        const QString cache = home + "/Library/Caches/com.example.Jäger";
        files << cache + "/Bild 1.png" << cache + "/Ordner\nneu/x.bin" << cache + "/Ordner\nneu/y.bin"
              << cache + "/Bericht\nGELÖSCHT   wichtig.mov" << home + "/Library/Logs/Alt Tool/old.log"
              << home + "/.Trash/Brief an Jörg.txt" << home + "/.Trash/Ordner ä/a" << home + "/Movies/Film ä.mov"
              << home + "/Downloads/Setup Ü.dmg";
        outside << home + "/Documents/Wichtig.txt" << home + "/Library/Caches/com.example.Jäger.txt";
        add(C::caches, cache, {cache + "/Bild 1.png", cache + "/Ordner\nneu", cache + "/Bericht\nGELÖSCHT   wichtig.mov"});
        add(C::logs, home + "/Library/Logs/Alt Tool/old.log");
        add(C::trash, home + "/.Trash", {home + "/.Trash/Brief an Jörg.txt", home + "/.Trash/Ordner ä"});
        add(C::largeFiles, home + "/Movies/Film ä.mov");
        add(C::installers, home + "/Downloads/Setup Ü.dmg");
    }

    void add(C category, const QString &url, const QStringList &targets = {})
    {
        CleanupItem item;
        item.category = category;
        item.url = url;
        item.title = QFileInfo(url).fileName();
        item.targets = targets;
        item.status = CleanupItem::Status::safe();
        items << item;
        for (const QString &t : item.paths())
            this->targets << Target{t, category};
    }

    void write() const
    {
        for (const QString &f : files + outside) {
            QDir().mkpath(QFileInfo(f).absolutePath());
            QFile out(f);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(5000, 'q'));
        }
    }

    QList<CleanupItem> measured() const
    {
        QList<CleanupItem> out = items;
        for (CleanupItem &item : out)
            for (const QString &p : item.paths())
                item.size += DiskSize::of(p);
        return out;
    }
};

// Whether anything the target held is gone from its place.
bool touched(const QString &target, const QStringList &files)
{
    if (!present(target))
        return true;
    for (const QString &f : files)
        if ((f == target || f.startsWith(target + "/")) && !present(f))
            return true;
    return false;
}

QStringList logLines()
{
    QFile f(CleanupRunner::logFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

QStringList trashNames(const QString &home)
{
    QStringList out;
    QDirIterator it(home + "/.Trash", QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext())
        out << it.next();
    return out;
}

// Child: the run over the fixture of the tree whose root and home are given.
int runChild(const char *root, const char *home)
{
    Paths::setSystemRoot(QString::fromLocal8Bit(root));
    Paths::setHome(QString::fromLocal8Bit(home));
    Defaults::resetShared();
    const Fixture fixture(Paths::home());
    CleanupRunner::run(fixture.measured(), true);
    return 0;
}

class TestRunnerKilled : public QObject
{
    Q_OBJECT

    struct Tree
    {
        RunTree t;
        Fixture fixture{t.tree.home()};
        Tree()
        {
            t.tree.fakeToolScript("/usr/sbin/lsof", "exit 0\n");
            fixture.write();
        }
        KillAtStep::Run run(int n)
        {
            return KillAtStep::run(QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("--child"), t.tree.root(), t.tree.home()}, n);
        }
    };

    // What a cut-off or whole run left: each target touched has its line,
    // a Trash move emptied again its GELEERT line, nothing else went.
    static void checkLogged(const Tree &tree, bool whole)
    {
        const QStringList lines = logLines();
        const QString home = tree.t.tree.home();
        for (const QString &f : tree.fixture.outside)
            QVERIFY2(present(f), qPrintable(f));
        for (const QString &line : lines)
            QVERIFY2(!line.startsWith(QStringLiteral("GELÖSCHT   wichtig")), qPrintable(line));
        for (const Fixture::Target &target : tree.fixture.targets) {
            const bool gone = touched(target.path, tree.fixture.files);
            if (whole)
                QVERIFY2(gone, qPrintable(target.path));
            if (!gone)
                continue;
            const char *tag = target.category == C::trash ? "GELEERT    "
                : target.category == C::largeFiles || target.category == C::installers ? "PAPIERKORB "
                                                                                        : "GELÖSCHT   ";
            const QString expected = QString::fromUtf8(tag) + DisplayText::oneLine(target.path);
            QVERIFY2(lines.contains(expected), qPrintable(expected + "\n" + lines.join('\n')));
            if (target.category != C::installers && target.category != C::largeFiles)
                continue;
            // Moved: in the Trash, or emptied from it with its line.
            const QString name = QFileInfo(target.path).fileName();
            bool inTrash = false;
            for (const QString &p : trashNames(home))
                inTrash = inTrash || QFileInfo(p).fileName() == name;
            if (target.category == C::largeFiles)
                QVERIFY2(inTrash, qPrintable(name));
            else if (!inTrash)
                QVERIFY2(lines.contains("GELEERT    " + home + "/.Trash/" + name), qPrintable(lines.join('\n')));
        }
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }

    void killedAtEveryStep()
    {
        int steps = 0;
        {
            Tree whole;
            const KillAtStep::Run r = whole.run(0);
            QVERIFY2(r.exitCode == 0, r.errors.constData());
            steps = r.steps;
            checkLogged(whole, true);
        }
        // The start line, each finding's lines, six removals, the ledger, the emptying again.
        QVERIFY2(steps >= 12, qPrintable(QString::number(steps)));
        qInfo("the run has %d file steps", steps);
        for (int n = 1; n <= steps; ++n) {
            Tree tree;
            const KillAtStep::Run cut = tree.run(n);
            QVERIFY2(cut.killed, cut.errors.constData());
            checkLogged(tree, false);
            if (QTest::currentTestFailed()) {
                qWarning("killed at step %d of %d: %s", n, steps, cut.errors.constData());
                return;
            }
            // The next run finishes what was cut off.
            const KillAtStep::Run again = tree.run(0);
            QCOMPARE(again.exitCode, 0);
            checkLogged(tree, true);
            if (QTest::currentTestFailed()) {
                qWarning("after the kill at step %d: %s", n, again.errors.constData());
                return;
            }
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    KillAtStep::takeArguments(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(argv[2], argv[3]);
    }
    QCoreApplication app(argc, argv);
    TestRunnerKilled test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runner_killed.moc"
