/*
 * Drives the cleanup of developer caches, browser caches and whole profiles against a temporary
 * user tree and compares steps, outcome, summary text, log, saved total and the files left on
 * disk. The tests share one order: lay out files, measure them, choose the mode, start a run, let
 * it settle, answer its question if there is one, then compare. Measuring has to come before the
 * run, because the folders may be gone afterwards and the expected texts are built from those
 * sizes. The fixture holds the tree, the engine, the actions and the process card, and is replaced
 * for each data row.
 */
#include "Child.h"
#include "DevTargets.h"
#include "DiskSize.h"
#include "FdWalk.h"
#include "Paths.h"
#include "SuccessGlow.h"
#include "ToolFixture.h"
#include "UpdateCenterLink.h"
#include "VolumeBounds.h"
#include "support/MountCases.h"
#include "support/TmpfsMount.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

using A = DevProcess::Answer;

// The cache tools and the profile runs, end to end: the real cleanup engine
// over a Mac tree, a browser that is one of our own processes, the DNS job of
// the maintenance model. Each row is one way a run can go.
class TestCacheTools : public QObject
{
    Q_OBJECT

    std::unique_ptr<ToolFixture> fx;

    // These three folders are what the tests measure and later look for. They have to agree with
    // the relative paths handed to fx->file further down, or a row would measure one place and
    // fill another.
    QString chromeCache() { return fx->tree.userPath(QStringLiteral("Library/Caches/Google/Chrome/Default/Cache")); }
    QString firefoxCache() { return fx->tree.userPath(QStringLiteral("Library/Caches/Firefox/Profiles/p1/cache2")); }
    QString aiCache() { return fx->tree.userPath(QStringLiteral("Library/Caches/claude-cli-nodejs")); }

    // Sizes are measured at run time, so the rows carry placeholders, and the expected texts get
    // their numbers through this formatter.
    static QString bytes(qint64 n) { return GlowMath::byteText(n); }

    // Google Chrome as a running application: a copy of sleep in its bundle.
    std::unique_ptr<Child> startChrome()
    {
        // The process has to run from inside the bundle, since it is looked up by bundle
        // identifier and not by the name of the program.
        const QString app = fx->tree.makeApp(QStringLiteral("/Applications/Google Chrome.app"),
                                             QStringLiteral("com.google.Chrome"), QStringLiteral("1.0"));
        const QString exe = app + QStringLiteral("/Contents/MacOS/Google Chrome");
        // QFile::copy refuses to overwrite, so whatever sits at the executable's path is removed
        // first.
        QFile::remove(exe);
        QFile::copy(QStringLiteral("/bin/sleep"), exe);
        // The copy needs the execute bit for the owner, otherwise the child could not be started
        // from it.
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The 600 seconds are far longer than the 20 seconds waited below, so the process is still
        // there when the test acts on it. The caller has to keep the returned pointer as long as
        // the browser should count as running.
        auto child = std::make_unique<Child>(QStringList{exe, QStringLiteral("600")});
        // The caller checks that it is seen.
        (void)QTest::qWaitFor(
            [] { return CleanupGuard::runningBundleIDs().contains(QStringLiteral("com.google.Chrome")); }, 20000);
        return child;
    }

    // The engine busy with a clean of its own, held at the removal run.
    void makeEngineBusy()
    {
        // A folder of its own gives the engine something to remove that no test compares
        // afterwards.
        fx->file(QStringLiteral("Library/Caches/com.example.busy/data"), 8);
        CleanupPrefs::setEnabled({CleanupCategory::caches});
        // The scan has to finish before items can be chosen, and drive keeps things moving until
        // it does.
        const QFuture<void> scanning = fx->cleanup->scan(CleanupCenter::Priority::userInitiated, true);
        QVERIFY(fx->drive([&] { return scanning.isFinished(); }));
        // The selection is set for each item, on or off, so that caches the test has already laid
        // out are not part of this clean. If they were, the busy rows could not tell who removed
        // them.
        for (const CleanupItem &item : fx->cleanup->allItems())
            fx->cleanup->set(item, item.url.endsWith(QLatin1String("/com.example.busy")));
        QCOMPARE(fx->cleanup->selectedItems().size(), 1);
        // The gate is closed before clean starts. The other way round, the small removal could be
        // over before anyone sees the engine as busy.
        fx->gate.set(true);
        fx->cleanup->clean();
        QVERIFY(fx->drive([&] { return fx->cleanup->isCleaning(); }));
    }

private slots:
    // Qt Test calls this before each data row, not just once per test function, so files of one
    // row cannot show up in the next. If the check fails, the row's body is not run.
    void init()
    {
        fx = std::make_unique<ToolFixture>();
        QVERIFY(fx->tree.isValid());
    }
    // Runs after the test function has returned, so its locals, such as the browser process or a
    // mount, are destroyed before the fixture they were set up in.
    void cleanup() { fx.reset(); }

