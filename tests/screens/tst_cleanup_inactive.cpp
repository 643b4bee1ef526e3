// The block of switched-off categories as drawn: with only developer
// categories switched off, the block holds their one card and one
// explanation, not the everyday card's explanation beside it; with an
// everyday one off too, each card has its own.
#include "CleanupViewWindow.h"
#include "cleanup/CleanupCenterTestSupport.h"
#include "ui-kit/KitTestSupport.h"
#include "CleanupViewModel.h"
#include "FullDiskAccess.h"
#include "Kit.h"
#include "Workspace.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tst_cleanup_inactive {

// The shown texts below `root` that explain a card of the block.
QStringList inactiveExplanations(QQuickItem *root)
{
    // Walks breadth first: items are taken from the front and their children appended at the back,
    // so the texts come out level by level.
    QStringList out;
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        // Leaving out a hidden or faded item also leaves out everything beneath it, because its
        // children are never queued. The opacity property holds only the item's own value, so a
        // text inside a faded parent would otherwise still count as shown.
        if (!item->isVisible() || item->opacity() <= 0.01)
            continue;
        pending << item->childItems();
        const QString text = item->property("text").toString();
        // Matching the class by name needs no private Qt Quick header. An item without a text
        // property gives an empty string here and fails the prefix test.
        if (item->inherits("QQuickText") && text.startsWith(QStringLiteral("Diese Bereiche")))
            out << text;
    }
    return out;
}

// Returns the first match in breadth-first order, hidden or not, and null if there is none. The
// caller retries on null, as the block may not exist yet.
QQuickItem *inactiveItemNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == name)
            return item;
        pending << item->childItems();
    }
    return nullptr;
}

} // namespace tst_cleanup_inactive

class TestCleanupInactive : public QObject
{
    Q_OBJECT

    struct Fixture : CleanupViewWindow
    {
        explicit Fixture(const QList<C> &off)
        {
            // The rows name what is switched off while enable() takes what is on, so the list is
            // turned round here, before startCenter().
            QList<C> on;
            for (C c : CleanupCategories::all())
                if (!off.contains(c))
                    on << c;
            enable(on);
            startCenter();
        }
        bool show()
        {
            // Both halves of the wait matter: before a scan has begun isScanning() can already be
            // false, and only lastScan() shows that one has finished.
            return open("qrc:/cleanup-inactive-test.qml", 900, 1400)
                && QTest::qWaitFor([this] { return !center->isScanning() && center->lastScan(); }, 60000);
        }
    };

private slots:
    void initTestCase()
    {
        KitTestSupport::quietPlatformMessages();
        // The default locale holds for the whole process, so cleanupTestCase() sets it back to C.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QuorvelLook::apply();
    }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void oneExplanationPerCard_data()
    {
        QTest::addColumn<QList<CleanupCategory>>("off");
        QTest::addColumn<int>("cards");
        using C = CleanupCategory;
        QTest::newRow("two developer areas") << QList<C>{C::aiTools, C::aiModels} << 1;
        // One area of each kind gives two cards and so two explanations, while the two developer
        // areas above share one.
        QTest::newRow("an everyday and a developer area") << QList<C>{C::logs, C::aiModels} << 2;
        QTest::newRow("an everyday area") << QList<C>{C::logs} << 1;
    }
    void oneExplanationPerCard()
    {
        QFETCH(QList<CleanupCategory>, off);
        QFETCH(int, cards);
        Fixture f(off);
        QVERIFY(f.show());
        QQuickItem *block = nullptr;
        // The lookup sits inside the retried condition, so each attempt searches the window
        // afresh. A null block stops the condition before its height is read, and the height limit
        // holds the test back until the block has content laid out.
        QTRY_VERIFY_WITH_TIMEOUT((block = tst_cleanup_inactive::inactiveItemNamed(f.window->contentItem(), QStringLiteral("inactiveBlock")))
                                     && block->property("implicitHeight").toReal() > 100,
                                 60000);
        QTRY_COMPARE(tst_cleanup_inactive::inactiveExplanations(block).size(), cards);
    }
};

QTEST_MAIN(TestCleanupInactive)
#include "tst_cleanup_inactive.moc"
