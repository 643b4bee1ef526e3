/*
 * Runs InstallCleanup against a macOS tree in a temporary place, with hdiutil replaced by a shell
 * script, and checks which detach calls, alerts and Trash entries come out. The setup before each
 * row builds a fresh tree with an installed copy of the app, swaps the alert presenter for one
 * that records an alert and answers it from a list, and turns quitting into a counter. A test then
 * describes the attached images, sets its answers, runs the cleanup to its end and reads the
 * recorded state. The presenter, the quit action and the bundle path are process-wide, so they are
 * taken out again after each row. The rendering and helper-offer tests go past the presenter and
 * open the real alert windows, to check layout, keys and focus.
 */
#include "InstallCleanup.h"
#include "OfferDialog.h"

#include "AppInfo.h"
#include "BackgroundMode.h"
#include "DashboardModel.h"
#include "Defaults.h"
#include "Paths.h"
#include "ShellActions.h"
#include "Theme.h"
#include "fixtures/MacTree.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

namespace {

// The script is installed and its calls are read back under this one path, so attach() and
// detached() have to use the same constant.
const QString kHdiutil = QStringLiteral("/usr/bin/hdiutil");
// The installed copy made in init() carries this identifier, and so does the app on a volume
// unless an Image says otherwise. An image counts as the app's own when the two agree.
const QString kID = QStringLiteral("com.pelkam.Quorvel");

// One attached image as hdiutil lists it: its file and mount points (macOS paths in the tree).
struct Image
{
    QString file;        // empty: hdiutil names none
    // An image can be mounted at several points. They are listed in this order, and the expected
    // detach calls follow it.
    QStringList mounts;
    QString holds = kID; // identifier of the app on each volume
};

} // namespace

// QtTest calls init() and cleanup() around every data row, not just around each test function, so
// a row starts with empty records and a tree of its own.
class TestInstallCleanup : public QObject
{
    Q_OBJECT

    std::unique_ptr<MacTree> m_tree;
    // The presenter appends an alert before it answers, so a second alert raised by that answer
    // stands behind the first one.
    QList<KitAlert::Alert> m_alerts;
    QList<int> m_answers; // given in turn; the last repeats
    // init() replaces the quit action by one that counts here, so a quit does not end the test
    // run.
    int m_quits = 0;
    // Set by a test before runAndWait(); empty means nothing happens. It runs once, for the first
    // alert.
    std::function<void()> m_beforeAnswer; // what happens while the question is open

