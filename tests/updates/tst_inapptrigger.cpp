/*
 * Checks how an app's own update entry is found in its menus and pressed, without touching a real
 * application. Small element trees stand in for the menus, and a fake accessibility object decides
 * when the menu bar appears and counts how often it is asked for. The search is tested directly on
 * such trees. The whole run, from opening the app to the reported outcome, gets a function that
 * only pretends to open it and very short timings, and reports through a callback that stores the
 * outcome.
 */
#include "InAppUpdateTrigger.h"

#include <QtTest>

namespace {

using namespace InAppUpdateTrigger;

namespace {

// An element held in memory. The counter behind presses belongs to the test and must outlive the
// node; while it is null, a press goes unnoticed.
struct Node : Element
{
    QString t, r;
    QList<std::shared_ptr<Element>> kids;
    int *presses = nullptr;
    Node(QString title, QString role, QList<std::shared_ptr<Element>> children = {})
        : t(std::move(title)), r(std::move(role)), kids(std::move(children)) {}
    QString title() const override { return t; }
    QString role() const override { return r; }
    QList<std::shared_ptr<Element>> children() const override { return kids; }
    void press() override { if (presses) ++*presses; }
};

// Returns the concrete Node, not Element, so that a test can attach a press counter before the
// entry goes into a menu.
std::shared_ptr<Node> itemInapptrigger(const QString &title, const QString &role = "AXMenuItem",
                           QList<std::shared_ptr<Element>> kids = {})
{
    return std::make_shared<Node>(title, role, kids);
}

// Menu bar (0) → bar itemInapptrigger (1) → menu (2) → entries (3).
std::shared_ptr<Node> bar(QList<std::shared_ptr<Element>> entries)
{
    return itemInapptrigger("", "AXMenuBar", {itemInapptrigger("App", "AXMenuBarItem", {itemInapptrigger("", "AXMenu", entries)})});
}

// Trusted and finished launching from the start, so the late menu bar is the one thing run() has
// to wait for.
struct FakeAccessibility : Accessibility
{
    bool trusted = true;
    int barFromAttempt = 0;
    mutable int asks = 0;
    std::shared_ptr<Element> menu;
    bool isTrusted() const override { return trusted; }
    bool hasFinishedLaunching(qint64) const override { return true; }
    // Counts every call and gives null until enough were made. With barFromAttempt 3 the calls
    // numbered 0, 1 and 2 get nothing and the fourth gets the menu. The counter is mutable because
    // the method is const.
    std::shared_ptr<Element> menuBar(qint64) const override { return asks++ >= barFromAttempt ? menu : nullptr; }
};

} // namespace

class InAppTriggerTest : public QObject
{
    Q_OBJECT
private slots:
    void search_data()
    {
        QTest::addColumn<QString>("expected"); // title of the found entry, "" for none
        QTest::addColumn<int>("menu");
        // The number selects a menu that search() builds, as the trees themselves are not a
        // column. This row has the single ellipsis character, the next one three dots.
        QTest::newRow("ellipsis") << "Nach Updates suchen…" << 0;
        // Two switches for automatic checks stand before the real entry and contain almost the
        // same words. Pressing one would change a setting instead of looking for an update.
        QTest::newRow("switch first") << "Check for Updates..." << 1;
        QTest::newRow("wrong role") << "" << 2;
        QTest::newRow("submenu too deep") << "" << 3;
    }
    void search()
    {
        QFETCH(QString, expected);
        QFETCH(int, menu);
        QList<std::shared_ptr<Element>> entries;
        if (menu == 0)
            entries = {itemInapptrigger("Über App"), itemInapptrigger("Nach Updates suchen…")};
        if (menu == 1)
            entries = {itemInapptrigger("Automatisch nach Updates suchen"), itemInapptrigger("Automatically Check for Updates"),
                       itemInapptrigger("Check for Updates...")};
        if (menu == 2)
            entries = {itemInapptrigger("Nach Updates suchen", "AXCheckBox")};
        // The entry has the right title and role but lies at level 5, below the menu of "Hilfe" at
        // level 4, while ordinary entries are at level 3.
        if (menu == 3)
            entries = {itemInapptrigger("Hilfe", "AXMenuItem", {itemInapptrigger("", "AXMenu", {itemInapptrigger("Nach Updates suchen")})})};
        // The 0 is the level of the menu bar itself, from which the depth is counted.
        const auto found = InAppUpdateTrigger::search(bar(entries), 0);
        QCOMPARE(found ? found->title() : QString(), expected);
    }

    void outcomes()
    {
        InstalledApp app;
        app.name = "Demo";
        QObject context;
        std::optional<Outcome> outcome;
        const auto record = [&](const Outcome &o) { outcome = o; };
        const Timing fast{1, 3, 1, 1, 5};

        // No process number means that opening failed. The outcome is compared without waiting, so
        // it has to be reported before run() returns.
        run(app, &context, record, Accessibility::platform(), [](const InstalledApp &) { return std::nullopt; }, fast);
        QCOMPARE(outcome, (Outcome{OutcomeKind::failed, "„Demo“ ließ sich nicht öffnen."}));

        outcome.reset();
        // 42 is an invented process number. This case expects the platform to withhold access, so
        // the app counts as merely opened and the text points to the system setting.
        run(app, &context, record, Accessibility::platform(), [](const InstalledApp &) { return 42; }, fast);
        QCOMPARE(outcome->kind, OutcomeKind::openedOnly);
        QVERIFY(outcome->text.contains("Bedienungshilfen"));

        // A menu bar that appears late is found on a later attempt.
        int presses = 0;
        FakeAccessibility late;
        auto entry = itemInapptrigger("Nach Updates suchen");
        entry->presses = &presses;
        late.menu = bar({entry});
        late.barFromAttempt = 3;
        // Emptied before each run, or the wait below would be satisfied by the previous outcome.
        outcome.reset();
        run(app, &context, record, late, [](const InstalledApp &) { return 42; }, fast);
        // The attempts are spread over time, so the event loop has to run until the callback has
        // been called.
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 30000);
        QCOMPARE(outcome->kind, OutcomeKind::pressed);
        QCOMPARE(presses, 1);
        // Three attempts without a menu bar and the one that found it; nothing is asked after the
        // press.
        QCOMPARE(late.asks, 4);

        FakeAccessibility never;
        never.barFromAttempt = 100;
        outcome.reset();
        run(app, &context, record, never, [](const InstalledApp &) { return 42; }, fast);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 30000);
        QCOMPARE(outcome->kind, OutcomeKind::openedOnly);
        // The bar would come at attempt 100, but with these timings run() gives up after five and
        // still reports that the app was opened.
        QCOMPARE(never.asks, 5);
    }
};

} // namespace

QTEST_GUILESS_MAIN(InAppTriggerTest)
#include "tst_inapptrigger.moc"
