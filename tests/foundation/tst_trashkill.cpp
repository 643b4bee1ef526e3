// The app's own Trash moves killed before each of their file steps: every
// item is still in its place or lies in the Trash under a ledger key, so the
// next Trash scan never takes it for the user's own.
#include "Defaults.h"
#include "KillAtStep.h"
#include "MacTree.h"
#include "Paths.h"
#include "Trash.h"
#include "TrashLedger.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QTest>

#include <cstring>

namespace {

// Mac paths below the home; the second one's name is taken in the Trash already.
const QStringList &items()
{
    static const QStringList list{QStringLiteral("Library/Caches/Grüße Ordner/eins"),
                                  QStringLiteral("Library/Caches/zwei\nZeilen.txt"),
                                  QStringLiteral("Downloads/Bild äö.png")};
    return list;
}

int moveInChild(const char *root, const char *home)
{
    Paths::setSystemRoot(QString::fromLocal8Bit(root));
    Paths::setHome(QString::fromLocal8Bit(home));
    int failed = 0;
    for (const QString &item : items()) {
        const QString path = Paths::user(item);
        if (!Trash::moveToTrashRecorded(path, Trash::identify(path)).ok())
            ++failed;
    }
    return failed;
}

class TestTrashKill : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;

    void build()
    {
        m_tree = std::make_unique<MacTree>();
        m_tree->activate();
        for (const QString &item : items())
            m_tree->writeFile(QStringLiteral("/Users/tester/") + item, item.toUtf8());
        m_tree->writeFile(QStringLiteral("/Users/tester/.Trash/zwei\nZeilen.txt"), "the user's own");
        Defaults::resetShared();
    }

    // The Trash entry holding `content`, or empty.
    QString inTrash(const QByteArray &content) const
    {
        QDirIterator it(Paths::userTrash(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (f.open(QIODevice::ReadOnly) && f.readAll() == content)
                return path;
        }
        return {};
    }

private slots:
    void cleanup()
    {
        m_tree.reset();
        Defaults::resetShared();
    }

    void killedAtEveryStep()
    {
        const QString self = QCoreApplication::applicationFilePath();
        build();
        const KillAtStep::Run whole = KillAtStep::run(self, {QStringLiteral("--move"), m_tree->root(), m_tree->home()}, 0);
        QCOMPARE(whole.exitCode, 0);
        for (int n = 0; n <= whole.steps; ++n) {
            if (n > 0) {
                build();
                const KillAtStep::Run cut = KillAtStep::run(self, {QStringLiteral("--move"), m_tree->root(), m_tree->home()}, n);
                QVERIFY2(cut.killed, cut.errors.constData());
            }
            Defaults::resetShared(); // the child wrote the defaults
            const QSet<QString> recent = TrashLedger().recentPaths();
            for (const QString &item : items()) {
                if (QFileInfo::exists(Paths::user(item)))
                    continue;
                const QString trashed = inTrash(item.toUtf8());
                QVERIFY2(!trashed.isEmpty(), qPrintable(QStringLiteral("step %1: lost %2").arg(n).arg(item)));
                QVERIFY2(recent.contains(TrashLedger::standardized(trashed)),
                         qPrintable(QStringLiteral("step %1: no ledger key for %2").arg(n).arg(trashed)));
            }
            // The user's own item was never taken for ours.
            QVERIFY(!recent.contains(Paths::userTrash() + QStringLiteral("/zwei\nZeilen.txt")));
        }
        qInfo("killed at each of %d steps", whole.steps);
    }
};

} // namespace

int main(int argc, char **argv)
{
    KillAtStep::takeArguments(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--move") == 0) {
        QCoreApplication app(argc, argv);
        return moveInChild(argv[2], argv[3]);
    }
    QCoreApplication app(argc, argv);
    TestTrashKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trashkill.moc"
