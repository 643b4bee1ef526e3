// The cleanup model's selection, clean, direct clean and preview.
#include "CleanupCenterTestSupport.h"

#include "RewardCenter.h"
#include "SavingsCenter.h"

#include <QSignalSpy>

#include <limits>

namespace {

// What selectedItems() holds, per category, taken the long way: every shown
// finding whose identifier is selected.
CleanupCenter::Tallies talliesByHand(const CleanupCenter &model)
{
    // Value-initialised, so a category with nothing selected holds a zero tally and the array can
    // be compared as a whole with selectionTallies().
    CleanupCenter::Tallies out{};
    for (const CleanupItem &item : model.allItems()) {
        // The test is by identifier and not by finding, so two shown findings that share one
        // identifier are both counted as soon as it is selected.
        if (!model.selected().contains(item.id()))
            continue;
        CleanupCenter::Tally &t = out[size_t(item.category)];
        ++t.count;
        // A negative size adds nothing to the sum, but the finding has already been counted above:
        // sizes 500 and -50 give a count of 2 and a size of 500.
        const qint64 size = std::max<qint64>(0, item.size);
        // The room left is compared before adding, because signed overflow is undefined in C++.
        // With 1200 in the tally and a finding of max - 10, the room is 10, so the sum is held at
        // max; later findings leave it there.
        t.size = t.size > std::numeric_limits<qint64>::max() - size ? std::numeric_limits<qint64>::max() : t.size + size;
    }
    return out;
}

// Keeps the order of allItems(), so comparing it with selectedItems() checks the order of the
// findings as well as which ones are there.
QList<CleanupItem> selectedByHand(const CleanupCenter &model)
{
    QList<CleanupItem> out;
    for (const CleanupItem &item : model.allItems()) {
        if (model.selected().contains(item.id()))
            out.append(item);
    }
    return out;
}

// Each test puts findings into f->work, scans them into the model, drives the model and then reads
// back both the model and what f->work recorded of scans and runs. The runs return prepared
// reports, which lets a test choose an outcome without touching files.
class TestCleanupCenterClean : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;
    // Only valid between init() and cleanup(), as the fixture owns the model.
    CleanupCenter &model() { return *f->center; }
    // The four findings cover the cases that matter for a selection: a and t are selected by a
    // scan on its own, b can be selected but is not proposed, and blocked can never be selected.
    const CleanupItem a = finding(C::caches, "a", 1000);
    const CleanupItem b = finding(C::caches, "b", 200, Status::likely(), false);
    const CleanupItem blocked = finding(C::caches, "c", 30, Status::blocked("läuft"));
    const CleanupItem t = finding(C::trash, "t", 500);

    void scanOnce() { QVERIFY(f->finishes(model().scan(CleanupCenter::Priority::userInitiated, true))); }

private slots:
    // Qt Test calls this before every test function and before every data row, so rows of one
    // table never see each other's selection or runs.
    void init()
    {
        f = std::make_unique<ModelFixture>();
        // Set before any scan; a test that needs other findings replaces the whole list of the
        // category before it calls scanOnce().
        f->work.set(C::caches, {a, b, blocked});
        // The reward lives in a shared object that outlasts the fixture. Without this, a reward
        // left by an earlier test would break the tests that expect none.
        RewardCenter::shared().setCurrent(std::nullopt);
    }
    void cleanup() { f.reset(); }

    void selectionSkipsWhatMayNotGo()
    {
        scanOnce();
        const QSet<QString> before = model().selected();
        // Both ways of selecting are tried, since a blocked finding has to be refused by the
        // toggle as well as by the explicit set.
        model().toggle(blocked);
        model().set(blocked, true);
        QCOMPARE(model().selected(), before);
        model().set(b, true);
        // Setting the same value twice must leave the same result, unlike a toggle, which would
        // take b out again.
        model().set(b, true);
        QCOMPARE(model().selected(), (QSet<QString>{a.id(), b.id()}));
        model().set(a, false);
        model().set(a, false);
        QCOMPARE(model().selected(), QSet<QString>{b.id()});
        // Selectable does not depend on the present selection: a has just been cleared and is
        // still listed, while the blocked finding is left out.
        QCOMPARE(model().selectable(C::caches), (QList<CleanupItem>{a, b}));
    }