    void aiTools_data()
    {
        // The way picks both the preparation and the answer to the question. A step reads as
        // title, state and an optional note, and %S stands for the measured size of the cache
        // folder.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("cacheGone");
        QTest::newRow("nothing") << "nothing" << QStringList{"Scannen: done nichts", "Leeren: nothing nichts"}
                                 << "nothing" << "Hier ist gerade nichts, was sich gefahrlos entfernen ließe." << false;
        // A dry run measures as usual but ends without a question, so its size appears in the scan
        // step and the summary while the folder stays.
        QTest::newRow("dry run") << "dry" << QStringList{"Scannen: done %S", "Leeren: nothing Trockenlauf"} << "nothing"
                                 << "Trockenlauf: %S ließen sich leeren – es wurde nichts verändert." << false;
        QTest::newRow("cancel") << "cancel" << QStringList{"Scannen: done %S", "Leeren: skipped"} << "cancelled"
                                << "Abgebrochen – es wurde nichts gelöscht." << false;
        QTest::newRow("confirm") << "confirm" << QStringList{"Scannen: done %S", "Leeren: done %S"} << "ok"
                                 << "%S frei · 1 Zwischenspeicher geleert." << true;
        // The question is still asked and confirmed here. That the engine is busy shows only when
        // the removal should begin, hence a skipped step and a failed outcome after a yes.
        QTest::newRow("engine busy") << "busy" << QStringList{"Scannen: done %S", "Leeren: skipped"} << "failed"
                                     << "Die Bereinigung arbeitet gerade schon – „KI-Werkzeuge“ wurde nicht geleert. "
                                        "Versuch es gleich noch einmal."
                                     << false;
    }
    void aiTools()
    {
        QFETCH(QString, way);
        QFETCH(QStringList, steps);
        QFETCH(QString, outcome);
        QFETCH(QString, summary);
        QFETCH(bool, cacheGone);
        if (way != QLatin1String("nothing"))
            fx->file(QStringLiteral("Library/Caches/claude-cli-nodejs/blob"), 40);
        // Taken before the run, since the confirm row leaves no folder to measure.
        const qint64 size = DiskSize::of(aiCache());
        if (way == QLatin1String("dry"))
            Defaults::shared().setValue(QStringLiteral("devDryRun"), true);
        if (way == QLatin1String("busy"))
            makeEngineBusy();
        // The saved total is compared as a difference, so whatever it held before the run does not
        // matter.
        const qint64 savedBefore = ToolFixture::saved();

        const QFuture<void> run = fx->actions->cleanAITools();
        // After this the run has either finished or waits at its question. The rows without a
        // question rely on the first, the others on the second.
        QVERIFY(fx->settle(run));
        const QString question = QStringLiteral("%1 werden endgültig gelöscht. Einstellungen, Verläufe und Projekte "
                                                "bleiben. Die Werkzeuge legen den Zwischenspeicher beim nächsten Start "
                                                "neu an.")
                                     .arg(bytes(size));
        // The expected log grows along with the run: the start line, the question and its answer
        // where there is one, then the summary. Comparing the whole list also catches extra or
        // swapped lines.
        QStringList log{way == QLatin1String("dry") ? "▶ KI-Werkzeuge (Trockenlauf)" : "▶ KI-Werkzeuge"};
        if (way == QLatin1String("cancel") || way == QLatin1String("confirm") || way == QLatin1String("busy")) {
            QCOMPARE(fx->process->question()->text, question);
            QCOMPARE(fx->process->question()->confirm, QStringLiteral("Leeren"));
            QVERIFY(fx->answer(run, way == QLatin1String("cancel") ? A::cancel : A::confirm));
            // The busy row logs a confirmation as well, because the refusal comes after the
            // answer.
            log << "? " + question << (way == QLatin1String("cancel") ? "→ abgebrochen" : "→ bestätigt");
        }
        // In the rows without a question this proves that the run ended by itself and does not
        // wait for an answer.
        QVERIFY(run.isFinished());
        summary.replace(QLatin1String("%S"), bytes(size));
        steps.replaceInStrings(QStringLiteral("%S"), bytes(size));
        QCOMPARE(fx->steps(), steps);
        QCOMPARE(fx->outcome(), outcome);
        QCOMPARE(fx->process->summary(), summary);
        log << QStringLiteral("✓ KI-Werkzeuge: ") + summary;
        QCOMPARE(ToolFixture::logTexts(), log);
        // The "nothing" row never created the folder, so its absence there is expected and says
        // nothing about a removal.
        QCOMPARE(QFileInfo::exists(aiCache()), !cacheGone && way != QLatin1String("nothing"));
        QCOMPARE(ToolFixture::saved() - savedBefore, cacheGone ? size : 0);
        // A change of the disk is announced when something was removed and not otherwise, so dry,
        // cancelled and refused runs have to leave the counter at zero.
        QCOMPARE(fx->diskChanges() > 0, cacheGone);
    }

