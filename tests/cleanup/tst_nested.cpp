// Findings of two categories that lie inside one another are offered once:
// the rules for the inner and the outer finding, for the same path in both,
// for findings held back or removed by a tool, and for an outer folder that
// cannot be split.
#include "NestedFindings.h"
#include "RunnerTestSupport.h"

#include <QTest>

namespace {

using C = CleanupCategory;
using Status = CleanupItem::Status;

// Sets the status after fileFinding has built the item, so a fixture can hand in safe, likely or
// blocked. Without one the finding is safe.
CleanupItem made(C category, const QString &url, const QStringList &targets = {}, Status status = Status::safe())
{
    CleanupItem item = fileFinding(category, url, targets);
    item.status = status;
    return item;
}

// Works on its own copy, so the finding's targets stay untouched. It lets the split case compare
// targets whatever order resolve leaves them in.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Each row builds a small tree and a set of findings per category, runs NestedFindings::resolve on
// them, and compares the result with a copy taken beforehand.
class TestNested : public QObject
{
    Q_OBJECT

private slots:
    // The fixture string picks a branch twice, once to build and once to check. The last else of
    // both chains stands for "apart", so a new name without its own branches would run as that
    // case.
    void nestingRules_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("outer folder split around the inner one") << "split";
        QTest::newRow("a folder that holds only what another lists goes") << "covered";
        QTest::newRow("the same file: the earlier category keeps it") << "same";
        QTest::newRow("the same file: one held back keeps it") << "held";
        QTest::newRow("a held-back outer finding stays as it is") << "heldOuter";
        QTest::newRow("inside a simulator: the file finding leaves it") << "simulator";
        QTest::newRow("an outer link is not followed: left out") << "link";
        QTest::newRow("side by side: nothing changes") << "apart";
    }
    void nestingRules()
    {
        QFETCH(QString, fixture);
        RunTree t;
        NestedFindings::Found found;
        const QString caches = t.home("Library/Caches");
        if (fixture == "split" || fixture == "link") {
            t.folder("Library/Caches/Vendor/App/Cache");
            t.folder("Library/Caches/Vendor/App/Zustand ä");
            t.folder("Library/Caches/Vendor/Update");
            if (fixture == "link") {
                // The real folder has to go first, because the link takes over its path.
                QVERIFY(QDir(caches + "/Vendor/App").removeRecursively());
                t.folder("Documents/Echt/Cache");
                t.tree.symlink(t.home("Documents/Echt"), "/Users/tester/Library/Caches/Vendor/App");
            }
            // The inner path is one level below the target Vendor/App, so dropping a whole target
            // is not enough: App must be replaced by its other children, here Zustand ä.
            found[C::caches] = {made(C::caches, caches + "/Vendor", {caches + "/Vendor/App", caches + "/Vendor/Update"})};
            found[C::browserCaches] = {made(C::browserCaches, caches + "/Vendor/App/Cache", {caches + "/Vendor/App/Cache"})};
        } else if (fixture == "covered") {
            t.folder("Library/Caches/claude-cli-nodejs/projekt");
            t.file("Library/Caches/claude-cli-nodejs/.hidden");
            const QString tool = caches + "/claude-cli-nodejs";
            // The two targets, hidden file included, are all that was put into the folder. The
            // other finding lists the folder itself and so adds nothing to them.
            found[C::caches] = {made(C::caches, tool, {tool + "/projekt", tool + "/.hidden"})};
            found[C::aiTools] = {made(C::aiTools, tool, {tool})};
        } else if (fixture == "same" || fixture == "held") {
            const QString dmg = t.file("Downloads/Setup Ü.dmg");
            // With "same" both findings are likely and category order decides. With "held" the
            // later category is blocked and wins over a safe one, the reverse outcome.
            found[C::installers] = {made(C::installers, dmg, {}, fixture == "held" ? Status::safe() : Status::likely())};
            found[C::largeFiles] = {made(C::largeFiles, dmg, {}, fixture == "held" ? Status::blocked("offen") : Status::likely())};
        } else if (fixture == "heldOuter") {
            t.folder("Library/Caches/Vendor/App/Cache");
            found[C::caches] = {made(C::caches, caches + "/Vendor", {caches + "/Vendor/App"}, Status::blocked("läuft"))};
            found[C::browserCaches] = {made(C::browserCaches, caches + "/Vendor/App/Cache", {caches + "/Vendor/App/Cache"})};
        } else if (fixture == "simulator") {
            const QString device = t.folder("Library/Developer/CoreSimulator/Devices/ABC");
            CleanupItem sim;
            sim.category = C::developer;
            sim.url = device;
            sim.title = "iPhone";
            sim.size = 1;
            // This finding acts through a simulator action, not through file targets. The caches
            // finding below points inside the same device folder and has to give way.
            sim.action = CleanupItem::Action::simulator("ABC");
            found[C::developer] = {sim};
            found[C::caches] = {made(C::caches, device + "/a", {device + "/a"})};
        } else {
            t.folder("Library/Caches/Vendor/App/Cache");
            t.folder("Library/Caches/Vendor2");
            found[C::caches] = {made(C::caches, caches + "/Vendor2", {caches + "/Vendor2/a", caches + "/Vendor2/b"})};
            found[C::browserCaches] = {made(C::browserCaches, caches + "/Vendor/App/Cache", {caches + "/Vendor/App/Cache"})};
        }
        // resolve changes found in place and returns the categories it altered, so the untouched
        // state must be copied first.
        const NestedFindings::Found before = found;
        const QSet<C> changed = NestedFindings::resolve(found);

        if (fixture == "split") {
            QCOMPARE(changed, QSet<C>{C::caches});
            const CleanupItem outer = found[C::caches].first();
            QCOMPARE(sorted(outer.targets), (QStringList{caches + "/Vendor/App/Zustand ä", caches + "/Vendor/Update"}));
            // The size has to match what is left: the sum of the two remaining targets, without
            // the inner Cache.
            QCOMPARE(outer.size, DiskSize::of(caches + "/Vendor/App/Zustand ä") + DiskSize::of(caches + "/Vendor/Update"));
            // Splitting changes targets and size but must keep the finding's identity.
            QCOMPARE(outer.id(), before[C::caches].first().id());
            QCOMPARE(found[C::browserCaches], before[C::browserCaches]);
        } else if (fixture == "covered") {
            QCOMPARE(changed, QSet<C>{C::aiTools});
            // A removed key and an empty list both pass, since operator[] gives an empty list for
            // a missing key.
            QCOMPARE(found[C::aiTools], QList<CleanupItem>{});
            QCOMPARE(found[C::caches], before[C::caches]);
        } else if (fixture == "same") {
            QCOMPARE(found[C::installers], before[C::installers]);
            QCOMPARE(found[C::largeFiles], QList<CleanupItem>{});
        } else if (fixture == "held") {
            QCOMPARE(found[C::installers], QList<CleanupItem>{});
            QCOMPARE(found[C::largeFiles], before[C::largeFiles]);
        } else if (fixture == "heldOuter") {
            QCOMPARE(changed, QSet<C>{});
            QCOMPARE(found, before);
        } else if (fixture == "simulator") {
            QCOMPARE(found[C::caches], QList<CleanupItem>{});
            QCOMPARE(found[C::developer], before[C::developer]);
        } else if (fixture == "link") {
            // Through the link lies another folder: nothing of it is offered.
            QCOMPARE(found[C::caches].first().targets, QStringList{caches + "/Vendor/Update"});
            // Resolving only rearranges findings; the file behind the link must still be on disk.
            QVERIFY(present(t.home("Documents/Echt/Cache/a")));
        } else {
            QCOMPARE(changed, QSet<C>{});
            QCOMPARE(found, before);
        }
    }
};

QTEST_GUILESS_MAIN(TestNested)
#include "tst_nested.moc"