    // The counts kept beside the findings follow every kind of change of the
    // selection: batch sets, twins (one identifier listed twice, once
    // blocked), sums past the largest count, negative sizes, blocked
    // findings shown or not, a switched-off category.
    void selectionCountsFollowEveryChange()
    {
        // Leaves room for only 10 more bytes, so any of the other caches findings that is added to
        // it goes past the largest qint64.
        const qint64 huge = std::numeric_limits<qint64>::max() - 10;
        const CleanupItem big = finding(C::caches, "big", huge, Status::likely(), false);
        // Built with the same category and name as a, which gives it a's identifier, but with
        // another size and a blocked status.
        const CleanupItem twin = finding(C::caches, "a", 70, Status::blocked("läuft"));
        const CleanupItem broken = finding(C::trash, "broken", -50);
        const CleanupItem u = finding(C::temporary, "u", 9, Status::likely(), false);
        f->work.set(C::caches, {a, b, blocked, big, twin});
        f->work.set(C::trash, {t, broken});
        f->work.set(C::temporary, {u});
        f->enable({C::caches, C::trash, C::temporary});
        // Created before the scan and cleared after it, so the counts below cover only the batch
        // changes.
        QSignalSpy changes(&model(), &CleanupCenter::selectedChanged);
        scanOnce();
        // Compares the tallies and lists the model keeps up to date with ones worked out anew from
        // allItems(). The step's name goes into the failure message, as every step runs the same
        // checks.
        auto check = [&](const char *step) {
            const QByteArray where = QByteArray("after ") + step;
            QVERIFY2(model().selectionTallies() == talliesByHand(model()), where.constData());
            QVERIFY2(model().selectedItems() == selectedByHand(model()), where.constData());
            const auto items = model().items();
            const auto ids = model().itemIds();
            // value() returns an empty list for an absent key, so a missing category with no
            // findings would pass the loop below. Comparing the number of keys first rules that
            // out.
            QVERIFY2(ids.keys().size() == items.keys().size(), where.constData());
            for (auto it = items.cbegin(); it != items.cend(); ++it) {
                QStringList expected;
                for (const CleanupItem &item : it.value())
                    expected.append(item.id());
                QVERIFY2(ids.value(it.key()) == expected, where.constData());
            }
        };
        check("the scan");
        // Only a is counted. Its blocked twin has the same selected identifier but is hidden at
        // this point and so stays out of the tally.
        QCOMPARE(model().selectionTallies()[size_t(C::caches)], (CleanupCenter::Tally{1, 1000}));

        changes.clear();
        model().setAll({C::caches, C::trash}, true);
        // Two categories changed in one call announce themselves once, not once per category or
        // finding.
        QCOMPARE(changes.count(), 1);
        check("selecting two categories");
        // a, b and big make 3, and 1000 + 200 + (max - 10) is past the limit, so the size stops at
        // max. In the Trash below, t gives 500 and the broken finding counts with size 0.
        QCOMPARE(model().selectionTallies()[size_t(C::caches)], (CleanupCenter::Tally{3, std::numeric_limits<qint64>::max()}));
        QCOMPARE(model().selectionTallies()[size_t(C::trash)], (CleanupCenter::Tally{2, 500}));
        model().setAll({C::caches, C::trash}, true);
        // Still 1: selecting what is already selected changes nothing and must not signal.
        QCOMPARE(changes.count(), 1);

        // The blocked twin shares a's identifier: shown, it counts as selected too.
        f->defaults().setValue(CleanupPrefs::showsBlockedKey, true);
        // Lets the model take in the changed setting before it is asked; the value alone does not
        // show that the model has reacted.
        f->settle();
        QVERIFY(model().showsBlocked());
        check("showing blocked findings");
        // a, b, big and now the twin. The finding "c" is shown too but was never selected, so it
        // does not count.
        QCOMPARE(model().selectionTallies()[size_t(C::caches)].count, 4);

        // One identifier leaves the selection and takes two shown findings with it, so the count
        // falls from 4 to 2, with b and big remaining.
        model().toggle(a);
        check("a toggle of a twin");
        QCOMPARE(model().selectionTallies()[size_t(C::caches)].count, 2);
        // The last identifier belongs to no finding. It must not reach any tally, while a brings
        // back both twins and u gives its category a count of 1 and 9 bytes.
        model().set(QSet<QString>{a.id(), u.id(), QStringLiteral("caches|/nowhere|x")}, true);
        check("a set by identifiers");
        QCOMPARE(model().selectionTallies()[size_t(C::temporary)], (CleanupCenter::Tally{1, 9}));
        model().setAll({C::caches}, false);
        check("deselecting a category");
        QCOMPARE(model().selectionTallies()[size_t(C::caches)], (CleanupCenter::Tally{}));

        // Blocked findings are hidden again before everything is selected, so the twin has to drop
        // out of the counts although a's identifier becomes selected.
        f->defaults().setValue(CleanupPrefs::showsBlockedKey, false);
        f->settle();
        model().setAll({C::caches, C::temporary, C::trash}, true);
        check("selecting everything with blocked findings hidden");
        // Switching a category off removes its findings, and their share of the tally has to go in
        // the same step.
        model().deactivate(C::trash);
        check("switching a category off");
        QCOMPARE(model().selectionTallies()[size_t(C::trash)], (CleanupCenter::Tally{}));
        model().set(a, false);
        check("a single set");
        model().setAll({C::caches, C::temporary}, false);
        check("deselecting everything");
        // The counts could be zero while stray identifiers remain, so the set itself is checked
        // too: nothing may be left of the switched-off Trash or of the unknown identifier given
        // earlier.
        QVERIFY(model().selected().isEmpty());
    }

