// Every screen of the app drawn on one Mac, once in German and once in
// English, each language in a child of its own that starts as the app does
// (translator and formats before anything is made). The children walk the
// drawn texts, tooltips and accessible names of each screen and hand them
// over; an English screen shows nothing that is still German: no text the
// German screen shows the same (names, numbers and sizes aside), no umlaut,
// no German quote, no German word. Some English texts must be there as
// written. The countdown of a recently updated row stands whole in both
// languages and both window sizes. Leaves render/english-<language>-<screen>-<n>.png.
#include "AppDetailFlows.h"
#include "AppDetailViewModel.h"
#include "AppInfo.h"
#include "AppLanguage.h"
#include "AppLibrary.h"
#include "AppShell.h"
#include "CleanupCenter.h"
#include "DashboardModel.h"
#include "Defaults.h"
#include "DialogRequest.h"
#include "FullDiskAccess.h"
#include "HelpBook.h"
#include "HelpViewModel.h"
#include "InstallStep.h"
#include "KeyboardUse.h"
#include "Kit.h"
#include "MacHome.h"
#include "MaintenanceCenter.h"
#include "Paths.h"
#include "QuickItems.h"
#include "ScreenTexts.h"
#include "Sections.h"
#include "SettingsNavigator.h"
#include "SettingsTab.h"
#include "Theme.h"
#include "UninstallViewModel.h"
#include "UpdatesViewModel.h"
#include "app/LaptopScreen.h"
#include "screens/MainWindowShown.h"
#include "screens/tst_updates_fixture.h"
#include "ui-kit/LayoutChecks.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>

