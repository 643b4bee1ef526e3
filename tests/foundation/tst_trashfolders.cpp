// Which Trash folder takes the user's items: a real folder of the user's own,
// opened once by descriptor, on a volume in a ".Trashes" as the system makes
// it. Another user who may write in ".Trashes" and swaps the user's folder
// there for a link to one of theirs, over and over while many files are
// moved, catches none of them; a folder the move refuses takes nothing, and
// the move says why.
#include "BindMount.h"
#include "MacTree.h"
#include "MountTable.h"
#include "OtherUser.h"
#include "Paths.h"
#include "TmpfsMount.h"
#include "Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;   // the user who moves, in the race
constexpr uid_t kStranger = 65533; // the other user

QByteArray enc(const QString &path) { return QFile::encodeName(path); }

bool write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool own(const QString &path, uid_t uid, mode_t mode)
{
    return ::lchown(enc(path).constData(), uid, uid) == 0 && ::chmod(enc(path).constData(), mode) == 0;
}

bool folder(const QString &path, uid_t uid, mode_t mode) { return QDir().mkpath(path) && own(path, uid, mode); }

} // namespace

class TestTrashFolders : public QObject
{
    Q_OBJECT

private slots:
    void swappedFolderCatchesNothing();
    void moverChild();
    void folderIsTrustedAsTheSystemMakesIt_data();
    void folderIsTrustedAsTheSystemMakesIt();
    void trustChild();
};

// The user nobody moves 300 of their files on a volume whose ".Trashes"
// belongs to another user, writable by all and not sticky, while that user
// swaps nobody's folder there for a link to a folder of theirs in a loop.
void TestTrashFolders::swappedFolderCatchesNothing()
{
    QUORVEL_SKIP_WITHOUT_OTHER_USER();
    const QString self = QCoreApplication::applicationFilePath();
    if (const auto closed = OtherUser::closedFolderOnWayTo(self))
        QSKIP(qPrintable(QStringLiteral("the user nobody cannot reach %1: %2 is closed to other users").arg(self, *closed)));
    MacTree tree;
    // The tree's own folder is 0700: nobody must pass it to reach the volume.
    QVERIFY(::chmod(enc(QFileInfo(tree.root()).absolutePath()).constData(), 0755) == 0);
    TmpfsMount volume(tree.path(QStringLiteral("/Volumes/Ext")));
    QUORVEL_SKIP_WITHOUT(volume);
    // Nor may the folders on the way be closed to them, whatever the umask:
    // the other user's loop would wait for a folder it cannot reach.
    for (const QString &way : {tree.root(), tree.path(QStringLiteral("/Volumes"))})
        QVERIFY(::chmod(enc(way).constData(), 0755) == 0);

    const QString trashes = volume.folder() + QStringLiteral("/.Trashes");
    const QString mine = trashes + QLatin1Char('/') + QString::number(kNobody);
    const QString aside = trashes + QStringLiteral("/.echt");
    const QString theirs = volume.folder() + QStringLiteral("/Fremd");
    const QString data = volume.folder() + QStringLiteral("/Daten ä");
    QVERIFY(folder(trashes, kStranger, 0777) && folder(mine, kNobody, 0700) && folder(theirs, kStranger, 0777)
            && folder(data, kNobody, 0755));
    constexpr int count = 300;
    for (int i = 0; i < count; ++i) {
        const QString file = data + QStringLiteral("/Brief %1 – ü.txt").arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(write(file, "Brief " + QByteArray::number(i)) && own(file, kNobody, 0600));
    }

    // The other user's loop: the folder aside, a link in its place, then back.
    int ready[2];
    QCOMPARE(::pipe2(ready, O_CLOEXEC), 0);
    const QByteArray mineC = enc(mine), asideC = enc(aside), theirsC = enc(theirs);
    const pid_t swapper = ::fork();
    QVERIFY(swapper >= 0);
    if (swapper == 0) {
        ::close(ready[0]);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kStranger, kStranger, kStranger) != 0
            || ::setresuid(kStranger, kStranger, kStranger) != 0)
            ::_exit(1);
        for (bool told = false;;) {
            if (::rename(mineC.constData(), asideC.constData()) != 0)
                continue;
            if (::symlink(theirsC.constData(), mineC.constData()) == 0 && !told)
                told = ::write(ready[1], "s", 1) == 1;
            ::sched_yield();
            ::unlink(mineC.constData());
            ::rename(asideC.constData(), mineC.constData());
            ::sched_yield();
        }
    }
    const auto stop = qScopeGuard([&] {
        ::kill(swapper, SIGKILL);
        ::waitpid(swapper, nullptr, 0);
    });
    ::close(ready[1]);
    char swapped = 0;
    const ssize_t told = ::read(ready[0], &swapped, 1);
    ::close(ready[0]);
    QVERIFY2(told == 1, "the other user could not swap the folder");

    QProcess mover;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVEL_ROOT"), tree.root());
    env.insert(QStringLiteral("HOME"), tree.home());
    env.insert(QStringLiteral("QUORVEL_TRASH_MOVER"), data);
    mover.setProcessEnvironment(env);
    mover.start(QStringLiteral("setpriv"), OtherUser::asNobody(self, {QStringLiteral("moverChild")}));
    QVERIFY(mover.waitForFinished(-1));
    const QByteArray output = mover.readAllStandardOutput();
    QVERIFY2(mover.exitStatus() == QProcess::NormalExit && mover.exitCode() == 0,
             (output + mover.readAllStandardError()).constData());

    QVERIFY2(entriesOf(theirs).isEmpty(), qPrintable(entriesOf(theirs).join(QLatin1Char('\n'))));
    const QString refused = QStringLiteral("Der Papierkorb-Ordner „/Volumes/Ext/.Trashes“ gehört weder dir noch dem "
                                           "System – nichts wurde verschoben.");
    int reported = 0;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3)
            continue;
        ++reported;
        const QString name = QString::fromUtf8(fields.at(2));
        QVERIFY2(fields.at(0) == "REFUSED", line.constData());
        QCOMPARE(QString::fromUtf8(fields.at(1)), refused);
        QCOMPARE(contentOf(data + QLatin1Char('/') + name), "Brief " + QByteArray::number(name.mid(6, 3).toInt()));
    }
    QCOMPARE(reported, count);
}

