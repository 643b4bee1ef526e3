// The detail pane of one application on the real removal engine, the real
// library and the real process list, with the leftover search handed in:
// the pane's texts as tables, preselection, the confirmation, the removal
// into the Trash with its log, savings and reward, the quit request (an
// instance that ends on TERM and one that ignores it, waited for on the
// engines' clock), the undo with one place taken, and a pane opened while
// its application's removal still runs.
#include "AppDetailFlows.h"
#include "AppInfo.h"
#include "AppLanguage.h"
#include "AppDetailTexts.h"
#include "AppDetailViewModel.h"
#include "AppLibrary.h"
#include "Clock.h"
#include "Defaults.h"
#include "DialogRequest.h"
#include "LayoutModel.h"
#include "MacTree.h"
#include "Paths.h"
#include "Privileged.h"
#include "Remover.h"
#include "RewardCenter.h"
#include "RunningApplications.h"
#include "SavingsCenter.h"
#include "Workspace.h"
#include "helper/TreeSnapshot.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <atomic>

namespace tst_appdetail {

// The reason text is the same for each entry, and what isn't passed in keeps the struct's
// defaults. A test that needs trashedURL, requiresAdmin or launchDomain sets it on the returned
// copy.
Leftover item(const QString &url, Leftover::Kind kind, Leftover::Confidence confidence, qint64 size)
{
    Leftover l;
    l.url = url;
    l.kind = kind;
    l.confidence = confidence;
    l.reason = QStringLiteral("Name passt");
    l.size = size;
    return l;
}

// A receipt has size 0, so adding one to a selection raises the count but not the bytes: 500 KB of
// data plus a receipt is still 500 KB. The package identifier is also the file name and part of
// the reason.
Leftover receipt(const QString &id)
{
    Leftover l = item(QStringLiteral("/private/var/db/receipts/%1.plist").arg(id), Leftover::Kind::receipts,
                      Leftover::Confidence::receipt, 0);
    l.packageID = id;
    l.reason = QStringLiteral("Installationsbeleg %1").arg(id);
    return l;
}

// Nothing is put on disk for this app. It serves the text tables, which need a name to quote,
// while the flow tests use the bundle that buildApp makes.
InstalledApp appNamed(const QString &name)
{
    InstalledApp a;
    a.url = QStringLiteral("/Applications/%1.app").arg(name);
    a.name = name;
    a.bundleID = QStringLiteral("com.example.notes");
    return a;
}

// Missing parent folders are made first. Opening with WriteOnly truncates, so a second call on the
// same path sets a new size: the "grows" row turns notes.db from 3000 into 900000 bytes this way.
void write(const QString &path, int bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(bytes, 'x'));
}

// Waits for a line "ready" from a child, printed once its trap is set.
bool waitReady(QProcess &p)
{
    QByteArray out;
    // Output is gathered over several reads, because a pipe may deliver the line in pieces. The
    // limit of 120000 ms applies to each wait, not to the loop as a whole, and running into it
    // ends the wait with false.
    while (!out.contains("ready\n")) {
        if (!p.waitForReadyRead(120000))
            return false;
        out += p.readAllStandardOutput();
    }
    return true;
}

} // namespace tst_appdetail

using namespace tst_appdetail;

// The table tests feed hand-made leftovers to AppDetailTexts and touch no pane. The flow tests
// call buildApp first, which fills the tree, m_app, m_found, the library and the flows, then take
// a pane from pane or readyPane and drive it through its phases. Each test gets a fresh tree from
// init, while Defaults, the reward, the savings and the workspace are process-wide and have to be
// reset or compared with an earlier state.
class TestAppDetail : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;
    std::unique_ptr<AppLibrary> m_library;
    // Works with a raw pointer to m_library, so it must go before the library does, and it has to
    // be given the new pointer when a test replaces the library.
    std::unique_ptr<AppDetailFlows> m_flows;
    LayoutModel m_layout;
    // Stands still until a test calls advanceMs. That lets the quit tests step through the waiting
    // poll by poll without real time passing.
    ManualClock m_clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC)};
    InstalledApp m_app;
    // Tests address these entries by position: 0 is the bundle, 1 the support folder and 2 the
    // likely cache folder. Changing the order in buildApp changes what those tests tick, reveal or
    // look up.
    QList<Leftover> m_found;
    // The finder captures a copy of this pointer, so the counter lives as long as the last copy of
    // the finder. Being atomic, it can be raised from another thread while the test reads it.
    std::shared_ptr<std::atomic_int> m_searches = std::make_shared<std::atomic_int>(0);
    std::unique_ptr<QProcess> m_running;

    QString home(const QString &relative) const { return m_tree->userPath(relative); }

    // "Jäger <b>Notizen": an umlaut, a blank and markup in the name.
    void buildApp(const QByteArray &executable = {})
    {
        const QString bundle = m_tree->makeApp(QStringLiteral("/Applications/Jäger <b>Notizen.app"),
                                               QStringLiteral("com.example.notes"), QStringLiteral("2.0"));
        // Swaps the executable from makeApp for the given script. The folder is emptied first so
        // the script is the sole file in it, and it is named after the bundle without ".app", the
        // same rule launch uses to find it.
        if (!executable.isEmpty()) {
            const QString exe = bundle + QStringLiteral("/Contents/MacOS/")
                                + QFileInfo(bundle).completeBaseName();
            QDir(bundle + QStringLiteral("/Contents/MacOS")).removeRecursively();
            QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
            QFile f(exe);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(executable);
            f.close();
            // A newly written file has no execute permission, and without it launch could not
            // start the script.
            QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Read back from the bundle just made instead of being filled in by hand, so m_app agrees
        // with what the library's read service returns for the same path. The dereference relies
        // on makeApp having produced a readable bundle.
        m_app = *InstalledApp::fromBundle(bundle);
        write(home("Library/Application Support/com.example.notes/notes.db"), 3000);
        write(home("Library/Caches/Jäger Notizen/cache.bin"), 500);
        // Sizes are stated here, not measured. The two certain entries add up to 1000 + 3000 =
        // 4000 bytes, which is the "4 KB" in the texts and the 4000 in savings and reward. The
        // cache is merely likely and stays unticked unless a test or a setting ticks it.
        m_found = {item(bundle, Leftover::Kind::appBundle, Leftover::Confidence::certain, 1000),
                   item(home("Library/Application Support/com.example.notes"), Leftover::Kind::support,
                        Leftover::Confidence::certain, 3000),
                   item(home("Library/Caches/Jäger Notizen"), Leftover::Kind::caches, Leftover::Confidence::likely, 500)};
        AppLibrary::Services services;
        const InstalledApp app = m_app;
        // This scan returns the app whether or not its bundle still exists. A test about a rescan
        // that misses the bundle needs services of its own, as in undoneUninstallIsListedAgain.
        services.scan = [app](bool) { return QList<InstalledApp>{app}; };
        services.measure = [](const QString &) { return qint64(4500); };
        services.read = [](const QString &path) { return InstalledApp::fromBundle(path); };
        m_library = std::make_unique<AppLibrary>(services);
        m_library->refresh(false);
        // The scan's result may arrive after refresh has returned, so the flows are connected once
        // the library knows the app. Otherwise a pane could start on an empty list.
        QTRY_VERIFY(m_library->hasScanned());
        m_flows = std::make_unique<AppDetailFlows>();
        m_flows->setLibrary(m_library.get());
        const QList<Leftover> found = m_found;
        auto searches = m_searches;
        // Hands back the same list on each call, whatever has happened on disk, and counts the
        // call. Tests in which the disk changes under an open dialog therefore clear this finder
        // to get the real search.
        m_flows->setFinder([found, searches](const InstalledApp &, const QList<InstalledApp> &) {
            ++*searches;
            return found;
        });
    }

    // setApp comes last because it puts the pane to work: on return the phase is already
    // searching, or removing or finished when the app has a removal running or stored. Flows,
    // library and layout must be in place by then.
    std::unique_ptr<AppDetailViewModel> pane()
    {
        auto vm = std::make_unique<AppDetailViewModel>();
        vm->setFlows(m_flows.get());
        vm->setLibrary(m_library.get());
        vm->setLayout(&m_layout);
        vm->setApp(m_app);
        return vm;
    }

    std::unique_ptr<AppDetailViewModel> readyPane()
    {
        auto vm = pane();
        // QTRY_COMPARE contains a plain return, which doesn't compile in a function that returns a
        // pointer. The lambda gives it a void function to leave. After a timeout the failure is
        // recorded and the pane is still handed to the caller.
        [&] { QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::ready); }();
        return vm;
    }

    // Null while nothing is being asked, which tests use to check that no dialog is open. Fetch it
    // again after each answer, because an answer can bring up another request.
    DialogRequest *request(AppDetailViewModel &vm) const { return vm.dialog()->request(); }

    // Returns a copy, so a list taken before a step stays as it was. The store is shared by the
    // whole process, hence tests compare the size before and after instead of expecting a fixed
    // number.
    QList<SavingsCenter::Entry> savings() const { return SavingsCenter::shared().store().entries; }

    // Starts the bundle's script as a real instance, once its trap is set.
    bool launch()
    {
        m_running = std::make_unique<QProcess>();
        const QString exe = m_app.url + QStringLiteral("/Contents/MacOS/") + QFileInfo(m_app.url).completeBaseName();
        m_running->start(exe, {});
        // Waiting for "ready" matters as much as the start itself: a TERM that arrived before the
        // trap was set would end the shell by the default action, and the script that should
        // ignore it would be gone.
        if (!m_running->waitForStarted(60000) || !waitReady(*m_running))
            return false;
        // Listed as an instance of the app before the test goes on.
        for (int i = 0; i < 600; ++i) {
            if (!RunningApplications::shared().withBundleIdentifier(m_app.bundleID).isEmpty())
                return true;
            // 600 rounds of 50 ms give the process list about 30 seconds to show the new instance.
            // qWait keeps the event loop running in between, so updates that depend on it can
            // arrive.
            QTest::qWait(50);
        }
        return false;
    }