namespace tst_english_screens {

using namespace ScreenTexts;

// Holds the path of the file the child writes, and doubles as the switch between the two roles:
// where it is set and not empty, the process is a child.
const QString kOutput = QStringLiteral("QUORVEL_SCREEN_TEXTS");
const QString kLanguage = QStringLiteral("QUORVEL_SCREEN_LANGUAGE");

// Texts the fixture brings: names of apps, files and folders, notes and
// reasons of the fake sources, stored methods. They stand as given.
const QStringList kFixtureTexts {QStringLiteral("Über Quorvel – ohne Signaturprüfung"),
    QStringLiteral("Kein Update-Feed gefunden"), QStringLiteral("Nur für macOS 16"),
    QStringLiteral("Adobe Creative Cloud Cleaner Tool"), QStringLiteral("Die Signatur passt nicht zum Entwickler."),
    QStringLiteral("iPhone von Kim"), QStringLiteral("iPad von Kim")};

// Two freed amounts in the savings store, one of them in September, whose
// short name English writes "Sep".
bool writeSavings()
{
    // QFile creates a missing file but no missing folder, so the folder is made first.
    QDir().mkpath(Paths::appSupport());
    QFile file(QDir(Paths::appSupport()).filePath(QStringLiteral("Freigegeben.json")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The amounts are picked for what shownAsWritten expects: 1500000000 and 532 bytes add up to
    // 1500000532, shown as "1.5 GB" in total, while the second entry alone gives "532 bytes" or
    // "532 Byte".
    file.write(R"({"countedInTrash":{},"since":"2026-08-01T00:00:00Z","entries":[)"
               R"({"bytes":1500000000,"date":"2026-09-14T10:00:00Z","id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
               R"("source":"cleanup","title":"Caches"},)"
               R"({"bytes":532,"date":"2026-10-02T09:30:00Z","id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7",)"
               R"("source":"cleanup","title":"Caches"}]})");
    return true;
}

// What the fixture's tree holds by name: the names of its files, folders
// and apps, which the screens show as they are.
QSet<QString> namesIn(const QString &root)
{
    QSet<QString> names;
    // Hidden and system entries are included, and the walk goes through all levels, because a
    // screen may name a dot folder or a file deep in the tree.
    QDirIterator it(
        root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.nextFileInfo());
        // Both forms are kept: for "Name.app" the set gets "Name.app" and "Name", as
        // completeBaseName cuts only the last suffix.
        names << info.fileName() << info.completeBaseName();
        // Shown in parts too: "Sternwarte" of "Sternwarte-cjrx…", a profile's "default-release".
        static const QRegularExpression joints(QStringLiteral("[-.]"));
        if (info.fileName().contains(joints))
            for (const QString &part : info.fileName().split(joints, Qt::SkipEmptyParts))
                names << part;
        // Also keeps what follows the first dot: "a.b.plist" adds "b.plist". A dot at position 0
        // is skipped, so ".cache" adds nothing here.
        if (const qsizetype dot = info.fileName().indexOf(u'.'); dot > 0)
            names << info.fileName().mid(dot + 1);
    }
    return names;
}

// ---- the child: one language, every screen

struct Collector
{
    QString language;
    QJsonObject screens;
    // One entry per window mode, "comfortable" and "compact", read back by countdownStandsWhole.
    QJsonObject countdowns;

    void keep(const QString &screen, QQuickWindow *window)
    {
        // A screen seen twice (two states) holds both.
        QJsonArray list = screens.value(screen).toArray();
        // Collects over all scroll positions. Being a set, it holds a text once even if it is
        // visible in several of them.
        Shown all;
        scrollThrough(
            window, QStringLiteral("english-%1-%2").arg(language, screen), [&] { all.unite(textsOf(window)); });
        for (const auto &[text, where] : all)
            list << QJsonArray {text, where};
        // `list` is a copy of the stored array, so it has to be put back; without this line the
        // new texts would be lost.
        screens.insert(screen, list);
    }

    // Writes an entry in any case. If the item is missing, the entry says only found = false, and
    // the parent can report that instead of the child stopping.
    void keepCountdown(const QString &mode, QQuickWindow *window)
    {
        QQuickItem *text = itemNamed(window->contentItem(), QStringLiteral("countdownText"));
        QJsonObject c;
        c.insert(QStringLiteral("found"), text != nullptr);
        if (text) {
            c.insert(QStringLiteral("text"), text->property("text").toString());
            c.insert(QStringLiteral("truncated"), text->property("truncated").toBool());
            // implicitWidth is the room the text would take uncut, width is the room the layout
            // gives it. The parent compares the two.
            c.insert(QStringLiteral("needs"), text->implicitWidth());
            c.insert(QStringLiteral("has"), text->width());
            c.insert(QStringLiteral("shown"), LayoutChecks::isShown(text));
        }
        countdowns.insert(mode, c);
    }
};

// The page of the main window for `page`, once it is made.
QQuickItem *pageOf(QQuickWindow *window, const QString &page)
{
    // The dashboard is looked up by its own scroller; the other pages sit in the `item` property
    // of "detail".
    if (page == QLatin1String("dashboard"))
        return itemNamed(window->contentItem(), QStringLiteral("dashboardScroller"));
    auto *detail = window->findChild<QQuickItem *>(QStringLiteral("detail"));
    auto *screen = detail ? detail->property("item").value<QQuickItem *>() : nullptr;
    // The name check matters while pages change: until the new page is in place, "detail" may hold
    // another one, and then the result is null, so callers can poll for "updatesView" without
    // taking the old page for it.
    return screen && screen->objectName() == page + QStringLiteral("View") ? screen : nullptr;
}

} // namespace tst_english_screens

using namespace tst_english_screens;

// One class plays two roles. In the parent, initTestCase starts a child per language and fills
// m_runs, and the other tests only read from it. In a child, only `collect` does the work; the
// rest returns early or skips when kOutput is set.
class TestEnglishScreens : public QObject
{
    Q_OBJECT

    QMap<QString, QJsonObject> m_runs; // language → what its child saw