// Runs only as the child of swappedFolderCatchesNothing: moves every file of
// its folder and says, a line each, what the move reported.
void TestTrashFolders::moverChild()
{
    const QString data = qEnvironmentVariable("QUORVEL_TRASH_MOVER");
    if (data.isEmpty())
        QSKIP("runs as the child of swappedFolderCatchesNothing");
    QFile out;
    QVERIFY(out.open(stdout, QIODevice::WriteOnly));
    for (const QString &name : QDir(data).entryList(QDir::Files, QDir::Name)) {
        const Trash::Result r = Trash::moveToTrash(data + QLatin1Char('/') + name);
        out.write((r.ok() ? "MOVED\t" + r.location->toUtf8() : "REFUSED\t" + r.error.toUtf8()) + '\t' + name.toUtf8()
                  + '\n');
    }
    out.flush();
}

namespace {

// What the move and the readers made of one Trash folder, as the user who
// moved saw it.
struct Outcome
{
    std::optional<QString> location;
    QString error;
    bool sound = false;  // check() finds no flaw
    bool listed = false; // folders() names it
};

// Moves `item` and looks at `trash` in this process: the test as the user.
Outcome moveAndLook(const QString &item, const QString &trash)
{
    Outcome o;
    const Trash::Result r = Trash::moveToTrash(item);
    o.location = r.location;
    o.error = r.error;
    o.sound = Trash::check(trash).flaw == Trash::Flaw::none;
    o.listed = Trash::folders().contains(trash);
    return o;
}

// The same as the user nobody, in a child of its own over the tree, the
// mount table given to it.
std::optional<Outcome> moveAndLookAsNobody(const MacTree &tree, const QString &table, const QString &item,
                                           const QString &trash, QString *why)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVEL_ROOT"), tree.root());
    env.insert(QStringLiteral("HOME"), tree.home());
    env.insert(QStringLiteral("QUORVEL_TRUST_ITEM"), item);
    env.insert(QStringLiteral("QUORVEL_TRUST_TRASH"), trash);
    env.insert(QStringLiteral("QUORVEL_TRUST_TABLE"), table);
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("setpriv"),
                OtherUser::asNobody(QCoreApplication::applicationFilePath(), {QStringLiteral("trustChild")}));
    child.waitForFinished(-1);
    const QByteArray output = child.readAllStandardOutput();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        *why = QString::fromUtf8(output + child.readAllStandardError());
        return std::nullopt;
    }
    Outcome o;
    for (const QByteArray &line : output.split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        const QByteArray key = line.left(tab);
        const QString value = QString::fromUtf8(line.mid(tab + 1));
        if (key == "LOCATION")
            o.location = value;
        else if (key == "ERROR")
            o.error = value;
        else if (key == "SOUND")
            o.sound = value == QLatin1String("1");
        else if (key == "LISTED")
            o.listed = value == QLatin1String("1");
    }
    return o;
}

} // namespace