    // The user's own folder is emptied, whatever its name and wherever in the
    // home it lies, also when the home is reached through a link and stored
    // by its real place: its links are removed, never followed out of it, and
    // credentials in it stay.
    void ownFolder_data()
    {
        QTest::addColumn<bool>("linkedHome");
        QTest::newRow("home as it is") << false;
        QTest::newRow("home through a link") << true;
    }
    void ownFolder()
    {
        // With the linked home the setting keeps the real path while the home is the link, so the
        // two share no common beginning as text. A plain prefix comparison would take the folder
        // for one outside the home.
        QFETCH(bool, linkedHome);
        const QString own = fx->tree.userPath(QStringLiteral("Projekte/Über Werk zeug/cache"));
        fx->file(QStringLiteral("Projekte/Über Werk zeug/cache/a b.bin"), 40);
        fx->file(QStringLiteral("Projekte/Über Werk zeug/cache/Unter ordner/ä.dat"), 8);
        fx->file(QStringLiteral("Projekte/Über Werk zeug/cache/.netrc"), 1);
        const QString outside = fx->tree.mkdir(QStringLiteral("/private/tmp/draußen"));
        const QString kept = fx->tree.writeFile(QStringLiteral("/private/tmp/draußen/bleibt"), "x");
        const QString document = fx->file(QStringLiteral("Documents/wichtig.txt"), 4);
        // Three links cover different ways out: a folder link at the top, one that is met only
        // after descending into a subfolder, and one to a document inside the same home.
        QVERIFY(QFile::link(outside, own + QStringLiteral("/raus")));
        QVERIFY(QFile::link(outside, own + QStringLiteral("/Unter ordner/auch raus")));
        QVERIFY(QFile::link(document, own + QStringLiteral("/dok")));
        QString stored = own;
        if (linkedHome) {
            const QString link = fx->tree.path(QStringLiteral("/Users/verlinkt"));
            QVERIFY(QFile::link(fx->tree.home(), link));
            Paths::setHome(link);
        } else {
            // Exchanges the leading home part for the home as CleanupGuard spells it and keeps the
            // rest. With a tree home of /t/u and a folder /t/u/x/cache, the part kept is /x/cache.
            stored = CleanupGuard::home() + own.mid(fx->tree.home().size());
        }
        Defaults::shared().setValue(QStringLiteral("devExtraFolders"), QVariantList{stored});
        // Checked before the run, so that a folder the targets judge differently fails here and
        // not later as a puzzling missing question.
        QVERIFY(!DevTargets::notInUse(stored));

        const QFuture<void> run = fx->actions->cleanAITools();
        QVERIFY(fx->settle(run));
        // Without a question there is nothing to answer, so the message carries the steps and the
        // summary to show where the run ended instead.
        QVERIFY2(fx->process->question(), qPrintable(fx->steps().join(QLatin1Char('|')) + fx->process->summary()));
        QVERIFY(fx->answer(run, A::confirm));
        QCOMPARE(fx->outcome(), QStringLiteral("ok"));
        // Hidden and System make the listing include dot files and broken links. The only name
        // left may be .netrc, so both remaining links at the top and the subfolder have to be
        // gone.
        QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{".netrc"});
        // Removing a link must not reach its target. These two files would be lost if the removal
        // had followed the links.
        QVERIFY(QFileInfo::exists(kept));
        QVERIFY(QFileInfo::exists(document));
    }

    void browserCaches_data()
    {
        // %T stands for all browser caches together and %F for the Firefox one alone. They differ
        // only in the rows where Chrome runs too.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("summary");
        const QString none = "Scannen: done nichts";
        QTest::newRow("nothing") << "nothing"
                                 << QStringList{none, "Browser schließen: nothing nicht nötig", "Leeren: nothing nichts"}
                                 << "nothing" << "Die Zwischenspeicher der Browser sind bereits leer.";
        QTest::newRow("dry run") << "dry"
                                 << QStringList{"Scannen: done %T", "Browser schließen: nothing Trockenlauf",
                                                "Leeren: nothing Trockenlauf"}
                                 << "nothing" << "Trockenlauf: %T ließen sich leeren – es wurde nichts verändert.";
        // No browser runs in this row, so the close step is skipped with the note that it was not
        // needed. In the busy row, where Chrome does run, the same step is skipped without a note.
        QTest::newRow("cancel") << "cancel"
                                << QStringList{"Scannen: done %T", "Browser schließen: skipped nicht nötig",
                                               "Leeren: skipped"}
                                << "cancelled" << "Abgebrochen – es wurde nichts gelöscht.";
        QTest::newRow("confirm") << "confirm"
                                 << QStringList{"Scannen: done %T", "Browser schließen: nothing nicht nötig",
                                                "Leeren: done %T"}
                                 << "ok" << "%T frei · 1 Zwischenspeicher geleert.";
        // Both caches go, hence two in the summary, while the close step counts browsers and says
        // one.
        QTest::newRow("close running browser")
            << "close" << QStringList{"Scannen: done %T", "Browser schließen: done 1 geschlossen", "Leeren: done %T"}
            << "ok" << "%T frei · 2 Zwischenspeicher geleert.";
        // The third answer leaves Chrome alone: the scan still reports the total, but the removal
        // step and the summary name only the Firefox part.
        QTest::newRow("only the closed ones")
            << "alternative"
            << QStringList{"Scannen: done %T", "Browser schließen: skipped offen gelassen", "Leeren: done %F"} << "ok"
            << "%F frei · 1 Zwischenspeicher geleert. Google Chrome blieb offen – der Zwischenspeicher dort ist "
               "unberührt.";
        QTest::newRow("engine busy, browser stays") << "busy"
                                                    << QStringList{"Scannen: done %T", "Browser schließen: skipped",
                                                                   "Leeren: skipped"}
                                                    << "failed"
                                                    << "Die Bereinigung arbeitet gerade schon – „Browser-Caches“ wurde "
                                                       "nicht geleert. Versuch es gleich noch einmal.";
    }
    void browserCaches()
    {
        QFETCH(QString, way);
        QFETCH(QStringList, steps);
        QFETCH(QString, outcome);
        QFETCH(QString, summary);
        // These rows need a browser that holds its cache. In the others no Chrome cache is laid
        // out either.
        const bool withChrome = way == QLatin1String("close") || way == QLatin1String("alternative")
            || way == QLatin1String("busy");
        if (way != QLatin1String("nothing"))
            fx->file(QStringLiteral("Library/Caches/Firefox/Profiles/p1/cache2/entry"), 24);
        std::unique_ptr<Child> chrome;
        if (withChrome) {
            fx->file(QStringLiteral("Library/Caches/Google/Chrome/Default/Cache/data"), 60);
            chrome = startChrome();
            // The helper ignores whether its wait succeeded, so it is settled here. A Chrome that
            // is not seen would lead to the plain question without the offer to close it.
            QVERIFY(CleanupGuard::runningBundleIDs().contains(QStringLiteral("com.google.Chrome")));
        }
        const qint64 firefox = DiskSize::of(firefoxCache());
        // Zero without Chrome, so that the sum of both sizes is simply the Firefox size and one
        // set of placeholders serves all rows.
        const qint64 held = withChrome ? DiskSize::of(chromeCache()) : 0;
        if (way == QLatin1String("dry"))
            Defaults::shared().setValue(QStringLiteral("devDryRun"), true);
        if (way == QLatin1String("busy"))
            makeEngineBusy();
        const qint64 savedBefore = ToolFixture::saved();

        const QFuture<void> run = fx->actions->cleanBrowserCaches();
        QVERIFY(fx->settle(run));
        // The "nothing" and dry run rows get no question. A run that asks unexpectedly is still
        // caught, since its steps and outcome would differ from the row.
        if (fx->process->question()) {
            const DevProcess::Question q = *fx->process->question();
            if (withChrome) {
                // The text has to name both sizes: what the running browser holds, and the total
                // that goes once it is closed.
                QVERIFY2(q.text.startsWith(QStringLiteral("Google Chrome läuft gerade und hält %1 fest").arg(bytes(held))),
                         qPrintable(q.text));
                QVERIFY(q.text.contains(QStringLiteral("Danach werden %1 endgültig gelöscht.").arg(bytes(held + firefox))));
                QCOMPARE(q.confirm, QStringLiteral("Schließen & leeren"));
                QCOMPARE(q.alternative, QStringLiteral("Nur die geschlossenen (%1)").arg(bytes(firefox)));
            } else {
                QCOMPARE(q.text, QStringLiteral("%1 werden endgültig gelöscht. Anmeldungen, Cookies, Verlauf und "
                                                "Lesezeichen bleiben.")
                                     .arg(bytes(firefox)));
                // With no browser running there is nothing to leave out, so a third button must
                // not be offered.
                QVERIFY(!q.alternative);
            }
            const A a = way == QLatin1String("cancel")        ? A::cancel
                : way == QLatin1String("alternative") ? A::alternative
                                                      : A::confirm;
            QVERIFY(fx->answer(run, a));
        }
        QVERIFY(run.isFinished());
        // What the row has to free: the Firefox cache when confirmed or limited to the closed
        // browsers, both when Chrome is closed, and nothing when dry, cancelled, busy or empty.
        const qint64 freed = way == QLatin1String("confirm")   ? firefox
            : way == QLatin1String("close")                     ? firefox + held
            : way == QLatin1String("alternative")               ? firefox
                                                                : 0;
        for (QString *s : {&summary}) {
            s->replace(QLatin1String("%T"), bytes(held + firefox));
            s->replace(QLatin1String("%F"), bytes(firefox));
        }
        steps.replaceInStrings(QStringLiteral("%T"), bytes(held + firefox));
        steps.replaceInStrings(QStringLiteral("%F"), bytes(firefox));
        QCOMPARE(fx->steps(), steps);
        QCOMPARE(fx->outcome(), outcome);
        QCOMPARE(fx->process->summary(), summary);
        QCOMPARE(ToolFixture::logTexts().last(), QStringLiteral("✓ Browser-Caches: ") + summary);
        QCOMPARE(ToolFixture::saved() - savedBefore, freed);
        // The Firefox cache goes in each row that frees anything, so a freed size of zero means
        // its folder has to be there still.
        if (way != QLatin1String("nothing"))
            QCOMPARE(QFileInfo::exists(firefoxCache()), freed == 0);
        if (withChrome) {
            QCOMPARE(QFileInfo::exists(chromeCache()), way != QLatin1String("close"));
            // Quit only after the user agreed and the engine could work.
            QCOMPARE(fx->browsers.quits, way == QLatin1String("close") ? 1 : 0);
        }
    }

    void profiles_data()
    {
        // %B is the browser part, %K the AI tools part and %T their sum. An empty question means
        // that the run must end without asking.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QList<DevAction>>("actions");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("summary");
        const QList<DevAction> all{DevAction::browserCaches, DevAction::aiTools, DevAction::dns};
        const QString q = "Browser-Caches (%B), KI-Werkzeuge (%K), DNS-Cache – zusammen %T, endgültig gelöscht. "
                          "Anmeldungen, Verläufe und Projekte bleiben.";
        QTest::newRow("confirm") << "confirm" << all
                                 << QStringList{"Scannen: done %T", "Browser-Caches: done %B", "KI-Werkzeuge: done %K",
                                                "DNS-Cache: done vergessen"}
                                 << q << "ok" << "%T frei · Frisch starten erledigt.";
        // A failed DNS flush is only noted in its own step. The caches were cleared before it, so
        // the outcome stays ok and the summary is that of the confirm row.
        QTest::newRow("DNS flush fails") << "dnsFails" << all
                                         << QStringList{"Scannen: done %T", "Browser-Caches: done %B",
                                                        "KI-Werkzeuge: done %K",
                                                        "DNS-Cache: skipped nicht geleert – Abgelehnt"}
                                         << q << "ok" << "%T frei · Frisch starten erledigt.";
        QTest::newRow("cancel") << "cancel" << all
                                << QStringList{"Scannen: done %T", "Browser-Caches: skipped", "KI-Werkzeuge: skipped",
                                               "DNS-Cache: skipped"}
                                << q << "cancelled" << "Abgebrochen – es wurde nichts gelöscht.";
        QTest::newRow("dry run") << "dry" << all
                                 << QStringList{"Scannen: done %T", "Browser-Caches: nothing Trockenlauf",
                                                "KI-Werkzeuge: nothing Trockenlauf", "DNS-Cache: nothing Trockenlauf"}
                                 << QString() << "nothing" << "Trockenlauf: %T ließen sich leeren – es wurde nichts verändert.";
        // The DNS action is left out on purpose of this list: as the next row shows, a profile
        // containing it asks even when there is no file to clear.
        QTest::newRow("nothing to clear") << "nothing" << QList<DevAction>{DevAction::browserCaches, DevAction::aiTools}
                                          << QStringList{"Scannen: done nichts", "Browser-Caches: nothing nichts",
                                                         "KI-Werkzeuge: nothing nichts"}
                                          << QString() << "nothing"
                                          << "Hier ist gerade nichts, was sich gefahrlos entfernen ließe.";
        // The scan finds nothing, yet the flush is still work to agree to. The outcome is
        // therefore ok and not "nothing", with 0 Byte in both question and summary.
        QTest::newRow("DNS only still asks") << "dnsOnly" << QList<DevAction>{DevAction::dns}
                                             << QStringList{"Scannen: done nichts", "DNS-Cache: done vergessen"}
                                             << "DNS-Cache – zusammen 0 Byte, endgültig gelöscht. Anmeldungen, "
                                                "Verläufe und Projekte bleiben."
                                             << "ok" << "0 Byte frei · Frisch starten erledigt.";
        // A busy engine stops the whole profile, including the DNS step that does not need the
        // engine for files.
        QTest::newRow("engine busy") << "busy" << all
                                     << QStringList{"Scannen: done %T", "Browser-Caches: skipped",
                                                    "KI-Werkzeuge: skipped", "DNS-Cache: skipped"}
                                     << q << "failed"
                                     << "Die Bereinigung arbeitet gerade schon – Frisch starten wurde nicht geleert. "
                                        "Versuch es gleich noch einmal.";
    }
    void profiles()
    {
        QFETCH(QString, way);
        QFETCH(QList<DevAction>, actions);
        QFETCH(QStringList, steps);
        QFETCH(QString, question);
        QFETCH(QString, outcome);
        QFETCH(QString, summary);
        const bool withFiles = way != QLatin1String("nothing") && way != QLatin1String("dnsOnly");
        if (withFiles) {
            fx->file(QStringLiteral("Library/Caches/Firefox/Profiles/p1/cache2/entry"), 24);
            fx->file(QStringLiteral("Library/Caches/claude-cli-nodejs/blob"), 40);
        }
        const qint64 b = DiskSize::of(firefoxCache());
        const qint64 k = DiskSize::of(aiCache());
        if (way == QLatin1String("dry"))
            Defaults::shared().setValue(QStringLiteral("devDryRun"), true);
        // Makes the flush report this reason, which has to turn up word for word in the step's
        // note.
        if (way == QLatin1String("dnsFails"))
            fx->dnsFailure = QStringLiteral("Abgelehnt");
        if (way == QLatin1String("busy"))
            makeEngineBusy();
        // Only the actions are exchanged, so the title and the wording of the standard profile
        // stay as the rows expect them.
        DevProfile profile = DevProfiles::standard();
        profile.actions = actions;
        const qint64 savedBefore = ToolFixture::saved();

        const QFuture<void> run = fx->actions->run(profile);
        QVERIFY(fx->settle(run));
        // Takes its text by value, so the row's own string is untouched. A summary with only %T
        // passes through the other two replacements unchanged.
        auto fill = [&](QString s) {
            return s.replace(QLatin1String("%B"), bytes(b))
                .replace(QLatin1String("%K"), bytes(k))
                .replace(QLatin1String("%T"), bytes(b + k));
        };
        if (!question.isEmpty()) {
            QCOMPARE(fx->process->question()->text, fill(question));
            QCOMPARE(fx->process->question()->confirm, QStringLiteral("Los"));
            QVERIFY(fx->answer(run, way == QLatin1String("cancel") ? A::cancel : A::confirm));
        }
        // A row that expects no question but gets one fails here, because that run would still be
        // waiting.
        QVERIFY(run.isFinished());
        for (QString &s : steps)
            s = fill(s);
        QCOMPARE(fx->steps(), steps);
        QCOMPARE(fx->outcome(), outcome);
        QCOMPARE(fx->process->summary(), fill(summary));
        QCOMPARE(ToolFixture::logTexts().last(), QStringLiteral("✓ Frisch starten: ") + fill(summary));
        // An ok outcome alone is not enough: the DNS only row ends ok but has no files, so it must
        // add nothing to the saved total.
        const bool cleaned = outcome == QLatin1String("ok") && withFiles;
        QCOMPARE(ToolFixture::saved() - savedBefore, cleaned ? b + k : 0);
        if (withFiles) {
            QCOMPARE(QFileInfo::exists(firefoxCache()), !cleaned);
            QCOMPARE(QFileInfo::exists(aiCache()), !cleaned);
        }
        // The failing flush counts too, because it was attempted. The cancelled, dry and busy rows
        // must not even try.
        const bool flushes = way == QLatin1String("confirm") || way == QLatin1String("dnsFails")
            || way == QLatin1String("dnsOnly");
        QCOMPARE(fx->dnsFlushes, flushes ? 1 : 0);
    }

    // Tiles start their tools; unknown tools show the AI models instead of a
    // card, an unknown profile runs the standard one, a shown run blocks tools.
    void tileDispatch()
    {
        // One name is the regular tile for the models, the other stands for a tool that is not
        // known. Both have to take the same path.
        for (const QString &name : {QStringLiteral("models"), QStringLiteral("Ports")}) {
            // Cleared in each round, otherwise the second name would pass on the section requested
            // by the first.
            UpdateCenterLink::shared().setRequestedSection(std::nullopt);
            const QFuture<void> shown = fx->actions->run(DevTile::tool(name));
            // Showing the models is no run of the card: the future is finished at once, while the
            // requested section may arrive a little later and is waited for.
            QVERIFY(shown.isFinished());
            QVERIFY(fx->drive([&] { return UpdateCenterLink::shared().requestedSection().has_value(); }));
            QCOMPARE(UpdateCenterLink::shared().requestedSection(), std::optional<SidebarItem>(SidebarItem::cleanup));
            QCOMPARE(fx->cleanup->reveal()->category, CleanupCategory::aiModels);
            QCOMPARE(fx->process->phase(), DevProcess::Phase::idle);
        }
        const QFuture<void> profile = fx->actions->run(DevTile::profile(QStringLiteral("weg")));
        QVERIFY(fx->settle(profile));
        QCOMPARE(fx->process->title(), QStringLiteral("Frisch starten"));
        // Cancelling ends the run but leaves its card on show, and that is the state the next
        // checks need.
        QVERIFY(fx->answer(profile, A::cancel));
        const QStringList log = ToolFixture::logTexts();
        // While the card is shown, the tool's future comes back finished. The unchanged log and
        // title prove that nothing was started behind it.
        QVERIFY(fx->actions->run(DevTile::tool(QStringLiteral("aiTools"))).isFinished());
        QCOMPARE(ToolFixture::logTexts(), log);
        QCOMPARE(fx->process->title(), QStringLiteral("Frisch starten"));
        fx->process->close();
        // The same call works once the card is closed. No AI cache was laid out in this test, so
        // the run finds nothing and ends without a question.
        const QFuture<void> again = fx->actions->run(DevTile::tool(QStringLiteral("aiTools")));
        QVERIFY(fx->drive([&] { return again.isFinished(); }));
        QCOMPARE(fx->process->title(), QStringLiteral("KI-Werkzeuge"));
    }

    // What the question covered goes, judged again right before: a file that
    // arrived after the question and one rewritten since stay, and so does
    // their folder; a second volume mounted inside is not entered, and a
    // file whose data another name keeps is not counted as freed. The result
    // counts only what went.
    void onlyWhatTheQuestionCovered_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("KI-Werkzeuge") << "aiTools";
        QTest::newRow("Browser-Caches") << "browser";
        QTest::newRow("Frisch starten") << "profile";
    }
    void onlyWhatTheQuestionCovered()
    {
        QFETCH(QString, tool);
        const bool browser = tool == QLatin1String("browser");
        // The profile row works on the AI cache, which is why its result is looked up in the AI
        // tools step further down.
        const QString root = browser ? firefoxCache() : aiCache();
        const QString home = fx->tree.userPath(QString());
        // fx->file wants a path relative to the home, so the home and the slash after it are cut
        // off. With a home of /t/u, /t/u/Library/x becomes Library/x/.
        const QString rel = root.mid(home.size() + 1) + u'/';
        const QString blob = fx->file(rel + QStringLiteral("Sitzung März/blob ä.bin"), 40);
        const QString old = fx->file(rel + QStringLiteral("Sitzung März/alt ö.dat"), 16);
        const QString door = fx->file(rel + QStringLiteral("Ordner mit Leerzeichen/Tür.bin"), 8);
        const QString linked = fx->file(rel + QStringLiteral("Verknüpft ß.bin"), 12);
        const QString taxes = fx->tree.userPath(QStringLiteral("Documents/Steuer.pdf"));
        QVERIFY(QDir().mkpath(QFileInfo(taxes).path()));
        // A second hard link in the documents keeps the data alive. The cache's name for it can
        // go, but no block is released, so this file is missing from the expected sum.
        QCOMPARE(::link(QFile::encodeName(linked).constData(), QFile::encodeName(taxes).constData()), 0);
        // Written an hour ago, as a cache's files are.
        {
            QFile f(old);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // With the file an hour old, the later rewrite moves its modification time by a clear
            // margin instead of by a moment that might not show.
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        TmpfsMount mount(root + QStringLiteral("/Fremdes Volume"));
        QUORVEL_SKIP_WITHOUT(mount);
        const QString foreign = mount.folder() + QStringLiteral("/fremd.bin");
        {
            QFile f(foreign);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'f'));
        }
        // Counts the blocks really in use, in units of 512 bytes whatever the file system's own
        // block size: 8 blocks are 4096 bytes. lstat looks at the entry itself and never follows a
        // link.
        auto allocated = [](const QString &path) {
            struct stat st{};
            return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
        };
        // What may go and count: the two files that stay as they were and the folder that empties.
        const qint64 freed = allocated(blob) + allocated(door) + allocated(QFileInfo(door).path());
        const qint64 savedBefore = ToolFixture::saved();

        const QFuture<void> run = tool == QLatin1String("aiTools") ? fx->actions->cleanAITools()
                                  : browser                        ? fx->actions->cleanBrowserCaches()
                                                                   : fx->actions->freshStart();
        QVERIFY(fx->settle(run));
        // The run has to be waiting at this point, otherwise the changes below would not fall
        // between the question and the removal.
        QCOMPARE(fx->process->phase(), DevProcess::Phase::asking);
        // Between the question and the run: one file comes, one is rewritten in place.
        const QString fresh = fx->file(rel + QStringLiteral("Sitzung März/neu ü.bin"), 4);
        {
            // Opening for writing empties and refills the same file, so path and inode stay the
            // same. Only its contents and times tell that it is no longer the file the question
            // covered.
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(16 * 1024, 'n'));
        }
        QVERIFY(fx->answer(run, A::confirm));

        QCOMPARE(fx->outcome(), QStringLiteral("ok"));
        // The root has to stay as well, since it still holds the mounted volume and the folder
        // with the two files that were kept.
        for (const QString &stays : {root, QFileInfo(old).path(), old, fresh, foreign, taxes})
            QVERIFY2(QFileInfo::exists(stays), qPrintable(stays));
        // QFileInfo::exists follows links and is false for a broken one, so the second test makes
        // sure that no dangling link was left in place.
        for (const QString &goes : {blob, door, QFileInfo(door).path(), linked})
            QVERIFY2(!QFileInfo::exists(goes) && !QFileInfo(goes).isSymLink(), qPrintable(goes));
        // Both notes are expected at once and in this order, as the run meets changed files as
        // well as a foreign volume.
        const QString stayed = QStringLiteral(" Was nach der Frage dazukam oder sich seitdem geändert hat, blieb "
                                              "unberührt. Was auf einem anderen Volume darin liegt, blieb unberührt.");
        if (tool == QLatin1String("profile")) {
            QCOMPARE(fx->process->summary(), QStringLiteral("%1 frei · Frisch starten erledigt.").arg(bytes(freed)) + stayed);
            // Steps are the scan, the browser caches and then the AI tools, so index 2 is the one
            // that cleared this folder.
            QCOMPARE(fx->steps().at(2), QStringLiteral("KI-Werkzeuge: done ") + bytes(freed));
        } else {
            QCOMPARE(fx->process->summary(),
                     QStringLiteral("%1 frei · 1 Zwischenspeicher geleert.").arg(bytes(freed)) + stayed);
            QCOMPARE(fx->steps().last(), QStringLiteral("Leeren: done ") + bytes(freed));
        }
        // The saved total has to follow what was really released, not the larger amount the
        // question named.
        QCOMPARE(ToolFixture::saved() - savedBefore, freed);
    }

    // The one table of mounts against the developer caches: a mount inside
    // is neither measured nor entered and all else goes; a cache folder that
    // is itself a mount by the time of the removal stays whole, named in the
    // report. What the mount shows is untouched.
    void mounts_data() { MountCase::addRows(); }
    void mounts()
    {
        QFETCH(int, mountCase);
        const QString root = aiCache();
        const QString home = fx->tree.userPath(QString());
        const QString blob = fx->file(root.mid(home.size() + 1) + QStringLiteral("/Sitzung März/blob ä.bin"), 40);
        // These two cases put the mount over the cache folder itself, the rest put it somewhere
        // else. That decides when it has to be made.
        const bool onTarget = mountCase == MountCase::tmpfsOnTarget || mountCase == MountCase::bindOnTarget;
        std::unique_ptr<MountCase> m;
        // A mount inside has to exist before the scan, so that the measuring meets it as well and
        // not just the removal.
        if (!onTarget) {
            m = std::make_unique<MountCase>(mountCase, root, home);
            QUORVEL_SKIP_WITHOUT(*m);
        }
        const QFuture<void> run = fx->actions->cleanAITools();
        QVERIFY(fx->settle(run));
        QCOMPARE(fx->process->phase(), DevProcess::Phase::asking);
        // Made only now, so that the scan still saw an ordinary folder and the removal has to
        // notice the mount by itself.
        if (onTarget)
            m = std::make_unique<MountCase>(mountCase, root, home); // while the question is open
        const bool mounted = m->mounted();
        QVERIFY(fx->answer(run, A::confirm));
        // Skipped only after the answer, so that a run whose mount could not be made is not left
        // waiting at its question.
        if (!mounted)
            QSKIP(qPrintable(m->skipReason()));
        QVERIFY(m->untouched());
        QCOMPARE(fx->outcome(), QStringLiteral("ok"));
        const QString summary = fx->process->summary();
        if (onTarget) {
            // The reason differs by kind: a tmpfs is a volume of its own, whereas a bind mount can
            // show the same device as its surroundings and is recognised as the root of a mount
            // instead.
            const QString why = m->isBind() ? VolumeBounds::keptText(VolumeBounds::Verdict::mountRoot, Paths::macPath(root), S_IFDIR)
                                            : FdWalk::otherVolumeText(Paths::macPath(root));
            QVERIFY2(summary.contains(why), qPrintable(summary));
            // The folder was kept whole, so the result must claim nothing as freed although the
            // question had named a size.
            QVERIFY2(summary.startsWith(QStringLiteral("%1 frei").arg(bytes(0))), qPrintable(summary));
        } else {
            QVERIFY2(summary.endsWith(QStringLiteral(" Was auf einem anderen Volume darin liegt, blieb unberührt.")),
                     qPrintable(summary));
            // Checked only for a mount inside. With one over the folder, this path would lead into
            // the mount and say nothing about the file beneath.
            QVERIFY(!QFileInfo::exists(blob));
        }
    }

    // Progress that arrives after its step ended changes nothing.
    void lateProgressIsDropped()
    {
        fx->file(QStringLiteral("Library/Caches/claude-cli-nodejs/blob"), 40);
        const QFuture<void> run = fx->actions->cleanAITools();
        QVERIFY(fx->settle(run));
        QVERIFY(fx->answer(run, A::confirm));
        // Kept as the state to compare with, taken once the run has ended and its card is
        // complete.
        const QList<DevProcess::Step> finished = fx->process->steps();
        // A report of the run that reaches the card only now, after its step ended.
        CleanupRunner::Progress late;
        {
            // The callback is copied under the gate's mutex, which guards it against the engine's
            // side, and the lock is given up before the call below.
            QMutexLocker l(&fx->gate.mutex);
            late = fx->lastProgress;
        }
        // Makes sure that the run handed over a progress callback at all, since calling an empty
        // one would throw.
        QVERIFY(late);
        late(0, 1);
        // A report may be queued rather than handled in place. Without this turn of the event loop
        // the checks could pass before it had arrived.
        QCoreApplication::processEvents();
        QCOMPARE(fx->process->steps(), finished);
        // An empty fraction shows that the late report did not bring the progress bar back on a
        // finished card.
        QVERIFY(!fx->process->fraction());
        QCOMPARE(fx->process->phase(), DevProcess::Phase::finished);
    }
};

} // namespace

// Provides a QCoreApplication, whose event loop the waiting above needs, and no graphical
// platform. The moc output is included after it because the Q_OBJECT class is declared in this
// source and not in a header.
QTEST_GUILESS_MAIN(TestCacheTools)
#include "tst_cachetools.moc"