    // Runs this test's `collect` in a child for `language`.
    bool run(const QString &language, QString *error)
    {
        // Process id and language are both in the name, so test runs side by side and the two
        // children of one run do not write to the same file.
        const QString file = QDir(QDir::tempPath())
                                 .filePath(QStringLiteral("english-screens-%1-%2.json")
                                               .arg(QCoreApplication::applicationPid())
                                               .arg(language));
        // A file left by an earlier process with the same id must not pass for this child's
        // result.
        QFile::remove(file);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kOutput, file);
        env.insert(kLanguage, language);
        // A system that names no language, as the demo Mac: the formats follow
        // the interface language, whatever this machine's own locale is.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // LANGUAGE can name preferred languages independently of LC_ALL, so it is taken out as
        // well.
        env.remove(QStringLiteral("LANGUAGE"));
        child.setProcessEnvironment(env);
        // The child's messages appear in the parent's output; a failure inside `collect` can be
        // read there, while `error` gives only the exit code.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // The same executable with a function name as argument: Qt Test then runs only that
        // function, framed by initTestCase and cleanupTestCase.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("collect")});
        // -1 waits without limit, as a full walk can take minutes. A child that could not be
        // started makes waitForFinished return false and ends up here too.
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            *error = QStringLiteral("the %1 child failed (%2)").arg(language).arg(child.exitCode());
            return false;
        }
        QFile f(file);
        // An exit code of 0 does not prove there is a file: a skipped `collect` also ends with 0.
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("the %1 child left nothing").arg(language);
            return false;
        }
        m_runs.insert(language, QJsonDocument::fromJson(f.readAll()).object());
        f.close();
        QFile::remove(file);
        return true;
    }

    Shown texts(const QString &language, const QString &screen) const
    {
        // An unknown language or screen runs through empty JSON values and gives an empty set, not
        // an error; callers that need texts have to check for that. Texts listed twice by two
        // calls of keep() fall together here.
        Shown out;
        for (const QJsonValue &v :
            m_runs.value(language).value(QStringLiteral("screens")).toObject().value(screen).toArray())
            out.insert({v.toArray().at(0).toString(), v.toArray().at(1).toString()});
        return out;
    }

    Names names(const QString &language) const
    {
        Names out;
        // The list starts with the texts the fixture brings and adds the names the child found.
        // Those that also occur as a German source text of the app go to `likeTexts`, the others
        // to `plain`; the fixture's own go to `plain` in either case.
        QStringList all = kFixtureTexts;
        for (const QJsonValue &v : m_runs.value(language).value(QStringLiteral("names")).toArray())
            all << v.toString();
        // The child lists app names in addition to the names on disk, so the same name can arrive
        // more than once.
        all.removeDuplicates();
        // The fixture's own texts are data wherever they stand.
        for (const QString &name : all)
            (m_sources.contains(name) && !kFixtureTexts.contains(name) ? out.likeTexts : out.plain) << name;
        // The longest first: a name inside another goes with it.
        std::sort(
            out.plain.begin(), out.plain.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return out;
    }

    // Every German text of the app, as the translation file holds them.
    QSet<QString> m_sources;

private slots:
    void initTestCase()
    {
        // A child passes through here as well. Without this return it would start two children of
        // its own, and each of those two more.
        if (!qEnvironmentVariableIsEmpty(qPrintable(kOutput)))
            return;
        QFile ts(qEnvironmentVariable("QUORVEL_SOURCE_DIR") + QStringLiteral("/resources/translations/quorvel_en.ts"));
        QVERIFY2(ts.open(QIODevice::ReadOnly), qPrintable(ts.fileName()));
        QXmlStreamReader xml(&ts);
        // atEnd() is also true after a parse error, so the loop ends on a broken file with only
        // part of the texts; hasError() below tells that from a complete read.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("source"))
                m_sources << xml.readElementText();
        QVERIFY2(!xml.hasError() && !m_sources.isEmpty(), qPrintable(xml.errorString()));
        // The children run one after the other. If one fails, initTestCase fails, and Qt Test then
        // does not run the tests that would read m_runs.
        for (const QString &language : {QStringLiteral("de"), QStringLiteral("en")}) {
            QString error;
            QVERIFY2(run(language, &error), qPrintable(error));
        }
    }

    // Every screen, German and English: the English one holds no German.
    void englishScreensHoldNoGerman_data()
    {
        QTest::addColumn<QString>("screen");
        if (!qEnvironmentVariableIsEmpty(qPrintable(kOutput)))
            return;
        // The rows come from the German run. A screen the English child did not reach still gets
        // its row and fails there as empty; one seen only in English would get none.
        const QJsonObject screens = m_runs.value(QStringLiteral("de")).value(QStringLiteral("screens")).toObject();
        for (const QString &screen : screens.keys())
            QTest::newRow(qPrintable(screen)) << screen;
    }
    void englishScreensHoldNoGerman()
    {
        // The skip has to come before QFETCH: with kOutput set the data function adds no rows, so
        // there would be nothing to fetch.
        if (!qEnvironmentVariableIsEmpty(qPrintable(kOutput)))
            QSKIP("the child collects");
        QFETCH(QString, screen);
        // Only the text counts here, not where it stood: a German text that turns up elsewhere on
        // the English screen is still recognised.
        QSet<QString> german;
        for (const auto &[text, where] : texts(QStringLiteral("de"), screen))
            german << text;
        const Shown english = texts(QStringLiteral("en"), screen);
        // Both sets must hold something, since an empty one would let the comparison pass without
        // having compared anything.
        QVERIFY2(!german.isEmpty(), "the German screen shows nothing");
        QVERIFY2(!english.isEmpty(), "the English screen shows nothing");
        const QStringList found = germanIn(english, german, names(QStringLiteral("en")));
        // Each finding is printed on its own line, because the failure message below gives only
        // their number.
        for (const QString &line : found)
            qWarning("%s: %s", qPrintable(screen), qPrintable(line));
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 German texts, listed above").arg(found.size())));
    }

    // Texts that must stand as written: the English of the faults found,
    // and the keys as each language spells them.
    void shownAsWritten_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("text");
        // Each row is language, screen as named by Collector::keep, and text. A row whose screen
        // name is not collected fails, as texts() is empty for it.
        const QList<std::tuple<const char *, const char *, const char *>> rows {
            {"en", "updates", "Skip"},
            {"en", "updates", "Download Page"},
            {"en", "updates", "Update Available"},
            {"en", "updates", "Up to Date"},
            {"en", "updates", "Previous Version"},
            {"en", "updates", "Open App"},
            {"en", "updates", "Install Anyway"},
            {"en", "updates", "24 hr left"},
            {"en", "updates-restore", "Restore Previous Version"},
            {"en", "updates-override", "Install “Bildbär” without checks?"},
            {"en", "updates-by-kind", "INSTALL DIRECTLY (2)"},
            {"en", "updates-by-kind", "The app updates itself through its own “Check for Updates” menu item."},
            {"en", "settings-general", "Match System"},
            {"en", "settings-developer", "~/Library/Caches/Firefox/Profiles/<profile>/cache2"},
            {"en", "settings-general", "Freed in total: 1.5 GB"},
            {"en", "dashboard-history", "Cleanup · Sep 14, 2026, …"},
            {"en", "dashboard-history", "532 bytes"},
            {"en", "uninstall", "Read the list of apps again (Ctrl+R)"},
            {"de", "uninstall", "Liste der Apps neu einlesen (Strg+R)"},
            {"de", "updates", "noch 24 Std."},
            {"de", "dashboard-history", "532 Byte"},
        };
        // The text is decoded as UTF-8, since it holds quotes, dots and umlauts beyond ASCII;
        // language and screen are plain ASCII, so Latin-1 does for them.
        for (const auto &[language, screen, text] : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2: %3")
                                         .arg(QLatin1String(language), QLatin1String(screen), QString::fromUtf8(text))))
                << QString::fromLatin1(language) << QString::fromLatin1(screen) << QString::fromUtf8(text);
    }
    void shownAsWritten()
    {
        if (!qEnvironmentVariableIsEmpty(qPrintable(kOutput)))
            QSKIP("the child collects");
        QFETCH(QString, language);
        QFETCH(QString, screen);
        QFETCH(QString, text);
        // A text without "…" must match a drawn text as a whole: "Skip" is not found inside a
        // longer sentence. With "…", the last character is cut off, so "Cleanup · Sep 14, 2026, …"
        // accepts each text starting with "Cleanup · Sep 14, 2026, ".
        QStringList shown;
        for (const auto &[t, where] : texts(language, screen))
            shown << t;
        // Sorted for the failure message, which lists all texts of the screen; a set has no fixed
        // order.
        shown.sort();
        // "…" at the end: the start of a text (the rest is the time of day).
        const bool found = text.endsWith(QStringLiteral("…"))
            ? std::any_of(shown.begin(), shown.end(), [&](const QString &t) { return t.startsWith(text.chopped(1)); })
            : shown.contains(text);
        QVERIFY2(found, qPrintable(shown.join(QLatin1Char('\n'))));
    }

    // The countdown of the recently updated row stands whole, in both
    // languages and both window sizes.
    void countdownStandsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("mode");
        // Two languages by two modes make four rows, such as "de compact".
        for (const char *language : {"de", "en"})
            for (const char *mode : {"comfortable", "compact"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(language), QLatin1String(mode))))
                    << QString::fromLatin1(language) << QString::fromLatin1(mode);
    }
    void countdownStandsWhole()
    {
        if (!qEnvironmentVariableIsEmpty(qPrintable(kOutput)))
            QSKIP("the child collects");
        QFETCH(QString, language);
        QFETCH(QString, mode);
        // A mode that was not recorded gives an empty object, whose "found" reads as false, so the
        // test stops at the next check.
        const QJsonObject c =
            m_runs.value(language).value(QStringLiteral("countdowns")).toObject().value(mode).toObject();
        QVERIFY2(c.value(QStringLiteral("found")).toBool() && c.value(QStringLiteral("shown")).toBool(),
            "no countdown drawn");
        const QString text = c.value(QStringLiteral("text")).toString();
        QCOMPARE(text, language == QLatin1String("de") ? QStringLiteral("noch 24 Std.") : QStringLiteral("24 hr left"));
        QVERIFY2(!c.value(QStringLiteral("truncated")).toBool(), qPrintable(text + QStringLiteral(" is cut")));
        // Text widths are fractions of a pixel, so half a pixel of difference is allowed: needing
        // 61.4 with 61 at hand passes, needing 61.6 does not.
        QVERIFY2(c.value(QStringLiteral("needs")).toDouble() <= c.value(QStringLiteral("has")).toDouble() + 0.5,
            qPrintable(QStringLiteral("%1 needs %2, has %3")
                           .arg(text)
                           .arg(c.value(QStringLiteral("needs")).toDouble())
                           .arg(c.value(QStringLiteral("has")).toDouble())));
    }

    // The child: every screen in its language, its texts into the file.
    void collect()
    {
        // In a normal run of the whole test the variable is unset, and this function skips itself
        // in the parent.
        const QString output = qEnvironmentVariable(qPrintable(kOutput));
        if (output.isEmpty())
            QSKIP("run by initTestCase as a child, once per language");
        Collector c;
        c.language = qEnvironmentVariable(qPrintable(kLanguage));
        QVERIFY(c.language == QLatin1String("de") || c.language == QLatin1String("en"));

        KitTestSupport::quietPlatformMessages();
        // As the app starts: the language's texts and formats before anything is made.
        AppInfo::setLanguageCodeForTesting(c.language);
        QVERIFY(InterfaceLanguage::installTranslator(*QCoreApplication::instance()));
        InterfaceLanguage::installQtTranslations(*QCoreApplication::instance());
        InterfaceLanguage::applyFormats();
        updates_fixture::Fixture f;
        // The home is generated into the fixture's own tree, so the fixture's apps and the home's
        // files are seen together. The fixed seed and file count are the same in both children,
        // which keeps their screens comparable.
        MacHome home(f.rig.tree, {.seed = 5, .files = 400, .foreignOwners = false});
        QVERIFY2(home.generate(), qPrintable(home.error()));
        home.activate();
        // Every cleanup area on, as the home's findings expect.
        const QVariantMap areas = MacHome::settings();
        for (auto it = areas.begin(); it != areas.end(); ++it)
            Defaults::shared().setValue(it.key(), it.value());
        QVERIFY(writeSavings());
        // The maintenance jobs' tools, so that every job shows its card.
        for (MaintenanceCenter::Job job : MaintenanceCenter::allJobs())
            for (const QString &tool : MaintenanceCenter::tools(job))
                f.rig.tree.fakeTool(tool);
        QuorvelLook::apply();
        KeyboardUse::shared().start();
        KitEnvironment::shared().setReduceMotion(true);
        DashboardModel::shared().setStartsWork(false);
        // This check and the next answer yes for every path, so that what the screens show does
        // not hang on the rights of the user running the test.
        FullDiskAccess::setOpenCheckForTesting([](const QString &) { return true; });
        Leftover::setWritableCheck([](const QString &) { return true; });

        // Has to come before named() is used: the lookup goes through the updates the center has
        // available, and those are there only after a check.
        QVERIFY(f.checkAsTheDashboardDoes());
        // A row failed with the override, one installing.
        auto named = [&](const QString &name) {
            for (const UpdateInfo &info : f.center->available())
                if (info.app.name == name)
                    return info;
            return UpdateInfo {};
        };
        // The install is started and then ended by the fake with a failure whose second argument
        // is true; the wait below holds until the center lists the app among those that can be
        // overridden. The second install begins only after that.
        f.center->install(named(QStringLiteral("Bildbär")), false);
        f.rig.fakes.finishInstall(
            UpdateInstaller::Outcome::failed(QStringLiteral("Die Signatur passt nicht zum Entwickler."), true));
        QTRY_VERIFY(f.center->canOverride().contains(named(QStringLiteral("Bildbär")).app.url));
        f.center->install(named(QStringLiteral("Zettelkasten")), false);
        // Reports 12 of 40 million and nothing after it, so the row stays in the middle of its
        // download while the screens are walked.
        f.rig.fakes.installStep(UpdateInstaller::Step::downloading(12'000'000, 40'000'000));
        QTRY_VERIFY(f.center->state(named(QStringLiteral("Zettelkasten")).app.url).step.received > 0);
        f.setEnvironment();
        // Declared outside the blocks below, so the library outlives every window that reads from
        // it through AppDetailFlows.
        AppLibrary library;
        AppDetailFlows::shared().setLibrary(&library);

        // Starts with the names on disk; the names of the installed apps are added on the
        // uninstall page, once the library has read them.
        QJsonArray names;
        for (const QString &name : namesIn(f.rig.tree.root()))
            names << name;

        LayoutModel layout;
        {
            // The block ends the life of this window before the compact one is shown, while
            // `layout` is shared by both.
            auto s = MainWindowShown::show(layout, WindowMode::comfortable, QStringLiteral("dashboard"));
            QVERIFY(s);
            QTRY_VERIFY_WITH_TIMEOUT(MainWindowShown::settled(*s), 60000);
            // The dashboard goes first, as the window opens on it; the sections follow in the
            // order of Sections::all().
            QStringList pages {QStringLiteral("dashboard")};
            for (SidebarItem item : Sections::all())
                pages << Sections::rawValue(item);
            for (const QString &page : pages) {
                // As long as the dashboard is shown, the way out leads through openFromDashboard;
                // from then on select() changes the page. So the first call is used for the first
                // section and the second for the rest.
                if (page != QLatin1String("dashboard") && s->model->dashboardShown())
                    s->model->openFromDashboard(page);
                else if (page != QLatin1String("dashboard"))
                    s->model->select(page);
                QTRY_VERIFY2_WITH_TIMEOUT(pageOf(s->window, page), qPrintable(page), 60000);
                // Both conditions are needed: lastScan alone could stem from an earlier scan while
                // a new one is running, and isScanning alone is also false before the first has
                // begun.
                if (page == QLatin1String("cleanup"))
                    QTRY_VERIFY_WITH_TIMEOUT(
                        CleanupCenter::shared().lastScan() && !CleanupCenter::shared().isScanning(), 120000);
                if (page == QLatin1String("uninstall")) {
                    QTRY_VERIFY_WITH_TIMEOUT(library.hasScanned(), 60000);
                    // An app's name need not be the name of its bundle on disk, so the names the
                    // library shows are recorded as data too.
                    for (const InstalledApp &app : library.apps())
                        names << app.name;
                    QString bundle;
                    for (const InstalledApp &app : library.apps())
                        if (app.name == QLatin1String("Adobe Creative Cloud Cleaner Tool"))
                            bundle = app.url;
                    QVERIFY(!bundle.isEmpty());
                    auto *vm = pageOf(s->window, page)->property("model").value<UninstallViewModel *>();
                    // An app is selected so that its detail pane is drawn and its texts are
                    // collected with the page; the wait below holds until the pane's model is
                    // ready, not just until the pane exists.
                    vm->select(bundle);
                    QQuickItem *pane = nullptr;
                    QTRY_VERIFY_WITH_TIMEOUT((pane = itemNamed(s->window->contentItem(), QStringLiteral("appDetail")))
                            && pane->property("model").value<AppDetailViewModel *>()->phase()
                                == AppDetailViewModel::Phase::ready,
                        60000);
                }
                // The order counts: first the window settles, then its content is loaded, then it
                // is drawn. Reading the texts earlier would record a half-built screen.
                QTRY_VERIFY(MainWindowShown::settled(*s));
                QTRY_VERIFY_WITH_TIMEOUT(loaded(s->window), 60000);
                QVERIFY(drawn(s->window));
                c.keep(page, s->window);
                if (page == QLatin1String("dashboard")) {
                    // The savings card's history, with its dates.
                    QQuickItem *details = nullptr;
                    QTRY_VERIFY_WITH_TIMEOUT(
                        (details = itemNamed(s->window->contentItem(), QStringLiteral("savingsDetails")))
                            && LayoutChecks::isShown(details),
                        60000);
                    // The signal is raised by name, so it does not matter whether the button is
                    // inside the visible part of the dashboard.
                    QVERIFY(QMetaObject::invokeMethod(details, "clicked"));
                    QTRY_VERIFY_WITH_TIMEOUT(loaded(s->window), 60000);
                    QTest::qWait(300); // the popup's fade
                    QVERIFY(drawn(s->window));
                    c.keep(QStringLiteral("dashboard-history"), s->window);
                    // Sent to dismiss the history before the loop moves on to the next page.
                    QTest::keyClick(s->window, Qt::Key_Escape);
                }
                if (page == QLatin1String("updates")) {
                    // Measured before the dialogs and the other arrangement change what the page
                    // shows.
                    c.keepCountdown(QStringLiteral("comfortable"), s->window);
                    // The confirmations of the rows: putting back the previous
                    // version, installing without the checks.
                    auto *vm = pageOf(s->window, page)->property("model").value<UpdatesViewModel *>();
                    // The list must not be empty, because the restore dialog below takes its first
                    // entry without asking again.
                    QVERIFY(vm && !f.center->recentUpdates().isEmpty());
                    // Pairs the name under which a dialog is recorded with the call that opens it.
                    // The calls capture by reference and run within this block, where `vm` and `f`
                    // are alive.
                    const QList<std::pair<QString, std::function<void()>>> dialogs {
                        {QStringLiteral("updates-restore"),
                            [&] { vm->askRestore(f.center->recentUpdates().first().id()); }},
                        {QStringLiteral("updates-override"),
                            [&] { vm->askOverride(named(QStringLiteral("Bildbär")).app.url); }}};
                    for (const auto &[name, ask] : dialogs) {
                        ask();
                        QTRY_VERIFY2_WITH_TIMEOUT(vm->dialog()->request(), qPrintable(name), 60000);
                        QTest::qWait(300); // the dialog's fade
                        QVERIFY(drawn(s->window));
                        c.keep(name, s->window);
                        // Cancelled, not confirmed, so neither a restore nor an install starts.
                        // Waiting for the request to vanish keeps the next round from taking this
                        // dialog for its own.
                        vm->dialog()->request()->cancel();
                        QTRY_VERIFY(!vm->dialog()->request());
                    }
                    // The other arrangement: a card per kind under its header.
                    f.rig.defaults->setValue(QStringLiteral("updatesArrangement"), QStringLiteral("byKind"));
                    QVERIFY(drawn(s->window));
                    c.keep(QStringLiteral("updates-by-kind"), s->window);
                    // Set to "byName" again, so that the compact window below shows the updates by
                    // name.
                    f.rig.defaults->setValue(QStringLiteral("updatesArrangement"), QStringLiteral("byName"));
                }
            }
        }
        {
            // The compact window, on the updates.
            auto s = MainWindowShown::show(layout, WindowMode::compact, QStringLiteral("updates"));
            QVERIFY(s);
            QTRY_VERIFY_WITH_TIMEOUT(MainWindowShown::settled(*s), 60000);
            QTRY_VERIFY_WITH_TIMEOUT(pageOf(s->window, QStringLiteral("updates")), 60000);
            QVERIFY(drawn(s->window));
            c.keepCountdown(QStringLiteral("compact"), s->window);
            // Recorded under a name of its own, so the compact page is compared German against
            // English apart from the wide one.
            c.keep(QStringLiteral("updates-compact"), s->window);
        }
        {
            AppShell shell({});
            for (SettingsTab tab : SettingsTabs::all()) {
                const QString name = QStringLiteral("settings-") + SettingsTabs::rawValue(tab);
                // The tab is chosen first and the window opened after it, for each tab in turn.
                SettingsNavigator::shared().show(tab);
                shell.openSettings();
                QQuickWindow *window = shell.settingsWindow();
                QVERIFY(window);
                QVERIFY(QTest::qWaitForWindowExposed(window));
                QTest::qWait(300); // fades settle
                QTRY_VERIFY_WITH_TIMEOUT(loaded(window), 60000);
                QVERIFY(drawn(window));
                c.keep(name, window);
            }
            // Help is one window for all topics: it is opened once, and its model switches the
            // topic. Each topic is recorded as a screen of its own, "help-" and its id.
            shell.openWindow(QStringLiteral("hilfe"));
            QQuickWindow *help = shell.helpWindow();
            QVERIFY(help);
            QVERIFY(QTest::qWaitForWindowExposed(help));
            auto *model = help->property("model").value<HelpViewModel *>();
            for (const HelpBook::Topic &topic : HelpBook::topics()) {
                model->select(topic.id);
                QTRY_VERIFY_WITH_TIMEOUT(loaded(help), 60000);
                QVERIFY(drawn(help));
                c.keep(QStringLiteral("help-") + topic.id, help);
            }
        }
        {
            QQmlEngine engine;
            QQmlComponent component(
                &engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/TrayPanel.qml")));
            // Declared after the engine and the component, so the panel is destroyed before them.
            std::unique_ptr<QObject> made(component.create());
            QVERIFY2(made, qPrintable(component.errorString()));
            auto *panel = qobject_cast<QQuickWindow *>(made.get());
            QVERIFY(panel);
            panel->show();
            QVERIFY(QTest::qWaitForWindowExposed(panel));
            QTest::qWait(600); // the grid's transitions
            QTRY_VERIFY_WITH_TIMEOUT(loaded(panel), 60000);
            QVERIFY(drawn(panel));
            c.keep(QStringLiteral("menubar"), panel);
        }

        QJsonObject all;
        // The three keys are the contract with the parent: texts() and the row list read
        // "screens", countdownStandsWhole reads "countdowns" and names() reads "names".
        all.insert(QStringLiteral("screens"), c.screens);
        all.insert(QStringLiteral("countdowns"), c.countdowns);
        all.insert(QStringLiteral("names"), names);
        // Written only at the very end: a check that fails on the way returns early and leaves no
        // file, so the parent never reads a partial result.
        QFile file(output);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(all).toJson());
    }
};

QUORVEL_LAPTOP_TEST_MAIN(TestEnglishScreens)
#include "tst_english_screens.moc"