// Each Trash folder as it may be found, the user who moves once root (as CI
// runs) and once nobody, an ordinary user, with 65533 as another user: a
// flawed one takes nothing, moves nothing and names its flaw; a sound one
// takes the item and is listed.
void TestTrashFolders::folderIsTrustedAsTheSystemMakesIt_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("error"); // empty: the item goes into the Trash
    QTest::addColumn<uint>("mover");

    for (const uid_t mover : {uid_t(0), kNobody}) {
        const QString as = mover == 0 ? QStringLiteral(" (root)") : QStringLiteral(" (an ordinary user)");
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QLatin1String(name) + as));
        };
        const QString trashes = QStringLiteral("„/Volumes/Ext/.Trashes“");
        const QString volumeOwn = QStringLiteral("„/Volumes/Ext/.Trashes/%1“").arg(mover);
        const QString home = QStringLiteral("„/Users/tester/.Trash“");
        const QString none = QStringLiteral(" – nichts wurde verschoben.");
        row(".Trashes another user's, open to all") << "holder:other:0777"
            << "Der Papierkorb-Ordner " + trashes + " gehört weder dir noch dem System" + none << uint(mover);
        row(".Trashes another user's, sticky") << "holder:other:01777"
            << "Der Papierkorb-Ordner " + trashes + " gehört weder dir noch dem System" + none << uint(mover);
        row(".Trashes root's, open to all, sticky") << "holder:root:01777" << QString() << uint(mover);
        row(".Trashes root's, open to all, not sticky") << "holder:root:0777"
            << "Im Papierkorb-Ordner " + trashes + " können andere Benutzer deinen Papierkorb austauschen" + none
            << uint(mover);
        row(".Trashes root's, as macOS makes it") << "holder:root:01333" << QString() << uint(mover);
        row(".Trashes the user's, as macOS makes it") << "holder:mover:01333" << QString() << uint(mover);
        row("a fresh volume of the user's") << "fresh" << QString() << uint(mover);
        row(".Trashes a link") << "holder:link"
            << "Der Papierkorb-Ordner " + trashes + " ist ein Verweis auf einen anderen Ort" + none << uint(mover);
        row("own folder a link") << "own:link"
            << "Der Papierkorb-Ordner " + volumeOwn + " ist ein Verweis auf einen anderen Ort" + none << uint(mover);
        row("own folder another user's") << "own:other"
            << "Der Papierkorb-Ordner " + volumeOwn + " gehört einem anderen Benutzer" + none << uint(mover);
        row("own folder mode 0755") << "own:0755"
            << "Der Papierkorb-Ordner " + volumeOwn + " ist für andere Benutzer zugänglich" + none << uint(mover);
        row("own folder bound from a folder") << "own:bound"
            << "Der Papierkorb-Ordner " + volumeOwn + " ist ein eingehängtes Volume oder ein eingebundener Ordner" + none
            << uint(mover);
        row("home Trash a link") << "home:link"
            << "Der Papierkorb-Ordner " + home + " ist ein Verweis auf einen anderen Ort" + none << uint(mover);
        row("home Trash another user's") << "home:other"
            << "Der Papierkorb-Ordner " + home + " gehört einem anderen Benutzer" + none << uint(mover);
        row("home Trash bound from Documents") << "home:bound"
            << "Der Papierkorb-Ordner " + home + " ist ein eingehängtes Volume oder ein eingebundener Ordner" + none
            << uint(mover);
    }
}