    // A whole category selected or cleared at once keeps its set up to date
    // only when read; every later step must see the selection as it stands:
    // single toggles and sets, sets by identifiers, a rescan that keeps
    // known findings, a switched-off category, a replaced selection.
    void wholeCategoryChangesReadBackExactly_data()
    {
        // Each step is a verb followed by its arguments, split at spaces and carried out by the
        // loop in the test function.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected"); // names of the selected findings
        QTest::newRow("select all, read") << QStringList{"all temporary"} << QStringList{"u", "v", "w"};
        QTest::newRow("select all, toggle one off")
            << QStringList{"all temporary", "toggle v"} << QStringList{"u", "w"};
        QTest::newRow("select all, toggle one off and on")
            << QStringList{"all temporary", "toggle v", "toggle v"} << QStringList{"u", "v", "w"};
        // The second "off u" finds u already cleared and must not turn it back on or disturb v and
        // w.
        QTest::newRow("select all, set one off, set it off again")
            << QStringList{"all temporary", "off u", "off u"} << QStringList{"v", "w"};
        QTest::newRow("select all, clear all, toggle one on")
            << QStringList{"all temporary", "none temporary", "toggle w"} << QStringList{"w"};
        QTest::newRow("select all, clear by identifiers")
            << QStringList{"all temporary", "ids off u w"} << QStringList{"v"};
        // u is taken out before the refresh, so the row shows both sides: v and w stay selected
        // and u does not come back.
        QTest::newRow("select all, a background refresh keeps what was known")
            << QStringList{"all temporary", "toggle u", "refresh"} << QStringList{"v", "w"};
        // The start cleared t, but rescanning the Trash proposes it afresh. The temporary findings
        // are not part of that rescan and keep u and v.
        QTest::newRow("select all, another category rescanned")
            << QStringList{"all temporary", "toggle w", "rescan trash"} << QStringList{"u", "v", "t"};
        // "off" takes a finding or a category. "temporary" is no finding's name, so this step
        // switches the category off and only t is left.
        QTest::newRow("select all, switch the category off")
            << QStringList{"all temporary", "all trash", "off temporary"} << QStringList{"t"};
        // The read falls between two whole-category changes, so the set has been built once and
        // must still follow the clearing after it.
        QTest::newRow("select all, then a read, then clear")
            << QStringList{"all temporary", "read", "none temporary"} << QStringList{};
        // Toggling a clears the identifier for both of its findings, which leaves b as the only
        // one selected in caches.
        QTest::newRow("select all beside a category with twins")
            << QStringList{"all temporary", "all caches", "toggle a"} << QStringList{"b", "u", "v", "w"};
    }
    void wholeCategoryChangesReadBackExactly()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        // temporary: three likely findings, none proposed; caches lists "a" twice.
        const CleanupItem u = finding(C::temporary, "u", 9, Status::likely(), false);
        const CleanupItem v = finding(C::temporary, "v", 10, Status::likely(), false);
        const CleanupItem w = finding(C::temporary, "w", 11, Status::likely(), false);
        const CleanupItem twin = finding(C::caches, "a", 70, Status::blocked("läuft"));
        f->work.set(C::caches, {a, b, twin});
        f->work.set(C::temporary, {u, v, w});
        f->work.set(C::trash, {t});
        f->enable({C::caches, C::temporary, C::trash});
        scanOnce();
        // The scan selects the proposed a and t. Clearing them gives every row the same empty
        // start, so the expected names come from the steps alone.
        model().set(QSet<QString>{a.id(), t.id()}, false);
        QVERIFY(model().selected().isEmpty());
        // The twin has no name of its own here because it shares a's identifier; a step on "a"
        // reaches both.
        const QHash<QString, CleanupItem> byName{{"a", a}, {"b", b}, {"u", u}, {"v", v}, {"w", w}, {"t", t}};
        const QHash<QString, C> categories{{"caches", C::caches}, {"temporary", C::temporary}, {"trash", C::trash}};
        for (const QString &step : std::as_const(steps)) {
            // The arguments follow the verb: "ids off u w" becomes the verb "ids", the direction
            // "off" and the names u and w.
            const QStringList words = step.split(QLatin1Char(' '));
            const QString &verb = words.first();
            if (verb == "all" || verb == "none")
                model().setAll({categories.value(words.at(1))}, verb == "all");
            else if (verb == "toggle")
                model().toggle(byName.value(words.at(1)));
            else if (verb == "off" && byName.contains(words.at(1)))
                model().set(byName.value(words.at(1)), false);
            else if (verb == "off")
                model().deactivate(categories.value(words.at(1)));
            else if (verb == "ids") {
                // The identifiers are collected first and handed over in one call, which takes a
                // different way into the model than setting findings one by one.
                QSet<QString> named;
                for (const QString &name : words.mid(2))
                    named.insert(byName.value(name).id());
                model().set(named, words.at(1) == "on");
            } else if (verb == "rescan")
                QVERIFY(f->finishes(model().rescan({categories.value(words.at(1))})));
            else if (verb == "refresh")
                QVERIFY(f->finishes(model().refreshInBackground()));
            else if (verb == "read")
                QVERIFY(!model().selected().isEmpty());
            else
                QFAIL(qPrintable("unknown step " + step));
        }
        // Turned into a set of identifiers, so the order of the names in a row does not matter.
        QSet<QString> want;
        for (const QString &name : std::as_const(expected))
            want.insert(byName.value(name).id());
        // Each finding answers on its own first (the set is not read yet), then the set.
        for (auto it = byName.cbegin(); it != byName.cend(); ++it)
            QVERIFY2(model().isSelected(it->category, it->id()) == want.contains(it->id()), qPrintable(it.key()));
        QCOMPARE(model().selected(), want);
        QCOMPARE(model().selectedItems(), selectedByHand(model()));
        QVERIFY(model().selectionTallies() == talliesByHand(model()));
    }

    // The Trash is emptied with a run when its category is on and either it has no findings or the
    // run includes one of them. Each row stands for one outcome of that rule.
    void emptiesTrashWithRun_data()
    {
        QTest::addColumn<bool>("trashEnabled");
        QTest::addColumn<bool>("trashFindings");
        QTest::addColumn<bool>("withTrashItem");
        QTest::addColumn<bool>("expected");
        QTest::newRow("trash off") << false << true << true << false;
        QTest::newRow("no trash findings") << true << false << false << true;
        // The scan selects t in the model, yet the answer is no: what counts is the list handed
        // in, and that holds only a.
        QTest::newRow("trash findings, none chosen") << true << true << false << false;
        QTest::newRow("trash findings, one chosen") << true << true << true << true;
    }
    void emptiesTrashWithRun()
    {
        QFETCH(bool, trashEnabled);
        QFETCH(bool, trashFindings);
        QFETCH(bool, withTrashItem);
        QFETCH(bool, expected);
        if (trashFindings)
            f->work.set(C::trash, {t});
        scanOnce();
        // Switched off only after the scan, so the Trash findings have already been in the model
        // when the category goes away.
        if (!trashEnabled)
            f->enable({C::caches, C::temporary});
        QList<CleanupItem> items{a};
        if (withTrashItem)
            items.append(t);
        QCOMPARE(model().emptiesTrashWithRun(items), expected);
    }

    void cleanReportsSavesRescansAndRewards()
    {
        f->work.set(C::trash, {t});
        f->enable({C::caches, C::temporary, C::trash, C::logs});
        scanOnce();
        QCOMPARE(model().selected(), (QSet<QString>{a.id(), t.id()}));
        // The prepared figures add up: 1000 bytes freed at once plus 500 from the emptied Trash
        // make the 1500 in freed, which the savings and the reward are checked against.
        CleanupRunner::Report report;
        report.freed = 1500;
        report.permanent = 2;
        report.freedNow = 1000;
        report.emptiedTrash = {{t.url, 500}};
        f->work.cannedReport = report;
        // Remembers what the first scan covered, so the comparison after the clean can cut that
        // part off and look at the rescan alone.
        const QList<C> scannedBefore = f->work.scannedSoFar();

        QVERIFY(f->finishes(model().clean()));
        // One run takes both findings together, in category order. The Trash is emptied with it
        // because t is among them.
        QCOMPARE(f->work.runs, (QList<QList<CleanupItem>>{{a, t}}));
        QCOMPARE(f->work.runEmptiesTrash, QList<bool>{true});
        QCOMPARE(model().report(), std::optional(report));
        QCOMPARE(model().cleanProgress(), (CleanupCenter::CleanProgress{2, 2}));
        QVERIFY(!model().isCleaning());
        QCOMPARE(SavingsCenter::shared().total(), qint64(1500));
        QCOMPARE(f->statusChanges, QList<SystemStatusLink::Changes>{SystemStatusLink::Change::disk});
        // The categories of the cleaned findings and the Trash, in category order.
        QCOMPARE(f->work.scannedSoFar().mid(scannedBefore.size()), (QList<C>{C::caches, C::trash}));
        // The rescan of two categories shares one refreshed context instead of making one for
        // each.
        QCOMPARE(f->work.refreshedContexts, 1);
        QCOMPARE(model().selected(), QSet<QString>{}); // both went; b stays unselected
        QCOMPARE(ids(model().allItems()), (QSet<QString>{b.id()}));
        // Only b is left, and a finding that is not proposed adds nothing to the estimate: it is
        // known to be 0, not unknown.
        QCOMPARE(model().estimate(), std::optional<qint64>(0));

        const std::optional<Reward> reward = RewardCenter::shared().current();
        QVERIFY(reward);
        QCOMPARE(reward->symbol, QStringLiteral("sparkles"));
        QCOMPARE(reward->title, QStringLiteral("freigegeben"));
        // The number comes from the report, 2 removed for good and none moved to the Trash, so
        // there is no remark about the Trash.
        QCOMPARE(reward->subtitle, std::optional<QString>(QStringLiteral("2 Einträge bereinigt")));
        QCOMPARE(reward->bytes, std::optional<qint64>(1500));
    }

    void rewardFollowsTheReport_data()
    {
        QTest::addColumn<qint64>("freed");
        QTest::addColumn<int>("permanent");
        QTest::addColumn<int>("trashed");
        QTest::addColumn<bool>("animation");
        QTest::addColumn<QString>("title"); // empty: no reward
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("nothing removed") << qint64(0) << 0 << 0 << true << "" << "";
        // An entry was removed although no bytes came free, so there is still a reward, with
        // another title and without a size.
        QTest::newRow("removed, nothing freed") << qint64(0) << 1 << 0 << true << "Bereinigt" << "1 Einträge bereinigt";
        // 1 removed for good and 2 moved to the Trash make 3 entries, and the moved ones add the
        // remark to the subtitle.
        QTest::newRow("partly in the Trash")
            << qint64(900) << 1 << 2 << true << "freigegeben" << "3 Einträge bereinigt · teils im Papierkorb";
        QTest::newRow("animation off") << qint64(900) << 1 << 0 << false << "" << "";
    }
    void rewardFollowsTheReport()
    {
        QFETCH(qint64, freed);
        QFETCH(int, permanent);
        QFETCH(int, trashed);
        QFETCH(bool, animation);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        // Set before the clean, since the reward is decided when the run's report comes in.
        f->defaults().setValue("rewardAnimation", animation);
        scanOnce();
        CleanupRunner::Report report;
        report.freed = freed;
        report.permanent = permanent;
        report.trashed = trashed;
        f->work.cannedReport = report;
        QVERIFY(f->finishes(model().clean()));
        // The report, the savings call and the rescan happen in every case.
        QCOMPARE(model().report(), std::optional(report));
        QCOMPARE(f->statusChanges.size(), 1);
        const std::optional<Reward> reward = RewardCenter::shared().current();
        if (title.isEmpty()) {
            // Rows without a reward end here, before the optional is dereferenced below.
            QCOMPARE(reward, std::nullopt);
            return;
        }
        QVERIFY(reward);
        QCOMPARE(reward->title, title);
        QCOMPARE(reward->subtitle, std::optional(subtitle));
        // Zero freed bytes are passed on as no value at all rather than as a size of 0.
        QCOMPARE(reward->bytes, freed > 0 ? std::optional(freed) : std::nullopt);
    }

    // A finding a clean held back stays marked while scans find it, until a
    // later clean of it succeeds; one left in part is marked too.
    void heldBackEndsWithASuccessfulClean()
    {
        // The rescans go on finding a and b after each run. Without it the cleaned findings would
        // vanish, and the test could not tell a lifted mark from a missing finding.
        f->work.keepsFindings = true;
        scanOnce();
        CleanupRunner::Report failed;
        failed.skipped = {{a.title, QStringLiteral("Wird gerade benutzt: a")}};
        // The marks are compared by identifier, so the report carries identifiers beside the
        // titles meant for display.
        failed.skippedIds = {a.id()};
        f->work.cannedReport = failed;
        QVERIFY(f->finishes(model().clean()));
        QCOMPARE(model().heldBack(), QSet<QString>{a.id()});

        model().set(a, true);
        CleanupRunner::Report partly;
        partly.partial = {{b.title, {{b.url, QStringLiteral("Hat sich seit dem Suchen geändert – bitte erneut prüfen.")}}}};
        // The second run covers a and b but names only b as left in part. a therefore counts as
        // cleaned and loses its mark, while b gains one.
        partly.partialIds = {b.id()};
        partly.permanent = 1;
        f->work.cannedReport = partly;
        model().set(b, true);
        QVERIFY(f->finishes(model().clean()));
        QCOMPARE(model().heldBack(), QSet<QString>{b.id()});
    }

    void cleanWithoutSelectionDoesNothing()
    {
        scanOnce();
        model().set(a, false);
        // The future is finished on return, without any waiting, and no run, report or status
        // message follows.
        QVERIFY(model().clean().isFinished());
        QCOMPARE(f->work.runCount(), 0);
        QCOMPARE(model().report(), std::nullopt);
        QVERIFY(f->statusChanges.isEmpty());
    }

    void directCleanTakesSafeFindingsOnly()
    {
        scanOnce();
        // Selection and estimate are noted beforehand, to show later that a direct clean leaves
        // both alone.
        const QSet<QString> selected = model().selected();
        const std::optional<qint64> estimate = model().estimate();
        // One safe and one likely finding: only the 300 bytes of the safe one may be removed and
        // counted, giving the result of 300 bytes and 1 entry.
        f->work.set(C::devPackages, {finding(C::devPackages, "npm", 300), finding(C::devPackages, "yarn", 70, Status::likely())});
        QList<std::pair<int, int>> progress;
        // The lock allows the progress callback to come from another thread. List and lock are
        // captured by reference and stay alive because the future is awaited below.
        QMutex progressLock;
        const QFuture<CleanupCenter::DirectResult> direct = model().cleanDirectly(C::devPackages, [&](int done, int total) {
            QMutexLocker lock(&progressLock);
            progress.append({done, total});
        });
        QVERIFY(f->finishes(direct));
        QCOMPARE(direct.result(), (CleanupCenter::DirectResult{300, 1}));
        QCOMPARE(f->work.runs, (QList<QList<CleanupItem>>{{finding(C::devPackages, "npm", 300)}}));
        // Direct cleaning never asks for the Trash to be emptied here, unlike a clean that has
        // Trash findings in it.
        QCOMPARE(f->work.runEmptiesTrash, QList<bool>{false});
        // The outer parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QVERIFY((progress == QList<std::pair<int, int>>{{1, 1}}));
        QCOMPARE(SavingsCenter::shared().total(), qint64(300));
        QCOMPARE(f->statusChanges.size(), 1);
        // The model's own state stays as it was; no reward, no rescan.
        QCOMPARE(model().selected(), selected);
        QCOMPARE(model().estimate(), estimate);
        QCOMPARE(model().report(), std::nullopt);
        QCOMPARE(model().cleanProgress(), CleanupCenter::CleanProgress{});
        QCOMPARE(RewardCenter::shared().current(), std::nullopt);
        // Its findings are out of date now: any settings notification rescans.
        const int contexts = f->work.contextCount();
        // A key that has nothing to do with cleaning, so the rescan can only come from the
        // findings being out of date.
        f->defaults().setValue("somethingElse", 1);
        f->settle();
        // The rescan waits on the fixture's clock, which moves only by hand. The notification has
        // to be settled first, or there would be nothing waiting when the time passes.
        f->clock.advanceMs(700);
        QTRY_COMPARE(f->work.contextCount(), contexts + 1);

        f->work.set(C::aiTools, {finding(C::aiTools, "x", 9, Status::likely())});
        const QFuture<CleanupCenter::DirectResult> likelyOnly = model().cleanDirectly(C::aiTools);
        QVERIFY(f->finishes(likelyOnly));
        QCOMPARE(likelyOnly.result(), CleanupCenter::DirectResult{});
        // Still the one run from before: with only a likely finding there is nothing to remove, so
        // no run is started.
        QCOMPARE(f->work.runCount(), 1);
    }

    // A direct clean and a clean never run at once: both would remove the
    // same files and count the savings twice.
    void directCleanExcludesOtherRuns()
    {
        scanOnce();
        f->work.set(C::devPackages, {finding(C::devPackages, "npm", 300)});
        // Holds the first run open, so the other two calls are certain to meet a run in progress.
        f->work.runGate.close();
        const QFuture<CleanupCenter::DirectResult> first = model().cleanDirectly(C::devPackages);
        // The run starts asynchronously; the next calls must not be made before it has really
        // begun.
        QTRY_COMPARE(f->work.runCount(), 1);
        const QFuture<void> cleaning = model().clean();
        const QFuture<CleanupCenter::DirectResult> second = model().cleanDirectly(C::devPackages);
        // A clean that is still waiting for its turn does not yet report itself as cleaning.
        QVERIFY(!model().isCleaning());
        f->clock.advanceSeconds(3); // both look again every 0.3 s
        QCOMPARE(f->work.runCount(), 1);
        f->work.runGate.open();
        QVERIFY(f->finishes(first));
        QCOMPARE(first.result().count, 1);
        // Both waiting calls notice the end of the first run only at their next look, so the clock
        // has to move one interval further.
        f->clock.advanceMs(300);
        QVERIFY(f->finishes(cleaning));
        QVERIFY(f->finishes(second));
        QCOMPARE(f->work.mostRunsAtOnce, 1);
        // The clean went first (its wait was armed first); the direct clean
        // found it running and gave up.
        QCOMPARE(second.result(), CleanupCenter::DirectResult{});
        QCOMPARE(f->work.runs.size(), 2);
        // The second and last run holds a, the finding selected in the model, which shows that it
        // was the clean that got its turn.
        QCOMPARE(f->work.runs.last(), QList<CleanupItem>{a});
    }

    void directCleanRefusedWhileCleaning()
    {
        scanOnce();
        f->work.runGate.close();
        const QFuture<void> cleaning = model().clean();
        QVERIFY(model().isCleaning());
        const QFuture<CleanupCenter::DirectResult> direct = model().cleanDirectly(C::caches);
        // With a clean already running, the direct clean does not wait: it returns a finished,
        // empty result at once.
        QVERIFY(direct.isFinished());
        QCOMPARE(direct.result(), CleanupCenter::DirectResult{});
        // The held run must be let go before waiting, otherwise the clean could not finish.
        f->work.runGate.open();
        QVERIFY(f->finishes(cleaning));
    }

    void previewMeasuresOnly()
    {
        CleanupItem chrome = finding(C::browserCaches, "Chrome", 800, Status::blocked("„Chrome“ läuft – bitte beenden."), false);
        // Two apps have to be closed, but the preview's entry names only the first of them.
        chrome.requiresClosed = {"com.google.Chrome", "com.google.Chrome.canary"};
        // Three cases in one category: Safari is safe and gives the 100 bytes, Chrome is blocked
        // by an app that can be closed, and Zed is blocked without naming an app and so appears in
        // neither part.
        f->work.set(C::browserCaches, {finding(C::browserCaches, "Safari", 100), chrome,
                                       finding(C::browserCaches, "Zed", 5, Status::blocked("x"), false)});
        const QFuture<CleanupCenter::Preview> preview = model().preview(C::browserCaches);
        QVERIFY(f->finishes(preview));
        QCOMPARE(preview.result().safe, qint64(100));
        QCOMPARE(preview.result().blockiert,
                 (QList<CleanupCenter::BlockedEntry>{{"Chrome", "com.google.Chrome", 800}}));
        // Neither a run nor a finding in the model: the preview measures on its own and leaves the
        // model as empty as before.
        QCOMPARE(f->work.runCount(), 0);
        QVERIFY(model().allItems().isEmpty());
    }
};

} // namespace

// Runs the tests in a QCoreApplication, without a display. The moc file is included after it
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCleanupCenterClean)
#include "tst_cleanupcenter_clean.moc"
