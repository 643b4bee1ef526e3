/*
 * Checks which maintenance jobs a profile selects, what edits leave in the settings, and when a
 * selection needs a password. The larger tests are table-driven: a _data method fills the rows,
 * and the method of the same name builds a MaintenanceFixture from one row, acts on its center and
 * compares the result. Whether a job is supported depends on the tool files in the fixture's tree,
 * so tests add or remove files there before acting. The center is then built again to show that
 * the stored settings alone carry the state.
 */
#include "MaintenanceFixture.h"

#include <QtTest>

namespace {

using Job = MaintenanceCenter::Job;
using Profile = MaintenanceCenter::Profile;

namespace {

// In the order of allJobs(), without spotlight. The selection is compared as a list, so a changed
// order here fails rows even if the set is the same.
const QStringList thorough = {"memory", "purgeable", "dns", "launchServices", "quickLook", "verifyDisk"};

// "tick dns off", "set quick spotlight on", "reset" or "".
void act(MaintenanceCenter &c, const QString &action)
{
    // Without SkipEmptyParts an empty action would split into one empty word and get past the
    // isEmpty() test below.
    const QStringList w = action.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return;
    if (w.at(0) == "reset") {
        c.resetPresets();
    } else if (w.at(0) == "tick") {
        // Rows must use exact raw values, as the dereference needs a job and "Memory" already
        // gives nullopt. Ticking edits the current selection and moves to the custom profile.
        c.setSelected(*MaintenanceCenter::jobFromRaw(w.at(1)), w.at(2) == "on");
    } else if (w.at(0) == "set") {
        // The action names the profile first, setJob() takes it second: "set quick spotlight on"
        // puts quick in w.at(1) and spotlight in w.at(2). The current profile stays as it is.
        c.setJob(*MaintenanceCenter::jobFromRaw(w.at(2)), *MaintenanceCenter::profileFromRaw(w.at(1)), w.at(3) == "on");
    } else if (w.at(0) == "profile") {
        c.setProfile(*MaintenanceCenter::profileFromRaw(w.at(1)));
    }
}

} // namespace

class TestSelection : public QObject
{
    Q_OBJECT

private slots:
    void vocabulary()
    {
        QCOMPARE(rawJobs(MaintenanceCenter::allJobs()),
                 (QStringList{"memory", "purgeable", "dns", "launchServices", "quickLook", "spotlight", "verifyDisk"}));
        QCOMPARE(MaintenanceCenter::jobFromRaw("Memory"), std::nullopt);
        QCOMPARE(MaintenanceCenter::lastRunKey(Job::quickLook), QStringLiteral("maintenanceLastRun.quickLook"));
        QCOMPARE(MaintenanceCenter::title(Job::launchServices), QStringLiteral("„Öffnen mit“-Menü reparieren"));
        QCOMPARE(MaintenanceCenter::defaultJobs(Profile::quick), (QSet<Job>{Job::memory, Job::dns, Job::quickLook}));
        // Custom starts out as the thorough set until something is stored for it.
        QCOMPARE(MaintenanceCenter::defaultJobs(Profile::custom), MaintenanceCenter::defaultJobs(Profile::thorough));
    }

    void selections_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QStringList>("missingTools");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("keyValue"); // invalid: key absent