void TestTrashFolders::folderIsTrustedAsTheSystemMakesIt()
{
    QFETCH(QString, fixture);
    QFETCH(QString, error);
    QFETCH(uint, mover);
    if (::geteuid() != 0)
        QSKIP("needs root to give folders to another user");
    if (mover != 0) {
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        const QString self = QCoreApplication::applicationFilePath();
        if (const auto closed = OtherUser::closedFolderOnWayTo(self))
            QSKIP(qPrintable(QStringLiteral("the user nobody cannot reach %1: %2 is closed to other users").arg(self, *closed)));
    }
    MacTree tree;
    tree.activate();
    // The tree's own folder is 0700: the user must pass it, and the folders
    // on the way, to reach the volume and the home whatever the umask.
    QVERIFY(::chmod(enc(QFileInfo(tree.root()).absolutePath()).constData(), 0755) == 0);
    for (const QString &way : {tree.root(), tree.mkdir(QStringLiteral("/Volumes")), tree.path(QStringLiteral("/Users"))})
        QVERIFY(::chmod(enc(way).constData(), 0755) == 0);
    // The start-up disk and a second disk at /Volumes/Ext.
    const QString table = QStringLiteral("21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                         "44 21 8:3 / %1/Volumes/Ext rw,relatime shared:44 - ext4 /dev/sdb1 rw\n")
                              .arg(tree.root());
    MountTable::setOverride(table);
    const auto restore = qScopeGuard([] { MountTable::setOverride(std::nullopt); });

    const QString where = fixture.section(QLatin1Char(':'), 0, 0);
    const QString how = fixture.section(QLatin1Char(':'), 1);
    const bool onVolume = where != QLatin1String("home");
    const QString item = onVolume ? tree.writeFile(QStringLiteral("/Volumes/Ext/Projekt/Notiz ü.txt"), "Notiz")
                                  : tree.writeFile(QStringLiteral("/Users/tester/Downloads/Brief ä.txt"), "Brief");
    // The item, its folder and the home are the user's; the volume is the
    // user's only where it is fresh (the user made or formatted it).
    QVERIFY(own(item, mover, 0644) && own(QFileInfo(item).absolutePath(), mover, 0755) && own(tree.home(), mover, 0755));
    const QString volume = tree.mkdir(QStringLiteral("/Volumes/Ext"));
    QVERIFY(own(volume, where == QLatin1String("fresh") ? mover : 0, 0755));
    const QString trashes = volume + QStringLiteral("/.Trashes");
    const QString trash = onVolume ? trashes + QLatin1Char('/') + QString::number(mover) : Paths::userTrash();
    // What another user keeps, where a link or a bound folder would lead.
    const QString elsewhere = tree.mkdir(onVolume ? QStringLiteral("/Volumes/Ext/Ablage") : QStringLiteral("/Users/tester/Documents/Archiv"));
    QVERIFY(write(elsewhere + QStringLiteral("/Vertrag.pdf"), "Vertrag"));
    std::unique_ptr<BindMount> bound;

    if (where == QLatin1String("holder")) {
        if (how == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, trashes));
        } else {
            const QStringList parts = how.split(QLatin1Char(':'));
            const uid_t owner = parts.at(0) == QLatin1String("other") ? kStranger
                : parts.at(0) == QLatin1String("mover")                ? mover
                                                                       : 0;
            QVERIFY(folder(trashes, owner, mode_t(parts.at(1).toUInt(nullptr, 8))));
        }
    } else if (where != QLatin1String("fresh")) {
        const QString parent = QFileInfo(trash).absolutePath();
        if (onVolume)
            QVERIFY(folder(parent, 0, 01333));
        QDir(trash).removeRecursively();
        if (how == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, trash));
        } else if (how == QLatin1String("other")) {
            QVERIFY(folder(trash, kStranger, 0700));
        } else if (how == QLatin1String("0755")) {
            QVERIFY(folder(trash, mover, 0755));
        } else {
            bound = std::make_unique<BindMount>(elsewhere, trash);
            QUORVEL_SKIP_WITHOUT(*bound);
        }
    }
    const QStringList elsewhereBefore = entriesOf(elsewhere);

    QString why;
    const std::optional<Outcome> outcome =
        mover == 0 ? std::optional<Outcome>(moveAndLook(item, trash)) : moveAndLookAsNobody(tree, table, item, trash, &why);
    QVERIFY2(outcome, qPrintable(why));
    const Outcome &r = *outcome;
    if (error.isEmpty()) {
        QVERIFY2(r.location, qPrintable(r.error));
        QCOMPARE(*r.location, trash + QStringLiteral("/Notiz ü.txt"));
        QCOMPARE(contentOf(*r.location), QByteArray("Notiz"));
        // The readers take it for the user's Trash: the Trash category shows it.
        QVERIFY(r.sound);
        QVERIFY(r.listed);
        // Made as the system makes it: the user's folder theirs alone, and a
        // ".Trashes" made here open for every user to add a folder of their own.
        struct stat st{};
        QVERIFY(::lstat(enc(trash).constData(), &st) == 0);
        QCOMPARE(st.st_uid, uid_t(mover));
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        if (where == QLatin1String("fresh")) {
            QVERIFY(::lstat(enc(trashes).constData(), &st) == 0);
            QCOMPARE(st.st_uid, uid_t(mover));
            QCOMPARE(st.st_mode & 07777, mode_t(01333));
        }
        return;
    }
    QVERIFY(!r.location);
    QCOMPARE(r.error, error);
    QCOMPARE(contentOf(item), onVolume ? QByteArray("Notiz") : QByteArray("Brief"));
    QCOMPARE(entriesOf(elsewhere), elsewhereBefore);
    QCOMPARE(contentOf(elsewhere + QStringLiteral("/Vertrag.pdf")), QByteArray("Vertrag"));
    if (how == QLatin1String("other"))
        QVERIFY(entriesOf(trash).isEmpty());
    // Nor does a reader take it for the user's Trash, save one open to
    // others: what lies there is the user's all the same, only no longer
    // theirs alone.
    const bool readable = how == QLatin1String("0755");
    QCOMPARE(r.sound, readable);
    if (onVolume)
        QCOMPARE(r.listed, readable);
}

// Runs only as the child of folderIsTrustedAsTheSystemMakesIt: moves the
// item as the user it runs as and says what the move and the readers made
// of the Trash folder.
void TestTrashFolders::trustChild()
{
    const QString item = qEnvironmentVariable("QUORVEL_TRUST_ITEM");
    if (item.isEmpty())
        QSKIP("runs as the child of folderIsTrustedAsTheSystemMakesIt");
    MountTable::setOverride(qEnvironmentVariable("QUORVEL_TRUST_TABLE"));
    const Outcome o = moveAndLook(item, qEnvironmentVariable("QUORVEL_TRUST_TRASH"));
    QFile out;
    QVERIFY(out.open(stdout, QIODevice::WriteOnly));
    if (o.location)
        out.write("LOCATION\t" + o.location->toUtf8() + '\n');
    out.write("ERROR\t" + o.error.toUtf8() + '\n');
    out.write(QByteArray("SOUND\t") + (o.sound ? "1" : "0") + '\n');
    out.write(QByteArray("LISTED\t") + (o.listed ? "1" : "0") + '\n');
    out.flush();
}

QTEST_GUILESS_MAIN(TestTrashFolders)
#include "tst_trashfolders.moc"
