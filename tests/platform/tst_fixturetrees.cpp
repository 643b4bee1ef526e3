// The trees tests build give the places back as they found them: a tree made
// while another test's tree is active (a rig inside a window test) restores
// that tree, so the test's later settings still land in its own tree and
// never in the real home.
#include "MacTree.h"
#include "Paths.h"
#include "ToolTable.h"

#include <QDir>
#include <QTest>

namespace {

class TestFixtureTrees : public QObject
{
    Q_OBJECT

private slots:
    void innerTreeRestoresTheOuterOne()
    {
        MacTree outer(QStringLiteral("outer"));
        outer.activate();
        {
            MacTree inner(QStringLiteral("inner"));
            inner.activate();
            inner.fakeTool(QStringLiteral("/usr/bin/systemctl"));
            QCOMPARE(Paths::home(), inner.home());
            QCOMPARE(ToolTable::desktopRoot(), inner.root());
        }
        QCOMPARE(Paths::systemRoot(), outer.root());
        QCOMPARE(Paths::home(), outer.home());
        QCOMPARE(Paths::preferencesFile(), outer.userPath(QStringLiteral("Library/Preferences/com.pelkam.Quorvel.plist")));
        QCOMPARE(ToolTable::desktopRoot(), outer.root());
    }

    void outermostTreeRestoresTheEnvironment()
    {
        {
            MacTree tree;
            tree.activate();
            QCOMPARE(Paths::home(), tree.home());
        }
        QCOMPARE(Paths::home(), QDir::cleanPath(qEnvironmentVariable("HOME")));
        const QString envRoot = qEnvironmentVariable("QUORVEL_ROOT");
        QCOMPARE(Paths::systemRoot(), envRoot.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(envRoot));
        QCOMPARE(ToolTable::desktopRoot(), QStringLiteral("/"));
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestFixtureTrees)
#include "tst_fixturetrees.moc"