        // An invalid QVariant stands for a key that is not in the settings, which differs from a
        // key holding an empty list.
        const QVariant absent;
        QTest::newRow("nothing stored") << QVariantMap{} << QStringList{} << "" << "thorough" << thorough << true
                                        << "maintenanceQuickSelection" << absent;
        // Raw values are case-sensitive, so "Quick" falls back to thorough. The stored text is
        // left alone, and a profile name by itself does not count as a changed preset.
        QTest::newRow("profile in another spelling")
            << QVariantMap{{"maintenanceProfile", "Quick"}} << QStringList{} << "" << "thorough" << thorough << true
            << "maintenanceProfile" << QVariant("Quick");
        // A stored empty list is a real choice of no jobs; only an absent key brings back memory,
        // dns and quickLook.
        QTest::newRow("empty quick set")
            << QVariantMap{{"maintenanceProfile", "quick"}, {"maintenanceQuickSelection", QVariantList{}}}
            << QStringList{} << "" << "quick" << QStringList{} << false << "maintenanceQuickSelection"
            << QVariant(QVariantList{});
        // "turbo" is ignored on reading and gone after the next write. The written list is sorted
        // by name (dns, memory), while the selection keeps the order of allJobs() (memory, dns).
        QTest::newRow("unknown entry dropped")
            << QVariantMap{{"maintenanceProfile", "custom"},
                           {"maintenanceCustomSelection", QVariantList{"memory", "turbo"}}}
            << QStringList{} << "set custom dns on" << "custom" << QStringList{"memory", "dns"} << false
            << "maintenanceCustomSelection" << QVariant(QVariantList{"dns", "memory"});
        // Editing a profile that is not current leaves the selection at thorough, yet the presets
        // no longer count as default. The whole set is stored, not just the added job.
        QTest::newRow("spotlight added to quick")
            << QVariantMap{} << QStringList{} << "set quick spotlight on" << "thorough" << thorough << false
            << "maintenanceQuickSelection" << QVariant(QVariantList{"dns", "memory", "quickLook", "spotlight"});
        QTest::newRow("untick on quick")
            << QVariantMap{{"maintenanceProfile", "quick"}} << QStringList{} << "tick dns off" << "custom"
            << QStringList{"memory", "quickLook"} << false << "maintenanceCustomSelection"
            << QVariant(QVariantList{"memory", "quickLook"});
        // Memory is already selected, so the tick only moves to custom. What gets stored there is
        // the supported selection: thorough's six jobs less quickLook, whose tool is gone.
        QTest::newRow("tool missing")
            << QVariantMap{} << QStringList{"/usr/bin/qlmanage"} << "tick memory on" << "custom"
            << QStringList{"memory", "purgeable", "dns", "launchServices", "verifyDisk"} << false
            << "maintenanceCustomSelection"
            << QVariant(QVariantList{"dns", "launchServices", "memory", "purgeable", "verifyDisk"});
        // dns needs both of its tools, so losing dscacheutil drops it from quick's three jobs
        // although killall is still present.
        QTest::newRow("killall alone is not enough")
            << QVariantMap{{"maintenanceProfile", "quick"}} << QStringList{"/usr/bin/dscacheutil"} << ""
            << "quick" << QStringList{"memory", "quickLook"} << false << "maintenanceProfile" << QVariant("quick");
        // Reset removes the stored selections instead of writing the defaults over them, hence the
        // absent key.
        QTest::newRow("reset")
            << QVariantMap{{"maintenanceProfile", "custom"}, {"maintenanceQuickSelection", QVariantList{}},
                           {"maintenanceCustomSelection", QVariantList{"dns"}}}
            << QStringList{} << "reset" << "thorough" << thorough << true << "maintenanceQuickSelection" << absent;
        // The stored key makes the override, not a difference in content: dns off and on again
        // gives the same six jobs, but isDefault is false.
        QTest::newRow("edited back to the default stays an override")
            << QVariantMap{} << QStringList{} << "set thorough dns off;set thorough dns on" << "thorough" << thorough
            << false << "maintenanceThoroughSelection"
            << QVariant(QVariantList{"dns", "launchServices", "memory", "purgeable", "quickLook", "verifyDisk"});
    }