    // A fake hdiutil: "info -plist" lists the images; "detach" fails for the
    // mount points listed in `failing`.
    void attach(const QList<Image> &images, const QStringList &failing = {})
    {
        // The keys are those of hdiutil's own property list: an array of images, each with its
        // path and its entities. Paths go in without XML escaping, so a name with & or < would
        // make the list unreadable.
        QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>images</key><array>";
        for (const Image &image : images) {
            plist += "<dict>";
            // For an image without a file the key is left out altogether instead of being written
            // with an empty string; the row "file unnamed" depends on this.
            if (!image.file.isEmpty())
                plist += "<key>image-path</key><string>" + m_tree->path(image.file).toUtf8() + "</string>";
            plist += "<key>system-entities</key><array>";
            for (const QString &mount : image.mounts) {
                plist += "<dict><key>mount-point</key><string>" + m_tree->path(mount).toUtf8() + "</string></dict>";
                // The mount point needs a real bundle behind it, since its identifier decides
                // whether the image is ejected: with "com.other.App" in `holds` no detach is
                // expected.
                m_tree->makeApp(mount + QStringLiteral("/Quorvel.app"), image.holds, QStringLiteral("1.0"));
                m_tree->symlink(QStringLiteral("/Applications"), mount + QStringLiteral("/Applications"));
            }
            plist += "</array></dict>";
        }
        plist += "</array></dict></plist>\n";
        // The script prints this file instead of carrying the plist in its own text, so the quotes
        // in the XML need no shell escaping.
        const QString info = m_tree->writeFile(QStringLiteral("/tmp/hdiutil-info.plist"), plist);
        // Becomes the word list of the script's for loop: {"/Volumes/A2"} gives one word in single
        // quotes, with the tree's root in front. A mount name holding a single quote would end the
        // quoting early.
        QByteArray fails;
        for (const QString &mount : failing)
            fails += " '" + m_tree->path(mount).toUtf8() + "'";
        // A detach compares its second argument with each failing mount and leaves with code 16 on
        // a match; whatever else is asked reaches the last exit 0. With nothing listed the loop
        // runs over one empty word, which equals no mount point.
        m_tree->fakeToolScript(kHdiutil, "case \"$1\" in\n"
                                         "info) cat '" + info.toUtf8() + "' ;;\n"
                                         "detach) for m in" + (fails.isEmpty() ? QByteArray(" ''") : fails)
                                         + "; do [ \"$2\" = \"$m\" ] && { echo 'hdiutil: detach failed' >&2; exit 16; }; done ;;\n"
                                           "esac\nexit 0\n");
    }
    // Gives the detach calls in the order they were made, each joined to one string such as
    // "detach <mount> -quiet", so one comparison covers order, target and option. The info call is
    // left out.
    QStringList detached() const
    {
        QStringList out;
        for (const QStringList &call : m_tree->calls(kHdiutil)) {
            // value(0) gives an empty string for a call without arguments, where first() would
            // need at least one.
            if (call.value(0) == QLatin1String("detach"))
                out << call.join(u' ');
        }
        return out;
    }
    // QDir sorts by name unless told otherwise, so expected lists are written in that order, A.dmg
    // before B.dmg. A Trash folder that was never made gives an empty list.
    QStringList trash() const
    {
        return QDir(m_tree->userPath(QStringLiteral(".Trash"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    // The wait keeps the event loop turning, so work that reports back through it can finish. On a
    // timeout QTRY_VERIFY returns from this helper only, and the calling test goes on to its own
    // checks.
    void runAndWait()
    {
        QFuture<void> done = InstallCleanup::run();
        QTRY_VERIFY_WITH_TIMEOUT(done.isFinished(), 60000);
        // Delivers what was still queued when the future finished, before the test reads the
        // alerts and the counters.
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { KitTestSupport::quietPlatformMessages(); }
    void init()
    {
        m_tree = std::make_unique<MacTree>();
        QVERIFY(m_tree->isValid());
        m_tree->activate();
        Defaults::resetShared();
        // The app counts as started from Applications unless a test sets another path after this.
        AppInfo::setBundlePathForTesting(m_tree->makeApp(QStringLiteral("/Applications/Quorvel.app"), kID, QStringLiteral("1.0")));
        // nullopt leaves the test without a dictionary of its own. That is not the same as an
        // empty one, which identifierFallsBack() sets to get an app without an identifier.
        AppInfo::setInfoDictionaryForTesting(std::nullopt);
        // The flag is static and the row "Beenden" leaves it true; without this the row after it,
        // which expects false, would fail.
        BackgroundMode::quitAllowed = false;
        m_alerts.clear();
        // The list must not become empty, as the presenter calls first() on it. With {0} every
        // alert gets its first button.
        m_answers = {0};
        m_quits = 0;
        m_beforeAnswer = {};
        // Answers at once, inside the call that shows the alert, so no window appears and a
        // follow-up alert is recorded before that call returns.
        InstallCleanup::setPresenter([this](const KitAlert::Alert &alert, KitAlert::Answer answer) {
            m_alerts << alert;
            // std::exchange empties the hook before it is called. In changedWhileAskedStays() the
            // second alert would otherwise change the file once more.
            if (m_beforeAnswer)
                std::exchange(m_beforeAnswer, {})();
            // Answers are taken off the list until one is left, and that one stays: {1, 0} gives 1
            // to the first alert and 0 to every later one.
            const int index = m_answers.size() > 1 ? m_answers.takeFirst() : m_answers.first();
            answer(index);
        });
        ShellActions::shared().quit = [this] { ++m_quits; };
    }
    // QtTest calls this after a failed check too, so the presenter and the quit action, which both
    // capture this object, are gone either way. The tree goes last, after the bundle path into it
    // is dropped.
    void cleanup()
    {
        InstallCleanup::setPresenter({});
        ShellActions::shared().quit = {};
        AppInfo::setBundlePathForTesting({});
        AppInfo::setInfoDictionaryForTesting(std::nullopt);
        m_tree.reset();
    }

    // The test is the path as macOS names it, relative to the system root.
    void volumePaths_data()
    {
        // Data functions run before init(), when there is no tree yet. The rows therefore mark
        // where a path belongs with "root:" or "home:", and the test puts the real folder in
        // front.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("onVolume");
        QTest::newRow("mounted image") << "root:/Volumes/Quorvel/Quorvel.app" << true;
        QTest::newRow("external disk") << "root:/Volumes/Backup/Apps/Quorvel.app" << true;
        QTest::newRow("applications") << "root:/Applications/Quorvel.app" << false;
        // As written this path starts in Applications; it lies on a volume only once the dots are
        // resolved.
        QTest::newRow("dots lead onto a volume") << "root:/Applications/../Volumes/Q/Quorvel.app" << true;
        // Shares the beginning "/Volumes" without being that folder, so a comparison of the bare
        // prefix would wrongly take it.
        QTest::newRow("look-alike folder") << "root:/VolumesOld/Quorvel.app" << false;
        // A folder called Volumes counts directly below the system root, not further down as here
        // in the home.
        QTest::newRow("volumes folder in the home") << "home:Volumes/Q/Quorvel.app" << false;
        // This row and the next have no prefix and are passed on unchanged: a path that is not
        // inside the tree is judged from the real root.
        QTest::newRow("real volumes outside the root") << "/Volumes/Quorvel/Quorvel.app" << true;
        QTest::newRow("real applications outside the root") << "/Applications/Quorvel.app" << false;
    }
    void volumePaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, onVolume);
        // Both prefixes are five characters long, hence mid(5): "root:/Volumes/Q/Quorvel.app"
        // becomes the tree's root followed by "/Volumes/Q/Quorvel.app".
        if (path.startsWith(QLatin1String("root:")))
            path = m_tree->root() + path.mid(5);
        else if (path.startsWith(QLatin1String("home:")))
            path = m_tree->userPath(path.mid(5));
        QCOMPARE(InstallCleanup::isOnVolume(path), onVolume);
    }

    // Started from a volume: only the warning; "Beenden" quits through the
    // quit policy with the quit allowed, the other answer runs on.
    void warnsWhenRunningFromVolume_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("quits");
        QTest::newRow("Beenden") << 0 << 1;
        QTest::newRow("Trotzdem fortfahren") << 1 << 0;
    }
    void warnsWhenRunningFromVolume()
    {
        QFETCH(int, answer);
        QFETCH(int, quits);
        // An image and its file are there to be found, so the empty call list at the end shows
        // that the start from a volume stopped the eject, not a lack of images.
        attach({{QStringLiteral("/Users/tester/Downloads/Quorvel.dmg"), {QStringLiteral("/Volumes/Quorvel")}}});
        m_tree->writeFile(QStringLiteral("/Users/tester/Downloads/Quorvel.dmg"), "image");
        // Replaces the path set by init(): the same app, now started from the mounted volume.
        AppInfo::setBundlePathForTesting(m_tree->path(QStringLiteral("/Volumes/Quorvel/Quorvel.app")));
        m_answers = {answer};
        runAndWait();
        QCOMPARE(m_alerts, (QList<KitAlert::Alert>{
                               {QStringLiteral("Quorvel läuft direkt aus der DMG"),
                                QStringLiteral("Bitte Quorvel zuerst in den Ordner „Programme“ ziehen und von dort öffnen – "
                                               "sonst funktionieren Berechtigungen, Hilfsdienst und Updates nicht zuverlässig."),
                                {QStringLiteral("Beenden"), QStringLiteral("Trotzdem fortfahren")}}}));
        QCOMPARE(m_quits, quits);
        QCOMPARE(BackgroundMode::quitAllowed, quits == 1);
        // No eject is tried, not even a look at the images.
        QCOMPARE(m_tree->calls(kHdiutil), QList<QStringList>());
    }

    // Started from the installed copy: every image holding the app is
    // detached mount point by mount point; the report names the first file
    // and the answer decides about the Trash.
    void ejectsAndOffersTheImage_data()
    {
        QTest::addColumn<QList<Image>>("images");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("files");   // exist in the tree
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("detaches"); // expected detach calls (mount points)
        QTest::addColumn<QString>("information");  // empty: no alert at all
        QTest::addColumn<QStringList>("trashed");

        const QString dl = QStringLiteral("/Users/tester/Downloads/");
        const QString done = QStringLiteral("Quorvel ist installiert – die Installations-DMG wurde ausgeworfen.");
        const QString offer = done + QStringLiteral("\n\nDie Datei „%1“ wird nicht mehr gebraucht. In den Papierkorb legen?");
        QTest::newRow("one image, trashed")
            << QList<Image>{{dl + "Quorvel-1.0.dmg", {"/Volumes/Quorvel"}}} << QStringList{}
            << QStringList{dl + "Quorvel-1.0.dmg"} << 0 << QStringList{"/Volumes/Quorvel"}
            << offer.arg("Quorvel-1.0.dmg") << QStringList{"Quorvel-1.0.dmg"};
        // The detach comes before the question, so "Behalten" changes only what happens to the
        // file; the volume is gone with either answer.
        QTest::newRow("one image, kept")
            << QList<Image>{{dl + "Quorvel-1.0.dmg", {"/Volumes/Quorvel"}}} << QStringList{}
            << QStringList{dl + "Quorvel-1.0.dmg"} << 1 << QStringList{"/Volumes/Quorvel"}
            << offer.arg("Quorvel-1.0.dmg") << QStringList{};
        // hdiutil still names the file, but nothing is there to be moved, so the alert has no
        // question and just one button.
        QTest::newRow("file gone") << QList<Image>{{dl + "Quorvel-1.0.dmg", {"/Volumes/Quorvel"}}} << QStringList{}
                                   << QStringList{} << 0 << QStringList{"/Volumes/Quorvel"} << done << QStringList{};
        QTest::newRow("file unnamed") << QList<Image>{{QString(), {"/Volumes/Quorvel"}}} << QStringList{}
                                      << QStringList{} << 0 << QStringList{"/Volumes/Quorvel"} << done << QStringList{};
        // An image whose file does not end in .dmg is ejected like the others but not offered for
        // the Trash.
        QTest::newRow("not a dmg") << QList<Image>{{dl + "Quorvel.sparseimage", {"/Volumes/Quorvel"}}} << QStringList{}
                                   << QStringList{dl + "Quorvel.sparseimage"} << 0 << QStringList{"/Volumes/Quorvel"}
                                   << done << QStringList{};
        // The ending is compared without regard to case, and the name is shown and moved as it is
        // written on disk.
        QTest::newRow("upper-case DMG") << QList<Image>{{dl + "QUORVEL.DMG", {"/Volumes/Quorvel"}}} << QStringList{}
                                        << QStringList{dl + "QUORVEL.DMG"} << 0 << QStringList{"/Volumes/Quorvel"}
                                        << offer.arg("QUORVEL.DMG") << QStringList{"QUORVEL.DMG"};
        // The question names A.dmg alone, yet the one answer moves both files.
        QTest::newRow("two images, first named, both trashed")
            << QList<Image>{{dl + "A.dmg", {"/Volumes/A"}}, {dl + "B.dmg", {"/Volumes/B"}}} << QStringList{}
            << QStringList{dl + "A.dmg", dl + "B.dmg"} << 0 << QStringList{"/Volumes/A", "/Volumes/B"}
            << offer.arg("A.dmg") << QStringList{"A.dmg", "B.dmg"};
        // The failure at A2 ends the work on that image: A3 is not tried and A.dmg is not offered,
        // although A1 came off. B is still ejected and is then the first file the question can
        // name.
        QTest::newRow("failed detach leaves that image out")
            << QList<Image>{{dl + "A.dmg", {"/Volumes/A1", "/Volumes/A2", "/Volumes/A3"}}, {dl + "B.dmg", {"/Volumes/B"}}}
            << QStringList{"/Volumes/A2"} << QStringList{dl + "A.dmg", dl + "B.dmg"} << 0
            << QStringList{"/Volumes/A1", "/Volumes/A2", "/Volumes/B"} << offer.arg("B.dmg") << QStringList{"B.dmg"};
        // The attempt stays in the call log, so a detach is expected even though nothing is
        // reported.
        QTest::newRow("nothing ejected, no alert")
            << QList<Image>{{dl + "A.dmg", {"/Volumes/A"}}} << QStringList{"/Volumes/A"} << QStringList{dl + "A.dmg"} << 0
            << QStringList{"/Volumes/A"} << QString() << QStringList{};
        // The volume holds an app with another identifier, so its image is listed but left
        // attached.
        QTest::newRow("image of another app")
            << QList<Image>{{dl + "Other.dmg", {"/Volumes/Other"}, QStringLiteral("com.other.App")}} << QStringList{}
            << QStringList{dl + "Other.dmg"} << 0 << QStringList{} << QString() << QStringList{};
    }
    void ejectsAndOffersTheImage()
    {
        QFETCH(QList<Image>, images);
        QFETCH(QStringList, failing);
        QFETCH(QStringList, files);
        QFETCH(int, answer);
        QFETCH(QStringList, detaches);
        QFETCH(QString, information);
        QFETCH(QStringList, trashed);
        attach(images, failing);
        // attach() only names the image files in the plist; the ones a row lists here are the ones
        // that exist.
        for (const QString &f : files)
            m_tree->writeFile(f, "image");
        m_answers = {answer};

        runAndWait();

        QStringList expected;
        // The rows hold macOS paths because the tree's root is new for every row; it is put in
        // front here, to match what the tool was called with.
        for (const QString &mount : detaches)
            expected << QStringLiteral("detach %1 -quiet").arg(m_tree->path(mount));
        QCOMPARE(detached(), expected);
        // The images are listed before anything is detached. With no call at all value(0) is an
        // empty list, so the comparison fails instead of reading past the end.
        QCOMPARE(m_tree->calls(kHdiutil).value(0), (QStringList{"info", "-plist"}));
        if (information.isEmpty()) {
            QCOMPARE(m_alerts.size(), 0);
        } else {
            QCOMPARE(m_alerts.size(), 1);
            QCOMPARE(m_alerts.first().message, QStringLiteral("Installation abgeschlossen"));
            QCOMPARE(m_alerts.first().information, information);
            // The offer is the finished text plus a paragraph about the Trash, so this word tells
            // which pair of buttons belongs to the alert.
            const bool offers = information.contains(QLatin1String("Papierkorb"));
            QCOMPARE(m_alerts.first().buttons, (offers ? QStringList{"In den Papierkorb", "Behalten"} : QStringList{"OK"}));
        }
        QCOMPARE(trash(), trashed);
        // Looks at the old place as well: a file is gone from there exactly when the row expects
        // it in the Trash, so a mere copy would fail.
        for (const QString &f : files)
            QCOMPARE(QFileInfo::exists(m_tree->path(f)), !trashed.contains(QFileInfo(f).fileName()));
        QCOMPARE(m_quits, 0);
        QVERIFY(!BackgroundMode::quitAllowed);
    }

    // The files go to the Trash only as the question listed them: one
    // replaced, rewritten or made a folder while the question was open
    // stays where it is, and a second alert says so; the unchanged one beside
    // it goes.
    void changedWhileAskedStays_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("replaced by another file") << "replaced";
        QTest::newRow("rewritten in place") << "rewritten";
        QTest::newRow("made a folder") << "folder";
        QTest::newRow("removed") << "removed";
    }
    void changedWhileAskedStays()
    {
        QFETCH(QString, change);
        const QString dl = QStringLiteral("/Users/tester/Downloads/");
        attach({{dl + "A.dmg", {"/Volumes/A"}}, {dl + "B.dmg", {"/Volumes/B"}}});
        m_tree->writeFile(dl + "A.dmg", "image a");
        m_tree->writeFile(dl + "B.dmg", "image b");
        const QString a = m_tree->path(dl + "A.dmg");
        // The presenter runs this during runAndWait(), while the locals captured by reference are
        // alive. A failing QVERIFY in it leaves the lambda only, not the test.
        m_beforeAnswer = [&] {
            if (change == QLatin1String("replaced")) {
                // The old one kept alive elsewhere: the new one cannot take its inode.
                QVERIFY(QFile::rename(a, a + ".alt"));
                // Name, length and bytes are those of the old file, so comparing the content would
                // not show the change.
                m_tree->writeFile(dl + "A.dmg", "image a");
            } else if (change == QLatin1String("rewritten")) {
                // Appending keeps the file itself and changes its length, from 7 bytes to 16.
                QFile f(a);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
                f.write(" und mehr");
            } else if (change == QLatin1String("folder")) {
                QVERIFY(QFile::remove(a));
                // Writing a file below that name makes A.dmg a folder with something of the user's
                // in it.
                m_tree->writeFile(dl + "A.dmg/Brief.txt", "brief");
            } else {
                QVERIFY(QFile::remove(a));
            }
        };
        runAndWait();
        QCOMPARE(trash(), QStringList{"B.dmg"});
        // With the file gone there is nothing left in place to explain, so the question stays the
        // only alert.
        if (change == QLatin1String("removed")) {
            QCOMPARE(m_alerts.size(), 1);
            return;
        }
        QVERIFY(QFileInfo::exists(a));
        // The second alert gets answer 0 as well, because the last entry in m_answers repeats.
        QCOMPARE(m_alerts.size(), 2);
        QCOMPARE(m_alerts.last(),
                 (KitAlert::Alert{QStringLiteral("Nicht in den Papierkorb gelegt"),
                                  QStringLiteral("„A.dmg“ hat sich verändert, seit Quorvel gefragt hat, und bleibt, wo es ist."),
                                  {QStringLiteral("OK")}}));
    }

    // Without an identifier of its own the app looks for "com.pelkam.Quorvel".
    void identifierFallsBack()
    {
        attach({{QStringLiteral("/Users/tester/Downloads/Q.dmg"), {QStringLiteral("/Volumes/Q")}}});
        // An empty dictionary leaves the app with no identifier of its own, while the volume still
        // holds kID; the image is found only if the built-in one steps in.
        AppInfo::setInfoDictionaryForTesting(QVariantMap{});
        runAndWait();
        QCOMPARE(detached().size(), 1);
        QCOMPARE(m_alerts.size(), 1);
    }

    // The alerts in the kit's window, light and dark, into
    // render/install-<alert>-<appearance>.png: nothing cut off, no QML
    // warnings; Return gives the default answer, Escape the last one.
    void rendersAlerts_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        for (const auto &[appearance, name] : {std::pair{Theme::Appearance::light, QStringLiteral("light")},
                                               std::pair{Theme::Appearance::dark, QStringLiteral("dark")}}) {
            QTest::newRow(qPrintable("warning-" + name)) << appearance << "warning" << int(Qt::Key_Return) << 0;
            QTest::newRow(qPrintable("offer-" + name)) << appearance << "offer" << int(Qt::Key_Escape) << 1;
            // This alert has a single button, so the last answer Escape gives is index 0 too.
            QTest::newRow(qPrintable("done-" + name)) << appearance << "done" << int(Qt::Key_Escape) << 0;
        }
    }
    void rendersAlerts()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(int, answer);
        Theme::shared().pinAppearance(appearance);
        // Has to exist before the alert's QML is loaded, or the warnings from loading it would be
        // missed.
        KitTestSupport::WarningCollector warnings;
        // report() with a file gives the question with two buttons, with an empty list the plain
        // message with "OK".
        const KitAlert::Alert alert = kind == "warning" ? InstallCleanup::warning()
            : kind == "offer" ? InstallCleanup::report({QStringLiteral("/Users/tester/Downloads/Quorvel-1.0.dmg")})
                              : InstallCleanup::report({});
        QList<int> answers;
        // Opens the real window; the presenter set in init() belongs to InstallCleanup and is not
        // asked here.
        KitAlert::present(alert, [&answers](int index) { answers << index; });
        // present() hands back no window, so it is looked up by object name; the visibility check
        // passes over alerts closed earlier.
        QQuickWindow *window = nullptr;
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w->objectName() == QLatin1String("kitAlert") && w->isVisible())
                window = qobject_cast<QQuickWindow *>(w);
        }
        QVERIFY(window);
        QCOMPARE(window->modality(), Qt::ApplicationModal);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(200);
        const QImage image = window->grabWindow();
        const QString name = kind + (appearance == Theme::Appearance::dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
        QVERIFY(image.save(QDir(KitTestSupport::renderDir()).filePath(QStringLiteral("install-%1.png").arg(name))));
        const QStringList found = LayoutChecks::problems(window->contentItem());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));

        // The window may be deleted as it closes. QPointer then turns null, and hidden or deleted
        // both count as closed.
        QPointer<QQuickWindow> open(window);
        QTest::keyClick(window, Qt::Key(key));
        QTRY_VERIFY(!open || !open->isVisible());
        // Compares the whole list, so an answer given twice fails as well.
        QCOMPARE(answers, QList<int>{answer});
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
        Theme::shared().pinAppearance(std::nullopt);
    }

    // The helper offer is the kit's alert: the app icon, the question, both
    // paragraphs and the buttons in their order; a click answers with its
    // button, Escape and Return with "Später" and "Einmal freigeben". The tray
    // panel (with the run's card) stays open and gets the keyboard back.
    void offerAnswers_data()
    {
        // Either the text of the button to click or the name of a key; the test tells them apart
        // by "Escape" and "Return".
        QTest::addColumn<QString>("input");
        QTest::addColumn<Privileged::OfferAnswer>("answer");
        QTest::newRow("click allow") << "Einmal freigeben" << Privileged::OfferAnswer::allow;
        QTest::newRow("click later") << "Später" << Privileged::OfferAnswer::later;
        QTest::newRow("click never") << "Nicht mehr fragen" << Privileged::OfferAnswer::never;
        // Escape gives the middle button here, not the last one as in the installation alerts: the
        // last would stop the question for good.
        QTest::newRow("Escape") << "Escape" << Privileged::OfferAnswer::later;
        QTest::newRow("Return") << "Return" << Privileged::OfferAnswer::allow;
    }
    void offerAnswers()
    {
        QFETCH(QString, input);
        QFETCH(Privileged::OfferAnswer, answer);
        // A prompt tool that is there: the offer's usual second paragraph,
        // whatever this machine has (no system bus means no prompt).
        const Privileged::Environment kept = Privileged::environment();
        Privileged::Environment prompting = kept;
        prompting.promptRunner = [](const QString &, const QStringList &, double) { return AdminPrompt::ToolResult{}; };
        Privileged::setEnvironment(prompting);
        // Puts the environment back on every way out, including a failed check, which returns from
        // the test early.
        auto restoreEnvironment = qScopeGuard([kept] { Privileged::setEnvironment(kept); });
        const QString first = QStringLiteral(
            "macOS fragt für diesen Schritt nach dem Admin-Passwort. Einmal freigegeben, erledigt ein kleiner, "
            "geprüfter Hilfsdienst von Quorvel solche Schritte künftig ohne Abfrage – das Passwort wird nie "
            "gespeichert.");
        QCOMPARE(OfferDialog::alert(),
                 (KitAlert::Alert{QStringLiteral("Künftig ohne Passwort-Abfrage?"),
                                  first + QStringLiteral("\n\nDieser Schritt läuft noch mit Passwort."),
                                  {QStringLiteral("Einmal freigeben"), QStringLiteral("Später"),
                                   QStringLiteral("Nicht mehr fragen")},
                                  1}));

        DashboardModel::shared().setStartsWork(false);
        QScopedPointer<QQuickWindow> panel(KitAlert::makeWindow(QStringLiteral("TrayPanel.qml")));
        QVERIFY(panel);
        panel->show();
        panel->requestActivate();
        // The panel has to hold the keyboard before the offer opens, otherwise the check after the
        // offer could not show that it came back.
        QTRY_VERIFY(panel->isActive());

        QList<Privileged::OfferAnswer> answers;
        OfferDialog::present([&answers](Privileged::OfferAnswer a) { answers << a; });
        QQuickWindow *alert = nullptr;
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w->objectName() == QLatin1String("kitAlert") && w->isVisible())
                alert = qobject_cast<QQuickWindow *>(w);
        }
        QVERIFY(alert);
        QTRY_VERIFY(alert->isActive());
        // The panel closes when something else takes the keyboard, as the end of this test shows,
        // so staying open under the offer is an exception that has to hold.
        QVERIFY2(panel->isVisible(), "the offer closed the tray panel");
        // Goes through the items level by level: each one taken from the front puts its children
        // at the back.
        QList<QQuickItem *> items{alert->contentItem()};
        QQuickItem *button = nullptr;
        bool hasIcon = false;
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeFirst();
            items << item->childItems();
            // Qt adds a suffix to the class name of a QML type, so only the beginning is compared.
            hasIcon |= QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String("QuorvelIcon"));
            // The label inside a button has the same text. Asking for a clicked() signal picks the
            // button and not its label.
            if (item->property("text").toString() == input && item->metaObject()->indexOfSignal("clicked()") >= 0)
                button = item;
        }
        QVERIFY(hasIcon);

        QPointer<QQuickWindow> open(alert);
        if (input == QLatin1String("Escape") || input == QLatin1String("Return")) {
            QTest::keyClick(alert, input == QLatin1String("Escape") ? Qt::Key_Escape : Qt::Key_Return);
        } else {
            QVERIFY2(button, qPrintable(input));
            // Before its layout the button has no width, and the computed centre would lie on its
            // edge.
            QTRY_VERIFY(button->width() > 0);
            QTest::mouseClick(alert, Qt::LeftButton, {},
                              button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        }
        QTRY_VERIFY(!open || !open->isVisible());
        QCOMPARE(answers, QList<Privileged::OfferAnswer>{answer});
        QVERIFY2(panel->isVisible(), "the tray panel closed with the offer");
        QTRY_VERIFY(panel->isActive());
        // Losing the keyboard to something else still closes the panel.
        QScopedPointer<QWindow> other(new QWindow);
        other->show();
        other->requestActivate();
        QTRY_VERIFY(!panel->isVisible());
    }

    // Without hdiutil nothing is ejected and nothing is shown.
    void missingToolShowsNothing()
    {
        // init() installs no hdiutil script; that is done by attach(), which this test leaves out.
        runAndWait();
        QCOMPARE(m_alerts.size(), 0);
    }
};

} // namespace

// The Q_OBJECT class is declared in this .cpp, so moc's output is included below, where the class
// is complete.
QTEST_MAIN(TestInstallCleanup)
#include "tst_installcleanup.moc"