private slots:
    // Runs once, before the first test. The tables compare whole German sentences, singular and
    // plural, so both the language code and the translator have to be set by then.
    void initTestCase()
    {
        // The German plural forms, as the app installs them at its start.
        AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
        QVERIFY(InterfaceLanguage::installTranslator(*QCoreApplication::instance()));
    }

    // Qt Test calls this before each test function and before each row of a table. Anything
    // process-wide that an earlier row may have left behind is put into a known state here.
    void init()
    {
        m_tree = std::make_unique<MacTree>();
        QVERIFY(m_tree->isValid());
        m_tree->activate();
        // With a fixed yes for each path, the answer doesn't depend on the rights of the account
        // that runs the tests.
        Leftover::setWritableCheck([](const QString &) { return true; });
        Remover::setClockForTesting(&m_clock);
        Defaults::shared().setValue(QStringLiteral("helperPromptDismissed"), true);
        // The reward outlives a single test. Without this, a removal that succeeded earlier would
        // leave one behind, and removalThatRemovedNothingSaysSo, which expects none, would fail.
        RewardCenter::shared().setCurrent(std::nullopt);
        // A known starting width, since searchPreselectsAndReportsWidth later checks that the
        // layout has taken over the width the pane requires.
        m_layout.setDetailWidth(640);
        *m_searches = 0;
        QGuiApplication::clipboard()->clear();
    }

    // Runs after a failed test as well, so a check that returns early still gets its child process
    // ended and the global hooks withdrawn.
    void cleanup()
    {
        if (m_running && m_running->state() != QProcess::NotRunning) {
            // Uses kill, not terminate, because one of the scripts ignores TERM and would run on.
            // Waiting for the end makes sure the process is gone before the tree with its
            // executable is removed.
            m_running->kill();
            m_running->waitForFinished();
        }
        m_running.reset();
        // The order follows the pointers: the flows refer to the library, and both deal with paths
        // inside the tree. Reversing it would leave the flows with a dangling library pointer.
        m_flows.reset();
        m_library.reset();
        Remover::setClockForTesting(nullptr);
        Leftover::setWritableCheck({});
        m_tree.reset();
    }

    // ---- texts ------------------------------------------------------------

    void confirmTexts_data()
    {
        QTest::addColumn<QList<Leftover>>("selected");
        QTest::addColumn<RemovalMode>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // Sizes are shown in decimal units: 1500000 + 500000 bytes read as "2 MB", and the data
        // entry alone as "500 KB".
        const Leftover bundle = item("/Applications/Notes.app", Leftover::Kind::appBundle, Leftover::Confidence::certain, 1500000);
        const Leftover data = item("/Users/u/Library/Caches/x", Leftover::Kind::caches, Leftover::Confidence::certain, 500000);
        // Size 0 shows that a likely entry still counts as an entry and still brings the warning,
        // although it adds nothing to the total.
        const Leftover likely = item("/Users/u/Library/Caches/y", Leftover::Kind::caches, Leftover::Confidence::likely, 0);
        const QString warning = QStringLiteral(
            "\n\nAchtung: 2 ausgewählte Einträge sind nur „vermutlich“ zugehörig – der Name passt, eine eindeutige "
            "Zuordnung gibt es nicht. Du hast sie selbst ausgewählt; ob sie wirklich zu „Notes“ gehören, liegt in "
            "deiner Verantwortung. Im Zweifel vorher mit „Ordner ansehen“ prüfen oder abwählen.");
        QTest::newRow("bundle, trash") << QList<Leftover>{bundle, data} << RemovalMode::trash
                                       << QStringLiteral("„Notes“ deinstallieren?")
                                       << QStringLiteral("2 Einträge (2 MB) werden in den Papierkorb gelegt. Solange du "
                                                         "ihn nicht leerst, kannst du alles wiederherstellen.");
        // Without the bundle in the selection the title speaks of the app's data instead of
        // uninstalling it. A single entry also needs the singular verb, "wird" in place of
        // "werden".
        QTest::newRow("data only, permanent") << QList<Leftover>{data} << RemovalMode::permanent
                                              << QStringLiteral("Daten von „Notes“ entfernen?")
                                              << QStringLiteral("1 Eintrag (500 KB) wird endgültig gelöscht. Das "
                                                                "lässt sich nicht rückgängig machen.");
        QTest::newRow("one likely") << QList<Leftover>{likely} << RemovalMode::trash
                                    << QStringLiteral("Daten von „Notes“ entfernen?")
                                    << QStringLiteral(
                                           "1 Eintrag (0 Byte) wird in den Papierkorb gelegt. Solange du ihn nicht "
                                           "leerst, kannst du alles wiederherstellen.\n\nAchtung: 1 ausgewählter Eintrag "
                                           "ist nur „vermutlich“ zugehörig – der Name passt, eine eindeutige Zuordnung "
                                           "gibt es nicht. Du hast ihn selbst ausgewählt; ob er wirklich zu „Notes“ gehört, "
                                           "liegt in deiner Verantwortung. Im Zweifel vorher mit „Ordner ansehen“ prüfen "
                                           "oder abwählen.");
        // Receipts are forgotten, not trashed: the Trash's count and the
        // promise leave them out, a sentence of their own says what happens.
        QTest::newRow("with a receipt, trash")
            << QList<Leftover>{bundle, data, receipt(QStringLiteral("com.example.notes"))} << RemovalMode::trash
            << QStringLiteral("„Notes“ deinstallieren?")
            << QStringLiteral("2 Einträge (2 MB) werden in den Papierkorb gelegt. Solange du ihn nicht leerst, kannst "
                              "du alles wiederherstellen. 1 Installationsbeleg wird ausgetragen, das lässt sich nicht "
                              "rückgängig machen (das Programm funktioniert trotzdem).");
        // With nothing bound for the Trash, the sentence about the Trash and its promise of
        // restoring drops out altogether instead of reporting zero entries.
        QTest::newRow("receipts only, trash")
            << QList<Leftover>{receipt(QStringLiteral("com.example.a")), receipt(QStringLiteral("com.example.b"))}
            << RemovalMode::trash << QStringLiteral("Daten von „Notes“ entfernen?")
            << QStringLiteral("2 Installationsbelege werden ausgetragen, das lässt sich nicht rückgängig machen (das "
                              "Programm funktioniert trotzdem).");
        // In permanent mode the receipt is counted with the others and gets no sentence of its
        // own: data plus receipt make 2 entries, and the total stays at 500 KB because the receipt
        // has size 0.
        QTest::newRow("with a receipt, permanent")
            << QList<Leftover>{data, receipt(QStringLiteral("com.example.notes"))} << RemovalMode::permanent
            << QStringLiteral("Daten von „Notes“ entfernen?")
            << QStringLiteral("2 Einträge (500 KB) werden endgültig gelöscht. Das lässt sich nicht rückgängig machen.");
        // The same likely entry appears twice, so the count goes by list entries and not by
        // distinct paths: 3 entries in total, 2 of them in the warning, and 500000 + 0 + 0 bytes.
        QTest::newRow("two likely") << QList<Leftover>{data, likely, likely} << RemovalMode::trash
                                    << QStringLiteral("Daten von „Notes“ entfernen?")
                                    << QStringLiteral("3 Einträge (500 KB) werden in den Papierkorb gelegt. Solange du "
                                                      "ihn nicht leerst, kannst du alles wiederherstellen.") + warning;
    }
    void confirmTexts()
    {
        QFETCH(QList<Leftover>, selected);
        QFETCH(RemovalMode, mode);
        QFETCH(QString, title);
        QFETCH(QString, message);
        const InstalledApp app = appNamed(QStringLiteral("Notes"));
        QCOMPARE(AppDetailTexts::confirmTitle(app, selected), title);
        QCOMPARE(AppDetailTexts::confirmMessage(app, selected, mode), message);
    }

    void successTexts_data()
    {
        QTest::addColumn<RemovalReport>("report");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reward");
        Leftover bundle = item("/Applications/Notes.app", Leftover::Kind::appBundle, Leftover::Confidence::certain, 2000000);
        bundle.trashedURL = QStringLiteral("/Users/u/.Trash/Notes.app");
        Leftover cache = item("/Users/u/Library/Caches/n", Leftover::Kind::caches, Leftover::Confidence::certain, 1000000);
        cache.trashedURL = QStringLiteral("/Users/u/.Trash/n");
        // Has no trashedURL, unlike the two entries above it. That field decides whether an entry
        // is counted as lying in the Trash.
        Leftover folder = item("/Library/Application Support/Notes", Leftover::Kind::support, Leftover::Confidence::certain, 4096);
        // The braces fill removed, failed, cancelledByUser and mode in that order, and the
        // remaining members stay empty. Bundle and cache add up to 2000000 + 1000000 bytes, the "3
        // MB" of the text.
        RemovalReport trash{{bundle, cache}, {}, false, RemovalMode::trash, {}, {}, {}};
        QTest::newRow("bundle to the trash")
            << trash
            << QStringLiteral("„Notes“ ist deinstalliert. 2 Einträge liegen im Papierkorb (3 MB). Der Platz wird frei, "
                              "sobald du ihn leerst.")
            << QStringLiteral("„Notes“ deinstalliert");
        // A forgotten receipt and an empty folder removed with the password
        // never reach the Trash: neither counted nor summed there.
        RemovalReport mixed{{cache, receipt("com.example.pkg"), folder}, {}, false, RemovalMode::trash, {}, {}, {}};
        QTest::newRow("receipt and empty folder not in the trash")
            << mixed
            << QStringLiteral("Daten von „Notes“ entfernt. 1 Eintrag liegt im Papierkorb (1 MB). Der Platz wird frei, "
                              "sobald du ihn leerst.")
            << QStringLiteral("Daten von „Notes“ entfernt");
        Leftover gone = cache;
        gone.trashedURL.reset();
        // A permanent removal counts each removed entry, with or without a trashedURL: the bundle
        // still carries one here. The sum is 2000000 + 1000000 + 4096 bytes, which rounds to 3 MB.
        RemovalReport permanent{{bundle, gone, folder}, {}, false, RemovalMode::permanent, {}, {}, {}};
        QTest::newRow("permanent")
            << permanent << QStringLiteral("„Notes“ ist deinstalliert. 3 Einträge endgültig gelöscht, 3 MB frei.")
            << QStringLiteral("„Notes“ deinstalliert");
        // A size below zero must not reach the text as a negative amount. The entry itself still
        // counts, so the sentence says one entry and 0 bytes.
        Leftover negative = cache;
        negative.size = -5;
        RemovalReport odd{{negative}, {}, false, RemovalMode::permanent, {}, {}, {}};
        QTest::newRow("negative size shows zero")
            << odd << QStringLiteral("Daten von „Notes“ entfernt. 1 Eintrag endgültig gelöscht, 0 Byte frei.")
            << QStringLiteral("Daten von „Notes“ entfernt");
    }
    void successTexts()
    {
        QFETCH(RemovalReport, report);
        QFETCH(QString, text);
        QFETCH(QString, reward);
        const InstalledApp app = appNamed(QStringLiteral("Notes"));
        QCOMPARE(AppDetailTexts::successText(report, app), text);
        QCOMPARE(AppDetailTexts::rewardTitle(report, app), reward);
    }

    void resultNotesAndFailures()
    {
        Leftover bundle = item("/Applications/Notes.app", Leftover::Kind::appBundle, Leftover::Confidence::certain, 1);
        bundle.trashedURL = QStringLiteral("/Users/u/.Trash/Notes.app");
        // Two display rules meet in this path: the home folder is shortened to "~", and the line
        // break in the file name is shown as the two characters \n, so the name stays on one line.
        const Leftover helper = item(Paths::home() + QStringLiteral("/Library/Helper\nTool"), Leftover::Kind::helpers,
                                     Leftover::Confidence::certain, 1);
        RemovalReport report{{bundle, receipt("com.example.pkg")},
                             {{helper, Privileged::cancelledText()}, {receipt("com.example.other"), QStringLiteral("Kein Beleg")}},
                             true, RemovalMode::trash, {}, {}, {}};
        QVERIFY(AppDetailTexts::showsUndoNote(report));
        const QList<FailedLeftover> listed = AppDetailTexts::listedFailures(report);
        QCOMPARE(listed.size(), 1); // the cancelled one is told by the note
        QCOMPARE(AppDetailTexts::failureName(listed.first().item), QStringLiteral("com.example.other"));
        QCOMPARE(AppDetailTexts::failureName(helper), QStringLiteral("~/Library/Helper\\nTool"));
        // The same report with the flag off lists both failures. Leaving out the cancelled entry
        // thus depends on cancelledByUser and not just on the entry's error text.
        report.cancelledByUser = false;
        QCOMPARE(AppDetailTexts::listedFailures(report).size(), 2);
        report.mode = RemovalMode::permanent;
        QVERIFY(!AppDetailTexts::showsUndoNote(report));
        QCOMPARE(AppDetailTexts::finishHint(report), QStringLiteral("Mit „Abschließen“ ist der Vorgang beendet."));
        QCOMPARE(AppDetailTexts::finishTitle(report), QStringLiteral("Deinstalliert – endgültig gelöscht"));

        RestoreReport none{{}, {{bundle, QStringLiteral("Platz belegt")}}, false};
        // Nothing restored gives an empty string, not a sentence about zero entries. The failure
        // in the report doesn't change that.
        QCOMPARE(AppDetailTexts::restoreSuccess(none, QStringLiteral("Notes")), QString());
        RestoreReport two{{bundle, bundle}, {}, false};
        QCOMPARE(AppDetailTexts::restoreSuccess(two, QStringLiteral("Notes")),
                 QStringLiteral("2 Einträge von „Notes“ liegen wieder an ihrem alten Platz."));
    }

    void barTexts()
    {
        // Three separate grounds make an entry need the password: requiresAdmin, a launch item in
        // the system domain, and being a receipt. With the plain entry added to these three,
        // adminCount over four entries gives 3.
        Leftover admin = item("/Library/x", Leftover::Kind::support, Leftover::Confidence::certain, 1000);
        admin.requiresAdmin = true;
        Leftover daemon = item("/Library/LaunchDaemons/x.plist", Leftover::Kind::launchItems, Leftover::Confidence::certain, 0);
        daemon.launchDomain = Leftover::LaunchDomain::system;
        const Leftover plain = item("/Users/u/x", Leftover::Kind::caches, Leftover::Confidence::certain, 2000);
        QCOMPARE(AppDetailTexts::selectionLine({}, 4), QStringLiteral("0 von 4 ausgewählt · 0 Byte"));
        QCOMPARE(AppDetailTexts::adminCount({plain}), 0);
        // Zero gives no text at all, so the bar has no line to show when no password is needed.
        QCOMPARE(AppDetailTexts::adminLine(0), QString());
        QCOMPARE(AppDetailTexts::adminCount({plain, admin, daemon, receipt("a")}), 3);
        QCOMPARE(AppDetailTexts::adminLine(3), QStringLiteral("3 brauchen dein Admin-Passwort"));
        QCOMPARE(AppDetailTexts::adminLine(1), QStringLiteral("1 braucht dein Admin-Passwort"));
        // The second argument is the size of the whole list and isn't derived from the selection:
        // 2 chosen out of 4, with 2000 + 1000 bytes shown as 3 KB.
        QCOMPARE(AppDetailTexts::selectionLine({plain, admin}, 4), QStringLiteral("2 von 4 ausgewählt · 3 KB"));
    }

    void requiredWidth_data()
    {
        QTest::addColumn<QList<Leftover>>("leftovers");
        QTest::addColumn<Density>("density");
        QTest::addColumn<qreal>("width");
        // Every text measures 10 per character: V = 100 ("vermutlich"), so
        // a certain row of name width 326 is 100 + 22 + 326 + 152 = 600.
        const Leftover wide = item(QStringLiteral("/a/") + QString(33, QLatin1Char('n')),
                                   Leftover::Kind::support, Leftover::Confidence::certain, 1);
        QTest::newRow("empty") << QList<Leftover>{} << Density::regular << qreal(640);
        // The row itself needs 600, and the expected result adds what the density takes around it:
        // 600 + 86 = 686 in regular and 600 + 74 = 674 in compact. Both lie above the 640 that an
        // empty list gives.
        QTest::newRow("600 regular") << QList<Leftover>{wide} << Density::regular << qreal(686);
        QTest::newRow("600 compact") << QList<Leftover>{wide} << Density::compact << qreal(674);
    }
    void requiredWidth()
    {
        QFETCH(QList<Leftover>, leftovers);
        QFETCH(Density, density);
        QFETCH(qreal, width);
        // Names of width 326 need a measure that is not per character.
        const auto measure = [](const QString &text, const QString &, bool) -> qreal {
            // At 10 per character the 33 letters would measure 330 and the row would come to 604.
            // Answering 326 for this one text makes the row exactly 600.
            if (text.startsWith(QLatin1Char('n')) && text.size() == 33)
                return 326;
            return text.size() * 10;
        };
        QCOMPARE(AppDetailTexts::requiredWidth(leftovers, density, measure), width);
    }

    void textsFromDiskStayOnOneLine()
    {
        QCOMPARE(AppDetailTexts::oneLine(QStringLiteral("a\nb\tc\x1b[31m\u202Ed")),
                 QStringLiteral("a\\nb\\tc\\x1B[31m\\u202Ed"));
        Leftover l = item(QStringLiteral("/Users/u/Library/Caches/<img src=x>\n"), Leftover::Kind::caches,
                          Leftover::Confidence::likely, 1);
        // Markup characters stay as they are and just the line break is escaped. The name is the
        // last part of the path, without the folders before it.
        QCOMPARE(AppDetailTexts::displayName(l), QStringLiteral("<img src=x>\\n"));
        l.reason = QStringLiteral("<b>Name</b>\r");
        QVERIFY(AppDetailTexts::confidenceExplanation(l).endsWith(QStringLiteral("<b>Name</b>\\r.")));
    }

    // ---- flows ------------------------------------------------------------

    void searchPreselectsAndReportsWidth_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("selected");
        // The finder offers two certain entries and one likely one. The expected 2 is the certain
        // ones alone, and 3 means the likely one was ticked as well.
        QTest::newRow("missing") << QVariant() << 2;
        QTest::newRow("false") << QVariant(false) << 2;
        QTest::newRow("true") << QVariant(true) << 3;
        // The setting has to be stored as a real bool. A string that merely reads "true" falls
        // back to the default, which leaves likely entries unticked.
        QTest::newRow("string true reads as default") << QVariant(QStringLiteral("true")) << 2;
    }
    void searchPreselectsAndReportsWidth()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, selected);
        buildApp();
        Defaults::shared().setValue(QStringLiteral("preselectsLikely"), stored);
        auto vm = pane();
        // No event loop runs between pane() and this check, so the pane is still seen searching
        // before the result can arrive.
        QCOMPARE(vm->phase(), AppDetailViewModel::Phase::searching);
        QCOMPARE(vm->progressText(), QStringLiteral("Zugehörige Dateien werden gesucht …"));
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::ready);
        QCOMPARE(vm->selectedItems().size(), selected);
        QVERIFY(vm->showsLikelyHint());
        QVERIFY(!vm->showsCopyHint());
        QCOMPARE(vm->appName(), QStringLiteral("Jäger <b>Notizen"));
        // The pane passes its required width on to the layout by itself once the search is done;
        // the test never sets it.
        QCOMPARE(m_layout.detailWidth(), vm->requiredWidth());
        QVERIFY(vm->requiredWidth() >= 640);
        // Cards in kind order; the header box is mixed with some ticked.
        const QVariantList groups = vm->groups();
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.first().toMap().value("title").toString(), QStringLiteral("Programm"));
        QCOMPARE(vm->selectAllState(), selected == 3 ? int(Qt::Checked) : int(Qt::PartiallyChecked));
    }

    void confirmedRemovalGoesToTheTrash()
    {
        buildApp();
        auto vm = readyPane();
        // Taken before the dialog is answered, so the one new entry can be attributed to this
        // removal.
        const QList<SavingsCenter::Entry> before = savings();
        vm->removeClicked();
        DialogRequest *ask = request(*vm);
        QVERIFY(ask);
        QCOMPARE(ask->title(), QStringLiteral("„Jäger <b>Notizen“ deinstallieren?"));
        QCOMPARE(ask->message(), QStringLiteral("2 Einträge (4 KB) werden in den Papierkorb gelegt. Solange du ihn "
                                                "nicht leerst, kannst du alles wiederherstellen."));
        QCOMPARE(ask->buttons(), (QStringList{"In den Papierkorb legen", "Abbrechen"}));
        ask->choose(0);
        // Checked without waiting: answering the dialog must switch the phase before choose
        // returns, so the pane is never seen ready while its removal is under way.
        QCOMPARE(vm->phase(), AppDetailViewModel::Phase::removing);
        QCOMPARE(vm->progressText(), QStringLiteral("Wird in den Papierkorb gelegt …"));
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::finished);

        QVERIFY(!QFileInfo::exists(m_app.url));
        QVERIFY(QFileInfo::exists(home("Library/Caches/Jäger Notizen/cache.bin"))); // likely, not ticked
        const RemovalReport report = *vm->report();
        QCOMPARE(report.removed.size(), 2);
        // Each removed entry must name its place in the Trash, and something must really lie
        // there. The undo depends on exactly this path.
        for (const Leftover &l : report.removed)
            QVERIFY(l.trashedURL && QFileInfo::exists(*l.trashedURL) && l.trashedURL->startsWith(Paths::userTrash()));
        QCOMPARE(vm->successText(),
                 QStringLiteral("„Jäger <b>Notizen“ ist deinstalliert. 2 Einträge liegen im Papierkorb (4 KB). "
                                "Der Platz wird frei, sobald du ihn leerst."));
        QCOMPARE(vm->finishTitle(), QStringLiteral("Deinstalliert – im Papierkorb"));
        QVERIFY(vm->canRestore());
        QVERIFY(vm->showsTrashButton());
        QVERIFY(vm->failures().isEmpty());
        // Library, log, savings, reward.
        QVERIFY(m_library->removals().contains(m_app.url));
        QCOMPARE(m_library->installedCount(), 0);
        QVERIFY(QFileInfo(Remover::logURL(m_app)).isFile());
        QCOMPARE(savings().size(), before.size() + 1);
        QCOMPARE(savings().last().bytes, qint64(4000));
        QVERIFY(RewardCenter::shared().current());
        QCOMPARE(RewardCenter::shared().current()->title, QStringLiteral("„Jäger <b>Notizen“ deinstalliert"));
        QCOMPARE(RewardCenter::shared().current()->subtitle, QStringLiteral("im Papierkorb – rückgängig machbar"));
        QCOMPARE(RewardCenter::shared().current()->bytes, qint64(4000));

        // A new pane shows the stored report at once, without a search.
        const int searches = *m_searches;
        // The first pane still exists, but the second gets its report through the shared library
        // and flows. The unchanged counter proves that no search was started for it.
        auto again = pane();
        QCOMPARE(again->phase(), AppDetailViewModel::Phase::finished);
        QCOMPARE(*m_searches, searches);

        // Closing the case removes the log and drops the app; the owner closes the pane.
        QSignalSpy closed(again.get(), &AppDetailViewModel::closeRequested);
        // The bundle is gone, so finishing ends the whole case and asks for the pane to be closed.
        // After a removal of data alone the pane searches again instead, as
        // confirmationFollowsTheSettings shows.
        again->finish();
        QCOMPARE(closed.size(), 1);
        QVERIFY(!QFileInfo::exists(Remover::logURL(m_app)));
        QVERIFY(m_library->apps().isEmpty());
    }

    void confirmationFollowsTheSettings()
    {
        buildApp();
        Defaults::shared().setValue(QStringLiteral("asksBeforeUninstall"), false);
        Defaults::shared().setValue(QStringLiteral("removalMode"), QStringLiteral("permanent"));
        auto vm = readyPane();
        QVERIFY(vm->isPermanent());
        QCOMPARE(vm->removeButtonTitle(), QStringLiteral("Endgültig löschen"));
        // Permanent: asked even with the switch off, in the danger tone; cancel changes nothing.
        vm->removeClicked();
        QVERIFY(request(*vm));
        QCOMPARE(request(*vm)->destructiveIndex(), 0);
        request(*vm)->cancel();
        QCOMPARE(vm->phase(), AppDetailViewModel::Phase::ready);
        QVERIFY(QFileInfo::exists(m_app.url));
        // A stored value of the wrong type reads as trash: no dialog.
        Defaults::shared().setValue(QStringLiteral("removalMode"), 7);
        // The changed setting takes effect on the pane that is already open, because the mode is
        // read when asked for and not remembered from the pane's creation.
        QVERIFY(!vm->isPermanent());
        // Unticking the bundle leaves the support folder as the sole choice. Finish title and
        // reward therefore speak of the app's data and not of an uninstall.
        vm->setSelected(m_found.at(0).id(), false); // data only
        vm->removeClicked();
        QVERIFY(!request(*vm));
        QCOMPARE(vm->phase(), AppDetailViewModel::Phase::removing);
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::finished);
        QCOMPARE(vm->finishTitle(), QStringLiteral("Daten entfernt – im Papierkorb"));
        QCOMPARE(RewardCenter::shared().current()->title, QStringLiteral("Daten von „Jäger <b>Notizen“ entfernt"));
        // Done after data only: the app stays and is searched again.
        vm->finish();
        QCOMPARE(vm->phase(), AppDetailViewModel::Phase::searching);
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::ready);
        QCOMPARE(m_library->apps().size(), 1);
    }

    // The answer covers only what the dialog said.
    void confirmationCoversWhatItShowed_data()
    {
        QTest::addColumn<bool>("changeMode");
        QTest::newRow("selection changed") << false;
        QTest::newRow("mode changed") << true;
    }
    void confirmationCoversWhatItShowed()
    {
        QFETCH(bool, changeMode);
        buildApp();
        auto vm = readyPane();
        vm->removeClicked();
        DialogRequest *first = request(*vm);
        QVERIFY(first);
        // Keep the text as a copy: the request it comes from is answered below, and a different
        // one takes its place.
        const QString shown = first->message();
        if (changeMode)
            Defaults::shared().setValue(QStringLiteral("removalMode"), QStringLiteral("permanent"));
        else
            vm->setSelected(m_found.at(2).id(), true);
        // Saying yes to an outdated question must remove nothing. The pane stays ready, the bundle
        // stays in place, and a new dialog describes the current choice.
        first->choose(0);
        QCOMPARE(vm->phase(), AppDetailViewModel::Phase::ready);
        QVERIFY(QFileInfo::exists(m_app.url));
        DialogRequest *second = request(*vm);
        QVERIFY(second);
        QVERIFY(second->message() != shown);
        QCOMPARE(second->message().contains(QStringLiteral("endgültig")), changeMode);
        second->choose(0);
        QCOMPARE(vm->phase(), AppDetailViewModel::Phase::removing);
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::finished);
        // The mode row keeps the preselection of two certain entries. The other row ticked the
        // likely cache too, which makes three.
        QCOMPARE(vm->report()->removed.size(), changeMode ? 2 : 3);
        QCOMPARE(vm->report()->mode, changeMode ? RemovalMode::permanent : RemovalMode::trash);
    }

    // A change that lands while the dialog is open, found by the real
    // search right before the removal: nothing is removed, the list shows
    // what lies there now and the dialog asks about that.
    void confirmationComparesContent_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("asks");
        QTest::newRow("a leftover appears") << "appears" << true;
        QTest::newRow("a leftover grows") << "grows" << true;
        QTest::newRow("the bundle is replaced") << "replaced" << true;
        QTest::newRow("the bundle vanished") << "vanished" << true;
        // Without a dialog the list is what the user agreed to.
        QTest::newRow("asking off, a leftover grew since the list") << "grows" << false;
    }
    void confirmationComparesContent()
    {
        QFETCH(QString, change);
        QFETCH(bool, asks);
        buildApp();
        Defaults::shared().setValue(QStringLiteral("asksBeforeUninstall"), asks);
        m_flows->setFinder({}); // the real search, on the tree
        auto vm = readyPane();
        const QList<Leftover> shownBefore = vm->leftovers();
        QVERIFY2(shownBefore.size() >= 2, qPrintable(QString::number(shownBefore.size())));
        // Ticks likely entries as well. The check near the end, that as many entries were removed
        // as the list holds, works out only with the whole list chosen.
        vm->setAllSelected(true);
        DialogRequest *first = nullptr;
        QString asked;
        if (asks) {
            vm->removeClicked();
            first = request(*vm);
            QVERIFY(first);
            // Title and message are kept together, because a vanished bundle changes the title
            // while a grown file changes just the size in the message.
            asked = first->title() + first->message();
        }
        const QString support = home("Library/Application Support/com.example.notes/notes.db");
        if (change == QLatin1String("appears")) {
            write(home("Library/Preferences/com.example.notes.plist"), 700);
        } else if (change == QLatin1String("grows")) {
            write(support, 900000);
        } else if (change == QLatin1String("replaced")) {
            QVERIFY(QDir(m_app.url).removeRecursively());
            m_tree->makeApp(QStringLiteral("/Applications/Jäger <b>Notizen.app"), QStringLiteral("com.example.notes"),
                            QStringLiteral("3.0"));
        } else {
            QVERIFY(QDir(m_app.url).removeRecursively());
        }
        // Taken after the change and before the answer, so any difference found later was made by
        // the removal attempt and not by the test itself.
        const TreeSnapshot before(QStringList{m_tree->root()});
        if (first)
            first->choose(0);
        else
            vm->removeClicked();
        // The fresh search is part of the removing phase. Finding other content than was agreed to
        // sends the pane back to ready with a new question, where a match would lead on to
        // finished.
        QCOMPARE(vm->phase(), AppDetailViewModel::Phase::removing);
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::ready);
        const TreeSnapshot after(QStringList{m_tree->root()});
        QVERIFY2(after == before, qPrintable(before.diff(after))); // nothing removed
        QVERIFY(!vm->report());
        QVERIFY(!m_library->removals().contains(m_app.url));
        DialogRequest *again = request(*vm);
        QVERIFY(again);
        if (change == QLatin1String("replaced")) {
            // Another bundle in the same place: the pane shows the new one.
            QCOMPARE(vm->versionLine(), QStringLiteral("Version 3.0"));
        } else {
            QVERIFY(vm->leftovers() != shownBefore);
            // With asking switched off there was no first dialog and the remembered text is empty,
            // so comparing against it would prove nothing.
            if (asks)
                QVERIFY2(again->title() + again->message() != asked, qPrintable(asked));
        }
        if (change == QLatin1String("vanished")) {
            // Only what is on disk is offered: the data, not the bundle.
            QCOMPARE(again->title(), QStringLiteral("Daten von „Jäger <b>Notizen“ entfernen?"));
            for (const Leftover &l : vm->leftovers())
                QVERIFY(l.kind != Leftover::Kind::appBundle);
        }
        // Asked about what lies there now, the removal runs.
        again->choose(0);
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::finished);
        QCOMPARE(vm->report()->removed.size(), vm->leftovers().size());
        QVERIFY(vm->report()->failed.isEmpty());
        QVERIFY(!QFileInfo::exists(support));
        if (change == QLatin1String("vanished")) {
            QCOMPARE(vm->finishTitle(), QStringLiteral("Daten entfernt – im Papierkorb"));
            // "Abschließen" searches again and offers nothing that is gone.
            vm->finish();
            QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::ready);
            for (const Leftover &l : vm->leftovers())
                QVERIFY2(QFileInfo::exists(l.url) || l.kind == Leftover::Kind::receipts, qPrintable(l.url));
        }
    }

    // A removal in which every chosen entry failed says that nothing was
    // removed, keeps nothing in the library and offers no undo.
    void removalThatRemovedNothingSaysSo()
    {
        buildApp();
        Defaults::shared().setValue(QStringLiteral("asksBeforeUninstall"), false);
        // A collection folder: the safety policy refuses it right before.
        const QList<Leftover> refused{item(home("Library/Caches"), Leftover::Kind::caches, Leftover::Confidence::certain, 500),
                                      item(m_app.url + QStringLiteral("-gone"), Leftover::Kind::caches,
                                           Leftover::Confidence::certain, 1)};
        // The same list also comes back at the look right before the removal. Content therefore
        // matches what was offered, and the refusal of the folder decides the outcome, not a
        // changed list.
        m_flows->setFinder([refused](const InstalledApp &, const QList<InstalledApp> &) { return refused; });
        auto vm = readyPane();
        QCOMPARE(vm->leftovers().size(), 1); // the one that is not on disk is not offered
        vm->setAllSelected(true);
        const QList<SavingsCenter::Entry> before = savings();
        vm->removeClicked();
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::finished);
        QVERIFY(vm->report()->removed.isEmpty());
        QCOMPARE(vm->finishTitle(), QStringLiteral("Nichts entfernt"));
        QCOMPARE(vm->finishHint(), QStringLiteral("Mit „Abschließen“ ist der Vorgang beendet."));
        QVERIFY(!vm->canRestore());
        QCOMPARE(vm->successText(), QString());
        QCOMPARE(vm->failures().size(), 1);
        QVERIFY(!m_library->removals().contains(m_app.url));
        QCOMPARE(savings().size(), before.size());
        // Relies on init having cleared the reward. Together with the unchanged savings, it shows
        // that a removal without any removed entry earns nothing.
        QVERIFY(!RewardCenter::shared().current());
        QVERIFY(QFileInfo::exists(home("Library/Caches")));
        vm->finish();
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::ready);
    }

    void undoWithOnePlaceTaken()
    {
        buildApp();
        Defaults::shared().setValue(QStringLiteral("asksBeforeUninstall"), false);
        auto vm = readyPane();
        vm->removeClicked();
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::finished);
        // Taken after the removal has booked its own entry, so the one entry more that is expected
        // below belongs to the undo.
        const QList<SavingsCenter::Entry> before = savings();
        // Something new took the bundle's place meanwhile.
        QVERIFY(QDir().mkpath(m_app.url + QStringLiteral("/Contents")));
        vm->undo();
        QCOMPARE(vm->phase(), AppDetailViewModel::Phase::restoring);
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::restored);
        QCOMPARE(vm->restoreReport()->restored.size(), 1);
        QCOMPARE(vm->restoreFailures().size(), 1);
        QCOMPARE(vm->restoreSuccessText(),
                 QStringLiteral("1 Eintrag von „Jäger <b>Notizen“ liegt wieder an seinem alten Platz."));
        QVERIFY(QFileInfo::exists(home("Library/Application Support/com.example.notes/notes.db")));
        QCOMPARE(savings().size(), before.size() + 1);
        // An undo is booked as a negative amount. The support folder with its 3000 bytes went
        // back, while the bundle's 1000 stay booked because it still lies in the Trash.
        QCOMPARE(savings().last().bytes, qint64(-3000));
        // The bundle still lies in the Trash: it is not counted as installed,
        // and "Fertig" offers its undo again.
        QVERIFY(m_library->removals().contains(m_app.url));
        QCOMPARE(m_library->installedCount(), 0);
        vm->restoredDone();
        QCOMPARE(vm->phase(), AppDetailViewModel::Phase::finished);
        QVERIFY(vm->canRestore());
        QCOMPARE(vm->report()->removed.size(), 1);
        QCOMPARE(vm->report()->removed.first().kind, Leftover::Kind::appBundle);
        // Once the place is free again the rest comes back.
        QVERIFY(QDir(m_app.url).removeRecursively());
        vm->undo();
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::restored);
        QCOMPARE(vm->restoreReport()->restored.size(), 1);
        QVERIFY(QFileInfo::exists(m_app.url + QStringLiteral("/Contents/Info.plist")));
        QVERIFY(!m_library->removals().contains(m_app.url));
        QCOMPARE(m_library->installedCount(), 1);
        vm->restoredDone();
        // With everything back in place there is no result left to show, so the pane starts a new
        // search. After the partial undo, the same call returned to finished.
        QCOMPARE(vm->phase(), AppDetailViewModel::Phase::searching);
    }

    // An undo where one place is taken and one Trash entry is gone (the
    // user emptied part of the Trash): what "Fertig" shows again counts only
    // what lies in the Trash now.
    void partialUndoCountsWhatIsInTheTrash()
    {
        buildApp();
        Defaults::shared().setValue(QStringLiteral("asksBeforeUninstall"), false);
        auto vm = readyPane();
        // Adds the likely cache, so that three entries reach the Trash and each can meet a
        // different fate: the bundle finds its place taken, the support folder is gone from the
        // Trash, and the cache comes back.
        vm->setSelected(m_found.at(2).id(), true);
        vm->removeClicked();
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::finished);
        QCOMPARE(vm->report()->removed.size(), 3);
        QVERIFY(vm->successText().contains(QStringLiteral(" 3 Einträge liegen im Papierkorb")));
        // A copy, since the pane's own report shrinks after the undo while the lambda still has to
        // look up where each entry was put.
        const RemovalReport report = *vm->report();
        auto trashed = [&](int found) {
            for (const Leftover &l : report.removed)
                if (l.id() == m_found.at(found).id())
                    return *l.trashedURL;
            return QString();
        };
        QVERIFY(QDir(trashed(1)).removeRecursively()); // the support folder left the Trash
        QVERIFY(QDir().mkpath(m_app.url + QStringLiteral("/Contents"))); // the bundle's place is taken
        vm->undo();
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::restored);
        QCOMPARE(vm->restoreReport()->restored.size(), 1); // the cache
        // Two failures for different reasons. The bundle still lies in the Trash and can be tried
        // again, whereas the support folder can't come back, so one entry remains in the report
        // afterwards.
        QCOMPARE(vm->restoreReport()->failed.size(), 2);
        vm->restoredDone();
        QCOMPARE(vm->phase(), AppDetailViewModel::Phase::finished);
        QCOMPARE(vm->report()->removed.size(), 1);
        QCOMPARE(vm->report()->removed.first().kind, Leftover::Kind::appBundle);
        QVERIFY2(vm->successText().contains(QStringLiteral(" 1 Eintrag liegt im Papierkorb (")), qPrintable(vm->successText()));
        QCOMPARE(m_library->removals().value(m_app.url).removed.size(), 1);

        // An undo that brings nothing back keeps the removal, less what left the Trash.
        vm->undo();
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::restored);
        QVERIFY(vm->restoreReport()->restored.isEmpty());
        vm->restoredDone();
        QCOMPARE(vm->report()->removed.size(), 1);
        QVERIFY(vm->canRestore());
    }

    // A rescan while the bundle lay in the Trash dropped the app from the
    // list; the undo that puts the bundle back lists it again at once.
    void undoneUninstallIsListedAgain()
    {
        buildApp();
        AppLibrary::Services services;
        const InstalledApp app = m_app;
        // Looks at the disk on each scan, unlike the scan from buildApp. With the bundle in the
        // Trash a rescan returns an empty list, which is the situation this test needs.
        services.scan = [app](bool) { return QFileInfo::exists(app.url) ? QList<InstalledApp>{app} : QList<InstalledApp>{}; };
        services.measure = [](const QString &) { return qint64(4500); };
        services.read = [](const QString &path) { return InstalledApp::fromBundle(path); };
        m_library = std::make_unique<AppLibrary>(services);
        m_library->refresh(false);
        QTRY_VERIFY(m_library->hasScanned());
        // The flows still point to the library that was just replaced. They must be given the new
        // one before a pane is made.
        m_flows->setLibrary(m_library.get());
        Defaults::shared().setValue(QStringLiteral("asksBeforeUninstall"), false);
        auto vm = readyPane();
        vm->removeClicked();
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::finished);
        QVERIFY(!QFileInfo::exists(m_app.url));
        // "Neu einlesen" while the result is shown.
        QSignalSpy refreshed(m_library.get(), &AppLibrary::refreshed);
        m_library->refresh(false);
        QTRY_COMPARE(refreshed.size(), 1);
        QVERIFY(!m_library->app(m_app.url));
        vm->undo();
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::restored);
        QVERIFY(QFileInfo::exists(m_app.url));
        QVERIFY(m_library->app(m_app.url));
        QCOMPARE(m_library->installedCount(), 1);
        QTRY_VERIFY(m_library->app(m_app.url)->size); // measured again
    }

    // A pane opened while the app's removal runs shows that removal and its
    // result, never a second search offering the same items.
    void newPaneFollowsRunningRemoval()
    {
        buildApp();
        Defaults::shared().setValue(QStringLiteral("asksBeforeUninstall"), false);
        // The removal's result comes back through the event loop, which
        // does not run before the second pane exists.
        auto first = readyPane();
        const int searches = *m_searches;
        first->removeClicked();
        QCOMPARE(first->phase(), AppDetailViewModel::Phase::removing);
        // Destroys the pane in the middle of the removal. The removal belongs to the flows, so it
        // has to run to its end and update library and reward without a pane.
        first.reset(); // the user picked another app
        auto second = pane();
        QCOMPARE(second->phase(), AppDetailViewModel::Phase::removing);
        QTRY_COMPARE(second->phase(), AppDetailViewModel::Phase::finished);
        QCOMPARE(second->report()->removed.size(), 2);
        // Only the removal's own look right before it, no search of a pane.
        QCOMPARE(*m_searches, searches + 1);
        // The flows finished the library update without the first pane.
        QVERIFY(m_library->removals().contains(m_app.url));
        QVERIFY(RewardCenter::shared().current());
    }

    void quitOnTerm()
    {
        // The shell runs a trap only once its current foreground command has ended. Sleeping in
        // steps of 0.05 seconds lets it react to TERM promptly, and exit 0 makes the end count as
        // a normal one.
        buildApp("#!/bin/sh\ntrap 'exit 0' TERM\necho ready\nwhile :; do sleep 0.05; done\n");
        auto vm = readyPane();
        QVERIFY(launch());
        vm->removeClicked();
        DialogRequest *open = request(*vm);
        QVERIFY(open);
        QCOMPARE(open->title(), QStringLiteral("„Jäger <b>Notizen“ ist noch geöffnet"));
        QCOMPARE(open->buttons(), (QStringList{"Beenden und fortfahren", "Abbrechen"}));
        open->choose(0);
        QVERIFY(m_running->waitForFinished(120000));
        QCOMPARE(m_running->exitStatus(), QProcess::NormalExit); // ended by its TERM trap, not killed
        // The process has ended, but the flows look for that on the test's clock, which hasn't
        // moved yet. So no confirmation may be open at this point.
        QVERIFY(!request(*vm));
        m_clock.advanceMs(AppDetailFlows::quitPollMs);
        QTRY_VERIFY(request(*vm));
        QCOMPARE(request(*vm)->title(), QStringLiteral("„Jäger <b>Notizen“ deinstallieren?"));
        request(*vm)->choose(0);
        QTRY_COMPARE(vm->phase(), AppDetailViewModel::Phase::finished);
        QVERIFY(!QFileInfo::exists(m_app.url));
    }

    void quitFailsAfterHundredWaits()
    {
        // An empty trap makes the shell ignore TERM, and a signal ignored this way stays ignored
        // in the commands it starts. The instance thus outlasts the polite request to quit.
        buildApp("#!/bin/sh\ntrap '' TERM\necho ready\nwhile :; do sleep 0.05; done\n");
        auto vm = readyPane();
        QVERIFY(launch());
        vm->removeClicked();
        QVERIFY(request(*vm));
        request(*vm)->choose(0);
        // While it waits the pane says so, and asks nothing twice.
        QCOMPARE(vm->progressText(), QStringLiteral("„Jäger <b>Notizen“ wird beendet …"));
        QVERIFY(!vm->canRemove());
        vm->removeClicked();
        QVERIFY(!request(*vm));
        // Counting from 1 makes one step fewer than quitPolls, which leaves the wait just short of
        // giving up. The single step after the next check is the one that brings the message.
        for (int i = 1; i < AppDetailFlows::quitPolls; ++i)
            m_clock.advanceMs(AppDetailFlows::quitPollMs);
        // Lets queued events through first. A request that came too early would show up here and
        // not slip past the check.
        QCoreApplication::processEvents();
        QVERIFY(!request(*vm));
        m_clock.advanceMs(AppDetailFlows::quitPollMs);
        QTRY_VERIFY(request(*vm));
        QCOMPARE(request(*vm)->title(), QStringLiteral("„Jäger <b>Notizen“ ließ sich nicht beenden"));
        QCOMPARE(request(*vm)->buttons(), QStringList{"OK"});
        QCOMPARE(m_running->state(), QProcess::Running); // left alone
        QCOMPARE(vm->phase(), AppDetailViewModel::Phase::ready);
        QCOMPARE(vm->progressText(), QString());
        QVERIFY(vm->canRemove());
        QVERIFY(QFileInfo::exists(m_app.url));
    }

    // The desktop opener runs what it is given: only the real log file and
    // the real Trash folder reach it.
    void workspaceGetsOnlyTheRealLogAndTrash()
    {
        buildApp();
        RecordingWorkspace workspace;
        Workspace::setCurrent(&workspace);
        // QVERIFY and QCOMPARE leave the function on failure, and the recording workspace is a
        // local object. The guard withdraws the global pointer on each way out.
        auto restore = qScopeGuard([] { Workspace::setCurrent(nullptr); });
        auto vm = readyPane();
        vm->revealApp();
        QCOMPARE(workspace.revealed(), QList<QStringList>{{m_app.url}});
        vm->showLog(); // no log yet
        QVERIFY(workspace.opened().isEmpty());
        // The content doesn't matter. Once a file lies at the log's path, the same call that did
        // nothing before opens it.
        write(Remover::logURL(m_app), 10);
        vm->showLog();
        QCOMPARE(workspace.opened(), QList<QUrl>{QUrl::fromLocalFile(Remover::logURL(m_app))});
        QDir().mkpath(Paths::userTrash());
        vm->openTrash();
        QTRY_COMPARE(workspace.shownFolders(), QStringList{Paths::userTrash()});
        // A launcher in the Trash's place is selected, never opened.
        QVERIFY(QDir(Paths::userTrash()).removeRecursively());
        write(home("evil.desktop"), 10);
        QVERIFY(QFile::link(home("evil.desktop"), Paths::userTrash()));
        vm->openTrash();
        QTRY_COMPARE(workspace.revealed().size(), 2);
        QCOMPARE(workspace.revealed().last(), QStringList{Paths::userTrash()});
        // Rows: a plain folder is shown, the bundle is only selected.
        vm->reveal(m_found.at(2).id());
        // Waits instead of comparing at once, since the answer about what lies at the path may
        // come after reveal has returned. Each of the two lists grows separately, which shows how
        // the row was handled.
        QTRY_COMPARE(workspace.shownFolders().size(), 2);
        QCOMPARE(workspace.shownFolders().last(), m_found.at(2).url);
        vm->reveal(m_found.at(0).id());
        QTRY_COMPARE(workspace.revealed().size(), 3);
        QCOMPARE(workspace.revealed().last(), QStringList{m_app.url});
        QCOMPARE(workspace.opened().size(), 1); // only the log
    }

    // The path contains an umlaut and a blank. The clipboard must hold it unchanged, without the
    // escapes used for display and without quotes, so it can be pasted and used.
    void copyPathKeepsTheExactPath()
    {
        buildApp();
        auto vm = readyPane();
        vm->copyPath(m_found.at(2).id());
        QCOMPARE(QGuiApplication::clipboard()->text(), home("Library/Caches/Jäger Notizen"));
    }
};

// Creates the application object that initTestCase and the clipboard need, then runs the slots.
// The moc include below belongs to it: the Q_OBJECT class is defined in this source file, so its
// generated code has to be compiled here too.
QTEST_MAIN(TestAppDetail)
#include "tst_appdetail.moc"
