#include "fixtures/BuildTree.h"
#include "support/PromptHelper.h"
#include "support/MidRunMount.h"
#include "AppsFixture.h"
#include "Clock.h"
#include "Defaults.h"
#include "FdWalk.h"
#include "LeftoverFinder.h"
#include "MountTable.h"
#include "Privileged.h"
#include "Remover.h"
#include "Shell.h"
#include "FileStep.h"
#include "helper/TreeSnapshot.h"
#include "RemovalCoding.h"
#include "VolumeBounds.h"
#include "support/MountCases.h"
#include "support/TmpfsMount.h"

#include <QDirIterator>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs `action` once, at the first file step on a path that holds `fragment`:
// a change that races the step, right after the checks before it.
struct AtStep
{
    static inline QString fragment;
    static inline std::function<void()> action;
    static void observe(const char *, const QString &path)
    {
        if (!action || !path.contains(fragment))
            return;
        auto run = std::move(action);
        action = {};
        run();
    }
    static void arm(const QString &at, std::function<void()> a)
    {
        fragment = at;
        action = std::move(a);
        FileStep::setObserver(&observe);
    }
    static void disarm()
    {
        FileStep::setObserver(nullptr);
        action = {};
    }
};

// Removal, restore and the per-app log on the rich fixture. The privileged
// batch takes the password path; its stand-in runs the real command line
// (CI runs as root, so it has the rights).
class TestRemover : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppsFixture> m_fx;
    ManualClock m_clock{QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC)};
    QList<QStringList> m_prompts;
    int m_promptStatus = 0; // 126: the user dismisses the dialog
    std::function<void()> m_afterPrompt;
    std::function<void()> m_whilePromptWaits; // runs before the line does

    QString log() const
    {
        QFile f(Remover::logURL(m_fx->editor));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Every file below the tree with its size: what a restore must bring back.
    QStringList listing() const
    {
        QStringList out;
        QDirIterator it(m_fx->tree->root(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.contains(QLatin1String("/.Trash")) && !path.contains(QLatin1String("/Logs/Quorvel"))
                && !path.contains(QLatin1String("/usr/")) && !path.contains(QLatin1String("/Preferences/com.pelkam")))
                out << path + QLatin1Char(' ') + QString::number(QFileInfo(path).size());
        }
        out.sort();
        return out;
    }

    QList<Leftover> found() const { return LeftoverFinder::find(m_fx->editor, m_fx->all); }

    // One route of a removal against one row of the table of mounts: the
    // folder is found with the mount already there, chosen and removed.
    void routeKeepsMounts(RemovalMode mode, bool batch)
    {
        QFETCH(int, mountCase);
        const QString macPath = batch ? QStringLiteral("/Library/Application Support/Example Editor Daten")
                                      : QStringLiteral("~/Library/Caches/com.example.editor Daten");
        const QString folder = m_fx->p(macPath);
        m_fx->file(macPath + "/Cache.db", 100);
        MountCase m(mountCase, folder, m_fx->tree->root());
        QUORVEL_SKIP_WITHOUT(m);
        Leftover l;
        l.url = folder;
        l.kind = Leftover::Kind::caches;
        l.confidence = Leftover::Confidence::certain;
        l.requiresAdmin = Leftover::needsAdmin(folder);
        l.seen = ItemIdentity::at(folder);
        QCOMPARE(l.requiresAdmin, batch);

        const RemovalReport report = Remover::remove({l}, m_fx->editor, mode);
        const QString mac = Paths::macPath(folder);
        QString expected;
        if (m.onTarget())
            expected = m.isBind() ? VolumeBounds::keptText(VolumeBounds::Verdict::mountRoot, mac, S_IFDIR) : FdWalk::otherVolumeText(mac);
        else if (mode == RemovalMode::trash || batch)
            expected = VolumeBounds::keptForMountText(mac, Paths::macPath(m.mountPoint()));
        else
            expected = m.keptText(Paths::macPath(m.mountPoint()));
        QVERIFY(m.untouched());
        QVERIFY(std::none_of(report.removed.cbegin(), report.removed.cend(), [&](const Leftover &r) { return r.url == folder; }));
        QCOMPARE(report.failed.size(), 1);
        QCOMPARE(report.failed.first().item.url, folder);
        QCOMPARE(report.failed.first().message, expected);
        // Kept before the batch: no password is asked for it.
        QVERIFY(m_prompts.isEmpty());
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<AppsFixture>();
        m_fx->build();
        m_fx->tree->fakeTool(QStringLiteral("/bin/launchctl"));
        Remover::setClockForTesting(&m_clock);
        m_prompts.clear();
        m_promptStatus = 0;
        m_afterPrompt = {};
        m_whilePromptWaits = {};
        Privileged::Environment env;
        env.bundlePath = m_fx->tree->mkdir(QStringLiteral("/Users/Shared/NoHelper"));
        // Walking steps run the build's helper program, as the app runs its bundle's.
        env.helperProgram = PromptHelper::program();
        env.promptRunner = [this](const QString &tool, const QStringList &args, double) {
            m_prompts << (QStringList{tool} + args);
            if (m_whilePromptWaits)
                m_whilePromptWaits();
            if (m_promptStatus != 0)
                return AdminPrompt::ToolResult{m_promptStatus, {}, QStringLiteral("dismissed")};
            const Shell::Result r = Shell::runWith(PromptHelper::callerEnvironment(), args.at(0), args.mid(1), 30);
            if (m_afterPrompt)
                m_afterPrompt();
            return AdminPrompt::ToolResult{r.status, r.output, r.error};
        };
        Privileged::setEnvironment(env);
        Defaults::shared().setValue(QStringLiteral("helperPromptDismissed"), true);
    }

    void cleanup()
    {
        AtStep::disarm();
        Privileged::setEnvironment({});
        Remover::setClockForTesting(nullptr);
        Remover::setTimeoutScaleForTesting(1);
        MountTable::setOverride(std::nullopt);
        m_fx.reset();
    }

    void trashAndRestoreEverything()
    {
        const QStringList before = listing();
        const QList<Leftover> leftovers = found();
        const RemovalReport report = Remover::remove(leftovers, m_fx->editor, RemovalMode::trash);

        QCOMPARE(report.failed, QList<FailedLeftover>());
        QVERIFY(!report.cancelledByUser);
        QCOMPARE(m_prompts.size(), 1); // one batch for everything that needs rights
        QCOMPARE(report.statusTitle(), QStringLiteral("Deinstalliert"));
        QVERIFY(report.canRestore());
        for (const Leftover &l : leftovers)
            QVERIFY2(l.packageID || !QFileInfo::exists(l.url), qPrintable(l.url));
        for (const Leftover &l : report.removed) {
            if (l.packageID) {
                QCOMPARE(l.trashedURL, std::nullopt);
                continue;
            }
            QVERIFY2(l.trashedURL && l.trashedURL->startsWith(m_fx->tree->userPath(".Trash/")), qPrintable(l.url));
            QVERIFY(QFileInfo::exists(*l.trashedURL) || QFileInfo(*l.trashedURL).isSymLink());
        }
        // The user's agent was stopped in the user's domain before it went.
        const QList<QStringList> launchctl = m_fx->tree->calls(QStringLiteral("/bin/launchctl"));
        QVERIFY(launchctl.contains(QStringList{"bootout", "gui/" + QString::number(::getuid()),
                                               m_fx->p("~/Library/LaunchAgents/com.example.editor.agent.plist")}));
        // The receipt was forgotten through the batch.
        QVERIFY(m_fx->tree->calls(QStringLiteral("/usr/sbin/pkgutil")).contains(QStringList{"--forget", "com.example.editor.pkg"}));

        const RestoreReport restored = Remover::restore(report, m_fx->editor);
        QCOMPARE(restored.failed, QList<FailedLeftover>());
        QCOMPARE(listing(), before);
        QVERIFY(log().startsWith(QStringLiteral("\n[2026-05-06T07:08:09Z] Example Editor (com.example.editor) – Papierkorb\n  ✓ ")));
        QVERIFY(log().contains(QStringLiteral("  ✓ Beleg com.example.editor.pkg\n")));
        QVERIFY(log().contains(QStringLiteral("\n\n[2026-05-06T07:08:09Z] Example Editor (com.example.editor) – aus dem Papierkorb zurückgelegt\n  \u21A9\uFE0E ")));
    }

    void logBlocksByteForByte()
    {
        const QString a = m_fx->file("~/Library/Caches/com.example.editor/x", 10);
        Leftover cache;
        cache.url = m_fx->p("~/Library/Caches/com.example.editor");
        cache.kind = Leftover::Kind::caches;
        cache.confidence = Leftover::Confidence::certain;
        Leftover bundleElsewhere;
        bundleElsewhere.url = m_fx->p("/Applications/Other.app");
        bundleElsewhere.kind = Leftover::Kind::appBundle;
        const RemovalReport report = Remover::remove({cache, bundleElsewhere}, m_fx->editor, RemovalMode::trash);
        const QString trashed = m_fx->tree->userPath(".Trash/com.example.editor");
        QCOMPARE(report.removed.size(), 1);
        QCOMPARE(report.removed.first().trashedURL, trashed);
        // The file comes back into the Caches folder after the user's app made it again.
        m_fx->file("~/Library/Caches/com.example.editor/new", 1);
        const RestoreReport restored = Remover::restore(report, m_fx->editor);
        QCOMPARE(restored.failed.size(), 1);
        const QString expected = QStringLiteral(
            "\n[2026-05-06T07:08:09Z] Example Editor (com.example.editor) – Papierkorb\n"
            "  ✓ %1\n"
            "  ✗ %2 – Übersprungen: Kein vom Nutzer installiertes Programm\n"
            "\n[2026-05-06T07:08:09Z] Example Editor (com.example.editor) – aus dem Papierkorb zurückgelegt\n"
            "  ✗ %1 – Am alten Platz liegt inzwischen etwas anderes – nichts überschrieben\n")
            .arg(cache.url, bundleElsewhere.url);
        QCOMPARE(log(), expected);
        QVERIFY(QFileInfo::exists(trashed + QStringLiteral("/x"))); // nothing overwritten, nothing lost
        // The next start finds the part still in the Trash open to undo and
        // writes no second removal block for it.
        const QList<Remover::OpenRemoval> open = Remover::openRemovals();
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().report.removed.size(), 1);
        QCOMPARE(log(), expected);
        Q_UNUSED(a);
    }

    // Names from disk are written escaped: a file named with a line feed
    // cannot forge a line of the log, in the removal or the restore block.
    void logNamesAreEscaped()
    {
        const QString forged = m_fx->file("~/Library/Caches/com.example.editor/Bericht\nGELÖSCHT   wichtig.mov", 5);
        const QString bell = m_fx->file("~/Library/Application Support/Example Editor/Glocke\x07\u202Eexe.txt", 5);
        InstalledApp app = m_fx->editor;
        app.name = QStringLiteral("Editor\n  ✓ /Applications/Fremd.app");
        QList<Leftover> chosen;
        for (const QString &path : {forged, bell, m_fx->p("~/Library/Caches/Weg\rhier")}) {
            Leftover l;
            l.url = path;
            l.kind = Leftover::Kind::caches;
            l.confidence = Leftover::Confidence::certain;
            chosen << l;
        }
        const RemovalReport report = Remover::remove(chosen, app, RemovalMode::trash);
        QCOMPARE(report.removed.size(), 2);
        Remover::restore(report, app);
        const QStringList lines = log().split(QLatin1Char('\n'));
        int headers = 0;
        for (const QString &line : lines) {
            QVERIFY2(line.isEmpty() || line.startsWith(QLatin1Char('[')) || line.startsWith(QStringLiteral("  ✓ "))
                         || line.startsWith(QStringLiteral("  ✗ ")) || line.startsWith(QStringLiteral("  \u21A9\uFE0E ")),
                     qPrintable(line));
            headers += line.startsWith(QLatin1Char('['));
            QVERIFY2(!line.contains(QStringLiteral("Fremd.app")) || line.startsWith(QLatin1Char('[')), qPrintable(line));
        }
        QCOMPARE(headers, 2);
        QVERIFY(log().contains(QStringLiteral("/Bericht\\nGELÖSCHT   wichtig.mov\n")));
        QVERIFY(log().contains(QStringLiteral("/Glocke\\x07\\u202Eexe.txt\n")));
        QVERIFY(log().contains(QStringLiteral("/Weg\\rhier – ")));
    }

    void cancelledPromptKeepsTheRest()
    {
        m_promptStatus = 126;
        const QList<Leftover> leftovers = found();
        const RemovalReport report = Remover::remove(leftovers, m_fx->editor, RemovalMode::trash);
        QVERIFY(report.cancelledByUser);
        QCOMPARE(m_prompts.size(), 1); // no second prompt for empty folders
        int adminCount = 0;
        for (const Leftover &l : leftovers) {
            const bool admin = l.requiresAdmin || l.kind == Leftover::Kind::receipts;
            adminCount += admin;
            if (admin)
                QVERIFY2(QFileInfo::exists(l.url) || l.packageID, qPrintable(l.url));
        }
        QCOMPARE(report.failed.size(), adminCount);
        for (const FailedLeftover &f : report.failed)
            QCOMPARE(f.message, Privileged::cancelledText());
        // Exactly the leftovers removed directly, in their order; nothing of
        // the administrator list. The emptied ByHost folder is everybody's and stays.
        QStringList direct;
        for (const Leftover &l : leftovers) {
            if (!(l.requiresAdmin || l.kind == Leftover::Kind::receipts))
                direct << l.url;
        }
        QStringList removed;
        for (const Leftover &l : report.removed)
            removed << l.url;
        QCOMPARE(removed, direct);
        QVERIFY(QFileInfo(m_fx->p("~/Library/Preferences/ByHost")).isDir());
    }

    // The user swaps the Trash entry while the password prompt waits: the
    // privileged move must not carry the planted item into a root place.
    void restoreTakesOnlyTheItemItPutThere()
    {
        m_fx->file("/Library/Application Support/Acme Ü/Deep/data.bin", 100);
        Leftover deep;
        deep.url = m_fx->p("/Library/Application Support/Acme Ü/Deep");
        deep.kind = Leftover::Kind::support;
        deep.confidence = Leftover::Confidence::certain;
        deep.requiresAdmin = true;
        const RemovalReport report = Remover::remove({deep}, m_fx->editor, RemovalMode::trash);
        QCOMPARE(report.removed.size(), 1);
        const QString trashed = m_fx->tree->userPath(".Trash/Deep");
        QCOMPARE(report.removed.first().trashedURL, trashed);
        QVERIFY(!QFileInfo::exists(m_fx->p("/Library/Application Support/Acme Ü")));

        // A file put where its folder was, right at our own move, keeps it from
        // succeeding; it is gone by the time the user has typed the password.
        const QString vendor = m_fx->p("/Library/Application Support/Acme Ü");
        AtStep::arm(trashed, [&] {
            QDir().rmdir(vendor);
            m_fx->file("/Library/Application Support/Acme Ü", 1);
        });
        m_whilePromptWaits = [&] {
            QFile::remove(vendor);
            QDir().rename(trashed, trashed + QStringLiteral(" alt"));
            m_fx->file("~/.Trash/Deep/planted", 7);
        };
        const RestoreReport restored = Remover::restore(report, m_fx->editor);
        QCOMPARE(m_prompts.size(), 2);
        QCOMPARE(restored.restored, QList<Leftover>());
        QCOMPARE(restored.failed.size(), 1);
        QCOMPARE(restored.failed.first().message, QStringLiteral("Konnte nicht zurückgelegt werden"));
        QVERIFY(!QFileInfo::exists(deep.url));
        QVERIFY(QFileInfo::exists(trashed + QStringLiteral("/planted")));
    }

    // Another item where the removed one was: the undo says so, overwrites
    // nothing and leaves the entry in the Trash; a password is asked for only
    // while the place was free.
    void restoreOntoATakenPlace_data()
    {
        QTest::addColumn<QString>("standing"); // what stands there, below the vendor's folder
        QTest::addColumn<bool>("duringPrompt"); // it arrives while the prompt waits
        QTest::addColumn<int>("restorePrompts");
        QTest::newRow("a file where its folder was") << "" << false << 0;
        QTest::newRow("a folder at the place") << "/Deep/neu.db" << false << 0;
        QTest::newRow("a folder at the place, made while the prompt waits") << "/Deep/neu.db" << true << 1;
    }

    void restoreOntoATakenPlace()
    {
        QFETCH(QString, standing);
        QFETCH(bool, duringPrompt);
        QFETCH(int, restorePrompts);
        m_fx->file("/Library/Application Support/Acme Ü/Deep/data.bin", 100);
        Leftover deep;
        deep.url = m_fx->p("/Library/Application Support/Acme Ü/Deep");
        deep.kind = Leftover::Kind::support;
        deep.confidence = Leftover::Confidence::certain;
        deep.requiresAdmin = true;
        const RemovalReport report = Remover::remove({deep}, m_fx->editor, RemovalMode::trash);
        QCOMPARE(report.removed.size(), 1);
        const QString trashed = *report.removed.first().trashedURL;
        const QString vendor = m_fx->p("/Library/Application Support/Acme Ü");
        const int removalPrompts = m_prompts.size();

        auto plant = [&] {
            if (standing.isEmpty())
                m_fx->file("/Library/Application Support/Acme Ü", 3);
            else
                m_fx->file(QStringLiteral("/Library/Application Support/Acme Ü") + standing, 5);
        };
        if (duringPrompt) {
            // Our own move fails for a moment (a file where its folder was),
            // then the place is taken while the user types the password.
            AtStep::arm(trashed, [&] {
                QDir().rmdir(vendor);
                m_fx->file("/Library/Application Support/Acme Ü", 1);
            });
            m_whilePromptWaits = [&] {
                QFile::remove(vendor);
                plant();
            };
        } else {
            plant();
        }
        const TreeSnapshot trashBefore({trashed});
        const TreeSnapshot placeBefore({vendor});

        const RestoreReport restored = Remover::restore(report, m_fx->editor);
        QCOMPARE(restored.restored, QList<Leftover>());
        QCOMPARE(restored.failed.size(), 1);
        QCOMPARE(restored.failed.first().message,
                 QStringLiteral("Am alten Platz liegt inzwischen etwas anderes – nichts überschrieben"));
        QCOMPARE(int(m_prompts.size()) - removalPrompts, restorePrompts);
        if (!duringPrompt) {
            const TreeSnapshot placeAfter({vendor});
            QVERIFY2(placeBefore == placeAfter, qPrintable(placeBefore.diff(placeAfter)));
        }
        QCOMPARE(QFileInfo(vendor + standing).size(), standing.isEmpty() ? 3 : 5);
        const TreeSnapshot trashAfter({trashed});
        QVERIFY2(trashBefore == trashAfter, qPrintable(trashBefore.diff(trashAfter)));
        QVERIFY(log().contains(QStringLiteral("  ✗ ") + deep.url
                               + QStringLiteral(" – Am alten Platz liegt inzwischen etwas anderes – nichts überschrieben\n")));
    }

    // A leftover that is no longer there is told as gone, in German with its
    // path, and the report says that nothing was removed.
    void goneItemsAreToldAsGone_data()
    {
        QTest::addColumn<QString>("macPath");
        QTest::addColumn<RemovalMode>("mode");
        QTest::newRow("folder missing") << "~/Library/Caches/Weg Ä/eintrag" << RemovalMode::permanent;
        QTest::newRow("file in the way") << "~/Library/Caches/Datei Ö/eintrag" << RemovalMode::permanent;
        QTest::newRow("to the Trash") << "~/Library/Caches/Weg Ä/eintrag" << RemovalMode::trash;
    }

    void goneItemsAreToldAsGone()
    {
        QFETCH(QString, macPath);
        QFETCH(RemovalMode, mode);
        m_fx->file("~/Library/Caches/Datei Ö", 3);
        Leftover l;
        l.url = m_fx->p(macPath);
        l.kind = Leftover::Kind::caches;
        l.confidence = Leftover::Confidence::certain;
        const RemovalReport report = Remover::remove({l}, m_fx->editor, mode);
        QCOMPARE(report.failed.size(), 1);
        QCOMPARE(report.failed.first().message,
                 QStringLiteral("„%1“ ist nicht mehr vorhanden – es wurde nichts entfernt.").arg(Paths::macPath(l.url)));
        QCOMPARE(report.vanished, QStringList{l.url});
        QVERIFY(report.removedNothing());
    }

    // Only a pkgutil run that finished with a non-zero status proves the
    // receipt forgotten; a tool that is missing, had to be stopped or died of
    // a signal does not.
    void receiptCheck_data()
    {
        QTest::addColumn<QByteArray>("pkgInfo"); // the fake's --pkg-info branch; "missing" removes the tool
        QTest::addColumn<bool>("forgotten");
        QTest::newRow("unknown package: forgotten") << QByteArray("exit 1") << true;
        QTest::newRow("still registered") << QByteArray("exit 0") << false;
        QTest::newRow("pkgutil missing proves nothing") << QByteArray("missing") << false;
        QTest::newRow("pkgutil timed out proves nothing") << QByteArray("exec tail -f /dev/null") << false;
        QTest::newRow("pkgutil killed proves nothing") << QByteArray("kill -SEGV $$") << false;
    }

    void receiptCheck()
    {
        QFETCH(QByteArray, pkgInfo);
        QFETCH(bool, forgotten);
        if (pkgInfo == "missing")
            m_afterPrompt = [this] { QFile::remove(m_fx->tree->path("/usr/sbin/pkgutil")); };
        else
            m_fx->pkgutil(pkgInfo);
        // The hanging fake blocks until it is stopped; a 0.3 s limit stands for the minute.
        const bool hangs = pkgInfo.startsWith("exec tail");
        if (hangs)
            Remover::setTimeoutScaleForTesting(0.005);
        Leftover receipt;
        receipt.url = Paths::receipts() + QStringLiteral("/com.example.editor.pkg.plist");
        receipt.kind = Leftover::Kind::receipts;
        receipt.confidence = Leftover::Confidence::certain;
        receipt.requiresAdmin = true;
        receipt.packageID = QStringLiteral("com.example.editor.pkg");
        const RemovalReport report = Remover::remove({receipt}, m_fx->editor, RemovalMode::trash);
        QCOMPARE(report.removed.size(), forgotten ? 1 : 0);
        QCOMPARE(report.failed.size(), forgotten ? 0 : 1);
        if (!forgotten)
            QCOMPARE(report.failed.first().message, QStringLiteral("Konnte nicht entfernt werden"));
        const QList<QStringList> calls = m_fx->tree->calls(QStringLiteral("/usr/sbin/pkgutil"));
        QVERIFY(calls.contains(QStringList{"--forget", "com.example.editor.pkg"}));
        // A fake stopped at its short time-out on a loaded machine may not
        // have got as far as recording its call.
        if (!hangs)
            QCOMPARE(calls.contains(QStringList{"--pkg-info", "com.example.editor.pkg"}), pkgInfo != "missing");
    }

    void permanentModeAndEmptyParents()
    {
        m_fx->file("~/Library/Application Support/example/Example Editor/.DS_Store", 5);
        QFile::remove(m_fx->p("~/Library/Application Support/example/Unrelated/x"));
        QDir().rmdir(m_fx->p("~/Library/Application Support/example/Unrelated"));
        m_fx->file("~/Library/Application Support/example/.DS_Store", 5);
        Leftover inVendor;
        inVendor.url = m_fx->p("~/Library/Application Support/example/Example Editor/cache.bin");
        inVendor.kind = Leftover::Kind::support;
        const RemovalReport report = Remover::remove({inVendor}, m_fx->editor, RemovalMode::permanent);
        QVERIFY(!report.canRestore());
        QCOMPARE(report.statusTitle(), QStringLiteral("Daten entfernt"));
        QCOMPARE(report.destination(), QStringLiteral("endgültig gelöscht"));
        QStringList removed;
        for (const Leftover &l : report.removed) {
            removed << Paths::macPath(l.url);
            QCOMPARE(l.trashedURL, std::nullopt);
        }
        // The folder holding only .DS_Store went, then its parent; the walk
        // stops at the protected Application Support folder.
        QCOMPARE(removed, (QStringList{"/Users/tester/Library/Application Support/example/Example Editor/cache.bin",
                                       "/Users/tester/Library/Application Support/example/Example Editor",
                                       "/Users/tester/Library/Application Support/example"}));
        QVERIFY(QFileInfo::exists(m_fx->p("~/Library/Application Support")));
    }

    // A volume mounted inside a leftover deleted for good stays, with the
    // leftover's folders above it under their own names; all else of it goes
    // and the report names it as kept, with the reason, not as removed.
    // Directly; through the privileged batch the whole leftover stays.
    void permanentRemovalKeepsAVolumeInside_data()
    {
        QTest::addColumn<QString>("leftover");
        QTest::newRow("direct") << "~/Library/Caches/com.example.Editor Ä";
        QTest::newRow("batch") << "/Library/Caches/com.example.Editor Ö";
    }
    void permanentRemovalKeepsAVolumeInside()
    {
        QFETCH(QString, leftover);
        const QString folder = m_fx->p(leftover);
        m_fx->file(leftover + "/Cache.db", 100);
        m_fx->file(leftover + "/Unter Ordner/blob", 100);
        TmpfsMount volume(folder + "/Unter Ordner/Fremdes Volume");
        QUORVEL_SKIP_WITHOUT(volume);
        QFile foreign(volume.folder() + "/auf dem Volume.txt");
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("fremd");
        foreign.close();
        Leftover cache;
        cache.url = folder;
        cache.kind = Leftover::Kind::caches;
        cache.requiresAdmin = Leftover::needsAdmin(folder);
        QCOMPARE(cache.requiresAdmin, leftover.startsWith('/'));

        const RemovalReport report = Remover::remove({cache}, m_fx->editor, RemovalMode::permanent);
        QVERIFY(report.removed.isEmpty());
        QCOMPARE(report.failed.size(), 1);
        QCOMPARE(report.failed.first().item.url, folder);
        // The batch's shell line cannot judge what it enters: the folder
        // stays whole there.
        const bool batch = leftover.startsWith('/');
        QCOMPARE(report.failed.first().message,
                 batch ? VolumeBounds::keptForMountText(Paths::macPath(folder), Paths::macPath(volume.folder()))
                       : QStringLiteral("„%1/Unter Ordner/Fremdes Volume“ liegt auf einem anderen Volume und bleibt unberührt.")
                             .arg(Paths::macPath(folder)));
        QVERIFY(QFileInfo::exists(foreign.fileName()));
        const auto all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
        const QStringList top = batch ? QStringList{"Cache.db", "Unter Ordner"} : QStringList{"Unter Ordner"};
        const QStringList inner = batch ? QStringList{"Fremdes Volume", "blob"} : QStringList{"Fremdes Volume"};
        QCOMPARE(QDir(folder).entryList(all, QDir::Name), top);
        QCOMPARE(QDir(folder + "/Unter Ordner").entryList(all, QDir::Name), inner);
        // No hidden husk is left beside it.
        QCOMPARE(QDir(QFileInfo(folder).path()).entryList({"*quorvel-entfernt*"}, all), QStringList());
    }

    // The walk up through emptied parents stops at the folders the system
    // and other apps share, in both Libraries, directly and through the
    // batch; the result names no more entries than were chosen.
    void sharedFoldersStopTheWalk_data()
    {
        QTest::addColumn<QString>("leftover");  // the last file in its folders
        QTest::addColumn<QStringList>("gone");  // emptied folders that go with it
        QTest::addColumn<QString>("kept");      // the shared folder that stays
        QTest::newRow("crash reports") << "~/Library/Logs/DiagnosticReports/Bericht Ä.ips" << QStringList{}
                                       << "~/Library/Logs/DiagnosticReports";
        QTest::newRow("crash reporter")
            << "~/Library/Application Support/CrashReporter/Example Editor_X.plist" << QStringList{}
            << "~/Library/Application Support/CrashReporter";
        QTest::newRow("by host") << "~/Library/Preferences/ByHost/com.example.editor.X.plist" << QStringList{}
                                 << "~/Library/Preferences/ByHost";
        QTest::newRow("vendor folder") << "~/Library/Caches/Example Vendor/Editor/x" << QStringList{
            "~/Library/Caches/Example Vendor/Editor", "~/Library/Caches/Example Vendor"} << "~/Library/Caches";
        QTest::newRow("system crash reports, batch") << "/Library/Logs/DiagnosticReports/Example Editor.crash"
                                                     << QStringList{} << "/Library/Logs/DiagnosticReports";
    }

    void sharedFoldersStopTheWalk()
    {
        QFETCH(QString, leftover);
        QFETCH(QStringList, gone);
        QFETCH(QString, kept);
        // Only the chosen file in these folders.
        for (const char *folder : {"~/Library/Logs/DiagnosticReports", "~/Library/Preferences/ByHost",
                                 "/Library/Logs/DiagnosticReports"})
            QDir(m_fx->p(folder)).removeRecursively();
        m_fx->file(leftover, 10);
        Leftover l;
        l.url = m_fx->p(leftover);
        l.kind = Leftover::Kind::crashReports;
        l.confidence = Leftover::Confidence::certain;
        l.requiresAdmin = Leftover::needsAdmin(l.url);
        for (const RemovalMode mode : {RemovalMode::trash, RemovalMode::permanent}) {
            m_fx->file(leftover, 10);
            const RemovalReport report = Remover::remove({l}, m_fx->editor, mode);
            QCOMPARE(report.failed, QList<FailedLeftover>());
            QStringList removed;
            for (const Leftover &r : report.removed)
                removed << r.url;
            QStringList expected{l.url};
            for (const QString &g : gone)
                expected << m_fx->p(g);
            QCOMPARE(removed, expected);
            QCOMPARE(report.chosenRemoved(), QList<Leftover>{report.removed.first()});
            QVERIFY2(QFileInfo(m_fx->p(kept)).isDir(), qPrintable(kept));
            for (const QStringList &prompt : std::as_const(m_prompts))
                QVERIFY2(!prompt.join(' ').contains(QLatin1String("'") + m_fx->p(kept) + QLatin1String("'")),
                         qPrintable(prompt.join(' ')));
            if (mode == RemovalMode::trash)
                QVERIFY(Remover::restore(report, m_fx->editor).failed.isEmpty());
        }
    }

    // The bundle went after the list was read: nothing is removed, the report
    // says so, and the next search no longer offers the missing bundle.
    void vanishedBundleRemovesNothing()
    {
        const QList<Leftover> offered = found();
        QCOMPARE(offered.first().kind, Leftover::Kind::appBundle);
        QVERIFY(QDir(m_fx->editor.url).removeRecursively());
        for (const RemovalMode mode : {RemovalMode::trash, RemovalMode::permanent}) {
            const RemovalReport report = Remover::remove({offered.first()}, m_fx->editor, mode);
            QVERIFY(report.removedNothing());
            QCOMPARE(report.vanished, QStringList{m_fx->editor.url});
            QCOMPARE(report.failed.size(), 1);
            QCOMPARE(report.failed.first().message,
                     QStringLiteral("„%1“ ist nicht mehr vorhanden – es wurde nichts entfernt.")
                         .arg(Paths::macPath(m_fx->editor.url)));
        }
        const QList<Leftover> again = found();
        QVERIFY(std::none_of(again.cbegin(), again.cend(),
                             [](const Leftover &l) { return l.kind == Leftover::Kind::appBundle; }));
        QVERIFY(!again.isEmpty()); // its data is still offered
    }

    void restoreFoldersFirstAndMergeEmptyOnes()
    {
        QFile::remove(m_fx->p("~/Library/Application Support/example/Unrelated/x"));
        QDir().rmdir(m_fx->p("~/Library/Application Support/example/Unrelated"));
        m_fx->file("~/Library/Application Support/example/.DS_Store", 5);
        Leftover inVendor;
        inVendor.url = m_fx->p("~/Library/Application Support/example/Example Editor/cache.bin");
        inVendor.kind = Leftover::Kind::support;
        const RemovalReport report = Remover::remove({inVendor}, m_fx->editor, RemovalMode::trash);
        QCOMPARE(report.removed.size(), 3); // the file, then its emptied folders
        QVERIFY(!QFileInfo::exists(m_fx->p("~/Library/Application Support/example")));
        // The app made its vendor folder again, empty, before the undo.
        QVERIFY(QDir().mkpath(m_fx->p("~/Library/Application Support/example")));

        const RestoreReport restored = Remover::restore(report, m_fx->editor);
        QCOMPARE(restored.failed, QList<FailedLeftover>());
        QStringList order;
        for (const Leftover &l : restored.restored)
            order << Paths::macPath(l.url).section(QLatin1Char('/'), 5);
        QCOMPARE(order, (QStringList{"example", "example/Example Editor", "example/Example Editor/cache.bin"}));
        QVERIFY(QFileInfo::exists(inVendor.url));
        QVERIFY(!QFileInfo::exists(*report.removed.at(2).trashedURL)); // the empty Trash entry merged away
    }

    // The one table of mounts on the routes of a removal: a target that is
    // a mount stays whole on every route; a move to the Trash (it would carry
    // it off) and the privileged batch (a shell line there cannot judge what
    // it enters) keep a target holding one; for good we remove all else. The report names the target as kept, with the reason.
    void mountsTrash_data() { MountCase::addRows(); }
    void mountsTrash() { routeKeepsMounts(RemovalMode::trash, false); }
    void mountsForGood_data() { MountCase::addRows(); }
    void mountsForGood() { routeKeepsMounts(RemovalMode::permanent, false); }
    void mountsBatchTrash_data() { MountCase::addRows(); }
    void mountsBatchTrash() { routeKeepsMounts(RemovalMode::trash, true); }
    void mountsBatchForGood_data() { MountCase::addRows(); }
    void mountsBatchForGood() { routeKeepsMounts(RemovalMode::permanent, true); }

    // A leftover folder replaced by another folder after the question, right
    // before the removal's first step: the new folder stays on every route,
    // and the report says why.
    // The batch meets a mount made while its line removes the folder: what
    // the mount shows stays, and the report says so with the walk's own
    // reason, never that a mount stayed whose content went.
    void batchKeepsAMountMadeMidRun_data()
    {
        QTest::addColumn<int>("mount");
        QTest::newRow("bind") << int(MidRunMount::bind);
        QTest::newRow("tmpfs") << int(MidRunMount::tmpfs);
    }
    void batchKeepsAMountMadeMidRun()
    {
        QFETCH(int, mount);
        const QString macPath = QStringLiteral("/Library/Application Support/Example Editor Daten");
        const QString folder = m_fx->p(macPath);
        QStringList points;
        for (int i = 0; i < 2000; ++i)
            m_fx->file(macPath + QStringLiteral("/f%1").arg(i, 4, 10, QLatin1Char('0')), 0);
        for (int i = 0; i < 12; ++i) {
            points << folder + QStringLiteral("/m%1").arg(i, 2, 10, QLatin1Char('0'));
            m_fx->file(macPath + QStringLiteral("/m%1/platz.txt").arg(i, 2, 10, QLatin1Char('0')), 10);
        }
        MidRunMount m(MidRunMount::Kind(mount), folder, points, m_fx->tree->root());
        QUORVEL_SKIP_WITHOUT(m);
        Privileged::Environment env = Privileged::environment();
        env.promptRunner = [&](const QString &tool, const QStringList &args, double) {
            m_prompts << (QStringList{tool} + args);
            return m.runWalkers(args);
        };
        Privileged::setEnvironment(env);
        Leftover l;
        l.url = folder;
        l.kind = Leftover::Kind::support;
        l.confidence = Leftover::Confidence::certain;
        l.requiresAdmin = Leftover::needsAdmin(folder);
        l.seen = ItemIdentity::at(folder);
        QVERIFY(l.requiresAdmin);

        const RemovalReport report = Remover::remove({l}, m_fx->editor, RemovalMode::permanent);
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY(m.acted());
        const QStringList mounted = m.mountedPoints();
        QVERIFY(!mounted.isEmpty());
        QVERIFY(m.untouched());
        QVERIFY(std::none_of(report.removed.cbegin(), report.removed.cend(), [&](const Leftover &r) { return r.url == folder; }));
        QCOMPARE(report.failed.size(), 1);
        const QString message = report.failed.first().message;
        QVERIFY2(message.contains(QStringLiteral("bleibt unberührt")), qPrintable(message));
        QVERIFY2(std::any_of(mounted.cbegin(), mounted.cend(),
                             [&](const QString &p) { return message.contains(QStringLiteral("„") + Paths::macPath(p) + QStringLiteral("“")); }),
                 qPrintable(message));
        // All of the app's own went.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/f0000")));
    }

    void replacedLeftoverStays_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("batch");
        QTest::newRow("Trash") << int(RemovalMode::trash) << false;
        QTest::newRow("for good") << int(RemovalMode::permanent) << false;
        QTest::newRow("batch, Trash") << int(RemovalMode::trash) << true;
        QTest::newRow("batch, for good") << int(RemovalMode::permanent) << true;
    }
    void replacedLeftoverStays()
    {
        QFETCH(int, mode);
        QFETCH(bool, batch);
        const QString folder = m_fx->p(batch ? QStringLiteral("/Library/Application Support/Example Editor")
                                             : QStringLiteral("~/Library/Application Support/Example Editor"));
        const QList<Leftover> offered = found();
        const auto chosen = std::find_if(offered.cbegin(), offered.cend(), [&](const Leftover &l) { return l.url == folder; });
        QVERIFY(chosen != offered.cend());
        QVERIFY(chosen->seen);
        AtStep::arm(QString(), [&] {
            QVERIFY(QDir().rename(folder, folder + QStringLiteral(" vorher")));
            QVERIFY(QDir().mkpath(folder));
            QFile letter(folder + QStringLiteral("/Brief an Anna.txt"));
            QVERIFY(letter.open(QIODevice::WriteOnly));
            letter.write("Liebe Anna");
        });
        const RemovalReport report = Remover::remove({*chosen}, m_fx->editor, RemovalMode(mode));
        QVERIFY(!AtStep::action);
        QVERIFY(report.removed.isEmpty());
        QCOMPARE(report.failed.size(), 1);
        QCOMPARE(report.failed.first().message,
                 QStringLiteral("„%1“ wurde seit der Auswahl ersetzt oder verändert – nicht entfernt.").arg(Paths::macPath(folder)));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Brief an Anna.txt")));
        QVERIFY(m_prompts.isEmpty());
    }

    // What the finder saw travels with a record through the journal; a
    // record written before it was kept still reads, without it.
    void seenSurvivesTheJournal()
    {
        const QList<Leftover> offered = found();
        QVERIFY(!offered.isEmpty());
        for (const Leftover &l : offered) {
            QCOMPARE(bool(l.seen), !l.packageID);
            QCOMPARE(RemovalCoding::decodeLeftover(RemovalCoding::encode(l)), l);
        }
        // As a version that kept no size wrote it: the identity still reads,
        // and the removal judges by it.
        QJsonObject sizeless = RemovalCoding::encode(offered.first());
        QJsonObject seen = sizeless.value(QStringLiteral("seen")).toObject();
        QVERIFY(seen.contains(QStringLiteral("size")));
        seen.remove(QStringLiteral("size"));
        sizeless.insert(QStringLiteral("seen"), seen);
        const std::optional<Leftover> earlier = RemovalCoding::decodeLeftover(sizeless);
        QVERIFY(earlier && earlier->seen);
        QVERIFY(!earlier->seen->bytes);
        QVERIFY(earlier->seen->matches(*offered.first().seen));
        QJsonObject old = RemovalCoding::encode(offered.first());
        old.remove(QStringLiteral("seen"));
        const std::optional<Leftover> read = RemovalCoding::decodeLeftover(old);
        QVERIFY(read);
        QCOMPARE(read->url, offered.first().url);
        QVERIFY(!read->seen);
        // Such a record is judged against what lay there when the removal began.
        const RemovalReport report = Remover::remove({*read}, m_fx->editor, RemovalMode::trash);
        QCOMPARE(report.failed, QList<FailedLeftover>());
    }

    void otherVolumeTrashAndNameClashes()
    {
        const QString r = m_fx->tree->root();
        MountTable::setOverride(QStringLiteral("21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                               "44 21 8:3 / %1/Volumes/Data rw,relatime shared:44 - ext4 /dev/sdb1 rw\n")
                                    .arg(r));
        const QString ext = m_fx->tree->makeApp(QStringLiteral("/Volumes/Data/Example Editor.app"),
                                                QStringLiteral("com.example.editor"), QStringLiteral("3.0"));
        InstalledApp app = *InstalledApp::fromBundle(ext);
        Leftover bundle;
        bundle.url = ext;
        bundle.kind = Leftover::Kind::appBundle;
        bundle.confidence = Leftover::Confidence::certain;
        bundle.requiresAdmin = true;
        // Two admin items of one name land side by side in the home Trash.
        Leftover first, second;
        first.url = m_fx->file("/Library/Application Support/Example Editor/Info.plist", 10);
        second.url = m_fx->file("/Library/Application Support/ExampleTools/Info.plist", 10);
        for (Leftover *l : {&first, &second}) {
            l->kind = Leftover::Kind::support;
            l->requiresAdmin = true;
        }
        const RemovalReport report = Remover::remove({bundle, first, second}, app, RemovalMode::trash);
        QCOMPARE(report.failed, QList<FailedLeftover>());
        const QString uid = QString::number(::getuid());
        QCOMPARE(report.removed.at(0).trashedURL, r + "/Volumes/Data/.Trashes/" + uid + "/Example Editor.app");
        struct stat trashes{}, mine{};
        QCOMPARE(::lstat(QFile::encodeName(r + "/Volumes/Data/.Trashes").constData(), &trashes), 0);
        QCOMPARE(::lstat(QFile::encodeName(r + "/Volumes/Data/.Trashes/" + uid).constData(), &mine), 0);
        QCOMPARE(trashes.st_mode & 07777, mode_t(01333));
        QCOMPARE(mine.st_mode & 07777, mode_t(0700));
        QCOMPARE(mine.st_uid, ::getuid());
        const QString stamp = m_clock.now().toLocalTime().toString(QStringLiteral("HH.mm.ss"));
        QCOMPARE(report.removed.at(1).trashedURL, m_fx->tree->userPath(".Trash/Info.plist"));
        QCOMPARE(report.removed.at(2).trashedURL, m_fx->tree->userPath(".Trash/Info " + stamp + ".plist"));
        QCOMPARE(m_prompts.size(), 1);

        // Restore: the Trash entry was swapped for another item meanwhile.
        const QString swapped = *report.removed.at(2).trashedURL;
        // (A new item renamed over it: inode numbers of deleted files get reused.)
        const QString planted = m_fx->file("~/planted", 99);
        QCOMPARE(::rename(QFile::encodeName(planted).constData(), QFile::encodeName(swapped).constData()), 0);
        const RestoreReport restored = Remover::restore(report, app);
        QCOMPARE(restored.restored.size(), 2);
        QCOMPARE(restored.failed.size(), 1);
        QCOMPARE(restored.failed.first().message, QStringLiteral("Konnte nicht zurückgelegt werden"));
        QVERIFY(!QFileInfo::exists(second.url));
    }

    void uniqueNames()
    {
        QSet<QString> reserved;
        const QString folder = m_fx->tree->userPath(".Trash");
        const QString stamp = m_clock.now().toLocalTime().toString(QStringLiteral("HH.mm.ss"));
        QCOMPARE(Remover::uniqueTrashPath("Beispiel.plist", folder, reserved), folder + "/Beispiel.plist");
        QCOMPARE(Remover::uniqueTrashPath("Beispiel.plist", folder, reserved), folder + "/Beispiel " + stamp + ".plist");
        QCOMPARE(Remover::uniqueTrashPath("Beispiel.plist", folder, reserved), folder + "/Beispiel " + stamp + " 2.plist");
        m_fx->file("~/.Trash/Ordner", 1);
        QCOMPARE(Remover::uniqueTrashPath("Ordner", folder, reserved), folder + "/Ordner " + stamp);
    }

    void logNamesStayInTheirFolder_data()
    {
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("climbing") << "../x" << "%2E.%2Fx.log";
        QTest::newRow("own log") << "Wartung" << "%57artung.log";
        QTest::newRow("hidden") << ".hidden" << "%2Ehidden.log";
        QTest::newRow("plain") << "com.example.editor" << "com.example.editor.log";
    }

    void logNamesStayInTheirFolder()
    {
        QFETCH(QString, bundleID);
        QFETCH(QString, fileName);
        InstalledApp app = m_fx->editor;
        app.bundleID = bundleID;
        m_fx->file("~/Library/Logs/Quorvel/Wartung.log", 7);
        m_fx->file("~/Library/Logs/x.log", 7);
        QCOMPARE(Remover::logURL(app), Paths::appLogs() + QLatin1Char('/') + fileName);
        Remover::writeLog(RemovalReport{}, app);
        QVERIFY(QFileInfo::exists(Remover::logURL(app)));
        QCOMPARE(QFileInfo(m_fx->p("~/Library/Logs/Quorvel/Wartung.log")).size(), 7);
        QCOMPARE(QFileInfo(m_fx->p("~/Library/Logs/x.log")).size(), 7);
        Remover::deleteLog(app);
        QVERIFY(!QFileInfo::exists(Remover::logURL(app)));
        QVERIFY(QFileInfo::exists(m_fx->p("~/Library/Logs/Quorvel/Wartung.log")));
        QFile::remove(m_fx->p("~/Library/Logs/Quorvel/Wartung.log"));
        m_fx->file("~/Library/Logs/Quorvel/.DS_Store", 1);
        Remover::writeLog(RemovalReport{}, app);
        Remover::deleteLog(app);
        QVERIFY(!QFileInfo::exists(Paths::appLogs()));
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestRemover)
#include "tst_remover.moc"