    void selections()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QStringList, missingTools);
        QFETCH(QString, action);
        QFETCH(QString, profile);
        QFETCH(QStringList, selected);
        QFETCH(bool, isDefault);
        QFETCH(QString, key);
        QFETCH(QVariant, keyValue);

        MaintenanceFixture f(stored);
        f.allTools();
        for (const QString &t : missingTools)
            QVERIFY(QFile::remove(f.tree.path(t)));
        // Actions run in order, separated by semicolons, and after the tools were removed, because
        // a tick stores only supported jobs.
        for (const QString &a : action.split(QLatin1Char(';')))
            act(*f.center, a);

        QCOMPARE(MaintenanceCenter::rawValue(f.center->profile()), profile);
        QCOMPARE(rawJobs(f.center->selectedJobs()), selected);
        QCOMPARE(f.center->presetsAreDefault(), isDefault);
        QCOMPARE(f.defaults->value(key), keyValue);
        // A job whose tool is missing stays in the profile's own set.
        for (const QString &t : missingTools) {
            for (Job j : MaintenanceCenter::allJobs()) {
                if (MaintenanceCenter::tools(j).contains(t)) {
                    QVERIFY(!MaintenanceCenter::isSupported(j));
                    if (MaintenanceCenter::defaultJobs(Profile::thorough).contains(j))
                        QVERIFY(f.center->jobs(Profile::thorough).contains(j));
                }
            }
        }
        // What was written is what the next start reads.
        const bool wasDefault = f.center->presetsAreDefault();
        // The flag was read from the old center first, so the comparison below spans the rebuild.
        f.makeCenter();
        QCOMPARE(MaintenanceCenter::rawValue(f.center->profile()), profile);
        QCOMPARE(rawJobs(f.center->selectedJobs()), selected);
        QCOMPARE(f.center->presetsAreDefault(), wasDefault);
    }

    void nothingSupportedOnPlainLinux()
    {
        MaintenanceFixture f;
        // An empty tree: only killall has a Linux namesake, and dns needs dscacheutil too.
        for (Job j : MaintenanceCenter::allJobs())
            QVERIFY2(!MaintenanceCenter::isSupported(j), qPrintable(MaintenanceCenter::rawValue(j)));
        QVERIFY(f.center->selectedJobs().isEmpty());
        // A tool that exists but may not be run does not count.
        const QString purge = f.tree.writeFile("/usr/sbin/purge", "#!/bin/sh\n");
        QVERIFY(!MaintenanceCenter::isSupported(Job::memory));
        // The same file with its execute bit added makes the job supported at once, so the answer
        // must not be remembered from the earlier calls.
        QFile::setPermissions(purge, QFile::permissions(purge) | QFile::ExeOwner);
        QVERIFY(MaintenanceCenter::isSupported(Job::memory));
    }

    void passwordRule_data()
    {
        QTest::addColumn<bool>("helperEnabled");
        QTest::addColumn<QStringList>("jobs");
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<bool>("needsPassword");
        QTest::newRow("helper enabled") << true << thorough << true << false;
        QTest::newRow("purgeable without snapshot") << false << QStringList{"purgeable", "quickLook"} << false << false;
        // Purgeable needs the password only if there is a local snapshot; the row above has the
        // same jobs without one.
        QTest::newRow("purgeable with snapshot") << false << QStringList{"purgeable", "quickLook"} << true << true;
        QTest::newRow("user-level jobs") << false << QStringList{"launchServices", "verifyDisk"} << true << false;
        QTest::newRow("memory") << false << QStringList{"memory"} << false << true;
        QTest::newRow("dns") << false << QStringList{"dns"} << false << true;
        QTest::newRow("spotlight") << false << QStringList{"spotlight", "verifyDisk"} << false << true;
        QTest::newRow("nothing selected") << false << QStringList{} << true << false;
    }

    void passwordRule()
    {
        QFETCH(bool, helperEnabled);
        QFETCH(QStringList, jobs);
        QFETCH(bool, snapshot);
        QFETCH(bool, needsPassword);
        QVariantList stored;
        for (const QString &j : jobs)
            stored.append(j);
        MaintenanceFixture f({{"maintenanceProfile", "custom"}, {"maintenanceCustomSelection", stored}});
        f.allTools();
        // The new status reaches the center only through refreshHelperStatus(), whose future has
        // to finish before the rule is checked.
        f.helper = helperEnabled ? Privileged::HelperStatus::enabled : Privileged::HelperStatus::requiresApproval;
        QVERIFY(f.finish(f.center->refreshHelperStatus()));
        if (snapshot) {
            // The center learns of snapshots through the status model, so the disk refresh must be
            // complete before the question is asked.
            f.snapshots = {{QStringLiteral("com.apple.TimeMachine.2025-03-01-101530.local"), std::nullopt}};
            QFuture<void> refresh = f.status->refreshDisk();
            QVERIFY(f.finish(refresh));
        }
        QCOMPARE(f.center->selectionNeedsPassword(), needsPassword);
        // systemctl may take long to answer: never asked on the GUI thread.
        QVERIFY(!f.helperAskedOn.contains(QThread::currentThread()));
    }

    void lastRun()
    {
        MaintenanceFixture f({{"maintenanceLastRun.dns", QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC)},
                              {"maintenanceLastRun.memory", "gestern"}});
        QCOMPARE(f.center->lastRun(Job::dns), std::optional(QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC)));
        // A stored value that is not a date counts as no last run, just like the missing quickLook
        // key.
        QCOMPARE(f.center->lastRun(Job::memory), std::nullopt);
        QCOMPARE(f.center->lastRun(Job::quickLook), std::nullopt);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestSelection)
#include "tst_selection.moc"
